// The catalogue of the messages said of a script, and their records.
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

// A record carries its row, severity and filled text; only the line of the log adds the kind
// and the line.
TEST(ParseMessages, RecordsBecomeLogLinesOnlyWhenWritten) {
    TQVParseMessage oMessage =
        CataloguedMessage(pmTheNameHasCharactersSqlServerTakesIdentifiersAtMost, {MessageArg(u"%s"), MessageArg(130)});
    EXPECT_EQ(oMessage.m_kId, pmTheNameHasCharactersSqlServerTakesIdentifiersAtMost);
    EXPECT_EQ(oMessage.m_kSeverity, ParseMessageEntry(oMessage.m_kId).m_kSeverity);
    EXPECT_EQ(oMessage.m_wsText.find(u"(line:"), WideString::npos);
    EXPECT_NE(oMessage.m_wsText.find(u"130"), WideString::npos) << WideToUtf8(oMessage.m_wsText);
    oMessage.m_iLine = 3;
    oMessage.m_iColumn = 5;
    EXPECT_EQ(ParseMessageLine(oMessage), u"Parse Warning: \"" + oMessage.m_wsText + u"\" (line: 3)");
    struct {
        TQVMessageSeverity m_kSeverity;
        std::int32_t m_iLine;
        const char16_t* m_wsLine;
    } aCases[] = {
        {msError, 0, u"Parse Error: \"t\" (line: 0)"},
        {msWarning, 12, u"Parse Warning: \"t\" (line: 12)"},
    };
    for (const auto& c : aCases) EXPECT_EQ(ParseMessageLine(c.m_kSeverity, u"t", c.m_iLine), c.m_wsLine);
    EXPECT_EQ(CataloguedMessage(pmCount).m_kId, pmNone) << "beyond the catalogue";
}

// Arguments are never read as formats, %% is one percent sign and a directive the formatting
// does not know, or one left without an argument, stays as written.
TEST(ParseMessages, FormatFillsOnlyItsOwnDirectives) {
    EXPECT_EQ(FormatMessageText(u"%s at %d, 100%% of \"%s\" %x", {MessageArg(u"%d%s"), MessageArg(7), MessageArg(u"q")}),
              u"%d%s at 7, 100% of \"q\" %x");
    EXPECT_EQ(FormatMessageText(u"%s and %d", {MessageArg(size_t{12})}), u"12 and %d");
}

}  // namespace
}  // namespace qv
