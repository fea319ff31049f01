// The caption panel's painting.
#include "QVCaptionPanel.h"

#include <QPainter>

#include "QVControlPaint.h"

namespace qv {

TQVCaptionPanel::TQVCaptionPanel(QWidget* p_pParent) : TQVPanel(p_pParent) {
    SetAlignment(taRightJustify);
    SetBorderWidth(4);
    SetBevelOuter(bvLowered);
    resize(width(), 21);
}

namespace {
struct TBevelColors {
    QColor Top, Bottom;
};
TBevelColors BevelColors(TPanelBevel p_kBevel, const QPalette& p_oPalette) {
    const QColor oLight = ToQColor(clBtnHighlight, p_oPalette), oShadow = ToQColor(clBtnShadow, p_oPalette);
    if (p_kBevel == bvLowered) return {oShadow, oLight};
    return {oLight, oShadow};
}
// One ring of the platform's 3-D frame around (l, t, r, b): top and left in one colour,
// right and bottom in the other; the rectangle then shrinks by one.
void Frame3D(QPainter& p, QRect& r, const QColor& top, const QColor& bottom) {
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    GdiPolyline(p, top, {{l, b}, {l, t}, {rr, t}});
    GdiPolyline(p, bottom, {{rr, t}, {rr, b}, {l - 1, b}});
    r.adjust(1, 1, -1, -1);
}
}  // namespace

void TQVCaptionPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The caption reads at WCAG AA contrast: the panel colour is darkened or lightened,
    // keeping its hue, where the text colour on it would give less.
    const QColor oColor = BackgroundForContrast(ToQColor(Color(), palette()), palette().color(QPalette::WindowText), c_dSmallTextContrast);
    // (left, top, right, bottom) with right and bottom outside, as the frame rules count.
    int l = 0, t = 0, r = width(), b = height();
    if (BevelOuter() != bvNone) {
        const TBevelColors k = BevelColors(BevelOuter(), palette());
        --r;
        --b;
        for (int i = 0; i < BevelWidth(); ++i) {
            GdiPolyline(p, k.Top, {{l, b}, {l, t}, {r + 1, t}});
            GdiPolyline(p, k.Bottom, {{r + 1, b}, {l - 1, b}});
            // The right edge takes the panel colour, so the strip runs into the edit box.
            GdiPolyline(p, oColor, {{r, t + 1}, {r, b}});
            ++l, ++t, --r, --b;
        }
        ++r;
        ++b;
    }
    QRect oRest(l, t, r - l, b - t);
    for (int i = 0; i < BorderWidth(); ++i) Frame3D(p, oRest, oColor, oColor);
    if (BevelInner() != bvNone) {
        const TBevelColors k = BevelColors(BevelInner(), palette());
        for (int i = 0; i < BevelWidth(); ++i) Frame3D(p, oRest, k.Top, k.Bottom);
    }
    p.fillRect(oRest, oColor);

    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const int h = QFontMetrics(font()).height();
    QRect oText = oRest;
    oText.setTop((oRest.top() + oRest.top() + oRest.height() - h) / 2);
    oText.setHeight(h);
    int iFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextExpandTabs;
    if (layoutDirection() == Qt::RightToLeft) iFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs;
    p.drawText(oText, iFlags, Caption());
}

}  // namespace qv
