// Batch mode with a database side, scripted by the console program from a stand-in server:
// what the script leaves out reaches the error file under that side.
#include <filesystem>

#include "AppShellTestSupport.h"
#include "ComparisonRequestSupport.h"
#include "QVCatalogFixture.h"
#include "QVDMO_Classes.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVODBC.h"
#include "QVTdsResponder.h"

namespace qv::test {
namespace {

std::string DravikPath() { return std::string(QV_BINARY_DIR) + "/apps/qvksva/dravik"; }

// The fault: an object the scripter left out (a hash index of a memory-optimised table) was
// named only in a comment of the temporary script and a status line, so the error file of a
// batch run said nothing of it.
TEST_F(AppShellTest, BatchErrorFileNamesWhatScriptingLeftOut) {
    if (!std::filesystem::exists(DravikPath())) GTEST_SKIP() << "build the dravik target first";
    ::setenv("FREETDSCONF", m_oDir.file("freetds.conf").c_str(), 1);  // no configured servers
    TTdsResponder oResponder;
    oResponder.LoadFixtureFile(std::string(QV_TEST_SOURCE_DIR) + "/../sql-access/data/server.fixture");
    TCatalogFixture oCatalog;
    const long long iTable = oCatalog.AddObject(u"dbo", u"Hot", u"U");
    oCatalog.AddColumn(iTable, u"ID", u"int", 0, 10, 0, false);
    oCatalog.AddIndex(iTable, u"dbo", u"IX_Hot", 0, false, false, {1});
    oCatalog.SetIndexType(iTable, u"IX_Hot", 7);
    oCatalog.Install(oResponder);
    oResponder.Start();
    // The stand-in server offers no encryption: its entry says "Encryption: optional".
    SaveServerSecurity(Utf8ToWide(oResponder.ServerName()), {false, true});
    InstallDBSQLParserFactory();
    SetDravikProgramPath(Utf8ToWide(DravikPath()));
    ResetSQLDMO();

    TQVCompareDriver oDriver;
    const WideString wsSource = u"||" + Utf8ToWide(oResponder.ServerName()) + u"|Sales|" +
                                Utf8ToWide(m_oDir.file("source_db.sql")) + u"|sa|secret";
    const TQVComparisonResult kResult =
        RunRequest(oDriver, wsSource, Utf8ToWide(Example("target.sql")), true, Utf8ToWide(m_oDir.file("report.txt")),
                   Utf8ToWide(m_oDir.file("errors.txt")), u"", false)
            .m_kResult;
    SetDravikProgramPath(WideString());
    ::unsetenv("FREETDSCONF");
    const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
    EXPECT_EQ(kResult, crSuccess) << sErrors << m_oMessages.str();

    const std::size_t iSource = sErrors.find("Source Script");
    const std::size_t iLeftOut = sErrors.find("Not scripted: hash index [IX_Hot] on [dbo].[Hot]");
    const std::size_t iTarget = sErrors.find("Target Script");
    ASSERT_NE(iLeftOut, std::string::npos) << sErrors;
    EXPECT_LT(iSource, iLeftOut) << sErrors;
    EXPECT_LT(iLeftOut, iTarget) << sErrors;
    EXPECT_EQ(sErrors.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
