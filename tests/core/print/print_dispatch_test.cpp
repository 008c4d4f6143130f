// Dispatch: a silent reconnect to the saved printer under the waiting overlay, the printer page
// for a job without a ready printer, the shared overlay of overlapping dispatches, and the
// outcome of each road.

#include "core/print/print_dispatch.h"

#include "app/app.h"
#include "app/app_services.h"
#include "core/print/bluetooth_printer_list_page.h"
#include "core/print/printer_bluetooth.h"
#include "core/print/transport/tcp_print_transport.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/route.h"
#include "print_test_support.h"
#include "support/nav_harness.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The test's hold on a network printer: it answers when opened, or fails to when told so.
struct Gate
{
    Latch latch;
    bool unreachable = false;
    // Sets the outcome before releasing the latch, because a waiter may resume inside release()
    // and reads the flag right away.
    void open(bool reachable = true)
    {
        unreachable = !reachable;
        latch.release();
    }
};

// A network link whose prepare waits at its gate.
class GatedTransport : public ScriptedTransport
{
public:
    explicit GatedTransport(std::shared_ptr<Gate> gate) : ScriptedTransport(PrintTransportKind::tcp), gate_(gate) {}
    QCoro::Task<void> prepare(IsCurrent current) override
    {
        // The local copy lives in the coroutine frame and keeps the gate alive while the task is
        // suspended, even if the transport is destroyed meanwhile. After the wait the flag is read
        // through this copy and not through the member.
        const std::shared_ptr<Gate> gate = gate_;
        co_await gate->latch.wait();
        if (gate->unreachable)
            throw PrintException(u"unreachable"_s);
        // Once the gate is open the link behaves like a scripted one.
        co_await ScriptedTransport::prepare(current);
    }

private:
    std::shared_ptr<Gate> gate_;
};

class DispatchTest : public PrefsFixture
{
protected:
    // Builds a window with a home page, then replaces the printer backends with fakes and a clock
    // that stands at zero. Connections get their links from makeTransport(), so a test decides by
    // address what kind of printer it meets.
    void SetUp() override
    {
        PrefsFixture::SetUp();
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"HomePage"_s);
        PrinterBluetooth::resetForTests({std::make_shared<FakeBlePlugin>(), std::make_shared<FakeSpooler>(),
                                         [] { return qint64(0); },
                                         [this](const PrinterEndpoint& e) { return makeTransport(e); }});
        // Created last, so overlay changes made during the setup are not counted.
        overlayChanges = std::make_unique<QSignalSpy>(Hud::blocksInteractionNotifier(), &BoolNotifier::valueChanged);
    }
    void TearDown() override
    {
        // The wait is a global setting that a test may have shortened, so it is set back for the
        // next one.
        setDispatchConnectWait(7s);
        // Connects still held at a gate are let go before the window and the fixture are taken
        // down, so none of them stays suspended on this test's objects. Gates a test has already
        // opened are simply opened again.
        for (const auto& gate : std::as_const(gates))
            gate->open();
        nav.reset();
        Hud::dismiss();
        PrefsFixture::TearDown();
    }

    // Picks the link by address, in this order: an address with a gate gets the gated link, a
    // loopback address a real TCP connection to the test's LoopbackPrinter, and the rest a
    // scripted link. A test must therefore insert its gate before the connect starts.
    std::unique_ptr<PrintTransport> makeTransport(const PrinterEndpoint& e)
    {
        if (gates.contains(e.deviceId))
            return std::make_unique<GatedTransport>(gates.value(e.deviceId));
        if (e.kind == PrintTransportKind::tcp && e.deviceId.startsWith(u"127.0.0.1:"_s))
            return TcpPrintTransport::fromAddress(e.deviceId);
        auto t = std::make_unique<ScriptedTransport>(e.kind);
        // Keeps a plain pointer for reading the log later. Ownership goes to the caller, so the
        // pointer is good only as long as the connection keeps this link.
        scripted << t.get();
        return t;
    }

    static PrinterConnection& connection(PrinterRole role) { return PrinterBluetooth::instance().connection(role); }
    // Stores a network endpoint with its address as both id and name, and waits for the write so
    // that the dispatch that follows finds it.
    static void save(PrinterRole role, const QString& address)
    {
        awaitTask(role.saveEndpoint({PrintTransportKind::tcp, address, address}));
    }
    QString topName() const { return nav->navigator->top()->name(); }
    // The overlay was never put up since the fixture started watching.
    bool overlayNeverShown() const { return overlayChanges->isEmpty(); }

    std::unique_ptr<NavHarness> nav;
    std::unique_ptr<QSignalSpy> overlayChanges;
    // Keyed by the endpoint's device id, which for a network printer is host and port.
    QHash<QString, std::shared_ptr<Gate>> gates;
    // Scripted links in the order they were made. Gated and real TCP links are not listed here.
    QList<ScriptedTransport*> scripted;
};

