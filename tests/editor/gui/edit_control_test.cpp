// The editor control offscreen: scroll ranges, the wheel, pixel to cursor, and the pixels the
// painter places exactly (gutter digits, selection colour, region boundaries). Text glyph
// pixels are never compared.
#include "QVEditObjects.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

namespace qv {
namespace {

WideString Lines(int p_iCount, const WideString& p_wsLine) {
    WideString ws;
    for (int i = 0; i < p_iCount; ++i) {
        if (i) ws += u"\r\n";
        ws += p_wsLine;
    }
    return ws;
}

// Resizes so the viewport holds exactly p_iRows rows.
void SizeForRows(TQVEdit& p_oEdit, int p_iRows, int p_iWidth = 400) {
    p_oEdit.show();
    p_oEdit.resize(p_iWidth, 200);
    QApplication::processEvents();
    const int iFrame = p_oEdit.height() - p_oEdit.viewport()->height();
    p_oEdit.resize(p_iWidth, p_iRows * p_oEdit.Metrics().m_iLineHeight + iFrame);
    QApplication::processEvents();
}

QImage Paint(TQVEdit& p_oEdit) {
    return p_oEdit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(EditControl, LongTextsScaleTheVerticalScrollBar) {
    TQVEdit oEdit;
    SizeForRows(oEdit, 20);
    ASSERT_EQ(oEdit.VisibleRows(), 20);
    oEdit.SetText(Lines(100000, u"x"));
    EXPECT_EQ(oEdit.ScrollVertScale(), 4);
    EXPECT_EQ(oEdit.verticalScrollBar()->maximum(), 24996);
    oEdit.SetText(Lines(50, u"x"));
    EXPECT_EQ(oEdit.ScrollVertScale(), 1);
    EXPECT_EQ(oEdit.verticalScrollBar()->maximum(), 29);
}

TEST(EditControl, WheelScrollsRowsPerNotchNotAboveTheTop) {
    TQVEdit oEdit;
    SizeForRows(oEdit, 10);
    oEdit.SetText(Lines(100, u"x"));
    EXPECT_EQ(oEdit.MouseWheelScrollLines(), 3);
    auto Wheel = [&](int p_iDelta) {
        QWheelEvent oEvent(QPointF(50, 20), oEdit.viewport()->mapToGlobal(QPointF(50, 20)), QPoint(),
                           QPoint(0, p_iDelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(oEdit.viewport(), &oEvent);
    };
    Wheel(-120);
    EXPECT_EQ(oEdit.TopmostYRow(), 3);
    Wheel(240);
    EXPECT_EQ(oEdit.TopmostYRow(), 0);
}

TEST(EditControl, PixelInTheRightHalfOfACellIsBeforeThatCharacter) {
    TQVEdit oEdit;
    SizeForRows(oEdit, 4);
    oEdit.SetText(u"abcdef\r\nx");
    const int w = oEdit.Metrics().m_iAvgCharWidth;
    const int h = oEdit.Metrics().m_iLineHeight;
    int iCol = -1, iRow = -1;
    oEdit.PixelToCursor(oEdit.GutterWidth() + 2 * w + w - 1, h + 1, iCol, iRow);
    EXPECT_EQ(iCol, 2);
    EXPECT_EQ(iRow, 1);
    oEdit.PixelToCursor(0, 0, iCol, iRow);  // over the gutter
    EXPECT_EQ(iCol, 0);
}

TEST(EditControl, CursorMovedOutOfViewScrollsIt) {
    TQVEdit oEdit;
    SizeForRows(oEdit, 10);
    oEdit.SetText(Lines(100, u"x"));
    int iMoves = 0;
    oEdit.SetOnCursorMove([&](TQVEdit*) { ++iMoves; });
    oEdit.SetCursorPosition(0, 50, true);
    EXPECT_EQ(oEdit.TopmostYRow(), 41);
    oEdit.SetCursorPosition(200, 10, true);
    EXPECT_EQ(oEdit.TopmostYRow(), 10);
    EXPECT_GT(oEdit.LeftmostXPixel(), 0);
    oEdit.SetCursorPosition(0, 10, true);
    EXPECT_EQ(oEdit.LeftmostXPixel(), 0);
    EXPECT_EQ(iMoves, 3);
}

// The 3 by 5 digit whose top left block is at (x, y), blocks p_iScale pixels square, as five
// rows of "#" and "." read at each block's centre.
std::string DigitAt(const QImage& p_oImage, int x, int y, QRgb p_kInk, int p_iScale = 1) {
    std::string s;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c)
            s += p_oImage.pixel(x + c * p_iScale + p_iScale / 2, y + r * p_iScale + p_iScale / 2) == p_kInk ? '#' : '.';
        s += '/';
    }
    return s;
}

// The box around the pixels of the area, within one row of text, that are not p_kBack.
QRect InkBox(const QImage& p_oImage, const QRect& p_oArea, QRgb p_kBack) {
    QRect oBox;
    for (int y = p_oArea.top(); y <= p_oArea.bottom(); ++y)
        for (int x = p_oArea.left(); x <= p_oArea.right(); ++x)
            if (p_oImage.pixel(x, y) != p_kBack) oBox |= QRect(x, y, 1, 1);
    return oBox;
}

TEST(EditPaint, GutterDigitsStandAsTallAsTheTextDigits) {
    // Drawn at their bare 5-pixel size, the line numbers were a smudge beside a 10-point text.
    for (int iPoints : {9, 10, 14}) {
        TQVEdit oEdit;
        oEdit.SetFont(QFont(QStringLiteral("DejaVu Sans Mono"), iPoints));
        oEdit.SetGutterWidth(60);
        SizeForRows(oEdit, 8);
        // The digits on the second line, away from the caret.
        oEdit.SetText(u"x\r\n0123456789\r\nx\r\nx\r\nx");
        oEdit.SetTopLineNumber(120);
        const QImage oImage = Paint(oEdit);
        const QRgb kInk = oEdit.palette().color(QPalette::ButtonText).rgb();
        const QRgb kFace = oEdit.palette().color(QPalette::Button).rgb();
        const QRgb kBase = oEdit.palette().color(QPalette::Base).rgb();
        const int h = oEdit.Metrics().m_iLineHeight;
        const int g = oEdit.GutterWidth();
        const QRect oText = InkBox(oImage, QRect(g + 2, h, oImage.width() - g - 4, h), kBase);
        ASSERT_FALSE(oText.isEmpty()) << iPoints;
        EXPECT_GE(InkBox(oImage, QRect(0, h, g, h), kFace).height(), oText.height()) << iPoints << " points: gutter digits " << InkBox(oImage, QRect(0, h, g, h), kFace).height()
                                                                                     << " px, text digits " << oText.height() << " px";
        // Still the pixel font, in square blocks, "120" ending at the gutter's right edge.
        const QRect oGutter = InkBox(oImage, QRect(0, 0, g, h), kFace);
        ASSERT_FALSE(oGutter.isEmpty()) << iPoints;
        const int iScale = oGutter.height() / 5;
        ASSERT_EQ(oGutter.height(), 5 * iScale) << iPoints;
        EXPECT_EQ(DigitAt(oImage, oGutter.left(), oGutter.top(), kInk, iScale), ".#./##./.#./.#./###/") << iPoints;
        EXPECT_EQ(DigitAt(oImage, oGutter.left() + 4 * iScale, oGutter.top(), kInk, iScale), "###/..#/###/#../###/");
        EXPECT_EQ(DigitAt(oImage, oGutter.left() + 8 * iScale, oGutter.top(), kInk, iScale), "###/#.#/#.#/#.#/###/");
        EXPECT_EQ(DigitAt(oImage, oGutter.left() + 8 * iScale, oGutter.top() + 4 * h, kInk, iScale),
                  "#.#/#.#/###/..#/..#/");  // 124
        EXPECT_LE(oGutter.right(), g - 1);
        for (int y = 5 * h; y < 8 * h; ++y)
            for (int x = 0; x < g; ++x) ASSERT_EQ(oImage.pixel(x, y), kFace) << x << "," << y;
    }
}

// The contrast ratio of two colours, as accessibility guidelines reckon it (1 to 21).
double ContrastRatio(QRgb p_kA, QRgb p_kB) {
    auto Luminance = [](QRgb k) {
        auto Channel = [](int c) {
            const double v = c / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * Channel(qRed(k)) + 0.7152 * Channel(qGreen(k)) + 0.0722 * Channel(qBlue(k));
    };
    const double a = Luminance(p_kA), b = Luminance(p_kB);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST(EditPaint, GutterHoldsEveryDigitOfTheLastLineInReadableInk) {
    // Six-digit numbers lost their first digit, and the digits were drawn at about 2 to 1
    // against the gutter.
    for (const auto& [iLines, iTop, sLast] : {std::tuple{100000, 1, "100000"}, std::tuple{10, 999991, "1000000"},
                                              std::tuple{3, 1, "3"}}) {
        SCOPED_TRACE(sLast);
        TQVEdit oEdit;
        oEdit.SetGutterWidth(45);
        SizeForRows(oEdit, 6);
        oEdit.SetText(Lines(iLines, u"x"));
        oEdit.SetTopLineNumber(iTop);
        oEdit.SetTopmostYRow(std::max(0, iLines - 1));
        const QImage oImage = Paint(oEdit);
        const QRgb kFace = oEdit.palette().color(QPalette::Button).rgb();
        const int g = oEdit.GutterWidth(), h = oEdit.Metrics().m_iLineHeight;
        const QRect oDigits = InkBox(oImage, QRect(0, 0, g, h), kFace);
        ASSERT_FALSE(oDigits.isEmpty());
        // The ink is the one colour drawn on the face, the digits' bottom row being full.
        const QRgb kInk = oImage.pixel(oDigits.left(), oDigits.bottom());
        EXPECT_GE(ContrastRatio(kInk, kFace), 4.5);
        EXPECT_GE(oDigits.left(), 4) << "the first digit stands inside the gutter";
        EXPECT_LE(oDigits.right(), g - 1);
        const int iScale = oDigits.height() / 5;
        const std::string sDigit[] = {"###/#.#/#.#/#.#/###/", ".#./##./.#./.#./###/", "###/..#/###/#../###/",
                                      "###/..#/###/..#/###/"};
        std::string sRead;
        for (int x = oDigits.left(); x < oDigits.right(); x += 4 * iScale) {
            const std::string s = DigitAt(oImage, x, oDigits.top(), kInk, iScale);
            for (int d = 0; d < 4; ++d)
                if (s == sDigit[d]) sRead += static_cast<char>('0' + d);
        }
        EXPECT_EQ(sRead, sLast);
        // The width set is kept while the numbers fit in it.
        if (std::strlen(sLast) <= 5) {
            EXPECT_EQ(g, 45);
        }
    }
}

TEST(EditPaint, SelectionColourAndBoundaries) {
    TQVEdit oEdit;
    SizeForRows(oEdit, 4);
    oEdit.SetText(u"abc         \r\nx");
    oEdit.SetSelectedBlock(5, 0, 9, 0);
    oEdit.DisplaySelectedBlock();
    QImage oImage = Paint(oEdit);
    const QRgb kHighlight = oEdit.palette().color(QPalette::Highlight).rgb();
    const QRgb kBase = oEdit.palette().color(QPalette::Base).rgb();
    const int w = oEdit.Metrics().m_iAvgCharWidth;
    const int g = oEdit.GutterWidth();
    const int y = oEdit.Metrics().m_iLineHeight / 2;
    EXPECT_EQ(oImage.pixel(g + 5 * w - 1, y), kBase);
    EXPECT_EQ(oImage.pixel(g + 5 * w, y), kHighlight);
    EXPECT_EQ(oImage.pixel(g + 9 * w - 1, y), kHighlight);
    EXPECT_EQ(oImage.pixel(g + 9 * w, y), kBase);

    // A selection to the line end fills the blank area up to the right edge.
    oEdit.SetSelectedBlock(5, 0, 0, 1);
    oImage = Paint(oEdit);
    const int iRight = oEdit.viewport()->width() - 1;
    EXPECT_EQ(oImage.pixel(iRight, y), kHighlight);
    EXPECT_EQ(oImage.pixel(g + 20 * w, y), kHighlight);
    EXPECT_EQ(oImage.pixel(iRight, oEdit.Metrics().m_iLineHeight + y), kBase);
}

TEST(EditPaint, DisplayRecordsOnlyForTheVisibleRowsAndLexingOnlyThatFar) {
    TQVEdit oEdit;
    SizeForRows(oEdit, 10);
    oEdit.SetText(Lines(1000, u"select 'x' -- y"));
    Paint(oEdit);
    EXPECT_EQ(oEdit.GetRegionCount(0), 3);
    EXPECT_EQ(oEdit.GetDisplayLineInfo(10), nullptr);
    EXPECT_TRUE(oEdit.Document().Lines().GetLine(9)->m_bParsed);
    EXPECT_FALSE(oEdit.Document().Lines().GetLine(10)->m_bParsed);
    WideString ws;
    ASSERT_TRUE(oEdit.GetRegionDescripWide(0, 0, ws));
    EXPECT_EQ(ws, u"0 to 5:[parsed]/FC:00FF0000/BC:FF000005/FS:");
    ASSERT_TRUE(oEdit.GetRegionDescripWide(0, 2, ws));
    EXPECT_EQ(ws, u"11 to 14:[parsed]/FC:00008000/BC:FF000005/FS:Italic");
    const std::vector<WideString> oInfo = oEdit.RegionInfo();
    ASSERT_EQ(oInfo.size(), 2000u);
    EXPECT_EQ(oInfo[1], u"(parse pts: [pptQuoteOpen:8:8]; [pptQuoteClose:10:10]; [pptLineComment:12:13]; )");
    EXPECT_EQ(oInfo[20], u"Line 10: ");  // not painted
}

}  // namespace
}  // namespace qv
