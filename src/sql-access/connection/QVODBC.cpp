/*
 * Connects to SQL Server through ODBC and turns driver answers into result sets, wide strings and
 * typed errors. A typed server name is parsed, matched against the user's FreeTDS configuration
 * and combined with stored settings into a request, which holds a connection string and, for
 * FreeTDS, a private configuration text. Opening such a request may start a relay, and points the
 * process-wide FREETDSCONF at a temporary file while the driver connects. Statements then run on
 * the open connection, each answer being read to its end before an error is raised. Failures
 * travel as EQVODBCError, and the last function words them for the user.
 */
#include "QVODBC.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <mutex>
#include <filesystem>
#include <fstream>

#include "QVDravikWire.h"
#include "QVEncryptionGuard.h"
#include "QVKeyStore.h"
#include "QVTempFolder.h"

namespace qv {

// The casts between the two pointer types below reinterpret a buffer without converting it. With a
// four-byte SQLWCHAR they would read two characters as one, so the build stops instead.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16 units");

namespace {

// The pointer borrows the string's own buffer: it holds only as long as the string lives
// unchanged, so a temporary may be passed only within the same call expression.
const SQLWCHAR* W(const WideString& p_ws) { return reinterpret_cast<const SQLWCHAR*>(p_ws.c_str()); }

// The driver's own prefixes ("[FreeTDS][SQL Server]") tell nothing the user needs.
WideString WithoutDriverPrefixes(const SQLWCHAR* p_pMessage) {
    // Copies up to the first NUL, so the caller's buffer has to be terminated; both callers
    // zero-fill theirs first.
    WideString wsMessage(reinterpret_cast<const char16_t*>(p_pMessage));
    // One round removes one bracketed prefix: "[FreeTDS][SQL Server]Login failed" becomes "[SQL
    // Server]Login failed", then "Login failed".
    while (!wsMessage.empty() && wsMessage[0] == u'[') {
        const std::size_t iEnd = wsMessage.find(u']');
        // Without a closing bracket the text stays as it is. Going on would compute npos + 1,
        // which is 0, erase nothing and loop forever.
        if (iEnd == WideString::npos) break;
        wsMessage.erase(0, iEnd + 1);
    }
    return wsMessage;
}

// Joins the error records of a handle into one text and reports the state and native number of the
// first of them. An empty result means there was no record beyond warnings; callers that need a
// text then put in their own.
WideString DiagnosticsOf(SQLSMALLINT p_iType, SQLHANDLE p_hHandle, WideString& p_wsState, int& p_iNative) {
    WideString wsText;
    p_wsState.clear();
    p_iNative = 0;
    // Diagnostic records are numbered from 1, and the call stops succeeding past the last one,
    // which ends the loop.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR aState[6] = {0};
        // Five characters of SQLSTATE and the terminator. A message longer than its buffer comes
        // back cut with SQL_SUCCESS_WITH_INFO, which still counts as success, so the shortened
        // text is used.
        SQLWCHAR aMessage[2048] = {0};
        SQLINTEGER iNative = 0;
        SQLSMALLINT iLength = 0;
        const SQLRETURN rc = SQLGetDiagRecW(p_iType, p_hHandle, i, aState, &iNative, aMessage,
                                            static_cast<SQLSMALLINT>(sizeof aMessage / sizeof aMessage[0]), &iLength);
        if (!SQL_SUCCEEDED(rc)) break;
        const WideString wsMessage = WithoutDriverPrefixes(aMessage);
        const WideString wsState(reinterpret_cast<const char16_t*>(aState));
        if (wsState.rfind(u"01", 0) == 0) continue;  // warnings and informational messages
        // The first error decides the state, later ones add only their text: records 01000, 28000
        // and 42000 give state 28000 and the last two messages joined by "; ".
        if (p_wsState.empty()) {
            p_wsState = wsState;
            p_iNative = static_cast<int>(iNative);
        }
        if (!wsText.empty()) wsText += u"; ";
        wsText += wsMessage;
    }
    return wsText;
}

// The counterpart of DiagnosticsOf: it takes just the class 01 records that one skips, for example
// the output of PRINT. Messages are appended, so one list can gather those of a whole batch; a
// null list means the caller does not want them.
void MessagesOf(SQLSMALLINT p_iType, SQLHANDLE p_hHandle, std::vector<WideString>* p_aMessages) {
    if (!p_aMessages) return;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR aState[6] = {0};
        SQLWCHAR aMessage[2048] = {0};
        SQLINTEGER iNative = 0;
        SQLSMALLINT iLength = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(p_iType, p_hHandle, i, aState, &iNative, aMessage,
                                          static_cast<SQLSMALLINT>(sizeof aMessage / sizeof aMessage[0]), &iLength)))
            break;
        if (WideString(reinterpret_cast<const char16_t*>(aState)).rfind(u"01", 0) != 0) continue;
        p_aMessages->push_back(WithoutDriverPrefixes(aMessage));
    }
}

// Call it right after the ODBC call that failed: the next call on the same handle replaces the
// diagnostics it reads. The given text is used only when the driver left no error message.
[[noreturn]] void Fail(SQLSMALLINT p_iType, SQLHANDLE p_hHandle, const WideString& p_wsWhat) {
    WideString wsState;
    int iNative = 0;
    WideString wsText = DiagnosticsOf(p_iType, p_hHandle, wsState, iNative);
    if (wsText.empty()) wsText = p_wsWhat;
    throw EQVODBCError(wsText, wsState, iNative);
}

