// CREATE TABLE with its columns, column and table constraints, WITH options, default values
// and storage clauses.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// The scripting form of SQL Server for a table.
const char* const c_sScriptedTable =
    "CREATE TABLE [dbo].[T]([id] [int] IDENTITY(1,1) NOT NULL, [name] [nvarchar](50) COLLATE "
    "Latin1_General_CI_AS NULL, [amt] [decimal](19, 4) NOT NULL, [at] [datetime2](7) NULL, CONSTRAINT "
    "[PK_T] PRIMARY KEY CLUSTERED ([id] ASC) WITH (PAD_INDEX = OFF, FILLFACTOR = 90) ON [PRIMARY]) ON "
    "[PRIMARY] TEXTIMAGE_ON [PRIMARY]\nGO\n";

// The checks go by position in the order of the script text, so the column and constraint counts
// use ASSERT: a wrong count ends the test there instead of letting GetField or GetConstraint be
// called with an index that does not exist. EXPECT is used for plain values, so one wrong value
// still lets the others be reported.
TEST(CreateTable, ScriptingFormOfATable) {
    ParsedScript oScript = ParseScript(c_sScriptedTable);
    EXPECT_TRUE(oScript.m_oMessages.empty());
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(Utf8(pTable->Name()->OwnerNameAsWideString()), "dbo");
    ASSERT_EQ(pTable->GetFieldCount(), 4);

    TQVSQLField* pId = pTable->GetField(0);
    EXPECT_EQ(Utf8(pId->NameAsWideString()), "id");
    // Index() counts from 1 while GetField() counts from 0: the column fetched with GetField(0)
    // reports 1.
    EXPECT_EQ(pId->Index(), 1);
    EXPECT_EQ(pId->FieldType(), dbftInteger);
    EXPECT_TRUE(pId->Identity());
    // Seed and increment are compared as text. That leaves room for an empty string when IDENTITY
    // is written without parentheses, which a number could not tell from a written 0.
    EXPECT_EQ(Utf8(pId->IdentitySeed()), "1");
    EXPECT_EQ(Utf8(pId->IdentityIncrement()), "1");
    EXPECT_EQ(pId->NullType(), dbntNotNull);

    TQVSQLField* pName = pTable->GetField(1);
    EXPECT_EQ(pName->FieldType(), dbftUnicodeVarChar);
    EXPECT_EQ(pName->Size(), 50);
    EXPECT_EQ(Utf8(pName->CollateTypeAsWideString()), "Latin1_General_CI_AS");
    EXPECT_EQ(pName->NullType(), dbntNull);

    TQVSQLField* pAmt = pTable->GetField(2);
    EXPECT_EQ(pAmt->FieldType(), dbftDecimal);
    // For [decimal](19, 4) the two numbers in parentheses go to Precision() and Scale(), whereas
    // the single number of nvarchar(50) above goes to Size().
    EXPECT_EQ(pAmt->Precision(), 19);
    EXPECT_EQ(pAmt->Scale(), 4);
    EXPECT_EQ(pAmt->NullType(), dbntNotNull);

    TQVSQLField* pAt = pTable->GetField(3);
    EXPECT_EQ(pAt->FieldType(), dbftDateTime2);
    // The 7 of [datetime2](7) is a precision in SQL Server's terms, but the model reports it
    // through Size(), not through Precision().
    EXPECT_EQ(pAt->Size(), 7);
    EXPECT_EQ(pAt->NullType(), dbntNull);

    ASSERT_EQ(pTable->GetConstraintCount(), 1);
    TQVSQLConstraint* pKey = pTable->GetConstraint(0);
    EXPECT_EQ(Utf8(pKey->NameAsWideString()), "PK_T");
    EXPECT_FALSE(pKey->Unnamed());
    EXPECT_EQ(pKey->ConstraintType(), dbctPrimaryKey);
    EXPECT_TRUE(pKey->Clustered());
    ASSERT_EQ(pKey->PrimaryFieldListCount(), 1);
    EXPECT_EQ(Utf8(pKey->PrimaryFieldList()[0]->Name()), "id");
    // ASC is written in the script, so the order is dbsoAscending. A key column with no order
    // written gives dbsoNone instead, which keeps the two spellings apart although they mean the
    // same to the server.
    EXPECT_EQ(pKey->PrimaryFieldList()[0]->SortOrder(), dbsoAscending);
    // PAD_INDEX is looked up in the option list and comes back as the text written, "OFF".
    // FILLFACTOR from the same parentheses has an accessor of its own and comes back as the number
    // 90.
    EXPECT_EQ(Utf8(pKey->OptionList().GetOptionValueAsWideString(dbwoPadIndex)), "OFF");
    EXPECT_EQ(pKey->FillFactor(), 90);
    // The ON after the key's option list stands inside the table's parentheses and belongs to the
    // constraint; the ON after the closing parenthesis belongs to the table and is checked next.
    // Both lose their brackets.
    EXPECT_EQ(Utf8(pKey->OnDeviceAsWideString()), "PRIMARY");

    EXPECT_EQ(Utf8(pTable->DeviceAsWideString()), "PRIMARY");
    EXPECT_EQ(Utf8(pTable->TextImageDeviceAsWideString()), "PRIMARY");
    ASSERT_EQ(oScript.m_oStructure->GetOperationCount(), 1);
    // This compares pointers, not contents: the operation has to refer to the very table object
    // that the lookup by name returns.
    EXPECT_EQ(oScript.m_oStructure->GetOperation(0)->ScriptedObjectRef(), pTable);
    // The bracketed names are read character by character; the statement text keeps them.
    std::string sStatement(c_sScriptedTable);
    // The expected text stops at the line break in front of GO, since the batch separator is not
    // part of the statement. The rest must match character for character, brackets and spacing
    // included.
    EXPECT_EQ(Utf8(oScript.m_oStructure->GetOperation(0)->SQLText()->TextAsWideString()),
              sStatement.substr(0, sStatement.find("\nGO")));
}

// The table filegroup, the TEXTIMAGE_ON and the FILESTREAM_ON clause carry different names here,
// so a value stored under the wrong clause shows up. A semicolon ends the statement and must not
// cause a message.
TEST(CreateTable, TwoColumnsAndAConstraintWithFilegroups) {
    ParsedScript oScript = ParseScript(
        "CREATE TABLE [dbo].[T] ([a] int NOT NULL, [b] varchar(10) NULL,\n"
        "  CONSTRAINT [PK_T] PRIMARY KEY ([a])) ON [PRIMARY] TEXTIMAGE_ON [TI] FILESTREAM_ON [FS];\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty());
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->GetFieldCount(), 2);
    ASSERT_EQ(pTable->GetConstraintCount(), 1);
    EXPECT_TRUE(pTable->GetConstraint(0)->Clustered()) << "a primary key is clustered by default";
    // No ASC or DESC is written after [a], so the order stays dbsoNone rather than being filled in
    // with the server's ascending default.
    EXPECT_EQ(pTable->GetConstraint(0)->PrimaryFieldList()[0]->SortOrder(), dbsoNone);
    EXPECT_EQ(Utf8(pTable->TextImageDeviceAsWideString()), "TI");
    EXPECT_EQ(Utf8(pTable->FileStreamDevice()), "FS");
}

