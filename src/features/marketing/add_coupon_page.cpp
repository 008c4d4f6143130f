#include "features/marketing/add_coupon_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/marketing/widgets/marketing_coupon_issue.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PageLayout;

AddCouponPage::AddCouponPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddCouponPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kCoupons);
    begin_ = clock ? clock() : QDateTime::currentDateTime();
    end_ = MarketingA::addCalendar(begin_, 0, 1);
    setupContent();
}

void AddCouponPage::setupContent()
{
    QPointer<AddCouponPage> self = this;
    const auto numberRow = [this](const QString& label, const QString& hint, const QString& name, QString key) {
        auto* row = new FormInputRow(label,
                                     {.hint = hint,
                                      .keyboardType = KeyboardType::number,
                                      .inputFormat = InputFormat::integer,
                                      .onChanged =
                                          [this, key](const QString&) {
                                              if (check_ == key)
                                                  setCheck(std::nullopt);
                                          },
                                      .required = true,
                                      .textAlign = Qt::AlignRight});
        row->setObjectName(name);
        return row;
    };
    money_ = numberRow(L10n::text(u"优惠金额"_s, u"優惠金額"_s, u"Discount amount"_s),
                       L10n::text(u"请输入优惠金额"_s, u"請輸入優惠金額"_s, u"Enter the discount amount"_s),
                       u"addCoupon.money"_s, u"优惠金额不能为零"_s);
    limitMoney_ = numberRow(L10n::text(u"限定金额"_s, u"限定金額"_s, u"Minimum spend"_s),
                            L10n::text(u"满多少可用"_s, u"滿多少可用"_s, u"Enter the minimum spend"_s),
                            u"addCoupon.limitMoney"_s, u"限定金额不能为零"_s);
    qty_ = numberRow(L10n::text(u"发行数量"_s, u"發行數量"_s, u"Quantity to issue"_s),
                     L10n::text(u"请输入发行数量"_s, u"請輸入發行數量"_s, u"Enter the quantity to issue"_s),
                     u"addCoupon.qty"_s, u"发行数量不能为零"_s);
    remark_ = new FormTextAreaRow(L10n::text(u"规则说明"_s, u"規則說明"_s, u"Rules"_s),
                                  L10n::text(u"请输入规则说明"_s, u"請輸入規則說明"_s, u"Enter coupon rules"_s));
    remark_->setObjectName(u"addCoupon.remark"_s);

    const auto dateRow = [self](const QString& label, bool begin) {
        return new FormSelectRow(label, QString(), {.onTap = [self, begin] {
                                     if (self)
                                         launchDetached([self, begin]() -> QCoro::Task<void> {
                                             if (self)
                                                 co_await self->pickDate(begin);
                                         });
                                 }});
    };
    beginRow_ = dateRow(L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), true);
    beginRow_->setObjectName(u"addCoupon.begin"_s);
    endRow_ = dateRow(L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), false);
    endRow_->setObjectName(u"addCoupon.end"_s);
    beginRow_->setValue(MarketingA::dateStr(begin_));
    endRow_->setValue(MarketingA::dateStr(end_));

    const auto card = [](const QString& title, QList<QWidget*> rows) {
        auto* c = new SectionCard({.title = title});
        c->addChild(new FormSection(rows));
        return c;
    };
    auto* grid = new AdaptiveGrid({.minTileWidth = 360});
    grid->addTile(
        card(L10n::text(u"优惠信息"_s, u"優惠資訊"_s, u"Coupon details"_s), {money_, limitMoney_, qty_, remark_}));
    grid->addTile(card(L10n::text(u"有效期"_s, u"有效期限"_s, u"Validity period"_s), {beginRow_, endRow_}));
    auto* content = column({grid, stretch()}, Gap::section, Inset::page);

    action_ = BottomButtonBar::single(
        L10n::text(u"确认发行"_s, u"確認發行"_s, u"Issue coupon"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    action_->setObjectName(u"addCoupon.confirm"_s);
    action_->setGrowsWithTextScale(true);
    NavScaffoldOptions o;
    o.title = L10n::text(u"发行优惠券"_s, u"發行優惠券"_s, u"Issue coupon"_s);
    auto* body = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    body->setObjectName(u"addCoupon.scrollView"_s);
    body_ = body;
    o.body = body;
    o.bottomBar = action_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

void AddCouponPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    // The single column below expanded windows, else the wide body; the window, not the dialog, decides.
    PageBody::fitToWindow(body_, this);
}

void AddCouponPage::setCheck(std::optional<QString> key)
{
    check_ = std::move(key);
    const QString text = check_ ? MarketingA::couponCheckText(*check_) : QString();
    money_->field()->setErrorText(check_ == u"优惠金额不能为零"_s ? text : QString());
    limitMoney_->field()->setErrorText(check_ == u"限定金额不能为零"_s ? text : QString());
    qty_->field()->setErrorText(check_ == u"发行数量不能为零"_s ? text : QString());
}

void AddCouponPage::setBusy(bool busy)
{
    saving_ = busy;
    action_->setButtonEnabled(0, !busy);
}

QCoro::Task<void> AddCouponPage::pickDate(bool begin)
{
    QPointer<AddCouponPage> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = pickRangeEnd(this, begin, begin_, end_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (self && picked)
        (begin ? self->beginRow_ : self->endRow_)->setValue(MarketingA::dateStr(*picked));
}

QCoro::Task<void> AddCouponPage::save()
{
    if (saving_)
        co_return;
    const QString money = money_->field()->text();
    const QString limit = limitMoney_->field()->text();
    const QString qty = qty_->field()->text();
    const std::optional<QString> failed = MarketingA::validateCoupon(limit, money, qty);
    if (failed) {
        setCheck(failed);
        FormInputRow* row = *failed == u"优惠金额不能为零"_s ? money_
            : *failed == u"限定金额不能为零"_s               ? limitMoney_
                                                             : qty_;
        Hud::toast(MarketingA::couponCheckText(*failed));
        // After this frame, so the error text has its place before the row is scrolled to.
        QPointer<FormInputRow> target = row;
        FrameScheduler::instance().addPostFrameCallback([target] {
            if (!target)
                return;
            PageBody::reveal(target);
            target->field()->editor()->setFocus(Qt::OtherFocusReason);
        });
        co_return;
    }
    const JsonMap params =
        MarketingA::couponParams(begin_, end_, limit, money, qty, remark_->field()->text(), MarketingA::shopId());
    std::function<void(bool)> busy = [this](bool on) { setBusy(on); };
    QCoro::Task<void> issuing = MarketingCouponIssue::submit(
        this, params, L10n::text(u"发行成功"_s, u"發行成功"_s, u"Coupon issued successfully"_s), std::move(busy));
    co_await std::move(issuing);
}
