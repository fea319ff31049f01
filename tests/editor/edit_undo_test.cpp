// Edit operations on the document and the undo tasks they record: what each edit leaves,
// what one undo restores, how tasks extend and chain, and the task descriptions.
#include "QVEditDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv {
namespace {

// Sends one TypeChar call per UTF-16 unit and drops the result, so a refused character would show
// only as a difference in the text. Consecutive calls with no cursor move between them grow a
// single undo task, which the cases below rely on.
void Type(TQVEditDocument& p_oDoc, const std::u16string& p_wsText) {
    for (char16_t c : p_wsText) p_oDoc.TypeChar(c);
}

// Returns the row that the document reports for the undone step. The -1 start keeps a call that
// sets no row from passing for row 0, a value that two tests expect.
int Undo(TQVEditDocument& p_oDoc) {
    int iRow = -1;
    p_oDoc.Undo(iRow);
    return iRow;
}

// Columns here are display columns, with a tab filling cells up to the next multiple of 8: in
// "ab\tc" the tab covers cells 2 to 7 and c stands at 8. The start may lie past the line end or
// below the last row, since padding out to it is part of what is tested.
struct EditCase {
    const char16_t* m_wsText;
    int m_iCol, m_iRow;  // cursor display column and row
    std::function<void(TQVEditDocument&)> m_fEdit;
    const char16_t* m_wsAfter;
    int m_iAfterCol, m_iAfterRow;
    const char* m_sWhy;
};

// GoogleTest finds this overload by the argument's namespace and names the case by its reason;
// otherwise it would dump the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.m_sWhy; }

class Edit : public ::testing::TestWithParam<EditCase> {};

// Each edit leaves the text and cursor shown, and one undo gives the original text back.
TEST_P(Edit, ChangesTheTextAndOneUndoRestoresIt) {
    const EditCase& c = GetParam();
    TQVEditDocument oDoc;
    oDoc.SetText(c.m_wsText);
    // The cursor is placed before the edit, at a spot that may hold no text yet. Any filler or
    // rows needed to reach it are added by the edit, so the undo below has to take them away too.
    oDoc.MoveCursorToDisplayCol(c.m_iCol, c.m_iRow);
    c.m_fEdit(oDoc);
    EXPECT_EQ(oDoc.GetText(), c.m_wsAfter) << c.m_sWhy;
    EXPECT_EQ(oDoc.CursorColumn(), c.m_iAfterCol) << c.m_sWhy;
    EXPECT_EQ(oDoc.CursorRow(), c.m_iAfterRow) << c.m_sWhy;
    // Exactly one undo, however many calls m_fEdit made. A case with several keys therefore passes
    // only if they extend one task or are chained together.
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), c.m_wsText) << c.m_sWhy << " (after undo)";
}

// The closure owns a copy of the text because it runs later, when the parameterized test calls it,
// and not while the case list is built.
auto Typing(const char16_t* p_ws) {
    return [ws = std::u16string(p_ws)](TQVEditDocument& d) { Type(d, ws); };
}
// Turns a document operation without arguments into an edit that runs n times. The count and the
// member pointer are captured by value, as both parameters are gone by the time the closure runs.
// The bool results are ignored; the refusing calls have their own test below.
auto Repeat(int n, bool (TQVEditDocument::*p_fOp)()) {
    return [=](TQVEditDocument& d) {
        for (int i = 0; i < n; ++i) (d.*p_fOp)();
    };
}

