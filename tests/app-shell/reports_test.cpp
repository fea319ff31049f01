// Report templates: the scan of a templates folder into reports and styles, the shipped
// templates on the example comparison, parse errors with their place, and what a template
// may not do.
#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <atomic>
#include <thread>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

#include "QVKRV_ReportFunctions.h"
#include "QVKRV_ReportTransform.h"
#include "QVProcess.h"
#include "ReportTestSupport.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

struct TExpectedStyle {
    const char* m_sStyle;
    const char* m_sExt;
    const char* m_sBase;
};
// Reports and their styles are compared by position, so a list of these must be written in the
// order the scan gives, not merely hold the same entries.
struct TExpectedReport {
    const char* m_sReport;
    std::vector<TExpectedStyle> m_aStyles;
};

// A failed ASSERT leaves only this helper, not the test that called it, and needs a function
// returning void. The two size checks come before the loops that index the expected lists, so a
// list of another length ends the comparison instead of reading past the end.
void ExpectReports(const TQVReportList& p_oList, const std::vector<TExpectedReport>& p_aExpected) {
    ASSERT_EQ(p_oList.Count(), static_cast<int>(p_aExpected.size()));
    for (int i = 0; i < p_oList.Count(); ++i) {
        const TQVReportListInfo& oReport = p_oList.Report(i);
        EXPECT_EQ(WideToUtf8(oReport.m_sDisplayText), p_aExpected[i].m_sReport) << "report " << i;
        ASSERT_EQ(oReport.m_oTemplateFiles.size(), p_aExpected[i].m_aStyles.size()) << p_aExpected[i].m_sReport;
        for (std::size_t j = 0; j < oReport.m_oTemplateFiles.size(); ++j) {
            const TQVTemplateFileInfo& oStyle = *oReport.m_oTemplateFiles[j].m_oTemplate;
            EXPECT_EQ(WideToUtf8(oStyle.m_sStyleDisplayText), p_aExpected[i].m_aStyles[j].m_sStyle);
            EXPECT_EQ(WideToUtf8(oStyle.m_sFileFormatExt), p_aExpected[i].m_aStyles[j].m_sExt);
            EXPECT_EQ(WideToUtf8(oStyle.m_sBaseReportName), p_aExpected[i].m_aStyles[j].m_sBase);
        }
    }
}

TEST_F(ReportTest, FolderScanGroupsTemplatesIntoReportsAndStylesInSequenceOrder) {
    // The number in front sorts by value: 17 comes after 2, though as text it would come before. A
    // report stands where its lowest number puts it, so Changes (0) leads, then Summary Report
    // (1), Full Report (2) and Upper (17). Files 2 and 4 differ only in the case of the report
    // name and fall into one report, which shows the spelling of file 2. Underscores become spaces
    // in the shown names.
    const char* aNames[] = {
        "3.BASEREPORT1.Summary_Report.Plain_Text.txt.xsl",
        "1.BASEREPORT1.Summary_Report.Web_Page.html.xsl",
        "2.BASEREPORT2.Full_Report.Web_Page.html.xsl",
        "4.BASEREPORT2.FULL_REPORT.Xml.xml.xsl",  // the same report, its name in other case
        "0.BASEREPORT2.Changes.Csv.csv.xsl",      // listed although not opened automatically
        "Lib.Common.xsl",                         // a shared stylesheet, passed over silently
        "5.BASEREPORT1.Short.Four.xsl",           // four fields: passed over
        "6.BASEREPORT1.Long.A.b.c.xsl",           // six fields: passed over
        "17.BASEREPORT1.Upper.Case.html.XSL",     // the extension in any case
        "9.BASEREPORT1.Other.Style.txt.xslt",     // not "*.xsl"
        "notes.txt",
    };
    for (const char* s : aNames) Template(s, "<x/>");
    fs::create_directories(m_oDir.path() / "t" / "8.BASEREPORT1.Folder.Style.html.xsl");
    TQVReportList oList;
    ASSERT_TRUE(oList.PopulateReportStyles(Utf8ToWide((m_oDir.path() / "t").string())));
    ExpectReports(oList, {{"Changes", {{"Csv", "csv", "BASEREPORT2"}}},
                          {"Summary Report",
                           {{"Web Page", "html", "BASEREPORT1"}, {"Plain Text", "txt", "BASEREPORT1"}}},
                          {"Full Report", {{"Web Page", "html", "BASEREPORT2"}, {"Xml", "xml", "BASEREPORT2"}}},
                          {"Upper", {{"Case", "html", "BASEREPORT1"}}}});
    EXPECT_EQ(m_oMessages.str(), "") << "no question for shared stylesheets or misnamed templates";

    // Only shared stylesheets: no reports and no question.
    TempDir oLibOnly;
    WriteBytes(oLibOnly.file("Lib.A.xsl"), "<x/>");
    WriteBytes(oLibOnly.file("Lib.B.xsl"), "<x/>");
    // The same list object is scanned again, so the count of 0 also shows that a scan drops the
    // reports of the one before. The result is false when no report was found, which here is no
    // error.
    EXPECT_FALSE(oList.PopulateReportStyles(Utf8ToWide(oLibOnly.path().string())));
    EXPECT_EQ(oList.Count(), 0);
    EXPECT_EQ(m_oMessages.str(), "");
}

TEST_F(ReportTest, FileThatIsNoTemplateIsDeletedOnlyWhenTheUserSaysYes) {
    const std::string sStray = Template("readme.xsl", "<x/>");
    Template("1.BASEREPORT1.R.S.txt.xsl", "<x/>");
    TQVReportList oList;
    m_oSink.AddScriptedAnswer(IDNO);
    EXPECT_TRUE(oList.PopulateReportStyles(Utf8ToWide((m_oDir.path() / "t").string())));
    for (const std::string& s : {"Illegal report template found: \"" + sStray + "\"",
                                 std::string("Delete this file?  Clicking \"No\" will ignore it for this session.")})
        EXPECT_NE(m_oMessages.str().find(s), std::string::npos) << m_oMessages.str();
    EXPECT_TRUE(fs::exists(sStray));
    m_oSink.AddScriptedAnswer(IDYES);
    EXPECT_TRUE(oList.PopulateReportStyles(Utf8ToWide((m_oDir.path() / "t").string())));
    EXPECT_FALSE(fs::exists(sStray));
    EXPECT_EQ(oList.Count(), 1);
}

