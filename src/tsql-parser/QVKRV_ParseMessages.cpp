/*
 * Expands the shared message list into a constant table, from which the parser formats a message's
 * text, either to return it or to log it.
 */
#include "QVKRV_ParseMessages.h"

#include "QVKRV_DBParser.h"

#include <iterator>

namespace qv {

namespace {

// Rows follow the enum's order because both expand the same list, so an id is its row's index; the
// first row serves pmNone.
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

WideString TDBSQLParser::ParseDetail(TQVParseMessageId p_kId, const std::vector<TFormatArg>& p_oArgs) {
    return FormatWide(WideString(ParseMessageEntry(p_kId).m_wsText), p_oArgs);
}

void TDBSQLParser::LogCatalogued(TQVParseMessageId p_kId, const std::vector<TFormatArg>& p_oArgs) {
    const TQVParseMessageEntry& oEntry = ParseMessageEntry(p_kId);
    const WideString wsText = FormatWide(WideString(oEntry.m_wsText), p_oArgs);
    // Any severity but msWarning is logged as an error, including the empty entry an out-of-range
    // id gives.
    if (oEntry.m_kSeverity == msWarning)
        LogParseWarningWide(wsText);
    else
        LogParseErrorWide(wsText);
}

}  // namespace qv
