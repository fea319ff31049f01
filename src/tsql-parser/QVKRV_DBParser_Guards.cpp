// Existence guards: IF EXISTS / IF NOT EXISTS queries over the system catalogs, IF OBJECT_ID,
// IF (@@microsoftversion ...), IF fulltextserviceproperty(...), and the statements they guard.
// A guard is never evaluated: its shape is recognised word by word, the object it tests is
// remembered as the existence-check name, and the guarded statement goes to the ordinary
// statement readers. A guard of a shape not known here gives a warning, and its statement is
// still read, so that no guarded CREATE is lost without a word.
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "QVKRV_Classes.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_DBParser.h"
#include "QVWideStringList.h"

namespace qv {

using namespace std::string_view_literals;

// The select list of an IF EXISTS query.
class TSQLColumns {
public:
    TQVStringList& TableNames() { return m_oTableNames; }
    TQVStringList& Names() { return m_oNames; }
    bool AllColumns() const { return m_bAllColumns; }
    void SetAllColumns(bool p_b) { m_bAllColumns = p_b; }
    bool IfExists1Col() const { return m_bIfExists1Col; }
    void SetIfExists1Col(bool p_b) { m_bIfExists1Col = p_b; }

private:
    TQVStringList m_oTableNames;
    TQVStringList m_oNames;
    // Set for a select list of * and also for a lone name, which ParseSelectCols treats alike.
    // Without this flag or m_bIfExists1Col, ParseSelect gives sctNone and stores no
    // existence-check name.
    bool m_bAllColumns = false;
    // Set for SELECT 1. It is kept apart from m_bAllColumns, though ParseSelect accepts either of
    // them.
    bool m_bIfExists1Col = false;
};

// The tables of the FROM clause of an IF EXISTS query, with their aliases (or empty).
class TSQLTables {
public:
    std::vector<WideString>& Names() { return m_oNames; }
    std::vector<WideString>& Aliases() { return m_oAliases; }

private:
    // Runs in step with m_oAliases: ParseSelectFromClause adds one entry to both for each source,
    // so the same index gives a table and its alias. Names keep a "sys." prefix but lose "dbo.".
    std::vector<WideString> m_oNames;
    std::vector<WideString> m_oAliases;
};

namespace {

// Stands in a word list of MatchGuardWords for one constant ('x' or N'x').
const WideString c_wsGuardConstant = u"\x01";

// A DROP (or what else a guard holds) read by the DROP family; what ParseDrop does not keep
// is freed here, also when it raises.
void ParseGuardedDrop(TDBSQLParser& p_oParser, bool p_bDropProcessed, TParseState p_kParseState) {
    // p_bDropProcessed tells ParseDrop whether the DROP word is already consumed.
    // ReadAnyGuardedStatement skips the word and passes true; ParseBlockStatement leaves DROP or
    // IF as the next token and passes false.
    auto oOperation = std::unique_ptr<TScriptOperation>();
    auto oName = std::make_unique<TQVSQLObjectName>();
    p_oParser.ParseDrop(p_bDropProcessed, p_kParseState, oOperation, oName);
}

bool IsWord(WideStringView p_wsToken, WideStringView p_wsWord) { return SameText(p_wsToken, p_wsWord); }

bool IsExecWord(const WideString& p_wsToken) { return IsKeyword(p_wsToken, kwEXEC) || IsKeyword(p_wsToken, kwEXECUTE); }

// Consumes a BEGIN when it is next; whether it did.
bool ReadOptionalBegin(TDBSQLParser& p_oParser) {
    // The word is only peeked at first, so nothing is consumed when no BEGIN is there. A caller
    // that gets true has entered a block and must see to its END.
    if (!p_oParser.PeekNextToken().Is(kwBEGIN))
        return false;
    p_oParser.GetWideToken();
    return true;
}

// A guarded CREATE or EXEC (EXECUTE), read inside the BEGIN ... END of the guard when
// p_bBlock; false, with nothing consumed, when neither word is next.
bool ParseGuardedCreateOrExec(TDBSQLParser& p_oParser, bool p_bBlock) {
    // A peek only, so that a caller that gets false still finds the same token next and can try
    // ALTER or DROP, or name the token in its message.
    const WideString wsToken = p_oParser.PeekWideToken();
    if (IsKeyword(wsToken, kwCREATE)) {
        // Inside BEGIN ... END every CREATE of the block is read, and the END after them.
        do {
            const TDBSQLParser::TConstructScope oCreate(p_oParser);  // the CREATE just peeked
            p_oParser.GetWideToken();
            p_oParser.ParseCreate(p_bBlock, false);
        } while (p_bBlock && p_oParser.PeekNextToken().Is(kwCREATE));
        // Only a CREATE block has its END consumed here. After an EXEC this function leaves the
        // END alone and passes p_bBlock on to ParseExec.
        if (p_bBlock && p_oParser.PeekNextToken().Is(kwEND))
            p_oParser.GetWideToken();
        return true;
    }
    if (IsExecWord(wsToken)) {
        // Opened while the EXEC is still the next token, in the same order as for CREATE above;
        // consuming the word first would start the scope one token late.
        const TDBSQLParser::TConstructScope oExec(p_oParser);
        p_oParser.GetWideToken();
        p_oParser.ParseExec(p_bBlock);
        return true;
    }
    return false;
}

// Words that begin the statement a guard governs; the rest of a guard that is not
// recognised is skipped up to one of them.
bool IsGuardedStatementWord(WideStringView p_wsToken) {
    // SkipRestOfGuard stops in front of these words, so a word missing here is skipped as part of
    // the condition. IsGuardAliasWord also uses the list, so that a guarded statement is not taken
    // for a table alias.
    static const TQVKeyword c_aWords[] = {kwCREATE, kwALTER, kwEXEC, kwEXECUTE, kwDROP, kwBEGIN, kwGO, kwIF, kwSET, kwPRINT, kwDECLARE, kwGRANT, kwDENY, kwREVOKE, kwDISABLE, kwENABLE, kwEND, kwINSERT, kwUPDATE, kwDELETE};
    const TQVKeyword kToken = LookUpKeyword(p_wsToken);
    return kToken != kwNone && std::find(std::begin(c_aWords), std::end(c_aWords), kToken) != std::end(c_aWords);
}

// FROM-clause words that cannot be an alias.
bool IsGuardAliasWord(const WideString& p_wsToken) {
    // True means that the token can be an alias. In "FROM sysobjects o WHERE" the o passes and
    // WHERE does not; if WHERE passed, ParseSelectFromClause would swallow it and ParseSelect
    // would never reach the condition.
    if (p_wsToken.empty() || p_wsToken == u","sv || p_wsToken == u")"sv || p_wsToken == u"("sv || p_wsToken == u"."sv ||
        IsStringLiteralToken(p_wsToken) || p_wsToken == u":"sv)
        return false;
    static const TQVKeyword c_aReserved[] = {kwWHERE, kwJOIN, kwINNER, kwLEFT, kwRIGHT, kwFULL, kwCROSS, kwOUTER, kwON, kwORDER, kwGROUP, kwAS};
    const TQVKeyword kToken = LookUpKeyword(p_wsToken);
    if (kToken != kwNone && std::find(std::begin(c_aReserved), std::end(c_aReserved), kToken) != std::end(c_aReserved))
        return false;
    // A query without WHERE may be followed directly by the guarded statement, whose first word
    // must stay unread.
    return !IsGuardedStatementWord(p_wsToken);
}

// Properties accepted in the OBJECTPROPERTY test of an IF EXISTS query, written without quotes;
// ParseSelectWhereClause adds the quotes before it compares. The IF NOT EXISTS readers do not
// consult this list and accept any constant in that place.
const std::u16string_view c_aObjectProperties[] = {
    u"IsTrigger", u"IsProcedure", u"IsView", u"IsUserTable", u"IsRule", u"IsDefault", u"IsForeignKey",
    u"IsPrimaryKey", u"IsCheckCnst", u"IsConstraint", u"IsDefaultCnst", u"IsReplProc", u"IsUniqueCnst"};

}  // namespace

// ---- word matching ------------------------------------------------------------------------

bool TDBSQLParser::ParseExactWideSQL(const WideString& p_wsContext, const std::vector<WideString>& p_aWords,
                                     WideString& p_wsError, int32_t& p_iFailedIndex) {
    WideString wsMatched;
    for (size_t i = 0; i < p_aWords.size(); ++i) {
        const WideString wsToken = PeekWideToken();
        if (!SameText(wsToken, p_aWords[i])) {
            // The message carries the words matched so far, so that a reader of the log can see
            // how far the guard was understood.
            p_wsError = ParseDetail(pmGuardExpectedButFoundInstead, p_wsContext, wsMatched, p_aWords[i], wsToken);
            p_iFailedIndex = static_cast<int32_t>(i);
            return false;
        }
        SkipWideToken();
        if (!wsMatched.empty())
            wsMatched += u' ';
        wsMatched += wsToken;
    }
    return true;
}

bool TDBSQLParser::MatchGuardWords(const WideString& p_wsContext, const std::vector<WideString>& p_aWords,
                                   WideString& p_wsError) {
    WideString wsMatched;
    for (const WideString& wsWord : p_aWords) {
        WideString wsToken;
        if (wsWord == c_wsGuardConstant) {
            wsToken = PeekWideToken();
            if (!IsStringLiteralToken(wsToken)) {
                p_wsError = ParseDetail(pmGuardConstantExpectedButFoundInstead, p_wsContext, wsMatched, wsToken);
                return false;
            }
            bool bUnicode = false;
            // Consumes the constant; its text is used only for the matched words in a later
            // message. Parentheses inside a constant are not counted, because the counting is done
            // in the other branch alone.
            wsToken = ParseWideUnicodeConstant(bUnicode, true);
        } else {
            wsToken = PeekWideToken();
            if (!SameText(wsToken, wsWord)) {
                p_wsError = ParseDetail(pmGuardExpectedButFoundInstead, p_wsContext, wsMatched, wsWord, wsToken);
                return false;
            }
            SkipWideToken();
            // For "EXISTS ( ... OBJECT_ID ( 'x' ) ... )" the depth goes 1, 2, 1, 0, so it is back
            // at 0 just when the EXISTS is closed.
            if (wsToken == u"("sv)
                ++m_iGuardDepth;
            else if (wsToken == u")"sv)
                --m_iGuardDepth;
        }
        if (!wsMatched.empty())
            wsMatched += u' ';
        wsMatched += wsToken;
    }
    return true;
}

// ---- recovery from a guard not recognised -------------------------------------------------

// Consumes the rest of the guard's condition: up to the ")" that closes the EXISTS when the
// open parentheses are known, else up to the word that begins the guarded statement.
void TDBSQLParser::SkipRestOfGuard() {
    // Three states drive the loop: a positive depth means inside the EXISTS, where statement words
    // do not stop the skip; 0 means that no parenthesis is known to be open; -1 means past the
    // EXISTS but still inside the condition. At 0 or below, the first statement word ends the skip
    // and stays unread.
    while (!EndOfFile()) {
        const WideString wsToken = PeekWideToken();
        // The end of the input and a batch separator end the skip at any depth, so an unclosed
        // parenthesis cannot swallow the batches that follow.
        if (wsToken.empty() || IsBatchSeparator(wsToken))
            break;
        if (m_iGuardDepth <= 0 && IsGuardedStatementWord(wsToken))
            break;
        SkipWideToken();
        if (wsToken == u"("sv) {
            ++m_iGuardDepth;
        } else if (wsToken == u")"sv) {
            if (--m_iGuardDepth == 0) {
                // A condition may go on after the EXISTS: ... ) AND LOWER(x) != N'public'
                if (!IsGuardedStatementWord(PeekToken()))
                    m_iGuardDepth = -1;
                else
                    break;
            }
        }
    }
    // The guarded statement is read next and starts with no open parenthesis, whatever state the
    // skip ended in.
    m_iGuardDepth = 0;
}

void TDBSQLParser::GuardNotRecognised(const WideString& p_wsDetail, bool p_bExists) {
    // Logged before the skip, so the warning comes ahead of any message about the statement
    // itself.
    LogParse(pmExistenceCheckNotRecognisedStatementItGuardsReadWithoutI,
             p_wsDetail);
    SkipRestOfGuard();
    // An EXISTS guard goes to ParseBlock, which reads every statement of a BEGIN ... END and skips
    // what it does not know. The other guards go to ReadAnyGuardedStatement, whose result is not
    // used here. The state is psNone because the test on the object was not understood.
    if (p_bExists)
        ParseBlock(psNone);
    else
        ReadAnyGuardedStatement();
}

bool TDBSQLParser::MatchGuardOrReadOn(const WideString& p_wsContext, const std::vector<WideString>& p_aWords) {
    // False means more than a mismatch: the warning is logged, the rest of the condition skipped
    // and the guarded statement already read. A caller must return at once, or it would read the
    // next statement as part of this guard.
    WideString wsError;
    if (MatchGuardWords(p_wsContext, p_aWords, wsError))
        return true;
    GuardNotRecognised(wsError, false);
    return false;
}

bool TDBSQLParser::ReadAnyGuardedStatement() {
    // Reads one guarded CREATE, EXEC, ALTER or DROP and says whether it found one. When it returns
    // false a BEGIN may already be consumed, but the word after it is still next.
    const bool bBlock = ReadOptionalBegin(*this);
    if (ParseGuardedCreateOrExec(*this, bBlock))
        return true;
    const WideString wsToken = PeekWideToken();
    if (IsKeyword(wsToken, kwALTER)) {
        SkipWideToken();
        ParseAlter();
    } else if (IsKeyword(wsToken, kwDROP)) {
        SkipWideToken();
        // The DROP word was skipped just above, hence true for p_bDropProcessed.
        ParseGuardedDrop(*this, true, psNone);
    } else {
        return false;
    }
    return true;
}

void TDBSQLParser::AddUnsupportedStatement(const WideString& p_wsName) {
    // Keeps a statement that has no object of its own in the model as plain text under a
    // descriptive name, such as "User Account: x". Ownership of the record passes to
    // m_oDBStructure.
    auto oUnsupported = std::make_unique<TDBUnsupportedObject>();
    oUnsupported->SetNameAsWideString(p_wsName);
    oUnsupported->SetVerbatimTextAsWideString(Text().ToWideString());
    m_oDBStructure->AddUnsupported(std::move(oUnsupported));
}

// ---- IF -----------------------------------------------------------------------------------

void TDBSQLParser::ParseIf() {
    // Expects the IF itself to be consumed. The depth is a member that outlives a guard, and some
    // readers return early with parentheses still counted, for example
    // ParseIfNotListExtendedProperty after a bad parameter list, so each IF starts again from 0.
    m_iGuardDepth = 0;
    const WideString wsToken = GetWideToken();
    if (IsKeyword(wsToken, kwEXISTS)) {
        ParseIfExistsGuard();
    } else if (IsWord(wsToken, u"fulltextserviceproperty")) {
        ParseIfFullTextServiceProperty();
    } else if (IsKeyword(wsToken, kwNOT)) {
        ParseIfNot();
    } else if (wsToken == u"("sv) {
        // The "(" is consumed here without being counted; ParseIfMicrosoftVersion sets the depth
        // to 1 itself where it needs it.
        ParseIfMicrosoftVersion();
    } else if (IsKeyword(wsToken, kwOBJECT_ID)) {
        ParseIfObjectID();
    } else if (wsToken.empty() || IsBatchSeparator(wsToken)) {
        LogParse(pmIfExistsNotExpectedFoundInstead, wsToken);
        IgnoreParseUnknownSQLCommand();
    } else {
        // IF @@ERROR <> 0 ..., IF db_name() <> N'x' ..., IF @v IS NULL ...: a condition of the
        // script's own, not an existence check. It is passed over; a CREATE, ALTER or DROP it
        // governs is read as a guarded one, anything else (SET, PRINT, RAISERROR, EXEC of a
        // procedure of the server's) to the end of the batch.
        m_iGuardDepth = 0;
        SkipRestOfGuard();
        WideString wsWord = PeekWideToken();
        if (IsKeyword(wsWord, kwBEGIN)) {
            // Looks past the BEGIN without consuming it, because ReadAnyGuardedStatement reads the
            // BEGIN itself. For "BEGIN CREATE" the part after the blank is CREATE; without a blank
            // there is no second word and the batch is passed over.
            const WideString wsTwo = PeekNTokensWide(2);
            const size_t iBlank = wsTwo.find(u' ');
            wsWord = iBlank == WideString::npos ? WideString() : wsTwo.substr(iBlank + 1);
        }
        // The words are tested before the call, since ReadAnyGuardedStatement would also read an
        // EXEC, which has to be passed over under a condition of this kind.
        if (!(IsKeyword(wsWord, kwCREATE) || IsKeyword(wsWord, kwALTER) || IsKeyword(wsWord, kwDROP)) ||
            !ReadAnyGuardedStatement())
            IgnoreParseSQLCommand();
    }
}

void TDBSQLParser::ParseIfFullTextServiceProperty() {
    WideString wsError;
    int32_t iFailed = 0;
    // The constant is matched as one word, with its N prefix and quotes.
    if (!ParseExactWideSQL(u"IF fulltextserviceproperty", {u"(", u"N'IsFulltextInstalled'", u")", u"=", u"1"},
                           wsError, iFailed)) {
        LogParse(pmGuardWordsNotAsExpected, wsError);
        IgnoreParseUnknownSQLCommand();
        return;
    }
    const WideString wsExec = PeekWideToken();
    if (!IsExecWord(wsExec)) {
        LogParse(pmIfFulltextservicepropertyNIsfulltextinstalledExecUteExpe,
                 wsExec);
        IgnoreParseUnknownSQLCommand();
        return;
    }
    SkipWideToken();
    WideString wsProc = ReadNamePartText();
    // Accepts both dbo.sp_fulltext_database and the bare name. The dot is checked as well, so a
    // dbo with nothing after it stays the procedure name and ends in the message below.
    if (SameText(wsProc, u"dbo"sv) && PeekNextToken().IsOperator(u'.')) {
        SkipWideToken();
        wsProc = ReadNamePartText();
    }
    if (!IsKeyword(wsProc, kwSP_FULLTEXT_DATABASE)) {
        LogParse(pmIfFulltextservicepropertyNIsfulltextinstalledExecUteSpFu,
                 wsProc);
        IgnoreParseUnknownSQLCommand();
        return;
    }
    // The procedure name is already consumed; the reader called here starts right behind it.
    ParseExecSPFullTextDatabase();
}

void TDBSQLParser::ParseIfExistsGuard() {
    bool bParen = false;
    // The parenthesis is counted by hand, since SkipWideToken does not touch the depth. A query
    // without parentheses has no closing token to check and goes straight on to its statement.
    if (PeekNextToken().IsOperator(u'(')) {
        SkipWideToken();
        bParen = true;
        m_iGuardDepth = 1;
    }
    auto oName = std::make_unique<TQVSQLObjectName>();
    // The count tells later whether ParseSelect has already logged something. If it has, the
    // warning carries only a general description, so that the same token is not reported twice.
    const int32_t iMessagesBefore = ErrorCount();
    const TSelectClauseType kSelect = ParseSelect(oName.get());
    // The name is no longer needed: ParseSelect has given a copy of its own to
    // SetExistsSQLObjectName.
    oName.reset();
    if (bParen) {
        const WideString wsToken = PeekWideToken();
        // The depth must be 1 for this ")" to be the one that closes the EXISTS. If the condition
        // failed inside OBJECT_ID( the depth is 2, and the next ")" closes only the inner call.
        if (wsToken == u")"sv && m_iGuardDepth == 1) {
            SkipWideToken();
            m_iGuardDepth = 0;
        } else {
            // The query went on past what was read: a condition of a shape not known.
            const WideString wsDetail =
                ErrorCount() == iMessagesBefore
                    ? ParseDetail(pmGuardClosingParenthesisMissingEncounteredInstead, wsToken)
                    : WideString(u"IF EXISTS (SELECT ...)");
            GuardNotRecognised(wsDetail, true);
            return;
        }
    }
    m_iGuardDepth = 0;
    // Only a query on sysobjects alone passes psIfExistsSysobjs on to the statement readers. The
    // other kinds ParseSelect can return, such as those for sys.views or systypes, all become
    // psNone here.
    ParseBlock(kSelect == sctSelectSysobjIDMatch ? psIfExistsSysobjs : psNone);
}

void TDBSQLParser::ParseIfObjectID() {
    // Without a "(" nothing more is consumed, and the token is left to whoever called ParseIf.
    if (!PeekNextToken().IsOperator(u'('))
        return;
    SkipWideToken();
    bool bUnicode = false;
    // The constants are read only to get past them; neither the object name nor the type is kept.
    ParseWideUnicodeConstant(bUnicode, true);
    // The type is optional: OBJECT_ID(N'x') has its ")" here, while OBJECT_ID(N'x', N'U') has a
    // comma and a second constant.
    if (!PeekNextToken().IsOperator(u')')) {
        const WideString wsComma = PeekWideToken();
        if (wsComma == u","sv)
            SkipWideToken();
        else
            LogParse(pmIfObjectIdObjectNameExpectedFoundInstead, wsComma);
        ParseWideUnicodeConstant(bUnicode, true);
    }
    const WideString wsClose = PeekWideToken();
    if (wsClose != u")"sv) {
        LogParse(pmIfObjectIdObjectNameExpectedFoundInstead2, wsClose);
        return;
    }
    SkipWideToken();
    // IF OBJECT_ID(...) IS NULL: the statement creates what is missing, often a stub through
    // EXEC ('CREATE PROCEDURE ...') that an ALTER later in the script defines.
    if (PeekNextToken().Is(kwIS) && IsWord(PeekNTokensWide(2), u"IS NULL")) {
        SkipWideToken();
        SkipWideToken();
        // Any other statement (a PRINT, a RAISERROR) holds nothing the model keeps.
        if (!ReadAnyGuardedStatement())
            IgnoreParseSQLCommand();
        return;
    }
    WideString wsError;
    int32_t iFailed = 0;
    if (!ParseExactWideSQL(u"IF OBJECT_ID(<object name>, <object type>)", {u"IS", u"NOT", u"NULL"}, wsError, iFailed)) {
        LogParse(pmGuardWordsNotAsExpected, wsError);
        IgnoreParseUnknownSQLCommand();
        return;
    }
    // IS NOT NULL means that the object exists, so the statement is read in the same state as
    // under an IF EXISTS query on sysobjects.
    ParseBlock(psIfExistsSysobjs);
}

// The statement in the quotes runs only on some server versions: it is read as one
// constant and dropped.
void TDBSQLParser::ParseIfMicrosoftVersion() {
    WideString wsToken = PeekWideToken();
    if (!SameText(wsToken, u"@@microsoftversion"sv)) {
        // ParseIf consumed the opening "(" without counting it. With a depth of 1 the skip runs to
        // the matching ")" instead of stopping at a statement word inside the condition.
        m_iGuardDepth = 1;
        GuardNotRecognised(ParseDetail(pmGuardIfMicrosoftversionExpectedFoundInstead, wsToken),
                           false);
        return;
    }
    SkipWideToken();
    wsToken = GetWideToken();
    if (wsToken != u">"sv) {
        LogParse(pmIfMicrosoftversionExpectedFoundInstead, wsToken);
        return;
    }
    // Passes over the version number, whatever it is.
    SkipWideToken();
    WideString wsError;
    int32_t iFailed = 0;
    if (!ParseExactWideSQL(u"if (@@microsoftversion > ...", {u")", u"EXEC", u"("}, wsError, iFailed)) {
        // Not the EXEC form this test is known by: said, and its statement read without it.
        m_iGuardDepth = iFailed == 0 ? 1 : 0;
        GuardNotRecognised(wsError, false);
        return;
    }
    bool bUnicode = false;
    ParseWideUnicodeConstant(bUnicode, true);
    wsToken = GetWideToken();
    if (wsToken != u")"sv)
        LogParse(pmIfExecExpectedFoundInstead, wsToken);
}

// ---- IF NOT EXISTS ------------------------------------------------------------------------

void TDBSQLParser::ParseIfNot() {
    WideString wsError;
    m_iGuardDepth = 0;
    // EXISTS ( SELECT <* or 1 or name> FROM: a select list of 1 or name is read like *.
    if (!MatchGuardOrReadOn(u"if not", {u"EXISTS", u"(", u"SELECT"}))
        return;
    const WideString wsColumn = PeekWideToken();
    if (wsColumn == u"*"sv || wsColumn == u"1"sv || IsKeyword(wsColumn, kwNAME)) {
        SkipWideToken();
    } else {
        GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectExpectedButFoundInstead, wsColumn),
                           false);
        return;
    }
    if (!MatchGuardOrReadOn(u"if not exists ( select *", {u"FROM"}))
        return;
    WideString wsFirst = PeekWideToken();
    // Only peeked at, because the word list that follows begins with MASTER and consumes it.
    if (IsKeyword(wsFirst, kwMASTER)) {
        if (!MatchGuardOrReadOn(u"if not exists ( select * from",
                                {u"MASTER", u".", u".", u"SYSLOGINS", u"WHERE", u"NAME", u"="}))
            return;
        ParseIfNotLogin();
        return;
    }
    // The colon stays unread; ParseIfNotDbo skips it together with the second one.
    if (wsFirst == u":"sv) {
        ParseIfNotDbo(wsFirst, wsError);
        return;
    }
    // From here the first name part is consumed, and the readers start with the token behind it: a
    // dot after sys or dbo, otherwise the condition.
    wsFirst = ReadNamePartText();
    if (IsKeyword(wsFirst, kwSYSUSERS))
        ParseIfNotSysUsers();
    else if (IsWord(wsFirst, u"sys"))
        ParseIfNotSys(wsError);
    else
        ParseIfNotDbo(wsFirst, wsError);
}

