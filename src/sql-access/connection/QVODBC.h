// SQL Server through ODBC (unixODBC with the FreeTDS driver unless the settings name
// another): connection strings, one connection, and running a batch with all its results
// and messages read. Used by the console program and by the execution of change scripts.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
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
    // The relay ended the connection before the login because the server did not encrypt
    // all of it or its certificate names another host; the message says which.
    bool IsEncryptionRefused() const { return m_wsState == u"08KV1" || m_wsState == u"08KV2"; }
    // The driver refused the login (SQLSTATE 28000 or server error 18456).
    bool IsLoginFailure() const;
    // The time-out of a query or of the login ran out (SQLSTATE HYT00 or HYT01).
    bool IsTimeout() const { return m_wsState == u"HYT00" || m_wsState == u"HYT01"; }
    // The connection broke or could not be made (SQLSTATE 08xxx).
    bool IsConnectionFailure() const { return m_wsState.rfind(u"08", 0) == 0; }

private:
    WideString m_wsState;
    int m_iNativeError;
};

// How connections are made. Kept under "Software\Quorvane\Kestrova-2.3\SQL Server" of the
// current user: "ODBCDriver" (text, default "FreeTDS"), "EncryptConnection" (number, default
// 1; 0 makes encryption optional for every server) and "CAFile" (text: a file of trusted
// certificate authorities in PEM form; empty: the system's store). The query time-out is the
// options' "ADOCommandTimeout" under "Software\Quorvane\Kestrova-2.3" (seconds, default 300;
// 0: none). Every connection requires encryption and checks the server's certificate against
// the trusted authorities and the server's host name, loopback servers included, unless the
// server's own entry says otherwise.
struct TQVODBCSettings {
    WideString m_wsDriver = u"FreeTDS";
    bool m_bEncrypt = true;                  // false: encryption optional (used when the server offers it)
    bool m_bTrustServerCertificate = false;  // true: the certificate is not checked
    WideString m_wsCAFile;                   // empty: the system's store
    int m_iLoginTimeoutSeconds = 15;
    int m_iQueryTimeoutSeconds = 300;
};
TQVODBCSettings LoadODBCSettings();
// The settings with the server's own entry applied.
TQVODBCSettings LoadODBCSettings(const WideString& p_wsServer);

// A server's own connection settings, kept by server name (case ignored) under
// "Software\Quorvane\Kestrova-2.3\SQL Server\TrustServerCertificate" (number 1) and
// "...\SQL Server\Encryption" (text "optional").
struct TQVServerSecurity {
    bool m_bTrustServerCertificate = false;
    bool m_bEncryptionOptional = false;
    bool operator==(const TQVServerSecurity&) const = default;
};
TQVServerSecurity LoadServerSecurity(const WideString& p_wsServer);
void SaveServerSecurity(const WideString& p_wsServer, const TQVServerSecurity& p_oSecurity);
// The settings with a server's own security applied (as LoadODBCSettings(server) does with
// the one kept for it).
TQVODBCSettings LoadODBCSettings(const TQVServerSecurity& p_oSecurity);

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
    WideString m_wsPort;
    WideString m_wsInstance;
};
std::vector<TQVConfiguredServer> ReadConfiguredServers();
// The path of that file.
std::string UserFreeTDSConfigurationPath();

// Where a server name leads: its configuration section's host, port and instance when the
// FreeTDS configuration file names it, else the parts of the name itself.
TQVServerAddress ServerTarget(const WideString& p_wsServer);

// The host's resolved addresses are all loopback addresses (127.0.0.0/8, ::1); "(local)" and
// "." count as 127.0.0.1. Decided by the address, never by the name's text.
bool IsLoopbackServer(const WideString& p_wsServer);

