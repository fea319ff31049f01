// The entry of every object comparison: picks the comparer for the object's class and turns
// its status and difference lines into the status and text of the object's result node
// (TScriptOperation::CompareWide, declared with the operation). Also the pieces every
// comparer shares: difference-text lines, the closing extended-property check and result
// nodes for sub-items.
#pragma once
#include <deque>
#include <unordered_map>
#include <vector>

#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Names.h"

namespace qv {

// The captions of the two sides in difference lines: "source script" and "target script".
const WideString& SourceCaption();
const WideString& TargetCaption();

// Appends a line to a CR LF separated text; an empty line is not added.
void AddCompareTextLine(WideString& p_wsText, const WideString& p_wsLine);

// When the two property lists differ: the line "Extended property list differs", and an
// equal status becomes iesOnlyExtPropDiffer. A null p_oObj2 counts as different.
void CompareExtendedProperties(const TQVSQLObjectWithProperties* p_oObj1, const TQVSQLObjectWithProperties* p_oObj2,
                               WideString& p_wsText, TItemEqualStatus& p_kStatus);

// The ANSI_NULLS and QUOTED_IDENTIFIER settings the server keeps with two modules (ON where
// a script did not say): each that differs adds its line, and a pair that was equal (or
// differed only in case, comments or properties) becomes different. A null p_oObj2 changes
// nothing.
void CompareModuleSettings(const class TQVModuleTexts* p_oObj1, const class TQVModuleTexts* p_oObj2,
                           WideString& p_wsText, TItemEqualStatus& p_kStatus);

// Appends a leaf result node (NodeLevel nlLeaf) and returns it. Item1/Item2 refer to the
// compared sub-objects of the two sides (null for the side that lacks the item). The name is
// most often an item's own (LeafName): the leaf then refers to the item's text, which the
// compared structures keep for longer than the result tree.
TTreeViewCompareResultData* AddLeafResult(TCompareResultList& p_oResults, TQVKVNodeType p_kNodeType,
                                          std::int32_t p_iTag, TQVTextHandle p_oName,
                                          TItemEqualStatus p_kStatus, const WideString& p_wsText = WideString(),
                                          TQVSQLObjectWithProperties* p_pItem1 = nullptr,
                                          TQVSQLObjectWithProperties* p_pItem2 = nullptr);

// The name of a compared sub-item as a leaf's name: the item's own text, not a copy.
inline TQVTextHandle LeafName(const TQVSQLSimpleNamedObject* p_oItem) {
    return TQVTextHandle::Kept(p_oItem->NameAsWideString());
}

// The pairing of two lists of named sub-items (columns, parameters): each item of the first
// list, in order, takes the first item of the second list not yet taken whose name is the
// same ignoring case (exactly the same with p_bExactCase). Linear in the lengths of the lists.
class TQVNamePairing {
public:
    // p_aNames2: the names of the second list, in its order.
    explicit TQVNamePairing(std::vector<const WideString*> p_aNames2, bool p_bExactCase = false);
    // The index in the second list of the item paired with one named p_wsName1, taken from
    // then on; -1 when none is left.
    int Take(const WideString& p_wsName1);
    // Whether the item at p_iIndex of the second list was taken.
    bool Taken(std::size_t p_iIndex) const { return m_aTaken[p_iIndex]; }

private:
    std::vector<const WideString*> m_aNames2;
    std::vector<bool> m_aTaken;
    bool m_bExactCase;
    // For longer lists: the untaken indexes of each folded name, in list order.
    std::unordered_map<WideString, std::deque<int>> m_oByFoldedName;
};

// Leaf results (tag 0) for the items of the second list the pairing left untaken, in list
// order, each only on the second side with p_kStatus; true when there was one.
template <class T>
bool AddUntakenLeaves(const TQVNamePairing& p_oPairing, const std::vector<const T*>& p_aItems2,
                      TCompareResultList& p_oResults, TQVKVNodeType p_kNodeType, TItemEqualStatus p_kStatus) {
    bool bAny = false;
    for (std::size_t i = 0; i < p_aItems2.size(); ++i) {
        if (p_oPairing.Taken(i)) continue;
        bAny = true;
        AddLeafResult(p_oResults, p_kNodeType, 0, LeafName(p_aItems2[i]), p_kStatus, WideString(), nullptr,
                      const_cast<T*>(p_aItems2[i]));
    }
    return bAny;
}

// Status of a sub-item only for the side it exists on: object-1-only items are extra unless
// the roles are swapped (treat-as-missing), object-2-only items the reverse.
inline TItemEqualStatus OnlyInObject1Status(bool p_bTreatAsMissingInDB1) {
    return p_bTreatAsMissingInDB1 ? iesMissing : iesExtra;
}
inline TItemEqualStatus OnlyInObject2Status(bool p_bTreatAsMissingInDB1) {
    return p_bTreatAsMissingInDB1 ? iesExtra : iesMissing;
}

// Picks the comparer by the class of object 1 (object 2 is of the same class or null) and
// returns its status. Sets p_bError/p_wsErrorMessage (tables and views only); the compare
// text is appended to, never cleared. An object class without a comparer raises
// EQVInternalError "CompareDBObjects doesn't handle "<class>" class.".
TItemEqualStatus CompareDBObjects(const TQVSQLBaseObject* p_oObj1, const TQVSQLBaseObject* p_oObj2,
                                  bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                  WideString& p_wsCompareText, const TSourceTargetName& p_oNames, bool& p_bError,
                                  WideString& p_wsErrorMessage);

}  // namespace qv