void TDBSQLParser::ParseIfNotLogin() {
    const WideString wsQuote = PeekWideToken();
    // Nothing is consumed or recorded when the login name is not a constant.
    if (!IsStringLiteralToken(wsQuote)) {
        LogParse(pmIfNotExistsSelectFromMasterSysloginsWhereNameNExpectedFo,
                 wsQuote);
        return;
    }
    const WideString wsLogin = ParseWideConstant(true, false);
    const WideString wsClose = GetWideToken();
    if (wsClose != u")"sv) {
        LogParse(pmIfNotExistsSelectFromMasterSysloginsWhereNameNUserAccoun,
                 wsClose);
    } else {
        // The guarded statement is passed over, since the record added below stands for it. The
        // record is added even when the ")" was missing, so that the account is still listed.
        IgnoreParseSQLCommand();
    }
    AddUnsupportedStatement(u"User Account: " + wsLogin);
}

void TDBSQLParser::ParseIfNotSysUsers() {
    WideString wsError;
    int32_t iFailed = 0;
    // The depth is still 1 from ParseIfNot and none of these words is a parenthesis, so on a
    // mismatch GuardNotRecognised can skip to the ")" of the EXISTS without a correction.
    if (!ParseExactWideSQL(u"if not exists (select * from sysusers", {u"WHERE", u"NAME", u"="}, wsError, iFailed)) {
        GuardNotRecognised(wsError, false);
        return;
    }
    const WideString wsUser = ParseWideConstant(true, false);
    // The default for a condition that tests the name alone. "AND uid < 16382" turns it into "Add
    // User" and "AND uid > 16383" into "Add Group".
    WideString wsKind = u"Grant Access";
    WideString wsMatched;
    // Consumes one word or, on a mismatch, logs a message and passes over the command. A caller
    // only has to return on false, and the chained calls stop at the first word that does not fit.
    auto Expect = [&](const WideString& p_wsWord) {
        const WideString wsToken = PeekWideToken();
        if (!SameText(wsToken, p_wsWord)) {
            LogParse(pmSysusersGuardExpectedFoundInstead,
                     wsMatched.empty() ? WideString(u"SYSUSERS GUARD:") : wsMatched, p_wsWord, wsToken);
            IgnoreParseUnknownSQLCommand();
            return false;
        }
        SkipWideToken();
        // Collects the words after the user name for the message. It stays empty until the first
        // match, which is why the message has a fallback text.
        wsMatched += (wsMatched.empty() ? u"" : u" ") + wsToken;
        return true;
    };
    if (PeekNextToken().Is(kwAND)) {
        if (!Expect(u"AND") || !Expect(u"UID"))
            return;
        const WideString wsOperator = PeekWideToken();
        if (wsOperator == u"<"sv) {
            if (!Expect(u"<") || !Expect(u"16382"))
                return;
            wsKind = u"Add User";
        } else {
            if (!Expect(u">") || !Expect(u"16383"))
                return;
            wsKind = u"Add Group";
        }
        if (PeekNextToken().Is(kwAND)) {
            if (!Expect(u"AND") || !Expect(u"HASDBACCESS") || !Expect(u"=") || !Expect(u"1"))
                return;
        } else if (!PeekNextToken().IsOperator(u')')) {
            // The next token is known not to be ")", so this call cannot succeed; it is made for
            // its message and for passing over the command.
            Expect(u")");
            return;
        }
    } else if (!PeekNextToken().IsOperator(u')')) {
        Expect(u")");
        return;
    }
    AddUnsupportedStatement(wsKind + u": " + wsUser);
    // The record stands for the guarded statement, which is passed over with its batch.
    IgnoreParseSQLCommand();
}

