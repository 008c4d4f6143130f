#pragma once

// What the kit tells assistive technology beyond Qt's own interfaces: headings, selected and
// expanded items, single choices read as radio buttons, dialogs over a barrier, and names taken
// from a control's visible text when nobody gave one.

#include <QAccessible>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QWidget;

class A11y
{
public:
    // Makes the kit's interfaces answer from now on (the tap cards need no call of their own).
    static void install();
    // Presents w with another role (a page title as a heading, one of a single choice as a radio button).
    static void setRole(QWidget* w, QAccessible::Role role);
    static void heading(QWidget* w) { setRole(w, QAccessible::Heading); }
    static std::optional<QAccessible::Role> roleOf(const QWidget* w);
    // A selectable item (a sidebar entry, a list row) and whether it is the current one.
    static void setSelected(QWidget* w, bool selected);
    // A group that opens and closes (a sidebar section).
    static void setExpanded(QWidget* w, bool expanded);
    // A widget that does something when tapped (a row, a tile painted as a button): read as a button
    // a screen reader presses, the press doing what the tap does; an empty press takes that back.
    static void setPress(QWidget* w, std::function<void()> press);
    // A field the form cannot go without; Qt has no such state, so it is said with the description.
    static void setRequired(QWidget* w, bool required);
    // A presentation over a barrier: a modal dialog named by the first heading inside it.
    static void presentAsDialog(QWidget* frame);
    // Children of parent that assistive technology must not meet (a page under a dialog).
    static void setHiddenChildren(QWidget* parent, std::function<bool(const QWidget* child)> hidden);
    // A name worked out when asked (a window named by the page in view).
    static void setNameSource(QWidget* w, std::function<QString()> name);
    // Parts of a widget painted in one go that a screen reader meets one by one (the cells of an
    // hour grid): each with its key (its debug description), its name and where it stands in w.
    struct PaintedItem
    {
        QString key;
        QString name;
        QRect rect;
        QAccessible::Role role = QAccessible::StaticText;
        // A screen reader's press, when the part reacts to one.
        std::function<void()> press = {};
    };
    static void setPaintedItems(QWidget* w, std::function<QList<PaintedItem>()> items);
    // The links of a rich-text label as link elements a screen reader lists and presses (the press
    // activates the link as a click does); the label keeps its own name.
    static void exposeLinks(QLabel* label);
    // Tells assistive technology that w's name or state changed.
    static void notifyNameChanged(QWidget* w);

    // The labels inside w in reading order, joined: the name of a card that has none of its own.
    // Controls inside w that take the focus speak for themselves and are left out.
    static QString visibleText(const QWidget* w);
    // The text of the first visible heading within w, or empty.
    static QString headingText(const QWidget* w);
    // "action: item" in the current language, for identical controls repeated per item.
    static QString forItem(const QString& action, const QString& item);
    // A control repeated on every card ("view details") says the card it belongs to: its own text
    // (else its tip) with the heading nearest above it, asked each time so it follows the language.
    static void nameByHeading(QAbstractButton* control);
    // The heading of the nearest part around w that has one, or empty.
    static QString nearestHeading(const QWidget* w);
};
