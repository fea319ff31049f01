#include "QVDialog.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include "QVSaveFormPos.h"

namespace qv {

namespace {

void SetDialogMargins(QLayout* p_pLayout, const QStyle* p_pStyle) {
    p_pLayout->setContentsMargins(p_pStyle->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                  p_pStyle->pixelMetric(QStyle::PM_LayoutTopMargin),
                                  p_pStyle->pixelMetric(QStyle::PM_LayoutRightMargin),
                                  p_pStyle->pixelMetric(QStyle::PM_LayoutBottomMargin));
}

QVBoxLayout* OuterLayout(QWidget* p_pForm) {
    auto* pOuter = new QVBoxLayout(p_pForm);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->setSpacing(0);
    return pOuter;
}

TfraFeedbackBar* AddFeedbackBar(QWidget* p_pForm, QVBoxLayout* p_pOuter, TGetFeedbackFormDataMethod p_fData) {
    if (!p_fData) return nullptr;
    auto* pBar = new TfraFeedbackBar(p_pForm);
    pBar->SetGetFeedbackFormData(std::move(p_fData));
    p_pOuter->addWidget(pBar);
    return pBar;
}

QScreen* ScreenOf(const QWidget* p_pWidget) {
    if (p_pWidget == nullptr) return nullptr;
    // Where the window lies decides, as the user sees it; the widget's own screen is a
    // fallback for a window not yet placed.
    if (QScreen* pScreen = QGuiApplication::screenAt(p_pWidget->frameGeometry().center())) return pScreen;
    return p_pWidget->screen();
}

}  // namespace

TQVContentScrollArea::TQVContentScrollArea(QWidget* p_pParent) : QScrollArea(p_pParent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QSize TQVContentScrollArea::sizeHint() const {
    if (widget() == nullptr) return QScrollArea::sizeHint();
    const int iFrame = 2 * frameWidth();
    QSize oContent = widget()->sizeHint();
    // Wrapped text is as tall as the width it gets says, not as its own narrow hint says:
    // the hint's height left gaps between the lines of a page and scroll bars on a screen
    // that had room for the page.
    if (widget()->hasHeightForWidth()) oContent.setHeight(widget()->heightForWidth(oContent.width()));
    return oContent + QSize(iFrame, iFrame);
}

QSize TQVContentScrollArea::ScrollFreeSize(int p_iWidth) const {
    if (widget() == nullptr) return QSize();
    const int iFrame = 2 * frameWidth();
    // The scroll area's own rule: content whose height follows its width scrolls below the
    // height it asks for at that width, other content below its minimum size.
    QSize oContent = widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
    const QLayout* pLayout = widget()->layout();
    if (pLayout != nullptr && pLayout->hasHeightForWidth())
        oContent.setHeight(std::max(oContent.height(), widget()->heightForWidth(std::max(oContent.width(), p_iWidth - iFrame))));
    return oContent + QSize(iFrame, iFrame);
}

QSize TQVContentScrollArea::minimumSizeHint() const {
    // Room for a line of controls and the scroll bars; the rest scrolls.
    const int iBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int iLine = fontMetrics().height();
    const QSize oContent = widget() != nullptr ? widget()->minimumSizeHint() : QSize();
    return QSize(std::min(oContent.width(), 12 * iLine) + iBar, std::min(oContent.height(), 3 * iLine) + iBar);
}

TQVDialog::TQVDialog(QWidget* p_pParent, const char* p_sObjectName, const QString& p_sTitle) : QDialog(p_pParent) {
    setObjectName(QString::fromLatin1(p_sObjectName));
    setWindowTitle(p_sTitle);
}

TfraFeedbackBar* TQVDialog::SetContent(QLayout* p_pContent, QLayout* p_pButtons, TGetFeedbackFormDataMethod p_fData) {
    auto* pOuter = OuterLayout(this);
    auto* pScroll = new TQVContentScrollArea(this);
    m_pScroll = pScroll;
    pScroll->setObjectName(QStringLiteral("scrContent"));
    auto* pPage = new QWidget(pScroll);
    pPage->setObjectName(QStringLiteral("pnlContent"));
    SetDialogMargins(p_pContent, style());
    pPage->setLayout(p_pContent);
    pScroll->setWidget(pPage);
    pOuter->addWidget(pScroll, 1);
    if (p_pButtons != nullptr) {
        SetDialogMargins(p_pButtons, style());
        p_pButtons->setContentsMargins(p_pButtons->contentsMargins().left(), 0, p_pButtons->contentsMargins().right(),
                                       p_pButtons->contentsMargins().bottom());
        pOuter->addLayout(p_pButtons);
    }
    return AddFeedbackBar(this, pOuter, std::move(p_fData));
}

TfraFeedbackBar* TQVDialog::SetPlainContent(QLayout* p_pContent, TGetFeedbackFormDataMethod p_fData) {
    auto* pOuter = OuterLayout(this);
    SetDialogMargins(p_pContent, style());
    pOuter->addLayout(p_pContent, 1);
    return AddFeedbackBar(this, pOuter, std::move(p_fData));
}

TSaveFormPos* TQVDialog::KeepPosition(const WideString& p_wsKey, bool p_bEnabled) {
    m_pSaver = TSaveFormPos::Attach(this, p_wsKey, p_bEnabled);
    return m_pSaver;
}

QRect TQVDialog::OwnerScreenArea() const {
    QScreen* pScreen = ScreenOf(parentWidget() != nullptr ? parentWidget()->window() : nullptr);
    if (pScreen == nullptr) pScreen = ScreenOf(this);
    if (pScreen == nullptr) pScreen = QGuiApplication::primaryScreen();
    return pScreen != nullptr ? pScreen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect PlaceOverOwner(const QRect& p_oRect, const QRect& p_oOwner, const QRect& p_oArea) {
    QRect o = p_oRect;
    o.moveCenter(p_oOwner.center());
    return MoveRectInto(o, p_oArea);
}

QSize TQVDialog::OpeningSize(const QSize& p_oRoom) const {
    QSize oSize = size().boundedTo(p_oRoom);
    // A size the user gave it in this run is kept. A designed or stored size that would make
    // the content scroll (a stored one may come from a smaller screen) grows to the
    // content's own size: scroll bars only where this screen calls for them. Squeezed to
    // its bare minimum, a page's wrapped notes and groups would overlap.
    if (m_pScroll == nullptr || m_bPlacedBefore) return oSize;
    // The scroll area spans the dialog's width; the buttons and the feedback bar under it
    // keep their heights.
    const QSize oHave(oSize.width(), oSize.height() - (sizeHint().height() - m_pScroll->sizeHint().height()));
    const QSize oLeast = m_pScroll->ScrollFreeSize(oHave.width());
    if (oHave.width() >= oLeast.width() && oHave.height() >= oLeast.height()) return oSize;
    QSize oWanted = oSize.expandedTo(sizeHint());
    const int iBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // A side cut by the screen scrolls, and its scroll bar takes room across the other side.
    if (oWanted.height() > p_oRoom.height()) oWanted.rwidth() += iBar;
    if (oWanted.width() > p_oRoom.width()) oWanted.rheight() += iBar;
    return oWanted.boundedTo(p_oRoom);
}

void TQVDialog::PlaceOnOwnerScreen() {
    const QRect oArea = OwnerScreenArea();
    // The window frame, where the platform draws one, lies inside the area too.
    const QMargins oFrame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QRect oInner = oArea.marginsRemoved(oFrame);
    const QSize oRoom = oInner.size();
    setMinimumSize(minimumSize().boundedTo(oRoom));
    if (m_bFixedToContent) {
        setFixedSize(sizeHint().boundedTo(oRoom));
    } else {
        setMaximumSize(maximumSize().boundedTo(oRoom));
    }
    QRect oRect(geometry().topLeft(), m_bFixedToContent ? size().boundedTo(oRoom) : OpeningSize(oRoom));
    const QWidget* pOwner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    // A place of its own (shown before, or stored) is kept when it is on the owner's screen;
    // one on another screen (or on none) gives way to the owner's.
    const bool bKeepPlace = (m_bPlacedBefore || (m_pSaver != nullptr && m_pSaver->RestoredStoredPlace())) &&
                            oArea.contains(oRect.center());
    if (bKeepPlace)
        oRect = MoveRectInto(oRect, oInner);
    else if (pOwner != nullptr && pOwner->isVisible())
        oRect = PlaceOverOwner(oRect, pOwner->geometry(), oInner);
    else
        oRect = PlaceOverOwner(oRect, oInner, oInner);
    setGeometry(oRect);
    m_bPlacedBefore = true;
}

void TQVDialog::showEvent(QShowEvent* p_pEvent) {
    if (!p_pEvent->spontaneous()) PlaceOnOwnerScreen();
    QDialog::showEvent(p_pEvent);
}

}  // namespace qv
