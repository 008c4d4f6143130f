#pragma once

// SMS send records: every message the SMS service sent for the shop (campaign and notice
// messages), filtered by date range, status, mobile number and kind, 20 a page, with a detail
// dialog that leads to a campaign's batch. This unit is the area's requests: the query, the
// records, their texts and the "000005G" gateway.

#include "core/model/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class S;

struct SmsRecordQuery
{
    QDate begin;
    QDate end;
    QString status;
    QString mobile;
    QString kind;

    static constexpr int kPageSize = 20;
    static constexpr int kMaxDays = 93;

    // The last seven days up to today's date.
    static SmsRecordQuery initial(const QDateTime& now);
    // Calendar days from begin to end, both included.
    qint64 days() const;
    bool rangeTooLarge() const { return days() > kMaxDays; }
    // "PN", "PageSize", "BeginDate", "EndDate", then "Status", "Mobile", "Kind" when not empty.
    JsonMap toParams(int page) const;
    // The first day the range picker offers: the same month and day two years back (29 February
    // gives 28 February).
    static QDate firstSelectable(const QDate& today);
    bool operator==(const SmsRecordQuery&) const = default;
};

struct SmsRecord
{
    QString id, sendTime, mobile, mobileName, content, sign;
    qint64 segments = 0;
    QString status, statusText, failReason, errCode;
    bool refunded = false;
    QString refundTime, deliverTime, kind, batchId;

    bool isGroup() const { return kind == u"GROUP"; }
    static SmsRecord fromJson(const Json& value);
};

struct SmsRecordPage
{
    qint64 page = 1;
    qint64 total = 0;
    qint64 totalPages = 0;
    QList<SmsRecord> items;

    bool hasMore() const { return !items.isEmpty() && page < totalPages; }
    static SmsRecordPage fromJson(const Json& value);
};

// Empty, or 4 to 20 digits after trimming.
bool smsRecordMobileValid(const QString& text);

namespace SmsRecordTexts {
// The server's status text; a campaign message waiting for its template reads the local text.
QString recordStatus(const S& s, const SmsRecord& record);
// The server's reason, else for a campaign message the known error code's text, else "".
QString recordFailReason(const S& s, const SmsRecord& record);
} // namespace SmsRecordTexts

class SmsRecordsGateway
{
public:
    virtual ~SmsRecordsGateway() = default;
    virtual QCoro::Task<SmsRecordPage> list(SmsRecordQuery query, int page) = 0;
};

class SmsRecordsApi : public SmsRecordsGateway
{
public:
    static inline const QString kListCode = QStringLiteral("000005G");
    // Refusals come back as SmsSignException; an answer without a "Result" map as invalidResponse.
    QCoro::Task<SmsRecordPage> list(SmsRecordQuery query, int page) override;
};
