#pragma once

// The Me area: for now the side drawer of the Me menu that a root page hosts in its chrome. The
// shell installs the menu's entries (the sidebar's Me group), so the drawer opens exactly what the
// sidebar opens.

#include "shared/nav/nav_entry.h"

#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

class MyDrawerHost;

class QVBoxLayout;

// Whether the drawer of one host stands open.
class MyDrawerHostState : public QObject
{
    Q_OBJECT
public:
    explicit MyDrawerHostState(MyDrawerHost* host);
    // Nothing while the host's drawer is disabled.
    void open();
    void close();
    bool isOpen() const { return open_; }

signals:
    void openChanged(bool open);

private:
    friend class MyDrawerHost;
    MyDrawerHost* host_;
    bool open_ = false;
};

// Holds a page's chrome and, when enabled, the Me menu as a drawer from the start edge over it.
class MyDrawerHost : public QWidget
{
    Q_OBJECT
public:
    using MenuSource = std::function<QList<NavEntry>(const S& set)>;

    MyDrawerHost(bool enabled, QWidget* child, QWidget* parent = nullptr);

    // The nearest host around a widget, or none.
    static MyDrawerHost* maybeOf(const QWidget* context);
    // The entries the drawer lists, installed by the shell.
    static void setMenuSource(MenuSource source);
    static QList<NavEntry> menuEntries(const S& set);

    bool drawerEnabled() const { return enabled_; }
    // Turning the drawer off closes it.
    void setDrawerEnabled(bool enabled);
    MyDrawerHostState* state() const { return state_; }
    QWidget* child() const { return child_; }
    // The open drawer's panel, or none.
    QWidget* panel() const { return panel_.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MyDrawerHostState;
    void showDrawer();
    void hideDrawer();
    void placeDrawer();
    void openEntry(const NavEntry& entry);

    bool enabled_;
    QWidget* child_;
    MyDrawerHostState* state_;
    QPointer<QWidget> scrim_;
    QPointer<QFrame> panel_;
    QPointer<QWidget> returnFocus_;
};

// The menu button of a page bar: opens the drawer of the nearest host.
class MyDrawerMenuButton : public QToolButton
{
    Q_OBJECT
public:
    explicit MyDrawerMenuButton(QWidget* parent = nullptr);
    static QString tooltipText();

protected:
    void paintEvent(QPaintEvent* event) override;
};
