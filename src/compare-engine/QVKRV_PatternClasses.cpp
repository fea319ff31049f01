/*
 * Gathers the SQL for one category's compared items by calling the two per-item virtual operations
 * that derived classes supply. Both walks filter items through the same status test and keep the
 * vector's order. One walk sorts statements into five phase lists, so a caller can run one phase
 * for all items before the next; the other builds a single script.
 */
#include "QVKRV_PatternClasses.h"

namespace qv {

// The null test comes first, so a null entry in the item list is skipped rather than dereferenced.
bool TQVTransformNodes::NeedsScript(const TTreeViewCompareResultData* p_oData) {
    return p_oData != nullptr && p_oData->CompareStatus() != iesEqual && p_oData->CompareStatus() != iesMadeEqual;
}

// Null when the item has no source operation, so an override of GetTransformScriptForItem must
// cope with a missing side.
const TQVSQLBaseObject* TQVTransformNodes::SourceObject(const TTreeViewCompareResultData& p_oData) {
    TScriptOperation* pOp = p_oData.Item1Operation();
    return pOp != nullptr ? pOp->ScriptedObjectRef() : nullptr;
}

const TQVSQLBaseObject* TQVTransformNodes::TargetObject(const TTreeViewCompareResultData& p_oData) {
    TScriptOperation* pOp = p_oData.Item2Operation();
    return pOp != nullptr ? pOp->ScriptedObjectRef() : nullptr;
}

void TQVTransformNodes::GetDropCreateScriptForCollection(const TQVCategoryItems& p_oItems,
                                                         TQVSQLStatements& p_oDropSQL, TQVSQLStatements& p_oCreateSQL,
                                                         TQVSQLStatements& p_oDropBindingsSQL,
                                                         TQVSQLStatements& p_oCreateBindingsSQL,
                                                         TQVSQLStatements& p_oAlterSQL, TSQLScripter* p_oSQLScripter,
                                                         const TSourceTargetName& p_oNames) {
    for (const TTreeViewCompareResultData* pData : p_oItems) {
        if (!NeedsScript(pData)) continue;
        // Fresh lists for each item: an override that clears its output cannot wipe what earlier
        // items added.
        TQVSQLStatements oDrop, oCreate, oAlter, oDropBindings, oCreateBindings;
        // All five lists have one type, so the compiler would not notice two swapped arguments.
        GetDropCreateScriptForItem(*pData, oDrop, oCreate, oAlter, oDropBindings, oCreateBindings, p_oSQLScripter,
                                   p_oNames);
        p_oDropBindingsSQL.AddStatements(oDropBindings);
        p_oCreateBindingsSQL.AddStatements(oCreateBindings);
        p_oAlterSQL.AddStatements(oAlter);
        p_oDropSQL.AddStatements(oDrop);
        p_oCreateSQL.AddStatements(oCreate);
    }
}

void TQVTransformNodes::GetTransformScriptForCollection(const TQVCategoryItems& p_oItems, bool& p_bConvertWarning,
                                                        bool& p_bRequiresObjectDrop, TQVSQLStatements& p_oSQL,
                                                        bool p_bDoNotPreserveData, TSQLScripter* p_oScripter,
                                                        const TSourceTargetName& p_oNames) {
    p_oSQL.Clear();
    p_bConvertWarning = false;
    for (const TTreeViewCompareResultData* pData : p_oItems) {
        if (!NeedsScript(pData)) continue;
        TQVSQLStatements oItem;
        // A local flag, merged by the if below: with items warning true then false, the result
        // stays true.
        bool bConvert = false;
        // p_bRequiresObjectDrop is one variable shared by all calls, so each item receives the
        // value the previous one left.
        GetTransformScriptForItem(SourceObject(*pData), TargetObject(*pData), p_oScripter, p_bDoNotPreserveData,
                                  p_bRequiresObjectDrop, bConvert, p_oNames, oItem, pData->CompareStatus());
        if (bConvert) p_bConvertWarning = true;
        p_oSQL.AddStatements(oItem);
    }
}

}  // namespace qv
