#include "features/common/filter_date_shop_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/date_pickers.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/page_layout.h"
#include "core/utils/fmt.h"
#include "features/common/filter_page_kit.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {

// The report pages' custom filter: this page as a side sheet on the query's range.
QCoro::Task<std::optional<ReportOtherResult>> openDateShop(QWidget* context, ReportQuery query)
{
    auto* page = new FilterDateShopPage(query.begin(), query.end());
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(page, PresentKind::side, true, context);
    if (!picked.canConvert<FilterDateShopResult>() || !picked.isValid())
        co_return std::nullopt;
    const auto result = picked.value<FilterDateShopResult>();
    co_return ReportOtherResult{result.begin, result.end, result.shopIds, JsonMap()};
}

[[maybe_unused]] const bool kDateShopOpener = ReportOther::setDateShopOpener(
    [](QWidget* context, const ReportQuery& query) { return openDateShop(context, query); });

} // namespace

FilterDateShopPage::FilterDateShopPage(const QDateTime& begin, const QDateTime& end, QWidget* parent)
    : AppPage(parent), begin_(begin), end_(end)
{
    setObjectName(u"FilterDateShopPage"_s);
    readShops();
    setupContent();
}

QList<ShopModel> FilterDateShopPage::ensureChooseShops()
{
    Session& session = Session::instance();
    if (session.chosenShops().isEmpty()) {
        const LoginModel login = session.loginModelOrEmpty();
        ShopModel shop;
        shop.setID(login.ShopID());
        shop.setNAME(login.ShopName());
        session.setChosenShops({shop});
    }
    return session.chosenShops();
}

QString FilterDateShopPage::shopIdsOf(const QList<ShopModel>& shops)
{
    QStringList quoted;
    for (const ShopModel& shop : shops) {
        const QString id = shop.ID();
        // A quote or comma inside an id would split or end the list on the server.
        if (!ReportQuery::isPlainShopId(id)) {
            qWarning().noquote() << u"shop id left out of the shop list: "_s + Json(id).encodeText();
            continue;
        }
        quoted << u'\'' + id + u'\'';
    }
    return quoted.join(u',');
}

void FilterDateShopPage::readShops()
{
    const FilterPageKit::Shops shops = FilterPageKit::chosenShops();
    shopIds_ = shops.ids;
    shopNames_ = shops.names;
    if (shopRow_)
        shopRow_->setValue(shopNames_);
    describeRows();
}

QString FilterDateShopPage::displayDate(const QDateTime& date)
{
    if (L10n::current().kind() == S::Kind::En)
        return QLocale(QLocale::English).toString(date.date(), u"ddd, MMM d"_s);
    return Fmt::dateToDateStr(date);
}

void FilterDateShopPage::describeRows()
{
    // A screen reader hears each row as one button: its label with the whole date, or the shops.
    const auto dateRow = [](FormSelectRow* row, const QString& label, const QDateTime& date) {
        if (!row)
            return;
        const bool english = L10n::current().kind() == S::Kind::En;
        const QLocale locale = english ? QLocale(QLocale::English) : QLocale(QLocale::Chinese);
        const QString full = locale.toString(date.date(), QLocale::LongFormat);
        row->setAccessibleName(english ? label + u": "_s + full : label + u"，"_s + full);
        row->setAccessibleDescription(
            L10n::text(u"双击打开日期选择器"_s, u"雙擊開啟日期選擇器"_s, u"Activate to choose a date."_s));
    };
    dateRow(beginRow_, L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s), begin_);
    dateRow(endRow_, L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), end_);
    if (shopRow_) {
        shopRow_->setAccessibleName(
            L10n::text(u"选择店铺，当前："_s, u"選擇店舖，目前："_s, u"Select shops. Current selection: "_s)
            + shopNames_);
        shopRow_->setAccessibleDescription(
            L10n::text(u"双击打开门店多选"_s, u"雙擊開啟門店多選"_s, u"Activate to select stores."_s));
    }
}

void FilterDateShopPage::setupContent()
{
    beginRow_ = new FormSelectRow(L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s), displayDate(begin_),
                                  {.onTap = FilterPageKit::tapStarts(this, [this] { return pickDate(true); })});
    beginRow_->setObjectName(u"filter-date-shop-begin"_s);
    endRow_ = new FormSelectRow(L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), displayDate(end_),
                                {.onTap = FilterPageKit::tapStarts(this, [this] { return pickDate(false); })});
    endRow_->setObjectName(u"filter-date-shop-end"_s);
    shopRow_ = new FormSelectRow(L10n::text(u"选择店铺"_s, u"選擇店舖"_s, u"Select shops"_s), shopNames_,
                                 {.onTap = FilterPageKit::tapStarts(this, [this] { return pickShops(); })});
    shopRow_->setObjectName(u"filter-date-shop-shops"_s);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->setSpacing(PageLayout::spacingOf(Gap::card, content));
    auto* dates = new SectionCard({.title = L10n::text(u"日期范围"_s, u"日期範圍"_s, u"Date range"_s)});
    dates->setObjectName(u"filter-date-shop-dates"_s);
    dates->addChild(new FormSection({beginRow_, endRow_}, true));
    auto* shops = new SectionCard({.title = L10n::text(u"门店"_s, u"門店"_s, u"Stores"_s)});
    shops->setObjectName(u"filter-date-shop-stores"_s);
    shops->addChild(new FormSection({shopRow_}, true));
    column->addWidget(dates);
    column->addWidget(shops);
    describeRows();
    column->addStretch(1);
    FilterPageKit::frame(
        this, content, [this] { confirm(); }, u"filter-date-shop-confirm"_s);
}

QCoro::Task<void> FilterDateShopPage::pickDate(bool begin)
{
    QPointer<FilterDateShopPage> self = this;
    const std::optional<QDateTime> picked = co_await showDateSheet(this, begin ? begin_ : end_);
    if (!self || !picked)
        co_return;
    // The sheet picks a day; the time of day of the range stays.
    QDateTime& target = begin ? begin_ : end_;
    target = QDateTime(picked->date(), target.time());
    (begin ? beginRow_ : endRow_)->setValue(displayDate(target));
    describeRows();
}

QCoro::Task<void> FilterDateShopPage::pickShops()
{
    QPointer<FilterDateShopPage> self = this;
    if (co_await FilterPageKit::pickShops(this) && self)
        readShops();
}

void FilterDateShopPage::confirm()
{
    AppNavigator::pop(this, QVariant::fromValue(FilterDateShopResult{begin_, end_, shopIds_}));
}
