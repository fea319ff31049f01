// Tables column by column, views by text, and the object entry that turns a comparer's
// status into the node's status and text.
#include "QVKRV_CompareTables.h"

#include <gtest/gtest.h>

#include <functional>

#include "CompareTestObjects.h"
#include "CurrentSettings.h"
#include "QVTestSettings.h"
#include "QVKRV_CompareObjects.h"
#include "QVKRV_DBObjects_Other.h"
#include "QVKRV_TransformTable.h"

namespace qv {
namespace {

using test::Field;
using test::FindNode;
using test::Name;
using test::Table;
using test::Utf8;

// ---- single columns -------------------------------------------------------------------

struct FieldRow {
    const char* m_sWhy;
    // Left null when the column should stay as the test builds it: named c, varchar(10), accepting
    // nulls.
    std::function<void(TQVSQLField&)> m_fChange1;  // applied to column 1
    std::function<void(TQVSQLField&)> m_fChange2;  // applied to column 2
    TItemEqualStatus m_kExpected;
    // A null pointer means that the row checks the status alone; an empty string demands that no
    // text is given.
    const char* m_sText;
};

// Each row starts from two identical columns and changes one or both. Differences add one line
// each to the text, separated by a line break, while the status is that of the worst one. The
// lines are matched exactly, including whether they end in a full stop.
const FieldRow kFieldRows[] = {
    {"equal", nullptr, nullptr, iesEqual, ""},
    {"name case", nullptr, [](TQVSQLField& f) { f.SetNameAsWideString(u"C"); }, iesCaseDiffers,
     "Field name is \"c\" in source script and \"C\" in target script"},
    {"size", nullptr, [](TQVSQLField& f) { f.SetSize(20); }, iesSizeDiffers,
     "Field size in source script is \"10\" and \"20\" in target script."},
    {"unicode counterpart only", nullptr, [](TQVSQLField& f) { f.SetFieldType(dbftUnicodeVarChar); },
     iesUnicodeDiffers, "Field type in source script is \"VarChar\", field type in target script is \"NVarChar\"."},
    {"the worst difference decides: size beats the later unicode difference", nullptr,
     [](TQVSQLField& f) {
         // Type and size are changed together to get two lines. Taken alone, the type change would
         // give iesUnicodeDiffers, as the row above shows; the size outranks it.
         f.SetFieldType(dbftUnicodeVarChar);
         f.SetSize(20);
     },
     iesSizeDiffers,
     "Field size in source script is \"10\" and \"20\" in target script.\r\n"
     "Field type in source script is \"VarChar\", field type in target script is \"NVarChar\"."},
    {"the worst difference decides: default then nullability", nullptr,
     [](TQVSQLField& f) {
         // The target gets a default and no longer accepts nulls. iesEqualButNull stands for the
         // source accepting nulls when the target does not; the "nullability" row has the opposite
         // case, iesEqualNotNull.
         f.SetDefaultValue(Variant::Wide(u"0"));
         f.SetNullType(dbntNotNull);
     },
     iesEqualButNull, nullptr},
    // A size line naming one size twice said nothing and stood before what did differ.
    {"int against bigint: their sizes differ as their types do, and only the type line says so",
     [](TQVSQLField& f) {
         f.SetFieldType(dbftInteger);
         f.SetSize(4);
     },
     [](TQVSQLField& f) {
         f.SetFieldType(dbftBigInt);
         f.SetSize(8);
     },
     iesTypeDiffers, "Field type in source script is \"Integer\", field type in target script is \"BigInt\""},
    {"datetime2(3) against datetime2: the types as written show the sizes",
     [](TQVSQLField& f) {
         // For this type the size is the number of fractional digits. The message therefore shows
         // the whole type and not two bare numbers, and 7 digits, being the default, are not
         // written out.
         f.SetFieldType(dbftDateTime2);
         f.SetSize(3);
     },
     [](TQVSQLField& f) {
         f.SetFieldType(dbftDateTime2);
         f.SetSize(7);
     },
     iesSizeDiffers, "Field size in source script is \"DateTime2(3)\" and \"DateTime2\" in target script."},
    {"other type", nullptr, [](TQVSQLField& f) { f.SetFieldType(dbftInteger); }, iesTypeDiffers,
     "Field type in source script is \"VarChar\", field type in target script is \"Integer\""},
    {"nullability", [](TQVSQLField& f) { f.SetNullType(dbntNotNull); }, nullptr, iesEqualNotNull,
     "Field is not defined to accept nulls in source script but accepts nulls in target script"},
    {"identity seed", [](TQVSQLField& f) { f.SetIdentity(true); },
     [](TQVSQLField& f) {
         // A seed or increment that was not set counts as 1, so setting only the seed to 100 is
         // reported as "1, 1" against "100, 1".
         f.SetIdentity(true);
         f.SetIdentitySeed(u"100");
     },
     iesDifferent, "Field identity (seed, increment) is \"1, 1\" in source script and \"100, 1\" in target script"},
    {"identity written (1, 1) is the default", [](TQVSQLField& f) { f.SetIdentity(true); },
     [](TQVSQLField& f) {
         f.SetIdentity(true);
         f.SetIdentitySeed(u"1");
         f.SetIdentityIncrement(u"1");
     },
     iesEqual, ""},
    {"collation", nullptr, [](TQVSQLField& f) { f.SetCollateTypeAsWideString(u"Latin1_General_CS_AS"); },
     iesDifferent, "Field collation is \"\" in source script and \"Latin1_General_CS_AS\" in target script"},
    {"collation names ignore case", [](TQVSQLField& f) { f.SetCollateTypeAsWideString(u"latin1_general_cs_as"); },
     [](TQVSQLField& f) { f.SetCollateTypeAsWideString(u"Latin1_General_CS_AS"); }, iesEqual, ""},
    {"system-named default against none: no difference with IdentifyUnnamedDefaultNames",
     [](TQVSQLField& f) { f.SetDefaultNameAsWideString(u"DF__Orders__c__1A2B3C4D"); }, nullptr, iesEqual, ""},
    {"own default name against none",
     [](TQVSQLField& f) { f.SetDefaultNameAsWideString(u"DF_Orders_c"); }, nullptr, iesEquivalent,
     "Default values are the same but source script is defined as a default constraint \"DF_Orders_c\""},
    {"replication", [](TQVSQLField& f) { f.SetNotForReplication(true); }, nullptr, iesEquivalent,
     "Replication options differ"},
    {"computed against plain", [](TQVSQLField& f) { f.SetComputed(true); }, nullptr, iesTypeDiffers,
     "One column is computed the other not"},
};

class FieldTest : public ::testing::TestWithParam<FieldRow> {
protected:
    // The rows about default names depend on IdentifyUnnamedDefaultNames having its default value,
    // so no option may be left over from another test.
    void SetUp() override { test::ResetSettings(); }
};

TEST_P(FieldTest, StatusAndLines) {
    const FieldRow& r = GetParam();
    auto f1 = Field(u"c", dbftVarchar, 10);
    auto f2 = Field(u"c", dbftVarchar, 10);
    // An empty std::function tests as false, and calling it would throw, hence the check before
    // each call.
    if (r.m_fChange1) r.m_fChange1(*f1);
    if (r.m_fChange2) r.m_fChange2(*f2);
    // Starts with stale text, so the rows that expect an empty string also show that CompareField
    // clears it.
    WideString wsText = u"old";
    EXPECT_EQ(CompareField(f1.get(), f2.get(), wsText, TSourceTargetName()), r.m_kExpected) << r.m_sWhy;
    if (r.m_sText != nullptr) {
        EXPECT_EQ(Utf8(wsText), r.m_sText) << r.m_sWhy;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FieldTest, ::testing::ValuesIn(kFieldRows));

// The counterpart of the system-named row above: with the option off, a generated name such as
// DF__Orders__c__1A2B3C4D is treated like a name somebody chose, and the columns are only
// equivalent.
TEST(CompareField, SystemDefaultNameWithOptionOff) {
    test::ResetSettings();
    test::Settings().m_bIdentifyUnnamedDefaultNames = false;
    auto f1 = Field(u"c", dbftInteger);
    auto f2 = Field(u"c", dbftInteger);
    f1->SetDefaultNameAsWideString(u"DF__Orders__c__1A2B3C4D");
    WideString wsText;
    // Has to be built after the option is changed, since it carries the options into the
    // comparison.
    TSourceTargetName oNames = test::NamesOfCurrentOptions();
    EXPECT_EQ(CompareField(f1.get(), f2.get(), wsText, oNames), iesEquivalent);
    EXPECT_EQ(Utf8(wsText),
              "Default values are the same but source script is defined as a default constraint "
              "\"DF__Orders__c__1A2B3C4D\"");
}

// A comparer follows the settings handed to it with the names, never other settings of the
// moment (the test's own are turned the other way): otherwise changing an option while a comparison runs, or before a tree
// node's change script is made, would mix two settings in one result.
TEST(ComparerSettings, AComparerReadsTheSettingsItIsGivenNotTheOptions) {
    using TSet = std::function<void(TQVCompareOptions&, TQVCompareOptions&, bool)>;
    using TRun = std::function<int(const TSourceTargetName&)>;
    // Each of these functions runs one comparison and reduces it to an int, so that statuses,
    // yes/no answers and the wrapping check fit into one table.
    const TRun fSystemDefaultName = [](const TSourceTargetName& p_oNames) {
        auto f1 = Field(u"c", dbftInteger);
        auto f2 = Field(u"c", dbftInteger);
        f1->SetDefaultNameAsWideString(u"DF__Orders__c__1A2B3C4D");
        WideString wsText;
        return static_cast<int>(CompareField(f1.get(), f2.get(), wsText, p_oNames));
    };
    const TRun fTableFileGroup = [](const TSourceTargetName& p_oNames) {
        auto t1 = Table(u"T");
        auto t2 = Table(u"T");
        t2->SetDeviceAsWideString(u"SECONDARY");
        TCompareResultList oResults;
        WideString wsText, wsError;
        bool bError = false;
        return static_cast<int>(
            CompareDBObjects(t1.get(), t2.get(), false, oResults, wsText, p_oNames, bError, wsError));
    };
    // The tables differ in nothing but the file group, so a rebuild can be asked for only on that
    // account.
    const TRun fRebuildForFileGroup = [](const TSourceTargetName& p_oNames) {
        auto t1 = Table(u"T");
        auto t2 = Table(u"T");
        t2->SetDeviceAsWideString(u"SECONDARY");
        return static_cast<int>(TableRequiresRebuild(t1.get(), t2.get(), p_oNames));
    };
    // 1 when the rebuild's copy (EXEC of the INSERT ... SELECT text) is wrapped over lines.
    const TRun fRebuildCopyWrapped = [](const TSourceTargetName& p_oNames) {
        auto t1 = Table(u"T");
        auto t2 = Table(u"T");
        // Each column name has 31 characters, 30 times "c" and a digit. Two of them already make
        // 62, more than the limit of 60 set below, so the column list cannot fit on one line when
        // the limit is in force.
        const WideString wsLong(30, u'c');
        for (const char16_t* ws : {u"1", u"2", u"3"}) t1->AddField(Field(wsLong + ws, dbftInteger));
        // The target has the same columns in reverse order, which gives the rebuild something to
        // do.
        for (const char16_t* ws : {u"3", u"2", u"1"}) t2->AddField(Field(wsLong + ws, dbftInteger));
        TSQLScripter oScripter(sv2005OrNewer);
        bool bDrop = false, bConvert = false;
        TQVSQLStatements oSQL;
        GetSingleTableTransformSQL(t1.get(), t2.get(), &oScripter, bDrop, p_oNames, nullptr, bConvert, oSQL, false);
        // Looks for the first statement that begins with "EXEC(" and reports whether it contains a
        // line break; rfind with position 0 tests for a prefix.
        for (int i = 0; i < oSQL.Count(); ++i)
            if (oSQL.Items(i).rfind(u"EXEC(", 0) == 0) return oSQL.Items(i).find(u"\r\n") != WideString::npos ? 1 : 0;
        // Matches neither expected value, so a rebuild without the copy statement fails the test
        // and does not pass as "not wrapped".
        return -1;
    };
    struct {
        const char* m_sWhy;
        // The first argument is the test's shared options, the second the settings handed to the
        // comparer. A row writes v to the second and its opposite to the first, so reading the
        // wrong one gives the wrong answer in both passes.
        TSet m_fSet;
        TRun m_fRun;
        int m_iWhenOn;
        int m_iWhenOff;
    } const kRows[] = {
        {"system default names taken as unnamed",
         [](TQVCompareOptions& o, TQVCompareOptions& s, bool v) {
             o.m_bIdentifyUnnamedDefaultNames = !v;
             s.m_bIdentifyUnnamedDefaultNames = v;
         },
         fSystemDefaultName, iesEqual, iesEquivalent},
        {"file groups compared",
         [](TQVCompareOptions& o, TQVCompareOptions& s, bool v) {
             o.m_bFileGroupsInCompare = !v;
             s.m_bFileGroupsInCompare = v;
         },
         fTableFileGroup, iesEquivalent, iesEqual},
        {"file groups in the change script",
         [](TQVCompareOptions& o, TQVCompareOptions& s, bool v) {
             // Both file group options are switched together, so this row shows which settings are
             // read but not which of the two options decides.
             o.m_bFileGroupsInCompare = !v;
             o.m_bFileGroupsInTransform = !v;
             s.m_bFileGroupsInCompare = v;
             s.m_bFileGroupsInTransform = v;
         },
         fRebuildForFileGroup, 1, 0},
        {"line length limit of a rebuild's copy",
         [](TQVCompareOptions& o, TQVCompareOptions& s, bool v) {
             o.m_bUseLineLengthLimit = !v;
             // The limit is the same on both sides; only the switch differs, so wrapping depends
             // on whose switch is read.
             o.m_iLineLengthLimit = 60;
             s.m_bUseLineLengthLimit = v;
             s.m_iLineLengthLimit = 60;
         },
         fRebuildCopyWrapped, 1, 0},
    };
    for (const auto& r : kRows) {
        for (const bool bOn : {true, false}) {
            test::ResetSettings();
            // Must be a copy taken before the row is applied, because the next line changes the
            // shared options and this object in opposite directions.
            TQVCompareOptions oSettings = test::Settings();
            r.m_fSet(test::Settings(), oSettings, bOn);
            TSourceTargetName oNames;
            oNames.SetCompareOptions(oSettings);
            EXPECT_EQ(r.m_fRun(oNames), bOn ? r.m_iWhenOn : r.m_iWhenOff) << r.m_sWhy << (bOn ? " on" : " off");
        }
    }
    // The last row leaves its options turned around; this puts the defaults back for whatever runs
    // next.
    test::ResetSettings();
}

// A generated name has the prefix "DF__", a table part, a column part and eight characters at the
// end, joined by double underscores. Each negative row breaks one of these, and the last one uses
// single underscores as a hand-written name would.
TEST(IsSystemDefaultName, Shapes) {
    struct {
        const char16_t* m_wsName;
        bool m_bExpected;
    } const kRows[] = {
        {u"DF__Orders__Qty__1A2B3C4D", true},
        {u"DF__Orders__Qty__1A2B3C4", false},   // seven characters at the end
        {u"DF____Qty__1A2B3C4D", false},        // empty table part
        {u"df__Orders__Qty__1A2B3C4D", false},  // the prefix is case-sensitive
        {u"DF_Orders_Qty", false},
    };
    for (const auto& r : kRows) EXPECT_EQ(IsSystemDefaultName(r.m_wsName), r.m_bExpected) << Utf8(r.m_wsName);
}

// ---- pairing columns by name ----------------------------------------------------------------

// Long lists are paired through an index of folded names, short ones by a scan; both must
// pair as the scan does: each name takes the first untaken one equal ignoring case.
TEST(NamePairing, IndexPairsAsTheScanDoes) {
    // One short and one long list, so that the scan and the index are both put to the test with
    // the same expectations.
    for (int iCount : {5, 40}) {
        std::vector<WideString> aNames2;
        // With 5 names this gives Col0, Col1, Col2, Col0, Col1, so the last two repeat the first
        // two. Repeats matter because a second request for a name must get the second entry.
        for (int i = 0; i < iCount; ++i) aNames2.push_back(u"Col" + IntToWide(i % (iCount - 2)));  // two repeats
        // A letter outside ASCII, to make sure that the index folds case the same way SameText
        // does.
        aNames2.push_back(u"\u00C4rger");
        // Asks for Col0 three times although it occurs twice. With 5 names the answers are 0, 3
        // and -1: the first free entry, the next one, then none. The loop below asks for more
        // names in descending order, so the order of the requests differs from that of the list.
        std::vector<WideString> aNames1 = {u"col0", u"COL0", u"COL0", u"Col1", u"x", u"\u00E4RGER", u"\u00E4rger"};
        for (int i = iCount - 1; i >= 0; --i) aNames1.push_back(u"cOL" + IntToWide(i));
        // The pointers go straight into aNames2, so the list has to be complete by now; adding a
        // name later could move the strings and leave the pointers dangling.
        std::vector<const WideString*> aPointers;
        for (const WideString& ws : aNames2) aPointers.push_back(&ws);
        TQVNamePairing oPairing(aPointers);
        std::vector<bool> aTaken(aNames2.size(), false);
        for (const WideString& wsName : aNames1) {
            // A plain scan serves as the reference: the first entry not yet taken that equals the
            // name ignoring case, or -1.
            int iExpected = -1;
            for (std::size_t i = 0; i < aNames2.size() && iExpected < 0; ++i)
                if (!aTaken[i] && SameText(aNames2[i], wsName)) iExpected = static_cast<int>(i);
            if (iExpected >= 0) aTaken[static_cast<std::size_t>(iExpected)] = true;
            // Take marks the entry it returns, so the calls depend on one another and both sides
            // must keep their record of taken entries in step.
            EXPECT_EQ(oPairing.Take(wsName), iExpected) << iCount << " names, " << Utf8(wsName);
        }
        for (std::size_t i = 0; i < aNames2.size(); ++i) EXPECT_EQ(oPairing.Taken(i), aTaken[i]) << iCount << " " << i;
    }
}

// ---- tables -------------------------------------------------------------------------------

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }
    // Runs one comparison on the two member tables. The names are built anew on each call, so a
    // test can change an option between two calls and see its effect, and the list is cleared so
    // that it holds only the latest sub-items.
    TItemEqualStatus Compare(bool p_bTreatAsMissing = false) {
        m_oResults.clear();
        WideString wsText;
        TSourceTargetName oNames = test::NamesOfCurrentOptions();
        return CompareTable(m_oT1.get(), m_oT2.get(), p_bTreatAsMissing, m_oResults, wsText, oNames, true, false,
                            m_bError, m_wsError);
    }
    // Both start as empty tables named T; a test that wants a second case assigns new ones.
    std::unique_ptr<TQVSQLTable> m_oT1 = Table(u"T");
    std::unique_ptr<TQVSQLTable> m_oT2 = Table(u"T");
    TCompareResultList m_oResults;
    bool m_bError = false;
    WideString m_wsError;
};

// Both columns exist on both sides with the same type, so only their positions differ. The text
// counts positions from 1, and column a moves from 1 to 2.
TEST_F(TableTest, ColumnsInAnotherOrder) {
    m_oT1->AddField(Field(u"a", dbftInteger));
    m_oT1->AddField(Field(u"b", dbftInteger));
    m_oT2->AddField(Field(u"b", dbftInteger));
    m_oT2->AddField(Field(u"a", dbftInteger));
    EXPECT_EQ(Compare(), iesSomeSubItemsDiffer);
    ASSERT_EQ(m_oResults.size(), 2u);
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesIndexDiffers);
    EXPECT_EQ(Utf8(m_oResults[0]->CompareResultTextAsWideString()),
              "Field index is 1 in source script and 2 in target script");
    EXPECT_EQ(m_oResults[0]->NodeType(), ntField);
    EXPECT_EQ(m_oResults[0]->Tag(), 0);
}

