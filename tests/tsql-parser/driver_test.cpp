// The statement parser's driver: batches, dispatch, skipping, SET, messages and their line
// numbers, CREATE kinds the model does not hold, excluded objects, extended properties,
// warnings about characters beyond the ANSI range, file encodings and loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVTestSettings.h"
#include "QVKRV_Classes.h"
#include "QVKRV_DBParser.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_ParseMessages.h"
#include "QVTestSupport.h"
#include "QVWideStringList.h"

namespace qv {
namespace {

std::vector<std::string> Lines(const std::vector<WideString>& p_aList) {
    std::vector<std::string> oLines;
    for (const WideString& ws : p_aList)
        oLines.push_back(WideToUtf8(ws));
    return oLines;
}

// The messages as the message log shows them.
std::vector<std::string> Lines(const std::vector<TQVParseMessage>& p_aMessages) {
    std::vector<std::string> oLines;
    // The line shows the kind in front and the line number behind, but not the column. Tests about
    // columns therefore read m_iColumn from the record itself.
    for (const TQVParseMessage& oMessage : p_aMessages)
        oLines.push_back(WideToUtf8(ParseMessageLine(oMessage)));
    return oLines;
}

// Exposes the accumulated text for the skipping tests.
class TTestDBParser : public TDBSQLParser {
public:
    using TDBSQLParser::SetAccumulateText;
    WideString AccumulatedText() { return Text().ToWideString(); }
};

// Gives each test a temporary directory, a structure and a parser. Open stops before the first
// statement, so that a test can drive the parser by hand, while Parse runs the script to its end
// and leaves messages and objects to be looked at. Both replace the structure and the parser, so a
// reference or pointer from an earlier call is no longer good after the next one.
class DriverTest : public ::testing::Test {
protected:
    // The settings are shared by all tests of the program. They are reset on both sides, so that a
    // test neither finds another's changes nor leaves its own behind.
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }

    // Opens a parser over a file holding the bytes, with a fresh structure set.
    TTestDBParser& Open(const std::string& p_sBytes) {
        // The counter gives each script a new name (script1.sql, script2.sql), so a second Open in
        // a test leaves the first file as it was.
        m_sFile = m_oDir.file("script" + std::to_string(++m_iFiles) + ".sql");
        test::WriteBytes(m_sFile, p_sBytes);
        m_oStructure = std::make_unique<TDBStructure>();
        m_oParser = std::make_unique<TTestDBParser>();
        // Tests that change a setting do it before Open or Parse, so the parser has it from the
        // start of the file.
        m_oParser->SetOptions(test::Settings());
        bool bUnicode = false;
        // The two empty arguments are callbacks these tests do not need, and the flag is not
        // looked at afterwards.
        m_oParser->BeginParse(Utf8ToWide(m_sFile), {}, {}, bUnicode);
        // The parser stores what it reads in this structure, so it must be set before the first
        // statement is parsed.
        m_oParser->SetDBStructure(m_oStructure.get());
        return *m_oParser;
    }
    TTestDBParser& Parse(const std::string& p_sBytes) {
        TTestDBParser& p = Open(p_sBytes);
        p.ParseWholeScript({}, {}, false);
        // The parser object stays after EndParse, so its messages and SET state can still be read.
        p.EndParse();
        return p;
    }
    // A new list is built on each call. An element taken straight from the result, as in
    // Messages()[0], lives only to the end of that statement.
    std::vector<std::string> Messages() const { return Lines(m_oParser->Messages()); }

    test::TempDir m_oDir;
    int m_iFiles = 0;
    std::string m_sFile;
    // The parser below works with a plain pointer to this structure. Members are destroyed in
    // reverse order, so the parser goes first and the pointer never outlives its target.
    std::unique_ptr<TDBStructure> m_oStructure;
    std::unique_ptr<TTestDBParser> m_oParser;
};

TEST_F(DriverTest, MessageLinesCarryKindTextAndTheLinesReadSoFar) {
    TTestDBParser& p = Open("a\r\nb\r\nc");
    p.GetWideToken();
    p.PeekWideToken();  // looks ahead into line 2
    p.LogParse(pmIfExistsNotExpectedFoundInstead, u"x");
    // The name argument is itself made of format signs. It must appear unchanged in the text, with
    // the 7 going into the message's own place for the number.
    p.LogParse(pmTheNameHasCharactersSqlServerTakesIdentifiersAtMost, u"%d%s", 7);
    ASSERT_EQ(p.ErrorCount(), 2);
    EXPECT_EQ(WideToUtf8(p.GetErrorText(0)),
              "Parse Error: \"IF \"EXISTS\"/\"NOT\"/\"(\" EXPECTED, \"x\" FOUND INSTEAD.\" (line: 2)");
    EXPECT_EQ(WideToUtf8(p.GetErrorText(1)),
              "Parse Warning: \"THE NAME \"%d%s\" HAS 7 CHARACTERS: SQL SERVER TAKES IDENTIFIERS OF AT MOST 128\" (line: 2)")
        << "an argument is never read as a format";
    const TQVParseMessage& oError = p.Messages()[0];
    EXPECT_EQ(oError.m_kId, pmIfExistsNotExpectedFoundInstead);
    EXPECT_EQ(oError.m_iLine, 2);
    EXPECT_EQ(oError.m_kSeverity, msError);
    // The record keeps the bare text. The kind and the line number are added only when the message
    // is shown.
    EXPECT_EQ(WideToUtf8(oError.m_wsText), "IF \"EXISTS\"/\"NOT\"/\"(\" EXPECTED, \"x\" FOUND INSTEAD.");
    EXPECT_EQ(p.Messages()[1].m_kSeverity, msWarning);
}

TEST_F(DriverTest, ScriptsWithoutReadableStatementsGiveNothing) {
    struct {
        std::string sScript;
        const char* sWhy;
    } aCases[] = {
        {"", "an empty file"},
        {"  \r\n-- only a comment\r\n/* and another */\r\n", "comments only"},
        {"GO\r\ngo\r\nGo\r\ngO", "GO in any case, several in a row"},
        {"PRINT 'x'\r\nGO\r\nselect 1 from t\r\nGO\r\nINSERT INTO t VALUES (1)", "statements that are not read"},
    };
    for (const auto& c : aCases) {
        Parse(c.sScript);
        EXPECT_EQ(m_oStructure->OperationCount(), 0) << c.sWhy;
        // Statements such as PRINT, SELECT and INSERT are passed over without being kept as
        // unknown ones, unlike USE and sqlcmd lines.
        EXPECT_EQ(m_oStructure->GetUnknownCount(), 0) << c.sWhy;
        EXPECT_TRUE(Messages().empty()) << c.sWhy;
        // Reaching the end matters here: a parser that gave up halfway would also leave no
        // operation and no message.
        EXPECT_TRUE(m_oParser->EndOfFile()) << c.sWhy;
    }
}

TEST_F(DriverTest, CommentsWrittenAsSeparateTokens) {
    Parse("/ x\r\nGO\r\n- x");
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Parse Error: \"EXPECTED \"/*\", ENCOUNTERED \"/x\" INSTEAD\" (line: 1)",
                              "Parse Error: \"Character \"-\" encountered, expected \"--\" but not found\" (line: 3)",
                          }));
}

