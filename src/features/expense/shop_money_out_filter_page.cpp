/*
 * Collects the date range, an expense item and a payment method for the expense list. The shared
 * form holds the dates and shows the two choices, while the chosen IDs are kept here beside it.
 * Both IDs start empty, meaning all, and confirm() closes the page with them and the form's dates
 * as one result.
 */
#include "features/expense/shop_money_out_filter_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "features/account/account_book_forms.h"
#include "features/common/filter_page_kit.h"
#include "features/common/range_filter_form.h"
#include "features/expense/money_item_pages.h"
#include "shared/models/bill_models.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

QString allText()
{
    return L10n::text(u"所有"_s, u"所有"_s, u"All"_s);
}

} // namespace

ShopMoneyOutFilterPage::ShopMoneyOutFilterPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"ShopMoneyOutFilterPage"_s);
    setupContent();
}

void ShopMoneyOutFilterPage::setupContent()
{
    // Has to run before either picker, because chooseItem() and choosePayType() reach their rows
    // through form_.
    form_.mount(this,
                {.datesName = u"shop-money-out-filter"_s,
                 .first = {.title = L10n::text(u"支出项目"_s, u"支出項目"_s, u"Expense item"_s),
                           .value = allText(),
                           .pick = [this] { return chooseItem(); },
                           .name = u"shop-money-out-filter-item"_s},
                 .second = {.title = L10n::text(u"支付方式"_s, u"付款方式"_s, u"Payment method"_s),
                            .value = allText(),
                            .pick = [this] { return choosePayType(); },
                            .name = u"shop-money-out-filter-pay-type"_s},
                 .confirm = [this] { confirm(); },
                 .confirmName = u"shop-money-out-filter-confirm"_s});
}

QCoro::Task<void> ShopMoneyOutFilterPage::chooseItem()
{
    QPointer<ShopMoneyOutFilterPage> self = this;
    QCoro::Task<PageResultValue> shown =
        AppNavigator::pushAdaptive(new ChooseMoneyItemPage, PresentKind::dialog, true, this);
    const PageResultValue value = co_await std::move(shown);
    // Closing the picker without a tap leaves the earlier choice standing: with "Rent" picked
    // before, both the ID and the shown name stay.
    if (!self || !value.canConvert<MoneyItemModel>())
        co_return;
    const auto item = value.value<MoneyItemModel>();
    itemId_ = item.ID();
    form_.first()->setValue(item.NAME());
}

QCoro::Task<void> ShopMoneyOutFilterPage::choosePayType()
{
    QPointer<ShopMoneyOutFilterPage> self = this;
    // The row is handed to pickPayType(), so only the ID is stored here, unlike chooseItem(),
    // which sets the row's value itself.
    QCoro::Task<std::optional<QString>> picking =
        RangeFilterForm::pickPayType(this, AccountBook::hiddenPayTypes(), form_.second());
    const std::optional<QString> id = co_await std::move(picking);
    // An empty optional keeps the earlier choice, while an empty string inside one is stored and
    // means all payment methods.
    if (self && id)
        payTypeId_ = *id;
}

ShopMoneyOutFilterResult ShopMoneyOutFilterPage::result() const
{
    // Filled by position: the two IDs are both strings, so swapping them would compile without a
    // word.
    return {form_.begin(), form_.end(), itemId_, payTypeId_};
}

void ShopMoneyOutFilterPage::confirm()
{
    // The opener tests for this very type, so leaving the page any other way counts as no filter.
    AppNavigator::pop(this, QVariant::fromValue(result()));
}
