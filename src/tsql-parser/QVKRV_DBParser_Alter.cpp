// ALTER statements. ALTER PROCEDURE, FUNCTION, VIEW and TRIGGER define their module as its
// CREATE does. ALTER TABLE makes no operation of its own: its effects go into the table the
// script created, and its text joins the supplementary text of that table's CREATE
// operation; it finds its table by its full name, so dbo.T and sales.T in one script each get
// their own statements. ALTER ROLE changes a role's members; other ALTER statements are kept
// as unsupported statements.
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParser_Keywords.h"

#include <algorithm>

#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"
#include "QVWideStd.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// A name as written: a database-level name (a schema, a role) has no owner.
WideString NameAsWritten(const TQVSQLObjectName& p_oName) {
    return p_oName.OwnerNameAsWideString().empty() ? p_oName.ObjectNameAsWideString() : p_oName.AsFullObjectNameWide();
}

// A module altered: ALTER PROCEDURE, PROC, FUNCTION, VIEW or TRIGGER.
bool IsModuleWord(WideStringView p_wsWord) {
    return IsKeyword(p_wsWord, kwPROCEDURE) || IsKeyword(p_wsWord, kwPROC) || IsKeyword(p_wsWord, kwFUNCTION) ||
           IsKeyword(p_wsWord, kwVIEW) || IsKeyword(p_wsWord, kwTRIGGER);
}

}  // namespace

void TDBSQLParser::ParseAlter() {
    // The statement's text ends with the word ALTER just read.
    const int iAlterEnd = Text().Length();
    WideString wsWord = PeekWideToken();
    if (IsModuleWord(wsWord)) {
        ParseAlterModule(iAlterEnd);
        return;
    }
    if (IsKeyword(wsWord, kwTABLE)) {
        SkipWideToken();
        ParseAlterTable();
        return;
    }
    if (IsKeyword(wsWord, kwINDEX)) {
        SkipWideToken();
        SkipAlterIndex();
        return;
    }
    if (IsKeyword(wsWord, kwROLE)) {
        SkipWideToken();
        ParseAlterRole();
        return;
    }
    SkipAlterNotHeld();
}

// ALTER PROCEDURE (FUNCTION, VIEW, TRIGGER) is a definition of the module, read as its
// CREATE is and written in change scripts as a CREATE. Scripts often create a stub (through
// EXEC under an existence guard) and then alter it: the module defined earlier in the script
// gives way to this one, its operation too, so that the object is compared, shown and
// scripted with the ALTER's definition. A module the script did not create before is
// defined by its ALTER alone.
void TDBSQLParser::ParseAlterModule(int p_iAlterEnd) {
    // The word ALTER becomes CREATE in the statement's text, which is the module's definition.
    if (p_iAlterEnd >= 5 && IsKeyword(Text().Substring(p_iAlterEnd - 4, 5), kwALTER)) {
        const WideString wsAfter = Text().Substring(p_iAlterEnd + 1);  // what a look ahead added
        Text().SetLength(p_iAlterEnd - 5);
        Text().Append(u"CREATE");
        Text().Append(wsAfter);
    }
    const int32_t iOperationsBefore = DBStructure()->OperationCount();
    ParseCreate(false, false);
    if (DBStructure()->OperationCount() > iOperationsBefore)
        DBStructure()->ReplaceEarlierModule(DBStructure()->GetLastOperation()->GetScriptedObjectRef());
}

// ALTER ROLE r ADD MEMBER m records the member as sp_addrolemember does, DROP MEMBER takes
// it away; ALTER ROLE r WITH NAME = ... is not compared.
void TDBSQLParser::ParseAlterRole() {
    TQVSQLObjectName oRoleName;
    ParseObjectName(&oRoleName);
    const WideString wsRole = oRoleName.ObjectNameAsWideString();
    const WideString wsAction = PeekWideToken();
    const bool bAdd = IsKeyword(wsAction, kwADD);
    if ((bAdd || IsKeyword(wsAction, kwDROP)) && SameText(PeekNTokensWide(2), UpperCase(wsAction) + u" MEMBER")) {
        SkipWideToken();
        SkipWideToken();
        const WideString wsMember = ParseWideBracketsText();
        TQVSQLRole* oRole = DBStructure()->GetRoleByName(&oRoleName);
        if (oRole == nullptr)
            LogParse(pmAlterRoleMemberRefersMissingRole, wsRole,
                     UpperCase(wsAction), wsMember);
        else if (bAdd)
            oRole->AddMember(wsMember);
        else
            oRole->RemoveMember(wsMember);
        return;
    }
    IgnoreParseSQLCommand();
    WarnNotCompared(u"ALTER ROLE \"" + wsRole + u"\" " + UpperCase(wsAction));
    AddUnsupportedStatement(u"Alter Role: " + NameAsWritten(oRoleName));
}