// Two cases traced. Typing x at column 5 of "ab\tc" lands inside the tab, so cells 2, 3 and 4
// become three spaces, x follows, and the tab stays behind it: "ab   x\tc". Delete at column 3 of
// "a\tb" keeps cells 1 and 2 as spaces and drops the tab, so b moves from column 8 to column 3.
// Enter past the line end differs from typing there: no padding is left on the old line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Edit,
    ::testing::Values(
        EditCase{u"ab", 5, 0, Typing(u"x"), u"ab   x", 6, 0, "typing past the line end pads with spaces"},
        EditCase{u"ab\tc", 5, 0, Typing(u"x"), u"ab   x\tc", 6, 0, "typing inside a tab's cells"},
        EditCase{u"ab\tc", 2, 0, Typing(u"\t"), u"ab\t\tc", 8, 0, "a typed tab moves past itself"},
        EditCase{u"a", 0, 3, Typing(u"x"), u"a\r\n\r\n\r\nx", 1, 3, "typing below the last line adds rows"},
        EditCase{u"", 2, 0, Typing(u"x"), u"  x", 3, 0, "typing into an empty text"},
        EditCase{u"abc", 1, 0, Typing(u"xy"), u"axybc", 3, 0, "a typing run"},
        EditCase{u"abc", 1, 0, [](TQVEditDocument& d) { d.SetOverwriteMode(true); Type(d, u"xyz"); }, u"axyz", 4, 0,
                 "overwrite replaces, then appends at the end"},
        EditCase{u"ab\r\ncd", 2, 0, Repeat(1, &TQVEditDocument::DeleteAtCursor), u"abcd", 2, 0,
                 "Delete at the line end joins the next line"},
        EditCase{u"ab\r\ncd", 4, 0, Repeat(1, &TQVEditDocument::DeleteAtCursor), u"ab  cd", 4, 0,
                 "Delete past the line end pads, then joins"},
        EditCase{u"abcd", 1, 0, Repeat(2, &TQVEditDocument::DeleteAtCursor), u"ad", 1, 0, "Delete twice"},
        EditCase{u"a\tb", 3, 0, Repeat(1, &TQVEditDocument::DeleteAtCursor), u"a  b", 3, 0,
                 "Delete inside a tab keeps the cells before the cursor"},
        EditCase{u"ab\r\ncd", 0, 1, Repeat(1, &TQVEditDocument::Backspace), u"abcd", 2, 0,
                 "Backspace at column 0 joins the previous line"},
        EditCase{u"abc", 3, 0, Repeat(2, &TQVEditDocument::Backspace), u"a", 1, 0, "Backspace twice"},
        EditCase{u"a\tb", 8, 0, Repeat(1, &TQVEditDocument::Backspace), u"ab", 1, 0, "Backspace over a tab"},
        EditCase{u"abcd", 2, 0, Repeat(1, &TQVEditDocument::InsertLineBreak), u"ab\r\ncd", 0, 1, "Enter splits"},
        EditCase{u"ab", 5, 0, Repeat(1, &TQVEditDocument::InsertLineBreak), u"ab\r\n", 0, 1,
                 "Enter past the line end adds an empty line without filler"},
        EditCase{u"ab", 1, 0, [](TQVEditDocument& d) { Type(d, u"x"); d.InsertLineBreak(); Type(d, u"y"); },
                 u"ax\r\nyb", 1, 1, "typing and Enter are one run"}));

// Edits that change nothing leave the text and Modified alone.
TEST(Edit, NothingToChangeIsNotAModification) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"ab\r\ncd");
    // The edits run in this order on one document, and those that move the cursor do it
    // themselves. The last four inherit the position set by the Delete entry, column 2 of row 1,
    // the end of the text.
    const std::vector<std::pair<std::function<bool()>, const char*>> aEdits = {
        {[&] { oDoc.MoveCursorToDisplayCol(0, 0); return oDoc.Backspace(); }, "Backspace at the very start"},
        {[&] { oDoc.MoveCursorToDisplayCol(5, 1); return oDoc.Backspace(); }, "Backspace past the end only moves"},
        {[&] { oDoc.MoveCursorToDisplayCol(0, 2); return oDoc.Backspace(); }, "Backspace below the last line"},
        {[&] { oDoc.MoveCursorToDisplayCol(2, 1); return oDoc.DeleteAtCursor(); }, "Delete at the end of the text"},
        {[&] { int r; return oDoc.Undo(r); }, "Undo with nothing to undo"},
        {[&] { return oDoc.TypeChar(u'\u0416'); }, "a character above U+00FF cannot be typed"},
        {[&] { return oDoc.TypeChar(u'\x01'); }, "a control character"},
        {[&] { return oDoc.InsertTextAtCursor(u"", false, 0, 0); }, "inserting nothing"},
    };
    // Nothing resets the document between edits, so a first edit that wrongly changed it would
    // make the later ones fail as well; the earliest message is the one to look at.
    for (const auto& [fEdit, sWhy] : aEdits) {
        EXPECT_FALSE(fEdit()) << sWhy;
        EXPECT_EQ(oDoc.GetText(), u"ab\r\ncd") << sWhy;
        EXPECT_FALSE(oDoc.Modified()) << sWhy;
    }
    EXPECT_EQ(oDoc.CursorRow(), 1);  // Backspace below the last line went to the end of the last line
}

