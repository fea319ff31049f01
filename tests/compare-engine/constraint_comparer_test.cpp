// Constraint and index sets: pairing by name and by content, single constraints, the
// "<< unnamed >>" node.
#include "QVKRV_ConstraintComparer.h"

#include <gtest/gtest.h>

#include "CompareTestObjects.h"
#include "QVTestSettings.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKestrovaGeneral.h"

namespace qv {
namespace {

// The comparison's context with the settings' own defaults.
const TSourceTargetName c_oDefaultNames;

using test::Check;
using test::FindNode;
using test::Table;
using test::Utf8;

// Both tables are called T, so a test's differences come from the constraints and indexes it adds.
// Object 1 is the source side, except where a test passes the swap flag itself.
class ConstraintSetTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }

    // Empties the results first, so a test can change its tables and call this again. The error
    // flag and text are not reset here; a test that checks them should rely on its first call.
    TItemEqualStatus CompareSets(bool p_bParse = true, bool p_bIgnoreParens = false) {
        m_oResults.clear();
        WideString wsText;
        TItemEqualStatus k = CompareTableViewConstraints(m_oT1.get(), m_oT2.get(), false, m_oResults, wsText, c_oDefaultNames,
                                                         p_bParse, p_bIgnoreParens, m_bError, m_wsError);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a status.
        EXPECT_TRUE(wsText.empty()) << "the set comparison writes only into nodes";
        return k;
    }

    // GoogleTest builds a new fixture object for each test, so nothing added to these tables
    // reaches the next test.
    std::unique_ptr<TQVSQLTable> m_oT1 = Table(u"T");
    std::unique_ptr<TQVSQLTable> m_oT2 = Table(u"T");
    TCompareResultList m_oResults;
    bool m_bError = false;
    WideString m_wsError;
};

TEST_F(ConstraintSetTest, NamesPairIgnoringCase) {
    m_oT1->AddConstraint(Check(u"CK_Qty", u"qty > 0"));
    m_oT2->AddConstraint(Check(u"ck_qty", u"qty > 0"));
    // The set has its own status: the pair below is iesCaseDiffers, yet the whole set counts as
    // equivalent and not as different.
    EXPECT_EQ(CompareSets(), iesSubItemsEquivalent);
    ASSERT_EQ(m_oResults.size(), 1u);
    const auto& n = *m_oResults[0];
    EXPECT_EQ(n.CompareStatus(), iesCaseDiffers);
    EXPECT_EQ(n.NodeType(), ntConstraint);
    EXPECT_EQ(n.NodeLevel(), nlLeaf);
    EXPECT_EQ(n.Tag(), 1);
    EXPECT_EQ(Utf8(n.CompareResultTextAsWideString()),
              "Constraint name is \"CK_Qty\" in source script and \"ck_qty\" in target script");
}

TEST_F(ConstraintSetTest, OneSidedNamedItems) {
    m_oT1->AddConstraint(Check(u"CK_A", u"a > 0"));
    m_oT2->AddConstraint(Check(u"CK_B", u"b > 0"));
    EXPECT_EQ(CompareSets(), iesSomeSubItemsDiffer);
    ASSERT_EQ(m_oResults.size(), 2u);
    // Object 2's leftovers come first, then object 1's.
    EXPECT_EQ(Utf8(m_oResults[0]->ItemNameAsWideString()), "CK_B");
    // With object 1 as the source, an item found only in object 2 (the target) is missing, and one
    // found only in object 1 is extra.
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesMissing);
    EXPECT_EQ(Utf8(m_oResults[1]->ItemNameAsWideString()), "CK_A");
    EXPECT_EQ(m_oResults[1]->CompareStatus(), iesExtra);

    // Roles swapped: object 1 is the target side.
    m_oResults.clear();
    WideString wsText;
    // Called directly because CompareSets always passes false for the swap flag. The order of the
    // nodes is expected to stay the same while the two statuses change places.
    CompareTableViewConstraints(m_oT1.get(), m_oT2.get(), true, m_oResults, wsText, c_oDefaultNames, true, false, m_bError,
                                m_wsError);
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesExtra);
    EXPECT_EQ(m_oResults[1]->CompareStatus(), iesMissing);
}

