// The window-position saver of a form: when the form is hidden or destroyed it writes the
// form's normal position and size and its window state under a key of the current user's
// key store; when the form has been built it reads them back and places the form there. A
// form with nothing stored yet can be centred on the screen, and a stored place that does
// not lie wholly inside a screen's available area is moved inside it.
#pragma once
#include <QObject>
#include <QPointer>
#include <QRect>

#include "QVText.h"

class QWidget;

namespace qv {

enum TFirstRunFormPosition {
    ffpDefault,       // leave the form where its design puts it
    ffpScreenCenter,  // centre it on the screen
};

// Always holds: the saver acts only while Enabled; it never changes what the form does
// with its own events.
class TSaveFormPos : public QObject {
    Q_OBJECT
public:
    // The component's name on every form, by which the options dialog finds them.
    static constexpr const char* c_sComponentName = "sfpSaveFormPos";

    // p_pForm must be a top-level window; the saver becomes its child.
    explicit TSaveFormPos(QWidget* p_pForm);
    ~TSaveFormPos() override;

    const WideString& RegistryKey() const { return m_wsRegKey; }
    void SetRegistryKey(const WideString& p_wsKey) { m_wsRegKey = p_wsKey; }
    TFirstRunFormPosition PositionOnFirstRun() const { return m_kPositionOnFirstRun; }
    void SetPositionOnFirstRun(TFirstRunFormPosition p_k) { m_kPositionOnFirstRun = p_k; }
    bool AllowMinimizedState() const { return m_bAllowMinimizedState; }
    void SetAllowMinimizedState(bool p_b) { m_bAllowMinimizedState = p_b; }
    bool Enabled() const { return m_bEnabled; }
    // Off: nothing is restored at load and nothing saved afterwards.
    void SetEnabled(bool p_b) { m_bEnabled = p_b; }
    bool RestoreToMax() const { return m_bRestoreToMax; }
    // Whether the last RestoreState found a stored place and put the form there.
    bool RestoredStoredPlace() const { return m_bRestoredStoredPlace; }

    // A saver for a built form under its key: switched on and the stored place restored, or
    // (p_bEnabled false) kept off, so that it neither restores nor saves.
    static TSaveFormPos* Attach(QWidget* p_pForm, const WideString& p_wsKey, bool p_bEnabled = true);

    // Called once the form is built: restores the stored place when enabled.
    void Loaded();
    void SaveState();
    void RestoreState();

    // Every saver of the program's top-level windows.
    static QList<TSaveFormPos*> AllSavers();
    // Deletes the stored place of every saver and switches each one off, so that no window
    // keeps its place for the rest of the run.
    static void ForgetAllPositions();

protected:
    bool eventFilter(QObject* p_pWatched, QEvent* p_pEvent) override;

private:
    // Moves (and shrinks) the form into the available area of the screen that holds most of
    // it, or of the nearest screen when it lies on none.
    void KeepOnScreen();

    QPointer<QWidget> m_pForm;
    WideString m_wsRegKey = u"Software\\Company\\Application\\Form";
    TFirstRunFormPosition m_kPositionOnFirstRun = ffpScreenCenter;
    bool m_bAllowMinimizedState = false;
    bool m_bRestoreToMax = false;
    bool m_bEnabled = false;
    bool m_bRestoredStoredPlace = false;
};

// A rectangle moved (and shrunk when larger) so that it lies inside the area.
QRect MoveRectInto(const QRect& p_oRect, const QRect& p_oArea);

}  // namespace qv