std::string TrimCopy(const std::string& p_s) {
    // Strips spaces only, not tabs or line breaks. For "  ab " the first kept index is 2 and the
    // last is 3, so the length is 3 - 2 + 1 = 2. A text of spaces alone returns early, since
    // substr would throw on npos.
    const std::size_t iFirst = p_s.find_first_not_of(' ');
    return iFirst == std::string::npos ? std::string() : p_s.substr(iFirst, p_s.find_last_not_of(' ') - iFirst + 1);
}

// The string value of an XPath expression over a file, which must be well-formed (or, read
// as HTML, be a page).
class TXmlFile {
public:
    // HTML goes through libxml2's forgiving parser and is read as UTF-8 whatever the page says;
    // XML must be well-formed. Parser messages are switched off, so a null document is the one
    // sign of failure and IsWellFormed has to be asked before Value. The object owns the document
    // and frees it once, so each test builds it in place and does not copy it.
    explicit TXmlFile(const std::string& p_sFile, bool p_bHtml = false)
        : m_pDoc(p_bHtml ? htmlReadFile(p_sFile.c_str(), "UTF-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING)
                         : xmlReadFile(p_sFile.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR)) {}
    ~TXmlFile() { xmlFreeDoc(m_pDoc); }
    bool IsWellFormed() const { return m_pDoc != nullptr; }
    // string() turns any result into text, so a count comes back as "11" and a path that matches
    // nothing as an empty text. "(none)" appears only when the expression itself could not be
    // evaluated. The text is copied before the result that holds it is freed.
    std::string Value(const std::string& p_sXPath) const {
        xmlXPathContextPtr pCtxt = xmlXPathNewContext(m_pDoc);
        xmlXPathObjectPtr pResult =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(("string(" + p_sXPath + ")").c_str()), pCtxt);
        const std::string s = pResult != nullptr && pResult->stringval != nullptr
                                  ? reinterpret_cast<const char*>(pResult->stringval)
                                  : "(none)";
        xmlXPathFreeObject(pResult);
        xmlXPathFreeContext(pCtxt);
        return s;
    }

private:
    xmlDocPtr m_pDoc;
};