TEST_F(DispatchTest, SavedNetworkPrinterIsReconnectedSilentlyAndGetsTheBytes)
{
    LoopbackPrinter printer;
    save(PrinterRole::receipt, printer.address());
    // Starts with ESC @ and ends with GS V 0, the paper cut. The closing zero byte would be lost
    // if the job were handled as zero-terminated text on the way.
    const QByteArray receipt = bytes({0x1B, 0x40, 'h', 'i', 0x0A, 0x1D, 0x56, 0x00});
    auto task = dispatchPrintResult(PrinterRole::receipt, receipt);
    // A QCoro task runs at once up to its first suspension, so the overlay must already be up when
    // the call returns, before the event loop has turned.
    EXPECT_TRUE(Hud::waitingActive()) << "the overlay is up while the printer is reached";
    EXPECT_EQ(awaitTask(std::move(task)), PrintDispatchResult::sent);
    EXPECT_FALSE(Hud::waitingActive());
    // The result says that the bytes were handed over. The loopback printer lives on the same
    // event loop and needs further turns to read them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.received() == receipt.size(); }, 5000));
    EXPECT_EQ(printer.jobsWithData(), 1);
    QByteArray all;
    for (const QByteArray& job : printer.jobs)
        all += job;
    // Joins whatever arrived over all connections, so stray bytes outside the receipt would show
    // as well.
    EXPECT_EQ(all, receipt);
    EXPECT_EQ(topName(), u"HomePage"_s) << "no page was needed";
}

TEST_F(DispatchTest, ReadyPrinterSendsAtOnceWithoutTheOverlay)
{
    ASSERT_TRUE(awaitTask(connection(PrinterRole::label).connectEndpoint({PrintTransportKind::usb, u"L"_s, u"L"_s})));
    // Forgets what the connect above did, so that the check below is about the dispatch alone.
    overlayChanges->clear();
    EXPECT_EQ(awaitTask(dispatchPrintResult(PrinterRole::label, "TSPL")), PrintDispatchResult::sent);
    EXPECT_TRUE(overlayNeverShown());
    ASSERT_EQ(scripted.size(), 1);
    // The single prepare comes from the connect above. A second one would mean that the dispatch
    // had connected again.
    EXPECT_EQ(scripted[0]->log, (QStringList{u"prepare"_s, u"start TSPL"_s, u"end TSPL"_s}));
}

// Without a saved printer the job goes to a new printer page at once; a second job meanwhile
// replaces it there, and closing the page cancels.
TEST_F(DispatchTest, NoSavedPrinterOpensThePageAsADialog)
{
    // Not awaited here: without a printer this task ends only when its page prints or is closed.
    auto first = dispatchPrintResult(PrinterRole::receipt, "first");
    NavHarness::settle();
    EXPECT_TRUE(overlayNeverShown());
    EXPECT_EQ(topName(), u"ShowPrinterPage"_s);
    EXPECT_EQ(nav->navigator->top()->kind(), RouteKind::adaptivePresentation);
    EXPECT_EQ(nav->navigator->top()->frame(), RouteFrame::dialog);

    // The second caller gets its answer at once, because its job now belongs to the page that is
    // already open.
    EXPECT_EQ(awaitTask(dispatchPrintResult(PrinterRole::receipt, "second")), PrintDispatchResult::queued);
    EXPECT_EQ(nav->navigator->routes().size(), 2) << "no second page";

    // Connects the role's printer while the page is open, and settling lets the page take notice
    // before its print button is clicked.
    ASSERT_TRUE(awaitTask(connection(PrinterRole::receipt).connectEndpoint({PrintTransportKind::usb, u"P"_s, u"P"_s})));
    NavHarness::settle();
    QWidget* page = nav->navigator->top()->content();
    QWidget* print = page->findChild<QWidget*>(u"print-action"_s);
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);
    // The first caller hears of the print although the bytes printed are those of the second job,
    // as the log below shows.
    EXPECT_EQ(awaitTask(std::move(first)), PrintDispatchResult::sent) << "the opener hears the page's print";
    ASSERT_EQ(scripted.size(), 1);
    EXPECT_EQ(scripted[0]->log, (QStringList{u"prepare"_s, u"start second"_s, u"end second"_s}));
}

