// Payment recovery against the loopback server: the list's filters and paging, the three layouts,
// the detail, the payment-state query and the synchronisation by replay, which releases a checkout
// blocked by the same scan payment; the answers read as tables without widgets.

#include "features/pos/pay_biz_order_list_page.h"

#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pay_biz_order.h"
#include "core/pay/pay_json.h"
#include "core/pay/pay_requests.h"
#include "core/pay/pending_scan_pay_guard.h"
#include "core/pay/pos_retail_pay.h"
#include "core/pay/sale_submission.h"
#include "core/pay/scan_bar_code_pay.h"
#include "core/session/session.h"
#include "core/ui/dialogs/date_pickers.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/frame_scheduler.h"
#include "features/pos/goods_sale_page.h"
#include "features/pos/pos_complete_page.h"
#include "features/pos/pos_requests.h"
#include "features/shell/nav_pages.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Used for the login and for the orders alike, so the shop the page asks for is the shop the
// orders belong to.
const QString kShop = u"12"_s;

QString todayText()
{
    // The same text form that the date buttons show and that fromTimeMs and toTimeMs read, so
    // expectations can be built from it.
    return PayBizOrder::dateText(QDate::currentDate());
}

JsonMap order(const QString& sn, const QString& pay = u"PAID"_s, const QString& sync = u"UNSYNCED"_s)
{
    // The defaults, paid and not synced, give a row whose sync button is enabled. The business
    // code is that of a guest goods sale, which may be replayed.
    return JsonMap{{u"client_sn"_s, sn},        {u"biz_interface"_s, u"210020502_v4"_s},
                   {u"shop_id"_s, kShop},       {u"amount"_s, 7},
                   {u"channel"_s, u"WECHAT"_s}, {u"pay_status"_s, pay},
                   {u"sync_status"_s, sync},    {u"created_at"_s, qint64(1765800000000)}};
}

// What the orders recorded: a goods sale with a nested list and a value left empty.
const QString kRecorded = PayJson::encode(Json(JsonMap{{u"ShopId"_s, kShop},
                                                       {u"Money"_s, 7},
                                                       {u"goodsdetail"_s, JsonList{JsonMap{{u"GoodsID"_s, u"G1"_s}}}},
                                                       {u"Remark"_s, Json()},
                                                       {u"client_sn"_s, u"old"_s}}),
                                          true);

