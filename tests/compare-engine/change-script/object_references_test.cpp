// What each object of a side references, read from its module text and definitions: the
// names in every form a script writes them, with blanks and comments of every kind between
// and around their parts.
#include <gtest/gtest.h>

#include <string>

#include "../TransformTableScripts.h"
#include "QVKRV_ScriptOrder.h"

namespace qv::test {
namespace {

std::string References(const TQVObjectReferences& p_oRefs, const WideString& p_wsKey) {
    std::string s;
    if (const auto oKeys = p_oRefs.ReferencesOf(p_wsKey))
        for (const WideStringView ws : *oKeys) s += (s.empty() ? "" : " ") + WideToUtf8(ws);
    return s;
}

TEST(ObjectReferences, NamesOfModuleTextsBetweenBlanksAndComments) {
    // An owner and a name that hold a dot, a name longer than 63 characters, and a table
    // named only in a comment.
    const auto oSide = LoadSql(
        "CREATE TABLE [dbo].[Orders] (id int)\r\nGO\r\n"
        "CREATE TABLE [a.b].[c] (id int)\r\nGO\r\n"
        "CREATE TABLE [dbo].[x.yz] (id int)\r\nGO\r\n"
        "CREATE TABLE [dbo].[Longongongongongongongongongongongongongongongongongongongongongongong] (id int)\r\nGO\r\n"
        "CREATE TABLE [dbo].[Unused] (id int)\r\nGO\r\n"
        "CREATE FUNCTION dbo.fnX (@a int) RETURNS int AS BEGIN RETURN @a END\r\nGO\r\n"
        "CREATE PROCEDURE dbo.p1 AS\r\n  SELECT o.id - 1, 4/2\tFROM dbo . /* a /* nested */ comment */ [Orders] o"
        " -- [dbo].[Unused]\r\n  JOIN [a.b]\t.\f[c] x ON x.id = o.id\v JOIN\f[dbo].[x.yz] y ON y.id = o.id"
        " JOIN dbo\v.Longongongongongongongongongongongongongongongongongongongongongongong l ON l.id = o.id\r\nGO\r\n"
        "CREATE PROCEDURE dbo.p2 AS EXEC dbo.p1 SELECT dbo.fnX(2) FROM [dbo].[Orders]--Unused\r\nGO\r\n"
        "CREATE PROCEDURE dbo.p3 AS SELECT 1 AS Unuse, 2 AS Unuseds /*dbo.Unused*/ -- \r\nGO\r\n");
    ASSERT_TRUE(oSide->m_oMessages.empty()) << WideToUtf8(oSide->m_oMessages.front());
    const TQVObjectReferences oRefs(*oSide->m_oStructure);
    const struct {
        const char16_t* m_wsKey;
        const char* m_sReferences;
    } aCases[] = {
        {u"DBO.P1", "DBO.ORDERS A.B.C DBO.X.YZ DBO.LONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONG"},
        {u"DBO.P2", "DBO.P1 DBO.FNX DBO.ORDERS"},
        {u"DBO.P3", ""},
        {u"DBO.ORDERS", ""},
    };
    for (const auto& c : aCases) EXPECT_EQ(References(oRefs, c.m_wsKey), c.m_sReferences) << WideToUtf8(c.m_wsKey);
}

// A side's keys numbered in a table that numbers other keys after them: those are no
// objects of the side, and the side's keys keep their numbers and references.
TEST(ObjectReferences, KeysNumberedAfterTheSidesAreNoneOfItsObjects) {
    const auto oSide = LoadSql(
        "CREATE TABLE [dbo].[Orders] (id int)\r\nGO\r\n"
        "CREATE VIEW dbo.vOrders AS SELECT id FROM dbo.Orders\r\nGO\r\n");
    ASSERT_TRUE(oSide->m_oMessages.empty()) << WideToUtf8(oSide->m_oMessages.front());
    TQVKeyTable oKeys;
    const TQVObjectReferences oRefs(*oSide->m_oStructure, &oKeys);
    ASSERT_EQ(oKeys.Count(), oRefs.KeyCount());
    const std::int32_t iOther = oKeys.Insert(u"DBO.OTHER");
    EXPECT_EQ(iOther, static_cast<std::int32_t>(oRefs.KeyCount()));
    EXPECT_EQ(oRefs.IdOf(u"DBO.OTHER"), -1);
    EXPECT_EQ(oRefs.Module(u"DBO.OTHER"), nullptr);
    EXPECT_TRUE(oRefs.ReferenceIdsOf(oRefs.IdOf(u"DBO.OTHER")).empty());
    EXPECT_EQ(oKeys.Insert(u"DBO.VORDERS"), oRefs.IdOf(u"DBO.VORDERS"));
    EXPECT_NE(oRefs.Module(u"DBO.VORDERS"), nullptr);
    EXPECT_EQ(References(oRefs, u"DBO.VORDERS"), "DBO.ORDERS");
}

}  // namespace
}  // namespace qv::test
