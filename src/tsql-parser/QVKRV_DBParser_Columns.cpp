// Column definitions, parameter declarations, Unicode string constants, index column lists,
// and the constraint clauses that CREATE TABLE, column definitions and ALTER TABLE share,
// with their WITH options and the reader of default values. Every problem is a logged parse
// error after which reading goes on.
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParser_Keywords.h"

#include "QVKRV_Classes.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVKR_TextHelpers.h"
#include "QVWideStd.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// The words that may start a further clause of a column definition, after its type.
bool StartsColumnClause(TQVKeyword p_kKeyword) {
    switch (p_kKeyword) {
        case kwCONSTRAINT:
        case kwDEFAULT:
        case kwPRIMARY:
        case kwUNIQUE:
        case kwFOREIGN:
        case kwREFERENCES:
        case kwCHECK:
        case kwNOT:
        case kwNULL:
        case kwIDENTITY:
        case kwROWGUIDCOL:
        case kwSPARSE:
        case kwCOLUMN_SET:
        case kwGENERATED:
        case kwENCRYPTED:
        case kwMASKED:
            return true;
        default:
            return false;
    }
}

// A column of a user type that says nothing of nulls takes the type's nullability, as the
// server makes it; a type the script has not defined, or one defined without a null
// setting, leaves the column as written.
void TakeUserTypeNullability(const TQVSQLDatabase* p_oDatabase, TQVSQLField* p_oField) {
    if (p_oDatabase == nullptr || p_oField->NullType() != dbntNone || p_oField->Computed() ||
        p_oField->FieldType() != dbftUnknownOrUDDT)
        return;
    const TQVSQLUDDT* pType = p_oDatabase->GetUDDTByNameWide(p_oField->StoredFieldTypeWideString());
    if (pType == nullptr)
        return;
    const WideString wsNull = TrimWide(CollapseWhitespace(pType->NullDef()));
    if (IsKeyword(wsNull, kwNULL))
        p_oField->SetNullType(dbntNull);
    else if (SameText(wsNull, u"NOT NULL"sv) || IsKeyword(wsNull, kwNONULL))
        p_oField->SetNullType(dbntNotNull);
}

// The words that start a clause the column keeps as its text (ParseColumnClause).
bool StartsKeptColumnClause(TQVKeyword p_kKeyword) {
    return p_kKeyword == kwSPARSE || p_kKeyword == kwCOLUMN_SET || p_kKeyword == kwGENERATED ||
           p_kKeyword == kwENCRYPTED || p_kKeyword == kwMASKED;
}

bool StartsIdentityClause(TQVKeyword p_kKeyword) {
    return p_kKeyword == kwIDENTITY || p_kKeyword == kwROWGUIDCOL;
}

bool StartsNullOrIdentity(TQVKeyword p_kKeyword) {
    return p_kKeyword == kwNOT || p_kKeyword == kwNULL || p_kKeyword == kwIDENTITY || p_kKeyword == kwROWGUIDCOL;
}

// The types whose COLLATE clause is read: user types and the character types.
bool TakesCollation(TQVSQLVarType p_kType) {
    switch (p_kType) {
        case dbftUnknownOrUDDT:
        case dbftVarchar:
        case dbftChar:
        case dbftText:
        case dbftUnicodeVarChar:
        case dbftUnicodeChar:
        case dbftUnicodeText:
            return true;
        default:
            return false;
    }
}

// A whole number that fits in 64 bits, with or without a sign. A seed or an increment is
// mostly a few digits, which need no conversion to tell.
bool IsIntegerText(WideStringView p_wsText) {
    const size_t iFirstDigit = !p_wsText.empty() && (p_wsText[0] == u'-' || p_wsText[0] == u'+') ? 1 : 0;
    const size_t iDigits = p_wsText.size() - iFirstDigit;
    if (iDigits == 0)
        return false;
    if (iDigits > 18) {
        long long iValue = 0;
        return TryWideToInt(p_wsText, iValue);
    }
    for (size_t i = iFirstDigit; i < p_wsText.size(); ++i)
        if (p_wsText[i] < u'0' || p_wsText[i] > u'9')
            return false;
    return true;
}

TQVSQLConstraintWithOption WithOptionForWord(const WideString& p_wsWord) {
    struct TEntry {
        TQVKeyword m_kWord;
        TQVSQLConstraintWithOption m_kOption;
    };
    static const TEntry c_aEntries[] = {
        {kwPAD_INDEX, dbwoPadIndex},
        {kwIGNORE_DUP_KEY, dbwoIgnoreDupKey},
        {kwDROP_EXISTING, dbwoDropExisting},
        {kwSTATISTICS_NORECOMPUTE, dbwoStatisticsNoRecompute},
        {kwSORT_IN_TEMPDB, dbwoSortInTempDB},
        {kwSORT_IN_TEMP_DB, dbwoSortInTempDB},
        {kwFILLFACTOR, dbwoFillFactor},
        {kwALLOW_ROW_LOCKS, dbwoAllowRowLocks},
        {kwALLOW_PAGE_LOCKS, dbwoAllowPageLocks},
        {kwMAXDOP, dbwoMaxDOP},
        {kwONLINE, dbwoOnline},
    };
    const TQVKeyword kWord = LookUpKeyword(p_wsWord);
    for (const TEntry& oEntry : c_aEntries)
        if (kWord != kwNone && kWord == oEntry.m_kWord)
            return oEntry.m_kOption;
    return dbwoUnknown;
}

// After the clause of a constraint inside a column definition another clause of the same
// column may follow; only the table reader decides what may come after the column.
bool EndsConstraintClause(const WideString& p_wsToken, bool p_bInFieldDefinition) {
    if (p_wsToken == u")"sv || p_wsToken == u","sv)
        return true;
    const TQVKeyword kKeyword = LookUpKeyword(p_wsToken);
    return kKeyword == kwGO || (p_bInFieldDefinition && StartsColumnClause(kKeyword));
}

}  // namespace

// ---- constants

