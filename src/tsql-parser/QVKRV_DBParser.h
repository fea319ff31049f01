// The T-SQL statement parser: turns one script file into the content of one compared side
// (schema objects, one operation per CREATE or DROP statement, extended properties, unknown
// and unsupported statements). The driver (main loop, first-keyword dispatch, CREATE
// dispatch, messages, the final pass over extended properties) is defined in
// QVKRV_DBParser_Driver.cpp; each statement family is defined in its own
// QVKRV_DBParser_<family>.cpp and declared once, below, in its bannered section.
//
// Bad SQL never raises: a reader logs a "Parse Error" line and the statement is skipped to
// the next GO, or a "Parse Warning" line, which changes nothing that was read. A statement
// read without an error goes on with the next statement of its batch. Exceptions of the
// tokenizer pass out unchanged.
//
// Adding a statement reader: declare it (public) in its family's section and define it in
// the family's .cpp; the driver calls it directly. The calls the driver makes (p_oObjectName
// and p_oOperation stay owned by the caller unless a reader's own comment says otherwise):
//   ParseCreateTable(TQVSQLObjectName*, TScriptOperation*, bool p_bExpectBlockEnd)
//   ParseCreateView / ParseCreateProcedure / ParseCreateTrigger / ParseCreateDefault /
//   ParseCreateFunction / ParseCreateType / ParseCreateRole / ParseCreateXmlSchemaCollection /
//   ParseCreateUser / ParseCreateAssembly / ParseCreateMessageType / ParseCreateQueue /
//   ParseCreateContract / ParseCreateService   (TQVSQLObjectName*, TScriptOperation*)
//   ParseCreateIndex(TQVSQLObjectName*, TScriptOperation*, bool p_bClustered, bool p_bUnique)
//   ParseCreateXmlIndex(TQVSQLObjectName*, TScriptOperation*, bool p_bPrimaryXmlIndex)
//   ParseCreateRule(TQVSQLObjectName*, TScriptOperation*, bool p_bEmbeddedString)
//   ParseCreateSchema(TQVSQLObjectName*, TScriptOperation*, bool p_bAuthorizationOnly)
//   ParseCreateFullTextIndex(TScriptOperation*)
//   ParseIf(), ParseAlter(), ParseExec(bool p_bExpectBlockEnd), ResolveDeferredBindings()
//   ParseDrop(bool p_bDropProcessed, TParseState, std::unique_ptr<TScriptOperation>&,
//             std::unique_ptr<TQVSQLObjectName>&)
//     (takes what it keeps out of the two; whatever is left is freed by the caller, also
//     when ParseDrop raises)
//   ParseObjectName(TQVSQLObjectName*), ParseWideBracketsText()
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "QVKRV_CompareOptions.h"
#include "QVKRV_ParseMessages.h"
#include "QVKRV_Parser.h"
#include "QVText.h"

namespace qv {

class TDBStructure;
class TQVSQLObjectName;
class TQVStringList;
class TScriptOperation;
class TSQLSetOptions;
class TQVSQLExtendedProperty;

// State handed from the guard readers to the guarded-block reader and on to ParseDrop.
enum TParseState { psNone,
                   psIfExistsSysobjs,
                   pfIfObjectID };

// What an IF EXISTS query tests, by its FROM table and WHERE condition.
enum TSelectClauseType {
    sctNone,
    sctSelectSysobjIDMatch,
    sctSelectSystypesNameMatch,
    sctSelectSysUsersNameMatch,
    sctSelectSysDotParentClassDesc,
    sctSelectSysDotObjectID,
    sctSelectSysDotObjAndParentObjID,
    sctSelectSysDotObjWhereSchemaID,
    sctSelectSysDatabasesNameMatch
};
enum TSelectWhereClauseType {
    swctNone,
    swctSysobjectsIDMatch,
    swctSysUsersMatch,
    swctSysSchemaIDMatch,
    swctSysTypeNameMatch,
    swctSysFTCNameMatch
};

// A binding met before the object it binds; the EXEC readers derive their records from it
// and ResolveDeferredBindings resolves them after the last statement.
class TQVDeferredScriptObjectInfo {
public:
    virtual ~TQVDeferredScriptObjectInfo() = default;
};

// One parser per script file, used once: Create, BeginParse, SetDBStructure,
// ParseWholeScript, EndParse, then read Messages, ContainsUnicodeChars,
// DisabledConstraintsFound and ExcludedObjects before freeing it. Its messages die with it.
class TDBSQLParser : public TQVParser {
public:
    explicit TDBSQLParser(TQVCustomLineReaderWriter* p_oTextFile = nullptr);
    ~TDBSQLParser() override;

    void BeginParse(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                    const TSetIntProc& p_pSetMax, bool& p_bUnicode) override;
    void SetDBStructure(TDBStructure* p_oDBStructure) { m_oDBStructure = p_oDBStructure; }
    // The reading settings of this parse (the options' start values until set).
    void SetOptions(const TQVCompareSettings& p_oSettings) { m_oOptions = p_oSettings; }
    void SetOptions(const TQVCompareOptions& p_oOptions) { m_oOptions = std::make_shared<const TQVCompareOptions>(p_oOptions); }
    const TQVCompareOptions& Options() const { return *m_oOptions; }
    TDBStructure* DBStructure() const { return m_oDBStructure; }
    void ParseWholeScript(const TSetIntProc& p_pSetPos, const TSetIntProc& p_pSetMax,
                          bool p_bFilterSystemTables);

