#include "features/marketing/add_direct_coupon_page.h"

#include "core/app/app_navigator.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/session/permission_codes.h"
#include "core/session/session.h"
#include "core/ui/a11y/announcer.h"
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
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/marketing/widgets/marketing_b_logic.h"
#include "features/marketing/widgets/marketing_coupon_issue.h"
#include "features/vip/choose_vip_info_page.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

constexpr int kBarWideWidth = 600;

// A sale opens the page by name with its member as "vip".
[[maybe_unused]] const bool kAddDirectCouponRoute =
    PageRoutes::add(u"AddDirectCouponPage"_s, [](const JsonMap& argument) {
        QList<VipInfoModel> vips;
        const Json vip = argument.value(u"vip"_s);
        if (vip.isMap())
            vips << VipInfoModel(vip.mapValue());
        return static_cast<AppPage*>(new AddDirectCouponPage(vips));
    });

} // namespace

AddDirectCouponPage::AddDirectCouponPage(QList<VipInfoModel> vips, QWidget* parent)
    : AppPage(parent), dataArr_(mbUniqueVips(vips))
{
    setObjectName(u"AddDirectCouponPage"_s);
    RecordWrite::guardOpen(this, PermissionCodes::kCoupons);
    begin_ = QDateTime::currentDateTime();
    end_ = mbAddCalendar(begin_, 0, 1);
    setupContent();
}

void AddDirectCouponPage::setupContent()
{
    buildRecipientsRow();
    buildCouponRows();
    buildValidityRows();
    QWidget* smsRow = buildSmsRow();
    buildFrame(buildCardGrid(smsRow));
    refreshRecipients();
    fitBody();
}

void AddDirectCouponPage::buildRecipientsRow()
{
    QPointer<AddDirectCouponPage> self = this;
    recipientsRow_ = new FormSelectRow(L10n::text(u"选择会员"_s, u"選擇會員"_s, u"Select members"_s), QString(),
                                       {.onTap =
                                            [self] {
                                                if (self)
                                                    launchDetached([self]() -> QCoro::Task<void> {
                                                        if (self)
                                                            co_await self->chooseVip();
                                                    });
                                            },
                                        .required = true});
    recipientsRow_->setObjectName(u"direct-coupon-recipients"_s);
    recipientsRow_->setFocusPolicy(Qt::StrongFocus);
}

void AddDirectCouponPage::buildCouponRows()
{
    const auto numberRow = [this](const QString& label, const QString& hint, const QString& name, QStringList keys) {
        auto* row = new FormInputRow(label,
                                     {.hint = hint,
                                      .keyboardType = KeyboardType::number,
                                      .inputFormat = InputFormat::integer,
                                      .onChanged =
                                          [this, keys](const QString&) {
                                              if (check_ && keys.contains(*check_))
                                                  setCheck(std::nullopt);
                                          },
                                      .required = true});
        row->setObjectName(name);
        return row;
    };
    money_ = numberRow(L10n::text(u"优惠金额"_s, u"優惠金額"_s, u"Discount amount"_s),
                       L10n::text(u"请输入优惠金额"_s, u"請輸入優惠金額"_s, u"Enter the discount amount"_s),
                       u"direct-coupon-money"_s, {u"优惠金额不能为零"_s});
    limitMoney_ = numberRow(L10n::text(u"限定金额"_s, u"限定金額"_s, u"Minimum spend"_s),
                            L10n::text(u"满多少可用"_s, u"滿多少可用"_s, u"Enter the minimum spend"_s),
                            u"direct-coupon-limit-money"_s, {u"限定金额不能为零"_s});
    qty_ = numberRow(L10n::text(u"发行数量"_s, u"發行數量"_s, u"Quantity per member"_s),
                     L10n::text(u"发行数量"_s, u"發行數量"_s, u"Enter quantity"_s), u"direct-coupon-qty"_s,
                     {u"发行数量不能小等于零"_s, u"每次发行数量不能大于10张"_s});
    remark_ = new FormInputRow(L10n::text(u"规则说明"_s, u"規則說明"_s, u"Rules"_s),
                               {.hint = L10n::text(u"请输入规则说明"_s, u"請輸入規則說明"_s, u"Enter coupon rules"_s)});
    remark_->setObjectName(u"direct-coupon-remark"_s);
}

