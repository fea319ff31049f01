// Scripting a whole database through the real chain, then comparing the script with the
// script the database stands for.
#include <filesystem>

#include "QVCatalogFixture.h"
#include "QVDravikScripter.h"
#include "QVProcess.h"
#include "QVWideStd.h"
#include "SQLAccessTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

std::string ExamplePath(const std::string& p_s) { return std::string(QV_TEST_SOURCE_DIR) + "/../../examples/" + p_s; }

// The GO-separated batch of a script that starts with p_wsStart, verbatim.
std::u16string BatchStarting(const std::string& p_sScript, const std::u16string& p_wsStart) {
    const std::u16string ws = ReplaceAllWide(Utf8ToWide(p_sScript), u"\r\n", u"\n");
    std::size_t iBegin = 0;
    while (iBegin < ws.size()) {
        std::size_t iEnd = ws.find(u"\nGO\n", iBegin);
        if (iEnd == std::u16string::npos) iEnd = ws.size();
        const std::u16string wsBatch = ws.substr(iBegin, iEnd - iBegin);
        if (wsBatch.rfind(p_wsStart, 0) == 0) return ReplaceAllWide(wsBatch, u"\n", u"\r\n") + u"\r\n";
        iBegin = iEnd + 4;
    }
    ADD_FAILURE() << "no batch " << WideToUtf8(p_wsStart);
    return {};
}

// The example schema (examples/source.sql) as its catalog holds it.
TCatalogFixture ExampleSourceCatalog() {
    const std::string sScript = ReadBytes(ExamplePath("source.sql"));
    TCatalogFixture o;
    o.AddUserType(u"dbo", u"PhoneNumber", u"varchar", 24, true);
    const long long iCustomer = o.AddObject(u"dbo", u"Customer", u"U");
    o.AddColumn(iCustomer, u"CustomerID", u"int", 0, 10, 0, false, true);
    o.AddColumn(iCustomer, u"Name", u"nvarchar", 100, 0, 0, false);
    o.AddColumn(iCustomer, u"Email", u"varchar", 200);
    o.AddColumn(iCustomer, u"Phone", u"PhoneNumber");
    const long long iCreated = o.AddColumn(iCustomer, u"CreatedAt", u"datetime", 0, 23, 3, false);
    o.AddDefault(iCustomer, iCreated, u"dbo", u"DF_Customer_CreatedAt", u"(getdate())");
    o.AddIndex(iCustomer, u"dbo", u"PK_Customer", 1, true, true, {1});

    const long long iProduct = o.AddObject(u"dbo", u"Product", u"U");
    o.AddColumn(iProduct, u"ProductID", u"int", 0, 10, 0, false, true);
    o.AddColumn(iProduct, u"Code", u"varchar", 20, 0, 0, false);
    o.AddColumn(iProduct, u"Title", u"nvarchar", 200, 0, 0, false);
    o.AddColumn(iProduct, u"Price", u"decimal", 9, 19, 4, false);
    o.AddIndex(iProduct, u"dbo", u"PK_Product", 1, true, true, {1});
    o.AddIndex(iProduct, u"dbo", u"UQ_Product_Code", 2, false, true, {2});
    o.AddCheck(iProduct, u"dbo", u"CK_Product_Price", u"([Price] >= 0)");

    const long long iOrders = o.AddObject(u"dbo", u"Orders", u"U");
    o.AddColumn(iOrders, u"OrderID", u"int", 0, 10, 0, false, true);
    o.AddColumn(iOrders, u"CustomerID", u"int", 0, 10, 0, false);
    o.AddColumn(iOrders, u"OrderDate", u"datetime", 0, 23, 3, false);
    const long long iStatus = o.AddColumn(iOrders, u"Status", u"char", 1, 0, 0, false);
    o.AddColumn(iOrders, u"Note", u"nvarchar", 400);
    o.AddDefault(iOrders, iStatus, u"dbo", u"DF_Orders_Status", u"('N')");
    o.AddIndex(iOrders, u"dbo", u"PK_Orders", 1, true, true, {1});
    o.AddCheck(iOrders, u"dbo", u"CK_Orders_Status", u"([Status] IN ('N', 'P', 'S'))");
    o.AddIndex(iOrders, u"dbo", u"IX_Orders_CustomerID", 0, false, false, {2});

    const long long iLine = o.AddObject(u"dbo", u"OrderLine", u"U");
    o.AddColumn(iLine, u"OrderID", u"int", 0, 10, 0, false);
    o.AddColumn(iLine, u"LineNo", u"smallint", 0, 5, 0, false);
    o.AddColumn(iLine, u"ProductID", u"int", 0, 10, 0, false);
    o.AddColumn(iLine, u"Quantity", u"int", 0, 10, 0, false);
    o.AddIndex(iLine, u"dbo", u"PK_OrderLine", 1, true, true, {1, 2});

    o.AddForeignKey(iOrders, u"dbo", u"FK_Orders_Customer", iCustomer, {{2, 1}});
    o.AddForeignKey(iLine, u"dbo", u"FK_OrderLine_Orders", iOrders, {{1, 1}}, 1);
    o.AddForeignKey(iLine, u"dbo", u"FK_OrderLine_Product", iProduct, {{3, 1}});

    const long long iView = o.AddModule(u"dbo", u"vOpenOrders", u"V", BatchStarting(sScript, u"CREATE VIEW"));
    o.AddDependency(iView, iOrders);
    o.AddModule(u"dbo", u"fnOrderTotal", u"FN", BatchStarting(sScript, u"CREATE FUNCTION"));
    o.AddModule(u"dbo", u"usp_AddOrder", u"P", BatchStarting(sScript, u"CREATE PROCEDURE [dbo].[usp_AddOrder]"));
    o.AddModule(u"dbo", u"usp_ShipOrder", u"P", BatchStarting(sScript, u"CREATE PROCEDURE [dbo].[usp_ShipOrder]"));
    o.AddModule(u"dbo", u"trOrderLine_Check", u"TR", BatchStarting(sScript, u"CREATE TRIGGER"), iLine);
    return o;
}

