/*
 * Gathers the details of one expense and books it. A tap on a selection row starts a coroutine
 * that opens a picker and, on return, writes the hidden id and the row's visible text together;
 * the date row does the same with a date. save() hands the ids and the amount text to
 * ExpenseRequests::bookCheck, whose answer is either nothing or a marker string that showProblem()
 * ties to a row. With no problem, bookParams() shapes the request and RecordWrite submits it. The
 * page can be gone when a picker returns, so the choosing coroutines test a QPointer before they
 * touch a member.
 */
#include "features/expense/add_shop_money_out_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/known_texts.h"
#include "core/l10n/l10n.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/amount_row.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/number_input.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/account/account_book_forms.h"
#include "features/account/account_requests.h"
#include "features/expense/expense_requests.h"
#include "features/expense/money_item_pages.h"
#include "features/pickers/choose_pay_type_page.h"
#include "features/settings/employee_page.h"
#include "shared/models/bill_models.h"
#include "shared/models/shop_model.h"

#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The checks answer with a simplified-Chinese marker; the page shows the current language's text.
QString localised(const QString& marker)
{
    // The first column holds the very strings that ExpenseRequests::bookCheck returns, and
    // showProblem() compares against them too. A marker reworded in one place must be reworded in
    // all three, or its text and its row no longer match.
    static const QList<QStringList> known = {
        {u"支出项目不能为空"_s, u"支出項目不能為空"_s, u"Expense item is required."_s},
        {u"支出金额不能为零"_s, u"支出金額不能為零"_s, u"Expense amount cannot be zero."_s},
        {u"支付方式不能为空"_s, u"付款方式不能為空"_s, u"Payment method is required."_s},
        {u"经手人不能为空"_s, u"經手人不能為空"_s, u"Handler is required."_s},
    };
    return l10nKnownText(known, marker);
}

// Opens a picker page and waits for its result. A result that cannot be read as an M becomes
// nullopt, which the callers take as "nothing chosen" and leave the form as it was.
template <typename M> QCoro::Task<std::optional<M>> pick(AppPage* page, QWidget* context)
{
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, context);
    const PageResultValue result = co_await std::move(shown);
    if (!result.canConvert<M>())
        co_return std::nullopt;
    co_return result.value<M>();
}

} // namespace

AddShopMoneyOutPage::AddShopMoneyOutPage(QWidget* parent)
    : AppPage(parent), openedAt_(QDateTime::currentDateTime()), expenseDate_(openedAt_)
{
    setObjectName(u"AddShopMoneyOutPage"_s);
    // The permission named here is the one save() passes as its purview, so opening the page and
    // writing the record are tied to the same right.
    RecordWrite::guardOpen(this, PermissionCodes::kShopExpense);
    setupContent();
}

