// Table change scripts: DROP, CREATE, the rebuild decision and the rebuild with its data copy.
#include "QVKRV_TransformTable.h"

#include <gtest/gtest.h>

#include "QVCommonExceptions.h"
#include "QVKRV_TransformErrors.h"
#include "QVKRV_ColumnConversion.h"
#include "TransformTableScripts.h"

namespace qv {
namespace {

using test::DropFollowsCopy;
using test::IndexOf;
using test::Lines;
using test::LoadSql;
using test::TableOf;

struct Pair {
    std::unique_ptr<test::LoadedSide> m_oSource;
    std::unique_ptr<test::LoadedSide> m_oTarget;
    TQVSQLTable* Source() const { return TableOf(*m_oSource, u"T"); }
    TQVSQLTable* Target() const { return TableOf(*m_oTarget, u"T"); }
};

Pair LoadPair(const std::string& p_sSource, const std::string& p_sTarget) {
    return {LoadSql(p_sSource), LoadSql(p_sTarget)};
}

struct Result {
    TQVSQLStatements m_oSQL;
    bool m_bDrop = false;
    bool m_bConvert = false;
};

std::unique_ptr<Result> Transform(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                                  bool p_bDoNotPreserve = false) {
    auto oResult = std::make_unique<Result>();
    TSQLScripter oScripter(sv2005OrNewer);
    GetSingleTableTransformSQL(p_oSource, p_oTarget, &oScripter, oResult->m_bDrop, nullptr, nullptr,
                               oResult->m_bConvert, oResult->m_oSQL, p_bDoNotPreserve);
    return oResult;
}

TEST(TableTransform, SourceMissingDropsTheTargetInOneBatch) {
    auto oTarget = LoadSql("CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n");
    auto oResult = Transform(nullptr, TableOf(*oTarget, u"T"));
    ASSERT_EQ(oResult->m_oSQL.BatchCount(), 1);
    ASSERT_EQ(oResult->m_oSQL.Count(), 1);
    EXPECT_EQ(WideToUtf8(oResult->m_oSQL.Items(0)), "DROP TABLE [dbo].[T]");
    EXPECT_EQ(oResult->m_oSQL.ItemInfo(0)->StatementType(), sstDrop);
    EXPECT_TRUE(oResult->m_bDrop);
}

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
    ASSERT_GE(oLines.size(), oExpected.size());
    for (size_t i = 0; i < oExpected.size(); ++i) {
        EXPECT_EQ(oLines[i].m_sText, oExpected[i].first) << i;
        EXPECT_EQ(oLines[i].m_kType, oExpected[i].second) << i;
    }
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
        {"uniqueidentifier", "[uniqueidentifier]"},
        {"datetime2(3)", "[datetime2] (3)"},
        {"DEC(5,2)", "DEC (5,2)"},
        {"double precision", "DOUBLE PRECISION"},
        {"CHARACTER VARYING(8)", "CHARACTER VARYING (8)"},
        {"sql_variant", "[sql_variant]"},
        {"dbo.Phone", "[dbo].[Phone]"},
    };
    for (const auto& c : aCases) {
        auto oSource = LoadSql(std::string("CREATE TABLE [dbo].[T] (a ") + c.m_sWritten + " NULL)\nGO\n");
        auto oResult = Transform(TableOf(*oSource, u"T"), nullptr);
        const std::string sText = test::Text(oResult->m_oSQL);
        EXPECT_NE(sText.find(std::string(" ([a] ") + c.m_sScripted + " NULL)"), std::string::npos)
            << c.m_sWritten << "\n" << sText;
    }
    // Every catalog name is a keyword the parser reads back as the same type.
    for (int k = 0; k <= dbftTime; ++k) {
        const auto kType = static_cast<TQVSQLVarType>(k);
        const WideString wsName = SQLVarTypeToCatalogName(kType);
        if (!wsName.empty()) {
            EXPECT_EQ(StringToSQLVarType(u"", wsName), kType) << WideToUtf8(wsName);
        }
    }
}

TEST(TableTransform, NullableColumnAtTheEndIsOneAlter) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(5) NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n");
    EXPECT_FALSE(TableRequiresRebuild(oPair.Source(), oPair.Target()));
    auto oResult = Transform(oPair.Source(), oPair.Target());
    ASSERT_EQ(oResult->m_oSQL.BatchCount(), 1);
    ASSERT_EQ(oResult->m_oSQL.Count(), 1);
    EXPECT_EQ(WideToUtf8(oResult->m_oSQL.Items(0)), "ALTER TABLE [dbo].[T] ADD [b] [varchar] (5) NULL");
    EXPECT_EQ(oResult->m_oSQL.ItemInfo(0)->StatementType(), sstAlterAppend);
    EXPECT_EQ(test::Text(oResult->m_oSQL).find("DROP TABLE"), std::string::npos);
    EXPECT_FALSE(oResult->m_bDrop);
}

