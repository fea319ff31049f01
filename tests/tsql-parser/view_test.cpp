// CREATE VIEW: table references with aliases, joins, derived tables, common table expressions,
// unions, table hints, WITH CHECK OPTION, view options, the token text and the messages.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// Pairs a parse result with a shortcut to its view. The pointer owns nothing: the view belongs to
// the structure inside m_oScript, so it may be used only while this object lives.
struct ParsedView {
    ParsedScript m_oScript;
    // Stays null when the script left no view in the model, so tests assert on it before they
    // follow it.
    TQVSQLView* m_pView = nullptr;
};

// Runs one statement as a batch of its own. The appended GO ends the batch and can show up in
// results: a statement that breaks off inside a parenthesis is reported with "GO" as the token
// found instead.
ParsedView ParseView(const std::string& p_sStatement, bool p_bFilterSystemTables = false) {
    ParsedView oResult{ParseScript(p_sStatement + "\nGO\n", p_bFilterSystemTables)};
    // The first view is taken, so a statement passed here should create a single one. The
    // structure holds its views through smart pointers, which keeps the address valid when the
    // result is handed back to the caller.
    if (!oResult.m_oScript.m_oStructure->Views().empty())
        oResult.m_pView = oResult.m_oScript.m_oStructure->Views()[0].get();
    return oResult;
}

// "owner.object alias" per reference, joined by "; ".
std::string TableRefs(const TQVSQLView* p_oView) {
    // The references are written in the order in which the view holds them, so a comparison with
    // this string checks their number, order, owners and aliases in one go.
    std::string sRefs;
    for (int i = 0; i < p_oView->GetAliasedTableRefCount(); ++i) {
        const TQVSQLAliasedTableRef* pRef = p_oView->GetAliasedTableRef(i);
        if (!sRefs.empty())
            sRefs += "; ";
        const TQVSQLObjectName* pName = pRef->TableObjectName();
        // An owner is written only if the name carries one: "FROM T" gives "T" and not "dbo.T", so
        // the expected strings tell a written owner from an absent one.
        if (!pName->OwnerNameAsWideString().empty())
            sRefs += Utf8(pName->OwnerNameAsWideString()) + ".";
        sRefs += Utf8(pName->ObjectNameAsWideString());
        // Without an alias nothing is added, not even a blank: "t AS a JOIN u" gives "t a; u".
        if (!pRef->Alias().empty())
            sRefs += " " + Utf8(pRef->Alias());
    }
    return sRefs;
}

// Makes token text comparable whatever the spacing between its tokens. Blanks inside string
// literals and delimited names go too, so expected strings must be written without them. Going
// through the UTF-8 bytes is sound because the four characters dropped are ASCII and never occur
// inside a multi-byte sequence.
std::string WithoutBlanks(const WideString& p_wsText) {
    std::string sResult;
    for (char c : Utf8(p_wsText))
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t')
            sResult += c;
    return sResult;
}

