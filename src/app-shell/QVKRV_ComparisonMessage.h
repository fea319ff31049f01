// The messages of one comparison as records: which side and script they are about, the line
// and column they name, and what kind of message they are. The outcome of a comparison holds
// them; they become text only where they are shown (the message log) or written (the error
// file).
#pragma once
#include <cstdint>
#include <functional>

#include "QVKRV_ParseMessages.h"
#include "QVText.h"

namespace qv {

enum TQVMessageSide { msdSource,
                      msdTarget };

enum TQVComparisonMessageKind {
    cmkParseError,    // the reader could not read a statement whole
    cmkParseWarning,  // the reader read it, with a remark
    cmkLeftOut,       // scripting a database left an object out
    cmkComparison,    // the comparison itself (a repeated object, an object it could not compare)
};

struct TQVComparisonMessage {
    TQVMessageSide m_kSide = msdSource;
    WideString m_wsScriptFile;   // the side's script (empty: not known)
    std::int32_t m_iLine = 0;    // 0: the message names no line
    std::int32_t m_iColumn = 0;  // 0: not known
    TQVComparisonMessageKind m_kKind = cmkComparison;
    // What the message says; for a parse message without its kind and line, which
    // MessageLine adds.
    WideString m_wsText;
};

// The message as the message log shows it and the error file writes it.
inline WideString MessageLine(const TQVComparisonMessage& p_oMessage) {
    switch (p_oMessage.m_kKind) {
        case cmkParseError: return ParseMessageLine(msError, p_oMessage.m_wsText, p_oMessage.m_iLine);
        case cmkParseWarning: return ParseMessageLine(msWarning, p_oMessage.m_wsText, p_oMessage.m_iLine);
        case cmkLeftOut:
        case cmkComparison: break;
    }
    return p_oMessage.m_wsText;
}

// What the comparison reports while the tree is built.
using TQVComparisonErrorHandler = std::function<void(const TQVComparisonMessage&)>;

}  // namespace qv
