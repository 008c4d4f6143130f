/*
 * Drives PresenceAdapter through sign-in, page reports, lifecycle changes and disposal, with a
 * fake client and an in-memory store in place of network and disk. After attach(), a login in
 * Session makes the adapter call the client factory, and the resulting FakeClient writes what it
 * is asked into a Log shared with the fixture. The client's configuration loader is kept there
 * too, so a test decides when the registration is built by calling configOf(). Session is one
 * object for the whole process, which is why the fixture clears it before and after each test.
 */
#include "core/presence/presence_adapter.h"

#include "core/model/json.h"
#include "core/session/session.h"
#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"
#include "packages/talvo_presence/presence_test_support.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace talvo;
using presence_test::kSessionA;
using presence_test::kSessionB;
using presence_test::MemoryStore;

namespace {

const QString kEndpoint = QStringLiteral("wss://presence.test:8089/v1/presence/device");

// Records what the adapter asks of a client and keeps its configuration loader for the test.
struct FakeClient : PresenceClientHandle
{
    // The adapter owns its clients and may destroy them, so the counts live in a shared object
    // that can still be read afterwards. Several clients made in one test add to the same numbers.
    struct Log
    {
        int made = 0, started = 0, stopped = 0, disposed = 0;
        QStringList pages;
        std::vector<PresenceClient::ConfigLoader> loaders;
    };
    FakeClient(std::shared_ptr<Log> log, PresenceClient::ConfigLoader loader) : log(std::move(log))
    {
        // The parameter hides the member of the same name and has already been moved from, so a
        // plain log here would be a null pointer.
        ++this->log->made;
        this->log->loaders.push_back(std::move(loader));
    }
    void usePageJournal(std::shared_ptr<PresencePageJournal> j) override { journal = j; }
    void reportPage(const QString& page) override { log->pages << page; }
    QCoro::Task<void> start() override
    {
        // A QCoro::Task starts running when it is called and this body never suspends, so the
        // count has gone up by the time the caller gets the task back.
        ++log->started;
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        ++log->stopped;
        co_return;
    }
    QCoro::Task<void> dispose() override
    {
        ++log->disposed;
        co_return;
    }
    std::shared_ptr<Log> log;
    std::shared_ptr<PresencePageJournal> journal;
};

LoginModel login(const QString& json)
{
    // The parse result is dereferenced unchecked, so the text passed in must be valid JSON.
    return LoginModel(*Json::parse(json));
}

// The blanks around the ids and the shop name are deliberate input for the trimming: " C100 " has
// to be registered as C100 and " 7 " as id:7.
const char* kBoss = R"({"CompanyID":" C100 ","UserID":" 7 ","UserCode":"0007","UserName":"Lin",
                        "CompanyName":"Lin Hair","ShopID":" S1 ","ShopName":" Main street "})";

class PresenceAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session::instance().clear();
        store = std::make_shared<MemoryStore>();
        log = std::make_shared<FakeClient::Log>();
    }
    void TearDown() override
    {
        // Disposing comes before the session is cleared, so the sign-out reaches an adapter that
        // no longer reacts. Tests that have already disposed theirs pass here again, which relies
        // on a second dispose() being harmless.
        if (adapter)
            awaitTask(adapter->dispose());
        Session::instance().clear();
    }

    PresenceAdapterOptions options(const QString& endpoint = kEndpoint)
    {
        PresenceAdapterOptions o;
        o.endpoint = endpoint;
        // The store is copied into the options now, while the factory below looks up log when a
        // client is made. A test that wants another store must therefore replace it before make().
        o.store = store;
        // Upper case on purpose: the registered id is expected in lower case, so a missing
        // conversion would show.
        o.newUuid = [] { return QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"); };
        o.clientFactory = [this](PresenceClient::ConfigLoader loader) -> std::unique_ptr<PresenceClientHandle> {
            return std::make_unique<FakeClient>(log, std::move(loader));
        };
        o.trustLoader = []() -> QCoro::Task<PresenceSecurityContext> { co_return PresenceSecurityContext(); };
        o.deviceInfoLoader = [this]() -> QCoro::Task<PresenceDeviceInfo> {
            // The flag is read when the loader runs, not when the options are built. The exception
            // travels in the task and comes out where that task is awaited.
            if (deviceFails)
                throw std::runtime_error("no device facts");
            co_return PresenceDeviceInfo{"Maker", "Brand", "Model", "Linux", "6.1", "7.3.0", "62010"};
        };
        return o;
    }
    PresenceAdapter& make(const QString& endpoint = kEndpoint)
    {
        // The new adapter is built before the assignment destroys the old one, and references to
        // the old one dangle from then on. Tests that make a second adapter dispose the first
        // beforehand.
        adapter = std::make_unique<PresenceAdapter>(options(endpoint));
        return *adapter;
    }
    // Clients are numbered from 0 in the order they were made. Each call runs the loader afresh,
    // and at() throws if there is no such client.
    PresenceConnectionConfig configOf(int client) { return awaitTask(log->loaders.at(client)()); }
    static void settle()
    {
        // One pass may post work for the next, so several passes let a chain such as stop, then
        // dispose, come to its end.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<MemoryStore> store;
    std::shared_ptr<FakeClient::Log> log;
    std::unique_ptr<PresenceAdapter> adapter;
    bool deviceFails = false;
};

TEST(PresenceEndpointTest, AcceptsOnlyTheWssDeviceAddress)
{
    // Surrounding white space is refused, not trimmed. Apart from the empty text, each refused row
    // changes one part of the good address: scheme, path, query, fragment, credentials or host.
    const struct
    {
        const char* setting;
        bool accepted;
    } cases[] = {
        {"wss://presence.test:8089/v1/presence/device", true},
        {" wss://presence.test:8089/v1/presence/device", false},
        {"wss://presence.test:8089/v1/presence/device\n", false},
        {"ws://presence.test:8089/v1/presence/device", false},
        {"https://presence.test:8089/v1/presence/device", false},
        {"wss://presence.test:8089/v1/presence/device/", false},
        {"wss://presence.test:8089/v1/presence", false},
        {"wss://presence.test:8089/v1/presence/device?x=1", false},
        {"wss://presence.test:8089/v1/presence/device#top", false},
        {"wss://user:pw@presence.test:8089/v1/presence/device", false},
        {"wss:///v1/presence/device", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(PresenceAdapter::parseEndpoint(QString::fromUtf8(c.setting)).has_value(), c.accepted);
    }
}

TEST_F(PresenceAdapterTest, WithoutAnEndpointNothingRuns)
{
    PresenceAdapter& a = make(QStringLiteral("not an address"));
    // Signing in first gives both attach() and the resume a session to act on, so only the
    // endpoint can be what keeps a client from being made.
    Session::instance().beginLogin(login(kBoss), kSessionA);
    a.attach();
    a.handleLifecycle(AppLifecycleState::resumed);
    EXPECT_FALSE(a.isEnabled());
    EXPECT_EQ(log->made, 0);
}

TEST_F(PresenceAdapterTest, SignInStartsAClientWithTheSessionsRegistrationAndSignOutStopsIt)
{
    PresenceAdapter& a = make();
    a.attach();
    a.reportPage(QStringLiteral("LoginPage"));
    EXPECT_EQ(log->made, 0) << "nobody signed in";

    Session::instance().beginLogin(login(kBoss), kSessionA);
    // There is no settle() between the login and this check: the adapter has to make and start the
    // client within beginLogin().
    ASSERT_EQ(log->made, 1);
    EXPECT_EQ(log->started, 1);
    EXPECT_EQ(log->pages, QStringList{QStringLiteral("LoginPage")}) << "the last page goes to the new client";

    const PresenceConnectionConfig config = configOf(0);
    EXPECT_EQ(config.uri(), QUrl(kEndpoint));
    ASSERT_TRUE(config.registration());
    const PresenceRegistration& r = *config.registration();
    EXPECT_EQ(r.product, QStringLiteral("mercavo"));
    EXPECT_EQ(r.installationId, QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
    EXPECT_EQ(r.organizationId, QStringLiteral("C100"));
    EXPECT_EQ(r.shopId, QStringLiteral("S1"));
    EXPECT_EQ(r.shopName, QStringLiteral("Main street"));
    // The login holds both a user id and the code 0007; the id wins, and the prefix records which
    // of the two was used.
    EXPECT_EQ(r.userKey, QStringLiteral("id:7"));
    EXPECT_EQ(r.userId, QStringLiteral("7"));
    EXPECT_EQ(r.loginSessionId, kSessionA);
    EXPECT_EQ(r.deviceInfo.appVersion, QStringLiteral("7.3.0"));
    EXPECT_EQ(store->values.value(PresenceInstallationId::kKey), r.installationId);

    // Both stop() and the sign-out that follows would end the client. The counts of 1 below show
    // that the second does not stop or dispose it again.
    a.stop();
    Session::instance().clear();
    settle();
    EXPECT_EQ(log->stopped, 1);
    EXPECT_EQ(log->disposed, 1);
    EXPECT_FALSE(a.isRunning());
    EXPECT_EQ(log->made, 1);
}

TEST_F(PresenceAdapterTest, RegistrationTextsFollowTheLoginModel)
{
    const QString longName(300, u'n');
    // The text has 199 + 2 = 201 units. Cutting it at 200 would keep half of the emoji, so the
    // whole pair goes and 199 units remain.
    QString company(199, u'c');
    company += QString::fromUtf8("😀"); // unit 200 starts a surrogate pair
    const struct
    {
        const char* name;
        QString json;
        QString userKey, shopName, userName, organizationName;
    } cases[] = {
        {"code when there is no user id", R"({"CompanyID":"C1","UserCode":" 0009 ","ShopID":"S1","ShopName":"A"})",
         "code:0009", "A", "", ""},
        {"no key without id and code", R"({"CompanyID":"C1","ShopID":"S1","ShopName":"A"})", "", "A", "", ""},
        {"shop id stands in for a blank shop name", R"({"CompanyID":"C1","UserID":"1","ShopID":"S9","ShopName":"  "})",
         "id:1", "S9", "", ""},
        {"long names are cut",
         QStringLiteral(R"({"CompanyID":"C1","UserID":"1","ShopID":"S1","UserName":"%1","CompanyName":"%2"})")
             .arg(longName, company),
         "id:1", "S1", longName.left(128), company.left(199)},
    };
    PresenceAdapter& a = make();
    a.attach();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session::instance().beginLogin(login(c.json), kSessionA);
        ASSERT_FALSE(log->loaders.empty());
        // The last loader belongs to the newest client. Earlier ones may belong to clients already
        // replaced, whose loaders throw.
        const PresenceRegistration r = *configOf(int(log->loaders.size()) - 1).registration();
        EXPECT_EQ(r.userKey, c.userKey);
        EXPECT_EQ(r.shopName, c.shopName);
        EXPECT_EQ(r.userName, c.userName);
        EXPECT_EQ(r.organizationName, c.organizationName);
    }
}

TEST_F(PresenceAdapterTest, ALongShopNameIsShortenedInsteadOfFailingEveryAttempt)
{
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(
        login(
            QStringLiteral(R"({"CompanyID":"C1","UserID":"1","ShopID":"S1","ShopName":"%1"})").arg(QString(201, u's'))),
        kSessionA);
    EXPECT_EQ(configOf(0).registration()->shopName.size(), 200);
}

TEST_F(PresenceAdapterTest, ADeviceReadFailureSendsEmptyDeviceTexts)
{
    deviceFails = true;
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    // The loader must swallow the device error: if it came through, no registration would be built
    // and the client could not connect at all.
    const PresenceRegistration r = *configOf(0).registration();
    EXPECT_TRUE(r.deviceInfo.manufacturer.isEmpty());
    EXPECT_TRUE(r.deviceInfo.appVersion.isEmpty());
}

TEST_F(PresenceAdapterTest, AConfigurationOfAReplacedClientFails)
{
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    a.stop();
    // The log still holds the stopped client's loader, so it can be called late, as a slow
    // connection attempt might do. FAIL() is reached only if nothing is thrown, and an exception
    // of another type fails the test by escaping.
    try {
        configOf(0);
        FAIL() << "a stopped client's configuration was built";
    } catch (const PresenceStateError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), PresenceAdapter::kContextChanged);
    }
}

