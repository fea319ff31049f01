// Painting, mouse handling and the slide of the navigation bar. Positions come from
// QVNavigationBarLayout; this unit turns them into pixels and reacts to the mouse.
#include "QVNavigationBar.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "QVControlPaint.h"
#include "QVControlPictures.h"

namespace qv {

namespace {
// The slide keeps to a grid of one frame per 5 ms from its start.
constexpr int kFrameMs = 5;

QString ToQString(const WideString& p_wsText) {
    return QString::fromUtf16(p_wsText.data(), static_cast<qsizetype>(p_wsText.size()));
}
}  // namespace

TQVNavigationBar::TQVNavigationBar(QWidget* p_pParent)
    : QWidget(p_pParent), m_oSections(std::make_unique<TQVNavigationBarSections>(this)) {
    resize(100, 200);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_oSlideTimer.setInterval(kFrameMs);
    m_oSlideTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_oSlideTimer, &QTimer::timeout, this, &TQVNavigationBar::SlideTick);
}

TQVNavigationBar::~TQVNavigationBar() = default;

void TQVNavigationBar::SetSections(const TQVNavigationBarSections& p_oSections) {
    m_oSections->Assign(p_oSections);
    update();
}

void TQVNavigationBar::SetSectionBarHeight(int p_iValue) {
    if (p_iValue == m_kMetrics.SectionBarHeight) return;
    m_kMetrics.SectionBarHeight = p_iValue;
    update();
}

void TQVNavigationBar::SetTopGap(int p_iValue) {
    if (p_iValue == m_kMetrics.TopGap) return;
    m_kMetrics.TopGap = p_iValue;
    update();
}

void TQVNavigationBar::SetImageList(const TQVImageList* p_pValue) {
    if (p_pValue == m_pImageList) return;
    m_pImageList = p_pValue;
    update();
}

TQVNavBarMetrics TQVNavigationBar::Metrics() const {
    TQVNavBarMetrics k = m_kMetrics;
    k.Width = width();
    k.Height = height();
    return k;
}

TQVNavigationBarSection* TQVNavigationBar::OpenSection() const {
    const int i = m_kLayout.OpenIndex();
    return i >= 0 && i < m_oSections->Count() ? m_oSections->GetSection(i) : nullptr;
}

QSize TQVNavigationBar::IconSize() const {
    return m_pImageList != nullptr ? m_pImageList->Size : QSize(kNavBarFolderSize, kNavBarFolderSize);
}

void TQVNavigationBar::resizeEvent(QResizeEvent* p_pEvent) {
    QWidget::resizeEvent(p_pEvent);
    RefreshLayout();
}

// ---- painting ---------------------------------------------------------------------------

void TQVNavigationBar::paintEvent(QPaintEvent*) {
    QPainter oPainter(this);
    if (Animating()) {
        oPainter.drawPixmap(0, 0, m_oSlideFrame);
        return;
    }
    PaintBar(oPainter);
}

void TQVNavigationBar::RefreshLayout() {
    const TQVNavBarMetrics kMetrics = Metrics();
    m_kLayout = NavBarLayout(kMetrics, m_oSections->Count(), m_iDisplayedSection);
    m_bDownArrowDisplayed = m_bUpArrowDisplayed = false;
    const TQVNavigationBarSection* pOpen = OpenSection();
    if (pOpen == nullptr) return;
    const TQVNavBarBodyRange kRange =
        NavBarBodyRange(kMetrics, m_kLayout.BodyHeight, pOpen->TopIconIndex(), pOpen->Count());
    m_bDownArrowDisplayed = kRange.DownArrow;
    m_bUpArrowDisplayed = kRange.UpArrow;
    m_kDownArrowRect = NavBarDownArrowRect(0, m_kLayout.BodyY1, kMetrics.Width, m_kLayout.BodyHeight);
    m_kUpArrowRect = NavBarUpArrowRect(0, m_kLayout.BodyY1, kMetrics.Width);
}

