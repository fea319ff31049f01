// Scripts a generated database of 2,000 tables and 2,000 procedures through the real chain
// (console program -> unixODBC -> FreeTDS -> local TDS responder) and prints the wall time.
// The console program's status lines appear on standard error as it works.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QVCatalogFixture.h"
#include "QVDMO_Classes.h"

using namespace qv;

int main() {
    const std::string sDir = (std::filesystem::temp_directory_path() / ("qv_scriptdb_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(sDir);
    ::setenv("QV_REGISTRY_DIR", (sDir + "/registry").c_str(), 1);
    test::TCatalogFixture oCatalog;
    for (int i = 0; i < 2000; ++i) {
        const std::u16string wsName = u"Table" + test::TCatalogFixture::N(i);
        const long long iTable = oCatalog.AddObject(u"dbo", wsName, u"U");
        oCatalog.AddColumn(iTable, u"ID", u"int", 0, 10, 0, false, true);
        oCatalog.AddColumn(iTable, u"Name", u"nvarchar", 100, 0, 0, false);
        oCatalog.AddColumn(iTable, u"Amount", u"decimal", 9, 19, 4);
        oCatalog.AddColumn(iTable, u"Created", u"datetime", 0, 23, 3, false);
        oCatalog.AddIndex(iTable, u"dbo", u"PK_" + wsName, 1, true, true, {1});
        oCatalog.AddModule(u"dbo", u"usp_Get" + wsName, u"P",
                           u"CREATE PROCEDURE [dbo].[usp_Get" + wsName + u"] @ID int\r\nAS\r\nSELECT ID, Name, Amount, Created FROM dbo." +
                               wsName + u" WHERE ID = @ID\r\n");
    }
    test::TTdsResponder oResponder;
    oCatalog.Install(oResponder);
    oResponder.LoadFixtureText("@query SELECT @@VERSION\n@columns\n@row Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64)\n");
    oResponder.Start();
    std::ofstream(sDir + "/freetds.conf") << "[global]\n\ttds version = 7.4\n";
    ::setenv("FREETDSCONF", (sDir + "/freetds.conf").c_str(), 1);
    SetDravikProgramPath(Utf8ToWide(std::string(QV_BINARY_DIR) + "/apps/qvksva/dravik"));
    const std::string sFile = sDir + "/big.sql";
    const auto tStart = std::chrono::steady_clock::now();
    TMSSQLVersion kVersion;
    SQLUtilScriptSQLDatabase(ServerLogin(Utf8ToWide(oResponder.ServerName()), u"sa", u"secret"), u"Big", Utf8ToWide(sFile), true,
                             TScriptGenObjectSet{sgoTables, sgoProcs}, kVersion, nullptr, false, {});
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::printf("scripted 2000 tables and 2000 procedures in %.2f s (%ju bytes; target under 10 s)\n", dSeconds,
                static_cast<std::uintmax_t>(std::filesystem::file_size(sFile)));
    oResponder.Stop();
    std::filesystem::remove_all(sDir);
    return 0;
}
