// DROP statements and the statements that IF EXISTS guards hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// Script text goes into the parser, and the outcome is checked through the operations recorded in
// the structure, the messages, and the objects the structure still holds. Most tests use
// ParseScript, which gives back a structure together with its messages. The GuardedDropTest
// fixture calls ParseDrop directly on a fresh reader instead, so a test can also see which token
// comes next and what became of the operation and name it passed in. Expected messages are
// compared word for word and in order, so rewording one in the parser breaks these tests.
TEST(DropTest, KindsGiveDropOperations) {
    struct Case {
        const char* m_sStatement;
        TScriptOperationTargetType m_kTarget;
        const char* m_sOwner;
        const char* m_sObject;
    };
    // The owner column holds only what the statement spells out: "DROP PROC p" expects an empty
    // owner, not "dbo". Brackets are not part of a name, so [dbo].[T] expects dbo and T. The last
    // row also covers lower-case keywords.
    const Case c_aCases[] = {
        {"DROP PROCEDURE dbo.p", sotProcedure, "dbo", "p"},
        {"DROP PROC p", sotProcedure, "", "p"},
        {"DROP TABLE [dbo].[T]", sotTable, "dbo", "T"},
        {"DROP VIEW v", sotView, "", "v"},
        {"DROP TRIGGER tr", sotTrigger, "", "tr"},
        {"DROP RULE r", sotRule, "", "r"},
        {"DROP DEFAULT d", sotDefault, "", "d"},
        {"DROP FUNCTION f", sotFunction, "", "f"},
        {"DROP ROLE r", sotRole, "", "r"},
        {"DROP TYPE t", sotUDT, "", "t"},
        {"DROP SCHEMA s", sotSchema, "", "s"},
        {"DROP XML SCHEMA COLLECTION c", sotXmlSchemaCollection, "", "c"},
        {"drop table dtproperties", sotTable, "", "dtproperties"},
    };
    for (const Case& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sStatement) + "\nGO\n");
        // The count must be asserted before GetOperation(0) is used. A failure here ends the whole
        // test, so the rows after the failing one are not run.
        ASSERT_EQ(o.m_oStructure->GetOperationCount(), 1) << c.m_sStatement << "\n"
                                                          << Joined(o.m_oMessages);
        const TScriptOperation* oOp = o.m_oStructure->GetOperation(0);
        EXPECT_EQ(oOp->OperationType(), soDrop) << c.m_sStatement;
        EXPECT_EQ(oOp->OperationTargetType(), c.m_kTarget) << c.m_sStatement;
        EXPECT_EQ(Utf8(oOp->GetObjectName()->OwnerNameAsWideString()), c.m_sOwner) << c.m_sStatement;
        EXPECT_EQ(Utf8(oOp->GetObjectName()->ObjectNameAsWideString()), c.m_sObject) << c.m_sStatement;
        // A drop on its own refers to no scripted object, because the script holds no definition
        // of what it removes.
        EXPECT_EQ(oOp->GetScriptedObjectRef(), nullptr) << c.m_sStatement;
        EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sStatement << "\n"
                                           << Joined(o.m_oMessages);
    }
}

TEST(DropTest, SystemTableDropIsLeftOutWhileFiltering) {
    // The same statement in lower case gives an operation in the table of kinds above, where the
    // second argument is left out; passing true is what brings the count to 0.
    ParsedScript o = ParseScript("DROP TABLE dtproperties\nGO\n", true);
    EXPECT_EQ(o.m_oStructure->GetOperationCount(), 0);
}

