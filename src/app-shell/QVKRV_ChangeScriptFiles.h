// Change scripts as files: the bytes a change-script file receives, the change-script file
// of a comparison (one file or numbered files, with a section comment per recorded change)
// and the file of a generated script. Batches are cut by SplitScriptIntoBatches
// (QVKRV_BatchSplit.h).
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "QVKRV_AppOptions.h"
#include "QVKRV_ScriptRef.h"
#include "QVText.h"
#include "QVTextSpan.h"

namespace qv {

// Batch separator and statement delimiter of joined change scripts.
inline constexpr const char16_t* c_wsBatchDelimiter = u"\r\nGO\r\n";
inline constexpr const char16_t* c_wsStatementDelimiter = u"\r\n";

// The bytes of a text file holding the text: plain ASCII when every character is ASCII,
// UTF-16LE starting with FF FE when one is above 255, else UTF-8 starting with EF BB BF;
// never 8-bit text without a mark, which a reader would take in a code page of its own.
std::string EncodeScriptText(const WideString& p_wsText);
// The same for the text the pieces make when joined, without joining them.
// A piece may be kept at one byte a character or at two.
std::string EncodeScriptPieces(const std::vector<TQVTextSpan>& p_aPieces);

// Which section comment introduces a recorded change.
enum TQVChangeSection {
    chsSucceeded,   // executed and succeeded
    chsFailed,      // executed and failed
    chsNotApplied,  // not executed (direct update off, no server, no login)
};
// The comment, beginning and ending with CR LF.
WideString ChangeSectionComment(TQVChangeSection p_kSection);

inline constexpr const char16_t* c_wsNoFile = u"<no file>";

// The comment line that opens a comparison's entries in a change-script file, naming both
// sides (a database by server and name, never its login) and the local time the comparison
// started, e.g. "/* Comparison of "a.sql" with database "Sales" on "srv" started
// 2026-12-16 12:47:52 */" and CR LF.
WideString ComparisonHeadingLine(const TQVScriptRef& p_oSource, const TQVScriptRef& p_oTarget, std::time_t p_tStarted);

// The settings of writing and applying change scripts, as the options and the project held
// them when taken: a comparison takes them before it starts (the batch road with its command
// line), a node command of the window when it is given.
struct TQVChangeScriptSettings {
    bool m_bDoNotPreserveData = false;   // the project's
    bool m_bUpdateDatabase = true;       // direct update of a database target
    std::int32_t m_iCommandTimeout = 0;  // seconds per batch run on a database
    TChangeScriptDestination m_kDestination = csdNoScript;
    WideString m_wsSubfolder;
    WideString m_wsSpecificFolder;
    bool m_bOutputToOneFile = true;
};
TQVChangeScriptSettings ChangeScriptSettingsOf(const TAppOptions& p_oOptions, const TProjectOptions& p_oProject);

// The change-script file of the comparisons of one main window.
class TQVChangeScriptFiles {
public:
    // Where the files go: the -altersql file in batch mode, else the destination option.
    bool m_bBatchMode = false;
    WideString m_wsAlterSQLFile;
    TChangeScriptDestination m_kDestination = csdNoScript;
    WideString m_wsTargetScriptFile;  // the target's script file (input folder)
    WideString m_wsSubfolder;
    WideString m_wsSpecificFolder;
    bool m_bOutputToOneFile = true;

    // The destination, folders and one-file switch of the settings.
    void TakeSettings(const TQVChangeScriptSettings& p_oSettings) {
        m_kDestination = p_oSettings.m_kDestination;
        m_wsSubfolder = p_oSettings.m_wsSubfolder;
        m_wsSpecificFolder = p_oSettings.m_wsSpecificFolder;
        m_bOutputToOneFile = p_oSettings.m_bOutputToOneFile;
    }

    // A new comparison: its first entry in a file comes after the heading line (see
    // ComparisonHeadingLine). The change-script file keeps what earlier comparisons recorded;
    // numbering starts again from 01 but passes over the numbered files already there. Only
    // the -altersql file of a batch run is made new at the run's first write.
    void StartComparison(const WideString& p_wsHeadingLine = {}) {
        m_bVirgin = true;
        m_wsHeadingLine = p_wsHeadingLine;
    }
    // Whether a write would reach a file: a folder follows from the settings in force.
    bool HasDestination() const { return !ChangeScriptFolder().empty(); }
    // Why no change script is written when HasDestination is false, as the end of a sentence.
    WideString NoDestinationReason() const;

    // Writes the text and CR LF to the change-script file; returns the file's name, or
    // "<no file>" when no folder is configured. Every write makes the file new (the old text
    // and the new), so a failed one leaves the file as it was. Write errors raise EInOutError.
    WideString WriteChangeScriptFile(const WideString& p_wsText);
    // Section comment, CR LF and the text, as one write; returns the file name. A write error
    // raises EInOutError "Unable to write change script to file ..." with its reason.
    WideString AppendChangeScript(const WideString& p_wsText, TQVChangeSection p_kSection);

private:
    WideString ChangeScriptFolder() const;
    WideString NumberedFileName(const WideString& p_wsFolder);

    bool m_bVirgin = true;
    WideString m_wsHeadingLine;
    // The files this comparison has written to (its heading is in them; the -altersql file
    // was made new).
    std::vector<WideString> m_aStartedFiles;
    WideString m_wsFileInWrite;  // for the message when a write fails
    int m_iFileCount = 0;
};

// The -generatesql file: created new; with the convert warning first "/* <warning> */" and
// an empty line; then the script and CR LF. UTF-16LE when needed as above.
// A text file created new with the text as it is, encoded as above; errors raise EInOutError.
void WriteScriptTextFile(const WideString& p_wsFileName, const WideString& p_wsText);
void WriteGenerateSQLFile(const WideString& p_wsFileName, const WideString& p_wsScript, bool p_bConvertWarning);
// The same for the script the pieces make when joined.
void WriteGenerateSQLFile(const WideString& p_wsFileName, const std::vector<TQVTextSpan>& p_aScript,
                          bool p_bConvertWarning);

inline constexpr const char16_t* c_wsConvertWarning =
    u"Transform process may fail - data type conversions may not be valid.";
inline constexpr const char16_t* c_wsDropWarning = u"Transform process drops tables or columns that may hold rows.";

}  // namespace qv
