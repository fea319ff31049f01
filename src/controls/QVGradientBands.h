// The bands of the gradient title panel: a two-colour gradient in 4-pixel bands, across or
// down the panel, from one colour to the other, or out from the middle and back.
#pragma once
#include <vector>

#include "QVColors.h"
#include "QVNavigationBarLayout.h"

namespace qv {

enum TQVGradientFillType {
    qvgftTopToBottom,
    qvgftTopToBottomIn,
    qvgftTopToBottomOut,
    qvgftLeftToRight,
    qvgftLeftToRightIn,
    qvgftLeftToRightOut
};

struct TQVGradientBand {
    TQVRect Rect;
    TColor Color = 0;
};

// The solid fills that paint a panel of p_iWidth x p_iHeight, in painting order. p_tColour1
// and p_tColour2 are RGB values (system colours already resolved). Equal colours, and a
// panel too short for one band, give one fill of the whole panel with p_tColour1.
std::vector<TQVGradientBand> GradientBands(TQVGradientFillType p_kFill, TColor p_tColour1, TColor p_tColour2,
                                           int p_iWidth, int p_iHeight);

}  // namespace qv
