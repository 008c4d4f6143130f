/*
 * Lets the cashier record a use of a member's count card or time card: pick the service item,
 * enter the uses, staff shares and notes, then confirm. The line and its commission rows are the
 * shared state: choosing an item replaces the line and drops the rows, the staff editor gives both
 * back, and typing a count updates both once rows exist. Confirming checks the input, builds the
 * parameters, asks for the payment password where needed, then sends and opens the completion
 * page. Each coroutine holds a QPointer to the view, which may be destroyed while it waits.
 */
#include "features/pos/widgets/pos_service_card_sale_view.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/net/api_sign.h"
#include "core/pay/pos_retail_pay.h"
#include "core/pay/sale_submission.h"
#include "core/print/print_config.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/fmt.h"
#include "features/pos/goods_modify_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "features/vip/vip_info_service_page.h"
#include "features/vip/vip_info_view.h"
#include "shared/sale/pos_retail_calc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// The least width, after the window's padding on both sides, at which the member card and the form
// sit side by side. With a side padding of 24 the view must be at least 748 wide, since 748 - 48 =
// 700.
constexpr int kSideBySideFrom = 700;
constexpr int kConfirmWidth = 200;

QString staffPlaceholder()
{
    return L10n::text(u"尚未录入员工提成，点击进行录入"_s, u"尚未錄入員工提成，點擊進行錄入"_s,
                      u"No employee commission has been entered. Tap to add it."_s);
}

QString photoSubtitle(bool hasPhoto)
{
    return hasPhoto ? L10n::text(u"更换单据照片"_s, u"更換單據照片"_s, u"Change bill photo"_s)
                    : L10n::text(u"添加单据照片"_s, u"新增單據照片"_s, u"Add bill photo"_s);
}

LoginModel login()
{
    // Read from the session at each call and not stored in the view, so the settings checked on
    // confirming are the session's at that moment.
    return Session::instance().loginModelOrEmpty();
}

} // namespace

// ---- PosSvcServiceRow ------------------------------------------------------------------------------

PosSvcServiceRow::PosSvcServiceRow(Texts texts, QWidget* parent) : ThemeFollower(parent), texts_(std::move(texts))
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(PageLayout::marginsOf(Inset::row));
    box->setSpacing(PageLayout::spacingOf(Gap::card));
    box->addWidget(ReportImage::goods(texts_.imageName, {}, false, 60, 8), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(PageLayout::spacingOf(Gap::tight));
    title_ = new QLabel(texts_.kindLabel + u"  "_s + texts_.serviceName);
    title_->setObjectName(u"posSvcServiceRow.title"_s);
    title_->setWordWrap(true);
    lines->addWidget(title_);
    auto* sub = new QHBoxLayout;
    sub->setSpacing(PageLayout::spacingOf(Gap::item));
    count_ = new QLabel(texts_.countLabel);
    count_->setObjectName(u"posSvcServiceRow.count"_s);
    date_ = new QLabel(texts_.dateText);
    date_->setObjectName(u"posSvcServiceRow.date"_s);
    date_->setWordWrap(true);
    sub->addWidget(count_);
    sub->addWidget(date_, 1);
    lines->addLayout(sub);
    box->addLayout(lines, 1);
    // Joins the separate labels into one name, so assistive tools can announce the row as a unit.
    setAccessibleName(texts_.kindLabel + u" "_s + texts_.serviceName + u", "_s + texts_.countLabel + u" "_s
                      + texts_.dateText);
    // Must come after the labels are created: it styles all three through their pointers.
    applyTheme();
}

