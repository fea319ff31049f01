// CREATE TABLE: the list of table items (columns and table constraints) between the
// parentheses and the storage clauses after it. The item readers also serve the result table
// of a table-valued function and ALTER TABLE ... ADD.
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParser_Keywords.h"

#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"
#include "QVSQLUtil_Names.h"

namespace qv {

using namespace std::string_view_literals;

WideString TDBSQLParser::TableNameForConstraints(const TQVSQLTable* p_oTable)
{
    const TQVSQLObjectName* pName = p_oTable->Name();
    if (pName == nullptr)
        return WideString();
    if (!pName->SimpleNameAsWideString().empty())
        return pName->SimpleNameAsWideString();
    return pName->ObjectNameAsWideString();
}

// Adds a constraint read for the table. A made-up name that another constraint of the table
// already has is made unique first, so that two unnamed CHECKs of one table both stay. A
// constraint whose kind could not be read (its error is logged) is no constraint of the table.
void TDBSQLParser::AddTableConstraint(TQVSQLTable* p_oTable, std::unique_ptr<TDBConstraint> p_oConstraint)
{
    if (p_oConstraint->ConstraintType() == dbctNone)
        return;
    if (p_oConstraint->Unnamed())
        p_oConstraint->SetNameAsWideString(
            p_oConstraint->GetNameForUnnamedWide(TableNameForConstraints(p_oTable), p_oTable));
    p_oTable->AddConstraint(std::move(p_oConstraint));
}

// One table item: a table constraint (named or not) or a column with the constraints its
// definition carries; with p_bExpectSeparator also the "," or ")" after it.
void TDBSQLParser::ParseTableItem(const WideString& p_wsContext, bool p_bExpectSeparator,
                                  std::unique_ptr<TDBConstraint>& p_oConstraint,
                                  std::unique_ptr<TQVSQLField>& p_oField, bool& p_bEnded,
                                  const WideString& p_wsTableName,
                                  std::vector<std::unique_ptr<TDBConstraint>>* p_pFurtherConstraints)
{
    p_oConstraint.reset();
    p_oField.reset();
    const WideStringView wsNext = PeekToken();
    if (wsNext == u")"sv) {
        SkipWideToken();
        p_bEnded = true;
        LogParseErrorWide(u"UNEXPECTED PARSING CONDITION - FIELD NAMED \")\"");
        return;
    }
    if (SameText(wsNext, u"CONSTRAINT"sv)) {
        p_oConstraint = std::make_unique<TDBConstraint>();
        ParseWideConstraint(p_wsTableName, p_oConstraint.get(), false, false, false);
    } else if (ConstraintKeywordType(wsNext) != dbctNone) {
        p_oConstraint = std::make_unique<TDBConstraint>();
        ParseWideConstraint(p_wsTableName, p_oConstraint.get(), false, true, false);
    } else {
        p_oField = std::make_unique<TQVSQLField>();
        auto oFieldConstraint = std::make_unique<TDBConstraint>();
        bool bConstraintReturned = false;
        ParseWideField(p_wsTableName, p_oField.get(), oFieldConstraint.get(), bConstraintReturned,
                       p_pFurtherConstraints);
        if (bConstraintReturned)
            p_oConstraint = std::move(oFieldConstraint);
    }
    if (!p_bExpectSeparator)
        return;
    // A GO in place of the separator (the closing parenthesis is missing) stays for the driver,
    // so that the next batch is not taken into this statement.
    // The separator's text as the get hands it out (the peeked one for a GO left unread),
    // valid until the next read.
    WideStringView wsSeparator = PeekToken();
    if (!IsBatchSeparator(wsSeparator))
        wsSeparator = GetToken();
    if (wsSeparator == u")"sv) {
        p_bEnded = true;
    } else if (wsSeparator == u","sv) {
        // The server accepts a comma before the closing parenthesis: (a int, b int,)
        if (PeekToken() == u")"sv) {
            SkipWideToken();
            p_bEnded = true;
        }
    } else {
        LogParseErrorWideFmt(
            u"EITHER \",\" OR \")\" EXPECTED IN %s, \"%s\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION",
            p_wsContext, WideString(wsSeparator));
        p_bEnded = true;
    }
}

// "(" item, item ... ")" into the table; nothing when the next token is not "(".
void TDBSQLParser::ParseTableItems(TQVSQLTable* p_oTable)
{
    if (PeekToken() != u"("sv)
        return;
    SkipWideToken();
    bool bEnded = false;
    // Made once, not once per item: the items never change the table's name.
    const WideString wsContext(u"CREATE TABLE");
    const WideString wsTableName = TableNameForConstraints(p_oTable);
    while (!bEnded && !EndOfFile()) {
        std::unique_ptr<TDBConstraint> oConstraint;
        std::unique_ptr<TQVSQLField> oField;
        std::vector<std::unique_ptr<TDBConstraint>> oFurther;
        ParseTableItem(wsContext, true, oConstraint, oField, bEnded, wsTableName, &oFurther);
        AddTableItem(p_oTable, std::move(oField), std::move(oConstraint), oFurther);
    }
}

void TDBSQLParser::AddTableItem(TQVSQLTable* p_oTable, std::unique_ptr<TQVSQLField> p_oField,
                                std::unique_ptr<TDBConstraint> p_oConstraint,
                                std::vector<std::unique_ptr<TDBConstraint>>& p_oFurther)
{
    if (p_oField)
        p_oTable->AddField(std::move(p_oField));
    if (p_oConstraint)
        AddTableConstraint(p_oTable, std::move(p_oConstraint));
    for (auto& oOther : p_oFurther)
        AddTableConstraint(p_oTable, std::move(oOther));
}

// After CREATE TABLE and the name: ( items ) [ON fg] [TEXTIMAGE_ON fg] [FILESTREAM_ON fg].
void TDBSQLParser::ParseCreateTable(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation,
                                    bool p_bExpectBlockEnd)
{
    WideString wsNext = PeekWideToken();
    if (wsNext.empty())
        return;
    if (wsNext != u"("sv) {
        SkipWideToken();
        LogParseErrorWideFmt(u"CREATE ... <name> \"(\" expected, \"%s\" encountered instead", wsNext);
        return;
    }
    auto oTable = std::make_unique<TQVSQLTable>();
    oTable->SetName(p_oObjectName->CopyCreate());
    ParseTableItems(oTable.get());
    oTable->TrimLists();

    WideString wsDevice;
    WideString wsTextImageDevice;
    WideString wsFileStreamDevice;
    if (ParseOnDeviceWide(wsDevice, wsTextImageDevice, wsFileStreamDevice)) {
        oTable->SetDeviceAsWideString(wsDevice);
        oTable->SetTextImageDeviceAsWideString(wsTextImageDevice);
        oTable->SetFileStreamDevice(wsFileStreamDevice);
    }

    if (SameText(PeekToken(), u"WITH"sv))
        ParseTableWithOptions(oTable->Name()->AsFullObjectNameWide());

    // A table followed by a statement in the same batch is complete; the driver goes on with
    // that statement, so nothing after the table is ignored and no message is due.
    if (!EndOfFile()) {
        SkipSemicolons();
        wsNext = PeekWideToken();
        if (!wsNext.empty() && !IsBatchSeparator(wsNext) && !(p_bExpectBlockEnd && SameText(wsNext, u"END"sv)) &&
            !IsStatementKeyword(wsNext))
            LogParseErrorWideFmt(u"AFTER TABLE DEFINITION \"%s\" FOUND, IGNORED.", wsNext);
    }

    if (IsDtPropertiesName(oTable->Name()->ObjectNameAsWideString())) {
        if (p_oOperation != nullptr)
            p_oOperation->SetSystemObject(true);
        if (FilterSystemObjects())
            return;
    }
    TQVSQLTable* pTable = DBStructure()->AddTable(std::move(oTable));
    if (p_oOperation != nullptr)
        p_oOperation->SetScriptedObjectRef(pTable);
}

// WITH (DATA_COMPRESSION = PAGE, ...) of a table: options the model does not hold, each named
// in a warning.
void TDBSQLParser::ParseTableWithOptions(const WideString& p_wsTableName)
{
    SkipWideToken();  // WITH
    if (PeekToken() != u"("sv)
        return;
    SkipWideToken();
    int iDepth = 1;
    WideString wsOption;
    while (!EndOfFile() && iDepth > 0) {
        const WideString wsToken = PeekWideToken();
        if (wsToken.empty() || IsBatchSeparator(wsToken))
            break;
        SkipWideToken();
        if (wsToken == u"("sv) {
            ++iDepth;
        } else if (wsToken == u")"sv) {
            --iDepth;
        } else if (iDepth == 1 && wsToken == u","sv) {
            WarnNotCompared(TrimWide(wsOption) + u" OF TABLE \"" + p_wsTableName + u"\"");
            wsOption.clear();
            continue;
        }
        if (iDepth > 0)
            wsOption += u" " + wsToken;
    }
    if (!TrimWide(wsOption).empty())
        WarnNotCompared(TrimWide(wsOption) + u" OF TABLE \"" + p_wsTableName + u"\"");
}

}  // namespace qv
