// Script operations and their texts.
#include "QVKRV_ScriptOperation.h"

#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_DBUtils.h"

namespace qv {

void TSQLText::AddLineWide(const WideString& p_wsLine) {
    m_oText.Append(u"\r\n");
    m_oText.Append(p_wsLine);
}

std::unique_ptr<TSQLSetOptions> TSQLSetOptions::CopyCreate() const {
    return std::make_unique<TSQLSetOptions>(*this);
}

// Starts with an empty name rather than null, so callers can fill it in place through
// SQLObjectName.
TScriptOperation::TScriptOperation()
    : m_oSQLObjectName(std::make_shared<TQVSQLObjectName>()) {
}

TScriptOperation::TScriptOperation(std::unique_ptr<TQVSQLObjectName> p_oSQLObjectName)
    : m_oSQLObjectName(p_oSQLObjectName ? std::shared_ptr<TQVSQLObjectName>(std::move(p_oSQLObjectName))
                                        : std::make_shared<TQVSQLObjectName>()) {
}

// The name is shared with the caller, not copied: a change made through either holder shows in
// both.
TScriptOperation::TScriptOperation(std::shared_ptr<TQVSQLObjectName> p_oSQLObjectName)
    : m_oSQLObjectName(p_oSQLObjectName ? std::move(p_oSQLObjectName) : std::make_shared<TQVSQLObjectName>()) {
}

TScriptOperation::~TScriptOperation() = default;

// Copy construction is deleted, so the fields are carried over one by one; a field added to the
// class must be added here too, or the copy silently keeps its default.
std::unique_ptr<TScriptOperation> TScriptOperation::CopyCreate() const {
    auto oCopy = std::make_unique<TScriptOperation>();
    oCopy->m_iID = m_iID;
    oCopy->m_iStartLine = m_iStartLine;
    oCopy->m_iEndLine = m_iEndLine;
    oCopy->m_iStartColumn = m_iStartColumn;
    oCopy->m_bContainsUnicodeChars = m_bContainsUnicodeChars;
    oCopy->m_kOperationType = m_kOperationType;
    oCopy->m_kOperationTargetType = m_kOperationTargetType;
    oCopy->m_kDroppedStatus = m_kDroppedStatus;
    oCopy->m_bSystemObject = m_bSystemObject;
    oCopy->m_oSQLText = m_oSQLText;
    oCopy->m_oSupplText = m_oSupplText;
    oCopy->m_oSetOptions = m_oSetOptions;
    // The name gets its own copy, so renaming one operation leaves the other alone. A null name
    // stays null, replacing the empty one the constructor made.
    oCopy->m_oSQLObjectName = m_oSQLObjectName ? m_oSQLObjectName->CopyShared() : nullptr;
    oCopy->m_pScriptedObject = m_pScriptedObject;
    return oCopy;
}

// Unlike the constructors, this stores a null as it is, so code that reads the name afterwards has
// to test for it.
void TScriptOperation::SetObjectName(std::unique_ptr<TQVSQLObjectName> p_oSQLObjectName) {
    m_oSQLObjectName = std::move(p_oSQLObjectName);
}

// The content moves into the member, so a pointer obtained earlier from SQLText stays valid and
// shows the new text.
void TScriptOperation::SetSQLText(std::unique_ptr<TSQLText> p_oSQLText) {
    m_oSQLText = p_oSQLText ? std::move(*p_oSQLText) : TSQLText();
}

void TScriptOperation::SetSupplText(std::unique_ptr<TSQLText> p_oValue) {
    m_oSupplText = p_oValue ? std::move(*p_oValue) : TSQLText();
}

WideString ScriptOperationTypeToString(TScriptOperationType p_kValue) {
    switch (p_kValue) {
        case soDrop: return u"Drop";
        case soCreate: return u"Create";
        case soDropAndCreate:
        case soUnknown: break;
    }
    // Reached by the cases that break and by values outside the enumeration. soUnknown ends here
    // as well, whereas ScriptOperationTypeToWideString names it.
    return u"?";
}

WideString ScriptOperationTypeToWideString(TScriptOperationType p_kValue) {
    switch (p_kValue) {
        case soDrop: return u"Drop";
        case soCreate: return u"Create";
        case soUnknown: return u"Unknown";
        case soDropAndCreate: break;
    }
    return u"?";
}

WideString ScriptOperationTargetTypeToString(TScriptOperationTargetType p_kValue) {
    switch (p_kValue) {
        case sotProcedure: return u"Procedure";
        case sotView: return u"View";
        case sotTable: return u"Table";
        case sotTrigger: return u"Trigger";
        case sotRule: return u"Rule";
        case sotDefault: return u"Default";
        case sotUDT: return u"UDT";
        case sotFunction: return u"Function";
        case sotSchema: return u"Schema";
        case sotXmlSchemaCollection: return u"XML Schema Collection";
        case sotRole: return u"Role";
        case sotXmlIndex: return u"XML Index";
        case sotUser: return u"User";
        case sotFullTextIndex: return u"Fulltext Index";
        case sotUnknown: return u"Unknown";
        case sotIndex:
        case sotAssembly:
        case sotMessageType:
        case sotQueue:
        case sotContract:
        case sotService: break;
    }
    // The kinds without a caption are listed above instead of being left to a default label, so a
    // compiler that checks switches over enumerations can point out a newly added kind.
    return u"?";
}

WideString TGridColumnInfo::ColumnTypeToString(TGridColumnType p_kColumnType) {
    switch (p_kColumnType) {
        case gctIndex: return u"";
        case gctOperation: return u"OPERATION";
        case gctTarget: return u"OBJECT TYPE";
        case gctOwner: return u"OWNER";
        case gctObject: return u"OBJECT NAME";
    }
    return u"<unknown>";
}

// Upper-casing comes last and covers the whole key, so names differing only in case match, and the
// "dbo" put in for an empty owner equals an owner written as DBO. With no owner and the object
// name " Orders ", the key ends in "_|_DBO.ORDERS". A null name counts as empty owner and object,
// so its key ends in "_|_DBO.".
WideString GetScriptOperationSortKey(const TScriptOperation& p_oOperation) {
    const TQVSQLObjectName* oName = p_oOperation.SQLObjectName();
    WideString wsOwner = oName != nullptr ? oName->OwnerNameAsWideString() : WideString();
    if (wsOwner.empty()) wsOwner = u"dbo";
    const WideString wsObject = oName != nullptr ? TrimWide(oName->ObjectNameAsWideString()) : WideString();
    return UpperCase(ModelClassName(p_oOperation.ScriptedObjectRef()) + u"_|_" + wsOwner + u"." + wsObject);
}

}  // namespace qv
