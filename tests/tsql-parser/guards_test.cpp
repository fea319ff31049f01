// Existence guards: the shapes recognised, the guarded statement reaching its reader, the
// records made by login and user guards, and the warnings for shapes not recognised.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// The search is by substring and stops at the first hit, so a caller need not know the whole text
// of a message or its place in the list. An empty list gives false, while an empty part would be
// found in the first message there is.
bool HasMessage(const std::vector<std::string>& p_oMessages, const std::string& p_sPart) {
    for (const std::string& sMessage : p_oMessages)
        if (sMessage.find(p_sPart) != std::string::npos)
            return true;
    return false;
}

// Parses the script on its own and hands back m_oLines, the form of the messages that carries the
// "Parse Warning" prefix and the "(line: n)" place. The result is returned by value, so it
// outlives the temporary ParsedScript it is taken from.
std::vector<std::string> MessageLines(const std::string& p_sScript) { return ParseScript(p_sScript).m_oLines; }

// Every recognised IF NOT EXISTS shape hands the CREATE after it to the table reader.
TEST(GuardsTest, GuardedCreateTableIsRead) {
    // One column, so that a field count of 1 shows the column list was read. There is no GO here
    // because the END of the block variant has to come between the statement and its GO.
    const char* const c_sTable = "CREATE TABLE [dbo].[T] (id int NOT NULL)\n";
    struct Case {
        const char* m_sGuard;
        const char* m_sWhy;
    };
    // Each guard text ends with its own line break, since BEGIN or CREATE is appended directly
    // behind it. They all test [dbo].[T], the table that c_sTable creates.
    const Case c_aCases[] = {
        {"IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[T]') AND type in (N'U'))\n",
         "sys.objects type list"},
        {"IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[T]') AND "
         "OBJECTPROPERTY(object_id, N'IsUserTable') = 1)\n",
         "sys.objects OBJECTPROPERTY"},
        {"IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[T]') AND "
         "OBJECTPROPERTY(id, N'IsUserTable') = 1)\n",
         "dbo.sysobjects OBJECTPROPERTY"},
        {"IF NOT EXISTS (SELECT 1 FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[T]') AND type in (N'U'))\n",
         "a select list of 1 is read like *"},
        {"IF NOT EXISTS (SELECT name FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[T]') AND type in (N'U'))\n",
         "a select list of name is read like *"},
        {"if not exists (select * from SYS.OBJECTS where OBJECT_ID = object_id(N'[dbo].[T]') and TYPE IN (N'U', N'V'))\n",
         "keywords in any case, several types"},
    };
    for (const Case& oCase : c_aCases) {
        // Six guards run bare and then in a block, which makes twelve scripts. With bBlock true
        // the script is the guard, BEGIN, the CREATE TABLE, END and GO, each on a line of its own.
        for (bool bBlock : {false, true}) {
            const std::string sScript = std::string(oCase.m_sGuard) + (bBlock ? "BEGIN\n" : "") + c_sTable +
                                        (bBlock ? "END\n" : "") + "GO\n";
            ParsedScript oParsed = ParseScript(sScript);
            // The operands after << are evaluated when the check fails, that is, when there is a
            // message. So front() is not called on an empty list. The same form further down
            // relies on this too.
            EXPECT_TRUE(oParsed.m_oMessages.empty()) << oCase.m_sWhy << ": " << oParsed.m_oMessages.front();
            TQVSQLTable* oTable = oParsed.Table("T");
            // An ASSERT because the next check goes through the pointer. It leaves the whole test
            // function, so a missing table also ends the cases that would have followed.
            ASSERT_NE(oTable, nullptr) << oCase.m_sWhy << (bBlock ? " in BEGIN ... END" : "");
            EXPECT_EQ(oTable->GetFieldCount(), 1) << oCase.m_sWhy;
            // One operation is the CREATE itself: the guard before it must not add another, with
            // or without the block.
            EXPECT_EQ(oParsed.m_oStructure->OperationCount(), 1) << oCase.m_sWhy;
        }
    }
}