void AddShopMoneyOutPage::setupContent()
{
    // The callbacks below may be called after the page is gone; a QPointer turns null then, where
    // a plain this would dangle.
    QPointer<AddShopMoneyOutPage> self = this;
    // Turns a member coroutine into the plain callback a row expects. The page is tested twice:
    // once when the tap arrives and again when the detached task begins to run.
    const auto starts = [self](QCoro::Task<void> (AddShopMoneyOutPage::*action)()) {
        return std::function<void()>([self, action] {
            if (self)
                launchDetached([self, action]() -> QCoro::Task<void> {
                    if (self)
                        co_await (self.data()->*action)();
                });
        });
    };
    // The same tap callback goes to the row's onTap and to makeKeyboardRow, so pointer and
    // keyboard open the same picker.
    const auto select = [](const QString& label, const QString& hint, std::function<void()> tap, bool required,
                           const QString& name) {
        auto* row = new FormSelectRow(label, QString(), {.placeholder = hint, .onTap = tap, .required = required});
        row->setObjectName(name);
        AccountBook::makeKeyboardRow(row, tap);
        return row;
    };
    item_ = select(L10n::text(u"支出项目"_s, u"支出項目"_s, u"Expense item"_s),
                   L10n::text(u"请选择支出项目"_s, u"請選擇支出項目"_s, u"Select an expense item"_s),
                   starts(&AddShopMoneyOutPage::chooseItem), true, u"add-money-out-item"_s);
    // An amount of money to the cent: a third decimal is refused, not rounded away unseen.
    auto* amountRow = amountInputRow(L10n::text(u"支出金额"_s, u"支出金額"_s, u"Expense amount"_s),
                                     L10n::text(u"请输入支出金额"_s, u"請輸入支出金額"_s, u"Enter an expense amount"_s),
                                     NumberInput::money());
    amountRow->setObjectName(u"add-money-out-amount"_s);
    // The row goes into the card, but its inner field is kept, because save() reads the text there
    // and showProblem() puts the error there.
    amount_ = amountRow->field();
    payType_ = select(L10n::text(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s),
                      L10n::text(u"请选择支付方式"_s, u"請選擇付款方式"_s, u"Select a payment method."_s),
                      starts(&AddShopMoneyOutPage::choosePayType), true, u"add-money-out-pay-type"_s);
    handler_ = select(L10n::text(u"经  手  人"_s, u"經  手  人"_s, u"Handled by"_s),
                      L10n::text(u"请选择经手人"_s, u"請選擇經手人"_s, u"Select a handler"_s),
                      starts(&AddShopMoneyOutPage::chooseEmployee), true, u"add-money-out-handler"_s);
    date_ = select(L10n::text(u"支出日期"_s, u"支出日期"_s, u"Expense date"_s), QString(),
                   starts(&AddShopMoneyOutPage::chooseDate), false, u"add-money-out-date"_s);
    // The date row is filled from the start, which is why it has no placeholder, is not marked
    // required and has no branch in showProblem().
    date_->setValue(Fmt::dateToDateStr(expenseDate_));
    auto* remarkRow = new FormTextAreaRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s),
                                          L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s));
    remarkRow->setObjectName(u"add-money-out-remark"_s);
    remark_ = remarkRow->field();

    auto* card = new SectionCard({});
    // Rows appear in the order of this list. The first four follow the order in which bookCheck
    // tests them, so the first problem reported is also the topmost one.
    for (QWidget* row : QList<QWidget*>{item_, amountRow, payType_, handler_, date_, remarkRow})
        card->addChild(row);
    auto* content = PageLayout::column({card, PageLayout::stretch()});

    bar_ = BottomButtonBar::single(
        L10n::text(u"保存"_s, u"儲存"_s, u"Save"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"add-money-out-save"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"添加一笔店铺支出"_s, u"新增一筆店鋪支出"_s, u"Add a shop expense"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth, true);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

QCoro::Task<void> AddShopMoneyOutPage::chooseItem()
{
    // Taken before the wait, since this can no longer be relied on afterwards.
    QPointer<AddShopMoneyOutPage> self = this;
    QCoro::Task<std::optional<MoneyItemModel>> picking = pick<MoneyItemModel>(new ChooseMoneyItemPage, this);
    const std::optional<MoneyItemModel> chosen = co_await std::move(picking);
    // Leaving without a choice keeps the earlier item, its id and any error shown on the row.
    if (!self || !chosen)
        co_return;
    // The id is what gets booked and the name is only shown; they must change together, or the
    // user would save an item other than the one on screen.
    itemId_ = chosen->ID();
    item_->setValue(chosen->NAME());
    // An error left by an earlier save is cleared here, as the row now has a value.
    item_->setErrorText(QString());
}

QCoro::Task<void> AddShopMoneyOutPage::choosePayType()
{
    QPointer<AddShopMoneyOutPage> self = this;
    // The payment methods from hiddenPayTypes() are handed to the picker page when it is built;
    // this page does no filtering of its own on the result.
    QCoro::Task<std::optional<PayTypeModel>> picking =
        pick<PayTypeModel>(new ChoosePayTypePage(AccountBook::hiddenPayTypes()), this);
    const std::optional<PayTypeModel> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    payTypeId_ = chosen->str(u"ID"_s);
    payType_->setValue(chosen->NAME());
    payType_->setErrorText(QString());
}

QCoro::Task<void> AddShopMoneyOutPage::chooseEmployee()
{
    QPointer<AddShopMoneyOutPage> self = this;
    QCoro::Task<std::optional<EmployeeModel>> picking = pick<EmployeeModel>(new ChooseEmployeePage, this);
    const std::optional<EmployeeModel> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    // bookCheck tests this id, not the name shown, so a chosen employee with a blank id would
    // still be reported as missing.
    empId_ = chosen->ID();
    handler_->setValue(chosen->NAME());
    handler_->setErrorText(QString());
}

QCoro::Task<void> AddShopMoneyOutPage::chooseDate()
{
    QPointer<AddShopMoneyOutPage> self = this;
    // The sheet is given the current expense date, so a second visit starts from the last pick and
    // not from today. For example, a page opened on 10 May at 14:35 with 3 May picked holds 3 May
    // 14:35; picking 4 May next gives 4 May 14:35, because openedAt_ never changes.
    const std::optional<QDateTime> picked = co_await showDateSheet(this, expenseDate_);
    if (!self || !picked)
        co_return;
    // The picked day at the time of day the page was opened.
    expenseDate_ = QDateTime(picked->date(), openedAt_.time());
    date_->setValue(Fmt::dateToDateStr(expenseDate_));
}

// Shows one problem in several ways: error text on the row, an announcement, focus, scrolling and
// a toast. A marker that matches none of the first three comparisons lands on the handler row, so
// a new check in bookCheck needs its own branch here.
void AddShopMoneyOutPage::showProblem(const QString& marker)
{
    const QString text = localised(marker);
    QWidget* target = nullptr;
    if (marker == u"支出项目不能为空"_s) {
        item_->setErrorText(text);
        target = item_;
    } else if (marker == u"支出金额不能为零"_s) {
        amount_->setErrorText(text);
        // The error belongs to the field, but focus and the announcement need the editor inside
        // it.
        target = amount_->editor();
    } else if (marker == u"支付方式不能为空"_s) {
        payType_->setErrorText(text);
        target = payType_;
    } else {
        handler_->setErrorText(text);
        target = handler_;
    }
    Announcer::announce(target, text);
    target->setFocus(Qt::OtherFocusReason);
    // After the next frame, once the error line has its place: bring the row into view.
    QPointer<QWidget> guard = this;
    // The row is guarded as well as the page, since either may be destroyed before the timer
    // fires.
    QPointer<QWidget> field = target;
    QTimer::singleShot(0, this, [guard, field] {
        if (!guard || !field || !guard->isVisible())
            return;
        PageBody::reveal(field);
        // Focus is set again after scrolling, so typing goes to the row that was just revealed.
        field->setFocus(Qt::OtherFocusReason);
    });
    Hud::toast(text);
}

QCoro::Task<void> AddShopMoneyOutPage::save()
{
    // A second press while a write is running ends here. Nothing between this test and the submit
    // call waits, so no other save can slip in on the UI thread.
    if (saving_)
        co_return;
    // Read once, so that the check and the request work on the same text.
    const QString amount = amount_->text();
    if (const std::optional<QString> problem = ExpenseRequests::bookCheck(empId_, itemId_, amount, payTypeId_)) {
        // Only the first problem is shown, and nothing has been sent yet; the user fixes it and
        // presses save again.
        showProblem(*problem);
        co_return;
    }
    const JsonMap params = ExpenseRequests::bookParams(expenseDate_, empId_, itemId_, amount, payTypeId_,
                                                       remark_->text(), AccountRequests::loginShopId());
    // Saving stays set on success: the page is on its way out.
    RecordWrite::Request write{
        .code = ExpenseRequests::kBookCode,
        .params = params,
        .purview = PermissionCodes::kShopExpense,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"保存成功"_s, u"儲存成功"_s, u"Saved successfully"_s),
    };
    co_await RecordWrite::submit(this, std::move(write));
}