TEST_F(ReportTest, ShippedTemplatesProduceTheirReportsForTheExampleComparison) {
    const TQVTreeView& oTree = CompareExamples();
    TQVReportList oList;
    ASSERT_TRUE(oList.PopulateReportStyles(Utf8ToWide(ShippedTemplatesFolder())));
    ExpectReports(oList, {{"Summary Report",
                           {{"Web Page", "html", "BASEREPORT1"}, {"Plain Text", "txt", "BASEREPORT1"}}},
                          {"Full Report", {{"Web Page", "html", "BASEREPORT2"}, {"XML", "xml", "BASEREPORT2"}}}});
    const TQVReportGenerator oGenerator = Generator(oTree);
    // The two numbers index the list checked above, so 0, 1 is the plain-text summary. Its rows
    // carry six numbers, the last being the total: for all kinds 7 + 2 + 1 + 0 + 1 = 11. The
    // expected rows include the exact run of spaces, so a changed column width in the template
    // fails here too.
    struct TCase {
        int m_iReport, m_iStyle;
        std::vector<std::string> m_aExpected;
    } aCases[] = {
        {0, 0, {"<!DOCTYPE html", "Comparison summary", "<table class=\"grid summary\">", "<svg", "UDTs", "Objects that are not equal", "usp_AddOrder", "AuditLog"}},
        {0, 1, {"KESTROVA COMPARISON SUMMARY", "Tables                         4               0               1", "Functions                      0               1               0           0       0       1", "All kinds                      7               2               1           0       1      11", "  Only in source              PhoneNumber"}},
        {1, 0, {"Full comparison report", "<table class=\"grid summary\">", "<svg", "<rect", "Only in target", "usp_ShipOrder", "Exact match.", "Trigger types are different"}},
        {1, 1, {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "<comparisonReport"}},
    };
    for (const TCase& o : aCases) {
        const TQVTemplateFileInfo& oTemplate = *oList.Report(o.m_iReport).m_oTemplateFiles[o.m_iStyle].m_oTemplate;
        SCOPED_TRACE(WideToUtf8(oTemplate.m_sFileName));
        // Emptied for each case because the check below wants exactly one opened file. The output
        // is also read within the same pass, as both web page styles are looked up under the
        // extension html.
        m_aOpened.clear();
        const TQVReportOutcome oOutcome = oGenerator.GenerateReport(oTemplate);
        ASSERT_TRUE(oOutcome.m_bWritten) << m_oMessages.str();
        const std::string sOutput = Output(WideToUtf8(oTemplate.m_sFileFormatExt));
        EXPECT_EQ(WideToUtf8(oOutcome.m_wsOutputFile), sOutput);
        EXPECT_EQ(m_aOpened, std::vector<std::string>{sOutput});
        const std::string sText = ReportFileText(sOutput);
        for (const std::string& s : o.m_aExpected) EXPECT_NE(sText.find(s), std::string::npos) << s << "\n"
                                                                                               << sText;
        // The encoding a page or document declares is the one it is written in: a UTF-16
        // file declaring UTF-8 shows as noise in a browser that believes the declaration.
        const bool bUtf16 = ReadBytes(sOutput).compare(0, 2, "\xFF\xFE") == 0;
        if (sText.find("charset=UTF-8") != std::string::npos || sText.find("encoding=\"UTF-8\"") != std::string::npos) {
            EXPECT_FALSE(bUtf16) << sOutput << " declares UTF-8";
        }
        if (sText.find("charset=UTF-16") != std::string::npos || sText.find("encoding=\"UTF-16\"") != std::string::npos) {
            EXPECT_TRUE(bUtf16) << sOutput << " declares UTF-16";
        }
        // A plain-text report declares nothing itself: its template's xsl:output says which.
        const std::string sTemplate = ReadBytes(WideToUtf8(oTemplate.m_sFileName));
        // This finds the declaration only with the two attributes side by side in this order and
        // one space between them. A template that writes them otherwise passes without the check
        // being made.
        if (sTemplate.find("method=\"text\" encoding=\"UTF-8\"") != std::string::npos) {
            EXPECT_FALSE(bUtf16) << sOutput << " is of a template that declares UTF-8";
        }
        // The report never takes the data file's name.
        EXPECT_NE(oOutcome.m_wsOutputFile, oOutcome.m_wsDataFile);
    }
    // The XML report and the data file it was made from hold the counts of the example
    // comparison, as its two scripts give them (the data file's own counts are no measure:
    // the same code writes them). Tables: Customer, Product, Orders and OrderLine differ,
    // AuditLog is the target's only; the view, usp_AddOrder and the trigger differ,
    // usp_ShipOrder is equal; fnOrderTotal and the type PhoneNumber are the source's only.
    TQVReportDataWriter(oTree).WriteDataFile(Utf8ToWide(m_oDir.file("data.xml")), u"s", u"t", true,
                                             TQVDateTime::Now());
    const TXmlFile oData(m_oDir.file("data.xml"));
    // Relies on the loop above having ended with the XML style of the full report, whose output is
    // read here. The data file beside it is written afresh from the same tree, so both can be held
    // against the same table of counts.
    const TXmlFile oReport(Output("xml"));
    ASSERT_TRUE(oData.IsWellFormed());
    ASSERT_TRUE(oReport.IsWellFormed());
    // Each pair gives one status as the data file spells it and then as the report's attribute is
    // named. The columns of the counts below follow this order, so a pair that moves must take its
    // column along.
    const char* aStatuses[][2] = {{"notequal", "different"}, {"equal", "equal"}, {"equivalent", "equivalent"}, {"sourceonly", "sourceOnly"}, {"targetonly", "targetOnly"}};
    const struct {
        const char* m_sKind;
        const char* m_aCounts[5];  // in the order of aStatuses
    } kCounts[] = {
        {"storedprocs", {"1", "1", "0", "0", "0"}},
        {"functions", {"0", "0", "0", "1", "0"}},
        {"tables", {"4", "0", "0", "0", "1"}},
        {"views", {"1", "0", "0", "0", "0"}},
        {"triggers", {"1", "0", "0", "0", "0"}},
        {"defaults", {"0", "0", "0", "0", "0"}},
        {"rules", {"0", "0", "0", "0", "0"}},
        {"udts", {"0", "0", "0", "1", "0"}},
    };
    for (const auto& o : kCounts)
        for (int i = 0; i < 5; ++i) {
            // For tables and the first status the path becomes
            // /comparisonReport/summary/kind[@name='tables']/@different, which must read "4". Zero
            // counts are compared as the text "0", so the attribute has to be present even for a
            // kind without objects.
            EXPECT_EQ(oReport.Value(std::string("/comparisonReport/summary/kind[@name='") + o.m_sKind + "']/@" +
                                    aStatuses[i][1]),
                      o.m_aCounts[i])
                << o.m_sKind << " " << aStatuses[i][1] << " in the report";
            EXPECT_EQ(oData.Value(std::string("/kestrovareport/summary/object[@type='") + o.m_sKind + "']/status[@type='" +
                                  aStatuses[i][0] + "']/@count"),
                      o.m_aCounts[i])
                << o.m_sKind << " " << aStatuses[i][0] << " in the data file";
        }
    // The sum of the table above: 2 procedures, 1 function, 5 tables, 1 view, 1 trigger and 1
    // type. Equal objects are listed as well, since usp_ShipOrder is one of the eleven.
    EXPECT_EQ(oReport.Value("count(/comparisonReport/objects/object)"), "11");
}

