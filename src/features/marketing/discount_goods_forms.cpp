/*
 * Lets a shop offer an item at a reduced price: one form serves both a page that publishes an
 * offer and a page that changes, stops or resumes one. The form is filled from a stored entry, the
 * goods chooser and the date picker, and value() gathers the result. Before a write, refused()
 * validates that result and marks the failing field; after it passes, the page turns the values
 * into parameters and submits them. The form keeps at most one failed check at a time in check_.
 * Each page guards its requests with busy flags so that a second tap does nothing while one is
 * running.
 */
#include "features/marketing/discount_goods_forms.h"

#include "core/app/app_navigator.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/l10n.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/form/record_write.h"
#include "core/ui/form/tap_runs.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/theme/app_theme.h"
#include "core/utils/detached_task.h"
#include "core/utils/error_text.h"
#include "core/utils/fmt.h"
#include "features/account/account_expense.h"
#include "features/goods/choose_goods_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/widgets/goods_image_banner.h"
#include "features/marketing/widgets/marketing_b_logic.h"
#include "features/marketing/widgets/marketing_state_write.h"
#include "shared/models/goods_models.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

// These strings are keys as well as texts: setCheck and refused compare them by value with what
// validateDiscountGoods returns. Rewording one here alone would leave the matching field without
// its error.
const QString kPriceZero = u"商品原价不能为零"_s;
const QString kDisPriceZero = u"优惠价不能为零"_s;
const QString kNoGoods = u"请先选择商品"_s;

