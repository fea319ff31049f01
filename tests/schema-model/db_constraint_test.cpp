// Constraint statements: ADD CONSTRAINT, CREATE INDEX and DROP texts of every kind against a
// golden script, the file-group and replication clauses, and made-up names.
#include <gtest/gtest.h>

#include "QVTestSettings.h"
#include "QVKRV_Classes2.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBObjects.h"
#include "QVKRV_SQLScripter.h"
#include "QVTestSupport.h"

namespace qv {
namespace {

// Owner and object are set separately; an empty owner gives a name without a schema, as used for
// index names and for a table that is known by its object name only.
std::unique_ptr<TQVSQLObjectName> Name(const WideString& p_wsOwner, const WideString& p_wsObject) {
    auto oName = std::make_unique<TQVSQLObjectName>(p_wsObject);
    oName->SetOwnerNameAsWideString(p_wsOwner);
    return oName;
}

// Makes a constraint with its key columns in the given order and no sort direction. Each column
// object is handed over to the constraint, and the caller owns the constraint; a descending column
// has to be added by hand.
std::unique_ptr<TDBConstraint> Constraint(TQVSQLConstraintType p_kType, const WideString& p_wsName,
                                          std::vector<WideString> p_awsFields = {}) {
    auto oConstraint = std::make_unique<TDBConstraint>();
    oConstraint->SetConstraintType(p_kType);
    oConstraint->SetNameAsWideString(p_wsName);
    for (const WideString& ws : p_awsFields)
        oConstraint->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(ws, dbsoNone));
    return oConstraint;
}

// Holds the scripter, a table and a view that the statements are written for. The test framework
// builds a new fixture for each test, so changes to these objects do not carry over.
class DBConstraintStatements : public testing::Test {
protected:
    DBConstraintStatements() : m_oScripter(sv2005OrNewer) {
        test::ResetSettings();
        m_oOrders.SetName(Name(u"dbo", u"Orders"));
        m_oView.SetName(Name(u"sales", u"OrderTotals"));
    }
    // Settings are shared by the whole program, so they are reset after the test as well as before
    // it; otherwise a changed setting could alter the statements of a later test.
    ~DBConstraintStatements() override { test::ResetSettings(); }

    TSQLScripter m_oScripter;
    TQVSQLTable m_oOrders;
    TQVSQLView m_oView;
};

// Returns a new object on each call, so a test can create with one and drop with another; the two
// statements agree because both are written from the same name.
std::unique_ptr<TDBConstraint> ClusteredPrimaryKey() {
    auto oPK = Constraint(dbctPrimaryKey, u"PK_Orders", {u"Id"});
    oPK->SetClustered(true);
    oPK->SetFillFactor(80);
    return oPK;
}

// Nine creating calls and then four dropping calls append to one list, which is compared as a
// single script. The order of the calls is thus part of the expected result, and a new statement
// needs its place in the golden file too.
TEST_F(DBConstraintStatements, EveryKindMatchesTheGoldenScript) {
    TQVSQLSimpleStatements oSQL;

    ClusteredPrimaryKey()->GetFullCreateSQLForTableOrViewWide(&m_oOrders, &m_oScripter, oSQL, false);

    auto oUnique = Constraint(dbctUnique, u"UQ_Orders_Number", {u"Year", u"Number"});
    oUnique->GetFullCreateSQLForTableOrViewWide(&m_oOrders, &m_oScripter, oSQL, false);

    auto oFK = Constraint(dbctForeignKey, u"FK_Orders_Customers", {u"CustomerId"});
    oFK->SetReferenceObjectName(Name(u"dbo", u"Customers"));
    oFK->AddForeignFieldNameWide(u"Id");
    oFK->SetOnDeleteCascadeAction(dbcaCascade);
    oFK->SetForReplication(false);
    oFK->GetFullCreateSQLForTableOrViewWide(&m_oOrders, &m_oScripter, oSQL, false);

    auto oCheck = Constraint(dbctCheck, u"CK_Orders_Total");
    oCheck->SetDefTextAsWideString(u"[Total] >= 0");
    oCheck->SetForReplication(false);
    oCheck->GetFullCreateSQLForTableOrViewWide(&m_oOrders, &m_oScripter, oSQL, false);

    // A default has no key columns: its column is given by name, apart from its value, and both
    // are needed for the statement.
    auto oDefault = Constraint(dbctDefault, u"DF_Orders_Total");
    oDefault->SetDefaultFieldValueAsWideString(u"0");
    oDefault->SetDefaultFieldNameAsWideString(u"Total");
    oDefault->GetFullCreateSQLForTableOrViewWide(&m_oOrders, &m_oScripter, oSQL, false);

    // Built without columns because the helper adds only columns without a direction, and this one
    // sorts descending.
    auto oIndex = Constraint(dbctIndex, u"IX_Orders_Date");
    oIndex->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(u"OrderDate", dbsoDescending));
    oIndex->AddIncludeField(std::make_unique<TQVSQLConstraintField>(u"Total", dbsoNone));
    oIndex->SetUnique(true);
    oIndex->GetFullCreateSQLForTableOrViewWide(&m_oOrders, &m_oScripter, oSQL, false);

