// Simplification of computed-column definitions: cut into tokens, drop redundant
// parentheses, join again without separators; record the functions called on the way.
#include "QVKRV_ComputedColumnDefn.h"

#include <unordered_set>
#include <vector>

#include "QVKR_TextHelpers.h"

namespace qv {

namespace {

// Cuts a definition into tokens. String literals (quotes included) are single tokens,
// brackets around names and all whitespace outside strings disappear, "(" and ")" are
// tokens of their own, and a whole number followed by one of * + - / is split from it:
//   [Price] * [Qty]  ->  Price  *  Qty
//   12+3             ->  12  +  3
//   1.5+2            ->  1.5+2       (a decimal number keeps what follows)
//   Price*Qty        ->  Price*Qty   (so does a word)
class TDefnTokenizer {
public:
    std::vector<WideString> Run(const WideString& p_wsText) {
        bool l_bAfterClosingBracket = false;
        char16_t l_cPrevious = 0;
        for (char16_t l_c : p_wsText) {
            const bool l_bWasAfterClosingBracket = l_bAfterClosingBracket;
            l_bAfterClosingBracket = false;
            if (l_c == u'\'' && !m_bInBrackets) {
                if (m_bInString) {
                    m_wsBuffer += l_c;
                    Flush();
                } else {
                    Flush();
                    m_wsBuffer += l_c;
                }
                m_bInString = !m_bInString;
            } else if (m_bInString) {
                m_wsBuffer += l_c;
            } else if (m_bInBrackets) {
                if (l_c == u']') {
                    Flush();
                    m_bInBrackets = false;
                    l_bAfterClosingBracket = true;
                } else {
                    AddChar(l_c);
                }
            } else if (l_c == u']' && l_bWasAfterClosingBracket) {
                // "]]" inside a bracketed name: the name goes on with one "]".
                m_bInBrackets = true;
                AddChar(l_c);
            } else {
                if (l_cPrevious == u']')
                    Flush();
                if (l_c == u'[') {
                    Flush();
                    m_bInBrackets = true;
                } else if (l_c == u'(' || l_c == u')') {
                    Flush();
                    m_wsBuffer += l_c;
                    Flush();
                } else {
                    AddChar(l_c);
                }
            }
            l_cPrevious = l_c;
        }
        Flush();
        return std::move(m_oTokens);
    }

private:
    enum TNumberState { nsNeutral,
                        nsWholeNumber,
                        nsDecimalNumber,
                        nsWord };

    void Flush() {
        if (!m_wsBuffer.empty()) {
            m_oTokens.push_back(m_wsBuffer);
            m_wsBuffer.clear();
        }
        m_kNumberState = nsNeutral;
    }

    static bool IsOperator(char16_t p_c) { return p_c == u'*' || p_c == u'+' || p_c == u'-' || p_c == u'/'; }

    void AddChar(char16_t p_c) {
        if (p_c == u'\t' || p_c == u'\n' || p_c == u'\r' || p_c == u' ') {
            Flush();
            return;
        }
        if (m_wsBuffer.empty()) {
            if (p_c == u'.') {
                m_wsBuffer += p_c;
                Flush();
                return;
            }
            m_kNumberState = (p_c >= u'0' && p_c <= u'9') ? nsWholeNumber : nsWord;
            m_wsBuffer += p_c;
            return;
        }
        if (m_kNumberState == nsWholeNumber) {
            if (p_c == u'.') {
                m_kNumberState = nsDecimalNumber;
            } else if (IsOperator(p_c)) {
                Flush();
                m_wsBuffer += p_c;
                Flush();
                return;
            } else if (p_c < u'0' || p_c > u'9') {
                m_kNumberState = nsWord;
            }
        }
        m_wsBuffer += p_c;
    }

    std::vector<WideString> m_oTokens;
    WideString m_wsBuffer;
    bool m_bInString = false;
    bool m_bInBrackets = false;
    TNumberState m_kNumberState = nsNeutral;
};

// A plain name, or a schema-qualified one such as dbo.f: a user function is always called
// with its schema, and the tables' scripts need to know the functions they call.
bool IsFunctionNameToken(const WideString& p_wsToken) {
    if (p_wsToken.empty() || p_wsToken == u",")
        return false;
    std::size_t l_iStart = 0;
    while (true) {
        const std::size_t l_iDot = p_wsToken.find(u'.', l_iStart);
        const WideString l_wsPart = p_wsToken.substr(l_iStart, l_iDot == WideString::npos ? l_iDot : l_iDot - l_iStart);
        if (l_wsPart.empty() || !ContainsOnlyIdentifierChars(l_wsPart))
            return false;
        if (l_iDot == WideString::npos)
            return true;
        l_iStart = l_iDot + 1;
    }
}

}  // namespace

void TQVComputedColumnDefn::Assign(const TQVComputedColumnDefn* p_oComputedColumnDefn) {
    if (p_oComputedColumnDefn == nullptr || p_oComputedColumnDefn == this)
        return;
    m_wsColumnDefText = p_oComputedColumnDefn->m_wsColumnDefText;
    m_wsSimpleColumnDefText = p_oComputedColumnDefn->m_wsSimpleColumnDefText;
    m_oFunctionCalls.Clear();
    m_oFunctionCalls.AddStrings(p_oComputedColumnDefn->m_oFunctionCalls);
}

void TQVComputedColumnDefn::SetColumnDefText(const WideString& p_wsColumnDefText) {
    m_wsColumnDefText = p_wsColumnDefText;
    m_oFunctionCalls.Clear();

    std::vector<WideString> l_oTokens = TDefnTokenizer().Run(p_wsColumnDefText);

    // A "(" right after a function name opens a call and stays; any other "(" whose group
    // holds a single token goes with its ")", so ((Qty)) collapses from the inside out. The
    // tokens are moved to the kept list one by one and a group is taken off its end when
    // its ")" arrives: one pass, however long or deep the definition.
    std::vector<WideString> l_oKept;
    l_oKept.reserve(l_oTokens.size());
    std::unordered_set<WideString> l_oCallsSeen;
    for (WideString& l_wsToken : l_oTokens) {
        const size_t l_iCount = l_oKept.size();
        if (l_wsToken == u"(" && l_iCount > 0 && IsFunctionNameToken(l_oKept.back())) {
            const WideString& l_wsName = l_oKept.back();
            if (l_oCallsSeen.insert(LowerCase(l_wsName)).second)
                m_oFunctionCalls.Add(l_wsName);
        } else if (l_wsToken == u")" && l_iCount >= 2 && l_oKept[l_iCount - 2] == u"(" &&
                   l_oKept[l_iCount - 1] != u"(" && l_oKept[l_iCount - 1] != u")" &&
                   !(l_iCount >= 3 && IsFunctionNameToken(l_oKept[l_iCount - 3]))) {
            l_oKept[l_iCount - 2] = std::move(l_oKept[l_iCount - 1]);
            l_oKept.pop_back();
            continue;
        }
        l_oKept.push_back(std::move(l_wsToken));
    }

    m_wsSimpleColumnDefText.clear();
    for (const WideString& l_wsToken : l_oKept)
        m_wsSimpleColumnDefText += l_wsToken;
}

}  // namespace qv
