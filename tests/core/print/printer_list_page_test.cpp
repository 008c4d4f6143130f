// The printer list page: the source it opens on, the network address entry, the connection's
// messages, the rows of each source, the Print action and the open-page registry, over the hub
// with a scripted BLE plugin, a spooler fake and transports the test holds.

#include "core/print/bluetooth_printer_list_page.h"

#include "core/print/printer_bluetooth.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/text/ui_text.h"
#include "print_test_support.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A link whose prepare waits until the test lets it go; it never comes back on its own.
class HeldPrepareTransport : public PrintTransport
{
public:
    // The test shares both pointers: the gate it will open, and a counter raised here and lowered
    // in the destructor, so the test can see when the link has really been destroyed.
    HeldPrepareTransport(std::shared_ptr<Latch> gate, std::shared_ptr<int> live)
        : gate_(std::move(gate)), live_(std::move(live))
    {
        ++*live_;
    }
    ~HeldPrepareTransport() override { --*live_; }
    PrintTransportKind kind() const override { return PrintTransportKind::tcp; }
    bool isReady() const override { return ready_; }
    // The coroutine suspends on the gate, so isReady() stays false until the test releases it. The
    // body writes ready_ after the wait, so the transport has to outlive its own prepare.
    QCoro::Task<void> prepare(IsCurrent) override
    {
        // A local copy lives in the coroutine frame and keeps the latch alive for the whole wait,
        // independent of the member.
        const std::shared_ptr<Latch> gate = gate_;
        co_await gate->wait();
        ready_ = true;
    }
    QCoro::Task<void> write(QByteArray) override { co_return; }

private:
    std::shared_ptr<Latch> gate_;
    std::shared_ptr<int> live_;
    bool ready_ = false;
};

// A spooler whose printer lists the test hands out one by one, each held until released.
class HeldListSpooler : public FakeSpooler
{
public:
    // Answers go by call order: the first call gets entry 0, the second entry 1. A call past the
    // end gets an empty list, because value() returns a default for an index out of range.
    QList<QStringList> answers;
    // Grows by one with each call and is not lowered when a call returns, so it also gives the
    // next call its index.
    int held = 0; // lists being asked for now
    // Works as a ticket counter: the call with index i may go on once this is greater than i.
    int released = 0;
    int returned = 0; // lists handed back to their callers

    // Blocks the calling thread until its turn is released. With two calls waiting as 0 and 1, the
    // first releaseOne() makes released 1, which frees call 0 (1 > 0) but not call 1 (1 > 1 is
    // false); the second release frees call 1.
    std::optional<QStringList> enumPrinters() override
    {
        std::unique_lock lock(m);
        const int index = held++;
        // Wakes waitAsked(). Held calls and the test wait on the same condition variable, so all
        // waiters are woken and each checks its own condition again.
        cv.notify_all();
        cv.wait(lock, [&] { return released > index; });
        // Counted under the lock before the function returns, so a test that sees the new count
        // still has to let the caller receive and handle the list.
        ++returned;
        return answers.value(index);
    }
    int returnedCount()
    {
        std::lock_guard lock(m);
        return returned;
    }
    // Blocks the test thread without running events and has no time limit, so the load must
    // already have been started, and on another thread, before this is called.
    void waitAsked(int n)
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return held >= n; });
    }
    void releaseOne()
    {
        std::lock_guard lock(m);
        ++released;
        cv.notify_all();
    }
};

