// The comparison vocabulary: status texts, severities, the name grading and node captions.
#include "QVKRV_CompareTypes.h"

#include "QVCommonExceptions.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_DBUtils.h"

namespace qv {

namespace {

// One row of display texts for a status. A null m_wsCode marks a status that must not be shown as
// a code: ItemEqualStatusToCode throws on it, while m_wsDescription is filled in every row and is
// returned unchecked.
struct TItemEqualStatusTexts {
    const char16_t* m_wsCode;
    const char16_t* m_wsDescription;
};

// Indexed by the status ordinal; iesNone has no code.
constexpr TItemEqualStatusTexts c_aItemEqualStatusTexts[] = {
    {nullptr, u"?"},                                                      // iesNone
    {u"<>", u"Different"},                                                // iesDifferent
    {u"~ ", u"Equivalent"},                                               // iesEquivalent
    {u"~T", u"Type Equivalent"},                                          // iesTypeEquivalent
    {u"~U", u"Unicode Differs"},                                          // iesUnicodeDiffers
    {u"!T", u"Type Differs"},                                             // iesTypeDiffers
    {u"!S", u"Size Differs"},                                             // iesSizeDiffers
    {u"!P", u"Position Differs"},                                         // iesIndexDiffers
    {u"~C", u"Case Differs"},                                             // iesCaseDiffers
    {u"= ", u"Equal"},                                                    // iesEqual
    {u"~ ", u"Sub-Items Equivalent"},                                     // iesSubItemsEquivalent
    {u"<>", u"All Sub-Items Differ"},                                     // iesAllSubItemsDiffer
    {u"<>", u"Some Sub-Items Differ"},                                    // iesSomeSubItemsDiffer
    {u"~U", u"?"},                                                        // iesSubItemsUnicodeEquiv
    {u"~K", u"Key in target, not in source"},                             // iesEqualNotKey
    {u"K~", u"Key in source, not in target"},                             // iesEqualButKey
    {u"~I", u"Identity / RowGuidCol in target, not in source"},           // iesEqualNotIdentity
    {u"I~", u"Identity / RowGuidCol in source, not in target"},           // iesEqualButIdentity
    {u"~N", u"Null in target, not in source"},                            // iesEqualNotNull
    {u"N~", u"Null in source, not in target"},                            // iesEqualButNull
    {u"S+", u"Missing from target"},                                      // iesExtra
    {u"T-", u"Missing from source"},                                      // iesMissing
    {u"= ", u"SQL text matches, proc parameters don't match"},            // iesTextExact
    {u"~ ", u"SQL text differs by case only, proc parameters match"},     // iesTextEquivalent
    {u"~M", u"Ext Props Differ"},                                         // iesOnlyExtPropDiffer
    {u"<>", u"SQL text differs but proc parameters match"},               // iesTextDiffers
    {u"~C", u"SQL text differs by case only and proc parameters match"},  // iesTextCaseDiffers
    {u"==", u"Source->Target"},                                           // iesMadeEqual
    {u"??", u"Source->Target?"},                                          // iesMadeEqualOrFailed
};
// Taken from the table itself, so the range checks below follow when rows are added.
constexpr int c_iItemEqualStatusCount =
    static_cast<int>(sizeof(c_aItemEqualStatusTexts) / sizeof(c_aItemEqualStatusTexts[0]));
// Ties the row count to the last enumerator, so a status added before iesMadeEqualOrFailed without
// a row stops the build. The order is not checked: two swapped rows still compile and give each
// status the other's texts, so a new row must go in at its enumerator's position.
static_assert(c_iItemEqualStatusCount == iesMadeEqualOrFailed + 1, "one row per status");

// Ranks a status from 0 (equal) to 3 (not equal, or on one side only) by way of its simple status.
// For example, iesCaseDiffers becomes sesEquivalent and ranks 1, iesOnlyExtPropDiffer ranks 2, and
// iesSizeDiffers and iesMissing both rank 3.
int Severity(TItemEqualStatus p_kStatus) {
    return SimpleEqualStatusToValue(ItemEqualStatusToSimpleStatus(p_kStatus));
}

}  // namespace

// The first side's operation names the node when there is one, so where the two sides' names
// differ in case the first side's spelling is given.
TQVSQLObjectName* TTreeViewCompareResultData::ItemObjectName() const {
    if (TScriptOperation* oOperation = Item1Operation())
        return oOperation->SQLObjectName();
    // Reached for an item that has no operation on the first side, which then takes its name from
    // the second.
    if (TScriptOperation* oOperation = Item2Operation())
        return oOperation->SQLObjectName();
    // Neither side has an operation, so callers must be ready for null.
    return nullptr;
}

// Codes are not unique: iesEquivalent, iesSubItemsEquivalent and iesTextEquivalent all give "~ ",
// so a code cannot be turned back into its status. One-sign codes carry a trailing space to stay
// two characters wide.
WideString ItemEqualStatusToCode(TItemEqualStatus p_kStatus) {
    const int iOrd = static_cast<int>(p_kStatus);
    // The range test has to come first, as it guards the table access after it.
    if (iOrd >= c_iItemEqualStatusCount || c_aItemEqualStatusTexts[iOrd].m_wsCode == nullptr)
        throw EQVInternalError(u"Unsupported TItemEqualStatus value (ord " + IntToWide(iOrd) + u")");
    return c_aItemEqualStatusTexts[iOrd].m_wsCode;
}

// Unlike the code lookup this does not throw: an ordinal past the table gives "?", the same text
// as iesNone.
WideString ItemEqualStatusToDescription(TItemEqualStatus p_kStatus) {
    const int iOrd = static_cast<int>(p_kStatus);
    if (iOrd >= c_iItemEqualStatusCount)
        return u"?";
    return c_aItemEqualStatusTexts[iOrd].m_wsDescription;
}

// Folds the detailed statuses into the few simple ones that Severity ranks. What is not singled
// out as equal, equivalent, differing in extended properties or one-sided counts as not equal.
TSimpleEqualStatus ItemEqualStatusToSimpleStatus(TItemEqualStatus p_kStatus) {
    switch (p_kStatus) {
        case iesEqual: return sesEqual;
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesUnicodeDiffers:
        case iesCaseDiffers: return sesEquivalent;
        case iesOnlyExtPropDiffer: return sesExtPropsDiffer;
        case iesExtra: return sesSourceOnly;
        case iesMissing: return sesTargetOnly;
        // Listed one by one with no default, so that a compiler that checks enum switches can
        // report a new status not yet placed here. Some names sound milder than their result:
        // iesSubItemsEquivalent, iesTextExact and iesMadeEqual all end as sesNotEqual, and so does
        // iesNone.
        case iesNone:
        case iesDifferent:
        case iesTypeDiffers:
        case iesSizeDiffers:
        case iesIndexDiffers:
        case iesSubItemsEquivalent:
        case iesAllSubItemsDiffer:
        case iesSomeSubItemsDiffer:
        case iesSubItemsUnicodeEquiv:
        case iesEqualNotKey:
        case iesEqualButKey:
        case iesEqualNotIdentity:
        case iesEqualButIdentity:
        case iesEqualNotNull:
        case iesEqualButNull:
        case iesTextExact:
        case iesTextEquivalent:
        case iesTextDiffers:
        case iesTextCaseDiffers:
        case iesMadeEqual:
        case iesMadeEqualOrFailed: break;
    }
    return sesNotEqual;  // also for values out of range
}

// The numbers matter only by their order, which decides which status KeepWorseStatus keeps. A
// difference and an object present on one side only weigh the same.
int SimpleEqualStatusToValue(TSimpleEqualStatus p_kStatus) {
    switch (p_kStatus) {
        case sesEqual: return 0;
        case sesEquivalent: return 1;
        case sesExtPropsDiffer: return 2;
        case sesNotEqual:
        case sesSourceOnly:
        case sesTargetOnly: return 3;
    }
    // Reached only by a value outside the enumerators above.
    throw EQVNotImplemented(u"SimpleEqualStatusToValue doesn't deal with this enumerated value: " +
                            IntToWide(static_cast<int>(p_kStatus)));
}

// Gives 1 when the second status is at least as severe as the first, else -1, and never 0. Two
// statuses of equal rank give 1 whichever comes first, so this is not an ordering that a sort
// could use.
int CompareItemEqualStatus(TItemEqualStatus p_kA, TItemEqualStatus p_kB) {
    return Severity(p_kB) >= Severity(p_kA) ? 1 : -1;
}

// Folds a run of statuses into the worst one. On a tie the newer replaces the current:
// iesSizeDiffers followed by iesTypeDiffers leaves iesTypeDiffers. The starting value matters:
// from iesEqual any status can take over, but iesNone already ranks 3, so a later iesEqual or
// iesCaseDiffers would not replace it.
void KeepWorseStatus(TItemEqualStatus& p_kCurrent, TItemEqualStatus p_kNew) {
    if (CompareItemEqualStatus(p_kCurrent, p_kNew) > 0)
        p_kCurrent = p_kNew;
}

// Grades two names from exact down to not equal, testing the closest match first. A missing name
// equals nothing, not even another missing name.
TNameCompareResult CompareObjectNames(const TQVSQLObjectName* p_oName1, const TQVSQLObjectName* p_oName2) {
    if (p_oName1 == nullptr || p_oName2 == nullptr)
        return ncrNotEqual;
    const TQVSQLObjectName& a = *p_oName1;
    const TQVSQLObjectName& b = *p_oName2;
    const bool bObjectsSame = SameText(a.ObjectNameAsWideString(), b.ObjectNameAsWideString());
    if (bObjectsSame && SameText(a.DBNameAsWideString(), b.DBNameAsWideString()) &&
        SameText(a.OwnerNameAsWideString(), b.OwnerNameAsWideString())) {
        // All three parts already match ignoring case here, so a plain comparison is enough to
        // tell exact from differing in case.
        const bool bExact = a.ObjectNameAsWideString() == b.ObjectNameAsWideString() &&
                            a.DBNameAsWideString() == b.DBNameAsWideString() &&
                            a.OwnerNameAsWideString() == b.OwnerNameAsWideString();
        return bExact ? ncrExact : ncrCaseDiffers;
    }
    const WideString& wsOwner1 = a.OwnerNameAsWideString();
    const WideString& wsOwner2 = b.OwnerNameAsWideString();
    // An object without an owner stands for the one owned by dbo, in either direction: "Orders"
    // and "dbo.Orders" grade as ncrEquivalent, "Orders" and "sales.Orders" as ncrNotEqual. Two
    // empty owners never need this test when the other parts match, as the first branch has taken
    // them.
    const bool bOwnersDboAndEmpty = (wsOwner1.empty() && SameText(wsOwner2, u"DBO")) ||
                                    (wsOwner2.empty() && SameText(wsOwner1, u"DBO"));
    // Letter case is not graded on this path: "orders" against "dbo.Orders" is also ncrEquivalent,
    // not ncrCaseDiffers.
    if (bOwnersDboAndEmpty && bObjectsSame)
        return ncrEquivalent;
    return ncrNotEqual;
}

WideString NameCompareResultToString(TNameCompareResult p_kResult) {
    switch (p_kResult) {
        case ncrUndetermined: return u"Undetermined";
        case ncrNotEqual: return u"Not Equal";
        case ncrEquivalent: return u"Equivalent";
        case ncrCaseDiffers: return u"Case Differs";
        case ncrExact: return u"Exact";
    }
    return u"?";
}

// Group nodes have plural captions and single objects singular ones. An empty caption is a valid
// result, given for ntNone, ntUnsupportedItems, ntUnknownItems and any value not listed.
WideString NodeTypeToCaption(TQVKVNodeType p_kNodeType) {
    switch (p_kNodeType) {
        case ntNone: return u"";
        case ntFullScript: return u"Full Script";
        case ntStoredProcs: return u"Stored Procedures";
        case ntTables: return u"Tables";
        case ntViews: return u"Views";
        case ntTriggers: return u"Triggers";
        case ntDefaults: return u"Defaults";
        case ntRules: return u"Rules";
        case ntUDTs: return u"UDTs";
        case ntFunctions: return u"Functions";
        case ntSchemas: return u"Schemas";
        case ntXmlSchemaCollections: return u"XML Schema Collections";
        case ntRoles: return u"Roles";
        case ntUnsupportedItems: return u"";
        case ntUnknownItems: return u"";
        case ntStoredProc: return u"Stored Procedure";
        case ntTable: return u"Table";
        case ntView: return u"View";
        case ntTrigger: return u"Trigger";
        case ntDefault: return u"Default";
        case ntRule: return u"Rule";
        case ntUDT: return u"UDT";
        case ntFunction: return u"Function";
        case ntSchema: return u"Schema";
        case ntXmlSchemaCollection: return u"XML Schema Collection";
        case ntRole: return u"Role";
        case ntParameter: return u"Parameter";
        case ntField: return u"Field";
        case ntConstraint: return u"Constraint";
        case ntUnnamedConstraints: return u"Unnamed Constraint";
    }
    return u"";
}

// Maps an operation's target to the node type of a single object, never to a group such as
// ntTables.
TQVKVNodeType GetNodeType(const TScriptOperation& p_oOperation) {
    switch (p_oOperation.OperationTargetType()) {
        case sotProcedure: return ntStoredProc;
        case sotView: return ntView;
        case sotTable: return ntTable;
        case sotTrigger: return ntTrigger;
        case sotRule: return ntRule;
        case sotDefault: return ntDefault;
        case sotUDT: return ntUDT;
        case sotFunction: return ntFunction;
        case sotSchema: return ntSchema;
        case sotXmlSchemaCollection: return ntXmlSchemaCollection;
        case sotRole: return ntRole;
        // These targets have no node type of their own; ntNone tells the caller so without an
        // error, and its caption is empty.
        case sotIndex:
        case sotXmlIndex:
        case sotUser:
        case sotAssembly:
        case sotFullTextIndex:
        case sotMessageType:
        case sotQueue:
        case sotContract:
        case sotService:
        case sotUnknown: return ntNone;
    }
    // Only a target type not listed above gets here; the message names the model class of the
    // scripted object to help find it.
    throw EQVInternalError(u"GetNodeType doesn't handle the class type " +
                           ModelClassName(p_oOperation.ScriptedObjectRef()));
}

}  // namespace qv
