// DROP statements, each turned into a drop operation that the compared side later pairs
// with the CREATE after it, and the other statements that IF EXISTS guards hold: DROP INDEX
// (removes the index at once), ALTER TABLE ... DROP CONSTRAINT, DISABLE TRIGGER, a nested
// IF and EXEC of sp_droptype, dbo.sp_fulltext_catalog and sys.sp_dropextendedproperty.
#include "QVKRV_DBParser.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "QVKRV_Classes.h"
#include "QVKRV_SQLParams.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// One row ties the keyword that follows DROP to the target type its drop operation carries.
struct TDropKindInfo {
    TQVKeyword m_kWord;
    TScriptOperationTargetType m_kTargetType;
};

// Only kinds named by a single word and recorded as a plain drop operation belong here. INDEX, XML
// SCHEMA COLLECTION, DATABASE, SYNONYM and SEQUENCE have their own branches in ParseDrop. PROC and
// PROCEDURE share one target, so either spelling gives the same operation. The array size is
// explicit and has to change along with the rows.
constexpr std::array<TDropKindInfo, 11> c_aDropKinds = {{
    {kwPROCEDURE, sotProcedure},
    {kwPROC, sotProcedure},
    {kwTABLE, sotTable},
    {kwVIEW, sotView},
    {kwTRIGGER, sotTrigger},
    {kwRULE, sotRule},
    {kwDEFAULT, sotDefault},
    {kwFUNCTION, sotFunction},
    {kwROLE, sotRole},
    {kwTYPE, sotUDT},
    {kwSCHEMA, sotSchema},
}};

}  // namespace

