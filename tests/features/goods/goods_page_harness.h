#pragma once

// The base of the catalogue's page tests: a loopback server with a signed-in shop, and one page
// at a time in a window of its own.

#include "core/session/session.h"
#include "core/ui/form/form_controls.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QLineEdit>
#include <memory>

class GoodsPageHarness : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("ShopID"), QStringLiteral("900101")}}),
                                       QStringLiteral("sid"));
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

    std::unique_ptr<NavHarness> nav;
};
