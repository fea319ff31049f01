// The effect label's settings: depths, directions and colours of its highlight and shadow
// copies, with the style and colour-scheme presets that set them together, and where each
// copy of the caption is drawn. The window in gui/ paints from this state.
#pragma once
#include <array>

#include "QVColors.h"

namespace qv {

enum TEffectDirection { edNone,
                        edUp,
                        edUpRight,
                        edRight,
                        edDownRight,
                        edDown,
                        edDownLeft,
                        edLeft,
                        edUpLeft };
enum TEffectStyle { esNone,
                    esCustom,
                    esRaised,
                    esSunken,
                    esShadow,
                    esFlying };
enum TColourScheme { csCustom,
                     csText,
                     csWindows,
                     csEmbossed,
                     csGold,
                     csSteel };

struct TEffectStep {
    int X = 0, Y = 0;  // y grows downwards
};
TEffectStep EffectDirectionStep(TEffectDirection p_kDirection);

// Rounds to the nearest integer, halves to the even neighbour.
int RoundHalfEven(double p_dValue);

// What always holds: a preset, once chosen, is what the fields show until a single field is
// changed, which turns the preset into esCustom or csCustom.
class TLabelEffectStyle {
public:
    TLabelEffectStyle();

    int DepthHighlight() const { return FDepthHighlight; }
    int DepthShadow() const { return FDepthShadow; }
    TEffectDirection DirectionHighlight() const { return FDirectionHighlight; }
    TEffectDirection DirectionShadow() const { return FDirectionShadow; }
    TColor ColourHighlight() const { return FColourHighlight; }
    TColor ColourShadow() const { return FColourShadow; }
    TColor FontColour() const { return m_tFontColour; }
    TEffectStyle EffectStyle() const { return FEffectStyle; }
    TColourScheme ColourScheme() const { return FColourScheme; }
    bool AsButton() const { return FAsButton; }
    int Angle() const { return FAngle; }
    double CosAngle() const { return DCosAngle; }
    double SinAngle() const { return DSinAngle; }

    // Each setter returns true when the value changed (the label then repaints).
    bool SetDepthHighlight(int p_iValue);
    bool SetDepthShadow(int p_iValue);
    bool SetDirectionHighlight(TEffectDirection p_kValue);
    bool SetDirectionShadow(TEffectDirection p_kValue);
    bool SetColourHighlight(TColor p_tValue);
    bool SetColourShadow(TColor p_tValue);
    bool SetEffectStyle(TEffectStyle p_kValue);
    bool SetColourScheme(TColourScheme p_kValue);
    bool SetAsButton(bool p_bValue);
    // 0 to 359 degrees counter-clockwise; a non-zero angle forces left alignment (the label
    // asks ForcesLeftAlignment()).
    bool SetAngle(int p_iValue);
    bool ForcesLeftAlignment() const { return FAngle != 0; }
    void SetFontColour(TColor p_tValue) { m_tFontColour = p_tValue; }

    // The smallest of 0 and the x and y offsets of both copies: everything is shifted by
    // its negative so that no copy is drawn left of or above the control.
    int MinOffset() const;
    TEffectStep ShadowOffset() const;
    TEffectStep HighlightOffset() const;

private:
    struct TScheme {
        TColor Highlight, Shadow, Text;
    };
    void ApplyStyle(TEffectStyle p_kValue);

    int FDepthHighlight = 1;
    int FDepthShadow = 1;
    TEffectDirection FDirectionHighlight = edUpLeft;
    TEffectDirection FDirectionShadow = edDownRight;
    TColor FColourHighlight = clWhite;
    TColor FColourShadow = clBlack;
    TColor m_tFontColour = clGray;
    TEffectStyle FEffectStyle = esRaised;
    TColourScheme FColourScheme = csWindows;
    bool FAsButton = false;
    int FAngle = 0;
    bool BChangingStyle = false;
    bool BChangingScheme = false;
    std::array<TScheme, 6> ClrSchemes;
    double DCosAngle = 1;
    double DSinAngle = 0;
};

}  // namespace qv
