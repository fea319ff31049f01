// CREATE RULE and CREATE DEFAULT: the two old-style bindable objects. A rule keeps its
// condition as one line of tokens, a default its value expression; their bindings come from
// sp_bindrule and sp_bindefault.
#include "QVKRV_DBParser.h"

#include "QVKRV_Classes.h"
#include "QVWideStd.h"

namespace qv {

namespace {

bool IsGoWord(const WideString& p_wsToken) { return SameText(p_wsToken, u"GO"); }

}  // namespace

// CREATE RULE r AS @v >= 0   or, inside an executed string,
// EXEC ('CREATE RULE r AS @v IN (''a'', ''b'')')
void TDBSQLParser::ParseCreateRule(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation,
                                   bool p_bEmbeddedString) {
    if (!ReadExpectedToken(u"AS", u"CREATE RULE <NAME> \"AS\" EXPECTED, BUT \"%s\" FOUND INSTEAD"))
        return;
    auto oRule = std::make_unique<TQVSQLRule>();
    oRule->SetName(p_oObjectName->CopyCreate());

    WideString wsText;
    if (!p_bEmbeddedString) {
        wsText = ReadBodyTokenText();
    } else {
        // The string is still open. A quote closes or reopens it; a quote that reopens it
        // directly after the closing one is a doubled quote and stands for one quote.
        bool bInQuote = true;
        bool bPreviousWasQuote = false;
        bool bBlankPending = false;
        for (;;) {
            const WideString wsNext = PeekWideToken();
            if (EndOfFile() || wsNext.empty() || IsGoWord(wsNext))
                break;
            if (WhiteSpaceBeforeToken() && !wsText.empty())
                bBlankPending = true;
            GetWideToken();
            const bool bQuote = wsNext == u"'";
            if (!bQuote || (!bInQuote && bPreviousWasQuote)) {
                if (bBlankPending)
                    wsText += u' ';
                bBlankPending = false;
                wsText += wsNext;
            }
            if (bQuote)
                bInQuote = !bInQuote;
            bPreviousWasQuote = bQuote;
            if (!bInQuote && PeekWideToken() != u"'") {
                if (IsGoWord(PeekWideToken()))
                    GetWideToken();
                break;
            }
        }
    }
    oRule->SetDefTextAsWideString(TrimLineBreaksWide(wsText));
    TQVSQLRule* oAdded = m_oDBStructure->AddRule(std::move(oRule));
    p_oOperation->SetScriptedObjectRef(oAdded);
}

// CREATE DEFAULT d AS 0   /   AS 'x'   /   AS getdate()   /   AS -1 * 2
// The whole expression is kept, joined from its constants and tokens.
void TDBSQLParser::ParseCreateDefault(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    if (!ReadExpectedToken(u"AS", u"CREATE DEFAULT <NAME> \"AS\" EXPECTED, BUT \"%s\" FOUND INSTEAD"))
        return;
    WideString wsValue = ParseWideConstant(false);
    for (;;) {
        const WideString wsNext = PeekWideToken();
        if (EndOfFile() || wsNext.empty() || IsGoWord(wsNext) || wsNext == u";")
            break;
        const bool bBlank = WhiteSpaceBeforeToken();
        const WideString wsPiece = ParseWideConstant(false);
        if (wsPiece.empty())
            break;
        if (bBlank)
            wsValue += u' ';
        wsValue += wsPiece;
    }

    auto oDefault = std::make_unique<TQVSQLDefault>();
    oDefault->SetName(p_oObjectName->CopyCreate());
    oDefault->SetDefaultValueAsEscaped(wsValue);
    TQVSQLDefault* oAdded = m_oDBStructure->AddDefault(std::move(oDefault));
    p_oOperation->SetScriptedObjectRef(oAdded);
}

}  // namespace qv
