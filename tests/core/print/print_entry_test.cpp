/*
 * Drives the printing entry points from a bill id, a shop or a list of goods to the bytes a
 * printer receives, with loopback sockets in place of the business server and the printers.
 * PrintEntryTest signs a shop in and covers the bill queries, the receipt options and the shop QR
 * cache. PrintEntryDispatchTest adds a fresh printer hub, so a test can save a loopback printer
 * for a role and compare what arrives there with the output of the builders. Session, preferences,
 * print settings, hub and notices are shared through static or singleton access, so the fixtures
 * put print settings, day source and hub back between tests, and a test compares notices with an
 * earlier snapshot where older ones could mislead.
 */
#include "core/model/j.h"
#include "core/print/goods_label.h"
#include "core/print/print_config.h"
#include "core/print/print_manager.h"
#include "core/print/printer_bluetooth.h"
#include "core/print/printer_role.h"
#include "core/print/receipt_template.h"
#include "core/print/shop_qr_cache.h"
#include "core/print/tag_print_manager.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/ui/dialogs/hud.h"
#include "loopback_fixture.h"
#include "print_test_support.h"
#include "shared/models/bill_models.h"
#include "shared/models/login_model.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kShop = u"900101"_s;
const QString kOtherShop = u"900102"_s;
const QString kBillCode = u"210020531_v1"_s;
// ESC * with 24-dot double density: the first band of every raster image.
const QByteArray kImageBand("\x1B\x2A\x21", 3);

// A fixture file that cannot be opened gives an empty map, not a failure here. A test whose result
// depends on the content has to check for that first, otherwise it would compare two receipts
// built from an empty bill.
JsonMap goodsSaleBill()
{
    QFile f(QStringLiteral(TESSARO_FIXTURES_DIR "/print/goods_sale_bill.json"));
    if (!f.open(QIODevice::ReadOnly))
        return JsonMap();
    return J::map(Json::parse(QByteArrayView(f.readAll())).value_or(Json()));
}

// Wraps a value the way the bill queries answer, with the bill under the key Obj. It takes any
// Json, so the tests can also put null, text, a number or a list where the bill belongs.
JsonMap withObj(const Json& obj)
{
    JsonMap data;
    data.insert(u"Obj"_s, obj);
    return data;
}

// Warnings and debug lines written while it lives.
class ConsoleCapture
{
public:
    // Installing a handler returns the one it replaces, which the destructor puts back. In
    // between, messages go to collect() and are not passed on, so they do not appear on the
    // console.
    ConsoleCapture() { previous_ = qInstallMessageHandler(&ConsoleCapture::collect); }
    ~ConsoleCapture() { qInstallMessageHandler(previous_); }
    // Static because Qt takes a plain function pointer as handler, which has no object to write
    // to. The lines therefore outlive the capture and can be checked after its scope has closed;
    // SetUp empties them for the next test.
    static inline QStringList lines;

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtDebugMsg || type == QtWarningMsg || type == QtInfoMsg)
            lines << message;
    }
    QtMessageHandler previous_ = nullptr;
};

// A signed-in shop on the loopback business server, with fresh print settings and a set day.
class PrintEntryTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        PrintConfig::resetForTests();
        // The lambda reads the fixture's day at each call, so a test moves to the next day by
        // assigning to today, without installing a new source.
        ShopQrCache::setTodayForTests([this] { return today; });
        signIn(kShop);
        // Cleared last, so that lines left by an earlier test do not count in this one.
        ConsoleCapture::lines.clear();
    }
    void TearDown() override
    {
        // The installed lambda holds a pointer to this fixture, which is destroyed after the test.
        // Leaving it in place would let a later day lookup read a dead object.
        ShopQrCache::setTodayForTests({});
        PrintConfig::resetForTests();
        LoopbackTest::TearDown();
    }

    // Tests call this again to change shops in the middle of a test. User and session text stay
    // the same, so only the shop id and the company's ISPAYINTEGRAL flag can account for a
    // different result.
    void signIn(const QString& shopId, bool payIntegral = false)
    {
        JsonMap config;
        config.insert(u"ISPAYINTEGRAL"_s, payIntegral);
        JsonMap login;
        login.insert(u"UserID"_s, u"1"_s);
        login.insert(u"ShopID"_s, shopId);
        login.insert(u"CompanyConfig"_s, config);
        Session::instance().beginLogin(LoginModel(login), u"session"_s);
    }

    std::optional<QString> storedQr(const QString& shop) const { return Prefs::getString(PrefKeys::shopQr(shop)); }
    std::optional<QString> storedDate(const QString& shop) const
    {
        return Prefs::getString(PrefKeys::shopQrDate(shop));
    }
    void answerQr(const Json& barCode)
    {
        // This answer stands for repeated requests, unlike once(). The lambda keeps its own copy
        // of the code because it runs after answerQr() has returned.
        server.on(ShopQrCache::kInterfaceCode, [barCode](const LoopbackRequest&) {
            JsonMap data;
            data.insert(u"BarCode"_s, barCode);
            return LoopbackReply::ok(data);
        });
    }

    QDate today{2026, 3, 5};
};

