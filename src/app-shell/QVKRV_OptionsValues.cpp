/*
 * Moves option values between the application options, the logging configuration file and a plain
 * record that a dialog can edit. LoadOptionsToValues fills the record; ApplyChanges later
 * validates it, has SaveValuesToOptions store it, and then calls the registered callbacks. Options
 * that map one to one are copied in both directions by expanding the QV_APP_OPTIONS list, while
 * those needing a conversion, a condition or a message are handled by hand after it. The logging
 * file is kept in step with the logging switch, which works only if the switch's old state is read
 * before the new one is set.
 */
#include "QVKRV_OptionsValues.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include "QVException.h"
#include "QVFormat.h"
#include "QVKRV_Logging.h"
#include "QVKeyStore.h"
#include "QVKestrovaGeneral.h"
#include "QVTempFolder.h"
#include "VistaHelper.h"
#include "QVFileNames.h"

namespace qv {

namespace {

// The position in this array is the numeric style value, so the order must match
// TdxBarManagerStyle: both conversion functions index or cast by it.
constexpr const char16_t* c_awsStyleCaptions[] = {u"Standard", u"Enhanced", u"Flat", u"XP", u"Modern"};

// The error_code overload makes an unreachable or malformed path count as "not a folder" instead
// of throwing.
bool FolderExists(const WideString& p_wsFolder) {
    if (p_wsFolder.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(WideToFileName(p_wsFolder)), ec);
}

// The rows of the option list with a dialog value move it to the values and back.
template <typename M, typename V>
void TakeDialogValue(TOptionsFormValues& p_oValues, M p_pValue, const V& p_Value) {
    // A row whose DialogValue is nullptr has no field in the record. The test must be made at
    // compile time, because applying .* to a nullptr would not compile.
    if constexpr (!std::is_same_v<M, std::nullptr_t>) p_oValues.*p_pValue = p_Value;
}
template <typename M, typename F>
void GiveDialogValue(const TOptionsFormValues& p_oValues, M p_pValue, F p_fSet) {
    if constexpr (!std::is_same_v<M, std::nullptr_t>) p_fSet(p_oValues.*p_pValue);
}

}  // namespace

int LoggingLevelIndex(WideStringView p_wsLevel) {
    for (int i = 0; i < 5; ++i)
        if (p_wsLevel == c_awsLoggingLevels[i]) return i;
    // Reached only when none of the five levels matched; the comparison is exact, so "warn" ends
    // here too.
    throw EQVKestrovaGeneral(u"Unable to set logging level \"" + WideString(p_wsLevel) + u"\" on form.");
}

void WriteLogConfigFile(const WideString& p_wsFileName, const WideString& p_wsLevel, const WideString& p_wsLogFile) {
    const WideString awsLines[] = {
        u"lumolog.debug=false",
        u"lumolog.rootLogger=" + p_wsLevel + u", fileAppender",
        u"lumolog.appender.fileAppender=TFileAppender",
        u"lumolog.appender.fileAppender.File=" + p_wsLogFile,
        u"lumolog.appender.fileAppender.AppDir=false",
        u"lumolog.appender.fileAppender.Append=true",
        u"lumolog.appender.fileAppender.layout=TXMLLayout",
    };
    std::string sText;
    for (const WideString& wsLine : awsLines) sText += WideToAnsi(wsLine) + "\r\n";
    // Binary mode keeps the CR LF pairs as they were built above, with no newline translation.
    std::ofstream oFile(std::filesystem::path(WideToFileName(p_wsFileName)), std::ios::binary | std::ios::trunc);
    oFile << sText;
    // Closing before the test flushes the buffer, so a full disk is noticed as well as a failed
    // open; one check covers opening, writing and closing.
    oFile.close();
    if (!oFile) throw Exception(u"Cannot write the logging configuration file \"" + p_wsFileName + u"\".");
}

void DeleteLogConfigFile(const WideString& p_wsFileName) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(WideToFileName(p_wsFileName)), ec);
}

// The private temporary folder ends with its "/" already.
WideString DefaultLogFilePath() { return Utf8ToWide(PrivateTempFolder()) + u"QVKSVA.log"; }

// The exact values 0, 1, 60 and 3600 have their own texts, and the ranges between them are
// divided: 90 gives "seconds (1.50 minutes)" and 5400 gives "seconds (1.50 hours)". Values from 2
// to 59, and negative ones, fall through to the plain unit.
WideString TimeoutCaption(int p_iSeconds) {
    if (p_iSeconds == 0) return u"seconds (no timeout)";
    if (p_iSeconds == 1) return u"second";
    if (p_iSeconds == 60) return u"seconds (1 minute)";
    if (p_iSeconds > 60 && p_iSeconds < 3600) return FormatWide(u"seconds (%0.2f minutes)", {p_iSeconds / 60.0});
    if (p_iSeconds == 3600) return u"seconds (1 hour)";
    if (p_iSeconds > 3600) return FormatWide(u"seconds (%0.2f hours)", {p_iSeconds / 3600.0});
    return u"seconds";
}

