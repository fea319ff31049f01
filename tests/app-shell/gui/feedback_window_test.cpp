// The feedback form, the feedback bar and the packages window as a user drives them.
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "QVDLG_SelectDBDialog.h"
#include "QVKRV_ConfigureWebUpdateForm.h"
#include "QVKRV_DefaultsForFieldsForm.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FeedbackForm.h"
#include "QVKRV_FormHelpers.h"
#include "QVKRV_InfoDialogs.h"
#include "QVKRV_MessageLogForm.h"
#include "QVKRV_OperationsViewForm.h"
#include "QVKRV_OptionsForm.h"
#include "QVKRV_ProjectOptionsForm.h"
#include "QVKRV_ReportingForm.h"
#include "QVKRV_ScriptPreviewForm.h"
#include "QVKRV_TextCompareForm.h"
#include "QVKRV_WorkingDefaultsGrid.h"
#include "QVKeyStore.h"
#include "QVSaveFormPos.h"
#include "QVSQL_LoginDialog.h"
#include "QVTestHttpServer.h"
#include "QVUpdateInfoForm.h"
#include "QVUpdatePackagesForm.h"
#include "ShellDialogTestSupport.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Envelope(const std::string& p_sBody) {
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body>" +
           p_sBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

class FeedbackWindow : public test::ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        ASSERT_TRUE(m_oServer.Running());
        AppOptions().SetFeedbackSiteURL(Utf8ToWide(m_oServer.Url("")));
        AppOptions().SetFeedbackSiteURLExt(u"/redir");
        m_oForm.m_fChooseFileName = [this] { return m_wsChosen; };
        m_oForm.SetupForm(u"DB Login Dialog", u"Server Name = srv; Use Trusted Connection = Yes");
        m_oForm.show();
        QApplication::processEvents();
    }
    void Redirector(const std::string& p_sReturn) {
        m_oServer.Serve("/redir/soap/IWebRedirector",
                        Envelope("<NS1:getFeedbackURLResponse xmlns:NS1=\"urn:WebRedirectorUnitIntf-IWebRedirector\">"
                                 "<HostName>" +
                                 m_oServer.Url("") + "</HostName><URL>/svc</URL><return>" + p_sReturn +
                                 "</return></NS1:getFeedbackURLResponse>"));
        m_oServer.Serve("/svc/soap/IWebMessenger",
                        Envelope("<NS1:submitFeedbackResponse xmlns:NS1=\"urn:WebMessengerUnitIntf-IWebMessenger\">"
                                 "<return>stored</return></NS1:submitFeedbackResponse>"));
    }
    std::string SentFormData() {
        for (const auto& r : m_oServer.ReceivedRequests())
            if (r.Path() == "/svc/soap/IWebMessenger") {
                const std::size_t i = r.m_sBody.find("<FormData");
                return r.m_sBody.substr(r.m_sBody.find('>', i) + 1,
                                        r.m_sBody.find("</FormData>") - r.m_sBody.find('>', i) - 1);
            }
        return "(not sent)";
    }

    test::TTestHttpServer m_oServer;
    TfrmFeedback m_oForm;
    WideString m_wsChosen;
};

TEST_F(FeedbackWindow, AdditionalDataIsKeptBackUntilTickedAndSentAsShown) {
    EXPECT_FALSE(m_oForm.chkSubmitAdditionalData->isChecked());
    EXPECT_EQ(m_oForm.rteAdditionalDataW->toPlainText(), QStringLiteral("<opt out>"));
    EXPECT_EQ(m_oForm.edtFormW->text(), QStringLiteral("DB Login Dialog"));
    Redirector("");
    m_oForm.rteMessageW->setPlainText(QStringLiteral("The login dialog forgets the server"));
    m_oForm.btnSendWeb->click();
    EXPECT_EQ(SentFormData(), "~wmc~lt~opt out~wmc~gt~");

    m_oForm.show();
    m_oForm.chkSubmitAdditionalData->setChecked(true);
    EXPECT_EQ(m_oForm.rteAdditionalDataW->toPlainText(),
              QStringLiteral("Server Name = srv; Use Trusted Connection = Yes"));
    m_oForm.rteMessageW->setPlainText(QStringLiteral("again"));
    m_oServer.ReceivedRequests();
    m_oForm.btnSendWeb->click();
    const auto a = m_oServer.ReceivedRequests();
    EXPECT_NE(a.back().m_sBody.find("Server Name = srv; Use Trusted Connection = Yes"), std::string::npos);
}

