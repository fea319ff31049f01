// CREATE VIEW: the view's options, the token text of its query, the tables its FROM clauses
// read (with aliases, joins, derived tables and a common table expression in front), the
// WITH CHECK OPTION flag and a table hint. The query walk keeps one step variable; each step
// reader finds where its part ends, respecting parentheses, quotes and brackets. Nothing of
// the select list or the WHERE, GROUP BY and ORDER BY clauses is kept apart from the text.
#include "QVKRV_DBParser.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "QVKRV_Classes.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"
#include "QVSQLUtil_Names.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

template <size_t N>
bool IsOneOf(WideStringView p_wsWord, const std::array<TQVKeyword, N>& p_aWords) {
    const TQVKeyword kWord = LookUpKeyword(p_wsWord);
    return kWord != kwNone && std::find(p_aWords.begin(), p_aWords.end(), kWord) != p_aWords.end();
}

constexpr std::array<TQVKeyword, 18> c_aReservedWords = {kwSELECT, kwWHERE, kwINSERT, kwDELETE, kwFROM, kwRIGHT, kwLEFT, kwINNER, kwOUTER, kwOR, kwAND, kwON, kwORDER, kwGO, kwGROUP, kwUNION, kwWITH, kwCROSS};

constexpr std::array<TQVKeyword, 6> c_aJoinWords = {kwINNER, kwOUTER, kwJOIN, kwCROSS, kwLEFT, kwRIGHT};

constexpr std::array<TQVKeyword, 26> c_aLockHints = {kwFASTFIRSTROW, kwHOLDLOCK, kwNOLOCK, kwPAGLOCK, kwREADCOMMITTED, kwREADPAST, kwREADUNCOMMITTED, kwREPEATABLEREAD, kwROWLOCK, kwSERIALIZABLE, kwTABLOCK, kwTABLOCKX, kwUPDLOCK, kwXLOCK, kwINDEX, kwNOEXPAND, kwFORCESEEK, kwFORCESCAN, kwNOWAIT, kwREADCOMMITTEDLOCK, kwSNAPSHOT, kwKEEPIDENTITY, kwKEEPDEFAULTS, kwIGNORE_CONSTRAINTS, kwIGNORE_TRIGGERS, kwSPATIAL_WINDOW_MAX_CELLS};

// "<=" and ">=" are operators of their own: a condition a.x >= b.y compares a.x with b.y.
bool IsComparisonOperator(const WideString& p_wsToken) {
    return p_wsToken == u"="sv || p_wsToken == u">"sv || p_wsToken == u"<"sv || p_wsToken == u"<>"sv ||
           p_wsToken == u">="sv || p_wsToken == u"<="sv || IsKeyword(p_wsToken, kwNOT) ||
           IsKeyword(p_wsToken, kwLIKE) || SameText(p_wsToken, u"NOT LIKE"sv);
}

bool IsDigit(char16_t p_c) { return p_c >= u'0' && p_c <= u'9'; }

}  // namespace

// ---- small tests

bool TDBSQLParser::IsAliasWord(WideStringView p_wsWord) {
    if (p_wsWord.empty() || IsOneOf(p_wsWord, c_aReservedWords))
        return false;
    const char16_t c = UpperCase(p_wsWord.substr(0, 1))[0];
    if (c < u'A' || c > u'Z')
        return false;
    return p_wsWord.find_first_of(u"()", 1) == WideStringView::npos;
}

bool TDBSQLParser::IsLockHint(const WideString& p_wsWord) { return IsOneOf(p_wsWord, c_aLockHints); }

WideString TDBSQLParser::GetWideQuotedText(const WideString& p_wsText, bool p_bBracketed, bool p_bQuoted) {
    if (p_bBracketed)
        return u"[" + p_wsText + u"]";
    if (p_bQuoted)
        return u"\"" + p_wsText + u"\"";
    return p_wsText;
}

// ---- CREATE VIEW

