// Two parsed scripts compared object by object.
#include <gtest/gtest.h>

#include "CompareScripts.h"
#include "CompareTestObjects.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

using test::FindCompared;
using test::WriteBytes;

TEST(CompareScripts, ColumnSizeAndBracketOnlyCheck) {
    ResetAppContext();
    AppOptions().SetMiscParseCheckConstraints(true);
    test::TempDir oDir;
    WriteBytes(oDir.file("source.sql"),
               "CREATE TABLE [dbo].[T] (\r\n"
               "  [c] varchar(10) NULL,\r\n"
               "  CONSTRAINT [CK_T_c] CHECK ([c] <> '')\r\n"
               ")\r\nGO\r\n");
    WriteBytes(oDir.file("target.sql"),
               "CREATE TABLE dbo.T (\r\n"
               "  c varchar(20) NULL,\r\n"
               "  CONSTRAINT CK_T_c CHECK (c <> '')\r\n"
               ")\r\nGO\r\n");
    auto oSource = test::LoadScript(oDir.file("source.sql"));
    auto oTarget = test::LoadScript(oDir.file("target.sql"));
    ASSERT_TRUE(oSource->m_oMessages.empty()) << WideToUtf8(oSource->m_oMessages.front());
    ASSERT_TRUE(oTarget->m_oMessages.empty()) << WideToUtf8(oTarget->m_oMessages.front());

    auto oCompared = test::CompareSides(*oSource->m_oStructure, *oTarget->m_oStructure);
    const test::ComparedObject* pTable = FindCompared(oCompared, u"T");
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->m_oNode->CompareStatus(), iesDifferent);
    EXPECT_EQ(pTable->m_oNode->NodeType(), ntTable);
    EXPECT_EQ(WideToUtf8(pTable->m_oNode->CompareResultTextAsWideString()),
              "All or some of the sub-items differ. \r\n");
    EXPECT_FALSE(pTable->m_bError);

    const auto* pColumn = test::FindNode(pTable->m_oSubItems, u"c");
    ASSERT_NE(pColumn, nullptr);
    EXPECT_EQ(pColumn->CompareStatus(), iesSizeDiffers);
    EXPECT_EQ(WideToUtf8(pColumn->CompareResultTextAsWideString()),
              "Field size in source script is \"10\" and \"20\" in target script.");

    const auto* pCheck = test::FindNode(pTable->m_oSubItems, u"CK_T_c");
    ASSERT_NE(pCheck, nullptr);
    EXPECT_EQ(pCheck->CompareStatus(), iesEquivalent);
    EXPECT_NE(WideToUtf8(pCheck->CompareResultTextAsWideString()).find("Check constraint definition in source script"),
              std::string::npos);
}

}  // namespace
}  // namespace qv
