// What one statement drops, creates, uses and alters, as the order of a change script reads
// it from the statement's text: the names in every form a script writes them.
#include <gtest/gtest.h>

#include "QVKRV_ScriptOrder.h"

namespace qv::test {
namespace {

std::string Effects(TQVTextSpan p_wsStatement) {
    TQVStatementEffects o;
    GetStatementEffects(p_wsStatement, o);
    std::string s;
    auto Add = [&](const char* p_sWhat, const std::vector<WideString>& p_aKeys) {
        if (p_aKeys.empty()) return;
        s += std::string(s.empty() ? "" : "; ") + p_sWhat + ":";
        for (const WideString& ws : p_aKeys) s += " " + WideToUtf8(ws);
    };
    Add("drops", o.m_aDrops);
    Add("creates", o.m_aCreates);
    Add("uses", o.m_aUses);
    Add("alters", o.m_aAlters);
    Add("full-text indexes dropped", o.m_aFullTextIndexDrops);
    if (o.m_bTableDropped) s += s.empty() ? "a table dropped" : "; a table dropped";
    return s;
}

TEST(StatementEffects, NamesInEveryWrittenForm) {
    const struct {
        const char16_t* m_wsStatement;
        const char* m_sEffects;
    } aCases[] = {
        {u"DROP VIEW [dbo].[v]", "drops: DBO.V"},
        {u"DROP TABLE t", "drops: DBO.T; a table dropped"},
        {u"DROP TABLE #qv_session", "a table dropped"},
        {u"DROP VIEW db..v", "drops: DBO.V"},
        {u"CREATE VIEW [x]]y].[v]]w] AS SELECT 1", "creates: X]Y.V]W"},
        {u"CREATE VIEW \"x\"\"y\".v AS SELECT 1", "creates: X\"Y.V"},
        {u"CREATE TABLE srv.db.[sales rep].[Order Lines] (i int)", "creates: SALES REP.ORDER LINES"},
        {u"DROP PROCEDURE a.b.c.d.[e]", "drops: D.E"},
        {u"CREATE /* a /* nested */ comment */ VIEW -- x\r\n [a] . [b] AS SELECT 'REFERENCES'", "creates: A.B"},
        {u"ALTER TABLE [dbo].[c] ADD CONSTRAINT [fk] FOREIGN KEY ([p]) REFERENCES [s].[p] ([id])", "uses: DBO.C S.P"},
        // A name of more parts than four, then one with a doubled closing character.
        {u"ALTER TABLE a.b.c.d.t ADD FOREIGN KEY (x) REFERENCES [q]]r].s (y)", "uses: D.T Q]R.S"},
        {u"ALTER TABLE t ADD CONSTRAINT c CHECK (n <> N'REFERENCES x')", "uses: DBO.T"},
        {u"CREATE UNIQUE NONCLUSTERED INDEX [ix] ON [dbo].[t] ([a])", "uses: DBO.T"},
        {u"ALTER VIEW [s].[v] AS SELECT 1", "alters: S.V"},
        {u"IF OBJECT_ID(N'[dbo].[v]') IS NOT NULL DROP VIEW [dbo].[v]", "drops: DBO.V"},
        {u"EXEC sp_rename N'dbo.t_new', N't'", "creates: DBO.T"},
        {u"EXEC(N'CREATE VIEW [dbo].[w] AS SELECT 1')", "creates: DBO.W"},
        {u"CREATE TYPE [dbo].[ty] FROM int", "creates: TYPE DBO.TY"},
        // A temporary name is the session's: no type or collection of the database.
        {u"DROP TYPE #ty", ""},
        {u"CREATE XML SCHEMA COLLECTION [#x] AS N'<schema/>'", ""},
        {u"SET ANSI_NULLS ON", ""},
    };
    for (const auto& c : aCases) EXPECT_EQ(Effects(c.m_wsStatement), c.m_sEffects) << WideToUtf8(c.m_wsStatement);
}

// A statement whose characters are all below 256 is held at one byte a character: read
// where it is held, it has the effects of its UTF-16 form, letters of Latin-1 folded alike.
TEST(StatementEffects, SameFromOneByteAndTwoByteText) {
    const struct {
        const char16_t* m_wsStatement;
        const char* m_sEffects;
    } aCases[] = {
        {u"DROP VIEW [s\u00E9].[\u00FF\u00B5]", "drops: S\u00C9.\u0178\u039C"},
        {u"drop table [\u00C0]]b]", "drops: DBO.\u00C0]B; a table dropped"},
        {u"CREATE PROCEDURE \"\u00DF\"\"x\".p\u00E5 AS SELECT 1", "creates: \u00DF\"X.P\u00C5"},
        {u"CREATE /* a /* nested */ \u00E9 */ VIEW -- \u00E9\r\n [a] . [b] AS SELECT 'x'", "creates: A.B"},
        {u"ALTER TABLE a.b.c.d.t\u00F1 ADD FOREIGN KEY (x) REFERENCES [q]]r].s (y)", "uses: D.T\u00D1 Q]R.S"},
        {u"ALTER FUNCTION [dbo].[f\u00E6] () RETURNS int AS BEGIN RETURN 1 END", "alters: DBO.F\u00C6"},
        {u"IF OBJECT_ID(N'[dbo].[v\u00E9]') IS NOT NULL DROP VIEW [dbo].[v\u00E9]", "drops: DBO.V\u00C9"},
        {u"EXEC sp_rename N'dbo.t\u00E9_new', N't\u00E9'", "creates: DBO.T\u00C9"},
        {u"EXEC(N'CREATE VIEW [dbo].[w\u00E9] AS SELECT ''\u00E9''')", "creates: DBO.W\u00C9"},
        {u"EXEC sp_addtype N'[\u00E9t]', 'int'", "creates: TYPE DBO.\u00C9T"},
        {u"DROP FULLTEXT INDEX ON [dbo].[\u00E9]", "full-text indexes dropped: DBO.\u00C9"},
        {u"CREATE XML SCHEMA COLLECTION [\u00E9x] AS N'<schema/>'", "creates: XML SCHEMA COLLECTION DBO.\u00C9X"},
        {u"CREATE INDEX [\u00ECx] ON [dbo].[t] ([a]) /* left open", "uses: DBO.T"},
        // Words that begin with a letter above 127 are no keywords.
        {u"\u00C0ROP VIEW v", ""},
        {u"DROP \u00C9VIEW v", ""},
    };
    for (const auto& c : aCases) {
        const WideString ws = c.m_wsStatement;
        std::vector<unsigned char> aBytes;
        for (const char16_t ch : ws) {
            ASSERT_LT(ch, 256) << WideToUtf8(ws);
            aBytes.push_back(static_cast<unsigned char>(ch));
        }
        const TQVTextSpan oNarrow = TQVTextSpan::OfBytes(aBytes.data(), aBytes.size());
        EXPECT_EQ(Effects(oNarrow), Effects(ws)) << WideToUtf8(ws);
        EXPECT_EQ(Effects(oNarrow), c.m_sEffects) << WideToUtf8(ws);
    }
}

}  // namespace
}  // namespace qv::test
