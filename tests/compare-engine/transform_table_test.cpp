// Table change scripts: DROP, CREATE, the rebuild decision and the rebuild with its data copy.
#include "QVKRV_TransformTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "QVCommonExceptions.h"
#include "QVKRV_TransformErrors.h"
#include "QVKRV_ColumnConversion.h"
#include "QVKRV_DBUtils.h"
#include "TransformTableScripts.h"

namespace qv {
namespace {

// The comparison's context with the settings' own defaults.
const TSourceTargetName c_oDefaultNames;

using test::DropFollowsCopy;
using test::IndexOf;
using test::Lines;
using test::LoadSql;
using test::TableOf;

// The two parsed scripts of one test. Each side owns its parsed tables, so the raw pointers given
// by Source() and Target() are good only while the Pair lives. Both look for a table named T;
// tests whose table has another name, such as Cust or T%d, call TableOf on the members themselves.
struct Pair {
    std::unique_ptr<test::LoadedSide> m_oSource;
    std::unique_ptr<test::LoadedSide> m_oTarget;
    TQVSQLTable* Source() const { return TableOf(*m_oSource, u"T"); }
    TQVSQLTable* Target() const { return TableOf(*m_oTarget, u"T"); }
};

// Parses the two scripts on their own, so the sides share no object: a test can give a source
// column a working default, or change the source's file group, and the target stays as it was
// loaded. The order of the arguments matters, because the source is the wanted state and the
// target is the table that gets changed.
Pair LoadPair(const std::string& p_sSource, const std::string& p_sTarget) {
    return {LoadSql(p_sSource), LoadSql(p_sTarget)};
}

// Takes what GetSingleTableTransformSQL hands back through its reference parameters. Both flags
// start as false, so a true one was set by the call. In the tests m_bDrop goes with a script that
// drops the target table, whether for good or as part of a rebuild, and m_bConvert with a copy
// that can lose or refuse values.
struct Result {
    TQVSQLStatements m_oSQL;
    bool m_bDrop = false;
    bool m_bConvert = false;
};

// Runs the generator with one fixed set-up: the default names and options, and no referencing keys
// or triggers. A null source asks for a DROP, a null target for a CREATE, and two tables for an
// ALTER or a rebuild. Exceptions go through to the test. Tests that need another server version,
// referencing keys or triggers call GetSingleTableTransformSQL directly.
std::unique_ptr<Result> Transform(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                                  bool p_bDoNotPreserve = false) {
    auto oResult = std::make_unique<Result>();
    // The version decides which catalog the script asks and which functions it uses: the tests
    // below that pass sv2000 or sv70 expect sysobjects or COUNT where this one gives sys views and
    // COUNT_BIG. The scripter ends with this call, while the statements live on in the result.
    TSQLScripter oScripter(sv2005OrNewer);
    GetSingleTableTransformSQL(p_oSource, p_oTarget, &oScripter, oResult->m_bDrop, c_oDefaultNames, nullptr,
                               oResult->m_bConvert, oResult->m_oSQL, p_bDoNotPreserve);
    return oResult;
}

TEST(TableTransform, SourceMissingDropsTheTargetInOneBatch) {
    auto oTarget = LoadSql("CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n");
    auto oResult = Transform(nullptr, TableOf(*oTarget, u"T"));
    // The counts are asserted, not just expected, because Items(0) and ItemInfo(0) are read next
    // and need an element to be there.
    ASSERT_EQ(oResult->m_oSQL.BatchCount(), 1);
    ASSERT_EQ(oResult->m_oSQL.Count(), 1);
    // A plain drop is one statement without the "IF @@TRANCOUNT > 0" guard. The guard belongs to
    // rebuilds, where a failed copy may already have closed the transaction.
    EXPECT_EQ(WideToUtf8(oResult->m_oSQL.Items(0)), "DROP TABLE [dbo].[T]");
    EXPECT_EQ(oResult->m_oSQL.ItemInfo(0)->StatementType(), sstDrop);
    EXPECT_TRUE(oResult->m_bDrop);
}

// Shows where each part of a new table goes. The unnamed default and the unnamed check stay inside
// CREATE TABLE, the named default moves to an ALTER TABLE ... ADD, and the primary key follows as
// a statement of its own. One pair of outer parentheses around a default is taken off, so (0) is
// written as 0, while the doubled quote and the percent sign in 'a%''b' must come through
// unchanged.
TEST(TableTransform, NewTableWritesColumnsDefaultsIdentityAndCollation) {
    auto oSource = LoadSql(
        "CREATE TABLE [dbo].[T] (\n"
        "  id int IDENTITY(100, 5) NOT NULL,\n"
        "  name varchar(10) COLLATE Latin1_General_CI_AS NULL DEFAULT ('a%''b'),\n"
        "  stamp datetime2(3) NULL,\n"
        "  amount decimal(12,2) NOT NULL CONSTRAINT DF_T_amount DEFAULT (0),\n"
        "  CHECK (name LIKE 'A%'),\n"
        "  CONSTRAINT PK_T PRIMARY KEY (id))\nGO\n");
    auto oResult = Transform(TableOf(*oSource, u"T"), nullptr);
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    const std::vector<std::pair<std::string, TQVSQLStatementType>> oExpected = {
        {"CREATE TABLE [dbo].[T]", sstCreate},
        {" ([id] [int] IDENTITY(100, 5) NOT NULL,", sstCreate},
        {"  [name] [varchar] (10) COLLATE Latin1_General_CI_AS NULL DEFAULT 'a%''b',", sstCreate},
        {"  [stamp] [datetime2] (3) NULL,", sstCreate},
        {"  [amount] [decimal] (12,2) NOT NULL,", sstCreate},
        {"  CHECK (name LIKE 'A%'))", sstCreate},
        {"ALTER TABLE [dbo].[T] ADD", sstAddConstraints},
        {"  CONSTRAINT [DF_T_amount] DEFAULT 0 FOR [amount]", sstAddConstraints},
    };
    // The script is longer than the expected list, because the primary key's statement comes after
    // it. So the size is checked as a lower bound, which also keeps oLines[i] in range in the loop
    // below.
    ASSERT_GE(oLines.size(), oExpected.size());
    for (size_t i = 0; i < oExpected.size(); ++i) {
        EXPECT_EQ(oLines[i].m_sText, oExpected[i].first) << i;
        EXPECT_EQ(oLines[i].m_kType, oExpected[i].second) << i;
    }
    // IndexOf gives -1 when no line holds the text. The key is looked for by part of its
    // statement, so this test doesn't fix its clustering or its place in the script.
    EXPECT_NE(IndexOf(oLines, "ADD CONSTRAINT [PK_T] PRIMARY KEY"), -1);
    EXPECT_FALSE(oResult->m_bDrop);
}

// A bracketed type name is looked up among the server's type names: [Integer] or [Cursor
// Varying] do not exist there. Change scripts wrote the display names; they write the
// catalog's names, keep a synonym as written (unbracketed) and a user type with its owner.
TEST(TableTransform, ColumnTypesAreWrittenByTheCatalogsNames) {
    const struct {
        const char* m_sWritten;
        const char* m_sScripted;
    } aCases[] = {
        {"int", "[int]"},
        {"INTEGER", "[int]"},
        {"[Int]", "[int]"},
        {"NVarChar(20)", "[nvarchar] (20)"},
        {"timestamp", "[timestamp]"},
        {"rowversion", "ROWVERSION"},
        {"uniqueidentifier", "[uniqueidentifier]"},
        {"datetime2(3)", "[datetime2] (3)"},
        {"DEC(5,2)", "DEC (5,2)"},
        {"double precision", "DOUBLE PRECISION"},
        {"CHARACTER VARYING(8)", "CHARACTER VARYING (8)"},
        {"sql_variant", "[sql_variant]"},
        {"dbo.Phone", "[dbo].[Phone]"},
    };
    // Every written type gets a table of one nullable column, so the type is the one thing that
    // changes between the cases.
    for (const auto& c : aCases) {
        auto oSource = LoadSql(std::string("CREATE TABLE [dbo].[T] (a ") + c.m_sWritten + " NULL)\nGO\n");
        auto oResult = Transform(TableOf(*oSource, u"T"), nullptr);
        const std::string sText = test::Text(oResult->m_oSQL);
        // The searched text runs from the opening parenthesis to the closing one, for instance "
        // ([a] [int] NULL)" for INTEGER. A bracket too many, a lost argument or a leftover word
        // between the column name and NULL would therefore break the match.
        EXPECT_NE(sText.find(std::string(" ([a] ") + c.m_sScripted + " NULL)"), std::string::npos)
            << c.m_sWritten << "\n"
            << sText;
    }
    // Every catalog name is a keyword the parser reads back as the same type.
    for (int k = 0; k <= dbftTime; ++k) {
        // The loop counts through the enumeration's numbers from 0 to dbftTime, so a type placed
        // after dbftTime would not be visited until the bound is moved.
        const auto kType = static_cast<TQVSQLVarType>(k);
        const WideString wsName = SQLVarTypeToCatalogName(kType);
        // Types without a catalog name give an empty string and are skipped, as there is nothing
        // to read back for them.
        if (!wsName.empty()) {
            EXPECT_EQ(StringToSQLVarType(u"", wsName), kType) << WideToUtf8(wsName);
        }
    }
}

// Existing rows need no value for a nullable column, and the new column stands after the ones the
// target has, so the pairing by position still holds. That is why one ALTER is enough here, while
// the same column as NOT NULL makes RebuildDecision expect a rebuild.
TEST(TableTransform, NullableColumnAtTheEndIsOneAlter) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(5) NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n");
    EXPECT_FALSE(TableRequiresRebuild(oPair.Source(), oPair.Target(), c_oDefaultNames));
    auto oResult = Transform(oPair.Source(), oPair.Target());
    ASSERT_EQ(oResult->m_oSQL.BatchCount(), 1);
    ASSERT_EQ(oResult->m_oSQL.Count(), 1);
    EXPECT_EQ(WideToUtf8(oResult->m_oSQL.Items(0)), "ALTER TABLE [dbo].[T] ADD [b] [varchar] (5) NULL");
    // The statement has a type of its own, sstAlterAppend, so code that reads the script can tell
    // an added column from the sstCreate and sstAddConstraints statements.
    EXPECT_EQ(oResult->m_oSQL.ItemInfo(0)->StatementType(), sstAlterAppend);
    EXPECT_EQ(test::Text(oResult->m_oSQL).find("DROP TABLE"), std::string::npos);
    EXPECT_FALSE(oResult->m_bDrop);
}

// Stored columns are paired by position, computed ones by name. Take "a, c AS (a * 2), b" against
// "a, b, c AS (a * 2)": with c set aside both sides read a, b, and c finds its equal by name, so
// no rebuild. In the last case the stored columns read a, b against b, a, so the table is rebuilt
// although c is the same on both sides.
TEST(TableTransform, RebuildDecision) {
    // Both texts are just the part between the parentheses of CREATE TABLE; the loop puts the rest
    // around them. m_bRebuild is the expected answer and m_sWhy the message shown when it differs.
    struct Case {
        const char* m_sSource;
        const char* m_sTarget;
        bool m_bRebuild;
        const char* m_sWhy;
    } const aCases[] = {
        {"a int NOT NULL, b int NULL", "b int NULL, a int NOT NULL", true, "columns pair by position"},
        {"a int NOT NULL, b int NOT NULL", "a int NOT NULL", true, "new NOT NULL column"},
        {"a int NOT NULL", "a int NOT NULL, b int NULL", true, "fewer columns"},
        {"a bigint NOT NULL", "a int NOT NULL", true, "type"},
        {"a varchar(10) NULL", "a varchar(50) NULL", true, "size"},
        {"a int NOT NULL", "a int NULL", true, "nullability"},
        {"a varchar(5) COLLATE Latin1_General_CS_AS NULL", "a varchar(5) COLLATE Latin1_General_CI_AS NULL", true,
         "collation cannot change in place"},
        {"a int IDENTITY(1, 10) NOT NULL", "a int IDENTITY(1, 1) NOT NULL", true, "identity increment"},
        {"a int NOT NULL CONSTRAINT DF_a DEFAULT (1)", "a int NOT NULL CONSTRAINT DF_a DEFAULT (2)", false,
         "named default changes in place"},
        {"a int NULL, CHECK (a > 0)", "a int NULL, CHECK (a > 0)", false, "same unnamed check"},
        {"a int NULL, CHECK (a > 1)", "a int NULL, CHECK (a > 0)", true, "changed unnamed check"},
        {"a int NOT NULL, c AS (a * 2), b int NULL", "a int NOT NULL, b int NULL, c AS (a * 2)", false,
         "a computed column pairs by name wherever it stands"},
        {"a int NOT NULL, c AS (a * 2), b int NULL", "a int NOT NULL, b int NULL", false,
         "a new computed column is added in place, wherever the source has it"},
        {"a int NOT NULL, c AS (a * 3), b int NULL", "a int NOT NULL, b int NULL, c AS (a * 2)", true,
         "a changed computed column"},
        {"a int NOT NULL, b int NULL", "a int NOT NULL, b int NULL, c AS (a * 2)", true,
         "a computed column only in the target"},
        {"a int NOT NULL, c AS (a * 2), b int NULL", "b int NULL, a int NOT NULL, c AS (a * 2)", true,
         "stored columns still pair by place"},
    };
    for (const Case& c : aCases) {
        Pair oPair = LoadPair(std::string("CREATE TABLE [dbo].[T] (") + c.m_sSource + ")\nGO\n",
                              std::string("CREATE TABLE [dbo].[T] (") + c.m_sTarget + ")\nGO\n");
        // Only the decision is asked for; no script is written. So cases that would need a value
        // for a new NOT NULL column, like the second, can stand here without a working default.
        EXPECT_EQ(TableRequiresRebuild(oPair.Source(), oPair.Target(), c_oDefaultNames), c.m_bRebuild) << c.m_sWhy;
    }
}

// The same two tables are judged under two sets of options. The file group counts when the names
// object carries options with file groups switched on, and then [primary] equals [PRIMARY]. With
// the default names even a really different file group doesn't lead to a rebuild.
TEST(TableTransform, FileGroupsDifferingInCaseOnlyNeedNoRebuild) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a int NULL) ON [primary]\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NULL) ON [PRIMARY]\nGO\n");
    TQVCompareOptions oOptions;
    oOptions.m_bFileGroupsInTransform = true;
    oOptions.m_bFileGroupsInCompare = true;
    TSourceTargetName oNames;
    // The options reach the decision through the names object, so they have to be set on it before
    // the first call.
    oNames.SetCompareOptions(oOptions);
    EXPECT_FALSE(TableRequiresRebuild(oPair.Source(), oPair.Target(), oNames));
    // Changing the file group on the loaded source keeps everything else equal, so the changed
    // answer below can come from the file group alone.
    oPair.Source()->SetDeviceAsWideString(u"OTHER");
    EXPECT_TRUE(TableRequiresRebuild(oPair.Source(), oPair.Target(), oNames));
    EXPECT_FALSE(TableRequiresRebuild(oPair.Source(), oPair.Target(), c_oDefaultNames)) << "file groups not compared";
}

