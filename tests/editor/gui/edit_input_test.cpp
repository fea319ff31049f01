// The editor control driven by keys and the mouse offscreen: typing and line edges, tab
// cells, indentation, selection by keys and double click, moving a word by dragging,
// the clipboard, read-only mode and auto-scrolling while dragging past the edge.
#include "QVEditObjects.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// One key press as the control receives it: key code, modifiers and the text the event carries.
// Shortcuts and cursor keys carry no text here.
struct Key {
    Qt::Key m_kKey;
    Qt::KeyboardModifiers m_kModifiers = Qt::NoModifier;
    QString m_sText;  // empty: none
};

// The key code is unknown on purpose of the event's text: the character can reach the document
// only through that text, so any UTF-16 unit can be sent without a matching key code.
Key Char(char16_t c) { return {Qt::Key_unknown, Qt::NoModifier, QString(QChar(c))}; }
Key Ctrl(Qt::Key k) { return {k, Qt::ControlModifier, {}}; }
Key Shift(Qt::Key k) { return {k, Qt::ShiftModifier, {}}; }
// Tab, Return and Backspace carry a control character as text, as real key events do. The control
// thus gets both a key code and a text for one press and must act on it once.
Key Plain(Qt::Key k) {
    switch (k) {
        case Qt::Key_Tab: return {k, Qt::NoModifier, QStringLiteral("\t")};
        case Qt::Key_Return: return {k, Qt::NoModifier, QStringLiteral("\r")};
        case Qt::Key_Backspace: return {k, Qt::NoModifier, QStringLiteral("\b")};
        default: return {k, Qt::NoModifier, {}};
    }
}

// sendEvent delivers synchronously, so the result can be checked on return, and it leaves
// ownership with the caller, which allows an event on the stack. Keys go to the control itself,
// while the mouse tests below address its viewport.
void Press(TQVEdit& p_oEdit, const Key& p_oKey) {
    QKeyEvent oEvent(QEvent::KeyPress, p_oKey.m_kKey, p_oKey.m_kModifiers, p_oKey.m_sText);
    QApplication::sendEvent(&p_oEdit, &oEvent);
}

// Each test gets a new control as a member, so text, undo tasks and modes do not carry over. The
// clipboard belongs to the application and does carry over; tests that paste set it first.
class Editor : public ::testing::Test {
protected:
    // The control is shown and pending events are handled before the test body, so that the layout
    // is settled when At and the scrolling test measure the viewport.
    void SetUp() override {
        m_oEdit.resize(500, 300);
        m_oEdit.show();
        m_oEdit.setFocus();
        QApplication::processEvents();
    }
    // The viewport pixel inside the cell of a display column and row.
    QPoint At(int p_iCol, int p_iRow) const {
        const int w = m_oEdit.Metrics().m_iAvgCharWidth;
        const int h = m_oEdit.Metrics().m_iLineHeight;
        // A quarter of a cell in and half a row down keeps the point off the cell borders. With
        // cells 8 wide and rows 16 high in an unscrolled view, column 5 of row 2 gives x = gutter
        // + 42 and y = 40. Scroll offsets are subtracted, so the answer holds only until the view
        // scrolls again.
        return {m_oEdit.GutterWidth() - m_oEdit.LeftmostXPixel() + p_iCol * w + w / 4,
                (p_iRow - m_oEdit.TopmostYRow()) * h + h / 2};
    }
    // Each end is column, then row, and the end column is exclusive: 1, 0, 2, 0 on "abc" selects
    // just "b".
    void SelectBlock(int sc, int sr, int ec, int er) {
        m_oEdit.SetSelectedBlock(sc, sr, ec, er);
        m_oEdit.DisplaySelectedBlock();
    }
    TQVEdit m_oEdit;
};