TEST(TableTransform, RebuildDecision) {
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
    };
    for (const Case& c : aCases) {
        Pair oPair = LoadPair(std::string("CREATE TABLE [dbo].[T] (") + c.m_sSource + ")\nGO\n",
                              std::string("CREATE TABLE [dbo].[T] (") + c.m_sTarget + ")\nGO\n");
        EXPECT_EQ(TableRequiresRebuild(oPair.Source(), oPair.Target()), c.m_bRebuild) << c.m_sWhy;
    }
}

TEST(TableTransform, FileGroupsDifferingInCaseOnlyNeedNoRebuild) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a int NULL) ON [primary]\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NULL) ON [PRIMARY]\nGO\n");
    AppOptions().SetIncludeFileGroupsInTransform(true);
    AppOptions().SetIncludeFileGroupsInCompare(true);
    EXPECT_FALSE(TableRequiresRebuild(oPair.Source(), oPair.Target()));
    oPair.Source()->SetDeviceAsWideString(u"OTHER");
    EXPECT_TRUE(TableRequiresRebuild(oPair.Source(), oPair.Target()));
    AppOptions().SetIncludeFileGroupsInTransform(false);
    AppOptions().SetIncludeFileGroupsInCompare(false);
}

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
    EXPECT_EQ(oLines[iCopy].m_sText,
              "EXEC(N'INSERT INTO [dbo].[qvtmp_T] ([a],[b c],[d]) SELECT CAST([a] AS [bigint]),[b c],[d] "
              "FROM [dbo].[T] WITH (TABLOCKX)')");
    const int iDrop = IndexOf(oLines, "DROP TABLE [dbo].[T]");
    ASSERT_NE(iDrop, -1);
    EXPECT_EQ(oLines[iDrop].m_sText,
              "IF @@TRANCOUNT > 0 AND object_id(N'[dbo].[qvtmp_T]') IS NOT NULL DROP TABLE [dbo].[T]");
    const int iRename = IndexOf(oLines, "sp_rename");
    ASSERT_GT(iRename, iDrop);
    EXPECT_EQ(oLines[iRename].m_sText, "IF @@TRANCOUNT > 0 EXECUTE sp_rename N'qvtmp_T', N'T'");
    EXPECT_GT(IndexOf(oLines, "COMMIT TRANSACTION"), iRename);
    EXPECT_EQ(IndexOf(oLines, "UPDATE "), -1) << "the old table is never changed";
}

TEST(TableTransform, ShorterStringWarnsAndKeepsDefaultsAndChecksIntact) {
    const std::string sTail =
        " NULL CONSTRAINT DF_T_b DEFAULT ('50%'' off'),\n"
        "  CONSTRAINT CK_T_b CHECK (b LIKE '%''%'))\nGO\n";
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(10)" + sTail,
                          "CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(50)" + sTail);
    auto oResult = Transform(oPair.Source(), oPair.Target());
    EXPECT_TRUE(oResult->m_bConvert);
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
    const std::string sText = test::Text(oResult->m_oSQL);
    EXPECT_NE(sText.find("CONSTRAINT [DF_T_b] DEFAULT '50%'' off' FOR [b]"), std::string::npos) << sText;
    EXPECT_NE(sText.find("CHECK (b LIKE '%''%')"), std::string::npos) << sText;
}

TEST(TableTransform, ConvertWarningFollowsTheTypeChange) {
    struct Case {
        const char* m_sNew;
        const char* m_sOld;
        bool m_bWarning;
    } const aCases[] = {
        {"datetime", "int", false},       {"int", "varbinary(10)", true},  {"varchar(10)", "nvarchar(10)", true},
        {"smallint", "int", true},        {"decimal(10,1)", "decimal(10,2)", true},
        {"decimal(12,2)", "int", false},  {"int", "float", true},          {"varchar(100)", "text", true},
        {"varchar(max)", "text", false},  {"nvarchar(20)", "varchar(20)", false},
        {"datetime2(3)", "datetime2(7)", true},
    };
    for (const Case& c : aCases) {
        Pair oPair = LoadPair(std::string("CREATE TABLE [dbo].[T] (a ") + c.m_sNew + " NULL)\nGO\n",
                              std::string("CREATE TABLE [dbo].[T] (a ") + c.m_sOld + " NULL)\nGO\n");
        auto oResult = Transform(oPair.Source(), oPair.Target());
        EXPECT_EQ(oResult->m_bConvert, c.m_bWarning) << c.m_sOld << " -> " << c.m_sNew;
    }
}

