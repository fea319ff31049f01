// Tables, views, columns and data types: the data-type description with its SQL Server
// type enumeration and keyword table, the column, the table type of table-valued results,
// the common base of tables and views (which owns their constraints), tables, views with
// their table references, and the texts that print column default values.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "QVKRV_CTE.h"
#include "QVKRV_ComputedColumnDefn.h"
#include "QVKRV_DBObjects_Constraints.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_CompactParts.h"
#include "QVVariant.h"
#include "QVWideStringList.h"

namespace qv {

enum TQVSQLVarType : std::uint8_t {
    dbftUnknownOrUDDT,
    dbftVarchar,
    dbftChar,
    dbftText,
    dbftUnicodeVarChar,
    dbftUnicodeChar,
    dbftUnicodeText,
    dbftSmallMoney,
    dbftMoney,
    dbftReal,
    dbftFloat,
    dbftNumeric,
    dbftDecimal,
    dbftBit,
    dbftTinyInt,
    dbftSmallInt,
    dbftInteger,
    dbftBigInt,
    dbftDateTime2,
    dbftDateTime,
    dbftSmallDateTime,
    dbftBinary,
    dbftVarBinary,
    dbftImage,
    dbftCursorVarying,
    dbftUniqueIdentifier,
    dbftTimeStamp,
    dbftTable,
    dbftInlineTable,
    dbftXml,
    dbftTime,
};

enum TQVSQLXmlFieldType : std::uint8_t { xtNone,
                                         xtContent,
                                         xtDocument };
enum TQVSQLNullType : std::uint8_t { dbntNone,
                                     dbntNotNull,
                                     dbntNull };
enum TQVFieldPersistType : std::uint8_t { fptNone,
                                          fptPersisted,
                                          fptNotPersisted };
enum TQVSQLViewWithOption : std::uint8_t { dbvoUnknown,
                                           dbvoEncryption,
                                           dbvoSchemaBinding,
                                           dbvoViewMetaData };
using TQVSQLViewWithOptions = std::bitset<4>;

// ---- printing of types and values -----------------------------------------------------
// "VarChar", "Integer", "Cursor Varying", ...; "?" for a value outside the enumeration.
WideString SQLVarTypeToDisplayString(TQVSQLVarType p_kVarType);
WideStringView SQLVarTypeDisplayNameView(TQVSQLVarType p_kVarType);
// The name the server's catalog gives the type ("varchar", "int", ...), which is what a
// change script writes: a bracketed name is looked up among the catalog's type names, where
// the display names "Integer" or "Cursor Varying" do not exist. Empty for dbftUnknownOrUDDT
// and for the kinds that are keywords rather than catalog types (Cursor Varying, Table).
WideString SQLVarTypeToCatalogName(TQVSQLVarType p_kVarType);
WideStringView SQLVarTypeCatalogNameView(TQVSQLVarType p_kVarType);
// dbftUnknownOrUDDT when the owner is not empty; else the keyword looked up ignoring case.
TQVSQLVarType StringToSQLVarType(WideStringView p_wsOwner, WideStringView p_wsKeyword);
// Empty, "NOT NULL", "NULL", else "?".
WideString NullTypeToString(TQVSQLNullType p_kNullType);
// The same texts as the views above, of the program's own text, for a text made in place.
WideStringView NullTypeText(TQVSQLNullType p_kNullType);
// "'" + the value as text + "'".
WideString VariantToQuotedText(const Variant& p_vValue);
// The value as a literal for a change script: a date or a text written in single quotes
// becomes the scripter's literal (quotes not doubled again); anything else as text.
WideString DefaultValueToSQLText(TSQLScripterBase* p_oSQLScripter, const Variant& p_vValue);
// A text of 31 or more characters becomes its first 28 and ".."; shorter ones unchanged.
WideString AbbreviateTextForMessage(const WideString& p_wsText);

// The data type of a column, parameter, function result or user type; its simple name is
// the column's or parameter's name.
class TQVSQLType : public TQVSQLSimpleNamedObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLType, TQVSQLObjectWithProperties)
public:
    TQVSQLType() = default;

    // The simple named part, and the type fields when the source is a type.
    void Assign(const TQVSQLObjectWithProperties* p_oObj) override;
    // Size, MaxSize, Scale, Precision, Index, FieldType equal and the stored type texts
    // exactly equal; false for no other type.
    virtual bool Equals(const TQVSQLType* p_oType) const;

    bool MaxSize() const { return m_bMaxSize; }
    void SetMaxSize(bool p_b) { m_bMaxSize = p_b; }
    int Size() const { return m_iSize; }
    void SetSize(int p_i) { m_iSize = p_i; }
    int Scale() const { return m_iScale; }
    void SetScale(int p_i) { m_iScale = p_i; }
    int Precision() const { return m_iPrecision; }
    void SetPrecision(int p_i) { m_iPrecision = p_i; }
    // 1-based position of a column in its table, 0 otherwise.
    int Index() const { return m_iIndex; }
    void SetIndex(int p_i) { m_iIndex = p_i; }
    TQVSQLVarType FieldType() const { return m_kFieldType; }
    void SetFieldType(TQVSQLVarType p_k) { m_kFieldType = p_k; }
    TQVSQLXmlFieldType XmlType() const { return m_kXmlFieldType; }
    void SetXmlType(TQVSQLXmlFieldType p_k) { m_kXmlFieldType = p_k; }
    const WideString& XmlSchemaCollection() const { return m_oTexts.Get().m_oXmlSchemaCollection.Get(); }
    void SetXmlSchemaCollection(const WideString& p_ws) {
        m_oTexts.ChangeTo(p_ws, [&](TTypeTexts& p_oTexts) { p_oTexts.m_oXmlSchemaCollection.Set(p_ws); });
    }

    // The stored type text when not empty, else the display name of FieldType.
    WideString FieldTypeWideString() const;
    const WideString& FieldTypeOwnerWideString() const { return m_oTexts.Get().m_oOwner.Get(); }
    // The owner and name of a user-named (or unknown) type as written.
    void SetFieldTypeWideString(const WideString& p_wsOwner, const WideString& p_wsValue);
    // The stored type text alone (empty for a known type).
    const WideString& StoredFieldTypeWideString() const { return m_oTexts.Get().m_oType.Get(); }

    // Owner, name and size texts; a computed column raises EQVInternalError.
    void GetFieldTypeTextPartsWide(WideString& p_wsOwnerPart, WideString& p_wsTypePart,
                                   WideString& p_wsSizePart) const;
    // The size text of those parts ("(50)", "(MAX)", "(10,2)" or nothing) appended to
    // p_wsOut.
    void AppendFieldTypeSizePartWide(WideString& p_wsOut) const;
    // The type as a script writes it; quoted through the scripter when one is given.
    WideString GetFieldTypeTextWide(TSQLScripterBase* p_oSQLScripter) const;
    // "system specified", the size, "MAX", "precision[,scale]" or "<unknown type>".
    WideString GetSizeDescrip() const;

    static TQVSQLVarType UnicodeToEquivalentType(TQVSQLVarType p_oVarType);
    static bool IsUnicodeTypeEquivalent(TQVSQLVarType p_kVarType1, TQVSQLVarType p_kVarType2);
    static bool IsCharFieldType(TQVSQLVarType p_kFieldType);
    static bool IsNaturalNumFieldType(TQVSQLVarType p_kFieldType);
    static bool IsFloatingPointFieldType(TQVSQLVarType p_kFieldType);
    static bool IsDateTimeFieldType(TQVSQLVarType p_kFieldType);
    static bool IsBlobFieldType(TQVSQLVarType p_kFieldType);