// With a fresh printer hub whose roles can be pointed at loopback printers.
class PrintEntryDispatchTest : public PrintEntryTest
{
protected:
    void SetUp() override
    {
        PrintEntryTest::SetUp();
        PrinterBluetooth::resetForTests(services());
    }
    void TearDown() override
    {
        PrinterBluetooth::resetForTests(services());
        PrintEntryTest::TearDown();
    }
    static PrinterBluetooth::Services services()
    {
        // Bluetooth and the Windows spooler are replaced by new fakes on each call, so nothing
        // carries over between tests. Network printing is not replaced here, which is why
        // savePrinter() stores a tcp endpoint.
        return {std::make_shared<FakeBlePlugin>(), std::make_shared<FakeSpooler>(), [] { return qint64(0); }, {}};
    }

    // A saved network printer of the role on a loopback printer, so dispatch reconnects to it.
    void savePrinter(PrinterRole role, const LoopbackPrinter& printer)
    {
        // The port has to be asked for, because the loopback printer listens on port 0 and the
        // system picks a free one.
        const QString address = u"127.0.0.1:"_s + QString::number(printer.port());
        awaitTask(role.saveEndpoint(PrinterEndpoint{PrintTransportKind::tcp, address, address}));
    }
    // Joins the bytes of the connections in the order they were accepted. The tests can then
    // compare one stream, whether two prints shared a connection or opened one each.
    static QByteArray received(const LoopbackPrinter& printer) { return printer.jobs.join(); }
};

// ---- receipt printing entry

