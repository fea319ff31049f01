// The order of a whole change script by what each object references. The full script places
// the kinds and phases in a fixed order around the tables; on top of it, nothing may be
// dropped while an object that references it still stands, and nothing created before an
// object it needs (a view over a function, a trigger on a table, a table whose computed
// column calls a function). The statement list is walked group by group: each group is one
// object's script (its drop, its creation, a table's rebuild, a key of another table), and
// what it drops, creates and uses is read from its statements. Groups move only where a
// reference asks for it; all others keep their place.
#pragma once
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QVKRV_Classes.h"
#include "QVKRV_Classes2.h"
#include "QVKRV_SQLScripter.h"
#include "QVText.h"

namespace qv {

// An object's key: "SCHEMA.NAME" upper-cased, the schema dbo when the name has none.
WideString ObjectReferenceKey(const WideString& p_wsOwner, const WideString& p_wsName);

// Keys, each held once with a number (0, 1, ... in the order first inserted): their texts
// in one block, and an open-addressing table of their hashes, so that a key is found by
// its text without a string built for it, and held elsewhere as its number. Every table
// hashes a key alike (HashOf), and keeps each key's hash: a key of one table is looked up in
// another, and a key whose hash was made while its name was read is looked up, without
// hashing it again.
class TQVKeyTable {
public:
    // The hash of a key's characters.
    static std::uint32_t HashOf(WideStringView p_wsKey);
    // The number of the key, -1 when it is not in the table; p_iHash is HashOf(p_wsKey).
    std::int32_t Find(WideStringView p_wsKey) const { return Find(p_wsKey, HashOf(p_wsKey)); }
    std::int32_t Find(WideStringView p_wsKey, std::uint32_t p_iHash) const;
    // The number of the key, which is added when it is not in the table yet.
    std::int32_t Insert(WideStringView p_wsKey) { return Insert(p_wsKey, HashOf(p_wsKey)); }
    std::int32_t Insert(WideStringView p_wsKey, std::uint32_t p_iHash);
    // HashOf(Key(p_iId)), as it was made when the key was added.
    std::uint32_t Hash(std::int32_t p_iId) const { return m_aHashes[static_cast<std::size_t>(p_iId)]; }
    // The key of that number; a view that stays valid only until the next key is added.
    WideStringView Key(std::int32_t p_iId) const {
        const auto k = static_cast<std::size_t>(p_iId);
        const std::size_t iStart = k == 0 ? 0 : m_aEnds[k - 1];
        return {m_aText.data() + iStart, m_aEnds[k] - iStart};
    }
    std::size_t Count() const { return m_aEnds.size(); }
    void Reserve(std::size_t p_iKeys) {
        m_aEnds.reserve(p_iKeys);
        m_aHashes.reserve(p_iKeys);
    }

private:
    // The keys' characters one after the other; key k ends at m_aEnds[k], its hash is
    // m_aHashes[k].
    std::vector<char16_t> m_aText;
    std::vector<std::uint32_t> m_aEnds, m_aHashes;
    // A slot: the key's number (-1: free) and the low bits of its hash, which place it in
    // the table and let a probe read the key only when they match.
    struct TSlot {
        std::int32_t m_iId = -1;
        std::uint32_t m_iHash = 0;
    };
    std::vector<TSlot> m_aSlots;
};

// The objects a side's table, view, function, procedure or trigger references, by key:
// a table the functions its computed columns, checks and defaults call (its foreign keys
// are the tables' own order: the keys are added after the tables); a view the tables, views and functions of its query; a trigger its table;
// and every module the objects its text names. Only objects of the same side are listed,
// never the object itself.
class TQVObjectReferences {
public:
    // The keys an object references, in the order first found: views into the side's keys,
    // by their numbers.
    class TKeys {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = WideStringView;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = WideStringView;
            iterator() = default;
            iterator(const TQVKeyTable* p_pKeys, const std::int32_t* p_pAt) : m_pKeys(p_pKeys), m_pAt(p_pAt) {}
            reference operator*() const { return m_pKeys->Key(*m_pAt); }
            iterator& operator++() {
                ++m_pAt;
                return *this;
            }
            iterator operator++(int) {
                iterator o = *this;
                ++m_pAt;
                return o;
            }
            bool operator==(const iterator& p_o) const { return m_pAt == p_o.m_pAt; }

        private:
            const TQVKeyTable* m_pKeys = nullptr;
            const std::int32_t* m_pAt = nullptr;
        };
        TKeys(const TQVKeyTable* p_pKeys, const std::int32_t* p_pBegin, const std::int32_t* p_pEnd)
            : m_pKeys(p_pKeys), m_pBegin(p_pBegin), m_pEnd(p_pEnd) {}
        iterator begin() const { return {m_pKeys, m_pBegin}; }
        iterator end() const { return {m_pKeys, m_pEnd}; }

    private:
        const TQVKeyTable* m_pKeys;
        const std::int32_t *m_pBegin, *m_pEnd;
    };

