// What the select-database dialog browses, without its window: the servers the client
// library announces merged with the user's own additions and removals (two lists kept in
// the current user's key store), the server nodes made from them, the states of the tree's
// nodes and the test for system and sample databases.
#pragma once
#include <vector>

#include "QVText.h"

namespace qv {

inline constexpr char16_t kServerListsKey[] = u"Software\\Quorvane\\Kestrova-2.3\\DBCache";
inline constexpr char16_t kServerAddList[] = u"ServerAdd";
inline constexpr char16_t kServerRemoveList[] = u"ServerRemove";
inline constexpr char16_t kLocalServerName[] = u"(Local)";

// What a node of the select-database tree stands for (the root has none).
enum TTreeNodeState { tnsNormal,
                      tnsError,
                      tnsLoginFailed,
                      tnsExpandList,
                      tnsServer,
                      tnsNewServer,
                      tnsDatabase };

// The state's name in error messages; "Unknown (ord=<n>)" for a value outside the list.
WideString TreeNodeStateName(TTreeNodeState p_kState);

// Master, model, msdb, tempdb, the two sample databases and the report server's databases.
bool IsSystemDatabaseName(const WideString& p_wsName);

// One override list ("ServerAdd" or "ServerRemove"): positions 1..count under the list
// name followed by "_Value_" and the position, the count under the list name and "_Count".
std::vector<WideString> ReadServerOverrides(const WideString& p_wsList);
void AppendServerOverride(const WideString& p_wsList, const WideString& p_wsName);
// Removes the first position that equals the name exactly; later positions move up by one.
void RemoveServerOverride(const WideString& p_wsList, const WideString& p_wsName);

struct TQVServerListItem {
    WideString m_wsName;        // empty: the local server
    bool m_bAnnounced = false;  // the client library named it (else the user added it)
    bool operator==(const TQVServerListItem&) const = default;
};

// The announced servers (the local server when there are none), then the names of
// "ServerAdd" not yet listed, without the names of "ServerRemove" unless p_bDisplayAllServers.
// Names compare without regard to case; an empty name and "(Local)" are the same server.
std::vector<TQVServerListItem> MergeServerList(const std::vector<WideString>& p_aAnnounced, bool p_bDisplayAllServers);
// The client library's servers merged as above. A failing client-library call is shown as a
// message box owned by p_pOwner and leaves the announced list empty; other errors pass on.
std::vector<TQVServerListItem> LoadServerList(bool p_bDisplayAllServers, void* p_pOwner);
// The servers that get a node, in order: an empty name becomes "(Local)", and the local
// server gets one node only, named as it was first listed.
std::vector<TQVServerListItem> ServerNodeList(const std::vector<TQVServerListItem>& p_aServers);

}  // namespace qv
