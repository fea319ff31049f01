// The display check box's 13 x 13 box: its two-colour frame and the glyph of each state,
// and where its caption goes.
#pragma once
#include <vector>

#include "QVNavigationBarLayout.h"
#include "QVPixelLines.h"

namespace qv {

enum TCheckedState { csChecked,
                     csUnchecked,
                     csUnknown };

constexpr int kCheckBoxSize = 13;

// The frame's lines in the button-shadow colour (top and left) and the window colour
// (right and bottom).
const std::vector<TQVPolyline>& CheckBoxShadowLines();
const std::vector<TQVPolyline>& CheckBoxWindowLines();
// The glyph's lines in the window-text colour: a bold check mark, a question mark, nothing.
const std::vector<TQVPolyline>& CheckBoxGlyphLines(TCheckedState p_kState);

enum TQVTextLayout { tlTop,
                     tlCenter,
                     tlBottom };
// The caption's rectangle in a control of p_iWidth x p_iHeight, its text p_iTextHeight
// pixels high.
TQVRect CheckBoxCaptionRect(int p_iWidth, int p_iHeight, TQVTextLayout p_kLayout, int p_iTextHeight);

}  // namespace qv