// "Append Clipboard Text" was missing. The clipboard's text joins the additional data when
// the button is clicked, shows at once, goes only when the data is ticked, and Reset takes it
// out again.
TEST_F(FeedbackWindow, AppendClipboardTextAddsItToTheDataShownAndSent) {
    m_oForm.show();
    QApplication::clipboard()->setText(QStringLiteral("SELECT 1 -- copied"));
    QTest::mouseClick(m_oForm.btnAppendClipboardText, Qt::LeftButton);
    EXPECT_EQ(m_oForm.rteAdditionalDataW->toPlainText(), QStringLiteral("<opt out>")) << "not ticked: nothing shows";
    m_oForm.chkSubmitAdditionalData->setChecked(true);
    const QString sShown = m_oForm.rteAdditionalDataW->toPlainText();
    EXPECT_TRUE(sShown.startsWith(QStringLiteral("Server Name = srv; Use Trusted Connection = Yes"))) << sShown.toStdString();
    EXPECT_TRUE(sShown.contains(QStringLiteral("Clipboard: "))) << sShown.toStdString();
    EXPECT_TRUE(sShown.endsWith(QStringLiteral("SELECT 1 -- copied"))) << sShown.toStdString();
    Redirector("");
    m_oForm.rteMessageW->setPlainText(QStringLiteral("with what I copied"));
    m_oForm.btnSendWeb->click();
    // Sent as the field shows it, its line breaks as the field holds them.
    EXPECT_NE(SentFormData().find("Yes~wmc~10~Clipboard: ~wmc~10~SELECT 1 -- copied"), std::string::npos)
        << SentFormData();
    m_oForm.show();
    m_oForm.chkSubmitAdditionalData->setChecked(true);
    QTest::mouseClick(m_oForm.btnResetAdditionalText, Qt::LeftButton);
    EXPECT_EQ(m_oForm.rteAdditionalDataW->toPlainText(),
              QStringLiteral("Server Name = srv; Use Trusted Connection = Yes"));
}

TEST_F(FeedbackWindow, AnEmptyMessageIsRefusedAndNothingSent) {
    Redirector("");
    m_oForm.rteMessageW->setPlainText(QStringLiteral("  \n\t \n"));
    m_oForm.btnSendWeb->click();
    m_oForm.btnSendManual->click();
    EXPECT_EQ(TakeMessages().find("Message text is mandatory.") != std::string::npos, true);
    EXPECT_EQ(m_oServer.Requests(), 0);
    EXPECT_TRUE(m_oForm.isVisible());
}

TEST_F(FeedbackWindow, ASuccessfulSendRemembersTheSender) {
    Redirector("");
    m_oForm.rteMessageW->setPlainText(QStringLiteral("Nice tool"));
    m_oForm.edtNameW->setText(QStringLiteral("Ann"));
    m_oForm.edtEmailW->setText(QStringLiteral("ann@example.org"));
    m_oForm.btnSendWeb->click();
    EXPECT_NE(TakeMessages().find("Thanks- we have received your feedback"), std::string::npos);
    EXPECT_FALSE(m_oForm.isVisible());
    ResetAppContext();
    AppOptions().LoadFromRegistry(true);
    EXPECT_EQ(AppOptions().FeedbackUserName(), u"Ann");
    EXPECT_EQ(AppOptions().FeedbackEmailAddress(), u"ann@example.org");
    // The next opening fills them in.
    m_oForm.SetupForm(u"Main Form", u"");
    m_oForm.show();
    EXPECT_EQ(m_oForm.edtNameW->text(), QStringLiteral("Ann"));
}

TEST_F(FeedbackWindow, NothingSentOffersTheManualFile) {
    Redirector("Busy");
    m_wsChosen = Utf8ToWide(m_oDir.file("Feedback.txt"));
    m_oSink.AddScriptedAnswer(mrYes);
    m_oForm.rteMessageW->setPlainText(QStringLiteral("Crash on compare"));
    m_oForm.btnSendWeb->click();
    const std::string sMessages = TakeMessages();
    EXPECT_NE(sMessages.find("nothing was sent"), std::string::npos) << sMessages;
    EXPECT_EQ(test::ReadBytes(m_oDir.file("Feedback.txt")), BuildFeedbackFileText(m_oForm.Submission()));
    EXPECT_NE(test::ReadBytes(m_oDir.file("Feedback.txt")).find("Message:\r\nCrash on compare"), std::string::npos);
    EXPECT_FALSE(m_oForm.isVisible());

    // A cancelled save dialog says so and keeps the form.
    m_oForm.show();
    m_oForm.rteMessageW->setPlainText(QStringLiteral("x"));
    m_wsChosen.clear();
    m_oForm.btnSendManual->click();
    EXPECT_NE(TakeMessages().find("Save feedback text file cancelled."), std::string::npos);
    EXPECT_TRUE(m_oForm.isVisible());
}

