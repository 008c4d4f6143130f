// The coupon card family: the face, the definition and checkout cards, gift and member tickets,
// use records and the member line under them.

#include "shared/widgets/coupon_cards.h"

#include "core/l10n/l10n.h"
#include "core/l10n/s.h"
#include "core/model/j.h"
#include "core/platform/device_services.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/app_tokens.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/report_image.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_manager.h"
#include "core/ui/theme/ui_colors.h"
#include "core/ui/theme/ui_glyphs.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// How far a definition coupon's life has gone; issueStateOf picks one value per model. Checkout
// cards leave the state unset, and chipText and spokenText read that as "no issue state to show".
enum class IssueState { issuing, stopped, expired };
// Who a coupon is for. It supplies the chip text when a card has no issue state, and it overrides
// the issue state when it is targeted.
enum class Audience { targeted, selfClaim };

// The two ends of a validity period as the model delivers them, formatted late so that the same
// value can be shown and spoken in the current language.
struct DateRange
{
    Json begin;
    Json end;
    // Says how to read both ends: true means a number passed to Fmt::tryLongToDate, false means
    // text that is shown as it stands.
    bool epochMillis = false;
};

// Kept as a constant because it is data as well as display text: remarkOf returns it for a null
// remark, and GiftCouponCard::coupon compares the model's remark with it to decide whether the
// remark may be translated. Changing its wording changes which remarks match.
const QString kDefaultRemarkZh = u"最终解释权归商家所有"_s;

// Picks the wording on each call, so cards must ask again after a language change rather than
// store the result.
QString defaultRemark()
{
    return L10n::text(kDefaultRemarkZh, u"最終解釋權歸商家所有"_s,
                      u"The merchant reserves the right of final interpretation."_s);
}

QString audienceLabel(Audience a)
{
    return a == Audience::targeted ? L10n::text(u"定向"_s, u"定向"_s, u"Targeted"_s)
                                   : L10n::text(u"自领"_s, u"自領"_s, u"Self-claim"_s);
}

QString issueStateLabel(IssueState s)
{
    switch (s) {
    case IssueState::stopped:
        return L10n::text(u"已停用"_s, u"已停用"_s, u"Stopped"_s);
    case IssueState::expired:
        return L10n::text(u"已失效"_s, u"已失效"_s, u"Expired"_s);
    // Leaves the switch for the shared return below, which therefore also gives the function a
    // value on its last path.
    case IssueState::issuing:
        break;
    }
    return L10n::text(u"发行中"_s, u"發行中"_s, u"Issuing"_s);
}

QString rangeJoint()
{
    return L10n::text(u"至"_s, u"至"_s, u" to "_s);
}

// Goes through Fmt::toDecimal first, as couponMoneyText does, so the spoken amount starts from the
// same number as the painted one.
QString couponA11yAmount(const Json& amount, const S& set)
{
    return A11yFormat::money(Json(Fmt::toDecimal(amount)), set);
}

// Formats one end for the eye. Null gives an empty string, and so does an epoch value that cannot
// be turned into a date; with epochMillis off, the text is passed on without being parsed.
QString visibleEnd(const Json& value, bool epochMillis)
{
    if (value.isNull())
        return QString();
    if (!epochMillis)
        return J::str(value);
    const auto date = Fmt::tryLongToDate(value);
    return date ? Fmt::displayDate(*date, L10n::current()) : QString();
}

// The joint stays even when an end is empty. With text dates, a null begin and an end of
// "2030-05-31" read " to 2030-05-31" in English.
QString visibleRange(const DateRange& r)
{
    return visibleEnd(r.begin, r.epochMillis) + rangeJoint() + visibleEnd(r.end, r.epochMillis);
}

// Spoken counterpart of visibleEnd, differing for text dates: it tries to parse them so that a
// screen reader hears a proper date.
QString spokenEnd(const Json& value, bool epochMillis)
{
    if (value.isNull())
        return QString();
    if (epochMillis) {
        const auto date = Fmt::tryLongToDate(value);
        return date ? A11yFormat::date(*date, L10n::current()) : QString();
    }
    const QString text = J::str(value);
    const auto parsed = Fmt::parse(text);
    // Text that does not parse is spoken as it came, so an unusual date is still heard instead of
    // vanishing.
    return parsed ? A11yFormat::date(*parsed, L10n::current()) : text;
}

QString spokenRange(const DateRange& r)
{
    return spokenEnd(r.begin, r.epochMillis) + rangeJoint() + spokenEnd(r.end, r.epochMillis);
}

struct ChipColors
{
    QColor background;
    QColor text;
};

// Treats kGrey and kOrange as markers rather than colours to paint: each is swapped for a pair
// from the scheme, with a fallback pair through orElse. A status colour other than these two is
// painted as it is, with a foreground derived from it. The match is on the exact rgba value, alpha
// included, so callers build the markers with QColor::fromRgba.
ChipColors chipColors(const QColor& status, const ColorScheme& s)
{
    if (status.rgba() == CouponCard::kGrey)
        return {ColorOps::orElse(s.surfaceContainerHighest, s.surface),
                ColorOps::orElse(s.onSurfaceVariant, s.onSurface)};
    if (status.rgba() == CouponCard::kOrange)
        return {ColorOps::orElse(s.secondaryContainer, s.secondary),
                ColorOps::orElse(s.onSecondaryContainer, s.onSecondary)};
    return {status, foregroundOn(status)};
}