// '...' or N'...'; only a capital N counts as the Unicode prefix.
WideString TDBSQLParser::ParseWideUnicodeConstant(bool& p_bUnicode, bool p_bProcessEmbeddedQuotes) {
    const WideString wsNext = PeekWideToken();
    p_bUnicode = wsNext.size() >= 2 && wsNext[0] == u'N' && wsNext[1] == u'\'';
    WideString wsValue = GetWideConstant(p_bProcessEmbeddedQuotes);
    if (IsStringLiteralToken(wsNext) && wsNext[0] != u'\'' && !wsValue.empty() && wsValue[0] != u'\'')
        wsValue.erase(0, 1);  // the prefix is told by p_bUnicode
    return wsValue;
}

WideString TDBSQLParser::ParseWideUnicodeConstantAsIs(bool& p_bUnicode) {
    return ParseWideUnicodeConstant(p_bUnicode, true);
}

// ---- index column lists

// name [ASC|DESC] [, ...]; the closing parenthesis is left to the caller.
void TDBSQLParser::ParseIndexColumnList(TQVSQLConstraintFieldList& p_oList) {
    for (;;) {
        if (!StartsColumnName(PeekToken())) {
            LogParse(pmIndexColumnNameExpectedFound, PeekWideToken());
            return;
        }
        auto oField = std::make_unique<TQVSQLConstraintField>();
        oField->SetName(ParseWideBracketsText());
        WideString wsNext = PeekWideToken();
        if (IsKeyword(wsNext, kwASC) || IsKeyword(wsNext, kwDESC)) {
            SkipWideToken();
            oField->SetSortOrder(TQVSQLConstraintField::StringToSortOrder(wsNext, true));
        }
        p_oList.push_back(std::move(oField));
        if (!PeekNextToken().IsOperator(u','))
            return;
        SkipWideToken();
    }
}

// ---- parts of a column definition

// Expects the word AS consumed. "(expression)" is read to its closing parenthesis; an
// unparenthesised expression ends before a "," or an unmatched ")" outside a string. Each
// token keeps the whitespace that stood before it; bracketed and quoted names keep their
// delimiters. Then PERSISTED or NOT PERSISTED.
WideString TDBSQLParser::ParseComputedExpression(TQVSQLField* p_oField) {
    WideString wsText;
    WideString wsNext = PeekWideToken();
    WideString wsWhite = WhiteSpaceTextAsWideString();
    // Names and literals are tokens of their own, kept as written; GO is read on.
    auto Append = [&](const TQVToken& p_oToken) {
        wsText += WhiteSpaceTextAsWideString();
        wsText += p_oToken.Text();
    };
    if (wsNext == u"("sv) {
        wsText += wsWhite;
        wsText += GetToken();
        const TQVToken& oEnd =
            ReadBalancedSpan({.m_kGo = TQVSpanRules::goReadOn, .m_bTakeEach = true}, TQVNoSpanStop(), Append);
        if (oEnd.IsOperator(u')'))
            Append(oEnd);
    } else if (!wsNext.empty()) {
        wsText += wsWhite;
        wsText += GetToken();
        auto EndsExpression = [](const TQVToken& p_oToken) {
            return p_oToken.IsOperator(u',') || p_oToken.Is(kwPERSISTED) || p_oToken.Is(kwNOT);
        };
        // A NOT that does not begin NOT PERSISTED is part of the expression.
        while (ReadBalancedSpan({.m_kGo = TQVSpanRules::goReadOn}, EndsExpression, Append).Is(kwNOT)) {
            wsWhite = WhiteSpaceTextAsWideString();
            if (SameText(PeekNTokensWide(2), u"NOT PERSISTED"sv))
                break;
            wsText += wsWhite;
            wsText += GetToken();
        }
    }
    TQVFieldPersistType kPersisted = fptNone;
    if (PeekNextToken().Is(kwPERSISTED)) {
        SkipWideToken();
        kPersisted = fptPersisted;
    } else if (PeekNextToken().Is(kwNOT) && SameText(PeekNTokensWide(2), u"NOT PERSISTED"sv)) {
        SkipWideToken();
        SkipWideToken();
        kPersisted = fptNotPersisted;
    }
    p_oField->SetComputedValuePersisted(kPersisted);
    return wsText;
}

WideString TDBSQLParser::ParseCollateClause() {
    if (!SkipIf(kwCOLLATE))
        return WideString();
    return GetWideToken();
}

// IDENTITY [(seed, increment)] or ROWGUIDCOL, then NOT NULL or NOT FOR REPLICATION. A sign
// before the seed or the increment belongs to the number.
void TDBSQLParser::ParseIdentityClause(TQVIdentityClause& p_oClause) {
    p_oClause = TQVIdentityClause();
    const TQVToken& oWord = PeekNextToken();
    if (oWord.Is(kwROWGUIDCOL))
        p_oClause.m_bRowGuid = true;
    else if (oWord.Is(kwIDENTITY))
        p_oClause.m_bIdentity = true;
    else
        return;
    SkipWideToken();
    auto ReadNumber = [this]() {
        WideString wsNumber = GetWideToken();
        if (wsNumber == u"-"sv || wsNumber == u"+"sv)
            wsNumber += GetWideToken();
        return wsNumber;
    };
    if (SkipIfOperator(u'(')) {
        WideString wsSeed = ReadNumber();
        if (IsIntegerText(wsSeed))
            p_oClause.m_wsSeed = std::move(wsSeed);
        else
            LogParse(pmIdentitySeedExpectedFoundInstead, wsSeed);
        SkipWideToken();  // ","
        WideString wsIncrement = ReadNumber();
        if (IsIntegerText(wsIncrement))
            p_oClause.m_wsIncrement = std::move(wsIncrement);
        else
            LogParse(pmIdentitySeedIncrementExpectedFoundInstead, wsIncrement);
        if (GetToken() != u")"sv)
            LogParse(pmIdentitySeedIncrementNotFound);
    }
    p_oClause.m_bNotNull = true;
    if (!SkipIf(kwNOT))
        return;
    const TQVToken& oAfterNot = GetNextToken();
    if (oAfterNot.Is(kwFOR)) {
        WideString wsReplication = GetWideToken();
        if (LastToken().Is(kwREPLICATION))
            p_oClause.m_bNotForReplication = true;
        else
            LogParse(pmIdentityNotReplicationExpectedFoundInstead,
                     wsReplication);
    } else if (oAfterNot.Is(kwNULL)) {
        p_oClause.m_bNotNull = true;
    } else {
        LogParse(pmIdentityNotNullNotReplicationExpectedFoundInstead, WideString(oAfterNot.Text()));
    }
}

