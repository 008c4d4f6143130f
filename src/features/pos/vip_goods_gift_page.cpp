/*
 * Builds the points-exchange checkout page and carries an exchange from the cart to the server.
 * The constructor reads the print and SMS defaults, totals the points and builds the widgets once;
 * rebuild() then redraws the title, the cells and the bottom bar from the shared lines_,
 * payIntegral_ and busy_. A tap on a cell runs modify(), which recomputes the points and redraws.
 * The bottom bar runs confirm(), whose checks lead to params() and then submit(). These three are
 * coroutines, so a QPointer to the page is tested after a wait before the page is touched again.
 */
#include "features/pos/vip_goods_gift_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/net/api_sign.h"
#include "core/print/print_config.h"
#include "core/session/session.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/two_pane.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pos/goods_modify_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/vip_exchange_cart.h"
#include "features/pos/vip_exchange_views.h"
#include "features/vip/vip_requests.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_thumbnail.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

// A key that holds null counts as missing, so the request rows below leave such a field out
// instead of sending null.
bool present(const JsonMap& map, const QString& key)
{
    return map.contains(key) && !map.value(key).isNull();
}

// A finite real without fraction goes as a whole number (5.0 → 5).
Json wholeOrReal(double c)
{
    // The bound lies just under 2^53 (about 9.007e15), up to which a double holds each whole
    // number exactly, so the cast neither rounds nor overflows. NaN, infinities, larger values and
    // fractions such as 5.5 fall through and stay real.
    if (std::isfinite(c) && c == std::trunc(c) && std::abs(c) < 9.0e15)
        return Json(qint64(c));
    return Json(c);
}

// The salespeople summary in the interface language, for display. It is empty without rows, and
// the empty last argument keeps the Chinese not-entered text out, because GiftCell shows a
// translated prompt of its own.
QString commissionDisplay(const std::optional<QList<JsonMap>>& rows)
{
    if (!rows)
        return {};
    const bool en = L10n::current().kind() == S::Kind::En;
    return PosRetailCalc::commissionText(
        rows,
        [en](const QString& name, const QString& money) {
            return en ? name + u": "_s + money + u" yuan"_s : name + u":"_s + money + u"元"_s;
        },
        QString());
}

// Joins the spans into rich text. A span without a colour goes in bare and so takes the label's
// own colour.
QString spansHtml(const QList<TextSpan>& spans)
{
    QString html;
    for (const TextSpan& s : spans) {
        // Escaped before the tags are added, so that a "<" or "&" in a text shows as itself and is
        // not read as markup.
        const QString text = s.text.toHtmlEscaped();
        html += s.color ? u"<span style=\"color:%1\">%2</span>"_s.arg(UiColors::css(*s.color), text) : text;
    }
    return html;
}

