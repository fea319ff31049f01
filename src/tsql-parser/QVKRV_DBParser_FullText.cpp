// CREATE FULLTEXT INDEX and CREATE FULLTEXT CATALOG with their clauses.
#include <memory>

#include "QVKRV_Classes.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_DBParser.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

bool IsWord(WideStringView p_wsToken, const char16_t* p_wsWord) { return SameText(p_wsToken, p_wsWord); }

}  // namespace

void TDBSQLParser::ParseCreateFullTextIndex(TScriptOperation*) {
    auto oIndex = std::make_unique<TQVSQLFullTextIndex>();
    if (!IsWord(PeekToken(), u"ON"))
        return;
    SkipWideToken();
    TQVSQLObjectName oTableName;
    ParseObjectName(&oTableName);
    ParseFullTextIndexColumns(oIndex.get());

    WideString wsToken = PeekWideToken();
    if (!IsWord(wsToken, u"KEY")) {
        LogParse(pmCreateFulltextIndexKeyExpectedFoundInstead, wsToken);
    } else {
        SkipWideToken();
        wsToken = PeekWideToken();
        if (!IsWord(wsToken, u"INDEX")) {
            LogParse(pmCreateFulltextIndexKeyIndexExpectedFoundInstead,
                                 wsToken);
        } else {
            SkipWideToken();
            TQVSQLObjectName oKeyIndexName;
            ParseObjectName(&oKeyIndexName);
            oIndex->IndexName()->Assign(&oKeyIndexName);
            if (IsWord(PeekToken(), u"ON"))
                ParseFullTextIndexOn(oIndex.get());
            if (IsWord(PeekToken(), u"WITH"))
                ParseFullTextIndexWith(oIndex.get());
        }
    }

    TQVSQLTableViewBase* oObject = m_oDBStructure->GetTableOrViewByName(&oTableName);
    if (oObject != nullptr) {
        if (TScriptOperation* oCreate = m_oDBStructure->GetOperationForObject(oObject, soCreate, false))
            oCreate->GetSupplText()->AddLineWide(Text().ToWideString());
    }
    if (oObject == nullptr) {
        LogParse(pmUnableFindTableViewReferredCreateFulltextIndexStatement,
                             oTableName.ObjectNameAsWideString());
    } else if (auto* oTable = dynamic_cast<TQVSQLTable*>(oObject)) {
        oTable->AddIndex(std::move(oIndex));
    } else {
        LogParse(pmParsecreatefulltextindexEncounteredUnusualSituationFullT);
    }
}

void TDBSQLParser::ParseFullTextIndexColumns(TQVSQLFullTextIndex* p_oIndex) {
    if (!PeekNextToken().IsOperator(u'('))
        return;
    SkipWideToken();
    for (;;) {
        auto oColumn = std::make_unique<TQVSQLFullTextIndexColumn>();
        oColumn->SetColumnName(ReadNamePartText());
        if (IsWord(PeekToken(), u"TYPE")) {
            SkipWideToken();
            if (IsWord(PeekToken(), u"COLUMN")) {
                SkipWideToken();
                oColumn->SetTypeColumnName(ReadNamePartText());
            }
        }
        if (IsWord(PeekToken(), u"LANGUAGE")) {
            SkipWideToken();
            oColumn->SetLanguageTerm(ReadNamePartText());
        }
        p_oIndex->AddColumn(std::move(oColumn));
        if (!PeekNextToken().IsOperator(u','))
            break;
        SkipWideToken();
    }
    const WideString wsToken = PeekWideToken();
    if (wsToken == u")"sv)
        SkipWideToken();
    else
        LogParse(pmCreateFulltextIndexExpectedFoundInstead, wsToken);
}

// ON ( catalog [, FILEGROUP fg] ), ON ( FILEGROUP fg [, catalog] ), or ON catalog.
void TDBSQLParser::ParseFullTextIndexOn(TQVSQLFullTextIndex* p_oIndex) {
    SkipWideToken();
    if (!PeekNextToken().IsOperator(u'(')) {
        const WideString wsNext = PeekWideToken();
        if (!wsNext.empty() && !IsWord(wsNext, u"WITH") && !IsBatchSeparator(wsNext) && wsNext != u";"sv)
            p_oIndex->SetCatalogFileGroupCatalog(ReadNamePartText());
        return;
    }
    SkipWideToken();
    if (IsWord(PeekToken(), u"FILEGROUP")) {
        SkipWideToken();
        p_oIndex->SetCatalogFileGroup(ReadNamePartText());
        if (PeekNextToken().IsOperator(u',')) {
            SkipWideToken();
            p_oIndex->SetCatalogFileGroupCatalog(ReadNamePartText());
        }
    } else {
        p_oIndex->SetCatalogFileGroupCatalog(ReadNamePartText());
        if (PeekNextToken().IsOperator(u',')) {
            SkipWideToken();
            const WideString wsToken = PeekWideToken();
            if (IsWord(wsToken, u"FILEGROUP")) {
                SkipWideToken();
                p_oIndex->SetCatalogFileGroup(ReadNamePartText());
            } else {
                LogParse(pmCreateFulltextIndexKeyIndexFilegroupExpectedFoundInstead,
                                     wsToken);
            }
        }
    }
    const WideString wsClose = PeekWideToken();
    if (wsClose == u")"sv)
        SkipWideToken();
    else
        LogParse(pmCreateFulltextIndexKeyIndexExpectedFoundInstead2,
                             wsClose);
}

