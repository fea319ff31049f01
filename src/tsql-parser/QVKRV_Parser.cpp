// Tokenizer: the character layer over the buffered lines, comments, tokens, constants,
// saved positions, token capture and the accumulated statement text.
#include "QVKRV_Parser.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <limits>

#include "QVKR_TextHelpers.h"
#include "QVTextFile.h"

namespace qv {

namespace {

// The identifier-character test for characters after the first, as a table over the code
// units the rule distinguishes (every unit from 256 up passes). Built once from the shared
// routine so both always agree.
const std::array<bool, 256>& IdentifierCharTable() {
    static const std::array<bool, 256> s_oTable = [] {
        std::array<bool, 256> oTable{};
        for (int i = 0; i < 256; ++i)
            oTable[static_cast<size_t>(i)] = IsIdentifierChar(WideString(1, static_cast<char16_t>(i)), false);
        return oTable;
    }();
    return s_oTable;
}

// "-", ".", digits, letters and "_": the characters a constant may hold besides identifier
// characters.
bool IsConstantCode(int p_iCode) {
    return p_iCode == u'-' || p_iCode == u'.' || (p_iCode >= u'0' && p_iCode <= u'9') ||
           (p_iCode >= u'A' && p_iCode <= u'Z') || p_iCode == u'_' || (p_iCode >= u'a' && p_iCode <= u'z');
}

bool HoldsBlankOrLineBreak(const WideString& p_wsWhite) {
    return p_wsWhite.find(u' ') != WideString::npos || p_wsWhite.find(u"\r\n") != WideString::npos;
}

}  // namespace

bool IsBatchSeparatorLine(std::u16string_view p_wsLine) {
    auto IsBlank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t iStart = 0;
    size_t iEnd = p_wsLine.size();
    while (iStart < iEnd && IsBlank(p_wsLine[iStart]))
        ++iStart;
    while (iEnd > iStart && IsBlank(p_wsLine[iEnd - 1]))
        --iEnd;
    return iEnd - iStart == 2 && (p_wsLine[iStart] == u'G' || p_wsLine[iStart] == u'g') &&
           (p_wsLine[iStart + 1] == u'O' || p_wsLine[iStart + 1] == u'o');
}

bool IsStringLiteralToken(WideStringView p_wsToken) {
    if (p_wsToken.empty())
        return false;
    if (p_wsToken[0] == u'\'')
        return true;
    return p_wsToken.size() >= 2 && p_wsToken[0] == u'N' && p_wsToken[1] == u'\'';
}

bool IsDelimitedNameToken(WideStringView p_wsToken) {
    return !p_wsToken.empty() && (p_wsToken[0] == u'[' || p_wsToken[0] == u'"');
}

WideString DelimitedTokenContent(WideStringView p_wsToken) {
    size_t iStart = 0;
    if (p_wsToken.size() >= 2 && p_wsToken[0] == u'N' && p_wsToken[1] == u'\'')
        iStart = 1;
    if (iStart >= p_wsToken.size())
        return WideString(p_wsToken);
    const char16_t cOpen = p_wsToken[iStart];
    const char16_t cClose = cOpen == u'[' ? u']' : cOpen;
    if (cOpen != u'\'' && cOpen != u'[' && cOpen != u'"')
        return WideString(p_wsToken);
    size_t iEnd = p_wsToken.size();
    if (iEnd - iStart >= 2 && p_wsToken[iEnd - 1] == cClose)
        --iEnd;  // an unterminated token has no closing character
    const WideStringView wsInside = p_wsToken.substr(iStart + 1, iEnd - iStart - 1);
    if (wsInside.find(cClose) == WideStringView::npos)
        return WideString(wsInside);
    WideString wsContent;
    wsContent.reserve(wsInside.size());
    for (size_t i = 0; i < wsInside.size(); ++i) {
        wsContent += wsInside[i];
        if (wsInside[i] == cClose && i + 1 < wsInside.size() && wsInside[i + 1] == cClose)
            ++i;
    }
    return wsContent;
}

// The table, looked up once: every parser reads it for nearly every character.
const std::array<bool, 256>& c_aIdentifierChars = IdentifierCharTable();

// A code of the character layer that is one identifier character (never CR LF or empty).
inline bool IsIdentifierCode(int p_iCode) {
    if (p_iCode < 0 || p_iCode > 0xFFFF)
        return false;
    if (p_iCode >= 256)
        return true;
    return c_aIdentifierChars[static_cast<size_t>(p_iCode)];
}

// Blank, tab, CR or LF: one shift of a mask of those four.
inline bool IsWhiteUnit(char16_t p_c) {
    constexpr uint64_t c_iWhite = (1ULL << u' ') | (1ULL << u'\t') | (1ULL << u'\r') | (1ULL << u'\n');
    return p_c <= u' ' && ((c_iWhite >> p_c) & 1) != 0;
}

// Whitespace but a CR: what the character layer hands out as itself.
inline bool IsBlankUnit(char16_t p_c) { return p_c != u'\r' && IsWhiteUnit(p_c); }

inline bool IsPlainLineCommentUnit(char16_t p_c) { return p_c != u'\r' && p_c != u'\''; }

inline bool IsPlainBlockCommentUnit(char16_t p_c) {
    return p_c != u'*' && p_c != u'/' && p_c != u'\r' && p_c != u'\'';
}

// What a unit below 256 can be at the start of a token.
enum : uint8_t {
    kUnitOther = 0,      // one character of its own
    kUnitWhite = 1,      // blank, tab, CR or LF
    kUnitDelimiter = 2,  // opens a delimited token: ' " [
    kUnitWord = 3        // starts a run of identifier characters
};

const std::array<uint8_t, 256>& UnitClassTable() {
    static const std::array<uint8_t, 256> s_oTable = [] {
        const std::array<bool, 256>& aIdentifierChars = IdentifierCharTable();
        std::array<uint8_t, 256> oTable{};
        for (int i = 0; i < 256; ++i) {
            const auto c = static_cast<char16_t>(i);
            uint8_t iClass = kUnitOther;
            if (IsWhiteUnit(c))
                iClass = kUnitWhite;
            else if (c == u'\'' || c == u'"' || c == u'[')
                iClass = kUnitDelimiter;
            else if (aIdentifierChars[static_cast<size_t>(i)])
                iClass = kUnitWord;
            oTable[static_cast<size_t>(i)] = iClass;
        }
        return oTable;
    }();
    return s_oTable;
}

const std::array<uint8_t, 256>& c_aUnitClasses = UnitClassTable();

// Whether each UTF-16 unit below 256 continues a word: an identifier character that is not
// whitespace. Every unit from 256 up does.
const std::array<bool, 256>& TokenRunTable() {
    static const std::array<bool, 256> s_oTable = [] {
        std::array<bool, 256> oTable{};
        const std::array<bool, 256>& aIdentifierChars = IdentifierCharTable();
        for (size_t i = 0; i < oTable.size(); ++i)
            oTable[i] = aIdentifierChars[i] && !IsWhiteUnit(static_cast<char16_t>(i));
        return oTable;
    }();
    return s_oTable;
}

const std::array<bool, 256>& c_aTokenRunUnits = TokenRunTable();

// A unit that continues a word. Without a branch: a table over all units would cost the
// start of every run (64 KB to fill and to fault in) for a range check it spares.
inline bool IsTokenRunUnit(char16_t p_c) { return (p_c > 0xFF) | c_aTokenRunUnits[p_c & 0xFF]; }

TQVParser::TQVParser(TQVCustomLineReaderWriter* p_oTextFile) {
    InitBuffers();
    m_oText = std::make_unique<TQVTokenTextStringBuilder>();
    if (p_oTextFile != nullptr) {
        m_oFile = p_oTextFile;
        m_pTextFile = dynamic_cast<TQVTextFile*>(p_oTextFile);
        m_bCallerProvidedFile = true;
    } else {
        auto oFile = std::make_unique<TQVTextFile>();
        oFile->SetCountLfWithoutCrAsNewLine(true);
        m_oFile = oFile.get();
        m_pTextFile = oFile.get();
        m_oOwnedFile = std::move(oFile);
    }
}

TQVParser::~TQVParser() = default;

void TQVParser::DoUnicodeCharFound(const WideString&, int32_t, int32_t) {}

void TQVParser::BeginParse(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                           const TSetIntProc&, bool& p_bUnicode) {
    m_bContainsUnicodeChars = false;
    m_bBlockContainsUnicode = false;
    m_sFileName = p_sFileName;
    if (p_pSetPos)
        p_pSetPos(0);
    auto* oTextFile = dynamic_cast<TQVTextFile*>(m_oFile);
    if (!m_bCallerProvidedFile && oTextFile != nullptr)
        oTextFile->AssignFile(p_sFileName);
    m_oFile->Reset();
    m_oAhead.m_iNext = m_oAhead.m_iEnd = 0;
    m_oAhead.m_iRetryLine = 0;
    m_oAhead.m_iRetryLines = TQVLinesAhead::c_iRetryLinesLeast;
    m_oAhead.m_oKept.clear();
    // Only from a text file of its own: a reader the caller keeps may be read by the caller too.
    m_bReadLinesAhead = !m_bCallerProvidedFile && m_pTextFile != nullptr && m_pTextFile->ReadsAsciiLinesAtOnce();
    if (oTextFile != nullptr) {
        oTextFile->SetOnUnicodeCharFound(
            [this](const WideString& p_wsLine, int32_t p_iLineNumber, int32_t p_iCharIndex) {
                DoUnicodeCharFound(p_wsLine, p_iLineNumber, p_iCharIndex);
            });
        p_bUnicode = oTextFile->Unicode();
    } else {
        p_bUnicode = false;
    }
    m_iLineCount = 0;
    NoteCurrentLineNumber();
    m_oToken = {};
}

void TQVParser::EndParse() {
    m_oFile->Close();
    m_bContainsUnicodeChars = m_oFile->ContainsUnicodeChars();
}

// ---- buffered lines ----------------------------------------------------------------------

void TQVParser::InitBuffers() {
    FlushAccumulatedRun();
    if (m_bWhitespaceInLine)
        KeepWhitespace();
    m_iLastCharSize = 1;
    m_iEmbeddedStringLevel = 0;
    m_oBuffers.clear();
    m_oBuffers.push_back(TQVBufferRow{});
    m_iIdx = 1;
    m_iRowIdx = 0;
    m_oMarkedIndexes.clear();
    SyncCurrentLine();
}

void TQVParser::FlushBuffer() { InitBuffers(); }

// Lines read ahead are still to come. (The reader finds its end only once they are all read.)
bool TQVParser::ReaderAtEnd() const {
    return (m_pTextFile != nullptr ? m_pTextFile->Eof() : m_oFile->Eof()) && m_oAhead.m_iNext == m_oAhead.m_iEnd;
}

namespace {

// The length of the line that starts the units, its LF included (the units end with one).
size_t LineLengthAt(const char16_t* p_pUnits, size_t p_iCount) {
    size_t i = 0;
    const __m128i oLf = _mm_set1_epi16(static_cast<short>(u'\n'));
    for (; i + 8 <= p_iCount; i += 8) {
        const __m128i oUnits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_pUnits + i));
        const int iMask = _mm_movemask_epi8(_mm_cmpeq_epi16(oUnits, oLf));
        if (iMask != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(iMask))) / 2 + 1;
    }
    for (; i < p_iCount; ++i)
        if (p_pUnits[i] == u'\n')
            return i + 1;
    return p_iCount;
}

}  // namespace

