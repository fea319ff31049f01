// The updater's window.
#include "QVU_MainForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace qv {

namespace {
// Shows the updater's progress and lets the updater drive the window through the TQVUpdaterUI
// methods. The file list is loaded first, which sizes and places the window; the first show then
// queues StartDownload(), which stays inside Run() until the run is over and reports the result
// through RunEnded. Steps and images go to the step panel. The bar has two modes chosen by
// m_iTotal: at zero the timer animates it, above zero the reported positions move it.
QString Q(const WideString& p_ws) { return QString::fromUtf16(p_ws.data(), static_cast<qsizetype>(p_ws.size())); }
constexpr int kWindowWidth = 320;
}  // namespace

TQVImageList UpdaterStatusImages() {
    TQVImageList k;
    k.Size = QSize(16, 16);
    QPixmap oDone(16, 16), oFailed(16, 16);
    oDone.fill(Qt::transparent);
    oFailed.fill(Qt::transparent);
    {
        QPainter p(&oDone);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(20, 140, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
    }
    {
        QPainter p(&oFailed);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(200, 30, 30), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    // The order is the image index used by SetStepState: 0 is done, 1 is failed.
    k.Images = {oDone, oFailed};
    return k;
}

TfrmMain::TfrmMain(const std::string& p_sTempFolder, QWidget* p_pParent)
    : QWidget(p_pParent), m_oUpdater(*this, p_sTempFolder), imlStatuses(UpdaterStatusImages()) {
    setWindowTitle(QStringLiteral("Quorvane Update 1.2"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pnlSteps = new TQVStepListPanel;
    pnlSteps->SetMarkerSpacing(12);
    pnlSteps->SetAlignment(saLeftJustify);
    // The panel keeps just the pointer; imlStatuses is a member so that the pictures last as long
    // as the window.
    pnlSteps->SetStateImages(&imlStatuses);
    pLayout->addWidget(pnlSteps, 1);
    prgDownloadProgress = new TQVLedProgressBar;
    auto* pBarHolder = new QWidget;
    auto* pBarLayout = new QVBoxLayout(pBarHolder);
    pBarLayout->setContentsMargins(10, 4, 10, 8);
    pBarLayout->addWidget(prgDownloadProgress);
    pLayout->addWidget(pBarHolder);
    dlgUpdate = new TdlgUpdate(this);
    tmrMain.setInterval(200);
    connect(&tmrMain, &QTimer::timeout, this, &TfrmMain::TimerTick);
    tmrMain.start();
    // A provisional height for two rows, 2 * 17 + 60 = 94, until LoadUpdateList() knows the number
    // of steps.
    setFixedSize(kWindowWidth, 2 * pnlSteps->VerticalSpacing() + 60);
}

bool TfrmMain::LoadUpdateList() {
    const bool bLoaded = m_oUpdater.LoadUpdateList();
    // Read after the load, as loading is what fills the steps; three steps give 3 * 17 + 60 = 111.
    // The window is sized even when the load fails.
    const int iHeight = pnlSteps->Steps().Count() * pnlSteps->VerticalSpacing() + 60;
    setFixedSize(kWindowWidth, iHeight);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. On a work area
        // from 0 to 1919 the window starts at 1920 - 320 - 5 = 1595, leaving 5 pixels free.
        const QRect kWork = pScreen->availableGeometry();
        move(kWork.right() + 1 - kWindowWidth - 5, kWork.bottom() + 1 - iHeight - 5);
    }
    return bLoaded;
}

void TfrmMain::showEvent(QShowEvent* p_pEvent) {
    QWidget::showEvent(p_pEvent);
    // Hiding and showing the window again must not start a second run.
    if (m_bStarted || !m_bAutoStart) return;
    m_bStarted = true;
    // The run starts once the window is on the screen.
    QMetaObject::invokeMethod(this, &TfrmMain::StartDownload, Qt::QueuedConnection);
}

void TfrmMain::StartDownload() {
    setCursor(Qt::WaitCursor);
    const bool bEnd = m_oUpdater.Run();
    unsetCursor();
    emit RunEnded(bEnd);
}

void TfrmMain::TimerTick() {
    // Without known sizes the bar runs round while the downloads take place.
    if (m_iTotal != 0) return;
    // A full bar restarts at one lit segment, not at none. With the initial total of 20 a round
    // takes 20 ticks of 200 ms, 4 seconds.
    if (prgDownloadProgress->PartsComplete() >= prgDownloadProgress->TotalParts()) prgDownloadProgress->SetPartsComplete(0);
    prgDownloadProgress->SetPartsComplete(prgDownloadProgress->PartsComplete() + 1);
}

void TfrmMain::SetSteps(const std::vector<WideString>& p_aSteps) {
    QStringList aSteps;
    for (const WideString& ws : p_aSteps) aSteps << Q(ws);
    pnlSteps->SetSteps(aSteps);
}

void TfrmMain::SetCurrentStep(int p_iStep) { pnlSteps->SetCurrentStep(p_iStep); }
void TfrmMain::SetStepState(int p_iIndex, int p_iImage) { pnlSteps->SetStateImageIndex(p_iIndex, p_iImage); }

void TfrmMain::SetProgressTotal(std::int64_t p_iTotal) {
    m_iTotal = p_iTotal;
    // A zero total leaves the bar's own total alone, so the animation keeps its range.
    if (p_iTotal > 0) prgDownloadProgress->SetTotalParts(p_iTotal);
}

void TfrmMain::SetProgressPosition(std::int64_t p_iPosition) {
    // Without a known total the position is ignored, or it would disturb the animation.
    if (m_iTotal > 0) prgDownloadProgress->SetPartsComplete(p_iPosition);
}

void TfrmMain::ProgressDone() {
    // Stopped before the bar is filled: with an unknown total the next tick would set the full bar
    // back to the start.
    tmrMain.stop();
    prgDownloadProgress->SetPartsComplete(prgDownloadProgress->TotalParts());
}

// Lets repaints, timer ticks and user input through while the caller is holding the main thread.
void TfrmMain::ProcessMessages() { QCoreApplication::processEvents(); }

void TfrmMain::ErrorBox(const WideString& p_wsText) {
    if (m_fMessages) return m_fMessages(TBoxKind::Error, Q(p_wsText));
    QMessageBox::critical(this, QApplication::applicationDisplayName(), Q(p_wsText));
}

void TfrmMain::InfoBox(const WideString& p_wsText) {
    if (m_fMessages) return m_fMessages(TBoxKind::Information, Q(p_wsText));
    QMessageBox::information(this, QApplication::applicationDisplayName(), Q(p_wsText));
}

bool TfrmMain::ConfirmInstall() {
    if (m_fConfirm) return m_fConfirm();
    // Waits in a modal loop; anything but Apply Updates counts as a refusal.
    return dlgUpdate->exec() == QDialog::Accepted;
}

int RunUpdaterWindow(TfrmMain& p_oMain) {
    if (!p_oMain.LoadUpdateList()) return 1;
    bool bEnded = false;
    // Connected before show(), since showing the window is what queues the run. The handler refers
    // to the local bEnded, so it is disconnected before this function returns.
    const QMetaObject::Connection oEnded = QObject::connect(&p_oMain, &TfrmMain::RunEnded, [&](bool p_bEnd) {
        bEnded = p_bEnd;
        // After an error the window stays until the user closes it.
        if (p_bEnd) QApplication::quit();
    });
    p_oMain.show();
    QApplication::exec();
    QObject::disconnect(oEnded);
    // A run that ended normally is not enough, as some files may not have been installed. Closing
    // the window after an error leaves bEnded false and gives 1.
    return bEnded && p_oMain.Updater().AllInstalled() ? 0 : 1;
}

}  // namespace qv
