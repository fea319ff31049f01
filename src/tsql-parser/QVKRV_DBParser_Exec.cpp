// EXEC and EXECUTE statements: the dispatch by system procedure name, the argument-list
// reader, and the procedures that record schema facts without a CREATE statement (user types,
// the full-text switch, roles and their members, a CREATE passed as text, extended
// properties, table renames). The binding procedures live in QVKRV_DBParser_Bindings.cpp.
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParser_Keywords.h"

#include <array>
#include <string_view>

#include "QVKRV_Classes.h"
#include "QVKRV_SQLParams.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// 'x' gives x; any other text is returned as it is.
WideString RemoveEnclosingQuotes(const WideString& p_wsText) {
    if (p_wsText.size() >= 2 && p_wsText.front() == u'\'' && p_wsText.back() == u'\'')
        return p_wsText.substr(1, p_wsText.size() - 2);
    return p_wsText;
}

using TExecReader = void (TDBSQLParser::*)();

struct TExecReaderInfo {
    std::u16string_view m_wsProcName;
    TExecReader m_pReader;
};

// The procedure names after EXEC, first match wins.
const std::array<TExecReaderInfo, 11> c_aExecReaders = {{
    {u"SP_BINDEFAULT", &TDBSQLParser::ParseExecSPBindDefault},
    {u"SP_ADDTYPE", &TDBSQLParser::ParseExecSPAddType},
    {u"SP_BINDRULE", &TDBSQLParser::ParseExecSPBindRule},
    {u"SP_ADDEXTENDEDPROPERTY", &TDBSQLParser::ParseExecSPAddExtendedProp},
    {u"SP_EXECUTESQL", &TDBSQLParser::ParseExecSPExecuteSQL},
    {u"SP_ADDROLEMEMBER", &TDBSQLParser::ParseExecSPAddRoleMember},
    {u"SP_DROPROLE", &TDBSQLParser::ParseExecSPDropRole},
    {u"SP_FULLTEXT_DATABASE", &TDBSQLParser::ParseExecSPFullTextDatabase},
    {u"SP_RENAME", &TDBSQLParser::ParseExecSPRename},
    {u"SP_SETTRIGGERORDER", &TDBSQLParser::ParseExecSPSetTriggerOrder},
    {u"(", &TDBSQLParser::ParseExecParens},
}};

}  // namespace

// ---- dispatch -----------------------------------------------------------------------------

void TDBSQLParser::ParseExec(bool p_bExpectBlockEnd) {
    // EXEC dbo.sp_x and EXEC sys.sp_x name the same procedures as EXEC sp_x.
    for (const WideString wsOwner : {u"dbo", u"sys"}) {
        if (!SameText(PeekToken(), wsOwner))
            continue;
        SkipWideToken();
        const WideString wsDot = PeekWideToken();
        if (wsDot == u"."sv)
            SkipWideToken();
        else
            LogParse(pmExecOwnerDotExpectedFoundInstead, wsOwner, wsDot);
    }

    const WideString wsProc = PeekWideToken();
    if (!wsProc.empty() && wsProc[0] == u'[') {
        // Only the schema-version call of the web membership scripts is read (and dropped);
        // any other bracketed procedure is left to the main loop.
        const WideString wsFirst = ParseWideBracketsText();
        WideString wsOwner;
        WideString wsName = wsFirst;
        if (PeekNextToken().IsOperator(u'.')) {
            SkipWideToken();
            wsOwner = wsFirst;
            wsName = ParseWideBracketsText();
            if (SameText(wsFirst, u"dbo"sv) && SameText(wsName, u"aspnet_RegisterSchemaVersion"sv)) {
                TQVSQLParams oParams;
                ParseExecParameters(wsName, oParams);
            }
        }
        // EXECUTE [sys].[sp_addextendedproperty] ..., as SQL Server's own scripting writes it.
        if (IsKeyword(wsName, kwSP_ADDEXTENDEDPROPERTY) &&
            (wsOwner.empty() || SameText(wsOwner, u"sys"sv) || SameText(wsOwner, u"dbo"sv)))
            ParseExecSPAddExtendedProp();
    } else {
        bool bFound = false;
        for (const TExecReaderInfo& oInfo : c_aExecReaders) {
            if (!SameText(wsProc, oInfo.m_wsProcName))
                continue;
            SkipWideToken();
            (this->*oInfo.m_pReader)();
            bFound = true;
            break;
        }
        if (!bFound) {
            LogParse(pmExecSpBindefaultSpAddtypeSpBindruleSpAddextendedproperty,
                     wsProc);
            IgnoreParseUnknownSQLCommand();
        }
    }

    if (p_bExpectBlockEnd && PeekNextToken().Is(kwEND))
        SkipWideToken();
}