// The rest of the line after "- -" is passed over token by token; a comment that begins on
// it is one token, read whole however many lines it spans, so nothing inside it is read.
TEST_F(DriverTest, ACommentAfterMinusSignsWrittenApartIsReadWhole) {
    Parse("- - x /* a\r\nCREATE TABLE t (a int) */\r\nCREATE TABLE u (b int)\r\nGO\r\n");
    ASSERT_EQ(m_oStructure->Tables().size(), 1u);
    EXPECT_EQ(WideToUtf8(m_oStructure->Tables()[0]->Name()->ObjectNameAsWideString()), "u");
    // The streamed text is evaluated only when the check fails, so element 0 is not taken from an
    // empty list.
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
}

TEST_F(DriverTest, OnlySetQuotedIdentifierChangesTheQuotedIdentifierState) {
    struct {
        std::string sScript;
        bool bQuotedIdentifiers;
        const char* sWhy;
    } aCases[] = {
        {"SET QUOTED_IDENTIFIER ON", true, "on"},
        {"SET QUOTED_IDENTIFIER OFF", false, "off"},
        {"SET QUOTED_IDENTIFIER\r\nGO", true, "no value reads as on"},
        {"set quoted_identifier on\r\nGO\r\nSET NOCOUNT ON\r\nGO\r\nSET ANSI_NULLS OFF", true,
         "other options leave the state"},
        {"SET QUOTED_IDENTIFIER ON\r\nSET QUOTED_IDENTIFIER OFF", false,
         "the second SET of a batch is read, not skipped"},
        {"SET QUOTED_IDENTIFIER OFF; SET @s = 'SET QUOTED_IDENTIFIER ON'", false,
         "a keyword inside a string does not begin a statement"},
    };
    for (const auto& c : aCases) {
        // Each case gets a new parser, so the state it ends with comes from its own script alone.
        TTestDBParser& p = Parse(c.sScript);
        // What is compared is the state at the end of the script. With ON followed by OFF in one
        // batch, the last one wins and the result is false.
        EXPECT_EQ(p.SQLSetOptions()->QuotedIdentifiers(), c.bQuotedIdentifiers) << c.sWhy;
        EXPECT_TRUE(Messages().empty()) << c.sWhy;
    }
}

TEST_F(DriverTest, IgnoreParseSQLCommandStopsBeforeGoOrAtTheEnd) {
    TTestDBParser& p = Open("SELECT a,\r\n  b FROM t\r\n  gO\r\nx");
    // The GO is left unread, so the next token is still there to be taken, in its own spelling
    // "gO".
    p.IgnoreParseSQLCommand();
    EXPECT_EQ(p.GetWideToken(), u"gO");
    // No GO is left after the first one, so this call runs through x to the end of the file.
    p.IgnoreParseSQLCommand();
    EXPECT_TRUE(p.EndOfFile());
}

TEST_F(DriverTest, IgnoreParseUnknownSQLCommandKeepsTheStatementText) {
    TTestDBParser& p = Open("-- lead\r\nWEIRD thing\r\nGO");
    // The test calls the reading method directly, so it turns on the collecting of text itself,
    // before the first token is read.
    p.SetAccumulateText(true);
    p.IgnoreParseUnknownSQLCommand();
    ASSERT_EQ(m_oStructure->GetUnknownCount(), 1);
    // The text runs from the comment in front of the statement up to the GO, and it includes the
    // last line break but not the GO.
    EXPECT_EQ(m_oStructure->GetUnknown(0)->VerbatimTextAsWideString(), u"-- lead\r\nWEIRD thing\r\n");
}

// USE and sqlcmd lines hold no schema but decide where the script runs: each is kept as
// written, from its first word, and the statements after it in its batch are still read.
TEST_F(DriverTest, UseAndSqlcmdLinesAreKeptAsWritten) {
    Parse(
        "/* set up */\r\n:setvar DatabaseName \"pubs\"\r\nUSE [pubs]\r\nCREATE TABLE dbo.t (a int)\r\nGO\r\n"
        ":on error exit\r\nGO\r\n");
    // The first batch gives two of these entries and the second gives one, in script order. The
    // comment at the top is not part of the first entry, unlike the unknown statement in the test
    // above, which keeps its leading comment.
    ASSERT_EQ(m_oStructure->GetUnknownCount(), 3);
    EXPECT_EQ(m_oStructure->GetUnknown(0)->VerbatimTextAsWideString(), u":setvar DatabaseName \"pubs\"");
    EXPECT_EQ(m_oStructure->GetUnknown(1)->VerbatimTextAsWideString(), u"USE [pubs]");
    EXPECT_EQ(m_oStructure->GetUnknown(2)->VerbatimTextAsWideString(), u":on error exit");
    EXPECT_EQ(m_oStructure->OperationCount(), 1) << "the table after the USE is read";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DriverTest, CreateOfAnUnknownKindIsReportedAndStillTakesPart) {
    Parse("GO\r\nCREATE\r\nWIDGET\r\n  dbo.W1 (a int)\r\nGO\r\n");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Parse Error: \"CREATE \"WIDGET\" WHERE TABLE/VIEW/PROCEDURE/PROC/INDEX/TRIGGER/"
                                        "RULE/DEFAULT/UNIQUE/CLUSTERED/NONCLUSTERED/FUNCTION/TYPE/SCHEMA/XML/PRIMARY/"
                                        "ROLE/USER/ASSEMBLY EXPECTED\" (line: 4)"}))
        << "the line is the one read last, after the name";
    ASSERT_EQ(m_oStructure->OperationCount(), 1);
    const TScriptOperation* oOperation = m_oStructure->GetOperation(0);
    EXPECT_EQ(oOperation->OperationType(), soCreate);
    // The operation is kept even though its kind is not known. It still has a name, lines and
    // text, which is what lets it take part.
    EXPECT_EQ(oOperation->OperationTargetType(), sotUnknown);
    EXPECT_EQ(oOperation->GetObjectName()->ObjectNameAsWideString(), u"W1");
    EXPECT_EQ(oOperation->StartLine(), 2);
    EXPECT_EQ(oOperation->EndLine(), 5);
    EXPECT_EQ(oOperation->GetSQLText()->GetTextWide(), u"CREATE\r\nWIDGET\r\n  dbo.W1 (a int)");
}