    auto oViewIndex = Constraint(dbctIndex, u"IX_OrderTotals", {u"CustomerId"});
    oViewIndex->SetUnique(true);
    oViewIndex->SetClustered(true);
    // The same method serves views: only the object passed in changes, and the statement is
    // written for the view.
    oViewIndex->GetFullCreateSQLForTableOrViewWide(&m_oView, &m_oScripter, oSQL, false);

    // The primary XML index comes before the secondary one, which is built on it and names it; the
    // server would refuse the reverse order.
    auto oPrimaryXml = Constraint(dbctXmlIndex, u"PXML_Orders_Doc", {u"Doc"});
    oPrimaryXml->SetPrimaryXmlIndex(true);
    oPrimaryXml->GetFullCreateSQLForTableOrViewWide(&m_oOrders, &m_oScripter, oSQL, false);

    auto oSecondaryXml = Constraint(dbctXmlIndex, u"XML_Orders_Doc_Path", {u"Doc"});
    oSecondaryXml->SetXmlUsingIndexName(Name(u"", u"PXML_Orders_Doc"));
    oSecondaryXml->SetXmlForOption(u"PATH");
    oSecondaryXml->GetFullCreateSQLForTableOrViewWide(&m_oOrders, &m_oScripter, oSQL, false);

    // Drops are written from objects, not from the list, so a newly made primary key does as well
    // as the one used for creating.
    ClusteredPrimaryKey()->GetFullDropSQLForTableWide(&m_oOrders, &m_oScripter, oSQL);
    oIndex->GetFullDropSQLForTableWide(&m_oOrders, &m_oScripter, oSQL);
    oPrimaryXml->GetFullDropSQLForTableWide(&m_oOrders, &m_oScripter, oSQL);
    oCheck->GetFullDropSQLForTableWide(&m_oOrders, &m_oScripter, oSQL);

    // Indexes 0 to 8 are the creating statements and 9 to 12 the drops. This also checks that each
    // creating call adds exactly one statement, since one more or less would shift the boundary.
    for (int i = 0; i < oSQL.Count(); ++i)
        EXPECT_EQ(oSQL.ItemInfo(i)->StatementType(), i < 9 ? sstAddConstraints : sstDropConstraints) << i;

    // The statements are joined with a GO line between them and then compared byte for byte, so
    // line ends and blanks in the golden file count.
    std::string sScript = WideToUtf8(oSQL.AsWideString(u"\r\nGO\r\n"));
    std::string sGolden = test::ReadBytes(std::string(QV_TEST_SOURCE_DIR) + "/golden/constraint_statements.sql");
    // Stops here when the file reads as empty, so a wrong source directory shows up as a missing
    // file and not as one large text difference.
    ASSERT_FALSE(sGolden.empty()) << "golden script missing";
    EXPECT_EQ(sScript, sGolden);
}

