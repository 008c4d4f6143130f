// The completion page: its texts per kind, printing once after the first frame and again on demand,
// the shop and binding QR codes with their failures, and where Continue leads.

#include "features/pos/pos_complete_page.h"

#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/net/api.h"
#include "core/print/print_config.h"
#include "core/print/print_test_support.h"
#include "core/print/printer_bluetooth.h"
#include "core/print/transport/tcp_print_transport.h"
#include "core/print/windows/win32_spooler.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/nav/nav_scaffold.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// With no extras the record has no OPENID, which makes a member who still has to be bound. Tests
// that want no binding request add an OPENID, and even empty text is enough for that.
VipInfoModel member(std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"ID"_s, u"V9"_s}, {u"NAME"_s, u"张晓明"_s}};
    for (const auto& [k, v] : extra)
        m.insert(k, v);
    return VipInfoModel(m);
}

// Each test opens a page with open() and then reads it through the page pointer, which text(),
// title() and click() all use. Print calls go to the printed list instead of a printer, and shop
// code requests are answered by the loopback server, so a test checks the page by its widgets, the
// recorded calls and the Hud history.
class PosCompletePageTest : public LoopbackTest
{
protected:
    // The base class goes first because the handler below is registered on its server. TradeType 2
    // makes this a retail shop, so Continue leads from a goods sale to Pos2Page, and ShopID 12 is
    // the value the shop code request must carry.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        JsonMap login{{u"UserID"_s, u"u-7"_s}, {u"CompanyID"_s, u"c-77"_s}, {u"CompanyName"_s, u"演示便利店"_s},
                      {u"ShopID"_s, u"12"_s},  {u"TradeType"_s, u"2"_s},    {u"IsAdmin"_s, true}};
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        // The printer hook is static and captures this fixture, so it outlives a single page and
        // has to be put back in TearDown. The arguments are taken by value because the coroutine
        // may still need them after the caller has moved on.
        PosCompletePage::printer = [this](QString billId, int kind) -> QCoro::Task<bool> {
            printed.append({billId, kind});
            co_return true;
        };
        // The handler reads shopCode when a request comes in, so a test can change the field after
        // SetUp and the next page gets the new value.
        server.on(u"2100130"_s, [this](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"BarCode"_s, shopCode}});
        });
    }
    void TearDown() override
    {
        // The static hooks are put back while the fixture they capture still exists, and the
        // harness is dropped before the base class takes its server down.
        PosCompletePage::resetForTests();
        nav.reset();
        LoopbackTest::TearDown();
    }

    // Bill id B-100 and payment name 现金 are fixed here, and the print and status checks compare
    // against them. It does not settle, so a caller can look at the state before the first frame
    // and must settle or wait itself before it reads finished widgets.
    PosCompletePage* open(int kind, std::optional<VipInfoModel> vip, bool autoPrint = false, double amount = 12.5,
                          QSize size = QSize(1000, 800))
    {
        // A test may call open() several times. The new harness is built first and then replaces
        // the old one, so widget pointers taken before the call must not be used after it.
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"Pos2Page"_s);
        page = new PosCompletePage(kind, std::move(vip), u"B-100"_s, u"现金"_s, amount, autoPrint);
        AppNavigator::pushAdaptive(page, PresentKind::dialog, false, nav->navigator);
        return page;
    }
    // A label that is not there reads as empty text, so a comparison with real words fails cleanly
    // instead of following a null pointer.
    QString text(const QString& name) const
    {
        auto* l = page->findChild<QLabel*>(name);
        return l ? l->text() : QString();
    }
    QString title() const { return page->findChild<NavScaffold*>()->bar()->titleLabel()->text(); }
    // The ASSERT macros need a void function, and they leave only click(), not the test that
    // called it. Visibility and enabled state are checked first so that a click which could not
    // land is reported by the button's name. Settling afterwards lets the effects of the click
    // show before the caller checks them.
    void click(const QString& name)
    {
        auto* b = page->findChild<QAbstractButton*>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        NavHarness::settle();
    }

    std::unique_ptr<NavHarness> nav;
    PosCompletePage* page = nullptr;
    // One entry per print call in call order: the bill id and the kind the page passed on.
    QList<std::pair<QString, int>> printed;
    QString shopCode = u"https://shop.example/reg/12"_s;
};

} // namespace

