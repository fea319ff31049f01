// Script operations: one record per CREATE or DROP statement of a parsed script, kept in
// script order by the compared side (TDBStructure) beside the schema objects the script
// defines. Also the statement text and SET-option holders an operation owns, the enumerations
// that describe an operation with their display texts, and the operations grid's captions.
// Comparing two operations (CompareWide) is defined by the comparison engine, above the model.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QVKRV_CompactParts.h"
#include "QVText.h"

namespace qv {

class TQVSQLObjectName;
class TQVSQLBaseObject;
class TTreeViewCompareResultData;
class TSourceTargetName;

// Result nodes a comparison hands back; owned by the list until the shell takes them.
using TCompareResultList = std::vector<std::unique_ptr<TTreeViewCompareResultData>>;

// What a statement does to its object.
enum TScriptOperationType : std::uint8_t {
    soDrop = 0,
    soCreate = 1,
    soDropAndCreate = 2,  // never produced by the parser
    soUnknown = 3,        // the value of a new operation
};

// The kind of object a statement is about.
enum TScriptOperationTargetType : std::uint8_t {
    sotProcedure = 0,
    sotView = 1,
    sotTable = 2,
    sotTrigger = 3,
    sotIndex = 4,
    sotRule = 5,
    sotDefault = 6,
    sotUDT = 7,
    sotFunction = 8,
    sotSchema = 9,
    sotXmlSchemaCollection = 10,
    sotRole = 11,
    sotXmlIndex = 12,
    sotUser = 13,
    sotAssembly = 14,
    sotFullTextIndex = 15,
    sotMessageType = 16,
    sotQueue = 17,
    sotContract = 18,
    sotService = 19,
    sotUnknown = 20,
};

// Whether a CREATE's object was dropped earlier in the same script; set when drops are
// paired with creates.
enum TDroppedStatusType : std::uint8_t {
    dstUndefined = 0,  // not examined
    dstDropped = 1,
    dstNotDropped = 2,
};

// The columns of the operations grid.
enum TGridColumnType : std::uint8_t {
    gctIndex = 0,
    gctOperation = 1,
    gctTarget = 2,
    gctOwner = 3,
    gctObject = 4,
};

// A statement's text.
class TSQLText {
public:
    TSQLText() = default;
    explicit TSQLText(WideString p_wsText) : m_oText(std::move(p_wsText)) {}
    // Holds the same text as another holder (a module's text as written), without a copy.
    explicit TSQLText(const TQVSharedText& p_oText) : m_oText(p_oText) {}
    std::unique_ptr<TSQLText> CopyCreate() const { return std::make_unique<TSQLText>(m_oText); }

    WideString GetTextWide() const { return m_oText.Get(); }
    void SetTextWide(const WideString& p_wsText) { m_oText.Set(p_wsText); }
    WideString TextAsWideString() const { return m_oText.Get(); }

    // text := text + CR LF + line; the break is added even to an empty text, so a text
    // filled only by AddLineWide starts with CR LF.
    void AddLineWide(const WideString& p_wsLine);

private:
    TQVSharedText m_oText;
};

// SET options in force for a statement, in one byte: an operation of every statement of a
// script holds one.
class TSQLSetOptions {
public:
    TSQLSetOptions() = default;
    std::unique_ptr<TSQLSetOptions> CopyCreate() const;

