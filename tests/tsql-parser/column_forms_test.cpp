// Column definitions, table items and parameters in the awkward forms scripts write them in:
// comments between the words, the clauses in every order the reader accepts, bracketed and
// double-quoted names, synonyms and unusual types, words in any case, and broken clauses.
// Each case gives everything the reader records of the table or procedure, and every message
// with its line, so that a reader that looks at the next token once per clause is held to
// what reading it clause by clause gave.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// Codes and flags come through here as well as plain numbers, so they print as bare integers: an
// int column shows kind=16, and PERSISTED shows persisted=1. If such a code is renumbered, the
// expected texts change although the reader reads as before.
std::string Number(int p_i) { return std::to_string(p_i); }

// One line per column: what the column reader sets, each part named.
std::string DescribeField(const TQVSQLField& p_oField) {
    // This head is printed for every column, zeros included. In null=, 0 means the script said
    // nothing, 1 is NOT NULL and 2 is NULL. IDENTITY sets 1 by itself, and a later clause
    // overrides an earlier one: NULL IDENTITY gives 1, IDENTITY NOT FOR REPLICATION NULL gives 2.
    // The owner brings its own dot, so dbo.MyType prints type=dbo.MyType and a bare MyType prints
    // type=MyType. Both varbinary(max) and Nvarchar(-1) print size=-1 max.
    std::string s = Utf8(p_oField.NameAsWideString()) + ": type=" + Utf8(p_oField.FieldTypeOwnerWideString()) +
                    (p_oField.FieldTypeOwnerWideString().empty() ? "" : ".") + Utf8(p_oField.FieldTypeWideString()) +
                    " kind=" + Number(p_oField.FieldType()) + " size=" + Number(p_oField.Size()) +
                    (p_oField.MaxSize() ? " max" : "") + " p=" + Number(p_oField.Precision()) +
                    " s=" + Number(p_oField.Scale()) + " null=" + Number(p_oField.NullType());
    // The parts a column mostly lacks, each shown only when set.
    const std::pair<bool, std::string> aParts[] = {
        {p_oField.Identity(),
         " identity(" + Utf8(p_oField.IdentitySeed()) + "," + Utf8(p_oField.IdentityIncrement()) + ")"},
        {p_oField.RowGuidCol(), " rowguid"},
        {p_oField.NotForReplication(), " nfr"},
        {!p_oField.CollateTypeAsWideString().empty(), " collate=" + Utf8(p_oField.CollateTypeAsWideString())},
        {p_oField.DefaultValue().VarType() != varNull,
         " default=" + VariantText(p_oField.DefaultValue()) + " name=" + Utf8(p_oField.DefaultNameAsWideString()) +
             (p_oField.UnnamedDefault() ? " unnamed" : "")},
        {p_oField.FileStream(), " filestream"},
        {p_oField.PrimaryKey(), " pk"},
        {!p_oField.ColumnClausesText().empty(), " clauses=" + Utf8(p_oField.ColumnClausesText())},
        {p_oField.Computed(), " as=" + Utf8(p_oField.ComputedTextAsWideString()) +
                                  " persisted=" + Number(p_oField.ComputedValuePersisted())},
        {p_oField.XmlType() != xtNone || !p_oField.XmlSchemaCollection().empty(),
         " xml=" + Number(p_oField.XmlType()) + ":" + Utf8(p_oField.XmlSchemaCollection())},
    };
    // The parts come out in the order of the array, not in that of the script: ROWGUIDCOL
    // IDENTITY(1,1) prints identity(1,1) rowguid. Moving an entry therefore changes expected
    // texts. The strings are all built before this loop picks among them, so the getters are
    // called even for a column that lacks the part, such as IdentitySeed on a column without
    // IDENTITY.
    for (const auto& [bShown, sPart] : aParts)
        if (bShown)
            s += sPart;
    // The newline ends the record, so Describe can join records without a separator and an
    // expected text can be written as one literal per line.
    return s + "\n";
}

