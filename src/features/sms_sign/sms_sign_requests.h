#pragma once

// SMS signatures and records: the shop's own SMS signature application at the SMS service (its
// overview, detail, draft, phone code, submission and cancellation through signed calls, and the
// qualification session's JSON endpoint for the company details and material files), the
// service's errors, rules and validators, the object-storage upload and the texts of it all.
// This unit is the area's requests: the signature gateway and its one implementation.

#include "core/model/json.h"
#include "features/sms_sign/sms_sign_models.h"

#include <QString>
#include <qcoro/qcorotask.h>

class SmsSignGateway
{
public:
    virtual ~SmsSignGateway() = default;

    virtual QCoro::Task<SmsSignOverview> overview() = 0;
    virtual QCoro::Task<SmsSignDetail> detail() = 0;
    virtual QCoro::Task<SmsDraftResult> saveDraft(QString applyId, qint64 expectedVersion, QString idempotencyKey,
                                                  QString signName, QString usageScene) = 0;
    virtual QCoro::Task<void> saveSnapshot(QString capability, JsonMap snapshot) = 0;
    virtual QCoro::Task<void> requestUploadConfig(QString capability, QString fileExtension, QString slotCode) = 0;
    virtual QCoro::Task<SmsUploadConfig> readUploadConfig(QString capability, QString slotCode) = 0;
    virtual QCoro::Task<void> registerMaterial(QString capability, QString declaredHash, QString fileKey,
                                               QString slotCode) = 0;
    virtual QCoro::Task<QString> requestPhoneCode(QString applyId, qint64 expectedVersion, QString idempotencyKey) = 0;
    virtual QCoro::Task<QString> submit(QString applyId, qint64 expectedVersion, QString idempotencyKey,
                                        QString termsVersion, QString adminCode) = 0;
    virtual QCoro::Task<void> cancel(QString applyId, qint64 expectedVersion, QString idempotencyKey) = 0;
};

// Talks to the service at its https base address (the SMS server setting unless one is given);
// refuses any other before sending. Keeps no other state.
class SmsSignApi : public SmsSignGateway
{
public:
    static inline const QString kOverviewCode = QStringLiteral("000005A");
    static inline const QString kDetailCode = QStringLiteral("000005B");
    static inline const QString kPhoneCodeCode = QStringLiteral("000005C");
    static inline const QString kSaveDraftCode = QStringLiteral("000005D");
    static inline const QString kSubmitCode = QStringLiteral("000005E");
    static inline const QString kCancelCode = QStringLiteral("000005F");
    static inline const QString kSessionPath = QStringLiteral("/sms/qualification/session");
    static inline const QByteArray kCapabilityHeader = QByteArrayLiteral("X-Sms-Qualification-Capability");

    SmsSignApi();
    explicit SmsSignApi(QString baseUrl);
    const QString& baseUrl() const { return baseUrl_; }

    QCoro::Task<SmsSignOverview> overview() override;
    QCoro::Task<SmsSignDetail> detail() override;
    QCoro::Task<SmsDraftResult> saveDraft(QString applyId, qint64 expectedVersion, QString idempotencyKey,
                                          QString signName, QString usageScene) override;
    QCoro::Task<void> saveSnapshot(QString capability, JsonMap snapshot) override;
    QCoro::Task<void> requestUploadConfig(QString capability, QString fileExtension, QString slotCode) override;
    QCoro::Task<SmsUploadConfig> readUploadConfig(QString capability, QString slotCode) override;
    QCoro::Task<void> registerMaterial(QString capability, QString declaredHash, QString fileKey,
                                       QString slotCode) override;
    QCoro::Task<QString> requestPhoneCode(QString applyId, qint64 expectedVersion, QString idempotencyKey) override;
    QCoro::Task<QString> submit(QString applyId, qint64 expectedVersion, QString idempotencyKey, QString termsVersion,
                                QString adminCode) override;
    QCoro::Task<void> cancel(QString applyId, qint64 expectedVersion, QString idempotencyKey) override;

    // The parameters each signed call sends, in the server's order (tested as tables).
    static JsonMap saveDraftParams(const QString& applyId, qint64 expectedVersion, const QString& idempotencyKey,
                                   const QString& signName, const QString& usageScene);
    static JsonMap submitParams(const QString& applyId, qint64 expectedVersion, const QString& idempotencyKey,
                                const QString& termsVersion, const QString& adminCode);

private:
    void requireHttps() const;
    QCoro::Task<Json> scriptRaw(QString code, JsonMap params) const;
    QCoro::Task<JsonMap> script(QString code, JsonMap params) const;
    QCoro::Task<JsonMap> session(QByteArray method, QString capability, std::optional<JsonMap> body,
                                 QList<std::pair<QString, QString>> query) const;

    QString baseUrl_;
};