bool TQVParser::FillLinesAhead() {
    if (!m_bReadLinesAhead)
        return false;
    // With no position saved only the current line, which the next replaces, shows the
    // block: it is read into again from its start. Otherwise the lines ahead go after those
    // the buffered lines may show, and into a new block when little room is left there.
    size_t iFrom = 0;
    if (m_oMarkedIndexes.empty()) {
        m_oAhead.m_oKept.clear();
    } else if (m_oAhead.m_pUnits) {
        iFrom = m_oAhead.m_iEnd;
        if (TQVLinesAhead::c_iUnits - iFrom < TQVLinesAhead::c_iUnits / 8) {
            m_oAhead.m_oKept.push_back(std::move(m_oAhead.m_pUnits));
            iFrom = 0;
        }
    }
    if (!m_oAhead.m_pUnits)
        m_oAhead.m_pUnits = std::make_unique_for_overwrite<char16_t[]>(TQVLinesAhead::c_iUnits);
    size_t iLines = 0;
    const size_t iUnits = m_pTextFile->ReadAsciiLinesWithBreakInto(m_oAhead.m_pUnits.get() + iFrom,
                                                                   TQVLinesAhead::c_iUnits - iFrom, iLines);
    m_oAhead.m_iNext = iFrom;
    m_oAhead.m_iEnd = iFrom + iUnits;
    // Where one line is no such line others near it seldom are (a file of LF line breaks, a
    // stretch of text beyond ASCII): the reader reads some lines alone before the next try,
    // twice as many after each try in a row that found none.
    if (iUnits == 0) {
        m_oAhead.m_iRetryLine = m_iLineCount + m_oAhead.m_iRetryLines;
        m_oAhead.m_iRetryLines = std::min(2 * m_oAhead.m_iRetryLines, TQVLinesAhead::c_iRetryLinesMost);
    } else {
        m_oAhead.m_iRetryLines = TQVLinesAhead::c_iRetryLinesLeast;
    }
    return iUnits != 0;
}

inline bool TQVParser::TakeLineAhead(TQVBufferRow& p_oRow) {
    if (m_oAhead.m_iNext == m_oAhead.m_iEnd &&
        (!m_bReadLinesAhead || m_iLineCount < m_oAhead.m_iRetryLine || !FillLinesAhead()))
        return false;
    const char16_t* pLine = m_oAhead.m_pUnits.get() + m_oAhead.m_iNext;
    const size_t iLength = LineLengthAt(pLine, m_oAhead.m_iEnd - m_oAhead.m_iNext);
    m_oAhead.m_iNext += iLength;
    p_oRow.m_pView = pLine;
    p_oRow.m_iLength = static_cast<uint32_t>(iLength);
    p_oRow.m_oInfo.m_bContainsUnicodeChars = false;
    return true;
}

