// Schemas, roles, catalogs and the database container.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"

namespace qv {
namespace {

// Fills databases in memory and checks how objects are found by name, how dependents are listed
// and what a copy keeps. Name builds an owner and object pair, Named gives it to a new object, and
// TableReferencing adds foreign keys to such a table. The database takes over what is added and
// hands back a plain pointer, which the tests use to tell which object a lookup returned.
// Dependents are asked for in two ways, from the database itself and from a TQVDependentsIndex
// built once the objects are in place. Names are changed between lookups in several tests, because
// an answer must fit the names of the moment.
std::unique_ptr<TQVSQLObjectName> Name(const WideString& p_wsOwner, const WideString& p_wsObject) {
    auto l_oName = TQVSQLObjectName::CreateObjectName(p_wsObject);
    // An empty owner is a meaningful input: the lookups below treat it as dbo, not as a wildcard.
    l_oName->SetOwnerNameAsWideString(p_wsOwner);
    return l_oName;
}

// Works for types that can be created without arguments and take over a name through SetName.
// Roles are made with CreateRoleName instead.
template <class T>
std::unique_ptr<T> Named(const WideString& p_wsOwner, const WideString& p_wsObject) {
    auto l_oObject = std::make_unique<T>();
    l_oObject->SetName(Name(p_wsOwner, p_wsObject));
    return l_oObject;
}

// Each target gives one foreign key, and repeated targets are kept: Orders with two targets gets
// FK_Orders1 and FK_Orders2. An empty list gives a table without keys.
std::unique_ptr<TQVSQLTable> TableReferencing(const WideString& p_wsName, std::initializer_list<WideString> p_aTargets) {
    auto l_oTable = Named<TQVSQLTable>(u"dbo", p_wsName);
    int l_iNumber = 0;
    for (const WideString& l_wsTarget : p_aTargets) {
        auto l_oFK = std::make_unique<TQVSQLConstraint>();
        l_oFK->SetNameAsWideString(u"FK_" + p_wsName + IntToWide(++l_iNumber));
        l_oFK->SetConstraintType(dbctForeignKey);
        // The reference carries no owner, so a test that needs one has to build its key by hand.
        l_oFK->SetReferenceObjectName(Name(u"", l_wsTarget));
        l_oTable->AddConstraint(std::move(l_oFK));
    }
    return l_oTable;
}

// The role name is created without an owner, and the flag passed in marks the role as a system
// one. Members keep the order in which they were added.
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
    // The original goes first, so members and texts read below have to belong to the copy.
    l_oRole.reset();
    ASSERT_EQ(l_oCopy->MemberCount(), 2);
    EXPECT_EQ(l_oCopy->GetMember(1), u"bob");
    EXPECT_EQ(l_oCopy->Authorization(), u"dbo");
    EXPECT_TRUE(l_oCopy->StandardSystemRole());
}

// The two catalogs differ only in letter case, in the name as well as in path and authorization,
// and must still be equal.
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
    // Only the flag changes here, which shows that the default setting takes part in the
    // comparison.
    l_oB->SetIsDefault(false);
    EXPECT_FALSE(l_oA->Equals(l_oB.get()));
    auto l_oCopy = l_oA->CopyCreate();
    l_oA.reset();
    EXPECT_TRUE(l_oCopy->IsDefault());
    EXPECT_EQ(l_oCopy->Authorization(), u"dbo");
}

TEST(DatabaseTest, NewDatabaseHoldsTheNineFixedRoles) {
    TQVSQLDatabase l_oDatabase;
    // The order matters as well as the names, since each entry is compared with the role at the
    // same position.
    const char16_t* const l_aExpected[] = {
        u"db_accessadmin", u"db_backupoperator", u"db_datareader", u"db_datawriter", u"db_ddladmin",
        u"db_denydatareader", u"db_denydatawriter", u"db_owner", u"db_securityadmin"};
    // The loop indexes nine roles, so a shorter list has to stop the test here.
    ASSERT_EQ(l_oDatabase.Roles().size(), 9u);
    for (size_t l_i = 0; l_i < 9; ++l_i) {
        EXPECT_EQ(l_oDatabase.Roles()[l_i]->Name()->ObjectNameAsWideString(), l_aExpected[l_i]);
        EXPECT_TRUE(l_oDatabase.Roles()[l_i]->StandardSystemRole());
    }
    EXPECT_EQ(l_oDatabase.GetTableCount(), 0);
    EXPECT_TRUE(l_oDatabase.Views().empty());
    EXPECT_TRUE(l_oDatabase.Schemas().empty());
    // The fixed roles are found under the owner dbo and in other letter case.
    EXPECT_NE(l_oDatabase.GetRoleByName(Name(u"dbo", u"DB_OWNER").get()), nullptr);
}