// dbo.<catalog>, <catalog>, or ::fn_listextendedproperty; p_wsFirst is the name read after
// FROM (or ":" not yet consumed).
void TDBSQLParser::ParseIfNotDbo(const WideString& p_wsFirst, const WideString&) {
    WideString wsTable = p_wsFirst;
    // The two colons of :: come as separate tokens. The first was only peeked at by ParseIfNot, so
    // both are consumed here.
    if (wsTable == u":"sv) {
        SkipWideToken();
        const WideString wsSecond = PeekWideToken();
        if (wsSecond != u":"sv) {
            GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromExpectedFoundInstead, wsSecond),
                               false);
            return;
        }
        SkipWideToken();
        // False, because the function name behind the colons has not been read yet.
        ParseIfNotListExtendedProperty(false);
        return;
    }
    if (IsWord(wsTable, u"dbo")) {
        const WideString wsDot = PeekWideToken();
        if (wsDot != u"."sv) {
            GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromDboExpectedFoundInstead, wsDot),
                               false);
            return;
        }
        SkipWideToken();
        wsTable = ReadNamePartText();
    }
    const WideString C = c_wsGuardConstant;
    // Used only in messages; the words actually matched are added to it there. A dbo in front of
    // the table is not shown.
    const WideString wsContext = u"IF NOT EXISTS (SELECT * FROM " + wsTable;
    if (IsWord(wsTable, u"sysindexes")) {
        // The last ")" of the list closes the EXISTS, so a full match brings the depth back to 0.
        // The first constant is the table and the second the index name; neither is kept.
        if (!MatchGuardOrReadOn(wsContext,
                                {u"WHERE", u"id", u"=", u"OBJECT_ID", u"(", C, u")", u"AND", u"name", u"=", C, u")"}))
            return;
        if (PeekNextToken().Is(kwCREATE)) {
            SkipWideToken();
            ParseCreate(false, false);
        }
    } else if (IsKeyword(wsTable, kwSYSOBJECTS)) {
        // The part shared by all sysobjects guards. It stops after the AND, with the depth at 1,
        // and the next word decides which form follows.
        if (!MatchGuardOrReadOn(wsContext, {u"WHERE", u"id", u"=", u"OBJECT_ID", u"(", C, u")", u"AND"}))
            return;
        const WideString wsWord = PeekWideToken();
        if (IsKeyword(wsWord, kwOBJECTPROPERTY)) {
            // Any constant is accepted as the property here.
            if (!MatchGuardOrReadOn(wsContext, {u"OBJECTPROPERTY", u"(", u"id", u",", C, u")", u"=", u"1", u")"}))
                return;
            ParseGuardedStatement();
        } else if (IsKeyword(wsWord, kwTYPE)) {
            // In this form only an ALTER is accepted as the guarded statement, with or without a
            // BEGIN around it.
            if (!MatchGuardOrReadOn(wsContext, {u"type", u"=", C, u")"}))
                return;
            const bool bBlock = ReadOptionalBegin(*this);
            const WideString wsAlter = PeekWideToken();
            if (!IsKeyword(wsAlter, kwALTER)) {
                LogParse(pmIfNotExistsSelectFromDboSysobjectsWhereIdObjectIdTypeAlt,
                         wsAlter);
                IgnoreParseUnknownSQLCommand();
                return;
            }
            SkipWideToken();
            ParseAlter();
            // ParseAlter is not told about the block, so its END has to be consumed here.
            if (bBlock && PeekNextToken().Is(kwEND))
                SkipWideToken();
        } else if (IsKeyword(wsWord, kwXTYPE)) {
            // Takes a list of exactly three constants, such as ('FN', 'IF', 'TF'); a shorter or
            // longer list goes to GuardNotRecognised by way of MatchGuardOrReadOn.
            if (!MatchGuardOrReadOn(wsContext, {u"xtype", u"in", u"(", C, u",", C, u",", C, u")", u")"}))
                return;
            ReadAnyGuardedStatement();
        } else {
            GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromDboSysobjectsWhereIdObjectIdAn, wsWord),
                               false);
        }
    } else if (IsKeyword(wsTable, kwSYSTYPES)) {
        if (!MatchGuardOrReadOn(wsContext, {u"WHERE", u"name", u"=", C, u")"}))
            return;
        ReadAnyGuardedStatement();
    } else if (IsWord(wsTable, u"sysfulltextcatalogs")) {
        // The alias must be written as ftc, both behind the table and in front of the column. The
        // list ends at the "=" because the constant is read as an object name below.
        if (!MatchGuardOrReadOn(wsContext, {u"ftc", u"WHERE", u"ftc", u".", u"name", u"="}))
            return;
        // The prefix of a Unicode constant can arrive as a token of its own; it is dropped so that
        // the name reader starts at the quote.
        if (PeekToken() == u"N"sv)
            SkipWideToken();
        auto oCatalogName = std::make_unique<TQVSQLObjectName>();
        // Read only to move past the constant. The catalog that is created takes its name from the
        // CREATE statement further down.
        ParseObjectNameFromConstant(oCatalogName.get());
        const WideString wsClose = PeekWideToken();
        if (wsClose != u")"sv) {
            GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromSysfulltextcatalogsWhereNameNT, wsClose),
                               false);
            return;
        }
        SkipWideToken();
        // The ")" was consumed by SkipWideToken, which does not count, so the depth is cleared by
        // hand.
        m_iGuardDepth = 0;
        if (PeekNTokensWide(2).empty() || !PeekNextToken().Is(kwCREATE)) {
            ReadAnyGuardedStatement();
            return;
        }
        SkipWideToken();
        WideString wsMatchError;
        int32_t iFailed = 0;
        // CREATE FULLTEXT CATALOG is read here directly and not through ParseCreate, so its words
        // and its name have to be consumed before ParseCreateFullTextCatalog takes over.
        if (!ParseExactWideSQL(u"IF NOT EXISTS (...) CREATE", {u"FULLTEXT", u"CATALOG"}, wsMatchError, iFailed)) {
            LogParse(pmGuardWordsNotAsExpected, wsMatchError);
            IgnoreParseUnknownSQLCommand();
            return;
        }
        auto oStatementName = std::make_unique<TQVSQLObjectName>();
        ParseObjectName(oStatementName.get());
        ParseCreateFullTextCatalog(oStatementName.get(), nullptr);
    } else {
        GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromFuncSysindexesSysobjectsSystyp, wsTable),
                           false);
    }
}