// One cart line: thumbnail, name, points and quantity, and the salespeople; a tap edits it.
class GiftCell : public TapArea
{
public:
    GiftCell(const GoodsModel& line, std::function<void()> onTap, QWidget* parent) : TapArea(std::move(onTap), parent)
    {
        setObjectName(u"vipGoodsGift.cell."_s + line.ID());
        setCursor(Qt::PointingHandCursor);
        const AppTheme& t = AppTheme::of(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(PageLayout::marginsOf(Inset::compact));
        row->addWidget(new GoodsThumb(line, 50, 6, false, this), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        auto* name = new QLabel(line.NAME(), this);
        UiText::apply(name, t, UiText::withWeight(t.textTheme.bodyLarge, 600), t.scheme.onSurface);
        column->addWidget(name);
        const QString unit = L10n::text(u"积分"_s, u"積分"_s, u"Points "_s) + Fmt::zi(line.raw(u"GIFTINTEGRAL"_s));
        auto* figures = new QLabel(this);
        figures->setObjectName(u"vipGoodsGift.figures"_s);
        figures->setWordWrap(true);
        figures->setTextFormat(Qt::RichText);
        figures->setText(spansHtml({{unit + u"  "_s, t.scheme.error},
                                    {GoodsText::detail(line) + u"  "_s, t.scheme.onSurfaceVariant},
                                    {unit + u"  "_s, t.scheme.error},
                                    {u"x "_s + QString::number(line.SALEQTY()), std::nullopt}}));
        UiText::apply(figures, t, t.textTheme.bodyMedium, t.scheme.onSurface);
        column->addWidget(figures);
        const auto rows = xgxzGoodsDataArr(line);
        auto* commission = new QLabel(this);
        commission->setObjectName(u"vipGoodsGift.commission"_s);
        commission->setWordWrap(true);
        // The comparison runs on the fixed Chinese texts, so its answer does not depend on the
        // interface language. The translated prompt or commissionDisplay() is what the cell then
        // shows.
        if (VipGoodsGiftPage::commissionText(rows) == VipGoodsGiftPage::notEnteredText()) {
            commission->setText(u"⚠ "_s
                                + L10n::text(u"尚未录入员工提成，点击进行录入"_s, u"尚未錄入員工提成，點擊進行錄入"_s,
                                             u"No employee commission has been entered. Tap to add it."_s));
            UiText::apply(commission, t, t.textTheme.bodySmall, t.scheme.error);
        } else {
            commission->setText(commissionDisplay(rows));
            UiText::apply(commission, t, t.textTheme.bodySmall, t.scheme.onSurfaceVariant);
        }
        column->addWidget(commission);
        row->addLayout(column, 1);
    }
};

} // namespace

// confirm() waits through this variable rather than calling the timer itself, so a replacement
// takes effect on the next confirmation.
std::function<QCoro::Task<void>(std::chrono::milliseconds)> VipGoodsGiftPage::pause =
    [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); };

// Flattens the line's commission rows into one item per row and salesperson: a row with two
// salespeople and a row with one give three items. The rate fields come from the row, the ID and
// money from the salesperson. confirm() relies on an empty result meaning that nobody is entered
// for the line.
JsonList VipGoodsGiftPage::saleArrOf(const GoodsModel& line)
{
    JsonList out;
    const auto rows = xgxzGoodsDataArr(line);
    if (!rows)
        return out;
    for (const JsonMap& row : *rows) {
        const Json sales = row.value(u"saleArr"_s);
        // A row whose saleArr is absent or not a list names no salesperson and adds nothing.
        if (!sales.isList())
            continue;
        for (const JsonMap& sale : J::mapList(sales)) {
            JsonMap item;
            if (present(sale, u"ID"_s))
                item.insert(u"EmpID"_s, sale.value(u"ID"_s));
            if (present(row, u"NAME"_s))
                item.insert(u"Name"_s, row.value(u"NAME"_s));
            item.insert(u"GoodsMode"_s, J::integer(row.value(u"GOODSMODE"_s)));
            item.insert(u"CalcType"_s, J::integer(row.value(u"CALCTYPE"_s)));
            // A rate of 5.0 goes out as 5, while 2.5 stays 2.5.
            item.insert(u"CalcValue"_s, wholeOrReal(J::dbl(row.value(u"CALCVALUE"_s))));
            if (present(sale, u"MONEY"_s))
                item.insert(u"Money"_s, sale.value(u"MONEY"_s));
            out.append(item);
        }
    }
    return out;
}

// One item per cart line, in cart order. ID, quantity and points are passed on as the line holds
// them and left out when null, while both prices are computed here and are set on each item.
JsonList VipGoodsGiftPage::goodsDetail(const Cart& lines)
{
    JsonList out;
    for (const GoodsModel& line : lines) {
        const JsonMap values = line.values();
        JsonMap item;
        if (present(values, u"ID"_s))
            item.insert(u"GoodsId"_s, values.value(u"ID"_s));
        if (present(values, u"SALEQTY"_s))
            item.insert(u"Qty"_s, values.value(u"SALEQTY"_s));
        const Decimal p = posMoney(values.value(u"DISCOUNTPRICE"_s));
        // Multiplied as Decimal, not double, so that no binary rounding enters the amount before
        // it is cut to two places: 12.50 times 3 gives 37.50.
        const Decimal t = p * Decimal(J::integer(values.value(u"SALEQTY"_s)));
        item.insert(u"Price"_s, Fmt::fixed(Json(p), 2));
        item.insert(u"PayPrice"_s, Fmt::fixed(Json(t), 2));
        item.insert(u"Discount"_s, 1);
        if (present(values, u"GIFTINTEGRAL"_s))
            item.insert(u"PayIntegral"_s, values.value(u"GIFTINTEGRAL"_s));
        item.insert(u"SaleArr"_s, saleArrOf(line));
        out.append(item);
    }
    return out;
}

