// The effect label's painting and its push-button behaviour.
#include "LblEffct.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "QVControlPaint.h"

namespace qv {

namespace {
// The caption drawn holds at most this many characters.
constexpr int kMaxCaption = 255;
}  // namespace

// Paints a caption as shadow, highlight and text, and lets the label act as a push button. The
// property setters here store a value and ask for a repaint only if it differs; paintEvent then
// works out the whole layout afresh from the style, font and caption, so no geometry is cached.
// The mouse handlers draw nothing themselves: they switch between sunken and raised through
// SetEffectStyle, which brings on the repaint.
TLabelEffect::TLabelEffect(QWidget* p_pParent) : QWidget(p_pParent) {
    QFont oFont(QStringLiteral("DejaVu Serif"));
    oFont.setPointSize(20);
    setFont(oFont);
}

void TLabelEffect::SetCaption(const QString& p_sValue) {
    if (p_sValue == m_sCaption) return;
    m_sCaption = p_sValue;
    update();
}

void TLabelEffect::SetTransparent(bool p_bValue) {
    if (p_bValue == m_bTransparent) return;
    m_bTransparent = p_bValue;
    update();
}

void TLabelEffect::SetColor(TColor p_tValue) {
    if (p_tValue == m_tColor) return;
    m_tColor = p_tValue;
    update();
}

void TLabelEffect::SetAlignment(TAlignment p_kValue) {
    if (p_kValue == m_kAlignment) return;
    m_kAlignment = p_kValue;
    update();
}

void TLabelEffect::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics oMetrics(font());
    // Only the drawn text is cut; Caption() still returns the whole string. The widths below are
    // measured on the cut text, so the box fits what is drawn.
    const QString sCaption = m_sCaption.left(kMaxCaption);
    const int m = m_kStyle.MinOffset();
    const int iAngle = m_kStyle.Angle();
    const double c = m_kStyle.CosAngle(), s = m_kStyle.SinAngle();

    // With an angle the text turns about (h, h), h half the width of the caption and three
    // blanks, so that it stays inside a square control whatever the angle.
    int x0 = 0, y0 = 0, h = 0;
    const int w = oMetrics.horizontalAdvance(sCaption), t = oMetrics.height();
    if (iAngle != 0) {
        h = oMetrics.horizontalAdvance(sCaption + QStringLiteral("   ")) / 2;
        // The text's top-left corner after its w by t box has turned about (h, h). With w = 100, t
        // = 20, h = 56, c = 0 and s = 1 it is (46, 106), and the line runs straight up from there
        // to y = 6.
        x0 = h - RoundHalfEven(w / 2.0 * c) - RoundHalfEven(t / 2.0 * s);
        y0 = h + RoundHalfEven(w / 2.0 * s) - RoundHalfEven(t / 2.0 * c);
    }
    if (!m_bTransparent) {
        const QColor oFill = ToQColor(m_tColor, palette());
        if (iAngle == 0) {
            p.fillRect(rect(), oFill);
        } else {
            // Half sizes of the filled box: w = 100 and t = 20 give 53.5 and 12.5, a margin of 3.5
            // at each end and 2.5 above and below.
            const double W = (w + 7) / 2.0, T = (t + 5) / 2.0;
            auto r = [](double v) { return RoundHalfEven(v); };
            QPolygon oBox;
            oBox << QPoint(h - r(W * c) - r(T * s), h + r(W * s) - r(T * c))
                 << QPoint(h + r(W * c) - r(T * s), h - r(W * s) - r(T * c))
                 << QPoint(h + r(W * c) + r(T * s), h - r(W * s) + r(T * c))
                 << QPoint(h - r(W * c) + r(T * s), h + r(W * s) + r(T * c));
            p.setPen(Qt::NoPen);
            p.setBrush(oFill);
            p.drawPolygon(oBox);
        }
    }
    int iFlags = Qt::TextExpandTabs | Qt::TextWordWrap;
    switch (Alignment()) {
        case taLeftJustify: iFlags |= Qt::AlignLeft; break;
        case taRightJustify: iFlags |= Qt::AlignRight; break;
        case taCenter: iFlags |= Qt::AlignHCenter; break;
    }
    auto copy = [&](TColor tColor, TEffectStep kShift) {
        p.setPen(ToQColor(tColor, palette()));
        // Taking m off moves all three copies alike, so their distances from each other stay as
        // the style sets them.
        const int dx = kShift.X - m, dy = kShift.Y - m;
        if (iAngle == 0) {
            p.drawText(rect().translated(dx, dy), iFlags, sCaption);
            return;
        }
        // One line from (x0, y0), its top-left corner, turned counter-clockwise.
        p.save();
        // Moving before turning keeps dx and dy in the widget's own axes. Qt turns clockwise for
        // positive angles, hence the minus below.
        p.translate(x0 + dx, y0 + dy);
        p.rotate(-iAngle);
        p.drawText(QPoint(0, oMetrics.ascent()), sCaption);
        p.restore();
    };
    // The text goes last so that it covers the other two copies where they overlap.
    copy(m_kStyle.ColourShadow(), m_kStyle.ShadowOffset());
    copy(m_kStyle.ColourHighlight(), m_kStyle.HighlightOffset());
    copy(m_kStyle.FontColour(), {0, 0});
}

bool TLabelEffect::InsideClient(const QPoint& p_kPoint) const {
    return p_kPoint.x() >= 0 && p_kPoint.x() <= width() && p_kPoint.y() >= 0 && p_kPoint.y() <= height();
}

void TLabelEffect::mousePressEvent(QMouseEvent* p_pEvent) {
    if (m_kStyle.AsButton() && p_pEvent->button() == Qt::LeftButton && isEnabled() &&
        m_kStyle.EffectStyle() != esSunken)
        SetEffectStyle(esSunken);
    QWidget::mousePressEvent(p_pEvent);
}

void TLabelEffect::mouseMoveEvent(QMouseEvent* p_pEvent) {
    // Qt keeps sending moves to the pressed widget after the pointer leaves it, so dragging out
    // raises the label and dragging back sinks it again.
    if (m_kStyle.AsButton() && p_pEvent->buttons() == Qt::LeftButton)
        SetEffectStyle(InsideClient(p_pEvent->position().toPoint()) ? esSunken : esRaised);
    QWidget::mouseMoveEvent(p_pEvent);
}

void TLabelEffect::mouseReleaseEvent(QMouseEvent* p_pEvent) {
    const bool bInside = InsideClient(p_pEvent->position().toPoint());
    // Raised before Clicked goes out, so a directly connected slot already finds the label
    // released.
    if (m_kStyle.AsButton() && bInside) SetEffectStyle(esRaised);
    if (p_pEvent->button() == Qt::LeftButton && bInside) emit Clicked();
    QWidget::mouseReleaseEvent(p_pEvent);
}

}  // namespace qv
