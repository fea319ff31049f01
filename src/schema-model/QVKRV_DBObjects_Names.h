// Object names and the base of named database objects: the up-to-four-part name with the
// equality by which the two compared sides are matched, the column name, the named-object
// base that owns its name, and the extended property with its ADD/DROP/UPDATE statements.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "QVKRV_BaseDBObjects.h"
#include "QVKRV_CompactParts.h"
#include "QVTextHandle.h"

namespace qv {

// An extended property held by the model; builds its own statements from the stored texts,
// which already stand in script form (the scripter is accepted but not needed).
class TQVSQLExtendedProperty : public TQVSQLExtendedPropertyBase {
public:
    TQVSQLExtendedProperty() = default;
    std::unique_ptr<TQVSQLExtendedProperty> CopyCreate() const {
        return std::unique_ptr<TQVSQLExtendedProperty>(
            static_cast<TQVSQLExtendedProperty*>(CopyCreateVirtual().release()));
    }

    // EXEC sp_addextendedproperty name, value, level text
    WideString ToCreateSQLWide(TSQLScripterBase* p_oSQLScripter) const;
    // EXEC sp_dropextendedproperty name, level text
    WideString ToDropSQLWide(TSQLScripterBase* p_oSQLScripter) const;
    // EXEC sp_updateextendedproperty name, value, level text
    WideString ToAlterSQLWide(TSQLScripterBase* p_oSQLScripter) const;

protected:
    TQVSQLExtendedProperty(const TQVSQLExtendedProperty&) = default;
    std::unique_ptr<TQVSQLExtendedPropertyBase> CopyCreateVirtual() const override;

private:
    WideString LevelText() const;
};

// Server, database, owner and object parts, stored without brackets or quotes. A non-empty
// simple name replaces the four parts in every use. Equality ignores letter case, server
// and database, and treats an empty owner and "dbo" as the same owner.
class TQVSQLObjectName {
public:
    TQVSQLObjectName() = default;
    // Object part set, the others empty (CreateObjectName).
    explicit TQVSQLObjectName(const WideString& p_wsObjectName) : m_wsObjectName(p_wsObjectName) {}
    static std::unique_ptr<TQVSQLObjectName> CreateObjectName(const WideString& p_wsObjectName);
    virtual ~TQVSQLObjectName();
    TQVSQLObjectName& operator=(const TQVSQLObjectName&) = delete;

    std::unique_ptr<TQVSQLObjectName> CopyCreate() const { return CopyCreateVirtual(); }
    // The same copy, held by a shared pointer whose count lives in the name's own block.
    std::shared_ptr<TQVSQLObjectName> CopyShared() const;
    // Copies the five texts (a null source changes nothing).
    virtual void Assign(const TQVSQLObjectName* p_oSQLObjectName);
    virtual bool Equals(const TQVSQLObjectName* p_oSQLObjectName) const;
    // Both owners empty-or-dbo, else the owners compared ignoring case.
    virtual bool OwnerEqual(const TQVSQLObjectName* p_oSQLObjectName) const;

    const WideString& SimpleNameAsWideString() const { return m_oRareParts.Get().m_wsSimpleName; }
    void SetSimpleNameAsWideString(const WideString& p_ws) {
        m_oRareParts.ChangeTo(p_ws, [&](TRareParts& p_oParts) { p_oParts.m_wsSimpleName = p_ws; });
        NoteKeyChange();
    }
    const WideString& ServerNameAsWideString() const { return m_oRareParts.Get().m_wsServerName; }
    void SetServerNameAsWideString(const WideString& p_ws) {
        m_oRareParts.ChangeTo(p_ws, [&](TRareParts& p_oParts) { p_oParts.m_wsServerName = p_ws; });
    }
    const WideString& DBNameAsWideString() const { return m_oRareParts.Get().m_wsDBName; }
    void SetDBNameAsWideString(const WideString& p_ws) {
        m_oRareParts.ChangeTo(p_ws, [&](TRareParts& p_oParts) { p_oParts.m_wsDBName = p_ws; });
    }
    const WideString& OwnerNameAsWideString() const { return m_oOwnerName.Get(); }
    // The owner and object parts by value: a part the reader has just made is moved in. A
    // reference to a part read before holds only until the part is set again.
    void SetOwnerNameAsWideString(WideString p_ws) { m_oOwnerName = OwnerText(std::move(p_ws)); }
    const WideString& ObjectNameAsWideString() const { return m_wsObjectName; }
    void SetObjectNameAsWideString(WideString p_ws) {
        m_wsObjectName = std::move(p_ws);
        NoteKeyChange();
    }
    // The object part as a handle to this name's own text, no copy: for a holder (a node of
    // the comparison's tree) that the name outlives unchanged.
    TQVTextHandle ObjectNameText() const { return TQVTextHandle::Kept(m_wsObjectName); }

    // Unquoted full name; an empty owner prints as dbo. With p_bOmitDboOwner and neither
    // database nor server, the object part alone (whatever the owner).
    WideString AsFullObjectNameWide(bool p_bOmitDboOwner = false) const;
    // The same name appended to p_wsOut.
    void AppendFullObjectNameWide(WideString& p_wsOut, bool p_bOmitDboOwner = false) const;
    // Quoted full name, every part through the scripter's QuotedObjectNameWide.
    WideString AsFullObjectNameWide(TSQLScripterBase* p_oSQLScripter, bool p_bOmitDboOwner,
                                    bool p_bQuoteOnlyWhenRequired, bool p_bNoPhantomDbo = false) const;

