// Names and literal values of statements: one name part (plain, in brackets or in double
// quotes), dotted object names of up to four parts, object names written inside string
// constants, column references of a view's select list, storage clauses and constants.
// A bracketed or double-quoted name part is one token of the tokenizer, written exactly as in
// the script; ReadNamePart (the generic object-name reader) and ParseWideBrackets (the CREATE
// readers) both take its content.
#include "QVKRV_DBParser.h"

#include <vector>

#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVSQLUtil_Names.h"
#include "QVKR_TextHelpers.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// A double-quoted name, as one token.
bool IsDoubleQuote(WideStringView p_wsToken) { return !p_wsToken.empty() && p_wsToken[0] == u'"'; }

// The front element of a name written inside a constant; removed from p_wsText.
// "[a b].c" gives "a b" (no escape handling inside the brackets), "dbo.x" gives "dbo", a text
// that starts with no identifier character gives that first character alone.
WideString TakeNameElement(WideString& p_wsText) {
    if (p_wsText.empty())
        return WideString();
    if (p_wsText[0] == u'[') {
        size_t iClose = p_wsText.find(u']', 1);
        if (iClose == WideString::npos) {
            WideString wsElement = p_wsText.substr(1);
            p_wsText.clear();
            return wsElement;
        }
        WideString wsElement = p_wsText.substr(1, iClose - 1);
        p_wsText.erase(0, iClose + 1);
        return wsElement;
    }
    size_t iLen = 0;
    while (iLen < p_wsText.size() && IsIdentifierChar(WideString(1, p_wsText[iLen]), iLen == 0))
        ++iLen;
    if (iLen == 0)
        iLen = 1;
    WideString wsElement = p_wsText.substr(0, iLen);
    p_wsText.erase(0, iLen);
    return wsElement;
}

char16_t PeekNameSeparator(const WideString& p_wsText) {
    return p_wsText.empty() ? u'\0' : p_wsText[0];
}

char16_t TakeNameSeparator(WideString& p_wsText) {
    char16_t c = PeekNameSeparator(p_wsText);
    if (!p_wsText.empty())
        p_wsText.erase(0, 1);
    return c;
}

// The element after a "." separator: empty when another "." follows directly (db..x).
WideString TakeElementAfterSeparator(WideString& p_wsText) {
    if (PeekNameSeparator(p_wsText) == u'.')
        return WideString();
    return TakeNameElement(p_wsText);
}

// "[a]]b]" gives "a]b"; a text not wholly in brackets is returned unchanged.
WideString UnbracketName(const WideString& p_wsName) {
    if (p_wsName.size() < 2 || p_wsName.front() != u'[' || p_wsName.back() != u']')
        return p_wsName;
    WideString wsInner = p_wsName.substr(1, p_wsName.size() - 2);
    WideString wsResult;
    wsResult.reserve(wsInner.size());
    for (size_t i = 0; i < wsInner.size(); ++i) {
        wsResult += wsInner[i];
        if (wsInner[i] == u']' && i + 1 < wsInner.size() && wsInner[i + 1] == u']')
            ++i;
    }
    return wsResult;
}

// The peeked text of a FROM item cut at full stops outside brackets; a "]]" inside brackets
// stays inside, full stops inside brackets are left out.
std::vector<WideString> SplitOutsideBrackets(const WideString& p_wsText) {
    std::vector<WideString> oPieces(1);
    bool bInBrackets = false;
    for (size_t i = 0; i < p_wsText.size(); ++i) {
        char16_t c = p_wsText[i];
        if (bInBrackets) {
            if (c == u']') {
                if (i + 1 < p_wsText.size() && p_wsText[i + 1] == u']') {
                    oPieces.back() += u"]]";
                    ++i;
                    continue;
                }
                bInBrackets = false;
            } else if (c == u'.') {
                continue;
            }
            oPieces.back() += c;
            continue;
        }
        if (c == u'[')
            bInBrackets = true;
        if (c == u'.') {
            oPieces.emplace_back();
            continue;
        }
        oPieces.back() += c;
    }
    return oPieces;
}

