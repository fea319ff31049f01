// Who connects to which server, handed to SQL Server access as one value: the server's
// name as the user wrote it, the SQL Server login (empty: ask or use a cached one) and its
// password, and the server's own connection settings (certificate trust, optional
// encryption). The password is never logged, shown or written anywhere but the console
// program's private hand-over file.
#pragma once
#include "QVODBC.h"
#include "QVText.h"

namespace qv {

struct TQVServerLogin {
    WideString m_wsServer;
    WideString m_wsLogin;
    WideString m_wsPassword;
    TQVServerSecurity m_oSecurity;

    bool HasLogin() const { return !m_wsLogin.empty(); }
};

// A login for a server with the connection settings saved for that server.
inline TQVServerLogin ServerLogin(const WideString& p_wsServer, const WideString& p_wsLogin,
                                  const WideString& p_wsPassword) {
    return TQVServerLogin{p_wsServer, p_wsLogin, p_wsPassword, LoadServerSecurity(p_wsServer)};
}

}  // namespace qv
