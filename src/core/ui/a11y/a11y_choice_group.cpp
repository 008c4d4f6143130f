// The choices of a single choice as one keyboard stop, walked by the arrow keys.

#include "core/ui/a11y/a11y_choice_group.h"

#include "core/ui/a11y/a11y.h"
#include "core/ui/nav/route_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace {

struct ChoiceEntry
{
    // Tab was taken from the choice while another one of its set is the stop; setTo is the policy
    // left to it, so a page that sets another one later is heard.
    bool tabTaken = false;
    Qt::FocusPolicy setTo = Qt::NoFocus;
    // When the keyboard last stood on it.
    quint64 focusedAt = 0;
};

QHash<const QWidget*, ChoiceEntry>& choiceEntries()
{
    static QHash<const QWidget*, ChoiceEntry> entries;
    return entries;
}

quint64 nextFocusTick()
{
    static quint64 tick = 0;
    return ++tick;
}

// The policy the choice has of its own, with Tab as it was before the set took it.
Qt::FocusPolicy ownPolicy(const QWidget* w)
{
    const auto it = choiceEntries().constFind(w);
    if (it == choiceEntries().cend() || !it->tabTaken || w->focusPolicy() != it->setTo)
        return w->focusPolicy();
    return Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus);
}

bool leftToQt(const QWidget* w)
{
    auto* button = qobject_cast<const QAbstractButton*>(w);
    return button && button->group();
}

bool takesPart(const QWidget* w)
{
    return choiceEntries().contains(w) && !leftToQt(w) && w->isEnabled() && w->isVisibleTo(w->window())
        && (ownPolicy(w) & Qt::TabFocus);
}

bool isSetEdge(const QWidget* w)
{
    if (w->isWindow() || A11y::roleOf(w) == QAccessible::Grouping)
        return true;
    auto* view = qobject_cast<const RouteView*>(w->parentWidget());
    return view && view->frameWidget() == w;
}

// within's choices in the order of the focus chain from within on.
QList<QWidget*> inChainOrder(QWidget* within, QList<QWidget*> found)
{
    QList<QWidget*> out;
    for (QWidget* w = within->nextInFocusChain(); w && w != within && !found.isEmpty(); w = w->nextInFocusChain())
        if (found.removeOne(w))
            out.append(w);
    return out + found;
}

void setTabbable(QWidget* w, bool tab)
{
    ChoiceEntry& e = choiceEntries()[w];
    if (e.tabTaken && w->focusPolicy() != e.setTo)
        e.tabTaken = false; // the page set a policy of its own since
    if (tab && e.tabTaken) {
        e.tabTaken = false;
        w->setFocusPolicy(Qt::FocusPolicy(w->focusPolicy() | Qt::TabFocus));
    } else if (!tab && !e.tabTaken && (w->focusPolicy() & Qt::TabFocus)) {
        e.tabTaken = true;
        e.setTo = Qt::FocusPolicy(w->focusPolicy() & ~Qt::TabFocus);
        w->setFocusPolicy(e.setTo);
    }
}

void refreshSet(const QWidget* w)
{
    const QList<QWidget*> set = A11yChoiceGroup::setOf(w);
    QWidget* stop = A11yChoiceGroup::stopOf(w);
    for (QWidget* m : set)
        setTabbable(m, m == stop);
}

// Up and Left go to the previous choice, Down and Right to the next (mirrored right to left); the
// ends hold, as the keys stay within the set.
bool walk(QWidget* w, const QKeyEvent* key)
{
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int step = 0;
    const bool rtl = w->layoutDirection() == Qt::RightToLeft;
    switch (key->key()) {
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Left:
        step = rtl ? 1 : -1;
        break;
    case Qt::Key_Right:
        step = rtl ? -1 : 1;
        break;
    default:
        return false;
    }
    const QList<QWidget*> set = A11yChoiceGroup::setOf(w);
    const qsizetype at = set.indexOf(w);
    if (at < 0)
        return false;
    const qsizetype to = std::clamp<qsizetype>(at + step, 0, set.size() - 1);
    if (to == at)
        return true;
    QWidget* target = set[to];
    target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* p = target->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p))
            scroll->ensureWidgetVisible(target);
    return true;
}

class ChoiceGroupFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            choiceEntries()[w].focusedAt = nextFocusTick();
            refreshSet(w);
            break;
        case QEvent::FocusOut:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::EnabledChange:
            refreshSet(w);
            break;
        case QEvent::KeyPress:
            if (!leftToQt(w) && walk(w, static_cast<QKeyEvent*>(event)))
                return true;
            break;
        default:
            break;
        }
        return false;
    }
};

ChoiceGroupFilter* choiceGroupFilter()
{
    static auto* filter = new ChoiceGroupFilter(QCoreApplication::instance());
    return filter;
}

} // namespace

void A11yChoiceGroup::join(QWidget* w)
{
    if (!w || choiceEntries().contains(w))
        return;
    choiceEntries().insert(w, ChoiceEntry{});
    QObject::connect(w, &QObject::destroyed, [w] { choiceEntries().remove(w); });
    w->installEventFilter(choiceGroupFilter());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        QObject::connect(button, &QAbstractButton::toggled, button, [button] { refreshSet(button); });
    refreshSet(w);
}

bool A11yChoiceGroup::isMember(const QWidget* w)
{
    return choiceEntries().contains(w);
}

QList<QWidget*> A11yChoiceGroup::setOf(const QWidget* w)
{
    if (!w || !isMember(w) || leftToQt(w))
        return {};
    QList<QWidget*> found;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        found.clear();
        for (auto it = choiceEntries().cbegin(); it != choiceEntries().cend(); ++it) {
            auto* m = const_cast<QWidget*>(it.key());
            if (p->isAncestorOf(m) && takesPart(m))
                found.append(m);
        }
        if (found.size() > 1 || isSetEdge(p))
            return inChainOrder(p, found);
    }
    return takesPart(w) ? QList<QWidget*>{const_cast<QWidget*>(w)} : QList<QWidget*>();
}

QWidget* A11yChoiceGroup::stopOf(const QWidget* w)
{
    const QList<QWidget*> set = setOf(w);
    if (set.isEmpty())
        return nullptr;
    for (QWidget* m : set)
        if (m->hasFocus())
            return m;
    for (QWidget* m : set)
        if (auto* button = qobject_cast<QAbstractButton*>(m); button && button->isChecked())
            return m;
    QWidget* last = set.front();
    for (QWidget* m : set)
        if (choiceEntries().value(m).focusedAt > choiceEntries().value(last).focusedAt)
            last = m;
    return last;
}