// ---- argument lists -----------------------------------------------------------------------

void TDBSQLParser::ParseExecParameters(const WideString& p_wsProcName, TQVSQLParams& p_oParams) {
    for (;;) {
        const WideString wsNext = PeekWideToken();
        // A call without arguments: the batch's GO is not an argument.
        if (wsNext.empty() || IsBatchSeparator(wsNext))
            return;
        if (wsNext.front() == u'@') {
            SkipWideToken();
            WideString wsValue;
            if (PeekNextToken().IsOperator(u'=')) {
                SkipWideToken();
                wsValue = ParseWideConstant(false, false);
            }
            try {
                p_oParams.AddNamedValue(wsNext, wsValue);
            } catch (const EQVSQLParamsError& e) {
                // A name given twice: the first value holds, the call is reported.
                LogParse(pmExec, UpperCase(p_wsProcName), e.Message());
            }
        } else {
            p_oParams.AddValue(ParseWideConstant(false, false));
        }
        if (!PeekNextToken().IsOperator(u','))
            return;
        SkipWideToken();
    }
}

bool TDBSQLParser::ParseOptionalNamedParameter(const WideString& p_wsParamName, TQVParseMessageId p_kMessage,
                                               bool& p_bFound) {
    p_bFound = SameText(PeekToken(), p_wsParamName);
    if (!p_bFound)
        return true;
    SkipWideToken();
    const WideString wsToken = GetWideToken();
    if (wsToken == u"="sv)
        return true;
    LogParse(p_kMessage, wsToken);
    IgnoreParseSQLCommand();
    return false;
}

// A call that lacks an argument its reader needs is an error of that statement only.
void TDBSQLParser::LogMissingArgument(const WideString& p_wsProcName, const Exception& p_oError) {
    LogParse(pmExecArgumentMissing, p_wsProcName, p_oError.Message());
}

bool TDBSQLParser::ReadNamedOrFirstArgument(const WideString& p_wsProcName, const WideString& p_wsParamName,
                                            WideString& p_wsValue) {
    TQVSQLParams oParams;
    ParseExecParameters(p_wsProcName, oParams);
    try {
        p_wsValue = oParams.NameExists(p_wsParamName) ? oParams.GetValue(p_wsParamName) : oParams.GetValue(0);
    } catch (const EQVIndexOutOfBounds& e) {
        LogMissingArgument(UpperCase(p_wsProcName), e);
        return false;
    }
    return true;
}

// ---- sp_addtype ---------------------------------------------------------------------------

