// Starting the external editor and comparison programs.
#include "QVKRV_ExternalPrograms.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "QVFormat.h"
#include "QVKRV_AppOptions.h"
#include "QVProcess.h"
#include "QVWinStd.h"
#include "QVFileNames.h"

namespace qv {

namespace {

// Scans from left to right and goes on behind the inserted text, so a value that contains its own
// placeholder is not filled again in the same pass.
WideString ReplaceEvery(WideString p_wsText, const WideString& p_wsOld, const WideString& p_wsNew, bool p_bIgnoreCase) {
    // An empty search text would match at each position without moving i forward, and the loop
    // would not end.
    if (p_wsOld.empty()) return p_wsText;
    const WideString wsOld = p_bIgnoreCase ? UpperCase(p_wsOld) : p_wsOld;
    WideString wsResult;
    std::size_t i = 0;
    while (i < p_wsText.size()) {
        // Near the end substr gives a piece shorter than the placeholder, which cannot match; the
        // rest is then copied character by character in its own case.
        const WideString wsPiece = p_wsText.substr(i, wsOld.size());
        if ((p_bIgnoreCase ? UpperCase(wsPiece) : wsPiece) == wsOld) {
            wsResult += p_wsNew;
            i += wsOld.size();
        } else {
            wsResult += p_wsText[i];
            ++i;
        }
    }
    return wsResult;
}

// The program becomes the first element of the argument list and the others follow unchanged. True
// means the process was started; how it ends is not reported.
bool StartDetached(const WideString& p_wsProgram, const std::vector<WideString>& p_aArguments) {
    std::vector<std::string> aArgs{WideToFileName(p_wsProgram)};
    for (const WideString& ws : p_aArguments) aArgs.push_back(WideToFileName(ws));
    pid_t iPid = 0;
    if (SpawnProcess(aArgs, iPid) != 0) return false;
    // An ended child stays a zombie until its parent has waited for it, and nothing here waits for
    // it in the foreground.
    ReapInBackground(iPid);
    return true;
}

}  // namespace

std::vector<WideString> FillCommandTemplate(const WideString& p_wsTemplate, const std::vector<TQVPlaceholder>& p_aValues,
                                            bool p_bIgnoreCase) {
    std::vector<WideString> aArguments = SplitCommandLine(p_wsTemplate);
    for (WideString& wsArgument : aArguments)
        for (const TQVPlaceholder& o : p_aValues) wsArgument = ReplaceEvery(wsArgument, o.m_wsName, o.m_wsValue, p_bIgnoreCase);
    return aArguments;
}

bool LaunchExternalEditor(const WideString& p_wsFileName, const WideString& p_wsCaption, int p_iLine) {
    const TAppOptions& oOptions = AppOptions();
    // For "/tmp/a.sql" with the caption "Source" the placeholder "[caption]" gets "a.sql
    // (Source)".
    WideString wsCaption = FileNameToWide(std::filesystem::path(WideToFileName(p_wsFileName)).filename().string());
    if (!p_wsCaption.empty()) wsCaption += u" (" + p_wsCaption + u")";
    const std::vector<WideString> aArguments = FillCommandTemplate(
        oOptions.EditorCommandLine(),
        {{u"[file]", p_wsFileName}, {u"[caption]", wsCaption}, {u"[line]", IntToWide(p_iLine)}}, true);
    if (oOptions.ExternalEditorFileName().empty()) return false;
    return StartDetached(oOptions.ExternalEditorFileName(), aArguments);
}

bool OpenScriptInEditor(const WideString& p_wsFileName, const WideString& p_wsCaption, int p_iLine) {
    if (AppOptions().ExternalEditorEnabled()) return LaunchExternalEditor(p_wsFileName, p_wsCaption, p_iLine);
    return ShellOpenFile(nullptr, p_wsFileName);
}

bool LaunchTextEditor(const WideString& p_wsFileName) {
    for (const char* sVariable : {"VISUAL", "EDITOR"}) {
        const char* sValue = std::getenv(sVariable);
        if (sValue == nullptr) continue;
        std::vector<WideString> aArguments = SplitCommandLine(Utf8ToWide(sValue));
        // A variable that is set but holds no words counts as unset, and the next one is tried.
        if (aArguments.empty()) continue;
        const WideString wsProgram = aArguments.front();
        aArguments.erase(aArguments.begin());
        aArguments.push_back(p_wsFileName);
        // The first variable that names a program decides: when that program cannot be started the
        // result is false, without trying the other variable or the desktop.
        return StartDetached(wsProgram, aArguments);
    }
    return ShellOpenFile(nullptr, p_wsFileName);
}

bool LaunchCompareUtility(const WideString& p_wsFile1, const WideString& p_wsFile2, const WideString& p_wsCaption1,
                          const WideString& p_wsCaption2, WideString& p_wsError) {
    // Cleared first so that the caller can tell the cases of false apart: text means the
    // configured program was not found, no text means the option is off or the start failed.
    p_wsError.clear();
    const TAppOptions& oOptions = AppOptions();
    if (!oOptions.CompareUtilEnabled()) return false;
    std::error_code ec;
    // With the error_code overload a path that cannot be examined counts as not found instead of
    // raising.
    if (!std::filesystem::exists(std::filesystem::path(WideToFileName(oOptions.CompareUtilFileName())), ec)) {
        p_wsError =
            u"The comparison utility that has been configured for use when comparing SQL text cannot be "
            u"found.  Please make sure that \"" +
            oOptions.CompareUtilFileName() + u"\" is a valid file.";
        return false;
    }
    const std::vector<WideString> aArguments =
        FillCommandTemplate(oOptions.CompareUtilCommandLine(),
                            {{u"[file1]", p_wsFile1}, {u"[file2]", p_wsFile2}, {u"[caption1]", p_wsCaption1}, {u"[caption2]", p_wsCaption2}},
                            false);
    return StartDetached(oOptions.CompareUtilFileName(), aArguments);
}

}  // namespace qv