// The basic rebuild: create qvtmp_T, copy the rows, drop the old table, rename the new one,
// commit. The checks follow that order line by line, because a DROP before the copy or a COMMIT
// before the rename would leave the database without the table or its rows if the script stopped
// in between.
TEST(TableTransform, IntToBigintRebuildCopiesByNameInsideTheTransaction) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a bigint NOT NULL, [b c] varchar(20) NULL, d int NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NOT NULL, [b c] varchar(20) NULL, d int NULL)\nGO\n");
    auto oResult = Transform(oPair.Source(), oPair.Target());
    EXPECT_TRUE(oResult->m_bDrop);
    EXPECT_FALSE(oResult->m_bConvert) << "widening loses nothing";
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    const int iCopy = IndexOf(oLines, "EXEC(");
    ASSERT_NE(iCopy, -1);
    // Both column lists are written out, so a value goes to the column of its name whatever the
    // order in the tables. Only the column whose type changes is wrapped in CAST; [b c] and [d]
    // are taken as they are. TABLOCKX locks the old table exclusively until the transaction ends,
    // so no other session can add a row between the copy and the DROP.
    EXPECT_EQ(oLines[iCopy].m_sText,
              "EXEC(N'INSERT INTO [dbo].[qvtmp_T] ([a],[b c],[d]) SELECT CAST([a] AS [bigint]),[b c],[d] "
              "FROM [dbo].[T] WITH (TABLOCKX)')");
    const int iDrop = IndexOf(oLines, "DROP TABLE [dbo].[T]");
    ASSERT_NE(iDrop, -1);
    // The DROP stands in a later batch than the copy, and a client can go on to the next batch
    // after an error. Variables don't live past GO, so the open transaction is what carries the
    // news: after a rollback @@TRANCOUNT is 0 and the old table stays. The object_id test also
    // asks that the new table is really there.
    EXPECT_EQ(oLines[iDrop].m_sText,
              "IF @@TRANCOUNT > 0 AND object_id(N'[dbo].[qvtmp_T]') IS NOT NULL DROP TABLE [dbo].[T]");
    const int iRename = IndexOf(oLines, "sp_rename");
    ASSERT_GT(iRename, iDrop);
    // The new name in sp_rename is written without a schema, since sp_rename would take a dotted
    // text as the whole name. For a table outside dbo the schema goes into the first argument, as
    // in N'Sales.qvtmp_Cust' further down.
    EXPECT_EQ(oLines[iRename].m_sText, "IF @@TRANCOUNT > 0 EXECUTE sp_rename N'qvtmp_T', N'T'");
    EXPECT_GT(IndexOf(oLines, "COMMIT TRANSACTION"), iRename);
    EXPECT_EQ(IndexOf(oLines, "UPDATE "), -1) << "the old table is never changed";
}

TEST(TableTransform, ShorterStringWarnsAndKeepsDefaultsAndChecksIntact) {
    // The tail follows the type of b on both sides, so the length, 10 against 50, is the one
    // difference. The default stands for the text 50%' off and the check for LIKE with a quote
    // between two percent signs; both have to reach the new table with their quotes still doubled
    // and their percent signs single.
    const std::string sTail =
        " NULL CONSTRAINT DF_T_b DEFAULT ('50%'' off'),\n"
        "  CONSTRAINT CK_T_b CHECK (b LIKE '%''%'))\nGO\n";
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(10)" + sTail,
                          "CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(50)" + sTail);
    auto oResult = Transform(oPair.Source(), oPair.Target());
    // Texts of 11 to 50 characters fit the old column but not the new one, so the caller must be
    // told that the copy can lose data.
    EXPECT_TRUE(oResult->m_bConvert);
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
    const std::string sText = test::Text(oResult->m_oSQL);
    EXPECT_NE(sText.find("CONSTRAINT [DF_T_b] DEFAULT '50%'' off' FOR [b]"), std::string::npos) << sText;
    EXPECT_NE(sText.find("CHECK (b LIKE '%''%')"), std::string::npos) << sText;
}

// The flag depends on whether every old value fits the new type. An int has at most ten digits and
// decimal(12,2) keeps ten before the point, so that change is quiet. From decimal(10,2) to
// decimal(10,1) one decimal place goes, and from datetime2(7) to datetime2(3) four digits of the
// fraction go. nvarchar(10) to varchar(10) keeps the length but not every character.
TEST(TableTransform, ConvertWarningFollowsTheTypeChange) {
    // m_sNew is the source's type, the one the table is to get, and m_sOld the target's, the one
    // it has. The failure message prints them the other way round, as old -> new.
    struct Case {
        const char* m_sNew;
        const char* m_sOld;
        bool m_bWarning;
    } const aCases[] = {
        {"datetime", "int", false},
        {"int", "varbinary(10)", true},
        {"varchar(10)", "nvarchar(10)", true},
        {"smallint", "int", true},
        {"decimal(10,1)", "decimal(10,2)", true},
        {"decimal(12,2)", "int", false},
        {"int", "float", true},
        {"varchar(100)", "text", true},
        {"varchar(max)", "text", false},
        {"nvarchar(20)", "varchar(20)", false},
        {"datetime2(3)", "datetime2(7)", true},
    };
    for (const Case& c : aCases) {
        Pair oPair = LoadPair(std::string("CREATE TABLE [dbo].[T] (a ") + c.m_sNew + " NULL)\nGO\n",
                              std::string("CREATE TABLE [dbo].[T] (a ") + c.m_sOld + " NULL)\nGO\n");
        auto oResult = Transform(oPair.Source(), oPair.Target());
        EXPECT_EQ(oResult->m_bConvert, c.m_bWarning) << c.m_sOld << " -> " << c.m_sNew;
    }
}

// Asks the conversion rule directly, without tables. The answer concerns the pair of types, not
// the values: text may go into a uniqueidentifier and a number may not, whatever the rows hold.
TEST(TableTransform, CanConvertFieldTypeRules) {
    struct Case {
        // The new type comes before the old one, but the two texts below come old first, then new.
        // The call takes its arguments in that same crossed order, so a new case has to follow it.
        TQVSQLVarType m_kNew, m_kOld;
        // The texts tell user types apart: both share the value dbftUnknownOrUDDT, so "a" against
        // "b" is refused and "a" against "a" accepted. For the built-in types of this table they
        // play no part.
        const char16_t* m_wsOldText;
        const char16_t* m_wsNewText;
        bool m_bResult;
        const char* m_sWhy;
    } const aCases[] = {
        {dbftInteger, dbftInteger, u"", u"", true, "same type"},
        {dbftUniqueIdentifier, dbftVarchar, u"", u"", true, "guid from text"},
        {dbftUniqueIdentifier, dbftInteger, u"", u"", false, "guid from number"},
        {dbftUnknownOrUDDT, dbftUnknownOrUDDT, u"a", u"b", false, "different user types"},
        {dbftUnknownOrUDDT, dbftUnknownOrUDDT, u"a", u"a", true, "same user type"},
        {dbftVarchar, dbftInteger, u"", u"", true, "character and numeric"},
        {dbftDateTime, dbftVarBinary, u"", u"", true, "to a date"},
        {dbftVarchar, dbftText, u"", u"", true, "character and long text"},
        {dbftInteger, dbftVarBinary, u"", u"", false, "binary to number"},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(CanConvertFieldType(c.m_kNew, c.m_kOld, c.m_wsOldText, c.m_wsNewText), c.m_bResult) << c.m_sWhy;
}

// A NULL in the old rows has no place in a NOT NULL column, so the copy needs a value to put
// there. Without one the generator throws and writes no copy. With one the value is filled in by
// ISNULL in the copy's SELECT, and the old table is only read.
TEST(TableTransform, ColumnBecomingNotNullIsFilledInTheCopy) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(5) NOT NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(5) NULL)\nGO\n");
    TSQLScripter oScripter(sv2005OrNewer);
    {
        // These outputs belong to the failing call alone. The later call gets fresh ones, so
        // statements written before the exception can't mix into the checked script.
        TQVSQLStatements oSQL;
        bool bDrop = false, bConvert = false;
        try {
            GetSingleTableTransformSQL(oPair.Source(), oPair.Target(), &oScripter, bDrop, c_oDefaultNames, nullptr, bConvert,
                                       oSQL, false);
            // Reached only if nothing was thrown. FAIL leaves the test at once; an exception of
            // another type isn't caught here and fails the test as well.
            FAIL() << "no value for the column";
        } catch (const EQVInternalError& e) {
            EXPECT_EQ(e.Message(), u"Default for NOT NULL column wasn't supplied.");
        }
    }
    // The working default is SQL text, not a bare value: 'x''y' is the literal for x'y. It is set
    // on the source's column, since the source describes the new table.
    oPair.Source()->GetFieldByNameWide(u"b")->SetWorkingDefaultValue(Variant::Wide(u"'x''y'"));
    auto oResult = Transform(oPair.Source(), oPair.Target());
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    EXPECT_EQ(IndexOf(oLines, "UPDATE "), -1);
    // The whole copy is itself a literal inside EXEC(N'...'), so every quote is doubled once more.
    // The literal 'x''y' has one quote, then two, then one, and they become two, four and two:
    // ''x''''y''. If the second doubling were left out, the EXEC's text would end at the first
    // quote of the default.
    EXPECT_NE(IndexOf(oLines, "SELECT [a],ISNULL([b], ''x''''y'') FROM"), -1) << test::Text(oResult->m_oSQL);
}

