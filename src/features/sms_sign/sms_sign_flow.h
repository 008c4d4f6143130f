#pragma once

// The signature application flow, and the object-storage upload of SMS material files: one POST
// policy form per file to the host the service named (vetted by SmsOssHostPolicy before the
// call), with the credentials it issued.

#include "features/sms_sign/sms_sign_form.h"
#include "features/sms_sign/sms_sign_models.h"
#include "features/sms_sign/sms_sign_requests.h"

#include "core/net/net_reply.h"
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class SmsOssUploader
{
public:
    using Progress = std::function<void(double fraction)>;
    virtual ~SmsOssUploader() = default;
    // Completes when the file is stored; raises SmsClientException uploadFailed otherwise.
    virtual QCoro::Task<void> upload(QByteArray bytes, SmsUploadConfig config, QUrl address, Progress progress) = 0;
};

// Its own HTTP client: 30 s to connect, 120 s to send, 60 s to receive; redirects are not
// followed and every status is judged here (200 and 204 store the file).
class HttpSmsOssUploader : public SmsOssUploader
{
public:
    struct Limits
    {
        std::chrono::milliseconds connect{30'000};
        std::chrono::milliseconds send{120'000};
        std::chrono::milliseconds receive{60'000};
    };

    HttpSmsOssUploader();
    explicit HttpSmsOssUploader(Limits limits);
    ~HttpSmsOssUploader() override;

    // "key", "OSSAccessKeyId", "policy", "Signature", then the file part "file".
    static QList<NetFormPart> buildForm(const SmsUploadConfig& config, const QByteArray& bytes);
    // The file part's content type by the file name's extension.
    static QByteArray contentTypeOf(const QString& fileName);

    QCoro::Task<void> upload(QByteArray bytes, SmsUploadConfig config, QUrl address, Progress progress) override;

private:
    Limits limits_;
    std::unique_ptr<NetReply::Session> session_; // made with the first upload
};

// One idempotency key per operation id ("F|applyId|version", ...), kept until the operation
// succeeds or the service refuses it with a code, so a repeat after a lost answer sends the same
// key and the service applies it once.
class SmsIdempotencyKeys
{
public:
    using Generator = std::function<QString()>;
    SmsIdempotencyKeys();
    explicit SmsIdempotencyKeys(Generator generator);

    QString keyFor(const QString& operationId);
    void release(const QString& operationId);
    bool holds(const QString& operationId) const { return keys_.contains(operationId); }

private:
    Generator generator_;
    QHash<QString, QString> keys_;
};

// The local transfer phase of a material slot; the three middle phases mean a transfer runs.
enum class SmsSlotPhase { idle, preparing, uploading, registering, failed };

struct SmsSlotState
{
    QString status = QStringLiteral("REQUIRED");
    SmsSlotPhase phase = SmsSlotPhase::idle;
    double progress = 0;
    std::optional<QString> fileName;
    std::exception_ptr error;

    bool isRegistered() const { return status == u"REGISTERED"; }
    bool inTransfer() const
    {
        return phase == SmsSlotPhase::preparing || phase == SmsSlotPhase::uploading
            || phase == SmsSlotPhase::registering;
    }
};

// The six material slots, in the order they are shown.
inline const QStringList kSmsMaterialSlotCodes = {
    QStringLiteral("BUSINESS_LICENSE"),
    QStringLiteral("LEGAL_REPRESENTATIVE_ID_PORTRAIT"),
    QStringLiteral("LEGAL_REPRESENTATIVE_ID_NATIONAL_EMBLEM"),
    QStringLiteral("QUALIFICATION_ADMIN_ID_PORTRAIT"),
    QStringLiteral("QUALIFICATION_ADMIN_ID_NATIONAL_EMBLEM"),
    QStringLiteral("AUTHORIZATION_LETTER"),
};

// The controller behind the application wizard: the typed details, the six slots, the
// application's identity and version and the qualification session's capability token. It runs
// every server operation in the order the service expects: changes carry an idempotency key that
// a repeat after an undecided failure reuses, and session calls renew an expiring token first.
class SmsSignApplyFlow : public QObject
{
    Q_OBJECT
public:
    using HostResolver = std::function<std::optional<QUrl>(const QString& host)>;
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    using Clock = std::function<qint64()>; // epoch milliseconds

    static constexpr int kConfigReads = 30;
    static constexpr std::chrono::milliseconds kConfigWait{1000};
    static constexpr qint64 kCapabilityMarginMs = 30'000;

    SmsSignApplyFlow(std::optional<QString> applyId, SmsSignContract contract, std::shared_ptr<SmsSignGateway> gateway,
                     std::shared_ptr<SmsOssUploader> uploader, qint64 version, QObject* parent = nullptr);

    // Seams for the tests.
    void setHostResolver(HostResolver resolver) { hostResolver_ = std::move(resolver); }
    void setDelay(Delay delay) { delay_ = std::move(delay); }
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setKeyGenerator(SmsIdempotencyKeys::Generator generator) { keys_ = SmsIdempotencyKeys(std::move(generator)); }

    QCoro::Task<void> saveBasics();
    QCoro::Task<void> uploadMaterial(QString slotCode, QByteArray bytes, QString fileName);
    QCoro::Task<QString> requestPhoneCode();
    QCoro::Task<QString> submit(bool accepted, QString code);

    bool capabilityValid() const;
    bool allMaterialsRegistered() const;
    bool phoneCodeNotRequired() const { return phoneCodeStatus_ == u"NOT_REQUIRED"; }

    SmsSignForm& form() { return form_; }
    const SmsSignForm& form() const { return form_; }
    const QHash<QString, SmsSlotState>& materialSlots() const { return slots_; }
    SmsSlotState slot(const QString& code) const { return slots_.value(code); }
    const SmsSignContract& contract() const { return contract_; }
    const std::optional<QString>& phoneCodeStatus() const { return phoneCodeStatus_; }
    const std::optional<QString>& applyId() const { return applyId_; }
    qint64 version() const { return version_; }
    const std::optional<QString>& capability() const { return capability_; }

signals:
    void changed();

private:
    QCoro::Task<void> saveDraft();
    QCoro::Task<void> postSnapshot();
    QCoro::Task<void> renew();
    QCoro::Task<void> ensureCapability();
    QCoro::Task<SmsUploadConfig> prepareConfig(QString slotCode, QString extension);
    QCoro::Task<SmsUploadConfig> readConfig(QString slotCode);
    QCoro::Task<void> registerMaterial(QString slotCode, QString fileKey, QString hash);
    void releaseIfDecided(const QString& operationId, const std::exception_ptr& error);

    std::shared_ptr<SmsSignGateway> gateway_;
    std::shared_ptr<SmsOssUploader> uploader_;
    SmsIdempotencyKeys keys_;
    HostResolver hostResolver_;
    Delay delay_;
    Clock clock_;
    SmsSignForm form_;
    QHash<QString, SmsSlotState> slots_;
    SmsSignContract contract_;
    std::optional<QString> applyId_;
    qint64 version_ = 0;
    std::optional<QString> capability_;
    qint64 capabilityExpiresAtMillis_ = 0;
    std::optional<QString> savedSignName_;
    std::optional<QString> savedUsageScene_;
    std::optional<QString> phoneCodeStatus_;
};
