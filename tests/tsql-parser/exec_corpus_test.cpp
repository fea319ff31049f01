// The public pubs sample: its user types (sp_addtype, three in one batch) and its trigger
// are in the model after parsing, and no system procedure call it makes is an error.
#include <gtest/gtest.h>

#include <string>

#include "DBParserReaderSupport.h"

namespace qv::test {
namespace {

TEST(ProceduresCorpusTest, PubsTypesAndTrigger) {
    QV_REQUIRE_CORPUS();
    ParsedScript o = ParseScriptFile(CorpusFile("instpubs.sql"));
    const TDBStructure& s = *o.m_oStructure;

    struct TypeExpectation {
        const char* m_sName;
        const char* m_sTypeDef;
    };
    const TypeExpectation c_aTypes[] = {{"id", "varchar(11)"}, {"tid", "varchar(6)"}, {"empid", "char(9)"}};
    ASSERT_EQ(s.UDDTs().size(), 3u);
    for (const TypeExpectation& t : c_aTypes) {
        const TQVSQLUDDT* oType = s.GetUDDTByNameWide(Utf8ToWide(t.m_sName));
        ASSERT_NE(oType, nullptr) << t.m_sName;
        EXPECT_EQ(Utf8(oType->TypeDef()), t.m_sTypeDef) << t.m_sName;
        EXPECT_EQ(Utf8(oType->NullDef()), "NOT NULL") << t.m_sName;
    }

    ASSERT_EQ(s.Triggers().size(), 1u);
    const TQVSQLTrigger* oTrigger = s.Triggers()[0].get();
    EXPECT_EQ(Utf8(oTrigger->Name()->ObjectNameAsWideString()), "employee_insupd");
    EXPECT_EQ(Utf8(oTrigger->TableName()->ObjectNameAsWideString()), "employee");
    EXPECT_EQ(oTrigger->TypesModifier(), ttmFor);
    TQVSQLTriggerTypes kEvents;
    kEvents.set(dbttInsert).set(dbttUpdate);
    EXPECT_EQ(oTrigger->TriggerTypes(), kEvents);
    EXPECT_EQ(Utf8(oTrigger->TokenTextAsWideString()).rfind("declare @min_lvl tinyint", 0), 0u);

    // The script binds no rules or defaults of the old kind.
    EXPECT_TRUE(s.Rules().empty());
    EXPECT_TRUE(s.Defaults().empty());
    for (const std::string& sMessage : o.m_oMessages) {
        EXPECT_EQ(sMessage.find("SP_ADDTYPE"), std::string::npos) << sMessage;
        EXPECT_EQ(sMessage.find("CREATE TRIGGER"), std::string::npos) << sMessage;
    }
}

}  // namespace
}  // namespace qv::test