// A stray word after a table's definition is reported at the line it stands on. The reader
// once looked two tokens ahead for it, so the message named the line of the GO after it.
TEST_F(DriverTest, AWordAfterATableIsReportedAtItsOwnLine) {
    struct {
        const char* sScript;
        int iLine;
        const char* sWhy;
    } aCases[] = {
        {"CREATE TABLE dbo.T (\r\n  a int NULL\r\n) junk\r\nGO\r\n", 3, "on the table's last line, GO below"},
        {"CREATE TABLE dbo.T (a int NULL)\r\n\r\njunk\r\nGO\r\n", 3, "on a line of its own after a blank line"},
        {"CREATE TABLE dbo.T (a int NULL) ON [PRIMARY]\r\njunk more\r\nGO\r\n", 2, "after the filegroup, more words behind it"},
    };
    for (const auto& c : aCases) {
        Parse(c.sScript);
        // One message is expected even where more words follow: for "junk more" only the first
        // word is named.
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Parse Error: \"AFTER TABLE DEFINITION \"junk\" FOUND, IGNORED.\" (line: " +
                                                        std::to_string(c.iLine) + ")"}))
            << c.sWhy;
        // The stray word costs a message but not the table, which is still stored.
        EXPECT_EQ(m_oStructure->Tables().size(), 1u) << c.sWhy;
    }
}

TEST_F(DriverTest, CreateKindsTheModelDoesNotHoldAreRecordedAsUnsupported) {
    Parse(
        "CREATE SERVICE [svc] ON QUEUE q\r\nGO\r\nCREATE QUEUE dbo.q WITH STATUS = ON\r\nGO\r\n"
        "CREATE MESSAGE TYPE mt\r\nGO\r\nCREATE CONTRACT c\r\nGO\r\nCREATE ASSEMBLY a FROM 'x'\r\nGO");
    // The names are collected into one list first, so a failure shows the whole of it rather than
    // a single wrong entry.
    std::vector<std::string> oNames;
    for (int i = 0; i < m_oStructure->GetUnsupportedCount(); ++i)
        oNames.push_back(WideToUtf8(m_oStructure->GetUnsupported(i)->NameAsWideString()));
    EXPECT_EQ(oNames, (std::vector<std::string>{"Unknown: dbo.svc", "Create Queue: dbo.q", "Create Message Type: dbo.mt",
                                                "Create Contract: dbo.c", "Create Assembly: dbo.a"}));
    // This is the difference from a kind like WIDGET: these statements are recognised, so they go
    // to the unsupported list and leave no operation, while an unrecognised kind leaves one.
    EXPECT_EQ(m_oStructure->OperationCount(), 0);
}

// Statements of kinds the model does not hold (or clauses of it that it does not hold) are
// read to their end without an error, named in one warning each, and never take the next
// statement with them: once, CREATE SEQUENCE was a parse error and CREATE CLUSTERED
// COLUMNSTORE INDEX took COLUMNSTORE for the index's name.
TEST_F(DriverTest, WhatTheModelDoesNotHoldIsNamedAndPassedOver) {
    const struct {
        const char* m_sStatement;
        // Only the changing middle part is given here. The check adds "Parse Warning" in front and
        // "IS NOT COMPARED - SKIPPED" behind.
        const char* m_sWarning;
        // It is empty where the statement belongs to something the model does hold, such as an
        // ALTER TABLE option or the EXECUTE AS clause of a function. Then only the warning is
        // left.
        const char* m_sUnsupported;  // the unsupported object recorded, or empty
    } c_aCases[] = {
        {"CREATE SEQUENCE dbo.S AS bigint START WITH 1 INCREMENT BY 1", "CREATE SEQUENCE \"dbo.S\"", "Sequence: dbo.S"},
        {"CREATE SYNONYM [dbo].[Cl] FOR [dbo].[T]", "CREATE SYNONYM \"dbo.Cl\"", "Synonym: dbo.Cl"},
        {"CREATE AGGREGATE dbo.Concat (@v nvarchar(4000)) RETURNS nvarchar(4000) EXTERNAL NAME a.[C]",
         "CREATE AGGREGATE \"dbo.Concat\"", "CLR Aggregate: dbo.Concat"},
        {"CREATE SPATIAL INDEX [SX] ON [dbo].[T] ([g]) USING GEOMETRY_AUTO_GRID WITH (BOUNDING_BOX = (0, 0, 1, 1))",
         "CREATE SPATIAL INDEX \"SX ON dbo.T\"", "Spatial Index: SX ON dbo.T"},
        {"CREATE CLUSTERED COLUMNSTORE INDEX [CCI] ON [dbo].[T]", "CREATE COLUMNSTORE INDEX \"CCI ON dbo.T\"",
         "Columnstore Index: CCI ON dbo.T"},
        {"CREATE NONCLUSTERED COLUMNSTORE INDEX NCCI ON dbo.T (a, b) WHERE (a > 0)",
         "CREATE COLUMNSTORE INDEX \"NCCI ON dbo.T\"", "Columnstore Index: NCCI ON dbo.T"},
        {"ALTER INDEX [IX] ON [dbo].[T] DISABLE", "ALTER INDEX \"IX ON dbo.T\" DISABLE", ""},
        {"ALTER TABLE [dbo].[T] SET (LOCK_ESCALATION = AUTO)", "ALTER TABLE \"dbo.T\" SET (LOCK_ESCALATION = AUTO)", ""},
        {"ALTER TABLE dbo.T ENABLE CHANGE_TRACKING WITH (TRACK_COLUMNS_UPDATED = ON)",
         "ALTER TABLE \"dbo.T\" ENABLE CHANGE_TRACKING", ""},
        // Permissions: once passed over without a word.
        {"GRANT SELECT ON [dbo].[T] TO [public]", "GRANT \"SELECT ON [dbo].[T] TO [public]\"", ""},
        {"/* x /* nested */ y */ -- z\r\nGRANT SELECT ON dbo.T TO u", "GRANT \"SELECT ON dbo.T TO u\"", ""},
        {"deny update (b) on dbo.T to [Clerk]\r\n  CASCADE", "DENY \"update (b) on dbo.T to [Clerk]\"", ""},
        {"REVOKE INSERT ON OBJECT::dbo.T FROM [Clerk]", "REVOKE \"INSERT ON OBJECT::dbo.T FROM [Clerk]\"", ""},
        // EXECUTE AS of a function or trigger, as the server scripts a CLR module: once a
        // parse error, so that the module read back as broken.
        {"CREATE FUNCTION [dbo].[fnD](@a [float])\r\nRETURNS [float] WITH EXECUTE AS OWNER\r\nAS \r\n"
         "EXTERNAL NAME [G].[G.F].[D]",
         "EXECUTE AS OWNER OF FUNCTION \"dbo.fnD\"", ""},
        {"CREATE FUNCTION [dbo].[Split](@s [nvarchar](max))\r\nRETURNS TABLE ([Part] [nvarchar](100) NULL) "
         "WITH EXECUTE AS SELF\r\nAS \r\nEXTERNAL NAME [T].[T.F].[Split]",
         "EXECUTE AS SELF OF FUNCTION \"dbo.Split\"", ""},
        {"CREATE TRIGGER [dbo].[trA] ON [dbo].[T] WITH EXECUTE AS OWNER AFTER INSERT, DELETE AS \r\n"
         "EXTERNAL NAME [T].[T.Tr].[A]",
         "EXECUTE AS OWNER OF TRIGGER \"dbo.trA\"", ""},
        {"CREATE TRIGGER dbo.trB ON dbo.T WITH ENCRYPTION, EXECUTE AS 'sales' FOR UPDATE AS SELECT 1",
         "EXECUTE AS 'sales' OF TRIGGER \"dbo.trB\"", ""},
    };
    for (const auto& c : c_aCases) {
        // Each statement stands between a table with the columns a, b and g that the cases name,
        // and a view. The view comes last so that a statement read too far would swallow it.
        Parse("CREATE TABLE dbo.T (a int NULL, b int NULL, g geometry NULL)\r\nGO\r\n" + std::string(c.m_sStatement) +
              "\r\nGO\r\nCREATE VIEW dbo.After AS SELECT 1 AS x\r\nGO\r\n");
        std::vector<std::string> aMessages = Messages();
        ASSERT_FALSE(aMessages.empty()) << c.m_sStatement;
        // The line number is cut off, since the statements differ in length and in the line their
        // warning names. Searching from the end finds the suffix even if the text in front held
        // the same characters.
        EXPECT_EQ(aMessages[0].substr(0, aMessages[0].rfind(" (line: ")),
                  "Parse Warning: \"" + std::string(c.m_sWarning) + " IS NOT COMPARED - SKIPPED\"")
            << c.m_sStatement;
        // More messages than the first may come, as long as none of them is an error.
        for (const std::string& s : aMessages) EXPECT_EQ(s.find("Parse Error"), std::string::npos) << s;
        std::string sUnsupported;
        // The names are joined without a separator, so a second recorded object would also break
        // the comparison.
        for (int i = 0; i < m_oStructure->GetUnsupportedCount(); ++i)
            sUnsupported += WideToUtf8(m_oStructure->GetUnsupported(i)->NameAsWideString());
        EXPECT_EQ(sUnsupported, c.m_sUnsupported) << c.m_sStatement;
        // The last operation is looked up by name and not by count, because some cases add an
        // operation of their own, such as the functions and triggers, and others add none.
        EXPECT_EQ(WideToUtf8(m_oStructure->GetOperation(m_oStructure->OperationCount() - 1)->GetObjectName()->ObjectNameAsWideString()),
                  "After")
            << "the statement after it is read: " << c.m_sStatement;
    }
}