TEST(CreateView, TableReferences) {
    struct {
        const char* m_sQuery;
        const char* m_sRefs;
    } const c_aCases[] = {
        {"SELECT a.x FROM dbo.T a JOIN dbo.U b ON a.id = b.id", "dbo.T a; dbo.U b"},
        {"SELECT x FROM T WHERE x = 1", "T"},
        {"SELECT a.x FROM t AS a JOIN u ON a.id = u.id", "t a; u"},
        {"SELECT x FROM [dbo].[T] AS [a] INNER JOIN [dbo].[U] AS [b] ON [a].[id] = [b].[id]", "dbo.T a; dbo.U b"},
        {"SELECT * FROM T a LEFT OUTER JOIN U b ON a.id = b.id RIGHT JOIN W c ON c.id = b.id", "T a; U b; W c"},
        {"SELECT * FROM T a CROSS APPLY dbo.f(a.id) f OUTER APPLY dbo.g(a.id) g CROSS JOIN U", "T a; U"},
        {"SELECT * FROM T, U u", "T; U u"},
        {"SELECT d.x FROM (SELECT x FROM dbo.Inner1 i WHERE i.y = 2) d JOIN U ON d.x = U.x", "dbo.Inner1 i; U"},
        {"SELECT a FROM t UNION ALL SELECT b FROM u", "t; u"},
        {"WITH c AS (SELECT id FROM dbo.T) SELECT c.x FROM c JOIN dbo.U u ON c.x = u.id", "dbo.T; dbo.U u"},
        {"SELECT a FROM t WHERE a > 1 UNION SELECT b FROM u", "t; u"},
        {"SELECT * FROM T a JOIN U b ON (a.id = b.id OR a.k <> b.k) AND a.x >= b.x", "T a; U b"},
        {"SELECT * FROM T a JOIN U b ON a.name = 'abc' AND a.n = 12 AND a.m = -1 AND a.z = N'q'", "T a; U b"},
        // A call around a column whose other arguments hold parentheses ends with its own ")".
        {"SELECT * FROM T a JOIN U b ON a.id = ISNULL(b.id, COALESCE(b.k, (0))) JOIN W c ON c.id = a.id",
         "T a; U b; W c"},
        // A delimited name may hold "(": it is a table, not a function call.
        {"SELECT x FROM [dbo].[t(1)]", "dbo.t(1)"},
        {"SELECT a.x FROM [dbo].[t(1)] a JOIN \"u(2)\" AS b ON a.id = b.id", "dbo.t(1) a; u(2) b"},
    };
    for (const auto& oCase : c_aCases) {
        ParsedView oView = ParseView(std::string("CREATE VIEW v AS ") + oCase.m_sQuery);
        // An ASSERT and not an EXPECT, because the checks below follow the pointer; a missing view
        // therefore ends the whole test, including the cases after it.
        ASSERT_NE(oView.m_pView, nullptr) << oCase.m_sQuery;
        // Indexing the first message is allowed here although the list should be empty: gtest
        // evaluates the streamed part only when the check fails, and then there is at least one
        // message.
        EXPECT_TRUE(oView.m_oScript.m_oMessages.empty()) << oCase.m_sQuery << ": " << oView.m_oScript.m_oMessages[0];
        EXPECT_EQ(TableRefs(oView.m_pView), oCase.m_sRefs) << oCase.m_sQuery;
    }
}

// A common table expression, joins with aliases and WITH CHECK OPTION: the references, the
// expression's name and columns and the option are recorded; the option is not query text.
TEST(CreateView, CommonTableExpressionJoinsAndCheckOption) {
    ParsedView oView = ParseView(
        "CREATE VIEW [dbo].[V] AS\nWITH c (x, [y]) AS (SELECT id, amt FROM dbo.T)\n"
        "SELECT c.x, u.name FROM c JOIN dbo.U AS u ON c.x = u.id LEFT JOIN dbo.W w ON w.id <= u.id\n"
        "WHERE u.name LIKE 'a%' WITH CHECK OPTION");
    ASSERT_NE(oView.m_pView, nullptr);
    EXPECT_TRUE(oView.m_oScript.m_oMessages.empty()) << oView.m_oScript.m_oMessages[0];
    TQVSQLView* pView = oView.m_pView;
    EXPECT_EQ(Utf8(pView->CTE().Name()), "c");
    // The count must be right before the columns are read by index, hence the ASSERT.
    ASSERT_EQ(pView->CTE().Columns().Count(), 2);
    EXPECT_EQ(Utf8(pView->CTE().Columns().WideStrings(0)), "x");
    // The column was written as [y]; the model holds the name without its brackets.
    EXPECT_EQ(Utf8(pView->CTE().Columns().WideStrings(1)), "y");
    // The dbo.T comes from inside the expression, and "FROM c" adds nothing to the list.
    EXPECT_EQ(TableRefs(pView), "dbo.T; dbo.U u; dbo.W w") << "the expression itself is no table";
    EXPECT_TRUE(pView->WithCheckOption());
    // The captured text keeps every token of the query (whitespace that a look-ahead
    // consumed is not part of it), the join columns and both-character operators included.
    std::string sText = WithoutBlanks(pView->TokenTextAsWideString());
    // The blanks are already gone, so the option would appear as "CHECKOPTION" if it had been
    // captured with the query.
    EXPECT_EQ(sText.find("CHECKOPTION"), std::string::npos) << sText;
    EXPECT_NE(sText.find("ONc.x=u.id"), std::string::npos) << sText;
    // The operator must come through as one piece; a reader that kept just one of its characters
    // would give "w.id<u.id" or "w.id=u.id".
    EXPECT_NE(sText.find("w.id<=u.id"), std::string::npos) << sText;
    EXPECT_NE(sText.find("LIKE'a%'"), std::string::npos) << sText;
}

