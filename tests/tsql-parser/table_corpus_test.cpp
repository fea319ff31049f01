// The public sample databases: every table with its columns and constraints, and every
// procedure with its parameters, is in the model after parsing, and the table, type and
// routine readers raise no complaint about them.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

struct TableExpectation {
    const char* m_sName;
    int m_iColumns;
    int m_iConstraints;  // keys, checks and other constraints, indexes not counted
    int m_iIndexes;      // CREATE INDEX statements that landed on the table
};

struct ProcExpectation {
    const char* m_sName;
    int m_iParams;
};

// Words of the messages that the table, type and routine readers log.
bool IsReaderMessage(const std::string& p_sMessage) {
    if (p_sMessage.rfind("CREATE \"", 0) == 0)
        return false;  // the driver's word on a kind it does not know (CREATE DATABASE)
    static const char* const c_aWords[] = {"TABLE DEFINITION", "FIELD TYPE", "FIELD NAMED", "CONSTRAINT",
                                           "IDENTITY", "CREATE PROCEDURE", "CREATE FUNCTION", "PRECISION AND SCALE",
                                           "DEFAULT", "FOREIGN KEY", "NOT \"NULL\"", "VARIABLE SIZE",
                                           "CREATE ... <name>"};
    for (const char* sWord : c_aWords)
        if (p_sMessage.find(sWord) != std::string::npos)
            return true;
    return false;
}

void ExpectScript(const ParsedScript& p_oScript, const std::vector<TableExpectation>& p_oTables,
                  const std::vector<ProcExpectation>& p_oProcs, const std::vector<std::string>& p_oExpectedMessages) {
    std::vector<std::string> oReaderMessages;
    for (const std::string& sMessage : p_oScript.m_oMessages)
        if (IsReaderMessage(sMessage))
            oReaderMessages.push_back(sMessage);
    EXPECT_EQ(oReaderMessages, p_oExpectedMessages);
    EXPECT_EQ(p_oScript.m_oStructure->GetTableCount(), static_cast<int>(p_oTables.size()));
    for (const TableExpectation& oTable : p_oTables) {
        TQVSQLTable* pTable = p_oScript.Table(oTable.m_sName);
        ASSERT_NE(pTable, nullptr) << oTable.m_sName;
        EXPECT_EQ(pTable->GetFieldCount(), oTable.m_iColumns) << oTable.m_sName;
        int iIndexes = 0;
        for (int i = 0; i < pTable->GetConstraintCount(); ++i)
            if (pTable->GetConstraint(i)->ConstraintType() == dbctIndex)
                ++iIndexes;
        EXPECT_EQ(pTable->GetConstraintCount() - iIndexes, oTable.m_iConstraints) << oTable.m_sName;
        EXPECT_EQ(iIndexes, oTable.m_iIndexes) << oTable.m_sName;
    }
    EXPECT_EQ(p_oScript.m_oStructure->GetStoredProcCount(), static_cast<int>(p_oProcs.size()));
    for (const ProcExpectation& oProc : p_oProcs) {
        TQVSQLStoredProc* pProc = p_oScript.Proc(oProc.m_sName);
        ASSERT_NE(pProc, nullptr) << oProc.m_sName;
        EXPECT_EQ(pProc->GetParamCount(), oProc.m_iParams) << oProc.m_sName;
        EXPECT_FALSE(pProc->TokenTextAsWideString().empty()) << oProc.m_sName;
    }
}

