// A public sample script compared with itself: every object and every sub-item is equal.
#include <gtest/gtest.h>

#include "CompareScripts.h"
#include "QVTestSupport.h"
#include "QVTestSettings.h"

namespace qv {
namespace {

// Compares a script with itself and expects iesEqual for each object and each sub-item, so any
// difference reported here is a false one.
TEST(CompareCorpus, NorthwindAgainstItself) {
    QV_REQUIRE_CORPUS();
    test::ResetSettings();
    test::Settings().m_bParseCheckConstraints = true;
    const std::string sFile = test::CorpusFile("instnwnd.sql");
    // The script is loaded twice to give two separate structures; the equality then has to come
    // from comparing contents, not from meeting the same objects.
    auto oSource = test::LoadScript(sFile);
    auto oTarget = test::LoadScript(sFile);
    auto oCompared = test::CompareSides(*oSource->m_oStructure, *oTarget->m_oStructure);
    // An empty result would let the loop below pass without checking anything; the table count at
    // the end guards against the same for tables.
    ASSERT_FALSE(oCompared.empty());
    int iTables = 0;
    for (const auto& c : oCompared) {
        const std::string sName = WideToUtf8(c.m_oNode->ItemNameAsWideString());
        if (c.m_oNode->NodeType() == ntTable) ++iTables;
        EXPECT_EQ(c.m_oNode->CompareStatus(), iesEqual)
            << sName << ": " << WideToUtf8(c.m_oNode->CompareResultTextAsWideString());
        EXPECT_FALSE(c.m_bError) << sName << ": " << WideToUtf8(c.m_wsError);
        for (const auto& n : c.m_oSubItems)
            EXPECT_EQ(n->CompareStatus(), iesEqual) << sName << "." << WideToUtf8(n->ItemNameAsWideString()) << ": "
                                                    << WideToUtf8(n->CompareResultTextAsWideString());
    }
    EXPECT_GE(iTables, 10) << "the sample's tables were read";
}

}  // namespace
}  // namespace qv
