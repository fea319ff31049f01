// Roots of the schema model: extended-property holder, extended property texts, simply
// named objects.
#include "QVKRV_BaseDBObjects.h"

#include <algorithm>

#include "QVKRV_DBObjects_Names.h"
#include "QVSQLUtil_Common.h"

namespace qv {

// Must leave by throwing: CopyCreateFrom dereferences its source right after this call, relying on
// the [[noreturn]] declaration.
void RaiseCopyConstructFailure() {
    throw EQVCopyConstructFailure(u"Unable to execute copy constructor with nil object reference");
}

// ---- TQVSQLObjectWithProperties -----------------------------------------------------------

TQVSQLObjectWithProperties::TQVSQLObjectWithProperties() = default;
// Defined here rather than in the header, where TQVSQLExtendedProperty is only forward-declared:
// destroying the owned list needs the complete type.
TQVSQLObjectWithProperties::~TQVSQLObjectWithProperties() = default;

TQVSQLObjectWithProperties::TQVSQLObjectWithProperties(const TQVSQLObjectWithProperties& p_oObj) {
    CopyPropertiesFrom(p_oObj);
}

// Plain new, because the copy constructor is protected and out of reach of std::make_unique.
std::unique_ptr<TQVSQLObjectWithProperties> TQVSQLObjectWithProperties::CopyCreateVirtual() const {
    return std::unique_ptr<TQVSQLObjectWithProperties>(new TQVSQLObjectWithProperties(*this));
}

// One empty list shared by all objects that own none, so reading properties through a const object
// allocates nothing.
const TQVSQLExtendedPropertyList& TQVSQLObjectWithProperties::NoProperties() {
    static const TQVSQLExtendedPropertyList s_oNone;
    return s_oNone;
}

// Appends without clearing, so callers start from an empty list. The const source is read through
// the const PropertyList(), and a source without properties leaves this object's list unallocated.
void TQVSQLObjectWithProperties::CopyPropertiesFrom(const TQVSQLObjectWithProperties& p_oObj) {
    for (const auto& l_oProp : p_oObj.PropertyList())
        PropertyList().push_back(l_oProp->CopyCreate());
}

void TQVSQLObjectWithProperties::Assign(const TQVSQLObjectWithProperties* p_oObj) {
    // Without this exit, self-assignment would free the properties before they could be copied.
    if (p_oObj == this)
        return;
    ClearPropertyList();
    if (p_oObj != nullptr)
        CopyPropertiesFrom(*p_oObj);
}

void TQVSQLObjectWithProperties::AddProperty(std::unique_ptr<TQVSQLExtendedProperty> p_oProperty) {
    if (p_oProperty)
        PropertyList().push_back(std::move(p_oProperty));
}

// Frees the vector itself, not just its items, so a reference obtained earlier from the non-const
// PropertyList() dangles afterwards.
void TQVSQLObjectWithProperties::ClearPropertyList() {
    m_oPropertyList.reset();
}

namespace {
// Each property by its key and value, 'x' and N'x' alike (see ExtendedPropertyArgumentAsUnicode).
std::vector<WideString> SortedPropertyTexts(const TQVSQLExtendedPropertyList& p_oList) {
    std::vector<WideString> l_oTexts;
    l_oTexts.reserve(p_oList.size());
    for (const auto& l_oProp : p_oList)
        l_oTexts.push_back(l_oProp->ToKeyString() + u'\u0001' +
                           ExtendedPropertyArgumentAsUnicode(l_oProp->ValueAsEscaped()));
    // Sorting drops the order but keeps duplicates: a, a, b still differs from a, b, b.
    std::sort(l_oTexts.begin(), l_oTexts.end());
    return l_oTexts;
}
}  // namespace

bool TQVSQLObjectWithProperties::IsPropertyListEqual(const TQVSQLObjectWithProperties* p_oObj) const {
    return p_oObj != nullptr && PropertyListsEqual(PropertyList(), p_oObj->PropertyList());
}

bool PropertyListsEqual(const TQVSQLExtendedPropertyList& p_oList1, const TQVSQLExtendedPropertyList& p_oList2) {
    // The cheap count test comes first, so texts are built and sorted only for lists of equal
    // length. An unallocated list equals an allocated empty one.
    return p_oList1.size() == p_oList2.size() && SortedPropertyTexts(p_oList1) == SortedPropertyTexts(p_oList2);
}

// ---- TQVSQLExtendedPropertyBase ------------------------------------------------------------

std::unique_ptr<TQVSQLExtendedPropertyBase> TQVSQLExtendedPropertyBase::CopyCreateVirtual() const {
    return std::unique_ptr<TQVSQLExtendedPropertyBase>(new TQVSQLExtendedPropertyBase(*this));
}

void TQVSQLExtendedPropertyBase::AssignTexts(const TQVSQLExtendedPropertyBase& p_oProp) {
    m_wsName = p_oProp.m_wsName;
    m_wsValue = p_oProp.m_wsValue;
    m_wsLevel0Type = p_oProp.m_wsLevel0Type;
    m_wsLevel0Name = p_oProp.m_wsLevel0Name;
    m_wsLevel1Type = p_oProp.m_wsLevel1Type;
    m_wsLevel1Name = p_oProp.m_wsLevel1Name;
    m_wsLevel2Type = p_oProp.m_wsLevel2Type;
    m_wsLevel2Name = p_oProp.m_wsLevel2Name;
}

WideString TQVSQLExtendedPropertyBase::NameAsString() const { return UnquoteSQLText(m_wsName); }
WideString TQVSQLExtendedPropertyBase::ValueAsString() const { return UnquoteSQLText(m_wsValue); }
WideString TQVSQLExtendedPropertyBase::Level0TypeAsString() const { return UnquoteSQLText(m_wsLevel0Type); }
WideString TQVSQLExtendedPropertyBase::Level0NameAsString() const { return UnquoteSQLText(m_wsLevel0Name); }
WideString TQVSQLExtendedPropertyBase::Level1TypeAsString() const { return UnquoteSQLText(m_wsLevel1Type); }
WideString TQVSQLExtendedPropertyBase::Level1NameAsString() const { return UnquoteSQLText(m_wsLevel1Name); }
WideString TQVSQLExtendedPropertyBase::Level2TypeAsString() const { return UnquoteSQLText(m_wsLevel2Type); }
WideString TQVSQLExtendedPropertyBase::Level2NameAsString() const { return UnquoteSQLText(m_wsLevel2Name); }

WideString TQVSQLExtendedPropertyBase::ToDisplayString() const {
    const WideString* const l_aTypes[] = {&m_wsLevel0Type, &m_wsLevel1Type, &m_wsLevel2Type};
    const WideString* const l_aNames[] = {&m_wsLevel0Name, &m_wsLevel1Name, &m_wsLevel2Name};
    WideString l_wsTarget;
    for (int l_i = 0; l_i < 3; ++l_i) {
        // A level without a type is skipped but the others keep their own number, so a property
        // with only level 1 set shows Target:[1:type=name].
        if (l_aTypes[l_i]->empty())
            continue;
        if (!l_wsTarget.empty())
            l_wsTarget += u';';
        l_wsTarget += static_cast<char16_t>(u'0' + l_i);
        l_wsTarget += u':' + *l_aTypes[l_i] + u'=' + *l_aNames[l_i];
    }
    return m_wsName + u'=' + m_wsValue + u" Target:[" + l_wsTarget + u']';
}

// Only a leading quote triggers the prefix: N'x', an empty text or an unquoted argument comes back
// unchanged, so applying it twice is harmless. The empty test must precede front().
WideString ExtendedPropertyArgumentAsUnicode(const WideString& p_wsArgument) {
    if (!p_wsArgument.empty() && p_wsArgument.front() == u'\'')
        return u"N" + p_wsArgument;
    return p_wsArgument;
}

// Absent levels still contribute their equals sign: name 'A' with level 0 'SCHEMA' and 'dbo' gives
// N'A'|N'SCHEMA'=N'dbo'==. Callers that need the value compare or append it themselves.
WideString TQVSQLExtendedPropertyBase::ToKeyString() const {
    const auto U = ExtendedPropertyArgumentAsUnicode;
    return U(m_wsName) + u'|' + U(m_wsLevel0Type) + u'=' + U(m_wsLevel0Name) + U(m_wsLevel1Type) + u'=' +
           U(m_wsLevel1Name) + U(m_wsLevel2Type) + u'=' + U(m_wsLevel2Name);
}

// Compares with the N prefix evened out, so 'x' equals N'x', while letter case still counts.
bool TQVSQLExtendedPropertyBase::Equals(const TQVSQLExtendedPropertyBase* p_oExtProp) const {
    return p_oExtProp != nullptr && ToKeyString() == p_oExtProp->ToKeyString() &&
           ExtendedPropertyArgumentAsUnicode(m_wsValue) == ExtendedPropertyArgumentAsUnicode(p_oExtProp->m_wsValue);
}

WideString TQVSQLExtendedPropertyBase::GetNameForType(const WideString& p_wsType) const {
    if (SameText(p_wsType, Level0TypeAsString()))
        return Level0NameAsString();
    if (SameText(p_wsType, Level1TypeAsString()))
        return Level1NameAsString();
    if (SameText(p_wsType, Level2TypeAsString()))
        return Level2NameAsString();
    return WideString();
}

// Rests on the name found, so a matching level with an empty name gives false.
bool TQVSQLExtendedPropertyBase::ContainsType(const WideString& p_wsType) const {
    return !GetNameForType(p_wsType).empty();
}

// ---- TQVSQLSimpleNamedObject ---------------------------------------------------------------

void TQVSQLSimpleNamedObject::Assign(const TQVSQLObjectWithProperties* p_oObj) {
    TQVSQLObjectWithProperties::Assign(p_oObj);
    // The cast yields null for a null source or one that is not a simple named object; the name
    // and flag then stay as they were, though the properties have been replaced.
    if (const auto* l_oNamed = dynamic_cast<const TQVSQLSimpleNamedObject*>(p_oObj)) {
        // Must run before the name is overwritten, since it compares old with new. It mirrors the
        // test in SetNameAsWideString, which this direct write bypasses.
        if (!m_wsName.empty() && m_wsName != l_oNamed->m_wsName)
            NoteNameChange();
        m_wsName = l_oNamed->m_wsName;
        m_bUnnamed = l_oNamed->m_bUnnamed;
    }
}

// One mutex serves every index. Find is const yet fills the mutable m_oIndex, so lookups in long
// lists take turns here.
std::mutex& TQVSimpleNameIndex::Mutex() {
    static std::mutex s_oMutex;
    return s_oMutex;
}

// Call with Mutex() held. The result may lag behind the list, and Find adds the rest: with 40
// positions indexed, a list of 45 keeps the index and gains 40 to 44, while a list of 39 starts
// afresh. A reorder at equal size goes unnoticed here, hence Clear().
TQVSimpleNameIndex::TIndex& TQVSimpleNameIndex::Update(std::size_t p_iSize) const {
    // The counter is shared by all simple named objects, so one counted rename anywhere makes each
    // index rebuild at its next long-list lookup.
    const std::uint64_t iChanges = TQVSQLSimpleNamedObject::NameChanges();
    if (!m_oIndex || m_oIndex->m_iNameChanges != iChanges || p_iSize < m_oIndex->m_iIndexed) {
        m_oIndex = std::make_unique<TIndex>();
        m_oIndex->m_iNameChanges = iChanges;
    }
    return *m_oIndex;
}

WideString TQVSQLSimpleNamedObject::GetUnnamedName() const {
    return u"<< unnamed >>";
}

}  // namespace qv
