// The record kept with each line of a message list: the script line count at the moment the
// message was logged, the column on that line where what the message is about begins (when
// the parser knows it), its severity and the message itself without its kind and line. The
// parser logs messages; the shell's handlers read them.
#pragma once
#include <cstdint>
#include <utility>

#include "QVText.h"

namespace qv {

// A warning never changes what was read; an error means the statement was not read whole.
enum TQVMessageSeverity { msError,
                          msWarning };

class TQVMessageLogInfo {
public:
    TQVMessageLogInfo() = default;
    explicit TQVMessageLogInfo(std::int32_t p_iLineNumber, TQVMessageSeverity p_kSeverity = msError,
                               std::int32_t p_iColumn = 0, WideString p_wsMessage = WideString())
        : m_iLineNumber(p_iLineNumber), m_iColumn(p_iColumn), m_kSeverity(p_kSeverity), m_wsMessage(std::move(p_wsMessage)) {}

    TQVMessageSeverity Severity() const { return m_kSeverity; }

    std::int32_t LineNumber() const { return m_iLineNumber; }
    void SetLineNumber(std::int32_t p_iValue) { m_iLineNumber = p_iValue; }
    // 1-based; 0 when not known.
    std::int32_t Column() const { return m_iColumn; }
    // What the message says, as the parser put it, without "Parse Error: " and the line
    // (empty when the list's line is all there is).
    const WideString& Message() const { return m_wsMessage; }

private:
    std::int32_t m_iLineNumber = 0;
    std::int32_t m_iColumn = 0;
    TQVMessageSeverity m_kSeverity = msError;
    WideString m_wsMessage;
};

// One parse message as a value: its text as the parser wrote it, the line it names (0: none),
// the column on that line (0: not known) and its severity.
struct TQVParseMessage {
    WideString m_wsText;
    std::int32_t m_iLine = 0;
    std::int32_t m_iColumn = 0;
    TQVMessageSeverity m_kSeverity = msError;
};

}  // namespace qv