TEST_F(FeedbackWindow, WithoutAnAddressItSaysSoBeforeTryingAndOffersTheFile) {
    // Without a feedback site the request went to a bare path and came back as a
    // "client-side error" naming that path.
    AppOptions().SetFeedbackSiteURL(u"");
    m_wsChosen = Utf8ToWide(m_oDir.file("Feedback.txt"));
    m_oSink.AddScriptedAnswer(mrYes);
    m_oForm.rteMessageW->setPlainText(QStringLiteral("Crash on compare"));
    m_oForm.btnSendWeb->click();
    const std::string sMessages = TakeMessages();
    EXPECT_NE(sMessages.find("No feedback address is set in this build"), std::string::npos) << sMessages;
    EXPECT_EQ(sMessages.find("client-side"), std::string::npos) << sMessages;
    EXPECT_EQ(m_oServer.Requests(), 0);
    // The manual file is saved, and the message tells where to send it.
    EXPECT_NE(sMessages.find("The feedback was saved in \"" + m_oDir.file("Feedback.txt") + "\""), std::string::npos)
        << sMessages;
    EXPECT_NE(sMessages.find("please send this file to whoever gave you this copy of Kestrova"), std::string::npos)
        << sMessages;
    EXPECT_FALSE(m_oForm.isVisible());
}

TEST(FeedbackBar, AClickHandsTheFormsDataToTheFeedbackForm) {
    QWidget oDialog;
    auto* pBar = new TfraFeedbackBar(&oDialog);
    WideString wsForm, wsData;
    pBar->FeedbackFormData(wsForm, wsData);
    EXPECT_EQ(wsForm, u"(unassigned)");
    EXPECT_EQ(wsData, u"(unassigned)");
    QWidget* pParent = nullptr;
    TfraFeedbackBar::ShowFeedbackFormProc() = [&](QWidget* p, const WideString& f, const WideString& d) {
        pParent = p;
        wsForm = f;
        wsData = d;
    };
    pBar->SetGetFeedbackFormData([](WideString& f, WideString& d) {
        f = u"Reporting Form";
        d.clear();
    });
    oDialog.show();
    QTest::mouseClick(pBar->Glyph(), Qt::LeftButton);
    TfraFeedbackBar::ShowFeedbackFormProc() = {};
    EXPECT_EQ(pParent, &oDialog);
    EXPECT_EQ(wsForm, u"Reporting Form");
    EXPECT_EQ(wsData, u"");
}

TEST(FeedbackBar, AdditionalDataOfNameValuePairs) {
    EXPECT_EQ(TfraFeedbackBar::BuildAdditionalDataString({u"Server Name", u"srv\\one", u"Use Trusted Connection", true}),
              u"Server Name = srv\\one; Use Trusted Connection = Yes");
    EXPECT_EQ(TfraFeedbackBar::BuildAdditionalDataString(
                  {"Count", 12, "Big", 5000000000LL, "Off", false, "Ch", u'x', "Ratio", 0.5, "Object",
                   TQVClassName{"TfrmLogin"}, "Pointer", TQVUnknownValue{}}),
              u"Count = 12; Big = 5000000000; Off = No; Ch = x; Ratio = 0.5; Object = TfrmLogin; Pointer = (?unknown type?)");
    EXPECT_EQ(TfraFeedbackBar::BuildAdditionalDataString({7, u"seven"}), u"(!invalid type!) = seven")
        << "a name that is not text";
    EXPECT_EQ(TfraFeedbackBar::BuildAdditionalDataString({}), u"");
}