// EXEC sp_addtype Phone, 'varchar(20)', 'NULL'
void TDBSQLParser::ParseExecSPAddType() {
    auto oOperation = std::make_unique<TScriptOperation>();
    auto oType = std::make_unique<TQVSQLUDDT>();
    bool bUnicode = false;
    oType->SetName(std::make_unique<TQVSQLObjectName>(RemoveEnclosingQuotes(ParseWideUnicodeConstant(bUnicode, true))));

    WideString wsToken = GetWideToken();
    if (wsToken == u","sv) {
        oType->SetTypeDef(ParseWideConstant(true, false));
        wsToken = GetWideToken();
        if (wsToken == u","sv)
            oType->SetNullDef(ParseWideConstant(true, false));
        else
            LogParse(pmExecSpAddtypeNameTypeExpectedFoundInstead, wsToken);
    } else {
        LogParse(pmExecSpAddtypeNameExpectedFoundInstead, wsToken);
    }

    TQVSQLUDDT* oAdded = m_oDBStructure->AddUDDT(std::move(oType));
    // Older scripts write several sp_addtype calls in one batch; each is a statement of its
    // own, so the skip ends at the next statement rather than at GO.
    SkipToNextStatement(true);
    oOperation->SetObjectName(oAdded->Name()->CopyCreate());
    oOperation->SetOperationType(soCreate);
    oOperation->SetOperationTargetType(sotUDT);
    oOperation->SetScriptedObjectRef(oAdded);
    m_oDBStructure->AddOperation(std::move(oOperation));
}

// ---- EXEC ( ... ) -------------------------------------------------------------------------

void TDBSQLParser::ParseExecParens() {
    const WideString wsWord = PeekWideToken();
    if (IsStringLiteralToken(wsWord)) {
        ParseExecStringParens();
        return;
    }
    // EXEC (@sql), EXEC (@a + @b): a statement made at run time, read over silently.
    const bool bVariable = !wsWord.empty() && wsWord[0] == u'@';
    if (!bVariable && !IsKeyword(wsWord, kwDECRYPT)) {
        LogParse(pmExecDecryptExpectedFoundInstead, wsWord);
        IgnoreParseSQLCommand();
        return;
    }
    SkipToClosingParenthesis(1);
    IgnoreParseSQLCommand();
}

// EXEC ('CREATE PROCEDURE dbo.p AS RETURN 0;'): a CREATE in the literal is read as the
// statement it holds (the stub that scripts create under an existence guard before they
// alter it); other statement text is passed over. The rest, up to the closing parenthesis,
// is read too.
void TDBSQLParser::ParseExecStringParens() {
    ReadCreateInLiteral(false);
    SkipToClosingParenthesis(1);
}

// ---- full text, roles ---------------------------------------------------------------------

void TDBSQLParser::ParseExecSPFullTextDatabase() {
    WideString wsAction;
    if (!ReadNamedOrFirstArgument(u"sp_fulltext_database", u"@action", wsAction))
        return;
    if (wsAction == u"enable"sv) {
        m_oDBStructure->SetFullTextDatabase(ftoEnabled);
    } else if (wsAction == u"disable"sv) {
        m_oDBStructure->SetFullTextDatabase(ftoDisabled);
    } else {
        m_oDBStructure->SetFullTextDatabase(ftoUnknown);
        LogParse(pmExecSpFulltextDatabaseActionEnableDisableExpectedFoundIn, wsAction);
    }
}

void TDBSQLParser::ParseExecSPDropRole() {
    WideString wsRole;
    if (!ReadNamedOrFirstArgument(u"sp_droprole", u"@rolename", wsRole))
        return;
    auto oOperation = std::make_unique<TScriptOperation>();
    oOperation->SetOperationType(soDrop);
    oOperation->SetOperationTargetType(sotRole);
    oOperation->SetObjectName(std::make_unique<TQVSQLObjectName>(wsRole));
    m_oDBStructure->AddOperation(std::move(oOperation));
}

