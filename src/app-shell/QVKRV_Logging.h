// The program's log: configured from the per-user "QVKSVA.l4d" properties file (the
// "lumolog." lines the options dialog writes: a root level for the file appender and the
// log file's path), written as XML events to that file. Without a usable configuration
// nothing is logged.
//
// The logging library lives in a module of its own (qvksva-log.so), loaded only when the
// configuration turns logging on: a run that logs nothing maps none of the logging libraries.
// The program looks for it beside itself, then in lib/kestrova below its prefix (installed:
// <prefix>/bin/qvksva).
#pragma once
#include <string>
#include <vector>

#include "QVText.h"

namespace qv {

// File name of the logging module and the names of its entry points (all plain C):
//   int  QVKSVA_LogConfigure(const char* level, const char* file)  0 when the file cannot be opened
//   void QVKSVA_LogDebug(const char* text), QVKSVA_LogError(const char* text)
//   void QVKSVA_LogOff(), QVKSVA_LogShutdown()
inline constexpr const char* c_sLogModuleName = "qvksva-log.so";

// Where the logging module is looked for, in this order; p_sProgramFolder ends with a separator.
std::vector<std::string> LogModuleCandidates(const std::string& p_sProgramFolder);

// Reads the level and the log file path; false when the file does not exist (both empty).
bool ReadLogConfigFile(const WideString& p_wsFileName, WideString& p_wsLevel, WideString& p_wsLogFile);
// Configures logging from the file: a file appender with the XML layout at the given level,
// or no logging at all when the file gives no level or path. Logging that is on but whose
// module cannot be used is said once on standard error, and the run goes on without it.
void ConfigureLogging(const WideString& p_wsConfigFile);
// Writes a debug line; the caller has removed every secret from the text.
void LogDebug(const WideString& p_wsText);
// Writes an error line; the caller has removed every secret from the text.
void LogError(const WideString& p_wsText);
// Releases the logging library's appenders (at program end).
void ShutdownLogging();

}  // namespace qv
