// The road of one comparison from two references to the result tree: checks of the
// references, loading both scripts into their structures through the T-SQL parser, parse
// messages into the error file (batch) or a handler (interactive), the tree, and in batch
// mode the text report. A side that names a database is first scripted into a T-SQL file
// through SQL Server access, with the reference's login or one from GetServerLogin. What a
// comparison made is handed back whole (QVKRV_Comparison.h); the driver keeps none of it.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "MSSQLVersions.h"
#include "QVKRV_Classes.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_Comparison.h"
#include "QVKRV_ComparisonRequest.h"
#include "QVKRV_ResultTree.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"

namespace qv {

// The question whether to script a server whose version the client libraries may not
// support: the warning box "Unsupported SQL Server Version"; true only for Yes.
bool ConfirmUnsupportedServerVersion(const WideString& p_wsLibraryVersions, const WideString& p_wsServerVersion);

class TQVCompareDriver {
public:
    // Problem lines (CR LF separated) for references whose script file (or, for a database
    // reference, its script folder) does not exist; true when there is none.
    static bool ValidateScriptRefs(const TQVScriptRef& p_oSourceRef, const TQVScriptRef& p_oTargetRef,
                                   WideString& p_wsProblems);

    // The driver: the comparison of the request, with everything it made. In batch mode the
    // error file is begun and the report's name checked before anything is read (without
    // opening either name), and the report is written from the comparison's tree when both
    // sides were read. Every output file takes its name only when complete, so a run that
    // fails leaves every file it did not finish as it was. A side that is not a regular file
    // (a pipe, a device) is refused before it is opened. The error file is closed (and takes
    // its name) on return; an exception (a file that cannot be created or written) leaves it
    // open for the caller to add the message and close it.
    TQVComparison RunComparison(const TQVComparisonRequest& p_oRequest);

    // Progress of the interactive road (the window's progress bar); unset ones are not
    // called.
    TSetIntProc m_pSetProgressPos;
    TSetIntProc m_pSetProgressMax;
    // The working-defaults grid of the table scripts (unset: the run's own grid, whose warnings
    // show as message boxes).
    IWorkingDefaultsProvider* m_pWorkingDefaults = nullptr;
    // The moment the report and error file headers show (the present unless set; tests).
    std::function<TQVDateTime()> m_pClock;
    // The busy and status texts while a database is scripted and, on the interactive road,
    // while each side is parsed (empty text: cleared).
    std::function<void(const WideString&)> m_pOnStatusText;

    // The error file of the batch run in hand; after a run that raised, still open for the
    // caller to add the message and close it.
    TQVErrorFile& ErrorFile() { return m_oErrorFile; }

private:
    // The script file of a side; empty when the side cannot be scripted. p_aLeftOut gets what
    // a database side's script left out.
    WideString GenerateScriptForRef(const TQVComparisonRequest& p_oRequest, const TQVScriptRef& p_oRef,
                                    TDBStructure& p_oDB, TMSSQLVersion& p_kVersion,
                                    std::vector<WideString>& p_aLeftOut);
    // The temporary script file of a database reference (its own script part, else a file
    // in the application's temporary folder); the database is scripted into it under the
    // watch. p_aLeftOut gets what the script left out (its "Not scripted" lines).
    WideString ScriptDatabaseToFile(const TQVScriptRef& p_oRef, const TScriptGenObjectSet& p_kKinds,
                                    const TQVConsoleWatch& p_oWatch, TMSSQLVersion& p_kVersion,
                                    std::vector<WideString>& p_aLeftOut, bool p_bBatch);
    // Scripts the database with the given login, else one from GetServerLogin; a permission
    // error asks for another login (at most four attempts in all). Where only VIEW DEFINITION
    // is missing the question also offers a partial script, except in batch mode, which
    // never chooses one: there the missing permission goes to the error file. Gives what the
    // script left out (none when it was not written).
    std::vector<WideString> ScriptDatabaseWithLogin(const TQVServerLogin& p_oLogin, const WideString& p_wsDatabase,
                                                    const WideString& p_wsScriptFile,
                                                    const TScriptGenObjectSet& p_kKinds,
                                                    const TQVConsoleWatch& p_oWatch, TMSSQLVersion& p_kVersion,
                                                    bool p_bBatch);
    void Status(const WideString& p_wsText) const {
        if (m_pOnStatusText) m_pOnStatusText(p_wsText);
    }
    TQVComparisonResult CompareAndTransform(TQVComparison& p_oComparison);
    void ParseAndCompareScripts(TQVComparison& p_oComparison);
    void ShowParsingStatus(const WideString& p_wsFile, const WideString& p_wsCaption);
    // The error file's part for one side read headless: its heading, what its database's
    // script left out, its parse messages, then its exception, or else its warnings; the
    // outcome's records give the lines.
    void ReportBatchSide(const TDBStructure& p_oDB, TQVMessageSide p_kSide, const TDBLoadOutcome& p_oLoad,
                         const TQVComparisonOutcome& p_oOutcome);
    // The side's messages of its load, as records of the outcome.
    static void KeepParseMessages(const TDBLoadOutcome& p_oLoad, TQVMessageSide p_kSide, const WideString& p_wsFile,
                                  TQVComparisonOutcome& p_oOutcome);
    // What scripting the side's database left out, as records of the outcome (the error file
    // of its side names them).
    static void KeepLeftOut(TQVMessageSide p_kSide, const WideString& p_wsFile,
                            const std::vector<WideString>& p_aLeftOut, TQVComparisonOutcome& p_oOutcome);
    void WriteSideWarnings(const TDBStructure& p_oDB, const WideString& p_wsSide);
    TQVDateTime Now() const { return m_pClock ? m_pClock() : TQVDateTime::Now(); }

    TQVErrorFile m_oErrorFile;                         // batch mode only
    std::vector<WideString> m_aUncheckedCertificates;  // servers already said to be trusted unchecked
    bool m_bSideErrorShown = false;                    // scripting the side in hand has shown why it failed
};

// What the user is told when a database cannot be scripted: what happened in a DBA's words,
// what to check (for a missing server: its name, instance or port, TCP/IP, firewall), and
// then the client library's own words.
WideString DatabaseScriptingErrorText(const std::exception& p_oError, const WideString& p_wsServer,
                                      const WideString& p_wsDatabase);

}  // namespace qv
