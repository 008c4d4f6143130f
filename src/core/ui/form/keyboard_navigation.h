#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class KeyboardAccessoryHost;
class Route;

// Groups the editable fields below it for Previous / Next (list and detail panes, form columns).
// The boundary itself is the group token: fields take the token of the nearest isolated boundary.
class KeyboardFieldBoundary : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardFieldBoundary(QWidget* child = nullptr, QWidget* parent = nullptr);

    void setChild(QWidget* child);
    QWidget* child() const { return child_; }

    // False takes every field below (nested boundaries included) out of navigation.
    void setNavigable(bool navigable);
    bool navigable() const { return navigable_; }
    // True gives the fields below a group of their own.
    void setIsolated(bool isolated);
    bool isolated() const { return isolated_; }

    // The group token in force for a widget: its nearest isolated boundary, or none.
    static const QObject* groupTokenFor(const QWidget* widget);
    // False when any boundary above the widget is not navigable.
    static bool navigableFor(const QWidget* widget);

private:
    void scheduleRefresh();

    QPointer<QWidget> child_;
    bool navigable_ = true;
    bool isolated_ = true;
    bool refreshScheduled_ = false;
};

// What the host knows about one editable field.
struct EditableTarget
{
    QPointer<QWidget> field;
    QPointer<Route> route;
    const QObject* groupToken = nullptr;
    bool enabled = true;
    bool readOnly = false;
    bool canRequestFocus = true;
    bool skipTraversal = false;
    QRect rect; // global
    bool hasLayoutSize = true;
    bool visibleAndInteractive = true;

    bool navigable() const;
    bool operator==(const EditableTarget& other) const;
};

// The navigation between the editable fields of one group on the top-most page. Form fields ask
// it for the next-field or done action; the accessory bar moves with it.
class KeyboardNavigation : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardNavigation(KeyboardAccessoryHost* host);

    // The navigation of the nearest host above the widget, or nullptr.
    static KeyboardNavigation* maybeOf(const QWidget* context);

    bool hasNext(const QWidget* field) const;
    bool hasPrevious(const QWidget* field) const;
    void moveNext(QWidget* field);
    void movePrevious(QWidget* field);
    // Asks the host for a fresh snapshot after the next frame (fields call it when they appear).
    void refreshAfterLayout();

    // The fields the given one can move between, in reading order (empty when it is not a stop).
    QList<QWidget*> orderedFields(const QWidget* field) const;

    // What the last publication saw.
    QWidget* focusedField() const { return focused_; }
    const QList<QPointer<QWidget>>& publishedOrder() const { return order_; }

    // Detaches from the host (the host calls it when it goes away).
    void detach();
    KeyboardAccessoryHost* host() const { return host_; }

    // The target of a widget: nullopt when it is not an editable field. Exposed for the host.
    static std::optional<EditableTarget> resolveTarget(QWidget* widget, bool allowReadOnly, bool requireFocusable,
                                                       bool requireVisible);
    // The target counts (default options) and its route is the current one of its navigator.
    static bool isCurrentEditableField(QWidget* widget);
    static bool isEditable(const QWidget* widget);

signals:
    void changed();

private:
    friend class KeyboardAccessoryHost;
    bool containsMove(const QWidget* field, int delta) const;
    void move(QWidget* field, int delta);

    QPointer<KeyboardAccessoryHost> host_;
    QPointer<QWidget> focused_;
    QList<QPointer<QWidget>> order_;
    QPointer<Route> route_;
    const QObject* groupToken_ = nullptr;
};
