#include "core/ui/controls/count_badge.h"

#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/shape_painter.h"
#include "core/ui/theme/theme_manager.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kOffset = 5;
constexpr int kPad = 4;

} // namespace

CountBadge::CountBadge(qint64 count, QWidget* picture)
    : QWidget(picture ? picture->parentWidget() : nullptr), count_(count), picture_(picture)
{
    setObjectName(QStringLiteral("countBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setVisible(count_ > 0);
    if (picture_)
        picture_->installEventFilter(this);
    place();
    raise();
}

QSize CountBadge::sizeHint() const
{
    const AppTheme& t = AppTheme::of(this);
    const QFontMetrics fm(UiText::font(t, t.textTheme.labelSmall));
    const int h = fm.height() + 2;
    return QSize(std::max(h, fm.horizontalAdvance(text()) + 2 * kPad), h);
}

bool CountBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picture_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QWidget::eventFilter(watched, event);
}

bool CountBadge::event(QEvent* event)
{
    if (isThemeChange(event)) {
        place();
        update();
    }
    return QWidget::event(event);
}

void CountBadge::place()
{
    if (!picture_)
        return;
    const QSize s = sizeHint();
    resize(s);
    const QRect g = picture_->geometry();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? g.left() - kOffset : g.right() + 1 + kOffset - s.width();
    move(x, g.top() - kOffset);
    raise();
}

void CountBadge::paintEvent(QPaintEvent*)
{
    if (count_ <= 0)
        return;
    const AppTheme& t = AppTheme::of(this);
    ShapePainter p(this);
    p.setBrush(t.scheme.error);
    const QRectF r = QRectF(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(t.scheme.onError);
    p.setFont(UiText::font(t, t.textTheme.labelSmall));
    p.drawText(r, Qt::AlignCenter, text());
}
