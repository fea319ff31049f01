// What the core asks of a window, answered with Qt: the message box (a task dialog drawn as a
// QMessageBox: icon, title, main instruction, text, the common buttons and the caller's own
// choices), the form font, letting the message loop run, and the help system that shows a
// help context.
#pragma once
#include <QMessageBox>
#include <functional>

#include "VistaHelper.h"

class QWidget;

namespace qv {

// Shows each task dialog modally on the GUI thread; a request from another thread waits for
// the answer there.
class TQVQtMessageBoxSink : public IQVMessageBoxSink {
public:
    int ShowTaskDialog(const TQVTaskDialogRequest& p_oRequest) override;

    // Called with every box once it is on screen (tests press its buttons through it).
    static std::function<void(QMessageBox&)>& OnShown();

private:
    int ShowOnGuiThread(const TQVTaskDialogRequest& p_oRequest);
};

// The QMessageBox a task-dialog request asks for, owned by the caller.
std::unique_ptr<QMessageBox> MakeTaskDialogBox(const TQVTaskDialogRequest& p_oRequest);
// The ID* value of a pressed standard button.
int TaskDialogButtonId(QMessageBox::StandardButton p_kButton);

// The form font of the windows: DejaVu Sans one point larger than the form's design font,
// unless the form already uses it; when the font is not on the machine the family stays
// and the size is unchanged.
void ApplyVistaFormFont(QWidget* p_pForm);

// Installs the Qt message-box sink and the message-loop hook; RemoveQtServices undoes it.
void InstallQtServices();
void RemoveQtServices();

// The help system: shows the help text of a help context in a What's-this bubble at the
// mouse (a context without a text shows nothing); tests replace it to see which context was
// asked for.
std::function<void(int)>& HelpContextHandler();
void ShowHelpContext(int p_iContext);

}  // namespace qv