TEST_F(PosCompletePageTest, TitleValueAndStatusFollowTheKind)
{
    const struct
    {
        int kind;
        double amount;
        const char16_t *title, *value, *status, *next;
    } cases[] = {
        {PosCompletePage::exchange, 120, u"Redemption successful", u"Points 120", u"Points redeemed successfully",
         u"Continue redeeming"},
        {PosCompletePage::goodsSale, 12.5, u"Payment successful", u"¥12.50", u"现金 payment successful",
         u"Continue selling"},
        // A card use is a count, never money.
        {PosCompletePage::countSale, 3, u"Payment successful", u"3 uses", u"Count-based card payment successful",
         u"Continue selling"},
        {PosCompletePage::timeSale, 1, u"Payment successful", u"1 use", u"Time-based card payment successful",
         u"Continue selling"},
    };
    // The scope must be in place before the pages are opened, because their texts are checked in
    // that language. The payment name 现金 is data handed to the page, so it stays as it is inside
    // the English status.
    LanguageScope language(S::Kind::En);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The OPENID keeps these pages from asking for a binding code, so the test is about texts
        // alone.
        open(c.kind, member({{u"OPENID"_s, u"wx"_s}}), false, c.amount);
        NavHarness::settle();
        EXPECT_EQ(title(), QString::fromUtf16(c.title));
        EXPECT_EQ(text(u"posCompleteValue"_s), QString::fromUtf16(c.value));
        EXPECT_EQ(text(u"posCompleteStatus"_s), QString::fromUtf16(c.status));
        EXPECT_EQ(page->findChild<QAbstractButton*>(u"posCompleteContinue"_s)->text(), QString::fromUtf16(c.next));
    }
    // In Chinese the payment name joins the status without a space, and the count takes the same
    // word for any number.
    LanguageScope zh(S::Kind::Zh);
    open(PosCompletePage::goodsSale, std::nullopt);
    NavHarness::settle();
    EXPECT_EQ(title(), u"收款成功"_s);
    EXPECT_EQ(text(u"posCompleteStatus"_s), u"现金支付成功"_s);
    open(PosCompletePage::countSale, std::nullopt, false, 2);
    NavHarness::settle();
    EXPECT_EQ(text(u"posCompleteValue"_s), u"2 次"_s);
    EXPECT_EQ(text(u"posCompleteStatus"_s), u"计次卡支付成功"_s);
}

TEST_F(PosCompletePageTest, AutoPrintPrintsOnceAfterTheFirstFrameAndPrintPrintsAgain)
{
    const QString sent = u"小票已发送到打印机"_s;
    // The history can already hold this message from earlier pages, so the test compares counts
    // with this starting value instead of expecting an exact total.
    const qsizetype saidBefore = Hud::history().count(sent);
    open(PosCompletePage::goodsSale, member({{u"OPENID"_s, u""_s}}), true);
    EXPECT_TRUE(printed.isEmpty()) << "nothing before the first frame";
    NavHarness::settle();
    ASSERT_EQ(printed.size(), 1);
    // The pair is the bill id from open() and 2, the number of the goodsSale kind.
    EXPECT_EQ(printed.first(), std::make_pair(u"B-100"_s, 2));
    FrameScheduler::settle();
    EXPECT_EQ(printed.size(), 1) << "later frames print nothing more";
    EXPECT_EQ(Hud::history().count(sent), saidBefore) << "the first print speaks for itself";
    click(u"posCompletePrint"_s);
    click(u"posCompletePrint"_s);
    // One automatic print plus two clicks makes three calls, but only the two clicks add the sent
    // message.
    EXPECT_EQ(printed.size(), 3);
    // A reprint the cashier asked for says that it went.
    EXPECT_EQ(Hud::history().count(sent), saidBefore + 2);

    // The list is emptied so that the second page, opened without autoPrint, is judged on its own
    // calls.
    printed.clear();
    open(PosCompletePage::goodsSale, member({{u"OPENID"_s, u""_s}}), false);
    NavHarness::settle();
    EXPECT_TRUE(printed.isEmpty()) << "without autoPrint only the button prints";
}