// Covers each way a source column can get its value in the copy: a from the old table, n as NULL,
// w from the working default and d from its own default. ts and id are in neither list. The list
// keeps the source's column order, hence [a],[n],[w],[d] with [a],NULL,3,7.
TEST(TableTransform, NewColumnsInTheCopy) {
    Pair oPair = LoadPair(
        "CREATE TABLE [dbo].[T] (ts timestamp, a int NOT NULL, id int IDENTITY(1,1) NOT NULL, n int NULL,"
        " w int NOT NULL, d int NOT NULL DEFAULT (7))\nGO\n",
        "CREATE TABLE [dbo].[T] (ts timestamp, a int NOT NULL)\nGO\n");
    TSQLScripter oScripter(sv2005OrNewer);
    TQVSQLStatements oSQL;
    bool bDrop = false, bConvert = false;
    try {
        // Of the new columns w is the one that stops the script: n takes NULL, d has a default,
        // and id is numbered by the server. The error is an EQVCopyOperation, while an existing
        // column that turns NOT NULL without a value raises EQVInternalError in the test above.
        GetSingleTableTransformSQL(oPair.Source(), oPair.Target(), &oScripter, bDrop, c_oDefaultNames, nullptr, bConvert, oSQL,
                                   false);
        FAIL() << "w has no value";
    } catch (const EQVCopyOperation& e) {
        EXPECT_EQ(e.Message(), u"Unable to copy to temporary table because Non-Null field has no default value");
    }
    // An integer variant is written into the copy as a bare 3, unlike the string default above,
    // which brings its own quotes.
    oPair.Source()->GetFieldByNameWide(u"w")->SetWorkingDefaultValue(Variant::Integer(3));
    auto oResult = Transform(oPair.Source(), oPair.Target());
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    // The timestamp is not copied and the new identity column numbers the rows itself.
    EXPECT_NE(IndexOf(oLines, "([a],[n],[w],[d]) SELECT [a],NULL,3,7 FROM"), -1) << test::Text(oResult->m_oSQL);
    // SET IDENTITY_INSERT is needed when the insert's list names the identity column. Here id is
    // new and not in the list, so switching it on would make the server ask for values that the
    // copy doesn't give.
    EXPECT_EQ(IndexOf(oLines, "IDENTITY_INSERT"), -1);
}

// Both tables have the identity column, so its old values must be kept: rows of other tables may
// refer to them. The server accepts explicit values for an identity column only while
// IDENTITY_INSERT is ON for that table.
TEST(TableTransform, CopiedIdentityValuesAreInsertedExplicitly) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (id int IDENTITY(1,1) NOT NULL, a bigint NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (id int IDENTITY(1,1) NOT NULL, a int NULL)\nGO\n");
    auto oResult = Transform(oPair.Source(), oPair.Target());
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    // The setting names the new table, which takes the rows. It must be OFF again afterwards,
    // because a session can have it ON for one table at a time.
    const int iOn = IndexOf(oLines, "SET IDENTITY_INSERT [dbo].[qvtmp_T] ON");
    const int iCopy = IndexOf(oLines, "EXEC(");
    const int iOff = IndexOf(oLines, "SET IDENTITY_INSERT [dbo].[qvtmp_T] OFF");
    ASSERT_NE(iOn, -1);
    EXPECT_LT(iOn, iCopy);
    // Turned off after the copy's error is taken and before a failed copy is rolled back.
    ASSERT_EQ(iOff, iCopy + 2);
    // @@ERROR is reset by the next statement, so one line has to stand between the copy and this
    // SET: the one that saves the error in a variable. If OFF came first, a failed copy would be
    // read as a good one. The variable ends with the batch, so all of this has to stay in a single
    // batch.
    EXPECT_EQ(oLines[iCopy].m_iBatch, oLines[iOff].m_iBatch);
    EXPECT_NE(oLines[iCopy].m_sText.find("([id],[a])"), std::string::npos);
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
}

TEST(TableTransform, DoNotPreserveDataSaysSoAndCopiesNothing) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a bigint NOT NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n");
    // The last argument gives up the rows. The table is still built under its temporary name, the
    // old one dropped and the new one renamed, but no INSERT is written.
    auto oResult = Transform(oPair.Source(), oPair.Target(), true);
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    ASSERT_FALSE(oLines.empty());
    // rfind with position 0 can match only at the start, so a result of 0 means that the line
    // begins with this text; more may follow it. The notice has to be the first line, so that
    // whoever reads the script sees it before any statement.
    EXPECT_EQ(oLines[0].m_sText.rfind("-- The rows of [dbo].[T] are not preserved", 0), 0u);
    EXPECT_EQ(IndexOf(oLines, "EXEC("), -1);
    EXPECT_NE(IndexOf(oLines, "CREATE TABLE [dbo].[qvtmp_T]"), -1);
    EXPECT_LT(IndexOf(oLines, "DROP TABLE [dbo].[T]"), IndexOf(oLines, "sp_rename"));
    // The second argument goes with a script that has no copy; the other rebuilds in these tests
    // leave it out and are checked with one.
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL, true));
}

// One whole rebuild, word for word: a narrower column, a column the source lacks, a
// rowversion beside a timestamp, an identity, a named default, a key and a check.
TEST(TableTransform, WholeRebuildText) {
    // The part both tables share. As the columns and constraints here are equal, the rebuild comes
    // from name, which grows from nvarchar(20) to nvarchar(40), and from [Old Col], which the
    // source doesn't have.
    const std::string sTail =
        "  ver rowversion NOT NULL,\n"
        "  CONSTRAINT PK_Cust PRIMARY KEY CLUSTERED (id),\n"
        "  CONSTRAINT CK_Cust_name CHECK (name <> ''))\nGO\n";
    // The trigger both sides have changes, and was created with both settings OFF (its
    // double-quoted text is a string only then); the target's other trigger goes with the
    // old table.
    auto oSource = LoadSql(
        "CREATE TABLE [Sales].[Cust] (id int IDENTITY(1,1) NOT NULL,\n"
        "  name nvarchar(40) NOT NULL CONSTRAINT DF_Cust_name DEFAULT (N'x'),\n" +
        sTail +
        "SET ANSI_NULLS OFF\nGO\nSET QUOTED_IDENTIFIER OFF\nGO\n"
        "CREATE TRIGGER [Sales].[trCust] ON [Sales].[Cust] AFTER INSERT AS PRINT \"it's new\"\nGO\n");
    auto oTarget = LoadSql(
        "CREATE TABLE [Sales].[Cust] (id int IDENTITY(1,1) NOT NULL,\n"
        "  name nvarchar(20) NOT NULL CONSTRAINT DF_Cust_name DEFAULT (N'x'),\n"
        "  [Old Col] int NULL,\n" +
        sTail +
        "CREATE TRIGGER [Sales].[trCust] ON [Sales].[Cust] AFTER INSERT AS PRINT 1\nGO\n"
        "CREATE TRIGGER [Sales].[trGone] ON [Sales].[Cust] AFTER DELETE AS PRINT 2\nGO\n");
    // The trigger list is worked out from both parsed scripts before the table's own script is
    // written, and handed over by address, so it has to live until that call returns. trCust is on
    // both sides and comes back in the source's form. trGone is on the target alone and isn't
    // written again.
    const TTableTriggerList aTriggers = RebuiltTableTriggers(*oSource->m_oStructure, *oTarget->m_oStructure,
                                                             TableOf(*oSource, u"Cust"), TableOf(*oTarget, u"Cust"));
    auto oResult = std::make_unique<Result>();
    TSQLScripter oScripter(sv2005OrNewer);
    // The null pointer after false stands where other tests pass the referencing keys: no other
    // table has a foreign key to this one.
    GetSingleTableTransformSQL(TableOf(*oSource, u"Cust"), TableOf(*oTarget, u"Cust"), &oScripter, oResult->m_bDrop,
                               c_oDefaultNames, nullptr, oResult->m_bConvert, oResult->m_oSQL, false, nullptr, &aTriggers);
    EXPECT_TRUE(oResult->m_bDrop);
    // The flag speaks of converted values. name only gets longer, so nothing is cut; the loss of
    // [Old Col] is told by the comment at the head of the script instead.
    EXPECT_FALSE(oResult->m_bConvert);
    // Statements are joined with "\n", line breaks inside one statement are "\r\n", and GO ends a
    // batch. The session's options are saved before the first SET changes them, in a temporary
    // table, because variables end at GO. Permissions are noted before the DROP, which would
    // delete them, and granted after the rename, when the name means the new table again. The
    // identity is reseeded because the copied rows may stop short of the last number the old table
    // gave out. The settings are restored after COMMIT without a guard, so that a rolled-back run
    // restores them too.
    EXPECT_EQ(test::Text(oResult->m_oSQL),
              "-- Column [Old Col] of [Sales].[Cust] is dropped with its data\n"
              "GO\n"
              "IF object_id(N'tempdb..#qv_session') IS NULL CREATE TABLE #qv_session (qv_options int NOT NULL, "
              "qv_isolation smallint NULL)\r\n"
              "DELETE FROM #qv_session\r\n"
              "INSERT INTO #qv_session (qv_options, qv_isolation) SELECT @@OPTIONS, transaction_isolation_level FROM "
              "sys.dm_exec_sessions WHERE session_id = @@SPID\n"
              "GO\n"
              "IF object_id(N'tempdb..#qv_permissions') IS NULL CREATE TABLE #qv_permissions (qv_object nvarchar(800) "
              "NOT NULL, qv_column nvarchar(128) NULL, qv_order int NOT NULL, qv_statement nvarchar(max) NOT NULL)\n"
              "GO\n"
              "SET QUOTED_IDENTIFIER ON\n"
              "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE\n"
              "SET XACT_ABORT ON\n"
              "BEGIN TRANSACTION\n"
              "IF object_id(N'[Sales].[qvtmp_Cust]') IS NOT NULL DROP TABLE [Sales].[qvtmp_Cust]\n"
              "CREATE TABLE [Sales].[qvtmp_Cust]\n"
              " ([id] [int] IDENTITY(1, 1) NOT NULL,\n"
              "  [name] [nvarchar] (40) NOT NULL,\n"
              "  [ver] ROWVERSION NOT NULL)\n"
              "SET IDENTITY_INSERT [Sales].[qvtmp_Cust] ON\n"
              "DECLARE @qv_copy_error int\n"
              "EXEC(N'INSERT INTO [Sales].[qvtmp_Cust] ([id],[name]) SELECT [id],[name] FROM [Sales].[Cust] WITH "
              "(TABLOCKX)')\n"
              "SELECT @qv_copy_error = @@ERROR\n"
              "SET IDENTITY_INSERT [Sales].[qvtmp_Cust] OFF\n"
              "IF @qv_copy_error <> 0 OR (SELECT COUNT_BIG(*) FROM [Sales].[qvtmp_Cust]) <> (SELECT COUNT_BIG(*) FROM "
              "[Sales].[Cust])\r\n"
              "BEGIN\r\n"
              "  ROLLBACK TRANSACTION\r\n"
              "  RAISERROR(N'The rows of [Sales].[Cust] were not all copied: its rebuild is rolled back and the table "
              "is left as it was.', 16, 1)\r\n"
              "END\n"
              "IF @@TRANCOUNT > 0\r\nBEGIN\r\n"
              "  DECLARE @qv_identity numeric(38, 0)\r\n"
              "  SELECT @qv_identity = CONVERT(numeric(38, 0), last_value) FROM sys.identity_columns WHERE object_id = "
              "object_id(N'[Sales].[Cust]')\r\n"
              "  IF @qv_identity IS NOT NULL\r\n  BEGIN\r\n"
              "    IF NOT EXISTS (SELECT * FROM [Sales].[qvtmp_Cust])\r\n"
              "      SET @qv_identity = @qv_identity + IDENT_INCR(N'[Sales].[qvtmp_Cust]')\r\n"
              "    ELSE IF (IDENT_INCR(N'[Sales].[qvtmp_Cust]') > 0 AND @qv_identity < IDENT_CURRENT(N'[Sales].[qvtmp_Cust]'))"
              " OR (IDENT_INCR(N'[Sales].[qvtmp_Cust]') < 0 AND @qv_identity > IDENT_CURRENT(N'[Sales].[qvtmp_Cust]'))\r\n"
              "      SET @qv_identity = IDENT_CURRENT(N'[Sales].[qvtmp_Cust]')\r\n"
              "    DBCC CHECKIDENT (N'[Sales].[qvtmp_Cust]', RESEED, @qv_identity) WITH NO_INFOMSGS\r\n"
              "  END\r\nEND\n"
              "GO\n"
              // The old table's permissions, object- and column-level GRANT and DENY, noted
              // before its DROP takes them away.
              "IF @@TRANCOUNT > 0 BEGIN\r\n"
              "  DELETE FROM #qv_permissions WHERE qv_object = N'[SALES].[CUST]'\r\n"
              "  INSERT INTO #qv_permissions (qv_object, qv_column, qv_order, qv_statement)\r\n"
              "  SELECT N'[SALES].[CUST]', c.name, p.minor_id,\r\n"
              "    CASE p.state WHEN N'D' THEN N'DENY ' ELSE N'GRANT ' END + p.permission_name COLLATE DATABASE_DEFAULT"
              " + N' ON ' + QUOTENAME(SCHEMA_NAME(o.schema_id) COLLATE DATABASE_DEFAULT) + N'.'"
              " + QUOTENAME(o.name COLLATE DATABASE_DEFAULT)"
              " + ISNULL(N' (' + QUOTENAME(c.name COLLATE DATABASE_DEFAULT) + N')', N'')"
              " + N' TO ' + QUOTENAME(u.name COLLATE DATABASE_DEFAULT)"
              " + CASE p.state WHEN N'W' THEN N' WITH GRANT OPTION' ELSE N'' END\r\n"
              "  FROM sys.database_permissions AS p\r\n"
              "  JOIN sys.objects AS o ON o.object_id = p.major_id\r\n"
              "  JOIN sys.database_principals AS u ON u.principal_id = p.grantee_principal_id\r\n"
              "  LEFT JOIN sys.columns AS c ON c.object_id = p.major_id AND c.column_id = p.minor_id\r\n"
              "  WHERE p.class = 1 AND p.major_id = object_id(N'[Sales].[Cust]') AND p.state IN (N'G', N'W', N'D')"
              " AND (p.minor_id = 0 OR c.name IS NOT NULL)\r\n"
              "END\n"
              "GO\n"
              "IF @@TRANCOUNT > 0 AND object_id(N'[Sales].[qvtmp_Cust]') IS NOT NULL DROP TABLE [Sales].[Cust]\n"
              "GO\n"
              "IF @@TRANCOUNT > 0 EXECUTE sp_rename N'Sales.qvtmp_Cust', N'Cust'\n"
              "GO\n"
              "IF @@TRANCOUNT > 0 ALTER TABLE [Sales].[Cust] ADD\n"
              "  CONSTRAINT [DF_Cust_name] DEFAULT N'x' FOR [name]\n"
              "GO\n"
              "IF @@TRANCOUNT > 0 ALTER TABLE [Sales].[Cust] ADD CONSTRAINT [PK_Cust] PRIMARY KEY CLUSTERED  ([id])\n"
              "GO\n"
              "IF @@TRANCOUNT > 0 ALTER TABLE [Sales].[Cust] ADD CONSTRAINT [CK_Cust_name] CHECK (name <> '')\n"
              "GO\n"
              "SET ANSI_NULLS OFF\n"
              "SET QUOTED_IDENTIFIER OFF\n"
              "IF @@TRANCOUNT > 0 EXEC(N'CREATE TRIGGER [Sales].[trCust] ON [Sales].[Cust] AFTER INSERT AS PRINT "
              "\"it''s new\"')\n"
              "GO\n"
              // Given to the new table, object-level ones first, a column's only where the
              // new table has that column.
              "IF @@TRANCOUNT > 0 BEGIN\r\n"
              "  DECLARE @qv_permission nvarchar(max)\r\n"
              "  DECLARE qv_permissions CURSOR LOCAL FAST_FORWARD FOR SELECT qv_statement FROM #qv_permissions"
              " WHERE qv_object = N'[SALES].[CUST]' AND (qv_column IS NULL OR COL_LENGTH(N'[Sales].[Cust]', qv_column)"
              " IS NOT NULL) ORDER BY qv_order\r\n"
              "  OPEN qv_permissions\r\n"
              "  FETCH NEXT FROM qv_permissions INTO @qv_permission\r\n"
              "  WHILE @@FETCH_STATUS = 0\r\n"
              "  BEGIN\r\n"
              "    EXEC (@qv_permission)\r\n"
              "    FETCH NEXT FROM qv_permissions INTO @qv_permission\r\n"
              "  END\r\n"
              "  CLOSE qv_permissions\r\n"
              "  DEALLOCATE qv_permissions\r\n"
              "  DELETE FROM #qv_permissions WHERE qv_object = N'[SALES].[CUST]'\r\n"
              "END\n"
              "GO\n"
              "IF @@TRANCOUNT > 0 COMMIT TRANSACTION\n"
              "IF EXISTS (SELECT * FROM #qv_session WHERE qv_options & 16384 <> 0) SET XACT_ABORT ON ELSE SET "
              "XACT_ABORT OFF\r\n"
              "DECLARE @qv_isolation smallint\r\n"
              "SELECT @qv_isolation = qv_isolation FROM #qv_session\r\n"
              "IF @qv_isolation = 1 SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED\r\n"
              "ELSE IF @qv_isolation = 3 SET TRANSACTION ISOLATION LEVEL REPEATABLE READ\r\n"
              "ELSE IF @qv_isolation = 4 SET TRANSACTION ISOLATION LEVEL SERIALIZABLE\r\n"
              "ELSE IF @qv_isolation = 5 SET TRANSACTION ISOLATION LEVEL SNAPSHOT\r\n"
              "ELSE SET TRANSACTION ISOLATION LEVEL READ COMMITTED\n"
              "IF EXISTS (SELECT * FROM #qv_session WHERE qv_options & 32 <> 0) SET ANSI_NULLS ON ELSE SET ANSI_NULLS OFF\n"
              "SET QUOTED_IDENTIFIER ON\n"
              "GO\n");
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
}