void TDBSQLParser::ParseIfNotListExtendedProperty(bool p_bNameRead) {
    // When the caller came through sys. it has already consumed the function name. The name is
    // then filled in so that the check below passes, and the skip after it is left out.
    const WideString wsFunction = p_bNameRead ? WideString(u"fn_listextendedproperty") : PeekWideToken();
    if (wsFunction != u"fn_listextendedproperty"sv) {
        GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromFnListextendedpropertyExpected, wsFunction),
                           false);
        return;
    }
    if (!p_bNameRead)
        SkipWideToken();
    const WideString wsOpen = PeekWideToken();
    // ParseParameterList checks for the "(" too, but it would only return a message. Testing here
    // first lets the guard be skipped and its statement still be read.
    if (wsOpen != u"("sv) {
        GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromFnListextendedpropertyExpected2, wsOpen),
                           false);
        return;
    }
    std::vector<WideString> oParams;
    if (std::optional<TQVParseMessage> oError = ParseParameterList(false, oParams, true)) {
        // ParseParameterList hands its error back instead of logging it, so it has to be logged
        // here.
        LogMessage(std::move(*oError));
        return;
    }
    // A different number of parameters is reported but does not stop the reading, as the values
    // are not used.
    if (oParams.size() != 7)
        LogParse(pmIfNotExistsSelectFromFnListextendedpropertyParamsExpecte,
                 oParams.size());
    // The list's own ")" was consumed by ParseParameterList; this one closes the EXISTS.
    if (!PeekNextToken().IsOperator(u')')) {
        LogParse(pmIfNotExistsSelectFromFnListextendedpropertyParamsExpecte2,
                 oParams.size());
        return;
    }
    SkipWideToken();
    m_iGuardDepth = 0;
    bool bBlock = false;
    if (PeekToken() == u"BEGIN"sv) {
        SkipWideToken();
        bBlock = true;
    }
    const WideString wsExec = PeekWideToken();
    if (wsExec != u"EXEC"sv) {
        LogParse(pmIfNotExistsSelectFromFnListextendedpropertyExecExpectedF,
                 wsExec);
        return;
    }
    SkipWideToken();
    // The EXEC word is consumed, and ParseExec learns from bBlock whether it stands in a BEGIN ...
    // END.
    ParseExec(bBlock);
}