// Every dialog's feedback glyph, clicked: the shared feedback form opens with the dialog's
// name and data, and the bar lies flush along the dialog's bottom edge, clear of its buttons.
// Each dialog also keeps its window place under its own key, or has no saver.
class FeedbackBars : public test::ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        InstallFeedbackForm(&m_oOwner);
    }
    void TearDown() override {
        TfraFeedbackBar::ShowFeedbackFormProc() = {};
        delete SharedFeedbackForm();
        ShellDialogTest::TearDown();
    }
    QWidget m_oOwner;
    TQVWorkingDefaults m_oDefaults;
};

WideString LongLines(int p_iCount, const WideString& p_wsLine) {
    WideString ws;
    for (int i = 0; i < p_iCount; ++i) ws += (i ? u"\r\n" : u"") + p_wsLine;
    return ws;
}

TEST_F(FeedbackBars, EveryDialogsBarOpensTheFormWithItsNameAndData) {
    auto preview = [](const WideString& p_wsScript) {
        return [p_wsScript]() -> std::unique_ptr<QWidget> {
            auto p = std::make_unique<TfrmScriptPreview>();
            p->SetPreviewText(p_wsScript);
            return p;
        };
    };
    // Two messages, the one at p_iRow selected.
    auto messageLog = [](int p_iRow) {
        return [p_iRow]() -> std::unique_ptr<QWidget> {
            auto p = std::make_unique<TfrmMessageLog>();
            p->AddErrorWide(u"first", 1);
            p->AddErrorWide(u"second", 2);
            p->Grid()->setCurrentCell(p_iRow, 0);
            return p;
        };
    };
    const WideString wsLong = LongLines(30, u"  SELECT 123456789");
    WideString wsJoined;
    for (int i = 0; i < 30; ++i) wsJoined += (i ? u"; " : u"") + WideString(u"SELECT 123456789");
    struct Case {
        const char* sDialog;
        std::function<std::unique_ptr<QWidget>()> fMake;
        WideString wsFormName;
        WideString wsData;
        WideString wsSaverKey;  // under "FormPositions"; empty: the dialog keeps no place
        bool bSaverOn;
    };
    const Case kCases[] = {
        {"login",
         [] {
             auto p = std::make_unique<TfrmLogin>();
             p->PrepareFor(u"srv1", u"sa", true);
             p->edtPassword->setText(QStringLiteral("secret"));
             return std::unique_ptr<QWidget>(std::move(p));
         },
         u"DB Login Dialog", u"Server Name = srv1; Use Trusted Connection = No; Chars in Login = 2", u"LoginForm", false},
        {"select database",
         [] {
             auto p = std::make_unique<TdlgSelectDatabase>();
             p->SetServerName(u"srv1");
             p->SetDatabaseName(u"pubs");
             return std::unique_ptr<QWidget>(std::move(p));
         },
         u"Select Database Dialog", u"Server Name: srv1\r\nDatabase: pubs\r\nScript Name: ", u"SelectDatabaseForm", true},
        {"text comparison", [] { return std::make_unique<TfrmTextCompare>(); }, u"Text Compare Form",
         u"Source Line: \r\nTarget Line: \r\n", u"TextCompareForm", true},
        {"script preview, short", preview(u"SELECT 1\r\n  GO  \r\nPRINT 'x'\r\nGO\r\nSELECT 2"),
         u"Script Preview Form", u"SQL Sample: SELECT 1; GO; PRINT 'x'; GO; SELECT 2 (complete)", u"ScriptPreviewForm", true},
        {"script preview, long", preview(wsLong), u"Script Preview Form",
         u"SQL Sample: " + wsJoined.substr(0, 200) + u" ...", u"ScriptPreviewForm", true},
        // Regression: a sample that reached 200 characters with lines left read as complete.
        {"script preview, 200 characters and more lines", preview(WideString(200, u'x') + u"\r\nGO"),
         u"Script Preview Form", u"SQL Sample: " + WideString(200, u'x') + u" ...", u"ScriptPreviewForm", true},
        {"working defaults", [this] { return std::make_unique<TfrmDefaultsForFields>(m_oDefaults); },
         u"Working Defaults Form", u"", u"DefaultsForm", true},
        {"message log", messageLog(1), u"Message Log Form", u"Top Log Entry: first\r\nSelected Log Entry: second", u"MessageLogForm", true},
        {"message log, top row selected", messageLog(0), u"Message Log Form", u"Top Log Entry: first", u"MessageLogForm", true},
        {"message log, empty", [] { return std::make_unique<TfrmMessageLog>(); }, u"Message Log Form", u"", u"MessageLogForm", true},
        {"reports", [] { return std::make_unique<TfrmReporting>(); }, u"Reporting Form", u"", u"ReportsForm", true},
        {"options", [] { return std::make_unique<TfrmOptions>(); }, u"Options Form", u"", u"OptionsForm", true},
        {"project options", [] { return std::make_unique<TfrmProjectOptions>(); }, u"Project Options Form", u"", u"", false},
        {"operations browser", [] { return std::make_unique<TfrmOperationsView>(); },
         u"Script Operations Browser Form", u"", u"ScriptBrowserForm", true},
        {"about box", [] { return std::make_unique<TfrmAbout>(); }, u"About Form", u"", u"", false},
        {"update packages", [] { return std::make_unique<TfrmQVUpdatePackages>(); }, u"WebUpdate Update List Form",
         u"", u"WebUpdateForm", true},
        {"package information", [] { return std::make_unique<TfrmQVUpdateInfo>(); }, u"Update Info Form", u"", u"PackageInfoForm", true},
        {"web-update preferences", [] { return std::make_unique<TfrmConfigureWebUpdate>(); },
         u"WebUpdate Preferences Form", u"", u"", false},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.sDialog);
        std::unique_ptr<QWidget> pDialog = k.fMake();
        pDialog->show();
        QApplication::processEvents();
        auto* pGlyph = pDialog->findChild<TQVFeedbackGlyph*>();
        ASSERT_NE(pGlyph, nullptr);

        auto* pSaver = pDialog->findChild<TSaveFormPos*>(QString(), Qt::FindDirectChildrenOnly);
        if (k.wsSaverKey.empty()) {
            EXPECT_EQ(pSaver, nullptr);
        } else {
            ASSERT_NE(pSaver, nullptr);
            EXPECT_EQ(pSaver->RegistryKey(), u"Software\\Quorvane\\Kestrova-2.3.2\\FormPositions\\" + k.wsSaverKey);
            EXPECT_EQ(pSaver->Enabled(), k.bSaverOn);
        }

        // The bar (or the status bar holding the glyph) spans the bottom edge.
        QWidget* pStrip = pGlyph;
        while (pStrip->parentWidget() != pDialog.get()) pStrip = pStrip->parentWidget();
        const QRect oStrip = pStrip->geometry();
        EXPECT_EQ(oStrip.left(), 0);
        EXPECT_EQ(oStrip.width(), pDialog->width());
        EXPECT_EQ(oStrip.bottom(), pDialog->height() - 1);
        EXPECT_GT(oStrip.height(), pGlyph->height() - 1);
        for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
            if (!pButton->isVisibleTo(pDialog.get())) continue;
            const QRect oButton(pButton->mapTo(pDialog.get(), QPoint(0, 0)), pButton->size());
            EXPECT_FALSE(oButton.intersects(oStrip)) << pButton->text().toStdString();
        }

        QTest::mouseClick(pGlyph, Qt::LeftButton);
        TfrmFeedback* pForm = SharedFeedbackForm();
        ASSERT_NE(pForm, nullptr);
        EXPECT_TRUE(pForm->isVisible());
        EXPECT_EQ(WS(pForm->edtFormW->text()), k.wsFormName);
        EXPECT_EQ(pForm->rteAdditionalDataW->toPlainText(), QStringLiteral("<opt out>"));
        pForm->chkSubmitAdditionalData->setChecked(true);
        EXPECT_EQ(WS(pForm->rteAdditionalDataW->toPlainText()),
                  WS(QS(k.wsData).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))));
        pForm->hide();
    }
}

