// Where a login for a server comes from when a reference carries none: the login cache and
// the login dialog install themselves here. Without them no login is known.
#pragma once
#include <functional>

#include "QVText.h"

namespace qv {

// Gives user name and password for the server (cached and tested, or asked with the dialog
// forced or not); false when none was given.
using TQVServerLoginProc = std::function<bool(const WideString& p_wsServer, bool p_bForceDialog,
                                              WideString& p_wsLogin, WideString& p_wsPassword)>;
void SetServerLoginProc(TQVServerLoginProc p_pProc);
bool GetServerLogin(const WideString& p_wsServer, bool p_bForceDialog, WideString& p_wsLogin,
                    WideString& p_wsPassword);

}  // namespace qv