// A column with several clauses, as the sample databases write them: each clause is kept
// and the columns after it are still read.
TEST(CreateTable, ColumnWithSeveralClauses) {
    ParsedScript oScript = ParseScript(
        "CREATE TABLE authors\n(\n"
        "   au_id id\n      CHECK (au_id like '[0-9][0-9][0-9]-[0-9][0-9]')\n"
        "      CONSTRAINT UPKCL_auidind PRIMARY KEY CLUSTERED,\n"
        "   job_id smallint NOT NULL\n      DEFAULT 1\n      REFERENCES jobs(job_id),\n"
        "   pub_id char(4) NOT NULL REFERENCES publishers(pub_id) CONSTRAINT UPKCL_pubinfo UNIQUE,\n"
        "   flag bit CONSTRAINT DF_flag DEFAULT (0) NOT NULL,\n"
        "   last int NULL\n)\nGO\n");
    // The streamed operand is evaluated only when the expectation fails, and it fails only when
    // the list has an entry. Reading element 0 of an empty list therefore cannot happen; the same
    // pattern is used in other tests below.
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pTable = oScript.Table("authors");
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetFieldCount(), 5);
    // The type of au_id is a user type that this script does not define. Its name is kept as
    // written and gives no message.
    EXPECT_EQ(Utf8(pTable->GetField(0)->FieldTypeWideString()), "id");
    EXPECT_EQ(VariantText(pTable->GetField(1)->DefaultValue()), "1");
    EXPECT_EQ(pTable->GetField(1)->NullType(), dbntNotNull);
    // A name given with CONSTRAINT in front of DEFAULT is stored on the column, not as a table
    // constraint, and the NOT NULL that follows the value must still be read.
    EXPECT_EQ(Utf8(pTable->GetField(3)->DefaultNameAsWideString()), "DF_flag");
    EXPECT_FALSE(pTable->GetField(3)->UnnamedDefault());
    EXPECT_EQ(pTable->GetField(3)->NullType(), dbntNotNull);
    EXPECT_EQ(Utf8(pTable->GetField(4)->NameAsWideString()), "last");

    // The constraints are expected in the order they are written, across columns. Seven clauses
    // give five entries, because the two DEFAULTs stay on their columns. A clause without a name
    // gets one built from a kind prefix, U, the table, the referenced table if there is one, and
    // the column: REFERENCES jobs(job_id) on job_id becomes FK_U_authors_jobs_job_id. CONSTRAINT
    // UPKCL_auidind names the PRIMARY KEY after it, not the CHECK before it.
    struct {
        const char* m_sName;
        TQVSQLConstraintType m_kType;
        const char* m_sKeyColumn;
    } c_aExpected[] = {
        {"CK_U_authors_au_id", dbctCheck, "au_id"},
        {"UPKCL_auidind", dbctPrimaryKey, "au_id"},
        {"FK_U_authors_jobs_job_id", dbctForeignKey, "job_id"},
        {"FK_U_authors_publishers_pub_id", dbctForeignKey, "pub_id"},
        {"UPKCL_pubinfo", dbctUnique, "pub_id"},
    };
    ASSERT_EQ(pTable->GetConstraintCount(), 5);
    for (int i = 0; i < 5; ++i) {
        TQVSQLConstraint* pConstraint = pTable->GetConstraint(i);
        EXPECT_EQ(Utf8(pConstraint->NameAsWideString()), c_aExpected[i].m_sName);
        EXPECT_EQ(pConstraint->ConstraintType(), c_aExpected[i].m_kType) << c_aExpected[i].m_sName;
        // A constraint written on a column has no key list of its own, so the reader has to enter
        // the column it stands on as the one key column. This holds for the CHECK too.
        ASSERT_EQ(pConstraint->PrimaryFieldListCount(), 1) << c_aExpected[i].m_sName;
        EXPECT_EQ(Utf8(pConstraint->PrimaryFieldList()[0]->Name()), c_aExpected[i].m_sKeyColumn);
    }
    // The outer parentheses of the CHECK are not part of the stored text, while the brackets
    // inside the quoted pattern have to survive unchanged.
    EXPECT_EQ(Utf8(pTable->GetConstraint(0)->DefTextAsWideString()),
              "au_id like '[0-9][0-9][0-9]-[0-9][0-9]'");
    // A built name does not hide that none was written: CK_U_authors_au_id still reports
    // Unnamed(), whereas UPKCL_auidind, written in the script, does not.
    EXPECT_TRUE(pTable->GetConstraint(0)->Unnamed());
    EXPECT_FALSE(pTable->GetConstraint(1)->Unnamed());
    EXPECT_EQ(Utf8(pTable->GetConstraint(2)->GetReferenceObjectName()->ObjectNameAsWideString()), "jobs");
    // ForeignFieldNames() holds the columns of the referenced table, here jobs(job_id); the column
    // of this table is in the primary field list checked in the loop.
    EXPECT_EQ(Utf8(pTable->GetConstraint(2)->ForeignFieldNames().WideStrings(0)), "job_id");
    EXPECT_FALSE(pTable->GetConstraint(4)->Clustered()) << "a unique constraint is nonclustered by default";
}

// One column definition together with what the reader should make of it. The members are filled by
// position in the ColumnCase lists below, so a change to their order has to be carried into those
// lists.
struct ColumnCase {
    // The definition without a trailing comma; the test puts it first in a table and adds ", z
    // int" itself.
    const char* m_sColumn;
    bool m_bIdentity;
    // The seed as written, sign included ("-5"), or an empty string when no seed is given. The
    // increment follows the same rule.
    const char* m_sSeed;
    const char* m_sIncrement;
    // The resulting nullability, which need not be the one written: an IDENTITY column is NOT NULL
    // whatever the clause says.
    TQVSQLNullType m_kNull;
    bool m_bNotForReplication;
    const char* m_sWhy;
};

class IdentityColumnTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(IdentityColumnTest, IdentityAndNullability) {
    const ColumnCase& c = GetParam();
    // The column z follows the tested definition, so the count of 2 below also shows that reading
    // the clauses stopped at the comma and did not swallow the next column.
    ParsedScript oScript = ParseScript(std::string("CREATE TABLE T (") + c.m_sColumn + ", z int)\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << c.m_sWhy;
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetFieldCount(), 2) << c.m_sWhy;
    TQVSQLField* pField = pTable->GetField(0);
    EXPECT_EQ(pField->Identity(), c.m_bIdentity) << c.m_sWhy;
    EXPECT_EQ(Utf8(pField->IdentitySeed()), c.m_sSeed) << c.m_sWhy;
    EXPECT_EQ(Utf8(pField->IdentityIncrement()), c.m_sIncrement) << c.m_sWhy;
    // IDENTITY wins over a written NULL: "c int NULL IDENTITY(1,1) NOT FOR REPLICATION" is
    // expected as dbntNotNull. Without IDENTITY the column is as written, so ROWGUIDCOL NULL gives
    // dbntNull and a bare "c int" gives dbntNone.
    EXPECT_EQ(pField->NullType(), c.m_kNull) << c.m_sWhy;
    EXPECT_EQ(pField->NotForReplication(), c.m_bNotForReplication) << c.m_sWhy;
}

// The cases vary the order of clauses, because NOT can begin either NOT NULL or NOT FOR
// REPLICATION and the reader must look at the next word to decide. "IDENTITY(1,1) NOT FOR
// REPLICATION NOT NULL" has both in a row, and each has to reach its own property.
INSTANTIATE_TEST_SUITE_P(
    Columns, IdentityColumnTest,
    ::testing::Values(
        ColumnCase{"c int IDENTITY(1,1) NOT NULL", true, "1", "1", dbntNotNull, false, "identity first"},
        ColumnCase{"c int NOT NULL IDENTITY (100, 10)", true, "100", "10", dbntNotNull, false,
                   "identity after the nullability"},
        ColumnCase{"c int IDENTITY", true, "", "", dbntNotNull, false, "identity alone is NOT NULL"},
        ColumnCase{"c bigint IDENTITY(-5, -1)", true, "-5", "-1", dbntNotNull, false, "signed seed"},
        ColumnCase{"c int IDENTITY(1,1) NOT FOR REPLICATION NOT NULL", true, "1", "1", dbntNotNull, true,
                   "NOT FOR REPLICATION before the nullability"},
        ColumnCase{"c int NULL IDENTITY(1,1) NOT FOR REPLICATION", true, "1", "1", dbntNotNull, true,
                   "NOT FOR REPLICATION after the nullability"},
        ColumnCase{"c uniqueidentifier ROWGUIDCOL NULL", false, "", "", dbntNull, false, "row GUID"},
        ColumnCase{"c int", false, "", "", dbntNone, false, "nothing written"}));