// Opens the recovery page over a server that is steered by the fields below. The handlers read
// those fields at each request, so a test can change rows, delays or failures between two clicks.
// The server does not filter: it returns rows whatever the filters say, and the tests check the
// filters by the parameters that were sent.
class PayBizOrderPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(
            LoginModel(JsonMap{{u"UserID"_s, u"u-7"_s}, {u"ShopID"_s, kShop}, {u"CompanyID"_s, u"c-77"_s}}),
            u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        server.on(PayRequests::kPayBizOrderListCode, [this](const LoopbackRequest& r) {
            LoopbackReply reply = listReply(r);
            // A delay keeps the request running long enough for a test to act in the meantime.
            return listDelayMs > 0 ? reply.after(listDelayMs) : reply;
        });
        server.on(PayRequests::kPayBizOrderDetailCode, [this](const LoopbackRequest& r) {
            if (!detailFailure.isEmpty())
                return LoopbackReply::fail(detailFailure);
            // The copy takes the serial that was asked for, so one detail serves for every order
            // and the field itself is left unchanged.
            JsonMap obj = detail.deepCopy();
            obj.insert(u"client_sn"_s, r.param(u"client_sn"_s));
            return LoopbackReply::ok(JsonMap{{u"obj"_s, obj}});
        });
        server.on(ScanPayRequests::kQueryCode, [this](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, queryAnswer}});
        });
        // Each code that may be replayed gets the same handler, so replayFailure also fails a
        // checkout's own sale when that sale uses one of these codes.
        for (const QString& code : PayRequests::replayableBizInterfaces())
            server.on(code, [this](const LoopbackRequest&) {
                LoopbackReply reply = replayFailure.isEmpty() ? LoopbackReply::ok(JsonMap{{u"BillId"_s, u"B-9"_s}})
                                                              : LoopbackReply::fail(replayFailure);
                return replayDelayMs > 0 ? reply.after(replayDelayMs) : reply;
            });
        // This code may not be replayed, yet it would be answered with success. A replay sent by
        // mistake would therefore appear in the recorded requests and not be hidden behind a
        // missing handler.
        server.on(u"000004"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        // The serial stays empty here because the detail handler fills it in from the request.
        detail = order(u""_s);
        detail.insert(u"params_json"_s, kRecorded);
        // Collects each announced serial in order, repeats included, so comparing synced with a
        // one-entry list also proves that it was announced once.
        syncs = PayBizOrder::onDidSync([this](const QString& sn) { synced << sn; });
    }
    void TearDown() override
    {
        // The callback captures this fixture, so it is cut off before the pages close and the
        // fixture goes away.
        syncs.cancel();
        nav.reset();
        LoopbackTest::TearDown();
    }

    LoopbackReply listReply(const LoopbackRequest& r)
    {
        // Pages count from 1; page 0 would start at a negative index. With 45 rows and perPage 20,
        // page 2 gives rows 20 to 39 and page 3 rows 40 to 44. The request's page_size is not
        // read.
        const int page = r.param(u"page_no"_s).toInt();
        JsonList items;
        for (int i = (page - 1) * perPage; i < std::min<int>(int(rows.size()), page * perPage); ++i)
            items.append(rows.at(i).deepCopy());
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"items"_s, items}, {u"total"_s, total}}}});
    }
    // Makes rows SN-1 to SN-count. The total is given apart from the count because the server
    // reports it on its own.
    void serve(int count, qint64 all)
    {
        rows.clear();
        for (int i = 0; i < count; ++i)
            rows.append(order(u"SN-%1"_s.arg(i + 1)));
        total = all;
    }

    PayBizOrderListPage* open(QSize size = QSize(500, 800))
    {
        // A harness that already exists is kept and resized, so the page can be opened over a
        // checkout that a test has pushed before.
        if (!nav) {
            nav = std::make_unique<NavHarness>(size);
            nav->setRoot(u"ShopPage"_s);
        } else {
            nav->resize(size);
        }
        page = new PayBizOrderListPage;
        AppNavigator::push(page, nav->navigator);
        NavHarness::settle();
        // Request counts run from the last clearRequests(), so a test that counts requests per
        // round clears them between rounds.
        EXPECT_TRUE(applied(1));
        settleWithServer();
        return page;
    }
    // One pass of the event loop, so answers already sent by the loopback server arrive and the page
    // applies them; what would follow from them is then on its way, with no waiting on the clock.
    void settleWithServer()
    {
        QCoreApplication::processEvents();
        // Widgets given to deleteLater() are destroyed here, so later lookups by name do not find
        // rows that have been replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NavHarness::settle();
    }
    bool listed(int count) const
    {
        // Satisfied by count or more requests; tests that must rule out an extra one settle and
        // then compare lists().
        return QTest::qWaitFor([&] { return server.requestsFor(PayRequests::kPayBizOrderListCode).size() >= count; },
                               5000);
    }
    int lists() const { return int(server.requestsFor(PayRequests::kPayBizOrderListCode).size()); }
    // The list request numbered `count` was sent and its answer applied.
    bool applied(int count) const
    {
        // The order matters: the request has to be out first, since a list that has not begun to
        // load is not loading either. A page without a notifier counts as not applied.
        return listed(count)
            && QTest::qWaitFor(
                   [&] {
                       auto* list = page->findChild<PagedListNotifier*>();
                       return list && !list->loading();
                   },
                   5000);
    }
    int count(const QString& code) const { return int(server.requestsFor(code).size()); }
    template <class W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    // Null when there is no such card, as in the table layout. The search stays inside the current
    // page, so pages below it are not matched.
    QWidget* card(int i) const { return page->findChild<QWidget*>(u"payBizOrder.card.%1"_s.arg(i)); }
    int cards() const
    {
        int n = 0;
        // Counts from card 0 and stops at the first one missing or hidden.
        while (card(n) && card(n)->isVisible())
            ++n;
        return n;
    }
    QAbstractButton* button(QWidget* holder, const QString& name) const
    {
        // A null holder gives null, so card(i) can be passed in unchecked and click() reports the
        // failure.
        return holder ? holder->findChild<QAbstractButton*>(name) : nullptr;
    }
    void click(QWidget* w)
    {
        // Ends this helper only; the test itself continues after the failure is recorded.
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    void clickNamed(const QString& name)
    {
        // Waits for the widget to be visible as well as present, since sheets and dialogs appear
        // some time after the click that opens them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(name) && find(name)->isVisible(); }, 5000)) << name.toStdString();
        click(find(name));
    }
    QString alertText() const
    {
        auto* l = find<QLabel>(u"dialogMessage"_s);
        // Empty means that no alert is shown, whether the label is missing or just hidden.
        return l && l->isVisible() ? l->text() : QString();
    }
    QString waitAlert() const
    {
        // Gives empty text after five seconds without an alert, so comparing the result with the
        // expected message fails and does not hang.
        return QTest::qWaitFor([&] { return !alertText().isEmpty(); }, 5000) ? alertText() : QString();
    }
    void closeAlert()
    {
        clickNamed(u"dialogConfirm"_s);
        // Waits until the alert is gone, so that the next waitAlert() cannot read the old message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return alertText().isEmpty(); }, 5000));
        settleWithServer();
    }
    QString buttonText(const QString& name) const
    {
        auto* b = page->findChild<QAbstractButton*>(name);
        return b ? b->text() : QString();
    }
    void pickDate(const QString& field, const QDate& date)
    {
        clickNamed(field);
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<QCalendarWidget>(u"dateSheetCalendar"_s); }, 5000));
        // Sets the date on the calendar directly, which works for any month without paging through
        // it; the choice counts once the sheet is confirmed.
        find<QCalendarWidget>(u"dateSheetCalendar"_s)->setSelectedDate(date);
        clickNamed(u"dateSheetConfirm"_s);
        // The sheet has to be gone before the next click, which could otherwise land on it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find(u"dateSheetCalendar"_s); }, 5000));
        settleWithServer();
    }
    void pickOption(const QString& field, int option)
    {
        // Options count from 0 in the order of the sheet. For both statuses 0 is all, which sends
        // no parameter; option 2 of the sync status is SYNCED.
        clickNamed(field);
        clickNamed(u"sheetOption%1"_s.arg(option));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find(u"ActionSheet"_s); }, 5000));
        settleWithServer();
    }
    void syncCard(int i)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return card(i); }, 5000));
        // A disabled button is clicked all the same and does nothing, while a missing one fails
        // the assertion in click().
        click(button(card(i), u"payBizOrder.sync"_s));
    }
    // Needs at least one list request since the last clearRequests().
    LoopbackRequest lastList() const { return server.requestsFor(PayRequests::kPayBizOrderListCode).last(); }

    std::unique_ptr<NavHarness> nav;
    PayBizOrderListPage* page = nullptr;
    // What the list serves, cut into pages by listReply.
    JsonList rows;
    qint64 total = 0;
    // The page size of the server, which a test may set lower than the 20 the page asks for.
    int perPage = 20;
    int listDelayMs = 0;
    int replayDelayMs = 0;
    JsonMap detail;
    // Sent back as the obj of a payment-state query; fields left out here are absent from the
    // answer.
    JsonMap queryAnswer;
    QString detailFailure;
    // Empty means that a replay succeeds with bill B-9; otherwise this is the message it fails
    // with.
    QString replayFailure;
    QStringList synced;
    AppSubscription syncs;
};

} // namespace

