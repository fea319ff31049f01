/*
 * Compares one scripted operation with its counterpart from the other script and fills a result
 * node with a status and a text. CompareWide first settles what needs no object comparison: a
 * missing counterpart, names, operation types, target types. It then hands both scripted objects
 * to CompareDBObjects, which chooses a comparer by the class of object 1. The comparer's status
 * and collected difference lines go through SetNodeFromStatus, which reduces the detailed status
 * to the few a node shows. The other helpers serve the comparers: they build the difference text,
 * pair sub-items by name and append leaf nodes to the result list.
 */
#include "QVKRV_CompareObjects.h"

#include "QVFormat.h"
#include "QVKRV_CompareRoutines.h"
#include "QVKRV_CompareTables.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_ScriptOperation.h"

namespace qv {

// The caption is fetched on the first call and kept in a function static, so later calls return
// the same string and the reference stays valid while the program runs. A name that changed after
// the first call would not show up here.
const WideString& SourceCaption() {
    static const WideString ws = TSourceTargetName::SourceScriptName();
    return ws;
}

const WideString& TargetCaption() {
    static const WideString ws = TSourceTargetName::TargetScriptName();
    return ws;
}

// The separator goes in front of a new line and not behind it, so the text has no trailing CR LF:
// adding "A" and then "B" to an empty text gives "A" and then "A\r\nB". The empty check on
// p_wsLine keeps blank lines out.
void AddCompareTextLine(WideString& p_wsText, const WideString& p_wsLine) {
    if (p_wsLine.empty()) return;
    if (!p_wsText.empty()) p_wsText += u"\r\n";
    p_wsText += p_wsLine;
}

void CompareExtendedProperties(const TQVSQLObjectWithProperties* p_oObj1, const TQVSQLObjectWithProperties* p_oObj2,
                               WideString& p_wsText, TItemEqualStatus& p_kStatus) {
    if (p_oObj1->IsPropertyListEqual(p_oObj2)) return;
    AddCompareTextLine(p_wsText, u"Extended property list differs");
    // Just an equal status is replaced. With iesEquivalent or iesTextDiffers the line is still
    // added but the status stays, because it already reports more than a property difference.
    // Comparers call this near their end, since a later test for iesEqual would no longer hold
    // once the status has changed here.
    if (p_kStatus == iesEqual) p_kStatus = iesOnlyExtPropDiffer;
}

void CompareModuleSettings(const TQVModuleTexts* p_oObj1, const TQVModuleTexts* p_oObj2, WideString& p_wsText,
                           TItemEqualStatus& p_kStatus) {
    if (p_oObj1 == nullptr || p_oObj2 == nullptr) return;
    bool bDiffers = false;
    auto Check = [&](const char16_t* p_wsSetting, const std::optional<bool>& p_o1, const std::optional<bool>& p_o2) {
        // An unset option counts as ON, so unset against ON is no difference, while unset against
        // OFF is reported as "is ON in" one side "and OFF in" the other.
        const bool b1 = p_o1.value_or(true), b2 = p_o2.value_or(true);
        if (b1 == b2) return;
        bDiffers = true;
        AddCompareTextLine(p_wsText, WideString(p_wsSetting) + u" is " + (b1 ? u"ON" : u"OFF") + u" in " +
                                         SourceCaption() + u" and " + (b2 ? u"ON" : u"OFF") + u" in " + TargetCaption());
    };
    Check(u"ANSI_NULLS", p_oObj1->AnsiNulls(), p_oObj2->AnsiNulls());
    Check(u"QUOTED_IDENTIFIER", p_oObj1->QuotedIdentifier(), p_oObj2->QuotedIdentifier());
    // The four statuses listed are those that would otherwise pass as equal or nearly so. Anything
    // else, such as iesTextDiffers or iesSomeSubItemsDiffer, already marks a real difference and
    // says more about it than iesDifferent would, so it is kept.
    if (bDiffers && (p_kStatus == iesEqual || p_kStatus == iesEquivalent || p_kStatus == iesTextCaseDiffers ||
                     p_kStatus == iesOnlyExtPropDiffer))
        p_kStatus = iesDifferent;
}

// The list owns the new node and the caller gets a plain pointer to it, usable as long as the list
// keeps the node. The two items are stored as bare pointers, so they must outlive the node.
TTreeViewCompareResultData* AddLeafResult(TCompareResultList& p_oResults, TQVKVNodeType p_kNodeType,
                                          std::int32_t p_iTag, TQVTextHandle p_oName,
                                          TItemEqualStatus p_kStatus, const WideString& p_wsText,
                                          TQVSQLObjectWithProperties* p_pItem1, TQVSQLObjectWithProperties* p_pItem2) {
    auto oNode = std::make_unique<TTreeViewCompareResultData>();
    oNode->SetNodeLevel(nlLeaf);
    oNode->SetNodeType(p_kNodeType);
    oNode->SetTag(p_iTag);
    oNode->SetItemNameText(std::move(p_oName));
    oNode->SetCompareStatus(p_kStatus);
    oNode->SetCompareResultTextAsWideString(p_wsText);
    oNode->SetItem1(p_pItem1);
    oNode->SetItem2(p_pItem2);
    p_oResults.push_back(std::move(oNode));
    // The pointer is read back from the list because the move in the step before left oNode empty.
    return p_oResults.back().get();
}

namespace {
// Up to this many items a scan of the second list is cheaper than an index.
constexpr std::size_t c_iNamePairingScanLimit = 16;
}  // namespace

// The strings themselves are not copied, only their addresses, so they must outlive the pairing.
// m_aTaken is sized from m_aNames2 after the move into it, which relies on m_aNames2 being
// declared before m_aTaken in the class.
TQVNamePairing::TQVNamePairing(std::vector<const WideString*> p_aNames2, bool p_bExactCase)
    : m_aNames2(std::move(p_aNames2)), m_aTaken(m_aNames2.size(), false), m_bExactCase(p_bExactCase) {
    // Take tests the same limit to choose between scan and index. The two tests must stay alike:
    // with 16 names the map is left empty and Take scans, with 17 the map is filled and Take looks
    // names up.
    if (m_aNames2.size() <= c_iNamePairingScanLimit) return;
    // Indexes are appended in list order, so the front of each queue is the earliest item of that
    // name still free, the same item a scan would find first.
    for (std::size_t i = 0; i < m_aNames2.size(); ++i)
        m_oByFoldedName[m_bExactCase ? *m_aNames2[i] : FoldCase(*m_aNames2[i])].push_back(static_cast<int>(i));
}

// Equal names are handed out one by one. With a second list of "A", "b", "a" and case ignored,
// Take("a") returns 0, Take("A") returns 2 and a third Take("a") returns -1.
int TQVNamePairing::Take(const WideString& p_wsName1) {
    if (m_aNames2.size() <= c_iNamePairingScanLimit) {
        for (std::size_t i = 0; i < m_aNames2.size(); ++i) {
            if (m_aTaken[i] || !(m_bExactCase ? *m_aNames2[i] == p_wsName1 : SameText(*m_aNames2[i], p_wsName1)))
                continue;
            m_aTaken[i] = true;
            return static_cast<int>(i);
        }
        return -1;
    }
    const auto it = m_oByFoldedName.find(m_bExactCase ? p_wsName1 : FoldCase(p_wsName1));
    // An entry stays in the map after its queue has run dry, so a name used up by earlier calls
    // ends here through the empty check, and front() is not called on an empty queue.
    if (it == m_oByFoldedName.end() || it->second.empty()) return -1;
    const int iIndex = it->second.front();
    it->second.pop_front();
    // The queue alone would prevent a second pairing, but Taken reads this flag, and
    // AddUntakenLeaves would otherwise report the paired item as unmatched.
    m_aTaken[static_cast<std::size_t>(iIndex)] = true;
    return iIndex;
}

namespace {

// Object 2 as the class of object 1 (null when absent or of another class).
template <class T>
const T* As(const TQVSQLBaseObject* p_oObj) {
    return dynamic_cast<const T*>(p_oObj);
}

}  // namespace

// The first class that matches object 1 decides, so a class derived from another one in this chain
// has to be tested before its base. Object 1 must not be null, since a null matches no branch and
// ends at the throw. The error outputs are reset on entry, which is why CompareWide passes locals
// and merges them afterwards.
TItemEqualStatus CompareDBObjects(const TQVSQLBaseObject* p_oObj1, const TQVSQLBaseObject* p_oObj2,
                                  bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                  WideString& p_wsCompareText, const TSourceTargetName& p_oNames, bool& p_bError,
                                  WideString& p_wsErrorMessage) {
    p_bError = false;
    p_wsErrorMessage.clear();
    const TQVCompareOptions& oOptions = p_oNames.Options();
    const bool bParseCheck = oOptions.m_bParseCheckConstraints;
    const bool bTreatCCAsEqual = oOptions.m_bTreatCCAsEqual;
    auto& r = p_oCompareResults;
    auto& t = p_wsCompareText;
    const TSourceTargetName& n = p_oNames;
    // Object 2 goes through the same cast, so an object of another class reaches the comparer as
    // null and is treated like a missing one. The treat-as-missing flag goes to the comparers for
    // tables, procedures, views and functions; the others shown in this chain produce no leaves
    // whose status it could swap.
    if (auto* o = As<TQVSQLTable>(p_oObj1))
        return CompareTable(o, As<TQVSQLTable>(p_oObj2), p_bTreatAsMissingInDB1, r, t, n, bParseCheck, bTreatCCAsEqual,
                            p_bError, p_wsErrorMessage);
    if (auto* o = As<TQVSQLStoredProc>(p_oObj1))
        return CompareStoredProc(o, As<TQVSQLStoredProc>(p_oObj2), p_bTreatAsMissingInDB1, r, t, n);
    if (auto* o = As<TQVSQLTrigger>(p_oObj1)) return CompareTrigger(o, As<TQVSQLTrigger>(p_oObj2), r, t, n);
    if (auto* o = As<TQVSQLView>(p_oObj1))
        return CompareView(o, As<TQVSQLView>(p_oObj2), p_bTreatAsMissingInDB1, r, t, n, bParseCheck, bTreatCCAsEqual,
                           p_bError, p_wsErrorMessage);
    if (auto* o = As<TQVSQLDefault>(p_oObj1)) return CompareDefault(o, As<TQVSQLDefault>(p_oObj2), r, t, n);
    if (auto* o = As<TQVSQLUDDT>(p_oObj1)) return CompareUDT(o, As<TQVSQLUDDT>(p_oObj2), r, t, n);
    if (auto* o = As<TQVSQLRule>(p_oObj1)) return CompareRule(o, As<TQVSQLRule>(p_oObj2), r, t, n);
    if (auto* o = As<TQVSQLFunction>(p_oObj1))
        return CompareFunction(o, As<TQVSQLFunction>(p_oObj2), p_bTreatAsMissingInDB1, r, t, n);
    if (auto* o = As<TQVSQLSchema>(p_oObj1)) return CompareSchema(o, As<TQVSQLSchema>(p_oObj2), r, t, n);
    if (auto* o = As<TQVSQLXmlSchemaCollection>(p_oObj1))
        return CompareXmlSchemaCollection(o, As<TQVSQLXmlSchemaCollection>(p_oObj2), r, t, n);
    if (auto* o = As<TQVSQLRole>(p_oObj1)) return CompareRole(o, As<TQVSQLRole>(p_oObj2), r, t, n);
    throw EQVInternalError(FormatWide(u"CompareDBObjects doesn't handle \"%s\" class.", {ModelClassName(p_oObj1)}));
}

namespace {

// A message without its error flag is dropped. Messages are joined with CR LF, so an earlier one
// is kept.
void AppendError(bool p_bError, const WideString& p_wsMessage, bool& p_bOutError, WideString& p_wsOutMessage) {
    if (!p_bError) return;
    p_bOutError = true;
    if (!p_wsOutMessage.empty()) p_wsOutMessage += u"\r\n";
    p_wsOutMessage += p_wsMessage;
}

// The node's status and text from the comparer's status s and its difference lines.
void SetNodeFromStatus(TTreeViewCompareResultData& p_oItem, TItemEqualStatus s, const WideString& p_wsDiff) {
    // The node type has to be set before this call, because it selects the wording: for
    // iesTextExact a function reads "Parameters or return type don't" where other nodes read
    // "Parameters don't".
    const bool bFunction = p_oItem.NodeType() == ntFunction;
    const WideString wsL1 = bFunction ? u"Parameters and return type" : u"Parameters";
    const WideString wsL2 = bFunction ? u"Parameters or return type" : u"Parameters";
    // Cases that leave kNode alone show the node as different. The switch has no default label, so
    // a status added to the enumeration without a case here would give a different node with an
    // empty text.
    TItemEqualStatus kNode = iesDifferent;
    WideString wsText;
    switch (s) {
        case iesDifferent:
            wsText = u"Item differs.\r\n" + p_wsDiff;
            break;
        // The fixed sentence replaces the difference lines here, as it does for
        // iesOnlyExtPropDiffer; the other cases put p_wsDiff behind their heading.
        case iesEquivalent:
            kNode = iesEquivalent;
            wsText = u"Equivalent (for example, encryted vs unencrypted or comments differ)";
            break;
        case iesTypeEquivalent:
        case iesCaseDiffers:
        case iesSubItemsEquivalent:
        case iesEqualNotKey:
        case iesEqualButKey:
        case iesEqualNotIdentity:
        case iesEqualButIdentity:
        case iesEqualNotNull:
        case iesEqualButNull:
            kNode = iesEquivalent;
            wsText = ItemEqualStatusToDescription(s) + u"\r\n" + p_wsDiff;
            break;
        case iesEqual:
            kNode = iesEqual;
            if (p_wsDiff.empty()) {
                // The text of nearly every object of a large comparison: one copy for all.
                static const TQVTextHandle s_oExactMatch(u"Exact match.\r\n");
                p_oItem.SetCompareStatus(kNode);
                p_oItem.SetCompareResultText(s_oExactMatch);
                // Returning here skips the common ending, which would store a separate copy of the
                // text, so the status has to be set in this branch.
                return;
            }
            wsText = u"Exact match.\r\n" + p_wsDiff;
            break;
        case iesAllSubItemsDiffer:
        case iesSomeSubItemsDiffer:
            wsText = u"All or some of the sub-items differ. \r\n" + p_wsDiff;
            break;
        case iesSubItemsUnicodeEquiv:
            kNode = iesUnicodeDiffers;
            wsText = u"Sub-items differ by unicode type only.\r\n" + p_wsDiff;
            break;
        case iesTextExact:
        case iesTextEquivalent:
            wsText = u"SQL Text matches, " + wsL2 + u" don't.\r\n" + p_wsDiff;
            break;
        case iesOnlyExtPropDiffer:
            kNode = iesOnlyExtPropDiffer;
            wsText = u"Extended properties differ";
            break;
        case iesTextDiffers:
            wsText = wsL1 + u" match, SQL text differs\r\n" + p_wsDiff;
            break;
        case iesTextCaseDiffers:
            kNode = iesEquivalent;
            wsText = wsL1 + u" and SQL text match (case differs).\r\n" + p_wsDiff;
            break;
        // No wording exists for these statuses of a whole object. The node counts as different and
        // still carries the comparer's lines.
        case iesNone:
        case iesUnicodeDiffers:
        case iesTypeDiffers:
        case iesSizeDiffers:
        case iesIndexDiffers:
        case iesExtra:
        case iesMissing:
        case iesMadeEqual:
        case iesMadeEqualOrFailed:
            wsText = u"? Unknown compare status ?\r\n" + p_wsDiff;
            break;
    }
    p_oItem.SetCompareStatus(kNode);
    p_oItem.SetCompareResultTextAsWideString(wsText);
}

}  // namespace

// This operation is the source side and p_oScriptOp the target side, or null when there is no
// counterpart. Each early return has set both status and text of the node, and the order of the
// checks decides which difference is reported when several apply.
void TScriptOperation::CompareWide(TScriptOperation* p_oScriptOp, bool p_bTreatAsMissingInDB1,
                                   TCompareResultList& p_oCompareResults, TTreeViewCompareResultData& p_oCompareItem,
                                   const TSourceTargetName& p_oNames, bool& p_bError, WideString& p_wsErrorMessage) {
    p_bError = false;
    p_wsErrorMessage.clear();
    p_oCompareItem.SetNodeType(GetNodeType(*this));
    // The node shows the object part of the operation's name: the name's own text, which the
    // structures keep for longer than the tree.
    static const TQVTextHandle s_oNoName(u"N/A");
    p_oCompareItem.SetItemNameText(SQLObjectName() != nullptr ? SQLObjectName()->ObjectNameText() : s_oNoName);

    if (p_oScriptOp == nullptr) {
        if (ScriptedObjectRef() != nullptr) {
            WideString wsDiff;
            bool bError = false;
            WideString wsError;
            // The comparer runs against null for the sake of the leaves it adds for the sub-items.
            // Its status and wsDiff are not used: the node gets the fixed text below and
            // iesDifferent, while errors are still passed on.
            CompareDBObjects(ScriptedObjectRef(), nullptr, p_bTreatAsMissingInDB1, p_oCompareResults, wsDiff, p_oNames,
                             bError, wsError);
            AppendError(bError, wsError, p_bError, p_wsErrorMessage);
            // The text of every object of one side only: one copy for all of them.
            static const TQVTextHandle s_oMissingFromSource(u"Object missing from source");
            static const TQVTextHandle s_oMissingFromTarget(u"Object missing from target");
            p_oCompareItem.SetCompareResultText(p_bTreatAsMissingInDB1 ? s_oMissingFromSource : s_oMissingFromTarget);
        } else {
            p_oCompareItem.SetCompareResultTextAsWideString(
                u"No script object assigned to operation - unable to perform comparison.");
        }
        p_oCompareItem.SetCompareStatus(iesDifferent);
        return;
    }

    const TNameCompareResult r = CompareObjectNames(p_oScriptOp->SQLObjectName(), SQLObjectName());
    // Names that are exact, equivalent or differ in case let the comparison continue. For plainly
    // unequal names the text stays empty; any other result is named in the text.
    if (r != ncrEquivalent && r != ncrCaseDiffers && r != ncrExact) {
        p_oCompareItem.SetCompareStatus(iesDifferent);
        p_oCompareItem.SetCompareResultTextAsWideString(
            r != ncrNotEqual ? u"Compare result status returned: " + NameCompareResultToString(r) : WideString());
        return;
    }
    const WideString& wsSource = SourceCaption();
    const WideString& wsTarget = TargetCaption();
    // Objects under unlike operations are not compared at all, so this return and the one for the
    // target type add no leaves.
    if (OperationType() != p_oScriptOp->OperationType()) {
        p_oCompareItem.SetCompareStatus(iesDifferent);
        p_oCompareItem.SetCompareResultTextAsWideString(FormatWide(
            u"Operation type different, in %s operation type is \"%s\" and in %s operation type is \"%s\"",
            {wsSource, ScriptOperationTypeToWideString(OperationType()), wsTarget,
             ScriptOperationTypeToWideString(p_oScriptOp->OperationType())}));
        return;
    }
    if (OperationTargetType() != p_oScriptOp->OperationTargetType()) {
        p_oCompareItem.SetCompareStatus(iesDifferent);
        p_oCompareItem.SetCompareResultTextAsWideString(FormatWide(
            u"Operation target type different, in %s operation target type is \"%s\" and in %s operation target "
            u"type is \"%s\"",
            {wsSource, ScriptOperationTargetTypeToString(OperationTargetType()), wsTarget,
             ScriptOperationTargetTypeToString(p_oScriptOp->OperationTargetType())}));
        return;
    }
    if (ScriptedObjectRef() == nullptr) {
        p_oCompareItem.SetCompareStatus(iesEqual);
        p_oCompareItem.SetCompareResultTextAsWideString(
            u"No scripted object to compare, but operation and target type match");
        return;
    }
    WideString wsDiff;
    bool bError = false;
    WideString wsError;
    // Both operations exist here, so the roles of extra and missing are not swapped and the flag
    // is passed as false instead of p_bTreatAsMissingInDB1.
    TItemEqualStatus s = CompareDBObjects(ScriptedObjectRef(), p_oScriptOp->ScriptedObjectRef(), false,
                                          p_oCompareResults, wsDiff, p_oNames, bError, wsError);
    AppendError(bError, wsError, p_bError, p_wsErrorMessage);
    SetNodeFromStatus(p_oCompareItem, s, wsDiff);
}

}  // namespace qv
