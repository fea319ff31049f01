// Data types of columns, parameters and function results, CREATE FUNCTION, and the stored
// procedure reader behind CREATE PROCEDURE and ALTER PROCEDURE. Every deviation is logged and
// reading goes on; a routine is added to the database with whatever was read.
#include "QVKRV_DBParser.h"

#include <array>

#include "QVKRV_Classes.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"
#include "QVWideStd.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

bool IsAllDigits(WideStringView p_wsText) {
    if (p_wsText.empty())
        return false;
    for (char16_t c : p_wsText)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

int DigitsToInt(WideStringView p_wsText) {
    long long iValue = 0;
    if (!TryWideToInt(p_wsText, iValue) || iValue > INT32_MAX)
        return INT32_MAX;
    return static_cast<int>(iValue);
}

// The keyword of the word when it is one that begins a type synonym (FoldTypeSynonym), else
// kwNone. Most type words have a first letter and a length no synonym begins with; the others
// are compared only with the words of their length.
TQVKeyword SynonymHead(WideStringView p_wsWord) {
    struct THead {
        TQVKeyword m_kWord;
        size_t m_iLength;
    };
    struct THeads {
        std::array<THead, 8> m_aHeads{};
        // For each lower-case ASCII letter, bit n for each word of n units that begins with it.
        std::array<std::uint16_t, 26> m_aLengthsByLetter{};
    };
    static const THeads s_oHeads = [] {
        THeads oHeads;
        const TQVKeyword aWords[] = {kwDOUBLE, kwNATIONAL, kwBINARY, kwCHAR, kwCHARACTER, kwDEC, kwROWVERSION, kwCURSOR};
        for (size_t i = 0; i < oHeads.m_aHeads.size(); ++i) {
            const WideStringView wsText = KeywordText(aWords[i]);
            oHeads.m_aHeads[i] = {aWords[i], wsText.size()};
            oHeads.m_aLengthsByLetter[(wsText[0] | 0x20) - u'a'] |= static_cast<std::uint16_t>(1U << wsText.size());
        }
        return oHeads;
    }();
    if (p_wsWord.empty())
        return kwNone;
    // A first unit beyond ASCII may fold onto a letter: those words take the long way.
    if (p_wsWord[0] < 0x80) {
        const auto iLetter = static_cast<unsigned>((p_wsWord[0] | 0x20) - u'a');
        if (iLetter >= 26 || p_wsWord.size() >= 16 || ((s_oHeads.m_aLengthsByLetter[iLetter] >> p_wsWord.size()) & 1U) == 0)
            return kwNone;
    }
    for (const THead& oHead : s_oHeads.m_aHeads)
        if (oHead.m_iLength == p_wsWord.size() && IsKeyword(p_wsWord, oHead.m_kWord))
            return oHead.m_kWord;
    return kwNone;
}

// A part of a type's name, held in room of its own so that the reads after it leave it as it
// was: the type words are short and need no string of their own.
class TTypeNamePart {
public:
    TTypeNamePart() = default;
    TTypeNamePart(const TTypeNamePart&) = delete;
    TTypeNamePart& operator=(const TTypeNamePart&) = delete;
    // The next token as a name part: a bracketed or double-quoted name without its
    // delimiters, as ParseWideBracketsText reads it.
    void Read(TQVParser& p_oParser) {
        const WideStringView wsToken = p_oParser.GetToken();
        if (!IsDelimitedNameToken(wsToken)) {
            Hold(wsToken);
            return;
        }
        // Mostly [word]: its content is the units between the brackets.
        const size_t n = wsToken.size();
        if (n >= 2 && wsToken[0] == u'[' && wsToken[n - 1] == u']' &&
            wsToken.substr(1, n - 2).find(u']') == WideStringView::npos) {
            Hold(wsToken.substr(1, n - 2));
            return;
        }
        m_wsLong = DelimitedTokenContent(wsToken);
        m_wsText = m_wsLong;
    }
    WideStringView Text() const { return m_wsText; }

private:
    void Hold(WideStringView p_wsText) {
        if (p_wsText.size() <= c_iShort) {
            std::copy(p_wsText.begin(), p_wsText.end(), m_aUnits);
            m_wsText = WideStringView(m_aUnits, p_wsText.size());
        } else {
            m_wsLong.assign(p_wsText);
            m_wsText = m_wsLong;
        }
    }

    static constexpr size_t c_iShort = 32;
    char16_t m_aUnits[c_iShort] = {};
    WideString m_wsLong;
    WideStringView m_wsText;
};

}  // namespace

