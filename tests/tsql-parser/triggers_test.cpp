// CREATE TRIGGER with DML and DDL events, CREATE RULE and CREATE DEFAULT.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DBParserReaderSupport.h"
#include "QVKRV_DDLEvents.h"

namespace qv::test {
namespace {

// Runs short T-SQL scripts through the parser and checks the triggers, rules and defaults it
// stores, together with the messages it logs. Most tests call ParseScript, whose result holds both
// the structure and the messages, so a full read can be told from a partial one. OnlyTrigger lends
// a pointer into that structure, or null when it holds no trigger or several; the ParsedScript
// must outlive the pointer, and callers assert on null first. One rule test drives the reader
// token by token instead, to stand inside an executed string before the rule parser is called.
const TQVSQLTrigger* OnlyTrigger(const ParsedScript& p_oScript) {
    return p_oScript.m_oStructure->Triggers().size() == 1 ? p_oScript.m_oStructure->Triggers()[0].get() : nullptr;
}

TEST(TriggerTest, DmlTriggerWithModifierEventsAndBody) {
    ParsedScript o = ParseScript(
        "CREATE TRIGGER [dbo].[tr] ON [dbo].[T] AFTER INSERT, UPDATE AS\n  SET   NOCOUNT\n ON -- c\nGO\n");
    const TQVSQLTrigger* oTrigger = OnlyTrigger(o);
    ASSERT_NE(oTrigger, nullptr) << Joined(o.m_oMessages);
    EXPECT_EQ(Utf8(oTrigger->TableName()->ObjectNameAsWideString()), "T");
    EXPECT_EQ(oTrigger->TypesModifier(), ttmAfter);
    // The whole set is compared, not two single flags, so an event the script did not name would
    // fail the test too.
    TQVSQLTriggerTypes kExpected;
    kExpected.set(dbttInsert).set(dbttUpdate);
    EXPECT_EQ(oTrigger->TriggerTypes(), kExpected);
    // The body is rebuilt from its tokens: runs of blanks and line breaks become one space, and
    // the trailing comment and the GO line are left out.
    EXPECT_EQ(Utf8(oTrigger->TokenTextAsWideString()), "SET NOCOUNT ON");
    EXPECT_TRUE(o.m_oMessages.empty()) << Joined(o.m_oMessages);
    ASSERT_EQ(o.m_oStructure->GetOperationCount(), 1);
    EXPECT_EQ(o.m_oStructure->GetOperation(0)->GetScriptedObjectRef(), oTrigger);
}

// The server keeps QUOTED_IDENTIFIER and ANSI_NULLS with a trigger as they stood at its
// CREATE: the trigger takes what the script last set, and nothing where it set nothing.
TEST(TriggerTest, KeepsTheSettingsTheScriptSetBeforeIt) {
    const struct {
        const char* m_sBefore;
        // Three states matter here: nullopt means the script did not touch the setting, which
        // differs from false, an explicit OFF. In the third case OFF is followed by ON, so
        // ANSI_NULLS ends as true while QUOTED_IDENTIFIER stays unset.
        std::optional<bool> m_oQuoted, m_oAnsiNulls;
    } aCases[] = {
        {"", std::nullopt, std::nullopt},
        {"SET QUOTED_IDENTIFIER OFF\nGO\nSET ANSI_NULLS OFF\nGO\n", false, false},
        {"SET ANSI_NULLS OFF\nGO\nSET ANSI_NULLS ON\nGO\n", std::nullopt, true},
        {"SET QUOTED_IDENTIFIER ON\nGO\n", true, std::nullopt},
    };
    for (const auto& c : aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sBefore) + "CREATE TRIGGER tr ON T AFTER INSERT AS PRINT 1\nGO\n");
        const TQVSQLTrigger* oTrigger = OnlyTrigger(o);
        ASSERT_NE(oTrigger, nullptr) << c.m_sBefore;
        EXPECT_EQ(oTrigger->QuotedIdentifier(), c.m_oQuoted) << c.m_sBefore;
        EXPECT_EQ(oTrigger->AnsiNulls(), c.m_oAnsiNulls) << c.m_sBefore;
        EXPECT_EQ(oTrigger->CopyCreate()->AnsiNulls(), c.m_oAnsiNulls) << "a copy keeps them";
    }
}