// CLR modules are read as the routines and triggers they are, their EXTERNAL NAME standing
// for the body; once, a CLR function was a parse error (BEGIN expected).
TEST_F(DriverTest, ClrModulesAreReadAsTheirKind) {
    Parse(
        "CREATE TABLE dbo.T (a int NULL)\r\nGO\r\n"
        "CREATE FUNCTION [dbo].[fs](@a [int], @b [float])\r\nRETURNS [float]\r\nAS \r\n"
        "EXTERNAL NAME [Asm].[Geo.Functions].[F]\r\nGO\r\n"
        "CREATE FUNCTION [dbo].[ft](@n [int])\r\nRETURNS TABLE ([x] [int] NULL, [y] [nvarchar](10) NOT NULL)\r\nAS \r\n"
        "EXTERNAL NAME [Asm].[Geo.Functions].[T]\r\nGO\r\n"
        "CREATE PROCEDURE [dbo].[p]\r\n\t@x [float],\r\n\t@n [int] OUTPUT\r\nAS\r\nEXTERNAL NAME [Asm].[Geo.Procs].[P]\r\nGO\r\n"
        "CREATE TRIGGER [dbo].[tr] ON [dbo].[T] AFTER INSERT, UPDATE AS \r\nEXTERNAL NAME [Asm].[Geo.Triggers].[Tr]\r\nGO\r\n");
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the messages.
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    std::vector<std::string> aNames;
    for (int i = 0; i < m_oStructure->OperationCount(); ++i)
        aNames.push_back(WideToUtf8(m_oStructure->GetOperation(i)->GetObjectName()->ObjectNameAsWideString()));
    // Five batches give five operations in script order. A column list after RETURNS TABLE, or an
    // EXTERNAL NAME on a line of its own, must neither split a module in two nor end it early.
    EXPECT_EQ(aNames, (std::vector<std::string>{"T", "fs", "ft", "p", "tr"}));
}

TEST_F(DriverTest, CreateSubKeywordErrors) {
    struct {
        std::string sScript;
        std::string sMessage;
    } aCases[] = {
        {"CREATE PRIMARY xml INDEX i ON t (x)", "CREATE [PRIMARY] \"XML\" EXPECTED, \"xml\" FOUND INSTEAD"},
        {"CREATE PRIMARY XML KEY i ON t (x)", "CREATE [PRIMARY] XML \"INDEX\" EXPECTED, \"KEY\" FOUND INSTEAD"},
        {"CREATE XML SCHEMA x AS N'<a/>'", "CREATE XML SCHEMA \"COLLECTION\" EXPECTED, \"x\" FOUND INSTEAD"},
        {"CREATE XML THING x", "CREATE XML \"SCHEMA\" EXPECTED, \"THING\" FOUND INSTEAD"},
        {"CREATE FULLTEXT STOPLIST s", "CREATE FULLTEXT \"INDEX\" EXPECTED, \"STOPLIST\" FOUND INSTEAD"},
        {"CREATE MESSAGE KIND m", "CREATE MESSAGE \"TYPE\" EXPECTED, \"KIND\" FOUND INSTEAD"},
    };
    for (const auto& c : aCases) {
        Parse(c.sScript);
        // Only the first message is compared, since the words after the wrong one may lead to
        // others. The assertion keeps the next line from indexing an empty list.
        ASSERT_FALSE(Messages().empty()) << c.sScript;
        EXPECT_EQ(Messages()[0], "Parse Error: \"" + c.sMessage + "\" (line: 1)") << c.sScript;
    }
}