void TDBSQLParser::ParseExecSPAddRoleMember() {
    TQVSQLParams oParams;
    ParseExecParameters(u"sp_addrolemember", oParams);
    WideString wsRole;
    WideString wsMember;
    try {
        if (oParams.NameExists(u"@rolename")) {
            wsRole = oParams.GetValue(u"@rolename");
            wsMember = oParams.GetValue(u"@membername");
        } else {
            wsRole = oParams.GetValue(0);
            wsMember = oParams.GetValue(1);
        }
    } catch (const EQVIndexOutOfBounds& e) {
        LogMissingArgument(u"SP_ADDROLEMEMBER", e);
        return;
    } catch (const EQVSQLParamsError& e) {
        LogMissingArgument(u"SP_ADDROLEMEMBER", e);
        return;
    }
    const TQVSQLObjectName oRoleName(wsRole);
    if (TQVSQLRole* oRole = m_oDBStructure->GetRoleByName(&oRoleName))
        oRole->AddMember(wsMember);
    else
        LogParse(pmSpAddrolememberRefersMissingRole, wsRole);
}

// ---- sp_settriggerorder -------------------------------------------------------------------

// EXEC sp_settriggerorder @triggername = N'dbo.tr', @order = N'First', @stmttype = N'INSERT'
void TDBSQLParser::ParseExecSPSetTriggerOrder() {
    TQVSQLParams oParams;
    ParseExecParameters(u"sp_settriggerorder", oParams);
    WideString wsTrigger, wsOrder, wsType;
    try {
        auto Value = [&](const char16_t* p_wsName, int p_iPlace) {
            return oParams.NameExists(p_wsName) ? oParams.GetValue(p_wsName) : oParams.GetValue(p_iPlace);
        };
        wsTrigger = Value(u"@triggername", 0);
        wsOrder = Value(u"@order", 1);
        wsType = Value(u"@stmttype", 2);
    } catch (const EQVIndexOutOfBounds& e) {
        LogMissingArgument(u"SP_SETTRIGGERORDER", e);
        return;
    } catch (const EQVSQLParamsError& e) {
        LogMissingArgument(u"SP_SETTRIGGERORDER", e);
        return;
    }
    // "[schema].[name]", "schema.name" or "name" (a DDL trigger has no schema).
    std::vector<WideString> aParts(1);
    for (std::size_t i = 0; i < wsTrigger.size(); ++i) {
        const char16_t c = wsTrigger[i];
        if (c == u'[' || c == u'"') {
            const char16_t cClose = c == u'[' ? u']' : u'"';
            for (++i; i < wsTrigger.size(); ++i) {
                if (wsTrigger[i] == cClose && !(i + 1 < wsTrigger.size() && wsTrigger[i + 1] == cClose))
                    break;
                if (wsTrigger[i] == cClose)
                    ++i;
                aParts.back() += wsTrigger[i];
            }
        } else if (c == u'.') {
            aParts.emplace_back();
        } else if (c != u' ') {
            aParts.back() += c;
        }
    }
    const WideString wsName = aParts.back();
    const WideString wsOwner = aParts.size() >= 2 ? aParts[aParts.size() - 2] : WideString();
    TQVSQLTrigger* pTrigger = nullptr;
    for (const auto& oTrigger : m_oDBStructure->Triggers()) {
        const TQVSQLObjectName* pName = oTrigger->Name();
        if (pName != nullptr && SameText(pName->ObjectNameAsWideString(), wsName) &&
            (wsOwner.empty() || pName->OwnerNameAsWideString().empty() ||
             SameText(pName->OwnerNameAsWideString(), wsOwner)))
            pTrigger = oTrigger.get();
    }
    if (pTrigger == nullptr) {
        LogParse(pmSpSettriggerorderRefersMissingTrigger, wsTrigger);
        return;
    }
    pTrigger->SetOrder(wsType, wsOrder);
}

// ---- sp_executesql ------------------------------------------------------------------------

// EXEC sp_executesql N'CREATE VIEW v AS SELECT ''a'' AS c'
// Inside the literal a doubled quote stands for one, and the literal's closing quote ends
// the embedded statement as the end of the file would.
void TDBSQLParser::ParseExecSPExecuteSQL() {
    if (SameText(PeekToken(), u"@statement"sv)) {
        SkipWideToken();
        if (PeekNextToken().IsOperator(u'='))
            SkipWideToken();
    }
    if (!ReadCreateInLiteral(true))
        SkipWideToken();
}

