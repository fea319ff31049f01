#include "QVKRV_TransformObjects.h"

#include <algorithm>

#include "QVFormat.h"
#include "QVKRV_DBConstraint.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_ExtendedProperties.h"
#include "QVKRV_KeptPermissions.h"
#include "QVKRV_ObjectAs.h"
#include "QVKRV_TransformErrors.h"
#include "QVKRV_TransformTable.h"
#include "QVWideStd.h"

namespace qv {

WideString DDLTriggerScope(const TQVSQLTrigger* p_oTrigger) {
    if (p_oTrigger == nullptr || p_oTrigger->TableName() == nullptr) return WideString();
    const TQVSQLTriggerTypes& kTypes = p_oTrigger->TriggerTypes();
    if (kTypes.test(dbttInsert) || kTypes.test(dbttUpdate) || kTypes.test(dbttDelete)) return WideString();
    const TQVSQLObjectName& oOn = *p_oTrigger->TableName();
    if (!oOn.OwnerNameAsWideString().empty()) return WideString();
    if (SameText(oOn.ObjectNameAsWideString(), u"DATABASE")) return u"DATABASE";
    if (SameText(oOn.ObjectNameAsWideString(), u"ALL")) return u"ALL SERVER";
    return WideString();
}

namespace {

// A procedure or function, as the object's dynamic type tells at once; another class
// derived from the routines' base is cast to it.
const TQVSQLProcBase* ProcBaseOf(const TQVSQLBaseObject* p_oObject) {
    if (const auto* pProc = ObjectAs<TQVSQLStoredProc>(p_oObject)) return pProc;
    if (const auto* pFunction = ObjectAs<TQVSQLFunction>(p_oObject)) return pFunction;
    return dynamic_cast<const TQVSQLProcBase*>(p_oObject);
}

WideString N(const TQVSQLBaseObject* p_oObject, TSQLScripter* p_oSQLScripter) {
    return ObjectNameToQuotedText(*p_oObject->Name(), p_oSQLScripter);
}

// Schema and XML schema collection names: always quoted, never owner-qualified by dbo.
WideString AlwaysQuotedName(const TQVSQLBaseObject* p_oObject, TSQLScripter* p_oSQLScripter) {
    return p_oObject->Name()->AsFullObjectNameWide(p_oSQLScripter, true, false);
}

void DropProperties(const TQVSQLObjectWithProperties* p_oObject, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    GetDropExtendedPropertiesSQL(p_oObject, p_oSQL, p_oSQLScripter, true);
}
void CreateProperties(const TQVSQLObjectWithProperties* p_oObject, TSQLScripter* p_oSQLScripter,
                      TQVSQLStatements& p_oSQL) {
    GetCreateExtendedPropertiesSQL(p_oObject, p_oSQL, p_oSQLScripter, true);
}
void PairProperties(const TQVSQLObjectWithProperties* p_oSource, const TQVSQLObjectWithProperties* p_oTarget,
                    TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL, bool p_bDrop, bool p_bCreate,
                    bool p_bAlter) {
    GetExtendedPropertiesTransformSQL(p_oSource, p_oTarget, p_oSQL, p_oSQLScripter, p_bDrop, p_bCreate, p_bAlter);
}

// The properties of a routine's parameters brought in line, pair by pair (by name): those of
// a parameter the source no longer has go before an ALTER that removes it (p_oBefore), the
// others after it (p_oAfter).
void PairParameterProperties(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                             TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oBefore, TQVSQLStatements& p_oAfter) {
    const auto* pSource = ProcBaseOf(p_oSource);
    const auto* pTarget = ProcBaseOf(p_oTarget);
    if (pSource == nullptr || pTarget == nullptr) return;
    for (const auto& oParam : pTarget->Params())
        if (pSource->GetParamByNameWide(oParam->NameAsWideString()) == nullptr)
            GetDropExtendedPropertiesSQL(oParam.get(), p_oBefore, p_oSQLScripter, false);
    for (const auto& oParam : pSource->Params())
        GetExtendedPropertiesTransformSQL(oParam.get(), pTarget->GetParamByNameWide(oParam->NameAsWideString()),
                                          p_oAfter, p_oSQLScripter, true, true, true);
}

// The object's properties and its parameters' brought in line.
void PairModuleProperties(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                          TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    TQVSQLStatements oBefore, oAfter;
    PairParameterProperties(p_oSource, p_oTarget, p_oSQLScripter, oBefore, oAfter);
    p_oSQL.AddStatements(oBefore);
    PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, true, true, true);
    p_oSQL.AddStatements(oAfter);
}

// The input check of the procedure, function, view, trigger, schema and XML schema
// collection workers. p_wsKind is the kind's name as the messages give it.
template <class T>
void CheckInput(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget, const char16_t* p_wsKind) {
    if (p_oSource == nullptr && p_oTarget == nullptr)
        throw EQVInternalError(FormatWide(
            u"Unexpected condition: %s.GetTransformSQL called with SOURCE=NIL and TARGET=NIL - not possible!",
            {p_wsKind}));
    if (p_oSource != nullptr && ObjectAs<T>(p_oSource) == nullptr)
        throw EQVCopyOperation(FormatWide(u"GetTransformSQL expected %s parameter, but encountered %s instead.",
                                          {p_wsKind, ModelClassName(p_oSource)}));
}

WideString VerbatimText(const TQVSQLBaseObject* p_oObject) {
    if (auto* pView = ObjectAs<TQVSQLView>(p_oObject)) return TrimWide(pView->VerbatimTextAsWideString());
    if (auto* pTrigger = ObjectAs<TQVSQLTrigger>(p_oObject))
        return TrimWide(pTrigger->VerbatimTextAsWideString());
    if (auto* pProc = ProcBaseOf(p_oObject)) return TrimWide(pProc->VerbatimTextAsWideString());
    return WideString();
}

// ---- modules: settings, ALTER, and drop and create as one unit -----------------------------

const TQVModuleTexts* ModuleOf(const TQVSQLBaseObject* p_oObject) {
    if (auto* pView = ObjectAs<TQVSQLView>(p_oObject)) return pView;
    if (auto* pTrigger = ObjectAs<TQVSQLTrigger>(p_oObject)) return pTrigger;
    if (auto* pProc = ProcBaseOf(p_oObject)) return pProc;
    return nullptr;
}

bool ModuleSettingsOn(const TQVModuleTexts& p_oModule) {
    return p_oModule.AnsiNulls().value_or(true) && p_oModule.QuotedIdentifier().value_or(true);
}

// The statements that put a module's settings in force: the server keeps ANSI_NULLS and
// QUOTED_IDENTIFIER with the module as they are when it is created or altered, and SET
// QUOTED_IDENTIFIER acts while its batch is read, so they stand in the batch before it. They
// join the statements' current batch group, so that whatever orders the script by its
// groups keeps them in front of the module.
void AddSettingsOf(const TQVModuleTexts& p_oModule, TQVSQLStatements& p_oSQL) {
    p_oSQL.AddStatement(p_oModule.AnsiNulls().value_or(true) ? u"SET ANSI_NULLS ON" : u"SET ANSI_NULLS OFF",
                        sstInstructions);
    p_oSQL.AddStatement(
        p_oModule.QuotedIdentifier().value_or(true) ? u"SET QUOTED_IDENTIFIER ON" : u"SET QUOTED_IDENTIFIER OFF",
        sstInstructions);
}

void AddModuleSettings(const TQVSQLBaseObject* p_oModule, TQVSQLStatements& p_oSQL) {
    if (const TQVModuleTexts* pModule = ModuleOf(p_oModule)) AddSettingsOf(*pModule, p_oSQL);
}

void AddSettingsBatchOf(const TQVModuleTexts* p_pModule, TQVSQLStatements& p_oSQL) {
    if (p_pModule == nullptr) return;
    p_oSQL.NewBatch();
    AddSettingsOf(*p_pModule, p_oSQL);
    p_oSQL.NewBatch();
}

// After a module created under a setting OFF, both are ON again, as the rest of the script
// is written for.
void AddSettingsBackBatchOf(const TQVModuleTexts* p_pModule, TQVSQLStatements& p_oSQL) {
    if (p_pModule == nullptr || ModuleSettingsOn(*p_pModule)) return;
    p_oSQL.NewBatch();
    p_oSQL.AddStatement(u"SET ANSI_NULLS ON", sstInstructions);
    p_oSQL.AddStatement(u"SET QUOTED_IDENTIFIER ON", sstInstructions);
    p_oSQL.NewBatch();
}

void AddSettingsBackBatch(const TQVSQLBaseObject* p_oModule, TQVSQLStatements& p_oSQL) {
    AddSettingsBackBatchOf(ModuleOf(p_oModule), p_oSQL);
}

// A module's CREATE (or CREATE OR ALTER) as the source wrote it, its settings before it.
void AddModuleCreate(const TQVSQLBaseObject* p_oModule, const WideString& p_wsText, TQVSQLStatements& p_oSQL) {
    const TQVModuleTexts* pModule = ModuleOf(p_oModule);
    AddSettingsBatchOf(pModule, p_oSQL);
    p_oSQL.AddStatementAsBatch(p_wsText, sstCreate);
    AddSettingsBackBatchOf(pModule, p_oSQL);
}

// The module's text as the model keeps it is the statement VerbatimText gives: trimmed, as
// the reader makes it, and kept as a statement keeps its text (at two bytes a character only
// when one is above 255).
bool IsStatementAsKept(const TQVSharedText& p_oText) {
    const TQVTextSpan l_oText = p_oText.View();
    return !l_oText.empty() && !IsWhiteChar(l_oText[0]) && !IsWhiteChar(l_oText[l_oText.size() - 1]) &&
           (!l_oText.Wide() || ContainsWideChars(l_oText.Units()));
}

// AddModuleCreate of the module's VerbatimText, the statement holding the model's own text
// where that is the same, without a copy.
void AddModuleCreateAsWritten(const TQVSQLBaseObject* p_oModule, TQVSQLStatements& p_oSQL) {
    const TQVModuleTexts* pModule = ModuleOf(p_oModule);
    if (pModule == nullptr || !IsStatementAsKept(pModule->VerbatimText())) {
        AddModuleCreate(p_oModule, VerbatimText(p_oModule), p_oSQL);
        return;
    }
    AddSettingsBatchOf(pModule, p_oSQL);
    p_oSQL.AddSharedStatementAsBatch(pModule->VerbatimText(), sstCreate);
    AddSettingsBackBatchOf(pModule, p_oSQL);
}

// The position just after the first word of a text from p_iFrom, blanks and comments before
// it passed over; the word into p_wsWord, its start into p_iWordStart.
std::size_t AfterFirstWord(const WideString& p_wsText, std::size_t p_iFrom, WideString& p_wsWord,
                           std::size_t& p_iWordStart) {
    p_iWordStart = SkipSQLBlanksAndComments(p_wsText, p_iFrom);
    std::size_t i = p_iWordStart;
    while (i < p_wsText.size() &&
           ((p_wsText[i] >= u'A' && p_wsText[i] <= u'Z') || (p_wsText[i] >= u'a' && p_wsText[i] <= u'z')))
        ++i;
    p_wsWord = p_wsText.substr(p_iWordStart, i - p_iWordStart);
    return i;
}

// The source's definition as the ALTER of the module the target has: its CREATE becomes
// ALTER, everything else stays as written (CREATE OR ALTER is kept: it alters an object that
// is there). The reader keeps a module defined by ALTER (after an existence stub) as CREATE.
WideString ModuleAlterText(const WideString& p_wsText) {
    WideString wsWord;
    std::size_t iStart = 0;
    const std::size_t iEnd = AfterFirstWord(p_wsText, 0, wsWord, iStart);
    if (!SameText(wsWord, u"CREATE")) return p_wsText;
    WideString wsNext;
    std::size_t iNext = 0;
    AfterFirstWord(p_wsText, iEnd, wsNext, iNext);
    if (SameText(wsNext, u"OR")) return p_wsText;
    return p_wsText.substr(0, iStart) + u"ALTER" + p_wsText.substr(iEnd);
}

// Where ALTER cannot make the change, the old module is dropped and the new one created in
// one transaction: SET XACT_ABORT makes any error roll both back, and the CREATE runs only
// while the transaction is open (through EXEC, as CREATE must begin its batch), so a failed
// CREATE leaves the old module standing. The old module's permissions (p_wsQuotedName: its
// name; empty for a module that holds none) are noted before the DROP and given to the new one.
void AddAtomicDropCreate(const WideString& p_wsDropSQL, const TQVSQLBaseObject* p_oSource,
                         const WideString& p_wsCreateText, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL,
                         const WideString& p_wsQuotedName) {
    const bool bPermissions = !p_wsQuotedName.empty() && PermissionsKeptFor(p_oSQLScripter);
    if (bPermissions) p_oSQL.AddStatementAsBatch(PermissionsNoteTableSQL(), sstInstructions);
    p_oSQL.NewBatch();
    p_oSQL.AddStatement(u"SET XACT_ABORT ON", sstInstructions);
    p_oSQL.AddStatement(u"BEGIN TRANSACTION", sstTransferSetup);
    if (bPermissions) p_oSQL.AddStatement(NotePermissionsSQL(p_wsQuotedName, p_oSQLScripter), sstTransferSetup);
    p_oSQL.AddStatement(p_wsDropSQL, sstDrop);
    p_oSQL.NewBatch();
    AddModuleSettings(p_oSource, p_oSQL);
    p_oSQL.AddStatement(u"IF @@TRANCOUNT > 0 " + transform_table::ExecOfModuleText(p_wsCreateText, p_oSQLScripter),
                        sstCreate);
    p_oSQL.NewBatch();
    if (bPermissions)
        p_oSQL.AddStatementAsBatch(u"IF @@TRANCOUNT > 0 " + GivePermissionsBackSQL(p_wsQuotedName, p_oSQLScripter),
                                   sstCreate);
    p_oSQL.NewBatch();
    p_oSQL.AddStatement(u"IF @@TRANCOUNT > 0 COMMIT TRANSACTION", sstTransferCleanup);
    p_oSQL.AddStatement(u"SET XACT_ABORT OFF", sstInstructions);
    p_oSQL.NewBatch();
    AddSettingsBackBatch(p_oSource, p_oSQL);
}

// A trigger's state and order as the source has it, each statement in a batch of its own.
void AddTriggerStateSQL(const TQVSQLTrigger& p_oSource, const TQVSQLTrigger* p_oTarget, bool p_bCreated,
                        TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    for (const WideString& wsStatement :
         transform_table::TriggerStateSQL(p_oSource, p_oTarget, p_bCreated, p_oSQLScripter))
        p_oSQL.AddStatementAsBatch(wsStatement, sstAlter);
}

// ALTER cannot turn a scalar function into a table-valued one, an inline function into a
// multi-statement one (or back), nor a Transact-SQL routine into a CLR one.
WideString RoutineKind(const TQVSQLProcBase* p_oRoutine) {
    const WideString wsBody = UpperCase(TrimWide(p_oRoutine->TokenTextAsWideString()));
    WideString wsKind = wsBody.starts_with(u"EXTERNAL") ? u"CLR " : u"";
    if (const auto* pFunction = ObjectAs<TQVSQLFunction>(p_oRoutine)) {
        const TQVSQLType* pType = pFunction->ReturnType();
        if (dynamic_cast<const TQVSQLTableType*>(pType) != nullptr)
            wsKind += u"table";
        else if (pType != nullptr && pType->FieldType() == dbftInlineTable)
            wsKind += u"inline";
        else
            wsKind += u"scalar";
    }
    return wsKind;
}

// ALTER TRIGGER keeps the trigger on the object it was created on, and a DML trigger stays one.
bool TriggerAlterable(const TQVSQLTrigger& p_oSource, const TQVSQLTrigger& p_oTarget) {
    if (DDLTriggerScope(&p_oSource) != DDLTriggerScope(&p_oTarget)) return false;
    const TQVSQLObjectName* pSource = p_oSource.TableName();
    const TQVSQLObjectName* pTarget = p_oTarget.TableName();
    if (pSource == nullptr || pTarget == nullptr) return pSource == pTarget;
    return CompareObjectNames(pSource, pTarget) != ncrNotEqual;
}

// The module the target has changed into the source's: ALTER with the source's text when
// the texts or settings differ, the extended properties brought in line, and for a trigger
// its state and order. Nothing when only properties differ.
void AlterModule(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget, TSQLScripter* p_oSQLScripter,
                 TQVSQLStatements& p_oSQL) {
    const TQVModuleTexts* pSource = ModuleOf(p_oSource);
    const TQVModuleTexts* pTarget = ModuleOf(p_oTarget);
    const bool bText = pSource == nullptr || pTarget == nullptr ||
                       TrimWide(pSource->VerbatimTextAsWideString()) != TrimWide(pTarget->VerbatimTextAsWideString()) ||
                       pSource->AnsiNulls().value_or(true) != pTarget->AnsiNulls().value_or(true) ||
                       pSource->QuotedIdentifier().value_or(true) != pTarget->QuotedIdentifier().value_or(true);
    TQVSQLStatements oBefore, oAfter;
    PairParameterProperties(p_oSource, p_oTarget, p_oSQLScripter, oBefore, oAfter);
    p_oSQL.AddStatements(oBefore);
    if (bText) AddModuleCreate(p_oSource, ModuleAlterText(VerbatimText(p_oSource)), p_oSQL);
    if (auto* pTrigger = ObjectAs<TQVSQLTrigger>(p_oSource))
        AddTriggerStateSQL(*pTrigger, static_cast<const TQVSQLTrigger*>(p_oTarget), bText, p_oSQLScripter, p_oSQL);
    PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, true, true, true);
    p_oSQL.AddStatements(oAfter);
}

