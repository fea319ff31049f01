// The step list panel's painting.
#include "QVStepListPanel.h"

#include <QPainter>

#include <algorithm>

#include "QVControlPaint.h"

namespace qv {

// Holds the step texts and paints them as rows on a bevelled panel. Each change to the texts ends
// in Changed(), which only requests a repaint; paintEvent later reads the texts, the current step
// and the image indexes afresh and works out the layout from them. Texts and image indexes are
// separate lists joined only by row number, so changing one leaves the other as it is. Both count
// from 0, while the current step counts from 1.
void TQVStepList::Changed() {
    if (m_pStepsPanel != nullptr) m_pStepsPanel->update();
}
void TQVStepList::Put(int p_iIndex, const QString& p_sText) {
    m_aSteps[p_iIndex] = p_sText;
    Changed();
}
void TQVStepList::Clear() {
    m_aSteps.clear();
    Changed();
}
void TQVStepList::Delete(int p_iIndex) {
    m_aSteps.removeAt(p_iIndex);
    Changed();
}
// An index equal to Count() appends; Put and Delete need an index that already exists.
void TQVStepList::Insert(int p_iIndex, const QString& p_sText) {
    m_aSteps.insert(p_iIndex, p_sText);
    Changed();
}
int TQVStepList::Add(const QString& p_sText) {
    m_aSteps.append(p_sText);
    Changed();
    return Count() - 1;
}
void TQVStepList::AddStrings(const QStringList& p_aTexts) {
    // One repaint for the whole list.
    if (m_pStepsPanel != nullptr) m_pStepsPanel->setUpdatesEnabled(false);
    m_aSteps.append(p_aTexts);
    if (m_pStepsPanel != nullptr) m_pStepsPanel->setUpdatesEnabled(true);
    Changed();
}

TQVStepListPanel::TQVStepListPanel(QWidget* p_pParent) : QWidget(p_pParent) {}

// Replaces the texts only: the current step and the state images set earlier stay and apply to the
// new rows.
void TQVStepListPanel::SetSteps(const QStringList& p_aSteps) {
    m_oSteps.Clear();
    m_oSteps.AddStrings(p_aSteps);
}

void TQVStepListPanel::SetStateImages(const TQVImageList* p_pImages) {
    FStateImages = p_pImages;
    update();
}

void TQVStepListPanel::NextStep() {
    // There is no upper stop: with 3 steps, moving on from step 3 gives 4, which is how Finished()
    // becomes true.
    ++FCurrentStep;
    update();
}

void TQVStepListPanel::PreviousStep() {
    if (FCurrentStep > 1) --FCurrentStep;
    update();
}

int TQVStepListPanel::GetStateImageIndex(int p_iIndex) const {
    return p_iIndex >= 0 && p_iIndex < StateImageCount() ? FStepStateImageIndex[p_iIndex] : -1;
}

void TQVStepListPanel::SetStateImageIndex(int p_iIndex, int p_iImage) {
    if (p_iIndex < 0) return;
    // Rows skipped over get -1, no image: setting row 2 in an empty list stores -1, -1 and then
    // the new index.
    if (p_iIndex >= StateImageCount()) FStepStateImageIndex.resize(p_iIndex + 1, -1);
    if (FStepStateImageIndex[p_iIndex] == p_iImage) return;
    FStepStateImageIndex[p_iIndex] = p_iImage;
    update();
}

void TQVStepListPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& oPalette = palette();
    // The plain panel: face colour inside a raised bevel.
    p.fillRect(rect(), ToQColor(clBtnFace, oPalette));
    const int w = width(), h = height();
    GdiPolyline(p, ToQColor(clBtnHighlight, oPalette), {{0, h - 1}, {0, 0}, {w - 1, 0}});
    GdiPolyline(p, ToQColor(clBtnShadow, oPalette), {{w - 1, 0}, {w - 1, h - 1}, {-1, h - 1}});

    QFont oNormal = font(), oBold = font();
    oBold.setBold(true);
    const QFontMetrics oBoldMetrics(oBold);
    int iWidest = 0;
    // Measured in bold for every row, so the block keeps its place when the bold face moves to a
    // step with a longer text.
    for (const QString& s : m_oSteps.Strings()) iWidest = std::max(iWidest, oBoldMetrics.horizontalAdvance(s));
    const TQVStepBlock kBlock = StepBlockOrigin(w, h, FSideMargin, FTopMargin, FMarkerSpacing + iWidest,
                                                m_oSteps.Count() * FVerticalSpacing, FAlignment, FVerticalAlignment);
    const int x = kBlock.X;
    for (int i = 0; i < m_oSteps.Count(); ++i) {
        const int y = kBlock.Y0 + i * FVerticalSpacing;
        const bool bCurrent = i + 1 == FCurrentStep;
        p.setFont(bCurrent ? oBold : oNormal);
        if (bCurrent) {
            const int my = y + oBoldMetrics.height() / 2;
            for (auto [px, py] : StepMarkerPixels(x + 7, my)) p.fillRect(QRect(px, py, 1, 1), Qt::black);
        } else if (FStateImages != nullptr && FStateImages->Has(GetStateImageIndex(i))) {
            p.drawPixmap(x, y - 2, FStateImages->Images[GetStateImageIndex(i)]);
        }
        p.setPen(oPalette.color(QPalette::WindowText));
        // drawText takes the baseline, so the ascent of the row's own font is added to the row's
        // top.
        p.drawText(QPoint(x + FMarkerSpacing + 7, y + QFontMetrics(p.font()).ascent()), m_oSteps[i]);
    }
}

}  // namespace qv
