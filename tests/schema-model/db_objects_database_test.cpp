// Schemas, roles, catalogs and the database container.
#include <gtest/gtest.h>

#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"

namespace qv {
namespace {

std::unique_ptr<TQVSQLObjectName> Name(const WideString& p_wsOwner, const WideString& p_wsObject) {
    auto l_oName = TQVSQLObjectName::CreateObjectName(p_wsObject);
    l_oName->SetOwnerNameAsWideString(p_wsOwner);
    return l_oName;
}

template <class T>
std::unique_ptr<T> Named(const WideString& p_wsOwner, const WideString& p_wsObject) {
    auto l_oObject = std::make_unique<T>();
    l_oObject->SetName(Name(p_wsOwner, p_wsObject));
    return l_oObject;
}

std::unique_ptr<TQVSQLTable> TableReferencing(const WideString& p_wsName, std::initializer_list<WideString> p_aTargets) {
    auto l_oTable = Named<TQVSQLTable>(u"dbo", p_wsName);
    int l_iNumber = 0;
    for (const WideString& l_wsTarget : p_aTargets) {
        auto l_oFK = std::make_unique<TQVSQLConstraint>();
        l_oFK->SetNameAsWideString(u"FK_" + p_wsName + IntToWide(++l_iNumber));
        l_oFK->SetConstraintType(dbctForeignKey);
        l_oFK->SetReferenceObjectName(Name(u"", l_wsTarget));
        l_oTable->AddConstraint(std::move(l_oFK));
    }
    return l_oTable;
}

TEST(RoleTest, CreateRoleNameAndCopy) {
    auto l_oRole = TQVSQLRole::CreateRoleName(u"db_owner", true);
    EXPECT_EQ(l_oRole->Name()->ObjectNameAsWideString(), u"db_owner");
    EXPECT_EQ(l_oRole->Name()->OwnerNameAsWideString(), u"");
    EXPECT_TRUE(l_oRole->StandardSystemRole());
    EXPECT_EQ(l_oRole->MemberCount(), 0);
    l_oRole->AddMember(u"alice");
    l_oRole->AddMember(u"bob");
    l_oRole->SetAuthorization(u"dbo");
    auto l_oCopy = l_oRole->CopyCreate();
    l_oRole.reset();
    ASSERT_EQ(l_oCopy->MemberCount(), 2);
    EXPECT_EQ(l_oCopy->GetMember(1), u"bob");
    EXPECT_EQ(l_oCopy->Authorization(), u"dbo");
    EXPECT_TRUE(l_oCopy->StandardSystemRole());
}

TEST(FullTextCatalogTest, EqualityAndCopy) {
    auto l_oA = Named<TQVSQLFullTextCatalog>(u"", u"Cat");
    l_oA->SetPath(u"C:\\FT");
    l_oA->SetIsDefault(true);
    l_oA->SetAuthorization(u"dbo");
    auto l_oB = Named<TQVSQLFullTextCatalog>(u"", u"CAT");
    l_oB->SetPath(u"c:\\ft");
    l_oB->SetIsDefault(true);
    l_oB->SetAuthorization(u"DBO");
    EXPECT_TRUE(l_oA->Equals(l_oB.get())) << "texts and names ignore case";
    l_oB->SetIsDefault(false);
    EXPECT_FALSE(l_oA->Equals(l_oB.get()));
    auto l_oCopy = l_oA->CopyCreate();
    l_oA.reset();
    EXPECT_TRUE(l_oCopy->IsDefault());
    EXPECT_EQ(l_oCopy->Authorization(), u"dbo");
}

TEST(DatabaseTest, NewDatabaseHoldsTheNineFixedRoles) {
    TQVSQLDatabase l_oDatabase;
    const char16_t* const l_aExpected[] = {
        u"db_accessadmin", u"db_backupoperator", u"db_datareader", u"db_datawriter", u"db_ddladmin",
        u"db_denydatareader", u"db_denydatawriter", u"db_owner", u"db_securityadmin"};
    ASSERT_EQ(l_oDatabase.Roles().size(), 9u);
    for (size_t l_i = 0; l_i < 9; ++l_i) {
        EXPECT_EQ(l_oDatabase.Roles()[l_i]->Name()->ObjectNameAsWideString(), l_aExpected[l_i]);
        EXPECT_TRUE(l_oDatabase.Roles()[l_i]->StandardSystemRole());
    }
    EXPECT_EQ(l_oDatabase.GetTableCount(), 0);
    EXPECT_TRUE(l_oDatabase.Views().empty());
    EXPECT_TRUE(l_oDatabase.Schemas().empty());
    EXPECT_NE(l_oDatabase.GetRoleByName(Name(u"dbo", u"DB_OWNER").get()), nullptr);
}

TEST(DatabaseTest, LookupsByName) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oOrders = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"Orders"));
    TQVSQLView* l_oView = l_oDatabase.AddView(Named<TQVSQLView>(u"", u"Orders"));
    l_oDatabase.AddView(Named<TQVSQLView>(u"", u"OnlyView"));
    TQVSQLRule* l_oRule = l_oDatabase.AddRule(Named<TQVSQLRule>(u"sales", u"Positive"));
    l_oDatabase.AddUDDT(Named<TQVSQLUDDT>(u"dbo", u"Phone"));

    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"", u"orders").get()), l_oOrders);
    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"sales", u"Orders").get()), nullptr);
    EXPECT_EQ(l_oDatabase.GetTableOrViewByName(Name(u"", u"Orders").get()), l_oOrders) << "tables first";
    EXPECT_EQ(l_oDatabase.GetViewByName(Name(u"dbo", u"ORDERS").get()), l_oView);
    EXPECT_NE(l_oDatabase.GetTableOrViewByName(Name(u"", u"OnlyView").get()), nullptr);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"ORDERS"), l_oOrders);
    EXPECT_EQ(l_oDatabase.GetRuleByNameWide(u"positive"), l_oRule) << "owners are ignored";
    EXPECT_EQ(l_oDatabase.GetRuleByName(Name(u"", u"Positive").get()), nullptr);
    EXPECT_NE(l_oDatabase.GetUDDTByNameWide(u"phone"), nullptr);
    EXPECT_EQ(l_oDatabase.GetProcByName(Name(u"", u"Orders").get()), nullptr);
    EXPECT_THROW(l_oDatabase.GetTable(1), EQVIndexOutOfBounds);
}

