// Painting helpers shared by the self-drawn controls: colour values resolved against the
// palette, and lines and rectangles with the controls' drawing rules (a line stops short of
// its last point; a rectangle covers up to, not including, its right and bottom edges).
#pragma once
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <initializer_list>

#include "QVColors.h"
#include "QVPixelLines.h"

namespace qv {

// An RGB value as is, a system colour from the palette's matching role.
QColor ToQColor(TColor p_tColor, const QPalette& p_oPalette);
// The RGB value a colour shows as now.
TColor ResolveColor(TColor p_tColor, const QPalette& p_oPalette);
// A QColor from an RGB value (0x00BBGGRR).
QColor RGBToQColor(TColor p_tColor);

// The contrast ratio of two colours as WCAG 2 defines it (1 to 21).
double ContrastRatio(const QColor& p_oA, const QColor& p_oB);
// The background with its hue and saturation kept, made darker (for light text) or lighter
// (for dark text) in small steps until the text on it reaches p_dRatio (WCAG AA: 4.5 for
// normal text); the background itself when it reaches it already.
QColor BackgroundForContrast(const QColor& p_oBackground, const QColor& p_oText, double p_dRatio = 4.5);
// The ratio the controls aim at for small text: 4.5 with room for the anti-aliased edges of
// strokes one pixel wide, whose cores fall a little short of the text colour.
inline constexpr double c_dSmallTextContrast = 5.0;

// Fills (left, top) up to, not including, (right, bottom).
void GdiFill(QPainter& p_oPainter, const QColor& p_oColor, int p_iLeft, int p_iTop, int p_iRight, int p_iBottom);
// Connected lines through the points, each up to, not including, its end.
void GdiPolyline(QPainter& p_oPainter, const QColor& p_oColor, std::initializer_list<TQVPoint> p_aPoints);
void GdiPolyline(QPainter& p_oPainter, const QColor& p_oColor, const TQVPolyline& p_aPoints);
// The outline in p_oPen's colour and the inside in p_oBrush's, covering (left, top) up to,
// not including, (right, bottom).
void GdiRectangle(QPainter& p_oPainter, const QColor& p_oPen, const QColor& p_oBrush, int p_iLeft, int p_iTop,
                  int p_iRight, int p_iBottom);
// The outline alone, same extent.
void GdiFrameRect(QPainter& p_oPainter, const QColor& p_oColor, int p_iLeft, int p_iTop, int p_iRight,
                  int p_iBottom);

}  // namespace qv
