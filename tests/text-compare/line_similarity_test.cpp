// The character-level similarity of two lines.
#include "QVLineSimilarity.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct SimilarityCase {
    const char16_t* m_wsLine1;
    const char16_t* m_wsLine2;
    int m_iKind;
    double m_fSimilarity;
    const char* m_sWhy;
};

class Similarity : public testing::TestWithParam<SimilarityCase> {};

TEST_P(Similarity, KindAndValue) {
    const SimilarityCase& c = GetParam();
    const TQVLineSimilarity k = ComputeLineSimilarity(c.m_wsLine1, c.m_wsLine2);
    EXPECT_EQ(k.m_iKind, c.m_iKind) << c.m_sWhy;
    EXPECT_DOUBLE_EQ(k.m_fSimilarity, c.m_fSimilarity) << c.m_sWhy;
}

INSTANTIATE_TEST_SUITE_P(
    LineSimilarity, Similarity,
    testing::Values(SimilarityCase{u"abc", u"abc", 3, 1.0, "identical"},
                    SimilarityCase{u"", u"", 3, 1.0, "two empty lines"},
                    SimilarityCase{u"abc", u"abcdef", 1, 1.0, "(2 x 3 + 0) / 6"},
                    SimilarityCase{u"ab", u"aXb", 1, 3.5 / 3, "one middle empty can exceed 1.0"},
                    SimilarityCase{u"a", u"aXYZ", 1, 0.5, "exactly one half"},
                    SimilarityCase{u"SELECT a", u"select a", 2, 0.25, "no common character in the middles"},
                    SimilarityCase{u"ABCD", u"CDAB", 2, 1.0, "anchors A and C extend over B and D"},
                    SimilarityCase{u"x1", u"x2", 2, 0.5, "R2 = 0.5, nothing covered"}));

TEST(LineSimilarity, SuffixNeverOverlapsThePrefix) {
    int p = 0, s = 0;
    ComputeCommonPrefixSuffix(u"aaa", u"aa", p, s);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(s, 0);
    ComputeCommonPrefixSuffix(u"abXcd", u"abYYcd", p, s);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(s, 2);
}

TEST(AnchorCoverage, CharactersUniqueInBothTextsAnchorTheirSurroundings) {
    EXPECT_DOUBLE_EQ(ComputeAnchorCoverage(u"ABCD", u"CDAB"), 1.0);
    // Only "q" is unique in both, and its neighbours disagree: no anchor.
    EXPECT_DOUBLE_EQ(ComputeAnchorCoverage(u"aqa", u"bqb"), 0.0);
    // "x" anchors "xy"; removing that "y" leaves the other "y" unique, so the second pass
    // over the higher code "y" anchors "yz" as well.
    EXPECT_DOUBLE_EQ(ComputeAnchorCoverage(u"xy-yz", u"xy+yz"), 0.8);
}

// A long line with every character repeated many times: the coverage visits only the codes
// present, so this is quick (the walk over all 65,536 codes per pair is gone).
TEST(AnchorCoverage, LongLinesWithFewDistinctCharacters) {
    WideString a(20000, u'a'), b(20000, u'a');
    a[10000] = u'Q';
    b[10000] = u'Q';
    EXPECT_DOUBLE_EQ(ComputeAnchorCoverage(a, b), 1.0);
}

}  // namespace
}  // namespace qv