TEST_F(PrintEntryTest, UnknownModeIsFalseWithoutARequest)
{
    // Modes 0 to 7 are known, so 8 and -1 are the values just outside the range. The empty request
    // list below shows that the mode is rejected before the bill is asked for.
    for (int mode : {8, -1, 100}) {
        EXPECT_FALSE(awaitTask(PrintManager::instance().printWithBillID(u"B1"_s, mode))) << mode;
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(PrintEntryTest, EachModeAsksItsBillQueryWithBillThenShop)
{
    // Eight modes map to five queries: 3 and 4 share one, and so do 5, 6 and 7. A new mode needs
    // its row here and a new upper bound in the test above.
    const struct
    {
        int mode;
        const char* code;
    } cases[] = {{0, "210020533_v1"}, {1, "210020530_v1"}, {2, "210020531_v1"}, {3, "210020532_v1"},
                 {4, "210020532_v1"}, {5, "210020150_v1"}, {6, "210020150_v1"}, {7, "210020150_v1"}};
    for (const auto& c : cases) {
        // Without this the count of one below would hold for the first mode only, since the
        // requests add up over the loop.
        server.clearRequests();
        // A refusal ends the print before anything is dispatched.
        server.once(QString::fromLatin1(c.code), LoopbackReply::fail(u"单据不存在"_s));
        EXPECT_FALSE(awaitTask(PrintManager::instance().printWithBillID(u"B-7"_s, c.mode))) << c.mode;
        ASSERT_EQ(server.requests().size(), 1) << c.mode;
        const LoopbackRequest& r = server.requests().first();
        EXPECT_EQ(r.interfaceCode, QString::fromLatin1(c.code)) << c.mode;
        const QStringList names = r.paramNames();
        const qsizetype bill = names.indexOf(u"BillId"_s), shop = names.indexOf(u"ShopId"_s);
        // indexOf gives -1 for a missing name, so this one condition checks presence and order.
        // With BillId at 0 and ShopId at 1 it holds; without ShopId it compares -1 > 0 and fails.
        EXPECT_TRUE(bill >= 0 && shop > bill) << c.mode << " " << names.join(u',').toStdString();
        EXPECT_EQ(r.param(u"BillId"_s), u"B-7"_s);
        EXPECT_EQ(r.param(u"ShopId"_s), kShop);
    }
}

TEST_F(PrintEntryTest, NobodySignedInSendsAnEmptyShop)
{
    Session::instance().clear();
    server.once(kBillCode, LoopbackReply::fail(u"单据不存在"_s));
    EXPECT_FALSE(awaitTask(PrintManager::instance().printWithBillID(u"B1"_s, 2)));
    ASSERT_EQ(server.requestsFor(kBillCode).size(), 1);
    // Presence is checked apart from the value, to tell an empty shop that was sent from a
    // parameter that was left out.
    EXPECT_TRUE(server.requestsFor(kBillCode).first().hasParam(u"ShopId"_s));
    EXPECT_EQ(server.requestsFor(kBillCode).first().param(u"ShopId"_s), QString());
}

TEST_F(PrintEntryDispatchTest, RefusalIsShownAsANoticeAndPrintsNothing)
{
    // A reachable printer is saved although nothing should be printed. Otherwise the empty job
    // list would prove little, as a wrongly dispatched receipt would have nowhere to go.
    LoopbackPrinter printer;
    savePrinter(PrinterRole::receipt, printer);
    server.once(kBillCode, LoopbackReply::fail(u"单据不存在"_s));
    EXPECT_FALSE(awaitTask(PrintManager::instance().printWithBillID(u"B1"_s, 2)));
    ASSERT_FALSE(Hud::history().isEmpty());
    EXPECT_EQ(Hud::history().last(), u"单据不存在"_s);
    EXPECT_EQ(PrinterBluetooth::instance().receipt().currentId(), std::nullopt);
    EXPECT_TRUE(printer.jobs.isEmpty());
}

// After a sale the bill is fetched again; however that fails, the cashier hears that nothing
// was printed, and nothing reaches the printer.
TEST_F(PrintEntryDispatchTest, ABillThatCannotBeFetchedIsNeverSilent)
{
    LoopbackPrinter printer;
    savePrinter(PrinterRole::receipt, printer);
    // The order matters: stopping the server is not undone within the loop, so that case has to
    // stay last. New cases that need an answer go before it.
    const struct
    {
        const char* what;
        std::function<void(LoopbackServer&)> breakIt;
    } cases[] = {
        {"an HTML page",
         [](LoopbackServer& s) { s.once(kBillCode, LoopbackReply::raw("<html>busy</html>", 200, "text/html")); }},
        {"a server error", [](LoopbackServer& s) { s.once(kBillCode, LoopbackReply::raw("", 502)); }},
        {"the server gone", [](LoopbackServer& s) { s.stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole history is compared, not just its last text, because two failures may be
        // reported in the same words and the second notice would then go unnoticed.
        const QStringList before = Hud::history();
        c.breakIt(server);
        EXPECT_FALSE(awaitTask(PrintManager::instance().printWithBillID(u"B1"_s, 2)));
        ASSERT_NE(Hud::history(), before) << "nothing was said";
        EXPECT_FALSE(Hud::history().last().trimmed().isEmpty());
    }
    EXPECT_TRUE(printer.jobs.isEmpty());
}

TEST_F(PrintEntryDispatchTest, AnswerWithoutABillObjectPrintsNothingAndSaysSo)
{
    LoopbackPrinter printer;
    savePrinter(PrinterRole::receipt, printer);
    // A list is refused even though it holds a good bill, and so is text that is not a JSON
    // object. Text that does encode an object is accepted, as the next test shows.
    const struct
    {
        const char* what;
        Json data;
    } answers[] = {
        {"no data", Json()},
        {"no Obj", Json(JsonMap())},
        {"Obj null", Json(withObj(Json()))},
        {"Obj text", Json(withObj(Json(u"XS001"_s)))},
        {"Obj number", Json(withObj(Json(qint64(7))))},
        {"Obj list", Json(withObj(Json(JsonList{Json(goodsSaleBill())})))},
    };
    const struct
    {
        S::Kind kind;
        QString text;
    } languages[] = {{S::Kind::Zh, u"未获取到单据数据，未打印"_s},
                     {S::Kind::ZhHant, u"未取得單據資料，未列印"_s},
                     {S::Kind::En, u"The bill could not be read; nothing was printed."_s}};
    for (const auto& language : languages) {
        // The scope has to span the print itself, because the notice text is picked while the
        // print runs. Each of the three languages goes through the six answers, which makes 18
        // prints.
        LanguageScope scope(language.kind);
        for (const auto& a : answers) {
            const Json data = a.data;
            server.on(kBillCode, [data](const LoopbackRequest&) { return LoopbackReply::ok(data); });
            EXPECT_FALSE(awaitTask(PrintManager::instance().printWithBillID(u"B1"_s, 2))) << a.what;
            ASSERT_FALSE(Hud::history().isEmpty());
            EXPECT_EQ(Hud::history().last(), language.text) << a.what;
        }
    }
    // Dispatch would have reconnected to the saved printer before sending.
    EXPECT_EQ(PrinterBluetooth::instance().receipt().currentId(), std::nullopt);
    EXPECT_TRUE(printer.jobs.isEmpty());
}

TEST_F(PrintEntryDispatchTest, GoodBillReachesTheReceiptPrinterAsTheBuiltBytes)
{
    LoopbackPrinter printer;
    savePrinter(PrinterRole::receipt, printer);
    const JsonMap bill = goodsSaleBill();
    ASSERT_FALSE(bill.isEmpty());
    server.on(kBillCode, [bill](const LoopbackRequest&) { return LoopbackReply::ok(withObj(Json(bill))); });
    // The bill may also come as JSON text of an object.
    const QString billText = Json(bill).encodeText();
    server.on(u"210020530_v1"_s,
              [billText](const LoopbackRequest&) { return LoopbackReply::ok(withObj(Json(billText))); });

    // The expected bytes come from the same builder and settings as the print, so this test checks
    // the way to the printer and not the layout. A layout change does not break it.
    const QByteArray goodsSale =
        PrintManager::instance().buildReceiptData(ReceiptMode::goodsSale, PrintBillModel(bill));
    EXPECT_TRUE(awaitTask(PrintManager::instance().printWithBillID(u"B1"_s, 2)));
    // The print task can finish before the loopback printer has read the bytes, so the event loop
    // runs for up to 5 seconds until they are in. Waiting for at least the expected size leaves
    // surplus bytes to the exact comparison that follows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received(printer).size() >= goodsSale.size(); }, 5000));
    EXPECT_EQ(received(printer), goodsSale);

    const QByteArray fastSale = PrintManager::instance().buildReceiptData(ReceiptMode::fastSale, PrintBillModel(bill));
    EXPECT_TRUE(awaitTask(PrintManager::instance().printWithBillID(u"B1"_s, 1)));
    // The received bytes are cumulative, so the wait has to cover both receipts. Waiting for the
    // second size alone could end at once on the bytes of the first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received(printer).size() >= goodsSale.size() + fastSale.size(); }, 5000));
    EXPECT_EQ(received(printer), goodsSale + fastSale);
}

TEST_F(PrintEntryTest, OptionsComeFromTheConfigurationTheCompanyAndTheCache)
{
    awaitTask(Prefs::setString(PrefKeys::shopQr(kShop), u"https://shop.example/join"_s));
    // Both shops have a code cached from the start, so reading the wrong shop's key shows up as a
    // wrong link and not merely as a missing one.
    awaitTask(Prefs::setString(PrefKeys::shopQr(kOtherShop), u"https://shop.example/other"_s));
    PrintConfig& config = PrintConfig::instance();
    config.setReceiptPaperMm(80);
    config.setHeader(u"云店"_s);

    ReceiptOptions o = PrintManager::instance().currentOptions();
    EXPECT_EQ(o.paperMm, 80);
    EXPECT_EQ(o.header, u"云店"_s);
    EXPECT_FALSE(o.payIntegral);
    EXPECT_EQ(o.shopQr, std::optional<QString>(u"https://shop.example/join"_s));

    // The receipt reads the QR of the shop signed in to.
    signIn(kOtherShop, true);
    o = PrintManager::instance().currentOptions();
    EXPECT_TRUE(o.payIntegral);
    EXPECT_EQ(o.shopQr, std::optional<QString>(u"https://shop.example/other"_s));

    Session::instance().clear();
    EXPECT_EQ(PrintManager::instance().currentOptions().shopQr, std::nullopt);
}

TEST_F(PrintEntryTest, QrSwitchedOffPrintsNoQrThoughOneIsCached)
{
    awaitTask(Prefs::setString(PrefKeys::shopQr(kShop), u"https://shop.example/join"_s));
    const PrintBillModel bill(goodsSaleBill());
    // The positive check comes first: it shows that this bill prints an image when a code is
    // cached. Only then does a missing band after switching off mean that the QR was left out.
    EXPECT_TRUE(PrintManager::instance().buildReceiptData(ReceiptMode::goodsSale, bill).contains(kImageBand));

    PrintConfig::instance().setIsQR(false);
    EXPECT_EQ(PrintManager::instance().currentOptions().shopQr, std::nullopt);
    const QByteArray off = PrintManager::instance().buildReceiptData(ReceiptMode::goodsSale, bill);
    EXPECT_FALSE(off.contains(kImageBand));
    EXPECT_EQ(off, buildReceipt(ReceiptMode::goodsSale, bill, PrintManager::instance().currentOptions()));
}

// ---- shop QR cache

TEST_F(PrintEntryTest, PagesAppearingTogetherShareOneRequest)
{
    answerQr(Json(u"https://shop.example/join"_s));
    // Both refreshes are started before either is awaited, so the second begins while the first is
    // still waiting for its answer. Awaiting the first before starting the second would test the
    // day mark instead of the sharing.
    auto first = ShopQrCache::refreshIfNeeded();
    auto second = ShopQrCache::refreshIfNeeded();
    awaitTask(std::move(first));
    awaitTask(std::move(second));

    const auto requests = server.requestsFor(ShopQrCache::kInterfaceCode);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().param(u"ShopID"_s), kShop);
    EXPECT_EQ(storedDate(kShop), std::optional<QString>(u"2026-03-05"_s));
    EXPECT_EQ(storedQr(kShop), std::optional<QString>(u"https://shop.example/join"_s));
    EXPECT_EQ(ShopQrCache::qrFor(kShop), std::optional<QString>(u"https://shop.example/join"_s));

    // Marked for today: no second request until the next day.
    awaitTask(ShopQrCache::refreshIfNeeded());
    EXPECT_EQ(server.requestsFor(ShopQrCache::kInterfaceCode).size(), 1);
    // The stored day now differs from the current one, which makes the refresh due again although
    // a code is already cached.
    today = today.addDays(1);
    awaitTask(ShopQrCache::refreshIfNeeded());
    EXPECT_EQ(server.requestsFor(ShopQrCache::kInterfaceCode).size(), 2);
    EXPECT_EQ(storedDate(kShop), std::optional<QString>(u"2026-03-06"_s));
}

TEST_F(PrintEntryTest, AnswerWithoutACodeRemovesTheQrButMarksTheDay)
{
    const struct
    {
        const char* what;
        std::optional<Json> barCode;
    } cases[] = {{"absent", std::nullopt}, {"null", Json()}};
    for (const auto& c : cases) {
        awaitTask(Prefs::setString(PrefKeys::shopQr(kShop), u"old"_s));
        // The previous round marked today as done. Unless the mark is removed, the next refresh
        // would send no request and the old code set above would stay.
        awaitTask(Prefs::remove(PrefKeys::shopQrDate(kShop)));
        const std::optional<Json> barCode = c.barCode;
        server.on(ShopQrCache::kInterfaceCode, [barCode](const LoopbackRequest&) {
            JsonMap data;
            if (barCode)
                data.insert(u"BarCode"_s, *barCode);
            return LoopbackReply::ok(data);
        });
        awaitTask(ShopQrCache::refreshIfNeeded());
        EXPECT_FALSE(Prefs::containsKey(PrefKeys::shopQr(kShop))) << c.what;
        EXPECT_EQ(storedDate(kShop), std::optional<QString>(u"2026-03-05"_s)) << c.what;
        EXPECT_EQ(ShopQrCache::qrFor(kShop), std::nullopt) << c.what;
    }
}

TEST_F(PrintEntryTest, FailedRefreshChangesNothingShowsNothingAndLogsOneLine)
{
    awaitTask(Prefs::setString(PrefKeys::shopQr(kShop), u"old"_s));
    // An earlier day than the fixture's, so a refresh is due. It also differs from the day a
    // success would write, which lets the test see that the failure left the mark alone.
    awaitTask(Prefs::setString(PrefKeys::shopQrDate(kShop), u"2026-03-04"_s));
    answerQr(Json(u"new"_s));
    // The single refusal is used up before the standing answer set above. The first refresh
    // therefore fails and the second gets the new code, with no change to the server in between.
    server.once(ShopQrCache::kInterfaceCode, LoopbackReply::fail(u"网络繁忙\n请稍后再试"_s));
    const QStringList shownBefore = Hud::history();
    {
        // The capture covers just the refresh, so the single line counted below comes from it and
        // not from the checks that follow.
        ConsoleCapture capture;
        awaitTask(ShopQrCache::refreshIfNeeded());
    }
    EXPECT_EQ(storedQr(kShop), std::optional<QString>(u"old"_s));
    EXPECT_EQ(storedDate(kShop), std::optional<QString>(u"2026-03-04"_s));
    EXPECT_EQ(Hud::history(), shownBefore);
    // The refusal text has two lines. Both parts must be present in one logged line without a line
    // break, so the message has to be folded and not cut at the break.
    ASSERT_EQ(ConsoleCapture::lines.size(), 1) << ConsoleCapture::lines.join(u'\n').toStdString();
    EXPECT_TRUE(ConsoleCapture::lines.first().contains(u"网络繁忙"_s));
    EXPECT_TRUE(ConsoleCapture::lines.first().contains(u"请稍后再试"_s));
    EXPECT_FALSE(ConsoleCapture::lines.first().contains(u'\n'));

    // Nothing was marked, so the next appearance asks again, and this time it works.
    awaitTask(ShopQrCache::refreshIfNeeded());
    EXPECT_EQ(server.requestsFor(ShopQrCache::kInterfaceCode).size(), 2);
    EXPECT_EQ(storedQr(kShop), std::optional<QString>(u"new"_s));
    EXPECT_EQ(storedDate(kShop), std::optional<QString>(u"2026-03-05"_s));
}

TEST_F(PrintEntryTest, EachShopKeepsItsOwnPairOfKeys)
{
    server.on(ShopQrCache::kInterfaceCode, [](const LoopbackRequest& r) {
        JsonMap data;
        // The answer repeats the shop id it was asked for, so a value stored under the wrong shop
        // can be recognised: shop 900101 must read back qr-900101.
        data.insert(u"BarCode"_s, u"qr-"_s + r.param(u"ShopID"_s));
        return LoopbackReply::ok(data);
    });
    awaitTask(ShopQrCache::refreshIfNeeded());
    signIn(kOtherShop);
    awaitTask(ShopQrCache::refreshIfNeeded());
    EXPECT_EQ(server.requestsFor(ShopQrCache::kInterfaceCode).size(), 2);
    EXPECT_EQ(ShopQrCache::qrFor(kShop), std::optional<QString>(u"qr-900101"_s));
    EXPECT_EQ(ShopQrCache::qrFor(kOtherShop), std::optional<QString>(u"qr-900102"_s));
    EXPECT_EQ(storedDate(kOtherShop), storedDate(kShop));
}

TEST_F(PrintEntryTest, EmptyOrNumericCodesReadAsStored)
{
    const struct
    {
        Json barCode;
        std::optional<QString> qr;
    } cases[] = {{Json(u""_s), std::nullopt}, {Json(qint64(12345)), u"12345"_s}, {Json(u"abc"_s), u"abc"_s}};
    for (const auto& c : cases) {
        // The day mark has to go before each case, or only the first code would be fetched. An
        // empty code then reads as no QR, while the number 12345 reads as its digits.
        awaitTask(Prefs::remove(PrefKeys::shopQrDate(kShop)));
        answerQr(c.barCode);
        awaitTask(ShopQrCache::refreshIfNeeded());
        EXPECT_EQ(ShopQrCache::qrFor(kShop), c.qr) << c.barCode.encodeText().toStdString();
    }
}

// ---- goods labels

TEST_F(PrintEntryDispatchTest, LabelsByStockSendOneStreamOfTheItemsWithStock)
{
    LoopbackPrinter labelPrinter, receiptPrinter;
    savePrinter(PrinterRole::label, labelPrinter);
    savePrinter(PrinterRole::receipt, receiptPrinter);
    const auto item = [](const char* code, Json stock) {
        JsonMap m;
        m.insert(u"NAME"_s, u"货品"_s + QString::fromLatin1(code));
        m.insert(u"PRICE"_s, 9.9);
        m.insert(u"CODE"_s, QString::fromLatin1(code));
        m.insert(u"STOCKQTY"_s, stock);
        return GoodsModel(m);
    };
    // With printing by stock switched on, the stock decides the copies and the 5 passed below is
    // not used. A stock of 3 gives 3 labels, 0 drops the item, and 2.7 is cut to 2 and not rounded
    // to 3.
    const QList<GoodsModel> goods{item("A1", Json(qint64(3))), item("B2", Json(qint64(0))), item("C3", Json(2.7))};

    EXPECT_EQ(awaitTask(TagPrintManager::instance().printTagWithArrayResult(goods, 5, true)),
              PrintDispatchResult::sent);
    // The default profile and zh apply because SetUp has reset the print settings. The items keep
    // their list order, with the skipped one leaving no trace between them.
    const QByteArray expected =
        buildGoodsLabel(goods[0], u"zh"_s, LabelProfile{}, 3) + buildGoodsLabel(goods[2], u"zh"_s, LabelProfile{}, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received(labelPrinter).size() >= expected.size(); }, 5000));
    const QByteArray sent = received(labelPrinter);
    EXPECT_EQ(sent, expected);
    // Copies are a number in the command and not repeated labels, so five labels from two items
    // need just two PRINT commands.
    EXPECT_EQ(sent.count("PRINT "), 2);
    EXPECT_LT(sent.indexOf("PRINT 3\n"), sent.indexOf("PRINT 2\n"));
    EXPECT_FALSE(sent.contains("B2"));
    EXPECT_TRUE(receiptPrinter.jobs.isEmpty());
}

TEST_F(PrintEntryDispatchTest, LabelsFollowTheConfiguredStockAndLanguage)
{
    LoopbackPrinter printer;
    savePrinter(PrinterRole::label, printer);
    PrintConfig::instance().setLabelWidthMm(30);
    PrintConfig::instance().setLabelHeightMm(20);
    // The labels follow the receipt language as well; there is no separate label language set
    // here.
    PrintConfig::instance().setReceiptLanguage(u"en"_s);
    JsonMap m;
    m.insert(u"NAME"_s, u"Tea"_s);
    m.insert(u"PRICE"_s, 3);
    m.insert(u"CODE"_s, u"42"_s);
    const QList<GoodsModel> goods{GoodsModel(m)};

    // With the stock switch off, the count of 2 applies to the item, which carries no STOCKQTY at
    // all.
    EXPECT_EQ(awaitTask(TagPrintManager::instance().printTagWithArrayResult(goods, 2, false)),
              PrintDispatchResult::sent);
    const QByteArray expected = buildGoodsLabel(goods[0], u"en"_s, LabelProfile{30, 20, 3, 8}, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received(printer).size() >= expected.size(); }, 5000));
    EXPECT_EQ(received(printer), expected);
    EXPECT_TRUE(expected.startsWith("SIZE 30 mm, 20 mm\n"));
}

