// Change scripts of one compared pair for every object kind but tables, full-text catalogs
// and roles: the DROP of an object only the target has, the CREATE of one only the source
// has, drop and re-creation of one that differs, and property statements alone when only
// extended properties differ. Kinds whose script falls into phases take phase flags; the
// wrappers fix the flags so the shell can gather all drops of a category, then all creates.
//
// Every routine takes: source, target (either may be null, not both), the target side's
// scripter, requires-object-drop (never set to true here; the default, rule and user-type
// workers reset it), the side captions (not used), the phase flags (workers only), the
// statement list (cleared first) and the compare status of the pair (only
// iesOnlyExtPropDiffer is told apart). Each DROP and CREATE stands in a batch of its own.
#pragma once
#include "QVKRV_Classes2.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Other.h"
#include "QVKRV_DBObjects_Routines.h"
#include "QVKRV_SQLScripter.h"

namespace qv {

// ---- kinds that check their input -------------------------------------------------------
// Both objects null raises EQVInternalError; a source of another class than the kind's
// raises EQVCopyOperation naming its class.

void GetStoredProcTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                               TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                               const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL,
                               TItemEqualStatus p_kCompareStatus);
void GetViewTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                         TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop, const TSourceTargetName& p_oNames,
                         TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus);

void GetFunctionTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                             TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                             const TSourceTargetName& p_oNames, bool p_bDrop, bool p_bCreate, bool p_bAlter,
                             TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus);
void GetTriggerTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                            TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                            const TSourceTargetName& p_oNames, bool p_bDrop, bool p_bCreate, TQVSQLStatements& p_oSQL,
                            TItemEqualStatus p_kCompareStatus);
void GetSchemaTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                           TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                           const TSourceTargetName& p_oNames, bool p_bDrop, bool p_bCreate, TQVSQLStatements& p_oSQL,
                           TItemEqualStatus p_kCompareStatus);
void GetXmlSchemaCollTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                                  TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                                  const TSourceTargetName& p_oNames, bool p_bDrop, bool p_bCreate,
                                  TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus);

// ---- kinds with bindings and user types ---------------------------------------------------

void GetDefaultTransformSQL(const TQVSQLDefault* p_oSource, const TQVSQLDefault* p_oTarget,
                            TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                            const TSourceTargetName& p_oNames, bool p_bDrop, bool p_bCreate, bool p_bAlter,
                            bool p_bBindings, bool p_bObject, TQVSQLStatements& p_oSQL,
                            TItemEqualStatus p_kCompareStatus);
void GetRuleTransformSQL(const TQVSQLRule* p_oSource, const TQVSQLRule* p_oTarget, TSQLScripter* p_oSQLScripter,
                         bool& p_bRequiresObjectDrop, const TSourceTargetName& p_oNames, bool p_bDropBindings,
                         bool p_bCreateBindings, bool p_bDrop, bool p_bCreate, bool p_bAlter, TQVSQLStatements& p_oSQL,
                         TItemEqualStatus p_kCompareStatus);
void GetUDTTransformSQL(const TQVSQLUDDT* p_oSource, const TQVSQLUDDT* p_oTarget, TSQLScripter* p_oSQLScripter,
                        bool& p_bRequiresObjectDrop, const TSourceTargetName& p_oNames, bool p_bDrop, bool p_bCreate,
                        bool p_bAlter, TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus);

// Binding steps: appended to the list (defaults) or into a cleared list (rules). A rule
// binding of type none raises EQVInternalError "Unexpected rule binding type, ord %d".
// The scope of a DDL trigger as its DROP repeats it ("DATABASE", "ALL SERVER"); empty for a
// DML trigger (one on a table or view).
WideString DDLTriggerScope(const TQVSQLTrigger* p_oTrigger);

void GetDefaultDropBindingsSQL(const TQVSQLDefault* p_oDefault, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL);
void GetDefaultCreateBindingsSQL(const TQVSQLDefault* p_oDefault, TSQLScripter* p_oSQLScripter,
                                 TQVSQLStatements& p_oSQL);
void GetRuleDropBindingsSQL(const TQVSQLRule* p_oRule, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL);
void GetRuleCreateBindingsSQL(const TQVSQLRule* p_oRule, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL);

