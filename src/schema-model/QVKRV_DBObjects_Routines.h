// Schema objects whose substance is text or a binding: stored procedures and functions with
// their parameters, DML and DDL triggers with their event enumeration, stand-alone defaults
// and rules with their bindings, and user-defined types.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QVKRV_DBObjects_Tables.h"
#include "QVVariant.h"

namespace qv {

// Wrong-kind access to a rule binding.
class EQVInvalidForBindingType : public Exception {
public:
    using Exception::Exception;
};

// ---- routines ---------------------------------------------------------------------------

enum TQVSQLParamAccessType : std::uint8_t { dbpatNone,
                                            dbpatInput,
                                            dbpatOutput };
// "Unknown", "Input", "Output", else "?".
WideString ParamAccessTypeToString(TQVSQLParamAccessType p_kAccessType);

// A routine parameter; its simple name is the parameter name with its "@". The default
// value is Null when none is given, else its text.
class TQVSQLParam : public TQVSQLType {
    QV_SCHEMA_COPY_CREATE(TQVSQLParam, TQVSQLObjectWithProperties)
public:
    TQVSQLParam() = default;

    // The type part, and the access type and default when the source is a parameter.
    void Assign(const TQVSQLObjectWithProperties* p_oObj) override;

    TQVSQLParamAccessType ParamAccessType() const { return m_kParamAccessType; }
    void SetParamAccessType(TQVSQLParamAccessType p_k) { m_kParamAccessType = p_k; }
    const Variant& DefaultValue() const { return m_oDefaultValue.Get(); }
    void SetDefaultValue(const Variant& p_v) { m_oDefaultValue.Set(p_v); }
    void SetDefaultValue(Variant&& p_v) { m_oDefaultValue.Set(std::move(p_v)); }

protected:
    TQVSQLParam(const TQVSQLParam&) = default;

    TQVSQLParamAccessType m_kParamAccessType = dbpatNone;
    TQVRarePart<Variant> m_oDefaultValue;  // most parameters have none
};

using TQVSQLParamList = std::vector<std::unique_ptr<TQVSQLParam>>;

// Common base of procedures and functions: parameters in declaration order, the body as
// tokens (what the comparers compare) and as written (what change scripts write).
class TQVSQLProcBase : public TQVSQLBaseObject, public TQVModuleTexts {
    QV_SCHEMA_COPY_CREATE(TQVSQLProcBase, TQVSQLObjectWithProperties)
public:
    TQVSQLProcBase() = default;
    ~TQVSQLProcBase() override;

    // Properties and name, and when the source is a routine: a new parameter list of copies,
    // the two texts and Encrypted (a procedure also takes the procedure fields).
    void Assign(const TQVSQLObjectWithProperties* p_oDBObject) override;

    // Appends a parameter (owned) and returns it.
    TQVSQLParam* AddParam(std::unique_ptr<TQVSQLParam> p_oParam);
    int GetParamCount() const { return static_cast<int>(m_oParams.size()); }
    TQVSQLParam* GetParam(int p_iIndex) const;
    // The first parameter whose name equals the text ignoring case, else null.
    TQVSQLParam* GetParamByNameWide(const WideString& p_wsParamName) const;
    const TQVSQLParamList& Params() const { return m_oParams; }

    bool Encrypted() const { return m_bEncrypted; }
    void SetEncrypted(bool p_b) { m_bEncrypted = p_b; }

protected:
    TQVSQLProcBase(const TQVSQLProcBase& p_oSource);
    void AssignRoutineFields(const TQVSQLProcBase& p_oSource);

    TQVSQLParamList m_oParams;
    bool m_bEncrypted = false;
};

enum TQVSQLExecuteAsOption : std::uint8_t { eaoNone,
                                            eaoCaller,
                                            eaoSelf,
                                            eaoOwner,
                                            eaoUser };

class TQVSQLStoredProc final : public TQVSQLProcBase {
    QV_SCHEMA_COPY_CREATE(TQVSQLStoredProc, TQVSQLObjectWithProperties)
public:
    TQVSQLStoredProc() = default;

    void Assign(const TQVSQLObjectWithProperties* p_oDBObject) override;

