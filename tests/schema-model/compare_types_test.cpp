// The comparison vocabulary: status codes and severities, the worse-status rule, the graded
// name match, node captions and the result node data.
#include <gtest/gtest.h>

#include "QVCommonExceptions.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects.h"

namespace qv {
namespace {

// Each row goes through three independent lookups: two-character code, description and simple
// status. Codes are shared, so none can be turned back into one status: "~ " stands for both
// iesEquivalent and iesSubItemsEquivalent, and "= " for both iesEqual and iesTextExact.
TEST(ItemEqualStatus, CodesDescriptionsAndSimpleStatus) {
    struct Row {
        TItemEqualStatus m_kStatus;
        const char16_t* m_wsCode;
        const char16_t* m_wsDescription;
        // The coarse group can disagree with what the code suggests: iesSubItemsEquivalent shows
        // "~ " yet counts as sesNotEqual, and iesMadeEqual shows "==" yet also counts as
        // sesNotEqual.
        TSimpleEqualStatus m_kSimple;
    };
    // iesSubItemsUnicodeEquiv has a code of its own but the description "?", the same text an
    // unknown status gets, so "?" alone does not prove that a value is out of range.
    const Row aRows[] = {
        {iesDifferent, u"<>", u"Different", sesNotEqual},
        {iesEquivalent, u"~ ", u"Equivalent", sesEquivalent},
        {iesTypeEquivalent, u"~T", u"Type Equivalent", sesEquivalent},
        {iesUnicodeDiffers, u"~U", u"Unicode Differs", sesEquivalent},
        {iesIndexDiffers, u"!P", u"Position Differs", sesNotEqual},
        {iesCaseDiffers, u"~C", u"Case Differs", sesEquivalent},
        {iesEqual, u"= ", u"Equal", sesEqual},
        {iesSubItemsEquivalent, u"~ ", u"Sub-Items Equivalent", sesNotEqual},
        {iesSubItemsUnicodeEquiv, u"~U", u"?", sesNotEqual},
        {iesEqualNotKey, u"~K", u"Key in target, not in source", sesNotEqual},
        {iesEqualButKey, u"K~", u"Key in source, not in target", sesNotEqual},
        {iesEqualButNull, u"N~", u"Null in source, not in target", sesNotEqual},
        {iesExtra, u"S+", u"Missing from target", sesSourceOnly},
        {iesMissing, u"T-", u"Missing from source", sesTargetOnly},
        {iesTextExact, u"= ", u"SQL text matches, proc parameters don't match", sesNotEqual},
        {iesOnlyExtPropDiffer, u"~M", u"Ext Props Differ", sesExtPropsDiffer},
        {iesTextCaseDiffers, u"~C", u"SQL text differs by case only and proc parameters match", sesNotEqual},
        {iesMadeEqual, u"==", u"Source->Target", sesNotEqual},
        {iesMadeEqualOrFailed, u"??", u"Source->Target?", sesNotEqual},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(static_cast<int>(r.m_kStatus));
        EXPECT_EQ(ItemEqualStatusToCode(r.m_kStatus), r.m_wsCode);
        EXPECT_EQ(ItemEqualStatusToDescription(r.m_kStatus), r.m_wsDescription);
        EXPECT_EQ(ItemEqualStatusToSimpleStatus(r.m_kStatus), r.m_kSimple);
    }
}

// The three lookups treat a value without a code differently: the code lookup throws, while the
// description falls back to "?" and the simple status to sesNotEqual, so an unknown status is
// never taken for equal.
TEST(ItemEqualStatus, NoneAndOutOfRangeHaveNoCode) {
    struct Row {
        int m_iOrd;
        const char* m_sMessage;
    };
    const Row aRows[] = {
        {0, "Unsupported TItemEqualStatus value (ord 0)"},
        {29, "Unsupported TItemEqualStatus value (ord 29)"},
    };
    for (const Row& r : aRows) {
        const auto kStatus = static_cast<TItemEqualStatus>(r.m_iOrd);
        try {
            ItemEqualStatusToCode(kStatus);
            // Reached only when nothing was thrown. The failure is not fatal, so the two fallback
            // checks below still run for this row.
            ADD_FAILURE() << "no error for ord " << r.m_iOrd;
        } catch (const EQVInternalError& e) {
            EXPECT_STREQ(e.what(), r.m_sMessage);
        }
        EXPECT_EQ(ItemEqualStatusToDescription(kStatus), u"?");
        EXPECT_EQ(ItemEqualStatusToSimpleStatus(kStatus), sesNotEqual);
    }
}

// Severities are ranks, not distinct ids: not equal, source only and target only all give 3, so
// none of them outranks another.
TEST(SimpleEqualStatus, SeverityAndOutOfRange) {
    EXPECT_EQ(SimpleEqualStatusToValue(sesEqual), 0);
    EXPECT_EQ(SimpleEqualStatusToValue(sesEquivalent), 1);
    EXPECT_EQ(SimpleEqualStatusToValue(sesExtPropsDiffer), 2);
    EXPECT_EQ(SimpleEqualStatusToValue(sesNotEqual), 3);
    EXPECT_EQ(SimpleEqualStatusToValue(sesSourceOnly), 3);
    EXPECT_EQ(SimpleEqualStatusToValue(sesTargetOnly), 3);
    try {
        // The cast makes a value that has no severity. Here the error is EQVNotImplemented, not
        // the EQVInternalError that ItemEqualStatusToCode throws, so a caller catching one type
        // does not catch both.
        SimpleEqualStatusToValue(static_cast<TSimpleEqualStatus>(6));
        ADD_FAILURE() << "no error";
    } catch (const EQVNotImplemented& e) {
        EXPECT_STREQ(e.what(), "SimpleEqualStatusToValue doesn't deal with this enumerated value: 6");
    }
}

// The running status is replaced when the new one ranks the same or worse. In the first row, equal
// (0) gives way to equivalent (1), then to extended properties (2), and the last equivalent (1) no
// longer replaces it.
TEST(KeepWorseStatus, SequencesEndWithTheWorstNewestStatus) {
    struct Row {
        // The statuses are fed in this order, which matters because a tie is won by the later one:
        // iesMissing replaces iesDifferent although both have severity 3.
        std::vector<TItemEqualStatus> m_akFed;
        TItemEqualStatus m_kStart;
        TItemEqualStatus m_kExpected;
        const char* m_sWhy;
    };
    const Row aRows[] = {
        {{iesEquivalent, iesOnlyExtPropDiffer, iesEquivalent}, iesEqual, iesOnlyExtPropDiffer, "extended properties rank above equivalent"},
        {{iesSubItemsEquivalent}, iesEqual, iesSubItemsEquivalent, "sub-items equivalent ranks as different"},
        {{iesEqual}, iesSubItemsEquivalent, iesSubItemsEquivalent, "a better status never replaces"},
        {{iesMissing}, iesDifferent, iesMissing, "a tie goes to the newer status"},
        {{iesDifferent}, iesSomeSubItemsDiffer, iesDifferent, "a tie goes to the newer status"},
        {{iesEqual}, iesEqual, iesEqual, "equal stays equal"},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.m_sWhy);
        // KeepWorseStatus changes its first argument in place, so the row's start value is copied
        // and the result builds up over the inner loop.
        TItemEqualStatus kCurrent = r.m_kStart;
        for (TItemEqualStatus k : r.m_akFed)
            KeepWorseStatus(kCurrent, k);
        EXPECT_EQ(kCurrent, r.m_kExpected);
    }
    // Two equal statuses give 1, not 0, which is how a tie lets the newer status in; a worse first
    // argument gives -1. The function is therefore no ordinary three-way comparison and would not
    // suit a sort.
    EXPECT_EQ(CompareItemEqualStatus(iesEqual, iesEqual), 1);
    EXPECT_EQ(CompareItemEqualStatus(iesDifferent, iesEqual), -1);
}

// Builds a name from separate parts, so nothing has to be parsed. The caller owns the result, and
// an omitted database stays empty.
std::unique_ptr<TQVSQLObjectName> Name(const char16_t* p_wsOwner, const char16_t* p_wsObject,
                                       const char16_t* p_wsDB = u"") {
    auto oName = std::make_unique<TQVSQLObjectName>(p_wsObject);
    oName->SetOwnerNameAsWideString(p_wsOwner);
    oName->SetDBNameAsWideString(p_wsDB);
    return oName;
}

// Grades run from exact through case differs and equivalent to not equal, and each row is built so
// that one rule decides its grade.
TEST(CompareObjectNames, Grading) {
    struct Row {
        std::unique_ptr<TQVSQLObjectName> m_oA;
        std::unique_ptr<TQVSQLObjectName> m_oB;
        TNameCompareResult m_kExpected;
        const char* m_sWhy;
    };
    // An empty owner matches dbo in any case, and that match gives ncrEquivalent even when the
    // object's case differs too, as with T and t. Databases count when both owners are written,
    // but are skipped when one owner is empty.
    Row aRows[] = {
        {Name(u"dbo", u"T"), Name(u"dbo", u"T"), ncrExact, "same name"},
        {Name(u"DBO", u"T"), Name(u"dbo", u"T"), ncrCaseDiffers, "owner case differs"},
        {Name(u"dbo", u"T"), Name(u"", u"t"), ncrEquivalent, "empty owner stands for dbo"},
        {Name(u"", u"T"), Name(u"DBO", u"T", u"other"), ncrEquivalent, "databases not looked at for dbo"},
        {Name(u"x", u"T"), Name(u"", u"T"), ncrNotEqual, "x is not dbo"},
        {Name(u"dbo", u"T", u"a"), Name(u"dbo", u"T", u"b"), ncrNotEqual, "databases differ"},
        {Name(u"dbo", u"T"), Name(u"dbo", u"U"), ncrNotEqual, "objects differ"},
    };
    for (Row& r : aRows) {
        SCOPED_TRACE(r.m_sWhy);
        EXPECT_EQ(CompareObjectNames(r.m_oA.get(), r.m_oB.get()), r.m_kExpected);
        // The grade must not depend on which name comes first, so every pair is compared both ways
        // round; a rule that looked for the empty owner on one side only would fail here.
        EXPECT_EQ(CompareObjectNames(r.m_oB.get(), r.m_oA.get()), r.m_kExpected);
    }
    // A missing name equals nothing and is no error. The temporary name lives until the end of the
    // whole statement, so the plain pointer taken from it stays valid during the call.
    EXPECT_EQ(CompareObjectNames(nullptr, Name(u"", u"T").get()), ncrNotEqual);
    EXPECT_EQ(NameCompareResultToString(ncrCaseDiffers), u"Case Differs");
    EXPECT_EQ(NameCompareResultToString(static_cast<TNameCompareResult>(5)), u"?");
}

// Captions fall back to an empty text for ntNone, ntUnknownItems and a value such as 30, so an
// empty caption does not tell these apart.
TEST(NodeTypes, CaptionsAndOperationNodeTypes) {
    EXPECT_EQ(NodeTypeToCaption(ntNone), u"");
    EXPECT_EQ(NodeTypeToCaption(ntStoredProcs), u"Stored Procedures");
    EXPECT_EQ(NodeTypeToCaption(ntUnknownItems), u"");
    EXPECT_EQ(NodeTypeToCaption(ntXmlSchemaCollection), u"XML Schema Collection");
    EXPECT_EQ(NodeTypeToCaption(ntUnnamedConstraints), u"Unnamed Constraint");
    EXPECT_EQ(NodeTypeToCaption(static_cast<TQVKVNodeType>(30)), u"");

    struct Row {
        TScriptOperationTargetType m_kTarget;
        TQVKVNodeType m_kNode;
    };
    // Index and XML index operations have no node type of their own and give ntNone without an
    // error, as the unknown target does.
    const Row aRows[] = {{sotProcedure, ntStoredProc}, {sotTable, ntTable}, {sotRole, ntRole}, {sotIndex, ntNone}, {sotXmlIndex, ntNone}, {sotUnknown, ntNone}};
    for (const Row& r : aRows) {
        TScriptOperation oOp;
        oOp.SetOperationTargetType(r.m_kTarget);
        EXPECT_EQ(GetNodeType(oOp), r.m_kNode) << static_cast<int>(r.m_kTarget);
    }

    // Declared before the operation that refers to it, so it is destroyed after it and the
    // reference never outlives the view.
    TQVSQLView oView;
    TScriptOperation oOp;
    // The error text names the class of the scripted object, here TQVSQLView, so the object must
    // be set before the unhandled target type is tried.
    oOp.SetScriptedObjectRef(&oView);
    oOp.SetOperationTargetType(static_cast<TScriptOperationTargetType>(21));
    try {
        GetNodeType(oOp);
        ADD_FAILURE() << "no error";
    } catch (const EQVInternalError& e) {
        EXPECT_STREQ(e.what(), "GetNodeType doesn't handle the class type TQVSQLView");
    }
}

// A node starts as iesDifferent, not as equal, so one that no comparer has reached does not pass
// for a match.
TEST(TreeViewCompareResultData, NewNodeAndItemObjectName) {
    TTreeViewCompareResultData oNode;
    EXPECT_EQ(oNode.CompareStatus(), iesDifferent);  // until a comparer sets it
    EXPECT_EQ(oNode.Tag(), 0);
    EXPECT_EQ(oNode.OperationType(), soUnknown);
    EXPECT_EQ(oNode.NodeLevel(), nlNone);
    EXPECT_EQ(oNode.NodeType(), ntNone);
    EXPECT_EQ(oNode.ItemObjectName(), nullptr);

    // These are locals, which the node can only point to and must not delete.
    TScriptOperation oSource, oTarget;
    TQVSQLField oField;
    // Item 1 can hold either an operation or a sub-object. Each getter returns null for the other
    // kind, so a caller has to ask for the kind it wants.
    oNode.SetItem1(&oField);  // a leaf's sub-object is no operation
    oNode.SetItem2(&oTarget);
    EXPECT_EQ(oNode.Item1Object(), &oField);
    EXPECT_EQ(oNode.Item1Operation(), nullptr);
    EXPECT_EQ(oNode.Item2Object(), nullptr) << "an operation is not read back as a sub-object";
    // Item 1 is set but has no operation to take a name from, so the name comes from item 2.
    EXPECT_EQ(oNode.ItemObjectName(), oTarget.SQLObjectName());
    oNode.SetItem1(&oSource);
    // With operations on both sides, item 1 supplies the name.
    EXPECT_EQ(oNode.ItemObjectName(), oSource.SQLObjectName());
    // Clearing item 1 brings the fallback to item 2 back, so the name is worked out from the items
    // held now and not remembered.
    oNode.SetItem1(nullptr);
    EXPECT_FALSE(oNode.HasItem1());
    EXPECT_EQ(oNode.Item1Operation(), nullptr);
    EXPECT_EQ(oNode.ItemObjectName(), oTarget.SQLObjectName());

    EXPECT_EQ(TSourceTargetName::SourceScriptName(), u"source script");
    EXPECT_EQ(TSourceTargetName::TargetScriptName(), u"target script");
}

}  // namespace
}  // namespace qv