// ---- the three cases of the simple kinds --------------------------------------------------
// drop: the target's properties, then its DROP statement.
void DropObject(const TQVSQLBaseObject* p_oTarget, const WideString& p_wsDropSQL, TSQLScripter* p_oSQLScripter,
                TQVSQLStatements& p_oSQL, bool p_bWithProperties = true) {
    if (p_bWithProperties) DropProperties(p_oTarget, p_oSQLScripter, p_oSQL);
    p_oSQL.AddStatementAsBatch(p_wsDropSQL, sstDrop);
}

void CreateFromText(const TQVSQLBaseObject* p_oSource, const WideString& p_wsCreateSQL, TSQLScripter* p_oSQLScripter,
                    TQVSQLStatements& p_oSQL) {
    p_oSQL.AddStatementAsBatch(p_wsCreateSQL, sstCreate);
    CreateProperties(p_oSource, p_oSQLScripter, p_oSQL);
}

// The drop and create statements of the kinds with a drop and a create flag.
struct TSimpleKind {
    WideString (*m_fDropSQL)(const TQVSQLBaseObject*, TSQLScripter*);
    WideString (*m_fCreateSQL)(const TQVSQLBaseObject*, TSQLScripter*);
};

void TransformDropCreateKind(const TSimpleKind& p_oKind, const TQVSQLBaseObject* p_oSource,
                             const TQVSQLBaseObject* p_oTarget, TSQLScripter* p_oSQLScripter, bool p_bDrop,
                             bool p_bCreate, TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus) {
    p_oSQL.Clear();
    if (p_oSource == nullptr) {
        if (p_bDrop) DropObject(p_oTarget, p_oKind.m_fDropSQL(p_oTarget, p_oSQLScripter), p_oSQLScripter, p_oSQL);
        return;
    }
    if (p_kCompareStatus == iesOnlyExtPropDiffer) {
        // The updates go with the creation phase: a phase of its own would lose them.
        PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, p_bDrop, p_bCreate, p_bCreate);
        return;
    }
    if (p_bDrop && p_oTarget != nullptr)
        DropObject(p_oTarget, p_oKind.m_fDropSQL(p_oTarget, p_oSQLScripter), p_oSQLScripter, p_oSQL);
    if (p_bCreate) CreateFromText(p_oSource, p_oKind.m_fCreateSQL(p_oSource, p_oSQLScripter), p_oSQLScripter, p_oSQL);
}

