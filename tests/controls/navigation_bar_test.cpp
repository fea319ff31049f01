// The navigation bar's sections, stream and geometry, without a window.
#include <gtest/gtest.h>

#include "QVNavigationBarLayout.h"
#include "QVNavigationBarSections.h"

namespace qv {
namespace {

using QVNavigationBar::EStreamError;

std::unique_ptr<TQVNavigationBarSection> MakeSection(const WideString& p_wsTitle, TColor p_tColor,
                                                     int p_iIcons) {
    auto oSection = std::make_unique<TQVNavigationBarSection>();
    oSection->SetTitle(p_wsTitle);
    oSection->SetColor(p_tColor);
    for (int i = 0; i < p_iIcons; ++i)
        oSection->AddIcon(std::make_unique<TQVNavigationBarItem>(
            i, p_wsTitle + u" icon " + IntToWide(i), p_wsTitle + u"." + IntToWide(i)));
    return oSection;
}

// Titles, colours and every icon's image, caption and key.
std::string Describe(const TQVNavigationBarSections& p_oSections) {
    std::string s;
    for (int i = 0; i < p_oSections.Count(); ++i) {
        const TQVNavigationBarSection& oSection = *p_oSections.GetSection(i);
        s += WideToUtf8(oSection.Title()) + "/" + std::to_string(oSection.Color()) + "[";
        for (int j = 0; j < oSection.Count(); ++j) {
            const TQVNavigationBarItem& oIcon = oSection.GetIcon(j);
            s += std::to_string(oIcon.ImageIndex()) + ":" + WideToUtf8(oIcon.Caption()) + ":" +
                 WideToUtf8(oIcon.Key()) + ";";
        }
        s += "]";
    }
    return s;
}

TQVNavigationBarSections SampleSections() {
    TQVNavigationBarSections oSections;
    oSections.Add(MakeSection(u"General", clBtnShadow, 3));
    oSections.Add(MakeSection(u"Données", 0x00FF8000, 0));
    oSections.Add(MakeSection(u"", clSilver, 1));
    return oSections;
}

TEST(NavigationBarStream, WrittenAndReadBackInBothFormats) {
    for (bool bWide : {false, true}) {
        TQVNavigationBarSections oSource = SampleSections();
        oSource.SetWideCharFormat(bWide);
        std::string sStream;
        oSource.SaveToStream(sStream);
        EXPECT_EQ(sStream.substr(0, 6), bWide ? "QVNB11" : "QVNB10");

        TQVNavigationBarSections oRead;
        oRead.SetWideCharFormat(!bWide);
        EXPECT_EQ(oRead.LoadFromStream(sStream), sStream.size());
        EXPECT_EQ(oRead.WideCharFormat(), bWide);
        EXPECT_EQ(Describe(oRead), Describe(oSource));
    }
}

TEST(NavigationBarStream, ExactBytesOfTheNarrowAndWideForms) {
    TQVNavigationBarSections oSections;
    auto oSection = std::make_unique<TQVNavigationBarSection>();
    oSection->SetTitle(u"Ab");
    oSection->AddIcon(std::make_unique<TQVNavigationBarItem>(7, u"", u"k"));
    oSections.Add(std::move(oSection));
    std::string sNarrow;
    oSections.WriteSections(sNarrow);
    using namespace std::string_literals;
    EXPECT_EQ(sNarrow,
              "\x01\0\0\0"s
              "\x02\0\0\0Ab"s
              "\x10\0\0\xFF"s
              "\x01\0\0\0"s
              "\x07\0\0\0"s
              "\0\0\0\0"s
              "\x01\0\0\0k"s);
    oSections.SetWideCharFormat(true);
    std::string sWide;
    oSections.WriteSections(sWide);
    EXPECT_EQ(sWide,
              "\x01\0\0\0"s
              "\x02\0\0\0A\0b\0"s
              "\x10\0\0\xFF"s
              "\x01\0\0\0"s
              "\x07\0\0\0"s
              "\0\0\0\0"s
              "\x01\0\0\0k\0"s);
}

TEST(NavigationBarStream, BadStreamsAreRefusedAndChangeNothing) {
    std::string sGood;
    SampleSections().SaveToStream(sGood);
    auto count = [](std::int32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
        return s;
    };
    struct Case {
        std::string sStream;
        const char* sWhy;
    };
    const Case kCases[] = {
        {"", "empty"},
        {"QVNB1", "header cut short"},
        {"QVNB12" + sGood.substr(6), "unknown header"},
        {"qvnb10" + sGood.substr(6), "header in the wrong case"},
        {"QVNB10", "header without a count"},
        {sGood.substr(0, sGood.size() - 1), "last string cut short"},
        {sGood.substr(0, 20), "cut inside the first section"},
        {"QVNB10" + count(-1), "negative section count"},
        {"QVNB10" + count(0x7FFFFFFF), "section count the stream cannot hold"},
        {"QVNB10" + count(1) + count(0x40000000), "title longer than the stream"},
        {"QVNB11" + count(1) + count(3) + "ab", "wide title with an odd byte"},
        {"QVNB10" + count(1) + count(0) + count(0) + count(-5), "negative icon count"},
    };
    for (const Case& kCase : kCases) {
        TQVNavigationBarSections oSections = SampleSections();
        const std::string sBefore = Describe(oSections);
        try {
            oSections.LoadFromStream(kCase.sStream);
            ADD_FAILURE() << "accepted: " << kCase.sWhy;
        } catch (const EStreamError& e) {
            EXPECT_STREQ(e.what(), "Navigation Bar: Invalid stream format") << kCase.sWhy;
        }
        // No "AV occurred" section, no half-read list.
        EXPECT_EQ(Describe(oSections), sBefore) << kCase.sWhy;
        EXPECT_FALSE(oSections.WideCharFormat()) << kCase.sWhy;
    }
}

TEST(NavigationBarStream, EmptySectionListAndTrailingBytes) {
    TQVNavigationBarSections oEmpty;
    std::string sStream;
    oEmpty.SaveToStream(sStream);
    EXPECT_EQ(sStream, std::string("QVNB10\0\0\0\0", 10));
    TQVNavigationBarSections oRead = SampleSections();
    // The stream may go on after the sections; only what they take is read.
    EXPECT_EQ(oRead.LoadFromStream(sStream + "more"), 10u);
    EXPECT_EQ(oRead.Count(), 0);
}

TEST(NavigationBarSections, InsertDeleteAndMove) {
    TQVNavigationBarSection oSection;
    EXPECT_THROW(oSection.InsertIcon(2, std::make_unique<TQVNavigationBarItem>()), QVNavigationBar::ERangeError);
    oSection.InsertIcon(0, std::make_unique<TQVNavigationBarItem>(0, u"a", u"a"));
    oSection.InsertIcon(2, std::make_unique<TQVNavigationBarItem>(0, u"c", u"c"));
    oSection.InsertIcon(2, std::make_unique<TQVNavigationBarItem>(0, u"b", u"b"));
    EXPECT_THROW(oSection.InsertIcon(0, std::make_unique<TQVNavigationBarItem>()), QVNavigationBar::ERangeError);
    EXPECT_THROW(oSection.InsertIcon(5, std::make_unique<TQVNavigationBarItem>()), QVNavigationBar::ERangeError);
    auto keys = [&] {
        std::string s;
        for (int i = 0; i < oSection.Count(); ++i) s += WideToUtf8(oSection.GetIcon(i).Key());
        return s;
    };
    EXPECT_EQ(keys(), "abc");
    oSection.MoveIcon(0, 2);  // before the icon that was at 2
    EXPECT_EQ(keys(), "bac");
    oSection.MoveIcon(2, 0);
    EXPECT_EQ(keys(), "cba");
    oSection.DeleteIcon(4);  // past the end: nothing
    oSection.DeleteIcon(2);
    EXPECT_EQ(keys(), "ca");
    EXPECT_THROW(oSection.DeleteIcon(0), QVNavigationBar::EListError);
    EXPECT_THROW(oSection.GetIcon(2), QVNavigationBar::EListError);

    TQVNavigationBarSections oEmpty;
    EXPECT_EQ(oEmpty.GetSection(0), nullptr);
}

// A bar stand-in that counts repaints and holds the open section.
class FakeBar : public TQVNavigationBarHost {
public:
    void RepaintBar() override { ++m_iRepaints; }
    int GetDisplayedSection() const override { return m_iDisplayed; }
    void SetDisplayedSectionDirect(int p_iSection) override { m_iDisplayed = p_iSection; }
    int m_iRepaints = 0;
    int m_iDisplayed = 1;
};

TEST(NavigationBarSections, DeletingTheOpenLastSectionOpensTheNewLast) {
    FakeBar oBar;
    TQVNavigationBarSections oSections(&oBar);
    oSections.Add(MakeSection(u"A", clBtnShadow, 0));
    oSections.Add(MakeSection(u"B", clBtnShadow, 0));
    oSections.Add(MakeSection(u"C", clBtnShadow, 0));
    oBar.m_iDisplayed = 3;
    oSections.Delete(2);
    EXPECT_EQ(oBar.m_iDisplayed, 2);
    oSections.Delete(0);
    EXPECT_EQ(oBar.m_iDisplayed, 1);
}

// 100 x 200, bars of 20, gap 10, icons 60 apart: the bar's defaults.
const TQVNavBarMetrics kMetrics;

TEST(NavigationBarLayout, TitleBarsAboveAndBelowTheBody) {
    struct Case {
        int iCount, iDisplayed, iTop, iBodyY1, iBodyY2;
        std::vector<int> aTitleY;
        const char* sWhy;
    };
    const Case kCases[] = {
        {0, 1, 0, 0, 199, {}, "no sections: only the empty body"},
        {1, 1, 1, 20, 199, {0}, "one section: its bar at the top, none below"},
        {1, 5, 1, 20, 199, {0}, "one section, open number out of range"},
        {3, 1, 1, 20, 159, {0, 159, 179}, "first open"},
        {3, 2, 2, 40, 179, {0, 20, 179}, "middle open"},
        {3, 3, 3, 60, 199, {0, 20, 40}, "last open"},
        {3, 7, 3, 60, 199, {0, 20, 40}, "open number above the count: all bars at the top"},
    };
    for (const Case& k : kCases) {
        TQVNavBarLayout kLayout = NavBarLayout(kMetrics, k.iCount, k.iDisplayed);
        EXPECT_EQ(kLayout.TopSectionCount, k.iTop) << k.sWhy;
        EXPECT_EQ(kLayout.BodyY1, k.iBodyY1) << k.sWhy;
        EXPECT_EQ(kLayout.BodyY2, k.iBodyY2) << k.sWhy;
        EXPECT_EQ(kLayout.TitleY, k.aTitleY) << k.sWhy;
    }
}

TEST(NavigationBarLayout, HitTestsAtSectionAndItemEdges) {
    // Three sections, the first open with 3 icons; body rows 20 to 158, bottom bars at 159
    // and 179. Icon p occupies body rows 10 + 60p to 10 + 60p + 31, columns 34 to 65.
    auto oOpen = MakeSection(u"A", clBtnShadow, 3);
    TQVNavBarLayout kLayout = NavBarLayout(kMetrics, 3, 1);
    struct Case {
        int x, y;
        TQVNavBarHit kHit;
        const char* sWhy;
    };
    const Case kCases[] = {
        {50, 0, {nbhTitleBar, 0}, "top row of the first title bar"},
        {50, 19, {nbhTitleBar, 0}, "last row of the first title bar"},
        {50, 20, {nbhGap, -1}, "first body row: the gap above the first icon"},
        {50, 29, {nbhGap, -1}, "last row of the top gap"},
        {50, 30, {nbhIcon, 0}, "first row of icon 0"},
        {34, 40, {nbhIcon, 0}, "left column of the icon square"},
        {33, 40, {nbhNothing, -1}, "just left of the icon square"},
        {65, 40, {nbhIcon, 0}, "right column of the icon square"},
        {66, 40, {nbhNothing, -1}, "just right of the icon square"},
        {50, 61, {nbhIcon, 0}, "last row of icon 0"},
        {50, 62, {nbhGap, 0}, "first row below icon 0"},
        {5, 89, {nbhGap, 0}, "the gap spans the whole width"},
        {50, 90, {nbhIcon, 1}, "first row of icon 1"},
        {50, 150, {nbhIcon, 2}, "first row of icon 2"},
        {50, 158, {nbhIcon, 2}, "last body row"},
        {50, 159, {nbhTitleBar, 1}, "first row of the first bottom bar"},
        {50, 179, {nbhTitleBar, 2}, "first row of the second bottom bar"},
        {50, 198, {nbhTitleBar, 2}, "last row of the last bar"},
        {50, 199, {nbhTitleBar, 3}, "the row below it: a section that does not exist"},
    };
    for (const Case& k : kCases) EXPECT_EQ(NavBarHitTest(kMetrics, kLayout, oOpen.get(), k.x, k.y), k.kHit) << k.sWhy;

    // Past the last icon: one icon only, so everything from icon 1's slot on.
    auto oShort = MakeSection(u"B", clBtnShadow, 1);
    EXPECT_EQ(NavBarHitTest(kMetrics, kLayout, oShort.get(), 50, 62), (TQVNavBarHit{nbhGap, 0}));
    EXPECT_EQ(NavBarHitTest(kMetrics, kLayout, oShort.get(), 50, 90), (TQVNavBarHit{nbhPastLast, 0}));
    // Scrolled by one: shown position 0 is icon 1 of the list.
    oOpen->SetTopIconIndex(1);
    EXPECT_EQ(NavBarHitTest(kMetrics, kLayout, oOpen.get(), 50, 90), (TQVNavBarHit{nbhIcon, 1}));
    EXPECT_EQ(NavBarHitTest(kMetrics, kLayout, oOpen.get(), 50, 150), (TQVNavBarHit{nbhPastLast, 1}));
    // No open section: nothing in the body.
    TQVNavBarLayout kEmpty = NavBarLayout(kMetrics, 0, 1);
    EXPECT_EQ(NavBarHitTest(kMetrics, kEmpty, nullptr, 50, 40), TQVNavBarHit{});
}

TEST(NavigationBarLayout, ArrowsAndIconFrames) {
    // Body of 160 rows: (160 - 20) / 60 + 1 = 3 slots, the last partly hidden.
    TQVNavBarBodyRange kAll = NavBarBodyRange(kMetrics, 160, 0, 2);
    EXPECT_FALSE(kAll.DownArrow);
    EXPECT_EQ(kAll.Last, 1);
    TQVNavBarBodyRange kMore = NavBarBodyRange(kMetrics, 160, 0, 3);
    EXPECT_TRUE(kMore.DownArrow);
    EXPECT_FALSE(kMore.UpArrow);
    EXPECT_EQ(kMore.Last, 2);
    TQVNavBarBodyRange kScrolled = NavBarBodyRange(kMetrics, 160, 1, 3);
    EXPECT_TRUE(kScrolled.UpArrow);
    EXPECT_FALSE(kScrolled.DownArrow);
    EXPECT_EQ(NavBarDownArrowRect(0, 20, 100, 160), (TQVRect{80, 160, 96, 176}));
    EXPECT_EQ(NavBarUpArrowRect(0, 20, 100), (TQVRect{80, 24, 96, 40}));

    TQVNavBarLayout kLayout = NavBarLayout(kMetrics, 3, 1);
    TQVNavBarIconFrame kBorder = NavBarIconFrame(kMetrics, kLayout, nbssIconBorder, 0, 32, 32);
    EXPECT_EQ(kBorder.Rect, (TQVRect{32, 28, 68, 64}));
    EXPECT_FALSE(kBorder.Clipped);
    TQVNavBarIconFrame kFull = NavBarIconFrame(kMetrics, kLayout, nbssFullButton, 2, 32, 32);
    EXPECT_EQ(kFull.Rect, (TQVRect{2, 145, 98, 159}));  // 145 + 59 reaches past row 159
    EXPECT_TRUE(kFull.Clipped);
    EXPECT_EQ(NavBarDividerY(kMetrics, 1, 1), 20 + 60 + 5);
}

TEST(NavigationBarLayout, DropsMoveTheIconBeforeTheDividerIcon) {
    auto keys = [](const TQVNavigationBarSection& s) {
        std::string r;
        for (int i = 0; i < s.Count(); ++i) r += WideToUtf8(s.GetIcon(i).Caption()).back();
        return r;
    };
    struct Case {
        int iClickSection, iOpen, iClick, iDivider;
        bool bMoved;
        const char* sFirst;
        const char* sSecond;
        const char* sWhy;
    };
    const Case kCases[] = {
        {1, 1, 1, 1, false, "0123", "01", "on the gap just above itself"},
        {1, 1, 1, 2, false, "0123", "01", "on the gap just below itself"},
        {1, 1, 0, 3, true, "1203", "01", "down the same section"},
        {1, 1, 3, 0, true, "3012", "01", "up to the top"},
        {1, 1, 0, 4, true, "1230", "01", "past the last icon"},
        {1, 2, 1, 0, true, "023", "101", "into another section's top"},
        {1, 2, 1, 2, true, "023", "011", "past the other section's last icon"},
    };
    for (const Case& k : kCases) {
        TQVNavigationBarSections oSections;
        oSections.Add(MakeSection(u"A", clBtnShadow, 4));
        oSections.Add(MakeSection(u"B", clBtnShadow, 2));
        EXPECT_EQ(NavBarDropIcon(oSections, k.iClickSection, k.iOpen, k.iClick, k.iDivider), k.bMoved) << k.sWhy;
        EXPECT_EQ(keys(*oSections.GetSection(0)), k.sFirst) << k.sWhy;
        EXPECT_EQ(keys(*oSections.GetSection(1)), k.sSecond) << k.sWhy;
    }
}

TEST(NavigationBarLayout, TheSlideEndsAtTheNewSectionsPlace) {
    // Four sections in 100 x 200. Opening 1 from 3: bars 2 and 3 move from row 20 down to
    // row 200 - 3 * 20 - 1 = 139, where the layout with section 1 open puts bar 2.
    TQVNavBarSlide kDown = NavBarSlide(kMetrics, 4, 3, 1, 20, nbstSmooth);
    EXPECT_TRUE(kDown.Down);
    EXPECT_EQ(kDown.Start, 20);
    EXPECT_EQ(kDown.End, NavBarLayout(kMetrics, 4, 1).TitleY[1]);
    EXPECT_EQ(kDown.Block, 20);
    ASSERT_EQ(kDown.Offsets.size(), 20u);
    EXPECT_EQ(kDown.Step, (139 - 20) / 20);
    EXPECT_LE(kDown.Start + kDown.Offsets.back(), kDown.End);
    EXPECT_GT(kDown.Start + kDown.Offsets.back(), kDown.End - 20);

    // Opening 4 from 2: bars 3 and 4 move up; bar 4 ends at row 60.
    TQVNavBarSlide kUp = NavBarSlide(kMetrics, 4, 2, 4, 20, nbstSmooth);
    EXPECT_FALSE(kUp.Down);
    EXPECT_EQ(kUp.Start, NavBarLayout(kMetrics, 4, 4).TitleY[3]);
    EXPECT_EQ(kUp.End, NavBarLayout(kMetrics, 4, 2).TitleY[3]);
    EXPECT_GE(kUp.End - kUp.Offsets.back(), kUp.Start);

    EXPECT_EQ(NavBarSlide(kMetrics, 4, 2, 4, 20, nbstTrail).Offsets.size(), 21u);
    EXPECT_TRUE(NavBarSlide(kMetrics, 4, 2, 4, 20, nbstNone).Offsets.empty());
    EXPECT_TRUE(NavBarSlide(kMetrics, 4, 2, 4, 0, nbstSmooth).Offsets.empty());
}

TEST(NavigationBarColors, DividerColourInversion) {
    EXPECT_EQ(InvertedColor(0xFFFFFF), 0x000000u);
    EXPECT_EQ(InvertedColor(0x000000), 0xFFFFFFu);
    EXPECT_EQ(InvertedColor(0x808080), 0xC0C0C0u);
    EXPECT_EQ(InvertedColor(0x800080), 0xFF00FFu);
    EXPECT_EQ(InvertedColor(clBtnShadow), 0x000000u);
    EXPECT_EQ(InvertedColor(0x123456), 0x000000u);
}

}  // namespace
}  // namespace qv
