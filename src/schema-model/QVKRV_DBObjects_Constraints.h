// Constraints and indexes of tables and views: the constraint with its key columns, INCLUDE
// columns, referenced columns and WITH options, the full-text index of a table with its
// columns, and the display and definition texts built from them. The statements that add and
// drop a constraint are written by the parser's constraint class, which derives from
// TQVSQLConstraint.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "QVKRV_CompactParts.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVWideStringList.h"

namespace qv {

enum TQVSQLConstraintType : std::uint8_t {
    dbctNone,
    dbctPrimaryKey,
    dbctForeignKey,
    dbctUnique,
    dbctIndex,
    dbctXmlIndex,
    dbctCheck,
    dbctDefault,
};
// "Primary Key", "Foreign Key", "Unique Constraint", "Index", "Check Constraint",
// "Default Constraint"; "?" for none, the XML index and any other value.
WideString ConstraintTypeToString(TQVSQLConstraintType p_kConstraintType);

enum TQVSQLConstraintWithOption : std::uint8_t {
    dbwoUnknown,
    dbwoPadIndex,
    dbwoIgnoreDupKey,
    dbwoDropExisting,
    dbwoStatisticsNoRecompute,
    dbwoSortInTempDB,
    dbwoFillFactor,
    dbwoAllowRowLocks,
    dbwoAllowPageLocks,
    dbwoMaxDOP,
    dbwoOnline,
};
constexpr int QVSQLConstraintWithOptionCount = 11;
using TQVSQLConstraintWithOptions = std::bitset<QVSQLConstraintWithOptionCount>;

enum TQVSQLCascadeAction : std::uint8_t { dbcaNoAction,
                                          dbcaCascade,
                                          dbcaSetNull,
                                          dbcaSetDefault };
// "None", "Cascade", "Set Null", "Set Default".
WideString CascadeActionToString(TQVSQLCascadeAction p_kAction);

enum TQVSQLSortOrder : std::uint8_t { dbsoNone,
                                      dbsoAscending,
                                      dbsoDescending };

enum TQVSQLIndexType : std::uint8_t {
    dbitUnknown,
    dbitPrimaryKey,
    dbitIndex,
    dbitUniqueConstraint,
    dbitFullTextIndex,
};

// One key column of a constraint or index. A new entry has no sort order.
class TQVSQLConstraintField {
public:
    TQVSQLConstraintField() = default;
    TQVSQLConstraintField(const WideString& p_wsName, TQVSQLSortOrder p_kSortOrder)
        : m_kSortOrder(p_kSortOrder), m_wsName(p_wsName) {}
    virtual ~TQVSQLConstraintField() = default;
    TQVSQLConstraintField(const TQVSQLConstraintField&) = default;
    TQVSQLConstraintField& operator=(const TQVSQLConstraintField&) = delete;

    // Copies both fields (a null source changes nothing).
    virtual void Assign(const TQVSQLConstraintField* p_oField);

    TQVSQLSortOrder SortOrder() const { return m_kSortOrder; }
    void SetSortOrder(TQVSQLSortOrder p_k) { m_kSortOrder = p_k; }
    const WideString& Name() const { return m_wsName; }
    void SetName(const WideString& p_ws) { m_wsName = p_ws; }
    WideString SortOrderAsWideString() const { return SortOrderToWideString(m_kSortOrder); }

    // Names equal (ignoring case when p_bIgnoreCase, else exactly) and sort orders equal.
    bool Equals(const TQVSQLConstraintField* p_oField, bool p_bIgnoreCase) const;
    // The always-quoted column name, then " ASC" or " DESC" when the order is written.
    WideString ToSQLDefn(TSQLScripterBase* p_oSQLScripter) const;
    // The same, appended to p_wsOut.
    void AppendSQLDefn(WideString& p_wsOut, TSQLScripterBase* p_oSQLScripter) const;

    // Empty, "ASC", "DESC"; any other value raises EQVNotImplemented.
    static WideString SortOrderToWideString(TQVSQLSortOrder p_kSortOrder);
    // "ASC"/"DESC" ignoring case; anything else is dbsoNone when p_bTreatInvalidAsNone, else
    // EQVInvalidParameterValue naming the text.
    static TQVSQLSortOrder StringToSortOrder(const WideString& p_wsKeyword, bool p_bTreatInvalidAsNone);

private:
    TQVSQLSortOrder m_kSortOrder = dbsoNone;
    WideString m_wsName;
};

using TQVSQLConstraintFieldList = std::vector<std::unique_ptr<TQVSQLConstraintField>>;

// One WITH option and its value text (empty when written without a value).
class TQVSQLWithOptionListItem {
public:
    TQVSQLWithOptionListItem() = default;
    virtual ~TQVSQLWithOptionListItem() = default;
    void Assign(const TQVSQLWithOptionListItem* p_oItem);

