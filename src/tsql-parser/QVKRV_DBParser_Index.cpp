// CREATE INDEX and CREATE XML INDEX: the index becomes a constraint of its table or view, and
// the statement's text travels with the CREATE operation of that table or view. Also the
// WITH option list of a view.
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParser_Keywords.h"

#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_ScriptOperation.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

TQVSQLViewWithOption ViewOptionForWord(const WideString& p_wsWord) {
    if (IsKeyword(p_wsWord, kwENCRYPTION))
        return dbvoEncryption;
    if (IsKeyword(p_wsWord, kwSCHEMABINDING))
        return dbvoSchemaBinding;
    if (IsKeyword(p_wsWord, kwVIEW_METADATA))
        return dbvoViewMetaData;
    return dbvoUnknown;
}

void AddKeyColumns(TDBSQLParser& p_oParser, TQVSQLConstraint* p_oConstraint) {
    TQVSQLConstraintFieldList oColumns;
    p_oParser.ParseIndexColumnList(oColumns);
    for (auto& oColumn : oColumns)
        p_oConstraint->AddPrimaryField(std::move(oColumn));
}

// A new index of type p_kType named p_oIndexName, with its key columns read; the "(" before
// them is already read.
std::unique_ptr<TDBConstraint> ReadIndexKey(TDBSQLParser& p_oParser, TQVSQLConstraintType p_kType, bool p_bClustered,
                                            bool p_bUnique, const TQVSQLObjectName& p_oIndexName) {
    auto oIndex = std::make_unique<TDBConstraint>();
    oIndex->SetConstraintType(p_kType);
    oIndex->SetClustered(p_bClustered);
    oIndex->SetUnique(p_bUnique);
    oIndex->SetNameAsWideString(ObjectNameToDisplayText(p_oIndexName));
    AddKeyColumns(p_oParser, oIndex.get());
    return oIndex;
}

}  // namespace

TScriptOperation* TDBSQLParser::GetCreateOperationOf(const TQVSQLBaseObject* p_oObject) const {
    // By identity: with dbo.T and sales.T in one script a lookup by object part alone would
    // hand one table's statements to the other.
    return DBStructure()->GetCreateOperationOf(p_oObject);
}

bool TDBSQLParser::ParseIndexOnTable(const WideString& p_wsStatement, TQVSQLObjectName* p_oTableName) {
    const WideString wsToken = GetWideToken();
    if (!IsKeyword(wsToken, kwON)) {
        LogParse(pmIndexOnExpectedFound, p_wsStatement, wsToken);
        return false;
    }
    ParseObjectName(p_oTableName);
    return true;
}

void TDBSQLParser::AttachIndexToTableOrView(const WideString& p_wsStatement, const TQVSQLObjectName& p_oTableName,
                                            const TQVSQLObjectName& p_oIndexName,
                                            std::unique_ptr<TDBConstraint> p_oIndex) {
    TQVSQLTableViewBase* pTableOrView = DBStructure()->GetTableOrViewByName(&p_oTableName);
    if (TScriptOperation* pCreate = GetCreateOperationOf(pTableOrView))
        pCreate->GetSupplText()->AddLineWide(Text().ToWideString());
    if (pTableOrView == nullptr) {
        LogParse(pmUnableFindTableViewReferredStatement, p_oTableName.ObjectNameAsWideString(), p_wsStatement,
                 p_oIndexName.ObjectNameAsWideString());
        return;
    }
    if (p_oIndex)
        pTableOrView->AddConstraint(std::move(p_oIndex));
    else
        LogParse(pmParsecreateindexEncounteredUnusualSituationUnableParseCo);
}