// ALTER DATABASE, ALTER XML SCHEMA COLLECTION ... ADD, ALTER SCHEMA ... TRANSFER, ALTER
// AUTHORIZATION, ALTER USER and the other ALTER statements whose effect the model does not
// hold: the statement is kept, as written, as an unsupported statement, and a warning
// names it.
void TDBSQLParser::SkipAlterNotHeld() {
    WideString wsKind = UpperCase(GetWideToken());
    if (IsKeyword(wsKind, kwXML) && PeekNextToken().Is(kwSCHEMA)) {
        SkipWideToken();
        if (PeekNextToken().Is(kwCOLLECTION))
            SkipWideToken();
        wsKind = u"XML SCHEMA COLLECTION";
        // ALTER XML SCHEMA COLLECTION c ADD N'<xsd:schema ...>': the components join those of
        // the collection the script created, as the server adds them; a collection holds its
        // schema documents one after the other.
        TQVSQLObjectName oCollectionName;
        ParseObjectName(&oCollectionName);
        TQVSQLXmlSchemaCollection* pCollection = m_oDBStructure->GetXmlSchemaCollectionByName(&oCollectionName);
        if (pCollection != nullptr && PeekNextToken().Is(kwADD)) {
            SkipWideToken();
            const WideString wsQuote = GetWideToken();
            SkipSemicolons();
            const WideString wsAfter = PeekWideToken();
            if (IsStringLiteralToken(wsQuote) && (wsAfter.empty() || IsBatchSeparator(wsAfter))) {
                WideString wsXml = DelimitedTokenContent(wsQuote);
                const size_t iFirst = wsXml.find_first_not_of(u" \t\r\n");
                wsXml.erase(0, iFirst == WideString::npos ? wsXml.size() : iFirst);
                pCollection->SetXmlText(pCollection->XmlText() + u"\r\n" + wsXml);
                return;
            }
        }
        IgnoreParseSQLCommand();
        WarnNotCompared(u"ALTER " + wsKind + u" \"" + NameAsWritten(oCollectionName) + u"\"");
        AddUnsupportedStatement(u"Alter " + wsKind + u": " + NameAsWritten(oCollectionName));
        return;
    } else if (IsKeyword(wsKind, kwFULLTEXT) || IsKeyword(wsKind, kwMASTER) || IsKeyword(wsKind, kwSERVICE) ||
               IsKeyword(wsKind, kwMESSAGE) || IsKeyword(wsKind, kwPARTITION) ||
               IsKeyword(wsKind, kwSYMMETRIC) || IsKeyword(wsKind, kwASYMMETRIC) ||
               IsKeyword(wsKind, kwAPPLICATION) ||
               (IsKeyword(wsKind, kwDATABASE) && PeekNextToken().Is(kwSCOPED))) {
        // A kind of two words: ALTER FULLTEXT INDEX, MASTER KEY, PARTITION SCHEME, ...
        const WideString wsSecond = PeekWideToken();
        if (!wsSecond.empty() && wsSecond[0] != u'[' && !IsBatchSeparator(wsSecond)) {
            SkipWideToken();
            wsKind += u" " + UpperCase(wsSecond);
        }
    }
    WideString wsName;
    const WideString wsNext = PeekWideToken();
    if (IsKeyword(wsKind, kwDATABASE)) {
        wsName = ReadDatabaseNameText();
    } else if (!wsNext.empty() && !IsBatchSeparator(wsNext) && wsNext != u";"sv && !IsKeyword(wsNext, kwON) &&
               !IsKeyword(wsNext, kwSET) && !IsKeyword(wsNext, kwADD) && !IsKeyword(wsNext, kwWITH)) {
        TQVSQLObjectName oName;
        ParseObjectName(&oName);
        wsName = NameAsWritten(oName);
    }
    IgnoreParseSQLCommand();
    WarnNotCompared(u"ALTER " + wsKind + (wsName.empty() ? WideString() : u" \"" + wsName + u"\""));
    AddUnsupportedStatement(u"Alter " + wsKind + u": " + wsName);
}

