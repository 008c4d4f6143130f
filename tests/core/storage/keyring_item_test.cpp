// The keyring item of a remembered password is named by its company and account, and the sealed
// text kept in the preference file finds that item again; the text of the older items, named by
// the key alone, still reads as theirs.

#include "core/storage/keyring_item.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyringItem, TheSealedTextNamesItsOwnerAndReadsBack)
{
    const SecretOwner owners[] = {
        {QStringLiteral("C001"), QStringLiteral("u01")},
        {QStringLiteral("C001"), QStringLiteral("u02")}, // a second account of the same company
        {QStringLiteral("13800000000"), QStringLiteral("店长:一号")}, // a separator inside a name
        {QString(), QString()}, // nobody signed in yet
    };
    QStringList sealedTexts;
    for (const SecretOwner& owner : owners) {
        SCOPED_TRACE(owner.account.toStdString());
        const QString sealed = KeyringItem::sealedFor(owner);
        const std::optional<SecretOwner> back = KeyringItem::ownerOf(sealed);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->company, owner.company);
        EXPECT_EQ(back->account, owner.account);
        EXPECT_NE(sealed, KeyringItem::kLegacySealed);
        sealedTexts << sealed;
    }
    sealedTexts.removeDuplicates();
    EXPECT_EQ(sealedTexts.size(), 4) << "one item per owner";
}

TEST(KeyringItem, TextsThatNameNoOwner)
{
    for (const QString& sealed :
         {KeyringItem::kLegacySealed, QStringLiteral("keyring:v2:"), QStringLiteral("keyring:v2:QzAwMQ=="),
          QStringLiteral("keyring:v2:***:dTAx"), QStringLiteral("fake:Password:abc")}) {
        SCOPED_TRACE(sealed.toStdString());
        EXPECT_FALSE(KeyringItem::ownerOf(sealed));
    }
}

TEST(KeyringItem, TheLabelShowsTheCompanyAndTheAccount)
{
    const QString label =
        KeyringItem::label(QStringLiteral("Password"), {QStringLiteral("C001"), QStringLiteral("u02")});
    EXPECT_TRUE(label.contains(QStringLiteral("C001")));
    EXPECT_TRUE(label.contains(QStringLiteral("u02")));
    EXPECT_NE(label, KeyringItem::label(QStringLiteral("Password"), {QStringLiteral("C001"), QStringLiteral("u01")}));
}

} // namespace
