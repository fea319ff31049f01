/*
 * Builds SQL Server connection strings, opens ODBC connections with them and reads everything a
 * batch gives back. Settings from LoadODBCSettings go into BuildConnectionString, whose text goes
 * to Open; Execute and ExecuteWithParams then run on a statement handle of their own and leave the
 * reading to DrainResults. A failed connect, bind or batch becomes an EQVODBCError made from the
 * diagnostic records of the handle involved, which must be read before another ODBC call on that
 * handle replaces them. The connection keeps its environment and connection handles from
 * construction to destruction, however often it is opened and closed.
 */
#include "QVODBC.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QVKeyStore.h"

namespace qv {

// W and the casts of driver buffers to char16_t rest on this, as does halving byte counts to get
// characters in DrainResults.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16 units");

namespace {

const SQLWCHAR* W(const WideString& p_ws) { return reinterpret_cast<const SQLWCHAR*>(p_ws.c_str()); }

// The driver's own prefixes ("[FreeTDS][SQL Server]") tell nothing the user needs.
WideString WithoutDriverPrefixes(const SQLWCHAR* p_pMessage) {
    WideString wsMessage(reinterpret_cast<const char16_t*>(p_pMessage));
    // Repeats because prefixes stand in a row: "[FreeTDS][SQL Server]Login failed" becomes "[SQL
    // Server]Login failed" and then "Login failed". A "[" that is never closed ends the loop and
    // the rest is kept.
    while (!wsMessage.empty() && wsMessage[0] == u'[') {
        const std::size_t iEnd = wsMessage.find(u']');
        if (iEnd == WideString::npos) break;
        wsMessage.erase(0, iEnd + 1);
    }
    return wsMessage;
}

// Records are asked for by number from 1 until there are no more. Reading does not use them up, so
// MessagesOf can go through the same records afterwards. Without an error record the text and
// state stay empty and the number stays 0.
WideString DiagnosticsOf(SQLSMALLINT p_iType, SQLHANDLE p_hHandle, WideString& p_wsState, int& p_iNative) {
    WideString wsText;
    p_wsState.clear();
    p_iNative = 0;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR aState[6] = {0};
        SQLWCHAR aMessage[2048] = {0};
        SQLINTEGER iNative = 0;
        SQLSMALLINT iLength = 0;
        const SQLRETURN rc = SQLGetDiagRecW(p_iType, p_hHandle, i, aState, &iNative, aMessage,
                                            static_cast<SQLSMALLINT>(sizeof aMessage / sizeof aMessage[0]), &iLength);
        if (!SQL_SUCCEEDED(rc)) break;
        const WideString wsMessage = WithoutDriverPrefixes(aMessage);
        const WideString wsState(reinterpret_cast<const char16_t*>(aState));
        // The first two characters of a SQLSTATE are its class: "01000" is passed over, "42000"
        // counts as an error. MessagesOf makes the opposite choice, so no record lands in both
        // places.
        if (wsState.rfind(u"01", 0) == 0) continue;  // warnings and informational messages
        if (p_wsState.empty()) {
            p_wsState = wsState;
            p_iNative = static_cast<int>(iNative);
        }
        if (!wsText.empty()) wsText += u"; ";
        wsText += wsMessage;
    }
    return wsText;
}

// Appends to the caller's list without clearing it, so the messages of successive results build up
// in order. A null list means they are not wanted.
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

// Must be called straight after the failing call, with the handle that holds its diagnostics.
// p_wsWhat stands in only when no error text came back.
[[noreturn]] void Fail(SQLSMALLINT p_iType, SQLHANDLE p_hHandle, const WideString& p_wsWhat) {
    WideString wsState;
    int iNative = 0;
    WideString wsText = DiagnosticsOf(p_iType, p_hHandle, wsState, iNative);
    if (wsText.empty()) wsText = p_wsWhat;
    throw EQVODBCError(wsText, wsState, iNative);
}

bool IsDigits(WideStringView p_ws) {
    if (p_ws.empty()) return false;
    for (char16_t c : p_ws)
        if (c < u'0' || c > u'9') return false;
    return true;
}

}  // namespace

