// TQVGradientFill: a panel painted as a two-colour gradient in 4-pixel bands, with its
// caption on top when ShowText is set. No bevel or border is drawn.
#pragma once
#include "QVGradientBands.h"
#include "QVPanel.h"

namespace qv {

class TQVGradientFill : public TQVPanel {
    Q_OBJECT
public:
    explicit TQVGradientFill(QWidget* p_pParent = nullptr);

    TQVGradientFillType Fill() const { return FGrad; }
    void SetFill(TQVGradientFillType p_kValue);
    TColor Colour1() const { return FColour1; }
    void SetColour1(TColor p_tValue);
    TColor Colour2() const { return FColour2; }
    void SetColour2(TColor p_tValue);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool p_bValue);

protected:
    void paintEvent(QPaintEvent* p_pEvent) override;

private:
    TQVGradientFillType FGrad = qvgftTopToBottom;
    TColor FColour1 = clBlue;
    TColor FColour2 = clBlack;
    bool FShowText = false;
};

}  // namespace qv