    TQVSQLConstraintWithOption Option() const { return m_kOption; }
    void SetOption(TQVSQLConstraintWithOption p_k) { m_kOption = p_k; }
    const WideString& Value() const { return m_wsValue; }
    void SetValue(const WideString& p_ws) { m_wsValue = p_ws; }

private:
    TQVSQLConstraintWithOption m_kOption = dbwoUnknown;
    WideString m_wsValue;
};

// The WITH options of a constraint or index, in the order they were first set; an option
// occurs at most once.
class TQVSQLWithOptionList {
public:
    TQVSQLWithOptionList() = default;
    virtual ~TQVSQLWithOptionList() = default;
    TQVSQLWithOptionList(const TQVSQLWithOptionList&) = delete;
    TQVSQLWithOptionList& operator=(const TQVSQLWithOptionList&) = delete;

    // Sets the value, adding the option at the end when it is not present.
    void SetOption(TQVSQLConstraintWithOption p_kOption, const WideString& p_wsOptionValue);
    void SetOption(TQVSQLConstraintWithOption p_kOption, int p_iOptionValue);
    void ClearOption(TQVSQLConstraintWithOption p_kOption);
    bool Contains(TQVSQLConstraintWithOption p_kOption) const;
    // The value text; empty when absent.
    WideString GetOptionValueAsWideString(TQVSQLConstraintWithOption p_kOption) const;
    // Empty when absent; "NAME = value" with a value; "NAME" alone without one.
    WideString GetOptionValueAsWideString(const WideString& p_wsOptionName,
                                          TQVSQLConstraintWithOption p_kOption) const;
    // The value converted to an integer; a text that is no number raises EConvertError.
    int GetOptionValueAsInteger(TQVSQLConstraintWithOption p_kOption) const;
    // Present with a non-empty value.
    bool AreParensRequiredForOption(TQVSQLConstraintWithOption p_kOption) const;
    // Adds copies of the other list's options (setting those already present).
    void Assign(const TQVSQLWithOptionList* p_oOptionList);
    void Clear() { m_oList.clear(); }
    int Count() const { return static_cast<int>(m_oList.size()); }
    const TQVSQLWithOptionListItem& Item(int p_iIndex) const;

private:
    const TQVSQLWithOptionListItem* Find(TQVSQLConstraintWithOption p_kOption) const;