    bool QuotedIdentifiers() const { return (m_iBits & c_iQuotedIdentifiers) != 0; }
    void SetQuotedIdentifiers(bool p_bValue) { SetBit(c_iQuotedIdentifiers, p_bValue); }
    // What the script's last SET QUOTED_IDENTIFIER and SET ANSI_NULLS said; empty before any.
    std::optional<bool> StatedQuotedIdentifier() const { return Stated(c_iQuotedIdentifierStated, c_iQuotedIdentifierOn); }
    std::optional<bool> StatedAnsiNulls() const { return Stated(c_iAnsiNullsStated, c_iAnsiNullsOn); }
    void SetStatedQuotedIdentifier(bool p_bValue) {
        SetBit(c_iQuotedIdentifierStated, true);
        SetBit(c_iQuotedIdentifierOn, p_bValue);
    }
    void SetStatedAnsiNulls(bool p_bValue) {
        SetBit(c_iAnsiNullsStated, true);
        SetBit(c_iAnsiNullsOn, p_bValue);
    }

private:
    static constexpr std::uint8_t c_iQuotedIdentifiers = 1;
    static constexpr std::uint8_t c_iQuotedIdentifierStated = 2;
    static constexpr std::uint8_t c_iQuotedIdentifierOn = 4;
    static constexpr std::uint8_t c_iAnsiNullsStated = 8;
    static constexpr std::uint8_t c_iAnsiNullsOn = 16;
    void SetBit(std::uint8_t p_iBit, bool p_bValue) {
        m_iBits = static_cast<std::uint8_t>(p_bValue ? (m_iBits | p_iBit) : (m_iBits & ~p_iBit));
    }
    std::optional<bool> Stated(std::uint8_t p_iStated, std::uint8_t p_iOn) const {
        if ((m_iBits & p_iStated) == 0) return std::nullopt;
        return (m_iBits & p_iOn) != 0;
    }

    std::uint8_t m_iBits = 0;
};

// One CREATE or DROP statement of a script. Owns its name (which may be null), both texts and
// its SET options; SQLText, SupplText and the SET options are never null. The scripted object
// is a schema object of the same compared side (null for a DROP) and is never freed here.
class TScriptOperation {
public:
    TScriptOperation();
    // With the name the statement was read with (an empty name when there is none).
    explicit TScriptOperation(std::unique_ptr<TQVSQLObjectName> p_oSQLObjectName);
    explicit TScriptOperation(std::shared_ptr<TQVSQLObjectName> p_oSQLObjectName);
    ~TScriptOperation();
    TScriptOperation(const TScriptOperation&) = delete;
    TScriptOperation& operator=(const TScriptOperation&) = delete;

    // Deep copy of the flags, lines, types, texts, SET options and name; the scripted object
    // stays a reference to the same schema object as the source's.
    std::unique_ptr<TScriptOperation> CopyCreate() const;

    bool SystemObject() const { return m_bSystemObject; }
    void SetSystemObject(bool p_bValue) { m_bSystemObject = p_bValue; }
    TDroppedStatusType DroppedStatus() const { return m_kDroppedStatus; }
    void SetDroppedStatus(TDroppedStatusType p_kValue) { m_kDroppedStatus = p_kValue; }
    TScriptOperationType OperationType() const { return m_kOperationType; }
    void SetOperationType(TScriptOperationType p_kValue) { m_kOperationType = p_kValue; }
    TScriptOperationTargetType OperationTargetType() const { return m_kOperationTargetType; }
    void SetOperationTargetType(TScriptOperationTargetType p_kValue) { m_kOperationTargetType = p_kValue; }

    // The held objects themselves, not copies: callers append to SupplText in place.
    TQVSQLObjectName* GetObjectName() const { return m_oSQLObjectName.get(); }
    TQVSQLObjectName* SQLObjectName() const { return m_oSQLObjectName.get(); }
    // The name for an object the statement makes, which then holds it too.
    const std::shared_ptr<TQVSQLObjectName>& SharedObjectName() const { return m_oSQLObjectName; }
    TSQLText* GetSQLText() const { return &m_oSQLText; }
    TSQLText* SQLText() const { return &m_oSQLText; }
    TSQLText* GetSupplText() const { return &m_oSupplText; }
    TSQLText* SupplText() const { return &m_oSupplText; }
    TSQLSetOptions* SetOptions() const { return &m_oSetOptions; }
    TQVSQLBaseObject* GetScriptedObjectRef() const { return m_pScriptedObject; }
    TQVSQLBaseObject* ScriptedObjectRef() const { return m_pScriptedObject; }

    // Take the given object over, freeing the one held before (a text's content moves into
    // the operation's own text). A name may be null; a null text empties the text.
    void SetObjectName(std::unique_ptr<TQVSQLObjectName> p_oSQLObjectName);
    void SetSQLText(std::unique_ptr<TSQLText> p_oSQLText);
    void SetSupplText(std::unique_ptr<TSQLText> p_oValue);
    // Stores the reference only.
    void SetScriptedObjectRef(TQVSQLBaseObject* p_oObject) { m_pScriptedObject = p_oObject; }

