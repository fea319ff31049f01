// Lookups by name over one owned object list in constant time: a map from the hash of the
// folded name to the positions of the objects that carry it, kept beside the list and brought
// up to date on each lookup. Results are those of a walk over the list from its start.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "QVKRV_DBObjects_Names.h"

namespace qv {

// The list may only grow between lookups; when it shrinks, or a name the index holds changes
// or is freed (TQVSQLObjectName::IndexedNameChanges), the index is built again. Objects
// without a name, or whose name compares in a way of its own (a column name), are tried one
// by one on every lookup.
class TQVNameIndex {
public:
    TQVNameIndex() = default;
    // A copy (of a copied database) starts empty and fills on its first lookup.
    TQVNameIndex(const TQVNameIndex&) {}
    TQVNameIndex& operator=(const TQVNameIndex&) = delete;

    // The first object whose name Equals p_oName (the call made on the listed object's name);
    // with p_bExactCase its simple name, or else its object part, must also be exactly equal.
    template <class T>
    T* FindEqual(const std::vector<std::unique_ptr<T>>& p_oList, const TQVSQLObjectName* p_oName,
                 bool p_bExactCase = false) const {
        if (p_oName == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> oLock(m_oMutex);
        Update(p_oList);
        auto bMatches = [&](std::uint32_t i) {
            const TQVSQLObjectName* oName = p_oList[i]->Name();
            return oName != nullptr && oName->Equals(p_oName) && (!p_bExactCase || SameCase(*oName, *p_oName));
        };
        std::uint32_t iBest = FirstMatch(m_aiUnkeyed, c_iNone, bMatches);
        if (!p_oName->SimpleNameAsWideString().empty())
            iBest = FirstMatchOfKey(u'S', p_oName->SimpleNameAsWideString(), iBest, bMatches);
        iBest = FirstMatchOfKey(u'O', p_oName->ObjectNameAsWideString(), iBest, bMatches);
        return iBest != c_iNone ? p_oList[iBest].get() : nullptr;
    }

    // The first object whose name's object part equals p_wsName ignoring case (exactly with
    // p_bExactCase).
    template <class T>
    T* FindObjectPart(const std::vector<std::unique_ptr<T>>& p_oList, const WideString& p_wsName,
                      bool p_bExactCase = false) const {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        Update(p_oList);
        auto bMatches = [&](std::uint32_t i) {
            const TQVSQLObjectName* oName = p_oList[i]->Name();
            return oName != nullptr && (p_bExactCase ? oName->ObjectNameAsWideString() == p_wsName
                                                     : SameText(oName->ObjectNameAsWideString(), p_wsName));
        };
        std::uint32_t iBest = FirstMatch(m_aiUnkeyed, c_iNone, bMatches);
        iBest = FirstMatchOfKey(u'P', p_wsName, iBest, bMatches);
        return iBest != c_iNone ? p_oList[iBest].get() : nullptr;
    }

private:
    static constexpr std::uint32_t c_iNone = UINT32_MAX;

    // Whether the parts Equals compares (p_oListed's simple names when it has one, else the
    // object parts) also agree in letter case.
    static bool SameCase(const TQVSQLObjectName& p_oListed, const TQVSQLObjectName& p_oName) {
        if (!p_oListed.SimpleNameAsWideString().empty())
            return p_oListed.SimpleNameAsWideString() == p_oName.SimpleNameAsWideString();
        return p_oListed.ObjectNameAsWideString() == p_oName.ObjectNameAsWideString();
    }
    using TPositions = std::vector<std::uint32_t>;

    template <class T>
    void Update(const std::vector<std::unique_ptr<T>>& p_oList) const {
        const std::uint64_t iChanges = TQVSQLObjectName::IndexedNameChanges();
        if (iChanges != m_iChanges || p_oList.size() < m_iIndexed) {
            m_oKeys.clear();
            m_aiUnkeyed.clear();
            m_iIndexed = 0;
            m_iChanges = iChanges;
        }
        for (; m_iIndexed < p_oList.size(); ++m_iIndexed)
            Add(static_cast<std::uint32_t>(m_iIndexed), p_oList[m_iIndexed] ? p_oList[m_iIndexed]->Name() : nullptr);
    }

    void Add(std::uint32_t p_iPosition, const TQVSQLObjectName* p_oName) const;
    // The hash of the kind and the folded name: the map holds hashes only, so every
    // candidate is checked against the name itself.
    std::size_t KeyHash(char16_t p_cKind, const WideString& p_wsName) const;

    // The lowest position of p_aiPositions (ascending) below p_iBest that matches, else p_iBest.
    template <class TMatch>
    static std::uint32_t FirstMatch(const TPositions& p_aiPositions, std::uint32_t p_iBest, TMatch& p_bMatches) {
        for (std::uint32_t i : p_aiPositions) {
            if (i >= p_iBest)
                break;
            if (p_bMatches(i))
                return i;
        }
        return p_iBest;
    }

    // The lowest position under the key below p_iBest that matches, else p_iBest.
    template <class TMatch>
    std::uint32_t FirstMatchOfKey(char16_t p_cKind, const WideString& p_wsName, std::uint32_t p_iBest,
                                  TMatch& p_bMatches) const {
        auto [it, itEnd] = m_oKeys.equal_range(KeyHash(p_cKind, p_wsName));
        for (; it != itEnd; ++it)
            if (it->second < p_iBest && p_bMatches(it->second))
                p_iBest = it->second;
        return p_iBest;
    }

    mutable std::mutex m_oMutex;
    mutable std::unordered_multimap<std::size_t, std::uint32_t> m_oKeys;
    mutable TPositions m_aiUnkeyed;
    mutable std::size_t m_iIndexed = 0;
    mutable std::uint64_t m_iChanges = 0;
    mutable WideString m_wsFolded;
};

}  // namespace qv
