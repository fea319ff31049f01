// The document's text model: text in and out, files, line access, the selected text and the
// cursor's display and actual columns.
#include "QVEditDocument.h"

#include <gtest/gtest.h>

#include "QVTestSupport.h"

namespace qv {
namespace {

// Exercises the document as a whole: text goes in through SetText or LoadFromFile, is reachable
// line by line, and comes out through GetText, SaveToFile or a selection. Rows and columns count
// from 0. SetText leaves the modified flag as it was, while saving and loading clear it. GetText
// omits the break after the last line, but a saved file with text in it and a full selection carry
// it.
TEST(EditDocument, TextRoundTripDropsTheLastLineBreakAndKeepsModified) {
    TQVEditDocument oDoc;
    oDoc.SetModified(true);
    oDoc.SetText(u"a\r\nb\r\n");
    EXPECT_EQ(oDoc.GetText(), u"a\r\nb");
    EXPECT_TRUE(oDoc.Modified());
    oDoc.SetModified(false);
    oDoc.SetText(u"x");
    EXPECT_FALSE(oDoc.Modified());
}

TEST(EditDocument, LineAccessOutsideTheLinesRaises) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"a\r\nb");
    EXPECT_EQ(oDoc.GetLineWide(1), u"b");
    for (int iBad : {-1, 2}) {
        try {
            oDoc.GetLineWide(iBad);
            FAIL() << iBad;
        } catch (const EQVIndexOutOfRange& e) {
            EXPECT_EQ(e.Message(), u"Index out of range, acceptable values are between 0 and 1");
        }
    }
    // The index just past the last line raises too; setting it does not append.
    EXPECT_THROW(oDoc.SetLineWide(2, u"c"), EQVIndexOutOfRange);
}

TEST(EditDocument, SelectedText) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"ab\r\ncd\r\nef");
    EXPECT_EQ(oDoc.GetSelText(), u"");
    struct Row {
        int sc, sr, ec, er;
        const char16_t* m_wsText;
        const char* m_sWhy;
    };
    // The end column is exclusive: ending at column 1 of row 2 takes just the e. The block within
    // one row is padded with blanks; the longer block that starts past its first row's end adds
    // only the line break there.
    const Row aRows[] = {
        {0, 0, 0, 3, u"ab\r\ncd\r\nef\r\n", "select all ends with a line break"},
        {1, 0, 1, 2, u"b\r\ncd\r\ne", "over three rows"},
        {1, 2, 1, 0, u"b\r\ncd\r\ne", "made backwards"},
        {1, 1, 4, 1, u"d  ", "one row, padded past the line end"},
        {5, 0, 1, 1, u"\r\nc", "starting past the first row's end"},
    };
    for (const Row& r : aRows) {
        oDoc.SetSelectedBlock(r.sc, r.sr, r.ec, r.er);
        oDoc.DisplaySelectedBlock();
        EXPECT_EQ(oDoc.GetSelText(), r.m_wsText) << r.m_sWhy;
    }
    oDoc.SelectAll();
    EXPECT_EQ(oDoc.GetSelText(), u"ab\r\ncd\r\nef\r\n");
    oDoc.ClearSelection();
    // GetSelText without a selection gives empty text, but GetBlockRange needs one.
    EXPECT_THROW(oDoc.GetBlockRange(), EAssertionFailed);
}

TEST(EditDocument, SavesAnsiOrUtf16AndLoadsBack) {
    test::TempDir oDir;
    TQVEditDocument oDoc;
    const std::string sAnsi = oDir.file("a.sql"), sWide = oDir.file("w.sql");
    oDoc.SetText(u"select 1\r\n-- caf\u00E9");
    oDoc.SetModified(true);
    oDoc.SaveToFile(Utf8ToWide(sAnsi));
    EXPECT_FALSE(oDoc.Modified());
    EXPECT_EQ(test::ReadBytes(sAnsi), "select 1\r\n-- caf\xE9\r\n");
    // A character with no single-byte form switches the file to UTF-16, led by the byte order mark
    // FF FE.
    oDoc.SetText(u"x \u0416\r\ny");
    oDoc.SaveToFile(Utf8ToWide(sWide));
    EXPECT_EQ(test::ReadBytes(sWide).substr(0, 2), "\xFF\xFE");
    oDoc.SetText(u"");
    oDoc.SetModified(true);
    oDoc.LoadFromFile(Utf8ToWide(sWide));
    EXPECT_FALSE(oDoc.Modified());
    EXPECT_EQ(oDoc.GetText(), u"x \u0416\r\ny");
    oDoc.LoadFromFile(Utf8ToWide(sAnsi));
    EXPECT_EQ(oDoc.GetText(), u"select 1\r\n-- caf\u00E9");
    oDoc.SetText(u"");
    oDoc.SaveToFile(Utf8ToWide(sAnsi));
    EXPECT_EQ(test::ReadBytes(sAnsi), "");
    // A file that cannot be opened leaves the text alone.
    oDoc.SetText(u"keep");
    EXPECT_ANY_THROW(oDoc.LoadFromFile(Utf8ToWide(oDir.file("missing.sql"))));
    EXPECT_EQ(oDoc.GetText(), u"keep");
}

TEST(EditDocument, CursorColumnsFollowTabs) {
    TQVEditDocument oDoc;
    oDoc.SetText(u"ab\tc");
    oDoc.MoveCursorToDisplayCol(5, 0);  // inside the tab's expansion (cells 2..7)
    // The cursor keeps display column 5 while its index falls back to 2, the tab itself.
    EXPECT_EQ(oDoc.CursorColIndex(), 2);
    EXPECT_EQ(oDoc.CursorColumn(), 5);
    oDoc.MoveCursorToActualCol(3, 0);
    EXPECT_EQ(oDoc.CursorColumn(), 8);
    oDoc.MoveCursorToDisplayCol(4, 7);  // below the last line both are equal
    EXPECT_EQ(oDoc.CursorColIndex(), 4);
}

}  // namespace
}  // namespace qv
