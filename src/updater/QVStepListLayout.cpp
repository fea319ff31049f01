// Step list geometry; divisions by 2 truncate toward zero.
#include "QVStepListLayout.h"

namespace qv {

TQVStepBlock StepBlockOrigin(int p_iWidth, int p_iHeight, int p_iSideMargin, int p_iTopMargin, int p_iBlockWidth,
                             int p_iBlockHeight, TQVStepAlignment p_kAlignment, TVerticalAlignment p_kVertical) {
    TQVStepBlock k;
    switch (p_kAlignment) {
        case saLeftJustify: k.X = p_iSideMargin; break;
        case saRightJustify: k.X = p_iWidth - p_iSideMargin - p_iBlockWidth; break;
        // Centres within the space between the margins: width 300, margin 10 and block 100 give
        // 180 / 2 + 10 = 100. A block too wide for that space makes the half negative and reaches
        // into the margin.
        case saCenter: k.X = (p_iWidth - 2 * p_iSideMargin - p_iBlockWidth) / 2 + p_iSideMargin; break;
    }
    switch (p_kVertical) {
        case vaTop: k.Y0 = p_iTopMargin; break;
        case vaCenter: k.Y0 = (p_iHeight - 2 * p_iTopMargin - p_iBlockHeight) / 2 + p_iTopMargin; break;
        case vaBottom: k.Y0 = p_iHeight - p_iTopMargin - p_iBlockHeight; break;
    }
    return k;
}

std::vector<std::pair<int, int>> StepMarkerPixels(int p_iX, int p_iMiddle) {
    std::vector<std::pair<int, int>> a;
    // Column c reaches 3 - c rows above and below the middle: with p_iMiddle 10, column 0 covers
    // rows 7 to 13 and column 3 only row 10.
    for (int c = 0; c < 4; ++c)
        for (int y = p_iMiddle - (3 - c); y <= p_iMiddle + (3 - c); ++y) a.push_back({p_iX + c, y});
    return a;
}

}  // namespace qv
