// Band colours: each channel is p * (c1 / n) + q * (c2 / n) for the band's weights (p, q),
// at most 255, truncated. Computed as (p * c1 + q * c2) / n in integers: the same value
// without the rounding of floating point, which would turn the end bands' 128 into 127.
#include "QVGradientBands.h"

#include <algorithm>

namespace qv {

namespace {

TColor Mix(TColor p_tColour1, TColor p_tColour2, int p_iN, bool p_bDoubled, int p_iP, int p_iQ) {
    auto channel = [&](int c1, int c2) {
        long long v = static_cast<long long>(p_iP) * c1 + static_cast<long long>(p_iQ) * c2;
        if (p_bDoubled) v *= 2;
        return static_cast<int>(std::min<long long>(v / p_iN, 255));
    };
    return RGBColor(channel(RedOf(p_tColour1), RedOf(p_tColour2)),
                    channel(GreenOf(p_tColour1), GreenOf(p_tColour2)),
                    channel(BlueOf(p_tColour1), BlueOf(p_tColour2)));
}

bool Vertical(TQVGradientFillType p_kFill) {
    switch (p_kFill) {
        case qvgftTopToBottom:
        case qvgftTopToBottomIn:
        case qvgftTopToBottomOut:
            return false;
        case qvgftLeftToRight:
        case qvgftLeftToRightIn:
        case qvgftLeftToRightOut:
            return true;
    }
    return false;
}

}  // namespace

std::vector<TQVGradientBand> GradientBands(TQVGradientFillType p_kFill, TColor p_tColour1, TColor p_tColour2,
                                           int p_iWidth, int p_iHeight) {
    const bool bVertical = Vertical(p_kFill);
    const int n = (bVertical ? p_iWidth : p_iHeight) / 4;
    if (p_tColour1 == p_tColour2 || n == 0) return {{{0, 0, p_iWidth, p_iHeight}, p_tColour1}};

    std::vector<TQVGradientBand> aBands;
    auto band = [&](int k, bool bDoubled, int p, int q) {
        TQVRect r = bVertical ? TQVRect{4 * k, 0, 4 * k + 4, p_iHeight} : TQVRect{0, 4 * k, p_iWidth, 4 * k + 4};
        aBands.push_back({r, Mix(p_tColour1, p_tColour2, n, bDoubled, p, q)});
    };
    const int h = n / 2;
    const int m = n - h;
    switch (p_kFill) {
        case qvgftTopToBottom:
        case qvgftLeftToRight:
            for (int k = 0; k <= n; ++k) band(k, false, n - k, k);
            break;
        case qvgftTopToBottomIn:
        case qvgftLeftToRightIn:
            for (int k = 0; k <= h; ++k) band(k, true, h - k, k);
            for (int j = m; j >= 0; --j) band(n + 1 - j, true, m - j, j);
            break;
        case qvgftTopToBottomOut:
        case qvgftLeftToRightOut:
            for (int k = h; k >= 0; --k) band(h - k, true, h - k, k);
            for (int j = 0; j <= m; ++j) band(h + j, true, m - j, j);
            break;
    }
    return aBands;
}

}  // namespace qv