// A receipt that did not come out, for whatever reason, is said on the page with a way to print
// it again; once it prints, the notice goes.
TEST_F(PosCompletePageTest, AReceiptThatDidNotPrintIsSaidWithAWayToPrintItAgain)
{
    const struct
    {
        const char* name;
        bool throws;
    } cases[] = {{"printing gave false", false}, {"printing failed outright", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first print takes false and the reprint takes true. The list holds just these two
        // outcomes, so the page may print only once by itself and once on request.
        QList<bool> outcomes{false, true};
        const bool throws = c.throws;
        // The hook refers to the outcomes list of this pass, so each pass installs its own hook
        // before it opens a page.
        PosCompletePage::printer = [this, &outcomes, throws](QString billId, int kind) -> QCoro::Task<bool> {
            printed.append({billId, kind});
            const bool ok = outcomes.takeFirst();
            // The throw happens inside the coroutine, so the page meets it when it awaits the
            // task. It must treat this the same as a plain false result.
            if (!ok && throws)
                throw std::runtime_error("connection reset");
            co_return ok;
        };
        printed.clear();
        open(PosCompletePage::goodsSale, member({{u"OPENID"_s, u"wx"_s}}), true);
        NavHarness::settle();
        ASSERT_EQ(printed.size(), 1);
        auto* notice = page->findChild<QWidget*>(u"posCompleteReceiptMissing"_s);
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(text(u"posCompleteReceiptMissingText"_s), u"小票未打印"_s);

        click(u"posCompleteReprint"_s);
        NavHarness::settle();
        EXPECT_EQ(printed.size(), 2);
        EXPECT_EQ(printed.last(), std::make_pair(u"B-100"_s, 2));
        // findChild also finds hidden widgets, so a null result proves that the notice was removed
        // and not merely hidden.
        EXPECT_EQ(page->findChild<QWidget*>(u"posCompleteReceiptMissing"_s), nullptr);
    }
}

namespace {

// A queue that takes the whole receipt and then keeps it: the service has not said it printed.
class PendingSpooler : public FakeSpooler
{
public:
    // The base call comes first so that the fake still records endDoc, which the test counts. The
    // error and the false result are set afterwards, so they are what the print code sees.
    bool endDoc(Handle h) override
    {
        FakeSpooler::endDoc(h);
        error = kJobPending;
        return false;
    }
    // The answer never changes, so however often the job is asked about, it does not turn into a
    // printed one.
    bool jobLeft(Handle) override { return true; }
};

// A network printer that closed the connection before it had the whole job.
// The connection drops it after the failure, so the jobs are counted outside it.
class CutShortPrinter : public PrintTransport
{
public:
    explicit CutShortPrinter(std::shared_ptr<int> writes) : writes_(std::move(writes)) {}
    PrintTransportKind kind() const override { return PrintTransportKind::tcp; }
    bool isReady() const override { return true; }
    QCoro::Task<void> prepare(IsCurrent) override { co_return; }
    // The counter goes up before the throw, so every attempt is counted although none succeeds.
    // The co_return is never reached, but it makes this a coroutine, so the exception arrives at
    // the caller's await and not at the call itself.
    QCoro::Task<void> write(QByteArray) override
    {
        ++*writes_;
        throw PrintException(TcpPrintTransport::cutShortMessage());
        co_return;
    }

private:
    // Shared with the test, which can still read the count after the transport itself has been
    // destroyed.
    std::shared_ptr<int> writes_;
};

// A fixture file that cannot be opened gives an empty map, and the test stops on that at once. The
// bill is wrapped under Obj because the result is used directly as the server's reply data.
JsonMap printedBill()
{
    QFile f(QStringLiteral(TESSARO_FIXTURES_DIR "/print/goods_sale_bill.json"));
    if (!f.open(QIODevice::ReadOnly))
        return JsonMap();
    JsonMap data;
    data.insert(u"Obj"_s, Json::parse(QByteArrayView(f.readAll())).value_or(Json()));
    return data;
}

} // namespace

// Through the real print path: a receipt the system queue keeps pending, or one the network
// printer cut short, is not called printed; the page says so and offers to print again.
TEST_F(PosCompletePageTest, AReceiptLeftPendingOrCutShortIsNotCalledPrinted)
{
    const JsonMap bill = printedBill();
    ASSERT_FALSE(bill.isEmpty());
    server.on(u"210020531_v1"_s, [bill](const LoopbackRequest&) { return LoopbackReply::ok(bill); });
    // This removes the fake printer that SetUp installed. Without it the page would call the fake
    // and the spooler and transport below would never be reached.
    PosCompletePage::resetForTests();
    const struct
    {
        const char* name;
        PrinterEndpoint endpoint;
        // Kept as a function and called at each check, so the test compares with the print code's
        // own wording and holds no copy of it.
        std::function<QString()> message;
    } cases[] = {
        {"queued but not printed", {PrintTransportKind::usb, u"POS-80"_s, u"POS-80"_s}, &Win32Spooler::pendingMessage},
        {"cut short",
         {PrintTransportKind::tcp, u"10.0.0.9:9100"_s, u"10.0.0.9:9100"_s},
         &TcpPrintTransport::cutShortMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintConfig::resetForTests();
        auto spooler = std::make_shared<PendingSpooler>();
        auto tcpJobs = std::make_shared<int>(0);
        // Each pass gets new fakes, so the counts start at zero. The clock stands still at 0, and
        // the factory builds a transport for tcp only; for usb it returns null and the job goes to
        // the spooler.
        PrinterBluetooth::resetForTests({std::make_shared<FakeBlePlugin>(), spooler, [] { return qint64(0); },
                                         [tcpJobs](const PrinterEndpoint& e) -> std::unique_ptr<PrintTransport> {
                                             if (e.kind != PrintTransportKind::tcp)
                                                 return nullptr;
                                             return std::make_unique<CutShortPrinter>(tcpJobs);
                                         }});
        // The printer must be connected before the page opens, because the page prints by itself
        // after its first frame.
        ASSERT_TRUE(awaitTask(PrinterBluetooth::instance().receipt().connectEndpoint(c.endpoint)));
        Hud::dismiss();
        const qsizetype sent = Hud::history().count(u"小票已发送到打印机"_s);
        open(PosCompletePage::goodsSale, member({{u"OPENID"_s, u"wx"_s}}), true);
        // The real path fetches the bill from the server before it prints, so one settle is not
        // enough and the test waits for the notice to appear.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return page->findChild<QWidget*>(u"posCompleteReceiptMissing"_s) != nullptr; }, 5000));
        NavHarness::settle();
        EXPECT_EQ(text(u"posCompleteReceiptMissingText"_s), u"小票未打印"_s);
        EXPECT_TRUE(Hud::history().contains(c.message()))
            << "the cashier hears why: " << Hud::history().join(u" | "_s).toStdString();
        if (c.endpoint.kind == PrintTransportKind::usb)
            EXPECT_TRUE(spooler->calls.contains(u"endDoc"_s)) << "the job went to the queue whole";
        else
            EXPECT_EQ(*tcpJobs, 1) << "sent once, never again by itself";

        // The reason was already said once for the automatic print, so the reprint is proved by
        // this count going up, not by the message being present.
        const qsizetype said = Hud::history().count(c.message());
        click(u"posCompleteReprint"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(c.message()) > said; }, 5000))
            << "printing again goes out again";
        NavHarness::settle();
        // The total of 2 is the automatic print plus the click. A higher number would mean that
        // the print code had sent the receipt again by itself, which could give the customer two
        // receipts.
        EXPECT_EQ(c.endpoint.kind == PrintTransportKind::usb ? int(spooler->calls.count(u"endDoc"_s)) : *tcpJobs, 2)
            << "once more, only when asked";
        EXPECT_NE(page->findChild<QWidget*>(u"posCompleteReceiptMissing"_s), nullptr) << "still not printed";
        EXPECT_EQ(Hud::history().count(u"小票已发送到打印机"_s), sent) << "never said to have gone";
    }
    // The printer object and its settings are shared by the whole process, so the failing fakes
    // are replaced with plain ones before other tests run.
    PrinterBluetooth::resetForTests(
        {std::make_shared<FakeBlePlugin>(), std::make_shared<FakeSpooler>(), [] { return qint64(0); }, {}});
    PrintConfig::resetForTests();
}