// Gives one line per constraint. For PRIMARY KEY NONCLUSTERED (a DESC, b asc) under the name PK_T
// it builds "PK_T: kind=1", adds neither unnamed nor clustered, and then on=a/2 b/1 with a blank
// after each column. That last blank stays before the newline, so the expected texts must have it
// too. Table indexes pass through here as well, as kind=4.
std::string DescribeConstraint(const TQVSQLConstraint& p_oConstraint) {
    // A constraint without a name in the script still prints one that the reader made up, such as
    // PK_U_T_c or UC_U_T_d; the word unnamed tells the two apart. A primary key that says nothing
    // about clustering prints clustered, and NONCLUSTERED leaves the word out. In the cases, kind
    // is 1 for a primary key, 2 for a foreign key, 3 for UNIQUE, 4 for an index and 6 for CHECK.
    std::string s = Utf8(p_oConstraint.NameAsWideString()) + ": kind=" + Number(p_oConstraint.ConstraintType()) +
                    (p_oConstraint.Unnamed() ? " unnamed" : "") +
                    (p_oConstraint.Clustered() ? " clustered" : "") + " on=";
    // The number after the slash is the sort order: 2 for DESC, 1 for a written ASC, 0 when the
    // script gives none. So an explicit ASC is kept apart from the default. A CHECK written as a
    // table item has no columns here, and its line runs on=check=a > b with nothing between.
    for (const auto& oColumn : p_oConstraint.PrimaryFieldList())
        s += Utf8(oColumn->Name()) + "/" + Number(oColumn->SortOrder()) + " ";
    // The text comes without the parentheses around the condition: CHECK (b > 0) prints check=b >
    // 0 and a blank. An empty text means there is no condition to show, so keys and indexes skip
    // this part.
    if (!p_oConstraint.DefTextAsWideString().empty())
        s += "check=" + Utf8(p_oConstraint.DefTextAsWideString()) + " ";
    // The name is null for a constraint that refers to no other table, so this test has to come
    // before the name is used.
    if (p_oConstraint.GetReferenceObjectName() != nullptr) {
        s += "references=" + Utf8(p_oConstraint.GetReferenceObjectName()->ObjectNameAsWideString()) + "(";
        // These are the columns of the table referred to, while on= holds the columns of T itself.
        // The blank after each name also stands before the closing parenthesis, so REFERENCES T2
        // (x) prints references=T2(x ).
        for (int i = 0; i < p_oConstraint.ForeignFieldNames().Count(); ++i)
            s += Utf8(p_oConstraint.ForeignFieldNames().WideStrings(i)) + " ";
        s += ")";
    }
    return s + "\n";
}

// The table T or the procedure P of the script, and every message line.
std::string Describe(const std::string& p_sScript) {
    // The script is parsed once, and both the model and the messages are taken from that one
    // result. It is a named local because the table and procedure pointers below are asked of it
    // and used until the text is complete.
    const ParsedScript oScript = ParseScript(p_sScript);
    std::string s;
    // A table that was not read adds nothing to the text instead of stopping the test. The case
    // still fails, because the expected text of a table script has at least one column line. A
    // table with errors is described too, with the columns read before the reader gave up, which
    // is how the broken cases pin down where the reading ended.
    if (const TQVSQLTable* pTable = oScript.Table("T")) {
        for (int i = 0; i < pTable->GetFieldCount(); ++i)
            s += DescribeField(*pTable->GetField(i));
        // Constraints follow after the last column, even those written inside a column definition.
        // In the script with c int NOT NULL IDENTITY(1, 1) PRIMARY KEY, the line PK_U_T_c comes
        // after the lines of c, d and e. Some inline keys have no line here: PRIMARY KEY CLUSTERED
        // directly after the type shows as pk on the column line.
        for (int i = 0; i < pTable->GetConstraintCount(); ++i)
            s += DescribeConstraint(*pTable->GetConstraint(i));
    }
    // The scripts create either T or P, so one of the two blocks adds lines. A script that uses
    // another name would be described by its messages alone.
    if (const TQVSQLStoredProc* pProc = oScript.Proc("P")) {
        for (int i = 0; i < pProc->GetParamCount(); ++i) {
            const TQVSQLParam& oParam = *pProc->GetParam(i);
            // Unlike a column, a parameter prints its default even when there is none, as
            // default=<null>. Neither nullability nor the type owner is shown: NOT NULL on @c
            // leaves no trace, and @d dbo.TT prints type=TT. An access of 2 stands for OUTPUT or
            // OUT and 1 for a parameter without them; READONLY does not change it, so @d keeps 1
            // and @e, with OUTPUT READONLY, keeps 2.
            s += Utf8(oParam.NameAsWideString()) + ": type=" + Utf8(oParam.FieldTypeWideString()) +
                 " kind=" + Number(oParam.FieldType()) + " size=" + Number(oParam.Size()) +
                 " p=" + Number(oParam.Precision()) + " s=" + Number(oParam.Scale()) +
                 " default=" + VariantText(oParam.DefaultValue()) + " access=" + Number(oParam.ParamAccessType()) +
                 "\n";
        }
    }
    // The line number is already part of the text in m_oLines; only the prefix and the newline are
    // added here. Messages keep the order in which they are listed, and that order is part of the
    // expectation. When a table has several errors, its NOT READ WHOLE message quotes the first:
    // with the seeds x and y both refused, it names x.
    for (const std::string& sLine : oScript.m_oLines)
        s += "message: " + sLine + "\n";
    // The whole text is compared, so a message that no one expected fails a case just as a wrong
    // column does. A script that is read without trouble must yield no message line at all.
    return s;
}

