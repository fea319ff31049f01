#include "QVKRV_WindowProgram.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "QVDMO_Dravik.h"
#include "QVKRV_App.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_DBParserFactory.h"
#include "QVKRV_Logging.h"
#include "QVKRV_FeedbackForm.h"
#include "QVKRV_MainForm.h"
#include "QVKRV_QtServices.h"
#include "QVKRV_RunState.h"
#include "QVKRV_WhatsThis.h"
#include "QVDLG_SelectDBDialog.h"
#include "QVSQL_LoginDialog.h"
#include "QVFileNames.h"

namespace qv {

TQVWindowProgram::TQVWindowProgram(std::vector<WideString> p_aArguments) : m_aArguments(std::move(p_aArguments)) {
    if (m_aArguments.empty()) m_aArguments.emplace_back();
}

TQVWindowProgram::~TQVWindowProgram() {
    m_oMainForm.reset();
    RemoveQtServices();
    ShutdownLogging();
}

void TQVWindowProgram::StartUp(bool p_bShow) {
    // The unit initialisations: the parser behind every script load.
    InstallDBSQLParserFactory();
    SetSQLAccessDebugLog(LogDebug);
    m_aTrace.push_back(u"Initialise");

    // The application object.
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    // No display name: the platform would append it to every window title, and the main
    // window's title names the product already.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtServices();
    SetProgramFolders(WideToUtf8(m_aArguments.front()));
    m_aTrace.push_back(u"Application");

    // The logging configuration, copied to the user's folder when it is missing there.
    try {
        EnsureLogConfigFile();
        ConfigureLogging(GetLogConfigFileName());
    } catch (const std::exception&) {
        // Logging is optional.
    }
    m_aTrace.push_back(u"Logging");

    // The windows, the main window first; the others come with their own parts.
    m_oMainForm = std::make_unique<TfrmMain>(m_aArguments);
    m_aTrace.push_back(u"MainForm");
    // The select-database dialog and one login dialog for every server's prompt, both owned
    // by the main window.
    GlobalComponents().Attach(&SelectDatabaseDialog(m_oMainForm.get()));
    InstallLoginDialog(m_oMainForm.get());
    // One feedback form for every dialog's feedback bar.
    InstallFeedbackForm(m_oMainForm.get());
    if (p_bShow) {
        m_oMainForm->show();
        m_aTrace.push_back(u"Show");
    }
}

int RunWindowProgram(int p_iArgc, char** p_pArgv) {
    std::vector<WideString> aArguments;
    for (int i = 0; i < p_iArgc; ++i) aArguments.push_back(FileNameToWide(p_pArgv[i]));
    QApplication oApp(p_iArgc, p_pArgv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    TQVWindowProgram oProgram(aArguments);
    oProgram.StartUp();
    // For the unattended start under a virtual display: the window closes itself after the
    // given time as a user would close it, and any box still open is closed first.
    if (const char* sCloseAfter = std::getenv("QV_TEST_CLOSE_AFTER_MS"); sCloseAfter != nullptr) {
        auto* pTimer = new QTimer(&oApp);
        pTimer->setInterval(std::max(100, std::atoi(sCloseAfter)));
        QObject::connect(pTimer, &QTimer::timeout, &oApp, [&oProgram] {
            if (QWidget* pModal = QApplication::activeModalWidget()) {
                pModal->close();
                return;
            }
            oProgram.MainForm().close();
        });
        pTimer->start();
    }
    return QApplication::exec();
}

}  // namespace qv
