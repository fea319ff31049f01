// CREATE RULE and CREATE DEFAULT: the two old-style bindable objects. A rule keeps its
// condition as one line of tokens, a default its value expression; their bindings come from
// sp_bindrule and sp_bindefault.
#include "QVKRV_DBParser.h"

#include "QVKRV_Classes.h"
#include "QVWideStd.h"

namespace qv {

using namespace std::string_view_literals;

// CREATE RULE r AS @v >= 0   or, inside an executed string,
// EXEC ('CREATE RULE r AS @v IN (''a'', ''b'')')
void TDBSQLParser::ParseCreateRule(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation,
                                   bool p_bEmbeddedString) {
    if (!ReadExpectedToken(kwAS, pmCreateRuleNameAsExpectedFoundInstead))
        return;
    auto oRule = std::make_unique<TQVSQLRule>();
    oRule->ShareName(NameForObject(p_oObjectName, p_oOperation));

    // Inside an executed string (p_bEmbeddedString) the tokenizer reads the nested text, whose
    // closing quote ends the rule as the end of its batch would.
    static_cast<void>(p_bEmbeddedString);
    const WideString wsText(ReadBodyTokenText());
    oRule->SetDefTextAsWideString(TrimLineBreaksWide(wsText));
    TQVSQLRule* oAdded = m_oDBStructure->AddRule(std::move(oRule));
    p_oOperation->SetScriptedObjectRef(oAdded);
}

// CREATE DEFAULT d AS 0   /   AS 'x'   /   AS getdate()   /   AS -1 * 2
// The whole expression is kept, joined from its constants and tokens.
void TDBSQLParser::ParseCreateDefault(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    if (!ReadExpectedToken(kwAS, pmCreateDefaultNameAsExpectedFoundInstead))
        return;
    WideString wsValue = ParseWideConstant(false);
    for (;;) {
        const WideString wsNext = PeekWideToken();
        if (EndOfFile() || wsNext.empty() || IsBatchSeparator(wsNext) || wsNext == u";"sv)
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
    oDefault->ShareName(NameForObject(p_oObjectName, p_oOperation));
    oDefault->SetDefaultValueAsEscaped(wsValue);
    TQVSQLDefault* oAdded = m_oDBStructure->AddDefault(std::move(oDefault));
    p_oOperation->SetScriptedObjectRef(oAdded);
}

}  // namespace qv