TEST_F(PresenceAdapterTest, ALoginWithoutAShopStartsNoClientButPagesAreJournaled)
{
    PresenceAdapter& a = make();
    a.attach();
    // Trimming leaves this shop id empty, so there is nothing to register a client for, yet the
    // login session exists and visits can be filed under it.
    Session::instance().beginLogin(login(R"({"CompanyID":"C1","UserID":"1","ShopID":"  "})"), kSessionA);
    a.reportPage(QStringLiteral("HomePage"));
    EXPECT_EQ(log->made, 0);
    ASSERT_EQ(a.journal()->pending().size(), 1);
    EXPECT_EQ(a.journal()->pending().at(0).page(), QStringLiteral("HomePage"));
    EXPECT_EQ(a.journal()->pending().at(0).session(), kSessionA);
}

TEST_F(PresenceAdapterTest, SwitchingTheShopReplacesTheClientAndKeepsTheSequence)
{
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    a.reportPage(QStringLiteral("HomePage"));
    // The login session id stays the same and only the shop differs, which is enough to need a new
    // client with a new registration.
    Session::instance().beginLogin(
        login(
            R"({"CompanyID":" C100 ","UserID":" 7 ","UserCode":"0007","UserName":"Lin","CompanyName":"Lin Hair","ShopID":"S2","ShopName":"Harbour"})"),
        kSessionA);
    settle();
    ASSERT_EQ(log->made, 2);
    EXPECT_EQ(log->stopped, 1);
    EXPECT_EQ(log->disposed, 1);
    EXPECT_EQ(configOf(1).registration()->shopId, QStringLiteral("S2"));
    a.reportPage(QStringLiteral("PosPage"));
    ASSERT_EQ(a.journal()->pending().size(), 2);
    // The two pages were reported under different clients but get 1 and 2, because the numbering
    // belongs to the login session.
    EXPECT_EQ(a.journal()->pending().at(0).sequence(), 1);
    EXPECT_EQ(a.journal()->pending().at(1).sequence(), 2);

    // A new login session numbers its visits afresh.
    Session::instance().beginLogin(login(kBoss), kSessionB);
    a.reportPage(QStringLiteral("HomePage"));
    EXPECT_EQ(a.journal()->pending().last().session(), kSessionB);
    EXPECT_EQ(a.journal()->pending().last().sequence(), 1);
}