// A database of case-sensitive names holds T and t as two tables: its lookups match the
// object part exactly, a simple name included; the owner still ignores case.
TEST(DatabaseTest, LookupsOfCaseSensitiveNamesMatchExactly) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oUpper = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"T"));
    TQVSQLTable* l_oLower = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"t"));
    auto l_oSimple = std::make_unique<TQVSQLTable>();
    l_oSimple->SetName(Name(u"", u"Other"));
    l_oSimple->Name()->SetSimpleNameAsWideString(u"Plain");
    TQVSQLTable* l_oPlain = l_oDatabase.AddTable(std::move(l_oSimple));
    auto l_FindSimple = [&](const WideString& p_wsSimple) {
        TQVSQLObjectName l_oName;
        l_oName.SetSimpleNameAsWideString(p_wsSimple);
        return l_oDatabase.GetTableByName(&l_oName);
    };
    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"", u"t").get()), l_oUpper) << "ignoring case: the first";
    l_oDatabase.SetCaseSensitiveNames(true);
    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"", u"t").get()), l_oLower);
    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"DBO", u"T").get()), l_oUpper);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"t"), l_oLower);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"OTHER"), nullptr);
    EXPECT_EQ(l_FindSimple(u"Plain"), l_oPlain);
    EXPECT_EQ(l_FindSimple(u"PLAIN"), nullptr);
    EXPECT_TRUE(l_oDatabase.CopyCreate()->CaseSensitiveNames()) << "a copy keeps the rule";
}