void TQVNavigationBar::PaintBar(QPainter& p_oPainter) {
    const TQVNavBarMetrics kMetrics = Metrics();
    RefreshLayout();
    for (int i = 0; i < m_oSections->Count(); ++i) PaintTitleBar(p_oPainter, *m_oSections->GetSection(i), m_kLayout.TitleY[i]);
    p_oPainter.drawPixmap(0, m_kLayout.BodyY1,
                          RenderBody(OpenSection(), 0, m_kLayout.BodyY1, kMetrics.Width, m_kLayout.BodyHeight));
    if (m_bDownButtonPressed && m_bDownArrowDisplayed)
        DrawArrowPicture(p_oPainter, palette(), TQVArrowPicture::DownPressed, m_kDownArrowRect.Left, m_kDownArrowRect.Top);
    if (m_bUpButtonPressed && m_bUpArrowDisplayed)
        DrawArrowPicture(p_oPainter, palette(), TQVArrowPicture::UpPressed, m_kUpArrowRect.Left, m_kUpArrowRect.Top);
    PaintIconFrame(p_oPainter);
    PaintDivider(p_oPainter);
}

void TQVNavigationBar::PaintTitleBar(QPainter& p_oPainter, const TQVNavigationBarSection& p_oSection, int p_iY) const {
    const int x = 0, y = p_iY, w = width(), h = m_kMetrics.SectionBarHeight;
    const QPalette& oPalette = palette();
    GdiRectangle(p_oPainter, ToQColor(clBtnShadow, oPalette), ToQColor(clBtnFace, oPalette), x, y, x + w - 1, y + h);
    const QColor oWindow = ToQColor(clWindow, oPalette);
    GdiPolyline(p_oPainter, oWindow, {{x + w - 1, y}, {x + w - 1, y + h}});
    GdiPolyline(p_oPainter, oWindow, {{x + w - 3, y + 1}, {x + 1, y + 1}, {x + 1, y + h - 1}});
    p_oPainter.save();
    p_oPainter.setClipRect(QRect(x + 2, y + 2, w - 4, h - 3));
    p_oPainter.setFont(font());
    p_oPainter.setPen(ToQColor(clWindowText, oPalette));
    p_oPainter.drawText(QRect(0, y + 4, w, h + fontMetrics().height()), Qt::AlignHCenter | Qt::AlignTop,
                        ToQString(p_oSection.Title()));
    p_oPainter.restore();
}

QPixmap TQVNavigationBar::RenderBody(const TQVNavigationBarSection* p_pSection, int p_iX, int p_iY, int p_iW, int p_iH) {
    QPixmap oBody(std::max(p_iW, 1), std::max(p_iH, 1));
    const QPalette& oPalette = palette();
    // The captions are drawn in the window colour on the section's colour: the section colour
    // is darkened or lightened, keeping its hue, until they read at WCAG AA contrast.
    const QColor oCaptionColor = ToQColor(clWindow, oPalette);
    const QColor oBack = p_pSection != nullptr ? BackgroundForContrast(ToQColor(p_pSection->Color(), oPalette), oCaptionColor, c_dSmallTextContrast)
                                               : ToQColor(clBtnShadow, oPalette);
    oBody.fill(oBack);
    QPainter p(&oBody);
    const int w = p_iW, h = p_iH;
    GdiPolyline(p, ToQColor(clBtnShadow, oPalette), {{0, 0}, {0, h}});
    GdiPolyline(p, ToQColor(clWindowText, oPalette), {{1, h - 2}, {1, 0}, {w, 0}});
    GdiPolyline(p, ToQColor(clWindow, oPalette), {{w - 1, 0}, {w - 1, h - 2}, {0, h - 2}});
    m_bDownArrowDisplayed = m_bUpArrowDisplayed = false;
    if (p_pSection == nullptr) return oBody;

    const TQVNavBarBodyRange kRange = NavBarBodyRange(Metrics(), h, p_pSection->TopIconIndex(), p_pSection->Count());
    if (kRange.DownArrow) {
        m_bDownArrowDisplayed = true;
        m_kDownArrowRect = NavBarDownArrowRect(p_iX, p_iY, w, h);
        DrawArrowPicture(p, oPalette, TQVArrowPicture::Down, w - 20, h - 20);
    }
    if (kRange.UpArrow) {
        m_bUpArrowDisplayed = true;
        m_kUpArrowRect = NavBarUpArrowRect(p_iX, p_iY, w);
        DrawArrowPicture(p, oPalette, TQVArrowPicture::Up, w - 20, 4);
    }
    p.setFont(font());
    p.setPen(oCaptionColor);
    const QFontMetrics oMetrics(font());
    int iSlotTop = m_kMetrics.TopGap;
    for (int i = kRange.First; i <= kRange.Last && i < p_pSection->Count(); ++i, iSlotTop += m_kMetrics.IconSpacing) {
        const TQVNavigationBarItem& oIcon = p_pSection->GetIcon(i);
        if (m_pImageList != nullptr) {
            const int iIndex = oIcon.ImageIndex();
            if (m_pImageList->Has(iIndex))
                p.drawPixmap((w - m_pImageList->Size.width()) / 2, iSlotTop, m_pImageList->Images[iIndex]);
        } else {
            DrawFolderPicture(p, (w - kNavBarFolderSize) / 2, iSlotTop);
        }
        p.drawText(QRect(0, iSlotTop + 38, w, oMetrics.height() + 2), Qt::AlignHCenter | Qt::AlignTop,
                   ToQString(oIcon.Caption()));
    }
    return oBody;
}