bool IsDigits(WideStringView p_ws) {
    // An empty text is not a number, so callers that allow a missing port test for that first.
    if (p_ws.empty()) return false;
    for (char16_t c : p_ws)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

// 28000 is the SQLSTATE for a refused authorization and 18456 is SQL Server's own "Login failed"
// number; either is enough, since the number can arrive under a more general state.
bool EQVODBCError::IsLoginFailure() const { return m_wsState == u"28000" || m_iNativeError == 18456; }

namespace {

constexpr const char16_t* c_wsSettingsKey = u"Software\\Quorvane\\Kestrova-2.3\\SQL Server";
constexpr const char16_t* c_wsOptionsKey = u"Software\\Quorvane\\Kestrova-2.3";
// Under this key and the next, each value is named after a server as ServerValueName writes it: an
// integer here, a text there.
constexpr const char16_t* c_wsTrustKey = u"Software\\Quorvane\\Kestrova-2.3\\SQL Server\\TrustServerCertificate";
constexpr const char16_t* c_wsEncryptionKey = u"Software\\Quorvane\\Kestrova-2.3\\SQL Server\\Encryption";

// A server's value name: the name as typed without blanks around it, in lower case, with "/"
// for "\" (a key path's separator).
WideString ServerValueName(const WideString& p_wsServer) {
    // Loading and saving both name values through here, so a change to these rules would orphan
    // the values already stored. " DB01\SQLEXPRESS " becomes "db01/sqlexpress".
    WideString ws = TrimWide(p_wsServer);
    for (char16_t& c : ws) {
        // Folds ASCII letters only, 'A' (65) becoming 'a' (97); other letters keep the case they
        // were typed in.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        if (c == u'\\') c = u'/';
    }
    return ws;
}

}  // namespace

TQVODBCSettings LoadODBCSettings() {
    // Starts from the defaults and overwrites a field only when its value is present, so an
    // exception half way keeps what was read until then.
    TQVODBCSettings oSettings;
    try {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        if (oStore.OpenKeyReadOnly(c_wsOptionsKey) && oStore.ValueExists(u"ADOCommandTimeout")) {
            const int iTimeout = oStore.ReadInteger(u"ADOCommandTimeout");
            // Zero is taken over as a setting of its own; a negative number is ignored and the
            // default stays.
            if (iTimeout >= 0) oSettings.m_iQueryTimeoutSeconds = iTimeout;
        }
        oStore.CloseKey();
        // Without this key the time-out read above still goes back to the caller.
        if (!oStore.OpenKeyReadOnly(c_wsSettingsKey)) return oSettings;
        if (oStore.ValueExists(u"ODBCDriver")) {
            const WideString wsDriver = TrimWide(oStore.ReadString(u"ODBCDriver"));
            // A blank driver name does not replace the default, whereas a blank CAFile is taken as
            // empty, which BuildConnectionRequest later turns into "system".
            if (!wsDriver.empty()) oSettings.m_wsDriver = wsDriver;
        }
        if (oStore.ValueExists(u"EncryptConnection")) oSettings.m_bEncrypt = oStore.ReadInteger(u"EncryptConnection") != 0;
        if (oStore.ValueExists(u"CAFile")) oSettings.m_wsCAFile = TrimWide(oStore.ReadString(u"CAFile"));
    } catch (const std::exception&) {
        // An unreadable store leaves the defaults.
    }
    return oSettings;
}

TQVODBCSettings LoadODBCSettings(const WideString& p_wsServer) { return LoadODBCSettings(LoadServerSecurity(p_wsServer)); }

TQVODBCSettings LoadODBCSettings(const TQVServerSecurity& p_oSecurity) {
    TQVODBCSettings oSettings = LoadODBCSettings();
    // The server's own settings work in one direction: they can switch trust on and encryption
    // off, never the reverse. With EncryptConnection stored as 0, encryption stays off even where
    // the server is not marked optional.
    if (p_oSecurity.m_bTrustServerCertificate) oSettings.m_bTrustServerCertificate = true;
    if (p_oSecurity.m_bEncryptionOptional) oSettings.m_bEncrypt = false;
    return oSettings;
}

TQVServerSecurity LoadServerSecurity(const WideString& p_wsServer) {
    TQVServerSecurity oSecurity;
    // Must be the same normalised name that SaveServerSecurity writes, or the stored choice would
    // not be found.
    const WideString wsName = ServerValueName(p_wsServer);
    try {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        if (oStore.OpenKeyReadOnly(c_wsTrustKey) && oStore.ValueExists(wsName))
            oSecurity.m_bTrustServerCertificate = oStore.ReadInteger(wsName) != 0;
        oStore.CloseKey();
        // Only the word "optional" relaxes encryption; another text, or no value, leaves it
        // required.
        if (oStore.OpenKeyReadOnly(c_wsEncryptionKey) && oStore.ValueExists(wsName))
            oSecurity.m_bEncryptionOptional = SameText(TrimWide(oStore.ReadString(wsName)), u"optional");
    } catch (const std::exception&) {
        // An unreadable store leaves the defaults: encryption required, certificate checked.
    }
    return oSecurity;
}

void SaveServerSecurity(const WideString& p_wsServer, const TQVServerSecurity& p_oSecurity) {
    // Stores only departures from the defaults: a default choice deletes the value, and
    // LoadServerSecurity reads a missing value as the default. Exceptions of the store are not
    // caught here, unlike when loading, so the caller learns that saving failed.
    const WideString wsName = ServerValueName(p_wsServer);
    TKeyStore oStore;
    oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    if (oStore.OpenKey(c_wsTrustKey, true)) {
        if (p_oSecurity.m_bTrustServerCertificate)
            oStore.WriteInteger(wsName, 1);
        else
            oStore.DeleteValue(wsName);
    }
    oStore.CloseKey();
    if (oStore.OpenKey(c_wsEncryptionKey, true)) {
        if (p_oSecurity.m_bEncryptionOptional)
            oStore.WriteString(wsName, u"optional");
        else
            oStore.DeleteValue(wsName);
    }
}

// Wraps a value in braces so that ";" and "=" inside it cannot end it or begin another keyword.
// The driver name serves only to tell whether a "}" can be passed at all.
WideString QuoteConnectionValue(WideStringView p_wsValue, const WideString& p_wsDriver) {
    if (SameText(p_wsDriver, u"FreeTDS") && p_wsValue.find(u'}') != WideStringView::npos)
        throw EQVODBCError(
            u"The ODBC driver \"FreeTDS\" cannot take the character \"}\" in a server name, database "
            u"name, login or password; change the value or name another ODBC driver",
            u"HY000", 0);
    WideString ws = u"{";
    // A closing brace inside the value is doubled, as ODBC asks: a}b;c becomes {a}}b;c}.
    for (char16_t c : p_wsValue) {
        ws += c;
        if (c == u'}') ws += u'}';
    }
    ws += u'}';
    return ws;
}

TQVServerAddress ParseServerName(const WideString& p_wsServer) {
    // Splits from the outside in: "tcp:db01\SQLEXPRESS,1533" gives port 1533, then instance
    // SQLEXPRESS, then host db01. The port has to go first, otherwise it would end up in the
    // instance name. Its digits are not checked here; BuildConnectionRequest does that.
    TQVServerAddress oAddress;
    WideString ws = TrimWide(p_wsServer);
    if (const std::size_t iComma = ws.rfind(u','); iComma != WideString::npos) {
        oAddress.m_wsPort = TrimWide(ws.substr(iComma + 1));
        ws = TrimWide(ws.substr(0, iComma));
    }
    if (const std::size_t iSlash = ws.find(u'\\'); iSlash != WideString::npos) {
        oAddress.m_wsInstance = ws.substr(iSlash + 1);
        ws = ws.substr(0, iSlash);
    }
    if (ws.rfind(u"tcp:", 0) == 0) ws = ws.substr(4);
    if (ws.empty() || ws == u"." || SameText(ws, u"(local)")) ws = u"127.0.0.1";
    oAddress.m_wsHost = ws;
    return oAddress;
}

std::string UserFreeTDSConfigurationPath() {
    // A set FREETDSCONF wins even if its file does not exist, while the file in the home folder
    // counts only when present. As TPrivateConfiguration changes this variable during a connect,
    // the user's own sections have to be read before that, as BuildConnectionRequest does.
    if (const char* p = std::getenv("FREETDSCONF"); p && *p) return p;
    if (const char* h = std::getenv("HOME"); h && *h && std::filesystem::exists(std::string(h) + "/.freetds.conf"))
        return std::string(h) + "/.freetds.conf";
    return "/etc/freetds/freetds.conf";
}

std::vector<TQVConfiguredServer> ReadConfiguredServers() {
    // A file that cannot be opened yields no lines and so an empty list, not an error.
    std::vector<TQVConfiguredServer> aServers;
    const std::string sPath = UserFreeTDSConfigurationPath();
    std::ifstream oFile(sPath);
    std::string sLine;
    while (std::getline(oFile, sLine)) {
        const WideString wsLine = TrimWide(Utf8ToWide(sLine));
        if (wsLine.empty() || wsLine[0] == u'#' || wsLine[0] == u';') continue;
        if (wsLine[0] == u'[' && wsLine.back() == u']') {
            const WideString wsName = TrimWide(wsLine.substr(1, wsLine.size() - 2));
            // "global" holds settings for all servers and is not a server itself, so it gets no
            // entry.
            if (!SameText(wsName, u"global") && !wsName.empty()) aServers.push_back({wsName, WideString(), WideString(), WideString()});
            continue;
        }
        const std::size_t iEquals = wsLine.find(u'=');
        // Settings that come before the first server section, such as those of a leading [global],
        // have no entry to go to and are skipped.
        if (iEquals == WideString::npos || aServers.empty()) continue;
        const WideString wsKey = TrimWide(wsLine.substr(0, iEquals));
        // The line is split at the first "=", so a value may itself contain that sign.
        const WideString wsValue = TrimWide(wsLine.substr(iEquals + 1));
        if (SameText(wsKey, u"host"))
            aServers.back().m_wsHost = wsValue;
        else if (SameText(wsKey, u"port"))
            aServers.back().m_wsPort = wsValue;
        else if (SameText(wsKey, u"instance"))
            aServers.back().m_wsInstance = wsValue;
    }
    return aServers;
}

namespace {

const TQVConfiguredServer* FindConfiguredServer(const std::vector<TQVConfiguredServer>& p_aServers,
                                                const WideString& p_wsServer) {
    // The whole name as typed is compared with the section names, instance and port included. The
    // pointer returned points into the caller's vector, which must stay alive and unchanged while
    // it is used.
    for (const TQVConfiguredServer& o : p_aServers)
        if (SameText(o.m_wsName, TrimWide(p_wsServer))) return &o;
    return nullptr;
}

}  // namespace

TQVServerAddress ServerTarget(const WideString& p_wsServer) {
    // Kept in a local variable because the pointer found below points into it.
    const std::vector<TQVConfiguredServer> aServers = ReadConfiguredServers();
    TQVServerAddress oName = ParseServerName(p_wsServer);
    if (const TQVConfiguredServer* p = FindConfiguredServer(aServers, p_wsServer)) {
        // The host line is parsed like a typed name, so "host = db01\SQLEXPRESS" also yields the
        // instance; a section without a host line yields 127.0.0.1.
        TQVServerAddress oSection = ParseServerName(p->m_wsHost);
        // Separate port and instance lines win over what the host line carried.
        if (!p->m_wsPort.empty()) oSection.m_wsPort = p->m_wsPort;
        if (!p->m_wsInstance.empty()) oSection.m_wsInstance = p->m_wsInstance;
        return oSection;
    }
    return oName;
}

bool IsLoopbackServer(const WideString& p_wsServer) {
    const std::vector<TQVConfiguredServer> aServers = ReadConfiguredServers();
    const TQVConfiguredServer* pConfigured = FindConfiguredServer(aServers, p_wsServer);
    // A configured name is judged by the host of its section, not by the name itself: a section
    // "local" may point to another machine.
    WideString wsHost = ParseServerName(pConfigured ? pConfigured->m_wsHost : p_wsServer).m_wsHost;
    // getaddrinfo takes IPv6 addresses without brackets: "[::1]" becomes "::1".
    if (wsHost.size() > 2 && wsHost.front() == u'[' && wsHost.back() == u']') wsHost = wsHost.substr(1, wsHost.size() - 2);
    if (wsHost.empty()) return false;
    addrinfo oHints{};
    oHints.ai_family = AF_UNSPEC;
    // Asking for one socket type keeps the list from repeating each address for streams, datagrams
    // and raw sockets.
    oHints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    // A name that does not resolve is reported as not loopback.
    if (::getaddrinfo(WideToUtf8(wsHost).c_str(), nullptr, &oHints, &pList) != 0 || !pList) return false;
    // Starts true because the list has at least one entry here. One address outside the loopback
    // range then makes the answer false, so a name with mixed addresses does not pass.
    bool bLoopback = true;
    for (const addrinfo* p = pList; p; p = p->ai_next) {
        if (p->ai_family == AF_INET) {
            const auto* pIn = reinterpret_cast<const sockaddr_in*>(p->ai_addr);
            bLoopback = bLoopback && (ntohl(pIn->sin_addr.s_addr) >> 24) == 127;
        } else if (p->ai_family == AF_INET6) {
            const auto* pIn6 = reinterpret_cast<const sockaddr_in6*>(p->ai_addr);
            const bool bMapped = IN6_IS_ADDR_V4MAPPED(&pIn6->sin6_addr) && pIn6->sin6_addr.s6_addr[12] == 127;
            bLoopback = bLoopback && (IN6_IS_ADDR_LOOPBACK(&pIn6->sin6_addr) || bMapped);
        } else {
            // An address of a family that cannot be judged counts against loopback.
            bLoopback = false;
        }
    }
    ::freeaddrinfo(pList);
    return bLoopback;
}

namespace {

// The lines of one section of the FreeTDS configuration file the user's programs read, as
// they stand, without comments and blank lines; "global" gives the global section.
std::vector<std::string> ConfigurationSectionLines(const WideString& p_wsSection) {
    std::vector<std::string> aLines;
    std::ifstream oFile(UserFreeTDSConfigurationPath());
    std::string sLine;
    bool bIn = false;
    while (std::getline(oFile, sLine)) {
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        const WideString wsLine = TrimWide(Utf8ToWide(sLine));
        if (wsLine.empty() || wsLine[0] == u'#' || wsLine[0] == u';') continue;
        if (wsLine[0] == u'[' && wsLine.back() == u']') {
            // Decided anew at each header, so the lines of a section that occurs twice are all
            // collected, in the order of the file.
            bIn = SameText(TrimWide(wsLine.substr(1, wsLine.size() - 2)), TrimWide(p_wsSection));
            continue;
        }
        if (bIn) aLines.push_back(WideToUtf8(wsLine));
    }
    return aLines;
}

// A value written into the configuration file: one line, no comment marks, nothing that
// could start another setting or section.
std::string ConfigurationValue(const WideString& p_wsValue, const WideString& p_wsWhat) {
    // Line breaks are among the control characters refused: a host of "db01", a newline and "port
    // = 1" would otherwise add a setting of its own. An empty value passes, as a server without an
    // instance has one.
    for (char16_t c : p_wsValue)
        if (c < 0x20 || c == 0x7F || c == u';' || c == u'#')
            throw EQVODBCError(u"The " + p_wsWhat + u" \"" + p_wsValue + u"\" holds a character the FreeTDS driver cannot take",
                               u"HY000", 0);
    return WideToUtf8(p_wsValue);
}

// The section of the connection in the private configuration file.
constexpr const char* c_sConnectionSection = "kestrova connection";

}  // namespace

// Only builds texts and reads the user's configuration; the environment and the temporary file are
// touched later, by Open. For FreeTDS most settings go into the configuration text and the string
// merely names a section, while other drivers get everything in the string.
TQVConnectionRequest BuildConnectionRequest(const WideString& p_wsServer, const WideString& p_wsDatabase,
                                            const WideString& p_wsLogin, const WideString& p_wsPassword,
                                            const TQVODBCSettings& p_oSettings) {
    TQVConnectionRequest oRequest;
    const WideString& wsDriver = p_oSettings.m_wsDriver;
    const bool bFreeTDS = SameText(wsDriver, u"FreeTDS");
    const TQVServerAddress oAddress = ParseServerName(p_wsServer);
    // The port is later written without quoting or ConfigurationValue, so this check is what keeps
    // other characters out of it.
    if (!oAddress.m_wsPort.empty() && !IsDigits(oAddress.m_wsPort))
        throw EQVODBCError(u"The port of server \"" + p_wsServer + u"\" is not a number", u"HY000", 0);
    // The empty second argument keeps the FreeTDS rule about "}" away from the driver's own name.
    WideString ws = u"DRIVER=" + QuoteConnectionValue(wsDriver, u"");
    if (bFreeTDS) {
        // FreeTDS takes the trusted authorities and the host-name check only from its
        // configuration file: the connection gets a section of its own there.
        const std::vector<TQVConfiguredServer> aServers = ReadConfiguredServers();
        const bool bConfigured = FindConfiguredServer(aServers, p_wsServer) != nullptr;
        // With encryption required the connection goes through the relay, which takes the
        // host and port; the server's own stay with the request.
        const bool bGuarded = p_oSettings.m_bEncrypt;
        std::string sConf = "[global]\n";
        // The private file stands in for the user's whole file during the connect, so the global
        // settings have to be carried over or they would be lost.
        for (const std::string& sLine : ConfigurationSectionLines(u"global")) sConf += "\t" + sLine + "\n";
        // This section must remain the last one in the text: Open appends the relay's host and
        // port at the very end.
        sConf += std::string("[") + c_sConnectionSection + "]\n";
        if (bConfigured) {
            for (const std::string& sLine : ConfigurationSectionLines(p_wsServer)) {
                // The key is the text before "="; for a line without that sign, find gives npos
                // and the whole line is taken as the key.
                const std::string sKey = WideToUtf8(TrimWide(Utf8ToWide(sLine.substr(0, sLine.find('=')))));
                if (bGuarded && (SameText(Utf8ToWide(sKey), u"host") || SameText(Utf8ToWide(sKey), u"port") ||
                                 SameText(Utf8ToWide(sKey), u"instance")))
                    continue;
                sConf += "\t" + sLine + "\n";
            }
        } else {
            // Checked also where the relay takes them: nothing of a name may become a line.
            const std::string sHost = ConfigurationValue(oAddress.m_wsHost, u"server name");
            const std::string sInstance = ConfigurationValue(oAddress.m_wsInstance, u"instance name");
            // Without the relay the driver connects by itself and needs the real address; with it,
            // Open supplies host and port.
            if (!bGuarded) {
                sConf += "\thost = " + sHost + "\n";
                if (!sInstance.empty()) sConf += "\tinstance = " + sInstance + "\n";
            }
        }
        if (!bGuarded && !oAddress.m_wsPort.empty()) sConf += "\tport = " + WideToUtf8(oAddress.m_wsPort) + "\n";
        sConf += "\ttds version = 7.4\n\tclient charset = UTF-8\n";
        // "request" asks for encryption but goes on if the server declines; "require" makes the
        // driver fail instead.
        sConf += std::string("\tencryption = ") + (p_oSettings.m_bEncrypt ? "require" : "request") + "\n";
        // For a server whose certificate is trusted without a check, neither line is added.
        // Otherwise an empty CA file becomes "system", FreeTDS's word for the authorities
        // installed on the machine.
        if (!p_oSettings.m_bTrustServerCertificate) {
            const std::string sCA =
                p_oSettings.m_wsCAFile.empty() ? std::string("system") : ConfigurationValue(p_oSettings.m_wsCAFile, u"certificate file");
            // Through the relay the driver would check the name against 127.0.0.1: the
            // relay checks it against the server's.
            sConf += "\tca file = " + sCA + "\n\tcheck certificate hostname = " + (bGuarded ? "no" : "yes") + "\n";
        }
        if (bGuarded) {
            oRequest.m_bGuarded = true;
            oRequest.m_wsServer = p_wsServer;
            // Resolved now, while the user's configuration is the one in force; Open only reads
            // the result.
            oRequest.m_oTarget = ServerTarget(p_wsServer);
            // The check further up saw the typed name only. This port may come from the server's
            // section, so it is tested again.
            if (!oRequest.m_oTarget.m_wsPort.empty() && !IsDigits(oRequest.m_oTarget.m_wsPort))
                throw EQVODBCError(u"The port of server \"" + p_wsServer + u"\" is not a number", u"HY000", 0);
            // The name check moves to the relay, because the driver's own is set to "no" on this
            // path.
            oRequest.m_bCheckCertificateName = !p_oSettings.m_bTrustServerCertificate;
        }
        oRequest.m_sFreeTDSConfiguration = sConf;
        // Servername makes FreeTDS look up the section just written. The name is a constant
        // without braces, so it needs no quoting.
        ws += u";Servername={" + Utf8ToWide(c_sConnectionSection) + u"}";
    } else {
        WideString wsServer = oAddress.m_wsHost;
        if (!oAddress.m_wsInstance.empty()) wsServer += u"\\" + oAddress.m_wsInstance;
        if (!oAddress.m_wsPort.empty()) wsServer += u"," + oAddress.m_wsPort;
        ws += u";Server=" + QuoteConnectionValue(wsServer, wsDriver);
        ws += p_oSettings.m_bEncrypt ? u";Encrypt={yes}" : u";Encrypt={optional}";
        ws += p_oSettings.m_bTrustServerCertificate ? u";TrustServerCertificate={yes}" : u";TrustServerCertificate={no}";
    }
    // An empty login means integrated authentication; a password given along with it is ignored.
    if (p_wsLogin.empty()) {
        ws += u";Trusted_Connection={yes}";
    } else {
        ws += u";UID=" + QuoteConnectionValue(p_wsLogin, wsDriver);
        ws += u";PWD=" + QuoteConnectionValue(p_wsPassword, wsDriver);
    }
    // With no database named, the server puts the session into the login's default database.
    if (!p_wsDatabase.empty()) ws += u";Database=" + QuoteConnectionValue(p_wsDatabase, wsDriver);
    ws += u";";
    oRequest.m_wsConnectionString = ws;
    return oRequest;
}

WideString BuildConnectionString(const WideString& p_wsServer, const WideString& p_wsDatabase,
                                 const WideString& p_wsLogin, const WideString& p_wsPassword,
                                 const TQVODBCSettings& p_oSettings) {
    // Gives the string alone. For FreeTDS that is not enough to connect, since the section it
    // names exists only in the request's configuration text; open the whole request there.
    return BuildConnectionRequest(p_wsServer, p_wsDatabase, p_wsLogin, p_wsPassword, p_oSettings).m_wsConnectionString;
}

// ---- connection ------------------------------------------------------------------------

struct TQVODBCConnection::TImpl {
    // The connection handle belongs to the environment: it is allocated after it and freed before
    // it.
    SQLHENV m_hEnv = SQL_NULL_HENV;
    SQLHDBC m_hDbc = SQL_NULL_HDBC;
    // Set once a connect has succeeded; while it is false, Close does nothing.
    bool m_bOpen = false;
    // In seconds, used when a statement is run with a negative time-out; 0 sets no limit.
    int m_iQueryTimeout = 0;
    std::unique_ptr<TQVEncryptionGuard> m_pGuard;  // the relay of the open connection
    // The sockets the driver opened for the connection, while it is open (Interrupt ends
    // them); under m_oSocketsMutex.
    std::mutex m_oSocketsMutex;
    // Borrowed descriptors: the driver closes them, this class only shuts them down.
    std::vector<int> m_aSockets;
    // Stays set after Close, so the reason for a failure can still be asked for; the next
    // successful Open clears it.
    bool m_bInterrupted = false;
};

namespace {

// The socket descriptors of this process, by their inode ("socket:[N]").
std::map<std::string, int> OpenSockets() {
    // Relies on Linux's /proc. Keys are link texts such as "socket:[48213]": a descriptor number
    // is reused after a close, whereas the inode tells a new socket from an old one with the same
    // number.
    std::map<std::string, int> oSockets;
    // With the error code, a folder that cannot be opened gives an empty map instead of an
    // exception.
    std::error_code ec;
    for (const auto& oEntry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        char aLink[64];
        // readlink writes no terminator, so the length it returns is what bounds the string made
        // below.
        const ssize_t n = ::readlink(oEntry.path().c_str(), aLink, sizeof aLink - 1);
        if (n <= 0 || std::strncmp(aLink, "socket:[", 8) != 0) continue;
        const std::string sFd = oEntry.path().filename().string();
        char* pEnd = nullptr;
        const long iFd = std::strtol(sFd.c_str(), &pEnd, 10);
        // If two descriptors share one socket, emplace keeps the first; shutting down either one
        // ends the same connection.
        if (*pEnd == '\0') oSockets.emplace(std::string(aLink, static_cast<std::size_t>(n)), static_cast<int>(iFd));
    }
    return oSockets;
}

}  // namespace

// A negative number would mean "use the default" in Execute, so it is stored as 0 here.
void TQVODBCConnection::SetQueryTimeout(int p_iSeconds) { m_pImpl->m_iQueryTimeout = p_iSeconds < 0 ? 0 : p_iSeconds; }

TQVODBCConnection::TQVODBCConnection() : m_pImpl(std::make_unique<TImpl>()) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_pImpl->m_hEnv)))
        throw EQVODBCError(u"Unable to initialise the ODBC driver manager", u"HY000", 0);
    // The ODBC version has to be declared before a connection handle is allocated; the driver
    // manager refuses the allocation otherwise.
    SQLSetEnvAttr(m_pImpl->m_hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_pImpl->m_hEnv, &m_pImpl->m_hDbc))) {
        // A constructor that throws gets no destructor call, so the environment must be freed by
        // hand.
        SQLFreeHandle(SQL_HANDLE_ENV, m_pImpl->m_hEnv);
        throw EQVODBCError(u"Unable to initialise the ODBC driver manager", u"HY000", 0);
    }
}

