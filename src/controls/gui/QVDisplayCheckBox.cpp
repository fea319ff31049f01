// The display check box's painting: the box and glyph pixel by pixel, then the caption.
#include "QVDisplayCheckBox.h"

#include <QEvent>
#include <QPainter>

#include "QVControlPaint.h"

namespace qv {

TQVDisplayCheckBox::TQVDisplayCheckBox(QWidget* p_pParent) : QWidget(p_pParent) {
    resize(kCheckBoxSize, kCheckBoxSize);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TQVDisplayCheckBox::changeEvent(QEvent* p_pEvent) {
    if (p_pEvent->type() == QEvent::FontChange || p_pEvent->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(p_pEvent);
}

void TQVDisplayCheckBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& oPalette = palette();
    if (!m_bTransparent) p.fillRect(rect(), ToQColor(m_tColor, oPalette));
    for (const auto& aLine : CheckBoxShadowLines()) GdiPolyline(p, ToQColor(clBtnShadow, oPalette), aLine);
    for (const auto& aLine : CheckBoxWindowLines()) GdiPolyline(p, ToQColor(clWindow, oPalette), aLine);
    const QColor oGlyph = ToQColor(clWindowText, oPalette);
    for (auto [x, y] : PolylinePixels(CheckBoxGlyphLines(m_kCheckedState))) p.fillRect(QRect(x, y, 1, 1), oGlyph);

    int iFlags = Qt::TextExpandTabs;
    switch (m_kAlignment) {
        case taLeftJustify: iFlags |= Qt::AlignLeft; break;
        case taRightJustify: iFlags |= Qt::AlignRight; break;
        case taCenter: iFlags |= Qt::AlignHCenter; break;
    }
    if (m_bWordWrap) iFlags |= Qt::TextWordWrap;
    // With accelerators on, "&x" underlines x; otherwise "&" is drawn as it is.
    if (m_bShowAccelChar) iFlags |= Qt::TextShowMnemonic;
    const QString sText = m_sCaption;
    p.setFont(font());
    int iTextHeight = 0;
    if (m_kLayout != tlTop) {
        QString sMeasured = sText;
        if (sMeasured.isEmpty() || (m_bShowAccelChar && sMeasured == QStringLiteral("&"))) sMeasured = QStringLiteral(" ");
        iTextHeight = p.boundingRect(QRect(18, 0, width() - 19, height() - 1), iFlags, sMeasured).height();
    }
    const TQVRect r = CheckBoxCaptionRect(width(), height(), m_kLayout, iTextHeight);
    const QRect oText(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    if (!isEnabled()) {
        p.setPen(ToQColor(clBtnHighlight, oPalette));
        p.drawText(oText.translated(1, 1), iFlags, sText);
        p.setPen(ToQColor(clBtnShadow, oPalette));
    } else {
        p.setPen(oPalette.color(QPalette::Active, QPalette::WindowText));
    }
    p.drawText(oText, iFlags, sText);
}

}  // namespace qv