TEST_F(PresenceAdapterTest, OnlyDetachedAndResumedChangeTheForeground)
{
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    ASSERT_EQ(log->made, 1);
    for (AppLifecycleState quiet :
         {AppLifecycleState::inactive, AppLifecycleState::hidden, AppLifecycleState::paused}) {
        a.handleLifecycle(quiet);
        EXPECT_TRUE(a.isRunning());
    }
    a.handleLifecycle(AppLifecycleState::detached);
    settle();
    EXPECT_FALSE(a.isRunning());
    EXPECT_EQ(log->disposed, 1);
    a.handleLifecycle(AppLifecycleState::resumed);
    EXPECT_TRUE(a.isRunning());
    // Coming back makes a second client instead of restarting the disposed one, hence two made and
    // two started.
    EXPECT_EQ(log->made, 2);
    EXPECT_EQ(log->started, 2);
}

TEST_F(PresenceAdapterTest, PagesMustBeIdentifiers)
{
    // The length limit is 128: P plus 127 letters is accepted, P plus 128 makes 129 and is
    // refused. Dots, digits and underscores may follow the first letter, but a digit may not lead.
    const struct
    {
        QString page;
        bool recorded;
    } cases[] = {
        {QStringLiteral("HomePage"), true},
        {QStringLiteral("member.detail_2"), true},
        {QStringLiteral("Home-Page"), false},
        {QStringLiteral("2Page"), false},
        {QString(), false},
        {QStringLiteral("P") + QString(127, u'a'), true},
        {QStringLiteral("P") + QString(128, u'a'), false},
    };
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page.left(20).toStdString());
        const QStringList before = log->pages;
        a.reportPage(c.page);
        EXPECT_EQ(log->pages.size() == before.size() + 1, c.recorded);
        // A refused name must stay out of the journal too: after Home-Page the last entry is still
        // member.detail_2. The emptiness test comes first because last() needs an entry.
        EXPECT_EQ(!a.journal()->pending().isEmpty() && a.journal()->pending().last().page() == c.page, c.recorded);
    }
}