WideString TDBSQLParser::ReadParenthesisedText() {
    WideString wsText;
    auto Append = [&](const TQVToken& p_oToken) {
        if (!wsText.empty() && !WhiteSpaceTextAsWideString().empty() && !p_oToken.IsOperator(u','))
            wsText += u' ';
        wsText += p_oToken.Text();
    };
    // The "(" that opens the text and the ")" that closes it are part of it.
    const TQVToken& oOpen = PeekNextToken();
    if (oOpen.IsOperator(u'(')) {
        Append(oOpen);
        SkipWideToken();
    }
    const TQVToken& oClose = ReadBalancedSpan(TQVNoSpanStop(), Append);
    if (oClose.IsOperator(u')')) {
        Append(oClose);
        SkipWideToken();
    }
    return wsText;
}

// Clauses the column keeps as written, each read whole or reported:
//   [c] int SPARSE NULL
//   [cs] xml COLUMN_SET FOR ALL_SPARSE_COLUMNS
//   [ValidFrom] datetime2 GENERATED ALWAYS AS ROW START [HIDDEN] NOT NULL
//   [SSN] char(11) COLLATE Latin1_General_BIN2 ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [K], ...)
//   [Email] nvarchar(50) MASKED WITH (FUNCTION = 'email()') NULL
bool TDBSQLParser::ParseColumnClause(TQVSQLField* p_oField) {
    const TQVToken& oWord = PeekNextToken();
    if (!StartsKeptColumnClause(oWord.Keyword()))
        return false;
    WideString wsClause(oWord.Text());
    SkipWideToken();
    // The words the clause needs next, each appended as written; a missing one is reported
    // with what stands there instead.
    auto Expect = [&](std::initializer_list<TQVKeyword> p_aWords, const char16_t* p_wsWhat) {
        const TQVToken& oNext = PeekNextToken();
        for (const TQVKeyword kAllowed : p_aWords)
            if (oNext.Is(kAllowed)) {
                wsClause += u' ';
                wsClause += oNext.Text();
                SkipWideToken();
                return true;
            }
        LogParse(pmColumnExpectedFoundInstead, p_oField->NameAsWideString(),
                 UpperCase(wsClause), WideString(p_wsWhat), PeekWideToken());
        return false;
    };
    if (IsKeyword(wsClause, kwCOLUMN_SET)) {
        if (Expect({kwFOR}, u"\"FOR\""))
            Expect({kwALL_SPARSE_COLUMNS}, u"\"ALL_SPARSE_COLUMNS\"");
    } else if (IsKeyword(wsClause, kwGENERATED)) {
        if (Expect({kwALWAYS}, u"\"ALWAYS\"") && Expect({kwAS}, u"\"AS\"") &&
            Expect({kwROW, kwTRANSACTION_ID, kwSEQUENCE_NUMBER},
                   u"\"ROW\", \"TRANSACTION_ID\" OR \"SEQUENCE_NUMBER\"") &&
            Expect({kwSTART, kwEND}, u"\"START\" OR \"END\"") && PeekNextToken().Is(kwHIDDEN))
            Expect({kwHIDDEN}, u"\"HIDDEN\"");
    } else if (IsKeyword(wsClause, kwENCRYPTED) || IsKeyword(wsClause, kwMASKED)) {
        if (Expect({kwWITH}, u"\"WITH\"")) {
            if (PeekNextToken().IsOperator(u'('))
                wsClause += u' ' + ReadParenthesisedText();
            else
                LogParse(pmColumnExpectedFoundInstead2,
                         p_oField->NameAsWideString(), UpperCase(wsClause), PeekWideToken());
        }
    }
    const WideString& wsBefore = p_oField->ColumnClausesText();
    p_oField->SetColumnClausesText(wsBefore.empty() ? wsClause : wsBefore + u' ' + wsClause);
    return true;
}

// Sets what an identity clause found; nothing is cleared.
void TDBSQLParser::ApplyIdentityClause(TQVSQLField* p_oField, const TQVIdentityClause& p_oClause) {
    if (p_oClause.m_bNotForReplication)
        p_oField->SetNotForReplication(true);
    if (p_oClause.m_bIdentity) {
        p_oField->SetIdentity(true);
        p_oField->SetIdentitySeed(p_oClause.m_wsSeed);
        p_oField->SetIdentityIncrement(p_oClause.m_wsIncrement);
    }
    if (p_oClause.m_bRowGuid)
        p_oField->SetRowGuidCol(true);
    if ((p_oClause.m_bIdentity || p_oClause.m_bRowGuid) && p_oClause.m_bNotNull)
        p_oField->SetNullType(dbntNotNull);
}

// [IDENTITY ...] [DEFAULT value] [NOT NULL | NULL] [IDENTITY ...] of a column. Each clause is
// told by the keyword of the next token, peeked once after each clause read.
void TDBSQLParser::ParseColumnNullability(TQVSQLField* p_oField, bool p_bReadDefault) {
    TQVIdentityClause oClause;
    TQVKeyword kNext = PeekNextToken().Keyword();
    bool bRead = false;
    // Most columns have no identity clause: the word alone settles that.
    if (StartsIdentityClause(kNext)) {
        ParseIdentityClause(oClause);
        ApplyIdentityClause(p_oField, oClause);
        bRead = true;
        kNext = PeekNextToken().Keyword();
    }

    if (p_bReadDefault && kNext == kwDEFAULT) {
        SkipWideToken();
        bRead = true;
        WideString wsValue;
        ParseDefaultWideValue(wsValue);
        p_oField->SetDefaultValue(Variant::Wide(std::move(wsValue)));
        p_oField->SetDefaultNameAsWideString(WideString());
        p_oField->SetUnnamedDefault(true);
        kNext = PeekNextToken().Keyword();
    }

    if (kNext == kwNOT) {
        SkipWideToken();
        bRead = true;
        if (GetNextToken().Is(kwNULL))
            p_oField->SetNullType(dbntNotNull);
        else
            LogParse(pmNotNullExpected);
    } else if (kNext == kwNULL) {
        SkipWideToken();
        bRead = true;
        p_oField->SetNullType(dbntNull);
    }

    // With nothing read since the first look, the same token cannot start a clause now.
    if (!bRead || !StartsIdentityClause(PeekNextToken().Keyword()))
        return;
    ParseIdentityClause(oClause);
    ApplyIdentityClause(p_oField, oClause);
}

