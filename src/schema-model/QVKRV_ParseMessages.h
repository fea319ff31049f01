// The catalogue of the messages said of a script while it is read: every message the
// statement readers, the model and the loading log has a name, a severity and its text,
// written once in QVKRV_ParseMessages.inc. A caller names the message and gives its
// arguments; the line and column travel beside the text in the message's record
// (TQVParseMessage), and only ParseMessageLine puts them into one line of text.
#pragma once
#include <cstdint>
#include <vector>

#include "QVText.h"

namespace qv {

// A warning never changes what was read; an error means the statement was not read whole.
enum TQVMessageSeverity { msError,
                          msWarning };

enum TQVParseMessageId : std::uint16_t {
    pmNone = 0,  // a text of no catalogue row
#define QV_PARSE_MESSAGE(name, severity, text) pm##name,
#define QV_PARSE_DETAIL(name, text) pm##name,
#include "QVKRV_ParseMessages.inc"
#undef QV_PARSE_DETAIL
#undef QV_PARSE_MESSAGE
    pmCount
};

struct TQVParseMessageEntry {
    TQVMessageSeverity m_kSeverity;
    WideStringView m_wsText;  // with %s and %d for the arguments
    // A part of other messages (what a guard expected, say): never logged alone, its severity
    // that of the message it stands in.
    bool m_bDetail = false;
};

// The entry of a message; pmNone and values beyond the catalogue give an empty error.
const TQVParseMessageEntry& ParseMessageEntry(TQVParseMessageId p_kId);

// One argument of a message's text: a text or an integer.
struct TQVMessageArg {
    bool m_bIsInt = false;
    long long m_iValue = 0;
    WideString m_wsValue;
};
inline TQVMessageArg MessageArg(const WideString& p_wsValue) { return {false, 0, p_wsValue}; }
inline TQVMessageArg MessageArg(WideStringView p_wsValue) { return {false, 0, WideString(p_wsValue)}; }
inline TQVMessageArg MessageArg(const char16_t* p_wsValue) { return {false, 0, WideString(p_wsValue)}; }
inline TQVMessageArg MessageArg(int p_iValue) { return {true, p_iValue, {}}; }
inline TQVMessageArg MessageArg(long p_iValue) { return {true, p_iValue, {}}; }
inline TQVMessageArg MessageArg(long long p_iValue) { return {true, p_iValue, {}}; }
inline TQVMessageArg MessageArg(unsigned p_iValue) { return {true, p_iValue, {}}; }
inline TQVMessageArg MessageArg(unsigned long p_iValue) { return {true, static_cast<long long>(p_iValue), {}}; }
inline TQVMessageArg MessageArg(unsigned long long p_iValue) { return {true, static_cast<long long>(p_iValue), {}}; }

// %s takes the next argument's text, %d its number (a text argument prints as itself, a
// number under %s prints in decimal), %% is one percent sign; a directive without an
// argument stays as written. The arguments are never read as formats themselves.
WideString FormatMessageText(WideStringView p_wsFormat, const std::vector<TQVMessageArg>& p_oArgs);

// One message as a value: the catalogue's row it comes from (pmNone: a text of its own), its
// severity, the line it names (0: none), the column on that line where what it is about
// begins (0: not known) and its text, formatted, without its kind and its line.
struct TQVParseMessage {
    TQVParseMessageId m_kId = pmNone;
    TQVMessageSeverity m_kSeverity = msError;
    std::int32_t m_iLine = 0;
    std::int32_t m_iColumn = 0;
    WideString m_wsText;
};

// The catalogue's message p_kId at its severity, its text filled from p_oArgs; line and
// column not yet set.
TQVParseMessage CataloguedMessage(TQVParseMessageId p_kId, const std::vector<TQVMessageArg>& p_oArgs = {});

// The message as one line of the message log and the error file:
// Parse Error: "<text>" (line: <n>), or Parse Warning: ... for a warning.
WideString ParseMessageLine(TQVMessageSeverity p_kSeverity, const WideString& p_wsText, std::int32_t p_iLine);
inline WideString ParseMessageLine(const TQVParseMessage& p_oMessage) {
    return ParseMessageLine(p_oMessage.m_kSeverity, p_oMessage.m_wsText, p_oMessage.m_iLine);
}

}  // namespace qv