// The reader's next line into the row, with its CR LF, and whether it held a character above
// the ANSI range. Through the text file itself where the reader is one: its calls are then
// direct, the short ones in line.
template <class TReader>
void TQVParser::ReadLineInto(TReader& p_oReader, TQVBufferRow& p_oRow) {
    p_oReader.MarkRegionStart();
    // Held apart from the row's own units (never the few within the string itself), which
    // therefore stay where they are when the row is moved.
    if (p_oRow.m_wsStore.capacity() < c_iRowStoreLeast)
        p_oRow.m_wsStore.reserve(c_iRowStoreLeast);
    // Straight into the row: a text file writes the line over the row's store, any other
    // reader replaces the text it is given.
    if constexpr (std::is_same_v<TReader, TQVTextFile>) {
        p_oRow.m_iLength = static_cast<uint32_t>(p_oReader.ReadLnWithBreakInto(p_oRow.m_wsStore));
    } else {
        p_oReader.ReadLnWithBreak(p_oRow.m_wsStore);
        p_oRow.m_iLength = static_cast<uint32_t>(p_oRow.m_wsStore.size());
    }
    p_oRow.m_pView = p_oRow.m_wsStore.data();
    p_oRow.m_oInfo.m_bContainsUnicodeChars = p_oReader.IsUnicodeInRegion();
}

void TQVParser::DropLinesBeforeCurrent() {
    FlushAccumulatedRun();
    if (m_bWhitespaceInLine)
        KeepWhitespace();
    m_oBuffers.erase(m_oBuffers.begin(), m_oBuffers.begin() + m_iRowIdx);
    m_iRowIdx = 0;
    SyncCurrentLine();
}

void TQVParser::ReadNextLine() {
    FlushAccumulatedRun();
    if (static_cast<size_t>(m_iRowIdx) + 1 < m_oBuffers.size()) {
        // Lines read before a return to a saved position are read again from the buffer. With
        // no position saved, the lines passed are dropped once they are half the buffer (or by
        // the next trim), not one at a time: each drop moves every line behind it, and a token
        // of many thousand lines read again took time by the square of its lines.
        m_iIdx = 1;
        ++m_iRowIdx;
        if (m_oMarkedIndexes.empty() && 2 * static_cast<size_t>(m_iRowIdx) >= m_oBuffers.size())
            TrimBuffers();
    } else {
        if (ReaderAtEnd())
            return;
        if (m_bWhitespaceInLine)
            KeepWhitespace();
        ++m_iLineCount;
        m_iIdx = 1;
        TQVBufferRow* oRow = nullptr;
        if (!m_oMarkedIndexes.empty()) {
            oRow = &m_oBuffers.emplace_back();
            ++m_iRowIdx;
        } else {
            TrimBuffers();
            oRow = &m_oBuffers[0];  // its text keeps its capacity from line to line
        }
        if (TakeLineAhead(*oRow)) {
        } else if (m_pTextFile != nullptr) {
            ReadLineInto(*m_pTextFile, *oRow);
        } else {
            ReadLineInto(*m_oFile, *oRow);
        }
    }
    SyncCurrentLine();
    if (CurrentRow().m_oInfo.m_bContainsUnicodeChars)
        m_bBlockContainsUnicode = true;
}

// ---- character layer ---------------------------------------------------------------------

int TQVParser::PeekCodeSlow() {
    m_iLastCharSize = 1;
    if (IndexBeyondLine()) {
        ReadNextLine();
        if (IndexBeyondLine())
            return kCharEmpty;
    }
    const WideStringView wsLine = CurrentRow().Line();
    const size_t iPos = static_cast<size_t>(m_iIdx - 1);
    const char16_t c = wsLine[iPos];
    if (c == u'\r' && iPos + 1 < wsLine.size() && wsLine[iPos + 1] == u'\n')
        return kCharCrLf;
    if (c != u'\'' || m_iEmbeddedStringLevel <= 0)
        return c;
    // Inside text nested at level L one quote is written as 2^L quotes; fewer end the text.
    const long long iRun = m_iEmbeddedStringLevel >= 62 ? std::numeric_limits<long long>::max()
                                                        : (1LL << m_iEmbeddedStringLevel);
    long long iSeen = 0;
    for (size_t i = iPos; i < wsLine.size() && wsLine[i] == u'\'' && iSeen < iRun; ++i)
        ++iSeen;
    if (iSeen < iRun) {
        m_iLastCharSize = 0;
        return kCharEmpty;
    }
    m_iLastCharSize = static_cast<int32_t>(iRun);
    return u'\'';
}

void TQVParser::SkipCodeSlow() {
    if (m_iLastCharSize < 1)
        return;
    for (int32_t k = 0; k < m_iLastCharSize; ++k) {
        const WideStringView wsLine = CurrentRow().Line();
        const size_t iPos = static_cast<size_t>(m_iIdx - 1);
        if (iPos + 1 < wsLine.size() && wsLine[iPos] == u'\r' && wsLine[iPos + 1] == u'\n')
            ++m_iIdx;
        ++m_iIdx;
        if (k + 1 < m_iLastCharSize && IndexBeyondLine())
            ReadNextLine();
    }
    m_iLastCharSize = 1;
}

void TQVParser::AppendCode(WideString& p_wsText, int p_iCode) {
    if (p_iCode == kCharCrLf)
        p_wsText += u"\r\n";
    else if (p_iCode != kCharEmpty)
        p_wsText += static_cast<char16_t>(p_iCode);
}

WideString TQVParser::CodeToText(int p_iCode) {
    WideString ws;
    AppendCode(ws, p_iCode);
    return ws;
}

WideString TQVParser::PeekChar() { return CodeToText(PeekCode()); }

WideString TQVParser::GetChar() {
    WideString ws = CodeToText(PeekCode());
    SkipCode();
    return ws;
}

void TQVParser::SkipChar() { SkipCode(); }

bool TQVParser::AtEndOfLastLine() {
    return IndexBeyondLine() && static_cast<size_t>(m_iRowIdx) + 1 == m_oBuffers.size();
}

bool TQVParser::EndOfLine() { return PeekCode() == kCharCrLf; }

// Also requires that no buffered line follows: after a return to a saved position the reader
// may be at its end while lines read before are still to be read again.
bool TQVParser::EndOfFile() { return ReaderAtEnd() && AtEndOfLastLine(); }

bool TQVParser::InWhiteSpace() { return IsWhiteCode(PeekCode()); }

// ---- saved positions ---------------------------------------------------------------------

void TQVParser::MarkIndex() {
    TrimBuffers();
    m_oMarkedIndexes.push_back(TQVMarkedIndexInfo{m_iRowIdx, m_iIdx});
}

void TQVParser::RecallIndex() {
    if (m_oMarkedIndexes.empty())
        throw EQVParseError(u"Expected marker to be set - RecallIndex failed");
    FlushAccumulatedRun();
    const TQVMarkedIndexInfo oMark = m_oMarkedIndexes.back();
    m_oMarkedIndexes.pop_back();
    m_iRowIdx = oMark.m_iRow;
    m_iIdx = oMark.m_iIdx;
    SyncCurrentLine();
}