// Serves as a marker as well as a text: GiftCell compares commissionText() with it to find lines
// without an entry. It must stay untranslated and the same string in both places.
QString VipGoodsGiftPage::notEnteredText()
{
    return u"尚未录入员工提成，点击进行录入"_s;
}

QString VipGoodsGiftPage::commissionText(const std::optional<QList<JsonMap>>& rows)
{
    return PosRetailCalc::commissionText(
        rows, [](const QString& name, const QString& money) { return name + u":"_s + money + u"元"_s; },
        notEnteredText());
}

// The order matters: the switches take their first state from print_ and sms_, and the bottom bar
// its points from payIntegral_, so all three are set before setupContent(). A null cart is
// replaced by an empty one, so lines_ can be dereferenced throughout the page.
VipGoodsGiftPage::VipGoodsGiftPage(VipInfoModel member, std::shared_ptr<Cart> lines, QWidget* parent)
    : AppPage(parent), member_(std::move(member)), lines_(lines ? std::move(lines) : std::make_shared<Cart>())
{
    setObjectName(u"VipGoodsGiftPage"_s);
    print_ = PrintConfig::instance().getBool(u"autoPrint"_s);
    sms_ = Session::instance().loginModelOrEmpty().CompanyConfig().AUTOSENDADDSMS();
    calcRealIntegral();
    setupContent();
}

VipGoodsGiftPage::~VipGoodsGiftPage() = default;

// Stores the cart's points for the bottom bar, the password prompt, the request and the completion
// page. It must run after a change to the lines and before rebuild(), since rebuild() sums the
// title afresh but takes the bar's points from payIntegral_.
qint64 VipGoodsGiftPage::calcRealIntegral()
{
    payIntegral_ = vipbCartTotal(*lines_).points;
    return payIntegral_;
}

void VipGoodsGiftPage::setupContent()
{
    auto* content = new TwoPane(buildProducts(), buildOptions(), 0.58, 720);
    content->setObjectName(u"vipGoodsGift.panes"_s);
    bar_ = new VipbExchangeBottomBar({.points = payIntegral_,
                                      .label = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s),
                                      .labelFontSize = 18,
                                      .onAction = [this] { launchDetached([this] { return confirm(); }); }});
    NavScaffoldOptions o;
    o.title = L10n::text(u"积分兑换"_s, u"積分兌換"_s, u"Redeem points"_s);
    o.header = new VipbExchangeHeader(member_);
    o.body = PageBody::scrolling(content, 960);
    o.bottomBar = bar_;
    scaffold_ = new NavScaffold(o, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold_);
    // Comes last because it fills productsTitle_, cells_ and bar_, which are created above.
    rebuild();
}

// Creates the card with an empty title and an empty cell column; rebuild() fills both.
QWidget* VipGoodsGiftPage::buildProducts()
{
    auto* card = new SectionCard({});
    card->setObjectName(u"vipGoodsGift.products"_s);
    productsTitle_ = new QLabel(card);
    productsTitle_->setObjectName(u"vipGoodsGift.title"_s);
    productsTitle_->setTextFormat(Qt::RichText);
    productsTitle_->setWordWrap(true);
    card->addChild(productsTitle_);
    auto* host = new QWidget(card);
    cells_ = new QVBoxLayout(host);
    cells_->setContentsMargins(0, 0, 0, 0);
    cells_->setSpacing(PageLayout::spacingOf(Gap::item));
    card->addChild(host);
    return card;
}

