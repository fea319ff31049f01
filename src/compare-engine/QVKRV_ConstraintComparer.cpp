/*
 * Pairs the constraints or indexes of two tables or views as sets and reports how each pair
 * compares. CompareConstraints drives it: Collect files the items of object 2, Match walks object
 * 1 and takes out what it pairs, and whatever stays in the lists exists on one side only. Named
 * items pair by name ignoring case, unnamed checks by content, and the unnamed ones share a single
 * summary node. CompareConstraint does the detailed work on one pair, with check texts compared
 * plainly first and by parsing only when that fails and is switched on. Options must be set on a
 * comparer before it runs and its error state read afterwards.
 */
#include "QVKRV_ConstraintComparer.h"

#include "QVFormat.h"
#include "QVKRV_CheckConstraintCompare.h"
#include "QVKRV_CompareTables.h"
#include "QVKRV_CompareObjects.h"
#include "QVKR_TextHelpers.h"
#include "QVKestrovaGeneral.h"

namespace qv {

namespace {

// In the messages object 1 is the source and object 2 the target, so the arguments of a format
// text must keep the order in which its placeholders name the two sides.
const WideString& Src() { return SourceCaption(); }
const WideString& Tgt() { return TargetCaption(); }

// Selects the constraints that pair by content. Any other constraint, with or without a name of
// its own, goes through the pairing by name, so Collect and Match must both use this same test.
bool IsUnnamedCheck(const TQVSQLConstraint* p_oConstraint) {
    return p_oConstraint->Unnamed() && p_oConstraint->ConstraintType() == dbctCheck;
}

// Declared ahead for CompareUnnamedChecks. The definitions stand in the later unnamed namespace,
// which within one translation unit is the same namespace as this one, so the signatures must stay
// identical.
TItemEqualStatus CheckDefinitionStatus(const WideString& p_wsDef1, const WideString& p_wsDef2, bool p_bIgnoreCCParens,
                                       bool p_bParseCompare, bool& p_bError, WideString& p_wsErrorMessage);
WideString CheckDefinitionLine(const WideString& p_wsDef1, const WideString& p_wsDef2);

// Two unnamed checks on the same columns whose texts say the same condition in other words
// (the server keeps a check in its own form): how they compare, iesDifferent when they do
// not pair.
TItemEqualStatus CompareUnnamedChecks(const TQVSQLConstraint* p_oC1, const TQVSQLConstraint* p_oC2,
                                      bool p_bIgnoreCCParens, bool p_bParseCompare) {
    // With no name to tie two checks together, the replication option and the columns must agree
    // before the texts are looked at. This also spares the parser for pairs that cannot match.
    if (p_oC1->ForReplication() != p_oC2->ForReplication() ||
        p_oC1->PrimaryFieldListCount() != p_oC2->PrimaryFieldListCount() || !p_oC1->PrimaryFieldsEqual(p_oC2))
        return iesDifferent;
    bool bError = false;
    WideString wsError;
    const TItemEqualStatus kStatus = CheckDefinitionStatus(p_oC1->DefTextAsWideString(), p_oC2->DefTextAsWideString(),
                                                           p_bIgnoreCCParens, p_bParseCompare, bError, wsError);
    // A failed comparison only means that the two do not pair. The error text ends here and does
    // not reach the comparer's error state, because this is a trial of candidates and another one
    // may still fit.
    return bError ? iesDifferent : kStatus;
}

// Picks the summary by the item's dynamic type, since the unnamed lists hold constraints and
// indexes alike through their common base; anything else falls back to its unnamed name.
WideString UnnamedSummaryText(const TQVSQLSimpleNamedObject* p_oItem) {
    if (auto* pConstraint = dynamic_cast<const TQVSQLConstraint*>(p_oItem)) return pConstraint->GetUnnamedSummaryTextWide();
    if (auto* pIndex = dynamic_cast<const TQVSQLIndex*>(p_oItem)) return pIndex->GetUnnamedSummaryTextWide();
    return p_oItem->GetUnnamedName();
}

// Removes and returns the one full-text index of the list; a second one ends the run.
TQVSQLFullTextIndex* TakeFullTextIndex(TQVUnnamedItemList& p_oList, const char16_t* p_wsMessage) {
    // The list itself is not changed here: the caller erases the index with RemoveItem once it
    // knows that both sides have one. Null means that the list holds none.
    TQVSQLFullTextIndex* pFound = nullptr;
    for (TQVSQLSimpleNamedObject* pItem : p_oList) {
        auto* pIndex = dynamic_cast<TQVSQLFullTextIndex*>(pItem);
        if (pIndex == nullptr) continue;
        // The search goes on after the first hit just to get here: with two candidates on one side
        // it would be arbitrary which one to pair, so the comparison is given up with the caller's
        // message.
        if (pFound != nullptr) throw EQVKestrovaGeneral(p_wsMessage);
        pFound = pIndex;
    }
    return pFound;
}

// Finds the entry by address, not by content, and drops only the pointer; the object stays alive.
// It returns right after the erase because the iterator must not be advanced once its element is
// gone.
void RemoveItem(TQVUnnamedItemList& p_oList, const TQVSQLSimpleNamedObject* p_oItem) {
    for (auto it = p_oList.begin(); it != p_oList.end(); ++it)
        if (*it == p_oItem) {
            p_oList.erase(it);
            return;
        }
}

// The text with every character outside string literals upper-cased and "[", "]" and '"'
// outside literals removed; literals ('...', with '' inside) stay as written, so
// LIKE '[0-9]%' and LIKE '0-9%' remain different.
WideString PlainCheckText(const WideString& p_wsText) {
    WideString ws;
    bool bInLiteral = false;
    for (char16_t c : TrimWide(p_wsText)) {
        if (c == u'\'') {
            // A doubled quote needs no case of its own: in 'it''s' the first of the two inner
            // quotes leaves the literal and the second enters it again, with no character between
            // them to be changed.
            bInLiteral = !bInLiteral;
            ws += c;
            continue;
        }
        if (bInLiteral) {
            ws += c;
            continue;
        }
        if (c == u'[' || c == u']' || c == u'"') continue;
        ws += UpperCaseChar(c);
    }
    // Trimmed again because dropping a delimiter at either end can expose a blank: "[ a]" becomes
    // " A" and then "A". Blanks inside the text stay, so "a > 0" and "a>0" still differ.
    return TrimWide(ws);
}

}  // namespace

// ---- TQVNamedItemList ---------------------------------------------------------------------

std::size_t TQVNamedItemList::FoldedHash(const WideString& p_wsName) {
    // Folds each character before hashing, so that names differing only in case land in the same
    // bucket. The folding has to agree with SameText: two names that SameText calls equal but that
    // hash differently would never be found.
    WideString wsFolded = p_wsName;
    for (char16_t& c : wsFolded) c = FoldCaseChar(c);
    return std::hash<WideString>()(wsFolded);
}

void TQVNamedItemList::Add(const WideString& p_wsName, TQVSQLSimpleNamedObject* p_oItem) {
    // The position is taken before the item is appended, so size() is the index the item is about
    // to get. m_oItems and m_abRemoved grow together and are read with the same index.
    m_oByHash[FoldedHash(p_wsName)].push_back(static_cast<std::uint32_t>(m_oItems.size()));
    m_oItems.push_back({p_wsName, p_oItem});
    m_abRemoved.push_back(false);
    ++m_iLive;
}

std::ptrdiff_t TQVNamedItemList::Position(const WideString& p_wsName) const {
    const auto it = m_oByHash.find(FoldedHash(p_wsName));
    if (it == m_oByHash.end()) return -1;
    // A bucket may hold different names with the same hash as well as repeated names, hence the
    // check with SameText. Among repeated names the one added first and not yet removed wins.
    for (const std::uint32_t i : it->second)
        if (!m_abRemoved[i] && SameText(m_oItems[i].m_wsName, p_wsName)) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

TQVSQLSimpleNamedObject* TQVNamedItemList::Find(const WideString& p_wsName) const {
    const std::ptrdiff_t i = Position(p_wsName);
    return i < 0 ? nullptr : m_oItems[static_cast<std::size_t>(i)].m_oItem;
}

void TQVNamedItemList::Remove(const WideString& p_wsName) {
    const std::ptrdiff_t i = Position(p_wsName);
    if (i < 0) return;
    // The entry is only marked, not erased, because the hash buckets store positions and erasing
    // would shift the later ones. With "A" and "a" both added, one call removes the first and the
    // next Find returns the second.
    m_abRemoved[static_cast<std::size_t>(i)] = true;
    --m_iLive;
}

std::vector<TQVNamedItemList::Entry> TQVNamedItemList::Items() const {
    // Copies the entries still live in the order they were added, not in hash order, so the result
    // nodes made from them come out in the same order on each run.
    std::vector<Entry> aLive;
    aLive.reserve(m_iLive);
    for (std::size_t i = 0; i < m_oItems.size(); ++i)
        if (!m_abRemoved[i]) aLive.push_back(m_oItems[i]);
    return aLive;
}

// ---- the set pairing ----------------------------------------------------------------------

void TQVConstraintComparer::UpdateSetFlags(TItemEqualStatus p_kStatus, bool& p_bAllEqual, bool& p_bAllEquivalent) {
    // Folds one pair's status into the two flags of the set, which only ever go from true to
    // false. Equal changes nothing, the mild differences listed below clear just p_bAllEqual, and
    // any other status clears both. A status added to the enumeration counts as a real difference
    // unless it is listed here.
    if (p_kStatus == iesEqual) return;
    p_bAllEqual = false;
    switch (p_kStatus) {
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesCaseDiffers:
        case iesEqualNotNull:
        case iesEqualButNull:
        case iesOnlyExtPropDiffer:
            return;
        default:
            p_bAllEquivalent = false;
    }
}

TItemEqualStatus TQVConstraintComparer::CompareConstraints(const TQVSQLTableViewBase* p_oTableOrView1,
                                                           const TQVSQLTableViewBase* p_oTableOrView2,
                                                           bool p_bTreatAsMissingInDB1,
                                                           TCompareResultList& p_oCompareResults,
                                                           WideString& /*p_wsCompareText*/,
                                                           const TSourceTargetName& p_oNames) {
    TQVNamedItemList oNamed;            // N: named items of object 2 not yet paired
    TQVUnnamedItemList oTargetUnnamed;  // A
    TQVUnnamedItemList oSourceUnnamed;  // B
    TQVUnnamedItemList oSourceNamed;    // C
    WideString wsSummary;
    bool bAllEqual = true;
    bool bAllEquivalent = true;
    bool bHasUnnamed = false;
    // Match worsens this member and CompareUnnamed reads it, so it has to be reset before both;
    // otherwise a second run on the same comparer would start from the previous result.
    m_kUnnamedPairStatus = iesEqual;

    // Object 2 may be null: the lists then stay empty and the items of object 1 come out as
    // unmatched. Collect must come before Match, which searches these lists and takes out what it
    // pairs.
    if (p_oTableOrView2 != nullptr) Collect(p_oTableOrView2, oTargetUnnamed, oNamed, bHasUnnamed);
    Match(p_oTableOrView1, p_oCompareResults, p_oNames, oSourceUnnamed, oTargetUnnamed, oNamed, oSourceNamed,
          bAllEqual, bAllEquivalent, wsSummary);
    // Source items that found a partner need no flag here, since the partner came from object 2
    // and Collect has already set it. The summary node therefore appears even when all unnamed
    // checks were paired.
    if (!oSourceUnnamed.empty()) bHasUnnamed = true;

    // Match has removed the paired names by now, so the entries still live exist in object 2 only.
    // The caller's p_bTreatAsMissingInDB1 decides which status such one-sided items get.
    for (const auto& e : oNamed.Items())
        AddLeafResult(p_oCompareResults, ntConstraint, 1, LeafName(e.m_oItem), OnlyInObject2Status(p_bTreatAsMissingInDB1),
                      WideString(), nullptr, e.m_oItem);
    const bool bUnmatchedNamed = !oSourceNamed.empty() || !oNamed.Empty();
    // Match clears the flags itself for names found only in object 1; names left over from object
    // 2 are known only at this point.
    if (bUnmatchedNamed) {
        bAllEqual = false;
        bAllEquivalent = false;
    }
    for (TQVSQLSimpleNamedObject* pItem : oSourceNamed)
        AddLeafResult(p_oCompareResults, ntConstraint, 1, LeafName(pItem),
                      OnlyInObject1Status(p_bTreatAsMissingInDB1), WideString(), pItem, nullptr);

    if (bHasUnnamed)
        CompareUnnamed(oSourceUnnamed, oTargetUnnamed, p_oCompareResults, bAllEqual, bAllEquivalent, wsSummary);

    // For example, one equal pair and one pair with iesCaseDiffers leave bAllEqual false and
    // bAllEquivalent true, which gives iesSubItemsEquivalent. A single iesDifferent pair or a
    // one-sided item gives iesSomeSubItemsDiffer.
    if (bAllEqual) return bUnmatchedNamed ? iesSomeSubItemsDiffer : iesEqual;
    return bAllEquivalent ? iesSubItemsEquivalent : iesSomeSubItemsDiffer;
}

void TQVConstraintComparer::CompareUnnamed(TQVUnnamedItemList& p_oSourceUnmatched,
                                           TQVUnnamedItemList& p_oTargetUnnamed,
                                           TCompareResultList& p_oCompareResults, bool& p_bAllEqual,
                                           bool& p_bAllEquivalent, WideString& p_wsSummaryText) {
    // All unnamed items share this one node. It starts with the worst status among the checks
    // paired by meaning and keeps it when both lists are empty; leftovers can replace it below.
    static const TQVTextHandle s_oUnnamed(u"<< unnamed >>");
    TTreeViewCompareResultData* pNode =
        AddLeafResult(p_oCompareResults, ntUnnamedConstraints, 1, s_oUnnamed, m_kUnnamedPairStatus);
    if (!p_oSourceUnmatched.empty() || !p_oTargetUnnamed.empty()) {
        TQVSQLFullTextIndex* pSource =
            TakeFullTextIndex(p_oSourceUnmatched, u"Multiple full-text indexes on a single table (source script/database)!");
        TQVSQLFullTextIndex* pTarget =
            TakeFullTextIndex(p_oTargetUnnamed, u"Multiple full-text indexes on a single table (target script/database)!");
        // The two full-text indexes are taken as counterparts without comparing names, since each
        // side can have just one. Removing them from the lists first keeps the target's index from
        // being listed as "Not in source" at the end.
        if (pSource != nullptr && pTarget != nullptr) {
            RemoveItem(p_oSourceUnmatched, pSource);
            RemoveItem(p_oTargetUnnamed, pTarget);
            pNode->SetItemNameAsWideString(pSource->GetUnnamedName());
            pNode->SetItem1(pSource);
            pNode->SetItem2(pTarget);
            if (!pSource->Equals(pTarget)) {
                pNode->SetCompareStatus(iesDifferent);
                p_bAllEqual = false;
                p_bAllEquivalent = false;
            }
        } else {
            // With a full-text index on one side only, the node takes its name and is marked extra
            // for the source or missing for the target. Leftovers without any full-text index make
            // the node different under its general name.
            if (pSource != nullptr) {
                pNode->SetItemNameAsWideString(pSource->GetUnnamedName());
                pNode->SetCompareStatus(iesExtra);
            } else if (pTarget != nullptr) {
                pNode->SetItemNameAsWideString(pTarget->GetUnnamedName());
                pNode->SetCompareStatus(iesMissing);
            } else {
                pNode->SetCompareStatus(iesDifferent);
            }
            p_bAllEqual = false;
            p_bAllEquivalent = false;
        }
    }
    // Only leftovers of object 2 are listed here. Those of object 1 were already written to the
    // summary by the constraint comparer's Match, so its lines come first.
    for (TQVSQLSimpleNamedObject* pItem : p_oTargetUnnamed)
        p_wsSummaryText += FormatWide(u"Not in source: %s", {UnnamedSummaryText(pItem)}) + u"\r\n";
    pNode->SetCompareResultTextAsWideString(p_wsSummaryText);
}

// ---- table indexes ------------------------------------------------------------------------

void TQVTableIndexComparer::Collect(const TQVSQLTableViewBase* p_oTableOrView, TQVUnnamedItemList& p_oUnnamed,
                                    TQVNamedItemList& p_oNamed, bool& p_bHasUnnamed) {
    // Anything that is not a TQVSQLTable, null included, makes the cast null and contributes no
    // indexes.
    auto* pTable = dynamic_cast<const TQVSQLTable*>(p_oTableOrView);
    if (pTable == nullptr) return;
    for (int i = 0; i < pTable->GetIndexCount(); ++i) {
        TQVSQLIndex* pIndex = pTable->GetIndex(i);
        if (pIndex == nullptr) continue;
        if (pIndex->Unnamed()) {
            p_oUnnamed.push_back(pIndex);
            p_bHasUnnamed = true;
        } else {
            p_oNamed.Add(pIndex->NameAsWideString(), pIndex);
        }
    }
}

void TQVTableIndexComparer::Match(const TQVSQLTableViewBase* p_oTableOrView, TCompareResultList& p_oCompareResults,
                                  const TSourceTargetName& /*p_oNames*/, TQVUnnamedItemList& p_oSourceUnnamedUnmatched,
                                  TQVUnnamedItemList& /*p_oTargetUnnamed*/, TQVNamedItemList& p_oTargetNamed,
                                  TQVUnnamedItemList& p_oSourceNamedUnmatched, bool& p_bAllEqual,
                                  bool& p_bAllEquivalent, WideString& /*p_wsSummaryText*/) {
    // The error state belongs to one run, so it is cleared before the early return for objects
    // that are not tables.
    m_bError = false;
    auto* pTable = dynamic_cast<const TQVSQLTable*>(p_oTableOrView);
    if (pTable == nullptr) return;
    for (int i = 0; i < pTable->GetIndexCount(); ++i) {
        TQVSQLIndex* pIndex = pTable->GetIndex(i);
        if (pIndex == nullptr) continue;
        if (pIndex->Unnamed()) {
            // Unnamed indexes are not paired here. They all go on to CompareUnnamed, which also
            // gets the target's unnamed list untouched.
            p_oSourceUnnamedUnmatched.push_back(pIndex);
            continue;
        }
        // The cast relies on Collect of this same class, which puts nothing but TQVSQLIndex
        // objects into the named list.
        auto* pIndex2 = static_cast<TQVSQLIndex*>(p_oTargetNamed.Find(pIndex->NameAsWideString()));
        if (pIndex2 == nullptr) {
            p_oSourceNamedUnmatched.push_back(pIndex);
            p_bAllEqual = false;
            p_bAllEquivalent = false;
            continue;
        }
        TItemEqualStatus kStatus = CompareIndexes(pIndex, pIndex2);
        AddLeafResult(p_oCompareResults, ntConstraint, 1, LeafName(pIndex), kStatus, WideString(), pIndex,
                      pIndex2);
        UpdateSetFlags(kStatus, p_bAllEqual, p_bAllEquivalent);
        // A name is used up once paired. What stays is reported as existing only in object 2, and
        // a second index of the same name in object 1 cannot pair with the same partner again.
        p_oTargetNamed.Remove(pIndex->NameAsWideString());
    }
}

// ---- table and view constraints -----------------------------------------------------------

void TQVViewConstraintComparer::Collect(const TQVSQLTableViewBase* p_oTableOrView, TQVUnnamedItemList& p_oUnnamed,
                                        TQVNamedItemList& p_oNamed, bool& p_bHasUnnamed) {
    for (int i = 0; i < p_oTableOrView->GetConstraintCount(); ++i) {
        TQVSQLConstraint* pConstraint = p_oTableOrView->GetConstraint(i);
        // Checks without a name must stay out of the named list, where they could only be found by
        // name; Match looks for them in p_oUnnamed by their content.
        if (IsUnnamedCheck(pConstraint)) {
            p_oUnnamed.push_back(pConstraint);
            p_bHasUnnamed = true;
        } else {
            p_oNamed.Add(pConstraint->NameAsWideString(), pConstraint);
        }
    }
}

void TQVViewConstraintComparer::Match(const TQVSQLTableViewBase* p_oTableOrView,
                                      TCompareResultList& p_oCompareResults, const TSourceTargetName& p_oNames,
                                      TQVUnnamedItemList& p_oSourceUnnamedUnmatched,
                                      TQVUnnamedItemList& p_oTargetUnnamed, TQVNamedItemList& p_oTargetNamed,
                                      TQVUnnamedItemList& p_oSourceNamedUnmatched, bool& p_bAllEqual,
                                      bool& p_bAllEquivalent, WideString& p_wsSummaryText) {
    m_bError = false;
    // Unnamed checks pair with an equal check first; those left over then pair with a check
    // that states the same condition in other words.
    std::vector<TQVSQLConstraint*> aUnpaired;
    for (int i = 0; i < p_oTableOrView->GetConstraintCount(); ++i) {
        TQVSQLConstraint* pConstraint = p_oTableOrView->GetConstraint(i);
        if (IsUnnamedCheck(pConstraint)) {
            // Each target check serves one source check only, so it is erased as soon as it is
            // matched. With two identical checks in the source and one in the target, the second
            // goes to aUnpaired. Equal pairs add neither a summary line nor a status.
            auto it = p_oTargetUnnamed.begin();
            for (; it != p_oTargetUnnamed.end(); ++it)
                if (pConstraint->Equals(static_cast<const TQVSQLConstraint*>(*it))) break;
            if (it != p_oTargetUnnamed.end())
                p_oTargetUnnamed.erase(it);
            else
                aUnpaired.push_back(pConstraint);
            continue;
        }
        auto* pConstraint2 = static_cast<TQVSQLConstraint*>(p_oTargetNamed.Find(pConstraint->NameAsWideString()));
        if (pConstraint2 == nullptr) {
            p_oSourceNamedUnmatched.push_back(pConstraint);
            p_bAllEqual = false;
            p_bAllEquivalent = false;
            continue;
        }
        WideString wsText;
        bool bError = false;
        WideString wsError;
        TItemEqualStatus kStatus = CompareConstraint(pConstraint, pConstraint2, wsText, p_oNames, m_bIgnoreCCParens,
                                                     m_bParseCompare, bError, wsError);
        AddLeafResult(p_oCompareResults, ntConstraint, 1, LeafName(pConstraint), kStatus, wsText,
                      pConstraint, pConstraint2);
        // An error does not stop the run: the pair keeps its node and the remaining constraints
        // are still compared. If several pairs fail, the message of the last one is kept.
        if (bError) {
            m_bError = true;
            m_wsErrorMessage = FormatWide(u"Unable to compare constraints: %s", {wsError});
        }
        UpdateSetFlags(kStatus, p_bAllEqual, p_bAllEquivalent);
        p_oTargetNamed.Remove(pConstraint->NameAsWideString());
    }
    // This runs only after all exact matches are taken. In a single pass, an early check that is
    // merely equivalent could use up the target check which a later one equals exactly, and that
    // later one would be left without a partner.
    for (TQVSQLConstraint* pConstraint : aUnpaired) {
        auto it = p_oTargetUnnamed.begin();
        for (; it != p_oTargetUnnamed.end(); ++it) {
            auto* pOther = static_cast<const TQVSQLConstraint*>(*it);
            const TItemEqualStatus kStatus = CompareUnnamedChecks(pConstraint, pOther, m_bIgnoreCCParens, m_bParseCompare);
            if (kStatus == iesDifferent) continue;
            // Only equal or equivalent statuses get this far, so p_bAllEquivalent can stay as it
            // is.
            if (kStatus != iesEqual) p_bAllEqual = false;
            KeepWorseStatus(m_kUnnamedPairStatus, kStatus);
            // The line is written even when the status is equal, so that the summary shows both
            // wordings of the pair.
            p_wsSummaryText +=
                CheckDefinitionLine(pConstraint->DefTextAsWideString(), pOther->DefTextAsWideString()) + u"\r\n";
            break;
        }
        // The break above leaves the iterator on the partner, while end() means that none was
        // found. Erasing waits until here because pOther is the list's entry and its text is still
        // read in the loop.
        if (it != p_oTargetUnnamed.end()) {
            p_oTargetUnnamed.erase(it);
            continue;
        }
        // Only p_bAllEqual is cleared here. The item is now in the unmatched list, and
        // CompareUnnamed clears p_bAllEquivalent when it finds that list not empty.
        p_oSourceUnnamedUnmatched.push_back(pConstraint);
        p_bAllEqual = false;
        p_wsSummaryText += FormatWide(u"Not in target: %s", {pConstraint->GetUnnamedSummaryTextWide()}) + u"\r\n";
    }
}

// ---- entries ------------------------------------------------------------------------------

TItemEqualStatus CompareTableIndexes(const TQVSQLTable* p_oTable1, const TQVSQLTable* p_oTable2,
                                     bool p_bTreatAsMissingInDB1, TCompareResultList& p_oCompareResults,
                                     WideString& p_wsCompareText, const TSourceTargetName& p_oNames) {
    // A fresh comparer for each call, so no state carries over. CompareConstraints leaves
    // p_wsCompareText alone; the texts go to the result nodes.
    TQVTableIndexComparer oComparer;
    return oComparer.CompareConstraints(p_oTable1, p_oTable2, p_bTreatAsMissingInDB1, p_oCompareResults,
                                        p_wsCompareText, p_oNames);
}

TItemEqualStatus CompareTableViewConstraints(const TQVSQLTableViewBase* p_oTableOrView1,
                                             const TQVSQLTableViewBase* p_oTableOrView2, bool p_bTreatAsMissingInDB1,
                                             TCompareResultList& p_oCompareResults, WideString& p_wsCompareText,
                                             const TSourceTargetName& p_oNames, bool p_bParseCheckConstraints,
                                             bool p_bTreatCheckConstraintsAsEqual, bool& p_bError,
                                             WideString& p_wsErrorMessage) {
    p_wsErrorMessage.clear();
    TQVViewConstraintComparer oComparer;
    // Both options have to be set before CompareConstraints, because Match reads them. The error
    // flag and message in turn mean something only after it has returned.
    oComparer.SetParseCompare(p_bParseCheckConstraints);
    oComparer.SetIgnoreCCParens(p_bTreatCheckConstraintsAsEqual);
    TItemEqualStatus kStatus = oComparer.CompareConstraints(p_oTableOrView1, p_oTableOrView2, p_bTreatAsMissingInDB1,
                                                            p_oCompareResults, p_wsCompareText, p_oNames);
    p_bError = oComparer.Error();
    p_wsErrorMessage = oComparer.ErrorMessage();
    return kStatus;
}

// Indexes compare as equal or different with nothing in between, so for a table's indexes any
// difference that Equals sees makes the whole set differ.
TItemEqualStatus CompareIndexes(const TQVSQLIndex* p_oIndex1, const TQVSQLIndex* p_oIndex2) {
    return p_oIndex1->Equals(p_oIndex2) ? iesEqual : iesDifferent;
}

// Returns the position of the first equal entry, or -1 when there is none, so callers must test
// for a negative value before using it as an index.
int IndexOfEqualConstraint(const std::vector<TQVSQLConstraint*>& p_oList, const TQVSQLConstraint* p_oConstraint) {
    for (std::size_t i = 0; i < p_oList.size(); ++i)
        if (p_oList[i]->Equals(p_oConstraint)) return static_cast<int>(i);
    return -1;
}

int IndexOfEqualConstraint(const TQVSQLConstraintList& p_oList, const TQVSQLConstraint* p_oConstraint) {
    for (std::size_t i = 0; i < p_oList.size(); ++i)
        if (p_oList[i]->Equals(p_oConstraint)) return static_cast<int>(i);
    return -1;
}

// Ignores letter case and name delimiters outside literals: "[Qty]>0" and "qty>0" both become
// "QTY>0" and are equal, while "Code='a'" and "Code='A'" are not.
bool CheckTextsEqualPlain(const WideString& p_wsText1, const WideString& p_wsText2) {
    return PlainCheckText(p_wsText1) == PlainCheckText(p_wsText2);
}

namespace {

// How two CHECK texts that differ as written compare: the same text apart from brackets,
// quotes and case is equivalent, as is the same condition written otherwise; with parsing on
// and the option that treats such checks as equal, both count as equal (a text that differs
// in less than parentheses is not less equal than one that differs in them).
TItemEqualStatus CheckDefinitionStatus(const WideString& p_wsDef1, const WideString& p_wsDef2, bool p_bIgnoreCCParens,
                                       bool p_bParseCompare, bool& p_bError, WideString& p_wsErrorMessage) {
    // The plain comparison comes first because it needs no parser and cannot fail. For "[Qty]>0"
    // against "qty>0" the result is iesEqual with both options on and iesEquivalent otherwise. On
    // this path p_bError is not written, so callers must pass it in as false.
    if (CheckTextsEqualPlain(p_wsDef1, p_wsDef2))
        return p_bIgnoreCCParens && p_bParseCompare ? iesEqual : iesEquivalent;
    if (!p_bParseCompare) return iesDifferent;
    const std::uint8_t r = CompareCheckConstraintTexts(p_wsDef1, p_wsDef2, p_bError, p_wsErrorMessage);
    // The error is tested before the result code, which therefore counts only when the comparison
    // succeeded. Code 3 depends on the option, 4 is equal either way, and any other value is
    // different.
    if (p_bError) return iesDifferent;
    if (r == 3) return p_bIgnoreCCParens ? iesEqual : iesEquivalent;
    return r == 4 ? iesEqual : iesDifferent;
}

WideString CheckDefinitionLine(const WideString& p_wsDef1, const WideString& p_wsDef2) {
    return FormatWide(u"Check constraint definition in %s is \"%s\", and \"%s\" in %s",
                      {Src(), AbbreviateTextForMessage(p_wsDef1), AbbreviateTextForMessage(p_wsDef2), Tgt()});
}

// Called only for texts that differ as written. The line showing both definitions is added
// whatever the status turns out to be, so a pair can have a text and still count as equal.
void CompareCheckDefinitions(const TQVSQLConstraint* p_oC1, const TQVSQLConstraint* p_oC2, WideString& p_wsText,
                             TItemEqualStatus& p_kStatus, bool p_bIgnoreCCParens, bool p_bParseCompare,
                             bool& p_bError, WideString& p_wsErrorMessage) {
    const WideString& d1 = p_oC1->DefTextAsWideString();
    const WideString& d2 = p_oC2->DefTextAsWideString();
    KeepWorseStatus(p_kStatus, CheckDefinitionStatus(d1, d2, p_bIgnoreCCParens, p_bParseCompare, p_bError, p_wsErrorMessage));
    AddCompareTextLine(p_wsText, CheckDefinitionLine(d1, d2));
}

// Compares primary fields, then foreign fields, then the device, and stops at the first
// difference, so at most one of them is reported. Field lists that differ only in case, such as
// "Id" and "ID", give iesCaseDiffers; any other difference gives iesDifferent.
void CompareConstraintFields(const TQVSQLConstraint* p_oC1, const TQVSQLConstraint* p_oC2, WideString& p_wsText,
                             TItemEqualStatus& p_kStatus, bool p_bFileGroupsInCompare) {
    WideString p1 = p_oC1->PrimaryFieldsToWideString(true, true);
    WideString p2 = p_oC2->PrimaryFieldsToWideString(true, true);
    if (p1 != p2) {
        KeepWorseStatus(p_kStatus, SameText(p1, p2) ? iesCaseDiffers : iesDifferent);
        AddCompareTextLine(p_wsText, FormatWide(u"Constraint primary fields in %s are \"%s\", and \"%s\" in %s",
                                                {Src(), p1, p2, Tgt()}));
        return;
    }
    WideString f1 = JoinWithCommas(p_oC1->ForeignFieldNames());
    WideString f2 = JoinWithCommas(p_oC2->ForeignFieldNames());
    if (f1 != f2) {
        KeepWorseStatus(p_kStatus, SameText(f1, f2) ? iesCaseDiffers : iesDifferent);
        AddCompareTextLine(p_wsText, FormatWide(u"Constraint secondary fields in %s are \"%s\", and \"%s\" in %s",
                                                {Src(), f1, f2, Tgt()}));
        return;
    }
    const WideString& dev1 = p_oC1->OnDeviceAsWideString();
    const WideString& dev2 = p_oC2->OnDeviceAsWideString();
    // The device counts only when the file group option is on. Even another device is just
    // equivalent, and a difference in case alone changes the status without adding a line.
    if (!p_bFileGroupsInCompare || dev1 == dev2) return;
    if (!SameText(dev1, dev2)) {
        KeepWorseStatus(p_kStatus, iesEquivalent);
        AddCompareTextLine(p_wsText, FormatWide(u"Device in %s is \"%s\" and \"%s\" in %s", {Src(), dev1, dev2, Tgt()}));
    } else {
        KeepWorseStatus(p_kStatus, iesCaseDiffers);
    }
}

// The same options with the same values in the same order: then every option takes the same
// effect on both sides, without working the effects out.
bool SameOptionLists(const TQVSQLWithOptionList& p_oList1, const TQVSQLWithOptionList& p_oList2) {
    // Order matters, so the same options in another order return false. That does not yet mean a
    // difference: the caller goes on to compare the effective values. The equal counts make it
    // valid to index both lists with i.
    if (p_oList1.Count() != p_oList2.Count()) return false;
    for (int i = 0; i < p_oList1.Count(); ++i)
        if (p_oList1.Item(i).Option() != p_oList2.Item(i).Option() || p_oList1.Item(i).Value() != p_oList2.Item(i).Value())
            return false;
    return true;
}

}  // namespace

bool ConstraintStateDiffers(const TQVSQLConstraint* p_oConstraint1, const TQVSQLConstraint* p_oConstraint2) {
    // Only foreign keys and checks can be disabled as constraints in SQL Server, so other types
    // never differ in state. The types must also be the same, as a change of type is reported as a
    // difference of its own.
    const TQVSQLConstraintType kType = p_oConstraint1->ConstraintType();
    return (kType == dbctForeignKey || kType == dbctCheck) && kType == p_oConstraint2->ConstraintType() &&
           p_oConstraint1->Disabled() != p_oConstraint2->Disabled();
}

TItemEqualStatus CompareConstraint(const TQVSQLConstraint* p_oConstraint1, const TQVSQLConstraint* p_oConstraint2,
                                   WideString& p_wsText, const TSourceTargetName& p_oNames, bool p_bIgnoreCCParens,
                                   bool p_bParseCompare, bool& p_bError, WideString& p_wsErrorMessage,
                                   bool p_bWithState) {
    const TQVSQLConstraint* c1 = p_oConstraint1;
    const TQVSQLConstraint* c2 = p_oConstraint2;
    // The outputs are reset first because the text is built up line by line and the check
    // comparison leaves p_bError untouched on some paths. Each difference then goes through
    // KeepWorseStatus, so one pair can collect several lines but ends with one status.
    p_wsText.clear();
    p_bError = false;
    TItemEqualStatus kStatus = iesEqual;

    const TQVCompareOptions& oOptions = p_oNames.Options();
    if (!oOptions.m_bIgnoreSimpleConstraintDiffs) {
        // Identical option lists have identical effects, so the effective values are worked out
        // only when the lists differ. Lists that are written differently but have the same effect
        // are not reported.
        if (!SameOptionLists(c1->OptionList(), c2->OptionList()) &&
            c1->GetEffectiveBoolWithOptions() != c2->GetEffectiveBoolWithOptions()) {
            KeepWorseStatus(kStatus, iesEquivalent);
            AddCompareTextLine(p_wsText, FormatWide(u"Options are \"%s\" in %s and \"%s\" in %s",
                                                    {c1->WithOptionsForDisplay(), Src(), c2->WithOptionsForDisplay(), Tgt()}));
        } else if (c1->HasFillFactor() != c2->HasFillFactor() ||
                   (c1->HasFillFactor() && c1->FillFactor() != c2->FillFactor())) {
            // Reached only when the options show no effective difference. A fill factor given on
            // one side only counts as a difference, and the values are compared when both sides
            // have one; no line is added.
            KeepWorseStatus(kStatus, iesEquivalent);
        }
    }
    if (c1->ForReplication() != c2->ForReplication()) {
        KeepWorseStatus(kStatus, iesEquivalent);
        AddCompareTextLine(p_wsText,
                           FormatWide(u"Replication option is \"%s\" in %s and \"%s\" in %s",
                                      {c1->ReplicationOptionForDisplay(), Src(), c2->ReplicationOptionForDisplay(), Tgt()}));
    }
    // Switched off, the server checks no row against it: a change the script makes.
    if (p_bWithState && ConstraintStateDiffers(c1, c2)) {
        KeepWorseStatus(kStatus, iesDifferent);
        AddCompareTextLine(p_wsText, FormatWide(u"Constraint is %s in %s and %s in %s",
                                                {c1->Disabled() ? u"disabled" : u"enabled", Src(),
                                                 c2->Disabled() ? u"disabled" : u"enabled", Tgt()}));
    }
    // Match pairs names ignoring case, so for its pairs an exact mismatch can only be one of
    // letter case.
    if (c1->NameAsWideString() != c2->NameAsWideString()) {
        KeepWorseStatus(kStatus, iesCaseDiffers);
        AddCompareTextLine(p_wsText, FormatWide(u"Constraint name is \"%s\" in %s and \"%s\" in %s",
                                                {c1->NameAsWideString(), Src(), c2->NameAsWideString(), Tgt()}));
    }
    if (c1->Clustered() != c2->Clustered()) {
        KeepWorseStatus(kStatus, iesDifferent);
        AddCompareTextLine(p_wsText, FormatWide(c1->Clustered() ? u"Constraint is clustered in %s and not clustered in %s"
                                                                : u"Constraint is not clustered in %s and clustered in %s",
                                                {Src(), Tgt()}));
    }
    if (c1->Hash() != c2->Hash()) {
        KeepWorseStatus(kStatus, iesDifferent);
        AddCompareTextLine(p_wsText, FormatWide(c1->Hash() ? u"Constraint is a hash index in %s and not in %s"
                                                           : u"Constraint is not a hash index in %s but is in %s",
                                                {Src(), Tgt()}));
    }
    if (!SameText(c1->OtherWithOptions(), c2->OtherWithOptions())) {
        KeepWorseStatus(kStatus, iesEquivalent);
        AddCompareTextLine(p_wsText, FormatWide(u"Options are \"%s\" in %s and \"%s\" in %s",
                                                {c1->OtherWithOptions(), Src(), c2->OtherWithOptions(), Tgt()}));
    }
    if (c1->Unique() != c2->Unique()) {
        KeepWorseStatus(kStatus, iesDifferent);
        AddCompareTextLine(p_wsText, FormatWide(c1->Unique() ? u"Constraint is unique in %s and not unique in %s"
                                                             : u"Constraint is not unique in %s and unique in %s",
                                                {Src(), Tgt()}));
    }
    if (c1->ConstraintType() == c2->ConstraintType()) {
        // Identical texts skip the whole definition check, parser included; only checks carry a
        // definition that is compared here.
        if (c1->ConstraintType() == dbctCheck && c1->DefTextAsWideString() != c2->DefTextAsWideString())
            CompareCheckDefinitions(c1, c2, p_wsText, kStatus, p_bIgnoreCCParens, p_bParseCompare, p_bError,
                                    p_wsErrorMessage);
        if (c1->Unique() != c2->Unique()) {
            KeepWorseStatus(kStatus, iesDifferent);
            AddCompareTextLine(p_wsText,
                               FormatWide(c1->Unique() ? u"Constraint \"%s\" is unique in %s and not unique in %s"
                                                       : u"Constraint \"%s\" is not unique in %s, but it is unique in %s",
                                          {c1->NameAsWideString(), Src(), Tgt()}));
        } else {
            // Fields and device are compared only when both sides agree on uniqueness.
            CompareConstraintFields(c1, c2, p_wsText, kStatus, oOptions.m_bFileGroupsInCompare);
        }
        // An index's INCLUDE columns and its filter, which the index is created again with.
        if (!c1->IncludeFieldsEqual(c2)) {
            KeepWorseStatus(kStatus, iesDifferent);
            AddCompareTextLine(p_wsText, FormatWide(u"Included columns in %s are \"%s\", and \"%s\" in %s",
                                                    {Src(), c1->IncludeFieldsToWideString(nullptr, false),
                                                     c2->IncludeFieldsToWideString(nullptr, false), Tgt()}));
        }
        // Uses the clause comparison, so a filter that differs only in letter case or in blanks
        // beside parentheses and equals signs, like "(Status = 1)" and "(status=1)", is no
        // difference.
        if (!SameClauseText(c1->FilterText(), c2->FilterText())) {
            KeepWorseStatus(kStatus, iesDifferent);
            AddCompareTextLine(p_wsText, FormatWide(u"Index filter in %s is \"%s\", and \"%s\" in %s",
                                                    {Src(), c1->FilterText(), c2->FilterText(), Tgt()}));
        }
        if (c1->ConstraintType() == dbctForeignKey &&
            (c1->OnDeleteCascadeAction() != c2->OnDeleteCascadeAction() ||
             c1->OnUpdateCascadeAction() != c2->OnUpdateCascadeAction())) {
            KeepWorseStatus(kStatus, iesDifferent);
            AddCompareTextLine(p_wsText, FormatWide(u"FK cascade options in %s are \"%s\", and \"%s\" in %s",
                                                    {Src(), c1->CascadeOptionsForDisplay(), c2->CascadeOptionsForDisplay(), Tgt()}));
        }
    } else {
        // With different types the definition, fields, filter and cascade options are not compared
        // at all: the type line stands for them.
        KeepWorseStatus(kStatus, iesDifferent);
        AddCompareTextLine(p_wsText, FormatWide(u"Constraint type in %s is \"%s\", and is \"%s\" in %s",
                                                {Src(), ConstraintTypeToString(c1->ConstraintType()),
                                                 ConstraintTypeToString(c2->ConstraintType()), Tgt()}));
    }
    // Runs after both branches, so extended properties are compared even for constraints of
    // different types, and their lines come last in the text.
    CompareExtendedProperties(c1, c2, p_wsText, kStatus);
    return kStatus;
}

}  // namespace qv
