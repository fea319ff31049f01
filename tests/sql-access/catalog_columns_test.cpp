// Every column every catalog query of the console program names is one SQL Server documents
// for its view (tests/data/catalog-views.txt, with the documentation page of each view): a
// misspelt or invented column fails here, not on a customer's server.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "QVDravikProgram.h"
#include "QVDravikScripter.h"

using namespace qv;

namespace {

struct TView {
    std::string m_sPage;
    std::string m_sInherits;
    std::set<std::string> m_aColumns;
};

std::map<std::string, TView> ReadViews() {
    std::map<std::string, TView> aViews;
    std::ifstream oFile(std::string(QV_TEST_DATA_DIR) + "/catalog-views.txt");
    std::string sLine;
    TView* pView = nullptr;
    while (std::getline(oFile, sLine)) {
        if (sLine.empty() || sLine[0] == '#') continue;
        std::istringstream oFields(sLine);
        std::string sFirst, sSecond, sThird;
        oFields >> sFirst >> sSecond >> sThird;
        if (sFirst == "view") {
            pView = &aViews[sSecond];
            pView->m_sPage = sThird;
        } else if (sFirst == "inherits" && pView) {
            pView->m_sInherits = sSecond;
        } else if (pView) {
            EXPECT_FALSE(sSecond.empty()) << "a column without its type: " << sLine;
            pView->m_aColumns.insert(sFirst);
        }
    }
    return aViews;
}

// The view's columns with those it inherits.
std::set<std::string> ColumnsOf(const std::map<std::string, TView>& p_aViews, const std::string& p_sView) {
    std::set<std::string> aColumns;
    for (std::string sView = p_sView; !sView.empty();) {
        const auto it = p_aViews.find(sView);
        if (it == p_aViews.end()) break;
        aColumns.insert(it->second.m_aColumns.begin(), it->second.m_aColumns.end());
        sView = it->second.m_sInherits;
    }
    return aColumns;
}

std::string Lower(std::string p_s) {
    for (char& c : p_s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return p_s;
}

TEST(CatalogColumns, EveryColumnOfEveryCatalogQueryIsDocumented) {
    const std::map<std::string, TView> aViews = ReadViews();
    ASSERT_GT(aViews.size(), 20u) << "tests/data/catalog-views.txt is missing or empty";
    for (const auto& [sName, oView] : aViews) {
        EXPECT_FALSE(oView.m_sPage.empty()) << sName << " names no documentation page";
        if (!oView.m_sInherits.empty()) EXPECT_TRUE(aViews.count(oView.m_sInherits)) << sName << " inherits an unknown view";
    }
    std::vector<std::pair<std::string, std::string>> aQueries;
    for (const TQVCatalogQuery& q : DravikCatalogQueries()) aQueries.emplace_back(WideToUtf8(q.m_wsName), WideToUtf8(q.m_wsText));
    aQueries.emplace_back("scripting rights", WideToUtf8(c_wsScriptingRightsQuery));
    const std::regex oSource(R"(\b(?:FROM|JOIN)\s+sys\.(\w+)\s+(?:AS\s+)?(\w+))", std::regex::icase);
    const std::regex oReference(R"(\b([A-Za-z_]\w*)\.([A-Za-z_]\w*)\b)");
    int iChecked = 0;
    for (const auto& [sQuery, sText] : aQueries) {
        std::map<std::string, std::string> aAliases;  // alias -> view
        for (std::sregex_iterator it(sText.begin(), sText.end(), oSource), end; it != end; ++it) {
            const std::string sView = "sys." + Lower((*it)[1]);
            EXPECT_TRUE(aViews.count(sView)) << sQuery << ": view " << sView << " is not in the documented views";
            aAliases[Lower((*it)[2])] = sView;
        }
        for (std::sregex_iterator it(sText.begin(), sText.end(), oReference), end; it != end; ++it) {
            const std::string sAlias = Lower((*it)[1]), sColumn = Lower((*it)[2]);
            if (sAlias == "sys") continue;
            const auto itAlias = aAliases.find(sAlias);
            if (itAlias == aAliases.end()) {
                ADD_FAILURE() << sQuery << ": " << sAlias << "." << sColumn << " names no view of the query";
                continue;
            }
            EXPECT_TRUE(ColumnsOf(aViews, itAlias->second).count(sColumn))
                << sQuery << ": " << itAlias->second << " has no documented column " << sColumn << " (page "
                << aViews.at(itAlias->second).m_sPage << ")";
            ++iChecked;
        }
    }
    EXPECT_GT(iChecked, 100) << "the queries' column references were not found";
}

}  // namespace