TEST_F(PrintEntryDispatchTest, NoLabelAtAllIsCancelledAndSendsNothing)
{
    LoopbackPrinter printer;
    savePrinter(PrinterRole::label, printer);
    JsonMap none;
    none.insert(u"NAME"_s, u"无库存"_s);
    none.insert(u"STOCKQTY"_s, qint64(0));
    JsonMap negative;
    negative.insert(u"NAME"_s, u"负库存"_s);
    negative.insert(u"STOCKQTY"_s, -4.5);
    // Three ways lead to no label: stock of zero or below, a requested count of 0, and an empty
    // list. Each ends as cancelled before a connection is made and without a notice, so a caller
    // that wants to tell the user has to look at the result.
    const QList<GoodsModel> goods{GoodsModel(none), GoodsModel(negative)};
    const QStringList shownBefore = Hud::history();

    EXPECT_EQ(awaitTask(TagPrintManager::instance().printTagWithArrayResult(goods, 5, true)),
              PrintDispatchResult::cancelled);
    EXPECT_EQ(awaitTask(TagPrintManager::instance().printTagWithArrayResult(goods, 0, false)),
              PrintDispatchResult::cancelled);
    EXPECT_EQ(awaitTask(TagPrintManager::instance().printTagWithArrayResult({}, 3, false)),
              PrintDispatchResult::cancelled);
    EXPECT_EQ(Hud::history(), shownBefore);
    EXPECT_EQ(PrinterBluetooth::instance().label().currentId(), std::nullopt);
    EXPECT_TRUE(printer.jobs.isEmpty());
}

} // namespace
