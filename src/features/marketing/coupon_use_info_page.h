#pragma once

// The coupon records of one month: who received which coupon code, when, and when it was used;
// a table on wide windows, cards on narrow ones.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/marketing_models.h"

#include <QDateTime>
#include <functional>
#include <qcoro/qcorotask.h>

class FormSelectRow;
class QStackedWidget;

class CouponUseInfoPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit CouponUseInfoPage(QWidget* parent = nullptr);
    ~CouponUseInfoPage() override;
    QString routeName() const override { return QStringLiteral("CouponUseInfoPage"); }
    void viewWillAppear() override;

    const QDateTime& month() const { return month_; }
    PagedListController<CouponUseModel>* list() const { return list_; }
    QCoro::Task<void> pickMonth();

    // The moment the page opens at; tests set a fixed one.
    static inline std::function<QDateTime()> clock;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void reload();
    void followWidth();

    QDateTime month_;
    PagedListController<CouponUseModel>* list_ = nullptr;
    FormSelectRow* monthRow_ = nullptr;
    QStackedWidget* stack_ = nullptr;
};
