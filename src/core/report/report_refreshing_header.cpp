/*
 * Shows a centred row with a turning arc beside a short text while data is being refreshed. The
 * ring runs its own endless animation, started and stopped by its show and hide events, and each
 * step asks for a repaint that reads the current angle. The header owns the ring and the label and
 * recolours both when the theme is applied.
 */
#include "core/report/report_refreshing_header.h"

#include "core/l10n/l10n.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

ReportRefreshRing::ReportRefreshRing(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"report-refreshing-ring"_s);
    setFixedSize(kSize, kSize);
    spin_.setStartValue(0);
    // 0 and 360 degrees draw the same arc, so the endless loop has no visible jump.
    spin_.setEndValue(360);
    spin_.setDuration(1000);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// It spins only while it can be seen, so a hidden row costs no frames.
void ReportRefreshRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    spin_.start();
}

void ReportRefreshRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    spin_.stop();
}

void ReportRefreshRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(UiColors::primary(this), kStroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // A pen paints half its width on either side of the path; without the inset the widget's edge
    // would clip the stroke.
    const double inset = kStroke / 2 + 1;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Angles are in sixteenths of a degree and negative ones run clockwise: at 90 the arc starts
    // at -1440, six o'clock, and covers three quarters of the circle.
    p.drawArc(ring, -spin_.currentValue().toInt() * 16, 270 * 16);
}

ReportRefreshingHeader::ReportRefreshingHeader(QWidget* parent) : ThemeFollower(parent)
{
    setObjectName(u"report-refreshing"_s);
    const QString text = L10n::text(u"正在刷新数据中..."_s, u"正在重新整理資料..."_s, u"Refreshing data..."_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    ring_ = new ReportRefreshRing;
    label_ = new QLabel(text);
    label_->setObjectName(u"report-refreshing-text"_s);
    row->addStretch(1);
    row->addWidget(ring_, 0, Qt::AlignVCenter);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // One element for assistive technology: the ring says nothing of its own.
    setAccessibleName(text);
    label_->setAccessibleName(text);
    ring_->setAccessibleName(QString());
    // This has to follow the creation of the label and the ring, since it uses both pointers.
    applyTheme();
}

void ReportRefreshingHeader::applyTheme()
{
    const AppTheme& t = AppTheme::of(this);
    UiText::apply(label_, t, t.textTheme.bodyMedium, UiColors::onSurfaceVariant(this));
    // The ring looks up its colour while painting, so a repaint is enough.
    ring_->update();
}