// What the driver is given for one connection: the connection string and, for FreeTDS, the
// configuration file it reads while connecting (the host, port or instance, protocol,
// encryption, trusted authorities and host-name check of this connection; the server's own
// section of the user's configuration file copied first when the server is named there).
// With encryption required, FreeTDS connects through a relay that ends the connection unless
// the server encrypts all of it (QVEncryptionGuard.h): the configuration file then lacks the
// host and port, which the relay's take, and the server's own are kept here.
struct TQVConnectionRequest {
    WideString m_wsConnectionString;
    std::string m_sFreeTDSConfiguration;  // empty: none
    bool m_bGuarded = false;
    WideString m_wsServer;                 // as the user named it, for messages
    TQVServerAddress m_oTarget;            // the server's host, port and instance
    bool m_bCheckCertificateName = false;  // the relay checks the certificate's name
};
// The request for a server, a database (empty: the login's default) and a login (empty: the
// operating system's login). EQVODBCError for a server name that cannot be used.
TQVConnectionRequest BuildConnectionRequest(const WideString& p_wsServer, const WideString& p_wsDatabase,
                                            const WideString& p_wsLogin, const WideString& p_wsPassword,
                                            const TQVODBCSettings& p_oSettings);
WideString BuildConnectionString(const WideString& p_wsServer, const WideString& p_wsDatabase,
                                 const WideString& p_wsLogin, const WideString& p_wsPassword,
                                 const TQVODBCSettings& p_oSettings);

// What a server's certificate says, asked without trusting it (a TLS handshake inside the
// prelogin exchange, ended before anything else is sent): the names it was made for and why
// it is not trusted.
struct TQVCertificateProbe {
    bool m_bAnswered = false;      // the server answered the start of a connection
    bool m_bNoEncryption = false;  // the server offers no encryption
    bool m_bHaveCertificate = false;
    WideString m_wsNames;    // its subject's common name and alternative names, joined by ", "
    WideString m_wsProblem;  // empty when it would have been trusted
};
TQVCertificateProbe ProbeServerCertificate(const WideString& p_wsServer, const TQVODBCSettings& p_oSettings);

// A driver's failure in words that say what happened and what to do: a refused login, an
// unreachable server, a server without encryption, a rejected certificate (with the names it
// was made for, when the server can be asked), a time-out, a dropped connection; p_wsStep names
// what was being done. Other failures keep the driver's text.
// p_pKind, when given, receives what the words say as a code (QVDravikWire.h).
enum TQVDravikError : int;
WideString ExplainODBCError(const class EQVODBCError& p_oError, const WideString& p_wsServer,
                            const WideString& p_wsStep, const TQVODBCSettings& p_oSettings,
                            TQVDravikError* p_pKind = nullptr);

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
    // Connects as the request says; FreeTDS reads the request's configuration file while
    // connecting (a private file, removed again before this returns).
    void Open(const TQVConnectionRequest& p_oRequest, int p_iLoginTimeoutSeconds);
    void Close();
    bool IsOpen() const;

    // Ends the connection's traffic at once, from any thread: a query waiting for the server
    // returns with a broken connection, and the connection is of no further use. For a bound
    // the driver's own time-out does not keep (a server that trickles its answer) and for a
    // cancel.
    void Interrupt();
    bool Interrupted() const;

    // The time-out of every query that names none (0, the default: none).
    void SetQueryTimeout(int p_iSeconds);

    // Executes a batch as it is and reads every result and message it gives, up to the
    // end. The messages (PRINT output, informational texts) go to p_aMessages when given;
    // an error of the batch raises EQVODBCError after the results are read; a broken
    // connection or a time-out ends the reading at once. A time-out of 0 means none, -1 the
    // connection's.
    std::vector<TQVResultSet> Execute(const WideString& p_wsBatch, int p_iTimeoutSeconds = -1,
                                      std::vector<WideString>* p_aMessages = nullptr);
    // Executes a query with text parameters bound (each "?" of the text, in order).
    std::vector<TQVResultSet> ExecuteWithParams(const WideString& p_wsQuery, const std::vector<WideString>& p_aParams,
                                                int p_iTimeoutSeconds = -1);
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