PosSvcServiceRow::Texts PosSvcServiceRow::textsOf(ServiceCardKind kind, const VipInfoServiceModel& card)
{
    Texts t;
    t.imageName = card.GOODSID();
    t.serviceName = card.GOODSNAME();
    // A count card shows the uses left, such as "1 use remaining" or "5 uses remaining". A time
    // card has no such number, so the same label becomes a fixed caption for the date text beside
    // it.
    const bool countCard = kind == ServiceCardKind::calc;
    if (countCard) {
        t.kindLabel = L10n::text(u"计次卡"_s, u"計次卡"_s, u"Count-based card"_s);
        const qint64 left = J::integer(card.raw(u"CALCCOUNT"_s));
        t.countLabel = QString::number(left)
            + L10n::text(u"次"_s, u"次"_s, left == 1 ? u" use remaining"_s : u" uses remaining"_s);
    } else {
        t.kindLabel = L10n::text(u"时段卡"_s, u"時段卡"_s, u"Time-based card"_s);
        t.countLabel = L10n::text(u"有效期"_s, u"有效期"_s, u"Validity period"_s);
    }
    t.dateText = VipInfoServicePage::dateLabel(card, countCard);
    return t;
}

void PosSvcServiceRow::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(title_, t, t.textTheme.bodyLarge, t.scheme.onSurface);
    UiText::apply(count_, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    UiText::apply(date_, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
}

// ---- PosServiceCardSaleView ----------------------------------------------------------------------------

PosServiceCardSaleView::PosServiceCardSaleView(ServiceCardKind kind, VipInfoModel member, QWidget* parent)
    : QWidget(parent), kind_(kind), vip_(std::move(member))
{
    setObjectName(u"PosServiceCardSaleView"_s);
    // Taken once from the member passed in; the rows built from this list are not rebuilt after a
    // sale.
    cards_ = kind_ == ServiceCardKind::calc ? vip_.calcServicList() : vip_.timeServicList();
    // Both switch states must be set before setupContent(), because buildOptions() hands them to
    // the switches as their starting positions.
    print_ = PrintConfig::instance().getBool(u"autoPrint"_s);
    sms_ = login().CompanyConfig().AUTOSENDPAYSMS();
    setupContent();
    // Needs the rows that setupContent() creates, since it writes into them through their
    // pointers.
    refresh();
}

PosServiceCardSaleView::~PosServiceCardSaleView() = default;

QString PosServiceCardSaleView::title(ServiceCardKind kind)
{
    return kind == ServiceCardKind::calc
        ? L10n::text(u"计次卡消费"_s, u"計次卡消費"_s, u"Count-based card consumption"_s)
        : L10n::text(u"时段卡消费"_s, u"時段卡消費"_s, u"Time-based card consumption"_s);
}

QString PosServiceCardSaleView::usedCountText(qint64 count)
{
    const QString n = QString::number(count);
    return L10n::text(u"已经消费"_s + n + u"次"_s, u"已經消費"_s + n + u"次"_s,
                      u"Used "_s + n + (count == 1 ? u" time"_s : u" times"_s));
}

QString PosServiceCardSaleView::passwordAmountText(qint64 count)
{
    const QString n = QString::number(count);
    return L10n::text(n + u"次"_s, n + u"次"_s, n + (count == 1 ? u" use"_s : u" uses"_s));
}

void PosServiceCardSaleView::setupContent()
{
    auto* home = new NavAction({.icon = Glyph::home,
                                .tooltip = L10n::text(u"返回首页"_s, u"返回首頁"_s, u"Back to home"_s),
                                .onPressed = [] { AppNavigator::popToRoot(); }});
    home->setObjectName(u"posSvcHome"_s);

    card_ = new VipInfoView(vip_, {.detailed = true});
    card_->setObjectName(u"posSvcMember"_s);

    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildCards());
    column->addWidget(buildFields());
    column->addWidget(buildOptions());

    const QString confirmText = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s);
    // There are two confirm buttons, this one in the form and one in the bottom bar. Both run
    // submit(), and relayout() shows one of them at a time.
    inlineConfirm_ = new QWidget;
    auto* confirmRow = new QHBoxLayout(inlineConfirm_);
    confirmRow->setContentsMargins(PageLayout::inset(Gap::card, Gap::section, Gap::card, Gap::none));
    confirmRow->addStretch(1);
    auto* confirm = new PaintedButton(confirmText, PaintedButton::filledLook(UiColors::primary));
    confirm->setObjectName(u"posSvcConfirm"_s);
    confirm->setFixedWidth(kConfirmWidth);
    confirm->setMinimumHeight(48);
    // submit() is a coroutine and a click handler cannot await it, so it is started detached. It
    // has to cope by itself with the view going away.
    connect(confirm, &QAbstractButton::clicked, this, [this] { launchDetached([this] { return submit(); }); });
    confirm_ = confirm;
    confirmRow->addWidget(confirm);
    column->addWidget(inlineConfirm_);

    auto* content = new QWidget;
    split_ = new QBoxLayout(QBoxLayout::TopToBottom, content);
    split_->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
    split_->setSpacing(PageLayout::spacingOf(Gap::section));
    split_->addWidget(card_, 0, Qt::AlignTop);
    split_->addWidget(form, 0, Qt::AlignTop);
    // relayout() addresses the three entries by index: 0 is the member card, 1 the form, 2 this
    // stretch. Adding or reordering entries means changing the indices there.
    split_->addStretch(1);

    bar_ = BottomButtonBar::single(
        confirmText, [this] { return submit(); }, QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"posSvcBar"_s);

    NavScaffoldOptions o;
    o.title = title(kind_);
    o.body = PageBody::scrolling(content, 1200);
    o.bottomBar = bar_;
    o.actions = {home};
    NavScaffold::mount(this, o);
    // Comes last because it uses split_, bar_ and inlineConfirm_, which must all exist by now.
    relayout();
}

