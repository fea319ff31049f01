// Names, quoted identifiers, names inside constants, storage clauses and constants.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// The expected parts stand in the order in which a full name is written, and an absent part is "",
// not null. The fields are all of one type and filled by position, so swapping two of them would
// compile and quietly compare the wrong parts.
struct NameCase {
    const char* m_sText;
    const char* m_sServer;
    const char* m_sDatabase;
    const char* m_sOwner;
    const char* m_sObject;
    const char* m_sWhy;
};

// The checks are EXPECTs, so one wrong name reports its four parts together. That shows at once
// when a part has slipped into its neighbour.
void ExpectName(const TQVSQLObjectName& p_oName, const NameCase& c) {
    EXPECT_EQ(Utf8(p_oName.ServerNameAsWideString()), c.m_sServer) << c.m_sWhy;
    EXPECT_EQ(Utf8(p_oName.DBNameAsWideString()), c.m_sDatabase) << c.m_sWhy;
    EXPECT_EQ(Utf8(p_oName.OwnerNameAsWideString()), c.m_sOwner) << c.m_sWhy;
    EXPECT_EQ(Utf8(p_oName.ObjectNameAsWideString()), c.m_sObject) << c.m_sWhy;
}

TEST(ParseObjectName, PartsAreAssignedFromTheRight) {
    // The last part is the object and the parts before it are owner, database and server, going
    // left: "db.dbo.T" has no server. In "db..T" the empty place between the dots still counts as
    // the owner, which keeps db the database. A doubled closing delimiter stands for one, so
    // [c]]d] gives c]d.
    const NameCase c_aCases[] = {
        {"T (", "", "", "", "T", "one part"},
        {"dbo.T (", "", "", "dbo", "T", "owner and object"},
        {"db.dbo.T (", "", "db", "dbo", "T", "three parts"},
        {"db..T (", "", "db", "", "T", "database, empty owner"},
        {"srv.db.o.T (", "srv", "db", "o", "T", "the server only with four parts"},
        {"[my db].[a b].[c]]d] (", "", "my db", "a b", "c]d", "brackets, escaped bracket"},
        {"\"dbo\".\"Order Details\" (", "", "", "dbo", "Order Details", "double-quoted parts"},
        {"\"a\"\"b\" (", "", "", "", "a\"b", "doubled double quote"},
        {"[a /* x */ b] (", "", "", "", "a /* x */ b", "everything inside brackets is the name"},
        {"[a -- x] (", "", "", "", "a -- x", "a line comment inside brackets is part of the name"},
        {"\"go\".[it's] (", "", "", "go", "it's", "the word go and a quote inside delimiters"},
    };
    for (const NameCase& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        TQVSQLObjectName oName;
        oReader.Parser().ParseObjectName(&oName);
        ExpectName(oName, c);
        // The parenthesis is left unread, so a caller can go on with a column list. It also shows
        // that the name ended where it should.
        EXPECT_EQ(oReader.NextToken(), "(") << c.m_sWhy;
    }
}

TEST(ParseObjectNameFromConstant, NamesInsideStrings) {
    // The N prefix, the quotes and the brackets are not part of the result. The parts are then
    // assigned from the right as for a name outside a constant, and 'db..t' keeps its empty owner.
    const NameCase c_aCases[] = {
        {"N'[dbo].[x]'", "", "", "dbo", "x", "bracketed parts"},
        {"'dbo.xy'", "", "", "dbo", "xy", "plain parts"},
        {"'[a].[b].c'", "", "a", "b", "c", "three parts"},
        {"'db..t'", "", "db", "", "t", "empty owner"},
        {"'s.d.o.t'", "s", "d", "o", "t", "four parts"},
        {"'[Order Details]'", "", "", "", "Order Details", "one bracketed part"},
    };
    for (const NameCase& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        TQVSQLObjectName oName;
        oReader.Parser().ParseObjectNameFromConstant(&oName);
        ExpectName(oName, c);
    }
}