// Lookups by name object compare owner and object, those ending in Wide the object part alone.
// Letter case is ignored in both, as a new database does not have case-sensitive names.
TEST(DatabaseTest, LookupsByName) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oOrders = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"Orders"));
    // Tables and views are separate lists, so a view may share the name of a table. Only the
    // combined lookup has to choose between them.
    TQVSQLView* l_oView = l_oDatabase.AddView(Named<TQVSQLView>(u"", u"Orders"));
    l_oDatabase.AddView(Named<TQVSQLView>(u"", u"OnlyView"));
    TQVSQLRule* l_oRule = l_oDatabase.AddRule(Named<TQVSQLRule>(u"sales", u"Positive"));
    l_oDatabase.AddUDDT(Named<TQVSQLUDDT>(u"dbo", u"Phone"));

    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"", u"orders").get()), l_oOrders);
    // The table belongs to dbo, so asking for the same object under sales must not fall back to
    // it.
    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"sales", u"Orders").get()), nullptr);
    EXPECT_EQ(l_oDatabase.GetTableOrViewByName(Name(u"", u"Orders").get()), l_oOrders) << "tables first";
    EXPECT_EQ(l_oDatabase.GetViewByName(Name(u"dbo", u"ORDERS").get()), l_oView);
    EXPECT_NE(l_oDatabase.GetTableOrViewByName(Name(u"", u"OnlyView").get()), nullptr);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"ORDERS"), l_oOrders);
    EXPECT_EQ(l_oDatabase.GetRuleByNameWide(u"positive"), l_oRule) << "owners are ignored";
    // The empty owner stands for dbo here, and the rule belongs to sales. The lookup by text just
    // above finds the same rule because it never looks at owners.
    EXPECT_EQ(l_oDatabase.GetRuleByName(Name(u"", u"Positive").get()), nullptr);
    EXPECT_NE(l_oDatabase.GetUDDTByNameWide(u"phone"), nullptr);
    // A table and a view of this name exist, but a lookup of procedures must not return either.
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
    // The table now has a simple name beside its object part Other. Lookups by name object then go
    // by Plain, while the lookup by text still sees Other.
    l_oSimple->Name()->SetSimpleNameAsWideString(u"Plain");
    TQVSQLTable* l_oPlain = l_oDatabase.AddTable(std::move(l_oSimple));
    auto l_FindSimple = [&](const WideString& p_wsSimple) {
        TQVSQLObjectName l_oName;
        l_oName.SetSimpleNameAsWideString(p_wsSimple);
        return l_oDatabase.GetTableByName(&l_oName);
    };
    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"", u"t").get()), l_oUpper) << "ignoring case: the first";
    // The rule is switched after the tables were added and looked up once, so the earlier answer
    // for t must not be reused: it was T and has to become t.
    l_oDatabase.SetCaseSensitiveNames(true);
    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"", u"t").get()), l_oLower);
    // DBO still matches dbo, which shows that the exact comparison is limited to the object part.
    EXPECT_EQ(l_oDatabase.GetTableByName(Name(u"DBO", u"T").get()), l_oUpper);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"t"), l_oLower);
    // Fails on case alone, since the object part is stored as Other.
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"OTHER"), nullptr);
    EXPECT_EQ(l_FindSimple(u"Plain"), l_oPlain);
    EXPECT_EQ(l_FindSimple(u"PLAIN"), nullptr);
    EXPECT_TRUE(l_oDatabase.CopyCreate()->CaseSensitiveNames()) << "a copy keeps the rule";
}