// A compact chip; its colours follow the status colour through the theme at paint time.
class CouponChip : public QLabel
{
public:
    explicit CouponChip(QColor status, QWidget* parent = nullptr) : QLabel(parent), status_(status)
    {
        setObjectName(u"couponChip"_s);
        setContentsMargins(8, 2, 8, 2);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // A chip inside a tappable record takes the tap itself and does nothing with it.
        setAttribute(Qt::WA_NoMousePropagation);
    }
    // Sets the font and text colour; the background needs no step here because paintEvent looks it
    // up again at each paint. The owning card has to call this, since the chip does not listen for
    // theme changes itself.
    void applyTheme()
    {
        const AppTheme& t = AppTheme::of(this);
        UiText::apply(this, t, t.textTheme.labelMedium, chipColors(status_, t.scheme).text);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ShapePainter p(this);
        p.setBrush(chipColors(status_, AppTheme::of(this).scheme).background);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        // Ends this painter before QLabel opens its own on the same widget; Qt does not allow two
        // active painters on one widget. The order also puts the text on top of the rounded
        // background.
        p.end();
        QLabel::paintEvent(event);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    QColor status_;
};

// Builds the text labels of the cards. Word wrap lets long remarks grow downwards, and with text
// interaction off the label does not select text or follow links, so a press on it is left to the
// card around it.
QLabel* wrapping(const QString& name, QWidget* parent = nullptr)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setObjectName(u"couponDivider"_s);
    line->setFixedHeight(1);
    line->setProperty("tessaroDivider", true);
    return line;
}

// Fills one card shape, square in the classic look and with a radius of 12 otherwise. The painter
// is local and ends on return, which is what lets the paintEvent methods open another painter on
// the same widget straight afterwards. Call it first, as it paints over what is already there.
void paintCard(QWidget* w, const QRect& r, const QColor& colour)
{
    const bool classic = isClassicUi(AppTheme::of(w));
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double radius = classic ? 0 : 12;
    p.drawRoundedRect(QRectF(r), radius, radius);
}

QColor cardColour(const QWidget* w)
{
    const ColorScheme& s = AppTheme::of(w).scheme;
    return ColorOps::orElse(s.surfaceContainerLow, s.surface);
}

} // namespace

QString couponMoneyText(const Json& value)
{
    return Fmt::toDecimal(value).toString();
}

// ---- CouponFace ----