// A trigger whose script set neither setting is created under both ON, and nothing is put
// back after it. A text over 4000 characters goes to EXEC as N'' literals of at most 4000
// characters joined with "+", which hold it whole: the pieces are cut in the text itself, so
// a doubled quote that falls on the cut is doubled again in both pieces.
TEST(TableTransform, RebuiltTableTriggerTextsThroughExec) {
    // The source's a is bigint and the target's is int, which forces the rebuild; without one the
    // trigger would not have to be created again along with the table.
    const std::string sTable = "CREATE TABLE [dbo].[T] (id int NOT NULL, a bigint NULL)\nGO\n";
    std::string sTrigger = "CREATE TRIGGER [dbo].[tr] ON [dbo].[T] AFTER INSERT AS PRINT N'";
    // Fills the text with x up to 3999 characters, so that the doubled quote takes positions 3999
    // and 4000, counted from 0. A first piece of 4000 characters ends between its two halves. With
    // 5000 y and the closing quote the text has 3999 + 2 + 5000 + 1 = 9002 characters.
    sTrigger += std::string(3999 - sTrigger.size(), 'x') + "''" + std::string(5000, 'y') + "'";
    // Checks the set-up itself: if the opening words of the trigger change and the quote moves off
    // the cut, the test stops here instead of passing without having tried the cut.
    ASSERT_EQ(sTrigger.substr(3999, 2), "''");
    Pair oPair = LoadPair(sTable + sTrigger + "\nGO\n",
                          "CREATE TABLE [dbo].[T] (id int NOT NULL, a int NULL)\nGO\n"
                          "CREATE TRIGGER [dbo].[tr] ON [dbo].[T] AFTER INSERT AS PRINT 1\nGO\n");
    const TTableTriggerList aTriggers =
        RebuiltTableTriggers(*oPair.m_oSource->m_oStructure, *oPair.m_oTarget->m_oStructure, oPair.Source(),
                             oPair.Target());
    // Both sides have [tr], with different bodies. The list holds it once, and the script below
    // must carry the source's text.
    ASSERT_EQ(aTriggers.size(), 1u);
    TSQLScripter oScripter(sv2005OrNewer);
    TQVSQLStatements oSQL;
    bool bDrop = false, bConvert = false;
    GetSingleTableTransformSQL(oPair.Source(), oPair.Target(), &oScripter, bDrop, c_oDefaultNames, nullptr, bConvert, oSQL,
                               false, nullptr, &aTriggers);
    const std::vector<test::ScriptLine> oLines = Lines(oSQL);
    const int iExec = IndexOf(oLines, "IF @@TRANCOUNT > 0 EXEC(N'CREATE TRIGGER [dbo].[tr]");
    // The two lines before the EXEC are read next, so its index must be at least 2. A search
    // without result, -1, fails here as well.
    ASSERT_GE(iExec, 2) << test::Text(oSQL);
    EXPECT_EQ(oLines[iExec - 2].m_sText, "SET ANSI_NULLS ON");
    EXPECT_EQ(oLines[iExec - 1].m_sText, "SET QUOTED_IDENTIFIER ON");
    // The server stores both settings with a trigger when it is created. CREATE TRIGGER must be
    // first in its batch and so can't stand behind an IF; inside EXEC it gets a batch of its own,
    // which runs under the settings made just before it.
    EXPECT_EQ(oLines[iExec - 1].m_iBatch, oLines[iExec].m_iBatch);
    int iAnsiNulls = 0;
    // Counts the lines that begin with the setting. The one before the trigger should be the only
    // one, since the trigger was created under the value that the session is left with anyway.
    for (const auto& oLine : oLines) iAnsiNulls += oLine.m_sText.starts_with("SET ANSI_NULLS") ? 1 : 0;
    EXPECT_EQ(iAnsiNulls, 1) << test::Text(oSQL);

    // The EXEC's pieces: each an N'' literal of at most 4000 characters; together the text.
    std::string sExec = oLines[iExec].m_sText;
    const std::string sHead = "IF @@TRANCOUNT > 0 EXEC(";
    ASSERT_TRUE(sExec.starts_with(sHead) && sExec.ends_with(")"));
    // Takes off the head and the last character, the closing parenthesis of EXEC, so that only the
    // literals and the plus signs between them are left.
    sExec = sExec.substr(sHead.size(), sExec.size() - sHead.size() - 1);
    std::string sJoined;
    int iPieces = 0;
    // Walks from literal to literal. iAt is the N that opens a piece, and each turn either moves
    // it past a separator or sets it to the end of the text, so the loop ends. The count goes up
    // once for each piece.
    for (std::size_t iAt = 0; iAt < sExec.size(); ++iPieces) {
        // The separator is looked for together with the quotes around it. A carriage return has to
        // follow the quote directly, so for a piece that ends in doubled quotes the match is the
        // closing quote and not one of the doubled ones.
        const std::size_t iEnd = sExec.find("'\r\n+ N'", iAt);
        std::string sPiece = sExec.substr(iAt, iEnd == std::string::npos ? std::string::npos : iEnd + 1 - iAt);
        // iEnd is the closing quote. After it come the carriage return, the line feed, the plus
        // sign and a blank, so five characters on stands the N of the next literal.
        iAt = iEnd == std::string::npos ? sExec.size() : iEnd + 5;
        ASSERT_TRUE(sPiece.starts_with("N'") && sPiece.ends_with("'")) << sPiece.substr(0, 40);
        std::string sValue;
        // Undoes the quoting. It starts at 2 to pass over N and the opening quote, and stops
        // before the closing one. A quote inside must be followed by a second, which is skipped:
        // N'x''' gives the value x'. This is how a piece that cut a doubled quote in two shows up,
        // if its half was not doubled again.
        for (std::size_t i = 2; i + 1 < sPiece.size(); ++i) {
            sValue += sPiece[i];
            if (sPiece[i] == '\'') {
                ASSERT_EQ(sPiece[i + 1], '\'') << "a lone quote ends the literal";
                ++i;
            }
        }
        // The limit is measured on the value, after the quotes are undone. The literal as written
        // can be longer: a first piece of 4000 characters that ends in a quote has 4001 between
        // its outer quotes.
        EXPECT_LE(sValue.size(), 4000u);
        sJoined += sValue;
    }
    // 9002 characters need three pieces of at most 4000: two full ones and the remaining 1002.
    EXPECT_EQ(iPieces, 3);
    EXPECT_EQ(sJoined, sTrigger);
}