TQVODBCConnection::~TQVODBCConnection() {
    // The order is fixed: disconnect, then free the connection handle, then the environment; ODBC
    // refuses to free a handle that is still in use below.
    Close();
    SQLFreeHandle(SQL_HANDLE_DBC, m_pImpl->m_hDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, m_pImpl->m_hEnv);
}

void TQVODBCConnection::Open(const WideString& p_wsConnectionString, int p_iLoginTimeoutSeconds) {
    // The object holds one connection at a time: opening again ends the former one, its relay
    // included.
    Close();
    // The limit has to be on the handle before connecting. Zero or less leaves the handle's
    // current value alone.
    if (p_iLoginTimeoutSeconds > 0)
        SQLSetConnectAttrW(m_pImpl->m_hDbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(p_iLoginTimeoutSeconds)), 0);
    SQLWCHAR aOut[1024];
    SQLSMALLINT iOutLength = 0;
    // Taken just before connecting; the sockets missing from this map afterwards are the
    // candidates.
    const std::map<std::string, int> oBefore = OpenSockets();
    // NOPROMPT makes an incomplete string fail instead of opening a dialog. The completed string
    // the driver writes to aOut is not used.
    const SQLRETURN rc = SQLDriverConnectW(m_pImpl->m_hDbc, nullptr, const_cast<SQLWCHAR*>(W(p_wsConnectionString)),
                                           SQL_NTS, aOut, static_cast<SQLSMALLINT>(sizeof aOut / sizeof aOut[0]),
                                           &iOutLength, SQL_DRIVER_NOPROMPT);
    // When this throws, the object is still closed and holds no sockets, so Open can be tried
    // again.
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_DBC, m_pImpl->m_hDbc, u"Unable to connect to the server");
    // The connected stream sockets that appeared while the driver connected are its own
    // (and, on the guarded road, the relay's).
    std::vector<int> aNew;
    for (const auto& [sInode, iFd] : OpenSockets()) {
        if (oBefore.count(sInode)) continue;
        int iType = 0;
        socklen_t iLength = sizeof iType;
        sockaddr_storage oPeer{};
        socklen_t iPeer = sizeof oPeer;
        // Leaves out datagram sockets, and listening ones too: these have no peer, so getpeername
        // fails for them.
        if (::getsockopt(iFd, SOL_SOCKET, SO_TYPE, &iType, &iLength) == 0 && iType == SOCK_STREAM &&
            ::getpeername(iFd, reinterpret_cast<sockaddr*>(&oPeer), &iPeer) == 0)
            aNew.push_back(iFd);
    }
    // Interrupt may run on another thread, so the list and the flag change together under the
    // mutex.
    std::lock_guard<std::mutex> oLock(m_pImpl->m_oSocketsMutex);
    m_pImpl->m_aSockets = std::move(aNew);
    m_pImpl->m_bInterrupted = false;
    m_pImpl->m_bOpen = true;
}