// A DDL trigger belongs to no schema: its DROP names it alone and repeats the scope it was
// created on (ON DATABASE, ON ALL SERVER), without which the server looks for a DML trigger
// of that name and refuses. A DML trigger is named with its schema.
WideString TriggerDropSQL(const TQVSQLBaseObject* p_oObject, TSQLScripter* p_oSQLScripter) {
    const WideString wsScope = DDLTriggerScope(ObjectAs<TQVSQLTrigger>(p_oObject));
    if (wsScope.empty()) return u"DROP TRIGGER " + N(p_oObject, p_oSQLScripter);
    return u"DROP TRIGGER " + p_oSQLScripter->QuotedObjectNameWide(p_oObject->Name()->ObjectNameAsWideString()) +
           u" ON " + wsScope;
}

const TSimpleKind c_oSchemaKind = {
    [](const TQVSQLBaseObject* o, TSQLScripter* s) { return u"DROP SCHEMA " + N(o, s); },
    [](const TQVSQLBaseObject* o, TSQLScripter* s) {
        // The owner is a name like any other: quoted, so that it cannot end the statement.
        const auto* pSchema = static_cast<const TQVSQLSchema*>(o);
        WideString wsCreate = u"CREATE SCHEMA " + AlwaysQuotedName(o, s);
        if (!TrimWide(pSchema->Authorization()).empty())
            wsCreate += u" AUTHORIZATION " + s->QuotedObjectNameWide(pSchema->Authorization());
        return u"EXEC sys.sp_executesql " + s->QuotedUnicodeText(wsCreate, true);
    },
};