// p_bDropProcessed tells that the caller has already consumed DROP, so reading starts at the kind
// word; otherwise the first word of the guarded statement picks the path. Both pointers go in and
// out: an object passed in is used, a null one is created, and recording a drop gives both away to
// the structure.
void TDBSQLParser::ParseDrop(bool p_bDropProcessed, TParseState p_kParseState,
                             std::unique_ptr<TScriptOperation>& p_oOperation,
                             std::unique_ptr<TQVSQLObjectName>& p_oSQLObjectName) {
    bool bExec = false;
    if (!p_bDropProcessed) {
        const WideString wsWord = PeekWideToken();
        if (IsKeyword(wsWord, kwDROP)) {
            SkipWideToken();
        } else if (IsKeyword(wsWord, kwALTER)) {
            // ALTER is only peeked at here because ParseDropAlter reads it itself; the same holds
            // for DISABLE and ParseDisable. IF, in contrast, is skipped before ParseIf is called.
            ParseDropAlter();
            return;
        } else if (IsKeyword(wsWord, kwDISABLE)) {
            ParseDisable();
            return;
        } else if (IsKeyword(wsWord, kwIF)) {
            SkipWideToken();
            ParseIf();
            return;
        } else if (IsKeyword(wsWord, kwEXEC) || IsKeyword(wsWord, kwEXECUTE)) {
            // Only the flag is set; the word stays unread until the name and operation objects
            // below exist, since the sp_droptype path fills them.
            bExec = true;
        } else {
            LogParse(pmExpectedIfExistsExecUteFoundInstead, wsWord);
            return;
        }
    }

    if (!p_oSQLObjectName)
        p_oSQLObjectName = std::make_unique<TQVSQLObjectName>();
    if (!p_oOperation)
        p_oOperation = std::make_unique<TScriptOperation>();

    // Hands the filled name and the operation to the structure as a drop of the kind.
    auto AddDrop = [&](TScriptOperationTargetType p_kTargetType) {
        // Ownership of the name and the operation passes on here, so the name must be complete
        // before the call and neither pointer may be dereferenced after it. Each path calls this
        // at most once.
        p_oOperation->SetOperationType(soDrop);
        p_oOperation->SetOperationTargetType(p_kTargetType);
        p_oOperation->SetObjectName(std::move(p_oSQLObjectName));
        m_oDBStructure->AddOperation(std::move(p_oOperation));
    };

    if (bExec) {
        SkipWideToken();  // EXEC or EXECUTE
        const WideString wsProc = PeekWideToken();
        if (IsKeyword(wsProc, kwSP_DROPTYPE)) {
            SkipWideToken();
            bool bUnicode = false;
            WideString wsType = ParseWideUnicodeConstant(bUnicode, true);
            // Removes one outer pair of quotes: 'Phone' with its quotes has 7 characters, and
            // substr(1, 5) leaves Phone. The length test keeps a lone quote character from passing
            // as both ends, which would make size() - 2 wrap around.
            if (wsType.size() >= 2 && wsType.front() == u'\'' && wsType.back() == u'\'')
                wsType = wsType.substr(1, wsType.size() - 2);
            // The database and owner parts are blanked and the argument goes whole into the object
            // name, so a dot inside it is not split.
            p_oSQLObjectName->SetDBNameAsWideString(WideString());
            p_oSQLObjectName->SetOwnerNameAsWideString(WideString());
            p_oSQLObjectName->SetObjectNameAsWideString(wsType);
            AddDrop(sotUDT);
            return;
        }
        // The schema decides which procedure may follow: dbo goes only with sp_fulltext_catalog
        // and sys only with sp_dropextendedproperty. Any other pairing is logged and ends the
        // parse of this statement.
        const bool bDbo = SameText(wsProc, u"dbo"sv);
        if (!bDbo && !SameText(wsProc, u"sys"sv)) {
            LogParse(pmExpectedExecSpDroptypeDboSysFoundInstead, wsProc);
            return;
        }
        SkipWideToken();
        const WideString wsDot = PeekWideToken();
        if (wsDot != u"."sv) {
            LogParse(pmExpectedExecSpDroptypeDboFoundInstead, wsDot);
            return;
        }
        SkipWideToken();
        const WideString wsName = PeekWideToken();
        if (bDbo && !SameText(wsName, u"sp_fulltext_catalog"sv)) {
            LogParse(pmExpectedExecDboSpFulltextCatalogFoundInstead, wsName);
            return;
        }
        if (!bDbo && !SameText(wsName, u"sp_dropextendedproperty"sv)) {
            LogParse(pmExpectedExecSysSpDropextendedpropertyFoundInstead,
                     wsName);
            return;
        }
        SkipWideToken();
        // The arguments are collected in a local object that is dropped on return, and this branch
        // adds no drop operation.
        TQVSQLParams oParams;
        ParseExecParameters(wsName, oParams);
        return;
    }

    const WideString wsKind = GetWideToken();
    if (IsKeyword(wsKind, kwINDEX)) {
        ParseObjectName(p_oSQLObjectName.get());
        ParseDropIndexOnClause(p_oSQLObjectName.get());
        // The index has been dealt with directly on its table, so there is no operation to record.
        // Control still runs on to the end of the method, where the name is replaced.
        p_oOperation.reset();
    } else {
        bool bKnown = false;
        TScriptOperationTargetType kTarget = sotUnknown;
        if (IsKeyword(wsKind, kwXML)) {
            const WideString wsSchema = GetWideToken();
            if (!IsKeyword(wsSchema, kwSCHEMA)) {
                LogParse(pmDropXmlSchemaExpectedDropXmlFoundInstead, wsSchema);
            } else {
                const WideString wsCollection = GetWideToken();
                if (IsKeyword(wsCollection, kwCOLLECTION)) {
                    bKnown = true;
                    kTarget = sotXmlSchemaCollection;
                } else {
                    LogParse(pmDropXmlSchemaCollectionExpectedDropXmlSchemaFoundInstead,
                             wsCollection);
                }
            }
        } else {
            // The word is looked up once and then compared with each row. The kwNone test keeps a
            // word that is no keyword from matching a row.
            const TQVKeyword kKind = LookUpKeyword(wsKind);
            for (const TDropKindInfo& oKind : c_aDropKinds) {
                if (kKind != kwNone && kKind == oKind.m_kWord) {
                    bKnown = true;
                    kTarget = oKind.m_kTargetType;
                    break;
                }
            }
        }
        // DROP DATABASE (as deployment scripts begin), SYNONYM and SEQUENCE: valid, and of
        // kinds the model does not hold; kept as written and named, as their CREATE is.
        if (!bKnown && (IsKeyword(wsKind, kwDATABASE) || IsKeyword(wsKind, kwSYNONYM) ||
                        IsKeyword(wsKind, kwSEQUENCE))) {
            // Upper case makes the comparison with DATABASE and the reported text independent of
            // the script's spelling: "drop sequence S" is reported as DROP SEQUENCE "S" and kept
            // as "Drop SEQUENCE: S".
            const WideString wsWord = UpperCase(wsKind);
            WideString wsName;
            if (wsWord == u"DATABASE") {
                wsName = ReadDatabaseNameText();
            } else {
                TQVSQLObjectName oName;
                ParseObjectName(&oName);
                wsName = oName.OwnerNameAsWideString().empty() ? oName.ObjectNameAsWideString()
                                                               : oName.AsFullObjectNameWide();
            }
            // The name has to be read before this call, which passes over the rest of the
            // statement.
            IgnoreParseSQLCommand();
            WarnNotCompared(u"DROP " + wsWord + u" \"" + wsName + u"\"");
            AddUnsupportedStatement(u"Drop " + wsWord + u": " + wsName);
            p_oOperation.reset();
            p_oSQLObjectName.reset();
            return;
        }
        if (!bKnown) {
            LogParse(pmDropKindExpectedFoundInstead, wsKind);
            return;
        }
        ParseObjectName(p_oSQLObjectName.get());
        // The dtproperties table counts as a system object; with m_bFilterSystemObjects set, its
        // drop is not recorded.
        const bool bSystemTable =
            kTarget == sotTable && SameText(p_oSQLObjectName->ObjectNameAsWideString(), u"dtproperties"sv);
        // CREATE TABLE T ... DROP TABLE T: the script's final state holds no T, so this side
        // holds neither the object nor its CREATE, and the DROP has nothing left to pair with.
        if (TScriptOperation* pCreate = m_oDBStructure->GetLastCreateOf(kTarget, p_oSQLObjectName.get())) {
            // A matching CREATE takes precedence over the system table filter. The lookup only
            // borrows the name, and pCreate must not be used once this call has removed it.
            m_oDBStructure->RemoveCreateAndObject(pCreate);
            p_oOperation.reset();
        } else if (!(bSystemTable && m_bFilterSystemObjects)) {
            AddDrop(kTarget);
        }
    }

    // The name used for this drop is finished with. Under a sysobjects guard the caller gets a
    // fresh copy of the name tested by the guard, ready for a following statement; otherwise it
    // gets null, and the next call creates a new name.
    if (p_kParseState == psIfExistsSysobjs && GetExistsSQLObjectName() != nullptr)
        p_oSQLObjectName = GetExistsSQLObjectName()->CopyCreate();
    else
        p_oSQLObjectName.reset();
}