void TQVParser::ForgetIndex() {
    if (m_oMarkedIndexes.empty())
        throw EQVParseError(u"Expected marker to be set - ForgetIndex failed");
    m_oMarkedIndexes.pop_back();
}

// ---- whitespace and comments -------------------------------------------------------------

// The units of the current line from the current index on that p_pIsPart accepts, appended
// and consumed at once; each must be a unit the character layer hands out as itself.
template <typename TIsPart>
bool TQVParser::TakeUnitRun(WideString& p_wsText, TIsPart p_pIsPart) {
    int32_t i = m_iIdx;
    while (i <= m_iLineLen && p_pIsPart(m_pLine[i - 1]))
        ++i;
    if (i == m_iIdx)
        return false;
    p_wsText.append(m_pLine + (m_iIdx - 1), static_cast<size_t>(i - m_iIdx));
    m_iIdx = i;
    m_iLastCharSize = 1;
    return true;
}

// Whitespace from the current index on, over line ends, appended as the character layer
// hands it out one character at a time: blanks, tabs, LFs and CRs stand for themselves and
// a CR LF is both units, so each line's run goes at once. Ends as that loop ends, with the
// first other character (or the end) peeked.
void TQVParser::TakeWhiteSpace(WideString& p_wsWhite, bool p_bAccumulate) {
    for (;;) {
        const int32_t iFrom = m_iIdx;
        if (TakeUnitRun(p_wsWhite, IsWhiteUnit) && p_bAccumulate)
            AccumulateLine(iFrom, m_iIdx);
        if (!IndexBeyondLine())
            break;
        ReadNextLine();
        if (IndexBeyondLine())
            break;
    }
    PeekCode();
}

void TQVParser::ReadWhiteSpace(WideString& p_wsWhite, int32_t p_iTokensRead) {
    p_wsWhite.clear();
    TakeWhiteSpace(p_wsWhite);
    if (p_iTokensRead == 0 && !p_wsWhite.empty()) {
        m_bWhitespaceBeforeToken = true;
        AccumulateWide(p_wsWhite);
    }
}

void TQVParser::ReadCommentTrailingWhitespace(WideString& p_wsComment) { TakeWhiteSpace(p_wsComment); }

bool TQVParser::SkipCharPair(char16_t p_cFirst, char16_t p_cSecond) {
    if (m_iIdx < m_iLineLen) {
        // Both plain characters of the current line: the check needs no saved position, and
        // ends as the long way below ends (lines dropped as a save would drop them).
        const char16_t c1 = m_pLine[m_iIdx - 1];
        const char16_t c2 = m_pLine[m_iIdx];
        if (c1 != u'\r' && c1 != u'\'' && c2 != u'\r' && c2 != u'\'') {
            m_iLastCharSize = 1;
            if (c1 != p_cFirst)
                return false;
            TrimBuffers();
            if (c2 != p_cSecond) {
                SyncCurrentLine();  // as the return to the saved position does
                return false;
            }
            m_iIdx += 2;
            return true;
        }
    }
    if (PeekCode() != p_cFirst)
        return false;
    MarkIndex();
    SkipCode();
    if (PeekCode() != p_cSecond) {
        RecallIndex();
        return false;
    }
    SkipCode();
    // The check's position is no longer needed; keeping it would buffer every line of a
    // comment that follows.
    ForgetIndex();
    return true;
}

// We are at "-". A second "-" makes a line comment, which runs to the line break (not
// included) or the end of the input; otherwise nothing is consumed.
bool TQVParser::ReadLineComment(WideString& p_wsComment) {
    if (!SkipCharPair(u'-', u'-'))
        return false;
    p_wsComment = u"--";
    for (;;) {
        // The comment's plain characters up to a CR or a quote (which may end nested text)
        // at once; those two go through the character layer.
        TakeUnitRun(p_wsComment, IsPlainLineCommentUnit);
        const int c = PeekCode();
        if (c == kCharEmpty || c == kCharCrLf)
            break;
        AppendCode(p_wsComment, c);
        SkipCode();
    }
    return true;
}

// We are at "/". A following "*" opens a block comment, which ends with the "*/" that
// closes it: comments nest, each "/*" inside needing a "*/" of its own. An unterminated
// comment ends before a line that separates batches, or at the end of the input.
bool TQVParser::ReadBlockComment(WideString& p_wsComment) {
    if (!SkipCharPair(u'/', u'*'))
        return false;
    p_wsComment = u"/*";
    int32_t iDepth = 1;
    for (int c = PeekCode(); c != kCharEmpty; c = PeekCode()) {
        if (AtBatchSeparatorLine())
            break;
        // The characters up to the next "*", "/", CR or quote at once: each of them would be
        // appended and skipped alone.
        if (TakeUnitRun(p_wsComment, IsPlainBlockCommentUnit))
            continue;
        AppendCode(p_wsComment, c);
        SkipCode();
        if (c == u'*' && PeekCode() == u'/') {
            p_wsComment += u'/';
            SkipCode();
            if (--iDepth == 0)
                break;
        } else if (c == u'/' && PeekCode() == u'*') {
            p_wsComment += u'*';
            SkipCode();
            ++iDepth;
        }
    }
    return true;
}

// The token that starts here appended to p_wsToken: taken from the line when it ends on it,
// else read by the character layer.
void TQVParser::ReadTokenText(WideString& p_wsToken) {
    TQVTokenKind kKind = tkEnd;
    const int32_t iEndIdx = TokenEndOnLine(kKind);
    if (iEndIdx > 0) {
        p_wsToken.append(m_pLine + (m_iIdx - 1), static_cast<size_t>(iEndIdx - m_iIdx));
        m_iIdx = iEndIdx;
        m_iLastCharSize = 1;
        return;
    }
    ReadTokenChars(p_wsToken);
}

// At level 0 with no position saved, a comment that ends on the current line: consumed with
// the whitespace after it, and accumulated a line's stretch at a time as the long way
// accumulates the whole, with no copy of its own. False, with nothing read, otherwise.
bool TQVParser::SkipCommentOnLine() {
    if (m_iEmbeddedStringLevel != 0 || !m_oMarkedIndexes.empty() || m_iIdx >= m_iLineLen)
        return false;
    const int32_t iStart = m_iIdx;
    const char16_t c1 = m_pLine[iStart - 1];
    const char16_t c2 = m_pLine[iStart];
    const int32_t iLast = m_iLineLen - 2;  // the line's own CR LF follows this index
    int32_t iEnd = 0;
    if (c1 == u'-' && c2 == u'-') {
        iEnd = iLast + 1;  // a line comment runs to the line's CR LF
    } else if (c1 == u'/' && c2 == u'*') {
        int32_t iDepth = 1;
        int32_t i = iStart + 2;
        // Each pair is taken as the long way takes it, from the left; the unit after the
        // last one is the CR of the line's end, so the second of a pair is never beyond it.
        while (i <= iLast) {
            const char16_t c = m_pLine[i - 1];
            if (c == u'*' && m_pLine[i] == u'/') {
                i += 2;
                if (--iDepth == 0)
                    break;
            } else if (c == u'/' && m_pLine[i] == u'*') {
                i += 2;
                ++iDepth;
            } else {
                ++i;
            }
        }
        if (iDepth != 0)
            return false;
        iEnd = i;
    } else {
        return false;
    }
    TrimBuffers();  // as the check of the comment's first two characters does
    AccumulateLine(m_iIdx, iEnd);
    m_iIdx = iEnd;
    m_iLastCharSize = 1;
    m_wsScratchComment.clear();
    TakeWhiteSpace(m_wsScratchComment, true);
    return true;
}

