// Folder and arrow pictures.
#include "QVControlPictures.h"

#include <QPainterPath>
#include <QPolygon>

#include "QVControlPaint.h"

namespace qv {

// Draws a folder and a set of arrow buttons with their top-left corner at the given point. The
// folder is layered from back to front with antialiasing in fixed colours, while the arrow buttons
// take theirs from the palette and are built from hard-edged pixels. Both put back the painter
// state they change, so a caller can draw them in between its own work.
void DrawFolderPicture(QPainter& p_oPainter, int p_iX, int p_iY) {
    p_oPainter.save();
    p_oPainter.translate(p_iX, p_iY);
    p_oPainter.setRenderHint(QPainter::Antialiasing, true);
    const QColor oEdge(150, 110, 20);
    // The back with its tab.
    QPainterPath oBack;
    // With antialiasing on, a pen one pixel wide centred on a half coordinate fills exactly one
    // pixel row or column, so straight edges stay sharp.
    oBack.moveTo(2.5, 7.5);
    oBack.lineTo(11.5, 7.5);
    oBack.lineTo(14.5, 10.5);
    oBack.lineTo(29.5, 10.5);
    oBack.lineTo(29.5, 27.5);
    oBack.lineTo(2.5, 27.5);
    oBack.closeSubpath();
    p_oPainter.setPen(QPen(oEdge, 1));
    p_oPainter.setBrush(QColor(222, 170, 50));
    p_oPainter.drawPath(oBack);
    // A sheet of paper showing.
    p_oPainter.setPen(QPen(QColor(170, 170, 170), 1));
    p_oPainter.setBrush(Qt::white);
    // The front drawn next starts at y = 15.5 and hides the lower part, leaving a strip of paper
    // from 12.5 to there.
    p_oPainter.drawRect(QRectF(5.5, 12.5, 21, 10));
    // The front, slanted open.
    QPainterPath oFront;
    oFront.moveTo(2.5, 27.5);
    oFront.lineTo(5.5, 15.5);
    oFront.lineTo(31.5, 15.5);
    oFront.lineTo(29.5, 27.5);
    oFront.closeSubpath();
    // The gradient runs in the translated coordinates and just spans the front's height, 15.5 to
    // 27.5.
    QLinearGradient oShade(0, 15, 0, 28);
    oShade.setColorAt(0, QColor(255, 214, 92));
    oShade.setColorAt(1, QColor(236, 180, 46));
    p_oPainter.setPen(QPen(oEdge, 1));
    p_oPainter.setBrush(oShade);
    p_oPainter.drawPath(oFront);
    p_oPainter.restore();
}

void DrawArrowPicture(QPainter& p_oPainter, const QPalette& p_oPalette, TQVArrowPicture p_kPicture, int p_iX,
                      int p_iY) {
    const bool bPressed = p_kPicture == TQVArrowPicture::DownPressed || p_kPicture == TQVArrowPicture::UpPressed;
    const bool bDown = p_kPicture == TQVArrowPicture::Down || p_kPicture == TQVArrowPicture::DownPressed;
    const QColor oFace = ToQColor(clBtnFace, p_oPalette);
    const QColor oLight = ToQColor(clBtnHighlight, p_oPalette);
    const QColor oShadow = ToQColor(clBtnShadow, p_oPalette);
    const QColor oDark = ToQColor(cl3DDkShadow, p_oPalette);
    const int x = p_iX, y = p_iY, s = 16;
    GdiFill(p_oPainter, oFace, x, y, x + s, y + s);
    if (bPressed) {
        GdiFrameRect(p_oPainter, oShadow, x, y, x + s, y + s);
    } else {
        GdiPolyline(p_oPainter, oLight, {{x, y + s - 1}, {x, y}, {x + s - 1, y}});
        // Drawn after the light edge, so the bottom-left pixel, which both lines cover, ends up
        // dark.
        GdiPolyline(p_oPainter, oDark, {{x + s - 1, y}, {x + s - 1, y + s - 1}, {x - 1, y + s - 1}});
        // One pixel further in, this line stops at x + 1 and leaves the light left edge whole.
        GdiPolyline(p_oPainter, oShadow, {{x + s - 2, y + 1}, {x + s - 2, y + s - 2}, {x, y + s - 2}});
    }
    // A solid triangle, one pixel lower and righter while pressed.
    const int o = bPressed ? 1 : 0;
    // Released, the down triangle spans x + 3 to x + 11 and y + 5 to y + 9; pressed, each of these
    // is one more.
    const int cx = x + 7 + o, cy = y + 7 + o;
    QPolygon oTriangle;
    if (bDown)
        oTriangle << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 2);
    else
        oTriangle << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 2);
    p_oPainter.save();
    // Without antialiasing the slanted sides step by whole pixels, matching the frame.
    p_oPainter.setRenderHint(QPainter::Antialiasing, false);
    p_oPainter.setPen(QPen(p_oPalette.color(QPalette::ButtonText), 1));
    p_oPainter.setBrush(p_oPalette.color(QPalette::ButtonText));
    p_oPainter.drawPolygon(oTriangle);
    p_oPainter.restore();
}

}  // namespace qv
