// The three roots of the schema model: the holder of extended properties that every schema
// object is, one extended property's eight texts, and the simply named parts of a table
// (constraints, indexes, columns, parameters, types). Named database objects and the
// statement builders of extended properties live in QVKRV_DBObjects.
//
// Copying, the same in every schema class:
//   - the default constructor makes an empty object with all owned lists created;
//   - CopyCreate() makes an independent deep copy of the object's dynamic type and returns it
//     typed as the class it is called through; owned items are copied by their own class,
//     objects the source only refers to stay referred to;
//   - Assign(source) replaces (or, where a class says so, adds to) this object's values by
//     copies of the source's.
// A class takes part in CopyCreate with QV_SCHEMA_COPY_CREATE(Class, Root) and a protected
// copy constructor that copies its own fields deeply; the root declares CopyCreateVirtual().
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "QVCommonExceptions.h"
#include "QVText.h"

// Typed deep copy through the virtual copy of the hierarchy root. Used inside a class body.
#define QV_SCHEMA_COPY_CREATE(Class, Root)                                                 \
public:                                                                                    \
    std::unique_ptr<Class> CopyCreate() const {                                            \
        return std::unique_ptr<Class>(static_cast<Class*>(CopyCreateVirtual().release())); \
    }                                                                                      \
                                                                                           \
protected:                                                                                 \
    std::unique_ptr<Root> CopyCreateVirtual() const override {                             \
        return std::unique_ptr<Root>(new Class(*this));                                    \
    }                                                                                      \
                                                                                           \
public:

namespace qv {

class TQVSQLExtendedProperty;
class TSQLScripterBase;

// A copy constructor given no source: raises EQVCopyConstructFailure
// "Unable to execute copy constructor with nil object reference" before anything is copied.
[[noreturn]] void RaiseCopyConstructFailure();

// Deep copy of p_oSource (its dynamic type); a null source raises EQVCopyConstructFailure.
template <class T>
std::unique_ptr<T> CopyCreateFrom(const T* p_oSource) {
    if (p_oSource == nullptr)
        RaiseCopyConstructFailure();
    return p_oSource->CopyCreate();
}

using TQVSQLExtendedPropertyList = std::vector<std::unique_ptr<TQVSQLExtendedProperty>>;

// Root of every schema object: owns the object's extended properties, in the order they
// were attached. Never holds a null entry.
class TQVSQLObjectWithProperties {
public:
    TQVSQLObjectWithProperties();
    virtual ~TQVSQLObjectWithProperties();
    TQVSQLObjectWithProperties& operator=(const TQVSQLObjectWithProperties&) = delete;

    std::unique_ptr<TQVSQLObjectWithProperties> CopyCreate() const { return CopyCreateVirtual(); }
    // Frees the current properties and adds copies of the source's (a null source leaves
    // the list empty).
    virtual void Assign(const TQVSQLObjectWithProperties* p_oObj);

    // Most objects have no properties: the list is made when first asked for to change.
    const TQVSQLExtendedPropertyList& PropertyList() const { return m_oPropertyList ? *m_oPropertyList : NoProperties(); }
    TQVSQLExtendedPropertyList& PropertyList() {
        if (!m_oPropertyList)
            m_oPropertyList = std::make_unique<TQVSQLExtendedPropertyList>();
        return *m_oPropertyList;
    }
    // Appends a property (owned); a null pointer is ignored.
    void AddProperty(std::unique_ptr<TQVSQLExtendedProperty> p_oProperty);

    void ClearPropertyList();
    // False for no other object or a different count; otherwise the sorted display texts of
    // both lists compared exactly, so the order of attaching does not matter.
    bool IsPropertyListEqual(const TQVSQLObjectWithProperties* p_oObj) const;

protected:
    TQVSQLObjectWithProperties(const TQVSQLObjectWithProperties& p_oObj);
    virtual std::unique_ptr<TQVSQLObjectWithProperties> CopyCreateVirtual() const;
    void CopyPropertiesFrom(const TQVSQLObjectWithProperties& p_oObj);

private:
    static const TQVSQLExtendedPropertyList& NoProperties();