void TDBSQLParser::ParseIfNotSys(const WideString&) {
    const WideString wsDot = PeekWideToken();
    if (wsDot != u"."sv) {
        GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromSysExpectedFoundInstead, wsDot),
                           false);
        return;
    }
    SkipWideToken();
    const WideString wsCatalog = ReadNamePartText();
    const WideString C = c_wsGuardConstant;
    const WideString wsContext = u"IF NOT EXISTS (SELECT * FROM sys." + wsCatalog;
    auto Match = [&](const std::vector<WideString>& p_aWords) { return MatchGuardOrReadOn(wsContext, p_aWords); };
    // Tested before the catalogs because it is a function with a parameter list and has no WHERE
    // clause.
    if (wsCatalog == u"fn_listextendedproperty"sv) {
        // sys.fn_listextendedproperty is the same function as ::fn_listextendedproperty.
        ParseIfNotListExtendedProperty(true);
        return;
    }
    if (IsWord(wsCatalog, u"schemas")) {
        if (!Match({u"WHERE", u"name", u"=", C, u")"}))
            return;
        ParseGuardedStatement();
    } else if (IsWord(wsCatalog, u"types")) {
        // The aliases st and ss are part of the pattern, so the same join written with other
        // aliases is not recognised.
        if (!Match({u"st", u"JOIN", u"sys", u".", u"schemas", u"ss", u"ON", u"st", u".", u"schema_id", u"=", u"ss", u".",
                    u"schema_id", u"WHERE", u"st", u".", u"name", u"=", C, u"AND", u"ss", u".", u"name", u"=", C, u")"}))
            return;
        ParseGuardedStatement();
    } else if (IsWord(wsCatalog, u"objects")) {
        if (!Match({u"WHERE", u"object_id", u"=", u"OBJECT_ID", u"(", C, u")", u"AND"}))
            return;
        if (PeekNextToken().Is(kwTYPE)) {
            if (!Match({u"type", u"in", u"(", C}))
                return;
            // Takes a type list of any length from one upwards. For (N'P', N'PC') the match above
            // takes the first constant, this loop runs once for the comma and the second, and the
            // "))" below closes the list and the EXISTS.
            while (PeekNextToken().IsOperator(u','))
                if (!Match({u",", C}))
                    return;
            if (!Match({u")", u")"}))
                return;
        } else if (!Match({u"OBJECTPROPERTY", u"(", u"object_id", u",", C, u")", u"=", u"1", u")"})) {
            return;
        }
        ParseGuardedStatement();
    } else if (IsWord(wsCatalog, u"indexes")) {
        if (!Match({u"WHERE", u"object_id", u"=", u"OBJECT_ID", u"(", C, u")", u"AND", u"name", u"=", C, u")"}))
            return;
        ParseGuardedStatement();
    } else if (IsWord(wsCatalog, u"xml_schema_collections")) {
        // Schema and collection are joined by a comma and a condition, not by JOIN, and the
        // qualified name is built with quotename on both sides. The first constant is the text
        // between the two names, the second the full name compared with it.
        if (!Match({u"c", u",", u"sys", u".", u"schemas", u"s", u"WHERE", u"c", u".", u"schema_id", u"=", u"s", u".",
                    u"schema_id", u"AND", u"(", u"quotename", u"(", u"s", u".", u"name", u")", u"+", C, u"+",
                    u"quotename", u"(", u"c", u".", u"name", u")", u")", u"=", C, u")"}))
            return;
        ParseGuardedStatement();
    } else if (IsWord(wsCatalog, u"foreign_keys")) {
        // The first constant names the key and the second the table it belongs to. Only an ALTER
        // directly behind the guard is accepted; anything else is reported and left unread.
        if (!Match({u"WHERE", u"object_id", u"=", u"OBJECT_ID", u"(", C, u")", u"AND", u"parent_object_id", u"=",
                    u"OBJECT_ID", u"(", C, u")", u")"}))
            return;
        const WideString wsAlter = PeekWideToken();
        if (!IsKeyword(wsAlter, kwALTER)) {
            LogParse(pmIfNotExistsSelectFromSysForeignKeysWhereObjectIdObjectId,
                     wsAlter);
            return;
        }
        SkipWideToken();
        ParseAlter();
    } else if (wsCatalog == u"check_constraints"sv || wsCatalog == u"views"sv || wsCatalog == u"triggers"sv ||
               wsCatalog == u"database_principals"sv || wsCatalog == u"fulltext_indexes"sv || wsCatalog == u"stats"sv) {
        ParseIfNotSysCatalog(wsCatalog);
    } else {
        GuardNotRecognised(ParseDetail(pmGuardIfNotExistsSelectFromSysSchemasTypesObjectsIndexesC, wsCatalog),
                           false);
    }
}

void TDBSQLParser::ParseIfNotSysCatalog(const WideString& p_wsCatalog) {
    const WideString C = c_wsGuardConstant;
    const WideString wsContext = u"IF NOT EXISTS (SELECT * FROM sys." + p_wsCatalog;
    auto Match = [&](const std::vector<WideString>& p_aWords) { return MatchGuardOrReadOn(wsContext, p_aWords); };
    // Only these two catalogs may have an alias in front of WHERE; for the others the next word
    // has to be WHERE itself.
    const bool bAlias = p_wsCatalog == u"fulltext_indexes"sv || p_wsCatalog == u"stats"sv;
    WideString wsAlias;
    if (bAlias && !PeekNextToken().Is(kwWHERE))
        wsAlias = ReadNamePartText();
    if (!Match({u"WHERE"}))
        return;
    // The alias is optional in front of the first column, so both "WHERE s.name" and "WHERE name"
    // are read. Columns later in the condition are matched without an alias.
    if (!wsAlias.empty() && SameText(PeekToken(), wsAlias)) {
        SkipWideToken();
        if (!Match({u"."}))
            return;
    }
    const WideString wsWord = PeekWideToken();
    // Three forms follow, chosen by the first column: name, parent_class_desc with a name, or
    // object_id. Each consumes the ")" that closes the EXISTS, or has GuardNotRecognised read on
    // and returns.
    if (IsKeyword(wsWord, kwNAME)) {
        if (!Match({u"name", u"=", C}))
            return;
        if (PeekNextToken().Is(kwAND)) {
            // The AND is not counted among the matched words, so a message after it shows only the
            // words of its own list.
            SkipWideToken();
            if (PeekNextToken().Is(kwTYPE)) {
                if (!Match({u"type", u"=", C, u")"}))
                    return;
            } else if (!Match({u"object_id", u"=", u"object_id", u"(", C, u")", u")"})) {
                return;
            }
        } else if (!Match({u")"})) {
            return;
        }
    } else if (wsWord == u"parent_class_desc"sv) {
        if (!Match({u"parent_class_desc", u"=", C, u"AND", u"name", u"=", C, u")"}))
            return;
    } else {
        if (!Match({u"object_id", u"=", u"OBJECT_ID", u"(", C, u")"}))
            return;
        if (PeekNextToken().Is(kwAND)) {
            SkipWideToken();
            if (PeekNextToken().Is(kwTYPE)) {
                if (!Match({u"type", u"IN", u"(", C, u")", u")"}))
                    return;
            } else {
                if (!Match({u"parent_object_id", u"=", u"OBJECT_ID", u"(", C, u")", u")"}))
                    return;
                // A parent object is expected only for check constraints. For another catalog this
                // is reported, and the guarded statement is read all the same.
                if (p_wsCatalog != u"check_constraints"sv)
                    LogParse(pmParentObjectIdEncountered, wsAlias, p_wsCatalog);
            }
        } else if (!Match({u")"})) {
            return;
        }
    }
    m_iGuardDepth = 0;
    const bool bBlock = ReadOptionalBegin(*this);
    if (ParseGuardedCreateOrExec(*this, bBlock))
        return;
    const WideString wsToken = PeekWideToken();
    // An ALTER is read only when it stands directly behind the guard; inside a BEGIN it is
    // reported by the branch below and not consumed.
    if (IsKeyword(wsToken, kwALTER) && !bBlock) {
        SkipWideToken();
        ParseAlter();
    } else if (IsKeyword(wsToken, kwALTER)) {
        LogParse(pmIfNotExistsBeginNotExpectedBeginEndNotSupportedThisKeywo,
                 wsToken);
    } else {
        LogParse(pmIfNotExistsBeginCreateExecExecuteAlterExpectedFoundInste,
                 wsToken);
    }
}

