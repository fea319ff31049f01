// Change scripts of database roles: the role worker with its five phase wrappers, and the
// transform class that writes them for every role node of a category.
#pragma once
#include "QVKRV_PatternClasses.h"

namespace qv {

// Drops the target role, creates the source role, or both when their AUTHORIZATION owners
// differ (ignoring case); property statements alone for iesOnlyExtPropDiffer. Members are not
// compared. A role that still has members cannot be dropped: the script says so in a comment
// (sstComments) instead of failing. Creating a role does not add its members: the create
// bindings say so in a comment. requires-object-drop is reset to false.
void GetRoleTransformSQL(const TQVSQLRole* p_oSource, const TQVSQLRole* p_oTarget, TSQLScripter* p_oSQLScripter,
                         bool& p_bRequiresObjectDrop, const TSourceTargetName& p_oNames, bool p_bDropBindings,
                         bool p_bCreateBindings, bool p_bDrop, bool p_bCreate, bool p_bAlter, TQVSQLStatements& p_oSQL,
                         TItemEqualStatus p_kCompareStatus);

QV_TRANSFORM_WRAPPER(GetRoleDropSQL, TQVSQLRole);                 // drop
QV_TRANSFORM_WRAPPER(GetRoleCreateSQL, TQVSQLRole);               // create
QV_TRANSFORM_WRAPPER(GetRoleAlterSQL, TQVSQLRole);                // alter
QV_TRANSFORM_WRAPPER(GetRoleDropBindingsPhaseSQL, TQVSQLRole);    // drop bindings
QV_TRANSFORM_WRAPPER(GetRoleCreateBindingsPhaseSQL, TQVSQLRole);  // create bindings

// One sp_addrolemember per member of the role, each in its batch (the form every server
// version from 2005 takes), for a full script that has created the members first.
void GetRoleMembersSQL(const TQVSQLRole* p_oRole, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL);

class TQVTransformRoleNodes : public TQVTransformNodes {
public:
    void GetDropCreateScriptForItem(const TTreeViewCompareResultData& p_oItemData, TQVSQLStatements& p_oDropSQL,
                                    TQVSQLStatements& p_oCreateSQL, TQVSQLStatements& p_oAlterSQL,
                                    TQVSQLStatements& p_oDropBindingsSQL, TQVSQLStatements& p_oCreateBindingsSQL,
                                    TSQLScripter* p_oSQLScripter, const TSourceTargetName& p_oNames) override;
    // Both objects must be roles (or null); another class raises EConvertError.
    void GetTransformScriptForItem(const TQVSQLObjectWithProperties* p_oSource,
                                   const TQVSQLObjectWithProperties* p_oTarget, TSQLScripter* p_oSQLScripter,
                                   bool p_bDoNotPreserveData, bool& p_bRequiresObjectDrop, bool& p_bConvertWarning,
                                   const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL,
                                   TItemEqualStatus p_kCompareResult) override;
};

}  // namespace qv