// DROP INDEX IX ON dbo.T
void TDBSQLParser::ParseDropIndexOnClause(const TQVSQLObjectName* p_oSQLObjectName) {
    // Without an ON clause no table is known, so nothing is removed.
    if (!PeekNextToken().Is(kwON))
        return;
    SkipWideToken();
    TQVSQLObjectName oTableName;
    ParseObjectName(&oTableName);
    // The lookup can also yield a view. The cast turns that into null, just as for a name not
    // found, and both cases are logged.
    auto* oTable = dynamic_cast<TQVSQLTable*>(m_oDBStructure->GetTableOrViewByName(&oTableName));
    if (oTable == nullptr) {
        LogParse(pmDropIndexUnableFindThisTable, oTableName.AsFullObjectNameWide());
        return;
    }
    // Indexes are removed by the same call as constraints, using the bare index name without any
    // owner.
    oTable->RemoveConstraint(p_oSQLObjectName->ObjectNameAsWideString());
}

// ALTER TABLE t DROP CONSTRAINT c, inside a guard; the model does not change.
void TDBSQLParser::ParseDropAlter() {
    // Each later word is peeked at before it is skipped, so a statement that departs from the
    // pattern is left standing at the first word that does not fit.
    if (!ReadExpectedToken(kwALTER,
                           pmIfExistsAlterExpectedFoundInsteadThisInternalError))
        return;
    if (!PeekNextToken().Is(kwTABLE))
        return;
    SkipWideToken();
    TQVSQLObjectName oTableName;
    ParseObjectName(&oTableName);
    if (!PeekNextToken().Is(kwDROP))
        return;
    SkipWideToken();
    if (!PeekNextToken().Is(kwCONSTRAINT))
        return;
    SkipWideToken();
    // Reads past the constraint name; the result is deliberately unused.
    ParseWideBracketsText();
}

