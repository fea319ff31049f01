// QVUpdate: the updater program. It reads the hand-over file named by its one argument (the
// main program passes the file it wrote, so that the updater finds it also when it runs as
// root through pkexec), without one "QVUPDATE.TXT" in its private temporary folder; shows
// one step per file while it downloads and checks them, asks before it installs, logs
// everything in "QVUPDATE.LOG" in its temporary folder, and ends by itself: with status 0
// only when every file was installed.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QStringList>
#include <cstdio>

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
    const QStringList aArgs = QCoreApplication::arguments();
    if (aArgs.size() > 2) {
        std::fprintf(stderr, "usage: qvupdate [HAND-OVER-FILE]\n");
        return 2;
    }
    if (aArgs.size() == 2) oMain.SetHandOverFile(QFile::encodeName(aArgs[1]).toStdString());
    return qv::RunUpdaterWindow(oMain);
}
