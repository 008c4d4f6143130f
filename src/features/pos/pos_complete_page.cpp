/*
 * Shows the result of a finished sale or redemption: the amount, the printing state, a coupon
 * offer for a member and a QR code for a customer not yet linked. The constructor builds the whole
 * page at once and then starts the slow work, printing and fetching the code, as detached tasks
 * that check a QPointer before touching the page again. Their results are kept in receiptMissing_
 * and qrText_, which setupContent reads, so a rebuild for a new theme, language or dialog state
 * loses nothing. Once the page has a route, showEvent installs the back guard and settles the
 * focus.
 */
#include "features/pos/pos_complete_page.h"

#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/app/page_routes.h"
#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/net/api_exception.h"
#include "core/net/plain_get.h"
#include "core/platform/qr_encoder.h"
#include "core/print/print_manager.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/adaptive/page_body.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/wide_actions_frame.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_manager.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/pos/pos_requests.h"
#include "features/vip/vip_requests.h"
#include "shared/sale/pos_retail_calc.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;
using PageLayout::Gap;
using PageLayout::Inset;

namespace {

constexpr int kCheckSide = 72;
constexpr int kQrMargin = 16;
constexpr int kQrRadius = 12;
constexpr int kQrDialogSide = 240;
constexpr int kQrPageSide = 320;
constexpr double kTwoColumnWidth = 840;
constexpr double kTwoColumnMaxScale = 1.4;

// Reads bindingTimeout at the time of the call, so a changed value counts from the next request
// on.
QCoro::Task<Json> defaultHttpGet(QUrl url, JsonMap query)
{
    QCoro::Task<Json> call = PlainGet::get(std::move(url), std::move(query), PosCompletePage::bindingTimeout);
    co_return co_await std::move(call);
}

QCoro::Task<bool> defaultPrinter(QString billId, int kind)
{
    QCoro::Task<bool> printing = PrintManager::instance().printWithBillID(std::move(billId), kind);
    co_return co_await std::move(printing);
}

// The error colour stands in for themes that carry no semantic colours.
QColor moneyColour(const AppTheme& t)
{
    return t.semanticColors ? t.semanticColors->money : t.scheme.error;
}

// The check mark in a circle, painted in the primary colour of the theme in force.
class CheckMark : public QWidget
{
public:
    CheckMark()
    {
        setObjectName(u"posCompleteIcon"_s);
        setFixedSize(kCheckSide, kCheckSide);
    }

protected:
    // Everything scales with the side. At 72 the circle's box starts at 5.76 and the pen is 5.04
    // wide, half of it outside the box, so the stroke begins about 3.2 from the edge and is not
    // cut off.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = AppTheme::of(this).scheme.primary;
        const double s = kCheckSide;
        p.setPen(QPen(c, s * 0.07));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
        QPainterPath tick;
        tick.moveTo(s * 0.29, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.66);
        tick.lineTo(s * 0.72, s * 0.37);
        p.setPen(QPen(c, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
};

// A QR code on a white rounded square; an empty square of the same size until the text is known.
class QrSquare : public QWidget
{
public:
    explicit QrSquare(int side)
    {
        setObjectName(u"posCompleteQr"_s);
        setFixedSize(side, side);
        setAccessibleName(L10n::text(u"会员二维码"_s, u"會員 QR Code"_s, u"Member QR code"_s));
    }
    // The old code is dropped first, so no text, or a text the encoder cannot turn into a code,
    // leaves width_ at 0 and paintEvent stops after the white square.
    void setText(const std::optional<QString>& text)
    {
        modules_.clear();
        width_ = 0;
        if (text) {
            if (std::optional<QrModules> code = QrEncoder::encode(text->toUtf8(), QrEncoder::Correction::m)) {
                width_ = code->width;
                modules_ = std::move(code->dark);
            }
        }
        update();
    }
    bool hasCode() const { return width_ > 0; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ShapePainter p(this);
        // A code is read dark on white whatever the theme.
        p.setBrush(Qt::white);
        p.drawRoundedRect(rect(), kQrRadius, kQrRadius);
        if (!width_)
            return;
        // Smoothed edges would leave pale seams between neighbouring dark modules.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::black);
        // The margin keeps a white border around the code. A side of 240 leaves 208 for the
        // modules, so a code 25 modules wide gets cells of 8.32; the extra 0.5 on each drawn cell
        // closes the gaps such fractions would leave.
        const double cell = double(width() - 2 * kQrMargin) / width_;
        // The modules lie row after row: in a code 25 wide, column 3 of row 2 is entry 2 * 25 + 3
        // = 53.
        for (int y = 0; y < width_; ++y)
            for (int x = 0; x < width_; ++x)
                if (modules_[size_t(y) * size_t(width_) + size_t(x)])
                    p.drawRect(QRectF(kQrMargin + x * cell, kQrMargin + y * cell, cell + 0.5, cell + 0.5));
    }

private:
    std::vector<quint8> modules_;
    int width_ = 0;
};

// Success card and QR card side by side on wide content, else stacked.
class CompleteColumns : public QWidget
{
public:
    // `qr` may be null, and then the success card stands alone. The box starts stacked; the first
    // resize decides whether the cards go side by side.
    CompleteColumns(QWidget* success, QWidget* qr, bool allowTwo) : success_(success), qr_(qr), allowTwo_(allowTwo)
    {
        setObjectName(u"posCompleteTwoPane"_s);
        box_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
        box_->setContentsMargins(0, 0, 0, 0);
        box_->setSpacing(PageLayout::spacingOf(Gap::loose, this));
        box_->addWidget(success, 7, Qt::AlignTop);
        if (qr)
            box_->addWidget(qr, 6, Qt::AlignTop);
    }
    bool sideBySide() const { return box_->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // All conditions must hold: 900 wide at a text scale of 1.5 stays stacked, because large
        // text would be squeezed in half the width, while 900 at 1.4 goes side by side.
        const bool two = allowTwo_ && qr_ && width() >= kTwoColumnWidth && UiText::scale() <= kTwoColumnMaxScale;
        box_->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // Side by side, each card keeps its own height at the top instead of growing to match the
        // taller one; stacked, the alignment is cleared again.
        for (QWidget* w : {success_.data(), qr_.data()})
            if (w)
                box_->setAlignment(w, two ? Qt::AlignTop : Qt::Alignment());
    }

private:
    QPointer<QWidget> success_;
    QPointer<QWidget> qr_;
    QBoxLayout* box_ = nullptr;
    bool allowTwo_;
};

} // namespace

// Printing and the binding request go through these two replaceable functions, so a test can run
// the page without a printer or a network. They are shared by all pages of this class, hence
// resetForTests.
PosCompletePage::Printer PosCompletePage::printer = defaultPrinter;
PosCompletePage::HttpGet PosCompletePage::httpGet = defaultHttpGet;

void PosCompletePage::resetForTests()
{
    printer = defaultPrinter;
    httpGet = defaultHttpGet;
    bindingTimeout = kBindingTimeout;
}

PosCompletePage::PosCompletePage(int kind, std::optional<VipInfoModel> member, QString billId, QString payLabel,
                                 double amount, bool autoPrint, QWidget* parent)
    : AppPage(parent), kind_(kind), member_(std::move(member)), billId_(std::move(billId)),
      payLabel_(std::move(payLabel)), amount_(amount), autoPrint_(autoPrint)
{
    setObjectName(u"PosCompletePage"_s);
    setupContent();
    // Waits until a frame has been drawn, so the page is up before printing starts; the page may
    // also be closed by then.
    if (autoPrint_) {
        QPointer<PosCompletePage> self = this;
        FrameScheduler::instance().addPostFrameCallback([self] {
            if (self)
                self->printBill();
        });
    }
    // Neither code is awaited: the page draws at once and the code fills the square later.
    if (!member_)
        launchDetached([this, self = QPointer<PosCompletePage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await loadShopQr();
        });
    else if (needBindQr())
        launchDetached([this, self = QPointer<PosCompletePage>(this)]() -> QCoro::Task<void> {
            if (self)
                co_await loadBindingQr();
        });
}

PosCompletePage::~PosCompletePage() = default;

// Three kinds of answer, which continueSelling tells apart: no value for an unknown kind, which
// does nothing; an empty list, which goes to the root; and page names to try in order. An exchange
// under trade type "1" tries PosPage and then VipExchangeGoodsPage, while a count sale under
// another trade type gives the empty list.
std::optional<QStringList> PosCompletePage::continueTargets(int kind, const QString& tradeType)
{
    const bool service = tradeType == u"1"_s;
    switch (kind) {
    case exchange:
        return service ? QStringList{u"PosPage"_s, u"VipExchangeGoodsPage"_s} : QStringList{u"VipExchangeGoodsPage"_s};
    case fastSale:
    case goodsSale:
        return QStringList{service ? u"PosPage"_s : u"Pos2Page"_s};
    case countSale:
    case timeSale:
        return service ? QStringList{u"PosPage"_s} : QStringList{};
    case rechargeMoney:
        return QStringList{u"VipAddPage"_s};
    case rechargeCount:
    case rechargeTime:
        return service ? QStringList{u"VipAddPage"_s} : QStringList{};
    default:
        return std::nullopt;
    }
}

JsonMap PosCompletePage::wechatQrcodeQuery(const VipInfoModel& member)
{
    return VipRequests::wechatQrcodeQuery(Session::instance().loginModelOrEmpty(), member);
}

bool PosCompletePage::needBindQr() const
{
    // An empty OPENID is a value: only a missing or null one asks for binding.
    return member_ && member_->raw(u"OPENID"_s).isNull();
}

// Without a member the code invites the customer to join; with a member lacking an OPENID it links
// the account; with a linked member there is no code. The constructor picks the loader by the same
// cases, so the two must change together.
bool PosCompletePage::showsQr() const
{
    return !member_ || needBindQr();
}

bool PosCompletePage::isDialog() const
{
    return AppNavigator::isAdaptivePopup(this);
}

// Runs from the constructor and again from each rebuild, so whatever must survive a rebuild has to
// be in a member, not in a widget.
void PosCompletePage::setupContent()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    // Noted for showEvent, which rebuilds if the answer has changed by the time the page has a
    // route.
    builtForDialog_ = isDialog();