    bool Recompile() const { return m_bRecompile; }
    void SetRecompile(bool p_b) { m_bRecompile = p_b; }
    bool ForReplication() const { return m_bForReplication; }
    void SetForReplication(bool p_b) { m_bForReplication = p_b; }
    bool ExecuteAs() const { return m_bExecuteAs; }
    void SetExecuteAs(bool p_b) { m_bExecuteAs = p_b; }
    TQVSQLExecuteAsOption ExecuteAsOption() const { return m_kExecuteAsOption; }
    void SetExecuteAsOption(TQVSQLExecuteAsOption p_k) { m_kExecuteAsOption = p_k; }
    const WideString& ExecuteAsUserValue() const { return m_oExecuteAsUserValue.Get(); }
    void SetExecuteAsUserValue(const WideString& p_ws) { m_oExecuteAsUserValue.Set(p_ws); }

protected:
    TQVSQLStoredProc(const TQVSQLStoredProc&) = default;

    bool m_bRecompile = false;
    bool m_bForReplication = false;
    bool m_bExecuteAs = false;
    TQVSQLExecuteAsOption m_kExecuteAsOption = eaoNone;
    TQVRareText m_oExecuteAsUserValue;
};

// A function; the return type (a TQVSQLType or a TQVSQLTableType) may be unset.
class TQVSQLFunction final : public TQVSQLProcBase {
    QV_SCHEMA_COPY_CREATE(TQVSQLFunction, TQVSQLObjectWithProperties)
public:
    TQVSQLFunction() = default;
    ~TQVSQLFunction() override;

    void Assign(const TQVSQLObjectWithProperties* p_oDBObject) override;

    bool SchemaBinding() const { return m_bSchemaBinding; }
    void SetSchemaBinding(bool p_b) { m_bSchemaBinding = p_b; }
    bool ExecuteAsCaller() const { return m_bExecuteAsCaller; }
    void SetExecuteAsCaller(bool p_b) { m_bExecuteAsCaller = p_b; }
    bool ReturnsNullOnNullInput() const { return m_bReturnsNullOnNullInput; }
    void SetReturnsNullOnNullInput(bool p_b) { m_bReturnsNullOnNullInput = p_b; }
    TQVSQLType* ReturnType() const { return m_oReturnType.get(); }
    // Takes ownership; the old return type is freed.
    void SetReturnType(std::unique_ptr<TQVSQLType> p_oType) { m_oReturnType = std::move(p_oType); }

protected:
    TQVSQLFunction(const TQVSQLFunction& p_oSource);
    void AssignFunctionFields(const TQVSQLFunction& p_oSource);

