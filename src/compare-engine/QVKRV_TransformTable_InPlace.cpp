// The table change in place: ALTER TABLE statements against the existing table, collected as
// drops (D), additions (A) and updates (U) and written in that order.
#include "QVKRV_TransformTable.h"

#include <unordered_map>
#include <unordered_set>

#include "QVKRV_ConstraintComparer.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_ExtendedProperties.h"
#include "QVKR_VariantCompare.h"
#include "QVKestrovaGeneral.h"

namespace qv {

namespace {

using transform_table::AddConstraintCreateSQL;
using transform_table::AddConstraintDropSQL;
using transform_table::FullTextIndexOf;

struct TAlterContext {
    const TQVSQLTable* m_oSource;
    const TQVSQLTable* m_oTarget;
    TSQLScripter* m_oSQLScripter;
    const TTableKeyIndex* m_oTargetKeys;
    const TTableKeyIndex* m_oSourceKeys;
    const TSourceTargetName& m_oNames;
    TDroppedKeyList* m_oDroppedKeys;
    WideString m_wsTable;  // Q: the quoted table name
    TQVSQLStatements m_oDrops;
    TQVSQLStatements m_oAdds;
    TQVSQLStatements m_oUpdates;
    // A constraint or default is dropped and added again: the change runs as one unit.
    bool m_bReAdded = false;
    // The names (folded) of the target's constraints and indexes the change drops: their
    // extended properties go with them.
    std::unordered_set<WideString> m_oDroppedNames{};
};

WideString QuotedColumn(const TAlterContext& p_oCtx, const TQVSQLField& p_oField) {
    return p_oCtx.m_oSQLScripter->QuotedObjectNameWide(p_oField.NameAsWideString());
}

void AddAsBatch(TQVSQLStatements& p_oSQL, const TQVSQLSimpleStatements& p_oStatements) {
    p_oSQL.NewBatch();
    p_oSQL.AddStatements(p_oStatements);
    p_oSQL.NewBatch();
}

void GetAddColumnSQL(TAlterContext& p_oCtx, const TQVSQLField& p_oField) {
    TQVSQLStatements& l_oAdds = p_oCtx.m_oAdds;
    l_oAdds.NewBatch();
    l_oAdds.AddStatement(u"ALTER TABLE " + p_oCtx.m_wsTable + u" ADD " +
                             GetColumnDefinitionSQL(&p_oField, p_oCtx.m_oSQLScripter, true),
                         sstAlterAppend);
    l_oAdds.NewBatch();
    GetExtendedPropertiesTransformSQL(&p_oField, nullptr, l_oAdds, p_oCtx.m_oSQLScripter, true, true, true);
    if (!p_oField.UnnamedDefault() && p_oField.DefaultValue().VarType() != varNull) {
        l_oAdds.NewBatch();
        l_oAdds.AddStatement(
            u"ALTER TABLE " + p_oCtx.m_wsTable + u" ADD CONSTRAINT " +
                p_oCtx.m_oSQLScripter->QuotedObjectNameWide(p_oField.DefaultNameAsWideString()) + u" DEFAULT " +
                DefaultValueToSQLText(p_oCtx.m_oSQLScripter, p_oField.DefaultValue()) + u" FOR " +
                QuotedColumn(p_oCtx, p_oField),
            sstAddConstraints);
    }
    l_oAdds.NewBatch();
}

WideString DropUnnamedDefaultSQL(const TAlterContext& p_oCtx, const TQVSQLField& p_oField) {
    return transform_table::DropUnnamedDefaultSQL(p_oCtx.m_wsTable, p_oField, p_oCtx.m_oSQLScripter);
}

// The drops, adds and updates that make the target's properties the source's.
void GetPropertyChangesSQL(TAlterContext& p_oCtx, const TQVSQLExtendedPropertyList& p_oSource,
                           const TQVSQLExtendedPropertyList& p_oTarget) {
    TQVSQLStatements l_oCreate, l_oAlter, l_oDrop;
    GetPropertyListChanges(p_oSource, p_oTarget, l_oCreate, l_oAlter, l_oDrop, p_oCtx.m_oSQLScripter);
    p_oCtx.m_oDrops.AddStatements(l_oDrop);
    p_oCtx.m_oAdds.AddStatements(l_oCreate);
    p_oCtx.m_oUpdates.AddStatements(l_oAlter);
}

// The table's own properties, those of its keys, checks and indexes among them (the reader
// keeps these with the table). A constraint or index the change drops takes its properties
// with it: those of the target are no longer there, and the source's are added again.
void GetTablePropertyChangesSQL(TAlterContext& p_oCtx) {
    TQVSQLExtendedPropertyList l_oStanding;
    for (const auto& l_oProperty : p_oCtx.m_oTarget->PropertyList()) {
        const WideString l_wsLevel = LowerCase(l_oProperty->Level2TypeAsString());
        if ((l_wsLevel == u"constraint" || l_wsLevel == u"index") &&
            p_oCtx.m_oDroppedNames.count(LowerCase(l_oProperty->Level2NameAsString())) > 0)
            continue;
        l_oStanding.push_back(l_oProperty->CopyCreate());
    }
    GetPropertyChangesSQL(p_oCtx, p_oCtx.m_oSource->PropertyList(), l_oStanding);
}

void GetAlterColumnSQL(TAlterContext& p_oCtx, const TQVSQLField& p_oSource, const TQVSQLField& p_oTarget) {
    // Only a column of a system-versioned table reaches here changed (the server carries
    // ALTER COLUMN to the history table); every other such change rebuilds the table.
    if (transform_table::ColumnChanged(p_oSource, p_oTarget))
        p_oCtx.m_oAdds.AddStatementAsBatch(u"ALTER TABLE " + p_oCtx.m_wsTable + u" ALTER COLUMN " +
                                               GetColumnDefinitionSQL(&p_oSource, p_oCtx.m_oSQLScripter, false),
                                           sstAlter);
    GetPropertyChangesSQL(p_oCtx, p_oSource.PropertyList(), p_oTarget.PropertyList());

    const bool l_bSourceHasDefault = p_oSource.DefaultValue().VarType() != varNull;
    const bool l_bTargetHasDefault = p_oTarget.DefaultValue().VarType() != varNull;
    if (!VariantsEqual(p_oSource.DefaultValue(), p_oTarget.DefaultValue()) ||
        p_oSource.DefaultNameAsWideString() != p_oTarget.DefaultNameAsWideString()) {
        if (l_bTargetHasDefault && !p_oTarget.UnnamedDefault())
            p_oCtx.m_oDrops.AddStatementAsBatch(
                u"ALTER TABLE " + p_oCtx.m_wsTable + u" DROP CONSTRAINT " +
                    p_oCtx.m_oSQLScripter->QuotedObjectNameWide(p_oTarget.DefaultNameAsWideString()),
                sstDropConstraints);
        else if (l_bTargetHasDefault && l_bSourceHasDefault)
            // A column holds one default at most: the old unnamed one must go before the new one.
            p_oCtx.m_oDrops.AddStatementAsBatch(DropUnnamedDefaultSQL(p_oCtx, p_oTarget), sstDropConstraints);
        if (l_bSourceHasDefault) {
            p_oCtx.m_bReAdded = p_oCtx.m_bReAdded || l_bTargetHasDefault;
            const WideString l_wsValue = DefaultValueToSQLText(p_oCtx.m_oSQLScripter, p_oSource.DefaultValue());
            if (p_oSource.UnnamedDefault())
                p_oCtx.m_oAdds.AddStatementAsBatch(u"ALTER TABLE " + p_oCtx.m_wsTable + u" ADD DEFAULT (" + l_wsValue +
                                                       u") FOR " + QuotedColumn(p_oCtx, p_oSource),
                                                   sstAddConstraints);
            else
                p_oCtx.m_oAdds.AddStatementAsBatch(
                    u"ALTER TABLE " + p_oCtx.m_wsTable + u" ADD CONSTRAINT " +
                        p_oCtx.m_oSQLScripter->QuotedObjectNameWide(p_oSource.DefaultNameAsWideString()) +
                        u" DEFAULT " + l_wsValue + u" FOR " + QuotedColumn(p_oCtx, p_oSource),
                    sstAddConstraints);
        }
    }
    if (p_oSource.RowGuidCol() && !p_oTarget.RowGuidCol())
        p_oCtx.m_oAdds.AddStatementAsBatch(u"ALTER TABLE " + p_oCtx.m_wsTable + u" ALTER COLUMN " +
                                               QuotedColumn(p_oCtx, p_oSource) + u" ADD ROWGUIDCOL",
                                           sstAddConstraints);
    else if (!p_oSource.RowGuidCol() && p_oTarget.RowGuidCol())
        p_oCtx.m_oAdds.AddStatementAsBatch(u"ALTER TABLE " + p_oCtx.m_wsTable + u" ALTER COLUMN " +
                                               QuotedColumn(p_oCtx, p_oSource) + u" DROP ROWGUIDCOL",
                                           sstDropConstraints);
}

void GetAlterColumnsSQL(TAlterContext& p_oCtx) {
    for (const auto& l_oField : p_oCtx.m_oSource->Fields()) {
        const TQVSQLField* l_oTargetField = p_oCtx.m_oTarget->GetFieldByNameWide(l_oField->NameAsWideString());
        if (l_oTargetField == nullptr)
            GetAddColumnSQL(p_oCtx, *l_oField);
        else
            GetAlterColumnSQL(p_oCtx, *l_oField, *l_oTargetField);
    }
}

bool IsKeyOrIndex(const TQVSQLConstraint& p_oConstraint) {
    return p_oConstraint.ConstraintType() == dbctPrimaryKey || p_oConstraint.ConstraintType() == dbctUnique ||
           p_oConstraint.ConstraintType() == dbctIndex;
}

void AddDrop(TAlterContext& p_oCtx, const TQVSQLConstraint* p_oConstraint, const TQVSQLTable* p_oTable) {
    p_oCtx.m_oDroppedNames.insert(LowerCase(p_oConstraint->NameAsWideString()));
    TQVSQLSimpleStatements l_oSQL;
    AddConstraintDropSQL(p_oConstraint, p_oTable, p_oCtx.m_oSQLScripter, l_oSQL);
    AddAsBatch(p_oCtx.m_oDrops, l_oSQL);
}

void AddCreate(TAlterContext& p_oCtx, const TQVSQLConstraint* p_oConstraint) {
    TQVSQLSimpleStatements l_oSQL;
    AddConstraintCreateSQL(p_oConstraint, p_oCtx.m_oSource, p_oCtx.m_oSQLScripter, l_oSQL, p_oCtx.m_oNames);
    AddAsBatch(p_oCtx.m_oAdds, l_oSQL);
}

// The first constraint of each name (exactly as written), as GetConstraintByNameWide finds
// it, looked up in constant time: a table of many constraints is altered in linear time.
class TConstraintsByName {
public:
    explicit TConstraintsByName(const TQVSQLTable& p_oTable) {
        for (const auto& l_oConstraint : p_oTable.Constraints())
            m_oByName.emplace(l_oConstraint->NameAsWideString(), l_oConstraint.get());
    }
    const TQVSQLConstraint* Find(const WideString& p_wsName) const {
        const auto l_it = m_oByName.find(p_wsName);
        return l_it == m_oByName.end() ? nullptr : l_it->second;
    }

private:
    std::unordered_map<WideString, const TQVSQLConstraint*> m_oByName;
};

// The names (ignoring case) of the keys of a key list that belong to one table, as
// IsConstraintInKeyList asks for them one by one.
class TKeyNamesOfTable {
public:
    TKeyNamesOfTable(const TTableKeyIndex* p_oKeys, const TQVSQLTable* p_oTable) {
        if (p_oKeys == nullptr)
            return;
        for (const TQVSQLConstraint* l_oKey : p_oKeys->KeysOf(p_oTable))
            m_oNames.insert(Folded(l_oKey->NameAsWideString()));
    }
    bool Holds(const WideString& p_wsName) const { return !m_oNames.empty() && m_oNames.count(Folded(p_wsName)) > 0; }

private:
    static WideString Folded(WideString p_ws) {
        for (char16_t& c : p_ws)
            c = FoldCaseChar(c);
        return p_ws;
    }
    std::unordered_set<WideString> m_oNames;
};

// A FOREIGN KEY or CHECK switched off or on as the source has it: switched on, the rows are
// checked only when the source's constraint is trusted.
void AddStateChange(TAlterContext& p_oCtx, const TQVSQLConstraint& p_oConstraint) {
    const WideString l_wsVerb = p_oConstraint.Disabled()  ? u" NOCHECK"
                                : p_oConstraint.NoCheck() ? u" CHECK"
                                                          : u" WITH CHECK CHECK";
    p_oCtx.m_oUpdates.AddStatementAsBatch(
        u"ALTER TABLE " + p_oCtx.m_wsTable + l_wsVerb + u" CONSTRAINT " +
            p_oCtx.m_oSQLScripter->QuotedObjectNameWide(p_oConstraint.NameAsWideString()),
        sstAlter);
}

void GetAlterConstraintsSQL(TAlterContext& p_oCtx) {
    const TConstraintsByName l_oTargetConstraints(*p_oCtx.m_oTarget);
    const TKeyNamesOfTable l_oTargetKeys(p_oCtx.m_oTargetKeys, p_oCtx.m_oTarget);
    const TKeyNamesOfTable l_oSourceKeys(p_oCtx.m_oSourceKeys, p_oCtx.m_oTarget);
    for (const auto& l_oConstraint : p_oCtx.m_oSource->Constraints()) {
        const WideString& l_wsName = l_oConstraint->NameAsWideString();
        const TQVSQLConstraint* l_oTargetConstraint = l_oTargetConstraints.Find(l_wsName);
        if (l_oTargetConstraint != nullptr) {
            WideString l_wsText, l_wsError;
            bool l_bError = false;
            const TQVCompareOptions& l_oOptions = p_oCtx.m_oNames.Options();
            // The state alone is switched where the constraint stands.
            const TItemEqualStatus l_kStatus =
                CompareConstraint(l_oConstraint.get(), l_oTargetConstraint, l_wsText, p_oCtx.m_oNames,
                                  l_oOptions.m_bTreatCCAsEqual, l_oOptions.m_bParseCheckConstraints, l_bError,
                                  l_wsError, false);
            if (l_kStatus == iesEqual) {
                if (ConstraintStateDiffers(l_oConstraint.get(), l_oTargetConstraint))
                    AddStateChange(p_oCtx, *l_oConstraint);
                continue;
            }
            if (l_bError)
                throw EQVKestrovaGeneral(u"GetTableTransformAlterSQL: Unable to compare constraints, \"" + l_wsError +
                                         u"\"");
            if (!l_oTargetKeys.Holds(l_wsName)) {
                if (IsKeyOrIndex(*l_oConstraint) && p_oCtx.m_oDroppedKeys != nullptr)
                    p_oCtx.m_oDroppedKeys->push_back(l_oConstraint.get());
                // The target's constraint is the one that stands: a key the script left
                // unnamed is found by its own columns.
                AddDrop(p_oCtx, l_oTargetConstraint, p_oCtx.m_oSource);
            }
        }
        if (!l_oSourceKeys.Holds(l_wsName)) {
            p_oCtx.m_bReAdded = p_oCtx.m_bReAdded || l_oTargetConstraint != nullptr;
            AddCreate(p_oCtx, l_oConstraint.get());
        }
    }
}

void GetDropRemovedConstraintsSQL(TAlterContext& p_oCtx) {
    const TConstraintsByName l_oSourceConstraints(*p_oCtx.m_oSource);
    const TKeyNamesOfTable l_oTargetKeys(p_oCtx.m_oTargetKeys, p_oCtx.m_oTarget);
    for (const auto& l_oConstraint : p_oCtx.m_oTarget->Constraints()) {
        if (l_oSourceConstraints.Find(l_oConstraint->NameAsWideString()) != nullptr ||
            l_oTargetKeys.Holds(l_oConstraint->NameAsWideString()))
            continue;
        AddDrop(p_oCtx, l_oConstraint.get(), p_oCtx.m_oTarget);
    }
}

// The statements of p_oFrom, batch by batch, each run only while the change's transaction
// is open (a block, so that DECLARE and the statements after it stay together); comments
// stay as they are.
void AddWhileOpen(TQVSQLStatements& p_oInto, const TQVSQLStatements& p_oFrom) {
    for (int b = 0; b < p_oFrom.BatchCount(); ++b) {
        const TQVSQLBatch& l_oBatch = p_oFrom.GetBatch(b);
        WideString l_wsBlock;
        TQVSQLStatementType l_kType = sstAlter;
        p_oInto.NewBatch();
        for (int i = l_oBatch.FirstStatementIndex(); i <= l_oBatch.LastStatementIndex(); ++i) {
            const TQVSQLStatementType l_kOne = p_oFrom.ItemInfo(i)->StatementType();
            if (l_kOne == sstComments) {
                p_oInto.AddStatementOf(p_oFrom, i);
                continue;
            }
            if (l_wsBlock.empty())
                l_kType = l_kOne;
            l_wsBlock += (l_wsBlock.empty() ? u"" : u"\r\n") + p_oFrom.Items(i);
        }
        if (!l_wsBlock.empty())
            p_oInto.AddStatement(u"IF @@TRANCOUNT > 0\r\nBEGIN\r\n" + l_wsBlock + u"\r\nEND", l_kType);
        p_oInto.NewBatch();
    }
}

}  // namespace

namespace transform_table {

WideString DropUnnamedDefaultSQL(const WideString& p_wsQuotedTable, const TQVSQLField& p_oField,
                                 TSQLScripter* p_oSQLScripter) {
    const WideString l_wsTableLiteral = p_oSQLScripter->QuotedTextWide(p_wsQuotedTable, true);
    const WideString l_wsColumnLiteral = p_oSQLScripter->QuotedTextWide(p_oField.NameAsWideString(), true);
    const WideString l_wsDrop = u"ALTER TABLE " + p_wsQuotedTable + u" DROP CONSTRAINT ";
    // EXECUTE takes string literals and variables joined by "+", no function call: the
    // statement is put together in a variable first.
    return u"DECLARE @qv_default sysname, @qv_sql nvarchar(4000)\r\n"
           u"SELECT @qv_default = o.name FROM sysobjects o JOIN syscolumns c ON c.cdefault = o.id "
           u"WHERE c.id = object_id(" +
           l_wsTableLiteral + u") AND c.name = " + l_wsColumnLiteral +
           u"\r\n"
           u"IF @qv_default IS NOT NULL\r\nBEGIN\r\n"
           u"    SET @qv_sql = " +
           p_oSQLScripter->QuotedUnicodeText(l_wsDrop, true) +
           u" + QUOTENAME(@qv_default)\r\n"
           u"    EXEC(@qv_sql)\r\nEND";
}

}  // namespace transform_table

void GetTableTransformAlterSQL(const TQVSQLTable* p_oSource, const TQVSQLTable* p_oTarget,
                               TSQLScripter* p_oSQLScripter, const TTableKeyIndex* p_oTargetKeys,
                               const TTableKeyIndex* p_oSourceKeys, const TSourceTargetName& p_oNames,
                               TDroppedKeyList* p_oDroppedKeys, TQVSQLStatements& p_oSQL) {
    p_oSQL.Clear();
    TAlterContext l_oCtx{p_oSource, p_oTarget, p_oSQLScripter, p_oTargetKeys, p_oSourceKeys, p_oNames, p_oDroppedKeys, ObjectNameToQuotedText(*p_oSource->Name(), p_oSQLScripter), {}, {}, {}};
    GetAlterColumnsSQL(l_oCtx);
    GetAlterConstraintsSQL(l_oCtx);
    GetDropRemovedConstraintsSQL(l_oCtx);
    GetTablePropertyChangesSQL(l_oCtx);

    const TQVSQLFullTextIndex* l_oSourceIndex = FullTextIndexOf(p_oSource);
    const TQVSQLFullTextIndex* l_oTargetIndex = FullTextIndexOf(p_oTarget);
    TQVSQLSimpleStatements l_oFullTextDrop, l_oFullTextCreate;
    if (l_oTargetIndex != nullptr)
        GetFullTextIndexDropSQL(l_oTargetIndex, p_oTarget, p_oSQLScripter, l_oFullTextDrop);
    if (l_oSourceIndex != nullptr)
        GetFullTextIndexCreateSQL(l_oSourceIndex, p_oSource, p_oSQLScripter, l_oFullTextCreate);
    // A memory-optimised table takes no DDL inside a user transaction (the server refuses it,
    // error 12331): its steps stand alone, each ALTER TABLE whole or not at all.
    if (l_oCtx.m_bReAdded && !p_oSource->MemoryOptimized() && !p_oTarget->MemoryOptimized()) {
        // A constraint dropped and added again: both in one transaction, so that an ADD the
        // rows refuse rolls the drop back and the table keeps its constraint. SET XACT_ABORT
        // makes any error roll the whole change back; each step runs only while the
        // transaction is open. Full-text indexes take no user transaction: theirs stand
        // before and after it.
        p_oSQL.AddStatements(l_oFullTextDrop);
        p_oSQL.NewBatch();
        p_oSQL.AddStatement(u"SET XACT_ABORT ON", sstInstructions);
        p_oSQL.AddStatement(u"BEGIN TRANSACTION", sstTransferSetup);
        p_oSQL.NewBatch();
        for (const TQVSQLStatements* l_oPart : {&l_oCtx.m_oDrops, &l_oCtx.m_oAdds, &l_oCtx.m_oUpdates})
            AddWhileOpen(p_oSQL, *l_oPart);
        p_oSQL.NewBatch();
        p_oSQL.AddStatement(u"IF @@TRANCOUNT > 0 COMMIT TRANSACTION", sstTransferCleanup);
        p_oSQL.AddStatement(u"SET XACT_ABORT OFF", sstInstructions);
        p_oSQL.NewBatch();
        AddAsBatch(p_oSQL, l_oFullTextCreate);
        // Whatever orders a script by its groups moves the change whole.
        p_oSQL.MakeOneBatchGroup();
        return;
    }
    // The full-text index goes first of all: the key index it uses may be dropped below.
    if (!l_oFullTextDrop.IsEmpty())
        l_oCtx.m_oDrops.AddStatementsFirst(l_oFullTextDrop);
    if (!l_oFullTextCreate.IsEmpty())
        AddAsBatch(l_oTargetIndex != nullptr ? l_oCtx.m_oUpdates : l_oCtx.m_oAdds, l_oFullTextCreate);
    p_oSQL.AddStatements(l_oCtx.m_oDrops);
    p_oSQL.AddStatements(l_oCtx.m_oAdds);
    p_oSQL.AddStatements(l_oCtx.m_oUpdates);
}

}  // namespace qv