TEST(DropTest, UnknownKindsAreReported) {
    ParsedScript o = ParseScript("DROP STATISTIC s\nGO\nDROP XML c\nGO\n");
    // Two statements give three messages: "DROP XML c" is reported first for the missing SCHEMA
    // and then again by the general list of kinds, which quotes only "DROP XML".
    EXPECT_EQ(o.m_oMessages,
              (std::vector<std::string>{
                  "\"DROP DEFAULT/INDEX/FUNCTION/PROC/PROCEDURE/ROLE/RULE/SCHEMA/TABLE/TRIGGER/TYPE/VIEW/XML\" EXPECTED , "
                  "\"DROP STATISTIC\" FOUND INSTEAD",
                  "DROP XML \"SCHEMA\" EXPECTED , \"DROP XML c\" FOUND INSTEAD",
                  "\"DROP DEFAULT/INDEX/FUNCTION/PROC/PROCEDURE/ROLE/RULE/SCHEMA/TABLE/TRIGGER/TYPE/VIEW/XML\" EXPECTED , "
                  "\"DROP XML\" FOUND INSTEAD"}));
    EXPECT_EQ(o.m_oStructure->GetOperationCount(), 0);
}

// DROP DATABASE, SYNONYM and SEQUENCE were parse errors for valid T-SQL (three of the sample
// scripts begin with a guarded DROP DATABASE): each is kept as an unsupported statement and
// named in a warning, as the CREATE of its kind is.
TEST(DropTest, KindsTheModelDoesNotHoldAreKeptAndNamed) {
    // The reported name has its brackets removed and its owner joined with a dot, so [dbo].[s]
    // becomes dbo.s, while $(DatabaseName) stays unexpanded. The first row reaches the DROP
    // through an IF EXISTS guard and must still give just the one warning.
    const struct {
        const char* m_sStatement;
        const char* m_sWarning;
        const char* m_sUnsupported;
    } c_aCases[] = {
        {"IF EXISTS (SELECT * FROM sysdatabases WHERE name='pubs') DROP DATABASE pubs",
         "DROP DATABASE \"pubs\" IS NOT COMPARED - SKIPPED", "Drop DATABASE: pubs"},
        {"DROP DATABASE [$(DatabaseName)]", "DROP DATABASE \"$(DatabaseName)\" IS NOT COMPARED - SKIPPED",
         "Drop DATABASE: $(DatabaseName)"},
        {"DROP SYNONYM [dbo].[s]", "DROP SYNONYM \"dbo.s\" IS NOT COMPARED - SKIPPED", "Drop SYNONYM: dbo.s"},
        {"DROP SEQUENCE dbo.seq", "DROP SEQUENCE \"dbo.seq\" IS NOT COMPARED - SKIPPED", "Drop SEQUENCE: dbo.seq"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sStatement) + "\nGO\n");
        ASSERT_EQ(o.m_oMessages.size(), 1u) << c.m_sStatement << "\n"
                                            << Joined(o.m_oMessages);
        EXPECT_EQ(o.m_oMessages[0], c.m_sWarning) << c.m_sStatement;
        ASSERT_EQ(o.m_oStructure->GetUnsupportedCount(), 1) << c.m_sStatement;
        EXPECT_EQ(Utf8(o.m_oStructure->GetUnsupported(0)->NameAsWideString()), c.m_sUnsupported) << c.m_sStatement;
    }
}

TEST(DropTest, DropIndexOnRemovesTheIndex) {
    // The UNIQUE constraint IX is what DROP INDEX has to find by name, so success shows as the
    // table's constraint count going from 1 to 0.
    const std::string sTable = "CREATE TABLE dbo.T (a int, CONSTRAINT IX UNIQUE (a))\nGO\n";
    ParsedScript o = ParseScript(sTable + "DROP INDEX IX ON dbo.T\nGO\n");
    ASSERT_NE(o.Table("T"), nullptr);
    EXPECT_EQ(o.Table("T")->GetConstraintCount(), 0) << Joined(o.m_oMessages);

    // The older table.index form leaves the constraint in place, so the count stays at 1.
    ParsedScript oOld = ParseScript(sTable + "DROP INDEX T.IX\nGO\n");
    EXPECT_EQ(oOld.Table("T")->GetConstraintCount(), 1);

    ParsedScript oMissing = ParseScript("DROP INDEX IX ON dbo.Nope\nGO\n");
    EXPECT_EQ(oMissing.m_oMessages,
              (std::vector<std::string>{"DROP INDEX ON \"dbo.Nope\" - unable to find this table"}));
}

