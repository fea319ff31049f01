// ALTER TABLE (ADD items, DROP, ALTER COLUMN, CHECK / NOCHECK CONSTRAINT) and ALTER PROCEDURE.
#include <gtest/gtest.h>

#include "QVTestSettings.h"
#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// Feeds short scripts to the parser and checks the tables, columns, constraints and procedures it
// builds, along with the message texts. Most cases put this CREATE TABLE first, so the statement
// under test meets a table t with the columns id, c and x and no constraints. ParseScript returns
// the finished structure and messages but drops its parser; the test of disabled constraints
// therefore uses ScriptReader, which keeps the parser available for a further question.
const char* const c_sTable = "CREATE TABLE dbo.t (id int NOT NULL, c int NULL, x int NULL)\nGO\n";

TEST(AlterTable, AddItems) {
    ParsedScript oScript = ParseScript(std::string(c_sTable) +
                                       "ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (id)\nGO\n"
                                       "ALTER TABLE t ADD DEFAULT (0) FOR c\nGO\n"
                                       "ALTER TABLE t ADD CONSTRAINT df DEFAULT 5 FOR x\nGO\n"
                                       "ALTER TABLE t ADD c2 int, c3 varchar(10) NULL\nGO\n"
                                       "ALTER TABLE t WITH NOCHECK ADD CHECK (c > 0)\nGO\n");
    // The streamed part is evaluated only when the expectation fails, so the first message is not
    // read from an empty vector.
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pTable = oScript.Table("t");
    ASSERT_NE(pTable, nullptr);
    // The two are the primary key and the CHECK. Both defaults, named or not, are stored on their
    // columns instead.
    ASSERT_EQ(pTable->GetConstraintCount(), 2) << "the named default stays on its column";
    EXPECT_EQ(Utf8(pTable->GetConstraint(0)->NameAsWideString()), "pk");
    EXPECT_EQ(pTable->GetConstraint(0)->ConstraintType(), dbctPrimaryKey);
    EXPECT_EQ(pTable->GetConstraint(1)->ConstraintType(), dbctCheck);
    EXPECT_TRUE(pTable->GetConstraint(1)->Unnamed());

    TQVSQLField* pC = pTable->GetFieldByNameWide(u"c");
    // The script writes (0); the value is kept without its parentheses.
    EXPECT_EQ(VariantText(pC->DefaultValue()), "0");
    EXPECT_TRUE(pC->DefaultNameAsWideString().empty());
    EXPECT_TRUE(pC->UnnamedDefault());
    TQVSQLField* pX = pTable->GetFieldByNameWide(u"x");
    EXPECT_EQ(Utf8(pX->DefaultNameAsWideString()), "df");
    EXPECT_EQ(VariantText(pX->DefaultValue()), "5");

    // Three columns from CREATE TABLE plus c2 and c3, which are appended in script order at
    // indexes 3 and 4.
    ASSERT_EQ(pTable->GetFieldCount(), 5);
    EXPECT_EQ(Utf8(pTable->GetField(3)->NameAsWideString()), "c2");
    EXPECT_EQ(pTable->GetField(4)->FieldType(), dbftVarchar);
    // The text of the ALTER statements is collected on the operation of the table they change,
    // here the first CREATE TABLE.
    EXPECT_FALSE(oScript.m_oStructure->GetOperation(0)->SupplText()->TextAsWideString().empty());
}