TEST(Undo, TypingThenDeleteThenTypingAreThreeTasks) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"12345");
    Type(oDoc, u"abc");
    oDoc.DeleteAtCursor();
    oDoc.DeleteAtCursor();
    Type(oDoc, u"x");
    EXPECT_EQ(oDoc.GetText(), u"abcx345");
    // Tasks are listed oldest first, with positions as column, row. The delete carries groupnext
    // although no caller asked for it: typing straight after a delete ties the two together, so
    // these three tasks make only two undo steps.
    EXPECT_EQ(oDoc.UndoInfo(), (std::vector<WideString>{
                                   u"(insert \"abc\" at 0,0; cursor at 0,0; chars: 3)",
                                   u"(delete \"12\" at 3,0; cursor at 3,0; chars: 2;groupnext)",
                                   u"(insert \"x\" at 3,0; cursor at 3,0; chars: 1)"}));
    // Undoing x also undoes the delete flagged groupnext before it, which brings "12" back in the
    // same step and leaves only the first typing run.
    EXPECT_EQ(Undo(oDoc), 0);
    EXPECT_EQ(oDoc.GetText(), u"abc12345");
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"12345");
    // Modified stays true although the text equals the original again: undoing every edit does not
    // clear it.
    EXPECT_TRUE(oDoc.Modified());
}

TEST(Undo, ARunOnlyGrowsWhereItEnds) {
    // Typing, moving the cursor elsewhere without a key that commits, typing again: two tasks,
    // so undoing the second finds its text where it was typed.
    TQVEditDocument oDoc;
    oDoc.SetText(u"abcdef");
    Type(oDoc, u"x");
    // After x the text is "xabcdef" and the run ends at column 1. Column 5 lies between d and e,
    // so y has to open a task of its own. A single task "xy" at 0,0 would describe text that
    // stands nowhere in the line.
    oDoc.MoveCursorToDisplayCol(5, 0);
    Type(oDoc, u"y");
    EXPECT_EQ(oDoc.GetText(), u"xabcdyef");
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"xabcdef");
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"abcdef");
}

TEST(Undo, GroupNextChainsTasksIntoOneStep) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"a\r\nb\r\nc");
    // With no task recorded there is nothing to put the flag on, and the call throws instead of
    // ignoring it.
    EXPECT_THROW(oDoc.SetLastUndoGroupNextFlag(true), EQVInvalidCall);
    // The last argument sets groupnext on the recorded step. It is true for the first two and
    // false for the third, which closes the chain; a true there would tie in whatever edit came
    // next.
    oDoc.UpdateLineTextWithUndoWide(0, u"A", true);
    oDoc.UpdateLineTextWithUndoWide(1, u"B", true);
    oDoc.UpdateLineTextWithUndoWide(2, u"C", false);
    EXPECT_EQ(oDoc.GetText(), u"A\r\nB\r\nC");
    // Undoing starts at the newest task, on row 2, and works back through the flagged ones. The
    // row reported is 0, where the oldest task of the chain stands.
    EXPECT_EQ(Undo(oDoc), 0);
    EXPECT_EQ(oDoc.GetText(), u"a\r\nb\r\nc");
    EXPECT_TRUE(oDoc.UndoTasks().empty());
    // SetLastUndoGroupNextFlag chains the next step onto the last one.
    oDoc.UpdateLineTextWithUndoWide(0, u"x", false);
    // The flag is set after the fact on a step recorded without it, with the same effect as
    // passing true: the edit of row 1 and that of row 0 are undone together.
    oDoc.SetLastUndoGroupNextFlag(true);
    oDoc.UpdateLineTextWithUndoWide(1, u"y", false);
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"a\r\nb\r\nc");
}

TEST(Undo, UpdateLineTextRecordsOnlyTheChangedMiddle) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"abcd");
    // "abcd" and "abXd" share the prefix "ab" and the suffix "d", so only "c" against "X" remains,
    // at column 2. The replacement is stored as a delete flagged groupnext and an insert, which
    // makes it one undo step.
    oDoc.UpdateLineTextWithUndoWide(0, u"abXd", false);
    EXPECT_EQ(oDoc.UndoInfo(), (std::vector<WideString>{u"(delete \"c\" at 2,0; cursor at 2,0; chars: 1;groupnext)",
                                                        u"(insert \"X\" at 2,0; cursor at 2,0; chars: 1)"}));
    EXPECT_TRUE(oDoc.Modified());
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"abcd");
}

