#include "features/common/filter_date_shop_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_query.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/date_pickers.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/settings/choose_shop_info_page.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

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
    const QList<ShopModel> shops = ensureChooseShops();
    shopIds_ = shopIdsOf(shops);
    QStringList names;
    for (const ShopModel& shop : shops)
        names << shop.NAME();
    shopNames_ = names.join(u',');
    if (shopRow_)
        shopRow_->setValue(shopNames_);
}

void FilterDateShopPage::setupContent()
{
    QPointer<FilterDateShopPage> self = this;
    beginRow_ = new FormSelectRow(L10n::text(u"起始日期"_s, u"開始日期"_s, u"Start date"_s), Fmt::dateToDateStr(begin_),
                                  {.onTap = [self] {
                                      if (self)
                                          launchDetached([self] { return self->pickDate(true); });
                                  }});
    beginRow_->setObjectName(u"filter-date-shop-begin"_s);
    endRow_ = new FormSelectRow(L10n::text(u"截止日期"_s, u"結束日期"_s, u"End date"_s), Fmt::dateToDateStr(end_),
                                {.onTap = [self] {
                                      if (self)
                                          launchDetached([self] { return self->pickDate(false); });
                                  }});
    endRow_->setObjectName(u"filter-date-shop-end"_s);
    shopRow_ = new FormSelectRow(L10n::text(u"选择店铺"_s, u"選擇店舖"_s, u"Select shops"_s), shopNames_,
                                 {.onTap = [self] {
                                      if (self)
                                          launchDetached([self] { return self->pickShops(); });
                                  }});
    shopRow_->setObjectName(u"filter-date-shop-shops"_s);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(12);
    column->addWidget(new FormSection({beginRow_, endRow_}));
    column->addWidget(new FormSection({shopRow_}));
    column->addStretch(1);

    auto* bar = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [self]() -> QCoro::Task<void> {
            if (self)
                self->confirm();
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(u"filter-date-shop-confirm"_s);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择其它"_s, u"選擇其他"_s, u"Other filters"_s);
    o.body = PageBody::scrolling(content, 720);
    o.bottomBar = bar;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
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
    (begin ? beginRow_ : endRow_)->setValue(Fmt::dateToDateStr(target));
}

QCoro::Task<void> FilterDateShopPage::pickShops()
{
    QPointer<FilterDateShopPage> self = this;
    auto* picker = new ChooseShopInfoPage(Session::instance().chosenShops(), true);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, this);
    if (!self || !picked.isValid())
        co_return;
    // The choice holds for every later filter, whether or not this one is confirmed.
    Session::instance().setChosenShops(picked.value<QList<ShopModel>>());
    self->readShops();
}

void FilterDateShopPage::confirm()
{
    AppNavigator::pop(this, QVariant::fromValue(FilterDateShopResult{begin_, end_, shopIds_}));
}