// ---- data types

// Reads "(" n ")" after a length, float, time or datetime2 type. A leading "-" is joined with
// the number after it, so -1 is one value; MAX and -1 mean the largest size.
void TDBSQLParser::ParseTypeSize(WideStringView p_wsKeyword, TQVSQLType* p_oType,
                                 bool p_bAllowMax) {
    SkipWideToken();  // "("
    // The number as the get hands it out (valid until the next read), or joined with its sign.
    WideStringView wsSize = GetToken();
    WideString wsSigned;
    if (wsSize == u"-"sv) {
        wsSigned = u"-";  // the token just read
        wsSigned += GetToken();
        wsSize = wsSigned;
    }
    if (p_bAllowMax && (IsKeyword(wsSize, kwMAX) || wsSize == u"-1"sv)) {
        p_oType->SetSize(-1);
        p_oType->SetMaxSize(true);
    } else if (IsAllDigits(wsSize)) {
        p_oType->SetMaxSize(false);
        p_oType->SetSize(DigitsToInt(wsSize));
    } else {
        LogParse(pmFieldTypeRequiresSizeNotInteger, p_wsKeyword,
                 wsSize);
    }
    const WideStringView wsClose = GetToken();
    if (wsClose != u")"sv)
        LogParse(pmVariableSizeFieldRequiresClosingFoundInstead,
                 wsClose);
}

// "(" p [ "," s ] ")" of numeric and decimal.
void TDBSQLParser::ParseTypePrecisionScale(WideStringView p_wsKeyword, TQVSQLType* p_oType) {
    SkipWideToken();  // "("
    // Each token as the get hands it out, valid until the next read.
    const WideStringView wsPrecision = GetToken();
    if (!IsAllDigits(wsPrecision)) {
        LogParse(pmFieldTypeRequiresPrecisionScaleNotInteger, p_wsKeyword,
                 wsPrecision);
        return;
    }
    p_oType->SetPrecision(DigitsToInt(wsPrecision));
    p_oType->SetScale(0);
    const WideStringView wsNext = GetToken();
    if (wsNext == u")"sv)
        return;
    if (wsNext != u","sv) {
        LogParse(pmFieldTypeRequiresPrecisionScaleNNotFound,
                 p_wsKeyword);
        return;
    }
    const WideStringView wsScale = GetToken();
    if (!IsAllDigits(wsScale)) {
        LogParse(pmFieldTypeRequiresPrecisionScaleNNotInteger, p_wsKeyword,
                 wsScale);
        return;
    }
    p_oType->SetScale(DigitsToInt(wsScale));
    if (GetToken() != u")"sv)
        LogParse(pmPrecisionScaleShouldFollowed);
}

// xml ( [CONTENT | DOCUMENT] collection ): the collection name is kept with the brackets of
// each bracketed part. Change scripts write the name as kept, so a bracketed or double-quoted
// part is kept as a bracketed identifier with its "]" doubled: whatever the name holds, it
// stays one name.
void TDBSQLParser::ParseXmlTypeArguments(TQVSQLType* p_oType) {
    SkipWideToken();  // "("
    WideString wsNext = PeekWideToken();
    if (IsKeyword(wsNext, kwCONTENT)) {
        SkipWideToken();
        p_oType->SetXmlType(xtContent);
    } else if (IsKeyword(wsNext, kwDOCUMENT)) {
        SkipWideToken();
        p_oType->SetXmlType(xtDocument);
    } else {
        p_oType->SetXmlType(xtNone);
    }
    auto ReadPart = [this]() {
        bool bBracketed = false;
        bool bQuoted = false;
        WideString wsPart = ParseWideBrackets(bBracketed, bQuoted);
        return bBracketed || bQuoted ? u"[" + ReplaceAllWide(wsPart, u"]", u"]]") + u"]" : wsPart;
    };
    WideString wsCollection = ReadPart();
    while (PeekNextToken().IsOperator(u'.')) {
        SkipWideToken();
        wsCollection += u"." + ReadPart();
    }
    p_oType->SetXmlSchemaCollection(wsCollection);
    if (GetToken() != u")"sv)
        LogParse(pmPrecisionScaleShouldFollowed);
}

