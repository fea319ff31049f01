// The vocabulary every comparison reports in: the per-item status with its code and
// description, the six-valued simple status with its severity and the worse-status rule, the
// graded match of two object names, the levels and types of result-tree nodes, the data of
// one result node, and the two captions that name the compared sides.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "QVKRV_CompareOptions.h"
#include "QVKRV_ScriptOperation.h"
#include "QVText.h"
#include "QVTextHandle.h"

namespace qv {

class TDBStructure;
class TQVSQLObjectName;
class TQVSQLObjectWithProperties;

// Outcome of comparing one item; 29 values.
enum TItemEqualStatus : std::uint8_t {
    iesNone = 0,
    iesDifferent = 1,
    iesEquivalent = 2,
    iesTypeEquivalent = 3,
    iesUnicodeDiffers = 4,
    iesTypeDiffers = 5,
    iesSizeDiffers = 6,
    iesIndexDiffers = 7,
    iesCaseDiffers = 8,
    iesEqual = 9,
    iesSubItemsEquivalent = 10,
    iesAllSubItemsDiffer = 11,
    iesSomeSubItemsDiffer = 12,
    iesSubItemsUnicodeEquiv = 13,
    iesEqualNotKey = 14,  // "Not": the source lacks the property, the target has it
    iesEqualButKey = 15,  // "But": the source has it, the target does not
    iesEqualNotIdentity = 16,
    iesEqualButIdentity = 17,
    iesEqualNotNull = 18,
    iesEqualButNull = 19,
    iesExtra = 20,    // only on the source side
    iesMissing = 21,  // only on the target side
    iesTextExact = 22,
    iesTextEquivalent = 23,
    iesOnlyExtPropDiffer = 24,
    iesTextDiffers = 25,
    iesTextCaseDiffers = 26,
    iesMadeEqual = 27,
    iesMadeEqualOrFailed = 28,
};

// The coarse outcome used by reports and by the worse-status rule.
enum TSimpleEqualStatus : std::uint8_t {
    sesNotEqual = 0,
    sesEquivalent = 1,
    sesExtPropsDiffer = 2,
    sesEqual = 3,
    sesSourceOnly = 4,
    sesTargetOnly = 5,
};

// How equal two object names are. CompareObjectNames never gives ncrUndetermined; 2 to 4
// name the same object.
enum TNameCompareResult : std::uint8_t {
    ncrUndetermined = 0,
    ncrNotEqual = 1,
    ncrEquivalent = 2,
    ncrCaseDiffers = 3,
    ncrExact = 4,
};

enum TQVKVNodeLevel : std::uint8_t {
    nlNone = 0,
    nlScript = 1,    // the root of a comparison
    nlCategory = 2,  // a group of objects of one kind
    nlObject = 3,    // one compared object
    nlLeaf = 4,      // column, parameter, constraint, index
};

// 2 to 14 are category nodes, 15 to 25 object nodes, 26 to 29 leaves.
enum TQVKVNodeType : std::uint8_t {
    ntNone = 0,
    ntFullScript = 1,
    ntStoredProcs = 2,
    ntTables = 3,
    ntViews = 4,
    ntTriggers = 5,
    ntDefaults = 6,
    ntRules = 7,
    ntUDTs = 8,
    ntFunctions = 9,
    ntSchemas = 10,
    ntXmlSchemaCollections = 11,
    ntRoles = 12,
    ntUnsupportedItems = 13,
    ntUnknownItems = 14,
    ntStoredProc = 15,
    ntTable = 16,
    ntView = 17,
    ntTrigger = 18,
    ntDefault = 19,
    ntRule = 20,
    ntUDT = 21,
    ntFunction = 22,
    ntSchema = 23,
    ntXmlSchemaCollection = 24,
    ntRole = 25,
    ntParameter = 26,
    ntField = 27,
    ntConstraint = 28,
    ntUnnamedConstraints = 29,
};

// The data of one result-tree node. Item1 and Item2 are never owned: a TScriptOperation on
// object nodes, the schema sub-object on leaves, null for the side that lacks the item. The
// texts are shared handles, so a node caption and its record's item name are one copy.
class TTreeViewCompareResultData final {
public:
    TTreeViewCompareResultData() = default;

