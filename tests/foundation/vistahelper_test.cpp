// Message boxes: kind and buttons to a task dialog, the pressed button back to a result,
// text limits, and the console sink's output and answers.
#include "VistaHelper.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qv {
namespace {

// Remembers the last request and answers with a fixed button.
class TRecordingSink : public IQVMessageBoxSink {
public:
    // The answer is an ID* value as the dialog would return it; turning it into an mr* result is
    // left to the code under test.
    explicit TRecordingSink(int p_iAnswer) : m_iAnswer(p_iAnswer) {}
    int ShowTaskDialog(const TQVTaskDialogRequest& p_oRequest) override {
        // Kept as a copy, so a test can look at the request after the message call has returned.
        m_oLast = p_oRequest;
        return m_iAnswer;
    }
    TQVTaskDialogRequest m_oLast;
    int m_iAnswer;
};

class MessageBoxTest : public ::testing::Test {
protected:
    // The tests register the address of a sink that lives on their own stack. Clearing it here
    // keeps a later message from reaching a sink that no longer exists.
    void TearDown() override { SetMessageBoxSink(nullptr); }
};

// The first three fields are the input of a case and the next three what must come out: two on the
// way to the sink, one on the way back to the caller.
struct TDialogCase {
    TMsgDlgType m_kKind;
    TMsgDlgButtons m_oButtons;
    int m_iPressed;        // what the person presses (ID* value)
    int m_iIcon;           // expected icon
    int m_iCommonButtons;  // expected TDCBF_* flags
    int m_iResult;         // expected dialog result
    const char* m_sWhy;
};

// Deriving from the fixture gives each parameter case the same TearDown, so no case leaves its
// sink to the next.
class MessageBoxMappingTest : public MessageBoxTest,
                              public ::testing::WithParamInterface<TDialogCase> {};

// One call checks both directions: the sink records the icon and buttons it was asked for, and its
// fixed answer comes back as the dialog result.
TEST_P(MessageBoxMappingTest, MapsKindButtonsAndPressedButton) {
    const TDialogCase& oCase = GetParam();
    TRecordingSink oSink(oCase.m_iPressed);
    SetMessageBoxSink(&oSink);
    EXPECT_EQ(VistaMessageDlg(nullptr, u"text", oCase.m_kKind, oCase.m_oButtons, 0),
              oCase.m_iResult)
        << oCase.m_sWhy;
    EXPECT_EQ(oSink.m_oLast.m_iIcon, oCase.m_iIcon) << oCase.m_sWhy;
    EXPECT_EQ(oSink.m_oLast.m_iCommonButtons, oCase.m_iCommonButtons) << oCase.m_sWhy;
}

// The button flags add up: OK 1, Yes 2, No 4, Cancel 8, Retry 16, Close 32. OK with Cancel gives 1
// + 8 = 9, Yes, No and Cancel give 2 + 4 + 8 = 14, and Abort with Retry gives 32 + 16 = 48,
// because Abort borrows the Close button. Buttons without a flag of their own add nothing, so Help
// and Ignore give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxMappingTest,
    ::testing::Values(
        TDialogCase{mtWarning, {mbOK, mbCancel}, IDCANCEL, 84, 9, mrCancel, "warning with OK and Cancel, Cancel pressed"},
        TDialogCase{mtConfirmation, {mbYes, mbNo, mbCancel}, IDYES, 99, 14, mrYes, "Yes"},
        TDialogCase{mtConfirmation, {mbYes, mbNo, mbCancel}, IDNO, 99, 14, mrNo, "No"},
        TDialogCase{mtError, {mbAbort, mbRetry}, IDCLOSE, 98, 48, mrAbort, "Abort is shown as Close, which answers as abort"},
        TDialogCase{mtError, {mbAbort, mbRetry}, IDRETRY, 98, 48, mrRetry, "Retry"},
        TDialogCase{mtInformation, {mbHelp, mbIgnore}, IDOK, 81, 0, mrOk, "Help and Ignore are not shown; the dialog's own OK answers 1"},
        TDialogCase{mtCustom, {mbYes, mbOK, mbAll, mbNoToAll, mbYesToAll, mbClose}, IDOK, 81, 3, mrOk, "Yes and OK together; the other buttons are not shown"},
        TDialogCase{mtWarning, {mbOK}, 0, 84, 1, mrNone, "a sink that could show nothing gives 0"}));

