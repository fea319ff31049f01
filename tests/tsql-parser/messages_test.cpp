// The catalogue of the reader's messages.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "QVKRV_ParseMessages.h"

namespace qv {
namespace {

// Each text stands once for each severity, so that a message is changed in one place.
TEST(ParseMessages, HoldEachTextOnce) {
    std::set<std::pair<WideString, TQVMessageSeverity>> oSeen;
    for (int i = pmNone + 1; i < pmCount; ++i) {
        const TQVParseMessageEntry& e = ParseMessageEntry(static_cast<TQVParseMessageId>(i));
        EXPECT_FALSE(e.m_wsText.empty()) << i;
        EXPECT_TRUE(oSeen.insert({WideString(e.m_wsText), e.m_kSeverity}).second) << WideToUtf8(WideString(e.m_wsText));
    }
    EXPECT_TRUE(ParseMessageEntry(pmCount).m_wsText.empty());
}

}  // namespace
}  // namespace qv
