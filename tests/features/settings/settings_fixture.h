/*
 * Prepares each test by signing in, registering loopback replies and opening a window, then offers
 * helpers to show pages, find visible widgets, click and wait. Requests the pages send are counted
 * from server, and texts passed to the Hud localizer collect in toldTexts for told to search. The
 * widget helpers go through nav, so they work only after openWindow has run. The shop handler
 * reads shops on each request, so a test may change that list after SetUp.
 */
#pragma once

// The shop and staff pages against the loopback server, signed in to shop 900101, in a window
// with the root navigator; the server answers the shop and region codes.

#include "core/app/app_navigator.h"
#include "core/net/local_error_text.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/pickers/pickers_requests.h"
#include "features/settings/settings_requests.h"
#include "server/goods_query.h"
#include "shared/models/login_model.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class SettingsPageTest : public LoopbackTest
{
protected:
    static constexpr int kBound = 5000;

    void SetUp() override
    {
        LoopbackTest::SetUp();
        LoginModel login;
        login.setShopID(QStringLiteral("900101"));
        login.setShopName(QStringLiteral("中山路店"));
        Session::instance().beginLogin(login, QStringLiteral("sid"));
        // Stores the text before it is localized, so told must be given the original wording. The
        // lambda captures this, which is why TearDown takes it out again.
        Hud::setTextLocalizer([this](const QString& text) {
            toldTexts << text;
            return LocalErrorText::localize(text);
        });
        // Runs once, so shopCount has to be set before this SetUp; with 3 the records get the IDs
        // 1 to 3 and the codes C1 to C3.
        for (int i = 1; i <= shopCount; ++i)
            shops.append(Json(JsonMap{{QStringLiteral("ID"), QString::number(i)},
                                      {QStringLiteral("CODE"), QStringLiteral("C%1").arg(i)},
                                      {QStringLiteral("NAME"), QStringLiteral("门店 %1").arg(i)}}));
        server.on(PickersRequests::kShopsCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(shops, r.param(QStringLiteral("PN")).toLongLong(), 20));
        });
        // Each handler owns a copy of its prefix, because region itself ends with SetUp. IDs carry
        // the path chosen: parent P1 with prefix C gives P1C1 and P1C2, and P1C2 with prefix D
        // gives P1C2D1. NAME holds just the last step, such as D1.
        const auto region = [](const QString& prefix) {
            return [prefix](const LoopbackRequest& r) {
                const QString parent = r.param(QStringLiteral("PID"));
                JsonList list;
                for (int i = 1; i <= 2; ++i)
                    list.append(Json(JsonMap{{QStringLiteral("ID"), parent + prefix + QString::number(i)},
                                             {QStringLiteral("NAME"), prefix + QString::number(i)}}));
                return LoopbackReply::ok(JsonMap{{QStringLiteral("List"), list}});
            };
        };
        server.on(SettingsRequests::kProvincesCode, region(QStringLiteral("P")));
        server.on(SettingsRequests::kCitiesCode, region(QStringLiteral("C")));
        server.on(SettingsRequests::kDistrictsCode, region(QStringLiteral("D")));
        for (const QString& code : {SettingsRequests::kSaveShopCode, SettingsRequests::kDeleteShopCode,
                                    SettingsRequests::kDeleteEmployeeCode})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(SettingsRequests::kSaveEmployeeCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{QStringLiteral("OutId"), QStringLiteral("E77")}});
        });
        openWindow();
    }
    void TearDown() override
    {
        // The window goes while the localizer and server are still in place.
        nav.reset();
        Hud::setTextLocalizer({});
        LoopbackTest::TearDown();
    }
    void openWindow(QSize size = QSize(1300, 800))
    {
        // Without this reset the new harness would be built while the old one still existed, since
        // assignment destroys the old one last.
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
    template <typename P> P* present(P* page, PresentKind kind = PresentKind::dialog)
    {
        [[maybe_unused]] auto shown = AppNavigator::pushAdaptive(page, kind);
        NavHarness::settle();
        return page;
    }
    // Handles events while polling, so replies can arrive; returns false after kBound milliseconds
    // without failing the test, so callers check the result.
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] { return done(); }, kBound);
    }
    int sent(const QString& code) const { return int(server.requestsFor(code).size()); }
    bool waitSent(const QString& code, int count)
    {
        // More requests than count also pass; a test that forbids extras must compare sent
        // afterwards.
        return waitFor([&] { return sent(code) >= count; });
    }
    template <typename W = QWidget> W* shown(const QString& name) const
    {
        for (W* w : nav->window->findChildren<W*>(name))
            if (w->isVisibleTo(nav->window.get()))
                return w;
        return nullptr;
    }
    // Picks the last visible match in findChildren order, without looking at stacking; null when
    // there is none.
    template <typename W> W* top() const
    {
        W* found = nullptr;
        for (W* w : nav->window->findChildren<W*>())
            if (w->isVisibleTo(nav->window.get()))
                found = w;
        return found;
    }
    void click(QWidget* w)
    {
        // A failed assertion leaves click alone, and the calling test runs on.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        NavHarness::settle();
    }
    QLabel* question() const
    {
        auto* l = nav->window->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        return l && l->isVisible() ? l : nullptr;
    }
    QString answer(const QString& button)
    {
        if (!waitFor([&] { return question() != nullptr; }))
            return QString();
        // Copied before the click, since the label may go with its dialog.
        const QString asked = question()->text();
        QTest::mouseClick(nav->window->findChild<QAbstractButton*>(button), Qt::LeftButton);
        waitFor([&] { return question() == nullptr; });
        FrameScheduler::settle();
        return asked;
    }
    bool told(const QString& text) const { return toldTexts.contains(text); }

    int shopCount = 3;
    JsonList shops;
    QStringList toldTexts;
    std::unique_ptr<NavHarness> nav;
};