std::vector<WideString> LookAndFeelCaptions(int p_iColorsSupported) {
    std::vector<WideString> oCaptions{c_awsStyleCaptions[0], c_awsStyleCaptions[1], c_awsStyleCaptions[2]};
    if (p_iColorsSupported >= 3) {
        oCaptions.emplace_back(c_awsStyleCaptions[3]);
        oCaptions.emplace_back(c_awsStyleCaptions[4]);
    }
    return oCaptions;
}

WideString LookAndFeelToCaption(TdxBarManagerStyle p_kStyle, int p_iColorsSupported) {
    const int iStyle = TAppOptions::GetEffectiveLookAndFeel(p_kStyle, p_iColorsSupported);
    // Guards the array access below, which has entries for 0 to 4 only.
    if (iStyle < 0 || iStyle > 4) return c_awsStyleCaptions[0];
    return c_awsStyleCaptions[iStyle];
}

TdxBarManagerStyle CaptionToLookAndFeel(WideStringView p_wsCaption) {
    // The loop stops before the fifth caption on purpose: "Modern" and unknown text share the
    // fallback after it.
    for (int i = 0; i < 4; ++i)
        if (p_wsCaption == c_awsStyleCaptions[i]) return static_cast<TdxBarManagerStyle>(i);
    return bmsOffice11;
}

// The record is filled in place, so an exception from the update method or the logging level
// leaves it partly filled.
void LoadOptionsToValues(TAppOptions& p_oOptions, TOptionsFormValues& p_oValues, int p_iColorsSupported) {
    p_oOptions.LoadFromRegistry(false);
    const TAppOptions& o = p_oOptions;
    TOptionsFormValues& v = p_oValues;
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    TakeDialogValue(v, DialogValue, o.Name());
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
    v.m_bScriptMultipleFiles = !o.ChangeScriptOutputToOneFile();
    // Any other stored icon set is shown as sisSourceAndTarget, and saving the record then stores
    // that value in its place.
    v.m_kIconSet = o.LookAndFeelStatusIconSet() == sisMissingAndExtra || o.LookAndFeelStatusIconSet() == sisSourceAndTargetDim
                       ? o.LookAndFeelStatusIconSet()
                       : sisSourceAndTarget;
    v.m_bShowOwner = o.ShowObjectOwnerInTreeView();
    switch (o.WebUpdateMethod()) {
        case wumManual:
        case wumEveryLaunch:
        case wumScheduled: v.m_kWebUpdateMethod = o.WebUpdateMethod(); break;
        default:
            throw EQVKestrovaGeneral(FormatWide(u"WebUpdateMethod has invalid value (ord %d) - internal error",
                                                {static_cast<int>(o.WebUpdateMethod())}));
    }
    v.m_bEnableLogging = o.EnableFrameworkLogging();
    v.m_wsLookAndFeel = LookAndFeelToCaption(o.LookAndFeel(), p_iColorsSupported);

    if (!ReadLogConfigFile(GetLogConfigFileName(), v.m_wsLogLevel, v.m_wsLogFilePath)) {
        v.m_wsLogLevel = u"WARN";
        v.m_wsLogFilePath = DefaultLogFilePath();
    }
    // Called only for its exception; the index is not needed here. It rejects a level read from
    // the file that matches none of the known ones.
    LoggingLevelIndex(v.m_wsLogLevel);
}

// The checks run in a fixed order and only the first problem is reported. A script folder of
// nothing but blanks counts as missing, but its existence is not tested, whereas a specific
// temporary folder must exist.
WideString ValidateOptionsValues(const TOptionsFormValues& p_oValues) {
    if (p_oValues.m_kDestination == csdSpecificFolder && TrimWide(p_oValues.m_wsSpecificFolder).empty())
        return c_wsSpecificFolderMissing;
    if (p_oValues.m_kDestination == csdNoScript && !p_oValues.m_bUpdateDatabase)
        return u"You may not turn off change script generation and database updates because this prevents "
               u"Kestrova from performing transforms.";
    if (!p_oValues.m_bUseSystemTempFolder && !FolderExists(p_oValues.m_wsSpecificTempFolder))
        return u"Temporary folder doesn't exist or is invalid.";
    return u"";
}

