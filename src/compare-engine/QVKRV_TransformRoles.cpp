#include "QVKRV_TransformRoles.h"

#include "QVKRV_DBUtils.h"
#include "QVKRV_ExtendedProperties.h"

namespace qv {

namespace {

// A name as it may stand in a "--" comment: a line break would end the comment early.
WideString ForComment(WideString p_wsText) {
    for (char16_t& c : p_wsText)
        if (c < u' ') c = u' ';
    return p_wsText;
}

WideString MemberList(const TQVSQLRole* p_oRole) {
    WideString ws;
    for (int i = 0; i < p_oRole->MemberCount(); ++i) {
        if (i > 0) ws += u", ";
        ws += p_oRole->GetMember(i);
    }
    return ForComment(ws);
}

WideString RoleName(const TQVSQLRole* p_oRole, TSQLScripter* p_oSQLScripter) {
    return ForComment(ObjectNameToQuotedText(*p_oRole->Name(), p_oSQLScripter));
}

void AddComment(TQVSQLStatements& p_oSQL, const WideString& p_wsText) {
    p_oSQL.AddStatementAsBatch(u"-- " + p_wsText, sstComments);
}

// DROP ROLE fails while the role has members: each member the target's role holds leaves it
// first. A member that is itself a role may have been dropped earlier in the script (its
// memberships went with it), so each removal asks whether the member is still there.
void DropRole(const TQVSQLRole* p_oTarget, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    GetDropExtendedPropertiesSQL(p_oTarget, p_oSQL, p_oSQLScripter, true);
    p_oSQL.NewBatch();
    const WideString wsRole = p_oSQLScripter->QuotedTextWide(p_oTarget->Name()->ObjectNameAsWideString(), true);
    for (int i = 0; i < p_oTarget->MemberCount(); ++i) {
        const WideString wsMember = p_oSQLScripter->QuotedTextWide(p_oTarget->GetMember(i), true);
        p_oSQL.AddStatementAsBatch(u"IF DATABASE_PRINCIPAL_ID(" + wsMember + u") IS NOT NULL EXECUTE sp_droprolemember " +
                                       wsRole + u", " + wsMember,
                                   sstDrop);
    }
    p_oSQLScripter->GetDropSQL(p_oTarget, p_oSQL);
    p_oSQL.NewBatch();
}

// A role both sides have whose owner differs keeps its members and what it was granted: its
// owner changes in place. CREATE ROLE without AUTHORIZATION gives the role to dbo when dbo
// runs the script.
void AlterRoleOwner(const TQVSQLRole* p_oSource, const TQVSQLRole* p_oTarget, TSQLScripter* p_oSQLScripter,
                    TQVSQLStatements& p_oSQL) {
    auto Owner = [](const TQVSQLRole* p_oRole) {
        const WideString ws = TrimWide(p_oRole->Authorization());
        return ws.empty() ? WideString(u"dbo") : ws;
    };
    const WideString wsOwner = Owner(p_oSource);
    if (SameText(wsOwner, Owner(p_oTarget))) return;
    p_oSQL.AddStatementAsBatch(u"ALTER AUTHORIZATION ON ROLE::" + ObjectNameToQuotedText(*p_oSource->Name(), p_oSQLScripter) +
                                   u" TO " + p_oSQLScripter->QuotedObjectNameWide(wsOwner, true),
                               sstAlter);
}

void CreateRole(const TQVSQLRole* p_oSource, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    p_oSQL.NewBatch();
    p_oSQLScripter->GetCreateSQL(p_oSource, p_oSQL);
    p_oSQL.NewBatch();
    GetCreateExtendedPropertiesSQL(p_oSource, p_oSQL, p_oSQLScripter, true);
}

// A role script on its own does not add members (they may be users it does not create); the
// full change script adds them after the users (GetRoleMembersSQL).
void NoteMembersNotAdded(const TQVSQLRole* p_oSource, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    if (p_oSource->MemberCount() > 0)
        AddComment(p_oSQL, u"Members of role " + RoleName(p_oSource, p_oSQLScripter) + u" are not added: " +
                               MemberList(p_oSource) + u".");
}

}  // namespace

void GetRoleTransformSQL(const TQVSQLRole* p_oSource, const TQVSQLRole* p_oTarget, TSQLScripter* p_oSQLScripter,
                         bool& p_bRequiresObjectDrop, const TSourceTargetName& /*p_oNames*/, bool /*p_bDropBindings*/,
                         bool p_bCreateBindings, bool p_bDrop, bool p_bCreate, bool p_bAlter,
                         TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus) {
    p_oSQL.Clear();
    p_bRequiresObjectDrop = false;
    if (p_oSource == nullptr) {
        if (p_bDrop) DropRole(p_oTarget, p_oSQLScripter, p_oSQL);
        return;
    }
    if (p_kCompareStatus == iesOnlyExtPropDiffer) {
        GetExtendedPropertiesTransformSQL(p_oSource, p_oTarget, p_oSQL, p_oSQLScripter, p_bDrop, p_bCreate, p_bAlter);
        return;
    }
    if (p_oTarget == nullptr) {
        if (p_bCreate) CreateRole(p_oSource, p_oSQLScripter, p_oSQL);
        if (p_bCreateBindings) NoteMembersNotAdded(p_oSource, p_oSQLScripter, p_oSQL);
        return;
    }
    if (SameText(p_oSource->Authorization(), p_oTarget->Authorization())) return;
    // The owner changes with the creation phase, once the new owner exists; the extended
    // properties are brought in line one by one.
    if (p_bCreate) AlterRoleOwner(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL);
    GetExtendedPropertiesTransformSQL(p_oSource, p_oTarget, p_oSQL, p_oSQLScripter, p_bDrop, p_bCreate, p_bAlter);
}

void GetRoleMembersSQL(const TQVSQLRole* p_oRole, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    const WideString wsRole = p_oSQLScripter->QuotedTextWide(p_oRole->Name()->ObjectNameAsWideString(), true);
    for (int i = 0; i < p_oRole->MemberCount(); ++i)
        p_oSQL.AddStatementAsBatch(u"EXECUTE sp_addrolemember " + wsRole + u", " +
                                       p_oSQLScripter->QuotedTextWide(p_oRole->GetMember(i), true),
                                   sstCreate);
}

#define QV_ROLE_WRAP(Name, ...)                                                                                 \
    QV_TRANSFORM_WRAPPER(Name, TQVSQLRole) {                                                                    \
        GetRoleTransformSQL(p_oSource, p_oTarget, p_oSQLScripter, p_bRequiresObjectDrop, p_oNames, __VA_ARGS__, \
                            p_oSQL, p_kCompareStatus);                                                          \
    }
// Flags: drop bindings, create bindings, drop, create, alter.
QV_ROLE_WRAP(GetRoleDropSQL, false, false, true, false, false)
QV_ROLE_WRAP(GetRoleCreateSQL, false, false, false, true, false)
QV_ROLE_WRAP(GetRoleAlterSQL, false, false, false, false, true)
QV_ROLE_WRAP(GetRoleDropBindingsPhaseSQL, true, false, false, false, false)
QV_ROLE_WRAP(GetRoleCreateBindingsPhaseSQL, false, true, false, false, false)
#undef QV_ROLE_WRAP

void TQVTransformRoleNodes::GetDropCreateScriptForItem(const TTreeViewCompareResultData& p_oItemData,
                                                       TQVSQLStatements& p_oDropSQL, TQVSQLStatements& p_oCreateSQL,
                                                       TQVSQLStatements& p_oAlterSQL,
                                                       TQVSQLStatements& p_oDropBindingsSQL,
                                                       TQVSQLStatements& p_oCreateBindingsSQL,
                                                       TSQLScripter* p_oSQLScripter,
                                                       const TSourceTargetName& p_oNames) {
    auto* pSource = dynamic_cast<const TQVSQLRole*>(SourceObject(p_oItemData));
    auto* pTarget = dynamic_cast<const TQVSQLRole*>(TargetObject(p_oItemData));
    const TItemEqualStatus k = p_oItemData.CompareStatus();
    bool bDrop = false;
    GetRoleDropSQL(pSource, pTarget, p_oSQLScripter, bDrop, p_oNames, p_oDropSQL, k);
    GetRoleCreateSQL(pSource, pTarget, p_oSQLScripter, bDrop, p_oNames, p_oCreateSQL, k);
    GetRoleAlterSQL(pSource, pTarget, p_oSQLScripter, bDrop, p_oNames, p_oAlterSQL, k);
    GetRoleDropBindingsPhaseSQL(pSource, pTarget, p_oSQLScripter, bDrop, p_oNames, p_oDropBindingsSQL, k);
    GetRoleCreateBindingsPhaseSQL(pSource, pTarget, p_oSQLScripter, bDrop, p_oNames, p_oCreateBindingsSQL, k);
}

void TQVTransformRoleNodes::GetTransformScriptForItem(const TQVSQLObjectWithProperties* p_oSource,
                                                      const TQVSQLObjectWithProperties* p_oTarget,
                                                      TSQLScripter* p_oSQLScripter, bool /*p_bDoNotPreserveData*/,
                                                      bool& p_bRequiresObjectDrop, bool& p_bConvertWarning,
                                                      const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL,
                                                      TItemEqualStatus p_kCompareResult) {
    p_bConvertWarning = false;
    auto* pSource = dynamic_cast<const TQVSQLRole*>(p_oSource);
    auto* pTarget = dynamic_cast<const TQVSQLRole*>(p_oTarget);
    if ((p_oSource != nullptr && pSource == nullptr) || (p_oTarget != nullptr && pTarget == nullptr))
        throw EConvertError(u"Invalid class typecast");
    GetRoleTransformSQL(pSource, pTarget, p_oSQLScripter, p_bRequiresObjectDrop, p_oNames, true, true, true, true,
                        true, p_oSQL, p_kCompareResult);
}

}  // namespace qv
