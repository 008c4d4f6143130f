/*
 * Builds a booking's card once and colours it separately. The constructor first creates the
 * customer row, the item row, the remark and the optional buttons from the record and the options,
 * then applies the theme. Texts that carry a theme colour are written in the theme step, so they
 * follow a later change of theme. Clicks leave the card through copied callbacks or detached
 * tasks, and the background is painted by the card itself from the current theme.
 */
#include "features/service/widgets/service_book_card.h"

#include "core/l10n/l10n.h"
#include "core/platform/device_services.h"
#include "core/platform/photo_browser.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/report_image.h"
#include "core/utils/a11y_format.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/service/widgets/service_logic.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace PageLayout;

namespace {

constexpr int kPicture = 48;
constexpr int kCallIcon = 20;
constexpr int kCallButton = 36;

// Themes without semantic colours have no money role, so the scheme's error colour stands in for
// it.
QColor redRole(const AppTheme& t)
{
    return t.semanticColors ? t.semanticColors->money : t.scheme.error;
}

} // namespace

ServiceBookCard::ServiceBookCard(BookManagerModel booking, Options options, QWidget* parent)
    : ThemeFollower(parent), booking_(std::move(booking)), options_(std::move(options))
{
    setObjectName(u"serviceBookCard-"_s + booking_.ID());
    // The labels must exist before the theme is applied: applyTheme uses name_, goods_, qty_,
    // time_, detail_ and remark_ without testing them for null.
    setupContent();
    applyTheme();
}

// The label is made without a parent and gets one from the row or column it is put into. Wrapping
// is on for long texts; the status label turns it off again.
QLabel* ServiceBookCard::label(const QString& text, const QString& name)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

void ServiceBookCard::setupContent()
{
    // The customer.
    auto* avatar = ReportImage::url(booking_.IMAGEURL(), u"g头像"_s, kPicture);
    avatar->setAccessibleName(L10n::text(u"会员头像"_s, u"會員頭像"_s, u"Member avatar"_s));
    name_ = label(ServiceLogic::bookVipName(booking_), u"bookCard.name"_s);
    QWidget* who = nullptr;
    // With an empty number phone_ stays null, which is why applyTheme tests it before use.
    if (!booking_.PHONENO().isEmpty()) {
        phone_ = label(booking_.PHONENO(), u"bookCard.phone"_s);
        who = column({name_, phone_}, Gap::hair);
    } else {
        who = column({name_}, Gap::none);
    }
    QWidget* call = nullptr;
    // The button stands whenever the record carries a phone at all, even an empty one.
    if (booking_.has(u"PHONENO"_s)) {
        auto* button = new QToolButton;
        button->setObjectName(u"bookCard.call"_s);
        button->setAutoRaise(true);
        button->setFixedSize(kCallButton, kCallButton);
        QWidget* icon = AppImages::image(u"bs电话"_s, {.width = double(kCallIcon), .height = double(kCallIcon)});
        // The icon is a child widget lying over the button, so it would take the mouse press
        // itself if it were not transparent to it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row({icon}, Gap::none, Inset::none, button)->layout()->setAlignment(Qt::AlignCenter);
        const QString tip = L10n::text(u"拨打 "_s, u"撥打 "_s, u"Call "_s) + booking_.PHONENO();
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        // The number is copied into the handler, so placing the call reads nothing from the card.
        const QString number = booking_.PHONENO();
        connect(button, &QToolButton::clicked, this,
                [number] { launchDetached([number] { return Phone::call(number); }); });
        call = button;
    }
    if (options_.statusLabel) {
        status_ = label(*options_.statusLabel, u"bookCard.status"_s);
        status_->setWordWrap(false);
    }
    // The name and phone take the spare width, which pushes the call button and the status to the
    // right edge. Both of these may be null here.
    auto* customer = row({avatar, part(who, 1), call, status_}, Gap::item);

    // The booked item.
    const QString goodsId = booking_.GOODSID();
    const int count = int(booking_.IMAGECOUNT());
    // The picture's handler holds a guarded pointer, which turns null when the card is destroyed,
    // and its own copies of the goods ID and image count.
    QPointer<ServiceBookCard> self = this;
    auto* picture = ReportImage::goods(
        goodsId,
        [self, goodsId, count] {
            if (self)
                launchDetached([self, goodsId, count] {
                    return PhotoBrowser::show(self, MarketingA::goodsImageUrls(goodsId, count));
                });
        },
        booking_.GOODSMODE() != 0, kPicture, AppTheme::of(this).components.chipRadius);
    picture->setAccessibleName(L10n::text(u"商品图片："_s, u"商品圖片："_s, u"Product image: "_s)
                               + booking_.GOODSNAME());
    goods_ = label(booking_.GOODSNAME(), u"bookCard.goods"_s);
    // The label starts empty because the number in it has a theme colour: applyTheme writes the
    // text. The accessible name is set here in plain words, so a screen reader does not depend on
    // the rich text.
    qty_ = label(QString(), u"bookCard.qty"_s);
    qty_->setAccessibleName(L10n::text(u"数量:"_s, u"數量:"_s, u"Quantity: "_s) + QString::number(booking_.QTY()));
    time_ = label(L10n::text(u"预约时间:"_s, u"預約時間:"_s, u"Appointment time: "_s)
                      + ServiceLogic::bookServiceTime(booking_.SERVICETIME()),
                  u"bookCard.time"_s);
    time_->setAccessibleName(spokenTime(booking_.SERVICETIME()));
    detail_ = label(options_.detail, u"bookCard.detail"_s);
    detail_->setVisible(!options_.detail.isEmpty());
    auto* lines = column({goods_, qty_, time_, detail_}, Gap::hair);
    auto* service = row({part(picture, 0, Qt::AlignTop), part(lines, 1)}, Gap::item);

    remark_ = label(L10n::text(u"备注:"_s, u"備註:"_s, u"Remark: "_s) + booking_.REMARK(), u"bookCard.remark"_s);

    QWidget* buttons = nullptr;
    // Without actions no buttons are made and arrive_ and cancel_ stay null, so callers of
    // arriveButton() and cancelButton() must expect null.
    if (options_.actions) {
        arrive_ = new PaintedButton(
            L10n::text(u"到店确认"_s, u"到店確認"_s, u"Confirm arrival"_s),
            PaintedButton::filledLook([](const QWidget* w) { return AppTheme::of(w).scheme.primary; }));
        arrive_->setObjectName(u"bookCard.arrive"_s);
        cancel_ = new PaintedButton(
            L10n::text(u"取消预约"_s, u"取消預約"_s, u"Cancel appointment"_s),
            PaintedButton::outlinedLook([](const QWidget* w) { return AppTheme::of(w).scheme.error; },
                                        [](const QWidget* w) { return AppTheme::of(w).scheme.error; }));
        cancel_->setObjectName(u"bookCard.cancel"_s);
        const ServiceBookActions actions = *options_.actions;
        arrive_->setEnabled(bool(actions.onArrive));
        cancel_->setEnabled(bool(actions.onCancel));
        // Only a callback that is set gets connected, since calling an empty std::function throws.
        if (actions.onArrive)
            connect(arrive_, &QPushButton::clicked, this, [f = actions.onArrive] { f(); });
        if (actions.onCancel)
            connect(cancel_, &QPushButton::clicked, this, [f = actions.onCancel] { f(); });
        buttons = row({stretch(), arrive_, cancel_}, Gap::item);
    }
    column({customer, service, remark_, buttons}, Gap::item, Inset::card, this);
}

