#include "features/marketing/coupon_info_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/bottom_button_bar.h"
#include "core/ui/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav_scaffold.h"
#include "core/ui/page_layout.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_text.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/fmt.h"
#include "features/account/account_expense.h"
#include "features/marketing/marketing_requests.h"
#include "shared/widgets/coupon_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PageLayout;
namespace R = MarketingRequests;

namespace {

QString tx(const QString& zh, const QString& zhHant, const QString& en)
{
    return L10n::text(zh, zhHant, en);
}

QLabel* themed(const QString& text, const QString& name, bool strong = false)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    const AppTheme& t = AppTheme::of(nullptr);
    UiText::apply(label, t, strong ? t.textTheme.titleMedium : t.textTheme.bodyMedium,
                  strong ? t.scheme.onSurface : t.scheme.onSurfaceVariant);
    return label;
}

} // namespace

CouponInfoPage::CouponInfoPage(CouponModel coupon, QWidget* parent)
    : AppPage(parent), PageLifecycle(this), coupon_(std::move(coupon))
{
    setObjectName(u"CouponInfoPage"_s);
    action_ = MarketingA::couponInfoAction(coupon_);
    const std::optional<QString> billId = AccountExpense::rawStr(coupon_, u"BILLID"_s);
    list_ = new PagedListController<CouponVipModel>(
        [billId](int page) -> QCoro::Task<PageResult<CouponVipModel>> {
            // Without an identifier there is no coupon to ask about.
            if (!billId)
                co_return PageResult<CouponVipModel>{};
            co_return co_await R::couponVips(page, *billId);
        },
        [](std::exception_ptr error) { Hud::message(PagedListNotifier::errorText(error)); });
    list_->setParent(this);
    setupContent();
}

CouponInfoPage::~CouponInfoPage()
{
    list_->dispose();
}

void CouponInfoPage::setupContent()
{
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* card = CouponCard::coupon(coupon_, QMargins());
    card->setObjectName(u"coupon-info-summary"_s);
    column->addWidget(card);
    auto* header = themed(tx(u"领取人"_s, u"領取人"_s, u"Recipients"_s), u"coupon-info-recipients-header"_s, true);
    header->setMinimumHeight(48);
    header->setContentsMargins(PageLayout::inset(Gap::card, Gap::none, header));
    column->addWidget(header);

    auto* empty = new EmptyView(tx(u"暂无数据"_s, u"暫無資料"_s, u"No data available"_s));
    auto* view = new PagedListView(
        list_, [this](int index) { return index < 0 ? nullptr : cell(index); }, empty);
    empty->hide();
    empty->setParent(view);
    view->setObjectName(u"coupon-info-recipients"_s);
    bindPagedListRefresh(this, list_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(new PageBody(top, 1040));
    bodyColumn->addWidget(new PageBody(view, 1040), 1);

    NavScaffoldOptions o;
    o.title = tx(u"优惠卡券详情"_s, u"優惠卡券詳情"_s, u"Coupon details"_s);
    o.body = body;
    if (action_ != CouponInfoAction::none) {
        const bool stop = action_ == CouponInfoAction::stop;
        bar_ = BottomButtonBar::single(
            stop ? tx(u"停止发行"_s, u"停止發行"_s, u"Stop issuing"_s)
                 : tx(u"恢复发行"_s, u"恢復發行"_s, u"Resume issuing"_s),
            [this] { return submit(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
        bar_->setObjectName(u"coupon-info-state-action"_s);
        o.bottomBar = bar_;
    }
    NavScaffold::mount(this, o);
}

QWidget* CouponInfoPage::cell(int index)
{
    const CouponVipModel vip = list_->items.at(index);
    auto* box = new SectionCard({});
    box->setObjectName(u"coupon-info-recipient-card-"_s + QString::number(index));
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(PageLayout::inset(Gap::card, Gap::card, inner));
    auto* first = new QHBoxLayout;
    first->addWidget(themed(tx(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(vip.raw(u"RN"_s)), u"couponVip.row"_s));
    first->addStretch(1);
    const Json when = vip.WRITETIME();
    first->addWidget(themed(tx(u"领取时间 "_s, u"領取時間 "_s, u"Received "_s)
                                + (when.isNull() ? QString() : Fmt::longToDateTimeStr(when)),
                            u"couponVip.time"_s));
    column->addLayout(first);
    auto* second = new QHBoxLayout;
    second->addWidget(
        themed(tx(u"优惠券 "_s, u"優惠券 "_s, u"Coupon "_s) + vip.COUPONCODE(), u"couponVip.code"_s, true));
    second->addStretch(1);
    second->addWidget(
        themed(vip.ISUSE() ? tx(u"已使用"_s, u"已使用"_s, u"Used"_s) : tx(u"未使用"_s, u"未使用"_s, u"Unused"_s),
               u"couponVip.state"_s));
    column->addLayout(second);
    const std::optional<QString> mobile =
        vip.has(u"MOBILENO"_s) ? std::optional<QString>(vip.MOBILENO()) : std::nullopt;
    auto* line = new CouponVipLine(vip.IMAGEURL(), vip.VIPNAME(), vip.VIPCODE(), mobile, false);
    line->setAccessibleName(tx(u"会员"_s + vip.VIPNAME() + u"，会员编号"_s + vip.VIPCODE(),
                               u"會員"_s + vip.VIPNAME() + u"，會員編號"_s + vip.VIPCODE(),
                               u"Member "_s + vip.VIPNAME() + u", member number "_s + vip.VIPCODE()));
    column->addWidget(line);
    box->addChild(inner);
    return box;
}

void CouponInfoPage::viewWillAppear()
{
    launchDetached([list = QPointer<PagedListController<CouponVipModel>>(list_)]() -> QCoro::Task<void> {
        if (list)
            co_await list->loadData();
    });
}

void CouponInfoPage::setBusy(bool busy)
{
    busy_ = busy;
    if (bar_)
        bar_->setButtonEnabled(0, !busy);
}

QCoro::Task<void> CouponInfoPage::submit()
{
    if (busy_ || action_ == CouponInfoAction::none)
        co_return;
    const bool stop = action_ == CouponInfoAction::stop;
    const std::optional<QString> billId = AccountExpense::rawStr(coupon_, u"BILLID"_s);
    if (!billId)
        co_return;
    QPointer<CouponInfoPage> self = this;
    setBusy(true);
    const JsonMap params = R::couponBillParams(*billId);
    try {
        co_await R::send(stop ? R::kStopCouponCode : R::kResumeCouponCode, params);
    } catch (const ApiException& e) {
        Hud::error(e.message());
        if (self)
            self->setBusy(false);
        co_return;
    } catch (...) {
        if (self) {
            Hud::message(errorText(std::current_exception(), tx(u"操作失败"_s, u"操作失敗"_s, u"Operation failed"_s)));
            self->setBusy(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    Hud::loading(stop ? tx(u"停止发行成功"_s, u"停止發行成功"_s, u"Coupon issue stopped successfully"_s)
                      : tx(u"恢复发行成功"_s, u"恢復發行成功"_s, u"Coupon issue resumed successfully"_s));
    AppNavigator::pop(self);
}
