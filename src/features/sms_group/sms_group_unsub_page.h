#pragma once

// The unsubscribe list: the numbers campaigns must no longer reach (a member's reply, a number
// the provider refused, or one the shop registered by hand), 20 a page with an explicit
// load-more, and the dialog that registers a number with an optional remark.

#include "core/ui/app_page.h"
#include "features/sms_group/sms_group_records.h"
#include "features/sms_group/sms_group_requests.h"

#include <exception>
#include <memory>
#include <qcoro/qcorotask.h>

class NavScaffold;

class SmsGroupUnsubListPage : public AppPage
{
    Q_OBJECT
public:
    explicit SmsGroupUnsubListPage(std::shared_ptr<SmsGroupGateway> gateway, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("SmsGroupUnsubListPage"); }

    const QList<SmsGroupUnsub>& items() const { return items_; }
    QCoro::Task<void> reload();
    QCoro::Task<void> loadMore();
    // Shows the add dialog; reloads after a registration.
    QCoro::Task<void> add();

    // The add dialog on its own: true after a registration, false when it was left.
    static QCoro::Task<bool> showAddDialog(std::shared_ptr<SmsGroupGateway> gateway);

protected:
    bool event(QEvent* event) override;

private:
    void setupContent();
    QCoro::Task<void> fetch(int page, int generation);

    std::shared_ptr<SmsGroupGateway> gateway_;
    QList<SmsGroupUnsub> items_;
    qint64 page_ = 0;
    qint64 total_ = 0;
    bool hasMore_ = false;
    bool loading_ = false;
    bool loaded_ = false;
    bool adding_ = false;
    std::exception_ptr error_;
    int generation_ = 0;
    NavScaffold* scaffold_ = nullptr;
};