void TQVODBCConnection::Interrupt() {
    // Meant to be called while another thread waits in a statement: shutting the sockets down
    // makes its blocked read return, and the statement fails. The descriptors stay open because
    // closing them would free numbers the driver still uses. Without an open connection only the
    // flag is set.
    std::lock_guard<std::mutex> oLock(m_pImpl->m_oSocketsMutex);
    m_pImpl->m_bInterrupted = true;
    for (const int iFd : m_pImpl->m_aSockets) ::shutdown(iFd, SHUT_RDWR);
}

bool TQVODBCConnection::Interrupted() const {
    std::lock_guard<std::mutex> oLock(m_pImpl->m_oSocketsMutex);
    return m_pImpl->m_bInterrupted;
}

namespace {

// FREETDSCONF names the connection's own configuration file while the driver connects; the
// user's value comes back afterwards. One connection at a time sets it.
std::mutex& ConfigurationMutex() {
    // A local static is built on first use, and the language makes that happen once even with
    // several threads.
    static std::mutex s_oMutex;
    return s_oMutex;
}

// Writes the private file and swaps FREETDSCONF for its lifetime. The environment belongs to the
// whole process, so an object may exist only while ConfigurationMutex is held, its destruction
// included.
struct TPrivateConfiguration {
    std::string m_sPath;
    std::optional<std::string> m_sOldValue;
    explicit TPrivateConfiguration(const std::string& p_sText) {
        static std::atomic<unsigned> s_iCounter{0};
        // Process id and counter keep the names apart between processes and between connections:
        // process 4711 makes "freetds-4711-1.conf", then "freetds-4711-2.conf".
        m_sPath = PrivateTempFolder() + "freetds-" + std::to_string(::getpid()) + "-" + std::to_string(++s_iCounter) + ".conf";
        ::unlink(m_sPath.c_str());
        // O_EXCL and O_NOFOLLOW make the call fail if anything stands at the path, a link
        // included, so the text goes only into a file created right here. Mode 0600 limits it to
        // the user.
        const int iFd = ::open(m_sPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (iFd < 0)
            throw EQVODBCError(u"Unable to write the driver's configuration file: " + Utf8ToWide(std::strerror(errno)), u"HY000", 0);
        // A short write counts as a failure: a cut file could lack the very lines that require
        // encryption.
        const bool bOk = ::write(iFd, p_sText.data(), p_sText.size()) == static_cast<ssize_t>(p_sText.size());
        ::close(iFd);
        // The destructor does not run when the constructor throws, so the file is removed here;
        // the variable has not been changed yet.
        if (!bOk) {
            ::unlink(m_sPath.c_str());
            throw EQVODBCError(u"Unable to write the driver's configuration file", u"HY000", 0);
        }
        // Copied, because the pointer from getenv may not survive the setenv that follows. No
        // value at all is kept apart from an empty one, so the destructor can unset the variable
        // again.
        if (const char* p = std::getenv("FREETDSCONF")) m_sOldValue = p;
        ::setenv("FREETDSCONF", m_sPath.c_str(), 1);
    }
    ~TPrivateConfiguration() {
        if (m_sOldValue)
            ::setenv("FREETDSCONF", m_sOldValue->c_str(), 1);
        else
            ::unsetenv("FREETDSCONF");
        ::unlink(m_sPath.c_str());
    }
};

}  // namespace

namespace {

// Why the relay ended a connection, in words; empty when it did not.
WideString GuardRefusal(const TQVEncryptionGuard& p_oGuard, const WideString& p_wsServer) {
    // An empty result leaves the decision to Open, which has its own text for an unreachable
    // server and otherwise passes the driver's error on.
    const WideString wsServer = u"Server \"" + p_wsServer + u"\"";
    switch (p_oGuard.Verdict()) {
        case gvLoginOnly:
            return wsServer +
                   u" answered that it would encrypt the login only and nothing after it, and the connection "
                   u"requires encryption throughout: the connection was ended before the login, so neither the login "
                   u"nor any query was sent. This answer can be a downgrade by something on the network between (the "
                   u"answer itself is not protected); if the server is set so, turn on its Force Encryption, or set "
                   u"\"Encryption: optional\" for this server if its traffic may travel in the clear.";
        case gvNoEncryption:
            return wsServer +
                   u" does not offer encryption, and the connection requires it. Turn on encryption on the "
                   u"server, or set \"Encryption: optional\" for this server if its traffic may travel in the clear.";
        case gvWrongName:
            return u"The certificate of server \"" + p_wsServer + u"\" was rejected: it was made for \"" +
                   p_oGuard.CertificateNames() +
                   u"\", not for the name connected to. The connection was ended in the encrypted handshake, before "
                   u"the login. Connect with a name the certificate holds, or set \"Trust server certificate\" for this "
                   u"server if you know it to be the right one.";
        case gvCertificateUnseen:
            return wsServer +
                   u" chose an encryption handshake whose certificate cannot be checked against the server's "
                   u"name here; the connection was ended before the login.";
        case gvUnclearAnswer:
            return wsServer + u" answered the start of the connection (the prelogin exchange) with " +
                   p_oGuard.UnclearReason() +
                   u": the driver could read such an answer otherwise than it was checked here, for example as "
                   u"encryption of the login only, so that encryption of the whole connection cannot be confirmed. The "
                   u"connection was ended before the login, so neither the login nor any query was sent. This answer can "
                   u"be a downgrade by something on the network between (the answer itself is not protected).";
        case gvBadAnswer:
            return wsServer +
                   u" gave no readable answer to the start of the connection (the prelogin exchange); the "
                   u"connection was ended before the login.";
        case gvStranger:
            return u"Another program connected to this connection's private relay first; the connection to server \"" +
                   p_wsServer + u"\" was ended before the login. Try again.";
        case gvPending:
        case gvPassed:
        case gvUnreachable:
            break;
    }
    return WideString();
}

}  // namespace

void TQVODBCConnection::Open(const TQVConnectionRequest& p_oRequest, int p_iLoginTimeoutSeconds) {
    // Only FreeTDS requests carry a configuration; for other drivers the string says everything
    // and no relay is used.
    if (p_oRequest.m_sFreeTDSConfiguration.empty()) {
        Open(p_oRequest.m_wsConnectionString, p_iLoginTimeoutSeconds);
        return;
    }
    std::string sConfiguration = p_oRequest.m_sFreeTDSConfiguration;
    std::unique_ptr<TQVEncryptionGuard> pGuard;
    if (p_oRequest.m_bGuarded) {
        TQVGuardTarget oTarget;
        oTarget.m_sHost = WideToUtf8(p_oRequest.m_oTarget.m_wsHost);
        // Host names go to the relay without IPv6 brackets: "[::1]" becomes "::1".
        if (oTarget.m_sHost.size() > 2 && oTarget.m_sHost.front() == '[' && oTarget.m_sHost.back() == ']')
            oTarget.m_sHost = oTarget.m_sHost.substr(1, oTarget.m_sHost.size() - 2);
        oTarget.m_sPort = WideToUtf8(p_oRequest.m_oTarget.m_wsPort);
        // A known port wins over the instance name; the lookup is needed only when an instance is
        // all there is.
        if (oTarget.m_sPort.empty() && !p_oRequest.m_oTarget.m_wsInstance.empty()) {
            // The lookup gets at most 5 seconds: a login time-out of 30 gives 5, one of 3 gives 3,
            // and 0 stands for 15 and so gives 5.
            oTarget.m_sPort = ResolveInstancePort(oTarget.m_sHost, WideToUtf8(p_oRequest.m_oTarget.m_wsInstance),
                                                  std::min(p_iLoginTimeoutSeconds > 0 ? p_iLoginTimeoutSeconds : 15, 5));
            if (oTarget.m_sPort.empty())
                throw EQVODBCError(u"The port of instance \"" + p_oRequest.m_oTarget.m_wsInstance + u"\" on host \"" +
                                       p_oRequest.m_oTarget.m_wsHost +
                                       u"\" could not be found: its SQL Server Browser (UDP port 1434) did not answer",
                                   u"08001", 0);
        }
        // Neither port nor instance: SQL Server's default port.
        if (oTarget.m_sPort.empty()) oTarget.m_sPort = "1433";
        oTarget.m_bCheckName = p_oRequest.m_bCheckCertificateName;
        // The relay has to exist before the configuration is finished, since its local port is
        // known only then.
        pGuard = std::make_unique<TQVEncryptionGuard>(oTarget, p_iLoginTimeoutSeconds > 0 ? p_iLoginTimeoutSeconds : 15);
        // Lands in the connection's section, the last of the text; BuildConnectionRequest left the
        // server's own host and port out for this.
        sConfiguration += "\thost = 127.0.0.1\n\tport = " + std::to_string(pGuard->Port()) + "\n";
    }
    // Held until the driver has connected, so FreeTDS connects take turns. The instance lookup
    // above runs outside it and holds nobody up.
    std::lock_guard<std::mutex> oLock(ConfigurationMutex());
    // Declared after the lock and so destroyed before it: the variable is restored while the mutex
    // is still held.
    TPrivateConfiguration oConfiguration(sConfiguration);
    try {
        Open(p_oRequest.m_wsConnectionString, p_iLoginTimeoutSeconds);
    } catch (const EQVODBCError& e) {
        // When the relay ends a connection the driver sees little more than a lost socket, so the
        // relay's verdict replaces its message.
        if (pGuard) {
            const WideString wsRefusal = GuardRefusal(*pGuard, p_oRequest.m_wsServer);
            // These two states are this program's own, within the connection class 08;
            // ExplainODBCError uses them to tell a rejected certificate from refused encryption.
            if (!wsRefusal.empty()) throw EQVODBCError(wsRefusal, pGuard->Verdict() == gvWrongName ? u"08KV2" : u"08KV1", 0);
            if (pGuard->Verdict() == gvUnreachable)
                throw EQVODBCError(u"Unable to connect: the server does not answer at its address", u"08001", 0);
        }
        throw;
    }
    // Handed over after the connect, since the inner Open closes the former connection and drops
    // its relay first. If connecting fails, the local pointer destroys the new relay.
    m_pImpl->m_pGuard = std::move(pGuard);
}

void TQVODBCConnection::Close() {
    if (!m_pImpl->m_bOpen) return;
    {
        // Their descriptors are the driver's to close: an interrupt from now on leaves them be.
        std::lock_guard<std::mutex> oLock(m_pImpl->m_oSocketsMutex);
        m_pImpl->m_aSockets.clear();
    }
    // The relay goes last: the driver's disconnect still runs over it.
    SQLDisconnect(m_pImpl->m_hDbc);
    m_pImpl->m_bOpen = false;
    m_pImpl->m_pGuard.reset();
}

bool TQVODBCConnection::IsOpen() const { return m_pImpl->m_bOpen; }

namespace {

// Counts errors without a success between them; a batch with many failing statements can produce a
// long run, so the limit is high.
constexpr int c_iMaxErrorsInRow = 10000;

// SQLSTATE class 08 covers connection failures, this program's 08KV1 and 08KV2 among them.
bool IsConnectionState(const WideString& p_wsState) { return p_wsState.rfind(u"08", 0) == 0; }

// Reads the result sets of an executed statement to the end; the first error is kept and
// raised once everything has been read, so that no result stays pending on the connection.
std::vector<TQVResultSet> DrainResults(SQLHSTMT p_hStmt, SQLRETURN p_iRc, std::vector<WideString>* p_aMessages) {
    // p_iRc is what the execution returned; after that SQLMoreResults supplies the next code. Of
    // three statements where the second fails, the codes are success, error, success, no data: the
    // third is still read, then the second's error is raised.
    std::vector<TQVResultSet> aSets;
    std::optional<EQVODBCError> oError;
    SQLRETURN rc = p_iRc;
    int iErrorsInRow = 0;
    bool bBroken = false;  // a value could not be read: the rest of the answer is not trusted
    for (;;) {
        if (rc == SQL_ERROR) {
            if (!oError) {
                WideString wsState;
                int iNative = 0;
                WideString wsText = DiagnosticsOf(SQL_HANDLE_STMT, p_hStmt, wsState, iNative);
                // DrainOrLost compares with this exact text, so the two must change together.
                if (wsText.empty()) wsText = u"The batch failed";
                oError.emplace(wsText, wsState, iNative);
            }
            // Reads the same records again, which does not use them up; it has to happen before
            // SQLMoreResults replaces them.
            MessagesOf(SQL_HANDLE_STMT, p_hStmt, p_aMessages);
            // A broken connection or a driver that keeps failing would never reach the end.
            if (++iErrorsInRow >= c_iMaxErrorsInRow || IsConnectionState(oError->State()) || oError->IsTimeout()) break;
        } else if (rc == SQL_SUCCESS_WITH_INFO || rc == SQL_SUCCESS) {
            iErrorsInRow = 0;
            if (rc == SQL_SUCCESS_WITH_INFO) MessagesOf(SQL_HANDLE_STMT, p_hStmt, p_aMessages);
            SQLSMALLINT iColumns = 0;
            SQLNumResultCols(p_hStmt, &iColumns);
            // A statement without columns, such as an UPDATE, adds no set, so positions in the
            // result count the sets with columns, not the statements.
            if (iColumns > 0) {
                TQVResultSet oSet;
                for (SQLSMALLINT c = 1; c <= iColumns; ++c) {
                    SQLWCHAR aName[256] = {0};
                    SQLSMALLINT iNameLength = 0, iType = 0, iDigits = 0, iNullable = 0;
                    SQLULEN iSize = 0;
                    SQLDescribeColW(p_hStmt, c, aName, 256, &iNameLength, &iType, &iSize, &iDigits, &iNullable);
                    oSet.m_aColumns.emplace_back(reinterpret_cast<const char16_t*>(aName));
                }
                while (!bBroken) {
                    const SQLRETURN rf = SQLFetch(p_hStmt);
                    if (rf == SQL_NO_DATA) break;
                    if (!SQL_SUCCEEDED(rf)) {
                        WideString wsState;
                        int iNative = 0;
                        // A failed fetch ends this set only; the loop still moves on to the
                        // following results before the error is raised.
                        if (!oError) oError.emplace(DiagnosticsOf(SQL_HANDLE_STMT, p_hStmt, wsState, iNative), wsState, iNative);
                        break;
                    }
                    // An empty optional stands for SQL NULL, distinct from an empty text.
                    std::vector<std::optional<WideString>> aRow;
                    for (SQLSMALLINT c = 1; c <= iColumns; ++c) {
                        WideString wsValue;
                        bool bNull = false;
                        // Long values come in pieces of up to 2047 characters. One of 5000 takes
                        // three calls: 2047 and 2047 with SQL_SUCCESS_WITH_INFO, then 906 with
                        // SQL_SUCCESS.
                        for (;;) {
                            char16_t aBuffer[2048];
                            SQLLEN iIndicator = 0;
                            const SQLRETURN rg =
                                SQLGetData(p_hStmt, c, SQL_C_WCHAR, aBuffer, sizeof aBuffer, &iIndicator);
                            if (rg == SQL_NO_DATA) break;
                            if (!SQL_SUCCEEDED(rg)) {
                                // A value that cannot be read is an error, never a shorter value.
                                WideString wsState;
                                int iNative = 0;
                                WideString wsText = DiagnosticsOf(SQL_HANDLE_STMT, p_hStmt, wsState, iNative);
                                if (wsText.empty())
                                    wsText = u"The value of column \"" + oSet.m_aColumns[static_cast<std::size_t>(c - 1)] +
                                             u"\" could not be read";
                                if (!oError) oError.emplace(wsText, wsState, iNative);
                                bBroken = true;
                                break;
                            }
                            // Has to be tested before the length is worked out: the marker is
                            // negative and would turn into a huge size.
                            if (iIndicator == SQL_NULL_DATA) {
                                bNull = true;
                                break;
                            }
                            // One unit of the buffer goes to the terminator the driver writes.
                            const std::size_t iMax = sizeof aBuffer / sizeof aBuffer[0] - 1;
                            // The indicator is in bytes and tells what was left before this call,
                            // not what was delivered: with 10000 bytes left it gives 5000
                            // characters, more than the buffer holds, so 2047 are taken.
                            const std::size_t iChars =
                                iIndicator == SQL_NO_TOTAL || static_cast<std::size_t>(iIndicator) / 2 > iMax
                                    ? iMax
                                    : static_cast<std::size_t>(iIndicator) / 2;
                            wsValue.append(aBuffer, iChars);
                            // Plain success marks the last piece; success with info means the
                            // value was cut and the next call continues it.
                            if (rg == SQL_SUCCESS) break;
                        }
                        if (bBroken) break;
                        aRow.push_back(bNull ? std::nullopt : std::optional<WideString>(wsValue));
                    }
                    // A row with an unreadable value is dropped rather than kept incomplete.
                    if (!bBroken) oSet.m_aRows.push_back(std::move(aRow));
                }
                aSets.push_back(std::move(oSet));
            }
        } else if (rc == SQL_NO_DATA) {
            // A statement without results (or the end of them).
        } else {
            break;
        }
        if (bBroken) break;
        rc = SQLMoreResults(p_hStmt);
        if (rc == SQL_NO_DATA) break;
    }
    // Leaving early means results may still be pending; cancelling gives them up. After a normal
    // end rc is SQL_NO_DATA and nothing needs cancelling.
    if (bBroken || (oError && rc == SQL_ERROR)) SQLCancel(p_hStmt);
    // The caller gets either the sets or the error: sets read before or after a failing statement
    // are not returned with it.
    if (oError) throw *oError;
    return aSets;
}

// An error of a batch on a connection that broke meanwhile is the broken connection, whatever
// the driver said (often nothing, or only that the batch failed).
std::vector<TQVResultSet> DrainOrLost(SQLHDBC p_hDbc, SQLHSTMT p_hStmt, SQLRETURN p_iRc, std::vector<WideString>* p_aMessages) {
    try {
        return DrainResults(p_hStmt, p_iRc, p_aMessages);
    } catch (const EQVODBCError& e) {
        // These already say what happened, and a time-out is not to be relabelled as a lost
        // connection.
        if (e.IsConnectionFailure() || e.IsTimeout()) throw;
        SQLUINTEGER iDead = SQL_CD_FALSE;
        // If the driver cannot answer, the original error stands. Otherwise a message with content
        // is kept, and only the placeholder or an empty one is replaced.
        if (SQL_SUCCEEDED(SQLGetConnectAttrW(p_hDbc, SQL_ATTR_CONNECTION_DEAD, &iDead, 0, nullptr)) && iDead == SQL_CD_TRUE)
            throw EQVODBCError(e.Message() == u"The batch failed" || e.Message().empty()
                                   ? WideString(u"the server closed the connection")
                                   : e.Message(),
                               u"08S01", e.NativeError());
        throw;
    }
}

// Owns one statement handle for one execution, so it is freed even when reading the results
// throws. A failed allocation leaves no statement to ask, hence the diagnostics come from the
// connection.
struct TStatement {
    SQLHSTMT m_h = SQL_NULL_HSTMT;
    explicit TStatement(SQLHDBC p_hDbc) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, p_hDbc, &m_h)))
            Fail(SQL_HANDLE_DBC, p_hDbc, u"Unable to make a statement");
    }
    ~TStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_h); }
};

}  // namespace

