// Scripting a whole database through the real chain, then comparing the script with the
// script the database stands for.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "QVCatalogFixture.h"
#include "QVScriptDatabaseChain.h"
#include "QVDravikScripter.h"
#include "QVKeyStore.h"
#include "QVProcess.h"
#include "QVWideStd.h"
#include "SQLAccessTestSupport.h"

using namespace qv;
using namespace qv::test;

namespace {

// Built from the source directory given at compile time, so the tests find the examples whatever
// directory they are started in.
std::string ExamplePath(const std::string& p_s) { return std::string(QV_TEST_SOURCE_DIR) + "/../../examples/" + p_s; }

// The GO-separated batch of a script that starts with p_wsStart (after blank lines), verbatim
// as a client sends it (lines ended by CR LF): what the catalog keeps as a module's definition.
std::u16string BatchStarting(const std::string& p_sScript, const std::u16string& p_wsStart) {
    // Line ends are brought to a single line feed first, so that one search text finds GO in
    // scripts of either kind. The CR LF form is restored on return.
    const std::u16string ws = ReplaceAllWide(Utf8ToWide(p_sScript), u"\r\n", u"\n");
    std::size_t iBegin = 0;
    while (iBegin < ws.size()) {
        // GO counts only when it stands alone on its line. In "A\nGO\nB" the search stops at 1,
        // the batch is "A", and the next one starts at 1 + 4 = 5, just past the separator.
        std::size_t iEnd = ws.find(u"\nGO\n", iBegin);
        // The last batch needs no GO after it and runs to the end of the text. The step below then
        // moves iBegin past the end, which ends the loop.
        if (iEnd == std::u16string::npos) iEnd = ws.size();
        const std::u16string wsBatch = ws.substr(iBegin, iEnd - iBegin);
        // Blank lines are skipped for the comparison only and stay in the returned text. A batch
        // made of nothing else has no such position and is passed over, since comparing from npos
        // would throw.
        const std::size_t iText = wsBatch.find_first_not_of(u"\n");
        if (iText != std::u16string::npos && wsBatch.compare(iText, p_wsStart.size(), p_wsStart) == 0)
            return ReplaceAllWide(wsBatch, u"\n", u"\r\n") + u"\r\n";
        iBegin = iEnd + 4;
    }
    // Fails the test but still returns, so the catalog gets built with an empty definition and the
    // message names the missing batch. The first batch that fits is taken, so callers must pass
    // enough of the heading to tell similar ones apart.
    ADD_FAILURE() << "no batch " << WideToUtf8(p_wsStart);
    return {};
}

// The example schema (examples/source.sql) as its catalog holds it.
TCatalogFixture ExampleSourceCatalog() {
    const std::string sScript = ReadBytes(ExamplePath("source.sql"));
    TCatalogFixture o;
    // A user type is added under its own name, and the Phone column below refers to it by that
    // name. The length of 24 stands here, which is why the column gives none.
    o.AddUserType(u"dbo", u"PhoneNumber", u"varchar", 24, true);
    // The returned id ties columns, constraints and indexes to their table, so the object has to
    // be added before them.
    const long long iCustomer = o.AddObject(u"dbo", u"Customer", u"U");
    // After the type come length, precision, scale and whether NULL is allowed. Character types
    // use the length, counted in characters, while numbers and dates leave it at 0 and use
    // precision and scale.
    o.AddColumn(iCustomer, u"CustomerID", u"int", 0, 10, 0, false, true);
    o.AddColumn(iCustomer, u"Name", u"nvarchar", 100, 0, 0, false);
    o.AddColumn(iCustomer, u"Email", u"varchar", 200);
    o.AddColumn(iCustomer, u"Phone", u"PhoneNumber");
    // AddColumn returns the column's number within its table, counted from 1 in the order of the
    // calls. It is kept here because the default on the next line needs it; elsewhere the number
    // is written out directly. Putting a column in between shifts those written numbers.
    const long long iCreated = o.AddColumn(iCustomer, u"CreatedAt", u"datetime", 0, 23, 3, false);
    o.AddDefault(iCustomer, iCreated, u"dbo", u"DF_Customer_CreatedAt", u"(getdate())");
    // The number after the name tells a primary key (1) from a plain index (0). Then follow
    // clustered, unique and the key columns by number.
    o.AddIndex(iCustomer, u"dbo", u"PK_Customer", 1, true, true, {1});

    const long long iProduct = o.AddObject(u"dbo", u"Product", u"U");
    o.AddColumn(iProduct, u"ProductID", u"int", 0, 10, 0, false, true);
    o.AddColumn(iProduct, u"Code", u"varchar", 20, 0, 0, false);
    o.AddColumn(iProduct, u"Title", u"nvarchar", 200, 0, 0, false);
    // For a decimal the length is its storage size: a precision of 19 takes 9 bytes. The 19 and 4
    // are the precision and the scale.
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
    // The key covers two columns in this order, OrderID and then LineNo.
    o.AddIndex(iLine, u"dbo", u"PK_OrderLine", 1, true, true, {1, 2});

    // Foreign keys are added once all tables exist, because they need the ids of both sides. Each
    // pair is the own column and the referenced one: {2, 1} joins Orders.CustomerID to
    // Customer.CustomerID, and {3, 1} below joins OrderLine.ProductID to Product.ProductID.
    o.AddForeignKey(iOrders, u"dbo", u"FK_Orders_Customer", iCustomer, {{2, 1}});
    o.AddForeignKey(iLine, u"dbo", u"FK_OrderLine_Orders", iOrders, {{1, 1}}, 1);
    o.AddForeignKey(iLine, u"dbo", u"FK_OrderLine_Product", iProduct, {{3, 1}});

    // Module texts are cut out of the example script and not typed again here, so a change to the
    // example cannot drift from its catalog. "CREATE VIEW" is enough to find the view, while the
    // two procedures below need their full names because the first match wins.
    const long long iView = o.AddModule(u"dbo", u"vOpenOrders", u"V", BatchStarting(sScript, u"CREATE VIEW"));
    o.AddDependency(iView, iOrders);
    o.AddModule(u"dbo", u"fnOrderTotal", u"FN", BatchStarting(sScript, u"CREATE FUNCTION"));
    o.AddModule(u"dbo", u"usp_AddOrder", u"P", BatchStarting(sScript, u"CREATE PROCEDURE [dbo].[usp_AddOrder]"));
    o.AddModule(u"dbo", u"usp_ShipOrder", u"P", BatchStarting(sScript, u"CREATE PROCEDURE [dbo].[usp_ShipOrder]"));
    // A trigger belongs to a table, so the id of OrderLine is passed as its parent.
    o.AddModule(u"dbo", u"trOrderLine_Check", u"TR", BatchStarting(sScript, u"CREATE TRIGGER"), iLine);
    return o;
}

std::string CorpusPath(const std::string& p_s) { return CorpusDir() + "/" + p_s; }

// The pubs sample database (instpubs.sql) as its catalog holds it once the script has run:
// the names the server gave the constraints left unnamed, checks and defaults in the form the
// server keeps them ("DEFAULT 1" is "((1))", "IN (...)" a chain of ORs), columns without a
// NULL clause nullable (the script runs with ANSI_NULL_DFLT_ON, as every ODBC client does).
TCatalogFixture PubsCatalog(const std::string& p_sScript) {
    TCatalogFixture o;
    o.AddUserType(u"dbo", u"id", u"varchar", 11, false);
    o.AddUserType(u"dbo", u"tid", u"varchar", 6, false);
    o.AddUserType(u"dbo", u"empid", u"char", 9, false);
    // Shorthand for character columns, which have a length but no precision or scale. It hands on
    // the column number for use in keys, checks and defaults.
    auto Text = [&o](long long p_iTable, const char16_t* p_wsName, const char16_t* p_wsType, int p_iLength, bool p_bNullable) {
        return o.AddColumn(p_iTable, p_wsName, p_wsType, p_iLength, 0, 0, p_bNullable);
    };
    // Chooses the precision by type: 10 digits for int, 5 for smallint and 3 for everything else,
    // so it must be called with int, smallint or tinyint only. The name is wrapped in a string
    // because comparing two char16_t pointers would compare addresses, not text.
    auto Int = [&o](long long p_iTable, const char16_t* p_wsName, const char16_t* p_wsType, bool p_bNullable) {
        const int iPrecision = std::u16string(p_wsType) == u"int" ? 10 : std::u16string(p_wsType) == u"smallint" ? 5
                                                                                                                 : 3;
        return o.AddColumn(p_iTable, p_wsName, p_wsType, 0, iPrecision, 0, p_bNullable);
    };
    // For types described by precision and scale, such as money with 19 and 4 or datetime with 23
    // and 3. The large types image and text use 0 for both.
    auto Type = [&o](long long p_iTable, const char16_t* p_wsName, const char16_t* p_wsType, int p_iPrecision, int p_iScale,
                     bool p_bNullable) { return o.AddColumn(p_iTable, p_wsName, p_wsType, 0, p_iPrecision, p_iScale, p_bNullable); };

    const long long iAuthors = o.AddObject(u"dbo", u"authors", u"U");
    const long long iAuId = o.AddColumn(iAuthors, u"au_id", u"id", 0, 0, 0, false);
    Text(iAuthors, u"au_lname", u"varchar", 40, false);
    Text(iAuthors, u"au_fname", u"varchar", 20, false);
    const long long iPhone = Text(iAuthors, u"phone", u"char", 12, false);
    Text(iAuthors, u"address", u"varchar", 40, true);
    Text(iAuthors, u"city", u"varchar", 20, true);
    Text(iAuthors, u"state", u"char", 2, true);
    const long long iZip = Text(iAuthors, u"zip", u"char", 5, true);
    Type(iAuthors, u"contract", u"bit", 1, 0, false);
    // An empty name stands for a constraint the script leaves unnamed. The column number at the
    // end makes this a check on that column, which decides where the scripter writes it.
    o.AddCheck(iAuthors, u"dbo", u"", u"([au_id] like '[0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]')", iAuId);
    o.AddIndex(iAuthors, u"dbo", u"UPKCL_auidind", 1, true, true, {iAuId});
    o.AddDefault(iAuthors, iPhone, u"dbo", u"", u"('UNKNOWN')");
    o.AddCheck(iAuthors, u"dbo", u"", u"([zip] like '[0-9][0-9][0-9][0-9][0-9]')", iZip);

    const long long iPublishers = o.AddObject(u"dbo", u"publishers", u"U");
    const long long iPubId = Text(iPublishers, u"pub_id", u"char", 4, false);
    Text(iPublishers, u"pub_name", u"varchar", 40, true);
    Text(iPublishers, u"city", u"varchar", 20, true);
    Text(iPublishers, u"state", u"char", 2, true);
    const long long iCountry = Text(iPublishers, u"country", u"varchar", 30, true);
    o.AddIndex(iPublishers, u"dbo", u"UPKCL_pubind", 1, true, true, {iPubId});
    // A set of values in the script becomes a chain of comparisons in the catalog. The comparison
    // does not see the two as the same, so this check is one of the differences the pubs test
    // expects.
    o.AddCheck(iPublishers, u"dbo", u"",
               u"([pub_id]='1756' OR [pub_id]='1622' OR [pub_id]='0877' OR [pub_id]='0736' OR [pub_id]='1389' OR "
               u"[pub_id] like '99[0-9][0-9]')",
               iPubId);
    o.AddDefault(iPublishers, iCountry, u"dbo", u"", u"('USA')");

    const long long iTitles = o.AddObject(u"dbo", u"titles", u"U");
    const long long iTitleId = o.AddColumn(iTitles, u"title_id", u"tid", 0, 0, 0, false);
    const long long iTitle = Text(iTitles, u"title", u"varchar", 80, false);
    const long long iType = Text(iTitles, u"type", u"char", 12, false);
    const long long iTitlePub = Text(iTitles, u"pub_id", u"char", 4, true);
    Type(iTitles, u"price", u"money", 19, 4, true);
    Type(iTitles, u"advance", u"money", 19, 4, true);
    Int(iTitles, u"royalty", u"int", true);
    Int(iTitles, u"ytd_sales", u"int", true);
    Text(iTitles, u"notes", u"varchar", 200, true);
    const long long iPubDate = Type(iTitles, u"pubdate", u"datetime", 23, 3, false);
    o.AddIndex(iTitles, u"dbo", u"UPKCL_titleidind", 1, true, true, {iTitleId});
    o.AddDefault(iTitles, iType, u"dbo", u"", u"('UNDECIDED')");
    // The column numbers come from the variables kept above, own column first and referenced
    // column second, so this row stays right if a column is added before them.
    o.AddForeignKey(iTitles, u"dbo", u"", iPublishers, {{iTitlePub, iPubId}});
    o.AddDefault(iTitles, iPubDate, u"dbo", u"", u"(getdate())");

    const long long iTitleAuthor = o.AddObject(u"dbo", u"titleauthor", u"U");
    const long long iTaAuId = o.AddColumn(iTitleAuthor, u"au_id", u"id", 0, 0, 0, false);
    const long long iTaTitleId = o.AddColumn(iTitleAuthor, u"title_id", u"tid", 0, 0, 0, false);
    Int(iTitleAuthor, u"au_ord", u"tinyint", true);
    Int(iTitleAuthor, u"royaltyper", u"int", true);
    o.AddForeignKey(iTitleAuthor, u"dbo", u"", iAuthors, {{iTaAuId, iAuId}});
    o.AddForeignKey(iTitleAuthor, u"dbo", u"", iTitles, {{iTaTitleId, iTitleId}});
    o.AddIndex(iTitleAuthor, u"dbo", u"UPKCL_taind", 1, true, true, {iTaAuId, iTaTitleId});

    const long long iStores = o.AddObject(u"dbo", u"stores", u"U");
    const long long iStorId = Text(iStores, u"stor_id", u"char", 4, false);
    Text(iStores, u"stor_name", u"varchar", 40, true);
    Text(iStores, u"stor_address", u"varchar", 40, true);
    Text(iStores, u"city", u"varchar", 20, true);
    Text(iStores, u"state", u"char", 2, true);
    Text(iStores, u"zip", u"char", 5, true);
    o.AddIndex(iStores, u"dbo", u"UPK_storeid", 1, true, true, {iStorId});

    const long long iSales = o.AddObject(u"dbo", u"sales", u"U");
    const long long iSaStorId = Text(iSales, u"stor_id", u"char", 4, false);
    const long long iOrdNum = Text(iSales, u"ord_num", u"varchar", 20, false);
    Type(iSales, u"ord_date", u"datetime", 23, 3, false);
    Int(iSales, u"qty", u"smallint", false);
    Text(iSales, u"payterms", u"varchar", 12, false);
    const long long iSaTitleId = o.AddColumn(iSales, u"title_id", u"tid", 0, 0, 0, false);
    o.AddForeignKey(iSales, u"dbo", u"", iStores, {{iSaStorId, iStorId}});
    o.AddForeignKey(iSales, u"dbo", u"", iTitles, {{iSaTitleId, iTitleId}});
    // A key of three columns in the order store, order number, title. The title is the last column
    // of the table, so the list follows the key and not the neighbouring columns.
    o.AddIndex(iSales, u"dbo", u"UPKCL_sales", 1, true, true, {iSaStorId, iOrdNum, iSaTitleId});

    const long long iRoysched = o.AddObject(u"dbo", u"roysched", u"U");
    const long long iRsTitleId = o.AddColumn(iRoysched, u"title_id", u"tid", 0, 0, 0, false);
    Int(iRoysched, u"lorange", u"int", true);
    Int(iRoysched, u"hirange", u"int", true);
    Int(iRoysched, u"royalty", u"int", true);
    o.AddForeignKey(iRoysched, u"dbo", u"", iTitles, {{iRsTitleId, iTitleId}});

    const long long iDiscounts = o.AddObject(u"dbo", u"discounts", u"U");
    Text(iDiscounts, u"discounttype", u"varchar", 40, false);
    const long long iDiStorId = Text(iDiscounts, u"stor_id", u"char", 4, true);
    Int(iDiscounts, u"lowqty", u"smallint", true);
    Int(iDiscounts, u"highqty", u"smallint", true);
    // The length of 5 is the storage size for a precision of 4. The script spells this type dec,
    // which the pubs test expects to be reported as a difference in type.
    o.AddColumn(iDiscounts, u"discount", u"decimal", 5, 4, 2, false);
    o.AddForeignKey(iDiscounts, u"dbo", u"", iStores, {{iDiStorId, iStorId}});

    const long long iJobs = o.AddObject(u"dbo", u"jobs", u"U");
    // Added directly because Int has no parameter for the argument after nullability, which is
    // true for this column.
    const long long iJobId = o.AddColumn(iJobs, u"job_id", u"smallint", 0, 5, 0, false, true);
    const long long iJobDesc = Text(iJobs, u"job_desc", u"varchar", 50, false);
    const long long iMinLvl = Int(iJobs, u"min_lvl", u"tinyint", false);
    const long long iMaxLvl = Int(iJobs, u"max_lvl", u"tinyint", false);
    o.AddIndex(iJobs, u"dbo", u"", 1, true, true, {iJobId});
    o.AddDefault(iJobs, iJobDesc, u"dbo", u"", u"('New Position - title not formalized yet')");
    // The limits carry the extra parentheses the server puts round numbers, (10) and (250). The
    // comparison against the script therefore needs the option that sees through such spelling.
    o.AddCheck(iJobs, u"dbo", u"", u"([min_lvl]>=(10))", iMinLvl);
    o.AddCheck(iJobs, u"dbo", u"", u"([max_lvl]<=(250))", iMaxLvl);

    const long long iPubInfo = o.AddObject(u"dbo", u"pub_info", u"U");
    const long long iPiPubId = Text(iPubInfo, u"pub_id", u"char", 4, false);
    Type(iPubInfo, u"logo", u"image", 0, 0, true);
    Type(iPubInfo, u"pr_info", u"text", 0, 0, true);
    o.AddForeignKey(iPubInfo, u"dbo", u"", iPublishers, {{iPiPubId, iPubId}});
    o.AddIndex(iPubInfo, u"dbo", u"UPKCL_pubinfo", 1, true, true, {iPiPubId});

    const long long iEmployee = o.AddObject(u"dbo", u"employee", u"U");
    const long long iEmpId = o.AddColumn(iEmployee, u"emp_id", u"empid", 0, 0, 0, false);
    const long long iFname = Text(iEmployee, u"fname", u"varchar", 20, false);
    const long long iMinit = Text(iEmployee, u"minit", u"char", 1, true);
    const long long iLname = Text(iEmployee, u"lname", u"varchar", 30, false);
    const long long iEmpJob = Int(iEmployee, u"job_id", u"smallint", false);
    // Nullable because the script gives no NULL clause and ran with ANSI_NULL_DFLT_ON. The
    // comparison reads the script as written, so this column is expected to be reported as N~.
    const long long iJobLvl = Int(iEmployee, u"job_lvl", u"tinyint", true);
    const long long iEmpPub = Text(iEmployee, u"pub_id", u"char", 4, false);
    const long long iHireDate = Type(iEmployee, u"hire_date", u"datetime", 23, 3, false);
    // This primary key is not clustered. A table can have one clustered index only, and here that
    // is employee_ind, added further down.
    o.AddIndex(iEmployee, u"dbo", u"PK_emp_id", 1, false, true, {iEmpId});
    o.AddCheck(iEmployee, u"dbo", u"CK_emp_id",
               u"([emp_id] like '[A-Z][A-Z][A-Z][1-9][0-9][0-9][0-9][0-9][FM]' OR "
               u"[emp_id] like '[A-Z]-[A-Z][1-9][0-9][0-9][0-9][0-9][FM]')",
               iEmpId);
    o.AddDefault(iEmployee, iEmpJob, u"dbo", u"", u"((1))");
    o.AddForeignKey(iEmployee, u"dbo", u"", iJobs, {{iEmpJob, iJobId}});
    o.AddDefault(iEmployee, iJobLvl, u"dbo", u"", u"((10))");
    o.AddDefault(iEmployee, iEmpPub, u"dbo", u"", u"('9952')");
    o.AddForeignKey(iEmployee, u"dbo", u"", iPublishers, {{iEmpPub, iPubId}});
    o.AddDefault(iEmployee, iHireDate, u"dbo", u"", u"(getdate())");

    o.AddModule(u"dbo", u"employee_insupd", u"TR", BatchStarting(p_sScript, u"CREATE TRIGGER employee_insupd"), iEmployee);

    // Key columns are listed in index order, last name, first name, initial, which differs from
    // their order in the table. Sorting them by number would describe another index.
    o.AddIndex(iEmployee, u"dbo", u"employee_ind", 0, true, false, {iLname, iFname, iMinit});
    // Columns 2 and 3 are au_lname and au_fname, written as numbers because no variables were kept
    // for them.
    o.AddIndex(iAuthors, u"dbo", u"aunmind", 0, false, false, {2, 3});
    o.AddIndex(iSales, u"dbo", u"titleidind", 0, false, false, {iSaTitleId});
    o.AddIndex(iTitles, u"dbo", u"titleind", 0, false, false, {iTitle});
    o.AddIndex(iTitleAuthor, u"dbo", u"auidind", 0, false, false, {iTaAuId});
    o.AddIndex(iTitleAuthor, u"dbo", u"titleidind", 0, false, false, {iTaTitleId});
    o.AddIndex(iRoysched, u"dbo", u"titleidind", 0, false, false, {iRsTitleId});

    const long long iView = o.AddModule(u"dbo", u"titleview", u"V", BatchStarting(p_sScript, u"CREATE VIEW titleview"));
    // The view joins three tables, and each gets a dependency row of its own.
    for (long long iTable : {iAuthors, iTitles, iTitleAuthor}) o.AddDependency(iView, iTable);
    // The blank added after each name makes the heading match that whole name only, not a longer
    // one that begins the same way.
    for (const char16_t* wsProc : {u"byroyalty", u"reptq1", u"reptq2", u"reptq3"})
        o.AddModule(u"dbo", wsProc, u"P", BatchStarting(p_sScript, u"CREATE PROCEDURE " + std::u16string(wsProc) + u" "));
    return o;
}

using ScriptDatabaseChain = TScriptDatabaseChain;

// Data runs the full way round: the catalog becomes the responder's answers, Script reads them
// through the driver and writes sales.sql, and the comparison reads that file next to the script
// the catalog was built from. An error at any step shows up as a difference.
TEST_F(ScriptDatabaseChain, ExampleDatabaseComparesEqualToItsScript) {
    ExampleSourceCatalog().Install(m_oResponder);
    const std::string sFile = m_oDir.file("sales.sql");
    Script(sFile);
    const std::string sBytes = ReadBytes(sFile);
    ASSERT_GE(sBytes.size(), 2u);
    // FF FE is the byte order mark of little-endian UTF-16. The size is asserted first so that a
    // nearly empty file gives a clear failure.
    EXPECT_EQ(sBytes.substr(0, 2), "\xFF\xFE") << "Unicode file";
    EXPECT_EQ(m_oResponder.Databases().back(), "Sales") << "the database is chosen in the connection";
    const std::string sReport = CompareInBatch(sFile, ExamplePath("source.sql"));
    // The comparison program may be absent from a build, and CompareInBatch says so with this
    // text. The skip comes after the checks on the script file, so those still run in such a
    // build.
    if (sReport == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    const std::size_t iAt = sReport.find("Differences =  ");
    ASSERT_NE(iAt, std::string::npos) << sReport;
    // The label searched for is 15 characters long, so the number starts at iAt + 15. If the
    // character after the first digit ends the line, one digit is taken, otherwise two: "0"
    // passes, while "10" is compared as "10" and fails.
    EXPECT_EQ(sReport.substr(iAt + 15, 2).substr(0, sReport[iAt + 16] == '\r' || sReport[iAt + 16] == '\n' ? 1 : 2), "0") << sReport;
}

TEST_F(ScriptDatabaseChain, DatabaseReferenceGivesTheSameReportAsItsScript) {
    ExampleSourceCatalog().Install(m_oResponder);
    // A reference stands where the path of a script would. Its fields are set apart by bars, and
    // the empty ones keep their bars so that server, database, login and password stay in their
    // places.
    const std::string sReference = "||" + m_oResponder.ServerName() + "|Sales||sa|secret";
    std::string sFromDatabase = CompareInBatch(sReference, ExamplePath("target.sql"));
    if (sFromDatabase == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    std::string sFromScript = CompareInBatch(ExamplePath("source.sql"), ExamplePath("target.sql"));
    // The first line carries the time of the run.
    sFromDatabase.erase(0, sFromDatabase.find('\n'));
    sFromScript.erase(0, sFromScript.find('\n'));
    // Both reports were made against the same target script. Reading the database directly must
    // therefore give the same lines as reading the script it stands for, differences included.
    EXPECT_EQ(sFromDatabase, sFromScript);
}

// The pubs database against the script that made it: every object node equal, except where the
// script leaves to the server what the catalog states (each row says why); the script's own
// statements that no catalog holds (USE, IF db_name() ...) stand under UNKNOWN.
TEST_F(ScriptDatabaseChain, PubsDatabaseComparesEqualToItsScript) {
    QV_REQUIRE_CORPUS();
    const std::string sScript = ReadBytes(CorpusPath("instpubs.sql"));
    // Checked before the catalog is built, because PubsCatalog cuts its trigger, view and
    // procedures out of this text and would otherwise report each of them as missing.
    ASSERT_FALSE(sScript.empty()) << CorpusPath("instpubs.sql") << " is missing or empty";
    PubsCatalog(sScript).Install(m_oResponder);
    const std::string sFile = m_oDir.file("pubs.sql");
    Script(sFile);
    // The server keeps a check in its own form ([au_id] like ..., ([min_lvl]>=(10))): compared
    // with the option that treats such checks as equal.
    SetOption(u"MiscTreatCCAsEqual", true);
    const std::string sReport = CompareInBatch(sFile, CorpusPath("instpubs.sql"));
    if (sReport == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    // The comparison writes errors.txt, so it is read after the run. It has one part for each
    // side, and only the part from "Source Script" up to "Target Script" is searched, because that
    // is the script produced here.
    const std::string sErrors = ReadBytes(m_oDir.file("errors.txt"));
    const std::size_t iSource = sErrors.find("Source Script"), iTarget = sErrors.find("Target Script");
    ASSERT_TRUE(iSource != std::string::npos && iTarget > iSource) << sErrors;
    EXPECT_EQ(sErrors.substr(iSource, iTarget - iSource).find("Parse"), std::string::npos)
        << "the scripted database parses without errors:\n"
        << sErrors;

    // A node is written as parent/name, the same form the loop below builds from the report,
    // followed by its difference code without padding.
    struct TExpected {
        std::string m_sNode, m_sCode;
        const char* m_sWhy;
    };
    const std::vector<TExpected> aExpected = {
        {"dbo.employee/job_lvl", "N~",
         "no NULL clause in the script: the column is as written there, while the server made it nullable "
         "(ANSI_NULL_DFLT_ON, as every ODBC client sets it)"},
        {"dbo.discounts/discount", "~T", "the script writes the alias dec, the catalog knows decimal: the same type written otherwise"},
        {"dbo.publishers/<< unnamed >>", "<>",
         "the server keeps pub_id in (...) as a chain of ORs, which no comparison of check texts reasons about"},
    };
    // Turns the report into lines that can be compared with the expected ones. Section headings
    // start in the first column, objects are indented by two blanks and their parts by four. The
    // last section and the last object seen are remembered, because a part's line does not name
    // its table.
    std::vector<std::string> aDifferent;
    std::string sSection, sParent;
    std::istringstream in(sReport);
    for (std::string sLine; std::getline(in, sLine);) {
        // getline splits at the line feed and leaves the carriage return, which would otherwise
        // become part of every name.
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.empty()) continue;
        if (sLine[0] != ' ') {
            sSection = sLine;
            continue;
        }
        // The code takes two characters after the indentation and the name starts four characters
        // after the code does. In "    ~   PK_Letters" the code is at 4 and the name at 8; in "  ~
        // dbo.Notes" they are at 2 and 6.
        const bool bChild = sLine.rfind("    ", 0) == 0;
        const std::string sCode = sLine.substr(bChild ? 4 : 2, 2);
        if (sCode[0] == ' ' || sLine.size() < (bChild ? 8u : 6u))
            continue;  // the texts of an unknown statement (nodes without data) and their further lines
        const std::string sName = sLine.substr(bChild ? 8 : 6);
        if (!bChild) sParent = sName;
        // One-character codes are padded with a blank. Trimming it makes "~ " into "~" and leaves
        // pairs such as "N~" or "<>" as they are.
        const std::string sCodeTrimmed = sCode.back() == ' ' ? sCode.substr(0, 1) : sCode;
        if (sCodeTrimmed == "=") continue;
        if (!bChild && sSection == "TABLES") continue;  // a table differs as its parts do
        // A part is filed under its table and an object under its section: the line for job_lvl
        // below dbo.employee becomes "dbo.employee/job_lvl N~".
        aDifferent.push_back((bChild ? sParent : sSection) + "/" + sName + " " + sCodeTrimmed);
    }
    std::vector<std::string> aWanted;
    for (const TExpected& e : aExpected) aWanted.push_back(e.m_sNode + " " + e.m_sCode);
    // Both lists are sorted, so the order of the report does not matter. Comparing them whole
    // catches a missing difference as well as a new one.
    std::sort(aDifferent.begin(), aDifferent.end());
    std::sort(aWanted.begin(), aWanted.end());
    EXPECT_EQ(aDifferent, aWanted) << sReport;
}

// Stored index options, a collation other than the database's and a disabled trigger are
// scripted, and read back as the script that made them says.
TEST_F(ScriptDatabaseChain, IndexOptionsCollationsAndDisabledTriggers) {
    TCatalogFixture o;
    const long long iTable = o.AddObject(u"dbo", u"Letters", u"U");
    o.AddColumn(iTable, u"ID", u"int", 0, 10, 0, false);
    const long long iCode = o.AddColumn(iTable, u"Code", u"varchar", 10, 0, 0, false);
    o.SetCollation(iTable, iCode, u"Latin1_General_CS_AS");
    o.AddColumn(iTable, u"Body", u"nvarchar", 200);
    // Only the options that leave their defaults are set. The key gets a fill factor and padding,
    // the unique index ignores duplicates and forbids page locks, and IX_Letters_Body gets no
    // options at all to show what the defaults look like.
    TIndexOptions kKey;
    kKey.m_iFillFactor = 80;
    kKey.m_bPadded = true;
    o.AddIndex(iTable, u"dbo", u"PK_Letters", 1, true, true, {1}, kKey);
    TIndexOptions kIndex;
    kIndex.m_bIgnoreDupKey = true;
    kIndex.m_bPageLocks = false;
    o.AddIndex(iTable, u"dbo", u"IX_Letters_Code", 0, false, true, {iCode}, kIndex);
    o.AddIndex(iTable, u"dbo", u"IX_Letters_Body", 0, false, false, {3});
    const long long iTrigger =
        o.AddModule(u"dbo", u"trLetters", u"TR", u"CREATE TRIGGER dbo.trLetters ON dbo.Letters FOR INSERT AS SELECT 1\r\n", iTable);
    // The disabled state is kept apart from the trigger's text. It must come out as a separate
    // DISABLE TRIGGER batch after the one that creates the trigger.
    o.DisableTrigger(iTrigger);
    o.Install(m_oResponder);
    const std::string sFile = m_oDir.file("letters.sql");
    Script(sFile, false);
    // The option lists differ by kind. The primary key has no SORT_IN_TEMPDB, DROP_EXISTING or
    // ONLINE; FILLFACTOR appears only where one is set; and IGNORE_DUP_KEY is left out for the
    // index that is not unique.
    ExpectParts(sFile, {"\t[Code] [varchar](10) COLLATE Latin1_General_CS_AS NOT NULL,\r\n\t[Body] [nvarchar](200) NULL,\r\n",
                        " CONSTRAINT [PK_Letters] PRIMARY KEY CLUSTERED \r\n(\r\n\t[ID] ASC\r\n)WITH (PAD_INDEX = ON, "
                        "STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON, "
                        "FILLFACTOR = 80) ON [PRIMARY]\r\n) ON [PRIMARY]",
                        "CREATE UNIQUE NONCLUSTERED INDEX [IX_Letters_Code] ON [dbo].[Letters]\r\n(\r\n\t[Code] ASC\r\n)WITH "
                        "(PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, SORT_IN_TEMPDB = OFF, IGNORE_DUP_KEY = ON, "
                        "DROP_EXISTING = OFF, ONLINE = OFF, ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = OFF) ON [PRIMARY]",
                        "CREATE NONCLUSTERED INDEX [IX_Letters_Body] ON [dbo].[Letters]\r\n(\r\n\t[Body] ASC\r\n)WITH "
                        "(PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, SORT_IN_TEMPDB = OFF, DROP_EXISTING = OFF, ONLINE = OFF, "
                        "ALLOW_ROW_LOCKS = ON, ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]",
                        "SELECT 1\r\nGO\r\nDISABLE TRIGGER [dbo].[trLetters] ON [dbo].[Letters]\r\nGO\r\n"});

    // Compared with index options counted, against scripts that state the same and other options.
    SetOption(u"IgnoreSimpleConstraintDiffs", false);
    // A template with two gaps, the fill factor and the setting for duplicates. Everything else
    // states what the catalog holds, so each gap controls one expected difference.
    const char* const sTable =
        "CREATE TABLE dbo.Letters (ID int NOT NULL, Code varchar(10) COLLATE Latin1_General_CS_AS NOT NULL,\n"
        "  Body nvarchar(200) NULL,\n  CONSTRAINT PK_Letters PRIMARY KEY CLUSTERED (ID) WITH (PAD_INDEX = ON, FILLFACTOR = %d))\n"
        "GO\nCREATE UNIQUE INDEX IX_Letters_Code ON dbo.Letters (Code) WITH (IGNORE_DUP_KEY = %s, ALLOW_PAGE_LOCKS = OFF)\n"
        "GO\nCREATE INDEX IX_Letters_Body ON dbo.Letters (Body)\nGO\n"
        "CREATE TRIGGER dbo.trLetters ON dbo.Letters FOR INSERT AS SELECT 1\nGO\n"
        "DISABLE TRIGGER dbo.trLetters ON dbo.Letters\nGO\n";
    // Fills the template and writes it to a file named after both values, so the two variants do
    // not overwrite each other. snprintf cuts off what does not fit, so a longer template needs a
    // larger buffer.
    auto Letters = [&](int p_iFill, const char* p_sIgnore) {
        char aText[1024];
        std::snprintf(aText, sizeof aText, sTable, p_iFill, p_sIgnore);
        return Written("letters_" + std::to_string(p_iFill) + p_sIgnore + ".sql", aText);
    };
    const std::string sSame = CompareInBatch(sFile, Letters(80, "ON"));
    if (sSame == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    // The line end belongs to the search text, which makes this a test for exactly zero. The error
    // file is checked too, since a statement the parser gave up on might not be counted as a
    // difference.
    EXPECT_NE(sSame.find("Differences =  0\r\n"), std::string::npos) << sSame << ReadBytes(m_oDir.file("errors.txt"));
    EXPECT_EQ(ReadBytes(m_oDir.file("errors.txt")).find("Parse Error"), std::string::npos) << ReadBytes(m_oDir.file("errors.txt"));
    // A fill factor of 90 instead of 80 must mark the key, and IGNORE_DUP_KEY = OFF the unique
    // index. Each changed option is thus tied to the object that holds it.
    const std::string sOther = CompareInBatch(sFile, Letters(90, "OFF"));
    EXPECT_NE(sOther.find("    ~   PK_Letters"), std::string::npos) << sOther;
    EXPECT_NE(sOther.find("    ~   IX_Letters_Code"), std::string::npos) << sOther;
}

// A check the catalog keeps on a column is written on that column, every other one (on the
// table, or disabled) after the tables; each reads back as the script that made it says.
TEST_F(ScriptDatabaseChain, ChecksOnColumnsAndTables) {
    TCatalogFixture o;
    const long long iTable = o.AddObject(u"dbo", u"Stock", u"U");
    const long long iQty = o.AddColumn(iTable, u"Qty", u"int", 0, 10, 0, false);
    const long long iShelf = o.AddColumn(iTable, u"Shelf", u"varchar", 10);
    const long long iPrice = o.AddColumn(iTable, u"Price", u"money", 0, 19, 4);
    o.AddCheck(iTable, u"dbo", u"", u"([Qty]>(0))", iQty);
    o.AddCheck(iTable, u"dbo", u"CK_Stock_Shelf", u"([Shelf] like '[A-Z]%')", iShelf);
    // This check is tied to a column but disabled. A check inside CREATE TABLE cannot be written
    // as disabled, so it has to follow as a separate statement that can be switched off by name.
    o.DisableCheck(o.AddCheck(iTable, u"dbo", u"CK_Stock_Price", u"([Price]>=(0))", iPrice));
    // Without a column number the check belongs to the table, as it must when it speaks of two
    // columns.
    o.AddCheck(iTable, u"dbo", u"", u"([Qty]<(1000) OR [Shelf]='X')");
    o.Install(m_oResponder);
    const std::string sFile = m_oDir.file("stock.sql");
    Script(sFile, false);
    // The line for Price must end without a check. The disabled one comes later in two batches,
    // added WITH NOCHECK and then switched off, while the unnamed table check is added WITH CHECK
    // and gets no CONSTRAINT word.
    ExpectParts(sFile, {"\t[Qty] [int] NOT NULL\r\n\t\tCHECK ([Qty]>(0)),\r\n",
                        "\t[Shelf] [varchar](10) NULL\r\n\t\tCONSTRAINT [CK_Stock_Shelf] CHECK ([Shelf] like '[A-Z]%'),\r\n",
                        "\t[Price] [money] NULL\r\n)",
                        "ALTER TABLE [dbo].[Stock]  WITH NOCHECK ADD  CONSTRAINT [CK_Stock_Price] CHECK ([Price]>=(0))\r\nGO\r\n"
                        "ALTER TABLE [dbo].[Stock] NOCHECK CONSTRAINT [CK_Stock_Price]\r\nGO\r\n",
                        "ALTER TABLE [dbo].[Stock]  WITH CHECK ADD  CHECK ([Qty]<(1000) OR [Shelf]='X')\r\nGO\r\n"});

    // The catalog holds ([Qty]>(0)) where the script says Qty > 0. With this option such spellings
    // count as equal, so what remains is where a check stands.
    SetOption(u"MiscTreatCCAsEqual", true);
    const std::string sTable =
        "CREATE TABLE dbo.Stock (\n  Qty int NOT NULL CHECK (Qty > 0),\n"
        "  Shelf varchar(10) NULL CONSTRAINT CK_Stock_Shelf CHECK (Shelf LIKE '[A-Z]%'),\n  Price money NULL,\n"
        "  CHECK (Qty < 1000 OR Shelf = 'X'))\nGO\n";
    // Kept apart from the table's text, because the second comparison changes the table and uses
    // these statements again unchanged.
    const std::string sPrice =
        "ALTER TABLE dbo.Stock WITH NOCHECK ADD CONSTRAINT CK_Stock_Price CHECK (Price >= 0)\nGO\n"
        "ALTER TABLE dbo.Stock NOCHECK CONSTRAINT CK_Stock_Price\nGO\n";
    const std::string sSame = CompareInBatch(sFile, Written("stock_same.sql", sTable + sPrice));
    if (sSame == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    EXPECT_NE(sSame.find("Differences =  0\r\n"), std::string::npos) << sSame;
    EXPECT_EQ(ReadBytes(m_oDir.file("errors.txt")).find("Parse Error"), std::string::npos) << ReadBytes(m_oDir.file("errors.txt"));

    // The column check written on the table instead: no longer the same check.
    std::string sMoved = sTable;
    // Removes the 16 characters of " CHECK (Qty > 0)" from the column line. The next line puts the
    // same check in front of the table check, so both scripts hold the same conditions and differ
    // only in where one of them stands.
    sMoved.replace(sMoved.find(" CHECK (Qty > 0)"), 16, "");
    sMoved.replace(sMoved.find("  CHECK (Qty < 1000"), 2, "  CHECK (Qty > 0),\n  ");
    const std::string sOther = CompareInBatch(sFile, Written("stock_moved.sql", sMoved + sPrice));
    EXPECT_NE(sOther.find("    <>  << unnamed >>"), std::string::npos) << sOther;
}

// A table keeps its rows on a file group (heap or clustered index) and its large values on
// another one: both are scripted, and compared where file groups are compared.
TEST_F(ScriptDatabaseChain, FileGroupsOfTablesAndTheirLargeValues) {
    TCatalogFixture o;
    const long long iNotes = o.AddObject(u"dbo", u"Notes", u"U");
    o.AddColumn(iNotes, u"ID", u"int", 0, 10, 0, false);
    // A length of -1 stands for max and is scripted as [nvarchar](max).
    o.AddColumn(iNotes, u"Body", u"nvarchar", -1);
    const long long iPictures = o.AddObject(u"dbo", u"Pictures", u"U");
    o.AddColumn(iPictures, u"ID", u"int", 0, 10, 0, false);
    o.AddColumn(iPictures, u"Picture", u"image", 0, 0, 0);
    o.AddIndex(iPictures, u"dbo", u"PK_Pictures", 1, true, true, {1});
    // A table without large values, as the counterpart: it has no TEXTIMAGE_ON clause to write and
    // must stay equal in both comparisons.
    const long long iCodes = o.AddObject(u"dbo", u"Codes", u"U");
    o.AddColumn(iCodes, u"Code", u"char", 2, 0, 0, false);
    o.Install(m_oResponder);
    const std::string sFile = m_oDir.file("notes.sql");
    Script(sFile, false);
    // The first fragment is a table without an index, the second one with a clustered key, where
    // the file group is named for the key and again for the table. In both, the large values add
    // TEXTIMAGE_ON.
    ExpectParts(sFile, {"\t[Body] [nvarchar](max) NULL\r\n) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\r\nGO\r\n",
                        "ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]\r\n) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\r\nGO\r\n",
                        "\t[Code] [char](2) NOT NULL\r\n) ON [PRIMARY]\r\nGO\r\n"});

    // Set before both runs, since the second one expects a missing TEXTIMAGE_ON clause to count as
    // a difference.
    SetOption(u"IncludeFileGroupsInCompare", true);
    const std::string sTables =
        "CREATE TABLE dbo.Notes (ID int NOT NULL, Body nvarchar(max) NULL) ON [PRIMARY]%s\nGO\n"
        "CREATE TABLE dbo.Pictures (ID int NOT NULL, Picture image NULL,\n"
        "  CONSTRAINT PK_Pictures PRIMARY KEY CLUSTERED (ID) ON [PRIMARY]) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\nGO\n"
        "CREATE TABLE dbo.Codes (Code char(2) NOT NULL) ON [PRIMARY]\nGO\n";
    auto Tables = [&](const std::string& p_sName, const char* p_sTextImage) {
        std::string sText = sTables;
        sText.replace(sText.find("%s"), 2, p_sTextImage);
        return Written(p_sName, sText);
    };
    const std::string sSame = CompareInBatch(sFile, Tables("notes_same.sql", " TEXTIMAGE_ON [PRIMARY]"));
    if (sSame == "(qvksva not built)") GTEST_SKIP() << "build the qvksva target for the comparison";
    EXPECT_NE(sSame.find("Differences =  0\r\n"), std::string::npos) << sSame;
    // Leaves the clause out for Notes alone. Notes must then be marked as different and Codes stay
    // equal, which shows that the difference is pinned to the right table.
    const std::string sOther = CompareInBatch(sFile, Tables("notes_other.sql", ""));
    EXPECT_NE(sOther.find("  ~   dbo.Notes"), std::string::npos) << sOther;
    EXPECT_NE(sOther.find("  =   dbo.Codes"), std::string::npos) << sOther;
}

// Fixture values keep line breaks, tabs, bars and backslashes, and tell NULL from the text \N.
TEST_F(ScriptDatabaseChain, FixtureValuesKeepWhatTheyHold) {
    const struct {
        std::string m_sValue;
        const char* m_sWhy;
    } aCases[] = {
        {"CREATE VIEW v\r\nAS\r\n\tSELECT 1\r\n", "a module of several lines"},
        {"a|b", "a bar inside a value"},
        {"C:\\temp\\new", "backslashes before letters that are escapes"},
        {"\\N", "the text \\N, not NULL"},
        {"", "an empty value"},
    };
    // A fixture is plain text: the query, the column names set apart by bars, then one line for
    // each row. Values therefore cannot hold a raw bar or line break and have to be escaped.
    std::string sFixture = "@query SELECT v FROM fixture_values\n@columns v|w\n";
    // Only the first value is escaped; the \N after the bar is written raw and means NULL. The
    // fourth case puts both in one row, the escaped text \N beside a real NULL.
    for (const auto& c : aCases) sFixture += "@row " + TTdsResponder::EscapeFixtureValue(c.m_sValue) + "|\\N\n";
    m_oResponder.LoadFixtureText(sFixture);
    TQVODBCConnection oConnection;
    // The values are read back through a real ODBC connection and not from the fixture's own
    // memory, so the whole way over the wire is covered.
    oConnection.Open(BuildConnectionRequest(Server(), u"Sales", u"sa", u"secret", LoadODBCSettings(Server())), 10);
    const std::vector<TQVResultSet> aSets = oConnection.Execute(u"SELECT v FROM fixture_values");
    ASSERT_EQ(aSets.size(), 1u);
    // Asserted and not just expected, because the loop below uses the same index for the cases and
    // the rows.
    ASSERT_EQ(aSets[0].m_aRows.size(), std::size(aCases));
    for (std::size_t i = 0; i < std::size(aCases); ++i) {
        // A cell without a value is NULL, while an empty text is a cell that has a value. The
        // assertion has to come before the cell is dereferenced.
        ASSERT_TRUE(aSets[0].m_aRows[i][0].has_value()) << aCases[i].m_sWhy;
        EXPECT_EQ(WideToUtf8(*aSets[0].m_aRows[i][0]), aCases[i].m_sValue) << aCases[i].m_sWhy;
        EXPECT_FALSE(aSets[0].m_aRows[i][1].has_value()) << "\\N alone is NULL";
    }
}

// Names with "]" and a quote read back as the same names.
TEST_F(ScriptDatabaseChain, AwkwardNamesAreQuoted) {
    TCatalogFixture o;
    // Names go into the catalog as they are, without brackets or doubling. The procedure's text on
    // the other hand is stored as its author wrote it, so the bracket is already doubled there.
    const long long iTable = o.AddObject(u"dbo", u"Odd]Table'", u"U");
    o.AddColumn(iTable, u"Col]'umn", u"int", 0, 10, 0, false);
    o.AddModule(u"dbo", u"Odd]Proc'", u"P", u"CREATE PROCEDURE [dbo].[Odd]]Proc'] AS SELECT 1\r\n");
    o.Install(m_oResponder);
    const std::string sFile = m_oDir.file("odd.sql");
    Script(sFile, false);
    const std::string sScript = ReadBytes(sFile);
    // Inside brackets only the closing one is doubled, and the apostrophe stays single: Odd]Table'
    // becomes [Odd]]Table'].
    EXPECT_NE(sScript.find("CREATE TABLE [dbo].[Odd]]Table'](\r\n\t[Col]]'umn] [int] NOT NULL\r\n)"), std::string::npos) << sScript;
    EXPECT_NE(sScript.find("CREATE PROCEDURE [dbo].[Odd]]Proc'] AS SELECT 1"), std::string::npos);
    // In a string literal it is the other way round, the apostrophe is doubled. The leading N
    // makes it a Unicode literal.
    EXPECT_EQ(QuoteSQLLiteral(u"it's"), u"N'it''s'");
}

// A login without access to the database: the text the caller maps to a permission error.
TEST_F(ScriptDatabaseChain, NoAccessIsAPermissionError) {
    TTdsAnswer oDenied;
    TTdsPart oError;
    // An error reaches the client as a message with a number and a class. 229 in class 14 is what
    // SQL Server sends when a permission is denied.
    oError.m_kKind = TTdsPart::tpMessage;
    oError.m_iNumber = 229;
    oError.m_iClass = 14;
    oError.m_wsText = u"The SELECT permission was denied on the object 'schemas', database 'mssqlsystemresource', schema 'sys'.";
    oDenied.m_aParts.push_back(oError);
    // Answers are looked up by query text, so the text is taken from the scripter's own list.
    // Denying the first catalog query means that no part of the catalog has been read when the
    // error arrives.
    m_oResponder.SetAnswer(WideToUtf8(DravikCatalogQueries().front().m_wsText), oDenied);
    EXPECT_THROW(Script(m_oDir.file("denied.sql")), EQVSQLSMOUserPermissionError);
}

}  // namespace
