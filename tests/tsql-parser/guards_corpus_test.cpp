// The existence-guard templates that SQL Server's scripting writes, filled in for a sample
// object and wrapped around a statement, give the same objects and no further Parse Error
// than the statement alone; the sample scripts' messages each name their line.
#include <gtest/gtest.h>

#include <regex>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

struct Outcome {
    std::vector<std::string> m_oOperations;
    std::vector<std::string> m_oErrors;
};

Outcome Parse(const std::string& p_sScript) {
    const ParsedScript oScript = ParseScript(p_sScript);
    Outcome oOutcome;
    for (const auto& oOperation : oScript.m_oStructure->Operations())
        oOutcome.m_oOperations.push_back(std::to_string(oOperation->OperationType()) + "/" +
                                         std::to_string(oOperation->OperationTargetType()) + "/" +
                                         (oOperation->GetObjectName() != nullptr
                                              ? Utf8(oOperation->GetObjectName()->AsFullObjectNameWide())
                                              : std::string()));
    for (size_t i = 0; i < oScript.m_oLines.size(); ++i)
        if (oScript.m_oLines[i].rfind("Parse Error", 0) == 0)
            oOutcome.m_oErrors.push_back(oScript.m_oMessages[i]);
    return oOutcome;
}

// One-line templates of the list: name and text.
std::vector<std::pair<std::string, std::string>> Templates(const std::string& p_sText) {
    std::vector<std::pair<std::string, std::string>> oResult;
    const std::regex oLine(R"(string\s+(\w+)\s*=\s*"([^"]*)\";)");
    for (std::sregex_iterator it(p_sText.begin(), p_sText.end(), oLine), end; it != end; ++it)
        oResult.emplace_back((*it)[1].str(), (*it)[2].str());
    return oResult;
}

std::string Replace(std::string p_sText, const std::string& p_sFrom, const std::string& p_sTo) {
    for (size_t i = p_sText.find(p_sFrom); i != std::string::npos; i = p_sText.find(p_sFrom, i + p_sTo.size()))
        p_sText.replace(i, p_sFrom.size(), p_sTo);
    return p_sText;
}

// The sample object's name in each place of a template.
std::string Fill(std::string p_sTemplate, bool p_bNot) {
    p_sTemplate = Replace(p_sTemplate, "{0}", p_bNot ? "NOT" : "");
    p_sTemplate = Replace(p_sTemplate, "OBJECT_ID(N'{1}')", "OBJECT_ID(N'[dbo].[Sample]')");
    p_sTemplate = Replace(p_sTemplate, "OBJECT_ID(N'{2}')", "OBJECT_ID(N'[dbo].[Sample]')");
    p_sTemplate = Replace(p_sTemplate, "N'{2}') = 1", "N'IsUserTable') = 1");
    p_sTemplate = Replace(p_sTemplate, "'{1}'", "'Sample'");
    p_sTemplate = Replace(p_sTemplate, "'{2}'", "'dbo'");
    p_sTemplate = Replace(p_sTemplate, "{1}", "N'[dbo].[Sample]'");
    p_sTemplate = Replace(p_sTemplate, "{2}", "N'dbo'");
    return p_sTemplate;
}

// The statement each template guards; kinds without a statement the parser reads guard a table.
std::string Statement(const std::string& p_sName, bool p_bNot) {
    if (!p_bNot)
        return p_sName.find("VIEW") != std::string::npos ? "DROP VIEW [dbo].[Sample]" : "DROP TABLE [dbo].[Sample]";
    if (p_sName.find("FOREIGN_KEY") != std::string::npos || p_sName.find("_CHECK") != std::string::npos)
        return "ALTER TABLE [dbo].[Sample] ADD CONSTRAINT [CK_Sample] CHECK (id > 0)";
    if (p_sName.find("FT_CATALOG") != std::string::npos)
        return "CREATE FULLTEXT CATALOG [Sample]";
    if (p_sName.find("PROCEDURE") != std::string::npos)
        return "EXEC dbo.sp_executesql @statement = N'CREATE PROCEDURE [dbo].[Sample] AS SELECT 1'";
    if (p_sName.find("SCHEMA") != std::string::npos)
        return "EXEC sys.sp_executesql N'CREATE SCHEMA [Sample]'";
    return "CREATE TABLE [dbo].[Sample] (id int NOT NULL)";
}

TEST(GuardsCorpusTest, EveryTemplateGuardsItsStatement) {
    QV_REQUIRE_CORPUS();
    const auto oTemplates = Templates(ReadBytes(CorpusFile("smo_existence_guards.txt")));
    ASSERT_GT(oTemplates.size(), 50u);
    for (const auto& [sName, sTemplate] : oTemplates) {
        for (bool bNot : {true, false}) {
            const std::string sStatement = Statement(sName, bNot);
            const Outcome oAlone = Parse(sStatement + "\nGO\n");
            const std::string sGuarded = Fill(sTemplate, bNot) + "\n" + sStatement + "\nGO\n";
            const Outcome oGuarded = Parse(sGuarded);
            EXPECT_EQ(oGuarded.m_oOperations, oAlone.m_oOperations) << sName << ": " << sGuarded;
            // The guard adds no Parse Error (a guarded catalog is read where a bare one is not).
            for (const std::string& sError : oGuarded.m_oErrors)
                EXPECT_NE(std::find(oAlone.m_oErrors.begin(), oAlone.m_oErrors.end(), sError), oAlone.m_oErrors.end())
                    << sName << ": " << sGuarded << "\n"
                    << sError;
        }
    }
}

// Each message of a sample script names the line it belongs to.
TEST(GuardsCorpusTest, SampleScriptMessagesNameTheirLines) {
    QV_REQUIRE_CORPUS();
    for (const char* sFile : {"AllSqlObjects.sql", "instawdb.sql"}) {
        const ParsedScript oScript = ParseScriptFile(CorpusFile(sFile));
        const std::regex oLine(R"(^Parse (Error|Warning): ".*" \(line: [1-9][0-9]*\)$)");
        for (const std::string& sLine : oScript.m_oLines) {
            EXPECT_TRUE(std::regex_match(sLine, oLine)) << sFile << ": " << sLine;
            // Every full-text index of these scripts is read without a complaint.
            EXPECT_EQ(sLine.find("FULLTEXT INDEX"), std::string::npos) << sFile << ": " << sLine;
        }
    }
}

}  // namespace
}  // namespace qv::test
