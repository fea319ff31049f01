// The hand-over file "QVUPDATE.TXT": a version line ("<QVVer ID="QVUPD4" />", or the older
// "QVUPD3"), then one record per file (15 lines, 13 in the older version). The main program
// writes it into the private temporary folder; the updater reads it only from there and only
// when it is a plain file of this user that nobody else may write.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QVU_DownloadInfo.h"

namespace qv {

constexpr const char* kHandOverFileName = "QVUPDATE.TXT";
constexpr const char* kUpdateLogFileName = "QVUPDATE.LOG";

using TQVLogProc = std::function<void(const WideString&)>;

// The file's bytes. EQVFileIOError "Unable to find file "<path>"" when it is missing, and
// when it is a link, not a plain file, another user's, or writable by group or others.
std::string ReadHandOverFile(const std::string& p_sPath);

// Reads the records, logging what it reads. EQVUnsupportedFileVer for another version line;
// EInOutError for a version number that is not a number; EConvertError for a size that is
// not one; EQVInvalidPathName for a file name that is not a plain name.
std::vector<std::unique_ptr<TQVDownloadInfo>> ReadUpdateList(std::string_view p_sBytes, const TQVLogProc& p_fLog);

}  // namespace qv
