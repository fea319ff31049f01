/*
 * Builds the texts of parse messages from a table of rows generated from the catalogue include.
 * CataloguedMessage looks a row up by its id, takes the severity from it and has FormatMessageText
 * fill in the arguments. ParseMessageLine then turns severity, text and line into one line for
 * output.
 */
#include "QVKRV_ParseMessages.h"

#include <iterator>

namespace qv {

namespace {

// Rows are found by position, so they must stand in the order of the enumerators, which the same
// include generates. Row 0 is written by hand for pmNone.
constexpr TQVParseMessageEntry c_aEntries[] = {
    {msError, WideStringView()},
#define QV_PARSE_MESSAGE(name, severity, text) {severity, WideStringView(text)},
#define QV_PARSE_DETAIL(name, text) {msError, WideStringView(text), true},
#include "QVKRV_ParseMessages.inc"
#undef QV_PARSE_DETAIL
#undef QV_PARSE_MESSAGE
};
static_assert(std::size(c_aEntries) == pmCount, "one entry per message");

}  // namespace

const TQVParseMessageEntry& ParseMessageEntry(TQVParseMessageId p_kId) {
    return p_kId < pmCount ? c_aEntries[p_kId] : c_aEntries[pmNone];
}

// One pass from left to right: "%s: %d%%" with "T1" and 5 gives "T1: 5%".
WideString FormatMessageText(WideStringView p_wsFormat, const std::vector<TQVMessageArg>& p_oArgs) {
    WideString wsResult;
    wsResult.reserve(p_wsFormat.size() + 32);
    size_t iArg = 0;
    for (size_t i = 0; i < p_wsFormat.size(); ++i) {
        const char16_t c = p_wsFormat[i];
        if (c != u'%' || i + 1 >= p_wsFormat.size()) {
            wsResult += c;
            continue;
        }
        const char16_t d = p_wsFormat[i + 1];
        if (d == u'%') {
            wsResult += u'%';
            ++i;
        } else if ((d == u's' || d == u'd') && iArg < p_oArgs.size()) {
            const TQVMessageArg& oArg = p_oArgs[iArg++];
            wsResult += oArg.m_bIsInt ? IntToWide(oArg.m_iValue) : oArg.m_wsValue;
            ++i;
        } else {
            // Only the percent sign is written; the next round copies the character after it,
            // which keeps the directive as written.
            wsResult += c;
        }
    }
    return wsResult;
}

TQVParseMessage CataloguedMessage(TQVParseMessageId p_kId, const std::vector<TQVMessageArg>& p_oArgs) {
    const TQVParseMessageEntry& oEntry = ParseMessageEntry(p_kId);
    TQVParseMessage oMessage;
    // An id outside the catalogue is recorded as pmNone, matching the row its severity and text
    // came from.
    oMessage.m_kId = p_kId < pmCount ? p_kId : pmNone;
    oMessage.m_kSeverity = oEntry.m_kSeverity;
    oMessage.m_wsText = FormatMessageText(oEntry.m_wsText, p_oArgs);
    return oMessage;
}

WideString ParseMessageLine(TQVMessageSeverity p_kSeverity, const WideString& p_wsText, std::int32_t p_iLine) {
    return (p_kSeverity == msWarning ? u"Parse Warning: \"" : u"Parse Error: \"") + p_wsText + u"\" (line: " +
           IntToWide(p_iLine) + u")";
}

}  // namespace qv