bool EQVODBCError::IsLoginFailure() const { return m_wsState == u"28000" || m_iNativeError == 18456; }

// A missing value leaves its default, and a driver name already read stays when reading the next
// value throws. The login time-out is not looked up here and keeps its 15 seconds.
TQVODBCSettings LoadODBCSettings() {
    TQVODBCSettings oSettings;
    try {
        TKeyStore oStore;
        oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
        if (!oStore.OpenKeyReadOnly(u"Software\\Quorvane\\Kestrova-2.3\\SQL Server")) return oSettings;
        if (oStore.ValueExists(u"ODBCDriver")) {
            const WideString wsDriver = TrimWide(oStore.ReadString(u"ODBCDriver"));
            if (!wsDriver.empty()) oSettings.m_wsDriver = wsDriver;
        }
        if (oStore.ValueExists(u"EncryptConnection")) oSettings.m_bEncrypt = oStore.ReadInteger(u"EncryptConnection") != 0;
    } catch (const std::exception&) {
        // An unreadable store leaves the defaults.
    }
    return oSettings;
}

// With a driver other than FreeTDS, "a}b;c" becomes "{a}}b;c}", where the semicolon is inside the
// braces and separates nothing. With FreeTDS the same value raises the error before anything is
// built.
WideString QuoteConnectionValue(WideStringView p_wsValue, const WideString& p_wsDriver) {
    if (SameText(p_wsDriver, u"FreeTDS") && p_wsValue.find(u'}') != WideStringView::npos)
        throw EQVODBCError(u"The ODBC driver \"FreeTDS\" cannot take the character \"}\" in a server name, database "
                           u"name, login or password; change the value or name another ODBC driver",
                           u"HY000", 0);
    WideString ws = u"{";
    for (char16_t c : p_wsValue) {
        ws += c;
        if (c == u'}') ws += u'}';
    }
    ws += u'}';
    return ws;
}

