// CREATE FULLTEXT INDEX with its clauses, and CREATE FULLTEXT CATALOG with or without its guard.
#include <gtest/gtest.h>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

// Each script that needs the table starts with this text, so it ends with its own GO. The column t
// is there to serve as a TYPE COLUMN.
const char* const c_sTable = "CREATE TABLE dbo.T (id int NOT NULL, c1 nvarchar(100), c2 nvarchar(100), t nchar(8))\nGO\n";

// Gives null when the table is absent, has no index or more than one, or has an index of another
// kind, so a single ASSERT_NE in the caller covers all of these. Callers keep the ParsedScript in
// a local while they use the result.
TQVSQLFullTextIndex* OnlyIndex(const ParsedScript& p_oParsed) {
    TQVSQLTable* oTable = p_oParsed.Table("T");
    if (oTable == nullptr || oTable->GetIndexCount() != 1)
        return nullptr;
    return dynamic_cast<TQVSQLFullTextIndex*>(oTable->GetIndex(0));
}

TEST(FullTextTest, IndexClauses) {
    struct Case {
        const char* m_sClauses;  // after KEY INDEX PK_T
        const char* m_sCatalog;
        const char* m_sFileGroup;
        const char* m_sChangeTracking;
        const char* m_sStopList;
        bool m_bNoPopulation;
        const char* m_sMessage;  // empty: none
        // The default lets the rows with one message or none leave this field out.
        const char* m_sSecondMessage = nullptr;
    };
    // FILEGROUP is recognised by its keyword and not by its place, so both orders give the same
    // result. In "(cat, fg)" the missing keyword is reported and fg is left unread, so the check
    // for ")" meets it again and gives the second message. For WITH, both the parentheses and the
    // "=" are optional.
    const Case c_aCases[] = {
        {"ON (FILEGROUP fg, cat)", "cat", "fg", "", "", false, ""},
        {"ON (cat, FILEGROUP fg)", "cat", "fg", "", "", false, ""},
        {"ON (cat)", "cat", "", "", "", false, ""},
        {"ON cat", "cat", "", "", "", false, ""},
        {"ON (cat, fg)", "cat", "", "", "", false,
         "CREATE FULLTEXT INDEX ON ... KEY INDEX ON ( ... , \"FILEGROUP\" EXPECTED, BUT \"fg\" FOUND INSTEAD",
         "CREATE FULLTEXT INDEX ON ... KEY INDEX ON ( ... \")\" EXPECTED, BUT \"fg\" FOUND INSTEAD"},
        {"ON cat WITH (CHANGE_TRACKING = MANUAL, STOPLIST = SYSTEM)", "cat", "", "MANUAL", "SYSTEM", false, ""},
        {"WITH CHANGE_TRACKING = OFF, NO POPULATION", "", "", "OFF", "", true, ""},
        {"WITH CHANGE_TRACKING OFF", "", "", "OFF", "", false, ""},
        {"WITH CHANGE_TRACKING AUTO", "", "", "AUTO", "", false, ""},
        {"WITH (STOPLIST = [sl]", "", "", "", "sl", false,
         "CREATE FULLTEXT INDEX ON ... KEY INDEX ON (...) WITH ( ... \")\" EXPECTED, BUT \"GO\" FOUND INSTEAD"},
    };
    for (const Case& oCase : c_aCases) {
        ParsedScript oParsed = ParseScript(std::string(c_sTable) + "CREATE FULLTEXT INDEX ON dbo.T (c1) KEY INDEX PK_T " +
                                           oCase.m_sClauses + "\nGO\n");
        // The call to front() in the failure text is safe on an empty list, because it is
        // evaluated only when the expectation fails, and then there is at least one message.
        if (*oCase.m_sMessage == '\0')
            EXPECT_TRUE(oParsed.m_oMessages.empty()) << oCase.m_sClauses << ": " << oParsed.m_oMessages.front();
        else
            EXPECT_EQ(oParsed.m_oMessages,
                      (oCase.m_sSecondMessage == nullptr
                           ? std::vector<std::string>{oCase.m_sMessage}
                           : std::vector<std::string>{oCase.m_sMessage, oCase.m_sSecondMessage}))
                << oCase.m_sClauses;
        TQVSQLFullTextIndex* oIndex = OnlyIndex(oParsed);
        // The index must exist even in the rows that expect a message: a faulty clause costs its
        // own value, not the whole index.
        ASSERT_NE(oIndex, nullptr) << oCase.m_sClauses;
        // The statement gives the index no name of its own, so the one after KEY INDEX is stored
        // as its name.
        EXPECT_EQ(Utf8(oIndex->IndexName()->ObjectNameAsWideString()), "PK_T");
        EXPECT_EQ(Utf8(oIndex->CatalogFileGroupCatalog()), oCase.m_sCatalog) << oCase.m_sClauses;
        EXPECT_EQ(Utf8(oIndex->CatalogFileGroup()), oCase.m_sFileGroup) << oCase.m_sClauses;
        EXPECT_EQ(Utf8(oIndex->ChangeTrackingOption()), oCase.m_sChangeTracking) << oCase.m_sClauses;
        EXPECT_EQ(Utf8(oIndex->StopListOption()), oCase.m_sStopList) << oCase.m_sClauses;
        // NO POPULATION is kept in a flag of its own, so the tracking option beside it stays a
        // plain "OFF".
        EXPECT_EQ(oIndex->ChangeTrackingOptionNoPop(), oCase.m_bNoPopulation) << oCase.m_sClauses;
    }
}