TEST_F(ConstraintSetTest, UnnamedChecks) {
    m_oT1->AddConstraint(Check(u"", u"x > 0"));
    m_oT2->AddConstraint(Check(u"", u"x > 0"));
    EXPECT_EQ(CompareSets(), iesEqual);
    ASSERT_EQ(m_oResults.size(), 1u);
    // Constraints without a name get no node each; one shared node stands for them all. When
    // everything in it pairs as equal, its text stays empty.
    EXPECT_EQ(Utf8(m_oResults[0]->ItemNameAsWideString()), "<< unnamed >>");
    EXPECT_EQ(m_oResults[0]->NodeType(), ntUnnamedConstraints);
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesEqual);
    EXPECT_TRUE(m_oResults[0]->CompareResultTextAsWideString().empty());

    // Only in the source.
    m_oT2 = Table(u"T");
    EXPECT_EQ(CompareSets(), iesSomeSubItemsDiffer);
    ASSERT_EQ(m_oResults.size(), 1u);
    // A leftover unnamed check makes the shared node iesDifferent, not iesExtra or iesMissing as
    // for a named one; only the text tells which side has it.
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesDifferent);
    EXPECT_EQ(Utf8(m_oResults[0]->CompareResultTextAsWideString()),
              Utf8(u"Not in target: " + m_oT1->GetConstraint(0)->GetUnnamedSummaryTextWide() + u"\r\n"));

    // Only in the target.
    std::swap(m_oT1, m_oT2);
    // After the swap object 1 is the empty table, so the same check is now reported from the other
    // side.
    EXPECT_EQ(CompareSets(), iesSomeSubItemsDiffer);
    EXPECT_EQ(Utf8(m_oResults[0]->CompareResultTextAsWideString()),
              Utf8(u"Not in source: " + m_oT2->GetConstraint(0)->GetUnnamedSummaryTextWide() + u"\r\n"));
}