// Folds the multi-word synonyms (DOUBLE PRECISION, NATIONAL CHAR VARYING, CHARACTER VARYING
// ...) onto the keyword the type table knows, recording the written form as the type text.
// True when p_wsKeyword was a synonym: it is then the canonical keyword; else it is left as is.
bool TDBSQLParser::FoldTypeSynonym(WideStringView& p_wsKeyword, TQVSQLType* p_oType) {
    auto NextIs = [this](TQVKeyword p_kWord) { return PeekNextToken().Is(p_kWord); };
    // Every column and parameter type passes through here: the word is compared only with
    // the words of its length that begin a synonym.
    const TQVKeyword kWord = SynonymHead(p_wsKeyword);
    if (kWord == kwNone)
        return false;
    if (kWord == kwDOUBLE) {
        if (!NextIs(kwPRECISION))
            return false;
        SkipWideToken();
        p_oType->SetFieldTypeWideString(WideString(), u"DOUBLE PRECISION");
        p_wsKeyword = u"FLOAT";
        return true;
    }
    if (kWord == kwNATIONAL) {
        if (NextIs(kwCHAR) || NextIs(kwCHARACTER)) {
            WideString wsSecond = GetWideToken();
            if (NextIs(kwVARYING)) {
                SkipWideToken();
                p_oType->SetFieldTypeWideString(WideString(), u"NATIONAL " + wsSecond + u" VARYING");
                p_wsKeyword = u"NVARCHAR";
                return true;
            }
            p_oType->SetFieldTypeWideString(WideString(), u"NATIONAL CHAR");
            p_wsKeyword = u"NCHAR";
            return true;
        }
        if (NextIs(kwTEXT)) {
            SkipWideToken();
            p_oType->SetFieldTypeWideString(WideString(), u"NATIONAL TEXT");
            p_wsKeyword = u"NTEXT";
            return true;
        }
        return false;
    }
    if (kWord == kwBINARY) {
        if (!NextIs(kwVARYING))
            return false;
        SkipWideToken();
        p_oType->SetFieldTypeWideString(WideString(), u"BINARY VARYING");
        p_wsKeyword = u"VARBINARY";
        return true;
    }
    if (kWord == kwCHAR || kWord == kwCHARACTER) {
        WideString wsUpper = UpperCase(p_wsKeyword);
        if (NextIs(kwVARYING)) {
            SkipWideToken();
            p_oType->SetFieldTypeWideString(WideString(), wsUpper + u" VARYING");
            p_wsKeyword = u"VARCHAR";
            return true;
        }
        p_oType->SetFieldTypeWideString(WideString(), wsUpper);
        p_wsKeyword = u"CHAR";
        return true;
    }
    if (kWord == kwDEC) {
        p_oType->SetFieldTypeWideString(WideString(), u"DEC");
        p_wsKeyword = u"DECIMAL";
        return true;
    }
    // rowversion is timestamp under its other name: copied, compared and created as one.
    if (kWord == kwROWVERSION) {
        p_oType->SetFieldTypeWideString(WideString(), u"ROWVERSION");
        p_wsKeyword = u"TIMESTAMP";
        return true;
    }
    if (kWord == kwCURSOR) {
        if (!NextIs(kwVARYING))
            return false;
        SkipWideToken();
        p_wsKeyword = u"CURSOR VARYING";
        return true;
    }
    return false;
}

