/*
 * Declares the page that holds one query, the feed of batches loaded for it and the count of older
 * waiting batches. The public coroutines are the user's actions, and those that change the query
 * end in reload, which refreshes both the feed and the count.
 */
#pragma once

// The batch history: the shop's group-SMS batches by creation date and status, 20 a page with
// an explicit load-more, each opening its details, and a pointer to older batches that still wait
// for their template's review.

#include "core/ui/list/paged_feed.h"
#include "core/ui/nav/app_page.h"
#include "features/sms_group/sms_group_batch_query.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"

#include <QDate>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class NavScaffold;

class SmsGroupBatchesPage : public AppPage
{
    Q_OBJECT
public:
    SmsGroupBatchesPage(std::shared_ptr<SmsGroupGateway> gateway, QString submitStart = QStringLiteral("08:00"),
                        QString submitEnd = QStringLiteral("19:50"), QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsGroupBatchesPage"); }

    // The order is that of the status box. The entry without a value must stay first, because the
    // box falls back to index 0 for an unknown status.
    static inline const QStringList kStatuses = {QString(),
                                                 QStringLiteral("WAIT_TEMPLATE"),
                                                 QStringLiteral("QUEUED"),
                                                 QStringLiteral("SENDING"),
                                                 QStringLiteral("DONE"),
                                                 QStringLiteral("WITHDRAWN"),
                                                 QStringLiteral("TEMPLATE_REJECTED"),
                                                 QStringLiteral("TEMPLATE_SUBMIT_FAILED"),
                                                 QStringLiteral("STOPPED")};

    const SmsGroupBatchQuery& query() const { return query_; }
    const QList<SmsGroupBatch>& items() const { return feed_.items(); }
    int olderWaiting() const { return int(olderWaiting_); }

    QCoro::Task<void> reload();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> changeStatus(QString status);
    QCoro::Task<void> applyRange(QDate start, QDate end);
    QCoro::Task<void> pickRange();
    QCoro::Task<void> showOlderWaiting();
    QCoro::Task<void> open(QString batchId);

    // Seam: the range picker (first and last selectable day, the current range); tests answer it.
    using RangePicker =
        std::function<QCoro::Task<std::optional<std::pair<QDate, QDate>>>(QWidget*, QDate, QDate, QDate, QDate)>;
    // Shared by every page of this class. While it is empty, the normal date dialog is used.
    static inline RangePicker rangePicker;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* filterCard();
    QWidget* batchRow(const SmsGroupBatch& batch);
    // generation is the feed's number for the reload that asked; an answer is ignored once the
    // feed has moved on.
    QCoro::Task<void> probeOlderWaiting(int generation);

    std::shared_ptr<SmsGroupGateway> gateway_;
    QString submitStart_;
    QString submitEnd_;
    // Set once in the constructor. It is the last day the picker offers and the end from which the
    // 93-day window is counted.
    QDate today_;
    SmsGroupBatchQuery query_;
    // Declared after gateway_ and query_, which its loader reads, so it is destroyed before them.
    PagedFeed<SmsGroupBatchPage> feed_;
    // Zero hides the line about older batches.
    qint64 olderWaiting_ = 0;
    // The layout of the last build, compared with the window on each resize.
    bool builtCompact_ = false;
    // Null until the first build, which the event handlers use as their sign to do nothing.
    NavScaffold* scaffold_ = nullptr;
};