    bool m_bSchemaBinding = false;
    bool m_bExecuteAsCaller = false;
    bool m_bReturnsNullOnNullInput = false;
    std::unique_ptr<TQVSQLType> m_oReturnType;
};

// ---- triggers ---------------------------------------------------------------------------

enum TQVSQLTypesModifier : std::uint8_t { ttmNone,
                                          ttmFor,
                                          ttmAfter,
                                          ttmInsteadOf };
enum TQVSQLTriggerOption : std::uint8_t { dbtoWithAppend,
                                          dbtoNotForReplication };
using TQVSQLTriggerOptions = std::bitset<2>;

// The DML events, then the DDL events and event groups a trigger fires on.
enum TQVSQLTriggerType : std::uint8_t {
    dbttInsert,
    dbttUpdate,
    dbttDelete,
    // server-level events (3 .. 15)
    dbttDDLEventAddServerRoleMember,
    dbttDDLEventAlterAuthorizationServer,
    dbttDDLEventAlterLogin,
    dbttDDLEventCreateDatabase,
    dbttDDLEventCreateEndPoint,
    dbttDDLEventCreateLogin,
    dbttDDLEventDenyServer,
    dbttDDLEventDropDatabase,
    dbttDDLEventDropEndPoint,
    dbttDDLEventDropLogin,
    dbttDDLEventDropServerRoleMember,
    dbttDDLEventGrantServer,
    dbttDDLEventRevokeServer,
    // database-level events (16 .. 94)
    dbttDDLEventAddRoleMember,
    dbttDDLEventAlterDatabase,
    dbttDDLEventAlterApplicationRole,
    dbttDDLEventAlterAssembly,
    dbttDDLEventAlterAuthorizationDatabase,
    dbttDDLEventAlterCertificate,
    dbttDDLEventAlterEndPoint,
    dbttDDLEventAlterFunction,
    dbttDDLEventAlterIndex,
    dbttDDLEventAlterMessageType,
    dbttDDLEventAlterPartitionFunction,
    dbttDDLEventAlterPartitionScheme,
    dbttDDLEventAlterProcedure,
    dbttDDLEventAlterQueue,
    dbttDDLEventAlterRemoteServiceBinding,
    dbttDDLEventAlterRole,
    dbttDDLEventAlterRoute,
    dbttDDLEventAlterSchema,
    dbttDDLEventAlterService,
    dbttDDLEventAlterTable,
    dbttDDLEventAlterTrigger,
    dbttDDLEventAlterUser,
    dbttDDLEventAlterView,
    dbttDDLEventAlterXmlSchemaCollection,
    dbttDDLEventCreateApplicationRole,
    dbttDDLEventCreateAssembly,
    dbttDDLEventCreateCertificate,
    dbttDDLEventCreateContract,
    dbttDDLEventCreateEventNotification,
    dbttDDLEventCreateFunction,
    dbttDDLEventCreateIndex,
    dbttDDLEventCreateMessageType,
    dbttDDLEventCreatePartitionFunction,
    dbttDDLEventCreatePartitionScheme,
    dbttDDLEventCreateProcedure,
    dbttDDLEventCreateQueue,
    dbttDDLEventCreateRemoteServiceBinding,
    dbttDDLEventCreateRole,
    dbttDDLEventCreateRoute,
    dbttDDLEventCreateSchema,
    dbttDDLEventCreateService,
    dbttDDLEventCreateStatistics,
    dbttDDLEventCreateSynonym,
    dbttDDLEventCreateTable,
    dbttDDLEventCreateTrigger,
    dbttDDLEventCreateType,
    dbttDDLEventCreateUser,
    dbttDDLEventCreateView,
    dbttDDLEventCreateXmlIndex,
    dbttDDLEventCreateXmlSchemaCollection,
    dbttDDLEventDenyDatabase,
    dbttDDLEventDropStatistics,
    dbttDDLEventDropApplicationRole,
    dbttDDLEventDropAssembly,
    dbttDDLEventDropCertificate,
    dbttDDLEventDropContract,
    dbttDDLEventDropEventNotification,
    dbttDDLEventDropFunction,
    dbttDDLEventDropIndex,
    dbttDDLEventDropMessageType,
    dbttDDLEventDropPartitionFunction,
    dbttDDLEventDropPartitionScheme,
    dbttDDLEventDropProcedure,
    dbttDDLEventDropQueue,
    dbttDDLEventDropRemoteServiceBinding,
    dbttDDLEventDropRole,
    dbttDDLEventDropRoleMember,
    dbttDDLEventDropRoute,
    dbttDDLEventDropSchema,
    dbttDDLEventDropService,
    dbttDDLEventDropSynonym,
    dbttDDLEventDropTable,
    dbttDDLEventDropTrigger,
    dbttDDLEventDropType,
    dbttDDLEventDropUser,
    dbttDDLEventDropView,
    dbttDDLEventDropXmlSchemaCollection,
    dbttDDLEventGrantDatabase,
    dbttDDLEventRevokeDatabase,
    dbttDDLEventUpdateStatistics,
    // database-level event groups (95 .. 108)
    dbttDDLDatabaseLevelEvents,
    dbttDDLTriggerEvents,
    dbttDDLFunctionEvents,
    dbttDDLSynonymEvents,
    dbttDDLSSBEvents,
    dbttDDLDatabaseSecurityEvents,
    dbttDDLEventNotificationEvents,
    dbttDDLProcedureEvents,
    dbttDDLTableViewEvents,
    dbttDDLTypeEvents,
    dbttDDLXmlSchemaCollectionEvents,
    dbttDDLPartitionEvents,
    dbttDDLAssemblyEvents,
    // server-level event groups (109 .. 112)
    dbttDDLServerLevelEvents,
    dbttDDLDatabaseEvents,
    dbttDDLEndPointEvents,
    dbttDDLServerSecurityEvents,
    dbttUknown,
};
constexpr int QVSQLTriggerTypeCount = 114;
using TQVSQLTriggerTypes = std::bitset<QVSQLTriggerTypeCount>;

// The events and groups of a trigger ON ALL SERVER (3 .. 15 and 109 .. 112).
extern const TQVSQLTriggerTypes ServerLevelTriggerEvents;
// The events and groups of a trigger ON DATABASE (16 .. 108).
extern const TQVSQLTriggerTypes DatabaseLevelTriggerEvents;

// A DML or DDL trigger; the table name (ON clause of a DML trigger) may be unset.
class TQVSQLTrigger final : public TQVSQLBaseObject, public TQVModuleTexts {
    QV_SCHEMA_COPY_CREATE(TQVSQLTrigger, TQVSQLObjectWithProperties)
public:
    TQVSQLTrigger() = default;
    ~TQVSQLTrigger() override;