// Shared ground for the page tests: a window with a navigator, a hub made of fakes, and helpers
// that find widgets by object name. The helpers look only at what is visible within the page,
// because widgets of a source not in view can still be among its children.
class PrinterPageTest : public PrefsFixture
{
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        // The announcement history is static and outlives a test. Some tests ask whether it
        // contains a text, so an entry left by an earlier test would let them pass wrongly.
        Announcer::clearHistory();
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"HomePage"_s);
        resetHub(std::make_shared<FakeSpooler>());
    }
    void TearDown() override
    {
        // The window and the pages still on it go before the prefs fixture is torn down beneath
        // them.
        nav.reset();
        Hud::dismiss();
        PrefsFixture::TearDown();
    }

    // Builds the hub anew around a fresh BLE plugin, so scan and connect counts start again. A
    // test that wants its own spooler calls this before open(), and changes the plugin only
    // afterwards, since the previous plugin is replaced here.
    void resetHub(std::shared_ptr<Spooler> spooler)
    {
        plugin = std::make_shared<ScriptedBlePlugin>();
        // The clock and the transport factory are callbacks into the fixture, so what a test sets
        // in clockMicros, held or holdWrites is read when the hub calls them, not now.
        PrinterBluetooth::resetForTests({plugin, std::move(spooler), [this] { return clockMicros; },
                                         [this](const PrinterEndpoint& e) { return makeTransport(e); }});
    }

    // The hub's transport factory. Each request is recorded in made; an endpoint whose device id
    // is in held gets a link that waits in prepare, and others get a scripted one. Held links are
    // not added to transports, so indexes there count scripted links only.
    std::unique_ptr<PrintTransport> makeTransport(const PrinterEndpoint& e)
    {
        made << e;
        if (held.contains(e.deviceId))
            return std::make_unique<HeldPrepareTransport>(held.value(e.deviceId), heldLive);
        auto t = std::make_unique<ScriptedTransport>(e.kind);
        // Copied once when the link is made, so a test must set holdWrites before it connects;
        // changing it later does not affect an existing link.
        t->holdWrites = holdWrites;
        // A plain pointer for looking in from the test; ownership goes to the caller with the
        // return value.
        transports << t.get();
        return t;
    }

    PrinterConnection& receipt() { return PrinterBluetooth::instance().receipt(); }

    // Pushes a page for the role and returns it once pending events have run. Passing data gives
    // the page bytes to print; leaving it out opens it without a Print action. Prefs, language,
    // text size and window size that should shape the opening page have to be set before this
    // call.
    BluetoothPrinterListPage* open(std::optional<QByteArray> data = std::nullopt,
                                   PrinterRole role = PrinterRole::receipt)
    {
        AppPage* page = nullptr;
        if (role == PrinterRole::receipt)
            page = new ShowPrinterPage(std::move(data));
        else
            page = new ShowTagPrinterPage(std::move(data));
        // The task completes when the page closes and carries its result. Opening another page
        // overwrites it, so a test that still needs the earlier task must move it out first.
        result = std::make_unique<QCoro::Task<PageResultValue>>(AppNavigator::pushAdaptive(page, PresentKind::dialog));
        NavHarness::settle();
        return qobject_cast<BluetoothPrinterListPage*>(page);
    }

    static SegmentedControl* sources(QWidget* page) { return page->findChild<SegmentedControl*>(u"print-sources"_s); }
    static AppTextField* address(QWidget* page) { return page->findChild<AppTextField*>(u"print-network-address"_s); }
    static QPushButton* connectButton(QWidget* page)
    {
        return page->findChild<QPushButton*>(u"print-network-connect"_s);
    }
    // Several widgets can share a name, so this takes the first one not hidden within the page.
    // Null means absent or hidden, and the tests use it for both.
    static QWidget* visible(QWidget* page, const QString& name)
    {
        for (QWidget* w : page->findChildren<QWidget*>(name))
            if (w->isVisibleTo(page))
                return w;
        return nullptr;
    }
    // A page can contain more than one scaffold, so the title is read from the first visible one;
    // with none visible the result is an empty string.
    static QString title(QWidget* page)
    {
        for (NavScaffold* s : page->findChildren<NavScaffold*>())
            if (s->isVisibleTo(page))
                return s->bar()->titleLabel()->text();
        return {};
    }
    // The rows on screen, top to bottom, as a screen reader hears them.
    static QStringList rows(QWidget* page)
    {
        QList<QAbstractButton*> shown;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>(u"printer-row"_s))
            if (b->isVisibleTo(page))
                shown << b;
        // findChildren() follows the object tree, not the layout, so the rows are sorted by
        // position. y() is relative to the parent, which makes this valid for rows that share one
        // parent.
        std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) { return a->y() < b->y(); });
        QStringList out;
        for (QAbstractButton* b : shown)
            out << b->accessibleName();
        return out;
    }
    // Matches by the start of the spoken name, so the caller need not know the signal or
    // connection part. The prefix must be unique among visible rows: one ending in P1 would also
    // match P10.
    static QAbstractButton* row(QWidget* page, const QString& spokenStart)
    {
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>(u"printer-row"_s))
            if (b->isVisibleTo(page) && b->accessibleName().startsWith(spokenStart))
                return b;
        return nullptr;
    }
    // Clicks a segment as a user would, then lets the page react. Segment 0 is Bluetooth, 1 is USB
    // and 2 is network.
    static void choose(QWidget* page, int segment)
    {
        QTest::mouseClick(sources(page)->segment(segment), Qt::LeftButton);
        NavHarness::settle();
    }
    // With an empty history the index is -1, for which value() returns an empty string where
    // last() would assert.
    static QString lastMessage() { return Hud::history().value(Hud::history().size() - 1); }
    // Connects through the hub, not through the page, using the name as the device id too. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void connectUsb(const QString& name)
    {
        ASSERT_TRUE(awaitTask(receipt().connectEndpoint({PrintTransportKind::usb, name, name})));
        NavHarness::settle();
    }
    QString topName() const { return nav->navigator->top()->name(); }

    std::unique_ptr<NavHarness> nav;
    std::shared_ptr<ScriptedBlePlugin> plugin;
    // The time the hub's clock callback reports. No test here moves it, so it stands at zero.
    qint64 clockMicros = 0;
    // Endpoints in the order links were requested; its size shows whether an action started a
    // connect at all.
    QList<PrinterEndpoint> made;
    QList<ScriptedTransport*> transports;
    // Keyed by the device id the factory receives, so a network printer must be entered in its
    // normalised form, with the port.
    QHash<QString, std::shared_ptr<Latch>> held;
    std::shared_ptr<int> heldLive = std::make_shared<int>(0); // held links not yet released
    bool holdWrites = false;
    std::unique_ptr<QCoro::Task<PageResultValue>> result;
};

