// A file that takes its name only when it is complete: the bytes go to a temporary file
// created exclusively in the same folder, and Commit renames that over the name in one
// step, so a reader never meets a half-written file and a failed or interrupted write
// leaves no truncated one behind.
//
// Some names cannot be replaced that way and are written directly instead: a name that
// exists and is not a regular file (a terminal, a pipe, /dev/null, /dev/full), a symbolic
// link (replacing it would drop the link the user set up; /dev/stdout is one), and a file
// the user may write in a folder where they may not create one.
#pragma once
#include <string>
#include <string_view>

#include "QVException.h"
#include "QVText.h"

namespace qv {

// Open -> Write... -> Commit (or Discard). Errors raise EInOutError:
// "Cannot create file "<name>". <reason>" when the file cannot be made (folder missing or
// not writable, the name is a folder), "Unable to write to file "<name>". <reason>" when
// its bytes cannot be written (a full device). After an error the file is discarded.
class TQVNewFile {
public:
    TQVNewFile() = default;
    ~TQVNewFile() { Discard(); }
    TQVNewFile(const TQVNewFile&) = delete;
    TQVNewFile& operator=(const TQVNewFile&) = delete;

    void Open(const WideString& p_wsFileName);
    bool IsOpen() const { return m_iFd >= 0; }
    const WideString& FileName() const { return m_wsFileName; }
    // True when the file is written under its own name (see above).
    bool WrittenDirectly() const { return IsOpen() && m_sTempName.empty(); }

    // Buffered; a full buffer is written out at once.
    void Write(std::string_view p_sBytes);
    // Writes the rest, makes it durable and gives the file its name; closed either way.
    void Commit();
    // Closes and removes the temporary file; never raises. Nothing when not open.
    void Discard() noexcept;

    // Interrupting the program (SIGINT, SIGTERM, SIGHUP) removes the temporary files that
    // are open at that moment before it ends. Installed once by programs that want it.
    static void RemoveOpenFilesOnSignals();

private:
    void Flush();
    [[noreturn]] void Fail(const char16_t* p_wsWhat, int p_iError);

    int m_iFd = -1;
    WideString m_wsFileName;
    std::string m_sName;      // the name on disk
    std::string m_sTempName;  // empty when written directly
    int m_iSignalSlot = -1;
    unsigned m_iModeToKeep = 0;  // the replaced file's permissions; 0: none replaced
    std::string m_sBuffer;
};

// The bytes as a new file under the name, in one go.
void WriteNewFile(const WideString& p_wsFileName, std::string_view p_sBytes);

// True when the name is a regular file that is not a symbolic link: a file the program may
// replace or remove as its own output.
bool IsPlainFile(const WideString& p_wsFileName);

}  // namespace qv