// The cases sit on both sides of the limit: "X" has one character and is not shown, while "AB" has
// two and is.
TEST_F(PosCompletePageTest, WalkInLoadsTheShopCodeAndAOneCharacterCodeKeepsTheEmptySquare)
{
    const struct
    {
        QString code;
        bool shown;
    } cases[] = {{u"X"_s, false}, {u"AB"_s, true}, {u"https://shop.example/reg/12"_s, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        server.clearRequests();
        shopCode = c.code;
        open(PosCompletePage::fastSale, std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(u"2100130"_s).isEmpty(); }, 5000));
        QStringList keys = server.requestsFor(u"2100130"_s).first().paramNames();
        // The parameters that go with every call are taken out, so the comparison proves that the
        // page itself sends ShopID and nothing else.
        keys.removeIf([](const QString& k) {
            return QStringList{u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"sign"_s, u"signature"_s}.contains(k);
        });
        EXPECT_EQ(keys, QStringList{u"ShopID"_s});
        EXPECT_EQ(server.requestsFor(u"2100130"_s).first().param(u"ShopID"_s), u"12"_s);
        if (c.shown) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return page->qrText().has_value(); }, 5000));
            EXPECT_EQ(page->qrText().value_or(QString()), c.code);
        } else {
            // A second call answered means the page's earlier answer has been read too.
            awaitTask(Api::call(u"2100130"_s, JsonMap{{u"ShopID"_s, u"12"_s}}));
            NavHarness::settle();
            EXPECT_FALSE(page->qrText().has_value());
        }
        ASSERT_NE(page->findChild<QWidget*>(u"posCompleteQr"_s), nullptr) << "the square stands either way";
        EXPECT_EQ(page->findChild<QWidget*>(u"posCompleteCoupon"_s), nullptr) << "no coupon gift for a walk-in";
    }
}