TEST_F(DriverTest, ExcludedObjectsLeaveNoOperationAndAreListedOnce) {
    // The rule has to be in place before Parse hands the settings to the parser. The star stands
    // for any ending, and case does not count, so it covers both Secret and SECRET.
    test::Settings().m_oObjectRules.m_aExclude.push_back(u"Sec*");
    Parse("CREATE WIDGET dbo.Secret\r\nGO\r\nCREATE WIDGET [SECRET]\r\nGO\r\nCREATE WIDGET Other\r\nGO");
    ASSERT_EQ(m_oStructure->OperationCount(), 1);
    EXPECT_EQ(m_oStructure->GetOperation(0)->GetObjectName()->ObjectNameAsWideString(), u"Other");
    // The two spellings, dbo.Secret and [SECRET], are one object once the default schema is added
    // and case is ignored. It is listed once, in the form met first.
    EXPECT_EQ(Lines(m_oParser->ExcludedObjects()), (std::vector<std::string>{"dbo.Secret"}));

    // A load hands them on; the next load of the same side starts with none.
    InstallDBSQLParserFactory();
    TDBStructure oSide;
    oSide.SetCompareOptions(test::Settings());
    TExcludedObjectsOfOneParse oExcluded;
    // m_sFile still names the script that Parse wrote above, so this load goes through the same
    // three statements by the other route.
    oSide.LoadSQL(Utf8ToWide(m_sFile), {}, {}, {}, false, &oExcluded);
    EXPECT_TRUE(oExcluded.m_bStarted);
    EXPECT_EQ(Lines(oExcluded.m_aNames), (std::vector<std::string>{"dbo.Secret"}));
    // Open is used here only to write a new file and point m_sFile at it. The parser it makes is
    // not run.
    Open("CREATE WIDGET Other\r\nGO");
    // The same outcome object goes in again, still holding a name from the first load, so an empty
    // list afterwards shows that the load cleared it.
    oSide.LoadSQL(Utf8ToWide(m_sFile), {}, {}, {}, false, &oExcluded);
    EXPECT_TRUE(oExcluded.m_aNames.empty()) << "each script starts with an empty list";
}

// Two sides read at once, on two threads, each keep their own list in their outcome; a script
// that cannot be opened has none.
TEST_F(DriverTest, SidesReadAtOnceKeepTheirOwnExcludedObjects) {
    InstallDBSQLParserFactory();
    // The rules come with each side's settings, as a comparison gives them.
    TQVCompareOptions oOptions;
    // The rule is put only in these options and not in the test's shared settings, so the
    // exclusions below can come only from what each side was given.
    oOptions.m_oObjectRules.m_aExclude = {u"Sec*"};
    std::string sScript;
    for (int i = 0; i < 400; ++i)
        sScript += "CREATE TABLE dbo.Secret" + std::to_string(i) + " (x int)\r\nGO\r\n";
    const std::string sFirst = m_oDir.file("first.sql"), sSecond = m_oDir.file("second.sql");
    test::WriteBytes(sFirst, sScript);
    test::WriteBytes(sSecond, "CREATE TABLE dbo.SecretB (x int)\r\nGO\r\nCREATE TABLE dbo.Open (x int)\r\nGO\r\n");

    TDBStructure oFirst, oSecond;
    oFirst.SetCompareOptions(oOptions);
    oSecond.SetCompareOptions(oOptions);
    TDBLoadOutcome oFirstOutcome, oSecondOutcome;
    // Both loads have ended when this returns, so the outcomes can be read without further
    // waiting.
    LoadSQLSideBySide(oFirst, Utf8ToWide(sFirst), oFirstOutcome, oSecond, Utf8ToWide(sSecond), oSecondOutcome, false);
    EXPECT_TRUE(oFirstOutcome.m_oExcluded.m_bStarted);
    EXPECT_EQ(oFirstOutcome.m_oExcluded.m_aNames.size(), 400u);
    // The tables are numbered from 0 to 399 and listed in script order, so the last element
    // belongs to Secret399.
    EXPECT_EQ(oFirstOutcome.m_oExcluded.m_aNames[399], u"dbo.Secret399");
    EXPECT_TRUE(oSecondOutcome.m_oExcluded.m_bStarted);
    EXPECT_EQ(oSecondOutcome.m_oExcluded.m_aNames, (std::vector<WideString>{u"dbo.SecretB"}));
    // Of the second script's two tables only dbo.Open escapes the rule.
    EXPECT_EQ(oSecond.OperationCount(), 1);

    TDBStructure oMissing, oThird;
    oMissing.SetCompareOptions(oOptions);
    oThird.SetCompareOptions(oOptions);
    TDBLoadOutcome oMissingOutcome, oThirdOutcome;
    // The failure of one side is stored in its own outcome and does not leave this call as an
    // exception, so the other side can still be looked at.
    LoadSQLSideBySide(oMissing, Utf8ToWide(m_oDir.file("missing.sql")), oMissingOutcome, oThird, Utf8ToWide(sFirst),
                      oThirdOutcome, false);
    ASSERT_TRUE(oMissingOutcome.m_pError);
    EXPECT_FALSE(oMissingOutcome.m_oExcluded.m_bStarted) << "a script that cannot be opened reads no statement";
    // None is expected here although the file was there to be read: each of its 400 tables matches
    // the exclusion rule.
    EXPECT_EQ(oThird.OperationCount(), 0);
}

TEST_F(DriverTest, TwoTablesInOneBatchGiveTwoOperationsWithTheirOwnTextAndLines) {
    // Regression: the second CREATE TABLE of a batch was skipped with the rest of the first.
    Parse("CREATE TABLE a (x int)\r\nCREATE TABLE b (y int)\r\n;\r\nSET NOCOUNT ON\r\nCREATE TABLE c (z int)\r\nGO");
    ASSERT_EQ(m_oStructure->OperationCount(), 3);
    const char16_t* aTexts[] = {u"CREATE TABLE a (x int)", u"CREATE TABLE b (y int)\r\n;", u"CREATE TABLE c (z int)"};
    const int aStartLines[] = {1, 2, 5};
    for (int i = 0; i < 3; ++i) {
        // Each operation must carry its own part of the batch; text shared by the three would show
        // up here at once.
        const TScriptOperation* oOperation = m_oStructure->GetOperation(i);
        EXPECT_EQ(oOperation->GetSQLText()->GetTextWide(), aTexts[i]);
        EXPECT_EQ(oOperation->StartLine(), aStartLines[i]);
    }
    EXPECT_TRUE(Messages().empty());
}

// An operation keeps the column where its statement's first token stands on its start line.
TEST_F(DriverTest, OperationsKeepTheColumnTheirStatementBeginsAt) {
    Parse(
        "  CREATE TABLE a (x int)\r\nGO\r\n/* b */\tCREATE TABLE b (y int) CREATE TABLE c (z int)\r\nGO\r\n"
        "--\r\nCREATE TABLE d (w int)");
    ASSERT_EQ(m_oStructure->OperationCount(), 4);
    const int aStartLines[] = {1, 3, 3, 6};
    const int aStartColumns[] = {3, 9, 32, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_oStructure->GetOperation(i)->StartLine(), aStartLines[i]);
        EXPECT_EQ(m_oStructure->GetOperation(i)->StartColumn(), aStartColumns[i]);
    }
}

