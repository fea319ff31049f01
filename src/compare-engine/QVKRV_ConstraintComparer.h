// Compares the constraints of two tables or views, and the indexes of two tables, as sets:
// named items are paired by name (ignoring case), unnamed ones by content, items on one side
// only become extra or missing nodes, and the unmatched unnamed items are summarised in one
// "<< unnamed >>" node. Also the comparison of two single constraints, which the table change
// script uses to decide whether a constraint must be dropped and re-created.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Tables.h"

namespace qv {

// Named items of one side, in the order collected; lookups ignore case. A lookup takes the
// items of its name's folded hash only, so pairing a table of many constraints or indexes
// stays linear.
class TQVNamedItemList {
public:
    void Add(const WideString& p_wsName, TQVSQLSimpleNamedObject* p_oItem);
    // The first item whose name equals the text ignoring case, else null.
    TQVSQLSimpleNamedObject* Find(const WideString& p_wsName) const;
    // Takes the item Find gives out of the list.
    void Remove(const WideString& p_wsName);
    bool Empty() const { return m_iLive == 0; }
    struct Entry {
        WideString m_wsName;
        TQVSQLSimpleNamedObject* m_oItem;
    };
    // The items still in the list, in the order collected.
    std::vector<Entry> Items() const;

private:
    // The position of the first item still listed whose name equals the text; -1 for none.
    std::ptrdiff_t Position(const WideString& p_wsName) const;
    static std::size_t FoldedHash(const WideString& p_wsName);

    std::vector<Entry> m_oItems;
    std::vector<bool> m_abRemoved;
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> m_oByHash;
    std::size_t m_iLive = 0;
};

using TQVUnnamedItemList = std::vector<TQVSQLSimpleNamedObject*>;

// The pairing of two item sets; subclasses say which items a table or view has and how two
// of them compare. Results go to nodes only; the compare text is never changed.
class TQVConstraintComparer {
public:
    TQVConstraintComparer() = default;
    virtual ~TQVConstraintComparer() = default;

    TItemEqualStatus CompareConstraints(const TQVSQLTableViewBase* p_oTableOrView1,
                                        const TQVSQLTableViewBase* p_oTableOrView2, bool p_bTreatAsMissingInDB1,
                                        TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                                        const TSourceTargetName& p_oNames);

protected:
    // Puts the named items of the object into the named list and the unnamed ones into the
    // unnamed list (setting has-unnamed when there is one).
    virtual void Collect(const TQVSQLTableViewBase* p_oTableOrView, TQVUnnamedItemList& p_oUnnamed,
                         TQVNamedItemList& p_oNamed, bool& p_bHasUnnamed) = 0;
    // Walks the items of object 1 and pairs them with the collected items of object 2.
    virtual void Match(const TQVSQLTableViewBase* p_oTableOrView, TCompareResultList& p_oCompareResults,
                       const TSourceTargetName& p_oNames, TQVUnnamedItemList& p_oSourceUnnamedUnmatched,
                       TQVUnnamedItemList& p_oTargetUnnamed, TQVNamedItemList& p_oTargetNamed,
                       TQVUnnamedItemList& p_oSourceNamedUnmatched, bool& p_bAllEqual, bool& p_bAllEquivalent,
                       WideString& p_wsSummaryText) = 0;

    // How a matched pair's status moves the two set flags.
    static void UpdateSetFlags(TItemEqualStatus p_kStatus, bool& p_bAllEqual, bool& p_bAllEquivalent);