    std::unique_ptr<TQVSQLExtendedPropertyList> m_oPropertyList;
};

// Two lists holding the same properties, in any order (as IsPropertyListEqual compares).
bool PropertyListsEqual(const TQVSQLExtendedPropertyList& p_oList1, const TQVSQLExtendedPropertyList& p_oList2);

// An argument of sp_addextendedproperty as a Unicode literal: a plain literal ('x') given the
// N prefix. Names and values of properties are Unicode text whatever their characters, so
// 'x' and N'x' are one value.
WideString ExtendedPropertyArgumentAsUnicode(const WideString& p_wsArgument);

// One extended property: eight texts kept exactly as the script wrote the arguments of
// sp_addextendedproperty, quotes included (N'MS_Description'); an absent argument is empty.
// The AsString forms give the same texts unquoted.
class TQVSQLExtendedPropertyBase {
public:
    TQVSQLExtendedPropertyBase() = default;
    virtual ~TQVSQLExtendedPropertyBase() = default;
    TQVSQLExtendedPropertyBase& operator=(const TQVSQLExtendedPropertyBase&) = delete;

    std::unique_ptr<TQVSQLExtendedPropertyBase> CopyCreate() const { return CopyCreateVirtual(); }
    // Copies the eight texts.
    void AssignTexts(const TQVSQLExtendedPropertyBase& p_oProp);

    const WideString& NameAsEscaped() const { return m_wsName; }
    void SetNameAsEscaped(const WideString& p_ws) { m_wsName = p_ws; }
    const WideString& ValueAsEscaped() const { return m_wsValue; }
    void SetValueAsEscaped(const WideString& p_ws) { m_wsValue = p_ws; }
    const WideString& Level0TypeAsEscaped() const { return m_wsLevel0Type; }
    void SetLevel0TypeAsEscaped(const WideString& p_ws) { m_wsLevel0Type = p_ws; }
    const WideString& Level0NameAsEscaped() const { return m_wsLevel0Name; }
    void SetLevel0NameAsEscaped(const WideString& p_ws) { m_wsLevel0Name = p_ws; }
    const WideString& Level1TypeAsEscaped() const { return m_wsLevel1Type; }
    void SetLevel1TypeAsEscaped(const WideString& p_ws) { m_wsLevel1Type = p_ws; }
    const WideString& Level1NameAsEscaped() const { return m_wsLevel1Name; }
    void SetLevel1NameAsEscaped(const WideString& p_ws) { m_wsLevel1Name = p_ws; }
    const WideString& Level2TypeAsEscaped() const { return m_wsLevel2Type; }
    void SetLevel2TypeAsEscaped(const WideString& p_ws) { m_wsLevel2Type = p_ws; }
    const WideString& Level2NameAsEscaped() const { return m_wsLevel2Name; }
    void SetLevel2NameAsEscaped(const WideString& p_ws) { m_wsLevel2Name = p_ws; }

    WideString NameAsString() const;
    WideString ValueAsString() const;
    WideString Level0TypeAsString() const;
    WideString Level0NameAsString() const;
    WideString Level1TypeAsString() const;
    WideString Level1NameAsString() const;
    WideString Level2TypeAsString() const;
    WideString Level2NameAsString() const;

    // "name=value Target:[0:type=name;1:type=name]" (stored forms; levels with a type only).
    WideString ToDisplayString() const;
    // "name|" then type=name of the three levels, nothing between them (value left out).
    WideString ToKeyString() const;
    // All eight stored texts exactly equal.
    bool Equals(const TQVSQLExtendedPropertyBase* p_oExtProp) const;
    // The unquoted name of the first level whose unquoted type matches case-insensitively,
    // empty when none does.
    WideString GetNameForType(const WideString& p_wsType) const;
    bool ContainsType(const WideString& p_wsType) const;

protected:
    TQVSQLExtendedPropertyBase(const TQVSQLExtendedPropertyBase&) = default;
    virtual std::unique_ptr<TQVSQLExtendedPropertyBase> CopyCreateVirtual() const;

    WideString m_wsName;
    WideString m_wsValue;
    WideString m_wsLevel0Type;
    WideString m_wsLevel0Name;
    WideString m_wsLevel1Type;
    WideString m_wsLevel1Name;
    WideString m_wsLevel2Type;
    WideString m_wsLevel2Name;
};

// A part of a table with one simple (never owner-qualified) name; Unnamed marks an object
// the script gave no name, such as a constraint written without its CONSTRAINT clause.
class TQVSQLSimpleNamedObject : public TQVSQLObjectWithProperties {
    QV_SCHEMA_COPY_CREATE(TQVSQLSimpleNamedObject, TQVSQLObjectWithProperties)
public:
    TQVSQLSimpleNamedObject() = default;