void TQVNavigationBar::PaintIconFrame(QPainter& p_oPainter) const {
    const TQVNavigationBarSection* pOpen = OpenSection();
    if (pOpen == nullptr || m_iHighlightedItem < 0 || m_iHighlightedItemSection != m_iDisplayedSection) return;
    const QSize kSize = IconSize();
    const TQVNavBarIconFrame kFrame =
        NavBarIconFrame(Metrics(), m_kLayout, m_kSelectStyle, m_iHighlightedItem, kSize.width(), kSize.height());
    const TQVRect r = kFrame.Rect;
    const QColor oLight = ToQColor(cl3DLight, palette()), oDark = ToQColor(cl3DDkShadow, palette());
    if (m_bPressedItem) {
        GdiPolyline(p_oPainter, oDark, {{r.Right - 1, r.Top}, {r.Left, r.Top}, {r.Left, r.Bottom}});
        if (kFrame.Clipped)
            GdiPolyline(p_oPainter, oLight, {{r.Right - 1, r.Top + 1}, {r.Right - 1, r.Bottom - 1}});
        else
            GdiPolyline(p_oPainter, oLight, {{r.Right - 1, r.Top + 1}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}});
        return;
    }
    GdiPolyline(p_oPainter, oLight, {{r.Right - 2, r.Top}, {r.Left, r.Top}, {r.Left, r.Bottom - 1}});
    if (kFrame.Clipped)
        GdiPolyline(p_oPainter, oDark, {{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}});
    else
        GdiPolyline(p_oPainter, oDark, {{r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left - 1, r.Bottom - 1}});
}

void TQVNavigationBar::PaintDivider(QPainter& p_oPainter) const {
    const TQVNavigationBarSection* pOpen = OpenSection();
    if (pOpen == nullptr || m_iDividerItemIndex < 0) return;
    const int y = NavBarDividerY(Metrics(), m_iDisplayedSection, m_iDividerItemIndex);
    const QColor oPen = RGBToQColor(InvertedColor(pOpen->Color()));
    const int w = width();
    GdiPolyline(p_oPainter, oPen, {{5, y}, {w - 4, y}});
    for (int k = 1; k <= 3; ++k) {
        for (int iRow : {y - k, y + k}) {
            GdiPolyline(p_oPainter, oPen, {{5, iRow}, {5 + 8 - 2 * k, iRow}});
            GdiPolyline(p_oPainter, oPen, {{w - 5, iRow}, {w - 5 - (8 - 2 * k), iRow}});
        }
    }
}

// ---- scrolling and opening --------------------------------------------------------------

void TQVNavigationBar::ScrollIconsUp() {
    TQVNavigationBarSection* pOpen = OpenSection();
    if (pOpen != nullptr && pOpen->Count() > pOpen->TopIconIndex()) pOpen->SetTopIconIndex(pOpen->TopIconIndex() + 1);
    update();
}

void TQVNavigationBar::ScrollIconsDown() {
    TQVNavigationBarSection* pOpen = OpenSection();
    if (pOpen != nullptr && pOpen->TopIconIndex() > 0) pOpen->SetTopIconIndex(pOpen->TopIconIndex() - 1);
    update();
}

