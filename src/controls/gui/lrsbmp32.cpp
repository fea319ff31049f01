// The transparent bitmap's painting.
#include "lrsbmp32.h"

#include <QPainter>

#include "QVControlPaint.h"

namespace qv {

// Paints an image at its own size, optionally with one colour swapped for the control's colour.
// The setters store a value and request a repaint; paintEvent then does the swap afresh on a
// separate image, so FBitMap keeps its original pixels and either colour can change later.
TTransparentBmp::TTransparentBmp(QWidget* p_pParent) : QWidget(p_pParent) { resize(32, 32); }

void TTransparentBmp::SetBitMap(const QImage& p_oValue) {
    FBitMap = p_oValue.copy();
    resize(FBitMap.width() == 0 ? 32 : FBitMap.width(), FBitMap.height() == 0 ? 32 : FBitMap.height());
    update();
}

void TTransparentBmp::SetTransparentColor(long long p_iValue) {
    if (p_iValue == FTransparentColor) return;
    FTransparentColor = p_iValue;
    update();
}

void TTransparentBmp::SetColor(TColor p_tValue) {
    if (p_tValue == m_tColor) return;
    m_tColor = p_tValue;
    update();
}

void TTransparentBmp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Without a picture the area is plain white, whatever m_tColor holds.
    if (FBitMap.height() < 1) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    if (FTransparentColor < 0) {
        p.drawImage(0, 0, FBitMap);
        return;
    }
    // Every pixel of the transparent colour takes the control's colour.
    QImage oImage = FBitMap.convertToFormat(QImage::Format_RGB32);
    // The masks in the loop drop the top (alpha) byte, so a match depends on red, green and blue
    // alone.
    const QRgb kKey = RGBToQColor(static_cast<TColor>(FTransparentColor)).rgb();
    const QRgb kFill = ToQColor(m_tColor, palette()).rgb();
    for (int y = 0; y < oImage.height(); ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(oImage.scanLine(y));
        for (int x = 0; x < oImage.width(); ++x)
            if ((pLine[x] & 0xFFFFFF) == (kKey & 0xFFFFFF)) pLine[x] = kFill;
    }
    p.drawImage(0, 0, oImage);
}

}  // namespace qv
