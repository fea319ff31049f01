// The class form of the change-script workers: one item's statements from two virtual
// operations, and the walk over all item nodes of a category that gathers them, phase by
// phase or as one script. Item nodes are given by their data: each node's Item1 and Item2
// are the source and target TScriptOperation, whose scripted objects are compared.
#pragma once
#include <vector>

#include "QVKRV_TransformObjects.h"

namespace qv {

// The data of the item nodes under one category node, in tree order.
using TQVCategoryItems = std::vector<const TTreeViewCompareResultData*>;

class TQVTransformNodes {
public:
    virtual ~TQVTransformNodes() = default;

    virtual void GetDropCreateScriptForItem(const TTreeViewCompareResultData& p_oItemData,
                                            TQVSQLStatements& p_oDropSQL, TQVSQLStatements& p_oCreateSQL,
                                            TQVSQLStatements& p_oAlterSQL, TQVSQLStatements& p_oDropBindingsSQL,
                                            TQVSQLStatements& p_oCreateBindingsSQL, TSQLScripter* p_oSQLScripter,
                                            const TSourceTargetName& p_oNames) = 0;
    virtual void GetTransformScriptForItem(const TQVSQLObjectWithProperties* p_oSource,
                                           const TQVSQLObjectWithProperties* p_oTarget, TSQLScripter* p_oSQLScripter,
                                           bool p_bDoNotPreserveData, bool& p_bRequiresObjectDrop,
                                           bool& p_bConvertWarning, const TSourceTargetName& p_oNames,
                                           TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareResult) = 0;

    // Appends each item's phase statements (items neither equal nor made equal) to the five
    // lists, which are not cleared first. Note the list order differs from the item slot's.
    void GetDropCreateScriptForCollection(const TQVCategoryItems& p_oItems, TQVSQLStatements& p_oDropSQL,
                                          TQVSQLStatements& p_oCreateSQL, TQVSQLStatements& p_oDropBindingsSQL,
                                          TQVSQLStatements& p_oCreateBindingsSQL, TQVSQLStatements& p_oAlterSQL,
                                          TSQLScripter* p_oSQLScripter, const TSourceTargetName& p_oNames);
    // Clears p_oSQL and appends each item's change script; p_bConvertWarning tells whether
    // any item warned. p_bRequiresObjectDrop is passed on, not reset.
    void GetTransformScriptForCollection(const TQVCategoryItems& p_oItems, bool& p_bConvertWarning,
                                         bool& p_bRequiresObjectDrop, TQVSQLStatements& p_oSQL,
                                         bool p_bDoNotPreserveData, TSQLScripter* p_oScripter,
                                         const TSourceTargetName& p_oNames);

protected:
    static bool NeedsScript(const TTreeViewCompareResultData* p_oData);
    static const TQVSQLBaseObject* SourceObject(const TTreeViewCompareResultData& p_oData);
    static const TQVSQLBaseObject* TargetObject(const TTreeViewCompareResultData& p_oData);
};

}  // namespace qv