// A guard whose shape is not known warns, with its line, and the statement is still read.
TEST(GuardsTest, UnknownGuardWarnsAndReadsTheStatement) {
    struct Case {
        const char* m_sGuard;
        const char* m_sWhy;
        const char* m_sLine = "(line: 3)";  // where the message is placed
    };
    const Case c_aCases[] = {
        {"IF NOT EXISTS (SELECT * FROM sys.sequences WHERE name = N'T' AND schema_id = SCHEMA_ID(N'dbo'))",
         "a catalog not known"},
        {"IF NOT EXISTS (SELECT TOP 1 1 FROM sys.tables WHERE name = N'T')", "a select list not known"},
        {"IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[T]') AND type = N'U')",
         "a known catalog with a condition of another shape"},
        {"IF NOT EXISTS (SELECT * FROM dbo.sysusers u WHERE u.name = N'T' AND u.issqlrole = 1 or u.isapprole = 1 ) "
         "AND LOWER(N'T') != N'public'",
         "a condition that goes on after the EXISTS"},
        // It used to be read without a word of the test it stood under; the message stands at
        // the word that is not EXEC.
        {"IF (@@microsoftversion > 0x07000000)", "a version test whose statement is no EXEC ( ... )", "(line: 4)"},
    };
    for (const Case& oCase : c_aCases) {
        const std::string sScript = "SET ANSI_NULLS ON\nGO\n" + std::string(oCase.m_sGuard) +
                                    "\nCREATE TABLE [dbo].[T] (id int NOT NULL)\nGO\n";
        const std::vector<std::string> oLines = MessageLines(sScript);
        // Exactly one line is asked for: the warning must not be repeated, and reading the CREATE
        // after it must not bring a message of its own. It also makes the access to oLines[0]
        // below valid.
        ASSERT_EQ(oLines.size(), 1u) << oCase.m_sWhy;
        // rfind with position 0 can match nowhere but at the start, so this is a test for a
        // prefix. The quote opened after "Parse Warning: " belongs to the line's text.
        EXPECT_EQ(oLines[0].rfind("Parse Warning: \"EXISTENCE CHECK NOT RECOGNISED", 0), 0u) << oLines[0];
        EXPECT_NE(oLines[0].find(oCase.m_sLine), std::string::npos) << oLines[0];
        // MessageLines keeps just the lines of its parse, so the script is parsed a second time to
        // look at the table.
        ParsedScript oParsed = ParseScript(sScript);
        EXPECT_NE(oParsed.Table("T"), nullptr) << oCase.m_sWhy;
    }
}

// IF EXISTS remembers the object it tests; the shape decides the state of the guarded block.
TEST(GuardsTest, IfExistsSetsTheExistenceCheckName) {
    struct Case {
        const char* m_sText;
        const char* m_sOwner;
        const char* m_sObject;
    };
    // The expected names come without brackets. The first two take owner and object from the
    // constant inside OBJECT_ID, the second with its condition in an extra pair of parentheses.
    // The third has no such constant: the object comes from st.name and the owner from ss.name,
    // across the join.
    const Case c_aCases[] = {
        {"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[t]') AND OBJECTPROPERTY(id, N'IsUserTable') "
         "= 1)\nPRINT 'x'\nGO\n",
         "dbo", "t"},
        {"IF EXISTS (SELECT 1 FROM sys.objects WHERE (object_id = OBJECT_ID(N'[s].[p]') AND type in (N'P', N'PC')))\nPRINT "
         "'x'\nGO\n",
         "s", "p"},
        {"IF EXISTS (SELECT * FROM sys.types st JOIN sys.schemas ss ON st.schema_id = ss.schema_id WHERE st.name = N'Phone' "
         "AND ss.name = N'dbo')\nPRINT 'x'\nGO\n",
         "dbo", "Phone"},
    };
    for (const Case& oCase : c_aCases) {
        ScriptReader oReader(oCase.m_sText);
        // ParseIf starts behind the word IF, so the token has to be taken first. The order
        // matters: ParseIf, then the remembered name, then the next token.
        ASSERT_EQ(oReader.NextToken(), "IF");
        oReader.Parser().ParseIf();
        EXPECT_TRUE(oReader.Messages().empty()) << oCase.m_sText << oReader.Messages().front();
        TQVSQLObjectName* oName = oReader.Parser().GetExistsSQLObjectName();
        ASSERT_NE(oName, nullptr) << oCase.m_sText;
        EXPECT_EQ(Utf8(oName->OwnerNameAsWideString()), oCase.m_sOwner);
        EXPECT_EQ(Utf8(oName->ObjectNameAsWideString()), oCase.m_sObject);
        // PRINT 'x' has been consumed by ParseIf, but the GO behind it is left for the caller to
        // read.
        EXPECT_EQ(oReader.NextToken(), "GO") << "the guarded statement is skipped to its batch end";
    }
}