// ALTER INDEX [ix] ON [dbo].[t] DISABLE (or REBUILD, REORGANIZE, SET ...): the model holds an
// index as it was made, not its later state, so the statement is passed over with a warning.
void TDBSQLParser::SkipAlterIndex() {
    TQVSQLObjectName oIndex;
    ParseObjectName(&oIndex);
    WideString wsName = oIndex.ObjectNameAsWideString();
    TQVSQLObjectName oTable;
    const bool bOn = PeekNextToken().Is(kwON);
    if (bOn) {
        SkipWideToken();
        ParseObjectName(&oTable);
        wsName += u" ON " + oTable.AsFullObjectNameWide();
    }
    const WideString wsAction = UpperCase(PeekWideToken());
    IgnoreParseSQLCommand();
    WarnNotCompared(u"ALTER INDEX \"" + wsName + u"\" " + wsAction);
    // A disabled index stays disabled when its table is rebuilt, and an index keeps the
    // options SET gave it; REBUILD, REORGANIZE and the like change no state a rebuild loses.
    if (bOn && (wsAction == u"DISABLE" || wsAction == u"SET"))
        KeepTableStatement(oTable, false);
}

void TDBSQLParser::ParseAlterTable() {
    auto oName = std::make_unique<TQVSQLObjectName>();
    ParseObjectName(oName.get());
    TQVSQLTable* pTable = DBStructure()->GetTableByName(oName.get());
    const WideString wsTableName = oName->ObjectNameAsWideString();

    bool bAddNoCheck = false, bWith = false;
    if (PeekNextToken().Is(kwWITH)) {
        SkipWideToken();
        bWith = true;
        WideString wsCheck = GetWideToken();
        bAddNoCheck = IsKeyword(wsCheck, kwNOCHECK);
        if (!IsKeyword(wsCheck, kwCHECK) && !bAddNoCheck)
            LogParse(pmAlterTableWithCheckNocheckExpectedFoundInstead, wsCheck);
    }

    WideString wsNext = PeekWideToken();
    if (IsKeyword(wsNext, kwADD)) {
        SkipWideToken();
        while (!ParseAlterTableAddItem(pTable, oName.get(), wsTableName, bAddNoCheck)) {
            if (EndOfFile() || PeekWideToken().empty())
                break;
        }
    } else if (IsKeyword(wsNext, kwDROP)) {
        SkipWideToken();
        WideString wsKind = GetWideToken();
        if (IsKeyword(wsKind, kwCONSTRAINT)) {
            WideString wsConstraint = ParseWideBracketsText();
            if (pTable != nullptr)
                DropTableConstraint(pTable, wsConstraint);
        } else if (IsKeyword(wsKind, kwCOLUMN)) {
            WideString wsColumn = ParseWideBracketsText();
            if (pTable != nullptr)
                DropTableColumn(pTable, wsColumn);
            else
                LogParse(pmAlterTableAppearedBeforeCreateTable, wsTableName);
        } else {
            LogParse(pmAlterTableDropConstraintExpectedFoundInstead, wsKind);
        }
    } else if (IsKeyword(wsNext, kwALTER)) {
        SkipWideToken();
        ParseAlterColumn(false, pTable, oName.get());
    } else if ((IsKeyword(wsNext, kwENABLE) || IsKeyword(wsNext, kwDISABLE)) &&
               SameText(PeekNTokensWide(2), WideString(wsNext) + u" CHANGE_TRACKING")) {
        // ALTER TABLE t ENABLE CHANGE_TRACKING [WITH (TRACK_COLUMNS_UPDATED = ON)]: not held,
        // kept with the table for its rebuild.
        SkipWideToken();
        SkipWideToken();
        if (PeekNextToken().Is(kwWITH) && SameText(PeekNTokensWide(2), u"WITH ("sv)) {
            SkipWideToken();
            ReadParenthesisedText();
        }
        WarnNotCompared(u"ALTER TABLE \"" + oName->AsFullObjectNameWide() + u"\" " + UpperCase(wsNext) +
                        u" CHANGE_TRACKING");
        KeepTableStatement(*oName, false);
    } else if (IsKeyword(wsNext, kwENABLE) || IsKeyword(wsNext, kwDISABLE)) {
        // ALTER TABLE t { ENABLE | DISABLE } TRIGGER { name [, ...] | ALL }
        SkipWideToken();
        if (PeekNextToken().Is(kwTRIGGER)) {
            SkipWideToken();
            ParseTriggerStateNames(IsKeyword(wsNext, kwDISABLE), oName.get());
        }
    } else if (IsKeyword(wsNext, kwSET) && SameText(PeekNTokensWide(2), u"SET ("sv)) {
        // ALTER TABLE t SET (LOCK_ESCALATION = AUTO): not held, kept with the table.
        SkipWideToken();
        const WideString wsOptions = ReadParenthesisedText();
        if (UpperCase(wsOptions).find(u"SYSTEM_VERSIONING") != WideString::npos) {
            // Versioning is the table's own, which a rebuild turns on itself: not a statement
            // to write again.
            LogParse(pmAlterTableAddDropCheckNocheckExpectedFoundInstead, wsNext);
        } else {
            WarnNotCompared(u"ALTER TABLE \"" + oName->AsFullObjectNameWide() + u"\" SET " + wsOptions);
            KeepTableStatement(*oName, false);
        }
    } else {
        bool bNoCheck = false, bAll = false;
        std::vector<WideString> aNames;
        if (!ParseCheckNoCheckConstraint(wsTableName, bNoCheck, aNames, bAll)) {
            LogParse(pmAlterTableAddDropCheckNocheckExpectedFoundInstead,
                     wsNext);
        } else {
            if (bNoCheck)
                SetDisabledConstraintsFound(true);
            if (pTable != nullptr)
                SetConstraintsState(pTable, aNames, bAll, bNoCheck, bWith ? (bAddNoCheck ? 1 : 0) : -1);
        }
    }

    if (TScriptOperation* pCreate = GetCreateOperationOf(pTable))
        pCreate->GetSupplText()->AddLineWide(Text().ToWideString());
}

