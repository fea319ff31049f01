// Every table of the public sample scripts, written by the new-table change script and read
// back, compares equal to the table of the sample: column checks, named checks, type synonyms,
// typed xml and computed columns included.
#include <gtest/gtest.h>

#include "TableRoundTrip.h"

namespace qv {
namespace {

class TableRoundTripCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(TableRoundTripCorpus, EveryTableReadsBackEqual) {
    QV_REQUIRE_CORPUS();
    ResetAppContext();
    AppOptions().SetMiscParseCheckConstraints(true);
    AppOptions().SetIgnoreComputedTextParenDiffs(false);
    auto oSource = test::LoadScript(test::CorpusFile(GetParam()));
    const std::string sScript = test::NewTablesScript(*oSource);
    // The script's text is UTF-8 (a property of instawdb says "Résumé"): marked as such.
    auto oBack = test::LoadSql("\xEF\xBB\xBF" + sScript);
    for (const WideString& wsMessage : oBack->m_oMessages) ADD_FAILURE() << WideToUtf8(wsMessage);
    int iTables = 0;
    EXPECT_TRUE(test::TablesCompareEqual(*oSource, *oBack, iTables));
    EXPECT_GE(iTables, 10) << "the sample's tables were read";
}

INSTANTIATE_TEST_SUITE_P(Samples, TableRoundTripCorpus,
                         ::testing::Values("instpubs.sql", "instawdb.sql", "instnwnd.sql"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string s = p.param;
                             return s.substr(0, s.find('.'));
                         });

}  // namespace
}  // namespace qv
