// A line as the editor displays it: tabs expanded to stops every 8 cells, optional marks for
// spaces, tabs and characters above U+00FF, and the mapping between stored (actual) and
// displayed positions. Both kinds of position are 1-based here.
#pragma once
#include <vector>

#include "QVText.h"

namespace qv {

// One tab: its position in the stored text and the display position of the last cell of
// its expansion.
struct TQVTabPosition {
    int m_iActualIndex = 0;
    int m_iDisplayIndex = 0;
};

// The stored text, its display text and the tabs, in ascending order. The flags are set
// before SetActualText.
class TQVDisplayLineText {
public:
    WideString m_wsActualText;
    WideString m_wsDisplayText;
    bool m_bShowTabs = false;
    bool m_bShowSpaces = false;
    bool m_bShowUnicodeChars = false;
    std::vector<TQVTabPosition> m_oTabPositions;

    void SetActualText(const WideString& p_wsText);
    // Display position (1-based) to stored position; inside a tab's expansion gives the tab.
    // Below 1 raises ERangeError. Past the text the mapping runs on linearly.
    int ToActualIndex(int p_iDisplayIndex) const;
    // Stored position (1-based) to the first display cell of that character. Below 1 raises
    // ERangeError.
    int ToDisplayIndex(int p_iActualIndex) const;
    // The displayed cells of stored characters p_iStart..p_iEnd (1-based, inclusive),
    // padded with spaces past the display text; empty when End < Start.
    WideString GetRegionTextWide(int p_iStart, int p_iEnd) const;
};

// Cells a tab takes after p_iColumn displayed cells: 1 to 8, ending on a multiple of 8.
inline int TabCells(int p_iColumn) { return 8 - p_iColumn % 8; }

}  // namespace qv
