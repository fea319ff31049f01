// The character and token reader underneath the T-SQL statement parser. It reads a script
// line by line on demand, keeps only the lines it may have to read again (from the outermost
// saved position on), treats blanks, line breaks and both kinds of comment (block comments
// nest) as separators, hands out tokens one at a time or several at once for look-ahead, and
// can collect every consumed character (the statement's source text) and a chosen stretch of
// tokens. A string literal ('...' or N'...'), a bracketed name ([...]) and a double-quoted
// name ("...") are each one token, written exactly as in the script: nothing inside them is
// a comment, a keyword or a batch separator. The batch separator is the word GO standing
// alone on its line (IsBatchSeparatorLine); no token or comment reaches over such a line.
// It has no grammar and reports no bad SQL; its only errors are misuse of its own position
// stack and nesting level (EQVParseError). The statement parser words every message.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "QVCommonExceptions.h"
#include "QVKRV_Keywords.h"
#include "QVKRV_ScriptParserIntf.h"
#include "QVKRV_StringBuilder.h"
#include "QVText.h"

namespace qv {

class TQVCustomLineReaderWriter;
class TQVTextFile;

// Misuse of the tokenizer's position stack or nesting level.
class EQVParseError : public EQVException {
public:
    using EQVException::EQVException;
};

// What the line reader said about one buffered line.
struct TQVBufferRowInfo {
    bool m_bContainsUnicodeChars = false;
};

// A saved position: 0-based line index into the buffered lines, 1-based character index.
struct TQVMarkedIndexInfo {
    int32_t m_iRow = 0;
    int32_t m_iIdx = 1;
};

// Where a token begins in the script: its 1-based line and character column (0: not known).
struct TQVTokenPlace {
    int32_t m_iLine = 0;
    int32_t m_iColumn = 0;
};

// What a token is, told once by the tokenizer as it reads the token.
enum TQVTokenKind : std::uint8_t {
    tkEnd = 0,           // nothing more here: the end of the input, or of nested text
    tkIdentifier,        // a word that is no keyword: a name, @variable, #temp
    tkQuotedIdentifier,  // [name] or "name"
    tkKeyword,           // a word of the keyword list
    tkNumber,            // a word that begins with a digit
    tkString,            // '...'
    tkNString,           // N'...'
    tkOperator,          // any other single character: ( ) , . ; = < ...
    tkGo,                // the batch separator: GO alone on its line
    tkComment,           // -- to the line break, or /* ... */: only a raw read hands one out
};
// The ordinary reads pass over comments (they stay in the statement's text); the raw reads,
// which skip none, hand a comment out whole as one token.

// One token as the tokenizer handed it out: its kind, the keyword it is (kwNone but for
// keywords and GO), its text as written and where it begins. The text stays valid until the
// next read. Whether a word is a keyword is looked up when first asked.
class TQVToken {
public:
    TQVTokenKind Kind() const {
        if (m_kKind == tkWordNotLookedUp)
            LookUp();
        return m_kKind;
    }
    TQVKeyword Keyword() const {
        if (m_kKind == tkWordNotLookedUp)
            LookUp();
        return m_kKeyword;
    }
    WideStringView Text() const { return m_wsText; }
    const TQVTokenPlace& Place() const { return m_oPlace; }

    // The word p_kKeyword in any case (GO too, alone on its line or not).
    bool Is(TQVKeyword p_kKeyword) const { return Keyword() == p_kKeyword; }
    // The single character p_c that is no word, literal or name: "(", ",", ";" ...
    bool IsOperator(char16_t p_c) const { return m_kKind == tkOperator && m_wsText[0] == p_c; }
    bool IsEnd() const { return m_kKind == tkEnd; }
    bool IsGo() const { return m_kKind == tkGo; }
    bool IsComment() const { return m_kKind == tkComment; }
    // The end or the batch separator: where a statement's tokens stop.
    bool EndsBatch() const { return m_kKind == tkEnd || m_kKind == tkGo; }
    // An identifier or a keyword: most keywords may name an object or a column.
    bool IsWord() const {
        return m_kKind == tkWordNotLookedUp || m_kKind == tkIdentifier || m_kKind == tkKeyword;
    }

private:
    friend class TQVParser;
    // The kind of a word whose keyword is not looked up yet; Kind() never gives it.
    static constexpr TQVTokenKind tkWordNotLookedUp = static_cast<TQVTokenKind>(0xFF);
    void LookUp() const {
        m_kKeyword = LookUpKeyword(m_wsText);
        m_kKind = m_kKeyword == kwNone ? tkIdentifier : tkKeyword;
    }