TEST_F(FeedbackBars, FromAModalDialogTheFormComesModallyOverIt) {
    // A modeless form could not be reached while the dialog is modal.
    TfrmAbout oDialog;
    QString sFormName;
    QWidget* pShownParent = nullptr;
    bool bShared = true;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            auto* pForm = qobject_cast<TfrmFeedback*>(QApplication::activeModalWidget());
            if (pForm == nullptr) return;
            sFormName = pForm->edtFormW->text();
            pShownParent = pForm->parentWidget();
            bShared = pForm == SharedFeedbackForm();
            pForm->reject();
        });
        QTest::mouseClick(oDialog.findChild<TQVFeedbackGlyph*>(), Qt::LeftButton);
        oDialog.reject();
    });
    oDialog.exec();
    EXPECT_EQ(sFormName, QStringLiteral("About Form"));
    EXPECT_EQ(pShownParent, &oDialog);
    EXPECT_FALSE(bShared);
    EXPECT_FALSE(SharedFeedbackForm()->isVisible());
}

std::unique_ptr<TQVSoftwareUpdates> Packages() {
    auto o = std::make_unique<TQVSoftwareUpdates>();
    for (const auto& [ws, bFull] : {std::pair{u"Kestrova 2.3 update 1", false}, std::pair{u"QVUpdate 1.3 update", false},
                                    std::pair{u"Kestrova 2.4", true}}) {
        auto p = std::make_unique<TQVUpdatePackage>();
        p->m_sProductName = u"Kestrova";
        p->m_sProductDescription = ws;
        p->m_bFullInstall = bFull;
        auto f = std::make_unique<TQVUpdateFile>();
        f->m_sName = u"ksva.bin";
        f->m_sURL = u"https://updates.example.org/ksva.bin";
        p->AddFile(std::move(f));
        o->m_oUpdateList.push_back(std::move(p));
    }
    return o;
}