TEST_F(DispatchTest, ClosingThePageCancels)
{
    // The short form prints to the receipt role and reduces the outcome to a bool, so a cancelled
    // job is false.
    auto printed = dispatchPrint("r");
    NavHarness::settle();
    EXPECT_EQ(topName(), u"ShowPrinterPage"_s);
    ASSERT_TRUE(AppNavigator::pop(nav->navigator->top()->content()));
    EXPECT_FALSE(awaitTask(std::move(printed)));
    // Lets the first page finish closing, so the label job does not meet it.
    NavHarness::settle();

    auto labelled = dispatchPrintResult(PrinterRole::label, "l");
    NavHarness::settle();
    EXPECT_EQ(topName(), u"ShowTagPrinterPage"_s) << "a label job opens the label role's page";
    ASSERT_TRUE(AppNavigator::pop(nav->navigator->top()->content()));
    EXPECT_EQ(awaitTask(std::move(labelled)), PrintDispatchResult::cancelled);
}

// A connect already running gets a bounded wait; past it the page opens and the connect goes on.
TEST_F(DispatchTest, SlowPendingConnectStopsTheWaitAndOpensThePage)
{
    // Short enough for the test to run past it, while the connect below is allowed 60 seconds and
    // so cannot be the one that gives up first.
    setDispatchConnectWait(150ms);
    gates.insert(u"10.9.9.9:9100"_s, std::make_shared<Gate>());
    auto connecting =
        connection(PrinterRole::receipt).connectEndpoint({PrintTransportKind::tcp, u"10.9.9.9:9100"_s, QString()}, 60s);
    // The connect must be pending before the dispatch starts, otherwise there would be nothing for
    // the dispatch to wait for.
    ASSERT_TRUE(connection(PrinterRole::receipt).pendingConnect().has_value());
    auto task = dispatchPrintResult(PrinterRole::receipt, "job");
    EXPECT_TRUE(Hud::waitingActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == u"ShowPrinterPage"_s; }, 5000));
    // The overlay belongs to the wait and not to the connect: it is gone as soon as the page takes
    // over.
    EXPECT_FALSE(Hud::waitingActive());
    EXPECT_TRUE(connection(PrinterRole::receipt).pendingConnect().has_value()) << "the connect goes on";
    // The job is not settled by the timeout. It now waits for what happens on the page.
    EXPECT_FALSE(task.isReady());
    gates.value(u"10.9.9.9:9100"_s)->open();
    // The connect started first still succeeds, so giving up the wait did not cancel it.
    EXPECT_TRUE(awaitTask(std::move(connecting)));
}

