#include "features/shell/unwired_pages.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/s.h"
#include "features/shell/unavailable_page.h"

#include <QDebug>

using namespace Qt::StringLiterals;

const QList<UnwiredPage>& unwiredPages()
{
    static const QList<UnwiredPage> pages = {
        {u"AddDirectCouponPage"_s, u"发行优惠券"_s, u"發行優惠券"_s, u"Issue targeted coupons"_s},
        {u"AddDiscountTypePage"_s, u"添加消费折扣"_s, u"新增消費折扣"_s, u"Add discount type"_s},
        {u"DiscountTypePage"_s, u"消费折扣"_s, u"消費折扣"_s, u"Discount"_s},
        {u"AddIntegralTypePage"_s, u"添加积分系数"_s, u"新增積分係數"_s, u"Add points multiplier"_s},
        {u"IntegralTypePage"_s, u"积分系数"_s, u"積分係數"_s, u"Points multiplier"_s},
        {u"SmsGroupSendPage"_s, u"群发短信"_s, u"群發簡訊"_s, u"Send campaign"_s},
        {u"SmsGroupBatchesPage"_s, u"批次记录"_s, u"批次記錄"_s, u"Batch history"_s},
        {u"SmsGroupUnsubListPage"_s, u"退订名单"_s, u"退訂名單"_s, u"Unsubscribe list"_s},
        {u"SmsGroupBatchDetailPage"_s, u"批次详情"_s, u"批次詳情"_s, u"Batch details"_s},
    };
    return pages;
}

const UnwiredPage* findUnwiredPage(const QString& name)
{
    for (const UnwiredPage& page : unwiredPages())
        if (page.name == name)
            return &page;
    return nullptr;
}

namespace {

AppPage* noticeFor(const UnwiredPage& page)
{
    // The notice reads its title again on a language change, so it keeps the three texts.
    UnavailablePage::Title title = [page](const S& s) { return s.pick(page.zh, page.zhHant, page.en); };
    return new UnavailablePage(u"UnavailablePage"_s, std::move(title), true);
}

// Every page of the table opens by its own name, so the pages that open it need not know it is a
// notice: the real page, once built, registers in its place.
[[maybe_unused]] const bool kRoutes = [] {
    for (const UnwiredPage& page : unwiredPages())
        PageRoutes::add(page.name, [page](const JsonMap&) { return noticeFor(page); });
    return true;
}();

} // namespace

QCoro::Task<PageResultValue> openUnwiredPage(const QString& name, QWidget* context)
{
    const UnwiredPage* page = findUnwiredPage(name);
    if (!page) {
        // A caller names a page missing from the table: a slip to catch in tests, not a crash.
        qWarning().noquote() << "openUnwiredPage: no such page" << name;
        co_return PageResultValue();
    }
    co_return co_await AppNavigator::push(noticeFor(*page), context);
}
