/*
 * Shows the money movements of funding accounts as a paged report, with cards for narrow windows
 * and a table for wide ones, plus a filter page for a chosen date range, shop and account.
 * InputAccountPage is mostly configuration: options() hands the report base its request, row model
 * and view builders. The filter page pops itself with an InputAccountFilterResult, which
 * openFilter turns into the extras that AccountRequests::journalParams reads. The card and the
 * table share timeText, directionText and operatorPrefix, so a change to one of those shows in
 * both.
 */
#include "features/account/input_account_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/report/report_simple_page.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/form/form_rows.h"
#include "core/utils/fmt.h"
#include "features/account/account_book_forms.h"
#include "features/account/account_expense.h"
#include "features/account/account_requests.h"
#include "features/common/filter_page_kit.h"
#include "features/common/range_filter_form.h"
#include "features/pickers/choose_shop_info_page.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/widgets/card_line.h"
#include "features/reports/widgets/report_texts.h"
#include "features/reports/widgets/report_tone.h"
#include "shared/models/bill_models.h"
#include "shared/models/shop_model.h"
#include "shared/sale/pos_retail_calc.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// A row without a write time gives an empty text, so the caption before it stays without a value.
QString timeText(const InputAccountModel& row)
{
    return row.WRITETIME().isNull() ? QString() : Fmt::longToDateTimeStr(row.WRITETIME());
}

// Ends in a colon because the card puts the name straight after it; the wide table strips the
// colon for its heading.
QString operatorPrefix()
{
    return L10n::text(u"操作员:"_s, u"操作員:"_s, u"Operator: "_s);
}

QWidget* text(const QString& t, double size, ReportTone tone = ReportTone::dark, int weight = 400)
{
    return new ReportsAText(t, ReportToneStyle::of(size, tone, weight));
}

// Builds the card for one journal row: row number and time, account and amount, type and
// direction, operator and date, then the remark if there is one. The widget is returned without a
// parent.
QWidget* cell(const ReportRowCtx& ctx)
{
    const InputAccountModel row = ctx.rowAs<InputAccountModel>();
    // The raw value feeds both the amount and the direction, so the two lines cannot disagree
    // about the sign.
    const Json money = row.raw(u"MONEY"_s);
    auto* line1 = new CardLine(
        {.start =
             text(L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + QString::number(J::integer(row.raw(u"RN"_s))), 12),
         .end = text(L10n::text(u"操作时间 "_s, u"操作時間 "_s, u"Operation time "_s) + timeText(row), 12)});
    auto* line2 = new CardLine({.start = text(row.PAYTYPENAME(), 14, ReportTone::dark, 600),
                                .end = text(AccountExpense::yuan(money), 16, ReportTone::money, 700)});
    line2->setObjectName(u"input-account-money"_s);
    auto* line3 =
        new CardLine({.start = text(row.BILLTYPENAME(), 14), .end = text(InputAccountPage::directionText(money), 14)});
    line3->setObjectName(u"input-account-direction"_s);
    auto* line4 = new CardLine({.start = text(operatorPrefix() + row.USERNAME(), 14), .end = text(row.DATESTR(), 14)});
    auto* box = new QWidget;
    auto* col = PageLayout::columnLayout({line1, line2, line3, line4}, Gap::tight, Inset::card);
    // An empty remark adds no line at all, so cards differ in height.
    if (!row.SM().isEmpty()) {
        QWidget* remark = text(L10n::text(u"备注"_s, u"備註"_s, u"Remark"_s) + u": "_s + row.SM(), 12);
        remark->setObjectName(u"input-account-remark"_s);
        col->addWidget(remark);
    }
    // Installing the layout is what gives the lines their parent; until then they belong to no
    // widget.
    box->setLayout(col);
    box->setObjectName(u"input-account-row"_s);
    return box;
}

