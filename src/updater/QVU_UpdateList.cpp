// Reading the hand-over file. Texts are whole lines; the four version numbers are read as
// numbers that may be preceded by blanks and empty lines, each followed by the rest of its
// line; past the end of the file a text reads empty and a number 0.
#include "QVU_UpdateList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace qv {

namespace {

constexpr std::string_view kVersion4 = "<QVVer ID=\"QVUPD4\" />";
constexpr std::string_view kVersion3 = "<QVVer ID=\"QVUPD3\" />";

// The lines of the file, CR LF (or a lone LF) ending each.
class TLineReader {
public:
    explicit TLineReader(std::string_view p_sBytes) : m_sBytes(p_sBytes) {}

    bool AtEnd() const { return m_iPos >= m_sBytes.size(); }

    std::string ReadLine() {
        if (AtEnd()) return {};
        std::size_t iEnd = m_sBytes.find('\n', m_iPos);
        if (iEnd == std::string_view::npos) iEnd = m_sBytes.size();
        std::string_view sLine = m_sBytes.substr(m_iPos, iEnd - m_iPos);
        m_iPos = iEnd < m_sBytes.size() ? iEnd + 1 : iEnd;
        if (!sLine.empty() && sLine.back() == '\r') sLine.remove_suffix(1);
        return std::string(sLine);
    }

    // The next line, left to be read.
    std::string PeekLine() {
        const std::size_t iPos = m_iPos;
        std::string sLine = ReadLine();
        m_iPos = iPos;
        return sLine;
    }