class PackagesWindow : public test::ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        ::setenv("TMPDIR", m_oDir.path().c_str(), 1);
        m_oForm.ShowPackages(Packages());
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        ShellDialogTest::TearDown();
    }
    TfrmQVUpdatePackages m_oForm;
};

TEST_F(PackagesWindow, UpdatesAreTakenAllTogether) {
    ASSERT_EQ(m_oForm.lstUpdates->count(), 2);
    ASSERT_EQ(m_oForm.lstInstalls->count(), 1);
    EXPECT_EQ(m_oForm.lstUpdates->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(m_oForm.lstInstalls->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(m_oForm.btnDownload->isEnabled());
    m_oForm.lstInstalls->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(m_oForm.btnDownload->isEnabled()) << "full packages have no say";
    EXPECT_EQ(m_oForm.ChosenPackages().size(), 3u);
    m_oForm.lstUpdates->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(m_oForm.btnDownload->isEnabled());

    // Without updates, nothing ticked gives the updater nothing to do.
    auto o = std::make_unique<TQVSoftwareUpdates>();
    o->m_oUpdateList.push_back(std::move(Packages()->m_oUpdateList.back()));
    m_oForm.ShowPackages(std::move(o));
    EXPECT_FALSE(m_oForm.btnDownload->isEnabled());
    EXPECT_EQ(m_oForm.pgcMain->currentIndex(), 1) << "the page with packages is shown";
    EXPECT_TRUE(m_oForm.btnInfo->isEnabled());
}

TEST_F(PackagesWindow, DownloadStartsTheUpdaterOrSaysWhyNot) {
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrLocalMachine);
    ASSERT_TRUE(oStore.OpenKey(u"\\Software\\Quorvane\\QVUpdate", true));
    const std::string sMissing = m_oDir.file("nowhere/qvupdate");
    oStore.WriteString(u"QVUpdateEXEPath", Utf8ToWide(sMissing));
    m_oForm.show();
    m_oForm.btnDownload->click();
    EXPECT_NE(TakeMessages().find("Unable to execute Quorvane Update, check whether file \"" + sMissing + "\" exists."),
              std::string::npos);
    EXPECT_TRUE(m_oForm.isVisible());

    const std::string sUpdater = m_oDir.file("qvupdate");
    const std::string sRecord = m_oDir.file("args.txt");
    test::WriteBytes(sUpdater, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + sRecord + ".part' && mv '" + sRecord +
                                   ".part' '" + sRecord + "'\n");
    ::chmod(sUpdater.c_str(), 0755);
    oStore.WriteString(u"QVUpdateEXEPath", Utf8ToWide(sUpdater));
    m_oForm.btnDownload->click();
    EXPECT_FALSE(m_oForm.isVisible());
    for (int i = 0; i < 200 && !fs::exists(sRecord); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const std::string sHandOver = m_oDir.file("quorvane-" + std::to_string(::getuid()) + "/QVUPDATE.TXT");
    EXPECT_EQ(test::ReadBytes(sRecord), sHandOver + "\n");
    EXPECT_EQ(test::ReadBytes(sHandOver).substr(0, 23), "<QVVer ID=\"QVUPD4\" />\r\n");
}

}  // namespace
}  // namespace qv
