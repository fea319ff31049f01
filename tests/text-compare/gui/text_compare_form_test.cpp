// The text comparison window on the offscreen platform: next and previous difference from
// every row, tab expansion, the line detail's colours, Escape, the kept position and the
// overview's cached image.
#include "QVKRV_TextCompareForm.h"

#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "QVKRV_TextCompareDisplay.h"
#include "TextCompareGuiSupport.h"

namespace qv {
namespace {

// Rows: equal, equal, changed pair, equal, equal, source-only, target-only, equal.
const char16_t* const kSource = u"alpha one\nbeta two\nselect x from tab\ngamma three\ndelta four\nQQQQ\nomega";
// The sixth lines, QQQQ and ZZZZZZ, have no character in common, so they are not paired and take a
// row each; that is how seven lines per side become eight rows.
const char16_t* const kTarget = u"alpha one\nbeta two\nselect y from tab\ngamma three\ndelta four\nZZZZZZ\nomega";

// Points QV_REGISTRY_DIR at a temporary directory for the length of one test, so that a window
// position stored by one test cannot change where the next one opens. The process id in the name
// keeps test processes running at the same time apart.
class Window : public testing::Test {
protected:
    void SetUp() override {
        m_sDir = testing::TempDir() + "/tc_registry_" + std::to_string(::getpid());
        std::filesystem::create_directories(m_sDir);
        // This has to come before the test body makes its first form; the final 1 replaces a value
        // inherited from the environment.
        setenv("QV_REGISTRY_DIR", m_sDir.c_str(), 1);
    }
    void TearDown() override {
        // googletest calls this after the test body has returned, so the forms, which are locals
        // there, are gone before the directory is removed.
        unsetenv("QV_REGISTRY_DIR");
        std::filesystem::remove_all(m_sDir);
    }
    std::string m_sDir;
};

TEST_F(Window, NextAndPreviousDifferenceFromEveryRow) {
    TfrmTextCompare oForm;
    oForm.CompareTexts(kSource, kTarget, "a", "b", false);
    const std::vector<TQVCompareLineStatus> aExpected{clsEqual, clsEqual, clsNotEqual, clsEqual,
                                                      clsEqual, clsOnlyInSource, clsOnlyInTarget, clsEqual};
    // Fatal, like the status check per row below: the row numbers in the case table mean nothing
    // if the layout differs.
    ASSERT_EQ(oForm.Model().rowCount(), 8);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(oForm.GetGridRowStatus(i), aExpected[i]) << i;
    EXPECT_EQ(oForm.SelectedDataRow(), 2) << "after a comparison the first difference is selected";
    struct Case {
        int m_iFrom, m_iNext, m_iPrevious;
    };
    // The previous difference is the last row of the block above; at the ends nothing moves.
    const Case aCases[] = {{0, 2, 0}, {1, 2, 1}, {2, 5, 2}, {3, 5, 2}, {4, 5, 2}, {5, 6, 2}, {6, 6, 5}, {7, 7, 6}};
    // From 2 the next difference is 5, since rows 3 and 4 are equal; from 5 it is 6, because the
    // source-only and the target-only row count as separate blocks. After 6 comes just the equal
    // row 7, so the selection stays put.
    for (const Case& c : aCases) {
        oForm.SelectDataRow(c.m_iFrom);
        QTest::mouseClick(&oForm.NextButton(), Qt::LeftButton);
        EXPECT_EQ(oForm.SelectedDataRow(), c.m_iNext) << "next from " << c.m_iFrom;
        // The click on Next may have moved the selection, so the start row is set again before
        // Previous is tried.
        oForm.SelectDataRow(c.m_iFrom);
        QTest::mouseClick(&oForm.PreviousButton(), Qt::LeftButton);
        EXPECT_EQ(oForm.SelectedDataRow(), c.m_iPrevious) << "previous from " << c.m_iFrom;
    }
}

TEST_F(Window, IdenticalTextsKeepTheFirstRowSelected) {
    TfrmTextCompare oForm;
    oForm.CompareTexts(u"a\nb\nc", u"a\nb\nc", "a", "b", false);
    // With no difference to jump to, the selection must still rest on a row, not on none.
    EXPECT_EQ(oForm.SelectedDataRow(), 0);
}

TEST_F(Window, AnOffScreenDifferenceIsCentred) {
    TfrmTextCompare oForm;
    // Sized and shown before the comparison, so that the centring works with the row count of a
    // window that is already laid out.
    oForm.resize(700, 400);
    oForm.show();
    WideString wsSource, wsTarget;
    for (int i = 0; i < 300; ++i) {
        const WideString ws = u"line " + IntToWide(i);
        wsSource += ws + u"\n";
        wsTarget += (i == 200 ? ws + u" changed" : ws) + u"\n";
    }
    oForm.CompareTexts(wsSource, wsTarget, "a", "b", false);
    EXPECT_EQ(oForm.SelectedDataRow(), 200);
    // Integer division: with 15 visible rows the top row would be 200 - 7 = 193, leaving seven
    // rows above the selected one.
    EXPECT_EQ(oForm.TopDataRow(), 200 - oForm.VisibleRows() / 2);
}

// In these cases a tab fills up to length 9 or 17, one more than a multiple of eight, and gives at
// least one blank. A text that already has length 9 goes on to 17, which takes eight blanks.
TEST(ExpandTabs, TabsFillToTheNextStop) {
    struct Case {
        const char16_t* m_wsIn;
        const char16_t* m_wsOut;
        const char* m_sWhy;
    };
    const Case aCases[] = {
        {u"\tx", u"         x", "a leading tab gives nine blanks"},
        {u"ab\tc", u"ab       c", "after two characters up to length nine"},
        {u"12345678\t|", u"12345678 |", "after eight characters one blank"},
        {u"123456789\t|", u"123456789        |", "after nine characters up to length seventeen"},
        {u"", u"", "empty"},
    };
    for (const Case& c : aCases) EXPECT_EQ(ExpandTabs(c.m_wsIn), WideString(c.m_wsOut)) << c.m_sWhy;
}

// The pieces of a detail line with their colours.
std::vector<std::pair<QString, QColor>> Pieces(QTextEdit& p_oEdit) {
    std::vector<std::pair<QString, QColor>> a;
    // A fragment is a run of characters with one format, so the list has one entry per change of
    // format, in reading order across the blocks.
    for (QTextBlock b = p_oEdit.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            a.emplace_back(it.fragment().text(), it.fragment().charFormat().foreground().color());
    return a;
}

TEST_F(Window, LineDetailOfAChangedPair) {
    TfrmTextCompare oForm;
    oForm.CompareTexts(kSource, kTarget, "a", "b", false);
    oForm.SelectDataRow(2);
    // Read from the widget, because the ordinary text colour comes from the palette and is not a
    // fixed value like the others.
    const QColor kText = oForm.SourceDetail().palette().color(QPalette::WindowText);
    using P = std::vector<std::pair<QString, QColor>>;
    // The common head keeps the text colour, the differing middle is red, the common tail blue,
    // and a grey mark closes the line.
    EXPECT_EQ(Pieces(oForm.SourceDetail()), (P{{"select ", kText}, {"x", QColor(255, 0, 0)}, {" from tab", QColor(0, 0, 255)}, {QString(QChar(0xAB)), QColor(128, 128, 128)}}));
    EXPECT_EQ(Pieces(oForm.TargetDetail())[1], (std::pair<QString, QColor>{"y", QColor(255, 0, 0)}));
    // A source-only row: its whole text is the difference; the target shows only the mark.
    oForm.SelectDataRow(5);
    EXPECT_EQ(Pieces(oForm.SourceDetail()), (P{{"QQQQ", QColor(255, 0, 0)}, {QString(QChar(0xAB)), QColor(128, 128, 128)}}));
    EXPECT_EQ(Pieces(oForm.TargetDetail()), (P{{QString(QChar(0xAB)), QColor(128, 128, 128)}}));
}

TEST_F(Window, AMovedRowShowsTheSameTextOnBothDetailLines) {
    TfrmTextCompare oForm;
    oForm.CompareTexts(u"a\nb\nc\nd\ne\nf\nM1\nM2", u"M1\nM2\na\nb\nc\nd\ne\nf", "a", "b", false);
    // The remaining checks depend on row 0 being a moved row of the target side. Such a row has no
    // source text of its own, yet the source detail must show M1 as well, in the plain text colour
    // since nothing differs.
    ASSERT_EQ(oForm.GetGridRowStatus(0), clsMovedOnlyTarget);
    oForm.SelectDataRow(0);
    const QColor kText = oForm.SourceDetail().palette().color(QPalette::WindowText);
    using P = std::vector<std::pair<QString, QColor>>;
    const P aExpected{{"M1", kText}, {QString(QChar(0xAB)), QColor(128, 128, 128)}};
    EXPECT_EQ(Pieces(oForm.SourceDetail()), aExpected);
    EXPECT_EQ(Pieces(oForm.TargetDetail()), aExpected);
}

TEST_F(Window, EscapeHidesTheWindow) {
    TfrmTextCompare oForm;
    oForm.CompareTexts(kSource, kTarget, "a", "b", false);
    oForm.show();
    ASSERT_TRUE(oForm.isVisible());
    // Sent to the grid and not to the form, so the key has to work from the grid too.
    QTest::keyClick(&oForm.Grid(), Qt::Key_Escape);
    EXPECT_FALSE(oForm.isVisible());
}

TEST_F(Window, KeepsItsPositionThroughTheKeyStore) {
    {
        // The inner scope hides and destroys the first window before the second is made, so the
        // second can know the geometry only from what was stored.
        TfrmTextCompare oForm;
        oForm.show();
        // Set after show(), so that nothing done on showing the window can replace these values.
        oForm.setGeometry(123, 77, 640, 420);
        oForm.hide();
    }
    TfrmTextCompare oAgain;
    oAgain.show();
    EXPECT_EQ(oAgain.geometry(), QRect(123, 77, 640, 420));
}

TEST_F(Window, OverviewImageIsRebuiltOnlyForNewResultsSizeOrScale) {
    TfrmTextCompare oForm;
    oForm.resize(700, 400);
    oForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oForm));
    oForm.CompareTexts(kSource, kTarget, "a", "b", false);
    oForm.Overview().grab();
    // Taken as a baseline because showing the window and the comparison may already have painted;
    // the later checks count from here. grab() renders at once, so no event loop is needed in
    // between.
    const int iAfterFirst = oForm.OverviewRebuilds();
    oForm.Overview().grab();
    oForm.SelectDataRow(5);
    oForm.Overview().grab();
    EXPECT_EQ(oForm.OverviewRebuilds(), iAfterFirst) << "a repaint or a new selection copies the cached image";
    QTest::keyClick(&oForm.Grid(), Qt::Key_Period);
    EXPECT_EQ(oForm.ZoomOffset(), 0) << "one line per pixel is the finest scale";
    QTest::keyClick(&oForm.Grid(), Qt::Key_Comma);
    oForm.Overview().grab();
    EXPECT_EQ(oForm.LinesPerPixel(), 2);
    EXPECT_EQ(oForm.OverviewRebuilds(), iAfterFirst + 1);
    QTest::keyClick(&oForm.Grid(), Qt::Key_0);
    oForm.Overview().grab();
    EXPECT_EQ(oForm.LinesPerPixel(), 1);
    oForm.resize(700, 300);
    oForm.Overview().grab();
    // Three rebuilds since the baseline: the comma key went to two lines per pixel, the 0 key back
    // to one, and the height changed from 400 to 300.
    EXPECT_EQ(oForm.OverviewRebuilds(), iAfterFirst + 3);
}

TEST_F(Window, TheSelectionMarkerLeavesALoneChangedLineVisibleInTheOverview) {
    // A short text with one changed line, that line selected: a marker across the whole bar
    // covered the only pixel row that showed the difference.
    TfrmTextCompare oForm;
    oForm.resize(700, 400);
    oForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&oForm));
    oForm.CompareTexts(u"select a\nfrom t\nwhere x = 1\ngo", u"select a\nfrom t\nwhere x = 2\ngo", "a", "b", false);
    ASSERT_EQ(oForm.GetGridRowStatus(2), clsNotEqual);
    oForm.SelectDataRow(2);
    // At one line per pixel, row i of the comparison lies at pixel y = i, which is why y = 2 below
    // is the changed line and y = 1 an equal one.
    ASSERT_EQ(oForm.LinesPerPixel(), 1);
    const QImage oImage = oForm.Overview().grab().toImage();
    // Inside both halves the changed row looks unlike its equal neighbours.
    const int w = oImage.width();
    // A quarter and three quarters of the width are the middles of the source half and the target
    // half, away from the marker at the edge.
    for (int x : {w / 4, 3 * w / 4}) {
        EXPECT_NE(oImage.pixelColor(x, 2), oImage.pixelColor(x, 1)) << "x " << x;
        EXPECT_NE(oImage.pixelColor(x, 2), QColor(0x00, 0x00, 0xC8)) << "x " << x;
    }
    EXPECT_EQ(oImage.pixelColor(0, 2), QColor(0x00, 0x00, 0xC8)) << "the marker still marks the row";
}

