/*
 * Builds the list of servers that the select-database dialog shows from three sources: the names
 * the client library announces, the user's additions and the user's removals. LoadServerList asks
 * the library and hands the names to MergeServerList, which reads both override lists from the key
 * store; ServerNodeList turns a merged list into tree nodes. The override functions share a
 * numbered layout, positions 1 to the count without gaps, so a change has to keep count and
 * positions in step. Each of them opens its own key store object, so no list is held in memory
 * between calls.
 */
#include "QVSQL_ServerLists.h"

#include "QVDMO_Classes.h"
#include "QVDMO_Dravik.h"
#include "QVKeyStore.h"
#include "VistaHelper.h"

namespace qv {

namespace {

void OpenLists(TKeyStore& p_oStore) {
    p_oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    p_oStore.OpenKey(kServerListsKey, true);
}

WideString CountName(const WideString& p_wsList) { return p_wsList + u"_Count"; }
WideString PositionName(const WideString& p_wsList, int p_iPosition) {
    return p_wsList + u"_Value_" + IntToWide(p_iPosition);
}

// A list without a count value is an empty list, so a list that was never written needs no setup.
int ReadCount(const TKeyStore& p_oStore, const WideString& p_wsList) {
    TKeyStoreValue oValue;
    if (!p_oStore.ReadValue(CountName(p_wsList), oValue)) return 0;
    return static_cast<int>(oValue.AsInteger());
}

void WriteCount(TKeyStore& p_oStore, const WideString& p_wsList, int p_iCount) {
    p_oStore.DeleteValue(CountName(p_wsList));
    p_oStore.WriteInteger(CountName(p_wsList), p_iCount);
}

// A position without a value reads as an empty name, which MergeServerList takes for the local
// server.
WideString ReadPosition(const TKeyStore& p_oStore, const WideString& p_wsList, int p_iPosition) {
    TKeyStoreValue oValue;
    if (!p_oStore.ReadValue(PositionName(p_wsList, p_iPosition), oValue)) return WideString();
    return oValue.AsString();
}

// The local server goes by an empty name or "(Local)" in any letter case.
bool IsLocalServerName(const WideString& p_wsName) { return p_wsName.empty() || SameText(p_wsName, kLocalServerName); }

// Ignores letter case and treats both spellings of the local server as one: "" and "(LOCAL)"
// match. The name "." is not recognized as local here.
bool SameServer(const WideString& p_wsA, const WideString& p_wsB) {
    return SameText(p_wsA, p_wsB) || (IsLocalServerName(p_wsA) && IsLocalServerName(p_wsB));
}

bool ContainsServer(const std::vector<TQVServerListItem>& p_aList, const WideString& p_wsName) {
    for (const TQVServerListItem& o : p_aList)
        if (SameServer(o.m_wsName, p_wsName)) return true;
    return false;
}

}  // namespace

WideString TreeNodeStateName(TTreeNodeState p_kState) {
    switch (p_kState) {
        case tnsNormal: return u"Normal";
        case tnsError: return u"Error";
        case tnsLoginFailed: return u"Login Failed";
        case tnsExpandList: return u"Expand List";
        case tnsServer: return u"Server";
        case tnsNewServer: return u"New Server";
        case tnsDatabase: return u"Database";
    }
    return u"Unknown (ord=" + IntToWide(static_cast<int>(p_kState)) + u")";
}

bool IsSystemDatabaseName(const WideString& p_wsName) {
    for (const char16_t* ws : {u"MASTER", u"MODEL", u"MSDB", u"NORTHWIND", u"PUBS", u"TEMPDB", u"ReportServer",
                               u"ReportServerTempDB"})
        if (SameText(p_wsName, ws)) return true;
    // The "$" limits the prefix test to names such as "ReportServer$SQL2"; "ReportServerOld" does
    // not match. The name is upper-cased because rfind compares exactly, and the start position 0
    // makes it look at the beginning only.
    return UpperCase(p_wsName).rfind(u"REPORTSERVER$", 0) == 0;
}

std::vector<WideString> ReadServerOverrides(const WideString& p_wsList) {
    TKeyStore oStore;
    OpenLists(oStore);
    std::vector<WideString> aNames;
    const int iCount = ReadCount(oStore, p_wsList);
    for (int i = 1; i <= iCount; ++i) aNames.push_back(ReadPosition(oStore, p_wsList, i));
    return aNames;
}

void AppendServerOverride(const WideString& p_wsList, const WideString& p_wsName) {
    TKeyStore oStore;
    OpenLists(oStore);
    const int iCount = ReadCount(oStore, p_wsList) + 1;
    WriteCount(oStore, p_wsList, iCount);
    oStore.WriteString(PositionName(p_wsList, iCount), p_wsName);
}

void RemoveServerOverride(const WideString& p_wsList, const WideString& p_wsName) {
    TKeyStore oStore;
    OpenLists(oStore);
    const int iCount = ReadCount(oStore, p_wsList);
    bool bFound = false;
    for (int i = 1; i <= iCount; ++i) {
        // Positions before the match stay as they are. From the match on, each one is deleted and
        // refilled from its successor: with A, B, C and B removed, position 2 gets C, position 3
        // is only deleted and the count falls to 2.
        if (!bFound && ReadPosition(oStore, p_wsList, i) != p_wsName) continue;
        bFound = true;
        oStore.DeleteValue(PositionName(p_wsList, i));
        if (i < iCount) oStore.WriteString(PositionName(p_wsList, i), ReadPosition(oStore, p_wsList, i + 1));
    }
    // Without a match no position was touched, so the count must stay as well.
    if (bFound) WriteCount(oStore, p_wsList, iCount - 1);
}

// Removals are applied after additions, so a name on both lists is left out unless
// p_bDisplayAllServers. With nothing announced, the additions "(LOCAL)" and "SQL1" and the removal
// "sql1", the result is the empty name alone; with p_bDisplayAllServers "SQL1" follows it, marked
// as not announced.
std::vector<TQVServerListItem> MergeServerList(const std::vector<WideString>& p_aAnnounced, bool p_bDisplayAllServers) {
    std::vector<TQVServerListItem> aList;
    for (const WideString& ws : p_aAnnounced) aList.push_back({ws, true});
    if (aList.empty()) {
        // The local server stands in for the library's list; it shows as a server it named.
        aList.push_back({WideString(), true});
        SQLAccessLogDebug(u"Added local server because no servers returned by DMO/SMO call");
    }
    for (const WideString& ws : ReadServerOverrides(kServerAddList))
        if (!ContainsServer(aList, ws)) aList.push_back({ws, false});
    if (!p_bDisplayAllServers)
        for (const WideString& ws : ReadServerOverrides(kServerRemoveList))
            std::erase_if(aList, [&](const TQVServerListItem& o) { return SameServer(o.m_wsName, ws); });
    return aList;
}

std::vector<TQVServerListItem> LoadServerList(bool p_bDisplayAllServers, void* p_pOwner) {
    std::vector<WideString> aAnnounced;
    SQLUtilInitSQLLibrary();
    SQLUtilSQLClientVersionsInstalled();
    SQLAccessLogDebug(u"Getting SQL Server List (in Select DB Dialog)");
    try {
        SQLUtilGetSQLServerList(aAnnounced);
        SQLAccessLogDebug(u"Retrieved SQL Server List");
    } catch (const ESQLUtilSQLDMOCallFailed& e) {
        SQLAccessLogDebug(u"ESQLUtilSQLDMOCallFailed occurred: " + e.Message());
        VistaMessageDlg(p_pOwner, u"SQL-DMO/OLE call failed.  " + e.Message(), mtError, {mbOK}, 2040);
    }
    // Runs after a failed library call too, so the user's own additions can still be browsed.
    return MergeServerList(aAnnounced, p_bDisplayAllServers);
}

std::vector<TQVServerListItem> ServerNodeList(const std::vector<TQVServerListItem>& p_aServers) {
    std::vector<TQVServerListItem> aNodes;
    bool bLocalSeen = false;
    for (const TQVServerListItem& o : p_aServers) {
        // Naming the local server before the test lets one comparison catch both of its spellings.
        // The entries "", "SQL1" and "(LOCAL)" give the two nodes "(Local)" and "SQL1".
        const WideString wsName = o.m_wsName.empty() ? WideString(kLocalServerName) : o.m_wsName;
        if (SameText(wsName, kLocalServerName)) {
            if (bLocalSeen) continue;
            bLocalSeen = true;
        }
        aNodes.push_back({wsName, o.m_bAnnounced});
    }
    return aNodes;
}

}  // namespace qv
