// TTransparentBmp: a bitmap with one colour drawn as the control's own colour, so that the
// picture sits on any background. Without a transparent colour the bitmap is drawn as is.
#pragma once
#include <QImage>
#include <QWidget>

#include "QVColors.h"

namespace qv {

class TTransparentBmp : public QWidget {
    Q_OBJECT
public:
    // No transparent colour.
    static constexpr long long kNoColor = -1;

    explicit TTransparentBmp(QWidget* p_pParent = nullptr);

    const QImage& BitMap() const { return FBitMap; }
    // Takes a copy; the control takes the bitmap's size (32 for an empty width or height).
    void SetBitMap(const QImage& p_oValue);
    long long TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(long long p_iValue);
    TColor Color() const { return m_tColor; }
    void SetColor(TColor p_tValue);

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;

private:
    QImage FBitMap;
    long long FTransparentColor = kNoColor;
    TColor m_tColor = clBtnFace;
};

}  // namespace qv