// Whitespace outside a bracketed or double-quoted whole; a one-character text counts only
// when it is a blank.
// The first "(" of the text that stands outside [...] and "..." (a delimited name may hold
// one: [dbo].[t(1)] is a table, not a call); npos for none.
size_t FindUndelimitedParen(const WideString& p_wsText) {
    char16_t cClose = 0;
    for (size_t i = 0; i < p_wsText.size(); ++i) {
        const char16_t c = p_wsText[i];
        if (cClose != 0) {
            if (c == cClose) {
                if (i + 1 < p_wsText.size() && p_wsText[i + 1] == cClose)
                    ++i;  // a doubled delimiter stands for itself
                else
                    cClose = 0;
            }
            continue;
        }
        if (c == u'[')
            cClose = u']';
        else if (c == u'"')
            cClose = u'"';
        else if (c == u'(')
            return i;
    }
    return WideString::npos;
}

bool HasUnquotedWhitespace(const WideString& p_wsText) {
    if (p_wsText.size() == 1)
        return p_wsText[0] == u' ';
    if (p_wsText.size() >= 2 && ((p_wsText.front() == u'[' && p_wsText.back() == u']') ||
                                 (p_wsText.front() == u'"' && p_wsText.back() == u'"')))
        return false;
    for (char16_t c : p_wsText)
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            return true;
    return false;
}

// Up to four parts, the first already read, assigned from the right with the column as the
// last: column; object.column; owner.object.column; database.owner.object.column.
template <class TReadPart>
void AssignColumnParts(TQVSQLColumnName* p_oColumnName, WideString p_wsFirst, TDBSQLParser& p_oParser,
                       TReadPart p_fReadPart) {
    std::vector<WideString> oParts{std::move(p_wsFirst)};
    while (oParts.size() < 4 && p_oParser.PeekNextToken().IsOperator(u'.')) {
        p_oParser.GetWideToken();
        oParts.push_back(p_fReadPart());
    }
    while (oParts.size() < 4)
        oParts.insert(oParts.begin(), WideString());
    p_oColumnName->SetDBNameAsWideString(oParts[0]);
    p_oColumnName->SetOwnerNameAsWideString(oParts[1]);
    p_oColumnName->SetObjectNameAsWideString(oParts[2]);
    p_oColumnName->SetColumnNameAsWideString(oParts[3]);
}

}  // namespace

// ---- constants

WideString TDBSQLParser::ParseWideConstant(bool p_bProcessEmbeddedQuotes) {
    return GetWideConstant(p_bProcessEmbeddedQuotes, true);
}

WideString TDBSQLParser::ParseWideConstant(bool p_bProcessEmbeddedQuotes,
                                           bool p_bPreserveOutsideQuotes) {
    return GetWideConstant(p_bProcessEmbeddedQuotes, p_bPreserveOutsideQuotes);
}

// A double-quoted name is one token: its content is returned with a count of 1; any other
// token is returned as it is, with a count of 0.
WideString TDBSQLParser::ParseWideQuote(int32_t& p_iQuoteCount) {
    const WideString wsToken = GetWideToken();
    p_iQuoteCount = IsDoubleQuote(wsToken) ? 1 : 0;
    return p_iQuoteCount == 1 ? DelimitedTokenContent(wsToken) : wsToken;
}

// ---- token-level name parts

// The next token is a bracketed name: everything between the brackets is the name, a
// "comment" or line break included, and "]]" stands for "]".
WideString TDBSQLParser::ReadBracketedNamePart() {
    return DelimitedTokenContent(GetToken());
}

// The next token is a double-quoted name; a doubled double quote inside stands for one.
WideString TDBSQLParser::ReadQuotedNamePart() {
    return DelimitedTokenContent(GetToken());
}

void TDBSQLParser::ReadNamePart(WideString& p_wsDelimiter, WideString& p_wsPart) {
    const WideStringView wsNext = PeekToken();
    if (!wsNext.empty() && wsNext[0] == u'[') {
        p_wsDelimiter = u"[]";
        p_wsPart = ReadBracketedNamePart();
        return;
    }
    if (IsDoubleQuote(wsNext)) {
        p_wsDelimiter = u"\"";
        p_wsPart = ReadQuotedNamePart();
        return;
    }
    p_wsDelimiter.clear();
    p_wsPart = GetToken();
}

WideString TDBSQLParser::ReadNamePartText() {
    WideString wsDelimiter;
    WideString wsPart;
    ReadNamePart(wsDelimiter, wsPart);
    return wsPart;
}

