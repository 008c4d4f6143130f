#pragma once

// The Me drawer: a root page's chrome with, when enabled, the Me page as a drawer from the start
// edge over it, and the menu button of a page bar that opens it.

#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class LifecycleVisibility;
class MyDrawerHost;
class MyPage;

// Whether the drawer of one host stands open, and whether its Me page is built.
class MyDrawerHostState : public QObject
{
    Q_OBJECT
public:
    explicit MyDrawerHostState(MyDrawerHost* host);
    // Nothing while the host's drawer is disabled.
    void open();
    // Nothing while it is closed.
    void close();
    bool isOpen() const { return opened_; }
    bool isBuilt() const { return built_; }

signals:
    void openChanged(bool open);

private:
    friend class MyDrawerHost;
    MyDrawerHost* host_;
    bool opened_ = false;
    bool built_ = false;
};

// Holds a page's chrome and, when enabled, the Me page as a drawer over it. The Me page is built at
// the first opening and kept, hidden, until the drawer is disabled; its scroll offset outlives it.
class MyDrawerHost : public QWidget
{
    Q_OBJECT
public:
    MyDrawerHost(bool enabled, QWidget* child, QWidget* parent = nullptr);

    // The nearest host around a widget, or none.
    static MyDrawerHost* maybeOf(const QWidget* context);
    // The drawer's width for a screen width and a text scale.
    static int drawerWidth(int screenWidth, double textScale);

    bool drawerEnabled() const { return enabled_; }
    // Turning the drawer off closes it and forgets the built page.
    void setDrawerEnabled(bool enabled);
    MyDrawerHostState* state() const { return state_; }
    QWidget* child() const { return child_; }
    // The drawer's panel, or none before the first opening.
    QWidget* panel() const { return panel_.data(); }
    MyPage* myPage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class MyDrawerHostState;
    void showDrawer();
    void hideDrawer();
    void dropDrawer();
    void placeDrawer();

    bool enabled_;
    QWidget* child_;
    MyDrawerHostState* state_;
    QPointer<QWidget> scrim_;
    QPointer<QFrame> panel_;
    QPointer<LifecycleVisibility> visibility_;
    QPointer<QWidget> page_;
    QPointer<QWidget> returnFocus_;
    // The Me page's scroll offset, kept across a rebuild.
    int scrollOffset_ = 0;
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
