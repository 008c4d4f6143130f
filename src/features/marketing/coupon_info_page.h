#pragma once

// One self-claimed or targeted coupon: its card, the members who received it, and stopping or
// resuming its issue where its state allows. Closes itself once stopped or resumed.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "shared/models/marketing_models.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class PagedGridRows;
class PagedListView;
class QPushButton;
class QWheelEvent;

class CouponInfoPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit CouponInfoPage(CouponModel coupon, QWidget* parent = nullptr);
    ~CouponInfoPage() override;
    QString routeName() const override { return QStringLiteral("CouponInfoPage"); }
    void viewWillAppear() override;

    CouponInfoAction action() const { return action_; }
    PagedListController<CouponVipModel>* list() const { return list_; }
    // How far the coupon has folded away above the recipients.
    int foldOffset() const { return foldOffset_; }
    QCoro::Task<void> submit();
    // Recipients a row of the modern page.
    static int recipientColumns(double contentWidth, double textScale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupContent();
    QWidget* cell(int index);
    void setBusy(bool busy);
    int summaryHeight() const;
    void setFold(int offset);
    bool foldByWheel(QWheelEvent* wheel);

    CouponModel coupon_;
    CouponInfoAction action_ = CouponInfoAction::none;
    PagedListController<CouponVipModel>* list_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    QPushButton* stateButton_ = nullptr;
    PagedGridRows* rows_ = nullptr;
    QPointer<PagedListView> recipients_;
    QPointer<PagedListView> recipientsView_;
    QWidget* summary_ = nullptr;
    QWidget* fold_ = nullptr;
    int foldOffset_ = 0;
    bool classic_ = true;
    bool busy_ = false;
};
