#include "QVGuiThread.h"

#include <QCoreApplication>
#include <QThread>
#include <exception>

namespace qv {

bool IsGuiThread() {
    const QCoreApplication* pApp = QCoreApplication::instance();
    return pApp == nullptr || QThread::currentThread() == pApp->thread();
}

void RunOnGuiThread(const std::function<void()>& p_pCall) {
    if (IsGuiThread()) {
        p_pCall();
        return;
    }
    std::exception_ptr pError;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            try {
                p_pCall();
            } catch (...) {
                pError = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (pError) std::rethrow_exception(pError);
}

}  // namespace qv