// The rows only show what the member holds and take no tap; the item to use is picked in
// chooseService().
QWidget* PosServiceCardSaleView::buildCards()
{
    QList<QWidget*> rows;
    for (int i = 0; i < cards_.size(); ++i) {
        auto* row = new PosSvcServiceRow(PosSvcServiceRow::textsOf(kind_, cards_.at(i)));
        row->setObjectName(u"posSvcCard-"_s + QString::number(i));
        rows << row;
    }
    const QString heading = kind_ == ServiceCardKind::calc
        ? L10n::text(u"拥有计次卡"_s, u"擁有計次卡"_s, u"Your count-based cards"_s)
        : L10n::text(u"拥有时段卡"_s, u"擁有時段卡"_s, u"Your time-based cards"_s);
    auto* section = new FormSection(rows, false, new GradientSectionHeader(heading));
    section->setObjectName(u"posSvcCards"_s);
    return section;
}

QWidget* PosServiceCardSaleView::buildFields()
{
    QList<QWidget*> rows;
    // Created with an empty value; refresh() fills in the name once there is a line.
    service_ = new FormSelectRow(
        L10n::text(u"消费项目"_s, u"消費項目"_s, u"Service item"_s), QString(),
        {.placeholder = L10n::text(u"请选择服务项目"_s, u"請選擇服務項目"_s, u"Select a service item"_s),
         .onTap = [this] { launchDetached([this] { return chooseService(); }); }});
    service_->setObjectName(u"posSvcService"_s);
    rows << service_;

    count_ =
        new AppTextField({.hint = L10n::text(u"请输入消费次数"_s, u"請輸入消費次數"_s, u"Enter the number of uses"_s),
                          .keyboardType = KeyboardType::number,
                          .textAlign = Qt::AlignRight,
                          .clearButton = true,
                          .numberRule = NumberInput::integer()});
    count_->setObjectName(u"posSvcPayCount"_s);
    // Typing a count moves existing commission rows along with it, so the cashier need not open
    // the staff editor again.
    connect(count_, &AppTextField::textChanged, this, [this] { followCount(); });
    rows << new FormLabelRow(L10n::text(u"本次消费"_s, u"本次消費"_s, u"Uses this time"_s), count_);

    // used_ exists for time cards only, so code shared by both kinds must test the pointer, as
    // refresh() does.
    if (kind_ == ServiceCardKind::time) {
        const AppTheme& t = AppTheme::of(this);
        TextStyle primary = t.textTheme.bodyLarge;
        primary.color = t.scheme.primary;
        used_ = new FormTextRow(L10n::text(u"累计消费"_s, u"累計消費"_s, u"Cumulative usage"_s), QString(), primary);
        used_->setObjectName(u"posSvcUsed"_s);
        rows << used_;
    }

    saler_ = new FormSelectRow(
        L10n::text(u"服务人员"_s, u"服務人員"_s, u"Service staff"_s), QString(),
        {.placeholder = staffPlaceholder(), .onTap = [this] { launchDetached([this] { return chooseSaler(); }); }});
    saler_->setObjectName(u"posSvcSaler"_s);
    rows << saler_;

    remark_ = new AppTextField({.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter notes"_s)});
    remark_->setObjectName(u"posSvcRemark"_s);
    rows << new FormLabelRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Notes"_s), remark_);

    // Only count cards get the photo row. For time cards photoBox_ stays unset, which is what
    // makes rebuildPhoto() return early.
    if (kind_ == ServiceCardKind::calc) {
        auto* holder = new QWidget;
        photoBox_ = new QVBoxLayout(holder);
        photoBox_->setContentsMargins(0, 0, 0, 0);
        rows << holder;
        rebuildPhoto();
    }
    auto* section = new FormSection(rows);
    section->setObjectName(u"posSvcFields"_s);
    return section;
}

// The cell takes its photo through its constructor options, so each change of photo_ replaces the
// whole cell. Callers set or reset photo_ first and then call this.
void PosServiceCardSaleView::rebuildPhoto()
{
    if (!photoBox_)
        return;
    // The delete callback of the old cell leads here, so that cell may still be running its own
    // handler. Deleting it at once would destroy it under that code; deleteLater() waits for the
    // event loop.
    if (photoCell_)
        photoCell_->deleteLater();
    auto* cell = new PosRetailPhotoCell({.photo = photo_,
                                         .onTap = [this] { launchDetached([this] { return pickPhoto(); }); },
                                         .onDelete =
                                             [this] {
                                                 photo_.reset();
                                                 rebuildPhoto();
                                             }});
    // The tile says what a tap does: add a photo, or change the one there is.
    if (auto* tile = cell->findChild<QAbstractButton*>(u"posRetail.photo"_s)) {
        tile->setObjectName(u"posSvcPhoto"_s);
        tile->setAccessibleName(photoSubtitle(photo_.has_value()));
        tile->setToolTip(tile->accessibleName());
    }
    photoCell_ = cell;
    photoBox_->addWidget(cell);
}

QWidget* PosServiceCardSaleView::buildOptions()
{
    // The two switches take effect at different times: sms_ goes into the request through bill(),
    // while print_ is read only when the completion page is created.
    auto* print = new FormSwitchRow(L10n::text(u"打印小票"_s, u"列印收據"_s, u"Print receipt"_s), print_,
                                    [this](bool on) { print_ = on; });
    print->setObjectName(u"posSvcPrint"_s);
    auto* sms = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s), sms_,
                                  [this](bool on) { sms_ = on; });
    sms->setObjectName(u"posSvcSms"_s);
    auto* section = new FormSection({print, sms});
    section->setObjectName(u"posSvcOptions"_s);
    return section;
}

