// A file that takes its name only when it is complete: the bytes go to a temporary file
// created exclusively in the same folder, and Commit renames that over the name in one
// step, so a reader never meets a half-written file and a failed or interrupted write
// leaves no truncated one behind.
//
// A symbolic link stays a link: the file it leads to is the one replaced that way. Names
// that cannot be replaced are written directly, but only at Commit, when the whole content
// is there, so that nothing is opened (a pipe's reader never sees an early end of file) and
// nothing is emptied before the run has its result: a name that is not a regular file (a
// terminal, a pipe, /dev/null, /dev/full). A file the user may write in a folder where they
// may not create one is refused, naming the folder: writing it in place would empty it
// before the new content is whole. A read-only file (no write permission for anyone) is
// never replaced.
//
// The files a run reads are held (TQVHeldInputs): whatever an output's name leads to when it
// is written, the file it would replace or write into is compared with them by device and
// inode, in the folder opened once at Open and on the very file opened, so that a link made
// at the name while the run goes on never turns an output into one of its inputs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "QVException.h"
#include "QVText.h"

struct stat;

namespace qv {

// Open -> Write... -> Commit (or Discard). Errors raise EInOutError:
// "Cannot create file "<name>". <reason>" when the file cannot be made (folder missing or
// not writable, the name is a folder), "Unable to write to file "<name>". <reason>" when
// its bytes cannot be written (a full device, a pipe nobody reads). After an error the file
// is discarded.
class TQVNewFile {
public:
    TQVNewFile() = default;
    ~TQVNewFile() { Discard(); }
    TQVNewFile(const TQVNewFile&) = delete;
    TQVNewFile& operator=(const TQVNewFile&) = delete;

    void Open(const WideString& p_wsFileName);
    bool IsOpen() const { return m_bOpen; }
    const WideString& FileName() const { return m_wsFileName; }
    // True when the file is written under its own name at Commit (see above).
    bool WrittenDirectly() const { return IsOpen() && m_sTempName.empty(); }

    // Buffered; a full buffer of a temporary file is written out at once.
    void Write(std::string_view p_sBytes);
    // Writes the rest, makes it durable and gives the file its name; closed either way.
    void Commit();
    // Closes and removes the temporary file; never raises. Nothing when not open.
    void Discard() noexcept;

    // Raises as Open would, without opening or creating the name itself: the folder must take
    // a new file (tried with a temporary file that is removed at once), a device or pipe must
    // be writable. A run checks its outputs this way before it reads anything.
    static void CheckCanCreate(const WideString& p_wsFileName);

    // Interrupting the program (SIGINT, SIGTERM, SIGHUP) removes the temporary files that
    // are open at that moment before it ends. Installed once by programs that want it.
    static void RemoveOpenFilesOnSignals();

private:
    void Rename();
    void FailWhenHeld(const struct stat& p_oStat);
    void Flush();
    void WriteDirectly();
    [[noreturn]] void Fail(const char16_t* p_wsWhat, int p_iError);
    [[noreturn]] void Fail(const char16_t* p_wsWhat, const WideString& p_wsReason);

    bool m_bOpen = false;
    int m_iFd = -1;        // the temporary file; -1 for a name written directly
    int m_iFolderFd = -1;  // the folder of the name, opened once; -1 for a name written directly
    WideString m_wsFileName;
    std::string m_sName;                // the name on disk, links followed
    std::string m_sBaseName;            // its last part, in m_iFolderFd
    std::string m_sTempName;            // empty when written directly
    std::string m_sTempBase;            // its last part
    unsigned long long m_iWritten = 0;  // bytes written to the temporary file
    int m_iSignalSlot = -1;
    unsigned m_iModeToKeep = 0;  // the replaced file's permissions; 0: none replaced
    std::string m_sBuffer;
};

// The files a run reads, held open while the object lives: no TQVNewFile writes over one of
// them or into it (see above). Several may live at once; each holds its own files.
class TQVHeldInputs {
public:
    TQVHeldInputs() = default;
    ~TQVHeldInputs();
    TQVHeldInputs(const TQVHeldInputs&) = delete;
    TQVHeldInputs& operator=(const TQVHeldInputs&) = delete;
    // A name that cannot be opened (or is not a regular file) is not held: it cannot be read
    // either, and its reader says so.
    void Hold(const WideString& p_wsFileName);

    // The name of a held file that is the file of p_oStat (device and inode); empty for none.
    static WideString HeldFileOf(unsigned long long p_iDevice, unsigned long long p_iInode);

private:
    std::vector<int> m_aFds;
};

// The bytes as a new file under the name, in one go.
void WriteNewFile(const WideString& p_wsFileName, std::string_view p_sBytes);

// True when the name is a regular file that is not a symbolic link: a file the program may
// replace or remove as its own output.
bool IsPlainFile(const WideString& p_wsFileName);

// True when the name is written directly (see TQVNewFile): it is, or leads to, something
// other than a regular file, or it leads into /proc (as /dev/stdout does).
bool IsWrittenDirectly(const WideString& p_wsFileName);

// The name as given, made absolute against the current folder: only "." names and
// doubled "/" are dropped. ".." stays for the system to take, because "lnk/.." is the
// folder above the one the link leads to, not the folder that holds the link.
std::string AbsoluteFileName(std::string_view p_sFileName);

// True when both names lead to one file (the same device and inode); for names of which
// neither exists yet, when they would be created as one file.
bool IsSameFile(const std::string& p_sA, const std::string& p_sB);

// The name with every symbolic link on its way followed (also a last one that leads
// nowhere yet) and "." and ".." resolved: two names that come out alike name one file. The
// name as it is when the links go round in a circle.
std::string ResolvedFileName(const std::string& p_sFileName);

}  // namespace qv
