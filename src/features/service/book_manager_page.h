#pragma once

// The shop's bookings by state, searched or scanned, with arrival and cancel for pending ones; and
// the first step of a new booking: a walk-in customer or a member of the shop.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/service/service_requests.h"
#include "features/service/service_scan.h"
#include "shared/models/commission_models.h"
#include "shared/models/vip_models.h"

#include <QSet>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class LegacySearchBar;
class SegmentedControl;

class BookManagerPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit BookManagerPage(QWidget* parent = nullptr);
    ~BookManagerPage() override;
    QString routeName() const override { return QStringLiteral("BookManagerPage"); }
    void viewWillAppear() override;

    void setStatus(ServiceRequests::BookingStatus status);
    ServiceRequests::BookingStatus status() const { return status_; }
    PagedListController<BookManagerModel>* list() const { return list_; }
    QCoro::Task<void> changeStatus(BookManagerModel booking, ServiceRequests::BookingStatus to);
    QCoro::Task<void> scan();

    // The code scanner; tests replace it.
    static inline ServiceScan::Scanner scanner;

private:
    QCoro::Task<PageResult<BookManagerModel>> fetch(int page);
    QWidget* cell(int index);
    void reload();

    ServiceRequests::BookingStatus status_ = ServiceRequests::BookingStatus::pending;
    QString filter_;
    int counter_ = 0;
    ServiceScan scan_;
    // Bookings whose status change is on its way: one change per booking at a time.
    QSet<QString> changing_;
    PagedListController<BookManagerModel>* list_ = nullptr;
    SegmentedControl* segments_ = nullptr;
    LegacySearchBar* search_ = nullptr;
};

class BookCustomerPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit BookCustomerPage(QWidget* parent = nullptr);
    ~BookCustomerPage() override;
    QString routeName() const override { return QStringLiteral("BookCustomerPage"); }
    void viewWillAppear() override;
    PagedListController<VipInfoModel>* list() const { return list_; }
    QCoro::Task<void> scan();

    static inline ServiceScan::Scanner scanner;

private:
    QCoro::Task<PageResult<VipInfoModel>> fetch(int page);
    void reload();
    void book(std::optional<VipInfoModel> member);

    QString name_;
    int counter_ = 0;
    ServiceScan scan_;
    PagedListController<VipInfoModel>* list_ = nullptr;
};
