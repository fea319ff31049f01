// The statement parser's driver: the main loop over a script, the first-keyword dispatch,
// the CREATE dispatch by object kind, skipping, the message list and the final pass that
// attaches extended properties to their objects.
#include "QVKRV_DBParser.h"

#include <algorithm>
#include <optional>
#include <array>
#include <string_view>
#include <typeinfo>

#include "QVKRV_Classes.h"
#include "QVKRV_DBParser_Keywords.h"
#include "QVKRV_ParseMessages.h"
#include "QVSQLUtil_Common.h"
#include "QVTextFile.h"
#include "QVWideStd.h"
#include "QVWideStringList.h"
#include "QVWordTable.h"

namespace qv {

using namespace std::string_view_literals;

namespace {

// The CREATE kinds, in the order of the kind list.
enum TCreateKind {
    ckTable,
    ckView,
    ckProcedure,
    ckProc,
    ckIndex,
    ckTrigger,
    ckRule,
    ckDefault,
    ckUnique,
    ckClustered,
    ckNonClustered,
    ckFunction,
    ckType,
    ckSchema,
    ckXml,
    ckPrimary,
    ckRole,
    ckUser,
    ckAssembly,
    ckFullText,
    ckMessage,
    ckQueue,
    ckContract,
    ckService,
    ckNone
};

struct TCreateKindInfo {
    std::u16string_view m_wsWord;
    TScriptOperationTargetType m_kTargetType;
    std::u16string_view m_wsUnsupportedLabel;  // empty: the kind is held by the model
};

constexpr std::array<TCreateKindInfo, ckNone> c_aCreateKinds = {{
    {u"TABLE", sotTable, u""},
    {u"VIEW", sotView, u""},
    {u"PROCEDURE", sotProcedure, u""},
    {u"PROC", sotProcedure, u""},
    {u"INDEX", sotIndex, u""},
    {u"TRIGGER", sotTrigger, u""},
    {u"RULE", sotRule, u""},
    {u"DEFAULT", sotDefault, u""},
    {u"UNIQUE", sotIndex, u""},
    {u"CLUSTERED", sotIndex, u""},
    {u"NONCLUSTERED", sotIndex, u""},
    {u"FUNCTION", sotFunction, u""},
    {u"TYPE", sotUDT, u""},
    {u"SCHEMA", sotSchema, u""},
    {u"XML", sotXmlSchemaCollection, u""},
    {u"PRIMARY", sotXmlIndex, u""},
    {u"ROLE", sotRole, u""},
    {u"USER", sotUser, u""},
    {u"ASSEMBLY", sotAssembly, u"Create Assembly: "},
    {u"FULLTEXT", sotFullTextIndex, u""},
    {u"MESSAGE", sotMessageType, u"Create Message Type: "},
    {u"QUEUE", sotQueue, u"Create Queue: "},
    {u"CONTRACT", sotContract, u"Create Contract: "},
    {u"SERVICE", sotService, u"Unknown: "},
}};

TCreateKind LookUpCreateKind(const WideString& p_wsWord) {
    static const TQVWordTable<TCreateKind> s_oTable = [] {
        TQVWordTable<TCreateKind> oTable;
        for (size_t i = 0; i < c_aCreateKinds.size(); ++i)
            oTable.Add(c_aCreateKinds[i].m_wsWord, static_cast<TCreateKind>(i));
        return oTable;
    }();
    const TCreateKind* pKind = s_oTable.Find(p_wsWord);
    return pKind != nullptr ? *pKind : ckNone;
}

bool IsIndexKind(TCreateKind p_kKind) {
    return p_kKind == ckIndex || p_kKind == ckUnique || p_kKind == ckClustered ||
           p_kKind == ckNonClustered || p_kKind == ckPrimary;
}

// Runs the reader of one CREATE kind; the words before the object name are already read.
void RunCreateReader(TDBSQLParser& p, TCreateKind p_kKind, TQVSQLObjectName* n, TScriptOperation* o,
                     bool p_bExpectBlockEnd, bool p_bEmbeddedString, bool p_bClustered, bool p_bUnique,
                     bool p_bFlag) {
    switch (p_kKind) {
        case ckTable: p.ParseCreateTable(n, o, p_bExpectBlockEnd); return;
        case ckView: p.ParseCreateView(n, o); return;
        case ckProcedure:
        case ckProc: p.ParseCreateProcedure(n, o); return;
        case ckIndex:
        case ckUnique:
        case ckClustered:
        case ckNonClustered: p.ParseCreateIndex(n, o, p_bClustered, p_bUnique); return;
        case ckTrigger: p.ParseCreateTrigger(n, o); return;
        case ckRule: p.ParseCreateRule(n, o, p_bEmbeddedString); return;
        case ckDefault: p.ParseCreateDefault(n, o); return;
        case ckFunction: p.ParseCreateFunction(n, o); return;
        case ckType: p.ParseCreateType(n, o); return;
        case ckSchema: p.ParseCreateSchema(n, o, p_bFlag); return;
        case ckXml: p.ParseCreateXmlSchemaCollection(n, o); return;
        case ckPrimary: p.ParseCreateXmlIndex(n, o, p_bFlag); return;
        case ckRole: p.ParseCreateRole(n, o); return;
        case ckUser: p.ParseCreateUser(n, o); return;
        case ckAssembly: p.ParseCreateAssembly(n, o); return;
        case ckFullText: p.ParseCreateFullTextIndex(o); return;
        case ckMessage: p.ParseCreateMessageType(n, o); return;
        case ckQueue: p.ParseCreateQueue(n, o); return;
        case ckContract: p.ParseCreateContract(n, o); return;
        case ckService: p.ParseCreateService(n, o); return;
        case ckNone: return;
    }
}

}  // namespace

bool IsStatementKeyword(TQVKeyword p_kKeyword) {
    switch (p_kKeyword) {
        case kwCREATE:
        case kwALTER:
        case kwDROP:
        case kwEXEC:
        case kwEXECUTE:
        case kwSET:
        case kwIF:
            return true;
        default:
            return false;
    }
}

bool IsDataStatementWord(TQVKeyword p_kKeyword) {
    switch (p_kKeyword) {
        case kwINSERT:
        case kwUPDATE:
        case kwDELETE:
        case kwSELECT:
        case kwMERGE:
        case kwTRUNCATE:
        case kwPRINT:
        case kwDBCC:
        case kwDECLARE:
        case kwBEGIN:
        case kwCOMMIT:
        case kwROLLBACK:
        case kwRAISERROR:
            return true;
        default:
            return false;
    }
}

// ---- lifetime -----------------------------------------------------------------------------

TDBSQLParser::TDBSQLParser(TQVCustomLineReaderWriter* p_oTextFile)
    : TQVParser(p_oTextFile),
      m_oSQLSetOptions(std::make_unique<TSQLSetOptions>()) {}

TDBSQLParser::~TDBSQLParser() = default;

void TDBSQLParser::BeginParse(const WideString& p_sFileName, const TSetIntProc& p_pSetPos,
                              const TSetIntProc& p_pSetMax, bool& p_bUnicode) {
    TQVParser::BeginParse(p_sFileName, p_pSetPos, p_pSetMax, p_bUnicode);
    m_bDisabledConstraintsFound = false;
    m_iStatementsRead = m_iObjectStatements = 0;
    m_wsEncodingDescription.clear();
    const auto* oTextFile = dynamic_cast<const TQVTextFile*>(LineReader());
    if (oTextFile == nullptr)
        return;
    // No script holds a NUL byte: read as text, such a file would yield nothing and pass for an
    // empty schema.
    if (oTextFile->HoldsNulBytes())
        throw EInOutError(u"Cannot read file \"" + p_sFileName +
                          u"\". It is not a text file: it holds NUL bytes (binary data, or UTF-16 "
                          u"without its byte-order mark)");
    // A byte-order mark says the encoding itself; without one it was chosen by the bytes, which
    // the user is told when they were not plain ASCII.
    if (!oTextFile->HasByteOrderMark())
        m_wsEncodingDescription = oTextFile->EncodingDescription();
}

bool TDBSQLParser::StatementsGaveNoObject() const {
    return m_iStatementsRead > 0 && m_iObjectStatements == 0 && m_oDBStructure != nullptr &&
           m_oDBStructure->GetUnsupportedCount() == 0 && m_oDBStructure->GetUnknownCount() == 0;
}

void TDBSQLParser::SetExistsSQLObjectName(std::unique_ptr<TQVSQLObjectName> p_oExistsSQLObjectName) {
    m_oExistsSQLObjectName = std::move(p_oExistsSQLObjectName);
}

void TDBSQLParser::SetSQLSetOptions(std::unique_ptr<TSQLSetOptions> p_oSQLSetOptions) {
    m_oSQLSetOptions = std::move(p_oSQLSetOptions);
    if (!m_oSQLSetOptions)
        m_oSQLSetOptions = std::make_unique<TSQLSetOptions>();
}

// ---- main loop ----------------------------------------------------------------------------

void TDBSQLParser::ParseWholeScript(const TSetIntProc& p_pSetPos, const TSetIntProc&,
                                    bool p_bFilterSystemTables) {
    if (m_oDBStructure == nullptr)
        throw EQVInternalError(u"ParseWholeScript called without a structure to fill");
    m_aExcludedObjects.clear();
    m_oPropertyPlaces.clear();
    m_iMessageLine = 0;
    m_bFilterSystemObjects = p_bFilterSystemTables;
    SetAccumulateText(true);
    m_bInQuotes = false;
    m_bQuoteInQuote = false;
    ClearBlockContainsUnicode();
    m_oConstructStart = {};

    // Each pass reads one statement or one GO, so every pass consumes at least one token and
    // the loop ends at the end of the input.
    bool bTokenFound = true;
    while (!EndOfFile() && bTokenFound) {
        Text().SetLength(0);
        const TQVToken& oToken = PeekNextToken();
        const WideStringView wsToken = oToken.Text();
        bTokenFound = !wsToken.empty();
        if (oToken.IsGo()) {
            SkipWideToken();
        } else if (!wsToken.empty()) {
            const TConstructScope oStatement(*this);
            m_oDBStructure->SetOperationAdded(false);
            if (!IsKeyword(wsToken, kwSET) && !IsKeyword(wsToken, kwUSE) && !IsKeyword(wsToken, kwPRINT) &&
                wsToken != u";"sv)
                ++m_iStatementsRead;
            const int32_t iStartLine = LineCount();
            const int32_t iStartColumn = ConstructColumnOn(iStartLine);
            try {
                ParseSQLCommand();
            } catch (const EQVParseError&) {
                throw;  // misuse of the tokenizer, not bad SQL
            } catch (const EQVInternalError&) {
                throw;
            } catch (const Exception& e) {
                // Bad SQL that a reader did not expect: reported, and reading goes on
                // with the next batch.
                while (EmbeddedStringLevel() > 0)
                    CloseEmbeddedLiteral();
                LogParse(pmStatementCouldNotRead, e.Message());
                IgnoreParseSQLCommand();
            }
            if (p_pSetPos)
                p_pSetPos(LineCount());
            const int32_t iEndLine = LineCount();
            if (m_oDBStructure->OperationAdded()) {
                ++m_iObjectStatements;
                FinishStatement(iStartLine, iStartColumn, iEndLine);
            }
        }
        ClearBlockContainsUnicode();
    }

    AttachExtendedProperties();
    ResolveDeferredBindings();
    SetAccumulateText(false);
}

namespace {

// A module's text as written is its statement's text: both hold the one copy. The module
// also keeps the QUOTED_IDENTIFIER and ANSI_NULLS settings the script had stated before it,
// as the server keeps them with the module.
void SetVerbatimText(TQVSQLBaseObject* p_oObject, const TQVSharedText& p_oText, const TSQLSetOptions& p_oSettings) {
    // Tables, the most common statements, hold no module text: known without three casts
    // that fail.
    if (p_oObject == nullptr || typeid(*p_oObject) == typeid(TQVSQLTable))
        return;
    TQVModuleTexts* oModule = nullptr;
    if (auto* oRoutine = dynamic_cast<TQVSQLProcBase*>(p_oObject))
        oModule = oRoutine;
    else if (auto* oView = dynamic_cast<TQVSQLView*>(p_oObject))
        oModule = oView;
    else if (auto* oTrigger = dynamic_cast<TQVSQLTrigger*>(p_oObject))
        oModule = oTrigger;
    if (oModule == nullptr)
        return;
    oModule->SetVerbatimText(p_oText);
    oModule->SetCreationSettings(p_oSettings.StatedQuotedIdentifier(), p_oSettings.StatedAnsiNulls());
}

// The text without blanks and line breaks at either end, as TrimWide gives it.
WideStringView TrimmedView(WideStringView p_wsText) {
    std::size_t n = p_wsText.size();
    while (n > 0 && IsWhiteChar(p_wsText[n - 1])) --n;
    std::size_t i = 0;
    while (i < n && IsWhiteChar(p_wsText[i])) ++i;
    return p_wsText.substr(i, n - i);
}

}  // namespace

void TDBSQLParser::AddExcludedObject(const WideString& p_wsFullName) {
    for (const WideString& ws : m_aExcludedObjects)
        if (SameText(ws, p_wsFullName))
            return;
    m_aExcludedObjects.push_back(p_wsFullName);
}

// The statement just read added an operation: keep it with its lines and text, or, when the
// project's rules of this comparison exclude its object, drop it and list the object as
// excluded.
void TDBSQLParser::FinishStatement(int32_t p_iStartLine, int32_t p_iStartColumn, int32_t p_iEndLine) {
    TScriptOperation* oOperation = m_oDBStructure->GetLastOperation();
    const TQVSQLObjectName* oName = oOperation->GetObjectName();
    static const WideString s_wsNoName;
    const WideString& wsObjectName = oName != nullptr ? oName->ObjectNameAsWideString() : s_wsNoName;
    if (!m_oOptions->m_oObjectRules.IsObjectIncluded(oName != nullptr ? oName->OwnerNameAsWideString() : s_wsNoName,
                                                     wsObjectName)) {
        AddExcludedObject(oName != nullptr ? oName->AsFullObjectNameWide() : wsObjectName);
        m_oDBStructure->RemoveLastOperation();
        return;
    }
    oOperation->SetStartLine(p_iStartLine);
    oOperation->SetStartColumn(p_iStartColumn);
    oOperation->SetEndLine(p_iEndLine);
    oOperation->SetContainsUnicodeChars(BlockContainsUnicode());
    // Trimmed of blanks and line breaks at both ends; made once, straight from the builder.
    const TQVSharedText oText(TrimmedView(Text().View()));
    SetVerbatimText(oOperation->GetScriptedObjectRef(), oText, *m_oSQLSetOptions);
    oOperation->SetSQLText(std::make_unique<TSQLText>(oText));
}

// ---- first-keyword dispatch ---------------------------------------------------------------

namespace {

// The statement's text from its first word: the comments before it are no part of it.
WideString WithoutLeadingComments(const WideString& p_wsText) {
    std::size_t i = 0;
    const std::size_t n = p_wsText.size();
    while (i < n) {
        if (IsWhiteChar(p_wsText[i])) {
            ++i;
        } else if (p_wsText.compare(i, 2, u"--") == 0) {
            while (i < n && p_wsText[i] != u'\n') ++i;
        } else if (p_wsText.compare(i, 2, u"/*") == 0) {
            // Block comments nest, as the tokenizer reads them.
            const std::size_t iEnd = BlockCommentEnd(p_wsText, i);
            if (iEnd == WideString::npos) break;  // never closed
            i = iEnd;
        } else {
            break;
        }
    }
    return TrimWide(p_wsText.substr(std::min(i, n)));
}

}  // namespace

void TDBSQLParser::ParseSQLCommand() {
    IgnoreParseComments();
    const WideString wsToken = GetWideToken();
    // The command word, looked up once for the many words it is tried against.
    const TQVKeyword kCommand = LookUpKeyword(wsToken);
    const int32_t iErrorsBefore = ParseErrorCount();
    const bool bTriggerState =
        (kCommand == kwDISABLE || kCommand == kwENABLE) && PeekNextToken().Is(kwTRIGGER);
    const bool bKnown = kCommand == kwIF || kCommand == kwALTER || kCommand == kwEXEC ||
                        kCommand == kwEXECUTE || kCommand == kwDROP || bTriggerState;
    if (kCommand == kwIF) {
        ParseIf();
    } else if (kCommand == kwSET) {
        ParseSet();
        SkipToNextStatement(false);
    } else if (kCommand == kwCREATE) {
        ParseCreate(false, false);
    } else if (kCommand == kwALTER) {
        ParseAlter();
    } else if (kCommand == kwEXEC || kCommand == kwEXECUTE) {
        ParseExec(false);
    } else if (bTriggerState) {
        SkipWideToken();
        ParseTriggerStateNames(kCommand == kwDISABLE, nullptr);
    } else if (kCommand == kwDROP) {
        // Whatever ParseDrop does not keep is freed here, also when it raises.
        auto oName = std::make_unique<TQVSQLObjectName>();
        auto oOperation = std::make_unique<TScriptOperation>();
        ParseDrop(true, psNone, oOperation, oName);
    } else if (IsBatchSeparator(wsToken) || wsToken == u";"sv) {
        // A separator, or the terminator of a statement that ended before its batch.
    } else if (kCommand == kwGRANT || kCommand == kwDENY || kCommand == kwREVOKE) {
        // GRANT CREATE TABLE, DENY ALTER ON ...: their permissions are named by those words.
        // The model holds no permissions: the statement is named as not compared.
        IgnoreParseSQLCommand();
        WideString wsWhat = WithoutLeadingComments(Text().ToWideString());
        wsWhat = TrimWide(wsWhat.substr(0, wsWhat.find_first_of(u"\r\n")));
        wsWhat = TrimWide(wsWhat.substr(std::min(wsWhat.size(), wsToken.size())));
        if (wsWhat.size() > 120) wsWhat = wsWhat.substr(0, 117) + u"...";
        WarnNotCompared(UpperCase(wsToken) + u" \"" + wsWhat + u"\"");
    } else if (kCommand == kwUSE || wsToken == u":"sv) {
        // USE of a database and a sqlcmd line (:setvar, :on error exit) hold no schema, yet
        // decide where and how the script runs: kept as written and listed, so that a change
        // script names them as statements it does not carry. USE takes one name; a sqlcmd
        // command ends with its line.
        if (wsToken == u":"sv) {
            const int32_t iLine = LineCount();
            while (!EndOfFile()) {
                const WideStringView wsNext = PeekToken();
                if (wsNext.empty() || IsBatchSeparator(wsNext) || LineCount() != iLine)
                    break;
                SkipWideToken();
            }
        } else {
            ReadDatabaseNameText();
            if (PeekNextToken().IsOperator(u';'))
                SkipWideToken();
        }
        auto oUnknown = std::make_unique<TDBUnknownObject>();
        oUnknown->SetVerbatimTextAsWideString(WithoutLeadingComments(Text().ToWideString()));
        m_oDBStructure->AddUnknown(std::move(oUnknown));
    } else {
        // INSERT INTO t VALUES (1)  CREATE TABLE u (...)  in one batch: the table is read.
        SkipToSchemaStatement();
    }
    // What a statement read without an error left unread (a ";", a clause not modelled) is
    // passed over up to the next statement of its batch.
    if (bKnown && ParseErrorCount() == iErrorsBefore)
        SkipToNextStatement(false);
}

// ---- CREATE dispatch ----------------------------------------------------------------------

namespace {

// The caption under which a statement of a kind the model does not hold is listed, and the
// words of its kind as a warning names them.
struct TNotHeldKind {
    TQVKeyword m_kWord;
    TQVKeyword m_kSecondWord;  // kwNone: the kind is one word
    const char16_t* m_wsCaption;
    const char16_t* m_wsStatement;
    bool m_bIndex;   // its name is followed by ON and the table's name
    bool m_bNoName;  // CREATE MASTER KEY names nothing
};

constexpr TNotHeldKind c_aNotHeldKinds[] = {
    {kwSEQUENCE, kwNone, u"Sequence: ", u"CREATE SEQUENCE", false, false},
    {kwSYNONYM, kwNone, u"Synonym: ", u"CREATE SYNONYM", false, false},
    {kwAGGREGATE, kwNone, u"CLR Aggregate: ", u"CREATE AGGREGATE", false, false},
    {kwSPATIAL, kwINDEX, u"Spatial Index: ", u"CREATE SPATIAL INDEX", true, false},
    {kwCOLUMNSTORE, kwINDEX, u"Columnstore Index: ", u"CREATE COLUMNSTORE INDEX", true, false},
    {kwDATABASE, kwNone, u"Database: ", u"CREATE DATABASE", false, false},
    {kwLOGIN, kwNone, u"Login: ", u"CREATE LOGIN", false, false},
    {kwSTATISTICS, kwNone, u"Statistics: ", u"CREATE STATISTICS", true, false},
    {kwPARTITION, kwFUNCTION, u"Partition Function: ", u"CREATE PARTITION FUNCTION", false, false},
    {kwPARTITION, kwSCHEME, u"Partition Scheme: ", u"CREATE PARTITION SCHEME", false, false},
    {kwCERTIFICATE, kwNone, u"Certificate: ", u"CREATE CERTIFICATE", false, false},
    {kwCREDENTIAL, kwNone, u"Credential: ", u"CREATE CREDENTIAL", false, false},
    {kwSYMMETRIC, kwKEY, u"Symmetric Key: ", u"CREATE SYMMETRIC KEY", false, false},
    {kwASYMMETRIC, kwKEY, u"Asymmetric Key: ", u"CREATE ASYMMETRIC KEY", false, false},
    {kwMASTER, kwKEY, u"Master Key", u"CREATE MASTER KEY", false, true},
};

}  // namespace

// A database's name as written: [db], db, or a sqlcmd variable $(name).
WideString TDBSQLParser::ReadDatabaseNameText() {
    if (PeekToken() != u"$"sv)
        return ParseWideBracketsText();
    WideString wsName;
    while (!EndOfFile()) {
        const WideString wsToken = GetWideToken();
        if (wsToken.empty())
            break;
        wsName += wsToken;
        if (wsToken == u")"sv || (wsName.size() > 1 && wsName[1] != u'('))
            break;
    }
    return wsName;
}

bool TDBSQLParser::SkipCreateNotHeld(const WideString& p_wsKindWord) {
    static constexpr TNotHeldKind c_kColumnstore{kwCOLUMNSTORE, kwINDEX, u"Columnstore Index: ",
                                                 u"CREATE COLUMNSTORE INDEX", true, false};
    const TNotHeldKind* pKind = nullptr;
    const TQVKeyword kKindWord = LookUpKeyword(p_wsKindWord);
    for (const TNotHeldKind& oKind : c_aNotHeldKinds) {
        if (kKindWord == kwNone || kKindWord != oKind.m_kWord)
            continue;
        if (oKind.m_kSecondWord == kwNone) {
            pKind = &oKind;
            break;
        }
        if (PeekNextToken().Is(oKind.m_kSecondWord)) {
            SkipWideToken();
            pKind = &oKind;
            break;
        }
    }
    if (pKind == nullptr && (IsKeyword(p_wsKindWord, kwCLUSTERED) || IsKeyword(p_wsKindWord, kwNONCLUSTERED)) &&
        PeekNextToken().Is(kwCOLUMNSTORE)) {
        SkipWideToken();
        if (PeekNextToken().Is(kwINDEX))
            SkipWideToken();
        pKind = &c_kColumnstore;
    }
    if (pKind == nullptr)
        return false;
    WideString wsName;
    std::optional<TQVSQLObjectName> oOnTable;
    if (IsKeyword(p_wsKindWord, kwDATABASE)) {
        wsName = ReadDatabaseNameText();
    } else if (!pKind->m_bNoName) {
        TQVSQLObjectName oName;
        ParseObjectName(&oName);
        wsName = oName.AsFullObjectNameWide();
        if (pKind->m_bIndex && PeekNextToken().Is(kwON)) {
            SkipWideToken();
            oOnTable.emplace();
            ParseObjectName(&*oOnTable);
            wsName = oName.ObjectNameAsWideString() + u" ON " + oOnTable->AsFullObjectNameWide();
        }
    }
    IgnoreParseSQLCommand();
    // An index or statistics of a table goes with the table's rebuild.
    if (oOnTable)
        KeepTableStatement(*oOnTable, false);
    WarnNotCompared(WideString(pKind->m_wsStatement) + (wsName.empty() ? WideString() : u" \"" + wsName + u"\""));
    auto oUnsupported = std::make_unique<TDBUnsupportedObject>();
    oUnsupported->SetNameAsWideString(pKind->m_wsCaption + wsName);
    oUnsupported->SetVerbatimTextAsWideString(Text().ToWideString());
    m_oDBStructure->AddUnsupported(std::move(oUnsupported));
    return true;
}

// After EXECUTE AS where the model holds no principal (SELF, OWNER, a user name, or CALLER of
// a trigger): the principal is read and named in a warning.
void TDBSQLParser::ReadExecuteAsNotCompared(const WideString& p_wsObject) {
    WideString wsWho = PeekWideToken();
    if (IsKeyword(wsWho, kwCALLER) || IsKeyword(wsWho, kwSELF) || IsKeyword(wsWho, kwOWNER)) {
        SkipWideToken();
        wsWho = UpperCase(wsWho);
    } else {
        bool bUnicode = false;
        wsWho = ParseWideUnicodeConstant(bUnicode, true);  // the literal as written, quotes included
    }
    WarnNotCompared(u"EXECUTE AS " + wsWho + u" OF " + p_wsObject);
}

void TDBSQLParser::KeepTableStatement(const TQVSQLObjectName& p_oTable, bool p_bBinding) {
    if (TQVSQLTable* pTable = DBStructure()->GetTableByName(&p_oTable))
        pTable->AddStatement(TrimWide(WithoutLeadingComments(Text().ToWideString())), p_bBinding);
}

void TDBSQLParser::WarnNotCompared(const WideString& p_wsWhat) {
    LogParse(pmNotComparedSkipped, p_wsWhat);
}

void TDBSQLParser::ParseCreate(bool p_bExpectBlockEnd, bool p_bEmbeddedString) {
    WideString wsKindWord = GetWideToken();
    // CREATE OR ALTER PROCEDURE (FUNCTION, VIEW, TRIGGER): a definition, as an ALTER's is, in
    // place of a module of that name the script defined before.
    const bool bOrAlter = IsKeyword(wsKindWord, kwOR) && PeekNextToken().Is(kwALTER);
    if (bOrAlter) {
        SkipWideToken();
        wsKindWord = GetWideToken();
    }
    if (SkipCreateNotHeld(wsKindWord))
        return;
    TCreateKind kKind = LookUpCreateKind(wsKindWord);
    bool bClustered = false;
    bool bUnique = false;
    bool bFlag = false;  // AUTHORIZATION after SCHEMA; PRIMARY before XML INDEX
    bool bRunReader = kKind != ckNone;

    switch (kKind) {
        case ckUnique:
        case ckClustered:
        case ckNonClustered: {
            WideString wsWord = wsKindWord;
            if (IsKeyword(wsWord, kwUNIQUE)) {
                bUnique = true;
                wsWord = GetWideToken();
            }
            if (IsKeyword(wsWord, kwCLUSTERED)) {
                bClustered = true;
                SkipWideToken();
            } else if (IsKeyword(wsWord, kwNONCLUSTERED)) {
                SkipWideToken();
            }
            break;
        }
        case ckSchema:
            if (PeekNextToken().Is(kwAUTHORIZATION)) {
                SkipWideToken();
                bFlag = true;
            }
            break;
        case ckXml: {
            const WideString wsNext = PeekWideToken();
            if (IsKeyword(wsNext, kwSCHEMA)) {
                SkipWideToken();
                const WideString wsAfter = PeekWideToken();
                if (IsKeyword(wsAfter, kwCOLLECTION)) {
                    SkipWideToken();
                } else {
                    LogParse(pmCreateXmlSchemaCollectionExpectedFoundInstead, wsAfter);
                    bRunReader = false;
                }
            } else if (IsKeyword(wsNext, kwINDEX)) {
                SkipWideToken();
                kKind = ckPrimary;
            } else {
                LogParse(pmCreateXmlSchemaExpectedFoundInstead, wsNext);
                bRunReader = false;
            }
            break;
        }
        case ckPrimary: {
            const WideString wsNext = PeekWideToken();
            if (wsNext == u"XML"sv) {  // this one comparison is exact
                SkipWideToken();
                const WideString wsAfter = PeekWideToken();
                if (IsKeyword(wsAfter, kwINDEX)) {
                    SkipWideToken();
                    bFlag = true;
                } else {
                    LogParse(pmCreatePrimaryXmlIndexExpectedFoundInstead, wsAfter);
                    bRunReader = false;
                }
            } else {
                LogParse(pmCreatePrimaryXmlExpectedFoundInstead, wsNext);
                bRunReader = false;
            }
            break;
        }
        case ckFullText: {
            const WideString wsNext = PeekWideToken();
            if (IsKeyword(wsNext, kwINDEX)) {
                SkipWideToken();
            } else if (IsKeyword(wsNext, kwCATALOG)) {
                // Written without an existence guard, as scripts (and our own change scripts)
                // often do: read as the guarded form is.
                SkipWideToken();
                TQVSQLObjectName oCatalogName;
                ParseObjectName(&oCatalogName);
                ParseCreateFullTextCatalog(&oCatalogName, nullptr);
                bRunReader = false;
            } else {
                LogParse(pmCreateFulltextIndexExpectedFoundInstead2, wsNext);
                bRunReader = false;
            }
            break;
        }
        case ckMessage: {
            const WideString wsNext = PeekWideToken();
            if (IsKeyword(wsNext, kwTYPE))
                SkipWideToken();
            else
                LogParse(pmCreateMessageTypeExpectedFoundInstead, wsNext);
            break;
        }
        case ckRole:
            if (PeekNextToken().Is(kwROLE))
                ParseWideBracketsText();
            break;
        default:
            break;
    }

    std::shared_ptr<TQVSQLObjectName> oName;
    if (kKind != ckFullText) {
        oName = std::make_shared<TQVSQLObjectName>();
        ParseObjectName(oName.get());
        WarnOfLongName(oName->OwnerNameAsWideString());
        WarnOfLongName(oName->ObjectNameAsWideString());
    }
    auto oOperation = std::make_unique<TScriptOperation>(std::move(oName));
    oOperation->SetOperationType(soCreate);
    oOperation->SetOperationTargetType(kKind == ckNone ? sotUnknown : c_aCreateKinds[kKind].m_kTargetType);
    if (kKind == ckNone)
        LogParse(pmCreateWhereTableViewProcedureProcIndexTriggerRuleDefault,
                 wsKindWord);

    const int32_t iErrorsBefore = ParseErrorCount();
    if (bRunReader)
        RunCreateReader(*this, kKind, oOperation->GetObjectName(), oOperation.get(), p_bExpectBlockEnd,
                        p_bEmbeddedString, bClustered, bUnique, bFlag);

    // Further statements may follow in the same batch; they are read when the reader got
    // through its statement without an error (a warning changes nothing). After an error the
    // rest of the batch (or of its BEGIN ... END block) is passed over.
    if (bRunReader && ParseErrorCount() == iErrorsBefore)
        SkipToNextStatement(p_bExpectBlockEnd);
    else if (p_bExpectBlockEnd)
        SkipToBlockEnd();
    else
        IgnoreParseSQLCommand();

    if (kKind != ckNone && !c_aCreateKinds[kKind].m_wsUnsupportedLabel.empty()) {
        auto oUnsupported = std::make_unique<TDBUnsupportedObject>();
        oUnsupported->SetNameAsWideString(WideString(c_aCreateKinds[kKind].m_wsUnsupportedLabel) +
                                          oOperation->GetObjectName()->AsFullObjectNameWide());
        oUnsupported->SetVerbatimTextAsWideString(Text().ToWideString());
        m_oDBStructure->AddUnsupported(std::move(oUnsupported));
        return;
    }
    if (IsIndexKind(kKind) || kKind == ckFullText)
        return;
    if (kKind == ckTable)
        if (const auto* pTable = dynamic_cast<const TQVSQLTable*>(oOperation->GetScriptedObjectRef()))
            WarnOfTableServerRefuses(*pTable);
    if (oOperation->SystemObject() && m_bFilterSystemObjects)
        return;
    TScriptOperation* pAdded = m_oDBStructure->AddOperation(std::move(oOperation));
    if (bOrAlter)
        m_oDBStructure->ReplaceEarlierModule(pAdded->GetScriptedObjectRef());
}

// ---- skipping -----------------------------------------------------------------------------

// The token passed over is looked at before it is taken, while its text is still valid: a
// copy of every token passed over (rows of data, long literals among them) is not made.
void TDBSQLParser::IgnoreParseSQLCommand() {
    while (!EndOfFile()) {
        if (PeekNextToken().EndsBatch())
            return;
        SkipWideToken();
    }
}

void TDBSQLParser::SkipToSchemaStatement() {
    while (!EndOfFile()) {
        const TQVToken& oToken = PeekNextToken();
        if (oToken.EndsBatch() || oToken.Is(kwCREATE) || oToken.Is(kwALTER) || oToken.Is(kwDROP))
            return;
        SkipWideToken();
    }
}

void TDBSQLParser::SkipToBlockEnd() {
    while (!EndOfFile()) {
        const WideStringView wsToken = PeekToken();
        if (wsToken.empty() || IsBatchSeparator(wsToken) || IsKeyword(wsToken, kwEND))
            return;
        SkipWideToken();
    }
}

// A string literal, a bracketed or a double-quoted name is one token, so a keyword inside
// it never begins a statement:  SET @s = 'CREATE TABLE x (a int)'  is one statement.
void TDBSQLParser::SkipToNextStatement(bool p_bStopAtBlockEnd) {
    while (!EndOfFile()) {
        // The peeked token, valid until the next read.
        const TQVToken& oToken = PeekNextToken();
        const WideStringView wsToken = oToken.Text();
        if (oToken.EndsBatch())
            return;
        if (IsStatementKeyword(wsToken) || (p_bStopAtBlockEnd && IsKeyword(wsToken, kwEND)))
            return;
        const bool bTerminator = wsToken == u";"sv;
        SkipWideToken();
        if (bTerminator)
            return;  // the statement's terminator
    }
}

void TDBSQLParser::IgnoreParseUnknownSQLCommand() {
    IgnoreParseSQLCommand();
    auto oUnknown = std::make_unique<TDBUnknownObject>();
    oUnknown->SetVerbatimTextAsWideString(Text().ToWideString());
    m_oDBStructure->AddUnknown(std::move(oUnknown));
}

void TDBSQLParser::IgnoreParseComments() {
    while (IgnoreParseComment()) {
    }
}

// Comments that reach the parser as separate tokens ("/" "*" ... or "-" "-" ...); the
// tokenizer itself already skips ordinary comments.
bool TDBSQLParser::IgnoreParseComment() {
    const WideString wsToken = PeekWideToken();
    if (wsToken == u"/"sv) {
        SkipWideToken();
        const WideString wsNext = PeekWideToken();
        if (wsNext != u"*"sv) {
            LogParse(pmExpectedEncounteredInstead, wsNext);
            return false;
        }
        SkipWideToken();
        while (!EndOfFile()) {
            const WideString wsPart = GetWideToken();
            if (wsPart.empty())
                break;
            if (wsPart == u"*"sv && PeekNextToken().IsOperator(u'/')) {
                SkipWideToken();
                break;
            }
        }
        return true;
    }
    if (wsToken == u"-"sv) {
        SkipWideToken();
        if (!PeekNextToken().IsOperator(u'-')) {
            LogParse(pmCharacterEncounteredExpectedNotFound);
            return false;
        }
        SkipWideToken();
        // The rest of the current line, without reading into the next one.
        while (!EndOfFile()) {
            const WideString wsChar = PeekChar();
            if (wsChar.empty() || wsChar == u"\r\n"sv)
                break;
            if (wsChar == u" "sv || wsChar == u"\t"sv) {
                SkipChar();
                if (AccumulateText())
                    Text().Append(wsChar);
                continue;
            }
            if (GetRawToken().IsEnd())
                break;  // a comment on the line is read whole, as one token
        }
        return true;
    }
    return false;
}

// ---- SET ----------------------------------------------------------------------------------

void TDBSQLParser::ParseSet() {
    // The words as keywords, taken before the next read: every batch of a script may begin
    // with a SET.
    const TQVKeyword kOption = GetNextToken().Keyword();
    const TQVToken& oValue = PeekNextToken();
    bool bValue = true;
    if (oValue.Is(kwON) || oValue.Is(kwOFF)) {
        bValue = oValue.Is(kwON);
        SkipWideToken();
    }
    // Only SET QUOTED_IDENTIFIER changes the quoted-identifier state. It and ANSI_NULLS are
    // also kept as stated, for the modules that keep them (triggers).
    if (kOption == kwQUOTED_IDENTIFIER) {
        m_oSQLSetOptions->SetQuotedIdentifiers(bValue);
        m_oSQLSetOptions->SetStatedQuotedIdentifier(bValue);
    } else if (kOption == kwANSI_NULLS) {
        m_oSQLSetOptions->SetStatedAnsiNulls(bValue);
    }
}

// ---- messages -----------------------------------------------------------------------------

// SQL Server takes identifiers of at most 128 characters, tables of at most 1,024 columns
// (30,000 in a wide table, of which at most 1,024 not sparse). A script may hold more; its
// objects are read, and a change script that makes them would fail on the server, so each
// is named where it is read.
constexpr std::size_t c_iMaxIdentifierLength = 128;
constexpr int c_iMaxColumns = 1024;
constexpr int c_iMaxWideTableColumns = 30000;

std::shared_ptr<TQVSQLObjectName> TDBSQLParser::NameForObject(const TQVSQLObjectName* p_oObjectName,
                                                              const TScriptOperation* p_oOperation) {
    if (p_oOperation != nullptr && p_oOperation->GetObjectName() == p_oObjectName)
        return p_oOperation->SharedObjectName();
    return p_oObjectName->CopyShared();
}

void TDBSQLParser::WarnOfLongName(const WideString& p_wsName) {
    if (p_wsName.size() <= c_iMaxIdentifierLength)
        return;
    LogParse(pmTheNameHasCharactersSqlServerTakesIdentifiersAtMost,
             p_wsName, static_cast<int>(p_wsName.size()));
}

void TDBSQLParser::WarnOfTableServerRefuses(const TQVSQLTable& p_oTable) {
    int iNotSparse = 0;
    for (const auto& oField : p_oTable.Fields()) {
        if (!oField)
            continue;
        WarnOfLongName(oField->NameAsWideString());
        WarnOfLongName(oField->DefaultNameAsWideString());
        // Only the first six characters are folded: the clause texts are read once per table.
        if (!StartsWithWide(UpperCase(WideStringView(oField->ColumnClausesText()).substr(0, 6)), u"SPARSE"))
            ++iNotSparse;
    }
    for (const auto& oConstraint : p_oTable.Constraints())
        if (oConstraint)
            WarnOfLongName(oConstraint->NameAsWideString());
    for (int i = 0; i < p_oTable.GetIndexCount(); ++i)
        if (const TQVSQLIndex* pIndex = p_oTable.GetIndex(i))
            WarnOfLongName(pIndex->NameAsWideString());
    const int iColumns = p_oTable.GetFieldCount();
    if (iColumns > c_iMaxWideTableColumns || iNotSparse > c_iMaxColumns)
        LogParse(pmTableHasColumnsNotSparseSqlServerTakesAtMostTableWideTab,
                 p_oTable.Name() != nullptr ? p_oTable.Name()->AsFullObjectNameWide() : WideString(), iColumns,
                 iNotSparse);
}

void TDBSQLParser::LogMessage(TQVParseMessage p_oMessage) {
    p_oMessage.m_iLine = m_iMessageLine != 0 ? m_iMessageLine : LineCount();
    p_oMessage.m_iColumn = ConstructColumnOn(p_oMessage.m_iLine);
    if (p_oMessage.m_kSeverity == msError)
        ++m_iParseErrorCount;
    m_aMessages.push_back(std::move(p_oMessage));
}

void TDBSQLParser::LogMessages(const std::vector<TQVParseMessage>& p_aMessages) {
    for (const TQVParseMessage& oMessage : p_aMessages)
        LogMessage(oMessage);
}

WideString TDBSQLParser::GetErrorText(int32_t p_iIndex) const {
    return ParseMessageLine(m_aMessages.at(static_cast<size_t>(p_iIndex)));
}

void TDBSQLParser::LogCatalogued(TQVParseMessageId p_kId, const std::vector<TQVMessageArg>& p_oArgs) {
    LogMessage(CataloguedMessage(p_kId, p_oArgs));
}

// ---- extended properties ------------------------------------------------------------------

void TDBSQLParser::AttachExtendedProperties() {
    const int iCount = m_oDBStructure->ExtendedPropertyCount();
    for (int i = 0; i < iCount; ++i) {
        TQVSQLExtendedProperty* oProperty = m_oDBStructure->GetExtendedProperty(i);
        if (oProperty == nullptr)
            continue;
        // What is said of the property stands at its own statement.
        const auto itPlace = m_oPropertyPlaces.find(oProperty);
        const TQVTokenPlace oPlace = itPlace != m_oPropertyPlaces.end() ? itPlace->second : TQVTokenPlace();
        const TConstructScope oStatement(*this, oPlace);
        m_iMessageLine = oPlace.m_iLine;
        if (TDBStructure::IsDatabaseProperty(*oProperty)) {
            m_oDBStructure->PropertyList().push_back(m_oDBStructure->SetExtendedProperty(i, nullptr));
            continue;
        }
        // A property of a file group, partition function or scheme, or assembly: valid, and
        // on an object the model does not hold.
        const WideString wsLevel0 = oProperty->Level0TypeAsString();
        if (SameText(wsLevel0, u"FILEGROUP"sv) || SameText(wsLevel0, u"PARTITION FUNCTION"sv) ||
            SameText(wsLevel0, u"PARTITION SCHEME"sv) || SameText(wsLevel0, u"ASSEMBLY"sv)) {
            WarnNotCompared(u"EXTENDED PROPERTY " + oProperty->NameAsEscaped() + u" OF " + UpperCase(wsLevel0) + u" " +
                            oProperty->Level0NameAsEscaped());
            m_oDBStructure->SetExtendedProperty(i, nullptr);
            continue;
        }
        std::vector<TQVParseMessage> aComplaints;
        TQVSQLObjectWithProperties* oTarget = m_oDBStructure->FetchPropertyTarget(*oProperty, aComplaints);
        LogMessages(aComplaints);
        if (oTarget != nullptr)
            oTarget->PropertyList().push_back(m_oDBStructure->SetExtendedProperty(i, nullptr));
        else
            LogParse(pmUnableFindTargetObjectExtendedProperty,
                     oProperty->ToDisplayString());
    }
    m_iMessageLine = 0;
    m_oPropertyPlaces.clear();
    for (int i = m_oDBStructure->ExtendedPropertyCount() - 1; i >= 0; --i)
        if (m_oDBStructure->GetExtendedProperty(i) == nullptr)
            m_oDBStructure->RemoveExtendedPropertyByIndex(i);
}

// ---- characters beyond the ANSI range -----------------------------------------------------

namespace {

// A part longer than 25 characters: its first 11, "...", its last 11.
WideString ShortenLinePart(const WideString& p_wsPart) {
    if (p_wsPart.size() <= 25)
        return p_wsPart;
    return p_wsPart.substr(0, 11) + u"..." + p_wsPart.substr(p_wsPart.size() - 11);
}

}  // namespace

void TDBSQLParser::DoUnicodeCharFound(const WideString& p_wsLine, int32_t p_iLineNumber, int32_t p_iCharIndex) {
    TQVParser::DoUnicodeCharFound(p_wsLine, p_iLineNumber, p_iCharIndex);
    if (m_oOptions->m_bUnicodeParsingErrorWarnings && p_iLineNumber != m_iLastErrorLine) {
        if (m_iUnicodeCharErrorCount < 50) {
            const size_t iPos = static_cast<size_t>(p_iCharIndex > 0 ? p_iCharIndex - 1 : 0);
            const WideString wsBefore = p_wsLine.substr(0, std::min(iPos, p_wsLine.size()));
            const WideString wsAfter = iPos + 1 < p_wsLine.size() ? p_wsLine.substr(iPos + 1) : WideString();
            const char16_t cFound = iPos < p_wsLine.size() ? p_wsLine[iPos] : u'?';
            // The character itself and its code, in parentheses where it stands. A "?" in front
            // of it would read as a character the script does not hold, and half of a
            // surrogate pair is no character to show: its code alone is.
            const bool bSurrogate = cFound >= 0xD800 && cFound <= 0xDFFF;
            const WideString wsPicture = ShortenLinePart(wsBefore) + u"(" +
                                         (bSurrogate ? WideString() : WideString(1, cFound)) + u"=#" +
                                         IntToWide(static_cast<long long>(cFound)) + u")" + ShortenLinePart(wsAfter);
            const TConstructScope oCharacter(*this, {p_iLineNumber, p_iCharIndex});
            LogParse(pmUnicodeCharacterEncounteredLineAtColumnLineTextCharVarch,
                     p_iLineNumber, p_iCharIndex, wsPicture);
        } else if (m_iUnicodeCharErrorCount == 50) {
            LogParse(pmUnicodeCharactersWereFoundMoreThanLinesNoMoreMessagesWil);
        }
        ++m_iUnicodeCharErrorCount;
    }
    m_iLastErrorLine = p_iLineNumber;
}

}  // namespace qv