TEST_F(PosCompletePageTest, ShopCodeFailureShowsTheServerMessage)
{
    // This reply is used for one request, ahead of the standing handler from SetUp, and so must be
    // registered before the page opens.
    server.once(u"2100130"_s, LoopbackReply::fail(u"门店二维码未配置"_s));
    open(PosCompletePage::goodsSale, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"门店二维码未配置"_s); }, 5000));
    EXPECT_FALSE(page->qrText().has_value());
}

// A missing OPENID and a null one both call for binding, while empty text counts as already bound.
// Only a member to be bound gets the QR square and causes one GET; the coupon section is there in
// all four cases.
TEST_F(PosCompletePageTest, MemberGetsTheCouponSectionAndBindingOnlyWithoutOpenId)
{
    int gets = 0;
    PosCompletePage::httpGet = [&gets](QUrl, JsonMap) -> QCoro::Task<Json> {
        ++gets;
        co_return Json(JsonMap{{u"data"_s, u"https://wx.example/bind/1"_s}});
    };
    DeploySettings::override(DeploySettings::kWechatQrCallbackBase, u"https://wx.example"_s);
    const struct
    {
        const char* name;
        // nullopt leaves the key out of the record altogether, while Json() stores the key with a
        // null value.
        std::optional<Json> openId;
        bool binds;
    } cases[] = {{"missing", std::nullopt, true},
                 {"null", Json(), true},
                 {"empty text", Json(u""_s), false},
                 {"bound", Json(u"oX"_s), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gets = 0;
        VipInfoModel vip = member();
        if (c.openId)
            vip.set(u"OPENID"_s, *c.openId);
        open(PosCompletePage::goodsSale, vip);
        NavHarness::settle();
        EXPECT_EQ(page->needBindQr(), c.binds);
        EXPECT_NE(page->findChild<QWidget*>(u"posCompleteCoupon"_s), nullptr);
        EXPECT_EQ(page->findChild<QWidget*>(u"posCompleteQr"_s) != nullptr, c.binds);
        if (c.binds) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return page->qrText().has_value(); }, 5000));
        }
        EXPECT_EQ(gets, c.binds ? 1 : 0);
        EXPECT_TRUE(server.requestsFor(u"2100130"_s).isEmpty()) << "a member never gets the shop code";
    }
}