TEST(TableTransform, CanConvertFieldTypeRules) {
    struct Case {
        TQVSQLVarType m_kNew, m_kOld;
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

TEST(TableTransform, ColumnBecomingNotNullIsFilledInTheCopy) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(5) NOT NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NOT NULL, b varchar(5) NULL)\nGO\n");
    TSQLScripter oScripter(sv2005OrNewer);
    {
        TQVSQLStatements oSQL;
        bool bDrop = false, bConvert = false;
        try {
            GetSingleTableTransformSQL(oPair.Source(), oPair.Target(), &oScripter, bDrop, nullptr, nullptr, bConvert,
                                       oSQL, false);
            FAIL() << "no value for the column";
        } catch (const EQVInternalError& e) {
            EXPECT_EQ(e.Message(), u"Default for NOT NULL column wasn't supplied.");
        }
    }
    oPair.Source()->GetFieldByNameWide(u"b")->SetWorkingDefaultValue(Variant::Wide(u"'x''y'"));
    auto oResult = Transform(oPair.Source(), oPair.Target());
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    EXPECT_EQ(IndexOf(oLines, "UPDATE "), -1);
    EXPECT_NE(IndexOf(oLines, "SELECT [a],ISNULL([b], ''x''''y'') FROM"), -1) << test::Text(oResult->m_oSQL);
}

TEST(TableTransform, NewColumnsInTheCopy) {
    Pair oPair = LoadPair(
        "CREATE TABLE [dbo].[T] (ts timestamp, a int NOT NULL, id int IDENTITY(1,1) NOT NULL, n int NULL,"
        " w int NOT NULL, d int NOT NULL DEFAULT (7))\nGO\n",
        "CREATE TABLE [dbo].[T] (ts timestamp, a int NOT NULL)\nGO\n");
    TSQLScripter oScripter(sv2005OrNewer);
    TQVSQLStatements oSQL;
    bool bDrop = false, bConvert = false;
    try {
        GetSingleTableTransformSQL(oPair.Source(), oPair.Target(), &oScripter, bDrop, nullptr, nullptr, bConvert, oSQL,
                                   false);
        FAIL() << "w has no value";
    } catch (const EQVCopyOperation& e) {
        EXPECT_EQ(e.Message(), u"Unable to copy to temporary table because Non-Null field has no default value");
    }
    oPair.Source()->GetFieldByNameWide(u"w")->SetWorkingDefaultValue(Variant::Integer(3));
    auto oResult = Transform(oPair.Source(), oPair.Target());
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    // The timestamp is not copied and the new identity column numbers the rows itself.
    EXPECT_NE(IndexOf(oLines, "([a],[n],[w],[d]) SELECT [a],NULL,3,7 FROM"), -1) << test::Text(oResult->m_oSQL);
    EXPECT_EQ(IndexOf(oLines, "IDENTITY_INSERT"), -1);
}

TEST(TableTransform, CopiedIdentityValuesAreInsertedExplicitly) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (id int IDENTITY(1,1) NOT NULL, a bigint NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (id int IDENTITY(1,1) NOT NULL, a int NULL)\nGO\n");
    auto oResult = Transform(oPair.Source(), oPair.Target());
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    const int iOn = IndexOf(oLines, "SET IDENTITY_INSERT [dbo].[qvtmp_T] ON");
    const int iCopy = IndexOf(oLines, "EXEC(");
    const int iOff = IndexOf(oLines, "SET IDENTITY_INSERT [dbo].[qvtmp_T] OFF");
    ASSERT_NE(iOn, -1);
    EXPECT_LT(iOn, iCopy);
    ASSERT_GT(iOff, iCopy);
    EXPECT_LT(oLines[iCopy].m_iBatch, oLines[iOff].m_iBatch);
    EXPECT_NE(oLines[iCopy].m_sText.find("([id],[a])"), std::string::npos);
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL));
}

TEST(TableTransform, DoNotPreserveDataSaysSoAndCopiesNothing) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a bigint NOT NULL)\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n");
    auto oResult = Transform(oPair.Source(), oPair.Target(), true);
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    ASSERT_FALSE(oLines.empty());
    EXPECT_EQ(oLines[0].m_sText.rfind("-- The rows of [dbo].[T] are not preserved", 0), 0u);
    EXPECT_EQ(IndexOf(oLines, "EXEC("), -1);
    EXPECT_NE(IndexOf(oLines, "CREATE TABLE [dbo].[qvtmp_T]"), -1);
    EXPECT_LT(IndexOf(oLines, "DROP TABLE [dbo].[T]"), IndexOf(oLines, "sp_rename"));
    EXPECT_TRUE(DropFollowsCopy(oResult->m_oSQL, true));
}

