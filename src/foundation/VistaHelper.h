// The program's message box. The core never draws a window: it maps the dialog kind and
// buttons to a task dialog (icon, common-button flags), hands that to the message-box sink
// that the program installed, and maps the pressed button back to a dialog result. The GUI
// installs a sink that shows a real dialog; batch mode and tests use the console sink, which
// writes the message to standard error and answers without a person.
#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

#include "QVText.h"

namespace qv {

// Message kinds of the message dialog.
enum TMsgDlgType { mtWarning,
                   mtError,
                   mtInformation,
                   mtConfirmation,
                   mtCustom };

// Buttons a caller may ask for.
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose,
};

// A set of buttons.
class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> p_oButtons) {
        for (TMsgDlgBtn b : p_oButtons) m_iBits |= 1u << b;
    }
    bool Contains(TMsgDlgBtn p_kButton) const { return (m_iBits & (1u << p_kButton)) != 0; }

private:
    std::uint32_t m_iBits = 0;
};

// Dialog results; 0 when no dialog was shown.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Common-button flags of a task dialog.
constexpr int TDCBF_OK_BUTTON = 1;
constexpr int TDCBF_YES_BUTTON = 2;
constexpr int TDCBF_NO_BUTTON = 4;
constexpr int TDCBF_CANCEL_BUTTON = 8;
constexpr int TDCBF_RETRY_BUTTON = 16;
constexpr int TDCBF_CLOSE_BUTTON = 32;

// Identifiers of the button a person pressed in a task dialog.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;

// Task-dialog icons.
constexpr int TD_INFORMATION_ICON = 81;
constexpr int TD_WARNING_ICON = 84;
constexpr int TD_ERROR_ICON = 98;
constexpr int TD_QUESTION_ICON = 99;

// A choice of the caller's own beside the common buttons (a task dialog's custom button): its
// caption and the identifier pressing it answers with, c_iFirstCustomButtonId or above, which
// the message box also returns as its result. A custom button is never the default one.
constexpr int c_iFirstCustomButtonId = 100;
struct TQVCustomButton {
    int m_iId;
    WideString m_wsCaption;
};

// Longest title, instruction or text a task dialog is given.
constexpr std::size_t kTaskDialogTextMax = 4095;

// What a sink is asked to show.
struct TQVTaskDialogRequest {
    void* m_pParentWindow = nullptr;  // the owner form's window, for a sink that has windows
    WideString m_wsTitle;
    WideString m_wsInstruction;
    WideString m_wsText;
    int m_iCommonButtons = 0;                       // TDCBF_* flags; none (and no custom button) means a lone OK button
    int m_iIcon = 0;                                // TD_*_ICON
    std::vector<TQVCustomButton> m_aCustomButtons;  // shown beside the common buttons
};

// Shows a task dialog and tells which button was pressed (an ID* value), or 0 when it could
// show nothing.
class IQVMessageBoxSink {
public:
    virtual ~IQVMessageBoxSink() = default;
    virtual int ShowTaskDialog(const TQVTaskDialogRequest& p_oRequest) = 0;
};

// The sink in use; the console sink unless the program installed another. Installing null
// goes back to the console sink. The caller keeps ownership of what it installs.
void SetMessageBoxSink(IQVMessageBoxSink* p_pSink);
IQVMessageBoxSink& GetMessageBoxSink();

// Writes each message to a stream (standard error unless told otherwise) as one line the
// way command-line tools do, "<program>: error: <text>" (warning, note and question for the
// other kinds), and answers with the next scripted answer, or with the dialog's default
// button when none is left. A box that offered a choice adds the answer: " (answered Yes)".
class TQVConsoleMessageBoxSink : public IQVMessageBoxSink {
public:
    TQVConsoleMessageBoxSink();
    explicit TQVConsoleMessageBoxSink(std::ostream& p_oOut);
    // p_sProgramName leads every line (the running program's name unless given).
    TQVConsoleMessageBoxSink(std::ostream& p_oOut, std::string p_sProgramName)
        : m_pOut(&p_oOut), m_sProgramName(std::move(p_sProgramName)) {}

    // Queues the ID* value the next dialog answers with.
    void AddScriptedAnswer(int p_iButtonId) { m_oAnswers.push_back(p_iButtonId); }
    int ShowTaskDialog(const TQVTaskDialogRequest& p_oRequest) override;

private:
    std::ostream* m_pOut;
    std::string m_sProgramName;
    std::deque<int> m_oAnswers;
};

// ---- the mapping between message dialogs and task dialogs -----------------------------
int TaskDialogIcon(TMsgDlgType p_kKind);
// Yes, OK, No, Cancel and Retry as themselves, Abort as Close; the others are not shown.
int TaskDialogCommonButtons(const TMsgDlgButtons& p_oButtons);
// The button a task dialog makes its default: the first of OK, Yes, No, Cancel, Retry,
// Close that it shows, OK when it shows none of them.
int TaskDialogDefaultButton(int p_iCommonButtons);
// Cancel 2, Retry 4, Yes 6, No 7, Close 3 (the abort result), any other 1.
int DialogResultFromTaskDialogButton(int p_iButtonId);

// Always true here: every message goes through the sink as a task dialog.
bool IsVistaOrLater();
// The Segoe UI font switch of the forms has nothing to do here.
inline void ApplyVistaFormFont(void* /*p_pForm*/) {}

// The message box: returns the dialog result. The help context is accepted and not used.
int VistaMessageDlg(void* p_pOwner, WideStringView p_wsText, TMsgDlgType p_kKind,
                    const TMsgDlgButtons& p_oButtons, int p_iHelpContext);
// The same with choices of the caller's own: pressing one returns its identifier.
int VistaMessageDlg(void* p_pOwner, WideStringView p_wsText, TMsgDlgType p_kKind,
                    const TMsgDlgButtons& p_oButtons, const std::vector<TQVCustomButton>& p_aChoices,
                    int p_iHelpContext);
int VistaMessageDlgEx(void* p_pOwner, WideStringView p_wsTitle, WideStringView p_wsInstruction,
                      WideStringView p_wsText, TMsgDlgType p_kKind,
                      const TMsgDlgButtons& p_oButtons, int p_iHelpContext);
// Texts are cut to kTaskDialogTextMax characters each before the sink sees them.
int ShowVistaTaskDialog(void* p_pParentWindow, WideStringView p_wsTitle,
                        WideStringView p_wsInstruction, int p_iCommonButtons, int p_iIcon,
                        WideStringView p_wsText);

}  // namespace qv