bool TDBSQLParser::ParseAlterTableAddItem(TQVSQLTable* p_oTable, const TQVSQLObjectName* p_oTableName,
                                          const WideString& p_wsTableName, bool p_bNoCheck) {
    WideString wsWord = PeekWideToken();
    std::unique_ptr<TDBConstraint> oConstraint;
    bool bUnnamed = false;
    const TQVSQLConstraintType kKeyword = ConstraintKeywordType(wsWord);
    if (IsKeyword(wsWord, kwCONSTRAINT)) {
        oConstraint = std::make_unique<TDBConstraint>();
    } else if (kKeyword == dbctDefault) {
        SkipWideToken();
        WideString wsValue;
        ParseDefaultWideValue(wsValue);
        WideString wsFor = PeekWideToken();
        if (!IsKeyword(wsFor, kwFOR)) {
            LogParse(pmAlterTableAddDefaultExpectedFoundInstead, wsFor);
        } else {
            SkipWideToken();
            WideString wsColumn = ParseWideBracketsText();
            TQVSQLField* pField = p_oTable != nullptr ? p_oTable->GetFieldByNameWide(wsColumn) : nullptr;
            if (p_oTable == nullptr) {
                LogParse(pmStatementAlterAddDefaultFoundBeforeCreateTableFieldDefau,
                         p_wsTableName, p_wsTableName);
            } else if (pField == nullptr) {
                LogParse(pmStatementAlterAddDefaultCannotFindFieldTableDefaultWillI,
                         p_wsTableName, wsColumn);
            } else {
                pField->SetDefaultValue(Variant::Wide(wsValue));
                pField->SetDefaultNameAsWideString(WideString());
                pField->SetUnnamedDefault(true);
            }
        }
    } else if (kKeyword != dbctNone && !IsKeyword(wsWord, kwREFERENCES)) {
        // PRIMARY KEY, UNIQUE, FOREIGN KEY and CHECK without a name of their own.
        oConstraint = std::make_unique<TDBConstraint>();
        bUnnamed = true;
    } else if (IsKeyword(wsWord, kwALTER)) {
        SkipWideToken();
        ParseAlterColumn(false, p_oTable, p_oTableName);
    } else {
        ParseAlterColumn(true, p_oTable, p_oTableName);
    }

    if (oConstraint) {
        const int32_t iErrorsBefore = ParseErrorCount();
        bool bFailed = false;
        try {
            if (ParseWideConstraint(p_wsTableName, oConstraint.get(), true, bUnnamed, false)) {
                if (p_oTable == nullptr) {
                    LogParse(pmAlterTableAppearedBeforeCreateTable,
                             p_oTableName->ObjectNameAsWideString());
                } else if (oConstraint->ConstraintType() == dbctDefault) {
                    const WideString& wsColumn = oConstraint->DefaultFieldNameAsWideString();
                    if (p_oTable->GetFieldByNameWide(wsColumn) != nullptr)
                        p_oTable->AddDefaultConstraint(oConstraint.get());
                    else
                        LogParse(pmStatementAlterAddDefaultCannotFindFieldTableDefaultWillI,
                                 p_wsTableName, wsColumn);
                } else {
                    oConstraint->SetNoCheck(p_bNoCheck);
                    AddTableConstraint(p_oTable, std::move(oConstraint));
                }
            }
        } catch (const Exception&) {
            bFailed = true;  // the item is dropped
        }
        // A constraint that could not be read ends the statement: what follows it (the rest
        // of its column list, say) is no column to add.
        if (bFailed || ParseErrorCount() > iErrorsBefore) {
            SkipToNextStatement(true);
            return true;
        }
    }

    WideString wsToken = PeekWideToken();
    if (wsToken == u","sv) {
        SkipWideToken();
        return false;
    }
    if (IsKeyword(wsToken, kwEND))
        return true;
    SkipSemicolons();
    wsToken = PeekWideToken();
    // A statement of the same batch may follow: ALTER TABLE ... ADD ...; ALTER TABLE ...
    if (!wsToken.empty() && !IsBatchSeparator(wsToken) && !EndOfFile() && !IsStatementKeyword(wsToken))
        LogParse(pmAlterTableStatementGoExpectedFoundInstead, wsToken);
    return true;
}