// The statement's own table, by its full name: dbo.T and sales.T are kept apart.
TEST(AlterTable, FindsTheTableByItsFullName) {
    // The ALTER statements come in the opposite order to the CREATE statements, and one uses
    // brackets. A lookup by the bare name T would put both new columns into the same table.
    ParsedScript oScript = ParseScript(
        "CREATE TABLE dbo.T (a int)\nGO\nCREATE TABLE sales.T (a int)\nGO\n"
        "ALTER TABLE sales.T ADD b int\nGO\nALTER TABLE [dbo].[T] ADD c int\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    const auto& oTables = oScript.m_oStructure->Tables();
    ASSERT_EQ(oTables.size(), 2u);
    ASSERT_EQ(oTables[0]->GetFieldCount(), 2);
    EXPECT_EQ(Utf8(oTables[0]->GetField(1)->NameAsWideString()), "c");
    ASSERT_EQ(oTables[1]->GetFieldCount(), 2);
    EXPECT_EQ(Utf8(oTables[1]->GetField(1)->NameAsWideString()), "b");
    // Operation 1 is the CREATE TABLE of sales.T, so its supplementary text may hold the ADD of b
    // but not that of c, which belongs to dbo.T.
    std::string sSales = Utf8(oScript.m_oStructure->GetOperation(1)->SupplText()->TextAsWideString());
    EXPECT_NE(sSales.find("ADD b"), std::string::npos) << sSales;
    EXPECT_EQ(sSales.find("ADD c"), std::string::npos) << sSales;
}

TEST(AlterTable, DropAndAlterColumn) {
    ParsedScript oScript = ParseScript(
        "CREATE TABLE t (id int IDENTITY(5,2) NOT NULL, c int CONSTRAINT df_c DEFAULT 1, x int, y int)\nGO\n"
        "ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (id)\nGO\n"
        "ALTER TABLE t DROP CONSTRAINT pk\nGO\n"
        "ALTER TABLE t DROP CONSTRAINT df_c\nGO\n"
        "ALTER TABLE t DROP COLUMN x\nGO\n"
        "ALTER TABLE t ALTER COLUMN id bigint NOT NULL\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pTable = oScript.Table("t");
    EXPECT_EQ(pTable->GetConstraintCount(), 0) << "a constraint the script dropped is gone";
    // VariantText gives "<null>" for a null variant, which tells a dropped default from one whose
    // text is empty.
    EXPECT_EQ(VariantText(pTable->GetFieldByNameWide(u"c")->DefaultValue()), "<null>");
    // Of id, c, x and y only x was dropped. Dropping df_c removes the default but leaves column c.
    ASSERT_EQ(pTable->GetFieldCount(), 3);
    EXPECT_EQ(pTable->GetFieldByNameWide(u"x"), nullptr);
    TQVSQLField* pId = pTable->GetField(0);
    EXPECT_EQ(pId->FieldType(), dbftBigInt);
    // The altered column keeps its place: Index() gives 1 for the field that GetField returns at
    // 0.
    EXPECT_EQ(pId->Index(), 1);
    EXPECT_TRUE(pId->Identity()) << "ALTER COLUMN cannot take the identity away";
    // The seed still comes from IDENTITY(5,2) in CREATE TABLE, as the ALTER COLUMN statement
    // mentions no identity.
    EXPECT_EQ(Utf8(pId->IdentitySeed()), "5");
}

TEST(AlterTable, Messages) {
    struct {
        const char* m_sStatement;
        const char* m_sMessage;
    } const c_aCases[] = {
        {"ALTER TABLE t DROP COLUMN nope",
         "ALTER TABLE \"t\" DROP COLUMN \"nope\" was invalid because table doesn't contain field"},
        {"ALTER TABLE missing ADD CONSTRAINT pk PRIMARY KEY (id)", "ALTER TABLE missing APPEARED BEFORE CREATE TABLE"},
        {"ALTER TABLE missing ADD DEFAULT 0 FOR c",
         "Statement \"ALTER missing ADD DEFAULT ... FOR ...\" found before \"CREATE TABLE missing\", field default will be ignored!"},
        {"ALTER TABLE t ADD DEFAULT 0 FOR nope",
         "Statement \"ALTER t ADD DEFAULT ... FOR nope\"  - cannot find field in table, default will be ignored!"},
        {"ALTER TABLE t ADD DEFAULT 0 TO c", "ALTER TABLE ... ADD DEFAULT ... \"FOR\" expected, \"TO\" found instead"},
        {"ALTER TABLE t WITH MAYBE ADD z int", "ALTER TABLE ... WITH \"CHECK\"/\"NOCHECK\" EXPECTED,  \"MAYBE\" FOUND INSTEAD"},
        {"ALTER TABLE t DROP TRIGGER tr", "ALTER TABLE DROP \"CONSTRAINT\" EXPECTED, \"TRIGGER\" FOUND INSTEAD"},
        {"ALTER TABLE t RENAME x", "ALTER TABLE ... \"ADD\"/\"DROP\"/\"CHECK\"/\"NOCHECK\" EXPECTED, \"RENAME\" FOUND INSTEAD"},
        {"ALTER TABLE t NOCHECK FOO", "ALTER TABLE ... ADD CHECK/NOCHECK \"CONSTRAINT\" EXPECTED, BUT \"FOO\" FOUND INSTEAD."},
        {"ALTER TABLE t ALTER c bigint", "ALTER TABLE t ALTER \"COLUMN\" expected, but \"c\" found instead"},
        {"ALTER TABLE t ALTER COLUMN nope int", "ALTER TABLE t ALTER nope - field not found in existing table definition"},
        {"ALTER TABLE t ADD z int x", "ALTER TABLE STATEMENT: \"GO\" OR \",\" EXPECTED, BUT \"x\" FOUND INSTEAD."},
    };
    for (const auto& oCase : c_aCases) {
        // Each statement gets a fresh script and structure, so no case sees the effects of an
        // earlier one. The names "missing" and "nope" are unknown because only c_sTable precedes
        // the statement.
        ParsedScript oScript = ParseScript(std::string(c_sTable) + oCase.m_sStatement + "\nGO\n");
        // A fatal assertion, because the next line reads element 0. Only the first message is
        // compared, so further ones do not fail the case.
        ASSERT_FALSE(oScript.m_oMessages.empty()) << oCase.m_sStatement;
        EXPECT_EQ(oScript.m_oMessages[0], oCase.m_sMessage) << oCase.m_sStatement;
    }
}

// A constraint that cannot be read ends its statement: the names of its column list are not
// columns to add to the table, and the constraint's own message is the statement's first.
TEST(AlterTable, ConstraintThatFailsAddsNoColumn) {
    struct {
        const char* m_sStatement;
        const char* m_sMessage;
    } const c_aCases[] = {
        {"ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY NONCLUSTERED ( (\n\t\t[id],\n\t\t[c]\n\t) ON [PRIMARY]",
         "CONSTRAINT ... ( <column name> EXPECTED, \"(\" FOUND"},
        {"ALTER TABLE t ADD CONSTRAINT pk UNIQUE (id x, c)",
         "CONSTRAINT ... ( ... \",\" or \")\" EXPECTED, \"x\" FOUND"},
        {"ALTER TABLE t ADD CONSTRAINT pk (\n\t\t[id],\n\t\t[c]\n\t) ON [PRIMARY]",
         "CONSTRAINT <name> \"PRIMARY KEY/FOREIGN KEY/UNIQUE/CHECK\" EXPECTED, BUT \"(\" FOUND INSTEAD."},
        {"ALTER TABLE t ADD CONSTRAINT ( (\n\t\t[id],\n\t\tc\n\t)",
         "CONSTRAINT <name> \"PRIMARY KEY/FOREIGN KEY/UNIQUE/CHECK\" EXPECTED, BUT \"(\" FOUND INSTEAD."},
    };
    for (const auto& oCase : c_aCases) {
        ParsedScript oScript = ParseScript(std::string(c_sTable) + oCase.m_sStatement + "\nGO\n");
        ASSERT_FALSE(oScript.m_oMessages.empty()) << oCase.m_sStatement;
        EXPECT_EQ(oScript.m_oMessages[0], oCase.m_sMessage) << oCase.m_sStatement;
        TQVSQLTable* pTable = oScript.Table("t");
        ASSERT_NE(pTable, nullptr) << oCase.m_sStatement;
        // Still id, c and x. If reading went on after the failure, a leftover such as [c] could be
        // taken for a column to add.
        ASSERT_EQ(pTable->GetFieldCount(), 3) << oCase.m_sStatement;
        // Column c was created as NULL, and the repeated name in the broken list must not have
        // redefined it.
        EXPECT_EQ(pTable->GetFieldByNameWide(u"c")->NullType(), dbntNull) << oCase.m_sStatement;
        // A failed constraint may be left out or kept, so the loop may run zero times; one that is
        // kept must at least have a known kind.
        for (int i = 0; i < pTable->GetConstraintCount(); ++i)
            EXPECT_NE(pTable->GetConstraint(i)->ConstraintType(), dbctNone)
                << oCase.m_sStatement << ": a constraint whose kind was not read";
    }
    // Nor in CREATE TABLE.
    ParsedScript oCreate = ParseScript("CREATE TABLE u (id int NOT NULL, CONSTRAINT pk ( (id)))\nGO\n");
    ASSERT_FALSE(oCreate.m_oMessages.empty());
    ASSERT_NE(oCreate.Table("u"), nullptr);
    // The kind is missing before the parenthesis, so nothing is stored for pk, while table u
    // itself survives.
    EXPECT_EQ(oCreate.Table("u")->GetConstraintCount(), 0);
    // The next statement of the batch is still read.
    ParsedScript oScript =
        ParseScript(std::string(c_sTable) + "ALTER TABLE t ADD CONSTRAINT pk UNIQUE (id x, c)\nALTER TABLE t ADD z int\nGO\n");
    // No GO separates the two ALTER statements. The three original columns plus z make four, so
    // the failure skipped only the broken statement.
    ASSERT_EQ(oScript.Table("t")->GetFieldCount(), 4);
    EXPECT_EQ(Utf8(oScript.Table("t")->GetField(3)->NameAsWideString()), "z");
}

TEST(AlterTable, DisabledConstraints) {
    // ScriptReader passes these shared settings to the parser in its constructor, so the flag is
    // set before the first reader is built.
    test::Settings().m_bDisabledConstraintsWarnings = true;
    struct {
        const char* m_sStatement;
        const char* m_sMessage;  // empty: none
        // Expected answer of DisabledConstraintsFound(), which is asked separately from the
        // messages. CHECK CONSTRAINT switches a constraint on, so it gives neither a message nor
        // the flag.
        bool m_bDisabled;
    } const c_aCases[] = {
        {"ALTER TABLE t NOCHECK CONSTRAINT a, [b]", "Disabled constraint(s) encountered: a, b (table \"t\")", true},
        {"ALTER TABLE t NOCHECK CONSTRAINT ALL", "Disabled constraint(s) encountered: ALL constraints (table \"t\")",
         true},
        {"ALTER TABLE t CHECK CONSTRAINT a", "", false},
    };
    for (const auto& oCase : c_aCases) {
        ScriptReader oReader(std::string(c_sTable) + oCase.m_sStatement + "\nGO\n");
        // The constructor only opens the script; the messages and the flag checked below come from
        // this call.
        oReader.Parser().ParseWholeScript(TSetIntProc(), TSetIntProc(), false);
        std::vector<std::string> oMessages = oReader.Messages();
        if (*oCase.m_sMessage == '\0') {
            EXPECT_TRUE(oMessages.empty()) << oCase.m_sStatement;
        } else {
            // One statement gives one message even when it names several constraints: a and [b]
            // are joined as "a, b", without the brackets. The table defines neither, so the names
            // are reported as the statement lists them.
            ASSERT_EQ(oMessages.size(), 1u) << oCase.m_sStatement;
            EXPECT_EQ(oMessages[0], oCase.m_sMessage);
        }
        EXPECT_EQ(oReader.Parser().DisabledConstraintsFound(), oCase.m_bDisabled) << oCase.m_sStatement;
    }
}

// A stub created and then altered, as many scripts do it: the procedure holds the real body,
// written as a definition.
TEST(AlterProcedure, ReplacesTheStub) {
    ParsedScript oScript = ParseScript(
        "CREATE PROCEDURE dbo.p AS RETURN 0\nGO\n"
        "ALTER PROCEDURE [dbo].[p] @a int AS SELECT @a AS real_body\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLStoredProc* pProc = oScript.Proc("p");
    ASSERT_NE(pProc, nullptr);
    std::string sText = Utf8(pProc->VerbatimTextAsWideString());
    // ALTER has become CREATE, while the bracketed name, the parameter and the body stay as the
    // ALTER statement wrote them. The GO line is not part of the text.
    EXPECT_EQ(sText, "CREATE PROCEDURE [dbo].[p] @a int AS SELECT @a AS real_body");
    // The altered procedure takes the place of the stub, although one is written dbo.p and the
    // other [dbo].[p].
    EXPECT_EQ(oScript.m_oStructure->StoredProcs().size(), 1u);
}

}  // namespace
}  // namespace qv::test
