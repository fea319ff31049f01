// What one statement drops, creates, uses and alters, as the order of a change script reads
// it from the statement's text: the names in every form a script writes them.
#include <gtest/gtest.h>

#include "QVKRV_ScriptOrder.h"

namespace qv::test {
namespace {

std::string Effects(const WideString& p_wsStatement) {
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

}  // namespace
}  // namespace qv::test
