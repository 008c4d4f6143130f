#include "features/pos/widgets/pos_retail_swipe_delete.h"

#include "core/l10n/l10n.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/ui_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The open row's delete area.
class DeleteArea : public QAbstractButton
{
public:
    explicit DeleteArea(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(u"posRetail.swipeDelete"_s);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PosRetailSwipeDelete::paintDeleteArea(p, rect(), AppTheme::of(this), text());
    }
};

} // namespace

void PosRetailSwipeDelete::paintDeleteArea(QPainter& p, QRect area, const AppTheme& t, const QString& label)
{
    p.save();
    p.fillRect(area, t.scheme.error);
    QFont font = UiText::font(t, t.textTheme.labelLarge);
    const QRectF inner = QRectF(area).adjusted(4, 0, -4, 0);
    const double needed = QFontMetricsF(font).horizontalAdvance(label);
    if (needed > inner.width() && inner.width() > 0)
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * inner.width() / needed))));
    p.setFont(font);
    p.setPen(t.scheme.onError);
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, label);
    p.restore();
}

QString PosRetailSwipeDelete::deleteText()
{
    return L10n::text(u"删除商品"_s, u"刪除商品"_s, u"Delete product"_s);
}

double PosRetailSwipeDelete::settleTarget(double value, double velocity)
{
    if (velocity < -kFlingVelocity)
        return 1;
    if (velocity > kFlingVelocity)
        return 0;
    return value > 0.5 ? 1 : 0;
}

PosRetailSwipeDelete::PosRetailSwipeDelete(QWidget* child, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), child_(child), onDelete_(std::move(onDelete))
{
    setObjectName(u"posRetail.swipeRow"_s);
    if (child_) {
        child_->setParent(this);
        watch(child_);
    }
    shield_ = new QWidget(this);
    shield_->setObjectName(u"posRetail.swipeShield"_s);
    shield_->hide();
    deleteArea_ = new DeleteArea(this);
    deleteArea_->setText(deleteText());
    deleteArea_->setAccessibleName(deleteText());
    deleteArea_->hide();
    // The same deletion without the gesture, for keyboard and assistive use.
    auto* remove = new QAction(deleteText(), this);
    remove->setObjectName(u"posRetail.swipeDeleteAction"_s);
    connect(remove, &QAction::triggered, this, [this] {
        if (onDelete_)
            onDelete_();
    });
    addAction(remove);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(deleteArea_, &QAbstractButton::clicked, this, [this] {
        if (anim_)
            anim_->stop();
        setValue(0);
        if (onDelete_)
            onDelete_();
    });
}

QVariantAnimation* PosRetailSwipeDelete::anim()
{
    if (!anim_) {
        anim_ = new QVariantAnimation(this);
        anim_->setEasingCurve(QEasingCurve::Linear);
        connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setValue(v.toDouble()); });
    }
    return anim_;
}

void PosRetailSwipeDelete::animateTo(double target)
{
    QVariantAnimation* a = anim();
    a->stop();
    if (value_ == target)
        return;
    // Like a controller of 200 ms driven towards a target: the time is the share of the way left.
    a->setDuration(std::max(1, int(std::lround(kDurationMs * std::fabs(target - value_)))));
    a->setStartValue(value_);
    a->setEndValue(target);
    a->start();
}

void PosRetailSwipeDelete::setValue(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    if (v == value_)
        return;
    value_ = v;
    arrange();
}

void PosRetailSwipeDelete::dragBy(double dx)
{
    if (anim_)
        anim_->stop();
    setValue(value_ - dx / kTravel);
}

void PosRetailSwipeDelete::endDrag(double velocity)
{
    animateTo(settleTarget(value_, velocity));
}

void PosRetailSwipeDelete::arrange()
{
    const int shift = int(std::lround(kTravel * value_));
    if (child_)
        child_->setGeometry(-shift, 0, width(), height());
    const bool open = isOpen();
    shield_->setVisible(open);
    deleteArea_->setVisible(open);
    if (open) {
        shield_->setGeometry(0, 0, std::max(0, width() - shift), height());
        shield_->raise();
        deleteArea_->setGeometry(width() - shift, 0, shift, height());
        deleteArea_->raise();
    }
}

QSize PosRetailSwipeDelete::sizeHint() const
{
    return child_ ? child_->sizeHint() : QSize(0, 0);
}

QSize PosRetailSwipeDelete::minimumSizeHint() const
{
    return child_ ? child_->minimumSizeHint() : QSize(0, 0);
}

bool PosRetailSwipeDelete::hasHeightForWidth() const
{
    return child_ && child_->hasHeightForWidth();
}

int PosRetailSwipeDelete::heightForWidth(int width) const
{
    return child_ ? child_->heightForWidth(width) : 0;
}

void PosRetailSwipeDelete::resizeEvent(QResizeEvent*)
{
    arrange();
}

void PosRetailSwipeDelete::watch(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool PosRetailSwipeDelete::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* added = static_cast<QChildEvent*>(event)->child(); added->isWidgetType())
            watch(added);
        break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            pointerPress(e->globalPosition(), qint64(e->timestamp()));
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (pointerMove(e->globalPosition(), qint64(e->timestamp())))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton && pointerRelease(qint64(e->timestamp()), true)) {
            // The content saw the press but must not take the drag as a click.
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                button->setDown(false);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PosRetailSwipeDelete::pointerPress(QPointF global, qint64 time)
{
    pressed_ = true;
    dragging_ = false;
    pressAt_ = lastAt_ = global;
    lastTime_ = time;
    velocity_ = 0;
    if (anim_)
        anim_->stop();
}

bool PosRetailSwipeDelete::pointerMove(QPointF global, qint64 time)
{
    if (!pressed_)
        return false;
    if (!dragging_ && std::fabs(global.x() - pressAt_.x()) < 4)
        return false;
    dragging_ = true;
    const double dx = global.x() - lastAt_.x();
    if (time > lastTime_)
        velocity_ = dx * 1000.0 / double(time - lastTime_);
    lastAt_ = global;
    lastTime_ = time;
    dragBy(dx);
    return true;
}

bool PosRetailSwipeDelete::pointerRelease(qint64 time, bool fromContent)
{
    if (!pressed_)
        return false;
    pressed_ = false;
    if (dragging_) {
        // A pointer that stopped before letting go has no fling.
        endDrag(time - lastTime_ > 100 ? 0 : velocity_);
        return true;
    }
    if (!fromContent && isOpen()) {
        // The shield took the tap: an open row closes and the content hears nothing.
        animateTo(0);
        return true;
    }
    return false;
}

void PosRetailSwipeDelete::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pointerPress(event->globalPosition(), qint64(event->timestamp()));
    event->accept();
}

void PosRetailSwipeDelete::mouseMoveEvent(QMouseEvent* event)
{
    if (!pointerMove(event->globalPosition(), qint64(event->timestamp())))
        QWidget::mouseMoveEvent(event);
}

void PosRetailSwipeDelete::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pointerRelease(qint64(event->timestamp()), false))
        QWidget::mouseReleaseEvent(event);
}