// A type's arguments that the type table does not define, as in datetimeoffset(7) or a type
// of a later server version: one number (or MAX) becomes the size, two numbers the precision
// and scale. Whatever they hold, the parenthesised text is consumed so that the columns after
// the type are still read.
void TDBSQLParser::ParseOtherTypeArguments(TQVSQLType* p_oType) {
    SkipWideToken();  // "("
    // Each "," outside inner parentheses begins the next argument; GO is read on, and the
    // closing ")" is consumed.
    std::vector<WideString> oArgs(1);
    const TQVSpanRules oRules{.m_kGo = TQVSpanRules::goReadOn, .m_bTakeEach = true};
    auto IsComma = [](const TQVToken& p_oToken) { return p_oToken.IsOperator(u','); };
    auto Append = [&](const TQVToken& p_oToken) { oArgs.back() += p_oToken.Text(); };
    while (ReadBalancedSpan(oRules, IsComma, Append).IsOperator(u','))
        oArgs.emplace_back();
    if (oArgs.size() == 1) {
        if (IsKeyword(oArgs[0], kwMAX) || oArgs[0] == u"-1"sv) {
            p_oType->SetSize(-1);
            p_oType->SetMaxSize(true);
        } else if (IsAllDigits(oArgs[0])) {
            p_oType->SetSize(DigitsToInt(oArgs[0]));
        }
    } else if (oArgs.size() == 2 && IsAllDigits(oArgs[0]) && IsAllDigits(oArgs[1])) {
        p_oType->SetPrecision(DigitsToInt(oArgs[0]));
        p_oType->SetScale(DigitsToInt(oArgs[1]));
    }
}

void TDBSQLParser::ParseDataType(bool p_bComputed, TQVSQLType* p_oType) {
    if (p_bComputed) {
        p_oType->SetFieldTypeWideString(WideString(), u"<Computed>");
        p_oType->SetFieldType(dbftUnknownOrUDDT);
        return;
    }
    TTypeNamePart oFirst;
    TTypeNamePart oSecond;
    WideStringView wsOwner;
    // The keyword as the messages name it: the folded one for a synonym.
    oFirst.Read(*this);
    WideStringView wsKeyword = oFirst.Text();
    if (PeekNextToken().IsOperator(u'.')) {
        SkipWideToken();
        wsOwner = wsKeyword;
        oSecond.Read(*this);
        wsKeyword = oSecond.Text();
    } else {
        FoldTypeSynonym(wsKeyword, p_oType);
    }

    TQVSQLVarType kType = StringToSQLVarType(wsOwner, wsKeyword);
    p_oType->SetFieldType(kType);
    if (kType == dbftUnknownOrUDDT)
        p_oType->SetFieldTypeWideString(WideString(wsOwner), WideString(wsKeyword));

    bool bParen = PeekNextToken().IsOperator(u'(');
    switch (kType) {
        case dbftVarchar:
        case dbftChar:
        case dbftUnicodeVarChar:
        case dbftUnicodeChar:
        case dbftBinary:
        case dbftVarBinary:
            if (bParen)
                ParseTypeSize(wsKeyword, p_oType, true);
            else
                p_oType->SetSize(1);
            break;
        case dbftFloat:
            if (bParen) {
                ParseTypeSize(wsKeyword, p_oType, false);
            } else {
                p_oType->SetSize(8);
                p_oType->SetPrecision(53);
            }
            break;
        case dbftTime:
        case dbftDateTime2:
            // time(n) and datetime2(n) keep their fractional-second digits, 0 to 7; written
            // without them, the type has 7.
            if (bParen)
                ParseTypeSize(wsKeyword, p_oType, false);
            else
                p_oType->SetSize(7);
            break;
        case dbftNumeric:
        case dbftDecimal:
            if (bParen) {
                ParseTypePrecisionScale(wsKeyword, p_oType);
            } else {
                p_oType->SetPrecision(18);
                p_oType->SetScale(0);
            }
            break;
        case dbftXml:
            if (bParen) {
                ParseXmlTypeArguments(p_oType);
            } else {
                p_oType->SetXmlType(xtNone);
                p_oType->SetXmlSchemaCollection(WideString());
            }
            break;
        case dbftUnknownOrUDDT:
            // datetimeoffset(n) and other types the table does not know; a user type never
            // takes arguments, so a "(" after one belongs to the type as well.
            if (bParen)
                ParseOtherTypeArguments(p_oType);
            else if (wsOwner.empty() && SameText(wsKeyword, u"datetimeoffset"sv))
                p_oType->SetSize(7);  // datetimeoffset alone has 7 fractional-second digits
            break;
        case dbftText:
        case dbftUnicodeText:
        case dbftSmallMoney:
        case dbftMoney:
        case dbftReal:
        case dbftBit:
        case dbftTinyInt:
        case dbftSmallInt:
        case dbftInteger:
        case dbftBigInt:
        case dbftDateTime:
        case dbftSmallDateTime:
        case dbftImage:
        case dbftCursorVarying:
        case dbftUniqueIdentifier:
        case dbftTimeStamp:
        case dbftTable:
        case dbftInlineTable:
            break;
    }
}