// Takes the name apart from the outside in: "tcp:db1\SQL2,1433" gives port "1433", then instance
// "SQL2", then host "db1" without its "tcp:". Nothing is rejected here: "db1,x" yields the port
// "x", which BuildConnectionString refuses later.
TQVServerAddress ParseServerName(const WideString& p_wsServer) {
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

// A section line opens an entry and a later "host" line fills it in. A file that cannot be opened
// gives an empty list, not an error.
std::vector<TQVConfiguredServer> ReadConfiguredServers() {
    std::vector<TQVConfiguredServer> aServers;
    std::string sPath;
    if (const char* p = std::getenv("FREETDSCONF"); p && *p) {
        sPath = p;
    } else if (const char* h = std::getenv("HOME"); h && *h && std::filesystem::exists(std::string(h) + "/.freetds.conf")) {
        sPath = std::string(h) + "/.freetds.conf";
    } else {
        sPath = "/etc/freetds/freetds.conf";
    }
    std::ifstream oFile(sPath);
    std::string sLine;
    while (std::getline(oFile, sLine)) {
        const WideString wsLine = TrimWide(Utf8ToWide(sLine));
        if (wsLine.empty() || wsLine[0] == u'#' || wsLine[0] == u';') continue;
        if (wsLine[0] == u'[' && wsLine.back() == u']') {
            const WideString wsName = TrimWide(wsLine.substr(1, wsLine.size() - 2));
            if (!SameText(wsName, u"global") && !wsName.empty()) aServers.push_back({wsName, WideString()});
            continue;
        }
        const std::size_t iEquals = wsLine.find(u'=');
        // Before the first server section there is no entry to fill, so the settings of a leading
        // "global" section are passed over.
        if (iEquals == WideString::npos || aServers.empty()) continue;
        if (SameText(TrimWide(wsLine.substr(0, iEquals)), u"host"))
            aServers.back().m_wsHost = TrimWide(wsLine.substr(iEquals + 1));
    }
    return aServers;
}

namespace {

// The pointer leads into the vector passed in, which must outlive it. The whole trimmed name is
// compared, before any split into host, instance and port.
const TQVConfiguredServer* FindConfiguredServer(const std::vector<TQVConfiguredServer>& p_aServers,
                                                const WideString& p_wsServer) {
    for (const TQVConfiguredServer& o : p_aServers)
        if (SameText(o.m_wsName, TrimWide(p_wsServer))) return &o;
    return nullptr;
}

}  // namespace

// A configured name is judged by its section's host, since the name itself does not tell where the
// server is: a section "test" with host "localhost" counts as loopback. Other names are judged by
// their own host part, such as "localhost,1433".
bool IsLoopbackServer(const WideString& p_wsServer) {
    const std::vector<TQVConfiguredServer> aServers = ReadConfiguredServers();
    const TQVConfiguredServer* pConfigured = FindConfiguredServer(aServers, p_wsServer);
    const WideString wsHost = ParseServerName(pConfigured ? pConfigured->m_wsHost : p_wsServer).m_wsHost;
    return wsHost.rfind(u"127.", 0) == 0 || wsHost == u"::1" || wsHost == u"[::1]" || SameText(wsHost, u"localhost");
}

// With default settings, server "db1,1433" that is no configured section, database "Sales" and no
// login, the result is
// "DRIVER={FreeTDS};Server={db1};Port={1433};TDS_Version={7.4};ClientCharset={UTF-8};Encryption={require};Trusted_Connection={yes};Database={Sales};".
// EQVODBCError may come from a value that cannot be quoted or from the port.
WideString BuildConnectionString(const WideString& p_wsServer, const WideString& p_wsDatabase,
                                 const WideString& p_wsLogin, const WideString& p_wsPassword,
                                 const TQVODBCSettings& p_oSettings) {
    const WideString& wsDriver = p_oSettings.m_wsDriver;
    const TQVServerAddress oAddress = ParseServerName(p_wsServer);
    WideString ws = u"DRIVER=" + QuoteConnectionValue(wsDriver, u"");
    const std::vector<TQVConfiguredServer> aServers = ReadConfiguredServers();
    WideString wsServer = oAddress.m_wsHost;
    if (!oAddress.m_wsInstance.empty()) wsServer += u"\\" + oAddress.m_wsInstance;
    // FreeTDS looks a Servername up in its configuration file and connects as that section says,
    // whereas Server names the host directly. The file means nothing to other drivers.
    if (SameText(wsDriver, u"FreeTDS") && FindConfiguredServer(aServers, p_wsServer)) {
        ws += u";Servername=" + QuoteConnectionValue(TrimWide(p_wsServer), wsDriver);
    } else {
        ws += u";Server=" + QuoteConnectionValue(wsServer, wsDriver);
    }
    if (!oAddress.m_wsPort.empty()) {
        if (!IsDigits(oAddress.m_wsPort))
            throw EQVODBCError(u"The port of server \"" + p_wsServer + u"\" is not a number", u"HY000", 0);
        ws += u";Port=" + QuoteConnectionValue(oAddress.m_wsPort, wsDriver);
    }
    if (SameText(wsDriver, u"FreeTDS")) {
        ws += u";TDS_Version={7.4};ClientCharset={UTF-8}";
        const WideString wsEncryption =
            !p_oSettings.m_bEncrypt ? u"off" : IsLoopbackServer(p_wsServer) ? u"request" : u"require";
        ws += u";Encryption={" + wsEncryption + u"}";
    } else {
        ws += p_oSettings.m_bEncrypt && !IsLoopbackServer(p_wsServer) ? u";Encrypt={yes}" : u";Encrypt={no}";
    }
    // A password given without a login is ignored.
    if (p_wsLogin.empty()) {
        ws += u";Trusted_Connection={yes}";
    } else {
        ws += u";UID=" + QuoteConnectionValue(p_wsLogin, wsDriver);
        ws += u";PWD=" + QuoteConnectionValue(p_wsPassword, wsDriver);
    }
    if (!p_wsDatabase.empty()) ws += u";Database=" + QuoteConnectionValue(p_wsDatabase, wsDriver);
    ws += u";";
    return ws;
}

// ---- connection ------------------------------------------------------------------------

struct TQVODBCConnection::TImpl {
    SQLHENV m_hEnv = SQL_NULL_HENV;
    SQLHDBC m_hDbc = SQL_NULL_HDBC;
    bool m_bOpen = false;
};

TQVODBCConnection::TQVODBCConnection() : m_pImpl(std::make_unique<TImpl>()) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_pImpl->m_hEnv)))
        throw EQVODBCError(u"Unable to initialise the ODBC driver manager", u"HY000", 0);
    // The environment must know the ODBC version before a connection handle can be allocated from
    // it. The integer travels in the pointer argument.
    SQLSetEnvAttr(m_pImpl->m_hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_pImpl->m_hEnv, &m_pImpl->m_hDbc))) {
        // The destructor does not run when the constructor throws, so the environment handle is
        // freed here.
        SQLFreeHandle(SQL_HANDLE_ENV, m_pImpl->m_hEnv);
        throw EQVODBCError(u"Unable to initialise the ODBC driver manager", u"HY000", 0);
    }
}

