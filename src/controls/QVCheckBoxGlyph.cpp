// The box and glyph points of the display check box.
#include "QVCheckBoxGlyph.h"

namespace qv {

// Supplies fixed pixel shapes for a 13 x 13 check box and works out where its caption goes. Frame
// and glyph points count from the box's top left corner. They are static tables handed out by
// reference, so callers must not change them.
const std::vector<TQVPolyline>& CheckBoxShadowLines() {
    static const std::vector<TQVPolyline> kLines{{{0, 11}, {0, 0}, {12, 0}}};
    return kLines;
}

const std::vector<TQVPolyline>& CheckBoxWindowLines() {
    // Ends at x = -1, so the bottom edge still covers column 0 if a line's end point is not drawn.
    static const std::vector<TQVPolyline> kLines{{{12, 0}, {12, 12}, {-1, 12}}};
    return kLines;
}

const std::vector<TQVPolyline>& CheckBoxGlyphLines(TCheckedState p_kState) {
    static const std::vector<TQVPolyline> kChecked{
        {{3, 5}, {3, 7}, {5, 9}, {9, 5}, {9, 4}, {5, 8}, {3, 6}, {3, 5}, {5, 7}, {9, 3}, {9, 4}}};
    static const std::vector<TQVPolyline> kUnknown{
        {{3, 4}, {3, 3}, {4, 2}, {8, 2}, {9, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 3}},
        {{9, 4}, {7, 6}, {7, 7}, {5, 7}, {5, 6}, {6, 6}, {6, 5}, {7, 5}, {7, 4}, {8, 4}, {9, 4}},
        {{5, 9}, {7, 9}, {7, 10}, {5, 10}, {5, 9}}};
    static const std::vector<TQVPolyline> kNone;
    switch (p_kState) {
        case csChecked:
            return kChecked;
        case csUnknown:
            return kUnknown;
        case csUnchecked:
            return kNone;
    }
    return kNone;
}

// The caption starts at 18, five pixels right of the box. Height 21 with centred text of 13 gives
// a shift of (20 - 13) / 2 = 3.
TQVRect CheckBoxCaptionRect(int p_iWidth, int p_iHeight, TQVTextLayout p_kLayout, int p_iTextHeight) {
    TQVRect r{18, 0, p_iWidth - 1, p_iHeight - 1};
    const int iHeight = r.Bottom - r.Top;
    int iShift = 0;
    switch (p_kLayout) {
        case tlTop:
            break;
        case tlCenter:
            iShift = (iHeight - p_iTextHeight) / 2;
            break;
        case tlBottom:
            iShift = iHeight - p_iTextHeight;
            break;
    }
    r.Top += iShift;
    r.Bottom += iShift;
    return r;
}

}  // namespace qv