// The saved printer's kind picks the source; without one, the source chosen last time does.
TEST_F(PrinterPageTest, OpensOnTheSavedPrintersSourceElseTheLastChosen)
{
    struct Case
    {
        const char* name;
        std::optional<PrinterEndpoint> saved;
        std::optional<PrintTransportKind> last;
        int segment;
    };
    // The two saved cases also carry a different last source, TCP, so segment 1 or 0 can only come
    // from the saved printer and not from the fallback.
    const Case cases[] = {
        {"nothing", std::nullopt, std::nullopt, 0},
        {"last usb", std::nullopt, PrintTransportKind::usb, 1},
        {"last tcp", std::nullopt, PrintTransportKind::tcp, 2},
        {"saved usb", PrinterEndpoint{PrintTransportKind::usb, u"POS-80"_s, u"POS-80"_s}, PrintTransportKind::tcp, 1},
        {"saved ble over last tcp", PrinterEndpoint{PrintTransportKind::ble, u"AA:01"_s, u"P1"_s},
         PrintTransportKind::tcp, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prefs carry over from one case to the next, so the saved printer and the last source are
        // both wiped before the case writes its own.
        awaitTask(PrinterRole(PrinterRole::receipt).clearSaved());
        if (c.saved)
            awaitTask(PrinterRole(PrinterRole::receipt).saveEndpoint(*c.saved));
        awaitTask(Prefs::remove(PrinterRole(PrinterRole::receipt).sourceKey()));
        if (c.last)
            awaitTask(PrinterRole(PrinterRole::receipt).rememberSource(*c.last));
        BluetoothPrinterListPage* page = open();
        EXPECT_EQ(sources(page)->selected(), c.segment);
        // The address entry belongs to the network source alone, so it must be visible for segment
        // 2 and hidden for the other two.
        EXPECT_EQ(visible(page, u"print-network-entry"_s) != nullptr, c.segment == 2);
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(PrinterPageTest, SavedNetworkPrinterShowsItsAddressAndRow)
{
    // Saved but not connected: the page has to fill in the field and the row from prefs alone,
    // without a link being made first.
    awaitTask(PrinterRole(PrinterRole::receipt).saveEndpoint({PrintTransportKind::tcp, u"10.0.0.7:9100"_s, QString()}));
    BluetoothPrinterListPage* page = open();
    EXPECT_EQ(sources(page)->selected(), 2);
    EXPECT_EQ(address(page)->text(), u"10.0.0.7:9100"_s);
    EXPECT_EQ(title(page), u"网络打印机"_s);
    EXPECT_EQ(rows(page), QStringList{u"10.0.0.7:9100，未连接"_s}) << "an empty saved name shows the address";
}

// The typed address is normalised into the field and connected as a network endpoint; the
// progress bar and the disabled button last exactly as long as the connect.
TEST_F(PrinterPageTest, TypedAddressConnectsAsTheNormalisedEndpoint)
{
    auto gate = std::make_shared<Latch>();
    held.insert(u"192.168.1.50:9100"_s, gate);
    awaitTask(PrinterRole(PrinterRole::receipt).rememberSource(PrintTransportKind::tcp));
    BluetoothPrinterListPage* page = open();
    QTest::keyClicks(address(page)->lineEdit(), u"192.168.1.50"_s);
    QTest::mouseClick(connectButton(page), Qt::LeftButton);

    EXPECT_EQ(address(page)->text(), u"192.168.1.50:9100"_s);
    // ASSERT, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0], (PrinterEndpoint{PrintTransportKind::tcp, u"192.168.1.50:9100"_s, u"192.168.1.50:9100"_s}));
    EXPECT_NE(visible(page, u"print-network-progress"_s), nullptr);
    EXPECT_FALSE(connectButton(page)->isEnabled());
    // The disabled button swallows this click, so the number of links made must stay at one.
    QTest::mouseClick(connectButton(page), Qt::LeftButton);
    EXPECT_EQ(made.size(), 1) << "no second connect while one runs";

    gate->release();
    // The button coming back marks the end of the connect; the message, title and row are checked
    // only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectButton(page)->isEnabled(); }, 5000));
    NavHarness::settle();
    EXPECT_EQ(visible(page, u"print-network-progress"_s), nullptr);
    EXPECT_EQ(lastMessage(), u"连接成功！"_s);
    EXPECT_EQ(title(page), u"已连接-192.168.1.50:9100"_s);
    EXPECT_EQ(rows(page), QStringList{u"192.168.1.50:9100，已连接"_s}) << "the saved printer's row appears";
}

// A printer chosen on the page gets ten seconds to answer, twice what a silent reconnect gets.
TEST_F(PrinterPageTest, NetworkConnectGetsTenSeconds)
{
    auto gate = std::make_shared<Latch>(); // released only after the checks
    held.insert(u"192.168.1.60:9100"_s, gate);
    awaitTask(PrinterRole(PrinterRole::receipt).rememberSource(PrintTransportKind::tcp));
    BluetoothPrinterListPage* page = open();
    // Sets the text directly; typing key by key is covered by the test above.
    address(page)->setText(u"192.168.1.60"_s);
    QElapsedTimer elapsed;
    elapsed.start();
    QTest::mouseClick(connectButton(page), Qt::LeftButton);
    const QString failed = u"无法连接网络打印机，请检查地址、端口和网络"_s;
    // The wait allows 20 seconds, more than the 15 checked below, so a message that comes too late
    // fails on its measured time and not merely as missing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(failed); }, 20000));
    // A little under ten seconds to allow for timer tolerance, yet far above the five that a
    // silent reconnect gets, so using the wrong limit would show here.
    EXPECT_GE(elapsed.elapsed(), 9500);
    EXPECT_LT(elapsed.elapsed(), 15000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return connectButton(page)->isEnabled(); }, 5000));
    // The abandoned link still ends once its printer answers late: nothing is left waiting on it.
    gate->release();
    // The counter falls to zero only in the held link's destructor, so this proves that the link
    // was destroyed and not just forgotten.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *heldLive == 0; }, 5000));
}

TEST_F(PrinterPageTest, InvalidAddressIsRefusedInEachLanguage)
{
    awaitTask(PrinterRole(PrinterRole::receipt).rememberSource(PrintTransportKind::tcp));
    BluetoothPrinterListPage* page = open();
    struct Case
    {
        S::Kind language;
        QString typed;
        QString message;
    };
    // Three different reasons to refuse: a port above the highest possible 65535, a text with a
    // space in it, and an empty field.
    const Case cases[] = {
        {S::Kind::Zh, u"192.168.1.50:70000"_s, u"请输入有效的打印机地址，例如 192.168.1.50 或 192.168.1.50:9100"_s},
        {S::Kind::ZhHant, u"printer one"_s, u"請輸入有效的印表機位址，例如 192.168.1.50 或 192.168.1.50:9100"_s},
        {S::Kind::En, QString(), u"Enter a valid printer address, for example 192.168.1.50 or 192.168.1.50:9100"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The page stays open across the cases, so the message has to be looked up in the language
        // current at the click, not the one in which the page was built.
        LanguageScope language(c.language);
        address(page)->setText(c.typed);
        QTest::mouseClick(connectButton(page), Qt::LeftButton);
        EXPECT_EQ(lastMessage(), c.message);
        EXPECT_EQ(address(page)->text(), c.typed) << "a refused address stays as typed";
    }
    // A refusal must come before any effect: no link was requested and no printer was saved.
    EXPECT_TRUE(made.isEmpty());
    EXPECT_FALSE(PrinterRole(PrinterRole::receipt).savedEndpoint().has_value());
}

// Sends the connection's signal by hand, so the messages are checked without any real connect. The
// message is read right after the emit, so the page has to handle the event directly.
TEST_F(PrinterPageTest, EachConnectionEventShowsItsMessage)
{
    BluetoothPrinterListPage* page = open();
    ASSERT_NE(page, nullptr);
    struct Case
    {
        PrinterConnectionEvent event;
        QString zh, zhHant, en;
    };
    // A failed connect carries its transport kind, and the kind selects the text: network and USB
    // failures say what to check, while Bluetooth has only the general message.
    const Case cases[] = {
        {PrinterConnected{}, u"连接成功！"_s, u"連線成功！"_s, u"Connection successful!"_s},
        {PrinterConnectFailed{PrintTransportKind::tcp}, u"无法连接网络打印机，请检查地址、端口和网络"_s,
         u"無法連線至網路印表機，請檢查位址、連接埠與網路"_s,
         u"Cannot reach the network printer. Check the address, port and network"_s},
        {PrinterConnectFailed{PrintTransportKind::usb}, u"未找到该打印机，请确认已连接并安装驱动"_s,
         u"找不到此印表機，請確認已連接並安裝驅動程式"_s,
         u"Printer not found. Make sure it is connected and its driver is installed"_s},
        {PrinterConnectFailed{PrintTransportKind::ble}, u"连接失败"_s, u"連線失敗"_s, u"Connection failed"_s},
    };
    for (const Case& c : cases) {
        for (const auto& [kind, expected] :
             {std::pair{S::Kind::Zh, c.zh}, std::pair{S::Kind::ZhHant, c.zhHant}, std::pair{S::Kind::En, c.en}}) {
            LanguageScope language(kind);
            emit receipt().events(c.event);
            EXPECT_EQ(lastMessage(), expected);
        }
    }
    // The history's length is compared, not its last entry, because a repeated message would leave
    // the last entry looking the same.
    const qsizetype before = Hud::history().size();
    emit receipt().events(PrinterDisconnected{});
    // The open page belongs to the receipt role, so an event that would show a success message
    // there must pass unnoticed when it comes from the label role.
    emit PrinterBluetooth::instance().label().events(PrinterConnected{});
    EXPECT_EQ(Hud::history().size(), before) << "a disconnection, and the other role's events, show nothing";
}

// Needs no fixture, as the level is a static function of the RSSI and the current language.
TEST(PrinterSignalLevel, BoundariesOfTheThreeLevels)
{
    struct Case
    {
        int rssi;
        QString zh, en;
    };
    // Values sit on both sides of each limit: -60 is still strong and -61 medium, -80 is still
    // medium and -81 weak.
    for (const Case& c : {Case{-40, u"信号强"_s, u"Strong signal"_s}, Case{-60, u"信号强"_s, u"Strong signal"_s},
                          Case{-61, u"信号中"_s, u"Medium signal"_s}, Case{-80, u"信号中"_s, u"Medium signal"_s},
                          Case{-81, u"信号弱"_s, u"Weak signal"_s}, Case{-100, u"信号弱"_s, u"Weak signal"_s}}) {
        SCOPED_TRACE(c.rssi);
        EXPECT_EQ(BluetoothPrinterListPage::signalLevel(c.rssi), c.zh);
        // Made after the Chinese check and gone at the end of the pass, so the next value starts
        // in Chinese again.
        LanguageScope english(S::Kind::En);
        EXPECT_EQ(BluetoothPrinterListPage::signalLevel(c.rssi), c.en);
    }
    LanguageScope traditional(S::Kind::ZhHant);
    EXPECT_EQ(BluetoothPrinterListPage::signalLevel(-70), u"訊號中"_s);
}

// Scan hits become rows in their order, each heard as one sentence; a tap connects the printer
// and its row then reads connected, with the title naming it.
TEST_F(PrinterPageTest, ScanHitsBecomeRowsAndATapConnects)
{
    BluetoothPrinterListPage* page = open();
    // The progress bar shows that the scan is running; only then does the plugin report its hits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(page, u"print-progress"_s) != nullptr; }, 5000));
    EXPECT_TRUE(Announcer::history().contains(u"正在扫描打印机"_s));
    plugin->hit(u"AA:01"_s, u"P1"_s, -60);
    plugin->hit(u"AA:02"_s, u"P2"_s, -81);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(page).size() == 2; }, 5000));
    EXPECT_EQ(rows(page),
              (QStringList{u"打印机 P1，信号强，强度:-60，未连接"_s, u"打印机 P2，信号弱，强度:-81，未连接"_s}));
    EXPECT_EQ(title(page), u"蓝牙列表"_s);

    QTest::mouseClick(row(page, u"打印机 P2"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return receipt().isReady(); }, 5000));
    NavHarness::settle();
    // Only the tapped printer may be connected; a connect to P1 as well would appear in this list.
    EXPECT_EQ(plugin->connects, QStringList{u"AA:02"_s});
    // Still at index 1: connecting changes the row's state but must not move it in the list.
    EXPECT_EQ(rows(page)[1], u"打印机 P2，信号弱，强度:-81，已连接"_s);
    EXPECT_TRUE(row(page, u"打印机 P2"_s)->isChecked());
    EXPECT_FALSE(row(page, u"打印机 P1"_s)->isChecked());
    EXPECT_EQ(title(page), u"已连接-P2"_s);
}

