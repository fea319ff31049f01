// Where the secrets of cached logins are kept: the desktop's Secret Service. Where none runs
// (a machine without a desktop session) nothing is stored and nothing is found; there is no
// other place, least of all a file in the clear.
#pragma once
#include <memory>
#include <string>

#include "QVText.h"

namespace qv {

class TQVSecretStore {
public:
    virtual ~TQVSecretStore() = default;
    // False when the secret could not be stored (no Secret Service, locked, refused).
    virtual bool Store(const WideString& p_wsServer, const std::string& p_sSecret) = 0;
    // False when there is no secret for the server or the service cannot be asked.
    virtual bool Lookup(const WideString& p_wsServer, std::string& p_sSecret) = 0;
    virtual void Clear(const WideString& p_wsServer) = 0;
    // Whether a Secret Service answers at all.
    virtual bool Available() = 0;
};

// The store in use (the Secret Service unless a test installed its own).
TQVSecretStore& SecretStore();
// Installs a store (tests); an empty pointer brings back the Secret Service.
void SetSecretStore(std::unique_ptr<TQVSecretStore> p_pStore);
std::unique_ptr<TQVSecretStore> CreateSecretServiceStore();

}  // namespace qv