    auto* content = new QWidget;
    content->setObjectName(u"posCompleteContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PageLayout::inset(Gap::none, Gap::card));
    column->setSpacing(classic ? 0 : PageLayout::spacingOf(Gap::loose, this));
    if (classic) {
        column->addWidget(buildSuccess(true));
        if (member_)
            column->addWidget(buildCoupon());
        if (showsQr())
            column->addWidget(buildQr(true));
    } else {
        QWidget* success = buildSuccess(false);
        column->addWidget(new CompleteColumns(success, showsQr() ? buildQr(false) : nullptr, true));
    }
    column->addStretch(1);

    const QString title = kind_ == exchange ? L10n::text(u"兑换成功"_s, u"兌換成功"_s, u"Redemption successful"_s)
                                            : L10n::text(u"收款成功"_s, u"收款成功"_s, u"Payment successful"_s);
    auto* print = new NavAction(
        {.label = L10n::text(u"打印"_s, u"列印"_s, u"Print"_s), .onPressed = [this] { printBill(true); }});
    print->setObjectName(u"posCompletePrint"_s);

    NavScaffoldOptions o;
    o.title = title;
    o.body = PageBody::scrolling(
        content, classic ? AppTheme::of(this).components.bodyWidth : AppTheme::of(this).components.wideBodyWidth);
    o.bottomBar = buildActions(classic);
    o.actions = {print};
    // A dialog is left through its actions only.
    o.showBack = !isDialog();
    // A widget takes only one layout, so a rebuild reuses the one made the first time.
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    if (!layout) {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    scaffold_ = new NavScaffold(o);
    layout->addWidget(scaffold_);
}

QWidget* PosCompletePage::buildSuccess(bool classic)
{
    const AppTheme& t = AppTheme::of(this);
    auto* card = new SectionCard({});
    card->setObjectName(u"posCompleteSuccessCard"_s);

    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(PageLayout::inset(Gap::section, Gap::loose));
    col->setSpacing(PageLayout::spacingOf(Gap::card));
    col->addWidget(new CheckMark, 0, Qt::AlignHCenter);

    auto* value = new QLabel;
    value->setObjectName(u"posCompleteValue"_s);
    value->setAlignment(Qt::AlignCenter);
    const bool smaller = classic && WindowClass::of(this) == WindowClass::compact;
    TextStyle valueStyle = UiText::withWeight(smaller ? t.textTheme.headlineSmall : t.textTheme.headlineMedium, 600);
    UiText::apply(value, t, valueStyle, moneyColour(t));
    const Decimal rounded = posMoney(Json(amount_));
    // What amount_ means depends on the kind: points for an exchange, uses for a count or time
    // card, money for the rest, where 12.5 reads ¥12.50. The accessible name is set each time so
    // that it follows the same reading.
    if (kind_ == exchange) {
        value->setText(L10n::text(u"积分"_s, u"積分"_s, u"Points "_s) + Fmt::zi(Json(amount_)));
        value->setAccessibleName(value->text());
    } else if (kind_ == countSale || kind_ == timeSale) {
        // A card use is a count of uses, never money.
        const QString uses = Fmt::zi(Json(amount_));
        value->setText(L10n::text(uses + u" 次"_s, uses + u" 次"_s, uses + (amount_ == 1 ? u" use"_s : u" uses"_s)));
        value->setAccessibleName(value->text());
    } else {
        value->setText(u"¥"_s + Fmt::fixed(Json(rounded), 2));
        value->setAccessibleName(A11yFormat::money(Json(rounded), L10n::current()));
    }
    col->addWidget(value);

    auto* status = new QLabel;
    status->setObjectName(u"posCompleteStatus"_s);
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    UiText::apply(status, t, t.textTheme.titleMedium);
    // The card kinds name the card here and ignore payLabel_; for other payments a label of "Cash"
    // gives "Cash payment successful" in English. An exchange uses neither.
    QString prefix;
    if (kind_ == countSale)
        prefix = L10n::text(u"计次卡"_s, u"計次卡"_s, u"Count-based card"_s);
    else if (kind_ == timeSale)
        prefix = L10n::text(u"时段卡"_s, u"時段卡"_s, u"Time-based card"_s);
    else
        prefix = payLabel_;
    status->setText(kind_ == exchange
                        ? L10n::text(u"积分兑换成功"_s, u"積分兌換成功"_s, u"Points redeemed successfully"_s)
                        : prefix + L10n::text(u"支付成功"_s, u"付款成功"_s, u" payment successful"_s));
    col->addWidget(status);
    // Set only by a print that failed, so the page first appears without this notice.
    if (receiptMissing_)
        col->addWidget(buildReprint());

    // In the classic look setupContent adds the coupon block itself, so adding it here as well
    // would show it twice.
    if (!classic && member_) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setObjectName(u"posCompleteDivider"_s);
        col->addWidget(divider);
        col->addWidget(buildCoupon());
    }
    card->addChild(body);
    return card;
}

// A successful print from this button clears receiptMissing_, and the rebuild that follows leaves
// the box out.
QWidget* PosCompletePage::buildReprint()
{
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"posCompleteReceiptMissing"_s);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(PageLayout::spacingOf(Gap::item));
    auto* text = new QLabel(L10n::text(u"小票未打印"_s, u"小票未列印"_s, u"The receipt was not printed"_s));
    text->setObjectName(u"posCompleteReceiptMissingText"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    UiText::apply(text, t, t.textTheme.bodyMedium, t.scheme.error);
    col->addWidget(text);
    auto* again =
        new PaintedButton(L10n::text(u"重新打印"_s, u"重新列印"_s, u"Print again"_s),
                          PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; },
                                                      [](const QWidget* w) { return AppTheme::of(w).scheme.outline; }));
    again->setObjectName(u"posCompleteReprint"_s);
    again->setMinimumHeight(40);
    connect(again, &QAbstractButton::clicked, this, [this] { printBill(true); });
    col->addWidget(again, 0, Qt::AlignHCenter);
    return box;
}