// Rows arrive after the rest of the page was made; Tab still goes from the switch to them in
// order, and Enter on one connects it, keeping the focus through the redraw.
TEST_F(PrinterPageTest, KeyboardReachesTheRowsInOrderAndEnterConnects)
{
    // Without an active window Qt reports no focus widget, and every focus check below would fail.
    nav->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
    BluetoothPrinterListPage* page = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(page, u"print-progress"_s) != nullptr; }, 5000));
    plugin->hit(u"AA:01"_s, u"P1"_s, -50);
    plugin->hit(u"AA:02"_s, u"P2"_s, -50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(page).size() == 2; }, 5000));
    // Focus starts on the last segment, so a single Tab leaves the switch. Focusing a segment does
    // not choose it, and the Bluetooth rows stay in view.
    sources(page)->segment(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row(page, u"打印机 P1"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Kept as a pointer so that the check after the connect proves the same widget survived, not
    // that an equal row took its place.
    QAbstractButton* second = row(page, u"打印机 P2"_s);
    ASSERT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return receipt().isReady(); }, 5000));
    NavHarness::settle();
    EXPECT_EQ(plugin->connects, QStringList{u"AA:02"_s});
    EXPECT_EQ(QApplication::focusWidget(), second) << "the redraw kept the focused row";
    EXPECT_TRUE(second->isChecked());
}