// After this frame, so the message has its place before the row is scrolled to.
void reveal(QWidget* target, QWidget* focus)
{
    // Both widgets are held by guarded pointers because the page may close before the frame
    // callback runs. They are tested separately, so the row is still scrolled to when only the
    // focus target is gone.
    QPointer<QWidget> row = target;
    QPointer<QWidget> f = focus;
    FrameScheduler::instance().addPostFrameCallback([row, f] {
        if (!row)
            return;
        PageBody::reveal(row);
        if (f)
            f->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace

// ---- DiscountGoodsForm -------------------------------------------------------------------------------

DiscountGoodsForm::DiscountGoodsForm(const QString& prefix, bool add, QWidget* parent) : QWidget(parent), add_(add)
{
    QPointer<DiscountGoodsForm> self = this;
    // Shared by the goods row and, in the editor, by the labels of the item rows. The form is
    // tested again inside the task, so the code does not rely on launchDetached starting it at
    // once.
    const auto choose = [self] {
        if (self)
            launchDetached([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->chooseGoods();
            });
    };
    // Builds a text field tied to the check it can fail, if it has one. Typing clears the error
    // only when it belongs to this field: with the original price marked, typing in the discount
    // price leaves the mark alone.
    const auto field = [&](const QString& name, const QString& hint, KeyboardType keyboard, InputFormat format,
                           std::optional<QString> key) {
        auto* f = new AppTextField(
            {.hint = hint, .keyboardType = keyboard, .inputFormat = format, .onChanged = [this, key](const QString&) {
                 // The test of key itself matters: for fields without a check, an empty key would
                 // equal an empty check_ and every keystroke would reset the errors for nothing.
                 if (key && check_ == key)
                     setCheck(std::nullopt);
             }});
        f->setObjectName(prefix + name);
        return f;
    };
    price_ = field(u"price"_s, L10n::text(u"请输入商品原价"_s, u"請輸入商品原價"_s, u"Enter the original price"_s),
                   KeyboardType::number, InputFormat::decimal, kPriceZero);
    disPrice_ = field(u"disPrice"_s, L10n::text(u"请输入优惠价"_s, u"請輸入優惠價"_s, u"Enter the discount price"_s),
                      KeyboardType::number, InputFormat::decimal, kDisPriceZero);
    remark_ = field(u"remark"_s, L10n::text(u"请输入优惠说明"_s, u"請輸入優惠說明"_s, u"Enter offer details"_s),
                    KeyboardType::text, InputFormat::none, std::nullopt);
    tel_ = field(u"tel"_s, L10n::text(u"请输入联系电话"_s, u"請輸入聯絡電話"_s, u"Enter a phone number"_s),
                 KeyboardType::phone, InputFormat::none, std::nullopt);
    address_ = field(u"address"_s, L10n::text(u"请输入联系地址"_s, u"請輸入聯絡地址"_s, u"Enter a contact address"_s),
                     KeyboardType::text, InputFormat::none, std::nullopt);

    goodsRow_ = new FormSelectRow(
        L10n::text(u"优惠商品"_s, u"優惠商品"_s, add ? u"Discounted product"_s : u"Discount product"_s), QString(),
        {.placeholder = L10n::text(u"请先选择商品"_s, u"請先選擇商品"_s, u"Select a product first"_s),
         .onTap = choose});
    goodsRow_->setObjectName(prefix + u"goods"_s);
    // Makes the row reachable by Tab and by click; refused also moves the focus here when no item
    // is chosen.
    goodsRow_->setFocusPolicy(Qt::StrongFocus);
    // In the editor a tap on the label of an item row chooses another item; a tap in its field edits it.
    const auto labelled = [&](const QString& name, const QString& label, QWidget* control, bool required) {
        // The required flag is passed on only for the add page. The editor leaves it off, though
        // refused applies the same price checks to both.
        auto* row = new FormLabelRow(label, control,
                                     {.required = add && required, .onTap = add ? std::function<void()>() : choose});
        row->setObjectName(prefix + name + u"Row"_s);
        return row;
    };
    auto* priceRow = labelled(u"price"_s, L10n::text(u"商品原价"_s, u"商品原價"_s, u"Original price"_s), price_, true);
    auto* disPriceRow = labelled(u"disPrice"_s,
                                 add ? L10n::text(u"优  惠  价"_s, u"優  惠  價"_s, u"Discount price"_s)
                                     : L10n::text(u"优惠价"_s, u"優惠價"_s, u"Discounted price"_s),
                                 disPrice_, true);
    auto* remarkRow = labelled(
        u"remark"_s, L10n::text(u"优惠说明"_s, u"優惠說明"_s, add ? u"Offer details"_s : u"Offer description"_s),
        remark_, false);
    const auto dateRow = [&](const QString& name, const QString& label, bool begin) {
        // begin is captured by value in the inner handler, since the row outlives this constructor
        // and the local lambda that builds it.
        auto* row =
            new FormSelectRow(label, QString(), {.onTap = tapRuns(this, [this, begin] { return pickDate(begin); })});
        row->setObjectName(prefix + name);
        return row;
    };
    beginRow_ = dateRow(u"begin"_s, L10n::text(u"开始日期"_s, u"開始日期"_s, u"Start date"_s), true);
    endRow_ = dateRow(u"end"_s, L10n::text(u"截止日期"_s, u"截止日期"_s, u"End date"_s), false);
    // The contact rows get no tap handler, so in the editor their labels do not open the goods
    // chooser as those of the item rows do.
    auto* telRow = new FormLabelRow(L10n::text(u"联系电话"_s, u"聯絡電話"_s, u"Phone number"_s), tel_);
    auto* addressRow = new FormLabelRow(L10n::text(u"联系地址"_s, u"聯絡地址"_s, u"Contact address"_s), address_);

    // The host keeps the banner's place at the top of the card while showBanner swaps the banner
    // inside it. bannerBox_ must be set before the first showBanner call below.
    auto* bannerHost = new QWidget;
    bannerBox_ = new QVBoxLayout(bannerHost);
    bannerBox_->setContentsMargins(0, 0, 0, 0);
    showBanner(QString(), 0);

    const auto card = [](const QString& title, QList<QWidget*> rows) {
        auto* c = new SectionCard({.title = title});
        c->addChild(new FormSection(rows));
        return c;
    };
    // The editor is one column; the add page puts its sections side by side where they fit.
    auto* grid =
        add ? new AdaptiveGrid({.minTileWidth = 360}) : new AdaptiveGrid({.minTileWidth = 360, .maxColumns = 1});
    grid->setObjectName(prefix + u"grid"_s);
    auto* goodsCard = new SectionCard(
        {.title = add ? L10n::text(u"优惠商品信息"_s, u"優惠商品資訊"_s, u"Discounted product details"_s)
                      : L10n::text(u"商品信息"_s, u"商品資訊"_s, u"Product details"_s)});
    goodsCard->addChild(bannerHost);
    goodsCard->addChild(new FormSection({goodsRow_}));
    grid->addTile(goodsCard);
    grid->addTile(card(add ? L10n::text(u"优惠信息"_s, u"優惠資訊"_s, u"Discount details"_s)
                           : L10n::text(u"优惠价格"_s, u"優惠價格"_s, u"Prices"_s),
                       {priceRow, disPriceRow, remarkRow}));
    grid->addTile(
        card(add ? L10n::text(u"有效期和联系信息"_s, u"有效期和聯絡資訊"_s, u"Validity and contact"_s)
                 : L10n::text(u"优惠期限与联系信息"_s, u"優惠期限與聯絡資訊"_s, u"Validity period and contact"_s),
             {beginRow_, endRow_, telRow, addressRow}));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(grid);
    column->addStretch(1);
}

// Replaces the banner with a new one for another item instead of updating it. The old one is
// removed with deleteLater, so it is not destroyed in the middle of an event, and banner_ is
// pointed at the new one at once.
void DiscountGoodsForm::showBanner(const QString& id, int count)
{
    if (banner_)
        banner_->deleteLater();
    banner_ = new MarketingAGoodsBanner(id, count);
    banner_->setAccessibleName(L10n::text(u"商品图片预览"_s, u"商品圖片預覽"_s, u"Product image preview"_s));
    bannerBox_->addWidget(banner_);
}

MarketingA::DiscountGoods DiscountGoodsForm::value() const
{
    // The values are matched by position, so they must follow the member order of DiscountGoods.
    // Several neighbours, such as price, remark and tel, are plain text, and swapping them would
    // still compile.
    return {address_->text(), begin_, disPrice_->text(), end_, goodsId_, price_->text(), remark_->text(), tel_->text()};
}

// Loads a stored entry into every field, the banner and the dates. goodsId_ is kept apart from the
// shown name: value() sends the identifier, while the row only displays the name.
void DiscountGoodsForm::setEntry(const DiscountGoodsModel& e)
{
    goodsId_ = AccountExpense::rawStr(e, u"GOODSID"_s);
    goodsRow_->setValue(e.GOODSNAME());
    // Prices are shown with two decimals, so 12.5 appears as 12.50.
    price_->setText(Fmt::fixed(e.raw(u"PRICE"_s), 2));
    disPrice_->setText(Fmt::fixed(e.raw(u"DISPRICE"_s), 2));
    remark_->setText(e.GOODSREMARK());
    tel_->setText(e.TEL());
    address_->setText(e.ADDRESS());
    showBanner(e.GOODSID(), int(J::integer(e.raw(u"IMAGECOUNT"_s))));
    setDates(mbDate(e.BEGINDATE()), mbDate(e.raw(u"ENDDATE"_s)));
}

void DiscountGoodsForm::setDates(std::optional<QDateTime> begin, std::optional<QDateTime> end)
{
    begin_ = begin;
    end_ = end;
    showDates();
}

// begin_ and end_ hold the dates and the rows only display them. value() reads the members, so
// code that changes a date must call this to keep the screen in step.
void DiscountGoodsForm::showDates()
{
    beginRow_->setValue(MarketingA::dateStr(begin_));
    endRow_->setValue(MarketingA::dateStr(end_));
}

// Rewrites the errors of all three fields on each call, so marking one clears the others. With the
// discount price key, price and goods get an empty text and only the discount price shows its
// message; without a key all three are emptied.
void DiscountGoodsForm::setCheck(const std::optional<QString>& key)
{
    check_ = key;
    const QString text = key ? MarketingA::discountGoodsCheckText(*key, add_) : QString();
    price_->setErrorText(key == kPriceZero ? text : QString());
    disPrice_->setErrorText(key == kDisPriceZero ? text : QString());
    goodsRow_->setErrorText(key == kNoGoods ? text : QString());
}

// Opens the goods chooser and copies the chosen item into the form. The form may be destroyed
// while the chooser is open, so after the wait everything goes through self.
QCoro::Task<void> DiscountGoodsForm::chooseGoods()
{
    QPointer<DiscountGoodsForm> self = this;
    QCoro::Task<PageResultValue> picking =
        AppNavigator::pushAdaptive(new ChooseGoodsPage(-1), PresentKind::largeDialog, true, this);
    const PageResultValue picked = co_await std::move(picking);
    // A result that is not a goods model, as when nothing was chosen, leaves the form as it was.
    if (!self || !picked.canConvert<GoodsModel>())
        co_return;
    const GoodsModel goods = picked.value<GoodsModel>();
    self->goodsId_ = AccountExpense::rawStr(goods, u"ID"_s);
    self->goodsRow_->setValue(goods.str(u"NAME"_s));
    // The item's own price replaces whatever was typed as the original price; the discount price
    // is left alone.
    self->price_->setText(Fmt::fixed(goods.raw(u"PRICE"_s), 2));
    self->showBanner(goods.str(u"ID"_s), int(J::integer(goods.raw(u"IMAGECOUNT"_s))));
    // A pick settles the missing item check on both pages. In the editor it also clears the zero
    // price check, whatever price the item brought, and the next save tests it again. A discount
    // price error stays.
    if (self->check_ == kNoGoods || (!self->add_ && self->check_ == kPriceZero))
        self->setCheck(std::nullopt);
}

QCoro::Task<void> DiscountGoodsForm::pickDate(bool begin)
{
    QPointer<DiscountGoodsForm> self = this;
    // The result only tells whether a date was chosen. The rows are redrawn from begin_ and end_,
    // which are handed to the picker here, and a cancelled picker leaves them untouched.
    QCoro::Task<std::optional<QDateTime>> asking = pickRangeEnd(this, begin, begin_, end_);
    const std::optional<QDateTime> picked = co_await std::move(asking);
    if (self && picked)
        self->showDates();
}

namespace {

// The first failed check of a form, shown and revealed; true when one failed.
bool refused(DiscountGoodsForm* form, bool add)
{
    const MarketingA::DiscountGoods g = form->value();
    // The discount price goes first and the original price second; both are text, so a swap would
    // compile and mark the wrong field. The missing item is tested only once the prices pass, so a
    // form with both problems reports the price first.
    std::optional<QString> failed = MarketingA::validateDiscountGoods(g.disPrice, g.price);
    // An entry must name its item: "GoodsId" without a value would offer nothing.
    if (!failed && !g.goodsId)
        failed = kNoGoods;
    if (!failed)
        return false;
    // The error is set before reveal is called, because its text changes the layout that the
    // scrolling in the next frame depends on.
    form->setCheck(failed);
    Hud::toast(MarketingA::discountGoodsCheckText(*failed, add));
    if (*failed == kNoGoods)
        reveal(form->goodsRow(), form->goodsRow());
    else {
        // Any key other than the missing item or the zero original price ends up at the discount
        // price. A new check in the validator therefore needs its own branch here and in setCheck.
        AppTextField* f = *failed == kPriceZero ? form->price() : form->disPrice();
        reveal(f, f->editor());
    }
    return true;
}

} // namespace

// ---- AddDiscountGoodsPage ----------------------------------------------------------------------------

AddDiscountGoodsPage::AddDiscountGoodsPage(QWidget* parent) : AppPage(parent)
{
    setObjectName(u"AddDiscountGoodsPage"_s);
    form_ = new DiscountGoodsForm(u"addDiscountGoods."_s, true);
    // When clock is set it supplies the time, which makes the starting dates predictable. Both
    // dates are derived from this one reading, so they cannot drift apart.
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    form_->setDates(now, MarketingA::addCalendar(now, 1));
    bar_ = BottomButtonBar::single(
        L10n::text(u"确认发行"_s, u"確認發行"_s, u"Publish offer"_s), [this] { return save(); },
        QColor::fromRgba(BottomButtonBar::kLegacyOrange), true);
    bar_->setObjectName(u"addDiscountGoods.publish"_s);
    NavScaffoldOptions o;
    o.title = L10n::text(u"添加优惠商品"_s, u"新增優惠商品"_s, u"Add Discounted Product"_s);
    o.body =
        PageBody::scrolling(column({form_}, Gap::section, Inset::page), AppTheme::of(this).components.wideBodyWidth);
    o.bottomBar = bar_;
    NavScaffold::mount(this, o);
}

QCoro::Task<void> AddDiscountGoodsPage::save()
{
    // saving_ is tested first, so a second tap during a request neither validates again nor shows
    // another toast.
    if (saving_ || refused(form_, true))
        co_return;
    // The parameters are taken before the request starts, so typing while it runs does not change
    // what is sent.
    const JsonMap params = MarketingA::discountGoodsParams(form_->value());
    QPointer<AddDiscountGoodsPage> self = this;
    // This method never sets saving_ itself; the busy callback built from saving_ and the bar
    // does, so leaving it out would disable the guard above.
    RecordWrite::Request write{
        .code = MarketingRequests::kAddDiscountGoodsCode,
        .params = params,
        .busy = RecordWrite::busyOn(saving_, bar_),
        .doneText = L10n::text(u"发布成功"_s, u"發布成功"_s, u"Offer published"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        // The message is shown only while the page still exists. errorText has to be called inside
        // the handler, where current_exception still refers to the failure.
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

// ---- EditDiscountGoodsPage ---------------------------------------------------------------------------

EditDiscountGoodsPage::EditDiscountGoodsPage(DiscountGoodsModel entry, QWidget* parent)
    : AppPage(parent), model_(std::move(entry)), billId_(AccountExpense::rawStr(model_, u"BILLID"_s))
{
    // billId_ is read from model_ because entry has already been moved from. Members are
    // initialised in declaration order, so model_ must stay declared before billId_.
    setObjectName(u"EditDiscountGoodsPage"_s);
    form_ = new DiscountGoodsForm(u"editDiscountGoods."_s, false);
    form_->setEntry(model_);
    NavScaffoldOptions o;
    o.title = L10n::text(u"优惠商品详情"_s, u"優惠商品詳情"_s, u"Discount product details"_s);
    o.body = PageBody::scrolling(column({form_}, Gap::section, Inset::page), AppTheme::of(this).components.bodyWidth);
    // Without an identifier there is no entry to update, stop or resume.
    if (billId_) {
        // Button 0 stops or resumes and button 1 saves. save disables button 1 and stopOrResume
        // passes 0, so reordering the pair means changing both. The first label is fixed here from
        // the state the entry had when the page opened.
        bar_ = BottomButtonBar::pair([this] { return stopOrResume(); }, [this] { return save(); },
                                     model_.ISSTOP() ? L10n::text(u"恢复"_s, u"恢復"_s, u"Resume listing"_s)
                                                     : L10n::text(u"停止"_s, u"停止"_s, u"Stop listing"_s),
                                     L10n::text(u"修改"_s, u"修改"_s, u"Save changes"_s));
        bar_->setObjectName(u"editDiscountGoods.actions"_s);
        o.bottomBar = bar_;
    }
    NavScaffold::mount(this, o);
}

QCoro::Task<void> EditDiscountGoodsPage::save()
{
    // Without an identifier bar_ is never created, so this return also keeps the busy callback
    // below from using it.
    if (saving_ || !billId_ || refused(form_, false))
        co_return;
    const JsonMap params = MarketingA::discountGoodsParams(form_->value(), billId_, true);
    QPointer<EditDiscountGoodsPage> self = this;
    RecordWrite::Request write{
        .code = MarketingRequests::kUpdateDiscountGoodsCode,
        .params = params,
        .busy =
            [this](bool on) {
                saving_ = on;
                // Only the save button is disabled, and saving_ is separate from switching_, so a
                // running save does not block stopping or resuming.
                bar_->setButtonEnabled(1, !on);
            },
        .doneText = L10n::text(u"修改成功"_s, u"修改成功"_s, u"Changes saved"_s),
    };
    try {
        co_await RecordWrite::submit(this, std::move(write));
    } catch (...) {
        if (self)
            Hud::message(errorText(std::current_exception(), CommonTexts::operationFailed()));
    }
}

// Stops a running offer or resumes a stopped one. Both sets of codes, questions and texts are
// handed over together, and the state passed to run is the one that chose the button's label, so
// the two agree.
QCoro::Task<void> EditDiscountGoodsPage::stopOrResume()
{
    if (switching_ || !billId_)
        co_return;
    const MarketingStateWrite write{
        .stopCode = MarketingRequests::kStopDiscountGoodsCode,
        .resumeCode = MarketingRequests::kResumeDiscountGoodsCode,
        .stopQuestion = L10n::text(u"您是否要停止发布这个优惠商品?"_s, u"您是否要停止發佈這個優惠商品?"_s,
                                   u"Stop publishing this discount product?"_s),
        .resumeQuestion = L10n::text(u"您是否要恢复发布这个优惠商品?"_s, u"您是否要恢復發佈這個優惠商品?"_s,
                                     u"Resume publishing this discount product?"_s),
        .stoppedText = L10n::text(u"已经停止"_s, u"已經停止"_s, u"Listing stopped"_s),
        .resumedText = L10n::text(u"已经恢复"_s, u"已經恢復"_s, u"Listing resumed"_s),
        .busy = RecordWrite::busyOn(switching_, bar_, 0),
    };
    // write lives in this coroutine's frame until the wait ends, so run can use its texts and
    // callback after suspending. Launching the task without awaiting it would end that lifetime
    // early.
    QCoro::Task<void> switched = write.run(this, model_.ISSTOP(), *billId_);
    co_await std::move(switched);
}