TEST(FullTextTest, IndexColumnsAndTheTableCreateText) {
    ParsedScript oParsed = ParseScript(std::string(c_sTable) +
                                       "CREATE FULLTEXT INDEX ON dbo.T ([c1] TYPE COLUMN t LANGUAGE 1033, c2) KEY INDEX PK_T "
                                       "ON Cat\nGO\n");
    EXPECT_TRUE(oParsed.m_oMessages.empty()) << oParsed.m_oMessages.front();
    TQVSQLFullTextIndex* oIndex = OnlyIndex(oParsed);
    ASSERT_NE(oIndex, nullptr);
    // Two columns and not three: t belongs to c1 as its type column and is not indexed itself.
    ASSERT_EQ(oIndex->Columns().size(), 2u);
    // The list holds its columns through a base type, so the cast is needed to reach the full-text
    // details and also checks the kind.
    auto* oFirst = dynamic_cast<TQVSQLFullTextIndexColumn*>(oIndex->Columns()[0].get());
    auto* oSecond = dynamic_cast<TQVSQLFullTextIndexColumn*>(oIndex->Columns()[1].get());
    ASSERT_NE(oFirst, nullptr);
    ASSERT_NE(oSecond, nullptr);
    EXPECT_EQ(Utf8(oFirst->ColumnName()), "c1");
    EXPECT_EQ(Utf8(oFirst->TypeColumnName()), "t");
    // The language stays the text of the script; it is not turned into a number.
    EXPECT_EQ(Utf8(oFirst->LanguageTerm()), "1033");
    EXPECT_EQ(Utf8(oSecond->ColumnName()), "c2");
    EXPECT_TRUE(oSecond->TypeColumnName().empty());
    // The statement goes with the table's CREATE, so that a change script can repeat it.
    TScriptOperation* oCreate = oParsed.m_oStructure->Operations().front().get();
    // The table is the first statement of the script, so its CREATE is the first operation, and
    // the index text is looked for in that operation's supplementary text.
    EXPECT_NE(Utf8(oCreate->GetSupplText()->GetTextWide()).find("CREATE FULLTEXT INDEX ON dbo.T"), std::string::npos);
}