// A copy the server refuses to compile (xml cannot be cast to int) ends only the EXEC: the
// batch that holds it takes the error and the row counts and rolls the rebuild back there,
// so the DROP of the old table after it finds no transaction.
TEST(TableTransform, CopyThatFailsToCompileIsRolledBackBeforeTheDrop) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (id int NOT NULL, a int NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (id int NOT NULL, a xml NULL)\nGO\n");
    auto oResult = Transform(oPair.Source(), oPair.Target());
    // The change from xml to int can't be copied at all, and the script is written all the same
    // with the warning set. The refusal comes from the server when the EXEC runs, which is why
    // what follows the copy matters here.
    EXPECT_TRUE(oResult->m_bConvert);
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    const int iCopy = IndexOf(oLines, "EXEC(");
    const int iDrop = IndexOf(oLines, "DROP TABLE [dbo].[T]");
    ASSERT_NE(iCopy, -1);
    ASSERT_GT(iDrop, iCopy);
    std::string sBetween;  // the rest of the copy's batch
    // Gathers the lines after the copy up to the end of its batch. The batch number is compared
    // because other batches stand between the copy and the DROP and don't belong to this check.
    for (int i = iCopy + 1; i < iDrop && oLines[i].m_iBatch == oLines[iCopy].m_iBatch; ++i)
        sBetween += oLines[i].m_sText + "\n";
    // id is no identity here, so no SET IDENTITY_INSERT and no reseeding come between these two
    // statements, and the batch ends with the check. The error number catches a copy that failed;
    // the two counts catch one that ran but left rows behind. RAISERROR comes after ROLLBACK, so
    // the message is given once the old state is back.
    EXPECT_EQ(sBetween,
              "SELECT @qv_copy_error = @@ERROR\n"
              "IF @qv_copy_error <> 0 OR (SELECT COUNT_BIG(*) FROM [dbo].[qvtmp_T]) <> (SELECT COUNT_BIG(*) FROM "
              "[dbo].[T])\r\nBEGIN\r\n  ROLLBACK TRANSACTION\r\n  RAISERROR(N'The rows of [dbo].[T] were not all "
              "copied: its rebuild is rolled back and the table is left as it was.', 16, 1)\r\nEND\n");

    // Before SQL Server 2000 the rows are counted with COUNT; a "%" of a name is no format
    // item of the message.
    Pair oOld = LoadPair("CREATE TABLE [dbo].[T%d] (a bigint NULL)\nGO\n", "CREATE TABLE [dbo].[T%d] (a int NULL)\nGO\n");
    TSQLScripter oScripter(sv70);
    TQVSQLStatements oSQL;
    bool bDrop = false, bConvert = false;
    // The tables are fetched by their real name, since Source() and Target() look for T.
    GetSingleTableTransformSQL(TableOf(*oOld.m_oSource, u"T%d"), TableOf(*oOld.m_oTarget, u"T%d"), &oScripter,
                               bDrop, c_oDefaultNames, nullptr, bConvert, oSQL, false);
    const std::string sText = test::Text(oSQL);
    EXPECT_NE(sText.find("(SELECT COUNT(*) FROM [dbo].[qvtmp_T%d]) <> (SELECT COUNT(*) FROM [dbo].[T%d])"),
              std::string::npos)
        << sText;
    // RAISERROR reads its message as a format, in which %d would ask for an argument that isn't
    // given. Doubled, it prints a single percent sign. The SELECTs checked above are no format, so
    // the name keeps its single percent sign there.
    EXPECT_NE(sText.find("RAISERROR(N'The rows of [dbo].[T%%d] were not all copied"), std::string::npos) << sText;
}

// rowversion is timestamp by its other name: the copy leaves it out, the two compare alike
// and need no rebuild, the new table keeps the name written, and a rowversion column new to
// the table or becoming NOT NULL asks no working value (the server fills it).
TEST(TableTransform, RowversionIsTimestampEverywhere) {
    const struct {
        const char* m_sSource;
        const char* m_sTarget;
    } aCases[] = {{"rowversion", "rowversion"}, {"rowversion", "timestamp"}, {"timestamp", "rowversion"}, {"[rowversion]", "timestamp"}};
    // The four pairs cover both names on both sides and the bracketed spelling. The change of a
    // from int to bigint forces the rebuild, so the copy's column list can be looked at.
    for (const auto& c : aCases) {
        Pair oPair = LoadPair(std::string("CREATE TABLE [dbo].[T] (id int NOT NULL, v ") + c.m_sSource +
                                  " NOT NULL, a bigint NULL)\nGO\n",
                              std::string("CREATE TABLE [dbo].[T] (id int NOT NULL, v ") + c.m_sTarget +
                                  " NOT NULL, a int NULL)\nGO\n");
        auto oResult = Transform(oPair.Source(), oPair.Target());
        const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
        // v has to be missing from both lists: the server fills such a column itself and refuses
        // an INSERT that names a value for it.
        EXPECT_NE(IndexOf(oLines, "INSERT INTO [dbo].[qvtmp_T] ([id],[a]) SELECT [id],CAST([a] AS [bigint]) FROM"), -1)
            << c.m_sSource << " / " << c.m_sTarget << "\n"
            << test::Text(oResult->m_oSQL);
        EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
    }
    Pair oSame = LoadPair("CREATE TABLE [dbo].[T] (id int NOT NULL, v rowversion NOT NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (id int NOT NULL, v timestamp NOT NULL)\nGO\n");
    EXPECT_EQ(oSame.Source()->GetFieldByNameWide(u"v")->FieldType(), dbftTimeStamp);
    // With a left out, the two spellings are the one difference between the tables, and it doesn't
    // count as a change of type.
    EXPECT_FALSE(TableRequiresRebuild(oSame.Source(), oSame.Target(), c_oDefaultNames));

    // v is new and NOT NULL, and w goes from NULL to NOT NULL. With a type other than timestamp
    // either one would need a working default and stop the script, as the tests with b and w above
    // show.
    Pair oNew = LoadPair("CREATE TABLE [dbo].[T] (id bigint NOT NULL, v rowversion NOT NULL, w timestamp NOT NULL)\nGO\n",
                         "CREATE TABLE [dbo].[T] (id int NOT NULL, w timestamp NULL)\nGO\n");
    std::vector<TQVSQLField*> aNeeding;
    // Asks which columns would need a value from the user before a script can be written. The list
    // has to agree with the generator: a column missing here that the generator still refuses
    // would show up as an exception in the Transform call below.
    GetFieldsNeedingDefaultValue(oNew.Source(), oNew.Target(), aNeeding);
    EXPECT_TRUE(aNeeding.empty());
    auto oResult = Transform(oNew.Source(), oNew.Target());
    EXPECT_NE(IndexOf(Lines(oResult->m_oSQL), "([id]) SELECT CAST([id] AS [bigint]) FROM"), -1)
        << test::Text(oResult->m_oSQL);
}

// The table's own defaults, keys, indexes, checks and foreign keys come back before COMMIT,
// each only while the rebuild's transaction is open; the full-text index, which the server
// refuses inside a transaction, after it, where the session's settings are put back.
TEST(TableTransform, KeysComeBackBeforeCommit) {
    // The tail goes on after the type of b, so bigint against int is what sets off the rebuild.
    // The default, the three keys, the check and both indexes are the same on the two sides, and
    // all must still be written, because they go with the old table.
    const std::string sTail =
        " NULL CONSTRAINT DF_T_b DEFAULT (0), p int NULL,\n"
        "  CONSTRAINT PK_T PRIMARY KEY (id), CONSTRAINT UQ_T_b UNIQUE (b), CONSTRAINT CK_T_b CHECK (b >= 0),\n"
        "  CONSTRAINT FK_T_P FOREIGN KEY (p) REFERENCES P (id))\nGO\n"
        "CREATE INDEX IX_T_p ON [dbo].[T] (p)\nGO\n"
        "CREATE FULLTEXT INDEX ON [dbo].[T] (n) KEY INDEX PK_T\nGO\n";
    // The property p1 is given to the target alone, so that the script has a property to drop.
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (id int NOT NULL, n nvarchar(50) NULL, b bigint" + sTail,
                          "CREATE TABLE [dbo].[T] (id int NOT NULL, n nvarchar(50) NULL, b int" + sTail +
                              "EXEC sp_addextendedproperty N'p1', N'v', N'SCHEMA', N'dbo', N'TABLE', N'T'\nGO\n");
    auto oResult = Transform(oPair.Source(), oPair.Target());
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    // The old table's properties too are dropped only inside the transaction, after the copy.
    const int iProperty = IndexOf(oLines, "sp_dropextendedproperty");
    ASSERT_NE(iProperty, -1) << test::Text(oResult->m_oSQL);
    EXPECT_EQ(oLines[iProperty].m_sText.rfind("IF @@TRANCOUNT > 0 EXEC sp_dropextendedproperty N'p1'", 0), 0u)
        << oLines[iProperty].m_sText;
    // The line that checks the copy stands in an earlier batch. If the copy failed, it has rolled
    // back by the time the property's batch runs, the guard finds no transaction, and the old
    // table keeps its property.
    EXPECT_GT(oLines[iProperty].m_iBatch, oLines[IndexOf(oLines, "IF @qv_copy_error")].m_iBatch);
    EXPECT_LT(iProperty, IndexOf(oLines, "DROP TABLE [dbo].[T]"));
    const int iRename = IndexOf(oLines, "sp_rename");
    const int iCommit = IndexOf(oLines, "IF @@TRANCOUNT > 0 COMMIT TRANSACTION");
    ASSERT_GT(iCommit, iRename);
    for (const char* sPart : {"ALTER TABLE [dbo].[T] ADD", "[PK_T] PRIMARY KEY", "[UQ_T_b] UNIQUE", "[CK_T_b] CHECK",
                              "[FK_T_P] FOREIGN KEY", "INDEX [IX_T_p] ON [dbo].[T]"}) {
        // The search starts at the rename, so a line before it can't be taken for the restored
        // part. From the rename on, [dbo].[T] means the new table.
        const int i = IndexOf(oLines, sPart, iRename);
        ASSERT_NE(i, -1) << sPart << "\n"
                         << test::Text(oResult->m_oSQL);
        EXPECT_LT(i, iCommit) << sPart;
        EXPECT_EQ(oLines[i].m_sText.rfind("IF @@TRANCOUNT > 0 ", 0), 0u) << oLines[i].m_sText;
        // Each part stands in another batch than COMMIT. If adding a key fails and ends the
        // transaction, the later batches still start but find @@TRANCOUNT at 0, and the COMMIT is
        // passed over too.
        EXPECT_NE(oLines[i].m_iBatch, oLines[iCommit].m_iBatch) << sPart;
    }
    // The session's settings as the rebuild found them, committed or not.
    EXPECT_EQ(oLines[iCommit + 1].m_sText.rfind("IF EXISTS (SELECT * FROM #qv_session WHERE qv_options & 16384 <> 0) "
                                                "SET XACT_ABORT ON ELSE SET XACT_ABORT OFF",
                                                0),
              0u);
    EXPECT_NE(oLines[iCommit + 1].m_sText.find("ELSE SET TRANSACTION ISOLATION LEVEL READ COMMITTED"), std::string::npos);
    // The restore has no guard of its own. In the same batch as COMMIT but outside its IF, it runs
    // after a rollback as well, so the session isn't left with XACT_ABORT ON and the serializable
    // isolation level.
    EXPECT_EQ(oLines[iCommit + 1].m_iBatch, oLines[iCommit].m_iBatch) << "put back whether or not it committed";
    EXPECT_GT(IndexOf(oLines, "CREATE FULLTEXT INDEX ON"), iCommit);
    // The full-text index refers to the table's key, and its statements can't run in a user
    // transaction. So it is dropped before the transaction opens and created again after it has
    // closed.
    EXPECT_LT(IndexOf(oLines, "DROP FULLTEXT INDEX ON"), IndexOf(oLines, "BEGIN TRANSACTION"));
}

// Another table's foreign key to the rebuilt table, given to the rebuild, is dropped inside
// its transaction after the copy and added again after the table's own key, before COMMIT:
// a rolled-back rebuild keeps it, a committed one has it.
TEST(TableTransform, ReferencingKeysAreDroppedAndAddedInsideTheTransaction) {
    // H is the same on both sides. Its foreign key points to T, and the server refuses to drop a
    // table that a foreign key refers to, so T can't be rebuilt without touching H.
    const std::string sOther = "CREATE TABLE [dbo].[H] (t int NULL, CONSTRAINT FK_H_T FOREIGN KEY (t) REFERENCES T (id))\nGO\n";
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (id int NOT NULL, a bigint NULL, CONSTRAINT PK_T PRIMARY KEY (id))\nGO\n" +
                              sOther,
                          "CREATE TABLE [dbo].[T] (id int NOT NULL, a int NULL, CONSTRAINT PK_T PRIMARY KEY (id))\nGO\n" +
                              sOther);
    TQVSQLTable* pHolder = TableOf(*oPair.m_oTarget, u"H");
    ASSERT_NE(pHolder, nullptr);
    TTableKeyList oReferencing;
    // The two vectors run side by side: the key at a position belongs to the table at the same
    // position. Whoever adds to one must add to the other.
    oReferencing.m_oTables.push_back(pHolder);
    oReferencing.m_oKeys.push_back(pHolder->GetConstraintByNameWide(u"FK_H_T"));
    ASSERT_NE(oReferencing.m_oKeys[0], nullptr);
    TSQLScripter oScripter(sv2005OrNewer);
    TQVSQLStatements oSQL;
    bool bDrop = false, bConvert = false;
    // One list names the keys to drop and the other those to add. They are the same here, since
    // the key should come back as it was.
    const TReferencingKeys oKeys{oReferencing, oReferencing};
    GetSingleTableTransformSQL(oPair.Source(), oPair.Target(), &oScripter, bDrop, c_oDefaultNames, nullptr, bConvert, oSQL,
                               false, &oKeys);
    EXPECT_TRUE(DropFollowsCopy(oSQL));
    const std::vector<test::ScriptLine> oLines = Lines(oSQL);
    const int iCheck = IndexOf(oLines, "IF @qv_copy_error");
    const int iDropKey = IndexOf(oLines, "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[H] DROP CONSTRAINT [FK_H_T]");
    const int iDrop = IndexOf(oLines, "DROP TABLE [dbo].[T]");
    const int iPK = IndexOf(oLines, "ADD CONSTRAINT [PK_T]");
    const int iAddKey = IndexOf(oLines, "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[H] ADD CONSTRAINT [FK_H_T] FOREIGN KEY");
    const int iCommit = IndexOf(oLines, "COMMIT TRANSACTION");
    ASSERT_NE(iDropKey, -1) << test::Text(oSQL);
    ASSERT_NE(iAddKey, -1) << test::Text(oSQL);
    // The key goes after the batch that checks the copy, so a copy that failed leaves it in place.
    EXPECT_LT(oLines[iCheck].m_iBatch, oLines[iDropKey].m_iBatch);
    EXPECT_LT(iDropKey, iDrop);
    // A foreign key needs the primary or unique key that it refers to, so H's key can be added
    // only once [PK_T] stands on the new table.
    EXPECT_LT(iPK, iAddKey);
    EXPECT_LT(iAddKey, iCommit);
}