void AddDirectCouponPage::buildValidityRows()
{
    QPointer<AddDirectCouponPage> self = this;
    const auto dateRow = [self](const QString& label, bool begin) {
        auto* row = new FormSelectRow(label, QString(), {.onTap = [self, begin] {
                                          if (self)
                                              launchDetached([self, begin]() -> QCoro::Task<void> {
                                                  if (self)
                                                      co_await self->pickDate(begin);
                                              });
                                      }});
        return row;
    };
    beginRow_ = dateRow(L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), true);
    beginRow_->setObjectName(u"direct-coupon-begin"_s);
    endRow_ = dateRow(L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), false);
    endRow_->setObjectName(u"direct-coupon-end"_s);
    beginRow_->setValue(MarketingA::dateStr(begin_));
    endRow_->setValue(MarketingA::dateStr(end_));
}

QWidget* AddDirectCouponPage::buildSmsRow()
{
    auto* smsRow = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"Send SMS notification"_s), sms_,
                                     [this](bool on) { sms_ = on; });
    smsRow->setObjectName(u"direct-coupon-sms"_s);
    return smsRow;
}

// The four cards in a grid of one or two columns, in the page's padding.
QWidget* AddDirectCouponPage::buildCardGrid(QWidget* smsRow)
{
    QPointer<AddDirectCouponPage> self = this;
    const auto card = [](const QString& title, QList<QWidget*> rows, const QString& name) {
        // The grid parts the cards; a card's own window margin would widen every gap.
        auto* c = new SectionCard({.title = title, .margin = QMargins()});
        c->setObjectName(name);
        c->addChild(new FormSection(rows));
        return c;
    };
    auto* recipients = card(L10n::text(u"发放对象"_s, u"發放對象"_s, u"Recipients"_s), {recipientsRow_},
                            u"direct-coupon-section-recipients"_s);
    auto* details = card(L10n::text(u"优惠券信息"_s, u"優惠券資訊"_s, u"Coupon details"_s),
                         {money_, limitMoney_, qty_, remark_}, u"direct-coupon-section-details"_s);
    auto* validity = card(L10n::text(u"使用期限"_s, u"使用期限"_s, u"Validity period"_s), {beginRow_, endRow_},
                          u"direct-coupon-section-validity"_s);
    auto* notify = card(L10n::text(u"通知客户"_s, u"通知客戶"_s, u"Notify members"_s), {smsRow},
                        u"direct-coupon-section-notify"_s);
    // Two columns on expanded and large windows only; one column keeps the reading order
    // recipients, details, validity, notification.
    const int gap = spacingOf(Gap::loose, this);
    auto* grid = new AdaptiveGrid(
        {.spacing = double(gap), .runSpacing = double(gap), .maxColumns = 2, .minTileWidthOf = [self](double width) {
             return self && WindowClass::of(self).isWide() ? 360.0 : width + 1;
         }});
    grid->setObjectName(u"direct-coupon-grid"_s);
    grid->addTile(column({recipients, details, stretch()}, Gap::loose));
    grid->addTile(column({validity, notify, stretch()}, Gap::loose));
    return column({grid, stretch()}, Gap::section, Inset::page);
}