// The wide view shows the same fields as the card, with the server's sum above the table and the
// page label below it. The row tap is left unused.
QWidget* inputAccountWideBody(ReportTab* tab, const ReportChartOptions::RowTap&)
{
    const S& s = L10n::current();
    // Captures nothing, so the column closures can copy it and outlive this function.
    const auto m = [](const JsonMap& r) { return InputAccountModel(r); };
    QString op = operatorPrefix();
    // Removes a trailing ASCII or full-width colon and any space after it: "Operator: " becomes
    // "Operator".
    op.remove(QRegularExpression(u"[:：]\\s*$"_s));
    const QString out = s.pick(u"支出"_s, u"支出"_s, u"Expense"_s);
    const QString in = s.pick(u"收入"_s, u"收入"_s, u"Income"_s);
    ReportPageKit::WideTable columns;
    columns.columns = {
        {s.pick(u"行号"_s, u"行號"_s, u"Row"_s), [](const JsonMap& r) { return Fmt::zi(r.value(u"RN"_s)); }, false},
        {s.pick(u"操作时间"_s, u"操作時間"_s, u"Operation time"_s), [m](const JsonMap& r) { return timeText(m(r)); },
         false},
        {s.pick(u"资金账户"_s, u"資金帳戶"_s, u"Funding account"_s),
         [m](const JsonMap& r) { return m(r).PAYTYPENAME(); }, false},
        {s.pick(u"说明 / 金额"_s, u"說明 / 金額"_s, u"Details / amount"_s),
         [](const JsonMap& r) { return AccountExpense::yuan(r.value(u"MONEY"_s)); }, true},
        {s.pick(u"类型"_s, u"類型"_s, u"Type"_s), [m](const JsonMap& r) { return m(r).BILLTYPENAME(); }, false},
        {out + u" / "_s + in, [](const JsonMap& r) { return InputAccountPage::directionText(r.value(u"MONEY"_s)); },
         false},
        {op, [m](const JsonMap& r) { return m(r).USERNAME(); }, false},
        {s.pick(u"日期"_s, u"日期"_s, u"Date"_s), [m](const JsonMap& r) { return m(r).DATESTR(); }, false},
        {s.pick(u"备注"_s, u"備註"_s, u"Remark"_s), [m](const JsonMap& r) { return m(r).SM(); }, false},
    };
    QWidget* table = ReportPageKit::wideTable(tab, columns);
    table->setObjectName(u"input-account-table"_s);
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    // There may be no response yet, hence the null check; without a sum text the line is not
    // added.
    const QString sum = tab->response() ? J::str(tab->response()->value(u"SumText"_s)) : QString();
    if (!sum.isEmpty()) {
        QWidget* line = PageLayout::row({text(sum, 16)}, Gap::none, Inset::row);
        line->setObjectName(u"input-account-sum"_s);
        col->addWidget(line);
    }
    // The stretch of 1 gives the table the height that the sum and the page label leave over.
    col->addWidget(table, 1);
    auto* label = text(tab->pageLabelFor(s), 12);
    // The stretch ahead of the label pushes it to the far end of the row.
    col->addWidget(PageLayout::row({PageLayout::stretch(), label}, Gap::none, Inset::row));
    return box;
}

// The current query is ignored, so the filter page opens with its defaults rather than the range
// last chosen.
QCoro::Task<std::optional<ReportOtherResult>> openFilter(QWidget* context, const ReportQuery&)
{
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new InputAccountFilterPage, PresentKind::side, true, context);
    const PageResultValue value = co_await std::move(shown);
    // Closing the page without confirming yields no InputAccountFilterResult; the empty return
    // tells the report that nothing was chosen.
    if (!value.canConvert<InputAccountFilterResult>())
        co_return std::nullopt;
    const auto r = value.value<InputAccountFilterResult>();
    // The extras' key names must stay "shopID" and "payTypeID", since journalParams looks for
    // exactly these; renaming "shopID" would make it fall back to the page's own account or shop.
    co_return ReportOtherResult{r.beginDate, r.endDate, r.shopID,
                                JsonMap{{u"shopID"_s, r.shopID}, {u"payTypeID"_s, r.payTypeID}}};
}

} // namespace

// options() runs before the base class is constructed, so it must not touch any state of the page.
InputAccountPage::InputAccountPage(std::optional<QString> shopId, std::optional<QString> payTypeId, bool fromAccount)
    : ReportChartPage(options(std::move(shopId), std::move(payTypeId), fromAccount))
{
    setObjectName(u"InputAccountPage"_s);
}

// Zero counts as income: -12.5 gives the expense text, 0 and 12.5 the income text.
QString InputAccountPage::directionText(const Json& money)
{
    if (f32(money) < 0)
        return L10n::text(u"支出"_s, u"支出"_s, u"Expense"_s);
    return L10n::text(u"收入"_s, u"收入"_s, u"Income"_s);
}