QWidget* VipGoodsGiftPage::buildOptions()
{
    auto* card = new SectionCard({});
    card->setObjectName(u"vipGoodsGift.options"_s);
    auto* remark =
        new FormInputRow(L10n::text(u"备注说明"_s, u"備註說明"_s, u"Remark"_s),
                         {.hint = L10n::text(u"请输入备注说明"_s, u"請輸入備註說明"_s, u"Enter a remark"_s)});
    remark_ = remark->field();
    remark_->setObjectName(u"vipGoodsGift.remark"_s);
    card->addChild(remark);
    // The switch writes straight to print_, which is read when the completion page is created
    // after the exchange. The SMS switch below feeds sms_, which params() reads.
    auto* print = new FormSwitchRow(L10n::text(u"打印小票"_s, u"列印收據"_s, u"Print receipt"_s), print_,
                                    [this](bool on) { print_ = on; });
    print->setObjectName(u"vipGoodsGift.print"_s);
    print->setMaximumWidth(320);
    card->addChild(print);
    auto* sms = new FormSwitchRow(L10n::text(u"短信通知"_s, u"簡訊通知"_s, u"SMS notification"_s), sms_,
                                  [this](bool on) { sms_ = on; });
    sms->setObjectName(u"vipGoodsGift.sms"_s);
    sms->setMaximumWidth(320);
    card->addChild(sms);
    return card;
}

void VipGoodsGiftPage::rebuild()
{
    const AppTheme& t = AppTheme::of(this);
    const VipbCartTotal total = vipbCartTotal(*lines_);
    const QString count = QString::number(total.count);
    // English needs the singular for one line: "Total points for 1 item:" but "Total points for 3
    // items:". The points are appended after the title as a span of their own.
    const QString title = L10n::current().kind() == S::Kind::En
        ? u"Total points for "_s + count + (total.count == 1 ? u" item:"_s : u" items:"_s)
        : L10n::text(u"共有"_s + count + u"件商品,合计积分:"_s, u"共有"_s + count + u"件商品,合計積分:"_s, QString());
    QList<TextSpan> spans = highlightFirst(title, count, t.scheme.error);
    spans.append({QString::number(total.points), t.scheme.error});
    productsTitle_->setText(spansHtml(spans));
    UiText::apply(productsTitle_, t, UiText::withWeight(t.textTheme.bodyLarge, 600), t.scheme.onSurface);

    // Later: a stepper or cell may be the sender of this very rebuild.
    while (QLayoutItem* item = cells_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() runs only when control is back in the event loop, so the old cell is
            // hidden now to keep it from showing beside the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting the item does not delete its
        // widget, hence the two separate deletions.
        delete item;
    }
    for (const GoodsModel& line : *lines_) {
        // Both lambdas hold the line by value, because a reference into lines_ could dangle once
        // the list changes.
        cells_->addWidget(new GiftCell(
            line, [this, line] { launchDetached([this, line] { return modify(line); }); }, cells_->parentWidget()));
    }
    VipbExchangeBottomBar::Options o{
        .points = payIntegral_, .label = L10n::text(u"确定"_s, u"確定"_s, u"Confirm"_s), .labelFontSize = 18};
    // While busy the bar gets no action; confirm() also returns on busy_, which covers a tap
    // already under way.
    if (!busy_)
        o.onAction = [this] { launchDetached([this] { return confirm(); }); };
    bar_->setOptions(o);
}

void VipGoodsGiftPage::setBusy(bool on)
{
    busy_ = on;
    rebuild();
}

// Takes a snapshot of the remark, the lines, the SMS choice and the points at the moment of the
// call. The detail rows travel as JSON text inside the form, not as a nested list.
JsonMap VipGoodsGiftPage::params() const
{
    VipRequests::ExchangeForm form;
    form.remark = remark_ ? remark_->text() : QString();
    form.goodsDetail = Json(goodsDetail(*lines_)).encodeText();
    form.sms = sms_;
    form.payIntegral = payIntegral_;
    return VipRequests::exchangeParams(member_, form);
}

// Opens the editor for one line and waits until it closes. The page result is not used: the points
// and the cells are refreshed from lines_ however the editor was left. The line is a by-value
// parameter, so it lives in the coroutine across the wait.
QCoro::Task<void> VipGoodsGiftPage::modify(GoodsModel line)
{
    QPointer<VipGoodsGiftPage> self = this;
    auto* page = new GoodsModifyPage(line, false);
    QCoro::Task<PageResultValue> shown = AppNavigator::pushAdaptive(page, PresentKind::dialog, true, this);
    co_await std::move(shown);
    if (!self)
        co_return;
    self->calcRealIntegral();
    self->rebuild();
}