// ---- routine bodies

// The body from the next token to GO (not taken) or the end: its tokens joined by single
// blanks where whitespace stood; comments and line layout are gone.
WideStringView TDBSQLParser::ReadBodyTokenText() {
    // Built in a buffer kept from body to body, which the result shows until the next body.
    WideString& wsText = m_wsScratchBody;
    wsText.clear();
    AppendTokensToBatchEnd(wsText);
    return wsText;
}

// ---- CREATE FUNCTION

// RETURNS NULL ON NULL INPUT, after the word RETURNS.
void TDBSQLParser::ParseReturnsNullOnNullInput(TQVSQLFunction* p_oFunction) {
    struct TStep {
        TQVKeyword m_kWord;
        TQVParseMessageId m_kMessage;
    };
    static constexpr TStep c_oSteps[] = {
        {kwNULL, pmUnrecognisedCreateFunctionReturnsNullExpected},
        {kwON, pmUnrecognisedCreateFunctionReturnsNullOnExpected},
        {kwNULL, pmUnrecognisedCreateFunctionReturnsNullOnNullExpected},
        {kwINPUT, pmUnrecognisedCreateFunctionReturnsNullOnNullInputExpected},
    };
    for (const TStep& oStep : c_oSteps) {
        const TQVToken& oWord = GetNextToken();
        if (!oWord.Is(oStep.m_kWord)) {
            LogParse(oStep.m_kMessage, WideString(oWord.Text()));
            return;
        }
    }
    p_oFunction->SetReturnsNullOnNullInput(true);
}

// WITH option [, option ...] of a function.
void TDBSQLParser::ParseFunctionOptions(TQVSQLFunction* p_oFunction) {
    SkipWideToken();  // WITH
    for (;;) {
        WideString wsOption = GetWideToken();
        if (wsOption.empty())
            return;
        if (IsKeyword(wsOption, kwENCRYPTION)) {
            p_oFunction->SetEncrypted(true);
        } else if (IsKeyword(wsOption, kwSCHEMABINDING)) {
            p_oFunction->SetSchemaBinding(true);
        } else if (IsKeyword(wsOption, kwNATIVE_COMPILATION)) {
            // A natively compiled function: its text, which is compared and written, holds it.
        } else if (IsKeyword(wsOption, kwRETURNS)) {
            ParseReturnsNullOnNullInput(p_oFunction);
        } else if (IsKeyword(wsOption, kwEXECUTE)) {
            WideString wsAs = GetWideToken();
            if (!IsKeyword(wsAs, kwAS)) {
                LogParse(pmUnrecognisedCreateFunctionWithExecuteAsExpectedFoundInst,
                         wsAs);
            } else {
                if (PeekNextToken().Is(kwCALLER)) {
                    SkipWideToken();
                    p_oFunction->SetExecuteAsCaller(true);
                } else {
                    ReadExecuteAsNotCompared(u"FUNCTION \"" + p_oFunction->Name()->AsFullObjectNameWide() + u"\"");
                }
            }
        } else {
            LogParse(pmUnrecognisedCreateFunctionWithOptionIgnored,
                     wsOption);
        }
        if (!PeekNextToken().IsOperator(u','))
            return;
        SkipWideToken();
    }
}