TEST(Undo, DescriptionsEscapeLineBreaksAndBackslashes) {
    // The tasks are built by hand without a document, so the positions in the expected strings are
    // the defaults 0,0. The count is of stored characters and not of escaped ones: a, CR, LF and b
    // make 4, although the text prints as six characters.
    TQVInsertUndoTask oInsert;
    oInsert.m_wsInsertedText = u"a\r\nb";
    EXPECT_EQ(oInsert.GetUndoDisplayInfoWide(), u"(insert \"a\\r\\nb\" at 0,0; cursor at 0,0; chars: 4)");
    TQVOverwriteUndoTask oOverwrite;
    oOverwrite.m_wsInsertedText = u"x";
    oOverwrite.m_wsDeletedText = u"\\";
    oOverwrite.m_bGroupNext = true;
    // The one deleted backslash prints as two; the C++ literal doubles each of those again.
    EXPECT_EQ(oOverwrite.GetUndoDisplayInfoWide(),
              u"(del \"\\\\\", ins \"x\" at 0,0; cursor at 0,0; chars: 1;groupnext)");
    TQVBackspaceUndoTask oBackspace;
    oBackspace.m_wsDeletedText = u"q";
    EXPECT_EQ(oBackspace.GetUndoDisplayInfoWide(), u"(backspace delete \"q\" at 0,0; cursor at 0,0; chars: 1)");
    EXPECT_EQ(TQVUndoTask().GetUndoDisplayInfoWide(), u"(base type)");
}

TEST(Blocks, IndentAndUnindentTheRowsInsideTheBlockAsOneStep) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"a\r\nb\r\nc\r\nd");
    // Arguments are start column, start row, end column, end row. The end column is 0, so row 3
    // has no cell in the block and is not indented; only rows 1 and 2 get a tab.
    oDoc.SetSelectedBlock(0, 1, 0, 3);
    oDoc.DisplaySelectedBlock();
    EXPECT_TRUE(oDoc.IndentBlock());
    EXPECT_EQ(oDoc.GetText(), u"a\r\n\tb\r\n\tc\r\nd");
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"a\r\nb\r\nc\r\nd");

    oDoc.SetText(u"x\r\n\t\tb\r\n   c\r\n          d\r\ne");
    oDoc.SetSelectedBlock(1, 0, 0, 4);  // start column above 0: row 0 is not inside
    oDoc.DisplaySelectedBlock();
    EXPECT_TRUE(oDoc.UnindentBlock());
    // Each row loses at most one indent of 8 cells: one of two tabs goes, three spaces go
    // completely, and ten spaces leave two. A row with less than a full indent is thus still
    // changed.
    EXPECT_EQ(oDoc.GetText(), u"x\r\n\tb\r\nc\r\n  d\r\ne");
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"x\r\n\t\tb\r\n   c\r\n          d\r\ne");

    oDoc.SetSelectedBlock(0, 3, 0, 1);  // made backwards: nothing
    oDoc.DisplaySelectedBlock();
    EXPECT_FALSE(oDoc.IndentBlock());
}

TEST(Blocks, DeleteOverRowsAndUndoRestoresTextAndSelection) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"abc\r\ndef\r\nghi");
    // The start is column 2 of row 2 and the end column 1 of row 0. Deleting puts the ends in
    // order first, keeping "a" before the block and "i" after it, which joins three rows into one
    // and gives a shift of 2 rows.
    oDoc.SetSelectedBlock(2, 2, 1, 0);  // backwards
    oDoc.DisplaySelectedBlock();
    const TQVBlockShift oShift = oDoc.DeleteBlock(false, true, 2, 2);
    EXPECT_EQ(oDoc.GetText(), u"ai");
    EXPECT_EQ(oShift.m_iRows, 2);
    EXPECT_EQ(oDoc.CursorColIndex(), 1);
    EXPECT_FALSE(oDoc.IsTextSelected());
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"abc\r\ndef\r\nghi");
    EXPECT_TRUE(oDoc.IsTextSelected());
    // The undo restores the block as it was made, with the start still below the end, not a sorted
    // version of it.
    EXPECT_EQ(oDoc.BlockStartCol(), 2);
    EXPECT_EQ(oDoc.BlockStartRow(), 2);
    EXPECT_EQ(oDoc.CursorRow(), 2);

    // Select all, delete, undo: the same lines, no extra one.
    oDoc.SelectAll();
    oDoc.DeleteBlock(false, true, 0, 0);
    EXPECT_EQ(oDoc.GetText(), u"");
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"abc\r\ndef\r\nghi");
}

TEST(Blocks, PasteOverASelectionIsOneUndoStep) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"select name from t");
    oDoc.SetSelectedBlock(7, 0, 11, 0);
    oDoc.DisplaySelectedBlock();
    oDoc.MoveCursorToActualCol(11, 0);
    EXPECT_TRUE(oDoc.Paste(u"id,\r\n  name"));
    EXPECT_EQ(oDoc.GetText(), u"select id,\r\n  name from t");
    // "  name" is six characters long, so the cursor stands right after the pasted text on its
    // last row.
    EXPECT_EQ(oDoc.CursorColIndex(), 6);
    EXPECT_EQ(oDoc.CursorRow(), 1);
    Undo(oDoc);
    EXPECT_EQ(oDoc.GetText(), u"select name from t");
    // Besides the text, the single undo brings back the selection that the paste replaced.
    EXPECT_EQ(oDoc.GetSelText(), u"name");
}

