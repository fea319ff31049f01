// Two versions of a procedure written as scripts write them: a stub created under an
// existence guard, then the ALTER that gives its definition. They compare by the ALTER's
// definition, and the texts that Compare SQL Text shows side by side differ in the changed
// lines only.
#include <gtest/gtest.h>

#include <sstream>

#include "CompareScripts.h"
#include "CompareTestObjects.h"
#include "QVTestSupport.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

using test::FindCompared;
using test::WriteBytes;

std::string Version(const char* p_sFilter) {
    return std::string(
               "IF OBJECT_ID('dbo.usp_orders') IS NULL EXEC ('CREATE PROCEDURE dbo.usp_orders AS RETURN 0;');\n"
               "GO\n"
               "ALTER PROCEDURE dbo.usp_orders @since date\nAS\nBEGIN\n"
               "  SET NOCOUNT ON;\n"
               "  SELECT id, placed FROM dbo.orders\n") +
           p_sFilter +
           "  ORDER BY placed;\nEND\nGO\n";
}

std::vector<std::string> Lines(const WideString& p_wsText) {
    std::vector<std::string> oLines;
    std::istringstream oIn(WideToUtf8(p_wsText));
    for (std::string sLine; std::getline(oIn, sLine);) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        oLines.push_back(sLine);
    }
    return oLines;
}

TEST(StubThenAlter, ComparesAndShowsTheAltersDefinition) {
    test::ResetSettings();
    test::TempDir oDir;
    WriteBytes(oDir.file("source.sql"), Version("  WHERE placed >= @since AND status <> 'X'\n"));
    WriteBytes(oDir.file("target.sql"), Version("  WHERE placed >= @since\n"));
    auto oSource = test::LoadScript(oDir.file("source.sql"));
    auto oTarget = test::LoadScript(oDir.file("target.sql"));
    ASSERT_TRUE(oSource->m_oMessages.empty()) << WideToUtf8(oSource->m_oMessages.front());
    ASSERT_TRUE(oTarget->m_oMessages.empty()) << WideToUtf8(oTarget->m_oMessages.front());

    auto oCompared = test::CompareSides(*oSource->m_oStructure, *oTarget->m_oStructure);
    ASSERT_EQ(oCompared.size(), 1u);
    const test::ComparedObject* pProc = FindCompared(oCompared, u"usp_orders");
    ASSERT_NE(pProc, nullptr);
    EXPECT_EQ(WideToUtf8(ItemEqualStatusToCode(pProc->m_oNode->CompareStatus())), "<>");

    // The texts of the node's two operations, as Compare SQL Text writes them.
    ASSERT_NE(pProc->m_oNode->Item1Operation(), nullptr);
    ASSERT_NE(pProc->m_oNode->Item2Operation(), nullptr);
    const std::vector<std::string> oSourceLines = Lines(pProc->m_oNode->Item1Operation()->GetSQLText()->GetTextWide());
    const std::vector<std::string> oTargetLines = Lines(pProc->m_oNode->Item2Operation()->GetSQLText()->GetTextWide());
    ASSERT_EQ(oSourceLines.size(), 8u);
    ASSERT_EQ(oSourceLines.size(), oTargetLines.size());
    EXPECT_EQ(oSourceLines[0], "CREATE PROCEDURE dbo.usp_orders @since date");
    std::vector<size_t> oChanged;
    for (size_t i = 0; i < oSourceLines.size(); ++i)
        if (oSourceLines[i] != oTargetLines[i]) oChanged.push_back(i);
    ASSERT_EQ(oChanged, std::vector<size_t>{5});
    EXPECT_EQ(oSourceLines[5], "  WHERE placed >= @since AND status <> 'X'");
    EXPECT_EQ(oTargetLines[5], "  WHERE placed >= @since");
}

}  // namespace
}  // namespace qv
