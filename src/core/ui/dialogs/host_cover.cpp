/*
 * Keeps a child widget stretched over its host and, in the busy form, paints a turning arc on it.
 * The cover filters the host's events and takes over its rectangle on each resize, while an
 * endless animation requests the repaints in which the current angle is read.
 */
#include "core/ui/dialogs/host_cover.h"

#include "core/ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

HostCover::HostCover(QWidget* host, const QString& name) : QWidget(host)
{
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(host->rect());
    host->installEventFilter(this);
    show();
    raise();
}

bool HostCover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setGeometry(parentWidget()->rect());
    return false;
}

BusyCover::BusyCover(QWidget* host, const QString& name, std::function<QColor(const QWidget*)> ink)
    : HostCover(host, name), ink_(std::move(ink))
{
    spin_.setStartValue(0);
    spin_.setEndValue(360);
    spin_.setDuration(1000);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    spin_.start();
}

void BusyCover::paintEvent(QPaintEvent*)
{
    constexpr double kRadius = 18;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink_(this), 3.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF ring(width() / 2.0 - kRadius, height() / 2.0 - kRadius, 2 * kRadius, 2 * kRadius);
    // Angles are in sixteenths of a degree and grow anticlockwise, so the minus sign turns the arc
    // clockwise: at value 90 it starts at -1440, the bottom of the ring, and spans three quarters.
    p.drawArc(ring, -spin_.currentValue().toInt() * 16, 270 * 16);
}

QWidget* BusyCover::strip(const QString& name)
{
    auto* strip = new QWidget;
    strip->setObjectName(name);
    strip->setMinimumHeight(96);
    auto* arc = new BusyCover(strip, name + QStringLiteral("-arc"),
                              [](const QWidget* w) { return AppTheme::of(w).scheme.primary; });
    arc->show();
    return strip;
}