// Lookups find what a walk over the list finds, also when names change after the objects
// were added and looked up once (a table renamed by the script, a name replaced or set late).
TEST(DatabaseTest, LookupsFollowNamesChangedAfterAdding) {
    // The list order is A, B, the second a, the unnamed table and Plain, at positions 0 to 4.
    // Later checks depend on it, because of equal names the earliest in the list wins.
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oA = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"A"));
    TQVSQLTable* l_oB = l_oDatabase.AddTable(Named<TQVSQLTable>(u"sales", u"B"));
    // With its empty owner taken as dbo, this table has the same name as the first one and stays
    // hidden until that is renamed.
    TQVSQLTable* l_oSecondA = l_oDatabase.AddTable(Named<TQVSQLTable>(u"", u"a"));
    // This table has no name yet, so lookups have to pass over it without reading one.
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
    // The lookups in this block run before any rename. Whatever the database remembers from them
    // would be out of date further down.
    EXPECT_EQ(l_Find(u"", u"a"), l_oA) << "the first of two equal names";
    EXPECT_EQ(l_Find(u"sales", u"b"), l_oB);
    EXPECT_EQ(l_Find(u"", u"B"), nullptr) << "another owner";
    EXPECT_EQ(l_FindSimple(u"PLAIN"), l_oPlain);
    EXPECT_EQ(l_Find(u"", u"Other"), nullptr) << "a simple name replaces the parts";
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"other"), l_oPlain) << "the object part alone";

    // A rename as sp_rename does it, a name replaced, an unnamed table named.
    l_oA->Name()->SetObjectNameAsWideString(u"Renamed");
    // The first table was renamed through its own name object, without a call to the database, so
    // the second a must now come to light.
    EXPECT_EQ(l_Find(u"", u"A"), l_oSecondA);
    EXPECT_EQ(l_Find(u"dbo", u"RENAMED"), l_oA);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"renamed"), l_oA);
    // The whole name is replaced, owner included: sales.B becomes A without an owner, which then
    // matches dbo.
    l_oB->SetName(Name(u"", u"A"));
    EXPECT_EQ(l_Find(u"", u"a"), l_oB) << "earlier in the list than the second A";
    EXPECT_EQ(l_Find(u"sales", u"B"), nullptr);
    l_oUnnamed->SetName(Name(u"", u"Late"));
    EXPECT_EQ(l_Find(u"", u"late"), l_oUnnamed);
    // Assign overwrites the existing name in place and drops its simple name. The last table is
    // now called Renamed as well, but the first table at position 0 still wins the lookup.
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
    // The stored name is of the column name class, so even the same letter C given as an ordinary
    // name does not match it. The lookup by text is not bound by that rule and finds the table,
    // ignoring case.
    EXPECT_EQ(l_Find(u"", u"C"), nullptr);
    EXPECT_EQ(l_oDatabase.GetTableByNameWide(u"c"), l_oColumnTable);

    // A copy finds its own objects.
    auto l_oCopy = l_oDatabase.CopyCreate();
    // Position 3 is the table that was unnamed at first. The result is compared with the copy's
    // own table, so returning the original's pointer would fail.
    EXPECT_EQ(l_oCopy->GetTableByName(Name(u"", u"Late").get()), l_oCopy->GetTable(3));
}