void TQVParser::SkipComments() {
    WideString& wsComment = m_wsScratchComment;
    for (;;) {
        if (SkipCommentOnLine())
            continue;
        wsComment.clear();
        if (!ReadBlockComment(wsComment) && !ReadLineComment(wsComment))
            return;
        ReadCommentTrailingWhitespace(wsComment);
        // While an outer position is saved the text will be read again; it is accumulated
        // only once, when no position is saved.
        if (m_oMarkedIndexes.empty())
            AccumulateWide(wsComment);
    }
}

// ---- tokens ------------------------------------------------------------------------------

// A delimited token from its opening character: a string literal '...', a bracketed name
// [...] or a double-quoted name "...". Inside, a doubled closing character stands for one;
// everything else, line breaks, "--", "/*" and the word GO included, is part of the token.
// An unterminated token ends before a line that separates batches, at the end of the input
// or, inside nested text, at the quote that ends that text.
void TQVParser::ReadDelimitedChars(WideString& p_wsToken, char16_t p_cClose) {
    AppendCode(p_wsToken, PeekCode());
    SkipCode();
    for (int c = PeekCode(); c != kCharEmpty; c = PeekCode()) {
        if (AtBatchSeparatorLine())
            return;
        AppendCode(p_wsToken, c);
        SkipCode();
        if (c != p_cClose)
            continue;
        if (PeekCode() != p_cClose)
            return;
        AppendCode(p_wsToken, p_cClose);
        SkipCode();
    }
}

// A line's first character is current and the line separates batches: no token, literal or
// comment reaches over it.
bool TQVParser::AtBatchSeparatorLine() const {
    return m_iIdx == 1 && IsBatchSeparatorLine(CurrentRow().Line());
}

// A run of identifier characters, a delimited token (a string literal with or without its
// N prefix, a bracketed or a double-quoted name), or one other character; nothing at
// whitespace or the end.
void TQVParser::ReadTokenChars(WideString& p_wsToken) {
    int c = PeekCode();
    if (c == kCharEmpty || IsWhiteCode(c))
        return;
    if (c == u'\'') {
        ReadDelimitedChars(p_wsToken, u'\'');
        return;
    }
    if (c == u'[') {
        ReadDelimitedChars(p_wsToken, u']');
        return;
    }
    if (c == u'"') {
        ReadDelimitedChars(p_wsToken, u'"');
        return;
    }
    AppendCode(p_wsToken, c);
    SkipCode();
    if (!IsIdentifierCode(c))
        return;
    // The rest of the run lies on the current line: identifier characters are never a
    // quote, and every buffered line ends with CR LF, which is whitespace.
    const int32_t iStart = m_iIdx;
    int32_t i = iStart;
    while (i <= m_iLineLen && IsTokenRunUnit(m_pLine[i - 1]))
        ++i;
    p_wsToken.append(m_pLine + (iStart - 1), static_cast<size_t>(i - iStart));
    m_iIdx = i;
    // N'...': the prefix and its literal are one token.
    if (i == iStart && c == u'N' && PeekCode() == u'\'')
        ReadDelimitedChars(p_wsToken, u'\'');
}

void TQVParser::ReadToken(WideString& p_wsWhite, int32_t& p_iTokensRead, WideString& p_wsResult,
                          bool p_bPeek) {
    ReadWhiteSpace(p_wsWhite, p_iTokensRead);
    if (MayStartComment())
        SkipComments();
    if (p_iTokensRead == 0) {
        m_oWhitespaceText = p_wsWhite;
        // Whitespace and comments before the first token stay consumed, even by a peek.
        if (p_bPeek)
            MarkIndex();
    }
    const bool bCapture = m_bTokenCapture && !p_bPeek;
    if (bCapture) {
        if (m_bTokenCaptureIgnoreWhitespace)
            m_bTokenCaptureIgnoreWhitespace = false;
        else if (!m_bPauseCapture)
            m_wsTokenCaptureText += m_oWhitespaceText;
    }
    if (p_iTokensRead == 0 && p_wsResult.empty()) {
        // The first token goes straight into the result.
        ReadTokenText(p_wsResult);
        if (bCapture && !m_bPauseCapture)
            m_wsTokenCaptureText += p_wsResult;
        ++p_iTokensRead;
        return;
    }
    WideString& wsToken = m_wsScratchToken;
    wsToken.clear();
    ReadTokenText(wsToken);
    if (bCapture && !m_bPauseCapture)
        m_wsTokenCaptureText += wsToken;
    ++p_iTokensRead;
    if (p_iTokensRead > 1 && !wsToken.empty() && HoldsBlankOrLineBreak(p_wsWhite))
        p_wsResult += u' ';
    p_wsResult += wsToken;
}

// The get right after a one-token peek: the peek already consumed the whitespace and
// comments before the token, so the get reads exactly the token the peek found.
inline bool TQVParser::TakePeekedToken() {
    if (!PeekedTokenIsNext())
        return false;
    ForgetPeekedToken();
    m_bWhitespaceBeforeToken = false;
    ClearWhitespace();
    const WideStringView wsText = m_oToken.m_wsText;
    if (m_bTokenCapture) {
        if (m_bTokenCaptureIgnoreWhitespace)
            m_bTokenCaptureIgnoreWhitespace = false;
        if (!m_bPauseCapture)
            m_wsTokenCaptureText += wsText;
    }
    // m_oToken is the peeked token, its place noted by the peek.
    if (m_oPeeked.m_bInLine)
        AccumulateLine(m_iIdx, m_oPeeked.m_iEndIdx);
    else
        AccumulateWide(wsText);
    m_iIdx = m_oPeeked.m_iEndIdx;
    m_iLastCharSize = 1;
    return true;
}

// The token a one-token peek found is the next one: nothing was read since, or only peeks of
// that same token.
bool TQVParser::PeekedTokenIsNext() const {
    return m_oPeeked.m_iGeneration == m_iLineGeneration && m_oPeeked.m_iStartIdx == m_iIdx;
}

