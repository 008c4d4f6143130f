#include "features/common/filter_page_kit.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/nav_scaffold.h"
#include "core/utils/detached_task.h"
#include "features/common/filter_date_shop_page.h"
#include "features/settings/choose_shop_info_page.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FilterPageKit::Shops FilterPageKit::chosenShops()
{
    const QList<ShopModel> shops = FilterDateShopPage::ensureChooseShops();
    QStringList names;
    for (const ShopModel& shop : shops)
        names << shop.NAME();
    return {FilterDateShopPage::shopIdsOf(shops), names.join(u',')};
}

QCoro::Task<bool> FilterPageKit::pickShops(QWidget* context)
{
    QPointer<QWidget> self = context;
    auto* picker = new ChooseShopInfoPage(Session::instance().chosenShops(), true);
    const PageResultValue picked = co_await AppNavigator::pushAdaptive(picker, PresentKind::dialog, true, context);
    if (!self || !picked.isValid())
        co_return false;
    Session::instance().setChosenShops(picked.value<QList<ShopModel>>());
    co_return true;
}

std::function<void()> FilterPageKit::tapStarts(QObject* page, std::function<QCoro::Task<void>()> action)
{
    return [self = QPointer<QObject>(page), action = std::move(action)] {
        if (self)
            launchDetached(action);
    };
}

void FilterPageKit::frame(QWidget* page, QWidget* content, std::function<void()> onConfirm, const QString& confirmName)
{
    auto* bar = BottomButtonBar::single(
        L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
        [self = QPointer<QWidget>(page), onConfirm = std::move(onConfirm)]() -> QCoro::Task<void> {
            if (self)
                onConfirm();
            co_return;
        },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar->setObjectName(confirmName);

    NavScaffoldOptions o;
    o.title = L10n::text(u"选择其它"_s, u"選擇其他"_s, u"Other filters"_s);
    o.body = PageBody::scrolling(content, 720);
    o.bottomBar = bar;
    NavScaffold::mount(page, o);
}
