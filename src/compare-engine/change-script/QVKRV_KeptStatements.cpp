/*
 * Decides from the text of a CREATE SEQUENCE, SYNONYM or USER statement whether a change script
 * can write it back as it stands, finds the name it creates, and turns the difference between two
 * sequences into one ALTER SEQUENCE. Tokens cuts the text into tokens, and a TReader walks them
 * forward while the read functions accept a small grammar and refuse what falls outside it.
 * KeptStatementName and SequenceAlterSQL run KeptStatementCarried first and build on its answer.
 * SequenceRead checks the same grammar that SequenceOptionsRead records, so a form added to one
 * belongs in the other too.
 */
#include "QVKRV_KeptStatements.h"

#include <vector>

#include "QVSQLUtil_Common.h"

namespace qv {

namespace {

enum class TTokenKind { Word,
                        Name,
                        Number,
                        Mark };

// A Name keeps its delimiters and doubled closers in the text, so it can be written back
// unchanged, and a quoted [START] is not taken for the keyword.
struct TToken {
    TTokenKind m_kKind;
    WideString m_wsText;
};

bool IsWordStart(char16_t c) {
    // From 0x80 up every character counts as a letter, so names in other alphabets need no quotes
    // here.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'@' || c == u'#' || c >= 0x80;
}
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(char16_t c) { return IsWordStart(c) || IsDigit(c) || c == u'$'; }

// The statement's tokens, comments and blanks left out; false for a character no statement
// of these kinds holds (a string literal's quote among them) or a name or comment left open.
bool Tokens(const WideString& p_wsText, std::vector<TToken>& p_aTokens) {
    // On false the list holds the tokens read so far, so a caller must look at the result before
    // using them.
    const std::size_t n = p_wsText.size();
    std::size_t i = 0;
    while (i < n) {
        const char16_t c = p_wsText[i];
        if (IsWhiteChar(c)) {
            // Comments are tested before marks; otherwise the "--" of a line comment would be read
            // as two minus signs.
            ++i;
        } else if (c == u'-' && i + 1 < n && p_wsText[i + 1] == u'-') {
            while (i < n && p_wsText[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && p_wsText[i + 1] == u'*') {
            i = BlockCommentEnd(p_wsText, i);
            if (i == WideString::npos) return false;
        } else if (c == u'[' || c == u'"') {
            const char16_t cClose = c == u'[' ? u']' : u'"';
            WideString wsName(1, c);
            ++i;
            for (;;) {
                if (i >= n) return false;
                wsName += p_wsText[i];
                if (p_wsText[i] == cClose) {
                    // A doubled closer belongs to the name: [a]]b] is read on past the first pair
                    // and ends at the last bracket, with the text [a]]b].
                    if (i + 1 < n && p_wsText[i + 1] == cClose) {
                        wsName += cClose;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            p_aTokens.push_back({TTokenKind::Name, wsName});
        } else if (IsWordStart(c)) {
            const std::size_t iStart = i;
            while (i < n && IsWordChar(p_wsText[i])) ++i;
            p_aTokens.push_back({TTokenKind::Word, p_wsText.substr(iStart, i - iStart)});
        } else if (IsDigit(c)) {
            const std::size_t iStart = i;
            while (i < n && IsDigit(p_wsText[i])) ++i;
            // Numbers stay text, so a value of any length passes through without overflow. A
            // fraction such as 1.5 becomes number, mark, number, which no option accepts.
            p_aTokens.push_back({TTokenKind::Number, p_wsText.substr(iStart, i - iStart)});
        } else if (c == u'.' || c == u'(' || c == u')' || c == u',' || c == u'=' || c == u'+' || c == u'-' ||
                   c == u';') {
            p_aTokens.push_back({TTokenKind::Mark, WideString(1, c)});
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A forward cursor over the tokens. Word, Mark, Number and Part step on when they match and stay
// put when they don't, so alternatives can be tried one after another. SignedNumber and Name may
// have consumed a sign or a dot before they fail.
class TReader {
public:
    // Just one closing ";" is dropped. Another one stays as a mark that the grammars refuse, which
    // keeps a second statement from slipping through.
    explicit TReader(std::vector<TToken> p_aTokens) : m_aTokens(std::move(p_aTokens)) {
        // One ";" may end the statement.
        if (!m_aTokens.empty() && m_aTokens.back().m_wsText == u";") m_aTokens.pop_back();
    }
    bool AtEnd() const { return m_i >= m_aTokens.size(); }
    bool Word(const char16_t* p_wsWord) {
        if (AtEnd() || m_aTokens[m_i].m_kKind != TTokenKind::Word || !SameText(m_aTokens[m_i].m_wsText, p_wsWord))
            return false;
        ++m_i;
        return true;
    }
    bool Mark(char16_t p_c) {
        if (AtEnd() || m_aTokens[m_i].m_kKind != TTokenKind::Mark || m_aTokens[m_i].m_wsText[0] != p_c) return false;
        ++m_i;
        return true;
    }
    bool Number() {
        if (AtEnd() || m_aTokens[m_i].m_kKind != TTokenKind::Number) return false;
        ++m_i;
        return true;
    }
    bool SignedNumber() {
        // The sign is optional, and at most one is taken.
        if (!Mark(u'-')) Mark(u'+');
        return Number();
    }
    // One name part: a word or a quoted name.
    bool Part() {
        if (AtEnd() || (m_aTokens[m_i].m_kKind != TTokenKind::Word && m_aTokens[m_i].m_kKind != TTokenKind::Name))
            return false;
        ++m_i;
        return true;
    }
    // A name of one to p_iParts parts, written a.b.c.
    bool Name(int p_iParts) {
        if (!Part()) return false;
        // The dot is consumed by the loop condition, so a part must follow it: db..obj fails. With
        // p_iParts 2, a.b.c stops after b and leaves ".c" for the caller to refuse.
        for (int i = 1; i < p_iParts && Mark(u'.'); ++i)
            if (!Part()) return false;
        return true;
    }

    std::size_t Position() const { return m_i; }
    // The tokens from p_iFrom up to the current one, as written, joined without blanks
    // where the statement had none between names and marks.
    WideString TextFrom(std::size_t p_iFrom) const {
        WideString ws;
        for (std::size_t i = p_iFrom; i < m_i; ++i) {
            const bool bMark = m_aTokens[i].m_kKind == TTokenKind::Mark;
            const bool bAfterMark = i > p_iFrom && m_aTokens[i - 1].m_kKind == TTokenKind::Mark;
            // A blank goes only between two neighbours that are not marks: "decimal ( 18, 0 )"
            // comes out as decimal(18,0), and "- 5" as -5.
            if (i > p_iFrom && !bMark && !bAfterMark) ws += u' ';
            ws += m_aTokens[i].m_wsText;
        }
        return ws;
    }

private:
    std::vector<TToken> m_aTokens;
    // Index of the next token to read; equal to the token count at the end.
    std::size_t m_i = 0;
};

// What a CREATE SEQUENCE says, each option as written; empty where it says nothing.
struct TSequenceOptions {
    WideString m_wsName, m_wsType, m_wsIncrement, m_wsMin, m_wsMax, m_wsCache;
    // m_bCycle is false both for NO CYCLE and for a statement that doesn't mention cycling.
    bool m_bNoMin = false, m_bNoMax = false, m_bCycle = false, m_bNoCache = false, m_bCache = false;
};

// SequenceRead, keeping what it reads.
bool SequenceOptionsRead(TReader& r, TSequenceOptions& o) {
    // Options may come in any order. On false, the options read before the failure remain in o.
    std::size_t i = r.Position();
    if (!r.Name(2)) return false;
    o.m_wsName = r.TextFrom(i);
    if (r.Word(u"AS")) {
        i = r.Position();
        if (!r.Name(2)) return false;
        // Accepts (18) and (18,0): once a comma is consumed a second number is required, and then
        // the closing bracket.
        if (r.Mark(u'(') && !(r.Number() && (!r.Mark(u',') || r.Number()) && r.Mark(u')'))) return false;
        o.m_wsType = r.TextFrom(i);
    }
    // Sets the text, sign included, only when a number was read; otherwise it stays as it was.
    auto Signed = [&](WideString& p_ws) {
        const std::size_t iFrom = r.Position();
        if (!r.SignedNumber()) return false;
        p_ws = r.TextFrom(iFrom);
        return true;
    };
    while (!r.AtEnd()) {
        WideString wsIgnored;
        if (r.Word(u"START")) {
            // The start value must be well formed but is dropped, as the ALTER built from these
            // options doesn't carry it.
            if (!r.Word(u"WITH") || !Signed(wsIgnored)) return false;
        } else if (r.Word(u"INCREMENT")) {
            if (!r.Word(u"BY") || !Signed(o.m_wsIncrement)) return false;
        } else if (r.Word(u"MINVALUE")) {
            Signed(o.m_wsMin);  // without a bound, the type's
        } else if (r.Word(u"MAXVALUE")) {
            Signed(o.m_wsMax);
        } else if (r.Word(u"NO")) {
            if (r.Word(u"MINVALUE"))
                o.m_bNoMin = true;
            else if (r.Word(u"MAXVALUE"))
                o.m_bNoMax = true;
            else if (r.Word(u"CYCLE"))
                o.m_bCycle = false;
            else if (r.Word(u"CACHE"))
                o.m_bNoCache = true;
            else
                return false;
        } else if (r.Word(u"CACHE")) {
            o.m_bCache = true;
            const std::size_t iFrom = r.Position();
            if (r.Number()) o.m_wsCache = r.TextFrom(iFrom);
        } else if (r.Word(u"CYCLE")) {
            o.m_bCycle = true;
        } else {
            return false;
        }
    }
    return true;
}

bool SequenceOptionsOf(const WideString& p_wsText, TSequenceOptions& p_oOptions) {
    std::vector<TToken> aTokens;
    if (!Tokens(p_wsText, aTokens)) return false;
    TReader r(std::move(aTokens));
    return r.Word(u"CREATE") && r.Word(u"SEQUENCE") && SequenceOptionsRead(r, p_oOptions);
}

// A type's name for comparing: without delimiters and the sys schema, upper-cased; bigint
// where none is given (the server's default).
WideString ComparedTypeName(const WideString& p_wsType) {
    WideString ws;
    // Delimiters go first so that the schema test sees plain text: [sys].[bigint] becomes
    // SYS.BIGINT and then BIGINT, equal to a statement without a type.
    for (char16_t c : p_wsType)
        if (c != u'[' && c != u']' && c != u'"' && c != u' ') ws += c;
    ws = UpperCase(ws);
    if (ws.rfind(u"SYS.", 0) == 0) ws.erase(0, 4);
    return ws.empty() ? WideString(u"BIGINT") : ws;
}

bool SequenceRead(TReader& r) {
    if (!r.Name(2)) return false;
    if (r.Word(u"AS")) {
        if (!r.Name(2)) return false;
        if (r.Mark(u'(') && !(r.Number() && (!r.Mark(u',') || r.Number()) && r.Mark(u')'))) return false;
    }
    // Runs until the tokens are used up, so a token that starts no known option makes the whole
    // statement refused.
    while (!r.AtEnd()) {
        if (r.Word(u"START")) {
            if (!r.Word(u"WITH") || !r.SignedNumber()) return false;
        } else if (r.Word(u"INCREMENT")) {
            if (!r.Word(u"BY") || !r.SignedNumber()) return false;
        } else if (r.Word(u"MINVALUE") || r.Word(u"MAXVALUE")) {
            r.SignedNumber();  // the bound may be left to the type
        } else if (r.Word(u"NO")) {
            if (!r.Word(u"MINVALUE") && !r.Word(u"MAXVALUE") && !r.Word(u"CYCLE") && !r.Word(u"CACHE")) return false;
        } else if (r.Word(u"CACHE")) {
            r.Number();
        } else if (!r.Word(u"CYCLE")) {
            return false;
        }
    }
    return true;
}

bool UserRead(TReader& r) {
    // A user's name has a single part. After it may come WITHOUT LOGIN, or FOR or FROM LOGIN with
    // a name.
    if (!r.Part()) return false;
    if (r.Word(u"WITHOUT")) {
        if (!r.Word(u"LOGIN")) return false;
    } else if (r.Word(u"FOR") || r.Word(u"FROM")) {
        if (!r.Word(u"LOGIN") || !r.Part()) return false;
    }
    // DEFAULT_SCHEMA is the one option accepted after WITH; a password, or a second option after a
    // comma, makes the read fail.
    if (r.Word(u"WITH") && !(r.Word(u"DEFAULT_SCHEMA") && r.Mark(u'=') && r.Part())) return false;
    return r.AtEnd();
}

}  // namespace

// p_wsWhy is written only when the answer is false; on true it keeps what the caller had in it.
bool KeptStatementCarried(TQVKeptStatementKind p_kKind, const WideString& p_wsText, WideString& p_wsWhy) {
    const WideString wsKind = p_kKind == TQVKeptStatementKind::Sequence  ? u"SEQUENCE"
                              : p_kKind == TQVKeptStatementKind::Synonym ? u"SYNONYM"
                                                                         : u"USER";
    std::vector<TToken> aTokens;
    bool bRead = Tokens(p_wsText, aTokens);
    TReader r(std::move(aTokens));
    // The && keeps the reader from being consulted when Tokens failed and left a partial list.
    bRead = bRead && r.Word(u"CREATE") && r.Word(wsKind.c_str());
    if (bRead) {
        switch (p_kKind) {
            case TQVKeptStatementKind::Sequence: bRead = SequenceRead(r); break;
            // The synonym's own name has up to two parts, the object it stands for up to four
            // (server, database, schema, object).
            case TQVKeptStatementKind::Synonym: bRead = r.Name(2) && r.Word(u"FOR") && r.Name(4) && r.AtEnd(); break;
            case TQVKeptStatementKind::User: bRead = UserRead(r); break;
        }
    }
    if (!bRead)
        p_wsWhy = u"its statement is not only a CREATE " + wsKind +
                  u" in a form this change script writes back as it stands (a password, a literal or a further "
                  u"statement in it)";
    return bRead;
}

// Gives the name as written, delimiters included and no schema added. Users are refused, and
// p_wsName is untouched on false.
bool KeptStatementName(TQVKeptStatementKind p_kKind, const WideString& p_wsText, WideString& p_wsName) {
    WideString wsWhy;
    if (p_kKind == TQVKeptStatementKind::User || !KeptStatementCarried(p_kKind, p_wsText, wsWhy)) return false;
    std::vector<TToken> aTokens;
    // The results here and of the two steps below can be ignored, because KeptStatementCarried has
    // already read the same text successfully.
    Tokens(p_wsText, aTokens);
    TReader r(std::move(aTokens));
    r.Word(u"CREATE");
    r.Part();  // SEQUENCE, SYNONYM
    const std::size_t i = r.Position();
    if (!r.Name(2)) return false;
    p_wsName = r.TextFrom(i);
    return true;
}

// Both statements must be carried and their types must match; p_wsAlter is written only after
// those checks. No RESTART is added, so the target's numbering goes on from where it stands.
bool SequenceAlterSQL(const WideString& p_wsSource, const WideString& p_wsTarget, WideString& p_wsAlter,
                      WideString& p_wsWhy) {
    TSequenceOptions oSource, oTarget;
    if (!KeptStatementCarried(TQVKeptStatementKind::Sequence, p_wsSource, p_wsWhy) ||
        !KeptStatementCarried(TQVKeptStatementKind::Sequence, p_wsTarget, p_wsWhy) ||
        !SequenceOptionsOf(p_wsSource, oSource) || !SequenceOptionsOf(p_wsTarget, oTarget))
        return false;
    if (ComparedTypeName(oSource.m_wsType) != ComparedTypeName(oTarget.m_wsType)) {
        p_wsWhy =
            u"its type changes, which ALTER SEQUENCE does not do, and a DROP and CREATE would start its "
            u"numbers again";
        return false;
    }
    // The target's name: it is the sequence that stands.
    p_wsAlter = u"ALTER SEQUENCE " + oTarget.m_wsName;
    // Each option is spelled out even where the source is silent, since ALTER SEQUENCE would leave
    // the target's own setting in place. A source of just CREATE SEQUENCE dbo.S, against a target
    // dbo.S with INCREMENT BY 5 CYCLE, gives ALTER SEQUENCE dbo.S INCREMENT BY 1 NO MINVALUE NO
    // MAXVALUE NO CYCLE CACHE.
    p_wsAlter += u" INCREMENT BY " + (oSource.m_wsIncrement.empty() ? WideString(u"1") : oSource.m_wsIncrement);
    p_wsAlter += oSource.m_wsMin.empty() ? WideString(u" NO MINVALUE") : u" MINVALUE " + oSource.m_wsMin;
    p_wsAlter += oSource.m_wsMax.empty() ? WideString(u" NO MAXVALUE") : u" MAXVALUE " + oSource.m_wsMax;
    p_wsAlter += oSource.m_bCycle ? u" CYCLE" : u" NO CYCLE";
    // A plain CACHE leaves the size to the server; it serves both a source that says CACHE without
    // a number and one that says nothing.
    p_wsAlter += oSource.m_bNoCache          ? WideString(u" NO CACHE")
                 : oSource.m_wsCache.empty() ? WideString(u" CACHE")
                                             : u" CACHE " + oSource.m_wsCache;
    return true;
}

}  // namespace qv