    // A decimal number after blanks and line ends; the rest of its line is skipped.
    std::int32_t ReadNumber() {
        while (!AtEnd() && IsSpace(m_sBytes[m_iPos])) ++m_iPos;
        if (AtEnd()) return 0;
        std::size_t iEnd = m_iPos;
        while (iEnd < m_sBytes.size() && !IsSpace(m_sBytes[iEnd])) ++iEnd;
        const std::string_view sToken = m_sBytes.substr(m_iPos, iEnd - m_iPos);
        m_iPos = iEnd;
        ReadLine();
        long long iValue = 0;
        if (!TryWideToInt(AnsiToWide(sToken), iValue) || iValue < INT32_MIN || iValue > INT32_MAX)
            throw EInOutError(u"Invalid numeric input");
        return static_cast<std::int32_t>(iValue);
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    std::string_view m_sBytes;
    std::size_t m_iPos = 0;
};

// Reads one record into p_oInfo; returns when the record ends early.
void ReadRecord(TLineReader& p_oReader, bool p_bVersion4, TQVDownloadInfo& p_oInfo, const TQVLogProc& p_fLog) {
    auto text = [&] { return AnsiToWide(p_oReader.ReadLine()); };
    p_oInfo.m_sProductName = text();
    p_fLog(u"Product Name = " + p_oInfo.m_sProductName);
    p_oInfo.m_sProductDescription = text();
    p_fLog(u"Product Description = " + p_oInfo.m_sProductDescription);
    p_oInfo.m_iMajorVer = p_oReader.ReadNumber();
    p_oInfo.m_iMinorVer = p_oReader.ReadNumber();
    p_oInfo.m_iReleaseVer = p_oReader.ReadNumber();
    p_oInfo.m_iBuildVer = p_oReader.ReadNumber();
    p_oInfo.m_sFileName = text();
    // The name becomes a path in the download folder and in the product's folder: it must
    // not lead anywhere else. An empty name is left to fail as a download.
    if (!p_oInfo.m_sFileName.empty() && !IsPlainFileName(p_oInfo.m_sFileName))
        throw EQVInvalidPathName(u"Refusing file name \"" + p_oInfo.m_sFileName +
                                 u"\" in QVUPDATE.TXT: only a plain file name is accepted");
    p_oInfo.m_sFileDescription = text();
    p_oInfo.m_sFileURL = text();
    p_fLog(u"File URL = " + p_oInfo.m_sFileURL);
    p_oInfo.m_sFileMD5 = text();
    p_fLog(u"File MD5 = " + p_oInfo.m_sFileMD5);

    const WideString wsFull = text();
    p_oInfo.m_bFullInstall = wsFull == u"Y";
    if (wsFull.empty()) return;
    const WideString wsSize = text();
    p_oInfo.m_iFileSize = 0;
    if (wsSize.empty()) {
        // The record ends here, unless its own line 13 follows: a whole record whose size
        // line is empty goes on, and its last lines are not read as the start of the next.
        const std::string sNext = p_oReader.PeekLine();
        if (sNext != "UPGRADEMSI" && sNext != "LEGACYFILES") return;
    } else {
        long long iSize = 0;
        if (!TryWideToInt(wsSize, iSize) || iSize < INT32_MIN || iSize > INT32_MAX)
            throw EConvertError(u"'" + wsSize + u"' is not a valid integer value");
        p_oInfo.m_iFileSize = static_cast<std::int32_t>(iSize);
    }

    const WideString wsKind = text();
    if (!p_bVersion4) return;
    if (wsKind == u"UPGRADEMSI") {
        p_oInfo.m_bFullInstall = true;
        p_fLog(u"Upgrade MSI");
    } else {
        p_fLog(u"Not Upgrade MSI, assuming legacy file: " + wsKind);
    }
    const WideString wsQuiet = text();
    if (!wsQuiet.empty()) {
        p_oInfo.m_bQuietInstall = wsQuiet == u"/qb";
        p_fLog(p_oInfo.m_bQuietInstall ? u"Silent Install" : u"UI Install");
    }
    text();
}

}  // namespace

TQVHandOverOwner HandOverOwner(uid_t p_iEffectiveUid, const char* p_sPkexecUid) {
    TQVHandOverOwner k{p_iEffectiveUid, false};
    if (p_iEffectiveUid != 0 || p_sPkexecUid == nullptr || *p_sPkexecUid == '\0') return k;
    long long iUid = 0;
    if (!TryWideToInt(AnsiToWide(p_sPkexecUid), iUid) || iUid <= 0 || iUid > static_cast<long long>(UINT32_MAX - 1))
        return k;
    return {static_cast<uid_t>(iUid), true};
}

TQVHandOverOwner HandOverOwnerOfProcess() {
    // PKEXEC_UID counts only for root: any other user could set it to anything.
    return HandOverOwner(::geteuid(), ::getuid() == 0 ? std::getenv("PKEXEC_UID") : nullptr);
}

std::string ReadHandOverFile(const std::string& p_sPath, const TQVHandOverOwner& p_kOwner) {
    const WideString wsMissing = u"Unable to find file \"" + Utf8ToWide(p_sPath) + u"\"";
    const int iFd = ::open(p_sPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (iFd < 0) {
        if (errno == ENOENT) throw EQVFileIOError(wsMissing);
        throw EQVFileIOError(u"Refusing \"" + Utf8ToWide(p_sPath) + u"\": it is not a plain file");
    }
    struct stat oInfo {};
    const bool bStat = ::fstat(iFd, &oInfo) == 0 && S_ISREG(oInfo.st_mode) && oInfo.st_uid == p_kOwner.m_iUid;
    const bool bPrivate = p_kOwner.m_bPrivateOnly ? (oInfo.st_mode & 07777) == 0600
                                                  : (oInfo.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!bStat || !bPrivate) {
        ::close(iFd);
        throw EQVFileIOError(u"Refusing \"" + Utf8ToWide(p_sPath) +
                             (p_kOwner.m_bPrivateOnly
                                  ? u"\": it must be a file of the user who started the update, readable by no one else"
                                  : u"\": it must be a file of this user that no one else may write"));
    }
    std::string sBytes;
    char aBuffer[65536];
    for (;;) {
        const ssize_t n = ::read(iFd, aBuffer, sizeof aBuffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sBytes.append(aBuffer, static_cast<std::size_t>(n));
    }
    ::close(iFd);
    return sBytes;
}

std::vector<std::unique_ptr<TQVDownloadInfo>> ReadUpdateList(std::string_view p_sBytes, const TQVLogProc& p_fLog) {
    TLineReader oReader(p_sBytes);
    const std::string sSignature = oReader.ReadLine();
    p_fLog(u"File Version Sig = " + AnsiToWide(sSignature));
    const bool bVersion4 = sSignature == kVersion4;
    if (!bVersion4 && sSignature != kVersion3)
        throw EQVUnsupportedFileVer(u"Unsupported file version - signature = \"" + AnsiToWide(sSignature) + u"\"");
    // A list without a record would become one empty step whose download must fail.
    const std::size_t iFirstLineEnd = p_sBytes.find('\n');
    if (iFirstLineEnd == std::string_view::npos ||
        p_sBytes.find_first_not_of(" \t\r\n", iFirstLineEnd + 1) == std::string_view::npos)
        throw EQVFileIOError(u"QVUPDATE.TXT lists no file to update");
    std::vector<std::unique_ptr<TQVDownloadInfo>> aFiles;
    do {
        auto oInfo = std::make_unique<TQVDownloadInfo>();
        ReadRecord(oReader, bVersion4, *oInfo, p_fLog);
        aFiles.push_back(std::move(oInfo));
    } while (!oReader.AtEnd());
    return aFiles;
}

}  // namespace qv
