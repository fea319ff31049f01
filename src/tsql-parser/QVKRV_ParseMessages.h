// The catalogue of the reader's messages: every message the statement readers log has a
// name, a severity and its text, written once in QVKRV_ParseMessages.inc. A reader names the
// message and gives its arguments; the line and column travel beside the text in the
// message's record.
#pragma once
#include <cstdint>

#include "QVKRV_ErrorLogging.h"
#include "QVText.h"

namespace qv {

enum TQVParseMessageId : std::uint16_t {
    pmNone = 0,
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

}  // namespace qv
