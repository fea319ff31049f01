// The program's log: configured from the per-user "QVKSVA.l4d" properties file (the
// "lumolog." lines the options dialog writes: a root level for the file appender and the
// log file's path), written as XML events to that file. Without a usable configuration
// nothing is logged.
#pragma once
#include "QVText.h"

namespace qv {

// Reads the level and the log file path; false when the file does not exist (both empty).
bool ReadLogConfigFile(const WideString& p_wsFileName, WideString& p_wsLevel, WideString& p_wsLogFile);
// Configures the logging library from the file: a file appender with the XML layout at the
// given level, or no logging at all when the file gives no level or path.
void ConfigureLogging(const WideString& p_wsConfigFile);
// Writes a debug line; the caller has removed every secret from the text.
void LogDebug(const WideString& p_wsText);
// Writes an error line; the caller has removed every secret from the text.
void LogError(const WideString& p_wsText);
// Releases the logging library's appenders (at program end).
void ShutdownLogging();

}  // namespace qv
