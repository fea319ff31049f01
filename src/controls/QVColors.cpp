// The divider colour table of the navigation bar.
#include "QVColors.h"

#include <array>
#include <utility>

namespace qv {

// Searches eight colour pairs in both directions, so inverting a listed colour twice gives it
// back. Values are 0x00BBGGRR: 0x0000FF, pure red, becomes 0x000080, half-bright red, and the
// reverse.
TColor InvertedColor(TColor p_tColor) {
    static constexpr std::array<std::pair<TColor, TColor>, 8> kPairs{{
        {0xFFFFFF, 0x000000},
        {0x0000FF, 0x000080},
        {0x00FF00, 0x008000},
        {0x00FFFF, 0x008080},
        {0xFF0000, 0x800000},
        {0xFF00FF, 0x800080},
        {0xFFFF00, 0x808000},
        {0x808080, 0xC0C0C0},
    }};
    for (const auto& [a, b] : kPairs) {
        if (p_tColor == a) return b;
        if (p_tColor == b) return a;
    }
    return 0x000000;
}

}  // namespace qv