TEST_F(MessageBoxTest, TextsAreCutAndTheOwnerPassedOn) {
    TRecordingSink oSink(IDOK);
    SetMessageBoxSink(&oSink);
    // Only the address matters: the owner is handed through as a pointer and compared, so a local
    // int will do.
    int iOwner = 0;
    // 5000 characters are above the limit of 4095, and the same text serves as title and as
    // message, so both cuts are seen in one call.
    const WideString wsLong(5000, u'x');
    VistaMessageDlgEx(&iOwner, wsLong, u"instruction", wsLong, mtInformation, {mbOK}, 17);
    EXPECT_EQ(oSink.m_oLast.m_wsTitle.size(), 4095u);
    EXPECT_EQ(oSink.m_oLast.m_wsText.size(), 4095u);
    EXPECT_EQ(oSink.m_oLast.m_wsInstruction, u"instruction");
    EXPECT_EQ(oSink.m_oLast.m_pParentWindow, &iOwner);

    // The recorder still holds the long title and the instruction of the call before, so the empty
    // texts show that this overload sets both to nothing.
    VistaMessageDlg(nullptr, u"plain", mtInformation, {mbOK}, 0);
    EXPECT_EQ(oSink.m_oLast.m_wsTitle, u"");
    EXPECT_EQ(oSink.m_oLast.m_wsInstruction, u"");
}

TEST_F(MessageBoxTest, ConsoleSinkWritesTheMessageAndAnswersWithoutAPerson) {
    std::ostringstream oOut;
    TQVConsoleMessageBoxSink oSink(oOut, "qvksva");
    SetMessageBoxSink(&oSink);
    EXPECT_EQ(VistaMessageDlgEx(nullptr, u"Title", u"Save changes?", u"The file \u00e9 changed.",
                                mtConfirmation, {mbYes, mbNo, mbCancel}, 0),
              mrYes)
        << "the default button of Yes, No and Cancel is Yes";
    EXPECT_EQ(oOut.str(), "qvksva: question: Save changes? The file \u00e9 changed. (answered Yes)\n")
        << "one line, the title left out, the answer the run took";

    // Scripted answers are used in the order they were added, one per box. The first two boxes
    // take Cancel and No; the third finds none left.
    oSink.AddScriptedAnswer(IDCANCEL);
    oSink.AddScriptedAnswer(IDNO);
    EXPECT_EQ(VistaMessageDlg(nullptr, u"a", mtWarning, {mbYes, mbNo, mbCancel}, 0), mrCancel);
    EXPECT_EQ(VistaMessageDlg(nullptr, u"b", mtWarning, {mbYes, mbNo, mbCancel}, 0), mrNo);
    EXPECT_EQ(VistaMessageDlg(nullptr, u"c", mtWarning, {mbCancel, mbRetry}, 0), mrCancel)
        << "scripted answers used up: the default again";
    // Empties the stream, so the comparison below sees just the four boxes that follow.
    oOut.str("");
    // Help has no button in the dialog, which leaves no button at all: the answer is OK, and the
    // line gets no "(answered ...)" part.
    EXPECT_EQ(VistaMessageDlg(nullptr, u"d", mtError, {mbHelp}, 0), mrOk);
    // Two line breaks and the two blanks after them, six characters in all, come out as a single
    // blank.
    EXPECT_EQ(VistaMessageDlg(nullptr, u"Cannot open file \"a.sql\".\r\n\r\n  Details follow", mtError, {mbOK}, 0),
              mrOk);
    // With an empty text the line ends after the instruction, with no blank behind it.
    EXPECT_EQ(VistaMessageDlgEx(nullptr, u"Wait", u"Click OK to continue", u"", mtInformation, {mbOK}, 0), mrOk);
    // Help is dropped, but OK and Cancel remain. That is a choice, so the answer is written out.
    EXPECT_EQ(VistaMessageDlg(nullptr, u"Transform may fail", mtWarning, {mbOK, mbCancel, mbHelp}, 0), mrOk);
    EXPECT_EQ(oOut.str(),
              "qvksva: error: d\n"
              "qvksva: error: Cannot open file \"a.sql\". Details follow\n"
              "qvksva: note: Click OK to continue\n"
              "qvksva: warning: Transform may fail (answered OK)\n")
        << "a lone OK button is no choice; line breaks become one blank";
}