// Both callers check member_ first, since a coupon needs someone to receive it.
QWidget* PosCompletePage::buildCoupon()
{
    const AppTheme& t = AppTheme::of(this);
    auto* box = new QWidget;
    box->setObjectName(u"posCompleteCoupon"_s);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(PageLayout::marginsOf(Inset::card));
    col->setSpacing(PageLayout::spacingOf(Gap::card));
    auto* text = new QLabel(L10n::text(u"给客户发放优惠券,促进二次消费,提升客户返购率."_s,
                                       u"向顧客發送優惠券，促進再次消費並提升回購率。"_s,
                                       u"Send a coupon to encourage another visit and repeat purchases."_s));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    UiText::apply(text, t, t.textTheme.bodyMedium, t.scheme.onSurfaceVariant);
    col->addWidget(text);
    auto* gift = new PaintedButton(
        L10n::text(u"赠送优惠券"_s, u"贈送優惠券"_s, u"Gift coupon"_s),
        PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.secondaryContainer; }));
    gift->setObjectName(u"posCompleteGiftCoupon"_s);
    gift->setMinimumHeight(48);
    connect(gift, &QAbstractButton::clicked, this, [this] { giftCoupon(); });
    col->addWidget(gift);
    return box;
}

// Called only when showsQr() holds; a member being present then means the code is for linking,
// which is how the text is chosen.
QWidget* PosCompletePage::buildQr(bool classic)
{
    const AppTheme& t = AppTheme::of(this);
    QWidget* holder;
    if (classic) {
        holder = new QWidget;
    } else {
        auto* card = new SectionCard({});
        card->setObjectName(u"posCompleteQrCard"_s);
        holder = card;
    }
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(PageLayout::inset(Gap::section, Gap::section, Gap::section, Gap::loose));
    col->setSpacing(PageLayout::spacingOf(Gap::card));
    auto* text = new QLabel(member_ ? L10n::text(u"让会员扫描二维码可以绑定微信"_s, u"讓會員掃描 QR Code 綁定微信"_s,
                                                 u"Ask the member to scan this QR code to link WeChat"_s)
                                    : L10n::text(u"微信扫描二维码即可为会员"_s, u"使用微信掃描 QR Code 即可加入會員"_s,
                                                 u"Scan this QR code with WeChat to become a member"_s));
    text->setObjectName(u"posCompleteQrText"_s);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    UiText::apply(text, t, t.textTheme.bodyMedium);
    col->addWidget(text);

    // The side is an upper limit that narrow space reduces: a compact classic window 360 wide
    // gives 360 - 64 = 296 instead of 320. The other look takes four loose gaps off the page
    // width. The inner max keeps the side from going negative.
    int side = isDialog() ? kQrDialogSide : kQrPageSide;
    if (classic && WindowClass::of(this) == WindowClass::compact && window())
        side = std::min(side, std::max(0, window()->width() - 64));
    else if (!classic && width() > 0)
        side = std::min(side, std::max(0, width() - 4 * PageLayout::spacingOf(Gap::loose, this)));
    auto* qr = new QrSquare(side);
    // Gives a rebuilt page the code that was already loaded, without a second request; before
    // loading it is empty and the square stays blank.
    qr->setText(qrText_);
    col->addWidget(qr, 0, Qt::AlignHCenter);
    // A section card takes its content through addChild, while the plain holder of the classic
    // look needs a layout of its own.
    if (auto* card = qobject_cast<SectionCard*>(holder)) {
        card->addChild(body);
    } else {
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(body);
    }
    return holder;
}

