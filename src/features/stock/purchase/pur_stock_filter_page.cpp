/*
 * Lets the user set a date range, shops and a supplier text, and pops them as one result on
 * Confirm. The dates live in the page and change through a picker sheet; the shops are read
 * through FilterPageKit and reread after its picker reports a choice. Each pick updates the
 * members together with the row's shown value and accessible name. The pickers are coroutines, so
 * the page is held through a QPointer and may be gone when one resumes.
 */
#include "features/stock/purchase/pur_stock_filter_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_query.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/a11y_format.h"
#include "core/utils/fmt.h"
#include "features/common/filter_page_kit.h"
#include "features/stock/stock_actions_frame.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// English shows the platform's medium date; Chinese the plain "yyyy-MM-dd".
QString displayDate(const QDateTime& date)
{
    if (L10n::current().kind() == S::Kind::En)
        return QLocale(QLocale::English).toString(date.date(), u"MMM d, yyyy"_s);
    return Fmt::dateToDateStr(date);
}

} // namespace

PurStockFilterPage::PurStockFilterPage(const QDateTime& beginDate, const QDateTime& endDate, QWidget* parent)
    : AppPage(parent), beginDate_(beginDate), endDate_(endDate)
{
    setObjectName(u"PurStockFilterPage"_s);
    // Runs before setupContent() because the shop row is built with shopShown_. No row exists yet,
    // so this call only fills the members.
    doShopInfo();
    setupContent();
}

// Reads the current shop choice into the members and, once the row exists, onto the screen. The
// row shows shopShown_, while its accessible name carries shopNames_.
void PurStockFilterPage::doShopInfo()
{
    const FilterPageKit::Shops shops = FilterPageKit::chosenShops();
    shopIds_ = shops.ids;
    shopNames_ = shops.names;
    shopShown_ = shops.shown;
    if (shopRow_) {
        shopRow_->setValue(shopShown_);
        shopRow_->setAccessibleName(
            L10n::text(u"选择店铺，当前："_s, u"選擇店舖，目前："_s, u"Select shops. Current selection: "_s)
            + shopNames_);
    }
}

// Joins label and date as the language does: a full-width comma in Chinese, a colon and a blank in
// English, as in "Start date: ".
QString PurStockFilterPage::spokenDate(bool begin) const
{
    const S& s = L10n::current();
    const QString label = begin ? s.pick(u"起始日期"_s, u"開始日期"_s, u"Start date"_s)
                                : s.pick(u"截止日期"_s, u"結束日期"_s, u"End date"_s);
    const QString date = A11yFormat::date(begin ? beginDate_ : endDate_, s);
    return s.isChinese() ? label + u"，"_s + date : label + u": "_s + date;
}

// Builds the row for one end of the range and keeps it in beginRow_ or endRow_, where pickDate()
// finds it to refresh the date.
QWidget* PurStockFilterPage::dateRow(bool begin)
{
    // The tap handler runs later and holds the page weakly, so a page destroyed in between is
    // skipped instead of being called.
    QPointer<PurStockFilterPage> self = this;
    auto* row = new FormSelectRow(begin ? L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s)
                                        : L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s),
                                  displayDate(begin ? beginDate_ : endDate_),
                                  {.onTap = FilterPageKit::tapStarts(this, [self, begin]() -> QCoro::Task<void> {
                                       if (self)
                                           co_await self->pickDate(begin);
                                   })});
    row->setObjectName(begin ? u"purFilter.begin"_s : u"purFilter.end"_s);
    row->setAccessibleName(spokenDate(begin));
    row->setAccessibleDescription(
        L10n::text(u"双击打开日期选择器"_s, u"雙擊開啟日期選擇器"_s, u"Activate to choose a date."_s));
    (begin ? beginRow_ : endRow_) = row;
    return row;
}

