#pragma once

// The base of the catalogue's page tests: a loopback server with a signed-in shop, and one page
// at a time in a window of its own.

#include "core/session/session.h"
#include "core/ui/form/form_controls.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

class GoodsPageHarness : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("ShopID"), QStringLiteral("900101")}}),
                                       QStringLiteral("sid"));
        // The editors opened here check their permission: this user holds them all.
        grantEveryPermission();
    }
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    void open(AppPage* page, QSize size = QSize(1000, 760))
    {
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(QStringLiteral("HomePage"));
        AppNavigator::push(page);
        NavHarness::settle();
    }
    template <class T> T* find(const QString& name) const { return nav->window->findChild<T*>(name); }
    QLineEdit* line(const QString& name) const { return find<AppTextField>(name)->lineEdit(); }
    // Presses Tab as a user would until the widget holds the focus, at most 40 times.
    bool tabTo(QWidget* target) const
    {
        nav->window->activateWindow();
        for (int i = 0; i < 40 && target && !target->hasFocus(); ++i) {
            QWidget* at = QApplication::focusWidget();
            QTest::keyClick(at ? at : nav->window.get(), Qt::Key_Tab);
        }
        return target && target->hasFocus();
    }

    std::unique_ptr<NavHarness> nav;
};