// An object whose scripts differ only in an extended property was left out of every
// template's counts (the data file lists it with the status "?" and counts it nowhere): the
// summary said "Functions 0 0 0 0 0 0" beside a list naming the function, and the plain-text
// list ran its status into its name ("Extended properties differf1"). Each report's
// counts are checked against its own list.
TEST_F(ReportTest, EveryReportCountsAnObjectWhoseExtendedPropertiesAloneDifferAsItListsIt) {
    // The shared front part of the call; the source script adds the level 1 type and name, f1.
    // Only the source carries the property, so f1 differs in nothing else. f2 is the same on both
    // sides and p has another body, which makes one function out of two and one procedure out of
    // one count as different.
    const std::string sProperty =
        "EXEC sys.sp_addextendedproperty @name=N'MS_Description', @value=N'Note', "
        "@level0type=N'SCHEMA', @level0name=N'dbo', ";
    const std::string sCommon = "CREATE FUNCTION dbo.f2 (@a int) RETURNS int AS BEGIN RETURN @a END\r\nGO\r\n";
    WriteBytes(m_oDir.file("s.sql"),
               "CREATE FUNCTION dbo.f1 (@a int) RETURNS int AS BEGIN RETURN @a END\r\nGO\r\n" + sCommon +
                   "CREATE PROCEDURE dbo.p AS SELECT 1\r\nGO\r\n" +
                   sProperty + "@level1type=N'FUNCTION', @level1name=N'f1'\r\nGO\r\n");
    WriteBytes(m_oDir.file("t.sql"),
               "CREATE FUNCTION dbo.f1 (@a int) RETURNS int AS BEGIN RETURN @a END\r\nGO\r\n" + sCommon +
                   "CREATE PROCEDURE dbo.p AS SELECT 2\r\nGO\r\n");
    const TQVTreeView& oTree = Compare(Utf8ToWide(m_oDir.file("s.sql")), Utf8ToWide(m_oDir.file("t.sql")));
    TQVReportList oList;
    ASSERT_TRUE(oList.PopulateReportStyles(Utf8ToWide(ShippedTemplatesFolder())));
    const TQVReportGenerator oGenerator = Generator(oTree);
    // Writes one report and returns the path of its output. The check is an EXPECT because an
    // ASSERT returns without a value, which a lambda returning a string does not allow. Both web
    // pages are looked up by the same extension, so each block below generates its page and parses
    // it before the next block runs.
    auto Generate = [&](int p_iReport, int p_iStyle) {
        const TQVTemplateFileInfo& oTemplate = *oList.Report(p_iReport).m_oTemplateFiles[p_iStyle].m_oTemplate;
        EXPECT_TRUE(oGenerator.GenerateReport(oTemplate).m_bWritten) << m_oMessages.str();
        return Output(WideToUtf8(oTemplate.m_sFileFormatExt));
    };
    // Per kind: the different ones as the counts say and as the list says (the list also
    // names the one-sided objects), and all of them.
    struct TKind {
        // The label is what the reports print for a kind, and the item name is what the XML report
        // puts into the kind attribute of its objects. The two spellings differ, as in "Functions"
        // and "function", so both are needed.
        const char* m_sLabel;
        const char* m_sItem;
        int m_iDifferent, m_iTotal;
    };
    const TKind aKinds[] = {{"Functions", "function", 1, 2}, {"Stored procedures", "storedproc", 1, 1}};

    {
        SCOPED_TRACE("summary, plain text");
        const std::string sText = ReportFileText(Generate(0, 1));
        std::map<std::string, std::vector<int>> oCounts;
        std::map<std::string, std::vector<std::string>> oListed;
        std::string sKind;
        bool bList = false;
        std::istringstream oLines(sText);
        // Reads the report in two phases, switched by the heading of the object list. Before it, a
        // line longer than 22 characters is taken for a table row. After it, a line without
        // indentation names a kind and each indented line is an object of the kind named last.
        // Blank lines and lines starting with a dash belong to neither.
        for (std::string sLine; std::getline(oLines, sLine);) {
            if (sLine == "OBJECTS THAT ARE NOT EQUAL") bList = true;
            if (sLine.empty() || sLine[0] == '-' || sLine == "OBJECTS THAT ARE NOT EQUAL") continue;
            if (!bList && sLine.size() > 22) {
                std::istringstream oNumbers(sLine.substr(22));
                // The first 22 columns hold the label, the rest the numbers. An entry is made only
                // once a number has been read, so a heading row of words leaves none. For
                // Functions the first number must be 1 and the sixth, the total, 2; the size check
                // further down guards the access to both.
                for (int n; oNumbers >> n;) oCounts[TrimCopy(sLine.substr(0, 22))].push_back(n);
            } else if (bList && sLine[0] != ' ') {
                sKind = sLine;
            } else if (bList) {
                oListed[sKind].push_back(sLine);
            }
        }
        for (const TKind& o : aKinds) {
            ASSERT_EQ(oCounts[o.m_sLabel].size(), 6u) << o.m_sLabel << "\n"
                                                      << sText;
            EXPECT_EQ(oCounts[o.m_sLabel][0], o.m_iDifferent) << o.m_sLabel << "\n"
                                                              << sText;
            EXPECT_EQ(oCounts[o.m_sLabel][5], o.m_iTotal) << o.m_sLabel << "\n"
                                                          << sText;
            // The list would also name objects found on one side only, but these scripts have
            // none. Its length can therefore be compared directly with the number of different
            // objects.
            EXPECT_EQ(static_cast<int>(oListed[o.m_sLabel].size()), o.m_iDifferent) << o.m_sLabel << "\n"
                                                                                    << sText;
        }
        EXPECT_EQ(oCounts["All kinds"][0], 2) << sText;
        EXPECT_EQ(oCounts["All kinds"][5], 3) << sText;
        EXPECT_NE(sText.find("  Extended properties differ  f1\n"), std::string::npos) << sText;
    }
    {
        SCOPED_TRACE("summary, web page");
        const TXmlFile oPage(Generate(0, 0), true);
        ASSERT_TRUE(oPage.IsWellFormed());
        for (const TKind& o : aKinds) {
            // The first cell holds the label and the six numbers follow, so td[2] is the different
            // ones and td[7] the total. For Functions they must read "1" and "2". The label is
            // matched after normalize-space, which leaves line breaks and indentation in the
            // page's source without effect.
            const std::string sRow = std::string("//table[contains(@class, 'summary')]/tbody/tr[normalize-space(td[1]) = '") +
                                     o.m_sLabel + "']";
            EXPECT_EQ(oPage.Value(sRow + "/td[2]"), std::to_string(o.m_iDifferent)) << o.m_sLabel;
            EXPECT_EQ(oPage.Value(sRow + "/td[7]"), std::to_string(o.m_iTotal)) << o.m_sLabel;
            EXPECT_EQ(oPage.Value(std::string("count(//table[contains(@class, 'detail')]/tbody/tr[normalize-space(td[1]) = '") +
                                  o.m_sLabel + "'])"),
                      std::to_string(o.m_iDifferent))
                << o.m_sLabel;
        }
        EXPECT_EQ(oPage.Value("//table[contains(@class, 'summary')]/tfoot/tr/td[2]"), "2");
        EXPECT_EQ(oPage.Value("count(//table[contains(@class, 'detail')]/tbody/tr[normalize-space(td[3]) = "
                              "'Extended properties differ'])"),
                  "1");
    }
    {
        SCOPED_TRACE("full report, web page");
        const TXmlFile oPage(Generate(1, 0), true);
        ASSERT_TRUE(oPage.IsWellFormed());
        for (const TKind& o : aKinds) {
            const std::string sRow = std::string("//table[contains(@class, 'summary')]/tbody/tr[normalize-space(td[1]) = '") +
                                     o.m_sLabel + "']";
            // Each kind has a heading followed by its table. text()[1] compares only the first
            // piece of text in the heading, so further elements inside it do not matter, and
            // table[1] on the following-sibling axis is the nearest table after it.
            const std::string sListed =
                std::string("//h3[normalize-space(text()[1]) = '") + o.m_sLabel + "']/following-sibling::table[1]/tbody/tr";
            EXPECT_EQ(oPage.Value(sRow + "/td[7]"), std::to_string(o.m_iTotal)) << o.m_sLabel;
            EXPECT_EQ(oPage.Value("count(" + sListed + ")"), std::to_string(o.m_iTotal)) << o.m_sLabel;
            EXPECT_EQ(oPage.Value(sRow + "/td[2]"), std::to_string(o.m_iDifferent)) << o.m_sLabel;
            // This list names equal objects too, so it has to be narrowed by its status cell.
            // Functions has two rows, of which f1 alone passes; the stored procedure passes with
            // 'Different'.
            EXPECT_EQ(oPage.Value("count(" + sListed + "[normalize-space(td[2]) = 'Different' or normalize-space(td[2]) = "
                                                       "'Extended properties differ'])"),
                      std::to_string(o.m_iDifferent))
                << o.m_sLabel;
        }
    }
    {
        SCOPED_TRACE("full report, XML");
        const TXmlFile oReport(Generate(1, 1));
        ASSERT_TRUE(oReport.IsWellFormed());
        for (const TKind& o : aKinds) {
            const std::string sKind = std::string("/comparisonReport/summary/kind[@label='") + o.m_sLabel + "']";
            const std::string sObjects = std::string("/comparisonReport/objects/object[@kind='") + o.m_sItem + "']";
            EXPECT_EQ(oReport.Value(sKind + "/@total"), std::to_string(o.m_iTotal)) << o.m_sLabel;
            EXPECT_EQ(oReport.Value("count(" + sObjects + ")"), std::to_string(o.m_iTotal)) << o.m_sLabel;
            EXPECT_EQ(oReport.Value(sKind + "/@different"), std::to_string(o.m_iDifferent)) << o.m_sLabel;
            EXPECT_EQ(oReport.Value("count(" + sObjects + "[@status = 'notequal' or @status = 'extendedpropertiesdiffer'])"),
                      std::to_string(o.m_iDifferent))
                << o.m_sLabel;
        }
    }
}

