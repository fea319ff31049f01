#include "QVKRV_CompareDriver.h"

#include <filesystem>

#include "QVKRV_AppOptions.h"
#include "QVKRV_Logging.h"
#include "QVKRV_MainFormUtils.h"
#include "QVKRV_NodeTransform.h"
#include "QVKRV_RunState.h"
#include "QVKRV_SQLScripter.h"
#include "QVKRV_WorkingDefaults.h"
#include "QVKR_Utilities.h"
#include "QVTextFile.h"
#include "VistaHelper.h"

namespace qv {

namespace {

bool PathExists(const WideString& p_wsPath) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(WideToUtf8(p_wsPath)), ec);
}

WideString FolderOf(const WideString& p_wsFile) {
    const std::size_t iSep = p_wsFile.find_last_of(u'/');
    return iSep == WideString::npos ? WideString(u".") : p_wsFile.substr(0, iSep + 1);
}

void ShowError(const WideString& p_wsText) {
    VistaMessageDlg(nullptr, p_wsText, mtError, {mbOK}, 0);
}

}  // namespace

TQVCompareDriver::TQVCompareDriver()
    : m_oSourceDB(std::make_unique<TDBStructure>()), m_oTargetDB(std::make_unique<TDBStructure>()) {}

bool TQVCompareDriver::ValidateScriptRefs(const WideString& p_wsSourceRef, const WideString& p_wsTargetRef,
                                          WideString& p_wsProblems) {
    p_wsProblems.clear();
    auto Check = [&](const WideString& p_wsRef, const WideString& p_wsSide) {
        WideString wsLine;
        if (IsDatabaseRef(p_wsRef)) {
            const WideString wsScript = GetScriptFileFromRef(p_wsRef);
            if (!wsScript.empty() && !PathExists(FolderOf(wsScript)))
                wsLine = p_wsSide + u" script folder \"" + ShortenPath(FolderOf(wsScript), 60) + u"\" doesn't exist";
        } else if (!PathExists(p_wsRef)) {
            wsLine = p_wsSide + u" script file \"" + ShortenPath(p_wsRef, 60) + u"\" doesn't exist";
        }
        if (wsLine.empty()) return;
        if (!p_wsProblems.empty()) p_wsProblems += u"\r\n";
        p_wsProblems += wsLine;
    };
    Check(p_wsSourceRef, u"Source");
    Check(p_wsTargetRef, u"Target");
    return p_wsProblems.empty();
}

WideString TQVCompareDriver::GenerateScriptForRef(const WideString& p_wsRef) {
    if (!IsDatabaseRef(p_wsRef)) return p_wsRef;
    // Scripting a live database needs SQL Server access, which this build does not include.
    ShowError(u"SQL Server access is not available in this build: unable to script \"" +
              RefTextWithoutSecrets(p_wsRef) + u"\"");
    return WideString();
}