// A choice of the caller's own: the sink sees its caption, pressing it answers its own
// identifier (not the OK the other unknown identifiers map to), and a box without a person
// never takes it by default.
TEST_F(MessageBoxTest, ACustomChoiceAnswersItsOwnIdentifierAndIsNeverTheDefault) {
    // A custom choice pairs an identifier of the caller's with the caption to show.
    const std::vector<TQVCustomButton> aChoices = {{c_iFirstCustomButtonId, u"Script Partially"}};
    TRecordingSink oRecorder(c_iFirstCustomButtonId);
    SetMessageBoxSink(&oRecorder);
    EXPECT_EQ(VistaMessageDlg(nullptr, u"q", mtConfirmation, {mbOK, mbCancel}, aChoices, 0), c_iFirstCustomButtonId);
    ASSERT_EQ(oRecorder.m_oLast.m_aCustomButtons.size(), 1u);
    EXPECT_EQ(oRecorder.m_oLast.m_aCustomButtons[0].m_wsCaption, u"Script Partially");
    // The custom choice travels in its own list and must not disturb the flags of the standard
    // buttons.
    EXPECT_EQ(oRecorder.m_oLast.m_iCommonButtons, TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON);

    std::ostringstream oOut;
    TQVConsoleMessageBoxSink oConsole(oOut, "qvksva");
    SetMessageBoxSink(&oConsole);
    EXPECT_EQ(VistaMessageDlg(nullptr, u"Another login?", mtConfirmation, {mbOK, mbCancel}, aChoices, 0), mrOk);
    // A scripted answer may name a custom choice; the output line then shows its caption in place
    // of a standard button name.
    oConsole.AddScriptedAnswer(c_iFirstCustomButtonId);
    EXPECT_EQ(VistaMessageDlg(nullptr, u"Another login?", mtConfirmation, {mbOK, mbCancel}, aChoices, 0),
              c_iFirstCustomButtonId);
    EXPECT_EQ(VistaMessageDlg(nullptr, u"Only this?", mtConfirmation, {}, aChoices, 0), mrOk)
        << "a lone custom choice is not the default either: the dialog's own OK";
    EXPECT_EQ(oOut.str(),
              "qvksva: question: Another login? (answered OK)\n"
              "qvksva: question: Another login? (answered Script Partially)\n"
              "qvksva: question: Only this?\n");
}

// In each row the lowest flag wins: No (4) before Cancel (8), Retry (16) before Close (32), OK (1)
// before Yes (2). No flags at all means OK, the button the dialog shows by itself.
TEST(MessageBoxDefaultsTest, DefaultButtonFollowsTheTaskDialogOrder) {
    EXPECT_EQ(TaskDialogDefaultButton(0), IDOK);
    EXPECT_EQ(TaskDialogDefaultButton(TDCBF_CANCEL_BUTTON | TDCBF_NO_BUTTON), IDNO);
    EXPECT_EQ(TaskDialogDefaultButton(TDCBF_CLOSE_BUTTON | TDCBF_RETRY_BUTTON), IDRETRY);
    EXPECT_EQ(TaskDialogDefaultButton(TDCBF_OK_BUTTON | TDCBF_YES_BUTTON), IDOK);
}

}  // namespace
}  // namespace qv