// A control character in a name was written raw into the data file, and every template
// then stopped at it ("invalid character in attribute value").
TEST_F(ReportTest, EveryShippedTemplateReadsANameHoldingControlCharacters) {
    std::string sName = "Ctl";
    // Adds the characters 1 to 31, among them tab, line feed and carriage return. Zero is left
    // out. The name is written in brackets below, and the check of the comparison's result makes
    // sure the script holding it was accepted before any template is tried.
    for (char c = 1; c < 32; ++c) sName += c;
    sName += "End";
    WriteBytes(m_oDir.file("s.sql"), "CREATE TABLE dbo.[" + sName + "] (a int NULL)\r\nGO\r\n");
    WriteBytes(m_oDir.file("t.sql"), "CREATE TABLE dbo.Other (a int NULL)\r\nGO\r\n");
    const TQVTreeView& oTree = Compare(Utf8ToWide(m_oDir.file("s.sql")), Utf8ToWide(m_oDir.file("t.sql")));
    ASSERT_EQ(m_oComparison->Outcome().m_kResult, crSuccess);
    TQVReportList oList;
    ASSERT_TRUE(oList.PopulateReportStyles(Utf8ToWide(ShippedTemplatesFolder())));
    const TQVReportGenerator oGenerator = Generator(oTree);
    int iTemplates = 0;
    for (int iReport = 0; iReport < oList.Count(); ++iReport)
        for (const auto& oFile : oList.Report(iReport).m_oTemplateFiles) {
            const TQVTemplateFileInfo& oTemplate = *oFile.m_oTemplate;
            SCOPED_TRACE(WideToUtf8(oTemplate.m_sFileName));
            ++iTemplates;
            const TQVReportOutcome oOutcome = oGenerator.GenerateReport(oTemplate);
            ASSERT_TRUE(oOutcome.m_bWritten) << m_oMessages.str();
            const std::string sText = Utf16FileText(Output(WideToUtf8(oTemplate.m_sFileFormatExt)));
            // The two ends of the name are searched separately, because what stands between them
            // is not the same as in the script: characters that XML cannot hold are replaced in
            // the data file. Finding "End" shows that the name was not cut at one of them.
            EXPECT_NE(sText.find("Ctl"), std::string::npos) << sText;
            EXPECT_NE(sText.find("End"), std::string::npos) << sText;
        }
    // Without this an empty list would pass, as the loops above would check nothing.
    EXPECT_GT(iTemplates, 0);
}

