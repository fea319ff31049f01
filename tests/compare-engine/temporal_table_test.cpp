// A system-versioned table cannot be dropped or replaced while its versioning is on: the
// change script turns it off first and, for a rebuilt table, on again once the new table
// has its rows and its primary key.
#include <gtest/gtest.h>

#include "QVKRV_TransformTable.h"
#include "TransformTableScripts.h"

namespace qv {
namespace {

using test::IndexOf;
using test::LoadSql;
using test::TableOf;

const char* const c_sTemporal =
    "CREATE TABLE [dbo].[T] ([Id] [%t] NOT NULL, [Name] [varchar](%s) NULL,\r\n"
    " [S] [datetime2](7) GENERATED ALWAYS AS ROW START NOT NULL,\r\n"
    " [E] [datetime2](7) GENERATED ALWAYS AS ROW END NOT NULL,\r\n"
    " CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([Id] ASC), PERIOD FOR SYSTEM_TIME ([S], [E]))\r\n"
    " WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[H]))\r\nGO\r\n";

std::string Temporal(const char* p_sSize, const char* p_sKeyType = "int") {
    std::string s = c_sTemporal;
    s.replace(s.find("%s"), 2, p_sSize);
    s.replace(s.find("%t"), 2, p_sKeyType);
    return s;
}

void TableScript(const TQVSQLTable* p_pSource, const TQVSQLTable* p_pTarget, bool& p_bRebuilt, TQVSQLStatements& p_oSQL) {
    bool bConvert = false;
    TSQLScripter oScripter(sv2005OrNewer);
    GetSingleTableTransformSQL(p_pSource, p_pTarget, &oScripter, p_bRebuilt, TSourceTargetName(), nullptr, bConvert, p_oSQL, false);
}

const char* const c_sOff =
    "IF EXISTS (SELECT * FROM sys.tables WHERE object_id = object_id(N'[dbo].[T]') AND temporal_type = 2) "
    "ALTER TABLE [dbo].[T] SET (SYSTEM_VERSIONING = OFF)";

TEST(TemporalTable, DropTurnsVersioningOffFirst) {
    auto oTarget = LoadSql(Temporal("20"));
    bool bDropped = false;
    TQVSQLStatements oSQL;
    TableScript(nullptr, TableOf(*oTarget, u"T"), bDropped, oSQL);
    // As the whole script takes the drops of the tables only the target has.
    TQVSQLStatements oAll, oDrops;
    oAll.AddStatements(oSQL);
    oDrops.BuildDropSQL(oAll);
    const auto aLines = test::Lines(oDrops);
    const int iOff = IndexOf(aLines, c_sOff);
    ASSERT_GE(iOff, 0) << test::Text(oDrops);
    EXPECT_GT(IndexOf(aLines, "DROP TABLE [dbo].[T]"), iOff) << test::Text(oDrops);
}

// The new table is created without versioning (the old one still holds the history table),
// its rows are copied with their period columns' values (the period dropped for the copy and
// added again), and versioning comes back after the primary key.
TEST(TemporalTable, RebuildTurnsVersioningOffAndOnAgain) {
    // The key's type changes: a column changed in place would not do.
    auto oSource = LoadSql(Temporal("10", "bigint"));
    auto oTarget = LoadSql(Temporal("20"));
    bool bRebuilt = false;
    TQVSQLStatements oSQL;
    TableScript(TableOf(*oSource, u"T"), TableOf(*oTarget, u"T"), bRebuilt, oSQL);
    ASSERT_TRUE(bRebuilt);
    const auto aLines = test::Lines(oSQL);
    const std::string sText = test::Text(oSQL);
    const int iOff = IndexOf(aLines, c_sOff);
    const int iCreate = IndexOf(aLines, "CREATE TABLE [dbo].[qvtmp_T]");
    const int iCopy = IndexOf(aLines, "INSERT INTO [dbo].[qvtmp_T] ([Id],[Name],[S],[E]) SELECT CAST([Id] AS [bigint]),");
    const int iKey = IndexOf(aLines, "ALTER TABLE [dbo].[T] ADD CONSTRAINT [PK_T] PRIMARY KEY");
    const int iOn = IndexOf(aLines, "ALTER TABLE [dbo].[T] SET (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[H]))");
    ASSERT_GE(iOff, 0) << sText;
    EXPECT_GT(iCreate, iOff) << sText;
    EXPECT_GT(iCopy, iCreate) << sText;
    EXPECT_GT(iKey, iCopy) << sText;
    EXPECT_GT(iOn, iKey) << sText;
    const std::size_t iCreateAt = sText.find("CREATE TABLE [dbo].[qvtmp_T]");
    const std::size_t iCopyAt = sText.find("INSERT INTO", iCreateAt);
    ASSERT_NE(iCopyAt, std::string::npos) << sText;
    EXPECT_EQ(sText.substr(iCreateAt, iCopyAt - iCreateAt).find("SYSTEM_VERSIONING"), std::string::npos)
        << "the new table is created without versioning\n"
        << sText;
    EXPECT_NE(sText.find("PERIOD FOR SYSTEM_TIME ([S], [E]))"), std::string::npos) << sText;
}

// A column of a system-versioned table whose type or size changes, and that no key, index,
// default or computed column uses, is changed in place: the server carries ALTER COLUMN to
// the history table, and the rows keep their period values. Both directions.
TEST(TemporalTable, ColumnChangesInPlace) {
    const struct {
        const char* m_sSource;
        const char* m_sTarget;
        const char* m_sAlter;
    } aCases[] = {{"20", "10", "ALTER TABLE [dbo].[T] ALTER COLUMN [Name] [varchar] (20) NULL"},
                  {"10", "20", "ALTER TABLE [dbo].[T] ALTER COLUMN [Name] [varchar] (10) NULL"}};
    for (const auto& c : aCases) {
        auto oSource = LoadSql(Temporal(c.m_sSource));
        auto oTarget = LoadSql(Temporal(c.m_sTarget));
        bool bRebuilt = true;
        TQVSQLStatements oSQL;
        TableScript(TableOf(*oSource, u"T"), TableOf(*oTarget, u"T"), bRebuilt, oSQL);
        const std::string sText = test::Text(oSQL);
        EXPECT_FALSE(bRebuilt) << sText;
        EXPECT_EQ(test::Lines(oSQL).size(), 1u) << sText;
        EXPECT_NE(sText.find(c.m_sAlter), std::string::npos) << sText;
        EXPECT_EQ(sText.find("qvtmp_"), std::string::npos) << sText;
    }
}

// A new system-versioned table is created with its primary key inside the CREATE: the server
// turns versioning on only for a table that has one.
TEST(TemporalTable, NewTableHasItsKeyInside) {
    auto oSource = LoadSql(Temporal("10"));
    bool bDropped = false;
    TQVSQLStatements oSQL;
    TableScript(TableOf(*oSource, u"T"), nullptr, bDropped, oSQL);
    const std::string sText = test::Text(oSQL);
    EXPECT_NE(sText.find("  CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED  ([Id] ASC),\n  PERIOD FOR SYSTEM_TIME ([S], [E]))\n"
                         " WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[H]))"),
              std::string::npos)
        << sText;
    EXPECT_EQ(sText.find("ADD CONSTRAINT [PK_T]"), std::string::npos) << sText;
}

}  // namespace
}  // namespace qv