// Unnamed checks that say the same condition in other words (as the server rewrites a check
// it keeps) pair by content when no check on the other side is equal to them; checks on other
// columns, or a column check against a table check, never pair.
TEST_F(ConstraintSetTest, UnnamedChecksWrittenOtherwise) {
    // An empty column means a table check. The node and set statuses go together: iesEquivalent
    // gives iesSubItemsEquivalent, iesDifferent gives iesSomeSubItemsDiffer, and iesEqual stays
    // iesEqual.
    const struct {
        const char16_t* m_wsDef1;
        const char16_t* m_wsColumn1;
        const char16_t* m_wsDef2;
        const char16_t* m_wsColumn2;
        bool m_bParse, m_bIgnoreParens;
        TItemEqualStatus m_kNode, m_kSet;
        const char* m_sWhy;
    } aCases[] = {
        {u"[qty] > 0", u"qty", u"qty > 0", u"qty", true, false, iesEquivalent, iesSubItemsEquivalent, "brackets only"},
        {u"[qty] > 0", u"qty", u"qty > 0", u"qty", true, true, iesEqual, iesEqual, "brackets only, treated as equal"},
        {u"[qty] > 0", u"qty", u"qty > 0", u"QTY", false, false, iesEquivalent, iesSubItemsEquivalent,
         "brackets only, parsing off; the column's case does not count"},
        {u"([qty]>(0))", u"", u"qty > 0", u"", true, false, iesEquivalent, iesSubItemsEquivalent, "parentheses"},
        {u"([qty]>(0))", u"", u"qty > 0", u"", true, true, iesEqual, iesEqual, "parentheses, treated as equal"},
        {u"([qty]>(0))", u"", u"qty > 0", u"", false, true, iesDifferent, iesSomeSubItemsDiffer,
         "parentheses need the parsing option"},
        {u"[qty] > 0", u"qty", u"qty > 0", u"", true, true, iesDifferent, iesSomeSubItemsDiffer,
         "a column check against a table check"},
        {u"[qty] > 0", u"qty", u"qty > 0", u"amount", true, true, iesDifferent, iesSomeSubItemsDiffer,
         "checks on other columns"},
        {u"[qty] > 0", u"", u"qty > 1", u"", true, true, iesDifferent, iesSomeSubItemsDiffer, "another condition"},
    };
    for (const auto& c : aCases) {
        auto Add = [](TQVSQLTable* p_oTable, const char16_t* p_wsDef, const char16_t* p_wsColumn) {
            auto oCheck = Check(u"", p_wsDef);
            // The column is attached as the check's primary field, which is what sets a column
            // check apart from a table check with the same definition.
            if (*p_wsColumn) oCheck->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(p_wsColumn, dbsoNone));
            p_oTable->AddConstraint(std::move(oCheck));
        };
        // New tables for each case; otherwise the checks of earlier cases would pile up and take
        // part in the pairing.
        m_oT1 = Table(u"T");
        m_oT2 = Table(u"T");
        Add(m_oT1.get(), c.m_wsDef1, c.m_wsColumn1);
        Add(m_oT2.get(), c.m_wsDef2, c.m_wsColumn2);
        EXPECT_EQ(CompareSets(c.m_bParse, c.m_bIgnoreParens), c.m_kSet) << c.m_sWhy;
        ASSERT_EQ(m_oResults.size(), 1u) << c.m_sWhy;
        EXPECT_EQ(m_oResults[0]->CompareStatus(), c.m_kNode) << c.m_sWhy;
        const std::string sText = Utf8(m_oResults[0]->CompareResultTextAsWideString());
        // Where the checks do not pair, only the start of the text is tested: rfind from position
        // 0 can match nowhere else. A pair found by content must give the full line, even when its
        // status is iesEqual, unlike two checks with identical text, whose node has none.
        if (c.m_kNode == iesDifferent)
            EXPECT_EQ(sText.rfind("Not in target: ", 0), 0u) << c.m_sWhy << ": " << sText;
        else
            EXPECT_EQ(sText, Utf8(u"Check constraint definition in source script is \"" + WideString(c.m_wsDef1) +
                                  u"\", and \"" + c.m_wsDef2 + u"\" in target script\r\n"))
                << c.m_sWhy;
    }

    // Beside an equal pair in the same table.
    m_oT1 = Table(u"T");
    m_oT2 = Table(u"T");
    // Gives the check a name after it was created without one, so it is still expected to be
    // treated as unnamed.
    auto Unnamed = [](const char16_t* p_wsMadeUpName, const char16_t* p_wsDef) {
        auto oCheck = Check(u"", p_wsDef);
        oCheck->SetNameAsWideString(p_wsMadeUpName);
        return oCheck;
    };
    // The made-up names cross over on purpose. Pairing by name would set "[a] > 0" against "b > 0"
    // under CK_1 and report a difference. Pairing by content matches the two "b > 0" checks
    // exactly and leaves "[a] > 0" for "a > 0", which is equal with these options.
    m_oT1->AddConstraint(Unnamed(u"CK_1", u"[a] > 0"));
    m_oT1->AddConstraint(Unnamed(u"CK_2", u"b > 0"));
    m_oT2->AddConstraint(Unnamed(u"CK_1", u"b > 0"));
    m_oT2->AddConstraint(Unnamed(u"CK_2", u"a > 0"));
    EXPECT_EQ(CompareSets(true, true), iesEqual);
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesEqual);
}

// A definition without a canonical form is still compared (token by token); it never stops
// the comparison of the table.
TEST_F(ConstraintSetTest, CheckDefinitionThatCannotBeRead) {
    // The closing parenthesis has no opening one, so this definition cannot be parsed as a
    // condition.
    m_oT1->AddConstraint(Check(u"CK", u"x = 1)"));
    m_oT2->AddConstraint(Check(u"CK", u"x = 2"));
    m_oT1->AddConstraint(Check(u"CK_S", u"[Status] IN ('N', 'P', 'S')"));
    m_oT2->AddConstraint(Check(u"CK_S", u"[Status] IN ('N', 'S')"));
    // The returned status is not looked at; what matters is that no error is raised and that both
    // named pairs still get a node.
    CompareSets();
    EXPECT_FALSE(m_bError) << Utf8(m_wsError);
    EXPECT_TRUE(m_wsError.empty());
    ASSERT_EQ(m_oResults.size(), 2u);
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesDifferent);
    EXPECT_EQ(m_oResults[1]->CompareStatus(), iesDifferent);
}

