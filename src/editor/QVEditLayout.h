// Laying out the visible rows of the editor: measuring text through TQVTextMeasure (so the
// arithmetic runs with any font, or a fixed-pitch stand-in in tests), mapping pixels to
// character cells, and building each row's display record with its coloured regions from
// the lexer's parse points, the word classifier and the selection.
#pragma once
#include <memory>
#include <vector>

#include "QVEditDisplay.h"
#include "QVEditHighlight.h"
#include "QVEditLine.h"
#include "QVText.h"

namespace qv {

// Widths and heights of text in the editor's font, in pixels.
class TQVTextMeasure {
public:
    virtual ~TQVTextMeasure() = default;
    virtual int TextWidth(WideStringView p_wsText) const = 0;
    virtual int TextHeight(WideStringView p_wsText) const = 0;
};

// The font metrics the editor keeps, recomputed before every paint.
struct TQVFontMetrics {
    int m_iSpaceWidth = 1;
    int m_iAvgCharWidth = 1;
    int m_iLineHeight = 1;
};
// The text whose height is the line height.
inline constexpr char16_t kLineHeightSample[] =
    u"abcdedfghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_\"";
TQVFontMetrics MeasureFont(const TQVTextMeasure& p_oMeasure);

// The character cell that holds pixel p_iPixel from the text's left edge (the text taken as
// padded with spaces): its 1-based column and how far into the cell the pixel lies.
struct TQVCellAtPixel {
    int m_iColumn = 1;
    int m_iShift = 0;
};
TQVCellAtPixel PixelToColumn(const TQVTextMeasure& p_oMeasure, WideStringView p_wsText, int p_iPixel,
                             int p_iAvgCharWidth);
// Width of the first p_iCells cells of p_wsText, padded with spaces when shorter.
int PaddedTextWidth(const TQVTextMeasure& p_oMeasure, WideStringView p_wsText, int p_iCells);

// A selected block in order: from (first row, first column) up to, not including, (last
// row, last column); actual columns.
struct TQVBlockRange {
    int m_iFirstCol = 0;
    int m_iFirstRow = 0;
    int m_iLastRow = 0;
    int m_iLastCol = 0;
};

// The colours and style of each kind of text.
struct TQVTextStyle {
    TColor m_kFontColor = clWindowText;
    TColor m_kBackColor = clWindow;
    TFontStyles m_kFontStyle = 0;
};
TQVTextStyle StyleOfCategory(TQVSQLTokenCategory p_kCategory);
TQVTextStyle StyleOfState(TQVHiliteParseState p_kState);
inline constexpr TQVTextStyle kSelectionStyle{clHighlightText, clHighlight, 0};

// What the display records show besides the text.
struct TQVLayoutOptions {
    bool m_bShowTabs = false;
    bool m_bShowSpaces = false;
    bool m_bHighlightUnicodeChars = false;
    int m_iTopLineNumber = 1;
};

using TQVDisplayLineInfos = std::vector<std::unique_ptr<TQVDisplayLineInfo>>;

// Display records of rows p_iFromRow..p_iToRow for horizontal offset p_iLeftPixel. The lines
// must be lexed through p_iToRow. p_pBlock is the ordered selection, or nullptr.
TQVDisplayLineInfos BuildDisplayLineInfos(const TQVEditLines& p_oLines, const TQVBlockRange* p_pBlock,
                                          int p_iFromRow, int p_iToRow, int p_iLeftPixel,
                                          const TQVTextMeasure& p_oMeasure, const TQVLayoutOptions& p_oOptions);

// Adds a region for every classified word of p_wsSegment, which starts at the 1-based
// position p_iStartIndex of its line.
void HighlightWords(TQVTextRegionStyleList& p_oRegions, WideStringView p_wsSegment, int p_iStartIndex);

}  // namespace qv
