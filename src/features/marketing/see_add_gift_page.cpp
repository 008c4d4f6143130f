#include "features/marketing/see_add_gift_page.h"

#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/hud.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/vip_recharge/vip_recharge_requests.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;
using PageLayout::Gap;

namespace {
// A top-up's gift rule opens this page by name, on the rule's map.
[[maybe_unused]] const bool kRoute =
    PageRoutes::add(u"SeeAddGiftPage"_s, [](const JsonMap& rule) { return new SeeAddGiftPage(AddGiftModel(rule)); });
} // namespace

SeeAddGiftPage::SeeAddGiftPage(AddGiftModel rule, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), rule_(std::move(rule))
{
    setObjectName(u"SeeAddGiftPage"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setupContent();
}

void SeeAddGiftPage::setupContent()
{
    auto* card = new SectionCard({});
    auto row = [card](const QString& label, const QString& value, const QString& name) {
        auto* r = new FormTextRow(label, value);
        r->setObjectName(name);
        card->addChild(r);
    };
    row(L10n::text(u"活动名称"_s, u"活動名稱"_s, u"Name"_s), rule_.NAME(), u"seeAddGift.name"_s);
    row(L10n::text(u"充值金额"_s, u"儲值金額"_s, u"Recharge amount"_s), Fmt::fixed(Json(rule_.ADDMONEY()), 2),
        u"seeAddGift.addMoney"_s);
    row(L10n::text(u"赠送金额"_s, u"贈送金額"_s, u"Gift amount"_s), Fmt::fixed(Json(rule_.MONEY()), 2),
        u"seeAddGift.money"_s);
    row(L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), Fmt::tryLongToDateStr(rule_.BEGINDATE()),
        u"seeAddGift.begin"_s);
    row(L10n::text(u"结束日期"_s, u"結束日期"_s, u"End date"_s), Fmt::tryLongToDateStr(rule_.ENDDATE()),
        u"seeAddGift.end"_s);
    row(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remarks"_s), rule_.REMARK(), u"seeAddGift.remark"_s);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card, content));
    column->addWidget(card);
    column->addStretch(1);
    NavScaffoldOptions o;
    o.title = L10n::text(u"充值好礼"_s, u"儲值好禮"_s, u"Recharge gifts"_s);
    o.body = PageBody::scrolling(content, 720);
    scaffold_ = new NavScaffold(o);
    layout()->addWidget(scaffold_);
}

void SeeAddGiftPage::rebuild()
{
    delete scaffold_;
    setupContent();
}

void SeeAddGiftPage::viewWillAppear()
{
    launchDetached([this] { return reload(); });
}

QCoro::Task<void> SeeAddGiftPage::reload()
{
    QPointer<SeeAddGiftPage> self = this;
    try {
        QCoro::Task<AddGiftModel> call = VipRechargeRequests::giftRule(rule_.BILLID());
        const AddGiftModel fresh = co_await std::move(call);
        if (!self)
            co_return;
        rule_ = fresh;
        rebuild();
    } catch (const ApiException& e) {
        launchDetached([message = e.message()] { return Hud::error(message); });
    }
}

bool SeeAddGiftPage::event(QEvent* e)
{
    const bool handled = AppPage::event(e);
    if ((isThemeChange(e) || e->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return handled;
}
