// Writes the updater's window while it downloads and after a failed check, and its
// confirmation dialog.
#include <QApplication>
#include <QDir>

#include "QVShotsSupport.h"
#include "QVU_MainForm.h"

using namespace qv;

namespace {

bool Save(QWidget& p_oWidget, const QString& p_sFolder, const char* p_sName) {
    p_oWidget.show();
    QApplication::processEvents();
    return shots::WritePicture(p_oWidget, QDir(p_sFolder).filePath(QString::fromLatin1(p_sName)));
}

// A window filled as a run leaves it at a point, without a hand-over file or downloads.
void Fill(TfrmMain& p_oMain, int p_iCurrent, std::vector<int> p_aStates, std::int64_t p_iDone) {
    p_oMain.SetAutoStart(false);
    p_oMain.SetSteps({u"Download Kestrova main program", u"Download Kestrova help file",
                      u"Download Dravik console program", u"Finished."});
    p_oMain.setFixedSize(320, 4 * 17 + 60);
    p_oMain.SetCurrentStep(p_iCurrent);
    for (std::size_t i = 0; i < p_aStates.size(); ++i) p_oMain.SetStepState(static_cast<int>(i), p_aStates[i]);
    p_oMain.SetProgressTotal(3000000);
    p_oMain.SetProgressPosition(p_iDone);
}

}  // namespace

int main(int argc, char** argv) {
    shots::UseOffscreenPlatform();
    QApplication oApp(argc, argv);
    shots::UsePictureFont(8);
    if (!shots::HasFolderArgument(argc, argv)) return 2;
    const QString sFolder = QString::fromLocal8Bit(argv[1]);
    const std::string sTemp = QDir::tempPath().toStdString() + "/";
    bool bOk = true;

    TfrmMain oDownloading(sTemp);
    Fill(oDownloading, 2, {qsiDone}, 1400000);
    bOk = Save(oDownloading, sFolder, "updater_downloading.png") && bOk;

    TfrmMain oFailed(sTemp);
    Fill(oFailed, 4, {qsiDone, qsiFailed, qsiDone}, 3000000);
    bOk = Save(oFailed, sFolder, "updater_check_failed.png") && bOk;

    TdlgUpdate oDialog;
    bOk = Save(oDialog, sFolder, "updater_confirmation.png") && bOk;
    return bOk ? 0 : 1;
}
