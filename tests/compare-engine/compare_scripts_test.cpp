// Two parsed scripts compared object by object.
#include <gtest/gtest.h>

#include "CompareScripts.h"
#include "CompareTestObjects.h"
#include "QVTestSupport.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

using test::FindCompared;
using test::WriteBytes;

// Takes two small scripts from file to result. The column sizes differ and the CHECK differs only
// in its brackets, so the table has one real difference and one harmless one, and the real one
// decides its status.
TEST(CompareScripts, ColumnSizeAndBracketOnlyCheck) {
    // Options are shared between tests, so each test starts from the defaults and then sets what
    // it needs.
    test::ResetSettings();
    test::Settings().m_bParseCheckConstraints = true;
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
    // The streamed message is evaluated only when the assertion fails, that is when the list is
    // not empty, so front() always has an element to return.
    ASSERT_TRUE(oSource->m_oMessages.empty()) << WideToUtf8(oSource->m_oMessages.front());
    ASSERT_TRUE(oTarget->m_oMessages.empty()) << WideToUtf8(oTarget->m_oMessages.front());

    // The compared nodes can refer to names kept by the parsed objects, so both loaded scripts
    // have to outlive this result.
    auto oCompared = test::CompareSides(*oSource->m_oStructure, *oTarget->m_oStructure);
    const test::ComparedObject* pTable = FindCompared(oCompared, u"T");
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(pTable->m_oNode->CompareStatus(), iesDifferent);
    EXPECT_EQ(pTable->m_oNode->NodeType(), ntTable);
    // The blank and the line break at the end are part of the text.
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
    // Equal after normalisation but not in spelling: the status is iesEquivalent, and the text
    // still reports both definitions. That text is checked by its beginning only.
    EXPECT_EQ(pCheck->CompareStatus(), iesEquivalent);
    EXPECT_NE(WideToUtf8(pCheck->CompareResultTextAsWideString()).find("Check constraint definition in source script"),
              std::string::npos);
}

// One column of one type on each side, as the scripts write them: each pair with the
// difference the column must show (the status and its line), or none when SQL Server takes
// the two for one type. A part of the type left out of the comparison (a decimal's scale, the
// fractional-second digits) made the two columns equal and the change script left the
// target's column as it was.
TEST(CompareScripts, ColumnTypesDifferInEveryPartOfTheType) {
    // The equal rows rest on SQL Server's defaults: decimal means decimal(18,0), a scale left out
    // is 0, datetime2 and time have 7 fractional digits, char has length 1 and float is float(53).
    // float(10) and float(24) are one type as well, because a precision from 1 to 24 is stored as
    // 24.
    const struct {
        const char* m_sSource;
        const char* m_sTarget;
        TItemEqualStatus m_kStatus;
        // Empty for an equal pair. Where 7 digits are in effect the text says plain "DateTime2" or
        // "Time", whether or not the script wrote the 7.
        const char* m_sText;
    } kPairs[] = {
        {"decimal(10,2)", "decimal(10,4)", iesSizeDiffers,
         "Field size in source script is \"10,2\" and \"10,4\" in target script."},
        {"decimal(10,2)", "decimal(12,2)", iesSizeDiffers,
         "Field size in source script is \"10,2\" and \"12,2\" in target script."},
        {"numeric(9)", "numeric(9,0)", iesEqual, ""},
        {"decimal", "decimal(18,0)", iesEqual, ""},
        {"datetime2(0)", "datetime2(7)", iesSizeDiffers,
         "Field size in source script is \"DateTime2(0)\" and \"DateTime2\" in target script."},
        {"datetime2(0)", "datetime2", iesSizeDiffers,
         "Field size in source script is \"DateTime2(0)\" and \"DateTime2\" in target script."},
        {"datetime2(7)", "datetime2", iesEqual, ""},
        {"datetime2(3)", "datetime2(7)", iesSizeDiffers,
         "Field size in source script is \"DateTime2(3)\" and \"DateTime2\" in target script."},
        {"time(0)", "time", iesSizeDiffers, "Field size in source script is \"Time(0)\" and \"Time\" in target script."},
        {"time(7)", "time", iesEqual, ""},
        {"varchar(max)", "varchar(8000)", iesSizeDiffers,
         "Field size in source script is \"MAX\" and \"8000\" in target script."},
        {"varbinary(8000)", "varbinary(max)", iesSizeDiffers,
         "Field size in source script is \"8000\" and \"MAX\" in target script."},
        {"nvarchar(50) COLLATE Latin1_General_CI_AS", "nvarchar(100) COLLATE Latin1_General_CI_AS", iesSizeDiffers,
         "Field size in source script is \"50\" and \"100\" in target script."},
        {"nvarchar(50) COLLATE Latin1_General_CI_AS", "nvarchar(50) COLLATE Latin1_General_CS_AS", iesDifferent,
         "Field collation is \"Latin1_General_CI_AS\" in source script and \"Latin1_General_CS_AS\" in target script"},
        {"char", "char(1)", iesEqual, ""},
        {"float", "float(53)", iesEqual, ""},
        {"float(10)", "float(24)", iesEqual, ""},
    };
    for (const auto& r : kPairs) {
        SCOPED_TRACE(std::string(r.m_sSource) + " against " + r.m_sTarget);
        test::ResetSettings();
        // A new directory for each row keeps the files of one pair from being read for the next.
        test::TempDir oDir;
        // Both scripts are identical apart from the type, so any status other than iesEqual must
        // come from it.
        WriteBytes(oDir.file("source.sql"), std::string("CREATE TABLE [dbo].[T] (\r\n  [c] ") + r.m_sSource +
                                                " NULL\r\n)\r\nGO\r\n");
        WriteBytes(oDir.file("target.sql"), std::string("CREATE TABLE [dbo].[T] (\r\n  [c] ") + r.m_sTarget +
                                                " NULL\r\n)\r\nGO\r\n");
        auto oSource = test::LoadScript(oDir.file("source.sql"));
        auto oTarget = test::LoadScript(oDir.file("target.sql"));
        ASSERT_TRUE(oSource->m_oMessages.empty()) << WideToUtf8(oSource->m_oMessages.front());
        ASSERT_TRUE(oTarget->m_oMessages.empty()) << WideToUtf8(oTarget->m_oMessages.front());
        auto oCompared = test::CompareSides(*oSource->m_oStructure, *oTarget->m_oStructure);
        const test::ComparedObject* pTable = FindCompared(oCompared, u"T");
        ASSERT_NE(pTable, nullptr);
        const auto* pColumn = test::FindNode(pTable->m_oSubItems, u"c");
        ASSERT_NE(pColumn, nullptr);
        EXPECT_EQ(pColumn->CompareStatus(), r.m_kStatus);
        EXPECT_EQ(WideToUtf8(pColumn->CompareResultTextAsWideString()), r.m_sText);
        // The table does not repeat the column's status: a column with iesSizeDiffers makes the
        // table iesDifferent, and only an equal column leaves it equal.
        EXPECT_EQ(pTable->m_oNode->CompareStatus(), r.m_kStatus == iesEqual ? iesEqual : iesDifferent);
    }
}

}  // namespace
}  // namespace qv
