// xdg-mime queries and the user's own MIME package and desktop entry.
#include "QVFileTypes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "QVProcess.h"

namespace qv {

namespace {

// Asks xdg-mime which type a file has and which desktop entry opens a type, and registers a
// program as the default for a file extension. Queries go through RunQuery, which turns every
// failure into an empty string, while registration goes through WriteWholeFile and RunOrFail,
// which raise EInOutError through Fail. Registration writes a MIME package and installs it, then
// writes a desktop entry and makes it the default, so each xdg-mime call finds its file in place.
// DataHome supplies the folder for both files and is also the first place searched for an entry.
std::string TrimLine(std::string p_sText) {
    while (!p_sText.empty() && (p_sText.back() == '\n' || p_sText.back() == '\r' || p_sText.back() == ' '))
        p_sText.pop_back();
    return p_sText;
}

// An answer counts only if the command ran, exited with 0 and left a single line after trimming.
// Anything else reads as "no answer", so callers test for empty alone.
std::string RunQuery(const std::vector<std::string>& p_aArgs) {
    std::string sOutput;
    int iExitCode = -1;
    if (!RunAndCapture(p_aArgs, sOutput, iExitCode) || iExitCode != 0) return std::string();
    sOutput = TrimLine(sOutput);
    return sOutput.find('\n') == std::string::npos ? sOutput : std::string();
}

std::string DataHome() {
    const char* s = std::getenv("XDG_DATA_HOME");
    // A relative path is ignored, as the base directory rules require, and the default under HOME
    // is used instead.
    if (s && *s == '/') return s;
    const char* sHome = std::getenv("HOME");
    return std::string(sHome ? sHome : "") + "/.local/share";
}

std::vector<std::string> DataFolders() {
    // The user's own folder comes first, so an entry there hides one of the same name in the
    // system folders.
    std::vector<std::string> aFolders{DataHome()};
    const char* s = std::getenv("XDG_DATA_DIRS");
    std::string sDirs = (s && *s) ? s : "/usr/local/share:/usr/share";
    size_t iStart = 0;
    // Empty and relative parts are skipped: "/a::/b" yields "/a" and "/b". When the last part ends
    // at the string's end, iStart becomes size + 1 and the loop stops.
    while (iStart <= sDirs.size()) {
        size_t iEnd = sDirs.find(':', iStart);
        if (iEnd == std::string::npos) iEnd = sDirs.size();
        if (iEnd > iStart && sDirs[iStart] == '/') aFolders.push_back(sDirs.substr(iStart, iEnd - iStart));
        iStart = iEnd + 1;
    }
    return aFolders;
}

[[noreturn]] void Fail(const std::string& p_sWhat, const std::string& p_sDetail) {
    throw EInOutError(Utf8ToWide("Unable to register the file type: " + p_sWhat + " (" + p_sDetail + ")"));
}

// Writes the file through a temporary file in the same folder that is renamed over it, so
// a reader never sees half of it and an existing link is replaced, not followed.
void WriteWholeFile(const std::string& p_sPath, const std::string& p_sContent) {
    // With an error code the library reports failure here instead of throwing its own exception,
    // so callers see only EInOutError. A folder that already exists is no error.
    std::error_code oError;
    std::filesystem::create_directories(std::filesystem::path(p_sPath).parent_path(), oError);
    if (oError) Fail("cannot create the folder of " + p_sPath, oError.message());
    std::string sTemp = p_sPath + ".XXXXXX";
    // mkstemp overwrites the six X characters in place, so it needs a writable buffer ending in a
    // null character.
    std::vector<char> aTemplate(sTemp.begin(), sTemp.end());
    aTemplate.push_back('\0');
    // The new file is readable by its owner alone, which is why its mode is widened to 0644 before
    // the rename.
    const int fd = ::mkstemp(aTemplate.data());
    if (fd < 0) Fail("cannot write " + p_sPath, std::strerror(errno));
    sTemp = aTemplate.data();
    size_t iDone = 0;
    while (iDone < p_sContent.size()) {
        // One call may take only part of the data, so the loop continues from iDone. A call
        // interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, p_sContent.data() + iDone, p_sContent.size() - iDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first because close and unlink may change errno, and the message must name the
            // write error.
            const int iError = errno;
            ::close(fd);
            ::unlink(sTemp.c_str());
            Fail("cannot write " + p_sPath, std::strerror(iError));
        }
        iDone += static_cast<size_t>(n);
    }
    ::fchmod(fd, 0644);
    // close can still report a write error. The rename is then skipped, so the old file stays as
    // it was and only the temporary one is removed.
    if (::close(fd) != 0 || ::rename(sTemp.c_str(), p_sPath.c_str()) != 0) {
        const int iError = errno;
        ::unlink(sTemp.c_str());
        Fail("cannot write " + p_sPath, std::strerror(iError));
    }
}

// A value of the entry format's string type: line breaks and backslashes escaped.
std::string DesktopString(const std::string& p_sText) {
    std::string s;
    for (char c : p_sText) {
        switch (c) {
            case '\\': s += "\\\\"; break;
            case '\n': s += "\\n"; break;
            case '\r': s += "\\r"; break;
            case '\t': s += "\\t"; break;
            default: s += c;
        }
    }
    return s;
}

// Tells a command that could not be started from one that ran and reported failure. Its output is
// dropped.
void RunOrFail(const std::vector<std::string>& p_aArgs, const std::string& p_sWhat) {
    std::string sOutput;
    int iExitCode = -1;
    if (!RunAndCapture(p_aArgs, sOutput, iExitCode)) Fail(p_sWhat, "xdg-mime could not be run");
    if (iExitCode != 0) Fail(p_sWhat, "xdg-mime exit code " + std::to_string(iExitCode));
}

}  // namespace

