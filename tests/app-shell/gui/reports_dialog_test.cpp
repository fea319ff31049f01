// The reports dialog offscreen: its lists from a templates folder, the styles following the
// report, the choice of this run brought back, and what generating does to the dialog.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "../ReportTestSupport.h"
#include "QVKRV_ReportingForm.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// Returns the texts in the order shown, so one comparison covers content, order and number.
std::vector<std::string> Items(const QComboBox& p_oCombo) {
    std::vector<std::string> a;
    for (int i = 0; i < p_oCombo.count(); ++i) a.push_back(p_oCombo.itemText(i).toStdString());
    return a;
}

// Runs the dialog against a small templates folder made for each test. A test gets a comparison
// tree from CompareExamples() and passes Run() the steps to take while the dialog is open. The
// files the dialog wants opened are noted in m_aOpened, and its messages are read from
// m_oMessages.
class ReportsDialogTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // The name carries the data: "1.BASEREPORT1.Summary_Report.Web_Page.html.xsl" is listed as
        // report "Summary Report" with style "Web Page" and writes an html file. Number 3 is
        // created before number 1, yet is listed after it. Number 4 spells its report name
        // differently but shares BASEREPORT2, so it is a style of "Full Report". Lib.Common.xsl
        // lacks these parts and appears in no list.
        for (const char* s : {"3.BASEREPORT1.Summary_Report.Plain_Text.txt.xsl",
                              "1.BASEREPORT1.Summary_Report.Web_Page.html.xsl",
                              "2.BASEREPORT2.Full_Report.Web_Page.html.xsl", "4.BASEREPORT2.FULL_REPORT.Xml.xml.xsl",
                              "Lib.Common.xsl"})
            Template(s, R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="text"/><xsl:template match="/">report</xsl:template></xsl:stylesheet>)");
        m_wsFolder = Utf8ToWide((m_oDir.path() / "t").string());
        AppContext().Options().SetReportTemplateFolder(m_wsFolder);
    }
    // Opens the dialog as the main window does and runs it until the dialog's turn p_fAct
    // ends it; the dialog's result.
    int Run(TfrmReporting& p_oForm, const TQVTreeView& p_oTree, const std::function<void()>& p_fAct) {
        p_oForm.m_wsOutputFolder = Utf8ToWide(m_oDir.path().string());
        // Set on every call, so it replaces whatever a test has put there before. A test that
        // needs a different opener must set it inside p_fAct.
        p_oForm.m_pOpenFile = [this](const WideString& p_ws) {
            m_aOpened.push_back(WideToUtf8(p_ws));
            return true;
        };
        // RunReportsDialog() returns only when the dialog is done, so the steps are queued
        // beforehand and run once its event loop is going. The form is the context of the call: if
        // the dialog is never shown, the call still waiting is dropped when the form is destroyed.
        QMetaObject::invokeMethod(
            &p_oForm,
            [&] {
                p_fAct();
                // Ends a dialog that the steps left open, as Run() would otherwise not return.
                // Such a run gives QDialog::Rejected.
                if (p_oForm.isVisible()) p_oForm.reject();
            },
            Qt::QueuedConnection);
        return RunReportsDialog(p_oForm, p_oTree, u"source.sql", u"target.sql");
    }
    WideString m_wsFolder;
};

TEST_F(ReportsDialogTest, ListsReportsAndStylesInOrderAndBringsBackTheLastChoice) {
    const TQVTreeView& oTree = CompareExamples();
    TfrmReporting oForm;
    EXPECT_EQ(Run(oForm, oTree,
                  [&] {
                      EXPECT_EQ(Items(*oForm.cboReport), (std::vector<std::string>{"Summary Report", "Full Report"}));
                      EXPECT_EQ(Items(*oForm.cboReportStyle), (std::vector<std::string>{"Web Page", "Plain Text"}));
                      // Choosing the other report must fill the style list again with that
                      // report's styles.
                      oForm.cboReport->setCurrentIndex(1);
                      EXPECT_EQ(Items(*oForm.cboReportStyle), (std::vector<std::string>{"Web Page", "Xml"}));
                      oForm.cboReportStyle->setCurrentIndex(1);
                      QTest::mouseClick(oForm.btnGenerateReport, Qt::LeftButton);
                  }),
              QDialog::Accepted);
    EXPECT_EQ(m_aOpened, std::vector<std::string>{Output("xml")});
    // The template yields only "report"; the file is UTF-16 and ends with a line end that is added
    // to it.
    EXPECT_EQ(Utf16FileText(Output("xml")), "report\r\n");

    // Opened again: the same report and style; a Cancel keeps that choice.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Run(oForm, oTree,
                      [&] {
                          EXPECT_EQ(oForm.cboReport->currentText().toStdString(), "Full Report");
                          EXPECT_EQ(oForm.cboReportStyle->currentText().toStdString(), "Xml");
                          oForm.cboReport->setCurrentIndex(0);
                          QTest::mouseClick(oForm.btnCancel, Qt::LeftButton);
                      }),
                  QDialog::Rejected);

    // A style that is gone: the report stays chosen, its first style is taken.
    fs::remove(m_oDir.path() / "t" / "4.BASEREPORT2.FULL_REPORT.Xml.xml.xsl");
    Run(oForm, oTree, [&] {
        EXPECT_EQ(oForm.cboReport->currentText().toStdString(), "Full Report");
        EXPECT_EQ(Items(*oForm.cboReportStyle), std::vector<std::string>{"Web Page"});
        EXPECT_EQ(oForm.cboReportStyle->currentIndex(), 0);
    });
}