// Lookups find what a walk over the list finds, also when names change after the objects
// were added and looked up once (a table renamed by the script, a name replaced or set late).
TEST(DatabaseTest, LookupsFollowNamesChangedAfterAdding) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oA = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"A"));
    TQVSQLTable* l_oB = l_oDatabase.AddTable(Named<TQVSQLTable>(u"sales", u"B"));
    TQVSQLTable* l_oSecondA = l_oDatabase.AddTable(Named<TQVSQLTable>(u"", u"a"));
    TQVSQLTable* l_oUnnamed = l_oDatabase.AddTable(std::make_unique<TQVSQLTable>());
    auto l_oSimple = std::make_unique<TQVSQLTable>();
    l_oSimple->SetName(Name(u"", u"Other"));
    l_oSimple->Name()->SetSimpleNameAsWideString(u"Plain");
    TQVSQLTable* l_oPlain = l_oDatabase.AddTable(std::move(l_oSimple));

    auto l_Find = [&](const WideString& p_wsOwner, const WideString& p_wsObject) {
        return l_oDatabase.GetTableByName(Name(p_wsOwner, p_wsObject).get());
    };
    auto l_FindSimple = [&](const WideString& p_wsSimple) {
        TQVSQLObjectName l_oName;
        l_oName.SetSimpleNameAsWideString(p_wsSimple);
        return l_oDatabase.GetTableByName(&l_oName);
    };
    EXPECT_EQ(l_Find(u"", u"a"), l_oA) << "the first of two equal names";
    EXPECT_EQ(l_Find(u"sales", u"b"), l_oB);
    EXPECT_EQ(l_Find(u"", u"B"), nullptr) << "another owner";
    EXPECT_EQ(l_FindSimple(u"PLAIN"), l_oPlain);
    EXPECT_EQ(l_Find(u"", u"Other"), nullptr) << "a simple name replaces the parts";
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"other"), l_oPlain) << "the object part alone";

    // A rename as sp_rename does it, a name replaced, an unnamed table named.
    l_oA->Name()->SetObjectNameAsWideString(u"Renamed");
    EXPECT_EQ(l_Find(u"", u"A"), l_oSecondA);
    EXPECT_EQ(l_Find(u"dbo", u"RENAMED"), l_oA);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"renamed"), l_oA);
    l_oB->SetName(Name(u"", u"A"));
    EXPECT_EQ(l_Find(u"", u"a"), l_oB) << "earlier in the list than the second A";
    EXPECT_EQ(l_Find(u"sales", u"B"), nullptr);
    l_oUnnamed->SetName(Name(u"", u"Late"));
    EXPECT_EQ(l_Find(u"", u"late"), l_oUnnamed);
    TQVSQLObjectName l_oRenamed(u"Renamed");
    l_oPlain->Name()->Assign(&l_oRenamed);
    EXPECT_EQ(l_FindSimple(u"Plain"), nullptr);
    EXPECT_EQ(l_Find(u"", u"renamed"), l_oA);

    // A column name compares by its own rule, exactly.
    auto l_oColumnNamed = std::make_unique<TQVSQLTable>();
    auto l_oColumnName = std::make_unique<TQVSQLColumnName>();
    l_oColumnName->SetObjectNameAsWideString(u"C");
    l_oColumnNamed->SetName(std::move(l_oColumnName));
    TQVSQLTable* l_oColumnTable = l_oDatabase.AddTable(std::move(l_oColumnNamed));
    EXPECT_EQ(l_Find(u"", u"C"), nullptr);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"c"), l_oColumnTable);

    // A copy finds its own objects.
    auto l_oCopy = l_oDatabase.CopyCreate();
    EXPECT_EQ(l_oCopy->GetTableByName(Name(u"", u"Late").get()), l_oCopy->GetTable(3));
}

// The reader gives an object the name of the statement that made it. That statement keeps
// the name when the object is removed, yet the lists changed: a table added in the freed
// place is found, and a renamed shared name is the statement's new name too.
TEST(DatabaseTest, LookupsFollowAnObjectWhoseNameTheStatementKeeps) {
    TQVSQLDatabase l_oDatabase;
    TScriptOperation l_oCreate(std::shared_ptr<TQVSQLObjectName>(Name(u"dbo", u"Gone")));
    auto l_oShared = std::make_unique<TQVSQLTable>();
    l_oShared->ShareName(l_oCreate.SharedObjectName());
    TQVSQLTable* l_oGone = l_oDatabase.AddTable(std::move(l_oShared));
    TQVSQLTable* l_oKept = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"Kept"));
    auto l_Find = [&](const WideString& p_wsObject) {
        return l_oDatabase.GetTableByName(Name(u"dbo", p_wsObject).get());
    };
    ASSERT_EQ(l_Find(u"gone"), l_oGone);
    EXPECT_EQ(l_oGone->Name(), l_oCreate.GetObjectName()) << "one name for both";

    ASSERT_TRUE(l_oDatabase.RemoveObject(l_oGone));
    TQVSQLTable* l_oNew = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"New"));
    EXPECT_EQ(l_oCreate.GetObjectName()->ObjectNameAsWideString(), u"Gone") << "the statement keeps its name";
    EXPECT_EQ(l_Find(u"Gone"), nullptr);
    EXPECT_EQ(l_Find(u"new"), l_oNew);
    EXPECT_EQ(l_Find(u"kept"), l_oKept);

    // A copy of the statement or of a table has a name of its own.
    auto l_oSecond = std::make_unique<TQVSQLTable>();
    l_oSecond->ShareName(l_oCreate.SharedObjectName());
    const auto l_oCopy = l_oCreate.CopyCreate();
    const auto l_oTableCopy = l_oSecond->CopyCreate();
    l_oSecond->Name()->SetObjectNameAsWideString(u"Renamed");
    EXPECT_EQ(l_oCreate.GetObjectName()->ObjectNameAsWideString(), u"Renamed");
    EXPECT_EQ(l_oCopy->GetObjectName()->ObjectNameAsWideString(), u"Gone");
    EXPECT_EQ(l_oTableCopy->Name()->ObjectNameAsWideString(), u"Gone");
}