TEST_F(DBConstraintStatements, PrimaryKeyHasTwoBlanksBeforeItsColumns) {
    EXPECT_EQ(ClusteredPrimaryKey()->GetConstraintSQLDefForAlter(&m_oScripter, false),
              u"[PK_Orders] PRIMARY KEY CLUSTERED  ([Id]) WITH (FILLFACTOR = 80)");
}

// The statements of a memory-optimised table's keys and indexes: HASH and the bucket count
// written back, indexes added and dropped as table items (the server takes no CREATE INDEX
// or DROP INDEX on such a table), and INCLUDE before WITH, the only order the server takes.
TEST_F(DBConstraintStatements, HashKeysIndexItemsAndOptionOrder) {
    // The memory-optimised form is chosen from the table's options text, not from a flag on the
    // constraint, so the table passed to the writer decides the kind of statement.
    TQVSQLTable oCart;
    oCart.SetName(Name(u"dbo", u"Cart"));
    oCart.SetTableOptions(u"MEMORY_OPTIMIZED = ON, DURABILITY = SCHEMA_AND_DATA");
    auto oKey = Constraint(dbctPrimaryKey, u"PK_Cart", {u"Id"});
    oKey->SetHash(true);
    oKey->AddOtherWithOption(u"BUCKET_COUNT = 1048576");
    // The form for a table body starts with the word CONSTRAINT; the form for ALTER, checked in
    // other tests, starts with the name itself.
    EXPECT_EQ(oKey->GetConstraintSQLDefInBody(&m_oScripter, false),
              u"CONSTRAINT [PK_Cart] PRIMARY KEY NONCLUSTERED HASH ([Id]) WITH (BUCKET_COUNT = 1048576)");
    auto oIndex = Constraint(dbctIndex, u"IX_User", {u"UserId"});
    oIndex->SetHash(true);
    oIndex->AddOtherWithOption(u"BUCKET_COUNT = 64");
    TQVSQLSimpleStatements oSQL;
    // The index goes through the same calls as on an ordinary table. Only because oCart is passed
    // does it come out as ALTER TABLE with ADD INDEX and DROP INDEX.
    oIndex->GetFullCreateSQLForTableOrViewWide(&oCart, &m_oScripter, oSQL, false);
    oIndex->GetFullDropSQLForTableWide(&oCart, &m_oScripter, oSQL);
    ASSERT_EQ(oSQL.Count(), 2);
    EXPECT_EQ(oSQL.Items(0), u"ALTER TABLE [dbo].[Cart] ADD INDEX [IX_User] NONCLUSTERED HASH ([UserId]) WITH (BUCKET_COUNT = 64)");
    EXPECT_EQ(oSQL.Items(1), u"ALTER TABLE [dbo].[Cart] DROP INDEX [IX_User]");

    auto oCovering = Constraint(dbctIndex, u"IX_Orders", {u"A"});
    oCovering->AddIncludeField(std::make_unique<TQVSQLConstraintField>(u"B", dbsoNone));
    oCovering->SetFillFactor(90);
    // Written for the ordinary Orders table. The text leaves out the word CREATE, which the caller
    // of this method has to supply.
    EXPECT_EQ(oCovering->GetConstraintSQLDefForCreate(&m_oScripter, &m_oOrders, false),
              u"NONCLUSTERED INDEX [IX_Orders] ON [dbo].[Orders] ([A]) INCLUDE ([B]) WITH (FILLFACTOR = 90)");
}