    bool m_bError = false;
    WideString m_wsErrorMessage;
    bool m_bParseCompare = false;
    bool m_bIgnoreCCParens = false;
    // The worst status of the unnamed items paired by content though written differently.
    TItemEqualStatus m_kUnnamedPairStatus = iesEqual;

private:
    void CompareUnnamed(TQVUnnamedItemList& p_oSourceUnmatched, TQVUnnamedItemList& p_oTargetUnnamed,
                        TCompareResultList& p_oCompareResults, bool& p_bAllEqual, bool& p_bAllEquivalent,
                        WideString& p_wsSummaryText);
};

// The indexes of two tables (in this model: full-text indexes, which are unnamed).
class TQVTableIndexComparer : public TQVConstraintComparer {
protected:
    void Collect(const TQVSQLTableViewBase* p_oTableOrView, TQVUnnamedItemList& p_oUnnamed,
                 TQVNamedItemList& p_oNamed, bool& p_bHasUnnamed) override;
    void Match(const TQVSQLTableViewBase* p_oTableOrView, TCompareResultList& p_oCompareResults,
               const TSourceTargetName& p_oNames, TQVUnnamedItemList& p_oSourceUnnamedUnmatched,
               TQVUnnamedItemList& p_oTargetUnnamed, TQVNamedItemList& p_oTargetNamed,
               TQVUnnamedItemList& p_oSourceNamedUnmatched, bool& p_bAllEqual, bool& p_bAllEquivalent,
               WideString& p_wsSummaryText) override;
};

// The constraints of two tables or views. Unnamed CHECK constraints pair by content.
class TQVViewConstraintComparer : public TQVConstraintComparer {
public:
    TQVViewConstraintComparer() = default;
    bool Error() const { return m_bError; }
    const WideString& ErrorMessage() const { return m_wsErrorMessage; }
    bool ParseCompare() const { return m_bParseCompare; }
    void SetParseCompare(bool p_b) { m_bParseCompare = p_b; }
    bool IgnoreCCParens() const { return m_bIgnoreCCParens; }
    void SetIgnoreCCParens(bool p_b) { m_bIgnoreCCParens = p_b; }

protected:
    void Collect(const TQVSQLTableViewBase* p_oTableOrView, TQVUnnamedItemList& p_oUnnamed,
                 TQVNamedItemList& p_oNamed, bool& p_bHasUnnamed) override;
    void Match(const TQVSQLTableViewBase* p_oTableOrView, TCompareResultList& p_oCompareResults,
               const TSourceTargetName& p_oNames, TQVUnnamedItemList& p_oSourceUnnamedUnmatched,
               TQVUnnamedItemList& p_oTargetUnnamed, TQVNamedItemList& p_oTargetNamed,
               TQVUnnamedItemList& p_oSourceNamedUnmatched, bool& p_bAllEqual, bool& p_bAllEquivalent,
               WideString& p_wsSummaryText) override;
};

TItemEqualStatus CompareTableIndexes(const TQVSQLTable* p_oTable1, const TQVSQLTable* p_oTable2,
                                     bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                     WideString& p_wsCompareText, const TSourceTargetName& p_oNames);

TItemEqualStatus CompareTableViewConstraints(const TQVSQLTableViewBase* p_oTableOrView1,
                                             const TQVSQLTableViewBase* p_oTableOrView2, bool p_bTreatAsMissingInDB1,
                                             TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                                             const TSourceTargetName& p_oNames, bool p_bParseCheckConstraints,
                                             bool p_bTreatCheckConstraintsAsEqual, bool& p_bError,
                                             WideString& p_wsErrorMessage);

// Two single constraints: status and difference lines (p_wsText is cleared first). Reads the
// options IgnoreSimpleConstraintDiffs and IncludeFileGroupsInCompare at the time of the call.
// A CHECK text that the canonical comparison cannot read sets p_bError and its message.
// Whether a FOREIGN KEY or CHECK is switched off counts unless p_bWithState is false.
TItemEqualStatus CompareConstraint(const TQVSQLConstraint* p_oConstraint1, const TQVSQLConstraint* p_oConstraint2,
                                   WideString& p_wsText, const TSourceTargetName& p_oNames, bool p_bIgnoreCCParens,
                                   bool p_bParseCompare, bool& p_bError, WideString& p_wsErrorMessage,
                                   bool p_bWithState = true);

// One FOREIGN KEY or CHECK is switched off (NOCHECK CONSTRAINT) and the other is not.
bool ConstraintStateDiffers(const TQVSQLConstraint* p_oConstraint1, const TQVSQLConstraint* p_oConstraint2);

TItemEqualStatus CompareIndexes(const TQVSQLIndex* p_oIndex1, const TQVSQLIndex* p_oIndex2);

// Index of the first constraint that Equals p_oConstraint, -1 when none.
int IndexOfEqualConstraint(const std::vector<TQVSQLConstraint*>& p_oList, const TQVSQLConstraint* p_oConstraint);
int IndexOfEqualConstraint(const TQVSQLConstraintList& p_oList, const TQVSQLConstraint* p_oConstraint);

// Both texts equal once "[", "]" and double quotes are removed, blanks trimmed and letters
// upper-cased; the contents of string literals are left exactly as written.
bool CheckTextsEqualPlain(const WideString& p_wsText1, const WideString& p_wsText2);

}  // namespace qv