TEST(TriggerTest, OptionsAndDdlEvents) {
    // Options stand on both sides of the event: ENCRYPTION before INSTEAD OF, NOT FOR REPLICATION
    // after DELETE. Each has to be picked up at its own place.
    ParsedScript o = ParseScript("CREATE TRIGGER tr ON T WITH ENCRYPTION INSTEAD OF DELETE NOT FOR REPLICATION AS x\nGO\n");
    const TQVSQLTrigger* oTrigger = OnlyTrigger(o);
    ASSERT_NE(oTrigger, nullptr);
    EXPECT_TRUE(oTrigger->Encrypted());
    EXPECT_EQ(oTrigger->TypesModifier(), ttmInsteadOf);
    EXPECT_TRUE(oTrigger->TriggerTypes().test(dbttDelete));
    EXPECT_TRUE(oTrigger->TriggerOptions().test(dbtoNotForReplication));

    ParsedScript oDdl = ParseScript("CREATE TRIGGER tr ON DATABASE FOR CREATE_TABLE, DDL_TABLE_VIEW_EVENTS AS x\nGO\n");
    oTrigger = OnlyTrigger(oDdl);
    ASSERT_NE(oTrigger, nullptr) << Joined(oDdl.m_oMessages);
    // With ON DATABASE there is no table, and the keyword itself is stored as the table name.
    EXPECT_EQ(Utf8(oTrigger->TableName()->ObjectNameAsWideString()), "DATABASE");
    TQVSQLTriggerTypes kExpected;
    // A single event and an event group share one set. The group keeps its own flag and is not
    // spread into the events it covers, or the equality below would fail.
    kExpected.set(dbttDDLEventCreateTable).set(dbttDDLTableViewEvents);
    EXPECT_EQ(oTrigger->TriggerTypes(), kExpected);

    ParsedScript oAppend = ParseScript("CREATE TRIGGER tr ON T FOR UPDATE WITH APPEND AS x\nGO\n");
    ASSERT_NE(OnlyTrigger(oAppend), nullptr);
    EXPECT_TRUE(OnlyTrigger(oAppend)->TriggerOptions().test(dbtoWithAppend));
    EXPECT_TRUE(oAppend.m_oMessages.empty()) << Joined(oAppend.m_oMessages);
}

TEST(TriggerTest, DdlEventNames) {
    EXPECT_EQ(DDLEventFromName(u"alter_login"), dbttDDLEventAlterLogin);
    EXPECT_EQ(DDLEventFromName(u"DDL_SERVER_SECURITY_EVENTS"), dbttDDLServerSecurityEvents);
    // INSERT is a trigger event but not a DDL one, so the lookup answers with the unknown value.
    // The lower-case name above shows that the lookup ignores case.
    EXPECT_EQ(DDLEventFromName(u"INSERT"), dbttUknown);
    EXPECT_TRUE(IsServerLevelEventName(u"CREATE_LOGIN"));
    EXPECT_FALSE(IsServerLevelEventName(u"CREATE_TABLE"));
    EXPECT_TRUE(IsDatabaseLevelEventName(u"CREATE_TABLE"));
    EXPECT_FALSE(IsDDLEventName(u"SELECT"));
}