// At level 0 (where every character of the line stands for itself) the token that starts at
// the current index, when it ends on the current line: its end index, else 0. An identifier
// run, one other character, or a delimited token closed before the line break.
inline int32_t TQVParser::TokenEndOnLine(TQVTokenKind& p_kKind) const {
    if (m_iEmbeddedStringLevel > 0 || m_iIdx > m_iLineLen)
        return 0;
    const int32_t iLast = m_iLineLen - 2;  // the line's own CR LF follows this index
    int32_t i = m_iIdx;
    const char16_t c = m_pLine[i - 1];
    const uint8_t iKind = c >= 256 ? static_cast<uint8_t>(kUnitWord) : c_aUnitClasses[c];
    if (iKind == kUnitWhite)
        return 0;
    char16_t cClose = 0;
    if (iKind == kUnitOther) {
        p_kKind = tkOperator;
        return i + 1;
    }
    if (iKind == kUnitDelimiter) {
        cClose = c == u'[' ? u']' : c;
        p_kKind = c == u'\'' ? tkString : tkQuotedIdentifier;
    } else {
        // The run needs no bound: the line's CR LF ends it.
        ++i;
        while (IsTokenRunUnit(m_pLine[i - 1]))
            ++i;
        if (i != m_iIdx + 1 || c != u'N' || m_pLine[i - 1] != u'\'') {
            // A word: GO is told by ClassifyToken, whose check of its line is rare.
            p_kKind = c >= u'0' && c <= u'9' ? tkNumber : i - m_iIdx == 2 ? tkEnd
                                                                          : TQVToken::tkWordNotLookedUp;
            return i;
        }
        cClose = u'\'';  // N'...'
        p_kKind = tkNString;
    }
    // i is at the opening character. Literals of row data are long: eight units at a time up
    // to the next closing character.
    const __m128i oClose = _mm_set1_epi16(static_cast<short>(cClose));
    for (++i; i <= iLast; ++i) {
        while (i + 7 <= iLast) {
            const __m128i oUnits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_pLine + (i - 1)));
            const int iMask = _mm_movemask_epi8(_mm_cmpeq_epi16(oUnits, oClose));
            if (iMask != 0) {
                i += __builtin_ctz(static_cast<unsigned>(iMask)) / 2;
                break;
            }
            i += 8;
        }
        if (i > iLast)
            break;
        if (m_pLine[i - 1] != cClose)
            continue;
        if (i + 1 <= iLast && m_pLine[i] == cClose) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return 0;
}

// What the token in m_oToken is, from its text: its first character tells all but a word's
// keyword, which the keyword table tells when asked. GO is the batch separator alone on its
// line, and the token's line is the current one. (No unit but these four folds to G or O.)
inline void TQVParser::ClassifyToken(TQVToken& p_oToken) const {
    const WideStringView ws = p_oToken.m_wsText;
    p_oToken.m_kKeyword = kwNone;
    if (ws.empty()) {
        p_oToken.m_kKind = tkEnd;
        return;
    }
    const char16_t c = ws[0];
    const uint8_t iClass = c >= 256 ? static_cast<uint8_t>(kUnitWord) : c_aUnitClasses[c];
    if (iClass != kUnitWord) {
        p_oToken.m_kKind = iClass != kUnitDelimiter ? tkOperator : c == u'\'' ? tkString
                                                                              : tkQuotedIdentifier;
        return;
    }
    if (c >= u'0' && c <= u'9') {
        p_oToken.m_kKind = tkNumber;
        return;
    }
    if (c == u'N' && ws.size() >= 2 && ws[1] == u'\'') {
        p_oToken.m_kKind = tkNString;
        return;
    }
    // GO is told now: whether it stands alone depends on the line it is read from.
    if (ws.size() == 2 && (c == u'G' || c == u'g') && (ws[1] == u'O' || ws[1] == u'o')) {
        p_oToken.m_kKeyword = kwGO;
        p_oToken.m_kKind = IsBatchSeparatorLine(CurrentRow().Line()) ? tkGo : tkKeyword;
        return;
    }
    p_oToken.m_kKind = TQVToken::tkWordNotLookedUp;
}

// The kind TokenEndOnLine told (tkEnd: none, or a word of two units, which may be GO), else
// the kind from the text.
inline void TQVParser::SetTokenKind(TQVTokenKind p_kKind) {
    if (p_kKind == tkEnd) {
        ClassifyToken(m_oToken);
        return;
    }
    m_oToken.m_kKind = p_kKind;
    m_oToken.m_kKeyword = kwNone;
}

// Whitespace from the current index over the line's own CR LF (which ends every buffered
// line). Most whitespace over a line end is that CR LF and the next line's indent: neither is
// copied into the whitespace text unless asked for.
void TQVParser::TakeWhiteSpaceOverLineEnd() {
    const auto iTail = static_cast<size_t>(m_iLineLen + 1 - m_iIdx);
    // Mostly the CR LF alone, which needs no copy.
    if (iTail > 2)
        std::copy_n(m_pLine + (m_iIdx - 1), iTail - 2, m_aWhitespaceTail.data());
    AccumulateLine(m_iIdx, m_iLineLen + 1);
    m_iIdx = m_iLineLen + 1;
    m_bWhitespaceInLine = false;
    m_bWhitespaceBeforeToken = true;
    ReadNextLine();
    int32_t i = m_iIdx;
    if (i <= m_iLineLen) {
        // The run needs no bound: the line's CR LF ends it.
        while (IsBlankUnit(m_pLine[i - 1]))
            ++i;
        if (m_pLine[i - 1] != u'\r' && m_pLine[i - 1] != u'\'') {
            m_wsWhitespaceInLine = WideStringView(m_pLine + (m_iIdx - 1), static_cast<size_t>(i - m_iIdx));
            m_iWhitespaceTailLength = iTail;
            m_bWhitespaceInLine = true;
            AccumulateLine(m_iIdx, i);
            m_iIdx = i;
            m_iLastCharSize = 1;
            return;
        }
    }
    // A blank line, a quote, or the end: the rest goes the long way.
    m_iWhitespaceTailLength = iTail;
    m_oWhitespaceText.clear();
    AppendWhitespaceTail(m_oWhitespaceText);
    TakeWhiteSpace(m_oWhitespaceText, true);
}

