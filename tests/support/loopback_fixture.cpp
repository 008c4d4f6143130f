/*
 * Puts known state around a test and removes it afterwards. SetUp starts the server first, because
 * the base addresses it writes into the settings carry a port that is known once the server
 * listens; it then resets the singletons that outlive a test. TearDown resets them again and stops
 * the server last.
 */
#include "loopback_fixture.h"

#include "core/app/deploy_settings.h"
#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/pay/sale_submission.h"
#include "core/platform/device_info.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/storage/prefs.h"
#include "fake_secret_store.h"

void LoopbackTest::SetUp()
{
    ASSERT_TRUE(server.start());
    // Server and client settings get the same secret; with two different ones dispatch() would
    // reject the business calls as badly signed.
    server.setSecret(kSecret);
    DeploySettings::override(DeploySettings::kBusinessServerBase, server.baseUrl());
    DeploySettings::override(DeploySettings::kSmsServerBase, server.smsBaseUrl());
    DeploySettings::override(DeploySettings::kApiAppId, kAppId);
    DeploySettings::override(DeploySettings::kSignSecret, kSecret);
    DeviceInfo::setForTests(QStringLiteral("7.3.0"), QStringLiteral("TEST-PC"), QStringLiteral("DEVICE-1"));
    L10n::setCurrent(TestMessageSet::of(S::Kind::Zh));
    Prefs::resetForTests();
    // A keyring that answers, so a remembered password is kept as it would be on a desktop.
    Prefs::setSecretStoreForTests(std::make_shared<FakeSecretStore>());
    awaitTask(Prefs::init());
    Api::instance().resetForTests();
    SaleSubmission::Unanswered::instance().clearForTests();
    Session::instance().clear();
    Purview::instance().reset();
    Purview::instance().setNoticeHandler({});
    Purview::instance().setRetryTimer({});
}

void LoopbackTest::TearDown()
{
    Purview::instance().reset();
    Session::instance().clear();
    Api::instance().resetForTests();
    SaleSubmission::Unanswered::instance().clearForTests();
    Prefs::resetForTests();
    DeploySettings::clearOverrides();
    server.stop();
}

bool LoopbackTest::useSmsTls()
{
    const LoopbackTlsIdentity& identity = LoopbackServer::sharedSelfSigned();
    if (!server.startTls(identity))
        return false;
    // The address is read again because smsBaseUrl() changes to https and the TLS port once the
    // TLS server listens.
    DeploySettings::override(DeploySettings::kSmsServerBase, server.smsBaseUrl());
    DeploySettings::override(DeploySettings::kSmsServerCertificate, identity.certificatePath);
    return true;
}

QString LoopbackTest::fixture(const QString& relativePath)
{
    // The macro must be a string literal, since it is joined with the slash at compile time.
    return QStringLiteral(TESSARO_FIXTURES_DIR "/") + relativePath;
}

void LoopbackTest::grantEveryPermission()
{
    // The model shares its map with the session's.
    Session::instance().loginModelOrEmpty().set(QStringLiteral("IsAdmin"), true);
}