// A new constraint applies to replication, so the clause appears only once the flag is turned off,
// and it stands between CHECK and the condition.
TEST_F(DBConstraintStatements, CheckWithAndWithoutReplication) {
    auto oCheck = Constraint(dbctCheck, u"CK");
    oCheck->SetDefTextAsWideString(u"a > 0");
    EXPECT_EQ(oCheck->GetConstraintSQLDefForAlter(&m_oScripter, false), u"[CK] CHECK (a > 0)");
    oCheck->SetForReplication(false);
    EXPECT_EQ(oCheck->GetConstraintSQLDefForAlter(&m_oScripter, false), u"[CK] CHECK NOT FOR REPLICATION (a > 0)");
    // A check has no CREATE statement, and asking for one gives an empty text, not an error; a
    // caller must test for that before using the result.
    EXPECT_EQ(oCheck->GetConstraintSQLDefForCreate(&m_oScripter, &m_oOrders, false), u"");
}

// The file group is set on the index in all four rows, so only the two options decide whether ON
// [FG1] is written.
TEST_F(DBConstraintStatements, FileGroupOnlyWhenComparedAndTransformed) {
    auto oIndex = Constraint(dbctIndex, u"IX", {u"A"});
    oIndex->SetOnDeviceAsWideString(u"FG1");
    struct Row {
        bool m_bTransform;
        bool m_bCompare;
        const char16_t* m_wsExpected;
    };
    const Row aRows[] = {
        {false, false, u"NONCLUSTERED INDEX [IX] ON [dbo].[Orders] ([A])"},
        {true, false, u"NONCLUSTERED INDEX [IX] ON [dbo].[Orders] ([A])"},
        {false, true, u"NONCLUSTERED INDEX [IX] ON [dbo].[Orders] ([A])"},
        {true, true, u"NONCLUSTERED INDEX [IX] ON [dbo].[Orders] ([A]) ON [FG1]"},
    };
    for (const Row& r : aRows) {
        TQVCompareOptions oOptions;
        oOptions.m_bFileGroupsInTransform = r.m_bTransform;
        oOptions.m_bFileGroupsInCompare = r.m_bCompare;
        // The two options are combined before the call and the writer gets one flag, which is true
        // only when both are on. With either one off, the index is written without its file group.
        EXPECT_EQ(oIndex->GetConstraintSQLDefForCreate(&m_oScripter, &m_oOrders, oOptions.FileGroupsInStatements()),
                  r.m_wsExpected);
    }
}

// Regression: the drop writer cleared the list, losing the statements collected before it.
TEST_F(DBConstraintStatements, DropKeepsEarlierStatements) {
    TQVSQLSimpleStatements oSQL;
    // Put in first so that the drop has something to lose: it must still be at position 0
    // afterwards, with the drop following at 1.
    oSQL.AddStatement(u"PRINT 'before'", sstComments);
    ClusteredPrimaryKey()->GetFullDropSQLForTableWide(&m_oOrders, &m_oScripter, oSQL);
    ASSERT_EQ(oSQL.Count(), 2);
    EXPECT_EQ(oSQL.Items(0), u"PRINT 'before'");
    EXPECT_EQ(oSQL.Items(1), u"ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [PK_Orders]");
}