    mutable TQVTokenKind m_kKind = tkEnd;
    mutable TQVKeyword m_kKeyword = kwNone;
    WideStringView m_wsText;
    TQVTokenPlace m_oPlace;
};

// The line (with or without its line break) separates two batches: it holds the word GO
// (in any case) and nothing else but blanks, tabs and line breaks. The one rule for the
// script reader and for splitting change scripts into batches.
bool IsBatchSeparatorLine(std::u16string_view p_wsLine);

// A token the tokenizer handed out is a string literal: '...' or N'...' (only a capital N
// is the Unicode prefix).
bool IsStringLiteralToken(WideStringView p_wsToken);
// A bracketed name [...] or a double-quoted name "...", as one token.
bool IsDelimitedNameToken(WideStringView p_wsToken);
// The content of a delimited token, its delimiters (and an N prefix) removed and each
// doubled closing character made one: 'it''s' gives it's, [a]]b] gives a]b.
WideString DelimitedTokenContent(WideStringView p_wsToken);

// How ReadBalancedSpan reads a span: what the batch separator and a ")" the span did not
// open do to it, and whether its tokens are peeked or taken one by one.
struct TQVSpanRules {
    enum TGo : std::uint8_t {
        goEnds,         // GO ends the span wherever it stands
        goEndsOutside,  // GO ends the span outside its own parentheses; inside them it is read on
        goReadOn,       // GO is read as any other token: only the end ends the span
    };
    TGo m_kGo = goEnds;
    // Each token is consumed before it is judged, as a run of plain gets reads it (a token
    // capture holds each with the whitespace before it), so the token that ends the span is
    // consumed as well. Otherwise each token is peeked first and the one that ends it is left.
    bool m_bTakeEach = false;
    // A ")" that no "(" of the span opened is read on, the depth falling below zero;
    // otherwise it ends the span.
    bool m_bReadOnPastClose = false;
};

// The stop of a balanced span that only its rules end.
struct TQVNoSpanStop {
    bool operator()(const TQVToken&) const { return false; }
};

enum TTokenCaptureOption { tcoIncludePrecedingWhitespace = 0,
                           tcoExcludePrecedingWhitespace = 1 };

// Invariants:
// - the current line is m_oBuffers[m_iRowIdx]; every buffered line ends with CR LF, whatever
//   line break (or none) the file had;
// - with no saved position the buffer holds only lines from the current one on, but for
//   lines passed while lines read before are read again, which the next trim drops;
// - a character handed out by the character layer is one character, the pair CR LF, one
//   quote standing for a whole quote run of an embedded string, or the empty text, which
//   means nothing more can be read here (end of file or end of the embedded string).
class TQVParser {
public:
    // p_oTextFile: a line reader the caller keeps (not freed here), or none, in which case the
    // parser owns a text file of its own that also counts a lone LF as a line break.
    explicit TQVParser(TQVCustomLineReaderWriter* p_oTextFile = nullptr);
    virtual ~TQVParser();
    TQVParser(const TQVParser&) = delete;
    TQVParser& operator=(const TQVParser&) = delete;

    // Called by the line reader while it reads a line holding a character above the ANSI
    // range: the line as read so far, its 1-based number, the character's 1-based position.
    virtual void DoUnicodeCharFound(const WideString& p_wsLine, int32_t p_iLineNumber,
                                    int32_t p_iCharIndex);