TEST_F(PrinterPageTest, RowsSpeakTheirLanguage)
{
    // Set before the page opens, so the rows, their names and their descriptions are all made in
    // English.
    LanguageScope language(S::Kind::En);
    BluetoothPrinterListPage* page = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(page, u"print-progress"_s) != nullptr; }, 5000));
    plugin->hit(u"AA:01"_s, u"P1"_s, -61);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(page).size() == 1; }, 5000));
    EXPECT_EQ(rows(page), QStringList{u"Printer P1, Medium signal, RSSI: -61, Not connected"_s});
    EXPECT_EQ(row(page, u"Printer P1"_s)->accessibleDescription(), u"Activate to connect to this printer."_s);
}

// With nothing connected the title names the list in view, in each language.
TEST_F(PrinterPageTest, TitleNamesTheSourceInView)
{
    struct Case
    {
        S::Kind language;
        QString bluetooth, usb, network;
    };
    const Case cases[] = {
        {S::Kind::Zh, u"蓝牙列表"_s, u"USB 打印机"_s, u"网络打印机"_s},
        {S::Kind::ZhHant, u"藍牙列表"_s, u"USB 印表機"_s, u"網路印表機"_s},
        {S::Kind::En, u"Bluetooth printers"_s, u"USB printers"_s, u"Network printer"_s},
    };
    for (const Case& c : cases) {
        LanguageScope language(c.language);
        BluetoothPrinterListPage* page = open();
        EXPECT_EQ(title(page), c.bluetooth);
        choose(page, 1);
        EXPECT_EQ(title(page), c.usb);
        choose(page, 2);
        EXPECT_EQ(title(page), c.network);
        // Going back to Bluetooth also matters for the next pass: choosing a source remembers it,
        // so ending on network would make the next language's page open there and fail its first
        // check.
        choose(page, 0);
        EXPECT_EQ(title(page), c.bluetooth);
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST_F(PrinterPageTest, TitleNamesThePrinterOnlyOnItsOwnSource)
{
    awaitTask(PrinterRole(PrinterRole::receipt).rememberSource(PrintTransportKind::usb));
    connectUsb(u"POS-80"_s);
    BluetoothPrinterListPage* page = open();
    EXPECT_EQ(title(page), u"已连接-POS-80"_s);
    // The USB list is loaded in the background, so the row can appear later than the title, which
    // depends only on the connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(page, u"POS-80"_s) != nullptr; }, 5000));
    EXPECT_TRUE(row(page, u"POS-80"_s)->isChecked());
    choose(page, 0);
    EXPECT_EQ(title(page), u"蓝牙列表"_s) << "a USB printer does not make the Bluetooth list connected";
    choose(page, 2);
    EXPECT_EQ(title(page), u"网络打印机"_s);
    // The page is already open; choosing a source renews the title, so the new language shows
    // without reopening.
    LanguageScope english(S::Kind::En);
    choose(page, 1);
    EXPECT_EQ(title(page), u"Connected: POS-80"_s);
}

TEST_F(PrinterPageTest, LeavingBluetoothStopsScanningAndComingBackStartsIt)
{
    BluetoothPrinterListPage* page = open();
    // The count tells one scan from several, so a scan started twice would be noticed as well as
    // one not started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plugin->startScans == 1; }, 5000));
    choose(page, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plugin->stopScans == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(page, u"POS-80"_s) != nullptr; }, 5000)) << "the spooler's printers";
    // Choosing a source stores it at once, even though no printer was connected on it.
    EXPECT_EQ(PrinterRole(PrinterRole::receipt).lastSource(), PrintTransportKind::usb);
    EXPECT_NE(visible(page, u"print-refresh"_s), nullptr);
    choose(page, 1);
    EXPECT_EQ(plugin->startScans, 1) << "the current source again does nothing";
    choose(page, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plugin->startScans == 2; }, 5000));
    EXPECT_EQ(visible(page, u"print-refresh"_s), nullptr);
    EXPECT_EQ(PrinterRole(PrinterRole::receipt).lastSource(), PrintTransportKind::ble);
}