// The reader gives an object the name of the statement that made it. That statement keeps
// the name when the object is removed, yet the lists changed: a table added in the freed
// place is found, and a renamed shared name is the statement's new name too.
TEST(DatabaseTest, LookupsFollowAnObjectWhoseNameTheStatementKeeps) {
    TQVSQLDatabase l_oDatabase;
    // The statement holds its name through a shared pointer, which is what allows the table below
    // to use the very same object.
    TScriptOperation l_oCreate(std::shared_ptr<TQVSQLObjectName>(Name(u"dbo", u"Gone")));
    auto l_oShared = std::make_unique<TQVSQLTable>();
    l_oShared->ShareName(l_oCreate.SharedObjectName());
    TQVSQLTable* l_oGone = l_oDatabase.AddTable(std::move(l_oShared));
    TQVSQLTable* l_oKept = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"Kept"));
    auto l_Find = [&](const WideString& p_wsObject) {
        return l_oDatabase.GetTableByName(Name(u"dbo", p_wsObject).get());
    };
    // This lookup comes before the removal on purpose of the test: whatever it leaves behind must
    // not answer once the table is out of the list.
    ASSERT_EQ(l_Find(u"gone"), l_oGone);
    // The pointers are compared, not the texts, since two equal names would not follow each
    // other's renames.
    EXPECT_EQ(l_oGone->Name(), l_oCreate.GetObjectName()) << "one name for both";

    ASSERT_TRUE(l_oDatabase.RemoveObject(l_oGone));
    // One table left and one came, so the list has two entries again. A change noticed only by the
    // number of tables would be missed here.
    TQVSQLTable* l_oNew = l_oDatabase.AddTable(Named<TQVSQLTable>(u"dbo", u"New"));
    EXPECT_EQ(l_oCreate.GetObjectName()->ObjectNameAsWideString(), u"Gone") << "the statement keeps its name";
    EXPECT_EQ(l_Find(u"Gone"), nullptr);
    EXPECT_EQ(l_Find(u"new"), l_oNew);
    EXPECT_EQ(l_Find(u"kept"), l_oKept);

    // A copy of the statement or of a table has a name of its own.
    auto l_oSecond = std::make_unique<TQVSQLTable>();
    // This table shares the statement's name but is never added to the database, as only the name
    // matters from here on.
    l_oSecond->ShareName(l_oCreate.SharedObjectName());
    // Both copies are made before the rename, so they show whether they still hang on the shared
    // name afterwards.
    const auto l_oCopy = l_oCreate.CopyCreate();
    const auto l_oTableCopy = l_oSecond->CopyCreate();
    // Renaming through the table reaches the statement too, while both copies must stay with Gone.
    l_oSecond->Name()->SetObjectNameAsWideString(u"Renamed");
    EXPECT_EQ(l_oCreate.GetObjectName()->ObjectNameAsWideString(), u"Renamed");
    EXPECT_EQ(l_oCopy->GetObjectName()->ObjectNameAsWideString(), u"Gone");
    EXPECT_EQ(l_oTableCopy->Name()->ObjectNameAsWideString(), u"Gone");
}

// Only direct references count: Notes refers to Orders, which refers to Customers, yet Notes is
// not a dependent of Customers. The result follows the order of the tables in the database.
TEST(DatabaseTest, DependentTablesListEachReferringTableOnce) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oCustomers = l_oDatabase.AddTable(TableReferencing(u"Customers", {}));
    TQVSQLTable* l_oOrders = l_oDatabase.AddTable(TableReferencing(u"Orders", {u"customers", u"Customers"}));
    l_oDatabase.AddTable(TableReferencing(u"Notes", {u"Orders"}));
    TQVSQLTable* l_oInvoices = l_oDatabase.AddTable(TableReferencing(u"Invoices", {u"CUSTOMERS"}));

    std::vector<TQVSQLTable*> l_oDependents;
    // Results are appended to the vector passed in, so the caller decides whether it starts empty.
    l_oDatabase.GetDependentTables(l_oCustomers, l_oDependents);
    ASSERT_EQ(l_oDependents.size(), 2u);
    EXPECT_EQ(l_oDependents[0], l_oOrders) << "two foreign keys, one entry";
    EXPECT_EQ(l_oDependents[1], l_oInvoices);

    // The vector still holds the two tables of the first call. Neither may be added again, so the
    // count stays at 2.
    l_oDatabase.GetDependentTables(l_oCustomers, l_oDependents);
    EXPECT_EQ(l_oDependents.size(), 2u) << "tables already listed count";
}

// Views differ from tables here: a view is listed for each reference it makes, so two references
// to Base give two entries.
TEST(DatabaseTest, DependentViewsOncePerReference) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLView* l_oBase = l_oDatabase.AddView(Named<TQVSQLView>(u"dbo", u"Base"));
    auto l_oUser = Named<TQVSQLView>(u"", u"User");
    for (int l_i = 0; l_i < 2; ++l_i) {
        auto l_oRef = std::make_unique<TQVSQLAliasedTableRef>();
        // Only the object part is set. The missing owner counts as dbo and so leads to dbo.Base.
        l_oRef->TableObjectName()->SetObjectNameAsWideString(u"base");
        l_oUser->AddAliasedTableRef(std::move(l_oRef));
    }
    TQVSQLView* l_oUserView = l_oDatabase.AddView(std::move(l_oUser));
    std::vector<TQVSQLView*> l_oDependents;
    l_oDatabase.GetDependentViews(l_oBase, l_oDependents);
    ASSERT_EQ(l_oDependents.size(), 2u);
    EXPECT_EQ(l_oDependents[0], l_oUserView);
}