TEST(ParseObjectNameInSelect, OwnerAndNameFromAQuotedConstant) {
    // A false result does not tell whether the name was touched: the empty constant '' returns
    // false and clears both parts, while 42, which is no quoted constant, returns false and leaves
    // them as they were.
    struct {
        const char* m_sText;
        bool m_bResult;
        bool m_bUnicode;
        const char* m_sOwner;
        const char* m_sObject;
    } c_aCases[] = {
        {"'dbo.[T]]x]'", true, false, "dbo", "T]x"},
        {"N'Orders'", true, true, "", "Orders"},
        {"''", false, false, "", ""},
        {"42", false, false, "keep", "keep"},
    };
    for (const auto& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        TQVSQLObjectName oName;
        // Both parts start with a value, so the cases can tell a part that was emptied by the call
        // from one that was left alone. 'Orders' has no owner, and the old one must be gone.
        oName.SetOwnerNameAsWideString(u"keep");
        oName.SetObjectNameAsWideString(u"keep");
        bool bUnicode = false;
        EXPECT_EQ(oReader.Parser().ParseObjectNameInSelect(&oName, bUnicode), c.m_bResult) << c.m_sText;
        EXPECT_EQ(bUnicode, c.m_bUnicode) << c.m_sText;
        EXPECT_EQ(Utf8(oName.OwnerNameAsWideString()), c.m_sOwner) << c.m_sText;
        EXPECT_EQ(Utf8(oName.ObjectNameAsWideString()), c.m_sObject) << c.m_sText;
    }
}

TEST(ParseWideBrackets, KeepsEveryCharacterBetweenBrackets) {
    // Two spaces come before the bracket and two are inside it. The inner ones and the "--" belong
    // to the name, and "]]" gives one "]", so the name is "a  -- b]c" and the next token is found
    // after the single closing bracket.
    ScriptReader oReader("  [a  -- b]]c] next");
    bool bBracketed = false;
    bool bQuoted = false;
    EXPECT_EQ(Utf8(oReader.Parser().ParseWideBrackets(bBracketed, bQuoted)), "a  -- b]c");
    EXPECT_TRUE(bBracketed);
    EXPECT_FALSE(bQuoted);
    // The whitespace reported is the one before the name, not before its closing bracket.
    EXPECT_TRUE(oReader.Parser().WhiteSpaceBeforeToken());
    EXPECT_EQ(Utf8(oReader.Parser().WhiteSpaceTextAsWideString()), "  ");
    EXPECT_EQ(oReader.NextToken(), "next");
}

TEST(ParseWideBrackets, QuotedAndPlainParts) {
    // The closing delimiter ends the name even with no space behind it, as in "[x]y", where y is
    // the next token. The flags tell brackets from double quotes, and a plain word sets neither.
    struct {
        const char* m_sText;
        const char* m_sName;
        bool m_bBracketed;
        bool m_bQuoted;
        const char* m_sNext;
    } c_aCases[] = {
        {"\"Order  Details\" x", "Order  Details", false, true, "x"},
        {"\"say \"\"hi\"\"\" x", "say \"hi\"", false, true, "x"},
        {"[x]y", "x", true, false, "y"},
        {"plain(", "plain", false, false, "("},
        {"@p int", "@p", false, false, "int"},
    };
    for (const auto& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        bool bBracketed = false;
        bool bQuoted = false;
        EXPECT_EQ(Utf8(oReader.Parser().ParseWideBrackets(bBracketed, bQuoted)), c.m_sName) << c.m_sText;
        EXPECT_EQ(bBracketed, c.m_bBracketed) << c.m_sText;
        EXPECT_EQ(bQuoted, c.m_bQuoted) << c.m_sText;
        // The whitespace is asked for before NextToken moves on to the next word. The text has
        // none before the name, and the space after it must not be reported.
        EXPECT_FALSE(oReader.Parser().WhiteSpaceBeforeToken()) << c.m_sText;
        EXPECT_EQ(oReader.NextToken(), c.m_sNext) << c.m_sText;
        EXPECT_TRUE(oReader.Messages().empty()) << c.m_sText;
    }
}

TEST(ParseWideBrackets, TwoDoubleQuotesAreAnEmptyName) {
    // At the start of a name two quotes open and close it. Were they read as an escaped quote, the
    // name would run on and take the x with it.
    ScriptReader oReader("\"\" x");
    EXPECT_EQ(Utf8(oReader.Parser().ParseWideBracketsText()), "");
    EXPECT_EQ(oReader.NextToken(), "x");
    EXPECT_TRUE(oReader.Messages().empty());
}

TEST(ParseWideBrackets, UnterminatedBracketEndsAtEndOfInput) {
    ScriptReader oReader("[never closed");
    // The text given has no line end, yet the name carries "\r\n": the reader supplies one at the
    // end of the line, and an unclosed name takes in what is there up to the end of the input.
    EXPECT_EQ(Utf8(oReader.Parser().ParseWideBracketsText()), "never closed\r\n");
    EXPECT_TRUE(oReader.Parser().EndOfFile());
}