TQVComparisonResult TQVCompareDriver::RunComparison(const WideString& p_wsSourceRef, const WideString& p_wsTargetRef,
                                                    bool p_bBatch, const WideString& p_wsOutputFile,
                                                    const WideString& p_wsErrorsFile,
                                                    const WideString& p_wsOutputFormat, bool p_bRunTransform) {
    TQVRunState& oState = RunState();
    const TQVErrorFile oErrorFile(p_bBatch ? p_wsErrorsFile : WideString());
    if (p_bBatch) {
        oErrorFile.Create(Now());
        if (!p_wsOutputFile.empty()) {
            TQVTextFile oReport;
            oReport.AssignFile(p_wsOutputFile);
            oReport.Rewrite();
            oReport.Close();
        }
    }
    LogDebug(u"Comparison started: " + RefTextWithoutSecrets(p_wsSourceRef) + u" <--> " +
             RefTextWithoutSecrets(p_wsTargetRef));

    m_oWorkTree.Clear();
    m_oSourceDB = std::make_unique<TDBStructure>();
    m_oTargetDB = std::make_unique<TDBStructure>();
    TSQLScripter* pScripter = oState.g_bForceSQL65 ? &Scripter65() : &Scripter70();
    m_oSourceDB->SetSQLScripter(pScripter);
    m_oTargetDB->SetSQLScripter(pScripter);

    const WideString wsSourceFile = GenerateScriptForRef(p_wsSourceRef);
    if (wsSourceFile.empty() || (IsDatabaseRef(p_wsSourceRef) && !PathExists(wsSourceFile))) {
        ShowError(u"Unable to script source item ref");
        oErrorFile.AppendLines({u"Unable to script source item ref", u""});
        return crSideNotRead;
    }
    oState.g_sSourceScriptFile = wsSourceFile;
    const WideString wsTargetFile = GenerateScriptForRef(p_wsTargetRef);
    if (wsTargetFile.empty() || (IsDatabaseRef(p_wsTargetRef) && !PathExists(wsTargetFile))) {
        ShowError(u"Unable to script target item ref");
        oErrorFile.AppendLines({u"Unable to script target item ref", u""});
        return crSideNotRead;
    }
    oState.g_sTargetScriptFile = wsTargetFile;

    try {
        ParseAndCompareScripts(p_bBatch, wsSourceFile, wsTargetFile, oErrorFile, p_wsOutputFile, p_wsOutputFormat);
    } catch (const std::exception& e) {
        const WideString wsMessage = Utf8ToWide(e.what());
        ShowError(wsMessage);
        oErrorFile.WriteComparisonErrorsToFile({wsMessage}, c_iComparisonErrorMessageId);
        return crSideNotRead;
    }

    if (p_bRunTransform && !oState.g_wsCmdTransformPath.empty()) {
        // Transform hook (change scripts of tree nodes): errors go to the error file.
        TQVTransformRequest oRequest;
        oRequest.m_wsPath = oState.g_wsCmdTransformPath;
        oRequest.m_wsGenerateFile = oState.g_sCmdGenerateSQLFile;
        oRequest.m_bDisableWarnings = oState.g_bDisableWarnings;
        oRequest.m_bDoNotPreserveData = CurrentProject().Options().DoNotPreserveDataOnTransform();
        oRequest.m_oApply.m_bUpdateDatabase = AppOptions().ChangeScriptUpdateDatabase();
        oRequest.m_oApply.m_bBatchMode = p_bBatch;
        TQVChangeScriptFiles oFiles;
        oFiles.m_bBatchMode = p_bBatch;
        oFiles.m_wsAlterSQLFile = oState.g_sCmdAlterSQLFile;
        oFiles.m_kDestination = AppOptions().ChangeScriptDestination();
        oFiles.m_wsTargetScriptFile = oState.g_sTargetScriptFile;
        oFiles.m_wsSubfolder = AppOptions().ChangeScriptSubfolder();
        oFiles.m_wsSpecificFolder = AppOptions().ChangeScriptSpecificFolder();
        oFiles.m_bOutputToOneFile = AppOptions().ChangeScriptOutputToOneFile();
        std::vector<WideString> aErrors;
        // New NOT NULL columns of rebuilt tables: the run's grid gives their values; with
        // -autodefaults it fills them itself, without it a run with no window cannot ask and
        // the transform is abandoned.
        ShellServices().m_bAutoDefaults = oState.g_bAutoDefaults;
        if (!ShellServices().m_pWorkingDefaults) {
            TQVWorkingDefaults& oDefaults = WorkingDefaultsDialog();
            oDefaults.m_pShowMessage = [](const WideString& p_wsText) {
                VistaMessageDlg(nullptr, p_wsText, mtWarning, {mbOK}, 0);
            };
            ShellServices().m_pWorkingDefaults = &oDefaults;
        }
        TQVNodeScriptContext oContext;
        oContext.m_pSourceDB = m_oSourceDB.get();
        oContext.m_pTargetDB = m_oTargetDB.get();
        oContext.m_pNames = &m_oNames;
        if (!TransformNodeByPath(m_oWorkTree, oContext, oRequest, pScripter, oFiles, aErrors)) {
            for (const WideString& wsText : aErrors) {
                ShowError(wsText);
                oErrorFile.AppendLines({u"Error During Transform: " + wsText, u""});
            }
            return crTransformFailed;
        }
        for (const WideString& wsText : aErrors) oErrorFile.AppendLines({u"Error During Transform: " + wsText, u""});
    }
    return crSuccess;
}