// The index answers as the walks over the database would for the names where a key can go
// wrong: case, letters beyond ASCII, an empty owner against dbo, many references to one name.
TEST(DependentsIndexTest, ViewsFoundByTheNameTheyReference) {
    // Each case names the view asked about and the views that may refer to it. The expected list
    // is ordered and may repeat a name.
    struct TCase {
        const char* m_sWhat;
        WideString m_wsOwner, m_wsName;  // the view asked about
        // The other views: name, then owner and object of each table reference.
        std::vector<std::pair<WideString, std::vector<std::pair<WideString, WideString>>>> m_aViews;
        std::vector<WideString> m_aExpected;  // dependents, in order
    };
    // The second case also shows the limit of folding: accented letters match in either case, but
    // Arger without the accent is a different name. In the fifth, view A refers to T twice and to
    // U once, which gives A, A, B.
    const std::vector<TCase> l_aCases = {
        {"case only differs", u"dbo", u"Base", {{u"A", {{u"dbo", u"BASE"}}}, {u"B", {{u"dbo", u"Other"}}}, {u"C", {{u"DBO", u"base"}}}}, {u"A", u"C"}},
        {"letters beyond ASCII fold too", u"dbo", u"\u00C4rger\u0416", {{u"A", {{u"dbo", u"\u00E4RGER\u0436"}}}, {u"B", {{u"dbo", u"Arger\u0436"}}}}, {u"A"}},
        {"an empty owner is dbo", u"", u"V", {{u"A", {{u"dbo", u"v"}}}, {u"B", {{u"sales", u"V"}}}, {u"C", {{u"", u"V"}}}}, {u"A", u"C"}},
        {"another owner is not dbo", u"sales", u"V", {{u"A", {{u"dbo", u"V"}}}, {u"B", {{u"SALES", u"v"}}}, {u"C", {{u"", u"V"}}}}, {u"B"}},
        {"once per reference, in view order", u"dbo", u"T", {{u"A", {{u"dbo", u"U"}, {u"dbo", u"T"}, {u"", u"t"}}}, {u"B", {{u"dbo", u"T"}}}}, {u"A", u"A", u"B"}},
        {"nothing refers to it", u"dbo", u"Lone", {{u"A", {{u"dbo", u"Lonely"}}}}, {}},
    };
    for (const TCase& l_oCase : l_aCases) {
        SCOPED_TRACE(l_oCase.m_sWhat);
        TQVSQLDatabase l_oDatabase;
        // The asked view is added first and refers to nothing, so it cannot show up among its own
        // dependents.
        TQVSQLView* l_oAsked = l_oDatabase.AddView(Named<TQVSQLView>(l_oCase.m_wsOwner, l_oCase.m_wsName));
        for (const auto& [l_wsView, l_aRefs] : l_oCase.m_aViews) {
            auto l_oView = Named<TQVSQLView>(u"dbo", l_wsView);
            for (const auto& [l_wsOwner, l_wsObject] : l_aRefs) {
                auto l_oRef = std::make_unique<TQVSQLAliasedTableRef>();
                l_oRef->TableObjectName()->SetOwnerNameAsWideString(l_wsOwner);
                l_oRef->TableObjectName()->SetObjectNameAsWideString(l_wsObject);
                l_oView->AddAliasedTableRef(std::move(l_oRef));
            }
            l_oDatabase.AddView(std::move(l_oView));
        }
        std::vector<TQVSQLView*> l_oDependents;
        // The index is built after all views have been added and lives only for this call. The
        // pointers it returns belong to the database and remain usable.
        TQVDependentsIndex(l_oDatabase).GetDependentViews(l_oAsked, l_oDependents);
        // The names are gathered in result order, so a wrong order or a missing repeat fails the
        // comparison just like a wrong view.
        std::vector<WideString> l_aNames;
        for (const TQVSQLView* l_oView : l_oDependents)
            l_aNames.push_back(l_oView->Name()->ObjectNameAsWideString());
        EXPECT_EQ(l_aNames, l_oCase.m_aExpected);
    }
}

