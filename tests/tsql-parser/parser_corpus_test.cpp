// The public sample scripts: each parses to the end without an exception, its operations
// carry plausible lines in script order, and every top-level CREATE TABLE (and CREATE TYPE
// ... FROM) becomes an operation that starts on its own line, also when a batch holds
// several statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "QVTestSettings.h"
#include "QVKRV_Classes.h"
#include "QVKRV_DBParser.h"
#include "QVKRV_ParseMessages.h"
#include "QVTestSupport.h"
#include "QVWideStringList.h"

namespace qv {
namespace {

// The script's lines as text (UTF-16 files by their mark, else bytes as Latin text; only
// the ASCII statement words are looked at).
std::vector<std::string> ScriptLines(const std::string& p_sBytes) {
    std::string sText;
    if (p_sBytes.size() >= 2 && static_cast<unsigned char>(p_sBytes[0]) == 0xFF &&
        static_cast<unsigned char>(p_sBytes[1]) == 0xFE) {
        for (size_t i = 2; i + 1 < p_sBytes.size(); i += 2) {
            const unsigned c = static_cast<unsigned char>(p_sBytes[i]) | (static_cast<unsigned char>(p_sBytes[i + 1]) << 8);
            sText += c < 128 ? static_cast<char>(c) : '?';
        }
    } else {
        sText = p_sBytes;
    }
    std::vector<std::string> oLines;
    size_t iStart = 0;
    for (size_t i = 0; i <= sText.size(); ++i) {
        if (i == sText.size() || sText[i] == '\n') {
            std::string sLine = sText.substr(iStart, i - iStart);
            if (!sLine.empty() && sLine.back() == '\r')
                sLine.pop_back();
            oLines.push_back(sLine);
            iStart = i + 1;
        }
    }
    return oLines;
}

bool StartsWithNoCase(const std::string& p_sText, const std::string& p_sPrefix) {
    if (p_sText.size() < p_sPrefix.size())
        return false;
    for (size_t i = 0; i < p_sPrefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(p_sText[i])) != p_sPrefix[i])
            return false;
    return true;
}

class ParserCorpusTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { test::ResetSettings(); }
    void TearDown() override { test::ResetSettings(); }
};

TEST_P(ParserCorpusTest, ParsesToTheEndWithStatementsOnTheirLines) {
    QV_REQUIRE_CORPUS();
    const std::string sFile = test::CorpusFile(GetParam());
    const std::vector<std::string> oLines = ScriptLines(test::ReadBytes(sFile));
    const int32_t iLastLine = static_cast<int32_t>(oLines.size()) + 1;

    TDBStructure oStructure;
    TDBSQLParser oParser;
    bool bUnicode = false;
    try {
        oParser.BeginParse(Utf8ToWide(sFile), {}, {}, bUnicode);
        oParser.SetDBStructure(&oStructure);
        oParser.ParseWholeScript({}, {}, false);
        oParser.EndParse();
    } catch (const std::exception& e) {
        FAIL() << GetParam() << " raised: " << e.what() << " at line " << oParser.LineCount();
    }
    EXPECT_TRUE(oParser.EndOfFile());
    EXPECT_GE(oParser.LineCount(), static_cast<int32_t>(oLines.size()) - 1);

    int32_t iPreviousStart = 0;
    std::vector<int32_t> oTableStarts;
    std::vector<int32_t> oTypeStarts;
    for (int i = 0; i < oStructure.OperationCount(); ++i) {
        const TScriptOperation* o = oStructure.GetOperation(i);
        EXPECT_LE(iPreviousStart, o->StartLine()) << "operation " << i << " out of script order";
        EXPECT_GE(o->StartLine(), 1);
        EXPECT_LE(o->StartLine(), o->EndLine());
        EXPECT_LE(o->EndLine(), iLastLine);
        EXPECT_FALSE(o->GetSQLText()->GetTextWide().empty()) << "operation " << i;
        iPreviousStart = o->StartLine();
        if (o->OperationType() == soCreate && o->OperationTargetType() == sotTable)
            oTableStarts.push_back(o->StartLine());
        if (o->OperationType() == soCreate && o->OperationTargetType() == sotUDT)
            oTypeStarts.push_back(o->StartLine());
    }
    for (const TQVParseMessage& oMessage : oParser.Messages()) {
        EXPECT_LE(oMessage.m_iLine, iLastLine) << WideToUtf8(ParseMessageLine(oMessage));
        EXPECT_EQ(oMessage.m_wsText.find(u"(line: "), WideString::npos) << WideToUtf8(oMessage.m_wsText);
        EXPECT_NE(oMessage.m_kId, pmNone) << "a message of no catalogue row: " << WideToUtf8(oMessage.m_wsText);
    }

    // Every CREATE TABLE at the start of a line (not a temporary table) is a statement of
    // its own, whatever else its batch holds.
    for (size_t i = 0; i < oLines.size(); ++i) {
        std::string sLine = oLines[i];
        if (i == 0 && StartsWithNoCase(sLine, "\xEF\xBB\xBF"))
            sLine = sLine.substr(3);
        const int32_t iLine = static_cast<int32_t>(i) + 1;
        // Several user types in one batch (CREATE TYPE x FROM int; CREATE TYPE y FROM ...) are
        // each a statement of their own.
        if (StartsWithNoCase(sLine, "CREATE TYPE ") && sLine.find(" FROM ") != std::string::npos) {
            EXPECT_NE(std::find(oTypeStarts.begin(), oTypeStarts.end(), iLine), oTypeStarts.end())
                << GetParam() << ": no type operation starts on line " << iLine << ": " << sLine;
        }
        if (!StartsWithNoCase(sLine, "CREATE TABLE ") || sLine.find('#') != std::string::npos)
            continue;
        // A table the script drops again is gone from its side, and its CREATE with it.
        std::string sName = sLine.substr(13, sLine.find('(') == std::string::npos ? std::string::npos
                                                                                  : sLine.find('(') - 13);
        for (char& c : sName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (std::any_of(oLines.begin() + static_cast<std::ptrdiff_t>(i), oLines.end(), [&](const std::string& s) {
                return StartsWithNoCase(s, "DROP TABLE " + sName);
            }))
            continue;
        EXPECT_NE(std::find(oTableStarts.begin(), oTableStarts.end(), iLine), oTableStarts.end())
            << GetParam() << ": no table operation starts on line " << iLine << ": " << sLine;
    }
}

INSTANTIATE_TEST_SUITE_P(SampleScripts, ParserCorpusTest,
                         ::testing::Values("instnwnd.sql", "instpubs.sql", "instawdb.sql", "AllSqlObjects.sql",
                                           "Chinook_SqlServer.sql"),
                         [](const auto& p_oInfo) {
                             std::string s = p_oInfo.param.substr(0, p_oInfo.param.find('.'));
                             std::replace(s.begin(), s.end(), '-', '_');
                             return s;
                         });

}  // namespace
}  // namespace qv
