#include "core/app/deploy_settings.h"
#include "core/presence/presence_adapter.h"
#include "language_scope.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DeploySettingsTest : public ::testing::Test
{
protected:
    void TearDown() override { DeploySettings::clearOverrides(); }
};

// A missing setting tells the user, in the language in force, that the function is not set up
// and names the key for whoever sets the program up; where the key is read is for the log.
TEST_F(DeploySettingsTest, AMissingSettingSaysSoInTheUsersLanguage)
{
    const struct
    {
        S::Kind kind;
        QString says;
    } cases[] = {
        {S::Kind::Zh, u"此功能尚未配置"_s},
        {S::Kind::ZhHant, u"此功能尚未設定"_s},
        {S::Kind::En, u"This function is not set up yet"_s},
    };
    DeploySettings::override(DeploySettings::kWechatQrCallbackBase, QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says.toStdString());
        LanguageScope language(c.kind);
        try {
            DeploySettings::require(DeploySettings::kWechatQrCallbackBase);
            ADD_FAILURE() << "no error";
        } catch (const SettingsException& e) {
            EXPECT_TRUE(e.message().startsWith(c.says)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(DeploySettings::kWechatQrCallbackBase));
            EXPECT_EQ(QString::fromUtf8(e.what()), e.message()) << "a page showing what() shows the user's text";
            for (const QString& developerWord : {u"tessaro.json"_s, u"environment"_s, u"TESSARO_"_s})
                EXPECT_FALSE(e.message().contains(developerWord)) << developerWord.toStdString();
            EXPECT_TRUE(e.detail().contains(DeploySettings::environmentName(DeploySettings::kWechatQrCallbackBase)));
        }
    }
}

// Whoever sets the program up finds every key in the README's table, with its variable.
TEST_F(DeploySettingsTest, TheReadmeTableListsEveryKey)
{
    QFile readme(QStringLiteral(TESSARO_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    QFile example(QStringLiteral(TESSARO_SOURCE_DIR "/config/tessaro.example.json"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    QStringList keys{DeploySettings::kBusinessServerBase,
                     DeploySettings::kSmsServerBase,
                     DeploySettings::kApiAppId,
                     DeploySettings::kSignSecret,
                     DeploySettings::kWechatQrCallbackBase,
                     PresenceAdapter::kCertificateSetting};
    // And every key of the example file.
    const QRegularExpression exampleKey(uR"re(^\s*"([A-Za-z]+)"\s*:)re"_s, QRegularExpression::MultilineOption);
    for (auto it = exampleKey.globalMatch(QString::fromUtf8(example.readAll())); it.hasNext();)
        keys << it.next().captured(1);
    keys.removeDuplicates();
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QString row = u"| `"_s + key + u"` | `"_s + DeploySettings::environmentName(key) + u"` |"_s;
        EXPECT_TRUE(text.contains(row)) << "missing row: " << row.toStdString();
    }
}

} // namespace