    // Opens the file (errors of the reader pass through unchanged); calls p_pSetPos with 0;
    // p_bUnicode tells whether the file is UTF-16.
    virtual void BeginParse(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                            const TSetIntProc& p_pSetMax, bool& p_bUnicode);
    // Closes the reader and takes its ContainsUnicodeChars.
    virtual void EndParse();

    // ---- tokens (every read returns the empty text at the end of the input)
    WideString GetWideToken();
    // Consumes the next token exactly as GetWideToken does, without handing it out.
    void SkipWideToken();
    WideString PeekWideToken();
    // As GetWideToken and PeekWideToken, the token's text valid until the next read.
    WideStringView GetToken() { return GetNextToken().m_wsText; }
    WideStringView PeekToken() { return PeekNextToken().m_wsText; }
    // The next token with its kind and place, consumed or not; valid until the next read.
    const TQVToken& GetNextToken();
    const TQVToken& PeekNextToken();
    // The next token is the keyword (or the operator character): true, and it is consumed;
    // otherwise false, and it is only peeked.
    bool SkipIf(TQVKeyword p_kKeyword) {
        if (!PeekNextToken().Is(p_kKeyword))
            return false;
        GetNextToken();
        return true;
    }
    bool SkipIfOperator(char16_t p_c) {
        if (!PeekNextToken().IsOperator(p_c))
            return false;
        GetNextToken();
        return true;
    }
    // Reads tokens while counting the parentheses opened among them, up to the first token
    // that is no part of the span: the end, the batch separator (as p_oRules says), a ")"
    // that no "(" of the span opened (unless the rules read on past it), or a token p_pStop
    // accepts. p_pStop(token) is asked outside the span's own parentheses, p_pStop(token,
    // depth) at every depth (0 outside them, below 0 past a ")" read on); neither is asked
    // for a ")" and neither may read tokens itself. Each token of the span is handed to
    // p_pEach while the tokenizer still reports the whitespace before it. Gives the token
    // that ended the span, left unread unless the rules take each token.
    template <class TStop, class TEach>
    const TQVToken& ReadBalancedSpan(const TQVSpanRules& p_oRules, TStop p_pStop, TEach p_pEach) {
        int32_t iDepth = 0;
        for (;;) {
            const TQVToken& oToken = p_oRules.m_bTakeEach ? GetNextToken() : PeekNextToken();
            if (oToken.IsEnd())
                return oToken;
            if (oToken.IsGo() && (p_oRules.m_kGo == TQVSpanRules::goEnds ||
                                  (p_oRules.m_kGo == TQVSpanRules::goEndsOutside && iDepth <= 0)))
                return oToken;
            if (oToken.IsOperator(u')')) {
                if (iDepth <= 0 && !p_oRules.m_bReadOnPastClose)
                    return oToken;
                --iDepth;
            } else {
                if constexpr (std::is_invocable_r_v<bool, TStop&, const TQVToken&, int32_t>) {
                    if (p_pStop(oToken, iDepth))
                        return oToken;
                } else if (iDepth <= 0 && p_pStop(oToken)) {
                    return oToken;
                }
                if (oToken.IsOperator(u'('))
                    ++iDepth;
            }
            p_pEach(oToken);
            if (!p_oRules.m_bTakeEach)
                GetNextToken();
        }
    }
    template <class TStop, class TEach>
    const TQVToken& ReadBalancedSpan(TStop p_pStop, TEach p_pEach) {
        return ReadBalancedSpan(TQVSpanRules(), p_pStop, p_pEach);
    }
    template <class TStop>
    const TQVToken& SkipBalancedSpan(const TQVSpanRules& p_oRules, TStop p_pStop) {
        return ReadBalancedSpan(p_oRules, p_pStop, [](const TQVToken&) {});
    }
    template <class TStop>
    const TQVToken& SkipBalancedSpan(TStop p_pStop) {
        return SkipBalancedSpan(TQVSpanRules(), p_pStop);
    }
    // The next p_iTokens tokens joined (one blank where a blank or line break stood between
    // them), not consumed.
    WideString PeekNTokensWide(int32_t p_iTokens);
    // Every token from the next one up to the batch separator or the end (neither consumed),
    // appended to p_wsText, each after one blank where whitespace stood before it (none
    // while p_wsText is empty): comments and line layout are left out. Reads as a run of
    // peeks, each token taken after its peek, would.
    void AppendTokensToBatchEnd(WideString& p_wsText);
    // One token without comment skipping: a comment that begins here is one token of the
    // kind tkComment, its text as written (not the whitespace after it). Valid until the
    // next raw read; the ordinary reads and LastToken are not touched.
    const TQVToken& GetRawToken() { return ReadRawToken(false); }
    const TQVToken& PeekRawToken() { return ReadRawToken(true); }
    WideString GetRawWideToken() { return WideString(GetRawToken().Text()); }
    WideString PeekRawWideToken() { return WideString(PeekRawToken().Text()); }
    // A literal constant: number, string or N'...' string. p_bProcessEmbeddedQuotes: a
    // doubled quote inside the string gives one quote; p_bPreserveOutsideQuotes false strips
    // the outer quotes (and the N).
    WideString GetWideConstant(bool p_bProcessEmbeddedQuotes, bool p_bPreserveOutsideQuotes);
    WideString GetWideConstant(bool p_bProcessEmbeddedQuotes);

