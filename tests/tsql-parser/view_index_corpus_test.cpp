// The public sample databases: every view and every index that their scripts create is in
// the model after parsing, each index on the table or view its statement names.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

std::string Unquoted(std::string p_sName) {
    std::string sResult;
    for (char c : p_sName)
        if (c != '[' && c != ']' && c != '"')
            sResult += c;
    return sResult;
}

// The names that the script's CREATE VIEW and CREATE ... INDEX lines give (full-text
// indexes have none), read from the text itself.
void ScriptNames(const std::string& p_sText, std::set<std::string>& p_oViews,
                 std::vector<std::pair<std::string, std::string>>& p_oIndexes) {
    // A dotted name whose parts may be bracketed or double-quoted, with blanks inside.
    static const std::string c_sPart = R"((?:\[[^\]]*\]|"[^"]*"|[^\s.(\["]+))";
    static const std::string c_sName = "((?:" + c_sPart + "\\.)*" + c_sPart + ")";
    static const std::regex c_oView(R"(^\s*CREATE\s+VIEW\s+)" + c_sName, std::regex::icase);
    static const std::regex c_oIndex(
        R"(^\s*CREATE\s+(UNIQUE\s+)?(CLUSTERED\s+|NONCLUSTERED\s+)?(PRIMARY\s+)?(XML\s+)?INDEX\s+)" + c_sName,
        std::regex::icase);
    std::istringstream oLines(p_sText);
    std::string sLine;
    while (std::getline(oLines, sLine)) {
        std::smatch oMatch;
        if (std::regex_search(sLine, oMatch, c_oView)) {
            std::string sName = Unquoted(oMatch[1].str());
            p_oViews.insert(sName.substr(sName.rfind('.') + 1));  // no name here holds a dot
        } else if (std::regex_search(sLine, oMatch, c_oIndex)) {
            std::string sName = Unquoted(oMatch[5].str());
            if (UpperCase(Utf8ToWide(sName)) != u"ON")
                p_oIndexes.emplace_back(sName, sLine);
        }
    }
}

bool HasConstraint(const TQVSQLTableViewBase* p_oObject, const std::string& p_sName) {
    for (const auto& oConstraint : p_oObject->Constraints())
        if (SameText(oConstraint->NameAsWideString(), Utf8ToWide(p_sName)) &&
            (oConstraint->ConstraintType() == dbctIndex || oConstraint->ConstraintType() == dbctXmlIndex))
            return true;
    return false;
}

void ExpectViewsAndIndexes(const char* p_sFile, size_t p_iMinViews, size_t p_iMinIndexes) {
    std::string sText = ReadBytes(CorpusFile(p_sFile));
    std::set<std::string> oViews;
    std::vector<std::pair<std::string, std::string>> oIndexes;
    ScriptNames(sText, oViews, oIndexes);
    // The scan itself must have found the statements it looks for.
    EXPECT_GE(oViews.size(), p_iMinViews);
    EXPECT_GE(oIndexes.size(), p_iMinIndexes);

    ParsedScript oScript = ParseScriptFile(CorpusFile(p_sFile));
    for (const std::string& sView : oViews) {
        bool bFound = false;
        for (const auto& oView : oScript.m_oStructure->Views())
            bFound = bFound || SameText(oView->Name()->ObjectNameAsWideString(), Utf8ToWide(sView));
        EXPECT_TRUE(bFound) << p_sFile << ": view " << sView;
    }
    for (const auto& [sIndex, sLine] : oIndexes) {
        bool bFound = false;
        for (const auto& oTable : oScript.m_oStructure->Tables())
            bFound = bFound || HasConstraint(oTable.get(), sIndex);
        for (const auto& oView : oScript.m_oStructure->Views())
            bFound = bFound || HasConstraint(oView.get(), sIndex);
        EXPECT_TRUE(bFound) << p_sFile << ": index " << sIndex << " of: " << sLine;
    }
    for (const std::string& sMessage : oScript.m_oMessages)
        EXPECT_EQ(sMessage.find("REFERRED TO BY CREATE"), std::string::npos) << p_sFile << ": " << sMessage;
}

TEST(ViewIndexCorpus, Northwind) {
    QV_REQUIRE_CORPUS();
    ExpectViewsAndIndexes("instnwnd.sql", 16, 20);
}

TEST(ViewIndexCorpus, AdventureWorks) {
    QV_REQUIRE_CORPUS();
    ExpectViewsAndIndexes("instawdb.sql", 20, 90);
}

}  // namespace
}  // namespace qv::test