QWidget* PosCompletePage::buildActions(bool classic)
{
    const QString continueText = kind_ == exchange ? L10n::text(u"继续兑换"_s, u"繼續兌換"_s, u"Continue redeeming"_s)
                                                   : L10n::text(u"继续销售"_s, u"繼續銷售"_s, u"Continue selling"_s);
    // The continue action may run as a task after the page is gone, so it holds a QPointer rather
    // than `this`.
    QPointer<PosCompletePage> self = this;
    ActionSpec primary{continueText,
                       [self]() -> QCoro::Task<void> {
                           if (self)
                               self->continueSelling();
                           co_return;
                       },
                       false, true};
    ActionSpec done{L10n::text(u"完成"_s, u"完成"_s, u"Done"_s), []() -> QCoro::Task<void> {
                        AppNavigator::popToRoot();
                        co_return;
                    }};
    auto* actions = new AdaptiveActions(primary, {done});
    // keyPressEvent and showEvent look the continue button up by this name.
    actions->primaryButton()->setObjectName(u"posCompleteContinue"_s);
    actions->secondaryButtons().first()->setObjectName(u"posCompleteDone"_s);
    if (!classic) {
        for (QPushButton* b : {actions->primaryButton(), actions->secondaryButtons().first()})
            b->setMinimumSize(120, 48);
        auto* body = new PageBody(actions, AppTheme::of(this).components.wideBodyWidth, false);
        body->setObjectName(u"posCompleteActionsPadding"_s);
        return body;
    }
    auto* frame = new WideActionsFrame(actions, AppTheme::of(this).components.bodyWidth);
    frame->setObjectName(u"posCompleteActionsPadding"_s);
    return frame;
}