// One token: the whitespace and comments before it consumed and accumulated, the token
// consumed, captured and accumulated too unless p_bPeek. The text is valid until the next read.
const TQVToken& TQVParser::ReadOneToken(bool p_bPeek) {
    ForgetPeekedToken();
    m_bWhitespaceBeforeToken = false;
    // Mostly blanks of the current line and then a plain character: taken here as the
    // character layer would take them, the whitespace kept as a stretch of the line.
    int32_t i = m_iIdx;
    char16_t cNext = u'\r';
    if (i <= m_iLineLen) {
        // The run needs no bound: the line's CR LF ends it.
        while (IsBlankUnit(m_pLine[i - 1]))
            ++i;
        cNext = m_pLine[i - 1];
    }
    bool bMayStartComment = true;
    if (cNext != u'\r' && cNext != u'\'') {
        bMayStartComment = cNext == u'/' || cNext == u'-';
        m_wsWhitespaceInLine = WideStringView(m_pLine + (m_iIdx - 1), static_cast<size_t>(i - m_iIdx));
        m_bWhitespaceInLine = true;
        m_iWhitespaceTailLength = 0;
        if (i > m_iIdx) {
            m_bWhitespaceBeforeToken = true;
            AccumulateLine(m_iIdx, i);
            m_iIdx = i;
        }
        m_iLastCharSize = 1;
    } else if (i == m_iLineLen - 1 && m_pLine[i - 1] == u'\r' &&
               static_cast<size_t>(m_iLineLen + 1 - m_iIdx) <= c_iWhitespaceTailMax) {
        TakeWhiteSpaceOverLineEnd();
    } else {
        m_bWhitespaceInLine = false;
        m_oWhitespaceText.clear();
        TakeWhiteSpace(m_oWhitespaceText, true);
        if (!m_oWhitespaceText.empty())
            m_bWhitespaceBeforeToken = true;
    }
    if (bMayStartComment && MayStartComment())
        SkipComments();
    if (p_bPeek) {
        // Whitespace and comments before the token stay consumed, even by a peek.
        TrimBuffers();
        NoteTokenPlace();
        WideStringView wsToken;
        TQVTokenKind kKind = tkEnd;
        int32_t iEndIdx = TokenEndOnLine(kKind);
        const int32_t iStartIdx = m_iIdx;
        bool bCacheable = true;
        const bool bInLine = iEndIdx > 0;
        if (iEndIdx > 0) {
            wsToken = WideStringView(m_pLine + (iStartIdx - 1), static_cast<size_t>(iEndIdx - iStartIdx));
            m_iLastCharSize = 1;
        } else {
            MarkIndex();
            m_oPeeked.m_wsToken.clear();
            ReadTokenChars(m_oPeeked.m_wsToken);
            wsToken = m_oPeeked.m_wsToken;
            // Only a token that ends on the line it began on is kept for the get that follows.
            bCacheable = m_iRowIdx == m_oMarkedIndexes.back().m_iRow;
            iEndIdx = m_iIdx;
            RecallIndex();
        }
        m_oToken.m_wsText = wsToken;
        SetTokenKind(kKind);
        if (bCacheable) {
            m_oPeeked.m_iGeneration = m_iLineGeneration;
            m_oPeeked.m_iStartIdx = m_iIdx;
            m_oPeeked.m_iEndIdx = iEndIdx;
            m_oPeeked.m_iLastCharSize = m_iLastCharSize;
            m_oPeeked.m_bInLine = bInLine;
        }
        return m_oToken;
    }
    if (m_bTokenCapture) {
        if (m_bTokenCaptureIgnoreWhitespace)
            m_bTokenCaptureIgnoreWhitespace = false;
        else if (!m_bPauseCapture)
            m_wsTokenCaptureText += WhitespaceView();
    }
    NoteTokenPlace();
    WideStringView wsToken;
    TQVTokenKind kKind = tkEnd;
    const int32_t iEndIdx = TokenEndOnLine(kKind);
    if (iEndIdx > 0) {
        wsToken = WideStringView(m_pLine + (m_iIdx - 1), static_cast<size_t>(iEndIdx - m_iIdx));
        AccumulateLine(m_iIdx, iEndIdx);
        m_iIdx = iEndIdx;
        m_iLastCharSize = 1;
    } else {
        m_wsScratchToken.clear();
        ReadTokenChars(m_wsScratchToken);
        wsToken = m_wsScratchToken;
        AccumulateWide(wsToken);
    }
    if (m_bTokenCapture && !m_bPauseCapture)
        m_wsTokenCaptureText += wsToken;
    m_oToken.m_wsText = wsToken;
    SetTokenKind(kKind);
    return m_oToken;
}

const TQVToken& TQVParser::PeekNextToken() {
    if (PeekedTokenIsNext() && (m_iRowIdx == 0 || !m_oMarkedIndexes.empty())) {
        // Peeking the same token again reads nothing new: no whitespace, no comment.
        m_bWhitespaceBeforeToken = false;
        ClearWhitespace();
        m_iLastCharSize = m_oPeeked.m_iLastCharSize;
        return m_oToken;
    }
    return ReadOneToken(true);
}

const TQVToken& TQVParser::GetNextToken() {
    if (TakePeekedToken())
        return m_oToken;
    return ReadOneToken(false);
}

inline bool TQVParser::TakePlainTokenOnLine(WideString& p_wsText) {
    if (m_iRowIdx != 0 || m_iEmbeddedStringLevel != 0 || m_bTokenCapture || !m_oMarkedIndexes.empty() ||
        m_iIdx > m_iLineLen)
        return false;
    const int32_t iFrom = m_iIdx;
    int32_t i = iFrom;
    // The run needs no bound: the line's CR LF ends it.
    while (i <= m_iLineLen && IsBlankUnit(m_pLine[i - 1]))
        ++i;
    const char16_t c = m_pLine[i - 1];
    if (c == u'\r' || c == u'/' || c == u'-')
        return false;
    m_iIdx = i;
    TQVTokenKind kKind = tkEnd;
    const int32_t iEndIdx = TokenEndOnLine(kKind);
    // A word of two units may be the batch separator: the long way tells.
    if (iEndIdx == 0 || (kKind == tkEnd && (c == u'G' || c == u'g'))) {
        m_iIdx = iFrom;
        return false;
    }
    // The one blank before the token: the line's own when it is a blank, so that both go in
    // one append.
    int32_t iTextFrom = i;
    if (i > iFrom && !p_wsText.empty()) {
        if (m_pLine[i - 2] == u' ')
            --iTextFrom;
        else
            p_wsText += u' ';
    }
    p_wsText.append(m_pLine + (iTextFrom - 1), static_cast<size_t>(iEndIdx - iTextFrom));
    AccumulateLine(iFrom, iEndIdx);
    m_iIdx = iEndIdx;
    m_iLastCharSize = 1;
    ForgetPeekedToken();
    m_bWhitespaceBeforeToken = false;
    ClearWhitespace();
    return true;
}

void TQVParser::AppendTokensToBatchEnd(WideString& p_wsText) {
    for (;;) {
        if (TakePlainTokenOnLine(p_wsText))
            continue;
        const TQVToken& oToken = PeekNextToken();
        if (oToken.EndsBatch())
            return;
        const WideStringView wsToken = oToken.m_wsText;
        if (m_bWhitespaceBeforeToken && !p_wsText.empty() && !EndOfLine())
            p_wsText += u' ';
        p_wsText += wsToken;
        GetNextToken();
    }
}

WideString TQVParser::ReadTokens(int32_t p_iTokens, bool p_bPeek) {
    ForgetPeekedToken();
    m_bWhitespaceBeforeToken = false;
    ClearWhitespace();
    WideString wsResult;
    if (p_iTokens <= 0)
        return wsResult;
    int32_t iTokensRead = 0;
    for (int32_t i = 0; i < p_iTokens; ++i)
        ReadToken(m_wsScratchWhite, iTokensRead, wsResult, p_bPeek);
    if (!p_bPeek) {
        AccumulateWide(wsResult);
        return wsResult;
    }
    RecallIndex();
    return wsResult;
}

WideString TQVParser::GetWideToken() { return WideString(GetToken()); }
void TQVParser::SkipWideToken() { GetToken(); }
WideString TQVParser::PeekWideToken() { return WideString(PeekToken()); }
WideString TQVParser::PeekNTokensWide(int32_t p_iTokens) {
    if (p_iTokens == 1)
        return WideString(PeekToken());
    return ReadTokens(p_iTokens, true);
}