TEST_F(PayBizOrderPageTest, OpensOnTodaysPaidOrdersNotYetSyncedOfTheShop)
{
    serve(1, 1);
    open();
    const LoopbackRequest r = lastList();
    EXPECT_EQ(r.param(u"page_no"_s), u"1"_s);
    EXPECT_EQ(r.param(u"page_size"_s), u"20"_s);
    EXPECT_EQ(r.param(u"shop_id"_s), kShop);
    EXPECT_EQ(r.param(u"pay_status"_s), u"PAID"_s);
    EXPECT_EQ(r.param(u"sync_status"_s), u"UNSYNCED"_s);
    // Both bounds are computed from the day's text, so the check covers the conversion from the
    // shown date to milliseconds.
    EXPECT_EQ(r.param(u"from_time"_s), QString::number(*PayBizOrder::fromTimeMs(todayText())));
    EXPECT_EQ(r.param(u"to_time"_s), QString::number(*PayBizOrder::toTimeMs(todayText())));
    EXPECT_FALSE(r.hasParam(u"client_sn"_s)) << "no merchant order typed";
    // The buttons are checked next to the parameters, because a filter could be sent correctly and
    // still be shown wrongly.
    EXPECT_EQ(buttonText(u"payBizOrder.fromDate"_s), todayText());
    EXPECT_EQ(buttonText(u"payBizOrder.payStatus"_s), u"已支付"_s);
    EXPECT_EQ(buttonText(u"payBizOrder.syncStatus"_s), u"未同步"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(0); }, 5000));
    EXPECT_FALSE(builtNavPage(u"PayBizOrderListPage"_s) == nullptr) << "the sidebar row opens this page";
}

TEST_F(PayBizOrderPageTest, DatesAreCheckedOnSearchAndChoosingNeverReloads)
{
    serve(1, 1);
    open();
    // Taken after the first load, so the later comparisons count just what the choices and the
    // searches send.
    const int before = lists();
    // Tomorrow as the start lies after today as the end. The page accepts this while choosing and
    // refuses it on search.
    pickDate(u"payBizOrder.fromDate"_s, QDate::currentDate().addDays(1));
    EXPECT_EQ(buttonText(u"payBizOrder.fromDate"_s), PayBizOrder::dateText(QDate::currentDate().addDays(1)));
    pickOption(u"payBizOrder.payStatus"_s, 0);
    pickOption(u"payBizOrder.syncStatus"_s, 2);
    EXPECT_EQ(buttonText(u"payBizOrder.payStatus"_s), u"全部"_s);
    EXPECT_EQ(lists(), before) << "choosing a date or a status does not reload";

    clickNamed(u"payBizOrder.search"_s);
    EXPECT_EQ(waitAlert(), u"开始日期不能晚于结束日期"_s);
    closeAlert();
    EXPECT_EQ(lists(), before) << "neither the refused search nor closing its alert sends anything";

    // Equal dates are a day's range.
    pickDate(u"payBizOrder.toDate"_s, QDate::currentDate().addDays(1));
    clickNamed(u"payBizOrder.search"_s);
    // Waits for one request more than before, which also shows that the refused search left the
    // page able to search again.
    ASSERT_TRUE(listed(before + 1));
    const LoopbackRequest r = lastList();
    const QString day = PayBizOrder::dateText(QDate::currentDate().addDays(1));
    // The start and end of the same day, so a range of one day covers that day and is not empty.
    EXPECT_EQ(r.param(u"from_time"_s), QString::number(*PayBizOrder::fromTimeMs(day)));
    EXPECT_EQ(r.param(u"to_time"_s), QString::number(*PayBizOrder::toTimeMs(day)));
    EXPECT_FALSE(r.hasParam(u"pay_status"_s)) << "all payment states";
    EXPECT_EQ(r.param(u"sync_status"_s), u"SYNCED"_s);
}

TEST_F(PayBizOrderPageTest, ResetRestoresTodayPaidAndNotSyncedAndReloads)
{
    serve(1, 1);
    open();
    // All four filters are moved off their defaults, so a reset that forgot one of them would
    // show.
    pickDate(u"payBizOrder.fromDate"_s, QDate(2024, 3, 5));
    pickOption(u"payBizOrder.payStatus"_s, 3);
    pickOption(u"payBizOrder.syncStatus"_s, 0);
    auto* field = page->findChild<AppTextField*>(u"payBizOrder.clientSn"_s);
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field->lineEdit(), u"SN-9"_s);
    const int before = lists();

    clickNamed(u"payBizOrder.reset"_s);
    // Waits for the answer and not just for the request, because a search made while the list is
    // still loading is dropped and the Enter below would then send nothing.
    ASSERT_TRUE(applied(before + 1));
    const LoopbackRequest r = lastList();
    EXPECT_EQ(r.param(u"pay_status"_s), u"PAID"_s);
    EXPECT_EQ(r.param(u"sync_status"_s), u"UNSYNCED"_s);
    EXPECT_EQ(r.param(u"from_time"_s), QString::number(*PayBizOrder::fromTimeMs(todayText())));
    EXPECT_FALSE(r.hasParam(u"client_sn"_s));
    // The field itself is cleared, not just left out of the request.
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(buttonText(u"payBizOrder.fromDate"_s), todayText());
    EXPECT_EQ(buttonText(u"payBizOrder.payStatus"_s), u"已支付"_s);
    EXPECT_EQ(buttonText(u"payBizOrder.syncStatus"_s), u"未同步"_s);

    // The typed merchant order is searched by Enter.
    QTest::keyClicks(field->lineEdit(), u" SN-9 "_s);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(listed(before + 2));
    // The text was typed with a space on each side and goes out trimmed.
    EXPECT_EQ(lastList().param(u"client_sn"_s), u"SN-9"_s);
}

TEST_F(PayBizOrderPageTest, ReturningFromAnotherPageReloadsButItsOwnAlertsDoNot)
{
    serve(1, 1);
    // Makes the tap on the card end in an alert, which covers the page without being a page of its
    // own.
    detailFailure = u"订单不存在"_s;
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(0); }, 5000));
    const int before = lists();
    click(card(0));
    EXPECT_EQ(waitAlert(), u"订单不存在"_s);
    closeAlert();
    // Closing an alert is not a return from another page, so the list is not asked for again.
    EXPECT_EQ(lists(), before);

    ProbePage* other = nav->push(u"OtherPage"_s);
    AppNavigator::pop(other);
    NavHarness::settle();
    EXPECT_TRUE(listed(before + 1)) << "a return from a page above reloads";
}