// The result after RETURNS: a table variable with its definition, TABLE of an inline
// function, or a scalar type. Returns null when the table-variable form is malformed.
std::unique_ptr<TQVSQLType> TDBSQLParser::ParseFunctionResult(bool& p_bInline) {
    p_bInline = false;
    WideString wsNext = PeekWideToken();
    if (!wsNext.empty() && wsNext[0] == u'@') {
        WideString wsVariable = GetWideToken().substr(1);
        WideString wsTable = PeekWideToken();
        if (!IsKeyword(wsTable, kwTABLE)) {
            LogParse(pmCreateFunctionReturnsTableExpectedFoundInstead, wsTable);
            return nullptr;
        }
        SkipWideToken();
        WideString wsParen = PeekWideToken();
        if (wsParen != u"("sv) {
            LogParse(pmCreateFunctionReturnsTableExpectedFoundInstead2, wsParen);
            return nullptr;
        }
        auto oResult = std::make_unique<TQVSQLTableType>();
        auto oTableName = std::make_unique<TQVSQLObjectName>();
        oTableName->SetSimpleNameAsWideString(wsVariable);
        oResult->Table()->SetName(std::move(oTableName));
        ParseTableItems(oResult->Table());
        return oResult;
    }
    if (IsKeyword(wsNext, kwTABLE)) {
        SkipWideToken();
        if (PeekNextToken().IsOperator(u'(')) {
            // RETURNS TABLE ([a] int NULL, ...) EXTERNAL NAME ...: a CLR table function's
            // result, a table without a variable.
            auto oResult = std::make_unique<TQVSQLTableType>();
            oResult->Table()->SetName(std::make_unique<TQVSQLObjectName>());
            ParseTableItems(oResult->Table());
            return oResult;
        }
        auto oResult = std::make_unique<TQVSQLType>();
        oResult->SetFieldTypeWideString(WideString(), u"TABLE");
        oResult->SetFieldType(dbftInlineTable);
        p_bInline = true;
        return oResult;
    }
    auto oResult = std::make_unique<TQVSQLType>();
    ParseDataType(false, oResult.get());
    return oResult;
}

// After CREATE FUNCTION and the name: ( parameters ) RETURNS result [WITH options] [AS]
// BEGIN body | RETURN query. The function is added to the database in every case.
void TDBSQLParser::ParseCreateFunction(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    auto oFunction = std::make_unique<TQVSQLFunction>();
    oFunction->ShareName(NameForObject(p_oObjectName, p_oOperation));
    ReadFunctionDefinition(oFunction.get());
    TQVSQLFunction* pFunction = DBStructure()->AddFunction(std::move(oFunction));
    if (p_oOperation != nullptr)
        p_oOperation->SetScriptedObjectRef(pFunction);
}

void TDBSQLParser::ReadFunctionDefinition(TQVSQLFunction* p_oFunction) {
    WideString wsNext = PeekWideToken();
    if (wsNext != u"("sv) {
        LogParse(pmCreateFunctionExpectedEncounteredInstead, wsNext);
        return;
    }
    SkipWideToken();
    int iIndex = 0;
    while (!EndOfFile()) {
        std::unique_ptr<TQVSQLParam> oParam;
        wsNext = PeekWideToken();
        if (wsNext.empty() || IsBatchSeparator(wsNext))
            break;
        if (wsNext != u")"sv) {
            oParam = std::make_unique<TQVSQLParam>();
            ParseDBVar(oParam.get());
        }
        if (oParam) {
            oParam->SetIndex(++iIndex);
            p_oFunction->AddParam(std::move(oParam));
        }
        wsNext = PeekWideToken();
        if (wsNext == u")"sv) {
            SkipWideToken();
            break;
        }
        if (wsNext == u","sv) {
            SkipWideToken();
            continue;
        }
        LogParse(pmEitherExpectedCreateFunctionFoundInstead,
                 wsNext);
        break;
    }

    wsNext = PeekWideToken();
    if (!IsKeyword(wsNext, kwRETURNS)) {
        LogParse(pmCreateFunctionReturnsExpectedEncounteredInstead,
                 wsNext);
        return;
    }
    SkipWideToken();
    bool bInline = false;
    p_oFunction->SetReturnType(ParseFunctionResult(bInline));

    if (PeekNextToken().Is(kwWITH))
        ParseFunctionOptions(p_oFunction);
    if (PeekNextToken().Is(kwAS))
        SkipWideToken();

    wsNext = PeekWideToken();
    if (IsKeyword(wsNext, kwEXTERNAL)) {
        // A CLR function: EXTERNAL NAME [assembly].[class].[method] is its body.
        p_oFunction->SetTokenTextAsWideString(ReadBodyTokenText());
        return;
    }
    if (bInline) {
        if (!IsKeyword(wsNext, kwRETURN)) {
            LogParse(pmCreateFunctionReturnTableAsReturnExpectedEncounteredInst,
                     wsNext);
            return;
        }
    } else if (!IsKeyword(wsNext, kwBEGIN)) {
        LogParse(pmCreateFunctionBeginExpectedEncounteredInstead, wsNext);
        return;
    }
    SkipWideToken();
    p_oFunction->SetTokenTextAsWideString(ReadBodyTokenText());
}