void PosServiceCardSaleView::refresh()
{
    service_->setValue(goods_ ? goods_->NAME() : QString());
    // The placeholder is left empty here because the row already has staffPlaceholder() as its
    // own.
    saler_->setValue(ServiceCardSale::commissionText(commissionRows_, QString()));
    if (used_)
        used_->setValue(usedCountText(usedCount_));
}

// The line's DISCOUNTPRICE as text, not multiplied by the count; rescale() and splitProblem()
// receive the count as a separate argument. Without a line the text is empty.
QString PosServiceCardSaleView::saleText() const
{
    return goods_ ? posMoneyText(goods_->raw(u"DISCOUNTPRICE"_s)) : QString();
}

// Brings the line's SALEQTY and the commission rows to the typed count. It runs on text changes
// and once more in submit(), so repeated calls with the same count must do nothing.
void PosServiceCardSaleView::followCount()
{
    // Without commission rows there is nothing to rescale, and SALEQTY is left alone;
    // chooseSaler() sets it before opening the editor.
    if (!goods_ || !commissionRows_)
        return;
    // While the field holds no count of at least 1, the line and rows keep their last valid state.
    // Going from 2 through 0 to 3 therefore rescales once, straight to 3.
    const std::optional<qint64> uses = ServiceCardSale::useCount(count_->text());
    if (!uses || *uses == J::integer(goods_->raw(u"SALEQTY"_s)))
        return;
    goods_->set(u"SALEQTY"_s, *uses);
    const QString qty = Fmt::zi(Json(*uses));
    for (const JsonMap& rule : *commissionRows_)
        GoodsModifyCalc::rescale(rule, saleText(), qty);
    refresh();
}