    // What each object references is read from p_oDB the first time it is asked for: p_oDB
    // stays as it is while the references are kept. (The references are for one thread.)
    explicit TQVObjectReferences(const TDBStructure& p_oDB) : TQVObjectReferences(p_oDB, nullptr) {}
    // The same, the side's keys numbered in p_pKeys, which must be empty: it keeps them once
    // the references are given back, and may number other keys after them.
    TQVObjectReferences(const TDBStructure& p_oDB, TQVKeyTable* p_pKeys);
    ~TQVObjectReferences();
    TQVObjectReferences(const TQVObjectReferences&) = delete;
    TQVObjectReferences& operator=(const TQVObjectReferences&) = delete;
    // Empty when the key is no object of the side or references nothing.
    std::optional<TKeys> ReferencesOf(WideStringView p_wsKey) const;
    // Views and functions WITH SCHEMABINDING, natively compiled or schema-bound procedures.
    bool SchemaBound(WideStringView p_wsKey) const;
    // Every schema-bound module, each with what it references.
    const std::vector<WideString>& SchemaBoundModules() const { return m_aSchemaBound; }
    // The side's module of that key (view, function, procedure), null when none.
    const TQVSQLBaseObject* Module(WideStringView p_wsKey) const;
    // The procedures and functions with a parameter of a user type or of typed xml.
    const std::vector<WideString>& TypeUsers() const { return m_aTypeUsers; }
    // The keys by their numbers, 0 to KeyCount() - 1: the number of a key (-1 when it is no
    // key of the side) and, by number, what a key references, as ReferencesOf lists them.
    std::size_t KeyCount() const { return m_iKeys; }
    std::int32_t IdOf(WideStringView p_wsKey) const { return Find(p_wsKey); }
    // The same, p_iHash being TQVKeyTable::HashOf(p_wsKey).
    std::int32_t IdOf(WideStringView p_wsKey, std::uint32_t p_iHash) const {
        const std::int32_t iId = m_pKeys->Find(p_wsKey, p_iHash);
        return iId < static_cast<std::int32_t>(m_iKeys) ? iId : -1;
    }
    std::span<const std::int32_t> ReferenceIdsOf(std::int32_t p_iId) const {
        return p_iId < 0 ? std::span<const std::int32_t>() : References(static_cast<std::size_t>(p_iId));
    }

private:
    // The keys of the side's objects, each with a number, so that the names of a text are
    // looked up without building a string for each: the first m_iKeys of a table of its own
    // or of the one it was given.
    std::int32_t Find(WideStringView p_wsKey) const { return IdOf(p_wsKey, TQVKeyTable::HashOf(p_wsKey)); }
    // The references of key k, read when first asked for.
    std::span<const std::int32_t> References(std::size_t p_iKey) const;
    void ReadReferences(std::size_t p_iKey) const;
    std::unique_ptr<TQVKeyTable> m_pOwnKeys;
    TQVKeyTable* m_pKeys = nullptr;
    std::size_t m_iKeys = 0;
    // What the references are read from, and how.
    struct TLazy;
    std::unique_ptr<TLazy> m_pLazy;
    // By key number: the references of key k, their count then as many key numbers from
    // m_aReferences[k] (null: not read yet), views that stay valid while the references are
    // kept.
    mutable std::vector<const std::int32_t*> m_aReferences;
    std::vector<const TQVSQLBaseObject*> m_aModules;
    std::vector<bool> m_aBound;
    std::vector<WideString> m_aSchemaBound;
    std::vector<WideString> m_aTypeUsers;
};

// What one statement drops, creates and uses (keys), read from its text.
struct TQVStatementEffects {
    std::vector<WideString> m_aDrops, m_aCreates, m_aUses;
    std::vector<WideString> m_aAlters;              // modules altered (ALTER VIEW, FUNCTION, ...)
    std::vector<WideString> m_aFullTextIndexDrops;  // tables whose full-text index is dropped
    bool m_bTableDropped = false;                   // a DROP TABLE among them
};
// The statement's text as it is held: the same effects from its narrow and wide forms.
void GetStatementEffects(TQVTextSpan p_oStatement, TQVStatementEffects& p_oEffects);

// Reorders the groups of p_oSQL so that, besides the order they came in, every group that
// creates an object follows the groups that create what it references, and every group
// that drops an object precedes the groups that drop what it referenced. Groups on a cycle
// of references keep the order they came in; a comment in the script names the objects.
// p_pScripter writes the drops and creations of the schema-bound modules that stand on a
// table the script drops or rebuilds: each is dropped before it and, when the source has
// it, created again after it (when the script does neither already). The constraints it adds
// again follow the settings of p_oNames.
void OrderScriptByReferences(TQVSQLStatements& p_oSQL, const TDBStructure& p_oSource, const TDBStructure& p_oTarget,
                             TSQLScripter* p_pScripter, const TSourceTargetName& p_oNames);

}  // namespace qv