    // ---- driver
    // One statement, from its first token.
    void ParseSQLCommand();
    // A CREATE statement whose word CREATE has been read. p_bExpectBlockEnd: it stands inside
    // BEGIN ... END; p_bEmbeddedString: inside a quoted string of an EXEC.
    void ParseCreate(bool p_bExpectBlockEnd, bool p_bEmbeddedString);
    // CREATE SEQUENCE, SYNONYM, AGGREGATE, SPATIAL INDEX, COLUMNSTORE INDEX, DATABASE, LOGIN,
    // STATISTICS, PARTITION FUNCTION / SCHEME and the keys and certificates: kinds the model
    // does not hold. The words after CREATE are read when the statement is one of them; it is
    // then passed over to its batch's end, recorded as unsupported and named in a warning, and
    // the result is true.
    bool SkipCreateNotHeld(const WideString& p_wsKindWord);
    // A database's name as written after CREATE or ALTER DATABASE, a sqlcmd variable
    // $(name) included.
    WideString ReadDatabaseNameText();
    void IgnoreParseComments();
    bool IgnoreParseComment();
    // Skips the rest of the statement to the next GO and records it as an unknown object.
    void IgnoreParseUnknownSQLCommand();
    // Consumes tokens until the next token is GO (not consumed), empty, or the file ends.
    void IgnoreParseSQLCommand();
    // Consumes what a statement that ends before its batch left unread (a ";", an option the
    // reader did not know), up to the next token that begins a statement, GO, or the end;
    // inside BEGIN ... END (p_bStopAtBlockEnd) also up to END.
    void SkipToNextStatement(bool p_bStopAtBlockEnd);
    // Consumes tokens until the next token is GO, END (not consumed), empty, or the end.
    void SkipToBlockEnd();
    // Passes over statements that hold no schema (INSERT, UPDATE, BEGIN TRAN, ...) up to the
    // next CREATE, ALTER or DROP of the batch, GO, or the end: those three words are reserved,
    // so none stands inside such a statement (GRANT, DENY and REVOKE, whose permissions they
    // name, are not passed over this way), and what follows them is read.
    void SkipToSchemaStatement();
    void ParseSet();

    // ---- messages
    // Keeps the message, at the line reached (or the one m_iMessageLine names) and the column
    // of the construct being read when that begins on the same line.
    void LogMessage(TQVParseMessage p_oMessage);
    // While one lives, the messages logged are about the construct (a statement, a statement
    // inside a guard or a string, a character) that begins at the place given, by default at
    // the token last read or peeked; the one before is in force again when it ends.
    class TConstructScope {
    public:
        explicit TConstructScope(TDBSQLParser& p_oParser) : TConstructScope(p_oParser, p_oParser.LastTokenPlace()) {}
        TConstructScope(TDBSQLParser& p_oParser, const TQVTokenPlace& p_oStart)
            : m_oParser(p_oParser), m_oOuter(p_oParser.m_oConstructStart) {
            p_oParser.m_oConstructStart = p_oStart;
        }
        ~TConstructScope() { m_oParser.m_oConstructStart = m_oOuter; }
        TConstructScope(const TConstructScope&) = delete;
        TConstructScope& operator=(const TConstructScope&) = delete;

    private:
        TDBSQLParser& m_oParser;
        TQVTokenPlace m_oOuter;
    };
    // The column on line p_iLine where the construct being read begins; 0 when it begins on
    // another line, or none is known.
    int32_t ConstructColumnOn(int32_t p_iLine) const {
        return m_oConstructStart.m_iLine == p_iLine ? m_oConstructStart.m_iColumn : 0;
    }
    // Logs the catalogue's message p_kId at its severity, its %s and %d filled from p_oArgs
    // (texts and integers, as MessageArg takes them); the line and column go beside it.
    template <class... TArgs>
    void LogParse(TQVParseMessageId p_kId, const TArgs&... p_oArgs) {
        LogCatalogued(p_kId, {MessageArg(p_oArgs)...});
    }
    // Names and tables SQL Server refuses, as warnings.
    void WarnOfLongName(const WideString& p_wsName);
    // The name for the object a CREATE reader makes: the statement's own name when the reader
    // was handed that one (the statement and its object then hold one name), else a copy.
    static std::shared_ptr<class TQVSQLObjectName> NameForObject(const class TQVSQLObjectName* p_oObjectName,
                                                                 const class TScriptOperation* p_oOperation);
    void WarnOfTableServerRefuses(const class TQVSQLTable& p_oTable);
    // Reads the next token; when it is not the keyword p_kExpected (or the operator character
    // p_cExpected), logs the message p_kMessage with p_oArgs and then the token, and gives false.
    template <class... TArgs>
    bool ReadExpectedToken(TQVKeyword p_kExpected, TQVParseMessageId p_kMessage, const TArgs&... p_oArgs) {
        return ExpectedTokenRead(GetNextToken().Is(p_kExpected), p_kMessage, p_oArgs...);
    }
    template <class... TArgs>
    bool ReadExpectedOperator(char16_t p_cExpected, TQVParseMessageId p_kMessage, const TArgs&... p_oArgs) {
        return ExpectedTokenRead(GetNextToken().IsOperator(p_cExpected), p_kMessage, p_oArgs...);
    }
    template <class... TArgs>
    bool ExpectedTokenRead(bool p_bExpected, TQVParseMessageId p_kMessage, const TArgs&... p_oArgs) {
        if (!p_bExpected)
            LogParse(p_kMessage, p_oArgs..., WideString(LastToken().Text()));
        return p_bExpected;
    }
    // Messages made elsewhere (the model's), each at the line and column as LogMessage sets them.
    void LogMessages(const std::vector<TQVParseMessage>& p_aMessages);
    // The message p_iIndex as a line of the message log.
    WideString GetErrorText(int32_t p_iIndex) const;
    const std::vector<TQVParseMessage>& Messages() const { return m_aMessages; }
    int32_t ErrorCount() const { return static_cast<int32_t>(m_aMessages.size()); }
    // The messages of error severity logged so far (warnings not counted): a reading is
    // successful when it logged none.
    int32_t ParseErrorCount() const { return m_iParseErrorCount; }