// ---- CREATE and ALTER PROCEDURE

void TDBSQLParser::ParseCreateProcedure(TQVSQLObjectName* p_oObjectName, TScriptOperation* p_oOperation) {
    ParseProcedureDefinition(p_oObjectName, p_oOperation);
}

// The parameters of a procedure, with or without parentheses.
void TDBSQLParser::ParseProcedureParams(TQVSQLStoredProc* p_oProc) {
    WideString wsNext = PeekWideToken();
    if (IsKeyword(wsNext, kwAS) || IsKeyword(wsNext, kwWITH) || IsKeyword(wsNext, kwFOR))
        return;
    bool bParenthesised = wsNext == u"("sv;
    if (bParenthesised) {
        SkipWideToken();
        wsNext = PeekWideToken();
        if (wsNext == u")"sv) {  // an empty list: ( )
            SkipWideToken();
            return;
        }
    }
    if (PeekNextToken().Is(kwAS))
        return;
    int iIndex = 0;
    while (!EndOfFile()) {
        // A GO ends the statement, also when the parameter list is broken.
        const WideStringView wsFirst = PeekToken();
        if (wsFirst.empty() || IsBatchSeparator(wsFirst))
            break;
        auto oParam = std::make_unique<TQVSQLParam>();
        ParseDBVar(oParam.get());
        oParam->SetIndex(++iIndex);
        p_oProc->AddParam(std::move(oParam));

        // Only compared, and only before the next read.
        const WideStringView wsAfter = PeekToken();
        if (wsAfter.empty() || IsKeyword(wsAfter, kwAS) || IsBatchSeparator(wsAfter))
            break;
        if (wsAfter == u")"sv) {
            if (!bParenthesised)
                LogParse(pmCreateProcedureNotExpectedBecauseWasMissing);
            SkipWideToken();
            break;
        }
        if (!bParenthesised && (IsKeyword(wsAfter, kwWITH) || IsKeyword(wsAfter, kwFOR)))
            break;
        // Valid until the next read: logged before it.
        const WideStringView wsSeparator = GetToken();
        if (wsSeparator != u","sv) {
            LogParse(pmEitherExpectedCreateProcedureFoundInstead, wsSeparator);
            // A parameter follows: the list goes on. Anything else is not read parameter by
            // parameter, which would take the body for parameters and report it a token at a
            // time: it is passed over to the AS.
            const WideStringView wsNext = PeekToken();
            if (wsNext.empty() || wsNext[0] != u'@') {
                SkipToRoutineAs();
                break;
            }
        }
    }
}

// Consumes tokens up to the AS that begins a routine's body (outside parentheses), GO or the
// end; the AS is not consumed. The ")" of a parameter list it began inside is read on.
void TDBSQLParser::SkipToRoutineAs() {
    SkipBalancedSpan({.m_bReadOnPastClose = true}, [](const TQVToken& p_oToken) { return p_oToken.Is(kwAS); });
}

