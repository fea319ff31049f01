// The application's text routines: identifier characters, SQL fragments, joining, sums,
// the file-name escape and word wrapping.
#include "QVKR_TextHelpers.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Each row is asked twice, once as the first character of an identifier and once as a later one.
// The argument is a whole text, so the length counts too: "ab" and "" fail both questions, because
// just one character can pass. A digit, "@" and U+00B7 are good as later characters but not as the
// first.
TEST(Identifier, CharacterTables) {
    const struct {
        const char16_t* text;
        bool first, further;
    } cases[] = {
        {u"_", true, true},
        {u"1", false, true},
        {u"@", false, true},
        {u" ", true, true},
        {u"\u03B1", true, true},
        {u"ab", false, false},
        {u"", false, false},
        {u"#", true, true},
        {u"$", true, true},
        {u".", false, false},
        {u"\u00B7", false, true},
        {u"\u00F7", false, false},
        {u"[", false, false},
        {u"\u00F8", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsIdentifierChar(c.text, true), c.first) << WideToUtf8(c.text);
        EXPECT_EQ(IsIdentifierChar(c.text, false), c.further) << WideToUtf8(c.text);
    }
    // The check of a whole text applies no rule for the first character: "1a" passes although "1"
    // may not begin an identifier. An empty text holds no character to object to and passes.
    EXPECT_TRUE(ContainsOnlyIdentifierChars(u"1a"));
    EXPECT_TRUE(ContainsOnlyIdentifierChars(u""));
    EXPECT_FALSE(ContainsOnlyIdentifierChars(u"a-b"));
}

// A pair goes only when the parenthesis at the start closes at the very end of the text. In
// "(((a)) + ((b)))" three parentheses open and three close, but the second pair ends right after
// a, so only the outermost is taken off. Where nothing may be stripped, the expected text equals
// the input.
TEST(SqlFragment, StripOuterParentheses) {
    const struct {
        const char16_t *text, *expected;
        const char* why;
    } cases[] = {
        {u"((x))", u"x", "nested pairs"},
        {u"()", u"()", "too short"},
        {u"(a) + (b)", u"(a) + (b)", "two pairs, not one enclosing pair"},
        {u"((a) + (b))", u"(a) + (b)", "outer pair only"},
        {u"(a = ')')", u"a = ')'", "a parenthesis in a literal does not count"},
        {u"([x)])", u"[x)]", "a parenthesis in brackets does not count"},
        {u"x", u"x", "nothing to strip"},
        {u"((x)", u"((x)", "an unclosed pair"},
        {u"(((x)))y)", u"(((x)))y)", "the first pair closes before the end"},
        {u"(((a)) + ((b)))", u"((a)) + ((b))", "one enclosing pair of three leading ones"},
        {u"(a)(b)", u"(a)(b)", "a pair opened again at the first one's depth does not enclose"},
        {u"((a)(b))", u"(a)(b)", "two inner pairs at one depth"},
    };
    for (const auto& c : cases) {
        // The routine edits its argument in place, so each row works on its own string.
        WideString s = c.text;
        StripOuterParentheses(s);
        EXPECT_EQ(s, c.expected) << c.why;
    }
    // Nesting as deep as a hostile script likes is stripped in one pass.
    WideString wsDeep = WideString(100000, u'(') + u"x" + WideString(100000, u')');
    // Starting over for each removed pair would read 200001 + 199999 + ... + 3 characters, about
    // ten billion, to end at one x.
    StripOuterParentheses(wsDeep);
    EXPECT_EQ(wsDeep, u"x");
    WideString q = u"'abc'";
    StripSingleQuotes(q);
    EXPECT_EQ(q, u"abc");
    // Two quotes with nothing between them stay as they are, just as "()" does above.
    q = u"''";
    StripSingleQuotes(q);
    EXPECT_EQ(q, u"''");
}

TEST(SqlFragment, TextsAndSums) {
    // The whole run of tabs, CR and LF becomes one blank. A CR without an LF after it is kept, as
    // the next line shows.
    EXPECT_EQ(CollapseWhitespace(u"a\t\t\r\nb"), u"a b");
    EXPECT_EQ(CollapseWhitespace(u"a    b\rc"), u"a b\rc");
    EXPECT_TRUE(IsTextInArray(u"DBO", {u"sys", u"dbo"}));
    EXPECT_FALSE(IsTextInArray(u"x", {}));
    TQVStringList l;
    l.Add(u"a");
    l.Add(std::string("b"));
    EXPECT_EQ(JoinWithCommas(l), u"a, b");
    // The codes are added up: 65 + 66 = 131. Below, 40000 * 65535 = 2621400000 is more than a
    // signed 32-bit integer holds (2147483647), so the sum raises an error instead of wrapping
    // round.
    EXPECT_EQ(CharCodeSum(u"AB"), 131);
    EXPECT_THROW(CharCodeSum(WideString(40000, u'\uFFFF')), ERangeError);
    // A backslash becomes "_b" and an underscore is doubled. Without the doubling, "srv\inst" and
    // "srv_binst" would both end up as "srv_binst".
    EXPECT_EQ(EscapeForFileName(u"srv\\inst"), u"srv_binst");
    EXPECT_EQ(EscapeForFileName(u"srv_binst"), u"srv__binst");
    // The blank at the break stays on the first line and counts: "alpha beta " is exactly 11
    // characters. The third argument is put before the continued line. A word without a blank, as
    // in the next check, is cut at the width.
    EXPECT_EQ(TStringUtils::WrapText(u"alpha beta gamma", 11, u"  "), u"alpha beta \r\n  gamma");
    EXPECT_EQ(TStringUtils::WrapText(u"abcdefgh", 3), u"abc\r\ndef\r\ngh");
    EXPECT_EQ(TStringUtils::WrapText(u"short", 10), u"short");
}

}  // namespace
}  // namespace qv