// An option that the reader does not know, here FOO, sets a flag of its own and causes no message,
// and the known options before it are still recorded.
TEST(CreateView, OptionsColumnListHintsAndOperation) {
    ParsedView oView = ParseView(
        "CREATE VIEW dbo.V (a, [b]) WITH SCHEMABINDING, VIEW_METADATA, FOO AS SELECT x, y FROM dbo.T WITH (NOLOCK)");
    ASSERT_NE(oView.m_pView, nullptr);
    EXPECT_TRUE(oView.m_oScript.m_oMessages.empty()) << oView.m_oScript.m_oMessages[0];
    const TQVSQLViewWithOptions& kOptions = oView.m_pView->WithOptions();
    EXPECT_TRUE(kOptions.test(dbvoSchemaBinding));
    EXPECT_TRUE(kOptions.test(dbvoViewMetaData));
    EXPECT_TRUE(kOptions.test(dbvoUnknown));
    // An option that was not written must stay unset, which shows that the unknown one does not
    // switch on others.
    EXPECT_FALSE(kOptions.test(dbvoEncryption));
    EXPECT_EQ(TableRefs(oView.m_pView), "dbo.T");
    // The text starts at the SELECT: the column list and the view options before AS are not part
    // of it, whereas the table hint is.
    EXPECT_EQ(WithoutBlanks(oView.m_pView->TokenTextAsWideString()), "SELECTx,yFROMdbo.TWITH(NOLOCK)");
    ASSERT_EQ(oView.m_oScript.m_oStructure->GetOperationCount(), 1);
    // Compares addresses: the operation must refer to the very view that the model holds, not to
    // an equal copy.
    EXPECT_EQ(oView.m_oScript.m_oStructure->GetOperation(0)->ScriptedObjectRef(), oView.m_pView);
}

// Each broken statement is checked against the exact wording of its message, so changing a text in
// the parser means changing it here as well.
TEST(CreateView, Messages) {
    struct {
        const char* m_sStatement;
        const char* m_sMessage;
    } const c_aCases[] = {
        {"CREATE VIEW v AS SELECT * FROM T a CROSS U",
         "CROSS \"JOIN\"/\"APPLY\" EXPECTED NOT \"U\"."},
        {"CREATE VIEW v AS SELECT * FROM T a INNER APPLY dbo.f(1) f",
         "AFTER \"CROSS\"/\"OUTER\": \"APPLY\" EXPECTED, JOIN TYPE WAS 1."},
        {"CREATE VIEW v AS SELECT * FROM T WITH (FOO)",
         "... WITH ( <lock hint> expected, \"FOO\" found instead, treating as unknown lock hint."},
        {"CREATE VIEW v AS SELECT * FROM T WITH NOLOCK",
         "CREATE VIEW ... FROM ... WITH \"(\" OR \"CHECK\" EXPECTED BUT \"NOLOCK\" FOUND INSTEAD"},
        {"CREATE VIEW v AS WITH c () AS (SELECT 1 AS a) SELECT a FROM c",
         "WITH \"c\" ( <column name> expected, \")\" encountered instead"},
        {"CREATE VIEW v AS WITH c (a b) AS (SELECT 1) SELECT a FROM c",
         "WITH \"c\" ( ... \",\" or \")\" expected, \"b\" encountered instead"},
        {"CREATE VIEW v AS UPDATE T SET a = 1", "CREATE VIEW ... AS \"SELECT\"/\"WITH\" expected, \"UPDATE\" encountered instead"},
        {"CREATE VIEW v SELECT a FROM T", "CREATE VIEW ( ... ) ... \"AS\" expected, \"SELECT\" encountered instead"},
        {"CREATE VIEW v (a b) AS SELECT a FROM T", "CREATE VIEW ( ... \",\" or \")\" expected, \"b\" encountered instead"},
        {"CREATE VIEW v AS SELECT * FROM T a JOIN U b ON a.id IS NULL",
         "CREATE VIEW ... JOIN ... ON ... \"=\" EXPECTED BUT \"IS\" FOUND INSTEAD"},
        {"CREATE VIEW v AS SELECT a FROM T ORDER a", "CREATE VIEW ... ORDER \"BY\" EXPECTED BUT \"a\" FOUND INSTEAD"},
        {"CREATE VIEW v AS SELECT a FROM (SELECT a FROM T WHERE b = 1", "CREATE VIEW dbo.v ... AS ... ( ... \")\" EXPECTED, BUT \"GO\" FOUND INSTEAD"},
    };
    for (const auto& oCase : c_aCases) {
        ParsedView oView = ParseView(oCase.m_sStatement);
        ASSERT_FALSE(oView.m_oScript.m_oMessages.empty()) << oCase.m_sStatement;
        // Only the first message is compared. A broken statement may cause further ones, and these
        // are left open.
        EXPECT_EQ(oView.m_oScript.m_oMessages[0], oCase.m_sMessage) << oCase.m_sStatement;
        EXPECT_NE(oView.m_pView, nullptr) << "a broken view is still kept: " << oCase.m_sStatement;
    }
}