TEST_F(PrinterPageTest, EmptyListsSayWhy)
{
    auto spooler = std::make_shared<FakeSpooler>();
    spooler->printers.clear();
    resetHub(spooler);
    // Set after resetHub(), which made the plugin this applies to, and before open(), which starts
    // the scan.
    plugin->status = BleAdapterStatus::poweredOff;
    BluetoothPrinterListPage* page = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible(page, u"print-empty"_s) != nullptr; }, 5000));
    EXPECT_EQ(qobject_cast<QLabel*>(visible(page, u"print-empty"_s))->text(), u"未发现打印机"_s);
    choose(page, 1);
    // Both sources use the same object name for their empty label, so being visible is not enough:
    // the wait goes on until the text is the USB one. The label may also be missing for a moment,
    // hence the null check.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* empty = qobject_cast<QLabel*>(visible(page, u"print-empty"_s));
            return empty && empty->text().startsWith(u"没有找到系统打印机"_s);
        },
        5000));
    EXPECT_TRUE(Announcer::history().contains(u"没有找到系统打印机。请连接 USB 打印机并安装驱动后，点击刷新。"_s));
}

// Two loads at once: the newer one's list stands even though the older one finishes last.
TEST_F(PrinterPageTest, LateWindowsPrinterLoadIsIgnored)
{
    auto spooler = std::make_shared<HeldListSpooler>();
    spooler->answers = {{u"Old-1"_s}, {u"New-1"_s}};
    resetHub(spooler);
    awaitTask(PrinterRole(PrinterRole::receipt).rememberSource(PrintTransportKind::usb));
    BluetoothPrinterListPage* page = open();
    // Makes sure the first load has taken index 0, and with it Old-1, before the refresh asks
    // again and gets New-1.
    spooler->waitAsked(1);
    EXPECT_NE(visible(page, u"print-progress"_s), nullptr);
    // Refresh has to stay usable while a load is running, otherwise the second load would not
    // start.
    QTest::mouseClick(visible(page, u"print-refresh"_s), Qt::LeftButton);
    spooler->waitAsked(2);
    spooler->releaseOne(); // the first load's list arrives only after the second's
    spooler->releaseOne();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spooler->returnedCount() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows(page).isEmpty(); }, 5000));
    // Both answers are back on the page's thread once the events they posted have run.
    NavHarness::settle();
    // The whole list is compared, so an old list that was added to the new one would fail as well
    // as one that replaced it.
    EXPECT_EQ(rows(page), QStringList{u"New-1，未连接"_s});
    EXPECT_EQ(visible(page, u"print-progress"_s), nullptr);
}

// A print service that does not answer: the list ends at its limit with the service's message
// in place of "no printers", and the page goes on working.
TEST_F(PrinterPageTest, AListThatNeverComesSaysThePrintServiceIsNotAnswering)
{
    auto spooler = std::make_shared<HeldListSpooler>();
    spooler->answers = {{u"Late-1"_s}, {u"POS-80"_s}};
    resetHub(spooler);
    // Shortens the limit so that the test does not sit through the normal one. It belongs to the
    // hub's spooler, so it is set after resetHub() and before the page starts loading.
    PrinterBluetooth::instance().spooler()->listLimit = std::chrono::milliseconds(150);
    awaitTask(PrinterRole(PrinterRole::receipt).rememberSource(PrintTransportKind::usb));
    BluetoothPrinterListPage* page = open();
    spooler->waitAsked(1);
    const QString notAnswering = Win32Spooler::notAnsweringMessage();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* empty = qobject_cast<QLabel*>(visible(page, u"print-empty"_s));
            return empty && empty->text() == notAnswering;
        },
        5000));
    EXPECT_EQ(visible(page, u"print-progress"_s), nullptr);
    EXPECT_EQ(lastMessage(), notAnswering);
    choose(page, 2);
    EXPECT_NE(visible(page, u"print-network-address"_s), nullptr);

    // The stuck call's list, arriving late, changes nothing; a new load asks again.
    spooler->releaseOne();
    // Gives the late answer time to reach the page, so that a wrong reaction to it would have
    // happened before the next load.
    spin(std::chrono::milliseconds(100));
    // The second load must succeed, and 150 ms could run out before the test has released it.
    PrinterBluetooth::instance().spooler()->listLimit = std::chrono::seconds(10);
    choose(page, 1);
    // This is call index 1, so its answer is POS-80. The earlier release only freed index 0, and
    // the call stays held until the next one.
    spooler->waitAsked(2);
    spooler->releaseOne();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows(page) == QStringList{u"POS-80，未连接"_s}; }, 5000));
}

