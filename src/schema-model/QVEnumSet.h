// A set of the values of one of the system's enumerations (the version sets, the object-kind
// set, the statement-type set). Members are the ordinals 0 .. N - 1; iteration and every
// listing go in enumeration order, whatever order the members were added in.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qv {

// Always holds: no bit at or above N is ever set, so two sets with the same members
// compare equal.
template <typename E, std::size_t N>
class TQVEnumSet {
public:
    static constexpr std::size_t c_iSize = N;

    constexpr TQVEnumSet() = default;
    constexpr TQVEnumSet(std::initializer_list<E> p_akMembers) {
        for (E k : p_akMembers) Include(k);
    }

    // Every value from p_kFirst to p_kLast, both included.
    static constexpr TQVEnumSet Range(E p_kFirst, E p_kLast) {
        TQVEnumSet result;
        for (std::size_t i = Ord(p_kFirst); i <= Ord(p_kLast) && i < N; ++i)
            result.Include(static_cast<E>(i));
        return result;
    }

    constexpr bool Contains(E p_kValue) const {
        std::size_t i = Ord(p_kValue);
        if (i >= N) return false;
        return (m_aiBits[i / 64] >> (i % 64)) & 1u;
    }
    constexpr TQVEnumSet& Include(E p_kValue) {
        std::size_t i = Ord(p_kValue);
        if (i < N) m_aiBits[i / 64] |= std::uint64_t{1} << (i % 64);
        return *this;
    }
    constexpr TQVEnumSet& Exclude(E p_kValue) {
        std::size_t i = Ord(p_kValue);
        if (i < N) m_aiBits[i / 64] &= ~(std::uint64_t{1} << (i % 64));
        return *this;
    }

    constexpr bool IsEmpty() const {
        for (std::uint64_t w : m_aiBits)
            if (w != 0) return false;
        return true;
    }
    constexpr std::size_t Count() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < N; ++i)
            if (Contains(static_cast<E>(i))) ++n;
        return n;
    }
    // The members in enumeration order.
    std::vector<E> Members() const {
        std::vector<E> result;
        for (std::size_t i = 0; i < N; ++i)
            if (Contains(static_cast<E>(i))) result.push_back(static_cast<E>(i));
        return result;
    }
    // True when every member of p_oOther is a member of this set.
    constexpr bool ContainsAll(const TQVEnumSet& p_oOther) const {
        for (std::size_t w = 0; w < c_iWords; ++w)
            if ((p_oOther.m_aiBits[w] & ~m_aiBits[w]) != 0) return false;
        return true;
    }

    friend constexpr TQVEnumSet operator+(TQVEnumSet a, const TQVEnumSet& b) {
        for (std::size_t w = 0; w < c_iWords; ++w) a.m_aiBits[w] |= b.m_aiBits[w];
        return a;
    }
    friend constexpr TQVEnumSet operator-(TQVEnumSet a, const TQVEnumSet& b) {
        for (std::size_t w = 0; w < c_iWords; ++w) a.m_aiBits[w] &= ~b.m_aiBits[w];
        return a;
    }
    friend constexpr TQVEnumSet operator*(TQVEnumSet a, const TQVEnumSet& b) {
        for (std::size_t w = 0; w < c_iWords; ++w) a.m_aiBits[w] &= b.m_aiBits[w];
        return a;
    }
    TQVEnumSet& operator+=(const TQVEnumSet& b) { return *this = *this + b; }
    TQVEnumSet& operator-=(const TQVEnumSet& b) { return *this = *this - b; }
    constexpr bool operator==(const TQVEnumSet&) const = default;

private:
    static constexpr std::size_t c_iWords = (N + 63) / 64;
    static constexpr std::size_t Ord(E p_kValue) { return static_cast<std::size_t>(p_kValue); }

    std::array<std::uint64_t, c_iWords> m_aiBits{};
};

}  // namespace qv
