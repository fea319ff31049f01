// QVUpdate: the updater program. It reads the hand-over file named by its one argument (the
// main program passes the file it wrote, so that the updater finds it also when it runs as
// root through pkexec), without one "QVUPDATE.TXT" in its private temporary folder; shows
// one step per file while it downloads and checks them, asks before it installs, logs
// everything in "QVUPDATE.LOG" in its temporary folder, and ends by itself: with status 0
// only when every file was installed; 3 when there is no display to show its window on.
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "QVTempFolder.h"
#include "QVU_MainForm.h"

namespace {

constexpr int c_iExitNoDisplay = 3;

bool DisplayNamed() {
    for (const char* s : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* sValue = std::getenv(s);
        if (sValue != nullptr && *sValue != '\0') return true;
    }
    return false;
}

QtMessageHandler g_pDefaultHandler = nullptr;

// While the application starts: a display that is named but cannot be reached ends Qt with a
// fatal message and an abort; the updater says why and ends with its own status instead.
void StartHandler(QtMsgType p_kType, const QMessageLogContext& p_oContext, const QString& p_sText) {
    if (p_kType != QtFatalMsg) {
        if (g_pDefaultHandler != nullptr) g_pDefaultHandler(p_kType, p_oContext, p_sText);
        return;
    }
    std::fprintf(stderr, "qvupdate: error: The updater's window cannot be opened: %s\n", p_sText.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(c_iExitNoDisplay);
}

}  // namespace

int main(int argc, char** argv) {
    if (!DisplayNamed()) {
        std::fprintf(stderr,
                     "qvupdate: error: The updater needs a display, and none was found; it shows its steps and asks "
                     "before it installs. Start it from the desktop (Kestrova's Help > Web Update does).\n");
        return c_iExitNoDisplay;
    }
    g_pDefaultHandler = qInstallMessageHandler(StartHandler);
    QApplication oApp(argc, argv);
    qInstallMessageHandler(g_pDefaultHandler);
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