std::vector<TQVResultSet> TQVODBCConnection::Execute(const WideString& p_wsBatch, int p_iTimeoutSeconds,
                                                     std::vector<WideString>* p_aMessages) {
    TStatement oStmt(m_pImpl->m_hDbc);
    // A negative time-out takes the connection's default, while 0 asks for no limit even if a
    // default is set.
    const int iTimeout = p_iTimeoutSeconds < 0 ? m_pImpl->m_iQueryTimeout : p_iTimeoutSeconds;
    if (iTimeout > 0)
        SQLSetStmtAttrW(oStmt.m_h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(iTimeout)), 0);
    const SQLRETURN rc = SQLExecDirectW(oStmt.m_h, const_cast<SQLWCHAR*>(W(p_wsBatch)), SQL_NTS);
    // The return code is not tested here: DrainResults treats an error of the first statement like
    // one of a later statement.
    return DrainOrLost(m_pImpl->m_hDbc, oStmt.m_h, rc, p_aMessages);
}

std::vector<TQVResultSet> TQVODBCConnection::ExecuteWithParams(const WideString& p_wsQuery,
                                                               const std::vector<WideString>& p_aParams,
                                                               int p_iTimeoutSeconds) {
    TStatement oStmt(m_pImpl->m_hDbc);
    const int iTimeout = p_iTimeoutSeconds < 0 ? m_pImpl->m_iQueryTimeout : p_iTimeoutSeconds;
    if (iTimeout > 0)
        SQLSetStmtAttrW(oStmt.m_h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(iTimeout)), 0);
    // Sized once and not resized afterwards: the driver keeps the addresses of these lengths and
    // of the parameter texts, and reads them when the query is executed.
    std::vector<SQLLEN> aLengths(p_aParams.size());
    for (std::size_t i = 0; i < p_aParams.size(); ++i) {
        // The length is in bytes, the column size below in characters: "abc" gives 6 and 3.
        aLengths[i] = static_cast<SQLLEN>(p_aParams[i].size() * sizeof(char16_t));
        // A column size of 0 is not accepted for this type, so an empty text is declared with 1;
        // its length stays 0 and it arrives as an empty string, not as NULL.
        const SQLULEN iColumnSize = p_aParams[i].size() < 1 ? 1 : p_aParams[i].size();
        // Parameters are numbered from 1 in the order of the "?" marks, and each is sent as
        // Unicode text; the server converts it where another type is needed.
        if (!SQL_SUCCEEDED(SQLBindParameter(oStmt.m_h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                            SQL_WVARCHAR, iColumnSize, 0,
                                            const_cast<char16_t*>(p_aParams[i].c_str()), aLengths[i], &aLengths[i])))
            Fail(SQL_HANDLE_STMT, oStmt.m_h, u"Unable to bind a parameter");
    }
    const SQLRETURN rc = SQLExecDirectW(oStmt.m_h, const_cast<SQLWCHAR*>(W(p_wsQuery)), SQL_NTS);
    // Messages of the server are not collected for parameterised queries.
    return DrainOrLost(m_pImpl->m_hDbc, oStmt.m_h, rc, nullptr);
}