TEST(GuardsTest, ExactWordMatchStopsAtTheFirstMismatch) {
    ScriptReader oReader("IS NULL\n");
    WideString wsError;
    int32_t iFailed = -1;
    // Word 0, IS, matches; word 1 should be NOT and the text has NULL, so the index reported is 1,
    // counted from 0. The error is built from the given prefix, the words already matched and the
    // pair that differs. iFailed starts at -1, so the 1 must come from the call.
    EXPECT_FALSE(oReader.Parser().ParseExactWideSQL(u"IF OBJECT_ID(x)", {u"IS", u"NOT", u"NULL"}, wsError, iFailed));
    EXPECT_EQ(iFailed, 1);
    EXPECT_EQ(Utf8(wsError), "IF OBJECT_ID(x) IS \"NOT\" EXPECTED, BUT \"NULL\" FOUND INSTEAD");
    // The word that did not match is not consumed: the caller can go on reading from NULL.
    EXPECT_EQ(oReader.NextToken(), "NULL");
}

// Login and user guards record what they stand for; the version test hides its statement.
TEST(GuardsTest, RecordsAndHiddenStatements) {
    struct Case {
        const char* m_sScript;
        const char* m_sUnsupported;  // empty: none
        const char* m_sWhy;
    };
    // The text of the guard picks the kind of record. For sysusers it is the UID test: UID < 16382
    // gives "Add User", UID > 16383 gives "Add Group", and no UID test gives "Grant Access". The
    // name behind the colon comes without its N and quotes. The version test leaves no record, and
    // the procedure in its EXEC string becomes no operation.
    const Case c_aCases[] = {
        {"IF NOT EXISTS (SELECT * FROM MASTER..SYSLOGINS WHERE NAME = N'u')\nEXEC sp_addlogin N'u'\nGO\n",
         "User Account: u", "login"},
        {"IF NOT EXISTS (SELECT * FROM sysusers WHERE NAME = N'u' AND UID < 16382)\nEXEC sp_grantdbaccess N'u'\nGO\n",
         "Add User: u", "user"},
        {"IF NOT EXISTS (SELECT * FROM sysusers WHERE NAME = N'g' AND UID > 16383)\nEXEC sp_addrole N'g'\nGO\n",
         "Add Group: g", "group"},
        {"IF NOT EXISTS (SELECT * FROM sysusers WHERE NAME = N'u')\nEXEC sp_grantdbaccess N'u'\nGO\n",
         "Grant Access: u", "access"},
        {"IF (@@microsoftversion > 0x07000000) EXEC ('CREATE PROCEDURE p AS SELECT 1')\nGO\n", "", "version test"},
    };
    for (const Case& oCase : c_aCases) {
        ParsedScript oParsed = ParseScript(oCase.m_sScript);
        EXPECT_TRUE(oParsed.m_oMessages.empty()) << oCase.m_sWhy << ": " << oParsed.m_oMessages.front();
        EXPECT_EQ(oParsed.m_oStructure->OperationCount(), 0) << oCase.m_sWhy;
        // The first character decides, so m_sUnsupported must be "" and not null when no record is
        // expected. The other branch needs an ASSERT on the count before it may fetch record 0.
        if (*oCase.m_sUnsupported == '\0') {
            EXPECT_EQ(oParsed.m_oStructure->GetUnsupportedCount(), 0) << oCase.m_sWhy;
        } else {
            ASSERT_EQ(oParsed.m_oStructure->GetUnsupportedCount(), 1) << oCase.m_sWhy;
            EXPECT_EQ(Utf8(oParsed.m_oStructure->GetUnsupported(0)->NameAsWideString()), oCase.m_sUnsupported);
        }
    }
}