protected:
    TQVSQLType(const TQVSQLType&) = default;
    void CopyTypeFields(const TQVSQLType& p_oSource);

    // In this order the record leaves no room unused before its pointer, and a column's own
    // small fields take the room after its last.
    bool m_bMaxSize = false;
    TQVSQLVarType m_kFieldType = dbftUnknownOrUDDT;
    TQVSQLXmlFieldType m_kXmlFieldType = xtNone;
    int m_iSize = 0;
    // Set only for user-named types, typed XML and computed columns; the names of user types
    // repeat from column to column.
    struct TTypeTexts {
        TQVRepeatedText m_oType;
        TQVRepeatedText m_oOwner;
        TQVRareText m_oXmlSchemaCollection;
        bool Unset() const { return m_oType.Empty() && m_oOwner.Empty() && m_oXmlSchemaCollection.Get().empty(); }
    };
    TQVRareGroup<TTypeTexts> m_oTexts;
    int m_iScale = 0;
    int m_iPrecision = 0;
    int m_iIndex = 0;
};

// A table column. A new column has Null defaults, every flag false, NullType dbntNone, an
// empty computed definition, no collation and no IDENTITY seed or increment.
class TQVSQLField : public TQVSQLType {
    QV_SCHEMA_COPY_CREATE(TQVSQLField, TQVSQLObjectWithProperties)
public:
    TQVSQLField() = default;