    std::int32_t StartLine() const { return m_iStartLine; }
    void SetStartLine(std::int32_t p_iValue) { m_iStartLine = p_iValue; }
    // The column of the statement's first token on its start line (0: not known).
    std::int32_t StartColumn() const { return m_iStartColumn; }
    void SetStartColumn(std::int32_t p_iValue) { m_iStartColumn = p_iValue; }
    std::int32_t EndLine() const { return m_iEndLine; }
    void SetEndLine(std::int32_t p_iValue) { m_iEndLine = p_iValue; }
    std::int32_t ID() const { return m_iID; }
    void SetID(std::int32_t p_iValue) { m_iID = p_iValue; }
    bool ContainsUnicodeChars() const { return m_bContainsUnicodeChars; }
    void SetContainsUnicodeChars(bool p_bValue) { m_bContainsUnicodeChars = p_bValue; }

    // Compares this operation with the other side's (p_oScriptOp may be null: the object
    // exists on one side only) and fills p_oCompareItem's type, name, status and text;
    // sub-item nodes are appended to p_oCompareResults. Defined by the comparison engine.
    void CompareWide(TScriptOperation* p_oScriptOp, bool p_bTreatAsMissingInDB1,
                     TCompareResultList& p_oCompareResults,
                     TTreeViewCompareResultData& p_oCompareItem, const TSourceTargetName& p_oNames,
                     bool& p_bError, WideString& p_wsErrorMessage);

private:
    // The one-byte fields first, then the lines, so that the record of an operation is eight
    // words: a script of a hundred thousand statements holds as many.
    bool m_bSystemObject = false;
    TDroppedStatusType m_kDroppedStatus = dstUndefined;
    TScriptOperationType m_kOperationType = soUnknown;
    TScriptOperationTargetType m_kOperationTargetType = sotUnknown;
    // Held in place: an operation always has both texts and its SET options.
    mutable TSQLSetOptions m_oSetOptions;
    bool m_bContainsUnicodeChars = false;
    std::int32_t m_iStartLine = -1;
    std::int32_t m_iEndLine = -1;
    std::int32_t m_iStartColumn = 0;
    std::int32_t m_iID = -1;
    std::shared_ptr<TQVSQLObjectName> m_oSQLObjectName;
    mutable TSQLText m_oSQLText;
    mutable TSQLText m_oSupplText;
    TQVSQLBaseObject* m_pScriptedObject = nullptr;
};

static_assert(sizeof(TScriptOperation) <= 8 * sizeof(void*));

// "Drop", "Create", anything else "?" (the operations grid and the result details).
WideString ScriptOperationTypeToString(TScriptOperationType p_kValue);
// "Drop", "Create", "Unknown", anything else "?" (the comparison's difference text).
WideString ScriptOperationTypeToWideString(TScriptOperationType p_kValue);
// The kind's caption; kinds without one (index, assembly, message type, queue, contract,
// service) and values out of range give "?".
WideString ScriptOperationTargetTypeToString(TScriptOperationTargetType p_kValue);

// Captions of the operations grid's columns, and the column a grid column shows.
class TGridColumnInfo {
public:
    TGridColumnInfo() = default;
    explicit TGridColumnInfo(TGridColumnType p_kColumnType) : m_kColumnType(p_kColumnType) {}
    // gctIndex empty, "OPERATION", "OBJECT TYPE", "OWNER", "OBJECT NAME", else "<unknown>".
    static WideString ColumnTypeToString(TGridColumnType p_kColumnType);

    TGridColumnType m_kColumnType = gctIndex;
};

// The operation a row of the operations grid shows (its index in the structure).
class TGridRowInfo {
public:
    TGridRowInfo() = default;
    explicit TGridRowInfo(std::int32_t p_iOperationIndex) : m_iOperationIndex(p_iOperationIndex) {}

    std::int32_t m_iOperationIndex = 0;
};

// The key by which operations of the two sides are matched: class name, "_|_", owner ("dbo"
// when empty), ".", trimmed object name, upper-cased.
WideString GetScriptOperationSortKey(const TScriptOperation& p_oOperation);

}  // namespace qv