// Deletes the old widgets at once, so it must not run inside a click handler of a button in the
// scaffold; printBill therefore queues it.
void PosCompletePage::rebuild()
{
    if (scaffold_)
        delete scaffold_;
    setupContent();
}

bool PosCompletePage::event(QEvent* event)
{
    // Such events can also arrive while the constructor is still running, when there is nothing to
    // rebuild yet.
    if ((isThemeChange(event) || event->type() == QEvent::LanguageChange) && scaffold_)
        rebuild();
    return AppPage::event(event);
}

void PosCompletePage::showEvent(QShowEvent* event)
{
    AppPage::showEvent(event);
    // A page can be shown many times, but the guard is installed once. Without a route the flag
    // stays false and the next show tries again.
    if (guardInstalled_)
        return;
    if (Route* route = Route::of(this)) {
        guardInstalled_ = true;
        QPointer<PosCompletePage> self = this;
        // Once the page is gone there is nothing left to guard, so the answer is true and the pop
        // may go on.
        route->setWillPop([self] { return self ? self->refuseBack() : true; });
        // Whether the page sits in a dialog is known only now.
        if (isDialog() != builtForDialog_)
            rebuild();
        // The keyboard starts on "continue", once the navigator has placed the focus on the route.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            QWidget* focused = QApplication::focusWidget();
            auto* next = self->findChild<QPushButton*>(u"posCompleteContinue"_s);
            // A focus already inside the page is left where it is.
            if (next && !(focused && self->isAncestorOf(focused)))
                next->setFocus(Qt::OtherFocusReason);
        });
    }
}