TEST_F(ReportTest, HtmlReportOpensInHeadlessChromium) {
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "/usr/bin/chromium is not installed (Debian's chromium)";
    const TQVTreeView& oTree = CompareExamples();
    TQVReportList oList;
    ASSERT_TRUE(oList.PopulateReportStyles(Utf8ToWide(ShippedTemplatesFolder())));
    ASSERT_TRUE(Generator(oTree).GenerateReport(*oList.Report(1).m_oTemplateFiles[0].m_oTemplate).m_bWritten);
    const std::string sPng = m_oDir.file("report.png");
    std::string sOutput;
    int iExit = -1;
    // The profile folder lies in the test's own temporary folder, so the run neither reads nor
    // changes the profile of whoever starts the tests. The page opened is the web page style of
    // the full report, generated just above.
    std::vector<std::string> aArgs = {"/usr/bin/chromium", "--headless", "--disable-gpu",
                                      "--disable-background-networking", "--disable-component-update",
                                      "--disable-sync", "--no-first-run", "--user-data-dir=" + m_oDir.file("profile"),
                                      "--screenshot=" + sPng, "--window-size=1200,1600", "file://" + Output("html")};
    // The browser's sandbox refuses to start as root (a CI container); anyone else keeps it.
    if (geteuid() == 0) aArgs.insert(aArgs.begin() + 2, "--no-sandbox");
    ASSERT_TRUE(RunAndCapture(aArgs, sOutput, iExit, 120000));
    EXPECT_EQ(iExit, 0) << sOutput;
    const std::string sBytes = ReadBytes(sPng);
    // A successful exit alone would not show that anything was drawn, so the size of the picture
    // stands in for its content. The next line compares the eight bytes that begin every PNG file.
    ASSERT_GT(sBytes.size(), 20000u) << "a page with a table and a chart";
    EXPECT_EQ(sBytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(ReportTest, OutputOfAnotherKindIsWrittenButNotOpened) {
    const TQVTreeView& oTree = CompareExamples();
    TQVTemplateFileInfo oTemplate;
    oTemplate.m_sFileName = Utf8ToWide(Template("1.BASEREPORT1.Data.Csv.csv.xsl", R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text"/>
  <xsl:template match="/"><xsl:for-each select="//item"><xsl:value-of select="@name"/>,</xsl:for-each></xsl:template>
</xsl:stylesheet>)"));
    oTemplate.m_sFileFormatExt = u"csv";
    oTemplate.m_sBaseReportName = u"BASEREPORT1";
    const TQVReportOutcome oOutcome = Generator(oTree).GenerateReport(oTemplate);
    EXPECT_TRUE(oOutcome.m_bWritten);
    EXPECT_FALSE(oOutcome.m_bOpened);
    EXPECT_TRUE(m_aOpened.empty());
    // The template writes each item name followed by a comma, so this text also fixes the order of
    // the items: procedures first, then the function, then the first table. A sorted or regrouped
    // data file would fail here.
    EXPECT_NE(Utf16FileText(Output("csv")).find("usp_AddOrder,usp_ShipOrder,fnOrderTotal,AuditLog,"), std::string::npos);
    EXPECT_NE(m_oMessages.str().find("Reports of type \"csv\" are not opened automatically."), std::string::npos)
        << m_oMessages.str();
    for (const char* s : {"html", "HTML", "xml", "txt"}) EXPECT_TRUE(IsOpenableReportExt(Utf8ToWide(s))) << s;
    // The extension is matched as a whole and without regard to case: "HTML" opens while "htm"
    // does not. Whatever is not on the list of openable kinds is written and left closed.
    for (const char* s : {"csv", "htm", "exe", "desktop", "sh", ""}) EXPECT_FALSE(IsOpenableReportExt(Utf8ToWide(s))) << s;
}

constexpr const char* c_sStylesheetStart =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n";

TEST_F(ReportTest, BrokenTemplateOrDataFileGivesTheParseMessageWithLineAndColumn) {
    const std::string sData = m_oDir.file("data.xml");
    WriteBytes(sData, "<kestrovareport>\n  <title>T</title>\n</kestrovareport>\n");
    struct TCase {
        const char* m_sWhy;
        std::string m_sTemplate;  // the template's text; empty: the data file is the broken one
        std::string m_sBrokenData;
        const char* m_sWhat;
        int m_iLine, m_iPosition;
        const char* m_sLineText;
    } aCases[] = {
        {"a tag left open in the template",
         std::string(c_sStylesheetStart) + "<xsl:template match=\"/\">\n  <p>text\n</xsl:template>\n</xsl:stylesheet>\n",
         "", "report template file", 5, 16, "</xsl:template>"},
        {"an ampersand in the data file", std::string(c_sStylesheetStart) + "</xsl:stylesheet>\n",
         "<kestrovareport>\n  <file name=\"a & b\"/>\n</kestrovareport>\n", "report data file", 2, 18,
         "  <file name=\"a & b\"/>"},
        {"an empty template", "", "", "report template file", 1, 1, ""},
    };
    // Each pass writes the template under the same name and breaks one of the two files only. The
    // data file is replaced when the case brings its own text; otherwise the well-formed one from
    // above is used, so the error can come from the template alone.
    for (const TCase& o : aCases) {
        SCOPED_TRACE(o.m_sWhy);
        const std::string sTemplate = Template("1.BASEREPORT1.R.S.txt.xsl", o.m_sTemplate);
        const std::string sDataFile = o.m_sBrokenData.empty() ? sData : m_oDir.file("broken.xml");
        if (!o.m_sBrokenData.empty()) WriteBytes(sDataFile, o.m_sBrokenData);
        try {
            TransformReportFile(Utf8ToWide(sDataFile), Utf8ToWide(sTemplate));
            ADD_FAILURE() << "no parse error";
        } catch (const EQVReportParseError& e) {
            EXPECT_EQ(WideToUtf8(e.What()), o.m_sWhat);
            // The file expected in the error follows from its description: the data file when the
            // case says so, and otherwise the template.
            EXPECT_EQ(WideToUtf8(e.FileName()), std::string(o.m_sWhat) == "report data file" ? sDataFile : sTemplate);
            EXPECT_NE(e.ErrorCode(), 0);
            EXPECT_EQ(e.Line(), o.m_iLine) << e.what();
            EXPECT_EQ(e.Position(), o.m_iPosition) << e.what();
            EXPECT_EQ(WideToUtf8(e.LineText()), o.m_sLineText);
        }
    }

    // Through the generator: the message as the dialog shows it, and nothing written or opened.
    const TQVTreeView& oTree = CompareExamples();
    TQVTemplateFileInfo oTemplate;
    oTemplate.m_sFileName = Utf8ToWide(Template("2.BASEREPORT2.R.S.html.xsl", std::string(c_sStylesheetStart) +
                                                                                  "<xsl:template match=\"/\">\n  "
                                                                                  "<p>text\n</xsl:template>\n"));
    oTemplate.m_sFileFormatExt = u"html";
    const TQVReportOutcome oOutcome = Generator(oTree).GenerateReport(oTemplate);
    EXPECT_FALSE(oOutcome.m_bWritten);
    EXPECT_TRUE(m_aOpened.empty());
    EXPECT_FALSE(fs::exists(Output("html")));
    const std::string sMessage = m_oMessages.str();
    for (const std::string& s :
         {"An error occurred while parsing the report template file (\"" + WideToUtf8(oTemplate.m_sFileName) + "\").",
          std::string("The error given was error 76,"),
          std::string("Error description: Opening and ending tag mismatch: p line 4 and xsl:template"),
          std::string("It occurred on line 5 at position 16.  The associated line text was:"),
          std::string("\"</xsl:template>\"")})
        EXPECT_NE(sMessage.find(s), std::string::npos) << s << "\n"
                                                       << sMessage;
}

TEST_F(ReportTest, BrokenSharedStylesheetIsReportedAsThatFile) {
    WriteBytes(m_oDir.file("data.xml"), "<kestrovareport/>");
    const std::string sLib = Template("Lib.Broken.xsl", std::string(c_sStylesheetStart) + "<xsl:template name=\"x\">\n");
    const std::string sTemplate = Template("1.BASEREPORT1.R.S.txt.xsl", std::string(c_sStylesheetStart) +
                                                                            "<xsl:include href=\"Lib.Broken.xsl\"/>\n"
                                                                            "</xsl:stylesheet>\n");
    try {
        TransformReportFile(Utf8ToWide(m_oDir.file("data.xml")), Utf8ToWide(sTemplate));
        ADD_FAILURE() << "no parse error";
    } catch (const EQVReportParseError& e) {
        EXPECT_EQ(WideToUtf8(e.FileName()), sLib);
        EXPECT_EQ(e.Line(), 4) << e.what();
    }
}

TEST_F(ReportTest, TemplateThatWritesFilesOrReadsOutsideItsFolderIsStopped) {
    WriteBytes(m_oDir.file("data.xml"), "<kestrovareport><title>T</title></kestrovareport>");
    const std::string sWritten = m_oDir.file("written.txt");
    const std::string sOutside = m_oDir.file("outside.xml");
    WriteBytes(sOutside, "<secret>outside</secret>");
    fs::create_directories(m_oDir.path() / "t");
    // The link lies in the templates folder while its target lies outside. A comparison of the
    // path as written would let it pass, so the case below holds only if the link is followed
    // before the folder is compared.
    fs::create_symlink(sOutside, m_oDir.path() / "t" / "link.xml");
    const std::string sBody = "<xsl:template match=\"/\">";
    // Every stylesheet here is well-formed, so it is the attempt itself that has to raise the
    // error. For the two http cases nothing needs to answer at the address: the expected text is
    // the refusal, which a mere failure to connect would not give.
    struct TCase {
        const char* m_sWhy;
        std::string m_sStylesheet;
        std::string m_sRefusal;
    } aCases[] = {
        {"xsl:document of XSLT 1.1",
         "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">" + sBody +
             "<xsl:document href=\"" + sWritten + "\"><x/></xsl:document></xsl:template></xsl:stylesheet>",
         "it tried to write the file \"" + sWritten + "\""},
        {"exsl:document",
         "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
         "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">" +
             sBody + "<exsl:document href=\"" + sWritten + "\"><x/></exsl:document></xsl:template></xsl:stylesheet>",
         "it tried to write the file \"" + sWritten + "\""},
        {"exsl:document into a new folder",
         "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
         "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">" +
             sBody + "<exsl:document href=\"" + m_oDir.file("new/w.txt") +
             "\"><x/></exsl:document></xsl:template></xsl:stylesheet>",
         "it tried to write the file \"" + m_oDir.file("new/w.txt") + "\""},
        {"document() over http",
         std::string(c_sStylesheetStart) + sBody +
             "<xsl:value-of select=\"document('http://127.0.0.1:9/x.xml')\"/></xsl:template></xsl:stylesheet>",
         "it tried to read \"http://127.0.0.1:9/x.xml\" from the network"},
        {"xsl:include over http",
         std::string(c_sStylesheetStart) + "<xsl:include href=\"http://127.0.0.1:9/lib.xsl\"/></xsl:stylesheet>",
         "it tried to read \"http://127.0.0.1:9/lib.xsl\" from the network"},
        {"document() of a file outside the templates folder",
         std::string(c_sStylesheetStart) + sBody + "<xsl:value-of select=\"document('" + sOutside +
             "')\"/></xsl:template></xsl:stylesheet>",
         "it tried to read the file \"" + sOutside + "\", which is not in the report templates folder"},
        {"document() of a link in the folder to a file outside",
         std::string(c_sStylesheetStart) + sBody +
             "<xsl:value-of select=\"document('link.xml')\"/></xsl:template></xsl:stylesheet>",
         "which is not in the report templates folder"},
        {"xsl:import of a file outside the folder",
         std::string(c_sStylesheetStart) + "<xsl:import href=\"../outside.xml\"/></xsl:stylesheet>",
         "which is not in the report templates folder"},
    };
    for (const TCase& o : aCases) {
        SCOPED_TRACE(o.m_sWhy);
        const std::string sTemplate = Template("1.BASEREPORT1.R.S.txt.xsl", o.m_sStylesheet);
        try {
            const WideString ws = TransformReportFile(Utf8ToWide(m_oDir.file("data.xml")), Utf8ToWide(sTemplate));
            ADD_FAILURE() << "not stopped: " << WideToUtf8(ws);
        } catch (const EQVReportTransformError& e) {
            EXPECT_NE(std::string(e.what()).find("was stopped: it tried to"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(o.m_sRefusal), std::string::npos) << e.what();
        }
        // The error alone does not show that nothing happened before it. Neither the file nor the
        // new folder on the way to it may exist afterwards.
        EXPECT_FALSE(fs::exists(sWritten));
        EXPECT_FALSE(fs::exists(m_oDir.path() / "new"));
    }

    // Reading a file of the folder itself is allowed; an external entity is never loaded.
    WriteBytes((m_oDir.path() / "t" / "names.xml").string(), "<n>from the folder</n>");
    // This one has to run to its end without an error. It reads names.xml from its own folder and
    // puts the entity between square brackets. Had the entity been loaded, the word "outside" from
    // that file would stand there, which the last check rules out.
    const std::string sTemplate =
        Template("1.BASEREPORT1.R.S.txt.xsl",
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE xsl:stylesheet [<!ENTITY e SYSTEM \"" + sOutside + "\">]>\n" +
                     "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                     "<xsl:output method=\"text\"/>" +
                     sBody + "<xsl:value-of select=\"document('names.xml')\"/>[&e;]</xsl:template></xsl:stylesheet>");
    const std::string sText = WideToUtf8(TransformReportFile(Utf8ToWide(m_oDir.file("data.xml")), Utf8ToWide(sTemplate)));
    EXPECT_NE(sText.find("from the folder"), std::string::npos) << sText;
    EXPECT_EQ(sText.find("outside"), std::string::npos) << sText;
}

// A template can run for ever: one that calls itself twice at each step kept the window at
// full processor and Cancel did nothing. It is stopped at its time bound, at its memory
// bound and when cancelled, and says which.
TEST_F(ReportTest, EndlessTemplateIsStoppedAtItsBoundsAndByCancel) {
    WriteBytes(m_oDir.file("data.xml"), "<kestrovareport><title>T</title></kestrovareport>");
    // Each call with n above 0 makes two calls with n - 1, so starting at 60 the whole would take
    // 2^61 - 1 calls. The depth never goes beyond 61 and little is held at a time, so neither
    // depth nor memory ends it, only time or a cancel.
    const std::string sTwice = Template(
        "1.BASEREPORT1.R.S.txt.xsl",
        std::string(c_sStylesheetStart) +
            "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:call-template name=\"f\">"
            "<xsl:with-param name=\"n\" select=\"60\"/></xsl:call-template></xsl:template>"
            "<xsl:template name=\"f\"><xsl:param name=\"n\"/><xsl:if test=\"$n &gt; 0\">"
            "<xsl:call-template name=\"f\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
            "<xsl:call-template name=\"f\"><xsl:with-param name=\"n\" select=\"$n - 1\"/></xsl:call-template>"
            "</xsl:if></xsl:template></xsl:stylesheet>");
    // The opposite case: few steps, but each passes on a string twice as long. From 16 bytes, 22
    // doublings give 16 * 4194304 bytes, which is 64 MB, so that bound is reached long before the
    // 120 seconds allowed with it.
    const std::string sDoubling = Template(
        "2.BASEREPORT2.R.S.txt.xsl",
        std::string(c_sStylesheetStart) +
            "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:call-template name=\"g\">"
            "<xsl:with-param name=\"s\" select=\"'0123456789abcdef'\"/></xsl:call-template></xsl:template>"
            "<xsl:template name=\"g\"><xsl:param name=\"s\"/><xsl:call-template name=\"g\">"
            "<xsl:with-param name=\"s\" select=\"concat($s, $s)\"/></xsl:call-template></xsl:template>"
            "</xsl:stylesheet>");
    // One XPath expression whose predicates nest seventeen deep (seconds of work): libxslt looks at its state only
    // between instructions, and this one never reaches the next.
    std::string sNested = "count(//node())";
    // Every turn wraps the expression in one more count, so 16 turns on top of the first give the
    // seventeen levels. The data file has three nodes below its root, and each level is worked out
    // once per node: the innermost count runs about 3^16 times, some 43 million. The sign is
    // written as an entity because the expression ends up in an attribute.
    for (int i = 0; i < 16; ++i) sNested = "count(//node()[" + sNested + " &gt; 0])";
    const std::string sOneExpression = Template(
        "3.BASEREPORT3.R.S.txt.xsl", std::string(c_sStylesheetStart) +
                                         "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\"" +
                                         sNested + "\"/></xsl:template></xsl:stylesheet>");
    // Set by the helper thread while the transform reads it on this one, hence atomic. The table
    // below keeps its address, so it has to be declared before the table.
    std::atomic<bool> bCancel{false};
    const struct {
        const char* m_sWhy;
        const std::string& m_sTemplate;
        // The run time, the memory in bytes and an optional cancel flag. The shifts give the
        // numbers in the messages: 1 << 30 bytes are 1024 MB and 64 << 20 are 64 MB. The message
        // names both bounds whichever was met, with 300 ms left in milliseconds and 120000 ms
        // given as 120 seconds.
        TQVReportTransformLimits m_oLimits;
        std::string m_sMessage;
    } aCases[] = {
        {"time", sTwice, {std::chrono::milliseconds(300), std::size_t(1) << 30, nullptr},
         "was stopped: it ran longer than 300 ms. A report template may run for at most 300 ms and take at most "
         "1024 MB of memory."},
        {"memory", sDoubling, {std::chrono::seconds(120), std::size_t(64) << 20, nullptr},
         "was stopped: it needed more than 64 MB of memory. A report template may run for at most 120 seconds and "
         "take at most 64 MB of memory."},
        {"cancel", sTwice, {std::chrono::seconds(120), std::size_t(1) << 30, &bCancel}, "was cancelled."},
        {"time, in one expression", sOneExpression, {std::chrono::milliseconds(300), std::size_t(1) << 30, nullptr},
         "was stopped: it ran longer than 300 ms. A report template may run for at most 300 ms and take at most "
         "1024 MB of memory."},
        {"cancel, in one expression", sOneExpression, {std::chrono::seconds(120), std::size_t(1) << 30, &bCancel}, "was cancelled."},
    };
    for (const auto& o : aCases) {
        SCOPED_TRACE(o.m_sWhy);
        // The flag stays true after a cancel case. Without the reset, the next one would be
        // cancelled before its template had started.
        bCancel = false;
        std::thread oUser;
        if (o.m_oLimits.m_pCancel != nullptr)
            oUser = std::thread([&] {
                // The pause lets the transform get under way, so that the cancel meets a running
                // template and, in the last case, the middle of a single expression.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                bCancel = true;
            });
        try {
            TransformReportFile(Utf8ToWide(m_oDir.file("data.xml")), Utf8ToWide(o.m_sTemplate), nullptr, o.m_oLimits);
            ADD_FAILURE() << "not stopped";
        } catch (const EQVReportTransformError& e) {
            EXPECT_EQ(e.what(), "The report template \"" + o.m_sTemplate + "\" " + o.m_sMessage);
        }
        // Cases without a cancel flag start no thread, hence the test. A thread object destroyed
        // while still joinable ends the whole program, and the thread has to be done before the
        // next pass resets the flag it writes.
        if (oUser.joinable()) oUser.join();
    }
}

}  // namespace
}  // namespace qv::test