    // The type part, and every column field when the source is a column.
    void Assign(const TQVSQLObjectWithProperties* p_oObj) override;

    bool Identity() const { return m_bIdentity; }
    void SetIdentity(bool p_b) { m_bIdentity = p_b; }
    // IDENTITY (seed, increment) as written; both empty when the script gave none (the
    // server then uses 1, 1). Kept as text so that any numeric seed survives unchanged.
    const WideString& IdentitySeed() const { return m_oOther.Get().m_oIdentitySeed.Get(); }
    void SetIdentitySeed(const WideString& p_ws) {
        m_oOther.ChangeTo(p_ws, [&](TOther& p_oOther) { p_oOther.m_oIdentitySeed.Set(p_ws); });
    }
    const WideString& IdentityIncrement() const { return m_oOther.Get().m_oIdentityIncrement.Get(); }
    void SetIdentityIncrement(const WideString& p_ws) {
        m_oOther.ChangeTo(p_ws, [&](TOther& p_oOther) { p_oOther.m_oIdentityIncrement.Set(p_ws); });
    }
    bool RowGuidCol() const { return m_bRowGuidCol; }
    void SetRowGuidCol(bool p_b) { m_bRowGuidCol = p_b; }
    bool Key() const { return m_bKey; }
    void SetKey(bool p_b) { m_bKey = p_b; }
    TQVSQLNullType NullType() const { return m_kNullType; }
    void SetNullType(TQVSQLNullType p_k) { m_kNullType = p_k; }
    // The default value (text as written), Null when there is none.
    const Variant& DefaultValue() const { return m_oDefault.Get().m_vValue; }
    void SetDefaultValue(const Variant& p_v) {
        m_oDefault.Change([&](TDefault& p_oDefault) { p_oDefault.m_vValue = p_v; });
    }
    void SetDefaultValue(Variant&& p_v) {
        m_oDefault.Change([&](TDefault& p_oDefault) { p_oDefault.m_vValue = std::move(p_v); });
    }
    // A value the user supplies for filling the column when a table is rebuilt.
    const Variant& WorkingDefaultValue() const;
    void SetWorkingDefaultValue(const Variant& p_v);
    const WideString& DefaultNameAsWideString() const { return m_oDefault.Get().m_wsName; }
    void SetDefaultNameAsWideString(const WideString& p_ws) {
        m_oDefault.ChangeTo(p_ws, [&](TDefault& p_oDefault) { p_oDefault.m_wsName = p_ws; });
    }
    void SetDefaultNameAsWideString(WideString&& p_ws) {
        m_oDefault.Change([&](TDefault& p_oDefault) { p_oDefault.m_wsName = std::move(p_ws); });
    }
    bool UnnamedDefault() const { return m_bUnnamedDefault; }
    void SetUnnamedDefault(bool p_b) {
        if (m_bUnnamedDefault != p_b) m_bUnnamedDefault = p_b;
    }
    bool Computed() const { return m_bComputed; }
    void SetComputed(bool p_b) {
        if (m_bComputed != p_b) m_bComputed = p_b;
    }
    TQVFieldPersistType ComputedValuePersisted() const { return m_kComputedValuePersisted; }
    void SetComputedValuePersisted(TQVFieldPersistType p_k) { m_kComputedValuePersisted = p_k; }
    bool NotForReplication() const { return m_bNotForReplication; }
    void SetNotForReplication(bool p_b) { m_bNotForReplication = p_b; }
    bool FileStream() const { return m_bFileStream; }
    void SetFileStream(bool p_b) { m_bFileStream = p_b; }
    bool PrimaryKey() const { return m_bPrimaryKey; }
    void SetPrimaryKey(bool p_b) { m_bPrimaryKey = p_b; }
    const WideString& CollateTypeAsWideString() const { return m_oOther.Get().m_oCollateType.Get(); }
    void SetCollateTypeAsWideString(const WideString& p_ws) {
        m_oOther.ChangeTo(p_ws, [&](TOther& p_oOther) { p_oOther.m_oCollateType.Set(p_ws); });
    }
    // The clauses of the column the other fields do not hold, in the order written, with
    // whitespace made single blanks: SPARSE, COLUMN_SET FOR ALL_SPARSE_COLUMNS, GENERATED
    // ALWAYS AS ROW START [HIDDEN], ENCRYPTED WITH (...), MASKED WITH (...). Empty for most.
    const WideString& ColumnClausesText() const { return m_oOther.Get().m_wsClauses; }
    void SetColumnClausesText(const WideString& p_ws) {
        m_oOther.ChangeTo(p_ws, [&](TOther& p_oOther) { p_oOther.m_wsClauses = p_ws; });
    }
    // GENERATED ALWAYS AS ...: the server fills the column; no statement writes a value to it.
    bool GeneratedAlways() const;

