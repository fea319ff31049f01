// The program's road with windows: the application object, the start-up steps in their fixed
// order (application settings, logging, the windows, then the message loop), and the end.
#pragma once
#include <memory>
#include <vector>

#include "QVText.h"

namespace qv {

class TfrmMain;

// Start-up with an application object that already exists (the program's or a test's).
// Always holds after StartUp: the Qt services are installed and the main window exists.
class TQVWindowProgram {
public:
    explicit TQVWindowProgram(std::vector<WideString> p_aArguments);
    ~TQVWindowProgram();

    // The unit initialisations, the application settings, the logging configuration and the
    // windows in their order; the main window is shown unless p_bShow is false.
    void StartUp(bool p_bShow = true);
    TfrmMain& MainForm() const { return *m_oMainForm; }
    // The start-up steps as they ran.
    const std::vector<WideString>& Trace() const { return m_aTrace; }

private:
    std::vector<WideString> m_aArguments;
    std::unique_ptr<TfrmMain> m_oMainForm;
    std::vector<WideString> m_aTrace;
};

// The whole road: creates the application object, starts up, runs the message loop and
// returns the exit status.
int RunWindowProgram(int p_iArgc, char** p_pArgv);

}  // namespace qv
