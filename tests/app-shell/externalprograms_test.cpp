// The external editor and comparison program: the command template is split into arguments
// before the placeholders are filled, so names with blanks, quotes or shell characters stay
// one argument each and no shell ever reads them.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "AppShellTestSupport.h"
#include "QVKRV_ExternalPrograms.h"

namespace qv::test {
namespace {

using ExternalProgramsTest = AppShellTest;

TEST_F(ExternalProgramsTest, PlaceholdersAreFilledInsideTheirArgument) {
    // In the second case the quotes of the template group the argument and disappear, giving
    // --title=[caption]; the quotes inside the caption's value are kept, since filling comes after
    // splitting. With case counting, [FILE] matches no placeholder and stays as literal text.
    struct TCase {
        const char16_t* m_wsTemplate;
        bool m_bIgnoreCase;
        std::vector<WideString> m_aExpected;
        const char* m_sWhy;
    } aCases[] = {
        {u"[file] -l [line]", true, {u"/tmp/my file; rm -rf ~.sql", u"-l", u"7"}, "a file name with blanks and ; stays one"},
        {u"\"--title=[caption]\" [FILE]", true, {u"--title=a \"quoted\" $(caption)", u"/tmp/my file; rm -rf ~.sql"}, "placeholder inside an argument, any case"},
        {u"[FILE]", false, {u"[FILE]"}, "case counts for the comparison program"},
        {u"", true, {}, "an empty template gives no arguments"},
    };
    const std::vector<TQVPlaceholder> aValues = {
        {u"[file]", u"/tmp/my file; rm -rf ~.sql"}, {u"[caption]", u"a \"quoted\" $(caption)"}, {u"[line]", u"7"}};
    for (const TCase& o : aCases)
        EXPECT_EQ(FillCommandTemplate(o.m_wsTemplate, aValues, o.m_bIgnoreCase), o.m_aExpected) << o.m_sWhy;
}

TEST_F(ExternalProgramsTest, EditorAndCompareProgramGetTheirArguments) {
    const std::string sProgram = m_oDir.file("echo-args");
    const std::string sOut = m_oDir.file("args.txt");
    // The script prints one argument per line, so a name split at a blank would show as two lines.
    // It writes to a ".tmp" file and then renames it, so the output file appears complete and the
    // waiting loop cannot read half of it.
    WriteBytes(sProgram, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + sOut + ".tmp\" && mv \"" + sOut + ".tmp\" \"" + sOut + "\"\n");
    ::chmod(sProgram.c_str(), 0700);
    // Launching does not hand back the output, so this polls for the file up to 200 times at 20
    // ms, about 4 seconds. Removing the file afterwards keeps the next wait from taking the old
    // output for the new.
    auto WaitForOutput = [&] {
        for (int i = 0; i < 200 && !std::filesystem::exists(sOut); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string s = ReadBytes(sOut);
        std::filesystem::remove(sOut);
        return s;
    };
    AppOptions().SetExternalEditorFileName(Utf8ToWide(sProgram));
    // [LINE] is filled although the placeholder is written in capitals, and [caption] stays one
    // argument without quotes. The caption joins the file's name without its folder and the given
    // label: "a b.sql (Viewing)".
    AppOptions().SetEditorCommandLine(u"-n [LINE] \"[file]\" --caption=[caption]");
    ASSERT_TRUE(LaunchExternalEditor(u"/tmp/a b.sql", u"Viewing", 1));
    EXPECT_EQ(WaitForOutput(), "-n\n1\n/tmp/a b.sql\n--caption=a b.sql (Viewing)\n");

    WideString wsError;
    // A disabled utility returns false with an empty error text, while an enabled one whose
    // program is missing returns false with a message. The text tells the two apart.
    EXPECT_FALSE(LaunchCompareUtility(u"x", u"y", u"", u"", wsError)) << "off unless the option is on";
    EXPECT_TRUE(wsError.empty());
    AppOptions().SetCompareUtilEnabled(true);
    AppOptions().SetCompareUtilFileName(u"/nowhere/diff");
    EXPECT_FALSE(LaunchCompareUtility(u"x", u"y", u"", u"", wsError));
    EXPECT_EQ(wsError,
              u"The comparison utility that has been configured for use when comparing SQL text cannot be "
              u"found.  Please make sure that \"/nowhere/diff\" is a valid file.");
    AppOptions().SetCompareUtilFileName(Utf8ToWide(sProgram));
    AppOptions().SetCompareUtilCommandLine(u"[file1] [file2] -L [caption1] -L [caption2]");
    ASSERT_TRUE(LaunchCompareUtility(u"/tmp/s 1.sql", u"/tmp/t.sql", u"Source: dbo.P", u"Target: dbo.P", wsError));
    EXPECT_EQ(WaitForOutput(), "/tmp/s 1.sql\n/tmp/t.sql\n-L\nSource: dbo.P\n-L\nTarget: dbo.P\n");
}

}  // namespace
}  // namespace qv::test