namespace {

// Writes, keeps or deletes the configuration file by the switch's old and new state.
void UpdateLogConfigFile(const TOptionsFormValues& p_oValues, bool p_bWasEnabled) {
    const WideString wsFile = GetLogConfigFileName();
    if (p_bWasEnabled && !p_oValues.m_bEnableLogging) {
        DeleteLogConfigFile(wsFile);
        return;
    }
    if (!p_oValues.m_bEnableLogging) return;
    WideString wsLevel, wsPath;
    // When logging stays on, the file is rewritten only if it cannot be read or its level or path
    // differs. Switching logging on skips this comparison and writes the file whatever is there.
    if (p_bWasEnabled && ReadLogConfigFile(wsFile, wsLevel, wsPath) && wsLevel == p_oValues.m_wsLogLevel &&
        wsPath == p_oValues.m_wsLogFilePath)
        return;
    WriteLogConfigFile(wsFile, p_oValues.m_wsLogLevel, p_oValues.m_wsLogFilePath);
}

}  // namespace

void SaveValuesToOptions(const TOptionsFormValues& p_oValues, TAppOptions& p_oOptions,
                         std::vector<WideString>& p_oMessages, bool& p_bChanged) {
    const TOptionsFormValues& v = p_oValues;
    TAppOptions& o = p_oOptions;
#define QV_OPTION(Type, Field, Name, Store, Key, Initial, Default, Setting, DialogValue, DialogControl) \
    GiveDialogValue(v, DialogValue, [&o](TOptionArg<Type> p_Value) { o.Set##Name(p_Value); });
    QV_APP_OPTIONS(QV_OPTION)
#undef QV_OPTION
    if (v.m_kDestination == csdSubfolder || v.m_kDestination == csdSpecificFolder)
        o.SetChangeScriptOutputToOneFile(!v.m_bScriptMultipleFiles);
    o.SetLookAndFeelStatusIconSet(v.m_kIconSet);
    o.SetWebUpdateMethod(v.m_kWebUpdateMethod);
    o.SetDebugLogging(!v.m_bNoDebugLogging);
    o.SetDebugLogFile(v.m_wsLogTraceFile);

    // The comparison needs the old option value, so it comes before the setter; an unchanged
    // setting produces no message.
    if (v.m_bShowOwner != o.ShowObjectOwnerInTreeView()) {
        o.SetShowObjectOwnerInTreeView(v.m_bShowOwner);
        p_bChanged = true;
        p_oMessages.emplace_back(v.m_bShowOwner ? u"Object ownership will be shown in the treeview."
                                                : u"Object ownership will not longer be shown in the treeview.");
    }
    o.SetLookAndFeel(CaptionToLookAndFeel(v.m_wsLookAndFeel));

    // Must precede SetEnableFrameworkLogging, since the option still holds the previous state
    // here. If the file cannot be written, the exception leaves before SaveToRegistry is reached.
    UpdateLogConfigFile(v, o.EnableFrameworkLogging());
    o.SetEnableFrameworkLogging(v.m_bEnableLogging);
    o.SaveToRegistry();
}

bool TOptionsApplier::ApplyChanges(const TOptionsFormValues& p_oValues, TAppOptions& p_oOptions) {
    const WideString wsProblem = ValidateOptionsValues(p_oValues);
    const bool bValid = wsProblem.empty();
    if (!bValid) {
        VistaMessageDlg(nullptr, wsProblem, mtWarning, {mbOK, mbHelp}, 2021);
    } else {
        std::vector<WideString> oMessages;
        bool bChanged = false;
        SaveValuesToOptions(p_oValues, p_oOptions, oMessages, bChanged);
        if (bChanged) {
            WideString wsText = u"The following changes will only take effect after a new comparison operation:\r\n\r\n";
            for (std::size_t i = 0; i < oMessages.size(); ++i) wsText += (i > 0 ? u"\r\n" : u"") + oMessages[i];
            VistaMessageDlg(nullptr, wsText, mtInformation, {mbOK}, 0);
        }
    }
    // The callbacks run after an invalid set too, then with options this call has not altered.
    // Empty functions are skipped because calling one would throw. A callback must not add or
    // clear delegates, as the loop is iterating over that same vector.
    for (const TApplyChangesDelegate& fDelegate : m_oDelegates)
        if (fDelegate) fDelegate(p_oOptions);
    return bValid;
}

void ResetFormPositions(const std::function<void()>& p_fDisableSavers) {
    TKeyStore oRegistry;
    oRegistry.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    // If the key cannot be opened there is nothing to delete, yet the savers are still switched
    // off and the message still appears.
    if (oRegistry.OpenKey(c_wsAppOptionsKey, false)) {
        if (oRegistry.KeyExists(u"FormPositions")) oRegistry.DeleteTree(u"FormPositions");
        oRegistry.CloseKey();
    }
    // Runs after the deletion and before the message is shown; an empty function is accepted.
    if (p_fDisableSavers) p_fDisableSavers();
    VistaMessageDlg(nullptr,
                    u"Form positions will not be saved during this session.  When you restart the application "
                    u"all forms will be displayed in their original positions.",
                    mtInformation, {mbOK}, 2036);
}

}  // namespace qv