TEST_F(DispatchTest, FailedWriteOfAReadyPrinterShowsItsMessage)
{
    ASSERT_TRUE(awaitTask(connection(PrinterRole::receipt).connectEndpoint({PrintTransportKind::usb, u"P"_s, u"P"_s})));
    // Writes now stop inside the link until the test releases them, so the test decides how this
    // one ends.
    scripted[0]->holdWrites = true;
    auto task = dispatchPrintResult(PrinterRole::receipt, "job");
    // The write must have reached the link before it can be released with an error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripted[0]->heldWrites() == 1; }, 5000));
    scripted[0]->releaseWrite(std::make_exception_ptr(PrintException(u"打印机缺纸"_s)));
    // A PrintException does not reach the caller as an exception: it becomes the result failed,
    // and its text is the last message shown on screen.
    EXPECT_EQ(awaitTask(std::move(task)), PrintDispatchResult::failed);
    EXPECT_EQ(Hud::history().value(Hud::history().size() - 1), u"打印机缺纸"_s);
    NavHarness::settle();
    // A ready printer that fails to write does not lead to the printer page, unlike one that
    // cannot be reached.
    EXPECT_EQ(topName(), u"HomePage"_s);
}

TEST_F(DispatchTest, OtherWriteErrorsReachTheCaller)
{
    ASSERT_TRUE(awaitTask(connection(PrinterRole::receipt).connectEndpoint({PrintTransportKind::usb, u"P"_s, u"P"_s})));
    scripted[0]->holdWrites = true;
    auto task = dispatchPrintResult(PrinterRole::receipt, "job");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripted[0]->heldWrites() == 1; }, 5000));
    scripted[0]->releaseWrite(std::make_exception_ptr(std::runtime_error("driver crashed")));
    // Just PrintException is turned into a result. Other exceptions pass through the task to
    // whoever awaits it.
    EXPECT_THROW(awaitTask(std::move(task)), std::runtime_error);
}

// Overlapping dispatches share the overlay: it goes when the last of them stops waiting,
// whether their waits end well or badly.
TEST_F(DispatchTest, OverlayStaysUntilEveryWaitingDispatchIsDone)
{
    // With both gates shut, neither dispatch can finish before the test lets it. The two roles
    // have connections of their own, so they wait independently.
    gates.insert(u"10.0.0.1:9100"_s, std::make_shared<Gate>());
    gates.insert(u"10.0.0.2:9100"_s, std::make_shared<Gate>());
    save(PrinterRole::receipt, u"10.0.0.1:9100"_s);
    save(PrinterRole::label, u"10.0.0.2:9100"_s);
    auto receipt = dispatchPrintResult(PrinterRole::receipt, "r");
    auto label = dispatchPrintResult(PrinterRole::label, "l");
    // Both dispatches have run up to their wait by now, so the overlay has two users.
    EXPECT_TRUE(Hud::waitingActive());

    gates.value(u"10.0.0.1:9100"_s)->open();
    EXPECT_EQ(awaitTask(std::move(receipt)), PrintDispatchResult::sent);
    EXPECT_TRUE(Hud::waitingActive()) << "the label job still waits";

    // The label printer turns out unreachable: its page opens and the overlay goes.
    gates.value(u"10.0.0.2:9100"_s)->open(false);
    // Reaching the page means that the failed connect was noticed and the wait has ended, so the
    // overlay can be checked right after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return topName() == u"ShowTagPrinterPage"_s; }, 5000));
    EXPECT_FALSE(Hud::waitingActive());
    EXPECT_EQ(Hud::waitingOverlay(), nullptr);
    // Closing the page is what settles the label job. Until then its task would not complete.
    ASSERT_TRUE(AppNavigator::pop(nav->navigator->top()->content()));
    EXPECT_EQ(awaitTask(std::move(label)), PrintDispatchResult::cancelled);
}

// A printer page of the role already open takes the job without a reconnect or the overlay.
TEST_F(DispatchTest, OpenPageTakesTheJobWithoutReconnecting)
{
    LoopbackPrinter printer;
    // With a saved and reachable printer a silent reconnect would succeed, so the checks below
    // prove that it was not tried.
    save(PrinterRole::receipt, printer.address());
    AppNavigator::pushAdaptive(new ShowPrinterPage, PresentKind::dialog);
    NavHarness::settle();
    // Changes made while the page was opened do not count. The check is about the dispatch.
    overlayChanges->clear();
    EXPECT_EQ(awaitTask(dispatchPrintResult(PrinterRole::receipt, "job")), PrintDispatchResult::queued);
    EXPECT_TRUE(overlayNeverShown());
    EXPECT_FALSE(connection(PrinterRole::receipt).currentId().has_value()) << "no silent reconnect";
    // The home page and the one printer page: the job did not open a second.
    EXPECT_EQ(nav->navigator->routes().size(), 2);
}

} // namespace

