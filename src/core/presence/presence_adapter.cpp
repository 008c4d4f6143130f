/*
 * Keeps one presence client running while a user is logged in with both a company and a shop, the
 * application counts as in the foreground and a usable endpoint is configured. Nothing connects
 * before attach(); from then on session signals and lifecycle changes lead to reconcile(), which
 * compares the current login with the remembered identity_ and starts or stops the client. A
 * started client calls back into createConnectionConfig() for its endpoint, trust and
 * registration. generation_ ties that callback to the start that created it, so a stop invalidates
 * work still in progress. dispose() is final for the adapter.
 */
#include "core/presence/presence_adapter.h"

#include "core/app/deploy_settings.h"
#include "core/platform/device_info.h"
#include "core/session/session.h"
#include "core/storage/prefs.h"
#include "packages/talvo_presence/presence_connection_config.h"
#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"

#include <QFile>
#include <QSysInfo>
#include <QUuid>

using namespace talvo;

namespace {

// Returned by reference because instance(), setInstance() and dispose() all replace or empty the
// pointer in place.
std::shared_ptr<PresenceAdapter>& slot()
{
    static std::shared_ptr<PresenceAdapter> adapter;
    return adapter;
}

// The preference store behind presence's few stored texts.
class PrefsPresenceStore : public PresenceStore
{
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override
    {
        if (!Prefs::isOpen())
            co_await Prefs::init();
        co_return Prefs::getString(key);
    }
    QCoro::Task<void> write(const QString& key, const QString& value) override
    {
        std::optional<QString> stored = value;
        co_await Prefs::setString(key, stored);
    }
};

// Holds a raw pointer because the client is released through deleteLater(), which leaves the
// deletion to the event loop instead of doing it inside a call that may still be on the client's
// stack.
class RealClient : public PresenceClientHandle
{
public:
    explicit RealClient(PresenceClient::ConfigLoader loader) : client_(new PresenceClient(std::move(loader))) {}
    ~RealClient() override { client_->deleteLater(); }
    void usePageJournal(std::shared_ptr<PresencePageJournal> journal) override { client_->usePageJournal(journal); }
    void reportPage(const QString& page) override { client_->reportPage(page); }
    QCoro::Task<void> start() override { return client_->start(); }
    QCoro::Task<void> stop() override { return client_->stop(); }
    QCoro::Task<void> dispose() override { return client_->dispose(); }

private:
    PresenceClient* client_;
};

// The default trust loader. The file is read again for each configuration, so a replaced
// certificate takes effect at the next one. A file that cannot be opened throws, and that ends
// createConnectionConfig().
QCoro::Task<PresenceSecurityContext> loadPinnedTrust()
{
    const QString path = DeploySettings::require(PresenceAdapter::kCertificateSetting);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PresenceStateError(QStringLiteral("在线服务证书无法读取"));
    co_return PresenceSecurityContext::fromCertificateBytes(file.readAll());
}

QCoro::Task<PresenceDeviceInfo> readDeviceInfo()
{
    // A desktop has no maker or brand to ask; the product type and architecture stand in.
    PresenceDeviceInfo info{QString(),
                            QSysInfo::productType(),
                            QSysInfo::currentCpuArchitecture(),
                            DeviceInfo::osName(),
                            DeviceInfo::osVersion(),
                            DeviceInfo::appVersion(),
                            DeviceInfo::buildNumber()};
    co_return info;
}

// The prefix keeps an id and an equal code apart: id "7" gives "id:7", while a blank id with code
// "7" gives "code:7". With both blank the key is empty.
QString userKeyOf(const LoginModel& model)
{
    const QString id = model.UserID().trimmed();
    if (!id.isEmpty())
        return QStringLiteral("id:") + id;
    const QString code = model.UserCode().trimmed();
    if (!code.isEmpty())
        return QStringLiteral("code:") + code;
    return {};
}

QString shopNameOf(const LoginModel& model)
{
    const QString name = model.ShopName().trimmed();
    return name.isEmpty() ? model.ShopID().trimmed() : name;
}

} // namespace

