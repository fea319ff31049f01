#include "QVKRV_CheckConstraintCompare.h"

#include "QVCommonExceptions.h"

namespace qv {

namespace {

// Parse states of the scanner.
enum TCKState : std::uint8_t {
    stExpectColumn = 0,   // expect a column (or NOT)
    stAfterNot = 1,       // NOT was read, expect a column or a group
    stOperator = 2,       // building the comparison operator
    stAfterIs = 3,        // after IS, expect NOT or the value
    stExpectValue = 4,    // expect the value
    stExpectBoolean = 5,  // after a value: expect AND or OR
    stAfterGroup = 6,     // after ")": expect AND or OR
    stFunctionName = 7,   // the token before "(" names a function
    stInFunction = 8,     // inside the parentheses of a function call
};

// Groups deeper than this are not scanned (see TCheckScanner::OpenParen).
constexpr std::size_t c_iMaxGroupDepth = 256;

// One open parenthesis: where it was and which list was current before it.
struct TQVCKStackObject {
    TQVStackObjectType m_kObjectType = sotNone;
    TQVCKAtomList* m_oAtomList = nullptr;  // not owned
    int m_iPos = 0;
    WideString m_wsText;
};

bool IsKeyword(const WideString& p_ws, const char16_t* p_wsKeyword) { return SameText(p_ws, p_wsKeyword); }

// Scans one definition into the top atom list; see CanonicalCheckText.
class TCheckScanner {
public:
    TCheckScanner(bool& p_bError, WideString& p_wsErrorMessage)
        : m_bError(p_bError), m_wsErrorMessage(p_wsErrorMessage), m_oCurrent(&m_oTop) {}

    void Scan(const WideString& p_wsText);
    TQVCKAtomList& Top() { return m_oTop; }

private:
    void ScanChar(char16_t c, int p_iPos);
    void ScanQuote(char16_t c);
    void OpenParen(int p_iPos);
    void CloseParen();
    void ProcessToken();
    void SetError(const WideString& p_wsMessage) {
        m_bError = true;
        m_wsErrorMessage = p_wsMessage;
    }

    bool& m_bError;
    WideString& m_wsErrorMessage;

    WideString m_wsToken;
    TCKState m_kState = stExpectColumn;
    bool m_bInSingleQuote = false;
    bool m_bInDoubleQuote = false;
    bool m_bInBracket = false;
    bool m_bTokenBracketed = false;
    TQVCKValueQuoting m_kTokenQuoting = TQVCKValueQuoting::None;
    bool m_bPendingNot = false;
    int m_iDepth = 0;
    char16_t m_cPrev = 0;