TEST(TableTransform, RebuildStatementTypes) {
    Pair oPair = LoadPair("CREATE TABLE [dbo].[T] (a bigint NOT NULL CONSTRAINT DF_a DEFAULT (1))\nGO\n",
                          "CREATE TABLE [dbo].[T] (a int NOT NULL)\nGO\n");
    auto oResult = Transform(oPair.Source(), oPair.Target());
    const std::vector<test::ScriptLine> oLines = Lines(oResult->m_oSQL);
    const std::vector<std::pair<std::string, TQVSQLStatementType>> oExpected = {
        {"SET QUOTED_IDENTIFIER ON", sstInstructions},
        {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", sstInstructions},
        {"SET XACT_ABORT ON", sstInstructions},
        {"BEGIN TRANSACTION", sstTransferSetup},
        {"IF EXISTS(SELECT * FROM sysobjects WHERE name=N'qvtmp_T') DROP TABLE [dbo].[qvtmp_T]", sstTransferSetup},
        {"CREATE TABLE [dbo].[qvtmp_T]", sstTransferSetup},
        {" ([a] [bigint] NOT NULL)", sstTransferSetup},
        {"EXEC(", sstDataTransfer},
        {"IF @@TRANCOUNT > 0 AND", sstTransferCleanup},
        {"IF @@TRANCOUNT > 0 EXECUTE sp_rename", sstTransferCleanup},
        {"IF @@TRANCOUNT > 0 COMMIT TRANSACTION", sstTransferCleanup},
        {"ALTER TABLE [dbo].[T] ADD", sstAddConstraints},
        {"  CONSTRAINT [DF_a] DEFAULT 1 FOR [a]", sstAddConstraints},
    };
    ASSERT_EQ(oLines.size(), oExpected.size()) << test::Text(oResult->m_oSQL);
    for (size_t i = 0; i < oExpected.size(); ++i) {
        EXPECT_EQ(oLines[i].m_sText.rfind(oExpected[i].first, 0), 0u) << oLines[i].m_sText;
        EXPECT_EQ(oLines[i].m_kType, oExpected[i].second) << oLines[i].m_sText;
    }
}

TEST(TableTransform, UnknownSystemTypesKeepTheirArguments) {
    auto oSource = LoadSql("CREATE TABLE [dbo].[T] (a datetimeoffset(3) NULL, b time(2) NULL, c datetime2 NULL)\nGO\n");
    auto oResult = Transform(TableOf(*oSource, u"T"), nullptr);
    const std::string sText = test::Text(oResult->m_oSQL);
    EXPECT_NE(sText.find("[a] [datetimeoffset] (3) NULL"), std::string::npos) << sText;
    EXPECT_NE(sText.find("[b] [time] (2) NULL"), std::string::npos) << sText;
    EXPECT_NE(sText.find("[c] [datetime2] NULL"), std::string::npos) << sText;
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The CREATE TABLE the script writes reads back as the same table.
TEST(TableTransform, NewTableScriptReadsBackAsTheSameTable) {
    auto oSource = LoadSql(
        "CREATE TABLE [dbo].[T] (id int IDENTITY(10, 2) NOT NULL, n nvarchar(30) COLLATE Latin1_General_CS_AS NULL,"
        " p decimal(9,3) NOT NULL, t datetime2(4) NULL, o datetimeoffset(2) NULL, b varbinary(max) NULL)\nGO\n");
    auto oResult = Transform(TableOf(*oSource, u"T"), nullptr);
    auto oBack = LoadSql(test::Text(oResult->m_oSQL));
    TQVSQLTable* pBack = TableOf(*oBack, u"T");
    ASSERT_NE(pBack, nullptr);
    EXPECT_TRUE(TableOf(*oSource, u"T")->Equals(pBack)) << test::Text(oResult->m_oSQL);
    const TQVSQLField* pId = pBack->GetFieldByNameWide(u"id");
    ASSERT_NE(pId, nullptr);
    EXPECT_EQ(pId->IdentitySeed(), u"10");
    EXPECT_EQ(pId->IdentityIncrement(), u"2");
    EXPECT_EQ(pBack->GetFieldByNameWide(u"n")->CollateTypeAsWideString(), u"Latin1_General_CS_AS");
}

}  // namespace
}  // namespace qv
