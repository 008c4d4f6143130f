#pragma once

// The unsubscribe list: the numbers campaigns must no longer reach (a member's reply, a number
// the provider refused, or one the shop registered by hand), 20 a page with an explicit
// load-more, and the dialog that registers a number with an optional remark.

#include "core/ui/list/paged_feed.h"
#include "core/ui/nav/app_page.h"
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

    const QList<SmsGroupUnsub>& items() const { return feed_.items(); }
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

    std::shared_ptr<SmsGroupGateway> gateway_;
    PagedFeed<SmsGroupUnsubPage> feed_;
    bool adding_ = false;
    NavScaffold* scaffold_ = nullptr;
};
