// Constraints, their key columns and WITH options, and full-text indexes.
#include <gtest/gtest.h>

#include "QVKRV_DBObjects.h"
#include "QVSQLScripter.h"

namespace qv {
namespace {

// Builds constraints and full-text indexes in memory and compares the texts, equality answers and
// copies they give with expected values. KeyConstraint turns name and sort order pairs into a
// primary key, and FullTextIndex turns column names into an index; both hand over sole ownership,
// so a copy test can destroy the source before it reads the copy. Tests with many variants walk a
// local table of cases and make a fresh object for each one. No state passes from one test to
// another, so they can run in any order.
std::unique_ptr<TQVSQLConstraint> KeyConstraint(std::initializer_list<std::pair<WideString, TQVSQLSortOrder>> p_aFields) {
    auto l_oConstraint = std::make_unique<TQVSQLConstraint>();
    // The type can be changed afterwards without losing the columns: CopyIsDeep turns such a key
    // into a foreign key and still counts one primary field.
    l_oConstraint->SetConstraintType(dbctPrimaryKey);
    // Columns are appended in list order, which Equals treats as part of the key. An empty list
    // gives a key without columns.
    for (const auto& [l_wsName, l_kOrder] : p_aFields)
        l_oConstraint->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(l_wsName, l_kOrder));
    return l_oConstraint;
}

// A fresh constraint has display texts even though nothing was set, while both definition texts
// stay empty: the defaults are shown to a user but not written as SQL.
TEST(ConstraintTest, NewConstraintDefaults) {
    TQVSQLConstraint l_oConstraint;
    EXPECT_TRUE(l_oConstraint.ForReplication());
    EXPECT_EQ(l_oConstraint.OnDeleteCascadeAction(), dbcaNoAction);
    EXPECT_EQ(l_oConstraint.OnUpdateCascadeAction(), dbcaNoAction);
    EXPECT_EQ(l_oConstraint.OptionList().Count(), 0);
    EXPECT_EQ(l_oConstraint.ReplicationOptionForDisplay(), u"on");
    EXPECT_EQ(l_oConstraint.CascadeOptionsForDisplay(), u"Cascade None");
    EXPECT_EQ(l_oConstraint.CascadeOptionsDefinitionAsWideString(), u"");
    EXPECT_EQ(l_oConstraint.WithOptionsDefinitionAsWideString(), u"");
    // The referenced name is null until it is set, so code that handles constraints of other types
    // has to test it before use.
    EXPECT_EQ(l_oConstraint.GetReferenceObjectName(), nullptr);
}

// The second argument decides what an unreadable word does: with true it becomes dbsoNone, with
// false it throws. The words themselves are read without regard to case.
TEST(ConstraintTest, SortOrderTexts) {
    EXPECT_EQ(TQVSQLConstraintField::StringToSortOrder(u"desc", false), dbsoDescending);
    EXPECT_EQ(TQVSQLConstraintField::StringToSortOrder(u"Asc", false), dbsoAscending);
    EXPECT_EQ(TQVSQLConstraintField::StringToSortOrder(u"x", true), dbsoNone);
    // A try block is used instead of EXPECT_THROW because the message is compared too. FAIL covers
    // the path where nothing is thrown, which would otherwise pass unnoticed.
    try {
        TQVSQLConstraintField::StringToSortOrder(u"x", false);
        FAIL() << "no error";
    } catch (const EQVInvalidParameterValue& l_oError) {
        EXPECT_EQ(l_oError.Message(), u"SORT ORDER should be ASC or DESC, it was \"x\"");
    }
    try {
        // The cast forces a value outside the named sort orders into the method, which must throw
        // and report the number instead of returning some text.
        TQVSQLConstraintField::SortOrderToWideString(static_cast<TQVSQLSortOrder>(7));
        FAIL() << "no error";
    } catch (const EQVNotImplemented& l_oError) {
        EXPECT_EQ(l_oError.Message(), u"SortOrderToWideString: Invalid sort order enum value: 7");
    }
    TSQLScripterBase l_oScripter(sv2005OrNewer);
    EXPECT_EQ(TQVSQLConstraintField(u"Qty", dbsoDescending).ToSQLDefn(&l_oScripter), u"[Qty] DESC");
    // dbsoNone writes the bare column, so an unspecified order stays distinguishable from an
    // explicit ASC in the script.
    EXPECT_EQ(TQVSQLConstraintField(u"Qty", dbsoNone).ToSQLDefn(&l_oScripter), u"[Qty]");
}

// Both texts follow a fixed option order, not the order of setting: the first case sets fill
// factor before pad index, yet pad index comes first in each text. The definition keeps a value
// equal to the default, such as ALLOW_ROW_LOCKS = ON, while the display text drops it.
TEST(ConstraintTest, WithOptionTexts) {
    // A case holds the options to set, the two texts expected from them and a reason that is
    // printed when a comparison fails.
    struct {
        std::vector<std::pair<TQVSQLConstraintWithOption, WideString>> m_aOptions;
        WideString m_wsDefinition;
        WideString m_wsDisplay;
        const char* m_sWhy;
    } const l_aCases[] = {
        {{{dbwoFillFactor, u"80"}, {dbwoPadIndex, u"ON"}},
         u"(PAD_INDEX = ON,FILLFACTOR = 80)",
         u"Pad Index,Fill Factor = 80",
         "fixed order, parentheses"},
        {{{dbwoAllowRowLocks, u"ON"}}, u"(ALLOW_ROW_LOCKS = ON)", u"", "ON is the default of row locks"},
        {{{dbwoAllowRowLocks, u"OFF"}}, u"(ALLOW_ROW_LOCKS = OFF)", u"Allow Row Locks (OFF)", "row locks off"},
        {{{dbwoPadIndex, u""}}, u"PAD_INDEX", u"Pad Index", "no value: no parentheses, counts as ON"},
        {{{dbwoIgnoreDupKey, u"OFF"}, {dbwoMaxDOP, u"4"}},
         u"(IGNORE_DUP_KEY = OFF,MAXDOP = 4)",
         u"Max DOP = 4",
         "OFF is the default"},
        {{{dbwoOnline, u"ON"}}, u"", u"", "ONLINE is never written"},
        {{{dbwoUnknown, u""}}, u"", u"?unknown?", "unknown option"},
    };
    for (const auto& l_oCase : l_aCases) {
        // Options stay in a constraint once set, so each case needs its own or the texts would
        // include options of earlier cases.
        TQVSQLConstraint l_oConstraint;
        for (const auto& [l_kOption, l_wsValue] : l_oCase.m_aOptions)
            l_oConstraint.SetWithOption(l_kOption, l_wsValue);
        EXPECT_EQ(WideToUtf8(l_oConstraint.WithOptionsDefinitionAsWideString()), WideToUtf8(l_oCase.m_wsDefinition))
            << l_oCase.m_sWhy;
        EXPECT_EQ(WideToUtf8(l_oConstraint.WithOptionsForDisplay()), WideToUtf8(l_oCase.m_wsDisplay)) << l_oCase.m_sWhy;
    }
}

// The typed accessors and the general SetWithOption work on the same list of options, so a value
// written through one is read through the other.
TEST(ConstraintTest, OptionListOperations) {
    TQVSQLConstraint l_oConstraint;
    l_oConstraint.SetFillFactor(90);
    // This replaces the 90 set just before: the list keeps one entry and FillFactor reads 70. A
    // second entry would leave it unclear which value counts.
    l_oConstraint.SetWithOption(dbwoFillFactor, u"70");
    EXPECT_EQ(l_oConstraint.OptionList().Count(), 1) << "an option occurs once";
    EXPECT_EQ(l_oConstraint.FillFactor(), 70);
    EXPECT_TRUE(l_oConstraint.HasFillFactor());
    l_oConstraint.ClearWithOption(dbwoFillFactor);
    EXPECT_FALSE(l_oConstraint.HasFillFactor());
    l_oConstraint.SetIgnoreDupKey(u"ON");
    EXPECT_EQ(l_oConstraint.IgnoreDupKey(), u"ON");
    // The set holds the options that are in force as ON. Ignore dup key is in it through its text
    // value; pad index was never set and defaults to off.
    EXPECT_TRUE(l_oConstraint.GetEffectiveBoolWithOptions().test(dbwoIgnoreDupKey));
    EXPECT_FALSE(l_oConstraint.GetEffectiveBoolWithOptions().test(dbwoPadIndex));
    // The text is accepted as it stands and converted to a number only when MaxDOP is read, so the
    // error surfaces in the getter and not here.
    l_oConstraint.SetWithOption(dbwoMaxDOP, u"many");
    EXPECT_THROW(l_oConstraint.MaxDOP(), EConvertError);
}

// The display text merges two equal actions, so cascade on both sides reads "Cascade Delete &
// Update", while the definition always spells out both clauses. A side with no action is left out
// of both texts: set null on delete alone gives "Set Null Delete" and "ON DELETE SET NULL".
TEST(ConstraintTest, CascadeTexts) {
    struct {
        TQVSQLCascadeAction m_kDelete, m_kUpdate;
        WideString m_wsDisplay, m_wsDefinition;
    } const l_aCases[] = {
        {dbcaCascade, dbcaCascade, u"Cascade Delete & Update", u"ON DELETE CASCADE ON UPDATE CASCADE"},
        {dbcaSetNull, dbcaNoAction, u"Set Null Delete", u"ON DELETE SET NULL"},
        {dbcaNoAction, dbcaSetDefault, u"Set Default Update", u"ON UPDATE SET DEFAULT"},
        {dbcaSetDefault, dbcaCascade, u"Set Default Delete & Cascade Update", u"ON DELETE SET DEFAULT ON UPDATE CASCADE"},
        {dbcaSetNull, dbcaSetNull, u"Set Null Delete & Update", u"ON DELETE SET NULL ON UPDATE SET NULL"},
    };
    for (const auto& l_oCase : l_aCases) {
        // A new constraint starts with no action on both sides, so the two setters below fully
        // decide the texts.
        TQVSQLConstraint l_oConstraint;
        l_oConstraint.SetOnDeleteCascadeAction(l_oCase.m_kDelete);
        l_oConstraint.SetOnUpdateCascadeAction(l_oCase.m_kUpdate);
        EXPECT_EQ(WideToUtf8(l_oConstraint.CascadeOptionsForDisplay()), WideToUtf8(l_oCase.m_wsDisplay));
        EXPECT_EQ(WideToUtf8(l_oConstraint.CascadeOptionsDefinitionAsWideString()), WideToUtf8(l_oCase.m_wsDefinition));
    }
}

// Key columns are compared by position, name and sort order. Each comparison below changes one
// thing against the same l_oA, so a wrong answer points at a single rule.
TEST(ConstraintTest, EqualityOfKeyColumns) {
    auto l_oA = KeyConstraint({{u"Id", dbsoAscending}, {u"Line", dbsoNone}});
    // The temporary constraint lives until the whole expression is evaluated, so passing its raw
    // pointer to Equals is valid.
    EXPECT_TRUE(l_oA->Equals(KeyConstraint({{u"ID", dbsoAscending}, {u"line", dbsoNone}}).get())) << "case ignored";
    EXPECT_FALSE(l_oA->Equals(KeyConstraint({{u"Id", dbsoAscending}, {u"Other", dbsoNone}}).get()));
    EXPECT_FALSE(l_oA->Equals(KeyConstraint({{u"Line", dbsoNone}, {u"Id", dbsoAscending}}).get())) << "order matters";
    EXPECT_FALSE(l_oA->Equals(KeyConstraint({{u"Id", dbsoDescending}, {u"Line", dbsoNone}}).get()));
    auto l_oClustered = KeyConstraint({{u"Id", dbsoAscending}, {u"Line", dbsoNone}});
    // The columns are the same as in l_oA, so only the clustered flag can make the two unequal.
    l_oClustered->SetClustered(true);
    EXPECT_FALSE(l_oA->Equals(l_oClustered.get()));
    auto l_oRenamed = KeyConstraint({{u"Id", dbsoAscending}, {u"Line", dbsoNone}});
    l_oRenamed->SetNameAsWideString(u"PK_Other");
    EXPECT_TRUE(l_oA->Equals(l_oRenamed.get())) << "the name is left to the set comparers";
}

// Unlike key columns, referenced columns match in any order: a, b equals B, A.
TEST(ConstraintTest, EqualityOfReferencedColumnsIgnoresOrderAndCase) {
    TQVSQLConstraint l_oA, l_oB;
    l_oA.SetConstraintType(dbctForeignKey);
    l_oB.SetConstraintType(dbctForeignKey);
    l_oA.AddForeignFieldNameWide(u"a");
    l_oA.AddForeignFieldNameWide(u"b");
    l_oB.AddForeignFieldNameWide(u"B");
    l_oB.AddForeignFieldNameWide(u"A");
    EXPECT_TRUE(l_oA.Equals(&l_oB));
    // All names of l_oA are still present in l_oB, but three columns against two must not count as
    // equal.
    l_oB.AddForeignFieldNameWide(u"c");
    EXPECT_FALSE(l_oA.Equals(&l_oB));
}

// The first flag of PrimaryFieldsToWideString adds the sort order, the second writes ASC for a
// column that has none. With both set, Line becomes "Line ASC"; with only the first it stays
// "Line".
TEST(ConstraintTest, TextsOfColumns) {
    auto l_oKey = KeyConstraint({{u"Id", dbsoDescending}, {u"Line", dbsoNone}});
    EXPECT_EQ(l_oKey->PrimaryFieldsToWideString(false, false), u"Id, Line");
    EXPECT_EQ(l_oKey->PrimaryFieldsToWideString(true, false), u"Id DESC, Line");
    EXPECT_EQ(l_oKey->PrimaryFieldsToWideString(true, true), u"Id DESC, Line ASC");
    // Included columns go to a list of their own and do not lengthen the key, which the index
    // check further down relies on.
    l_oKey->AddIncludeField(std::make_unique<TQVSQLConstraintField>(u"Note", dbsoNone));
    l_oKey->AddIncludeField(std::make_unique<TQVSQLConstraintField>(u"Qty", dbsoAscending));
    TSQLScripterBase l_oScripter(sv2005OrNewer);
    EXPECT_EQ(l_oKey->IncludeFieldsToWideString(&l_oScripter, true), u"[Note], [Qty] ASC");
    // Without a scripter the names come out without brackets, so null is a valid argument here.
    EXPECT_EQ(l_oKey->IncludeFieldsToWideString(nullptr, false), u"Note, Qty");
    EXPECT_EQ(l_oKey->GetPrimaryFieldNameWide(1), u"Line");
    l_oKey->SetPrimaryFieldNameWide(1, u"LineNo");
    EXPECT_EQ(l_oKey->GetPrimaryFieldNameWide(1), u"LineNo");
    // Indexes start at zero and the key has two columns, so 2 is the first one out of range
    // although two included columns exist as well.
    EXPECT_THROW(l_oKey->GetPrimaryFieldNameWide(2), EQVIndexOutOfBounds);

    TQVSQLConstraint l_oCheck;
    l_oCheck.SetConstraintType(dbctCheck);
    l_oCheck.SetDefTextAsWideString(u"([Qty]>(0))");
    // The summary cuts the definition: of the eleven characters in "([Qty]>(0))" the first eight
    // are kept and three dots follow.
    EXPECT_EQ(l_oCheck.GetUnnamedSummaryTextWide(), u"Check Constraint([Qty]>(...");
    // A key without columns or definition text is summarised by its type alone.
    EXPECT_EQ(KeyConstraint({})->GetUnnamedSummaryTextWide(), u"Primary Key");
}

TEST(ConstraintTest, CopyIsDeep) {
    auto l_oSource = KeyConstraint({{u"Id", dbsoAscending}});
    // The type is overridden so that one object carries key columns, referenced columns, a target
    // name and an option for the copy.
    l_oSource->SetConstraintType(dbctForeignKey);
    l_oSource->SetOnDeleteCascadeAction(dbcaSetNull);
    l_oSource->AddForeignFieldNameWide(u"CustomerId");
    l_oSource->SetReferenceObjectName(TQVSQLObjectName::CreateObjectName(u"Customers"));
    l_oSource->SetWithOption(dbwoFillFactor, u"80");
    auto l_oCopy = l_oSource->CopyCreate();
    // The source is destroyed before the first check. Anything the copy merely pointed to would be
    // gone by then.
    l_oSource.reset();
    EXPECT_EQ(l_oCopy->OnDeleteCascadeAction(), dbcaSetNull);
    // The assertion ends the test on null, as the next line dereferences the name.
    ASSERT_NE(l_oCopy->GetReferenceObjectName(), nullptr);
    EXPECT_EQ(l_oCopy->GetReferenceObjectName()->ObjectNameAsWideString(), u"Customers");
    EXPECT_EQ(l_oCopy->ForeignFieldNames().GetWideString(0), u"CustomerId");
    EXPECT_EQ(l_oCopy->FillFactor(), 80);
    EXPECT_EQ(l_oCopy->PrimaryFieldListCount(), 1);
}

// The storage, XML, filter and other WITH texts of an index, and the texts of a check or a
// default, are kept together: each keeps its own value when the others are set or emptied, in
// the constraint and in its copies.
TEST(ConstraintTest, IndexTextsKeepTheirOwnValues) {
    using TSetter = void (*)(TQVSQLConstraint&, const WideString&);
    using TGetter = const WideString& (*)(const TQVSQLConstraint&);
    // Each pair reaches one text through plain function pointers, which lambdas without captures
    // convert to. The getters state their return type because a deduced one would be a value, and
    // such a lambda does not convert to TGetter.
    const struct {
        TSetter m_pSet;
        TGetter m_pGet;
    } l_aTexts[] = {
        {[](TQVSQLConstraint& c, const WideString& s) { c.SetOnFileStreamDevice(s); },
         [](const TQVSQLConstraint& c) -> const WideString& { return c.OnFileStreamDevice(); }},
        {[](TQVSQLConstraint& c, const WideString& s) { c.SetOnPartitionColumn(s); },
         [](const TQVSQLConstraint& c) -> const WideString& { return c.OnPartitionColumn(); }},
        {[](TQVSQLConstraint& c, const WideString& s) { c.SetXmlForOption(s); },
         [](const TQVSQLConstraint& c) -> const WideString& { return c.XmlForOption(); }},
        {[](TQVSQLConstraint& c, const WideString& s) { c.SetFilterText(s); },
         [](const TQVSQLConstraint& c) -> const WideString& { return c.FilterText(); }},
        {[](TQVSQLConstraint& c, const WideString& s) { c.SetDefTextAsWideString(s); },
         [](const TQVSQLConstraint& c) -> const WideString& { return c.DefTextAsWideString(); }},
        {[](TQVSQLConstraint& c, const WideString& s) { c.SetDefaultFieldNameAsWideString(s); },
         [](const TQVSQLConstraint& c) -> const WideString& { return c.DefaultFieldNameAsWideString(); }},
        {[](TQVSQLConstraint& c, const WideString& s) { c.SetDefaultFieldValueAsWideString(s); },
         [](const TQVSQLConstraint& c) -> const WideString& { return c.DefaultFieldValueAsWideString(); }},
        {[](TQVSQLConstraint& c, const WideString& s) { c.SetOnDeviceAsWideString(s); },
         [](const TQVSQLConstraint& c) -> const WideString& { return c.OnDeviceAsWideString(); }},
    };
    // Values belong to the pairs above by position, so both arrays must grow together. Position 3
    // is the filter text, which the last check names by that number.
    const WideString l_aValues[] = {u"FS_GROUP", u"OrderDate", u"PATH", u"[Active] = 1",
                                    u"([Qty]>(0))", u"Qty", u"(1)", u"PRIMARY"};
    // Each pass empties a different text on a new constraint, so every position is tested as the
    // missing one among seven others.
    for (std::size_t l_iEmptied = 0; l_iEmptied < std::size(l_aTexts); ++l_iEmptied) {
        TQVSQLConstraint l_oIndex;
        // One other option is added before the texts and one after them, so their joined text must
        // survive changes made in between.
        l_oIndex.AddOtherWithOption(u"BUCKET_COUNT = 64");
        for (std::size_t i = 0; i < std::size(l_aTexts); ++i) l_aTexts[i].m_pSet(l_oIndex, l_aValues[i]);
        l_oIndex.AddOtherWithOption(u"DATA_COMPRESSION = PAGE");
        l_aTexts[l_iEmptied].m_pSet(l_oIndex, u"");
        // Copied after one text was emptied, so the gap has to be carried over along with the
        // seven values.
        const auto l_oCopy = l_oIndex.CopyCreate();
        for (const TQVSQLConstraint* l_p : std::initializer_list<const TQVSQLConstraint*>{&l_oIndex, l_oCopy.get()}) {
            // A failure prints the emptied position followed by the checked one: 36 means text 6
            // was wrong after text 3 was emptied.
            for (std::size_t i = 0; i < std::size(l_aTexts); ++i)
                EXPECT_EQ(l_aTexts[i].m_pGet(*l_p), i == l_iEmptied ? WideString() : l_aValues[i]) << l_iEmptied << i;
            EXPECT_EQ(l_p->OtherWithOptions(), u"BUCKET_COUNT = 64, DATA_COMPRESSION = PAGE");
        }
        // Emptying every text leaves the other WITH options as they were.
        for (const auto& l_oText : l_aTexts) l_oText.m_pSet(l_oIndex, u"");
        EXPECT_EQ(l_oIndex.OtherWithOptions(), u"BUCKET_COUNT = 64, DATA_COMPRESSION = PAGE");
        // The copy was taken before all texts were cleared, so it still has its filter, except in
        // pass 3, where the filter was the one emptied beforehand.
        EXPECT_EQ(l_oCopy->FilterText(), l_iEmptied == 3 ? WideString() : WideString(u"[Active] = 1"));
    }
}

// Columns are created as the full-text column class, not the plain one, so that the copy test can
// tell whether the class survives. The index itself gets no name.
std::unique_ptr<TQVSQLFullTextIndex> FullTextIndex(std::initializer_list<const char16_t*> p_aColumns) {
    auto l_oIndex = std::make_unique<TQVSQLFullTextIndex>();
    for (const char16_t* l_wsColumn : p_aColumns) {
        auto l_oColumn = std::make_unique<TQVSQLFullTextIndexColumn>();
        l_oColumn->SetColumnName(l_wsColumn);
        l_oIndex->AddColumn(std::move(l_oColumn));
    }
    return l_oIndex;
}

TEST(FullTextIndexTest, CreationEqualityAndCopy) {
    auto l_oA = FullTextIndex({u"Title", u"Body"});
    EXPECT_TRUE(l_oA->Unnamed());
    EXPECT_EQ(l_oA->IndexType(), dbitFullTextIndex);
    EXPECT_EQ(l_oA->GetUnnamedName(), u"<< full-text index >>");
    EXPECT_EQ(l_oA->GetUnnamedSummaryTextWide(), u"Fulltext Index");
    // An unknown index type gives a placeholder text, whereas an unknown sort order throws.
    EXPECT_EQ(TQVSQLIndex::IndexTypeToString(static_cast<TQVSQLIndexType>(9)), u"???");

    auto l_oB = FullTextIndex({u"Body", u"Title"});
    l_oB->IndexName()->SetObjectNameAsWideString(u"PK_Other");
    EXPECT_TRUE(l_oA->Equals(l_oB.get())) << "column order and KEY INDEX do not count";
    // The columns and names stay as they were when the two were equal, so the tracking option
    // alone causes the difference.
    l_oB->SetChangeTrackingOption(u"AUTO");
    EXPECT_FALSE(l_oA->Equals(l_oB.get()));
    EXPECT_FALSE(l_oA->Equals(FullTextIndex({u"Body", u"Titles"}).get()));

    // This index agrees with l_oA in type value, unnamed state and column names, which leaves the
    // class of the object as the difference Equals must notice.
    TQVSQLIndex l_oPlain;
    l_oPlain.SetIndexType(dbitFullTextIndex);
    l_oPlain.SetUnnamed(true);
    l_oPlain.AddColumn(std::make_unique<TQVSQLIndexColumn>(u"Title"));
    l_oPlain.AddColumn(std::make_unique<TQVSQLIndexColumn>(u"Body"));
    EXPECT_FALSE(l_oA->Equals(&l_oPlain)) << "the other must be a full-text index";

    // The catalog is set only after the comparisons, since it serves the copy check alone.
    l_oA->SetCatalogFileGroupCatalog(u"Cat");
    l_oA->IndexName()->SetObjectNameAsWideString(u"PK_Doc");
    auto l_oCopy = l_oA->CopyCreate();
    l_oA.reset();
    EXPECT_EQ(l_oCopy->CatalogFileGroupCatalog(), u"Cat");
    EXPECT_EQ(l_oCopy->IndexName()->ObjectNameAsWideString(), u"PK_Doc");
    ASSERT_EQ(l_oCopy->Columns().size(), 2u);
    EXPECT_NE(dynamic_cast<const TQVSQLFullTextIndexColumn*>(l_oCopy->Columns()[0].get()), nullptr)
        << "columns are copied by their own class";
}

}  // namespace
}  // namespace qv
