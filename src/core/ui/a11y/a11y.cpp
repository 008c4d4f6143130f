#include "core/ui/a11y/a11y.h"
#include "core/ui/text/shown_text.h"

#include "core/l10n/l10n.h"
#include "core/ui/a11y/a11y_choice_group.h"
#include "core/ui/a11y/a11y_merge.h"
#include "core/ui/a11y/focus_walk.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Traits
{
    std::optional<QAccessible::Role> role;
    std::optional<bool> selected;
    std::optional<bool> expanded;
    bool required = false;
    bool dialog = false;
    std::function<bool(const QWidget*)> hiddenChildren;
    std::function<QString()> name;
    std::function<QList<A11y::PaintedItem>()> items;
    std::function<void()> press;
};

// Entries leave with their widget.
QHash<const QObject*, Traits>& table()
{
    static QHash<const QObject*, Traits> t;
    return t;
}

QString requiredText()
{
    return L10n::text(u"必填"_s, u"必填"_s, u"Required"_s);
}

QString plain(const QString& text)
{
    QString out = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    out.remove(u'&');
    return out.simplified();
}

bool takesFocus(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

QList<A11y::PaintedItem> itemsOf(const QWidget* w)
{
    const auto items = table().value(w).items;
    return items ? items() : QList<A11y::PaintedItem>();
}

// One painted part of a widget: no object of its own, read from the widget's list each time.
class PaintedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ActionInterface && item() && item()->press)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override
    {
        return item() && item()->press ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& action) override
    {
        if (const auto it = item(); it && it->press && action == pressAction())
            it->press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    PaintedItemAccessible(QWidget* owner, int index) : owner_(owner), index_(index) {}

    bool isValid() const override { return owner_ && index_ < itemsOf(owner_).size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        const QList<A11y::PaintedItem> items = owner_ ? itemsOf(owner_) : QList<A11y::PaintedItem>();
        if (index_ >= items.size())
            return {};
        if (t == QAccessible::Name)
            return items[index_].name;
        if (t == QAccessible::DebugDescription)
            return items[index_].key;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const QList<A11y::PaintedItem> items = owner_ ? itemsOf(owner_) : QList<A11y::PaintedItem>();
        if (index_ >= items.size())
            return {};
        return QRect(owner_->mapToGlobal(items[index_].rect.topLeft()), items[index_].rect.size());
    }
    QAccessible::Role role() const override
    {
        const auto it = item();
        return it ? it->role : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!owner_ || !owner_->isVisible())
            s.invisible = true;
        return s;
    }

private:
    std::optional<A11y::PaintedItem> item() const
    {
        const QList<A11y::PaintedItem> items = owner_ ? itemsOf(owner_) : QList<A11y::PaintedItem>();
        if (index_ >= items.size())
            return std::nullopt;
        return items[index_];
    }

    QPointer<QWidget> owner_;
    int index_;
};

QList<QLabel*> labelsInReadingOrder(const QWidget* w);
bool isPlainContainer(const QWidget* w);

QString firstLine(const QWidget* w)
{
    const QList<QLabel*> labels = labelsInReadingOrder(w);
    return labels.isEmpty() ? QString() : plain(labels.front()->text());
}

class KitAccessible : public QAccessibleWidget
{
public:
    explicit KitAccessible(QWidget* w) : QAccessibleWidget(w, baseRole(w)) {}
    ~KitAccessible() override
    {
        for (QAccessible::Id id : std::as_const(items_))
            QAccessible::deleteAccessibleInterface(id);
    }

