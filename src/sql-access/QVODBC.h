// SQL Server through ODBC (unixODBC with the FreeTDS driver unless the settings name
// another): connection strings, one connection, and running a batch with all its results
// and messages read. Used by the console program and by the execution of change scripts.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "QVException.h"
#include "QVText.h"

namespace qv {

// A failure reported by the driver: the diagnostic records joined by "; ", with the first
// record's SQLSTATE and native error number.
class EQVODBCError : public Exception {
public:
    EQVODBCError(WideString p_wsMessage, WideString p_wsState, int p_iNativeError)
        : Exception(std::move(p_wsMessage)), m_wsState(std::move(p_wsState)), m_iNativeError(p_iNativeError) {}
    const WideString& State() const { return m_wsState; }
    int NativeError() const { return m_iNativeError; }
    // The driver refused the login (SQLSTATE 28000 or server error 18456).
    bool IsLoginFailure() const;

private:
    WideString m_wsState;
    int m_iNativeError;
};

// How connections are made. Kept under "Software\Quorvane\Kestrova-2.3\SQL Server" of the
// current user: "ODBCDriver" (text, default "FreeTDS") and "EncryptConnection" (number,
// default 1; 0 turns encryption off).
struct TQVODBCSettings {
    WideString m_wsDriver = u"FreeTDS";
    bool m_bEncrypt = true;
    int m_iLoginTimeoutSeconds = 15;
};
TQVODBCSettings LoadODBCSettings();

// One ODBC connection-string value: in braces, every "}" doubled, so that no value can end
// early and add attributes. EQVODBCError when the FreeTDS driver would read the value
// wrongly: it ends a braced value at the first "}" before ";" and does not undo doubled
// braces, so a value holding "}" cannot be passed to it safely.
WideString QuoteConnectionValue(WideStringView p_wsValue, const WideString& p_wsDriver);

// A server name as SQL Server tools write it: "host", "host\instance" or "host,port";
// "(local)" and "." mean this machine.
struct TQVServerAddress {
    WideString m_wsHost;
    WideString m_wsInstance;
    WideString m_wsPort;
};
TQVServerAddress ParseServerName(const WideString& p_wsServer);
// The server sections of the FreeTDS configuration file (the file FREETDSCONF names, else
// ~/.freetds.conf, else /etc/freetds/freetds.conf), without "global", in file order. Such a
// name is connected to through its section; FreeTDS cannot browse the network for servers.
struct TQVConfiguredServer {
    WideString m_wsName;
    WideString m_wsHost;
};
std::vector<TQVConfiguredServer> ReadConfiguredServers();

// The host is this machine's loopback address (127.0.0.0/8, ::1, localhost, "(local)", ".").
bool IsLoopbackServer(const WideString& p_wsServer);

// The connection string for a server, a database (empty: the login's default) and a login
// (empty: the operating system's login). Encryption is requested; it is required unless the
// server is on the loopback address or the settings turn it off.
WideString BuildConnectionString(const WideString& p_wsServer, const WideString& p_wsDatabase,
                                 const WideString& p_wsLogin, const WideString& p_wsPassword,
                                 const TQVODBCSettings& p_oSettings);

// The rows of one result set; a NULL is an empty optional.
struct TQVResultSet {
    std::vector<WideString> m_aColumns;
    std::vector<std::vector<std::optional<WideString>>> m_aRows;
};

class TQVODBCConnection {
public:
    TQVODBCConnection();
    ~TQVODBCConnection();
    TQVODBCConnection(const TQVODBCConnection&) = delete;
    TQVODBCConnection& operator=(const TQVODBCConnection&) = delete;

    // Connects with the connection string; EQVODBCError when refused.
    void Open(const WideString& p_wsConnectionString, int p_iLoginTimeoutSeconds);
    void Close();
    bool IsOpen() const;

    // Executes a batch as it is and reads every result and message it gives, up to the
    // end. The messages (PRINT output, informational texts) go to p_aMessages when given;
    // an error of the batch raises EQVODBCError after the results are read. A time-out of
    // 0 means none.
    std::vector<TQVResultSet> Execute(const WideString& p_wsBatch, int p_iTimeoutSeconds = 0,
                                      std::vector<WideString>* p_aMessages = nullptr);
    // Executes a query with text parameters bound (each "?" of the text, in order).
    std::vector<TQVResultSet> ExecuteWithParams(const WideString& p_wsQuery, const std::vector<WideString>& p_aParams,
                                                int p_iTimeoutSeconds = 0);
    // The first column of the first row of the first result set; empty when none.
    WideString ExecuteScalar(const WideString& p_wsQuery, const std::vector<WideString>& p_aParams = {});

    // The driver's name and version, once connected.
    WideString DriverInfo() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> m_pImpl;
};

// The version of the ODBC driver manager's library (for version information).
WideString ODBCDriverManagerVersion();

}  // namespace qv