std::string QueryFileMimeType(const std::string& p_sFileName) {
    return RunQuery({"xdg-mime", "query", "filetype", p_sFileName});
}

std::string QueryDefaultDesktopEntry(const std::string& p_sMimeType) {
    if (p_sMimeType.empty()) return std::string();
    const std::string sEntry = RunQuery({"xdg-mime", "query", "default", p_sMimeType});
    // The answer must be a bare file name, since it is appended to each applications folder below.
    if (sEntry.empty() || sEntry.find('/') != std::string::npos) return std::string();
    for (const std::string& sFolder : DataFolders()) {
        const std::string sPath = sFolder + "/applications/" + sEntry;
        std::error_code oError;
        // The error code keeps an unreadable or missing folder from throwing, so the search moves
        // on to the next one.
        if (std::filesystem::is_regular_file(sPath, oError)) return sPath;
    }
    return std::string();
}

std::string DesktopExecValue(const std::string& p_sProgram) {
    // Inside double quotes the entry format reserves " ` $ and \ (each escaped with a
    // backslash); "%" opens a field code and is doubled. The string escapes of the format
    // then double every backslash once more.
    std::string sQuoted = "\"";
    for (char c : p_sProgram) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') sQuoted += '\\';
        if (c == '%') sQuoted += '%';
        sQuoted += c;
    }
    sQuoted += "\"";
    // A backslash in the program's path becomes two in the loop and four here. "$" becomes "\$"
    // and then "\\$". The field code is added last, outside the quotes, so it stays a field code.
    return DesktopString(sQuoted) + " %f";
}

void RegisterDesktopFileType(const std::string& p_sExtension, const std::string& p_sMimeType,
                             const std::string& p_sEntryName, const std::string& p_sProgram,
                             const std::string& p_sDescription) {
    const std::string sDataHome = DataHome();
    const std::string sPackage = sDataHome + "/mime/packages/" + p_sEntryName + ".xml";
    // A second registration under the same entry name replaces this file and the desktop entry.
    WriteWholeFile(sPackage,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                   "  <mime-type type=\"" +
                       XmlEscape(p_sMimeType) +
                       "\">\n"
                       "    <comment>" +
                       XmlEscape(p_sDescription) +
                       "</comment>\n"
                       "    <glob pattern=\"*." +
                       XmlEscape(p_sExtension) +
                       "\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n");
    // Without --novendor, xdg-mime refuses a package whose file name lacks a vendor prefix.
    RunOrFail({"xdg-mime", "install", "--mode", "user", "--novendor", sPackage}, "the MIME type");

    // xdg-mime takes the entry's file name, not its path, when setting a default.
    const std::string sEntryFile = p_sEntryName + ".desktop";
    // NoDisplay keeps the entry out of the menus while it still serves to open files.
    WriteWholeFile(sDataHome + "/applications/" + sEntryFile,
                   "[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=" +
                       DesktopString(p_sDescription) +
                       "\n"
                       "Exec=" +
                       DesktopExecValue(p_sProgram) +
                       "\n"
                       "MimeType=" +
                       p_sMimeType +
                       ";\n"
                       "NoDisplay=true\n");
    RunOrFail({"xdg-mime", "default", sEntryFile, p_sMimeType}, "the default program");
}

}  // namespace qv