TEST_F(Window, ChangedProcedureOfTheExamplePairShowsItsChangedLinesPaired) {
    const std::string sExamples = std::string(QV_SOURCE_DIR) + "/examples/";
    const WideString wsSource = test::ProcedureText(sExamples + "source.sql", "usp_AddOrder");
    const WideString wsTarget = test::ProcedureText(sExamples + "target.sql", "usp_AddOrder");
    // ProcedureText returns an empty text when the script cannot be opened or the procedure is not
    // found; this stops the test there.
    ASSERT_FALSE(wsSource.empty());
    TfrmTextCompare oForm;
    oForm.CompareTexts(wsSource, wsTarget, "source: dbo.usp_AddOrder", "target: dbo.usp_AddOrder", true);
    int iPaired = 0;
    for (int i = 0; i < oForm.Model().rowCount(); ++i) {
        const TQVCompareLineResult* p = oForm.Model().Row(i);
        if (p->Status() != clsNotEqual) continue;
        ++iPaired;
        EXPECT_FALSE(p->SourceText().empty());
        EXPECT_FALSE(p->TargetText().empty());
    }
    EXPECT_EQ(iPaired, 2) << "the INSERT and VALUES lines";
    // The selection goes to the first difference, so this also shows that the dropped parameter
    // comes before the two changed lines.
    EXPECT_EQ(oForm.GetGridRowStatus(oForm.SelectedDataRow()), clsOnlyInSource) << "the dropped @Note parameter";
    EXPECT_EQ(oForm.Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "source: dbo.usp_AddOrder");
}