void PosCompletePage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        AppPage::keyPressEvent(event);
        return;
    }
    // Buttons outside a dialog leave Enter to their parent: the focused one, else "continue".
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    // With "Done" focused, Enter clicks "Done"; with the focus on something other than a button,
    // or outside the page, it clicks "continue".
    QAbstractButton* target =
        focused && isAncestorOf(focused) ? focused : findChild<QPushButton*>(u"posCompleteContinue"_s);
    if (!target) {
        AppPage::keyPressEvent(event);
        return;
    }
    event->accept();
    target->click();
}

// The answer is false in both cases, so the route itself never pops. In a dialog back does nothing
// more; on a full page the jump to the root is queued, so it starts after the current back request
// has been answered.
bool PosCompletePage::refuseBack()
{
    // The cashier leaves through the actions; on a full page back means the start of the app.
    if (!isDialog())
        QMetaObject::invokeMethod(
            qApp, [] { AppNavigator::popToRoot(); }, Qt::QueuedConnection);
    return false;
}

// `asked` is true when the cashier pressed a print button, and only then does success bring a
// toast. The bill number and kind are copied into the task, so a print goes on even if the page is
// closed meanwhile.
void PosCompletePage::printBill(bool asked)
{
    // Printing shows why it failed; the page keeps the fact and a way to print again.
    launchDetached(
        [self = QPointer<PosCompletePage>(this), billId = billId_, kind = kind_, asked]() -> QCoro::Task<void> {
            bool printed = false;
            try {
                QCoro::Task<bool> printing = printer(billId, kind);
                printed = co_await std::move(printing);
            } catch (...) {
                // Not printed, whatever the reason; the printing side said why.
            }
            if (self && asked && printed)
                Hud::toast(L10n::text(u"小票已发送到打印机"_s, u"小票已傳送到印表機"_s,
                                      u"The receipt was sent to the printer"_s));
            // Rebuilds only when the outcome changes what is shown. A first failure finds the flag
            // false and sets it; a second failure finds it true and stops here; a later success
            // clears it and rebuilds without the notice.
            if (!self || self->receiptMissing_ == !printed)
                co_return;
            self->receiptMissing_ = !printed;
            // In a later turn: the tap that asked for the print may still be on the button rebuilt here.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->rebuild();
                },
                Qt::QueuedConnection);
        });
}

