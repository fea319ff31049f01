// Literals and delimited names that hold words or characters with a meaning outside them
// (go, comment openers and closers, END, a parenthesis, doubled blanks), in every kind of
// object text the comparers use: a change after the literal, or inside it, must show as a
// difference, and text inside a literal never makes an object of its own.
#include <gtest/gtest.h>

#include <string>

#include "CompareScripts.h"
#include "QVTestSupport.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

using test::WriteBytes;

// How a content is written: as a string literal or as a delimited name.
struct LiteralForm {
    const char* m_sName;
    std::string (*m_fWrite)(const std::string&);
};

std::string Doubled(const std::string& p_s, char p_c) {
    std::string s;
    for (char c : p_s) {
        s += c;
        if (c == p_c)
            s += c;
    }
    return s;
}

const LiteralForm c_aForms[] = {
    {"'...'", [](const std::string& x) { return "'" + Doubled(x, '\'') + "'"; }},
    {"N'...'", [](const std::string& x) { return "N'" + Doubled(x, '\'') + "'"; }},
    {"doubled quotes", [](const std::string& x) { return "'it''s " + Doubled(x, '\'') + " ''q'''"; }},
    {"[...]", [](const std::string& x) { return "[" + Doubled(x, ']') + "]"; }},
    {"\"...\"", [](const std::string& x) { return "\"" + Doubled(x, '"') + "\""; }},
};

const char* const c_aContents[] = {"go", "Ready to go", "a--b", "/*", "*/", "END", ")", "a  b", "x' --"};

// One object's script: E is the literal, V the value that follows it in the same object.
struct ObjectContext {
    const char* m_sName;
    const char16_t* m_wsObject;  // the compared object's name
    std::string (*m_fScript)(const std::string& E, const std::string& V);
    const char* m_sInsideCode = "<>";  // the code of a change inside the literal
};

const std::string c_sTable = "CREATE TABLE dbo.t (a int, s varchar(20))\r\nGO\r\n";

const ObjectContext c_aContexts[] = {
    {"procedure body", u"p",
     [](const std::string& E, const std::string& V) {
         return "CREATE PROCEDURE dbo.p AS\r\nBEGIN\r\n  SELECT " + E + " AS c1\r\n  SELECT " + V +
                " AS c2\r\nEND\r\nGO\r\n";
     }},
    {"view", u"v",
     [](const std::string& E, const std::string& V) {
         return c_sTable + "CREATE VIEW dbo.v AS\r\nSELECT a, " + E + " AS c1 FROM dbo.t WHERE a = " + V +
                " FOR XML PATH('go')\r\nGO\r\n";
     }},
    {"check", u"t",
     [](const std::string& E, const std::string& V) {
         return "CREATE TABLE dbo.t (a int, s varchar(20), CONSTRAINT ck CHECK (s IN (" + E + ", 'stop') AND a > " +
                V + "), b int)\r\nGO\r\n";
     }},
    {"default", u"t",
     [](const std::string& E, const std::string& V) {
         return "CREATE TABLE dbo.t (a int, s varchar(20) CONSTRAINT df_s DEFAULT (" + E + "), b" + V +
                " int)\r\nGO\r\n";
     },
     "~ "},  // a changed default value is an equivalence of its column
    {"trigger", u"tr",
     [](const std::string& E, const std::string& V) {
         return c_sTable + "CREATE TRIGGER dbo.tr ON dbo.t FOR INSERT AS\r\nBEGIN\r\n  SELECT " + E +
                " AS c1\r\n  SELECT " + V + " AS c2\r\nEND\r\nGO\r\n";
     }},
    {"guarded statement", u"p",
     [](const std::string& E, const std::string& V) {
         return "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[p]') AND type in "
                "(N'P', N'PC'))\r\nBEGIN\r\nEXEC dbo.sp_executesql @statement = N'CREATE PROCEDURE dbo.p AS\r\n"
                "SELECT " +
                Doubled(E, '\'') + " AS c1\r\nSELECT " + V + " AS c2\r\n'\r\nEND\r\nGO\r\n";
     }},
};

class LiteralCases : public ::testing::Test {
protected:
    void SetUp() override { test::ResetSettings(); }

    // The code the tree shows for the object compared between the two scripts.
    std::string Compare(const std::string& p_sSource, const std::string& p_sTarget, const char16_t* p_wsObject,
                        const std::string& p_sWhy) {
        WriteBytes(m_oDir.file("source.sql"), p_sSource);
        WriteBytes(m_oDir.file("target.sql"), p_sTarget);
        auto oSource = test::LoadScript(m_oDir.file("source.sql"));
        auto oTarget = test::LoadScript(m_oDir.file("target.sql"));
        EXPECT_TRUE(oSource->m_oMessages.empty()) << p_sWhy << ": " << WideToUtf8(oSource->m_oMessages.front());
        auto oCompared = test::CompareSides(*oSource->m_oStructure, *oTarget->m_oStructure);
        const test::ComparedObject* pObject = test::FindCompared(oCompared, p_wsObject);
        if (pObject == nullptr) {
            ADD_FAILURE() << p_sWhy << ": object not read";
            return "";
        }
        return WideToUtf8(ItemEqualStatusToCode(pObject->m_oNode->CompareStatus()));
    }

    test::TempDir m_oDir;
};