TEST_F(PrinterPageTest, BytesHandedOverReplaceEarlierOnesAndWaitForPrint)
{
    BluetoothPrinterListPage* page = open();
    EXPECT_EQ(visible(page, u"print-action"_s), nullptr) << "no bytes, no Print action";
    // Returns false although a receipt page is open: pages are looked up by role, and bytes for
    // one role must not land on another's page.
    EXPECT_FALSE(BluetoothPrinterListPage::updateOpenPage(PrinterRole::label, "x")) << "no label page is open";

    ASSERT_TRUE(BluetoothPrinterListPage::updateOpenPage(PrinterRole::receipt, "first"));
    NavHarness::settle();
    EXPECT_NE(visible(page, u"print-action"_s), nullptr);
    EXPECT_EQ(lastMessage(), u"打印机正在准备中..."_s) << "the role's preparing notice";
    // Handed over before anything was printed, so these bytes take the place of the first ones;
    // they are not queued behind them.
    ASSERT_TRUE(BluetoothPrinterListPage::updateOpenPage(PrinterRole::receipt, "second"));

    connectUsb(u"POS-80"_s);
    ASSERT_EQ(transports.size(), 1);
    // Connecting while bytes are waiting must not send them, so the log may hold the prepare but
    // no start entry.
    EXPECT_FALSE(transports[0]->log.join(u' ').contains(u"start"_s)) << "nothing prints before Print";
    QTest::mouseClick(visible(page, u"print-action"_s), Qt::LeftButton);
    // The task completes only when the page closes, so this waits for the print to finish and
    // checks the result together.
    EXPECT_EQ(awaitTask(std::move(*result)), QVariant(true));
    // Comparing the full log shows that the link was prepared once, that only the second bytes
    // were sent, and that they were sent once.
    EXPECT_EQ(transports[0]->log, (QStringList{u"prepare"_s, u"start second"_s, u"end second"_s}));
}

// Print sends once however often it is tapped; while it runs, back navigation is refused; a
// failed send keeps the page with its bytes, a good one closes it with true.
TEST_F(PrinterPageTest, PrintSendsOnceAndClosesOnlyWhenSent)
{
    // Must come before connectUsb(), since a link copies the flag when it is made.
    holdWrites = true;
    connectUsb(u"POS-80"_s);
    BluetoothPrinterListPage* page = open("job");
    QWidget* print = visible(page, u"print-action"_s);
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);
    // The second click comes while the first write is still held; one held write afterwards shows
    // that it was ignored.
    QTest::mouseClick(print, Qt::LeftButton);
    NavHarness::settle();
    ASSERT_EQ(transports.size(), 1);
    EXPECT_EQ(transports[0]->heldWrites(), 1);
    // Escape and a pop from code are both tried, because either could close the page.
    QTest::keyClick(page, Qt::Key_Escape);
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_EQ(topName(), u"ShowPrinterPage"_s) << "no closing while printing";

    // Ends the held write with an error whose text has to reach the user as it is.
    transports[0]->releaseWrite(std::make_exception_ptr(PrintException(u"纸张用完"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(u"纸张用完"_s); }, 5000));
    NavHarness::settle();
    EXPECT_EQ(topName(), u"ShowPrinterPage"_s);
    // A pending result means the page did not close underneath, so its caller is still waiting.
    EXPECT_FALSE(result->isReady());

    connectUsb(u"POS-80"_s); // the failed write dropped the printer
    // The second connect made a new link, so the retry has to be watched on transports[1].
    ASSERT_EQ(transports.size(), 2);
    QTest::mouseClick(visible(page, u"print-action"_s), Qt::LeftButton);
    transports[1]->releaseWrite();
    EXPECT_EQ(awaitTask(std::move(*result)), QVariant(true));
    // The retry sends the same job without its being handed over again, which shows that the
    // failure did not discard the bytes.
    EXPECT_EQ(transports[1]->log, (QStringList{u"prepare"_s, u"start job"_s, u"end job"_s}));
}

TEST_F(PrinterPageTest, PrintBeforeTheprinterIsReadySaysSoAndKeepsTheBytes)
{
    BluetoothPrinterListPage* page = open("job");
    EXPECT_EQ(lastMessage(), u"打印机正在准备中..."_s);
    // Opening with bytes has already shown this notice in Chinese. Switching to English lets the
    // check below tell the message caused by the click from the earlier one.
    LanguageScope english(S::Kind::En);
    QTest::mouseClick(visible(page, u"print-action"_s), Qt::LeftButton);
    EXPECT_EQ(lastMessage(), u"Printer is preparing..."_s);
    EXPECT_EQ(topName(), u"ShowPrinterPage"_s);
}

