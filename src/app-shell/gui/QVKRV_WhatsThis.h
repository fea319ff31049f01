// What's-this help: the help text of each help context the windows give their controls,
// shown as a What's-this bubble, and the "What's This?" popup that the main window and the
// dialogs offer on a right click. A help context without a text shows nothing.
#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace qv {

// The help text of a help context; empty when there is none.
QString HelpTextOfContext(int p_iContext);
// The help context of a tool-bar button by its name ("tbtFileNew", ...); 0 for other names.
int GetToolButtonHelpContext(const QString& p_sToolButtonName);
// A control's help context as help looks at it: a tool-bar button's from the table above,
// otherwise the control's own.
int EffectiveHelpContext(const QWidget* p_pControl);

// Shows the text of a help context in a bubble at the point (global coordinates); a context
// without a text shows nothing. False when nothing was shown.
bool ShowHelpText(int p_iContext, const QPoint& p_oGlobalPos);

// The shared "What's This?" popup. On a form attached to it, a right click on a control with
// a help text opens the popup, whose one command shows the text (text editors keep their own
// commands and gain this one); a right click on a control with no help text opens no menu of
// ours, and controls that bring a menu of their own keep it. Shift+F1 starts the platform's
// What's-this mode on the form, where a click on a control with a help text shows it.
class TdmGlobalComponents : public QObject {
    Q_OBJECT
public:
    explicit TdmGlobalComponents(QObject* p_pParent = nullptr);
    ~TdmGlobalComponents() override;

    // p_bWhatsThisKey: the form gets Shift+F1 for the What's-this mode (the main window has
    // its own help mode on that key).
    void Attach(QWidget* p_pForm, bool p_bWhatsThisKey = true);
    // Makes the control the popup's target; false (no menu) when it has no help text.
    bool SetupWhatsThis(QWidget* p_pControl);
    // The popup's command: the target's help.
    void actContextHelpExecute();

    QWidget* Target() const { return m_pTarget; }
    QAction* actContextHelp() const { return m_pAction; }
    // Whether the widget's window is an attached form.
    bool IsAttached(const QWidget* p_pWidget) const;

protected:
    bool eventFilter(QObject* p_pWatched, QEvent* p_pEvent) override;

private:
    QAction* m_pAction = nullptr;
    QPointer<QWidget> m_pTarget;
    QList<QPointer<QWidget>> m_aForms;
};

// The program's one instance, created at the first call.
TdmGlobalComponents& GlobalComponents();

}  // namespace qv