TEST_F(TableTest, AComputedColumnAddedAgainAtTheEndIsNoDifference) {
    // ALTER TABLE ADD puts a computed column last: neither it nor the stored columns it
    // stood before differ in place; stored columns in another order still do.
    auto Computed = [](const char16_t* p_wsName) {
        auto oField = Field(p_wsName, dbftInteger);
        oField->SetComputed(true);
        oField->SetComputedTextAsWideString(u"([a]*(2))");
        return oField;
    };
    m_oT1->AddField(Field(u"a", dbftInteger));
    m_oT1->AddField(Computed(u"c"));
    m_oT1->AddField(Field(u"b", dbftInteger));
    m_oT2->AddField(Field(u"a", dbftInteger));
    m_oT2->AddField(Field(u"b", dbftInteger));
    m_oT2->AddField(Computed(u"c"));
    // The stored columns read a, b on both sides once the computed column c is left out, so
    // nothing has moved. In the second half they read a, b against b, a, and that is still
    // reported.
    EXPECT_EQ(Compare(), iesEqual);
    for (const auto& oResult : m_oResults) EXPECT_EQ(oResult->CompareStatus(), iesEqual);

    m_oT1 = Table(u"T");
    m_oT2 = Table(u"T");
    m_oT1->AddField(Computed(u"c"));
    m_oT1->AddField(Field(u"a", dbftInteger));
    m_oT1->AddField(Field(u"b", dbftInteger));
    m_oT2->AddField(Field(u"b", dbftInteger));
    m_oT2->AddField(Field(u"a", dbftInteger));
    m_oT2->AddField(Computed(u"c"));
    EXPECT_EQ(Compare(), iesSomeSubItemsDiffer);
}

