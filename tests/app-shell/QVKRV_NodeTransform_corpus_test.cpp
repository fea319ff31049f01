// The full script of a sample script against an empty target, compared again with the
// sample, leaves no difference; every object the sample creates is created by the script,
// and the texts that hold literals (routine bodies, defaults, CHECKs, XML schemas) come back
// character for character, whether or not the comparison itself looks at them.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <regex>
#include <set>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVWideStd.h"

namespace qv::test {
namespace {

// The text with comments blanked and, when asked, the contents of string literals blanked
// too, so that neither can add a CREATE of their own. Bracketed and double-quoted names are
// kept whole.
std::string CodeOnly(const std::string& p_sText, bool p_bBlankLiterals) {
    std::string s = p_sText;
    size_t i = 0;
    auto Skip = [&](size_t p_iEnd, bool p_bBlank) {
        for (; i < p_iEnd && i < s.size(); ++i)
            if (p_bBlank && s[i] != '\n') s[i] = ' ';
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            Skip(s.find('\n', i), true);
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const size_t iEnd = s.find("*/", i + 2);
            Skip(iEnd == std::string::npos ? s.size() : iEnd + 2, true);
        } else if (c == '\'' || c == '[' || c == '"') {
            const char cClose = c == '[' ? ']' : c;
            size_t j = i + 1;
            while (j < s.size() && !(s[j] == cClose && !(j + 1 < s.size() && s[j + 1] == cClose))) j += s[j] == cClose ? 2 : 1;
            ++i;
            Skip(j, c == '\'' && p_bBlankLiterals);
            ++i;
        } else {
            ++i;
        }
    }
    return s;
}

// The objects a script creates, as "KIND name" (object part only, unquoted, upper case):
// CREATE [OR ALTER] TABLE, VIEW, PROC[EDURE], FUNCTION, TRIGGER, TYPE, SCHEMA, RULE, DEFAULT,
// ROLE and XML SCHEMA COLLECTION, and EXEC sp_addtype. Temporary tables are left out.
std::set<std::string> CreatedObjects(const std::string& p_sText, bool p_bBlankLiterals) {
    static const std::regex c_oCreate(
        R"re(\bCREATE\s+(?:OR\s+ALTER\s+)?(TABLE|VIEW|PROCEDURE|PROC|FUNCTION|TRIGGER|TYPE|SCHEMA|RULE|DEFAULT|ROLE|USER|SYNONYM|SEQUENCE|XML\s+SCHEMA\s+COLLECTION)\s+((?:(?:\[(?:[^\]]|\]\])*\]|"[^"]*"|[A-Za-z0-9_@#$]+)\s*\.\s*)*(?:\[(?:[^\]]|\]\])*\]|"[^"]*"|[A-Za-z0-9_@#$]+)))re",
        std::regex::icase);
    static const std::regex c_oAddType(R"re(\bsp_addtype\s+(?:@typename\s*=\s*)?N?'([^']+)')re", std::regex::icase);
    static const std::regex c_oLastPart(R"re((?:\[((?:[^\]]|\]\])*)\]|"([^"]*)"|([A-Za-z0-9_@#$]+))\s*$)re");
    std::set<std::string> oFound;
    auto Add = [&](std::string p_sKind, const std::string& p_sName) {
        std::smatch m;
        if (!std::regex_search(p_sName, m, c_oLastPart)) return;
        std::string sName = m[1].matched ? m[1].str() : m[2].matched ? m[2].str()
                                                                     : m[3].str();
        if (sName.empty() || sName[0] == '#') return;
        if (p_sKind == "PROC") p_sKind = "PROCEDURE";
        if (p_sKind.rfind("XML", 0) == 0) p_sKind = "XML SCHEMA COLLECTION";
        for (char& c : sName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        oFound.insert(p_sKind + " " + sName);
    };
    // DROP TABLE after the CREATE: the script's final state holds no such object.
    static const std::regex c_oDrop(
        R"re(\bDROP\s+(TABLE|VIEW|PROCEDURE|PROC|FUNCTION|TRIGGER|TYPE|SCHEMA|RULE|DEFAULT)\s+((?:(?:\[(?:[^\]]|\]\])*\]|"[^"]*"|[A-Za-z0-9_@#$]+)\s*\.\s*)*(?:\[(?:[^\]]|\]\])*\]|"[^"]*"|[A-Za-z0-9_@#$]+)))re",
        std::regex::icase);
    const std::string sCode = CodeOnly(p_sText, p_bBlankLiterals);
    struct TEvent {
        std::ptrdiff_t m_iAt;
        bool m_bCreate;
        std::string m_sKind, m_sName;
    };
    std::vector<TEvent> aEvents;
    for (const auto& [pRegex, bCreate] : {std::pair{&c_oCreate, true}, std::pair{&c_oDrop, false}})
        for (auto it = std::sregex_iterator(sCode.begin(), sCode.end(), *pRegex); it != std::sregex_iterator(); ++it) {
            std::string sKind = (*it)[1].str();
            for (char& c : sKind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            sKind = std::regex_replace(sKind, std::regex(R"(\s+)"), " ");
            aEvents.push_back({it->position(), bCreate, sKind, (*it)[2].str()});
        }
    std::sort(aEvents.begin(), aEvents.end(), [](const TEvent& a, const TEvent& b) { return a.m_iAt < b.m_iAt; });
    for (const TEvent& oEvent : aEvents) {
        if (oEvent.m_bCreate) {
            Add(oEvent.m_sKind, oEvent.m_sName);
            continue;
        }
        std::set<std::string> oOne;
        std::swap(oOne, oFound);
        Add(oEvent.m_sKind, oEvent.m_sName);
        std::swap(oOne, oFound);
        for (const std::string& s : oOne) oFound.erase(s);
    }
    for (auto it = std::sregex_iterator(p_sText.begin(), p_sText.end(), c_oAddType); it != std::sregex_iterator(); ++it)
        Add("TYPE", (*it)[1].str());
    return oFound;
}

// The lines of a text, each trimmed of blanks, tabs and CR.
std::vector<std::string> TrimmedLines(const std::string& p_sText) {
    std::vector<std::string> aLines;
    std::size_t iStart = 0;
    while (iStart <= p_sText.size()) {
        std::size_t iEnd = p_sText.find('\n', iStart);
        if (iEnd == std::string::npos) iEnd = p_sText.size();
        std::string sLine = p_sText.substr(iStart, iEnd - iStart);
        const std::size_t iFirst = sLine.find_first_not_of(" \t\r");
        const std::size_t iLast = sLine.find_last_not_of(" \t\r");
        aLines.push_back(iFirst == std::string::npos ? std::string() : sLine.substr(iFirst, iLast - iFirst + 1));
        iStart = iEnd + 1;
    }
    return aLines;
}

// The system procedures, catalog views and functions a change script names, as written in
// the lines the script writes itself (a line that stands in the sample too, such as a line
// of a routine body, is the sample's own text). Each must be written as SQL Server catalogs
// it, in lower case: in a database with a binary collation "SP_ADDTYPE" or "SYSOBJECTS" does
// not resolve and the script fails. Returns the names found; adds a failure for each one
// written otherwise.
std::set<std::string> CheckSystemNames(const std::string& p_sScript, const std::string& p_sSample) {
    static const std::regex c_oSystemName(
        R"re(\b(sp_[A-Za-z0-9_]+|sys\.[A-Za-z0-9_]+|sys(objects|columns|comments|indexes|types|users|constraints|depends|foreignkeys|filegroups)|object_id|objectproperty|columnproperty|fulltextserviceproperty|information_schema\.[A-Za-z0-9_]+)\b)re",
        std::regex::icase);
    const std::vector<std::string> aSample = TrimmedLines(p_sSample);
    const std::set<std::string> oSampleLines(aSample.begin(), aSample.end());
    std::set<std::string> oFound;
    for (const std::string& sLine : TrimmedLines(p_sScript)) {
        if (oSampleLines.count(sLine)) continue;
        for (auto it = std::sregex_iterator(sLine.begin(), sLine.end(), c_oSystemName); it != std::sregex_iterator();
             ++it) {
            const std::size_t iAt = static_cast<std::size_t>(it->position());
            if (iAt > 0 && (sLine[iAt - 1] == '[' || sLine[iAt - 1] == '@')) continue;  // a name of the sample's own
            std::string sName = it->str();
            std::string sLower = sName;
            for (char& c : sLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(sName, sLower) << "system name not in its catalog spelling: " << sLine;
            oFound.insert(sLower);
        }
    }
    return oFound;
}

// Key, index, INCLUDE and reference column lists that hold no column: no server takes them.
void ExpectNoEmptyColumnList(const std::string& p_sScript) {
    static const std::regex c_oEmpty(
        R"re(\b(CLUSTERED|HASH|KEY|UNIQUE|INCLUDE|REFERENCES\s+\S+|INDEX\s+\S+\s+ON\s+\S+)\s*\(\s*\))re",
        std::regex::icase);
    for (const std::string& sLine : TrimmedLines(p_sScript))
        EXPECT_FALSE(std::regex_search(sLine, c_oEmpty)) << "empty column list: " << sLine;
}

// The last part of a name as written ([a]]b], "x y", plain), without its delimiters.
std::string LastNamePart(const std::string& p_sName) {
    static const std::regex c_oLast(R"re((?:\[((?:[^\]]|\]\])*)\]|"([^"]*)"|([A-Za-z0-9_@#$]+))\s*$)re");
    std::smatch m;
    if (!std::regex_search(p_sName, m, c_oLast)) return p_sName;
    std::string s = m[1].matched ? m[1].str() : m[2].matched ? m[2].str()
                                                             : m[3].str();
    for (std::size_t i = s.find("]]"); i != std::string::npos; i = s.find("]]", i + 1)) s.erase(i, 1);
    return s;
}

// The text from the "(" at p_iOpen to its matching ")", both included.
std::string Parenthesised(const std::string& p_sText, std::size_t p_iOpen) {
    int iDepth = 0;
    for (std::size_t i = p_iOpen; i < p_sText.size(); ++i) {
        if (p_sText[i] == '[' || p_sText[i] == '"' || p_sText[i] == '\'') {
            const char cClose = p_sText[i] == '[' ? ']' : p_sText[i];
            for (++i; i < p_sText.size() && !(p_sText[i] == cClose && (i + 1 >= p_sText.size() || p_sText[i + 1] != cClose)); ++i)
                if (p_sText[i] == cClose) ++i;
            continue;
        }
        if (p_sText[i] == '(') ++iDepth;
        if (p_sText[i] == ')' && --iDepth == 0) return p_sText.substr(p_iOpen, i - p_iOpen + 1);
    }
    return p_sText.substr(p_iOpen);
}

// The items of a parenthesised list, split at the commas outside parentheses and names.
std::vector<std::string> TopLevelItems(const std::string& p_sList) {
    std::vector<std::string> aItems;
    std::string sItem;
    int iDepth = 0;
    for (std::size_t i = 1; i + 1 < p_sList.size(); ++i) {
        const char c = p_sList[i];
        if (c == '[' || c == '"') {
            const char cClose = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            while (j < p_sList.size() && !(p_sList[j] == cClose && !(j + 1 < p_sList.size() && p_sList[j + 1] == cClose)))
                j += p_sList[j] == cClose ? 2 : 1;
            sItem += p_sList.substr(i, j - i + 1);
            i = j;
            continue;
        }
        if (c == '(') ++iDepth;
        if (c == ')') --iDepth;
        if (c == ',' && iDepth == 0) {
            aItems.push_back(sItem);
            sItem.clear();
            continue;
        }
        sItem += c;
    }
    aItems.push_back(sItem);
    return aItems;
}

// Every column, named key or constraint and index of every CREATE TABLE of the sample (read by
// a scan of its text, not by the parser) stands in the full change script: the column in the
// table's own CREATE TABLE, a constraint or index by its name. A shortened table reads back
// like the shortened source, so the round trip alone does not see it. Tables the sample drops
// again and temporary tables are left out. Returns the number of items checked.
int ExpectTablesWhole(const std::string& p_sSample, const std::string& p_sScript) {
    static const std::regex c_oCreate(
        R"re(\bCREATE\s+TABLE\s+((?:(?:\[(?:[^\]]|\]\])*\]|"[^"]*"|[A-Za-z0-9_@#$]+)\s*\.\s*)*(?:\[(?:[^\]]|\]\])*\]|"[^"]*"|[A-Za-z0-9_@#$]+))\s*\()re",
        std::regex::icase);
    static const std::regex c_oFirstWords(
        R"re(^\s*(\[(?:[^\]]|\]\])*\]|"[^"]*"|[A-Za-z0-9_@#$]+)\s*(\[(?:[^\]]|\]\])*\]|"[^"]*"|[A-Za-z0-9_@#$]+)?)re");
    const std::string sCode = CodeOnly(p_sSample, true);
    const std::string sScriptCode = CodeOnly(p_sScript, true);
    int iChecked = 0;
    for (auto it = std::sregex_iterator(sCode.begin(), sCode.end(), c_oCreate); it != std::sregex_iterator(); ++it) {
        const std::string sTable = LastNamePart((*it)[1].str());
        if (sTable.empty() || sTable[0] == '#') continue;
        const std::regex oDropped(R"re(\bDROP\s+TABLE\s+(?:\S+\.)?\[?)re" + sTable + R"re(\]?\s)re", std::regex::icase);
        if (std::regex_search(sCode.begin() + it->position() + it->length(), sCode.end(), oDropped)) continue;
        const std::string sBody = Parenthesised(sCode, static_cast<std::size_t>(it->position() + it->length() - 1));
        // The table's CREATE TABLE in the script: the same object name, bracketed.
        std::string sWritten;
        for (auto jt = std::sregex_iterator(sScriptCode.begin(), sScriptCode.end(), c_oCreate);
             jt != std::sregex_iterator(); ++jt)
            if (LastNamePart((*jt)[1].str()) == sTable)
                sWritten = Parenthesised(sScriptCode, static_cast<std::size_t>(jt->position() + jt->length() - 1));
        if (sWritten.empty()) {
            ADD_FAILURE() << "CREATE TABLE " << sTable << " is not in the script";
            continue;
        }
        for (const std::string& sItem : TopLevelItems(sBody)) {
            std::smatch m;
            if (!std::regex_search(sItem, m, c_oFirstWords)) continue;
            std::string sFirst = m[1].str();
            std::string sUpper = sFirst;
            for (char& c : sUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ++iChecked;
            if (sUpper == "CONSTRAINT" || sUpper == "INDEX") {
                const std::string sName = "[" + LastNamePart(m[2].str()) + "]";
                EXPECT_NE(p_sScript.find(sName), std::string::npos) << sTable << ": " << sUpper << " " << sName;
            } else if (sUpper == "PERIOD") {
                EXPECT_NE(sWritten.find("PERIOD FOR SYSTEM_TIME"), std::string::npos) << sTable << ": PERIOD";
            } else if (sUpper == "PRIMARY" || sUpper == "UNIQUE" || sUpper == "CHECK" || sUpper == "FOREIGN") {
                --iChecked;  // an unnamed table constraint has no name to look for
            } else {
                std::string sColumn = LastNamePart(sFirst);
                std::string sQuoted;
                for (char c : sColumn) sQuoted += c == ']' ? std::string("]]") : std::string(1, c);
                EXPECT_NE(sWritten.find("[" + sQuoted + "]"), std::string::npos)
                    << sTable << ": column " << sColumn << "\n"
                    << sWritten;
            }
        }
    }
    return iChecked;
}

// Objects of the samples that the script lacks because the parser does not read them yet:
// CREATE TYPE statements after the first of one batch are lost (instawdb holds six in one).
// Each waits on the parser's reading of several statements per batch; the test notes them
// and fails when one is missing that is not listed here.
const std::map<std::string, std::set<std::string>> c_oWaitingOnParser = {};

class FullScriptRoundTrip : public AppShellTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        InstallDBSQLParserFactory();
        // The settings the program starts with (long literals wrapped, and so on).
        AppOptions().LoadFromRegistry(true);
    }
    TQVComparison Run(TQVCompareDriver& p_oDriver, const std::string& p_sSource, const std::string& p_sTarget) {
        return RunRequest(p_oDriver, Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true,
                          Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")), u"", true,
                          m_oRun);
    }
};

// The texts of two objects of one kind, matched by name, that must be equal exactly.
template <class T, class FText>
void ExpectSameTexts(const char* p_sKind, const std::vector<std::unique_ptr<T>>& p_oSource,
                     const std::vector<std::unique_ptr<T>>& p_oScripted, FText p_fText) {
    for (const auto& oObject : p_oSource) {
        const T* pBack = nullptr;
        for (const auto& oOther : p_oScripted)
            if (oOther->Name()->Equals(oObject->Name())) pBack = oOther.get();
        const std::string sName = WideToUtf8(oObject->Name()->AsFullObjectNameWide());
        if (pBack == nullptr) {
            ADD_FAILURE() << p_sKind << " " << sName << " is not in the script";
            continue;
        }
        EXPECT_EQ(WideToUtf8(p_fText(*oObject)), WideToUtf8(p_fText(*pBack))) << p_sKind << " " << sName;
    }
}

// Each table's literal-bearing texts in one line: CHECK definitions, column defaults and
// computed definitions, in the order of the table.
WideString TableTexts(const TQVSQLTable& p_oTable) {
    WideString ws;
    for (const auto& oField : p_oTable.Fields())
        ws += oField->NameAsWideString() + u" default " + VariantToStr(oField->DefaultValue()) + u" computed " +
              oField->ComputedTextAsWideString() + u"\n";
    for (const auto& oConstraint : p_oTable.Constraints())
        if (oConstraint->ConstraintType() == dbctCheck)
            ws += u"check " + oConstraint->NameAsWideString() + u" " + oConstraint->DefTextAsWideString() + u"\n";
    return ws;
}

// A sample of the shared corpus, or a fixture of data/ ("data:" and its name).
std::string SampleFile(const std::string& p_sParam) {
    return p_sParam.rfind("data:", 0) == 0 ? Data(p_sParam.substr(5)) : CorpusFile(p_sParam);
}

// Samples whose full script names system procedures, so that the scan of the system names
// is seen to look at some.
const std::set<std::string> c_oNamingSystemProcedures = {"instpubs.sql", "instawdb.sql", "AllSqlObjects.sql",
                                                         "data:memory_optimized.sql"};

TEST_P(FullScriptRoundTrip, GeneratedScriptMatchesTheSource) {
    const std::string sParam = GetParam();
    if (sParam.rfind("data:", 0) != 0) QV_REQUIRE_CORPUS();
    const std::string sSource = SampleFile(sParam);
    WriteBytes(m_oDir.file("empty.sql"), "");
    RunState().g_bBatchMode = true;
    m_oRun.m_bAutoDefaults = true;
    m_oRun.m_wsTransformPath = u"\\FULL SCRIPT";
    m_oRun.m_wsGenerateFile = Utf8ToWide(m_oDir.file("out.sql"));
    {
        TQVCompareDriver oDriver;
        ASSERT_EQ(Run(oDriver, sSource, m_oDir.file("empty.sql")).Outcome().m_kResult, crSuccess)
            << ReadBytes(m_oDir.file("errors.txt"));
    }

    const std::string sScript = ScriptText(m_oDir.file("out.sql"));
    const std::string sScriptErrors = ReadBytes(m_oDir.file("errors.txt"));
    const std::set<std::string> oSystemNames = CheckSystemNames(sScript, ScriptText(sSource));
    if (c_oNamingSystemProcedures.count(sParam)) {
        EXPECT_FALSE(oSystemNames.empty()) << "the scan found no system name";
    }
    ExpectNoEmptyColumnList(sScript);
    const int iItems = ExpectTablesWhole(ScriptText(sSource), sScript);
    EXPECT_GT(iItems, 0) << "the scan found the sample's table items";
    std::cout << iItems << " columns, named keys and indexes of the sample's tables found in the script\n";

    m_oRun.m_wsTransformPath.clear();
    m_oRun.m_wsGenerateFile.clear();
    TQVCompareDriver oDriver;
    const TQVComparison oComparison = Run(oDriver, sSource, m_oDir.file("out.sql"));
    ASSERT_EQ(oComparison.Outcome().m_kResult, crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    // What the script does not carry (CREATE DATABASE, USE, sqlcmd lines, ...) is named at
    // its head; those statements, listed under UNKNOWN and UNSUPPORTED, stay source-only and
    // are the only differences but one kind, by design: a DROP statement of the source that no
    // CREATE before it pairs with (it holds no object to create). Every other node is equal.
    std::set<std::string> oNamed;
    {
        const std::string sHeadMark = "-- Statement \"";
        for (std::size_t iAt = sScript.find(sHeadMark); iAt != std::string::npos;
             iAt = sScript.find(sHeadMark, iAt + 1)) {
            const std::size_t iEnd = sScript.find("\" of the source is left out of this change script: ", iAt);
            ASSERT_NE(iEnd, std::string::npos) << sScript.substr(iAt, 200);
            oNamed.insert(sScript.substr(iAt + sHeadMark.size(), iEnd - iAt - sHeadMark.size()));
        }
        for (const std::string& sName : oNamed)
            EXPECT_NE(sScriptErrors.find("Statement \"" + sName + "\" of the source is left out"), std::string::npos)
                << sName << " is named in the script's head but not in the error file";
    }
    std::set<std::string> oNoObject, oPaired;
    for (int r = 0; r < oComparison.Tree().RootCount(); ++r) {
        const TQVTreeNode* pRoot = oComparison.Tree().Root(r);
        for (int c = 0; c < pRoot->Count(); ++c) {
            const TQVTreeNode* pCategory = pRoot->Item(c);
            for (int i = 0; i < pCategory->Count(); ++i) {
                const TTreeViewCompareResultData* pData = pCategory->Item(i)->Data();
                // A statement kept as written that the other side holds alike is no difference.
                if (pData == nullptr && pCategory->Item(i)->SameOnBothSides())
                    oPaired.insert(WideToUtf8(pCategory->Text() + u": " + pCategory->Item(i)->Text()));
                if (pData == nullptr) continue;
                const bool bNoObject =
                    (!pData->Item1Operation() || !pData->Item1Operation()->ScriptedObjectRef()) &&
                    (!pData->Item2Operation() || !pData->Item2Operation()->ScriptedObjectRef());
                if (bNoObject && pData->Item1Operation() && pData->Item1Operation()->OperationType() == soDrop)
                    oNoObject.insert(WideToUtf8(pCategory->Text() + u": " + pCategory->Item(i)->Text()));
            }
        }
    }
    const std::string sReport = ReadBytes(m_oDir.file("report.txt"));
    std::string sCategory, sDiffering, sUnscripted;
    std::size_t iPos = sReport.find("Differences =  ");
    ASSERT_NE(iPos, std::string::npos) << sReport.substr(0, 500);
    const int iDifferences = std::atoi(sReport.c_str() + iPos + 15);
    int iUnscripted = 0;
    while (iPos < sReport.size()) {
        std::size_t iEnd = sReport.find('\n', iPos);
        if (iEnd == std::string::npos) iEnd = sReport.size();
        std::string sLine = sReport.substr(iPos, iEnd - iPos);
        iPos = iEnd + 1;
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        const std::size_t iMark = sLine.find_first_not_of(' ');
        if (iMark == std::string::npos) continue;
        if (iMark == 0) {
            sCategory = sLine;
            continue;
        }
        if (sLine.compare(iMark, 2, "= ") == 0) continue;
        const std::string sItem = iMark == 2 && sLine.size() > 6 ? sLine.substr(6) : sLine.substr(iMark);
        if (oPaired.count(sCategory + ": " + sItem)) continue;
        if (oNoObject.count(sCategory + ": " + sItem)) {
            sUnscripted += sCategory + ": " + sLine + "\n";
            ++iUnscripted;
        } else if ((sCategory == "UNKNOWN" || sCategory == "UNSUPPORTED") && sItem.rfind("SOURCE: ", 0) == 0 &&
                   oNamed.count(sItem.substr(8))) {
            sUnscripted += sLine + "\n";
            ++iUnscripted;
        } else {
            sDiffering += sCategory + ": " + sLine + "\n";
        }
    }
    EXPECT_EQ(sDiffering, "") << sReport.substr(0, 3000) << "\nnamed at the script's head: " << oNamed.size();
    EXPECT_EQ(iDifferences, iUnscripted) << sReport.substr(0, 3000);
    if (iUnscripted > 0) std::cout << "Left source-only, named at the script's head:\n"
                                   << sUnscripted;

    // The comparison reads routine bodies as token texts; the round trip holds only when the
    // script reproduces every literal, so the texts are compared here as they were read.
    const TDBStructure& oFrom = oComparison.SourceDB();
    const TDBStructure& oBack = oComparison.TargetDB();
    auto Verbatim = [](const auto& p_oObject) { return TrimWide(p_oObject.VerbatimTextAsWideString()); };
    ExpectSameTexts("procedure", oFrom.StoredProcs(), oBack.StoredProcs(), Verbatim);
    ExpectSameTexts("function", oFrom.Functions(), oBack.Functions(), Verbatim);
    ExpectSameTexts("view", oFrom.Views(), oBack.Views(), Verbatim);
    ExpectSameTexts("trigger", oFrom.Triggers(), oBack.Triggers(), Verbatim);
    ExpectSameTexts("default", oFrom.Defaults(), oBack.Defaults(),
                    [](const TQVSQLDefault& p_o) { return p_o.DefaultValueAsEscaped(); });
    ExpectSameTexts("rule", oFrom.Rules(), oBack.Rules(), [](const TQVSQLRule& p_o) { return p_o.DefTextAsWideString(); });
    ExpectSameTexts("XML schema collection", oFrom.XmlSchemaCollections(), oBack.XmlSchemaCollections(),
                    [](const TQVSQLXmlSchemaCollection& p_o) { return p_o.XmlText(); });
    ExpectSameTexts("table", oFrom.Tables(), oBack.Tables(), TableTexts);
    ExpectSameTexts("user type", oFrom.UDDTs(), oBack.UDDTs(),
                    [](const TQVSQLUDDT& p_o) { return p_o.TypeDef() + u" " + p_o.NullDef(); });

    // Every object the sample creates is created by the script, read by a scan of the texts
    // that does not use the parser.
    const std::set<std::string> oCreated = CreatedObjects(ScriptText(sSource), true);
    const std::set<std::string> oScripted = CreatedObjects(ScriptText(m_oDir.file("out.sql")), false);
    const auto itWaiting = c_oWaitingOnParser.find(sParam);
    std::string sMissing, sWaiting;
    for (const std::string& sObject : oCreated) {
        if (oScripted.count(sObject)) continue;
        if (itWaiting != c_oWaitingOnParser.end() && itWaiting->second.count(sObject))
            sWaiting += "  " + sObject + "\n";
        else
            sMissing += "  " + sObject + "\n";
    }
    EXPECT_EQ(sMissing, "") << "objects of " << GetParam() << " the script does not create";
    EXPECT_FALSE(oCreated.empty()) << "the scan finds the sample's CREATE statements";
    std::cout << oCreated.size() << " objects created by the sample, " << oScripted.size() << " by the script\n";
    if (!sWaiting.empty()) std::cout << "Not yet in the script, waiting on the parser:\n"
                                     << sWaiting;
    if (itWaiting != c_oWaitingOnParser.end())
        for (const std::string& sObject : itWaiting->second)
            if (oScripted.count(sObject)) std::cout << "Now in the script (drop it from the waiting list): " << sObject << "\n";
}

// A sample compared with a copy of itself has no difference, statements the reader keeps
// verbatim included: before, identical unknown statements counted (instawdb and instpubs
// reported 4, AllSqlObjects 2).
TEST_P(FullScriptRoundTrip, SampleComparedWithItsCopyHasNoDifferences) {
    const std::string sParam = GetParam();
    if (sParam.rfind("data:", 0) != 0) QV_REQUIRE_CORPUS();
    const std::string sCopy = m_oDir.file("copy.sql");
    WriteBytes(sCopy, ReadBytes(SampleFile(sParam)));
    RunState().g_bBatchMode = true;
    TQVCompareDriver oDriver;
    ASSERT_EQ(Run(oDriver, SampleFile(sParam), sCopy).Outcome().m_kResult, crSuccess)
        << ReadBytes(m_oDir.file("errors.txt"));
    const std::string sReport = ReadBytes(m_oDir.file("report.txt"));
    EXPECT_NE(sReport.find("\r\nDifferences =  0\r\n"), std::string::npos) << sReport.substr(0, 3000);
    const std::size_t iTotal = sReport.find("Total Nodes = ");
    ASSERT_NE(iTotal, std::string::npos);
    EXPECT_GT(std::atoi(sReport.c_str() + iTotal + 14), 20) << "the sample's objects were compared";
}

INSTANTIATE_TEST_SUITE_P(Samples, FullScriptRoundTrip,
                         ::testing::Values("instpubs.sql", "instnwnd.sql", "instawdb.sql", "Chinook_SqlServer.sql",
                                           "AllSqlObjects.sql", "data:memory_optimized.sql"),
                         [](const auto& p_oInfo) {
                             std::string s = p_oInfo.param;
                             if (s.rfind("data:", 0) == 0) s = s.substr(5);
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace qv::test
