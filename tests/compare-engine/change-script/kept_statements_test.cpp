// A statement kept as written is carried into a change script only when it is exactly one
// statement of its kind, in a form the server takes as it stands.
#include <gtest/gtest.h>

#include "QVKRV_KeptStatements.h"

namespace qv::test {
namespace {

// Each text is judged against the kind asked for, so a valid CREATE SYNONYM is still refused as a
// Sequence.
TEST(KeptStatements, CarriedOnlyWhenOneStatementOfItsKind) {
    using K = TQVKeptStatementKind;
    const struct {
        K m_kKind;
        const char16_t* m_wsText;
        bool m_bCarried;
    } aCases[] = {
        {K::User, u"CREATE USER [amy0] WITHOUT LOGIN WITH DEFAULT_SCHEMA=[dbo]", true},
        {K::User, u"create user u for login [DOMAIN\\u]", true},
        {K::User, u"CREATE USER u", true},
        {K::User, u"CREATE USER u WITH PASSWORD = 'secret'", false},
        {K::User, u"CREATE USER u WITHOUT LOGIN; DROP TABLE t", false},
        {K::User, u"CREATE USER [u]]] WITHOUT LOGIN -- note\r\n;", true},
        {K::User, u"CREATE USER [u WITHOUT LOGIN", false},
        {K::Synonym, u"CREATE SYNONYM [dbo].[MyProduct] FOR [AdventureWorks].[Production].[Product]", true},
        {K::Synonym, u"CREATE SYNONYM s FOR srv.db.dbo.t;", true},
        {K::Synonym, u"CREATE SYNONYM s FOR t EXEC('x')", false},
        {K::Sequence,
         u"CREATE SEQUENCE Demo.ID_Seq\r\n  AS [bigint] START WITH -5 INCREMENT BY 1 MINVALUE -5 NO MAXVALUE "
         u"CYCLE CACHE 10",
         true},
        {K::Sequence, u"CREATE SEQUENCE s AS decimal(10, 0) /* a /* nested */ comment */ NO CACHE", true},
        {K::Sequence, u"CREATE SEQUENCE s MINVALUE MAXVALUE 9;", true},
        {K::Sequence, u"CREATE SEQUENCE s START WITH 1 INSERT INTO t VALUES (1)", false},
        {K::Sequence, u"CREATE SEQUENCE s START WITH 1 /* open", false},
        {K::Sequence, u"CREATE SYNONYM s FOR t", false},
    };
    for (const auto& c : aCases) {
        // Declared inside the loop so that a reason from an earlier case cannot remain.
        WideString wsWhy;
        EXPECT_EQ(KeptStatementCarried(c.m_kKind, c.m_wsText, wsWhy), c.m_bCarried) << WideToUtf8(c.m_wsText);
        // A refusal must give a reason, and a carried statement must leave it empty.
        EXPECT_EQ(wsWhy.empty(), c.m_bCarried) << WideToUtf8(c.m_wsText);
    }
}

}  // namespace
}  // namespace qv::test