TEST(DropTest, DropThenCreateAreBothRecorded) {
    ParsedScript o = ParseScript("DROP PROCEDURE p\nGO\nCREATE PROCEDURE p AS SELECT 1\nGO\n");
    ASSERT_EQ(o.m_oStructure->GetOperationCount(), 2) << Joined(o.m_oMessages);
    EXPECT_EQ(o.m_oStructure->GetOperation(0)->OperationType(), soDrop);
    EXPECT_EQ(o.m_oStructure->GetOperation(1)->OperationType(), soCreate);
    // Parsing alone keeps the DROP and the CREATE as two operations. This separate call pairs them
    // by folding the two into one, whose dropped status then carries the fact that a DROP came
    // first.
    o.m_oStructure->AssociateDropsAndCreates();
    ASSERT_EQ(o.m_oStructure->GetOperationCount(), 1);
    EXPECT_EQ(o.m_oStructure->GetOperation(0)->DroppedStatus(), dstDropped);
}

// A DROP of an object the script created before it leaves neither the object nor its
// CREATE (nor the DROP): the side holds the script's final state. A table takes its
// triggers with it; a CREATE after the DROP stands.
TEST(DropTest, DropOfAnObjectCreatedBeforeRemovesIt) {
    // Of the seven statements only two leave an operation: T, its trigger and the first v are each
    // created and later removed, and both DROPs vanish with them. The DROP of T sits behind an
    // OBJECT_ID guard, so guarded drops must remove objects too.
    ParsedScript o = ParseScript(
        "CREATE TABLE dbo.T (a int)\nGO\nCREATE TRIGGER dbo.tr ON dbo.T AFTER INSERT AS SELECT 1\nGO\n"
        "CREATE TABLE dbo.Kept (a int)\nGO\nIF OBJECT_ID('dbo.T') IS NOT NULL DROP TABLE [dbo].[T]\nGO\n"
        "CREATE VIEW v AS SELECT 1 AS c\nGO\nDROP VIEW v\nGO\nCREATE VIEW v AS SELECT 2 AS c\nGO\n");
    EXPECT_EQ(o.Table("T"), nullptr);
    EXPECT_NE(o.Table("Kept"), nullptr);
    EXPECT_TRUE(o.m_oStructure->Triggers().empty());
    ASSERT_EQ(o.m_oStructure->Views().size(), 1u);
    std::vector<std::string> aOperations;
    for (const auto& oOperation : o.m_oStructure->Operations())
        aOperations.push_back(WideToUtf8(ScriptOperationTypeToWideString(oOperation->OperationType())) + " " +
                              WideToUtf8(oOperation->GetObjectName()->ObjectNameAsWideString()));
    EXPECT_EQ(Joined(aOperations), Joined({"Create Kept", "Create v"}));
    // Compares identity, not names: both definitions of the view are called v, and the remaining
    // CREATE must point at the one the structure still holds.
    EXPECT_EQ(o.m_oStructure->Operations().back()->GetScriptedObjectRef(), o.m_oStructure->Views().front().get());
}

// The guard readers hand the guarded statement over without DROP consumed.
class GuardedDropTest : public ::testing::Test {
protected:
    // Each call replaces the reader and the name, so the messages returned belong to this text
    // alone. Anything taken from the previous reader's structure, such as an operation pointer,
    // must be read before the next call.
    std::vector<std::string> Run(const std::string& p_sText, TParseState p_kState = psNone) {
        m_oReader = std::make_unique<test::ScriptReader>(p_sText);
        auto oOperation = std::make_unique<TScriptOperation>();
        m_oName = std::make_unique<TQVSQLObjectName>();
        m_oReader->Parser().ParseDrop(false, p_kState, oOperation, m_oName);
        return m_oReader->Messages();
    }
    std::unique_ptr<test::ScriptReader> m_oReader;
    std::unique_ptr<TQVSQLObjectName> m_oName;
};