void TDBSQLParser::ParseCreateView(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    auto oView = std::make_unique<TQVSQLView>();
    oView->ShareName(NameForObject(p_oObjectName, p_oOperation));

    if (PeekNextToken().IsOperator(u'(')) {
        SkipWideToken();
        while (!EndOfFile()) {
            ParseWideBracketsText();
            WideString wsSeparator = PeekWideToken();
            if (wsSeparator == u","sv) {
                SkipWideToken();
                continue;
            }
            if (wsSeparator == u")"sv) {
                SkipWideToken();
            } else {
                LogParse(pmCreateViewExpectedEncounteredInstead,
                         wsSeparator);
            }
            break;
        }
    }
    if (PeekNextToken().Is(kwWITH))
        ParseViewWithOptions(oView.get());

    bool bRefsSysTable = false;
    WideString wsAs = PeekWideToken();
    if (!IsKeyword(wsAs, kwAS)) {
        LogParse(pmCreateViewAsExpectedEncounteredInstead, wsAs);
    } else {
        SkipWideToken();
        StartTokenCapture(tcoIncludePrecedingWhitespace);
        ParseViewQuery(oView.get(), bRefsSysTable);
        // The text runs to the end of the statement, also where the walk stopped early.
        IgnoreParseSQLCommand();
        StopTokenCapture();
        oView->SetTokenTextAsWideString(TokenCaptureTextAsWideString());
    }

    if (bRefsSysTable) {
        if (p_oOperation != nullptr)
            p_oOperation->SetSystemObject(true);
        if (FilterSystemObjects()) {
            DBStructure()->RemoveDropForObject(oView.get());
            if (p_oOperation != nullptr)
                p_oOperation->SetScriptedObjectRef(nullptr);
            return;
        }
    }
    TQVSQLView* pView = DBStructure()->AddView(std::move(oView));
    if (p_oOperation != nullptr)
        p_oOperation->SetScriptedObjectRef(pView);
}

// ---- the query walk

void TDBSQLParser::ParseViewQuery(TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    TViewQueryStep kStep = vqsQueryStart;
    WideString wsLast = PeekWideToken();
    while (kStep != vqsEndOfQuery && !EndOfFile() && !wsLast.empty() && !IsBatchSeparator(wsLast)) {
        switch (kStep) {
            case vqsQueryStart: {
                WideString wsToken = GetWideToken();
                if (IsKeyword(wsToken, kwSELECT)) {
                    kStep = vqsSelectList;
                } else if (IsKeyword(wsToken, kwWITH)) {
                    ParseCommonTableExpression(p_oView);
                } else {
                    LogParse(pmCreateViewAsSelectWithExpectedEncounteredInstead,
                             wsToken);
                    kStep = vqsEndOfQuery;  // one message, not one per token up to GO
                }
                break;
            }
            case vqsSelectListNext:
            case vqsSelectList:
                ParseSelectList(kStep);
                break;
            case vqsFromCheck: {
                WideString wsToken = GetWideToken();
                if (wsToken == u","sv) {
                    kStep = vqsSelectListNext;
                } else if (IsKeyword(wsToken, kwFROM)) {
                    kStep = vqsTableSources;
                } else {
                    LogParse(pmCreateViewAsSelectFromExpectedFoundInstead,
                             wsToken);
                    kStep = vqsEndOfQuery;
                }
                break;
            }
            case vqsTableSources: {
                bool bComma = false;
                do {
                    bool bSys = false;
                    ParseTableSources(kStep, p_oView, bSys);
                    if (bSys)
                        p_bRefsSysTable = true;
                    if (PeekNextToken().Is(kwAS)) {
                        SkipWideToken();
                        ParseWideBracketsText();
                    }
                    bComma = PeekNextToken().IsOperator(u',');
                    if (bComma) {
                        SkipWideToken();
                    } else if (PeekNextToken().Is(kwUNION)) {
                        SkipWideToken();
                        if (PeekNextToken().Is(kwALL))
                            SkipWideToken();
                        kStep = vqsQueryStart;
                    }
                } while (bComma && !EndOfFile());
                if (kStep == vqsTableSources)
                    kStep = vqsClauseDispatch;
                break;
            }
            case vqsClauseDispatch:
                ParseViewClause(kStep, PeekWideToken(), p_oView);
                break;
            case vqsOrderByBody:
            case vqsGroupByBody:
            case vqsWhereBody:
                SkipViewClauseBody(kStep);
                break;
            case vqsEndOfQuery:
                break;
        }
        wsLast = PeekWideToken();
    }
}

// Ends before FROM or "," at depth 0 (step FROM check), before GO, and before a ")" that
// closes the enclosing query (a derived table or a common table expression).
// Literals and delimited names are tokens of their own: a parenthesis inside them never counts.
void TDBSQLParser::ParseSelectList(TViewQueryStep& p_kStep) {
    const TQVToken& oEnd = SkipBalancedSpan({.m_kGo = TQVSpanRules::goEndsOutside}, [](const TQVToken& p_oToken) {
        return p_oToken.Is(kwFROM) || p_oToken.IsOperator(u',');
    });
    if (oEnd.Is(kwFROM) || oEnd.IsOperator(u','))
        p_kStep = vqsFromCheck;
    else if (oEnd.IsOperator(u')'))
        p_kStep = vqsClauseDispatch;
}