// The start and the expected cursor are display columns, so a position may lie inside a tab or
// past the line end. The keys are sent in order and together have to be undone by one Ctrl+Z.
struct KeyCase {
    const char16_t* m_wsText;
    int m_iCol, m_iRow;
    std::vector<Key> m_oKeys;
    const char16_t* m_wsAfter;
    int m_iAfterCol, m_iAfterRow;
    const char* m_sWhy;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.m_sWhy; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Keys : public Editor, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, EditTheTextThenCtrlZRestoresIt) {
    const KeyCase& c = GetParam();
    m_oEdit.SetText(c.m_wsText);
    m_oEdit.SetCursorPosition(c.m_iCol, c.m_iRow, true);
    for (const Key& k : c.m_oKeys) Press(m_oEdit, k);
    EXPECT_EQ(m_oEdit.Text(), c.m_wsAfter) << c.m_sWhy;
    EXPECT_EQ(m_oEdit.CursorColumn(), c.m_iAfterCol) << c.m_sWhy;
    EXPECT_EQ(m_oEdit.CursorRow(), c.m_iAfterRow) << c.m_sWhy;
    // Modified is expected exactly when the case changes the text. One side is made a string
    // because comparing two char16_t pointers would compare addresses, not contents.
    EXPECT_EQ(m_oEdit.Modified(), std::u16string(c.m_wsText) != c.m_wsAfter) << c.m_sWhy;
    // In the cases that change nothing there is no step to undo, and the same check then shows
    // that Ctrl+Z leaves the text alone.
    Press(m_oEdit, Ctrl(Qt::Key_Z));
    EXPECT_EQ(m_oEdit.Text(), c.m_wsText) << c.m_sWhy << " (after Ctrl+Z)";
}

// Three Rights in "ab\tc" stop at column 3, inside the tab's cells 2 to 7, so typing x turns cell
// 2 into one space and gives "ab x\tc". Shift+Down twice from row 1 ends the block at column 0 of
// row 3, so Tab and Shift+Tab touch rows 1 and 2 only. Ctrl+Left twice from the end of "select x"
// stops at 7 and then at 0, where Delete takes the s.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(
        KeyCase{u"ab", 5, 0, {Char(u'x')}, u"ab   x", 6, 0, "typing 3 columns past the end of ab"},
        KeyCase{u"ab", 2, 0, {Plain(Qt::Key_Right), Plain(Qt::Key_Right), Char(u'x'), Char(u'y')}, u"ab  xy", 6, 0, "Right past the end, then a run of typing"},
        KeyCase{u"ab\tc", 5, 0, {Char(u'x')}, u"ab   x\tc", 6, 0, "typing inside a tab's cells"},
        KeyCase{u"ab\tc", 0, 0, {Plain(Qt::Key_Right), Plain(Qt::Key_Right), Plain(Qt::Key_Right), Char(u'x')}, u"ab x\tc", 4, 0, "Right walks into the tab's cells"},
        KeyCase{u"abc", 1, 0, {Plain(Qt::Key_Tab)}, u"a\tbc", 8, 0, "Tab without a block is typed"},
        KeyCase{u"abcd", 2, 0, {Plain(Qt::Key_Return)}, u"ab\r\ncd", 0, 1, "Enter splits the line"},
        KeyCase{u"ab\r\ncd", 0, 0, {Plain(Qt::Key_End), Plain(Qt::Key_Delete)}, u"abcd", 2, 0, "Delete at the line end joins the next line"},
        KeyCase{u"ab\r\ncd", 0, 1, {Plain(Qt::Key_Backspace)}, u"abcd", 2, 0, "Backspace at column 0 joins the previous line"},
        KeyCase{u"ab\r\ncd", 0, 0, {Plain(Qt::Key_Backspace)}, u"ab\r\ncd", 0, 0, "Backspace at the very start changes nothing"},
        KeyCase{u"ab\r\ncd", 2, 1, {Plain(Qt::Key_Delete)}, u"ab\r\ncd", 2, 1, "Delete at the end of the text changes nothing"},
        KeyCase{u"abcdef", 2, 0, {Shift(Qt::Key_Right), Shift(Qt::Key_Right), Shift(Qt::Key_Right), Plain(Qt::Key_Delete)}, u"abf", 2, 0, "Shift+Right three times selects three characters; Delete removes them"},
        KeyCase{u"select x", 8, 0, {Ctrl(Qt::Key_Left), Ctrl(Qt::Key_Left), Plain(Qt::Key_Delete)}, u"elect x", 0, 0, "word moves"},
        KeyCase{u"a\r\nb\r\nc\r\nd", 0, 1, {Shift(Qt::Key_Down), Shift(Qt::Key_Down), Plain(Qt::Key_Tab)}, u"a\r\n\tb\r\n\tc\r\nd", 0, 3, "Tab indents the rows inside the block"},
        KeyCase{u"a\r\n\tb\r\n  c\r\nd", 0, 1, {Shift(Qt::Key_Down), Shift(Qt::Key_Down), {Qt::Key_Backtab, Qt::ShiftModifier, {}}}, u"a\r\nb\r\nc\r\nd", 0, 3, "Shift+Tab unindents them"},
        KeyCase{u"abc", 0, 0, {Plain(Qt::Key_Insert), Char(u'x'), Char(u'y')}, u"xyc", 2, 0, "Insert toggles overwrite"}));

