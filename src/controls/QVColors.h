// Colour values as the windows store them: 0x00BBGGRR for an RGB colour, or 0xFF000000 plus
// a system colour index, which the window layer resolves against the current palette.
#pragma once
#include <cstdint>

namespace qv {

using TColor = std::uint32_t;

constexpr TColor kSystemColorFlag = 0xFF000000u;

// The system colours the controls draw with.
constexpr TColor clHighlight = 0xFF00000Du;
constexpr TColor clWindow = 0xFF000005u;
constexpr TColor clWindowText = 0xFF000008u;
constexpr TColor clBtnFace = 0xFF00000Fu;
constexpr TColor clBtnShadow = 0xFF000010u;
constexpr TColor clBtnText = 0xFF000012u;
constexpr TColor clBtnHighlight = 0xFF000014u;
constexpr TColor cl3DDkShadow = 0xFF000015u;
constexpr TColor cl3DLight = 0xFF000016u;

constexpr TColor clBlack = 0x000000u;
constexpr TColor clWhite = 0xFFFFFFu;
constexpr TColor clBlue = 0xFF0000u;
constexpr TColor clGray = 0x808080u;
constexpr TColor clSilver = 0xC0C0C0u;
constexpr TColor clYellow = 0x00FFFFu;
constexpr TColor clOlive = 0x008080u;
constexpr TColor clAqua = 0xFFFF00u;
constexpr TColor clNavy = 0x800000u;
constexpr TColor clTeal = 0x808000u;

constexpr bool IsSystemColor(TColor p_tColor) { return (p_tColor & kSystemColorFlag) == kSystemColorFlag; }
constexpr int RedOf(TColor p_tColor) { return static_cast<int>(p_tColor & 0xFF); }
constexpr int GreenOf(TColor p_tColor) { return static_cast<int>((p_tColor >> 8) & 0xFF); }
constexpr int BlueOf(TColor p_tColor) { return static_cast<int>((p_tColor >> 16) & 0xFF); }
constexpr TColor RGBColor(int p_iRed, int p_iGreen, int p_iBlue) {
    return static_cast<TColor>(p_iRed) | (static_cast<TColor>(p_iGreen) << 8) |
           (static_cast<TColor>(p_iBlue) << 16);
}

// The colour that stands out against p_tColor, as the navigation bar draws its drop divider:
// the pure and half-bright primaries and their mixes swap with each other, grey and silver
// swap, and every other value (system colours included) gives black.
TColor InvertedColor(TColor p_tColor);

}  // namespace qv