void TDBSQLParser::ParseTableSources(TViewQueryStep& p_kStep, TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    ParseTableSource(p_oView, p_bRefsSysTable);
    while (!EndOfFile()) {
        WideString wsNext = PeekWideToken();
        if (!IsKeyword(wsNext, kwON) && !IsOneOf(wsNext, c_aJoinWords))
            break;
        if (ParseJoinKind() != 0)
            ParseTableSources(p_kStep, p_oView, p_bRefsSysTable);
        ParseJoinTail(p_kStep, p_oView, p_bRefsSysTable);
    }
}

void TDBSQLParser::ParseTableSource(TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    if (PeekNextToken().IsOperator(u'(')) {
        ParseDerivedTable(p_oView, p_bRefsSysTable);
        // The derived table's name is no table of the view.
        if (PeekNextToken().Is(kwAS)) {
            SkipWideToken();
            ParseWideBracketsText();
            SkipAliasColumnList();
        } else if (IsAliasWord(PeekToken()) && !IsOneOf(PeekToken(), c_aJoinWords)) {
            SkipWideToken();
            SkipAliasColumnList();
        }
        return;
    }
    auto oRef = std::make_unique<TQVSQLAliasedTableRef>();
    WideString wsFunction;
    ParseObjectNameOrFunctionCall(oRef->TableObjectName(), wsFunction);
    // FROM t AS a: AS introduces the alias, it is not one itself.
    WideString wsNext = PeekWideToken();
    if (IsKeyword(wsNext, kwAS)) {
        SkipWideToken();
        oRef->SetAlias(ParseWideBracketsText());
    } else if (wsNext != u","sv && IsAliasWord(wsNext) && !IsOneOf(wsNext, c_aJoinWords)) {
        // FROM c JOIN u: a join word after a table is never its alias.
        oRef->SetAlias(GetWideToken());
    }
    if (wsFunction.empty()) {
        if (IsDtPropertiesName(oRef->TableObjectName()->ObjectNameAsWideString()))
            p_bRefsSysTable = true;
        p_oView->AddAliasedTableRef(std::move(oRef));
    } else if (!oRef->Alias().empty() && SkipAliasColumnList()) {
        // CROSS APPLY x.nodes('/a') AS t(ref): the parentheses after a function's alias name
        // its result columns; they are no table hint.
        return;
    }
    ParseTableHint();
}

bool TDBSQLParser::SkipAliasColumnList() {
    if (!PeekNextToken().IsOperator(u'('))
        return false;
    SkipWideToken();
    while (!EndOfFile()) {
        // A GO in place of the ")" stays for the driver.
        const WideStringView wsToken = PeekToken();
        if (wsToken.empty() || IsBatchSeparator(wsToken))
            break;
        const bool bClose = wsToken == u")"sv;
        SkipWideToken();
        if (bClose)
            break;
    }
    return true;
}

void TDBSQLParser::ParseDerivedTable(TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    SkipWideToken();  // (
    if (PeekNextToken().Is(kwSELECT)) {
        bool bInnerSys = false;  // the nested query's own
        ParseViewQuery(p_oView, bInnerSys);
    } else {
        TViewQueryStep kStep = vqsTableSources;
        ParseTableSources(kStep, p_oView, p_bRefsSysTable);
    }
    // A GO in its place stays for the driver, so the next batch is not taken in.
    WideString wsToken = PeekWideToken();
    if (wsToken == u")"sv)
        SkipWideToken();
    else
        LogParse(pmCreateViewAsExpectedFoundInstead,
                 p_oView->Name()->AsFullObjectNameWide(), wsToken);
}