CouponFace::CouponFace(Json money, Json limitMoney, double width, std::optional<double> minHeight, QWidget* parent)
    : QWidget(parent), money_(std::move(money)), limit_(std::move(limitMoney)), width_(width),
      minHeight_(minHeight.value_or(kDefaultMinHeight))
{
    setObjectName(u"couponFace"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAccessibleName(spokenText());
}

// Composes the painted amount. For a money text of "12", the Chinese variants give "￥12元" and
// English gives "¥12". Both sizeHint and paintEvent call this, so measuring and painting use the
// same string.
QString CouponFace::amountText() const
{
    const QString m = couponMoneyText(money_);
    return L10n::text(u"￥"_s + m + u"元"_s, u"￥"_s + m + u"元"_s, u"¥"_s + m);
}

QString CouponFace::limitText() const
{
    const QString l = couponMoneyText(limit_);
    return L10n::text(u"满"_s + l + u"元可用"_s, u"滿"_s + l + u"元可用"_s, u"Min. spend ¥"_s + l);
}

QString CouponFace::spokenText() const
{
    return spokenText(money_, limit_, L10n::current());
}

// Takes the money values and the string set as arguments so that CouponUseCard can put the same
// sentence into its own spoken text without asking a face for it.
QString CouponFace::spokenText(const Json& money, const Json& limitMoney, const S& set)
{
    const QString a = couponA11yAmount(money, set);
    const QString l = couponA11yAmount(limitMoney, set);
    return set.pick(u"优惠券金额"_s + a + u"，使用门槛"_s + l, u"優惠券金額"_s + a + u"，使用門檻"_s + l,
                    u"Coupon amount "_s + a + u"; minimum spend "_s + l);
}

namespace {

// The amount on one line, its style shrunk until it fits: the money is never cut.
QFont fittedFont(const AppTheme& t, TextStyle style, const QString& text, int width)
{
    QFont font = UiText::font(t, style);
    // Takes one off the size per round until the text fits or the size is no longer above 9. A
    // style of size 22 may thus go 22, 21, 20 and so on down to 9; at that floor the loop stops
    // whatever the width, which also guarantees that it ends for a very narrow face.
    while (QFontMetrics(font).horizontalAdvance(text) > width && style.size > 9) {
        style.size -= 1;
        font = UiText::font(t, style);
    }
    return font;
}

// The result of one layout pass: fonts and measured boxes for both lines. The boxes are used for
// their heights; paintEvent works out the positions itself.
struct FaceLines
{
    QFont big, small;
    QRect amount, limit;
    int total = 0;
};

// The two lines laid out in the face's inner width; the minimum-spend line wraps when long.
FaceLines faceLines(const AppTheme& t, const QString& amount, const QString& limit, int width)
{
    FaceLines f;
    f.big = fittedFont(t, UiText::withWeight(t.textTheme.titleLarge, 600), amount, width);
    f.small = UiText::font(t, t.textTheme.labelLarge);
    // The height of 1000 is just room to measure in, so that a wrapped limit line can report its
    // full height; the returned box is as tall as the text needs.
    f.amount = QFontMetrics(f.big).boundingRect(QRect(0, 0, width, 1000), Qt::AlignHCenter, amount);
    f.limit = QFontMetrics(f.small).boundingRect(QRect(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, limit);
    // The 4 is the gap between the lines and must equal the step paintEvent adds to y, or the
    // block would no longer sit centred. Heights of 28 and 18 give a total of 50.
    f.total = f.amount.height() + 4 + f.limit.height();
    return f;
}

} // namespace

QSize CouponFace::sizeHint() const
{
    // The 8 taken off matches the 4 that paintEvent leaves free on each side, so the limit line
    // wraps here as it will when painted. A face 110 wide measures its lines at 102.
    const FaceLines f = faceLines(AppTheme::of(this), amountText(), limitText(), qRound(width_) - 8);
    // The text block gets 24 of vertical room on top of its own height, and the minimum height
    // wins when that is larger. A long, wrapped limit line therefore makes the whole ticket
    // taller.
    return QSize(qRound(width_), std::max(qRound(minHeight_), f.total + 24));
}

bool CouponFace::event(QEvent* event)
{
    // Both changes can alter the fonts or the texts, and with them the wrapped height, so the
    // layout is asked to measure again as well as repaint. The accessible name is a stored string
    // and has to be rebuilt.
    if (isThemeChange(event) || event->type() == QEvent::LanguageChange) {
        setAccessibleName(spokenText());
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

// Lays the lines out again at the real width and centres the block in the real height, which can
// exceed the hint because the face expands vertically with its row. The brush fills the whole
// widget, so the face looks like a solid side of the ticket.
void CouponFace::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    ShapePainter p(this);
    p.setBrush(t.scheme.primary);
    const double radius = isClassicUi(t) ? 0 : 12;
    p.drawRoundedRect(QRectF(rect()), radius, radius);

    const QRect inner = rect().adjusted(4, 0, -4, 0);
    const FaceLines f = faceLines(t, amountText(), limitText(), inner.width());
    // Centres both lines as one block: a height of 90 with a total of 50 starts the amount at 20.
    int y = (height() - f.total) / 2;
    p.setPen(t.scheme.onPrimary);
    p.setFont(f.big);
    p.drawText(QRect(inner.left(), y, inner.width(), f.amount.height()), Qt::AlignCenter, amountText());
    y += f.amount.height() + 4;
    p.setFont(f.small);
    p.drawText(QRect(inner.left(), y, inner.width(), f.limit.height()), Qt::AlignHCenter | Qt::TextWordWrap,
               limitText());
}

// ---- CouponCard ----

struct CouponCard::Data
{
    Json money;
    Json limitMoney;
    QColor statusColor;
    // The text beside the chip on a checkout card, holding the coupon code. When counts is set,
    // lineText() shows the date range instead and this stays empty.
    QString lineText;
    bool lineSemiBold = false;
    QString remark;
    QMargins margin;
    std::function<void()> onTap;
    Audience audience = Audience::selfClaim;
    // Set by coupon() and left empty by choose(). Empty makes the chip show the audience.
    std::optional<IssueState> issueState;
    DateRange range;
    // True when the model has no remark key at all. remarkText() then ignores remark and takes the
    // wording for the current language.
    bool defaultRemark = false;
    // Issued, claimed and used quantities, in that order. Its presence also marks a definition
    // card: it moves the date range to the first line and gives the footer to the quantities.
    std::optional<std::array<QString, 3>> counts;
    // Marks a checkout card: the footer shows the date range, and the spoken status says that the
    // coupon can be selected.
    bool choosing = false;
};

namespace {

// Stopped is tested first, so a coupon for which both ISSTOP() and ISVALID() are true counts as
// stopped. ISVALID() returning true leads to the expired state here.
IssueState issueStateOf(const CouponModel& m)
{
    if (m.ISSTOP())
        return IssueState::stopped;
    if (m.ISVALID())
        return IssueState::expired;
    return IssueState::issuing;
}

} // namespace

// Audience goes before state, in step with chipText(): a targeted coupon stays orange even when it
// is stopped, since its chip names the audience and not the state. Of the others, stopped and
// expired ones turn grey.
QColor CouponCard::issueStatus(const CouponModel& model)
{
    if (model.ISLITMITVIP())
        return QColor::fromRgba(kOrange);
    if (model.ISSTOP() || model.ISVALID())
        return QColor::fromRgba(kGrey);
    return QColor::fromRgba(kOrange);
}

// Replaces a null remark with the fixed Chinese wording. This text does not follow the language;
// the translated wording comes from defaultRemark(), which the cards choose when the key is
// absent.
QString CouponCard::remarkOf(const Json& value)
{
    return value.isNull() ? kDefaultRemarkZh : J::str(value);
}

// Builds the definition card. It returns a new card without a parent, so the caller has to place
// it in a layout or otherwise own it.
CouponCard* CouponCard::coupon(const CouponModel& model, QMargins margin, std::function<void()> onTap)
{
    auto d = std::make_unique<Data>();
    d->money = model.raw(u"MONEY"_s);
    d->limitMoney = model.raw(u"LIMITMONEY"_s);
    d->statusColor = issueStatus(model);
    d->audience = model.ISLITMITVIP() ? Audience::targeted : Audience::selfClaim;
    d->issueState = issueStateOf(model);
    d->remark = remarkOf(model.raw(u"REMARK"_s));
    d->defaultRemark = !model.values().contains(u"REMARK"_s);
    // These dates are epoch values, hence the true; the checkout card below passes text dates and
    // false.
    d->range = {model.BEGINDATE(), model.ENDDATE(), true};
    // The order has to match the structured binding in footerText(). Quantities of 100, 40 and 25
    // come out as "Issued: 100; claimed: 40; used: 25".
    d->counts = std::array<QString, 3>{Fmt::zi(model.raw(u"QTY"_s)), Fmt::zi(model.raw(u"RECEQTY"_s)),
                                       Fmt::zi(model.raw(u"USEQTY"_s))};
    d->margin = margin;
    d->onTap = std::move(onTap);
    return new CouponCard(std::move(d));
}

// Builds the checkout card, where the coupon code takes the first line and the validity period the
// footer. As with coupon(), the card comes back without a parent.
CouponCard* CouponCard::choose(const ChooseCouponModel& model, std::function<void()> onTap)
{
    auto d = std::make_unique<Data>();
    d->money = model.raw(u"MONEY"_s);
    d->limitMoney = model.raw(u"LIMITMONEY"_s);
    d->statusColor = QColor::fromRgba(kOrange);
    d->lineText = model.COUPONCODE();
    d->lineSemiBold = true;
    d->remark = remarkOf(model.COUPONREMARK());
    d->defaultRemark = !model.values().contains(u"COUPONREMARK"_s);
    d->margin = kDefaultMargin;
    d->audience = model.ISLITMITVIP() ? Audience::targeted : Audience::selfClaim;
    d->range = {model.raw(u"BEGINDATE"_s), model.raw(u"ENDDATE"_s), false};
    d->choosing = true;
    d->onTap = std::move(onTap);
    return new CouponCard(std::move(d));
}

// The TapArea base is initialised before d_, so data->onTap is read while data still owns the
// object; the move into d_ comes after. The body builds the widget tree first and fills in texts
// and colours last.
CouponCard::CouponCard(std::unique_ptr<Data> data, QWidget* parent)
    : TapArea(data->onTap, {.keys = true, .immediate = true}, parent), d_(std::move(data))
{
    setObjectName(u"couponCard"_s);
    face_ = new CouponFace(d_->money, d_->limitMoney, 110);
    chip_ = new CouponChip(d_->statusColor);
    line_ = wrapping(u"couponLine"_s);
    remark_ = wrapping(u"couponRemark"_s);
    footer_ = wrapping(u"couponFooter"_s);

    auto* chipLine = new QHBoxLayout;
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(8);
    chipLine->addWidget(chip_, 0, Qt::AlignVCenter);
    chipLine->addWidget(line_, 1);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    column->addLayout(chipLine);
    column->addWidget(remark_);
    // Takes up spare height, so the divider and footer sit at the bottom of the ticket when the
    // face is the taller side.
    column->addStretch(1);
    column->addWidget(divider());
    column->addWidget(footer_);

    inner_ = new QWidget;
    inner_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* row = new QHBoxLayout(inner_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(face_);
    // Attaching the column is the step that gives its labels inner_ as their parent, since they
    // were created and added without one.
    row->addLayout(column, 1);
    inner_->setMinimumHeight(qRound(CouponFace::kDefaultMinHeight));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(effectiveMargin());
    outer->addWidget(inner_);

    // A card without an action takes neither focus nor the hand cursor, so keyboard users do not
    // stop on something that does nothing.
    if (hasTap()) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Has to wait until the layouts have given the labels a parent: retranslate() may call
    // setVisible(true) on the footer, and a label without a parent would open as a window of its
    // own.
    retranslate();
    applyTheme();
}

// Defined here, where Data is a complete type, because destroying d_ has to delete a Data.
CouponCard::~CouponCard() = default;

bool CouponCard::isTappable() const
{
    return hasTap();
}

// The classic look drops the default margin but keeps one the caller chose. Layout and painting
// both ask this method, which keeps the painted card aligned with its contents.
QMargins CouponCard::effectiveMargin() const
{
    if (isClassicUi(AppTheme::of(this)) && d_->margin == kDefaultMargin)
        return QMargins();
    return d_->margin;
}

// Shows the audience for a checkout card and for a targeted coupon, and the issue state for the
// rest. A targeted, stopped coupon thus reads "Targeted"; its stopped state is still given in
// spokenText().
QString CouponCard::chipText() const
{
    if (!d_->issueState)
        return audienceLabel(d_->audience);
    if (d_->audience == Audience::targeted)
        return audienceLabel(Audience::targeted);
    return issueStateLabel(*d_->issueState);
}

QString CouponCard::lineText() const
{
    return d_->counts ? visibleRange(d_->range) : d_->lineText;
}

QString CouponCard::remarkText() const
{
    return d_->defaultRemark ? defaultRemark() : d_->remark;
}

QString CouponCard::footerText() const
{
    if (d_->counts) {
        const auto& [issued, claimed, used] = *d_->counts;
        return L10n::text(u"发行数量:"_s + issued + u"张,已领取:"_s + claimed + u"张,已使用:"_s + used + u"张"_s,
                          u"發行數量:"_s + issued + u"張,已領取:"_s + claimed + u"張,已使用:"_s + used + u"張"_s,
                          u"Issued: "_s + issued + u"; claimed: "_s + claimed + u"; used: "_s + used);
    }
    return d_->choosing ? visibleRange(d_->range) : QString();
}

// Speaks both audience and status, although the chip has room for one of them. The remaining parts
// follow the card from top to bottom: first line, remark, footer.
QString CouponCard::spokenText() const
{
    const S& set = L10n::current();
    const QString a = couponA11yAmount(d_->money, set);
    const QString l = couponA11yAmount(d_->limitMoney, set);
    const QString status = d_->choosing ? L10n::text(u"可选择"_s, u"可選擇"_s, u"Available to select"_s)
                                        : (d_->issueState ? issueStateLabel(*d_->issueState) : QString());
    // Mirrors lineText() and footerText(): a definition card speaks its period and then its
    // quantities, a checkout card its code and then its period. The dates go through spokenRange()
    // rather than the visible text.
    const QString second = d_->counts ? spokenRange(d_->range) : d_->lineText;
    const QString third = d_->counts ? footerText() : spokenRange(d_->range);
    const QString sep = set.pick(u"，"_s, u"，"_s, u", "_s);
    return set.pick(u"优惠券，金额"_s, u"優惠券，金額"_s, u"Coupon, amount "_s) + a
        + set.pick(u"，使用门槛"_s, u"，使用門檻"_s, u", minimum spend "_s) + l
        + set.pick(u"，类型"_s, u"，類型"_s, u", type "_s) + audienceLabel(d_->audience)
        + set.pick(u"，状态"_s, u"，狀態"_s, u", status "_s) + status + sep + second + sep + remarkText() + sep + third;
}

void CouponCard::retranslate()
{
    chip_->setText(chipText());
    line_->setText(lineText());
    remark_->setText(remarkText());
    footer_->setText(footerText());
    // Hiding an empty footer also removes its space from the column.
    footer_->setVisible(!footer_->text().isEmpty());
    setAccessibleName(spokenText());
}

void CouponCard::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const ColorScheme& s = t.scheme;
    // CouponChip is local to this file, so the member has a wider type; the constructor creates it
    // as a CouponChip, which makes the cast valid.
    static_cast<CouponChip*>(chip_)->applyTheme();
    UiText::apply(line_, t, d_->lineSemiBold ? UiText::withWeight(t.textTheme.bodyMedium, 600) : t.textTheme.bodyMedium,
                  s.onSurface);
    UiText::apply(remark_, t, UiText::withWeight(t.textTheme.titleMedium, 600), s.onSurface);
    UiText::apply(footer_, t, t.textTheme.bodySmall, ColorOps::orElse(s.onSurfaceVariant, s.onSurface));
    // The margin depends on the look, so it is set again on each theme change, before the repaint.
    layout()->setContentsMargins(effectiveMargin());
    update();
}

// A theme change leaves the texts alone and a language change leaves the fonts alone, so each runs
// just its own update. The event goes on to TapArea in either case.
bool CouponCard::event(QEvent* event)
{
    if (isThemeChange(event))
        applyTheme();
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
    return TapArea::event(event);
}

void CouponCard::paintEvent(QPaintEvent*)
{
    const QRect card = rect().marginsRemoved(effectiveMargin());
    paintCard(this, card, cardColour(this));
    if (hasFocus()) {
        // Keyboard users see which coupon Enter takes.
        const AppTheme& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.scheme.primary, 2));
        p.setBrush(Qt::NoBrush);
        const double radius = isClassicUi(t) ? 0 : 12;
        // A pen 2 wide reaches 1 to either side of its path, so moving the path in by 1 keeps the
        // whole ring within the card.
        p.drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), radius, radius);
    }
}