class ScriptDatabaseChain : public SQLAccessChain {
protected:
    // Scripts database "Sales" through the console program into p_sFile.
    void Script(const std::string& p_sFile, bool p_bUnicode = true) {
        TMSSQLVersion kVersion;
        SQLUtilScriptSQLDatabase(Server(), u"Sales", u"sa", u"secret", Utf8ToWide(p_sFile), p_bUnicode,
                                 TScriptGenObjectSet{sgoDefaults, sgoFunctions, sgoProcs, sgoRules, sgoTables, sgoTriggers,
                                                     sgoUDTs, sgoViews, sgoExtendedProps},
                                 kVersion, nullptr);
    }
    // Batch comparison of two sides; the report's text.
    std::string CompareInBatch(const std::string& p_sSource, const std::string& p_sTarget) {
        const std::string sProgram = std::string(QV_BINARY_DIR) + "/apps/qvksva/qvksva";
        if (!std::filesystem::exists(sProgram)) return "(qvksva not built)";
        const std::string sReport = m_oDir.file("report.txt");
        std::string sOut;
        int iExit = -1;
        EXPECT_TRUE(RunAndCapture({sProgram, "-batch", p_sSource, p_sTarget, "-o", sReport, "-e", m_oDir.file("errors.txt")},
                                  sOut, iExit, 60000));
        EXPECT_EQ(iExit, 0) << sOut << ReadBytes(m_oDir.file("errors.txt"));
        return ReadBytes(sReport);
    }
};

TEST_F(ScriptDatabaseChain, ExampleDatabaseComparesEqualToItsScript) {
    ExampleSourceCatalog().Install(m_oResponder);
    const std::string sFile = m_oDir.file("sales.sql");
    Script(sFile);
    const std::string sBytes = ReadBytes(sFile);
    ASSERT_GE(sBytes.size(), 2u);
    EXPECT_EQ(sBytes.substr(0, 2), "\xFF\xFE") << "Unicode file";
    EXPECT_EQ(m_oResponder.Databases().back(), "Sales") << "the database is chosen in the connection";
    const std::string sReport = CompareInBatch(sFile, ExamplePath("source.sql"));
    if (sReport == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    const std::size_t iAt = sReport.find("Differences =  ");
    ASSERT_NE(iAt, std::string::npos) << sReport;
    EXPECT_EQ(sReport.substr(iAt + 15, 2).substr(0, sReport[iAt + 16] == '\r' || sReport[iAt + 16] == '\n' ? 1 : 2), "0") << sReport;
}

TEST_F(ScriptDatabaseChain, DatabaseReferenceGivesTheSameReportAsItsScript) {
    ExampleSourceCatalog().Install(m_oResponder);
    const std::string sReference = "||" + m_oResponder.ServerName() + "|Sales||sa|secret";
    std::string sFromDatabase = CompareInBatch(sReference, ExamplePath("target.sql"));
    if (sFromDatabase == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    std::string sFromScript = CompareInBatch(ExamplePath("source.sql"), ExamplePath("target.sql"));
    // The first line carries the time of the run.
    sFromDatabase.erase(0, sFromDatabase.find('\n'));
    sFromScript.erase(0, sFromScript.find('\n'));
    EXPECT_EQ(sFromDatabase, sFromScript);
}

// Names with "]" and a quote read back as the same names.
TEST_F(ScriptDatabaseChain, AwkwardNamesAreQuoted) {
    TCatalogFixture o;
    const long long iTable = o.AddObject(u"dbo", u"Odd]Table'", u"U");
    o.AddColumn(iTable, u"Col]'umn", u"int", 0, 10, 0, false);
    o.AddModule(u"dbo", u"Odd]Proc'", u"P", u"CREATE PROCEDURE [dbo].[Odd]]Proc'] AS SELECT 1\r\n");
    o.Install(m_oResponder);
    const std::string sFile = m_oDir.file("odd.sql");
    Script(sFile, false);
    const std::string sScript = ReadBytes(sFile);
    EXPECT_NE(sScript.find("CREATE TABLE [dbo].[Odd]]Table'](\r\n\t[Col]]'umn] [int] NOT NULL\r\n)"), std::string::npos) << sScript;
    EXPECT_NE(sScript.find("CREATE PROCEDURE [dbo].[Odd]]Proc'] AS SELECT 1"), std::string::npos);
    EXPECT_EQ(QuoteSQLLiteral(u"it's"), u"N'it''s'");
}

// A login without access to the database: the text the caller maps to a permission error.
TEST_F(ScriptDatabaseChain, NoAccessIsAPermissionError) {
    TTdsAnswer oDenied;
    TTdsPart oError;
    oError.m_kKind = TTdsPart::tpMessage;
    oError.m_iNumber = 229;
    oError.m_iClass = 14;
    oError.m_wsText = u"The SELECT permission was denied on the object 'schemas', database 'mssqlsystemresource', schema 'sys'.";
    oDenied.m_aParts.push_back(oError);
    m_oResponder.SetAnswer(WideToUtf8(DravikCatalogQueries().front().m_wsText), oDenied);
    EXPECT_THROW(Script(m_oDir.file("denied.sql")), EQVSQLSMOUserPermissionError);
}

}  // namespace