    TQVCKAtomList m_oTop;
    TQVCKAtomList* m_oCurrent;
    std::unique_ptr<TQVCKCompareAtom> m_oAtom = std::make_unique<TQVCKCompareAtom>();
    std::vector<TQVCKStackObject> m_oStack;
};

void TCheckScanner::Scan(const WideString& p_wsText) {
    for (std::size_t i = 0; i < p_wsText.size() && !m_bError; ++i) {
        ScanChar(p_wsText[i], static_cast<int>(i) + 1);
        m_cPrev = p_wsText[i];
    }
    // A quote or bracket never closed: its text cannot be told from a closed one.
    if (!m_bError && (m_bInSingleQuote || m_bInDoubleQuote || m_bInBracket)) SetError(u"Unclosed quote");
    // An opening parenthesis that is never closed is not an error.
    if (!m_bError) ProcessToken();
    // A comparison that was started but never finished ("x =", "x = 1 AND") would otherwise be
    // dropped silently and two different conditions could come out alike.
    if (!m_bError && m_kState != stExpectBoolean && m_kState != stAfterGroup && !m_oTop.empty())
        SetError(u"Incomplete condition");
}

// We have just read a ' or a ". Quotes are not kept in the token: 'abc' yields abc, marked as
// a literal. Inside a function call the literal stays part of the call's text as written,
// so LEN('ab') and UPPER('ab') never collapse to the same token.
void TCheckScanner::ScanQuote(char16_t c) {
    bool* pFlag = nullptr;
    if (c == u'\'' && !m_bInDoubleQuote && !m_bInBracket) pFlag = &m_bInSingleQuote;
    if (c == u'"' && !m_bInSingleQuote && !m_bInBracket) pFlag = &m_bInDoubleQuote;
    if (pFlag == nullptr) {
        m_wsToken += c;
        return;
    }
    *pFlag = !*pFlag;
    if (m_kState == stInFunction) {
        m_wsToken += c;
        return;
    }
    if (!*pFlag) return;
    if (c == m_cPrev) {
        // 'it''s': the second quote of a doubled pair reopens the same literal.
        m_wsToken += c;
        return;
    }
    ProcessToken();
    m_kTokenQuoting = c == u'\'' ? TQVCKValueQuoting::Literal : TQVCKValueQuoting::Identifier;
}

void TCheckScanner::OpenParen(int p_iPos) {
    if (m_kState == stInFunction) {
        m_wsToken += u'(';
        ++m_iDepth;
        return;
    }
    if (m_kState == stExpectColumn && !m_wsToken.empty() && !IsKeyword(m_wsToken, u"AND") &&
        !IsKeyword(m_wsToken, u"OR") && !IsKeyword(m_wsToken, u"NOT"))
        m_kState = stFunctionName;
    if (m_kState == stFunctionName) {
        m_wsToken += u'(';
        m_kState = stInFunction;
        return;
    }
    // The simplifications walk the groups recursively; a definition nested deeper than any
    // written by hand has no canonical form and is compared token by token instead.
    if (m_oStack.size() >= c_iMaxGroupDepth) {
        SetError(u"Nested too deeply");
        return;
    }
    // The pending token ("AND", "NOT", a value) belongs before the group.
    ProcessToken();
    auto oGroup = std::make_unique<TQVCKParenAtom>();
    TQVCKParenAtom* pGroup = oGroup.get();
    m_oCurrent->push_back(std::move(oGroup));
    m_oStack.push_back(TQVCKStackObject{sotOpenParen, m_oCurrent, p_iPos, WideString()});
    pGroup->SetNotToken(m_bPendingNot);
    m_oCurrent = &pGroup->Atoms();
    m_bPendingNot = false;
    m_bTokenBracketed = false;
}

void TCheckScanner::CloseParen() {
    if (m_kState == stInFunction) {
        m_wsToken += u')';
        if (m_iDepth > 0)
            --m_iDepth;
        else
            m_kState = stExpectColumn;
        return;
    }
    ProcessToken();
    if (m_bError) return;
    if (m_kState == stOperator || m_kState == stExpectValue || m_kState == stAfterIs || m_kState == stAfterNot ||
        (m_kState == stExpectColumn && !m_oCurrent->empty())) {
        SetError(u"Incomplete condition");
        return;
    }
    m_kState = stAfterGroup;
    if (m_oStack.empty()) {
        SetError(u"Unmatched parenthesis");
        return;
    }
    m_oCurrent = m_oStack.back().m_oAtomList;
    m_oStack.pop_back();
    m_bPendingNot = false;
    m_bTokenBracketed = false;
}

void TCheckScanner::ScanChar(char16_t c, int p_iPos) {
    if (c == u'\'' || c == u'"') return ScanQuote(c);
    if (m_bInSingleQuote || m_bInDoubleQuote) {
        m_wsToken += c;
        return;
    }
    if (c == u'(') return OpenParen(p_iPos);
    if (c == u')') return CloseParen();
    if (c == u'[') {
        m_bInBracket = true;
        m_bTokenBracketed = true;
        if (m_kState != stInFunction) m_kTokenQuoting = TQVCKValueQuoting::Identifier;
        return;
    }
    if (c == u']') {
        if (m_bInBracket) {
            m_bInBracket = false;
        } else if (m_cPrev == u']') {
            // []] inside a bracketed name: the doubled bracket stands for one.
            m_wsToken += u']';
            m_bInBracket = true;
        }
        return;
    }
    if (m_kState == stInFunction) {
        m_wsToken += c;
        return;
    }
    if (c == u' ') {
        if (m_bInBracket)
            m_wsToken += c;
        else if (m_cPrev != u' ')
            ProcessToken();
        return;
    }
    const bool bOpChar = c == u'<' || c == u'>' || c == u'=';
    if ((m_kState == stExpectColumn || m_kState == stAfterNot) && bOpChar && !m_bInBracket) ProcessToken();
    if (m_kState == stOperator) {
        const WideString& t = m_wsToken;
        if (t == u"=" || t == u"<=" || t == u">=" || t == u"<>")
            ProcessToken();
        else if (t == u"<" && c != u'>' && c != u'=')
            ProcessToken();
        else if (t == u">" && c != u'=')
            ProcessToken();
    }
    m_wsToken += c;
}

void TCheckScanner::ProcessToken() {
    // An empty quoted token ('') is still a value.
    if (m_wsToken.empty() && m_kTokenQuoting == TQVCKValueQuoting::None) return;
    m_bPendingNot = false;
    if (m_kState == stAfterIs && !IsKeyword(m_wsToken, u"NOT")) m_kState = stExpectValue;
    switch (m_kState) {
        case stExpectColumn:
        case stAfterNot:
            m_oAtom->SetFieldNameAsWideString(m_wsToken);
            if (m_kState == stExpectColumn && !m_bTokenBracketed && m_kTokenQuoting == TQVCKValueQuoting::None &&
                IsKeyword(m_wsToken, u"NOT")) {
                m_kState = stAfterNot;
                m_bPendingNot = true;
            } else {
                m_kState = stOperator;
            }
            break;
        case stOperator: {
            TQVCKCompareOp kOp = StringToCompareOp(m_wsToken);
            if (kOp == ckcoUnknown) {
                // IN, BETWEEN, LIKE and the like: not a shape this form knows.
                SetError(u"Unknown comparison operator \"" + m_wsToken + u"\"");
                break;
            }
            m_oAtom->SetCompareOp(kOp);
            m_kState = kOp == ckcoIs ? stAfterIs : stExpectValue;
            break;
        }
        case stAfterIs:
            if (m_oAtom->CompareOp() != ckcoIs)
                throw EQVInternalError(u"ProcessToken: CompareOp is not ckcoIsNot, ord value " +
                                       IntToWide(m_oAtom->CompareOp()));
            m_oAtom->SetCompareOp(ckcoIsNot);
            m_kState = stExpectValue;
            break;
        case stExpectValue:
            if (m_kTokenQuoting == TQVCKValueQuoting::None && IsKeyword(m_wsToken, u"NULL"))
                m_oAtom->SetValueAsWideString(u"NULL");
            else
                m_oAtom->SetValueAsWideString(m_wsToken);
            m_oAtom->SetValueQuoting(m_kTokenQuoting);
            m_oCurrent->push_back(std::move(m_oAtom));
            m_oAtom = std::make_unique<TQVCKCompareAtom>();
            m_kState = stExpectBoolean;
            break;
        case stExpectBoolean:
        case stAfterGroup:
            if (IsKeyword(m_wsToken, u"AND"))
                m_oCurrent->push_back(std::make_unique<TQVCKBooleanAtom>(ckboAnd));
            else if (IsKeyword(m_wsToken, u"OR"))
                m_oCurrent->push_back(std::make_unique<TQVCKBooleanAtom>(ckboOr));
            else
                throw EQVInternalError(u"ProcessToken: Unexpected boolean op \"" + m_wsToken + u"\"");
            m_kState = stExpectColumn;
            break;
        case stFunctionName:
        case stInFunction:
            break;
    }
    m_wsToken.clear();
    m_bTokenBracketed = false;
    m_kTokenQuoting = TQVCKValueQuoting::None;
}

// Replaces every group that holds one comparison by that comparison. True when the list
// holds comparisons only. A group preceded by NOT stays a group (the NOT would be lost).
bool RemoveSingleAtom(TQVCKAtomList& p_oList, bool& p_bError, WideString& p_wsErrorMessage) {
    bool bOnlyCompares = true;
    for (std::size_t i = 0; i < p_oList.size();) {
        TQVCKAtom* pAtom = p_oList[i].get();
        if (auto* pGroup = dynamic_cast<TQVCKParenAtom*>(pAtom)) {
            bool bSingle = RemoveSingleAtom(pGroup->Atoms(), p_bError, p_wsErrorMessage);
            if (bSingle && !pGroup->NotToken()) {
                if (pGroup->Atoms().empty()) {
                    p_bError = true;
                    p_wsErrorMessage = u"Empty paren atom in RemoveSingleAtom";
                    p_oList.erase(p_oList.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                auto* pFirst = static_cast<TQVCKCompareAtom*>(pGroup->Atoms().front().get());
                p_oList[i] = pFirst->CopyCreate();
                ++i;
                continue;
            }
            bOnlyCompares = false;
        } else if (dynamic_cast<TQVCKBooleanAtom*>(pAtom) != nullptr) {
            bOnlyCompares = false;
        } else if (dynamic_cast<TQVCKCompareAtom*>(pAtom) == nullptr) {
            throw EQVInternalError(u"RemoveSingleAtom encountered an invalid atom type of " + pAtom->ClassName());
        }
        ++i;
    }
    return bOnlyCompares;
}

const TQVCKBooleanAtom* AsBooleanNeighbour(const TQVCKAtom* p_pAtom) {
    auto* pBool = dynamic_cast<const TQVCKBooleanAtom*>(p_pAtom);
    if (pBool == nullptr)
        throw EQVInternalError(u"RemoveNestedOp expected a boolean atom but encountered atom of class \"" +
                               p_pAtom->ClassName() + u"\"");
    return pBool;
}

// Flattens groups whose operator is the one on both sides of them:
//   a = 1 AND (b = 2 AND c = 3)   ->  a = 1 AND b = 2 AND c = 3
// A group whose operator differs from a neighbouring one is kept, because AND binds tighter
// than OR and flattening would change the condition:
//   c = 3 AND (a = 1 OR b = 2)    is not   c = 3 AND a = 1 OR b = 2
// Returns true when the whole list is one chain of a single operator, given in p_kListOp.
// The atoms move into a new list one by one (a flattened group's atoms in its place), so a
// long chain of groups costs one pass.
bool RemoveNestedOp(TQVCKAtomList& p_oList, TQVCKBooleanOp& p_kListOp) {
    bool bOk = true;
    p_kListOp = ckboNone;
    auto Merge = [&](TQVCKBooleanOp p_kOp) {
        if (p_kListOp == ckboNone)
            p_kListOp = p_kOp;
        else if (p_kListOp != p_kOp)
            bOk = false;
    };
    TQVCKAtomList oOut;
    oOut.reserve(p_oList.size());
    for (std::size_t i = 0; i < p_oList.size(); ++i) {
        TQVCKAtom* pAtom = p_oList[i].get();
        if (auto* pBool = dynamic_cast<TQVCKBooleanAtom*>(pAtom)) {
            Merge(pBool->BooleanOp());
            oOut.push_back(std::move(p_oList[i]));
            continue;
        }
        if (dynamic_cast<TQVCKCompareAtom*>(pAtom) != nullptr) {
            oOut.push_back(std::move(p_oList[i]));
            continue;
        }
        auto* pGroup = dynamic_cast<TQVCKParenAtom*>(pAtom);
        if (pGroup == nullptr)
            throw EQVInternalError(
                u"RemoveNestedOp: Unexpected atom - not boolean, compare or parens. class = " + pAtom->ClassName());
        // A NOT group is one operand of this list; it is never opened up.
        TQVCKBooleanOp kInner = ckboNone;
        if (pGroup->NotToken() || !RemoveNestedOp(pGroup->Atoms(), kInner)) {
            oOut.push_back(std::move(p_oList[i]));
            continue;
        }
        if (kInner != ckboAnd && kInner != ckboOr)
            throw EQVInternalError(
                u"RemoveNestedOp expected AND or OR boolean op to be returned, but a boolean op \"" +
                IntToWide(kInner) + u"\" was encountered instead.");
        const TQVCKBooleanAtom* pBefore = oOut.empty() ? nullptr : AsBooleanNeighbour(oOut.back().get());
        const TQVCKBooleanAtom* pAfter = i + 1 < p_oList.size() ? AsBooleanNeighbour(p_oList[i + 1].get()) : nullptr;
        if ((pBefore != nullptr && pBefore->BooleanOp() != kInner) ||
            (pAfter != nullptr && pAfter->BooleanOp() != kInner)) {
            oOut.push_back(std::move(p_oList[i]));
            continue;
        }
        // The group's atoms are already simplified; the emptied group goes with the old list.
        for (auto& oInner : pGroup->Atoms()) oOut.push_back(std::move(oInner));
        Merge(kInner);
    }
    p_oList = std::move(oOut);
    return bOk && (p_kListOp == ckboAnd || p_kListOp == ckboOr);
}

WideString CompareValueText(const TQVCKCompareAtom& p_oAtom) {
    const WideString& ws = p_oAtom.ValueAsWideString();
    auto Doubled = [&](char16_t p_cQuote) {
        WideString wsOut;
        for (char16_t c : ws) {
            wsOut += c;
            if (c == p_cQuote) wsOut += c;
        }
        return wsOut;
    };
    switch (p_oAtom.ValueQuoting()) {
        case TQVCKValueQuoting::None:
            return ws;
        case TQVCKValueQuoting::Literal:
            return u"'" + Doubled(u'\'') + u"'";
        case TQVCKValueQuoting::Identifier:
            return u"[" + Doubled(u']') + u"]";
    }
    return ws;
}

bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigitChar(c) || c == u'_' || c == u'@' ||
           c == u'#' || c == u'$' || c == u'.' || c > 127;
}

// Words that are part of the condition's grammar; every other bare word names a column, a
// function or a type and is written as a bracketed upper-case name, so that [Status] and
// status come out alike.
bool IsConditionKeyword(const WideString& p_ws) {
    static const char16_t* const kWords[] = {u"AND", u"OR", u"NOT", u"IN", u"IS", u"NULL",
                                             u"BETWEEN", u"LIKE", u"ESCAPE", u"CASE", u"WHEN", u"THEN",
                                             u"ELSE", u"END", u"EXISTS", u"ALL", u"ANY", u"SOME"};
    for (const char16_t* k : kWords)
        if (SameText(p_ws, k)) return true;
    return false;
}

// Splits a definition into tokens: string literals (with their N prefix) as written, names
// upper-cased and bracketed, numbers and operators as written. Returns false when a quote or
// bracket is never closed.
bool LexicalTokens(const WideString& p_wsText, std::vector<WideString>& p_oTokens) {
    const std::size_t n = p_wsText.size();
    std::size_t i = 0;
    auto ReadQuoted = [&](char16_t p_cClose, WideString& p_wsOut) {
        // i is on the opening character; doubled closing characters stand for one.
        for (++i; i < n; ++i) {
            if (p_wsText[i] == p_cClose) {
                if (i + 1 < n && p_wsText[i + 1] == p_cClose) {
                    p_wsOut += p_cClose;
                    ++i;
                    continue;
                }
                ++i;
                return true;
            }
            p_wsOut += p_wsText[i];
        }
        return false;
    };
    auto Bracketed = [](const WideString& p_wsName) {
        WideString ws = u"[";
        for (char16_t c : UpperCase(p_wsName)) {
            ws += c;
            if (c == u']') ws += c;
        }
        return ws + u"]";
    };
    while (i < n) {
        const char16_t c = p_wsText[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && p_wsText[i + 1] == u'\'')) {
            WideString ws = c == u'\'' ? u"'" : u"N'";
            if (c != u'\'') ++i;
            WideString wsBody;
            if (!ReadQuoted(u'\'', wsBody)) return false;
            for (char16_t b : wsBody) {
                ws += b;
                if (b == u'\'') ws += b;
            }
            p_oTokens.push_back(ws + u"'");
            continue;
        }
        if (c == u'[' || c == u'"') {
            WideString wsName;
            if (!ReadQuoted(c == u'[' ? u']' : u'"', wsName)) return false;
            p_oTokens.push_back(Bracketed(wsName));
            continue;
        }
        if (IsWordChar(c)) {
            std::size_t j = i;
            while (j < n && IsWordChar(p_wsText[j])) ++j;
            WideString ws = p_wsText.substr(i, j - i);
            i = j;
            if (IsDigitChar(ws[0]) || ws[0] == u'.')
                p_oTokens.push_back(UpperCase(ws));
            else if (IsConditionKeyword(ws))
                p_oTokens.push_back(UpperCase(ws));
            else
                p_oTokens.push_back(Bracketed(ws));
            continue;
        }
        if ((c == u'<' || c == u'>' || c == u'!') && i + 1 < n &&
            (p_wsText[i + 1] == u'=' || (c == u'<' && p_wsText[i + 1] == u'>'))) {
            p_oTokens.push_back(p_wsText.substr(i, 2));
            i += 2;
            continue;
        }
        p_oTokens.push_back(WideString(1, c));
        ++i;
    }
    return true;
}

// How many parenthesis pairs enclose the whole token list, each directly inside the one
// before: "( ( a ) )" gives 2, "( a ) AND ( b )" gives 0. One pass over the tokens.
std::size_t EnclosingPairCount(const std::vector<WideString>& p_oTokens) {
    const std::size_t n = p_oTokens.size();
    std::size_t iLeading = 0;
    while (iLeading < n && p_oTokens[iLeading] == u"(") ++iLeading;
    // The closing position of each leading "(" (n when it is never closed).
    std::vector<std::size_t> aClose(iLeading, n);
    std::vector<std::size_t> aOpen;
    for (std::size_t i = 0; i < n; ++i) {
        if (p_oTokens[i] == u"(") {
            aOpen.push_back(i);
        } else if (p_oTokens[i] == u")" && !aOpen.empty()) {
            if (aOpen.back() < iLeading) aClose[aOpen.back()] = i;
            aOpen.pop_back();
        }
    }
    std::size_t k = 0;
    while (k < iLeading && 2 * k + 2 <= n && aClose[k] == n - 1 - k) ++k;
    return k;
}

// The text form used when a definition has no canonical form: tokens joined by one blank,
// parentheses around the whole condition and around a single value removed (the server
// writes (0) for 0). Everything else, the order of IN lists included, is kept as written.
WideString LexicalCheckText(const WideString& p_wsText, bool& p_bOk) {
    std::vector<WideString> oTokens;
    p_bOk = LexicalTokens(p_wsText, oTokens);
    if (!p_bOk) return WideString();
    const std::size_t iPairs = EnclosingPairCount(oTokens);
    oTokens.erase(oTokens.end() - static_cast<std::ptrdiff_t>(iPairs), oTokens.end());
    oTokens.erase(oTokens.begin(), oTokens.begin() + static_cast<std::ptrdiff_t>(iPairs));
    std::vector<WideString> oOut;
    for (std::size_t i = 0; i < oTokens.size(); ++i) {
        // "( v )" where the parenthesis is not a call's or an IN list's.
        if (oTokens[i] == u"(" && i + 2 < oTokens.size() && oTokens[i + 2] == u")" && oTokens[i + 1] != u"(" &&
            oTokens[i + 1] != u")") {
            const bool bAfterName = !oOut.empty() && (oOut.back().front() == u'[' || oOut.back() == u"IN" ||
                                                      oOut.back() == u"EXISTS");
            if (!bAfterName) {
                oOut.push_back(oTokens[i + 1]);
                i += 2;
                continue;
            }
        }
        oOut.push_back(oTokens[i]);
    }
    WideString ws;
    for (const auto& t : oOut) {
        if (!ws.empty()) ws += u' ';
        ws += t;
    }
    return ws;
}

}  // namespace

TQVCKCompareOp StringToCompareOp(const WideString& p_wsText) {
    if (p_wsText == u"<") return ckcoLess;
    if (p_wsText == u">") return ckcoGreater;
    if (p_wsText == u"<=") return ckcoLessOrEqual;
    if (p_wsText == u">=") return ckcoGreaterOrEqual;
    if (p_wsText == u"<>") return ckcoNotEqual;
    if (p_wsText == u"=") return ckcoEqual;
    if (SameText(p_wsText, u"IS")) return ckcoIs;
    return ckcoUnknown;
}

WideString CompareOpToString(TQVCKCompareOp p_kOp) {
    switch (p_kOp) {
        case ckcoEqual: return u"=";
        case ckcoNotEqual: return u"<>";
        case ckcoGreater: return u">";
        case ckcoGreaterOrEqual: return u">=";
        case ckcoLess: return u"<";
        case ckcoLessOrEqual: return u"<=";
        case ckcoIs: return u"IS";
        case ckcoIsNot: return u"IS NOT";
        case ckcoUnknown:
        case ckcoNone:
            break;
    }
    throw EQVInternalError(u"CompareOpToString encountered an invalid comparison operation with ordinal value of " +
                           IntToWide(p_kOp));
}

WideString BooleanOpToString(TQVCKBooleanOp p_kOp) {
    switch (p_kOp) {
        case ckboAnd: return u"AND";
        case ckboOr: return u"OR";
        case ckboUnknown:
        case ckboNone:
            break;
    }
    throw EQVInternalError(u"BooleanOpToString encountered an invalid boolean operation with ordinal value of " +
                           IntToWide(p_kOp));
}

WideString AtomListToString(const TQVCKAtomList& p_oList) {
    WideString ws;
    for (const auto& oAtom : p_oList) {
        if (auto* pGroup = dynamic_cast<const TQVCKParenAtom*>(oAtom.get())) {
            if (!ws.empty()) ws += u' ';
            if (pGroup->NotToken()) ws += u"NOT ";
            ws += u"(" + AtomListToString(pGroup->Atoms()) + u") ";
        } else if (auto* pBool = dynamic_cast<const TQVCKBooleanAtom*>(oAtom.get())) {
            if (pBool->BooleanOp() == ckboNone)
                throw EQVInternalError(u"AtomListToString encountered an unexpected boolean operation of NONE");
            if (!ws.empty()) ws += u' ';
            ws += BooleanOpToString(pBool->BooleanOp());
        } else if (auto* pCompare = dynamic_cast<const TQVCKCompareAtom*>(oAtom.get())) {
            if (!ws.empty()) ws += u' ';
            ws += u"[" + UpperCase(pCompare->FieldNameAsWideString()) + u"] " +
                  CompareOpToString(pCompare->CompareOp()) + u" " + CompareValueText(*pCompare);
        }
    }
    return ws;
}

WideString CanonicalCheckText(const WideString& p_wsText, bool& p_bError, WideString& p_wsErrorMessage) {
    p_bError = false;
    p_wsErrorMessage.clear();
    TCheckScanner oScanner(p_bError, p_wsErrorMessage);
    oScanner.Scan(p_wsText);
    if (!p_bError) {
        RemoveSingleAtom(oScanner.Top(), p_bError, p_wsErrorMessage);
        TQVCKBooleanOp kOp = ckboNone;
        if (!p_bError) RemoveNestedOp(oScanner.Top(), kOp);
    }
    return AtomListToString(oScanner.Top());
}

std::uint8_t CompareCheckConstraintTexts(const WideString& p_wsText1, const WideString& p_wsText2,
                                         bool& p_bError, WideString& p_wsErrorMessage) {
    p_bError = false;
    p_wsErrorMessage.clear();
    if (TrimWide(p_wsText1) == TrimWide(p_wsText2)) return 4;
    try {
        bool bError1 = false;
        bool bError2 = false;
        WideString wsMessage;
        WideString ws1 = CanonicalCheckText(p_wsText1, bError1, wsMessage);
        WideString ws2 = bError1 ? WideString() : CanonicalCheckText(p_wsText2, bError2, wsMessage);
        if (!bError1 && !bError2) return ws1 == ws2 ? 3 : 1;
    } catch (const Exception&) {
        // A shape the canonical form does not know (IN lists, BETWEEN, LIKE, CASE, arithmetic):
        // compared as text below.
    }
    bool bOk1 = false;
    bool bOk2 = false;
    WideString ws1 = LexicalCheckText(p_wsText1, bOk1);
    WideString ws2 = LexicalCheckText(p_wsText2, bOk2);
    return bOk1 && bOk2 && ws1 == ws2 ? 3 : 1;
}

}  // namespace qv