int TDBSQLParser::ParseJoinKind() {
    int iKind = 0;
    bool bApplyAllowed = false;
    WideString wsWord = PeekWideToken();
    if (IsKeyword(wsWord, kwRIGHT) || IsKeyword(wsWord, kwLEFT)) {
        SkipWideToken();
        iKind = IsKeyword(wsWord, kwRIGHT) ? 3 : 2;
        bApplyAllowed = iKind == 2;
        if (PeekNextToken().Is(kwOUTER))
            SkipWideToken();
    } else if (IsKeyword(wsWord, kwINNER)) {
        SkipWideToken();
        iKind = 1;
    } else if (IsKeyword(wsWord, kwOUTER)) {
        SkipWideToken();
        iKind = 2;
        bApplyAllowed = true;
    } else if (IsKeyword(wsWord, kwCROSS)) {
        SkipWideToken();
        WideString wsAfter = PeekWideToken();
        if (IsKeyword(wsAfter, kwJOIN)) {
            SkipWideToken();
            return 5;
        }
        if (IsKeyword(wsAfter, kwAPPLY)) {
            SkipWideToken();
            return 7;
        }
        LogParse(pmCrossJoinApplyExpectedNot, wsAfter);
        return 5;
    }
    WideString wsNext = PeekWideToken();
    if (IsKeyword(wsNext, kwJOIN)) {
        SkipWideToken();
        return iKind == 0 ? 1 : iKind;
    }
    if (IsKeyword(wsNext, kwAPPLY)) {
        SkipWideToken();
        if (bApplyAllowed)
            return 6;
        LogParse(pmAfterCrossOuterApplyExpectedJoinTypeWas, iKind);
        return iKind == 0 ? 1 : iKind;
    }
    return iKind;
}

void TDBSQLParser::ParseJoinTail(TViewQueryStep& p_kStep, TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    if (PeekNextToken().IsOperator(u'('))
        ParseDerivedTable(p_oView, p_bRefsSysTable);
    if (PeekNextToken().Is(kwON)) {
        SkipWideToken();
        ParseJoinConditions(p_oView, p_bRefsSysTable);
    }
    p_kStep = vqsClauseDispatch;
}

// Comparisons joined by AND / OR, with parenthesised groups.
void TDBSQLParser::ParseJoinConditions(TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    while (!EndOfFile()) {
        if (PeekNextToken().IsOperator(u'(')) {
            SkipWideToken();
            for (;;) {
                ParseJoinConditions(p_oView, p_bRefsSysTable);
                WideString wsToken = PeekWideToken();
                if (wsToken == u")"sv) {
                    SkipWideToken();
                    break;
                }
                LogParse(pmExpectedWhileParsingViewJoinClauseEncounteredInstead,
                         wsToken);
                break;
            }
        } else {
            ParseJoinComparison(p_oView, p_bRefsSysTable);
        }
        WideString wsNext = PeekWideToken();
        if (!IsKeyword(wsNext, kwAND) && !IsKeyword(wsNext, kwOR))
            return;
        SkipWideToken();
    }
}

void TDBSQLParser::ParseJoinComparison(TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    ParseJoinColumnReference(p_oView, p_bRefsSysTable);
    WideString wsOperator = PeekWideToken();
    if (!IsComparisonOperator(wsOperator)) {
        LogParse(pmCreateViewJoinExpectedFoundInstead, wsOperator);
        return;
    }
    SkipWideToken();
    WideString wsNext = PeekWideToken();
    const bool bSymbol = wsOperator == u"="sv || wsOperator == u">"sv || wsOperator == u"<"sv || wsOperator == u"<>"sv;
    // Only adjacent symbols form one operator: "a > = b" is not ">=".
    const bool bAdjacent = !bSymbol || !WhiteSpaceBeforeToken();
    WideString wsJoined = bSymbol ? wsOperator + wsNext : wsOperator + u" " + wsNext;
    if (bAdjacent && IsComparisonOperator(wsJoined))
        SkipWideToken();

    // The right side: a constant, else a second column.
    WideString wsFirst = PeekWideToken();
    WideString wsTwo = PeekNTokensWide(2);
    bool bConstant = IsStringLiteralToken(wsFirst) || (wsFirst.size() == 1 && IsDigit(wsFirst[0])) ||
                     (wsFirst == u"-"sv && wsTwo.size() > 1 && IsDigit(wsTwo[1]));
    if (bConstant)
        ParseWideConstant(true);
    else
        ParseJoinColumnReference(p_oView, p_bRefsSysTable);
}

// The column is read as written, delimiters and all, so the view's text keeps it.
void TDBSQLParser::ParseJoinColumnReference(TQVSQLView* p_oView, bool& p_bRefsSysTable) {
    TQVSQLColumnName oColumn;
    WideString wsFunction;
    ParseWideColObjectName(&oColumn, wsFunction, p_oView, p_bRefsSysTable);
    if (PeekNextToken().IsOperator(u'.')) {
        SkipWideToken();
        ParseWideBracketsText();
    }
}

