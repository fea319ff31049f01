// Name, type-category and text routines; above all the wrapping of long literals, whose
// pieces must join into the original value for every line limit.
#include <gtest/gtest.h>

#include <string>

#include "QVKRV_DBObjects.h"
#include "QVKRV_DBUtils.h"
#include "QVKRV_SQLScripter.h"

namespace qv {
namespace {

// Feeds names, type values, literals and small tables to the free functions and compares the
// results with exact texts, numbers or pointers. The wrapping tests send a value through Quote and
// WrapLongQuotedText and then read it back with JoinedValue, so a result is judged by the value it
// yields and by its line lengths, not by where the cuts fall. Lines splits the same text for the
// length checks. The rebuild tests fill tables through AddField and compare the returned lists by
// pointer and by order. The tests share no state, as each builds its own objects.
std::unique_ptr<TQVSQLObjectName> Name(const char16_t* p_wsOwner, const char16_t* p_wsObject) {
    auto oName = std::make_unique<TQVSQLObjectName>(p_wsObject);
    oName->SetOwnerNameAsWideString(p_wsOwner);
    return oName;
}

TEST(ObjectNameTexts, DisplayAndQuoted) {
    struct Row {
        const char16_t* m_wsOwner;
        bool m_bOmitDbo;
        const char16_t* m_wsDisplay;
        const char16_t* m_wsQuoted;
    };
    // Leaving the owner out applies to dbo in any letter case, so DBO disappears from the display
    // text, while the quoted text keeps it as written. An empty owner gives neither a leading dot
    // nor empty brackets, whatever the flag says.
    const Row aRows[] = {
        {u"dbo", true, u"Orders", u"[dbo].[Orders]"},
        {u"dbo", false, u"dbo.Orders", u"[dbo].[Orders]"},
        {u"DBO", true, u"Orders", u"[DBO].[Orders]"},
        {u"sales", true, u"sales.Orders", u"[sales].[Orders]"},
        {u"", true, u"Orders", u"[Orders]"},
        {u"", false, u"Orders", u"[Orders]"},
    };
    TSQLScripter oScripter(sv2005OrNewer);
    for (const Row& r : aRows) {
        auto oName = Name(r.m_wsOwner, u"Orders");
        EXPECT_EQ(ObjectNameToDisplayTextOmitDbo(*oName, r.m_bOmitDbo), r.m_wsDisplay);
        EXPECT_EQ(ObjectNameToQuotedText(*oName, &oScripter), r.m_wsQuoted);
    }
    EXPECT_EQ(ObjectNameToDisplayText(*Name(u"dbo", u"Orders")), u"dbo.Orders");
}

TEST(SQLVarTypeCategory, Categories) {
    struct Row {
        TQVSQLVarType m_kType;
        int m_iCategory;
    };
    // The last row casts 200 to the enumeration and expects 5, the category of dbftTime and
    // dbftXml, and not the 6 of dbftUnknownOrUDDT. A change to the fallback would show there.
    const Row aRows[] = {
        {dbftVarchar, 0},
        {dbftUnicodeChar, 0},
        {dbftDecimal, 1},
        {dbftNumeric, 1},
        {dbftTimeStamp, 1},
        {dbftBit, 1},
        {dbftUnicodeText, 2},
        {dbftImage, 3},
        {dbftDateTime2, 4},
        {dbftSmallDateTime, 4},
        {dbftTime, 5},
        {dbftXml, 5},
        {dbftUniqueIdentifier, 5},
        {dbftUnknownOrUDDT, 6},
        {static_cast<TQVSQLVarType>(200), 5},
    };
    for (const Row& r : aRows)
        EXPECT_EQ(GetSQLVarTypeCategory(r.m_kType), r.m_iCategory) << static_cast<int>(r.m_kType);
}

TEST(TruncateWithEllipsis, CutsOnlyLongerTexts) {
    const WideString ws31(31, u'x');
    const WideString ws30(30, u'y');
    // The dots count towards the limit: 31 characters at limit 30 keep 27 and gain three dots,
    // which makes exactly 30.
    EXPECT_EQ(TruncateWithEllipsis(ws31, 30), WideString(27, u'x') + u"...");
    EXPECT_EQ(TruncateWithEllipsis(ws30, 30), ws30);
    // A limit below three still gives all three dots, so here the result is longer than the limit.
    EXPECT_EQ(TruncateWithEllipsis(u"abcdef", 2), u"...");
}

// ---- long literals -------------------------------------------------------------------------

// The string value of head + "N'a'" CRLF "  +N'b'" ... + tail, checking the framing on the way.
WideString JoinedValue(const WideString& p_wsWrapped, const WideString& p_wsHead, const WideString& p_wsTail) {
    // EXPECT is used because ASSERT returns without a value and so compiles only in functions
    // returning void. A mismatch is recorded and the reading goes on.
    EXPECT_EQ(p_wsWrapped.substr(0, p_wsHead.size()), p_wsHead);
    EXPECT_GE(p_wsWrapped.size(), p_wsHead.size() + p_wsTail.size());
    EXPECT_EQ(p_wsWrapped.substr(p_wsWrapped.size() - p_wsTail.size()), p_wsTail);
    // Only the pieces and the breaks between them remain. For EXEC(N'ab') with a head of 5 and a
    // tail of 1, the 11 characters leave the 5 of N'ab'.
    const WideString ws = p_wsWrapped.substr(p_wsHead.size(), p_wsWrapped.size() - p_wsHead.size() - p_wsTail.size());
    WideString wsValue;
    std::size_t i = 0;
    bool bFirst = true;
    while (i < ws.size()) {
        if (!bFirst) {
            // Between pieces: CR LF, the indent and "+" (or, before a tail line, CR LF and the
            // indent alone).
            EXPECT_EQ(ws.substr(i, 4), u"\r\n  ") << "at " << i;
            i += 4;
            if (i == ws.size())
                break;
            EXPECT_EQ(ws[i], u'+');
            ++i;
        }
        bFirst = false;
        // The prefix is optional so that one reader serves both forms that Quote makes.
        if (ws[i] == u'N')
            ++i;
        EXPECT_EQ(ws[i], u'\'');
        ++i;
        while (i < ws.size()) {
            if (ws[i] == u'\'') {
                // A doubled quote must lie whole within one piece. Had it''s been cut between its
                // quotes, the first piece would read 'it'' and its end would count as a doubled
                // quote, so the line break and the indent would run into the value and the
                // comparison would fail.
                if (i + 1 < ws.size() && ws[i + 1] == u'\'') {
                    wsValue += u'\'';
                    i += 2;
                    continue;
                }
                ++i;  // closing quote
                break;
            }
            wsValue += ws[i++];
        }
    }
    return wsValue;
}

// Doubles each quote inside the value, which JoinedValue undoes: it's becomes N'it''s' or 'it''s',
// and an empty value becomes N'' or ''.
WideString Quote(const WideString& p_wsValue, bool p_bUnicode) {
    WideString ws = p_bUnicode ? u"N'" : u"'";
    for (char16_t c : p_wsValue) {
        ws += c;
        if (c == u'\'')
            ws += c;
    }
    return ws + u"'";
}

// Gives at least one line, since the text after the last break is added even when it is empty.
// Each step moves on by two to pass the CR and the LF, so "a\r\nb" gives a and b.
std::vector<WideString> Lines(const WideString& p_ws) {
    std::vector<WideString> aws;
    std::size_t iStart = 0;
    for (std::size_t i; (i = p_ws.find(u"\r\n", iStart)) != WideString::npos; iStart = i + 2)
        aws.push_back(p_ws.substr(iStart, i - iStart));
    aws.push_back(p_ws.substr(iStart));
    return aws;
}

TEST(WrapLongQuotedText, OptionOffOrShortLiteralIsPlainConcatenation) {
    // The literal is far longer than 250, so only the option being off keeps it on one line. In
    // the second call the option is on, but the whole text has just 12 characters.
    const WideString wsLong = Quote(WideString(1000, u'a'), true);
    EXPECT_EQ(WrapLongQuotedText(wsLong, u"EXEC(", u")", false, 250), u"EXEC(" + wsLong + u")");
    EXPECT_EQ(WrapLongQuotedText(u"N'abc'", u"EXEC(", u")", true, 250), u"EXEC(N'abc')");
}

TEST(WrapLongQuotedText, SixHundredCharacterLiteralAt250) {
    WideString wsValue;
    // The letters run through the alphabet instead of repeating one, so pieces put in the wrong
    // order would change the value as well.
    for (int i = 0; i < 600; ++i)
        wsValue += static_cast<char16_t>(u'a' + i % 26);
    const WideString wsWrapped = WrapLongQuotedText(Quote(wsValue, true), u"EXEC(", u")", true, 250);
    const std::vector<WideString> awsLines = Lines(wsWrapped);
    // Two lines of 250 hold at most 500 characters, so 600 need a third even before quotes and
    // indents are counted.
    ASSERT_GE(awsLines.size(), 3u);
    EXPECT_EQ(awsLines[0].substr(0, 7), u"EXEC(N'");
    for (std::size_t i = 0; i < awsLines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(awsLines[i].size(), 250u);
        if (i > 0) {
            EXPECT_EQ(awsLines[i].substr(0, 5), u"  +N'");
        }
        // The tail belongs to the last line and counts towards its limit; the lines before it end
        // with a bare closing quote.
        const WideString wsClose = i + 1 < awsLines.size() ? u"'" : u"')";
        EXPECT_EQ(awsLines[i].substr(awsLines[i].size() - wsClose.size()), wsClose);
    }
    EXPECT_EQ(JoinedValue(wsWrapped, u"EXEC(", u")"), wsValue);
}

TEST(WrapLongQuotedText, TailGoesOnItsOwnLineWhenTheQuoteFillsTheLine) {
    // "H" + "'" + 17 characters is 19 = L - 1; the closing quote makes it exactly 20.
    const WideString wsBody(17, u'x');
    // Adding XY to the full line would make 22 characters. The tail then follows the indent
    // without a plus sign, because it is not a piece of the literal.
    EXPECT_EQ(WrapLongQuotedText(u"'" + wsBody + u"'", u"H", u"XY", true, 20),
              u"H'" + wsBody + u"'\r\n  XY");
}

// Regression: cutting between the two quotes of a doubled quote, or between the halves of a
// surrogate pair, changed the value; a small limit made the wrapping run forever.
TEST(WrapLongQuotedText, PiecesJoinIntoTheValueForEveryLimit) {
    // One character made of two UTF-16 code units, which a cut must keep together.
    const WideString wsSurrogate = u"\U0001F600";
    // The values put uncuttable pairs at many positions: 60 quotes become 120 once doubled, and
    // the lambda repeats a group of four code units that grows to five when quoted. The empty
    // value checks that a literal without content survives.
    const std::vector<WideString> awsValues = {
        WideString(60, u'\''),
        u"it's " + WideString(40, u'q') + u"''" + u"x'y" + WideString(30, u'z') + u"'",
        [&] {
            WideString ws;
            for (int i = 0; i < 30; ++i)
                ws += wsSurrogate + u"a'";
            return ws;
        }(),
        WideString(300, u'b'),
        u"",
    };
    // The smallest limits are no longer than the head EXEC( itself, and the largest exceeds some
    // of the literals, so both the wrapped and the unwrapped results occur.
    const int aiLimits[] = {1, 5, 6, 7, 8, 9, 10, 11, 13, 17, 20, 31, 80, 250};
    for (const WideString& wsValue : awsValues) {
        for (bool bUnicode : {false, true}) {
            for (int iLimit : aiLimits) {
                SCOPED_TRACE(testing::Message() << "limit " << iLimit << " unicode " << bUnicode
                                                << " length " << wsValue.size());
                const WideString wsWrapped = WrapLongQuotedText(Quote(wsValue, bUnicode), u"EXEC(", u")", true, iLimit);
                // JoinedValue reads an unwrapped literal as a single piece, so limits that leave
                // no room for wrapping pass the same check.
                EXPECT_EQ(JoinedValue(wsWrapped, u"EXEC(", u")"), wsValue);
                // Equal code units do not prove it: a pair split over two pieces joins again.
                for (const WideString& wsLine : Lines(wsWrapped))
                    EXPECT_FALSE(wsLine.size() >= 2 && wsLine.back() == u'\'' &&
                                 wsLine[wsLine.size() - 2] >= 0xD800 && wsLine[wsLine.size() - 2] <= 0xDBFF)
                        << "a surrogate pair was split";
            }
        }
    }
}

TEST(WrapLongQuotedText, LinesStayWithinTheLimitWhenItLeavesRoom) {
    const WideString wsValue = WideString(100, u'k') + u"''" + WideString(100, u'm');
    // At 9 the five characters of "  +N'" and the closing quote leave three for content, enough
    // for a doubled quote, which needs two.
    for (int iLimit : {9, 10, 40, 101}) {
        SCOPED_TRACE(iLimit);
        const WideString wsWrapped = WrapLongQuotedText(Quote(wsValue, true), u"X ", u"", true, iLimit);
        for (const WideString& wsLine : Lines(wsWrapped))
            EXPECT_LE(wsLine.size(), static_cast<std::size_t>(iLimit));
    }
}

TEST(WrapLongQuotedText, LimitTooSmallGivesTheUnwrappedText) {
    const WideString wsLiteral = Quote(WideString(50, u'a'), true);
    // The head alone fills the five characters, and a continuation line needs six for its framing
    // before it holds any content. The limit is then given up rather than the value.
    EXPECT_EQ(WrapLongQuotedText(wsLiteral, u"EXEC(", u")", true, 5), u"EXEC(" + wsLiteral + u")");
}

// ---- table rebuild column lists -----------------------------------------------------------------

TQVSQLField* AddField(TQVSQLTable& p_oTable, const char16_t* p_wsName, TQVSQLNullType p_kNull,
                      bool p_bIdentity = false, bool p_bDefault = false, bool p_bWorkingDefault = false) {
    // The table takes the field over and hands back a plain pointer, by which the tests recognise
    // the field in the result lists.
    auto oField = std::make_unique<TQVSQLField>();
    oField->SetNameAsWideString(p_wsName);
    oField->SetNullType(p_kNull);
    oField->SetIdentity(p_bIdentity);
    // A default is set only on request, because the lists depend on whether a field has one.
    if (p_bDefault)
        oField->SetDefaultValue(Variant::Wide(u"0"));
    if (p_bWorkingDefault)
        oField->SetWorkingDefaultValue(Variant::Wide(u"1"));
    return p_oTable.AddField(std::move(oField));
}

TEST(RebuildColumnLists, FieldsNeedingDefaultValue) {
    TQVSQLTable oOld, oNew;
    AddField(oOld, u"Kept", dbntNotNull);
    AddField(oOld, u"BecameNotNull", dbntNull);
    AddField(oOld, u"BecameNotNullIdentity", dbntNull);
    AddField(oOld, u"StaysNullable", dbntNull);
    AddField(oNew, u"Kept", dbntNotNull);
    TQVSQLField* oBecame = AddField(oNew, u"becamenotnull", dbntNotNull);  // found ignoring case
    AddField(oNew, u"BecameNotNullIdentity", dbntNotNull, true);
    AddField(oNew, u"StaysNullable", dbntNull);
    TQVSQLField* oNewIdentity = AddField(oNew, u"NewIdentity", dbntNone, true, true);
    TQVSQLField* oNewNotNull = AddField(oNew, u"NewNotNull", dbntNotNull);
    AddField(oNew, u"NewNotNullWithDefault", dbntNotNull, false, true);
    AddField(oNew, u"NewNotNullWithWorking", dbntNotNull, false, false, true);
    AddField(oNew, u"NewNullable", dbntNull);

    std::vector<TQVSQLField*> aoList;
    GetFieldsNeedingDefaultValue(&oNew, &oOld, aoList);
    // The result follows the order of the new table. NewIdentity is listed in spite of its own
    // default and its null type dbntNone, whereas BecameNotNullIdentity, which the old table
    // already has, is not listed although it turns NOT NULL.
    EXPECT_EQ(aoList, (std::vector<TQVSQLField*>{oBecame, oNewIdentity, oNewNotNull}));

    aoList.clear();
    GetFieldsNeedingDefaultValue(nullptr, &oOld, aoList);
    EXPECT_TRUE(aoList.empty());
}

TEST(RebuildColumnLists, FieldsWithWorkingDefaults) {
    TQVSQLTable o1, o2;
    TQVSQLField* a1 = AddField(o1, u"A", dbntNotNull, false, false, true);
    AddField(o1, u"B", dbntNotNull);
    AddField(o1, u"C", dbntNotNull);
    TQVSQLField* a2 = AddField(o2, u"A", dbntNotNull, false, false, true);
    TQVSQLField* b2 = AddField(o2, u"B", dbntNotNull, false, false, true);
    std::vector<TQVSQLField*> aoList;
    GetFieldsWithWorkingDefaults(&o1, &o2, aoList);
    // Fields of the first table come before those of the second, and A appears twice because equal
    // names are not merged. C has no working default in either table and stays out.
    EXPECT_EQ(aoList, (std::vector<TQVSQLField*>{a1, a2, b2}));
    aoList.clear();
    // Without a second table nothing is listed, even though A of the first table has a working
    // default.
    GetFieldsWithWorkingDefaults(&o1, nullptr, aoList);
    EXPECT_TRUE(aoList.empty());
}

}  // namespace
}  // namespace qv