    // The token just read or peeked is the batch separator: GO alone on its line.
    bool IsBatchSeparator(WideStringView p_wsToken) const;
    // The token last read or peeked one at a time (GetNextToken, PeekNextToken and the forms
    // that give its text).
    const TQVToken& LastToken() const { return m_oToken; }

    // ---- position
    bool EndOfLine();
    // The reader is at its end and nothing buffered is left to read.
    bool EndOfFile();
    bool InWhiteSpace();
    void MarkIndex();
    void RecallIndex();  // EQVParseError when no position is saved
    void ForgetIndex();  // EQVParseError when no position is saved
    bool IndexesRemaining() const { return !m_oMarkedIndexes.empty(); }
    // Drops all buffered lines and saved positions; a fresh empty line at index 1 of line 0.
    void FlushBuffer();

    // ---- token capture
    void StartTokenCapture(TTokenCaptureOption p_kTokenCaptureOption);
    void StopTokenCapture() { m_bTokenCapture = false; }
    void PauseTokenCapture() { m_bPauseCapture = true; }
    void ResumeTokenCapture() { m_bPauseCapture = false; }
    void AppendToTokenCapture(const WideString& p_wsText);
    const WideString& TokenCaptureTextAsWideString() const { return m_wsTokenCaptureText; }

    // ---- nested string literals (statements executed from inside a quoted string)
    void StartEmbeddedString();
    void EndEmbeddedString();  // EQVParseError when the level falls below 0
    int32_t EmbeddedStringLevel() const { return m_iEmbeddedStringLevel; }
    // Opens the string literal that comes next (p_bUnicodeOnly: only N'...') so that the text
    // inside it is read as statements: its N and opening quote are consumed and the nesting
    // level raised. False when no such literal comes next (only whitespace and comments are
    // consumed then).
    bool OpenEmbeddedLiteral(bool p_bUnicodeOnly);
    // Lowers the nesting level and consumes the closing quote of the literal when it is next.
    void CloseEmbeddedLiteral();

    // The current line before the current index, less its last p_iNChars characters.
    WideString GetParsedLineTextExcept(int32_t p_iNChars);