const TSimpleKind c_oXmlSchemaCollKind = {
    [](const TQVSQLBaseObject* o, TSQLScripter* s) { return u"DROP XML SCHEMA COLLECTION " + N(o, s); },
    [](const TQVSQLBaseObject* o, TSQLScripter* s) {
        const auto* pColl = static_cast<const TQVSQLXmlSchemaCollection*>(o);
        // The parser keeps the literal's content with its doubled quotes undone: they are
        // doubled here, once. The statement takes one string constant, not an expression,
        // so the literal is never broken into joined pieces, however long it is.
        return u"CREATE XML SCHEMA COLLECTION " + AlwaysQuotedName(o, s) + u" AS " +
               s->QuotedTextWide(pColl->XmlText(), true);
    },
};

// ---- bindings -----------------------------------------------------------------------------

WideString DefaultBindingObject(const TQVSQLTableColumnRef& p_oRef, TSQLScripter* p_oSQLScripter) {
    return p_oSQLScripter->QuotedTextWide(p_oRef.AsQuotedFullNameText(p_oSQLScripter), true);
}
WideString DefaultBindingObject(const TQVSQLUDDTRef& p_oRef, TSQLScripter* p_oSQLScripter) {
    return p_oSQLScripter->QuotedTextWide(p_oSQLScripter->QuotedObjectNameWide(p_oRef.NameAsWideString()), true);
}

WideString RuleBindingObject(const TQVSQLRuleBinding& p_oBinding, TSQLScripter* p_oSQLScripter) {
    switch (p_oBinding.BindingType()) {
        case rbtUDDT:
            return ObjectNameToQuotedText(*p_oBinding.UDDTName(), p_oSQLScripter);
        case rbtColumn:
            return ObjectNameToQuotedText(*p_oBinding.TableName(), p_oSQLScripter) + u"." +
                   p_oSQLScripter->QuotedObjectNameWide(p_oBinding.ColumnNameAsWideString());
        case rbtNone:
            break;
    }
    throw EQVInternalError(
        FormatWide(u"Unexpected rule binding type, ord %d", {static_cast<int>(p_oBinding.BindingType())}));
}

}  // namespace

// ---- procedures, views, functions, triggers, schemas, XML schema collections --------------

void GetStoredProcTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                               TSQLScripter* p_oSQLScripter, bool& /*p_bRequiresObjectDrop*/,
                               const TSourceTargetName& /*p_oNames*/, TQVSQLStatements& p_oSQL,
                               TItemEqualStatus p_kCompareStatus) {
    CheckInput<TQVSQLStoredProc>(p_oSource, p_oTarget, u"TStoredProc");
    p_oSQL.Clear();
    if (p_oSource != nullptr && p_kCompareStatus == iesOnlyExtPropDiffer) {
        PairModuleProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL);
        return;
    }
    if (p_oSource == nullptr) {
        DropObject(p_oTarget, u"DROP PROCEDURE " + N(p_oTarget, p_oSQLScripter), p_oSQLScripter, p_oSQL);
        return;
    }
    if (p_oTarget == nullptr) {
        AddModuleCreateAsWritten(p_oSource, p_oSQL);
        CreateProperties(p_oSource, p_oSQLScripter, p_oSQL);
        return;
    }
    // ALTER keeps the procedure's permissions; only a change between Transact-SQL and CLR
    // needs it dropped and created again.
    if (RoutineKind(static_cast<const TQVSQLProcBase*>(p_oSource)) !=
        RoutineKind(static_cast<const TQVSQLProcBase*>(p_oTarget))) {
        DropProperties(p_oTarget, p_oSQLScripter, p_oSQL);
        AddAtomicDropCreate(u"DROP PROCEDURE " + N(p_oTarget, p_oSQLScripter), p_oSource, VerbatimText(p_oSource),
                            p_oSQLScripter, p_oSQL, N(p_oTarget, p_oSQLScripter));
        CreateProperties(p_oSource, p_oSQLScripter, p_oSQL);
        return;
    }
    AlterModule(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL);
}

void GetViewTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                         TSQLScripter* p_oSQLScripter, bool& /*p_bRequiresObjectDrop*/,
                         const TSourceTargetName& p_oNames, TQVSQLStatements& p_oSQL,
                         TItemEqualStatus p_kCompareStatus) {
    CheckInput<TQVSQLView>(p_oSource, p_oTarget, u"TDBView");
    p_oSQL.Clear();
    if (p_oSource != nullptr && p_kCompareStatus == iesOnlyExtPropDiffer) {
        PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, true, true, true);
        return;
    }
    if (p_oSource == nullptr) {
        DropObject(p_oTarget, u"DROP VIEW " + N(p_oTarget, p_oSQLScripter), p_oSQLScripter, p_oSQL);
        return;
    }
    const auto* pView = static_cast<const TQVSQLView*>(p_oSource);
    std::vector<const TDBConstraint*> oIndexes;
    for (const auto& oConstraint : pView->Constraints()) {
        if (oConstraint->Unnamed() && oConstraint->ConstraintType() == dbctCheck) continue;
        if (auto* pConstraint = dynamic_cast<const TDBConstraint*>(oConstraint.get())) oIndexes.push_back(pConstraint);
    }
    const auto* pTargetView = static_cast<const TQVSQLView*>(p_oTarget);
    const bool bTargetIndexed =
        pTargetView != nullptr &&
        std::any_of(pTargetView->Constraints().begin(), pTargetView->Constraints().end(), [](const auto& p_o) {
            return !(p_o->Unnamed() && p_o->ConstraintType() == dbctCheck);
        });
    // ALTER VIEW keeps the view's permissions and its INSTEAD OF triggers. An indexed view
    // loses its indexes to ALTER VIEW as to a drop: it is dropped and created again with them.
    if (pTargetView != nullptr && oIndexes.empty() && !bTargetIndexed) {
        AlterModule(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL);
        return;
    }
    // The dropped view's permissions are noted first and given to the new one.
    const bool bPermissions = p_oTarget != nullptr && PermissionsKeptFor(p_oSQLScripter);
    if (bPermissions) {
        p_oSQL.AddStatementAsBatch(PermissionsNoteTableSQL(), sstInstructions);
        p_oSQL.AddStatementAsBatch(NotePermissionsSQL(N(p_oTarget, p_oSQLScripter), p_oSQLScripter), sstDrop);
    }
    if (p_oTarget != nullptr)
        DropObject(p_oTarget, u"DROP VIEW " + N(p_oTarget, p_oSQLScripter), p_oSQLScripter, p_oSQL);
    AddModuleCreateAsWritten(pView, p_oSQL);
    if (bPermissions)
        p_oSQL.AddStatementAsBatch(GivePermissionsBackSQL(N(p_oTarget, p_oSQLScripter), p_oSQLScripter), sstCreate);
    if (!oIndexes.empty()) {
        // An indexed view is created under the SET options its index needs.
        p_oSQL.AddStatementAsBatch(u"SET ARITHABORT ON", sstInstructions);
        p_oSQL.AddStatementAsBatch(u"SET NUMERIC_ROUNDABORT OFF", sstInstructions);
        for (const TDBConstraint* pIndex : oIndexes) {
            TQVSQLSimpleStatements oCreate;
            pIndex->GetFullCreateSQLForTableOrViewWide(pView, p_oSQLScripter, oCreate,
                                                       p_oNames.Options().FileGroupsInStatements());
            p_oSQL.NewBatch();
            p_oSQL.AddStatements(oCreate);
            p_oSQL.NewBatch();
        }
        p_oSQL.AddStatementAsBatch(u"SET ARITHABORT OFF", sstInstructions);
    }
    CreateProperties(pView, p_oSQLScripter, p_oSQL);
    // The view's script is one unit (its indexes and properties with it): whatever orders a
    // script by its groups moves it whole.
    p_oSQL.MakeOneBatchGroup();
}

void GetFunctionTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                             TSQLScripter* p_oSQLScripter, bool& /*p_bRequiresObjectDrop*/,
                             const TSourceTargetName& /*p_oNames*/, bool p_bDrop, bool p_bCreate, bool p_bAlter,
                             TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus) {
    CheckInput<TQVSQLFunction>(p_oSource, p_oTarget, u"TQVSQLFunction");
    p_oSQL.Clear();
    TQVSQLStatements oDrop, oCreate, oAlter;
    if (p_oSource == nullptr) {
        // Dropping a function drops its properties with it.
        DropObject(p_oTarget, u"DROP FUNCTION " + N(p_oTarget, p_oSQLScripter), p_oSQLScripter, oDrop, false);
    } else if (p_kCompareStatus == iesOnlyExtPropDiffer) {
        GetExtendedPropertyChanges(p_oSource, p_oTarget, oCreate, oAlter, oDrop, p_oSQLScripter);
        TQVSQLStatements oBefore;
        PairParameterProperties(p_oSource, p_oTarget, p_oSQLScripter, oBefore, oAlter);
        oDrop.AddStatements(oBefore);
    } else if (p_oTarget == nullptr) {
        AddModuleCreateAsWritten(p_oSource, oCreate);
        CreateProperties(p_oSource, p_oSQLScripter, oCreate);
    } else if (RoutineKind(static_cast<const TQVSQLProcBase*>(p_oSource)) !=
               RoutineKind(static_cast<const TQVSQLProcBase*>(p_oTarget))) {
        // A function whose kind changes: dropped and created again, as one unit, where the
        // creations stand.
        DropProperties(p_oTarget, p_oSQLScripter, oCreate);
        AddAtomicDropCreate(u"DROP FUNCTION " + N(p_oTarget, p_oSQLScripter), p_oSource, VerbatimText(p_oSource),
                            p_oSQLScripter, oCreate, N(p_oTarget, p_oSQLScripter));
        CreateProperties(p_oSource, p_oSQLScripter, oCreate);
    } else {
        // Altered where the creations stand: after what it needs is created.
        AlterModule(p_oSource, p_oTarget, p_oSQLScripter, oCreate);
    }
    if (p_bDrop) p_oSQL.AddStatements(oDrop);
    if (p_bCreate) p_oSQL.AddStatements(oCreate);
    if (p_bAlter) p_oSQL.AddStatements(oAlter);
}

void GetTriggerTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                            TSQLScripter* p_oSQLScripter, bool& /*p_bRequiresObjectDrop*/,
                            const TSourceTargetName& /*p_oNames*/, bool p_bDrop, bool p_bCreate,
                            TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus) {
    CheckInput<TQVSQLTrigger>(p_oSource, p_oTarget, u"TDBTrigger");
    p_oSQL.Clear();
    if (p_oSource == nullptr) {
        if (p_bDrop) DropObject(p_oTarget, TriggerDropSQL(p_oTarget, p_oSQLScripter), p_oSQLScripter, p_oSQL);
        return;
    }
    if (p_kCompareStatus == iesOnlyExtPropDiffer) {
        // The updates go with the creation phase: a phase of its own would lose them.
        PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, p_bDrop, p_bCreate, p_bCreate);
        return;
    }
    const auto& oSource = static_cast<const TQVSQLTrigger&>(*p_oSource);
    const auto* pTarget = static_cast<const TQVSQLTrigger*>(p_oTarget);
    if (pTarget != nullptr && TriggerAlterable(oSource, *pTarget)) {
        // Altered where the creations stand.
        if (p_bCreate) AlterModule(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL);
        return;
    }
    if (pTarget != nullptr) {
        // On another object: dropped and created again as one unit, where the creations stand.
        if (!p_bCreate) return;
        DropProperties(p_oTarget, p_oSQLScripter, p_oSQL);
        // No permission is granted on a trigger.
        AddAtomicDropCreate(TriggerDropSQL(p_oTarget, p_oSQLScripter), p_oSource, VerbatimText(p_oSource),
                            p_oSQLScripter, p_oSQL, WideString());
    } else {
        if (!p_bCreate) return;
        AddModuleCreateAsWritten(p_oSource, p_oSQL);
    }
    AddTriggerStateSQL(oSource, nullptr, true, p_oSQLScripter, p_oSQL);
    CreateProperties(p_oSource, p_oSQLScripter, p_oSQL);
}

void GetSchemaTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                           TSQLScripter* p_oSQLScripter, bool& /*p_bRequiresObjectDrop*/,
                           const TSourceTargetName& /*p_oNames*/, bool p_bDrop, bool p_bCreate,
                           TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus) {
    CheckInput<TQVSQLSchema>(p_oSource, p_oTarget, u"TDBSchema");
    if (p_oSource == nullptr || p_oTarget == nullptr) {
        TransformDropCreateKind(c_oSchemaKind, p_oSource, p_oTarget, p_oSQLScripter, p_bDrop, p_bCreate, p_oSQL,
                                p_kCompareStatus);
        return;
    }
    // A schema both sides have stays: DROP SCHEMA refuses while it holds objects. Its owner
    // changes with ALTER AUTHORIZATION, its extended properties one by one; both with the
    // creation phase, once the new owner exists.
    p_oSQL.Clear();
    if (!p_bCreate) return;
    const WideString wsSourceOwner = TrimWide(static_cast<const TQVSQLSchema*>(p_oSource)->Authorization());
    const WideString wsTargetOwner = TrimWide(static_cast<const TQVSQLSchema*>(p_oTarget)->Authorization());
    if (!SameText(wsSourceOwner.empty() ? WideString(u"dbo") : wsSourceOwner,
                  wsTargetOwner.empty() ? WideString(u"dbo") : wsTargetOwner))
        // CREATE SCHEMA without AUTHORIZATION gives the schema to dbo when dbo runs the script.
        p_oSQL.AddStatementAsBatch(u"ALTER AUTHORIZATION ON SCHEMA::" + AlwaysQuotedName(p_oSource, p_oSQLScripter) +
                                       u" TO " + p_oSQLScripter->QuotedObjectNameWide(wsSourceOwner.empty() ? WideString(u"dbo") : wsSourceOwner),
                                   sstAlter);
    PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, true, true, true);
}

void GetXmlSchemaCollTransformSQL(const TQVSQLBaseObject* p_oSource, const TQVSQLBaseObject* p_oTarget,
                                  TSQLScripter* p_oSQLScripter, bool& /*p_bRequiresObjectDrop*/,
                                  const TSourceTargetName& /*p_oNames*/, bool p_bDrop, bool p_bCreate,
                                  TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus) {
    CheckInput<TQVSQLXmlSchemaCollection>(p_oSource, p_oTarget, u"TDBXmlSchemaCollection");
    // An equivalent collection (equal as XML, or a name that differs in letter case only) is
    // the same collection on the server: it is never dropped and created again, which fails
    // while typed xml columns use it; only its extended properties are brought in line.
    const TItemEqualStatus kStatus =
        p_oSource && p_oTarget && p_kCompareStatus == iesEquivalent ? iesOnlyExtPropDiffer : p_kCompareStatus;
    TransformDropCreateKind(c_oXmlSchemaCollKind, p_oSource, p_oTarget, p_oSQLScripter, p_bDrop, p_bCreate, p_oSQL,
                            kStatus);
}

// ---- defaults -----------------------------------------------------------------------------

void GetDefaultDropBindingsSQL(const TQVSQLDefault* p_oDefault, TSQLScripter* p_oSQLScripter,
                               TQVSQLStatements& p_oSQL) {
    for (const auto& oRef : p_oDefault->TableRefs())
        p_oSQL.AddStatementAsBatch(u"EXEC sp_unbindefault " + DefaultBindingObject(*oRef, p_oSQLScripter),
                                   sstDropConstraints);
    for (const auto& oRef : p_oDefault->UDDTRefs())
        p_oSQL.AddStatementAsBatch(u"EXEC sp_unbindefault " + DefaultBindingObject(*oRef, p_oSQLScripter),
                                   sstDropConstraints);
}

void GetDefaultCreateBindingsSQL(const TQVSQLDefault* p_oDefault, TSQLScripter* p_oSQLScripter,
                                 TQVSQLStatements& p_oSQL) {
    const WideString wsDefault = p_oSQLScripter->QuotedTextWide(N(p_oDefault, p_oSQLScripter), true);
    for (const auto& oRef : p_oDefault->TableRefs())
        p_oSQL.AddStatementAsBatch(
            u"EXEC sp_bindefault " + wsDefault + u", " + DefaultBindingObject(*oRef, p_oSQLScripter), sstAddConstraints);
    for (const auto& oRef : p_oDefault->UDDTRefs())
        p_oSQL.AddStatementAsBatch(
            u"EXEC sp_bindefault " + wsDefault + u", " + DefaultBindingObject(*oRef, p_oSQLScripter), sstAddConstraints);
}

void GetDefaultTransformSQL(const TQVSQLDefault* p_oSource, const TQVSQLDefault* p_oTarget,
                            TSQLScripter* p_oSQLScripter, bool& p_bRequiresObjectDrop,
                            const TSourceTargetName& /*p_oNames*/, bool p_bDrop, bool p_bCreate, bool p_bAlter,
                            bool p_bBindings, bool p_bObject, TQVSQLStatements& p_oSQL,
                            TItemEqualStatus p_kCompareStatus) {
    p_oSQL.Clear();
    p_bRequiresObjectDrop = false;
    auto DropDefault = [&] { p_oSQL.AddStatementAsBatch(u"DROP DEFAULT " + N(p_oTarget, p_oSQLScripter), sstDropConstraints); };
    if (p_oSource == nullptr) {
        if (!p_bDrop) return;
        if (p_bObject) DropProperties(p_oTarget, p_oSQLScripter, p_oSQL);
        if (p_bBindings) GetDefaultDropBindingsSQL(p_oTarget, p_oSQLScripter, p_oSQL);
        if (p_bObject) DropDefault();
        return;
    }
    if (p_kCompareStatus == iesOnlyExtPropDiffer) {
        if (p_bObject) PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, p_bDrop, p_bCreate, p_bAlter);
        return;
    }
    if (p_bDrop && p_oTarget != nullptr) {
        if (p_bBindings) GetDefaultDropBindingsSQL(p_oTarget, p_oSQLScripter, p_oSQL);
        if (p_bObject) {
            DropProperties(p_oTarget, p_oSQLScripter, p_oSQL);
            DropDefault();
        }
    }
    if (!p_bCreate) return;
    if (p_bObject) {
        p_oSQL.AddStatementAsBatch(
            u"CREATE DEFAULT " + N(p_oSource, p_oSQLScripter) + u" AS " + p_oSource->DefaultValueAsEscaped(),
            sstAddConstraints);
        CreateProperties(p_oSource, p_oSQLScripter, p_oSQL);
    }
    if (p_bBindings) GetDefaultCreateBindingsSQL(p_oSource, p_oSQLScripter, p_oSQL);
}

// ---- rules --------------------------------------------------------------------------------