    // A name is what a screen reader says: the start of a server's megabytes, as the labels show.
    QString text(QAccessible::Text t) const override { return ShownText::cut(fullText(t)); }

private:
    QString fullText(QAccessible::Text t) const
    {
        const Traits traits = table().value(widget());
        if (t == QAccessible::Description && traits.required) {
            const QString own = QAccessibleWidget::text(t);
            return own.isEmpty() ? requiredText() : own + u"，"_s + requiredText();
        }
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        if (traits.name)
            return traits.name();
        QString name = QAccessibleWidget::text(t);
        if (!name.isEmpty())
            return name;
        if (traits.dialog) {
            // A dialog without a heading of the kit is named by its topmost line, its title.
            const QString heading = A11y::headingText(widget());
            if (!heading.isEmpty())
                return heading;
            if (const QString line = firstLine(widget()); !line.isEmpty())
                return line;
            // No line of text at all (a calendar): the name its content was given.
            for (const QWidget* child : widget()->findChildren<QWidget*>())
                if (isPlainContainer(child) && !child->accessibleName().isEmpty())
                    return child->accessibleName();
            return {};
        }
        if (auto* label = qobject_cast<QLabel*>(widget()))
            return plain(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && !button->text().isEmpty())
            return plain(button->text());
        if (!widget()->toolTip().isEmpty())
            return widget()->toolTip();
        // A container that holds the keys says the page it holds, else what it shows (a cell).
        if (!qobject_cast<TapArea*>(widget()) && isPlainContainer(widget()))
            if (const QString heading = A11y::headingText(widget()); !heading.isEmpty())
                return heading;
        return A11y::visibleText(widget());
    }

public:
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const Traits traits = table().value(widget());
        if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isCheckable()) {
            s.checkable = true;
            s.checked = button->isChecked();
        }
        if (traits.selected) {
            s.selectable = true;
            s.selected = *traits.selected;
        }
        if (traits.expanded) {
            s.expandable = true;
            s.expanded = *traits.expanded;
            s.collapsed = !*traits.expanded;
        }
        if (traits.dialog)
            s.modal = true;
        return s;
    }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAccessibleInterface*> kids = children();
        return index >= 0 && index < kids.size() ? kids.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return int(children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override
    {
        if (action != pressAction() || !pressable()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (const auto press = table().value(widget()).press)
            press();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget()))
            button->click();
        else if (auto* tap = qobject_cast<TapArea*>(widget()))
            tap->activate();
    }

private:
    static QAccessible::Role baseRole(const QWidget* w)
    {
        const Traits traits = table().value(w);
        if (traits.role)
            return *traits.role;
        if (traits.dialog)
            return QAccessible::Dialog;
        if (traits.press || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const TapArea*>(w))
            return QAccessible::Button;
        if (qobject_cast<const QLabel*>(w))
            return QAccessible::StaticText;
        return w->isWindow() ? QAccessible::Window : QAccessible::Client;
    }

    bool pressable() const
    {
        if (!widget()->isEnabled())
            return false;
        if (table().value(widget()).press || qobject_cast<QAbstractButton*>(widget()))
            return true;
        auto* tap = qobject_cast<TapArea*>(widget());
        return tap && tap->hasTap();
    }

    QList<QAccessibleInterface*> children() const
    {
        const auto hidden = table().value(widget()).hiddenChildren;
        QList<QAccessibleInterface*> out;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            if (!c)
                continue;
            if (hidden && c->object() && c->object()->isWidgetType() && hidden(static_cast<QWidget*>(c->object())))
                continue;
            out.append(c);
        }
        const qsizetype painted = itemsOf(widget()).size();
        for (qsizetype i = 0; i < painted; ++i) {
            if (i >= items_.size())
                items_.append(QAccessible::registerAccessibleInterface(new PaintedItemAccessible(widget(), int(i))));
            out.append(QAccessible::accessibleInterface(items_[i]));
        }
        return out;
    }

    mutable QList<QAccessible::Id> items_;
};

// A drop-down a page labelled: named by its label, its choice its value. Qt's own interface names a
// drop-down on Linux by its current text, so the language box said "English" and never what it sets.
class LabelledComboAccessible : public QAccessibleWidget
{
public:
    explicit LabelledComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        if (t == QAccessible::Name)
            return combo()->accessibleName().isEmpty() ? combo()->currentText() : combo()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// A widget that only holds others (a page, a route's frame): the first class of Qt's own it
// derives from is QWidget or QFrame, whose interfaces Qt gives no name.
bool isPlainContainer(const QWidget* w)
{
    const QMetaObject* m = w->metaObject();
    while (m && !QByteArray(m->className()).startsWith('Q'))
        m = m->superClass();
    return m && (m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject);
}

QAccessibleInterface* kitFactory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || A11yMerge::isMerged(w))
        return nullptr;
    // An editable box is read as its field, which Qt's own interface does.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable())
        return new LabelledComboAccessible(combo);
    auto* tap = qobject_cast<TapArea*>(w);
    // An icon button (a clear ×, a close) says its tip: Qt's own interface would leave it unnamed.
    auto* button = qobject_cast<QAbstractButton*>(w);
    const bool iconOnly =
        button && button->text().isEmpty() && button->accessibleName().isEmpty() && !button->toolTip().isEmpty();
    // A container that holds the keys while no control inside does is named by the page it holds.
    const bool holdsKeys =
        w->focusPolicy() != Qt::NoFocus && w->accessibleName().isEmpty() && !tap && isPlainContainer(w);
    if (!table().contains(w) && !(tap && tap->hasTap()) && !iconOnly && !holdsKeys)
        return nullptr;
    return new KitAccessible(w);
}

