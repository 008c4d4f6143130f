/*
 * Turns a failed load into a card with an icon, a message and a Retry button, and keeps the text
 * current while a rate limit runs down. A new failure goes through restart(), which normalises it,
 * redraws the icon, refreshes text and button, and arms a one-shot tick. The tick refreshes and
 * arms the next one until no time is left. Icon, text, button and tick read normalized_, so it has
 * to be set before the others run.
 */
#include "features/dashboard/dashboard_load_failure.h"

#include "core/l10n/l10n.h"
#include "core/ui/adaptive/page_layout.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/ui_glyphs.h"
#include "features/dashboard/dashboard_card.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_request_scheduler.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kSecond = 1'000'000; // microseconds

// The card's two line icons on a 24-unit grid: an hourglass while a limit lasts, a cloud with a
// stroke through it for anything else.
QPixmap failureIcon(bool rateLimit, const QColor& color, int size)
{
    // The pixmap holds twice the logical size, so size 24 gives 48 by 48 pixels. The ratio is set
    // before the painter opens, which lets the drawing below stay in logical units.
    const qreal dpr = 2.0;
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (rateLimit) {
        p.drawLine(QPointF(6, 3), QPointF(18, 3));
        p.drawLine(QPointF(6, 21), QPointF(18, 21));
        p.drawPolyline(QPolygonF({QPointF(7, 3), QPointF(7, 7), QPointF(12, 12), QPointF(7, 17), QPointF(7, 21)}));
        p.drawPolyline(QPolygonF({QPointF(17, 3), QPointF(17, 7), QPointF(12, 12), QPointF(17, 17), QPointF(17, 21)}));
    } else {
        QPainterPath cloud(QPointF(7, 19));
        // Qt measures angles counterclockwise from three o'clock, so 270 is the bottom and a
        // negative sweep runs clockwise. This arc climbs the left side from bottom to top, and
        // arcTo() joins each arc to the one before with a straight line.
        cloud.arcTo(QRectF(2, 11, 8, 8), 270, -180);
        cloud.arcTo(QRectF(6, 5, 11, 11), 160, -150);
        cloud.arcTo(QRectF(14, 10, 8, 9), 80, -170);
        cloud.closeSubpath();
        p.drawPath(cloud);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
    }
    return pm;
}

} // namespace

DashboardLoadFailure::DashboardLoadFailure(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), timer_(DashboardClock::timer())
{
    setObjectName(u"DashboardLoadFailure"_s);
    const AppTheme& t = AppTheme::of(parent ? parent : this);
    const int iconSize = int(t.textTheme.headlineMedium.size);

    icon_ = new QLabel;
    icon_->setObjectName(u"DashboardLoadFailure.icon"_s);
    icon_->setAlignment(Qt::AlignCenter);
    message_ = new QLabel;
    message_->setObjectName(u"DashboardLoadFailure.message"_s);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    UiText::apply(message_, t, t.textTheme.bodyMedium, ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface));

    auto* button = new PaintedButton(L10n::text(u"重新加载"_s, u"重新載入"_s, u"Retry"_s), [](const QWidget* w) {
        const ColorScheme& s = AppTheme::of(w).scheme;
        ButtonLook look;
        look.fill = ColorOps::orElse(s.secondaryContainer, s.surfaceVariant);
        look.text = ColorOps::orElse(s.onSecondaryContainer, s.onSurface);
        look.radius = AppTheme::of(w).components.buttonRadius;
        return look;
    });
    button->setObjectName(u"DashboardLoadFailure.retry"_s);
    button->setIcon(UiGlyphs::icon(Glyph::refresh, ColorOps::orElse(t.scheme.onSecondaryContainer, t.scheme.onSurface),
                                   int(t.textTheme.labelLarge.size)));
    retry_ = button;
    // retryEnabled() is asked again at click time, because the button's own state dates from the
    // last refresh().
    connect(retry_, &QPushButton::clicked, this, [this] {
        if (retryEnabled() && options_.onRetry)
            options_.onRetry();
    });

    QWidget* content = PageLayout::column(
        {PageLayout::part(icon_, 0, Qt::AlignHCenter), message_, PageLayout::part(retry_, 0, Qt::AlignHCenter)},
        PageLayout::Gap::item, PageLayout::Inset::card);
    auto* card = new DashboardCard({.nested = options_.nested}, content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(QMargins());
    outer->addWidget(card);
    // restart() reads the size back from this property, so it must be set first; an unset property
    // would read as 0 and give an empty icon.
    icon_->setProperty("glyphSize", iconSize);
    restart();
}

