// Where a login for a server comes from when a reference carries none: the login cache and
// the login dialog install themselves here. Without them no login is known.
#pragma once
#include <functional>

#include "QVDMO_Dravik.h"
#include "QVText.h"

namespace qv {

// Gives user name and password for the server (cached and tested, or asked with the dialog
// forced or not); false when none was given. The test of a login reaches the server under
// the watch of whoever asks (the comparison that needs the login), which may end it.
using TQVServerLoginProc = std::function<bool(const WideString& p_wsServer, bool p_bForceDialog,
                                              WideString& p_wsLogin, WideString& p_wsPassword,
                                              const TQVConsoleWatch& p_oWatch)>;
void SetServerLoginProc(TQVServerLoginProc p_pProc);
bool GetServerLogin(const WideString& p_wsServer, bool p_bForceDialog, WideString& p_wsLogin,
                    WideString& p_wsPassword, const TQVConsoleWatch& p_oWatch = {});

}  // namespace qv