void TDBSQLParser::ParseGuardedStatement() {
    // Narrower than ReadAnyGuardedStatement: only CREATE and EXEC are read. An ALTER, a DROP or
    // any other word is reported and stays the next token, though a BEGIN before it is already
    // consumed.
    m_iGuardDepth = 0;
    const bool bBlock = ReadOptionalBegin(*this);
    if (!ParseGuardedCreateOrExec(*this, bBlock))
        LogParse(pmIfNotExistsBeginCreateExpectedFoundInstead, PeekWideToken());
}

// ---- the IF EXISTS query ------------------------------------------------------------------

TSelectClauseType TDBSQLParser::ParseSelect(TQVSQLObjectName* p_oSQLObjectName) {
    TSelectClauseType kResult = sctNone;
    auto oColumns = std::make_unique<TSQLColumns>();
    auto oTables = std::make_unique<TSQLTables>();
    // GetNextToken consumes the word even when it does not fit. Leaving here means that no
    // existence-check name is set by this query.
    if (!GetNextToken().Is(kwSELECT))
        return kResult;
    ParseSelectCols(oColumns.get());
    if (!GetNextToken().Is(kwFROM))
        return kResult;
    ParseSelectFromClause(oTables.get());
    // The kind is chosen by table only when there is exactly one; the placeholder equals no
    // catalog name, so other queries fall through these comparisons.
    const WideString wsTable = oTables->Names().size() == 1 ? oTables->Names()[0] : WideString(u"<MULTIPLE>");
    if (PeekNextToken().Is(kwJOIN) || PeekNextToken().Is(kwINNER)) {
        // The joined sources only narrow the query; they are read up to WHERE and dropped.
        SkipBalancedSpan([](const TQVToken& p_oToken) { return p_oToken.Is(kwWHERE); });
    }
    if (PeekNextToken().Is(kwWHERE)) {
        SkipWideToken();
        // The returned kind is not used: the result of ParseSelect depends on the select list and
        // the table, and this call matters for the object name it fills in and the tokens it
        // consumes.
        ParseSelectWhereClause(p_oSQLObjectName);
        if (oColumns->AllColumns() || oColumns->IfExists1Col()) {
            if (IsKeyword(wsTable, kwSYSOBJECTS))
                kResult = sctSelectSysobjIDMatch;
            else if (IsKeyword(wsTable, kwSYSTYPES))
                kResult = sctSelectSystypesNameMatch;
            else if (IsKeyword(wsTable, kwSYSUSERS))
                kResult = sctSelectSysUsersNameMatch;
            else if (SameText(wsTable, u"sys.triggers"sv))
                kResult = sctSelectSysDotParentClassDesc;
            else if (SameText(wsTable, u"sys.views"sv) || SameText(wsTable, u"sys.objects"sv))
                kResult = sctSelectSysDotObjectID;
            else if (SameText(wsTable, u"sys.foreign_keys"sv) || SameText(wsTable, u"sys.check_constraints"sv))
                kResult = sctSelectSysDotObjAndParentObjID;
            else if (!oTables->Names().empty() && SameText(oTables->Names()[0], u"sys.xml_schema_collections"sv))
                kResult = sctSelectSysDotObjWhereSchemaID;
            else if (SameText(wsTable, u"sysdatabases"sv))
                kResult = sctSelectSysDatabasesNameMatch;
            // A copy is stored since the caller frees its own object. This happens for a table of
            // unknown kind too, so a later statement can still see which object was tested.
            auto oCopy = std::make_unique<TQVSQLObjectName>();
            oCopy->Assign(p_oSQLObjectName);
            SetExistsSQLObjectName(std::move(oCopy));
        }
    }
    // Only the two words are consumed; the columns behind them stay unread, here and for GROUP BY.
    if (PeekNextToken().Is(kwORDER)) {
        SkipWideToken();
        if (!GetNextToken().Is(kwBY))
            LogParse(pmOrderClauseRequires);
    }
    if (PeekNextToken().Is(kwGROUP)) {
        SkipWideToken();
        if (!GetNextToken().Is(kwBY))
            LogParse(pmGroupClauseRequires);
    }
    return kResult;
}

// A select list of name (or [name]) is read like *: guards written by hand often use it.
void TDBSQLParser::ParseSelectCols(TSQLColumns* p_oSelectColumns) {
    const WideString wsToken = PeekWideToken();
    if (wsToken == u"*"sv) {
        SkipWideToken();
        p_oSelectColumns->SetAllColumns(true);
        return;
    }
    if (wsToken == u"1"sv) {
        SkipWideToken();
        p_oSelectColumns->SetIfExists1Col(true);
        return;
    }
    const WideString wsColumn = ReadNamePartText();
    // The dot is checked because name may also be the first part of a dotted column, which is not
    // treated like *.
    if (IsKeyword(wsColumn, kwNAME) && !PeekNextToken().IsOperator(u'.')) {
        p_oSelectColumns->SetAllColumns(true);
        return;
    }
    // The whole dotted name is consumed before the message, so that ParseSelect finds FROM next.
    // For o.id the loop takes the dot and id, and the message names o.
    while (PeekNextToken().IsOperator(u'.')) {
        SkipWideToken();
        ReadNamePartText();
    }
    LogParse(pmExpectedSelectAtThisPointEncountered, wsColumn);
}

