// The navigation bar's geometry. Divisions truncate toward zero, as the bar's drawing has it.
#include "QVNavigationBarLayout.h"

#include <algorithm>
#include <cassert>

namespace qv {

// Computes where a navigation bar's title bars, icons, arrows and drop divider lie, what a point
// hits, and how a section change slides. NavBarLayout comes first: its body limits and top title
// count feed hit testing and icon frames. Section numbers count from 1, while icon positions count
// from 0 at the first icon shown, so TopIconIndex must be added to reach an icon in its section.
// NavBarDropIcon is the one function here that changes the sections.
TQVNavBarLayout NavBarLayout(const TQVNavBarMetrics& p_kMetrics, int p_iCount, int p_iDisplayedSection) {
    const int iSBH = p_kMetrics.SectionBarHeight;
    TQVNavBarLayout kLayout;
    if (p_iCount == 1)
        kLayout.TopSectionCount = 1;
    else
        kLayout.TopSectionCount = p_iCount >= p_iDisplayedSection ? std::max(p_iDisplayedSection, 0) : p_iCount;
    // Sections after the displayed one have their titles below the body. With height 300, title
    // bars of 20, five sections and the second displayed, the body runs from 40 to 239 and the
    // titles stand at 0, 20, 239, 259 and 279.
    const int iBottom = p_iCount - kLayout.TopSectionCount;
    kLayout.BodyY1 = kLayout.TopSectionCount * iSBH;
    kLayout.BodyHeight = p_kMetrics.Height + 1 - kLayout.BodyY1 - iBottom * iSBH;
    kLayout.BodyY2 = p_kMetrics.Height - iBottom * iSBH - 1;
    for (int i = 0; i < kLayout.TopSectionCount; ++i) kLayout.TitleY.push_back(i * iSBH);
    for (int i = 0; i < iBottom; ++i) kLayout.TitleY.push_back(kLayout.BodyY2 + i * iSBH);
    return kLayout;
}

TQVNavBarBodyRange NavBarBodyRange(const TQVNavBarMetrics& p_kMetrics, int p_iBodyHeight,
                                   int p_iTopIconIndex, int p_iIconCount) {
    const int iSpacing = std::max(p_kMetrics.IconSpacing, 1);
    // One more than the number of whole icon steps that fit, so the last icon may be cut off. A
    // body of 201 with gap 10 and spacing 50 gives 181 / 50 + 1 = 4; three icons need no down
    // arrow, four do.
    const int iVisible = (p_iBodyHeight - 2 * p_kMetrics.TopGap) / iSpacing + 1;
    TQVNavBarBodyRange kRange;
    kRange.First = p_iTopIconIndex;
    // With no icons Last is -1, which makes the range empty.
    kRange.Last = p_iIconCount - 1;
    if (kRange.Last - kRange.First + 1 > iVisible - 1) {
        kRange.DownArrow = true;
        kRange.Last = kRange.First + iVisible - 1;
    }
    kRange.UpArrow = kRange.First > 0;
    return kRange;
}

TQVRect NavBarDownArrowRect(int p_iX, int p_iY, int p_iW, int p_iH) {
    return {p_iX + p_iW - 20, p_iY + p_iH - 20, p_iX + p_iW - 4, p_iY + p_iH - 4};
}

TQVRect NavBarUpArrowRect(int p_iX, int p_iY, int p_iW) {
    return {p_iX + p_iW - 20, p_iY + 4, p_iX + p_iW - 4, p_iY + 20};
}

TQVNavBarHit NavBarHitTest(const TQVNavBarMetrics& p_kMetrics, const TQVNavBarLayout& p_kLayout,
                           const TQVNavigationBarSection* p_pOpen, int p_iX, int p_iY) {
    // At least 1, as is the spacing below, so that zero metrics can't cause a division by zero.
    const int iSBH = std::max(p_kMetrics.SectionBarHeight, 1);
    if (p_iY < p_kLayout.BodyY1) return {nbhTitleBar, p_iY / iSBH};
    if (p_iY >= p_kLayout.BodyY2)
        return {nbhTitleBar, (p_iY - p_kLayout.BodyY2) / iSBH + p_kLayout.TopSectionCount};

    const int d = p_iY - p_kLayout.BodyY1;
    const int iSpacing = std::max(p_kMetrics.IconSpacing, 1);
    TQVNavBarHit kHit;
    // Stays -1 in the gap above the first icon, which therefore counts as a gap even in an empty
    // section.
    int p = -1;
    if (d < p_kMetrics.TopGap) {
        kHit = {nbhGap, -1};
    } else {
        // Each icon step starts with the folder image and ends with the gap below it. With top gap
        // 10 and spacing 50, d = 75 gives position 1 and remainder 15.
        const int r = (d - p_kMetrics.TopGap) % iSpacing;
        p = (d - p_kMetrics.TopGap) / iSpacing;
        if (r < kNavBarFolderSize) {
            const int iLeft = (p_kMetrics.Width - kNavBarFolderSize) / 2;
            if (p_iX < iLeft || p_iX > iLeft + kNavBarFolderSize - 1) return {};
            kHit = {nbhIcon, p};
        } else {
            kHit = {nbhGap, p};
        }
    }
    if (p_pOpen == nullptr) return {};
    // Positions beyond the last icon are reported as the last icon's own position, which is -1 for
    // an empty section at index 0.
    if (p + p_pOpen->TopIconIndex() >= p_pOpen->Count())
        return {nbhPastLast, p_pOpen->Count() - 1 - p_pOpen->TopIconIndex()};
    return kHit;
}

TQVNavBarIconFrame NavBarIconFrame(const TQVNavBarMetrics& p_kMetrics, const TQVNavBarLayout& p_kLayout,
                                   TQVNavBarSelectStyle p_kStyle, int p_iPosition, int p_iImageWidth,
                                   int p_iImageHeight) {
    TQVNavBarIconFrame kFrame;
    TQVRect& r = kFrame.Rect;
    switch (p_kStyle) {
        case nbssIconBorder:
            // The border leaves 2 pixels around the image on each side: an image 32 wide in a bar
            // of 100 gives 32 to 68.
            r.Top = p_kLayout.BodyY1 + p_kMetrics.TopGap - 2 + p_iPosition * p_kMetrics.IconSpacing;
            r.Bottom = r.Top + p_iImageHeight + 4;
            r.Left = (p_kMetrics.Width - p_iImageWidth) / 2 - 2;
            r.Right = (p_kMetrics.Width + p_iImageWidth) / 2 + 2;
            break;
        case nbssFullButton:
            // Starts half a top gap above the icon and fills one icon step less a pixel, so
            // neighbouring buttons don't touch.
            r.Top = p_kLayout.BodyY1 + p_kMetrics.TopGap / 2 + p_iPosition * p_kMetrics.IconSpacing;
            r.Bottom = r.Top + p_kMetrics.IconSpacing - 1;
            r.Left = 2;
            r.Right = p_kMetrics.Width - 2;
            break;
    }
    if (r.Bottom > p_kLayout.BodyY2) {
        r.Bottom = p_kLayout.BodyY2;
        kFrame.Clipped = true;
    }
    return kFrame;
}

// Uses the same half gap as the full button's top, so the divider falls between icons: section 2,
// position 2, bars of 20, spacing 50 and gap 10 give 40 + 100 + 5 = 145.
int NavBarDividerY(const TQVNavBarMetrics& p_kMetrics, int p_iDisplayedSection, int p_iPosition) {
    return p_iDisplayedSection * p_kMetrics.SectionBarHeight + p_iPosition * p_kMetrics.IconSpacing +
           p_kMetrics.TopGap / 2;
}

bool NavBarDropIcon(TQVNavigationBarSections& p_oSections, int p_iClickSection, int p_iOpenSection,
                    int p_iClickItem, int p_iDivider) {
    if (p_iDivider < 0 || p_iClickItem < 0) return false;
    if (p_iClickSection < 1 || p_iClickSection > p_oSections.Count()) return false;
    if (p_iOpenSection < 1 || p_iOpenSection > p_oSections.Count()) return false;
    TQVNavigationBarSection& oSource = *p_oSections.GetSection(p_iClickSection - 1);
    TQVNavigationBarSection& oTarget = *p_oSections.GetSection(p_iOpenSection - 1);
    const bool bSame = &oSource == &oTarget;
    // The dividers directly before and after an icon would leave it where it is.
    if (bSame && (p_iClickItem == p_iDivider - 1 || p_iClickItem == p_iDivider)) return false;
    const int iFrom = p_iClickItem + oSource.TopIconIndex();
    if (iFrom >= oSource.Count()) return false;
    // The copy must be made before the deletion. GetIcon counts from 0, but DeleteIcon and
    // InsertIcon count from 1.
    auto oCopy = oSource.GetIcon(iFrom).Clone();
    oSource.DeleteIcon(iFrom + 1);
    // Removing the icon shifted the later ones of the same section up by one.
    const int iNumber = (bSame && p_iClickItem < p_iDivider) ? p_iDivider + oTarget.TopIconIndex()
                                                             : p_iDivider + 1 + oTarget.TopIconIndex();
    // A drop past the end of the list appends.
    oTarget.InsertIcon(std::min(iNumber, oTarget.Count() + 1), std::move(oCopy));
    return true;
}

TQVNavBarSlide NavBarSlide(const TQVNavBarMetrics& p_kMetrics, int p_iCount, int p_iOpen, int p_iNew,
                           int p_iScrollSteps, TQVNavBarScrollType p_kType) {
    const int iSBH = p_kMetrics.SectionBarHeight;
    TQVNavBarSlide kSlide;
    // Opening an earlier section moves title bars down, a later one moves them up.
    kSlide.Down = p_iNew < p_iOpen;
    if (kSlide.Down) {
        kSlide.Start = p_iNew * iSBH;
        kSlide.End = p_kMetrics.Height - (p_iCount - p_iNew) * iSBH - 1;
        // Height of the title bars that travel along besides the first. From section 4 to 2 with
        // bars of 20 this is 20, as two bars move.
        kSlide.Block = (p_iOpen - p_iNew - 1) * iSBH;
    } else {
        kSlide.Start = (p_iNew - 1) * iSBH;
        kSlide.End = p_kMetrics.Height - (p_iCount + 1 - p_iNew) * iSBH - 1;
        kSlide.Block = (p_iNew - p_iOpen - 1) * iSBH;
    }
    // Fewer than one step gives no step size: no animation.
    if (p_kType == nbstNone || p_iScrollSteps < 1 || p_iNew == p_iOpen) return kSlide;
    // Truncates: 199 pixels in 10 steps give 19, so the last smooth offset is 190 and the
    // remainder is not covered by the frames.
    kSlide.Step = (kSlide.End - kSlide.Start) / p_iScrollSteps;
    // The trail draws one title bar more than the smooth slide moves frames: its first
    // drawing already stands one step in.
    const int iFrames = p_kType == nbstTrail ? p_iScrollSteps + 1 : p_iScrollSteps;
    for (int k = 0; k < iFrames; ++k)
        kSlide.Offsets.push_back(p_kType == nbstTrail && !kSlide.Down ? k * kSlide.Step : (k + 1) * kSlide.Step);
    return kSlide;
}

}  // namespace qv