Traits& traitsOf(QWidget* w)
{
    A11y::install();
    if (!table().contains(w)) {
        table().insert(w, Traits{});
        QObject::connect(w, &QObject::destroyed, [w] { table().remove(w); });
        // An interface made before would not know the traits.
        QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(w);
        if (existing && !dynamic_cast<KitAccessible*>(existing))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
    return table()[w];
}

void stateChanged(QWidget* w, QAccessible::State changed)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(w, changed);
    QAccessible::updateAccessibility(&event);
}

// The title of the page the focus is in (the innermost route that has one), else of the first
// page shown, else the window's own title.
QString pageTitleOf(QWidget* window)
{
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* w = focused && focused->window() == window ? focused : nullptr; w && w != window;
         w = w->parentWidget()) {
        auto* view = qobject_cast<RouteView*>(w->parentWidget());
        if (view && view->frameWidget() == w)
            if (const QString title = A11y::headingText(w); !title.isEmpty())
                return title;
    }
    const QString shown = A11y::headingText(window);
    return shown.isEmpty() ? window->windowTitle() : shown;
}

// The window's name follows the page: told again whenever the focus moves to another page.
void followPage(QWidget* window)
{
    static QHash<const QObject*, QString> told;
    if (!table().contains(window) || !table().value(window).name) {
        A11y::setNameSource(window, [window] { return pageTitleOf(window); });
        QObject::connect(window, &QObject::destroyed, [window] { told.remove(window); });
    }
    const QString name = pageTitleOf(window);
    if (told.value(window) == name)
        return;
    told.insert(window, name);
    A11y::notifyNameChanged(window);
}

// Qt's defaults that break the one idea of a stop, put right as each widget is first shown, so no
// page has to remember them: a scroll area follows the focus into itself and is no stop of its own
// (it would be an unnamed stop that shows nothing), and a table is one stop whose cells the arrow
// keys walk (Qt's Tab from cell to cell kept Tab inside it).
class StopDefaults : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Polish || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (FocusWalk::isScrollContainer(w)) {
            // Only Qt's own default: a page that gave the area another policy meant it.
            if (w->focusPolicy() == Qt::StrongFocus)
                w->setFocusPolicy(Qt::NoFocus);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(watched)) {
            view->setTabKeyNavigation(false);
            if (qobject_cast<QTableView*>(view) && view->accessibleName().isEmpty())
                view->setAccessibleName(L10n::text(u"表格"_s, u"表格"_s, u"Table"_s));
        }
        return false;
    }
};

} // namespace

void A11y::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&kitFactory);
        if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
                if (now && now->window() && !now->window()->windowFlags().testFlag(Qt::Popup))
                    followPage(now->window());
            });
            app->installEventFilter(new StopDefaults(app));
        }
        return true;
    }();
    Q_UNUSED(installed);
}

void A11y::setRole(QWidget* w, QAccessible::Role role)
{
    Traits& t = traitsOf(w);
    if (t.role == role)
        return;
    t.role = role;
    // One of a single choice: its set is one keyboard stop, walked by the arrows.
    if (role == QAccessible::RadioButton)
        A11yChoiceGroup::join(w);
    // The role is read once, when the interface is made.
    if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(w))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

std::optional<QAccessible::Role> A11y::roleOf(const QWidget* w)
{
    return table().value(w).role;
}

void A11y::setSelected(QWidget* w, bool selected)
{
    Traits& t = traitsOf(w);
    if (t.selected == selected)
        return;
    t.selected = selected;
    QAccessible::State changed;
    changed.selected = true;
    stateChanged(w, changed);
}

void A11y::setExpanded(QWidget* w, bool expanded)
{
    Traits& t = traitsOf(w);
    if (t.expanded == expanded)
        return;
    t.expanded = expanded;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    stateChanged(w, changed);
}

void A11y::setPress(QWidget* w, std::function<void()> press)
{
    Traits& t = traitsOf(w);
    if (bool(t.press) == bool(press)) {
        t.press = std::move(press);
        return;
    }
    t.press = std::move(press);
    // The role follows the press and is read once, when the interface is made.
    if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(w))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

void A11y::setRequired(QWidget* w, bool required)
{
    traitsOf(w).required = required;
}

void A11y::presentAsDialog(QWidget* frame)
{
    Traits& t = traitsOf(frame);
    t.dialog = true;
    if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(frame))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

void A11y::setHiddenChildren(QWidget* parent, std::function<bool(const QWidget*)> hidden)
{
    traitsOf(parent).hiddenChildren = std::move(hidden);
}

void A11y::setNameSource(QWidget* w, std::function<QString()> name)
{
    traitsOf(w).name = std::move(name);
}

void A11y::setPaintedItems(QWidget* w, std::function<QList<PaintedItem>()> items)
{
    traitsOf(w).items = std::move(items);
}