TEST_F(TableTest, UnicodeOnlyAndOneSidedColumns) {
    m_oT1->AddField(Field(u"a", dbftVarchar, 10));
    m_oT2->AddField(Field(u"a", dbftUnicodeVarChar, 10));
    // varchar(10) against nvarchar(10) is the only difference, and the table gets a status of its
    // own for that. One column without a partner, added below, is enough to replace it with
    // iesSomeSubItemsDiffer.
    EXPECT_EQ(Compare(), iesSubItemsUnicodeEquiv);

    m_oT2->AddField(Field(u"b", dbftInteger));
    EXPECT_EQ(Compare(), iesSomeSubItemsDiffer);
    const auto* pNode = FindNode(m_oResults, u"b");
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->CompareStatus(), iesMissing);
    // The flag only changes how the target's lone column is described, from iesMissing to
    // iesExtra; the table's own status stays the same.
    EXPECT_EQ(Compare(true), iesSomeSubItemsDiffer);
    EXPECT_EQ(FindNode(m_oResults, u"b")->CompareStatus(), iesExtra);
}

TEST_F(TableTest, EveryLeafNamesItsItemWithTheItemsOwnText) {
    // Paired, source-only and target-only columns and constraints: a leaf refers to the name
    // its item keeps (the source item's, else the target item's), not to a copy of it.
    m_oT1->AddField(Field(u"a", dbftInteger));
    m_oT1->AddField(Field(u"only1", dbftInteger));
    m_oT2->AddField(Field(u"a", dbftInteger));
    m_oT2->AddField(Field(u"only2", dbftInteger));
    m_oT1->AddConstraint(test::Check(u"CK_both", u"([a]>(0))"));
    m_oT2->AddConstraint(test::Check(u"CK_both", u"([a]>(1))"));
    m_oT1->AddConstraint(test::Check(u"CK_only1", u"([a]>(0))"));
    m_oT2->AddConstraint(test::Check(u"CK_only2", u"([a]>(0))"));
    Compare();
    // Three columns and three constraints: one of each is paired, one exists only in the source
    // and one only in the target.
    ASSERT_EQ(m_oResults.size(), 6u);
    for (const auto& oResult : m_oResults) {
        const auto* pItem = dynamic_cast<const TQVSQLSimpleNamedObject*>(
            oResult->HasItem1() ? oResult->Item1Object() : oResult->Item2Object());
        ASSERT_NE(pItem, nullptr) << Utf8(oResult->ItemNameAsWideString());
        EXPECT_TRUE(oResult->ItemNameText().IsKept()) << Utf8(pItem->NameAsWideString());
        // Compares addresses, not texts; an equal copy of the name would fail. A leaf therefore
        // depends on its item, which has to stay alive as long as the name is read.
        EXPECT_EQ(&oResult->ItemNameAsWideString(), &pItem->NameAsWideString());
    }
}