void TDBSQLParser::ParseViewClause(TViewQueryStep& p_kStep, const WideString& p_wsWord, TQVSQLView* p_oView) {
    if (IsKeyword(p_wsWord, kwORDER) || IsKeyword(p_wsWord, kwGROUP)) {
        const bool bOrder = IsKeyword(p_wsWord, kwORDER);
        SkipWideToken();
        WideString wsBy = PeekWideToken();
        if (IsKeyword(wsBy, kwBY))
            SkipWideToken();
        else if (bOrder)
            LogParse(pmCreateViewOrderExpectedFoundInstead, wsBy);
        else
            LogParse(pmCreateViewGroupExpectedFoundInstead, wsBy);
        p_kStep = bOrder ? vqsOrderByBody : vqsGroupByBody;
    } else if (IsKeyword(p_wsWord, kwWHERE)) {
        SkipWideToken();
        p_kStep = vqsWhereBody;
    } else if (IsKeyword(p_wsWord, kwUNION)) {
        // A WHERE or GROUP BY clause may stand before the next SELECT of a union.
        SkipWideToken();
        if (PeekNextToken().Is(kwALL))
            SkipWideToken();
        p_kStep = vqsQueryStart;
    } else if (IsKeyword(p_wsWord, kwWITH)) {
        WideString wsThree = PeekNTokensWide(3);
        if (SameText(wsThree, u"WITH CHECK OPTION"sv)) {
            PauseTokenCapture();
            SkipWideToken();
            SkipWideToken();
            SkipWideToken();
            ResumeTokenCapture();
            p_oView->SetWithCheckOption(true);
            return;
        }
        SkipWideToken();
        WideString wsToken = GetWideToken();
        if (wsToken == u"("sv) {
            WideString wsHint;
            WideString wsClose;
            if (!ReadTableHintList(wsHint, wsClose))
                LogParse(pmCreateViewFromWithExpectedFoundInstead,
                         wsHint, wsClose);
            p_oView->SetHintTypeAsWideString(wsHint);
        } else if (IsKeyword(wsToken, kwCHECK)) {
            WideString wsOption = PeekWideToken();
            if (IsKeyword(wsOption, kwOPTION)) {
                SkipWideToken();
                p_oView->SetWithCheckOption(true);
            } else {
                LogParse(pmCreateViewFromWithCheckOptionExpectedFoundInstead,
                         wsOption);
            }
        } else {
            LogParse(pmCreateViewFromWithCheckExpectedFoundInstead,
                     wsToken);
        }
    } else if (p_wsWord == u")"sv) {
        p_kStep = vqsEndOfQuery;
    } else {
        SkipWideToken();
    }
}

// Up to the next clause word at depth 0 (ORDER, GROUP, UNION, WITH, GO) or up to the ")"
// that closes the enclosing query, which is left for the clause dispatch.
void TDBSQLParser::SkipViewClauseBody(TViewQueryStep& p_kStep) {
    SkipBalancedSpan({.m_kGo = TQVSpanRules::goEndsOutside}, [](const TQVToken& p_oToken) {
        return p_oToken.Is(kwORDER) || p_oToken.Is(kwGROUP) || p_oToken.Is(kwUNION) || p_oToken.Is(kwWITH);
    });
    p_kStep = vqsClauseDispatch;
}

// ---- common table expressions and hints

bool TDBSQLParser::ParseCTEHeader(TQVSQLView* p_oView) {
    TQVSQLCTE* pCTE = &p_oView->EditCTE();
    pCTE->SetName(ParseWideBracketsText());
    if (!PeekNextToken().IsOperator(u'('))
        return true;
    SkipWideToken();
    bool bFailed = false;
    while (!EndOfFile()) {
        WideString wsNext = PeekWideToken();
        if (wsNext.empty())
            break;
        if (wsNext == u")"sv) {
            SkipWideToken();
            LogParse(pmWithColumnNameExpectedEncounteredInstead, pCTE->Name(),
                     wsNext);
            bFailed = true;
            break;
        }
        WideString wsColumn = ParseWideBracketsText();
        if (!bFailed)
            pCTE->Columns().Add(wsColumn);
        WideString wsSeparator = GetWideToken();
        if (wsSeparator == u")"sv || wsSeparator.empty())
            break;
        if (wsSeparator != u","sv) {
            LogParse(pmWithExpectedEncounteredInstead,
                     pCTE->Name(), wsSeparator);
            bFailed = true;
        }
    }
    return !bFailed;
}