    // ---- properties
    int32_t LineCount() const { return m_iLineCount; }
    // Where the token last read or peeked one at a time (GetToken, PeekToken and their wide
    // forms) begins.
    const TQVTokenPlace& LastTokenPlace() const { return m_oToken.m_oPlace; }
    bool WhiteSpaceBeforeToken() const { return m_bWhitespaceBeforeToken; }
    void SetWhiteSpaceBeforeToken(bool p_bValue) { m_bWhitespaceBeforeToken = p_bValue; }
    const WideString& WhiteSpaceTextAsWideString() const {
        if (m_bWhitespaceInLine)
            KeepWhitespace();
        return m_oWhitespaceText;
    }
    void SetWhiteSpaceTextAsWideString(const WideString& p_wsText);
    bool ContainsUnicodeChars() const { return m_bContainsUnicodeChars; }
    bool BlockContainsUnicode() const { return m_bBlockContainsUnicode; }
    WideString CurrentLineText() const { return WideString(CurrentRow().Line()); }
    WideString ParsedLineText() const;
    const WideString& FileName() const { return m_sFileName; }

protected:
    // ---- character layer used by the statement readers
    WideString PeekChar();
    WideString GetChar();
    void SkipChar();
    bool AtEndOfLastLine();
    void ClearBlockContainsUnicode() { m_bBlockContainsUnicode = false; }

    // The accumulated source text: the statement driver switches accumulation on for a whole
    // script and empties the text at every statement.
    bool AccumulateText() const { return m_bAccumulateText; }
    void SetAccumulateText(bool p_bValue) {
        FlushAccumulatedRun();
        m_bAccumulateText = p_bValue;
    }
    TQVTokenTextStringBuilder& Text() {
        FlushAccumulatedRun();
        return *m_oText;
    }
    TQVCustomLineReaderWriter* LineReader() const { return m_oFile; }

private:
    // One buffered line: the first m_iLength units of m_wsStore, which keeps its size (and
    // what lies beyond the line) from line to line, so that a longer line than the one before
    // is read into it without first filling the new units.
    // m_pView shows the line: in m_wsStore, or where it lies among the lines read ahead,
    // which are no copy.
    struct TQVBufferRow {
        WideString m_wsStore;
        const char16_t* m_pView = nullptr;
        uint32_t m_iLength = 0;  // the current line's length is an int32_t too
        TQVBufferRowInfo m_oInfo;
        WideStringView Line() const { return WideStringView(m_pView, m_iLength); }
    };
    static constexpr size_t c_iRowStoreLeast = 16;
    // The lines the parser's own text file gave at once, as long as they are ASCII ending with
    // CR LF (most lines of a script): widened once, one after the other, into a block that
    // the buffered lines show. While a position is saved the block is only added to, and a
    // full one is kept beside a new one; with none saved, when only the current line (about
    // to be replaced) is buffered, the block is read into again from its start.
    struct TQVLinesAhead {
        static constexpr size_t c_iUnits = size_t(1) << 15;
        std::unique_ptr<char16_t[]> m_pUnits;
        size_t m_iNext = 0;  // the first unit not handed out
        size_t m_iEnd = 0;   // the units read into the block
        // After a try that found no such line, the next is made at this line count, the
        // number of lines between them growing while the tries find none.
        static constexpr int32_t c_iRetryLinesLeast = 64;
        static constexpr int32_t c_iRetryLinesMost = 4096;
        int32_t m_iRetryLine = 0;
        int32_t m_iRetryLines = c_iRetryLinesLeast;
        std::vector<std::unique_ptr<char16_t[]>> m_oKept;
    };
    // The next line read ahead into the row; false when there is none, nor any more to read
    // ahead now (the reader then reads the next line itself).
    bool TakeLineAhead(TQVBufferRow& p_oRow);
    bool FillLinesAhead();

    // Character codes of the character layer; every other value is one UTF-16 unit.
    static constexpr int kCharEmpty = -1;
    static constexpr int kCharCrLf = 0x10000;

