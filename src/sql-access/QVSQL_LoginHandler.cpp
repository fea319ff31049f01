/*
 * Finds the login for a server, from the cache when it works and otherwise by asking.
 * InstallServerLoginHandler puts this behind the general GetServerLogin; a request then reads the
 * cache, tests what it finds against the server, prompts when the test fails or a prompt is
 * forced, and stores a prompted login once it was accepted. A cached login has two halves, a
 * marker in the key store and the login itself in the secret store.
 */
#include "QVSQL_LoginHandler.h"

#include "QVDMO_Classes.h"
#include "QVKeyStore.h"
#include "QVSQLLogin.h"
#include "QVSecretStore.h"
#include "QVSystemInfo.h"
#include "QVTextCoder.h"

namespace qv {

namespace {

constexpr char16_t kSeparator[] = u"|~|";

TQVLoginPrompt& Prompt() {
    static TQVLoginPrompt s_pPrompt;
    return s_pPrompt;
}

void OpenCache(TKeyStore& p_oStore) {
    p_oStore.SetRootKey(TKeyStoreRoot::ksrCurrentUser);
    p_oStore.OpenKey(kLoginCacheKey, true);
}

// Splits at the first separator, so a password may contain it: "app|~|x|~|y" has it at position 3,
// and the password "x|~|y" starts 3 characters later. Without a separator the whole entry is the
// login and the password is empty.
void SplitEntry(const WideString& p_wsEntry, WideString& p_wsLogin, WideString& p_wsPassword) {
    const auto iPos = p_wsEntry.find(kSeparator);
    if (iPos == WideString::npos) {
        p_wsLogin = p_wsEntry;
        p_wsPassword.clear();
    } else {
        p_wsLogin = p_wsEntry.substr(0, iPos);
        p_wsPassword = p_wsEntry.substr(iPos + 3);
    }
}

}  // namespace

void SetLoginPrompt(TQVLoginPrompt p_pPrompt) { Prompt() = std::move(p_pPrompt); }

WideString EncodeCachedLogin(const WideString& p_wsLogin, const WideString& p_wsPassword) {
    return EncodeText(p_wsLogin) + kSeparator + EncodeText(p_wsPassword);
}

// Has to split before decoding, because EncodeCachedLogin codes the two parts and leaves the
// separator between them uncoded.
void DecodeCachedLogin(const WideString& p_wsEntry, WideString& p_wsLogin, WideString& p_wsPassword) {
    SplitEntry(p_wsEntry, p_wsLogin, p_wsPassword);
    p_wsLogin = DecodeText(p_wsLogin);
    p_wsPassword = DecodeText(p_wsPassword);
}

bool CanRememberLogins() { return SecretStore().Available(); }

// Looks at the key store only and does not ask the secret store, so true is no promise that
// ReadCachedLogin succeeds.
bool HasCachedLogin(const WideString& p_wsServer) {
    TKeyStore oStore;
    OpenCache(oStore);
    return oStore.ValueExists(EncodeText(p_wsServer));
}

bool ReadCachedLogin(const WideString& p_wsServer, WideString& p_wsLogin, WideString& p_wsPassword) {
    p_wsLogin.clear();
    p_wsPassword.clear();
    TKeyStore oStore;
    OpenCache(oStore);
    const WideString wsName = EncodeText(p_wsServer);
    TKeyStoreValue oValue;
    if (!oStore.ReadValue(wsName, oValue)) return false;
    // The value's type tells the two forms apart: WriteCachedLogin leaves a number as marker,
    // while a text value holds the login itself.
    if (oValue.m_iType == static_cast<std::uint32_t>(TKeyStoreDataType::kdtString) ||
        oValue.m_iType == static_cast<std::uint32_t>(TKeyStoreDataType::kdtExpandString)) {
        // The older form: coded text in the key store. Moved once into the Secret Service.
        DecodeCachedLogin(oValue.AsString(), p_wsLogin, p_wsPassword);
        oStore.DeleteValue(wsName);
        WriteCachedLogin(p_wsServer, p_wsLogin, p_wsPassword);
        return true;
    }
    std::string sSecret;
    if (!SecretStore().Lookup(p_wsServer, sSecret)) return false;
    SplitEntry(Utf8ToWide(sSecret), p_wsLogin, p_wsPassword);
    return true;
}

bool WriteCachedLogin(const WideString& p_wsServer, const WideString& p_wsLogin, const WideString& p_wsPassword) {
    TKeyStore oStore;
    OpenCache(oStore);
    const WideString wsName = EncodeText(p_wsServer);
    // The old value goes first and the marker is written last, so a failed Store leaves no marker
    // for a login that was not saved.
    oStore.DeleteValue(wsName);
    if (!SecretStore().Store(p_wsServer, WideToUtf8(p_wsLogin + kSeparator + p_wsPassword))) return false;
    oStore.WriteInteger(wsName, 1);
    return true;
}

void DeleteCachedLogin(const WideString& p_wsServer) {
    TKeyStore oStore;
    OpenCache(oStore);
    oStore.DeleteValue(EncodeText(p_wsServer));
    SecretStore().Clear(p_wsServer);
}

bool PromptServerLogin(const WideString& p_wsServer, WideString& p_wsLogin, WideString& p_wsPassword) {
    // Works on copies, so a cancelled prompt leaves the caller's values as they were. The known
    // login name is offered to the prompt, the password is not.
    WideString wsLogin = p_wsLogin, wsPassword;
    if (!Prompt() || !Prompt()(p_wsServer, wsLogin, wsPassword)) return false;
    p_wsLogin = std::move(wsLogin);
    p_wsPassword = std::move(wsPassword);
    return true;
}

bool GetServerLogin(const WideString& p_wsServer, WideString& p_wsLogin, WideString& p_wsPassword,
                    bool& p_bPrompted, bool p_bForce, const TQVConsoleWatch& p_oWatch) {
    p_bPrompted = false;
    // Read even when the prompt is forced, so that the prompt can offer the login name.
    ReadCachedLogin(p_wsServer, p_wsLogin, p_wsPassword);
    if (!p_bForce) {
        try {
            if (SQLUtilCheckSQLLogin(ServerLogin(p_wsServer, p_wsLogin, p_wsPassword), p_oWatch)) return true;
        } catch (const ESQLUtilCancelled&) {
            throw;  // the user ended the run: nothing more to try or ask
        } catch (const std::exception&) {
            // Without a login the try is Windows authentication, which the driver here may
            // not offer at all; the user is asked then. A stored login's errors pass on.
            if (!p_wsLogin.empty()) throw;
        }
    }
    p_bPrompted = true;
    // A new login is remembered only once the server accepted it; after Cancel the login
    // that just failed is not tried again.
    if (!PromptServerLogin(p_wsServer, p_wsLogin, p_wsPassword)) return false;
    if (!SQLUtilCheckSQLLogin(ServerLogin(p_wsServer, p_wsLogin, p_wsPassword), p_oWatch)) return false;
    // The login counts as found whether or not it could be remembered.
    WriteCachedLogin(p_wsServer, p_wsLogin, p_wsPassword);
    return true;
}

void InstallServerLoginHandler() {
    SetServerLoginProc([](const WideString& p_wsServer, bool p_bForce, WideString& p_wsLogin, WideString& p_wsPassword,
                          const TQVConsoleWatch& p_oWatch) {
        bool bPrompted = false;
        return GetServerLogin(p_wsServer, p_wsLogin, p_wsPassword, bPrompted, p_bForce, p_oWatch);
    });
}

// Gives the machine's own name for "(local)" and ".", where ParseServerName gives the loopback
// address. Other names come back as given, untrimmed.
WideString ResolveLocalServerName(const WideString& p_wsServer) {
    const WideString wsTrimmed = TrimWide(p_wsServer);
    if (SameText(wsTrimmed, u"(Local)") || wsTrimmed == u".") return Utf8ToWide(HostName());
    return p_wsServer;
}

}  // namespace qv
