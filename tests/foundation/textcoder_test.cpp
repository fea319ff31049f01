// Letter-substitution coder: decoding undoes encoding, only Latin letters change, and case
// and length are kept.
#include "QVTextCoder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The texts cover the empty string, both alphabets, a mixed line and characters outside the Latin
// letters. U+1F600 takes two char16_t units, and both must come back unchanged.
TEST(TextCoderTest, DecodeUndoesEncode) {
    const WideString aTexts[] = {
        u"",
        u"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        u"abcdefghijklmnopqrstuvwxyz",
        u"Server=db01; User=Sa; Pwd=S3cr\u00e9t!",
        u"\u00c4\u00e4 \u4e2d\u6587 \U0001F600 tab\there",
    };
    for (const WideString& ws : aTexts) EXPECT_EQ(DecodeText(EncodeText(ws)), ws) << WideToUtf8(ws);
}

TEST(TextCoderTest, OnlyLettersChangeAndKeepTheirCase) {
    // Capitals sit at 0 to 25 and small letters at 26 to 51, so i and i + 26 are the same letter
    // in both cases.
    const WideString wsAll = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const WideString wsCoded = EncodeText(wsAll);
    // This has to be an ASSERT: the loop reads up to index 51 and would run past the end of a
    // shorter result.
    ASSERT_EQ(wsCoded.size(), wsAll.size());
    for (std::size_t i = 0; i < 26; ++i) {
        EXPECT_TRUE(wsCoded[i] >= u'A' && wsCoded[i] <= u'Z') << i;
        EXPECT_EQ(wsCoded[i + 26], wsCoded[i] - u'A' + u'a') << "same letter in lower case";
    }
    // A coder that returned its input would pass the round trip and the case checks; these two
    // lines rule that out.
    EXPECT_NE(wsCoded, wsAll) << "the coder must change letters";
    EXPECT_NE(DecodeText(wsAll), wsAll);

    // The characters next to the letter ranges, "@", "[", "`" and "{", are where a wrong bound
    // would show. Accented letters and the sharp s count as others too.
    const WideString wsOthers = u"0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\u00e9\u00c9\u00df\r\n";
    EXPECT_EQ(EncodeText(wsOthers), wsOthers);
    EXPECT_EQ(DecodeText(wsOthers), wsOthers);
}

}  // namespace
}  // namespace qv