    TQVSQLObjectName* TableName() const { return m_oTableName.get(); }
    // Takes ownership; the old name is freed.
    void SetTableName(std::unique_ptr<TQVSQLObjectName> p_oName) { m_oTableName = std::move(p_oName); }
    const TQVSQLTriggerTypes& TriggerTypes() const { return m_kTriggerTypes; }
    void SetTriggerTypes(const TQVSQLTriggerTypes& p_k) { m_kTriggerTypes = p_k; }
    TQVSQLTypesModifier TypesModifier() const { return m_kTypesModifier; }
    void SetTypesModifier(TQVSQLTypesModifier p_k) { m_kTypesModifier = p_k; }
    bool Encrypted() const { return m_bEncrypted; }
    void SetEncrypted(bool p_b) { m_bEncrypted = p_b; }
    const TQVSQLTriggerOptions& TriggerOptions() const { return m_kTriggerOptions; }
    void SetTriggerOptions(const TQVSQLTriggerOptions& p_k) { m_kTriggerOptions = p_k; }
    // DISABLE TRIGGER after its creation: the server keeps the trigger but does not fire it.
    bool Disabled() const { return m_bDisabled; }
    void SetDisabled(bool p_b) { m_bDisabled = p_b; }
    // The statements this trigger fires first or last on (sp_settriggerorder), each as the
    // statement type in upper case and "First" or "Last", sorted by statement type.
    using TOrders = std::vector<std::pair<WideString, WideString>>;
    const TOrders& Orders() const { return m_aOrders; }
    // Sets (or, with "None", removes) the order on one statement type.
    void SetOrder(const WideString& p_wsStatementType, const WideString& p_wsOrder);

protected:
    TQVSQLTrigger(const TQVSQLTrigger& p_oSource);

    std::unique_ptr<TQVSQLObjectName> m_oTableName;
    TQVSQLTriggerTypes m_kTriggerTypes;
    TQVSQLTypesModifier m_kTypesModifier = ttmNone;
    bool m_bEncrypted = false;
    TQVSQLTriggerOptions m_kTriggerOptions;
    bool m_bDisabled = false;
    TOrders m_aOrders;
};

// ---- defaults ---------------------------------------------------------------------------

// A column a default or rule is bound to.
class TQVSQLTableColumnRef {
public:
    TQVSQLTableColumnRef() = default;
    TQVSQLTableColumnRef(const WideString& p_wsOwner, const WideString& p_wsTable, const WideString& p_wsColumn)
        : m_wsOwner(p_wsOwner), m_wsTable(p_wsTable), m_wsColumn(p_wsColumn) {}
    virtual ~TQVSQLTableColumnRef() = default;
    TQVSQLTableColumnRef(const TQVSQLTableColumnRef&) = default;
    TQVSQLTableColumnRef& operator=(const TQVSQLTableColumnRef&) = delete;

    const WideString& OwnerAsWideString() const { return m_wsOwner; }
    void SetOwnerAsWideString(const WideString& p_ws) { m_wsOwner = p_ws; }
    const WideString& TableAsWideString() const { return m_wsTable; }
    void SetTableAsWideString(const WideString& p_ws) { m_wsTable = p_ws; }
    const WideString& ColumnAsWideString() const { return m_wsColumn; }
    void SetColumnAsWideString(const WideString& p_ws) { m_wsColumn = p_ws; }