void TDBSQLParser::ParseCommonTableExpression(TQVSQLView* p_oView) {
    if (!ParseCTEHeader(p_oView))
        return;
    const WideString wsName = p_oView->CTE().Name();
    WideString wsToken = PeekWideToken();
    if (!IsKeyword(wsToken, kwAS)) {
        LogParse(pmWithAsExpectedEncounteredInstead, wsName, wsToken);
        return;
    }
    SkipWideToken();
    wsToken = GetWideToken();
    if (wsToken != u"("sv) {
        LogParse(pmWithAsExpectedEncounteredInstead2, wsName, wsToken);
        return;
    }
    bool bInnerSys = false;
    ParseViewQuery(p_oView, bInnerSys);
    wsToken = PeekWideToken();
    if (wsToken == u")"sv)
        SkipWideToken();
    else
        LogParse(pmWithAsQueryExpressionExpectedEncounteredInstead,
                 wsName, wsToken);
}

void TDBSQLParser::ParseTableHint() {
    bool bWith = false;
    // Most table sources have no hint: one peeked word (which the next read takes from the
    // peek) settles that before two tokens are read and put back.
    if (PeekNextToken().Is(kwWITH) && SameText(PeekNTokensWide(2), u"WITH ("sv)) {
        SkipWideToken();
        bWith = true;
    }
    WideString wsToken = PeekWideToken();
    if (wsToken == u"("sv) {
        SkipWideToken();
        WideString wsHint;
        WideString wsClose;
        if (!ReadTableHintList(wsHint, wsClose))
            LogParse(pmWithExpectedFoundInstead, wsClose);
    } else if (bWith) {
        LogParse(pmWithExpectedFoundInstead2, wsToken);
    }
}

// After the "(" of a table hint list: WITH (NOLOCK, INDEX(ix)), WITH (UPDLOCK, HOLDLOCK),
// WITH (INDEX = ix, FORCESEEK): the hints separated by commas (or by blanks, as older scripts
// write them), each with its own parenthesised arguments or "= value", up to and with the
// closing ")". p_wsFirstHint: the first hint. False, with the token found in its place in
// p_wsFound (not read), when the list does not end with ")".
bool TDBSQLParser::ReadTableHintList(WideString& p_wsFirstHint, WideString& p_wsFound) {
    while (!EndOfFile()) {
        const WideString wsHint = GetWideToken();
        if (p_wsFirstHint.empty())
            p_wsFirstHint = wsHint;
        if (!IsLockHint(wsHint))
            LogParse(pmWithLockHintExpectedFoundInsteadTreatingAsUnknownLockHin, wsHint);
        if (PeekNextToken().IsOperator(u'=')) {
            SkipWideToken();
            if (PeekNextToken().IsOperator(u'('))
                SkipToClosingParenthesis(0);
            else
                SkipWideToken();
        } else if (PeekNextToken().IsOperator(u'(')) {
            SkipToClosingParenthesis(0);
        }
        p_wsFound = PeekWideToken();
        if (p_wsFound == u","sv) {
            SkipWideToken();
            continue;
        }
        if (p_wsFound == u")"sv) {
            SkipWideToken();
            return true;
        }
        if (!IsLockHint(p_wsFound))
            return false;
    }
    return false;
}

// ---- names for the FROM reader

WideString TDBSQLParser::ReadFunctionCallText() {
    WideString wsText = ReadNamePartText();
    while (PeekNextToken().IsOperator(u'.')) {
        SkipWideToken();
        wsText += u"." + ReadNamePartText();
    }
    WideString wsToken = PeekWideToken();
    if (wsToken != u"("sv) {
        LogParse(pmFunctionCallExpectedEncounteredInstead, wsToken);
        return wsText;
    }
    wsText += GetWideToken();
    // Up to and with the closing ")", each token read as the view's text capture reads it;
    // GO is read on.
    const TQVToken& oClose = ReadBalancedSpan({.m_kGo = TQVSpanRules::goReadOn, .m_bTakeEach = true}, TQVNoSpanStop(),
                                              [&](const TQVToken& p_oToken) { wsText += p_oToken.Text(); });
    if (oClose.IsOperator(u')'))
        wsText += oClose.Text();
    return wsText;
}

}  // namespace qv
