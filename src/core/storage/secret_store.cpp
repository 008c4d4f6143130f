/*
 * Chooses the protection at compile time: Windows wins over libsecret, and each call builds a new
 * store.
 */
#include "core/storage/secret_store.h"

#include "core/storage/secret_store_platform.h"

std::shared_ptr<SecretStore> SecretStore::platformDefault()
{
#if defined(_WIN32)
    return makeDpapiSecretStore();
#elif defined(TESSARO_HAVE_LIBSECRET)
    return makeKeyringSecretStore();
#else
    return std::make_shared<UnavailableSecretStore>();
#endif
}