bool TDBSQLParser::ReadCreateInLiteral(bool p_bUnicodeOnly) {
    if (!OpenEmbeddedLiteral(p_bUnicodeOnly))
        return false;
    try {
        if (PeekNextToken().Is(kwCREATE)) {
            const TConstructScope oCreate(*this);  // the CREATE just peeked
            SkipWideToken();
            ParseCreate(false, false);
        }
        // Other statement text is not read; the rest of the literal is passed over.
        IgnoreParseSQLCommand();
    } catch (...) {
        CloseEmbeddedLiteral();
        throw;
    }
    CloseEmbeddedLiteral();
    return true;
}

void TDBSQLParser::SkipToClosingParenthesis(int p_iDepth) {
    if (p_iDepth <= 0) {
        // None open yet: one token, or the whole group when it opens one.
        const TQVToken& oFirst = PeekNextToken();
        if (oFirst.EndsBatch())
            return;
        const bool bOpens = oFirst.IsOperator(u'(');
        SkipWideToken();
        if (!bOpens)
            return;
        p_iDepth = 1;
    }
    for (; p_iDepth > 0; --p_iDepth) {
        if (!SkipBalancedSpan(TQVNoSpanStop()).IsOperator(u')'))
            return;
        SkipWideToken();
    }
}

// ---- sp_addextendedproperty ---------------------------------------------------------------

namespace {

// The eight arguments in their order.
constexpr std::array<std::u16string_view, 8> c_aExtPropParamNames = {
    u"@name", u"@value", u"@level0type", u"@level0name", u"@level1type", u"@level1name", u"@level2type", u"@level2name"};

void SetExtPropField(TQVSQLExtendedProperty& p_oProp, size_t p_iField, const WideString& p_wsArgument) {
    // A level given as NULL is no level, as when it is left out: N'MS_Description', N'x',
    // NULL, NULL names the database.
    const WideString p_wsValue = p_iField >= 2 && IsKeyword(p_wsArgument, kwNULL) ? WideString() : p_wsArgument;
    switch (p_iField) {
        case 0: p_oProp.SetNameAsEscaped(p_wsValue); break;
        case 1: p_oProp.SetValueAsEscaped(p_wsValue); break;
        case 2: p_oProp.SetLevel0TypeAsEscaped(p_wsValue); break;
        case 3: p_oProp.SetLevel0NameAsEscaped(p_wsValue); break;
        case 4: p_oProp.SetLevel1TypeAsEscaped(p_wsValue); break;
        case 5: p_oProp.SetLevel1NameAsEscaped(p_wsValue); break;
        case 6: p_oProp.SetLevel2TypeAsEscaped(p_wsValue); break;
        case 7: p_oProp.SetLevel2NameAsEscaped(p_wsValue); break;
        default: break;
    }
}

}  // namespace