TEST_F(TableTest, NameCaseAndFileGroups) {
    m_oT2 = Table(u"t");
    EXPECT_EQ(Compare(), iesEquivalent);
    m_oT2 = Table(u"T");
    m_oT2->SetDeviceAsWideString(u"SECONDARY");
    EXPECT_EQ(Compare(), iesEqual);
    // The tables are unchanged since the previous line. The file group was ignored there because
    // the option is off by default, and turning it on alone makes the same pair merely equivalent.
    test::Settings().m_bFileGroupsInCompare = true;
    EXPECT_EQ(Compare(), iesEquivalent);
}

// ---- views --------------------------------------------------------------------------------

TEST(CompareView, Texts) {
    // A view has two texts, verbatim and tokens, and equality of either is enough. The rows with
    // "x" and "y" make the verbatim texts differ on purpose, so that the token texts have to
    // decide.
    test::ResetSettings();
    struct {
        const char16_t* m_wsVerbatim1;
        const char16_t* m_wsTokens1;
        const char16_t* m_wsVerbatim2;
        const char16_t* m_wsTokens2;
        TItemEqualStatus m_kExpected;
        const char* m_sWhy;
    } const kRows[] = {
        {u"SELECT a FROM t", u"SELECT a FROM t", u" SELECT a FROM t\r\n", u"SELECT a FROM t", iesEqual,
         "verbatim texts equal once trimmed"},
        {u"SELECT a /* x */ FROM t", u"SELECT a FROM t", u"SELECT a FROM t", u"SELECT a FROM t", iesEqual,
         "a comment: the token texts are equal"},
        {u"SELECT a FROM t", u"SELECT a FROM t", u"select a from t", u"select a from t", iesTextCaseDiffers,
         "case only"},
        {u"x", u"SELECT a  FROM\r\nt", u"y", u"select a FROM t", iesEquivalent, "whitespace and case"},
        {u"x", u"SELECT a FROM t", u"y", u"SELECT b FROM t", iesDifferent, "different"},
    };
    for (const auto& r : kRows) {
        TQVSQLView v1, v2;
        v1.SetName(Name(u"v"));
        v2.SetName(Name(u"v"));
        v1.SetVerbatimTextAsWideString(r.m_wsVerbatim1);
        v1.SetTokenTextAsWideString(r.m_wsTokens1);
        v2.SetVerbatimTextAsWideString(r.m_wsVerbatim2);
        v2.SetTokenTextAsWideString(r.m_wsTokens2);
        TCompareResultList oResults;
        WideString wsText;
        bool bError = false;
        WideString wsError;
        EXPECT_EQ(CompareView(&v1, &v2, false, oResults, wsText, TSourceTargetName(), true, false, bError, wsError), r.m_kExpected)
            << r.m_sWhy;
    }
}

