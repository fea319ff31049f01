// Role change scripts and the walk over a category's item nodes.
#include "QVKRV_TransformRoles.h"

#include <gtest/gtest.h>

#include "CompareTestObjects.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

// The comparison's context with the settings' own defaults.
const TSourceTargetName c_oDefaultNames;

using test::Name;
using test::Utf8;

// Every role built here is named sales_role, so two of them differ only in the owner passed in and
// in the members a test adds later. The caller owns the result and hands out raw pointers with
// get().
std::unique_ptr<TQVSQLRole> Role(const WideString& p_wsAuthorization) {
    auto r = std::make_unique<TQVSQLRole>();
    r->SetName(Name(u"sales_role"));
    r->SetAuthorization(p_wsAuthorization);
    return r;
}

// Wraps a role as a create operation, the form in which the collection calls receive their items.
// The operation gets a raw pointer while the test's unique_ptr keeps ownership, so the role has to
// outlive it.
std::unique_ptr<TScriptOperation> Operation(TQVSQLBaseObject* p_oObject) {
    auto o = std::make_unique<TScriptOperation>();
    o->SetObjectName(Name(u"sales_role"));
    o->SetOperationType(soCreate);
    o->SetOperationTargetType(sotRole);
    o->SetScriptedObjectRef(p_oObject);
    return o;
}

class RoleTransformTest : public ::testing::Test {
protected:
    // Settings are put back before each test, so a test does not depend on what an earlier one
    // changed.
    void SetUp() override { test::ResetSettings(); }
    TSQLScripter m_oScripter{sv2005OrNewer};
    TQVSQLStatements m_oSQL;
    // Starts at true so that an EXPECT_FALSE after the first call proves that the call wrote the
    // flag.
    bool m_bDrop = true;
};

TEST_F(RoleTransformTest, AuthorizationDecides) {
    auto oSource = Role(u"dbo");
    auto oTarget = Role(u"DBO");
    GetRoleTransformSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, true, true, true, true, true,
                        m_oSQL, iesDifferent);
    EXPECT_FALSE(m_bDrop);
    EXPECT_EQ(m_oSQL.Count(), 0) << "owners that differ only in case";

    // Another owner: the role stays (with its members and what it was granted) and changes
    // hands, in the creation phase, once the new owner exists. No owner stands for dbo.
    const struct {
        // The source side is the owner wanted, the target side the owner in place. In the third
        // row the name holds a space and comes out in brackets, while dbo is written bare.
        const char16_t* m_wsSource;
        const char16_t* m_wsTarget;
        const char* m_sExpected;  // nullptr: no statement
    } aCases[] = {
        {u"dbo", u"guest", "ALTER AUTHORIZATION ON ROLE::[sales_role] TO dbo"},
        {u"", u"guest", "ALTER AUTHORIZATION ON ROLE::[sales_role] TO dbo"},
        {u"sales owner", u"", "ALTER AUTHORIZATION ON ROLE::[sales_role] TO [sales owner]"},
        {u"dbo", u"", nullptr},
    };
    for (const auto& c : aCases) {
        oSource->SetAuthorization(c.m_wsSource);
        oTarget->SetAuthorization(c.m_wsTarget);
        // Only the target gains a member. The last row still expects no statement, so a difference
        // in members alone does not produce a change script.
        oTarget->AddMember(u"bob");
        GetRoleTransformSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, true, true, true, true,
                            true, m_oSQL, iesDifferent);
        EXPECT_FALSE(m_bDrop);
        // The row without a statement has to leave the loop here, since the checks below read
        // m_sExpected as text.
        if (!c.m_sExpected) {
            EXPECT_EQ(m_oSQL.Count(), 0) << Utf8(c.m_wsTarget);
            continue;
        }
        // The list is not cleared between rows: the second row starts with the statement left by
        // the first row's GetRoleCreateSQL, and a count of 1 shows that the call replaces the old
        // content.
        ASSERT_EQ(m_oSQL.Count(), 1) << c.m_sExpected;
        EXPECT_EQ(Utf8(m_oSQL.Items(0)), c.m_sExpected);
        EXPECT_EQ(m_oSQL.ItemInfo(0)->StatementType(), sstAlter);
        // The phases are asked for one at a time with the same pair of roles. Drop gives 0 and
        // create gives 1, so a script that runs both contains the owner change once.
        GetRoleDropSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
        EXPECT_EQ(m_oSQL.Count(), 0) << "nothing is dropped";
        GetRoleCreateSQL(oSource.get(), oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
        EXPECT_EQ(m_oSQL.Count(), 1) << "the owner changes with the creation phase";
    }
}