// A message names the column, on its own line, where the construct it is about begins: the
// statement, or the statement inside a guard or a string; of a construct begun on an earlier
// line it names none. Its text stays as it was.
TEST_F(DriverTest, MessagesNameTheColumnWhereTheirConstructBegins) {
    // The text ends in a blank, so the CREATE put behind it begins at the length plus 1. The
    // expected columns are worked out from the strings in this way and stay right if the strings
    // are changed.
    const std::string sGuard =
        "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[T]') AND "
        "type in (N'U')) ";
    // This ends with the opening quote. It is 21 characters long, so the CREATE inside the string
    // is expected at column 22 of the script, not at column 1 of the string.
    const std::string sExec = "EXEC sp_executesql N'";
    struct {
        std::string sScript;
        int iLine;
        int iColumn;
        const char* sWhy;
    } aCases[] = {
        {"CREATE XML THING x", 1, 1, "a statement at the start of its line"},
        {"GO\r\n   CREATE XML THING x", 2, 4, "an indented statement"},
        {"GO\r\n\r\n    CREATE XML THING x", 3, 5, "after an empty line"},
        {"/* a note */ CREATE XML THING x", 1, 14, "the first token after a comment"},
        {"CREATE XML\r\nTHING x", 2, 0, "the statement began on the line before the message's"},
        {sGuard + "CREATE XML THING x", 1, static_cast<int>(sGuard.size()) + 1, "the CREATE a guard governs"},
        {sExec + "CREATE XML THING x'", 1, static_cast<int>(sExec.size()) + 1, "the CREATE inside a string"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.sWhy);
        Parse(c.sScript);
        ASSERT_FALSE(Messages().empty());
        // The shown text is the same for each case apart from its line number: the column is not
        // part of it.
        EXPECT_EQ(Messages()[0], "Parse Error: \"CREATE XML \"SCHEMA\" EXPECTED, \"THING\" FOUND INSTEAD\" (line: " +
                                     std::to_string(c.iLine) + ")");
        // The record holds the catalogue's message, its line and column beside its text.
        const TQVParseMessage& oMessage = m_oParser->Messages()[0];
        EXPECT_EQ(oMessage.m_kId, pmCreateXmlSchemaExpectedFoundInstead);
        EXPECT_EQ(oMessage.m_iLine, c.iLine);
        EXPECT_EQ(oMessage.m_iColumn, c.iColumn);
        EXPECT_EQ(WideToUtf8(oMessage.m_wsText), "CREATE XML \"SCHEMA\" EXPECTED, \"THING\" FOUND INSTEAD");
    }
}

TEST_F(DriverTest, ExtendedPropertiesAreAttachedAfterTheLastStatement) {
    // This property names no level at all, which makes it one of the database itself. The one
    // below names a table that the script does not create.
    auto oDatabaseProperty = std::make_unique<TQVSQLExtendedProperty>();
    oDatabaseProperty->SetNameAsEscaped(u"N'Version'");
    oDatabaseProperty->SetValueAsEscaped(u"N'1'");
    auto oTableProperty = std::make_unique<TQVSQLExtendedProperty>();
    oTableProperty->SetNameAsEscaped(u"N'Note'");
    oTableProperty->SetValueAsEscaped(u"N'x'");
    oTableProperty->SetLevel0TypeAsEscaped(u"N'SCHEMA'");
    oTableProperty->SetLevel0NameAsEscaped(u"N'dbo'");
    oTableProperty->SetLevel1TypeAsEscaped(u"N'TABLE'");
    oTableProperty->SetLevel1NameAsEscaped(u"N'Missing'");
    // The text has to be taken now, because the property is moved into the structure below and
    // this pointer is then empty.
    const WideString wsDisplay = oTableProperty->ToDisplayString();

    // Open comes first because it creates the structure the properties are added to. The script
    // holds nothing but a GO, so the only work left for the parse is to attach them.
    TTestDBParser& p = Open("GO");
    ASSERT_TRUE(m_oStructure->AddExtendedProperty(std::move(oDatabaseProperty)));
    ASSERT_TRUE(m_oStructure->AddExtendedProperty(std::move(oTableProperty)));
    // The properties are attached at the end of this call, when all the objects of a script are
    // known, so they must have been added before it.
    p.ParseWholeScript({}, {}, false);

    EXPECT_EQ(m_oStructure->PropertyList().size(), 1u) << "a database-level property goes to the structure";
    ASSERT_EQ(m_oStructure->ExtendedPropertyCount(), 1) << "a property without a target stays";
    EXPECT_EQ(m_oStructure->GetExtendedProperty(0)->ToDisplayString(), wsDisplay);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(),
              "Parse Error: \"Unable to find target object for extended property (" + WideToUtf8(wsDisplay) +
                  ")\" (line: 1)");
}

// ---- characters beyond the ANSI range ------------------------------------------------------

std::string Utf16LeFile(const std::u16string& p_wsText) {
    // These two bytes are the byte-order mark of UTF-16 with the low byte first.
    std::string sBytes = "\xFF\xFE";
    for (char16_t c : p_wsText) {
        // The low byte goes before the high one: U+0416 is written as 16 and then 04. Units are
        // written one by one, so a surrogate pair in the text needs no special care.
        sBytes += static_cast<char>(c & 0xFF);
        sBytes += static_cast<char>(c >> 8);
    }
    return sBytes;
}

// A structure's own reading settings decide its load, whatever other settings say meanwhile:
// each setting is turned the other way in the test's settings than in the structure.
TEST_F(DriverTest, ALoadReadsTheSettingsItIsGivenNotTheOptions) {
    InstallDBSQLParserFactory();
    // The call ends with its own GO, so it can be written twice in a row to make a repeated
    // property.
    const std::string sCall =
        "EXEC sp_addextendedproperty @name = N'p', @value = N'x', @level0type = N'SCHEMA', @level0name = N'dbo', "
        "@level1type = N'TABLE', @level1name = N't'\r\nGO\r\n";
    struct {
        // A pointer to the member lets one loop set whichever option a case is about, in both sets
        // of settings.
        bool TQVCompareOptions::*m_pSetting;
        std::string m_sScript;
        // This is false for repeated properties, because that option silences the message instead
        // of asking for it.
        bool m_bWarnWhenSet;  // a message comes when the structure's setting is true
        const char* m_sWhy;
    } const c_aCases[] = {
        {&TQVCompareOptions::m_bDisabledConstraintsWarnings,
         "CREATE TABLE t (a int)\r\nGO\r\nALTER TABLE t NOCHECK CONSTRAINT c\r\nGO\r\n", true,
         "disabled constraints"},
        {&TQVCompareOptions::m_bIgnoreDupExtPropsInScript,
         "CREATE TABLE dbo.t (a int)\r\nGO\r\n" + sCall + sCall, false, "repeated extended properties"},
        {&TQVCompareOptions::m_bUnicodeParsingErrorWarnings,
         Utf16LeFile(u"PRINT N'\u0416'\r\n"), true,
         "characters beyond the ANSI range"},
    };
    for (const auto& c : c_aCases) {
        // Both values are tried, since with one alone a load that ignored the setting could pass
        // by chance.
        for (const bool bSetting : {false, true}) {
            SCOPED_TRACE(std::string(c.m_sWhy) + (bSetting ? " on" : " off"));
            const std::string sFile = m_oDir.file("settings.sql");
            test::WriteBytes(sFile, c.m_sScript);
            TQVCompareOptions oGiven;
            oGiven.*c.m_pSetting = bSetting;
            // The shared settings say the opposite, so a load that looked at them would give the
            // reverse of the expected result.
            test::Settings().*c.m_pSetting = !bSetting;
            TDBStructure oDB;
            oDB.SetCompareOptions(oGiven);
            std::vector<std::string> oMessages;
            // The messages are copied out through the callback, because the parser that the load
            // uses is not available here. The list stays empty if the callback is not called.
            oDB.LoadSQL(
                Utf8ToWide(sFile), {}, {},
                [&](const std::vector<TQVParseMessage>& p_oList, const WideString&) { oMessages = Lines(p_oList); }, false);
            // A UTF-16 file is also said to be one, whatever the settings.
            std::erase_if(oMessages, [](const std::string& s) { return s.find("The script was read as") != std::string::npos; });
            // A message is expected exactly when the two flags agree. For repeated properties with
            // the option on, true against false gives no message.
            EXPECT_EQ(!oMessages.empty(), bSetting == c.m_bWarnWhenSet) << ::testing::PrintToString(oMessages);
        }
    }
}

