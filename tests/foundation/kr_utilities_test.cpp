// The application's text routines: script references, identifier characters, SQL
// fragments, variant equality and the UTF-16 line count.
#include "QVKR_Utilities.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "QVTestSupport.h"

namespace qv {
namespace {

// Checks text helpers mostly through tables of input and expected result. Script references come
// first: Ref gathers the five output values of the parser so that a row can compare them at once,
// and later tests format and expand the same "|| server | database | script" form. The rest covers
// identifier characters, trimming and wrapping of SQL text, variant equality and counting lines in
// UTF-16 files written to a temporary directory.
struct Ref {
    WideString server, database, script, fourth, fifth;
    bool operator==(const Ref&) const = default;
};

Ref Parse(const WideString& text) {
    // The starting values show what the parser leaves alone. A "?" in the result would mean an
    // output was not written, while "keep4" and "keep5" survive for a plain file name, so a caller
    // reusing its variables still sees the old fourth and fifth values.
    Ref r{u"?", u"?", u"?", u"keep4", u"keep5"};
    ParseScriptRef(text, r.server, r.database, r.script, r.fourth, r.fifth);
    return r;
}

TEST(ScriptRef, Parse) {
    const struct {
        const char16_t* text;
        Ref expected;
        const char* why;
    } cases[] = {
        {u"|| srv | db | c:\\x.sql", {u"srv", u"db", u"c:\\x.sql", u"", u""}, "database reference"},
        {u"c:\\x.sql", {u"", u"", u"c:\\x.sql", u"keep4", u"keep5"}, "plain name keeps fourth and fifth"},
        {u"||", {u"", u"", u"||", u"keep4", u"keep5"}, "two bars alone are too short"},
        {u"|| a | b | c | d | e | f", {u"a", u"b", u"c", u"d", u"e | f"}, "fifth keeps further bars"},
        {u"||srv|db|", {u"srv", u"db", u"", u"", u""}, "no blanks, empty script"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.why;
}

TEST(ScriptRef, FormatAndRoundTrip) {
    WideString out;
    // Without a database the result is the bare script name, and the server is dropped.
    FormatScriptRef(u"srv", u"", u"x.sql", u"", u"", out);
    EXPECT_EQ(out, u"x.sql");
    // The empty fourth field is still written so that the fifth keeps its position; empty fields
    // at the end are left out, as the next call shows.
    FormatScriptRef(u"srv", u"db", u"x.sql", u"", u"x", out);
    EXPECT_EQ(out, u"|| srv | db | x.sql |  | x");
    FormatScriptRef(u"srv", u"db", u"x.sql", u"", u"", out);
    EXPECT_EQ(out, u"|| srv | db | x.sql");
    Ref r = Parse(u"||   srv|db   |  a.sql ");
    FormatScriptRef(r.server, r.database, r.script, r.fourth, r.fifth, out);
    EXPECT_EQ(out, u"|| srv | db | a.sql");

    const WideString cwd = Utf8ToWide(std::filesystem::current_path().string());
    ExpandScriptRefFileName(u"|| srv | db | sub/../a.sql", out);
    EXPECT_EQ(out, u"|| srv | db | " + cwd + u"/a.sql");
    // An empty script stays empty instead of turning into the current directory.
    ExpandScriptRefFileName(u"|| srv | db | ", out);
    EXPECT_EQ(out, u"|| srv | db | ");
    ExpandScriptRefFileName(u"/abs/b.sql", out);
    EXPECT_EQ(out, u"/abs/b.sql");
}

// The flag asks whether the character may start an identifier or only follow. Digits, @ and U+00B7
// may only follow. The text must be exactly one character long, so "ab" and the empty string fail
// both ways.
TEST(Identifier, CharacterTables) {
    const struct {
        const char16_t* text;
        bool first, further;
    } cases[] = {
        {u"_", true, true},   {u"1", false, true},  {u"@", false, true}, {u" ", true, true},
        {u"\u03B1", true, true}, {u"ab", false, false}, {u"", false, false}, {u"#", true, true},
        {u"$", true, true},   {u".", false, false}, {u"\u00B7", false, true}, {u"\u00F7", false, false},
        {u"[", false, false}, {u"\u00F8", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsIdentifierChar(c.text, true), c.first) << WideToUtf8(c.text);
        EXPECT_EQ(IsIdentifierChar(c.text, false), c.further) << WideToUtf8(c.text);
    }
    // The rule for following characters applies to the first one too, so "1a" passes although it
    // could not start an identifier.
    EXPECT_TRUE(ContainsOnlyIdentifierChars(u"1a"));
    EXPECT_TRUE(ContainsOnlyIdentifierChars(u""));
    EXPECT_FALSE(ContainsOnlyIdentifierChars(u"a-b"));
}

// A pair is removed only if its closing parenthesis is the last character. In "((a) + (b))" the
// outer pair qualifies; in what remains, the first parenthesis closes right after a, so stripping
// stops.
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
    };
    for (const auto& c : cases) {
        WideString s = c.text;
        StripOuterParentheses(s);
        EXPECT_EQ(s, c.expected) << c.why;
    }
    // Nesting as deep as a hostile script likes is stripped in one pass.
    WideString wsDeep = WideString(100000, u'(') + u"x" + WideString(100000, u')');
    // The text has 200001 characters. Scanning it again for each of the 100000 layers would take
    // about ten billion steps.
    StripOuterParentheses(wsDeep);
    EXPECT_EQ(wsDeep, u"x");
    WideString q = u"'abc'";
    StripSingleQuotes(q);
    EXPECT_EQ(q, u"abc");
    q = u"''";
    StripSingleQuotes(q);
    // A pair of quotes with nothing inside is kept, as "()" is above.
    EXPECT_EQ(q, u"''");
}

TEST(SqlFragment, TextsAndSums) {
    EXPECT_EQ(CollapseWhitespace(u"a\t\t\r\nb"), u"a b");
    // A lone carriage return stays, while the CR LF in the line above is folded into the blank.
    EXPECT_EQ(CollapseWhitespace(u"a    b\rc"), u"a b\rc");
    EXPECT_TRUE(IsTextInArray(u"DBO", {u"sys", u"dbo"}));
    EXPECT_FALSE(IsTextInArray(u"x", {}));
    TQVStringList l;
    l.Add(u"a");
    l.Add(std::string("b"));
    EXPECT_EQ(JoinWithCommas(l), u"a, b");
    EXPECT_EQ(CharCodeSum(u"AB"), 131);
    // 40000 times 65535 is 2621400000, more than a 32-bit int holds, and the sum reports this
    // instead of wrapping.
    EXPECT_THROW(CharCodeSum(WideString(40000, u'\uFFFF')), ERangeError);
    EXPECT_EQ(EscapeForFileName(u"srv\\inst"), u"srv_binst");
    // The underscore is doubled because it introduces the escapes; otherwise this name and
    // "srv\inst" would give the same file name.
    EXPECT_EQ(EscapeForFileName(u"srv_binst"), u"srv__binst");
    // "alpha beta " is exactly 11 characters: the blank stays at the end of its line, and the
    // indent goes before the next. A word with no blank is cut at the width.
    EXPECT_EQ(TStringUtils::WrapText(u"alpha beta gamma", 11, u"  "), u"alpha beta \r\n  gamma");
    EXPECT_EQ(TStringUtils::WrapText(u"abcdefgh", 3), u"abc\r\ndef\r\ngh");
    EXPECT_EQ(TStringUtils::WrapText(u"short", 10), u"short");
}

TEST(Values, VariantsEqual) {
    // The kinds must match before values are compared, so 1 and 1.0 differ.
    EXPECT_FALSE(VariantsEqual(Variant::Integer(1), Variant::Float(1.0)));
    EXPECT_TRUE(VariantsEqual(Variant::OfKind(varNull), Variant::OfKind(varNull)));
    EXPECT_TRUE(VariantsEqual(Variant(), Variant()));
    EXPECT_TRUE(VariantsEqual(Variant::Integer(5), Variant::Integer(5)));
    EXPECT_FALSE(VariantsEqual(Variant::Integer(5), Variant::Integer(6)));
    EXPECT_TRUE(VariantsEqual(Variant::Wide(u"a"), Variant::Wide(u"a")));
    EXPECT_FALSE(VariantsEqual(Variant::Wide(u"a"), Variant::Wide(u"A")));
    EXPECT_TRUE(VariantsEqual(Variant::Ansi("x"), Variant::Ansi("x")));
    // Text of this kind compares unequal even when the content is the same.
    EXPECT_FALSE(VariantsEqual(Variant::Wide(u"a", varUString), Variant::Wide(u"a", varUString)));
    EXPECT_TRUE(VariantsEqual(Variant::Boolean(true), Variant::Boolean(true)));
}

TEST(Values, CountLinesInWideFile) {
    test::TempDir dir;
    const struct {
        // Given with an explicit length where zero bytes occur, since they would end a plain
        // literal. The first row is 2 bytes of byte order mark plus three lines of 6 bytes, 20 in
        // all. What is counted is the 16-bit unit 13, low byte first and at an even offset; the
        // 300000 filler bytes are an even number, so the second one stays aligned.
        std::string bytes;
        int expected;
        const char* why;
    } cases[] = {
        {std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0c\0\r\0\n\0", 20), 3, "three UTF-16 lines"},
        {"", 0, "empty file"},
        {"a\r\nb\r\n", 0, "8-bit CR bytes never form a 2-byte unit of 13"},
        {std::string("\r\0", 2) + std::string(300000, 'x') + std::string("\r\0", 2), 2, "across blocks"},
        {std::string("x\r\0\r", 4), 0, "a 13 at an odd offset is the high byte of a unit"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("w.txt");
        test::WriteBytes(path, c.bytes);
        EXPECT_EQ(CountLinesInWideFile(Utf8ToWide(path)), c.expected) << c.why;
    }
    // A missing file raises an error, because 0 is already the answer for an empty one.
    EXPECT_THROW(CountLinesInWideFile(Utf8ToWide(dir.file("none"))), EInOutError);
}

}  // namespace
}  // namespace qv
