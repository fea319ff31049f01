// Object names, named objects and the statements of extended properties.
#include "QVKRV_DBObjects_Names.h"

#include <typeinfo>

#include "QVSQLScripter.h"

namespace qv {

// ---- TQVSQLExtendedProperty ----------------------------------------------------------------

std::unique_ptr<TQVSQLExtendedPropertyBase> TQVSQLExtendedProperty::CopyCreateVirtual() const {
    return std::unique_ptr<TQVSQLExtendedPropertyBase>(new TQVSQLExtendedProperty(*this));
}

namespace {

// An argument as the script wrote it, a plain literal given the N prefix.
WideString UnicodeArgument(const WideString& p_wsArgument) { return ExtendedPropertyArgumentAsUnicode(p_wsArgument); }

}  // namespace

// "type, name" for each level that has a type, joined by ", ".
WideString TQVSQLExtendedProperty::LevelText() const {
    const WideString* const l_aTypes[] = {&m_wsLevel0Type, &m_wsLevel1Type, &m_wsLevel2Type};
    const WideString* const l_aNames[] = {&m_wsLevel0Name, &m_wsLevel1Name, &m_wsLevel2Name};
    WideString l_wsText;
    for (int l_i = 0; l_i < 3; ++l_i) {
        if (l_aTypes[l_i]->empty())
            continue;
        if (!l_wsText.empty())
            l_wsText += u", ";
        l_wsText += UnicodeArgument(*l_aTypes[l_i]) + u", " + UnicodeArgument(*l_aNames[l_i]);
    }
    return l_wsText;
}

namespace {

// ", " and the levels; nothing for a property of the database itself, which has none (a
// trailing comma would end the call's argument list in a syntax error).
WideString LevelArguments(const WideString& p_wsLevels) { return p_wsLevels.empty() ? WideString() : u", " + p_wsLevels; }
// A property given without a value holds NULL.
WideString ValueArgument(const WideString& p_wsValue) { return p_wsValue.empty() ? WideString(u"NULL") : UnicodeArgument(p_wsValue); }

}  // namespace

WideString TQVSQLExtendedProperty::ToCreateSQLWide(TSQLScripterBase* /*p_oSQLScripter*/) const {
    return u"EXEC sp_addextendedproperty " + UnicodeArgument(m_wsName) + u", " + ValueArgument(m_wsValue) +
           LevelArguments(LevelText());
}

WideString TQVSQLExtendedProperty::ToDropSQLWide(TSQLScripterBase* /*p_oSQLScripter*/) const {
    return u"EXEC sp_dropextendedproperty " + UnicodeArgument(m_wsName) + LevelArguments(LevelText());
}

WideString TQVSQLExtendedProperty::ToAlterSQLWide(TSQLScripterBase* /*p_oSQLScripter*/) const {
    return u"EXEC sp_updateextendedproperty " + UnicodeArgument(m_wsName) + u", " + ValueArgument(m_wsValue) +
           LevelArguments(LevelText());
}

// ---- TQVSQLObjectName ----------------------------------------------------------------------

std::unique_ptr<TQVSQLObjectName> TQVSQLObjectName::CreateObjectName(const WideString& p_wsObjectName) {
    return std::make_unique<TQVSQLObjectName>(p_wsObjectName);
}

std::unique_ptr<TQVSQLObjectName> TQVSQLObjectName::CopyCreateVirtual() const {
    return std::unique_ptr<TQVSQLObjectName>(new TQVSQLObjectName(*this));
}

std::shared_ptr<TQVSQLObjectName> TQVSQLObjectName::CopyShared() const {
    // A name of a derived kind copies itself; a plain name is made with its count.
    if (typeid(*this) != typeid(TQVSQLObjectName))
        return CopyCreate();
    return std::make_shared<TQVSQLObjectName>(TCopyOf{*this});
}

void TQVSQLObjectName::Assign(const TQVSQLObjectName* p_oSQLObjectName) {
    if (p_oSQLObjectName == nullptr || p_oSQLObjectName == this)
        return;
    m_oRareParts = p_oSQLObjectName->m_oRareParts;
    m_oOwnerName = p_oSQLObjectName->m_oOwnerName;
    m_wsObjectName = p_oSQLObjectName->m_wsObjectName;
    NoteKeyChange();
}

namespace {
std::atomic<std::uint64_t> g_iIndexedNameChanges{0};
}  // namespace

TQVSQLObjectName::~TQVSQLObjectName() {
    NoteKeyChange();
}

std::uint64_t TQVSQLObjectName::IndexedNameChanges() {
    return g_iIndexedNameChanges.load(std::memory_order_acquire);
}

void TQVSQLObjectName::NoteIndexedKeyChange() {
    g_iIndexedNameChanges.fetch_add(1, std::memory_order_acq_rel);
}

TQVTextHandle TQVSQLObjectName::OwnerText(WideString p_wsOwner) {
    // One copy for each thread that makes names: the two sides are read at once, and a
    // count that both threads changed for every name would pass between their processors.
    static thread_local const TQVTextHandle s_oDbo(u"dbo");
    if (p_wsOwner == s_oDbo.Get())
        return s_oDbo;
    return TQVTextHandle(std::move(p_wsOwner));
}

bool TQVSQLObjectName::IsOwnerDBO() const {
    return SameText(m_oOwnerName.Get(), u"dbo");
}

bool TQVSQLObjectName::IsOwnerEmptyOrDBO() const {
    return m_oOwnerName.Get().empty() || IsOwnerDBO();
}

bool TQVSQLObjectName::OwnerEqual(const TQVSQLObjectName* p_oSQLObjectName) const {
    if (p_oSQLObjectName == nullptr)
        return false;
    if (IsOwnerEmptyOrDBO() && p_oSQLObjectName->IsOwnerEmptyOrDBO())
        return true;
    return SameText(m_oOwnerName.Get(), p_oSQLObjectName->m_oOwnerName.Get());
}

bool TQVSQLObjectName::Equals(const TQVSQLObjectName* p_oSQLObjectName) const {
    if (p_oSQLObjectName == nullptr)
        return false;
    if (!SimpleNameAsWideString().empty())
        return SameText(SimpleNameAsWideString(), p_oSQLObjectName->SimpleNameAsWideString());
    if (OwnerEqual(p_oSQLObjectName))
        return SameText(m_wsObjectName, p_oSQLObjectName->m_wsObjectName);
    return false;
}

WideString TQVSQLObjectName::AsFullObjectNameWide(bool p_bOmitDboOwner) const {
    if (!SimpleNameAsWideString().empty())
        return SimpleNameAsWideString();
    WideString l_wsResult;
    AppendFullObjectNameWide(l_wsResult, p_bOmitDboOwner);
    return l_wsResult;
}

// [server.][database.]owner.object, each part appended in its place.
void TQVSQLObjectName::AppendFullObjectNameWide(WideString& p_wsOut, bool p_bOmitDboOwner) const {
    if (!SimpleNameAsWideString().empty()) {
        p_wsOut += SimpleNameAsWideString();
        return;
    }
    const bool l_bQualified = !DBNameAsWideString().empty() || !ServerNameAsWideString().empty();
    // The omit flag drops any owner, not only dbo: a view compares its table references
    // with the bare name of its common table expression this way.
    if (p_bOmitDboOwner && !l_bQualified) {
        p_wsOut += m_wsObjectName;
        return;
    }
    if (!ServerNameAsWideString().empty()) {
        p_wsOut += ServerNameAsWideString();
        p_wsOut += u'.';
    }
    if (l_bQualified) {
        p_wsOut += DBNameAsWideString();
        p_wsOut += u'.';
    }
    p_wsOut += m_oOwnerName.Get().empty() ? WideStringView(u"dbo") : WideStringView(m_oOwnerName.Get());
    p_wsOut += u'.';
    p_wsOut += m_wsObjectName;
}

WideString TQVSQLObjectName::AsFullObjectNameWide(TSQLScripterBase* p_oSQLScripter, bool p_bOmitDboOwner,
                                                  bool p_bQuoteOnlyWhenRequired, bool p_bNoPhantomDbo) const {
    auto l_Quote = [&](const WideString& p_wsPart) {
        // An empty database part between a server and an owner stays empty (server..owner.T);
        // a quoted empty name would not be valid SQL.
        if (p_wsPart.empty())
            return WideString();
        return p_oSQLScripter->QuotedObjectNameWide(p_wsPart, p_bQuoteOnlyWhenRequired);
    };
    if (!SimpleNameAsWideString().empty())
        return l_Quote(SimpleNameAsWideString());
    const bool l_bQualified = !DBNameAsWideString().empty() || !ServerNameAsWideString().empty();
    WideString l_wsResult = l_Quote(m_wsObjectName);
    bool l_bWriteOwner = !m_oOwnerName.Get().empty() && !(p_bOmitDboOwner && IsOwnerDBO());
    if (l_bQualified)
        l_bWriteOwner = true;
    if (l_bWriteOwner) {
        if (!m_oOwnerName.Get().empty())
            l_wsResult = l_Quote(m_oOwnerName.Get()) + u'.' + l_wsResult;
        else if (!p_bNoPhantomDbo)
            l_wsResult = l_Quote(u"dbo") + u'.' + l_wsResult;
    }
    if (l_bQualified) {
        if (p_bNoPhantomDbo && m_oOwnerName.Get().empty())
            l_wsResult = u'.' + l_wsResult;
        l_wsResult = l_Quote(DBNameAsWideString()) + u'.' + l_wsResult;
    }
    if (!ServerNameAsWideString().empty())
        l_wsResult = l_Quote(ServerNameAsWideString()) + u'.' + l_wsResult;
    return l_wsResult;
}

// ---- TQVSQLColumnName ----------------------------------------------------------------------

std::unique_ptr<TQVSQLObjectName> TQVSQLColumnName::CopyCreateVirtual() const {
    return std::unique_ptr<TQVSQLObjectName>(new TQVSQLColumnName(*this));
}

void TQVSQLColumnName::Assign(const TQVSQLObjectName* p_oSQLObjectName) {
    TQVSQLObjectName::Assign(p_oSQLObjectName);
    if (const auto* l_oColumn = dynamic_cast<const TQVSQLColumnName*>(p_oSQLObjectName))
        m_wsColumnName = l_oColumn->m_wsColumnName;
}

bool TQVSQLColumnName::Equals(const TQVSQLObjectName* p_oSQLObjectName) const {
    const auto* l_oColumn = dynamic_cast<const TQVSQLColumnName*>(p_oSQLObjectName);
    return l_oColumn != nullptr && m_wsObjectName == l_oColumn->m_wsObjectName &&
           m_wsColumnName == l_oColumn->m_wsColumnName;
}

// ---- TQVSQLBaseObject ----------------------------------------------------------------------

TQVSQLBaseObject::TQVSQLBaseObject(const TQVSQLBaseObject& p_oObj)
    : TQVSQLObjectWithProperties(p_oObj), m_oName(p_oObj.m_oName ? p_oObj.m_oName->CopyShared() : nullptr) {
}

TQVSQLBaseObject::~TQVSQLBaseObject() {
    if (m_oName)
        m_oName->NoteHolderLeaves();
}

void TQVSQLBaseObject::Assign(const TQVSQLObjectWithProperties* p_oObj) {
    if (p_oObj == this)
        return;
    TQVSQLObjectWithProperties::Assign(p_oObj);
    if (const auto* l_oNamed = dynamic_cast<const TQVSQLBaseObject*>(p_oObj))
        ShareName(l_oNamed->m_oName ? l_oNamed->m_oName->CopyShared() : nullptr);
}

bool TQVSQLBaseObject::NameEquivNotEqual(const TQVSQLBaseObject* p_oSQLObject) const {
    if (p_oSQLObject == nullptr || !m_oName || !p_oSQLObject->m_oName)
        return false;
    const WideString& l_wsMine = m_oName->ObjectNameAsWideString();
    const WideString& l_wsTheirs = p_oSQLObject->m_oName->ObjectNameAsWideString();
    return l_wsMine != l_wsTheirs && SameUpperCase(l_wsMine, l_wsTheirs);
}

}  // namespace qv
