// The main window's side of the feedback client and the web-update client: the menu commands,
// the feedback glyph, and the check for new releases after start-up.
#include <QAction>
#include <QApplication>
#include <QLabel>

#include "QVKRV_AppOptions.h"
#include "QVKRV_ConfigureWebUpdateForm.h"
#include "QVKRV_FeedbackBarFrame.h"
#include "QVKRV_FeedbackForm.h"
#include "QVKRV_MainForm.h"
#include "QVKRV_ResultTreeModel.h"
#include "QVKRV_RunState.h"
#include "QVKRV_SelectFileFrame.h"
#include "QVUpdatePackagesForm.h"
#include "VistaHelper.h"

namespace qv {

namespace {

WideString WithoutTrailing(WideString p_ws, char16_t p_c) {
    while (!p_ws.empty() && p_ws.back() == p_c) p_ws.pop_back();
    return p_ws;
}

// The site's address and the list's: the site without a trailing separator, then the list.
void UpdateAddresses(WideString& p_wsServer, WideString& p_wsLocation) {
    p_wsServer = WithoutTrailing(WithoutTrailing(AppOptions().WebUpdateSiteURL(), u'/'), u'\\');
    p_wsLocation = p_wsServer + u"/download/software2.xml";
}

}  // namespace

void TfrmMain::ConnectFeedbackAndWebUpdate() {
    m_pFeedbackPane->installEventFilter(this);
    SetFeedbackGlyphLook(m_pFeedbackPane, fglNormal);
    connect(Action(mwaSubmitFeedback), &QAction::triggered, this,
            [this] { ShowFeedbackForm(this, u"Help->Feedback", WideString()); });
    connect(Action(mwaWebUpdate), &QAction::triggered, this, &TfrmMain::actWebUpdateExecute);
    m_pShowUpdatePackages = [](TfrmQVUpdatePackages& p_oForm) { p_oForm.exec(); };
}

WideString TfrmMain::FeedbackFormData() const {
    const WideString wsCount = HasComparisonResult() && m_pTreeModel != nullptr
                                   ? IntToWide(m_pTreeModel->NodeCount())
                                   : WideString(u"N/A");
    return u"Source: \"" + m_pSelectFile1->Text() + u"\"\r\nTarget: \"" + m_pSelectFile2->Text() +
           u"\"\r\nEntity Count: " + wsCount;
}

TfrmQVUpdatePackages& TfrmMain::UpdatePackagesForm() {
    if (m_pUpdatePackages == nullptr) {
        m_pUpdatePackages = new TfrmQVUpdatePackages(this);
        m_pUpdatePackages->Setup(this);
    }
    return *m_pUpdatePackages;
}

void TfrmMain::actWebUpdateExecute() {
    WideString wsServer, wsLocation;
    const TQVRunState& oState = RunState();
    if (oState.g_bTestUpdate) {
        WideString wsFolder = oState.g_sTestUpdateFolder;
        if (!wsFolder.empty() && wsFolder.back() != u'/') wsFolder += u'/';
        wsLocation = wsFolder + u"software2.xml";
    } else {
        UpdateAddresses(wsServer, wsLocation);
        if (TrimWide(wsServer).empty()) {
            // Said before anything is tried: a list fetched from a bare path only failed.
            VistaMessageDlg(this, c_wsNoUpdateAddressMessage, mtInformation, {mbOK}, 0);
            return;
        }
    }
    TfrmQVUpdatePackages& oPackages = UpdatePackagesForm();
    bool bLoaded = false;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        bLoaded = oPackages.LoadUpdates(wsServer, wsLocation);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        VistaMessageDlg(this, Utf8ToWide(e.what()), mtError, {mbOK}, 0);
        return;
    }
    ShowUpdateCheckOutcome(bLoaded, wsLocation);
}

void TfrmMain::ShowUpdateCheckOutcome(bool p_bLoaded, const WideString& p_wsLocation) {
    if (!p_bLoaded) {
        VistaMessageDlg(this,
                        u"Unable to retrieve updates - check Internet connectivity and verify whether update URL is "
                        u"available (" +
                            p_wsLocation + u").",
                        mtInformation, {mbOK}, 0);
        return;
    }
    TfrmQVUpdatePackages& oPackages = UpdatePackagesForm();
    if (oPackages.UpdatesAvailable())
        m_pShowUpdatePackages(oPackages);
    else
        VistaMessageDlg(this, u"No updates are available.", mtInformation, {mbOK}, 0);
}