PresenceAdapter::PresenceAdapter(PresenceAdapterOptions options) : options_(std::move(options))
{
    // An endpoint given in the options wins even when it is empty, and an empty one leaves
    // endpoint_ unset, which makes attach() do nothing.
    const QString setting = options_.endpoint ? *options_.endpoint : DeploySettings::value(kEndpointSetting);
    endpoint_ = parseEndpoint(setting);
    if (!options_.clientFactory)
        options_.clientFactory = [](PresenceClient::ConfigLoader loader) -> std::unique_ptr<PresenceClientHandle> {
            return std::make_unique<RealClient>(std::move(loader));
        };
    if (!options_.trustLoader)
        options_.trustLoader = loadPinnedTrust;
    if (!options_.deviceInfoLoader)
        options_.deviceInfoLoader = readDeviceInfo;
    if (!options_.store)
        options_.store = std::make_shared<PrefsPresenceStore>();
    if (!options_.newUuid)
        options_.newUuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    // These are built after the defaults are filled in, since they take the store and the UUID
    // source. Shared ownership lets a coroutine hold one of them across a wait.
    journal_ = std::make_shared<PresencePageJournal>(options_.clock);
    outbox_ = std::make_shared<PresenceOutbox>(journal_, options_.store);
    installationId_ = std::make_shared<PresenceInstallationId>(options_.store, options_.newUuid);
}

// The connection's context object is the session, not this adapter, so Qt would not break it by
// itself and the lambda would keep a dangling this.
PresenceAdapter::~PresenceAdapter()
{
    QObject::disconnect(sessionConnection_);
}

PresenceAdapter& PresenceAdapter::instance()
{
    // Also creates a fresh adapter after dispose() has emptied the slot; that one needs its own
    // attach().
    if (!slot())
        slot() = std::make_shared<PresenceAdapter>();
    return *slot();
}

void PresenceAdapter::setInstance(std::shared_ptr<PresenceAdapter> adapter)
{
    slot() = std::move(adapter);
}