    // Properties, and the name and Unnamed flag when the source is a simple named object.
    void Assign(const TQVSQLObjectWithProperties* p_oObj) override;

    const WideString& NameAsWideString() const { return m_wsName; }
    // By value: a name the reader has just made is moved in, not copied.
    void SetNameAsWideString(WideString p_wsName) {
        if (!m_wsName.empty() && m_wsName != p_wsName)
            NoteNameChange();
        m_wsName = std::move(p_wsName);
    }
    bool Unnamed() const { return m_bUnnamed; }
    void SetUnnamed(bool p_bUnnamed) { m_bUnnamed = p_bUnnamed; }

    // The text shown for an object without a name: "<< unnamed >>".
    virtual WideString GetUnnamedName() const;

    // How often a name of any such object changed once it had one: an index by name over a
    // list of them (TQVSimpleNameIndex) is built again after a change.
    static std::uint64_t NameChanges() { return s_iNameChanges.load(std::memory_order_relaxed); }

protected:
    TQVSQLSimpleNamedObject(const TQVSQLSimpleNamedObject&) = default;
    static void NoteNameChange() { s_iNameChanges.fetch_add(1, std::memory_order_relaxed); }

    WideString m_wsName;
    bool m_bUnnamed = false;

private:
    static inline std::atomic<std::uint64_t> s_iNameChanges{0};
};

// The first object of a list whose simple name equals a text ignoring case, as a walk from
// the start finds it, without the walk for long lists (a table of thousands of columns or
// constraints): the positions of the folded names, built on first use, brought up to date
// as the list grows, built again when it shrank, when the owner changed its order
// (Clear) or when any simple name changed. Short lists are walked.
class TQVSimpleNameIndex {
public:
    TQVSimpleNameIndex() = default;
    // A copy starts empty and fills on its first lookup.
    TQVSimpleNameIndex(const TQVSimpleNameIndex&) {}
    TQVSimpleNameIndex& operator=(const TQVSimpleNameIndex&) {
        Clear();
        return *this;
    }

    template <class T>
    T* Find(const std::vector<std::unique_ptr<T>>& p_oList, const WideString& p_wsName) const {
        auto bMatches = [&](std::size_t i) {
            return p_oList[i] && SameText(p_oList[i]->NameAsWideString(), p_wsName);
        };
        if (p_oList.size() < c_iWalkedBelow) {
            for (std::size_t i = 0; i < p_oList.size(); ++i)
                if (bMatches(i))
                    return p_oList[i].get();
            return nullptr;
        }
        std::lock_guard<std::mutex> oLock(Mutex());
        TIndex& oIndex = Update(p_oList.size());
        for (std::size_t i = oIndex.m_iIndexed; i < p_oList.size(); ++i)
            oIndex.m_oPositions.emplace(KeyOf(p_oList[i] ? p_oList[i]->NameAsWideString() : WideString()),
                                        static_cast<std::uint32_t>(i));
        oIndex.m_iIndexed = p_oList.size();
        std::size_t iBest = p_oList.size();
        auto [it, itEnd] = oIndex.m_oPositions.equal_range(KeyOf(p_wsName));
        for (; it != itEnd; ++it)
            if (it->second < iBest && bMatches(it->second))
                iBest = it->second;
        return iBest < p_oList.size() ? p_oList[iBest].get() : nullptr;
    }
    // The owner removed an object or changed the order of its list.
    void Clear() { m_oIndex.reset(); }

private:
    static constexpr std::size_t c_iWalkedBelow = 32;
    struct TIndex {
        std::unordered_multimap<std::size_t, std::uint32_t> m_oPositions;
        std::size_t m_iIndexed = 0;
        std::uint64_t m_iNameChanges = 0;
    };
    static std::size_t KeyOf(const WideString& p_wsName) { return std::hash<WideString>{}(FoldCase(p_wsName)); }
    static std::mutex& Mutex();
    TIndex& Update(std::size_t p_iSize) const;

    mutable std::unique_ptr<TIndex> m_oIndex;
};

}  // namespace qv
