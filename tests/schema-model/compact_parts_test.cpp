// The small parts of model objects: a text held by several objects at once stays the same for
// the others when one changes it, and a part most objects lack reads as empty until set.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "QVKRV_DBObjects.h"
#include "QVKRV_ScriptOperation.h"
#include "QVWordTable.h"

namespace qv {
namespace {

TEST(CompactParts, ATextHeldTwiceChangesOnlyWhereItIsChanged) {
    TQVSQLStoredProc oProc;
    const TQVSharedText oText(u"CREATE PROCEDURE p AS SELECT 1");
    oProc.SetVerbatimText(oText);
    TSQLText oStatement(oText);
    oStatement.AddLineWide(u"GO");
    EXPECT_EQ(oStatement.GetTextWide(), u"CREATE PROCEDURE p AS SELECT 1\r\nGO");
    EXPECT_EQ(oProc.VerbatimTextAsWideString(), u"CREATE PROCEDURE p AS SELECT 1");

    // A copy of the object shares the text; setting the copy's text leaves the original alone.
    auto oCopy = oProc.CopyCreate();
    auto* pCopy = dynamic_cast<TQVSQLStoredProc*>(oCopy.get());
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->VerbatimTextAsWideString(), oProc.VerbatimTextAsWideString());
    pCopy->SetVerbatimTextAsWideString(u"CREATE PROCEDURE p AS SELECT 2");
    EXPECT_EQ(oProc.VerbatimTextAsWideString(), u"CREATE PROCEDURE p AS SELECT 1");
}

// Texts of characters below 256 are kept at one byte each, others at two: either way a text
// reads back exactly as it was set, also after more is appended.
TEST(CompactParts, ASharedTextReadsBackExactlyWhateverItsCharacters) {
    struct TCase {
        WideString m_wsText;
        WideString m_wsAppended;
        const char* m_sWhy;
    };
    const TCase aCases[] = {
        {u"CREATE TABLE t (a int)", u"", "plain ASCII"},
        {u"SELECT '\u00E9t\u00E9', '\u00FF'", u"", "Latin-1 letters up to 255"},
        {u"SELECT N'\u20AC \u0100'", u"", "characters above 255"},
        {u"SELECT 1", u"\r\n-- \u4E2D", "a narrow text that a wide line widens"},
        {WideString(u"a\0b", 3), u"", "an embedded NUL"},
        {u"", u"\r\nGO", "an empty text appended to"},
    };
    for (const TCase& oCase : aCases) {
        TQVSharedText oText(oCase.m_wsText);
        EXPECT_EQ(oText.Get(), oCase.m_wsText) << oCase.m_sWhy;
        EXPECT_EQ(oText.Empty(), oCase.m_wsText.empty()) << oCase.m_sWhy;
        const TQVSharedText oHeld = oText;
        oText.Append(oCase.m_wsAppended);
        EXPECT_EQ(oText.Get(), oCase.m_wsText + oCase.m_wsAppended) << oCase.m_sWhy;
        EXPECT_EQ(oHeld.Get(), oCase.m_wsText) << oCase.m_sWhy << ": another holder keeps its text";
        // Kept at two bytes whatever the characters, the text reads in place, and is set
        // again from its own characters without reading freed ones.
        TQVSharedText oWide;
        oWide.SetWide(oCase.m_wsText);
        EXPECT_EQ(oWide.WideView(), oCase.m_wsText) << oCase.m_sWhy;
        EXPECT_EQ(oWide.Get(), oCase.m_wsText) << oCase.m_sWhy;
        const TQVSharedText oWideHeld = oWide;
        EXPECT_EQ(oWideHeld.WideView().data(), oWide.WideView().data()) << oCase.m_sWhy << ": one copy for both";
        oWide = TQVSharedText();
        oWide.SetWide(oCase.m_wsText + oCase.m_wsAppended);
        oWide.SetWide(oWide.WideView().substr(oWide.WideView().size() / 2));
        const WideString wsWhole = oCase.m_wsText + oCase.m_wsAppended;
        EXPECT_EQ(oWide.WideView(), WideStringView(wsWhole).substr(wsWhole.size() / 2)) << oCase.m_sWhy;
        EXPECT_EQ(oWideHeld.WideView(), oCase.m_wsText) << oCase.m_sWhy << ": another holder keeps its text";
        // Set, the text reads in place at the width it is kept, and is set again from its own
        // characters (in place when kept at two bytes) without reading freed ones.
        TQVSharedText oSet(wsWhole);
        const bool bWide = std::any_of(wsWhole.begin(), wsWhole.end(), [](char16_t c) { return c > 255; });
        EXPECT_EQ(oSet.View().Wide(), bWide || wsWhole.empty()) << oCase.m_sWhy;
        EXPECT_EQ(oSet.View().ToWide(), wsWhole) << oCase.m_sWhy;
        WideString wsScratch;
        oSet.Set(oSet.View().AsUnits(wsScratch).substr(wsWhole.size() / 2));
        EXPECT_EQ(oSet.Get(), wsWhole.substr(wsWhole.size() / 2)) << oCase.m_sWhy;
    }
}

// A table's statement text grows by one line for each of its later statements (indexes,
// keys, columns): appending copied the whole text each time. Many appends, across widths and
// with other holders taken on the way, read back exactly.
TEST(CompactParts, ManyAppendsReadBackAndLeaveOtherHoldersAlone) {
    TQVSharedText oText(u"CREATE TABLE t (a int)");
    WideString wsExpected = oText.Get();
    std::vector<std::pair<TQVSharedText, WideString>> aHeld;
    for (int i = 0; i < 3000; ++i) {
        const WideString wsLine = i == 1500 ? WideString(u"\r\n-- \u4E2D") : u"\r\nCREATE INDEX i" + IntToWide(i);
        oText.Append(wsLine);
        wsExpected += wsLine;
        if (i % 700 == 0) aHeld.emplace_back(oText, wsExpected);
    }
    EXPECT_EQ(oText.Get(), wsExpected);
    for (auto& [oHeld, wsHeld] : aHeld) {
        EXPECT_EQ(oHeld.Get(), wsHeld);
        oHeld.Append(u"!");
        EXPECT_EQ(oHeld.Get(), wsHeld + u"!");
    }
    EXPECT_EQ(oText.Get(), wsExpected) << "appending to another holder left this one alone";
}

TEST(CompactParts, RarePartsReadEmptyUntilSetAndCopyWithTheObject) {
    TQVSQLField oField;
    EXPECT_EQ(oField.CollateTypeAsWideString(), u"");
    EXPECT_EQ(oField.DefaultValue().VarType(), varNull);
    oField.SetCollateTypeAsWideString(u"Latin1_General_CI_AS");
    oField.SetDefaultValue(Variant::Wide(u"(0)"));
    oField.SetIdentitySeed(u"100");

    TQVSQLField oCopy;
    oCopy.Assign(&oField);
    oField.SetCollateTypeAsWideString(u"");
    oField.SetDefaultValue(Variant::OfKind(varNull));
    EXPECT_EQ(oField.CollateTypeAsWideString(), u"");
    EXPECT_EQ(oField.DefaultValue().VarType(), varNull);
    EXPECT_EQ(oCopy.CollateTypeAsWideString(), u"Latin1_General_CI_AS");
    EXPECT_EQ(oCopy.DefaultValue().TextAsWide(), u"(0)");
    EXPECT_EQ(oCopy.IdentitySeed(), u"100");

    // A Null carrying a value of its own is kept as it was given.
    Variant vOdd = Variant::OfKind(varNull);
    vOdd.m_iInt = 7;
    oField.SetDefaultValue(vOdd);
    EXPECT_EQ(oField.DefaultValue().m_iInt, 7);
}

// Holders of an equal repeated text share one copy; each still reads back exactly what it was
// set to, also when set from its own text, emptied, or given more values than are kept.
TEST(CompactParts, RepeatedTextsShareEqualValuesAndReadBackAsSet) {
    TQVRepeatedText oFirst(u"PRIMARY");
    TQVRepeatedText oSecond;
    oSecond.Set(WideString(u"PRIMARY"));
    EXPECT_EQ(&oFirst.Get(), &oSecond.Get()) << "one copy for an equal value";
    oFirst.Set(oFirst.Get());
    EXPECT_EQ(oFirst.Get(), u"PRIMARY");

    std::vector<TQVRepeatedText> aoTexts(12);
    const WideString awsValues[] = {u"A", u"Bb", u"PRIMARY", u"Ccc", u"Dddd", u"Eeeee"};
    for (std::size_t i = 0; i < aoTexts.size(); ++i)
        aoTexts[i].Set(awsValues[i % std::size(awsValues)]);
    for (std::size_t i = 0; i < aoTexts.size(); ++i)
        EXPECT_EQ(aoTexts[i].Get(), awsValues[i % std::size(awsValues)]) << i;
    TQVRepeatedText oCopy = oSecond;
    oSecond.Set(u"");
    EXPECT_TRUE(oSecond.Empty());
    EXPECT_EQ(oSecond.Get(), u"");
    EXPECT_EQ(oCopy.Get(), u"PRIMARY");
    EXPECT_EQ(oFirst.Get(), u"PRIMARY");
}

TEST(WordTable, FindsWordsIgnoringCaseAsAScanWould) {
    const TQVWordTable<int> oTable{{u"INT", 1}, {u"INTEGER", 2}, {u"Int", 3}, {u"CURSOR VARYING", 4}, {u"ÄB", 5}};
    struct TCase {
        std::u16string_view m_wsWord;
        int m_iExpected;  // 0: not found
        const char* m_sWhy;
    };
    const TCase aCases[] = {
        {u"int", 1, "any case; the earlier of two equal entries wins"},
        {u"InTeGeR", 2, "a longer word sharing the start"},
        {u"INTE", 0, "a start of a word is no word"},
        {u"cursor varying", 4, "words with a blank"},
        {u"äb", 5, "letters beyond ASCII fold too"},
        {u"", 0, "the empty word"},
        {u"INTEGERINTEGERINTEGER", 0, "longer than any word held"},
    };
    for (const TCase& oCase : aCases) {
        const int* pValue = oTable.Find(oCase.m_wsWord);
        EXPECT_EQ(pValue != nullptr ? *pValue : 0, oCase.m_iExpected) << oCase.m_sWhy;
    }
}

}  // namespace
}  // namespace qv