namespace {

// The application's services for one test, the login page replaced by a plain one and presence
// left alone; the standard ones come back when it ends.
struct SignOutServices
{
    SignOutServices()
    {
        AppServices s = AppServices::standard();
        s.stopPresence = [] {};
        s.makeLoginPage = []() -> AppPage* { return new PlainPage(u"LoginPage"_s); };
        // Starts from the standard services and changes two, so the rest of signing out runs as in
        // the application. The replacement is global and lasts until the destructor, so the object
        // has to live until the end of the test.
        AppServices::setCurrent(s);
    }
    ~SignOutServices() { AppServices::setCurrent(AppServices::standard()); }
};

// Signing out ends the session, not the till's printers: the network printer chosen on the page
// at checkout is still the role's printer afterwards, the label printer too, and the next
// receipt goes straight to it.
TEST_F(DispatchTest, ANetworkPrinterChosenAtCheckoutOutlivesSignOut)
{
    const PrinterEndpoint label{PrintTransportKind::usb, u"L"_s, u"L"_s};
    ASSERT_TRUE(awaitTask(connection(PrinterRole::label).connectEndpoint(label)));
    LoopbackPrinter printer;
    const PrinterEndpoint network{PrintTransportKind::tcp, printer.address(), printer.address()};

    // Six bytes including the trailing space. With the six of the second receipt that makes the 12
    // awaited at the end.
    auto first = dispatchPrintResult(PrinterRole::receipt, "first ");
    NavHarness::settle();
    ASSERT_EQ(topName(), u"ShowPrinterPage"_s);
    QWidget* page = nav->navigator->top()->content();
    // Segment 2 shows the network source, whose address field and connect button are used next.
    QTest::mouseClick(page->findChild<SegmentedControl*>(u"print-sources"_s)->segment(2), Qt::LeftButton);
    page->findChild<AppTextField*>(u"print-network-address"_s)->setText(printer.address());
    QTest::mouseClick(page->findChild<QPushButton*>(u"print-network-connect"_s), Qt::LeftButton);
    // The connect runs in the background after the click. Printing before it is ready would not
    // send the job.
    ASSERT_TRUE(QTest::qWaitFor([] { return connection(PrinterRole::receipt).isReady(); }, 5000));
    QTest::mouseClick(page->findChild<QWidget*>(u"print-action"_s), Qt::LeftButton);
    ASSERT_EQ(awaitTask(std::move(first)), PrintDispatchResult::sent);
    // The choice is written key by key in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PrinterRole(PrinterRole::receipt).savedEndpoint() == network; }, 5000));

    // Put in place just before signing out, so the printing above ran with the fixture's own
    // services.
    SignOutServices services;
    App::logout();
    NavHarness::settle();
    ASSERT_EQ(topName(), u"LoginPage"_s);

    // Both roles must still have their saved printers, and the receipt connection must still be
    // up: the next dispatch shows no overlay because it uses that open link.
    EXPECT_EQ(PrinterRole(PrinterRole::receipt).savedEndpoint(), network);
    EXPECT_EQ(PrinterRole(PrinterRole::label).savedEndpoint(), label);
    EXPECT_EQ(connection(PrinterRole::receipt).currentId(), printer.address());
    overlayChanges->clear();
    EXPECT_EQ(awaitTask(dispatchPrintResult(PrinterRole::receipt, "second")), PrintDispatchResult::sent);
    EXPECT_TRUE(overlayNeverShown()) << "no reconnect was needed";
    EXPECT_EQ(topName(), u"LoginPage"_s) << "no printer page was needed";
    // Counts both receipts, since the loopback printer has been listening since before sign-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.received() == 12; }, 5000));
    QByteArray all;
    for (const QByteArray& job : printer.jobs)
        all += job;
    // Joining the jobs makes the check independent of how the bytes were divided, while their
    // order still has to be right.
    EXPECT_EQ(all, "first second");
}

} // namespace