void PosServiceCardSaleView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Picks the arrangement from the window class and the view's width. It runs on each resize, so it
// only sets properties and creates nothing.
void PosServiceCardSaleView::relayout()
{
    const WindowClass window = WindowClass::of(this);
    const bool compact = window == WindowClass::compact;
    const bool side = window.isWide() && width() - 2 * window.sidePadding() >= kSideBySideFrom;
    sideBySide_ = side;
    split_->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side the card takes two fifths and the form the rest; stacked both take the width.
    split_->setStretch(0, side ? 2 : 0);
    split_->setStretch(1, side ? 3 : 0);
    // When stacked, the trailing stretch takes the spare height and keeps the card and form at the
    // top. Side by side it would take width from them, so it gets no share.
    split_->setStretch(2, side ? 0 : 1);
    bar_->setVisible(compact);
    inlineConfirm_->setVisible(!compact);
}

// Disables both confirm buttons, because a resize while a request runs can swap which one is
// visible. busy_ also stops submit() itself.
void PosServiceCardSaleView::setBusy(bool busy)
{
    busy_ = busy;
    confirm_->setEnabled(!busy);
    bar_->setButtonEnabled(0, !busy);
}

// Collects the form state for PosRequests. The count is the field's text, because without
// commission rows the line's SALEQTY can differ from it: a new line holds 1 while the field may
// say 3.
ServiceCardSale::Bill PosServiceCardSaleView::bill() const
{
    ServiceCardSale::Bill b;
    b.kind = kind_;
    b.member = vip_;
    b.line = goods_;
    b.commissionRows = commissionRows_;
    b.photo = photo_.has_value();
    b.sms = sms_;
    b.count = count_->text();
    b.remark = remark_->text();
    return b;
}

QCoro::Task<void> PosServiceCardSaleView::chooseService()
{
    QPointer<PosServiceCardSaleView> self = this;
    auto* page = new VipInfoServicePage(vip_, ServiceCardSale::serviceType(kind_), false);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushFrom(page, this);
    const PageResultValue picked = co_await std::move(shown);
    // Nothing of the view may be touched before this test. A page closed without a choice carries
    // no service model, and the current line then stays.
    if (!self || !picked.canConvert<VipInfoServiceModel>())
        co_return;
    const VipInfoServiceModel item = picked.value<VipInfoServiceModel>();
    // The new line is set before the count field. It starts with SALEQTY 1, so if the text change
    // runs followCount(), the counts are equal and the previous item's rows are not rescaled
    // against the new price.
    goods_ = ServiceCardSale::newGoods(item.values(), ServiceCardSale::usesCountPrice(kind_, login()));
    count_->setText(u"1"_s);
    // Time cards show the uses recorded so far, taken from the picked item; count cards have no
    // row for it.
    if (kind_ == ServiceCardKind::time)
        usedCount_ = J::integer(item.raw(u"PAYCALCCOUNT"_s));
    // Commission shares belong to the item they were entered for.
    commissionRows_.reset();
    refresh();
}