// One column or parameter: name, [AS] type, then the column's options or the parameter's
// default and OUTPUT.
void TDBSQLParser::ParseDBVar(TQVSQLField* p_oField) {
    ParseDBVarOf(p_oField, p_oField, nullptr);
}

void TDBSQLParser::ParseDBVar(TQVSQLParam* p_oParam) {
    ParseDBVarOf(p_oParam, nullptr, p_oParam);
}

// p_oVar is the column p_pField or the parameter p_pParam; the other is null.
void TDBSQLParser::ParseDBVarOf(TQVSQLType* p_oVar, TQVSQLField* p_pField, TQVSQLParam* p_pParam) {
    WideString wsName = ParseWideBracketsText();
    if (p_pParam != nullptr) {
        WideString wsLast = wsName;
        while (wsLast == u"@"sv) {
            wsLast = GetWideToken();
            if (wsLast.empty())
                break;
            wsName += wsLast;
        }
    }
    p_oVar->SetNameAsWideString(std::move(wsName));

    bool bComputed = false;
    if (SkipIf(kwAS)) {
        if (p_pField != nullptr) {
            bComputed = true;
            p_pField->SetComputed(true);
            p_pField->SetComputedTextAsWideString(ParseComputedExpression(p_pField));
        }
    }
    ParseDataType(bComputed, p_oVar);

    if (p_pField != nullptr) {
        p_pField->SetIdentity(false);
        p_pField->SetNullType(dbntNone);
        p_pField->SetCollateTypeAsWideString(WideString());
        // Each clause is told by the keyword of the next token, peeked once after each
        // clause read.
        TQVKeyword kNext = PeekNextToken().Keyword();
        const bool bFileStream = kNext == kwFILESTREAM;
        p_pField->SetFileStream(bFileStream);
        if (bFileStream) {
            SkipWideToken();
            kNext = PeekNextToken().Keyword();
        }
        if (kNext == kwCOLLATE && TakesCollation(p_pField->FieldType())) {
            p_pField->SetCollateTypeAsWideString(ParseCollateClause());
            kNext = PeekNextToken().Keyword();
        }
        while (StartsKeptColumnClause(kNext)) {
            ParseColumnClause(p_pField);
            kNext = PeekNextToken().Keyword();
        }
        // The two-token peek only where the first word can start the pair.
        if (kNext == kwPRIMARY && SameText(PeekNTokensWide(2), u"PRIMARY KEY"sv)) {
            SkipWideToken();
            SkipWideToken();
            p_pField->SetPrimaryKey(true);
            // c int PRIMARY KEY CLUSTERED: the index kind has no place in this short form,
            // but it must not be left for the table reader, which would end the table there.
            if (!SkipIf(kwCLUSTERED))
                SkipIf(kwNONCLUSTERED);
        }
        ParseColumnNullability(p_pField, true);
        return;
    }
    if (p_pParam != nullptr) {
        // @p type [NULL | NOT NULL] [= default] [OUT | OUTPUT] [READONLY]: the nullability
        // of a natively compiled procedure's parameter and the READONLY of a table-valued
        // one stand in the routine's text, which is compared; the parameter has no place
        // for them. Each part is told by the next token, peeked once after each part read.
        p_pParam->SetParamAccessType(dbpatInput);
        p_pParam->SetDefaultValue(Variant::OfKind(varNull));
        const TQVToken* pNext = &PeekNextToken();
        if (pNext->Is(kwNULL)) {
            SkipWideToken();
            pNext = &PeekNextToken();
        } else if (pNext->Is(kwNOT)) {
            SkipWideToken();
            pNext = &PeekNextToken();
            if (!pNext->Is(kwNULL)) {
                LogParse(pmNotNullExpectedFoundInstead, WideString(pNext->Text()));
            } else {
                SkipWideToken();
                pNext = &PeekNextToken();
            }
        }
        if (pNext->IsOperator(u'=')) {
            SkipWideToken();
            p_pParam->SetDefaultValue(Variant::Wide(ParseWideConstant(true)));
            pNext = &PeekNextToken();
        }
        if (pNext->Is(kwOUT) || pNext->Is(kwOUTPUT)) {
            SkipWideToken();
            p_pParam->SetParamAccessType(dbpatOutput);
            pNext = &PeekNextToken();
        }
        if (pNext->Is(kwREADONLY))
            SkipWideToken();
    }
}