TEST(DatabaseTest, DependentTablesListEachReferringTableOnce) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oCustomers = l_oDatabase.AddTable(TableReferencing(u"Customers", {}));
    TQVSQLTable* l_oOrders = l_oDatabase.AddTable(TableReferencing(u"Orders", {u"customers", u"Customers"}));
    l_oDatabase.AddTable(TableReferencing(u"Notes", {u"Orders"}));
    TQVSQLTable* l_oInvoices = l_oDatabase.AddTable(TableReferencing(u"Invoices", {u"CUSTOMERS"}));

    std::vector<TQVSQLTable*> l_oDependents;
    l_oDatabase.GetDependentTables(l_oCustomers, l_oDependents);
    ASSERT_EQ(l_oDependents.size(), 2u);
    EXPECT_EQ(l_oDependents[0], l_oOrders) << "two foreign keys, one entry";
    EXPECT_EQ(l_oDependents[1], l_oInvoices);

    l_oDatabase.GetDependentTables(l_oCustomers, l_oDependents);
    EXPECT_EQ(l_oDependents.size(), 2u) << "tables already listed count";
}

TEST(DatabaseTest, DependentViewsOncePerReference) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLView* l_oBase = l_oDatabase.AddView(Named<TQVSQLView>(u"dbo", u"Base"));
    auto l_oUser = Named<TQVSQLView>(u"", u"User");
    for (int l_i = 0; l_i < 2; ++l_i) {
        auto l_oRef = std::make_unique<TQVSQLAliasedTableRef>();
        l_oRef->TableObjectName()->SetObjectNameAsWideString(u"base");
        l_oUser->AddAliasedTableRef(std::move(l_oRef));
    }
    TQVSQLView* l_oUserView = l_oDatabase.AddView(std::move(l_oUser));
    std::vector<TQVSQLView*> l_oDependents;
    l_oDatabase.GetDependentViews(l_oBase, l_oDependents);
    ASSERT_EQ(l_oDependents.size(), 2u);
    EXPECT_EQ(l_oDependents[0], l_oUserView);
}

TEST(DatabaseTest, CopyPutsEveryObjectInItsOwnList) {
    auto l_oDatabase = std::make_unique<TQVSQLDatabase>();
    l_oDatabase->AddTable(TableReferencing(u"T", {}));
    l_oDatabase->AddView(Named<TQVSQLView>(u"", u"V"));
    l_oDatabase->AddView(Named<TQVSQLView>(u"", u"W"));
    l_oDatabase->AddTrigger(Named<TQVSQLTrigger>(u"", u"Tr"));
    l_oDatabase->AddStoredProc(Named<TQVSQLStoredProc>(u"", u"P"));
    l_oDatabase->AddFunction(Named<TQVSQLFunction>(u"", u"F"));
    l_oDatabase->AddDefault(Named<TQVSQLDefault>(u"", u"D"));
    l_oDatabase->AddRule(Named<TQVSQLRule>(u"", u"R"));
    l_oDatabase->AddUDDT(Named<TQVSQLUDDT>(u"", u"U"));
    l_oDatabase->AddSchema(Named<TQVSQLSchema>(u"", u"S"));
    l_oDatabase->AddXmlSchemaCollection(Named<TQVSQLXmlSchemaCollection>(u"", u"X"));
    l_oDatabase->AddRole(TQVSQLRole::CreateRoleName(u"app", false));

    auto l_oCopy = l_oDatabase->CopyCreate();
    l_oDatabase.reset();
    EXPECT_EQ(l_oCopy->GetTriggerCount(), 1);
    EXPECT_EQ(l_oCopy->GetTrigger(0)->Name()->ObjectNameAsWideString(), u"Tr");
    EXPECT_EQ(l_oCopy->Views().size(), 2u);
    EXPECT_EQ(l_oCopy->GetTableCount(), 1);
    EXPECT_EQ(l_oCopy->GetStoredProcCount(), 1);
    EXPECT_EQ(l_oCopy->GetFunctionCount(), 1);
    EXPECT_EQ(l_oCopy->Defaults().size(), 1u);
    EXPECT_EQ(l_oCopy->Rules().size(), 1u);
    EXPECT_EQ(l_oCopy->UDDTs().size(), 1u);
    EXPECT_EQ(l_oCopy->Schemas().size(), 1u);
    EXPECT_EQ(l_oCopy->XmlSchemaCollections().size(), 1u);
    ASSERT_EQ(l_oCopy->Roles().size(), 10u);
    EXPECT_FALSE(l_oCopy->Roles()[9]->StandardSystemRole());
    EXPECT_NE(l_oCopy->GetXmlSchemaCollectionByName(Name(u"dbo", u"x").get()), nullptr);
}

}  // namespace
}  // namespace qv