DashboardLoadFailure::~DashboardLoadFailure()
{
    // The pending tick captures this, so it must not outlive the widget.
    timer_->cancel();
}

void DashboardLoadFailure::setFailure(const std::exception_ptr& failure)
{
    // The same pointer again leaves the running countdown alone. Two exceptions thrown separately
    // count as different even when their texts are equal.
    if (failure == options_.failure)
        return;
    options_.failure = failure;
    restart();
}

void DashboardLoadFailure::setLoading(bool loading)
{
    options_.loading = loading;
    refresh();
}

void DashboardLoadFailure::restart()
{
    // A tick armed for the previous failure must not go on beside the new one.
    timer_->cancel();
    normalized_ = normalizeDashboardFailure(options_.failure);
    const AppTheme& t = AppTheme::of(this);
    icon_->setPixmap(failureIcon(isRateLimit(), ColorOps::orElse(t.scheme.onSurfaceVariant, t.scheme.onSurface),
                                 icon_->property("glyphSize").toInt()));
    refresh();
    scheduleTick();
}

void DashboardLoadFailure::scheduleTick()
{
    const DashboardRateLimitFailure* limit = dashboardRateLimitOf(normalized_);
    if (!limit)
        return;
    // The text rounds up, so with 2,300,000 microseconds left it says 3 and the next tick comes
    // after 300,000, when it turns to 2. At exactly 2,000,000 the remainder is 0, which would fire
    // at once without any change, so a full second is used.
    const qint64 left = limit->remaining().count();
    if (left <= 0)
        return;
    // Each tick lands where the shown number of seconds changes.
    const qint64 delay = left % kSecond == 0 ? kSecond : left % kSecond;
    // Refreshing first lets the last tick show the final text and enable Retry before
    // scheduleTick() finds nothing left and stops.
    timer_->start(std::chrono::microseconds(delay), [this] {
        refresh();
        scheduleTick();
    });
}

bool DashboardLoadFailure::isRateLimit() const
{
    return dashboardRateLimitOf(normalized_) != nullptr;
}

QString DashboardLoadFailure::messageFor(const std::exception_ptr& normalized)
{
    const DashboardRateLimitFailure* limit = dashboardRateLimitOf(normalized);
    if (!limit)
        return L10n::text(u"仪表盘暂时无法加载，请重试"_s, u"儀表板暫時無法載入，請重試"_s,
                          u"Dashboard unavailable. Please retry."_s);
    const qint64 left = limit->remaining().count();
    if (left <= 0)
        return L10n::text(u"限制已解除，可以重试"_s, u"限制已解除，可以重試"_s, u"You can try again now."_s);
    // Rounding up keeps the count from reaching 0 while the limit lasts: 1,200,000 microseconds
    // read as 2 seconds, and a single microsecond as 1.
    const QString n = QString::number((left + kSecond - 1) / kSecond);
    return L10n::text(u"请求受限，请在 "_s + n + u" 秒后重试"_s, u"請求受限，請在 "_s + n + u" 秒後重試"_s,
                      u"Request rate limited. Try again in "_s + n + u" seconds."_s);
}

QString DashboardLoadFailure::message() const
{
    return message_->text();
}

bool DashboardLoadFailure::retryEnabled() const
{
    const DashboardRateLimitFailure* limit = dashboardRateLimitOf(normalized_);
    return !options_.loading && options_.onRetry && !(limit && limit->isActive());
}

void DashboardLoadFailure::refresh()
{
    message_->setText(messageFor(normalized_));
    message_->setAccessibleName(message_->text());
    retry_->setEnabled(retryEnabled());
}