// ---- phase wrappers ---------------------------------------------------------------------
// Each is its worker with the flags fixed (1 = on), in the worker's flag order.
#define QV_TRANSFORM_WRAPPER(Name, Type)                                                                \
    void Name(const Type* p_oSource, const Type* p_oTarget, TSQLScripter* p_oSQLScripter,               \
              bool& p_bRequiresObjectDrop, const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL, \
              TItemEqualStatus p_kCompareStatus)

QV_TRANSFORM_WRAPPER(GetFunctionFullTransformSQL, TQVSQLBaseObject);       // 1,1,1
QV_TRANSFORM_WRAPPER(GetFunctionDropSQL, TQVSQLBaseObject);                // 1,0,0
QV_TRANSFORM_WRAPPER(GetFunctionCreateSQL, TQVSQLBaseObject);              // 0,1,0
QV_TRANSFORM_WRAPPER(GetFunctionAlterSQL, TQVSQLBaseObject);               // 0,0,1
QV_TRANSFORM_WRAPPER(GetTriggerFullTransformSQL, TQVSQLBaseObject);        // 1,1
QV_TRANSFORM_WRAPPER(GetTriggerDropSQL, TQVSQLBaseObject);                 // 1,0
QV_TRANSFORM_WRAPPER(GetTriggerCreateSQL, TQVSQLBaseObject);               // 0,1
QV_TRANSFORM_WRAPPER(GetDefaultDropBindingsPhaseSQL, TQVSQLDefault);       // 1,0,0,1,0
QV_TRANSFORM_WRAPPER(GetDefaultCreateBindingsPhaseSQL, TQVSQLDefault);     // 0,1,0,1,0
QV_TRANSFORM_WRAPPER(GetDefaultDropSQL, TQVSQLDefault);                    // 1,0,0,0,1
QV_TRANSFORM_WRAPPER(GetDefaultCreateSQL, TQVSQLDefault);                  // 0,1,0,0,1
QV_TRANSFORM_WRAPPER(GetDefaultAlterSQL, TQVSQLDefault);                   // 0,0,1,0,1
QV_TRANSFORM_WRAPPER(GetDefaultFullTransformSQL, TQVSQLDefault);           // 1,1,1,1,1
QV_TRANSFORM_WRAPPER(GetRuleDropBindingsPhaseSQL, TQVSQLRule);             // 1,0,0,0,0
QV_TRANSFORM_WRAPPER(GetRuleCreateBindingsPhaseSQL, TQVSQLRule);           // 0,1,0,0,0
QV_TRANSFORM_WRAPPER(GetRuleDropSQL, TQVSQLRule);                          // 0,0,1,0,0
QV_TRANSFORM_WRAPPER(GetRuleCreateSQL, TQVSQLRule);                        // 0,0,0,1,0
QV_TRANSFORM_WRAPPER(GetRuleAlterSQL, TQVSQLRule);                         // 0,0,0,0,1
QV_TRANSFORM_WRAPPER(GetRuleFullTransformSQL, TQVSQLRule);                 // 1,1,1,1,1
QV_TRANSFORM_WRAPPER(GetUDTDropSQL, TQVSQLUDDT);                           // 1,0,0
QV_TRANSFORM_WRAPPER(GetUDTCreateSQL, TQVSQLUDDT);                         // 0,1,0
QV_TRANSFORM_WRAPPER(GetUDTAlterSQL, TQVSQLUDDT);                          // 0,0,1
QV_TRANSFORM_WRAPPER(GetUDTFullTransformSQL, TQVSQLUDDT);                  // 1,1,1
QV_TRANSFORM_WRAPPER(GetSchemaFullTransformSQL, TQVSQLBaseObject);         // 1,1
QV_TRANSFORM_WRAPPER(GetSchemaDropSQL, TQVSQLBaseObject);                  // 1,0
QV_TRANSFORM_WRAPPER(GetSchemaCreateSQL, TQVSQLBaseObject);                // 0,1
QV_TRANSFORM_WRAPPER(GetXmlSchemaCollFullTransformSQL, TQVSQLBaseObject);  // 1,1
QV_TRANSFORM_WRAPPER(GetXmlSchemaCollDropSQL, TQVSQLBaseObject);           // 1,0
QV_TRANSFORM_WRAPPER(GetXmlSchemaCollCreateSQL, TQVSQLBaseObject);         // 0,1

}  // namespace qv
