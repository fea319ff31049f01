// SQL Server versions: the old releases as a fixed enumeration, newer ones by the name the
// SQL Server access layer reports. TMSSQLVersion is one version, TMSSQLVersions an ordered
// list without duplicates; both are plain values (copies share nothing).
#pragma once
#include <cstdint>
#include <vector>

#include "QVEnumSet.h"
#include "QVText.h"

namespace qv {

enum TLegacyMSSQLVersion : std::uint8_t {
    svUnknown,
    svNone,
    sv65,
    sv70,
    sv2000,
    sv2005OrNewer,
};
using TLegacyMSSQLVersions = TQVEnumSet<TLegacyMSSQLVersion, sv2005OrNewer + 1>;

// Either a legacy value (m_bLegacy) or a named version (m_wsNewVer); the other field is
// meaningless. A default-made version is the legacy svUnknown.
class TMSSQLVersion {
public:
    TMSSQLVersion() = default;
    TMSSQLVersion(TLegacyMSSQLVersion p_kLegacyVer);  // NOLINT: converts like the enumeration
    TMSSQLVersion(WideString p_wsNewVer);             // NOLINT: a named version
    TMSSQLVersion(const char16_t* p_wsNewVer) : TMSSQLVersion(WideString(p_wsNewVer)) {}

    // Both legacy with the same value, or both named with exactly the same name.
    friend bool operator==(const TMSSQLVersion& p_kVal1, const TMSSQLVersion& p_kVal2);

    bool IsLegacy() const { return m_bLegacy; }
    TLegacyMSSQLVersion LegacyValue() const { return m_kLegacyVer; }
    const WideString& Value() const { return m_wsNewVer; }

    // "svUnknown" .. "sv2000", "sv2005" for sv2005OrNewer; a named version's name.
    WideString ToString() const;
    // The six texts of ToString (exact case) give the legacy values; any other text a
    // named version.
    void FromString(WideStringView p_wsValue);

private:
    bool m_bLegacy = true;
    TLegacyMSSQLVersion m_kLegacyVer = svUnknown;
    WideString m_wsNewVer;
};

// Insertion-ordered list; no two entries are equal (every adding operation checks first).
class TMSSQLVersions {
public:
    TMSSQLVersions() = default;
    TMSSQLVersions(const TLegacyMSSQLVersions& p_akLegacyVer);  // NOLINT: members in order
    TMSSQLVersions(const WideString& p_wsVersion);              // NOLINT: one named entry

    friend TMSSQLVersions operator+(TMSSQLVersions p_oList, const TMSSQLVersions& p_oOther);
    friend TMSSQLVersions operator+(TMSSQLVersions p_oList, const TLegacyMSSQLVersions& p_akSet);
    friend TMSSQLVersions operator+(TMSSQLVersions p_oList, const TMSSQLVersion& p_kVersion);
    friend TMSSQLVersions operator+(TMSSQLVersions p_oList, const WideString& p_wsVersion);
    // Removes only legacy entries whose value is in the set; named entries stay.
    friend TMSSQLVersions operator-(TMSSQLVersions p_oList, const TLegacyMSSQLVersions& p_akSet);
    // Removes the named entry of that text.
    friend TMSSQLVersions operator-(TMSSQLVersions p_oList, const WideString& p_wsVersion);

    bool Contains(TLegacyMSSQLVersion p_kVersion) const;
    bool Contains(const TMSSQLVersion& p_kVersion) const;
    std::int32_t Count() const { return m_iCount; }
    // The entry at a 0-based index; EQVIndexOutOfBounds outside the list.
    const TMSSQLVersion& Item(std::int32_t p_iIndex) const;

    // Entries' texts joined with ";"; the empty list gives the empty text.
    WideString ToString() const;
    // Replaces the content by the pieces of a ";"-separated text (see the .cpp).
    void FromString(WideStringView p_wsText);

private:
    void Append(const TMSSQLVersion& p_kVersion);

    std::vector<TMSSQLVersion> m_akSet;
    std::int32_t m_iCount = 0;  // always the size of m_akSet
};

}  // namespace qv