    // 1 for constraint, index and unnamed-constraint leaves, else 0.
    std::int32_t Tag() const { return m_iTag; }
    void SetTag(std::int32_t p_iValue) { m_iTag = static_cast<std::int8_t>(p_iValue); }
    const WideString& ItemNameAsWideString() const { return m_oItemName.Get(); }
    void SetItemNameAsWideString(const WideString& p_wsValue) { m_oItemName = TQVTextHandle(p_wsValue); }
    const TQVTextHandle& ItemNameText() const { return m_oItemName; }
    void SetItemNameText(TQVTextHandle p_oValue) { m_oItemName = std::move(p_oValue); }
    // The items: the operation of an object node, the schema sub-object of a leaf, the
    // compared structure of the root; null for the side that lacks it. Each is kept with its
    // kind, so it is read back only as what it was set as.
    void SetItem1(TScriptOperation* p_oValue) { SetItem(m_pItem1, m_kItem1, p_oValue, nikOperation); }
    void SetItem1(TQVSQLObjectWithProperties* p_oValue) { SetItem(m_pItem1, m_kItem1, p_oValue, nikObject); }
    void SetItem1(TDBStructure* p_oValue) { SetItem(m_pItem1, m_kItem1, p_oValue, nikStructure); }
    void SetItem1(std::nullptr_t) { SetItem<void>(m_pItem1, m_kItem1, nullptr, nikNone); }
    void SetItem2(TScriptOperation* p_oValue) { SetItem(m_pItem2, m_kItem2, p_oValue, nikOperation); }
    void SetItem2(TQVSQLObjectWithProperties* p_oValue) { SetItem(m_pItem2, m_kItem2, p_oValue, nikObject); }
    void SetItem2(TDBStructure* p_oValue) { SetItem(m_pItem2, m_kItem2, p_oValue, nikStructure); }
    void SetItem2(std::nullptr_t) { SetItem<void>(m_pItem2, m_kItem2, nullptr, nikNone); }
    bool HasItem1() const { return m_pItem1 != nullptr; }
    bool HasItem2() const { return m_pItem2 != nullptr; }
    // The item as an operation, or null when it was not set as one.
    TScriptOperation* Item1Operation() const { return As<TScriptOperation>(m_pItem1, m_kItem1, nikOperation); }
    TScriptOperation* Item2Operation() const { return As<TScriptOperation>(m_pItem2, m_kItem2, nikOperation); }
    // The item as a schema sub-object, or null when it was not set as one.
    TQVSQLObjectWithProperties* Item1Object() const {
        return As<TQVSQLObjectWithProperties>(m_pItem1, m_kItem1, nikObject);
    }
    TQVSQLObjectWithProperties* Item2Object() const {
        return As<TQVSQLObjectWithProperties>(m_pItem2, m_kItem2, nikObject);
    }
    // The item as a compared structure (the root's), or null when it was not set as one.
    TDBStructure* Item1Structure() const { return As<TDBStructure>(m_pItem1, m_kItem1, nikStructure); }
    TDBStructure* Item2Structure() const { return As<TDBStructure>(m_pItem2, m_kItem2, nikStructure); }

    TScriptOperationType OperationType() const { return m_kOperationType; }
    void SetOperationType(TScriptOperationType p_kValue) { m_kOperationType = p_kValue; }
    // Difference lines separated by CR LF.
    const WideString& CompareResultTextAsWideString() const { return m_oCompareResultText.Get(); }
    void SetCompareResultTextAsWideString(const WideString& p_wsValue) {
        m_oCompareResultText = TQVTextHandle(p_wsValue);
    }
    void SetCompareResultText(TQVTextHandle p_oValue) { m_oCompareResultText = std::move(p_oValue); }
    TItemEqualStatus CompareStatus() const { return m_kCompareStatus; }
    void SetCompareStatus(TItemEqualStatus p_kValue) { m_kCompareStatus = p_kValue; }
    TQVKVNodeLevel NodeLevel() const { return m_kNodeLevel; }
    void SetNodeLevel(TQVKVNodeLevel p_kValue) { m_kNodeLevel = p_kValue; }
    TQVKVNodeType NodeType() const { return m_kNodeType; }
    void SetNodeType(TQVKVNodeType p_kValue) { m_kNodeType = p_kValue; }

    // The name of Item1 when it is an operation, else of Item2 when it is one, else null.
    TQVSQLObjectName* ItemObjectName() const;

private:
    enum TQVNodeItemKind : std::int8_t { nikNone,
                                         nikOperation,
                                         nikObject,
                                         nikStructure };
    // An item is never owned and is kept with the kind it was set as; the kinds stand with the
    // other one-byte fields, so that a record of a tree of hundreds of thousands of nodes is
    // five words.
    template <class T>
    static T* As(void* p_pItem, TQVNodeItemKind p_kKind, TQVNodeItemKind p_kWanted) {
        return p_kKind == p_kWanted ? static_cast<T*>(p_pItem) : nullptr;
    }
    template <class T>
    static void SetItem(void*& p_pItem, TQVNodeItemKind& p_kKind, T* p_pValue, TQVNodeItemKind p_kValueKind) {
        p_pItem = p_pValue;
        p_kKind = p_pValue != nullptr ? p_kValueKind : nikNone;
    }

