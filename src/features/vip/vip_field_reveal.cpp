/*
 * Scrolls the area around a field until the field stands at the wanted height, then runs a
 * callback. reveal() finds the scroll area, and targetValue() turns the field's position into a
 * scroll value, which is set at once or approached by an animation owned by the scroll bar.
 */
#include "features/vip/vip_field_reveal.h"

#include "core/ui/a11y/reduced_motion.h"

#include <QPointer>
#include <QVariantAnimation>

#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include <algorithm>

using namespace Qt::StringLiterals;

// A field 60 high at 900 in a view of 460, with alignment 0.5, gives 900 - 200 = 700; a maximum of
// 650 cuts that to 650. The inner max keeps the upper bound from falling below 0, which std::clamp
// requires.
int VipFieldReveal::targetValue(int fieldTop, int fieldHeight, int viewportHeight, double alignment, int maximum)
{
    const int value = fieldTop - int((viewportHeight - fieldHeight) * alignment);
    return std::clamp(value, 0, std::max(0, maximum));
}

void VipFieldReveal::reveal(QWidget* field, double alignment, std::function<void()> then)
{
    QScrollArea* scroll = nullptr;
    // Climbs from the field to the nearest scroll area whose content holds it.
    for (QWidget* p = field ? field->parentWidget() : nullptr; p && !scroll; p = p->parentWidget()) {
        auto* candidate = qobject_cast<QScrollArea*>(p);
        if (candidate && candidate->widget() && candidate->widget()->isAncestorOf(field))
            scroll = candidate;
    }
    if (!scroll) {
        if (then)
            then();
        return;
    }
    QScrollBar* bar = scroll->verticalScrollBar();
    QPointer<QWidget> target = field;
    // Read again at every step: the error line under the field may still be taking its room.
    auto destination = [scroll, bar, target, alignment] {
        if (!target)
            return bar->value();
        const int top = target->mapTo(scroll->widget(), QPoint(0, 0)).y();
        return targetValue(top, target->height(), scroll->viewport()->height(), alignment, bar->maximum());
    };
    // A reveal still gliding gives way to the newer one.
    if (auto* running = bar->findChild<QVariantAnimation*>(u"vip-field-reveal"_s, Qt::FindDirectChildrenOnly))
        running->stop();
    if (ReducedMotion::enabled() || destination() == bar->value()) {
        bar->setValue(destination());
        if (then)
            then();
        return;
    }
    // Being a child of the bar, the glide ends with it and can be found by name when the next
    // reveal starts.
    auto* glide = new QVariantAnimation(bar);
    glide->setObjectName(u"vip-field-reveal"_s);
    glide->setDuration(kDurationMs);
    glide->setEasingCurve(QEasingCurve::InOutCubic);
    glide->setStartValue(0.0);
    glide->setEndValue(1.0);
    const int start = bar->value();
    QObject::connect(glide, &QVariantAnimation::valueChanged, bar, [bar, start, destination](const QVariant& v) {
        const double t = v.toDouble();
        // From 100 towards 300, an eased t of 0.5 gives 200; if the destination moves meanwhile,
        // the next step already aims at the new one.
        bar->setValue(int(std::lround(start + (destination() - start) * t)));
    });
    // Stopping an animation early does not emit finished, so a glide replaced by a newer one never
    // runs its callback.
    QObject::connect(glide, &QVariantAnimation::finished, bar, [bar, destination, then] {
        bar->setValue(destination());
        if (then)
            then();
    });
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}