// A null target means the role has to be created, a null source that it has to be dropped.
TEST_F(RoleTransformTest, MembersOnCreateAndDrop) {
    auto oSource = Role(u"dbo");
    oSource->AddMember(u"alice");
    // The role's own script names the members it leaves out (in its create bindings); the
    // full script, which creates the users first, adds them.
    GetRoleTransformSQL(oSource.get(), nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, true, true, true, true, true, m_oSQL,
                        iesDifferent);
    // Item 0 is the statement for the role and item 1 the remark on its members. ASSERT stops the
    // test before an index past the end is read.
    ASSERT_EQ(m_oSQL.Count(), 2);
    EXPECT_EQ(m_oSQL.ItemInfo(1)->StatementType(), sstComments);
    EXPECT_EQ(Utf8(m_oSQL.Items(1)), "-- Members of role [sales_role] are not added: alice.");
    GetRoleCreateSQL(oSource.get(), nullptr, &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    EXPECT_EQ(m_oSQL.Count(), 1) << "the create phase alone: the role";
    oSource->AddMember(u"o'neil");
    // One statement is left from the create phase. Emptying the list makes the count of 2 below
    // stand for the two member calls alone.
    m_oSQL.Clear();
    GetRoleMembersSQL(oSource.get(), &m_oScripter, m_oSQL);
    ASSERT_EQ(m_oSQL.Count(), 2);
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "EXECUTE sp_addrolemember N'sales_role', N'alice'");
    // The quote is doubled inside the N'...' literal: o'neil becomes o''neil.
    EXPECT_EQ(Utf8(m_oSQL.Items(1)), "EXECUTE sp_addrolemember N'sales_role', N'o''neil'");
    EXPECT_EQ(m_oSQL.BatchCount(), 2);

    // DROP ROLE refuses a role with members: each leaves it first, if it is still there (a
    // member role may have been dropped before).
    auto oTarget = Role(u"dbo");
    oTarget->AddMember(u"bob");
    oTarget->AddMember(u"o'hara");
    GetRoleDropSQL(nullptr, oTarget.get(), &m_oScripter, m_bDrop, c_oDefaultNames, m_oSQL, iesDifferent);
    // Two members give two leave statements, and DROP ROLE comes last: 2 + 1 = 3, each in a batch
    // of its own.
    ASSERT_EQ(m_oSQL.Count(), 3);
    // DATABASE_PRINCIPAL_ID returns NULL for a name the database does not know, which skips the
    // call. The member's name appears in both the guard and the call, so a quote in it has to be
    // doubled in both places.
    EXPECT_EQ(Utf8(m_oSQL.Items(0)), "IF DATABASE_PRINCIPAL_ID(N'bob') IS NOT NULL EXECUTE sp_droprolemember N'sales_role', N'bob'");
    EXPECT_EQ(Utf8(m_oSQL.Items(1)),
              "IF DATABASE_PRINCIPAL_ID(N'o''hara') IS NOT NULL EXECUTE sp_droprolemember N'sales_role', N'o''hara'");
    EXPECT_EQ(Utf8(m_oSQL.Items(2)), "DROP ROLE [sales_role]");
    EXPECT_EQ(m_oSQL.BatchCount(), 3);
}

TEST_F(RoleTransformTest, Collections) {
    auto oTargetOnly = Role(u"dbo");
    auto oEqualSource = Role(u"dbo");
    auto oEqualTarget = Role(u"dbo");
    auto oTargetOp = Operation(oTargetOnly.get());
    auto oEqualSourceOp = Operation(oEqualSource.get());
    auto oEqualTargetOp = Operation(oEqualTarget.get());

    // Item1 is the source side and Item2 the target side. With Item1 null and the status missing,
    // the role exists only in the target and is due to be dropped.
    TTreeViewCompareResultData oMissing, oEqual;
    oMissing.SetItem1(nullptr);
    oMissing.SetItem2(oTargetOp.get());
    oMissing.SetCompareStatus(iesMissing);
    oEqual.SetItem1(oEqualSourceOp.get());
    oEqual.SetItem2(oEqualTargetOp.get());
    oEqual.SetCompareStatus(iesEqual);

    TQVTransformRoleNodes oNodes;
    TQVSQLStatements oDrop, oCreate, oDropBindings, oCreateBindings, oAlter;
    oNodes.GetDropCreateScriptForCollection({&oEqual}, oDrop, oCreate, oDropBindings, oCreateBindings, oAlter,
                                            &m_oScripter, c_oDefaultNames);
    EXPECT_EQ(oDrop.Count() + oCreate.Count() + oAlter.Count(), 0) << "equal items give nothing";

    // The five lists are used again. The target-only role has no members, so its drop is a single
    // statement, and the equal item beside it adds nothing.
    oNodes.GetDropCreateScriptForCollection({&oMissing, &oEqual}, oDrop, oCreate, oDropBindings, oCreateBindings,
                                            oAlter, &m_oScripter, c_oDefaultNames);
    EXPECT_EQ(oDrop.Count(), 1);
    EXPECT_EQ(oCreate.Count() + oAlter.Count() + oDropBindings.Count() + oCreateBindings.Count(), 0);

    // Set to true beforehand so that the check after the call shows it was changed to false for a
    // list of equal items.
    bool bConvert = true;
    bool bRequiresDrop = false;
    oNodes.GetTransformScriptForCollection({&oEqual}, bConvert, bRequiresDrop, m_oSQL, false, &m_oScripter, c_oDefaultNames);
    EXPECT_FALSE(bConvert);
    EXPECT_EQ(m_oSQL.Count(), 0);
    oNodes.GetTransformScriptForCollection({&oMissing}, bConvert, bRequiresDrop, m_oSQL, false, &m_oScripter, c_oDefaultNames);
    EXPECT_EQ(m_oSQL.Count(), 1);
}

}  // namespace
}  // namespace qv