TEST(TriggerTest, Malformed) {
    struct Case {
        const char* m_sScript;
        const char* m_sMessage;
        // Tells whether the trigger is kept in spite of the message. A missing ON or an unknown
        // event drops it; a wrong word after WITH, or in place of AS or of FOR/AFTER/INSTEAD,
        // leaves it in the structure.
        bool m_bTriggerAdded;
    };
    const Case c_aCases[] = {
        {"CREATE TRIGGER tr FOR T", "CREATE TRIGGER <NAME> \"ON\" expected, \"FOR\" encountered instead", false},
        {"CREATE TRIGGER tr ON T FOR SELECT AS x",
         "CREATE TRIGGER <NAME> ON <TABLE NAME>  FOR \"INSERT\"|\"UPDATE\"|\"DELETE\" EXPECTED, \"SELECT\" ENCOUNTERED INSTEAD",
         false},
        {"CREATE TRIGGER tr ON T FOR INSERT WITH x AS y",
         "CREATE TRIGGER ... WITH \"APPEND\" EXPECTED, \"x\" ENCOUNTERED INSTEAD.", true},
        {"CREATE TRIGGER tr ON T FOR INSERT x",
         "CREATE TRIGGER <NAME> ON <TABLE NAME>  FOR <...> \"AS\" EXPECTED, \"x\" ENCOUNTERED INSTEAD", true},
        {"CREATE TRIGGER tr ON T WHEN INSERT AS x",
         "CREATE TRIGGER <NAME> ON <TABLE NAME> ... FOR/AFTER/INSTEAD EXPECTED, \"WHEN\" FOUND INSTEAD.", true},
    };
    for (const Case& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sScript) + "\nGO\n");
        ASSERT_FALSE(o.m_oMessages.empty()) << c.m_sScript;
        // Only the first message is compared, so a case may log more after it. The assertion above
        // keeps the index valid when nothing was logged.
        EXPECT_EQ(o.m_oMessages[0], c.m_sMessage) << c.m_sScript;
        EXPECT_EQ(o.m_oStructure->Triggers().size(), c.m_bTriggerAdded ? 1u : 0u) << c.m_sScript;
    }
}

// ---- rules and defaults ----------------------------------------------------------------------

TEST(RuleDefaultTest, RuleConditionOnOneLine) {
    ParsedScript o = ParseScript("CREATE RULE r AS\n  @v   >= 0\n   AND @v < 10\nGO\n");
    ASSERT_EQ(o.m_oStructure->Rules().size(), 1u) << Joined(o.m_oMessages);
    EXPECT_EQ(Utf8(o.m_oStructure->Rules()[0]->DefTextAsWideString()), "@v >= 0 AND @v < 10");
    EXPECT_EQ(o.m_oStructure->GetOperation(0)->GetScriptedObjectRef(), o.m_oStructure->Rules()[0].get());
}

// A rule without AS used to vanish without a word.
TEST(RuleDefaultTest, RuleWithoutAsIsReported) {
    ParsedScript o = ParseScript("CREATE RULE r @v > 0\nGO\n");
    EXPECT_TRUE(o.m_oStructure->Rules().empty());
    // Comparing the whole list also proves that the rest of the statement, \"> 0\", adds no second
    // message.
    EXPECT_EQ(o.m_oMessages, (std::vector<std::string>{"CREATE RULE <NAME> \"AS\" EXPECTED, BUT \"@v\" FOUND INSTEAD"}));
}

TEST(RuleDefaultTest, DefaultValues) {
    struct Case {
        const char* m_sValue;
        // The text without its outer quotes and with doubled quotes halved: 'it''s' is stored as
        // it's. Numbers and expressions stay as written.
        const char* m_sStored;
        // Once the quotes are gone, this flag is what tells the string 'x' from an expression
        // reading x.
        bool m_bString;
        const char* m_sWhy;
    };
    const Case c_aCases[] = {
        {"0", "0", false, "a number"},
        {"'x'", "x", true, "a string, handed to the escaped-value setter"},
        {"'it''s'", "it's", true, "a doubled quote"},
        {"getdate()", "getdate()", false, "a function call is kept whole"},
        {"-1 * 2", "-1 * 2", false, "an expression is kept whole"},
    };
    for (const Case& c : c_aCases) {
        ParsedScript o = ParseScript(std::string("CREATE DEFAULT d AS ") + c.m_sValue + "\nGO\n");
        ASSERT_EQ(o.m_oStructure->Defaults().size(), 1u) << c.m_sWhy;
        const TQVSQLDefault* oDefault = o.m_oStructure->Defaults()[0].get();
        EXPECT_EQ(Utf8(oDefault->DefaultValueAsUnescaped()), c.m_sStored) << c.m_sWhy;
        EXPECT_EQ(oDefault->ValueIsString(), c.m_bString) << c.m_sWhy;
        EXPECT_TRUE(o.m_oMessages.empty()) << c.m_sWhy << "\n"
                                           << Joined(o.m_oMessages);
    }
    ParsedScript o = ParseScript("CREATE DEFAULT d 0\nGO\n");
    EXPECT_TRUE(o.m_oStructure->Defaults().empty());
    EXPECT_EQ(o.m_oMessages, (std::vector<std::string>{"CREATE DEFAULT <NAME> \"AS\" EXPECTED, BUT \"0\" FOUND INSTEAD"}));
}