void TQVNavigationBar::SetDisplayedSection(int p_iValue) {
    // A section asked for while another slides in: the running slide ends at once.
    if (Animating()) {
        if (p_iValue == m_iSlideTarget) return;
        FinishSlide();
    }
    if (p_iValue < 1 || p_iValue > m_oSections->Count() || p_iValue == m_iDisplayedSection) return;
    const TQVNavBarMetrics kMetrics = Metrics();
    const int iOld = m_iDisplayedSection;
    m_kSlide = NavBarSlide(kMetrics, m_oSections->Count(), iOld, p_iValue, m_iScrollSteps, m_kScrollType);
    if (m_kSlide.Offsets.empty() || !isVisible()) {
        m_iDisplayedSection = p_iValue;
        update();
        return;
    }
    // The picture the slide starts from, and the new section's body at its final place.
    m_oSlideOld = QPixmap(kMetrics.Width, kMetrics.Height);
    {
        QPainter p(&m_oSlideOld);
        PaintBar(p);
    }
    m_iOldBodyY2 = m_kLayout.BodyY2;
    const TQVNavBarLayout kNew = NavBarLayout(kMetrics, m_oSections->Count(), p_iValue);
    m_oSlideBody = RenderBody(m_oSections->GetSection(p_iValue - 1), 0, kNew.BodyY1, kMetrics.Width, kNew.BodyHeight);
    m_oSlideFrame = m_oSlideOld;
    m_iSlideTarget = p_iValue;
    m_iSlideFramesDrawn = 0;
    m_oSlideClock.start();
    m_oSlideTimer.start();
}

void TQVNavigationBar::SlideTick() {
    const int iFrames = static_cast<int>(m_kSlide.Offsets.size());
    // Frames that fell behind the 5 ms grid are drawn together.
    const int iDue = std::min(iFrames, static_cast<int>(m_oSlideClock.elapsed() / kFrameMs) + 1);
    const int w = width(), iSBH = m_kMetrics.SectionBarHeight;
    QPainter p(&m_oSlideFrame);
    for (; m_iSlideFramesDrawn < iDue; ++m_iSlideFramesDrawn) {
        const int dy = m_kSlide.Offsets[m_iSlideFramesDrawn];
        if (m_kScrollType == nbstTrail) {
            // One title bar per frame, earlier drawings left standing.
            const int iSection = m_kSlide.Down ? m_iSlideTarget : m_iSlideTarget - 1;  // 0-based
            const int y = m_kSlide.Down ? m_kSlide.Start + dy : m_kSlide.End - dy;
            PaintTitleBar(p, *m_oSections->GetSection(iSection), y);
            continue;
        }
        p.drawPixmap(0, 0, m_oSlideOld);
        if (m_kSlide.Down) {
            // The title bars below the new section move down, uncovering its body above them.
            const int s = m_kSlide.Start;
            p.save();
            p.setClipRect(QRect(0, s + dy, w, std::max(m_iOldBodyY2 - s - dy, 0)));
            p.drawPixmap(0, s + dy, m_oSlideOld, 0, s, w, m_iOldBodyY2 - s);
            p.restore();
            p.drawPixmap(0, s, m_oSlideBody, 0, 0, w, dy);
        } else {
            // The title bars up to the new section move up, pulling its body after them.
            const int e = m_kSlide.End, b = m_kSlide.Block;
            p.drawPixmap(0, e - b - dy, m_oSlideOld, 0, e - b, w, b + iSBH);
            p.drawPixmap(0, e + iSBH - dy, m_oSlideBody, 0, 0, w, dy);
        }
    }
    p.end();
    update();
    if (m_iSlideFramesDrawn >= iFrames) FinishSlide();
}

void TQVNavigationBar::FinishSlide() {
    m_oSlideTimer.stop();
    m_iDisplayedSection = m_iSlideTarget;
    m_oSlideOld = m_oSlideBody = m_oSlideFrame = QPixmap();
    update();
}

// ---- mouse ------------------------------------------------------------------------------

void TQVNavigationBar::SetHighlight(int p_iItem) {
    m_iHighlightedItem = p_iItem;
    m_iHighlightedItemSection = p_iItem < 0 ? -1 : m_iDisplayedSection;
    update();
}

