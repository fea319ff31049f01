// Batch mode with a database side, scripted by the console program from a stand-in server:
// what the script leaves out reaches the error file under that side.
#include <filesystem>
#include <memory>

#include "AppShellTestSupport.h"
#include "ComparisonRequestSupport.h"
#include "QVKRV_CompareDriver.h"
#include "QVDravikProgram.h"
#include "ScriptedDatabaseSupport.h"

namespace qv::test {
namespace {

// Batch mode with the stand-in database as the source (its script in source_db.sql) and the
// example target; p_sErrors receives the error file.
TQVComparisonResult RunBatchFromDatabase(const TTdsResponder& p_oResponder, const TempDir& p_oDir, std::string& p_sErrors) {
    TQVCompareDriver oDriver;
    const WideString wsSource = u"||" + Utf8ToWide(p_oResponder.ServerName()) + u"|Sales|" +
                                Utf8ToWide(p_oDir.file("source_db.sql")) + u"|sa|secret";
    const TQVComparisonResult kResult =
        RunRequest(oDriver, wsSource, Utf8ToWide(Example("target.sql")), true, Utf8ToWide(p_oDir.file("report.txt")),
                   Utf8ToWide(p_oDir.file("errors.txt")), u"", false)
            .Outcome()
            .m_kResult;
    SetDravikProgramPath(WideString());
    ::unsetenv("FREETDSCONF");
    p_sErrors = ReadBytes(p_oDir.file("errors.txt"));
    return kResult;
}

// The fault: an object the scripter left out (a hash index of a memory-optimised table) was
// named only in a comment of the temporary script and a status line, so the error file of a
// batch run said nothing of it, and the run counted as a success.
TEST_F(AppShellTest, BatchErrorFileNamesWhatScriptingLeftOut) {
    if (!std::filesystem::exists(DravikPath())) GTEST_SKIP() << "build the dravik target first";
    TTdsResponder oResponder;
    TCatalogFixture oCatalog;
    const long long iTable = oCatalog.AddObject(u"dbo", u"Hot", u"U");
    oCatalog.AddColumn(iTable, u"ID", u"int", 0, 10, 0, false);
    oCatalog.AddIndex(iTable, u"dbo", u"IX_Hot", 0, false, false, {1});
    oCatalog.SetIndexType(iTable, u"IX_Hot", 7);
    ServeCatalog(oResponder, oCatalog, m_oDir.file("freetds.conf"));

    std::string sErrors;
    const TQVComparisonResult kResult = RunBatchFromDatabase(oResponder, m_oDir, sErrors);
    // Compared without it: the run is not whole.
    EXPECT_EQ(kResult, crSideIncomplete) << sErrors << m_oMessages.str();
    EXPECT_NE(sErrors.find("The source database's script left out the objects named above"), std::string::npos)
        << sErrors;

    const std::size_t iSource = sErrors.find("Source Script");
    const std::size_t iLeftOut = sErrors.find("Not scripted: hash index [IX_Hot] on [dbo].[Hot]");
    const std::size_t iTarget = sErrors.find("Target Script");
    ASSERT_NE(iLeftOut, std::string::npos) << sErrors;
    EXPECT_LT(iSource, iLeftOut) << sErrors;
    EXPECT_LT(iLeftOut, iTarget) << sErrors;
    EXPECT_EQ(sErrors.find("secret"), std::string::npos);
}

// Batch mode has nobody to accept a partial script: a login without VIEW DEFINITION stops the
// run, even when the question's answer would be the partial script, and the error file says
// which permission is missing (it said only "Unable to script source item ref").
TEST_F(AppShellTest, BatchStopsWithoutViewDefinitionNamingThePermission) {
    if (!std::filesystem::exists(DravikPath())) GTEST_SKIP() << "build the dravik target first";
    TTdsResponder oResponder;
    TCatalogFixture oCatalog;
    oCatalog.AddObject(u"dbo", u"Customer", u"U");
    oCatalog.AddHiddenModule(u"dbo", u"Hidden", u"P");
    ServeCatalog(oResponder, oCatalog, m_oDir.file("freetds.conf"));
    oResponder.LoadFixtureText(std::string("@query ") + WideToUtf8(c_wsScriptingRightsQuery) +
                               "\n@columns can_view_definition:int|major_version:int\n@row 0|16\n");
    m_oSink.AddScriptedAnswer(c_iFirstCustomButtonId);
    std::string sErrors;
    const TQVComparisonResult kResult = RunBatchFromDatabase(oResponder, m_oDir, sErrors);
    EXPECT_EQ(kResult, crSideNotRead) << sErrors << m_oMessages.str();
    EXPECT_FALSE(std::filesystem::exists(m_oDir.file("source_db.sql")));
    const std::size_t iPermission =
        sErrors.find("The login \"sa\" may open database \"Sales\" but lacks the VIEW DEFINITION permission");
    ASSERT_NE(iPermission, std::string::npos) << sErrors;
    const std::size_t iUnable = sErrors.find("Unable to script source item ref");
    ASSERT_NE(iUnable, std::string::npos) << sErrors;
    EXPECT_LT(iPermission, iUnable) << "the permission is named first\n"
                                    << sErrors;
    EXPECT_EQ(sErrors.find("Partial script"), std::string::npos) << sErrors;
    EXPECT_EQ(m_oMessages.str().find("Script Partially"), std::string::npos)
        << "batch mode offers no partial script: " << m_oMessages.str();
    EXPECT_EQ(sErrors.find("secret"), std::string::npos);
}

// Each kind of access error: what happened and what to check in a DBA's words, then the
// client library's own words.
TEST(DatabaseScriptingErrorText, SaysWhatHappenedAndWhatToCheckBeforeTheLibrarysWords) {
    const struct {
        std::unique_ptr<std::exception> m_oError;
        std::string m_sStart;
        std::string m_sCheck;
    } aCases[] = {
        {std::make_unique<ESQLUtilServerNotFound>(u"raw"), "SQL Server \"srv\" could not be reached, so database",
         "firewall"},
        {std::make_unique<ESQLUtilLoginFailed>(u"raw"), "SQL Server \"srv\" refused the login, so database",
         "password"},
        {std::make_unique<ESQLUtilDatabaseNotFound>(u"raw"), "Database \"Sales\" was not found on SQL Server \"srv\"",
         "online"},
        {std::make_unique<EQVSQLSMOGeneralFailure>(u"raw"), "Database \"Sales\" on SQL Server \"srv\" could not be scripted.",
         ""},
    };
    for (const auto& o : aCases) {
        const std::string sText = WideToUtf8(DatabaseScriptingErrorText(*o.m_oError, u"srv", u"Sales"));
        EXPECT_EQ(sText.rfind(o.m_sStart, 0), 0u) << sText;
        const std::size_t iLibrary = sText.find("The client library reported: raw");
        ASSERT_NE(iLibrary, std::string::npos) << sText;
        EXPECT_EQ(iLibrary + std::string("The client library reported: raw").size(), sText.size()) << "last";
        EXPECT_LT(sText.find(o.m_sCheck), iLibrary) << sText;
    }
}

}  // namespace
}  // namespace qv::test
