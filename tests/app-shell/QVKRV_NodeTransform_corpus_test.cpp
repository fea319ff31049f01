// The full script of a sample script against an empty target, compared again with the
// sample, leaves no difference.
#include <cstdlib>
#include <iostream>

#include "AppShellTestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"

namespace qv::test {
namespace {

class FullScriptRoundTrip : public AppShellTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        InstallDBSQLParserFactory();
        // The settings the program starts with (long literals wrapped, and so on).
        AppOptions().LoadFromRegistry(true);
    }
    TQVComparisonResult Run(const std::string& p_sSource, const std::string& p_sTarget) {
        TQVCompareDriver oDriver;
        return oDriver.RunComparison(Utf8ToWide(p_sSource), Utf8ToWide(p_sTarget), true,
                                     Utf8ToWide(m_oDir.file("report.txt")), Utf8ToWide(m_oDir.file("errors.txt")),
                                     u"", true);
    }
};

TEST_P(FullScriptRoundTrip, GeneratedScriptMatchesTheSource) {
    QV_REQUIRE_CORPUS();
    const std::string sSource = CorpusFile(GetParam());
    WriteBytes(m_oDir.file("empty.sql"), "");
    RunState().g_bBatchMode = true;
    RunState().g_wsCmdTransformPath = u"\\FULL SCRIPT";
    RunState().g_sCmdGenerateSQLFile = Utf8ToWide(m_oDir.file("out.sql"));
    ASSERT_EQ(Run(sSource, m_oDir.file("empty.sql")), crSuccess) << ReadBytes(m_oDir.file("errors.txt"));

    RunState().g_wsCmdTransformPath.clear();
    RunState().g_sCmdGenerateSQLFile.clear();
    ASSERT_EQ(Run(sSource, m_oDir.file("out.sql")), crSuccess) << ReadBytes(m_oDir.file("errors.txt"));
    // Statements the parser does not model (CREATE DATABASE, USE, sqlcmd lines, ...) are listed
    // under UNKNOWN and UNSUPPORTED; no change script carries them, so they stay source-only
    // and count in the report. Every other node is equal.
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
        if (sCategory == "UNKNOWN" || sCategory == "UNSUPPORTED") {
            EXPECT_EQ(sLine.find("TARGET: "), std::string::npos) << "the script added: " << sLine;
            sUnscripted += sLine + "\n";
            ++iUnscripted;
        } else {
            sDiffering += sCategory + ": " + sLine + "\n";
        }
    }
    EXPECT_EQ(sDiffering, "") << sReport.substr(0, 3000);
    if (iUnscripted == 0) EXPECT_EQ(iDifferences, 0) << sReport.substr(0, 3000);
    if (iUnscripted > 0) std::cout << "Left source-only, as no change script carries them:\n" << sUnscripted;
}

INSTANTIATE_TEST_SUITE_P(Samples, FullScriptRoundTrip, ::testing::Values("instpubs.sql", "instnwnd.sql", "instawdb.sql"),
                         [](const auto& p_oInfo) {
                             std::string s = p_oInfo.param;
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace qv::test