    void* m_pItem1 = nullptr;
    void* m_pItem2 = nullptr;
    TQVTextHandle m_oItemName;
    TQVTextHandle m_oCompareResultText;
    TQVNodeItemKind m_kItem1 = nikNone;
    TQVNodeItemKind m_kItem2 = nikNone;
    std::int8_t m_iTag = 0;
    TScriptOperationType m_kOperationType = soUnknown;
    TItemEqualStatus m_kCompareStatus = iesDifferent;  // until a comparer sets it
    TQVKVNodeLevel m_kNodeLevel = nlNone;
    TQVKVNodeType m_kNodeType = ntNone;
};

// One record per node of a result tree: kept to five words.
static_assert(sizeof(TTreeViewCompareResultData) <= 5 * sizeof(void*));

class IWorkingDefaultsProvider;

// The context of one comparison, made when it starts and handed to every reader, comparer and
// change-script writer: the captions every difference message names the two sides with, the
// settings of reading, comparing and writing statements, and how the working defaults of new
// NOT NULL columns are had. The captions do not depend on an instance.
class TSourceTargetName {
public:
    static WideString SourceScriptName() { return u"source script"; }
    static WideString TargetScriptName() { return u"target script"; }

    // The settings of the comparison these names belong to, read by the comparers and the
    // change scripts that take these names.
    void SetCompareOptions(const TQVCompareOptions& p_oOptions) {
        m_oOptions = std::make_shared<const TQVCompareOptions>(p_oOptions);
    }
    void SetCompareSettings(TQVCompareSettings p_oSettings) { m_oOptions = std::move(p_oSettings); }
    const TQVCompareOptions& Options() const { return *m_oOptions; }
    // The comparison matches names exactly, letter case included: a side was read from a
    // database of a case-sensitive collation. Off (names match ignoring case) unless set.
    bool CaseSensitiveNames() const { return m_bCaseSensitiveNames; }
    void SetCaseSensitiveNames(bool p_bValue) { m_bCaseSensitiveNames = p_bValue; }

    // The working-defaults dialog of the table scripts (null: none, a rebuild that needs values
    // is abandoned), and whether it fills the values itself without showing (-autodefaults).
    IWorkingDefaultsProvider* m_pWorkingDefaults = nullptr;
    bool m_bAutoDefaults = false;

private:
    TQVCompareSettings m_oOptions = DefaultCompareSettings();
    bool m_bCaseSensitiveNames = false;
};

// Two-character code; iesNone and values of 29 or more raise EQVInternalError
// "Unsupported TItemEqualStatus value (ord %d)".
WideString ItemEqualStatusToCode(TItemEqualStatus p_kStatus);
// "?" for iesNone, iesSubItemsUnicodeEquiv and values out of range.
WideString ItemEqualStatusToDescription(TItemEqualStatus p_kStatus);
TSimpleEqualStatus ItemEqualStatusToSimpleStatus(TItemEqualStatus p_kStatus);
// Severity: equal 0, equivalent 1, extended properties 2, the rest 3. A value above 5 raises
// EQVNotImplemented "SimpleEqualStatusToValue doesn't deal with this enumerated value: <n>".
int SimpleEqualStatusToValue(TSimpleEqualStatus p_kStatus);
// 1 when b is at least as severe as a, else -1; never 0.
int CompareItemEqualStatus(TItemEqualStatus p_kA, TItemEqualStatus p_kB);
// Replaces current with new when new is at least as bad (ties go to the newer status).
void KeepWorseStatus(TItemEqualStatus& p_kCurrent, TItemEqualStatus p_kNew);

// Exact or case-differs when database, owner and object agree ignoring case; equivalent when
// one owner is empty and the other dbo and the objects agree ignoring case; else not equal.
// A null name on either side is not equal.
TNameCompareResult CompareObjectNames(const TQVSQLObjectName* p_oName1, const TQVSQLObjectName* p_oName2);
WideString NameCompareResultToString(TNameCompareResult p_kResult);
// The node's caption; empty for ntNone, the unsupported and unknown categories and values
// out of range.
WideString NodeTypeToCaption(TQVKVNodeType p_kNodeType);
// The object node type of the operation's target type (ntNone for kinds without a node).
// A target type outside the enumeration raises EQVInternalError
// "GetNodeType doesn't handle the class type %s" with the scripted object's class name.
TQVKVNodeType GetNodeType(const TScriptOperation& p_oOperation);

}  // namespace qv
