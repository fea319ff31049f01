// Change scripts of a comparison's pairs: one object, one category, or the full script.
//
// Objects depend on each other (tables on user types, schemas and functions; rules and
// defaults are bound to columns; views and triggers on tables; foreign keys of one table on
// the keys of another), so a category's script and the full script are not the plain
// concatenation of object scripts: tables and views go in dependency order, foreign keys
// and triggers around rebuilt tables are dropped and re-created, and the full script places
// the phases of each kind (drops, creates, alters, unbinding, binding) around the tables.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "QVKRV_Classes.h"
#include "QVKRV_Classes2.h"
#include "QVKRV_SQLScripter.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

class TQVDependentsIndex;

// One entry of a comparison as it is listed: a compared pair (the source's and the target's
// operation with their status: created, dropped, altered or equal) or, without one, a heading
// or a statement kept as written; below a category or a heading, its entries in order. The
// comparison itself is the top entry, its categories below it. Entries live in the block of
// their TQVComparedEntries, each one's entries side by side: an entry is three words, found
// from its parent without a pointer of its own.
class TQVComparedEntry {
public:
    TQVComparedEntry() = default;
    TQVComparedEntry(const TQVComparedEntry&) = delete;
    TQVComparedEntry& operator=(const TQVComparedEntry&) = delete;

    TTreeViewCompareResultData* Data() const { return m_pData; }
    const WideString& Text() const { return m_pCaption ? *m_pCaption : s_wsNone; }
    // A statement kept as written that the target holds alike.
    bool SameOnBothSides() const { return (m_iCountAndSame & 1u) != 0; }
    int Count() const { return static_cast<int>(m_iCountAndSame >> 1); }
    // std::out_of_range for an index outside 0 .. Count() - 1.
    const TQVComparedEntry* Item(int p_iIndex) const {
        if (p_iIndex < 0 || p_iIndex >= Count()) ItemOutOfRange();
        return this + m_iFirstChild + p_iIndex;
    }

private:
    friend class TQVComparedEntries;
    [[noreturn]] static void ItemOutOfRange();

    TTreeViewCompareResultData* m_pData = nullptr;
    const WideString* m_pCaption = nullptr;  // not owned
    // The first of its entries, counted in entries from this one.
    std::int32_t m_iFirstChild = 0;
    // The number of its entries, shifted left once, and SameOnBothSides in the lowest bit.
    std::uint32_t m_iCountAndSame = 0;

    static inline const WideString s_wsNone;
};
static_assert(sizeof(TQVComparedEntry) <= 3 * sizeof(void*));

// The entries of a comparison (or of one node of it), copied from a tree of nodes that list
// their data, caption, sameness and children as TQVComparedEntry does, down to the objects:
// an object's entry carries none, as nothing below an object takes part on its own. The
// nodes, their records and captions are borrowed, not copied.
class TQVComparedEntries {
public:
    // A top entry without data, caption or entries.
    TQVComparedEntries() : m_iCount(1), m_pEntries(std::make_unique<TQVComparedEntry[]>(1)) {}
    // The top entry is p_pTop's; without one, as above.
    template <class TNode>
    explicit TQVComparedEntries(const TNode* p_pTop) : m_iCount(p_pTop ? CountOf(p_pTop) : 1),
                                                       m_pEntries(std::make_unique<TQVComparedEntry[]>(m_iCount)) {
        if (!p_pTop) return;
        std::size_t iNext = 1;
        Fill(0, p_pTop, iNext);
    }