void TQVCompareDriver::LoadSide(bool p_bBatch, TDBStructure& p_oDB, const WideString& p_wsFile,
                                const WideString& p_wsSide, const TQVErrorFile& p_oErrorFile) {
    if (p_bBatch) p_oErrorFile.AppendLines({p_wsSide + u" Script", u""});
    THandleErrorsProc pHandler;
    if (p_bBatch)
        pHandler = [&p_oErrorFile](const TQVStringList& p_oMessages, const WideString& p_wsScriptFile) {
            p_oErrorFile.WriteParseMessagesToErrorFile(p_oMessages, p_wsScriptFile);
        };
    else if (m_pOnParseMessages)
        pHandler = [this](const TQVStringList& p_oMessages, const WideString& p_wsScriptFile) {
            if (p_oMessages.Count() > 0) m_pOnParseMessages(p_oMessages, p_wsScriptFile);
        };
    if (!p_bBatch) {
        const WideString& wsCaption =
            p_wsSide == u"Source" ? RunState().g_sCmdSourceCaption : RunState().g_sCmdTargetCaption;
        if (m_pShowStatus)
            m_pShowStatus(u"Parsing SQL for \"" + (wsCaption.empty() ? ShortenPath(p_wsFile, 55) : wsCaption) + u"\"");
        if (m_pSetProgressMax) m_pSetProgressMax(100);
        if (m_pSetProgressPos) m_pSetProgressPos(0);
    }
    p_oDB.LoadSQL(p_wsFile, p_bBatch ? TSetIntProc() : m_pSetProgressPos, p_bBatch ? TSetIntProc() : m_pSetProgressMax,
                  pHandler, AppOptions().MiscExcludeSystemTables());
    if (!p_bBatch) return;
    std::vector<WideString> aWarnings;
    if (p_oDB.ContainsUnicodeChars())
        aWarnings.push_back(u"WARNING: " + p_wsSide + u" database/script contains Unicode characters");
    if (p_oDB.DisabledConstraintsFound())
        aWarnings.push_back(u"WARNING: " + p_wsSide + u" database/script contains disabled constraints");
    p_oErrorFile.AppendLines(aWarnings);
}

void TQVCompareDriver::ParseAndCompareScripts(bool p_bBatch, const WideString& p_wsSourceFile,
                                              const WideString& p_wsTargetFile, const TQVErrorFile& p_oErrorFile,
                                              const WideString& p_wsOutputFile, const WideString& p_wsOutputFormat) {
    LoadSide(p_bBatch, *m_oSourceDB, p_wsSourceFile, u"Source", p_oErrorFile);
    LoadSide(p_bBatch, *m_oTargetDB, p_wsTargetFile, u"Target", p_oErrorFile);

    TQVComparisonErrorHandler pErrors;
    if (p_bBatch)
        pErrors = [&p_oErrorFile](const std::vector<WideString>& p_aLines, int p_iId) {
            p_oErrorFile.WriteComparisonErrorsToFile(p_aLines, p_iId);
        };
    else
        pErrors = m_pOnComparisonErrors;
    TQVResultTreeBuilder oBuilder(m_oWorkTree, *m_oSourceDB, *m_oTargetDB);
    oBuilder.BuildComparisonTree(CurrentProject().Options().EffectiveScriptGenObjects(), pErrors, &m_oNames);
    if (p_bBatch && !p_wsOutputFile.empty()) WriteBatchReport(m_oWorkTree, p_wsOutputFile, p_wsOutputFormat, Now());
}

}  // namespace qv