TEST(OverviewColours, StatusPrioritiesAndColours) {
    // Two statuses are merged into the one of higher priority, whichever argument it is: the
    // second wins here, the first in the next check.
    EXPECT_EQ(DominantStatus(clsEqual, clsNotEqual), clsNotEqual);
    EXPECT_EQ(DominantStatus(clsOnlyInTarget, clsOnlyInSource), clsOnlyInTarget);
    EXPECT_EQ(DominantStatus(clsNone, clsOutOfRange), clsOutOfRange);
    EXPECT_THROW(ValueOfStatus(static_cast<TQVCompareLineStatus>(42)), EQVTextCompareEnumValue);
    QColor l, r;
    // l receives the colour of the source half and r that of the target half; a source-only row
    // leaves the target half white.
    OverviewColours(clsOnlyInSource, l, r);
    EXPECT_EQ(l, QColor(0x80, 0x80, 0xFF));
    EXPECT_EQ(r, QColor(Qt::white));
    EXPECT_EQ(CellColours(CellKindOf(clsMovedOnlyTarget, false, true)).m_kOddBackground, QColor(0xC8, 0xC8, 0xA0));
    EXPECT_EQ(CellColours(CellKindOf(clsOnlyInSource, false, false)).m_kEvenBackground, QColor(0xD7, 0xD7, 0xD7));
}

}  // namespace
}  // namespace qv
