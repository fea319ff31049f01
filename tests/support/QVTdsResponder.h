// A test-only SQL Server stand-in: listens on 127.0.0.1 on a free port and speaks enough of
// the TDS protocol (7.4) for an ODBC driver to log in and run batches. Without a certificate
// it offers no encryption; with one (SetCertificate) it requires TLS as SQL Server does: the
// handshake travels inside prelogin packets and everything after it is encrypted. It accepts
// one login (anything else gets error 18456), and answers each SQL batch from fixture entries
// keyed by the batch text (blanks and line breaks collapsed, case ignored); a batch without an
// entry gets a plain "done", or SQL Server's error 50000 with m_bUnknownQueryIsError. It
// serves a bounded number of connections for a bounded time and then stops by itself.
//
// Fixture files (UTF-8), one entry per "@query" line:
//   @query SELECT @@VERSION        the batch text this entry answers
//   @columns name|other             a result set; a column is nvarchar(4000) (nvarchar(max)
//                                   when a value is longer) unless typed "name:type", type
//                                   one of int, smallint, tinyint, bigint, bit, float,
//                                   char(n), varchar(n), nvarchar(n), nvarchar(max), sysname;
//                                   a value that does not fit its column fails the loading
//   @row master|x                   one row (\N is NULL)
//   @info 0 text                    a message (PRINT output)
//   @error 208 16 text              an error (number, class, text)
//   # ...                           a comment
// In column names, values and message texts "\n", "\r" and "\t" stand for a line feed, a
// carriage return and a tab, "\|" for a bar inside a value and "\\" for a backslash, so a
// module's definition of many lines fits on its one @row line. EscapeFixtureValue writes them.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

struct TTdsPart {
    enum TKind { tpResultSet,
                 tpMessage } m_kKind = tpResultSet;
    std::vector<std::u16string> m_aColumns;
    std::vector<std::string> m_aTypes;  // per column; empty or missing: nvarchar as above
    std::vector<std::vector<std::optional<std::u16string>>> m_aRows;
    int m_iNumber = 0;
    int m_iClass = 0;  // 0 to 10: informational message; above: error
    std::u16string m_wsText;
};

struct TTdsAnswer {
    std::vector<TTdsPart> m_aParts;
};

class TTdsResponder {
public:
    TTdsResponder();
    ~TTdsResponder();
    TTdsResponder(const TTdsResponder&) = delete;
    TTdsResponder& operator=(const TTdsResponder&) = delete;

    // The one login the responder accepts.
    std::string m_sLogin = "sa";
    std::string m_sPassword = "secret";
    int m_iMaxConnections = 64;
    int m_iLifetimeSeconds = 120;
    int m_iLoginDelayMs = 0;  // the answer to a login waits this long (to watch a client run)
    // Called on the responder's thread when a login arrives, before it is answered: the client
    // is in the middle of connecting then (its process alive, its connection files in place).
    std::function<void()> m_fOnLogin;
    // A batch without an entry gets SQL Server's error 50000 naming the batch, so that a
    // query nobody expected fails its test.
    bool m_bUnknownQueryIsError = false;
    // A batch whose normalised text starts with this (not empty) gets no answer, and nothing
    // more is answered on that connection: a server that stopped answering.
    std::string m_sStallOnQueryPrefix;
    // A batch that starts so gets its answer one byte a second (counted as stalled too).
    std::string m_sTrickleOnQueryPrefix;
    // A batch that starts so gets the first half of its answer, then the connection closes.
    std::string m_sDropOnQueryPrefix;

    // With a certificate: answers prelogin with encryption off (ENCRYPT_OFF), so that only the
    // login travels encrypted and everything after it in the clear, as a server that is not
    // set to force encryption answers, or a forger on the path who rewrote the answer.
    bool m_bEncryptLoginOnly = false;
    // The prelogin answer's form (with a certificate): as SQL Server writes it, or one that a
    // forger may write so that a check and the driver read it differently. With
    // pfEncryptionTwice the answer says REQUIRED, then OFF, and the responder acts on the last,
    // as the driver does: only the login travels encrypted.
    enum TPreloginForm { pfPlain,
                         pfEncryptionTwice,
                         pfUnknownOption,
                         pfValueOutside,
                         pfTwoPackets,
                         pfNoEnd };
    TPreloginForm m_kPreloginForm = pfPlain;
    // The connection is closed when the login arrives (after the TLS handshake, if any).
    bool m_bDropAtLogin = false;
    // Offers and requires TLS with this certificate and key (PEM files); before Start.
    void SetCertificate(const std::string& p_sCertificateFile, const std::string& p_sKeyFile);
    int CompletedHandshakes() const { return m_iHandshakes; }
    int FailedHandshakes() const { return m_iFailedHandshakes; }
    int StalledBatches() const { return m_iStalled; }
    // When the last batch that gets no answer, or a trickled one, arrived (the epoch when
    // none did): a client's time-out counts from there, not from its own start.
    std::chrono::steady_clock::time_point LastStallStart() const;

    // Adds the entries of a fixture file or text; later entries replace earlier ones.
    void LoadFixtureFile(const std::string& p_sPath);
    void LoadFixtureText(const std::string& p_sText);
    void SetAnswer(const std::string& p_sQuery, TTdsAnswer p_oAnswer);

    // Starts listening; returns the port.
    int Start();
    void Stop();
    int Port() const { return m_iPort; }
    // "127.0.0.1,<port>": the server name a client gives.
    std::string ServerName() const { return "127.0.0.1," + std::to_string(m_iPort); }

    // What the clients sent: every batch text (UTF-8), and every login as user and password.
    std::vector<std::string> Batches() const;
    std::vector<std::pair<std::string, std::string>> Logins() const;
    std::vector<std::string> Databases() const;  // database named in each login

    static std::string NormaliseQuery(const std::string& p_sText);
    // A value as a @row field holds it: line breaks, tabs, bars and backslashes escaped.
    static std::string EscapeFixtureValue(const std::string& p_sValue);

private:
    void Listen();
    void Serve(int p_iSocket);
    void NoteStall();
    const TTdsAnswer* FindAnswer(const std::string& p_sQuery) const;

    int m_iListenSocket = -1;
    int m_iPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_oListener;
    mutable std::mutex m_oMutex;
    std::vector<std::thread> m_aConnections;
    std::map<std::string, TTdsAnswer> m_oAnswers;
    std::vector<std::string> m_aBatches;
    std::vector<std::pair<std::string, std::string>> m_aLogins;
    std::vector<std::string> m_aDatabases;
    std::string m_sCertificateFile, m_sKeyFile;
    void* m_pCredentials = nullptr;  // the TLS credentials, when a certificate is set
    std::atomic<int> m_iHandshakes{0}, m_iFailedHandshakes{0}, m_iStalled{0};
    std::chrono::steady_clock::time_point m_tLastStall{};  // under m_oMutex
};

}  // namespace qv::test