void TfrmMain::WMCheckForUpdates() {
    // A check that cannot run never stops the program.
    Trace(u"WMCheckForUpdates");
    if (!AppOptions().IsFirstTimeRun()) {
        ContinueUpdateCheck();
        return;
    }
    // The preference is asked for without blocking the start; the check goes on once the
    // dialog is closed.
    if (m_pConfigureWebUpdate == nullptr) m_pConfigureWebUpdate = new TfrmConfigureWebUpdate(this);
    // A check already waiting for the answer goes on with it; a second one would ask twice.
    if (m_pConfigureWebUpdate->isVisible()) return;
    connect(
        m_pConfigureWebUpdate, &QDialog::finished, this,
        [this](int p_iResult) {
            const bool bAccepted = p_iResult == QDialog::Accepted;
            ApplyWebUpdatePreference(bAccepted);
            ContinueUpdateCheck(bAccepted);
        },
        Qt::SingleShotConnection);
    m_pConfigureWebUpdate->open();
}

void TfrmMain::ApplyWebUpdatePreference(bool p_bAccepted) {
    TAppOptions& oOptions = AppOptions();
    if (!p_bAccepted)
        oOptions.SetWebUpdateMethod(wumManual);
    else if (m_pConfigureWebUpdate->IsDialupSelected())
        oOptions.SetWebUpdateUseDialup(true);
    else if (m_pConfigureWebUpdate->IsDisableSelected())
        oOptions.SetWebUpdateMethod(wumManual);
    else
        oOptions.SetWebUpdateUseDialup(false);
    try {
        oOptions.SaveToRegistry();
    } catch (const std::exception&) {
        // The question comes again at the next start.
    }
}

void TfrmMain::ContinueUpdateCheck(bool p_bUserAnswered) {
    TAppOptions& oOptions = AppOptions();
    if (oOptions.WebUpdateMethod() == wumManual) {
        // The person who just chose this hears what it means.
        if (p_bUserAnswered)
            VistaMessageDlg(this,
                            u"Kestrova will not look for updates by itself.  Help \u203a Web Update looks for them "
                            u"whenever you ask.",
                            mtInformation, {mbOK}, 0);
        return;
    }
    WideString wsServer, wsLocation;
    UpdateAddresses(wsServer, wsLocation);
    if (TrimWide(wsServer).empty()) {
        // A build without an update address has nowhere to look: nobody is asked about the
        // Internet for a check that cannot run, and only the person who has just chosen to be
        // kept up to date hears why nothing will come (later starts say nothing).
        if (p_bUserAnswered) VistaMessageDlg(this, c_wsNoUpdateAddressMessage, mtInformation, {mbOK}, 0);
        return;
    }
    if (oOptions.WebUpdateUseDialup()) {
        if (VistaMessageDlg(this,
                            u"If you would like to check for updates to this Quorvane product please verify that you "
                            u"have Internet access.  Once you have completed this, click \"OK\".  If you would like to "
                            u"bypass the check for updates click on the \"Cancel\" button.",
                            mtConfirmation, {mbOK, mbCancel, mbHelp}, 2042) != mrOk)
            return;
        p_bUserAnswered = true;
    }
    try {
        TfrmQVUpdatePackages& oPackages = UpdatePackagesForm();
        const bool bLoaded = oPackages.LoadUpdates(wsServer, wsLocation);
        // A check nobody asked for stays silent unless it found something; one a person has
        // just said OK to reports what it found, as the menu command does.
        if (p_bUserAnswered)
            ShowUpdateCheckOutcome(bLoaded, wsLocation);
        else if (bLoaded && oPackages.UpdatesAvailable())
            m_pShowUpdatePackages(oPackages);
    } catch (const std::exception& e) {
        VistaMessageDlg(this,
                        u"Unable to retrieve web updates - " + Utf8ToWide(e.what()) +
                            u".\r\nThis may be caused by your personal firewall.  To address this please allow "
                            u"Kestrova to communicate on at least port 443 (HTTPS) to receive updates.",
                        mtWarning, {mbOK}, 2052);
    }
}

}  // namespace qv
