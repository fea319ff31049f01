// The gradient title's painting: the bands of GradientBands, then the caption.
#include "QVGradientFill.h"

#include <QPainter>

#include "QVControlPaint.h"

namespace qv {

TQVGradientFill::TQVGradientFill(QWidget* p_pParent) : TQVPanel(p_pParent) {}

void TQVGradientFill::SetFill(TQVGradientFillType p_kValue) {
    if (p_kValue == FGrad) return;
    FGrad = p_kValue;
    update();
}

void TQVGradientFill::SetColour1(TColor p_tValue) {
    if (p_tValue == FColour1) return;
    FColour1 = p_tValue;
    update();
}

void TQVGradientFill::SetColour2(TColor p_tValue) {
    if (p_tValue == FColour2) return;
    FColour2 = p_tValue;
    update();
}

void TQVGradientFill::SetShowText(bool p_bValue) {
    if (p_bValue == FShowText) return;
    FShowText = p_bValue;
    update();
}

void TQVGradientFill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TColor c1 = ResolveColor(FColour1, palette()), c2 = ResolveColor(FColour2, palette());
    for (const TQVGradientBand& k : GradientBands(FGrad, c1, c2, width(), height()))
        GdiFill(p, RGBToQColor(k.Color), k.Rect.Left, k.Rect.Top, k.Rect.Right, k.Rect.Bottom);
    if (!FShowText) return;

    const int iBorder = BorderWidth();
    QRect r(iBorder, iBorder, width() - 2 * iBorder, height() - 2 * iBorder);
    int iFlags = Qt::TextExpandTabs | Qt::TextWordWrap;
    switch (Alignment()) {
        case taLeftJustify: iFlags |= Qt::AlignLeft; break;
        case taRightJustify: iFlags |= Qt::AlignRight; break;
        case taCenter: iFlags |= Qt::AlignHCenter; break;
    }
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QString sMeasured = Caption().isEmpty() ? QStringLiteral(" ") : Caption();
    const int iTextHeight = p.boundingRect(r, iFlags, sMeasured).height();
    r.moveTop(r.top() + (r.height() - iTextHeight) / 2);
    r.setHeight(iTextHeight);
    p.drawText(r, iFlags, Caption());
}

}  // namespace qv