// Holds plain pointers to string literals, which last as long as the program, so gtest can copy
// the cases freely. PrintTo has to stay in the namespace of this type, since gtest finds it by
// argument-dependent lookup; elsewhere the failure output would fall back to gtest's own way of
// printing the struct.
struct FormCase {
    const char* m_sScript;
    // Has to match the text from Describe to the last blank: columns, constraints, parameters,
    // then messages. It includes values the reader fills in where the script is silent, such as
    // size=1 for char, size=7 for datetime2, p=18 for numeric, and size=8 with p=53 for float.
    // Type names have the reader's spelling, so INT and int both print Integer, while dec prints
    // DEC and keeps the kind of decimal, 12.
    const char* m_sExpected;
};

// A failing case is named by its script.
void PrintTo(const FormCase& p_oCase, std::ostream* p_pOut) { *p_pOut << p_oCase.m_sScript; }

// Empty because the cases share nothing: each run parses its own script and compares one text. It
// exists to tie the parameter type to the suite name used by the two macros below.
class ColumnFormTest : public ::testing::TestWithParam<FormCase> {};

// The broken clauses run through the same comparison as the good ones, so what the reader keeps
// after an error is fixed as well. After NOT 5 the column a stays with null=0 and b is still read.
// After CONSTRAINT Y BOGUS (a) the table ends early and b is missing. In IDENTITY(1, 1 NOT NULL
// the word NOT is used up where the parenthesis should be, which leaves NULL and so null=2.
TEST_P(ColumnFormTest, ReadsAsWritten) {
    // The texts span several lines, and gtest then shows a difference line by line, so a change in
    // one column is easy to find. The left side is a std::string, so the contents are compared and
    // not the pointers.
    EXPECT_EQ(Describe(GetParam().m_sScript), GetParam().m_sExpected) << GetParam().m_sScript;
}

