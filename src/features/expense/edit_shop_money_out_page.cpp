/*
 * Lays out one expense as labelled lines and, for a row that names a bill, adds a delete button
 * that goes through RecordWrite. The row is stored at construction and not changed afterwards, so
 * the text on screen and the delete request come from the same record. setDeleting() keeps the
 * flag and the button in step while remove() runs.
 */
#include "features/expense/edit_shop_money_out_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/a11y_format.h"
#include "features/account/account_expense.h"
#include "features/expense/expense_requests.h"
#include "features/reports/widgets/report_texts.h"
#include "features/reports/widgets/report_tone.h"

#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

// The row is moved into row_ before the body runs; setupContent() reads it both for the lines and
// for the choice of a delete button.
EditShopMoneyOutPage::EditShopMoneyOutPage(ShopMoneyOutModel row, QWidget* parent)
    : AppPage(parent), row_(std::move(row))
{
    setObjectName(u"EditShopMoneyOutPage"_s);
    setupContent();
}

// Asked twice: when the layout decides on the button, and again in remove(), which is public and
// can be called without one.
bool EditShopMoneyOutPage::canDelete() const
{
    return ExpenseRequests::canDelete(row_);
}

void EditShopMoneyOutPage::setupContent()
{
    const S& s = L10n::current();
    auto* card = new SectionCard({});
    // Adds its row to the card at once, so the order of the calls below is the order on screen.
    const auto line = [card](const QString& label, const QString& value, const QString& name) {
        auto* row = new FormTextRow(label, value);
        row->setObjectName(name);
        card->addChild(row);
    };
    line(s.pick(u"支出门店"_s, u"支出門店"_s, u"Store"_s), row_.SHOPNAME(), u"money-out-detail-shop"_s);
    line(s.pick(u"支出项目"_s, u"支出項目"_s, u"Expense item"_s), row_.ITEMNAME(), u"money-out-detail-item"_s);
    const QString amountLabel = s.pick(u"支出金额"_s, u"支出金額"_s, u"Expense amount"_s);
    // The amount needs its own text widget for the money tone, so it cannot go through the line
    // helper and is added to the card by hand between item and payment method.
    auto* amount =
        new ReportsAText(AccountExpense::yuan(row_.EXPENDMONEY()), ReportToneStyle::of(15, ReportTone::money, 600));
    amount->setObjectName(u"money-out-detail-amount"_s);
    // The amount stands at the end, as the other values do.
    auto* amountRow = new FormLabelRow(amountLabel, PageLayout::row({PageLayout::stretch(), amount}));
    // Label and spoken amount are joined into one name, so the row is read as a whole and not as
    // two loose pieces.
    amountRow->setAccessibleName(amountLabel + u" "_s + A11yFormat::money(row_.EXPENDMONEY(), s));
    card->addChild(amountRow);
    line(s.pick(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s), row_.PAYTYPENAME(), u"money-out-detail-pay-type"_s);
    line(s.pick(u"经  手  人"_s, u"經  手  人"_s, u"Handled by"_s), row_.EMPNAME(), u"money-out-detail-handler"_s);
    line(s.pick(u"支出日期"_s, u"支出日期"_s, u"Expense date"_s), row_.DATESTR(), u"money-out-detail-date"_s);
    line(s.pick(u"备注说明"_s, u"備註說明"_s, u"Notes"_s), row_.REMARK(), u"money-out-detail-remark"_s);
    auto* content = PageLayout::column({card, PageLayout::stretch()});

    NavScaffoldOptions o;
    o.title = s.pick(u"店铺支出详情"_s, u"店鋪支出詳情"_s, u"Shop expense details"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth, true);
    // A delete without the bill would name nothing: such a row is only shown.
    if (canDelete()) {
        // Left null for a row without a bill, so code that uses bar_ has to allow for that.
        bar_ = new AdaptiveActions({.label = s.pick(u"删除记录"_s, u"刪除記錄"_s, u"Delete record"_s),
                                    .action = [this] { return remove(); },
                                    .destructive = true});
        bar_->setObjectName(u"money-out-detail-delete"_s);
        o.bottomBar = bar_;
    }
    NavScaffold::mount(this, o);
}

// Sets the flag that remove() tests and greys the button out to match. The flag is set even when
// there is no bar or button.
void EditShopMoneyOutPage::setDeleting(bool on)
{
    deleting_ = on;
    if (QPushButton* b = bar_ ? bar_->primaryButton() : nullptr)
        b->setEnabled(!on);
}

QCoro::Task<void> EditShopMoneyOutPage::remove()
{
    // The flag stops a second delete while the first is running; the bill test holds even if the
    // call did not come from the button.
    if (deleting_ || !canDelete())
        co_return;
    // The parameters are built before the wait, from the stored row.
    RecordWrite::Request write{
        .code = ExpenseRequests::kDeleteCode,
        .params = ExpenseRequests::deleteParams(row_),
        .busy = [this](bool on) { setDeleting(on); },
        .doneText = L10n::text(u"删除成功"_s, u"刪除成功"_s, u"Deleted successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}