    const TQVComparedEntry& Top() const { return m_pEntries[0]; }

private:
    template <class TNode>
    static bool CarriesEntries(const TNode* p_pNode) {
        return !(p_pNode->Data() && p_pNode->Data()->NodeLevel() == nlObject);
    }
    template <class TNode>
    static std::size_t CountOf(const TNode* p_pNode) {
        std::size_t n = 1;
        if (CarriesEntries(p_pNode))
            for (int i = 0; i < p_pNode->Count(); ++i) n += CountOf(p_pNode->Item(i));
        return n;
    }
    // Entry p_iAt takes p_pNode, its entries the next free places from p_iNext on, then
    // theirs after them.
    template <class TNode>
    void Fill(std::size_t p_iAt, const TNode* p_pNode, std::size_t& p_iNext) {
        TQVComparedEntry& oEntry = m_pEntries[p_iAt];
        oEntry.m_pData = p_pNode->Data();
        oEntry.m_pCaption = &p_pNode->Text();
        oEntry.m_iCountAndSame = p_pNode->SameOnBothSides() ? 1u : 0u;
        if (!CarriesEntries(p_pNode) || p_pNode->Count() == 0) return;
        const auto iCount = static_cast<std::size_t>(p_pNode->Count());
        const std::size_t iFirst = p_iNext;
        p_iNext += iCount;
        oEntry.m_iFirstChild = static_cast<std::int32_t>(iFirst - p_iAt);
        oEntry.m_iCountAndSame |= static_cast<std::uint32_t>(iCount << 1);
        for (std::size_t i = 0; i < iCount; ++i) Fill(iFirst + i, p_pNode->Item(static_cast<int>(i)), p_iNext);
    }

    std::size_t m_iCount;
    std::unique_ptr<TQVComparedEntry[]> m_pEntries;
};

// What the change scripts of a comparison need besides its pairs: the two compared
// structures and the names with the settings the engine writes by (none owned).
struct TQVNodeScriptContext {
    TDBStructure& m_oSourceDB;
    TDBStructure& m_oTargetDB;
    const TSourceTargetName& m_oNames;
};

// The pair takes part in a change script: its status is neither equal nor made equal, and
// both sides were read whole.
bool PairTakesPart(const TTreeViewCompareResultData* p_pData);

// Any child with data that takes part, or a child without data that has such a child itself
// (of a compared entry, or of any node that lists its children alike).
template <class TNode>
bool ChildNodesDiffer(const TNode* p_pNode) {
    for (int i = 0; p_pNode && i < p_pNode->Count(); ++i) {
        const TNode* pChild = p_pNode->Item(i);
        if (pChild->Data() ? PairTakesPart(pChild->Data()) : ChildNodesDiffer(pChild)) return true;
    }
    return false;
}

// The child of the top entry whose data has the node type; null when none.
template <class TNode>
auto CategoryOf(const TNode* p_pTop, TQVKVNodeType p_kType) -> decltype(p_pTop->Item(0)) {
    for (int i = 0; p_pTop && i < p_pTop->Count(); ++i)
        if (p_pTop->Item(i)->Data() && p_pTop->Item(i)->Data()->NodeType() == p_kType) return p_pTop->Item(i);
    return nullptr;
}
// Within that category the last child whose caption (trimmed, ignoring case) is the object's
// name without owner or its full name; null when none.
template <class TNode>
auto ObjectOfCategory(const TNode* p_pTop, TQVKVNodeType p_kType, const TQVSQLObjectName& p_oName)
    -> decltype(p_pTop->Item(0)) {
    const auto pCategory = CategoryOf(p_pTop, p_kType);
    const WideString wsShort = UpperCase(TrimWide(p_oName.ObjectNameAsWideString()));
    const WideString wsFull = UpperCase(TrimWide(p_oName.AsFullObjectNameWide()));
    decltype(p_pTop->Item(0)) pFound = nullptr;
    for (int i = 0; pCategory && i < pCategory->Count(); ++i) {
        const WideString wsCaption = UpperCase(TrimWide(pCategory->Item(i)->Text()));
        if (wsCaption == wsShort || wsCaption == wsFull) pFound = pCategory->Item(i);
    }
    return pFound;
}

// Full names of the TABLES (or VIEWS) entries that take part, each before the tables (views)
// that depend on it. Without p_bTargetOnly: the pairs with a source, by the source database;
// with it: the pairs without one, by the target database. A dependent that does not take
// part is listed too.
// p_pDependents, when given, is the index of that database (made here otherwise).
void GetTablesInDependencyOrder(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                                TQVStringList& p_oNames, bool p_bTargetOnly,
                                const TQVDependentsIndex* p_pDependents = nullptr);