TEST_F(Editor, NoDebugOutputWhileTyping) {
    // The message handler is a plain function pointer, so the lambda can capture nothing and has
    // to count in a static. It is reset by assignment because the initializer runs just once per
    // process, even if the test is repeated.
    static int s_iMessages = 0;
    s_iMessages = 0;
    const QtMessageHandler pOld = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {
        ++s_iMessages;
    });
    m_oEdit.SetText(u"ab\tcdefghijklmnopqrstuvwxyz");
    for (char16_t c : std::u16string(u"select 1")) Press(m_oEdit, Char(c));
    // The previous handler goes back before the check, so later messages are neither counted nor
    // swallowed.
    qInstallMessageHandler(pOld);
    EXPECT_EQ(s_iMessages, 0);
}

TEST_F(Editor, UndoWithNothingToUndoLeavesModifiedFalse) {
    m_oEdit.SetText(u"abc");
    Press(m_oEdit, Ctrl(Qt::Key_Z));
    EXPECT_FALSE(m_oEdit.Modified());
    // A real edit after the empty undo shows that Modified was false for want of a change and can
    // still be set.
    Press(m_oEdit, Char(u'x'));
    EXPECT_TRUE(m_oEdit.Modified());
}

TEST_F(Editor, DoubleClickSelectsTheWord) {
    m_oEdit.SetText(u"select name from sysobjects");
    // Column 9 is inside "name", which covers columns 7 to 10, so the selection has to grow in
    // both directions from the click.
    QTest::mouseDClick(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier, At(9, 0));
    EXPECT_TRUE(m_oEdit.IsTextSelected());
    EXPECT_EQ(m_oEdit.SelText(), u"name");
    Press(m_oEdit, Ctrl(Qt::Key_C));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("name"));
}

TEST_F(Editor, CtrlCCopiesRowsWithThePlatformLineBreaks) {
    m_oEdit.SetText(u"a\r\nb");
    Press(m_oEdit, Ctrl(Qt::Key_A));
    // The text has no final line break, but the selection made by Ctrl+A reaches past the last row
    // and so includes one.
    EXPECT_EQ(m_oEdit.SelText(), u"a\r\nb\r\n");
    Press(m_oEdit, Ctrl(Qt::Key_C));
    // Rows are separated by CR LF in the document and by a bare LF in the clipboard text expected
    // here.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a\nb\n"));
}

