// The tables of a sample database scripted against an empty target, in dependency order.
#include <gtest/gtest.h>

#include "NodeListScripts.h"
#include "QVKRV_DBUtils.h"

namespace qv {
namespace {

// Scripts the sample's tables against an empty target, then walks the source tables and looks up
// the line of each one's CREATE TABLE in the generated text. For each foreign key, the referenced
// table's line must come before the line of the table that holds the key.
TEST(NodeListCorpus, ReferencedTablesAreCreatedFirst) {
    QV_REQUIRE_CORPUS();
    auto o = test::MakeNodeList(test::LoadScript(test::CorpusFile("instnwnd.sql")), test::LoadSql("\n"));
    const TDBStructure& oSource = *o->m_oSource->m_oStructure;
    ASSERT_GT(o->m_oList.Count(), 5);
    TQVSQLStatements oSQL;
    bool bConvert = false;
    o->m_oList.GetAllChangeSQLWide(false, TSourceTargetName(), bConvert, oSQL, false);
    const std::vector<test::ScriptLine> oLines = test::Lines(oSQL);
    TSQLScripter oScripter(sv2005OrNewer);
    const auto CreatedAt = [&](const TQVSQLTable* p_oTable) {
        return test::IndexOf(oLines, "CREATE TABLE " + WideToUtf8(ObjectNameToQuotedText(*p_oTable->Name(), &oScripter)));
    };
    int iKeys = 0;
    for (const auto& oTable : oSource.Tables()) {
        const int iTable = CreatedAt(oTable.get());
        // An index of -1 means no CREATE TABLE line was found. It has to stop the test here,
        // because -1 is below every real index and would satisfy the order check further down.
        ASSERT_NE(iTable, -1) << WideToUtf8(oTable->Name()->AsFullObjectNameWide());
        for (const auto& oKey : oTable->Constraints()) {
            if (oKey->ConstraintType() != dbctForeignKey) continue;
            const TQVSQLTable* pReferenced = oSource.GetTableByName(oKey->GetReferenceObjectName());
            ASSERT_NE(pReferenced, nullptr);
            ++iKeys;
            // A table that references itself has one CREATE line, so a strict less-than would
            // compare an index with itself and fail.
            if (pReferenced == oTable.get()) continue;
            EXPECT_LT(CreatedAt(pReferenced), iTable)
                << WideToUtf8(oTable->Name()->AsFullObjectNameWide()) << " references "
                << WideToUtf8(pReferenced->Name()->AsFullObjectNameWide());
        }
    }
    // Without any foreign key the loop would pass having compared nothing; self-references count
    // here too.
    EXPECT_GT(iKeys, 0);
}

}  // namespace
}  // namespace qv