// The alias of a function result or derived table may name its columns. The parentheses
// after such an alias were read as a table hint: "ref" gave the lock-hint warning.
TEST(CreateView, AliasColumnListsAreNoTableHints) {
    // The column lists follow aliases of the three sources that can have one: a nodes() call, a
    // derived table and a function call, with and without AS and with and without a blank before
    // the parenthesis.
    const char* const c_aStatements[] = {
        "CREATE VIEW v AS SELECT ContactInfo.ref.value('x', 'int') AS a FROM [Person].[Person]\n"
        "OUTER APPLY [AdditionalContactInfo].nodes(\n    'declare namespace ci=\"urn:x\";\n    /ci:Info') AS "
        "ContactInfo(ref)\nWHERE [AdditionalContactInfo] IS NOT NULL;",
        "CREATE VIEW v AS SELECT s.ref.value('.', 'int') AS a FROM dbo.T t CROSS APPLY t.x.nodes(N'/r') Steps(ref)",
        "CREATE VIEW v AS SELECT d.a, d.b FROM (SELECT 1, 2) AS d (a, b) JOIN dbo.U u ON u.id = d.a",
        "CREATE VIEW v AS SELECT f.c FROM dbo.T t CROSS APPLY dbo.fn(t.id) AS f (c) WHERE f.c > 0",
    };
    for (const char* sStatement : c_aStatements) {
        ParsedView oView = ParseView(sStatement);
        ASSERT_NE(oView.m_pView, nullptr) << sStatement;
        EXPECT_TRUE(oView.m_oScript.m_oMessages.empty()) << sStatement << "\n"
                                                         << oView.m_oScript.m_oMessages[0];
    }
    // A table's hint in parentheses without WITH is still read as a hint.
    ParsedView oHint = ParseView("CREATE VIEW v AS SELECT * FROM dbo.T t (FOO)");
    // The counterpart to the cases above: here too a parenthesis follows an alias, but the source
    // is a plain table. What stands before the alias decides how the parenthesis is read, so both
    // halves must keep passing together.
    ASSERT_FALSE(oHint.m_oScript.m_oMessages.empty());
    EXPECT_EQ(oHint.m_oScript.m_oMessages[0],
              "... WITH ( <lock hint> expected, \"FOO\" found instead, treating as unknown lock hint.");
}

