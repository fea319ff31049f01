// Every column every catalog query of the console program names is one SQL Server documents
// for its view (tests/data/catalog-views.txt, with the documentation page of each view): a
// misspelt or invented column fails here, not on a customer's server.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "QVCatalogViews.h"
#include "QVDravikProgram.h"
#include "QVDravikScripter.h"

using namespace qv;

namespace {

using namespace qv::test;

TEST(CatalogColumns, EveryColumnOfEveryCatalogQueryIsDocumented) {
    const std::map<std::string, TCatalogView> aViews = ReadCatalogViews();
    ASSERT_GT(aViews.size(), 20u) << "tests/data/catalog-views.txt is missing or empty";
    for (const auto& [sName, oView] : aViews) {
        EXPECT_FALSE(oView.m_sPage.empty()) << sName << " names no documentation page";
        if (!oView.m_sInherits.empty()) {
            EXPECT_TRUE(aViews.count(oView.m_sInherits)) << sName << " inherits an unknown view";
        }
        for (const auto& [sColumn, sType] : oView.m_aColumns) EXPECT_FALSE(sType.empty()) << sName << "." << sColumn << " has no type";
    }
    std::vector<std::pair<std::string, std::string>> aQueries;
    for (const TQVCatalogQuery& q : DravikCatalogQueries()) aQueries.emplace_back(WideToUtf8(q.m_wsName), WideToUtf8(q.m_wsText));
    aQueries.emplace_back("scripting rights", WideToUtf8(c_wsScriptingRightsQuery));
    const std::regex oReference(R"(\b([A-Za-z_]\w*)\.([A-Za-z_]\w*)\b)");
    int iChecked = 0;
    for (const auto& [sQuery, sText] : aQueries) {
        const std::map<std::string, std::string> aAliases = CatalogQueryAliases(sText);
        for (const auto& [sAlias, sView] : aAliases)
            EXPECT_TRUE(aViews.count(sView)) << sQuery << ": view " << sView << " is not in the documented views";
        for (std::sregex_iterator it(sText.begin(), sText.end(), oReference), end; it != end; ++it) {
            const std::string sAlias = LowerAscii((*it)[1]), sColumn = LowerAscii((*it)[2]);
            if (sAlias == "sys") continue;
            const auto itAlias = aAliases.find(sAlias);
            if (itAlias == aAliases.end()) {
                ADD_FAILURE() << sQuery << ": " << sAlias << "." << sColumn << " names no view of the query";
                continue;
            }
            EXPECT_FALSE(CatalogColumnType(aViews, itAlias->second, sColumn).empty())
                << sQuery << ": " << itAlias->second << " has no documented column " << sColumn << " (page "
                << aViews.at(itAlias->second).m_sPage << ")";
            ++iChecked;
        }
    }
    EXPECT_GT(iChecked, 100) << "the queries' column references were not found";
}

// The stand-in server answers each catalog query with the columns SQL Server would send: each
// result column's type follows from its view's documented column or its expression.
TEST(CatalogColumns, EveryResultColumnHasTheTypeTheServerSends) {
    for (const TQVCatalogQuery& q : DravikCatalogQueries()) {
        const std::string sText = WideToUtf8(q.m_wsText);
        EXPECT_NO_THROW(CatalogQueryColumns(sText)) << WideToUtf8(q.m_wsName);
    }
    // What the types are read from: a view's column, CONVERT, the name functions.
    const struct {
        const char* m_sQuery;
        const char* m_sColumns;
    } aCases[] = {
        {"SELECT o.object_id, o.type, SCHEMA_NAME(o.schema_id) AS schema_name FROM sys.objects AS o",
         "@columns object_id:int|type:char(2)|schema_name:sysname\n"},
        {"SELECT CONVERT(nvarchar(40), ic.seed_value) AS seed_value, t.name AS table_name FROM sys.identity_columns AS ic "
         "INNER JOIN sys.tables AS t ON t.object_id = ic.object_id",
         "@columns seed_value:nvarchar(40)|table_name:sysname\n"},
    };
    for (const auto& c : aCases) EXPECT_EQ(CatalogColumnsLine(c.m_sQuery), c.m_sColumns) << c.m_sQuery;
    for (const char* sWrong : {"SELECT o.objectid FROM sys.objects AS o", "SELECT x.name FROM sys.objects AS o",
                               "SELECT LEN(o.name) AS n FROM sys.objects AS o"})
        EXPECT_THROW(CatalogQueryColumns(sWrong), std::runtime_error) << sWrong;
}

}  // namespace
