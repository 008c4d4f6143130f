#pragma once

// Group SMS: marketing campaigns written from templates whose content is checked while typing,
// with proofs of the members' consent uploaded to object storage, sent in batches after a
// pre-check and a confirmation, and the unsubscribe list. This unit is the area's requests: the
// gateway to the SMS service ("000005H" to "000005P"), parameters in the service's order, each
// answer read into its record.

#include "core/model/json.h"
#include "features/sms_group/sms_group_records.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

enum class SmsGroupMode { now, presubmit };
enum class SmsGroupSelectMode { all, picked };
QString smsGroupWireValue(SmsGroupMode mode);
QString smsGroupWireValue(SmsGroupSelectMode mode);

struct SmsGroupPrecheckRequest
{
    QString templateId;
    SmsGroupMode mode = SmsGroupMode::now;
    SmsGroupSelectMode selectMode = SmsGroupSelectMode::all;
    std::optional<QString> shopId;
    QStringList memberIds;
};

// The optional parts of a template change; an absent one is not sent.
struct SmsGroupTemplateChange
{
    std::optional<QString> content;
    std::optional<QString> signId;
    std::optional<QStringList> materialIds;
};

// ["a","b"] with every double quote taken out of each identifier, and the rest escaped as JSON
// does, so no identifier can break the list apart; [] when empty.
QString smsGroupIdList(const QStringList& ids);

class SmsGroupGateway
{
public:
    virtual ~SmsGroupGateway() = default;

    virtual QCoro::Task<SmsGroupTemplateList> listTemplates() = 0;
    virtual QCoro::Task<void> maintainTemplate(QString action, QString templateId, SmsGroupTemplateChange change) = 0;
    virtual QCoro::Task<SmsGroupMaterialPage> listMaterials() = 0;
    virtual QCoro::Task<void> deleteMaterial(QString materialId) = 0;
    virtual QCoro::Task<QString> requestUploadConfig(QString fileExt, QString fileName, qint64 fileSize,
                                                     QString name) = 0;
    virtual QCoro::Task<SmsGroupUploadConfig> getUploadConfig(QString materialId) = 0;
    virtual QCoro::Task<void> registerMaterial(QString declaredHash, QString fileKey, QString materialId) = 0;
    virtual QCoro::Task<SmsGroupPrecheck> precheck(SmsGroupPrecheckRequest request) = 0;
    virtual QCoro::Task<SmsGroupConfirmResult> confirm(QString batchId, QString consentTextVer, qint64 expectedSegments,
                                                       SmsGroupMode mode, QString token) = 0;
    virtual QCoro::Task<SmsGroupBatchPage> listBatches(JsonMap query, int page) = 0;
    virtual QCoro::Task<SmsGroupBatchDetail> getBatch(QString batchId, int page = 1) = 0;
    virtual QCoro::Task<SmsGroupCancelResult> cancelBatch(QString batchId) = 0;
    virtual QCoro::Task<SmsGroupUnsubPage> listUnsubs(int page) = 0;
    virtual QCoro::Task<bool> addUnsub(QString mobile, QString remark) = 0;
};

// Every operation is one signed call; a refusal arrives as SmsSignException with the service's
// code, a transport failure with an empty one. Keeps no state.
class SmsGroupApi : public SmsGroupGateway
{
public:
    static inline const QString kTemplatesCode = QStringLiteral("000005H");
    static inline const QString kPrecheckCode = QStringLiteral("000005I");
    static inline const QString kConfirmCode = QStringLiteral("000005J");
    static inline const QString kBatchesCode = QStringLiteral("000005K");
    static inline const QString kBatchCode = QStringLiteral("000005L");
    static inline const QString kCancelCode = QStringLiteral("000005M");
    static inline const QString kUnsubCode = QStringLiteral("000005N");
    static inline const QString kTemplateCode = QStringLiteral("000005O");
    static inline const QString kMaterialCode = QStringLiteral("000005P");

    QCoro::Task<SmsGroupTemplateList> listTemplates() override;
    QCoro::Task<void> maintainTemplate(QString action, QString templateId, SmsGroupTemplateChange change) override;
    QCoro::Task<SmsGroupMaterialPage> listMaterials() override;
    QCoro::Task<void> deleteMaterial(QString materialId) override;
    QCoro::Task<QString> requestUploadConfig(QString fileExt, QString fileName, qint64 fileSize, QString name) override;
    QCoro::Task<SmsGroupUploadConfig> getUploadConfig(QString materialId) override;
    QCoro::Task<void> registerMaterial(QString declaredHash, QString fileKey, QString materialId) override;
    QCoro::Task<SmsGroupPrecheck> precheck(SmsGroupPrecheckRequest request) override;
    QCoro::Task<SmsGroupConfirmResult> confirm(QString batchId, QString consentTextVer, qint64 expectedSegments,
                                               SmsGroupMode mode, QString token) override;
    QCoro::Task<SmsGroupBatchPage> listBatches(JsonMap query, int page) override;
    QCoro::Task<SmsGroupBatchDetail> getBatch(QString batchId, int page = 1) override;
    QCoro::Task<SmsGroupCancelResult> cancelBatch(QString batchId) override;
    QCoro::Task<SmsGroupUnsubPage> listUnsubs(int page) override;
    QCoro::Task<bool> addUnsub(QString mobile, QString remark) override;

    // The parameters of each call, in the service's order (tested as tables).
    static JsonMap maintainParams(const QString& action, const QString& templateId,
                                  const SmsGroupTemplateChange& change);
    static JsonMap precheckParams(const SmsGroupPrecheckRequest& request);
    static JsonMap uploadRequestParams(const QString& fileExt, const QString& fileName, qint64 fileSize,
                                       const QString& name);
};

// True for a refusal with the code "SMS_DATABASE_ERROR".
bool isSmsDatabaseError(const std::exception_ptr& error);

// The pause between retries. Tests put their own wait in place (nothing set: a timer).
QCoro::Task<void> smsGroupDelay(int ms);
void setSmsGroupDelay(std::function<QCoro::Task<void>(int ms)> wait);

// Runs the action; on a database refusal tries again up to three times, 2.5 s apart, while
// mayRetry still holds; any other failure, or the fourth, is rethrown. The wait is injectable.

template <typename T>
QCoro::Task<T> retryOnDatabaseError(std::function<QCoro::Task<T>()> action, std::function<bool()> mayRetry,
                                    std::function<void(int)> onRetry = {},
                                    std::function<QCoro::Task<void>(int ms)> wait = {})
{
    constexpr int kRetries = 3;
    constexpr int kPauseMs = 2500;
    int retries = 0;
    for (;;) {
        std::exception_ptr failure;
        try {
            QCoro::Task<T> attempt = action();
            co_return co_await std::move(attempt);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!isSmsDatabaseError(failure) || retries >= kRetries || !mayRetry())
            std::rethrow_exception(failure);
        ++retries;
        if (onRetry)
            onRetry(retries);
        QCoro::Task<void> pause = wait ? wait(kPauseMs) : smsGroupDelay(kPauseMs);
        co_await std::move(pause);
        if (!mayRetry())
            std::rethrow_exception(failure);
    }
}
