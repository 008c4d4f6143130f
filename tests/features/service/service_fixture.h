#pragma once

// The booking pages against the loopback server, signed in to a service shop, in a window with
// the root navigator.

#include "core/app/app_navigator.h"
#include "core/net/local_error_text.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "shared/models/login_model.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class ServicePageTest : public LoopbackTest
{
protected:
    static constexpr int kBound = 5000;

    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("ShopID"), QStringLiteral("900201")}}),
                                       QStringLiteral("sid"));
        // Every message goes through the localizer: it hears this test's messages alone.
        Hud::setTextLocalizer([this](const QString& text) {
            toldTexts << text;
            return LocalErrorText::localize(text);
        });
    }
    void TearDown() override
    {
        nav.reset();
        Hud::setTextLocalizer({});
        LoopbackTest::TearDown();
    }
    // A window with a root page; the page under test goes on top of it.
    void openWindow(QSize size = QSize(1000, 760))
    {
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(QStringLiteral("RootPage"));
    }
    template <typename P> P* push(P* page)
    {
        [[maybe_unused]] auto shown = AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] { return done(); }, kBound);
    }
    int sent(const QString& code) const { return int(server.requestsFor(code).size()); }
    bool waitSent(const QString& code, int count)
    {
        return waitFor([&] { return sent(code) >= count; });
    }
    // The page's widget of that name that is shown.
    template <typename W = QWidget> W* shown(const QString& name) const
    {
        for (W* w : nav->window->findChildren<W*>(name))
            if (w->isVisibleTo(nav->window.get()))
                return w;
        return nullptr;
    }
    QLabel* question() const
    {
        auto* l = nav->window->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        return l && l->isVisible() ? l : nullptr;
    }
    // Waits for the question, presses "dialogConfirm" or "dialogCancel" and lets the dialog go.
    QString answer(const QString& button)
    {
        if (!waitFor([&] { return question() != nullptr; }))
            return QString();
        const QString asked = question()->text();
        QTest::mouseClick(nav->window->findChild<QAbstractButton*>(button), Qt::LeftButton);
        waitFor([&] { return question() == nullptr; });
        FrameScheduler::settle();
        return asked;
    }
    // Whether this test's page told the text (the messages of earlier tests do not count).
    bool told(const QString& text) const { return toldTexts.contains(text); }
    QStringList toldTexts;
    // The page's own parameters of a request, sorted (the signature sends them in key order;
    // their order of building is the requests unit's, tested there).
    static QStringList keysOf(const LoopbackRequest& r)
    {
        QStringList keys = r.paramNames();
        for (const char* own : {"InterfaceCode", "appid", "timestamp", "signature"})
            keys.removeAll(QString::fromLatin1(own));
        keys.sort();
        return keys;
    }
    static QStringList sorted(QStringList keys)
    {
        keys.sort();
        return keys;
    }

    std::unique_ptr<NavHarness> nav;
};
