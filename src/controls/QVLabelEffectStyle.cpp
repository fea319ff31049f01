// The effect label's presets.
#include "QVLabelEffectStyle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

// Keeps the state of a caption drawn with a highlight and a shadow copy, and turns directions and
// depths into pixel offsets. Style presets set directions and depths, colour schemes set colours,
// and both go through the single-field setters. Two flags, BChangingStyle and BChangingScheme,
// tell those setters that a preset is at work, so that only a direct change turns the preset into
// a custom one.
TEffectStep EffectDirectionStep(TEffectDirection p_kDirection) {
    switch (p_kDirection) {
        case edNone: return {0, 0};
        case edUp: return {0, -1};
        case edUpRight: return {1, -1};
        case edRight: return {1, 0};
        case edDownRight: return {1, 1};
        case edDown: return {0, 1};
        case edDownLeft: return {-1, 1};
        case edLeft: return {-1, 0};
        case edUpLeft: return {-1, -1};
    }
    return {0, 0};
}

int RoundHalfEven(double p_dValue) { return static_cast<int>(std::nearbyint(p_dValue)); }

// Rows are indexed by TColourScheme and must keep its order; each holds highlight, shadow, text.
// The csWindows row matches the colour fields' initial values.
TLabelEffectStyle::TLabelEffectStyle()
    : ClrSchemes{{{clWhite, clBlack, clGray},
                  {clWhite, clGray, clBlack},
                  {clWhite, clBlack, clGray},
                  {clWhite, clBlack, clSilver},
                  {clYellow, clBlack, clOlive},
                  {clAqua, clNavy, clTeal}}} {}

// Clamping comes before the comparison, so 15 on a depth of 10 counts as no change and leaves the
// preset alone.
bool TLabelEffectStyle::SetDepthHighlight(int p_iValue) {
    p_iValue = std::clamp(p_iValue, 0, 10);
    if (p_iValue == FDepthHighlight) return false;
    FDepthHighlight = p_iValue;
    if (!BChangingStyle) FEffectStyle = esCustom;
    return true;
}

bool TLabelEffectStyle::SetDepthShadow(int p_iValue) {
    p_iValue = std::clamp(p_iValue, 0, 10);
    if (p_iValue == FDepthShadow) return false;
    FDepthShadow = p_iValue;
    if (!BChangingStyle) FEffectStyle = esCustom;
    return true;
}

bool TLabelEffectStyle::SetDirectionHighlight(TEffectDirection p_kValue) {
    if (p_kValue == FDirectionHighlight) return false;
    FDirectionHighlight = p_kValue;
    if (!BChangingStyle) FEffectStyle = esCustom;
    return true;
}

bool TLabelEffectStyle::SetDirectionShadow(TEffectDirection p_kValue) {
    if (p_kValue == FDirectionShadow) return false;
    FDirectionShadow = p_kValue;
    if (!BChangingStyle) FEffectStyle = esCustom;
    return true;
}

bool TLabelEffectStyle::SetColourHighlight(TColor p_tValue) {
    if (p_tValue == FColourHighlight) return false;
    FColourHighlight = p_tValue;
    // The custom row follows each colour change, including those made by presets.
    ClrSchemes[csCustom].Highlight = p_tValue;
    if (!BChangingScheme) FColourScheme = csCustom;
    return true;
}

bool TLabelEffectStyle::SetColourShadow(TColor p_tValue) {
    if (p_tValue == FColourShadow) return false;
    FColourShadow = p_tValue;
    ClrSchemes[csCustom].Shadow = p_tValue;
    if (!BChangingScheme) FColourScheme = csCustom;
    return true;
}

bool TLabelEffectStyle::SetEffectStyle(TEffectStyle p_kValue) {
    if (p_kValue == FEffectStyle) return false;
    ApplyStyle(p_kValue);
    return true;
}

// Both flags stay set throughout, or the setters called here would turn the new style and the
// current scheme into custom ones.
void TLabelEffectStyle::ApplyStyle(TEffectStyle p_kValue) {
    BChangingStyle = true;
    BChangingScheme = true;
    FEffectStyle = p_kValue;
    // Takes the highlight from the scheme again, because esFlying replaces it with the scheme's
    // shadow colour.
    SetColourHighlight(ClrSchemes[FColourScheme].Highlight);
    auto set = [this](TEffectDirection dh, TEffectDirection ds, int ih, int is) {
        SetDirectionHighlight(dh);
        SetDirectionShadow(ds);
        SetDepthHighlight(ih);
        SetDepthShadow(is);
    };
    switch (p_kValue) {
        case esNone:
            set(edNone, edNone, 0, 0);
            FAsButton = false;
            break;
        case esCustom:
            FAsButton = false;
            break;
        // Raised and sunken leave FAsButton as it is, since a button uses these looks; the other
        // styles clear it.
        case esRaised:
            set(edUpLeft, edDownRight, 1, 1);
            break;
        case esSunken:
            set(edDownRight, edUpLeft, 1, 1);
            break;
        case esShadow:
            set(edNone, edDownRight, 0, 2);
            FAsButton = false;
            break;
        case esFlying:
            set(edDownRight, edDownRight, 1, 5);
            // Both copies fall down and right, at (1, 1) and (5, 5), so the near one is drawn in
            // the shadow colour too.
            SetColourHighlight(ClrSchemes[FColourScheme].Shadow);
            FAsButton = false;
            break;
    }
    BChangingStyle = false;
    BChangingScheme = false;
}

bool TLabelEffectStyle::SetColourScheme(TColourScheme p_kValue) {
    if (p_kValue == FColourScheme) return false;
    BChangingScheme = true;
    FColourScheme = p_kValue;
    const TScheme kScheme = ClrSchemes[p_kValue];
    SetColourHighlight(kScheme.Highlight);
    m_tFontColour = kScheme.Text;
    SetColourShadow(kScheme.Shadow);
    // Copies the text colour as well, which the two colour setters don't store, so custom colours
    // start from the scheme just shown.
    if (p_kValue != csCustom) ClrSchemes[csCustom] = kScheme;
    BChangingScheme = false;
    return true;
}

bool TLabelEffectStyle::SetAsButton(bool p_bValue) {
    if (p_bValue == FAsButton) return false;
    FAsButton = p_bValue;
    // Switching off keeps the present style.
    if (p_bValue) SetEffectStyle(esRaised);
    return true;
}

bool TLabelEffectStyle::SetAngle(int p_iValue) {
    // The remainder of a negative number is negative in C++, hence the added turn: -90 becomes
    // 270.
    p_iValue = ((p_iValue % 360) + 360) % 360;
    if (p_iValue == FAngle) return false;
    FAngle = p_iValue;
    const double dRad = FAngle * (std::numbers::pi / 180.0);
    DCosAngle = std::cos(dRad);
    DSinAngle = std::sin(dRad);
    return true;
}

TEffectStep TLabelEffectStyle::ShadowOffset() const {
    TEffectStep k = EffectDirectionStep(FDirectionShadow);
    return {k.X * FDepthShadow, k.Y * FDepthShadow};
}

TEffectStep TLabelEffectStyle::HighlightOffset() const {
    TEffectStep k = EffectDirectionStep(FDirectionHighlight);
    return {k.X * FDepthHighlight, k.Y * FDepthHighlight};
}

// One minimum serves both axes: the raised style has offsets (1, 1) and (-1, -1), giving -1.
int TLabelEffectStyle::MinOffset() const {
    const TEffectStep s = ShadowOffset(), h = HighlightOffset();
    return std::min({0, s.X, s.Y, h.X, h.Y});
}

}  // namespace qv