TEST(GuardsTest, MessagesOfBrokenGuards) {
    struct Case {
        const char* m_sScript;
        const char* m_sMessage;
    };
    // The first two pass three arguments where seven are expected, and the message quotes the
    // count found, "3". The sys. spelling is reported with the same "::" text as the other one.
    // The third is a schema guard, which must be followed by CREATE.
    const Case c_aCases[] = {
        {"IF NOT EXISTS (SELECT * FROM ::fn_listextendedproperty(N'MS_Description', N'SCHEMA', N'dbo'))\n"
         "EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N'x'\nGO\n",
         "IF NOT EXISTS (SELECT * FROM ::fn_listextendedproperty ( <7 params> ) EXPECTED, \"3\" FOUND INSTEAD."},
        {"IF NOT EXISTS (SELECT * FROM sys.fn_listextendedproperty(N'MS_Description', N'SCHEMA', N'dbo'))\n"
         "EXEC sys.sp_addextendedproperty @name = N'MS_Description', @value = N'x'\nGO\n",
         "IF NOT EXISTS (SELECT * FROM ::fn_listextendedproperty ( <7 params> ) EXPECTED, \"3\" FOUND INSTEAD."},
        {"IF NOT EXISTS (SELECT * FROM sys.schemas WHERE name = N's')\nPRINT 'x'\nGO\n",
         "IF NOT EXISTS (...) BEGIN \"CREATE\" EXPECTED, \"PRINT\" FOUND INSTEAD."},
    };
    for (const Case& oCase : c_aCases) {
        ParsedScript oParsed = ParseScript(oCase.m_sScript);
        // The expected text may be part of any message, so further messages do not fail the case.
        // Here the check can fail with an empty list as well, which is why front() is called
        // behind a test for empty.
        EXPECT_TRUE(HasMessage(oParsed.m_oMessages, oCase.m_sMessage))
            << oCase.m_sScript << (oParsed.m_oMessages.empty() ? "" : oParsed.m_oMessages.front());
    }
}

// A guard whose words are not the ones its form has is told by a message of the catalogue:
// its row, severity, line and column travel beside the text, which is the same as ever.
TEST(GuardsTest, WordsNotAsExpectedAreCataloguedMessages) {
    struct Case {
        const char* m_sScript;
        TQVParseMessageId m_kId;
        TQVMessageSeverity m_kSeverity;
        int32_t m_iLine;
        int32_t m_iColumn;
        const char* m_sText;
    };
    const Case c_aCases[] = {
        {"IF fulltextserviceproperty(N'IsFulltextInstalled') = 2\r\nEXEC sp_fulltext_database N'enable'\r\nGO\r\n",
         pmGuardWordsNotAsExpected, msError, 1, 1,
         "IF fulltextserviceproperty ( N'IsFulltextInstalled' ) = \"1\" EXPECTED, BUT \"2\" FOUND INSTEAD"},
        {"GO\r\n  IF OBJECT_ID(N'dbo.t', N'U') NOT NULL\r\nDROP TABLE dbo.t\r\nGO\r\n", pmGuardWordsNotAsExpected,
         msError, 2, 3, "IF OBJECT_ID(<object name>, <object type>)  \"IS\" EXPECTED, BUT \"NOT\" FOUND INSTEAD"},
        {"IF NOT EXISTS (SELECT * FROM sysfulltextcatalogs ftc WHERE ftc.name = N'cat')\r\n"
         "CREATE FULLTEXT INDEX ON dbo.t (a)\r\nGO\r\n",
         pmGuardWordsNotAsExpected, msError, 2, 0,
         "IF NOT EXISTS (...) CREATE FULLTEXT \"CATALOG\" EXPECTED, BUT \"INDEX\" FOUND INSTEAD"},
        {"IF NOT EXISTS (SELECT * FROM ::fn_listextendedproperty(N'MS_Description', N'user', N'dbo' x\r\nGO\r\n",
         pmGuardWhileParsingParametersExpectedButFoundInstead2, msError, 1, 1,
         "WHILE PARSING PARAMETERS: \")\" EXPECTED, BUT \"x\" FOUND INSTEAD."},
        // A function's arguments in an IF EXISTS condition: the message used to be dropped.
        {"IF EXISTS (SELECT * FROM ::fn_listextendedproperty(N'MS_Description', N'user', N'dbo' x) WHERE 1 = 1)\r\n"
         "EXEC sp_dropextendedproperty N'MS_Description'\r\nGO\r\n",
         pmGuardWhileParsingParametersExpectedButFoundInstead2, msError, 1, 1,
         "WHILE PARSING PARAMETERS: \")\" EXPECTED, BUT \"x\" FOUND INSTEAD."},
        {"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'dbo.p') AND OBJECTPROPERTY(id, "
         "N'IsProcedure') = 2)\r\nDROP PROCEDURE dbo.p\r\nGO\r\n",
         pmGuardConditionWordsNotAsExpected, msWarning, 1, 1,
         "IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(...) AND OBJECTPROPERTY(... ) = \"1\" EXPECTED, "
         "BUT \"2\" FOUND INSTEAD"},
    };
    for (const Case& oCase : c_aCases) {
        ScriptReader oReader(oCase.m_sScript);
        oReader.Parser().ParseWholeScript(TSetIntProc(), TSetIntProc(), false);
        // front() needs a message to be there, so an empty list has to end the test here. The
        // first message alone is compared, which makes its position in the list part of what is
        // tested.
        ASSERT_FALSE(oReader.Parser().Messages().empty()) << oCase.m_sScript;
        const TQVParseMessage& oMessage = oReader.Parser().Messages().front();
        EXPECT_EQ(oMessage.m_kId, oCase.m_kId) << oCase.m_sScript;
        EXPECT_EQ(oMessage.m_kSeverity, oCase.m_kSeverity) << oCase.m_sScript;
        EXPECT_EQ(oMessage.m_iLine, oCase.m_iLine) << oCase.m_sScript;
        EXPECT_EQ(oMessage.m_iColumn, oCase.m_iColumn) << oCase.m_sScript;
        EXPECT_EQ(Utf8(oMessage.m_wsText), oCase.m_sText);
    }
}