void A11y::exposeLinks(QLabel* label)
{
    QPointer<QLabel> guard = label;
    setPaintedItems(label, [guard] {
        QList<PaintedItem> links;
        if (!guard || !Qt::mightBeRichText(guard->text()))
            return links;
        QTextDocument doc;
        doc.setHtml(guard->text());
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QString href = fragment.charFormat().anchorHref();
                if (href.isEmpty())
                    continue;
                // Fragments of one link (a change of style inside it) read as one.
                if (!links.isEmpty() && links.last().key == href) {
                    links.last().name += fragment.text();
                    continue;
                }
                links.append({href, fragment.text(), {}, QAccessible::Link, [guard, href] {
                                  if (guard)
                                      emit guard->linkActivated(href);
                              }});
            }
        }
        for (PaintedItem& link : links) {
            link.name = plain(link.name);
            // Where inside the text the link lies is the label's layout's own: the label stands for it.
            link.rect = guard->rect();
        }
        return links;
    });
}

void A11y::notifyNameChanged(QWidget* w)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(w, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

namespace {

QList<QLabel*> labelsInReadingOrder(const QWidget* w)
{
    QList<QLabel*> labels;
    for (QLabel* label : w->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(w) || plain(label->text()).isEmpty())
            continue;
        // A label inside a control of its own (a button, a field) is that control's to speak.
        bool inControl = false;
        for (const QWidget* p = label->parentWidget(); p && p != w; p = p->parentWidget())
            inControl = inControl || takesFocus(p);
        if (!inControl)
            labels.append(label);
    }
    auto topLeft = [w](const QLabel* l) { return l->mapTo(w, QPoint(0, 0)); };
    std::stable_sort(labels.begin(), labels.end(), [&](const QLabel* a, const QLabel* b) {
        const QPoint pa = topLeft(a), pb = topLeft(b);
        // Labels on one line read from the left.
        if (std::abs(pa.y() - pb.y()) * 2 < std::min(a->height(), b->height()))
            return pa.x() < pb.x();
        return pa.y() < pb.y();
    });
    return labels;
}

} // namespace

QString A11y::visibleText(const QWidget* w)
{
    QStringList parts;
    for (const QLabel* label : labelsInReadingOrder(w))
        parts.append(label->accessibleName().isEmpty() ? plain(label->text()) : label->accessibleName());
    return parts.join(L10n::text(u"，"_s, u"，"_s, u", "_s));
}

QString A11y::headingText(const QWidget* w)
{
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (roleOf(child) != QAccessible::Heading || !child->isVisibleTo(w))
            continue;
        if (!child->accessibleName().isEmpty())
            return child->accessibleName();
        if (auto* label = qobject_cast<QLabel*>(child))
            return plain(label->text());
    }
    return {};
}

QString A11y::forItem(const QString& action, const QString& item)
{
    if (item.trimmed().isEmpty())
        return action;
    return L10n::text(u"%1：%2"_s, u"%1：%2"_s, u"%1: %2"_s).arg(action, item.simplified());
}

void A11y::nameByHeading(QAbstractButton* control)
{
    QPointer<QAbstractButton> guard = control;
    setNameSource(control, [guard] {
        if (!guard)
            return QString();
        // A glyph drawn as the text ("▦") says nothing: the tip says what the control does.
        const QString text = plain(guard->text());
        const bool words = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
        return forItem(words || guard->toolTip().isEmpty() ? text : guard->toolTip(), nearestHeading(guard));
    });
}

namespace {

// Of the headings within p, the one nearest above w (its top no lower than w's middle): in a column
// of cards the first heading is the top card's, not the one w sits under.
QString headingAbove(const QWidget* p, const QWidget* w)
{
    const int middle = w->mapTo(p, QPoint(0, w->height() / 2)).y();
    const QWidget* best = nullptr;
    int bestTop = 0;
    for (QWidget* child : p->findChildren<QWidget*>()) {
        if (A11y::roleOf(child) != QAccessible::Heading || !child->isVisibleTo(p))
            continue;
        const int top = child->mapTo(p, QPoint(0, 0)).y();
        if (top <= middle && (!best || top > bestTop)) {
            best = child;
            bestTop = top;
        }
    }
    if (!best)
        return {};
    if (!best->accessibleName().isEmpty())
        return best->accessibleName();
    auto* label = qobject_cast<const QLabel*>(best);
    return label ? plain(label->text()) : QString();
}

} // namespace

QString A11y::nearestHeading(const QWidget* w)
{
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (const QString heading = headingAbove(p, w); !heading.isEmpty())
            return heading;
    return {};
}
