// The state of one comparison that runs off the main window's thread; shared by the main
// window's units only.
#pragma once
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "QVKRV_CompareDriver.h"
#include "QVKRV_MainForm.h"

namespace qv {

// One comparison running on its own thread. The driver's callbacks and the request's watch
// only write what the window's timer reads, so the worker never touches a widget.
class TfrmMain::TComparisonRun {
public:
    std::unique_ptr<QThread> m_oThread;
    std::atomic<int> m_iMax{0};
    std::atomic<int> m_iPosition{0};
    std::mutex m_oMutex;
    WideString m_wsStatus;
    bool m_bStatusChanged = false;
    // Written by the worker; read once the thread has finished: the comparison it ran (with
    // its messages), or one that read nothing when the run raised.
    std::unique_ptr<TQVComparison> m_oComparison;
    // The Cancel button was clicked: the console program is ended at its next look.
    std::atomic<bool> m_bCancelRequested{false};
    bool m_bCancelled = false;

    void SetStatus(const WideString& p_wsText) {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_wsStatus = p_wsText;
        m_bStatusChanged = true;
    }
};

}  // namespace qv