TEST_F(ConstraintSetTest, TwoFullTextIndexesOnOneSide) {
    m_oT1->AddIndex(std::make_unique<TQVSQLFullTextIndex>());
    m_oT1->AddIndex(std::make_unique<TQVSQLFullTextIndex>());
    WideString wsText;
    // A try block and not EXPECT_THROW, since the message is checked too. It names the source
    // because object 1, which holds both indexes, is on that side.
    try {
        CompareTableIndexes(m_oT1.get(), m_oT2.get(), false, m_oResults, wsText, c_oDefaultNames);
        FAIL() << "no error";
    } catch (const EQVKestrovaGeneral& e) {
        EXPECT_STREQ(e.what(), "Multiple full-text indexes on a single table (source script/database)!");
    }
}

TEST_F(ConstraintSetTest, FullTextIndexPairing) {
    WideString wsText;
    m_oT1->AddIndex(std::make_unique<TQVSQLFullTextIndex>());
    EXPECT_EQ(CompareTableIndexes(m_oT1.get(), m_oT2.get(), false, m_oResults, wsText, c_oDefaultNames), iesSomeSubItemsDiffer);
    ASSERT_EQ(m_oResults.size(), 1u);
    // The index has no name here, so the node carries a fixed caption. Unlike the shared node of
    // unnamed checks, a one-sided full-text index is iesExtra.
    EXPECT_EQ(Utf8(m_oResults[0]->ItemNameAsWideString()), "<< full-text index >>");
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesExtra);

    // These calls bypass CompareSets, so the node of the first round has to be removed by hand.
    m_oResults.clear();
    m_oT2->AddIndex(std::make_unique<TQVSQLFullTextIndex>());
    EXPECT_EQ(CompareTableIndexes(m_oT1.get(), m_oT2.get(), false, m_oResults, wsText, c_oDefaultNames), iesEqual);
    EXPECT_EQ(m_oResults[0]->CompareStatus(), iesEqual);
}

// ---- single constraints -------------------------------------------------------------------

struct CheckDefRow {
    const char16_t* m_wsDef1;
    const char16_t* m_wsDef2;
    bool m_bParse;
    bool m_bIgnoreParens;
    TItemEqualStatus m_kExpected;
    const char* m_sWhy;
};

class CheckDefinitionTest : public ::testing::TestWithParam<CheckDefRow> {
protected:
    void SetUp() override { test::ResetSettings(); }
};

// Both constraints are named CK, so the definitions alone decide the status.
TEST_P(CheckDefinitionTest, Status) {
    const CheckDefRow& r = GetParam();
    auto c1 = Check(u"CK", r.m_wsDef1);
    auto c2 = Check(u"CK", r.m_wsDef2);
    WideString wsText;
    bool bError = false;
    WideString wsError;
    // Mind the order of the two flags: here ignoring parentheses comes before parsing, while
    // CompareTableViewConstraints takes parsing first. Both are bool, so a mix-up compiles without
    // complaint.
    EXPECT_EQ(CompareConstraint(c1.get(), c2.get(), wsText, c_oDefaultNames, r.m_bIgnoreParens, r.m_bParse, bError, wsError),
              r.m_kExpected)
        << r.m_sWhy;
    // The line is expected for every row, also those rated iesEqual, and has no line break at its
    // end, unlike the text in the unnamed node.
    WideString wsLine = u"Check constraint definition in source script is \"" + AbbreviateTextForMessage(r.m_wsDef1) +
                        u"\", and \"" + AbbreviateTextForMessage(r.m_wsDef2) + u"\" in target script";
    EXPECT_EQ(Utf8(wsText), Utf8(wsLine)) << r.m_sWhy;
}

