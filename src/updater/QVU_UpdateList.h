// The hand-over file "QVUPDATE.TXT": a version line ("<QVVer ID="QVUPD4" />", or the older
// "QVUPD3"), then one record per file (15 lines, 13 in the older version). The main program
// writes it into its private temporary folder and names it on the updater's command line;
// the updater reads it only when it is a plain file of the right user that nobody else may
// write. Run through pkexec, the updater is root with a temporary folder of its own, and the
// right user is the one who started it.
#pragma once
#include <sys/types.h>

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

// Whose hand-over file the updater reads. Unelevated: a file of this user (p_iEffectiveUid)
// that group and others may not write. As root started by pkexec (p_sPkexecUid, the value of
// PKEXEC_UID, names a user other than root): only a file of that user with mode 0600.
struct TQVHandOverOwner {
    uid_t m_iUid = 0;
    bool m_bPrivateOnly = false;  // mode 0600 exactly
};
TQVHandOverOwner HandOverOwner(uid_t p_iEffectiveUid, const char* p_sPkexecUid);
// The owner for this process: its effective user and its PKEXEC_UID.
TQVHandOverOwner HandOverOwnerOfProcess();

// The file's bytes. EQVFileIOError "Unable to find file "<path>"" when it is missing, and
// when it is a link, not a plain file, not the owner's, or more open than the owner allows.
std::string ReadHandOverFile(const std::string& p_sPath, const TQVHandOverOwner& p_kOwner);
inline std::string ReadHandOverFile(const std::string& p_sPath) {
    return ReadHandOverFile(p_sPath, HandOverOwnerOfProcess());
}

// Reads the records, logging what it reads. EQVUnsupportedFileVer for another version line;
// EInOutError for a version number that is not a number; EConvertError for a size that is
// not one; EQVInvalidPathName for a file name that is not a plain name; EQVFileIOError when
// no record follows the version line.
std::vector<std::unique_ptr<TQVDownloadInfo>> ReadUpdateList(std::string_view p_sBytes, const TQVLogProc& p_fLog);

}  // namespace qv