// Of 2000 views, the 667 whose number leaves remainder 1 when divided by 3 refer elsewhere. The
// remaining 1333 must come back in the order they were added, which a long run of equal keys could
// upset.
TEST(DependentsIndexTest, ManyViewsOnOneTableInViewOrder) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLView* l_oBase = l_oDatabase.AddView(Named<TQVSQLView>(u"dbo", u"Base"));
    std::vector<TQVSQLView*> l_oExpected;
    for (int l_i = 0; l_i < 2000; ++l_i) {
        auto l_oView = Named<TQVSQLView>(u"dbo", u"V" + IntToWide(l_i));
        auto l_oRef = std::make_unique<TQVSQLAliasedTableRef>();
        // Every third view refers to another name, between those that refer to the base.
        l_oRef->TableObjectName()->SetObjectNameAsWideString(l_i % 3 == 1 ? u"Other" + IntToWide(l_i) : WideString(u"BASE"));
        l_oView->AddAliasedTableRef(std::move(l_oRef));
        TQVSQLView* l_oAdded = l_oDatabase.AddView(std::move(l_oView));
        // Uses the same condition as the reference above. The two must change together, or the
        // expected list no longer fits the views.
        if (l_i % 3 != 1)
            l_oExpected.push_back(l_oAdded);
    }
    // One index answers both questions below, so asking about one view must not affect the next
    // answer.
    const TQVDependentsIndex l_oIndex(l_oDatabase);
    std::vector<TQVSQLView*> l_oDependents;
    l_oIndex.GetDependentViews(l_oBase, l_oDependents);
    EXPECT_EQ(l_oDependents, l_oExpected);
    // A view none of them refers to has no dependents.
    l_oDependents.clear();
    // V4 exists and itself refers to Other4, since 4 leaves remainder 1, but being a referring
    // view does not give it dependents.
    l_oIndex.GetDependentViews(l_oDatabase.GetViewByName(Name(u"dbo", u"V4").get()), l_oDependents);
    EXPECT_TRUE(l_oDependents.empty());
}

TEST(DependentsIndexTest, TablesFoundByTheObjectPartTheirKeysReference) {
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oCustomers = l_oDatabase.AddTable(TableReferencing(u"Customers", {}));
    TQVSQLTable* l_oOrders = l_oDatabase.AddTable(TableReferencing(u"Orders", {u"customers", u"Customers"}));
    // Tree refers to itself and to Orders, so it must appear as a dependent of both.
    TQVSQLTable* l_oSelf = l_oDatabase.AddTable(TableReferencing(u"Tree", {u"TREE", u"Orders"}));
    TQVSQLTable* l_oUmlaut = l_oDatabase.AddTable(TableReferencing(u"\u00D6l", {}));
    // Two keys point at different tables, the second one with a letter beyond ASCII in other case,
    // so this table has to be found under each target.
    TQVSQLTable* l_oInvoices = l_oDatabase.AddTable(TableReferencing(u"Invoices", {u"CUSTOMERS", u"\u00F6L"}));
    // A key names only the object part: another owner's table of the name is referenced too.
    auto l_oSales = TableReferencing(u"Archive", {});
    // Built by hand because TableReferencing leaves the owner of the target empty, and this key
    // needs sales.
    auto l_oFK = std::make_unique<TQVSQLConstraint>();
    l_oFK->SetConstraintType(dbctForeignKey);
    l_oFK->SetReferenceObjectName(Name(u"sales", u"Customers"));
    l_oSales->AddConstraint(std::move(l_oFK));
    TQVSQLTable* l_oArchive = l_oDatabase.AddTable(std::move(l_oSales));

    const TQVDependentsIndex l_oIndex(l_oDatabase);
    // Starts from an empty vector for each question, so results of one table do not suppress those
    // of another.
    const auto l_Dependents = [&](const TQVSQLTable* p_oTable) {
        std::vector<TQVSQLTable*> l_oDependents;
        l_oIndex.GetDependentTables(p_oTable, l_oDependents);
        return l_oDependents;
    };
    // Orders has two keys to this table but is listed once. Archive is included although its key
    // says sales.Customers.
    EXPECT_EQ(l_Dependents(l_oCustomers), (std::vector<TQVSQLTable*>{l_oOrders, l_oInvoices, l_oArchive}));
    EXPECT_EQ(l_Dependents(l_oOrders), std::vector<TQVSQLTable*>{l_oSelf});
    EXPECT_EQ(l_Dependents(l_oSelf), std::vector<TQVSQLTable*>{l_oSelf}) << "a table referencing itself";
    EXPECT_EQ(l_Dependents(l_oUmlaut), std::vector<TQVSQLTable*>{l_oInvoices});
    EXPECT_TRUE(l_Dependents(l_oInvoices).empty());

    // Tables listed already are not listed again.
    std::vector<TQVSQLTable*> l_oListed{l_oInvoices};
    l_oIndex.GetDependentTables(l_oCustomers, l_oListed);
    // The entry that was already there keeps its place in front, so the result is no longer in
    // table order.
    EXPECT_EQ(l_oListed, (std::vector<TQVSQLTable*>{l_oInvoices, l_oOrders, l_oArchive}));
}

