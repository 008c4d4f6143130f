/*
 * Gives screen tests a navigator window on top of the loopback server, with helpers that find,
 * click and wait. A test must call openWindow() before find() or click(), since both go through
 * nav.
 */
#pragma once

#include "core/app/app_navigator.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

// A loopback business server and a root navigator in a window of a chosen size.
class LoginScreenTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Hud::setDurationScale(0.01);
    }
    void TearDown() override
    {
        // The window goes first, so the HUD is dismissed and queued work drained with no page
        // left. The duration scale is static and would otherwise stay shortened for later tests.
        nav.reset();
        Hud::dismiss();
        FrameScheduler::settle();
        Hud::setDurationScale(1.0);
        LoopbackTest::TearDown();
    }
    // The new harness is built before the assignment destroys the old one, so loops reset nav
    // first to avoid two living at once.
    void openWindow(QSize size = QSize(1000, 800)) { nav = std::make_unique<NavHarness>(size); }

    // Runs the event loop until the condition holds; false after the time limit.
    static bool waitFor(const std::function<bool()>& condition, int ms = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                FrameScheduler::settle();
                return condition();
            },
            ms);
    }
    template <typename W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    void click(const QString& name)
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        FrameScheduler::settle();
    }
    static bool hudSaid(const QString& text) { return Hud::history().contains(text); }

    std::unique_ptr<NavHarness> nav;
};
