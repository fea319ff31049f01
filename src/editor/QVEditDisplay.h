// The display record of one painted row: the line as displayed, where its first visible cell
// is, and the ordered list of coloured regions (words, comments, strings, the selection)
// that the painter walks from the first visible character to the end of the line.
//
// Region indexes are 0-based into the stored text, inclusive at both ends; an end of -1
// means to the end of the line, whatever its length.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "QVEditLine.h"
#include "QVEditTabPosition.h"
#include "QVText.h"

namespace qv {

// A colour: 0x00BBGGRR, or 0xFF000000 plus a system colour index.
using TColor = std::uint32_t;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clHighlight = 0xFF00000D;
constexpr TColor clHighlightText = 0xFF00000E;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clBtnShadow = 0xFF000010;
constexpr bool IsSystemColor(TColor p_kColor) { return (p_kColor & 0xFF000000u) == 0xFF000000u; }

// Font styles as a set of bits.
using TFontStyles = std::uint8_t;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

// One coloured region. The index comparisons read an end of -1 as "to the end".
class TQVTextRegionStyle {
public:
    TColor m_kFontColor = clWindowText;
    TColor m_kBackColor = clWindow;
    TFontStyles m_kFontStyle = 0;
    int m_iIndexStart = 0;
    int m_iIndexEnd = 0;

    // Colours and style, not the indexes.
    void CopyStyle(const TQVTextRegionStyle& p_oSource) {
        m_kFontColor = p_oSource.m_kFontColor;
        m_kBackColor = p_oSource.m_kBackColor;
        m_kFontStyle = p_oSource.m_kFontStyle;
    }

    static int IdxToInt(int p_iIndex) { return p_iIndex == -1 ? INT_MAX : p_iIndex; }
    static bool IsIdxEqual(int a, int b) { return IdxToInt(a) == IdxToInt(b); }
    static bool IsIdxLess(int a, int b) { return IdxToInt(a) < IdxToInt(b); }
    static bool IsIdxLessOrEqual(int a, int b) { return IdxToInt(a) <= IdxToInt(b); }
};

// One piece of a line walked by GetFirstTextRegionWide / GetNextTextRegion: a region, or a
// gap in the line style (m_pRegion nullptr), covering stored characters m_iStart..m_iEnd
// (1-based, inclusive); m_bToEnd for a region that runs to the end of the line.
struct TQVTextPiece {
    TQVTextRegionStyle* m_pRegion = nullptr;
    int m_iStart = 0;
    int m_iEnd = 0;
    bool m_bToEnd = false;
};

// The regions of one line, ordered by start and never overlapping, and the style of the
// text outside every region.
class TQVTextRegionStyleList {
public:
    TColor m_kLineFontColor = clWindowText;
    TColor m_kLineBackColor = clWindow;
    TFontStyles m_kLineFontStyle = 0;

    int GetItemCount() const { return static_cast<int>(m_oItems.size()); }
    TQVTextRegionStyle* GetItem(int p_iIndex) const { return m_oItems[static_cast<std::size_t>(p_iIndex)].get(); }

    // Takes ownership and inserts the region in order; returns its index. Without
    // p_bAllowOverlap any overlap raises EQVInternalError; with it the new region replaces
    // whatever it covers, splitting a region that contains it.
    int Add(std::unique_ptr<TQVTextRegionStyle> p_oRegion, bool p_bAllowOverlap);

    // Starts the walk at stored position p_iStartPos (1-based) of p_wsText.
    TQVTextPiece GetFirstTextRegionWide(const WideString& p_wsText, int p_iStartPos);
    TQVTextPiece GetNextTextRegion();

private:
    void RemoveContainedRegions(const TQVTextRegionStyle& p_oNew, bool p_bAllowOverlap);
    void SplitContainingRegion(const TQVTextRegionStyle& p_oNew);

    int m_iLastStyleIndex = -1;
    int m_iLastCharIndex = -1;
    WideString m_wsFullLineText;
    std::vector<std::unique_ptr<TQVTextRegionStyle>> m_oItems;
};

// One painted row.
class TQVDisplayLineInfo {
public:
    TQVDisplayLineText m_oLineText;
    int m_iLineNumber = 0;
    int m_iLeftmostIndex = 1;  // display position of the first visible cell
    int m_iLeftmostShift = 0;  // pixels that cell is cut off at the left
    TQVTextRegionStyleList m_oTextRegionStyleList;
    TQVEditLine* m_pLineRef = nullptr;  // not owned; nullptr past the last line

    void SetLeftmostIndex(int p_iValue) { m_iLeftmostIndex = p_iValue; }
    void SetLeftmostShift(int p_iValue) { m_iLeftmostShift = p_iValue; }
};

}  // namespace qv
