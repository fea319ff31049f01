// The T-SQL statement parser: turns one script file into the content of one compared side
// (schema objects, one operation per CREATE or DROP statement, extended properties, unknown
// and unsupported statements). The driver (main loop, first-keyword dispatch, CREATE
// dispatch, messages, the final pass over extended properties) is defined in
// QVKRV_DBParser_Driver.cpp; each statement family is defined in its own
// QVKRV_DBParser_<family>.cpp and declared once, below, in its bannered section.
//
// Bad SQL never raises: a reader logs a "Parse Error" or "Parse Warning" line and the
// statement is skipped to the next GO. Exceptions of the tokenizer pass out unchanged.
//
// Adding a statement reader: declare it (public) in its family's section with the signature
// the driver calls, and define it in the family's .cpp. The driver finds the declaration at
// compile time; until a reader is declared, its statement is skipped to the next GO. The
// calls the driver makes (p_oObjectName and p_oOperation stay owned by the caller unless a
// reader's own comment says otherwise):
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
//   ParseObjectName(TQVSQLObjectName*), ParseWideBrackets(bool&, bool&)
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "QVKRV_Parser.h"
#include "QVText.h"

namespace qv {

class TDBStructure;
class TQVSQLObjectName;
class TQVStringList;
class TScriptOperation;
class TSQLSetOptions;

// State handed from the guard readers to the guarded-block reader and on to ParseDrop.
enum TParseState { psNone, psIfExistsSysobjs, pfIfObjectID };

// A binding met before the object it binds; the EXEC readers derive their records from it
// and ResolveDeferredBindings resolves them after the last statement.
class TQVDeferredScriptObjectInfo {
public:
    virtual ~TQVDeferredScriptObjectInfo() = default;
};

// One parser per script file, used once: Create, BeginParse, SetDBStructure,
// ParseWholeScript, EndParse, then read Errors, ContainsUnicodeChars and
// DisabledConstraintsFound before freeing it. Errors and its message objects die with it.
class TDBSQLParser : public TQVParser {
public:
    explicit TDBSQLParser(TQVCustomLineReaderWriter* p_oTextFile = nullptr);
    ~TDBSQLParser() override;

    void BeginParse(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                    const TSetIntProc& p_pSetMax, bool& p_bUnicode) override;
    void SetDBStructure(TDBStructure* p_oDBStructure) { m_oDBStructure = p_oDBStructure; }
    TDBStructure* DBStructure() const { return m_oDBStructure; }
    void ParseWholeScript(const TSetIntProc& p_pSetPos, const TSetIntProc& p_pSetMax,
                          bool p_bFilterSystemTables);

    // ---- driver
    // One statement, from its first token.
    void ParseSQLCommand();
    // A CREATE statement whose word CREATE has been read. p_bExpectBlockEnd: it stands inside
    // BEGIN ... END; p_bEmbeddedString: inside a quoted string of an EXEC.
    void ParseCreate(bool p_bExpectBlockEnd, bool p_bEmbeddedString);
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
    void ParseSet();

    // ---- messages
    // "<kind>: "<text>" (line: <n>)", its object a TQVMessageLogInfo with the same n.
    void LogMessage(const WideString& p_sMessageType, const WideString& p_wsMessageText);
    void LogParseErrorWide(const WideString& p_wsError);
    void LogParseWarningWide(const WideString& p_wsWarning);
    // Wide formatting of %s (a WideString argument) and %d (an integer argument); the
    // arguments are never read as formats themselves.
    template <class... TArgs>
    void LogParseErrorWideFmt(const WideString& p_wsFormat, const TArgs&... p_oArgs) {
        LogParseErrorWide(FormatWide(p_wsFormat, {FormatArg(p_oArgs)...}));
    }
    template <class... TArgs>
    void LogParseWarningWideFmt(const WideString& p_wsFormat, const TArgs&... p_oArgs) {
        LogParseWarningWide(FormatWide(p_wsFormat, {FormatArg(p_oArgs)...}));
    }
    void LogParseErrorsWide(const TQVStringList& p_oErrors);
    WideString GetErrorText(int32_t p_iIndex) const;
    const TQVStringList& Errors() const { return *m_oErrors; }
    int32_t ErrorCount() const;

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

    // ---- data types, procedures, functions

    // ---- columns and constraints

    // ---- CREATE TABLE

    // ---- CREATE INDEX

    // ---- views

    // ---- ALTER

    // ---- EXEC and system procedures

    // ---- rules, defaults, triggers

    // ---- DROP

    // ---- further CREATE kinds

    // ---- IF and existence guards

    // ---- full-text

    // ---- end of the statement families

    // One argument of the message formatting: a text or an integer.
    struct TFormatArg {
        bool m_bIsInt = false;
        long long m_iValue = 0;
        WideString m_wsValue;
    };
    static TFormatArg FormatArg(const WideString& p_wsValue) { return {false, 0, p_wsValue}; }
    static TFormatArg FormatArg(const char16_t* p_wsValue) { return {false, 0, WideString(p_wsValue)}; }
    static TFormatArg FormatArg(long long p_iValue) { return {true, p_iValue, {}}; }
    static TFormatArg FormatArg(int p_iValue) { return {true, p_iValue, {}}; }
    static TFormatArg FormatArg(unsigned p_iValue) { return {true, p_iValue, {}}; }
    static TFormatArg FormatArg(long p_iValue) { return {true, p_iValue, {}}; }
    static TFormatArg FormatArg(size_t p_iValue) { return {true, static_cast<long long>(p_iValue), {}}; }
    // %s takes the next argument's text, %d its number (a text argument prints as itself,
    // a number under %s prints in decimal), %% is one percent sign; a directive without an
    // argument stays as written.
    static WideString FormatWide(const WideString& p_wsFormat, const std::vector<TFormatArg>& p_oArgs);

private:
    std::unique_ptr<TQVStringList> m_oErrors;
    std::unique_ptr<TQVSQLObjectName> m_oExistsSQLObjectName;
    TDBStructure* m_oDBStructure = nullptr;
    std::unique_ptr<TSQLSetOptions> m_oSQLSetOptions;
    bool m_bInQuotes = false;
    bool m_bQuoteInQuote = false;
    bool m_bDisabledConstraintsFound = false;
    bool m_bFilterSystemObjects = false;
    int32_t m_iLastErrorLine = -1;
    int32_t m_iUnicodeCharErrorCount = 0;
    std::vector<std::unique_ptr<TQVDeferredScriptObjectInfo>> m_oDeferredScriptObjects;

    void FinishStatement(int32_t p_iStartLine, int32_t p_iEndLine);
    void AttachExtendedProperties();
};

}  // namespace qv