void GetRuleDropBindingsSQL(const TQVSQLRule* p_oRule, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    p_oSQL.Clear();
    for (const auto& oBinding : p_oRule->Bindings()) {
        p_oSQL.NewBatch();
        p_oSQL.AddStatement(
            u"EXEC sp_unbindrule " + p_oSQLScripter->QuotedTextWide(RuleBindingObject(*oBinding, p_oSQLScripter), true),
            sstDrop);
        p_oSQL.NewBatch();
    }
}

void GetRuleCreateBindingsSQL(const TQVSQLRule* p_oRule, TSQLScripter* p_oSQLScripter, TQVSQLStatements& p_oSQL) {
    const WideString wsRule = p_oSQLScripter->QuotedTextWide(N(p_oRule, p_oSQLScripter), true);
    for (const auto& oBinding : p_oRule->Bindings()) {
        p_oSQL.NewBatch();
        p_oSQL.AddStatement(u"EXEC sp_bindrule " + wsRule + u", " +
                                p_oSQLScripter->QuotedTextWide(RuleBindingObject(*oBinding, p_oSQLScripter), true),
                            sstCreate);
        p_oSQL.NewBatch();
    }
}

void GetRuleTransformSQL(const TQVSQLRule* p_oSource, const TQVSQLRule* p_oTarget, TSQLScripter* p_oSQLScripter,
                         bool& p_bRequiresObjectDrop, const TSourceTargetName& /*p_oNames*/, bool p_bDropBindings,
                         bool p_bCreateBindings, bool p_bDrop, bool p_bCreate, bool p_bAlter, TQVSQLStatements& p_oSQL,
                         TItemEqualStatus p_kCompareStatus) {
    p_oSQL.Clear();
    p_bRequiresObjectDrop = false;
    auto Unbind = [&](const TQVSQLRule* p_oRule) {
        TQVSQLStatements oUnbind;
        GetRuleDropBindingsSQL(p_oRule, p_oSQLScripter, oUnbind);
        p_oSQL.AddStatements(oUnbind);
    };
    auto DropRule = [&] {
        DropObject(p_oTarget, u"DROP RULE " + N(p_oTarget, p_oSQLScripter), p_oSQLScripter, p_oSQL);
    };
    if (p_oSource == nullptr) {
        if (p_bDropBindings) Unbind(p_oTarget);
        if (p_bDrop) DropRule();
        return;
    }
    if (p_kCompareStatus == iesOnlyExtPropDiffer) {
        PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, p_bDrop, p_bCreate, p_bAlter);
        return;
    }
    if (p_bDropBindings && p_oTarget != nullptr) Unbind(p_oTarget);
    // A definition that differs only in letter case keeps the rule; its bindings are still
    // renewed.
    if (p_oTarget == nullptr || !SameText(p_oSource->DefTextAsWideString(), p_oTarget->DefTextAsWideString())) {
        if (p_bDrop && p_oTarget != nullptr) DropRule();
        if (p_bCreate)
            CreateFromText(p_oSource, u"CREATE RULE " + N(p_oSource, p_oSQLScripter) + u" AS " + p_oSource->DefTextAsWideString(),
                           p_oSQLScripter, p_oSQL);
    }
    if (p_bCreateBindings) GetRuleCreateBindingsSQL(p_oSource, p_oSQLScripter, p_oSQL);
}

// ---- user types ---------------------------------------------------------------------------