// ---- GiftCouponCard ----

GiftCouponCard* GiftCouponCard::coupon(const CouponModel& model)
{
    // Separates a missing remark from one that is present but empty: missing becomes nullopt and
    // later shows the default wording, while an empty remark is shown as empty.
    const bool has = model.values().contains(u"REMARK"_s);
    const std::optional<QString> remark = has ? std::optional<QString>(model.REMARK()) : std::nullopt;
    // A remark equal to the fixed Chinese wording counts as the default and is shown in the
    // current language. With nullopt the comparison is false, but remarkText() tests for nullopt
    // on its own.
    return new GiftCouponCard(model.raw(u"MONEY"_s), model.raw(u"LIMITMONEY"_s), model.BEGINDATE(), model.ENDDATE(),
                              remark, remark == kDefaultRemarkZh);
}

// Differs from coupon() in the last argument: a remark that is present is shown exactly as stored,
// even if it equals the default wording.
GiftCouponCard* GiftCouponCard::regGift(const RegGiftDetailModel& model)
{
    const bool has = model.values().contains(u"REMARK"_s);
    const std::optional<QString> remark = has ? std::optional<QString>(model.REMARK()) : std::nullopt;
    return new GiftCouponCard(model.raw(u"MONEY"_s), model.raw(u"LIMITMONEY"_s), model.BEGINDATE(), model.ENDDATE(),
                              remark, false);
}

