// One file of the hand-over file, and the updater's error classes.
#pragma once
#include <cstdint>
#include <string>

#include "QVCommonExceptions.h"

namespace qv {

// Texts as read (8-bit, converted to UTF-16); created empty.
struct TQVDownloadInfo {
    WideString m_sProductName;
    WideString m_sProductDescription;
    WideString m_sFileName;
    WideString m_sFileDescription;
    WideString m_sFileURL;
    WideString m_sFileMD5;
    std::int32_t m_iMajorVer = 0;
    std::int32_t m_iMinorVer = 0;
    std::int32_t m_iReleaseVer = 0;
    std::int32_t m_iBuildVer = 0;
    std::int32_t m_iFileSize = 0;
    bool m_bFullInstall = false;
    bool m_bQuietInstall = false;
};

// The hand-over file's first line is not a version this program reads.
class EQVUnsupportedFileVer : public EQVException {
public:
    using EQVException::EQVException;
};
// A file that is missing, cannot be deleted, or cannot be renamed back.
class EQVFileIOError : public EQVException {
public:
    using EQVException::EQVException;
};
// A folder that cannot be created or removed, or a path the updater will not use.
class EQVInvalidPathName : public EQVException {
public:
    using EQVException::EQVException;
};

// True for a name that stays in the folder it is put in and reads as what it is: not empty,
// no "/" or "\", no control character (a CR or a line break would hide part of the name in
// the log and the window), not "." or "..", not beginning with "." (which would also hide it).
bool IsPlainFileName(const WideString& p_wsName);

}  // namespace qv