// ODBC fixes this order: a connection handle cannot be freed while connected, nor an environment
// that still has connection handles.
TQVODBCConnection::~TQVODBCConnection() {
    Close();
    SQLFreeHandle(SQL_HANDLE_DBC, m_pImpl->m_hDbc);
    SQLFreeHandle(SQL_HANDLE_ENV, m_pImpl->m_hEnv);
}

// Closes a previous connection first, so the same object can be opened again. When the connect
// fails, the object stays closed and its handle serves for another try.
void TQVODBCConnection::Open(const WideString& p_wsConnectionString, int p_iLoginTimeoutSeconds) {
    Close();
    // The time-out has to be set before connecting to take effect; 0 or less leaves the attribute
    // as it is.
    if (p_iLoginTimeoutSeconds > 0)
        SQLSetConnectAttrW(m_pImpl->m_hDbc, SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(p_iLoginTimeoutSeconds)), 0);
    SQLWCHAR aOut[1024];
    SQLSMALLINT iOutLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(m_pImpl->m_hDbc, nullptr, const_cast<SQLWCHAR*>(W(p_wsConnectionString)),
                                           SQL_NTS, aOut, static_cast<SQLSMALLINT>(sizeof aOut / sizeof aOut[0]),
                                           &iOutLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) Fail(SQL_HANDLE_DBC, m_pImpl->m_hDbc, u"Unable to connect to the server");
    m_pImpl->m_bOpen = true;
}

// Does nothing when already closed, which Open and the destructor rely on. The connection handle
// is kept for the next Open.
void TQVODBCConnection::Close() {
    if (!m_pImpl->m_bOpen) return;
    SQLDisconnect(m_pImpl->m_hDbc);
    m_pImpl->m_bOpen = false;
}

bool TQVODBCConnection::IsOpen() const { return m_pImpl->m_bOpen; }