    // The character layer's hot path: a plain character of the current line at level 0 or
    // any character but a quote and a CR; everything else goes the long way.
    int PeekCode() {
        m_iLastCharSize = 1;
        if (m_iIdx <= m_iLineLen) {
            const char16_t c = m_pLine[m_iIdx - 1];
            if (c != u'\r' && c != u'\'')
                return c;
        }
        return PeekCodeSlow();
    }
    void SkipCode() {
        if (m_iLastCharSize == 1 && m_iIdx <= m_iLineLen && m_pLine[m_iIdx - 1] != u'\r') {
            ++m_iIdx;
            return;
        }
        SkipCodeSlow();
    }
    int PeekCodeSlow();
    void SkipCodeSlow();
    int GetCode() {
        int c = PeekCode();
        SkipCode();
        return c;
    }
    static bool IsWhiteCode(int p_iCode) {
        return p_iCode == u' ' || p_iCode == u'\t' || p_iCode == u'\r' || p_iCode == u'\n' ||
               p_iCode == kCharCrLf;
    }
    static void AppendCode(WideString& p_wsText, int p_iCode);
    static WideString CodeToText(int p_iCode);

    const TQVBufferRow& CurrentRow() const { return m_oBuffers[static_cast<size_t>(m_iRowIdx)]; }
    // The buffered lines are the last ones read, in order: the current one's number follows.
    int32_t CurrentLineNumber() const { return m_iCurrentLineNumber; }
    void NoteCurrentLineNumber() {
        m_iCurrentLineNumber = m_iLineCount - static_cast<int32_t>(m_oBuffers.size()) + 1 + m_iRowIdx;
    }
    void NoteTokenPlace() { m_oToken.m_oPlace = {CurrentLineNumber(), m_iIdx}; }
    // Sets the kind of m_oToken from its text, which is in place (the keyword of a word
    // other than GO is looked up when asked).
    void ClassifyToken(TQVToken& p_oToken) const;
    bool IndexBeyondLine() const { return m_iIdx > m_iLineLen; }
    // Points m_pLine and m_iLineLen at the current line; called after every change of the
    // buffered lines or of the current line.
    void SyncCurrentLine() {
        ++m_iLineGeneration;
        NoteCurrentLineNumber();
        const WideStringView wsLine = CurrentRow().Line();
        m_pLine = wsLine.data();
        m_iLineLen = static_cast<int32_t>(wsLine.size());
    }

    // The whitespace before the token as the token reader left it: a stretch of the current
    // line after the end of the line before (m_bWhitespaceInLine), or m_oWhitespaceText.
    WideStringView WhitespaceView() const {
        if (m_bWhitespaceInLine && m_iWhitespaceTailLength != 0)
            KeepWhitespace();
        return m_bWhitespaceInLine ? m_wsWhitespaceInLine : WideStringView(m_oWhitespaceText);
    }
    // Copies whitespace held as a stretch of the line (after the end of the line before) into
    // m_oWhitespaceText; called before the buffered lines change and by the accessors.
    void KeepWhitespace() const {
        m_oWhitespaceText.clear();
        AppendWhitespaceTail(m_oWhitespaceText);
        m_oWhitespaceText.append(m_wsWhitespaceInLine);
        m_bWhitespaceInLine = false;
    }
    void ClearWhitespace() {
        m_bWhitespaceInLine = false;
        m_oWhitespaceText.clear();
    }

    void InitBuffers();
    void ReadNextLine();
    template <class TReader>
    void ReadLineInto(TReader& p_oReader, TQVBufferRow& p_oRow);
    // Drops the lines before the current one when no position is saved.
    void TrimBuffers() {
        if (m_iRowIdx >= 1 && m_oMarkedIndexes.empty())  // mostly the first line: no look at the stack
            DropLinesBeforeCurrent();
    }
    void DropLinesBeforeCurrent();
    bool ReaderAtEnd() const;

