/*
 * Turns a secret's owner into its sealed text and back. sealedFor() joins the prefix and the two
 * encoded names with colons; ownerOf() undoes those steps and gives nothing at the first mismatch.
 */
#include "core/storage/keyring_item.h"

#include <QByteArray>
#include <QStringList>

namespace {

const QString kPrefix = QStringLiteral("keyring:v2:");

// Base64 keeps the separator out of codes and names whatever they hold.
QString encode(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

std::optional<QString> decode(const QString& text)
{
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return QString::fromUtf8(*result);
}

} // namespace

QString KeyringItem::sealedFor(const SecretOwner& owner)
{
    // Company "A1" with account "bob" gives "keyring:v2:QTE=:Ym9i".
    return kPrefix + encode(owner.company) + u':' + encode(owner.account);
}

std::optional<SecretOwner> KeyringItem::ownerOf(const QString& sealed)
{
    if (!sealed.startsWith(kPrefix))
        return std::nullopt;
    const QStringList parts = sealed.mid(kPrefix.size()).split(u':');
    // Empty names still pass, since the colon between them remains and yields two empty parts.
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<QString> company = decode(parts[0]);
    const std::optional<QString> account = decode(parts[1]);
    if (!company || !account)
        return std::nullopt;
    return SecretOwner{*company, *account};
}

QString KeyringItem::label(const QString& key, const SecretOwner& owner)
{
    return QStringLiteral("Tessaro %1 (%2 / %3)").arg(key, owner.company, owner.account);
}