GiftCouponCard::GiftCouponCard(Json money, Json limit, Json begin, Json end, std::optional<QString> remark,
                               bool remarkIsDefault)
    : money_(std::move(money)), limit_(std::move(limit)), begin_(std::move(begin)), end_(std::move(end)),
      remark_(std::move(remark)), remarkIsDefault_(remarkIsDefault)
{
    setObjectName(u"giftCouponCard"_s);
    face_ = new CouponFace(money_, limit_, 110);
    range_ = wrapping(u"couponRange"_s);
    remarkLabel_ = wrapping(u"couponRemark"_s);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    column->addWidget(range_);
    column->addWidget(remarkLabel_);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(face_);
    row->addLayout(column, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    outer->addLayout(row);
    // The extra 8 covers the layout's top and bottom margins of 4 each, so the face still gets its
    // full minimum height.
    setMinimumHeight(qRound(CouponFace::kDefaultMinHeight) + 8);
    applyTheme();
}

QString GiftCouponCard::rangeText() const
{
    return visibleRange({begin_, end_, true});
}

QString GiftCouponCard::remarkText() const
{
    // The default test comes first, so remark_ is read only when it holds a value.
    return !remark_ || remarkIsDefault_ ? defaultRemark() : *remark_;
}

QString GiftCouponCard::spokenText() const
{
    const S& set = L10n::current();
    const QString sep = set.pick(u"，"_s, u"，"_s, u", "_s);
    return set.pick(u"赠送优惠券，金额"_s, u"贈送優惠券，金額"_s, u"Gift coupon, amount "_s)
        + couponA11yAmount(money_, set) + set.pick(u"，使用门槛"_s, u"，使用門檻"_s, u", minimum spend "_s)
        + couponA11yAmount(limit_, set) + set.pick(u"，有效期"_s, u"，有效期"_s, u", valid "_s)
        + spokenRange({begin_, end_, true}) + sep + remarkText();
}

// Sets texts as well as fonts because event() sends both theme and language changes here, and the
// constructor relies on it for the first fill.
void GiftCouponCard::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(range_, t, t.textTheme.bodySmall, ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
    UiText::apply(remarkLabel_, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    range_->setText(rangeText());
    remarkLabel_->setText(remarkText());
    setAccessibleName(spokenText());
    update();
}

bool GiftCouponCard::event(QEvent* event)
{
    if (isThemeChange(event) || event->type() == QEvent::LanguageChange)
        applyTheme();
    return QFrame::event(event);
}

void GiftCouponCard::paintEvent(QPaintEvent*)
{
    // Leaves the same 4 at top and bottom as the layout margins, which shows as a gap between
    // cards in a list.
    paintCard(this, rect().adjusted(0, 4, 0, -4), cardColour(this));
}

// ---- VipCouponCard ----

VipCouponCard::VipCouponCard(VipCouponModel model, QWidget* parent) : QFrame(parent), model_(std::move(model))
{
    setObjectName(u"vipCouponCard"_s);
    // The spending threshold is read under the key LITMITMONEY, unlike the LIMITMONEY of the other
    // cards, and spokenText() uses the same key. The face is 100 wide here instead of 110.
    face_ = new CouponFace(model_.raw(u"MONEY"_s), model_.raw(u"LITMITMONEY"_s), 100);
    number_ = wrapping(u"couponNumber"_s);
    remark_ = wrapping(u"couponRemark"_s);
    validity_ = wrapping(u"couponValidity"_s);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    column->addWidget(number_);
    column->addWidget(remark_);
    column->addStretch(1);
    column->addWidget(validity_);

    ticket_ = new QWidget;
    ticket_->setObjectName(u"couponTicket"_s);
    ticket_->setMinimumHeight(qRound(CouponFace::kDefaultMinHeight));
    auto* row = new QHBoxLayout(ticket_);
    row->setContentsMargins(0, 0, 0, 0);
    // The rule between face and column is painted by the card in the 2-pixel gap.
    row->setSpacing(2);
    row->addWidget(face_);
    row->addLayout(column, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ticket_);
    applyTheme();
}

QString VipCouponCard::numberText() const
{
    return L10n::text(u"No."_s, u"No."_s, u"No. "_s) + model_.COUPONCODE();
}

// A missing key gives the wording for the current language; a present one goes through
// CouponCard::remarkOf, which handles null.
QString VipCouponCard::remarkText() const
{
    return model_.values().contains(u"REMARK"_s) ? CouponCard::remarkOf(model_.REMARK()) : defaultRemark();
}

QString VipCouponCard::validityText() const
{
    const QString b = model_.BEGINDATESTR();
    const QString e = model_.ENDDATESTR();
    return L10n::text(u"请在"_s + b + u"至"_s + e + u"内使用,过期无效"_s,
                      u"請在"_s + b + u"至"_s + e + u"內使用,過期無效"_s,
                      u"Use from "_s + b + u" through "_s + e + u"; expired coupons are invalid."_s);
}

// Reads the period from the same two date strings that validityText() shows, but through
// spokenRange(), so dates that parse are spoken as dates.
QString VipCouponCard::spokenText() const
{
    const S& set = L10n::current();
    const QString sep = set.pick(u"，"_s, u"，"_s, u", "_s);
    return set.pick(u"会员优惠券，编号"_s, u"會員優惠券，編號"_s, u"Member coupon "_s) + model_.COUPONCODE()
        + set.pick(u"，金额"_s, u"，金額"_s, u", amount "_s) + couponA11yAmount(model_.raw(u"MONEY"_s), set)
        + set.pick(u"，使用门槛"_s, u"，使用門檻"_s, u", minimum spend "_s)
        + couponA11yAmount(model_.raw(u"LITMITMONEY"_s), set) + sep + remarkText()
        + set.pick(u"，有效期"_s, u"，有效期"_s, u", valid "_s)
        + spokenRange({model_.raw(u"BEGINDATESTR"_s), model_.raw(u"ENDDATESTR"_s), false});
}

// The ticket's place in card coordinates, as ticket_ is a direct child. It is valid once the
// layout has run, which is the case by the time paintEvent asks.
QRect VipCouponCard::ticketRect() const
{
    return ticket_->geometry();
}

// Serves construction, theme changes and language changes alike. The text colour is onPrimary
// because the card paints the whole ticket in the primary colour beneath these labels.
void VipCouponCard::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    // Modern: the ticket sits 8 inside a card with the list's outer margin; classic: neither.
    layout()->setContentsMargins(classic ? QMargins() : QMargins(20, 20, 20, 8));
    const QColor ink = t.scheme.onPrimary;
    UiText::apply(number_, t, t.textTheme.titleMedium, ink);
    UiText::apply(remark_, t, UiText::withWeight(t.textTheme.titleMedium, 600), ink);
    UiText::apply(validity_, t, t.textTheme.bodySmall, ink);
    number_->setText(numberText());
    remark_->setText(remarkText());
    validity_->setText(validityText());
    setAccessibleName(spokenText());
    update();
}

bool VipCouponCard::event(QEvent* event)
{
    if (isThemeChange(event) || event->type() == QEvent::LanguageChange)
        applyTheme();
    return QFrame::event(event);
}

void VipCouponCard::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    // The surrounding card belongs to the modern look. Its insets of 12, 12, 12 and 0 against
    // layout margins of 20, 20, 20 and 8 leave the ticket 8 inside on every side.
    if (!classic)
        paintCard(this, rect().adjusted(12, 12, -12, 0), cardColour(this));
    ShapePainter p(this);
    p.setBrush(t.scheme.primary);
    const double radius = classic ? 0 : 12;
    const QRect ticket = ticketRect();
    p.drawRoundedRect(QRectF(ticket), radius, radius);
    QColor rule = t.scheme.onPrimary;
    rule.setAlphaF(0.4);
    // The face's geometry is relative to ticket_, so it is moved by the ticket's corner to get
    // card coordinates.
    const QRect faceBox = face_->geometry().translated(ticket.topLeft());
    // QRect::right() is the last column inside the box, so the rule starts one further on. In the
    // modern look, a face 100 wide at x 20 ends at 119, and the rule fills 120 and 121, the gap
    // left by the row's spacing of 2.
    p.fillRect(QRect(faceBox.right() + 1, ticket.top(), 2, ticket.height()), rule);
}