// A made-up name is a prefix for the kind, the table, and the column if there is exactly one. With
// two columns, Id and Line, the name stops at "PK_U_Orders_", so different keys can get the same
// name.
TEST(DBConstraintNames, MadeUpNames) {
    struct Row {
        std::unique_ptr<TDBConstraint> m_oConstraint;
        const char16_t* m_wsExpected;
    };
    auto oFK = Constraint(dbctForeignKey, u"", {u"CustId"});
    oFK->SetReferenceObjectName(Name(u"dbo", u"Customers"));
    // Without a referenced table the name carries NO_TABLE in its place, so an incomplete foreign
    // key still gets a name and no null is followed.
    auto oFKNoTable = Constraint(dbctForeignKey, u"", {u"A", u"B"});
    auto oXml = Constraint(dbctXmlIndex, u"", {u"AB"});  // 65 + 66 = 131
    auto oNone = Constraint(dbctNone, u"", {u"zzz"});    // 3 * 122 = 366, modulo 256 = 110
    oNone->AddForeignFieldNameWide(u"~");                // + 126 = 236
    // Kinds without a prefix of their own fall back to ZZ_U_ and a number added up from the
    // characters of the column names, without the table name. As a plain sum it ignores order:
    // columns AB and BA would both give 131.
    Row aRows[] = {
        {Constraint(dbctPrimaryKey, u"", {u"Id"}), u"PK_U_Orders_Id"},
        {Constraint(dbctPrimaryKey, u"", {u"Id", u"Line"}), u"PK_U_Orders_"},
        {Constraint(dbctUnique, u"", {u"Code"}), u"UC_U_Orders_Code"},
        {Constraint(dbctIndex, u"", {u"Code"}), u"IX_U_Orders_Code"},
        {Constraint(dbctDefault, u""), u"DF_U_Orders_"},
        {Constraint(dbctCheck, u""), u"CK_U_Orders_"},
        {std::move(oFK), u"FK_U_Orders_Customers_CustId"},
        {std::move(oFKNoTable), u"FK_U_Orders_NO_TABLE_"},
        {std::move(oXml), u"ZZ_U_131"},
        {std::move(oNone), u"ZZ_U_236"},
    };
    for (Row& r : aRows)
        EXPECT_EQ(r.m_oConstraint->GetNameForUnnamedWide(u"Orders"), r.m_wsExpected);
}

// Regression: two unnamed CHECKs (or multi-column keys) of one table got the same made-up
// name, and the table kept only the first of them.
TEST(DBConstraintNames, MadeUpNamesAreUniqueWithinTheTable) {
    // Passing the table as second argument makes the name unique among the constraints it already
    // holds. The base name ends in an underscore and the counter starts at 2, hence
    // "CK_U_Orders__2" with two underscores.
    TQVSQLTable oTable;
    oTable.SetName(Name(u"", u"Orders"));
    std::vector<WideString> awsNames;
    for (int i = 0; i < 3; ++i) {
        auto oCheck = Constraint(dbctCheck, u"");
        oCheck->SetUnnamed(true);
        // The name has to be made before the constraint is added, and each constraint added before
        // the next is named, or the search for a free name would not see the earlier ones.
        oCheck->SetNameAsWideString(oCheck->GetNameForUnnamedWide(u"Orders", &oTable));
        // Read before the constraint is moved into the table, since the local pointer is empty
        // after that.
        awsNames.push_back(oCheck->NameAsWideString());
        ASSERT_NE(oTable.AddConstraint(std::move(oCheck)), nullptr) << i;
    }
    EXPECT_EQ(awsNames, (std::vector<WideString>{u"CK_U_Orders_", u"CK_U_Orders__2", u"CK_U_Orders__3"}));
    // A constraint already in the table does not collide with itself.
    const TDBConstraint* oFirst = static_cast<const TDBConstraint*>(oTable.GetConstraint(0));
    // Only other constraints count as taken names. Without that exception, asking the first check
    // again would give it "CK_U_Orders__2" although its own name is free for it.
    EXPECT_EQ(oFirst->GetNameForUnnamedWide(u"Orders", &oTable), u"CK_U_Orders_");
}

// The copy comes back as a pointer to the base class and is owned by the caller. The cast proves
// that the derived type survived, and the equal statement texts prove that clustering, fill factor
// and columns were copied with it.
TEST(DBConstraintCopy, CopyIsADBConstraint) {
    auto oPK = ClusteredPrimaryKey();
    std::unique_ptr<TQVSQLConstraint> oCopy(oPK->CopyCreate());
    const auto* oDB = dynamic_cast<const TDBConstraint*>(oCopy.get());
    ASSERT_NE(oDB, nullptr);
    TSQLScripter oScripter(sv2005OrNewer);
    EXPECT_EQ(oDB->GetConstraintSQLDefForAlter(&oScripter, false), oPK->GetConstraintSQLDefForAlter(&oScripter, false));
}

}  // namespace
}  // namespace qv
