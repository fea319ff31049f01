// Script operations: defaults, texts, deep copies and the display texts of their enumerations.
#include <gtest/gtest.h>

#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"

namespace qv {
namespace {

// Sets up script operations and their parts in memory and reads them back, either directly or from
// what CopyCreate returns. An operation owns its texts, set options and object name, which are
// copied with it, while the scripted object is a plain pointer that is shared and never freed by
// the operation. The remaining tests turn enumeration values into display texts, where a value
// without a text of its own gives a fixed placeholder.
TEST(ScriptOperation, NewOperationIsUnknownAndEmpty) {
    TScriptOperation oOp;
    EXPECT_EQ(oOp.StartLine(), -1);
    EXPECT_EQ(oOp.EndLine(), -1);
    EXPECT_EQ(oOp.ID(), -1);
    EXPECT_EQ(oOp.OperationType(), soUnknown);
    EXPECT_EQ(oOp.OperationTargetType(), sotUnknown);
    EXPECT_EQ(oOp.DroppedStatus(), dstUndefined);
    EXPECT_FALSE(oOp.SystemObject());
    EXPECT_FALSE(oOp.ContainsUnicodeChars());
    ASSERT_NE(oOp.SQLObjectName(), nullptr);
    EXPECT_EQ(oOp.SQLObjectName()->AsFullObjectNameWide(), u"dbo.");
    EXPECT_EQ(oOp.SQLText()->GetTextWide(), u"");
    EXPECT_EQ(oOp.SupplText()->GetTextWide(), u"");
    EXPECT_FALSE(oOp.SetOptions()->QuotedIdentifiers());
    EXPECT_EQ(oOp.ScriptedObjectRef(), nullptr);
}

TEST(SQLText, AddLineWideAlwaysPutsTheBreakFirst) {
    TSQLText oText;
    oText.AddLineWide(u"A");
    // Even an empty text gets the break, so the first line added never starts the text. The
    // supplementary text in the copy test begins with a break for this reason.
    EXPECT_EQ(oText.GetTextWide(), u"\r\nA");
    oText.AddLineWide(u"B");
    EXPECT_EQ(oText.GetTextWide(), u"\r\nA\r\nB");
}

TEST(ScriptOperation, CopyIsDeepButSharesTheScriptedObject) {
    TQVSQLTable oTable;
    TScriptOperation oOp;
    // Each value set here differs from what a new operation has, such as 3 against -1 or sales
    // against dbo. A member forgotten by the copy would therefore show its default and fail.
    oOp.SetOperationType(soCreate);
    oOp.SetOperationTargetType(sotTable);
    oOp.SetDroppedStatus(dstNotDropped);
    oOp.SetSystemObject(true);
    oOp.SetStartLine(3);
    oOp.SetEndLine(9);
    oOp.SetID(7);
    oOp.SetContainsUnicodeChars(true);
    oOp.SetSQLText(std::make_unique<TSQLText>(u"CREATE TABLE T (a int)"));
    oOp.GetSupplText()->AddLineWide(u"CREATE INDEX ix ON T (a)");
    oOp.SetOptions()->SetQuotedIdentifiers(true);
    auto oName = std::make_unique<TQVSQLObjectName>(u"T");
    oName->SetOwnerNameAsWideString(u"sales");
    oOp.SetObjectName(std::move(oName));
    oOp.SetScriptedObjectRef(&oTable);

    std::unique_ptr<TScriptOperation> oCopy = oOp.CopyCreate();
    EXPECT_EQ(oCopy->OperationType(), soCreate);
    EXPECT_EQ(oCopy->OperationTargetType(), sotTable);
    EXPECT_EQ(oCopy->DroppedStatus(), dstNotDropped);
    EXPECT_TRUE(oCopy->SystemObject());
    EXPECT_EQ(oCopy->StartLine(), 3);
    EXPECT_EQ(oCopy->EndLine(), 9);
    EXPECT_EQ(oCopy->ID(), 7);
    EXPECT_TRUE(oCopy->ContainsUnicodeChars());
    EXPECT_EQ(oCopy->SQLObjectName()->AsFullObjectNameWide(), u"sales.T");
    // The copy refers to the very same table, so the table must outlive both operations.
    EXPECT_EQ(oCopy->ScriptedObjectRef(), &oTable);

    // Texts, options and name are separate objects.
    EXPECT_NE(oCopy->SQLText(), oOp.SQLText());
    EXPECT_NE(oCopy->SQLObjectName(), oOp.SQLObjectName());
    // Changing the copy and then reading the original also covers the supplementary text and the
    // options, whose pointers are not compared above.
    oCopy->SQLText()->SetTextWide(u"changed");
    oCopy->SupplText()->AddLineWide(u"more");
    oCopy->SetOptions()->SetQuotedIdentifiers(false);
    EXPECT_EQ(oOp.SQLText()->GetTextWide(), u"CREATE TABLE T (a int)");
    EXPECT_EQ(oOp.SupplText()->GetTextWide(), u"\r\nCREATE INDEX ix ON T (a)");
    EXPECT_TRUE(oOp.SetOptions()->QuotedIdentifiers());
}

// The three settings share one byte: setting one, in any order and to either value, leaves
// the others as they were.
TEST(SQLSetOptions, EachSettingKeepsItsOwnValue) {
    struct TCase {
        bool bQuoted;
        // An empty optional means that the script stated nothing, which must stay distinct from a
        // stated false.
        std::optional<bool> oStatedQuoted, oStatedAnsiNulls;
    };
    const TCase aCases[] = {
        {false, std::nullopt, std::nullopt},
        {true, std::nullopt, std::nullopt},
        {false, true, std::nullopt},
        {false, false, std::nullopt},
        {true, std::nullopt, false},
        {false, std::nullopt, true},
        {true, false, true},
        {false, true, false},
        {true, true, true},
    };
    for (const TCase& c : aCases) {
        // Runs each case with the quoted identifiers set first and then set last, since either
        // order could disturb the other two values.
        for (bool bSettingsFirst : {false, true}) {
            TSQLSetOptions oOptions;
            if (!bSettingsFirst) oOptions.SetQuotedIdentifiers(c.bQuoted);
            // The opposite value is stored first, so the later call has to overwrite it. For a
            // stated false this means true must be cleared again, which fails if the setter can
            // only add bits.
            if (c.oStatedAnsiNulls) oOptions.SetStatedAnsiNulls(!*c.oStatedAnsiNulls);
            if (c.oStatedQuoted) oOptions.SetStatedQuotedIdentifier(*c.oStatedQuoted);
            if (c.oStatedAnsiNulls) oOptions.SetStatedAnsiNulls(*c.oStatedAnsiNulls);
            if (bSettingsFirst) oOptions.SetQuotedIdentifiers(c.bQuoted);
            // The copy goes through the same checks, so an unstated setting must remain unstated
            // in it.
            const std::unique_ptr<TSQLSetOptions> oCopy = oOptions.CopyCreate();
            for (const TSQLSetOptions* p : {&oOptions, oCopy.get()}) {
                EXPECT_EQ(p->QuotedIdentifiers(), c.bQuoted);
                EXPECT_EQ(p->StatedQuotedIdentifier(), c.oStatedQuoted);
                EXPECT_EQ(p->StatedAnsiNulls(), c.oStatedAnsiNulls);
            }
        }
    }
}

TEST(ScriptOperation, CopyOfAnOperationWithoutNameHasNoName) {
    TScriptOperation oOp;
    // A null name is kept as null, and the copy must neither dereference it nor replace it with
    // the dbo name a new operation starts with.
    oOp.SetObjectName(nullptr);
    EXPECT_EQ(oOp.CopyCreate()->SQLObjectName(), nullptr);
}

TEST(ScriptOperation, DestroyingLeavesTheScriptedObjectAlone) {
    auto oTable = std::make_unique<TQVSQLTable>();
    oTable->SetName(std::make_unique<TQVSQLObjectName>(u"T"));
    {
        // The inner block ends the operation's life before the table is read again.
        TScriptOperation oOp;
        oOp.SetScriptedObjectRef(oTable.get());
    }
    EXPECT_EQ(oTable->Name()->ObjectNameAsWideString(), u"T");  // still alive (ASan would object)
}

TEST(ScriptOperation, NullTextBecomesEmptyText) {
    TScriptOperation oOp;
    // Null is replaced by an empty text object, unlike a null name, so code may use SQLText and
    // SupplText without a null check.
    oOp.SetSQLText(nullptr);
    oOp.SetSupplText(nullptr);
    ASSERT_NE(oOp.SQLText(), nullptr);
    ASSERT_NE(oOp.SupplText(), nullptr);
    EXPECT_EQ(oOp.SQLText()->GetTextWide(), u"");
}

TEST(ScriptOperationTexts, OperationTypes) {
    struct Row {
        TScriptOperationType m_kType;
        const char16_t* m_wsGrid;
        const char16_t* m_wsWide;
    };
    // soDropAndCreate has no text of its own and gives a question mark in both forms, just like
    // the cast value 9.
    const Row aRows[] = {
        {soDrop, u"Drop", u"Drop"},
        {soCreate, u"Create", u"Create"},
        {soDropAndCreate, u"?", u"?"},
        {soUnknown, u"?", u"Unknown"},  // the grid shows "?", difference texts "Unknown"
        {static_cast<TScriptOperationType>(9), u"?", u"?"},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(static_cast<int>(r.m_kType));
        EXPECT_EQ(ScriptOperationTypeToString(r.m_kType), r.m_wsGrid);
        EXPECT_EQ(ScriptOperationTypeToWideString(r.m_kType), r.m_wsWide);
    }
}

TEST(ScriptOperationTexts, TargetTypes) {
    // The position in the array is the numeric value of the target type, so reordering the
    // enumeration breaks this test. The values 4, 14, 16 to 19 and 21 give a question mark, and
    // only 20 gives Unknown.
    const char16_t* const awsExpected[] = {
        u"Procedure", u"View", u"Table", u"Trigger", u"?", u"Rule", u"Default", u"UDT", u"Function",
        u"Schema", u"XML Schema Collection", u"Role", u"XML Index", u"User", u"?", u"Fulltext Index",
        u"?", u"?", u"?", u"?", u"Unknown", u"?"};
    for (int i = 0; i <= 21; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ScriptOperationTargetTypeToString(static_cast<TScriptOperationTargetType>(i)), awsExpected[i]);
    }
}

TEST(ScriptOperationTexts, GridColumnCaptions) {
    // The index column has an empty caption on purpose of the mapping, distinct from the <unknown>
    // that the cast value 5 gives below.
    EXPECT_EQ(TGridColumnInfo::ColumnTypeToString(gctIndex), u"");
    EXPECT_EQ(TGridColumnInfo::ColumnTypeToString(gctOperation), u"OPERATION");
    EXPECT_EQ(TGridColumnInfo::ColumnTypeToString(gctTarget), u"OBJECT TYPE");
    EXPECT_EQ(TGridColumnInfo::ColumnTypeToString(gctOwner), u"OWNER");
    EXPECT_EQ(TGridColumnInfo::ColumnTypeToString(gctObject), u"OBJECT NAME");
    EXPECT_EQ(TGridColumnInfo::ColumnTypeToString(static_cast<TGridColumnType>(5)), u"<unknown>");
}

}  // namespace
}  // namespace qv