TEST(ParseOnDeviceWide, StorageClausesInAnyOrder) {
    // A result of true means that at least one clause was read. The keywords are found in either
    // case, and each name goes to its own output wherever its clause stands.
    struct {
        const char* m_sText;
        bool m_bResult;
        const char* m_sDevice;
        const char* m_sTextImage;
        const char* m_sFileStream;
    } c_aCases[] = {
        {"ON [PRIMARY] TEXTIMAGE_ON [TI] FILESTREAM_ON fs GO", true, "PRIMARY", "TI", "fs"},
        {"filestream_on fs textimage_on TI on ps GO", true, "ps", "TI", "fs"},
        {"GO", false, "", "", ""},
    };
    for (const auto& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        // Device and text image start as "old" so that the GO case shows them being emptied even
        // though no clause is found and the result is false.
        WideString wsDevice = u"old";
        WideString wsTextImage = u"old";
        WideString wsFileStream;
        EXPECT_EQ(oReader.Parser().ParseOnDeviceWide(wsDevice, wsTextImage, wsFileStream), c.m_bResult)
            << c.m_sText;
        EXPECT_EQ(Utf8(wsDevice), c.m_sDevice) << c.m_sText;
        EXPECT_EQ(Utf8(wsTextImage), c.m_sTextImage) << c.m_sText;
        EXPECT_EQ(Utf8(wsFileStream), c.m_sFileStream) << c.m_sText;
        EXPECT_EQ(oReader.NextToken(), "GO") << c.m_sText;
    }
}

TEST(ParseWideUnicodeConstant, OnlyACapitalNIsTheUnicodePrefix) {
    // The outer quotes stay in the value and the N does not. The flag concerns the doubled quotes
    // inside: with it N'it''s' gives 'it's', without it they stay doubled. A small n is read as a
    // word of its own, so the constant after it is not part of the value. "-12.5" is one value,
    // and the comma ends it.
    struct {
        const char* m_sText;
        bool m_bProcessEmbeddedQuotes;
        bool m_bUnicode;
        const char* m_sValue;
    } c_aCases[] = {
        {"N'it''s'", true, true, "'it's'"},
        {"N'it''s'", false, true, "'it''s'"},
        {"'plain'", true, false, "'plain'"},
        {"n'x'", true, false, "n"},
        {"-12.5,", true, false, "-12.5"},
    };
    for (const auto& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        // Starting from the opposite of what is expected makes the call responsible for the flag
        // in both directions: a value left untouched fails, whether true or false was due.
        bool bUnicode = !c.m_bUnicode;
        EXPECT_EQ(Utf8(oReader.Parser().ParseWideUnicodeConstant(bUnicode, c.m_bProcessEmbeddedQuotes)),
                  c.m_sValue)
            << c.m_sText;
        EXPECT_EQ(bUnicode, c.m_bUnicode) << c.m_sText;
    }
}