TSelectWhereClauseType TDBSQLParser::ParseSelectWhereClause(TQVSQLObjectName* p_oSQLObjectName) {
    const WideString C = c_wsGuardConstant;
    bool bParen = false;
    // An outer parenthesis around the condition is optional and is counted, so that a failure
    // further in leaves the right depth for ParseIfExistsGuard.
    if (PeekNextToken().IsOperator(u'(')) {
        SkipWideToken();
        ++m_iGuardDepth;
        bParen = true;
    }
    TSelectWhereClauseType kResult = swctNone;
    WideString wsError;
    const WideString wsWord = ReadNamePartText();
    // Logs and gives swctNone but restores nothing: what matched stays consumed and counted.
    // ParseIfExistsGuard then sees from the next token and the depth that the query was not read
    // to its end.
    auto Fail = [&](const WideString& p_wsDetail) {
        LogParse(pmGuardConditionWordsNotAsExpected, p_wsDetail);
        return swctNone;
    };
    auto FailWith = [&](TQVParseMessageId p_kId, const auto&... p_oArgs) {
        LogParse(p_kId, p_oArgs...);
        return swctNone;
    };
    // Reads the ".column" behind an alias that is already consumed. It logs its own message, so
    // the callers return swctNone without adding another.
    auto ReadDotted = [&](const WideString& p_wsAlias, const WideString& p_wsColumn) {
        WideString wsToken = PeekWideToken();
        if (wsToken != u"."sv) {
            FailWith(pmGuardIfExistsSelectFromWhereExpectedFoundInstead, p_wsAlias, wsToken);
            return false;
        }
        SkipWideToken();
        wsToken = ReadNamePartText();
        if (!SameText(wsToken, p_wsColumn)) {
            FailWith(pmGuardIfExistsSelectFromWhereExpectedFoundInstead2, p_wsAlias, p_wsColumn, wsToken);
            return false;
        }
        return true;
    };
    if (IsKeyword(wsWord, kwID)) {
        // = OBJECT_ID ( name ) AND then SYSSTAT & 0xf = n ) | OBJECTPROPERTY ( ID , 'Is...' ) = 1 |
        // XTYPE in (...) | TYPE = 'D'
        if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id", {u"=", u"OBJECT_ID", u"("}, wsError))
            return Fail(wsError);
        bool bUnicode = false;
        // Fills in the caller's object name; the "OBJECT_ID (" before it and the ")" after it are
        // matched separately so that they are counted.
        ParseObjectNameInSelect(p_oSQLObjectName, bUnicode);
        if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(...", {u")", u"AND"}, wsError))
            return Fail(wsError);
        const WideString wsNext = PeekWideToken();
        if (IsKeyword(wsNext, kwSYSSTAT)) {
            if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(...) AND",
                                 {u"SYSSTAT", u"&", u"0xf", u"="}, wsError))
                return Fail(wsError);
            // Passes over the number on the right of the comparison; any value is accepted.
            SkipWideToken();
            kResult = swctSysobjectsIDMatch;
        } else if (IsKeyword(wsNext, kwOBJECTPROPERTY)) {
            if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(...) AND",
                                 {u"OBJECTPROPERTY", u"(", u"ID", u","}, wsError))
                return Fail(wsError);
            const WideString wsProperty = ParseWideUnicodeConstant(bUnicode, true);
            bool bKnown = false;
            for (std::u16string_view wsName : c_aObjectProperties)
                if (SameText(wsProperty, u"'" + WideString(wsName) + u"'"))
                    bKnown = true;
            if (!bKnown)
                return FailWith(pmGuardObjectpropertyIdIsExpectedButFoundInstead, wsProperty);
            if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(...) AND OBJECTPROPERTY(...",
                                 {u")", u"=", u"1"}, wsError))
                return Fail(wsError);
            kResult = swctSysobjectsIDMatch;
        } else if (IsKeyword(wsNext, kwXTYPE)) {
            SkipWideToken();
            // The list is checked by ParseXTypeInList, which logs the details; here only a summary
            // is added. The kind stays swctNone in this branch even for a standard list.
            bool bStandard = true;
            ParseXTypeInList(bStandard);
            if (!bStandard)
                LogParse(pmXtypeClauseInvalid);
        } else if (IsKeyword(wsNext, kwTYPE)) {
            if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(...) AND", {u"TYPE", u"="},
                                 wsError))
                return Fail(wsError);
            const WideString wsType = ParseWideUnicodeConstant(bUnicode, true);
            // The comparison includes the quotes. 'D' is the one type accepted in this form.
            if (wsType != u"'D'"sv)
                return FailWith(pmGuardIfExistsSelectFromDboSysobjectsWhereIdObjectIdAndTy, wsType);
        } else {
            return FailWith(pmGuardIfExistsSelectFromDboSysobjectsWhereIdObjectIdAnd, wsNext);
        }
    } else if (IsKeyword(wsWord, kwNAME) || SameText(wsWord, u"parent_class_desc"sv)) {
        // This form has a parent_class_desc test in front of the name test; once it is consumed,
        // both forms share the reading of "= name" below.
        if (SameText(wsWord, u"parent_class_desc"sv)) {
            if (!MatchGuardWords(u"IF EXISTS(SELECT * FROM ??? WHERE PARENT_CLASS_DESC", {u"=", C}, wsError))
                return Fail(wsError);
            if (!MatchGuardWords(u"IF EXISTS(SELECT * FROM ??? WHERE PARENT_CLASS_DESC = '??\?'", {u"AND", u"NAME"}, wsError))
                return Fail(wsError);
        }
        const WideString wsEquals = PeekWideToken();
        if (wsEquals != u"="sv)
            return FailWith(pmGuardIfExistsSelectFromWhereNameExpectedButFoundInstead, wsEquals);
        SkipWideToken();
        if (PeekToken() == u"N"sv)
            SkipWideToken();
        // A test on the name alone gives no owner, so one already present in the object is
        // cleared.
        p_oSQLObjectName->SetOwnerNameAsWideString(WideString());
        p_oSQLObjectName->SetObjectNameAsWideString(ParseWideConstant(true, false));
        // Both words are looked at before any is consumed. An AND with another condition stays
        // unread, and ParseIfExistsGuard then reports the guard as not recognised.
        if (PeekNextToken().Is(kwAND) && IsWord(PeekNTokensWide(2), u"AND ISAPPROLE")) {
            if (!MatchGuardWords(u"IF EXISTS(SELECT * FROM ??? WHERE NAME = ...", {u"AND", u"ISAPPROLE", u"=", u"0"},
                                 wsError))
                return Fail(wsError);
            kResult = swctSysUsersMatch;
        }
    } else if (IsKeyword(wsWord, kwOBJECT_ID)) {
        if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM sys.... WHERE object_id", {u"=", u"OBJECT_ID", u"("}, wsError))
            return Fail(wsError);
        ParseObjectNameFromConstant(p_oSQLObjectName);
        if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM sys.... WHERE object_id = OBJECT_ID(...", {u")"}, wsError))
            return Fail(wsError);
        if (PeekNextToken().Is(kwAND)) {
            SkipWideToken();
            // Either a parent object or a list of types may follow. Both are checked for their
            // shape only, and their constants are not kept.
            if (IsWord(PeekToken(), u"parent_object_id")) {
                if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM sys.... WHERE object_id = OBJECT_ID(...) AND ",
                                     {u"parent_object_id", u"=", u"OBJECT_ID", u"(", C, u")"}, wsError))
                    return Fail(wsError);
            } else {
                if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM sys.... WHERE object_id = OBJECT_ID(...) AND ",
                                     {u"type", u"in", u"(", C}, wsError))
                    return Fail(wsError);
                while (PeekNextToken().IsOperator(u',')) {
                    if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM sys.... WHERE object_id = OBJECT_ID(...) AND type in (",
                                         {u",", C}, wsError))
                        return Fail(wsError);
                }
                const WideString wsClose = PeekWideToken();
                if (wsClose != u")"sv)
                    return FailWith(pmGuardIfExistsSelectFromSysWhereObjectIdObjectIdAndTypeIn, wsClose);
                SkipWideToken();
                // The ")" of the type list was consumed by SkipWideToken, while its "(" was
                // counted by MatchGuardWords, so the count is lowered by hand.
                --m_iGuardDepth;
            }
        }
    } else if (SameText(wsWord, u"c"sv)) {
        if (!ReadDotted(u"c", u"schema_id"))
            return swctNone;
        // The parentheses of this list balance, so the depth is the same after it as before. The
        // text between the two names may be any constant, and the full name behind the "=" is read
        // as an object name.
        if (!MatchGuardWords(u"IF EXISTS (SELECT * FROM sys.xml_schema_collections c, sys.schemas s WHERE c.schema_id ",
                             {u"=", u"s", u".", u"schema_id", u"AND", u"(", u"quotename", u"(", u"s", u".", u"name", u")",
                              u"+", C, u"+", u"quotename", u"(", u"c", u".", u"name", u")", u")", u"="},
                             wsError))
            return Fail(wsError);
        if (PeekToken() == u"N"sv)
            SkipWideToken();
        ParseObjectNameFromConstant(p_oSQLObjectName);
        kResult = swctSysSchemaIDMatch;
    } else if (SameText(wsWord, u"st"sv)) {
        if (!ReadDotted(u"st", u"name"))
            return swctNone;
        const WideString wsEquals = PeekWideToken();
        if (wsEquals != u"="sv)
            return FailWith(pmGuardIfExistsSelectFromSysTypesStJoinSysSchemasSsOnStSch, wsEquals);
        SkipWideToken();
        bool bUnicode = false;
        WideString wsName = ParseWideUnicodeConstant(bUnicode, true);
        // Cuts off the quotes: 'T1' has four characters, and substr(1, 2) leaves T1. The length
        // test keeps size() - 2 from wrapping round when the text is a single quote.
        if (wsName.size() >= 2 && wsName.front() == u'\'' && wsName.back() == u'\'')
            wsName = wsName.substr(1, wsName.size() - 2);
        p_oSQLObjectName->SetObjectNameAsWideString(wsName);
        // Built only after the name has been set, because the message quotes it.
        const WideString wsContext = ParseDetail(pmGuardIfExistsSelectFromSysTypesStJoinSysSchemasSsOnStSch2, p_oSQLObjectName->AsFullObjectNameWide());
        if (!MatchGuardWords(wsContext, {u"AND", u"ss", u".", u"name", u"="}, wsError))
            return Fail(wsError);
        WideString wsOwner = ParseWideUnicodeConstant(bUnicode, true);
        if (wsOwner.size() >= 2 && wsOwner.front() == u'\'' && wsOwner.back() == u'\'')
            wsOwner = wsOwner.substr(1, wsOwner.size() - 2);
        p_oSQLObjectName->SetOwnerNameAsWideString(wsOwner);
        kResult = swctSysTypeNameMatch;
    } else if (SameText(wsWord, u"ftc"sv)) {
        if (!ReadDotted(u"ftc", u"name"))
            return swctNone;
        const WideString wsEquals = PeekWideToken();
        if (wsEquals != u"="sv)
            return FailWith(pmGuardIfExistsSelectFromSysfulltextcatalogsFtcWhereFtcNam, wsEquals);
        SkipWideToken();
        if (PeekToken() == u"N"sv)
            SkipWideToken();
        ParseObjectNameFromConstant(p_oSQLObjectName);
        kResult = swctSysFTCNameMatch;
    } else {
        return FailWith(pmGuardIfExistsSelectFromWhereObjectIdParentClassDescExpec, wsWord);
    }
    // Closes the outer parenthesis if one was opened. When something else is next it stays open
    // and counted, and the caller takes the condition for one that goes on.
    if (bParen && PeekNextToken().IsOperator(u')')) {
        SkipWideToken();
        --m_iGuardDepth;
    }
    return kResult;
}

