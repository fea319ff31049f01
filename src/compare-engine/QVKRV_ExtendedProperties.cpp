/*
 * Turns extended properties into SQL statements in two ways. One walks a single object's
 * properties, and on request those of its columns or parameters, writing a drop or a create for
 * each. The other sorts a source and a target list by key and merges them, spreading the
 * differences over three statement lists, which the transform function then joins in a fixed
 * order. No function here clears a statement list it is given, so results add to what the caller
 * already holds.
 */
#include "QVKRV_ExtendedProperties.h"

#include <algorithm>

#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_DBObjects_Routines.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_ObjectAs.h"

namespace qv {

namespace {

enum class TPropertyStatement { Drop,
                                Create };

void AddPropertyStatements(const TQVSQLObjectWithProperties* p_oObject, TQVSQLStatements& p_oSQL,
                           TSQLScripterBase* p_oSQLScripter, bool p_bWithChildren, TPropertyStatement p_kKind) {
    if (p_oObject == nullptr) return;
    for (const auto& oProp : p_oObject->PropertyList()) {
        p_oSQL.NewBatch();
        // Drops and creates are both marked sstAlter here, while the merge in
        // GetPropertyListChanges marks its adds sstCreate and its drops sstDrop.
        p_oSQL.AddStatement(p_kKind == TPropertyStatement::Drop ? oProp->ToDropSQLWide(p_oSQLScripter)
                                                                : oProp->ToCreateSQLWide(p_oSQLScripter),
                            sstAlter);
    }
    if (!p_bWithChildren) return;
    // Columns and parameters have no children of their own.
    if (auto* pTable = ObjectAs<TQVSQLTable>(p_oObject)) {
        // The recursive call passes false for the children flag, so the walk ends one level down.
        for (const auto& oField : pTable->Fields())
            AddPropertyStatements(oField.get(), p_oSQL, p_oSQLScripter, false, p_kKind);
    } else if (auto* pProc = ObjectAs<TQVSQLStoredProc>(p_oObject)) {
        for (const auto& oParam : pProc->Params())
            AddPropertyStatements(oParam.get(), p_oSQL, p_oSQLScripter, false, p_kKind);
    }
}

struct TKeyedProperty {
    WideString m_wsKey;
    // Borrowed from the property list, which must outlive the sorted copy.
    const TQVSQLExtendedProperty* m_oProp;
};

// The properties in the order of their keys, as a sorted string list orders them.
std::vector<TKeyedProperty> SortedByKey(const TQVSQLExtendedPropertyList& p_oProperties) {
    std::vector<TKeyedProperty> oList;
    for (const auto& oProp : p_oProperties) oList.push_back({oProp->ToKeyString(), oProp.get()});
    // The order must come from CompareText, because the merge steps through both lists with the
    // same comparison. The stable sort keeps properties with equal keys in their list order.
    std::stable_sort(oList.begin(), oList.end(), [](const TKeyedProperty& a, const TKeyedProperty& b) {
        return CompareText(a.m_wsKey, b.m_wsKey) < 0;
    });
    return oList;
}

}  // namespace

void GetDropExtendedPropertiesSQL(const TQVSQLObjectWithProperties* p_oObject, TQVSQLStatements& p_oSQL,
                                  TSQLScripterBase* p_oSQLScripter, bool p_bWithChildren) {
    AddPropertyStatements(p_oObject, p_oSQL, p_oSQLScripter, p_bWithChildren, TPropertyStatement::Drop);
}

void GetCreateExtendedPropertiesSQL(const TQVSQLObjectWithProperties* p_oObject, TQVSQLStatements& p_oSQL,
                                    TSQLScripterBase* p_oSQLScripter, bool p_bWithChildren) {
    AddPropertyStatements(p_oObject, p_oSQL, p_oSQLScripter, p_bWithChildren, TPropertyStatement::Create);
}

void GetExtendedPropertyChanges(const TQVSQLObjectWithProperties* p_oSource,
                                const TQVSQLObjectWithProperties* p_oTarget, TQVSQLStatements& p_oCreateSQL,
                                TQVSQLStatements& p_oAlterSQL, TQVSQLStatements& p_oDropSQL,
                                TSQLScripterBase* p_oSQLScripter) {
    // Stands in for the list of a null object: without a source every target property is dropped,
    // without a target every source property is created, and with neither nothing is written.
    const TQVSQLExtendedPropertyList oNone;
    GetPropertyListChanges(p_oSource ? p_oSource->PropertyList() : oNone, p_oTarget ? p_oTarget->PropertyList() : oNone,
                           p_oCreateSQL, p_oAlterSQL, p_oDropSQL, p_oSQLScripter);
}

void GetPropertyListChanges(const TQVSQLExtendedPropertyList& p_oSource, const TQVSQLExtendedPropertyList& p_oTarget,
                            TQVSQLStatements& p_oCreateSQL, TQVSQLStatements& p_oAlterSQL,
                            TQVSQLStatements& p_oDropSQL, TSQLScripterBase* p_oSQLScripter) {
    const std::vector<TKeyedProperty> oSource = SortedByKey(p_oSource);
    const std::vector<TKeyedProperty> oTarget = SortedByKey(p_oTarget);
    auto Add = [](TQVSQLStatements& p_oSQL, const WideString& p_wsText, TQVSQLStatementType p_kType) {
        p_oSQL.NewBatch();
        p_oSQL.AddStatement(p_wsText, p_kType);
    };
    std::size_t i = 0;
    std::size_t j = 0;
    // Each step takes the smaller key, which the other list cannot hold further on since both are
    // sorted. With source keys a, c and target keys b, c: a is created, b is dropped, and the two
    // c are compared. A key listed twice in the source and once in the target pairs once, and the
    // second one is created.
    while (i < oSource.size() && j < oTarget.size()) {
        const int r = CompareText(oSource[i].m_wsKey, oTarget[j].m_wsKey);
        if (r < 0) {
            Add(p_oCreateSQL, oSource[i++].m_oProp->ToCreateSQLWide(p_oSQLScripter), sstCreate);
        } else if (r > 0) {
            Add(p_oDropSQL, oTarget[j++].m_oProp->ToDropSQLWide(p_oSQLScripter), sstDrop);
        } else {
            // Equal properties write nothing, but both positions still move on.
            if (!oSource[i].m_oProp->Equals(oTarget[j].m_oProp))
                Add(p_oAlterSQL, oSource[i].m_oProp->ToAlterSQLWide(p_oSQLScripter), sstAlter);
            ++i;
            ++j;
        }
    }
    // At most one of these two loops has work, since the merge stops when either list is used up.
    for (; i < oSource.size(); ++i) Add(p_oCreateSQL, oSource[i].m_oProp->ToCreateSQLWide(p_oSQLScripter), sstCreate);
    for (; j < oTarget.size(); ++j) Add(p_oDropSQL, oTarget[j].m_oProp->ToDropSQLWide(p_oSQLScripter), sstDrop);
}

void GetExtendedPropertiesTransformSQL(const TQVSQLObjectWithProperties* p_oSource,
                                       const TQVSQLObjectWithProperties* p_oTarget, TQVSQLStatements& p_oSQL,
                                       TSQLScripterBase* p_oSQLScripter, bool p_bDropPart, bool p_bCreatePart,
                                       bool p_bAlterPart) {
    TQVSQLStatements oCreate, oAlter, oDrop;
    // All three parts are worked out whatever the flags say; the flags only choose which are
    // appended.
    GetExtendedPropertyChanges(p_oSource, p_oTarget, oCreate, oAlter, oDrop, p_oSQLScripter);
    if (p_bDropPart) p_oSQL.AddStatements(oDrop);
    if (p_bAlterPart) p_oSQL.AddStatements(oAlter);
    if (p_bCreatePart) p_oSQL.AddStatements(oCreate);
}

}  // namespace qv