// Lets the expected texts below be written with plain "\n", while the scripts have "\r\n" inside
// their statements. The text is taken by value, so the caller's string keeps its carriage returns.
std::string WithoutCR(std::string p_s) {
    std::erase(p_s, '\r');
    return p_s;
}

// A constraint the script left unnamed has a name the server made up (PK__jobs__...), not the
// one the reader made up for it: its drop looks the server's name up by the table, the kind
// and the columns, and drops only the one match, in one statement that the rebuild's guard
// covers whole. SQL Server 7.0 and 2000 are asked through their system tables. Adding a
// constraint under the made-up name is harmless and stays.
TEST(TableTransform, UnnamedConstraintsAreDroppedByTheNameTheServerGaveThem) {
    // The REFERENCES clause gives no constraint name, which makes this the unnamed foreign key to
    // be dropped. employee is equal on both sides; the rebuild comes from job_desc in jobs, 40
    // characters against 50.
    const std::string sEmployee =
        "CREATE TABLE [dbo].[employee] (emp_id char(9) NOT NULL, job_id smallint NOT NULL REFERENCES jobs(job_id))\nGO\n";
    Pair oPair = LoadPair("CREATE TABLE [dbo].[jobs] (job_id smallint NOT NULL PRIMARY KEY, job_desc varchar(40) NULL)\nGO\n" +
                              sEmployee,
                          "CREATE TABLE [dbo].[jobs] (job_id smallint NOT NULL PRIMARY KEY, job_desc varchar(50) NULL)\nGO\n" +
                              sEmployee);
    TQVSQLTable* pHolder = TableOf(*oPair.m_oTarget, u"employee");
    ASSERT_NE(pHolder, nullptr);
    // The reader's made-up name joins the table, the referred table and the column. It serves to
    // find the key in the parsed table; the database doesn't know it.
    TQVSQLConstraint* pKey = pHolder->GetConstraintByNameWide(u"FK_U_employee_jobs_job_id");
    ASSERT_NE(pKey, nullptr);
    ASSERT_TRUE(pKey->Unnamed());
    const TTableKeyList oReferencing{{pHolder}, {pKey}};
    const TReferencingKeys oKeys{oReferencing, oReferencing};
    struct Case {
        TLegacyMSSQLVersion m_kVersion;
        // MIN with HAVING COUNT(*) = 1 and no GROUP BY gives one row if exactly one key fits, and
        // none otherwise. With no key or with two, the SELECT assigns nothing, @qv_constraint
        // stays NULL as declared, and RAISERROR runs in place of a drop that might hit the wrong
        // key. The name has to be built into a text for EXEC, because ALTER TABLE takes no
        // variable as a constraint name.
        const char* m_sDrop;
    } aCases[] = {
        {sv2005OrNewer,
         "IF @@TRANCOUNT > 0 BEGIN\n"
         "  DECLARE @qv_constraint nvarchar(258)\n"
         "  SELECT @qv_constraint = QUOTENAME(MIN(k.name)) FROM sys.foreign_keys k WHERE k.parent_object_id = "
         "object_id(N'[dbo].[employee]') AND k.referenced_object_id = object_id(N'[jobs]')\n"
         "    AND EXISTS (SELECT * FROM sys.foreign_key_columns c WHERE c.constraint_object_id = k.object_id AND "
         "c.constraint_column_id = 1 AND col_name(c.parent_object_id, c.parent_column_id) = N'job_id')\n"
         "    AND NOT EXISTS (SELECT * FROM sys.foreign_key_columns c WHERE c.constraint_object_id = k.object_id AND "
         "c.constraint_column_id > 1)\n"
         "    HAVING COUNT(*) = 1\n"
         "  IF @qv_constraint IS NOT NULL EXEC(N'ALTER TABLE [dbo].[employee] DROP CONSTRAINT ' + @qv_constraint)\n"
         "  ELSE RAISERROR(N'The unnamed FOREIGN KEY constraint of [dbo].[employee] to be dropped is not the only one "
         "of its kind there, or is missing.', 16, 1)\n"
         "END"},
        {sv2000,
         "IF @@TRANCOUNT > 0 BEGIN\n"
         "  DECLARE @qv_constraint nvarchar(258)\n"
         "  SELECT @qv_constraint = QUOTENAME(MIN(k.name)) FROM sysobjects k WHERE k.parent_obj = "
         "object_id(N'[dbo].[employee]') AND k.xtype = 'F'\n"
         "    AND EXISTS (SELECT * FROM sysforeignkeys c WHERE c.constid = k.id AND c.rkeyid = object_id(N'[jobs]'))\n"
         "    AND EXISTS (SELECT * FROM sysforeignkeys c WHERE c.constid = k.id AND c.keyno = 1 AND "
         "col_name(c.fkeyid, c.fkey) = N'job_id')\n"
         "    AND NOT EXISTS (SELECT * FROM sysforeignkeys c WHERE c.constid = k.id AND c.keyno > 1)\n"
         "    HAVING COUNT(*) = 1\n"
         "  IF @qv_constraint IS NOT NULL EXEC(N'ALTER TABLE [dbo].[employee] DROP CONSTRAINT ' + @qv_constraint)\n"
         "  ELSE RAISERROR(N'The unnamed FOREIGN KEY constraint of [dbo].[employee] to be dropped is not the only one "
         "of its kind there, or is missing.', 16, 1)\n"
         "END"},
    };
    for (const Case& c : aCases) {
        TSQLScripter oScripter(c.m_kVersion);
        TQVSQLStatements oSQL;
        bool bDrop = false, bConvert = false;
        GetSingleTableTransformSQL(TableOf(*oPair.m_oSource, u"jobs"), TableOf(*oPair.m_oTarget, u"jobs"), &oScripter,
                                   bDrop, c_oDefaultNames, nullptr, bConvert, oSQL, false, &oKeys);
        const std::string sText = WithoutCR(test::Text(oSQL));
        EXPECT_TRUE(DropFollowsCopy(oSQL));
        // The made-up name may occur in the ADD, but never behind DROP CONSTRAINT, where the
        // server would not find it.
        EXPECT_EQ(sText.find("DROP CONSTRAINT [FK_U_"), std::string::npos) << sText;
        const std::vector<test::ScriptLine> oLines = Lines(oSQL);
        // oLines holds the statements as written, so the search text has "\r\n" here, unlike the
        // comparisons that go through WithoutCR.
        const int iDropKey = IndexOf(oLines, "IF @@TRANCOUNT > 0 BEGIN\r\n  DECLARE @qv_constraint");
        ASSERT_NE(iDropKey, -1) << sText;
        EXPECT_EQ(WithoutCR(oLines[iDropKey].m_sText), c.m_sDrop);
        EXPECT_LT(iDropKey, IndexOf(oLines, "DROP TABLE [dbo].[jobs]"));
        EXPECT_NE(IndexOf(oLines,
                          "IF @@TRANCOUNT > 0 ALTER TABLE [dbo].[employee] ADD CONSTRAINT "
                          "[FK_U_employee_jobs_job_id] FOREIGN KEY"),
                  -1)
            << sText;
    }

    // In place: a removed unnamed UNIQUE key is found by its columns in order, a changed
    // unnamed primary key by its kind (the target's key is the one dropped).
    Pair oKeysPair = LoadPair("CREATE TABLE [dbo].[T] (a int NOT NULL, b int NOT NULL, PRIMARY KEY NONCLUSTERED (a))\nGO\n",
                              "CREATE TABLE [dbo].[T] (a int NOT NULL, b int NOT NULL, PRIMARY KEY CLUSTERED (a), "
                              "UNIQUE (b, a))\nGO\n");
    // No column changes, so the table isn't rebuilt. The source has a NONCLUSTERED primary key
    // where the target's is CLUSTERED, and it lacks the UNIQUE key.
    auto oResult = Transform(oKeysPair.Source(), oKeysPair.Target());
    const std::string sText = WithoutCR(test::Text(oResult->m_oSQL));
    EXPECT_EQ(sText.find("DROP CONSTRAINT ["), std::string::npos) << sText;
    // A table has at most one primary key, so the table and the kind are enough to find it, and no
    // test on columns is written.
    EXPECT_NE(sText.find("FROM sys.key_constraints k WHERE k.parent_object_id = object_id(N'[dbo].[T]') AND "
                         "k.type = 'PK'\n    HAVING COUNT(*) = 1\n"),
              std::string::npos)
        << sText;
    // The columns are tested with their places: b first, a second, and none after the second. So
    // UNIQUE (a, b) or a key with a third column doesn't fit, and the one match is the key (b, a).
    EXPECT_NE(sText.find("FROM sys.key_constraints k WHERE k.parent_object_id = object_id(N'[dbo].[T]') AND k.type = 'UQ'\n"
                         "    AND EXISTS (SELECT * FROM sys.index_columns c WHERE c.object_id = k.parent_object_id AND "
                         "c.index_id = k.unique_index_id AND c.key_ordinal = 1 AND col_name(c.object_id, c.column_id) = N'b')\n"
                         "    AND EXISTS (SELECT * FROM sys.index_columns c WHERE c.object_id = k.parent_object_id AND "
                         "c.index_id = k.unique_index_id AND c.key_ordinal = 2 AND col_name(c.object_id, c.column_id) = N'a')\n"
                         "    AND NOT EXISTS (SELECT * FROM sys.index_columns c WHERE c.object_id = k.parent_object_id AND "
                         "c.index_id = k.unique_index_id AND c.key_ordinal > 2)\n"),
              std::string::npos)
        << sText;
    // Each drop is a batch of its own (it declares a variable).
    for (const test::ScriptLine& oLine : Lines(oResult->m_oSQL))
        if (oLine.m_sText.find("DECLARE @qv_constraint") != std::string::npos) {
            // Dropped and added again: inside the change's transaction.
            EXPECT_EQ(oLine.m_sText.rfind("IF @@TRANCOUNT > 0\r\nBEGIN\r\nBEGIN\r\n", 0), 0u) << oLine.m_sText;
        }
}

// The leftover new table of an earlier run is looked up in its own schema, and the columns
// the target loses are named before the rebuild, the line break of a name kept off the SQL
// (each of its two characters becomes a blank).
TEST(TableTransform, GuardNamesTheSchemaAndDroppedColumnsAreNamed) {
    // The sides are filled one by one and the table fetched by name further down, since it is
    // called Cust.
    Pair oPair;
    oPair.m_oSource = LoadSql("CREATE TABLE [Sales].[Cust] (id bigint NOT NULL)\nGO\n");
    oPair.m_oTarget = LoadSql("CREATE TABLE [Sales].[Cust] (id int NOT NULL, [Old Col] int NULL, [x\ny] int NULL)\nGO\n");
    auto oResult = Transform(TableOf(*oPair.m_oSource, u"Cust"), TableOf(*oPair.m_oTarget, u"Cust"));
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    ASSERT_GE(oLines.size(), 2u);
    EXPECT_EQ(oLines[0].m_sText, "-- Column [Old Col] of [Sales].[Cust] is dropped with its data");
    // A "--" comment ends with its line. If the line break in the column's name were written as it
    // is, the rest of the name and of the note would stand on a new line and be run as SQL.
    EXPECT_EQ(oLines[1].m_sText, "-- Column [x  y] of [Sales].[Cust] is dropped with its data");
    EXPECT_EQ(oLines[0].m_kType, sstComments);
    EXPECT_EQ(oLines[1].m_kType, sstComments);
    EXPECT_NE(IndexOf(oLines, "IF object_id(N'[Sales].[qvtmp_Cust]') IS NOT NULL DROP TABLE [Sales].[qvtmp_Cust]"),
              -1)
        << test::Text(oResult->m_oSQL);
    EXPECT_EQ(test::Text(oResult->m_oSQL).find("sysobjects"), std::string::npos);
    // Reads the notes back out of the finished script, so that a caller can show them. They come
    // in the script's order and without the leading "--"; m_bTable is false because a column goes
    // and not a whole table.
    const std::vector<TQVDroppedWithRows> aNotes = DroppedWithRows(oResult->m_oSQL);
    ASSERT_EQ(aNotes.size(), 2u);
    EXPECT_EQ(aNotes[0].m_wsNote, u"Column [Old Col] of [Sales].[Cust] is dropped with its data");
    EXPECT_FALSE(aNotes[0].m_bTable);
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
}

