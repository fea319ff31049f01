// CREATE TABLE: the list of table items (columns and table constraints) between the
// parentheses and the storage clauses after it. The item readers also serve the result table
// of a table-valued function and ALTER TABLE ... ADD.
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParser_Keywords.h"

#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_ParseMessages.h"
#include "QVKRV_ScriptOperation.h"
#include "QVSQLUtil_Names.h"

namespace qv {

using namespace std::string_view_literals;

const WideString& TDBSQLParser::TableNameForConstraints(const TQVSQLTable* p_oTable) {
    static const WideString s_wsNone;
    const TQVSQLObjectName* pName = p_oTable->Name();
    if (pName == nullptr)
        return s_wsNone;
    if (!pName->SimpleNameAsWideString().empty())
        return pName->SimpleNameAsWideString();
    return pName->ObjectNameAsWideString();
}

// Adds a constraint read for the table. A made-up name that another constraint of the table
// already has is made unique first, so that two unnamed CHECKs of one table both stay. A
// constraint whose kind could not be read (its error is logged) is no constraint of the table.
void TDBSQLParser::AddTableConstraint(TQVSQLTable* p_oTable, std::unique_ptr<TDBConstraint> p_oConstraint) {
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
                                  std::vector<std::unique_ptr<TDBConstraint>>* p_pFurtherConstraints,
                                  TQVSQLTable* p_pTable) {
    p_oConstraint.reset();
    p_oField.reset();
    // Looked up before the copy, so that the reads after this one find the keyword known.
    const TQVToken& oPeeked = PeekNextToken();
    oPeeked.Keyword();
    const TQVToken oNext = oPeeked;
    if (oNext.IsOperator(u')')) {
        SkipWideToken();
        p_bEnded = true;
        LogParse(pmUnexpectedParsingConditionFieldNamed);
        return;
    }
    if (oNext.Is(kwCONSTRAINT)) {
        p_oConstraint = std::make_unique<TDBConstraint>();
        ParseWideConstraint(p_wsTableName, p_oConstraint.get(), false, false, false);
    } else if (ConstraintKeywordType(oNext.Keyword()) != dbctNone) {
        p_oConstraint = std::make_unique<TDBConstraint>();
        ParseWideConstraint(p_wsTableName, p_oConstraint.get(), false, true, false);
    } else if (p_pTable != nullptr && oNext.Is(kwPERIOD) && SameText(PeekNTokensWide(2), u"PERIOD FOR"sv)) {
        // PERIOD FOR SYSTEM_TIME ([ValidFrom], [ValidTo]): no column is named PERIOD and
        // typed FOR.
        ParsePeriodItem(p_pTable);
    } else if (oNext.Is(kwINDEX)) {
        // INDEX is a reserved word: no unquoted column bears that name.
        p_oConstraint = std::make_unique<TDBConstraint>();
        ParseTableIndexItem(p_oConstraint.get());
    } else if (!StartsColumnName(oNext)) {
        // CREATE TABLE T (a int,, b int): punctuation, or the end of the script, names no
        // column. The end of the script is the missing separator's message.
        p_bEnded = true;
        LogParse(oNext.IsEnd() ? pmEitherExpectedFoundInsteadAssumingEndTableDefinition : pmColumnNameExpectedFoundInsteadAssumingEndTableDefinition, p_wsContext, WideString(oNext.Text()));
        return;
    } else {
        p_oField = std::make_unique<TQVSQLField>();
        std::unique_ptr<TDBConstraint> oFieldConstraint;
        bool bConstraintReturned = false;
        ParseWideField(p_wsTableName, p_oField.get(), oFieldConstraint, bConstraintReturned,
                       p_pFurtherConstraints);
        if (bConstraintReturned)
            p_oConstraint = std::move(oFieldConstraint);
    }
    if (!p_bExpectSeparator)
        return;
    // A GO in place of the separator (the closing parenthesis is missing) stays for the driver,
    // so that the next batch is not taken into this statement. The separator as the get hands
    // it out (the peeked one for a GO left unread), valid until the next read.
    const TQVToken* pSeparator = &PeekNextToken();
    if (!pSeparator->IsGo())
        pSeparator = &GetNextToken();
    const TQVToken& oSeparator = *pSeparator;
    if (oSeparator.IsOperator(u')')) {
        p_bEnded = true;
    } else if (oSeparator.IsOperator(u',')) {
        // The server accepts a comma before the closing parenthesis: (a int, b int,)
        if (SkipIfOperator(u')'))
            p_bEnded = true;
    } else {
        LogParse(pmEitherExpectedFoundInsteadAssumingEndTableDefinition,
                 p_wsContext, WideString(oSeparator.Text()));
        p_bEnded = true;
    }
}

// INDEX name [UNIQUE] [CLUSTERED | NONCLUSTERED] [HASH] (columns) [INCLUDE (columns)]
// [WITH (options)] [ON filegroup], as SQL Server scripts the indexes of a memory-optimised
// table inside its CREATE TABLE. An index whose columns cannot be read (INDEX ix CLUSTERED
// COLUMNSTORE) is reported and left out; the rest of the item is skipped, so the table's
// other items are still read.
void TDBSQLParser::ParseTableIndexItem(TDBConstraint* p_oConstraint) {
    SkipWideToken();  // INDEX
    p_oConstraint->SetNameAsWideString(ParseWideBracketsText());
    p_oConstraint->SetUnnamed(false);
    p_oConstraint->SetConstraintType(dbctIndex);
    if (SkipIf(kwUNIQUE))
        p_oConstraint->SetUnique(true);
    if (PeekNextToken().Is(kwCLUSTERED) || PeekNextToken().Is(kwNONCLUSTERED)) {
        p_oConstraint->SetClustered(PeekNextToken().Is(kwCLUSTERED));
        SkipWideToken();
    }
    ParseHashKeyword(p_oConstraint);
    if (!PeekNextToken().IsOperator(u'(')) {
        RejectKeyWithoutColumns(p_oConstraint);
        SkipBalancedSpan([](const TQVToken& p_oToken) { return p_oToken.IsOperator(u','); });
        return;
    }
    ParseConstraintColumns(p_oConstraint, true, pmIndexExpectedFound);
    // The column reader has said why it read none.
    if (p_oConstraint->PrimaryFieldListCount() == 0)
        p_oConstraint->SetConstraintType(dbctNone);
    if (PeekNextToken().Is(kwINCLUDE))
        ParseIncludeColumns(p_oConstraint);
    if (PeekNextToken().Is(kwWITH))
        ParseIndexWithOptions(p_oConstraint, true);
    WideString wsDevice;
    WideString wsTextImageDevice;
    WideString wsFileStreamDevice;
    WideString wsPartitionColumn;
    if (ParseOnDeviceWide(wsDevice, wsTextImageDevice, wsFileStreamDevice, &wsPartitionColumn) && !wsDevice.empty()) {
        p_oConstraint->SetOnDeviceAsWideString(wsDevice);
        p_oConstraint->SetOnPartitionColumn(wsPartitionColumn);
    }
}

// PERIOD FOR SYSTEM_TIME (start, end) of a temporal table, kept as the table's text.
void TDBSQLParser::ParsePeriodItem(TQVSQLTable* p_pTable) {
    WideString wsText(GetToken());  // PERIOD
    wsText += u' ';
    wsText += GetToken();  // FOR
    if (!PeekNextToken().Is(kwSYSTEM_TIME)) {
        LogParse(pmCreateTablePeriodSystemTimeExpectedFoundInstead,
                 PeekWideToken());
        return;
    }
    wsText += u' ';
    wsText += GetToken();
    if (!PeekNextToken().IsOperator(u'(')) {
        LogParse(pmCreateTablePeriodSystemTimeExpectedFoundInstead2,
                 PeekWideToken());
        return;
    }
    wsText += u' ' + ReadParenthesisedText();
    p_pTable->SetPeriodText(wsText);
}

// WITH ( MEMORY_OPTIMIZED = ON, DURABILITY = SCHEMA_AND_DATA ): the options' tokens with one
// blank where whitespace stood between them, comments left out. Empty when no WITH ( follows.
WideString TDBSQLParser::ParseTableOptions() {
    // Most tables have no options: one peeked word (which the next read takes from the peek)
    // settles that before two tokens are read and put back.
    if (!PeekNextToken().Is(kwWITH) || !SameText(PeekNTokensWide(2), u"WITH ("sv))
        return WideString();
    SkipWideToken();  // WITH
    SkipWideToken();  // (
    WideString wsText;
    ReadBalancedSpan([](const TQVToken&) { return false; },
                     [&](const TQVToken& p_oToken) {
                         if (!wsText.empty() && !WhiteSpaceTextAsWideString().empty() && !p_oToken.IsOperator(u','))
                             wsText += u' ';
                         wsText += p_oToken.Text();
                     });
    SkipIfOperator(u')');
    return wsText;
}

// "(" item, item ... ")" into the table; nothing when the next token is not "(".
void TDBSQLParser::ParseTableItems(TQVSQLTable* p_oTable) {
    if (!SkipIfOperator(u'('))
        return;
    bool bEnded = false;
    // Made once, not once per table or item: the items never change the table's name.
    static const WideString s_wsContext(u"CREATE TABLE");
    const WideString& wsTableName = TableNameForConstraints(p_oTable);
    while (!bEnded && !EndOfFile()) {
        std::unique_ptr<TDBConstraint> oConstraint;
        std::unique_ptr<TQVSQLField> oField;
        std::vector<std::unique_ptr<TDBConstraint>> oFurther;
        ParseTableItem(s_wsContext, true, oConstraint, oField, bEnded, wsTableName, &oFurther, p_oTable);
        AddTableItem(p_oTable, std::move(oField), std::move(oConstraint), oFurther);
    }
}

void TDBSQLParser::AddTableItem(TQVSQLTable* p_oTable, std::unique_ptr<TQVSQLField> p_oField,
                                std::unique_ptr<TDBConstraint> p_oConstraint,
                                std::vector<std::unique_ptr<TDBConstraint>>& p_oFurther) {
    if (p_oField)
        p_oTable->AddField(std::move(p_oField));
    if (p_oConstraint)
        AddTableConstraint(p_oTable, std::move(p_oConstraint));
    for (auto& oOther : p_oFurther)
        AddTableConstraint(p_oTable, std::move(oOther));
}

// The first error logged since the message list held p_iMessagesBefore lines, as its text
// and the line it was logged at: a table or table type whose definition logged one was not
// read whole. Empty when none was logged.
WideString TDBSQLParser::FirstErrorSince(int32_t p_iMessagesBefore, WideString& p_wsLine) const {
    for (int32_t i = p_iMessagesBefore; i < ErrorCount(); ++i) {
        const TQVParseMessage& oMessage = Messages()[static_cast<size_t>(i)];
        if (oMessage.m_kSeverity != msError)
            continue;
        p_wsLine = IntToWide(oMessage.m_iLine);
        return oMessage.m_wsText.empty() ? GetErrorText(i) : oMessage.m_wsText;
    }
    return WideString();
}

// A table or table type read with an error is named and kept whole as far as it was read,
// but never written shortened: it is left out of change scripts, which say so.
void TDBSQLParser::RefuseUnreadTable(TQVSQLTable* p_oTable, const WideString& p_wsKind,
                                     const TQVSQLObjectName* p_oName, int32_t p_iMessagesBefore) {
    WideString wsLine;
    const WideString wsError = FirstErrorSince(p_iMessagesBefore, wsLine);
    if (wsError.empty())
        return;
    p_oTable->SetUnreadClause(wsError + u" (line: " + wsLine + u")");
    LogParse(pmNotReadWholeLeftChangeScripts, p_wsKind,
             p_oName != nullptr ? p_oName->AsFullObjectNameWide() : WideString(), wsError);
}

// After CREATE TABLE and the name: ( items ) [ON fg] [TEXTIMAGE_ON fg] [FILESTREAM_ON fg].
void TDBSQLParser::ParseCreateTable(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation,
                                    bool p_bExpectBlockEnd) {
    const TQVToken& oNext = PeekNextToken();
    if (oNext.IsEnd())
        return;
    if (!oNext.IsOperator(u'(')) {
        const WideString wsNext(oNext.Text());
        SkipWideToken();
        LogParse(pmCreateNameExpectedEncounteredInstead, wsNext);
        return;
    }
    auto oTable = std::make_unique<TQVSQLTable>();
    oTable->ShareName(NameForObject(p_oObjectName, p_oOperation));
    const int32_t iMessagesBefore = ErrorCount();
    ParseTableItems(oTable.get());
    oTable->TrimLists();

    WideString wsDevice;
    WideString wsTextImageDevice;
    WideString wsFileStreamDevice;
    // The table's options stand before or after its storage clauses.
    WideString wsPartitionColumn;
    WideString wsOptions = ParseTableOptions();
    if (ParseOnDeviceWide(wsDevice, wsTextImageDevice, wsFileStreamDevice, &wsPartitionColumn)) {
        oTable->SetDeviceAsWideString(wsDevice);
        oTable->SetPartitionColumn(wsPartitionColumn);
        oTable->SetTextImageDeviceAsWideString(wsTextImageDevice);
        oTable->SetFileStreamDevice(wsFileStreamDevice);
    }
    if (wsOptions.empty())
        wsOptions = ParseTableOptions();
    oTable->SetTableOptions(wsOptions);
    RefuseUnreadTable(oTable.get(), u"TABLE", p_oObjectName, iMessagesBefore);

    // A table followed by a statement in the same batch is complete; the driver goes on with
    // that statement, so nothing after the table is ignored and no message is due.
    if (!EndOfFile()) {
        SkipSemicolons();
        const TQVToken& oAfter = PeekNextToken();
        // Rows inserted into the new table (and other statements that hold no schema) in its
        // batch are valid and are passed over up to the next CREATE, ALTER or DROP.
        if (!p_bExpectBlockEnd && IsDataStatementWord(oAfter.Keyword()))
            SkipToSchemaStatement();
        else if (!oAfter.EndsBatch() && !(p_bExpectBlockEnd && oAfter.Is(kwEND)) &&
                 !IsStatementKeyword(oAfter.Keyword()))
            LogParse(pmAfterTableDefinitionFoundIgnored, WideString(oAfter.Text()));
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

}  // namespace qv