TEST_F(DriverTest, UnicodeWarningsDescribeFiftyLinesThenStop) {
    test::Settings().m_bUnicodeParsingErrorWarnings = true;
    std::u16string wsScript;
    // Each of the 60 lines holds three such characters, so a warning for each character would give
    // far more than the number expected below.
    for (int i = 1; i <= 60; ++i)
        wsScript += u"PRINT N'\u0100\u0101\u0102'\r\n";
    Parse(Utf16LeFile(wsScript));
    const std::vector<std::string> oMessages = Messages();
    ASSERT_EQ(oMessages.size(), 51u) << "one per line, only the first character of a line";
    EXPECT_EQ(oMessages[0],
              "Parse Warning: \"Unicode character encountered on line #1 at column #9, line text: "
              "\"PRINT N'(\xC4\x80=#256)\" (char, varchar and text columns hold it only where the database's "
              "code page has it)\" (line: 1)")
        << "the line as read so far, up to the character";
    // PRINT and the blank take columns 1 to 6, the N and the quote 7 and 8, so the first of the
    // three characters stands at 9.
    EXPECT_EQ(m_oParser->Messages()[0].m_iColumn, 9)
        << "the character's own column";
    EXPECT_EQ(oMessages[49].rfind("Parse Warning: \"Unicode character encountered on line #50 ", 0), 0u);
    EXPECT_EQ(oMessages[50],
              "Parse Warning: \"Unicode characters were found on more than 50 lines - no more "
              "messages will be logged.\" (line: 51)");
    // The flag tells that such characters were met, and it does not depend on how many of them
    // were reported.
    EXPECT_TRUE(m_oParser->ContainsUnicodeChars());
}

TEST_F(DriverTest, UnicodeWarningShortensLongLineParts) {
    test::Settings().m_bUnicodeParsingErrorWarnings = true;
    TTestDBParser& p = Open("GO");
    // Thirty-nine plain characters stand in front of the last one. The warning keeps the first 11
    // and the last 11 of them with three dots between, so the part next to the character stays
    // readable.
    const std::u16string wsLine = u"abcdefghijklmnopqrstuvwxyz0123456789ABC\u0416";  // the character at column 40
    p.DoUnicodeCharFound(wsLine, 1, 40);
    p.DoUnicodeCharFound(wsLine, 1, 40);
    ASSERT_EQ(p.ErrorCount(), 1) << "a line is reported once";
    EXPECT_EQ(p.GetErrorText(0),
              u"Parse Warning: \"Unicode character encountered on line #1 at column #40, line "
              u"text: \"abcdefghijk...23456789ABC(\u0416=#1046)\" (char, varchar and text columns hold it only "
              u"where the database's code page has it)\" (line: 0)");
    // The first unit of a character beyond the basic plane is shown by its code alone.
    p.DoUnicodeCharFound(u"x = N'\xD83D", 2, 7);
    ASSERT_EQ(p.ErrorCount(), 2);
    EXPECT_EQ(p.GetErrorText(1),
              u"Parse Warning: \"Unicode character encountered on line #2 at column #7, line "
              u"text: \"x = N'(=#55357)\" (char, varchar and text columns hold it only where the "
              u"database's code page has it)\" (line: 0)");
}

TEST_F(DriverTest, UnicodeWarningsNeedTheOption) {
    Parse(Utf16LeFile(u"PRINT N'\u0100'\r\nGO\r\n"));
    // After the reset the option is off, so no warning comes. Nor is there a note about the
    // encoding, which comes from loading through a structure and not from the parser run directly
    // here.
    EXPECT_TRUE(Messages().empty());
    // The flag is set all the same: the option governs the messages, not the detection.
    EXPECT_TRUE(m_oParser->ContainsUnicodeChars());
}

// ---- encodings and loading -------------------------------------------------------------------

struct TParseSummary {
    std::vector<std::string> oMessages;
    std::vector<std::string> oOperations;
    bool operator==(const TParseSummary&) const = default;
};

TEST_F(DriverTest, EncodingsGiveIdenticalOperationsAndMessages) {
    const std::string sScript =
        "SET QUOTED_IDENTIFIER ON\r\nGO\r\n/ oops\r\nGO\r\n-- note\r\nCREATE WIDGET dbo.[W 1] (a int)\r\n"
        "GO\r\nCREATE PRIMARY xml INDEX i\r\nGO\r\n";
    // These are the same script with LF alone and with CR alone as line ends, made by leaving out
    // the other character.
    std::string sLf, sCr;
    for (char c : sScript) {
        if (c != '\r')
            sLf += c;
        if (c != '\n')
            sCr += c;
    }
    // Here the high byte comes first. Putting a zero byte in front of each character is a correct
    // encoding only because the script is plain ASCII.
    std::string sBigEndian = "\xFE\xFF";
    for (char c : sScript)
        sBigEndian += std::string(1, '\0') + c;
    // Old Mac files end their lines with CR alone: read as one line, this script was empty.
    const std::string aFiles[] = {sScript, sLf, sCr, Utf16LeFile(Utf8ToWide(sScript)), "\xEF\xBB\xBF" + sScript,
                                  sBigEndian};
    std::vector<TParseSummary> oSummaries;
    for (const std::string& sBytes : aFiles) {
        Parse(sBytes);
        TParseSummary oSummary{Messages(), {}};
        for (int i = 0; i < m_oStructure->OperationCount(); ++i) {
            const TScriptOperation* o = m_oStructure->GetOperation(i);
            // Kind, full name, lines and text are joined into one string, so a difference in any
            // of them shows up. Each statement of the script stands on one line, so its text holds
            // no line break that would differ between the files.
            oSummary.oOperations.push_back(std::to_string(o->OperationTargetType()) + " " +
                                           WideToUtf8(o->GetObjectName()->AsFullObjectNameWide()) + " " +
                                           std::to_string(o->StartLine()) + "-" + std::to_string(o->EndLine()) +
                                           " " + WideToUtf8(o->GetSQLText()->GetTextWide()));
        }
        oSummaries.push_back(oSummary);
    }
    // Without this check the test would also pass if no file gave a message, since empty lists are
    // equal to each other.
    EXPECT_FALSE(oSummaries[0].oMessages.empty());
    // Element 0, the plain file with CR and LF, is what the others are measured against. The
    // number printed on failure is the position in aFiles: 1 is LF, 2 is CR, 3 is UTF-16 low byte
    // first, 4 is UTF-8 with a mark and 5 is UTF-16 high byte first.
    for (size_t i = 1; i < oSummaries.size(); ++i) {
        EXPECT_EQ(oSummaries[i].oMessages, oSummaries[0].oMessages) << "encoding " << i;
        EXPECT_EQ(oSummaries[i].oOperations, oSummaries[0].oOperations) << "encoding " << i;
    }
}