    bool IsOwnerDBO() const;
    bool IsOwnerEmptyOrDBO() const;

    // A lookup index by name (TQVNameIndex) holds this name under its simple and object
    // parts. Changing either part, or freeing the name, then advances IndexedNameChanges,
    // which tells every index to build itself again.
    void MarkIndexed() const { m_oIndexed.m_bValue.store(true, std::memory_order_relaxed); }
    static std::uint64_t IndexedNameChanges();
    // One of several holders of the name lets go of it: for an index by name this is as if
    // the name were freed, since the list that held that holder changed.
    void NoteHolderLeaves() const {
        if (m_oIndexed.m_bValue.load(std::memory_order_relaxed))
            NoteIndexedKeyChange();
    }

protected:
    TQVSQLObjectName(const TQVSQLObjectName&) = default;
    virtual std::unique_ptr<TQVSQLObjectName> CopyCreateVirtual() const;

private:
    // What lets CopyShared make its copy in one block with the count.
    struct TCopyOf {
        const TQVSQLObjectName& m_oSource;
    };

public:
    // The copy for CopyShared, which alone can name its argument.
    explicit TQVSQLObjectName(TCopyOf p_oCopy) : TQVSQLObjectName(p_oCopy.m_oSource) {}

protected:
    void NoteKeyChange() {
        if (m_oIndexed.m_bValue.load(std::memory_order_relaxed))
            NoteIndexedKeyChange();
    }
    static void NoteIndexedKeyChange();

    // A copy of a name is in no index.
    struct TIndexedFlag {
        TIndexedFlag() = default;
        TIndexedFlag(const TIndexedFlag&) {}
        mutable std::atomic<bool> m_bValue{false};
    };
    TIndexedFlag m_oIndexed;

    // Most names in a script have no simple name, server or database part: one pointer.
    struct TRareParts {
        WideString m_wsSimpleName;
        WideString m_wsServerName;
        WideString m_wsDBName;
        bool Unset() const { return m_wsSimpleName.empty() && m_wsServerName.empty() && m_wsDBName.empty(); }
    };
    TQVRareGroup<TRareParts> m_oRareParts;
    // The owner part, shared by the copies of a name; nearly every owner of a script is dbo,
    // which all names hold in one copy.
    static TQVTextHandle OwnerText(WideString p_wsOwner);
    TQVTextHandle m_oOwnerName;
    // The object part, in the name itself: one block (none for a short name) rather than
    // a shared block and the text it holds.
    WideString m_wsObjectName;
};

// An object name with a column; equal only to another column name with exactly equal
// object part and column (owner, database and server not compared).
class TQVSQLColumnName : public TQVSQLObjectName {
public:
    TQVSQLColumnName() = default;
    std::unique_ptr<TQVSQLColumnName> CopyCreate() const {
        return std::unique_ptr<TQVSQLColumnName>(
            static_cast<TQVSQLColumnName*>(CopyCreateVirtual().release()));
    }
    // The five texts, and the column when the source is a column name.
    void Assign(const TQVSQLObjectName* p_oSQLObjectName) override;
    bool Equals(const TQVSQLObjectName* p_oSQLObjectName) const override;

    const WideString& ColumnNameAsWideString() const { return m_wsColumnName; }
    void SetColumnNameAsWideString(const WideString& p_ws) { m_wsColumnName = p_ws; }

protected:
    TQVSQLColumnName(const TQVSQLColumnName&) = default;
    std::unique_ptr<TQVSQLObjectName> CopyCreateVirtual() const override;

    WideString m_wsColumnName;
};

// Base of the named database objects: holds one object name, which may be unset until the
// builder of the object assigns one. The reader gives an object the name of the statement
// that made it, so the two share one name; a copy of the object has a name of its own.
class TQVSQLBaseObject : public TQVSQLObjectWithProperties {
    QV_SCHEMA_COPY_CREATE(TQVSQLBaseObject, TQVSQLObjectWithProperties)
public:
    TQVSQLBaseObject() = default;
    ~TQVSQLBaseObject() override;

    // Properties and a copy of the name when the source is a named object.
    void Assign(const TQVSQLObjectWithProperties* p_oObj) override;

    TQVSQLObjectName* Name() const { return m_oName.get(); }
    // Takes ownership; the old name is let go of.
    void SetName(std::unique_ptr<TQVSQLObjectName> p_oName) { ShareName(std::move(p_oName)); }
    // Holds the name with its other holders: a change of it is a change for them all.
    void ShareName(std::shared_ptr<TQVSQLObjectName> p_oName) {
        if (m_oName)
            m_oName->NoteHolderLeaves();
        m_oName = std::move(p_oName);
    }

    // The object parts equal after upper-casing but not exactly: the names differ only in
    // letter case.
    bool NameEquivNotEqual(const TQVSQLBaseObject* p_oSQLObject) const;

protected:
    TQVSQLBaseObject(const TQVSQLBaseObject& p_oObj);

    std::shared_ptr<TQVSQLObjectName> m_oName;
};

}  // namespace qv