void TDBSQLParser::ParseCreateIndex(TQVSQLObjectName* p_oObjectName, TScriptOperation*, bool p_bClustered,
                                    bool p_bUnique) {
    const WideString wsStatement = u"CREATE INDEX";
    TQVSQLObjectName oTableName;
    if (!ParseIndexOnTable(wsStatement, &oTableName))
        return;

    std::unique_ptr<TDBConstraint> oIndex;
    if (GetToken() == u"("sv) {
        oIndex = ReadIndexKey(*this, dbctIndex, p_bClustered, p_bUnique, *p_oObjectName);
        const WideString wsToken = GetWideToken();
        if (wsToken != u")"sv) {
            LogParse(pmCreateIndexExpectedFound, wsToken);
        } else {
            // Scripts write these clauses in more than one order.
            for (;;) {
                WideString wsNext = PeekWideToken();
                if (IsKeyword(wsNext, kwWITH)) {
                    ParseIndexWithOptions(oIndex.get(), true);
                } else if (IsKeyword(wsNext, kwINCLUDE)) {
                    ParseIncludeColumns(oIndex.get());
                } else if (IsKeyword(wsNext, kwON) || IsKeyword(wsNext, kwFILESTREAM_ON)) {
                    // Its file group or partition scheme, written again where the table's
                    // rebuild creates the index anew.
                    WideString wsDevice, wsTextImage, wsFileStream, wsPartitionColumn;
                    ParseOnDeviceWide(wsDevice, wsTextImage, wsFileStream, &wsPartitionColumn);
                    if (!wsDevice.empty()) {
                        oIndex->SetOnDeviceAsWideString(wsDevice);
                        oIndex->SetOnPartitionColumn(wsPartitionColumn);
                    }
                    if (!wsFileStream.empty())
                        oIndex->SetOnFileStreamDevice(wsFileStream);
                } else if (IsKeyword(wsNext, kwWHERE)) {
                    // WHERE ([Code] IS NOT NULL): a filtered index. The filter is kept as
                    // written, read to its end so that the options after it are read.
                    SkipWideToken();
                    // A ";" ends it at any depth; a ")" it did not open is read on.
                    WideString wsFilter;
                    ReadBalancedSpan(
                        {.m_bReadOnPastClose = true},
                        [](const TQVToken& p_oToken, int32_t p_iDepth) {
                            return p_oToken.IsOperator(u';') ||
                                   (p_iDepth == 0 && (p_oToken.Is(kwWITH) || p_oToken.Is(kwON) ||
                                                      IsStatementKeyword(p_oToken.Keyword())));
                        },
                        [&](const TQVToken& p_oToken) {
                            if (!wsFilter.empty())
                                wsFilter += WhiteSpaceTextAsWideString();  // the filter as written
                            wsFilter += p_oToken.Text();
                        });
                    oIndex->SetFilterText(wsFilter);
                } else {
                    break;
                }
            }
        }
    }
    // An index without key columns (the column reader said why) is no index of the table.
    if (oIndex && oIndex->PrimaryFieldListCount() == 0)
        oIndex.reset();

    AttachIndexToTableOrView(wsStatement, oTableName, *p_oObjectName, std::move(oIndex));
}

void TDBSQLParser::ParseCreateXmlIndex(TQVSQLObjectName* p_oObjectName, TScriptOperation*,
                                       bool p_bPrimaryXmlIndex) {
    const WideString wsStatement = u"CREATE [PRIMARY] XML INDEX";
    TQVSQLObjectName oTableName;
    if (!ParseIndexOnTable(wsStatement, &oTableName))
        return;

    std::unique_ptr<TDBConstraint> oIndex;
    if (GetToken() == u"("sv) {
        oIndex = ReadIndexKey(*this, dbctXmlIndex, false, false, *p_oObjectName);
        oIndex->SetPrimaryXmlIndex(p_bPrimaryXmlIndex);
        if (PeekNextToken().IsOperator(u')'))
            SkipWideToken();
        else
            LogParse(pmCreatePrimaryXmlIndexExpectedFound,
                     PeekWideToken());
        if (PeekNextToken().Is(kwUSING)) {
            SkipWideToken();
            WideString wsToken = GetWideToken();
            if (!IsKeyword(wsToken, kwXML)) {
                LogParse(pmCreatePrimaryXmlIndexUsingXmlExpectedFound, wsToken);
            } else if (wsToken = GetWideToken(); !IsKeyword(wsToken, kwINDEX)) {
                LogParse(pmCreatePrimaryXmlIndexUsingXmlIndexExpectedFound,
                         wsToken);
            } else {
                auto oUsingName = std::make_unique<TQVSQLObjectName>();
                ParseObjectName(oUsingName.get());
                oIndex->SetXmlUsingIndexName(std::move(oUsingName));
                if (PeekNextToken().Is(kwFOR)) {
                    SkipWideToken();
                    wsToken = GetWideToken();
                    if (IsKeyword(wsToken, kwVALUE) || IsKeyword(wsToken, kwPATH) || IsKeyword(wsToken, kwPROPERTY))
                        oIndex->SetXmlForOption(UpperCase(wsToken));
                    else
                        LogParse(pmCreatePrimaryXmlIndexUsingXmlIndexValuePathPropertyExpec,
                                 wsToken);
                }
            }
        }
        if (PeekNextToken().Is(kwWITH))
            ParseIndexWithOptions(oIndex.get(), true);
    }

    AttachIndexToTableOrView(wsStatement, oTableName, *p_oObjectName, std::move(oIndex));
}

void TDBSQLParser::ParseIncludeColumns(TQVSQLConstraint* p_oConstraint) {
    SkipWideToken();  // INCLUDE
    const bool bParenthesised = PeekNextToken().IsOperator(u'(');
    if (bParenthesised)
        SkipWideToken();
    TQVSQLConstraintFieldList oColumns;
    ParseIndexColumnList(oColumns);
    for (auto& oColumn : oColumns)
        p_oConstraint->AddIncludeField(std::move(oColumn));
    if (bParenthesised && PeekNextToken().IsOperator(u')'))
        SkipWideToken();
}

void TDBSQLParser::ParseViewWithOptions(TQVSQLView* p_oView) {
    SkipWideToken();  // WITH
    TQVSQLViewWithOptions kOptions = p_oView->WithOptions();
    while (!EndOfFile()) {
        WideString wsWord = GetWideToken();
        if (wsWord.empty())
            break;
        kOptions.set(ViewOptionForWord(wsWord));
        if (!PeekNextToken().IsOperator(u','))
            break;
        SkipWideToken();
    }
    p_oView->SetWithOptions(kOptions);
}

}  // namespace qv