void AddDirectCouponPage::buildFrame(QWidget* content)
{
    action_ = BottomButtonBar::single(
        L10n::text(u"确认发行"_s, u"確認發行"_s, u"Issue coupons"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    action_->setObjectName(u"direct-coupon-confirm"_s);
    // The button fills a bar narrower than 600 and stands at its end from there.
    action_->setWideWidth(kBarWideWidth);
    NavScaffoldOptions o;
    o.title = L10n::text(u"发行优惠券"_s, u"發行優惠券"_s, u"Issue targeted coupons"_s);
    body_ = PageBody::scrolling(content, AppTheme::of(this).components.bodyWidth);
    o.body = body_;
    o.bottomBar = action_;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NavScaffold(o));
}

void AddDirectCouponPage::resizeEvent(QResizeEvent* event)
{
    AppPage::resizeEvent(event);
    fitBody();
}

void AddDirectCouponPage::fitBody()
{
    PageBody::fitToWindow(body_, this);
}

void AddDirectCouponPage::refreshRecipients()
{
    recipientsRow_->setValue(mbSelectedVipsText(dataArr_.size()));
}

void AddDirectCouponPage::setCheck(std::optional<QString> key)
{
    check_ = std::move(key);
    const QString text = check_ ? mbLocalizedCheck(*check_) : QString();
    recipientsRow_->setErrorText(check_ == u"请先选择会员"_s ? text : QString());
    money_->field()->setErrorText(check_ == u"优惠金额不能为零"_s ? text : QString());
    limitMoney_->field()->setErrorText(check_ == u"限定金额不能为零"_s ? text : QString());
    const bool qtyKey = check_ == u"发行数量不能小等于零"_s || check_ == u"每次发行数量不能大于10张"_s;
    qty_->field()->setErrorText(qtyKey ? text : QString());
    if (check_ == u"请先选择会员"_s)
        Announcer::announce(recipientsRow_, text);
}

void AddDirectCouponPage::setBusy(bool busy)
{
    saving_ = busy;
    action_->setButtonEnabled(0, !busy);
}

QCoro::Task<void> AddDirectCouponPage::chooseVip()
{
    QPointer<AddDirectCouponPage> self = this;
    const PageResultValue picked =
        co_await AppNavigator::pushAdaptive(new ChooseVipInfoPage(true), PresentKind::largeDialog, true, this);
    if (!self || !picked.isValid() || !picked.canConvert<QList<VipInfoModel>>())
        co_return;
    self->dataArr_ = mbUniqueVips(picked.value<QList<VipInfoModel>>());
    self->setCheck(std::nullopt);
    self->refreshRecipients();
}

QCoro::Task<void> AddDirectCouponPage::pickDate(bool begin)
{
    QPointer<AddDirectCouponPage> self = this;
    QCoro::Task<std::optional<QDateTime>> asking = pickRangeEnd(this, begin, begin_, end_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (self && picked)
        (begin ? self->beginRow_ : self->endRow_)->setValue(MarketingA::dateStr(*picked));
}

QCoro::Task<void> AddDirectCouponPage::save()
{
    if (saving_)
        co_return;
    if (QWidget* focused = window() ? window()->focusWidget() : nullptr)
        focused->clearFocus();
    const std::optional<MbCheckError> failed = mbCheckDirectCoupon(
        limitMoney_->field()->text(), money_->field()->text(), qty_->field()->text(), dataArr_.size());
    if (failed) {
        setCheck(failed->message);
        QWidget* row = failed->message == u"请先选择会员"_s ? static_cast<QWidget*>(recipientsRow_)
            : failed->message == u"优惠金额不能为零"_s      ? money_->field()->editor()
            : failed->message == u"限定金额不能为零"_s      ? limitMoney_->field()->editor()
                                                            : qty_->field()->editor();
        PageBody::reveal(row);
        row->setFocus(Qt::OtherFocusReason);
        Hud::toast(mbLocalizedCheck(failed->message));
        co_return;
    }
    MarketingRequests::DirectCoupon c;
    c.money = money_->field()->text();
    c.qty = qty_->field()->text();
    c.remark = remark_->field()->text();
    c.limitMoney = limitMoney_->field()->text();
    c.begin = begin_;
    c.end = end_;
    c.sms = sms_;
    const JsonMap params = MarketingRequests::directCouponParams(c, dataArr_, MarketingA::shopId().value_or(QString()));
    setCheck(std::nullopt);
    std::function<void(bool)> busy = [this](bool on) { setBusy(on); };
    QCoro::Task<void> issuing = MarketingCouponIssue::submit(
        this, params, L10n::text(u"发行成功"_s, u"發行成功"_s, u"Coupons issued successfully"_s), std::move(busy));
    co_await std::move(issuing);
}