TEST_F(PayBizOrderPageTest, NextPagesLoadWithinEightyPixelsOfTheEnd)
{
    // With 20 rows to a page, 45 rows make three pages of 20, 20 and 5.
    serve(45, 45);
    open(QSize(500, 700));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards() == 20; }, 5000));
    auto* list = page->findChild<QScrollArea*>(u"payBizOrder.verticalList"_s);
    QScrollBar* bar = list->verticalScrollBar();
    // Guards the steps below: with too little to scroll, 81 pixels from the end could not be told
    // from the start.
    ASSERT_GT(bar->maximum(), 200);
    EXPECT_EQ(lists(), 1) << "the cards never fill themselves";

    // At 81 pixels from the end nothing loads; at 80 page 2 brings the count to 40. The end itself
    // brings page 3 and 45 cards, and reaching it again asks for nothing because the total is
    // reached.
    const struct
    {
        int fromEnd;
        int pages;
        int cards;
    } steps[] = {{81, 1, 20}, {80, 2, 40}, {0, 3, 45}, {0, 3, 45}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.fromEnd);
        // Lets the cards just added be laid out, so that maximum() already includes their height.
        NavHarness::settle();
        bar->setValue(bar->maximum() - s.fromEnd);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cards() == s.cards; }, 5000)) << cards();
        // Gives an unwanted further request the time to go out before the count is checked.
        settleWithServer();
        EXPECT_EQ(lists(), s.pages);
        EXPECT_EQ(lastList().param(u"page_no"_s), QString::number(s.pages));
    }
}

TEST_F(PayBizOrderPageTest, WideTableFillsTheViewByItselfUpToTheTotal)
{
    // Twelve rows in pages of five take three requests, 5, 5 and 2. Five of five need one, since
    // the total is reached. Twenty of 45 also need just one, because twenty rows already fill a
    // view of this height.
    const struct
    {
        int perPage;
        qint64 total;
        int pages;
    } cases[] = {{5, 12, 3}, {5, 5, 1}, {20, 45, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perPage * 100 + c.total);
        // The counts below are per case.
        server.clearRequests();
        perPage = c.perPage;
        serve(int(c.total), c.total);
        open(QSize(1200, 1000));
        // The last row expected: min(12, 15) - 1 is row 11, min(5, 5) - 1 is row 4 and min(45, 20)
        // - 1 is row 19.
        const QString last = u"payBizOrder.row.%1"_s.arg(std::min<qint64>(c.total, qint64(c.pages) * c.perPage) - 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QWidget*>(last); }, 5000));
        // A further page would be asked for in the frame after the rows arrived.
        settleWithServer();
        settleWithServer();
        EXPECT_EQ(lists(), c.pages);
        EXPECT_EQ(page->findChild<QWidget*>(u"payBizOrder.card.0"_s), nullptr) << "a table, no cards";
        // Each case opens a new page on the same harness, so the old one is taken off first.
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(PayBizOrderPageTest, SyncReplaysTheRecordedSaleOnceAndReleasesTheBlockedCheckout)
{
    // A checkout whose sale failed after the customer paid by scan.
    JsonMap config{{u"ISPAYNOZERO"_s, false},
                   {u"ISNEEDSALER"_s, false},
                   {u"AUTOSENDPAYSMS"_s, false},
                   {u"ISPAYINTEGRAL"_s, false},
                   {u"INTEGRALTYPERATE"_s, 1}};
    // Replaces the login of SetUp, which carries no CompanyConfig, with one that has the settings
    // for a checkout.
    Session::instance().beginLogin(
        LoginModel(JsonMap{
            {u"UserID"_s, u"u-7"_s}, {u"ShopID"_s, kShop}, {u"CompanyID"_s, u"c-77"_s}, {u"CompanyConfig"_s, config}}),
        u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    // Offers the scan payment, picked below by its name, next to a type that is not a system one.
    server.on(u"21002060306"_s, [](const LoopbackRequest&) {
        JsonList types{JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"现金"_s}, {u"ISSYS"_s, false}},
                       JsonMap{{u"ID"_s, u"-3"_s}, {u"NAME"_s, u"扫码支付"_s}, {u"ISSYS"_s, true}}};
        return LoopbackReply::ok(JsonMap{{u"List"_s, types}});
    });
    // Both scan answers name SN-1, the serial of the order listed later. This ties the recovered
    // order to the checkout that waits for it.
    server.on(u"000330_10"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"client_sn"_s, u"SN-1"_s}}}});
    });
    server.on(u"000330_11"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{
            {u"obj"_s,
             JsonMap{{u"PAY_CODE"_s, u"SUCCESS"_s}, {u"pay_status"_s, u"PAID"_s}, {u"client_sn"_s, u"SN-1"_s}}}});
    });
    // The checkout's sale uses the same code as the replay, so this fails it after the scan
    // payment has succeeded, which is the state that needs recovery.
    replayFailure = u"单据保存失败"_s;
    PosRetailPay::pause = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
    PosCompletePage::printer = [](QString, int) -> QCoro::Task<bool> { co_return true; };
    // The scanner function is shared by the whole program, so it is kept here and put back once
    // the payment is through.
    const auto scan = ScanBarCodePay::scanQRCode;
    ScanBarCodePay::scanQRCode = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
        co_return u"134567890123456789"_s;
    };
    // Made before open() is called, so that open() pushes the recovery page onto this harness,
    // over the checkout.
    nav = std::make_unique<NavHarness>(QSize(500, 800));
    nav->setRoot(u"Pos2Page"_s);
    // Two pieces at 3.5 come to 7, the same amount as in the recorded sale and in the listed
    // order.
    auto cart = std::make_shared<QList<GoodsModel>>(QList<GoodsModel>{GoodsModel(JsonMap{{u"ID"_s, u"G1"_s},
                                                                                         {u"NAME"_s, u"可乐"_s},
                                                                                         {u"PRICE"_s, 3.5},
                                                                                         {u"SALEQTY"_s, 2},
                                                                                         {u"DISCOUNTRATE"_s, 1},
                                                                                         {u"DISCOUNTPRICE"_s, 3.5},
                                                                                         {u"GOODSMODE"_s, 0}})});
    auto* checkout = new GoodsSalePage({.cart = cart});
    AppNavigator::push(checkout, nav->navigator);
    NavHarness::settle();
    auto confirm = [&] { click(checkout->findChild<QAbstractButton*>(u"posRetail.submit"_s)); };
    confirm();
    clickNamed(u"choosePayType.item.扫码支付"_s);
    NavHarness::settle();
    clickNamed(u"choosePayTypeConfirm"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return checkout->property("hasPendingScanPay").toBool(); }, 5000));
    // The button is enabled again once the failed attempt has ended; until then the checkout is
    // still busy and could send more.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return checkout->findChild<QAbstractButton*>(u"posRetail.submit"_s)->isEnabled(); }, 5000));
    ScanBarCodePay::scanQRCode = scan;
    // The failed attempt has already sent sales under this code, so the replay is counted from
    // here.
    const int salesBefore = count(PosRequests::kGuestGoodsSaleCode);

    // Recovery, over the checkout.
    replayFailure.clear();
    rows = JsonList{order(u"SN-1"_s)};
    total = 1;
    open();
    syncCard(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count(PosRequests::kGuestGoodsSaleCode) == salesBefore + 1; }, 5000));
    // The notice appears after the replay has been answered, so the counts that follow are taken
    // once the work is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(u"订单已同步"_s); }, 5000));
    settleWithServer();
    // One tap reads the detail once, and the replay is built from that answer.
    EXPECT_EQ(count(PayRequests::kPayBizOrderDetailCode), 1);
    EXPECT_EQ(count(PosRequests::kGuestGoodsSaleCode), salesBefore + 1) << "replayed once";

    const LoopbackRequest replay = server.requestsFor(PosRequests::kGuestGoodsSaleCode).last();
    EXPECT_EQ(replay.param(u"client_sn"_s), u"SN-1"_s) << "the order's serial, not the recorded one";
    EXPECT_EQ(replay.param(u"goodsdetail"_s), u"[{\"GoodsID\":\"G1\"}]"_s) << "nested values go as compact JSON";
    EXPECT_EQ(replay.param(u"Money"_s), u"7"_s);
    EXPECT_FALSE(replay.hasParam(u"Remark"_s)) << "an empty recorded value is left out";
    // The recorded map already holds client_sn with the value old. The result still has the key in
    // last place, now with the order's own serial.
    EXPECT_EQ(PayBizOrder::replayParams(*PayJson::decodeMap(Json(kRecorded)), u"SN-1"_s).keys().last(), u"client_sn"_s);

    // The row may be rebuilt after the sync, so the card is looked up again and waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(0) && button(card(0), u"payBizOrder.sync"_s); }, 5000));
    EXPECT_FALSE(button(card(0), u"payBizOrder.sync"_s)->isEnabled());
    EXPECT_TRUE(card(0)->findChild<QLabel*>(u"payBizOrder.cardDetail"_s)->text().contains(u"同步：已同步"_s));
    // Equality and not contains(): SN-1 is announced once and nothing else is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return synced == QStringList{u"SN-1"_s}; }, 5000))
        << synced.join(u',').toStdString();

    // Back at the checkout, the next Confirm opens the pay sheet again.
    EXPECT_FALSE(checkout->property("hasPendingScanPay").toBool());
    AppNavigator::pop(page);
    NavHarness::settle();
    confirm();
    // An open pay sheet shows that Confirm starts a new payment and no longer stops at the pending
    // one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !nav->window->findChildren<ChoosePayTypeView*>().isEmpty(); }, 5000));
    // The TearDown of this fixture leaves PosCompletePage alone, so the test that replaced its
    // printer resets it here.
    PosCompletePage::resetForTests();
}