    // The computed definition as written; writing a different text parses it again.
    const WideString& ComputedTextAsWideString() const { return ComputedFieldDefn().ColumnDefText(); }
    void SetComputedTextAsWideString(const WideString& p_wsText);
    const WideString& ComputedSimpleTextAsWideString() const {
        return ComputedFieldDefn().SimpleColumnDefText();
    }
    const TQVComputedColumnDefn& ComputedFieldDefn() const;

    // The stored type text, else the display name of the type.
    WideString GetTypeDescripAsWideString() const;
    // The simple name equals the text ignoring case.
    bool NameEqualsWide(const WideString& p_wsFieldName) const;

protected:
    TQVSQLField(const TQVSQLField& p_oSource);
    void CopyFieldFields(const TQVSQLField& p_oSource);

    // One bit each: a schema holds many columns.
    bool m_bIdentity : 1 = false;
    bool m_bRowGuidCol : 1 = false;
    bool m_bKey : 1 = false;
    bool m_bUnnamedDefault : 1 = false;
    bool m_bComputed : 1 = false;
    bool m_bNotForReplication : 1 = false;
    bool m_bFileStream : 1 = false;
    bool m_bPrimaryKey : 1 = false;
    TQVSQLNullType m_kNullType = dbntNone;
    TQVFieldPersistType m_kComputedValuePersisted = fptNone;
    // Made when first set: most columns of a large schema have none of these.
    struct TDefault {
        Variant m_vValue = Variant::OfKind(varNull);
        WideString m_wsName;
        bool Unset() const { return IsUnsetVariant(m_vValue) && m_wsName.empty(); }
    };
    struct TOther {
        TOther() = default;
        TOther(const TOther& p_oOther);
        // A group set up on the stack is moved into place, its computed definition not copied.
        TOther(TOther&&) = default;
        TOther& operator=(const TOther&) = delete;
        std::unique_ptr<Variant> m_oWorkingDefaultValue;
        std::unique_ptr<TQVComputedColumnDefn> m_oComputedFieldDefn;  // only for a computed definition
        TQVRepeatedText m_oCollateType;                               // the columns of a script mostly name one or two
        WideString m_wsClauses;
        // IDENTITY (seed, increment): nearly always the same few texts (1, 1).
        TQVRepeatedText m_oIdentitySeed;
        TQVRepeatedText m_oIdentityIncrement;
        bool Unset() const {
            return !m_oWorkingDefaultValue && !m_oComputedFieldDefn && m_oCollateType.Empty() && m_wsClauses.empty() &&
                   m_oIdentitySeed.Empty() && m_oIdentityIncrement.Empty();
        }
    };
    TQVRareGroup<TDefault> m_oDefault;
    TQVRareGroup<TOther> m_oOther;
};

