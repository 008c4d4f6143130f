// The bill lists behind a shop's takings and the way their rows reach the bill page.
#include "features/reports/report_bill_lists.h"

#include "core/pay/sale_submission.h"
#include "core/report/report_simple_page.h"
#include "core/ui/bill/bill_info_navigation.h"
#include "core/utils/detached_task.h"
#include "shared/models/report_models.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace ReportBill {

QString code(ReportBillKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a kind added later. The return after the switch covers a value outside the enum.
    switch (kind) {
    case ReportBillKind::daySale:
        return SaleSubmission::kDaySalesList;
    case ReportBillKind::shopExpense:
        return u"21002071201_04_v1"_s;
    case ReportBillKind::vipRecharge:
        return SaleSubmission::kTopUpsList;
    case ReportBillKind::vipSale:
        return u"21002071201_02_v2"_s;
    }
    return {};
}

QString titleKey(ReportBillKind kind)
{
    switch (kind) {
    case ReportBillKind::daySale:
        return u"__report_bill_day_sale_title__"_s;
    case ReportBillKind::shopExpense:
        return u"__report_bill_shop_expense_title__"_s;
    case ReportBillKind::vipRecharge:
        return u"__report_bill_vip_recharge_title__"_s;
    case ReportBillKind::vipSale:
        return u"__report_bill_vip_sale_title__"_s;
    }
    return {};
}

// The two sale kinds share the return at the end, so a kind added without its own case would open
// its bills as sales.
int entryType(ReportBillKind kind)
{
    switch (kind) {
    case ReportBillKind::shopExpense:
        return BillEntry::expense;
    case ReportBillKind::vipRecharge:
        return BillEntry::recharge;
    case ReportBillKind::daySale:
    case ReportBillKind::vipSale:
        break;
    }
    return BillEntry::sale;
}

// The caption matters only in the two sale lists: an expense or recharge row with the same caption
// still opens. The comparison is exact, so a caption with extra spaces would count as an ordinary
// sale.
bool opensRow(ReportBillKind kind, const ReportModel& row)
{
    const bool sales = kind == ReportBillKind::daySale || kind == ReportBillKind::vipSale;
    return !(sales && row.str(u"CAPTION1"_s) == u"微商城消费"_s);
}

} // namespace ReportBill

ReportSimplePage* reportBillDetailPage(ReportBillKind kind, std::function<JsonMap()> params,
                                       std::function<void()> onChanged)
{
    // An empty params function is allowed and sends an empty map.
    auto request = [kind, params] { return ReportRequest{ReportBill::code(kind), params ? params() : JsonMap()}; };
    auto tap = [kind, onChanged](ReportSimplePage* page, const ReportModel& row) {
        if (!ReportBill::opensRow(kind, row))
            return;
        // The id is copied out now because row is only a reference, which need not last until the
        // detached task uses it.
        const QString id = row.BILLID();
        QPointer<ReportSimplePage> origin = page;
        launchDetached([origin, id, kind, onChanged]() -> QCoro::Task<void> {
            // The page may be gone by the time the task runs; then no bill is opened and onChanged
            // is not passed on.
            if (origin)
                co_await openBillInfo(origin, id, ReportBill::entryType(kind), onChanged);
        });
    };
    return new ReportSimplePage(ReportBill::titleKey(kind), request, tap, false);
}
