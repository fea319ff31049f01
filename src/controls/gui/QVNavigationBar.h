// TQVNavigationBar: a vertical bar of sections, each a title bar drawn like a button and a
// body of icons. One section is open; its icons fill the space between the title bars
// stacked above and below it. Clicking a title bar opens its section with a slide that a
// timer drives; clicking an icon raises IconClick with its key; icons can be dragged to
// another place or section; arrow buttons scroll a section that does not fit.
#pragma once
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "QVImageList.h"
#include "QVNavigationBarLayout.h"
#include "QVNavigationBarSections.h"

namespace qv {

class TQVNavigationBar : public QWidget, public TQVNavigationBarHost {
    Q_OBJECT
public:
    explicit TQVNavigationBar(QWidget* p_pParent = nullptr);
    ~TQVNavigationBar() override;

    TQVNavigationBarSections& Sections() { return *m_oSections; }
    // Copies the given sections into the bar's own list.
    void SetSections(const TQVNavigationBarSections& p_oSections);

    TQVNavBarScrollType ScrollType() const { return m_kScrollType; }
    void SetScrollType(TQVNavBarScrollType p_kValue) { m_kScrollType = p_kValue; }
    bool AllowRearrange() const { return m_bAllowRearrange; }
    void SetAllowRearrange(bool p_bValue) { m_bAllowRearrange = p_bValue; }
    int ScrollSteps() const { return m_iScrollSteps; }
    void SetScrollSteps(int p_iValue) { m_iScrollSteps = p_iValue; }
    // 1-based. Opening another section slides the title bars between; the new value holds
    // once the slide has ended (at once with nbstNone).
    int DisplayedSection() const { return m_iDisplayedSection; }
    void SetDisplayedSection(int p_iValue);
    int SectionBarHeight() const { return m_kMetrics.SectionBarHeight; }
    void SetSectionBarHeight(int p_iValue);
    int TopGap() const { return m_kMetrics.TopGap; }
    void SetTopGap(int p_iValue);
    int IconSpacing() const { return m_kMetrics.IconSpacing; }
    void SetIconSpacing(int p_iValue) { m_kMetrics.IconSpacing = p_iValue; }
    const TQVImageList* ImageList() const { return m_pImageList; }
    void SetImageList(const TQVImageList* p_pValue);
    TQVNavBarSelectStyle SelectStyle() const { return m_kSelectStyle; }
    void SetSelectStyle(TQVNavBarSelectStyle p_kValue) { m_kSelectStyle = p_kValue; }
    bool Animating() const { return m_oSlideTimer.isActive(); }

    // Called by the arrow buttons: the icons move up (the next icon comes to the top) or down.
    void ScrollIconsUp();
    void ScrollIconsDown();

    // TQVNavigationBarHost
    void RepaintBar() override { update(); }
    int GetDisplayedSection() const override { return m_iDisplayedSection; }
    void SetDisplayedSectionDirect(int p_iSection) override { m_iDisplayedSection = p_iSection; }

signals:
    void IconClick(const QString& p_sKey);
    // A section's title bar was clicked (1-based): the section opens.
    void SectionClick(int p_iSection);
    void Clicked();

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;
    void mousePressEvent(QMouseEvent* p_pEvent) override;
    void mouseMoveEvent(QMouseEvent* p_pEvent) override;
    void mouseReleaseEvent(QMouseEvent* p_pEvent) override;
    void leaveEvent(QEvent* p_pEvent) override;
    void resizeEvent(QResizeEvent* p_pEvent) override;

private:
    TQVNavBarMetrics Metrics() const;
    TQVNavigationBarSection* OpenSection() const;
    QSize IconSize() const;
    // The layout and the arrow buttons for the current sizes and open section.
    void RefreshLayout();
    // The whole bar at the current state, and one section's body of w x h placed at (x, y)
    // (which also sets the arrow flags and rectangles).
    void PaintBar(QPainter& p_oPainter);
    void PaintTitleBar(QPainter& p_oPainter, const TQVNavigationBarSection& p_oSection, int p_iY) const;
    QPixmap RenderBody(const TQVNavigationBarSection* p_pSection, int p_iX, int p_iY, int p_iW, int p_iH);
    void PaintIconFrame(QPainter& p_oPainter) const;
    void PaintDivider(QPainter& p_oPainter) const;
    void Click();
    void SetHighlight(int p_iItem);
    void FinishSlide();
    void SlideTick();

    std::unique_ptr<TQVNavigationBarSections> m_oSections;
    TQVNavBarMetrics m_kMetrics;
    TQVNavBarScrollType m_kScrollType = nbstSmooth;
    bool m_bAllowRearrange = true;
    int m_iScrollSteps = 20;
    int m_iDisplayedSection = 1;
    const TQVImageList* m_pImageList = nullptr;
    TQVNavBarSelectStyle m_kSelectStyle = nbssIconBorder;

    // Recomputed by every paint.
    TQVNavBarLayout m_kLayout;
    TQVRect m_kDownArrowRect, m_kUpArrowRect;
    bool m_bDownArrowDisplayed = false, m_bUpArrowDisplayed = false;
    bool m_bDownButtonPressed = false, m_bUpButtonPressed = false;

    int m_iHighlightedItem = -1, m_iHighlightedItemSection = -1;
    bool m_bPressedItem = false;
    int m_iClickX = 0, m_iClickY = 0, m_iClickSection = 0, m_iClickItemIndex = -1;
    int m_iPressX = 0, m_iPressY = 0;
    int m_iDividerItemIndex = -1;

    // The slide: the bar as it was, the new section's body, and the frames drawn so far.
    QTimer m_oSlideTimer;
    QElapsedTimer m_oSlideClock;
    TQVNavBarSlide m_kSlide;
    int m_iSlideTarget = 0;
    int m_iSlideFramesDrawn = 0;
    int m_iOldBodyY2 = 0;
    QPixmap m_oSlideOld, m_oSlideBody, m_oSlideFrame;
};

}  // namespace qv