// Two names whose keys hash alike (in the bits the index keeps) are still told apart.
TEST(DependentsIndexTest, NamesWhoseKeysHashAlikeAreToldApart) {
    // Maps the shortened hash to the first name that produced it, so a clash can be noticed on
    // insertion and the earlier name recovered.
    std::unordered_map<std::uint32_t, WideString> l_oByHash;
    WideString l_wsFirst, l_wsSecond;
    // Stops at the first clash. With a million names over 2^32 values, an evenly spreading hash
    // would give about 116 clashing pairs (10^12 / 2 / 2^32), so one should turn up well before
    // the end.
    for (int l_i = 0; l_i < 1000000 && l_wsFirst.empty(); ++l_i) {
        const WideString l_wsName = u"t" + IntToWide(l_i);
        // The cast keeps the low 32 bits. Names that differ in the full hash may therefore clash
        // here, which makes a pair much easier to find.
        const auto l_uHash = static_cast<std::uint32_t>(std::hash<WideString>{}(l_wsName));
        // emplace leaves an existing entry alone and returns it, so l_it points to the earlier
        // name when the hash is taken.
        const auto [l_it, l_bNew] = l_oByHash.emplace(l_uHash, l_wsName);
        if (!l_bNew) {
            l_wsFirst = l_it->second;
            l_wsSecond = l_wsName;
        }
    }
    // Without a pair the rest would compare two empty names, so the test ends here.
    ASSERT_FALSE(l_wsFirst.empty());
    TQVSQLDatabase l_oDatabase;
    TQVSQLTable* l_oFirst = l_oDatabase.AddTable(TableReferencing(l_wsFirst, {}));
    TQVSQLTable* l_oSecond = l_oDatabase.AddTable(TableReferencing(l_wsSecond, {}));
    // One table refers to each of the clashing names. If the index went by the hash alone, each
    // question below would return both tables or the wrong one.
    TQVSQLTable* l_oToSecond = l_oDatabase.AddTable(TableReferencing(u"A", {l_wsSecond}));
    TQVSQLTable* l_oToFirst = l_oDatabase.AddTable(TableReferencing(u"B", {l_wsFirst}));
    const TQVDependentsIndex l_oIndex(l_oDatabase);
    std::vector<TQVSQLTable*> l_oDependents;
    l_oIndex.GetDependentTables(l_oFirst, l_oDependents);
    EXPECT_EQ(l_oDependents, std::vector<TQVSQLTable*>{l_oToFirst});
    // Needed because results are appended: the table found for the first name would otherwise stay
    // in the list.
    l_oDependents.clear();
    l_oIndex.GetDependentTables(l_oSecond, l_oDependents);
    EXPECT_EQ(l_oDependents, std::vector<TQVSQLTable*>{l_oToSecond});
}

// One object of each kind goes in, but two views, so a copy that mixed up the lists would show in
// the counts.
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
    // Joins the nine fixed roles that the new database already holds, and so gets position 9.
    l_oDatabase->AddRole(TQVSQLRole::CreateRoleName(u"app", false));

    auto l_oCopy = l_oDatabase->CopyCreate();
    // The copy has to own its objects, as everything in the source is destroyed before the checks.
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
    // Nine fixed roles plus app make ten. The copy is a database too, so adding the source's roles
    // to nine of its own would give nineteen.
    ASSERT_EQ(l_oCopy->Roles().size(), 10u);
    EXPECT_FALSE(l_oCopy->Roles()[9]->StandardSystemRole());
    // The collection was added without an owner and is asked for as dbo in other case, so the
    // copy's lookups follow the same naming rules.
    EXPECT_NE(l_oCopy->GetXmlSchemaCollectionByName(Name(u"dbo", u"x").get()), nullptr);
}

}  // namespace
}  // namespace qv