TEST_F(ReportsDialogTest, GeneratingNamesTheFileWrittenAndOffersToOpenIt) {
    // A report that closed the dialog without a word left the user looking for it.
    const TQVTreeView& oTree = CompareExamples();
    TfrmReporting oForm;
    WideString wsAnnounced;
    oForm.m_pReportWritten = [&](const WideString& p_ws) { wsAnnounced = p_ws; };
    // The answer is queued before the dialog runs: it is for the question whether to open the
    // report.
    m_oSink.AddScriptedAnswer(IDYES);
    Run(oForm, oTree, [&] { QTest::mouseClick(oForm.btnGenerateReport, Qt::LeftButton); });
    // Nothing was selected, so the first report with its first style is generated, which is the
    // html one.
    const std::string sFile = Output("html");
    EXPECT_EQ(WideToUtf8(wsAnnounced), sFile);
    EXPECT_NE(m_oMessages.str().find("The report was written to \"" + sFile + "\"."), std::string::npos)
        << m_oMessages.str();
    // Emptied so that the second half finds only its own messages.
    m_oMessages.str("");
    EXPECT_EQ(m_aOpened, std::vector<std::string>{sFile});
    EXPECT_TRUE(oForm.LastOutcome().m_bOpened);

    // No program for it: said so, and the path goes to the clipboard when the user asks.
    m_aOpened.clear();
    Run(oForm, oTree, [&] {
        oForm.m_pOpenFile = [this](const WideString& p_ws) {
            m_aOpened.push_back(WideToUtf8(p_ws));
            return false;
        };
        // Two answers are used in this order: yes to opening the report, then, after the opener
        // has returned false, yes to copying the path.
        m_oSink.AddScriptedAnswer(IDYES);
        m_oSink.AddScriptedAnswer(IDYES);
        QTest::mouseClick(oForm.btnGenerateReport, Qt::LeftButton);
    });
    EXPECT_EQ(m_aOpened, std::vector<std::string>{sFile});
    EXPECT_NE(m_oMessages.str().find("No program is registered to open \"" + sFile + "\""), std::string::npos)
        << m_oMessages.str();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), sFile);
    EXPECT_FALSE(oForm.LastOutcome().m_bOpened);
}

// The folder holds no templates, so the run ends with a message before the dialog opens, and the
// queued steps do not get their turn.
TEST_F(ReportsDialogTest, WithoutTemplatesTheDialogIsNotShown) {
    const TQVTreeView& oTree = CompareExamples();
    AppContext().Options().SetReportTemplateFolder(Utf8ToWide(m_oDir.file("empty")));
    TfrmReporting oForm;
    bool bShown = false;
    EXPECT_EQ(Run(oForm, oTree, [&] { bShown = true; }), QDialog::Rejected);
    EXPECT_FALSE(bShown);
    EXPECT_NE(m_oMessages.str().find("No report templates were found in the report templates folder: \"" +
                                     m_oDir.file("empty") + "\""),
              std::string::npos)
        << m_oMessages.str();
}

TEST_F(ReportsDialogTest, ParseErrorClosesTheDialogAndAStoppedTemplateKeepsItOpen) {
    const TQVTreeView& oTree = CompareExamples();
    // Both files replace templates from SetUp() under the same names, so the lists stay as they
    // were: style 0 is now the one that cannot be parsed and style 1 the one that tries to write a
    // file of its own.
    Template("1.BASEREPORT1.Summary_Report.Web_Page.html.xsl", "<xsl:stylesheet>\n<broken>\n");
    Template("3.BASEREPORT1.Summary_Report.Plain_Text.txt.xsl",
             R"(<xsl:stylesheet version="1.1" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><xsl:document href="/tmp/never-written-by-a-report"><x/></xsl:document></xsl:template>
</xsl:stylesheet>)");
    TfrmReporting oForm;
    // The dialog closes as accepted even though no report was made; the message and the empty
    // m_aOpened tell the difference.
    EXPECT_EQ(Run(oForm, oTree, [&] { QTest::mouseClick(oForm.btnGenerateReport, Qt::LeftButton); }),
              QDialog::Accepted);
    EXPECT_NE(m_oMessages.str().find("An error occurred while parsing the report template file"), std::string::npos);
    EXPECT_TRUE(m_aOpened.empty());

    bool bStillOpen = false;
    EXPECT_EQ(Run(oForm, oTree,
                  [&] {
                      oForm.cboReportStyle->setCurrentIndex(1);
                      QTest::mouseClick(oForm.btnGenerateReport, Qt::LeftButton);
                      // Noted right after the click, before Run() closes the dialog itself. The
                      // result QDialog::Rejected comes from that closing and would not show
                      // whether generating had left the dialog open.
                      bStillOpen = oForm.isVisible();
                  }),
              QDialog::Rejected);
    EXPECT_TRUE(bStillOpen);
    EXPECT_NE(m_oMessages.str().find("was stopped: it tried to write the file"), std::string::npos)
        << m_oMessages.str();
    // The message alone is not enough; the file named in the template must not have been written
    // either.
    EXPECT_FALSE(fs::exists("/tmp/never-written-by-a-report"));
    EXPECT_TRUE(m_aOpened.empty());
}

}  // namespace
}  // namespace qv::test