// Every context x every form x every content: the same script is equal to itself, a change of
// the value after the literal shows as "<>", and so does a change inside the literal.
TEST_F(LiteralCases, ChangeAfterOrInsideALiteralShowsAsDifferent) {
    for (const ObjectContext& oContext : c_aContexts) {
        for (const LiteralForm& oForm : c_aForms) {
            for (const char* sContent : c_aContents) {
                const std::string sWhy = std::string(oContext.m_sName) + ", " + oForm.m_sName + ", " + sContent;
                const std::string E = oForm.m_fWrite(sContent);
                const std::string sScript = oContext.m_fScript(E, "1");
                EXPECT_EQ(Compare(sScript, sScript, oContext.m_wsObject, sWhy), "= ") << sWhy << "\n"
                                                                                      << sScript;
                EXPECT_EQ(Compare(sScript, oContext.m_fScript(E, "2"), oContext.m_wsObject, sWhy), "<>")
                    << sWhy << ": change after the literal\n"
                    << sScript;
                // Blanks squeezed, or one character more, inside the literal.
                std::string sChanged = sContent;
                const size_t iBlanks = sChanged.find("  ");
                if (iBlanks != std::string::npos)
                    sChanged.erase(iBlanks, 1);
                else
                    sChanged += "x";
                EXPECT_EQ(Compare(sScript, oContext.m_fScript(oForm.m_fWrite(sChanged), "1"), oContext.m_wsObject,
                                  sWhy),
                          oContext.m_sInsideCode)
                    << sWhy << ": change inside the literal\n"
                    << sScript;
            }
        }
    }
}

TEST_F(LiteralCases, LiteralsThatDifferShowAsDifferent) {
    struct {
        const char* m_sSource;
        const char* m_sTarget;
        const char16_t* m_wsObject;
    } c_aCases[] = {
        {"CREATE VIEW dbo.v AS SELECT a FROM dbo.u WHERE s = 'New York'\r\nGO\r\n",
         "CREATE VIEW dbo.v AS SELECT a FROM dbo.u WHERE s = 'NewYork'\r\nGO\r\n", u"v"},
        {"CREATE VIEW dbo.v AS SELECT a FROM dbo.t JOIN dbo.u ON u.s = 'go'\r\nGO\r\n",
         "CREATE VIEW dbo.v AS SELECT a FROM dbo.t JOIN dbo.u ON u.s = 'stop'\r\nGO\r\n", u"v"},
        {"CREATE PROCEDURE dbo.p AS PRINT 'a  b'\r\nGO\r\n", "CREATE PROCEDURE dbo.p AS PRINT 'a b'\r\nGO\r\n", u"p"},
        {"CREATE PROCEDURE dbo.p AS\r\nPRINT 'see https://example.com/go/stats'\r\nSELECT 1\r\nGO\r\n",
         "CREATE PROCEDURE dbo.p AS\r\nPRINT 'see https://example.com/go/stats'\r\nSELECT 2\r\nGO\r\n", u"p"},
        {"CREATE PROCEDURE dbo.p AS\r\nRAISERROR('Cannot go on', 16, 1)\r\nSELECT 1\r\nGO\r\n",
         "CREATE PROCEDURE dbo.p AS\r\nRAISERROR('Cannot go on', 16, 1)\r\nSELECT 2\r\nGO\r\n", u"p"},
    };
    for (const auto& c : c_aCases)
        EXPECT_EQ(Compare(c.m_sSource, c.m_sTarget, c.m_wsObject, c.m_sSource), "<>") << c.m_sSource;
}

// Statement text inside a literal, a comment or a delimited name adds no object, and a
// literal or comment that looks open does not take the next batch.
TEST_F(LiteralCases, TextInsideALiteralAddsNoObject) {
    const char* const c_aScripts[] = {
        "CREATE PROCEDURE dbo.p AS\r\nPRINT 'go; CREATE TABLE phantom (a int)'\r\nGO\r\n",
        "CREATE PROCEDURE dbo.p AS\r\nPRINT 'x'' CREATE TABLE phantom (a int) --'\r\nGO\r\n",
        "CREATE PROCEDURE dbo.p AS\r\nSELECT 1 AS [CREATE TABLE phantom (a int)]\r\nGO\r\n",
        "CREATE PROCEDURE dbo.p AS\r\n/* CREATE TABLE phantom (a int) /* nested */ CREATE TABLE phantom2 (a int) */\r\n"
        "SELECT 1\r\nGO\r\n",
        "CREATE PROCEDURE dbo.p AS\r\nSELECT '/*'\r\nGO\r\n",
        "CREATE PROCEDURE dbo.p AS\r\nSET @s = 'a--b'; EXEC ('CREATE TABLE phantom (a int)')\r\nGO\r\n",
    };
    for (const char* sScript : c_aScripts) {
        const std::string s = std::string(sScript) + "CREATE TABLE real_t (a int)\r\nGO\r\n";
        WriteBytes(m_oDir.file("script.sql"), s);
        auto oSide = test::LoadScript(m_oDir.file("script.sql"));
        EXPECT_TRUE(oSide->m_oMessages.empty()) << sScript << WideToUtf8(oSide->m_oMessages.front());
        EXPECT_EQ(oSide->m_oStructure->GetTableByNameWide(u"phantom"), nullptr) << sScript;
        EXPECT_EQ(oSide->m_oStructure->GetTableByNameWide(u"phantom2"), nullptr) << sScript;
        EXPECT_NE(oSide->m_oStructure->GetTableByNameWide(u"real_t"), nullptr) << sScript;
        EXPECT_EQ(oSide->m_oStructure->OperationCount(), 2) << sScript;
    }
}

}  // namespace
}  // namespace qv
