// What each object of a side references, read from its module text and definitions: the
// names in every form a script writes them, with blanks and comments of every kind between
// and around their parts.
#include <gtest/gtest.h>

#include <string>

#include "../TransformTableScripts.h"
#include "QVKRV_ScriptOrder.h"

namespace qv::test {
namespace {

// A key and what it references, as References writes it.
struct TReferencesCase {
    const char16_t* m_wsKey;
    const char* m_sReferences;
};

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
    const TReferencesCase aCases[] = {
        {u"DBO.P1", "DBO.ORDERS A.B.C DBO.X.YZ DBO.LONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONG"},
        {u"DBO.P2", "DBO.P1 DBO.FNX DBO.ORDERS"},
        {u"DBO.P3", ""},
        {u"DBO.ORDERS", ""},
    };
    for (const auto& c : aCases) EXPECT_EQ(References(oRefs, c.m_wsKey), c.m_sReferences) << WideToUtf8(c.m_wsKey);
}

// Module texts are read where the model holds them: at one byte a character when every
// character is below 256, else at two. Either way the names are those of the text as
// written (letters above 127 folded, owners and names that hold dots, doubled closing
// characters, quotes, comments between the parts, names longer than 63 characters), and a
// module held without its text as written gives those of its tokens.
TEST(ObjectReferences, ModuleTextsReadWhereTheyAreHeld) {
    const std::string sLong = "L\xC3\xA9ngongongongongongongongongongongongongongongongongongongongongongong";
    const auto oSide = LoadSql(
        "\xEF\xBB\xBF"
        "CREATE TABLE [dbo].[Caf\xC3\xA9] (id int)\r\nGO\r\n"
        "CREATE TABLE [dbo].[\xC3\xBF"
        "es] (id int)\r\nGO\r\n"
        "CREATE TABLE [s.x].[a]]b] (id int)\r\nGO\r\n"
        "CREATE TABLE [dbo].[q\"t] (id int)\r\nGO\r\n"
        "CREATE TABLE [dbo].[" +
        sLong +
        "] (id int)\r\nGO\r\n"
        "CREATE TABLE [dbo].[\xD0\x97\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7] (id int)\r\nGO\r\n"
        "CREATE VIEW dbo.vLatin AS SELECT 1 AS n FROM dbo.[caf\xC3\xA9] c JOIN [S.X] /* \xC3\xA9 */ . [A]]B] x ON 1 = 1"
        " JOIN \"dbo\".\"Q\"\"T\" y ON 1 = 1 JOIN dbo.\xC3\xBF"
        "ES z ON 1 = 1\r\nGO\r\n"
        "CREATE PROCEDURE dbo.pLatin AS SELECT 'dbo.[caf\xC3\xA9]' -- dbo.[caf\xC3\xA9]\r\n"
        "  SELECT id FROM dbo . /* \xC3\xA9 /* nested */ */ [" +
        sLong +
        "] WHERE id > 0 /* dbo.q\"t\r\nGO\r\n"
        "CREATE PROCEDURE dbo.pWide AS SELECT id FROM dbo.[\xD0\xB7\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7] -- dbo.[\xC3\xBF"
        "es]\r\n"
        "  UNION SELECT id FROM [s.x].[a]]b]\r\nGO\r\n"
        "CREATE PROCEDURE dbo.pBound WITH /* \xC3\xA9 */ SCHEMABINDING AS SELECT 1 AS n\r\nGO\r\n"
        "CREATE PROCEDURE dbo.pWideBound WITH SCHEMABINDING AS SELECT N'\xD0\x97' AS n\r\nGO\r\n"
        "CREATE PROCEDURE dbo.pNotBound AS SELECT '\xC3\xA9' AS SCHEMABINDING\r\nGO\r\n"
        "CREATE TRIGGER dbo.tr ON dbo.[Caf\xC3\xA9] AFTER INSERT AS SELECT 1 FROM [dbo].[\xC3\xBF"
        "es]\r\nGO\r\n");
    ASSERT_TRUE(oSide->m_oMessages.empty()) << WideToUtf8(oSide->m_oMessages.front());
    // Both ways of holding a text are read.
    auto Held = [&](WideStringView p_wsProc) {
        for (const auto& oProc : oSide->m_oStructure->StoredProcs())
            if (oProc->Name()->ObjectNameAsWideString() == p_wsProc) return oProc->VerbatimText().View();
        ADD_FAILURE() << WideToUtf8(p_wsProc);
        return TQVTextSpan();
    };
    EXPECT_FALSE(Held(u"pLatin").Wide());
    EXPECT_TRUE(Held(u"pWide").Wide());
    EXPECT_TRUE(Held(u"pWideBound").Wide());
    const std::string sLongKey = "DBO.L\u00C9NGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONGONG";
    const struct {
        const char16_t* m_wsKey;
        std::string m_sReferences;
        bool m_bSchemaBound;
    } aCases[] = {
        {u"DBO.VLATIN", "DBO.CAF\u00C9 S.X.A]B DBO.Q\"T DBO.\u0178ES", false},
        {u"DBO.PLATIN", sLongKey, false},
        {u"DBO.PWIDE", "DBO.\u0417\u0410\u041A\u0410\u0417 S.X.A]B", false},
        {u"DBO.PBOUND", "", true},
        {u"DBO.PWIDEBOUND", "", true},
        {u"DBO.PNOTBOUND", "", false},
        {u"DBO.TR", "DBO.CAF\u00C9 DBO.\u0178ES", false},
    };
    const TQVObjectReferences oRefs(*oSide->m_oStructure);
    for (const auto& c : aCases) {
        EXPECT_EQ(References(oRefs, c.m_wsKey), c.m_sReferences) << WideToUtf8(c.m_wsKey);
        EXPECT_EQ(oRefs.SchemaBound(c.m_wsKey), c.m_bSchemaBound) << WideToUtf8(c.m_wsKey);
    }

    // Without their texts as written, the modules' tokens name the same objects.
    for (const auto& oView : oSide->m_oStructure->Views()) oView->SetVerbatimTextAsWideString(WideString());
    for (const auto& oProc : oSide->m_oStructure->StoredProcs()) oProc->SetVerbatimTextAsWideString(WideString());
    ASSERT_TRUE(Held(u"pLatin").empty());
    const TQVObjectReferences oFromTokens(*oSide->m_oStructure);
    for (const auto& c : aCases) EXPECT_EQ(References(oFromTokens, c.m_wsKey), c.m_sReferences) << WideToUtf8(c.m_wsKey);
}

// What a side's objects reference is the same whichever is asked for first, and where two
// objects have one key, the key references what each does: the table's first, then the
// procedure's parameters and text.
TEST(ObjectReferences, SameInWhateverOrderAsked) {
    const auto oSide = LoadSql(
        "CREATE TYPE dbo.tt AS TABLE (id int)\r\nGO\r\n"
        "CREATE FUNCTION dbo.fnA (@a int) RETURNS int AS BEGIN RETURN @a END\r\nGO\r\n"
        "CREATE TABLE dbo.U (id int)\r\nGO\r\n"
        "CREATE TABLE dbo.T (id int, c AS dbo.fnA(id))\r\nGO\r\n"
        "CREATE PROCEDURE dbo.T @p dbo.tt READONLY AS SELECT id FROM dbo.U\r\nGO\r\n"
        "CREATE VIEW dbo.V AS SELECT id FROM dbo.U UNION SELECT dbo.fnA(id) FROM dbo.T\r\nGO\r\n");
    ASSERT_TRUE(oSide->m_oMessages.empty()) << WideToUtf8(oSide->m_oMessages.front());
    const TReferencesCase aCases[] = {
        {u"DBO.T", "DBO.FNA TYPE DBO.TT DBO.U"},
        {u"DBO.V", "DBO.U DBO.T DBO.FNA"},
        {u"DBO.U", ""},
    };
    const TQVObjectReferences oForward(*oSide->m_oStructure), oBackward(*oSide->m_oStructure);
    for (const auto& c : aCases) EXPECT_EQ(References(oForward, c.m_wsKey), c.m_sReferences) << WideToUtf8(c.m_wsKey);
    for (auto it = std::rbegin(aCases); it != std::rend(aCases); ++it)
        EXPECT_EQ(References(oBackward, it->m_wsKey), it->m_sReferences) << WideToUtf8(it->m_wsKey);
}

// A module that names many objects, each several times and in another case: each once, in
// the order first named.
TEST(ObjectReferences, ManyNamesEachOnce) {
    std::string sSql, sText;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        sSql += "CREATE TABLE dbo.T" + n + " (id int)\r\nGO\r\n";
        sText += " JOIN dbo.T" + n + " a" + n + " ON 1 = 1 JOIN [dbo].[t" + std::to_string(39 - i) + "] b" + n + " ON 1 = 1";
    }
    const auto oSide = LoadSql(sSql + "CREATE PROCEDURE dbo.p AS SELECT 1 FROM dbo.T0 z" + sText + " WHERE 1 = 1\r\nGO\r\n");
    ASSERT_TRUE(oSide->m_oMessages.empty()) << WideToUtf8(oSide->m_oMessages.front());
    const TQVObjectReferences oRefs(*oSide->m_oStructure);
    std::string sFirstNamed;
    for (int i = 0; i < 40; ++i) {
        // T0, T39, T1, T38, ...: as the joins name them first.
        const int iFirst = i % 2 == 0 ? i / 2 : 39 - i / 2;
        sFirstNamed += (i == 0 ? "DBO.T" : " DBO.T") + std::to_string(iFirst);
    }
    EXPECT_EQ(References(oRefs, u"DBO.P"), sFirstNamed);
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