void TDBSQLParser::ParseAlterColumn(bool p_bAdd, TQVSQLTable* p_oTable, const TQVSQLObjectName* p_oTableName) {
    const WideString wsTableName = p_oTableName->ObjectNameAsWideString();
    if (!p_bAdd) {
        WideString wsColumnWord = PeekWideToken();
        if (!IsKeyword(wsColumnWord, kwCOLUMN)) {
            LogParse(pmAlterTableAlterColumnExpectedFoundInstead, wsTableName,
                     wsColumnWord);
            return;
        }
        SkipWideToken();
    }
    // The item reader names constraints after their table; a table the script has not
    // created is stood in for by an empty one of the same name.
    std::unique_ptr<TQVSQLTable> oStandIn;
    TQVSQLTable* pReadFor = p_oTable;
    if (pReadFor == nullptr) {
        oStandIn = std::make_unique<TQVSQLTable>();
        oStandIn->SetName(p_oTableName->CopyCreate());
        pReadFor = oStandIn.get();
    }
    std::unique_ptr<TDBConstraint> oConstraint;
    std::unique_ptr<TQVSQLField> oField;
    std::vector<std::unique_ptr<TDBConstraint>> oFurther;
    bool bEnded = false;
    ParseTableItem(u"ALTER TABLE", false, oConstraint, oField, bEnded, TableNameForConstraints(pReadFor),
                   &oFurther);

    if (p_oTable == nullptr) {
        LogParse(pmAlterTableAppearedBeforeCreateTable, wsTableName);
        return;
    }
    if (p_bAdd) {
        AddTableItem(p_oTable, std::move(oField), std::move(oConstraint), oFurther);
        return;
    }
    if (oConstraint || !oFurther.empty())
        LogParse(pmAlterTableAlterConstraintNotExpectedIgnored, wsTableName);
    if (!oField)
        return;
    TQVSQLField* pExisting = p_oTable->GetFieldByNameWide(oField->NameAsWideString());
    if (pExisting == nullptr) {
        LogParse(pmAlterTableAlterFieldNotFoundExistingTableDefinition, wsTableName,
                 oField->NameAsWideString());
        return;
    }
    // ALTER COLUMN changes the type and nullability; the column keeps its place, its default
    // and its identity, which this statement cannot change.
    const int iIndex = pExisting->Index();
    const Variant vDefault = pExisting->DefaultValue();
    const WideString wsDefaultName = pExisting->DefaultNameAsWideString();
    const bool bUnnamedDefault = pExisting->UnnamedDefault();
    const bool bIdentity = pExisting->Identity();
    const WideString wsSeed = pExisting->IdentitySeed();
    const WideString wsIncrement = pExisting->IdentityIncrement();
    pExisting->Assign(oField.get());
    pExisting->SetIndex(iIndex);
    pExisting->SetDefaultValue(vDefault);
    pExisting->SetDefaultNameAsWideString(wsDefaultName);
    pExisting->SetUnnamedDefault(bUnnamedDefault);
    pExisting->SetIdentity(bIdentity);
    pExisting->SetIdentitySeed(wsSeed);
    pExisting->SetIdentityIncrement(wsIncrement);
}