// A guarded block with several statements reads each of them whole.
TEST(GuardsTest, BlockWithSeveralStatements) {
    // The first block holds one CREATE and the second holds two, so c would be missing if reading
    // stopped after the first statement of a block. The IF EXISTS on b does not keep the CREATE of
    // b from being read.
    ParsedScript oParsed = ParseScript(
        "IF NOT EXISTS (SELECT * FROM sys.schemas WHERE name = N'x')\nBEGIN\nCREATE TABLE a (id int)\nEND\nGO\n"
        "IF EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[b]'))\nBEGIN\n"
        "CREATE TABLE b (id int)\nCREATE TABLE c (id int)\nEND\nGO\n");
    EXPECT_TRUE(oParsed.m_oMessages.empty()) << oParsed.m_oMessages.front();
    for (const char* sName : {"a", "b", "c"}) {
        ASSERT_NE(oParsed.Table(sName), nullptr) << sName;
        EXPECT_EQ(oParsed.Table(sName)->GetFieldCount(), 1) << sName;
    }
}

// A statement no reader takes is passed over up to what ends it: GO, the END of its block
// or, in a block, the block's next DROP, CREATE or IF; a BEGIN ... END of its own is read whole
// and a ")" it did not open is read on.
TEST(GuardsTest, StatementsNoReaderTakesAreReadToTheirEnd) {
    const char* const c_sGuard = "IF EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[a]'))\n";
    struct Case {
        std::string m_sBody;
        std::vector<const char*> m_aRead;
        std::vector<const char*> m_aNotRead;
        const char* m_sWhy;
    };
    // The bodies all follow the same guard on a. In the second, n must stay unread: the CREATE
    // inside the WHILE's own BEGIN ... END does not count as the block's next CREATE, but the one
    // for b after it does. In the third, the CREATE of c stands on the PRINT's line with no block
    // around it, so it is passed over with the PRINT, and reading resumes after GO with d.
    const Case c_aCases[] = {
        {"BEGIN\nPRINT 'x' )\nCREATE TABLE a (id int)\nEND\nGO\nCREATE TABLE z (id int)\nGO\n", {"a", "z"}, {}, "a stray ) is read on up to the block's next CREATE"},
        {"BEGIN\nWHILE 1 = 0 BEGIN CREATE TABLE n (id int) END\nCREATE TABLE b (id int)\nEND\nGO\n", {"b"}, {"n"}, "a BEGIN ... END of the statement's own is read whole"},
        {"PRINT 'x' CREATE TABLE c (id int)\nGO\nCREATE TABLE d (id int)\nGO\n", {"d"}, {"c"}, "outside a block only GO ends the statement"},
        {"BEGIN\nPRINT 'x'\nEND\nCREATE TABLE e (id int)\nGO\n", {"e"}, {}, "the END of the block ends it"},
    };
    for (const Case& oCase : c_aCases) {
        ParsedScript oParsed = ParseScript(c_sGuard + oCase.m_sBody);
        for (const char* sName : oCase.m_aRead)
            EXPECT_NE(oParsed.Table(sName), nullptr) << oCase.m_sWhy << ": " << sName;
        // A null table shows that the text was skipped and not parsed. Messages are not compared
        // in this test, just which tables exist.
        for (const char* sName : oCase.m_aNotRead)
            EXPECT_EQ(oParsed.Table(sName), nullptr) << oCase.m_sWhy << ": " << sName;
    }
}

}  // namespace
}  // namespace qv::test