// A column of a user type with no NULL clause is as nullable as its type; a clause written on
// the column wins, and a type the script does not define, or defines without a null setting,
// leaves the column as written.
TEST(CreateTable, UserTypeColumnTakesTheTypesNullability) {
    // These definitions are put in front of the table in each script, one batch per type, so the
    // types are known when the column is read. They mix the spellings to be accepted: bare and
    // quoted type names, 'null' in lower case, the old 'NONULL', and CREATE TYPE with and without
    // a null setting.
    const char* const c_sTypes =
        "EXEC sp_addtype id, 'varchar(11)', 'NOT NULL'\nGO\n"
        "EXEC sp_addtype 'Phone', 'varchar(20)', 'null'\nGO\n"
        "EXEC sp_addtype old, 'int', 'NONULL'\nGO\n"
        "CREATE TYPE Flag FROM bit NOT NULL\nGO\n"
        "CREATE TYPE Open FROM int\nGO\n";
    struct {
        const char* m_sColumn;
        TQVSQLNullType m_kNull;
        const char* m_sWhy;
    } const c_aCases[] = {
        {"c id", dbntNotNull, "sp_addtype NOT NULL"},
        {"c [dbo].[id]", dbntNotNull, "owner-qualified and bracketed"},
        {"c id CONSTRAINT df DEFAULT 'x' CHECK (c > '')", dbntNotNull, "clauses other than the nullability"},
        {"c Phone", dbntNull, "sp_addtype NULL, in lower case"},
        {"c old", dbntNotNull, "the old NONULL spelling"},
        {"c Flag", dbntNotNull, "CREATE TYPE ... NOT NULL"},
        {"c id NULL", dbntNull, "written on the column"},
        {"c Phone NOT NULL", dbntNotNull, "written on the column"},
        {"c Open", dbntNone, "a type without a null setting"},
        {"c Missing", dbntNone, "a type the script does not define"},
        {"c int", dbntNone, "a system type"},
        {"c AS (1)", dbntNone, "a computed column"},
    };
    for (const auto& oCase : c_aCases) {
        // Each of the twelve columns is tried in CREATE TABLE and in ALTER TABLE ... ADD, which
        // makes 24 scripts. Both ways must end in the same nullability, so a change to the rule
        // has to reach both.
        for (const char* sTable : {"CREATE TABLE T (k int NOT NULL, %s)", "CREATE TABLE T (k int NOT NULL)\nGO\nALTER TABLE T ADD %s"}) {
            std::string sStatement = sTable;
            // Only the two characters "%s" are replaced, so "c id" turns the first pattern into
            // "CREATE TABLE T (k int NOT NULL, c id)".
            sStatement.replace(sStatement.find("%s"), 2, oCase.m_sColumn);
            ParsedScript oScript = ParseScript(std::string(c_sTypes) + sStatement + "\nGO\n");
            EXPECT_TRUE(oScript.m_oMessages.empty()) << sStatement << ": " << oScript.m_oMessages[0];
            ASSERT_NE(oScript.Table("T"), nullptr) << sStatement;
            ASSERT_EQ(oScript.Table("T")->GetFieldCount(), 2) << sStatement;
            // The tested column is at position 1 in both forms, after k. Since k is NOT NULL,
            // reading the wrong column would be noticed in the cases that expect dbntNull or
            // dbntNone.
            EXPECT_EQ(oScript.Table("T")->GetField(1)->NullType(), oCase.m_kNull) << sStatement << ": " << oCase.m_sWhy;
        }
    }
}