// The httpGet hook is left alone here, so the page's own GET runs. The three parts cover an HTTP
// error, a late answer and a refused connection, each with its own message.
TEST_F(PosCompletePageTest, BindingGetFailuresShowTheirWords)
{
    // The real GET against the loopback server: its base comes from the deployment setting.
    DeploySettings::override(DeploySettings::kWechatQrCallbackBase, server.baseUrl());
    server.onPath("GET", u"/WeChatQrcodeCallBackApi"_s,
                  [](const LoopbackRequest&) { return LoopbackReply::raw("oops", 500); });
    LanguageScope language(S::Kind::En);
    open(PosCompletePage::goodsSale, member());
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"Request failed: (500)"_s); }, 5000));
    EXPECT_FALSE(page->qrText().has_value());
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().last().path, u"/WeChatQrcodeCallBackApi"_s);
    EXPECT_TRUE(server.requests().last().cookies.isEmpty()) << "no business-client cookies";

    // An answer that does not come in time.
    server.onPath("GET", u"/WeChatQrcodeCallBackApi"_s, [](const LoopbackRequest&) {
        return LoopbackReply::json(Json(JsonMap{{u"data"_s, u"late-code"_s}})).after(3000);
    });
    // The reply is held back for 3000 ms and the page gives up after 100 ms, so the timeout is
    // reached well before late-code could arrive.
    PosCompletePage::bindingTimeout = std::chrono::milliseconds(100);
    open(PosCompletePage::goodsSale, member());
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"Request timed out."_s); }, 5000));
    EXPECT_FALSE(page->qrText().has_value());

    // A port nobody listens on.
    server.stop();
    // The deployment setting still names the stopped server's address, so the connection is
    // refused.
    open(PosCompletePage::goodsSale, member());
    EXPECT_TRUE(QTest::qWaitFor([] { return Hud::history().contains(u"Could not connect to the server."_s); }, 5000));
}

// The code must be text of at least two characters in the data field of an object. The number
// 12345 is long enough but is not text, and a bare string has no data field, so both leave the
// page without a code.
TEST_F(PosCompletePageTest, BindingAnswerIsUsedOnlyWhenItIsAnObjectWithACode)
{
    const struct
    {
        const char* name;
        Json answer;
        std::optional<QString> code;
    } cases[] = {
        {"object", Json(JsonMap{{u"data"_s, u"wx-code-1"_s}}), u"wx-code-1"_s},
        {"short", Json(JsonMap{{u"data"_s, u"w"_s}}), std::nullopt},
        {"number", Json(JsonMap{{u"data"_s, 12345}}), std::nullopt},
        {"plain text", Json(u"wx-code-2"_s), std::nullopt},
    };
    DeploySettings::override(DeploySettings::kWechatQrCallbackBase, u"https://wx.example"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool answered = false;
        QUrl asked;
        PosCompletePage::httpGet = [&](QUrl url, JsonMap) -> QCoro::Task<Json> {
            asked = url;
            answered = true;
            co_return c.answer;
        };
        open(PosCompletePage::goodsSale, member());
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        // The hook sets answered before it returns its value, so the page needs this settle to
        // take the answer in before qrText() is checked.
        NavHarness::settle();
        // The address carries no query, because the parameters are handed to the hook separately
        // as its second argument.
        EXPECT_EQ(asked.toString(), u"https://wx.example/WeChatQrcodeCallBackApi"_s);
        EXPECT_EQ(page->qrText(), c.code);
    }
}