// Checks in order that no exchange is running, that the cart has lines, that the salespeople are
// entered if the company requires them, and that the password matches if the member uses one. Each
// failed check ends the attempt before busy_ is set, so the user can correct it and try again.
QCoro::Task<void> VipGoodsGiftPage::confirm()
{
    if (busy_)
        co_return;
    QPointer<VipGoodsGiftPage> self = this;
    if (lines_->isEmpty()) {
        Hud::toast(L10n::text(u"请选择商品"_s, u"請選擇商品"_s, u"Please select a product"_s));
        co_return;
    }
    if (Session::instance().loginModelOrEmpty().CompanyConfig().ISNEEDSALER()) {
        for (const GoodsModel& line : *lines_) {
            if (!saleArrOf(line).isEmpty())
                continue;
            const QString name = line.NAME();
            QCoro::Task<void> alert =
                Dialogs::alert(L10n::text(name + u"尚未录入员工提成"_s, name + u"尚未輸入員工提成"_s,
                                          u"Employee commission has not been entered for "_s + name + u"."_s));
            // Stops at the first line without a salesperson, so one alert appears per attempt.
            // Nothing after the wait uses the page or the loop's line, so neither needs to outlive
            // the alert.
            co_await std::move(alert);
            co_return;
        }
    }
    if (!member_.ISUSEPASSWD()) {
        QCoro::Task<void> sent = submit(params());
        co_await std::move(sent);
        co_return;
    }
    const QString points = QString::number(payIntegral_);
    const QString amount = L10n::current().kind() == S::Kind::En
        ? u"Pay "_s + points + (payIntegral_ == 1 ? u" point"_s : u" points"_s)
        : L10n::text(u"支付积分"_s + points, u"支付積分"_s + points, QString());
    QCoro::Task<std::optional<QString>> asked =
        Dialogs::payPassword(amount, L10n::text(u"支付密码"_s, u"支付密碼"_s, u"Payment password"_s));
    const std::optional<QString> entered = co_await std::move(asked);
    // No value means the prompt was left without an entry; the attempt ends without an error
    // message.
    if (!self || !entered)
        co_return;
    // Taken before the pause, so that a remark or switch changed during the wait does not alter
    // what is sent.
    const JsonMap request = params();
    // PASSWORD is compared with the MD5 hex of the entry, not with the entry itself.
    if (ApiSign::md5Hex(*entered) != member_.PASSWORD()) {
        Hud::error(L10n::text(u"密码不正确"_s, u"密碼不正確"_s, u"Incorrect password"_s));
        co_return;
    }
    // Set before the pause, so that a second tap during the wait cannot start another exchange.
    setBusy(true);
    QCoro::Task<void> waited = pause(passwordDelay);
    co_await std::move(waited);
    if (!self)
        co_return;
    QCoro::Task<void> sent = submit(request);
    co_await std::move(sent);
}

// Sends the request and opens the completion page. Success leaves busy_ set, so the same lines
// cannot be sent again from this page; an ApiException shows its message and clears busy_ for
// another try. The request is a by-value parameter, so it outlives the caller's copy during the
// call.
QCoro::Task<void> VipGoodsGiftPage::submit(JsonMap request)
{
    QPointer<VipGoodsGiftPage> self = this;
    // The path without a password arrives here with busy_ still unset; after a password it is
    // already set and this just redraws.
    setBusy(true);
    try {
        QCoro::Task<QString> call = VipRequests::exchange(request);
        const QString billId = co_await std::move(call);
        if (!self)
            co_return;
        // Built before exchanged() is emitted, so the completion page takes its points and member
        // before any listener reacts to the signal.
        auto* complete = new PosCompletePage(PosCompletePage::exchange, member_, billId, u"积分兑换"_s,
                                             double(payIntegral_), print_);
        emit exchanged();
        AppNavigator::push(complete, this);
    } catch (const ApiException& e) {
        Hud::error(e.message());
        // The page may have been closed during the call; the message is still shown, but the busy
        // state is touched only if the page is there.
        if (self)
            self->setBusy(false);
    }
}
