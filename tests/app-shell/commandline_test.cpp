/*
 * Parses argument lists and checks the road the parser chooses, the error number and text it
 * reports, and the comparison request or project it fills in. The tests go through one helper,
 * which puts a fixed program path in front and leaves the whole result in the fixture, where
 * reference members expose its fields. Parsing also changes the shared run state and the current
 * project, so a test that parses a second time resets that state first.
 */
#include "QVKRV_CommandLine.h"

#include <filesystem>

#include "AppShellTestSupport.h"
#include "QVKRV_Projects.h"

namespace qv::test {
namespace {

class CommandLineTest : public AppShellTest {
protected:
    // The program path takes the place of argv[0], so the texts that quote the full command line
    // begin with "/opt/qv/qvksva". The road is returned for a short assertion; the rest of the
    // result stays in m_oResult until the next run overwrites it.
    TQVCommandLineRoad Run(std::vector<std::string> p_aArgs) {
        std::vector<WideString> a{u"/opt/qv/qvksva"};
        for (const std::string& s : p_aArgs) a.push_back(Utf8ToWide(s));
        m_oResult = ProcessCommandLine(a);
        return m_oResult.m_kRoad;
    }
    TQVCommandLineResult m_oResult;
    // Bound once to fields inside m_oResult, these references show the latest run without being
    // refreshed, because Run assigns into the same object. A value needed after another Run must
    // be copied first.
    const WideString& m_wsSource = m_oResult.m_wsSourceText;
    const WideString& m_wsTarget = m_oResult.m_wsTargetText;
    const TQVComparisonRequest& m_oRequest = m_oResult.m_oRequest;
};

// One failing command line: the arguments without the program path, the expected error number, the
// whole expected text, and the reason printed when a check fails.
struct TErrorCase {
    std::vector<std::string> m_aArgs;
    int m_iId;
    const char16_t* m_wsText;
    const char* m_sWhy;
};

TEST_F(CommandLineTest, ErrorsKeepTheirIdAndExactText) {
    // Errors 2006, 2008 and 2037 quote the full command line at the end, joined with single blanks
    // and without quotes; the others do not. The limit on references depends on the mode: with -b
    // a third one gives 2018, while without options a third and fourth are captions and the fifth
    // gives 2037. A missing and an empty -t value share 2013.
    const TErrorCase aCases[] = {
        {{"-y"}, 2006, u"Unrecognised command-line parameter: try -help\r\n\r\nFull command line was: /opt/qv/qvksva -y", "unknown option"},
        {{"-b", "a.sql"},
         2008,
         u"Invalid command-line parameters.  Batch mode requires two parameters, and options can be specified.  Use "
         u"-help parameter to find out more.  \r\n\r\nFull command line was: /opt/qv/qvksva -b a.sql",
         "batch with one reference"},
        {{"a.sql", "b.sql", "-o", "r.txt"},
         2009,
         u"Invalid command-line parameters.  These options only apply to batch mode operation.  Use -help parameter "
         u"to find out more.",
         "-o without -batch"},
        {{"-b", "a.sql", "b.sql", "-t"},
         2013,
         u"Invalid command-line parameters.  Transform option should have a single parameter.  For example, -t "
         u"\"\\FULL SCRIPT\".",
         "-t as the last argument"},
        {{"-b", "a.sql", "b.sql", "c"},
         2018,
         u"Invalid command-line parameters.  Interactive or batch options should have no more than 2 script / database "
         u"references.",
         "three references"},
        {{"-i"},
         2019,
         u"Invalid command-line parameters.  Interactive option should have at least 1 script / database reference.",
         "interactive without a reference"},
        {{"-sql65", "-sql70"},
         2027,
         u"Invalid command-line parameters.  Either -SQL65 or -SQL70 can be used, not both.",
         "both syntax switches"},
        {{"-b", "a.sql", "b.sql", "-g", "out.sql"},
         2031,
         u"Invalid command-line parameters.  -generatesql option requires the -transform option to be specified.",
         "-g without -t"},
        {{"-b", "a.sql", "b.sql", "-t", "", "-g", "g.sql"},
         2013,
         u"Invalid command-line parameters.  Transform option should have a single parameter.  For example, -t "
         u"\"\\FULL SCRIPT\".",
         "an empty transform path names no node (the run would write nothing and succeed)"},
        {{"a", "b", "c", "d", "e"},
         2037,
         u"Unrecognised command-line syntax (too many parameters): try -help\r\n\r\nFull command line was: "
         u"/opt/qv/qvksva a b c d e",
         "five positional parameters"},
    };
    for (const TErrorCase& oCase : aCases) {
        // Several cases ask for batch mode, and the run state outlives a single run, so it is
        // cleared before the next case is parsed.
        ResetRunState();
        EXPECT_EQ(Run(oCase.m_aArgs), clrError) << oCase.m_sWhy;
        EXPECT_EQ(m_oResult.m_iErrorId, oCase.m_iId) << oCase.m_sWhy;
        // Both sides become UTF-8 strings so that a mismatch is printed as readable text.
        EXPECT_EQ(WideToUtf8(m_oResult.m_wsErrorText), WideToUtf8(oCase.m_wsText)) << oCase.m_sWhy;
    }
}

// The help text lists every option a user may give, -autodefaults and -testupdate among them.
TEST_F(CommandLineTest, EveryHelpSpellingGivesTheHelpText) {
    // The entries carry no line breaks. Blanks at the end of an entry, as after "interactive
    // mode", belong to the expected text.
    const char* const aLines[] = {
        "Kestrova takes the following command-line parameters:",
        "  <param 1> = source item to compare",
        "  <param 2> = target item to compare",
        "  [<param 3>] = caption for source item (optional)",
        "  [<param 4>] = caption for target item (optional)",
        "",
        "Additional options can be specified:",
        "  -interactive or -i = interactive mode ",
        "      (substitutes references but waits for user to initiate comparison",
        "       - <param 2> can be omitted)",
        "  -batch or -b = non-interactive mode (hides application)",
        "  -transform or -t \"<tree node path>\" = transform specified node",
        "  -disablewarnings = disable the display of transform error warnings",
        "      (this is not recommended because the warnings are usually",
        "       shown when transform failure is imminent and the transform",
        "       should be aborted by the user)",
        "  -autodefaults = supply the working defaults of new NOT NULL columns",
        "      without asking (batch mode cannot ask)",
        "  -altersql or -a \"<file name>\" = output a transform SQL file with the",
        "                                               specified name ",
        "  -generatesql or -g \"<file name>\" = generate transform sql ",
        "      (without transforming target database, works only with ",
        "       \"-batch\" option)",
        "     (available in batch mode only and overrides GUI options)",
        "  -errors or -e \"<file name>\" = produce an output file for errors",
        "  -output or -o \"<file name>\" = produce an output report file",
        "  -outputformat or -f \"<format version>\" = output report format in older format",
        "  -delete or -d = delete source and target files on exit",
        "  -sql65 = force transform sql file to be written using SQL 6.5 syntax",
        "  -sql70 = force transform sql file to be written using SQL 7.0 syntax",
        "  -extendedprops or -x = include extended properties in comparison",
        "    [ NOTE: In release 2.1 the default is to not include extended",
        "                  properties when running in batch mode ]",
        "  -testupdate \"<folder>\" = check for updates in the release list",
        "      (software2.xml) of the given folder",
        "  -reset = clear out all old registry entries and start over",
        "           [ NOTE: this should only be used as a last resort if ",
        "                    Kestrova won't start up ]",
        "  -help or -h = this information",
    };
    std::string sExpected;
    // The separator goes in front of a line once something has been collected, so the text has no
    // line break at its end. The empty fifth entry still adds its "\r\n" and so yields the blank
    // line. This relies on the first entry not being empty.
    for (const char* s : aLines) sExpected += (sExpected.empty() ? "" : "\r\n") + std::string(s);
    for (const char* s : {"/HELP", "-help", "-h", "-?", "/?"}) {
        ResetRunState();
        // Help takes the error road: number 2005 identifies it and the help text travels as the
        // error text. "/HELP" shows that the slash works like the dash and that letter case does
        // not count.
        EXPECT_EQ(Run({s}), clrError) << s;
        EXPECT_EQ(m_oResult.m_iErrorId, 2005) << s;
        EXPECT_EQ(WideToUtf8(m_oResult.m_wsErrorText), sExpected) << s;
    }
}

TEST_F(CommandLineTest, BatchDefaultsPutReportAndErrorsInTheCurrentFolder) {
    ASSERT_EQ(Run({"-b", "a.sql", "b.sql"}), clrBatch);
    // Read at run time, so the expected paths hold in whatever folder the test is started.
    const WideString wsCwd = Utf8ToWide(std::filesystem::current_path().string());
    EXPECT_TRUE(RunState().g_bBatchMode);
    const TQVComparisonRequest& o = m_oRequest;
    EXPECT_TRUE(o.m_bBatch);
    // The batch request holds the relative references made absolute against the current folder.
    // The report and error files get default names there, while the output format stays empty when
    // not asked for.
    EXPECT_EQ(o.m_oSource.Text(), wsCwd + u"/a.sql");
    EXPECT_EQ(o.m_oTarget.Text(), wsCwd + u"/b.sql");
    EXPECT_EQ(o.m_wsOutputFile, wsCwd + u"/output.txt");
    EXPECT_EQ(o.m_wsErrorsFile, wsCwd + u"/errors.txt");
    EXPECT_TRUE(o.m_wsOutputFormat.empty());
}

TEST_F(CommandLineTest, SlashPrefixedAbsolutePathsAreReferencesNotOptions) {
    // A slash can start an option or an absolute path, so "/BATCH" and "/o" must be recognised
    // while "/tmp/x/src.sql" stays a reference. The values after /o, -F and -t belong to their
    // options; counted as references, they would exceed the limit of two and give error 2018.
    ASSERT_EQ(Run({"/BATCH", "/tmp/x/src.sql", "/tmp/x/tgt.sql", "/o", "/tmp/x/r.txt", "-F", "2.2.1", "-t",
                   "FULL SCRIPT"}),
              clrBatch);
    const TQVComparisonRequest& o = m_oRequest;
    EXPECT_EQ(o.m_oSource.Text(), u"/tmp/x/src.sql");
    EXPECT_EQ(o.m_oTarget.Text(), u"/tmp/x/tgt.sql");
    EXPECT_EQ(o.m_wsOutputFile, u"/tmp/x/r.txt");
    EXPECT_EQ(o.m_wsOutputFormat, u"2.2.1");
    EXPECT_EQ(o.m_wsTransformPath, u"FULL SCRIPT");
}

TEST_F(CommandLineTest, OtherRoads) {
    // Four plain parameters mean source, target and their two captions. The reference texts stay
    // as typed here, unlike the absolute paths in the batch request.
    EXPECT_EQ(Run({"a.sql", "b.sql", "Old", "New"}), clrImmediate);
    EXPECT_EQ(m_wsSource, u"a.sql");
    EXPECT_EQ(m_wsTarget, u"b.sql");
    EXPECT_EQ(m_oRequest.m_wsSourceCaption, u"Old");
    EXPECT_EQ(m_oRequest.m_wsTargetCaption, u"New");

    ResetRunState();
    // Interactive mode is content with a source alone; the target text stays empty and batch mode
    // stays off.
    EXPECT_EQ(Run({"-i", "/tmp/a.sql"}), clrInteractive);
    EXPECT_EQ(m_wsSource, u"/tmp/a.sql");
    EXPECT_TRUE(m_wsTarget.empty());
    EXPECT_FALSE(RunState().g_bBatchMode);

    ResetRunState();
    // With -b alone, one reference would be error 2008. Here the same single reference is enough,
    // because the interactive rule applies.
    EXPECT_EQ(Run({"-b", "-i", "/tmp/a.sql"}), clrInteractive) << "interactive wins over batch";

    ResetRunState();
    // This road is neither an error nor a comparison: the error text must stay empty too.
    EXPECT_EQ(Run({"project.kvx", "-d"}), clrNone) << "a project file followed by an option opens nothing";
    EXPECT_TRUE(m_oResult.m_wsErrorText.empty());
}

// The batch road's request carries the kinds itself, and so does the project the window would
// show.
TEST_F(CommandLineTest, BatchLeavesExtendedPropertiesOutUnlessAsked) {
    ASSERT_EQ(Run({"-b", "a.sql", "b.sql"}), clrBatch);
    EXPECT_FALSE(RunState().g_bIncludeExtendedProps);
    EXPECT_FALSE(m_oRequest.m_kObjectKinds.Contains(sgoExtendedProps));
    // Checking that tables are in the set keeps an empty set from passing as "extended properties
    // left out".
    EXPECT_TRUE(m_oRequest.m_kObjectKinds.Contains(sgoTables));
    EXPECT_FALSE(CurrentProject().Options().EffectiveScriptGenObjects().Contains(sgoExtendedProps));
    EXPECT_TRUE(CurrentProject().Options().EffectiveScriptGenObjects().Contains(sgoTables));

    // The second run starts from a reset state, so the extended properties found afterwards come
    // from -x and not from the run before.
    ResetRunState();
    ASSERT_EQ(Run({"-b", "a.sql", "b.sql", "-x"}), clrBatch);
    EXPECT_TRUE(RunState().g_bIncludeExtendedProps);
    EXPECT_TRUE(m_oRequest.m_kObjectKinds.Contains(sgoExtendedProps));
    EXPECT_TRUE(CurrentProject().Options().EffectiveScriptGenObjects().Contains(sgoExtendedProps));
}

TEST_F(CommandLineTest, ProjectFileArgumentLoadsOrReportsTheReadersProblem) {
    const std::string sGood = m_oDir.file("good.kvx");
    TKVProject oProject;
    oProject.SetSourceDBRef(u"/data/src.sql");
    oProject.SetTargetDBRef(u"/data/tgt.sql");
    // The file is made by the program's own writer, so loading it through the command line also
    // checks that both references survive being written and read back.
    WriteProjectFile(Utf8ToWide(sGood), oProject);
    ASSERT_EQ(Run({sGood}), clrProjectFile);
    EXPECT_EQ(m_wsSource, u"/data/src.sql");
    EXPECT_EQ(m_wsTarget, u"/data/tgt.sql");

    const std::string sBad = m_oDir.file("bad.kvx");
    // This is well-formed XML with the wrong root element, so the failure comes from the check of
    // the structure and not from the XML parser.
    WriteBytes(sBad, "<?xml version=\"1.0\"?>\r\n<Other></Other>\r\n");
    ResetRunState();
    ASSERT_EQ(Run({sBad}), clrError);
    // The reader's message becomes the error text as it is, under number 2028.
    EXPECT_EQ(m_oResult.m_iErrorId, 2028);
    EXPECT_EQ(m_oResult.m_wsErrorText, u"File format appears to be invalid.  Invalid basic file structure.");
}

}  // namespace
}  // namespace qv::test
