/*
 * Turns the program's arguments into one result value that says which road to take and what to
 * compare. The arguments are parsed against a single option table; ProcessCommandLine then
 * prepares the run's project options and current project, fills the switches in the run state, and
 * goes through its checks in a fixed order until one of them settles the road. Errors travel in
 * the same result, as a road of their own, so a road may be set only after the error test before
 * it. On the batch road the file names are compared with each other last, once they are all filled
 * in.
 */
#include "QVKRV_CommandLine.h"

#include "QVKRV_AppOptions.h"
#include "QVKRV_Projects.h"
#include "QVKRV_RegistryUpgrade.h"
#include "QVKRV_RunState.h"
#include "QVKR_ScriptRefText.h"
#include "QVNewFile.h"
#include "VistaHelper.h"
#include "QVFileNames.h"

namespace qv {

// Reaches the user through SetError with c_iHelpTextId, so it is carried like an error text. It is
// kept by hand apart from c_aOptions: an option added there does not appear here by itself.
const char16_t* const c_wsCommandLineHelpText =
    u"Kestrova takes the following command-line parameters:\r\n"
    u"  <param 1> = source item to compare\r\n"
    u"  <param 2> = target item to compare\r\n"
    u"  [<param 3>] = caption for source item (optional)\r\n"
    u"  [<param 4>] = caption for target item (optional)\r\n"
    u"\r\n"
    u"Additional options can be specified:\r\n"
    u"  -interactive or -i = interactive mode \r\n"
    u"      (substitutes references but waits for user to initiate comparison\r\n"
    u"       - <param 2> can be omitted)\r\n"
    u"  -batch or -b = non-interactive mode (hides application)\r\n"
    u"  -transform or -t \"<tree node path>\" = transform specified node\r\n"
    u"  -disablewarnings = disable the display of transform error warnings\r\n"
    u"      (this is not recommended because the warnings are usually\r\n"
    u"       shown when transform failure is imminent and the transform\r\n"
    u"       should be aborted by the user)\r\n"
    u"  -autodefaults = supply the working defaults of new NOT NULL columns\r\n"
    u"      without asking (batch mode cannot ask)\r\n"
    u"  -altersql or -a \"<file name>\" = output a transform SQL file with the\r\n"
    u"                                               specified name \r\n"
    u"  -generatesql or -g \"<file name>\" = generate transform sql \r\n"
    u"      (without transforming target database, works only with \r\n"
    u"       \"-batch\" option)\r\n"
    u"     (available in batch mode only and overrides GUI options)\r\n"
    u"  -errors or -e \"<file name>\" = produce an output file for errors\r\n"
    u"  -output or -o \"<file name>\" = produce an output report file\r\n"
    u"  -outputformat or -f \"<format version>\" = output report format in older format\r\n"
    u"  -delete or -d = delete source and target files on exit\r\n"
    u"  -sql65 = force transform sql file to be written using SQL 6.5 syntax\r\n"
    u"  -sql70 = force transform sql file to be written using SQL 7.0 syntax\r\n"
    u"  -extendedprops or -x = include extended properties in comparison\r\n"
    u"    [ NOTE: In release 2.1 the default is to not include extended\r\n"
    u"                  properties when running in batch mode ]\r\n"
    u"  -testupdate \"<folder>\" = check for updates in the release list\r\n"
    u"      (software2.xml) of the given folder\r\n"
    u"  -reset = clear out all old registry entries and start over\r\n"
    u"           [ NOTE: this should only be used as a last resort if \r\n"
    u"                    Kestrova won't start up ]\r\n"
    u"  -help or -h = this information";

namespace {

// One accepted spelling of an option, the key the code asks for, and how many parameters follow
// it. Spellings that share a key are one option: HasOption(u"B") answers for both BATCH and B.
struct TOptionDef {
    const char16_t* m_wsText;
    const char16_t* m_wsKey;
    int m_iParams;
};
// The keys must match the strings given to HasOption and GetOption below. A key is not itself a
// spelling: RESET has the key R, but no row has the text R. DISABLEWARNINGS and AUTODEFAULTS have
// signs as keys, which keeps them apart from D for DELETE and A for ALTERSQL.
constexpr TOptionDef c_aOptions[] = {
    {u"STARTUPPROMPT", u"_", 0},
    {u"?", u"H", 0},
    {u"H", u"H", 0},
    {u"HELP", u"H", 0},
    {u"RESET", u"R", 0},
    {u"BATCH", u"B", 0},
    {u"B", u"B", 0},
    {u"INTERACTIVE", u"I", 0},
    {u"I", u"I", 0},
    {u"DELETE", u"D", 0},
    {u"D", u"D", 0},
    {u"OUTPUT", u"O", 1},
    {u"O", u"O", 1},
    {u"OUTPUTFORMAT", u"F", 1},
    {u"F", u"F", 1},
    {u"ERRORS", u"E", 1},
    {u"E", u"E", 1},
    {u"TESTUPDATE", u"TESTUPDATE", 1},
    {u"TRANSFORM", u"T", 1},
    {u"T", u"T", 1},
    {u"SQL65", u"6", 0},
    {u"SQL70", u"7", 0},
    {u"AUTODEFAULTS", u"!", 0},
    {u"ALTERSQL", u"A", 1},
    {u"DISABLEWARNINGS", u"&", 0},
    {u"A", u"A", 1},
    {u"GENERATESQL", u"G", 1},
    {u"G", u"G", 1},
    {u"EXTENDEDPROPS", u"X", 0},
    {u"X", u"X", 0},
    {u"SPLASH", u"S", 0},
    {u"S", u"S", 0},
};

// Absolute, and otherwise the name the user gave (see AbsoluteFileName).
WideString FullPath(const WideString& p_wsFile) {
    return FileNameToWide(AbsoluteFileName(WideToFileName(p_wsFile)));
}

// Used on the interactive and batch roads; the immediate road passes its references on as typed.
WideString ExpandRef(const WideString& p_wsRef) {
    WideString wsResult;
    ExpandScriptRefFileName(p_wsRef, wsResult);
    return wsResult;
}

// Accepts the null that stands for an option not given, so the result of GetOption can be passed
// straight in. A missing option and one without parameters both give an empty text; a caller that
// must tell them apart tests the pointer itself.
WideString FirstParam(const TQVCommandLineOption* p_pOption) {
    return p_pOption != nullptr && !p_pOption->ParamList().empty() ? p_pOption->ParamList().front() : WideString();
}

void Info(const WideString& p_wsText) { VistaMessageDlg(nullptr, p_wsText, mtInformation, {mbOK}, 0); }

// The project options of the run, from a new project's. Outside batch mode they are the
// default project options. In batch mode every kind but extended properties, which
// -extendedprops adds back: batch runs leave extended properties out unless asked for them.
void SetRunProjectOptions(TProjectOptions& p_oOptions, bool p_bBatch, bool p_bIncludeExtendedProps) {
    // Must come before the kinds are read, so that outside batch mode the set below starts from
    // the user's defaults. A batch run skips it and so does not depend on those defaults.
    if (!p_bBatch) p_oOptions.Assign(AppOptions().DefaultProjectOptions());
    TScriptGenObjectSet kKinds = p_oOptions.ScriptGenObjects();
    if (p_bBatch) {
        // kKinds is a copy taken before this call; the copy, with its changes, is what
        // SetScriptGenObjects stores at the end.
        p_oOptions.SetScriptGenAllObjects(false);
        kKinds.Exclude(sgoExtendedProps);
    }
    // Comes after the exclusion, so a batch run with -x first loses the kind and then gets it
    // back. Outside batch mode the caller passes true, which adds the kind even if the default
    // project options leave it out.
    if (p_bIncludeExtendedProps) kKinds.Include(sgoExtendedProps);
    p_oOptions.SetScriptGenObjects(kKinds);
}

// The window's current project becomes a new one with the run's project options.
void NewProjectForRun(const TProjectOptions& p_oOptions) {
    // The new project has to exist before CurrentProject() is asked for, or the options would go
    // into the old one.
    AppContext().NewCurrentProject();
    CurrentProject().Options().Assign(p_oOptions);
    AppContext().SaveProjectState();
    AppContext().ClearCompareProjectState();
}

// A later error replaces an earlier one.
void SetError(TQVCommandLineResult& p_oResult, const WideString& p_wsText, int p_iMessageId) {
    // The three fields are set together because HasError looks at the road alone, while IsHelpText
    // also needs the id.
    p_oResult.m_kRoad = clrError;
    p_oResult.m_wsErrorText = p_wsText;
    p_oResult.m_iErrorId = p_iMessageId;
}

bool HasError(const TQVCommandLineResult& p_oResult) { return p_oResult.m_kRoad == clrError; }

// The files a batch run reads and writes. A name the run writes that is, or leads through
// links to, a file it reads or another file it writes would replace what the run needs (or
// one output would replace another): such a command line is refused before any file is
// opened. Names written directly (devices, pipes) may be shared by several outputs, as
// -errors /dev/null -output /dev/null; they are never the same as an input, which is read.
struct TBatchFileName {
    // Written in lower case with its article, to fit in the middle of a message; Capitalised
    // adapts it for the start of a sentence.
    const char16_t* m_wsRole;
    WideString m_wsName;
};

bool NameSameFile(const WideString& p_wsA, const WideString& p_wsB) {
    return IsSameFile(WideToFileName(p_wsA), WideToFileName(p_wsB));
}

WideString Capitalised(WideString p_ws) {
    if (!p_ws.empty()) p_ws[0] = UpperCaseChar(p_ws[0]);
    return p_ws;
}

// The first clash found becomes the result's error.
void CheckBatchFileNames(TQVCommandLineResult& p_oResult) {
    const TQVComparisonRequest& oRequest = p_oResult.m_oRequest;
    const TBatchFileName aInputs[] = {{u"the source script", oRequest.m_oSource.ScriptFile()},
                                      {u"the target script", oRequest.m_oTarget.ScriptFile()}};
    // The order matters for the message: in a clash of two outputs the earlier entry is named
    // first. Names may be empty here, since the loop passes over them.
    std::vector<TBatchFileName> aOutputs = {{u"the report file", oRequest.m_wsOutputFile},
                                            {u"the error file", oRequest.m_wsErrorsFile}};
    // The generated script and change-script files count as outputs only when a node is to be
    // transformed.
    if (!oRequest.m_wsTransformPath.empty()) {
        aOutputs.push_back({u"the generated script file", oRequest.m_wsGenerateFile});
        // The request keeps this name as the user gave it, so it is made absolute here for the
        // comparison and the message. The test for empty comes first, so that an option not given
        // is not turned into a path.
        if (!oRequest.m_wsAlterSQLFile.empty())
            aOutputs.push_back({u"the change-script file", FullPath(oRequest.m_wsAlterSQLFile)});
    }
    const WideString wsStart = u"Invalid command-line parameters.  ";
    // Each output is compared with both inputs, then with the outputs before it, so every pair is
    // met once. With -o a.txt -e a.txt, nothing is found at i = 0; at i = 1 the error file meets
    // the report file at j = 0 and the run is refused.
    for (std::size_t i = 0; i < aOutputs.size(); ++i) {
        const TBatchFileName& oOut = aOutputs[i];
        if (oOut.m_wsName.empty()) continue;
        for (const TBatchFileName& oIn : aInputs) {
            if (oIn.m_wsName.empty() || !NameSameFile(oOut.m_wsName, oIn.m_wsName)) continue;
            SetError(p_oResult,
                     wsStart + Capitalised(oOut.m_wsRole) + u" \"" + oOut.m_wsName + u"\" is " + oIn.m_wsRole +
                         u" \"" + oIn.m_wsName + u"\".",
                     c_iFileNamesClashId);
            return;
        }
        // Placed after the input loop on purpose: a name written directly may be shared with
        // another output, but must still differ from the files that are read.
        if (IsWrittenDirectly(oOut.m_wsName)) continue;
        for (std::size_t j = 0; j < i; ++j) {
            const TBatchFileName& oOther = aOutputs[j];
            if (oOther.m_wsName.empty() || !NameSameFile(oOut.m_wsName, oOther.m_wsName)) continue;
            SetError(p_oResult,
                     wsStart + Capitalised(oOther.m_wsRole) + u" \"" + oOther.m_wsName + u"\" and " +
                         oOut.m_wsRole + u" \"" + oOut.m_wsName + u"\" are the same file.",
                     c_iFileNamesClashId);
            return;
        }
    }
}

}  // namespace

// Shared by ProcessCommandLine and IsBatchCommandLine, so both understand the same spellings.
void RegisterCommandLineOptions(TQVCommandLineParser& p_oParser) {
    for (const TOptionDef& oDef : c_aOptions) p_oParser.AddValidOption(oDef.m_wsText, oDef.m_wsKey, oDef.m_iParams, true);
}

TQVCommandLineResult ProcessCommandLine(const std::vector<WideString>& p_oArguments) {
    TQVRunState& oState = RunState();
    TQVCommandLineResult oResult;
    TQVComparisonRequest& oRequest = oResult.m_oRequest;
    TQVCommandLineParser oParser;
    RegisterCommandLineOptions(oParser);
    oParser.SetArguments(p_oArguments);
    oParser.ParseCommandLine();

    // The road decides the extended-properties rule (see SetRunProjectOptions).
    const bool bBatchRoad = oParser.HasOption(u"B") && !oParser.HasOption(u"I");
    // The batch condition appears three times: above, as bBatch further down and in
    // IsBatchCommandLine. They must stay alike, or the project options would be prepared for one
    // road and another one taken. Outside batch mode the value is true with or without -x.
    oState.g_bIncludeExtendedProps = bBatchRoad ? oParser.HasOption(u"X") : true;
    TProjectOptions oRunOptions;
    SetRunProjectOptions(oRunOptions, bBatchRoad, oState.g_bIncludeExtendedProps);
    // Done before any argument is checked, because a project file is loaded into this new project.
    // It follows that a command line ending in an error or the help text has replaced the current
    // project too.
    NewProjectForRun(oRunOptions);

    const WideString wsFullCommandLine = oParser.GetFullCommandLineText();
    // The run-state switches are set ahead of the first return, so they hold whichever road is
    // chosen.
    oState.g_bDeleteFilesOnExit = oParser.HasOption(u"D");
    oState.g_bTestUpdate = oParser.HasOption(u"TESTUPDATE");
    oState.g_sTestUpdateFolder = oState.g_bTestUpdate ? FirstParam(oParser.GetOption(u"TESTUPDATE")) : WideString();
    oRequest.m_bAutoDefaults = oParser.HasOption(u"!");
    oRequest.m_bDisableWarnings = oParser.HasOption(u"&");
    if (oParser.HasOption(u"_")) Info(u"Startup delay requested - Press OK to continue");
    // Argument 0 is the program path, so fewer than two means nothing was asked for and the road
    // stays clrNone.
    if (p_oArguments.size() < 2) return oResult;

    const std::vector<WideString>& aParams = oParser.Params();
    const int n = static_cast<int>(aParams.size());
    // Comes before the roads are chosen, so that a mistyped option stops the run: -bacth a.sql
    // b.sql would otherwise count as two plain references and start an immediate comparison.
    if (oParser.InvalidOptionCount() > 0) {
        SetError(oResult,
                 u"Unrecognised command-line parameter: try -help\r\n\r\nFull command line was: " + wsFullCommandLine,
                 c_iUnrecognisedOptionId);
        return oResult;
    }
    // A lone argument without options can only be a project file; a single script reference needs
    // -interactive.
    if (oParser.Options().empty() && p_oArguments.size() == 2) {
        WideString wsProblem;
        if (!LoadProjectFile(p_oArguments[1], wsProblem)) {
            SetError(oResult, wsProblem, c_iProjectFileProblemId);
            return oResult;
        }
        oResult.m_kRoad = clrProjectFile;
        oResult.m_wsSourceText = CurrentProject().SourceDBRef();
        oResult.m_wsTargetText = CurrentProject().TargetDBRef();
        return oResult;
    }
    if (oParser.HasOption(u"S"))
        VistaMessageDlgEx(nullptr, u"Wait", u"Click OK to continue", u"", mtInformation, {mbOK}, 0);
    // Tested before the help option, so with both given the reset is carried out and the help text
    // is not shown.
    if (oParser.HasOption(u"R")) {
        RemoveRegistryEntries(u"Software\\Quorvane\\Kestrova-2.3.5\\FormPositions\\MainForm");
        Info(u"Kestrova registry entries have been removed, please re-run Kestrova to re-create default entries");
        oResult.m_kRoad = clrReset;
        return oResult;
    }
    if (oParser.HasOption(u"H")) {
        SetError(oResult, c_wsCommandLineHelpText, c_iHelpTextId);
        return oResult;
    }

    // An error here does not return at once; the SQL syntax check still runs and its error would
    // replace this one. With -t "" -sql65 -sql70 the user sees the message about the two syntaxes.
    // The path is trimmed only for the test and stored as given.
    if (const TQVCommandLineOption* pTransform = oParser.GetOption(u"T")) {
        // An empty path names no node: it would run nothing and report success.
        if (pTransform->ParamList().size() == 1 && !TrimWide(pTransform->ParamList().front()).empty())
            oRequest.m_wsTransformPath = pTransform->ParamList().front();
        else
            SetError(oResult,
                     u"Invalid command-line parameters.  Transform option should have a single parameter.  For "
                     u"example, -t \"\\FULL SCRIPT\".",
                     c_iTransformParamId);
    }
    // 7.0 syntax is the default: -SQL70 only stands against -SQL65.
    if (oParser.HasOption(u"6")) {
        if (oParser.HasOption(u"7"))
            SetError(oResult, u"Invalid command-line parameters.  Either -SQL65 or -SQL70 can be used, not both.",
                     c_iSQL65AndSQL70Id);
        else
            oRequest.m_bForceSQL65 = true;
    }
    if (HasError(oResult)) return oResult;

    // Interactive wins when both options are given, so -b -i opens the window road.
    const bool bInteractive = oParser.HasOption(u"I");
    const bool bBatch = oParser.HasOption(u"B") && !bInteractive;
    if (bInteractive || bBatch) {
        // The target is cleared first, so an interactive run with one reference has an empty
        // target. A batch run without references passes this step without an error and is refused
        // by the n < 2 test below.
        if (n >= 1) {
            oRequest.m_oSource = TQVScriptRef(ExpandRef(aParams[0]));
            oRequest.m_oTarget = TQVScriptRef();
        } else if (bInteractive) {
            SetError(oResult,
                     u"Invalid command-line parameters.  Interactive option should have at least 1 script / database "
                     u"reference.",
                     c_iInteractiveNeedsRefId);
        }
        // Captions are not taken on these roads: a third plain parameter is an error here, while
        // the immediate road reads it as the source caption.
        if (!HasError(oResult) && n >= 2) {
            oRequest.m_oTarget = TQVScriptRef(ExpandRef(aParams[1]));
            if (n > 2)
                SetError(oResult,
                         u"Invalid command-line parameters.  Interactive or batch options should have no more than 2 "
                         u"script / database references.",
                         c_iTooManyRefsId);
        }
        if (!HasError(oResult) && bBatch) {
            if (n < 2) {
                SetError(oResult,
                         u"Invalid command-line parameters.  Batch mode requires two parameters, and options can be "
                         u"specified.  Use -help parameter to find out more.  \r\n\r\nFull command line was: " +
                             wsFullCommandLine,
                         c_iBatchNeedsTwoRefsId);
            } else {
                // Without -output or -errors the fixed names are used, made absolute like the
                // others, and the m_bDefault flags record that the user did not choose them.
                const TQVCommandLineOption* pOutput = oParser.GetOption(u"O");
                oRequest.m_wsOutputFile =
                    FullPath(pOutput != nullptr ? FirstParam(pOutput) : WideString(u"output.txt"));
                oRequest.m_bDefaultOutputFile = pOutput == nullptr;
                oRequest.m_wsOutputFormat = FirstParam(oParser.GetOption(u"F"));
                const TQVCommandLineOption* pErrors = oParser.GetOption(u"E");
                oRequest.m_wsErrorsFile =
                    FullPath(pErrors != nullptr ? FirstParam(pErrors) : WideString(u"errors.txt"));
                oRequest.m_bDefaultErrorsFile = pErrors == nullptr;
                oRequest.m_wsAlterSQLFile = FirstParam(oParser.GetOption(u"A"));
                // When -transform is present its path is known to be filled, since a bad one has
                // already returned above.
                if (const TQVCommandLineOption* pGenerate = oParser.GetOption(u"G")) {
                    if (oParser.HasOption(u"T"))
                        oRequest.m_wsGenerateFile = FullPath(FirstParam(pGenerate));
                    else
                        SetError(oResult,
                                 u"Invalid command-line parameters.  -generatesql option requires the -transform "
                                 u"option to be specified.",
                                 c_iGenerateNeedsTransformId);
                }
                // Needs every file name in place, and is skipped after an error so that it cannot
                // replace that error's text.
                if (!HasError(oResult)) CheckBatchFileNames(oResult);
            }
        }
        // The roads below assign m_kRoad directly and would overwrite clrError, so errors have to
        // leave here.
        if (HasError(oResult)) return oResult;
        if (bInteractive) {
            oState.g_bBatchMode = false;
            oResult.m_kRoad = clrInteractive;
            oResult.m_wsSourceText = oRequest.m_oSource.Text();
            oResult.m_wsTargetText = oRequest.m_oTarget.Text();
            return oResult;
        }
        oState.g_bBatchMode = true;
        oRequest.m_bBatch = true;
        oRequest.m_bRunTransform = true;
        // Takes the same options that NewProjectForRun gave the current project, so the request
        // and the project agree on the object kinds.
        oRequest.TakeSettings(AppOptions(), oRunOptions);
        oResult.m_kRoad = clrBatch;
        return oResult;
    }

    if (oParser.HasOption(u"E") || oParser.HasOption(u"O")) {
        SetError(oResult,
                 u"Invalid command-line parameters.  These options only apply to batch mode operation.  Use -help "
                 u"parameter to find out more.",
                 c_iBatchOnlyOptionsId);
        return oResult;
    }
    // At most four plain parameters make sense here: two references and two captions.
    if (n > 4) {
        SetError(oResult,
                 u"Unrecognised command-line syntax (too many parameters): try -help\r\n\r\nFull command line was: " +
                     wsFullCommandLine,
                 c_iTooManyParamsId);
        return oResult;
    }
    // With fewer than two plain parameters the road stays clrNone, as for -x alone.
    if (n >= 2) {
        oResult.m_kRoad = clrImmediate;
        oResult.m_wsSourceText = aParams[0];
        oResult.m_wsTargetText = aParams[1];
        oRequest.m_oSource = TQVScriptRef(aParams[0]);
        oRequest.m_oTarget = TQVScriptRef(aParams[1]);
        if (n >= 3) oRequest.m_wsSourceCaption = aParams[2];
        if (n >= 4) oRequest.m_wsTargetCaption = aParams[3];
    }
    return oResult;
}

// Parses with a parser of its own and touches neither the run state nor the current project, so it
// can be called before ProcessCommandLine. It does not validate: -b alone gives true here,
// although ProcessCommandLine then reports the missing references.
bool IsBatchCommandLine(const std::vector<WideString>& p_oArguments) {
    TQVCommandLineParser oParser;
    RegisterCommandLineOptions(oParser);
    oParser.SetArguments(p_oArguments);
    oParser.ParseCommandLine();
    return oParser.HasOption(u"B") && !oParser.HasOption(u"I");
}

}  // namespace qv