// WITH ( after a table source is its hint in any letter case and over line breaks; the hint
// is settled by one peeked word before the two words are looked at together.
TEST(CreateView, TableHintsInAnyCaseAndOverLines) {
    // The expected token text has no blanks but keeps the letter case of the script, so "with
    // (nolock)" is expected as "with(nolock)". A comment between WITH and its parenthesis does not
    // reach the text.
    const struct {
        const char* m_sStatement;
        const char* m_sTokenText;
        int m_iTables;  // the table references read: a hint is none
    } c_aCases[] = {
        {"CREATE VIEW v AS SELECT a FROM dbo.T with (nolock)", "SELECTaFROMdbo.Twith(nolock)", 1},
        {"CREATE VIEW v AS SELECT a FROM dbo.T t WITH\n(NOLOCK) JOIN dbo.U u WITH (TABLOCK) ON u.id = t.id",
         "SELECTaFROMdbo.TtWITH(NOLOCK)JOINdbo.UuWITH(TABLOCK)ONu.id=t.id", 2},
        {"CREATE VIEW v AS SELECT a FROM dbo.T WITH /* hint */ (NOLOCK) WHERE a = 1",
         "SELECTaFROMdbo.TWITH(NOLOCK)WHEREa=1", 1},
        // Lists of hints, each with its own arguments, read whole.
        {"CREATE VIEW v AS SELECT a FROM dbo.T WITH (NOLOCK, INDEX(ix_a)) WHERE a = 1",
         "SELECTaFROMdbo.TWITH(NOLOCK,INDEX(ix_a))WHEREa=1", 1},
        {"CREATE VIEW v AS SELECT a FROM dbo.T WITH (INDEX(ix_a), NOLOCK), dbo.U",
         "SELECTaFROMdbo.TWITH(INDEX(ix_a),NOLOCK),dbo.U", 2},
        {"CREATE VIEW v AS SELECT a FROM dbo.T t WITH (UPDLOCK, HOLDLOCK) JOIN dbo.U u ON u.id = t.id",
         "SELECTaFROMdbo.TtWITH(UPDLOCK,HOLDLOCK)JOINdbo.UuONu.id=t.id", 2},
        {"CREATE VIEW v AS SELECT a FROM dbo.T WITH (INDEX = ix_a, FORCESEEK)", "SELECTaFROMdbo.TWITH(INDEX=ix_a,FORCESEEK)", 1},
        {"CREATE VIEW v AS SELECT a FROM dbo.T WITH (INDEX(ix_a, ix_b) ROWLOCK)", "SELECTaFROMdbo.TWITH(INDEX(ix_a,ix_b)ROWLOCK)", 1},
    };
    for (const auto& oCase : c_aCases) {
        ParsedView oView = ParseView(oCase.m_sStatement);
        ASSERT_NE(oView.m_pView, nullptr) << oCase.m_sStatement;
        EXPECT_TRUE(oView.m_oScript.m_oMessages.empty()) << oCase.m_sStatement << "\n"
                                                         << oView.m_oScript.m_oMessages[0];
        EXPECT_EQ(WithoutBlanks(oView.m_pView->TokenTextAsWideString()), oCase.m_sTokenText) << oCase.m_sStatement;
        // Guards against hints being taken for tables. In "dbo.T WITH (INDEX(ix_a), NOLOCK),
        // dbo.U" the comma inside the outer parentheses separates hints and the one after them
        // separates tables, so the count is 2.
        EXPECT_EQ(oView.m_pView->GetAliasedTableRefCount(), oCase.m_iTables) << oCase.m_sStatement;
    }
}

// A body that ends before FROM is no error; the next batch is read as usual.
TEST(CreateView, BodyEndingBeforeFrom) {
    // Two batches are needed: the second shows that the first body stopped at its GO and did not
    // swallow the statement that follows.
    ParsedScript oScript = ParseScript("CREATE VIEW v AS SELECT 1 AS one\nGO\nCREATE VIEW w AS SELECT 2\n");
    EXPECT_TRUE(oScript.m_oMessages.empty()) << oScript.m_oMessages[0];
    EXPECT_EQ(oScript.m_oStructure->Views().size(), 2u);
}

// A view that reads dbo.dtproperties counts as a system object. The same script is parsed twice,
// and the filter argument decides whether such objects are merely marked or left out.
TEST(CreateView, SystemTableReader) {
    const char* const c_sScript = "DROP VIEW dbo.vp\nGO\nCREATE VIEW dbo.vp AS SELECT * FROM dbo.dtproperties\nGO\n";
    ParsedScript oKept = ParseScript(c_sScript, false);
    ASSERT_EQ(oKept.m_oStructure->Views().size(), 1u);
    bool bSystem = false;
    // Any marked operation is enough, since the script yields a DROP as well as a CREATE and the
    // test does not fix which of them carries the mark.
    for (const auto& oOperation : oKept.m_oStructure->Operations())
        bSystem = bSystem || oOperation->SystemObject();
    EXPECT_TRUE(bSystem);

    // With the filter on, removing the view alone is not enough. The DROP was read before the
    // view's body showed what it refers to, so its operation has to be removed afterwards.
    ParsedScript oFiltered = ParseScript(c_sScript, true);
    EXPECT_TRUE(oFiltered.m_oStructure->Views().empty());
    EXPECT_EQ(oFiltered.m_oStructure->GetOperationCount(), 0) << "the view and the drop before it are gone";
}

}  // namespace
}  // namespace qv::test