// ---- the object entry ---------------------------------------------------------------------

class CompareWideTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }

    // The operation gets a plain pointer to an object that stays owned by the test, be it a
    // fixture member or a local variable, so it must not delete it. Null is allowed and stands for
    // an operation without a scripted object.
    static std::unique_ptr<TScriptOperation> Operation(TQVSQLBaseObject* p_oObject, const WideString& p_wsName,
                                                       const WideString& p_wsOwner = u"dbo",
                                                       TScriptOperationType p_kType = soCreate) {
        auto o = std::make_unique<TScriptOperation>();
        o->SetObjectName(Name(p_wsName, p_wsOwner));
        o->SetOperationType(p_kType);
        o->SetOperationTargetType(sotTable);
        o->SetScriptedObjectRef(p_oObject);
        return o;
    }

    // p_oOp2 may be null for an object that exists on one side only. The list and the item are
    // replaced first, so the checks after a second Run cannot see results of the first.
    void Run(TScriptOperation& p_oOp1, TScriptOperation* p_oOp2, bool p_bTreatAsMissing = false) {
        m_oResults.clear();
        m_oItem = TTreeViewCompareResultData();
        TSourceTargetName oNames = test::NamesOfCurrentOptions();
        p_oOp1.CompareWide(p_oOp2, p_bTreatAsMissing, m_oResults, m_oItem, oNames, m_bError, m_wsError);
    }

    std::unique_ptr<TQVSQLTable> m_oT1 = Table(u"T");
    std::unique_ptr<TQVSQLTable> m_oT2 = Table(u"T");
    TCompareResultList m_oResults;
    TTreeViewCompareResultData m_oItem;
    bool m_bError = false;
    WideString m_wsError;
};

