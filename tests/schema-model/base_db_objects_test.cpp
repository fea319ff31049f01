// Object names, extended properties and the copying rules of the schema model's roots.
#include <gtest/gtest.h>

#include "QVKRV_DBObjects.h"
#include "QVSQLScripter.h"

namespace qv {
namespace {

// Builds small schema objects by hand and checks how their names compare, print and copy, and how
// extended properties turn into keys and T-SQL calls. Two helpers supply the input: one fills a
// name from its parts, the other makes a property aimed at a table in the dbo schema. Names have
// two printed forms, a plain one and one that takes a scripter and adds brackets. A rule that runs
// through the copy tests is independence: a copy keeps its content when its source is changed or
// freed.
std::unique_ptr<TQVSQLObjectName> Name(const WideString& p_wsOwner, const WideString& p_wsObject,
                                       const WideString& p_wsDB = u"", const WideString& p_wsServer = u"") {
    auto l_oName = std::make_unique<TQVSQLObjectName>(p_wsObject);
    l_oName->SetOwnerNameAsWideString(p_wsOwner);
    l_oName->SetDBNameAsWideString(p_wsDB);
    l_oName->SetServerNameAsWideString(p_wsServer);
    return l_oName;
}

// All texts go in as SQL literals, quotes and N prefix included, so a caller can also pass
// something that is no literal, such as NULL. Only levels 0 and 1 are set, which is why the
// expected statements end after the table name.
std::unique_ptr<TQVSQLExtendedProperty> Property(const WideString& p_wsName, const WideString& p_wsValue,
                                                 const WideString& p_wsTable = u"N'Orders'") {
    auto l_oProp = std::make_unique<TQVSQLExtendedProperty>();
    l_oProp->SetNameAsEscaped(p_wsName);
    l_oProp->SetValueAsEscaped(p_wsValue);
    l_oProp->SetLevel0TypeAsEscaped(u"N'SCHEMA'");
    l_oProp->SetLevel0NameAsEscaped(u"N'dbo'");
    l_oProp->SetLevel1TypeAsEscaped(u"N'TABLE'");
    l_oProp->SetLevel1NameAsEscaped(p_wsTable);
    return l_oProp;
}

TEST(ObjectNameTest, EqualityTreatsEmptyOwnerAsDboAndIgnoresCaseServerAndDatabase) {
    struct {
        WideString m_wsOwnerA, m_wsObjectA, m_wsOwnerB, m_wsObjectB;
        bool m_bEqual;
        const char* m_sWhy;
    } const l_aCases[] = {
        {u"dbo", u"T", u"", u"T", true, "an empty owner is dbo"},
        {u"DBO", u"orders", u"", u"Orders", true, "owner and object ignore case"},
        {u"x", u"T", u"", u"T", false, "another owner is not dbo"},
        {u"sales", u"T", u"SALES", u"t", true, "same owner in other case"},
        {u"", u"T", u"", u"U", false, "different objects"},
    };
    for (const auto& l_oCase : l_aCases) {
        auto l_oA = Name(l_oCase.m_wsOwnerA, l_oCase.m_wsObjectA);
        auto l_oB = Name(l_oCase.m_wsOwnerB, l_oCase.m_wsObjectB);
        EXPECT_EQ(l_oA->Equals(l_oB.get()), l_oCase.m_bEqual) << l_oCase.m_sWhy;
        // Equality has to be symmetric, and the empty owner on one side only is the case where a
        // one-sided rule would show.
        EXPECT_EQ(l_oB->Equals(l_oA.get()), l_oCase.m_bEqual) << l_oCase.m_sWhy << " (reversed)";
    }
    // Server and database differ here, or are missing on one side, and the names still match. Code
    // that must tell two databases apart can't rely on Equals alone.
    EXPECT_TRUE(Name(u"", u"T", u"db1", u"srv1")->Equals(Name(u"", u"T", u"db2").get()));
    EXPECT_FALSE(Name(u"", u"T")->Equals(nullptr));
}

TEST(ObjectNameTest, SimpleNameReplacesThePartsInEqualityAndPrinting) {
    // Owner and object differ between the two names on purpose, so only the simple name can make
    // them equal. It ignores case as the other parts do, and it prints without an owner in front.
    auto l_oA = Name(u"sales", u"X");
    l_oA->SetSimpleNameAsWideString(u"Whole.Name");
    auto l_oB = Name(u"", u"Y");
    l_oB->SetSimpleNameAsWideString(u"WHOLE.NAME");
    EXPECT_TRUE(l_oA->Equals(l_oB.get()));
    EXPECT_EQ(l_oA->AsFullObjectNameWide(), u"Whole.Name");
}

TEST(ObjectNameTest, UnquotedFullName) {
    // With true the owner is dropped, even one other than dbo, but only while no database is
    // given. The next line keeps sales, because db.Orders would read as an owner and an object.
    EXPECT_EQ(Name(u"sales", u"Orders")->AsFullObjectNameWide(true), u"Orders");
    EXPECT_EQ(Name(u"sales", u"Orders", u"db")->AsFullObjectNameWide(true), u"db.sales.Orders");
    // The plain form writes an empty owner as dbo, while the scripter form in the next test prints
    // just [T] for the same parts.
    EXPECT_EQ(Name(u"", u"Orders")->AsFullObjectNameWide(), u"dbo.Orders");
    // A server without a database leaves an empty place between two dots, so the owner is not read
    // as the database.
    EXPECT_EQ(Name(u"", u"Orders", u"", u"srv")->AsFullObjectNameWide(), u"srv..dbo.Orders");
}

TEST(ObjectNameTest, QuotedFullName) {
    TSQLScripterBase l_oScripter(sv2005OrNewer);
    // Each row sets at most one flag, so each flag's effect can be read on its own. With a
    // database and an empty owner, the last flag chooses between [db]..[T] and [db].[dbo].[T].
    // Omitting dbo works only without a database: [dbo].[T] shrinks to [T], but [db].[dbo].[T]
    // stays. Brackets only when required leave sales bare and enclose Order Details for its blank.
    struct {
        std::unique_ptr<TQVSQLObjectName> m_oName;
        bool m_bOmitDbo, m_bOnlyWhenRequired, m_bNoPhantomDbo;
        WideString m_wsExpected;
    } const l_aCases[] = {
        {Name(u"", u"T", u"db"), false, false, true, u"[db]..[T]"},
        {Name(u"", u"T", u"db"), false, false, false, u"[db].[dbo].[T]"},
        {Name(u"", u"T"), false, false, false, u"[T]"},
        {Name(u"dbo", u"T"), true, false, false, u"[T]"},
        {Name(u"dbo", u"T", u"db"), true, false, false, u"[db].[dbo].[T]"},
        {Name(u"sales", u"Order Details"), false, true, false, u"sales.[Order Details]"},
        {Name(u"s", u"T", u"db", u"srv"), false, false, false, u"[srv].[db].[s].[T]"},
    };
    for (const auto& l_oCase : l_aCases)
        EXPECT_EQ(l_oCase.m_oName->AsFullObjectNameWide(&l_oScripter, l_oCase.m_bOmitDbo, l_oCase.m_bOnlyWhenRequired,
                                                        l_oCase.m_bNoPhantomDbo),
                  l_oCase.m_wsExpected);
}

// Copies of a name hold the same parts until one of them is given another: then only that
// one changes, whichever way it was copied and whichever owner (dbo too, held in one copy by
// every name) it had.
TEST(ObjectNameTest, PartsSetOnACopyLeaveTheOriginal) {
    // The owners cover each way of being dbo, in lower case, in capitals and empty, and one that
    // is not.
    for (const WideString& l_wsOwner : {WideString(u"dbo"), WideString(u"DBO"), WideString(), WideString(u"sales")}) {
        const auto l_oOriginal = Name(l_wsOwner, u"OrderDetailsArchive");
        // Made anew for each owner, because the list below moves it away and leaves this pointer
        // null.
        auto l_oAssigned = std::make_unique<TQVSQLObjectName>();
        l_oAssigned->Assign(l_oOriginal.get());
        for (const std::shared_ptr<TQVSQLObjectName>& l_oCopy :
             {l_oOriginal->CopyShared(), std::shared_ptr<TQVSQLObjectName>(l_oOriginal->CopyCreate()),
              std::shared_ptr<TQVSQLObjectName>(std::move(l_oAssigned))}) {
            // Checked before anything is set, so a faulty copy is not mistaken for a faulty
            // setter.
            ASSERT_TRUE(l_oCopy->Equals(l_oOriginal.get()));
            EXPECT_EQ(l_oCopy->IsOwnerDBO(), l_oOriginal->IsOwnerDBO());
            l_oCopy->SetOwnerNameAsWideString(u"dbo");
            // The new text is built from the copy's own old one, giving OrderDetailsArchive2 in
            // the copy only.
            l_oCopy->SetObjectNameAsWideString(l_oCopy->ObjectNameAsWideString() + u"2");
            EXPECT_EQ(l_oCopy->AsFullObjectNameWide(), u"dbo.OrderDetailsArchive2");
            // The owner reads back exactly as it was given: DBO stays in capitals and an empty
            // owner stays empty, although both count as dbo.
            EXPECT_EQ(l_oOriginal->OwnerNameAsWideString(), l_wsOwner);
            EXPECT_EQ(l_oOriginal->ObjectNameAsWideString(), u"OrderDetailsArchive");
            // The same part is read through its handle too, since the handle and the plain getter
            // must not drift apart after a copy was changed.
            EXPECT_EQ(l_oOriginal->ObjectNameText().Get(), u"OrderDetailsArchive");
        }
    }
    // A name set to an owner of its own is no longer dbo's, nor are the others changed.
    auto l_oA = Name(u"dbo", u"T");
    auto l_oB = Name(u"dbo", u"U");
    l_oA->SetOwnerNameAsWideString(u"sales");
    EXPECT_EQ(l_oA->AsFullObjectNameWide(), u"sales.T");
    EXPECT_EQ(l_oB->AsFullObjectNameWide(), u"dbo.U");
    EXPECT_TRUE(l_oB->IsOwnerDBO());
}

// The object part lives in the name itself and the simple, server and database parts in one
// group made when first set: every part reads back as set, whatever its length or
// characters, in the name and in each kind of copy once the original is gone, and the
// handle to the object part refers to the name's own text.
TEST(ObjectNameTest, PartsOfEveryLengthReadBackInTheNameAndItsCopies) {
    // Far longer than a string usually holds without a separate allocation, so a copy that took
    // only a pointer would be left with freed text.
    const WideString l_wsLong(300, u'x');
    // The lengths run from nothing to 300 units, and the characters go beyond Latin-1. The last
    // text has four UTF-16 units for three characters, so a cut inside the pair would show.
    const WideString l_awsTexts[] = {u"", u"T", u"Orders7", u"OrderDetailsArchive", l_wsLong,
                                     u"Bestellpositionen_\u00e4\u00f6\u00fc", u"\u8ba2\u5355",
                                     u"a\U0001F600b"};
    for (const WideString& l_wsText : l_awsTexts) {
        auto l_oOriginal = Name(u"sales", l_wsText, l_wsText, l_wsText);
        l_oOriginal->SetSimpleNameAsWideString(l_wsText);
        auto l_oAssigned = std::make_unique<TQVSQLObjectName>();
        l_oAssigned->Assign(l_oOriginal.get());
        // The copies must all exist before the original is freed below.
        const std::shared_ptr<TQVSQLObjectName> l_aoCopies[] = {
            l_oOriginal->CopyShared(), std::shared_ptr<TQVSQLObjectName>(l_oOriginal->CopyCreate()),
            std::shared_ptr<TQVSQLObjectName>(std::move(l_oAssigned))};
        const TQVTextHandle l_oText = l_oOriginal->ObjectNameText();
        EXPECT_EQ(l_oText.IsEmpty(), l_wsText.empty());
        // For an empty text only IsEmpty is checked; nothing is asked about where its handle
        // points.
        if (!l_wsText.empty()) {
            EXPECT_TRUE(l_oText.IsKept());
            // Compares addresses, not contents: the handle must refer to the very string inside
            // the name, not to an equal copy. It is therefore tied to the name's lifetime.
            EXPECT_EQ(&l_oText.Get(), &l_oOriginal->ObjectNameAsWideString());
        }
        // From here on the handle is not read again. Any copy still leaning on the original's
        // storage would now read freed memory.
        l_oOriginal.reset();
        for (const auto& l_oCopy : l_aoCopies) {
            EXPECT_EQ(l_oCopy->ObjectNameAsWideString(), l_wsText);
            EXPECT_EQ(l_oCopy->ObjectNameText().Get(), l_wsText);
            EXPECT_EQ(l_oCopy->SimpleNameAsWideString(), l_wsText);
            EXPECT_EQ(l_oCopy->DBNameAsWideString(), l_wsText);
            EXPECT_EQ(l_oCopy->ServerNameAsWideString(), l_wsText);
            EXPECT_EQ(l_oCopy->OwnerNameAsWideString(), u"sales");
        }
    }
}

// Clearing one of the rare parts leaves the others; clearing all of them leaves a name that
// reads and compares as one that never had them.
TEST(ObjectNameTest, RarePartsAreClearedOneByOne) {
    auto l_oName = Name(u"", u"T", u"db", u"srv");
    l_oName->SetSimpleNameAsWideString(u"Whole");
    // Clearing the simple name brings the four parts back into use, and they were kept all along,
    // as the full name below shows.
    l_oName->SetSimpleNameAsWideString(u"");
    EXPECT_EQ(l_oName->SimpleNameAsWideString(), u"");
    EXPECT_EQ(l_oName->AsFullObjectNameWide(), u"srv.db.dbo.T");
    l_oName->SetServerNameAsWideString(u"");
    EXPECT_EQ(l_oName->DBNameAsWideString(), u"db");
    EXPECT_EQ(l_oName->AsFullObjectNameWide(), u"db.dbo.T");
    l_oName->SetDBNameAsWideString(u"");
    EXPECT_EQ(l_oName->AsFullObjectNameWide(), u"dbo.T");
    // With the rare parts gone, the name equals a fresh one, and its empty owner still matches an
    // explicit dbo.
    EXPECT_TRUE(l_oName->Equals(Name(u"dbo", u"T").get()));
    // Set again from its own text, a part keeps it.
    l_oName->SetDBNameAsWideString(u"db2");
    // If the setter cleared the part before copying its argument, an argument referring to that
    // same text would be lost.
    l_oName->SetDBNameAsWideString(l_oName->DBNameAsWideString());
    EXPECT_EQ(l_oName->DBNameAsWideString(), u"db2");
}

// Column names are stricter than object names: c and C differ here, while Orders and ORDERS count
// as the same object.
TEST(ObjectNameTest, ColumnNameEqualityIsExactAndNeedsAColumnName) {
    TQVSQLColumnName l_oA;
    l_oA.SetObjectNameAsWideString(u"T");
    l_oA.SetColumnNameAsWideString(u"c");
    auto l_oB = l_oA.CopyCreate();
    EXPECT_EQ(l_oB->ColumnNameAsWideString(), u"c");
    EXPECT_TRUE(l_oA.Equals(l_oB.get()));
    l_oB->SetColumnNameAsWideString(u"C");
    EXPECT_FALSE(l_oA.Equals(l_oB.get()));
    // Both sides name the object T, so the comparison fails only because the other one is a plain
    // object name without a column.
    EXPECT_FALSE(l_oA.Equals(Name(u"", u"T").get()));
}

// Two conditions must hold together: the names are equal when case is ignored and differ when it
// is not. Identical names therefore give false, as the second half shows.
TEST(BaseObjectTest, NameEquivNotEqualMeansCaseOnlyDifference) {
    TQVSQLTable l_oA, l_oB;
    l_oA.SetName(Name(u"", u"Orders"));
    l_oB.SetName(Name(u"", u"ORDERS"));
    EXPECT_TRUE(l_oA.NameEquivNotEqual(&l_oB));
    l_oB.SetName(Name(u"", u"Orders"));
    EXPECT_FALSE(l_oA.NameEquivNotEqual(&l_oB));
}

TEST(BaseObjectTest, CopyCreateFromNullRaises) {
    // The pointer needs a type of its own, since a bare nullptr would not tell the function which
    // class to copy.
    const TQVSQLTable* l_oNone = nullptr;
    try {
        CopyCreateFrom(l_oNone);
        // Reached only if nothing was thrown; FAIL leaves the test at once.
        FAIL() << "no error";
    } catch (const EQVCopyConstructFailure& l_oError) {
        EXPECT_EQ(l_oError.Message(), u"Unable to execute copy constructor with nil object reference");
    }
}

TEST(ExtendedPropertyTest, TextsAndStatements) {
    auto l_oProp = Property(u"N'MS_Description'", u"N'It''s Orders'");
    // The plain texts lose the N and the outer quotes, and a doubled quote becomes one: N'It''s
    // Orders' reads as It's Orders.
    EXPECT_EQ(l_oProp->NameAsString(), u"MS_Description");
    EXPECT_EQ(l_oProp->ValueAsString(), u"It's Orders");
    EXPECT_EQ(l_oProp->ToDisplayString(),
              u"N'MS_Description'=N'It''s Orders' Target:[0:N'SCHEMA'=N'dbo';1:N'TABLE'=N'Orders']");
    // The key holds the name and target but not the value; the text after its last = stays empty.
    // Two properties that differ only in value thus share a key, which is how a changed value can
    // be told from another property.
    EXPECT_EQ(l_oProp->ToKeyString(), u"N'MS_Description'|N'SCHEMA'=N'dbo'N'TABLE'=N'Orders'=");
    // A null scripter is accepted by all three statement builders.
    EXPECT_EQ(l_oProp->ToCreateSQLWide(nullptr),
              u"EXEC sp_addextendedproperty N'MS_Description', N'It''s Orders', N'SCHEMA', N'dbo', N'TABLE', N'Orders'");
    // Dropping needs only the name and the target, so the value is left out of the arguments.
    EXPECT_EQ(l_oProp->ToDropSQLWide(nullptr),
              u"EXEC sp_dropextendedproperty N'MS_Description', N'SCHEMA', N'dbo', N'TABLE', N'Orders'");
    EXPECT_EQ(l_oProp->ToAlterSQLWide(nullptr),
              u"EXEC sp_updateextendedproperty N'MS_Description', N'It''s Orders', N'SCHEMA', N'dbo', N'TABLE', N'Orders'");
    // Arguments written without N are Unicode text all the same: read in the database's code
    // page, a name it lacks became "?". A value that is no literal stays as written.
    EXPECT_EQ(Property(u"'Caption'", u"'Cr\u00E8me \u8868'", u"'\u8868'")->ToCreateSQLWide(nullptr),
              u"EXEC sp_addextendedproperty N'Caption', N'Cr\u00E8me \u8868', N'SCHEMA', N'dbo', N'TABLE', N'\u8868'");
    EXPECT_EQ(Property(u"'Caption'", u"NULL", u"'\u8868'")->ToAlterSQLWide(nullptr),
              u"EXEC sp_updateextendedproperty N'Caption', NULL, N'SCHEMA', N'dbo', N'TABLE', N'\u8868'");
    // The lookup ignores case and takes the type without quotes, so table finds the level stored
    // as N'TABLE' and returns its name unquoted.
    EXPECT_EQ(l_oProp->GetNameForType(u"table"), u"Orders");
    EXPECT_TRUE(l_oProp->ContainsType(u"SCHEMA"));
    EXPECT_FALSE(l_oProp->ContainsType(u"COLUMN"));
    EXPECT_EQ(Property(u"N'a'", u"N'1'")->ToKeyString(), Property(u"N'a'", u"N'2'")->ToKeyString());
    // With nothing set, the name and value around the = are empty and no level is listed between
    // the brackets.
    EXPECT_TRUE(TQVSQLExtendedPropertyBase().ToDisplayString() == u"= Target:[]");
}

TEST(ExtendedPropertyTest, PropertyListEqualityIgnoresOrderButNotValueOrCase) {
    TQVSQLTable l_oA, l_oB;
    l_oA.AddProperty(Property(u"N'a'", u"N'1'"));
    l_oA.AddProperty(Property(u"N'b'", u"N'2'"));
    l_oB.AddProperty(Property(u"N'b'", u"N'2'"));
    l_oB.AddProperty(Property(u"N'a'", u"N'1'"));
    EXPECT_TRUE(l_oA.IsPropertyListEqual(&l_oB));

    // Same names, same targets and same count; only the value of b differs, 3 against 2.
    TQVSQLTable l_oValue;
    l_oValue.AddProperty(Property(u"N'a'", u"N'1'"));
    l_oValue.AddProperty(Property(u"N'b'", u"N'3'"));
    EXPECT_FALSE(l_oA.IsPropertyListEqual(&l_oValue));

    // Only the case of one property name differs, and that is enough: unlike object names,
    // property names compare exactly.
    TQVSQLTable l_oCase;
    l_oCase.AddProperty(Property(u"N'A'", u"N'1'"));
    l_oCase.AddProperty(Property(u"N'b'", u"N'2'"));
    EXPECT_FALSE(l_oA.IsPropertyListEqual(&l_oCase));

    // An empty list against a filled one must be unequal too, so a loop over the shorter list
    // alone would not do. A null object gives false as well.
    l_oB.ClearPropertyList();
    EXPECT_FALSE(l_oA.IsPropertyListEqual(&l_oB));
    EXPECT_FALSE(l_oA.IsPropertyListEqual(nullptr));
}

TEST(ExtendedPropertyTest, CopyKeepsPropertiesAfterTheSourceIsFreed) {
    auto l_oSource = std::make_unique<TQVSQLField>();
    l_oSource->SetNameAsWideString(u"Id");
    l_oSource->AddProperty(Property(u"N'MS_Description'", u"N'key'"));
    auto l_oCopy = l_oSource->CopyCreate();
    // Freeing the source first shows that the copy holds its properties on its own and does not
    // point back into the source.
    l_oSource.reset();
    ASSERT_EQ(l_oCopy->PropertyList().size(), 1u);
    EXPECT_EQ(l_oCopy->PropertyList()[0]->ValueAsString(), u"key");
    EXPECT_EQ(l_oCopy->NameAsWideString(), u"Id");
}

TEST(SimpleNamedObjectTest, AssignTakesNameAndUnnamedFlag) {
    TQVSQLConstraint l_oSource;
    l_oSource.SetNameAsWideString(u"CK_1");
    l_oSource.SetUnnamed(true);
    l_oSource.AddProperty(Property(u"N'a'", u"N'1'"));
    TQVSQLConstraint l_oTarget;
    // Gives the target a property beforehand, to show that Assign replaces the list: one entry
    // remains and it is a, not x.
    l_oTarget.AddProperty(Property(u"N'x'", u"N'y'"));
    l_oTarget.Assign(&l_oSource);
    EXPECT_EQ(l_oTarget.NameAsWideString(), u"CK_1");
    EXPECT_TRUE(l_oTarget.Unnamed());
    ASSERT_EQ(l_oTarget.PropertyList().size(), 1u);
    EXPECT_EQ(l_oTarget.PropertyList()[0]->NameAsEscaped(), u"N'a'");
    // The placeholder is returned even though the constraint has the name CK_1, so it does not
    // depend on the stored name being empty.
    EXPECT_EQ(l_oTarget.GetUnnamedName(), u"<< unnamed >>");
}

}  // namespace
}  // namespace qv
