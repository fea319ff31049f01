// Name and literal quoting by version, conversions, the version error, and role statements.
#include <gtest/gtest.h>

#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_DBObjects_Other.h"
#include "QVKRV_DBObjects_Tables.h"
#include "QVKRV_SQLScripter.h"
#include "QVSQLUtil_Common.h"

namespace qv {
namespace {

std::string Text(const WideString& s) { return WideToUtf8(s); }

TEST(SQLScripter, AlwaysQuotedNames) {
    struct Row {
        TMSSQLVersion version;
        const char16_t* name;
        // The one expected text serves the object name and the identifier, returned or appended.
        // For "]]a]" it is made up of an opening bracket, four brackets for the first two, the a,
        // two for the third, and the closing bracket.
        const char* quoted;
    } rows[] = {
        {sv70, u"a]b", "[a]]b]"},
        {TMSSQLVersion(u"SQL 2019"), u"a]b", "[a]]b]"},
        {sv2000, u"Orders", "[Orders]"},
        {sv2005OrNewer, u"", "[]"},
        {sv65, u"a\"b", "\"a\"\"b\""},
        {sv65, u"a]b", "\"a]b\""},
        // Every closing delimiter doubled, wherever it stands and however many follow another.
        {sv2005OrNewer, u"]", "[]]]"},
        {sv2005OrNewer, u"]]a]", "[]]]]a]]]"},
        {sv2005OrNewer, u"a[b", "[a[b]"},
        {sv65, u"\"\"", "\"\"\"\"\"\""},
    };
    for (const Row& row : rows) {
        TSQLScripterBase scripter(row.version);
        // Called without a second argument, the method quotes even a name that could stand bare:
        // Orders gives [Orders].
        EXPECT_EQ(Text(scripter.QuotedObjectNameWide(row.name)), row.quoted) << Text(row.name);
        EXPECT_EQ(Text(scripter.QuotedIdentifierWide(row.name)), row.quoted) << Text(row.name);
        // Appended, the same quoted name follows what the text held.
        WideString wsText = u"ON ";
        scripter.AppendQuotedObjectName(wsText, row.name);
        EXPECT_EQ(Text(wsText), std::string("ON ") + row.quoted) << Text(row.name);
        wsText = u"ON ";
        scripter.AppendQuotedIdentifier(wsText, row.name);
        EXPECT_EQ(Text(wsText), std::string("ON ") + row.quoted) << Text(row.name);
    }
}

// Quoting only when required: a name is left bare only when it is a regular identifier.
TEST(SQLScripter, QuoteOnlyWhenRequired) {
    struct Row {
        const char16_t* name;
        bool bare;
        const char* why;
    } rows[] = {
        {u"Orders", true, "plain identifier"},
        {u"_x@1#$", true, "all identifier characters"},
        {u"@param", true, "variables start with @"},
        {u"#temp", true, "temporary tables start with #"},
        {u"Gr\u00F6\u00DFe", true, "Latin-1 letters"},
        {u"\u540D\u524D", true, "letters above Latin-1"},
        {u"Order Details", false, "a blank"},
        {u"1abc", false, "leading digit"},
        {u"a-b", false, "hyphen"},
        {u"dbo.T", false, "dot"},
        {u"a]b", false, "closing bracket"},
        {u"a[b", false, "opening bracket"},
        {u"a'b", false, "single quote"},
        {u"a\"b", false, "double quote"},
        {u"x;DROP", false, "semicolon"},
        {u"x--", false, "line comment"},
        {u"x/*", false, "block comment"},
        {u"a\tb", false, "control character"},
        {u"a\u00A0b", false, "no-break space"},
        {u"", false, "the empty name"},
    };
    TSQLScripterBase s70(sv70);
    TSQLScripterBase s65(sv65);
    for (const Row& row : rows) {
        // Called on the class, without a scripter: whether a name needs quotes does not depend on
        // the version, only which quotes it gets does.
        EXPECT_EQ(TSQLScripterBase::NameNeedsQuotes(row.name), !row.bare) << row.why;
        // The quoted form is taken from the call that quotes regardless, whose results
        // AlwaysQuotedNames compares with literals. This loop therefore checks the choice between
        // bare and quoted: "a]b" must come out as "[a]]b]" and "#temp" as it went in.
        WideString expected70 = row.bare ? WideString(row.name) : s70.QuotedObjectNameWide(row.name);
        EXPECT_EQ(Text(s70.QuotedObjectNameWide(row.name, true)), Text(expected70)) << row.why;
        WideString expected65 = row.bare ? WideString(row.name) : s65.QuotedObjectNameWide(row.name);
        EXPECT_EQ(Text(s65.QuotedObjectNameWide(row.name, true)), Text(expected65)) << row.why;
    }
    EXPECT_EQ(Text(s70.QuotedObjectNameWide(u"Order Details", true)), "[Order Details]");
    EXPECT_EQ(Text(s70.QuotedObjectNameWide(u"Orders", false)), "[Orders]");
}

TEST(SQLScripter, OwnedNamesAndConversions) {
    TSQLScripterBase s70(sv70);
    TSQLScripterBase s65(sv65);
    EXPECT_EQ(Text(s70.QuotedOwnedObjectNameWide(u"dbo", u"T")), "[dbo].[T]");
    EXPECT_EQ(Text(s70.QuotedOwnedObjectNameWide(u"", u"T")), "[T]");
    EXPECT_EQ(Text(s65.QuotedOwnedObjectNameWide(u"dbo", u"T")), "\"dbo\".\"T\"");
    // Version 6.5 gets CONVERT, with the type first, and the others tested get CAST. The field
    // goes in as it is given, without quotes, so a caller whose name needs them must quote it
    // before the call.
    EXPECT_EQ(Text(s65.GetFieldTypeConvertSQLWide(u"c", u"int")), "CONVERT(int, c)");
    EXPECT_EQ(Text(s70.GetFieldTypeConvertSQLWide(u"c", u"int")), "CAST(c AS int)");
    EXPECT_EQ(Text(TSQLScripterBase(TMSSQLVersion(u"SQL 2019")).GetFieldTypeConvertSQLWide(u"c", u"int")),
              "CAST(c AS int)");
}

// Literals of names and script text are Unicode whatever their characters: a plain literal
// is read in the database's code page, which turned a name it lacks into "?". Values keep
// the N only where they need it, so a default keeps the definition it is compared by.
TEST(SQLScripter, TextLiterals) {
    const TSQLScripterBase s(sv2000), s65(sv65), s2005(sv2005OrNewer);
    const struct {
        WideString actual;
        // For an alpha and a quote, with escaping, the three quotes at the end are the doubled one
        // from the text and the one that closes the literal. With false as second argument the
        // quotes go in as they are, so that text must have been escaped before.
        const char* expected;
        const char* why;
    } cases[] = {
        {s.QuotedTextWide(u"O'Brien", true), "N'O''Brien'", "quotes doubled"},
        {s.QuotedTextWide(u"O'Brien", false), "N'O'Brien'", "already escaped"},
        {s.QuotedTextWide(u"it''s", true), "N'it''''s'", "each quote doubled once"},
        {s.QuotedTextWide(u"", true), "N''", "empty"},
        {s.QuotedTextWide(u"jos\u00E9", true), "N'jos\u00E9'", "a Latin-1 letter is no reason to drop the N"},
        {s2005.QuotedTextWide(u"\u03B1'", true), "N'\u03B1'''", "above 255"},
        {s.QuotedTextWide(u"LIKE 'A%' %d", true), "N'LIKE ''A%'' %d'", "no format characters"},
        {s65.QuotedTextWide(u"jos\u00E9", true), "'jos\u00E9'", "SQL Server 6.5 reads no N literal"},
        {s.QuotedUnicodeText(u"a'b", true), "N'a''b'", "always N"},
        {s65.QuotedUnicodeText(u"a", false), "N'a'", "always N"},
        {s.QuotedValueTextWide(u"jos\u00E9", false), "'jos\u00E9'", "a value within Latin-1"},
        {s.QuotedValueTextWide(u"\u03B1'", true), "N'\u03B1'''", "a value above 255"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.actual), c.expected) << c.why;
}

TEST(SQLScripter, RenameSchemaOnlyFor2005) {
    EXPECT_TRUE(TSQLScripterBase(sv2005OrNewer).UseSourceSchemaInRename());
    EXPECT_FALSE(TSQLScripterBase(sv70).UseSourceSchemaInRename());
    // The version given as the text "sv2005" is a named version and not the constant
    // sv2005OrNewer, so the answer is false.
    EXPECT_FALSE(TSQLScripterBase(TMSSQLVersion(u"sv2005")).UseSourceSchemaInRename());
}

TEST(SQLScripter, UnusableVersionsRaise) {
    struct Row {
        TLegacyMSSQLVersion version;
        const char* shown;
    } rows[] = {{svUnknown, "Unknown"}, {svNone, "Undetermined"}};
    for (const Row& row : rows) {
        // Making the scripter with such a version raises nothing; the error comes from the methods
        // that have to choose a syntax by version.
        TSQLScripterBase s(row.version);
        const std::string expected = std::string(
                                         " expects a version of Version 6.5, Version 7.0 or "
                                         "Version 2000 or Version 2005, but \"") +
                                     row.shown + "\" was used instead";
        // A try block in place of EXPECT_THROW, because the message is compared too. FAIL ends the
        // test when nothing is thrown.
        try {
            s.QuotedIdentifierWide(u"x");
            FAIL();
        } catch (const ESQLUtilError& e) {
            EXPECT_EQ(Text(e.Message()), "QuotedIdentifierWide" + expected);
        }
        try {
            s.QuotedObjectNameWide(u"a b", true);
            FAIL();
        } catch (const ESQLUtilError& e) {
            // This method names itself without the "Wide" at its end, unlike the other two.
            EXPECT_EQ(Text(e.Message()), "QuotedObjectName" + expected);
        }
        try {
            s.GetFieldTypeConvertSQLWide(u"c", u"int");
            FAIL();
        } catch (const ESQLUtilError& e) {
            EXPECT_EQ(Text(e.Message()), "GetFieldTypeConvertSQLWide" + expected);
        }
        EXPECT_EQ(Text(s.QuotedTextWide(u"a", true)), "N'a'") << "literals need no version";
    }
}

// The caller owns the role; the scripter is handed the bare pointer from get(), so the role has to
// live until that call is over.
std::unique_ptr<TQVSQLRole> MakeRole(const WideString& p_wsName, const WideString& p_wsAuth) {
    auto role = std::make_unique<TQVSQLRole>(p_wsName, false);
    role->SetAuthorization(p_wsAuth);
    return role;
}

TEST(SQLScripter, RoleStatements) {
    TSQLScripter scripter(sv2005OrNewer);
    struct Row {
        const char16_t* name;
        // Quoted only when required, unlike the role's name: dbo stays bare, while "Sales Team"
        // gets brackets. The brackets also keep "dbo; DROP TABLE T --" one identifier instead of
        // further statements. A text of blanks counts as none and drops the clause.
        const char16_t* authorization;
        const char* create;
    } rows[] = {
        {u"Readers", u"dbo", "CREATE ROLE [Readers] AUTHORIZATION dbo"},
        {u"Readers", u"   ", "CREATE ROLE [Readers]"},
        {u"Readers", u"", "CREATE ROLE [Readers]"},
        {u"R]x", u"Sales Team", "CREATE ROLE [R]]x] AUTHORIZATION [Sales Team]"},
        {u"R", u"dbo; DROP TABLE T --", "CREATE ROLE [R] AUTHORIZATION [dbo; DROP TABLE T --]"},
    };
    for (const Row& row : rows) {
        auto role = MakeRole(row.name, row.authorization);
        // A list of its own for each row, as the count of one and index 0 below rely on it being
        // empty before the call.
        TQVSQLStatements sql;
        scripter.GetCreateSQL(role.get(), sql);
        ASSERT_EQ(sql.Count(), 1);
        EXPECT_EQ(Text(sql.GetItems(0)), row.create);
        EXPECT_EQ(sql.GetItemInfo(0)->StatementType(), sstCreate);
    }
    auto role = MakeRole(u"Readers", u"dbo");
    TQVSQLStatements sql;
    // A role is altered by dropping it and creating it again, in that order. In the text below Y
    // stands between the two statements and X after the batch, so a single X shows that they share
    // one batch.
    scripter.GetAlterSQL(role.get(), sql);
    EXPECT_EQ(Text(sql.AsWideString(u"X", u"Y")), "DROP ROLE [Readers]YCREATE ROLE [Readers] AUTHORIZATION dboX")
        << "both go into the open batch";
    EXPECT_EQ(sql.GetItemInfo(0)->StatementType(), sstDrop);
}

TEST(SQLScripter, OnlyRolesAreScripted) {
    TSQLScripter scripter(sv70);
    TQVSQLTable table;
    TQVSQLStatements sql;
    try {
        scripter.GetCreateSQL(&table, sql);
        FAIL();
    } catch (const TSQLScripterException& e) {
        EXPECT_EQ(Text(e.Message()), "Unsupported object type: TQVSQLTable");
    }
    EXPECT_THROW(scripter.GetAlterSQL(&table, sql), TSQLScripterException);
    // Neither refused call may leave a statement behind.
    EXPECT_EQ(sql.Count(), 0);
}

}  // namespace
}  // namespace qv
