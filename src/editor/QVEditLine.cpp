// Line store and the incremental lexer.
#include "QVEditLine.h"

#include "QVCommonExceptions.h"
#include "QVFormat.h"
#include "QVStringBuilder.h"

namespace qv {

// Stores the text as a list of owned lines and lexes it only as far down as asked. ParseToRow
// resumes at the first unparsed row and leaves on each line the points where comments and strings
// start or end, with 1-based inclusive columns. m_iLexedThrough marks the last row that holds
// results: inserting and deleting lines shift it, and ForceReparseFromRow clears results and
// lowers it. After a change, that call comes first and ParseToRow second, before the points are
// read.
void TQVEditLine::AddNewParsePoint(TQVParsePointType p_kType, int p_iStartCol, int p_iEndCol) {
    // The list is created with the first point, so a line without markers may have none; after a
    // reparse it can also exist but be empty.
    if (!m_oParsePoints) m_oParsePoints = std::make_unique<TQVParsePoints>();
    auto oPoint = std::make_unique<TQVParsePoint>();
    oPoint->m_kParsePointType = p_kType;
    oPoint->m_iStartCol = p_iStartCol;
    oPoint->m_iEndCol = p_iEndCol;
    m_oParsePoints->Add(std::move(oPoint));
}

void TQVEditLines::DeleteLine(int p_iIndex) {
    if (!GetLine(p_iIndex)) return;
    m_oLines.erase(m_oLines.begin() + p_iIndex);
    // Later rows move up by one: with rows lexed through 5, deleting row 2 leaves 4, and deleting
    // row 7 changes nothing.
    if (p_iIndex <= m_iLexedThrough) --m_iLexedThrough;
}

TQVEditLine* TQVEditLines::InsertLine(int p_iIndex, WideString p_wsText) {
    auto oLine = std::make_unique<TQVEditLine>(std::move(p_wsText));
    // Taken before the move, which empties oLine. It stays valid when the vector grows, since only
    // the owning pointers move, and the list keeps ownership.
    TQVEditLine* pLine = oLine.get();
    m_oLines.insert(m_oLines.begin() + p_iIndex, std::move(oLine));
    if (p_iIndex <= m_iLexedThrough) ++m_iLexedThrough;
    return pLine;
}

WideString TQVEditLines::GetText() const {
    TQVStringBuilder oText;
    for (std::size_t i = 0; i < m_oLines.size(); ++i) {
        if (i > 0) oText.Append(u"\r\n");
        oText.Append(m_oLines[i]->m_wsText);
    }
    return oText.ToString();
}

void TQVEditLines::SetText(WideStringView p_wsText) {
    Clear();
    std::size_t iLineStart = 0;
    for (std::size_t i = 1; i < p_wsText.size(); ++i) {
        // Only the CR LF pair breaks a line; a lone CR or LF remains part of the line's text.
        if (p_wsText[i - 1] == u'\r' && p_wsText[i] == u'\n') {
            AddLine(WideString(p_wsText.substr(iLineStart, i - 1 - iLineStart)));
            iLineStart = i + 1;
        }
    }
    // No empty last line is added after a final break: "a\r\n" gives one line and sets the flag,
    // "a\r\nb" gives two and clears it. Empty text gives no lines and also sets it.
    if (iLineStart >= p_wsText.size()) {
        m_bTrailingCR = true;
        return;
    }
    AddLine(WideString(p_wsText.substr(iLineStart)));
    m_bTrailingCR = false;
}

TQVParsePoint* TQVEditLines::GetParsePointBeforeRow(int p_iRow) const {
    // The clamp allows a row beyond the end. A null result means no marker lies above, which
    // callers treat as free text.
    for (int iRow = std::min(p_iRow, Count()) - 1; iRow >= 0; --iRow) {
        const TQVEditLine* pLine = GetLine(iRow);
        if (pLine->HasParsePoints()) return pLine->m_oParsePoints->GetLast();
    }
    return nullptr;
}

void TQVEditLines::ForceReparseFromRow(int p_iRow) {
    // Rows below the last one the lexer reached hold no results: an edit at the top of a long
    // text touches only the rows that were lexed.
    const int iFrom = std::max(p_iRow, 0);
    const int iTo = std::min(Count() - 1, m_iLexedThrough);
    for (int iRow = iFrom; iRow <= iTo; ++iRow) {
        TQVEditLine* pLine = GetLine(iRow);
        pLine->m_bParsed = false;
        // LexLine only appends, so old points left here would appear twice after the next pass.
        if (pLine->m_oParsePoints) pLine->m_oParsePoints->Clear();
    }
    // With rows lexed through 40, a change at row 10 lowers the mark to 9, one at row 50 leaves
    // it, and one at row 0 gives -1.
    m_iLexedThrough = std::min(m_iLexedThrough, iFrom - 1);
}

namespace {

// The state a line starts in when the lexer resumes after the point p_oPoint.
TQVHiliteParseState StateAfterPoint(const TQVParsePoint& p_oPoint) {
    switch (p_oPoint.m_kParsePointType) {
        case TQVParsePointType::pptCommentStart:
            return TQVHiliteParseState::hpsInComment;
        case TQVParsePointType::pptQuoteOpen:
            return TQVHiliteParseState::hpsInQuote;
        case TQVParsePointType::pptUnknown:
        case TQVParsePointType::pptCommentEnd:
        // A line comment ends with its own row, so the row after it starts in free text.
        case TQVParsePointType::pptLineComment:
        case TQVParsePointType::pptAfterGo:
        case TQVParsePointType::pptQuoteClose:
            return TQVHiliteParseState::hpsFreeText;
        case TQVParsePointType::pptNone:
            break;
    }
    throw EQVInternalError(FormatWide(u"Unhandled parse point type (%d)",
                                      {static_cast<int>(p_oPoint.m_kParsePointType)}));
}

// Lexes one line starting in p_kState and returns the state it leaves for the next line.
//
// A two-character marker makes the lexer skip the next position, so its second character
// never starts another marker: in "/*/" the comment stays open and "*/*" does not reopen
// one. A quote at the skipped position still opens a string, so in /*x*/'a' the string
// starts right after the comment.
TQVHiliteParseState LexLine(TQVEditLine& p_oLine, TQVHiliteParseState p_kState) {
    const WideString& wsText = p_oLine.m_wsText;
    const int iLength = static_cast<int>(wsText.size());
    int iSkip = 0;
    for (int i = 1; i <= iLength; ++i) {
        const char16_t cCur = wsText[static_cast<std::size_t>(i - 1)];
        const char16_t cPrev = i > 1 ? wsText[static_cast<std::size_t>(i - 2)] : u'\0';
        if (iSkip > 0) {
            --iSkip;
            if (p_kState == TQVHiliteParseState::hpsFreeText && cCur == u'\'') {
                p_kState = TQVHiliteParseState::hpsInQuote;
                p_oLine.AddNewParsePoint(TQVParsePointType::pptQuoteOpen, i, i);
            }
            continue;
        }
        switch (p_kState) {
            case TQVHiliteParseState::hpsFreeText:
                // A marker is recognised at its second character, so the point begins at i - 1: in
                // "a--b" it covers columns 2 to 3.
                if (i > 1 && cPrev == u'/' && cCur == u'*') {
                    p_kState = TQVHiliteParseState::hpsInComment;
                    p_oLine.AddNewParsePoint(TQVParsePointType::pptCommentStart, i - 1, i);
                    iSkip = 1;
                } else if (i > 1 && cPrev == u'-' && cCur == u'-') {
                    p_kState = TQVHiliteParseState::hpsInLineComment;
                    p_oLine.AddNewParsePoint(TQVParsePointType::pptLineComment, i - 1, i);
                    iSkip = 1;
                } else if (cCur == u'\'') {
                    p_kState = TQVHiliteParseState::hpsInQuote;
                    p_oLine.AddNewParsePoint(TQVParsePointType::pptQuoteOpen, i, i);
                }
                break;
            case TQVHiliteParseState::hpsInQuote:
                // A doubled quote needs no special case: in 'it''s' the string closes at column 4
                // and reopens at column 5, leaving no free text between.
                if (cCur == u'\'') {
                    p_kState = TQVHiliteParseState::hpsFreeText;
                    p_oLine.AddNewParsePoint(TQVParsePointType::pptQuoteClose, i, i);
                }
                break;
            case TQVHiliteParseState::hpsInComment:
                if (i > 1 && cPrev == u'*' && cCur == u'/') {
                    p_kState = TQVHiliteParseState::hpsFreeText;
                    p_oLine.AddNewParsePoint(TQVParsePointType::pptCommentEnd, i - 1, i);
                    iSkip = 1;
                }
                break;
            case TQVHiliteParseState::hpsInLineComment:
            case TQVHiliteParseState::hpsInTab:
            case TQVHiliteParseState::hpsInSpace:
                break;
        }
    }
    if (p_kState == TQVHiliteParseState::hpsInLineComment) return TQVHiliteParseState::hpsFreeText;
    return p_kState;
}

}  // namespace

void TQVEditLines::ParseToRow(int p_iToRow) {
    TQVHiliteParseState kState = TQVHiliteParseState::hpsFreeText;
    bool bDirty = false;
    // Lines do not store their end state, so it is recovered from the nearest point above the
    // first unparsed row. If row 3 opened a comment and rows 4 to 9 have no points, row 10 starts
    // inside it.
    const TQVParsePoint* pLastSeen = nullptr;
    const int iLast = std::min(p_iToRow, Count() - 1);
    for (int iRow = 0; iRow <= iLast; ++iRow) {
        TQVEditLine* pLine = GetLine(iRow);
        if (!pLine->m_bParsed) {
            bDirty = true;
        } else if (pLine->HasParsePoints()) {
            pLastSeen = pLine->m_oParsePoints->GetLast();
        }
        // From the first unparsed row on, each row is lexed again, because a changed state can
        // alter all that follows. Parsed rows must therefore form an unbroken run from row 0, as
        // ForceReparseFromRow leaves them.
        if (!bDirty) continue;
        pLine->m_bParsed = true;
        m_iLexedThrough = std::max(m_iLexedThrough, iRow);
        if (pLastSeen) {
            kState = StateAfterPoint(*pLastSeen);
            // The point is used once; after that the state LexLine returns is carried from row to
            // row.
            pLastSeen = nullptr;
        }
        kState = LexLine(*pLine, kState);
    }
}

}  // namespace qv