std::optional<QUrl> PresenceAdapter::parseEndpoint(const QString& setting)
{
    // Surrounding spaces are rejected rather than trimmed, so the setting must be exact.
    if (setting.isEmpty() || setting.trimmed() != setting)
        return std::nullopt;
    const QUrl url(setting, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("wss") || url.host().isEmpty() || url.path() != kEndpointPath
        || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    try {
        // Applies the connection's own URI check early. A refusal becomes nullopt, so a bad
        // setting turns presence off instead of throwing out of the constructor.
        PresenceConnectionConfig::validateUri(url);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return url;
}

AppLifecycleState PresenceAdapter::lifecycleOf(int qtApplicationState)
{
    switch (qtApplicationState) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    default:
        return AppLifecycleState::detached;
    }
}

PresenceAdapter::Identity PresenceAdapter::identityOf(const std::optional<LoginModel>& model,
                                                      const std::optional<QString>& session)
{
    Identity id;
    if (!model)
        return id;
    id.model = model;
    id.companyId = model->CompanyID().trimmed();
    id.shopId = model->ShopID().trimmed();
    id.shopName = shopNameOf(*model);
    // The separator keeps neighbouring fields apart: "1" with "23" and "12" with "3" would
    // otherwise both join to "123".
    const QChar nul(u'\0');
    id.key = model->CompanyID() + nul + model->UserID() + nul + model->UserCode() + nul + model->UserName() + nul
        + model->CompanyName();
    id.loginSessionId = session.value_or(QString());
    return id;
}

void PresenceAdapter::attach()
{
    if (disposed_ || !endpoint_)
        return;
    if (!attached_) {
        attached_ = true;
        // The destructor disconnects, so the adapter outlives this connection.
        sessionConnection_ =
            QObject::connect(&Session::instance(), &Session::changed, &Session::instance(), [this] { reconcile(); });
    }
    // Must come before reconcile(), which starts a client only when foreground_ is set. Both run
    // on repeated calls too, while the signal is connected once.
    setForeground(true);
    reconcile();
}

// Only resumed and detached matter. Inactive, hidden and paused return early, so a minimised or
// unfocused window keeps its connection.
void PresenceAdapter::handleLifecycle(AppLifecycleState state)
{
    if (disposed_ || !endpoint_ || !attached_)
        return;
    if (state == AppLifecycleState::resumed)
        setForeground(true);
    else if (state == AppLifecycleState::detached)
        setForeground(false);
    else
        return;
    reconcile();
}

void PresenceAdapter::reportPage(const QString& page)
{
    if (disposed_ || !PresenceProtocol::isPageId(page))
        return;
    // Remembered even without a login or a client, so that startClient() can hand the page to the
    // next client.
    lastPage_ = page;
    const Session& session = Session::instance();
    if (session.loginModel()) {
        journal_->beginSession(session.loginSessionId().value_or(QString()));
        journal_->record(page);
    }
    if (client_)
        client_->reportPage(page);
}

// Leaves identity_, foreground_ and attached_ as they are, so a later reconcile() starts a client
// again if the conditions still hold.
void PresenceAdapter::stop()
{
    if (!disposed_)
        stopClient();
}

// Leaving the foreground stops the client at once; entering it only sets the flag, and the caller
// must follow with reconcile().
void PresenceAdapter::setForeground(bool foreground)
{
    if (foreground == foreground_)
        return;
    foreground_ = foreground;
    if (!foreground)
        stopClient();
}

void PresenceAdapter::reconcile()
{
    if (disposed_ || !endpoint_ || !attached_)
        return;
    const Session& session = Session::instance();
    if (!session.loginModel()) {
        if (identity_.model || !identity_.key.isEmpty() || running_ || client_)
            stopClient();
        identity_ = Identity{};
        return;
    }
    const Identity now = identityOf(session.loginModel(), session.loginSessionId());
    // The model's values are compared by object as well as by content, so a replaced login model
    // restarts the client even when its fields are equal.
    const bool changed = !identity_.model || !identity_.model->values().isSameObject(now.model->values())
        || identity_.key != now.key || identity_.loginSessionId != now.loginSessionId
        || identity_.companyId != now.companyId || identity_.shopId != now.shopId || identity_.shopName != now.shopName;
    if (changed) {
        stopClient();
        // A change of shop within one login session restarts the client but does not begin a new
        // journal session.
        if (!identity_.model || identity_.loginSessionId != now.loginSessionId)
            journal_->beginSession(now.loginSessionId);
        identity_ = now;
    }
    // A login with company "5" and no shop yet has no client; the session change that brings a
    // shop leads back here and starts one.
    if (foreground_ && !identity_.companyId.isEmpty() && !identity_.shopId.isEmpty()) {
        if (!running_)
            startClient();
    } else if (running_) {
        stopClient();
    }
}

void PresenceAdapter::startClient()
{
    if (disposed_ || !foreground_ || !attached_ || !identity_.model || identity_.companyId.isEmpty()
        || identity_.shopId.isEmpty() || running_)
        return;
    // If generation_ was 4, this client's loader carries 5. A later stop raises the counter to 6,
    // and the loader's next check fails.
    const quint64 generation = ++generation_;
    // Set before start(), because isCurrentConnection() demands it and the loader may be called
    // while start() is still running.
    running_ = true;
    try {
        // The loader belongs to a client that can outlive the adapter while it shuts down, so it
        // tests this before touching any member.
        std::weak_ptr<bool> alive = alive_;
        client_ = options_.clientFactory([this, alive, generation]() -> QCoro::Task<PresenceConnectionConfig> {
            if (alive.expired())
                throw PresenceStateError(kContextChanged);
            return createConnectionConfig(generation);
        });
        client_->usePageJournal(journal_);
        if (!lastPage_.isEmpty())
            client_->reportPage(lastPage_);
        client_->start();
    } catch (...) {
        // Clears running_ and drops the half-prepared client, so the next reconcile() can try
        // again.
        stopClient();
    }
}

void PresenceAdapter::stopClient()
{
    ++generation_;
    running_ = false;
    // client_ is empty from here on, so a new client can start while the old one is still shutting
    // down.
    std::unique_ptr<PresenceClientHandle> client = std::move(client_);
    if (!client)
        return;
    PresenceCompletion<> done;
    pendingDisposals_.push_back(done);
    // The client stays alive inside the task until it has stopped and been disposed.
    [](std::unique_ptr<PresenceClientHandle> c, PresenceCompletion<> finished) -> QCoro::Task<void> {
        // Stop and dispose are guarded separately: a failed stop must not skip dispose, and
        // finished must complete either way or dispose() would wait forever. The client and the
        // completion are passed as parameters because those live in the coroutine frame, while
        // captures would vanish with the temporary lambda.
        try {
            co_await c->stop();
        } catch (...) {}
        try {
            co_await c->dispose();
        } catch (...) {}
        finished.complete();
    }(std::move(client), done);
    // Drops finished entries so the list does not grow with every restart.
    std::erase_if(pendingDisposals_, [](const PresenceCompletion<>& c) { return c.isDone(); });
}

// Compares three views of the login: the one the attempt began with, the one reconcile() stored
// and the one the session holds now. They must agree, since the session can move on while the
// attempt is waiting.
bool PresenceAdapter::isCurrentConnection(quint64 generation, const Identity& begun) const
{
    if (disposed_ || !attached_ || !foreground_ || !running_ || generation != generation_ || !begun.model)
        return false;
    const Session& session = Session::instance();
    const auto& model = session.loginModel();
    if (!model || !identity_.model || !model->values().isSameObject(begun.model->values())
        || !identity_.model->values().isSameObject(begun.model->values()))
        return false;
    const Identity fresh = identityOf(model, session.loginSessionId());
    return fresh.key == identity_.key && fresh.loginSessionId == begun.loginSessionId
        && begun.loginSessionId == identity_.loginSessionId && !begun.companyId.isEmpty()
        && begun.companyId == fresh.companyId && begun.companyId == identity_.companyId && !begun.shopId.isEmpty()
        && begun.shopId == fresh.shopId && begun.shopId == identity_.shopId && begun.shopName == fresh.shopName
        && begun.shopName == identity_.shopName;
}

QCoro::Task<PresenceConnectionConfig> PresenceAdapter::createConnectionConfig(quint64 generation)
{
    std::weak_ptr<bool> alive = alive_;
    const Session& session = Session::instance();
    const Identity begun = identityOf(session.loginModel(), session.loginSessionId());
    const auto check = [this, alive, generation, &begun] {
        // The order matters: isCurrentConnection() reads members, so alive is tested first.
        if (alive.expired() || !isCurrentConnection(generation, begun))
            throw PresenceStateError(kContextChanged);
    };
    check();
    // The local copy keeps the outbox alive while it loads, even if the adapter goes away
    // meanwhile.
    std::shared_ptr<PresenceOutbox> outbox = outbox_;
    co_await outbox->load();
    std::shared_ptr<PresenceInstallationId> ids = installationId_;
    const QString installationId = co_await ids->get();
    check();
    auto loadTrust = options_.trustLoader;
    const PresenceSecurityContext trust = co_await loadTrust();
    check();
    PresenceDeviceInfo device;
    try {
        auto loadDevice = options_.deviceInfoLoader;
        device = co_await loadDevice();
    } catch (...) {
        // Device details are optional: a failed loader yields an empty record, whereas a failed
        // trust loader ends the attempt.
        device = PresenceDeviceInfo{};
    }
    check();
    const PresenceRegistration registration = registrationFor(begun, *begun.model, installationId, device);
    co_return PresenceConnectionConfig(*endpoint_, trust, registration);
}

// The ids come trimmed, but the user and organization names are passed on as the model has them.
PresenceRegistration PresenceAdapter::registrationFor(const Identity& identity, const LoginModel& model,
                                                      const QString& installationId, const PresenceDeviceInfo& device)
{
    PresenceRegistration r;
    r.product = PresenceProtocol::kProduct;
    r.installationId = installationId;
    r.organizationId = identity.companyId;
    r.shopId = identity.shopId;
    r.shopName = identity.shopName;
    r.userKey = userKeyOf(model);
    r.userId = model.UserID().trimmed();
    r.userCode = model.UserCode().trimmed();
    r.userName = model.UserName();
    r.organizationName = model.CompanyName();
    r.loginSessionId = identity.loginSessionId;
    r.deviceInfo = device;
    // Display texts are cut to what the wire takes, so a long name cannot fail every attempt.
    return r.fittedToWire();
}

// A second call returns at once, without waiting for the first to finish.
QCoro::Task<void> PresenceAdapter::dispose()
{
    if (disposed_)
        co_return;
    // Resetting the slot could release the last reference while this coroutine still needs its
    // members; keep holds the adapter until the end. An adapter that is not in the slot must be
    // kept alive by its caller.
    std::shared_ptr<PresenceAdapter> keep = slot().get() == this ? slot() : nullptr;
    disposed_ = true;
    if (slot().get() == this)
        slot().reset();
    QObject::disconnect(sessionConnection_);
    stopClient();
    // Clients stopped earlier may still be shutting down, so they are waited for along with the
    // current one before the outbox closes.
    const std::vector<PresenceCompletion<>> pending = pendingDisposals_;
    for (const PresenceCompletion<>& c : pending)
        co_await c.outcome();
    std::shared_ptr<PresenceOutbox> outbox = outbox_;
    try {
        co_await outbox->close();
    } catch (...) {}
    journal_->setChangeCallback({});
}
