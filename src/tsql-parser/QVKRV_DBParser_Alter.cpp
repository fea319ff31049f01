// ALTER statements. ALTER PROCEDURE, FUNCTION, VIEW and TRIGGER define their module as its
// CREATE does. ALTER TABLE makes no operation of its own: its effects go into the table the
// script created, and its text joins the supplementary text of that table's CREATE
// operation; it finds its table by its full name, so dbo.T and sales.T in one script each get
// their own statements. ALTER ROLE changes a role's members; other ALTER statements are kept
// as unsupported statements.
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParser_Keywords.h"

#include <algorithm>

#include "QVKRV_AppOptions.h"
#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"
#include "QVWideStd.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// A name as written: a database-level name (a schema, a role) has no owner.
WideString NameAsWritten(const TQVSQLObjectName& p_oName)
{
    return p_oName.OwnerNameAsWideString().empty() ? p_oName.ObjectNameAsWideString() : p_oName.AsFullObjectNameWide();
}

// A module altered: ALTER PROCEDURE, PROC, FUNCTION, VIEW or TRIGGER.
bool IsModuleWord(WideStringView p_wsWord)
{
    return SameText(p_wsWord, u"PROCEDURE"sv) || SameText(p_wsWord, u"PROC"sv) || SameText(p_wsWord, u"FUNCTION"sv) ||
           SameText(p_wsWord, u"VIEW"sv) || SameText(p_wsWord, u"TRIGGER"sv);
}

}  // namespace