// A schema holds a record for each of its columns.
static_assert(sizeof(TQVSQLField) <= 12 * sizeof(void*));

class TQVSQLTable;

// The type of a table-valued result: FieldType dbftTable and an owned table (always
// present) with the result's columns and constraints.
class TQVSQLTableType : public TQVSQLType {
    QV_SCHEMA_COPY_CREATE(TQVSQLTableType, TQVSQLObjectWithProperties)
public:
    TQVSQLTableType();
    ~TQVSQLTableType() override;

    TQVSQLTable* Table() const { return m_oTable.get(); }
    // The other is a table type and its table Equals this one's.
    bool Equals(const TQVSQLType* p_oType) const override;

protected:
    TQVSQLTableType(const TQVSQLTableType& p_oSource);

    std::unique_ptr<TQVSQLTable> m_oTable;
};

using TQVSQLConstraintList = std::vector<std::unique_ptr<TQVSQLConstraint>>;

// Common base of tables and views: owns their constraints and indexes in the order added.
// AddConstraint never lets in a second constraint whose name equals one already there
// ignoring case.
class TQVSQLTableViewBase : public TQVSQLBaseObject {
public:
    TQVSQLTableViewBase() = default;
    ~TQVSQLTableViewBase() override;

    std::unique_ptr<TQVSQLTableViewBase> CopyCreate() const {
        return std::unique_ptr<TQVSQLTableViewBase>(
            static_cast<TQVSQLTableViewBase*>(CopyCreateVirtual().release()));
    }
    // A table or view source goes to the Assign below; any other to the named-object part.
    void Assign(const TQVSQLObjectWithProperties* p_oObj) override;
    // Takes the source's name and properties and adds copies of its constraints (and the
    // kind's other lists) to this object's lists; meant for newly created objects.
    virtual void Assign(const TQVSQLTableViewBase* p_oTableOrView);

    // "TABLE" or "VIEW".
    virtual WideString TypeNameForSQLText() const = 0;

    // Appends the constraint and returns it; when one with a name equal ignoring case is
    // already there, the list is left unchanged, the given constraint is freed and the
    // result is null.
    TQVSQLConstraint* AddConstraint(std::unique_ptr<TQVSQLConstraint> p_oConstraint);
    int GetConstraintCount() const { return static_cast<int>(m_oConstraints.size()); }
    // An index outside the list raises EQVIndexOutOfBounds.
    virtual TQVSQLConstraint* GetConstraint(int p_iIndex) const;
    // The first constraint whose simple name is exactly equal, else null.
    virtual TQVSQLConstraint* GetConstraintByNameWide(const WideString& p_wsName) const;
    // Removes and frees the first constraint whose name equals the text ignoring case;
    // nothing happens when there is none.
    void RemoveConstraint(const WideString& p_wsConstraintName);
    const TQVSQLConstraintList& Constraints() const { return m_oConstraints; }

protected:
    TQVSQLTableViewBase(const TQVSQLTableViewBase& p_oSource);
    void AddConstraintCopies(const TQVSQLTableViewBase& p_oSource);

