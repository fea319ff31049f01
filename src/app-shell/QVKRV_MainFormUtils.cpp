#include "QVKRV_MainFormUtils.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "QVFormat.h"
#include "QVKRV_AppOptions.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_ScriptOperation.h"
#include "QVKRV_ScriptRef.h"
#include "QVKR_Utilities.h"
#include "QVKRV_AppFolders.h"
#include "QVProcess.h"
#include "QVTextFile.h"
#include "QVWinStd.h"

namespace qv {

WideString ShortenPath(const WideString& p_wsPath, int p_iMaxLength) {
    if (static_cast<int>(p_wsPath.size()) <= p_iMaxLength) return p_wsPath;
    const std::size_t iSep = p_wsPath.find_last_of(u"/\\");
    const WideString wsFolder = iSep == WideString::npos ? WideString() : p_wsPath.substr(0, iSep + 1);
    const WideString wsFile = iSep == WideString::npos ? p_wsPath : p_wsPath.substr(iSep + 1);
    const int iKeep = std::max(0, p_iMaxLength - static_cast<int>(wsFile.size()) - 3);
    return wsFolder.substr(0, std::min<std::size_t>(wsFolder.size(), static_cast<std::size_t>(iKeep))) + u"../" +
           wsFile;
}

WideString ReplaceHintSeparator(const WideString& p_wsText) {
    WideString ws = p_wsText;
    std::replace(ws.begin(), ws.end(), u'|', u'>');
    return ws;
}

bool IsDatabaseRef(const WideString& p_wsRef) { return TQVScriptRef(p_wsRef).IsDatabase(); }

WideString GetScriptFileFromRef(const WideString& p_wsRef) { return TQVScriptRef(p_wsRef).ScriptPart(); }

bool DeleteFileIfExists(const WideString& p_wsFileName) {
    std::error_code ec;
    const std::filesystem::path oPath(WideToUtf8(p_wsFileName));
    if (!std::filesystem::exists(std::filesystem::symlink_status(oPath, ec))) return true;
    return std::filesystem::remove(oPath, ec) && !ec;
}

WideString GetObjectDisplayName(const TQVSQLObjectName& p_oName) {
    if (!AppOptions().ShowObjectOwnerInTreeView()) return p_oName.ObjectNameAsWideString();
    WideString wsOwner = p_oName.OwnerNameAsWideString();
    if (wsOwner.empty()) wsOwner = u"dbo";
    return wsOwner + u"." + p_oName.ObjectNameAsWideString();
}

int StatusToStateIndex(TItemEqualStatus p_kStatus) {
    switch (static_cast<TItemEqualStatus>(p_kStatus & 0x7F)) {
        case iesEqual: return 1;
        case iesDifferent: return 2;
        case iesMissing: return 3;
        case iesExtra: return 4;
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesCaseDiffers: return 5;
        case iesUnicodeDiffers: return 9;
        case iesOnlyExtPropDiffer: return 11;
        default: return 2;
    }
}

TItemEqualStatus StateIndexToStatus(int p_iStateIndex) {
    switch (p_iStateIndex) {
        case 1: return iesEqual;
        case 2: return iesDifferent;
        case 3: return iesMissing;
        case 4: return iesExtra;
        case 5: return iesEquivalent;
        case 6: return iesIndexDiffers;
        case 7: return iesMadeEqual;
        case 9: return iesUnicodeDiffers;
        case 10: return iesMadeEqualOrFailed;
        case 11: return iesOnlyExtPropDiffer;
        default: return iesNone;
    }
}

int LeafStatusToStateIndex(TItemEqualStatus p_kStatus) {
    switch (p_kStatus) {
        case iesDifferent:
        case iesTypeDiffers:
        case iesSizeDiffers: return 2;
        case iesEquivalent:
        case iesTypeEquivalent:
        case iesCaseDiffers:
        case iesEqualNotKey:
        case iesEqualButKey:
        case iesEqualNotIdentity:
        case iesEqualButIdentity:
        case iesEqualNotNull:
        case iesEqualButNull: return 5;
        case iesUnicodeDiffers: return 9;
        case iesIndexDiffers: return 6;
        case iesEqual:
        case iesMadeEqual: return 1;
        case iesExtra: return 4;
        case iesMissing: return 3;
        case iesOnlyExtPropDiffer: return 11;
        default: return 0;
    }
}

int StateIndexPriority(int p_iStateIndex) {
    switch (p_iStateIndex) {
        case 1: return 1;
        case 2:
        case 3:
        case 4: return 4;
        case 5:
        case 6:
        case 11: return 2;
        case 9: return 3;
        default:
            throw ERangeError(u"Unhandled StateIndex of " + IntToWide(p_iStateIndex));
    }
}

int CombinedStateIndex(const std::vector<int>& p_aStates) {
    int iBest = 1;
    int iBestPriority = 1;
    for (int iState : p_aStates) {
        const int iPriority = StateIndexPriority(iState);
        if (iPriority > iBestPriority) {
            iBest = iState;
            iBestPriority = iPriority;
        }
    }
    return (iBest == 1 || iBest == 5 || iBest == 9 || iBest == 11) ? iBest : 2;
}

int IndexOfUpperText(const TQVStringList& p_oList, const WideString& p_wsText) {
    const WideString wsUpper = UpperCase(p_wsText);
    for (int i = 0; i < p_oList.Count(); ++i)
        if (p_oList.GetWideString(i) == wsUpper) return i;
    return -1;
}

TQVTreeNode* FindChildNodeByText(const TQVTreeNode* p_pNode, const WideString& p_wsText) {
    if (p_pNode == nullptr) return nullptr;
    for (int i = 0; i < p_pNode->Count(); ++i)
        if (p_pNode->Item(i)->Text() == p_wsText) return p_pNode->Item(i);
    return nullptr;
}

TQVTreeNode* FindNodeByPath(TQVTreeView& p_oTree, const WideString& p_wsPath) {
    const WideString wsSep = c_wsNodePathSeparator;
    std::vector<WideString> aParts;
    std::size_t iStart = 0;
    for (;;) {
        const std::size_t iPos = p_wsPath.find(wsSep, iStart);
        aParts.push_back(p_wsPath.substr(iStart, iPos == WideString::npos ? WideString::npos : iPos - iStart));
        if (iPos == WideString::npos) break;
        iStart = iPos + wsSep.size();
    }
    TQVTreeNode* pCurrent = nullptr;
    for (const WideString& wsPart : aParts) {
        if (pCurrent == nullptr) {
            for (int i = 0; i < p_oTree.RootCount(); ++i)
                if (p_oTree.Root(i)->Text() == wsPart) {
                    pCurrent = p_oTree.Root(i);
                    break;
                }
        } else {
            pCurrent = FindChildNodeByText(pCurrent, wsPart);
        }
    }
    if (pCurrent != nullptr) p_oTree.SetSelected(pCurrent);
    return pCurrent;
}

WideString GetNodePath(const TQVTreeNode* p_pNode) {
    WideString wsPath;
    for (const TQVTreeNode* p = p_pNode; p != nullptr; p = p->Parent())
        wsPath = p == p_pNode ? p->Text() : p->Text() + c_wsNodePathSeparator + wsPath;
    return wsPath;
}

void MatchOperationsByName(const std::vector<TScriptOperation*>& p_oList1,
                           const std::vector<TScriptOperation*>& p_oList2,
                           std::vector<TScriptOperation*>& p_oResult) {
    MatchByName(p_oList1, p_oList2, p_oResult, [](const TScriptOperation* p_pOp) { return p_pOp->GetObjectName(); });
}

void WriteTextToTempFile(const WideString& p_wsSQLText, const WideString& p_wsSupplText, WideString& p_wsFileName) {
    p_wsFileName = GetWin32TempFileName(true);
    TQVTextFile oFile;
    oFile.AssignFile(p_wsFileName);
    oFile.Rewrite();
    oFile.SetUnicode(true);
    oFile.WriteLn(p_wsSQLText);
    if (!p_wsSupplText.empty()) {
        oFile.WriteLn();
        oFile.WriteLn(p_wsSupplText);
    }
    oFile.Close();
}

namespace {

WideString ReplaceEvery(WideString p_wsText, const WideString& p_wsOld, const WideString& p_wsNew, bool p_bIgnoreCase) {
    if (p_wsOld.empty()) return p_wsText;
    const WideString wsOld = p_bIgnoreCase ? UpperCase(p_wsOld) : p_wsOld;
    WideString wsResult;
    std::size_t i = 0;
    while (i < p_wsText.size()) {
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

bool StartDetached(const WideString& p_wsProgram, const std::vector<WideString>& p_aArguments) {
    std::vector<std::string> aArgs{WideToUtf8(p_wsProgram)};
    for (const WideString& ws : p_aArguments) aArgs.push_back(WideToUtf8(ws));
    pid_t iPid = 0;
    if (SpawnProcess(aArgs, iPid) != 0) return false;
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
    WideString wsCaption = std::filesystem::path(WideToUtf8(p_wsFileName)).filename().u16string();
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
        if (aArguments.empty()) continue;
        const WideString wsProgram = aArguments.front();
        aArguments.erase(aArguments.begin());
        aArguments.push_back(p_wsFileName);
        return StartDetached(wsProgram, aArguments);
    }
    return ShellOpenFile(nullptr, p_wsFileName);
}

bool LaunchCompareUtility(const WideString& p_wsFile1, const WideString& p_wsFile2, const WideString& p_wsCaption1,
                          const WideString& p_wsCaption2, WideString& p_wsError) {
    p_wsError.clear();
    const TAppOptions& oOptions = AppOptions();
    if (!oOptions.CompareUtilEnabled()) return false;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(WideToUtf8(oOptions.CompareUtilFileName())), ec)) {
        p_wsError = u"The comparison utility that has been configured for use when comparing SQL text cannot be "
                    u"found.  Please make sure that \"" +
                    oOptions.CompareUtilFileName() + u"\" is a valid file.";
        return false;
    }
    const std::vector<WideString> aArguments =
        FillCommandTemplate(oOptions.CompareUtilCommandLine(),
                            {{u"[file1]", p_wsFile1}, {u"[file2]", p_wsFile2}, {u"[caption1]", p_wsCaption1},
                             {u"[caption2]", p_wsCaption2}},
                            false);
    return StartDetached(oOptions.CompareUtilFileName(), aArguments);
}

}  // namespace qv
