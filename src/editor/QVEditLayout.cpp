// Layout of the visible rows: cells at pixels, and the colouring of each row.
#include "QVEditLayout.h"

#include <cmath>

#include "QVCommonExceptions.h"
#include "QVFormat.h"

namespace qv {

// Turns lexed lines into display records for a range of rows. BuildDisplayLineInfos takes the
// comment or string state from the last parse point above the range and hands it from row to row
// through ColourLine, so rows must be processed top to bottom. ColourLine cuts a line at its parse
// points, giving comments and strings one region each and passing free text to HighlightWords. The
// selection is added last, over those regions. Parse points and HighlightWords count columns from
// 1, regions from 0 with an inclusive end, which explains most of the small offsets.
TQVFontMetrics MeasureFont(const TQVTextMeasure& p_oMeasure) {
    TQVFontMetrics oMetrics;
    oMetrics.m_iSpaceWidth = p_oMeasure.TextWidth(u" ");
    const double dAverage = (p_oMeasure.TextWidth(u" ") + p_oMeasure.TextWidth(u"A") + p_oMeasure.TextWidth(u"a") +
                             p_oMeasure.TextWidth(u"x")) /
                            4.0;
    // nearbyint rounds a half to the even neighbour in the default rounding mode, so 6.5 gives 6
    // and 7.5 gives 8. The minimum of 1 keeps the width usable as a divisor.
    oMetrics.m_iAvgCharWidth = std::max(1, static_cast<int>(std::nearbyint(dAverage)));
    oMetrics.m_iLineHeight = std::max(1, p_oMeasure.TextHeight(kLineHeightSample));
    return oMetrics;
}

int PaddedTextWidth(const TQVTextMeasure& p_oMeasure, WideStringView p_wsText, int p_iCells) {
    // PixelToColumn asks for zero cells when it needs the left edge of column 1.
    if (p_iCells <= 0) return 0;
    const auto iCells = static_cast<std::size_t>(p_iCells);
    // The prefix is measured as one string, not as a sum of characters, so the result is the width
    // the measurer gives to the whole run.
    if (iCells <= p_wsText.size()) return p_oMeasure.TextWidth(p_wsText.substr(0, iCells));
    WideString wsPadded(p_wsText);
    wsPadded.append(iCells - p_wsText.size(), u' ');
    return p_oMeasure.TextWidth(wsPadded);
}

TQVCellAtPixel PixelToColumn(const TQVTextMeasure& p_oMeasure, WideStringView p_wsText, int p_iPixel,
                             int p_iAvgCharWidth) {
    // The average width only supplies a first guess; the loops then move k to the cell where
    // width(k - 1) <= pixel < width(k). With every character 8 wide, pixel 20 starts at k = 2,
    // steps to 3 because 16 <= 20, and returns column 3 with shift 20 - 16 = 4.
    int k = std::max(1, p_iPixel / std::max(1, p_iAvgCharWidth));
    // Both walks rely on the width growing with the cell count. Beyond the text each step up adds
    // one space, so the upward walk ends only if a space has a positive width.
    if (PaddedTextWidth(p_oMeasure, p_wsText, k) > p_iPixel) {
        while (k > 1 && PaddedTextWidth(p_oMeasure, p_wsText, k - 1) > p_iPixel) --k;
    } else {
        while (PaddedTextWidth(p_oMeasure, p_wsText, k) <= p_iPixel) ++k;
    }
    return {k, p_iPixel - PaddedTextWidth(p_oMeasure, p_wsText, k - 1)};
}

TQVTextStyle StyleOfCategory(TQVSQLTokenCategory p_kCategory) {
    switch (p_kCategory) {
        case TQVSQLTokenCategory::stcNone: return {};
        case TQVSQLTokenCategory::stcFunction: return {0xFF00FF, clWindow, 0};
        case TQVSQLTokenCategory::stcKeyword: return {0xFF0000, clWindow, 0};
        case TQVSQLTokenCategory::stcSystemFunction: return {0x000080, clWindow, 0};
        case TQVSQLTokenCategory::stcOperator: return {0x808080, clWindow, 0};
        case TQVSQLTokenCategory::stcSystemTable: return {0x008000, clWindow, fsBold};
    }
    // Each enumerator returns above, so only a value cast from outside the enumeration arrives
    // here. TokenTypeToCategory, in contrast, answers such a value with stcNone.
    throw EQVInternalError(
        FormatWide(u"Unexpected enumerated type value for kHighlightType: %d", {static_cast<int>(p_kCategory)}));
}

TQVTextStyle StyleOfState(TQVHiliteParseState p_kState) {
    switch (p_kState) {
        case TQVHiliteParseState::hpsInComment: return {0x808000, clWindow, fsItalic};
        case TQVHiliteParseState::hpsInLineComment: return {0x008000, clWindow, fsItalic};
        case TQVHiliteParseState::hpsInQuote: return {0x0000FF, clWindow, 0};
        case TQVHiliteParseState::hpsFreeText:
        case TQVHiliteParseState::hpsInTab:
        case TQVHiliteParseState::hpsInSpace:
            break;
    }
    return {};
}

namespace {

// Copies the style and bounds into a new region and gives the list ownership of it. Only the
// selection passes true for p_bAllowOverlap; word, comment and string regions pass false.
void AddRegion(TQVTextRegionStyleList& p_oRegions, int p_iStart, int p_iEnd, const TQVTextStyle& p_oStyle,
               bool p_bAllowOverlap) {
    auto oRegion = std::make_unique<TQVTextRegionStyle>();
    oRegion->m_kFontColor = p_oStyle.m_kFontColor;
    oRegion->m_kBackColor = p_oStyle.m_kBackColor;
    oRegion->m_kFontStyle = p_oStyle.m_kFontStyle;
    oRegion->m_iIndexStart = p_iStart;
    oRegion->m_iIndexEnd = p_iEnd;
    p_oRegions.Add(std::move(oRegion), p_bAllowOverlap);
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
// These characters end a word without a blank. Others, such as "=", stay inside it, so "A=B" is
// looked up as one word.
bool IsDelimiter(char16_t c) {
    switch (c) {
        case u'.':
        case u'(':
        case u')':
        case u',':
        case u'[':
        case u']':
        case u'+':
        case u'-':
        case u'*':
        case u'/':
            return true;
        default:
            return false;
    }
}

// p_iFrom is the 0-based position in the line, so a six-letter word at 4 covers 4 to 9. The token
// must not be empty, because GetSQLTokenType throws on an empty word.
void AddWordRegion(TQVTextRegionStyleList& p_oRegions, WideStringView p_wsToken, int p_iFrom) {
    const TQVSQLTokenCategory kCategory = GetSQLTokenCategory(p_wsToken);
    if (kCategory == TQVSQLTokenCategory::stcNone) return;
    AddRegion(p_oRegions, p_iFrom, p_iFrom + static_cast<int>(p_wsToken.size()) - 1, StyleOfCategory(kCategory),
              false);
}

bool ClosesState(TQVHiliteParseState p_kState, TQVParsePointType p_kType) {
    return (p_kState == TQVHiliteParseState::hpsInComment && p_kType == TQVParsePointType::pptCommentEnd) ||
           (p_kState == TQVHiliteParseState::hpsInQuote && p_kType == TQVParsePointType::pptQuoteClose);
}
bool OpensState(TQVHiliteParseState p_kState, TQVParsePointType p_kType) {
    return (p_kState == TQVHiliteParseState::hpsInComment && p_kType == TQVParsePointType::pptCommentStart) ||
           (p_kState == TQVHiliteParseState::hpsInQuote && p_kType == TQVParsePointType::pptQuoteOpen);
}

// The region of a comment or string from the point that opened it (the line start without
// one) to the point that closes it (the line end without one).
void AddStateRegion(TQVTextRegionStyleList& p_oRegions, TQVHiliteParseState p_kState, int p_iTextLength,
                    const TQVParsePoint* p_pPrevious, const TQVParsePoint* p_pCurrent) {
    if (p_kState == TQVHiliteParseState::hpsFreeText) return;
    // A line comment cannot come from an earlier row, so without an opening point on this line
    // there is nothing to colour.
    if (p_kState == TQVHiliteParseState::hpsInLineComment && !p_pPrevious) return;
    // The region includes the opening marker itself. Without a previous point the comment or
    // string began on an earlier row and covers this one from its first character.
    const int iStart = p_pPrevious ? p_pPrevious->m_iStartCol - 1 : 0;
    int iEnd = p_iTextLength - 1;
    if (p_pCurrent) {
        if (ClosesState(p_kState, p_pCurrent->m_kParsePointType)) {
            iEnd = p_pCurrent->m_iEndCol - 1;
        } else if (OpensState(p_kState, p_pCurrent->m_kParsePointType)) {
            iEnd = p_pCurrent->m_iStartCol - 1;
        } else {
            const TQVParsePointType kExpected = p_kState == TQVHiliteParseState::hpsInQuote
                                                    ? TQVParsePointType::pptQuoteClose
                                                    : TQVParsePointType::pptCommentEnd;
            // Reached when the state and the next point disagree. Inside a line comment any
            // further point leads here, so the lexer must add none after "--".
            throw EQVInternalError(FormatWide(
                u"Unexpected parse state (%s) in region, expected end token (%s)(DoStdRegionHighlighting)",
                {ParsePointTypeToStr(p_pCurrent->m_kParsePointType), ParsePointTypeToStr(kExpected)}));
        }
    }
    AddRegion(p_oRegions, iStart, iEnd, StyleOfState(p_kState), false);
}

TQVHiliteParseState FreeAfterLineComment(TQVHiliteParseState p_kState) {
    return p_kState == TQVHiliteParseState::hpsInLineComment ? TQVHiliteParseState::hpsFreeText : p_kState;
}

// Colours one line from its parse points, starting in p_kState; returns the state after it.
TQVHiliteParseState ColourLine(TQVTextRegionStyleList& p_oRegions, const TQVEditLine* p_pLine,
                               const WideString& p_wsText, TQVHiliteParseState p_kState) {
    const int iLength = static_cast<int>(p_wsText.size());
    // Without points the state cannot change within the line: it is either all free text or wholly
    // inside one comment or string, and the state passes on unchanged.
    if (!p_pLine || !p_pLine->HasParsePoints()) {
        if (p_kState == TQVHiliteParseState::hpsFreeText)
            HighlightWords(p_oRegions, p_wsText, 1);
        else
            AddStateRegion(p_oRegions, p_kState, iLength, nullptr, nullptr);
        return p_kState;
    }
    const TQVParsePoints& oPoints = *p_pLine->m_oParsePoints;
    const int n = oPoints.Count();
    for (int k = 0; k <= n; ++k) {
        const TQVParsePoint* pPrevious = k > 0 ? oPoints.GetItem(k - 1) : nullptr;
        const TQVParsePoint* pCurrent = k < n ? oPoints.GetItem(k) : nullptr;
        const int iFrom = pPrevious ? pPrevious->m_iEndCol + 1 : 1;
        const int iTo = pCurrent ? pCurrent->m_iStartCol - 1 : iLength;
        // p_kState still describes the stretch between the two points here, so it must not advance
        // to the current point's state until both the region and the words are added.
        AddStateRegion(p_oRegions, p_kState, iLength, pPrevious, pCurrent);
        // Touching markers leave no text between them: a line that begins with a quote has iFrom 1
        // and iTo 0, and the test keeps that out of substr.
        if (p_kState == TQVHiliteParseState::hpsFreeText && iTo >= iFrom)
            HighlightWords(p_oRegions, WideStringView(p_wsText).substr(static_cast<std::size_t>(iFrom - 1), static_cast<std::size_t>(iTo - iFrom + 1)),
                           iFrom);
        p_kState = pCurrent ? pCurrent->ToParseState() : FreeAfterLineComment(p_kState);
    }
    return p_kState;
}

void AddSelectionRegion(TQVTextRegionStyleList& p_oRegions, const TQVBlockRange& p_oBlock, int p_iRow) {
    if (p_iRow < p_oBlock.m_iFirstRow || p_iRow > p_oBlock.m_iLastRow) return;
    int iStart = 0;
    // The end stays -1 on rows where the selection continues onto the next row. For a block from
    // row 2, column 3 to row 4, column 5, the rows get 3 to -1, 0 to -1 and 0 to 4.
    int iEnd = -1;
    if (p_oBlock.m_iFirstRow == p_oBlock.m_iLastRow) {
        if (p_oBlock.m_iFirstCol == p_oBlock.m_iLastCol) return;
        iStart = p_oBlock.m_iFirstCol;
        iEnd = p_oBlock.m_iLastCol - 1;
    } else if (p_iRow == p_oBlock.m_iFirstRow) {
        iStart = p_oBlock.m_iFirstCol;
    } else if (p_iRow == p_oBlock.m_iLastRow) {
        // Nothing of the last row is selected when the block ends at column 0; going on would
        // produce the same -1 that marks a row selected to its end.
        if (p_oBlock.m_iLastCol == 0) return;
        iEnd = p_oBlock.m_iLastCol - 1;
    }
    AddRegion(p_oRegions, iStart, iEnd, kSelectionStyle, true);
}

}  // namespace

void HighlightWords(TQVTextRegionStyleList& p_oRegions, WideStringView p_wsSegment, int p_iStartIndex) {
    // The word table is matched exactly, hence the upper case. Positions in this copy are used as
    // positions in the line, so the conversion has to keep the length.
    const WideString wsText = UpperCase(p_wsSegment);
    const int iLength = static_cast<int>(wsText.size());
    // A delimiter that ends a word stays pending as a word of its own; it is classified only
    // when another delimiter follows it directly. So in "x (a) y" the "(" after the blank is
    // an operator, while the ")" that ends "a" is dropped when the blank follows.
    int w = 1;
    bool bInWord = false;
    bool bPrevDelimiter = false;
    // Two 1-based positions are added, so 2 comes off to give a 0-based index: a word at position
    // 1 of a segment starting at column 5 begins at index 4.
    auto Token = [&](int p_iFrom, int p_iTo) {
        AddWordRegion(p_oRegions,
                      WideStringView(wsText).substr(static_cast<std::size_t>(p_iFrom - 1),
                                                    static_cast<std::size_t>(p_iTo - p_iFrom + 1)),
                      p_iStartIndex + p_iFrom - 2);
    };
    // One extra step past the end reads as a blank, which closes a word that runs up to the end of
    // the segment.
    for (int i = 1; i <= iLength + 1; ++i) {
        const char16_t c = i <= iLength ? wsText[static_cast<std::size_t>(i - 1)] : u' ';
        const bool bBlank = IsBlank(c);
        const bool bDelimiter = i <= iLength && IsDelimiter(c);
        if (!bInWord && !bBlank) {
            bInWord = true;
            w = i;
        }
        if (bInWord) {
            // The pending delimiter is given up here: a letter starts a new word at i, and a blank
            // leaves no word open.
            if (bPrevDelimiter && !bDelimiter) {
                w = i;
                bInWord = !bBlank;
            } else if (bBlank || bDelimiter) {
                bInWord = false;
                if (bDelimiter && w == i) {
                    Token(i, i);
                } else if (bDelimiter) {
                    // In "COUNT(*)" the "(" closes COUNT and becomes pending; the "*" that follows
                    // then sends "(" through this same branch as a word of its own.
                    Token(w, i - 1);
                    w = i;
                    bInWord = true;
                } else {
                    Token(w, i - 1);
                }
            }
        }
        bPrevDelimiter = bDelimiter;
    }
}

TQVDisplayLineInfos BuildDisplayLineInfos(const TQVEditLines& p_oLines, const TQVBlockRange* p_pBlock,
                                          int p_iFromRow, int p_iToRow, int p_iLeftPixel,
                                          const TQVTextMeasure& p_oMeasure, const TQVLayoutOptions& p_oOptions) {
    TQVDisplayLineInfos oInfos;
    const TQVParsePoint* pBefore = p_oLines.GetParsePointBeforeRow(p_iFromRow);
    // A line comment above the range has ended with its row, while an open comment or string
    // carries on into the first row.
    TQVHiliteParseState kState = pBefore ? FreeAfterLineComment(pBefore->ToParseState()) : TQVHiliteParseState::hpsFreeText;
    const int iAvgCharWidth = std::max(1, MeasureFont(p_oMeasure).m_iAvgCharWidth);
    for (int iRow = p_iFromRow; iRow <= p_iToRow; ++iRow) {
        TQVEditLine* pLine = p_oLines.GetLine(iRow);
        // wsText is a reference, so the empty text for a row without a line has to outlive the
        // loop body.
        static const WideString kEmpty;
        const WideString& wsText = pLine ? pLine->m_wsText : kEmpty;
        auto oInfo = std::make_unique<TQVDisplayLineInfo>();
        oInfo->m_oLineText.m_bShowTabs = p_oOptions.m_bShowTabs;
        oInfo->m_oLineText.m_bShowSpaces = p_oOptions.m_bShowSpaces;
        oInfo->m_oLineText.m_bShowUnicodeChars = p_oOptions.m_bHighlightUnicodeChars;
        oInfo->m_oLineText.SetActualText(wsText);
        oInfo->m_pLineRef = pLine;
        oInfo->m_iLineNumber = p_oOptions.m_iTopLineNumber + iRow;
        // Scrolling is measured on the display text, while the colouring below uses the line's
        // actual text. A negative offset counts as 0.
        const TQVCellAtPixel oCell =
            PixelToColumn(p_oMeasure, oInfo->m_oLineText.m_wsDisplayText, std::max(0, p_iLeftPixel), iAvgCharWidth);
        oInfo->SetLeftmostIndex(oCell.m_iColumn);
        oInfo->SetLeftmostShift(oCell.m_iShift);
        kState = ColourLine(oInfo->m_oTextRegionStyleList, pLine, wsText, kState);
        if (p_pBlock) AddSelectionRegion(oInfo->m_oTextRegionStyleList, *p_pBlock, iRow);
        oInfos.push_back(std::move(oInfo));
    }
    return oInfos;
}

}  // namespace qv