void TQVNavigationBar::mousePressEvent(QMouseEvent* p_pEvent) {
    RefreshLayout();
    const int x = p_pEvent->position().toPoint().x(), y = p_pEvent->position().toPoint().y();
    m_iClickX = x;
    m_iClickY = y;
    m_iClickSection = m_iDisplayedSection;
    if (m_bDownArrowDisplayed && m_kDownArrowRect.Contains(x, y)) m_bDownButtonPressed = true;
    if (m_bUpArrowDisplayed && m_kUpArrowRect.Contains(x, y)) m_bUpButtonPressed = true;
    const TQVNavBarHit kHit = NavBarHitTest(Metrics(), m_kLayout, OpenSection(), x, y);
    if (kHit.Kind == nbhIcon) {
        m_iClickItemIndex = kHit.Index;
        if (!m_bPressedItem) {
            m_iPressX = x;
            m_iPressY = y;
        }
        m_bPressedItem = true;
        SetHighlight(kHit.Index);
    } else {
        m_iClickItemIndex = -1;
    }
    update();
    QWidget::mousePressEvent(p_pEvent);
}

void TQVNavigationBar::mouseMoveEvent(QMouseEvent* p_pEvent) {
    RefreshLayout();
    const int x = p_pEvent->position().toPoint().x(), y = p_pEvent->position().toPoint().y();
    const TQVNavBarHit kHit = NavBarHitTest(Metrics(), m_kLayout, OpenSection(), x, y);
    const bool bDragging = m_bPressedItem && m_bAllowRearrange;
    const bool bOverGap = kHit.Kind == nbhGap || kHit.Kind == nbhPastLast;
    if (!m_bPressedItem) {
        unsetCursor();
    } else if (bDragging) {
        if (x != m_iPressX || y != m_iPressY) setCursor(Qt::DragMoveCursor);
        if (kHit.Kind == nbhTitleBar) SetDisplayedSection(kHit.Index + 1);
        if (bOverGap && kHit.Index + 1 != m_iDividerItemIndex) m_iDividerItemIndex = -1;
    }
    if (kHit.Kind == nbhIcon) {
        if (kHit.Index != m_iHighlightedItem) SetHighlight(kHit.Index);
    } else if (m_iHighlightedItem >= 0) {
        SetHighlight(-1);
    }
    if (bDragging && bOverGap) m_iDividerItemIndex = kHit.Index + 1;
    update();
    QWidget::mouseMoveEvent(p_pEvent);
}

void TQVNavigationBar::Click() {
    const TQVNavBarHit kHit = NavBarHitTest(Metrics(), m_kLayout, OpenSection(), m_iClickX, m_iClickY);
    if (kHit.Kind == nbhTitleBar) {
        SetDisplayedSection(kHit.Index + 1);
        emit SectionClick(kHit.Index + 1);
    } else if (kHit.Kind == nbhIcon) {
        const TQVNavigationBarSection* pOpen = OpenSection();
        const int iIcon = kHit.Index + (pOpen != nullptr ? pOpen->TopIconIndex() : 0);
        if (pOpen != nullptr && iIcon < pOpen->Count()) emit IconClick(ToQString(pOpen->GetIcon(iIcon).Key()));
    }
    emit Clicked();
}

void TQVNavigationBar::mouseReleaseEvent(QMouseEvent* p_pEvent) {
    RefreshLayout();
    const int x = p_pEvent->position().toPoint().x(), y = p_pEvent->position().toPoint().y();
    if (p_pEvent->button() == Qt::LeftButton && rect().contains(x, y)) Click();
    if (m_iDividerItemIndex >= 0 && m_iClickItemIndex >= 0)
        NavBarDropIcon(*m_oSections, m_iClickSection, m_iDisplayedSection, m_iClickItemIndex, m_iDividerItemIndex);
    m_iDividerItemIndex = -1;
    if (m_bPressedItem) {
        m_bPressedItem = false;
        unsetCursor();
    }
    if (m_bDownArrowDisplayed && m_bDownButtonPressed) {
        m_bDownButtonPressed = false;
        if (m_kDownArrowRect.Contains(x, y)) ScrollIconsUp();
    }
    if (m_bUpArrowDisplayed && m_bUpButtonPressed) {
        m_bUpButtonPressed = false;
        if (m_kUpArrowRect.Contains(x, y)) ScrollIconsDown();
    }
    update();
    QWidget::mouseReleaseEvent(p_pEvent);
}

void TQVNavigationBar::leaveEvent(QEvent* p_pEvent) {
    if (m_iHighlightedItem >= 0) SetHighlight(-1);
    QWidget::leaveEvent(p_pEvent);
}

}  // namespace qv