// One default or constraint clause of a column definition: DEFAULT value, or
// [CONSTRAINT name] DEFAULT value | PRIMARY KEY ... | UNIQUE ... | [FOREIGN KEY] REFERENCES
// ... | CHECK (...). A constraint clause fills p_oConstraint, with the column as its key.
void TDBSQLParser::ParseFieldClause(const WideString& p_wsTableName, TQVSQLField* p_oField,
                                    std::unique_ptr<TDBConstraint>& p_oConstraint, bool& p_bConstraintReturned) {
    // Mostly the column ends here: the keyword of the next token, peeked once, tells.
    TQVKeyword kNext = PeekNextToken().Keyword();
    if (kNext == kwDEFAULT) {
        SkipWideToken();
        WideString wsValue;
        ParseDefaultWideValue(wsValue);
        p_oField->SetDefaultValue(Variant::Wide(std::move(wsValue)));
        p_oField->SetDefaultNameAsWideString(WideString());
        p_oField->SetUnnamedDefault(true);
        return;
    }
    if (kNext != kwCONSTRAINT && ConstraintKeywordType(kNext) == dbctNone)
        return;
    WideString wsConstraintName;
    bool bNamed = false;
    if (kNext == kwCONSTRAINT) {
        SkipWideToken();
        wsConstraintName = ParseWideBracketsText();
        bNamed = true;
        kNext = PeekNextToken().Keyword();
    }
    if (kNext == kwDEFAULT) {
        SkipWideToken();
        WideString wsValue;
        ParseDefaultWideValue(wsValue);
        p_oField->SetDefaultValue(Variant::Wide(std::move(wsValue)));
        p_oField->SetDefaultNameAsWideString(bNamed ? std::move(wsConstraintName) : WideString());
        p_oField->SetUnnamedDefault(!bNamed);
        return;
    }
    TQVSQLConstraintType kType = ConstraintKeywordType(kNext);
    if (kType == dbctNone || kType == dbctDefault)
        return;
    if (!p_oConstraint)
        p_oConstraint = std::make_unique<TDBConstraint>();
    p_oConstraint->AddPrimaryField(
        std::make_unique<TQVSQLConstraintField>(p_oField->NameAsWideString(), dbsoNone));
    p_bConstraintReturned = ParseWideConstraint(p_wsTableName, p_oConstraint.get(), false, true, true);
    if (p_bConstraintReturned && p_oConstraint->Unnamed() && bNamed) {
        p_oConstraint->SetNameAsWideString(std::move(wsConstraintName));
        p_oConstraint->SetUnnamed(false);
    }
}

// A column definition: the column, then its default or constraint clauses. With
// p_pFurtherConstraints, every further clause is read too (a column may carry a CHECK and a
// PRIMARY KEY, a DEFAULT and a REFERENCES, and NULL or NOT NULL between them); the first
// constraint goes to p_oConstraint, the others to the list. Without it one clause is read.
bool TDBSQLParser::ParseWideField(const WideString& p_wsTableName, TQVSQLField* p_oField,
                                  std::unique_ptr<TDBConstraint>& p_oConstraint, bool& p_bConstraintReturned,
                                  std::vector<std::unique_ptr<TDBConstraint>>* p_pFurtherConstraints) {
    ParseDBVar(p_oField);
    ParseFieldClause(p_wsTableName, p_oField, p_oConstraint, p_bConstraintReturned);
    for (; p_pFurtherConstraints != nullptr;) {
        const TQVKeyword kNext = PeekNextToken().Keyword();
        if (!StartsColumnClause(kNext))
            break;
        if (StartsNullOrIdentity(kNext)) {
            ParseColumnNullability(p_oField, false);
            continue;
        }
        if (StartsKeptColumnClause(kNext)) {
            ParseColumnClause(p_oField);
            continue;
        }
        if (!p_bConstraintReturned) {
            ParseFieldClause(p_wsTableName, p_oField, p_oConstraint, p_bConstraintReturned);
            continue;
        }
        std::unique_ptr<TDBConstraint> oFurther;
        bool bReturned = false;
        ParseFieldClause(p_wsTableName, p_oField, oFurther, bReturned);
        if (bReturned)
            p_pFurtherConstraints->push_back(std::move(oFurther));
    }
    TakeUserTypeNullability(DBStructure(), p_oField);
    return true;
}

// ---- constraint clauses

TQVSQLConstraintType ConstraintKeywordType(TQVKeyword p_kKeyword) {
    switch (p_kKeyword) {
        case kwPRIMARY:
            return dbctPrimaryKey;
        case kwFOREIGN:
        case kwREFERENCES:
            return dbctForeignKey;
        case kwUNIQUE:
            return dbctUnique;
        case kwCHECK:
            return dbctCheck;
        case kwDEFAULT:
            return dbctDefault;
        default:
            return dbctNone;
    }
}

bool StartsColumnName(WideStringView p_wsToken) {
    if (p_wsToken.empty())
        return false;
    return p_wsToken[0] == u'[' || p_wsToken[0] == u'"' || IsIdentifierChar(p_wsToken.substr(0, 1), true);
}

// Inside a list whose "(" is read: up to and including the ")" that closes it; a GO stays.
void TDBSQLParser::SkipPastCloseParenthesis() {
    SkipBalancedSpan([](const TQVToken&) { return false; });
    SkipIfOperator(u')');
}

bool TDBSQLParser::SkipSemicolons() {
    bool bAny = false;
    while (PeekNextToken().IsOperator(u';')) {
        SkipWideToken();
        bAny = true;
    }
    return bAny;
}

// ( name [ASC|DESC], ... ) of a key; with p_bSortOrder false no ASC or DESC is read.
void TDBSQLParser::ParseConstraintColumns(TQVSQLConstraint* p_oConstraint, bool p_bSortOrder,
                                          TQVParseMessageId p_kMessage) {
    SkipWideToken();  // "("
    while (!EndOfFile()) {
        if (!StartsColumnName(PeekToken())) {
            LogParse(pmConstraintColumnNameExpectedFound, PeekWideToken());
            SkipPastCloseParenthesis();
            break;
        }
        WideString wsName = ParseWideBracketsText();
        if (wsName.empty())
            break;
        TQVSQLSortOrder kOrder = dbsoNone;
        const TQVToken& oNext = PeekNextToken();
        if (p_bSortOrder && (oNext.Is(kwASC) || oNext.Is(kwDESC))) {
            kOrder = TQVSQLConstraintField::StringToSortOrder(WideString(oNext.Text()), true);
            SkipWideToken();
        }
        p_oConstraint->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(wsName, kOrder));
        const WideStringView wsSeparator = GetToken();  // valid until the next read
        if (wsSeparator == u","sv)
            continue;
        if (wsSeparator != u")"sv)
            LogParse(p_kMessage, wsSeparator);
        break;
    }
}