WideString TQVODBCConnection::ExecuteScalar(const WideString& p_wsQuery, const std::vector<WideString>& p_aParams) {
    const std::vector<TQVResultSet> aSets = p_aParams.empty() ? Execute(p_wsQuery) : ExecuteWithParams(p_wsQuery, p_aParams);
    // No set, no row and NULL all come back as an empty text, so a caller that must tell them
    // apart needs Execute instead.
    if (aSets.empty() || aSets[0].m_aRows.empty() || aSets[0].m_aRows[0].empty() || !aSets[0].m_aRows[0][0])
        return WideString();
    return *aSets[0].m_aRows[0][0];
}

WideString TQVODBCConnection::DriverInfo() const {
    SQLWCHAR aName[256] = {0}, aVersion[256] = {0};
    SQLSMALLINT iLength = 0;
    // SQLGetInfoW takes the buffer size in bytes, unlike SQLDescribeColW, which counts characters.
    // The buffers start zeroed, so a failed call leaves its part empty.
    SQLGetInfoW(m_pImpl->m_hDbc, SQL_DRIVER_NAME, aName, sizeof aName, &iLength);
    SQLGetInfoW(m_pImpl->m_hDbc, SQL_DRIVER_VER, aVersion, sizeof aVersion, &iLength);
    return WideString(reinterpret_cast<const char16_t*>(aName)) + u" " +
           WideString(reinterpret_cast<const char16_t*>(aVersion));
}

