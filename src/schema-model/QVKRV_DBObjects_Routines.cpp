// Routines, parameters, triggers, defaults, rules with their bindings and user types.
#include "QVKRV_DBObjects_Routines.h"

#include <algorithm>

#include "QVKRV_DBObjects_Lists.h"
#include "QVSQLScripter.h"
#include "QVSQLUtil_Common.h"

namespace qv {

namespace {

// Gives schema objects for routines, triggers, defaults, rules and user types their copying,
// assignment and comparison. Copies are deep: each owned parameter, return type, table, name or
// binding is duplicated, so source and copy share no owned objects. Assign works down the class
// chain, each level taking its own fields only when the source also has that class; the field
// helpers serve both Assign and the copy constructors. Defaults and rules own the lists of what
// they are bound to. A rule binding's type must be set before its names are read or written, since
// the accessors check it.
TQVSQLTriggerTypes TriggerTypeRange(int p_iFirst, int p_iLast) {
    TQVSQLTriggerTypes l_kSet;
    // Both ends are included: the range 3 to 15 sets 13 bits.
    for (int l_i = p_iFirst; l_i <= p_iLast; ++l_i)
        l_kSet.set(static_cast<size_t>(l_i));
    return l_kSet;
}

}  // namespace

// The ranges lean on the order of TQVSQLTriggerType, so a new enumerator has to go inside the
// block it belongs to or it ends up in the wrong set. The sets are filled during static
// initialization, so static initializers in other source files must not read them.
const TQVSQLTriggerTypes ServerLevelTriggerEvents =
    TriggerTypeRange(dbttDDLEventAddServerRoleMember, dbttDDLEventRevokeServer) |
    TriggerTypeRange(dbttDDLServerLevelEvents, dbttDDLServerSecurityEvents);
// One range is enough because the database event groups (95 to 108) directly follow the single
// events (16 to 94). The DML events 0 to 2 and the last enumerator, 113, are in neither set.
const TQVSQLTriggerTypes DatabaseLevelTriggerEvents =
    TriggerTypeRange(dbttDDLEventAddRoleMember, dbttDDLAssemblyEvents);

WideString ParamAccessTypeToString(TQVSQLParamAccessType p_kAccessType) {
    switch (p_kAccessType) {
        case dbpatNone: return u"Unknown";
        case dbpatInput: return u"Input";
        case dbpatOutput: return u"Output";
    }
    // Reached only for a number outside the three enumerators, for example one cast from an
    // integer.
    return u"?";
}

// ---- TQVSQLParam ---------------------------------------------------------------------------

void TQVSQLParam::Assign(const TQVSQLObjectWithProperties* p_oObj) {
    if (p_oObj == this)
        return;
    TQVSQLType::Assign(p_oObj);
    // A source that is a plain type changes the type part only; the access type and default value
    // stay as they were.
    if (const auto* l_oParam = dynamic_cast<const TQVSQLParam*>(p_oObj)) {
        m_kParamAccessType = l_oParam->m_kParamAccessType;
        m_oDefaultValue = l_oParam->m_oDefaultValue;
    }
}

// ---- TQVSQLProcBase ------------------------------------------------------------------------

TQVSQLProcBase::TQVSQLProcBase(const TQVSQLProcBase& p_oSource) : TQVSQLBaseObject(p_oSource) {
    AssignRoutineFields(p_oSource);
}

TQVSQLProcBase::~TQVSQLProcBase() = default;

// Must not be called with the object itself: the list is emptied before the source is read, so the
// parameters would be lost. Assign guards against that. Pointers got earlier from GetParam or
// AddParam are dangling afterwards.
void TQVSQLProcBase::AssignRoutineFields(const TQVSQLProcBase& p_oSource) {
    m_oParams.clear();
    for (const auto& l_oParam : p_oSource.m_oParams)
        m_oParams.push_back(l_oParam->CopyCreate());
    TQVModuleTexts::operator=(p_oSource);
    m_bEncrypted = p_oSource.m_bEncrypted;
}

// An ALTER of a routine takes over the parsed definition this way; the routine keeps its
// own name.
void TQVSQLProcBase::Assign(const TQVSQLObjectWithProperties* p_oDBObject) {
    if (p_oDBObject == this)
        return;
    TQVSQLObjectWithProperties::Assign(p_oDBObject);
    if (const auto* l_oRoutine = dynamic_cast<const TQVSQLProcBase*>(p_oDBObject))
        AssignRoutineFields(*l_oRoutine);
}

TQVSQLParam* TQVSQLProcBase::AddParam(std::unique_ptr<TQVSQLParam> p_oParam) {
    if (!p_oParam)
        return nullptr;
    return dbobjects_lists::Append(m_oParams, std::move(p_oParam));
}

TQVSQLParam* TQVSQLProcBase::GetParam(int p_iIndex) const {
    return dbobjects_lists::ItemAt(m_oParams, p_iIndex);
}

// The "@" is part of the compared name: "@ID" finds "@id", but "id" does not.
TQVSQLParam* TQVSQLProcBase::GetParamByNameWide(const WideString& p_wsParamName) const {
    for (const auto& l_oParam : m_oParams)
        if (SameText(l_oParam->NameAsWideString(), p_wsParamName))
            return l_oParam.get();
    return nullptr;
}

void TQVSQLStoredProc::Assign(const TQVSQLObjectWithProperties* p_oDBObject) {
    if (p_oDBObject == this)
        return;
    TQVSQLProcBase::Assign(p_oDBObject);
    // A function as source has already given its common routine part above; the fields here then
    // keep their values. A new procedure field must be added to this list by hand, while the
    // defaulted copy constructor picks it up by itself.
    if (const auto* l_oProc = dynamic_cast<const TQVSQLStoredProc*>(p_oDBObject)) {
        m_bRecompile = l_oProc->m_bRecompile;
        m_bForReplication = l_oProc->m_bForReplication;
        m_bExecuteAs = l_oProc->m_bExecuteAs;
        m_kExecuteAsOption = l_oProc->m_kExecuteAsOption;
        m_oExecuteAsUserValue = l_oProc->m_oExecuteAsUserValue;
    }
}

TQVSQLFunction::TQVSQLFunction(const TQVSQLFunction& p_oSource) : TQVSQLProcBase(p_oSource) {
    AssignFunctionFields(p_oSource);
}

TQVSQLFunction::~TQVSQLFunction() = default;

// Used by both the copy constructor and Assign, so a new function field needs adding only here.
// The previous return type is freed, which invalidates pointers from ReturnType.
void TQVSQLFunction::AssignFunctionFields(const TQVSQLFunction& p_oSource) {
    m_bSchemaBinding = p_oSource.m_bSchemaBinding;
    m_bExecuteAsCaller = p_oSource.m_bExecuteAsCaller;
    m_bReturnsNullOnNullInput = p_oSource.m_bReturnsNullOnNullInput;
    // Copied by its own class: a table-valued result keeps its table.
    m_oReturnType = p_oSource.m_oReturnType ? p_oSource.m_oReturnType->CopyCreate() : nullptr;
}

void TQVSQLFunction::Assign(const TQVSQLObjectWithProperties* p_oDBObject) {
    if (p_oDBObject == this)
        return;
    TQVSQLProcBase::Assign(p_oDBObject);
    if (const auto* l_oFunction = dynamic_cast<const TQVSQLFunction*>(p_oDBObject))
        AssignFunctionFields(*l_oFunction);
}

// ---- TQVSQLTrigger -------------------------------------------------------------------------

TQVSQLTrigger::TQVSQLTrigger(const TQVSQLTrigger& p_oSource)
    : TQVSQLBaseObject(p_oSource),
      TQVModuleTexts(p_oSource),
      m_oTableName(p_oSource.m_oTableName ? p_oSource.m_oTableName->CopyCreate() : nullptr),
      m_kTriggerTypes(p_oSource.m_kTriggerTypes),
      m_kTypesModifier(p_oSource.m_kTypesModifier),
      m_bEncrypted(p_oSource.m_bEncrypted),
      m_kTriggerOptions(p_oSource.m_kTriggerOptions),
      m_bDisabled(p_oSource.m_bDisabled),
      m_aOrders(p_oSource.m_aOrders) {
}

TQVSQLTrigger::~TQVSQLTrigger() = default;

void TQVSQLTrigger::SetOrder(const WideString& p_wsStatementType, const WideString& p_wsOrder) {
    const WideString l_wsType = UpperCase(TrimWide(p_wsStatementType));
    // The old entry goes first, so a statement type appears at most once and a second call
    // replaces the first: " insert " and "INSERT" are the same key.
    std::erase_if(m_aOrders, [&](const auto& p_o) { return p_o.first == l_wsType; });
    WideString l_wsOrder;
    if (SameText(TrimWide(p_wsOrder), u"First"))
        l_wsOrder = u"First";
    else if (SameText(TrimWide(p_wsOrder), u"Last"))
        l_wsOrder = u"Last";
    // The erase above has already run, so "None", or any text other than First or Last, ends here
    // with the order removed.
    if (l_wsType.empty() || l_wsOrder.empty())
        return;
    m_aOrders.emplace_back(l_wsType, l_wsOrder);
    // Sorting makes the list independent of call order: UPDATE set before INSERT still gives
    // INSERT, UPDATE. Two triggers with the same orders therefore hold equal lists.
    std::sort(m_aOrders.begin(), m_aOrders.end());
}

// ---- defaults ------------------------------------------------------------------------------

WideString TQVSQLTableColumnRef::AsQuotedFullNameText(TSQLScripterBase* p_oSQLScripter) const {
    // An empty owner gives a two-part name rather than an empty first part. The scripter does the
    // quoting and must not be null.
    WideString l_wsResult;
    if (!m_wsOwner.empty())
        l_wsResult = p_oSQLScripter->QuotedObjectNameWide(m_wsOwner) + u'.';
    return l_wsResult + p_oSQLScripter->QuotedObjectNameWide(m_wsTable) + u'.' +
           p_oSQLScripter->QuotedObjectNameWide(m_wsColumn);
}

TQVSQLDefault::TQVSQLDefault(const TQVSQLDefault& p_oSource)
    : TQVSQLBaseObject(p_oSource), m_wsDefaultValue(p_oSource.m_wsDefaultValue), m_bValueIsString(p_oSource.m_bValueIsString) {
    for (const auto& l_oRef : p_oSource.m_oTableRefs)
        m_oTableRefs.push_back(std::make_unique<TQVSQLTableColumnRef>(*l_oRef));
    for (const auto& l_oRef : p_oSource.m_oUDDTRefs)
        m_oUDDTRefs.push_back(std::make_unique<TQVSQLUDDTRef>(*l_oRef));
}

TQVSQLDefault::~TQVSQLDefault() = default;

void TQVSQLDefault::AddTableRef(std::unique_ptr<TQVSQLTableColumnRef> p_oTableRef) {
    if (p_oTableRef)
        m_oTableRefs.push_back(std::move(p_oTableRef));
}

void TQVSQLDefault::AddUDDTRef(std::unique_ptr<TQVSQLUDDTRef> p_oUDDTRef) {
    if (p_oUDDTRef)
        m_oUDDTRefs.push_back(std::move(p_oUDDTRef));
}

WideString TQVSQLDefault::DefaultValueAsEscaped() const {
    if (!m_bValueIsString)
        return m_wsDefaultValue;
    // Inner quotes are doubled before the outer ones are added; the other way round would double
    // the enclosing quotes too. O'Brien becomes 'O''Brien'.
    return QuoteSQLText(EscapeSQLQuotes(m_wsDefaultValue));
}

void TQVSQLDefault::SetDefaultValueAsEscaped(const WideString& p_wsValue) {
    // Stripping works on a copy, so the unquoted branch can store the text exactly as it came in.
    // 'O''Brien' is stored as O'Brien with the flag set, 42 as 42 with it cleared. Whether an N
    // prefix was there is not kept.
    WideString l_wsText = p_wsValue;
    bool l_bQuoted = false;
    bool l_bUnicode = false;
    StripSQLQuotes(l_wsText, l_bQuoted, l_bUnicode);
    if (l_bQuoted) {
        m_wsDefaultValue = UnescapeSQLQuotes(l_wsText);
        m_bValueIsString = true;
        return;
    }
    m_wsDefaultValue = p_wsValue;
    m_bValueIsString = false;
}

// Each key is built once, before sorting, instead of in every comparison. References with equal
// keys keep the order they were added in. The results are appended without clearing p_oList, and
// the pointers are valid only while this default lives.
void TQVSQLDefault::GetSortedTableRefs(std::vector<const TQVSQLTableColumnRef*>& p_oList) const {
    std::vector<std::pair<WideString, const TQVSQLTableColumnRef*>> l_oKeyed;
    for (const auto& l_oRef : m_oTableRefs)
        l_oKeyed.emplace_back(l_oRef->OwnerAsWideString() + u'|' + l_oRef->TableAsWideString() + u'|' +
                                  l_oRef->ColumnAsWideString(),
                              l_oRef.get());
    std::stable_sort(l_oKeyed.begin(), l_oKeyed.end(),
                     [](const auto& p_oA, const auto& p_oB) { return CompareText(p_oA.first, p_oB.first) < 0; });
    for (const auto& l_oEntry : l_oKeyed)
        p_oList.push_back(l_oEntry.second);
}

// ---- rules ---------------------------------------------------------------------------------

TQVSQLRuleBinding::TQVSQLRuleBinding()
    : m_oUDDTName(std::make_unique<TQVSQLObjectName>()), m_oTableName(std::make_unique<TQVSQLObjectName>()) {
}

TQVSQLRuleBinding::TQVSQLRuleBinding(TQVSQLRuleBindingType p_kBindingType) : TQVSQLRuleBinding() {
    m_kBindingType = p_kBindingType;
}

// Starting from the default constructor keeps both name objects non-null. Only the names of the
// current binding type are copied, so names left from before a SetBindingType call are dropped.
TQVSQLRuleBinding::TQVSQLRuleBinding(const TQVSQLRuleBinding& p_oSource) : TQVSQLRuleBinding() {
    m_kBindingType = p_oSource.m_kBindingType;
    if (m_kBindingType == rbtUDDT) {
        m_oUDDTName = p_oSource.m_oUDDTName->CopyCreate();
    } else if (m_kBindingType == rbtColumn) {
        m_oTableName = p_oSource.m_oTableName->CopyCreate();
        m_wsColumnName = p_oSource.m_wsColumnName;
    }
}

TQVSQLRuleBinding::~TQVSQLRuleBinding() = default;

std::unique_ptr<TQVSQLRuleBinding> TQVSQLRuleBinding::CopyCreateVirtual() const {
    // Plain new is used because the copy constructor is protected and std::make_unique could not
    // reach it.
    return std::unique_ptr<TQVSQLRuleBinding>(new TQVSQLRuleBinding(*this));
}

// The message ends with the number of the actual type: UDDTName on a column binding throws text
// ending in "ord 2".
void TQVSQLRuleBinding::CheckBindingType(TQVSQLRuleBindingType p_kWanted, const char16_t* p_wsFormat) const {
    if (m_kBindingType != p_kWanted)
        throw EQVInvalidForBindingType(WideString(p_wsFormat) + IntToWide(m_kBindingType));
}

TQVSQLObjectName* TQVSQLRuleBinding::UDDTName() const {
    CheckBindingType(rbtUDDT, u"Cannot obtain UDDT name for binding type of ord ");
    return m_oUDDTName.get();
}

void TQVSQLRuleBinding::SetUDDTName(std::unique_ptr<TQVSQLObjectName> p_oName) {
    CheckBindingType(rbtUDDT, u"Cannot set UDDT name for binding type of ord ");
    // Null is replaced by an empty name, because Equals and the copy constructor dereference the
    // pointer unchecked.
    m_oUDDTName = p_oName ? std::move(p_oName) : std::make_unique<TQVSQLObjectName>();
}

TQVSQLObjectName* TQVSQLRuleBinding::TableName() const {
    CheckBindingType(rbtColumn, u"Cannot obtain table name for binding type of ord ");
    return m_oTableName.get();
}

void TQVSQLRuleBinding::SetTableName(std::unique_ptr<TQVSQLObjectName> p_oName) {
    CheckBindingType(rbtColumn, u"Cannot set table name for binding type of ord ");
    m_oTableName = p_oName ? std::move(p_oName) : std::make_unique<TQVSQLObjectName>();
}

const WideString& TQVSQLRuleBinding::ColumnNameAsWideString() const {
    CheckBindingType(rbtColumn, u"Cannot obtain column name for binding type of ord ");
    return m_wsColumnName;
}

void TQVSQLRuleBinding::SetColumnNameAsWideString(const WideString& p_wsName) {
    CheckBindingType(rbtColumn, u"Cannot set column name for binding type of ord ");
    m_wsColumnName = p_wsName;
}

bool TQVSQLRuleBinding::Equals(const TQVSQLRuleBinding* p_oBinding) const {
    // Differing types return false before the switch, so only comparing two bindings of type none
    // reaches the throw.
    if (p_oBinding == nullptr || m_kBindingType != p_oBinding->m_kBindingType)
        return false;
    switch (m_kBindingType) {
        case rbtUDDT:
            return m_oUDDTName->Equals(p_oBinding->m_oUDDTName.get());
        case rbtColumn:
            return m_oTableName->Equals(p_oBinding->m_oTableName.get()) &&
                   SameText(m_wsColumnName, p_oBinding->m_wsColumnName);
        case rbtNone:
            break;
    }
    throw EQVInternalError(u"Unexpected call to SQLRuleBinding.Equals for non-UDDT, non-Column binding with ord " +
                           IntToWide(m_kBindingType) + u".");
}

TQVSQLRule::TQVSQLRule(const TQVSQLRule& p_oSource) : TQVSQLBaseObject(p_oSource), m_wsDefText(p_oSource.m_wsDefText) {
    for (const auto& l_oBinding : p_oSource.m_oBindings)
        m_oBindings.push_back(l_oBinding->CopyCreate());
}

TQVSQLRule::~TQVSQLRule() = default;

TQVSQLRuleBinding* TQVSQLRule::AddBinding(std::unique_ptr<TQVSQLRuleBinding> p_oBinding) {
    if (!p_oBinding)
        return nullptr;
    m_oBindings.push_back(std::move(p_oBinding));
    return m_oBindings.back().get();
}

// A null argument finds nothing and gives null. Searching for a binding of type none throws as
// soon as a stored one of type none is reached.
TQVSQLRuleBinding* TQVSQLRule::FindBinding(const TQVSQLRuleBinding* p_oBinding) const {
    for (const auto& l_oBinding : m_oBindings)
        if (l_oBinding->Equals(p_oBinding))
            return l_oBinding.get();
    return nullptr;
}

// ---- user types ----------------------------------------------------------------------------

TQVSQLUDDT::TQVSQLUDDT(const TQVSQLUDDT& p_oSource)
    : TQVSQLBaseObject(p_oSource),
      m_sTypeDef(p_oSource.m_sTypeDef),
      m_sNullDef(p_oSource.m_sNullDef),
      m_kSubType(p_oSource.m_kSubType),
      m_oTable(p_oSource.m_oTable ? p_oSource.m_oTable->CopyCreate() : nullptr),
      m_wsExternalAssemblyName(p_oSource.m_wsExternalAssemblyName),
      m_wsExternalClassName(p_oSource.m_wsExternalClassName) {
}

TQVSQLUDDT::~TQVSQLUDDT() = default;

// Null is accepted and leaves the type without a table. The subtype is not touched; the caller
// sets it separately.
void TQVSQLUDDT::SetTable(std::unique_ptr<TQVSQLTable> p_oTable) {
    m_oTable = std::move(p_oTable);
}

}  // namespace qv