// [CLUSTERED | NONCLUSTERED] [(columns)] [WITH options] of a PRIMARY KEY or UNIQUE. A
// primary key is clustered unless NONCLUSTERED is written, a unique constraint nonclustered
// unless CLUSTERED is written, as the server makes them.
void TDBSQLParser::ParseKeyConstraint(TQVSQLConstraint* p_oConstraint, bool p_bInFieldDefinition) {
    const TQVKeyword kNext = PeekNextToken().Keyword();
    if (kNext == kwCLUSTERED) {
        SkipWideToken();
        p_oConstraint->SetClustered(true);
    } else if (kNext == kwNONCLUSTERED) {
        SkipWideToken();
        p_oConstraint->SetClustered(false);
    } else {
        p_oConstraint->SetClustered(p_oConstraint->ConstraintType() == dbctPrimaryKey);
    }
    ParseHashKeyword(p_oConstraint);
    if (PeekNextToken().IsOperator(u'(')) {
        ParseConstraintColumns(p_oConstraint, true,
                               pmConstraintExpectedFound);
        // The column reader has said why it read none.
        if (p_oConstraint->PrimaryFieldListCount() == 0)
            p_oConstraint->SetConstraintType(dbctNone);
    } else if (!p_bInFieldDefinition) {
        RejectKeyWithoutColumns(p_oConstraint);
    }
    p_oConstraint->ClearWithOption(dbwoFillFactor);
    if (PeekNextToken().Is(kwWITH))
        ParseIndexWithOptions(p_oConstraint, !p_bInFieldDefinition);
}

// HASH after [NON]CLUSTERED: a hash index of a memory-optimised table, whose WITH list gives
// its BUCKET_COUNT.
void TDBSQLParser::ParseHashKeyword(TQVSQLConstraint* p_oConstraint) {
    if (!PeekNextToken().Is(kwHASH))
        return;
    SkipWideToken();
    p_oConstraint->SetHash(true);
}

// A key or index of a table item needs its columns; without them it is no constraint of the
// table (a change script would write an empty column list no server accepts).
void TDBSQLParser::RejectKeyWithoutColumns(TQVSQLConstraint* p_oConstraint) {
    LogParse(pmConstraintColumnListExpectedFoundInsteadConstraintIgnore,
             p_oConstraint->Unnamed() ? WideString(u"<unnamed>") : p_oConstraint->NameAsWideString(),
             PeekWideToken());
    p_oConstraint->SetConstraintType(dbctNone);
}

// The part of a foreign key after FOREIGN KEY (columns): REFERENCES table (columns)
// [ON DELETE ...] [ON UPDATE ...] [NOT FOR REPLICATION].
void TDBSQLParser::ParseForeignKeyReference(TQVSQLConstraint* p_oConstraint, bool p_bInFieldDefinition) {
    auto oReference = std::make_unique<TQVSQLObjectName>();
    ParseObjectName(oReference.get());
    p_oConstraint->SetReferenceObjectName(std::move(oReference));

    WideString wsParen = PeekWideToken();
    if (wsParen != u"("sv) {
        LogParse(pmForeignKeyReferencesNameExpected);
        return;
    }
    SkipWideToken();
    while (!EndOfFile()) {
        if (!StartsColumnName(PeekToken())) {
            LogParse(pmForeignKeyReferencesNameColumnNameExpectedFound,
                     PeekWideToken());
            SkipPastCloseParenthesis();
            break;
        }
        WideString wsName = ParseWideBracketsText();
        if (wsName.empty())
            break;
        p_oConstraint->AddForeignFieldNameWide(wsName);
        WideString wsSeparator = GetWideToken();
        if (wsSeparator == u","sv)
            continue;
        if (wsSeparator != u")"sv)
            LogParse(pmForeignKeyReferencesNameFieldExpectedFound,
                     wsSeparator);
        break;
    }
    ParseCascadeActions(p_oConstraint);
    ParseNotForReplication(p_oConstraint);
    SkipSemicolons();
    WideString wsNext = PeekWideToken();
    if (!wsNext.empty() && !EndsConstraintClause(wsNext, p_bInFieldDefinition))
        LogParse(pmForeignKeyReferencesNameFieldFieldExpectedFoundInstead,
                 wsNext);
}

// CHECK [NOT FOR REPLICATION] ( expression ): the expression with every run of whitespace
// reduced to one blank and comments removed.
void TDBSQLParser::ParseCheckConstraint(TQVSQLConstraint* p_oConstraint, bool p_bInFieldDefinition) {
    WideString wsToken = GetWideToken();
    if (IsKeyword(wsToken, kwNOT)) {
        WideString wsFor = PeekWideToken();
        bool bFor = IsKeyword(wsFor, kwFOR);
        if (bFor)
            SkipWideToken();
        else
            LogParse(pmConstraintCheckNotExpectedFoundInstead, wsFor);
        WideString wsReplication = PeekWideToken();
        bool bReplication = IsKeyword(wsReplication, kwREPLICATION);
        if (bReplication)
            SkipWideToken();
        else
            LogParse(pmConstraintCheckNotReplicationExpectedFoundInstead, wsReplication);
        if (bFor && bReplication) {
            p_oConstraint->SetForReplication(false);
            wsToken = GetWideToken();
        }
    }
    if (wsToken != u"("sv) {
        LogParse(pmConstraintCheckExpectedFoundInstead, wsToken);
        return;
    }
    // Up to and with the closing ")" or GO, neither of them part of the text.
    WideString wsText;
    ReadBalancedSpan({.m_bTakeEach = true}, TQVNoSpanStop(), [&](const TQVToken& p_oToken) {
        if (!wsText.empty() && WhiteSpaceBeforeToken())
            wsText += u' ';
        wsText += p_oToken.Text();
    });
    p_oConstraint->SetDefTextAsWideString(wsText);
    WideString wsNext = PeekWideToken();
    if (!wsNext.empty() && !EndOfFile() && !EndsConstraintClause(wsNext, p_bInFieldDefinition))
        LogParse(pmConstraintNameCheckGoExpectedFoundInstead, wsNext);
}