// A scan sale of this run whose answer was lost shows whatever the filters; booked meanwhile, it is
// announced as done, which releases the checkout that waits for it.
TEST_F(PayBizOrderPageTest, ThisRunsUnansweredScanSalesShowAboveTheFilteredList)
{
    // The detail decides what happens: a sale found booked is announced and its button disabled,
    // while one still unsynced stays silent and can be synced by hand.
    const struct
    {
        const char* sync;
        bool announced;
        bool syncable;
    } cases[] = {{"SYNCED", true, false}, {"UNSYNCED", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sync);
        synced.clear();
        // The store is a single instance for the whole run, so each case starts by emptying it.
        SaleSubmission::Unanswered::instance().clearForTests();
        SaleSubmission::Unanswered::instance().remember(u"a sale"_s, {QDateTime::currentDateTime(), u"SN-7"_s});
        // Served for SN-7, whose serial the handler fills in; just the sync status differs between
        // the cases.
        detail = order(u""_s, u"PAID"_s, QString::fromLatin1(c.sync));
        detail.insert(u"params_json"_s, kRecorded);
        serve(2, 2); // today's unsynced orders, which do not hold it
        open();
        // The two listed orders and the unanswered sale, which comes first as card 0.
        ASSERT_TRUE(QTest::qWaitFor([&] { return cards() == 3; }, 5000));
        // Only the unanswered sale has its detail asked for, not the rows of the list.
        EXPECT_EQ(count(PayRequests::kPayBizOrderDetailCode), 1);
        EXPECT_EQ(server.requestsFor(PayRequests::kPayBizOrderDetailCode).first().param(u"client_sn"_s), u"SN-7"_s);
        EXPECT_TRUE(button(card(0), u"payBizOrder.sync"_s) != nullptr);
        EXPECT_EQ(button(card(0), u"payBizOrder.sync"_s)->isEnabled(), c.syncable);
        if (c.announced) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return synced.contains(u"SN-7"_s); }, 5000));
        }
        settleWithServer(); // an event is delivered in a later turn of the loop
        EXPECT_EQ(synced.contains(u"SN-7"_s), c.announced);
        // Once announced, the sale is no longer kept as unanswered; otherwise it stays, so it can
        // be shown again.
        EXPECT_EQ(SaleSubmission::Unanswered::instance().clientSns().isEmpty(), c.announced);
        AppNavigator::pop(page);
        NavHarness::settle();
        // The detail requests are counted from zero in the next case.
        server.clearRequests();
    }
}