WideString ODBCDriverManagerVersion() {
    SQLHENV hEnv = SQL_NULL_HENV;
    // The bare name is the answer whenever the version cannot be found out.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &hEnv))) return u"unixODBC";
    SQLSetEnvAttr(hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC hDbc = SQL_NULL_HDBC;
    WideString wsVersion = u"unixODBC";
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, hEnv, &hDbc))) {
        SQLWCHAR aVersion[64] = {0};
        SQLSMALLINT iLength = 0;
        // The driver manager answers this query itself, so a handle that was never connected is
        // enough.
        if (SQL_SUCCEEDED(SQLGetInfoW(hDbc, SQL_DM_VER, aVersion, sizeof aVersion, &iLength)))
            wsVersion += u" " + WideString(reinterpret_cast<const char16_t*>(aVersion));
        SQLFreeHandle(SQL_HANDLE_DBC, hDbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, hEnv);
    return wsVersion;
}

}  // namespace qv

namespace qv {

WideString ExplainODBCError(const EQVODBCError& p_oError, const WideString& p_wsServer, const WideString& p_wsStep,
                            const TQVODBCSettings& p_oSettings, TQVDravikError* p_pKind) {
    // The checks below run from the most certain cause to the least, and the first that fits
    // returns; moving one can change which text a failure gets. A caller that passes no kind
    // writes to this local instead.
    TQVDravikError kIgnored = deOther;
    TQVDravikError& kKind = p_pKind ? *p_pKind : kIgnored;
    kKind = deOther;
    const WideString& wsText = p_oError.Message();
    // Becomes part of a sentence: the step "reading the tables" gives " while reading the tables".
    const WideString wsStep = p_wsStep.empty() ? WideString() : u" while " + p_wsStep;
    auto Has = [&wsText](const char16_t* p) { return wsText.find(p) != WideString::npos; };
    // The text of one kind of failure, its kind noted.
    auto Say = [&kKind](TQVDravikError p_kKind, WideString p_wsText) {
        kKind = p_kKind;
        return p_wsText;
    };
    // Comes first because the relay's text is already complete and names the cause.
    if (p_oError.IsEncryptionRefused())
        return Say(p_oError.State() == u"08KV2" ? deCertificateRejected : deTLSRefused, wsText);
    if (p_oError.IsLoginFailure())
        return Say(deLoginFailed, u"Server \"" + p_wsServer + u"\" refused the login (" + wsText +
                                      u"). Check the login name and password, and that the login may use the server.");
    // An empty step is taken as connecting. This case is apart from the next because the fixed
    // login limit applies here, not the command time-out.
    if (p_oError.IsTimeout() && (p_wsStep.empty() || p_wsStep == u"connecting"))
        return Say(deTimeout, u"Server \"" + p_wsServer +
                                  u"\" did not answer in time while connecting: the login "
                                  u"time-out of " +
                                  IntToWide(p_oSettings.m_iLoginTimeoutSeconds) +
                                  u" seconds ran out (a fixed time; the command time-out of the options does not "
                                  u"change it). Check that the server runs and accepts connections, and that nothing "
                                  u"between holds them up.");
    if (p_oError.IsTimeout())
        return Say(deTimeout, u"Server \"" + p_wsServer + u"\" did not answer in time" + wsStep +
                                  u" (time-out). The server may be busy or blocked (an open transaction can hold a lock "
                                  u"on the catalog); try again later or raise the command time-out in the options.");
    const WideString wsNoEncryption =
        u"Server \"" + p_wsServer +
        u"\" does not offer encryption, and the connection requires it. Turn on "
        u"encryption on the server, or set \"Encryption: optional\" for this server if its traffic may travel in "
        u"the clear.";
    // The driver's own words settle the matter, so no probe of the server is needed.
    if (Has(u"does not support encryption") || Has(u"Encryption not supported") || Has(u"encryption is not supported"))
        return Say(deTLSRefused, wsNoEncryption);
    const bool bConnecting = p_wsStep.empty() || p_wsStep == u"connecting";
    // The probe contacts the server again, which takes time, so it runs only for a connection
    // failure while connecting; otherwise an untouched probe result stands in.
    const TQVCertificateProbe oProbe = bConnecting && p_oError.IsConnectionFailure() ? ProbeServerCertificate(p_wsServer, p_oSettings)
                                                                                     : TQVCertificateProbe();
    // Where encryption is optional, a server without it is no reason for the failure, and the
    // search for the cause goes on.
    if (oProbe.m_bNoEncryption && p_oSettings.m_bEncrypt) return Say(deTLSRefused, wsNoEncryption);
    // The certificate is blamed only when it would not have been trusted.
    if (oProbe.m_bHaveCertificate && !oProbe.m_wsProblem.empty() && !p_oSettings.m_bTrustServerCertificate)
        return Say(deCertificateRejected,
                   u"The certificate of server \"" + p_wsServer + u"\" was rejected: it was made for \"" +
                       oProbe.m_wsNames + u"\" (" + oProbe.m_wsProblem +
                       u"). The connection was ended in the encrypted handshake, before the login. Connect with a name "
                       u"the certificate holds, install its authority, or set \"Trust server certificate\" for this "
                       u"server if you know it to be the right one.");
    // A certificate the probe trusts: the handshake went through and the server ended the
    // connection afterwards, during the login.
    if (oProbe.m_bHaveCertificate && p_oError.IsConnectionFailure())
        return Say(deConnectionDropped, u"The connection to server \"" + p_wsServer +
                                            u"\" was lost while logging in, after the encrypted handshake (" + wsText +
                                            u"). The server or something between ended it; try again, and check the "
                                            u"server's log if it keeps happening.");
    // The server answered a connection of its own: it was reached, and ended this one (or
    // something between did) during the login.
    if (oProbe.m_bAnswered && p_oError.IsConnectionFailure())
        return Say(deConnectionDropped, u"The connection to server \"" + p_wsServer +
                                            u"\" was lost while logging in; the server was reached and answered (" + wsText +
                                            u"). The server or something between ended it; try again, and check the "
                                            u"server's log if it keeps happening.");
    // Reached when the probe got no answer to go by either, so the server counts as unreachable.
    if (p_oError.IsConnectionFailure() && bConnecting)
        return Say(deServerNotFound, u"Server \"" + p_wsServer + u"\" cannot be reached (" + wsText +
                                         u"). Check the server name and port, that the server runs and accepts TCP/IP "
                                         u"connections, and that no firewall stands between.");
    // What remains is a connection that broke during a later step, which the text names.
    if (p_oError.IsConnectionFailure())
        return Say(deConnectionDropped, u"The connection to server \"" + p_wsServer + u"\" was lost" + wsStep +
                                            u" (" + wsText + u"). Nothing after that step was done; try again.");
    // No known cause fits: the driver's text goes out unchanged and the kind stays deOther.
    return wsText;
}

}  // namespace qv
