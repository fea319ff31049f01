// Colour resolution and pixel-exact lines.
#include "QVControlPaint.h"

#include <algorithm>
#include <cmath>

namespace qv {

// Turns colour values into QColors, draws lines and rectangles to exact pixels, and adjusts a
// background until text on it reads well. The drawing helpers build on each other: a rectangle is
// a fill plus a frame, a frame is a closed polyline, and straight polyline segments end in
// GdiFill. They paint by filling, so the painter's pen and brush are neither used nor changed.
QColor RGBToQColor(TColor p_tColor) { return QColor(RedOf(p_tColor), GreenOf(p_tColor), BlueOf(p_tColor)); }

QColor ToQColor(TColor p_tColor, const QPalette& p_oPalette) {
    if (!IsSystemColor(p_tColor)) return RGBToQColor(p_tColor);
    switch (p_tColor) {
        case clHighlight: return p_oPalette.color(QPalette::Highlight);
        case clWindow: return p_oPalette.color(QPalette::Base);
        case clWindowText: return p_oPalette.color(QPalette::Text);
        case clBtnFace: return p_oPalette.color(QPalette::Button);
        case clBtnShadow: return p_oPalette.color(QPalette::Dark);
        case clBtnText: return p_oPalette.color(QPalette::ButtonText);
        case clBtnHighlight: return p_oPalette.color(QPalette::Light);
        case cl3DDkShadow: return p_oPalette.color(QPalette::Shadow);
        case cl3DLight: return p_oPalette.color(QPalette::Midlight);
        // System colours without a case of their own show as the window background.
        default: return p_oPalette.color(QPalette::Window);
    }
}

TColor ResolveColor(TColor p_tColor, const QPalette& p_oPalette) {
    const QColor c = ToQColor(p_tColor, p_oPalette);
    // The result is a plain RGB value, so it no longer follows later palette changes.
    return RGBColor(c.red(), c.green(), c.blue());
}

void GdiFill(QPainter& p_oPainter, const QColor& p_oColor, int p_iLeft, int p_iTop, int p_iRight, int p_iBottom) {
    // Empty and reversed extents draw nothing; GdiPolyline relies on this when two neighbouring
    // points are equal.
    if (p_iRight <= p_iLeft || p_iBottom <= p_iTop) return;
    p_oPainter.fillRect(QRect(p_iLeft, p_iTop, p_iRight - p_iLeft, p_iBottom - p_iTop), p_oColor);
}

void GdiPolyline(QPainter& p_oPainter, const QColor& p_oColor, const TQVPolyline& p_aPoints) {
    for (std::size_t i = 1; i < p_aPoints.size(); ++i) {
        const TQVPoint a = p_aPoints[i - 1], b = p_aPoints[i];
        if (a.Y == b.Y) {
            // Horizontal: from a up to, not including, b, in either direction.
            if (a.X < b.X)
                GdiFill(p_oPainter, p_oColor, a.X, a.Y, b.X, a.Y + 1);
            else
                GdiFill(p_oPainter, p_oColor, b.X + 1, a.Y, a.X + 1, a.Y + 1);
        } else if (a.X == b.X) {
            // The start is drawn and the end is not, in both directions: from Y = 5 up to Y = 2
            // the fill covers rows 3, 4 and 5.
            if (a.Y < b.Y)
                GdiFill(p_oPainter, p_oColor, a.X, a.Y, a.X + 1, b.Y);
            else
                GdiFill(p_oPainter, p_oColor, a.X, b.Y + 1, a.X + 1, a.Y + 1);
        } else {
            TQVPixelSet oPixels;
            AddPolylinePixels({a, b}, oPixels);
            for (auto [x, y] : oPixels) p_oPainter.fillRect(QRect(x, y, 1, 1), p_oColor);
        }
    }
}

void GdiPolyline(QPainter& p_oPainter, const QColor& p_oColor, std::initializer_list<TQVPoint> p_aPoints) {
    // Building a TQVPolyline selects the other overload, so this does not call itself.
    GdiPolyline(p_oPainter, p_oColor, TQVPolyline(p_aPoints));
}

void GdiFrameRect(QPainter& p_oPainter, const QColor& p_oColor, int p_iLeft, int p_iTop, int p_iRight,
                  int p_iBottom) {
    // Returning to the first point closes the outline, and each corner is drawn by the segment
    // that starts there. For (0, 0, 4, 3) the sides take 3, 2, 3 and 2 pixels, the 10 of the
    // border, each once.
    GdiPolyline(p_oPainter, p_oColor,
                {{p_iLeft, p_iTop}, {p_iRight - 1, p_iTop}, {p_iRight - 1, p_iBottom - 1}, {p_iLeft, p_iBottom - 1}, {p_iLeft, p_iTop}});
}

void GdiRectangle(QPainter& p_oPainter, const QColor& p_oPen, const QColor& p_oBrush, int p_iLeft, int p_iTop,
                  int p_iRight, int p_iBottom) {
    // Shrunk by one on each side so that the inside never lies under the outline, which would show
    // through a translucent pen colour.
    GdiFill(p_oPainter, p_oBrush, p_iLeft + 1, p_iTop + 1, p_iRight - 1, p_iBottom - 1);
    GdiFrameRect(p_oPainter, p_oPen, p_iLeft, p_iTop, p_iRight, p_iBottom);
}

namespace {

double Linear(double p_dChannel) {
    return p_dChannel <= 0.04045 ? p_dChannel / 12.92 : std::pow((p_dChannel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& p_oColor) {
    return 0.2126 * Linear(p_oColor.redF()) + 0.7152 * Linear(p_oColor.greenF()) + 0.0722 * Linear(p_oColor.blueF());
}

}  // namespace

double ContrastRatio(const QColor& p_oA, const QColor& p_oB) {
    const double a = RelativeLuminance(p_oA), b = RelativeLuminance(p_oB);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor BackgroundForContrast(const QColor& p_oBackground, const QColor& p_oText, double p_dRatio) {
    // Chosen once, so the background keeps moving away from the text; equal luminance counts as
    // dark text and lightens.
    const bool bDarken = RelativeLuminance(p_oText) > RelativeLuminance(p_oBackground);
    float h = 0, s = 0, l = 0, a = 0;
    p_oBackground.toRgb().getHslF(&h, &s, &l, &a);
    QColor oColor = p_oBackground.toRgb();
    // A hundred steps of 0.01 span the whole lightness range, so the loop ends even if the ratio
    // is out of reach. Text of luminance 0.18 gets at most 0.23 / 0.05 = 4.6 from a darkened
    // background.
    for (int i = 0; i < 100 && ContrastRatio(oColor, p_oText) < p_dRatio; ++i) {
        l = std::clamp(l + (bDarken ? -0.01f : 0.01f), 0.0f, 1.0f);
        // Built from the original hue and saturation, not from the last colour, so rounding near
        // black or white cannot make the hue drift.
        oColor = QColor::fromHslF(h, s, l, a).toRgb();
    }
    return oColor;
}

}  // namespace qv