TEST_F(CompareWideTest, EqualAndEquivalentOwners) {
    m_oT1->AddField(Field(u"a", dbftInteger));
    m_oT2->AddField(Field(u"a", dbftInteger));
    // An owner left out counts as dbo, so these two operations name the same table and the match
    // is exact.
    auto o1 = Operation(m_oT1.get(), u"T", u"");
    auto o2 = Operation(m_oT2.get(), u"T", u"dbo");
    Run(*o1, o2.get());
    EXPECT_EQ(m_oItem.CompareStatus(), iesEqual);
    EXPECT_EQ(Utf8(m_oItem.CompareResultTextAsWideString()), "Exact match.\r\n");
    EXPECT_EQ(m_oItem.NodeType(), ntTable);
    EXPECT_EQ(Utf8(m_oItem.ItemNameAsWideString()), "T");
    EXPECT_EQ(m_oResults.size(), 1u);
    EXPECT_FALSE(m_bError);
}

TEST_F(CompareWideTest, NamesOrOperationsDiffer) {
    auto o1 = Operation(m_oT1.get(), u"T");
    auto oOther = Operation(m_oT2.get(), u"U");
    // Differing names already give iesDifferent, and no text explains it.
    Run(*o1, oOther.get());
    EXPECT_EQ(m_oItem.CompareStatus(), iesDifferent);
    EXPECT_TRUE(m_oItem.CompareResultTextAsWideString().empty());

    // The drop has no object. The message is about the operation types, so these are compared
    // before the lack of an object is reported.
    auto oDrop = Operation(nullptr, u"T", u"dbo", soDrop);
    Run(*oDrop, o1.get());
    EXPECT_EQ(m_oItem.CompareStatus(), iesDifferent);
    EXPECT_EQ(Utf8(m_oItem.CompareResultTextAsWideString()),
              "Operation type different, in source script operation type is \"Drop\" and in target script "
              "operation type is \"Create\"");
}