TEST_F(PresenceAdapterTest, TheInstallationIdIsAStoredVersion4UuidInLowerCase)
{
    const QString made = QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
    const struct
    {
        const char* name;
        std::optional<QString> stored;
        QString used;
        // True when the newly made id was written to the store. The upper-case row is false since
        // its id is kept and only lowered for use.
        bool rewritten;
    } cases[] = {
        {"none stored", std::nullopt, made, true},
        {"upper case", QStringLiteral("11111111-2222-4333-8444-55555555555A"),
         QStringLiteral("11111111-2222-4333-8444-55555555555a"), false},
        {"not version 4", QStringLiteral("11111111-2222-1333-8444-555555555555"), made, true},
        {"not a uuid", QStringLiteral("device-1"), made, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<MemoryStore>();
        if (c.stored)
            store->values.insert(PresenceInstallationId::kKey, *c.stored);
        log = std::make_shared<FakeClient::Log>();
        PresenceAdapter& a = make();
        a.attach();
        Session::instance().beginLogin(login(kBoss), kSessionA);
        EXPECT_EQ(configOf(0).registration()->installationId, c.used);
        EXPECT_EQ(store->writes.contains(made), c.rewritten);
        // The next pass replaces the adapter and attaches again, so this one is shut down and the
        // login removed, or the new adapter would find someone signed in already.
        awaitTask(a.dispose());
        Session::instance().clear();
    }
}

// Fails the first read of the installation id only.
struct FlakyIdStore : MemoryStore
{
    QCoro::Task<std::optional<QString>> read(const QString& key) override
    {
        // The key is compared first, so reads of other keys do not use up the failure. The first
        // id read sees 1 and throws, the second sees 0 and goes through. With no co_await or
        // co_return this is a plain function, so it throws at the call itself.
        if (key == PresenceInstallationId::kKey && failIdReads-- > 0)
            throw std::runtime_error("store unavailable");
        return MemoryStore::read(key);
    }
    int failIdReads = 1;
};

TEST_F(PresenceAdapterTest, AFailedInstallationIdLookupIsTriedAgain)
{
    store = std::make_shared<FlakyIdStore>();
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    EXPECT_ANY_THROW(configOf(0));
    // This is the same loader of the same client, so the failed lookup must not have been
    // remembered.
    EXPECT_EQ(configOf(0).registration()->installationId, QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));
}

TEST_F(PresenceAdapterTest, TheOutboxIsRestoredAndSaved)
{
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    a.reportPage(QStringLiteral("HomePage"));
    configOf(0); // loads the outbox and starts saving
    a.reportPage(QStringLiteral("PosPage"));
    // Waiting for dispose() lets outstanding saves reach the store before it is read.
    awaitTask(a.dispose());
    const QString saved = store->values.value(PresenceOutbox::kKey);
    EXPECT_TRUE(saved.contains(QStringLiteral("PosPage"))) << saved.toStdString();

    // A new adapter over the same store continues the numbering after the restored visits.
    Session::instance().clear();
    log = std::make_shared<FakeClient::Log>();
    PresenceAdapter& b = make();
    b.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    configOf(0);
    b.reportPage(QStringLiteral("MemberPage"));
    // HomePage and PosPage come back from the store as 1 and 2, so MemberPage is third. This
    // depends on signing in with the same session id and on configOf(0) loading the outbox before
    // the page is reported.
    ASSERT_EQ(b.journal()->pending().size(), 3);
    EXPECT_EQ(b.journal()->pending().last().sequence(), 3);
}

TEST_F(PresenceAdapterTest, DisposeStopsTheClientAndLaterCallsDoNothing)
{
    PresenceAdapter& a = make();
    a.attach();
    Session::instance().beginLogin(login(kBoss), kSessionA);
    awaitTask(a.dispose());
    EXPECT_EQ(log->stopped, 1);
    EXPECT_EQ(log->disposed, 1);
    EXPECT_TRUE(a.isDisposed());
    // The calls that could bring a client back are tried in turn, including a login under a new
    // session id; the count of clients has to stay at 1.
    a.attach();
    a.handleLifecycle(AppLifecycleState::resumed);
    a.reportPage(QStringLiteral("HomePage"));
    Session::instance().beginLogin(login(kBoss), kSessionB);
    EXPECT_EQ(log->made, 1);
    awaitTask(a.dispose());
}

TEST(PresenceAdapterInstanceTest, DisposingTheProcessWideAdapterLetsANewOneBeMade)
{
    PresenceAdapterOptions o;
    o.endpoint = QString();
    PresenceAdapter::setInstance(std::make_shared<PresenceAdapter>(o));
    awaitTask(PresenceAdapter::instance().dispose());
    EXPECT_FALSE(PresenceAdapter::instance().isDisposed());
    // Takes the process-wide adapter away again so that later tests do not inherit it.
    PresenceAdapter::setInstance(nullptr);
}

TEST(PresenceLifecycleTest, QtApplicationStatesMapToLifecycleStates)
{
    // These are the four values of Qt::ApplicationState. None of them gives detached, the state
    // that takes the client down.
    EXPECT_EQ(PresenceAdapter::lifecycleOf(Qt::ApplicationActive), AppLifecycleState::resumed);
    EXPECT_EQ(PresenceAdapter::lifecycleOf(Qt::ApplicationInactive), AppLifecycleState::inactive);
    EXPECT_EQ(PresenceAdapter::lifecycleOf(Qt::ApplicationHidden), AppLifecycleState::hidden);
    EXPECT_EQ(PresenceAdapter::lifecycleOf(Qt::ApplicationSuspended), AppLifecycleState::paused);
}

} // namespace
