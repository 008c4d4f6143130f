#pragma once

// How a secret is named in the desktop keyring: its item carries the company and the account it
// belongs to, and the sealed text kept in the preference file says which item to read back.

#include "core/storage/secret_store.h"

#include <QString>
#include <optional>

namespace KeyringItem {

// The sealed text of items named by key alone, written before items had an owner; still read.
inline const QString kLegacySealed = QStringLiteral("keyring:v1");

// The sealed text of the owner's item.
QString sealedFor(const SecretOwner& owner);
// The owner a sealed text names; nullopt for the legacy text and for anything not ours.
std::optional<SecretOwner> ownerOf(const QString& sealed);
// What the keyring shows for the item.
QString label(const QString& key, const SecretOwner& owner);

} // namespace KeyringItem
