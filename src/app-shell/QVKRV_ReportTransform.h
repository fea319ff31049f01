// Turns the report data file into the finished report with an XSL template (libxml2 and
// libxslt). Both files are parsed without network access and without loading external
// entities or DTDs; the template runs with writing files, creating folders and every network
// access refused, and may read only files that lie directly in its own folder (its shared
// library file, "Lib.*.xsl", included or imported from there).
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include "QVException.h"
#include "QVText.h"

namespace qv {

// A file that libxml2 could not parse, with what it said and where. The message is the
// reports dialog's parse-error text.
class EQVReportParseError : public Exception {
public:
    EQVReportParseError(const WideString& p_wsWhat, const WideString& p_wsFileName, int p_iErrorCode,
                        const WideString& p_wsReason, int p_iLine, int p_iPosition, const WideString& p_wsLineText);

    const WideString& What() const { return m_wsWhat; }
    const WideString& FileName() const { return m_wsFileName; }
    int ErrorCode() const { return m_iErrorCode; }
    const WideString& Reason() const { return m_wsReason; }
    int Line() const { return m_iLine; }
    int Position() const { return m_iPosition; }
    const WideString& LineText() const { return m_wsLineText; }

private:
    WideString m_wsWhat;
    WideString m_wsFileName;
    int m_iErrorCode;
    WideString m_wsReason;
    int m_iLine;
    int m_iPosition;
    WideString m_wsLineText;
};

// A template that is well-formed XML but no usable stylesheet, a transform that failed or
// stopped, or a template that tried something it may not (write a file, reach the network,
// read a file outside its folder). The message carries libxslt's own lines.
class EQVReportTransformError : public Exception {
public:
    using Exception::Exception;
};

// The "what" texts of the parse-error message.
inline constexpr const char16_t* c_wsReportDataFileWhat = u"report data file";
inline constexpr const char16_t* c_wsReportTemplateFileWhat = u"report template file";

// How long a transform may run and how much memory it may take (what the process holds
// beyond what it held when the transform began), and a flag that cancels it from another
// thread. A template can take time and memory without end (a template that calls itself
// twice at each step); past a bound, or when cancelled, it is stopped.
struct TQVReportTransformLimits {
    std::chrono::milliseconds m_oTime{std::chrono::minutes(2)};
    std::size_t m_iMemoryBytes = std::size_t(1) << 30;
    const std::atomic<bool>* m_pCancel = nullptr;
};

// Transforms the data file with the template; the result is the report's text (the
// stylesheet's output as characters, whatever encoding its xsl:output names), and in
// p_pDeclaredEncoding (when given) the encoding its xsl:output names, upper case (for plain
// text too, which declares nothing itself), empty when it names none. A file that cannot be
// parsed raises EQVReportParseError; a missing file EInOutError; anything else that goes
// wrong, a transform stopped at a bound or cancelled included, EQVReportTransformError.
WideString TransformReportFile(const WideString& p_wsDataFile, const WideString& p_wsTemplateFile,
                               std::string* p_pDeclaredEncoding = nullptr,
                               const TQVReportTransformLimits& p_oLimits = {});

}  // namespace qv