void PosCompletePage::continueSelling()
{
    const std::optional<QStringList> targets =
        continueTargets(kind_, Session::instance().loginModelOrEmpty().TradeType());
    if (!targets)
        return;
    if (targets->isEmpty()) {
        AppNavigator::popToRoot();
        return;
    }
    // The order of the list matters: the first name popTo accepts ends the search.
    for (const QString& name : *targets)
        if (AppNavigator::popTo(name))
            return;
}

void PosCompletePage::giftCoupon()
{
    if (!member_)
        return;
    // The coupon page is the marketing area's; it takes the sale's member as its one recipient.
    JsonMap argument;
    argument.insert(u"vip"_s, Json(member_->values()));
    launchDetached([self = QPointer<PosCompletePage>(this), argument]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // The result is not used, as nothing on this page depends on what the coupon page returns.
        QCoro::Task<PageResultValue> shown = PageRoutes::open(u"AddDirectCouponPage"_s, self, argument);
        co_await std::move(shown);
    });
}

// A failed request shows its message and leaves the square blank, as does an answer without a
// code. `self` is checked after the await because the cashier may have left during the request.
QCoro::Task<void> PosCompletePage::loadShopQr()
{
    QPointer<PosCompletePage> self = this;
    std::optional<QString> code;
    try {
        // Named before the await: g++ 12 destroys temporaries of a throwing co_await expression twice.
        QCoro::Task<std::optional<QString>> call = PosRequests::shopQr(Session::instance().loginModelOrEmpty());
        code = co_await std::move(call);
    } catch (const ApiException& e) {
        Hud::error(e.message());
        co_return;
    }
    if (self && code)
        self->setQrText(*code);
}

// Needs member_ to be set, which the constructor makes sure of through needBindQr().
QCoro::Task<void> PosCompletePage::loadBindingQr()
{
    QPointer<PosCompletePage> self = this;
    Json answer;
    try {
        const QString base = DeploySettings::require(DeploySettings::kWechatQrCallbackBase);
        const QUrl url(base + VipRequests::kWechatBindingPath);
        // Built before the await, while the page surely exists; after it member_ may be gone, and
        // nothing of the page is touched until `self` has been checked.
        const JsonMap query = wechatQrcodeQuery(*member_);
        QCoro::Task<Json> call = httpGet(url, query);
        answer = co_await std::move(call);
    } catch (const ApiException& e) {
        Hud::error(e.message());
        co_return;
    } catch (const SettingsException& e) {
        Hud::error(e.message());
        // Without a usable callback base no request is sent, and the square stays blank.
        co_return;
    } catch (const std::exception& e) {
        Hud::error(QString::fromStdString(e.what()));
        co_return;
    }
    if (!self)
        co_return;
    if (std::optional<QString> code = VipRequests::wechatQrFrom(answer))
        self->setQrText(*code);
}

// Stored first, so that a later rebuild can draw the code again even if no square exists now. The
// cast relies on the name posCompleteQr being given to QrSquare widgets alone.
void PosCompletePage::setQrText(const QString& text)
{
    qrText_ = text;
    if (auto* qr = findChild<QWidget*>(u"posCompleteQr"_s))
        static_cast<QrSquare*>(qr)->setText(qrText_);
}
