// TfraFeedbackBar: the thin bar at the bottom of a dialog with the "feedback" button. A click
// asks the owning form for its name and context data and opens the feedback form with them.
// The feedback form belongs to the application shell, above every library whose dialogs
// carry the bar, so the shell installs how it is shown (ShowFeedbackFormProc); without it a
// click does nothing.
#pragma once
#include <QFrame>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>

#include "QVText.h"
#include "QVVariant.h"

class QLabel;
class QLayout;

namespace qv {

// The owning form's callback: its name and the additional data, both in/out.
using TGetFeedbackFormDataMethod = std::function<void(WideString& p_wsFormName, WideString& p_wsData)>;
// Opens the feedback form for a parent window with a form name and data.
using TShowFeedbackFormProc =
    std::function<void(QWidget* p_pParent, const WideString& p_wsFormName, const WideString& p_wsData)>;

// One value of BuildAdditionalDataString's list: the kinds a form passes.
struct TQVClassName {
    const char* m_sName;  // an object's or class's name
};
struct TQVUnknownValue {};  // a pointer or interface: shown as "(?unknown type?)"
using TQVFeedbackValue = std::variant<int, long long, bool, char16_t, double, std::string, WideString,
                                      const char16_t*, const char*, TQVClassName, Variant, TQVUnknownValue>;

// Gives a feedback glyph its look for a mouse event on it (hot on entering and releasing,
// pressed while held, grooved otherwise); true for a release of the left button over it,
// the click that opens the feedback form.
bool FollowFeedbackGlyphMouse(QFrame* p_pGlyph, QEvent* p_pEvent);
enum TQVFeedbackGlyphLook { fglNormal,
                            fglHot,
                            fglPressed };
void SetFeedbackGlyphLook(QFrame* p_pGlyph, TQVFeedbackGlyphLook p_kLook);

// The feedback glyph pane ("rzspnFeedback"): a speech bubble whose frame follows the mouse;
// a click on it emits Clicked. The bar carries one; a dialog with a status bar of its own
// may carry one there.
class TQVFeedbackGlyph : public QFrame {
    Q_OBJECT
public:
    explicit TQVFeedbackGlyph(QWidget* p_pParent = nullptr);

signals:
    void Clicked();

protected:
    bool event(QEvent* p_pEvent) override;
    void paintEvent(QPaintEvent* p_pEvent) override;
};

class TfraFeedbackBar : public QFrame {
    Q_OBJECT
public:
    explicit TfraFeedbackBar(QWidget* p_pParent = nullptr);

    void SetGetFeedbackFormData(TGetFeedbackFormDataMethod p_fMethod);
    const TGetFeedbackFormDataMethod& GetFeedbackFormData() const { return m_pGetFeedbackFormData; }
    // What a click hands over: the callback's answer.
    void FeedbackFormData(WideString& p_wsFormName, WideString& p_wsData) const;
    // The click: the form data to the installed procedure, with the nearest window.
    void ShowFeedbackForm();
    // The same for any control of a form: asks the callback (none: "(unassigned)") and hands
    // its answer, with the control's window, to the installed procedure.
    static void ShowFeedbackFormFor(QWidget* p_pOrigin, const TGetFeedbackFormDataMethod& p_fData);

    // The glyph's looks: pressed, hot, released (hot), normal.
    void SetFeedbackGlyphPressed();
    void SetFeedbackGlyphHot();
    void SetFeedbackGlyphReleased();
    void SetFeedbackGlyphNormal();
    TQVFeedbackGlyph* Glyph() const { return m_pGlyph; }

    // Name/value pairs ("Server Name", name, "Use Trusted Connection", true, ...) as
    // "Server Name = x; Use Trusted Connection = Yes".
    static WideString BuildAdditionalDataString(std::initializer_list<TQVFeedbackValue> p_aValues);

    // Installed once by the program that owns the feedback form.
    static TShowFeedbackFormProc& ShowFeedbackFormProc();

protected:
    // A thin line along the top sets the bar off from the form's controls.
    void paintEvent(QPaintEvent* p_pEvent) override;

private:
    TGetFeedbackFormDataMethod m_pGetFeedbackFormData;
    TQVFeedbackGlyph* m_pGlyph = nullptr;
    QLabel* m_pCaption = nullptr;
};

// The callback of a form that sends its name and no additional data.
TGetFeedbackFormDataMethod FixedFeedbackFormData(WideString p_wsFormName);

}  // namespace qv
