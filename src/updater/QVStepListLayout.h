// Where the step list panel puts its block of steps, and the pixels of the marker in front
// of the current step.
#pragma once
#include <utility>
#include <vector>

namespace qv {

enum TQVStepAlignment { saLeftJustify,
                        saRightJustify,
                        saCenter };
enum TVerticalAlignment { vaTop,
                          vaCenter,
                          vaBottom };

struct TQVStepBlock {
    int X = 0;   // left edge
    int Y0 = 0;  // top of the first step
};
// p_iBlockWidth = MarkerSpacing + widest text; p_iBlockHeight = steps x VerticalSpacing.
TQVStepBlock StepBlockOrigin(int p_iWidth, int p_iHeight, int p_iSideMargin, int p_iTopMargin, int p_iBlockWidth,
                             int p_iBlockHeight, TQVStepAlignment p_kAlignment, TVerticalAlignment p_kVertical);

// The triangle pointing right with its tip column at p_iX + 3: columns of 7, 5, 3 and 1
// pixels centred on row p_iMiddle. (x, y) pairs.
std::vector<std::pair<int, int>> StepMarkerPixels(int p_iX, int p_iMiddle);

}  // namespace qv