TEST_F(PayBizOrderPageTest, OrdersThatCannotBeReplayedSendNothingAndSaySo)
{
    // Each case changes one field of a detail that could otherwise be replayed. The row takes over
    // the statuses from the detail, so afterwards its button is disabled for the synced and the
    // pending case and enabled for the others. The lower-case synced shows that the status is
    // compared without regard to case.
    const struct
    {
        const char* name;
        JsonMap changes;
        QString alert; // empty: the already-synced notice instead
        bool rowSyncable; // afterwards
    } cases[] = {
        {"already synced", {{u"sync_status"_s, u"synced"_s}}, {}, false},
        {"recorded parameters are no JSON", {{u"params_json"_s, u"{ShopId: 12"_s}}, u"订单详情缺少业务参数"_s, true},
        {"recorded parameters are a list", {{u"params_json"_s, u"[1,2]"_s}}, u"订单详情缺少业务参数"_s, true},
        {"no business recorded", {{u"biz_interface"_s, u""_s}}, u"订单详情缺少业务参数"_s, true},
        {"a business no scan payment pays for", {{u"biz_interface"_s, u"000004"_s}}, u"订单业务无法同步"_s, true},
        {"a count-card use", {{u"biz_interface"_s, u"210020507_v1"_s}}, u"订单业务无法同步"_s, true},
        {"payment still pending", {{u"pay_status"_s, u"PENDING"_s}}, u"支付尚未成功，不能同步订单"_s, false},
    };
    serve(1, 1);
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have changed the shown row, so a fresh paid and unsynced one is
        // served and loaded again.
        rows = JsonList{order(u"SN-1"_s)};
        const int before = lists();
        clickNamed(u"payBizOrder.refresh"_s);
        ASSERT_TRUE(applied(before + 1));
        // The tap has to start from an enabled button; what stops the replay is then the detail
        // and not the row.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return card(0) && button(card(0), u"payBizOrder.sync"_s)->isEnabled(); }, 5000));
        detail = order(u""_s);
        detail.insert(u"params_json"_s, kRecorded);
        for (const auto& [key, value] : c.changes)
            detail.insert(key, value);
        // Drops the refresh just made, so that the requests checked below are those caused by the
        // tap.
        server.clearRequests();
        synced.clear();
        syncCard(0);
        if (c.alert.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"订单已同步，无需重复操作"_s); }, 5000));
            // Nothing is replayed, but the order is still announced, so a checkout waiting for it
            // is released.
            EXPECT_TRUE(QTest::qWaitFor([&] { return synced == QStringList{u"SN-1"_s}; }, 5000));
        } else {
            EXPECT_EQ(waitAlert(), c.alert);
            closeAlert();
            EXPECT_TRUE(synced.isEmpty());
        }
        settleWithServer();
        EXPECT_EQ(count(PayRequests::kPayBizOrderDetailCode), 1);
        // Neither a replay nor a reload of the list follows the detail.
        for (const LoopbackRequest& r : server.requests())
            EXPECT_TRUE(r.interfaceCode == PayRequests::kPayBizOrderDetailCode) << r.interfaceCode.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return card(0); }, 5000));
        EXPECT_EQ(button(card(0), u"payBizOrder.sync"_s)->isEnabled(), c.rowSyncable)
            << "the row shows what the detail said";
    }
}

TEST_F(PayBizOrderPageTest, OneSyncAtATimeAndAFailedReplayLeavesTheOrderSyncable)
{
    serve(1, 1);
    replayFailure = u"单据保存失败"_s;
    // Keeps the first sync running while the next two clicks arrive.
    replayDelayMs = 200;
    open();
    syncCard(0);
    syncCard(0);
    click(card(0)); // a row tap while busy does nothing either
    EXPECT_EQ(waitAlert(), u"单据保存失败"_s);
    closeAlert();
    // Three clicks, one detail request and one replay: the second sync and the row tap both fell
    // away while the first was busy.
    EXPECT_EQ(count(PayRequests::kPayBizOrderDetailCode), 1);
    EXPECT_EQ(count(u"210020502_v4"_s), 1);
    // A failed replay is not announced, so a waiting checkout stays blocked.
    EXPECT_TRUE(synced.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(0); }, 5000));
    EXPECT_TRUE(button(card(0), u"payBizOrder.sync"_s)->isEnabled());

    replayFailure.clear();
    syncCard(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return synced == QStringList{u"SN-1"_s}; }, 5000));
    // One failed and one successful replay; the second sync went through the whole sequence again.
    EXPECT_EQ(count(u"210020502_v4"_s), 2);
}

TEST_F(PayBizOrderPageTest, AListRequestMadeWhileAnotherRunsIsDropped)
{
    serve(1, 1);
    open();
    // Set after open(), so that only the refreshes are slow.
    listDelayMs = 200;
    // The second row appears once the new answer is applied, which gives the test something to
    // wait for.
    serve(2, 2);
    const int before = lists();
    for (int i = 0; i < 3; ++i)
        clickNamed(u"payBizOrder.refresh"_s);
    clickNamed(u"payBizOrder.search"_s);
    // A queued request would go out as soon as the first answer is applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(1); }, 5000));
    settleWithServer();
    settleWithServer();
    // Three refreshes and one search make four clicks and one request; the dropped ones are not
    // made up for later.
    EXPECT_EQ(lists(), before + 1);
}

TEST_F(PayBizOrderPageTest, QueryIsOfferedOnlyWhilePendingAndMergesItsAnswer)
{
    // The lower-case pending is deliberate: the query is offered whatever the case of the status.
    rows = JsonList{order(u"SN-P"_s, u"pending"_s), order(u"SN-A"_s, u"PAID"_s), order(u"SN-F"_s, u"FAILED"_s)};
    total = 3;
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(2); }, 5000));
    const bool offered[] = {true, false, false};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(button(card(i), u"payBizOrder.query"_s) != nullptr, offered[i]) << i;

    // Holds neither the channel nor the sync status, so both must survive from the row when the
    // answer is merged in.
    queryAnswer = JsonMap{{u"pay_status"_s, u"PAID"_s}, {u"PAY_CODE"_s, u"SUCCESS"_s}};
    click(button(card(0), u"payBizOrder.query"_s));
    // The query button goes away once the merged status is no longer pending, which marks the
    // answer as applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(0) && !button(card(0), u"payBizOrder.query"_s); }, 5000));
    EXPECT_EQ(server.requestsFor(ScanPayRequests::kQueryCode).first().param(u"client_sn"_s), u"SN-P"_s);
    EXPECT_TRUE(button(card(0), u"payBizOrder.sync"_s)->isEnabled()) << "now paid and not synced";
    const QString text = card(0)->findChild<QLabel*>(u"payBizOrder.cardDetail"_s)->text();
    EXPECT_TRUE(text.contains(u"支付渠道：微信"_s)) << "fields the answer lacks stay";
    EXPECT_TRUE(text.contains(u"支付：已支付"_s));
}