QCoro::Task<void> PosServiceCardSaleView::chooseSaler()
{
    if (!goods_) {
        Hud::toast(L10n::text(u"请先选择消费项目"_s, u"請先選擇消費項目"_s, u"Select a service item first."_s));
        co_return;
    }
    QPointer<PosServiceCardSaleView> self = this;
    // The editor splits commissions over the uses typed here, and gives them back as its quantity.
    if (const std::optional<qint64> typed = ServiceCardSale::useCount(count_->text()))
        goods_->set(u"SALEQTY"_s, *typed);
    auto* page = new GoodsModifyPage(*goods_, kind_ == ServiceCardKind::calc);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    const PageResultValue result = co_await std::move(shown);
    if (!self || !result.canConvert<GoodsModel>())
        co_return;
    const GoodsModel line = result.value<GoodsModel>();
    // Line first, field second: followCount() then finds SALEQTY equal to the text and leaves the
    // old rows alone. The editor's own rows replace them just after.
    goods_ = line;
    count_->setText(Fmt::zi(line.raw(u"SALEQTY"_s)));
    commissionRows_ = xgxzGoodsDataArr(line);
    refresh();
}

QCoro::Task<void> PosServiceCardSaleView::pickPhoto()
{
    QPointer<PosServiceCardSaleView> self = this;
    QCoro::Task<std::optional<QByteArray>> picking = PosRetailPhoto::pick(this);
    const std::optional<QByteArray> picked = co_await std::move(picking);
    // Cancelling keeps the photo already chosen; only the delete button removes it.
    if (!self || !picked)
        co_return;
    photo_ = *picked;
    rebuildPhoto();
}

// Runs the checks in order and stops at the first that fails, with a message. The parameters are
// built only after all form checks pass, and the password question comes after that.
QCoro::Task<void> PosServiceCardSaleView::submit()
{
    if (busy_)
        co_return;
    QPointer<PosServiceCardSaleView> self = this;
    // Ends editing in this form before its values are read; focus held elsewhere in the
    // application is left alone.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    if (J::integer(vip_.raw(u"STATUS"_s)) == 2) {
        Hud::error(L10n::text(u"会员卡已挂失"_s, u"會員卡已掛失"_s, u"This member card has been reported lost."_s));
        co_return;
    }
    if (!goods_) {
        Hud::message(L10n::text(u"请选择消费项目"_s, u"請選擇消費項目"_s, u"Please select a service item."_s));
        co_return;
    }
    // Tests the list in the form it is encoded in, not commissionRows_ itself, so rows that encode
    // to an empty list count as missing too.
    if (login().CompanyConfig().ISNEEDSALER() && PosRequests::serviceCardCommissionList(commissionRows_) == u"[]"_s) {
        QCoro::Task<void> alert = Dialogs::alert(staffPlaceholder());
        co_await std::move(alert);
        co_return;
    }
    const std::optional<qint64> count = ServiceCardSale::useCount(count_->text());
    if (!count) {
        Hud::toast(L10n::text(u"消费次数不能为空或为零"_s, u"消費次數不能為空或為零"_s,
                              u"The number of uses cannot be blank or zero."_s));
        co_return;
    }
    // Makes sure the line and rows match the count just read before the split is checked; if they
    // already do, this returns at once.
    followCount();
    // Commission rows are optional unless the company requires staff, so the split is checked only
    // when there are some.
    if (commissionRows_) {
        if (const QString problem = GoodsModifyCalc::splitProblem(*commissionRows_, saleText(), Fmt::zi(Json(*count)));
            !problem.isEmpty()) {
            Hud::toast(problem);
            co_return;
        }
    }
    // Built before the password dialog, so the request carries the form as it stood at
    // confirmation, whatever changes while the dialog is open.
    JsonMap params = PosRequests::serviceCardUseParams(bill(), login());
    // Only count cards of members with a payment password are asked; a time card goes straight to
    // request().
    if (kind_ == ServiceCardKind::calc && vip_.ISUSEPASSWD()) {
        QCoro::Task<std::optional<QString>> asked = Dialogs::payPassword(
            passwordAmountText(*count), L10n::text(u"支付密码"_s, u"支付密碼"_s, u"Payment password"_s));
        const std::optional<QString> entered = co_await std::move(asked);
        if (!self || !entered)
            co_return;
        // The entry is hashed first because the member's PASSWORD is compared as an MD5 hex
        // string.
        if (ApiSign::md5Hex(*entered) != self->vip_.PASSWORD()) {
            Hud::error(L10n::text(u"密码不正确"_s, u"密碼不正確"_s, u"Incorrect password"_s));
            co_return;
        }
        // Set before the pause, so a second press during it starts no second submission. request()
        // sets it again, which does no harm.
        self->setBusy(true);
        QCoro::Task<void> paused = PosRetailPay::pause(PosRetailPay::kPasswordPause);
        co_await std::move(paused);
        if (!self)
            co_return;
    }
    QCoro::Task<void> sending = self->request(std::move(params));
    co_await std::move(sending);
}