// Continue closes the completion page and GoodsSalePage and stops at Pos2Page, the retail target
// for a goods sale. Done goes past Pos2Page as well, down to MainTabsPage.
TEST_F(PosCompletePageTest, ContinueReturnsToTheRetailCashierAndDoneToTheRoot)
{
    nav = std::make_unique<NavHarness>(QSize(1000, 800));
    nav->setRoot(u"MainTabsPage"_s);
    nav->push(u"Pos2Page"_s);
    nav->push(u"GoodsSalePage"_s);
    page = new PosCompletePage(PosCompletePage::goodsSale, std::nullopt, u"B-1"_s, u"现金"_s, 3, false);
    AppNavigator::pushAdaptive(page, PresentKind::dialog, false, nav->navigator);
    NavHarness::settle();
    click(u"posCompleteContinue"_s);
    EXPECT_EQ(nav->names(), (QStringList{u"MainTabsPage"_s, u"Pos2Page"_s}));

    // The first part left MainTabsPage and Pos2Page on the stack, so pushing the sale page again
    // restores the starting position.
    nav->push(u"GoodsSalePage"_s);
    page = new PosCompletePage(PosCompletePage::goodsSale, std::nullopt, u"B-2"_s, u"现金"_s, 3, false);
    AppNavigator::pushAdaptive(page, PresentKind::dialog, false, nav->navigator);
    NavHarness::settle();
    click(u"posCompleteDone"_s);
    EXPECT_EQ(nav->names(), QStringList{u"MainTabsPage"_s});
}

TEST_F(PosCompletePageTest, BackInsideADialogIsIgnoredAndOnAFullPageGoesToTheRoot)
{
    open(PosCompletePage::goodsSale, std::nullopt);
    NavHarness::settle();
    const QStringList before = nav->names();
    // Both ways back are tried, the Escape key and a pop from code, and neither may change the
    // stack.
    QTest::keyClick(page, Qt::Key_Escape);
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_EQ(nav->names(), before) << "the dialog is left through its actions only";

    nav->push(u"VipRechargePage"_s);
    auto* full = new PosCompletePage(PosCompletePage::rechargeMoney, member({{u"OPENID"_s, u"x"_s}}), u"B-3"_s,
                                     u"现金"_s, 50, false);
    AppNavigator::push(full, nav->navigator);
    NavHarness::settle();
    // The same pop on a full page does not go back one step to VipRechargePage. It clears the
    // stack down to Pos2Page, which open() had set as the root.
    AppNavigator::pop(full);
    NavHarness::settle();
    EXPECT_EQ(nav->names(), QStringList{u"Pos2Page"_s});
}