// Two ways to lack a table: nothing of that name at all, and a view in its place. The view is
// found, so it gets a different message.
TEST(FullTextTest, IndexWithoutItsTable) {
    struct Case {
        const char* m_sScript;
        const char* m_sMessage;
    };
    const Case c_aCases[] = {
        {"CREATE FULLTEXT INDEX ON dbo.T (c1) KEY INDEX PK_T\nGO\n",
         "UNABLE TO FIND TABLE/VIEW \"T\" REFERRED TO BY CREATE FULLTEXT INDEX STATEMENT"},
        {"CREATE VIEW dbo.T AS SELECT 1 AS c1\nGO\nCREATE FULLTEXT INDEX ON dbo.T (c1) KEY INDEX PK_T\nGO\n",
         "ParseCreateFullTextIndex encountered an unusual situation - full text index only supported for tables"},
    };
    for (const Case& oCase : c_aCases) {
        ParsedScript oParsed = ParseScript(oCase.m_sScript);
        // The message is searched for in the list, so others may stand beside it. The comparison
        // is by content, since the list holds std::string.
        EXPECT_NE(std::find(oParsed.m_oMessages.begin(), oParsed.m_oMessages.end(), oCase.m_sMessage),
                  oParsed.m_oMessages.end())
            << oCase.m_sScript;
        // The index statement must not bring a table into being for its own use.
        EXPECT_EQ(oParsed.m_oStructure->GetTableCount(), 0);
    }
}

TEST(FullTextTest, CatalogWithOrWithoutGuard) {
    struct Case {
        const char* m_sClauses;
        bool m_bDefault;
        bool m_bAccent;
        const char* m_sFileGroup;
        const char* m_sPath;
        const char* m_sOwner;
        const char* m_sMessage;
    };
    // Unlike CHANGE_TRACKING, ACCENT_SENSITIVITY requires its "=", so the form without it is
    // reported and the flag stays false.
    const Case c_aCases[] = {
        {"AS DEFAULT", true, false, "", "", "", ""},
        {"WITH ACCENT_SENSITIVITY = ON AUTHORIZATION [dbo]", false, true, "", "", "dbo", ""},
        {"ON FILEGROUP fg IN PATH 'c:\\ft' WITH ACCENT_SENSITIVITY = OFF", false, false, "fg", "'c:\\ft'", "", ""},
        {"WITH ACCENT_SENSITIVITY ON", false, false, "", "", "",
         "CREATE FULLTEXT CATALOG ... WITH ACCENT_SENSITIVITY \"=\" EXPECTED, BUT \"ON\" FOUND INSTEAD."},
        {"AS OWNER", false, false, "", "", "", "CREATE FULLTEXT CATALOG ... AS \"DEFAULT\" EXPECTED, BUT \"OWNER\" FOUND INSTEAD."},
    };
    // Every row runs with the guard and without it against the same expected values, ten scripts
    // in all, so the guard may neither add a message nor hide the catalog.
    for (const char* sGuard : {"IF NOT EXISTS (SELECT * FROM sysfulltextcatalogs ftc WHERE ftc.name = N'Cat')\n", ""})
        for (const Case& oCase : c_aCases) {
            ParsedScript oParsed = ParseScript(std::string(sGuard) + "CREATE FULLTEXT CATALOG [Cat] " + oCase.m_sClauses +
                                               "\nGO\n");
            EXPECT_EQ(oParsed.m_oMessages, OneOrNoMessage(oCase.m_sMessage)) << oCase.m_sClauses;
            const auto& oCatalogs = oParsed.m_oStructure->FullTextCatalogs();
            // A clause that is reported still leaves the catalog in the model, with that clause's
            // value at its default.
            ASSERT_EQ(oCatalogs.size(), 1u) << oCase.m_sClauses;
            const TQVSQLFullTextCatalog& oCatalog = *oCatalogs[0];
            EXPECT_EQ(Utf8(oCatalog.Name()->ObjectNameAsWideString()), "Cat");
            EXPECT_EQ(oCatalog.IsDefault(), oCase.m_bDefault) << oCase.m_sClauses;
            // False stands for OFF as well as for a clause that is absent or could not be read;
            // the flag alone does not tell these apart.
            EXPECT_EQ(oCatalog.AccentSensitivity(), oCase.m_bAccent) << oCase.m_sClauses;
            EXPECT_EQ(Utf8(oCatalog.FileGroup()), oCase.m_sFileGroup) << oCase.m_sClauses;
            // The path keeps the quotes of the script, while the owner below loses its brackets:
            // [dbo] is stored as dbo.
            EXPECT_EQ(Utf8(oCatalog.Path()), oCase.m_sPath) << oCase.m_sClauses;
            EXPECT_EQ(Utf8(oCatalog.Authorization()), oCase.m_sOwner) << oCase.m_sClauses;
        }
}

}  // namespace
}  // namespace qv::test
