// The display rules of the text comparison window that need no widget: the colours of the
// cells and of the overview bar by row status, the status priorities of the overview, tab
// expansion and the pieces of the line detail.
#pragma once
#include <QColor>

#include "QVLineCompare.h"

namespace qv {

// Thrown by ValueOfStatus for a value outside the enumeration.
class EQVTextCompareEnumValue : public Exception {
public:
    using Exception::Exception;
};

// Priority of a status when one overview pixel row stands for several rows.
int ValueOfStatus(TQVCompareLineStatus p_kStatus);
// The status of the highest priority among the statuses, starting from clsNone.
TQVCompareLineStatus DominantStatus(TQVCompareLineStatus p_kA, TQVCompareLineStatus p_kB);

// Each tab becomes 8 - ((n - 1) mod 8) blanks, n the length built so far, the remainder
// keeping the sign of the dividend: a leading tab gives 9 blanks, later ones fill up to
// the next length 9, 17, 25, ...
WideString ExpandTabs(WideStringView p_wsText);

// One colour set of the grid: the strong colour of its text and the backgrounds of odd and
// even grid rows (the header is grid row 0). An invalid strong colour is the palette's
// window text.
struct TQVCellColours {
    QColor m_kStrong;
    QColor m_kOddBackground;
    QColor m_kEvenBackground;
};

enum class TQVCellKind { Plain,
                         Unequal,
                         SourceOnly,
                         TargetOnly,
                         Moved,
                         Absent,
                         SourceNumber,
                         TargetNumber,
                         MovedNumber,
                         AbsentMovedNumber,
                         AbsentNumber };

const TQVCellColours& CellColours(TQVCellKind p_kKind);
// The colour set of a cell: p_bSource for columns 0 and 1, p_bNumber for the number columns.
TQVCellKind CellKindOf(TQVCompareLineStatus p_kStatus, bool p_bSource, bool p_bNumber);

// The overview colours of a pixel row: left half (source), right half (target).
void OverviewColours(TQVCompareLineStatus p_kStatus, QColor& p_kLeft, QColor& p_kRight);

// The line detail of a row: for a moved row (moved down included) the side it lacks shows
// the other side's text.
// Each text splits into the common prefix, the differing middle and the common suffix.
struct TQVLineDetail {
    WideString m_wsSource;
    WideString m_wsTarget;
    int m_iPrefix = 0;
    int m_iSuffix = 0;
};
TQVLineDetail MakeLineDetail(const TQVCompareLineResult& p_oRow);

// Colours of the line detail pieces and of its closing mark.
QColor DetailMiddleColour();
QColor DetailSuffixColour();
QColor DetailMarkColour();
inline constexpr char16_t kDetailMark = u'\u00AB';

}  // namespace qv