void GetViewsInDependencyOrder(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                               TQVStringList& p_oNames, bool p_bTargetOnly,
                               const TQVDependentsIndex* p_pDependents = nullptr);
// The same names appended to a vector, each the one text the order made of it.
void GetTablesInDependencyOrder(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                                std::vector<WideString>& p_aNames, bool p_bTargetOnly,
                                const TQVDependentsIndex* p_pDependents = nullptr);
void GetViewsInDependencyOrder(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                               std::vector<WideString>& p_aNames, bool p_bTargetOnly,
                               const TQVDependentsIndex* p_pDependents = nullptr);

// The five phases of one category's objects, each list cleared first: A drops, P
// create-bindings, Q drop-bindings, R alters, T creates. FUNCTIONS takes its objects by
// upper-cased full name and only those in the include list and not in the exclude list (each
// when given). For TRIGGERS, the entry of a trigger in p_pSkippedTriggers is left out (the
// rebuild of its table creates it). Other node types raise the internal error.
struct TQVCategoryPhases {
    TQVSQLStatements A, P, Q, R, T;
    // A in two parts: the drops of objects the source has too (T re-creates them), and the
    // drops of objects only the target has.
    TQVSQLStatements m_oDropsOfChanged, m_oDropsOfTargetOnly;
};
void GetDropCreateScriptsForNode(const TQVComparedEntry* p_pCategory, const TQVNodeScriptContext& p_oContext,
                                 const TQVStringList* p_pFunctionExclude, const TQVStringList* p_pFunctionInclude,
                                 TQVCategoryPhases& p_oPhases,
                                 const std::vector<TQVSQLTrigger*>* p_pSkippedTriggers = nullptr);

// The statements that make the target like the source for the entry of the comparison
// (cleared first). Object entries are scripted whatever their status; category entries
// script their pairs that take part; the FULL SCRIPT entry gives the full script. Entries
// without data, UNSUPPORTED and UNKNOWN give nothing. With case-sensitive names, pairs whose
// names differ only in letter case raise an Exception naming them; cancelling the working
// defaults raises EAbort.
void GetChangeScript(const TQVComparedEntry& p_oComparison, const TQVComparedEntry* p_pEntry,
                     const TQVNodeScriptContext& p_oContext, TSQLScripter* p_pScripter, bool p_bDoNotPreserveData,
                     TQVSQLStatements& p_oStatements, bool& p_bConvertWarning);
// GetChangeScript in its two steps, so that a caller gives back the comparison's entries
// before the second, where the script is at its largest: the statements in the order of
// kinds and phases, then OrderChangeScript puts them in the order of what each object
// references.
void GetChangeScriptInPhaseOrder(const TQVComparedEntry& p_oComparison, const TQVComparedEntry* p_pEntry,
                                 const TQVNodeScriptContext& p_oContext, TSQLScripter* p_pScripter,
                                 bool p_bDoNotPreserveData, TQVSQLStatements& p_oStatements, bool& p_bConvertWarning);
void OrderChangeScript(TQVSQLStatements& p_oStatements, const TQVNodeScriptContext& p_oContext,
                       TSQLScripter* p_pScripter);

// What the change script of an entry leaves out, each as one line for the script's head and
// the run's messages: objects either side did not read whole (the change is then not whole),
// and for the full script the source's statements it does not carry (CREATE DATABASE, USE,
// sqlcmd lines, a kind no change script writes), which are never run.
struct TQVScriptLeftOut {
    std::vector<WideString> m_aObjects;
    std::vector<WideString> m_aStatements;
    // Each line as a "-- " comment, then an empty line; empty when nothing is left out.
    WideString Head() const;
};
// With the target, a sequence whose change no statement makes counts with the objects.
TQVScriptLeftOut ScriptLeftOut(const TQVComparedEntry& p_oComparison, const TQVComparedEntry* p_pEntry,
                               const TDBStructure& p_oSource, const TDBStructure* p_pTarget = nullptr);

}  // namespace qv