    std::vector<std::unique_ptr<TQVSQLWithOptionListItem>> m_oList;
};

// A primary key, foreign key, unique constraint, index, XML index, CHECK or DEFAULT
// constraint of a table or view. Its simple name is the constraint or index name.
class TQVSQLConstraint : public TQVSQLSimpleNamedObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLConstraint, TQVSQLObjectWithProperties)
public:
    TQVSQLConstraint() = default;
    ~TQVSQLConstraint() override;

    // The simple named part, and every constraint field as copies when the source is a
    // constraint (the lists are replaced).
    void Assign(const TQVSQLObjectWithProperties* p_oObj) override;

    // ---- plain fields ---------------------------------------------------------------------
    TQVSQLCascadeAction OnDeleteCascadeAction() const { return m_kOnDeleteCascadeAction; }
    void SetOnDeleteCascadeAction(TQVSQLCascadeAction p_k) { m_kOnDeleteCascadeAction = p_k; }
    TQVSQLCascadeAction OnUpdateCascadeAction() const { return m_kOnUpdateCascadeAction; }
    void SetOnUpdateCascadeAction(TQVSQLCascadeAction p_k) { m_kOnUpdateCascadeAction = p_k; }
    bool ForReplication() const { return m_bForReplication; }
    void SetForReplication(bool p_b) { m_bForReplication = p_b; }
    bool PrimaryXmlIndex() const { return m_bPrimaryXmlIndex; }
    void SetPrimaryXmlIndex(bool p_b) { m_bPrimaryXmlIndex = p_b; }
    bool Clustered() const { return m_bClustered; }
    void SetClustered(bool p_b) { m_bClustered = p_b; }
    bool Unique() const { return m_bUnique; }
    void SetUnique(bool p_b) { m_bUnique = p_b; }
    // A hash index or key (NONCLUSTERED HASH) of a memory-optimised table.
    bool Hash() const { return m_bHash; }
    void SetHash(bool p_b) { m_bHash = p_b; }
    // A foreign key or CHECK the script added WITH NOCHECK: the rows already there were not
    // checked against it, and the server does not trust it. Not compared; kept when it is
    // written.
    bool NoCheck() const { return m_bNoCheck; }
    void SetNoCheck(bool p_b) { m_bNoCheck = p_b; }
    // A foreign key or CHECK switched off (ALTER TABLE ... NOCHECK CONSTRAINT): the server
    // checks no row against it. Compared, and written after the constraint is added.
    bool Disabled() const { return m_bDisabled; }
    void SetDisabled(bool p_b) { m_bDisabled = p_b; }
    TQVSQLConstraintType ConstraintType() const { return m_kConstraintType; }
    void SetConstraintType(TQVSQLConstraintType p_k) { m_kConstraintType = p_k; }

    const WideString& DefaultFieldNameAsWideString() const { return m_oRareTexts.Get().m_oDefaultFieldName.Get(); }
    void SetDefaultFieldNameAsWideString(const WideString& p_ws) { SetRareText(&TRareTexts::m_oDefaultFieldName, p_ws); }
    const WideString& DefaultFieldValueAsWideString() const { return m_oRareTexts.Get().m_oDefaultFieldValue.Get(); }
    void SetDefaultFieldValueAsWideString(const WideString& p_ws) { SetRareText(&TRareTexts::m_oDefaultFieldValue, p_ws); }
    const WideString& OnDeviceAsWideString() const { return m_oOnDevice.Get(); }
    void SetOnDeviceAsWideString(const WideString& p_ws) { m_oOnDevice.Set(p_ws); }
    // ON scheme(column): the device is a partition scheme, and this its column; else empty.
    const WideString& OnPartitionColumn() const { return m_oRareTexts.Get().m_oOnPartitionColumn.Get(); }
    void SetOnPartitionColumn(const WideString& p_ws) { SetRareText(&TRareTexts::m_oOnPartitionColumn, p_ws); }
    const WideString& OnFileStreamDevice() const { return m_oRareTexts.Get().m_oOnFileStream.Get(); }
    void SetOnFileStreamDevice(const WideString& p_ws) { SetRareText(&TRareTexts::m_oOnFileStream, p_ws); }
    const WideString& DefTextAsWideString() const { return m_oRareTexts.Get().m_oDefText.Get(); }
    void SetDefTextAsWideString(const WideString& p_ws) { SetRareText(&TRareTexts::m_oDefText, p_ws); }
    const WideString& XmlForOption() const { return m_oRareTexts.Get().m_oXmlForOption.Get(); }
    void SetXmlForOption(const WideString& p_ws) { SetRareText(&TRareTexts::m_oXmlForOption, p_ws); }
    // The filter of a filtered index as the script wrote it, without WHERE; empty for none.
    const WideString& FilterText() const { return m_oRareTexts.Get().m_oFilterText.Get(); }
    void SetFilterText(const WideString& p_ws) { SetRareText(&TRareTexts::m_oFilterText, p_ws); }

    // ---- key, INCLUDE and referenced columns ----------------------------------------------
    const TQVSQLConstraintFieldList& PrimaryFieldList() const { return m_oPrimaryFieldList; }
    int PrimaryFieldListCount() const { return static_cast<int>(m_oPrimaryFieldList.size()); }
    const TQVSQLConstraintFieldList& IncludeFieldList() const { return m_oKeyParts.Get().m_oIncludeFieldList; }
    const TQVStringList& ForeignFieldNames() const { return m_oKeyParts.Get().m_oForeignFieldNamesWide; }
    // Append an entry (owned); a null pointer is ignored.
    void AddPrimaryField(std::unique_ptr<TQVSQLConstraintField> p_oField);
    void AddIncludeField(std::unique_ptr<TQVSQLConstraintField> p_oField);
    void AddForeignFieldNameWide(const WideString& p_wsFieldName);
    // Name of key column idx; an index outside the list raises EQVIndexOutOfBounds.
    WideString GetPrimaryFieldNameWide(int p_iIdx) const;
    void SetPrimaryFieldNameWide(int p_iIdx, const WideString& p_wsValue);
    // Same count and, position by position, Equals with case ignored.
    bool PrimaryFieldsEqual(const TQVSQLConstraint* p_oConstraint) const;
    bool IncludeFieldsEqual(const TQVSQLConstraint* p_oConstraint) const;

    // The referenced table of a foreign key (may be unset); setting takes ownership.
    TQVSQLObjectName* GetReferenceObjectName() const { return m_oKeyParts.Get().m_oReferenceObjectName.get(); }
    void SetReferenceObjectName(std::unique_ptr<TQVSQLObjectName> p_oObject) {
        m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oReferenceObjectName = std::move(p_oObject); });
    }
    // The USING XML INDEX name of a secondary XML index (may be unset); setting takes ownership.
    TQVSQLObjectName* XmlUsingIndexName() const { return m_oKeyParts.Get().m_oXmlUsingIndexName.get(); }
    void SetXmlUsingIndexName(std::unique_ptr<TQVSQLObjectName> p_oName) {
        m_oKeyParts.Change([&](TKeyParts& p_oParts) { p_oParts.m_oXmlUsingIndexName = std::move(p_oName); });
    }

    // ---- WITH options -----------------------------------------------------------------------
    const TQVSQLWithOptionList& OptionList() const { return m_oKeyParts.Get().m_oOptionList; }
    TQVSQLWithOptionList& OptionList() { return m_oKeyParts.Edit().m_oOptionList; }
    void SetWithOption(TQVSQLConstraintWithOption p_kWithOption, const WideString& p_wsOptionValue);
    void ClearWithOption(TQVSQLConstraintWithOption p_oWithOption);
    bool HasFillFactor() const;
    int FillFactor() const;
    void SetFillFactor(int p_iValue);
    int MaxDOP() const;
    void SetMaxDOP(int p_iValue);
    WideString IgnoreDupKey() const;
    void SetIgnoreDupKey(const WideString& p_wsValue);
    // The options among 0 to 5, 7 and 8 whose effective value is not empty.
    TQVSQLConstraintWithOptions GetEffectiveBoolWithOptions() const;
    // "Pad Index,Fill Factor = 80" and the like.
    WideString WithOptionsForDisplay() const;
    // "(PAD_INDEX = ON,FILLFACTOR = 80)", parentheses only when some option has a value; the
    // other options follow the named ones.
    WideString WithOptionsDefinitionAsWideString() const;
    // The WITH options that have no value of their own here (BUCKET_COUNT = 1048576, ...), as
    // the script wrote them, joined by ", "; empty when there are none.
    const WideString& OtherWithOptions() const { return m_oRareTexts.Get().m_oOtherWithOptions.Get(); }
    void AddOtherWithOption(const WideString& p_wsOption);

    // ---- texts ------------------------------------------------------------------------------
    // Key column names joined with ", "; with sort orders as asked (names unquoted).
    WideString PrimaryFieldsToWideString(bool p_bIncludeSortOrder, bool p_bApplyAscDefault) const;
    // INCLUDE column names joined with ", ", always quoted when a scripter is given.
    WideString IncludeFieldsToWideString(TSQLScripterBase* p_oSQLScripter, bool p_bIncludeSortOrder) const;
    // The type's text; a CHECK constraint adds the first 8 characters of its text and "...".
    virtual WideString GetUnnamedSummaryTextWide() const;
    // "Cascade None", "Cascade Delete & Update", "Set Null Delete & Cascade Update" ...
    WideString CascadeOptionsForDisplay() const;
    // The referential actions as a script writes them: "ON DELETE <action>" then
    // "ON UPDATE <action>", each only when its action is set, joined by " ".
    WideString CascadeOptionsDefinitionAsWideString() const;
    // "on" when ForReplication, else "off".
    WideString ReplicationOptionForDisplay() const;

    // Structural equality; name, cascade actions, referenced table, XML index name, default
    // value and WITH options are left to the set comparers.
    bool Equals(const TQVSQLConstraint* p_oConstraint) const;

