// TQVStepListPanel: a panel painting a vertical list of steps: the current step in bold
// behind a small black triangle, every other step behind its state image (done, failed)
// when it has one. Every change of the steps, a state image or a layout property repaints.
#pragma once
#include <QStringList>
#include <QWidget>
#include <vector>

#include "QVImageList.h"
#include "QVStepListLayout.h"
#include "QVStoreAndRepaint.h"

namespace qv {

class TQVStepListPanel;

// The step texts; each change repaints the panel.
class TQVStepList {
public:
    explicit TQVStepList(TQVStepListPanel* p_pPanel) : m_pStepsPanel(p_pPanel) {}

    int Count() const { return static_cast<int>(m_aSteps.size()); }
    const QString& operator[](int p_iIndex) const { return m_aSteps[p_iIndex]; }
    const QStringList& Strings() const { return m_aSteps; }
    void Put(int p_iIndex, const QString& p_sText);
    void Clear();
    void Delete(int p_iIndex);
    void Insert(int p_iIndex, const QString& p_sText);
    int Add(const QString& p_sText);
    void AddStrings(const QStringList& p_aTexts);

private:
    void Changed();

    TQVStepListPanel* m_pStepsPanel;
    QStringList m_aSteps;
};

class TQVStepListPanel : public QWidget {
    Q_OBJECT
public:
    explicit TQVStepListPanel(QWidget* p_pParent = nullptr);

    TQVStepList& Steps() { return m_oSteps; }
    const TQVStepList& Steps() const { return m_oSteps; }
    void SetSteps(const QStringList& p_aSteps);
    const TQVImageList* StateImages() const { return FStateImages; }
    void SetStateImages(const TQVImageList* p_pImages);

    int SideMargin() const { return FSideMargin; }
    void SetSideMargin(int p_iValue) { Store(FSideMargin, p_iValue); }
    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int p_iValue) { Store(FTopMargin, p_iValue); }
    int CurrentStep() const { return FCurrentStep; }  // 1-based
    void SetCurrentStep(int p_iValue) { Store(FCurrentStep, p_iValue); }
    int VerticalSpacing() const { return FVerticalSpacing; }
    void SetVerticalSpacing(int p_iValue) { Store(FVerticalSpacing, p_iValue); }
    int MarkerSpacing() const { return FMarkerSpacing; }
    void SetMarkerSpacing(int p_iValue) { Store(FMarkerSpacing, p_iValue); }
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TVerticalAlignment p_kValue) { Store(FVerticalAlignment, p_kValue); }
    TQVStepAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TQVStepAlignment p_kValue) { Store(FAlignment, p_kValue); }

    void NextStep();
    void PreviousStep();
    // The current step lies beyond the last.
    bool Finished() const { return FCurrentStep > m_oSteps.Count(); }
    // -1 when the step has no image.
    int GetStateImageIndex(int p_iIndex) const;
    void SetStateImageIndex(int p_iIndex, int p_iImage);
    int StateImageCount() const { return static_cast<int>(FStepStateImageIndex.size()); }

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;

private:
    template <typename T>
    void Store(T& p_oField, const T& p_oValue) {
        StoreAndRepaint(*this, p_oField, p_oValue);
    }

    TQVStepList m_oSteps{this};
    const TQVImageList* FStateImages = nullptr;
    int FSideMargin = 15;
    int FTopMargin = 10;
    int FCurrentStep = 1;
    int FVerticalSpacing = 17;
    int FMarkerSpacing = 10;
    TVerticalAlignment FVerticalAlignment = vaTop;
    TQVStepAlignment FAlignment = saCenter;
    std::vector<int> FStepStateImageIndex;
};

}  // namespace qv