// Sends the use and handles the outcome. The parameters are taken by value because they are read
// again after the wait, when the caller's copy may be gone.
QCoro::Task<void> PosServiceCardSaleView::request(JsonMap params)
{
    QPointer<PosServiceCardSaleView> self = this;
    // The photo goes up even when the form is closed meanwhile.
    const ServiceCardKind kind = kind_;
    // Copied out before the wait, since photo_ cannot be read once the view is destroyed.
    std::optional<QByteArray> photo;
    if (kind == ServiceCardKind::calc)
        photo = photo_;
    setBusy(true);
    SaleSubmission::Result sent;
    std::exception_ptr failure;
    try {
        // A card use carries no amount to find among the bills; a lost answer is told as unknown.
        QCoro::Task<SaleSubmission::Result> call =
            SaleSubmission::send(PosRequests::serviceCardUseCode(kind), params, SaleSubmission::BillLookup{});
        sent = co_await std::move(call);
    } catch (...) {
        // Kept for later, so that an exception, an unknown outcome and a refusal all leave through
        // the one branch below.
        failure = std::current_exception();
    }
    if (failure || sent.outcome == SaleSubmission::Outcome::unknown
        || sent.outcome == SaleSubmission::Outcome::declined) {
        // A refusal recorded nothing; a lost answer may have: the message says which.
        if (failure)
            Hud::message(errorText(failure, L10n::text(u"操作失败"_s, u"操作失敗"_s, u"The operation failed."_s)));
        else if (sent.outcome == SaleSubmission::Outcome::unknown)
            Hud::message(sent.message);
        // Frees the buttons for another try with the entered data still in place. The messages
        // above do not need the view, so they appear even if it is gone.
        if (self)
            self->setBusy(false);
        co_return;
    }
    const QString billId = SaleSubmission::billIdOf(sent.data);
    if (photo)
        PosRetailPhoto::upload(*photo, billId);
    // From here on the view's members are needed; if it was closed, the use is recorded but no
    // completion page opens.
    if (!self)
        co_return;
    // Read from the parameters that were sent, because the count field can still be edited while
    // the answer is awaited.
    const qint64 count = J::integer(params.value(u"Qty"_s));
    auto* complete = new PosCompletePage(ServiceCardSale::completeMode(kind), vip_, billId,
                                         ServiceCardSale::cardName(kind), double(count), print_);
    // busy_ stays set after a success, so the form left behind the completion page cannot send the
    // same use again.
    AppNavigator::pushAdaptive(complete, PresentKind::dialog, false, this);
}