TEST_F(CompareWideTest, LoneObjects) {
    m_oT2->AddField(Field(u"a", dbftInteger));
    auto o2 = Operation(m_oT2.get(), u"T");
    // With the flag set, the lone object counts as missing from the source. Its column is still
    // listed, with iesMissing, so the tree can show what the object contains.
    Run(*o2, nullptr, true);
    EXPECT_EQ(m_oItem.CompareStatus(), iesDifferent);
    EXPECT_EQ(Utf8(m_oItem.CompareResultTextAsWideString()), "Object missing from source");
    ASSERT_EQ(m_oResults.size(), 1u);
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesMissing);

    // With neither an object nor a partner the comparison does not throw; it explains the
    // situation in the item's text.
    auto oEmpty = Operation(nullptr, u"T");
    Run(*oEmpty, nullptr);
    EXPECT_EQ(Utf8(m_oItem.CompareResultTextAsWideString()),
              "No script object assigned to operation - unable to perform comparison.");
}

TEST_F(CompareWideTest, SubItemsEquivalentTable) {
    m_oT1->AddField(Field(u"a", dbftInteger));
    m_oT2->AddField(Field(u"A", dbftInteger));
    auto o1 = Operation(m_oT1.get(), u"T");
    auto o2 = Operation(m_oT2.get(), u"T");
    Run(*o1, o2.get());
    // The column names differ only in case. That is harmless for the column, so the table ends up
    // equivalent with a text saying that it is due to the sub-items.
    EXPECT_EQ(m_oItem.CompareStatus(), iesEquivalent);
    EXPECT_EQ(Utf8(m_oItem.CompareResultTextAsWideString()), "Sub-Items Equivalent\r\n");
}