protected:
    TQVSQLConstraint(const TQVSQLConstraint& p_oSource);
    void CopyConstraintFields(const TQVSQLConstraint& p_oSource);

    TQVSQLCascadeAction m_kOnDeleteCascadeAction = dbcaNoAction;
    TQVSQLCascadeAction m_kOnUpdateCascadeAction = dbcaNoAction;
    bool m_bForReplication = true;
    bool m_bPrimaryXmlIndex = false;
    bool m_bClustered = false;
    bool m_bUnique = false;
    bool m_bHash = false;
    bool m_bNoCheck = false;
    bool m_bDisabled = false;
    TQVSQLConstraintType m_kConstraintType = dbctNone;
    TQVSQLConstraintFieldList m_oPrimaryFieldList;
    // The lists and names only some kinds of constraint have, and the WITH options.
    struct TKeyParts {
        TKeyParts() = default;
        TKeyParts(const TKeyParts& p_oOther);
        // A group set up on the stack is moved into place: its names and column list are
        // taken over, not copied.
        TKeyParts(TKeyParts&& p_oOther);
        TKeyParts& operator=(const TKeyParts&) = delete;
        bool Unset() const {
            return m_oIncludeFieldList.empty() && m_oForeignFieldNamesWide.Count() == 0 && !m_oReferenceObjectName &&
                   !m_oXmlUsingIndexName && m_oOptionList.Count() == 0;
        }
        TQVSQLConstraintFieldList m_oIncludeFieldList;
        TQVStringList m_oForeignFieldNamesWide;
        std::unique_ptr<TQVSQLObjectName> m_oReferenceObjectName;
        std::unique_ptr<TQVSQLObjectName> m_oXmlUsingIndexName;
        TQVSQLWithOptionList m_oOptionList;
    };
    TQVRareGroup<TKeyParts> m_oKeyParts;
    // Each set only for some kinds of constraint.
    TQVRepeatedText m_oOnDevice;  // the keys of a script mostly stand on one or two
    // The texts of a default or a check, and what few keys and indexes have: one pointer in
    // the record, each text made only when set.
    struct TRareTexts {
        TQVRareText m_oDefaultFieldName;
        TQVRareText m_oDefaultFieldValue;
        TQVRareText m_oDefText;
        TQVRareText m_oOnFileStream;
        TQVRareText m_oOnPartitionColumn;
        TQVRareText m_oXmlForOption;
        TQVRareText m_oOtherWithOptions;
        TQVRareText m_oFilterText;
        bool Unset() const {
            return m_oDefaultFieldName.Get().empty() && m_oDefaultFieldValue.Get().empty() &&
                   m_oDefText.Get().empty() && m_oOnFileStream.Get().empty() && m_oOnPartitionColumn.Get().empty() &&
                   m_oXmlForOption.Get().empty() && m_oOtherWithOptions.Get().empty() && m_oFilterText.Get().empty();
        }
    };
    TQVRareGroup<TRareTexts> m_oRareTexts;
    void SetRareText(TQVRareText TRareTexts::*p_pText, const WideString& p_ws);
};