    // ---- state shared by the readers
    // Takes the name over.
    void SetExistsSQLObjectName(std::unique_ptr<TQVSQLObjectName> p_oExistsSQLObjectName);
    TQVSQLObjectName* GetExistsSQLObjectName() const { return m_oExistsSQLObjectName.get(); }
    TSQLSetOptions* GetSQLSetOptions() const { return m_oSQLSetOptions.get(); }
    TSQLSetOptions* SQLSetOptions() const { return m_oSQLSetOptions.get(); }
    // Takes the holder over.
    void SetSQLSetOptions(std::unique_ptr<TSQLSetOptions> p_oSQLSetOptions);
    void ToggleQuoteState() { m_bInQuotes = !m_bInQuotes; }
    void ProcessQuoteInQuote() { m_bQuoteInQuote = !m_bQuoteInQuote; }
    bool InQuotes() const { return m_bInQuotes; }
    bool QuoteInQuote() const { return m_bQuoteInQuote; }
    bool DisabledConstraintsFound() const { return m_bDisabledConstraintsFound; }
    // Statements read other than SET, USE and PRINT, whether or not they gave an object.
    int32_t StatementsRead() const { return m_iStatementsRead; }
    // Statements read but not one object from them (the project's exclusions count as read,
    // and so do statements kept as not compared).
    bool StatementsGaveNoObject() const;
    // How a file without a byte-order mark was read, in words ("UTF-8 without a byte-order
    // mark"); empty for ASCII and for a file with a mark.
    const WideString& EncodingDescription() const { return m_wsEncodingDescription; }
    // The full names of the objects the rules of Options() kept out of this parse, each once
    // (ignoring case), in the order met; emptied when ParseWholeScript starts.
    const std::vector<WideString>& ExcludedObjects() const { return m_aExcludedObjects; }
    void SetDisabledConstraintsFound(bool p_bValue) { m_bDisabledConstraintsFound = p_bValue; }
    bool FilterSystemObjects() const { return m_bFilterSystemObjects; }
    std::vector<std::unique_ptr<TQVDeferredScriptObjectInfo>>& DeferredScriptObjects() {
        return m_oDeferredScriptObjects;
    }

    // Logs the lines that hold characters beyond the ANSI range, when the options ask for it,
    // up to 50 lines and one closing warning.
    void DoUnicodeCharFound(const WideString& p_wsLine, int32_t p_iLineNumber,
                            int32_t p_iCharIndex) override;

    // ---- names and constants
    // Constants: the tokenizer's constant with its outer quotes kept, or with both flags.
    WideString ParseWideConstant(bool p_bProcessEmbeddedQuotes);
    WideString ParseWideConstant(bool p_bProcessEmbeddedQuotes, bool p_bPreserveOutsideQuotes);
    // A double-quoted name (one token) gives its content and a count of 1; any other token
    // itself and 0.
    WideString ParseWideQuote(int32_t& p_iQuoteCount);
    // One name part read token by token; p_wsDelimiter becomes "[]", a double quote or empty.
    void ReadNamePart(WideString& p_wsDelimiter, WideString& p_wsPart);
    WideString ReadNamePartText();
    // A string constant's content when a single quote follows, else a name part.
    WideString ParseNameOrString();
    // Up to four dotted parts, assigned from the right; the server part only with four.
    void ParseObjectName(class TQVSQLObjectName* p_oObjectName);
    // The same from the content of a string constant, as in OBJECT_ID(N'[dbo].[x]').
    void ParseObjectNameFromConstant(class TQVSQLObjectName* p_oObjectName);
    // Owner and object from a quoted constant 'owner.name'; any other constant changes nothing
    // and gives false. p_bUnicode tells whether the constant had the N prefix.
    bool ParseObjectNameInSelect(class TQVSQLObjectName* p_oSQLObjectName, bool& p_bUnicode);
    // One name part exactly as written, its brackets or double quotes removed. Afterwards the
    // tokenizer reports the whitespace that stood before the name, not before its end.
    WideString ParseWideBrackets(bool& p_bBracketed, bool& p_bQuoted);
    WideString ParseWideBracketsText();
    // ON / TEXTIMAGE_ON / FILESTREAM_ON clauses in any order; true when one was read. The
    // first two outputs are emptied first, the third only set.
    // p_pPartitionColumn, when given, takes the column of ON scheme(column); the column is read
    // either way.
    bool ParseOnDeviceWide(WideString& p_wsDevice, WideString& p_wsTextImageDevice,
                           WideString& p_wsFileStreamDevice, WideString* p_pPartitionColumn = nullptr);