WideString TDBSQLParser::ParseNameOrString() {
    if (IsStringLiteralToken(PeekToken()))
        return GetWideConstant(true, false);
    return ReadNamePartText();
}

// ---- object names

// a | o.a | d.o.a | s.d.o.a, assigned from the right; "db..x" leaves the owner empty.
void TDBSQLParser::ParseObjectName(TQVSQLObjectName* p_oObjectName) {
    WideString ws1 = ReadNamePartText();
    if (!PeekNextToken().IsOperator(u'.')) {
        p_oObjectName->SetDBNameAsWideString(WideString());
        p_oObjectName->SetOwnerNameAsWideString(WideString());
        p_oObjectName->SetObjectNameAsWideString(std::move(ws1));
        return;
    }
    SkipWideToken();
    WideString ws2 = PeekNextToken().IsOperator(u'.') ? WideString() : ReadNamePartText();
    if (!PeekNextToken().IsOperator(u'.')) {
        p_oObjectName->SetDBNameAsWideString(WideString());
        p_oObjectName->SetOwnerNameAsWideString(std::move(ws1));
        p_oObjectName->SetObjectNameAsWideString(std::move(ws2));
        return;
    }
    SkipWideToken();
    WideString ws3 = PeekNextToken().IsOperator(u'.') ? WideString() : ReadNamePartText();
    if (!PeekNextToken().IsOperator(u'.')) {
        p_oObjectName->SetDBNameAsWideString(ws1);
        p_oObjectName->SetOwnerNameAsWideString(std::move(ws2));
        p_oObjectName->SetObjectNameAsWideString(std::move(ws3));
        return;
    }
    SkipWideToken();
    p_oObjectName->SetServerNameAsWideString(ws1);
    p_oObjectName->SetDBNameAsWideString(ws2);
    p_oObjectName->SetOwnerNameAsWideString(std::move(ws3));
    p_oObjectName->SetObjectNameAsWideString(ReadNamePartText());
}

// The name inside a constant, as in OBJECT_ID(N'[dbo].[name]').
void TDBSQLParser::ParseObjectNameFromConstant(TQVSQLObjectName* p_oObjectName) {
    WideString wsText = ParseWideConstant(true, false);
    WideString ws1 = TakeNameElement(wsText);
    if (PeekNameSeparator(wsText) != u'.') {
        p_oObjectName->SetDBNameAsWideString(WideString());
        p_oObjectName->SetOwnerNameAsWideString(WideString());
        p_oObjectName->SetObjectNameAsWideString(ws1);
        return;
    }
    TakeNameSeparator(wsText);
    WideString ws2 = TakeElementAfterSeparator(wsText);
    if (PeekNameSeparator(wsText) != u'.') {
        p_oObjectName->SetDBNameAsWideString(WideString());
        p_oObjectName->SetOwnerNameAsWideString(ws1);
        p_oObjectName->SetObjectNameAsWideString(ws2);
        return;
    }
    TakeNameSeparator(wsText);
    WideString ws3 = TakeElementAfterSeparator(wsText);
    if (PeekNameSeparator(wsText) != u'.') {
        p_oObjectName->SetDBNameAsWideString(ws1);
        p_oObjectName->SetOwnerNameAsWideString(ws2);
        p_oObjectName->SetObjectNameAsWideString(ws3);
        return;
    }
    TakeNameSeparator(wsText);
    p_oObjectName->SetServerNameAsWideString(ws1);
    p_oObjectName->SetDBNameAsWideString(ws2);
    p_oObjectName->SetOwnerNameAsWideString(ws3);
    p_oObjectName->SetObjectNameAsWideString(TakeNameElement(wsText));
}

// 'owner.name' or 'name' (each side possibly bracketed) from a quoted constant. Any other
// constant changes nothing and gives false.
bool TDBSQLParser::ParseObjectNameInSelect(TQVSQLObjectName* p_oSQLObjectName, bool& p_bUnicode) {
    WideString wsConstant = ParseWideUnicodeConstant(p_bUnicode, true);
    if (wsConstant.size() < 2 || wsConstant.front() != u'\'' || wsConstant.back() != u'\'')
        return false;
    WideString wsContent = wsConstant.substr(1, wsConstant.size() - 2);
    WideString wsOwner;
    WideString wsName = wsContent;
    size_t iDot = wsContent.find(u'.');
    if (iDot != WideString::npos) {
        wsOwner = wsContent.substr(0, iDot);
        wsName = wsContent.substr(iDot + 1);
    }
    p_oSQLObjectName->SetOwnerNameAsWideString(UnbracketName(wsOwner));
    p_oSQLObjectName->SetObjectNameAsWideString(UnbracketName(wsName));
    return !p_oSQLObjectName->ObjectNameAsWideString().empty();
}