// One constraint clause. With p_bUnnamed false the next tokens are CONSTRAINT and the name,
// otherwise the constraint keyword itself; an unnamed constraint gets a made-up name.
bool TDBSQLParser::ParseWideConstraint(const WideString& p_wsTableName, TQVSQLConstraint* p_oConstraint,
                                       bool p_bHandleDefaultContraints, bool p_bUnnamed,
                                       bool p_bInFieldDefintion) {
    if (p_bUnnamed) {
        p_oConstraint->SetNameAsWideString(u"[--UNNAMED--]");
        p_oConstraint->SetUnnamed(true);
    } else {
        SkipWideToken();  // CONSTRAINT
        p_oConstraint->SetNameAsWideString(ParseWideBracketsText());
        p_oConstraint->SetUnnamed(false);
    }

    // The word as the get hands it out, looked up once: it is named below only when it is no
    // constraint keyword, and then nothing is read before.
    const TQVToken& oKeyword = GetNextToken();
    const WideStringView wsKeyword = oKeyword.Text();
    const TQVKeyword kKeyword = oKeyword.Keyword();
    TQVSQLConstraintType kType = ConstraintKeywordType(kKeyword);
    bool bForeign = kKeyword == kwFOREIGN;
    if (kKeyword == kwREFERENCES && !p_bInFieldDefintion)
        LogParse(pmKeywordReferencesFoundWithoutPrecedingForeignKeyKeywords);
    if (kKeyword == kwPRIMARY || bForeign) {
        const TQVToken& oKey = GetNextToken();
        if (!oKey.Is(kwKEY))
            LogParse(pmConstraintNamePrimaryForeignKeyExpectedFoundInstead,
                     EscapeWideChars(oKey.Text()));
    }
    p_oConstraint->SetConstraintType(kType);
    if (kType == dbctNone)
        LogParse(pmConstraintNamePrimaryKeyForeignKeyUniqueCheckExpectedFou,
                 EscapeWideChars(wsKeyword));

    switch (kType) {
        case dbctPrimaryKey:
        case dbctUnique:
            ParseKeyConstraint(p_oConstraint, p_bInFieldDefintion);
            break;
        case dbctForeignKey:
            ParseForeignKey(p_oConstraint, bForeign, p_bInFieldDefintion);
            break;
        case dbctCheck:
            ParseCheckConstraint(p_oConstraint, p_bInFieldDefintion);
            break;
        case dbctDefault:
            ParseDefaultConstraint(p_oConstraint, p_bHandleDefaultContraints);
            break;
        case dbctNone:
        case dbctIndex:
        case dbctXmlIndex:
            break;
    }

    WideString wsDevice;
    WideString wsTextImageDevice;
    WideString wsFileStreamDevice;
    WideString wsPartitionColumn;
    ParseOnDeviceWide(wsDevice, wsTextImageDevice, wsFileStreamDevice, &wsPartitionColumn);
    if (!wsDevice.empty()) {
        p_oConstraint->SetOnDeviceAsWideString(wsDevice);
        p_oConstraint->SetOnPartitionColumn(wsPartitionColumn);
    }
    if (!wsFileStreamDevice.empty())
        p_oConstraint->SetOnFileStreamDevice(wsFileStreamDevice);

    if (p_bUnnamed) {
        if (auto* pDBConstraint = dynamic_cast<TDBConstraint*>(p_oConstraint))
            p_oConstraint->SetNameAsWideString(pDBConstraint->GetNameForUnnamedWide(p_wsTableName));
        p_oConstraint->SetUnnamed(true);
    }
    return true;
}

// FOREIGN KEY (columns) REFERENCES ..., or the REFERENCES of a column. A tokenizer failure
// inside the reference part ends the foreign key there.
void TDBSQLParser::ParseForeignKey(TQVSQLConstraint* p_oConstraint, bool p_bForeign, bool p_bInFieldDefinition) {
    if (p_bForeign) {
        if (PeekNextToken().IsOperator(u'('))
            ParseConstraintColumns(p_oConstraint, false,
                                   pmConstraintForeignKeyExpectedFound);
        if (!PeekNextToken().Is(kwREFERENCES)) {
            LogParse(pmForeignKeyReferencesExpected);
            return;
        }
        SkipWideToken();
    }
    try {
        ParseForeignKeyReference(p_oConstraint, p_bInFieldDefinition);
    } catch (const Exception&) {
        // The rest of the foreign key is skipped; the storage clause is still read.
    }
}

// DEFAULT value FOR column, as ALTER TABLE ... ADD CONSTRAINT writes it.
void TDBSQLParser::ParseDefaultConstraint(TQVSQLConstraint* p_oConstraint, bool p_bHandleDefaultContraints) {
    if (!p_bHandleDefaultContraints) {
        LogParse(pmDefaultConstraintsNotSupportedHere);
        return;
    }
    WideString wsValue;
    ParseDefaultWideValue(wsValue);
    WideString wsFor = GetWideToken();
    if (!IsKeyword(wsFor, kwFOR)) {
        LogParse(pmAlterTableConstraintDefaultExpectedFoundInstead,
                 wsFor);
        return;
    }
    p_oConstraint->SetDefaultFieldNameAsWideString(ParseWideBracketsText());
    p_oConstraint->SetDefaultFieldValueAsWideString(wsValue);
}