    // A FROM item of a view: a table-valued function call, whose text (read by the view
    // family's ReadFunctionCallText) goes to p_wsFunction, or an object name.
    void ParseObjectNameOrFunctionCall(class TQVSQLObjectName* p_oObjectName, WideString& p_wsFunction);
    // One select-list item of a view: the column reference into p_oColumnName, the text of the
    // function calls around it (the column written as "[-col-]") into p_wsColFunction; a
    // subquery's sources go to the view, and a source named dtproperties sets p_bRefsSysTable.
    void ParseWideColObjectName(class TQVSQLColumnName* p_oColumnName, WideString& p_wsColFunction,
                                class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    // After the "(" of a subquery, up to its matching ")".
    void ScanSubquerySources(class TQVSQLView* p_oView, bool& p_bRefsSysTable);

protected:
    WideString ReadBracketedNamePart();
    WideString ReadQuotedNamePart();
    WideString ReadQuotedNameTokens();

public:
    // ---- data types, procedures, functions
    // The data type at the current position into p_oType (a type, column or parameter). With
    // p_bComputed nothing is read and the type is "<Computed>".
    void ParseDataType(bool p_bComputed, class TQVSQLType* p_oType);
    // After CREATE FUNCTION and the name; the function is added to the database in every case.
    void ParseCreateFunction(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    // After CREATE PROC[EDURE] and the name; the procedure is added in every case. A numbered
    // procedure (p;2) gives p_oObjectName the numbered object name as well.
    void ParseCreateProcedure(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    // (ALTER PROCEDURE is read as CREATE PROCEDURE is; see ParseAlter.)
    void ParseProcedureDefinition(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    // RETURNS NULL ON NULL INPUT of a function, after the word RETURNS.
    void ParseReturnsNullOnNullInput(class TQVSQLFunction* p_oFunction);
    // The tokens from the next one up to GO (not taken) or the end, joined by one blank where
    // whitespace stood: the body text that routines are compared by. The text stays valid
    // until the next call.
    WideStringView ReadBodyTokenText();

protected:
    bool FoldTypeSynonym(WideStringView& p_wsKeyword, class TQVSQLType* p_oType);
    void ParseTypeSize(WideStringView p_wsKeyword, class TQVSQLType* p_oType, bool p_bAllowMax);
    void ParseTypePrecisionScale(WideStringView p_wsKeyword, class TQVSQLType* p_oType);
    void ParseXmlTypeArguments(class TQVSQLType* p_oType);
    void ParseOtherTypeArguments(class TQVSQLType* p_oType);
    void ReadFunctionDefinition(class TQVSQLFunction* p_oFunction);
    std::unique_ptr<class TQVSQLType> ParseFunctionResult(bool& p_bInline);
    void ParseFunctionOptions(class TQVSQLFunction* p_oFunction);
    void ParseProcedureParams(class TQVSQLStoredProc* p_oProc);
    void SkipToRoutineAs();
    WideString ParseProcedureOptions(class TQVSQLStoredProc* p_oProc);

public:
    // ---- columns and constraints
    // A column definition: the column, then its default or constraint clause. The first
    // constraint clause fills p_oConstraint, made then (most columns have none), and sets
    // p_bConstraintReturned (which the caller initialises). With p_pFurtherConstraints every further clause of the column is read as
    // well (a CHECK and a PRIMARY KEY, a DEFAULT and a REFERENCES, NOT NULL between them) and
    // the further constraints are appended there; without it one clause is read.
    bool ParseWideField(const WideString& p_wsTableName, class TQVSQLField* p_oField,
                        std::unique_ptr<class TDBConstraint>& p_oConstraint, bool& p_bConstraintReturned,
                        std::vector<std::unique_ptr<class TDBConstraint>>* p_pFurtherConstraints = nullptr);
    // One column or parameter: name, [AS] type and the rest. The caller knows which it reads,
    // so every column is not asked its class.
    void ParseDBVar(class TQVSQLField* p_oField);
    void ParseDBVar(class TQVSQLParam* p_oParam);
    void ParseDBVarOf(class TQVSQLType* p_oVar, class TQVSQLField* p_pField, class TQVSQLParam* p_pParam);
    // '...' or N'...'; only a capital N is the prefix (p_bUnicode), and it is not returned.
    WideString ParseWideUnicodeConstant(bool& p_bUnicode, bool p_bProcessEmbeddedQuotes);
    WideString ParseWideUnicodeConstantAsIs(bool& p_bUnicode);
    // name [ASC|DESC] [, ...] into the list; the closing parenthesis is left to the caller.
    void ParseIndexColumnList(std::vector<std::unique_ptr<class TQVSQLConstraintField>>& p_oList);
    // One constraint clause; always true. Named (p_bUnnamed false): CONSTRAINT and the name
    // come first; unnamed: the keyword itself, and the constraint gets a made-up name.
    // p_bHandleDefaultContraints allows DEFAULT ... FOR (ALTER TABLE); p_bInFieldDefintion
    // marks a column's constraint (a bare REFERENCES, a single unparenthesised WITH option).
    bool ParseWideConstraint(const WideString& p_wsTableName, class TQVSQLConstraint* p_oConstraint,
                             bool p_bHandleDefaultContraints, bool p_bUnnamed, bool p_bInFieldDefintion);
    // The WITH options of a constraint or index; WITH is the next token.
    void ParseIndexWithOptions(class TQVSQLConstraint* p_oConstraint, bool p_bMultiple);
    // The value expression of a DEFAULT, enclosing parentheses removed.
    void ParseDefaultWideValue(WideString& p_wsDefaultValue);
    void ParseCascadeActions(class TQVSQLConstraint* p_oConstraint);
    void ParseNotForReplication(class TQVSQLConstraint* p_oConstraint);
    // Consumes ";" tokens while they follow; true when any was consumed.
    bool SkipSemicolons();

protected:
    // What an IDENTITY or ROWGUIDCOL clause said; the seed and increment as written.
    struct TQVIdentityClause {
        bool m_bIdentity = false;
        bool m_bRowGuid = false;
        bool m_bNotForReplication = false;
        bool m_bNotNull = false;
        WideString m_wsSeed;
        WideString m_wsIncrement;
    };
    WideString ParseComputedExpression(class TQVSQLField* p_oField);
    WideString ParseCollateClause();
    void ParseIdentityClause(TQVIdentityClause& p_oClause);
    void ApplyIdentityClause(class TQVSQLField* p_oField, const TQVIdentityClause& p_oClause);
    void ParseColumnNullability(class TQVSQLField* p_oField, bool p_bReadDefault);
    // SPARSE, COLUMN_SET FOR ALL_SPARSE_COLUMNS, GENERATED ALWAYS AS ..., ENCRYPTED WITH
    // (...) or MASKED WITH (...): appended to the column's clause text. False, with nothing
    // read, when the next token starts none of them.
    bool ParseColumnClause(class TQVSQLField* p_oField);
    // "(" ... ")" with its nested parentheses, one blank where whitespace stood between two
    // tokens (none before a comma), comments left out.
    WideString ReadParenthesisedText();
    // p_oConstraint is made when the clause is a constraint, unless a clause before made it.
    void ParseFieldClause(const WideString& p_wsTableName, class TQVSQLField* p_oField,
                          std::unique_ptr<class TDBConstraint>& p_oConstraint, bool& p_bConstraintReturned);
    void ParseConstraintColumns(class TQVSQLConstraint* p_oConstraint, bool p_bSortOrder,
                                TQVParseMessageId p_kMessage);
    void ParseKeyConstraint(class TQVSQLConstraint* p_oConstraint, bool p_bInFieldDefinition);
    void ParseHashKeyword(class TQVSQLConstraint* p_oConstraint);
    void RejectKeyWithoutColumns(class TQVSQLConstraint* p_oConstraint);
    void SkipPastCloseParenthesis();
    void ParseForeignKey(class TQVSQLConstraint* p_oConstraint, bool p_bForeign, bool p_bInFieldDefinition);
    void ParseForeignKeyReference(class TQVSQLConstraint* p_oConstraint, bool p_bInFieldDefinition);
    void ParseCheckConstraint(class TQVSQLConstraint* p_oConstraint, bool p_bInFieldDefinition);
    void ParseDefaultConstraint(class TQVSQLConstraint* p_oConstraint, bool p_bHandleDefaultContraints);

public:
    // ---- CREATE TABLE
    // After CREATE TABLE and the name. p_bExpectBlockEnd: the statement stands inside
    // BEGIN ... END, so END may follow it.
    void ParseCreateTable(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation,
                          bool p_bExpectBlockEnd);
    // "(" item, item ... ")" into the table; nothing when the next token is not "(".
    void ParseTableItems(class TQVSQLTable* p_oTable);
    // One table item and, with p_bExpectSeparator, the "," or ")" after it (")" or anything
    // else sets p_bEnded; a GO is left unread). A column comes back in p_oField, a table
    // constraint or a column's first constraint in p_oConstraint; with p_pFurtherConstraints
    // a column's further constraints are appended there. p_wsTableName is what
    // TableNameForConstraints gives for the table the item belongs to. With p_pTable, a
    // PERIOD FOR SYSTEM_TIME item is read into that table.
    void ParseTableItem(const WideString& p_wsContext, bool p_bExpectSeparator,
                        std::unique_ptr<class TDBConstraint>& p_oConstraint,
                        std::unique_ptr<class TQVSQLField>& p_oField, bool& p_bEnded,
                        const WideString& p_wsTableName,
                        std::vector<std::unique_ptr<class TDBConstraint>>* p_pFurtherConstraints = nullptr,
                        class TQVSQLTable* p_pTable = nullptr);

    // The text of the first error logged since the message list held p_iMessagesBefore
    // lines, and in p_wsLine the line it names.
    WideString FirstErrorSince(int32_t p_iMessagesBefore, WideString& p_wsLine) const;
    // A table (or a table type's table) whose definition logged an error since then keeps
    // that error as its unread clause, and a further error names it.
    void RefuseUnreadTable(class TQVSQLTable* p_oTable, const WideString& p_wsKind,
                           const class TQVSQLObjectName* p_oName, int32_t p_iMessagesBefore);
    // PERIOD FOR SYSTEM_TIME (start, end) as a table item.
    void ParsePeriodItem(class TQVSQLTable* p_pTable);
    // INDEX name [UNIQUE] [[NON]CLUSTERED] [HASH] (columns) ... as a table item.
    void ParseTableIndexItem(class TDBConstraint* p_oConstraint);
    // WITH ( option, ... ) after a table's definition, as its text.
    WideString ParseTableOptions();

protected:
    // The object part of a table's name, or its simple name (the result table of a
    // function): what the made-up names of its unnamed constraints are made from. The text
    // is the name's own (an empty one for a table without a name).
    static const WideString& TableNameForConstraints(const class TQVSQLTable* p_oTable);
    void AddTableConstraint(class TQVSQLTable* p_oTable, std::unique_ptr<class TDBConstraint> p_oConstraint);
    // What one table item gave (each part may be empty) goes to the table, constraints
    // through AddTableConstraint.
    void AddTableItem(class TQVSQLTable* p_oTable, std::unique_ptr<class TQVSQLField> p_oField,
                      std::unique_ptr<class TDBConstraint> p_oConstraint,
                      std::vector<std::unique_ptr<class TDBConstraint>>& p_oFurther);

public:
    // ---- CREATE INDEX
    // After CREATE [UNIQUE] [CLUSTERED|NONCLUSTERED] INDEX and the name: ON table (columns)
    // then INCLUDE, WITH and ON <filegroup> in any order. The index goes to its table or view
    // and the statement's text to the supplementary text of that object's CREATE operation.
    void ParseCreateIndex(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation,
                          bool p_bClustered, bool p_bUnique);
    // After CREATE [PRIMARY] XML INDEX and the name: ON table (column) [USING XML INDEX name
    // [FOR VALUE|PATH|PROPERTY]] [WITH (...)].
    void ParseCreateXmlIndex(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation,
                             bool p_bPrimaryXmlIndex);
    // INCLUDE [(] columns [)]; INCLUDE is the next token.
    void ParseIncludeColumns(class TQVSQLConstraint* p_oConstraint);
    // WITH option, option ... of a view; WITH is the next token.
    void ParseViewWithOptions(class TQVSQLView* p_oView);

protected:
    // ON table of an index statement (p_wsStatement names it in the message); false, with
    // the message logged, when ON is missing.
    bool ParseIndexOnTable(const WideString& p_wsStatement, class TQVSQLObjectName* p_oTableName);
    // Hands the index to its table or view and the statement's text to that object's CREATE
    // operation; without the table or view, or without an index, logs why.
    void AttachIndexToTableOrView(const WideString& p_wsStatement, const class TQVSQLObjectName& p_oTableName,
                                  const class TQVSQLObjectName& p_oIndexName,
                                  std::unique_ptr<class TDBConstraint> p_oIndex);

public:
    // ---- views
    // After CREATE VIEW and the name. The view is added to the structure and linked to the
    // operation, unless it reads dtproperties while system objects are filtered.
    void ParseCreateView(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    // One query (a view's, a derived table's or a common table expression's) from its first
    // word; every table source met goes to the view. p_bRefsSysTable is set when a source of
    // this query itself is dtproperties.
    void ParseViewQuery(class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    // WITH name [(columns)] AS ( query ), WITH read; fills the view's common table expression.
    void ParseCommonTableExpression(class TQVSQLView* p_oView);
    // The name and column list of the expression; false when the column list was broken.
    bool ParseCTEHeader(class TQVSQLView* p_oView);
    // [WITH] ( hint ) after a table source; nothing is read when neither follows.
    void ParseTableHint();
    bool ReadTableHintList(WideString& p_wsFirstHint, WideString& p_wsFound);
    // name[.name...]( ... ) read as one text without blanks: a table-valued function call.
    WideString ReadFunctionCallText();
    // Not a reserved word, begins with a letter and holds no parenthesis.
    static bool IsAliasWord(WideStringView p_wsWord);
    static bool IsLockHint(const WideString& p_wsWord);
    // The text in square brackets when p_bBracketed, in double quotes when p_bQuoted.
    static WideString GetWideQuotedText(const WideString& p_wsText, bool p_bBracketed, bool p_bQuoted);

protected:
    // The steps of the query walk; each reader sets the next step.
    enum TViewQueryStep : uint8_t {
        vqsQueryStart = 1,
        vqsSelectListNext = 2,
        vqsSelectList = 3,
        vqsFromCheck = 4,
        vqsTableSources = 5,
        vqsClauseDispatch = 6,
        vqsOrderByBody = 7,
        vqsGroupByBody = 8,
        vqsWhereBody = 9,
        vqsEndOfQuery = 10,
    };
    void ParseSelectList(TViewQueryStep& p_kStep);
    void ParseTableSources(TViewQueryStep& p_kStep, class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    void ParseTableSource(class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    void ParseDerivedTable(class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    // The column names an alias gives a derived table or a function result: AS t (a, b).
    bool SkipAliasColumnList();
    int ParseJoinKind();
    void ParseJoinTail(TViewQueryStep& p_kStep, class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    void ParseJoinConditions(class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    void ParseJoinComparison(class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    void ParseJoinColumnReference(class TQVSQLView* p_oView, bool& p_bRefsSysTable);
    void ParseViewClause(TViewQueryStep& p_kStep, const WideString& p_wsWord, class TQVSQLView* p_oView);
    void SkipViewClauseBody(TViewQueryStep& p_kStep);

public:
    // ---- ALTER
    // After ALTER: ALTER PROCEDURE (FUNCTION, VIEW, TRIGGER) defines the module, in place of
    // one the script created before; ALTER TABLE changes a table the script created; ALTER
    // ROLE ... ADD or DROP MEMBER changes a role's members; any other ALTER is kept as an
    // unsupported statement and named in a warning.
    void ParseAlter();
    // ALTER INDEX name ON table ...: an index's state, which the model does not hold.
    void SkipAlterIndex();
    // p_iAlterEnd: the length of the statement's text with the word ALTER, just read.
    void ParseAlterModule(int p_iAlterEnd);
    void ParseAlterRole();
    void SkipAlterNotHeld();
    // A warning that p_wsWhat, read in the statement, is not compared.
    void WarnNotCompared(const WideString& p_wsWhat);
    // The statement read (its text so far, leading comments left out) kept with the table of
    // that name, for a rebuild of the table to write again; nothing when the script has no
    // such table.
    void KeepTableStatement(const TQVSQLObjectName& p_oTable, bool p_bBinding);
    void ReadExecuteAsNotCompared(const WideString& p_wsObject);
    // One item of ALTER TABLE ... ADD; true when the list has ended.
    bool ParseAlterTableAddItem(class TQVSQLTable* p_oTable, const class TQVSQLObjectName* p_oTableName,
                                const WideString& p_wsTableName, bool p_bNoCheck = false);
    // CHECK / NOCHECK CONSTRAINT ...; false when the next word is neither.
    // ALTER TABLE t [WITH {CHECK | NOCHECK}] {CHECK | NOCHECK} CONSTRAINT {ALL | name [, ...]}:
    // the named constraints (every FOREIGN KEY and CHECK for ALL) are switched on or off.
    bool ParseCheckNoCheckConstraint(const WideString& p_wsTableName, bool& p_bNoCheck,
                                     std::vector<WideString>& p_aNames, bool& p_bAll);
    // One column definition for ADD (p_bAdd) or ALTER COLUMN.
    void ParseAlterColumn(bool p_bAdd, class TQVSQLTable* p_oTable, const class TQVSQLObjectName* p_oTableName);
    void DropTableColumn(class TQVSQLTable* p_oTable, const WideString& p_wsColumnName);

protected:
    // The CREATE operation that made this very object (not merely one of the same name).
    class TScriptOperation* GetCreateOperationOf(const class TQVSQLBaseObject* p_oObject) const;
    void ParseAlterTable();
    void DropTableConstraint(class TQVSQLTable* p_oTable, const WideString& p_wsConstraintName);
    // p_iWith: -1 without WITH, 0 WITH CHECK, 1 WITH NOCHECK.
    void SetConstraintsState(class TQVSQLTable* p_oTable, const std::vector<WideString>& p_aNames, bool p_bAll,
                             bool p_bDisable, int p_iWith);

public:
    // ---- EXEC and system procedures
    // After EXEC or EXECUTE: hands the statement to the reader of the system procedure named;
    // inside BEGIN ... END (p_bExpectBlockEnd) an END that follows is read as well.
    void ParseExec(bool p_bExpectBlockEnd);
    // The procedure readers; each starts after the procedure name (ParseExecParens after the
    // "(" of EXEC ( ... )).
    void ParseExecSPAddType();
    void ParseExecSPBindRule();
    void ParseExecSPBindDefault();
    void ParseExecParens();
    void ParseExecStringParens();
    // The literal that comes next (an N'...' one only when p_bUnicodeOnly) read as the
    // statement it holds when that is a CREATE, else passed over; false, with nothing read,
    // when no such literal comes next.
    bool ReadCreateInLiteral(bool p_bUnicodeOnly);
    // Consumes tokens up to and with the ")" that closes the last of p_iDepth open
    // parentheses (with none open: the next token, or the whole group it opens); stops
    // before GO and at the end.
    void SkipToClosingParenthesis(int p_iDepth);
    void ParseExecSPFullTextDatabase();
    void ParseExecSPDropRole();
    void ParseExecSPAddRoleMember();
    void ParseExecSPExecuteSQL();
    void ParseExecSPAddExtendedProp();
    void ParseExecSPRename();
    // An argument list (@name = value, value, ...) into p_oParams; values unquoted. A name
    // given twice is logged as an error of the call; its first value holds.
    void ParseExecParameters(const WideString& p_wsProcName, class TQVSQLParams& p_oParams);
    // p_bFound: the next token is the parameter name (consumed, with the "=" after it). False
    // when the "=" is missing: p_wsErrorFormat was logged and the statement skipped to GO.
    bool ParseOptionalNamedParameter(const WideString& p_wsParamName, TQVParseMessageId p_kMessage,
                                     bool& p_bFound);
    // Hands every binding met before its rule or default to it, once the script is read;
    // one message per binding whose rule or default never came.
    void ResolveDeferredBindings();

protected:
    // Each takes the binding over: handed to the rule or default named, else freed (and the
    // reference emptied) after a message (the not-found one only with p_bReport).
    void BindRuleNow(std::unique_ptr<class TQVSQLRuleBinding>& p_oBinding, const WideString& p_wsRuleName,
                     bool p_bReport);
    void BindUDDTDefaultNow(std::unique_ptr<class TQVSQLUDDTRef>& p_oRef, const WideString& p_wsDefaultName,
                            bool p_bReport);
    void BindColumnDefaultNow(std::unique_ptr<class TQVSQLTableColumnRef>& p_oRef,
                              const WideString& p_wsDefaultName, bool p_bReport);
    // Whether the text was a valid object name; p_oRule / p_oDefault is the object found or null.
    bool FindRuleByText(const WideString& p_wsRuleName, class TQVSQLRule*& p_oRule);
    bool FindDefaultByText(const WideString& p_wsDefaultName, class TQVSQLDefault*& p_oDefault);
    void LogMissingArgument(const WideString& p_wsProcName, const class Exception& p_oError);
    // Reads the arguments of the procedure p_wsProcName and gives the one named
    // p_wsParamName, else the first; false, with the missing argument logged, when there is
    // none.
    bool ReadNamedOrFirstArgument(const WideString& p_wsProcName, const WideString& p_wsParamName,
                                  WideString& p_wsValue);

public:
    // ---- rules, defaults, triggers
    // After CREATE RULE and the name. p_bEmbeddedString: the statement stands inside a string
    // of an EXEC whose quotes are still open; the rule's text ends at the closing quote.
    void ParseCreateRule(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation,
                         bool p_bEmbeddedString);
    // After CREATE DEFAULT and the name.
    void ParseCreateDefault(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    // After CREATE TRIGGER and the name.
    void ParseCreateTrigger(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);

    // ---- DROP
    // A DROP statement (after DROP when p_bDropProcessed) or, inside a guard, one of the
    // statements guards hold (DROP, ALTER TABLE ... DROP CONSTRAINT, DISABLE TRIGGER, IF,
    // EXEC sp_droptype / dbo.sp_fulltext_catalog / sys.sp_dropextendedproperty). A drop
    // operation made takes p_oOperation (a new one when it is empty) and the filled
    // p_oSQLObjectName over and goes to the structure; p_oSQLObjectName is then a copy of the
    // guard's object name with psIfExistsSysobjs, else empty. DROP INDEX empties p_oOperation.
    void ParseDrop(bool p_bDropProcessed, TParseState p_kParseState, std::unique_ptr<TScriptOperation>& p_oOperation,
                   std::unique_ptr<TQVSQLObjectName>& p_oSQLObjectName);
    // The ON clause of DROP INDEX: removes the index from its table.
    void ParseDropIndexOnClause(const TQVSQLObjectName* p_oSQLObjectName);
    void ParseDropAlter();
    // DISABLE or ENABLE TRIGGER { name [, ...] | ALL } ON { table | DATABASE | ALL SERVER }:
    // the triggers the script created get that state.
    void ParseDisable();
    // After { DISABLE | ENABLE } TRIGGER: the names (or ALL) of the triggers on p_oTable, or,
    // with p_oTable null, up to and with the ON clause.
    void ParseTriggerStateNames(bool p_bDisable, const class TQVSQLObjectName* p_oTable);
    // EXEC sp_settriggerorder @triggername, @order, @stmttype [, @namespace]
    void ParseExecSPSetTriggerOrder();

    // ---- further CREATE kinds
    // After CREATE <kind> and the name. Types, schemas, roles and XML schema collections are
    // added to the structure and linked to p_oOperation; the other kinds are only checked.
    void ParseCreateType(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    // p_bAuthorizationOnly: AUTHORIZATION came right after SCHEMA (a schema without a name).
    void ParseCreateSchema(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation,
                           bool p_bAuthorizationOnly);
    void ParseCreateRole(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    void ParseCreateXmlSchemaCollection(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    void ParseCreateUser(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    void ParseCreateAssembly(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    void ParseCreateMessageType(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    void ParseCreateQueue(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    void ParseCreateContract(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);
    void ParseCreateService(class TQVSQLObjectName* p_oObjectName, class TScriptOperation* p_oOperation);

protected:
    // "=" ON or OFF of a queue option; p_wsLabel begins each message.
    void ParseQueueOnOffOption(const WideString& p_wsLabel);
    // AUTHORIZATION owner, when the next word is AUTHORIZATION; the owner, else empty.
    WideString ParseOptionalAuthorization();

public:
    // ---- IF and existence guards
    // After IF: the guard is recognised by its shape (never evaluated) and the statement it
    // guards is read with the ordinary readers. A guard of a shape not known here gives a
    // "Parse Warning" and its statement is still read where a reader for it exists.
    void ParseIf();
    void ParseIfExistsGuard();
    void ParseIfObjectID();
    void ParseIfMicrosoftVersion();
    void ParseIfNot();
    // [BEGIN] CREATE / EXEC / EXECUTE after a guard.
    void ParseGuardedStatement();
    // The query of an IF EXISTS, from SELECT to the end of its WHERE clause; sets the
    // existence-check name when the query's shape is known.
    TSelectClauseType ParseSelect(class TQVSQLObjectName* p_oSQLObjectName);
    void ParseSelectCols(class TSQLColumns* p_oSelectColumns);
    TSelectWhereClauseType ParseSelectWhereClause(class TQVSQLObjectName* p_oSQLObjectName);
    void ParseSelectFromClause(class TSQLTables* p_oFromTables);
    void ParseXTypeInList(bool& p_bStandard);
    // Consumes the words while the next token matches each (ignoring case); on the first
    // mismatch (left unconsumed) p_wsError and p_iFailedIndex tell which word failed.
    bool ParseExactWideSQL(const WideString& p_wsContext, const std::vector<WideString>& p_aWords,
                           WideString& p_wsError, int32_t& p_iFailedIndex);
    // The statement or BEGIN ... END block governed by an IF EXISTS guard.
    void ParseBlock(TParseState p_kParseState);
    // Constants separated by ","; with p_bWithParentheses the list stands in "(" and ")",
    // and the message of a parenthesis missing is given back, never logged.
    std::optional<TQVParseMessage> ParseParameterList(bool p_bProcessEmbeddedQuotes, std::vector<WideString>& p_oList,
                                                      bool p_bWithParentheses);

protected:
    void ParseIfFullTextServiceProperty();
    void ParseIfNotLogin();
    void ParseIfNotSysUsers();
    void ParseIfNotDbo(const WideString& p_wsFirst, const WideString& p_wsMatchError);
    void ParseIfNotSys(const WideString& p_wsMatchError);
    void ParseIfNotListExtendedProperty(bool p_bNameRead);
    void ParseIfNotSysCatalog(const WideString& p_wsCatalog);
    // One guard shape: words, with c_wsGuardConstant standing for a constant; keeps
    // m_iGuardDepth, the parentheses of the guard still open.
    bool MatchGuardWords(const WideString& p_wsContext, const std::vector<WideString>& p_aWords,
                         WideString& p_wsError);
    // The guard's shape is not known: warns, skips the rest of the condition and reads the
    // statement after it.
    void GuardNotRecognised(const WideString& p_wsDetail, bool p_bExists);
    // MatchGuardWords, and on a mismatch GuardNotRecognised (as for IF NOT EXISTS); false
    // then, and the caller gives up on the guard.
    bool MatchGuardOrReadOn(const WideString& p_wsContext, const std::vector<WideString>& p_aWords);
    void SkipRestOfGuard();
    // [BEGIN] then CREATE, EXEC, EXECUTE, ALTER or DROP; false when none of them follows.
    bool ReadAnyGuardedStatement();
    void ParseBlockStatement(TParseState p_kParseState, bool p_bInBlock);
    void AddUnsupportedStatement(const WideString& p_wsName);
    int32_t m_iGuardDepth = 0;

public:
    // ---- full-text
    // After CREATE FULLTEXT INDEX; the index goes to its table's index list.
    void ParseCreateFullTextIndex(class TScriptOperation* p_oOperation);
    // The clauses after CREATE FULLTEXT CATALOG name; the catalog is always added to the
    // structure and linked to p_oOperation when one is given.
    void ParseCreateFullTextCatalog(const class TQVSQLObjectName* p_oName, class TScriptOperation* p_oOperation);
    void ParseFullTextIndexColumns(class TQVSQLFullTextIndex* p_oIndex);
    void ParseFullTextIndexOn(class TQVSQLFullTextIndex* p_oIndex);
    void ParseFullTextIndexWith(class TQVSQLFullTextIndex* p_oIndex);

    // ---- end of the statement families

    // LogParse's work: the text formatted, logged as its severity says.
    void LogCatalogued(TQVParseMessageId p_kId, const std::vector<TQVMessageArg>& p_oArgs);
    // The catalogue's text p_kId (a detail that other messages carry) with its %s and %d filled
    // from p_oArgs, as LogParse fills a message's.
    template <class... TArgs>
    static WideString ParseDetail(TQVParseMessageId p_kId, const TArgs&... p_oArgs) {
        return FormatMessageText(ParseMessageEntry(p_kId).m_wsText, {MessageArg(p_oArgs)...});
    }

private:
    std::vector<TQVParseMessage> m_aMessages;
    std::unique_ptr<TQVSQLObjectName> m_oExistsSQLObjectName;
    TDBStructure* m_oDBStructure = nullptr;
    TQVCompareSettings m_oOptions = DefaultCompareSettings();
    std::unique_ptr<TSQLSetOptions> m_oSQLSetOptions;
    bool m_bInQuotes = false;
    bool m_bQuoteInQuote = false;
    bool m_bDisabledConstraintsFound = false;
    bool m_bFilterSystemObjects = false;
    int32_t m_iStatementsRead = 0;
    int32_t m_iObjectStatements = 0;
    WideString m_wsEncodingDescription;
    int32_t m_iLastErrorLine = -1;
    int32_t m_iParseErrorCount = 0;
    int32_t m_iUnicodeCharErrorCount = 0;
    std::vector<std::unique_ptr<TQVDeferredScriptObjectInfo>> m_oDeferredScriptObjects;
    std::vector<WideString> m_aExcludedObjects;
    TQVTokenPlace m_oConstructStart;  // see TConstructScope
    // Where each pending extended property's statement begins: what is said of the property
    // once the whole script is read stands there, not at the script's end.
    std::unordered_map<const TQVSQLExtendedProperty*, TQVTokenPlace> m_oPropertyPlaces;
    // Not 0: the line messages are logged at, in place of the reader's (see m_oPropertyPlaces).
    int32_t m_iMessageLine = 0;
    WideString m_wsScratchBody;  // ReadBodyTokenText's buffer

    void AddExcludedObject(const WideString& p_wsFullName);
    void FinishStatement(int32_t p_iStartLine, int32_t p_iStartColumn, int32_t p_iEndLine);
    void AttachExtendedProperties();
};

}  // namespace qv