// ---- character-exact name part

// One name part exactly as written: every character between brackets is kept ("]]" stands
// for "]"), and so is every character between double quotes ("" stands for "). The tokenizer
// reports the whitespace that stood before the name.
WideString TDBSQLParser::ParseWideBrackets(bool& p_bBracketed, bool& p_bQuoted) {
    const WideStringView wsToken = GetToken();
    p_bBracketed = !wsToken.empty() && wsToken[0] == u'[';
    p_bQuoted = IsDoubleQuote(wsToken);
    return p_bBracketed || p_bQuoted ? DelimitedTokenContent(wsToken) : WideString(wsToken);
}

// Kept for the readers that name it: a double-quoted name whose opening quote was read.
WideString TDBSQLParser::ReadQuotedNameTokens() {
    return ReadQuotedNamePart();
}

WideString TDBSQLParser::ParseWideBracketsText() {
    bool bBracketed = false;
    bool bQuoted = false;
    return ParseWideBrackets(bBracketed, bQuoted);
}

// ---- names in view queries

// A FROM item: a table-valued function call when a "(" follows the name before any whitespace
// (dbo.fn(1) AS x), else an object name (dbo.T t).
void TDBSQLParser::ParseObjectNameOrFunctionCall(TQVSQLObjectName* p_oObjectName, WideString& p_wsFunction) {
    p_wsFunction.clear();
    bool bCall = false;
    for (const WideString& wsPiece : SplitOutsideBrackets(PeekNTokensWide(8))) {
        size_t iParen = FindUndelimitedParen(wsPiece);
        if (iParen != WideString::npos && !HasUnquotedWhitespace(wsPiece.substr(0, iParen)))
            bCall = true;
        if (HasUnquotedWhitespace(wsPiece))
            break;
    }
    if (bCall) {
        p_wsFunction = ReadFunctionCallText();
        return;
    }
    ParseObjectName(p_oObjectName);
}

// One select-list item of a view: a column reference, possibly inside function calls
// (ISNULL(t.c, 0) gives object t, column c and the function text ISNULL([-col-],0)), or a
// subquery, whose sources are recorded against the view.
void TDBSQLParser::ParseWideColObjectName(TQVSQLColumnName* p_oColumnName, WideString& p_wsColFunction,
                                          TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    p_wsColFunction.clear();
    WideString wsDelimiter;
    WideString wsPart;
    ReadNamePart(wsDelimiter, wsPart);
    if (wsDelimiter.empty() && wsPart == u"("sv) {
        ScanSubquerySources(p_oView, p_bRefsSysTable);
        return;
    }
    auto ReadPart = [this]() { return ReadNamePartText(); };
    if (!PeekNextToken().IsOperator(u'(')) {
        AssignColumnParts(p_oColumnName, wsPart, *this, ReadPart);
        return;
    }
    WideString wsFunction = wsPart + u"(";
    int iDepth = 1;
    WideString wsFirst;
    while (PeekNextToken().IsOperator(u'(') && !AtEndOfLastLine()) {
        SkipWideToken();
        wsFirst = ReadNamePartText();
        if (!PeekNextToken().IsOperator(u'('))
            break;
        ++iDepth;
        wsFunction += wsFirst + u"(";
    }
    wsFunction += u"[-col-]";
    AssignColumnParts(p_oColumnName, wsFirst, *this, ReadPart);
    // The rest of each call up to and with its ")", the parentheses of its other arguments
    // counted (they close no call); each token read as the view's text capture reads it.
    for (; iDepth >= 1; --iDepth) {
        const TQVToken& oClose =
            ReadBalancedSpan({.m_kGo = TQVSpanRules::goReadOn, .m_bTakeEach = true}, TQVNoSpanStop(),
                             [&](const TQVToken& p_oToken) { wsFunction += p_oToken.Text(); });
        if (!oClose.IsOperator(u')'))
            break;
        wsFunction += oClose.Text();
    }
    p_wsColFunction = wsFunction;
}