    // [owner]. when there is an owner, then [table].[column], always quoted.
    WideString AsQuotedFullNameText(TSQLScripterBase* p_oSQLScripter) const;

private:
    WideString m_wsOwner;
    WideString m_wsTable;
    WideString m_wsColumn;
};

// A user type a default is bound to, with the futureonly argument of sp_bindefault.
class TQVSQLUDDTRef {
public:
    TQVSQLUDDTRef() = default;
    TQVSQLUDDTRef(const WideString& p_wsName, bool p_bFutureOnly) : m_wsName(p_wsName), m_bFutureOnly(p_bFutureOnly) {}
    virtual ~TQVSQLUDDTRef() = default;
    TQVSQLUDDTRef(const TQVSQLUDDTRef&) = default;
    TQVSQLUDDTRef& operator=(const TQVSQLUDDTRef&) = delete;

    const WideString& NameAsWideString() const { return m_wsName; }
    void SetNameAsWideString(const WideString& p_ws) { m_wsName = p_ws; }
    bool FutureOnly() const { return m_bFutureOnly; }
    void SetFutureOnly(bool p_b) { m_bFutureOnly = p_b; }

private:
    WideString m_wsName;
    bool m_bFutureOnly = false;
};

using TQVSQLTableColumnRefList = std::vector<std::unique_ptr<TQVSQLTableColumnRef>>;
using TQVSQLUDDTRefList = std::vector<std::unique_ptr<TQVSQLUDDTRef>>;

// A CREATE DEFAULT object and its bindings. The value is kept unquoted; the string flag
// remembers that it was written as a string literal.
class TQVSQLDefault final : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLDefault, TQVSQLObjectWithProperties)
public:
    TQVSQLDefault() = default;
    ~TQVSQLDefault() override;

    const TQVSQLTableColumnRefList& TableRefs() const { return m_oTableRefs; }
    const TQVSQLUDDTRefList& UDDTRefs() const { return m_oUDDTRefs; }
    // Append a binding (owned); a null pointer is ignored.
    void AddTableRef(std::unique_ptr<TQVSQLTableColumnRef> p_oTableRef);
    void AddUDDTRef(std::unique_ptr<TQVSQLUDDTRef> p_oUDDTRef);

    const WideString& DefaultValueAsUnescaped() const { return m_wsDefaultValue; }
    bool ValueIsString() const { return m_bValueIsString; }
    // A string value is given back as a literal ('...' or N'...' when it holds a character
    // above 255, quotes doubled again); any other value as stored.
    WideString DefaultValueAsEscaped() const;
    // A text enclosed in quotes ('...' or N'...') is stored unquoted with the string flag
    // set; any other text unchanged with the flag cleared.
    void SetDefaultValueAsEscaped(const WideString& p_wsValue);

    // Adds the column bindings (not owned by p_oList) ordered by owner|table|column,
    // ignoring case.
    void GetSortedTableRefs(std::vector<const TQVSQLTableColumnRef*>& p_oList) const;

protected:
    TQVSQLDefault(const TQVSQLDefault& p_oSource);

    TQVSQLTableColumnRefList m_oTableRefs;
    TQVSQLUDDTRefList m_oUDDTRefs;
    WideString m_wsDefaultValue;
    bool m_bValueIsString = false;
};

// ---- rules ------------------------------------------------------------------------------

enum TQVSQLRuleBindingType : std::uint8_t { rbtNone,
                                            rbtUDDT,
                                            rbtColumn };

// One binding of a rule, to a user type or to a column. Both names are always present;
// each accessor is allowed only for its own binding type (EQVInvalidForBindingType).
class TQVSQLRuleBinding {
public:
    TQVSQLRuleBinding();
    explicit TQVSQLRuleBinding(TQVSQLRuleBindingType p_kBindingType);
    virtual ~TQVSQLRuleBinding();
    TQVSQLRuleBinding& operator=(const TQVSQLRuleBinding&) = delete;

    std::unique_ptr<TQVSQLRuleBinding> CopyCreate() const { return CopyCreateVirtual(); }

