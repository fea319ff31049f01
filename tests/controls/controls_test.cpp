// The small controls' arithmetic: gradient bands, the check box glyphs, the effect label's
// presets, the version caption and what a URL label may open.
#include <gtest/gtest.h>

#include "QVCheckBoxGlyph.h"
#include "QVGradientBands.h"
#include "QVLabelEffectStyle.h"
#include "QVUrlLabelTarget.h"
#include "QVVersionCaption.h"

namespace qv {
namespace {

// The button shadow and face of the classic palette.
constexpr TColor kShadow = RGBColor(128, 128, 128);
constexpr TColor kFace = RGBColor(212, 208, 200);

TEST(GradientBands, OptionsDialogTitleBar) {
    // 470 x 15, left to right: 470 / 4 = 117, bands 0 to 117.
    auto aBands = GradientBands(qvgftLeftToRight, kShadow, kFace, 470, 15);
    // The count is n + 1, since the bands run from 0 to n inclusive.
    ASSERT_EQ(aBands.size(), 118u);
    EXPECT_EQ(aBands.front().Rect, (TQVRect{0, 0, 4, 15}));
    EXPECT_EQ(aBands.front().Color, kShadow);
    // Bands are always 4 wide here, so the last one, from 117 * 4 = 468 to 472, reaches 2 pixels
    // past the 470 wide panel. Whoever paints it has to clip.
    EXPECT_EQ(aBands.back().Rect, (TQVRect{468, 0, 472, 15}));
    // Band k weighs the colours with (117 - k) and k over 117, so band 117 has nothing left of the
    // shadow. For band 58, red is (59 * 128 + 58 * 212) / 117 = 169.6, cut to 169; rounding would
    // give 170.
    EXPECT_EQ(aBands.back().Color, kFace);
    // Band 58 of 117: 59/117 of the shadow and 58/117 of the face per channel, truncated.
    EXPECT_EQ(aBands[58].Color, RGBColor(169, 167, 163));
    // Each channel of the face is higher than that of the shadow, so red may stay level from one
    // band to the next but must not fall.
    for (std::size_t k = 1; k < aBands.size(); ++k) EXPECT_GE(RedOf(aBands[k].Color), RedOf(aBands[k - 1].Color));
}

TEST(GradientBands, KindsAndEdges) {
    const TColor c1 = RGBColor(0, 0, 255), c2 = RGBColor(255, 0, 0);
    // 40 rows: n = 10, h = m = 5.
    auto aDown = GradientBands(qvgftTopToBottom, c1, c2, 30, 40);
    // 40 / 4 = 10, and both end bands count, which makes 11.
    ASSERT_EQ(aDown.size(), 11u);
    EXPECT_EQ(aDown[0].Rect, (TQVRect{0, 0, 30, 4}));
    EXPECT_EQ(aDown[0].Color, c1);
    EXPECT_EQ(aDown[10].Color, c2);

    auto aIn = GradientBands(qvgftTopToBottomIn, c1, c2, 30, 40);
    // The two-way kinds have one band more than the plain ones: indexes 0 to n + 1, here 0 to 11,
    // the last starting at 11 * 4 = 44.
    ASSERT_EQ(aIn.size(), 12u);
    EXPECT_EQ(aIn.front().Color, c1);
    EXPECT_EQ(aIn[5].Color, c2);         // the middle band
    EXPECT_EQ(aIn.back().Rect.Top, 44);  // band n + 1 lies below the panel
    EXPECT_EQ(aIn.back().Color, c1);

    // The outward kinds mirror the inward one, with Colour2 at both ends and Colour1 in the
    // middle. The square panel gives n = 10 in either direction, so the same indexes serve both
    // kinds.
    for (TQVGradientFillType kOut : {qvgftTopToBottomOut, qvgftLeftToRightOut}) {
        auto aOut = GradientBands(kOut, c1, c2, 40, 40);
        ASSERT_EQ(aOut.size(), 12u);
        EXPECT_EQ(aOut.front().Color, c2);
        EXPECT_EQ(aOut[5].Color, c1);
        EXPECT_EQ(aOut.back().Color, c2);
    }
    // Across the panel a band spans the full height, so the height of 10 sets only Bottom and not
    // the number of bands.
    EXPECT_EQ(GradientBands(qvgftLeftToRightOut, c1, c2, 40, 10)[1].Rect, (TQVRect{4, 0, 8, 10}));

    // Equal colours, and a panel shorter than one band: one solid fill with Colour1.
    for (auto aSolid : {GradientBands(qvgftLeftToRightIn, c1, c1, 50, 20), GradientBands(qvgftTopToBottom, c1, c2, 50, 3)}) {
        // A height of 3 gives 3 / 4 = 0 bands, and n = 0 can't serve as the divisor of the colour
        // weights, so this needs a case of its own.
        ASSERT_EQ(aSolid.size(), 1u);
        // The two panels are 20 and 3 high, so Bottom is compared with itself and only the other
        // three sides are checked.
        EXPECT_EQ(aSolid[0].Rect, (TQVRect{0, 0, 50, aSolid[0].Rect.Bottom}));
        EXPECT_EQ(aSolid[0].Color, c1);
    }
}

// The 13 x 13 box as text: '#' frame shadow, '+' frame window, 'x' glyph.
std::vector<std::string> BoxPicture(TCheckedState p_kState) {
    // The picture is indexed row first, as aRows[y][x], and points outside the box are dropped
    // before the write.
    std::vector<std::string> aRows(kCheckBoxSize, std::string(kCheckBoxSize, '.'));
    auto paint = [&](const std::vector<TQVPolyline>& lines, char c) {
        for (auto [x, y] : PolylinePixels(lines))
            if (x >= 0 && y >= 0 && x < kCheckBoxSize && y < kCheckBoxSize) aRows[y][x] = c;
    };
    // The order matters: where line sets share a pixel, the one painted later shows in the
    // picture.
    paint(CheckBoxShadowLines(), '#');
    paint(CheckBoxWindowLines(), '+');
    paint(CheckBoxGlyphLines(p_kState), 'x');
    return aRows;
}

TEST(CheckBoxGlyph, PixelsOfEachState) {
    // Row 0 is the top. The short arm starts at (3, 5), the long arm ends at (9, 3), and both meet
    // at the lowest point, (5, 9).
    const std::vector<std::string> kChecked{
        "############+",
        "#...........+",
        "#...........+",
        "#........x..+",
        "#.......xx..+",
        "#..x...xxx..+",
        "#..xx.xxx...+",
        "#..xxxxx....+",
        "#...xxx.....+",
        "#....x......+",
        "#...........+",
        "#...........+",
        "+++++++++++++",
    };
    // A question mark: the hook fills rows 2 to 7, row 8 is blank, and the dot takes rows 9 and
    // 10.
    const std::vector<std::string> kUnknown{
        "############+",
        "#...........+",
        "#...xxxxx...+",
        "#..xxxxxxx..+",
        "#..xxx.xxx..+",
        "#.....xxx...+",
        "#....xxx....+",
        "#....xxx....+",
        "#...........+",
        "#....xxx....+",
        "#....xxx....+",
        "#...........+",
        "+++++++++++++",
    };
    EXPECT_EQ(BoxPicture(csChecked), kChecked);
    EXPECT_EQ(BoxPicture(csUnknown), kUnknown);
    auto aEmpty = BoxPicture(csUnchecked);
    // Both glyphs cross row 6, so this one row is enough to show that neither was drawn.
    EXPECT_EQ(aEmpty[6], "#...........+");
}

TEST(CheckBoxGlyph, CaptionRectangleByLayout) {
    EXPECT_EQ(CheckBoxCaptionRect(120, 41, tlTop, 14), (TQVRect{18, 0, 119, 40}));
    // The layout moves the whole rectangle down without shrinking it. For a text height of 15,
    // centring gives (40 - 15) / 2 = 12 and bottom alignment 40 - 15 = 25, so Bottom becomes 40 +
    // 12 = 52 and 40 + 25 = 65, below the control's 41 rows.
    EXPECT_EQ(CheckBoxCaptionRect(120, 41, tlCenter, 15), (TQVRect{18, 12, 119, 52}));
    EXPECT_EQ(CheckBoxCaptionRect(120, 41, tlBottom, 15), (TQVRect{18, 25, 119, 65}));
}

TEST(LabelEffectStyle, PresetsAndCustomChanges) {
    TLabelEffectStyle k;
    EXPECT_EQ(k.EffectStyle(), esRaised);
    // The setters return whether something changed. Changing a single value takes the label off
    // its preset to esCustom, and choosing the preset again restores all of its depths and
    // directions.
    EXPECT_TRUE(k.SetDepthShadow(3));
    EXPECT_EQ(k.EffectStyle(), esCustom);
    EXPECT_FALSE(k.SetDepthShadow(3));
    EXPECT_TRUE(k.SetEffectStyle(esRaised));
    EXPECT_EQ(k.DepthShadow(), 1);
    EXPECT_EQ(k.DepthHighlight(), 1);
    EXPECT_EQ(k.DirectionHighlight(), edUpLeft);
    EXPECT_EQ(k.DirectionShadow(), edDownRight);

    k.SetEffectStyle(esFlying);
    EXPECT_EQ(k.ShadowOffset().X, 5);
    EXPECT_EQ(k.ColourHighlight(), clBlack);  // the scheme's shadow colour
    EXPECT_EQ(k.MinOffset(), 0);
    k.SetEffectStyle(esSunken);
    EXPECT_EQ(k.MinOffset(), -1);

    EXPECT_TRUE(k.SetColourScheme(csGold));
    EXPECT_EQ(k.ColourHighlight(), clYellow);
    EXPECT_EQ(k.ColourShadow(), clBlack);
    EXPECT_EQ(k.FontColour(), clOlive);
    // The custom scheme has no colours of its own, so the switch keeps those of the scheme before
    // it, here gold.
    EXPECT_TRUE(k.SetColourScheme(csCustom));
    EXPECT_EQ(k.ColourHighlight(), clYellow);
    EXPECT_EQ(k.ColourShadow(), clBlack);
    EXPECT_EQ(k.FontColour(), clOlive);
    // The scheme was csCustom already, so a named one must be set first for the fall back to
    // csCustom to show.
    k.SetColourScheme(csSteel);
    k.SetColourShadow(clGray);
    EXPECT_EQ(k.ColourScheme(), csCustom);

    TLabelEffectStyle kButton;
    kButton.SetEffectStyle(esShadow);
    // A button has to look raised or sunken, so turning it on replaces the shadow style with
    // esRaised.
    EXPECT_TRUE(kButton.SetAsButton(true));
    EXPECT_EQ(kButton.EffectStyle(), esRaised);
    kButton.SetEffectStyle(esSunken);
    EXPECT_TRUE(kButton.AsButton());  // sunken keeps the button

    EXPECT_TRUE(kButton.SetAngle(90));
    EXPECT_TRUE(kButton.ForcesLeftAlignment());
    EXPECT_NEAR(kButton.SinAngle(), 1.0, 1e-12);
    // Ties go to the even neighbour, unlike std::round, which would give 3, 4 and -1 for these
    // three values.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
}

TEST(VersionCaption, Formats) {
    struct Case {
        TQVVerLabelDisplayFormat kFormat;
        TQVFileVersion kVersion;
        const char16_t* wsCaption;
    };
    // The formats treat zeros differently: the default leaves out a zero release and a zero build,
    // ldfIncludeRevision keeps the release but drops a zero build, and ldfShowOnlyVersion prints
    // all four numbers.
    const Case kCases[] = {
        {ldfDefault, {2, 3, 6, 965}, u"Version 2.3 Release 6 Build 965"},
        {ldfIncludeRevision, {2, 3, 6, 965}, u"Version 2.3.6 Build 965"},
        {ldfShowOnlyVersion, {2, 3, 6, 965}, u"2.3.6.965"},
        {ldfDefault, {2, 3, 0, 0}, u"Version 2.3"},
        {ldfIncludeRevision, {2, 3, 0, 0}, u"Version 2.3.0"},
        {ldfShowOnlyVersion, {0, 0, 0, 0}, u"0.0.0.0"},
    };
    for (const Case& k : kCases) EXPECT_EQ(VersionCaption(k.kFormat, k.kVersion), k.wsCaption);

    const TQVFileVersion kBuilt = ProgramFileVersion();
    // The project's version, 2.3.0, build 0.
    EXPECT_EQ(kBuilt.Major, 2);
    // The expected numbers are written out by hand, so raising the project's version means
    // changing them here too.
    EXPECT_EQ(kBuilt.Minor, 3);
    EXPECT_EQ(kBuilt.Build, 0);
}

TEST(UrlLabelTarget, OnlyWebAndMailAddresses) {
    struct Case {
        const char16_t* wsURL;
        const char16_t* wsCaption;
        const char* sTarget;
    };
    // The URL is used if there is one, otherwise the caption, trimmed in both cases. The scheme is
    // matched without regard to case but returned as typed, and an empty result means that there
    // is nothing to open.
    const Case kCases[] = {
        {u"  https://www.quorvane.example/  ", u"x", "https://www.quorvane.example/"},
        {u"", u" http://example.org ", "http://example.org"},
        {u"MAILTO:support@example.org", u"", "MAILTO:support@example.org"},
        {u"", u"Quorvane web site", ""},
        {u"file:///etc/passwd", u"", ""},
        {u"/usr/bin/xterm", u"", ""},
        {u"javascript:alert(1)", u"", ""},
        {u"", u"", ""},
    };
    for (const Case& k : kCases) EXPECT_EQ(UrlLabelTarget(k.wsURL, k.wsCaption), k.sTarget) << WideToUtf8(k.wsURL);
}

}  // namespace
}  // namespace qv