TEST(ParseWideQuote, CountsTheOpeningQuotes) {
    // In the second text the first quote opens the token and the next two are one escaped quote in
    // it. So the count is 1 and not 3, and the token begins with a quote. An unquoted word gives
    // 0.
    struct {
        const char* m_sText;
        const char* m_sToken;
        int m_iCount;
    } c_aCases[] = {{"\"abc\"", "abc", 1}, {"\"\"\"x\"", "\"x", 1}, {"abc", "abc", 0}};
    for (const auto& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        int32_t iCount = -1;
        EXPECT_EQ(Utf8(oReader.Parser().ParseWideQuote(iCount)), c.m_sToken) << c.m_sText;
        EXPECT_EQ(iCount, c.m_iCount) << c.m_sText;
    }
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST(ParseWideColObjectName, ColumnReferencesAndFunctionCalls) {
    // The column is lifted out of the expression and [-col-] marks its place, while the rest of
    // the call is kept without its spaces. In ISNULL(t.c, COALESCE(t.d, (0))) it is the first
    // column, t.c, that is lifted out; t.d stays in the text. A star counts as a column, and a
    // plain reference leaves the function text empty.
    struct {
        const char* m_sText;
        const char* m_sDatabase;
        const char* m_sOwner;
        const char* m_sObject;
        const char* m_sColumn;
        const char* m_sFunction;
    } c_aCases[] = {
        {"ISNULL(t.c, 0) AS x", "", "", "t", "c", "ISNULL([-col-],0)"},
        {"UPPER(LOWER([my col])) AS x", "", "", "", "my col", "UPPER(LOWER([-col-]))"},
        {"COUNT(*) AS x", "", "", "", "*", "COUNT([-col-])"},
        {"ISNULL(t.c, COALESCE(t.d, (0))) AS x", "", "", "t", "c", "ISNULL([-col-],COALESCE(t.d,(0)))"},
        {"db.o.t.c AS x", "db", "o", "t", "c", ""},
        {"o.t.c AS x", "", "o", "t", "c", ""},
        {"\"Order Details\".Quantity AS x", "", "", "Order Details", "Quantity", ""},
    };
    for (const auto& c : c_aCases) {
        ScriptReader oReader(c.m_sText);
        TQVSQLColumnName oColumn;
        // The old text shows that a plain column reference empties the output and does not just
        // leave it alone.
        WideString wsFunction = u"old";
        TQVSQLView oView;
        bool bRefsSysTable = false;
        oReader.Parser().ParseWideColObjectName(&oColumn, wsFunction, &oView, bRefsSysTable);
        EXPECT_EQ(Utf8(oColumn.DBNameAsWideString()), c.m_sDatabase) << c.m_sText;
        EXPECT_EQ(Utf8(oColumn.OwnerNameAsWideString()), c.m_sOwner) << c.m_sText;
        EXPECT_EQ(Utf8(oColumn.ObjectNameAsWideString()), c.m_sObject) << c.m_sText;
        EXPECT_EQ(Utf8(oColumn.ColumnNameAsWideString()), c.m_sColumn) << c.m_sText;
        EXPECT_EQ(Utf8(wsFunction), c.m_sFunction) << c.m_sText;
        // The view is there to collect the sources of a subquery; a function call or a column
        // reference must add none to it.
        EXPECT_EQ(oView.GetAliasedTableRefCount(), 0) << c.m_sText;
        EXPECT_EQ(oReader.NextToken(), "AS") << c.m_sText;
    }
}

TEST(ParseWideColObjectName, SubquerySourcesBecomeTableReferences) {
    // Three sources are expected: the one after FROM, the one after JOIN and the one in the nested
    // SELECT. The column [from] and the constant 'FROM' are there to show that the word in
    // brackets or quotes opens no source, which would make a fourth.
    ScriptReader oReader(
        "(SELECT max(x) FROM dbo.T JOIN [dtproperties] d ON 1 = 1 WHERE y IN (SELECT z FROM U)\n"
        " AND [from] = 'FROM' ) AS m");
    TQVSQLColumnName oColumn;
    WideString wsFunction;
    TQVSQLView oView;
    // Starts as false, so the true checked at the end can come from the call alone.
    bool bRefsSysTable = false;
    oReader.Parser().ParseWideColObjectName(&oColumn, wsFunction, &oView, bRefsSysTable);
    // max(x) is inside the subquery, so it must not be taken for a function around a column.
    EXPECT_TRUE(wsFunction.empty());
    // An ASSERT because the next lines fetch entries 0 to 2. The entries are in the order in which
    // the sources appear in the text, the nested one last.
    ASSERT_EQ(oView.GetAliasedTableRefCount(), 3);
    EXPECT_EQ(Utf8(oView.GetAliasedTableRef(0)->TableObjectName()->OwnerNameAsWideString()), "dbo");
    EXPECT_EQ(Utf8(oView.GetAliasedTableRef(0)->TableObjectName()->ObjectNameAsWideString()), "T");
    EXPECT_EQ(Utf8(oView.GetAliasedTableRef(1)->TableObjectName()->ObjectNameAsWideString()), "dtproperties");
    EXPECT_EQ(Utf8(oView.GetAliasedTableRef(2)->TableObjectName()->ObjectNameAsWideString()), "U");
    EXPECT_TRUE(bRefsSysTable);
    EXPECT_EQ(oReader.NextToken(), "AS");
}

TEST(ParseObjectNameOrFunctionCall, PlainSourceIsAnObjectName) {
    // The call f(1) further along must not turn the source into a function: what follows the name
    // itself decides. The function text is emptied, and the alias t is left for the caller.
    ScriptReader oReader("dbo.T t WHERE x = f(1)");
    TQVSQLObjectName oName;
    WideString wsFunction = u"old";
    oReader.Parser().ParseObjectNameOrFunctionCall(&oName, wsFunction);
    EXPECT_TRUE(wsFunction.empty());
    EXPECT_EQ(Utf8(oName.OwnerNameAsWideString()), "dbo");
    EXPECT_EQ(Utf8(oName.ObjectNameAsWideString()), "T");
    EXPECT_EQ(oReader.NextToken(), "t");
}

}  // namespace
}  // namespace qv::test
