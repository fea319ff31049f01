// Every dialog of the main program as it is painted: each caption, label and page-bar text
// reads at WCAG AA contrast (4.5:1) against what lies behind it, and the line numbers beside
// an editor stand as tall as the editor's own digits. The checks look at the dialog's
// picture only, so they catch a colour, font or size set anywhere on the way.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DialogCases.h"
#include "QVCaptionPanel.h"
#include "QVControlPaint.h"
#include "EditorDigits.h"
#include "QVNavigationBar.h"
#include "QVNavigationBarLayout.h"
#include "ShellDialogTestSupport.h"

namespace qv::test {
namespace {

void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A piece of the picture that holds text and its background only.
struct TTextArea {
    const char* m_sKind;  // "label", "caption panel" or "page bar"
    std::string m_sWhat;
    QRect m_oRect;  // in the dialog's coordinates
};

// The colour most pixels of the area have: the background the text stands on.
QRgb BackgroundOf(const QImage& p_oImage, const QRect& p_oArea) {
    std::map<QRgb, int> aCount;
    for (int y = p_oArea.top(); y <= p_oArea.bottom(); ++y)
        for (int x = p_oArea.left(); x <= p_oArea.right(); ++x) ++aCount[p_oImage.pixel(x, y)];
    QRgb k = 0;
    int iMost = -1;
    for (const auto& [kColour, iCount] : aCount)
        if (iCount > iMost) k = kColour, iMost = iCount;
    return k;
}

// The highest contrast between the background and any pixel of a text-only area: the solid
// cores of the glyphs carry the text's full colour, anti-aliasing only lowers it.
double TextContrast(const QImage& p_oImage, const QRect& p_oArea) {
    const QColor oBack(BackgroundOf(p_oImage, p_oArea));
    double d = 1;
    for (int y = p_oArea.top(); y <= p_oArea.bottom(); ++y)
        for (int x = p_oArea.left(); x <= p_oArea.right(); ++x)
            d = std::max(d, ContrastRatio(QColor(p_oImage.pixel(x, y)), oBack));
    return d;
}

QRect InDialog(const QWidget& p_oWidget, const QWidget& p_oDialog, const QRect& p_oRect) {
    return p_oRect.translated(p_oWidget.mapTo(&p_oDialog, QPoint()));
}

// The parts of the dialog's picture that carry text: every enabled label with text (inside
// its frame), the caption panels, and the navigation bar's title bars and icon captions.
std::vector<TTextArea> TextAreas(const QWidget& p_oDialog) {
    std::vector<TTextArea> a;
    const QRect oDialog = p_oDialog.rect();
    for (const QLabel* p : p_oDialog.findChildren<QLabel*>()) {
        if (!p->isVisibleTo(&p_oDialog) || !p->isEnabled() || p->text().trimmed().isEmpty()) continue;
        const int f = p->frameWidth();
        const QRect o = InDialog(*p, p_oDialog, p->rect().adjusted(f, f, -f, -f)) & oDialog;
        if (!o.isEmpty()) a.push_back({"label", "label " + p->objectName().toStdString() + " \"" + p->text().left(30).toStdString() + "\"", o});
    }
    for (const TQVCaptionPanel* p : p_oDialog.findChildren<TQVCaptionPanel*>()) {
        if (!p->isVisibleTo(&p_oDialog)) continue;
        // Inside its bevel.
        a.push_back({"caption panel", "caption panel \"" + p->Caption().toStdString() + "\"", InDialog(*p, p_oDialog, p->rect().adjusted(2, 2, -2, -2))});
    }
    for (TQVNavigationBar* p : p_oDialog.findChildren<TQVNavigationBar*>()) {
        if (!p->isVisibleTo(&p_oDialog)) continue;
        const TQVNavBarMetrics kMetrics{p->width(), p->height(), p->SectionBarHeight(), p->TopGap(), p->IconSpacing()};
        const int iCount = p->Sections().Count();
        const TQVNavBarLayout kLayout = NavBarLayout(kMetrics, iCount, p->DisplayedSection());
        const int iLine = p->fontMetrics().height();
        for (int i = 0; i < iCount; ++i)
            a.push_back({"page bar", "page bar title " + std::to_string(i + 1),
                         InDialog(*p, p_oDialog, QRect(2, kLayout.TitleY[i] + 2, p->width() - 4, kMetrics.SectionBarHeight - 3))});
        const TQVNavigationBarSection& oOpen = *p->Sections().GetSection(kLayout.OpenIndex());
        const TQVNavBarBodyRange kRange = NavBarBodyRange(kMetrics, kLayout.BodyHeight, oOpen.TopIconIndex(), oOpen.Count());
        for (int i = kRange.First; i <= kRange.Last && i < oOpen.Count(); ++i) {
            const int y = kLayout.BodyY1 + kMetrics.TopGap + (i - kRange.First) * kMetrics.IconSpacing + 38;
            if (y + iLine > kLayout.BodyY2) break;
            // Between the body's edge lines and clear of the scroll arrows at the right.
            a.push_back({"page bar", "page bar caption \"" + QString::fromStdU16String(oOpen.GetIcon(i).Caption()).toStdString() + "\"",
                         InDialog(*p, p_oDialog, QRect(3, y, p->width() - 24, iLine))});
        }
    }
    return a;
}

class DialogPictureTest : public ShellDialogTest {};

TEST_F(DialogPictureTest, TextReadsAndLineNumbersStandTallAndReadOnEveryDialogsPicture) {
    QMainWindow oOwner;
    oOwner.resize(900, 600);
    oOwner.show();
    TQVWorkingDefaults oDefaults;
    std::map<std::string, int> aKindsSeen;
    for (const TDialogCase& o : c_aDialogs) {
        auto oDialog = o.m_fMake(&oOwner, oDefaults);
        FillEditorsWithDigits(*oDialog);
        oDialog->show();
        Settle();
        const QImage oPicture = oDialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const std::string sDialog = o.m_sName;

        for (const TTextArea& oArea : TextAreas(*oDialog)) {
            ++aKindsSeen[oArea.m_sKind];
            EXPECT_GE(TextContrast(oPicture, oArea.m_oRect), 4.5) << sDialog << ": " << oArea.m_sWhat;
        }

        for (const TEditorDigits& oEditor : EditorDigitsOn(*oDialog, oPicture)) {
            ++aKindsSeen["editor"];
            ASSERT_FALSE(oEditor.m_oDigits.isEmpty()) << sDialog << ": the editor's digits";
            ASSERT_FALSE(oEditor.m_oNumber.isEmpty()) << sDialog << ": the line number";
            EXPECT_GE(oEditor.m_oNumber.height(), oEditor.m_oDigits.height())
                << sDialog << ": line numbers " << oEditor.m_oNumber.height() << " px beside digits "
                << oEditor.m_oDigits.height() << " px";
            EXPECT_GE(TextContrast(oPicture, oEditor.m_oNumber.adjusted(-2, -2, 2, 2)), 4.5)
                << sDialog << ": the line numbers against the gutter";
        }
        oDialog->hide();
    }
    // The walk reached each kind of text it checks.
    for (const char* s : {"label", "caption panel", "page bar", "editor"}) EXPECT_GT(aKindsSeen[s], 0) << s;
}

}  // namespace
}  // namespace qv::test