// Return must act on whichever action has the focus. The last case checks that the focus comes
// back to Continue after another dialog has covered the page, since otherwise the key would go
// nowhere useful.
TEST_F(PosCompletePageTest, EnterContinuesSellingOrPressesTheFocusedActionAlsoAfterADialogClosed)
{
    struct Case
    {
        const char* name;
        const char16_t* focus; // empty: where the page put it
        bool dialogFirst;
        QStringList after;
    };
    const Case cases[] = {
        {"the keyboard starts on continue", u"", false, {u"MainTabsPage"_s, u"Pos2Page"_s}},
        {"a focused done goes to the root", u"posCompleteDone", false, {u"MainTabsPage"_s}},
        {"after the printer dialog closed", u"", true, {u"MainTabsPage"_s, u"Pos2Page"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"MainTabsPage"_s);
        nav->push(u"Pos2Page"_s);
        nav->push(u"GoodsSalePage"_s);
        // Qt reports a focus widget only while a window of the application is active, so the
        // window is activated before the focus checks.
        nav->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
        page = new PosCompletePage(PosCompletePage::goodsSale, std::nullopt, u"B-1"_s, u"现金"_s, 3, false);
        AppNavigator::pushAdaptive(page, PresentKind::dialog, false, nav->navigator);
        NavHarness::settle();
        auto* next = page->findChild<QAbstractButton*>(u"posCompleteContinue"_s);
        ASSERT_NE(next, nullptr);
        // The test waits for the focus because the page may set it only after it has been shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == next; }, 5000));
        if (c.dialogFirst) {
            auto* notice = nav->page(u"PrinterNotice"_s);
            AppNavigator::pushAdaptive(notice, PresentKind::dialog, true, page);
            NavHarness::settle();
            AppNavigator::pop(notice);
            NavHarness::settle();
        }
        if (*c.focus)
            page->findChild<QAbstractButton*>(QString::fromUtf16(c.focus))->setFocus();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The key goes to the widget that really has the focus, as a key press by the cashier
        // would, and not straight to the expected button.
        QTest::keyClick(focused, Qt::Key_Return);
        NavHarness::settle();
        EXPECT_EQ(nav->names(), c.after);
    }
}

// An empty list and nullopt are different answers: kinds 3 and 4 are known but name no page in
// retail, while 8 and -1 are not known kinds at all. The order of names counts too, as for kind 0
// in a service shop, where PosPage comes before VipExchangeGoodsPage.
TEST(PosCompletePageRules, ContinueTargetsByKindAndTradeType)
{
    const struct
    {
        int kind;
        std::optional<QStringList> service, retail;
    } cases[] = {
        {0, QStringList{u"PosPage"_s, u"VipExchangeGoodsPage"_s}, QStringList{u"VipExchangeGoodsPage"_s}},
        {1, QStringList{u"PosPage"_s}, QStringList{u"Pos2Page"_s}},
        {2, QStringList{u"PosPage"_s}, QStringList{u"Pos2Page"_s}},
        {3, QStringList{u"PosPage"_s}, QStringList{}},
        {4, QStringList{u"PosPage"_s}, QStringList{}},
        {5, QStringList{u"VipAddPage"_s}, QStringList{u"VipAddPage"_s}},
        {6, QStringList{u"VipAddPage"_s}, QStringList{}},
        {7, QStringList{u"VipAddPage"_s}, QStringList{}},
        {8, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(PosCompletePage::continueTargets(c.kind, u"1"_s), c.service);
        EXPECT_EQ(PosCompletePage::continueTargets(c.kind, u"2"_s), c.retail);
        EXPECT_EQ(PosCompletePage::continueTargets(c.kind, QString()), c.retail) << "nobody signed in: retail";
    }
}

TEST(PosCompletePageRules, BindingQueryLeavesOutMissingValues)
{
    // CompanyID is a number here to show that 77 is sent as the text "77", and CompanyName is null
    // to show that its key is left out instead of being sent empty.
    JsonMap login{{u"CompanyID"_s, 77}, {u"ShopID"_s, u"12"_s}, {u"CompanyName"_s, Json()}};
    Session::instance().beginLogin(LoginModel(login), u"s"_s);
    const JsonMap q = PosCompletePage::wechatQrcodeQuery(member());
    EXPECT_EQ(q.keys(), (QStringList{u"CompanyID"_s, u"ShopID"_s, u"VipID"_s, u"VipName"_s, u"BarCodeType"_s}));
    EXPECT_EQ(q.value(u"CompanyID"_s), Json(u"77"_s)) << "values as text";
    EXPECT_EQ(q.value(u"BarCodeType"_s), Json(u"2"_s));
    // With no session and an empty member nothing is left to send but BarCodeType, which depends
    // on neither.
    Session::instance().clear();
    EXPECT_EQ(PosCompletePage::wechatQrcodeQuery(VipInfoModel()).keys(), QStringList{u"BarCodeType"_s});
}

TEST_F(PosCompletePageTest, Screenshots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const struct
    {
        S::Kind kind;
        const char* tag;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh_hant"}, {S::Kind::En, "en"}};
    // Two styles, three languages and two kinds of customer give twelve pictures. The look and
    // language scopes are set before open(), so each page is built under them.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const auto& l : languages) {
            LanguageScope language(l.kind);
            for (bool withMember : {false, true}) {
                open(PosCompletePage::goodsSale, withMember ? std::optional(member()) : std::nullopt, false, 12.5,
                     QSize(1280, 860));
                NavHarness::settle();
                if (!withMember) {
                    // The shop code arrives from the server after the page is shown, so the
                    // walk-in picture waits for it; the settle that follows lets the code be
                    // drawn.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return page->qrText().has_value(); }, 5000));
                }
                NavHarness::settle();
                // The name is put together from style, language and customer, for example
                // pos_complete_classic_zh_walkin, so no picture overwrites another.
                saveShot(nav->window->grab(),
                         u"pos_complete_%1_%2_%3"_s.arg(style == UiStyle::classic ? "classic" : "modern", l.tag,
                                                        withMember ? "member" : "walkin"));
            }
        }
    }
}