    template <typename TIsPart>
    bool TakeUnitRun(WideString& p_wsText, TIsPart p_pIsPart);
    // p_bAccumulate: each line's stretch of it is accumulated as it is taken, as the whole
    // would be after it.
    void TakeWhiteSpace(WideString& p_wsWhite, bool p_bAccumulate = false);
    void ReadWhiteSpace(WideString& p_wsWhite, int32_t p_iTokensRead);
    void SkipComments();
    bool SkipCommentOnLine();
    // Only "/" and "-" can start a comment; beyond the line the next line may.
    bool MayStartComment() const {
        return m_iIdx > m_iLineLen || m_pLine[m_iIdx - 1] == u'/' || m_pLine[m_iIdx - 1] == u'-';
    }
    // Consumes the two characters when they come next; otherwise nothing is consumed.
    bool SkipCharPair(char16_t p_cFirst, char16_t p_cSecond);
    // A comment that begins here, read into p_wsComment without the whitespace after it;
    // false, with nothing consumed, when none begins here.
    bool ReadLineComment(WideString& p_wsComment);
    bool ReadBlockComment(WideString& p_wsComment);
    void ReadCommentTrailingWhitespace(WideString& p_wsComment);
    void ReadTokenChars(WideString& p_wsToken);
    void ReadTokenText(WideString& p_wsToken);
    void ReadDelimitedChars(WideString& p_wsToken, char16_t p_cClose);
    bool AtBatchSeparatorLine() const;
    void ReadToken(WideString& p_wsWhite, int32_t& p_iTokensRead, WideString& p_wsResult,
                   bool p_bPeek);
    WideString ReadTokens(int32_t p_iTokens, bool p_bPeek);
    const TQVToken& ReadOneToken(bool p_bPeek);
    // Whitespace that runs from the current index over the current line's CR LF: taken as
    // TakeWhiteSpace takes it, but held as the short end of that line and a stretch of the
    // next when the next line's blanks are followed by a plain character.
    void TakeWhiteSpaceOverLineEnd();
    // p_kKind: the token's kind when its first units tell it, else tkEnd.
    [[gnu::always_inline]] int32_t TokenEndOnLine(TQVTokenKind& p_kKind) const;
    void SetTokenKind(TQVTokenKind p_kKind);
    bool PeekedTokenIsNext() const;
    const TQVToken& ReadRawToken(bool p_bPeek);
    void AccumulateWide(WideStringView p_wsText) {
        if (m_bAccumulateText && !p_wsText.empty()) {
            FlushAccumulatedRun();
            m_oText->AppendText(p_wsText);
        }
    }
    // The current line's units from index p_iFrom up to p_iTo, held back as a run of the line
    // while each such stretch follows the last (whitespace, token, whitespace ...) and put into
    // the text builder in one append. The run is flushed before any other text, before the
    // current line or the buffered lines change, before the nesting level changes and before
    // the builder is read.
    void AccumulateLine(int32_t p_iFrom, int32_t p_iTo) {
        if (!m_bAccumulateText)
            return;
        if (p_iFrom != m_iRunEnd) {
            FlushAccumulatedRun();
            m_iRunStart = p_iFrom;
        }
        m_iRunEnd = p_iTo;
    }
    void FlushAccumulatedRun() {
        if (m_iRunEnd != m_iRunStart)
            m_oText->AppendText(WideStringView(m_pLine + (m_iRunStart - 1), static_cast<size_t>(m_iRunEnd - m_iRunStart)));
        m_iRunStart = m_iRunEnd = 0;
    }

