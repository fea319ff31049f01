// SQL Server versions and version lists: see MSSQLVersions.h.
#include "MSSQLVersions.h"

#include <algorithm>

#include "QVCommonExceptions.h"

namespace qv {

namespace {

// Turns versions into text and back, and keeps ordered lists of them. The table holds each legacy
// value's text at the index of its ordinal, so ToString indexes it directly and FromString
// searches it; its order and length must follow TLegacyMSSQLVersion. Constructors and + add
// through Append, which skips an entry already present, while - and the list's FromString change
// m_akSet directly and must then set m_iCount again. The operators take the left list by value, so
// the caller's list stays as it was.
constexpr const char16_t* c_awsLegacyNames[] = {
    u"svUnknown",
    u"svNone",
    u"sv65",
    u"sv70",
    u"sv2000",
    u"sv2005",
};

}  // namespace

TMSSQLVersion::TMSSQLVersion(TLegacyMSSQLVersion p_kLegacyVer)
    : m_bLegacy(true), m_kLegacyVer(p_kLegacyVer) {}

TMSSQLVersion::TMSSQLVersion(WideString p_wsNewVer)
    : m_bLegacy(false), m_kLegacyVer(svNone), m_wsNewVer(std::move(p_wsNewVer)) {}

bool operator==(const TMSSQLVersion& p_kVal1, const TMSSQLVersion& p_kVal2) {
    // The form counts before the content: a version built directly from the text "sv2000" is named
    // and differs from the legacy sv2000, although ToString gives "sv2000" for both.
    if (p_kVal1.m_bLegacy != p_kVal2.m_bLegacy) return false;
    if (p_kVal1.m_bLegacy) return p_kVal1.m_kLegacyVer == p_kVal2.m_kLegacyVer;
    return p_kVal1.m_wsNewVer == p_kVal2.m_wsNewVer;
}

WideString TMSSQLVersion::ToString() const {
    if (!m_bLegacy) return m_wsNewVer;
    return c_awsLegacyNames[m_kLegacyVer];
}

void TMSSQLVersion::FromString(WideStringView p_wsValue) {
    // The bound is the last enumerator, so a value added after sv2005OrNewer needs both a new
    // table entry and a new bound here.
    for (int i = svUnknown; i <= sv2005OrNewer; ++i) {
        if (p_wsValue == c_awsLegacyNames[i]) {
            *this = TMSSQLVersion(static_cast<TLegacyMSSQLVersion>(i));
            return;
        }
    }
    *this = TMSSQLVersion(WideString(p_wsValue));
}

TMSSQLVersions::TMSSQLVersions(const TLegacyMSSQLVersions& p_akLegacyVer) {
    for (TLegacyMSSQLVersion k : p_akLegacyVer.Members()) Append(k);
}

TMSSQLVersions::TMSSQLVersions(const WideString& p_wsVersion) { Append(p_wsVersion); }

void TMSSQLVersions::Append(const TMSSQLVersion& p_kVersion) {
    // A repeated version keeps its first position; the search is linear.
    if (Contains(p_kVersion)) return;
    m_akSet.push_back(p_kVersion);
    m_iCount = static_cast<std::int32_t>(m_akSet.size());
}

TMSSQLVersions operator+(TMSSQLVersions p_oList, const TMSSQLVersions& p_oOther) {
    for (const TMSSQLVersion& k : p_oOther.m_akSet) p_oList.Append(k);
    return p_oList;
}

TMSSQLVersions operator+(TMSSQLVersions p_oList, const TLegacyMSSQLVersions& p_akSet) {
    for (TLegacyMSSQLVersion k : p_akSet.Members()) p_oList.Append(k);
    return p_oList;
}

TMSSQLVersions operator+(TMSSQLVersions p_oList, const TMSSQLVersion& p_kVersion) {
    p_oList.Append(p_kVersion);
    return p_oList;
}

TMSSQLVersions operator+(TMSSQLVersions p_oList, const WideString& p_wsVersion) {
    p_oList.Append(TMSSQLVersion(p_wsVersion));
    return p_oList;
}

TMSSQLVersions operator-(TMSSQLVersions p_oList, const TLegacyMSSQLVersions& p_akSet) {
    // The IsLegacy test comes first because a named version also carries a legacy field (svNone),
    // which would otherwise match a set holding svNone.
    std::erase_if(p_oList.m_akSet, [&](const TMSSQLVersion& k) {
        return k.IsLegacy() && p_akSet.Contains(k.LegacyValue());
    });
    p_oList.m_iCount = static_cast<std::int32_t>(p_oList.m_akSet.size());
    return p_oList;
}

TMSSQLVersions operator-(TMSSQLVersions p_oList, const WideString& p_wsVersion) {
    // The text is made a named version without FromString, so "sv2000" here leaves a legacy sv2000
    // entry in place.
    std::erase(p_oList.m_akSet, TMSSQLVersion(p_wsVersion));
    p_oList.m_iCount = static_cast<std::int32_t>(p_oList.m_akSet.size());
    return p_oList;
}

bool TMSSQLVersions::Contains(TLegacyMSSQLVersion p_kVersion) const {
    return Contains(TMSSQLVersion(p_kVersion));
}

bool TMSSQLVersions::Contains(const TMSSQLVersion& p_kVersion) const {
    return std::find(m_akSet.begin(), m_akSet.end(), p_kVersion) != m_akSet.end();
}

const TMSSQLVersion& TMSSQLVersions::Item(std::int32_t p_iIndex) const {
    // The message gets the highest valid index, which is -1 for an empty list.
    if (p_iIndex < 0 || p_iIndex >= m_iCount)
        throw EQVIndexOutOfBounds(IndexOutOfBoundsText(p_iIndex, m_iCount - 1));
    return m_akSet[static_cast<std::size_t>(p_iIndex)];
}

WideString TMSSQLVersions::ToString() const {
    WideString result;
    for (std::size_t i = 0; i < m_akSet.size(); ++i) {
        if (i > 0) result += u';';
        result += m_akSet[i].ToString();
    }
    return result;
}

// A text of blanks only gives the empty list; otherwise every ";" cuts, the pieces are not
// trimmed and each one (the last too, even when empty) becomes an entry. No duplicate check:
// the text comes from ToString or from the access layer, which hold none.
void TMSSQLVersions::FromString(WideStringView p_wsText) {
    m_akSet.clear();
    m_iCount = 0;
    if (TrimWide(p_wsText).empty()) return;
    std::size_t start = 0;
    for (;;) {
        std::size_t sep = p_wsText.find(u';', start);
        TMSSQLVersion version;
        // Each piece goes through the single version's FromString: "sv70;;X" gives the legacy
        // sv70, a version with an empty name and the named version X.
        version.FromString(p_wsText.substr(start, sep == WideStringView::npos ? WideStringView::npos
                                                                              : sep - start));
        m_akSet.push_back(version);
        if (sep == WideStringView::npos) break;
        start = sep + 1;
    }
    m_iCount = static_cast<std::int32_t>(m_akSet.size());
}

}  // namespace qv