TEST_F(PayBizOrderPageTest, RowTapShowsTheDetailAlert)
{
    rows = JsonList{order(u"SN-1"_s)};
    total = 1;
    // The result is recorded as JSON text inside the detail, and the alert has to read the bill
    // number out of it.
    detail.insert(u"biz_result"_s, u"{\"BillId\":\"B-77\"}"_s);
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(0); }, 5000));
    click(card(0));
    const QString text = waitAlert();
    // Rebuilds what the detail handler sent, including the serial it took from the request.
    JsonMap answered = detail.deepCopy();
    answered.insert(u"client_sn"_s, u"SN-1"_s);
    EXPECT_EQ(text, PayBizOrder::detailAlertText(order(u"SN-1"_s), Json(JsonMap{{u"obj"_s, answered}})));
    // Checks the wording itself, since the comparison above builds both sides with the same
    // function.
    EXPECT_TRUE(text.contains(u"业务单号：B-77"_s));
}

TEST_F(PayBizOrderPageTest, EmptyListSaysSoOnlyOnceAnswered)
{
    serve(0, 0);
    // Leaves a gap between opening and the answer in which the page can be looked at.
    listDelayMs = 150;
    // Opened by hand, because open() waits for the answer and would miss the state before it.
    nav = std::make_unique<NavHarness>(QSize(500, 800));
    nav->setRoot(u"ShopPage"_s);
    page = new PayBizOrderListPage;
    AppNavigator::push(page, nav->navigator);
    NavHarness::settle();
    EXPECT_EQ(page->findChild<QLabel*>(u"payBizOrder.empty"_s), nullptr) << "nothing before the answer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->findChild<QLabel*>(u"payBizOrder.empty"_s); }, 5000));
    EXPECT_EQ(page->findChild<QLabel*>(u"payBizOrder.empty"_s)->text(), u"暂无支付补单记录"_s);
}

