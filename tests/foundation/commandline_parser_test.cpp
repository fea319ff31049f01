// TQVCommandLineParser: options with "-" and "/", their parameter counts, plain parameters
// and the invalid-option count.
#include "QVCommandLineParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qv {
namespace {

// Feeds the parser argument lists and compares what it makes of them with expected text. The
// parameterised test registers the same six options for every row, puts a program path in front,
// hands over the arguments and only then parses; Describe flattens the result so that one row can
// state it as short strings. The later tests work on a parser directly, covering name lookup, a
// second parse on the same object and the arguments of the running process.
struct TParseCase {
    std::vector<WideString> m_oArgs;  // without the program path
    std::string m_sParams;            // plain parameters joined with "|"
    std::string m_sOptions;           // found options in order: KEY[params of that option]
    int m_iInvalid;
    const char* m_sWhy;
};

// Returns the joined plain parameters and appends the options to p_sOptions, which the caller must
// pass in empty. An option that took x.txt after one that takes nothing gives
// "BATCH[]OUTPUT[x.txt]".
std::string Describe(const TQVCommandLineParser& p_oParser, std::string& p_sOptions) {
    std::string sParams;
    for (const WideString& s : p_oParser.Params())
        sParams += (sParams.empty() ? "" : "|") + WideToUtf8(s);
    for (const auto& [sKey, pOption] : p_oParser.Options()) {
        p_sOptions += WideToUtf8(sKey) + "[";
        for (std::size_t i = 0; i < pOption->ParamList().size(); ++i)
            p_sOptions += (i ? "," : "") + WideToUtf8(pOption->ParamList()[i]);
        p_sOptions += "]";
    }
    return sParams;
}

class CommandLineParseTest : public ::testing::TestWithParam<TParseCase> {};

TEST_P(CommandLineParseTest, SplitsOptionsAndParameters) {
    const TParseCase& oCase = GetParam();
    TQVCommandLineParser oParser;
    // The arguments are the name to match, the key to report, the number of parameters owed to the
    // option and whether case is ignored.
    oParser.AddValidOption(u"batch", u"BATCH", 0, true);
    oParser.AddValidOption(u"output", u"OUTPUT", 1, true);
    oParser.AddValidOption(u"Reset", u"RESET", 0, false);
    oParser.AddValidOption(u"b", u"B", 1, true);
    oParser.AddValidOption(u"x", u"X", 0, true);
    oParser.AddValidOption(u"pair", u"PAIR", 2, true);
    std::vector<WideString> oArgs{u"/usr/bin/qvksva"};
    oArgs.insert(oArgs.end(), oCase.m_oArgs.begin(), oCase.m_oArgs.end());
    oParser.SetArguments(oArgs);
    oParser.ParseCommandLine();

    std::string sOptions;
    // Describe fills sOptions while this check is evaluated, so the comparison of sOptions has to
    // come after it.
    EXPECT_EQ(Describe(oParser, sOptions), oCase.m_sParams) << oCase.m_sWhy;
    EXPECT_EQ(sOptions, oCase.m_sOptions) << oCase.m_sWhy;
    EXPECT_EQ(oParser.InvalidOptionCount(), oCase.m_iInvalid) << oCase.m_sWhy;
}

// In the row with the empty arguments, "OUTPUT[]" looks the same as an option that got nothing.
// That the empty string was consumed shows only in "z": had the option still been owed a
// parameter, it would have taken "z" and the plain parameters would be empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParseTest,
    ::testing::Values(
        TParseCase{{u"a.sql", u"-Batch", u"/output", u"x.txt", u"b.sql"}, "a.sql|b.sql", "BATCH[]OUTPUT[x.txt]", 0, "both option marks, case ignored"},
        TParseCase{{u"-output", u"-batch"}, "", "OUTPUT[-batch]", 0, "an owed parameter is taken whatever it looks like"},
        TParseCase{{u"-foo", u"a"}, "a", "", 1, "an unknown option is counted and dropped"},
        TParseCase{{u"-reset", u"-Reset"}, "", "RESET[]", 1, "a case-sensitive name"},
        TParseCase{{u"-output", u"a", u"-OUTPUT", u"b"}, "", "OUTPUT[a,b]OUTPUT[a,b]", 0, "an option given twice is listed twice and collects both parameters"},
        TParseCase{{u"-b", u"/home/u/a.sql"}, "", "B[/home/u/a.sql]", 0, "a path owed to an option is its parameter"},
        TParseCase{{u"-x", u"/home/u/a.sql"}, "/home/u/a.sql", "X[]", 0, "a path after an option without parameters is a plain parameter"},
        TParseCase{{u"/unknown", u"/"}, "/unknown|/", "", 0, "\"/\" without a registered name is a path, not an invalid option"},
        TParseCase{{u"", u"-output", u"", u"z"}, "z", "OUTPUT[]", 0, "empty arguments are skipped unless an option is owed one"},
        TParseCase{{u"-pair", u"one"}, "", "PAIR[one]", 0, "arguments ending early leave the option what it got"},
        TParseCase{{u"-", u"-batch "}, "", "BATCH[]", 1, "a bare dash is invalid; names are compared trimmed"}));

TEST(CommandLineParserTest, LookupsAndFullText) {
    TQVCommandLineParser oParser;
    oParser.AddValidOption(u" batch ", u"BATCH", 0, true);
    oParser.AddValidOption(u"batch", u"SECOND", 0, true);
    oParser.AddValidOption(u"\u00e9t\u00e9", u"SUMMER", 0, true);
    EXPECT_EQ(oParser.GetValidOption(u"BATCH")->OptionKey(), u"BATCH") << "the first match wins";
    // Only a to z are upper-cased when matching ignores case.
    EXPECT_TRUE(oParser.IsValidOption(u"\u00e9T\u00e9"));
    EXPECT_FALSE(oParser.IsValidOption(u"\u00c9t\u00e9"));

    oParser.SetArguments({u"prog", u"-batch", u"two words"});
    oParser.ParseCommandLine();
    EXPECT_TRUE(oParser.HasOption(u"batch"));
    EXPECT_FALSE(oParser.HasOption(u"SECOND"));
    // Arguments are joined with single blanks and no quotes, so "two words" can't be told from two
    // arguments in this text.
    EXPECT_EQ(oParser.GetFullCommandLineText(), u"prog -batch two words");

    // A second parse keeps what the first found and counts invalid options afresh.
    oParser.SetArguments({u"prog", u"p"});
    oParser.ParseCommandLine();
    // The first element of each list is taken as the program and does not appear among the
    // parameters.
    EXPECT_EQ(oParser.Params(), (std::vector<WideString>{u"two words", u"p"}));
    EXPECT_EQ(oParser.Options().size(), 1u);
}

// The parser made without arguments reads this process's own: its program's name among them.
TEST(CommandLineParserTest, ReadsThisProcessesArguments) {
    TQVCommandLineParser oParser;
    // The link holds a full path while the first argument may be a relative one, so only the file
    // name is looked for.
    const std::string sProgram = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // An empty name would be found in any text, and the check below would then prove nothing.
    ASSERT_FALSE(sProgram.empty());
    EXPECT_NE(oParser.GetFullCommandLineText().find(Utf8ToWide(sProgram)), WideString::npos) << sProgram;
}

}  // namespace
}  // namespace qv