void TDBSQLParser::ParseSelectFromClause(TSQLTables* p_oFromTables) {
    bool bMore = true;
    while (bMore && !EndOfFile()) {
        // Another source is read only after a comma. A JOIN or a WHERE ends the loop unread and is
        // left to ParseSelect.
        bMore = false;
        WideString wsTable;
        if (!PeekNextToken().IsOperator(u':')) {
            TQVSQLObjectName oName;
            ParseObjectName(&oName);
            wsTable = oName.ObjectNameAsWideString();
            const WideString& wsOwner = oName.OwnerNameAsWideString();
            // The owner sys becomes part of the name and dbo is dropped: sys.objects stays
            // "sys.objects", dbo.sysobjects becomes "sysobjects". ParseSelect compares with these
            // forms. Any other owner is reported and left out of the name.
            if (SameText(wsOwner, u"sys"sv))
                wsTable = u"sys." + wsTable;
            else if (!wsOwner.empty() && !SameText(wsOwner, u"dbo"sv))
                LogParse(pmIfExistsSelectColsFromDboSysExpectedFoundInstead,
                         wsOwner);
        } else {
            SkipWideToken();
            if (PeekNextToken().IsOperator(u':')) {
                SkipWideToken();
                // A function behind :: is kept under its name with the colons, and its parameters
                // are read only to get past them.
                wsTable = u"::" + GetWideToken();
                std::vector<WideString> oParams;
                if (std::optional<TQVParseMessage> oError = ParseParameterList(true, oParams, true))
                    LogMessage(std::move(*oError));
            }
        }
        WideString wsAlias;
        const WideString wsNext = PeekWideToken();
        if (wsNext == u","sv) {
            SkipWideToken();
            bMore = true;
        } else if (IsGuardAliasWord(wsNext)) {
            wsAlias = ReadNamePartText();
            if (PeekNextToken().IsOperator(u',')) {
                SkipWideToken();
                bMore = true;
            }
        }
        // Both lists grow together, with an empty alias when there is none, so that their indexes
        // stay in step.
        p_oFromTables->Names().push_back(wsTable);
        p_oFromTables->Aliases().push_back(wsAlias);
    }
}

std::optional<TQVParseMessage> TDBSQLParser::ParseParameterList(bool p_bProcessEmbeddedQuotes,
                                                                std::vector<WideString>& p_oList,
                                                                bool p_bWithParentheses) {
    // Returns nothing on success and otherwise the message, unlogged, so that the caller decides
    // what to do with it. The constants are appended to p_oList, and those read before an error
    // stay in it. The parentheses consumed here are not counted in m_iGuardDepth.
    if (p_bWithParentheses) {
        const WideString wsOpen = PeekWideToken();
        if (wsOpen != u"("sv)
            return CataloguedMessage(pmGuardWhileParsingParametersExpectedButFoundInstead, {MessageArg(wsOpen)});
        SkipWideToken();
    }
    bool bComma = true;
    // Goes on only as long as a comma follows; the test for the end of the input stops a list that
    // breaks off after a comma.
    while (bComma && !EndOfFile()) {
        p_oList.push_back(ParseWideConstant(p_bProcessEmbeddedQuotes));
        bComma = PeekNextToken().IsOperator(u',');
        if (bComma)
            SkipWideToken();
    }
    if (p_bWithParentheses) {
        const WideString wsClose = PeekWideToken();
        if (wsClose != u")"sv)
            return CataloguedMessage(pmGuardWhileParsingParametersExpectedButFoundInstead2, {MessageArg(wsClose)});
        SkipWideToken();
    }
    return std::nullopt;
}

void TDBSQLParser::ParseXTypeInList(bool& p_bStandard) {
    // Stays true when IN or the "(" is missing, since those cases have a message of their own.
    // Only a Unicode constant that differs from the one expected sets it to false.
    p_bStandard = true;
    if (!ReadExpectedToken(kwIN, pmIfExistsUdfDefinitionAppearsNonStandardXtypeExpectedEnco4) ||
        !ReadExpectedOperator(u'(', pmIfExistsUdfDefinitionAppearsNonStandardXtypeExpectedEnco5))
        return;
    // The order counts: each constant is compared with the entry at its own position, so (N'IF',
    // N'FN', N'TF') is reported as not standard.
    static const char16_t* const c_aTypes[] = {u"'FN'", u"'IF'", u"'TF'"};
    WideString wsToken;  // the token after the last constant read
    for (int i = 0; i < 3; ++i) {
        bool bUnicode = false;
        const WideString wsConstant = ParseWideUnicodeConstant(bUnicode, true);
        if (bUnicode) {
            if (wsConstant != c_aTypes[i]) {
                p_bStandard = false;
                LogParse(pmIfExistsUdfDefinitionAppearsNonStandardXtypeConstantInva,
                         i, wsConstant);
            }
        } else {
            LogParse(pmIfExistsUdfDefinitionAppearsNonStandardXtypeUnicodeConst,
                     i, wsConstant);
        }
        wsToken = GetWideToken();
        if (wsToken == u","sv)
            continue;
        // A list may close early. (N'FN', N'IF') ends with i at 1, which is logged as incomplete
        // but leaves p_bStandard true.
        if (wsToken == u")"sv) {
            if (i < 2)
                LogParse(pmIfExistsUdfDefinitionAppearsNonStandardXtypeExpectedEnco);
            break;
        }
        // Any other token is reported, and the loop goes on with the next constant.
        LogParse(pmIfExistsUdfDefinitionAppearsNonStandardXtypeExpectedEnco2,
                 wsToken);
    }
    // Catches a list that goes on after its third constant: the last token read is then a comma,
    // not the closing parenthesis.
    if (wsToken != u")"sv)
        LogParse(pmIfExistsUdfDefinitionAppearsNonStandardXtypeExpectedEnco3,
                 wsToken);
}

// ---- the guarded block --------------------------------------------------------------------

void TDBSQLParser::ParseBlock(TParseState p_kParseState) {
    if (!PeekNextToken().Is(kwBEGIN)) {
        // Without a BEGIN the guard governs a single statement.
        ParseBlockStatement(p_kParseState, false);
        return;
    }
    SkipWideToken();
    // Every statement of the block is read whole, up to its END.
    while (!EndOfFile()) {
        const WideString wsToken = PeekWideToken();
        // A batch separator ends the block even when its END is missing, so the next batch is not
        // read as part of this one.
        if (wsToken.empty() || IsKeyword(wsToken, kwEND) || IsBatchSeparator(wsToken))
            break;
        if (wsToken == u";"sv) {
            SkipWideToken();
            continue;
        }
        ParseBlockStatement(p_kParseState, true);
    }
    if (PeekNextToken().Is(kwEND))
        SkipWideToken();
}

// One statement governed by a guard: a DROP (or the other statements such guards hold), a
// CREATE, or anything else, which is skipped up to GO or the END of its block.
void TDBSQLParser::ParseBlockStatement(TParseState p_kParseState, bool p_bInBlock) {
    const WideString wsToken = PeekWideToken();
    if (IsKeyword(wsToken, kwDROP) || IsKeyword(wsToken, kwIF)) {
        // An IF inside the guarded statement goes to the DROP readers too. False, because the DROP
        // or IF is still the next token.
        ParseGuardedDrop(*this, false, p_kParseState);
        return;
    }
    if (IsKeyword(wsToken, kwCREATE)) {
        SkipWideToken();
        ParseCreate(p_bInBlock, false);
        return;
    }
    // Up to GO, the END of the block it stands in or, in a block, the next DROP, CREATE or IF
    // (the block's next statement); a BEGIN ... END of its own is read whole. Parentheses
    // play no part: a ")" it did not open is read on as any other token.
    int iBlockDepth = 0;
    bool bFirst = true;
    ReadBalancedSpan(
        {.m_kGo = TQVSpanRules::goEnds, .m_bReadOnPastClose = true},
        [&](const TQVToken& p_oToken, int32_t) {
            // Inside a BEGIN ... END of its own, neither an END nor a DROP, CREATE or IF ends the
            // statement.
            if (iBlockDepth != 0)
                return false;
            if (p_oToken.Is(kwEND))
                return true;
            // Outside a block these words do not end the skip, so the text up to GO or an END
            // counts as one statement.
            return p_bInBlock && !bFirst && (p_oToken.Is(kwDROP) || p_oToken.Is(kwCREATE) || p_oToken.Is(kwIF));
        },
        [&](const TQVToken& p_oToken) {
            if (p_oToken.Is(kwBEGIN))
                ++iBlockDepth;
            else if (p_oToken.Is(kwEND))
                --iBlockDepth;
            bFirst = false;
        });
}

}  // namespace qv
