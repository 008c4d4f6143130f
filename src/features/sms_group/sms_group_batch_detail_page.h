#pragma once

// One group-SMS batch: what was sent, to how many members, how far delivery has come, what was
// refunded, and its recipients 20 at a time. While it waits for its template's review it can be
// withdrawn; a withdrawal whose answer was lost is checked against the batch before it is sent
// once more.

#include "core/ui/list/paged_feed.h"
#include "core/ui/nav/app_page.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class NavScaffold;

class SmsGroupBatchDetailPage : public AppPage
{
    Q_OBJECT
public:
    // Without a gateway the page makes its own at first use.
    SmsGroupBatchDetailPage(QString batchId, std::shared_ptr<SmsGroupGateway> gateway = nullptr,
                            QString submitStart = QStringLiteral("08:00"), QString submitEnd = QStringLiteral("19:50"),
                            QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsGroupBatchDetailPage"); }

    const std::optional<SmsGroupBatch>& batch() const { return batch_; }
    const QList<SmsGroupBatchItem>& items() const { return feed_.items(); }
    bool withdrawing() const { return withdrawing_; }
    bool checking() const { return checking_; }

    QCoro::Task<void> reload();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> withdraw();

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QWidget* infoCard();
    QWidget* withdrawRow();
    QWidget* itemsCard();
    std::shared_ptr<SmsGroupGateway> gateway();
    // The batch read again before a withdrawal is sent; true when it still waits for its template.
    QCoro::Task<bool> stillWaiting();
    QCoro::Task<void> sendWithdrawal(bool mayCheck);

    QString batchId_;
    std::shared_ptr<SmsGroupGateway> gateway_;
    QString submitStart_;
    QString submitEnd_;
    std::optional<SmsGroupBatch> batch_;
    // Its reload keeps the lines shown until the answer: a withdrawal reads the batch again.
    PagedFeed<SmsGroupBatchDetail> feed_;
    bool withdrawing_ = false;
    bool checking_ = false;
    NavScaffold* scaffold_ = nullptr;
};
