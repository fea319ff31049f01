/*
 * Keeps one secret per server in the desktop's Secret Service through libsecret's blocking calls.
 * The UTF-8 server name is the only lookup attribute, so storing, finding and clearing must spell
 * it alike. SecretStore hands out the one store in use and creates it on first need. Errors of the
 * service are freed and reported as false at most, never thrown.
 */
#include "QVSecretStore.h"

#include <libsecret/secret.h>

namespace qv {

namespace {

// The schema name and the "server" attribute are what a stored login is found by; changing either
// would leave earlier entries unfound.
const SecretSchema* LoginSchema() {
    static const SecretSchema s_oSchema = {
        "org.quorvane.Kestrova.Login",
        SECRET_SCHEMA_NONE,
        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &s_oSchema;
}

class TQVSecretServiceStore final : public TQVSecretStore {
public:
    bool Store(const WideString& p_wsServer, const std::string& p_sSecret) override {
        const std::string sServer = WideToUtf8(p_wsServer);
        const std::string sLabel = "Kestrova login for " + sServer;
        GError* pError = nullptr;
        // An entry with the same server attribute is replaced. The secret goes over as a C string,
        // so it must not contain a zero character.
        const gboolean bOk = secret_password_store_sync(LoginSchema(), SECRET_COLLECTION_DEFAULT, sLabel.c_str(),
                                                        p_sSecret.c_str(), nullptr, &pError, "server", sServer.c_str(),
                                                        nullptr);
        if (pError) g_error_free(pError);
        return bOk && !pError;
    }
    bool Lookup(const WideString& p_wsServer, std::string& p_sSecret) override {
        p_sSecret.clear();
        const std::string sServer = WideToUtf8(p_wsServer);
        GError* pError = nullptr;
        gchar* pSecret =
            secret_password_lookup_sync(LoginSchema(), nullptr, &pError, "server", sServer.c_str(), nullptr);
        if (pError) g_error_free(pError);
        if (!pSecret) return false;
        p_sSecret = pSecret;
        // The text is copied first, because this call wipes and frees libsecret's buffer.
        secret_password_free(pSecret);
        return true;
    }
    void Clear(const WideString& p_wsServer) override {
        const std::string sServer = WideToUtf8(p_wsServer);
        GError* pError = nullptr;
        secret_password_clear_sync(LoginSchema(), nullptr, &pError, "server", sServer.c_str(), nullptr);
        if (pError) g_error_free(pError);
    }
    bool Available() override {
        GError* pError = nullptr;
        SecretService* pService = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &pError);
        if (pError) g_error_free(pError);
        if (!pService) return false;
        g_object_unref(pService);
        return true;
    }
};

std::unique_ptr<TQVSecretStore>& StoreSlot() {
    static std::unique_ptr<TQVSecretStore> s_pStore;
    return s_pStore;
}

}  // namespace

std::unique_ptr<TQVSecretStore> CreateSecretServiceStore() { return std::make_unique<TQVSecretServiceStore>(); }

TQVSecretStore& SecretStore() {
    if (!StoreSlot()) StoreSlot() = CreateSecretServiceStore();
    return *StoreSlot();
}

// Destroys the store installed before, so a reference taken earlier from SecretStore must not be
// used afterwards.
void SetSecretStore(std::unique_ptr<TQVSecretStore> p_pStore) { StoreSlot() = std::move(p_pStore); }

}  // namespace qv
