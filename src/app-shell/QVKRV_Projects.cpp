#include "QVKRV_Projects.h"
#include "QVKRV_ProjectFileKinds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "QVCommonExceptions.h"
#include "QVKRV_RegistryUtils.h"
#include "QVKRV_ReportFunctions.h"
#include "QVKRV_RunState.h"
#include "QVKRV_ScriptRef.h"
#include "QVKR_ScriptRefText.h"
#include "QVKeyStore.h"
#include "QVStd.h"
#include "QVWideStd.h"
#include "VistaHelper.h"
#include "QVFileNames.h"

namespace qv {

namespace {

using project_file::c_aKindOptions;
using project_file::TKindOption;

constexpr const char16_t* c_wsHistoryKey = u"Software\\Quorvane\\Kestrova-2.3";
constexpr const char16_t* c_wsMRUKey = u"Software\\Quorvane\\Kestrova-2.3\\MRU";
constexpr const char16_t* c_wsMRUListName = u"ProjectMRUList";

WideString XmlAttributeEscape(const WideString& p_ws) {
    WideString wsOut;
    for (char16_t c : p_ws) {
        switch (c) {
            case u'&': wsOut += u"&amp;"; break;
            case u'<': wsOut += u"&lt;"; break;
            case u'>': wsOut += u"&gt;"; break;
            case u'"': wsOut += u"&quot;"; break;
            default: wsOut += c;
        }
    }
    return wsOut;
}

TKeyStore OpenHistoryKey() {
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    return oStore;
}

}  // namespace

bool LoadProjectFile(const WideString& p_wsFileName, WideString& p_wsProblem) {
    TKVProject oProject;
    int iMajor = 0, iMinor = 0, iFormat = 0;
    if (!ReadProjectFile(p_wsFileName, oProject, p_wsProblem, iMajor, iMinor, iFormat)) return false;
    AddProjectToMRU(p_wsFileName);
    ShowProjectConversionNotice(oProject.Options(), iMajor, iMinor, iFormat);
    CurrentProject().Assign(oProject);
    AppContext().SaveProjectState();
    AppContext().ClearCompareProjectState();
    return true;
}

std::string ProjectFileText(const TKVProject& p_oProject) {
    const TProjectOptions& oOptions = p_oProject.Options();
    WideString ws;
    auto Line = [&ws](const WideString& p_wsLine) { ws += p_wsLine + u"\r\n"; };
    Line(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    Line(u"<KestrovaProject>");
    Line(u"  <AppSaveVersion Major=\"2\" Minor=\"2\" Format=\"4\"></AppSaveVersion>");
    Line(u"  <LastCompatVersion Major=\"1\" Minor=\"1\"></LastCompatVersion>");
    Line(u"  <TransformOptions>");
    Line(u"    <TransformOption id=\"DoNotPreserveData\" value=\"" +
         BooleanToStr(oOptions.DoNotPreserveDataOnTransform()) + u"\"></TransformOption>");
    Line(u"  </TransformOptions>");
    Line(u"  <DBRefs>");
    Line(u"    <Source RefText=\"" + XmlAttributeEscape(RefTextWithoutSecrets(p_oProject.SourceDBRef())) +
         u"\"></Source>");
    Line(u"    <Target RefText=\"" + XmlAttributeEscape(RefTextWithoutSecrets(p_oProject.TargetDBRef())) +
         u"\"></Target>");
    Line(u"  </DBRefs>");
    Line(u"  <Options>");
    Line(u"    <Option id=\"ScripGenAllObjects\" value=\"" + BooleanToStr(oOptions.ScriptGenAllObjects()) +
         u"\"></Option>");
    for (const TKindOption& oKind : c_aKindOptions)
        Line(WideString(u"    <Option id=\"") + oKind.m_wsId + u"\" value=\"" +
             BooleanToStr(oOptions.ScriptGenAllObjects() || oOptions.IsObjectTypeScripted(oKind.m_kKind)) +
             u"\"></Option>");
    Line(u"  </Options>");
    Line(u"  <IncludeList>");
    for (int i = 0; i < oOptions.IncludeObjects().Count(); ++i)
        Line(u"    <IncludeItem>" + WideStrToHex(oOptions.IncludeObjects().GetWideString(i)) + u"</IncludeItem>");
    Line(u"  </IncludeList>");
    Line(u"  <ExcludeList>");
    for (int i = 0; i < oOptions.ExcludeObjects().Count(); ++i)
        Line(u"    <ExcludeItem>" + WideStrToHex(oOptions.ExcludeObjects().GetWideString(i)) + u"</ExcludeItem>");
    Line(u"  </ExcludeList>");
    Line(u"</KestrovaProject>");
    return WideToUtf8(ws);
}

void WriteProjectFile(const WideString& p_wsFileName, const TKVProject& p_oProject) {
    const std::string sFile = WideToFileName(p_wsFileName);
    const std::string sText = ProjectFileText(p_oProject);
    std::string sTemp = sFile + ".XXXXXX";
    const int iFd = ::mkstemp(sTemp.data());
    if (iFd < 0) throw EInOutError(u"Unable to create file \"" + p_wsFileName + u"\"");
    bool bOk = ::write(iFd, sText.data(), sText.size()) == static_cast<ssize_t>(sText.size());
    bOk = ::fsync(iFd) == 0 && bOk;
    bOk = ::close(iFd) == 0 && bOk;
    if (!bOk || std::rename(sTemp.c_str(), sFile.c_str()) != 0) {
        std::remove(sTemp.c_str());
        throw EInOutError(u"Unable to write file \"" + p_wsFileName + u"\"");
    }
}

void SaveProjectFile(const WideString& p_wsFileName) {
    WriteProjectFile(p_wsFileName, CurrentProject());
    AddProjectToMRU(p_wsFileName);
    AppContext().SaveProjectState();
}

WideString ProjectNameFromFileName(const WideString& p_wsFileName) {
    return Utf8ToWide(std::filesystem::path(WideToUtf8(p_wsFileName)).stem().string());
}

WideString ProjectTitle(const WideString& p_wsProjectName, const WideString& p_wsBaseCaption) {
    return (p_wsProjectName.empty() ? WideString(u"untitled") : p_wsProjectName) + u" - " + p_wsBaseCaption;
}

void ShowProjectConversionNotice(TProjectOptions& p_oOptions, int p_iMajor, int p_iMinor, int p_iFormat) {
    if (!(p_iMajor == 2 && p_iMinor == 1 && p_iFormat < 2)) return;
    TScriptGenObjectSet kKinds = p_oOptions.ScriptGenObjects();
    if (RunState().g_bIncludeExtendedProps) {
        p_oOptions.SetScriptGenAllObjects(true);
        kKinds.Include(sgoExtendedProps);
        p_oOptions.SetScriptGenObjects(kKinds);
        VistaMessageDlg(nullptr,
                        u"Kestrova loaded a project that is formatted using an older layout.  In order to make this new "
                        u"project compatible with the new version of Kestrova, this project has been converted to the "
                        u"new layout in memory.  This project has now been changed to include the option to compare "
                        u"and transform extended properties.  When you save this project it will be stored in the new "
                        u"layout and will no longer open in older versions of Kestrova",
                        mtInformation, {mbOK}, 0);
    } else {
        p_oOptions.SetScriptGenAllObjects(false);
        kKinds.Exclude(sgoExtendedProps);
        p_oOptions.SetScriptGenObjects(kKinds);
        VistaMessageDlg(nullptr,
                        u"The project file has been converted to the new file layout in memory.  Extended properties "
                        u"comparison and transformation has been turned off.  This option can be turned on from the "
                        u"\"Project Options\" form.",
                        mtInformation, {mbOK}, 0);
    }
}

void LoadProjectMRU(TQVMRUList& p_oList) {
    TKeyStore oStore = OpenHistoryKey();
    p_oList.Clear(false);
    if (oStore.OpenKeyReadOnly(c_wsMRUKey)) p_oList.LoadFromRegistry(oStore, c_wsMRUListName);
}

void SaveProjectMRU(TQVMRUList& p_oList) {
    TKeyStore oStore = OpenHistoryKey();
    if (oStore.OpenKey(c_wsMRUKey, true)) p_oList.SaveToRegistry(oStore, c_wsMRUListName);
}

void AddProjectToMRU(const WideString& p_wsFileName) {
    TQVMRUList oList;
    LoadProjectMRU(oList);
    bool bExists = false;
    oList.Add(p_wsFileName, bExists);
    oList.LimitTo(c_iMaxRecentProjects, false);
    SaveProjectMRU(oList);
}

void RemoveProjectFromMRU(const WideString& p_wsFileName) {
    TQVMRUList oList;
    LoadProjectMRU(oList);
    bool bExists = false;
    TQVMRUData* pData = nullptr;
    oList.Remove(p_wsFileName, bExists, pData);
    SaveProjectMRU(oList);
}

void ReadCompareHistoryEntry(int p_iEntry, WideString& p_wsSource, WideString& p_wsTarget) {
    p_wsSource.clear();
    p_wsTarget.clear();
    TKeyStore oStore = OpenHistoryKey();
    if (!oStore.OpenKeyReadOnly(c_wsHistoryKey)) return;
    const WideString wsN = IntToWide(p_iEntry);
    if (oStore.ValueExists(u"CompareHistory1_" + wsN)) p_wsSource = oStore.ReadString(u"CompareHistory1_" + wsN);
    if (oStore.ValueExists(u"CompareHistory2_" + wsN)) p_wsTarget = oStore.ReadString(u"CompareHistory2_" + wsN);
}

void SaveCompareHistory(const WideString& p_wsSource, const WideString& p_wsTarget) {
    const WideString wsSource = RefTextWithoutSecrets(p_wsSource);
    const WideString wsTarget = RefTextWithoutSecrets(p_wsTarget);
    if (wsSource.empty() && wsTarget.empty()) return;
    std::vector<std::pair<WideString, WideString>> aEntries;
    int iFound = c_iMaxCompareHistory;
    for (int n = 1; n <= c_iMaxCompareHistory; ++n) {
        WideString s, t;
        ReadCompareHistoryEntry(n, s, t);
        aEntries.emplace_back(s, t);
        if (iFound == c_iMaxCompareHistory && s == wsSource && t == wsTarget) iFound = n;
    }
    TKeyStore oStore = OpenHistoryKey();
    if (!oStore.OpenKey(c_wsHistoryKey, true)) return;
    for (int k = iFound - 1; k >= 1; --k) {
        oStore.WriteString(u"CompareHistory1_" + IntToWide(k + 1), aEntries[static_cast<std::size_t>(k - 1)].first);
        oStore.WriteString(u"CompareHistory2_" + IntToWide(k + 1), aEntries[static_cast<std::size_t>(k - 1)].second);
    }
    oStore.WriteString(u"CompareHistory1_1", wsSource);
    oStore.WriteString(u"CompareHistory2_1", wsTarget);
}

}  // namespace qv