// The sources of a subquery, after its "(" up to the matching ")": every name that directly
// follows FROM or JOIN in a query that begins with SELECT becomes a table reference of the
// view. Bracketed or quoted parts are never keywords.
void TDBSQLParser::ScanSubquerySources(TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    bool bFirst = true;
    bool bSelect = false;
    bool bAfterSourceWord = false;
    while (!EndOfFile()) {
        WideString wsDelimiter;
        WideString wsPart;
        ReadNamePart(wsDelimiter, wsPart);
        if (wsPart.empty() && wsDelimiter.empty())
            break;
        // A string literal is one token, never a keyword or a parenthesis: WHERE t = 'FROM x'.
        bool bPlain = wsDelimiter.empty() && !IsStringLiteralToken(wsPart);
        if (bPlain && wsPart == u")"sv)
            return;
        if (bPlain && wsPart == u"("sv) {
            ScanSubquerySources(p_oView, p_bRefsSysTable);
            bFirst = false;
            bAfterSourceWord = false;
            continue;
        }
        if (bFirst)
            bSelect = bPlain && IsKeyword(wsPart, kwSELECT);
        bFirst = false;
        if (bAfterSourceWord && bSelect) {
            // The whole dotted name, not only its first part: FROM dbo.T reads dbo.T.
            auto oRef = std::make_unique<TQVSQLAliasedTableRef>();
            std::vector<WideString> oParts{wsPart};
            while (oParts.size() < 4 && PeekNextToken().IsOperator(u'.')) {
                SkipWideToken();
                oParts.push_back(PeekNextToken().IsOperator(u'.') ? WideString() : ReadNamePartText());
            }
            while (oParts.size() < 4)
                oParts.insert(oParts.begin(), WideString());
            TQVSQLObjectName* pName = oRef->TableObjectName();
            pName->SetServerNameAsWideString(oParts[0]);
            pName->SetDBNameAsWideString(oParts[1]);
            pName->SetOwnerNameAsWideString(oParts[2]);
            pName->SetObjectNameAsWideString(oParts[3]);
            if (IsDtPropertiesName(oParts[3]))
                p_bRefsSysTable = true;
            p_oView->AddAliasedTableRef(std::move(oRef));
        }
        bAfterSourceWord = bPlain && (IsKeyword(wsPart, kwFROM) || IsKeyword(wsPart, kwJOIN));
    }
}

// ---- storage clauses

// ON <filegroup or partition scheme (column)>, TEXTIMAGE_ON <fg>, FILESTREAM_ON <fg or
// scheme>, in any order.
bool TDBSQLParser::ParseOnDeviceWide(WideString& p_wsDevice, WideString& p_wsTextImageDevice,
                                     WideString& p_wsFileStreamDevice, WideString* p_pPartitionColumn) {
    p_wsDevice.clear();
    p_wsTextImageDevice.clear();
    if (p_pPartitionColumn != nullptr)
        p_pPartitionColumn->clear();
    bool bAny = false;
    for (;;) {
        const WideStringView wsNext = PeekToken();
        WideString* pTarget = nullptr;
        if (IsKeyword(wsNext, kwON))
            pTarget = &p_wsDevice;
        else if (IsKeyword(wsNext, kwTEXTIMAGE_ON))
            pTarget = &p_wsTextImageDevice;
        else if (IsKeyword(wsNext, kwFILESTREAM_ON))
            pTarget = &p_wsFileStreamDevice;
        if (pTarget == nullptr)
            return bAny;
        SkipWideToken();
        *pTarget = ParseWideBracketsText();
        bAny = true;
        if (PeekToken() == u"("sv) {
            SkipWideToken();
            const WideString wsColumn = ParseWideBracketsText();
            if (pTarget == &p_wsDevice && p_pPartitionColumn != nullptr)
                *p_pPartitionColumn = wsColumn;
            if (PeekToken() == u")"sv)
                SkipWideToken();
            else
                LogParse(pmOnColumnCloseExpectedFoundInstead, PeekWideToken());
        }
    }
}

}  // namespace qv