TEST(CreateTable, IdentityClauseErrors) {
    // Each message names the part of the clause that was expected, and most quote the word found
    // instead. For "IDENTITY(1,y)" the seed has already been accepted, so the message asks for
    // <seed>,<increment> and quotes "y".
    struct {
        const char* m_sColumn;
        const char* m_sMessage;
    } c_aCases[] = {
        {"c int IDENTITY(x,1)", "IDENTITY <seed> EXPECTED, \"x\" FOUND INSTEAD"},
        {"c int IDENTITY(1,y)", "IDENTITY <seed>,<increment> EXPECTED, \"y\" FOUND INSTEAD"},
        {"c int IDENTITY(1,1 NOT NULL", "IDENTITY (<seed>,<increment> \")\" not found"},
        {"c int IDENTITY(1,1) NOT FOR COPYING", "IDENTITY NOT FOR \"REPLICATION\" EXPECTED, \"COPYING\" FOUND INSTEAD"},
        {"c int IDENTITY(1,1) NOT ALWAYS", "IDENTITY \"NOT NULL\" or \"NOT FOR REPLICATION\" EXPECTED, \"ALWAYS\" FOUND INSTEAD"},
        {"c int NOT SO", "NOT \"NULL\" EXPECTED"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript oScript = ParseScript(std::string("CREATE TABLE T (") + c.m_sColumn + ")\nGO\n");
        // ASSERT, not EXPECT, because the next check reads element 0. Only the first message is
        // compared; an error in a clause may be followed by further messages.
        ASSERT_FALSE(oScript.m_oMessages.empty()) << c.m_sColumn;
        EXPECT_EQ(oScript.m_oMessages[0], c.m_sMessage) << c.m_sColumn;
        ASSERT_NE(oScript.Table("T"), nullptr) << c.m_sColumn;
        EXPECT_EQ(oScript.Table("T")->GetFieldCount(), 1) << c.m_sColumn << ": the column is kept";
    }
}

// A computed column has an expression in place of a type, so the reader has to find its end
// without a type to go by. The cases put a comma inside a function call and inside a string, where
// it must not end the column.
TEST(CreateTable, ComputedColumns) {
    ParsedScript oScript = ParseScript(
        "CREATE TABLE T (a int, b int,\n"
        "  c AS (a + b) PERSISTED,\n"
        "  d AS a + f(b, 2), e int,\n"
        "  g AS [a] + 'x, y' NOT PERSISTED)\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetFieldCount(), 6);
    TQVSQLField* pC = pTable->GetField(2);
    EXPECT_TRUE(pC->Computed());
    // The text starts right after AS and so keeps the blank in front of the expression. PERSISTED
    // and the blank before it are left off and reported through ComputedValuePersisted().
    EXPECT_EQ(Utf8(pC->ComputedTextAsWideString()), " (a + b)");
    EXPECT_EQ(pC->ComputedValuePersisted(), fptPersisted);
    // There is no written type to return, so a fixed marker takes its place. Code that writes a
    // column out must ask Computed() before it uses the type text.
    EXPECT_EQ(Utf8(pC->FieldTypeWideString()), "<Computed>");
    TQVSQLField* pD = pTable->GetField(3);
    EXPECT_EQ(Utf8(pD->ComputedTextAsWideString()), " a + f(b, 2)");
    // Nothing written gives fptNone, which is kept apart from the fptNotPersisted of a written NOT
    // PERSISTED, as column g shows.
    EXPECT_EQ(pD->ComputedValuePersisted(), fptNone);
    // Finding e as the next column shows that the comma in f(b, 2) was taken as part of the
    // expression of d.
    EXPECT_EQ(Utf8(pTable->GetField(4)->NameAsWideString()), "e");
    TQVSQLField* pG = pTable->GetField(5);
    EXPECT_EQ(Utf8(pG->ComputedTextAsWideString()), " [a] + 'x, y'");
    EXPECT_EQ(pG->ComputedValuePersisted(), fptNotPersisted);
}

TEST(CreateTable, CollationOnlyAfterCharacterAndUserTypes) {
    // The second column has the type dbo.Phone, which the script does not define. The reader
    // cannot know that it is a character type and so accepts COLLATE after any such user type
    // name.
    ParsedScript oScript = ParseScript(
        "CREATE TABLE T (a varchar(5) COLLATE Latin1_General_BIN NOT NULL, b dbo.Phone COLLATE x_CI)\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty());
    ASSERT_NE(oScript.Table("T"), nullptr);
    EXPECT_EQ(Utf8(oScript.Table("T")->GetField(0)->CollateTypeAsWideString()), "Latin1_General_BIN");
    EXPECT_EQ(Utf8(oScript.Table("T")->GetField(1)->CollateTypeAsWideString()), "x_CI");

    // After a system type that is not a character type, COLLATE is not read as a clause. It is
    // then the word found where a comma or a closing parenthesis belongs, and the table definition
    // is taken to end there.
    ParsedScript oInt = ParseScript("CREATE TABLE T (a int COLLATE Latin1_General_BIN)\nGO\n");
    ASSERT_FALSE(oInt.m_oMessages.empty());
    EXPECT_EQ(oInt.m_oMessages[0],
              "EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"COLLATE\" FOUND INSTEAD, ASSUMING END OF "
              "TABLE DEFINITION");
}

TEST(CreateTable, PrimaryKeyShortFormAndConstraint) {
    ParsedScript oScript = ParseScript(
        "CREATE TABLE T (a int PRIMARY KEY, b int NOT NULL PRIMARY KEY NONCLUSTERED, c int UNIQUE CLUSTERED)\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty());
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetFieldCount(), 3);
    // Column a becomes neither a constraint nor a key with a built name; only its flag is set.
    // Code that looks for the key of a table has to check both the columns and the constraints.
    EXPECT_TRUE(pTable->GetField(0)->PrimaryKey()) << "the short form marks the column only";
    EXPECT_FALSE(pTable->GetField(1)->PrimaryKey());
    // Two constraints for three keys: those of b and c. With the short form of a on the column
    // only, b is at position 0.
    ASSERT_EQ(pTable->GetConstraintCount(), 2);
    // The built names follow the pattern prefix, U, table, column: PK for a primary key and UC for
    // a unique constraint.
    EXPECT_EQ(Utf8(pTable->GetConstraint(0)->NameAsWideString()), "PK_U_T_b");
    EXPECT_FALSE(pTable->GetConstraint(0)->Clustered());
    EXPECT_EQ(Utf8(pTable->GetConstraint(1)->NameAsWideString()), "UC_U_T_c");
    // A written CLUSTERED or NONCLUSTERED overrides the default of the kind: here the unique
    // constraint is clustered and the primary key above is not.
    EXPECT_TRUE(pTable->GetConstraint(1)->Clustered());
}

TEST(CreateTable, UnnamedTableConstraints) {
    ParsedScript oScript = ParseScript(
        "CREATE TABLE T (a int, b int, UNIQUE (a, b), CHECK (a > 0), CHECK (b > 0),\n"
        "  FOREIGN KEY (a) REFERENCES dbo.U (x) ON DELETE CASCADE ON UPDATE SET NULL NOT FOR REPLICATION)\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetConstraintCount(), 4) << "two unnamed CHECKs of one table both stay";
    EXPECT_EQ(pTable->GetConstraint(0)->ConstraintType(), dbctUnique);
    EXPECT_FALSE(pTable->GetConstraint(0)->Clustered());
    EXPECT_EQ(pTable->GetConstraint(0)->PrimaryFieldListCount(), 2);
    // Only the difference is checked, not the spelling of the names. If both CHECKs got the same
    // built name, the second could not be told from the first by name.
    EXPECT_NE(pTable->GetConstraint(1)->NameAsWideString(), pTable->GetConstraint(2)->NameAsWideString());
    EXPECT_EQ(Utf8(pTable->GetConstraint(2)->DefTextAsWideString()), "b > 0");
    TQVSQLConstraint* pForeign = pTable->GetConstraint(3);
    // The parts are the prefix FK, U, the table T, the referenced table U and the column a. The
    // owner dbo of the referenced table is not part of the name and is checked separately below.
    EXPECT_EQ(Utf8(pForeign->NameAsWideString()), "FK_U_T_U_a");
    EXPECT_EQ(pForeign->OnDeleteCascadeAction(), dbcaCascade);
    EXPECT_EQ(pForeign->OnUpdateCascadeAction(), dbcaSetNull);
    // ForReplication() is the opposite of the clause: a written NOT FOR REPLICATION gives false,
    // and a constraint without it gives true.
    EXPECT_FALSE(pForeign->ForReplication());
    EXPECT_EQ(Utf8(pForeign->GetReferenceObjectName()->OwnerNameAsWideString()), "dbo");
}

TEST(CreateTable, CheckTextAndReplication) {
    ParsedScript oScript = ParseScript(
        "CREATE TABLE T (x int, CONSTRAINT CK1 CHECK ([x]   >   (0)), CONSTRAINT CK2 CHECK NOT FOR "
        "REPLICATION (x /* c */ <\n 5))\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty());
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetConstraintCount(), 2);
    // The outer parentheses go, each run of blanks becomes one, and the inner parentheses and
    // brackets stay: "([x]   >   (0))" becomes "[x] > (0)".
    EXPECT_EQ(Utf8(pTable->GetConstraint(0)->DefTextAsWideString()), "[x] > (0)");
    EXPECT_TRUE(pTable->GetConstraint(0)->ForReplication());
    EXPECT_EQ(Utf8(pTable->GetConstraint(1)->DefTextAsWideString()), "x < 5");
    EXPECT_FALSE(pTable->GetConstraint(1)->ForReplication());
}

TEST(CreateTable, WithOptionsOfColumnAndTableConstraints) {
    // A comma after an option without parentheses is ambiguous: it may go on with the list or
    // begin the next item of the table. On a column it begins the next item, so "FILLFACTOR = 80,
    // PAD_INDEX int" is one option and a column named like an option. On the table constraint UQ2
    // the list goes on to SORT_IN_TEMP_DB and MAXDOP.
    ParsedScript oScript = ParseScript(
        "CREATE TABLE T (a int NOT NULL CONSTRAINT PK1 PRIMARY KEY WITH FILLFACTOR = 80, PAD_INDEX int,\n"
        "  b int NOT NULL CONSTRAINT UQ1 UNIQUE WITH (PAD_INDEX = ON, FILLFACTOR = 70),\n"
        "  CONSTRAINT UQ2 UNIQUE (b) WITH IGNORE_DUP_KEY, SORT_IN_TEMP_DB, MAXDOP = 2)\nGO\n"
        "CREATE TABLE P (ID int NOT NULL, CONSTRAINT PK_P PRIMARY KEY CLUSTERED (ID ASC) WITH (PAD_INDEX = OFF, "
        "DATA_COMPRESSION = PAGE ON PARTITIONS (1, 3 TO 5), DATA_COMPRESSION = ROW ON PARTITIONS (2)) ON [PRIMARY])\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    ASSERT_EQ(pTable->GetFieldCount(), 3) << "without parentheses a column's WITH takes one option";
    EXPECT_EQ(Utf8(pTable->GetField(1)->NameAsWideString()), "PAD_INDEX");
    ASSERT_EQ(pTable->GetConstraintCount(), 3);
    EXPECT_EQ(pTable->GetConstraint(0)->FillFactor(), 80);
    EXPECT_EQ(pTable->GetConstraint(1)->FillFactor(), 70) << "inside parentheses the whole list is read";
    EXPECT_EQ(Utf8(pTable->GetConstraint(1)->OptionList().GetOptionValueAsWideString(dbwoPadIndex)), "ON");
    const TQVSQLWithOptionList& oOptions = pTable->GetConstraint(2)->OptionList();
    // An option without "= value" counts as present, so Contains() is asked rather than the value.
    EXPECT_TRUE(oOptions.Contains(dbwoIgnoreDupKey));
    EXPECT_TRUE(oOptions.Contains(dbwoSortInTempDB));
    EXPECT_EQ(pTable->GetConstraint(2)->MaxDOP(), 2);
    // Partitions compressed differently, as the server scripts a key: the partitions went
    // unread, and the rest of the table was lost with a parse error.
    const TQVSQLTable* pPartitioned = oScript.Table("P");
    ASSERT_NE(pPartitioned, nullptr);
    ASSERT_EQ(pPartitioned->GetConstraintCount(), 1);
    // DATA_COMPRESSION may occur more than once with different partitions, so it is kept as text,
    // in the order written. PAD_INDEX = OFF from the same list is not in this text.
    EXPECT_EQ(Utf8(pPartitioned->GetConstraint(0)->OtherWithOptions()),
              "DATA_COMPRESSION = PAGE ON PARTITIONS (1, 3 TO 5), DATA_COMPRESSION = ROW ON PARTITIONS (2)");
}

// Parentheses around the whole value are removed however deep they are, so ((0)) gives 0, but
// those of a call stay, so (getdate()) gives getdate(). Strings are kept as written, with their
// quotes, a doubled quote and inner blanks; the blank after "(1) " is not part of the value.
TEST(CreateTable, DefaultValues) {
    struct {
        const char* m_sDefault;
        const char* m_sValue;
    } c_aCases[] = {
        {"DEFAULT ((0))", "0"},
        {"DEFAULT (getdate())", "getdate()"},
        {"DEFAULT getdate()", "getdate()"},
        {"DEFAULT 'a  b'", "'a  b'"},
        {"DEFAULT 'it''s'", "'it''s'"},
        {"DEFAULT N'x'", "N'x'"},
        {"DEFAULT -1", "-1"},
        {"DEFAULT (1) ", "1"},
        {"DEFAULT ('New Position - title not formalized yet')", "'New Position - title not formalized yet'"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript oScript =
            ParseScript(std::string("CREATE TABLE T (c varchar(50) NULL ") + c.m_sDefault + ", d int)\nGO\n");
        EXPECT_TRUE(oScript.m_oMessages.empty()) << c.m_sDefault;
        TQVSQLTable* pTable = oScript.Table("T");
        ASSERT_NE(pTable, nullptr) << c.m_sDefault;
        // The column d after the default shows that the value ended at the comma and took nothing
        // of the next column with it.
        ASSERT_EQ(pTable->GetFieldCount(), 2) << c.m_sDefault;
        EXPECT_EQ(VariantText(pTable->GetField(0)->DefaultValue()), c.m_sValue) << c.m_sDefault;
        EXPECT_TRUE(pTable->GetField(0)->UnnamedDefault()) << c.m_sDefault;
    }
}

// A default value at the very end of the input used to keep the reader waiting for a
// closing parenthesis that never comes.
TEST(DefaultValue, EndsAtTheEndOfTheInput) {
    // The three texts break off inside a parenthesis, inside a string, and after an operator with
    // one of two parentheses still open.
    const char* c_aTexts[] = {"(1", "'open", "((a) + "};
    for (const char* sText : c_aTexts) {
        // The parser is called on the bare value, with no CREATE TABLE around it. What wsValue
        // then holds is not checked; the call has to return, with the input used up.
        ScriptReader oReader(sText);
        WideString wsValue;
        oReader.Parser().ParseDefaultWideValue(wsValue);
        EXPECT_TRUE(oReader.Parser().EndOfFile()) << sText;
    }
}

// An error in one item must cost no more than that item: the columns read before it stay in the
// table. A broken constraint after "a int" therefore still leaves a table with one column.
TEST(CreateTable, TableItemErrors) {
    struct {
        const char* m_sScript;
        const char* m_sMessage;
        // The columns expected in spite of the error. 0 is a table that exists without columns, as
        // for "CREATE TABLE T ()"; -1 means that no table is added, as for "CREATE TABLE T x (a
        // int)", which fails before the opening parenthesis.
        int m_iColumns;
    } c_aCases[] = {
        {"CREATE TABLE T ()\nGO\n", "UNEXPECTED PARSING CONDITION - FIELD NAMED \")\".", 0},
        {"CREATE TABLE T (a int, b int\nGO\n",
         "EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"GO\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION", 2},
        {"CREATE TABLE T (a int, DEFAULT 0 FOR a)\nGO\n", "DEFAULT CONSTRAINTS NOT SUPPORTED HERE", 1},
        {"CREATE TABLE T (a int, REFERENCES U (x))\nGO\n",
         "KEYWORD \"REFERENCES\" FOUND WITHOUT PRECEDING \"FOREIGN KEY\" KEYWORDS", 1},
        {"CREATE TABLE T (a int, CONSTRAINT X PRIMARY (a))\nGO\n",
         "CONSTRAINT <name> PRIMARY/FOREIGN \"KEY\" EXPECTED, BUT \"(\" FOUND INSTEAD.", 1},
        {"CREATE TABLE T (a int, CONSTRAINT X INDEX (a))\nGO\n",
         "CONSTRAINT <name> \"PRIMARY KEY/FOREIGN KEY/UNIQUE/CHECK\" EXPECTED, BUT \"INDEX\" FOUND INSTEAD.", 1},
        {"CREATE TABLE T (a int, CONSTRAINT X CHECK a > 0)\nGO\n",
         "CONSTRAINT ... CHECK \"(\" EXPECTED, \"a\" FOUND INSTEAD", 1},
        {"CREATE TABLE T (a int, CONSTRAINT X CHECK (a > 0) junk)\nGO\n",
         "CONSTRAINT <name> CHECK (...) \",\", \")\" OR \"GO\" EXPECTED, \"junk\" FOUND INSTEAD", 1},
        {"CREATE TABLE T (a int, CONSTRAINT X FOREIGN KEY (a) U (x))\nGO\n",
         "FOREIGN KEY ... \"REFERENCES\" EXPECTED ", 1},
        {"CREATE TABLE T (a int, CONSTRAINT X FOREIGN KEY (a) REFERENCES U x)\nGO\n",
         "FOREIGN KEY ... REFERENCES <name> \"(\" EXPECTED ", 1},
        {"CREATE TABLE T (a int, FOREIGN KEY (a) REFERENCES U (x) ON INSERT CASCADE)\nGO\n",
         "FOREIGN KEY ... REFERENCES <name> (<field>...<field>) ON \"DELETE\" OR \"UPDATE\" EXPECTED, \"INSERT\" "
         "FOUND INSTEAD - IGNORED.",
         1},
        {"CREATE TABLE T (a int, FOREIGN KEY (a) REFERENCES U (x) ON DELETE SET MAYBE)\nGO\n",
         "FOREIGN KEY ... REFERENCES <name> (<field>...<field>) ON ... SET \"NULL\" OR \"DEFAULT\" EXPECTED, "
         "\"MAYBE\" FOUND INSTEAD - TREATED LIKE NO CASCADE ACTION.",
         1},
        {"CREATE TABLE T (a int, FOREIGN KEY (a) REFERENCES U (x) ON DELETE NO WAY)\nGO\n",
         "FOREIGN KEY ... REFERENCES <name> (<field>...<field>) ON DELETE NO \"ACTION\" EXPECTED, \"WAY\" FOUND "
         "INSTEAD - IGNORED.",
         1},
        {"CREATE TABLE T (a int, FOREIGN KEY (a) REFERENCES U (x) ON DELETE RESTRICT)\nGO\n",
         "FOREIGN KEY ... REFERENCES <name> (<field>...<field>) ON ... \"CASCADE\", \"NO ACTION\", \"SET NULL\" OR "
         "\"SET DEFAULT\" EXPECTED, \"RESTRICT\" FOUND INSTEAD - IGNORED.",
         1},
        {"CREATE TABLE T (a int, FOREIGN KEY (a) REFERENCES U (x) NOT REPLICATION)\nGO\n",
         "CONSTRAINT FOREIGN KEY (...) ... (...) NOT \"FOR\" EXPECTED, \"REPLICATION\" FOUND INSTEAD", 1},
        {"CREATE TABLE T (a int, FOREIGN KEY (a) REFERENCES U (x) extra)\nGO\n",
         "FOREIGN KEY ... REFERENCES <name> (<field>...<field>) \",\" OR \")\" EXPECTED, \"extra\" FOUND INSTEAD", 1},
        {"CREATE TABLE T (a int, CONSTRAINT X UNIQUE (a) WITH FILLFACTOR)\nGO\n",
         "WITH FILLFACTOR \"= <value>\" EXPECTED, BUT \")\" FOUND INSTEAD.", 1},
        {"CREATE TABLE T (a int, CONSTRAINT X UNIQUE (a;))\nGO\n",
         "CONSTRAINT ... ( ... \",\" or \")\" EXPECTED, \";\" FOUND", 1},
        {"CREATE TABLE T x (a int)\nGO\n", "CREATE ... <name> \"(\" expected, \"x\" encountered instead", -1},
        {"CREATE TABLE T (a int) junk\nGO\n", "AFTER TABLE DEFINITION \"junk\" FOUND, IGNORED.", 1},
        {"CREATE TABLE T (a int, CONSTRAINT PK PRIMARY KEY NONCLUSTERED)\nGO\n",
         "CONSTRAINT PK ... \"(\" <column list> EXPECTED, \")\" FOUND INSTEAD; THE CONSTRAINT IS IGNORED", 1},
    };
    for (const auto& c : c_aCases) {
        ParsedScript oScript = ParseScript(c.m_sScript);
        ASSERT_FALSE(oScript.m_oMessages.empty()) << c.m_sScript;
        EXPECT_EQ(oScript.m_oMessages[0], c.m_sMessage) << c.m_sScript;
        TQVSQLTable* pTable = oScript.Table("T");
        if (c.m_iColumns < 0) {
            EXPECT_EQ(pTable, nullptr) << c.m_sScript;
            // With no table there are no columns to count, and the ASSERT below would fail.
            continue;
        }
        ASSERT_NE(pTable, nullptr) << c.m_sScript;
        EXPECT_EQ(pTable->GetFieldCount(), c.m_iColumns) << c.m_sScript;
    }
}

// The form SQL Server 2014 and later script a memory-optimised table in. The hash key was
// read with no columns and no message, and the INDEX items and the table's options were
// lost, so the change script wrote "PRIMARY KEY NONCLUSTERED  ()".
TEST(CreateTable, MemoryOptimisedTable) {
    // The blanks and line breaks are placed as in scripted text, with HASH and its parenthesis on
    // different lines and ")WITH" written together. The reader has to go by words, not by layout.
    ParsedScript oScript = ParseScript(
        "CREATE TABLE [dbo].[Cart]\n(\n\t[CartId] [int] IDENTITY(1,1) NOT NULL,\n\t[UserId] [int] NOT NULL,\n"
        "\t[Name] [nvarchar](50) NULL,\n\nINDEX [ix_UserId] NONCLUSTERED HASH \n(\n\t[UserId]\n)WITH ( BUCKET_COUNT = "
        "1048576),\n INDEX [ix_Name] NONCLUSTERED ([Name] ASC),\n CONSTRAINT [PK_Cart]  PRIMARY KEY NONCLUSTERED HASH "
        "\n(\n\t[CartId]\n)WITH ( BUCKET_COUNT = 131072)\n)WITH ( MEMORY_OPTIMIZED = ON , DURABILITY = "
        "SCHEMA_AND_DATA )\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    TQVSQLTable* pTable = oScript.Table("Cart");
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->GetFieldCount(), 3);
    // The options are stored without the parentheses and with even spacing: "ON , DURABILITY"
    // becomes "ON, DURABILITY".
    EXPECT_EQ(Utf8(pTable->TableOptions()), "MEMORY_OPTIMIZED = ON, DURABILITY = SCHEMA_AND_DATA");
    EXPECT_TRUE(pTable->MemoryOptimized());
    // INDEX items of a table are kept in its constraint list as dbctIndex, in the order written,
    // so the list holds two indexes and the key. Code that goes through the constraints has to
    // look at the type before it treats an entry as a constraint.
    struct {
        const char* m_sName;
        TQVSQLConstraintType m_kType;
        bool m_bHash;
        const char* m_sColumn;
        const char* m_sOptions;
    } c_aKeys[] = {
        {"ix_UserId", dbctIndex, true, "UserId", "BUCKET_COUNT = 1048576"},
        {"ix_Name", dbctIndex, false, "Name", ""},
        {"PK_Cart", dbctPrimaryKey, true, "CartId", "BUCKET_COUNT = 131072"},
    };
    ASSERT_EQ(pTable->GetConstraintCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TQVSQLConstraint* pKey = pTable->GetConstraint(i);
        EXPECT_EQ(Utf8(pKey->NameAsWideString()), c_aKeys[i].m_sName);
        EXPECT_EQ(pKey->ConstraintType(), c_aKeys[i].m_kType) << c_aKeys[i].m_sName;
        EXPECT_FALSE(pKey->Clustered()) << c_aKeys[i].m_sName;
        EXPECT_EQ(pKey->Hash(), c_aKeys[i].m_bHash) << c_aKeys[i].m_sName;
        ASSERT_EQ(pKey->PrimaryFieldListCount(), 1) << c_aKeys[i].m_sName;
        EXPECT_EQ(Utf8(pKey->PrimaryFieldList()[0]->Name()), c_aKeys[i].m_sColumn);
        // BUCKET_COUNT is kept as option text. Without WITH, as for ix_Name, the text is empty.
        EXPECT_EQ(Utf8(pKey->OtherWithOptions()), c_aKeys[i].m_sOptions) << c_aKeys[i].m_sName;
    }
}

// A column name that begins with a letter, a digit, "_", "#", "@" or a character beyond ASCII,
// not with punctuation.
bool NamesSomething(const WideString& p_wsName) {
    // Comes first because the next step reads character 0.
    if (p_wsName.empty())
        return false;
    // Only the first UTF-16 unit is looked at. A name stored with its brackets would fail, since
    // "[" is in none of the ranges, so the test also notices brackets that were not removed.
    const char16_t c = p_wsName[0];
    return c > 127 || c == u'_' || c == u'#' || c == u'@' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
           (c >= u'A' && c <= u'Z');
}

// A key or index item whose columns cannot be read is reported and left out; the items after
// it are still read, and no column is named by the punctuation where the reading stopped.
// The table's WITH options stand before or after its filegroup, in either case and with a
// comment anywhere, or are absent; whichever way, the options, the filegroup and the
// statement's text come out as written, and a comment after the table stays in its text.
TEST(CreateTable, OptionsAndFilegroupInEitherOrder) {
    struct {
        const char* m_sTail;  // after "CREATE TABLE [dbo].[T] ([a] int)"
        const char* m_sOptions;
        const char* m_sDevice;
        const char* m_sWhy;
    } c_aCases[] = {
        {" WITH (DATA_COMPRESSION = PAGE) ON [PRIMARY]", "DATA_COMPRESSION = PAGE", "PRIMARY", "options first"},
        {" ON [PRIMARY] WITH (DATA_COMPRESSION = PAGE)", "DATA_COMPRESSION = PAGE", "PRIMARY", "filegroup first"},
        {"\nwith /* packed */ (DATA_COMPRESSION = ROW)", "DATA_COMPRESSION = ROW", "", "lower case, comment inside"},
        {" ON [PRIMARY]", "", "PRIMARY", "no options"},
        {"\n-- kept\nON [FG1] -- and this\n", "", "FG1", "comments around the filegroup"},
        {"", "", "", "neither"},
    };
    for (const auto& c : c_aCases) {
        const std::string sStatement = std::string("CREATE TABLE [dbo].[T] ([a] int)") + c.m_sTail;
        ParsedScript oScript = ParseScript(sStatement + "\nGO\n");
        EXPECT_TRUE(oScript.m_oMessages.empty()) << c.m_sWhy << ": " << oScript.m_oMessages[0];
        TQVSQLTable* pTable = oScript.Table("T");
        ASSERT_NE(pTable, nullptr) << c.m_sWhy;
        EXPECT_EQ(Utf8(pTable->TableOptions()), c.m_sOptions) << c.m_sWhy;
        EXPECT_EQ(Utf8(pTable->DeviceAsWideString()), c.m_sDevice) << c.m_sWhy;
        ASSERT_EQ(oScript.m_oStructure->GetOperationCount(), 1) << c.m_sWhy;
        std::string sText = Utf8(oScript.m_oStructure->GetOperation(0)->GetSQLText()->GetTextWide());
        // Line ends in the stored text may be CR LF while the script uses LF alone, so the CR is
        // removed before comparing. After erase, position i holds the LF, and the search can go on
        // from i: "a\r\nb" becomes "a\nb".
        for (size_t i = sText.find("\r\n"); i != std::string::npos; i = sText.find("\r\n", i))
            sText.erase(i, 1);
        std::string sExpected = sStatement;
        // Line breaks at the end of the statement are not expected in the stored text. Only the
        // case that ends with "-- and this\n" is changed here; the comment itself stays.
        while (!sExpected.empty() && sExpected.back() == '\n')
            sExpected.pop_back();
        EXPECT_EQ(sText, sExpected) << c.m_sWhy;
    }
}

// Two outcomes are told apart. A key or index item with unreadable columns is dropped and reading
// goes on, so d or b is still there. An error between column definitions, such as a comma left
// out, ends the table, so c is not read and only a remains.
TEST(CreateTable, ItemsThatCannotBeReadAddNothing) {
    struct {
        const char* m_sScript;
        // An empty message means that the script has to be read without any message. This is the
        // HASH key written on column a, which needs no column list because it takes the column it
        // stands on.
        const char* m_sMessage;
        std::vector<std::string> m_aColumns;
        // The foreign key whose referenced column is unreadable still counts as 1: its own column
        // list was read. An INDEX or PRIMARY KEY without a readable list counts as 0.
        int m_iConstraints;
    } c_aCases[] = {
        {"CREATE TABLE T (a int NOT NULL, INDEX cci CLUSTERED COLUMNSTORE, b int NULL)\nGO\n",
         "CONSTRAINT cci ... \"(\" <column list> EXPECTED, \"COLUMNSTORE\" FOUND INSTEAD; THE CONSTRAINT IS IGNORED",
         {"a", "b"},
         0},
        {"CREATE TABLE T (a int NOT NULL CONSTRAINT PK PRIMARY KEY HASH WITH (BUCKET_COUNT = 8), b int)\nGO\n", "", {"a", "b"}, 1},
        // A missing comma between two column definitions.
        {"CREATE TABLE T ([a] [int] NOT NULL [b] [int] NULL, [c] [int] NULL)\nGO\n",
         "EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"[b]\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION",
         {"a"},
         0},
        {"CREATE TABLE T (a int NOT NULL b int NULL, c int NULL)\nGO\n",
         "EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"b\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION",
         {"a"},
         0},
        // Punctuation where a column name belongs: the reader used to add a column named ",".
        {"CREATE TABLE T (a int NOT NULL,, c int NULL)\nGO\n",
         "COLUMN NAME EXPECTED IN CREATE TABLE, \",\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION",
         {"a"},
         0},
        {"CREATE TABLE T (a int, INDEX ix NONCLUSTERED (), d int)\nGO\n",
         "CONSTRAINT ... ( <column name> EXPECTED, \")\" FOUND",
         {"a", "d"},
         0},
        {"CREATE TABLE T (a int, CONSTRAINT PK PRIMARY KEY (,a), d int)\nGO\n",
         "CONSTRAINT ... ( <column name> EXPECTED, \",\" FOUND",
         {"a", "d"},
         0},
        {"CREATE TABLE T (a int, CONSTRAINT FK FOREIGN KEY (a) REFERENCES U (;), d int)\nGO\n",
         "FOREIGN KEY ... REFERENCES <name> ( <column name> EXPECTED, \";\" FOUND",
         {"a", "d"},
         1},
    };
    for (const auto& c : c_aCases) {
        ParsedScript oScript = ParseScript(c.m_sScript);
        if (*c.m_sMessage == '\0') {
            EXPECT_TRUE(oScript.m_oMessages.empty()) << c.m_sScript << oScript.m_oMessages[0];
        } else {
            ASSERT_FALSE(oScript.m_oMessages.empty()) << c.m_sScript;
            EXPECT_EQ(oScript.m_oMessages[0], c.m_sMessage) << c.m_sScript;
        }
        std::vector<std::string> aColumns;
        // The loop over a single element only gives the pointer a short name. A null pointer
        // leaves aColumns empty, so the comparison below reports the script before the ASSERT on
        // the table ends the test.
        for (const auto* pTable : {oScript.Table("T")})
            for (int i = 0; pTable && i < pTable->GetFieldCount(); ++i)
                aColumns.push_back(Utf8(pTable->GetField(i)->NameAsWideString()));
        EXPECT_EQ(aColumns, c.m_aColumns) << c.m_sScript;
        // This goes through the tables of the whole structure, not only T, so a column named by
        // punctuation is also found in a table that should not be there.
        for (const auto& oTable : oScript.m_oStructure->Tables())
            for (int i = 0; i < oTable->GetFieldCount(); ++i)
                EXPECT_TRUE(NamesSomething(oTable->GetField(i)->NameAsWideString()))
                    << c.m_sScript << ": column \"" << Utf8(oTable->GetField(i)->NameAsWideString()) << "\"";
        ASSERT_NE(oScript.Table("T"), nullptr) << c.m_sScript;
        EXPECT_EQ(oScript.Table("T")->GetConstraintCount(), c.m_iConstraints) << c.m_sScript;
    }
}

// A statement that breaks off before its GO must leave the GO, or the next batch is taken
// into the broken statement and lost.
TEST(CreateTable, BrokenStatementLeavesTheNextBatch) {
    // The scripts break off where the reader is still waiting for more: a closing parenthesis, the
    // body of a procedure, or another parameter after a comma. In each of them GO is the next word
    // and must not be taken for the expected one.
    const char* c_aScripts[] = {
        "CREATE TABLE T (a int\nGO\nCREATE TABLE U (b int)\nGO\n",
        "CREATE PROCEDURE p @a int\nGO\nCREATE TABLE U (b int)\nGO\n",
        "CREATE PROCEDURE p @a int,\nGO\nCREATE TABLE U (b int)\nGO\n",
        "CREATE FUNCTION f (@a int\nGO\nCREATE TABLE U (b int)\nGO\n",
    };
    for (const char* sScript : c_aScripts) {
        ParsedScript oScript = ParseScript(sScript);
        EXPECT_FALSE(oScript.m_oMessages.empty()) << sScript;
        // U stands in the batch after the broken one, so finding it shows that the GO was left for
        // the batch reader. What became of the broken statement itself is not checked here.
        ASSERT_NE(oScript.Table("U"), nullptr) << sScript;
        EXPECT_EQ(oScript.Table("U")->GetFieldCount(), 1) << sScript;
    }
}

TEST(CreateTable, SemicolonAndGoLogNothing) {
    // The semicolon belongs to the statement and is passed over silently, unlike a stray word
    // after the closing parenthesis, which gives a message.
    ParsedScript oScript = ParseScript("CREATE TABLE T (a int);\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty());
    EXPECT_NE(oScript.Table("T"), nullptr);
}

// SQL Server refuses an identifier of more than 128 characters and a table of more than 1,024
// columns (30,000 in a wide table, 1,024 of them not sparse); such a script went into the
// change script without a word. Each is read and named in a warning; 128 characters and
// 1,024 columns pass.
TEST(CreateTable, NamesAndTablesTheServerRefusesAreWarned) {
    // The two lengths on either side of the limit: 128 must pass and 129 must warn.
    const std::string s128(128, 'n'), s129(129, 'n');
    // Builds a column list with numbered names: Columns(2, "NULL") gives "c0 int NULL, c1 int
    // NULL". The first column goes without the comma, and the different names keep the columns
    // from clashing.
    auto Columns = [](int p_iCount, const char* p_sClause) {
        std::string s;
        for (int i = 0; i < p_iCount; ++i)
            s += (i > 0 ? ", c" : "c") + std::to_string(i) + " int " + p_sClause;
        return s;
    };
    struct {
        const char* m_sWhy;
        std::string m_sScript;
        // The complete list of messages, not only the first. An empty list means that the script
        // must pass without a warning.
        std::vector<std::string> m_aWarnings;
    } const c_aCases[] = {
        {"128 characters", "CREATE TABLE dbo.[" + s128 + "] ([" + s128 + "] int CONSTRAINT [" + s128 + "] CHECK ([" + s128 + "] > 0))\nGO\n", {}},
        {"a table name", "CREATE TABLE dbo.[" + s129 + "] (c int)\nGO\n", {"THE NAME \"" + s129 + "\" HAS 129 CHARACTERS: SQL SERVER TAKES IDENTIFIERS OF AT MOST 128"}},
        {"an owner, a column and a constraint",
         "CREATE TABLE [" + s129 + "].t ([" + s129 + "] int NULL CONSTRAINT [" + s129 + "x] DEFAULT 1)\nGO\n",
         {"THE NAME \"" + s129 + "\" HAS 129 CHARACTERS: SQL SERVER TAKES IDENTIFIERS OF AT MOST 128",
          "THE NAME \"" + s129 + "\" HAS 129 CHARACTERS: SQL SERVER TAKES IDENTIFIERS OF AT MOST 128",
          "THE NAME \"" + s129 + "x\" HAS 130 CHARACTERS: SQL SERVER TAKES IDENTIFIERS OF AT MOST 128"}},
        {"a procedure", "CREATE PROCEDURE dbo.[" + s129 + "] AS SELECT 1\nGO\n", {"THE NAME \"" + s129 + "\" HAS 129 CHARACTERS: SQL SERVER TAKES IDENTIFIERS OF AT MOST 128"}},
        {"1,024 columns", "CREATE TABLE w (" + Columns(1024, "NULL") + ")\nGO\n", {}},
        {"1,025 columns", "CREATE TABLE w (" + Columns(1025, "NULL") + ")\nGO\n", {"TABLE \"dbo.w\" HAS 1025 COLUMNS (1025 NOT SPARSE): SQL SERVER TAKES AT MOST 1024 IN A TABLE (30000 IN A WIDE "
                                                                                   "TABLE, OF WHICH 1024 NOT SPARSE)"}},
        {"a wide table", "CREATE TABLE w (" + Columns(2000, "SPARSE NULL") + ", cs xml COLUMN_SET FOR ALL_SPARSE_COLUMNS)\nGO\n", {}},
    };
    // The case with three long names expects one warning per name, in the order owner, column,
    // constraint. The constraint has an x added, which makes it 130 characters, so its warning
    // differs from the other two. The wide table shows that SPARSE columns do not count towards
    // the 1,024: 2,000 of them pass.
    for (const auto& oCase : c_aCases) {
        ParsedScript oScript = ParseScript(oCase.m_sScript);
        EXPECT_EQ(oScript.m_oMessages, oCase.m_aWarnings) << oCase.m_sWhy;
        // A warning must not cost the object: each script still leaves exactly one table or stored
        // procedure in the structure.
        EXPECT_EQ(oScript.m_oStructure->Tables().size() + oScript.m_oStructure->StoredProcs().size(), 1u) << oCase.m_sWhy;
    }
}

// Two tables in one batch: the first table's reader must leave the second CREATE to the
// driver without a complaint, or the second table is skipped.
TEST(CreateTable, NextStatementOfTheBatchIsRead) {
    ParsedScript oScript = ParseScript("CREATE TABLE A (a int)\nCREATE TABLE B (b int)\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    EXPECT_NE(oScript.Table("A"), nullptr);
    EXPECT_NE(oScript.Table("B"), nullptr);
}

TEST(CreateTable, DtPropertiesIsASystemObject) {
    const char* c_sScript = "CREATE TABLE dtproperties (id int NOT NULL)\nGO\n";
    // The second argument decides what happens to system objects. With false the table is kept and
    // its operation is marked as a system object; with true neither an operation nor a table is
    // left.
    ParsedScript oKept = ParseScript(c_sScript, false);
    ASSERT_EQ(oKept.m_oStructure->GetOperationCount(), 1);
    EXPECT_TRUE(oKept.m_oStructure->GetOperation(0)->SystemObject());
    EXPECT_NE(oKept.Table("dtproperties"), nullptr);

    ParsedScript oFiltered = ParseScript(c_sScript, true);
    EXPECT_EQ(oFiltered.m_oStructure->GetOperationCount(), 0);
    EXPECT_EQ(oFiltered.m_oStructure->GetTableCount(), 0);
}

TEST(IndexColumnList, NamesWithSortOrders) {
    // The text begins after the opening parenthesis, which the caller of ParseIndexColumnList has
    // to have read already. It mixes DESC in upper case, asc in lower case and a bracketed name
    // with a blank.
    ScriptReader oReader("a DESC, [b c], d asc)");
    TQVSQLConstraintFieldList oList;
    oReader.Parser().ParseIndexColumnList(oList);
    ASSERT_EQ(oList.size(), 3u);
    EXPECT_EQ(Utf8(oList[0]->Name()), "a");
    EXPECT_EQ(oList[0]->SortOrder(), dbsoDescending);
    EXPECT_EQ(Utf8(oList[1]->Name()), "b c");
    EXPECT_EQ(oList[1]->SortOrder(), dbsoNone);
    EXPECT_EQ(oList[2]->SortOrder(), dbsoAscending);
    // The closing parenthesis is left unread for the caller. Code that calls ParseIndexColumnList
    // must take it itself before it reads on.
    EXPECT_EQ(oReader.NextToken(), ")");
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

// Column clauses the model has no field of its own for are kept as the column's text, the
// period of a temporal table as the table's; before, the table ended at the first of them.
TEST(CreateTable, ClausesKeptAsWritten) {
    ParsedScript oScript = ParseScript(
        "CREATE TABLE dbo.T (Id int NOT NULL,\n"
        " S datetime2 GENERATED ALWAYS AS ROW START HIDDEN NOT NULL,\n"
        " E datetime2 NOT NULL GENERATED ALWAYS AS ROW END,\n"
        " K char(11) COLLATE Latin1_General_BIN2 ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK1],\n"
        "   ENCRYPTION_TYPE = Deterministic, ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL,\n"
        " P int SPARSE NULL, M varchar(9) MASKED WITH (FUNCTION = 'default()') NULL,\n"
        " CS xml COLUMN_SET FOR ALL_SPARSE_COLUMNS,\n"
        " PERIOD FOR SYSTEM_TIME (S, E), Last int NULL)\n"
        "WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[T_History], DATA_CONSISTENCY_CHECK = ON))\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << Joined(oScript.m_oMessages);
    TQVSQLTable* pTable = oScript.Table("T");
    ASSERT_NE(pTable, nullptr);
    // The clause text holds neither the nullability nor the collation, as these have properties of
    // their own. For S the NOT NULL comes after the clause and for E before it; both texts leave
    // it out. Line breaks inside the clause of K become single blanks.
    const struct {
        const char* m_sColumn;
        const char* m_sClauses;
        TQVSQLNullType m_kNull;
    } c_aColumns[] = {
        {"Id", "", dbntNotNull},
        {"S", "GENERATED ALWAYS AS ROW START HIDDEN", dbntNotNull},
        {"E", "GENERATED ALWAYS AS ROW END", dbntNotNull},
        {"K",
         "ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = [CEK1], ENCRYPTION_TYPE = Deterministic, ALGORITHM = "
         "'AEAD_AES_256_CBC_HMAC_SHA_256')",
         dbntNotNull},
        {"P", "SPARSE", dbntNull},
        {"M", "MASKED WITH (FUNCTION = 'default()')", dbntNull},
        {"CS", "COLUMN_SET FOR ALL_SPARSE_COLUMNS", dbntNone},
        {"Last", "", dbntNull},
    };
    // Eight columns from nine items: PERIOD FOR SYSTEM_TIME looks like an item of the list but
    // belongs to the table. Last stands after it to show that reading goes on.
    ASSERT_EQ(pTable->GetFieldCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const TQVSQLField* pField = pTable->GetField(i);
        EXPECT_EQ(Utf8(pField->NameAsWideString()), c_aColumns[i].m_sColumn);
        EXPECT_EQ(Utf8(pField->ColumnClausesText()), c_aColumns[i].m_sClauses) << c_aColumns[i].m_sColumn;
        EXPECT_EQ(pField->NullType(), c_aColumns[i].m_kNull) << c_aColumns[i].m_sColumn;
    }
    EXPECT_EQ(Utf8(pTable->GetField(3)->CollateTypeAsWideString()), "Latin1_General_BIN2");
    EXPECT_TRUE(pTable->GetField(1)->GeneratedAlways());
    // P has a clause text as well, SPARSE, so a text that is not empty does not make a column a
    // generated one.
    EXPECT_FALSE(pTable->GetField(4)->GeneratedAlways());
    EXPECT_EQ(Utf8(pTable->PeriodText()), "PERIOD FOR SYSTEM_TIME (S, E)");
    // The parentheses nested in the value are kept whole; the comma inside them does not end the
    // option.
    EXPECT_EQ(Utf8(pTable->SystemVersioningOption()),
              "SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[T_History], DATA_CONSISTENCY_CHECK = ON)");
    // Only the last part of [dbo].[T_History] is returned, without brackets and without the owner.
    EXPECT_EQ(Utf8(pTable->HistoryTableObjectPart()), "T_History");
    EXPECT_TRUE(pTable->UnreadClause().empty());
}

// A table or table type the reader cannot read whole is named, with the clause it stopped at;
// the table keeps the error as its unread clause, and no message is added for one read whole.
TEST(CreateTable, NotReadWholeIsNamed) {
    const struct {
        const char* m_sScript;
        const char* m_sKind;
        const char* m_sClause;  // part of the first message
    } c_aCases[] = {
        {"CREATE TABLE dbo.T (a int NOT NULL, b int FANCY NULL, c int)\nGO\n", "TABLE dbo.T", "FANCY"},
        {"CREATE TABLE dbo.T (a int, b datetime2 GENERATED ALWAYS AS ROW BEGIN)\nGO\n", "TABLE dbo.T",
         "\"START\" OR \"END\" EXPECTED, \"BEGIN\" FOUND"},
        {"CREATE TABLE dbo.T (a int, PERIOD FOR APP_TIME (a, a))\nGO\n", "TABLE dbo.T", "SYSTEM_TIME"},
        {"CREATE TYPE dbo.TT AS TABLE (a int, b int WEIRD)\nGO\n", "TYPE dbo.TT", "WEIRD"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript oScript = ParseScript(c.m_sScript);
        // Two messages at least: the error at the clause comes first, and a later one names the
        // object that is left out of change scripts. The order matters because the next check
        // looks at the first message only.
        ASSERT_GE(oScript.m_oMessages.size(), 2u) << c.m_sScript;
        EXPECT_NE(oScript.m_oMessages.front().find(c.m_sClause), std::string::npos) << Joined(oScript.m_oMessages);
        const std::string sNamed = std::string(c.m_sKind) + " NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS";
        EXPECT_NE(Joined(oScript.m_oMessages).find(sNamed), std::string::npos) << Joined(oScript.m_oMessages);
        const TQVSQLTable* pTable = oScript.Table("T");
        // The last case defines a table type, so there is no table T. Its columns are held by a
        // table object inside the type, and that object carries the unread clause instead.
        if (pTable == nullptr && !oScript.m_oStructure->UDDTs().empty())
            pTable = oScript.m_oStructure->UDDTs().front()->Table();
        ASSERT_NE(pTable, nullptr) << c.m_sScript;
        EXPECT_NE(Utf8(pTable->UnreadClause()).find(c.m_sClause), std::string::npos) << c.m_sScript;
    }
}

// A memory-optimised table type keeps its options; before, MEMORY_OPTIMIZED = ON was lost.
TEST(CreateType, TableTypeOptions) {
    // A table type uses the same kind of table object as CREATE TABLE, so its columns, INDEX items
    // and options are read through the same accessors, reached by way of the type.
    ParsedScript oScript = ParseScript(
        "CREATE TYPE [Sales].[D] AS TABLE(\n\t[Qty] [smallint] NOT NULL,\n\tINDEX [IX] NONCLUSTERED HASH \n(\n\t[Qty]\n)"
        "WITH ( BUCKET_COUNT = 8)\n)\nWITH ( MEMORY_OPTIMIZED = ON )\nGO\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << Joined(oScript.m_oMessages);
    ASSERT_EQ(oScript.m_oStructure->UDDTs().size(), 1u);
    const TQVSQLTable* pTable = oScript.m_oStructure->UDDTs().front()->Table();
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(Utf8(pTable->TableOptions()), "MEMORY_OPTIMIZED = ON");
    // The INDEX item counts as a constraint here too. The WITH inside the parentheses belongs to
    // that index and must not be mixed with the table's own options checked above.
    EXPECT_EQ(pTable->GetConstraintCount(), 1);
}

}  // namespace
}  // namespace qv::test
