/*
 * Drives a real top-up page in a window against a loopback server. SetUp signs in, registers the
 * handlers and points the printer and clock hooks at the fixture; a test then shows a page, types
 * into it, confirms, pays in the sheet and reads the requests that arrived. The handlers look at
 * the fixture's fields when a request comes in, so a test can change the failure or the delay
 * between two steps. The hooks are static and outlive the fixture, which is why TearDown has to
 * undo them.
 */
#pragma once

// What the top-up page tests share: a signed-in shop, the pay types (the two that top-ups hide
// among them), the member reload, the gift lookup, the three top-up calls answered with
// numbered bills or the failure set, captured printing, and the clicks through the pay sheet.

#include "core/app/app_navigator.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/form/form_controls.h"
#include "features/pos/pos_complete_page.h"
#include "features/vip_recharge/recharge_calc.h"
#include "features/vip_recharge/vip_recharge_requests.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace recharge_fixture {

using namespace Qt::StringLiterals;

inline VipInfoModel member()
{
    return VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s},
                                {u"NAME"_s, u"张晓明"_s},
                                {u"CODEDISPLAY"_s, u"V0001"_s},
                                {u"MOBILENODISPLAY"_s, u"138****0001"_s},
                                {u"SEX"_s, 0},
                                {u"MONEY"_s, 500},
                                {u"INTEGRAL"_s, 10}});
}

class RechargeTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as the handlers below are registered on the server it provides.
        LoopbackTest::SetUp();
        signIn(u"2"_s, true);
        server.on(u"21002060306"_s, [](const LoopbackRequest&) {
            JsonList types{JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"现金"_s}, {u"ISSYS"_s, false}},
                           JsonMap{{u"ID"_s, u"-199"_s}, {u"NAME"_s, u"余额支付"_s}, {u"ISSYS"_s, true}},
                           JsonMap{{u"ID"_s, u"-5"_s}, {u"NAME"_s, u"欠款"_s}, {u"ISSYS"_s, true}},
                           JsonMap{{u"ID"_s, u"-3"_s}, {u"NAME"_s, u"扫码支付"_s}, {u"ISSYS"_s, true}}};
            return LoopbackReply::ok(JsonMap{{u"List"_s, types}});
        });
        server.on(VipRechargeRequests::kMemberCode, [this](const LoopbackRequest&) {
            ++reloads;
            VipInfoModel fresh = member();
            // The balance grows with each reload, 501 after the first and 502 after the second, so
            // a page showing 500 is still using the member it was opened with.
            fresh.set(u"MONEY"_s, 500 + reloads);
            return LoopbackReply::ok(JsonMap{{u"obj"_s, fresh.values()}});
        });
        server.on(VipRechargeRequests::kGiftLookupCode, [this](const LoopbackRequest& r) {
            const double amount = r.param(u"AddMoney"_s).toDouble();
            // The gift starts at exactly 100: an amount of 100 brings 50, while 99.99 finds none.
            LoopbackReply reply = amount >= 100
                ? LoopbackReply::ok(
                    JsonMap{{u"IsExists"_s, true},
                            {u"obj"_s, JsonMap{{u"BILLID"_s, u"G1"_s}, {u"NAME"_s, u"充100送50"_s}, {u"MONEY"_s, 50}}}})
                : LoopbackReply::ok(JsonMap{{u"IsExists"_s, false}});
            // The delay is read for each request, so a test can hold back one lookup and let a
            // later one through at once.
            return reply.after(lookupDelayMs);
        });
        for (const QString& code :
             {VipRechargeRequests::kMoneyCode, VipRechargeRequests::kCountCode, VipRechargeRequests::kTimeCode})
            server.on(code, [this](const LoopbackRequest&) {
                // While this text is set, all three kinds of top-up fail with it. Clearing it lets
                // a retry succeed, and failed calls use up no bill number.
                if (!failure.isEmpty())
                    return LoopbackReply::fail(failure);
                // One counter serves all three calls, so the first success of a test is CZ-1
                // whichever kind it is.
                return LoopbackReply::ok(JsonMap{{u"BillId"_s, u"CZ-%1"_s.arg(++bills)}});
            });
        PosCompletePage::printer = [this](QString billId, int kind) -> QCoro::Task<bool> {
            printed.append({billId, kind});
            co_return true;
        };
        // Returns the field's value at the time of the call, so a test can move the clock after
        // the page is open.
        RechargeCalc::clock = [this] { return clock; };
    }
    void TearDown() override
    {
        // The function stored here captured this fixture, so it must go before the fixture does.
        RechargeCalc::clock = nullptr;
        PosCompletePage::resetForTests();
        // The window and its pages are destroyed while the base fixture is still set up, so
        // nothing in them outlives the server they talk to.
        nav.reset();
        LoopbackTest::TearDown();
    }
    void signIn(const QString& tradeType, bool admin)
    {
        JsonMap config{{u"INTEGRALTYPENAME"_s, u"标准积分"_s},
                       {u"INTEGRALTYPERATE"_s, 2},
                       {u"ISNEEDSALER"_s, false},
                       {u"AUTOSENDADDSMS"_s, true},
                       {u"ADDMONEYRATE"_s, 5}};
        JsonMap login{{u"UserID"_s, u"u-7"_s},     {u"UserName"_s, u"店长"_s},  {u"CompanyID"_s, u"c-77"_s},
                      {u"ShopID"_s, u"12"_s},      {u"TradeType"_s, tradeType}, {u"IsAdmin"_s, admin},
                      {u"CompanyConfig"_s, config}};
        // Purview and the session are shared by the whole process, so the former is reset before
        // each sign-in. A test may call signIn again to change the trade type or the admin flag,
        // which also puts the configuration back to the values above.
        Purview::instance().reset();
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }
    void setConfig(const QString& key, const Json& value)
    {
        // Needs a signed-in session, which SetUp provides, because the login model is dereferenced
        // here.
        Session::instance().loginModel()->CompanyConfig().set(key, value);
    }
    void show(AppPage* page, QSize size = QSize(1000, 800))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->window->activateWindow();
        // Key input and focus changes depend on an active window, so typing waits for it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        nav->setRoot(u"ShopPage"_s);
        this->page = page;
        launchPush(page);
        NavHarness::settle();
    }
    static void launchPush(AppPage* page)
    {
        // The task is not awaited or handed back. Tests judge the outcome by what the window shows
        // and what the server received.
        QCoro::Task<PageResultValue> pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
    }

    // Searches the whole window, which is needed for the pay sheet and the completion page. The
    // variant below looks only inside the page under test and needs that page to be alive.
    template <class W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    template <class W = QWidget> W* inPage(const QString& name) const { return page->findChild<W*>(name); }
    AppTextField* field(const QString& name) const { return inPage<AppTextField>(name); }
    QAbstractButton* confirmButton() const
    {
        auto* bar = inPage<QWidget>(u"recharge.confirm"_s);
        return bar ? bar->findChild<QAbstractButton*>() : nullptr;
    }
    bool confirmEnabled() const
    {
        auto* bar = inPage<QWidget>(u"recharge.confirm"_s);
        // The bar and the button inside it can each block the action, so both must be enabled.
        return bar && bar->isEnabled() && confirmButton()->isEnabled();
    }
    void tap(QWidget* w)
    {
        // An ASSERT in a helper returns from the helper only. The test goes on, with the failure
        // recorded.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        NavHarness::settle();
    }
    void confirm() { tap(confirmButton()); }
    void type(const QString& name, const QString& text)
    {
        AppTextField* f = field(name);
        ASSERT_NE(f, nullptr) << name.toStdString();
        f->editor()->setFocus(Qt::OtherFocusReason);
        // Selecting everything makes the first key replace the old text. An empty text sends no
        // key at all, so the old content then stays in the field.
        f->lineEdit()->selectAll();
        // QTest types ASCII keys only; other text goes in as one edit.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(f->lineEdit(), text);
        else
            f->lineEdit()->insert(text);
    }
    QString text(const QString& name) const
    {
        auto* l = inPage<QLabel>(name);
        // A missing label and an empty one both give an empty string, so a check for emptiness
        // does not prove that the label exists.
        return l ? l->text() : QString();
    }
    int sheets() const { return int(nav->window->findChildren<ChoosePayTypeView*>().size()); }
    QStringList sheetPayTypes() const
    {
        QStringList names;
        for (auto* b : nav->window->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(u"choosePayType.item."_s))
                names << b->objectName().mid(QStringLiteral("choosePayType.item.").size());
        return names;
    }
    void pay(const QString& name)
    {
        // The sheet may open only after its pay types have arrived from the server, so the item is
        // waited for before the click.
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<QAbstractButton>(u"choosePayType.item."_s + name); }, 5000));
        QTest::mouseClick(find<QAbstractButton>(u"choosePayType.item."_s + name), Qt::LeftButton);
        NavHarness::settle();
        // Nothing is awaited after this click. A test follows it with call() or a wait of its own
        // before it looks at the result.
        QTest::mouseClick(find<QAbstractButton>(u"choosePayTypeConfirm"_s), Qt::LeftButton);
    }
    LoopbackRequest call(const QString& code, int index = 0)
    {
        // The index counts from 0, so index 1 waits for a second request under the same code. If
        // it never comes, the failure is recorded and an empty request is returned, which keeps
        // the caller from reading past the list.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(code).size() > index; }, 5000))
            << code.toStdString();
        const QList<LoopbackRequest> all = server.requestsFor(code);
        return all.size() > index ? all[index] : LoopbackRequest();
    }
    PosCompletePage* completion() const { return find<PosCompletePage>(u"PosCompletePage"_s); }

    std::unique_ptr<NavHarness> nav;
    // Turns null by itself when the navigator deletes the page, so a test can check that the page
    // has closed.
    QPointer<AppPage> page;
    QString failure;
    int bills = 0;
    int reloads = 0;
    int lookupDelayMs = 0;
    // A fixed time with milliseconds, so dates worked out from it can be compared exactly.
    QDateTime clock = QDateTime(QDate(2026, 3, 10), QTime(9, 30, 15, 250));
    QList<std::pair<QString, int>> printed;
};

} // namespace recharge_fixture