// Loading says how a file that is not plain ASCII was read, ahead of the parser's messages,
// and refuses a file that is no text or whose statements give no object at all: either read as
// an empty schema made every object of the other side look missing from it.
TEST_F(DriverTest, LoadingSaysHowAFileWasReadAndRefusesWhatGivesNoObject) {
    InstallDBSQLParserFactory();
    const std::string c_sTable = "CREATE TABLE [dbo].[\xD0\xA2] (a int)\r\nGO\r\n";  // a Cyrillic name
    const struct {
        // This has to be a string object and not a character pointer, because one case holds a NUL
        // byte that would otherwise end the text early.
        std::string bytes;
        const char* firstMessage;  // empty: no message
        const char* error;         // empty: loaded
        const char* why;
    } cases[] = {
        {"CREATE TABLE t (a int)\r\nGO\r\n", "", "", "ASCII"},
        // Said of the whole file, at its first line (it stood at line 0, which no file has).
        {c_sTable, "Parse Warning: \"The script was read as UTF-8 without a byte-order mark.\" (line: 1)", "",
         "UTF-8 saved on this platform"},
        {"CREATE TABLE [caf\xE9] (a int)\r\nGO\r\n",
         "Parse Warning: \"The script was read as the 8-bit code page Windows-1252 (its bytes are not valid UTF-8).\" "
         "(line: 1)",
         "", "bytes that are not UTF-8"},
        {"", "", "", "an empty file is an empty schema"},
        {"SET NOCOUNT ON\r\nGO\r\n-- nothing here\r\n", "", "", "settings and comments only"},
        {std::string("CREATE TABLE t (a int)\r\n") + '\0' + "GO", "", "It is not a text file: it holds NUL bytes", "a NUL byte"},
        {"INSERT INTO t VALUES (1)\r\nGO\r\nUPDATE t SET a = 2\r\nGO\r\n", "",
         "It holds 2 statements but no object could be read from it", "data only"},
        {"/ x\r\nGO\r\n", "Parse Error: ", "It holds 1 statement but no object could be read from it",
         "nothing readable; its messages still reach the handler"},
    };
    const std::string sFile = m_oDir.file("load.sql");
    for (const auto& c : cases) {
        test::WriteBytes(sFile, c.bytes);
        // Each case loads into a new structure, so objects from the case before cannot make a
        // script without any look as if it had given one.
        TDBStructure oStructure;
        // This is filled by the callback and not after the call, so that the messages of a refused
        // load are also caught: the "/ x" case expects both a message and an exception.
        std::vector<std::string> oHandled;
        std::string sError;
        try {
            oStructure.LoadSQL(
                Utf8ToWide(sFile), {}, {},
                [&](const std::vector<TQVParseMessage>& p_oErrors, const WideString&) { oHandled = Lines(p_oErrors); },
                false);
        } catch (const EInOutError& e) {
            // The text stays empty if nothing is thrown, which is how the cases that load are told
            // apart below.
            sError = e.what();
        }
        // Only the beginning of the first message is compared, so a case may give just "Parse
        // Error: " and leave the rest open.
        if (*c.firstMessage == '\0')
            EXPECT_TRUE(oHandled.empty()) << c.why << ": " << ::testing::PrintToString(oHandled);
        else
            EXPECT_TRUE(!oHandled.empty() && oHandled[0].rfind(c.firstMessage, 0) == 0)
                << c.why << ": " << ::testing::PrintToString(oHandled);
        if (*c.error == '\0') {
            EXPECT_EQ(sError, "") << c.why;
        } else {
            // The error has to begin with the file's name, while the reason is looked for anywhere
            // behind it.
            EXPECT_EQ(sError.rfind("Cannot read file \"" + sFile + "\". ", 0), 0u) << c.why << ": " << sError;
            EXPECT_NE(sError.find(c.error), std::string::npos) << c.why << ": " << sError;
        }
    }
    // The factory is shared by the whole program, so it is taken out again for the tests that
    // follow.
    SetScriptParserFactory({});
}

TEST_F(DriverTest, LoadSQLRunsTheInstalledParser) {
    InstallDBSQLParserFactory();
    const std::string sFile = m_oDir.file("load.sql");
    // The table at the end is needed: a script with a statement but no object at all would be
    // refused, and the test is about a load that succeeds in spite of an error.
    test::WriteBytes(sFile, "SET NOCOUNT ON\r\nGO\r\n/ x\r\nGO\r\nCREATE TABLE t (a int)\r\nGO\r\n");
    TDBStructure oStructure;
    std::vector<int> oPositions;
    std::vector<std::string> oHandled;
    int iHandlerCalls = 0;
    oStructure.LoadSQL(
        Utf8ToWide(sFile), [&](int32_t i) { oPositions.push_back(i); }, [](int32_t) {},
        [&](const std::vector<TQVParseMessage>& p_oErrors, const WideString&) {
            ++iHandlerCalls;
            oHandled = Lines(p_oErrors);
        },
        false);
    // The handler gets all messages in one call, not one call for each.
    EXPECT_EQ(iHandlerCalls, 1);
    EXPECT_EQ(oHandled, (std::vector<std::string>{"Parse Error: \"EXPECTED \"/*\", ENCOUNTERED \"/x\" INSTEAD\" (line: 3)"}));
    ASSERT_FALSE(oPositions.empty());
    // Progress starts with position 0. Later positions are left open, since the test only needs to
    // know that the callback was used.
    EXPECT_EQ(oPositions.front(), 0);
    SetScriptParserFactory({});
}

TEST_F(DriverTest, AMissingFileRaisesFromBeginParse) {
    // The parser is used on its own, without a factory or a structure, because the failure has to
    // come from opening the file, before either would be needed.
    TDBSQLParser oParser;
    bool bUnicode = false;
    // Only the fact that it throws is fixed here, not the type of the exception.
    EXPECT_ANY_THROW(oParser.BeginParse(Utf8ToWide(m_oDir.file("absent.sql")), {}, {}, bUnicode));
}

}  // namespace
}  // namespace qv
