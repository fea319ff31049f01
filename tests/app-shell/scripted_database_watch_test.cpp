// The watch of a comparison's database side travels in its request: the console program's
// steps reach the request's own callback, and the request's cancel test ends the scripting of
// a server that stopped answering. Nothing of it stays behind for the next comparison.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppShellTestSupport.h"
#include "QVDravikScripter.h"
#include "QVKRV_CompareDriver.h"
#include "ScriptedDatabaseSupport.h"

namespace qv::test {
namespace {

class DatabaseSideWatch : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        if (!std::filesystem::exists(DravikPath())) GTEST_SKIP() << "build the dravik target first";
        TCatalogFixture oCatalog;
        oCatalog.AddColumn(oCatalog.AddObject(u"dbo", u"T", u"U"), u"a", u"int", 0, 10, 0, true);
        ServeCatalog(m_oResponder, oCatalog, m_oDir.file("freetds.conf"));
        std::ofstream(m_oDir.file("target.sql")) << "CREATE TABLE dbo.T (a int)\nGO\n";
    }
    void TearDown() override {
        SetDravikProgramPath(WideString());
        ::unsetenv("FREETDSCONF");
        AppShellTest::TearDown();
    }
    // The window's road (no batch files): database "Sales" of the stand-in against a script.
    TQVComparisonRequest Request(const TQVConsoleWatch& p_oWatch) const {
        TQVComparisonRequest oRequest;
        oRequest.m_oSource = TQVScriptRef(u"||" + Utf8ToWide(m_oResponder.ServerName()) + u"|Sales|" +
                                          Utf8ToWide(m_oDir.file("source_db.sql")) + u"|sa|secret");
        oRequest.m_oTarget = TQVScriptRef(Utf8ToWide(m_oDir.file("target.sql")));
        oRequest.TakeSettings(AppOptions(), CurrentProject().Options());
        oRequest.m_oDatabaseWatch = p_oWatch;
        return oRequest;
    }
    TTdsResponder m_oResponder;
};

// The fault this guards against: the steps and the Cancel test went through one watch of the
// whole program, set by the window before a run and cleared after it, so what watched a run
// was whatever was set last, not what the comparison was asked with.
TEST_F(DatabaseSideWatch, TheRequestsCancelEndsAStalledScriptingAndWatchesNothingAfterIt) {
    // The server stops answering once the catalog is asked for; the default query time-out
    // (300 seconds) is far off, so only the request's cancel test ends the run this soon.
    m_oResponder.m_sStallOnQueryPrefix = WideToUtf8(DravikCatalogQueries().front().m_wsText);
    std::vector<WideString> aSteps;
    int iAsked = 0;
    TQVCompareDriver oDriver;
    const TQVComparisonRequest oCancelled =
        Request({[&aSteps](const WideString& p_wsStep) { aSteps.push_back(p_wsStep); },
                 [&] {
                     ++iAsked;
                     return m_oResponder.StalledBatches() > 0;
                 }});
    EXPECT_THROW(oDriver.RunComparison(oCancelled), ESQLUtilCancelled) << m_oMessages.str();
    EXPECT_EQ(m_oResponder.StalledBatches(), 1);
    EXPECT_GT(iAsked, 0);
    ASSERT_FALSE(aSteps.empty());
    EXPECT_EQ(aSteps.back().rfind(u"Reading the catalog", 0), 0u) << WideToUtf8(aSteps.back());
    EXPECT_TRUE(m_oMessages.str().empty()) << "a cancelled run shows no message: " << m_oMessages.str();

    // The server answers again. The same driver's next comparison, asked with a watch of its
    // own, is neither cancelled nor heard by the first one's.
    m_oResponder.m_sStallOnQueryPrefix.clear();
    const std::size_t iFirstSteps = aSteps.size();
    const int iFirstAsked = iAsked;
    std::vector<WideString> aOwnSteps;
    const TQVComparison oComparison =
        oDriver.RunComparison(Request({[&aOwnSteps](const WideString& p_wsStep) { aOwnSteps.push_back(p_wsStep); },
                                       [] { return false; }}));
    EXPECT_EQ(oComparison.Outcome().m_kResult, crSuccess) << m_oMessages.str();
    EXPECT_EQ(aSteps.size(), iFirstSteps);
    EXPECT_EQ(iAsked, iFirstAsked);
    EXPECT_NE(std::find(aOwnSteps.begin(), aOwnSteps.end(), u"Writing the script file"), aOwnSteps.end());
}

}  // namespace
}  // namespace qv::test
