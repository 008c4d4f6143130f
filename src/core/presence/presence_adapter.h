#pragma once

#include "packages/talvo_presence/presence_client.h"
#include "packages/talvo_presence/presence_completion.h"
#include "packages/talvo_presence/presence_outbox.h"
#include "packages/talvo_presence/presence_page_journal.h"
#include "packages/talvo_presence/presence_store.h"
#include "packages/talvo_presence/presence_transport.h"
#include "packages/talvo_presence/presence_types.h"
#include "shared/models/login_model.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The application lifecycle states presence tells apart.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// What the adapter needs from a running presence connection; the real one is PresenceClient.
class PresenceClientHandle
{
public:
    virtual ~PresenceClientHandle() = default;
    virtual void usePageJournal(std::shared_ptr<talvo::PresencePageJournal> journal) = 0;
    virtual void reportPage(const QString& page) = 0;
    virtual QCoro::Task<void> start() = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> dispose() = 0;
};

struct PresenceAdapterOptions
{
    using ConfigLoader = talvo::PresenceClient::ConfigLoader;
    // The endpoint setting as read; nullopt reads the deployment setting.
    std::optional<QString> endpoint;
    std::function<std::unique_ptr<PresenceClientHandle>(ConfigLoader)> clientFactory;
    std::function<QCoro::Task<talvo::PresenceSecurityContext>()> trustLoader;
    std::function<QCoro::Task<talvo::PresenceDeviceInfo>()> deviceInfoLoader;
    std::shared_ptr<talvo::PresenceStore> store;
    std::function<QString()> newUuid;
    talvo::PresencePageJournal::Clock clock;
};

// The application's side of presence: runs one presence client exactly while a user is signed in
// to a company and shop and the application is in the foreground, builds each connection's
// registration from the session and the device, and keeps the page-visit journal and its outbox.
class PresenceAdapter
{
public:
    // Deployment settings: the wss address of the presence server and the pinned certificate file.
    static inline const QString kEndpointSetting = QStringLiteral("presenceEndpoint");
    static inline const QString kCertificateSetting = QStringLiteral("presenceCertificate");
    static inline const QString kEndpointPath = QStringLiteral("/v1/presence/device");
    static inline const QString kContextChanged = QStringLiteral("在线连接上下文已变化");

    explicit PresenceAdapter(PresenceAdapterOptions options = {});
    ~PresenceAdapter();

    // The process-wide adapter, created on first use.
    static PresenceAdapter& instance();
    // Replaces the process-wide adapter (tests); nullptr drops it so the next use makes a new one.
    static void setInstance(std::shared_ptr<PresenceAdapter> adapter);

    void attach();
    void handleLifecycle(AppLifecycleState state);
    void reportPage(const QString& page);
    void stop();
    QCoro::Task<void> dispose();

    bool isEnabled() const { return endpoint_.has_value(); }
    bool isRunning() const { return running_; }
    bool isDisposed() const { return disposed_; }
    std::shared_ptr<talvo::PresencePageJournal> journal() const { return journal_; }

    // The endpoint for a setting text, or nullopt when the text is not an acceptable address.
    static std::optional<QUrl> parseEndpoint(const QString& setting);
    static AppLifecycleState lifecycleOf(int qtApplicationState);

private:
    struct Identity
    {
        std::optional<LoginModel> model;
        QString key, loginSessionId, companyId, shopId, shopName;
    };
    static Identity identityOf(const std::optional<LoginModel>& model, const std::optional<QString>& session);
    static talvo::PresenceRegistration registrationFor(const Identity& identity, const LoginModel& model,
                                                       const QString& installationId,
                                                       const talvo::PresenceDeviceInfo& device);

    void reconcile();
    void startClient();
    void stopClient();
    void setForeground(bool foreground);
    bool isCurrentConnection(quint64 generation, const Identity& begun) const;
    QCoro::Task<talvo::PresenceConnectionConfig> createConnectionConfig(quint64 generation);

    PresenceAdapterOptions options_;
    std::optional<QUrl> endpoint_;
    std::vector<talvo::PresenceCompletion<>> pendingDisposals_;
    Identity identity_;
    bool attached_ = false;
    bool foreground_ = false;
    bool running_ = false;
    bool disposed_ = false;
    quint64 generation_ = 0;
    std::unique_ptr<PresenceClientHandle> client_;
    QString lastPage_;
    std::shared_ptr<talvo::PresencePageJournal> journal_;
    std::shared_ptr<talvo::PresenceOutbox> outbox_;
    std::shared_ptr<talvo::PresenceInstallationId> installationId_;
    QMetaObject::Connection sessionConnection_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
