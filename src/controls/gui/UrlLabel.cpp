// The URL label's click and copy.
#include "UrlLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

#include "QVShell.h"
#include "QVUrlLabelTarget.h"

namespace qv {

namespace {
// Turns a label into a link by handling the mouse itself. A left-button release inside the label
// emits Clicked, then passes the address worked out from URL and caption to the opener, which is
// DesktopOpen unless SetOpener replaced it. The pop-up menu's Copy uses the stored URL alone,
// never the caption.
WideString ToWide(const QString& p_sText) {
    return WideString(reinterpret_cast<const char16_t*>(p_sText.utf16()), static_cast<std::size_t>(p_sText.size()));
}
}  // namespace

TUrlLabel::TUrlLabel(QWidget* p_pParent) : QLabel(p_pParent), m_fOpener(DesktopOpen) {
    QFont oFont = font();
    oFont.setUnderline(true);
    setFont(oFont);
    QPalette oPalette = palette();
    oPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(oPalette);
    setCursor(Qt::PointingHandCursor);
}

void TUrlLabel::CopyURL() const { QApplication::clipboard()->setText(m_sURL); }

void TUrlLabel::mouseReleaseEvent(QMouseEvent* p_pEvent) {
    QLabel::mouseReleaseEvent(p_pEvent);
    // A press on the label that is released outside it does not count as a click.
    if (p_pEvent->button() != Qt::LeftButton || !rect().contains(p_pEvent->position().toPoint())) return;
    emit Clicked();
    const std::string sTarget = UrlLabelTarget(ToWide(m_sURL), ToWide(text()));
    // With an empty target or an empty opener nothing is opened, though Clicked has already been
    // emitted.
    if (!sTarget.empty() && m_fOpener) m_fOpener(sTarget);
}

void TUrlLabel::contextMenuEvent(QContextMenuEvent* p_pEvent) {
    QMenu oMenu(this);
    oMenu.addAction(QStringLiteral("Copy"), this, &TUrlLabel::CopyURL);
    oMenu.exec(p_pEvent->globalPos());
}

}  // namespace qv