namespace {

// Reads the result sets of an executed statement to the end; the first error is kept and
// raised once everything has been read, so that no result stays pending on the connection.
std::vector<TQVResultSet> DrainResults(SQLHSTMT p_hStmt, SQLRETURN p_iRc, std::vector<WideString>* p_aMessages) {
    std::vector<TQVResultSet> aSets;
    std::optional<EQVODBCError> oError;
    SQLRETURN rc = p_iRc;
    for (;;) {
        if (rc == SQL_ERROR) {
            if (!oError) {
                WideString wsState;
                int iNative = 0;
                WideString wsText = DiagnosticsOf(SQL_HANDLE_STMT, p_hStmt, wsState, iNative);
                if (wsText.empty()) wsText = u"The batch failed";
                oError.emplace(wsText, wsState, iNative);
            }
            MessagesOf(SQL_HANDLE_STMT, p_hStmt, p_aMessages);
        } else if (rc == SQL_SUCCESS_WITH_INFO || rc == SQL_SUCCESS) {
            if (rc == SQL_SUCCESS_WITH_INFO) MessagesOf(SQL_HANDLE_STMT, p_hStmt, p_aMessages);
            // A statement such as INSERT has no columns and adds no set, so the first set is the
            // first result with columns, which is what ExecuteScalar takes.
            SQLSMALLINT iColumns = 0;
            SQLNumResultCols(p_hStmt, &iColumns);
            if (iColumns > 0) {
                TQVResultSet oSet;
                for (SQLSMALLINT c = 1; c <= iColumns; ++c) {
                    SQLWCHAR aName[256] = {0};
                    SQLSMALLINT iNameLength = 0, iType = 0, iDigits = 0, iNullable = 0;
                    SQLULEN iSize = 0;
                    SQLDescribeColW(p_hStmt, c, aName, 256, &iNameLength, &iType, &iSize, &iDigits, &iNullable);
                    oSet.m_aColumns.emplace_back(reinterpret_cast<const char16_t*>(aName));
                }
                for (;;) {
                    const SQLRETURN rf = SQLFetch(p_hStmt);
                    if (rf == SQL_NO_DATA) break;
                    if (!SQL_SUCCEEDED(rf)) {
                        WideString wsState;
                        int iNative = 0;
                        // emplace takes its arguments by reference, so the error is built after
                        // DiagnosticsOf has filled wsState and iNative.
                        if (!oError) oError.emplace(DiagnosticsOf(SQL_HANDLE_STMT, p_hStmt, wsState, iNative), wsState, iNative);
                        break;
                    }
                    std::vector<std::optional<WideString>> aRow;
                    for (SQLSMALLINT c = 1; c <= iColumns; ++c) {
                        WideString wsValue;
                        bool bNull = false;
                        // A long value comes in pieces, each call going on where the last one
                        // stopped. For 5000 characters the indicator tells 10000, 5906 and 1812
                        // bytes still to come, so 2047, 2047 and 906 characters are appended; the
                        // last call returns SQL_SUCCESS and ends the loop.
                        for (;;) {
                            char16_t aBuffer[2048];
                            SQLLEN iIndicator = 0;
                            const SQLRETURN rg =
                                SQLGetData(p_hStmt, c, SQL_C_WCHAR, aBuffer, sizeof aBuffer, &iIndicator);
                            if (rg == SQL_NO_DATA) break;
                            if (!SQL_SUCCEEDED(rg)) break;
                            // NULL must be told from an empty text, whose indicator is 0 and which
                            // becomes a value without characters.
                            if (iIndicator == SQL_NULL_DATA) {
                                bNull = true;
                                break;
                            }
                            // The driver's closing zero takes one place of the buffer.
                            // SQL_NO_TOTAL means the remaining length is unknown, and the buffer
                            // is then taken as full.
                            const std::size_t iMax = sizeof aBuffer / sizeof aBuffer[0] - 1;
                            const std::size_t iChars =
                                iIndicator == SQL_NO_TOTAL || static_cast<std::size_t>(iIndicator) / 2 > iMax
                                    ? iMax
                                    : static_cast<std::size_t>(iIndicator) / 2;
                            wsValue.append(aBuffer, iChars);
                            if (rg == SQL_SUCCESS) break;
                        }
                        aRow.push_back(bNull ? std::nullopt : std::optional<WideString>(wsValue));
                    }
                    oSet.m_aRows.push_back(std::move(aRow));
                }
                aSets.push_back(std::move(oSet));
            }
        } else if (rc == SQL_NO_DATA) {
            // A statement without results (or the end of them).
        } else {
            break;
        }
        // Also runs after an error and after a statement that touched no rows (SQL_NO_DATA), since
        // further results of the batch may follow either.
        rc = SQLMoreResults(p_hStmt);
        if (rc == SQL_NO_DATA) break;
    }
    // The sets read so far are dropped with the throw; messages already collected stay in the
    // caller's list.
    if (oError) throw *oError;
    return aSets;
}

// Frees the handle on every way out, including an exception from DrainResults. When the allocation
// fails there is no statement handle yet, so the diagnostics come from the connection.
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
    if (p_iTimeoutSeconds > 0)
        SQLSetStmtAttrW(oStmt.m_h, SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(p_iTimeoutSeconds)), 0);
    const SQLRETURN rc = SQLExecDirectW(oStmt.m_h, const_cast<SQLWCHAR*>(W(p_wsBatch)), SQL_NTS);
    return DrainResults(oStmt.m_h, rc, p_aMessages);
}