TEST_F(CompareWideTest, ErrorsAndUnhandledClass) {
    test::Settings().m_bParseCheckConstraints = true;
    // The extra ")" leaves this text without a canonical form, so the comparison falls back on
    // tokens and finds two different constraints.
    m_oT1->AddConstraint(test::Check(u"CK", u"x = 1)"));
    m_oT2->AddConstraint(test::Check(u"CK", u"x = 2"));
    auto o1 = Operation(m_oT1.get(), u"T");
    auto o2 = Operation(m_oT2.get(), u"T");
    Run(*o1, o2.get());
    // An unreadable CHECK is a difference, not an error that aborts the table.
    EXPECT_FALSE(m_bError) << Utf8(m_wsError);
    // Both statuses are ruled out because either would let the table pass as matching; which kind
    // of difference is reported is left open.
    EXPECT_NE(m_oItem.CompareStatus(), iesEqual);
    EXPECT_NE(m_oItem.CompareStatus(), iesEquivalent);

    TQVSQLFullTextCatalog oCatalog;
    oCatalog.SetName(Name(u"cat"));
    // Operation marks its target as a table here too, yet the exception names the catalog class:
    // the choice of comparer goes by the object itself.
    auto oCat = Operation(&oCatalog, u"cat");
    try {
        // Comparing the operation with itself makes names and operation types agree, so the call
        // gets as far as choosing a comparer by class.
        Run(*oCat, oCat.get());
        FAIL() << "no error";
    } catch (const EQVInternalError& e) {
        EXPECT_STREQ(e.what(), "CompareDBObjects doesn't handle \"TQVSQLFullTextCatalog\" class.");
    }
}

}  // namespace
}  // namespace qv