    TQVSQLConstraintList m_oConstraints;
    TQVSimpleNameIndex m_oConstraintNames;
};

using TQVSQLFieldList = std::vector<std::unique_ptr<TQVSQLField>>;
using TQVSQLIndexList = std::vector<std::unique_ptr<TQVSQLIndex>>;

// A table: columns in definition order, numbered 1, 2, ... by AddField (a number is never
// given twice, also after a removal), and its full-text index in the index list.
class TQVSQLTable final : public TQVSQLTableViewBase {
    QV_SCHEMA_COPY_CREATE(TQVSQLTable, TQVSQLObjectWithProperties)
public:
    TQVSQLTable() = default;
    ~TQVSQLTable() override;

    using TQVSQLTableViewBase::Assign;
    void Assign(const TQVSQLTableViewBase* p_oTableOrView) override;
    WideString TypeNameForSQLText() const override { return u"TABLE"; }

    const WideString& DeviceAsWideString() const { return m_oDevice.Get(); }
    void SetDeviceAsWideString(const WideString& p_ws) { m_oDevice.Set(p_ws); }
    const WideString& TextImageDeviceAsWideString() const { return m_oParts.Get().m_wsTextImageDevice; }
    void SetTextImageDeviceAsWideString(const WideString& p_ws) { SetPart(&TParts::m_wsTextImageDevice, p_ws); }
    const WideString& FileStreamDevice() const { return m_oParts.Get().m_wsFileStreamDevice; }
    void SetFileStreamDevice(const WideString& p_ws) { SetPart(&TParts::m_wsFileStreamDevice, p_ws); }
    // ON scheme(column): the device is a partition scheme, and this its column; else empty.
    const WideString& PartitionColumn() const { return m_oParts.Get().m_wsPartitionColumn; }
    void SetPartitionColumn(const WideString& p_ws) { SetPart(&TParts::m_wsPartitionColumn, p_ws); }
    // Statements the script wrote about the table that the model does not hold (CREATE
    // COLUMNSTORE or SPATIAL INDEX, CREATE STATISTICS, ALTER INDEX ... DISABLE, ALTER TABLE
    // ... SET (LOCK_ESCALATION = ...), ALTER TABLE ... ENABLE CHANGE_TRACKING), each as
    // written, and the bindings of defaults and rules to its columns (sp_bindefault,
    // sp_bindrule), which the comparison holds with the defaults and rules. A rebuild writes
    // them again, since the old table goes with them.
    struct TStatement {
        WideString m_wsText;
        bool m_bBinding = false;
    };
    const std::vector<TStatement>& Statements() const { return m_oParts.Get().m_aStatements; }
    void AddStatement(const WideString& p_wsText, bool p_bBinding) {
        m_oParts.Edit().m_aStatements.push_back({p_wsText, p_bBinding});
    }
    // The WITH ( ... ) options of the CREATE TABLE (MEMORY_OPTIMIZED = ON, DURABILITY =
    // SCHEMA_AND_DATA), as the script wrote them with whitespace made single blanks; empty
    // when it has none.
    const WideString& TableOptions() const { return m_oParts.Get().m_wsTableOptions; }
    void SetTableOptions(const WideString& p_ws) { SetPart(&TParts::m_wsTableOptions, p_ws); }
    // A memory-optimised table: its keys and indexes stand inside its CREATE TABLE.
    bool MemoryOptimized() const;
    // The option "SYSTEM_VERSIONING = ON (HISTORY_TABLE = ...)" of the table's options, as
    // written; empty when the table is not system-versioned.
    WideString SystemVersioningOption() const;
    // The table's options without the system versioning (a table created for a rebuild
    // takes it only once its rows are in).
    WideString TableOptionsWithoutSystemVersioning() const;
    // The object part of the history table's name of a system-versioned table (brackets
    // removed); empty without.
    WideString HistoryTableObjectPart() const;
    // The PERIOD FOR SYSTEM_TIME (start, end) item of a temporal table, as written with
    // whitespace made single blanks; empty when the table has none.
    const WideString& PeriodText() const { return m_oParts.Get().m_wsPeriod; }
    void SetPeriodText(const WideString& p_ws) { SetPart(&TParts::m_wsPeriod, p_ws); }
    // What the reader could not read of the table's definition (the message it logged);
    // empty for a table read whole. A table not read whole is left out of change scripts.
    const WideString& UnreadClause() const { return m_oParts.Get().m_wsUnreadClause; }
    void SetUnreadClause(const WideString& p_ws) { SetPart(&TParts::m_wsUnreadClause, p_ws); }

