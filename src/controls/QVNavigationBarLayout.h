// Where the navigation bar puts things: the title bars above and below the open section's
// body, the icons shown in the body, what a point hits, the frames around icons, the drop
// divider, the move that a drop makes, and the positions of the slide that opens a section.
// Pure arithmetic on the bar's sizes; the window in gui/ draws what this unit computes.
#pragma once
#include <vector>

#include "QVNavigationBarSections.h"

namespace qv {

enum TQVNavBarScrollType { nbstNone = 0,
                           nbstTrail = 1,
                           nbstSmooth = 2 };
enum TQVNavBarSelectStyle { nbssFullButton = 0,
                            nbssIconBorder = 1 };

// A rectangle (left, top, right, bottom); right and bottom lie just outside it.
struct TQVRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(int p_iX, int p_iY) const {  // edges included, as the arrow buttons test
        return p_iX >= Left && p_iX <= Right && p_iY >= Top && p_iY <= Bottom;
    }
    bool operator==(const TQVRect&) const = default;
};

struct TQVNavBarMetrics {
    int Width = 100;
    int Height = 200;
    int SectionBarHeight = 20;
    int TopGap = 10;
    int IconSpacing = 60;
};

// The pixel size of the icon pictures when the bar has no image list, and of the arrows.
constexpr int kNavBarFolderSize = 32;
constexpr int kNavBarArrowSize = 16;

// Where the title bars and the body lie for a section count and the open section.
struct TQVNavBarLayout {
    int TopSectionCount = 0;  // title bars at the top, the open section's the last of them
    int BodyY1 = 0;           // first row of the body
    int BodyY2 = 0;           // last row of the body; the bottom title bars start here
    int BodyHeight = 0;
    std::vector<int> TitleY;  // top row of every section's title bar
    // 0-based index of the section the body shows; -1 without sections.
    int OpenIndex() const { return TopSectionCount - 1; }
};
TQVNavBarLayout NavBarLayout(const TQVNavBarMetrics& p_kMetrics, int p_iCount, int p_iDisplayedSection);

// The icons a body of height p_iBodyHeight shows, and whether the arrows are needed.
struct TQVNavBarBodyRange {
    int First = 0;  // list index of the first icon shown (the section's TopIconIndex)
    int Last = -1;  // list index of the last icon shown
    bool DownArrow = false;
    bool UpArrow = false;
};
TQVNavBarBodyRange NavBarBodyRange(const TQVNavBarMetrics& p_kMetrics, int p_iBodyHeight,
                                   int p_iTopIconIndex, int p_iIconCount);
// The arrow buttons of a body placed at (p_iX, p_iY) with width w and height h.
TQVRect NavBarDownArrowRect(int p_iX, int p_iY, int p_iW, int p_iH);
TQVRect NavBarUpArrowRect(int p_iX, int p_iY, int p_iW);

enum TQVNavBarHitKind { nbhNothing,
                        nbhTitleBar,
                        nbhIcon,
                        nbhGap,
                        nbhPastLast };
struct TQVNavBarHit {
    TQVNavBarHitKind Kind = nbhNothing;
    // title bar: 0-based section; icon: shown position; gap: the shown icon above it (-1
    // above the first); past the last icon: the shown position of the last icon.
    int Index = -1;
    bool operator==(const TQVNavBarHit&) const = default;
};
// p_pOpen is the open section, nullptr when there is none.
TQVNavBarHit NavBarHitTest(const TQVNavBarMetrics& p_kMetrics, const TQVNavBarLayout& p_kLayout,
                           const TQVNavigationBarSection* p_pOpen, int p_iX, int p_iY);

// The frame around the icon at shown position p. Clipped: the frame reaches past the body
// and its bottom edge is not drawn.
struct TQVNavBarIconFrame {
    TQVRect Rect;
    bool Clipped = false;
};
TQVNavBarIconFrame NavBarIconFrame(const TQVNavBarMetrics& p_kMetrics, const TQVNavBarLayout& p_kLayout,
                                   TQVNavBarSelectStyle p_kStyle, int p_iPosition, int p_iImageWidth,
                                   int p_iImageHeight);

// Row of the drop divider at drop position q of the open section.
int NavBarDividerY(const TQVNavBarMetrics& p_kMetrics, int p_iDisplayedSection, int p_iPosition);

// The move a drop makes: the icon pressed at shown position p_iClickItem of section
// p_iClickSection (1-based) goes before the icon shown at divider position p_iDivider of the
// open section p_iOpenSection. Dropping an icon beside itself moves nothing. True when moved.
bool NavBarDropIcon(TQVNavigationBarSections& p_oSections, int p_iClickSection, int p_iOpenSection,
                    int p_iClickItem, int p_iDivider);

// The slide that opens section N while O is open. Down: the title bars N+1 to O move down;
// otherwise the title bars O+1 to N move up. Frame k moves them by Offsets[k] pixels from
// Start (down) or End (up).
struct TQVNavBarSlide {
    bool Down = false;
    int Start = 0, End = 0, Step = 0, Block = 0;
    std::vector<int> Offsets;  // empty: no animation
};
TQVNavBarSlide NavBarSlide(const TQVNavBarMetrics& p_kMetrics, int p_iCount, int p_iOpen, int p_iNew,
                           int p_iScrollSteps, TQVNavBarScrollType p_kType);

}  // namespace qv