void TDBSQLParser::ParseFullTextIndexWith(TQVSQLFullTextIndex* p_oIndex) {
    SkipWideToken();
    bool bParen = false;
    if (PeekNextToken().IsOperator(u'(')) {
        SkipWideToken();
        bParen = true;
    }
    for (;;) {
        const WideString wsOption = PeekWideToken();
        if (IsWord(wsOption, u"CHANGE_TRACKING")) {
            SkipWideToken();
            const WideString wsNext = PeekWideToken();
            if (wsNext == u"="sv) {
                SkipWideToken();
                p_oIndex->SetChangeTrackingOption(GetWideToken());
            } else if (IsWord(wsNext, u"AUTO") || IsWord(wsNext, u"MANUAL") || IsWord(wsNext, u"OFF")) {
                // The "=" is optional in CHANGE_TRACKING [=] mode.
                p_oIndex->SetChangeTrackingOption(GetWideToken());
            }
        } else if (IsWord(wsOption, u"NO")) {
            SkipWideToken();
            if (IsWord(PeekToken(), u"POPULATION")) {
                SkipWideToken();
                p_oIndex->SetChangeTrackingOptionNoPop(true);
            }
        } else if (IsWord(wsOption, u"STOPLIST")) {
            SkipWideToken();
            if (PeekNextToken().IsOperator(u'=')) {
                SkipWideToken();
                p_oIndex->SetStopListOption(ReadNamePartText());
            }
        }
        if (!PeekNextToken().IsOperator(u','))
            break;
        SkipWideToken();
    }
    if (bParen) {
        const WideString wsClose = PeekWideToken();
        if (wsClose == u")"sv)
            SkipWideToken();
        else
            LogParse(pmCreateFulltextIndexKeyIndexWithExpectedFoundInstead,
                                 wsClose);
    }
}

void TDBSQLParser::ParseCreateFullTextCatalog(const TQVSQLObjectName* p_oName, TScriptOperation* p_oOperation) {
    auto oCatalog = std::make_unique<TQVSQLFullTextCatalog>();
    auto oName = std::make_unique<TQVSQLObjectName>();
    if (p_oName != nullptr)
        oName->Assign(p_oName);
    oCatalog->SetName(std::move(oName));
    bool bIsDefault = false;
    for (;;) {
        const WideString wsClause = PeekWideToken();
        if (IsWord(wsClause, u"ON")) {
            SkipWideToken();
            if (ReadExpectedToken(u"FILEGROUP",
                                  pmCreateFulltextCatalogFilegroupExpectedFoundInstead))
                oCatalog->SetFileGroup(GetWideToken());
        } else if (IsWord(wsClause, u"IN")) {
            SkipWideToken();
            if (ReadExpectedToken(u"PATH",
                                  pmCreateFulltextCatalogPathExpectedFoundInstead))
                oCatalog->SetPath(ParseWideConstant(true));
        } else if (IsWord(wsClause, u"WITH")) {
            SkipWideToken();
            if (!ReadExpectedToken(u"ACCENT_SENSITIVITY", pmCreateFulltextCatalogWithAccentSensitivityExpectedFoundI) ||
                !ReadExpectedToken(u"=", pmCreateFulltextCatalogWithAccentSensitivityExpectedFoundI2))
                continue;
            const WideString wsWord = GetWideToken();
            if (IsWord(wsWord, u"ON"))
                oCatalog->SetAccentSensitivity(true);
            else if (IsWord(wsWord, u"OFF"))
                oCatalog->SetAccentSensitivity(false);
            else
                LogParse(pmCreateFulltextCatalogWithAccentSensitivityOffExpectedFou,
                                     wsWord);
        } else if (IsWord(wsClause, u"AS")) {
            SkipWideToken();
            if (ReadExpectedToken(u"DEFAULT",
                                  pmCreateFulltextCatalogAsDefaultExpectedFoundInstead))
                bIsDefault = true;
        } else if (IsWord(wsClause, u"AUTHORIZATION")) {
            SkipWideToken();
            oCatalog->SetAuthorization(ReadNamePartText());
        } else {
            break;
        }
    }
    oCatalog->SetIsDefault(bIsDefault);
    TQVSQLFullTextCatalog* oAdded = m_oDBStructure->AddFullTextCatalog(std::move(oCatalog));
    if (p_oOperation != nullptr)
        p_oOperation->SetScriptedObjectRef(oAdded);
}

}  // namespace qv