// The cases are numbered by position in the test names, so one inserted in the middle shifts the
// numbers after it and any filter that uses them. Several cases sit on a limit. An identity seed
// of 9223372036854775807, the largest signed 64-bit value, is kept as written; one more is
// refused, which leaves identity(,1) and two messages. The same limit holds for numeric(20):
// 123456789012345678 is kept, 12345678901234567890 is not. Repeated clauses are read without a
// message and the last one counts: DEFAULT 1 DEFAULT 2 gives default=2.
INSTANTIATE_TEST_SUITE_P(
    Definitions, ColumnFormTest,
    ::testing::Values(
        FormCase{"CREATE TABLE T (\n  [c] /* the key */ int /* counted */ IDENTITY /* from */ ( 1 , 1 ) -- one by one\n    NOT /* never */ NULL,\n  d int\n)\nGO\n",
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(1,1)\n"
                 "d: type=Integer kind=16 size=0 p=0 s=0 null=0\n"},
        FormCase{"CREATE TABLE T (c INT identity(5,2) not null, d Int Null, e int)\nGO\n",
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(5,2)\n"
                 "d: type=Integer kind=16 size=0 p=0 s=0 null=2\n"
                 "e: type=Integer kind=16 size=0 p=0 s=0 null=0\n"},
        FormCase{"CREATE TABLE T (c int NOT NULL IDENTITY(1, 1) PRIMARY KEY, d int DEFAULT 0 NOT NULL, e int NOT NULL DEFAULT (0))\nGO\n",
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(1,1)\n"
                 "d: type=Integer kind=16 size=0 p=0 s=0 null=1 default=0 name= unnamed\n"
                 "e: type=Integer kind=16 size=0 p=0 s=0 null=1 default=0 name= unnamed\n"
                 "PK_U_T_c: kind=1 unnamed clustered on=c/0 \n"},
        FormCase{"CREATE TABLE T (c int IDENTITY NOT FOR REPLICATION NULL, d uniqueidentifier ROWGUIDCOL NOT NULL DEFAULT newid())\nGO\n",
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=2 identity(,) nfr\n"
                 "d: type=UniqueIdentifier kind=25 size=0 p=0 s=0 null=1 rowguid default=newid() name= unnamed\n"},
        FormCase{"CREATE TABLE T (c int PRIMARY KEY CLUSTERED NOT NULL, d int Primary Key NonClustered)\nGO\n",
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=1 pk\n"
                 "d: type=Integer kind=16 size=0 p=0 s=0 null=0 pk\n"},
        FormCase{"CREATE TABLE T (c nvarchar(10) COLLATE Latin1_General_CI_AS NOT NULL DEFAULT N'x', d varchar (20) collate SQL_Latin1_General_CP1_CI_AS NULL)\nGO\n",
                 "c: type=NVarChar kind=4 size=10 p=0 s=0 null=1 collate=Latin1_General_CI_AS default=N'x' name= unnamed\n"
                 "d: type=VarChar kind=1 size=20 p=0 s=0 null=2 collate=SQL_Latin1_General_CP1_CI_AS\n"},
        FormCase{"CREATE TABLE T (c int COLLATE Latin1_General_CI_AS NULL, d int)\nGO\n",
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "message: Parse Error: \"EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"COLLATE\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"COLLATE\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION\" (line: 1)\n"
                 "message: Parse Error: \"AFTER TABLE DEFINITION \"Latin1_General_CI_AS\" FOUND, IGNORED.\" (line: 1)\n"},
        FormCase{"CREATE TABLE T (c varbinary(max) FILESTREAM NULL, d uniqueidentifier ROWGUIDCOL NOT NULL UNIQUE)\nGO\n",
                 "c: type=VarBinary kind=22 size=-1 max p=0 s=0 null=2 filestream\n"
                 "d: type=UniqueIdentifier kind=25 size=0 p=0 s=0 null=1 rowguid\n"
                 "UC_U_T_d: kind=3 unnamed on=d/0 \n"},
        FormCase{"CREATE TABLE T (c int SPARSE NULL, cs xml COLUMN_SET FOR ALL_SPARSE_COLUMNS, v datetime2 GENERATED ALWAYS AS ROW START HIDDEN NOT NULL, w datetime2 GENERATED ALWAYS AS ROW END NOT NULL, PERIOD FOR SYSTEM_TIME (v, w))\nGO\n",
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=2 clauses=SPARSE\n"
                 "cs: type=Xml kind=29 size=0 p=0 s=0 null=0 clauses=COLUMN_SET FOR ALL_SPARSE_COLUMNS\n"
                 "v: type=DateTime2 kind=18 size=7 p=0 s=0 null=1 clauses=GENERATED ALWAYS AS ROW START HIDDEN\n"
                 "w: type=DateTime2 kind=18 size=7 p=0 s=0 null=1 clauses=GENERATED ALWAYS AS ROW END\n"},
        FormCase{"CREATE TABLE T (m nvarchar(50) MASKED WITH (FUNCTION = 'email()') NULL, e char(11) COLLATE Latin1_General_BIN2 ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = K, ENCRYPTION_TYPE = DETERMINISTIC, ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256') NOT NULL)\nGO\n",
                 "m: type=NVarChar kind=4 size=50 p=0 s=0 null=2 clauses=MASKED WITH (FUNCTION = 'email()')\n"
                 "e: type=CHAR kind=2 size=11 p=0 s=0 null=1 collate=Latin1_General_BIN2 clauses=ENCRYPTED WITH (COLUMN_ENCRYPTION_KEY = K, ENCRYPTION_TYPE = DETERMINISTIC, ALGORITHM = 'AEAD_AES_256_CBC_HMAC_SHA_256')\n"},
        FormCase{"CREATE TABLE T (\"my col\" [int] NOT NULL, [a]]b] [nvarchar] (MAX) NULL, [dbo] int, \"x\"\"y\" char)\nGO\n",
                 "my col: type=Integer kind=16 size=0 p=0 s=0 null=1\n"
                 "a]b: type=NVarChar kind=4 size=-1 max p=0 s=0 null=2\n"
                 "dbo: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "x\"y: type=CHAR kind=2 size=1 p=0 s=0 null=0\n"},
        FormCase{"CREATE TABLE T (a national char varying(10), b double precision, c char varying (5), d dec(5,2), e rowversion, f binary varying(8), g NATIONAL TEXT, h character(3), i national character (4), j national char)\nGO\n",
                 "a: type=NATIONAL char VARYING kind=4 size=10 p=0 s=0 null=0\n"
                 "b: type=DOUBLE PRECISION kind=10 size=8 p=53 s=0 null=0\n"
                 "c: type=CHAR VARYING kind=1 size=5 p=0 s=0 null=0\n"
                 "d: type=DEC kind=12 size=0 p=5 s=2 null=0\n"
                 "e: type=ROWVERSION kind=26 size=0 p=0 s=0 null=0\n"
                 "f: type=BINARY VARYING kind=22 size=8 p=0 s=0 null=0\n"
                 "g: type=NATIONAL TEXT kind=6 size=0 p=0 s=0 null=0\n"
                 "h: type=CHARACTER kind=2 size=3 p=0 s=0 null=0\n"
                 "i: type=NATIONAL CHAR kind=5 size=4 p=0 s=0 null=0\n"
                 "j: type=NATIONAL CHAR kind=5 size=1 p=0 s=0 null=0\n"},
        FormCase{"CREATE TABLE T (a Nvarchar(-1), b datetimeoffset, c datetimeoffset(3), d xml(CONTENT dbo.S), e xml, f float(24), g float, h time(3), i datetime2, j numeric, k decimal(38), l money)\nGO\n",
                 "a: type=NVarChar kind=4 size=-1 max p=0 s=0 null=0\n"
                 "b: type=datetimeoffset kind=0 size=7 p=0 s=0 null=0\n"
                 "c: type=datetimeoffset kind=0 size=3 p=0 s=0 null=0\n"
                 "d: type=Xml kind=29 size=0 p=0 s=0 null=0 xml=1:dbo.S\n"
                 "e: type=Xml kind=29 size=0 p=0 s=0 null=0\n"
                 "f: type=Float kind=10 size=24 p=0 s=0 null=0\n"
                 "g: type=Float kind=10 size=8 p=53 s=0 null=0\n"
                 "h: type=Time kind=30 size=3 p=0 s=0 null=0\n"
                 "i: type=DateTime2 kind=18 size=7 p=0 s=0 null=0\n"
                 "j: type=Numeric kind=11 size=0 p=18 s=0 null=0\n"
                 "k: type=Decimal kind=12 size=0 p=38 s=0 null=0\n"
                 "l: type=Money kind=8 size=0 p=0 s=0 null=0\n"},
        FormCase{"CREATE TABLE T (a dbo.MyType NOT NULL, b [dbo].[MyType], c MyType, d T\u00ffpe, e sysname NULL)\nGO\n",
                 "a: type=dbo.MyType kind=0 size=0 p=0 s=0 null=1\n"
                 "b: type=dbo.MyType kind=0 size=0 p=0 s=0 null=0\n"
                 "c: type=MyType kind=0 size=0 p=0 s=0 null=0\n"
                 "d: type=Tÿpe kind=0 size=0 p=0 s=0 null=0\n"
                 "e: type=sysname kind=0 size=0 p=0 s=0 null=2\n"},
        FormCase{"CREATE TABLE T (a int NULL CONSTRAINT DF_a DEFAULT (1) CONSTRAINT PK_a PRIMARY KEY, b int CONSTRAINT CK_b CHECK (b > 0) DEFAULT 2 NOT NULL, c int REFERENCES T2 (x) NOT NULL CHECK (c <> 0))\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=2 default=1 name=DF_a\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=1 default=2 name= unnamed\n"
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=2\n"
                 "PK_a: kind=1 clustered on=a/0 \n"
                 "CK_b: kind=6 on=b/0 check=b > 0 \n"
                 "FK_U_T_T2_c: kind=2 unnamed on=c/0 references=T2(x )\n"
                 "CK_U_T_c: kind=6 unnamed on=c/0 check=c <> 0 \n"
                 "message: Parse Error: \"CONSTRAINT FOREIGN KEY (...) ... (...) NOT \"FOR\" EXPECTED, \"NULL\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"CONSTRAINT FOREIGN KEY (...) ... (...) NOT FOR \"REPLICATION\" EXPECTED, \"NULL\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: CONSTRAINT FOREIGN KEY (...) ... (...) NOT \"FOR\" EXPECTED, \"NULL\" FOUND INSTEAD\" (line: 2)\n"},
        FormCase{"CREATE TABLE T (a int, b int, CONSTRAINT PK_T PRIMARY KEY NONCLUSTERED (a DESC, b asc), UNIQUE CLUSTERED (b), CONSTRAINT FK_T FOREIGN KEY (a) REFERENCES T2 (x), CHECK (a > b))\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "PK_T: kind=1 on=a/2 b/1 \n"
                 "UC_U_T_b: kind=3 unnamed clustered on=b/0 \n"
                 "FK_T: kind=2 on=a/0 references=T2(x )\n"
                 "CK_U_T_: kind=6 unnamed on=check=a > b \n"},
        FormCase{"CREATE TABLE T (a int, CONSTRAINT X PRIMARY 5 (a), b int)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "X: kind=1 clustered on=a/0 \n"
                 "message: Parse Error: \"CONSTRAINT <name> PRIMARY/FOREIGN \"KEY\" EXPECTED, BUT \"5\" FOUND INSTEAD.\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: CONSTRAINT <name> PRIMARY/FOREIGN \"KEY\" EXPECTED, BUT \"5\" FOUND INSTEAD.\" (line: 2)\n"},
        FormCase{"CREATE TABLE T (a int, CONSTRAINT Y BOGUS (a), b int)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "message: Parse Error: \"CONSTRAINT <name> \"PRIMARY KEY/FOREIGN KEY/UNIQUE/CHECK\" EXPECTED, BUT \"BOGUS\" FOUND INSTEAD.\" (line: 1)\n"
                 "message: Parse Error: \"EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"(\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: CONSTRAINT <name> \"PRIMARY KEY/FOREIGN KEY/UNIQUE/CHECK\" EXPECTED, BUT \"BOGUS\" FOUND INSTEAD.\" (line: 1)\n"
                 "message: Parse Error: \"AFTER TABLE DEFINITION \"a\" FOUND, IGNORED.\" (line: 1)\n"},
        FormCase{"CREATE TABLE T (a int NOT FOR, b int)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "message: Parse Error: \"NOT \"NULL\" EXPECTED\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: NOT \"NULL\" EXPECTED\" (line: 2)\n"},
        FormCase{"CREATE TABLE T (a int NOT 5, b int)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "message: Parse Error: \"NOT \"NULL\" EXPECTED\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: NOT \"NULL\" EXPECTED\" (line: 2)\n"},
        FormCase{"CREATE TABLE T (a int IDENTITY(x, 1), b int IDENTITY(1, y) NOT NULL, c int IDENTITY(1, 1 NOT NULL)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(,1)\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(1,)\n"
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=2 identity(1,1)\n"
                 "message: Parse Error: \"IDENTITY <seed> EXPECTED, \"x\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"IDENTITY <seed>,<increment> EXPECTED, \"y\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"IDENTITY (<seed>,<increment> \")\" not found\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: IDENTITY <seed> EXPECTED, \"x\" FOUND INSTEAD\" (line: 2)\n"},
        FormCase{"CREATE TABLE T (a int IDENTITY(1,1) NOT 7, b int)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(1,1)\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "message: Parse Error: \"IDENTITY \"NOT NULL\" or \"NOT FOR REPLICATION\" EXPECTED, \"7\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: IDENTITY \"NOT NULL\" or \"NOT FOR REPLICATION\" EXPECTED, \"7\" FOUND INSTEAD\" (line: 2)\n"},
        FormCase{"CREATE TABLE T (a int DEFAULT\n)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0 default= name= unnamed\n"},
        FormCase{"CREATE TABLE T (a int NOT\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "message: Parse Error: \"NOT \"NULL\" EXPECTED\" (line: 2)\n"
                 "message: Parse Error: \"EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION\" (line: 3)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: NOT \"NULL\" EXPECTED\" (line: 3)\n"},
        FormCase{"CREATE TABLE T (a AS b + 1 PERSISTED NOT NULL, b int, c AS (b * 2))\nGO\n",
                 "a: type=<Computed> kind=0 size=0 p=0 s=0 null=1 as= b + 1 persisted=1\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "c: type=<Computed> kind=0 size=0 p=0 s=0 null=0 as= (b * 2) persisted=0\n"},
        FormCase{"CREATE TABLE T (a int DEFAULT 1 DEFAULT 2, b int CONSTRAINT DF_b DEFAULT 3 NULL IDENTITY)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0 default=2 name= unnamed\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(,) default=3 name=DF_b\n"},
        FormCase{"CREATE TABLE T (a int NULL NOT NULL, b int IDENTITY IDENTITY, c int ROWGUIDCOL IDENTITY(1,1))\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=1\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(,)\n"
                 "c: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(1,1) rowguid\n"},
        FormCase{"CREATE TABLE T (a int, INDEX ix_a NONCLUSTERED (a DESC), b int)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "ix_a: kind=4 on=a/2 \n"},
        FormCase{"CREATE PROCEDURE P @a int = 5 OUTPUT, @b nvarchar(10) NULL = N'x' OUT, @c int NOT NULL = 1, @d dbo.TT READONLY, @e int OUTPUT READONLY\nAS\nSELECT 1\nGO\n",
                 "@a: type=Integer kind=16 size=0 p=0 s=0 default=5 access=2\n"
                 "@b: type=NVarChar kind=4 size=10 p=0 s=0 default=N'x' access=2\n"
                 "@c: type=Integer kind=16 size=0 p=0 s=0 default=1 access=1\n"
                 "@d: type=TT kind=0 size=0 p=0 s=0 default=<null> access=1\n"
                 "@e: type=Integer kind=16 size=0 p=0 s=0 default=<null> access=2\n"},
        FormCase{"CREATE PROCEDURE P @a int NOT 5, @b int /* note */ = /* value */ -1 /* out */ OUTPUT\nAS\nSELECT 1\nGO\n",
                 "@a: type=Integer kind=16 size=0 p=0 s=0 default=<null> access=1\n"
                 "message: Parse Error: \"NOT \"NULL\" EXPECTED, \"5\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"EITHER \",\" OR \")\" EXPECTED IN CREATE PROCEDURE, \"5\" FOUND INSTEAD\" (line: 1)\n"},
        FormCase{"CREATE PROCEDURE P\n  @a double precision = 1.5,\n  @b national char varying (3) = 'q',\n  @c cursor varying OUTPUT,\n  @d int null\nAS\nSELECT 1\nGO\n",
                 "@a: type=DOUBLE PRECISION kind=10 size=8 p=53 s=0 default=1.5 access=1\n"
                 "@b: type=NATIONAL char VARYING kind=4 size=3 p=0 s=0 default='q' access=1\n"
                 "@c: type=Cursor Varying kind=24 size=0 p=0 s=0 default=<null> access=2\n"
                 "@d: type=Integer kind=16 size=0 p=0 s=0 default=<null> access=1\n"},
        FormCase{"CREATE TABLE T (\n  a int\n    -- the next clause\n    NOT NULL\n    /* and its default */\n    DEFAULT 0,\n  b nvarchar\n  (\n  20\n  )\n  COLLATE\n  Latin1_General_CI_AS\n)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=1 default=0 name= unnamed\n"
                 "b: type=NVarChar kind=4 size=20 p=0 s=0 null=0 collate=Latin1_General_CI_AS\n"},
        FormCase{"CREATE TABLE T (a bigint IDENTITY(9223372036854775807, +1), b bigint IDENTITY(-9223372036854775808, -1) NOT NULL)\nGO\n",
                 "a: type=BigInt kind=17 size=0 p=0 s=0 null=1 identity(9223372036854775807,+1)\n"
                 "b: type=BigInt kind=17 size=0 p=0 s=0 null=1 identity(-9223372036854775808,-1)\n"},
        FormCase{"CREATE TABLE T (a bigint IDENTITY(9223372036854775808, 1), b int)\nGO\n",
                 "a: type=BigInt kind=17 size=0 p=0 s=0 null=1 identity(,1)\n"
                 "b: type=Integer kind=16 size=0 p=0 s=0 null=0\n"
                 "message: Parse Error: \"IDENTITY <seed> EXPECTED, \"9223372036854775808\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: IDENTITY <seed> EXPECTED, \"9223372036854775808\" FOUND INSTEAD\" (line: 2)\n"},
        FormCase{"CREATE TABLE T (a numeric(20) IDENTITY(123456789012345678, 1), b numeric(20) IDENTITY(12345678901234567890, 1))\nGO\n",
                 "a: type=Numeric kind=11 size=0 p=20 s=0 null=1 identity(123456789012345678,1)\n"
                 "b: type=Numeric kind=11 size=0 p=20 s=0 null=1 identity(,1)\n"
                 "message: Parse Error: \"IDENTITY <seed> EXPECTED, \"12345678901234567890\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: IDENTITY <seed> EXPECTED, \"12345678901234567890\" FOUND INSTEAD\" (line: 2)\n"},
        FormCase{"CREATE TABLE T (a int IDENTITY(1.5, 1), b int IDENTITY(+7, 2e1), c int)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(1,5)\n"
                 "message: Parse Error: \"IDENTITY (<seed>,<increment> \")\" not found\" (line: 1)\n"
                 "message: Parse Error: \"EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"1\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: IDENTITY (<seed>,<increment> \")\" not found\" (line: 1)\n"
                 "message: Parse Error: \"AFTER TABLE DEFINITION \")\" FOUND, IGNORED.\" (line: 1)\n"},
        FormCase{"CREATE TABLE T (a int IDENTITY(-, 1), b int)\nGO\n",
                 "a: type=Integer kind=16 size=0 p=0 s=0 null=1 identity(,)\n"
                 "message: Parse Error: \"IDENTITY <seed> EXPECTED, \"-,\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"IDENTITY <seed>,<increment> EXPECTED, \")\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"IDENTITY (<seed>,<increment> \")\" not found\" (line: 1)\n"
                 "message: Parse Error: \"EITHER \",\" OR \")\" EXPECTED IN CREATE TABLE, \"b\" FOUND INSTEAD, ASSUMING END OF TABLE DEFINITION\" (line: 1)\n"
                 "message: Parse Error: \"TABLE dbo.T NOT READ WHOLE, LEFT OUT OF CHANGE SCRIPTS: IDENTITY <seed> EXPECTED, \"-,\" FOUND INSTEAD\" (line: 1)\n"
                 "message: Parse Error: \"AFTER TABLE DEFINITION \"int\" FOUND, IGNORED.\" (line: 1)\n"}));

}  // namespace
}  // namespace qv::test
