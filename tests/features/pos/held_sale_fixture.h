/*
 * Drives the checkout's held-sale flows against a loopback server whose list, single-sale and
 * member answers are built from held and members, which a test fills before opening a page. The
 * handlers read these containers at each request, so a change made in mid-test shows in the next
 * answer. A delete request takes the sale out of held, whereas a hold request is just answered ok
 * and adds nothing. A test opens a page with openList, openHeld or openCart, acts through pickMenu
 * or pay, then reads the traffic with sent and last. pay and lines work on page, which openHeld
 * and openCart set and openList does not.
 */
#pragma once

// A loopback server that keeps held sales as the business server does (list, one, hold, delete,
// the member reload and the two sale calls), a signed-in shop, and the clicks of the checkout's
// held-sale menu and its questions.

#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pos_retail_pay.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "features/pos/goods_sale_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/pos/temp_sale_page.h"
#include "features/pos/widgets/checkout_line_list.h"
#include "features/pos/widgets/pos_retail_widgets.h"
#include "features/vip/vip_requests.h"
#include "server/goods_query.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class HeldSaleTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        JsonMap config{{u"INTEGRALTYPENAME"_s, u"标准积分"_s},
                       {u"INTEGRALTYPERATE"_s, 1},
                       {u"ISPAYNOZERO"_s, false},
                       {u"ISNEEDSALER"_s, false},
                       {u"AUTOSENDPAYSMS"_s, false},
                       {u"ISPAYINTEGRAL"_s, false}};
        JsonMap login{{u"UserID"_s, u"u-7"_s},     {u"UserName"_s, u"店长"_s}, {u"CompanyID"_s, u"c-77"_s},
                      {u"ShopID"_s, u"12"_s},      {u"TradeType"_s, u"2"_s},   {u"IsAdmin"_s, true},
                      {u"CompanyConfig"_s, config}};
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        // The notices still show and are recorded, without holding a test for a second and a half.
        Hud::setDurationScale(0.01);
        // Finishes at once whatever the duration asked for, so the pauses of the payment flow cost
        // a test no time.
        PosRetailPay::pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        // Reports success without printing anything.
        PosCompletePage::printer = [](QString, int) -> QCoro::Task<bool> { co_return true; };

        server.on(u"21002060306"_s, [](const LoopbackRequest&) {
            JsonList types{JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"现金"_s}, {u"ISSYS"_s, false}},
                           JsonMap{{u"ID"_s, u"-199"_s}, {u"NAME"_s, u"会员余额"_s}, {u"ISSYS"_s, true}}};
            return LoopbackReply::ok(JsonMap{{u"List"_s, types}});
        });
        // Guest and member sales share this counter, so bill numbers run on across both kinds: the
        // first sale is B-1, the next B-2.
        auto sale = [this](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"BillId"_s, u"B-%1"_s.arg(++bills)}});
        };
        server.on(PosRequests::kGuestGoodsSaleCode, sale);
        server.on(PosRequests::kMemberGoodsSaleCode, sale);
        server.on(PosRequests::kHeldSalesCode, [this](const LoopbackRequest& r) {
            JsonList rows;
            // Deep copies keep the answer apart from held, so nested values cannot be changed
            // through it.
            for (const JsonMap& h : held)
                rows.append(Json(h.deepCopy()));
            // A PN that is missing or not a number converts to 0, which max() raises to 1.
            return LoopbackReply::ok(GoodsQuery::page(rows, std::max(1, r.param(u"PN"_s).toInt()), 20));
        });
        server.on(PosRequests::kHeldSaleCode, [this](const LoopbackRequest& r) {
            // An ID that matches no held sale falls through to the failure answer, which is also
            // what a sale deleted earlier gets.
            for (const JsonMap& h : held)
                if (J::str(h.value(u"BILLID"_s)) == r.param(u"BillID"_s))
                    return LoopbackReply::ok(JsonMap{{u"obj"_s, h.deepCopy()}});
            return LoopbackReply::fail(u"挂单不存在"_s);
        });
        // held stays as it was, so a test that expects the new sale in the list has to add it
        // there itself.
        server.on(PosRequests::kHoldSaleCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(PosRequests::kDeleteHeldSaleCode, [this](const LoopbackRequest& r) {
            for (qsizetype i = 0; i < held.size(); ++i)
                if (J::str(held.at(i).value(u"BILLID"_s)) == r.param(u"BillID"_s)) {
                    // Returning right after the removal ends the loop before the shifted indexes
                    // matter; one request removes at most one sale.
                    held.removeAt(i);
                    return LoopbackReply::ok();
                }
            return LoopbackReply::fail(u"挂单不存在"_s);
        });
        server.on(VipRequests::kVipReloadCode, [this](const LoopbackRequest& r) {
            // An unknown ID is a failure answer, not a success with an empty obj, so a test leaves
            // a member out of members to get this case.
            if (!members.contains(r.param(u"ID"_s)))
                return LoopbackReply::fail(u"会员不存在"_s);
            return LoopbackReply::ok(JsonMap{{u"obj"_s, members.value(r.param(u"ID"_s)).deepCopy()}});
        });
    }
    void TearDown() override
    {
        // The harness goes before the base fixture is torn down, so no page outlives what it was
        // using.
        nav.reset();
        // The scale is static and would carry over into later tests.
        Hud::setDurationScale(1.0);
        PosCompletePage::resetForTests();
        LoopbackTest::TearDown();
    }

    // A held line as the server sends it back.
    static JsonMap heldLine(const QString& id, const QString& name, double price, qint64 qty, Json commission = u"[]"_s)
    {
        // With DISCOUNT 1 the PAYPRICE equals the PRICE. COMMISSION defaults to the text [], not
        // to a list; a test may pass another shape.
        return JsonMap{{u"GOODSID"_s, id},     {u"GOODSNAME"_s, name},       {u"GOODSMODE"_s, 0},
                       {u"QTY"_s, qty},        {u"PRICE"_s, price},          {u"DISCOUNT"_s, 1},
                       {u"PAYPRICE"_s, price}, {u"COMMISSION"_s, commission}};
    }
    static JsonMap heldSale(const QString& billId, QList<JsonMap> lines)
    {
        JsonList goods;
        for (const JsonMap& l : lines)
            goods.append(l);
        // The bill number follows from the ID: billId 7 gives BILLNO GD-7. No member and no
        // discount amounts are set; a test inserts what it needs into the returned map.
        return JsonMap{{u"BILLID"_s, billId},
                       {u"BILLNO"_s, u"GD-"_s + billId},
                       {u"BILLDATE"_s, qint64(1765791000000)},
                       {u"USERNAME"_s, u"店长"_s},
                       {u"DISCOUNTRATE"_s, 1},
                       {u"DISCOUNTRATETEXT"_s, u"不打折"_s},
                       {u"INTEGRALRATE"_s, 1},
                       {u"INTEGRALRATETEXT"_s, u"标准积分"_s},
                       {u"DISCOUNTMONEY"_s, 0},
                       {u"COUPONMONEY"_s, 0},
                       {u"ISPRINT"_s, false},
                       {u"ISSMS"_s, false},
                       {u"GOODSLIST"_s, goods}};
    }

    void startNav(QSize size = QSize(1000, 800))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"Pos2Page"_s);
    }
    TempSalePage* openList()
    {
        startNav();
        auto* list = new TempSalePage;
        AppNavigator::pushAdaptive(list, PresentKind::dialog, true, nav->navigator);
        NavHarness::settle();
        // The list is handed back and not kept in page, so pay and lines do not apply to it.
        return list;
    }
    GoodsSalePage* openHeld(const JsonMap& sale, std::optional<VipInfoModel> reloaded = std::nullopt)
    {
        // An existing harness is kept, so the checkout can be opened on top of what a test already
        // shows; openCart always starts a new one.
        if (!nav)
            startNav();
        page = new GoodsSalePage({.member = std::move(reloaded), .heldSale = TempSaleModel(sale)});
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    GoodsSalePage* openCart(QList<GoodsModel> lines)
    {
        startNav();
        page = new GoodsSalePage({.cart = std::make_shared<QList<GoodsModel>>(std::move(lines))});
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }

    // Searches the whole window, dialogs inside it included, and gives null when nothing has that
    // name.
    template <class W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    bool waitFor(const std::function<bool()>& cond) const { return QTest::qWaitFor(cond, 5000); }
    // The entries of the menu that the more-actions button opens, as shown.
    QStringList openMenu()
    {
        QTest::mouseClick(find<QAbstractButton>(u"goodsSale.more"_s), Qt::LeftButton);
        NavHarness::settle();
        QStringList texts;
        // Stops at the first missing number, so the entries are read as goodsSale.menu.0, 1, 2 and
        // so on without gaps.
        for (int i = 0; auto* entry = find<QAbstractButton>(u"goodsSale.menu.%1"_s.arg(i)); ++i)
            texts << entry->text();
        return texts;
    }
    // Picks a menu entry and answers its question.
    void pickMenu(int entry, bool confirm = true)
    {
        openMenu();
        QTest::mouseClick(find<QAbstractButton>(u"goodsSale.menu.%1"_s.arg(entry)), Qt::LeftButton);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return find<QAbstractButton>(u"dialogConfirm"_s) != nullptr; }));
        QTest::mouseClick(find<QAbstractButton>(confirm ? u"dialogConfirm"_s : u"dialogCancel"_s), Qt::LeftButton);
        NavHarness::settle();
    }
    // Pays with the type of the shown name, for example 现金. It returns right after the last click
    // without waiting for the sale, so follow it with sent.
    void pay(const QString& name)
    {
        QTest::mouseClick(page->findChild<QAbstractButton*>(u"posRetail.submit"_s), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return find<QAbstractButton>(u"choosePayType.item."_s + name) != nullptr; }));
        QTest::mouseClick(find<QAbstractButton>(u"choosePayType.item."_s + name), Qt::LeftButton);
        NavHarness::settle();
        QTest::mouseClick(find<QAbstractButton>(u"choosePayTypeConfirm"_s), Qt::LeftButton);
    }
    bool sent(const QString& code, int count = 1) const
    {
        // True as soon as at least count requests have arrived; it does not rule out more.
        return QTest::qWaitFor([&] { return server.requestsFor(code).size() >= count; }, 5000);
    }
    // Needs a recorded request for the code, so wait with sent first.
    LoopbackRequest last(const QString& code) const { return server.requestsFor(code).last(); }
    // The checkout's cart lines as shown.
    CheckoutLineList* lines() const { return page->findChild<CheckoutLineList*>(); }
    QString labelText(const QString& name) const
    {
        auto* l = find<QLabel>(name);
        // A missing label and an empty one both read as empty text.
        return l ? l->text() : QString();
    }

    QList<JsonMap> held; // the server's held sales, newest first
    QHash<QString, JsonMap> members; // the server's member records by ID
    int bills = 0;
    std::unique_ptr<NavHarness> nav;
    // Null until openHeld or openCart has run.
    GoodsSalePage* page = nullptr;
};
