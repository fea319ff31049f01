// Plain routines of the main window that need no window: shortening paths for display,
// testing and splitting references, deleting files, the tree's state images and their
// roll-up, finding tree nodes by path, matching operations by name and splitting a script
// at its batch separators.
#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "QVException.h"
#include "QVKRV_CompareTypes.h"
#include "QVKRV_DBObjects_Names.h"
#include "QVKRV_TreeModel.h"
#include "QVText.h"
#include "QVWideStringList.h"

namespace qv {

class TQVSQLObjectName;
class TScriptOperation;

class EQVInvalidScriptRef : public Exception {
public:
    using Exception::Exception;
};

// Separator of node texts in a node path.
inline constexpr const char16_t* c_wsNodePathSeparator = u":$KB$:";

// The path itself when not longer than the maximum; otherwise the first (maximum - file
// name length - 3, at least 0) characters of its folder part, "../" and the file name.
WideString ShortenPath(const WideString& p_wsPath, int p_iMaxLength);
WideString ReplaceHintSeparator(const WideString& p_wsText);
// Server and database of the reference both non-empty.
bool IsDatabaseRef(const WideString& p_wsRef);
WideString GetScriptFileFromRef(const WideString& p_wsRef);
// False only when the file exists and cannot be deleted.
bool DeleteFileIfExists(const WideString& p_wsFileName);
// "owner.object" (empty owner "dbo") with the option ShowObjectOwnerInTreeView, else the
// object name alone.
WideString GetObjectDisplayName(const TQVSQLObjectName& p_oName);

// State images of object nodes.
int StatusToStateIndex(TItemEqualStatus p_kStatus);
// State images of leaf nodes.
int LeafStatusToStateIndex(TItemEqualStatus p_kStatus);
// The result a state image shows, for the nodes whose status does not follow their image
// (the root and the categories): 1 equal, 2 different, 3 missing, 4 extra, 5 equivalent,
// 6 index differs, 7 made equal, 9 Unicode differs, 10 made equal or failed, 11 only
// extended properties differ; any other state iesNone.
TItemEqualStatus StateIndexToStatus(int p_iStateIndex);
// Priority for the roll-up; a state outside 1 to 6, 9 and 11 raises ERangeError
// "Unhandled StateIndex of %d".
int StateIndexPriority(int p_iStateIndex);
// The state of highest priority (first of equal ones wins, starting from state 1), used as
// it is when 1, 5, 9 or 11, else 2. An empty list gives 1.
int CombinedStateIndex(const std::vector<int>& p_aStates);

int IndexOfUpperText(const TQVStringList& p_oList, const WideString& p_wsText);
TQVTreeNode* FindChildNodeByText(const TQVTreeNode* p_pNode, const WideString& p_wsText);
// Follows the path's node texts from the top level down; an element that is not found makes
// the next one be looked for among the top-level nodes again. The node found for the last
// element becomes the selection; null when none.
TQVTreeNode* FindNodeByPath(TQVTreeView& p_oTree, const WideString& p_wsPath);
WideString GetNodePath(const TQVTreeNode* p_pNode);

// The first list's items whose object names (name part, ignoring case; p_pNameOf gives an
// item's TQVSQLObjectName, or null) also occur in the second list, in name order.
template <class T, class FNameOf>
void MatchByName(const std::vector<T*>& p_oList1, const std::vector<T*>& p_oList2, std::vector<T*>& p_oResult,
                 FNameOf p_pNameOf) {
    auto SortedNames = [&](const std::vector<T*>& p_oList) {
        std::vector<std::pair<WideString, T*>> a;
        for (T* pItem : p_oList) {
            const TQVSQLObjectName* pName = p_pNameOf(pItem);
            a.emplace_back(UpperCase(pName != nullptr ? pName->ObjectNameAsWideString() : WideString()), pItem);
        }
        std::stable_sort(a.begin(), a.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        return a;
    };
    const auto a1 = SortedNames(p_oList1);
    const auto a2 = SortedNames(p_oList2);
    std::size_t i = 0, j = 0;
    while (i < a1.size() && j < a2.size()) {
        if (a1[i].first == a2[j].first) {
            p_oResult.push_back(a1[i].second);
            ++i;
            ++j;
        } else if (a1[i].first < a2[j].first) {
            ++i;
        } else {
            ++j;
        }
    }
}
// MatchByName over operations.
void MatchOperationsByName(const std::vector<TScriptOperation*>& p_oList1,
                           const std::vector<TScriptOperation*>& p_oList2,
                           std::vector<TScriptOperation*>& p_oResult);
// Writes the SQL text and a line break, and, when the supplementary text is not empty, an
// empty line, that text and a line break, into a new UTF-16 temporary file; returns its name.
void WriteTextToTempFile(const WideString& p_wsSQLText, const WideString& p_wsSupplText, WideString& p_wsFileName);

// ---- external programs -------------------------------------------------------------------
// The command-line template split into its arguments first (blanks separate them, double
// quotes group), then each placeholder filled inside its argument, so a file name or
// caption with blanks or quotes stays one argument and is never read by a shell.
struct TQVPlaceholder {
    WideString m_wsName;   // "[file]", "[caption]", ...
    WideString m_wsValue;
};
std::vector<WideString> FillCommandTemplate(const WideString& p_wsTemplate, const std::vector<TQVPlaceholder>& p_aValues,
                                            bool p_bIgnoreCase);
// The external SQL editor of the options for the file, without waiting: the program, then
// the template EditorCommandLine with "[file]", "[caption]" (the file name without folder,
// and " (caption)" when one is given) and "[line]" filled, ignoring case. False when it
// could not be started.
bool LaunchExternalEditor(const WideString& p_wsFileName, const WideString& p_wsCaption, int p_iLine);
// A script opened for viewing: the external SQL editor of the options when it is on (file,
// caption and line as above), else the desktop's program for the file. False when nothing
// could be started.
bool OpenScriptInEditor(const WideString& p_wsFileName, const WideString& p_wsCaption, int p_iLine);
// The session's text editor for the file, without waiting: $VISUAL, else $EDITOR (either may
// carry arguments of its own), with the file as one more argument; with neither set, the
// desktop's program for the file. False when nothing could be started.
bool LaunchTextEditor(const WideString& p_wsFileName);
// The external comparison program of the options for two files, without waiting: the
// template CompareUtilCommandLine with "[file1]", "[file2]", "[caption1]", "[caption2]"
// filled (case counts). False when the option is off; a configured program that does not
// exist gives false with the message text of id 2023 in p_wsError.
bool LaunchCompareUtility(const WideString& p_wsFile1, const WideString& p_wsFile2, const WideString& p_wsCaption1,
                          const WideString& p_wsCaption2, WideString& p_wsError);

}  // namespace qv
