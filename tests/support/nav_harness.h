/*
 * Shows a window holding a Navigator, bare or wrapped in a KeyboardAccessoryHost, and installs
 * that navigator in AppNavigator, through which setRoot() and push() then go. The ProbePages the
 * harness makes share its one log, so the order of entries shows how the callbacks of several
 * pages interleave. Both calls settle the frame scheduler before they return, so a test can read
 * the log at once.
 */
#pragma once

#include "support/qstring_printer.h"

// Test harness of the navigation tests: a window of a chosen size with the root navigator, and a
// page that records its lifecycle callbacks.

#include "core/app/app_navigator.h"
#include "core/ui/form/keyboard_accessory_host.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/page_lifecycle.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <ostream>

struct LifecycleLog
{
    QStringList events; // "Name:appear" / "Name:disappear"
    // Counts whole, exact matches: after two appearances of a page named A, count of "A:appear" is
    // 2 and count of "A" is 0.
    int count(const QString& event) const { return int(events.count(event)); }
    void clear() { events.clear(); }
};

class ProbePage : public AppPage, public PageLifecycle
{
public:
    ProbePage(QString name, LifecycleLog* log, QSize hint = QSize(480, 360))
        : PageLifecycle(this), name_(std::move(name)), log_(log), hint_(hint)
    {
        setObjectName(name_);
        setAutoFillBackground(true);
    }
    QString routeName() const override { return name_; }
    QSize sizeHint() const override { return hint_; }
    void viewWillAppear() override
    {
        if (log_)
            log_->events.append(name_ + QStringLiteral(":appear"));
        // Runs after the entry is logged, so whatever the hook triggers is logged behind this
        // page's own appearance.
        if (onAppear)
            onAppear();
    }
    void viewWillDisappear() override
    {
        if (log_)
            log_->events.append(name_ + QStringLiteral(":disappear"));
    }
    std::function<void()> onAppear;

private:
    QString name_;
    // Not owned and may be null, which turns recording off; otherwise the log must outlive the
    // page.
    LifecycleLog* log_;
    QSize hint_;
};

// A page without lifecycle hooks.
class PlainPage : public AppPage
{
public:
    explicit PlainPage(QString name, QSize hint = QSize(480, 360)) : name_(std::move(name)), hint_(hint)
    {
        setObjectName(name_);
    }
    QString routeName() const override { return name_; }
    QSize sizeHint() const override { return hint_; }

private:
    QString name_;
    QSize hint_;
};

// What stands between the window and the root navigator: nothing, or the keyboard accessory host
// as in the application.
enum class NavHost { none, keyboardAccessory };

class NavHarness
{
public:
    explicit NavHarness(QSize size = QSize(1000, 800), NavHost around = NavHost::none, BoolNotifier* blocked = nullptr)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        if (around == NavHost::keyboardAccessory) {
            host = new KeyboardAccessoryHost(navigator, blocked);
            layout->addWidget(host);
        } else {
            layout->addWidget(navigator);
        }
        window->resize(size);
        AppNavigator::install(navigator);
        window->show();
    }
    // The window goes while log still exists, because pages destroyed with it may still write to
    // the log; settling afterwards lets work already scheduled run before the harness itself is
    // gone.
    ~NavHarness()
    {
        window.reset();
        FrameScheduler::settle();
    }
    void resize(QSize size)
    {
        window->resize(size);
        settle();
    }
    static void settle() { FrameScheduler::settle(); }
    ProbePage* setRoot(const QString& name)
    {
        auto* page = new ProbePage(name, &log);
        AppNavigator::setRoot(page);
        settle();
        return page;
    }
    // Makes a page that writes to the shared log without pushing it, for tests that choose the
    // size hint or push it themselves.
    ProbePage* page(const QString& name, QSize hint = QSize(480, 360)) { return new ProbePage(name, &log, hint); }
    // Push and let the first frame pass.
    ProbePage* push(const QString& name, QWidget* context = nullptr)
    {
        auto* p = page(name);
        AppNavigator::push(p, context);
        settle();
        return p;
    }
    QStringList names() const { return AppNavigator::stackObserver()->names(); }

    LifecycleLog log;
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    KeyboardAccessoryHost* host = nullptr; // with NavHost::keyboardAccessory
};
