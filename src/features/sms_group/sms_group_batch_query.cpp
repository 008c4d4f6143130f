/*
 * Holds the filter of the batch list, a span of days and a status, and turns it into request
 * parameters. It also keeps the replaceable clock that the batch pages read.
 */
#include "features/sms_group/sms_group_batch_query.h"

#include "core/pay/pay_biz_order.h"

using namespace Qt::StringLiterals;

namespace {
std::function<QDateTime()>& clockSeam()
{
    static std::function<QDateTime()> c;
    return c;
}
} // namespace

QDateTime SmsGroupBatchQuery::now()
{
    // An empty clock means the system's time.
    return clockSeam() ? clockSeam()() : QDateTime::currentDateTime();
}

void SmsGroupBatchQuery::setClock(std::function<QDateTime()> c)
{
    clockSeam() = std::move(c);
}

SmsGroupBatchQuery SmsGroupBatchQuery::initial(const QDateTime& now)
{
    SmsGroupBatchQuery q;
    q.today = now.date();
    // Both ends count: from the 4th to the 10th is 6 days apart, and days() gives 7.
    q.start = q.today.addDays(-6);
    return q;
}

SmsGroupBatchQuery SmsGroupBatchQuery::copyWith(std::optional<QDate> newStart, std::optional<QDate> newToday,
                                                std::optional<QString> newStatus) const
{
    SmsGroupBatchQuery q = *this;
    if (newStart)
        q.start = *newStart;
    if (newToday)
        q.today = *newToday;
    // An empty text given here clears the status filter; no value keeps it.
    if (newStatus)
        q.status = *newStatus;
    q.pageSize = 20;
    return q;
}

qint64 SmsGroupBatchQuery::days() const
{
    if (!start.isValid() || !today.isValid())
        return 0;
    return start.daysTo(today) + 1;
}

JsonMap SmsGroupBatchQuery::toParams(int page) const
{
    JsonMap p;
    p.insert(u"PN"_s, QString::number(page));
    p.insert(u"PageSize"_s, QString::number(pageSize));
    p.insert(u"BeginDate"_s, PayBizOrder::dateText(start));
    p.insert(u"EndDate"_s, PayBizOrder::dateText(today));
    // Without a status the key is left out.
    if (!status.isEmpty())
        p.insert(u"Status"_s, status);
    return p;
}