// The three "(qty > 0)" rows show the flags at work on one pair of texts: parsing alone gives
// iesEquivalent, parsing with parentheses ignored gives iesEqual, and no parsing gives
// iesDifferent.
const CheckDefRow kCheckDefRows[] = {
    {u"[qty] > 0", u"qty > 0", true, false, iesEquivalent, "brackets only: plain comparison, no parse"},
    {u"[qty] > 0", u"qty > 0", false, false, iesEquivalent, "brackets only, parsing off"},
    {u"[QTY] > 0", u"qty > 0", true, true, iesEqual, "brackets and case only, treated as equal"},
    {u"[qty] > 0", u"qty > 0", false, true, iesEquivalent, "treating as equal extends parsing, which is off"},
    {u"(qty > 0)", u"qty > 0", true, false, iesEquivalent, "redundant parentheses: canonically equal"},
    {u"(qty > 0)", u"qty > 0", true, true, iesEqual, "redundant parentheses treated as equal"},
    {u"(qty > 0)", u"qty > 0", false, false, iesDifferent, "parsing off"},
    {u"qty > 0", u"qty > 1", true, false, iesDifferent, "values differ"},
    {u"x LIKE '[0-9]%'", u"x LIKE '0-9%'", true, false, iesDifferent, "brackets inside a literal are kept"},
    {u"x = 'a'", u"x = 'A'", true, false, iesDifferent, "literal case is kept"},
};
// Each row runs as a test of its own, numbered from 0 in table order, so a failure in Status/4
// points to the fifth row.
INSTANTIATE_TEST_SUITE_P(Rows, CheckDefinitionTest, ::testing::ValuesIn(kCheckDefRows));

// A plain TEST has no fixture, so the settings are reset in the body.
TEST(CompareConstraint, ForeignKeyActionAndTypes) {
    test::ResetSettings();
    auto MakeFK = [] {
        auto c = std::make_unique<TQVSQLConstraint>();
        c->SetConstraintType(dbctForeignKey);
        c->SetNameAsWideString(u"FK");
        c->AddPrimaryField(std::make_unique<TQVSQLConstraintField>(u"a", dbsoNone));
        return c;
    };
    auto c1 = MakeFK();
    auto c2 = MakeFK();
    c2->SetOnUpdateCascadeAction(dbcaCascade);
    WideString wsText;
    bool bError = false;
    WideString wsError;
    // The same wsText goes into each call without being cleared. The exact matches below therefore
    // also require each comparison to replace the earlier text, not add to it.
    EXPECT_EQ(CompareConstraint(c1.get(), c2.get(), wsText, c_oDefaultNames, false, true, bError, wsError), iesDifferent);
    EXPECT_EQ(Utf8(wsText), Utf8(u"FK cascade options in source script are \"" + c1->CascadeOptionsForDisplay() +
                                 u"\", and \"" + c2->CascadeOptionsForDisplay() + u"\" in target script"));

    // Built anew so that the cascade action set above does not add a second difference.
    c2 = MakeFK();
    c2->SetConstraintType(dbctUnique);
    EXPECT_EQ(CompareConstraint(c1.get(), c2.get(), wsText, c_oDefaultNames, false, true, bError, wsError), iesDifferent);
    EXPECT_EQ(Utf8(wsText),
              "Constraint type in source script is \"Foreign Key\", and is \"Unique Constraint\" in "
              "target script");

    c2 = MakeFK();
    // Only the case of the column name differs, "a" against "A", which is rated milder than a real
    // difference.
    c2->SetPrimaryFieldNameWide(0, u"A");
    EXPECT_EQ(CompareConstraint(c1.get(), c2.get(), wsText, c_oDefaultNames, false, true, bError, wsError), iesCaseDiffers);

    // Only the extended properties differ.
    c2 = MakeFK();
    c2->AddProperty(std::make_unique<TQVSQLExtendedProperty>());
    EXPECT_EQ(CompareConstraint(c1.get(), c2.get(), wsText, c_oDefaultNames, false, true, bError, wsError),
              iesOnlyExtPropDiffer);
    EXPECT_EQ(Utf8(wsText), "Extended property list differs");
}

// Outside string literals, case, surrounding spaces and identifier quotes, both brackets and
// double quotes, do not count. Between single quotes every character does, so '[x]' is not 'x'.
TEST(CheckTextsEqualPlain, LiteralsStayExact) {
    EXPECT_TRUE(CheckTextsEqualPlain(u" [a] > \"b\" ", u"A > B"));
    EXPECT_FALSE(CheckTextsEqualPlain(u"a = 'x'", u"a = 'X'"));
    EXPECT_FALSE(CheckTextsEqualPlain(u"a LIKE '[x]'", u"a LIKE 'x'"));
}

}  // namespace
}  // namespace qv