// The rule reader inside an executed string: EXEC ('CREATE RULE r AS @v IN (''a'', ''b'')')
TEST(RuleDefaultTest, RuleInsideAnExecutedString) {
    // Quotes inside the executed string are doubled, so the inner text reads @v IN ('a', 'go',
    // '--'). The words go and -- are literals there and must neither end the batch nor start a
    // comment.
    test::ScriptReader oReader("EXEC ('CREATE RULE r AS @v IN (''a'', ''go'', ''--'')') z\nGO\n");
    oReader.NextToken();  // EXEC
    oReader.NextToken();  // (
    // The literal comes right after the parenthesis. Once it is opened, tokens come from its text,
    // which is how the loop below can read CREATE RULE r.
    ASSERT_TRUE(oReader.Parser().OpenEmbeddedLiteral(false));
    for (int i = 0; i < 3; ++i)
        oReader.NextToken();  // CREATE RULE r
    auto oName = std::make_unique<TQVSQLObjectName>(u"r");
    TScriptOperation oOperation;
    // The name is already consumed and is passed in separately, so the rule parser starts at AS.
    oReader.Parser().ParseCreateRule(oName.get(), &oOperation, true);
    oReader.Parser().CloseEmbeddedLiteral();
    ASSERT_EQ(oReader.Structure().Rules().size(), 1u);
    EXPECT_EQ(Utf8(oReader.Structure().Rules()[0]->DefTextAsWideString()), "@v IN ('a', 'go', '--')")
        << "the closing quote of the executed string ends the rule";
    // After the close the reader must stand just behind the literal in the outer script: the
    // parenthesis and z come next, neither skipped nor swallowed by the rule.
    EXPECT_EQ(oReader.NextToken(), ")");
    EXPECT_EQ(oReader.NextToken(), "z");
}

// The word after the name is checked first; without it nothing is kept.
TEST(TriggerRuleDefaultTest, MissingWordAfterTheNameIsReported) {
    struct {
        const char* m_sScript;
        const char* m_sMessage;
    } const c_aCases[] = {
        {"CREATE TRIGGER tr FOR T AFTER INSERT AS x", "CREATE TRIGGER <NAME> \"ON\" expected, \"FOR\" encountered instead"},
        {"CREATE RULE r IS @v > 0", "CREATE RULE <NAME> \"AS\" EXPECTED, BUT \"IS\" FOUND INSTEAD"},
        {"CREATE DEFAULT d = 0", "CREATE DEFAULT <NAME> \"AS\" EXPECTED, BUT \"=\" FOUND INSTEAD"},
    };
    for (const auto& c : c_aCases) {
        ParsedScript o = ParseScript(std::string(c.m_sScript) + "\nGO\n");
        ASSERT_FALSE(o.m_oMessages.empty()) << c.m_sScript;
        EXPECT_EQ(o.m_oMessages[0], c.m_sMessage) << c.m_sScript;
        // Checking the three collections together lets one line serve every row, whichever
        // statement it holds.
        EXPECT_TRUE(o.m_oStructure->Triggers().empty() && o.m_oStructure->Rules().empty() &&
                    o.m_oStructure->Defaults().empty())
            << c.m_sScript;
    }
}

}  // namespace
}  // namespace qv::test