TEST_F(GuardedDropTest, DropTypeAndProcedureCalls) {
    EXPECT_TRUE(Run("EXEC sp_droptype 'Phone'").empty());
    ASSERT_EQ(m_oReader->Structure().GetOperationCount(), 1);
    const TScriptOperation* oOp = m_oReader->Structure().GetOperation(0);
    EXPECT_EQ(oOp->OperationTargetType(), sotUDT);
    EXPECT_EQ(Utf8(oOp->GetObjectName()->ObjectNameAsWideString()), "Phone");

    // These calls are accepted without a message. The empty token afterwards shows that the
    // arguments, including the @name = form, were read to the end of the text.
    EXPECT_TRUE(Run("EXEC dbo.sp_fulltext_catalog N'c', N'drop'").empty());
    EXPECT_TRUE(Run("EXECUTE sys.sp_dropextendedproperty @name = N'p'").empty());
    EXPECT_EQ(m_oReader->NextToken(), "");
    // The two failures stop at different points: foo is refused as the procedure after EXEC, while
    // SELECT is refused as the start of a guarded statement.
    EXPECT_EQ(Run("EXEC foo"),
              (std::vector<std::string>{"EXPECTED EXEC \"SP_DROPTYPE\"/\"dbo\"/\"sys\", BUT \"foo\" FOUND INSTEAD."}));
    EXPECT_EQ(Run("SELECT 1"),
              (std::vector<std::string>{"EXPECTED IF EXISTS ... \"EXEC(UTE)\", BUT \"SELECT\" FOUND INSTEAD."}));
}

TEST_F(GuardedDropTest, OtherGuardedStatementsChangeNothing) {
    for (const char* s : {"ALTER TABLE dbo.T DROP CONSTRAINT FK_x", "DISABLE TRIGGER tr ON DATABASE",
                          "DISABLE TRIGGER tr ON dbo.T"}) {
        EXPECT_TRUE(Run(std::string(s) + "\nGO").empty()) << s;
        // The statement is read up to GO but not past it, so the batch separator is still there
        // for the caller.
        EXPECT_EQ(m_oReader->NextToken(), "GO") << s;
        EXPECT_EQ(m_oReader->Structure().GetOperationCount(), 0) << s;
    }
    // After ON, both DATABASE and a table name pass in the loop above, but ALL must be followed by
    // SERVER.
    EXPECT_EQ(Run("DISABLE TRIGGER tr ON ALL x"),
              (std::vector<std::string>{"DISABLE TRIGGER ... ON ALL \"SERVER\" EXPECTED, \"x\" FOUND INSTEAD."}));
}

TEST_F(GuardedDropTest, NameIsReplacedByTheGuardsName) {
    // Set up by hand because Run would build a new reader and lose the guard's name, which has to
    // be set on the parser before ParseDrop is called.
    m_oReader = std::make_unique<test::ScriptReader>("DROP TABLE T");
    m_oReader->Parser().SetExistsSQLObjectName(std::make_unique<TQVSQLObjectName>(u"Guarded"));
    auto oOperation = std::make_unique<TScriptOperation>();
    m_oName = std::make_unique<TQVSQLObjectName>();
    m_oReader->Parser().ParseDrop(false, psIfExistsSysobjs, oOperation, m_oName);
    ASSERT_NE(m_oName, nullptr);
    EXPECT_EQ(Utf8(m_oName->ObjectNameAsWideString()), "Guarded");
    EXPECT_EQ(oOperation, nullptr);  // handed to the structure
    // Only the caller's name becomes "Guarded"; the recorded operation keeps T, the name written
    // in the DROP itself.
    EXPECT_EQ(Utf8(m_oReader->Structure().GetOperation(0)->GetObjectName()->ObjectNameAsWideString()), "T");
}

}  // namespace
}  // namespace qv::test
