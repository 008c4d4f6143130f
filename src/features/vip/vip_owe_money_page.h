/*
 * Joins a paged ledger and a repayment form that share one member and one window. The list
 * controller feeds the ledger and is reloaded when the page appears, while place() arranges the
 * two parts for each new size. A repayment runs from confirm() through the pay type sheet to
 * onPayResult(), which sends the request. A scan payment is marked pending before that request and
 * cleared only after it succeeds.
 */
#pragma once

// A member's debt history and a repayment by any pay type but debt itself. Closes with nothing
// after the repayment went through.

#include "core/pay/pending_scan_pay_guard.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/bill_models.h"
#include "shared/models/vip_models.h"

#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class PageBody;
class QBoxLayout;
class QLabel;
class QScrollArea;
struct PayChoice;

class VipOweMoneyPage : public AppPage, public PageLifecycle, public PendingScanPayGuard
{
    Q_OBJECT
public:
    explicit VipOweMoneyPage(VipInfoModel member, QWidget* parent = nullptr);
    ~VipOweMoneyPage() override;
    QString routeName() const override { return QStringLiteral("VipOweMoneyPage"); }
    void viewWillAppear() override;

    static JsonMap buildRepayParams(const std::optional<QString>& clientSn, const QString& amount,
                                    const PayTypeModel& payType, const QString& note, const VipInfoModel& member);
    // Wide from 840 when the text is not enlarged; stacked otherwise.
    static bool isWide(double width, double textScale);
    // Holds the last decision made by place(), so it follows the layout on screen.
    bool showsWide() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    QWidget* buildRepaymentForm();
    QWidget* buildLedgerHeader();
    void place();
    QWidget* cell(int index) const;
    void refreshLedgerHeader();
    QCoro::Task<void> confirm();
    void onPayResult(const PayChoice& choice);

    VipInfoModel member_;
    // Owned through its Qt parent, as are the widgets below, so none of these pointers is deleted
    // by hand.
    PagedListController<VipOweMoneyModel>* list_ = nullptr;
    AppTextField* amount_ = nullptr;
    AppTextField* note_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    PageBody* pageBody_ = nullptr;
    QBoxLayout* body_ = nullptr;
    QScrollArea* formScroll_ = nullptr;
    QWidget* formColumn_ = nullptr;
    QLabel* summary_ = nullptr;
    // Set when the repayment request starts and reset only when it fails.
    bool busy_ = false;
    bool wide_ = false;
};