// The registry holds the newest page of a role; an older page going leaves it, and a popped
// page stops counting at once, before it is gone.
TEST_F(PrinterPageTest, RegistryFollowsTheNewestPageOfARole)
{
    BluetoothPrinterListPage* first = open();
    // Taken while the first page is on top; once the second is pushed, top() returns the other
    // route.
    Route* firstRoute = nav->navigator->top();
    // open() is about to overwrite result, which would destroy the first page's task while that
    // page is still open.
    auto firstResult = std::move(result);
    BluetoothPrinterListPage* second = open();
    // Becomes null when the page is deleted, so the test can prove that the older page is really
    // gone before it asks the registry.
    QPointer<BluetoothPrinterListPage> gone = first;
    // Removes the older page from beneath the newer one. Its going must not clear an entry that by
    // now belongs to the second page.
    nav->navigator->removeRoute(firstRoute);
    NavHarness::settle();
    ASSERT_TRUE(gone.isNull());
    EXPECT_TRUE(BluetoothPrinterListPage::isOpen(PrinterRole::receipt));
    EXPECT_FALSE(BluetoothPrinterListPage::isOpen(PrinterRole::label));
    ASSERT_TRUE(BluetoothPrinterListPage::updateOpenPage(PrinterRole::receipt, "job"));
    NavHarness::settle();
    EXPECT_NE(visible(second, u"print-action"_s), nullptr);

    ASSERT_TRUE(AppNavigator::pop(second));
    // Asked before any events are run, so the page has been popped but its deletion has not been
    // waited for.
    EXPECT_FALSE(BluetoothPrinterListPage::isOpen(PrinterRole::receipt)) << "closing counts, not the deletion";
    EXPECT_FALSE(BluetoothPrinterListPage::updateOpenPage(PrinterRole::receipt, "job"));
    NavHarness::settle();
    // A page closed without printing gives an invalid value, which differs from the true returned
    // after a print.
    EXPECT_FALSE(awaitTask(std::move(*result)).isValid());
}

// The modern switch stands up when three segments would not fit their labels side by side; the
// classic one always lies.
TEST_F(PrinterPageTest, SourceSwitchTurnsByWidthAndTextSize)
{
    struct Case
    {
        UiStyle style;
        double scale;
        Qt::Orientation expected;
    };
    // At 390 pixels the text scale decides: three labels fit beside each other at 1.0 but not at
    // 2.0.
    nav->resize(QSize(390, 800));
    for (const Case& c : {Case{UiStyle::modern, 1.0, Qt::Horizontal}, Case{UiStyle::modern, 2.0, Qt::Vertical},
                          Case{UiStyle::classic, 2.0, Qt::Horizontal}}) {
        SCOPED_TRACE(std::string(lookName(c.style)) + " at " + std::to_string(c.scale));
        LookScope look(c.style);
        // Set before the page opens, so that it is laid out at this scale from the start.
        UiText::setScale(c.scale);
        BluetoothPrinterListPage* page = open();
        EXPECT_EQ(sources(page)->orientation(), c.expected);
        // The scale is global, so it is put back in each pass; otherwise it would carry over into
        // later tests.
        UiText::setScale(1.0);
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// Pictures of the three sources, as a dialog and as a compact page, in both looks and all
// languages; every row and the entry must fit the page's width.
TEST_F(PrinterPageTest, Screens)
{
    // Gives the network source exactly one row to show. It also makes each page open on the
    // network source, which is why the scenes choose Bluetooth explicitly.
    awaitTask(PrinterRole(PrinterRole::receipt)
                  .saveEndpoint({PrintTransportKind::tcp, u"192.168.1.50:9100"_s, u"192.168.1.50:9100"_s}));
    auto spooler = std::make_shared<FakeSpooler>();
    // An empty spooler makes the USB picture show its empty message and keeps the picture the same
    // on each run.
    spooler->printers.clear();
    resetHub(spooler);
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            for (QSize size : {QSize(1000, 800), QSize(390, 800)}) {
                // Resized before opening, because the page is presented to suit the window: 1000
                // is named as a dialog and 390, being under 600, as compact.
                nav->resize(size);
                BluetoothPrinterListPage* page = open("job");
                const QString base = u"printer_page_%1_%2_%3"_s.arg(QString::fromLatin1(lookName(style)),
                                                                    LanguageScope::setOf(kind)->localeName(),
                                                                    size.width() < 600 ? u"compact"_s : u"dialog"_s);
                // Settles the layout, checks the visible rows, then saves the picture. Rows of
                // sources not in view are skipped, as their geometry means nothing for this scene.
                const auto shoot = [&](const QString& scene) {
                    NavHarness::settle();
                    for (QWidget* w : page->findChildren<QWidget*>(u"printer-row"_s)) {
                        if (w->isVisibleTo(page)) {
                            // Maps the row's right edge into the page's coordinates. In a page 390
                            // wide, a row starting at 16 and 358 wide ends at 374 and fits; at 380
                            // wide it would end at 396 and fail.
                            EXPECT_LE(w->mapTo(page, QPoint(w->width(), 0)).x(), page->width()) << scene.toStdString();
                        }
                    }
                    saveShot(nav->window->grab(), base + u'_' + scene);
                };
                choose(page, 0);
                // Reported only after Bluetooth was chosen, because choosing it is what starts the
                // scan in this pass. The longer second name puts more strain on the row's width.
                plugin->hit(u"AA:01"_s, u"Printer-58"_s, -55);
                plugin->hit(u"AA:02"_s, u"XP-80C Kitchen"_s, -77);
                EXPECT_TRUE(QTest::qWaitFor([&] { return rows(page).size() == 2; }, 5000));
                shoot(u"bluetooth"_s);
                choose(page, 1);
                EXPECT_TRUE(QTest::qWaitFor([&] { return visible(page, u"print-empty"_s) != nullptr; }, 5000));
                shoot(u"usb"_s);
                choose(page, 2);
                EXPECT_EQ(rows(page).size(), 1);
                QWidget* field = visible(page, u"print-network-address"_s);
                ASSERT_NE(field, nullptr);
                EXPECT_LE(field->mapTo(page, QPoint(field->width(), 0)).x(), page->width());
                shoot(u"network"_s);
                AppNavigator::pop(page);
                NavHarness::settle();
            }
        }
    }
}

} // namespace
