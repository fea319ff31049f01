// Script references: parsing, formatting and the round trip between them.
#include "QVKR_ScriptRefText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

// Exercises the text form of a script reference: either a plain file name or "||" followed by
// fields separated by bars. Parse gathers the output arguments of ParseScriptRef into one Ref,
// whose defaulted comparison lets a table row check all five at once. The second test formats
// fields, parses and formats again, and expands the script's file name to a full path.
struct Ref {
    WideString server, database, script, fourth, fifth;
    bool operator==(const Ref&) const = default;
};

Ref Parse(const WideString& text) {
    // The presets reveal which arguments the parser leaves alone: a plain name sets the first
    // three but keeps "keep4" and "keep5".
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
    // The empty fourth field keeps its place, since otherwise "x" would be read back as the
    // fourth.
    FormatScriptRef(u"srv", u"db", u"x.sql", u"", u"x", out);
    EXPECT_EQ(out, u"|| srv | db | x.sql |  | x");
    FormatScriptRef(u"srv", u"db", u"x.sql", u"", u"", out);
    EXPECT_EQ(out, u"|| srv | db | x.sql");
    Ref r = Parse(u"||   srv|db   |  a.sql ");
    FormatScriptRef(r.server, r.database, r.script, r.fourth, r.fifth, out);
    EXPECT_EQ(out, u"|| srv | db | a.sql");

    const WideString cwd = Utf8ToWide(std::filesystem::current_path().string());
    // ".." is the system's to take: through a link "sub/.." is not the current folder.
    ExpandScriptRefFileName(u"|| srv | db | sub/../a.sql", out);
    EXPECT_EQ(out, u"|| srv | db | " + cwd + u"/sub/../a.sql");
    // Here "./" and the doubled slash are tidied away, unlike the ".." above.
    ExpandScriptRefFileName(u"./x//a.sql", out);
    EXPECT_EQ(out, cwd + u"/x/a.sql");
    // An empty script name stays empty and does not turn into the current folder.
    ExpandScriptRefFileName(u"|| srv | db | ", out);
    EXPECT_EQ(out, u"|| srv | db | ");
    ExpandScriptRefFileName(u"/abs/b.sql", out);
    EXPECT_EQ(out, u"/abs/b.sql");
}

}  // namespace
}  // namespace qv