TEST(Blocks, MovingAWordAfterOrBeforeItselfIsOneUndoStep) {
    struct Row {
        int m_iToCol, m_iToRow;
        const char16_t* m_wsAfter;
        int m_iSelStart, m_iSelEnd, m_iSelRow;
        const char* m_sWhy;
    };
    const Row aRows[] = {
        {11, 0, u"abc  ghidef\r\nxyz", 8, 11, 0, "to the end of the same line"},
        {0, 0, u"defabc  ghi\r\nxyz", 0, 3, 0, "to the start of the line"},
        {2, 1, u"abc  ghi\r\nxydefz", 2, 5, 1, "into the next line"},
    };
    for (const Row& r : aRows) {
        TQVEditDocument oDoc;
        oDoc.SetText(u"abc def ghi\r\nxyz");
        oDoc.SetSelectedBlock(4, 0, 7, 0);
        oDoc.DisplaySelectedBlock();
        // The target is given in positions from before the move. Column 11 of the same line
        // becomes 8 once the three characters of "def" are taken out ahead of it, hence the
        // selection 8 to 11. Targets before the word or on another row need no such correction.
        ASSERT_TRUE(oDoc.MoveBlockTo(r.m_iToCol, r.m_iToRow, 4, 0)) << r.m_sWhy;
        EXPECT_EQ(oDoc.GetText(), r.m_wsAfter) << r.m_sWhy;
        EXPECT_EQ(oDoc.GetSelText(), u"def") << r.m_sWhy;
        EXPECT_EQ(oDoc.BlockStartCol(), r.m_iSelStart) << r.m_sWhy;
        EXPECT_EQ(oDoc.BlockEndCol(), r.m_iSelEnd) << r.m_sWhy;
        EXPECT_EQ(oDoc.BlockEndRow(), r.m_iSelRow) << r.m_sWhy;
        Undo(oDoc);
        EXPECT_EQ(oDoc.GetText(), u"abc def ghi\r\nxyz") << r.m_sWhy;
    }
}

TEST(Blocks, WordSelectionAndWordMoves) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"select  name\tfrom");
    // Each entry is column, word start, word end, found. The columns are character indices:
    // "select" fills 0 to 5, "name" 8 to 11, the tab is 12 and "from" starts at 13. Column 6 still
    // counts as touching "select", 7 has a space on both sides, and 20 lies past the end.
    const std::tuple<int, int, int, bool> aWords[] = {{0, 0, 6, true}, {3, 0, 6, true}, {6, 0, 6, true}, {7, 0, 0, false}, {9, 8, 12, true}, {20, 0, 0, false}};
    for (const auto& [iCol, iStart, iEnd, bFound] : aWords) {
        // Clears the block of the previous column, so the positions checked can only come from
        // this call.
        oDoc.HideSelectedBlock();
        EXPECT_EQ(oDoc.SelectWordAt(iCol, 0), bFound) << iCol;
        if (!bFound) continue;
        EXPECT_EQ(oDoc.BlockStartCol(), iStart) << iCol;
        EXPECT_EQ(oDoc.BlockEndCol(), iEnd) << iCol;
    }
    oDoc.MoveCursorToActualCol(0, 0);
    // WordRight stops at the start of each word, then at the line end, 17, and only then changes
    // row. It may enter row 1 although the text has one line, and WordLeft returns from there to
    // the line end and not to a word start.
    oDoc.WordRight();
    EXPECT_EQ(oDoc.CursorColIndex(), 8);
    oDoc.WordRight();
    EXPECT_EQ(oDoc.CursorColIndex(), 13);
    oDoc.WordRight();
    EXPECT_EQ(oDoc.CursorColIndex(), 17);
    oDoc.WordRight();  // at the line end: the next row
    EXPECT_EQ(oDoc.CursorRow(), 1);
    oDoc.WordLeft();
    EXPECT_EQ(oDoc.CursorRow(), 0);
    EXPECT_EQ(oDoc.CursorColIndex(), 17);
    oDoc.WordLeft();
    EXPECT_EQ(oDoc.CursorColIndex(), 13);
}

}  // namespace
}  // namespace qv