ReportChartOptions InputAccountPage::options(std::optional<QString> shopId, std::optional<QString> payTypeId,
                                             bool fromAccount)
{
    ReportChartOptions o;
    o.title = L10n::text(u"资金流水"_s, u"資金流水"_s, u"Account transactions"_s);
    // The page's shop and account are captured by value because the closure outlives this call.
    // The signed-in shop is instead read anew for each request.
    o.request = [shopId, payTypeId, fromAccount](const ReportQuery& query) {
        return ReportRequest{
            AccountRequests::kJournalCode,
            AccountRequests::journalParams(query, fromAccount, AccountRequests::loginShopId(), payTypeId, shopId)};
    };
    o.parseRow = ReportChartOptions::rowsAs<InputAccountModel>();
    o.rowBuilder = &cell;
    o.paged = true;
    // Heads the report with its sum; the wide body adds its own sum line from "SumText".
    o.headerBuilder = [](ReportTab* tab) -> QWidget* { return new ReportSumHeader(tab); };
    o.wideBuilder = &inputAccountWideBody;
    o.openOther = &openFilter;
    o.reloadOnAppear = false;
    return o;
}

// ---- InputAccountFilterPage ---------------------------------------------------------------------

InputAccountFilterPage::InputAccountFilterPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"InputAccountFilterPage"_s);
    // The shop's id and name must be set before setupContent, which puts the name into the form's
    // first row.
    const LoginModel login = Session::instance().loginModelOrEmpty();
    shopId_ = login.str(u"ShopID"_s);
    shopName_ = login.str(u"ShopName"_s);
    setupContent();
}

// The account row starts as "All" while payTypeId_ keeps its initial value until pickAccount
// stores a choice. The callbacks capture the page itself, so the form must not call them after the
// page is gone.
void InputAccountFilterPage::setupContent()
{
    form_.mount(this,
                {.datesName = u"input-account-filter"_s,
                 .first = {.title = L10n::text(u"业务门店"_s, u"業務門店"_s, u"Business location"_s),
                           .value = shopName_,
                           .pick = [this] { return pickShop(); },
                           .name = u"input-account-filter-shop"_s},
                 .second = {.title = L10n::text(u"资金账户"_s, u"資金帳戶"_s, u"Funding account"_s),
                            .value = L10n::text(u"所有"_s, u"所有"_s, u"All"_s),
                            .pick = [this] { return pickAccount(); },
                            .name = u"input-account-filter-account"_s},
                 .confirm = [this] { confirm(); },
                 .confirmName = u"input-account-filter-confirm"_s});
}

QCoro::Task<void> InputAccountFilterPage::pickShop()
{
    // The page can be destroyed while the picker is open, so the pointer is tested after the wait
    // and before any member is used.
    QPointer<InputAccountFilterPage> self = this;
    auto* picker = new ChooseShopInfoPage({}, false);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    const PageResultValue value = co_await std::move(shown);
    // A picker closed without a shop leaves the earlier id and name in place.
    if (!self || !value.canConvert<ShopModel>())
        co_return;
    const auto shop = value.value<ShopModel>();
    shopId_ = shop.ID();
    shopName_ = shop.str(u"NAME"_s);
    // The row was given the name as a value, so changing shopName_ alone would not update what it
    // shows.
    form_.first()->setValue(shopName_);
}

QCoro::Task<void> InputAccountFilterPage::pickAccount()
{
    QPointer<InputAccountFilterPage> self = this;
    // Owed money stays choosable here: it moves money too.
    QCoro::Task<std::optional<QString>> picking =
        RangeFilterForm::pickPayType(this, QStringList{u"余额支付"_s, u"扫码支付"_s}, form_.second());
    const std::optional<QString> id = co_await std::move(picking);
    // Here too the page may be gone after the wait; an empty choice keeps the account picked
    // before.
    if (self && id)
        payTypeId_ = *id;
}

// Reads the dates from the form at the time of the call; shop and account come from the last picks
// or the initial values.
InputAccountFilterResult InputAccountFilterPage::result() const
{
    return {form_.begin(), form_.end(), payTypeId_, shopId_};
}

void InputAccountFilterPage::confirm()
{
    // The result travels as a QVariant of this exact type, which openFilter tests for; popping
    // another type would read as a cancelled filter.
    AppNavigator::pop(this, QVariant::fromValue(result()));
}