    // Takes ownership, gives the column the next number and appends it; returns it.
    TQVSQLField* AddField(std::unique_ptr<TQVSQLField> p_oField);
    // Removes and frees the column (name ignoring case), renumbering the ones after it;
    // an unknown name raises EQVInternalError.
    void RemoveField(const WideString& p_wsFieldName);
    int GetFieldCount() const { return static_cast<int>(m_oFields.size()); }
    TQVSQLField* GetField(int p_iIndex) const;
    // The first column whose name equals the text ignoring case, else null.
    TQVSQLField* GetFieldByNameWide(const WideString& p_wsFieldName) const;
    const TQVSQLFieldList& Fields() const { return m_oFields; }
    // Gives back the spare room of the column and constraint lists beyond a few slots once
    // the table's definition is read; later additions still work.
    void TrimLists();

    // Appends an index (owned; a null slot is kept as it is).
    void AddIndex(std::unique_ptr<TQVSQLIndex> p_oIndex);
    int GetIndexCount() const { return static_cast<int>(m_oParts.Get().m_oIndexes.size()); }
    TQVSQLIndex* GetIndex(int p_iIndex) const;

    // Moves a DEFAULT constraint's name and value onto its column; the constraint itself
    // stays with the caller. Wrong type or unknown column raise EQVInternalError.
    void AddDefaultConstraint(const TQVSQLConstraint* p_oConstraint);
    // Adds the functions every computed column calls to the list.
    void GetFunctionDeps(TQVStringList& p_oFunctionList) const;

    // The same column names (ignoring case) on both sides, and each pair of columns Equals.
    bool Equals(const TQVSQLTable* p_oTable) const;

protected:
    TQVSQLTable(const TQVSQLTable& p_oSource);

    TQVRepeatedText m_oDevice;  // nearly every table of a script stands on the same one
    // What most tables have none of, made when first set.
    struct TParts {
        TParts() = default;
        // The indexes are copied each by its own class.
        TParts(const TParts& p_oOther);
        TParts(TParts&&) = default;
        TParts& operator=(const TParts&) = delete;
        WideString m_wsTextImageDevice;
        WideString m_wsFileStreamDevice;
        WideString m_wsPartitionColumn;
        WideString m_wsTableOptions;
        WideString m_wsPeriod;
        WideString m_wsUnreadClause;
        std::vector<TStatement> m_aStatements;
        TQVSQLIndexList m_oIndexes;
        bool Unset() const {
            return m_wsTextImageDevice.empty() && m_wsFileStreamDevice.empty() && m_wsPartitionColumn.empty() &&
                   m_wsTableOptions.empty() && m_wsPeriod.empty() && m_wsUnreadClause.empty() &&
                   m_aStatements.empty() && m_oIndexes.empty();
        }
    };
    TQVRareGroup<TParts> m_oParts;
    void SetPart(WideString TParts::*p_pText, const WideString& p_ws);
    TQVSQLFieldList m_oFields;
    TQVSimpleNameIndex m_oFieldNames;
    int m_iLastFieldIndex = 0;
};

