#pragma once

#include "core/storage/secret_store.h"

// Platform stores, each defined only where its facility exists.
#ifdef _WIN32
std::shared_ptr<SecretStore> makeDpapiSecretStore();
#endif
#if defined(TESSARO_HAVE_LIBSECRET) && !defined(_WIN32)
std::shared_ptr<SecretStore> makeKeyringSecretStore();
#endif

// Protects nothing: every protect answers "not stored".
class UnavailableSecretStore : public SecretStore
{
public:
    std::optional<QString> protect(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> unprotect(const QString&, const QString&) override { return std::nullopt; }
    void discard(const QString&, const QString&) override {}
    bool canStore() override { return false; }
};