// EXEC sp_addextendedproperty N'MS_Description', N'x', N'SCHEMA', N'dbo', N'TABLE', N't'
// The property keeps each argument as written, N prefix and quotes included.
void TDBSQLParser::ParseExecSPAddExtendedProp() {
    auto ReadArgument = [this]() {
        // N'TABLE', [Person]: SQL Server's own scripting gives level names as bracketed
        // names, which stand for the same sysname as the literal.
        if (PeekToken().starts_with(u"["sv)) {
            WideString wsName = ParseWideBracketsText();
            WideString wsLiteral = u"N'";
            for (const char16_t c : wsName)
                wsLiteral += c == u'\'' ? WideString(u"''") : WideString(1, c);
            return wsLiteral + u"'";
        }
        bool bUnicode = false;
        WideString wsValue = ParseWideUnicodeConstant(bUnicode, false);
        return bUnicode ? u"N" + wsValue : wsValue;
    };

    auto oProp = std::make_unique<TQVSQLExtendedProperty>();
    size_t iPosition = 1;
    for (;;) {
        const WideString wsConstant = ReadArgument();
        if (PeekNextToken().IsOperator(u'=')) {
            SkipWideToken();
            const WideString wsValue = ReadArgument();
            size_t iField = 0;
            while (iField < c_aExtPropParamNames.size() && wsConstant != c_aExtPropParamNames[iField])
                ++iField;
            if (iField < c_aExtPropParamNames.size())
                SetExtPropField(*oProp, iField, wsValue);
            else
                LogParse(pmUnexpectedSpAddextendedpropertyParamNameIgnorned, wsConstant);
        } else if (iPosition <= c_aExtPropParamNames.size()) {
            SetExtPropField(*oProp, iPosition - 1, wsConstant);
        }
        if (!PeekNextToken().IsOperator(u','))
            break;
        SkipWideToken();
        ++iPosition;
    }
    if (iPosition > c_aExtPropParamNames.size())
        LogParse(pmSpAddextendedpropertyDefinitionAppearsInvalidParametersB);

    const WideString wsNext = PeekWideToken();
    if (IsBatchSeparator(wsNext))
        SkipWideToken();
    else if (!EndOfFile() && !wsNext.empty() && wsNext != u";"sv && !IsStatementKeyword(wsNext) &&
             !IsKeyword(wsNext, kwEND))
        LogParse(pmSpAddextendedpropertyDefinitionGoExpectedAfterItFoundIns,
                 wsNext);

    const WideString wsDisplay = oProp->ToDisplayString();
    const TQVSQLExtendedProperty* pProp = oProp.get();
    const TQVTokenPlace oStatement = m_oConstructStart;
    if (m_oDBStructure->AddExtendedProperty(std::move(oProp)))
        m_oPropertyPlaces[pProp] = oStatement;
    else if (!m_oOptions->m_bIgnoreDupExtPropsInScript)
        LogParse(pmSameSpAddextendedpropertyOperationPerformedMultipleTimes, wsDisplay);
}

// ---- sp_rename ----------------------------------------------------------------------------

// EXEC sp_rename 'dbo.t1', 't2'
void TDBSQLParser::ParseExecSPRename() {
    auto oOldName = std::make_unique<TQVSQLObjectName>();
    ParseObjectNameFromConstant(oOldName.get());
    if (!PeekNextToken().IsOperator(u','))
        return;
    SkipWideToken();
    auto oNewName = std::make_unique<TQVSQLObjectName>();
    ParseObjectNameFromConstant(oNewName.get());

    auto* oTable = dynamic_cast<TQVSQLTable*>(m_oDBStructure->GetTableOrViewByName(oOldName.get()));
    if (oTable == nullptr) {
        LogParse(pmUnableProcessSpRenameUnableFindTable,
                 oOldName->AsFullObjectNameWide());
        return;
    }
    // The new name of sp_rename is the object part alone: the table stays in its schema.
    if (oNewName->OwnerNameAsWideString().empty()) {
        oNewName->SetOwnerNameAsWideString(oTable->Name()->OwnerNameAsWideString());
        if (oNewName->DBNameAsWideString().empty())
            oNewName->SetDBNameAsWideString(oTable->Name()->DBNameAsWideString());
    }
    if (m_oDBStructure->GetTableOrViewByName(oNewName.get()) != nullptr) {
        LogParse(pmUnableProcessSpRenameNewTableNameAlreadyExists,
                 oNewName->AsFullObjectNameWide());
        return;
    }
    oTable->Name()->Assign(oNewName.get());
    for (const auto& oOperation : m_oDBStructure->Operations())
        if (oOperation->GetObjectName() != nullptr && oOperation->GetObjectName()->Equals(oOldName.get()))
            oOperation->GetObjectName()->Assign(oNewName.get());
}

}  // namespace qv