TEST_F(PayBizOrderPageTest, ThreeLayoutsByWidth)
{
    serve(3, 3);
    // One width for each layout: 500 has cards and a filter section that folds, 700 has cards with
    // the filters always open, and 1100 has the table with its filters in one row.
    const struct
    {
        QSize size;
        bool folding; // the narrow section
        bool table;
        bool rowScroll; // the wide filter row
    } cases[] = {{QSize(500, 800), true, false, false},
                 {QSize(700, 800), false, false, false},
                 {QSize(1100, 800), false, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width());
        open(c.size);
        // Cards and table rows have different names, so either one shows that the list has
        // arrived.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return card(0) || page->findChild<QWidget*>(u"payBizOrder.row.0"_s); }, 5000));
        NavHarness::settle();
        auto visible = [&](const QString& name) {
            QWidget* w = page->findChild<QWidget*>(name);
            // A widget that was never made and one that is hidden both count as not visible.
            return w && w->isVisible();
        };
        EXPECT_EQ(visible(u"payBizOrder.filters"_s), c.folding);
        EXPECT_EQ(visible(u"payBizOrder.row.0"_s), c.table);
        EXPECT_EQ(visible(u"payBizOrder.card.0"_s), !c.table);
        EXPECT_EQ(visible(u"payBizOrder.filtersScroll"_s), c.rowScroll);
        if (c.rowScroll) {
            // The fields narrow first: the row fits and both buttons show whole.
            auto* row = page->findChild<QScrollArea*>(u"payBizOrder.filtersScroll"_s);
            ASSERT_NE(row, nullptr);
            // A maximum of 0 means that there is nothing to scroll to, so the whole row fits.
            EXPECT_EQ(row->horizontalScrollBar()->maximum(), 0);
            for (const QString& name : {u"payBizOrder.search"_s, u"payBizOrder.reset"_s}) {
                auto* b = page->findChild<QPushButton*>(name);
                ASSERT_NE(b, nullptr);
                // The button's rectangle in viewport coordinates, so that contains() also fails
                // for a button cut off at the edge.
                const QRect inView(b->mapTo(row->viewport(), QPoint()), b->size());
                EXPECT_TRUE(row->viewport()->rect().contains(inView)) << name.toStdString();
                // A button squeezed below its size hint could fit into the row and still cut its
                // text.
                EXPECT_GE(b->width(), b->sizeHint().width()) << name.toStdString();
            }
        }
        if (!c.rowScroll) {
            auto* capped = page->findChild<QWidget*>(u"payBizOrder.cappedFilters"_s);
            ASSERT_NE(capped, nullptr);
            // For a height of 800 the limit is 320 pixels, plus one for rounding.
            EXPECT_LE(capped->height(), int(c.size.height() * 0.4) + 1) << "the filters take at most 40%";
        }
        if (c.folding) {
            EXPECT_TRUE(visible(u"payBizOrder.clientSn"_s)) << "open at the start";
            // The first click folds the section and the second opens it again, so the same header
            // works both ways.
            click(page->findChild<QWidget*>(u"payBizOrder.filters"_s));
            EXPECT_FALSE(visible(u"payBizOrder.clientSn"_s));
            click(page->findChild<QWidget*>(u"payBizOrder.filters"_s));
            EXPECT_TRUE(visible(u"payBizOrder.clientSn"_s));
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST(PayBizOrderRequests, ListAnswersOfOddShapesReadAsEmpty)
{
    // A total given as text is read as a number, and it is kept even when the items are no list. A
    // total that stands outside obj is ignored, so that case gives 0 and not 3.
    const struct
    {
        const char* name;
        Json data;
        QStringList serials;
        qint64 total;
    } cases[] = {
        {"items and total",
         JsonMap{{u"obj"_s, JsonMap{{u"items"_s, JsonList{order(u"A"_s), order(u"B"_s)}}, {u"total"_s, 45}}}},
         {u"A"_s, u"B"_s},
         45},
        {"items that are no maps are skipped",
         JsonMap{{u"obj"_s, JsonMap{{u"items"_s, JsonList{u"x"_s, order(u"B"_s)}}, {u"total"_s, u"2"_s}}}},
         {u"B"_s},
         2},
        {"items no list", JsonMap{{u"obj"_s, JsonMap{{u"items"_s, u"A"_s}, {u"total"_s, 3}}}}, {}, 3},
        {"obj no map", JsonMap{{u"obj"_s, JsonList{order(u"A"_s)}}, {u"total"_s, 3}}, {}, 0},
        {"no obj", JsonMap{{u"items"_s, JsonList{order(u"A"_s)}}}, {}, 0},
        {"no answer", Json(), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PayRequests::PayBizOrderPage page = PayRequests::payBizOrderPageFrom(c.data);
        QStringList serials;
        for (const JsonMap& item : page.items)
            serials << J::str(item.value(u"client_sn"_s));
        // Compares the order as well as the content, so skipping a bad item must not disturb the
        // rest.
        EXPECT_EQ(serials, c.serials);
        EXPECT_EQ(page.total, c.total);
    }
    // The request for one order carries the serial and nothing else.
    EXPECT_EQ(PayRequests::payBizOrderSnParams(u"SN-1"_s).keys(), QStringList{u"client_sn"_s});
}

TEST(PayBizOrderRequests, DetailGivesWhatASyncReads)
{
    const JsonMap recorded{{u"Money"_s, 7}};
    // Statuses come out in upper case whatever was recorded. The parameters may be JSON text or
    // already a map, and text that does not parse leaves them unset. A code or serial given as a
    // number reads as empty and is not converted.
    const struct
    {
        const char* name;
        JsonMap obj;
        QString biz, sn, pay, sync;
        bool params;
    } cases[] = {
        {"recorded as JSON text",
         {{u"biz_interface"_s, u"210020503_v4"_s},
          {u"client_sn"_s, u"S"_s},
          {u"pay_status"_s, u"paid"_s},
          {u"sync_status"_s, u"unsynced"_s},
          {u"params_json"_s, PayJson::encode(Json(recorded), true)}},
         u"210020503_v4"_s,
         u"S"_s,
         u"PAID"_s,
         u"UNSYNCED"_s,
         true},
        {"recorded as a map", {{u"params_json"_s, recorded}}, {}, {}, {}, {}, true},
        {"recorded as bad JSON", {{u"params_json"_s, u"{"_s}}, {}, {}, {}, {}, false},
        {"a business that is no text", {{u"biz_interface"_s, 210020503}, {u"client_sn"_s, 5}}, {}, {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = PayRequests::payBizOrderReplayFrom(JsonMap{{u"obj"_s, c.obj}});
        EXPECT_EQ(d.bizInterface, c.biz);
        EXPECT_EQ(d.clientSn, c.sn);
        EXPECT_EQ(d.payStatus, c.pay);
        EXPECT_EQ(d.syncStatus, c.sync);
        EXPECT_EQ(d.params.has_value(), c.params);
        if (c.params) {
            // Both ways of recording lead to the same number, not to its text.
            EXPECT_EQ(d.params->value(u"Money"_s), Json(7));
        }
    }
}

TEST(PayBizOrderRequests, OnlyTheBusinessOfAScanPaymentIsReplayed)
{
    // The whole code has to match, with its version. For 210020502_v4 a missing suffix, a trailing
    // space and a capital V are each refused.
    const struct
    {
        const char* code;
        bool replayed;
    } cases[] = {
        {"210020501_v3", true},  {"210020503_v4", true},
        {"210020502_v4", true},  {"210020505_v5", true},
        {"210020111_v2", true},  {"210020112_v3", true},
        {"210020113_v2", true},  {"210020153_v1", true},
        {"000004", false},       {"210020507_v1", false},
        {"210020502", false},    {"210020502_v4 ", false},
        {"210020502_V4", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PayRequests::canReplayBizInterface(QString::fromLatin1(c.code)), c.replayed) << c.code;
}

TEST_F(PayBizOrderPageTest, AReplayToAnotherCodeIsRefusedUnsent)
{
    // The refusal is worded in the language of the moment, so it is checked in all three.
    for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        LanguageScope language(kind);
        const QString message = apiError(PayRequests::replayBizCall(u"000004"_s, JsonMap{{u"client_sn"_s, u"S"_s}}));
        EXPECT_EQ(message,
                  L10n::text(u"订单业务无法同步"_s, u"訂單業務無法同步"_s,
                             u"This order's business cannot be synced here."_s));
    }
    // SetUp registered a handler that would have answered this code, so an empty record proves
    // that the call was refused before sending.
    EXPECT_TRUE(server.requestsFor(u"000004"_s).isEmpty());
}

TEST_F(PayBizOrderPageTest, Screenshots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    // One row for each state worth seeing: ready to sync, pending, already synced and failed.
    rows = JsonList{order(u"SP202612150105"_s), order(u"SP202612150104"_s, u"PENDING"_s),
                    order(u"SP202612150103"_s, u"PAID"_s, u"SYNCED"_s), order(u"SP202612150102"_s, u"FAILED"_s)};
    // The pending order has no channel, so the pictures also show how an empty one is drawn.
    rows[1].mapValue().insert(u"channel"_s, u""_s);
    total = 4;
    const struct
    {
        S::Kind kind;
        const char* tag;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh_hant"}, {S::Kind::En, "en"}};
    // Two styles, three languages and three widths give 18 pictures.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const auto& l : languages) {
            LanguageScope language(l.kind);
            for (QSize size : {QSize(480, 860), QSize(720, 860), QSize(1280, 860)}) {
                open(size);
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return card(0) || page->findChild<QWidget*>(u"payBizOrder.row.0"_s); }, 5000));
                NavHarness::settle();
                // The name holds the look, the language tag and the width, so no picture
                // overwrites another; the width 480 in Chinese ends in _zh_480.
                saveShot(nav->window->grab(),
                         u"pay_biz_order_%1_%2_%3"_s.arg(lookName(style), l.tag).arg(size.width()));
                // The next size opens a new page on the same harness, so this one is removed
                // first.
                AppNavigator::pop(page);
                NavHarness::settle();
            }
        }
    }
}