// One indexed column of an index.
class TQVSQLIndexColumn {
public:
    TQVSQLIndexColumn() = default;
    explicit TQVSQLIndexColumn(const WideString& p_wsColumnName) : m_wsColumnName(p_wsColumnName) {}
    virtual ~TQVSQLIndexColumn() = default;
    TQVSQLIndexColumn& operator=(const TQVSQLIndexColumn&) = delete;

    std::unique_ptr<TQVSQLIndexColumn> CopyCreate() const { return CopyCreateVirtual(); }

    const WideString& ColumnName() const { return m_wsColumnName; }
    void SetColumnName(const WideString& p_ws) { m_wsColumnName = p_ws; }
    // Column names exactly equal.
    bool Equals(const TQVSQLIndexColumn* p_oCol) const;

protected:
    TQVSQLIndexColumn(const TQVSQLIndexColumn&) = default;
    virtual std::unique_ptr<TQVSQLIndexColumn> CopyCreateVirtual() const;

    WideString m_wsColumnName;
};

// A column of a full-text index, with its TYPE COLUMN and LANGUAGE term.
class TQVSQLFullTextIndexColumn : public TQVSQLIndexColumn {
public:
    TQVSQLFullTextIndexColumn() = default;
    std::unique_ptr<TQVSQLFullTextIndexColumn> CopyCreate() const {
        return std::unique_ptr<TQVSQLFullTextIndexColumn>(
            static_cast<TQVSQLFullTextIndexColumn*>(CopyCreateVirtual().release()));
    }

    const WideString& TypeColumnName() const { return m_wsTypeColumnName; }
    void SetTypeColumnName(const WideString& p_ws) { m_wsTypeColumnName = p_ws; }
    const WideString& LanguageTerm() const { return m_wsLanguageTerm; }
    void SetLanguageTerm(const WideString& p_ws) { m_wsLanguageTerm = p_ws; }

protected:
    TQVSQLFullTextIndexColumn(const TQVSQLFullTextIndexColumn&) = default;
    std::unique_ptr<TQVSQLIndexColumn> CopyCreateVirtual() const override;