void TDBSQLParser::ParseAlter()
{
    // The statement's text ends with the word ALTER just read.
    const int iAlterEnd = Text().Length();
    WideString wsWord = PeekWideToken();
    if (IsModuleWord(wsWord)) {
        ParseAlterModule(iAlterEnd);
        return;
    }
    if (SameText(wsWord, u"TABLE"sv)) {
        SkipWideToken();
        ParseAlterTable();
        return;
    }
    if (SameText(wsWord, u"INDEX"sv)) {
        SkipWideToken();
        SkipAlterIndex();
        return;
    }
    if (SameText(wsWord, u"ROLE"sv)) {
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
void TDBSQLParser::ParseAlterModule(int p_iAlterEnd)
{
    // The word ALTER becomes CREATE in the statement's text, which is the module's definition.
    if (p_iAlterEnd >= 5 && SameText(Text().Substring(p_iAlterEnd - 4, 5), u"ALTER"sv)) {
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
void TDBSQLParser::ParseAlterRole()
{
    TQVSQLObjectName oRoleName;
    ParseObjectName(&oRoleName);
    const WideString wsRole = oRoleName.ObjectNameAsWideString();
    const WideString wsAction = PeekWideToken();
    const bool bAdd = SameText(wsAction, u"ADD"sv);
    if ((bAdd || SameText(wsAction, u"DROP"sv)) && SameText(PeekNTokensWide(2), UpperCase(wsAction) + u" MEMBER")) {
        SkipWideToken();
        SkipWideToken();
        const WideString wsMember = ParseWideBracketsText();
        TQVSQLRole* oRole = DBStructure()->GetRoleByName(&oRoleName);
        if (oRole == nullptr)
            LogParseWarningWideFmt(u"ALTER ROLE \"%s\" %s MEMBER \"%s\" REFERS TO MISSING ROLE", wsRole,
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
void TDBSQLParser::SkipAlterNotHeld()
{
    WideString wsKind = UpperCase(GetWideToken());
    if (SameText(wsKind, u"XML"sv) && SameText(PeekToken(), u"SCHEMA"sv)) {
        SkipWideToken();
        if (SameText(PeekToken(), u"COLLECTION"sv))
            SkipWideToken();
        wsKind = u"XML SCHEMA COLLECTION";
        // ALTER XML SCHEMA COLLECTION c ADD N'<xsd:schema ...>': the components join those of
        // the collection the script created, as the server adds them; a collection holds its
        // schema documents one after the other.
        TQVSQLObjectName oCollectionName;
        ParseObjectName(&oCollectionName);
        TQVSQLXmlSchemaCollection* pCollection = m_oDBStructure->GetXmlSchemaCollectionByName(&oCollectionName);
        if (pCollection != nullptr && SameText(PeekToken(), u"ADD"sv)) {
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
    } else if (SameText(wsKind, u"FULLTEXT"sv) || SameText(wsKind, u"MASTER"sv) || SameText(wsKind, u"SERVICE"sv) ||
               SameText(wsKind, u"MESSAGE"sv) || SameText(wsKind, u"PARTITION"sv) ||
               SameText(wsKind, u"SYMMETRIC"sv) || SameText(wsKind, u"ASYMMETRIC"sv) ||
               SameText(wsKind, u"APPLICATION"sv) ||
               (SameText(wsKind, u"DATABASE"sv) && SameText(PeekToken(), u"SCOPED"sv))) {
        // A kind of two words: ALTER FULLTEXT INDEX, MASTER KEY, PARTITION SCHEME, ...
        const WideString wsSecond = PeekWideToken();
        if (!wsSecond.empty() && wsSecond[0] != u'[' && !IsBatchSeparator(wsSecond)) {
            SkipWideToken();
            wsKind += u" " + UpperCase(wsSecond);
        }
    }
    WideString wsName;
    const WideString wsNext = PeekWideToken();
    if (SameText(wsKind, u"DATABASE"sv)) {
        wsName = ReadDatabaseNameText();
    } else if (!wsNext.empty() && !IsBatchSeparator(wsNext) && wsNext != u";"sv && !SameText(wsNext, u"ON"sv) &&
        !SameText(wsNext, u"SET"sv) && !SameText(wsNext, u"ADD"sv) && !SameText(wsNext, u"WITH"sv)) {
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
void TDBSQLParser::SkipAlterIndex()
{
    TQVSQLObjectName oIndex;
    ParseObjectName(&oIndex);
    WideString wsName = oIndex.ObjectNameAsWideString();
    if (SameText(PeekToken(), u"ON"sv)) {
        SkipWideToken();
        TQVSQLObjectName oTable;
        ParseObjectName(&oTable);
        wsName += u" ON " + oTable.AsFullObjectNameWide();
    }
    const WideString wsAction = UpperCase(PeekWideToken());
    IgnoreParseSQLCommand();
    WarnNotCompared(u"ALTER INDEX \"" + wsName + u"\" " + wsAction);
}

void TDBSQLParser::ParseAlterTable()
{
    auto oName = std::make_unique<TQVSQLObjectName>();
    ParseObjectName(oName.get());
    TQVSQLTable* pTable = DBStructure()->GetTableByName(oName.get());
    const WideString wsTableName = oName->ObjectNameAsWideString();

    bool bAddNoCheck = false, bWith = false;
    if (SameText(PeekToken(), u"WITH"sv)) {
        SkipWideToken();
        bWith = true;
        WideString wsCheck = GetWideToken();
        bAddNoCheck = SameText(wsCheck, u"NOCHECK"sv);
        if (!SameText(wsCheck, u"CHECK"sv) && !bAddNoCheck)
            LogParseErrorWideFmt(u"ALTER TABLE ... WITH \"CHECK\"/\"NOCHECK\" EXPECTED,  \"%s\" FOUND INSTEAD", wsCheck);
    }

    WideString wsNext = PeekWideToken();
    if (SameText(wsNext, u"ADD"sv)) {
        SkipWideToken();
        while (!ParseAlterTableAddItem(pTable, oName.get(), wsTableName, bAddNoCheck)) {
            if (EndOfFile() || PeekWideToken().empty())
                break;
        }
    } else if (SameText(wsNext, u"DROP"sv)) {
        SkipWideToken();
        WideString wsKind = GetWideToken();
        if (SameText(wsKind, u"CONSTRAINT"sv)) {
            WideString wsConstraint = ParseWideBracketsText();
            if (pTable != nullptr)
                DropTableConstraint(pTable, wsConstraint);
        } else if (SameText(wsKind, u"COLUMN"sv)) {
            WideString wsColumn = ParseWideBracketsText();
            if (pTable != nullptr)
                DropTableColumn(pTable, wsColumn);
            else
                LogParseErrorWideFmt(u"ALTER TABLE %s APPEARED BEFORE CREATE TABLE", wsTableName);
        } else {
            LogParseErrorWideFmt(u"ALTER TABLE DROP \"CONSTRAINT\" EXPECTED, \"%s\" FOUND INSTEAD", wsKind);
        }
    } else if (SameText(wsNext, u"ALTER"sv)) {
        SkipWideToken();
        ParseAlterColumn(false, pTable, oName.get());
    } else if (SameText(wsNext, u"ENABLE"sv) || SameText(wsNext, u"DISABLE"sv)) {
        // ALTER TABLE t { ENABLE | DISABLE } TRIGGER { name [, ...] | ALL }
        SkipWideToken();
        if (SameText(PeekToken(), u"TRIGGER"sv)) {
            SkipWideToken();
            ParseTriggerStateNames(SameText(wsNext, u"DISABLE"sv), oName.get());
        }
    } else {
        bool bNoCheck = false, bAll = false;
        std::vector<WideString> aNames;
        if (!ParseCheckNoCheckConstraint(wsTableName, bNoCheck, aNames, bAll)) {
            LogParseErrorWideFmt(u"ALTER TABLE ... \"ADD\"/\"DROP\"/\"CHECK\"/\"NOCHECK\" EXPECTED, \"%s\" FOUND INSTEAD",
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
                                          const WideString& p_wsTableName, bool p_bNoCheck)
{
    WideString wsWord = PeekWideToken();
    std::unique_ptr<TDBConstraint> oConstraint;
    bool bUnnamed = false;
    const TQVSQLConstraintType kKeyword = ConstraintKeywordType(wsWord);
    if (SameText(wsWord, u"CONSTRAINT"sv)) {
        oConstraint = std::make_unique<TDBConstraint>();
    } else if (kKeyword == dbctDefault) {
        SkipWideToken();
        WideString wsValue;
        ParseDefaultWideValue(wsValue);
        WideString wsFor = PeekWideToken();
        if (!SameText(wsFor, u"FOR"sv)) {
            LogParseErrorWideFmt(u"ALTER TABLE ... ADD DEFAULT ... \"FOR\" expected, \"%s\" found instead", wsFor);
        } else {
            SkipWideToken();
            WideString wsColumn = ParseWideBracketsText();
            TQVSQLField* pField = p_oTable != nullptr ? p_oTable->GetFieldByNameWide(wsColumn) : nullptr;
            if (p_oTable == nullptr) {
                LogParseWarningWideFmt(
                    u"Statement \"ALTER %s ADD DEFAULT ... FOR ...\" found before \"CREATE TABLE %s\", field default will be ignored!",
                    p_wsTableName, p_wsTableName);
            } else if (pField == nullptr) {
                LogParseWarningWideFmt(
                    u"Statement \"ALTER %s ADD DEFAULT ... FOR %s\"  - cannot find field in table, default will be ignored!",
                    p_wsTableName, wsColumn);
            } else {
                pField->SetDefaultValue(Variant::Wide(wsValue));
                pField->SetDefaultNameAsWideString(WideString());
                pField->SetUnnamedDefault(true);
            }
        }
    } else if (kKeyword != dbctNone && !SameText(wsWord, u"REFERENCES"sv)) {
        // PRIMARY KEY, UNIQUE, FOREIGN KEY and CHECK without a name of their own.
        oConstraint = std::make_unique<TDBConstraint>();
        bUnnamed = true;
    } else if (SameText(wsWord, u"ALTER"sv)) {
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
                    LogParseErrorWideFmt(u"ALTER TABLE %s APPEARED BEFORE CREATE TABLE",
                                         p_oTableName->ObjectNameAsWideString());
                } else if (oConstraint->ConstraintType() == dbctDefault) {
                    const WideString& wsColumn = oConstraint->DefaultFieldNameAsWideString();
                    if (p_oTable->GetFieldByNameWide(wsColumn) != nullptr)
                        p_oTable->AddDefaultConstraint(oConstraint.get());
                    else
                        LogParseWarningWideFmt(
                            u"Statement \"ALTER %s ADD DEFAULT ... FOR %s\"  - cannot find field in table, default will be ignored!",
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
    if (SameText(wsToken, u"END"sv))
        return true;
    SkipSemicolons();
    wsToken = PeekWideToken();
    // A statement of the same batch may follow: ALTER TABLE ... ADD ...; ALTER TABLE ...
    if (!wsToken.empty() && !IsBatchSeparator(wsToken) && !EndOfFile() && !IsStatementKeyword(wsToken))
        LogParseErrorWideFmt(u"ALTER TABLE STATEMENT: \"GO\" OR \",\" EXPECTED, BUT \"%s\" FOUND INSTEAD.", wsToken);
    return true;
}

void TDBSQLParser::ParseAlterColumn(bool p_bAdd, TQVSQLTable* p_oTable, const TQVSQLObjectName* p_oTableName)
{
    const WideString wsTableName = p_oTableName->ObjectNameAsWideString();
    if (!p_bAdd) {
        WideString wsColumnWord = PeekWideToken();
        if (!SameText(wsColumnWord, u"COLUMN"sv)) {
            LogParseWarningWideFmt(u"ALTER TABLE %s ALTER \"COLUMN\" expected, but \"%s\" found instead", wsTableName,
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
        LogParseErrorWideFmt(u"ALTER TABLE %s APPEARED BEFORE CREATE TABLE", wsTableName);
        return;
    }
    if (p_bAdd) {
        AddTableItem(p_oTable, std::move(oField), std::move(oConstraint), oFurther);
        return;
    }
    if (oConstraint || !oFurther.empty())
        LogParseWarningWideFmt(u"ALTER TABLE %s ALTER ... \"CONSTRAINT\" not expected- ignored", wsTableName);
    if (!oField)
        return;
    TQVSQLField* pExisting = p_oTable->GetFieldByNameWide(oField->NameAsWideString());
    if (pExisting == nullptr) {
        LogParseWarningWideFmt(u"ALTER TABLE %s ALTER %s - field not found in existing table definition", wsTableName,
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

void TDBSQLParser::DropTableColumn(TQVSQLTable* p_oTable, const WideString& p_wsColumnName)
{
    if (p_oTable->GetFieldByNameWide(p_wsColumnName) != nullptr)
        p_oTable->RemoveField(p_wsColumnName);
    else
        LogParseWarningWideFmt(u"ALTER TABLE \"%s\" DROP COLUMN \"%s\" was invalid because table doesn't contain field",
                               p_oTable->Name()->ObjectNameAsWideString(), p_wsColumnName);
}

// A constraint the script dropped is gone from the table; a column's default is kept on the
// column, so dropping a default by its name clears it there.
void TDBSQLParser::DropTableConstraint(TQVSQLTable* p_oTable, const WideString& p_wsConstraintName)
{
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
                                       bool p_bDisable, int p_iWith)
{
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
                                               std::vector<WideString>& p_aNames, bool& p_bAll)
{
    WideString wsWord = PeekWideToken();
    p_bNoCheck = SameText(wsWord, u"NOCHECK"sv);
    if (!p_bNoCheck && !SameText(wsWord, u"CHECK"sv))
        return false;
    SkipWideToken();
    WideString wsConstraintWord = PeekWideToken();
    if (!SameText(wsConstraintWord, u"CONSTRAINT"sv)) {
        LogParseErrorWideFmt(u"ALTER TABLE ... ADD CHECK/NOCHECK \"CONSTRAINT\" EXPECTED, BUT \"%s\" FOUND INSTEAD.",
                             wsConstraintWord);
        return true;
    }
    SkipWideToken();
    WideString wsList;
    p_bAll = SameText(PeekToken(), u"ALL"sv);
    if (p_bAll) {
        SkipWideToken();
        wsList = u"ALL constraints (table \"" + p_wsTableName + u"\")";
    } else {
        while (!EndOfFile()) {
            WideString wsName = ParseWideBracketsText();
            p_aNames.push_back(wsName);
            if (PeekToken() != u","sv) {
                wsList += wsName;
                break;
            }
            SkipWideToken();
            wsList += wsName + u", ";
        }
        wsList += u" (table \"" + p_wsTableName + u"\")";
    }
    if (p_bNoCheck && m_oOptions.m_bDisabledConstraintsWarnings)
        LogParseWarningWideFmt(u"Disabled constraint(s) encountered: %s", wsList);
    return true;
}

}  // namespace qv