TEST_F(Editor, DraggingAWordToTheLineEndMovesItAndOneUndoRestores) {
    m_oEdit.SetText(u"abc def ghi\r\nxyz");
    QTest::mouseDClick(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier, At(5, 0));
    ASSERT_EQ(m_oEdit.SelText(), u"def");
    // The press falls inside the block just selected, which starts a move of that block instead of
    // a new selection. The test stops here if it did not, since the mouse moves would then only
    // select text.
    QTest::mousePress(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier, At(5, 0));
    ASSERT_TRUE(m_oEdit.IsBlockDragging());
    QTest::mouseMove(m_oEdit.viewport(), At(8, 0));
    QTest::mouseMove(m_oEdit.viewport(), At(11, 0));
    QTest::mouseRelease(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier, At(11, 0));
    // The drop column 11 counts from before the move. Taking "def" out shortens the line to 8
    // characters, and the word is put back at its end.
    EXPECT_EQ(m_oEdit.Text(), u"abc  ghidef\r\nxyz");
    EXPECT_EQ(m_oEdit.SelText(), u"def");
    Press(m_oEdit, Ctrl(Qt::Key_Z));
    EXPECT_EQ(m_oEdit.Text(), u"abc def ghi\r\nxyz");
}

TEST_F(Editor, AClickInsideTheBlockWithoutDraggingOnlyHidesIt) {
    m_oEdit.SetText(u"abc def");
    SelectBlock(4, 0, 7, 0);
    // Press and release at one point without a move between them: the press lands in the block as
    // a drag would, but the release must not move any text.
    QTest::mouseClick(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier, At(5, 0));
    EXPECT_FALSE(m_oEdit.IsTextSelected());
    EXPECT_EQ(m_oEdit.Text(), u"abc def");
}

TEST_F(Editor, PasteOverASelectionAndUndo) {
    m_oEdit.SetText(u"select name from t");
    // The clipboard text has a bare LF, which the paste has to turn into the document's CR LF.
    QApplication::clipboard()->setText(QStringLiteral("id,\n  code"));
    SelectBlock(7, 0, 11, 0);
    Press(m_oEdit, Ctrl(Qt::Key_V));
    EXPECT_EQ(m_oEdit.Text(), u"select id,\r\n  code from t");
    EXPECT_FALSE(m_oEdit.IsTextSelected());
    Press(m_oEdit, Ctrl(Qt::Key_Z));
    EXPECT_EQ(m_oEdit.Text(), u"select name from t");
    EXPECT_EQ(m_oEdit.SelText(), u"name");
    // A character above U+00FF cannot be typed but survives a paste.
    QApplication::clipboard()->setText(QStringLiteral("\u0416"));
    // The undo brought the selection of "name" back. Without clearing it, the paste below would
    // replace that word instead of inserting at column 0.
    m_oEdit.ClearSelection();
    m_oEdit.SetCursorPosition(0, 0, true);
    Press(m_oEdit, Char(u'\u0416'));
    EXPECT_EQ(m_oEdit.Text(), u"select name from t");
    Press(m_oEdit, Ctrl(Qt::Key_V));
    EXPECT_EQ(m_oEdit.Text(), u"\u0416select name from t");
}

TEST_F(Editor, CutWithoutASelectionChangesNothing) {
    m_oEdit.SetText(u"abc");
    Press(m_oEdit, Ctrl(Qt::Key_X));
    EXPECT_EQ(m_oEdit.Text(), u"abc");
    EXPECT_FALSE(m_oEdit.Modified());
    // The same key with a block present, to show that the first Ctrl+X did nothing because the
    // selection was missing.
    SelectBlock(1, 0, 2, 0);
    Press(m_oEdit, Ctrl(Qt::Key_X));
    EXPECT_EQ(m_oEdit.Text(), u"ac");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("b"));
}

