// Writes the reports dialog with the shipped templates, and the full HTML report of the
// example comparison as headless Chromium draws it (when /usr/bin/chromium is installed).
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "QVKRV_AppOptions.h"
#include "QVKRV_CompareDriver.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_ReportingForm.h"
#include "QVProcess.h"
#include "QVShotsSupport.h"

using namespace qv;

// Compares the two example scripts, gives the resulting tree to the reports dialog, and writes two
// pictures into the folder named by the first argument: the dialog, then the HTML report it
// generates. The exit code is 2 when the folder check fails, and 1 when the comparison, the report
// or a picture fails. Without Chromium the dialog picture alone decides between 0 and 1.
int main(int argc, char** argv) {
    // Goes before the QApplication, because Qt chooses its platform plugin while that object is
    // constructed.
    shots::UseOffscreenPlatform();
    QApplication oApp(argc, argv);
    shots::UsePictureFont();
    if (!shots::HasFolderArgument(argc, argv)) return 2;
    const QString sFolder = QString::fromLocal8Bit(argv[1]);
    // Holds the settings, the generated report and the browser profile. Its destructor removes the
    // folder on each return from here on, so only the pictures stay behind.
    QTemporaryDir oWork;
    const std::string sWork = oWork.path().toStdString();
    setenv("QV_REGISTRY_DIR", sWork.c_str(), 1);  // the comparison leaves nothing in the user's settings
    InstallDBSQLParserFactory();
    const std::string sSource = std::string(QV_SOURCE_DIR) + "/examples/source.sql";
    const std::string sTarget = std::string(QV_SOURCE_DIR) + "/examples/target.sql";
    TQVCompareDriver oDriver;
    TQVComparisonRequest oRequest;
    oRequest.m_oSource = TQVScriptRef(Utf8ToWide(sSource));
    oRequest.m_oTarget = TQVScriptRef(Utf8ToWide(sTarget));
    oRequest.TakeSettings(AppOptions(), CurrentProject().Options());
    const TQVComparison oComparison = oDriver.RunComparison(oRequest);
    if (oComparison.Outcome().m_kResult != crSuccess) {
        std::fprintf(stderr, "the example comparison failed\n");
        return 1;
    }
    bool bOk = true;

    TfrmReporting oForm;
    // The form gets a pointer to the tree inside oComparison, which is declared earlier and so
    // outlives the form.
    oForm.SetupReportInfo(&oComparison.Tree(), Utf8ToWide(sSource), Utf8ToWide(sTarget));
    oForm.PopulateReportStyles(Utf8ToWide(std::string(QV_SOURCE_DIR) + "/data/Reports"));
    oForm.show();
    oForm.cboReport->setCurrentIndex(1);
    QApplication::processEvents();
    // The call stands left of && so that the picture is written whatever bOk holds.
    bOk = shots::WritePicture(oForm, QDir(sFolder).filePath(QStringLiteral("reports_dialog.png"))) && bOk;

    // The full report as a browser shows it.
    oForm.m_wsOutputFolder = Utf8ToWide(sWork);
    // Reports success without opening anything, so generating the report starts no viewer.
    oForm.m_pOpenFile = [](const WideString&) { return true; };
    oForm.cboReportStyle->setCurrentIndex(0);
    oForm.btnGenerateReport->click();
    if (!oForm.LastOutcome().m_bWritten) {
        std::fprintf(stderr, "the full report was not written\n");
        return 1;
    }
    if (!std::filesystem::exists("/usr/bin/chromium")) {
        std::fprintf(stderr, "reports_html_report.png left out: /usr/bin/chromium is not installed\n");
        return bOk ? 0 : 1;
    }
    const std::string sPng = QDir(sFolder).filePath(QStringLiteral("reports_html_report.png")).toStdString();
    std::string sOutput;
    int iExit = -1;
    // iExit is looked at only when RunAndCapture itself succeeded; either failure prints the
    // captured output. The profile folder lies under the temporary directory, which keeps the run
    // out of the user's own browser profile.
    if (!RunAndCapture({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                        "--disable-background-networking", "--disable-component-update", "--disable-sync",
                        "--no-first-run", "--user-data-dir=" + sWork + "/profile", "--screenshot=" + sPng,
                        "--window-size=1200,1600", "file://" + WideToUtf8(oForm.LastOutcome().m_wsOutputFile)},
                       sOutput, iExit, 120000) ||
        iExit != 0) {
        std::fprintf(stderr, "chromium could not draw the report: %s\n", sOutput.c_str());
        bOk = false;
    }
    return bOk ? 0 : 1;
}
