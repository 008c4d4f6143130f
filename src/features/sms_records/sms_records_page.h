/*
 * Keeps one query next to the feed of records loaded for it, the state that the list, its filters
 * and its paging share. Loading, searching and filter changes are coroutines, while query(),
 * items() and isLoading() expose that state read-only. Records come through the gateway interface
 * and the date range through a picker function, so either can be supplied from outside.
 */
#pragma once

// The list of sent SMS messages with its filters, paging and detail dialog.

#include "core/ui/list/paged_feed.h"
#include "core/ui/nav/app_page.h"
#include "features/sms_records/sms_records_requests.h"

#include <QDate>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class QVBoxLayout;

class SmsRecordsPage : public AppPage
{
    Q_OBJECT
public:
    // The date range picker: the current range and its bounds, the picked range or nothing.
    using RangePicker = std::function<QCoro::Task<std::optional<std::pair<QDate, QDate>>>(
        QWidget* context, QDate begin, QDate end, QDate first, QDate last)>;

    explicit SmsRecordsPage(std::shared_ptr<SmsRecordsGateway> gateway = nullptr, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsRecordsPage"); }

    // Returned by non-const reference and static, so a caller can assign another picker without
    // holding a page.
    static RangePicker& rangePicker();

    QCoro::Task<void> reload();
    QCoro::Task<void> loadMore();
    QCoro::Task<void> search();
    QCoro::Task<void> changeStatus(QString status);
    QCoro::Task<void> changeKind(QString kind);
    QCoro::Task<void> pickRange();
    // The record is taken by value, so the coroutine owns its copy even if the feed's list changes
    // while the dialog is open.
    QCoro::Task<void> showDetail(SmsRecord record);

    const SmsRecordQuery& query() const { return query_; }
    const QList<SmsRecord>& items() const { return feed_.items(); }
    bool isLoading() const { return feed_.loading(); }

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QWidget* filterCard();
    QWidget* contentBlock();
    void renderContent();
    QWidget* row(const SmsRecord& record);
    QString errorText(const std::exception_ptr& error) const;

    std::shared_ptr<SmsRecordsGateway> gateway_;
    QDate today_;
    SmsRecordQuery query_;
    QString mobileText_;
    PagedFeed<SmsRecordPage> feed_;
    bool mobileError_ = false;
    QWidget* content_ = nullptr;
    QVBoxLayout* listBox_ = nullptr;
    QWidget* block_ = nullptr;
    AppTextField* mobile_ = nullptr;
    QWidget* searchButton_ = nullptr;
};
