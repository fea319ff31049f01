// Message boxes through the installed sink, and the console sink.
#include "VistaHelper.h"

#include <cerrno>
#include <iostream>

namespace qv {

namespace {

// Turns a message, its kind and its buttons into a task-dialog request, hands it to the current
// sink, and turns the button that comes back into a dialog result. VistaMessageDlg,
// VistaMessageDlgEx and ShowVistaTaskDialog all end in ShowTaskDialogRequest, which asks
// GetMessageBoxSink for the sink at each call. This pointer is the state they share: null selects
// a built-in console sink that prints one line and answers by itself. Only the pointer is kept, so
// an installed sink must stay alive until another one, or null, replaces it.
IQVMessageBoxSink* g_pSink = nullptr;

// The limit counts UTF-16 units. A shorter text passes whole, since substr stops at the end of the
// view.
WideString Cut(WideStringView p_ws) { return WideString(p_ws.substr(0, kTaskDialogTextMax)); }

// The word a command-line tool puts before a message of the kind.
const char* KindWord(int p_iIcon) {
    // Works on the mapped icon, not on the dialog kind, so information, custom and any value not
    // listed here read as "note".
    switch (p_iIcon) {
        case TD_WARNING_ICON: return "warning";
        case TD_ERROR_ICON: return "error";
        case TD_QUESTION_ICON: return "question";
        default: return "note";
    }
}

// The box's instruction and text as one line: every run of line breaks (with the blanks
// around it) becomes one blank. The title, a window caption, only stands in for an empty box.
std::string OneLine(const TQVTaskDialogRequest& p_oRequest) {
    // The instruction and text are joined with a line break, so the loop below folds the seam like
    // any other break: "Disk full. " and "Retry?" give "Disk full. Retry?".
    WideString ws = p_oRequest.m_wsInstruction;
    if (!ws.empty() && !p_oRequest.m_wsText.empty()) ws += u'\n';
    ws += p_oRequest.m_wsText;
    if (ws.empty()) ws = p_oRequest.m_wsTitle;
    WideString wsLine;
    // Remembers a pending break. The blank for it is written only when the next visible character
    // arrives, so breaks at the end leave nothing behind.
    bool bBreak = false;
    for (char16_t c : ws) {
        if (c == u'\r' || c == u'\n') {
            bBreak = true;
            while (!wsLine.empty() && wsLine.back() == u' ') wsLine.pop_back();
            continue;
        }
        if (bBreak) {
            // The flag stays set while blanks are skipped, so the indentation after a break
            // vanishes too. Blanks within a line are kept.
            if (c == u' ') continue;
            // Breaks before the first character are dropped, as there is nothing yet to separate.
            if (!wsLine.empty()) wsLine += u' ';
            bBreak = false;
        }
        wsLine += c;
    }
    return WideToUtf8(wsLine);
}

std::string ButtonCaption(const TQVTaskDialogRequest& p_oRequest, int p_iButtonId) {
    // The caller's own captions are searched first, so they win over the built-in names. An
    // identifier found in neither place shows as "?".
    for (const TQVCustomButton& o : p_oRequest.m_aCustomButtons)
        if (o.m_iId == p_iButtonId) return WideToUtf8(o.m_wsCaption);
    switch (p_iButtonId) {
        case IDOK: return "OK";
        case IDCANCEL: return "Cancel";
        case IDABORT: return "Abort";
        case IDRETRY: return "Retry";
        case IDIGNORE: return "Ignore";
        case IDYES: return "Yes";
        case IDNO: return "No";
        case IDCLOSE: return "Close";
        default: return "?";
    }
}

// The common buttons in the order a task dialog shows them, with their identifiers.
struct TCommonButton {
    int m_iFlag;
    int m_iId;
};
// TaskDialogDefaultButton takes the first entry whose flag is set, so moving a row changes what an
// unattended run answers. The console sink also counts the offered buttons from this table.
constexpr TCommonButton kCommonButtons[] = {
    {TDCBF_OK_BUTTON, IDOK},
    {TDCBF_YES_BUTTON, IDYES},
    {TDCBF_NO_BUTTON, IDNO},
    {TDCBF_CANCEL_BUTTON, IDCANCEL},
    {TDCBF_RETRY_BUTTON, IDRETRY},
    {TDCBF_CLOSE_BUTTON, IDCLOSE},
};

// A request with its texts cut to what a task dialog is given.
TQVTaskDialogRequest MakeRequest(void* p_pParentWindow, WideStringView p_wsTitle, WideStringView p_wsInstruction,
                                 int p_iCommonButtons, int p_iIcon, WideStringView p_wsText) {
    TQVTaskDialogRequest oRequest;
    oRequest.m_pParentWindow = p_pParentWindow;
    oRequest.m_wsTitle = Cut(p_wsTitle);
    oRequest.m_wsInstruction = Cut(p_wsInstruction);
    oRequest.m_wsText = Cut(p_wsText);
    oRequest.m_iCommonButtons = p_iCommonButtons;
    oRequest.m_iIcon = p_iIcon;
    return oRequest;
}

// Shows the request through the sink: the dialog result of the pressed common button, a
// pressed custom button's own identifier.
int ShowTaskDialogRequest(const TQVTaskDialogRequest& p_oRequest) {
    const int iPressed = GetMessageBoxSink().ShowTaskDialog(p_oRequest);
    // This test and the search below must come before the mapping, which turns every identifier it
    // does not know into mrOk: both 0 and a custom 100 would come back as 1.
    if (iPressed == 0) return mrNone;
    for (const TQVCustomButton& o : p_oRequest.m_aCustomButtons)
        if (o.m_iId == iPressed) return iPressed;
    return DialogResultFromTaskDialogButton(iPressed);
}

}  // namespace

void SetMessageBoxSink(IQVMessageBoxSink* p_pSink) { g_pSink = p_pSink; }

IQVMessageBoxSink& GetMessageBoxSink() {
    // Built on the first call and kept until the program ends, so messages work before any sink is
    // installed.
    static TQVConsoleMessageBoxSink oConsole;
    return g_pSink != nullptr ? *g_pSink : oConsole;
}

// program_invocation_short_name is the GNU C library's global holding the program's name without
// its folder. It is copied into the member.
TQVConsoleMessageBoxSink::TQVConsoleMessageBoxSink()
    : m_pOut(&std::cerr), m_sProgramName(program_invocation_short_name) {}

// The stream is held by address and must outlive this sink.
TQVConsoleMessageBoxSink::TQVConsoleMessageBoxSink(std::ostream& p_oOut)
    : m_pOut(&p_oOut), m_sProgramName(program_invocation_short_name) {}

int TQVConsoleMessageBoxSink::ShowTaskDialog(const TQVTaskDialogRequest& p_oRequest) {
    // Looks at the common buttons alone. With only custom buttons on offer the unscripted answer
    // is therefore IDOK.
    int iAnswer = TaskDialogDefaultButton(p_oRequest.m_iCommonButtons);
    if (!m_oAnswers.empty()) {
        // Scripted answers are used up in the order they were queued, one per dialog, and are not
        // compared with the buttons offered.
        iAnswer = m_oAnswers.front();
        m_oAnswers.pop_front();
    }
    int iButtons = static_cast<int>(p_oRequest.m_aCustomButtons.size());
    for (const TCommonButton& o : kCommonButtons)
        if ((p_oRequest.m_iCommonButtons & o.m_iFlag) != 0) ++iButtons;
    std::ostream& oOut = *m_pOut;
    oOut << m_sProgramName << ": " << KindWord(p_oRequest.m_iIcon) << ": " << OneLine(p_oRequest);
    // A box that offered a choice tells which way the run went.
    if (iButtons > 1) oOut << " (answered " << ButtonCaption(p_oRequest, iAnswer) << ')';
    oOut << '\n';
    // Pushes the line out at once, also when the given stream buffers its output.
    oOut.flush();
    return iAnswer;
}

int TaskDialogIcon(TMsgDlgType p_kKind) {
    switch (p_kKind) {
        case mtWarning: return TD_WARNING_ICON;
        case mtInformation:
        case mtCustom: return TD_INFORMATION_ICON;
        case mtConfirmation: return TD_QUESTION_ICON;
        case mtError: return TD_ERROR_ICON;
    }
    // Reached only by a value outside the enumeration.
    return TD_INFORMATION_ICON;
}

int TaskDialogCommonButtons(const TMsgDlgButtons& p_oButtons) {
    int iFlags = 0;
    if (p_oButtons.Contains(mbYes)) iFlags |= TDCBF_YES_BUTTON;
    if (p_oButtons.Contains(mbOK)) iFlags |= TDCBF_OK_BUTTON;
    if (p_oButtons.Contains(mbNo)) iFlags |= TDCBF_NO_BUTTON;
    if (p_oButtons.Contains(mbCancel)) iFlags |= TDCBF_CANCEL_BUTTON;
    if (p_oButtons.Contains(mbRetry)) iFlags |= TDCBF_RETRY_BUTTON;
    // Abort travels as Close and comes back as Abort: mbAbort gives flag 32, the sink answers
    // IDCLOSE (8), and DialogResultFromTaskDialogButton returns mrAbort (3).
    if (p_oButtons.Contains(mbAbort)) iFlags |= TDCBF_CLOSE_BUTTON;
    return iFlags;
}

int TaskDialogDefaultButton(int p_iCommonButtons) {
    // The table's order decides, not the size of the flag: flags 12 (No and Cancel) give IDNO.
    for (const TCommonButton& o : kCommonButtons)
        if ((p_iCommonButtons & o.m_iFlag) != 0) return o.m_iId;
    return IDOK;
}

int DialogResultFromTaskDialogButton(int p_iButtonId) {
    switch (p_iButtonId) {
        case IDCANCEL: return mrCancel;
        case IDRETRY: return mrRetry;
        case IDYES: return mrYes;
        case IDNO: return mrNo;
        case IDCLOSE: return mrAbort;
        default: return mrOk;
    }
}

bool IsVistaOrLater() { return true; }

int VistaMessageDlg(void* p_pOwner, WideStringView p_wsText, TMsgDlgType p_kKind,
                    const TMsgDlgButtons& p_oButtons, int p_iHelpContext) {
    return VistaMessageDlgEx(p_pOwner, u"", u"", p_wsText, p_kKind, p_oButtons, p_iHelpContext);
}

int VistaMessageDlg(void* p_pOwner, WideStringView p_wsText, TMsgDlgType p_kKind,
                    const TMsgDlgButtons& p_oButtons, const std::vector<TQVCustomButton>& p_aChoices,
                    int /*p_iHelpContext*/) {
    // Builds the request here because ShowVistaTaskDialog has no parameter for custom buttons.
    TQVTaskDialogRequest oRequest = MakeRequest(p_pOwner, u"", u"", TaskDialogCommonButtons(p_oButtons),
                                                TaskDialogIcon(p_kKind), p_wsText);
    // Added after MakeRequest, so the captions are not cut to the text limit.
    oRequest.m_aCustomButtons = p_aChoices;
    return ShowTaskDialogRequest(oRequest);
}

int VistaMessageDlgEx(void* p_pOwner, WideStringView p_wsTitle, WideStringView p_wsInstruction,
                      WideStringView p_wsText, TMsgDlgType p_kKind,
                      const TMsgDlgButtons& p_oButtons, int /*p_iHelpContext*/) {
    return ShowVistaTaskDialog(p_pOwner, p_wsTitle, p_wsInstruction,
                               TaskDialogCommonButtons(p_oButtons), TaskDialogIcon(p_kKind),
                               p_wsText);
}

// Takes flags and an icon that are already mapped, but still returns a dialog result and not the
// raw button identifier.
int ShowVistaTaskDialog(void* p_pParentWindow, WideStringView p_wsTitle,
                        WideStringView p_wsInstruction, int p_iCommonButtons, int p_iIcon,
                        WideStringView p_wsText) {
    return ShowTaskDialogRequest(
        MakeRequest(p_pParentWindow, p_wsTitle, p_wsInstruction, p_iCommonButtons, p_iIcon, p_wsText));
}

}  // namespace qv