// DISABLE TRIGGER tr ON { DATABASE | ALL SERVER | table }, and ENABLE TRIGGER, alone or
// inside a guard: the named triggers the script created before it take the state.
void TDBSQLParser::ParseDisable() {
    const WideString wsVerb = GetWideToken();
    if (!(IsKeyword(wsVerb, kwDISABLE) || IsKeyword(wsVerb, kwENABLE)) || !PeekNextToken().Is(kwTRIGGER))
        return;
    SkipWideToken();
    // The null table means that the ON clause is still to be read from the script.
    ParseTriggerStateNames(IsKeyword(wsVerb, kwDISABLE), nullptr);
}

// With p_oTable given, the table is already known and no ON clause is read; with null, ON must
// follow the trigger list, or the method returns before changing any trigger.
void TDBSQLParser::ParseTriggerStateNames(bool p_bDisable, const TQVSQLObjectName* p_oTable) {
    bool bAll = false;
    std::vector<std::unique_ptr<TQVSQLObjectName>> aNames;
    if (PeekNextToken().Is(kwALL)) {
        SkipWideToken();
        bAll = true;
    } else {
        // Reads at least one name and goes on while a comma follows: "TR1, dbo.TR2 ON" gives two
        // names and stops at ON.
        for (;;) {
            auto oName = std::make_unique<TQVSQLObjectName>();
            ParseObjectName(oName.get());
            aNames.push_back(std::move(oName));
            if (!PeekNextToken().IsOperator(u','))
                break;
            SkipWideToken();
        }
    }
    TQVSQLObjectName oOn;
    // Stays false for DATABASE and ALL SERVER. Then no schema is borrowed from oOn, and OnTheTable
    // matches no trigger.
    bool bOnTable = p_oTable != nullptr;
    if (p_oTable != nullptr) {
        oOn.Assign(p_oTable);
    } else {
        if (!PeekNextToken().Is(kwON))
            return;
        SkipWideToken();
        const WideString wsTarget = PeekWideToken();
        if (IsKeyword(wsTarget, kwDATABASE)) {
            SkipWideToken();
        } else if (IsKeyword(wsTarget, kwALL)) {
            SkipWideToken();
            const WideString wsServer = PeekWideToken();
            if (IsKeyword(wsServer, kwSERVER))
                SkipWideToken();
            else
                LogParse(pmDisableTriggerAllServerExpectedFoundInstead, wsServer);
        } else {
            ParseObjectName(&oOn);
            bOnTable = true;
        }
    }
    // A DML trigger stands in its table's schema.
    auto Named = [&](const TQVSQLTrigger& p_oTrigger, const TQVSQLObjectName& p_oName) {
        const TQVSQLObjectName* pName = p_oTrigger.Name();
        if (pName == nullptr || !SameText(pName->ObjectNameAsWideString(), p_oName.ObjectNameAsWideString()))
            return false;
        // The owner written with the trigger wins, then the table's owner, then none. For "TR1 ON
        // sales.T" the owner is sales, so sales.TR1 matches and dbo.TR1 does not. An owner missing
        // on either side matches any.
        const WideString wsOwner = !p_oName.OwnerNameAsWideString().empty() ? p_oName.OwnerNameAsWideString()
                                   : bOnTable                               ? oOn.OwnerNameAsWideString()
                                                                            : WideString();
        return wsOwner.empty() || pName->OwnerNameAsWideString().empty() ||
               SameText(pName->OwnerNameAsWideString(), wsOwner);
    };
    // Used for ALL: the trigger's own table must have the same name as oOn, and the owners are
    // compared only when both are present.
    auto OnTheTable = [&](const TQVSQLTrigger& p_oTrigger) {
        const TQVSQLObjectName* pOn = p_oTrigger.TableName();
        return bOnTable && pOn != nullptr && SameText(pOn->ObjectNameAsWideString(), oOn.ObjectNameAsWideString()) &&
               (oOn.OwnerNameAsWideString().empty() || pOn->OwnerNameAsWideString().empty() ||
                SameText(pOn->OwnerNameAsWideString(), oOn.OwnerNameAsWideString()));
    };
    // Only triggers already in the structure are reached, and each statement overwrites the state,
    // so DISABLE followed by ENABLE of the same trigger leaves it enabled.
    for (const auto& oTrigger : m_oDBStructure->Triggers()) {
        const bool bNamed = bAll ? OnTheTable(*oTrigger)
                                 : std::any_of(aNames.begin(), aNames.end(),
                                               [&](const auto& p_oName) { return Named(*oTrigger, *p_oName); });
        if (bNamed)
            oTrigger->SetDisabled(p_bDisable);
    }
}

}  // namespace qv
