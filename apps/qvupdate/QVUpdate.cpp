// QVUpdate: the updater program. It takes no arguments: it reads "QVUPDATE.TXT" from the
// private temporary folder, shows one step per file while it downloads and checks them,
// asks before it installs, logs everything in "QVUPDATE.LOG" there, and ends by itself.
#include <QApplication>
#include <QFont>

#include "QVTempFolder.h"
#include "QVU_MainForm.h"

int main(int argc, char** argv) {
    QApplication oApp(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvane Update"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    std::string sTemp;
    try {
        sTemp = qv::PrivateTempFolder();
    } catch (const qv::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    qv::TfrmMain oMain(sTemp);
    if (!oMain.LoadUpdateList()) return 1;
    int iStatus = 0;
    QObject::connect(&oMain, &qv::TfrmMain::RunEnded, &oApp, [&](bool p_bEnd) {
        // After an error the window stays until the user closes it.
        if (p_bEnd) QApplication::quit();
        else iStatus = 1;
    });
    oMain.show();
    const int iLoop = QApplication::exec();
    return iStatus != 0 ? iStatus : iLoop;
}
