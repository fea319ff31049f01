/*
 * Checks how project files are written and read back, how a file of an older layout is converted,
 * and how the list of recent comparisons is kept. A test either writes a project and searches its
 * raw bytes, or writes hand-made bytes and reads them. ReadProjectFile fills the project passed to
 * it and gives a problem text when it returns false, while LoadProjectFile puts its result into
 * CurrentProject(). The history test builds each check on the saves before it, so the order of its
 * calls matters.
 */
#include "QVKRV_Projects.h"

#include "AppShellTestSupport.h"
#include "QVCommonExceptions.h"

namespace qv::test {
namespace {

class ProjectsTest : public AppShellTest {
protected:
    WideString File(const std::string& p_sName) const { return Utf8ToWide(m_oDir.file(p_sName)); }
    // Writes the bytes to p.kvx and reads them back through ReadProjectFile. A second call in the
    // same test replaces the file, and the three version numbers are dropped, so a test that needs
    // them calls ReadProjectFile itself.
    bool Read(const std::string& p_sBytes, TKVProject& p_oProject, WideString& p_wsProblem) {
        WriteBytes(m_oDir.file("p.kvx"), p_sBytes);
        int a, b, c;
        return ReadProjectFile(File("p.kvx"), p_oProject, p_wsProblem, a, b, c);
    }
    // Builds a file saved by version 3.0 with p_sCompat as the last child of the root. An empty
    // p_sCompat gives a file without compatibility information; one that is not empty brings its
    // own line break.
    static std::string Header(const char* p_sRoot, const char* p_sCompat) {
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<") + p_sRoot +
               ">\r\n  <AppSaveVersion Major=\"3\" Minor=\"0\" Format=\"4\"></AppSaveVersion>\r\n" + p_sCompat +
               "</" + p_sRoot + ">\r\n";
    }
};

TEST_F(ProjectsTest, RoundTripKeepsReferencesKindsAndPatterns) {
    TKVProject oProject;
    // Holds &, <, > and quotes, which the writer escapes in the attribute, and a letter that takes
    // two bytes in UTF-8.
    oProject.SetSourceDBRef(u"/data/R&D <old> \"copy\"/sal\u00e9s.sql");
    oProject.SetTargetDBRef(u"/data/\u6570\u636e.sql");
    TProjectOptions& o = oProject.Options();
    o.SetScriptGenObjects(TScriptGenObjectSet{sgoTables, sgoViews, sgoExtendedProps});
    o.SetDoNotPreserveDataOnTransform(true);
    o.IncludeObjects().Add(u"Cust&*");
    o.IncludeObjects().Add(u"\u00c5r?");
    o.ExcludeObjects().Add(u"tmp_*");
    WriteProjectFile(File("round.kvx"), oProject);

    const std::string sText = ReadBytes(m_oDir.file("round.kvx"));
    EXPECT_NE(sText.find("RefText=\"/data/R&amp;D &lt;old&gt; &quot;copy&quot;/sal\xc3\xa9s.sql\""), std::string::npos);
    // Patterns are stored as hex, so they need no XML escapes: C is 0043, & is 0026 and * is 002A.
    EXPECT_NE(sText.find("    <IncludeItem>0043007500730074002600"
                         "2A</IncludeItem>\r\n"),
              std::string::npos)
        << "four upper-case hex digits per character";
    EXPECT_NE(sText.find("<Option id=\"ScripGenProcs\" value=\"FALSE\"></Option>"), std::string::npos);

    TKVProject oBack;
    WideString wsProblem;
    int iMajor = 0, iMinor = 0, iFormat = 0;
    ASSERT_TRUE(ReadProjectFile(File("round.kvx"), oBack, wsProblem, iMajor, iMinor, iFormat)) << WideToUtf8(wsProblem);
    EXPECT_TRUE(oBack.Equals(oProject));
    // 2 * 100 + 2 * 10 + 4 is 224, so the file carries version 2.2 and format 4.
    EXPECT_EQ(iMajor * 100 + iMinor * 10 + iFormat, 224);
}

TEST_F(ProjectsTest, LoginAndPasswordNeverReachTheFile) {
    TKVProject oProject;
    oProject.SetSourceDBRef(u"||srv|Sales|/tmp/s.sql|sa|Secret1");
    WriteProjectFile(File("secret.kvx"), oProject);
    const std::string sText = ReadBytes(m_oDir.file("secret.kvx"));
    EXPECT_EQ(sText.find("Secret1"), std::string::npos);
    EXPECT_EQ(sText.find("|sa|"), std::string::npos);
    TKVProject oBack;
    WideString wsProblem;
    int a, b, c;
    ASSERT_TRUE(ReadProjectFile(File("secret.kvx"), oBack, wsProblem, a, b, c));
    EXPECT_EQ(oBack.SourceDBRef(), u"|| srv | Sales | /tmp/s.sql") << "a removed login reads as none";
}

TEST_F(ProjectsTest, ReaderProblems) {
    // The XML parser checks each attribute of an element against those before it: an element
    // of 80,000 attributes held the start-up for 19 seconds. More than 1,000 are refused at
    // once; "=" in comments and quoted values counts for nothing.
    std::string sAttributes, sEquals;
    // Gives a0 to a1000, which is 1001 attributes, one over the limit. The names differ because
    // XML forbids a repeated attribute name in one element.
    for (int i = 0; i <= 1000; ++i) sAttributes += " a" + std::to_string(i) + "=\"x\"";
    for (int i = 0; i <= 1000; ++i) sEquals += "=";
    // The first row shows that a low LastCompatVersion of 2.0 does not let the file in: the
    // refusal names 3.0, which stands in AppSaveVersion.
    struct TCase {
        std::string m_sBytes;
        const char16_t* m_wsProblem;
        const char* m_sWhy;
    } aCases[] = {
        {Header("KestrovaProject", "  <LastCompatVersion Major=\"2\" Minor=\"0\"></LastCompatVersion>\r\n"),
         u"Unable to load file because it was saved with a newer version of Kestrova (version 3.0).", "newer version"},
        {Header("Other", ""), u"File format appears to be invalid.  Invalid basic file structure.", "wrong root"},
        {"<KestrovaProject></KestrovaProject>", u"File format appears to be invalid.  Invalid basic file structure.",
         "no declaration"},
        {"not xml at all", u"File format appears to be invalid.  Invalid basic file structure.", "not XML"},
        {Header("KestrovaProject", ""),
         u"File format appears to be invalid.  Compatible Version Information could not be found.", "no compat"},
        {"<?xml version=\"1.0\"?>\r\n<KestrovaProject></KestrovaProject>",
         u"File format appears to be invalid.  Application Version Information could not be found.", "no version"},
        {"<?xml version=\"1.0\"?>\r\n<KestrovaProject><x" + sAttributes + "/></KestrovaProject>",
         u"File format appears to be invalid.  An element holds more than 1000 attributes.", "many attributes"},
        {"<?xml version=\"1.0\"?>\r\n<KestrovaProject><!--" + sEquals + "--><x a=\"" + sEquals + "\">" + sEquals +
             "</x></KestrovaProject>",
         u"File format appears to be invalid.  Application Version Information could not be found.",
         "\"=\" in a comment, a value and text"},
    };
    for (const TCase& oCase : aCases) {
        TKVProject oProject;
        WideString wsProblem;
        EXPECT_FALSE(Read(oCase.m_sBytes, oProject, wsProblem)) << oCase.m_sWhy;
        EXPECT_EQ(WideToUtf8(wsProblem), WideToUtf8(oCase.m_wsProblem)) << oCase.m_sWhy;
    }
    WideString wsProblem;
    EXPECT_THROW(LoadProjectFile(File("missing.kvx"), wsProblem), EQVInvalidFileName);
}

TEST_F(ProjectsTest, LowerCaseNamesLoadAndItemsWithoutTextAreEmptyPatterns) {
    // Element names are in lower case while attribute names keep their capitals. There is no
    // Options element, so the script kinds checked at the end come from the reader.
    const std::string sFile =
        "<?xml version=\"1.0\"?>\r\n<kestrovaproject>\r\n"
        "  <appsaveversion Major=\"1\" Minor=\"1\"></appsaveversion>\r\n"
        "  <lastcompatversion Major=\"1\" Minor=\"1\"></lastcompatversion>\r\n"
        "  <dbrefs><source RefText=\"a.sql\"></source></dbrefs>\r\n"
        "  <excludelist><excludeitem></excludeitem><excludeitem>0041</excludeitem></excludelist>\r\n"
        "</kestrovaproject>\r\n";
    TKVProject oProject;
    WideString wsProblem;
    ASSERT_TRUE(Read(sFile, oProject, wsProblem)) << WideToUtf8(wsProblem);
    EXPECT_EQ(oProject.SourceDBRef(), u"a.sql");
    ASSERT_EQ(oProject.Options().ExcludeObjects().Count(), 2);
    EXPECT_EQ(oProject.Options().ExcludeObjects().GetWideString(0), u"");
    EXPECT_EQ(oProject.Options().ExcludeObjects().GetWideString(1), u"A");
    EXPECT_TRUE(oProject.Options().ScriptGenObjects().Contains(sgoTables)) << "version 1.1 keeps every kind";
}

TEST_F(ProjectsTest, OldLayoutIsConvertedByTheExtendedPropertiesSwitch) {
    const std::string sFile =
        "<?xml version=\"1.0\"?>\r\n<KestrovaProject>\r\n"
        "  <AppSaveVersion Major=\"2\" Minor=\"1\" Format=\"1\"></AppSaveVersion>\r\n"
        "  <LastCompatVersion Major=\"1\" Minor=\"1\"></LastCompatVersion>\r\n"
        "  <Options><Option id=\"ScripGenTables\" value=\"TRUE\"></Option></Options>\r\n"
        "</KestrovaProject>\r\n";
    WriteBytes(m_oDir.file("old.kvx"), sFile);
    WideString wsProblem;
    // Set before the load, since the conversion happens while the file is loaded. The file
    // switches on tables alone, yet ends up with every kind.
    RunState().g_bIncludeExtendedProps = true;
    ASSERT_TRUE(LoadProjectFile(File("old.kvx"), wsProblem));
    EXPECT_TRUE(CurrentProject().Options().ScriptGenAllObjects());
    EXPECT_TRUE(CurrentProject().Options().ScriptGenObjects().Contains(sgoExtendedProps));
    EXPECT_NE(m_oMessages.str().find("This project has now been changed to include"), std::string::npos);
    EXPECT_FALSE(AppContext().IsProjectModified());
}

TEST_F(ProjectsTest, CompareHistoryMovesRepeatsUpAndDropsTheOldest) {
    SaveCompareHistory(u"a1", u"b1");
    SaveCompareHistory(u"a2", u"b2");
    SaveCompareHistory(u"a1", u"b1");
    WideString s, t;
    ReadCompareHistoryEntry(1, s, t);
    EXPECT_EQ(s + u">" + t, u"a1>b1");
    ReadCompareHistoryEntry(2, s, t);
    EXPECT_EQ(s + u">" + t, u"a2>b2");
    // s and t still hold the second entry here, so asking for an entry past the end has to clear
    // them.
    ReadCompareHistoryEntry(3, s, t);
    EXPECT_TRUE(s.empty() && t.empty()) << "a repeated pair is listed once";

    // Nine more saves on top of a1 and a2 make eleven. a11 is then entry 1, a3 entry 9 and a1
    // entry 10, while a2 would be entry 11.
    for (int i = 3; i <= 11; ++i) SaveCompareHistory(u"a" + IntToWide(i), u"b");
    ReadCompareHistoryEntry(10, s, t);
    EXPECT_EQ(s, u"a1") << "ten entries at most: the oldest, a2, fell out";
    ReadCompareHistoryEntry(1, s, t);
    EXPECT_EQ(s, u"a11");

    // This reference has an empty part between the database and the login. The history marks login
    // and password as removed, where the project file drops them.
    SaveCompareHistory(u"||srv|db||sa|pw", u"x");
    ReadCompareHistoryEntry(1, s, t);
    EXPECT_EQ(s, u"|| srv | db |  | (removed) | (removed)");
}

}  // namespace
}  // namespace qv::test