// Gives the heading alone when the time is null, empty or cannot be read, and otherwise the
// heading, the date and the clock time, as in "Appointment time: <date>, <time>".
QString ServiceBookCard::spokenTime(const Json& serviceTime)
{
    const QString head = L10n::text(u"预约时间"_s, u"預約時間"_s, u"Appointment time"_s);
    const std::optional<QDateTime> t =
        serviceTime.isNull() || J::str(serviceTime).isEmpty() ? std::nullopt : Fmt::tryLongToDate(serviceTime);
    if (!t)
        return head;
    const S& set = L10n::current();
    // The clock time follows the language chosen in the app, not the system's locale. Every kind
    // other than English and Traditional Chinese is read as Simplified Chinese.
    const QLocale locale(set.kind() == S::Kind::En ? u"en"_s : set.kind() == S::Kind::ZhHant ? u"zh_TW"_s : u"zh_CN"_s);
    // The month as a number in Chinese: its name there already ends in 月.
    const QString date = A11yFormat::date(*t, set);
    return head + u": "_s + date + u", "_s + locale.toString(t->time(), QLocale::ShortFormat);
}

void ServiceBookCard::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    const TextStyle body = t.textTheme.bodyMedium;
    UiText::apply(name_, t, t.textTheme.titleSmall, t.scheme.onSurface);
    if (phone_)
        UiText::apply(phone_, t, body, t.scheme.onSurfaceVariant);
    // The classic look shows the status as plain text in the error colour; the other look makes it
    // a filled chip with inner margins.
    if (status_) {
        UiText::apply(status_, t, t.textTheme.labelMedium, isClassicUi(t) ? t.scheme.error : t.scheme.onErrorContainer);
        status_->setAutoFillBackground(!isClassicUi(t));
        // The palette is read back after UiText::apply, so only its window colour changes here.
        // The classic look sets it as well but does not paint it, because its background fill is
        // off.
        QPalette pal = status_->palette();
        pal.setColor(QPalette::Window, t.scheme.errorContainer);
        status_->setPalette(pal);
        status_->setContentsMargins(marginsOf(Inset::compact, this));
    }
    UiText::apply(goods_, t, t.textTheme.titleSmall, t.scheme.onSurface);
    const QString money = redRole(t).name();
    qty_->setTextFormat(Qt::RichText);
    // The colour is written into the HTML itself, so the whole text has to be built again for each
    // theme. Only the number is coloured, not the word before it.
    qty_->setText(L10n::text(u"数量"_s, u"數量"_s, u"Quantity"_s).toHtmlEscaped() + u":<span style=\"color:"_s + money
                  + u"\">"_s + QString::number(booking_.QTY()) + u"</span>"_s);
    UiText::apply(qty_, t, body, t.scheme.onSurface);
    UiText::apply(time_, t, body, t.scheme.onSurface);
    UiText::apply(detail_, t, body, options_.detailColor ? options_.detailColor(t) : t.scheme.onSurfaceVariant);
    UiText::apply(remark_, t, body, t.scheme.onSurfaceVariant);
    // paintEvent reads its colours from the theme, so a new theme needs a repaint even when no
    // label changed.
    update();
}

void ServiceBookCard::paintEvent(QPaintEvent*)
{
    const AppTheme& t = AppTheme::of(this);
    QPainter p(this);
    // The classic look is a flat, square-cornered row with a divider along the bottom edge; the
    // other is a rounded card without one.
    if (isClassicUi(t)) {
        p.fillRect(rect(), t.scheme.surface);
        p.fillRect(QRectF(0, height() - t.components.dividerThickness, width(), t.components.dividerThickness),
                   t.components.dividerColor);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.scheme.surfaceContainerLow);
    p.drawRoundedRect(QRectF(rect()), t.components.cardRadius, t.components.cardRadius);
}