void PurStockFilterPage::setupContent()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, Gap::none, Gap::section, content));
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));

    auto* dateTitle = new QLabel(L10n::text(u"日期范围"_s, u"日期範圍"_s, u"Date range"_s));
    column->addWidget(new FormSection({dateRow(true), dateRow(false)}, false, dateTitle));

    QPointer<PurStockFilterPage> self = this;
    shopRow_ = new FormSelectRow(L10n::text(u"选择店铺"_s, u"選擇店舖"_s, u"Select shops"_s), shopShown_,
                                 {.onTap = FilterPageKit::tapStarts(this, [self]() -> QCoro::Task<void> {
                                      if (self)
                                          co_await self->chooseShop();
                                  })});
    shopRow_->setObjectName(u"purFilter.shops"_s);
    shopRow_->setAccessibleDescription(
        L10n::text(u"双击打开门店多选"_s, u"雙擊開啟門店多選"_s, u"Activate to select stores."_s));
    // Called again now that shopRow_ exists, since this is what gives the row its accessible name
    // with the shops in it.
    doShopInfo();
    column->addWidget(new FormSection({shopRow_}, false, new QLabel(L10n::text(u"门店"_s, u"門店"_s, u"Stores"_s))));

    const S& s = L10n::current();
    const QString supplierTitle = s.pick(u"供  应  商"_s, u"供  應  商"_s, u"Supplier"_s);
    const QString hint = s.pick(u"供应商编码或名称"_s, u"供應商編碼或名稱"_s, u"Supplier code or name"_s);
    // Submitting from the keyboard runs the same ok() as the Confirm button, so the range check
    // applies to both.
    supplier_ = new AppTextField({.hint = hint,
                                  .onSubmitted = [this](const QString&) { ok(); },
                                  .textInputAction = InputAction::search,
                                  .semanticLabel = supplierTitle + (s.isChinese() ? u"，"_s : u", "_s) + hint});
    supplier_->setObjectName(u"purFilter.supplier"_s);
    auto* supplierBox = new QWidget;
    auto* supplierLayout = new QVBoxLayout(supplierBox);
    supplierLayout->setContentsMargins(PageLayout::marginsOf(Inset::row, supplierBox));
    supplierLayout->addWidget(supplier_);
    column->addWidget(new FormSection({supplierBox}, false, new QLabel(supplierTitle)));
    column->addStretch(1);

    auto* actions = new AdaptiveActions({.label = s.pick(u"确定"_s, u"確定"_s, u"Confirm"_s),
                                         .action = [self]() -> QCoro::Task<void> {
                                             if (self)
                                                 self->ok();
                                             co_return;
                                         },
                                         .prominent = true});
    actions->primaryButton()->setObjectName(u"purFilter.ok"_s);
    NavScaffoldOptions o;
    o.title = s.pick(u"选择其它"_s, u"選擇其他"_s, u"Other filters"_s);
    o.body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.bottomBar = new StockActionsFrame(actions, 720);
    NavScaffold::mount(this, o);
}

// begin picks the end of the range to change, but the sheet is given both dates. When it returns
// no date, the range and the row stay as they were.
QCoro::Task<void> PurStockFilterPage::pickDate(bool begin)
{
    QPointer<PurStockFilterPage> self = this;
    QCoro::Task<std::optional<QDateTime>> sheet = showRangeDateSheet(this, begin, beginDate_, endDate_);
    // The page can be destroyed while the sheet is open, so no member may be touched between this
    // await and the self test.
    const std::optional<QDateTime> picked = co_await std::move(sheet);
    if (!self || !picked)
        co_return;
    // The sheet picks a day; the time of day the page opened with stays.
    QDateTime& target = begin ? beginDate_ : endDate_;
    // With a kept time of 23:59:59, picking the 5th gives the 5th at 23:59:59, so an end that
    // covered its whole day still does.
    target = QDateTime(picked->date(), target.time());
    FormSelectRow* row = begin ? beginRow_ : endRow_;
    row->setValue(displayDate(target));
    row->setAccessibleName(spokenDate(begin));
}

// The picker reports only whether a choice was made; doShopInfo() then rereads the shops
// themselves.
QCoro::Task<void> PurStockFilterPage::chooseShop()
{
    QPointer<PurStockFilterPage> self = this;
    QCoro::Task<bool> picking = FilterPageKit::pickShops(this);
    const bool picked = co_await std::move(picking);
    if (picked && self)
        doShopInfo();
}

// A refused range keeps the page open with its entries. Otherwise the result carries both
// date-times, the supplier text exactly as typed and the shop ids, not their names.
void PurStockFilterPage::ok()
{
    if (reportRangeRefused(beginDate_, endDate_))
        return;
    AppNavigator::pop(this,
                      QVariant::fromValue(PurStockFilterResult{beginDate_, endDate_, supplier_->text(), shopIds_}));
}
