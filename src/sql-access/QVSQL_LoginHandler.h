// The per-server login cache and the login routines. The key store's cache key holds one
// value per server that has a cached login (the value name is the coded server name); the
// login and password themselves live in the desktop's Secret Service. Where no Secret
// Service runs, logins are not remembered.
#pragma once
#include <functional>

#include "QVDMO_Dravik.h"
#include "QVText.h"

namespace qv {

inline constexpr char16_t kLoginCacheKey[] = u"Software\\Quorvane\\Cache\\1";

// Asks the user for a login to the server; false after Cancel. Installed by the login dialog.
using TQVLoginPrompt = std::function<bool(const WideString& p_wsServer, WideString& p_wsLogin,
                                          WideString& p_wsPassword)>;
void SetLoginPrompt(TQVLoginPrompt p_pPrompt);

// The cached login, tried first; the dialog when it fails or when p_bForce. A login is
// cached only once the server accepted it. After Cancel the result is false and nothing
// is tried again. Each test of a login runs under the watch.
bool GetServerLogin(const WideString& p_wsServer, WideString& p_wsLogin, WideString& p_wsPassword,
                    bool& p_bPrompted, bool p_bForce, const TQVConsoleWatch& p_oWatch = {});
bool PromptServerLogin(const WideString& p_wsServer, WideString& p_wsLogin, WideString& p_wsPassword);
// Installs GetServerLogin as the login source of SQL Server access.
void InstallServerLoginHandler();

// "(Local)" in any letter case and "." (blanks around allowed) become the computer name.
WideString ResolveLocalServerName(const WideString& p_wsServer);

// Whether logins can be remembered here (a Secret Service answers).
bool CanRememberLogins();
// False when there is no entry. An entry in the older form (coded text in the key store) is
// moved into the Secret Service, or dropped when none runs, and deleted from the key store.
bool ReadCachedLogin(const WideString& p_wsServer, WideString& p_wsLogin, WideString& p_wsPassword);
// False when the login could not be remembered (no Secret Service).
bool WriteCachedLogin(const WideString& p_wsServer, const WideString& p_wsLogin, const WideString& p_wsPassword);
void DeleteCachedLogin(const WideString& p_wsServer);
bool HasCachedLogin(const WideString& p_wsServer);

// The entry coders of the older form.
WideString EncodeCachedLogin(const WideString& p_wsLogin, const WideString& p_wsPassword);
void DecodeCachedLogin(const WideString& p_wsEntry, WideString& p_wsLogin, WideString& p_wsPassword);

}  // namespace qv
