// CREATE FULLTEXT INDEX and CREATE FULLTEXT CATALOG with their clauses.
#include <memory>

#include "QVKRV_Classes.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_DBParser.h"

namespace qv {

using namespace std::string_view_literals;

// Returns without a message or an index when ON does not follow. Otherwise the clauses are read in
// fixed order (table, columns, KEY INDEX, ON, WITH) into a local index, which is handed to the
// table only at the end. A clause that goes wrong is logged and what was read before it is kept.
void TDBSQLParser::ParseCreateFullTextIndex(TScriptOperation*) {
    auto oIndex = std::make_unique<TQVSQLFullTextIndex>();
    if (!PeekNextToken().Is(kwON))
        return;
    SkipWideToken();
    TQVSQLObjectName oTableName;
    ParseObjectName(&oTableName);
    ParseFullTextIndexColumns(oIndex.get());

    WideString wsToken = PeekWideToken();
    if (!IsKeyword(wsToken, kwKEY)) {
        // A missing KEY or INDEX skips the key name, ON and WITH, but not the lookup below: the
        // index is still added with the columns read so far.
        LogParse(pmCreateFulltextIndexKeyExpectedFoundInstead, wsToken);
    } else {
        SkipWideToken();
        wsToken = PeekWideToken();
        if (!IsKeyword(wsToken, kwINDEX)) {
            LogParse(pmCreateFulltextIndexKeyIndexExpectedFoundInstead,
                     wsToken);
        } else {
            SkipWideToken();
            TQVSQLObjectName oKeyIndexName;
            ParseObjectName(&oKeyIndexName);
            oIndex->IndexName()->Assign(&oKeyIndexName);
            // ON is tested once and before WITH, so these two checks must keep the order in which
            // the statement writes the clauses.
            if (PeekNextToken().Is(kwON))
                ParseFullTextIndexOn(oIndex.get());
            if (PeekNextToken().Is(kwWITH))
                ParseFullTextIndexWith(oIndex.get());
        }
    }

    // The lookup waits until the clauses are read, so their tokens are consumed even when the
    // table is unknown. The table or view must already be in m_oDBStructure.
    TQVSQLTableViewBase* oObject = m_oDBStructure->GetTableOrViewByName(&oTableName);
    if (oObject != nullptr) {
        // The statement text goes to the operation that created the table or view, if there is
        // one. This happens before the two kinds are told apart, so a view gets the text as well.
        if (TScriptOperation* oCreate = m_oDBStructure->GetOperationForObject(oObject, soCreate, false))
            oCreate->GetSupplText()->AddLineWide(Text().ToWideString());
    }
    if (oObject == nullptr) {
        LogParse(pmUnableFindTableViewReferredCreateFulltextIndexStatement,
                 oTableName.ObjectNameAsWideString());
    } else if (auto* oTable = dynamic_cast<TQVSQLTable*>(oObject)) {
        oTable->AddIndex(std::move(oIndex));
    } else {
        // Reached for an object that is not a TQVSQLTable, such as a view: the index is not stored
        // and is freed on return.
        LogParse(pmParsecreatefulltextindexEncounteredUnusualSituationFullT);
    }
}

// Without an opening parenthesis the index simply has no columns. For (Doc TYPE COLUMN Ext, Title)
// the loop adds Doc with type column Ext, takes the comma, then adds Title with neither extra.
void TDBSQLParser::ParseFullTextIndexColumns(TQVSQLFullTextIndex* p_oIndex) {
    if (!PeekNextToken().IsOperator(u'('))
        return;
    SkipWideToken();
    for (;;) {
        auto oColumn = std::make_unique<TQVSQLFullTextIndexColumn>();
        oColumn->SetColumnName(ReadNamePartText());
        if (PeekNextToken().Is(kwTYPE)) {
            SkipWideToken();
            if (PeekNextToken().Is(kwCOLUMN)) {
                SkipWideToken();
                oColumn->SetTypeColumnName(ReadNamePartText());
            }
        }
        if (PeekNextToken().Is(kwLANGUAGE)) {
            SkipWideToken();
            oColumn->SetLanguageTerm(ReadNamePartText());
        }
        p_oIndex->AddColumn(std::move(oColumn));
        if (!PeekNextToken().IsOperator(u','))
            break;
        SkipWideToken();
    }
    // Any other token is logged but left in place, so a KEY standing where the parenthesis is
    // missing is still found by the caller.
    const WideString wsToken = PeekWideToken();
    if (wsToken == u")"sv)
        SkipWideToken();
    else
        LogParse(pmCreateFulltextIndexExpectedFoundInstead, wsToken);
}

// ON ( catalog [, FILEGROUP fg] ), ON ( FILEGROUP fg [, catalog] ), or ON catalog.
void TDBSQLParser::ParseFullTextIndexOn(TQVSQLFullTextIndex* p_oIndex) {
    // The caller has only peeked at ON, so it is consumed here.
    SkipWideToken();
    if (!PeekNextToken().IsOperator(u'(')) {
        const WideString wsNext = PeekWideToken();
        // The name is read only if one can be there. Taking WITH as the catalog name would hide
        // the options from the caller.
        if (!wsNext.empty() && !IsKeyword(wsNext, kwWITH) && !IsBatchSeparator(wsNext) && wsNext != u";"sv)
            p_oIndex->SetCatalogFileGroupCatalog(ReadNamePartText());
        return;
    }
    SkipWideToken();
    // Both orders fill the same two fields: (FILEGROUP fg, cat) and (cat, FILEGROUP fg) each give
    // file group fg and catalog cat.
    if (PeekNextToken().Is(kwFILEGROUP)) {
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
            if (IsKeyword(wsToken, kwFILEGROUP)) {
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

// The parentheses are optional, and a closing one is expected only if an opening one was read.
void TDBSQLParser::ParseFullTextIndexWith(TQVSQLFullTextIndex* p_oIndex) {
    SkipWideToken();
    bool bParen = false;
    if (PeekNextToken().IsOperator(u'(')) {
        SkipWideToken();
        bParen = true;
    }
    for (;;) {
        const WideString wsOption = PeekWideToken();
        if (IsKeyword(wsOption, kwCHANGE_TRACKING)) {
            SkipWideToken();
            // After "=" the next token is taken as the mode unchecked. Without "=" only AUTO,
            // MANUAL or OFF is taken, so a comma or closing parenthesis is not swallowed as a
            // mode.
            const WideString wsNext = PeekWideToken();
            if (wsNext == u"="sv) {
                SkipWideToken();
                p_oIndex->SetChangeTrackingOption(GetWideToken());
            } else if (IsKeyword(wsNext, kwAUTO) || IsKeyword(wsNext, kwMANUAL) || IsKeyword(wsNext, kwOFF)) {
                // The "=" is optional in CHANGE_TRACKING [=] mode.
                p_oIndex->SetChangeTrackingOption(GetWideToken());
            }
        } else if (IsKeyword(wsOption, kwNO)) {
            // NO POPULATION is a list item of its own: CHANGE_TRACKING = OFF, NO POPULATION sets
            // the mode in one turn and this flag in the next.
            SkipWideToken();
            if (PeekNextToken().Is(kwPOPULATION)) {
                SkipWideToken();
                p_oIndex->SetChangeTrackingOptionNoPop(true);
            }
        } else if (IsKeyword(wsOption, kwSTOPLIST)) {
            SkipWideToken();
            if (PeekNextToken().IsOperator(u'=')) {
                SkipWideToken();
                p_oIndex->SetStopListOption(ReadNamePartText());
            }
        }
        // An unknown option is not consumed, so no comma is seen and the loop ends there. Going
        // round again always costs a comma, which keeps the loop finite.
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

// The clauses may come in any order, and a repeated one overwrites the earlier value. Each branch
// consumes its leading word, so the loop always advances; the first token that starts no clause is
// left unread. A null name gives the catalog an empty one.
void TDBSQLParser::ParseCreateFullTextCatalog(const TQVSQLObjectName* p_oName, TScriptOperation* p_oOperation) {
    auto oCatalog = std::make_unique<TQVSQLFullTextCatalog>();
    auto oName = std::make_unique<TQVSQLObjectName>();
    if (p_oName != nullptr)
        oName->Assign(p_oName);
    oCatalog->SetName(std::move(oName));
    bool bIsDefault = false;
    for (;;) {
        const WideString wsClause = PeekWideToken();
        if (IsKeyword(wsClause, kwON)) {
            SkipWideToken();
            if (ReadExpectedToken(kwFILEGROUP,
                                  pmCreateFulltextCatalogFilegroupExpectedFoundInstead))
                oCatalog->SetFileGroup(GetWideToken());
        } else if (IsKeyword(wsClause, kwIN)) {
            SkipWideToken();
            if (ReadExpectedToken(kwPATH,
                                  pmCreateFulltextCatalogPathExpectedFoundInstead))
                oCatalog->SetPath(ParseWideConstant(true));
        } else if (IsKeyword(wsClause, kwWITH)) {
            SkipWideToken();
            // The "=" is looked for only once ACCENT_SENSITIVITY has matched. If either fails, the
            // setting stays untouched and reading goes on with the next clause.
            if (!ReadExpectedToken(kwACCENT_SENSITIVITY, pmCreateFulltextCatalogWithAccentSensitivityExpectedFoundI) ||
                !ReadExpectedOperator(u'=', pmCreateFulltextCatalogWithAccentSensitivityExpectedFoundI2))
                continue;
            // The word is consumed whatever it is. An ON left here would be read by the next turn
            // as the start of ON FILEGROUP.
            const WideString wsWord = GetWideToken();
            if (IsKeyword(wsWord, kwON))
                oCatalog->SetAccentSensitivity(true);
            else if (IsKeyword(wsWord, kwOFF))
                oCatalog->SetAccentSensitivity(false);
            else
                LogParse(pmCreateFulltextCatalogWithAccentSensitivityOffExpectedFou,
                         wsWord);
        } else if (IsKeyword(wsClause, kwAS)) {
            SkipWideToken();
            if (ReadExpectedToken(kwDEFAULT,
                                  pmCreateFulltextCatalogAsDefaultExpectedFoundInstead))
                bIsDefault = true;
        } else if (IsKeyword(wsClause, kwAUTHORIZATION)) {
            SkipWideToken();
            oCatalog->SetAuthorization(ReadNamePartText());
        } else {
            break;
        }
    }
    oCatalog->SetIsDefault(bIsDefault);
    // The structure now owns the catalog and oCatalog is empty, so the operation must refer to the
    // returned pointer.
    TQVSQLFullTextCatalog* oAdded = m_oDBStructure->AddFullTextCatalog(std::move(oCatalog));
    if (p_oOperation != nullptr)
        p_oOperation->SetScriptedObjectRef(oAdded);
}

}  // namespace qv