namespace {

// sp_addtype makes only simple types, and only in dbo: it takes 'Sales.Code' for the name
// "Sales.Code" of a dbo type. Every other type is written as CREATE TYPE and dropped with
// DROP TYPE.
bool ScriptedBySpAddType(const TQVSQLUDDT& p_oType) {
    const TQVSQLObjectName* pName = p_oType.Name();
    return (p_oType.SubType() == ustSimple || p_oType.SubType() == ustNone) &&
           (pName->OwnerNameAsWideString().empty() || pName->IsOwnerDBO());
}

bool IsDigits(const WideString& p_wsText) {
    if (p_wsText.empty()) return false;
    for (char16_t c : p_wsText)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool IsPlainWord(const WideString& p_wsText) {
    if (p_wsText.empty()) return false;
    for (char16_t c : p_wsText)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

// The base type as stored ("nvarchar(15)", "decimal(19,4)", "integer"): a plain word stays as
// written (a synonym such as integer must not be bracketed), any other name is quoted; the
// arguments are kept only when they are numbers or MAX.
WideString BaseTypeSQLText(const WideString& p_wsTypeDef, TSQLScripter* p_oSQLScripter) {
    const size_t iOpen = p_wsTypeDef.find(u'(');
    const WideString wsBase = p_wsTypeDef.substr(0, iOpen);
    WideString wsText = IsPlainWord(wsBase) ? wsBase : p_oSQLScripter->QuotedObjectNameWide(wsBase);
    if (iOpen == WideString::npos) return wsText;
    // The parser keeps "(" first [, second] ")" without blanks.
    if (p_wsTypeDef.back() != u')') return wsText;
    const WideString wsArgs = p_wsTypeDef.substr(iOpen + 1, p_wsTypeDef.size() - iOpen - 2);
    const size_t iComma = wsArgs.find(u',');
    auto IsSize = [](const WideString& p_ws) { return SameText(p_ws, u"MAX") || IsDigits(p_ws); };
    const bool bSizes = iComma == WideString::npos
                            ? IsSize(wsArgs)
                            : IsSize(wsArgs.substr(0, iComma)) && IsSize(wsArgs.substr(iComma + 1));
    return bSizes ? wsText + p_wsTypeDef.substr(iOpen) : wsText;
}

WideString NullDefSQLText(const WideString& p_wsNullDef) {
    if (SameText(p_wsNullDef, u"NULL")) return u" NULL";
    if (SameText(p_wsNullDef, u"NOT NULL")) return u" NOT NULL";
    return WideString();
}

WideString CreateTypeSQL(const TQVSQLUDDT& p_oType, TSQLScripter* p_oSQLScripter, const TSourceTargetName& p_oNames) {
    const WideString wsHead = u"CREATE TYPE " + N(&p_oType, p_oSQLScripter);
    switch (p_oType.SubType()) {
        case ustTable:
            if (p_oType.Table() != nullptr)
                return wsHead + u" AS TABLE " + GetTableTypeBodySQL(p_oType.Table(), p_oSQLScripter, p_oNames) +
                       (p_oType.Table()->TableOptions().empty() ? WideString()
                                                                : u" WITH (" + p_oType.Table()->TableOptions() + u")");
            return wsHead + u" AS TABLE ()";
        case ustExternalName: {
            WideString wsName = p_oSQLScripter->QuotedObjectNameWide(p_oType.ExternalAssemblyName());
            if (!p_oType.ExternalClassName().empty())
                wsName += u"." + p_oSQLScripter->QuotedObjectNameWide(p_oType.ExternalClassName());
            return wsHead + u" EXTERNAL NAME " + wsName;
        }
        case ustSimple:
        case ustNone:
            break;
    }
    return wsHead + u" FROM " + BaseTypeSQLText(p_oType.TypeDef(), p_oSQLScripter) + NullDefSQLText(p_oType.NullDef());
}

}  // namespace

void GetUDTTransformSQL(const TQVSQLUDDT* p_oSource, const TQVSQLUDDT* p_oTarget, TSQLScripter* p_oSQLScripter,
                        bool& p_bRequiresObjectDrop, const TSourceTargetName& p_oNames, bool p_bDrop,
                        bool p_bCreate, bool p_bAlter, TQVSQLStatements& p_oSQL, TItemEqualStatus p_kCompareStatus) {
    p_oSQL.Clear();
    p_bRequiresObjectDrop = false;
    auto NameLiteral = [&](const TQVSQLUDDT* p_oType) {
        return p_oSQLScripter->QuotedTextWide(ObjectNameToDisplayTextOmitDbo(*p_oType->Name(), true), true);
    };
    auto DropType = [&] {
        DropObject(p_oTarget,
                   ScriptedBySpAddType(*p_oTarget) ? u"EXEC sp_droptype " + NameLiteral(p_oTarget)
                                                   : u"DROP TYPE " + N(p_oTarget, p_oSQLScripter),
                   p_oSQLScripter, p_oSQL);
    };
    if (p_oSource == nullptr) {
        if (p_bDrop) DropType();
        return;
    }
    if (p_kCompareStatus == iesOnlyExtPropDiffer) {
        PairProperties(p_oSource, p_oTarget, p_oSQLScripter, p_oSQL, p_bDrop, p_bCreate, p_bAlter);
        return;
    }
    if (p_bDrop && p_oTarget != nullptr) DropType();
    if (!p_bCreate) return;
    if (!ScriptedBySpAddType(*p_oSource)) {
        CreateFromText(p_oSource, CreateTypeSQL(*p_oSource, p_oSQLScripter, p_oNames), p_oSQLScripter, p_oSQL);
        return;
    }
    // The parser stores the type and null texts unquoted: their quotes are doubled here, once.
    CreateFromText(p_oSource,
                   u"EXEC sp_addtype " + NameLiteral(p_oSource) + u", " +
                       p_oSQLScripter->QuotedTextWide(p_oSource->TypeDef(), true) + u", " +
                       p_oSQLScripter->QuotedTextWide(p_oSource->NullDef(), true),
                   p_oSQLScripter, p_oSQL);
}

// ---- wrappers -----------------------------------------------------------------------------

#define QV_WRAP(Name, Type, Worker, ...)                                                                   \
    QV_TRANSFORM_WRAPPER(Name, Type) {                                                                     \
        Worker(p_oSource, p_oTarget, p_oSQLScripter, p_bRequiresObjectDrop, p_oNames, __VA_ARGS__, p_oSQL, \
               p_kCompareStatus);                                                                          \
    }

QV_WRAP(GetFunctionFullTransformSQL, TQVSQLBaseObject, GetFunctionTransformSQL, true, true, true)
QV_WRAP(GetFunctionDropSQL, TQVSQLBaseObject, GetFunctionTransformSQL, true, false, false)
QV_WRAP(GetFunctionCreateSQL, TQVSQLBaseObject, GetFunctionTransformSQL, false, true, false)
QV_WRAP(GetFunctionAlterSQL, TQVSQLBaseObject, GetFunctionTransformSQL, false, false, true)
QV_WRAP(GetTriggerFullTransformSQL, TQVSQLBaseObject, GetTriggerTransformSQL, true, true)
QV_WRAP(GetTriggerDropSQL, TQVSQLBaseObject, GetTriggerTransformSQL, true, false)
QV_WRAP(GetTriggerCreateSQL, TQVSQLBaseObject, GetTriggerTransformSQL, false, true)
QV_WRAP(GetDefaultDropBindingsPhaseSQL, TQVSQLDefault, GetDefaultTransformSQL, true, false, false, true, false)
QV_WRAP(GetDefaultCreateBindingsPhaseSQL, TQVSQLDefault, GetDefaultTransformSQL, false, true, false, true, false)
QV_WRAP(GetDefaultDropSQL, TQVSQLDefault, GetDefaultTransformSQL, true, false, false, false, true)
QV_WRAP(GetDefaultCreateSQL, TQVSQLDefault, GetDefaultTransformSQL, false, true, false, false, true)
QV_WRAP(GetDefaultAlterSQL, TQVSQLDefault, GetDefaultTransformSQL, false, false, true, false, true)
QV_WRAP(GetDefaultFullTransformSQL, TQVSQLDefault, GetDefaultTransformSQL, true, true, true, true, true)
QV_WRAP(GetRuleDropBindingsPhaseSQL, TQVSQLRule, GetRuleTransformSQL, true, false, false, false, false)
QV_WRAP(GetRuleCreateBindingsPhaseSQL, TQVSQLRule, GetRuleTransformSQL, false, true, false, false, false)
QV_WRAP(GetRuleDropSQL, TQVSQLRule, GetRuleTransformSQL, false, false, true, false, false)
QV_WRAP(GetRuleCreateSQL, TQVSQLRule, GetRuleTransformSQL, false, false, false, true, false)
QV_WRAP(GetRuleAlterSQL, TQVSQLRule, GetRuleTransformSQL, false, false, false, false, true)
QV_WRAP(GetRuleFullTransformSQL, TQVSQLRule, GetRuleTransformSQL, true, true, true, true, true)
QV_WRAP(GetUDTDropSQL, TQVSQLUDDT, GetUDTTransformSQL, true, false, false)
QV_WRAP(GetUDTCreateSQL, TQVSQLUDDT, GetUDTTransformSQL, false, true, false)
QV_WRAP(GetUDTAlterSQL, TQVSQLUDDT, GetUDTTransformSQL, false, false, true)
QV_WRAP(GetUDTFullTransformSQL, TQVSQLUDDT, GetUDTTransformSQL, true, true, true)
QV_WRAP(GetSchemaFullTransformSQL, TQVSQLBaseObject, GetSchemaTransformSQL, true, true)
QV_WRAP(GetSchemaDropSQL, TQVSQLBaseObject, GetSchemaTransformSQL, true, false)
QV_WRAP(GetSchemaCreateSQL, TQVSQLBaseObject, GetSchemaTransformSQL, false, true)
QV_WRAP(GetXmlSchemaCollFullTransformSQL, TQVSQLBaseObject, GetXmlSchemaCollTransformSQL, true, true)
QV_WRAP(GetXmlSchemaCollDropSQL, TQVSQLBaseObject, GetXmlSchemaCollTransformSQL, true, false)
QV_WRAP(GetXmlSchemaCollCreateSQL, TQVSQLBaseObject, GetXmlSchemaCollTransformSQL, false, true)

#undef QV_WRAP

}  // namespace qv
