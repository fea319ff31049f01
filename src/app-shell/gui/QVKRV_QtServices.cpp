/*
 * Answers requests from the core with Qt windows. A task-dialog request reaches the sink, moves to
 * the GUI thread, becomes a QMessageBox and returns as the ID number of the pressed button. One
 * table translates in both directions, from request flags to Qt buttons and from Qt buttons to ID
 * numbers. InstallQtServices registers the sink and the hooks, and RemoveQtServices takes them out
 * again. Help contexts go to a replaceable handler or, when none is set, to a help text at the
 * mouse.
 */
#include "QVKRV_QtServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "QVGuiThread.h"
#include "QVKeyStoreFile.h"
#include "QVKRV_WhatsThis.h"
#include "QVMessageLoop.h"

namespace qv {

namespace {

QString Q(const WideString& p_ws) { return QString::fromStdU16String(p_ws); }

// One button in three notations: the flag in a request, the Qt button, and the number returned as
// the answer.
struct TButtonMap {
    int m_iFlag;
    QMessageBox::StandardButton m_kButton;
    int m_iId;
};
// In the order a task dialog shows them.
constexpr TButtonMap c_aButtons[] = {
    {TDCBF_OK_BUTTON, QMessageBox::Ok, IDOK},
    {TDCBF_YES_BUTTON, QMessageBox::Yes, IDYES},
    {TDCBF_NO_BUTTON, QMessageBox::No, IDNO},
    {TDCBF_CANCEL_BUTTON, QMessageBox::Cancel, IDCANCEL},
    {TDCBF_RETRY_BUTTON, QMessageBox::Retry, IDRETRY},
    {TDCBF_CLOSE_BUTTON, QMessageBox::Close, IDCLOSE},
};

QMessageBox::Icon BoxIcon(int p_iIcon) {
    switch (p_iIcon) {
        case TD_WARNING_ICON: return QMessageBox::Warning;
        case TD_ERROR_ICON: return QMessageBox::Critical;
        case TD_QUESTION_ICON: return QMessageBox::Question;
        default: return QMessageBox::Information;
    }
}

// Registered by address in InstallQtServices, so it must live as long as the registration; static
// storage provides that.
TQVQtMessageBoxSink g_oSink;

// The property that holds a custom button's identifier.
constexpr const char* c_sCustomButtonId = "qvTaskDialogButtonId";

}  // namespace

// Builds the box without showing it, so it can be examined or shown by the caller. If the request
// names no parent and no window is active, the box has no parent.
std::unique_ptr<QMessageBox> MakeTaskDialogBox(const TQVTaskDialogRequest& p_oRequest) {
    auto pParent = static_cast<QWidget*>(p_oRequest.m_pParentWindow);
    if (pParent == nullptr) pParent = QApplication::activeWindow();
    auto oBox = std::make_unique<QMessageBox>(pParent);
    oBox->setIcon(BoxIcon(p_oRequest.m_iIcon));
    oBox->setWindowTitle(p_oRequest.m_wsTitle.empty() ? QStringLiteral("Kestrova") : Q(p_oRequest.m_wsTitle));
    // The texts are the program's own or quote user input: never read as markup.
    oBox->setTextFormat(Qt::PlainText);
    // Without an instruction the text moves up to the main line, which would otherwise be empty.
    if (p_oRequest.m_wsInstruction.empty()) {
        oBox->setText(Q(p_oRequest.m_wsText));
    } else {
        oBox->setText(Q(p_oRequest.m_wsInstruction));
        oBox->setInformativeText(Q(p_oRequest.m_wsText));
    }
    QMessageBox::StandardButtons kButtons;
    for (const TButtonMap& o : c_aButtons)
        if (p_oRequest.m_iCommonButtons & o.m_iFlag) kButtons |= o.m_kButton;
    // A request with neither common nor custom buttons gets OK.
    if (kButtons == QMessageBox::NoButton && p_oRequest.m_aCustomButtons.empty()) kButtons = QMessageBox::Ok;
    oBox->setStandardButtons(kButtons);
    // A choice of the caller's own carries its identifier; it is never the default button.
    for (const TQVCustomButton& o : p_oRequest.m_aCustomButtons) {
        QPushButton* pButton = oBox->addButton(Q(o.m_wsCaption), QMessageBox::AcceptRole);
        pButton->setAutoDefault(false);
        pButton->setProperty(c_sCustomButtonId, o.m_iId);
    }
    // The default comes as an ID number and is looked up in the table. It is set only if that
    // button is in the box: IDNO has an effect with Yes and No, but not with OK alone.
    const int iDefault = TaskDialogDefaultButton(p_oRequest.m_iCommonButtons);
    for (const TButtonMap& o : c_aButtons)
        if (o.m_iId == iDefault && (kButtons & o.m_kButton)) oBox->setDefaultButton(o.m_kButton);
    return oBox;
}

int TaskDialogButtonId(QMessageBox::StandardButton p_kButton) {
    for (const TButtonMap& o : c_aButtons)
        if (o.m_kButton == p_kButton) return o.m_iId;
    return IDCANCEL;  // closed without a button
}

// Returns a reference so that callers can assign or clear the callback; the local static is
// created at the first call.
std::function<void(QMessageBox&)>& TQVQtMessageBoxSink::OnShown() {
    static std::function<void(QMessageBox&)> fOnShown;
    return fOnShown;
}

// Returns 0 without showing anything when there is no application object. The lambda writes to a
// local variable, so RunOnGuiThread must not return before the lambda has finished.
int TQVQtMessageBoxSink::ShowTaskDialog(const TQVTaskDialogRequest& p_oRequest) {
    if (QApplication::instance() == nullptr) return 0;
    int iAnswer = 0;
    RunOnGuiThread([&] { iAnswer = ShowOnGuiThread(p_oRequest); });
    return iAnswer;
}

int TQVQtMessageBoxSink::ShowOnGuiThread(const TQVTaskDialogRequest& p_oRequest) {
    std::unique_ptr<QMessageBox> oBox = MakeTaskDialogBox(p_oRequest);
    if (OnShown()) {
        // exec() blocks, so the callback is queued beforehand and runs once the box's event loop
        // is turning. Box and callback are both tested again then, as either may be gone by that
        // time.
        QPointer<QMessageBox> pBox = oBox.get();
        QTimer::singleShot(0, oBox.get(), [pBox] {
            if (pBox && OnShown()) OnShown()(*pBox);
        });
    }
    oBox->exec();
    QAbstractButton* pClicked = oBox->clickedButton();
    // Closed without any button: the dialog's default answer.
    if (pClicked == nullptr) return TaskDialogDefaultButton(p_oRequest.m_iCommonButtons);
    // Custom buttons are tested first: Qt reports them as NoButton, which TaskDialogButtonId would
    // turn into IDCANCEL.
    const QVariant oCustomId = pClicked->property(c_sCustomButtonId);
    if (oCustomId.isValid()) return oCustomId.toInt();
    return TaskDialogButtonId(oBox->standardButton(pClicked));
}

// A 9 point form font becomes 10 point. Calling it again changes nothing, because the family then
// matches and the size does not grow twice.
void ApplyVistaFormFont(QWidget* p_pForm) {
    if (p_pForm == nullptr) return;
    static const QString c_sFamily = QStringLiteral("DejaVu Sans");
    QFont oFont = p_pForm->font();
    if (oFont.family().compare(c_sFamily, Qt::CaseInsensitive) == 0) return;
    // pointSizeF() is -1 for a font sized in pixels; such a font changes its family only.
    const qreal dSize = oFont.pointSizeF() > 0 ? oFont.pointSizeF() + 1 : -1;
    if (!QFontDatabase::families().contains(c_sFamily, Qt::CaseInsensitive)) return;
    oFont.setFamily(c_sFamily);
    if (dSize > 0) oFont.setPointSizeF(dSize);
    p_pForm->setFont(oFont);
}

void InstallQtServices() {
    SetMessageBoxSink(&g_oSink);
    SetKeyStoreNoticeHandler([](const WideString& p_wsText) { VistaMessageDlg(nullptr, p_wsText, mtWarning, {mbOK}, 0); });
    SetProcessMessagesHook([] {
        // The hook may be reached from a worker thread or before the application exists; it then
        // does nothing.
        if (QApplication::instance() != nullptr && IsGuiThread()) QApplication::processEvents();
    });
}

void RemoveQtServices() {
    SetMessageBoxSink(nullptr);
    SetKeyStoreNoticeHandler({});
    SetProcessMessagesHook({});
}

std::function<void(int)>& HelpContextHandler() {
    static std::function<void(int)> fHandler;
    return fHandler;
}

// An installed handler replaces the help bubble entirely.
void ShowHelpContext(int p_iContext) {
    if (HelpContextHandler()) {
        HelpContextHandler()(p_iContext);
        return;
    }
    ShowHelpText(p_iContext, QCursor::pos());
}

}  // namespace qv