// An argument is written when the script gave one and left out when it didn't: datetimeoffset(3)
// and time(2) keep theirs, and datetime2 gets none.
TEST(TableTransform, UnknownSystemTypesKeepTheirArguments) {
    auto oSource = LoadSql("CREATE TABLE [dbo].[T] (a datetimeoffset(3) NULL, b time(2) NULL, c datetime2 NULL)\nGO\n");
    auto oResult = Transform(TableOf(*oSource, u"T"), nullptr);
    const std::string sText = test::Text(oResult->m_oSQL);
    EXPECT_NE(sText.find("[a] [datetimeoffset] (3) NULL"), std::string::npos) << sText;
    EXPECT_NE(sText.find("[b] [time] (2) NULL"), std::string::npos) << sText;
    EXPECT_NE(sText.find("[c] [datetime2] NULL"), std::string::npos) << sText;
}

// A new table's statements are written where they stay, each part appended in its place:
// names needing their brackets doubled, sizes of every kind, computed columns, defaults and
// keys of several columns (one descending) come out as before, in the same batch groups
// (the CREATE TABLE, its named defaults, then each constraint, a switched-off key with its
// NOCHECK).
TEST(TableTransform, NewTableStatementsAndTheirGroups) {
    // Some forms aren't written back as they came: numeric(5) gets its scale and becomes (5,0),
    // while time(7) loses the argument. float(53) and datetime2(0) keep theirs. The expressions of
    // computed columns keep their own spacing, so "AS k+1" and "AS(k*2)" both stay as they are.
    auto oSource = LoadSql(
        "CREATE TABLE [dbo].[Odd]]Name] (\n"
        "  [a]]b] float(24) NULL, f2 float NULL, f3 float(53) NULL, v varchar(max) NULL,\n"
        "  d decimal(10,2) NULL, nu numeric(5) NULL, t0 datetime2(0) NULL, t7 time(7) NULL,\n"
        "  o3 datetimeoffset(3) NULL, x1 xml(CONTENT dbo.S) NULL, x3 xml(dbo.S) NULL,\n"
        "  c1 AS k+1, c2 AS(k*2) PERSISTED NOT NULL, c3 AS [k] PERSISTED,\n"
        "  k int IDENTITY(1,1) NOT FOR REPLICATION NOT NULL,\n"
        "  g uniqueidentifier ROWGUIDCOL NOT NULL CONSTRAINT [DF]]g] DEFAULT (newid()),\n"
        "  s varchar(5) COLLATE Latin1_General_BIN NULL DEFAULT ('x'), u [my type].[Phone] NULL,\n"
        "  pk1 int NOT NULL, pk2 varchar(10) NOT NULL,\n"
        "  CONSTRAINT [CK Odd] CHECK NOT FOR REPLICATION (k > 0),\n"
        "  CONSTRAINT [UQ_Odd] UNIQUE NONCLUSTERED (k DESC, g),\n"
        "  CONSTRAINT [FK_Odd_P] FOREIGN KEY (pk1, pk2) REFERENCES [dbo].[P] (k1, k2) ON DELETE CASCADE)\nGO\n"
        "ALTER TABLE [dbo].[Odd]]Name] NOCHECK CONSTRAINT [FK_Odd_P]\nGO\n");
    // The lookup takes the bare name with a single bracket; doubling it belongs to the written
    // form alone.
    auto oResult = Transform(TableOf(*oSource, u"Odd]Name"), nullptr);
    const TQVSQLStatements& oSQL = oResult->m_oSQL;
    const std::vector<std::pair<std::string, TQVSQLStatementType>> aExpected = {
        {"CREATE TABLE [dbo].[Odd]]Name]", sstCreate},
        {" ([a]]b] [float] (24) NULL,", sstCreate},
        {"  [f2] [float] NULL,", sstCreate},
        {"  [f3] [float] (53) NULL,", sstCreate},
        {"  [v] [varchar] (MAX) NULL,", sstCreate},
        {"  [d] [decimal] (10,2) NULL,", sstCreate},
        {"  [nu] [numeric] (5,0) NULL,", sstCreate},
        {"  [t0] [datetime2] (0) NULL,", sstCreate},
        {"  [t7] [time] NULL,", sstCreate},
        {"  [o3] [datetimeoffset] (3) NULL,", sstCreate},
        {"  [x1] [xml](CONTENT dbo.S) NULL,", sstCreate},
        {"  [x3] [xml](dbo.S) NULL,", sstCreate},
        {"  [c1] AS k+1,", sstCreate},
        {"  [c2] AS(k*2) PERSISTED NOT NULL,", sstCreate},
        {"  [c3] AS [k] PERSISTED,", sstCreate},
        {"  [k] [int] IDENTITY(1, 1) NOT FOR REPLICATION NOT NULL,", sstCreate},
        {"  [g] [uniqueidentifier] ROWGUIDCOL NOT NULL,", sstCreate},
        {"  [s] [varchar] (5) COLLATE Latin1_General_BIN NULL DEFAULT 'x',", sstCreate},
        {"  [u] [my type].[Phone] NULL,", sstCreate},
        {"  [pk1] [int] NOT NULL,", sstCreate},
        {"  [pk2] [varchar] (10) NOT NULL)", sstCreate},
        {"ALTER TABLE [dbo].[Odd]]Name] ADD", sstAddConstraints},
        {"  CONSTRAINT [DF]]g] DEFAULT newid() FOR [g]", sstAddConstraints},
        {"ALTER TABLE [dbo].[Odd]]Name] ADD CONSTRAINT [CK Odd] CHECK NOT FOR REPLICATION (k > 0)",
         sstAddConstraints},
        {"ALTER TABLE [dbo].[Odd]]Name] ADD CONSTRAINT [UQ_Odd] UNIQUE NONCLUSTERED  ([k] DESC,[g])",
         sstAddConstraints},
        {"ALTER TABLE [dbo].[Odd]]Name] WITH NOCHECK ADD CONSTRAINT [FK_Odd_P] FOREIGN KEY ([pk1],[pk2]) REFERENCES "
         "[dbo].[P] ([k1],[k2]) ON DELETE CASCADE",
         sstAddConstraints},
        {"ALTER TABLE [dbo].[Odd]]Name] NOCHECK CONSTRAINT [FK_Odd_P]", sstAddConstraints},
    };
    // The exact count is asserted first, so that the index is good for both lists in the loop. A
    // CREATE TABLE is held as one entry per line, which makes 27 entries here.
    ASSERT_EQ(oSQL.Count(), static_cast<int>(aExpected.size())) << test::Text(oSQL);
    for (int i = 0; i < oSQL.Count(); ++i) {
        EXPECT_EQ(WideToUtf8(oSQL.Items(i)), aExpected[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(oSQL.ItemInfo(i)->StatementType(), aExpected[static_cast<size_t>(i)].second) << i;
    }
    // Each group one batch: the table, its defaults, the check, the unique key, the foreign key.
    const std::vector<std::pair<int, int>> aGroups = {{0, 20}, {21, 22}, {23, 23}, {24, 24}, {25, 26}};
    // The pairs are the first and last entry of a group, both included. {0, 20} is the CREATE
    // TABLE line with its twenty columns, and {21, 22} the ALTER TABLE with the one named default.
    // {25, 26} keeps the foreign key together with the NOCHECK that switches it off again.
    ASSERT_EQ(oSQL.BatchGroupCount(), static_cast<int>(aGroups.size()));
    // For a new table every group is a single batch, so the loop can hold GetBatchGroup and
    // GetBatch against the same pair.
    ASSERT_EQ(oSQL.BatchCount(), static_cast<int>(aGroups.size()));
    for (int g = 0; g < oSQL.BatchGroupCount(); ++g) {
        const auto& [iFirst, iLast] = aGroups[static_cast<size_t>(g)];
        EXPECT_EQ(oSQL.GetBatchGroup(g).FirstStatementIndex(), iFirst) << g;
        EXPECT_EQ(oSQL.GetBatchGroup(g).LastStatementIndex(), iLast) << g;
        EXPECT_EQ(oSQL.GetBatch(g).FirstStatementIndex(), iFirst) << g;
        EXPECT_EQ(oSQL.GetBatch(g).LastStatementIndex(), iLast) << g;
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The CREATE TABLE the script writes reads back as the same table.
TEST(TableTransform, NewTableScriptReadsBackAsTheSameTable) {
    // The columns carry what is easily lost on the way through the text: an identity with its own
    // seed and step, a collation, a precision with scale, fraction digits, and a length of max.
    auto oSource = LoadSql(
        "CREATE TABLE [dbo].[T] (id int IDENTITY(10, 2) NOT NULL, n nvarchar(30) COLLATE Latin1_General_CS_AS NULL,"
        " p decimal(9,3) NOT NULL, t datetime2(4) NULL, o datetimeoffset(2) NULL, b varbinary(max) NULL)\nGO\n");
    auto oResult = Transform(TableOf(*oSource, u"T"), nullptr);
    auto oBack = LoadSql(test::Text(oResult->m_oSQL));
    TQVSQLTable* pBack = TableOf(*oBack, u"T");
    ASSERT_NE(pBack, nullptr);
    // Equals compares the two tables as a whole. The seed, the step and the collation are looked
    // at one by one afterwards, so that losing one of them would show by name.
    EXPECT_TRUE(TableOf(*oSource, u"T")->Equals(pBack)) << test::Text(oResult->m_oSQL);
    const TQVSQLField* pId = pBack->GetFieldByNameWide(u"id");
    ASSERT_NE(pId, nullptr);
    EXPECT_EQ(pId->IdentitySeed(), u"10");
    EXPECT_EQ(pId->IdentityIncrement(), u"2");
    EXPECT_EQ(pBack->GetFieldByNameWide(u"n")->CollateTypeAsWideString(), u"Latin1_General_CS_AS");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A rebuild replaces the table, and the old table takes with it what the comparison does not
// hold: its file group or partition scheme (kept as the old table has them, file groups not
// being compared), columnstore and spatial indexes, statistics, a disabled index's state,
// bound defaults, change tracking and lock escalation (written again from the source's text
// inside the transaction), a full-text index's stoplist. The old rebuild lost each of them.
TEST(TableTransform, ARebuildKeepsWhatTheComparisonDoesNotHold) {
    // One case is one thing tied to the table. m_sTableEnd closes the column list, so it begins
    // either with the parenthesis or with a further constraint before it. m_sWritten is the text
    // to be found in the script, which for storage and indexes is the rewritten form with
    // brackets.
    const struct {
        const char* m_sCase;
        const char* m_sTableEnd;  // after the columns: keys, ")", storage
        const char* m_sAfter;     // the statements after the table, on both sides
        const char* m_sWritten;   // in the rebuild's script
        bool m_bStatement;        // a statement of its own, written again before COMMIT
    } c_aCases[] = {
        {"a partition scheme", ") ON psYear(SaleDate)", "", " ON [psYear]([SaleDate])", false},
        {"a key added by ALTER TABLE on a partition scheme", ")",
         "ALTER TABLE dbo.T ADD CONSTRAINT PK_T PRIMARY KEY CLUSTERED (id, SaleDate) ON psYear (SaleDate)\nGO\n",
         "PRIMARY KEY CLUSTERED  ([id],[SaleDate]) ON [psYear]([SaleDate])", false},
        {"a file group and TEXTIMAGE_ON", ") ON [Data] TEXTIMAGE_ON [Blobs]", "", " ON [Data] TEXTIMAGE_ON [Blobs]", false},
        {"an index on a file group of its own", ")", "CREATE INDEX IX_T_a ON dbo.T (a) ON [Indexes]\nGO\n",
         "([a]) ON [Indexes]", false},
        {"a clustered columnstore index", ")", "CREATE CLUSTERED COLUMNSTORE INDEX [CCI_T] ON [dbo].[T]\nGO\n",
         "CREATE CLUSTERED COLUMNSTORE INDEX [CCI_T] ON [dbo].[T]", true},
        {"a nonclustered columnstore index", ", CONSTRAINT PK_T PRIMARY KEY (id))",
         "CREATE NONCLUSTERED COLUMNSTORE INDEX NCCI_T ON dbo.T (id, a) WHERE (a > 0)\nGO\n",
         "CREATE NONCLUSTERED COLUMNSTORE INDEX NCCI_T ON dbo.T (id, a) WHERE (a > 0)", true},
        {"a spatial index", ", CONSTRAINT PK_T PRIMARY KEY CLUSTERED (id))",
         "CREATE SPATIAL INDEX SX_T ON dbo.T (g) USING GEOGRAPHY_AUTO_GRID\nGO\n",
         "CREATE SPATIAL INDEX SX_T ON dbo.T (g) USING GEOGRAPHY_AUTO_GRID", true},
        {"a disabled index", ")", "CREATE INDEX IX_T_a ON dbo.T (a)\nGO\nALTER INDEX IX_T_a ON dbo.T DISABLE\nGO\n",
         "ALTER INDEX IX_T_a ON dbo.T DISABLE", true},
        {"a default bound with sp_bindefault", ")",
         "CREATE DEFAULT dbo.dfZero AS 0\nGO\nEXEC sp_bindefault N'dbo.dfZero', N'dbo.T.a'\nGO\n",
         "EXEC sp_bindefault N'dbo.dfZero', N'dbo.T.a'", true},
        {"change tracking", ", CONSTRAINT PK_T PRIMARY KEY (id))",
         "ALTER TABLE dbo.T ENABLE CHANGE_TRACKING WITH (TRACK_COLUMNS_UPDATED = ON)\nGO\n",
         "ALTER TABLE dbo.T ENABLE CHANGE_TRACKING WITH (TRACK_COLUMNS_UPDATED = ON)", true},
        {"lock escalation", ")", "ALTER TABLE [dbo].[T] SET (LOCK_ESCALATION = DISABLE)\nGO\n",
         "ALTER TABLE [dbo].[T] SET (LOCK_ESCALATION = DISABLE)", true},
        {"statistics made by the user", ")", "CREATE STATISTICS st_T_a ON dbo.T (a, SaleDate) WITH FULLSCAN\nGO\n",
         "CREATE STATISTICS st_T_a ON dbo.T (a, SaleDate) WITH FULLSCAN", true},
        {"two statements in one batch, both inside the block the open transaction guards", ")",
         "CREATE STATISTICS s1 ON dbo.T (a); CREATE STATISTICS s2 ON dbo.T (id)\nGO\n",
         "CREATE STATISTICS s1 ON dbo.T (a); CREATE STATISTICS s2 ON dbo.T (id)", true},
        {"a full-text index's stoplist", ", CONSTRAINT PK_T PRIMARY KEY (id))",
         "CREATE FULLTEXT INDEX ON dbo.T (n) KEY INDEX PK_T WITH (CHANGE_TRACKING = MANUAL, STOPLIST = SYSTEM)\nGO\n",
         "WITH (CHANGE_TRACKING = MANUAL, STOPLIST = SYSTEM)", false},
    };
    for (const auto& c : c_aCases) {
        // Builds the whole script for one side. Both sides get the same ending and the same
        // statements, and only the type of a differs, so the rebuild can't be put down to the
        // thing under test.
        auto Side = [&](const char* p_sType) {
            return "CREATE TABLE [dbo].[T] (id int NOT NULL, SaleDate datetime NOT NULL, g geography NULL, "
                   "n nvarchar(max) NULL, a " +
                   std::string(p_sType) + " NULL" + c.m_sTableEnd + "\nGO\n" + c.m_sAfter;
        };
        Pair oPair = LoadPair(Side("bigint"), Side("int"));
        // A statement the reader didn't understand would be missing on both sides and make the
        // case meaningless. So the reader's messages are searched for "Error" first.
        for (const auto& oSide : {oPair.m_oSource.get(), oPair.m_oTarget.get()})
            for (const WideString& ws : oSide->m_oMessages)
                EXPECT_EQ(WideToUtf8(ws).find("Error"), std::string::npos) << c.m_sCase << ": " << WideToUtf8(ws);
        // An empty reason means that the rebuild may go ahead. It is, as the two sides carry the
        // same statements.
        EXPECT_EQ(WideToUtf8(TableRebuildRefusal(oPair.Source(), oPair.Target(), c_oDefaultNames)), "") << c.m_sCase;
        auto oResult = Transform(oPair.Source(), oPair.Target());
        ASSERT_TRUE(oResult->m_bDrop) << c.m_sCase;
        const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
        const int iWritten = IndexOf(oLines, c.m_sWritten);
        ASSERT_NE(iWritten, -1) << c.m_sCase << "\n"
                                << test::Text(oResult->m_oSQL);
        if (c.m_bStatement) {
            // IF governs just the one statement after it. With two CREATE STATISTICS in a batch,
            // the second would run without a transaction if the first weren't joined to it by
            // BEGIN and END, so the block is written for single statements too.
            EXPECT_EQ(oLines[iWritten].m_sText, "IF @@TRANCOUNT > 0 \r\nBEGIN\r\n" + std::string(c.m_sWritten) + "\r\nEND")
                << c.m_sCase;
            // The statement is the source's own text and names dbo.T, so it can run only after the
            // rename has given that name to the new table.
            EXPECT_GT(iWritten, IndexOf(oLines, "sp_rename")) << c.m_sCase;
            EXPECT_LT(iWritten, IndexOf(oLines, "IF @@TRANCOUNT > 0 COMMIT TRANSACTION")) << c.m_sCase;
        }
        EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL)) << c.m_sCase;
    }
}

// What a rebuild cannot keep is not lost: the table is named and left out. A statement the
// comparison does not hold that the two sides hold otherwise (the rebuild would write the
// source's), and a kept partition scheme whose column the new table lacks.
TEST(TableTransform, ARebuildThatWouldLoseWhatTheComparisonDoesNotHoldIsRefused) {
    const struct {
        const char* m_sCase;
        // In the first case the target's index would go with the old table and nothing would bring
        // it back. In the second the statistics s cover id in the target and a in the source. In
        // the third the file group isn't compared, so the rebuild would keep the old scheme on d,
        // a column that the source doesn't have.
        std::string m_sSource, m_sTarget;
        const char* m_sWhy;
    } c_aCases[] = {
        {"a columnstore index only the target has", "CREATE TABLE dbo.T (id int NOT NULL, a bigint NULL)\nGO\n",
         "CREATE TABLE dbo.T (id int NOT NULL, a int NULL)\nGO\nCREATE CLUSTERED COLUMNSTORE INDEX CCI ON dbo.T\nGO\n",
         "its rebuild would take away or change what the comparison does not hold (\"CREATE CLUSTERED COLUMNSTORE "
         "INDEX CCI ON dbo.T\")"},
        {"statistics the source writes otherwise",
         "CREATE TABLE dbo.T (id int NOT NULL, a bigint NULL)\nGO\nCREATE STATISTICS s ON dbo.T (a)\nGO\n",
         "CREATE TABLE dbo.T (id int NOT NULL, a int NULL)\nGO\nCREATE STATISTICS s ON dbo.T (id)\nGO\n",
         "its rebuild would take away or change what the comparison does not hold (\"CREATE STATISTICS s ON dbo.T "
         "(id)\")"},
        {"a partition column the source lacks", "CREATE TABLE dbo.T (id int NOT NULL, a bigint NULL)\nGO\n",
         "CREATE TABLE dbo.T (id int NOT NULL, a int NULL, d date NOT NULL) ON ps(d)\nGO\n",
         "its rebuild would keep the partition scheme ps on column d, which the new table does not have"},
    };
    for (const auto& c : c_aCases) {
        Pair oPair = LoadPair(c.m_sSource, c.m_sTarget);
        EXPECT_EQ(WideToUtf8(TableRebuildRefusal(oPair.Source(), oPair.Target(), c_oDefaultNames)), c.m_sWhy)
            << c.m_sCase;
        try {
            Transform(oPair.Source(), oPair.Target());
            // ADD_FAILURE notes the failure and goes on, so the remaining cases still run; FAIL
            // would leave the test at the first one.
            ADD_FAILURE() << c.m_sCase << ": the rebuild was written";
        } catch (const Exception& e) {
            EXPECT_EQ(WideToUtf8(e.Message()), "Table dbo.T cannot be changed: " + std::string(c.m_sWhy)) << c.m_sCase;
        }
    }
}

// A key list looked up by table keeps the keys of tables whose names differ only in case, or
// by an empty owner against dbo, together, and those of other owners or databases apart.
TEST(TableKeyIndex, KeysOfATableAreThoseOfTheSameNameGradedAsComparedNames) {
    struct Holder {
        const char16_t* m_wsOwner;
        const char16_t* m_wsObject;
        const char16_t* m_wsDB;
        const char16_t* m_wsKey;
    } aHolders[] = {
        {u"dbo", u"T", u"", u"K1"},
        {u"", u"t", u"", u"K2"},
        {u"x", u"T", u"", u"K3"},
        {u"dbo", u"U", u"", u"K4"},
        {u"DBO", u"T", u"other", u"K5"},
    };
    // Builds a table that has nothing but its name in three parts, which is all the index looks at
    // here. The name object is handed over to the table.
    auto l_Table = [](const char16_t* p_wsOwner, const char16_t* p_wsObject, const char16_t* p_wsDB) {
        auto oName = std::make_unique<TQVSQLObjectName>(p_wsObject);
        oName->SetOwnerNameAsWideString(p_wsOwner);
        oName->SetDBNameAsWideString(p_wsDB);
        auto oTable = std::make_unique<TQVSQLTable>();
        oTable->SetName(std::move(oName));
        return oTable;
    };
    // These two vectors own the tables and keys; the list holds raw pointers to them. They are
    // declared before the list and the index and so are destroyed after them.
    std::vector<std::unique_ptr<TQVSQLTable>> aTables;
    std::vector<std::unique_ptr<TQVSQLConstraint>> aKeys;
    TTableKeyList oList;
    for (const Holder& h : aHolders) {
        aTables.push_back(l_Table(h.m_wsOwner, h.m_wsObject, h.m_wsDB));
        aKeys.push_back(std::make_unique<TQVSQLConstraint>());
        aKeys.back()->SetNameAsWideString(h.m_wsKey);
        oList.m_oTables.push_back(aTables.back().get());
        oList.m_oKeys.push_back(aKeys.back().get());
    }
    const auto oUnnamed = std::make_unique<TQVSQLTable>();  // no name: equals none
    oList.m_oTables.push_back(oUnnamed.get());
    // The unnamed table is given K1 once more. If it were taken for any of the probed tables, K1
    // would appear twice or in the wrong place.
    oList.m_oKeys.push_back(aKeys.front().get());
    const TTableKeyIndex oIndex(oList);
    struct Case {
        const char16_t* m_wsOwner;
        const char16_t* m_wsObject;
        const char16_t* m_wsDB;
        // The keys are compared as a sequence, so they have to come in the order of the list, not
        // just be the right ones.
        std::vector<WideString> m_aKeys;
    } aCases[] = {
        {u"dbo", u"T", u"", {u"K1", u"K2"}},
        {u"", u"T", u"", {u"K1", u"K2", u"K5"}},  // an empty owner stands for dbo in any database
        {u"DBO", u"t", u"", {u"K1", u"K2"}},
        {u"x", u"t", u"", {u"K3"}},
        {u"dbo", u"T", u"other", {u"K2", u"K5"}},
        {u"dbo", u"V", u"", {}},
    };
    for (const Case& c : aCases) {
        // The probe is a new object with the name to look for, so a match can't come from
        // comparing pointers.
        const auto oProbe = l_Table(c.m_wsOwner, c.m_wsObject, c.m_wsDB);
        SCOPED_TRACE(WideToUtf8(WideString(c.m_wsOwner) + u"." + c.m_wsObject + u"@" + c.m_wsDB));
        std::vector<WideString> aFound;
        for (const TQVSQLConstraint* pKey : oIndex.KeysOf(oProbe.get()))
            aFound.push_back(pKey->NameAsWideString());
        EXPECT_EQ(aFound, c.m_aKeys);
        for (const Holder& h : aHolders) {
            const bool bHeld = std::find(c.m_aKeys.begin(), c.m_aKeys.end(), WideString(h.m_wsKey)) != c.m_aKeys.end();
            // Asks the same question key by key: the answer has to agree with KeysOf for every
            // holder. The key's name is passed in lower case, k1 for K1, so it must be found
            // without regard to case.
            EXPECT_EQ(IsConstraintInKeyList(&oIndex, oProbe.get(), LowerCase(h.m_wsKey)), bHeld) << WideToUtf8(h.m_wsKey);
        }
    }
    // The unnamed table finds nothing, not even the key that the list holds for it, because a
    // table without a name equals none, itself included.
    EXPECT_TRUE(oIndex.KeysOf(oUnnamed.get()).empty());
    // Callers without a key list may pass null: the answer is then that the key isn't in it.
    EXPECT_FALSE(IsConstraintInKeyList(nullptr, aTables.front().get(), u"K1"));
}

}  // namespace
}  // namespace qv
