#pragma once

// The group-SMS service's answers, each read into a record that never changes afterwards. The
// readers are lenient: a missing key, a null, a number sent as text or a truth value sent as a
// number falls back to the field's fixed default. The defaults of the template list (10 saved
// templates, 5 materials, the window 08:00 to 19:50, 500 characters and the ending "拒收请回复R")
// apply whenever the server omits a value.

#include "core/model/json.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace SmsGroupRead {
JsonMap map(const Json& value);
// Rule A: null gives ""; anything else its text form (a truth value "true" or "false").
QString textA(const Json& value);
// Rule B: null, a map or a list give ""; anything else its text form.
QString textB(const Json& value);
qint64 whole(const Json& value, qint64 fallback = 0);
// True only for true, the text "true" or the number 1.
bool truth(const Json& value);
QStringList texts(const Json& value);
// The answer's data, its "Result" member, as a map.
JsonMap result(const Json& data);
} // namespace SmsGroupRead

struct SmsGroupRules
{
    qint64 maxLength = 500;
    QString suffixText = QStringLiteral("拒收请回复R");
    QStringList forbiddenRules;
    static SmsGroupRules fromJson(const Json& value);
};

struct SmsGroupTemplate
{
    QString id;
    QString signId;
    QString signName;
    QString content;
    QString preview;
    QString status;
    QString statusText;
    std::optional<QString> auditReason;
    QStringList materialIds;
    qint64 charCount = 0;
    qint64 segments = 0;
    bool canSend = false;
    bool canDelete = false;
    static SmsGroupTemplate fromJson(const Json& value);
};

// "000005H"
struct SmsGroupTemplateList
{
    QList<SmsGroupTemplate> templates;
    qint64 savedCount = 0;
    qint64 maxCount = 10;
    qint64 materialMax = 5;
    SmsGroupRules rules;
    QString consentTextVer;
    QString submitStart = QStringLiteral("08:00");
    QString submitEnd = QStringLiteral("19:50");
    std::optional<QString> activeSignId;
    std::optional<QString> activeSignName;

    bool hasActiveSign() const { return activeSignId && !activeSignId->isEmpty(); }
    static SmsGroupTemplateList fromJson(const Json& data);
};

// "000005I"
struct SmsGroupPrecheck
{
    static inline const QStringList kExcludeReasons = {QStringLiteral("NO_MOBILE"), QStringLiteral("INVALID_MOBILE"),
                                                       QStringLiteral("DUPLICATE_MOBILE"),
                                                       QStringLiteral("UNSUBSCRIBED"), QStringLiteral("FREQ_LIMIT")};

    QString batchId;
    QString token;
    QString expireTime;
    qint64 candidateCount = 0;
    qint64 recipientCount = 0;
    QList<std::pair<QString, qint64>> excluded; // the five reasons, in their order
    QString preview;
    qint64 charCount = 0;
    qint64 segments = 0;
    qint64 totalSegments = 0;
    qint64 balance = 0;
    bool affordable = false;
    QString submitDeadline;
    QString serverTime;
    QStringList urgencyWordHits;

    qint64 excludedTotal() const;
    bool nearDeadline() const;
    static SmsGroupPrecheck fromJson(const Json& data);
};

// "000005J"
struct SmsGroupConfirmResult
{
    QString batchId;
    QString status;
    QString statusText;
    qint64 recipientCount = 0;
    bool replayed = false;
    static SmsGroupConfirmResult fromJson(const Json& data);
};
Q_DECLARE_METATYPE(SmsGroupConfirmResult)

struct SmsGroupBatch
{
    QString id;
    QString createTime;
    QString status;
    QString statusText;
    QString confirmMode;
    QString preview;
    QString content;
    qint64 recipientCount = 0;
    qint64 totalSegments = 0;
    qint64 submittedCount = 0;
    qint64 successCount = 0;
    qint64 failedCount = 0;
    qint64 refundedSegments = 0;
    QString confirmTime;
    QString releaseTime;
    QString creatorName;
    QString consentUserName;
    QString consentTime;
    QString stopReason;
    QList<std::pair<QString, qint64>> excluded;

    bool canCancel() const { return status == u"WAIT_TEMPLATE"; }
    qint64 refundTarget() const;
    bool refunding() const;
    bool continuesNextDay(const QDateTime& now, const QString& windowStart, const QString& windowEnd) const;
    static SmsGroupBatch fromJson(const Json& value);
};

// "000005K"
struct SmsGroupBatchPage
{
    qint64 page = 1;
    qint64 total = 0;
    qint64 totalPages = 0;
    QList<SmsGroupBatch> items;
    bool hasMore() const { return !items.isEmpty() && page < totalPages; }
    static SmsGroupBatchPage fromJson(const Json& data);
};

struct SmsGroupBatchItem
{
    qint64 seq = 0;
    QString mobile;
    QString status;
    QString statusText;
    bool refunded = false;
    QString failReason;
    static SmsGroupBatchItem fromJson(const Json& value);
};

// "000005L"
struct SmsGroupBatchDetail
{
    SmsGroupBatch batch;
    qint64 page = 1;
    qint64 total = 0;
    qint64 totalPages = 0;
    QList<SmsGroupBatchItem> items;
    bool hasMore() const { return !items.isEmpty() && page < totalPages; }
    static SmsGroupBatchDetail fromJson(const Json& data);
};

// "000005M"
struct SmsGroupCancelResult
{
    qint64 refundSegments = 0;
    static SmsGroupCancelResult fromJson(const Json& data);
};

struct SmsGroupMaterial
{
    QString id;
    QString name;
    QString fileName;
    qint64 fileSize = 0;
    QString status;
    bool selectable() const { return status == u"UPLOADED"; }
    bool isExpired() const { return status == u"EXPIRED"; }
    static SmsGroupMaterial fromJson(const Json& value);
};

// "000005P" LIST
struct SmsGroupMaterialPage
{
    QList<SmsGroupMaterial> items;
    static SmsGroupMaterialPage fromJson(const Json& data);
};

// "000005P" GET_UPLOAD_CONFIG
struct SmsGroupUploadConfig
{
    QString status;
    QString host;
    QString policy;
    QString signature;
    QString accessKeyId;
    QString objectKey;
    static SmsGroupUploadConfig fromJson(const Json& data);
};

struct SmsGroupUnsub
{
    QString id;
    QString mobile;
    QString source;
    QString sourceText;
    QString remark;
    QString createTime;
    static SmsGroupUnsub fromJson(const Json& value);
};

// "000005N" LIST
struct SmsGroupUnsubPage
{
    qint64 page = 1;
    qint64 total = 0;
    qint64 totalPages = 0;
    QList<SmsGroupUnsub> items;
    bool hasMore() const { return !items.isEmpty() && page < totalPages; }
    static SmsGroupUnsubPage fromJson(const Json& data);
};

enum class SmsGroupUnsubIssue { mobileInvalid, remarkTooLong };

// The minute of day of the time that ends a text ("18:30", "2024-05-01 18:30:00"); none without one.
std::optional<int> minutesOfDay(const QString& text);
// Without blanks and "-", then one leading "+86": a mainland mobile number, or none.
std::optional<QString> normalizeUnsubMobile(const QString& mobile);
std::optional<SmsGroupUnsubIssue> validateUnsub(const QString& mobile, const QString& remark);
