// Message boxes through the installed sink, and the console sink.
#include "VistaHelper.h"

#include <iostream>

namespace qv {

namespace {

IQVMessageBoxSink* g_pSink = nullptr;

WideString Cut(WideStringView p_ws) { return WideString(p_ws.substr(0, kTaskDialogTextMax)); }

const char* KindCaption(int p_iIcon) {
    switch (p_iIcon) {
        case TD_INFORMATION_ICON: return "Information";
        case TD_WARNING_ICON: return "Warning";
        case TD_ERROR_ICON: return "Error";
        case TD_QUESTION_ICON: return "Confirmation";
        default: return "Message";
    }
}

const char* ButtonCaption(int p_iButtonId) {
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
constexpr TCommonButton kCommonButtons[] = {
    {TDCBF_OK_BUTTON, IDOK},         {TDCBF_YES_BUTTON, IDYES},
    {TDCBF_NO_BUTTON, IDNO},         {TDCBF_CANCEL_BUTTON, IDCANCEL},
    {TDCBF_RETRY_BUTTON, IDRETRY},   {TDCBF_CLOSE_BUTTON, IDCLOSE},
};

}  // namespace

void SetMessageBoxSink(IQVMessageBoxSink* p_pSink) { g_pSink = p_pSink; }

IQVMessageBoxSink& GetMessageBoxSink() {
    static TQVConsoleMessageBoxSink oConsole;
    return g_pSink != nullptr ? *g_pSink : oConsole;
}

TQVConsoleMessageBoxSink::TQVConsoleMessageBoxSink() : m_pOut(&std::cerr) {}

int TQVConsoleMessageBoxSink::ShowTaskDialog(const TQVTaskDialogRequest& p_oRequest) {
    int iAnswer = TaskDialogDefaultButton(p_oRequest.m_iCommonButtons);
    if (!m_oAnswers.empty()) {
        iAnswer = m_oAnswers.front();
        m_oAnswers.pop_front();
    }
    std::ostream& oOut = *m_pOut;
    oOut << KindCaption(p_oRequest.m_iIcon) << ':';
    if (!p_oRequest.m_wsTitle.empty()) oOut << " [" << WideToUtf8(p_oRequest.m_wsTitle) << ']';
    oOut << '\n';
    if (!p_oRequest.m_wsInstruction.empty()) oOut << WideToUtf8(p_oRequest.m_wsInstruction) << '\n';
    oOut << WideToUtf8(p_oRequest.m_wsText) << '\n';
    oOut << "Buttons:";
    bool bAny = false;
    for (const TCommonButton& o : kCommonButtons) {
        if ((p_oRequest.m_iCommonButtons & o.m_iFlag) == 0) continue;
        oOut << ' ' << ButtonCaption(o.m_iId);
        bAny = true;
    }
    if (!bAny) oOut << ' ' << ButtonCaption(IDOK);
    oOut << "; answered " << ButtonCaption(iAnswer) << '\n';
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
    return TD_INFORMATION_ICON;
}

int TaskDialogCommonButtons(const TMsgDlgButtons& p_oButtons) {
    int iFlags = 0;
    if (p_oButtons.Contains(mbYes)) iFlags |= TDCBF_YES_BUTTON;
    if (p_oButtons.Contains(mbOK)) iFlags |= TDCBF_OK_BUTTON;
    if (p_oButtons.Contains(mbNo)) iFlags |= TDCBF_NO_BUTTON;
    if (p_oButtons.Contains(mbCancel)) iFlags |= TDCBF_CANCEL_BUTTON;
    if (p_oButtons.Contains(mbRetry)) iFlags |= TDCBF_RETRY_BUTTON;
    if (p_oButtons.Contains(mbAbort)) iFlags |= TDCBF_CLOSE_BUTTON;
    return iFlags;
}

int TaskDialogDefaultButton(int p_iCommonButtons) {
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

int VistaMessageDlgEx(void* p_pOwner, WideStringView p_wsTitle, WideStringView p_wsInstruction,
                      WideStringView p_wsText, TMsgDlgType p_kKind,
                      const TMsgDlgButtons& p_oButtons, int /*p_iHelpContext*/) {
    return ShowVistaTaskDialog(p_pOwner, p_wsTitle, p_wsInstruction,
                               TaskDialogCommonButtons(p_oButtons), TaskDialogIcon(p_kKind),
                               p_wsText);
}

int ShowVistaTaskDialog(void* p_pParentWindow, WideStringView p_wsTitle,
                        WideStringView p_wsInstruction, int p_iCommonButtons, int p_iIcon,
                        WideStringView p_wsText) {
    TQVTaskDialogRequest oRequest;
    oRequest.m_pParentWindow = p_pParentWindow;
    oRequest.m_wsTitle = Cut(p_wsTitle);
    oRequest.m_wsInstruction = Cut(p_wsInstruction);
    oRequest.m_wsText = Cut(p_wsText);
    oRequest.m_iCommonButtons = p_iCommonButtons;
    oRequest.m_iIcon = p_iIcon;
    const int iPressed = GetMessageBoxSink().ShowTaskDialog(oRequest);
    return iPressed == 0 ? mrNone : DialogResultFromTaskDialogButton(iPressed);
}

}  // namespace qv