std::vector<TQVResultSet> TQVODBCConnection::ExecuteWithParams(const WideString& p_wsQuery,
                                                               const std::vector<WideString>& p_aParams,
                                                               int p_iTimeoutSeconds) {
    TStatement oStmt(m_pImpl->m_hDbc);
    if (p_iTimeoutSeconds > 0)
        SQLSetStmtAttrW(oStmt.m_h, SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(p_iTimeoutSeconds)), 0);
    // ODBC keeps the addresses of lengths and texts and reads them during SQLExecDirectW. The
    // vector therefore gets its full size before the first bind, as growing it later would move
    // its elements.
    std::vector<SQLLEN> aLengths(p_aParams.size());
    for (std::size_t i = 0; i < p_aParams.size(); ++i) {
        // Lengths are in bytes, column sizes in characters: "abc" gives 6 and 3. Empty text gives
        // 0 and 1, as a column size of 0 can be refused, and arrives as empty text, not NULL.
        aLengths[i] = static_cast<SQLLEN>(p_aParams[i].size() * sizeof(char16_t));
        const SQLULEN iColumnSize = p_aParams[i].size() < 1 ? 1 : p_aParams[i].size();
        if (!SQL_SUCCEEDED(SQLBindParameter(oStmt.m_h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                            SQL_WVARCHAR, iColumnSize, 0,
                                            const_cast<char16_t*>(p_aParams[i].c_str()), aLengths[i], &aLengths[i])))
            Fail(SQL_HANDLE_STMT, oStmt.m_h, u"Unable to bind a parameter");
    }
    const SQLRETURN rc = SQLExecDirectW(oStmt.m_h, const_cast<SQLWCHAR*>(W(p_wsQuery)), SQL_NTS);
    return DrainResults(oStmt.m_h, rc, nullptr);
}

// All results are read although one cell is used, so an error further on in the batch is raised
// too. NULL, no row and no result set cannot be told apart from empty text.
WideString TQVODBCConnection::ExecuteScalar(const WideString& p_wsQuery, const std::vector<WideString>& p_aParams) {
    const std::vector<TQVResultSet> aSets = p_aParams.empty() ? Execute(p_wsQuery) : ExecuteWithParams(p_wsQuery, p_aParams);
    if (aSets.empty() || aSets[0].m_aRows.empty() || aSets[0].m_aRows[0].empty() || !aSets[0].m_aRows[0][0])
        return WideString();
    return *aSets[0].m_aRows[0][0];
}

WideString TQVODBCConnection::DriverInfo() const {
    SQLWCHAR aName[256] = {0}, aVersion[256] = {0};
    SQLSMALLINT iLength = 0;
    // SQLGetInfoW takes the buffer size in bytes, unlike SQLGetDiagRecW and SQLDescribeColW, which
    // count characters.
    SQLGetInfoW(m_pImpl->m_hDbc, SQL_DRIVER_NAME, aName, sizeof aName, &iLength);
    SQLGetInfoW(m_pImpl->m_hDbc, SQL_DRIVER_VER, aVersion, sizeof aVersion, &iLength);
    return WideString(reinterpret_cast<const char16_t*>(aName)) + u" " +
           WideString(reinterpret_cast<const char16_t*>(aVersion));
}

// Uses handles of its own, so no open connection is needed. Whichever step fails, the plain name
// comes back instead of an error, and the handles obtained are freed.
WideString ODBCDriverManagerVersion() {
    SQLHENV hEnv = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &hEnv))) return u"unixODBC";
    SQLSetEnvAttr(hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC hDbc = SQL_NULL_HDBC;
    WideString wsVersion = u"unixODBC";
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, hEnv, &hDbc))) {
        SQLWCHAR aVersion[64] = {0};
        SQLSMALLINT iLength = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(hDbc, SQL_DM_VER, aVersion, sizeof aVersion, &iLength)))
            wsVersion += u" " + WideString(reinterpret_cast<const char16_t*>(aVersion));
        SQLFreeHandle(SQL_HANDLE_DBC, hDbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, hEnv);
    return wsVersion;
}

}  // namespace qv