    TQVSQLRuleBindingType BindingType() const { return m_kBindingType; }
    void SetBindingType(TQVSQLRuleBindingType p_k) { m_kBindingType = p_k; }
    // User-type bindings only.
    TQVSQLObjectName* UDDTName() const;
    void SetUDDTName(std::unique_ptr<TQVSQLObjectName> p_oName);
    // Column bindings only.
    TQVSQLObjectName* TableName() const;
    void SetTableName(std::unique_ptr<TQVSQLObjectName> p_oName);
    const WideString& ColumnNameAsWideString() const;
    void SetColumnNameAsWideString(const WideString& p_wsName);

    // Same binding type and, for user types, equal names; for columns, equal table names
    // and column names equal ignoring case. Binding type none raises EQVInternalError.
    bool Equals(const TQVSQLRuleBinding* p_oBinding) const;

protected:
    TQVSQLRuleBinding(const TQVSQLRuleBinding& p_oSource);
    virtual std::unique_ptr<TQVSQLRuleBinding> CopyCreateVirtual() const;

private:
    void CheckBindingType(TQVSQLRuleBindingType p_kWanted, const char16_t* p_wsFormat) const;

    TQVSQLRuleBindingType m_kBindingType = rbtNone;
    std::unique_ptr<TQVSQLObjectName> m_oUDDTName;
    std::unique_ptr<TQVSQLObjectName> m_oTableName;
    WideString m_wsColumnName;
};

using TQVSQLRuleBindingList = std::vector<std::unique_ptr<TQVSQLRuleBinding>>;

// A CREATE RULE object: its condition text and its bindings.
class TQVSQLRule final : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLRule, TQVSQLObjectWithProperties)
public:
    TQVSQLRule() = default;
    ~TQVSQLRule() override;

    const WideString& DefTextAsWideString() const { return m_wsDefText; }
    void SetDefTextAsWideString(const WideString& p_ws) { m_wsDefText = p_ws; }
    const TQVSQLRuleBindingList& Bindings() const { return m_oBindings; }
    // Appends a binding (owned) and returns it; a null pointer is ignored.
    TQVSQLRuleBinding* AddBinding(std::unique_ptr<TQVSQLRuleBinding> p_oBinding);
    // The first binding that Equals the given one, else null.
    TQVSQLRuleBinding* FindBinding(const TQVSQLRuleBinding* p_oBinding) const;

protected:
    TQVSQLRule(const TQVSQLRule& p_oSource);

    WideString m_wsDefText;
    TQVSQLRuleBindingList m_oBindings;
};

// ---- user types -------------------------------------------------------------------------

enum TQVSQLUDDTSubType : std::uint8_t { ustNone,
                                        ustSimple,
                                        ustTable,
                                        ustExternalName };

// A user-defined type: simple (base type and nullability), table type (owned table, may be
// unset) or CLR type (assembly and class).
class TQVSQLUDDT final : public TQVSQLBaseObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLUDDT, TQVSQLObjectWithProperties)
public:
    TQVSQLUDDT() = default;
    ~TQVSQLUDDT() override;

    const WideString& TypeDef() const { return m_sTypeDef; }
    void SetTypeDef(const WideString& p_ws) { m_sTypeDef = p_ws; }
    const WideString& NullDef() const { return m_sNullDef; }
    void SetNullDef(const WideString& p_ws) { m_sNullDef = p_ws; }
    TQVSQLUDDTSubType SubType() const { return m_kSubType; }
    void SetSubType(TQVSQLUDDTSubType p_k) { m_kSubType = p_k; }
    TQVSQLTable* Table() const { return m_oTable.get(); }
    // Takes ownership; the old table is freed.
    void SetTable(std::unique_ptr<TQVSQLTable> p_oTable);
    const WideString& ExternalAssemblyName() const { return m_wsExternalAssemblyName; }
    void SetExternalAssemblyName(const WideString& p_ws) { m_wsExternalAssemblyName = p_ws; }
    const WideString& ExternalClassName() const { return m_wsExternalClassName; }
    void SetExternalClassName(const WideString& p_ws) { m_wsExternalClassName = p_ws; }

protected:
    TQVSQLUDDT(const TQVSQLUDDT& p_oSource);

    WideString m_sTypeDef;
    WideString m_sNullDef;
    TQVSQLUDDTSubType m_kSubType = ustNone;
    std::unique_ptr<TQVSQLTable> m_oTable;
    WideString m_wsExternalAssemblyName;
    WideString m_wsExternalClassName;
};

}  // namespace qv