    WideString m_wsTypeColumnName;
    WideString m_wsLanguageTerm;
};

using TQVSQLIndexColumnList = std::vector<std::unique_ptr<TQVSQLIndexColumn>>;

// An index kept in a table's index list (in this model only the full-text index).
class TQVSQLIndex : public TQVSQLSimpleNamedObject {
    QV_SCHEMA_COPY_CREATE(TQVSQLIndex, TQVSQLObjectWithProperties)
public:
    TQVSQLIndex() = default;
    ~TQVSQLIndex() override;

    TQVSQLIndexType IndexType() const { return m_kIndexType; }
    void SetIndexType(TQVSQLIndexType p_k) { m_kIndexType = p_k; }
    const TQVSQLIndexColumnList& Columns() const { return m_oColumns; }
    // Appends a column (owned); a null pointer is ignored.
    void AddColumn(std::unique_ptr<TQVSQLIndexColumn> p_oColumn);
    // A second name text apart from the simple name; nothing in the model sets it, yet
    // Equals compares it and copies keep it.
    const WideString& SecondNameAsWideString() const { return m_wsName; }
    void SetSecondNameAsWideString(const WideString& p_ws) { m_wsName = p_ws; }

    // "<< full-text index >>".
    WideString GetUnnamedName() const override;
    // IndexTypeToString of the index type.
    virtual WideString GetUnnamedSummaryTextWide() const;
    // Types, second names, Unnamed flags and column counts equal, then the columns compared
    // in sorted name order.
    virtual bool Equals(const TQVSQLIndex* p_oIndex) const;

    // "Unknown", "Primary Key", "Index", "Unique Constraint", "Fulltext Index", else "???".
    static WideString IndexTypeToString(TQVSQLIndexType p_kIndexType);

protected:
    TQVSQLIndex(const TQVSQLIndex& p_oSource);

    TQVSQLIndexType m_kIndexType = dbitUnknown;
    TQVSQLIndexColumnList m_oColumns;
    WideString m_wsName;  // the second name text; the simple name is the base class's
};

// The full-text index of a table: created unnamed, of type dbitFullTextIndex.
class TQVSQLFullTextIndex : public TQVSQLIndex {
    QV_SCHEMA_COPY_CREATE(TQVSQLFullTextIndex, TQVSQLObjectWithProperties)
public:
    TQVSQLFullTextIndex();
    ~TQVSQLFullTextIndex() override;

    // The KEY INDEX name; always present.
    TQVSQLObjectName* IndexName() const { return m_oIndexName.get(); }
    const WideString& CatalogFileGroup() const { return m_wsCatalogFileGroup; }
    void SetCatalogFileGroup(const WideString& p_ws) { m_wsCatalogFileGroup = p_ws; }
    const WideString& CatalogFileGroupCatalog() const { return m_wsCatalogFileGroupCatalog; }
    void SetCatalogFileGroupCatalog(const WideString& p_ws) { m_wsCatalogFileGroupCatalog = p_ws; }
    const WideString& ChangeTrackingOption() const { return m_wsChangeTrackingOption; }
    void SetChangeTrackingOption(const WideString& p_ws) { m_wsChangeTrackingOption = p_ws; }
    const WideString& StopListOption() const { return m_wsStopListOption; }
    void SetStopListOption(const WideString& p_ws) { m_wsStopListOption = p_ws; }
    bool ChangeTrackingOptionNoPop() const { return m_bChangeTrackingOptionNoPop; }
    void SetChangeTrackingOptionNoPop(bool p_b) { m_bChangeTrackingOptionNoPop = p_b; }

    // The index equality, and the other is a full-text index with exactly equal file group,
    // catalog, change-tracking and stop-list texts and equal NO POPULATION flag; the KEY
    // INDEX name is not compared.
    bool Equals(const TQVSQLIndex* p_oIndex) const override;

protected:
    TQVSQLFullTextIndex(const TQVSQLFullTextIndex& p_oSource);

    std::unique_ptr<TQVSQLObjectName> m_oIndexName;
    WideString m_wsCatalogFileGroup;
    WideString m_wsCatalogFileGroupCatalog;
    WideString m_wsChangeTrackingOption;
    WideString m_wsStopListOption;
    bool m_bChangeTrackingOptionNoPop = false;
};

}  // namespace qv