// ---- CouponVipLine ----

CouponVipLine::CouponVipLine(QString imageUrl, QString name, QString code, std::optional<QString> mobile, bool quiet,
                             QWidget* parent)
    : QWidget(parent), mobile_(std::move(mobile))
{
    setObjectName(u"couponVipLine"_s);
    setMinimumHeight(50);
    const AppTheme& t = AppTheme::of(this);
    QWidget* avatar = ReportImage::url(imageUrl, u"g头像"_s, 50);
    avatar->setAccessibleName(L10n::text(u"会员头像"_s, u"會員頭像"_s, u"Member avatar"_s));

    auto* nameLabel = new QLabel(name);
    nameLabel->setObjectName(u"couponVipName"_s);
    UiText::apply(nameLabel, t, UiText::withWeight(t.textTheme.titleMedium, 600), t.scheme.onSurface);
    auto* codeLabel = new QLabel(code);
    codeLabel->setObjectName(u"couponVipCode"_s);
    UiText::apply(codeLabel, t, t.textTheme.bodyMedium,
                  ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    first->addWidget(nameLabel);
    first->addWidget(codeLabel, 1);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addLayout(first);
    // Collects the widgets that a quiet line silences below.
    QList<QWidget*> spoken{nameLabel, codeLabel};
    // Depends on the value being present, not on its text: without a number, neither the second
    // row nor its two call controls are created.
    if (mobile_) {
        auto* number = new QLabel(*mobile_);
        number->setObjectName(u"couponVipMobile"_s);
        UiText::apply(number, t, t.textTheme.bodyMedium, t.scheme.onSurface);
        phone_ = new QToolButton;
        phone_->setObjectName(u"couponVipPhone"_s);
        phone_->setIcon(UiGlyphs::icon(Glyph::phone, t.scheme.onSecondaryContainer, 18));
        phone_->setToolTip(L10n::text(u"拨打 "_s, u"撥打 "_s, u"Call "_s) + *mobile_);
        phone_->setAccessibleName(phone_->toolTip());
        link_ = new PaintedButton(L10n::text(u"致电"_s, u"致電"_s, u"Call"_s),
                                  PaintedButton::textLook([](const QWidget* w) { return UiColors::primary(w); }));
        link_->setObjectName(u"couponVipCall"_s);
        connect(phone_, &QToolButton::clicked, this, &CouponVipLine::call);
        connect(link_, &QPushButton::clicked, this, &CouponVipLine::call);
        auto* second = new QHBoxLayout;
        second->setSpacing(8);
        second->addWidget(number);
        second->addWidget(phone_);
        second->addWidget(link_);
        second->addStretch(1);
        column->addLayout(second);
        // phone_ is left out, so a quiet line still offers screen readers one named control for
        // calling; link_ does the same thing and would be a repeat.
        spoken << number << link_;
    }
    // The owner speaks for these texts; a quiet line leaves them out of the screen-reader tree.
    if (quiet) {
        for (QWidget* w : spoken) {
            // A single space rather than an empty name, because Qt falls back to a label's or
            // button's own text when the accessible name is empty.
            w->setAccessibleName(u" "_s);
            w->setProperty("accessibilityHidden", true);
        }
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    row->addLayout(column, 1);
}

void CouponVipLine::call()
{
    // The lambda holds its own copy of the number, so it needs nothing from this widget when it
    // runs.
    if (mobile_)
        launchDetached([number = *mobile_] { return Phone::call(number); });
}

// ---- CouponUseCard ----

CouponUseCard::CouponUseCard(CouponUseModel model, std::function<void()> onTap, QWidget* parent)
    : ThemeFollower(std::move(onTap), {.keys = true, .immediate = true}, parent), model_(std::move(model))
{
    setObjectName(u"couponUseCard"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Creates a label and files it in muted_ or plain_, the lists applyTheme() walks to style it.
    // The order of calls matters for plain_: its first entry gets the heading style, so the coupon
    // code has to be the first label made with muted set to false.
    auto label = [this](const QString& name, const QString& text, bool muted) {
        QLabel* l = wrapping(name);
        l->setText(text);
        (muted ? muted_ : plain_).append(l);
        return l;
    };
    auto* top = new QHBoxLayout;
    top->addWidget(
        label(u"couponUseRow"_s, L10n::text(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(model_.raw(u"RN"_s)), true),
        1);
    QLabel* op =
        label(u"couponUseOperator"_s, L10n::text(u"操作员 "_s, u"操作員 "_s, u"Operator "_s) + model_.USERNAME(), true);
    op->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(op, 1);

    face_ = new CouponFace(model_.raw(u"MONEY"_s), model_.raw(u"LIMITMONEY"_s), 110);
    auto* codeLine = new QHBoxLayout;
    codeLine->setSpacing(8);
    codeLine->addWidget(
        label(u"couponUseCode"_s, L10n::text(u"优惠券 "_s, u"優惠券 "_s, u"Coupon "_s) + model_.COUPONCODE(), false),
        1);
    chip_ = new CouponChip(QColor::fromRgba(CouponCard::kOrange));
    chip_->setText(audienceLabel(model_.ISLITMITVIP() ? Audience::targeted : Audience::selfClaim));
    codeLine->addWidget(chip_);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 0, 0, 0);
    column->setSpacing(4);
    column->addLayout(codeLine);
    column->addWidget(label(u"couponUseReceived"_s,
                            L10n::text(u"领取时间 "_s, u"領取時間 "_s, u"Received "_s) + model_.RECEIVETIME(), true));
    column->addWidget(
        label(u"couponUseUsed"_s, L10n::text(u"使用时间 "_s, u"使用時間 "_s, u"Used "_s) + model_.USETIME(), true));
    column->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(face_);
    middle->addLayout(column, 1);

    // Passes on whether the key exists, so a record without one gets no call row.
    const bool hasMobile = model_.values().contains(u"MOBILENO"_s);
    // The last argument makes the line quiet, because spokenText() of this card already says the
    // name, code and number.
    vip_ = new CouponVipLine(model_.IMAGEURL(), model_.VIPNAME(), model_.VIPCODE(),
                             hasMobile ? std::optional<QString>(model_.MOBILENO()) : std::nullopt, true);

    inner_ = new QWidget;
    auto* col = new QVBoxLayout(inner_);
    col->setSpacing(8);
    col->addLayout(top);
    col->addLayout(middle);
    col->addWidget(vip_);
    if (!model_.SM().isEmpty())
        col->addWidget(label(u"couponUseRemark"_s, model_.SM(), false));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(inner_);
    setAccessibleName(spokenText());
    // Comes last, as it needs the filled label lists, the chip and both layouts.
    applyTheme();
}

// Joins the whole record into one sentence for the card's accessible name. Name, code, phone and
// remark are added only when the model has them; the labelled parts before them are there in any
// case.
QString CouponUseCard::spokenText() const
{
    const S& set = L10n::current();
    QStringList parts{
        set.pick(u"行号 "_s, u"行號 "_s, u"Row "_s) + Fmt::zi(model_.raw(u"RN"_s)),
        set.pick(u"操作员 "_s, u"操作員 "_s, u"Operator "_s) + model_.USERNAME(),
        set.pick(u"优惠券 "_s, u"優惠券 "_s, u"Coupon "_s) + model_.COUPONCODE(),
        CouponFace::spokenText(model_.raw(u"MONEY"_s), model_.raw(u"LIMITMONEY"_s), set),
        audienceLabel(model_.ISLITMITVIP() ? Audience::targeted : Audience::selfClaim),
        set.pick(u"领取时间 "_s, u"領取時間 "_s, u"Received "_s) + model_.RECEIVETIME(),
        set.pick(u"使用时间 "_s, u"使用時間 "_s, u"Used "_s) + model_.USETIME(),
    };
    if (!model_.VIPNAME().isEmpty())
        parts << set.pick(u"会员姓名"_s, u"會員姓名"_s, u"Member name"_s) + u": "_s + model_.VIPNAME();
    if (!model_.VIPCODE().isEmpty())
        parts << set.pick(u"No."_s, u"No."_s, u"No. "_s) + model_.VIPCODE();
    if (model_.values().contains(u"MOBILENO"_s))
        parts << set.pick(u"tel."_s, u"電話："_s, u"Phone: "_s) + model_.MOBILENO();
    if (!model_.SM().isEmpty())
        parts << model_.SM();
    QStringList kept;
    // Drops parts that are blank after trimming. A remark of two spaces passes the isEmpty() test
    // above but is removed here, which avoids a stray "; " at the end.
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p;
    return kept.join(u"; "_s);
}

void CouponUseCard::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const bool classic = isClassicUi(t);
    // The outer margin has no bottom part, so in a list the gap comes from the top margin of the
    // next card.
    layout()->setContentsMargins(classic ? QMargins() : QMargins(12, 12, 12, 0));
    const int inset = classic ? 8 : 16;
    inner_->layout()->setContentsMargins(inset, inset, inset, inset);
    for (QLabel* l : muted_)
        UiText::apply(l, t, t.textTheme.bodyMedium, ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));
    for (QLabel* l : plain_)
        UiText::apply(l, t, t.textTheme.bodyMedium, t.scheme.onSurface);
    // Overrides the body style that the loop has just given the first plain label, the coupon
    // code, so it must follow that loop.
    if (!plain_.isEmpty())
        UiText::apply(plain_.first(), t, t.textTheme.titleMedium, t.scheme.onSurface);
    static_cast<CouponChip*>(chip_)->applyTheme();
    update();
}

void CouponUseCard::paintEvent(QPaintEvent*)
{
    // Paints behind inner_ rather than the full widget, so the outer margins set in applyTheme()
    // stay clear and the card follows them without numbers of its own.
    paintCard(this, inner_->geometry(), cardColour(this));
}
