// The record kept with each line of a message list: the script line count at the moment the
// message was logged. The parser logs messages; the shell's handlers read them.
#pragma once
#include <cstdint>

namespace qv {

class TQVMessageLogInfo {
public:
    TQVMessageLogInfo() = default;
    explicit TQVMessageLogInfo(std::int32_t p_iLineNumber) : m_iLineNumber(p_iLineNumber) {}

    std::int32_t LineNumber() const { return m_iLineNumber; }
    void SetLineNumber(std::int32_t p_iValue) { m_iLineNumber = p_iValue; }

private:
    std::int32_t m_iLineNumber = 0;
};

}  // namespace qv