// ON DELETE | ON UPDATE with NO ACTION, CASCADE, SET NULL or SET DEFAULT, in either order.
void TDBSQLParser::ParseCascadeActions(TQVSQLConstraint* p_oConstraint) {
    p_oConstraint->SetOnDeleteCascadeAction(dbcaNoAction);
    p_oConstraint->SetOnUpdateCascadeAction(dbcaNoAction);
    while (PeekNextToken().Is(kwON)) {
        SkipWideToken();
        WideString wsEvent = GetWideToken();
        bool bDelete = IsKeyword(wsEvent, kwDELETE);
        bool bUpdate = IsKeyword(wsEvent, kwUPDATE);
        if (!bDelete && !bUpdate)
            LogParse(pmForeignKeyReferencesNameFieldFieldDeleteUpdateExpectedFo,
                     wsEvent);
        WideString wsAction = GetWideToken();
        bool bHaveAction = true;
        TQVSQLCascadeAction kAction = dbcaNoAction;
        if (IsKeyword(wsAction, kwNO)) {
            WideString wsWord = PeekWideToken();
            if (IsKeyword(wsWord, kwACTION))
                SkipWideToken();
            else
                LogParse(pmForeignKeyReferencesNameFieldFieldNoActionExpectedFoundI,
                         wsEvent, wsWord);
        } else if (IsKeyword(wsAction, kwCASCADE)) {
            kAction = dbcaCascade;
        } else if (IsKeyword(wsAction, kwSET)) {
            WideString wsWhat = GetWideToken();
            if (IsKeyword(wsWhat, kwNULL))
                kAction = dbcaSetNull;
            else if (IsKeyword(wsWhat, kwDEFAULT))
                kAction = dbcaSetDefault;
            else
                LogParse(pmForeignKeyReferencesNameFieldFieldSetNullDefaultExpected,
                         wsWhat);
        } else {
            bHaveAction = false;
            LogParse(pmForeignKeyReferencesNameFieldFieldCascadeNoActionSetNull,
                     wsAction);
        }
        if (!bHaveAction)
            continue;
        if (bDelete)
            p_oConstraint->SetOnDeleteCascadeAction(kAction);
        else if (bUpdate)
            p_oConstraint->SetOnUpdateCascadeAction(kAction);
    }
}

void TDBSQLParser::ParseNotForReplication(TQVSQLConstraint* p_oConstraint) {
    if (!PeekNextToken().Is(kwNOT))
        return;
    SkipWideToken();
    WideString wsFor = PeekWideToken();
    bool bFor = IsKeyword(wsFor, kwFOR);
    if (bFor)
        SkipWideToken();
    else
        LogParse(pmConstraintForeignKeyNotExpectedFoundInstead,
                 wsFor);
    WideString wsReplication = PeekWideToken();
    bool bReplication = IsKeyword(wsReplication, kwREPLICATION);
    if (bReplication)
        SkipWideToken();
    else
        LogParse(pmConstraintForeignKeyNotReplicationExpectedFoundInstead,
                 wsReplication);
    if (bFor && bReplication)
        p_oConstraint->SetForReplication(false);
}

// WITH [(] option [= value] [, ...] [)] of a constraint or index. Without p_bMultiple (a
// column's constraint) only one option is read, since a "," there ends the column; inside
// parentheses the whole list belongs to the clause and is read in either case.
void TDBSQLParser::ParseIndexWithOptions(TQVSQLConstraint* p_oConstraint, bool p_bMultiple) {
    SkipWideToken();  // WITH
    bool bParenthesised = PeekNextToken().IsOperator(u'(');
    if (bParenthesised)
        SkipWideToken();
    while (!EndOfFile()) {
        WideString wsWord = GetWideToken();
        if (wsWord.empty())
            break;
        TQVSQLConstraintWithOption kOption = WithOptionForWord(wsWord);
        WideString wsValue;
        if (PeekNextToken().IsOperator(u'=')) {
            SkipWideToken();
            wsValue = ParseWideConstant(true);
        }
        // DATA_COMPRESSION = PAGE ON PARTITIONS (1, 3 TO 5): the partitions belong to the value.
        auto OnPartitionsNext = [this] {
            WideString ws = PeekNTokensWide(2);
            std::erase_if(ws, [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
            return IsKeyword(ws, kwONPARTITIONS);
        };
        if (!wsValue.empty() && PeekNextToken().Is(kwON) && OnPartitionsNext()) {
            SkipWideToken();
            SkipWideToken();
            wsValue += u" ON PARTITIONS ";
            if (PeekNextToken().IsOperator(u'(')) {
                for (WideString wsPart = GetWideToken(); !wsPart.empty(); wsPart = GetWideToken()) {
                    wsValue += wsPart == u","sv ? u", " : IsKeyword(wsPart, kwTO) ? u" TO "
                                                                                  : wsPart;
                    if (wsPart == u")"sv) break;
                }
            }
        }
        p_oConstraint->SetWithOption(kOption, wsValue);
        // An option without a value of its own here (BUCKET_COUNT, DATA_COMPRESSION, ...) is
        // kept as written, so that the change script writes it back.
        if (kOption == dbwoUnknown && !wsWord.empty() && wsWord != u")"sv)
            p_oConstraint->AddOtherWithOption(wsValue.empty() ? wsWord : wsWord + u" = " + wsValue);
        if (wsValue.empty() && kOption == dbwoFillFactor)
            LogParse(pmWithFillfactorValueExpectedFoundInstead,
                     PeekWideToken());
        else if (wsValue.empty() && kOption == dbwoMaxDOP)
            LogParse(pmWithMaxdopValueExpectedFoundInstead,
                     PeekWideToken());
        if (!p_bMultiple && !bParenthesised)
            break;
        if (!PeekNextToken().IsOperator(u','))
            break;
        SkipWideToken();
    }
    if (bParenthesised && PeekNextToken().IsOperator(u')'))
        SkipWideToken();
}

// The value expression of a DEFAULT, ended by whitespace outside parentheses and strings, a
// "," at depth 0, a ")" that closes an enclosing list, or the end of the input. Enclosing
// parentheses are removed: DEFAULT ((0)) gives 0, DEFAULT (getdate()) gives getdate().
void TDBSQLParser::ParseDefaultWideValue(WideString& p_wsDefaultValue) {
    WideString wsValue;
    bool bFirst = true;
    // GO is read on: on its own line, whitespace stands before it.
    ReadBalancedSpan(
        {.m_kGo = TQVSpanRules::goReadOn},
        [&](const TQVToken& p_oToken) { return (!bFirst && WhiteSpaceBeforeToken()) || p_oToken.IsOperator(u','); },
        [&](const TQVToken& p_oToken) {
            if (!bFirst && WhiteSpaceBeforeToken())
                wsValue += u' ';
            // A literal is one token: its blanks stay exactly as written.
            wsValue += p_oToken.Text();
            bFirst = false;
        });
    StripOuterParentheses(wsValue);
    p_wsDefaultValue = std::move(wsValue);
}

}  // namespace qv