// WITH option [, option ...] of a procedure; returns the token read after the last option.
WideString TDBSQLParser::ParseProcedureOptions(TQVSQLStoredProc* p_oProc) {
    for (;;) {
        WideString wsOption = GetWideToken();
        if (wsOption.empty())
            return wsOption;
        if (IsKeyword(wsOption, kwENCRYPTION)) {
            p_oProc->SetEncrypted(true);
        } else if (IsKeyword(wsOption, kwRECOMPILE)) {
            p_oProc->SetRecompile(true);
        } else if (IsKeyword(wsOption, kwNATIVE_COMPILATION) || IsKeyword(wsOption, kwSCHEMABINDING)) {
            // A natively compiled procedure's options: its text, which is compared, holds them.
        } else if (IsKeyword(wsOption, kwEXECUTE)) {
            WideString wsAs = PeekWideToken();
            if (!IsKeyword(wsAs, kwAS)) {
                LogParse(pmUnrecognisedCreateProcedureWithExecuteAsExpectedFoundIns, wsAs);
            } else {
                SkipWideToken();
                p_oProc->SetExecuteAs(true);
                WideString wsWho = PeekWideToken();
                if (IsKeyword(wsWho, kwCALLER)) {
                    SkipWideToken();
                    p_oProc->SetExecuteAsOption(eaoCaller);
                } else if (IsKeyword(wsWho, kwSELF)) {
                    SkipWideToken();
                    p_oProc->SetExecuteAsOption(eaoSelf);
                } else if (IsKeyword(wsWho, kwOWNER)) {
                    SkipWideToken();
                    p_oProc->SetExecuteAsOption(eaoOwner);
                } else {
                    p_oProc->SetExecuteAsOption(eaoUser);
                    bool bUnicode = false;
                    p_oProc->SetExecuteAsUserValue(ParseWideUnicodeConstant(bUnicode, true));
                }
            }
        } else {
            LogParse(pmUnrecognisedCreateProcedureWithOptionIgnored, wsOption);
        }
        WideString wsAfter = GetWideToken();
        if (wsAfter != u","sv)
            return wsAfter;
    }
}

// After CREATE|ALTER PROCEDURE and the name: [;number] [parameters] [WITH options]
// [FOR REPLICATION] AS body.
void TDBSQLParser::ParseProcedureDefinition(TQVSQLObjectName* p_oObjectName,
                                            TScriptOperation* p_oOperation) {
    auto oProc = std::make_unique<TQVSQLStoredProc>();
    oProc->ShareName(NameForObject(p_oObjectName, p_oOperation));

    if (PeekNextToken().IsOperator(u';')) {
        SkipWideToken();
        WideString wsNumbered = p_oObjectName->ObjectNameAsWideString() + u";" + GetWideToken();
        oProc->Name()->SetObjectNameAsWideString(wsNumbered);
        p_oObjectName->SetObjectNameAsWideString(wsNumbered);
    }

    ParseProcedureParams(oProc.get());

    WideString wsCurrent = PeekWideToken();
    if (!IsBatchSeparator(wsCurrent))
        SkipWideToken();
    if (IsKeyword(wsCurrent, kwWITH))
        wsCurrent = ParseProcedureOptions(oProc.get());
    if (IsKeyword(wsCurrent, kwFOR)) {
        WideString wsReplication = GetWideToken();
        if (IsKeyword(wsReplication, kwREPLICATION))
            oProc->SetForReplication(true);
        else
            LogParse(pmCreateProcedureReplicationExpectedFoundInstead,
                     wsReplication);
        wsCurrent = GetWideToken();
    }
    if (IsKeyword(wsCurrent, kwAS))
        oProc->SetTokenTextAsWideString(ReadBodyTokenText());
    else
        LogParse(pmCreateProcedureAsExpectedFoundInstead, wsCurrent);

    TQVSQLStoredProc* pProc = DBStructure()->AddStoredProc(std::move(oProc));
    if (p_oOperation != nullptr)
        p_oOperation->SetScriptedObjectRef(pProc);
}

}  // namespace qv