TEST(CorpusTables, Pubs) {
    QV_REQUIRE_CORPUS();
    ParsedScript oScript = ParseScriptFile(CorpusFile("instpubs.sql"));
    ExpectScript(oScript,
                 {{"authors", 9, 3, 1},
                  {"publishers", 5, 2, 0},
                  {"titles", 10, 2, 1},
                  {"titleauthor", 4, 3, 2},
                  {"stores", 6, 1, 0},
                  {"sales", 6, 3, 1},
                  {"roysched", 4, 1, 1},
                  {"discounts", 5, 1, 0},
                  {"jobs", 4, 3, 0},
                  {"pub_info", 3, 2, 0},
                  {"employee", 8, 4, 1}},
                 {{"byroyalty", 1}, {"reptq1", 0}, {"reptq2", 0}, {"reptq3", 3}},
                 // The guarded DROP DATABASE at the top names no schema object: it is kept as
                 // an unsupported statement (named in a warning), and no error is left.
                 {});

    TQVSQLTable* pEmployee = oScript.Table("employee");
    ASSERT_NE(pEmployee, nullptr);
    TQVSQLConstraint* pKey = pEmployee->GetConstraintByNameWide(u"PK_emp_id");
    ASSERT_NE(pKey, nullptr);
    EXPECT_FALSE(pKey->Clustered());
    EXPECT_EQ(VariantText(pEmployee->GetFieldByNameWide(u"hire_date")->DefaultValue()), "getdate()");
    TQVSQLTable* pDiscounts = oScript.Table("discounts");
    ASSERT_NE(pDiscounts, nullptr);
    TQVSQLField* pDiscount = pDiscounts->GetFieldByNameWide(u"discount");
    EXPECT_EQ(pDiscount->FieldType(), dbftDecimal);
    EXPECT_EQ(pDiscount->Precision(), 4);
    EXPECT_EQ(pDiscount->Scale(), 2);
    TQVSQLTable* pJobs = oScript.Table("jobs");
    ASSERT_NE(pJobs, nullptr);
    EXPECT_TRUE(pJobs->GetField(0)->Identity());
    EXPECT_EQ(Utf8(pJobs->GetField(0)->IdentitySeed()), "1");
}

TEST(CorpusTables, Northwind) {
    QV_REQUIRE_CORPUS();
    ParsedScript oScript = ParseScriptFile(CorpusFile("instnwnd.sql"));
    ExpectScript(oScript,
                 {{"Employees", 18, 3, 2},
                  {"Categories", 4, 1, 1},
                  {"Customers", 11, 1, 4},
                  {"Shippers", 3, 1, 0},
                  {"Suppliers", 12, 1, 2},
                  {"Orders", 14, 4, 8},
                  {"Products", 10, 7, 5},
                  {"Order Details", 5, 6, 4},
                  {"CustomerCustomerDemo", 2, 3, 0},
                  {"CustomerDemographics", 2, 1, 0},
                  {"Region", 2, 1, 0},
                  {"Territories", 3, 2, 0},
                  {"EmployeeTerritories", 2, 3, 0}},
                 {{"Ten Most Expensive Products", 0},
                  {"Employee Sales by Country", 2},
                  {"Sales by Year", 2},
                  {"CustOrdersDetail", 1},
                  {"CustOrdersOrders", 1},
                  {"CustOrderHist", 1},
                  {"SalesByCategory", 2}},
                 // The last table is followed by INSERT statements without a GO between: valid,
                 // passed over without a message.
                 {});

    TQVSQLTable* pOrders = oScript.Table("Orders");
    ASSERT_NE(pOrders, nullptr);
    TQVSQLField* pFreight = pOrders->GetFieldByNameWide(u"Freight");
    ASSERT_NE(pFreight, nullptr);
    EXPECT_EQ(Utf8(pFreight->DefaultNameAsWideString()), "DF_Orders_Freight");
    EXPECT_EQ(VariantText(pFreight->DefaultValue()), "0");
    TQVSQLConstraint* pShippers = pOrders->GetConstraintByNameWide(u"FK_Orders_Shippers");
    ASSERT_NE(pShippers, nullptr);
    EXPECT_EQ(Utf8(pShippers->GetReferenceObjectName()->ObjectNameAsWideString()), "Shippers");
    EXPECT_EQ(Utf8(pShippers->ForeignFieldNames().WideStrings(0)), "ShipperID");
    TQVSQLStoredProc* pSales = oScript.Proc("SalesByCategory");
    ASSERT_NE(pSales, nullptr);
    EXPECT_EQ(VariantText(pSales->GetParam(1)->DefaultValue()), "'1998'");
    EXPECT_EQ(pSales->GetParam(1)->Size(), 4);
}

}  // namespace
}  // namespace qv::test