    int32_t m_iEmbeddedStringLevel = 0;
    std::vector<TQVBufferRow> m_oBuffers;
    WideString m_sFileName;
    TQVCustomLineReaderWriter* m_oFile = nullptr;
    TQVTextFile* m_pTextFile = nullptr;  // m_oFile when it is a text file
    std::unique_ptr<TQVCustomLineReaderWriter> m_oOwnedFile;
    int32_t m_iIdx = 1;
    int32_t m_iRowIdx = 0;
    bool m_bContainsUnicodeChars = false;
    bool m_bBlockContainsUnicode = false;
    bool m_bTokenCapture = false;
    bool m_bPauseCapture = false;
    bool m_bTokenCaptureIgnoreWhitespace = false;
    WideString m_wsTokenCaptureText;
    std::vector<TQVMarkedIndexInfo> m_oMarkedIndexes;
    bool m_bCallerProvidedFile = false;
    bool m_bWhitespaceBeforeToken = false;
    bool m_bAccumulateText = false;
    int32_t m_iLineCount = 0;
    // CurrentLineNumber, noted whenever the current line or the buffered lines change.
    int32_t m_iCurrentLineNumber = 0;
    TQVToken m_oToken;  // the token last read or peeked one at a time
    mutable WideString m_oWhitespaceText;
    // The whitespace before the last token while it is still a stretch of the current line.
    mutable bool m_bWhitespaceInLine = false;
    WideStringView m_wsWhitespaceInLine;
    // While m_bWhitespaceInLine, the whitespace's first units: the end of the line before when
    // the whitespace began there, m_iWhitespaceTailLength units (0: none) that are the blanks
    // in m_aWhitespaceTail and the line's CR LF.
    static constexpr size_t c_iWhitespaceTailMax = 16;
    std::array<char16_t, c_iWhitespaceTailMax - 2> m_aWhitespaceTail{};
    size_t m_iWhitespaceTailLength = 0;
    void AppendWhitespaceTail(WideString& p_wsText) const {
        if (m_iWhitespaceTailLength == 0)
            return;
        p_wsText.append(m_aWhitespaceTail.data(), m_iWhitespaceTailLength - 2);
        p_wsText.append(u"\r\n", 2);
    }
    std::unique_ptr<TQVTokenTextStringBuilder> m_oText;
    // The accumulated text not yet in m_oText: the current line's units from index m_iRunStart
    // up to m_iRunEnd (none when they are equal).
    int32_t m_iRunStart = 0;
    int32_t m_iRunEnd = 0;
    int32_t m_iLastCharSize = 1;
    const char16_t* m_pLine = nullptr;
    int32_t m_iLineLen = 0;
    // Changes whenever the current line, the buffered lines or the nesting level change, so a
    // remembered position is only trusted while it still means the same place. Never 0 once
    // the parser is built.
    uint64_t m_iLineGeneration = 0;
    // The token a one-token peek found, so that the get that usually follows (or another peek)
    // does not read it again: valid while generation and index are those after the peek (a
    // generation of 0: no such token). Its text is a stretch of the current line or, for a
    // token read the long way, m_wsToken.
    struct TQVPeekedToken {
        uint64_t m_iGeneration = 0;
        int32_t m_iStartIdx = 0;
        int32_t m_iEndIdx = 0;
        int32_t m_iLastCharSize = 1;
        bool m_bInLine = false;  // the token's text is the stretch of the line it was read from
        WideString m_wsToken;    // the token's text when it is no stretch of the line
    } m_oPeeked;
    // While m_oPeeked is valid m_oToken is the token it found (every read but the get of that
    // token makes it invalid first).
    void ForgetPeekedToken() { m_oPeeked.m_iGeneration = 0; }
    // The get of the token a one-token peek found, when it is the next one.
    bool TakePeekedToken();
    // For AppendTokensToBatchEnd: the next token when it and the blanks before it are plain
    // units of the current line (no comment, no line end, not GO), read with no position
    // saved, no capture and no nesting: appended to p_wsText and consumed as a peek and a get
    // would. False, with nothing read, otherwise.
    bool TakePlainTokenOnLine(WideString& p_wsText);
    // Scratch space of the token reader, kept to avoid an allocation per token.
    WideString m_wsScratchWhite;
    WideString m_wsScratchToken;
    WideString m_wsScratchComment;
    // The token of the last raw read and its text.
    TQVToken m_oRawToken;
    WideString m_wsRawText;
    // Apart from the members every token reads.
    TQVLinesAhead m_oAhead;
    bool m_bReadLinesAhead = false;  // set by BeginParse
};

}  // namespace qv