TEST_F(Editor, ReadOnlyRefusesEveryEdit) {
    m_oEdit.SetText(u"select a\r\nfrom b");
    m_oEdit.SetReadOnly(true);
    // Gives the paste entries something to insert; with an empty clipboard they would pass even if
    // pasting were allowed.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    const std::vector<std::pair<std::vector<Key>, const char*>> aEdits = {
        {{Char(u'x')}, "typing"},
        {{Plain(Qt::Key_Return)}, "Enter"},
        {{Plain(Qt::Key_Backspace)}, "Backspace"},
        {{Plain(Qt::Key_Delete)}, "Delete"},
        {{Ctrl(Qt::Key_V)}, "Ctrl+V"},
        {{Shift(Qt::Key_Insert)}, "Shift+Insert"},
        {{Ctrl(Qt::Key_A), Ctrl(Qt::Key_X)}, "Ctrl+X"},
        {{Ctrl(Qt::Key_A), Shift(Qt::Key_Delete)}, "Shift+Delete"},
        {{Ctrl(Qt::Key_A), Plain(Qt::Key_Tab)}, "Tab on a block"},
        {{Ctrl(Qt::Key_A), Char(u'x')}, "typing over a block"},
        {{Ctrl(Qt::Key_Z)}, "Ctrl+Z"},
    };
    for (const auto& [oKeys, sWhy] : aEdits) {
        // Column 3 of row 1 has characters on both sides, so Backspace, Delete and typing would
        // each change the text here if they were not refused.
        m_oEdit.SetCursorPosition(3, 1, true);
        for (const Key& k : oKeys) Press(m_oEdit, k);
        EXPECT_EQ(m_oEdit.Text(), u"select a\r\nfrom b") << sWhy;
        EXPECT_FALSE(m_oEdit.Modified()) << sWhy;
    }
    // The menu is a second way to the same command and does not pass through the key handling. A
    // disabled action ignores trigger, so the check holds whether the entry is disabled or refuses
    // when run.
    QMenu* pMenu = m_oEdit.BuiltInPopupMenu();
    m_oEdit.ClearSelection();
    for (QAction* pAction : pMenu->actions())
        if (pAction->objectName() == QLatin1String("Paste")) pAction->trigger();
    EXPECT_EQ(m_oEdit.Text(), u"select a\r\nfrom b") << "the menu's Paste";
    // Copying, selecting and moving still work; a press inside the selection starts a new one.
    Press(m_oEdit, Ctrl(Qt::Key_A));
    Press(m_oEdit, Ctrl(Qt::Key_C));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("select a\nfrom b\n"));
    // In an editable control a press inside the block begins a block move. Read-only text cannot
    // be moved, so the same press drops the selection and starts selecting afresh.
    QTest::mousePress(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier, At(2, 0));
    EXPECT_TRUE(m_oEdit.IsDragSelecting());
    EXPECT_FALSE(m_oEdit.IsTextSelected());
    QTest::mouseRelease(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier, At(2, 0));
}

TEST_F(Editor, DraggingPastTheBottomEdgeScrollsAndExtendsTheSelection) {
    std::u16string wsText;
    for (int i = 0; i < 200; ++i) wsText += u"line\r\n";
    m_oEdit.SetText(wsText);
    const QPoint oStart = At(1, 2);
    QTest::mousePress(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier, oStart);
    // Only one move is sent, to 40 pixels below the view, which is beyond the 30 that select the
    // faster step. Scrolling from then on has to come from the timer.
    QTest::mouseMove(m_oEdit.viewport(), QPoint(oStart.x(), m_oEdit.viewport()->height() + 40));
    // The timer goes on scrolling (two rows a step when more than 30 pixels out) while the
    // mouse stays below the view; waited for, as a loaded machine may step slowly.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_oEdit.TopmostYRow() > 4; }, 20000))
        << "scrolled to row " << m_oEdit.TopmostYRow() << " and stopped";
    // Taken before the release, so that the last check can tell whether the release itself moved
    // the view.
    const int iTop = m_oEdit.TopmostYRow();
    QTest::mouseRelease(m_oEdit.viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(oStart.x(), m_oEdit.viewport()->height() + 40));
    EXPECT_TRUE(m_oEdit.IsTextSelected());
    // The press was on row 2 of an unscrolled view. A block end beyond row 2 + iTop shows that the
    // selection followed the scrolling and did not stay where the pointer first left the view.
    EXPECT_GT(m_oEdit.Document().BlockEndRow(), 2 + iTop);
    // Waiting a while and finding the view where it was passed on a loaded machine while the
    // timer still ran: the timer itself must be stopped.
    EXPECT_FALSE(m_oEdit.AutoScrollTimerActive()) << "the timer stops with the release";
    EXPECT_EQ(m_oEdit.TopmostYRow(), iTop);
}

}  // namespace
}  // namespace qv
