// The updater's log "QVUPDATE.LOG": created new for every run in the private temporary
// folder, one entry per line in 8-bit text, entries of several lines joined with CR LF.
#pragma once
#include <string>

#include "QVText.h"

namespace qv {

class TQVUpdateLog {
public:
    TQVUpdateLog() = default;
    ~TQVUpdateLog();
    TQVUpdateLog(const TQVUpdateLog&) = delete;
    TQVUpdateLog& operator=(const TQVUpdateLog&) = delete;

    // Removes an old log of that name and creates the file anew, exclusively (never through
    // a link someone put there). True when an old log was removed. EInOutError on failure.
    bool Create(const std::string& p_sPath);
    // Appends one entry and a line end. Without a log file the entry is dropped.
    void Write(const WideString& p_wsEntry);
    void Close();
    const std::string& Path() const { return m_sPath; }

private:
    std::string m_sPath;
    int m_iFd = -1;
};

}  // namespace qv