const TQVToken& TQVParser::ReadRawToken(bool p_bPeek) {
    ClearWhitespace();
    TakeWhiteSpace(m_oWhitespaceText);
    AccumulateWide(m_oWhitespaceText);
    if (p_bPeek)
        MarkIndex();
    m_oRawToken.m_oPlace = {CurrentLineNumber(), m_iIdx};
    m_wsRawText.clear();
    const bool bComment = MayStartComment() && (ReadBlockComment(m_wsRawText) || ReadLineComment(m_wsRawText));
    if (!bComment)
        ReadTokenChars(m_wsRawText);
    m_oRawToken.m_wsText = m_wsRawText;
    if (bComment) {
        m_oRawToken.m_kKind = tkComment;
        m_oRawToken.m_kKeyword = kwNone;
    } else {
        ClassifyToken(m_oRawToken);
    }
    if (p_bPeek)
        RecallIndex();
    else
        AccumulateWide(m_wsRawText);
    return m_oRawToken;
}

// ---- constants ---------------------------------------------------------------------------

WideString TQVParser::GetWideConstant(bool p_bProcessEmbeddedQuotes) {
    return GetWideConstant(p_bProcessEmbeddedQuotes, true);
}

// A number (-12.5), a string ('it''s') or a Unicode string (N'it''s'); a single character
// that can start neither, such as "(", is a constant of its own. Comments are not skipped.
WideString TQVParser::GetWideConstant(bool p_bProcessEmbeddedQuotes, bool p_bPreserveOutsideQuotes) {
    WideString wsWhite;
    TakeWhiteSpace(wsWhite);
    AccumulateWide(wsWhite);

    WideString wsValue;
    WideString wsRaw;
    bool bFirst = true;
    bool bInQuote = false;
    bool bAfterN = false;
    while (!EndOfFile()) {
        const int c = PeekCode();
        if (c == kCharEmpty || (!bFirst && AtBatchSeparatorLine()))
            break;
        if (!bInQuote && !bAfterN) {
            if (IsWhiteCode(c))
                break;
            if (!bFirst && !IsIdentifierCode(c) && !IsConstantCode(c))
                break;
        }
        bAfterN = false;
        if (bFirst && c == u'N')
            bAfterN = true;  // N'...' is one constant: the next character is taken whatever it is
        if (c == u'-' && !bFirst && !bInQuote)
            break;  // a minus after the first character ends the constant before it
        bFirst = false;
        if (c == u'\'')
            bInQuote = !bInQuote;
        AppendCode(wsValue, c);
        AppendCode(wsRaw, c);
        SkipCode();
        if (!bInQuote && c == u'\'' && PeekCode() == u'\'') {
            // A doubled quote inside the string.
            bInQuote = true;
            SkipCode();
            wsRaw += u'\'';
            if (!p_bProcessEmbeddedQuotes)
                wsValue += u'\'';
        }
        if (!bInQuote && !IsIdentifierCode(c) && !IsConstantCode(c))
            break;
    }
    AccumulateWide(wsRaw);
    // A constant is part of the captured text as written, like any token.
    if (m_bTokenCapture) {
        if (m_bTokenCaptureIgnoreWhitespace)
            m_bTokenCaptureIgnoreWhitespace = false;
        else if (!m_bPauseCapture)
            m_wsTokenCaptureText += wsWhite;
        if (!m_bPauseCapture)
            m_wsTokenCaptureText += wsRaw;
    }

    if (p_bPreserveOutsideQuotes)
        return wsValue;
    const size_t n = wsValue.size();
    if (n >= 3 && wsValue[0] == u'N' && wsValue[1] == u'\'' && wsValue[n - 1] == u'\'')
        return wsValue.substr(2, n - 3);
    if (n >= 2 && wsValue[0] == u'\'' && wsValue[n - 1] == u'\'')
        return wsValue.substr(1, n - 2);
    return wsValue;
}

// ---- token capture and nesting -----------------------------------------------------------

void TQVParser::StartTokenCapture(TTokenCaptureOption p_kTokenCaptureOption) {
    m_bTokenCapture = true;
    m_bPauseCapture = false;
    m_bTokenCaptureIgnoreWhitespace = p_kTokenCaptureOption == tcoExcludePrecedingWhitespace;
    if (p_kTokenCaptureOption == tcoIncludePrecedingWhitespace)
        m_wsTokenCaptureText = WhitespaceView();
    else
        m_wsTokenCaptureText.clear();
}

void TQVParser::AppendToTokenCapture(const WideString& p_wsText) { m_wsTokenCaptureText += p_wsText; }

void TQVParser::StartEmbeddedString() {
    FlushAccumulatedRun();
    ++m_iEmbeddedStringLevel;
    ++m_iLineGeneration;  // a token peeked at the level before is read another way at this one
    m_oText->SetEmbeddedQuoteLevel(m_iEmbeddedStringLevel);
}

bool TQVParser::OpenEmbeddedLiteral(bool p_bUnicodeOnly) {
    const WideString wsNext = PeekWideToken();
    if (!IsStringLiteralToken(wsNext) || (p_bUnicodeOnly && wsNext[0] == u'\''))
        return false;
    ForgetPeekedToken();
    if (wsNext[0] != u'\'') {
        AccumulateWide(WideString(1, wsNext[0]));
        SkipCode();
    }
    AccumulateWide(WideStringView(u"'", 1));
    SkipCode();
    StartEmbeddedString();
    return true;
}

void TQVParser::CloseEmbeddedLiteral() {
    EndEmbeddedString();
    ForgetPeekedToken();
    if (PeekCode() == u'\'') {
        SkipCode();
        AccumulateWide(WideStringView(u"'", 1));
    }
}

bool TQVParser::IsBatchSeparator(WideStringView p_wsToken) const {
    // No unit but these four folds to G or O, so this is the case-blind comparison with GO.
    return p_wsToken.size() == 2 && (p_wsToken[0] == u'G' || p_wsToken[0] == u'g') &&
           (p_wsToken[1] == u'O' || p_wsToken[1] == u'o') && IsBatchSeparatorLine(CurrentRow().Line());
}

void TQVParser::EndEmbeddedString() {
    FlushAccumulatedRun();
    --m_iEmbeddedStringLevel;
    ++m_iLineGeneration;
    m_oText->SetEmbeddedQuoteLevel(m_iEmbeddedStringLevel);
    if (m_iEmbeddedStringLevel < 0)
        throw EQVParseError(u"Embedded string level below zero: " + IntToWide(m_iEmbeddedStringLevel));
}

// ---- line text ---------------------------------------------------------------------------

WideString TQVParser::ParsedLineText() const {
    const WideStringView wsLine = CurrentRow().Line();
    const size_t n = std::min(wsLine.size(), static_cast<size_t>(m_iIdx > 0 ? m_iIdx - 1 : 0));
    return WideString(wsLine.substr(0, n));
}

WideString TQVParser::GetParsedLineTextExcept(int32_t p_iNChars) {
    WideString ws = ParsedLineText();
    if (p_iNChars <= 0)
        return ws;
    if (static_cast<size_t>(p_iNChars) >= ws.size())
        return WideString();
    ws.resize(ws.size() - static_cast<size_t>(p_iNChars));
    return ws;
}

void TQVParser::SetWhiteSpaceTextAsWideString(const WideString& p_wsText) {
    m_bWhitespaceInLine = false;
    m_oWhitespaceText = p_wsText;
}

}  // namespace qv
