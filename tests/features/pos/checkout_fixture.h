#pragma once

// What the goods checkout and quick sale tests share: a signed-in shop, the pay types, the two
// sale calls of a page answered with numbered bills (or the failure set), captured photo uploads
// and printing, and the clicks through the pay sheet.

#include "core/app/app_navigator.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pos_retail_pay.h"
#include "core/session/session.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace checkout_fixture {

using namespace Qt::StringLiterals;

inline const QStringList kSigning = {u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"sign"_s, u"signature"_s};

// The form's keys without the client's own; the wire carries them sorted for the signature, so the
// order is held by the builder tables.
inline QStringList saleKeys(const LoopbackRequest& r)
{
    QStringList keys = r.paramNames();
    keys.removeIf([](const QString& k) { return kSigning.contains(k); });
    keys.sort();
    return keys;
}

inline QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

class CheckoutTest : public LoopbackTest
{
protected:
    // The guest and member sale codes of the page under test.
    CheckoutTest(QString guestCode, QString memberCode)
        : guestCode_(std::move(guestCode)), memberCode_(std::move(memberCode))
    {}

    void SetUp() override
    {
        LoopbackTest::SetUp();
        JsonMap config{{u"INTEGRALTYPENAME"_s, u"标准积分"_s},
                       {u"INTEGRALTYPERATE"_s, 2},
                       {u"ISPAYNOZERO"_s, false},
                       {u"ISNEEDSALER"_s, false},
                       {u"AUTOSENDPAYSMS"_s, false},
                       {u"ISPAYINTEGRAL"_s, false},
                       {u"FASTPAYRATE"_s, 5}};
        JsonMap login{{u"UserID"_s, u"u-7"_s},     {u"UserName"_s, u"店长"_s}, {u"CompanyID"_s, u"c-77"_s},
                      {u"ShopID"_s, u"12"_s},      {u"TradeType"_s, u"2"_s},   {u"IsAdmin"_s, true},
                      {u"CompanyConfig"_s, config}};
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        server.on(u"21002060306"_s, [](const LoopbackRequest&) {
            JsonList types{JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"现金"_s}, {u"ISSYS"_s, false}},
                           JsonMap{{u"ID"_s, u"-199"_s}, {u"NAME"_s, u"会员余额"_s}, {u"ISSYS"_s, true}},
                           JsonMap{{u"ID"_s, u"-3"_s}, {u"NAME"_s, u"扫码支付"_s}, {u"ISSYS"_s, true}}};
            return LoopbackReply::ok(JsonMap{{u"List"_s, types}});
        });
        server.on(guestCode_, [this](const LoopbackRequest&) { return saleReply(); });
        server.on(memberCode_, [this](const LoopbackRequest&) { return saleReply(); });
        PosRetailPay::pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        PosRetailPhoto::upload = [this](QByteArray bytes, QString billId) { uploads.append({bytes, billId}); };
        PosCompletePage::printer = [this](QString billId, int kind) -> QCoro::Task<bool> {
            printed.append({billId, kind});
            co_return true;
        };
    }
    void TearDown() override
    {
        PosRetailPhoto::resetForTests();
        PosCompletePage::resetForTests();
        nav.reset();
        LoopbackTest::TearDown();
    }
    LoopbackReply saleReply()
    {
        if (!saleFailure.isEmpty())
            return LoopbackReply::fail(saleFailure);
        return LoopbackReply::ok(JsonMap{{u"BillId"_s, u"B-%1"_s.arg(++bills)}});
    }
    void setConfig(const QString& key, const Json& value)
    {
        Session::instance().loginModel()->CompanyConfig().set(key, value);
    }
    // Shows the page over the cashier in a window of this size.
    void show(AppPage* page, QSize size)
    {
        nav = std::make_unique<NavHarness>(size);
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        nav->setRoot(u"Pos2Page"_s);
        checkout = page;
        AppNavigator::push(page, nav->navigator);
        NavHarness::settle();
    }

    template <class W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    // The cashier below has a bottom bar of its own: these look in the checkout only.
    QAbstractButton* confirmButton() const { return checkout->findChild<QAbstractButton*>(u"posRetail.submit"_s); }
    int sheets() const { return int(nav->window->findChildren<ChoosePayTypeView*>().size()); }
    // Picks a pay type on the open sheet and confirms it.
    void pay(const QString& name)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<QAbstractButton>(u"choosePayType.item."_s + name); }, 5000));
        QTest::mouseClick(find<QAbstractButton>(u"choosePayType.item."_s + name), Qt::LeftButton);
        NavHarness::settle();
        QTest::mouseClick(find<QAbstractButton>(u"choosePayTypeConfirm"_s), Qt::LeftButton);
    }
    QString amountDue() const { return checkout->findChild<QLabel*>(u"posRetail.shopMoney"_s)->text(); }
    QString alertText() const
    {
        auto* l = find<QLabel>(u"dialogMessage"_s);
        return l ? l->text() : QString();
    }
    bool completionShown() const { return find<PosCompletePage>(u"PosCompletePage"_s) != nullptr; }

    std::unique_ptr<NavHarness> nav;
    QPointer<QWidget> checkout;
    QString saleFailure;
    int bills = 0;
    QList<std::pair<QByteArray, QString>> uploads;
    QList<std::pair<QString, int>> printed;

private:
    QString guestCode_;
    QString memberCode_;
};

} // namespace checkout_fixture
