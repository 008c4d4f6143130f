#pragma once

// A cashier page as the root of its own window, with the navigator inside an input-mode scope as
// in the application, so Enter and the other keys reach the page as they would from a keyboard.

#include "core/app/app_navigator.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// window and navigator take the new ones; the window is shown, active and settled.
inline void showCashierRoot(std::unique_ptr<QWidget>& window, Navigator*& navigator, QSize size, AppPage* page)
{
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    navigator = new Navigator;
    layout->addWidget(new InputModeScope(navigator));
    window->resize(size);
    AppNavigator::install(navigator);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    AppNavigator::setRoot(page);
    FrameScheduler::settle();
}

// The question an open dialog of the window asks, or nullptr while none shows.
inline QLabel* shownQuestion(QWidget* window)
{
    auto* l = window->findChild<QLabel*>(QStringLiteral("dialogMessage"));
    return l && l->isVisible() ? l : nullptr;
}

// Waits for the window's question, presses the named button and waits for the dialog to go.
inline void answerQuestion(QWidget* window, const QString& button)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion(window) != nullptr; }, 5000));
    QTest::mouseClick(window->findChild<QAbstractButton*>(button), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownQuestion(window) == nullptr; }, 5000));
    FrameScheduler::settle();
}