// A table or view a view's query reads, with its alias. The name is always present.
class TQVSQLAliasedTableRef {
public:
    TQVSQLAliasedTableRef();
    virtual ~TQVSQLAliasedTableRef();
    TQVSQLAliasedTableRef(const TQVSQLAliasedTableRef&) = delete;
    TQVSQLAliasedTableRef& operator=(const TQVSQLAliasedTableRef&) = delete;

    // Takes the alias and assigns the name (a null source changes nothing).
    virtual void Assign(const TQVSQLAliasedTableRef* p_oAliasedTableRef);

    TQVSQLObjectName* TableObjectName() const { return &m_oTableObjectName; }
    const WideString& Alias() const { return m_oAlias.Get(); }
    void SetAlias(const WideString& p_ws) { m_oAlias.Set(p_ws); }
    // The name printed with the omit-owner flag equals the text ignoring case.
    bool MatchesCTEName(const WideString& p_wsName) const;

private:
    // Part of the reference: a view's query names many tables.
    mutable TQVSQLObjectName m_oTableObjectName;
    TQVRepeatedText m_oAlias;  // the queries of a script mostly use a few aliases over and over
};

using TQVSQLAliasedTableRefList = std::vector<std::unique_ptr<TQVSQLAliasedTableRef>>;

// A view: its query as tokens and as written, the tables it reads, its options and the
// common table expression its query begins with (an empty name means none). Few views
// begin with one: its record is made when first edited.
class TQVSQLView final : public TQVSQLTableViewBase, public TQVModuleTexts {
    QV_SCHEMA_COPY_CREATE(TQVSQLView, TQVSQLObjectWithProperties)
public:
    TQVSQLView();
    ~TQVSQLView() override;

    using TQVSQLTableViewBase::Assign;
    void Assign(const TQVSQLTableViewBase* p_oTableOrView) override;
    WideString TypeNameForSQLText() const override { return u"VIEW"; }

    const WideString& HintTypeAsWideString() const { return m_oHintType.Get(); }
    void SetHintTypeAsWideString(const WideString& p_ws) { m_oHintType.Set(p_ws); }
    bool WithCheckOption() const { return m_bWithCheckOption; }
    void SetWithCheckOption(bool p_b) { m_bWithCheckOption = p_b; }
    TQVSQLViewWithOptions WithOptions() const { return TQVSQLViewWithOptions(m_iWithOptions); }
    void SetWithOptions(const TQVSQLViewWithOptions& p_k) { m_iWithOptions = static_cast<std::uint8_t>(p_k.to_ulong()); }
    bool Encrypted() const { return WithOptions().test(dbvoEncryption); }
    // The common table expression, an empty one when the view has none.
    const TQVSQLCTE& CTE() const;
    // The common table expression to fill, made when the view has none yet.
    TQVSQLCTE& EditCTE();

    // Appends the reference and returns it, except one naming the view's own common table
    // expression, which is freed (result null).
    TQVSQLAliasedTableRef* AddAliasedTableRef(std::unique_ptr<TQVSQLAliasedTableRef> p_oAliasedTableRef);
    int GetAliasedTableRefCount() const { return static_cast<int>(m_oAliasedTableRefs.size()); }
    TQVSQLAliasedTableRef* GetAliasedTableRef(int p_iIndex) const;
    // At least one reference, and every referenced object is dtproperties.
    bool RefsOnlySysTables() const;

protected:
    TQVSQLView(const TQVSQLView& p_oSource);

    // The flag and the options (one bit each) first: they fill the room the module texts
    // leave at their end.
    bool m_bWithCheckOption = false;
    std::uint8_t m_iWithOptions = 0;
    TQVRareText m_oHintType;  // few views have one
    TQVSQLAliasedTableRefList m_oAliasedTableRefs;
    std::unique_ptr<TQVSQLCTE> m_oCTE;
};

}  // namespace qv
