// Statement lists: batches, batch groups, copying, inserting first, filtering, splitting,
// template formatting and rendering.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "QVCommonExceptions.h"
#include "QVKRV_Classes2.h"

namespace qv {
namespace {

std::string Text(const WideString& s) { return WideToUtf8(s); }

// Renders with X after each batch and Y between statements of one batch.
std::string Render(const TQVSQLStatements& p_oSQL) { return Text(p_oSQL.AsWideString(u"X", u"Y")); }

// "first-last" of every batch, then "|" and the same for the groups.
std::string Shape(const TQVSQLStatements& p_oSQL) {
    // The indexes are inclusive and count statements, also for the groups: A and B in one batch,
    // then C in another, all in one group, give "0-1 2-2 | 0-2".
    std::string s;
    for (int i = 0; i < p_oSQL.BatchCount(); ++i)
        s += std::to_string(p_oSQL.GetBatch(i).FirstStatementIndex()) + "-" +
             std::to_string(p_oSQL.GetBatch(i).LastStatementIndex()) + " ";
    s += "|";
    for (int i = 0; i < p_oSQL.BatchGroupCount(); ++i)
        s += " " + std::to_string(p_oSQL.GetBatchGroup(i).FirstStatementIndex()) + "-" +
             std::to_string(p_oSQL.GetBatchGroup(i).LastStatementIndex());
    return s;
}

TEST(SQLStatements, NewAndClearedListsRenderEmpty) {
    TQVSQLStatements sql;
    EXPECT_EQ(Render(sql), "");
    EXPECT_EQ(sql.BatchCount(), 0);
    EXPECT_EQ(sql.BatchGroupCount(), 0);
    EXPECT_TRUE(sql.IsEmpty());
    sql.AddStatement(u"A", sstCreate);
    // Clear has to forget the open batch and group as well as the statements, or B would join a
    // batch that is gone.
    sql.Clear();
    EXPECT_EQ(Render(sql), "");
    EXPECT_EQ(sql.Count(), 0);
    sql.AddStatement(u"B", sstCreate);
    EXPECT_EQ(Render(sql), "BX") << "the first statement after Clear opens a group and a batch";
    EXPECT_EQ(Shape(sql), "0-0 | 0-0");
}

TEST(SQLStatements, BatchesRenderWithTheirDelimiters) {
    TQVSQLStatements sql;
    sql.AddStatement(u"A", sstCreate);
    sql.AddStatement(u"B", sstCreate);
    sql.NewBatch();
    sql.NewBatch();  // a second call makes no empty batch
    sql.AddStatement(u"C", sstDrop);
    // Y stands between A and B, which share a batch, and X ends each batch, the last one included.
    EXPECT_EQ(Render(sql), "AYBXCX");
    EXPECT_EQ(sql.BatchCount(), 2);
    EXPECT_EQ(Shape(sql), "0-1 2-2 | 0-2");
    sql.NewBatch();
    EXPECT_EQ(sql.BatchCount(), 2) << "a trailing empty batch is not counted";
    EXPECT_EQ(Text(sql.AsWideString(u"\r\nGO\r\n", u"\r\n")), "A\r\nB\r\nGO\r\nC\r\nGO\r\n");
}

TEST(SQLStatements, StatementAsBatch) {
    TQVSQLStatements sql;
    sql.AddStatement(u"A", sstCreate);
    sql.AddStatementAsBatch(u"", sstCreate);
    EXPECT_EQ(Shape(sql), "0-0 | 0-0") << "empty text changes nothing";
    // S ends the batch of A and closes its own, so B starts a third batch. The group stays the
    // same throughout.
    sql.AddStatementAsBatch(u"S", sstCreate);
    sql.AddStatement(u"B", sstCreate);
    EXPECT_EQ(Render(sql), "AXSXBX");
    EXPECT_EQ(Shape(sql), "0-0 1-1 2-2 | 0-2");
}

TEST(SQLStatements, AddingPlainAndBatchedLists) {
    TQVSQLSimpleStatements plain;
    plain.AddStatement(u"P1", sstAlter);
    plain.AddStatement(u"P2", sstAlter);

    TQVSQLStatements sql;
    sql.AddStatement(u"A", sstCreate);
    // A plain list has no batches of its own, so it goes in as one batch and one group, closed on
    // both sides: A before it and B after it are left in batches and groups of their own.
    sql.AddStatements(plain);
    sql.AddStatement(u"B", sstCreate);
    EXPECT_EQ(Render(sql), "AXP1YP2XBX");
    EXPECT_EQ(Shape(sql), "0-0 1-2 3-3 | 0-0 1-2 3-3") << "the plain list is a group of its own";
    EXPECT_EQ(sql.GetItemInfo(1)->StatementType(), sstAlter);

    TQVSQLStatements joined;
    joined.AddStatement(u"A", sstCreate);
    joined.AddStatementsToLastBatch(plain);
    EXPECT_EQ(Render(joined), "AYP1YP2X");

    TQVSQLStatements copy;
    copy.AddStatement(u"Z", sstComments);
    // A batched source keeps its batches and groups, with their indexes moved up by the statements
    // already there: P1 and P2, at 1-2 in sql, come to 2-3 behind Z.
    copy.AddStatements(sql);
    EXPECT_EQ(Render(copy), "ZXAXP1YP2XBX");
    EXPECT_EQ(Shape(copy), "0-0 1-1 2-3 4-4 | 0-0 1-1 2-3 4-4");
    TQVSQLStatements after;
    after.AddStatements(sql);
    after.AddStatement(u"C", sstCreate);
    EXPECT_EQ(Shape(after), "0-0 1-2 3-3 4-4 | 0-0 1-2 3-3 4-4")
        << "what follows a batched list starts a batch and a group of its own";

    copy.Assign(copy);
    EXPECT_EQ(Render(copy), "ZXAXP1YP2XBX") << "assigning a list to itself keeps it";
    // The number of statements to copy has to be settled before the first is added, or the loop
    // would run on over its own copies. Five statements become ten.
    copy.AddStatements(copy);
    EXPECT_EQ(Render(copy), "ZXAXP1YP2XBXZXAXP1YP2XBX") << "a list added to itself is copied once";
}

TEST(SQLStatements, EmptyTextOnlyListsAddNothingToBatchedLists) {
    TQVSQLSimpleStatements emptyText;
    emptyText.AddStatement(u"", sstCreate);
    // IsEmpty looks at the texts and not at the count: this list holds one statement, as the copy
    // below shows, and is still empty.
    EXPECT_TRUE(emptyText.IsEmpty());
    TQVSQLStatements sql;
    sql.AddStatements(emptyText);
    EXPECT_EQ(sql.Count(), 0);
    TQVSQLSimpleStatements plain;
    plain.AddStatements(emptyText);
    EXPECT_EQ(plain.Count(), 1) << "a plain list copies it";
}

TEST(SQLStatements, AddStatementFirst) {
    TQVSQLStatements sql;
    sql.AddStatement(u"A", sstCreate);
    sql.NewBatch();
    sql.AddStatement(u"B", sstCreate);
    sql.AddStatementFirst(u"F", sstInstructions);
    EXPECT_EQ(sql.BatchCount(), 3);
    EXPECT_EQ(Render(sql), "FXAXBX");
    EXPECT_EQ(Shape(sql), "0-0 1-1 2-2 | 0-0 1-2");
    EXPECT_EQ(sql.GetItemInfo(0)->StatementType(), sstInstructions);
    sql.AddStatement(u"C", sstCreate);
    EXPECT_EQ(Render(sql), "FXAXBYCX") << "the open batch still ends at the last statement";

    TQVSQLSimpleStatements plain;
    plain.AddStatement(u"P1", sstCreate);
    plain.AddStatement(u"P2", sstCreate);
    // Two statements in front move the other ranges up by two. P1 and P2 form a batch and a group,
    // so the group of A, B and C goes from 1-3 to 3-5.
    sql.AddStatementsFirst(plain);
    EXPECT_EQ(Render(sql), "P1YP2XFXAXBYCX");
    EXPECT_EQ(Shape(sql), "0-1 2-2 3-3 4-5 | 0-1 2-2 3-5");
}

TEST(SQLStatements, FilterStatementsAndDropScript) {
    TQVSQLStatements sql;
    sql.AddStatement(u"CREATE", sstCreate);
    sql.AddStatement(u"DROP", sstDrop);
    sql.NewBatchGroup();
    sql.AddStatement(u"ALTER", sstAlter);
    sql.NewBatch();
    sql.AddStatement(u"SET", sstInstructions);

    TQVSQLStatements drops;
    // From this script DROP and the SET instruction are kept. The ranges are counted anew over
    // what is left: DROP was at 1 and is now at 0, SET was at 3 and is now at 1.
    drops.BuildDropSQL(sql);
    EXPECT_EQ(Render(drops), "DROPXSETX");
    EXPECT_EQ(Shape(drops), "0-0 1-1 | 0-0 1-1") << "the batch of ALTER vanished";

    TQVSQLStatements only;
    only.FilterStatements(sql, {sstCreate});
    EXPECT_EQ(Render(only), "CREATEX");

    try {
        drops.FilterStatements(sql, {sstCreate});
        FAIL() << "filtering into a list that holds statements";
    } catch (const EQVInvalidState& e) {
        EXPECT_EQ(Text(e.Message()), "Target statement list must be empty!");
    }
    TQVSQLSimpleStatements plain;
    plain.AddStatement(u"X", sstDrop);
    TQVSQLStatements target;
    try {
        // The target is empty here, so the refusal is due to the source, which holds a statement
        // but has no batches to carry over.
        target.FilterStatements(plain, {sstDrop});
        FAIL() << "filtering a plain list";
    } catch (const EQVInvalidCall& e) {
        EXPECT_EQ(Text(e.Message()), "Source statement list musn't be simple!");
    }
    TQVSQLSimpleStatements emptySource;
    // Both refusals above would apply, since drops holds statements and the source is a plain
    // list. That nothing is thrown shows that an empty source is checked first.
    EXPECT_NO_THROW(drops.FilterStatements(emptySource, {sstDrop})) << "an empty source does nothing";
}

TEST(SQLStatements, Split) {
    struct Row {
        const char16_t* text;
        const char16_t* delimiter;
        const char* pieces;  // joined with "|"
        // Kept apart from the joined pieces, because no piece and one empty piece both join to an
        // empty text.
        int count;
    } rows[] = {
        {u"a;;b", u";", "a||b", 3},
        {u"", u";", "", 0},
        {u"a;", u";", "a|", 2},
        {u"abc", u";", "abc", 1},
        {u"x\r\nGO\r\ny", u"\r\nGO\r\n", "x|y", 2},
        {u"aaa", u"aa", "|a", 2},  // the scan goes on after the delimiter
    };
    for (const Row& row : rows) {
        TQVSQLSimpleStatements sql;
        sql.AddStatement(u"old", sstCreate);
        // "aaa" split at "aa" matches at 0 and leaves an empty piece in front; the scan goes on at
        // 2 and finds just "a". The match at 1, which overlaps the first, is not taken.
        sql.Split(row.text, row.delimiter, sstAlter);
        EXPECT_EQ(sql.Count(), row.count) << Text(row.text);
        std::string joined;
        for (int i = 0; i < sql.Count(); ++i) {
            if (i) joined += "|";
            joined += Text(sql.GetItems(i));
            EXPECT_EQ(sql.GetItemInfo(i)->StatementType(), sstAlter);
        }
        EXPECT_EQ(joined, row.pieces) << Text(row.text);
    }
    TQVSQLSimpleStatements sql;
    // An empty delimiter would match at each position without moving the scan on, so it is
    // refused.
    EXPECT_THROW(sql.Split(u"a", u"", sstCreate), EQVInvalidParameterValue);
}

// Script text held by a template (CHECK texts, defaults, LIKE patterns) must reach the SQL
// unchanged; only the template's own placeholders take arguments.
TEST(SQLStatements, WideFormatLeavesScriptTextAlone) {
    TQVSQLSimpleStatements tmpl;
    tmpl.AddStatement(u"CREATE TABLE %s", sstCreate);
    tmpl.AddStatement(u" (c varchar(10) CHECK (c LIKE 'A%' AND c <> '%d' AND c <> '%s'),", sstCreate);
    tmpl.AddStatement(u"  d int DEFAULT 100%)", sstCreate);

    TQVSQLStatements sql;
    // The one argument fills the first %s and is then used up, so the '%s' in the CHECK text
    // stays. The %s inside the argument stays as well, since the text put in is not read again.
    // The statements take the type given here, not the template's.
    sql.WideFormat(tmpl, {u"[dbo].[T%s]"}, sstTransferSetup);
    ASSERT_EQ(sql.Count(), 3);
    EXPECT_EQ(Text(sql.GetItems(0)), "CREATE TABLE [dbo].[T%s]") << "an argument is not scanned";
    EXPECT_EQ(Text(sql.GetItems(1)), " (c varchar(10) CHECK (c LIKE 'A%' AND c <> '%d' AND c <> '%s'),");
    EXPECT_EQ(Text(sql.GetItems(2)), "  d int DEFAULT 100%)");
    EXPECT_EQ(sql.GetItemInfo(2)->StatementType(), sstTransferSetup);

    TQVSQLSimpleStatements two;
    two.AddStatement(u"EXEC sp_rename '%s', '%s'", sstTransferCleanup);
    TQVSQLSimpleStatements filled;
    filled.WideFormat(two, {u"a", u"b"}, sstTransferCleanup);
    EXPECT_EQ(Text(filled.GetItems(0)), "EXEC sp_rename 'a', 'b'");
}

TEST(SQLStatements, AppendToLastAndItems) {
    TQVSQLSimpleStatements sql;
    try {
        sql.AppendToLast(u"x");
        FAIL() << "appending to an empty list";
    } catch (const EQVInvalidForEmptyList& e) {
        EXPECT_EQ(Text(e.Message()),
                  "No lines have been added to the list yet, therefore can't \"append to last\".");
    }
    sql.AddStatement(u"SELECT 1", sstCreate);
    // The piece follows directly, without a blank or line break added, so it has to bring its own.
    sql.AppendToLast(u" -- one");
    EXPECT_EQ(Text(sql.GetItems(0)), "SELECT 1 -- one");
    sql.SetItems(0, u"SELECT 2");
    EXPECT_EQ(Text(sql.AsWideString(u";")), "SELECT 2;");
    EXPECT_FALSE(sql.ContainsWideChars());
    sql.AddStatement(u"SELECT N'\u03B1'", sstCreate);
    EXPECT_TRUE(sql.ContainsWideChars());
    EXPECT_THROW(sql.GetItems(2), EQVIndexOutOfBounds);
    EXPECT_THROW(sql.GetItemInfo(-1), EQVIndexOutOfBounds);
}

// Copies share their statements' texts until one of them changes a text: a change must never
// show in the list it was copied from, nor the other way round.
TEST(SQLStatements, CopiesKeepTheirOwnTexts) {
    TQVSQLStatements source;
    source.AddStatementAsBatch(u"A", sstCreate);
    source.AddStatementAsBatch(u"B", sstDrop);
    TQVSQLStatements added, first, one;
    added.AddStatements(source);
    first.AddStatement(u"F", sstComments);
    first.AddStatementsFirst(source);
    one.AddStatementOf(source, 1);
    EXPECT_THROW(one.AddStatementOf(source, 2), EQVIndexOutOfBounds);
    // Each copy is changed once, by appending or by setting, at a statement whose text it shares
    // with the source. If the shared text were changed in place, source would show it.
    added.AppendToLast(u"+added");
    first.SetItems(0, u"first");
    one.AppendToLast(u"+one");
    EXPECT_EQ(Render(source), "AXBX");
    EXPECT_EQ(Render(added), "AXB+addedX");
    EXPECT_EQ(Render(first), "firstXBXFX");
    EXPECT_EQ(Render(one), "B+oneX");
    EXPECT_EQ(one.GetItemInfo(0)->StatementType(), sstDrop);
    source.AppendToLast(u"+source");
    EXPECT_EQ(Render(added), "AXB+addedX");
    EXPECT_EQ(Render(one), "B+oneX");

    TQVSQLStatements moved(std::move(added));
    EXPECT_EQ(Render(moved), "AXB+addedX");
    EXPECT_EQ(added.Count(), 0);  // NOLINT(bugprone-use-after-move): left empty by design
    added.AddStatement(u"C", sstCreate);
    EXPECT_EQ(Shape(added), "0-0 | 0-0") << "a list moved from takes statements as a cleared one";
    moved = std::move(first);
    EXPECT_EQ(Render(moved), "firstXBXFX");
    EXPECT_EQ(Shape(moved), "0-0 1-1 2-2 | 0-1 2-2");
}

// A statement's text is read where the list keeps it, one copy for every list it is copied
// into; a statement set from a piece of its own text gets exactly that piece.
TEST(SQLStatements, TextsAreReadInPlaceAndSetFromThemselves) {
    for (const WideString& ws : {WideString(u"DROP VIEW [dbo].[v]"), WideString(u"SELECT N'\u20AC', '\u00E9'"),
                                 WideString(u"SET ANSI_NULLS ON"), WideString()}) {
        TQVSQLStatements source;
        source.AddStatement(ws, sstDrop);
        source.NewBatch();
        source.AddStatement(ws, sstCreate);
        // ItemView returns a view and not a string. A text kept at one byte a character has no
        // wide form to point at, so the caller lends the buffer; use a view before the same buffer
        // is handed in again.
        WideString scratch;
        EXPECT_EQ(source.ItemView(0, scratch), ws);
        EXPECT_EQ(source.GetItems(1), ws);
        TQVSQLStatements copied, one;
        copied.AddStatements(source);
        one.AddStatementOf(source, 1);
        // Equal addresses prove that the text is shared. Equal contents would not, since a copy
        // has them too.
        EXPECT_EQ(copied.ItemText(0).data(), source.ItemText(0).data()) << Text(ws);
        EXPECT_EQ(one.ItemText(0).data(), source.ItemText(1).data()) << Text(ws);
        // The view may point into the very text that is being replaced, so SetItems has to take
        // the new text before it lets go of the old. For "SET ANSI_NULLS ON", 17 characters, the
        // piece starts at index 8.
        source.SetItems(0, source.ItemView(0, scratch).substr(ws.size() / 2));
        EXPECT_EQ(source.ItemView(0, scratch), WideStringView(ws).substr(ws.size() / 2)) << Text(ws);
        EXPECT_EQ(copied.ItemView(0, scratch), ws) << Text(ws);
        TQVSQLSimpleStatements alone;  // its text held by no other list
        alone.AddStatement(ws + u" -- alone", sstCreate);
        // Held by one list alone, the text could be rewritten where it lies, and the old and new
        // text would then overlap by all but one character.
        alone.SetItems(0, alone.ItemView(0, scratch).substr(1));
        EXPECT_EQ(alone.GetItems(0), (ws + u" -- alone").substr(1)) << Text(ws);
        EXPECT_EQ(source.ContainsWideChars(), ws.find(u'\u20AC') != WideString::npos) << Text(ws);
    }
    EXPECT_THROW(TQVSQLStatements().ItemText(0), EQVIndexOutOfBounds);
}

// A statement is kept at one byte a character while every character is below 256 and at two
// once one is not, whichever way it got its text (added, appended to, set, formatted), and
// reads back the same through every accessor.
TEST(SQLStatements, ATextTakesTwoBytesACharacterOnlyWhenOneNeedsThem) {
    struct TCase {
        const char* m_sWhy;
        // Brings the list to its state by the route the case is about, and must leave exactly one
        // statement, since the checks read index 0 and expect a single piece of text.
        std::function<void(TQVSQLStatements&)> m_fMake;
        WideString m_wsText;
        bool m_bWide;
    };
    const std::vector<TCase> aCases = {
        {"plain ASCII", [](TQVSQLStatements& o) { o.AddStatement(u"DROP VIEW [dbo].[v]", sstDrop); },
         u"DROP VIEW [dbo].[v]", false},
        {"Latin-1", [](TQVSQLStatements& o) { o.AddStatement(u"SELECT 'caf\u00E9\u00FF'", sstCreate); },
         u"SELECT 'caf\u00E9\u00FF'", false},
        {"above 255", [](TQVSQLStatements& o) { o.AddStatement(u"SELECT N'\u0416\U0001F600'", sstCreate); },
         u"SELECT N'\u0416\U0001F600'", true},
        {"appended a wide piece",
         [](TQVSQLStatements& o) {
             o.AddStatement(u"SELECT 1", sstCreate);
             // The euro sign forces the text already held at one byte a character over to two,
             // with "SELECT 1" read back unchanged.
             o.AppendToLast(u" -- \u20AC");
         },
         u"SELECT 1 -- \u20AC", true},
        {"wide, appended a narrow piece",
         [](TQVSQLStatements& o) {
             o.AddStatement(u"N'\u20AC'", sstCreate);
             o.AppendToLast(u" -- \u00E9");
         },
         u"N'\u20AC' -- \u00E9", true},
        {"set wide",
         [](TQVSQLStatements& o) {
             o.AddStatement(u"SELECT 1", sstCreate);
             o.SetItems(0, u"N'\u0416'");
         },
         u"N'\u0416'", true},
        {"set narrow again",
         [](TQVSQLStatements& o) {
             o.AddStatement(u"N'\u0416'", sstCreate);
             // Setting chooses the width anew from the new text, so a statement that was wide goes
             // back to one byte a character.
             o.SetItems(0, u"N'\u00E9'");
         },
         u"N'\u00E9'", false},
        {"formatted with a wide argument",
         [](TQVSQLStatements& o) {
             TQVSQLSimpleStatements oTemplate;
             oTemplate.AddStatement(u"DROP VIEW %s", sstDrop);
             o.WideFormat(oTemplate, {u"[\u0416]"}, sstDrop);
         },
         u"DROP VIEW [\u0416]", true},
    };
    for (const TCase& c : aCases) {
        TQVSQLStatements o;
        c.m_fMake(o);
        ASSERT_EQ(o.Count(), 1) << c.m_sWhy;
        EXPECT_EQ(o.ItemText(0).Wide(), c.m_bWide) << c.m_sWhy;
        EXPECT_EQ(o.ItemText(0).size(), c.m_wsText.size()) << c.m_sWhy;
        EXPECT_EQ(o.GetItems(0), c.m_wsText) << c.m_sWhy;
        WideString wsScratch;
        EXPECT_EQ(o.ItemView(0, wsScratch), c.m_wsText) << c.m_sWhy;
        EXPECT_EQ(o.AsWideString(u"X", u"Y"), c.m_wsText + u"X") << c.m_sWhy;
        EXPECT_EQ(o.ContainsWideChars(), c.m_bWide) << c.m_sWhy;
        std::vector<TQVTextSpan> aPieces;
        o.AppendTextPieces(aPieces, u"X", u"Y");
        // One piece for the statement and one for X. Y does not occur, because the batch has a
        // single statement.
        ASSERT_EQ(aPieces.size(), 2U) << c.m_sWhy;
        EXPECT_EQ(aPieces[0].data(), o.ItemText(0).data()) << c.m_sWhy << ": the piece is the text in place";
        EXPECT_EQ(aPieces[0].ToWide(), c.m_wsText) << c.m_sWhy;
    }
}

// A list takes statements of its own while it grows (each add below finds it full): the
// statement is held before the room for it is made, and every one reads back with its type.
TEST(SQLStatements, AListTakesItsOwnStatementsWhileItGrows) {
    TQVSQLSimpleStatements plain;
    TQVSQLStatements batched;
    for (TQVSQLSimpleStatements* pList : {&plain, static_cast<TQVSQLSimpleStatements*>(&batched)}) {
        pList->AddStatement(u"SELECT 'caf\u00E9'", sstCreate);
        pList->AddStatement(u"SELECT N'\u0416'", sstAlter);
    }
    for (int i = 0; i < 40; ++i) {
        // Giving back the spare room makes the next add move the statements to new memory. A
        // reference to statement i held across that move would point to freed memory.
        plain.ShrinkToFit();
        // The list grows from 2 to 42 while i runs up to 39, so statement i + 2 is a copy of
        // statement i and the two texts alternate. This form sets the type to sstDrop; the one
        // without a type, used for batched, keeps the type of the statement copied.
        plain.AddStatementOf(plain, i, sstDrop);
        batched.ShrinkToFit();
        batched.AddStatementOf(batched, i);
    }
    ASSERT_EQ(plain.Count(), 42);
    ASSERT_EQ(batched.Count(), 42);
    for (int i = 0; i < 42; ++i) {
        const WideString ws = i % 2 == 0 ? u"SELECT 'caf\u00E9'" : u"SELECT N'\u0416'";
        EXPECT_EQ(plain.GetItems(i), ws) << i;
        EXPECT_EQ(batched.GetItems(i), ws) << i;
        EXPECT_EQ(plain.ItemInfo(i)->StatementType(), i < 2 ? (i == 0 ? sstCreate : sstAlter) : sstDrop) << i;
        EXPECT_EQ(batched.ItemInfo(i)->StatementType(), i % 2 == 0 ? sstCreate : sstAlter) << i;
    }
    // Statement 41 goes back to 1 through twenty copies, by way of 39, 37 and so on.
    EXPECT_EQ(batched.ItemText(41).data(), batched.ItemText(1).data()) << "one text for the copies";
}

// The settings written in front of every module are the same few texts in every list: a
// change to one list's statement must reach no other list.
TEST(SQLStatements, RepeatedSettingsStayEachListsOwn) {
    for (const char16_t* ws : {u"SET ANSI_NULLS ON", u"SET ANSI_NULLS OFF", u"SET QUOTED_IDENTIFIER ON",
                               u"SET QUOTED_IDENTIFIER OFF"}) {
        TQVSQLStatements appended, set, untouched;
        for (TQVSQLStatements* pList : {&appended, &set, &untouched}) pList->AddStatement(ws, sstInstructions);
        appended.AppendToLast(u" -- appended");
        set.SetItems(0, u"changed");
        TQVSQLStatements later;
        // Added after the other lists were changed: if a common text had been altered in place,
        // this list would receive the altered one.
        later.AddStatement(ws, sstInstructions);
        EXPECT_EQ(appended.GetItems(0), WideString(ws) + u" -- appended");
        EXPECT_EQ(set.GetItems(0), u"changed");
        EXPECT_EQ(untouched.GetItems(0), ws);
        EXPECT_EQ(later.GetItems(0), ws);
    }
}

// A list moved into another gives that list exactly what a copy gives it (statements,
// types, batches and groups, whatever the list held before), and is left empty for reuse.
TEST(SQLStatements, MovingAListInGivesWhatCopyingGives) {
    auto Source = [] {
        // Gives the shape "0-0 1-2 3-3 | 0-2 3-3": A alone, B1 and B2 in the second batch, and C
        // in a batch and a group of its own.
        TQVSQLStatements o;
        o.AddStatementAsBatch(u"A", sstCreate);
        o.AddStatement(u"B1", sstDrop);
        o.AddStatement(u"B2", sstAlter);
        o.NewBatchGroup();
        o.AddStatementAsBatch(u"C", sstComments);
        return o;
    };
    auto Empty = [](TQVSQLStatements&) {};
    auto OneOpen = [](TQVSQLStatements& o) { o.AddStatement(u"Z", sstCreate); };
    auto Closed = [](TQVSQLStatements& o) {
        o.AddStatementAsBatch(u"Z", sstCreate);
        o.NewBatchGroup();
    };
    auto Cleared = [](TQVSQLStatements& o) {
        o.AddStatement(u"Z", sstCreate);
        o.Clear();
    };
    // The plus turns each lambda into a plain function pointer, so that the four have one type in
    // the braced list.
    for (void (*fStart)(TQVSQLStatements&) : {+Empty, +OneOpen, +Closed, +Cleared}) {
        TQVSQLStatements copied, moved;
        fStart(copied);
        fStart(moved);
        const TQVSQLStatements oSource = Source();
        copied.AddStatements(oSource);
        TQVSQLStatements oTaken = Source();
        moved.AddStatements(std::move(oTaken));
        EXPECT_EQ(Render(moved), Render(copied));
        EXPECT_EQ(Shape(moved), Shape(copied));
        for (int i = 0; i < copied.Count(); ++i)
            EXPECT_EQ(moved.GetItemInfo(i)->StatementType(), copied.GetItemInfo(i)->StatementType());
        copied.AddStatement(u"D", sstCreate);
        moved.AddStatement(u"D", sstCreate);
        EXPECT_EQ(Shape(moved), Shape(copied)) << "what follows starts a batch and a group alike";
        EXPECT_EQ(oTaken.Count(), 0);  // NOLINT(bugprone-use-after-move): left empty by design
        oTaken.AddStatement(u"E", sstCreate);
        EXPECT_EQ(Shape(oTaken), "0-0 | 0-0") << "a list moved from takes statements as a cleared one";
    }

    TQVSQLStatements self = Source();
    // The list cannot be emptied here as a moved-from list otherwise is, because it is also the
    // one that receives: four statements become eight.
    self.AddStatements(std::move(self));
    EXPECT_EQ(Render(self), "AXB1YB2XCXAXB1YB2XCX") << "a list moved into itself is copied once";
    TQVSQLStatements emptyText, into;
    emptyText.AddStatement(u"", sstCreate);
    into.AddStatements(std::move(emptyText));
    EXPECT_EQ(into.Count(), 0) << "a list of one empty text adds nothing";

    TQVSQLStatements from = Source(), taken, shared;
    for (int i : {2, 0}) {
        shared.AddStatementOf(from, i);
        taken.TakeStatementOf(from, i);
    }
    EXPECT_EQ(Render(taken), Render(shared));
    EXPECT_EQ(taken.GetItemInfo(0)->StatementType(), sstAlter);
    EXPECT_THROW(taken.TakeStatementOf(from, 4), EQVIndexOutOfBounds);
}

// A text the model holds becomes a statement of its own batch as AddStatementAsBatch makes
// one, the statement holding that very text; an empty text adds nothing.
TEST(SQLStatements, SharedStatementAsBatchIsTheStatementAsBatchOfItsText) {
    const TQVSharedText oNarrow(u"CREATE VIEW v AS SELECT 1"), oWide(u"CREATE VIEW \u0416 AS SELECT 1"), oNone;
    for (const TQVSharedText* pText : {&oNarrow, &oWide, &oNone}) {
        TQVSQLStatements shared, copied;
        // A before and B after test both ends of the new batch: the text must close the batch of A
        // and not take in B. With the empty text A and B stay in one batch and render as "AYBX".
        for (TQVSQLStatements* pList : {&shared, &copied}) pList->AddStatement(u"A", sstCreate);
        shared.AddSharedStatementAsBatch(*pText, sstAlter);
        copied.AddStatementAsBatch(pText->View().ToWide(), sstAlter);
        for (TQVSQLStatements* pList : {&shared, &copied}) pList->AddStatement(u"B", sstCreate);
        EXPECT_EQ(Render(shared), Render(copied));
        EXPECT_EQ(Shape(shared), Shape(copied));
        for (int i = 0; i < copied.Count(); ++i)
            EXPECT_EQ(shared.GetItemInfo(i)->StatementType(), copied.GetItemInfo(i)->StatementType()) << i;
        if (pText->Empty()) continue;
        EXPECT_EQ(shared.ItemText(1).data(), pText->View().data()) << "held, not copied";
        EXPECT_EQ(shared.ItemText(1).Wide(), copied.ItemText(1).Wide()) << "kept as a copy is kept";
    }
}

TEST(SQLStatements, MakeOneBatchGroupKeepsTheBatches) {
    TQVSQLStatements sql;
    sql.AddStatement(u"A", sstCreate);
    sql.NewBatchGroup();
    sql.AddStatement(u"B", sstCreate);
    sql.AddStatement(u"C", sstCreate);
    EXPECT_EQ(Shape(sql), "0-0 1-2 | 0-0 1-2");
    // The groups 0-0 and 1-2 become 0-2, while the batches keep their ranges.
    sql.MakeOneBatchGroup();
    EXPECT_EQ(Shape(sql), "0-0 1-2 | 0-2");
    sql.AddStatement(u"D", sstCreate);
    EXPECT_EQ(Shape(sql), "0-0 1-2 3-3 | 0-3") << "the open batch is closed: a statement after it starts one";
    sql.NewBatchGroup();
    sql.AddStatement(u"E", sstCreate);
    sql.NewBatch();
    // This time NewBatch has closed the last batch before the call. F still joins the one group,
    // which then runs to 5, in a batch of its own.
    sql.MakeOneBatchGroup();
    sql.AddStatement(u"F", sstCreate);
    EXPECT_EQ(Shape(sql), "0-0 1-2 3-3 4-4 5-5 | 0-5");
    EXPECT_EQ(Render(sql), "AXBYCXDXEXFX");
}

// A list given back its spare room holds what it held and goes on as it would have: a
// statement added after it joins the open batch and group, or starts one where none is open.
TEST(SQLStatements, ShrinkingKeepsTheListAndWhatFollows) {
    // Shape 0 ends in a closed batch, 1 in an open one, 2 closes that batch, 3 closes the group
    // too, and 4 is cleared. The statement "open" is added in shapes 1 to 4.
    auto Build = [](int p_iShape) {
        TQVSQLStatements sql;
        for (int i = 0; i < 40; ++i) sql.AddStatementAsBatch(u"S" + IntToWide(i), sstCreate);
        if (p_iShape >= 1) sql.AddStatement(u"open", sstAlter);
        if (p_iShape == 2) sql.NewBatch();
        if (p_iShape == 3) sql.NewBatchGroup();
        if (p_iShape == 4) sql.Clear();
        return sql;
    };
    for (int iShape = 0; iShape <= 4; ++iShape) {
        TQVSQLStatements shrunk = Build(iShape), kept = Build(iShape);
        shrunk.ShrinkToFit();
        EXPECT_EQ(Shape(shrunk), Shape(kept)) << iShape;
        EXPECT_EQ(Render(shrunk), Render(kept)) << iShape;
        // In shape 1 this joins "open" in its batch; in the others it starts a batch. The kept
        // list shows what the shrunk one has to do.
        for (TQVSQLStatements* pList : {&shrunk, &kept}) pList->AddStatement(u"after", sstDrop);
        EXPECT_EQ(Shape(shrunk), Shape(kept)) << iShape;
        EXPECT_EQ(Render(shrunk), Render(kept)) << iShape;
        EXPECT_EQ(shrunk.GetItemInfo(shrunk.Count() - 1)->StatementType(), sstDrop) << iShape;
    }
}

// A list of groups of batches of statements: each statement's text is its letter and number,
// "é" or "Ω" after some, so that texts of one and of two bytes a character move alike; the
// types go round all of them.
using TGroupsOfBatches = std::vector<std::vector<int>>;  // per group, the size of each batch
TQVSQLStatements ListOf(const TGroupsOfBatches& p_aGroups, char16_t p_cLetter) {
    TQVSQLStatements o;
    int n = 0;
    for (const auto& aBatches : p_aGroups) {
        o.NewBatchGroup();
        for (const int iSize : aBatches) {
            o.NewBatch();
            // n runs on across batches and groups, so a statement's text tells its place in the
            // list. Numbers 3, 8 and 13 get the é, and 4 and 11 the Ω; 18 fits both rules and gets
            // the é, which is tested first. The types start again after sstComments.
            for (int i = 0; i < iSize; ++i, ++n)
                o.AddStatement(WideString(1, p_cLetter) + IntToWide(n) + (n % 5 == 3 ? u"\u00e9" : n % 7 == 4 ? u"\u03a9"
                                                                                                              : u""),
                               static_cast<TQVSQLStatementType>(n % (sstComments + 1)));
            o.NewBatch();
        }
        o.NewBatchGroup();
    }
    return o;
}

// A piece of a case: a run of the script's batches, or one of the other lists (by index; -1:
// a list of one empty text).
struct TPieceCase {
    // The default -2 marks a run of the script's batches, so {3, 1} is batch 3 alone, while {0, 0,
    // 1} is the other list at index 1, for which the first two fields are not used.
    int m_iFirstBatch = 0, m_iBatches = 0, m_iList = -2;
};

// The script put together from its pieces as a second list, statement by statement: what
// Rearrange gives in place.
TQVSQLStatements PutTogether(const TQVSQLStatements& p_oSQL, const std::vector<TQVSQLStatements::TPiece>& p_aPieces) {
    TQVSQLStatements oResult;
    for (const auto& oPiece : p_aPieces) {
        // A run of batches becomes one group, whatever groups it had in the script, hence the
        // break before and after it. A list put in keeps its own groups.
        oResult.NewBatchGroup();
        if (oPiece.m_pList) {
            // This empties the list behind the pointer, so a set of pieces serves one call and has
            // to be built again for the next.
            oResult.AddStatements(std::move(*oPiece.m_pList));
        } else if (oPiece.m_iBatches > 0) {
            // i is not set again for each batch: the batches of a run follow one another without
            // gaps, so the next one begins where the last one ended.
            std::int32_t i = p_oSQL.GetBatch(oPiece.m_iFirstBatch).FirstStatementIndex();
            for (std::int32_t b = oPiece.m_iFirstBatch; b < oPiece.m_iFirstBatch + oPiece.m_iBatches; ++b) {
                oResult.NewBatch();
                for (; i <= p_oSQL.GetBatch(b).LastStatementIndex(); ++i) oResult.AddStatementOf(p_oSQL, i);
                oResult.NewBatch();
            }
        }
        oResult.NewBatchGroup();
    }
    return oResult;
}

TEST(SQLStatements, RearrangedInPlaceAsPutTogetherAgain) {
    const std::vector<TGroupsOfBatches> aLists = {{{1}}, {{2, 1}, {1}}};
    struct TCase {
        const char* m_sName;
        TGroupsOfBatches m_aScript;
        std::vector<TPieceCase> m_aPieces;
    };
    // Batches are numbered through the script regardless of groups. In "cycles of several lengths"
    // 1, 2 and 0 rotate, 4 and 3 change places, and 5 and 6 stay. In "a group split in two and
    // moved apart" the first group holds batches 0 to 2, and batch 3 comes in between its two
    // parts.
    const TCase aCases[] = {
        {"an empty script", {}, {}},
        {"one statement", {{1}}, {{0, 1}}},
        {"groups of one, reversed", {{1}, {1}, {1}, {1}}, {{3, 1}, {2, 1}, {1, 1}, {0, 1}}},
        {"groups kept where they are", {{2, 1}, {3}, {1, 1, 1}}, {{0, 2}, {2, 1}, {3, 3}}},
        {"cycles of several lengths", {{1}, {2}, {1}, {3}, {1}, {1}, {2}}, {{1, 1}, {2, 1}, {0, 1}, {4, 1}, {3, 1}, {5, 1}, {6, 1}}},
        {"a group split in two and moved apart", {{1, 2, 1}, {1}}, {{2, 1}, {3, 1}, {0, 2}}},
        {"other lists and a comment between", {{1}, {2}, {1}}, {{0, 0, 0}, {2, 1}, {0, 0, 1}, {0, 1}, {0, 0, -1}, {1, 1}, {0, 0, 0}}},
        {"only other lists", {}, {{0, 0, 1}, {0, 0, 0}}},
        {"batches no piece names are dropped", {{1}, {2}, {1}, {1}}, {{3, 1}, {1, 1}, {0, 0}}},
    };
    for (const TCase& c : aCases) {
        SCOPED_TRACE(c.m_sName);
        std::vector<TQVSQLStatements> aOwnLists, aOtherLists;
        auto Pieces = [&](std::vector<TQVSQLStatements>& p_aLists) {
            p_aLists.clear();
            // The pieces keep the addresses of the lists, so the vector must not grow by moving
            // them while it is filled. Without the reserve a later emplace_back could leave
            // earlier pointers dangling.
            p_aLists.reserve(c.m_aPieces.size());
            std::vector<TQVSQLStatements::TPiece> aPieces;
            for (const TPieceCase& p : c.m_aPieces) {
                if (p.m_iList == -2) {
                    aPieces.push_back({p.m_iFirstBatch, p.m_iBatches, nullptr});
                    continue;
                }
                TQVSQLStatements& o = p_aLists.emplace_back(
                    p.m_iList >= 0 ? ListOf(aLists[static_cast<std::size_t>(p.m_iList)], u'L') : TQVSQLStatements());
                // A list of one empty text adds no statement, yet it has to be left empty like the
                // others, which the check over aOwnLists covers.
                if (p.m_iList < 0) o.AddStatement(u"", sstComments);
                aPieces.push_back({0, 0, &o});
            }
            return aPieces;
        };
        const TQVSQLStatements oScript = ListOf(c.m_aScript, u'S');
        const TQVSQLStatements oExpected = PutTogether(oScript, Pieces(aOtherLists));
        TQVSQLStatements oRearranged = ListOf(c.m_aScript, u'S');
        oRearranged.Rearrange(Pieces(aOwnLists));
        EXPECT_EQ(Render(oRearranged), Render(oExpected));
        EXPECT_EQ(Shape(oRearranged), Shape(oExpected));
        ASSERT_EQ(oRearranged.Count(), oExpected.Count());
        for (int i = 0; i < oExpected.Count(); ++i) {
            EXPECT_EQ(oRearranged.GetItemInfo(i)->StatementType(), oExpected.GetItemInfo(i)->StatementType()) << i;
            EXPECT_EQ(oRearranged.ItemText(i).Wide(), oExpected.ItemText(i).Wide()) << i;
        }
        for (const TQVSQLStatements& o : aOwnLists) EXPECT_EQ(o.Count(), 0) << "a list moved in is left empty";
        // What follows starts a batch and a group of its own, as after a list put together.
        TQVSQLStatements oNext = PutTogether(oScript, Pieces(aOtherLists));
        // oNext is put together afresh because oExpected is const, and the lists had to be filled
        // again since the first call emptied them.
        oNext.AddStatement(u"N", sstCreate);
        oRearranged.AddStatement(u"N", sstCreate);
        EXPECT_EQ(Shape(oRearranged), Shape(oNext));
    }
}

TEST(SQLStatements, ARearrangementRefusedLeavesTheListsAsTheyWere) {
    const TGroupsOfBatches aScript = {{1}, {2, 1}, {1}};
    TQVSQLStatements oOther = ListOf({{1}}, u'L');
    TQVSQLStatements oSQL = ListOf(aScript, u'S');
    const std::string sRender = Render(oSQL), sShape = Shape(oSQL);
    // The script has four batches, 0 to 3. {0, 2} covers 0 and 1, so {1, 1} names 1 again; {3, 2}
    // would need a batch 4; the next two have a negative start and a negative count.
    const std::vector<std::vector<TQVSQLStatements::TPiece>> aRefused = {
        {{0, 0, &oOther}, {0, 2, nullptr}, {1, 1, nullptr}},  // batch 1 twice
        {{3, 2, nullptr}},                                    // past the last batch
        {{-1, 1, nullptr}},
        {{0, -1, nullptr}},
        {{0, 0, &oOther}, {0, 0, &oSQL}},  // the list itself
    };
    for (const auto& aPieces : aRefused) {
        EXPECT_THROW(oSQL.Rearrange(aPieces), EQVInvalidParameterValue);
        EXPECT_EQ(Render(oSQL), sRender);
        EXPECT_EQ(Shape(oSQL), sShape);
        // oOther stands first in two of the cases and would already be moved in if the pieces were
        // checked one at a time. The whole set has to be checked before anything moves.
        EXPECT_EQ(Render(oOther), "L0X");
    }
}

}  // namespace
}  // namespace qv
