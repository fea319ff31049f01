// The SQL vocabulary: version display texts, object-kind sets and literal quoting.
#include <gtest/gtest.h>

#include "QVSQLUtil_Common.h"

namespace qv {
namespace {

std::string Text(const WideString& s) { return WideToUtf8(s); }

TEST(SQLUtilCommon, VersionDisplayTexts) {
    EXPECT_EQ(Text(SQLVersionToDisplayString(svUnknown)), "Unknown");
    EXPECT_EQ(Text(SQLVersionToDisplayString(svNone)), "Undetermined");
    EXPECT_EQ(Text(SQLVersionToDisplayString(sv2005OrNewer)), "Version 2005");
    EXPECT_EQ(Text(SQLVersionToDisplayString(TMSSQLVersion(u"SQL 2019"))), "SQL 2019");

    // Joined newest first, so the order "Version 6.5; Version 2000" below cannot come from the
    // order of the list.
    TMSSQLVersions list = TMSSQLVersions(WideString(u"SQL 2019")) + TMSSQLVersion(sv2000) +
                          TMSSQLVersion(sv65);
    EXPECT_EQ(Text(SQLVersionsToDisplayString(list)), "Version 6.5; Version 2000")
        << "enumeration order, named versions left out";
    EXPECT_EQ(Text(SQLVersionsToDisplayString(TMSSQLVersions(WideString(u"x")))), "");
}

TEST(SQLUtilCommon, ScriptGenObjectSetText) {
    // The names come out in the order of the enumeration and not of the braces, joined by a comma
    // without a blank.
    EXPECT_EQ(Text(ScriptGenObjectSetToString({sgoTables, sgoDefaults})), "sgoDefaults,sgoTables");
    EXPECT_EQ(Text(ScriptGenObjectSetToString({})), "");
    EXPECT_EQ(Text(ScriptGenObjectSetToString({sgoExtendedProps, sgoNone})), "sgoNone,sgoExtendedProps");
}

TEST(SQLUtilCommon, PasswordNeverShows) {
    EXPECT_EQ(Text(PasswordToLogText(u"s3cret")), "(removed)");
    // An empty password gives the same text, so a log does not tell that there was none.
    EXPECT_EQ(Text(PasswordToLogText(u"")), "(removed)");
}

TEST(SQLUtilCommon, StripSQLQuotes) {
    struct Row {
        const char16_t* in;
        const char16_t* out;
        bool quoted, unicode;
        const char* why;
    } rows[] = {
        {u"'abc'", u"abc", true, false, "plain literal"},
        {u"N'abc'", u"abc", true, true, "unicode literal"},
        {u"''", u"", true, false, "two quotes"},
        {u"N''", u"", true, true, "empty unicode literal"},
        {u"n'abc'", u"n'abc'", false, false, "lower-case n is no prefix"},
        {u"N'abc", u"N'abc", false, false, "no closing quote"},
        {u"'", u"'", false, false, "a lone quote"},
        {u"abc", u"abc", false, false, "no quotes"},
    };
    for (const Row& row : rows) {
        WideString text = row.in;
        // Both flags start as the opposite of what the row expects, so a call that leaves one
        // unset fails the check, also for texts that are no literal.
        bool quoted = !row.quoted, unicode = !row.unicode;
        StripSQLQuotes(text, quoted, unicode);
        EXPECT_EQ(Text(text), Text(row.out)) << row.why;
        EXPECT_EQ(quoted, row.quoted) << row.why;
        EXPECT_EQ(unicode, row.unicode) << row.why;
    }
}

TEST(SQLUtilCommon, UnquoteAndEscape) {
    // The outer quotes go first, then each doubled pair inside becomes one: 'It''s' gives It''s
    // and then It's.
    EXPECT_EQ(Text(UnquoteSQLText(u"'It''s'")), "It's");
    EXPECT_EQ(Text(UnquoteSQLText(u"N'abc'")), "abc");
    EXPECT_EQ(Text(UnquoteSQLText(u"''")), "");
    EXPECT_EQ(Text(UnquoteSQLText(u"a''b")), "a'b") << "unquoted text is still unescaped";
    EXPECT_EQ(Text(UnescapeSQLQuotes(u"'''")), "''") << "pairs are taken from the left";
    EXPECT_EQ(Text(EscapeSQLQuotes(u"O'Brien")), "O''Brien");
    // QuoteSQLText adds the delimiters, and the N once a character lies above 255; it doubles no
    // quotes itself.
    EXPECT_EQ(Text(QuoteSQLText(u"")), "''");
    EXPECT_EQ(Text(QuoteSQLText(u"a\u03B1")), "N'a\u03B1'");
    EXPECT_EQ(Text(QuoteSQLText(u"\u00FF")), "'\u00FF'") << "255 is not above 255";
}

// A stored default keeps the text unquoted; writing it again must double each quote exactly
// once, so a value read from a script comes back as the same literal.
TEST(SQLUtilCommon, LiteralsRoundTrip) {
    for (const char16_t* literal : {u"'O''Brien'", u"'it''''s'", u"'%d'", u"''", u"N'\u03B1''b'"}) {
        WideString stored = literal;
        bool quoted = false, unicode = false;
        StripSQLQuotes(stored, quoted, unicode);
        stored = UnescapeSQLQuotes(stored);
        // Escaping has to come before quoting, or it would double the delimiters too. 'O''Brien'
        // is stripped to O''Brien, stored as O'Brien, and gets both quotes back. The N of the last
        // literal returns because of its alpha and not by the unicode flag, so N'abc' would come
        // back without it.
        EXPECT_EQ(Text(QuoteSQLText(EscapeSQLQuotes(stored))), Text(literal));
    }
}

// Block comments nest: the comment ends at the "*/" that closes the first "/*", and one left
// open has no end (each reader then decides what the rest of the text is).
TEST(SQLUtilCommon, BlockCommentEndsWhereItsNestingCloses) {
    const struct {
        const char16_t* m_wsText;
        std::size_t m_iStart;
        std::size_t m_iEnd;
    } aCases[] = {
        {u"/* a */ x", 0, 7},
        {u"/**/", 0, 4},
        {u"x /* a /* b */ c */ y", 2, 19},
        {u"/* a /* b */ c", 0, WideStringView::npos},
        {u"/*/", 0, WideStringView::npos},
        {u"/* a *", 0, WideStringView::npos},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(BlockCommentEnd(c.m_wsText, c.m_iStart), c.m_iEnd) << Text(c.m_wsText);
}

}  // namespace
}  // namespace qv