void TDBSQLParser::DropTableColumn(TQVSQLTable* p_oTable, const WideString& p_wsColumnName) {
    if (p_oTable->GetFieldByNameWide(p_wsColumnName) != nullptr)
        p_oTable->RemoveField(p_wsColumnName);
    else
        LogParse(pmAlterTableDropColumnWasInvalidBecauseTableDoesnTContainF,
                 p_oTable->Name()->ObjectNameAsWideString(), p_wsColumnName);
}

// A constraint the script dropped is gone from the table; a column's default is kept on the
// column, so dropping a default by its name clears it there.
void TDBSQLParser::DropTableConstraint(TQVSQLTable* p_oTable, const WideString& p_wsConstraintName) {
    for (const auto& oConstraint : p_oTable->Constraints())
        if (SameText(oConstraint->NameAsWideString(), p_wsConstraintName)) {
            p_oTable->RemoveConstraint(p_wsConstraintName);
            return;
        }
    for (const auto& oField : p_oTable->Fields())
        if (!oField->UnnamedDefault() && !oField->DefaultNameAsWideString().empty() &&
            SameText(oField->DefaultNameAsWideString(), p_wsConstraintName)) {
            oField->SetDefaultValue(Variant::OfKind(varNull));
            oField->SetDefaultNameAsWideString(WideString());
            return;
        }
}

void TDBSQLParser::SetConstraintsState(TQVSQLTable* p_oTable, const std::vector<WideString>& p_aNames, bool p_bAll,
                                       bool p_bDisable, int p_iWith) {
    for (const auto& oConstraint : p_oTable->Constraints()) {
        if (oConstraint->ConstraintType() != dbctForeignKey && oConstraint->ConstraintType() != dbctCheck)
            continue;
        if (!p_bAll && std::none_of(p_aNames.begin(), p_aNames.end(), [&](const WideString& p_wsName) {
                return SameText(p_wsName, oConstraint->NameAsWideString());
            }))
            continue;
        if (p_bDisable) {
            // Switched off, the server trusts it no longer.
            oConstraint->SetDisabled(true);
            oConstraint->SetNoCheck(true);
            continue;
        }
        // Switched on: WITH CHECK checks the rows and makes it trusted again; without WITH a
        // constraint that was off comes back unchecked (WITH NOCHECK is the default there).
        if (p_iWith >= 0)
            oConstraint->SetNoCheck(p_iWith == 1);
        else if (oConstraint->Disabled())
            oConstraint->SetNoCheck(true);
        oConstraint->SetDisabled(false);
    }
}

bool TDBSQLParser::ParseCheckNoCheckConstraint(const WideString& p_wsTableName, bool& p_bNoCheck,
                                               std::vector<WideString>& p_aNames, bool& p_bAll) {
    WideString wsWord = PeekWideToken();
    p_bNoCheck = IsKeyword(wsWord, kwNOCHECK);
    if (!p_bNoCheck && !IsKeyword(wsWord, kwCHECK))
        return false;
    SkipWideToken();
    WideString wsConstraintWord = PeekWideToken();
    if (!IsKeyword(wsConstraintWord, kwCONSTRAINT)) {
        LogParse(pmAlterTableAddCheckNocheckConstraintExpectedFoundInstead,
                 wsConstraintWord);
        return true;
    }
    SkipWideToken();
    WideString wsList;
    p_bAll = PeekNextToken().Is(kwALL);
    if (p_bAll) {
        SkipWideToken();
        wsList = u"ALL constraints (table \"" + p_wsTableName + u"\")";
    } else {
        while (!EndOfFile()) {
            WideString wsName = ParseWideBracketsText();
            p_aNames.push_back(wsName);
            if (!PeekNextToken().IsOperator(u',')) {
                wsList += wsName;
                break;
            }
            SkipWideToken();
            wsList += wsName + u", ";
        }
        wsList += u" (table \"" + p_wsTableName + u"\")";
    }
    if (p_bNoCheck && m_oOptions->m_bDisabledConstraintsWarnings)
        LogParse(pmDisabledConstraintEncountered, wsList);
    return true;
}

}  // namespace qv
