// The catalog views SQL Server documents (tests/data/catalog-views.txt: each view's page and
// columns with their types), and the columns a catalog query selects from them: the name the
// result gives each column and the type SQL Server sends it in. The stand-in server answers
// the catalog queries with these names and types, so a query that names a column its view
// does not have, or reads a value in another type than the server sends, fails its test.
#pragma once
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {

struct TCatalogView {
    std::string m_sPage;
    std::string m_sInherits;
    std::map<std::string, std::string> m_aColumns;  // lower-case name -> documented type
};

inline std::string LowerAscii(std::string p_s) {
    for (char& c : p_s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return p_s;
}

// The documented views by lower-case name ("sys.objects"). A column line without its type
// is kept with an empty type (the file's own test names it).
inline std::map<std::string, TCatalogView> ReadCatalogViews() {
    std::map<std::string, TCatalogView> aViews;
    std::ifstream oFile(std::string(QV_TEST_DATA_DIR) + "/catalog-views.txt");
    TCatalogView* pView = nullptr;
    for (std::string sLine; std::getline(oFile, sLine);) {
        if (sLine.empty() || sLine[0] == '#') continue;
        std::istringstream oFields(sLine);
        std::string sFirst, sSecond, sThird;
        oFields >> sFirst >> sSecond >> sThird;
        if (sFirst == "view") {
            pView = &aViews[LowerAscii(sSecond)];
            pView->m_sPage = sThird;
        } else if (sFirst == "inherits" && pView) {
            pView->m_sInherits = LowerAscii(sSecond);
        } else if (pView) {
            pView->m_aColumns[LowerAscii(sFirst)] = sSecond;
        }
    }
    return aViews;
}

// The documented type of a view's column, the columns it inherits included; empty when the
// view has no such column.
inline std::string CatalogColumnType(const std::map<std::string, TCatalogView>& p_aViews, const std::string& p_sView,
                                     const std::string& p_sColumn) {
    for (std::string sView = LowerAscii(p_sView); !sView.empty();) {
        const auto it = p_aViews.find(sView);
        if (it == p_aViews.end()) break;
        if (const auto itColumn = it->second.m_aColumns.find(LowerAscii(p_sColumn)); itColumn != it->second.m_aColumns.end())
            return itColumn->second;
        sView = it->second.m_sInherits;
    }
    return std::string();
}

// The views a query reads, by their alias: "FROM sys.objects AS o" gives o -> sys.objects.
inline std::map<std::string, std::string> CatalogQueryAliases(const std::string& p_sQuery) {
    static const std::regex c_oSource(R"(\b(?:FROM|JOIN)\s+sys\.(\w+)\s+(?:AS\s+)?(\w+))", std::regex::icase);
    std::map<std::string, std::string> aAliases;
    for (std::sregex_iterator it(p_sQuery.begin(), p_sQuery.end(), c_oSource), end; it != end; ++it)
        aAliases[LowerAscii((*it)[2])] = "sys." + LowerAscii((*it)[1]);
    return aAliases;
}

struct TCatalogQueryColumn {
    std::string m_sName, m_sType;
};

// The columns of a catalog query's result in order: the alias after AS, else the column's own
// name; the type of a view's column as documented, of CONVERT(type, ...) its type (of a CASE,
// that of the CONVERT its first THEN gives), of SCHEMA_NAME and USER_NAME sysname, of OBJECTPROPERTY int. A column whose type cannot be
// told (an undocumented column, another expression) throws, naming it.
inline std::vector<TCatalogQueryColumn> CatalogQueryColumns(const std::string& p_sQuery) {
    static const std::map<std::string, TCatalogView> c_aViews = ReadCatalogViews();
    if (c_aViews.empty()) throw std::runtime_error("tests/data/catalog-views.txt is missing or empty");
    const std::map<std::string, std::string> aAliases = CatalogQueryAliases(p_sQuery);
    std::size_t iStart = p_sQuery.find("SELECT ");
    if (iStart == std::string::npos) throw std::runtime_error("not a SELECT: " + p_sQuery);
    iStart += 7;
    if (p_sQuery.compare(iStart, 9, "DISTINCT ") == 0) iStart += 9;
    std::vector<TCatalogQueryColumn> aColumns;
    auto Take = [&](std::string p_sItem) {
        p_sItem.erase(0, p_sItem.find_first_not_of(' '));
        p_sItem.erase(p_sItem.find_last_not_of(' ') + 1);
        std::string sExpression = p_sItem, sName;
        const std::size_t iAs = p_sItem.rfind(" AS ");
        if (iAs != std::string::npos && p_sItem.find(')', iAs) == std::string::npos) {
            sExpression = p_sItem.substr(0, iAs);
            sName = p_sItem.substr(iAs + 4);
        }
        static const std::regex c_oColumn(R"(^(\w+)\.(\w+)$)");
        static const std::regex c_oConvert(R"(^(?:CASE\b.*?\bTHEN\s+)?CONVERT\(\s*(\w+(?:\(\w+\))?)\s*,)",
                                           std::regex::icase);
        static const std::regex c_oName(R"(^(?:SCHEMA_NAME|USER_NAME)\()", std::regex::icase);
        static const std::regex c_oProperty(R"(^OBJECTPROPERTY\()", std::regex::icase);
        std::smatch m;
        std::string sType;
        if (std::regex_match(sExpression, m, c_oColumn)) {
            const auto it = aAliases.find(LowerAscii(m[1]));
            if (it == aAliases.end()) throw std::runtime_error(sExpression + " names no view of the query");
            sType = CatalogColumnType(c_aViews, it->second, m[2]);
            if (sType.empty()) throw std::runtime_error(it->second + " has no documented column " + std::string(m[2]));
            if (sName.empty()) sName = m[2];
        } else if (std::regex_search(sExpression, m, c_oConvert)) {
            sType = LowerAscii(m[1]);
        } else if (std::regex_search(sExpression, c_oName)) {
            sType = "sysname";
        } else if (std::regex_search(sExpression, c_oProperty)) {
            sType = "int";
        }
        if (sType.empty() || sName.empty()) throw std::runtime_error("the type of \"" + p_sItem + "\" is not known");
        aColumns.push_back({sName, sType});
    };
    std::string sItem;
    int iDepth = 0;
    for (std::size_t i = iStart; i < p_sQuery.size(); ++i) {
        const char c = p_sQuery[i];
        if (iDepth == 0 && p_sQuery.compare(i, 6, " FROM ") == 0) break;
        if (c == '(') ++iDepth;
        if (c == ')') --iDepth;
        if (c == ',' && iDepth == 0) {
            Take(sItem);
            sItem.clear();
        } else {
            sItem += c;
        }
    }
    if (iDepth != 0 || sItem.empty()) throw std::runtime_error("unbalanced select list: " + p_sQuery);
    Take(sItem);
    return aColumns;
}

// "@columns name:type|..." of a catalog query's result, as the stand-in server's fixtures
// write it.
inline std::string CatalogColumnsLine(const std::string& p_sQuery) {
    std::string s = "@columns ";
    const std::vector<TCatalogQueryColumn> aColumns = CatalogQueryColumns(p_sQuery);
    for (std::size_t i = 0; i < aColumns.size(); ++i) s += (i ? "|" : "") + aColumns[i].m_sName + ":" + aColumns[i].m_sType;
    return s + "\n";
}

}  // namespace qv::test
