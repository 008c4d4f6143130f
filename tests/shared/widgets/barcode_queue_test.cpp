/*
 * Drives the barcode queue against a loopback server and compares the codes the server received
 * with what the queue's owner was told. Lookups are asynchronous, so the fixture's callbacks
 * append to one log and the tests run the event loop until that log is long enough. Hooks on the
 * goods fixture run as a lookup request arrives, which lets a test change the shop, the active
 * flag or the queue itself while the answer is still pending. Tests that expect silence keep the
 * loop running past the answer's delay before they look at the log.
 */
#include "shared/widgets/barcode_queue.h"

#include "core/ui/dialogs/hud.h"
#include "goods_fixture.h"
#include "loopback_fixture.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for one wait. qWaitFor returns as soon as its condition holds, so a
// passing test does not spend this time.
constexpr int kBound = 5000;

// The queue over the goods fixture, with an owner that logs every report as "found:CODE",
// "missing" or "error:message".
class BarcodeQueueTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The goods fixture is built on the server, so the base SetUp has to come first.
        goods = std::make_unique<GoodsFixture>(server);
        // The callbacks read shop and active through this at the moment the queue asks, so a test
        // can change either one halfway through a lookup.
        queue = std::make_unique<DesktopGoodsBarcodeQueue>(DesktopGoodsBarcodeQueue::Callbacks{
            .shopId = [this] { return shop; },
            .isActive = [this] { return active; },
            .onFound = [this](const GoodsModel& g) { log << u"found:"_s + g.CODE(); },
            .onNotFound = [this] { log << u"missing"_s; },
            .onError = [this](const QString& m) { log << u"error:"_s + m; }});
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the queue goes while the server and the
        // goods fixture still exist. A test may already have reset the queue, and resetting an
        // empty unique_ptr does nothing.
        queue.reset();
        goods.reset();
        LoopbackTest::TearDown();
    }

    // Returns false when fewer than n reports came within kBound. It accepts more than n, so
    // callers compare the whole log afterwards to catch extra reports.
    bool waitForLog(qsizetype n)
    {
        return QTest::qWaitFor([&] { return log.size() >= n; }, kBound);
    }
    // Reads the Code parameter of every lookup the server recorded, in the order it lists them, so
    // a skipped, repeated or reordered request shows up in a plain list comparison.
    QStringList sentCodes() const
    {
        QStringList codes;
        for (const LoopbackRequest& r : server.requestsFor(u"21002030110"_s))
            codes << r.param(u"Code"_s);
        return codes;
    }
    // Lets any answer still on its way arrive, so a test sees what late reports would do.
    void drainFor(int ms)
    {
        // The timer fires only while qWaitFor runs the event loop, so pending replies are
        // delivered during the same wait. Choose ms longer than the lookup delay, or a late report
        // could still come after the check.
        bool done = false;
        QTimer::singleShot(ms, [&] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kBound));
    }

    QString shop = u"900101"_s;
    bool active = true;
    QStringList log;
    std::unique_ptr<GoodsFixture> goods;
    std::unique_ptr<DesktopGoodsBarcodeQueue> queue;
};

const QString kCola = u"6901000000011"_s;
const QString kWater = u"6901000000028"_s;
const QString kChips = u"6901000000035"_s;
const QString kSoap = u"6901000000059"_s;

} // namespace

TEST_F(BarcodeQueueTest, CodesOfOneTurnAreLookedUpOneAfterAnotherAndReportedInScanOrder)
{
    goods->setLookupDelay(200);
    QList<qsizetype> reportsWhenSent;
    // Notes how many reports exist when each request arrives. Strictly serial lookups give 0, 1,
    // 2; sending all three at once would give 0, 0, 0.
    goods->onLookup([&](const LoopbackRequest&) { reportsWhenSent << log.size(); });

    queue->add(kCola);
    queue->add(kWater);
    queue->add(kChips);

    ASSERT_TRUE(waitForLog(3));
    EXPECT_EQ(log, (QStringList{u"found:"_s + kCola, u"found:"_s + kWater, u"found:"_s + kChips}));
    EXPECT_EQ(sentCodes(), (QStringList{kCola, kWater, kChips}));
    EXPECT_EQ(reportsWhenSent, (QList<qsizetype>{0, 1, 2})) << "each request waits for the answer before it";
    // The form post is signed in sorted key order; the map's own order is the requests test's.
    for (const LoopbackRequest& r : server.requestsFor(u"21002030110"_s))
        EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
}

TEST_F(BarcodeQueueTest, LineEndsAreStrippedAndBlankTextQueuesNothing)
{
    struct Case
    {
        QString typed;
        QString sent; // empty: nothing is queued
    };
    // Only line ends are cut from the text: "  123\n" is sent as "  123" with its leading blanks,
    // and the blank inside "A-1 2" stays. Text with nothing but white space sends no request.
    const Case cases[] = {
        {u"\r\n"_s, {}},
        {u"   "_s, {}},
        {u" \t \n"_s, {}},
        {u"  123\n"_s, u"  123"_s},
        {u"A-1 2\r\n\r\n"_s, u"A-1 2"_s},
    };
    for (const Case& c : cases) {
        // Forgets the previous case's requests, so sentCodes holds this case's code alone.
        server.clearRequests();
        // The awaited task ends after the lookup, and it also ends when nothing was queued; a
        // blank case would otherwise hang here.
        awaitTask(queue->add(c.typed));
        const QStringList expected = c.sent.isEmpty() ? QStringList() : QStringList{c.sent};
        EXPECT_EQ(sentCodes(), expected) << c.typed.toStdString();
    }
}

TEST_F(BarcodeQueueTest, UnknownAndBlankRecordsAreNotFoundAndShowTheOwnersMessage)
{
    DesktopGoodsBarcodeQueue shown(
        DesktopGoodsBarcodeQueue::withHudReports([] { return u"900101"_s; }, [] { return true; }, {}));
    // Replaces a single answer. The record has an ID, but one made of blanks, which counts as not
    // found.
    server.once(u"21002030110"_s, LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, u"   "_s}}}}));
    // The history is static and may hold messages from earlier tests, so the check counts from its
    // present size.
    const qsizetype before = Hud::history().size();
    awaitTask(shown.add(kCola));
    ASSERT_EQ(Hud::history().size(), before + 1);
    EXPECT_EQ(Hud::history().last(), u"商品档案不存在！"_s);

    awaitTask(queue->add(u"0000"_s));
    EXPECT_EQ(log, QStringList{u"missing"_s}) << "the fixture answers an unknown code with an empty obj";
}

TEST_F(BarcodeQueueTest, AFailedLookupIsShownOnceAndTheNextCodeIsStillLookedUp)
{
    bool found = false;
    DesktopGoodsBarcodeQueue shown(DesktopGoodsBarcodeQueue::withHudReports(
        [] { return u"900101"_s; }, [] { return true; }, [&](const GoodsModel&) { found = true; }));
    // Only the first lookup fails; the second one gets the fixture's normal answer and sets found.
    server.once(u"21002030110"_s, LoopbackReply::fail(u"服务器繁忙，请稍后再试"_s));
    const qsizetype before = Hud::history().size();
    // This task is not awaited. Waiting for the second add is enough, because its lookup starts
    // after the first has ended.
    shown.add(kCola);
    awaitTask(shown.add(kWater));
    EXPECT_EQ(Hud::history().mid(before).count(u"服务器繁忙，请稍后再试"_s), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(sentCodes(), (QStringList{kCola, kWater})) << "never retried";
}

TEST_F(BarcodeQueueTest, InvalidateDuringALookupDropsItAndWhatWasQueuedBehindIt)
{
    goods->setLookupDelay(200);
    // Invalidates while kWater's request is at the server. kCola is already reported by then, as
    // kWater is sent only after that answer, so exactly kWater and the waiting kChips are dropped.
    goods->onLookup([&](const LoopbackRequest& r) {
        if (r.param(u"Code"_s) == kWater)
            queue->invalidate();
    });
    queue->add(kCola);
    queue->add(kWater);
    auto third = queue->add(kChips);
    ASSERT_TRUE(waitForLog(1));
    // A dropped add still has to finish its task, or an awaiting caller would be stuck.
    awaitTask(std::move(third));
    // Invalidating drops earlier codes but does not close the queue: a code added afterwards is
    // looked up and reported as usual.
    queue->add(kSoap);
    ASSERT_TRUE(waitForLog(2));
    // Waits longer than the 200 ms lookup delay, so a wrongly kept answer would be in the log by
    // now.
    drainFor(300);
    EXPECT_EQ(log, (QStringList{u"found:"_s + kCola, u"found:"_s + kSoap}));
    EXPECT_EQ(sentCodes(), (QStringList{kCola, kWater, kSoap})) << "a stale step sends no request";
}

// Each case changes one thing while the lookup is on its way, for an answer and for a failure;
// none of them may report.
struct LateChange
{
    const char* name;
    // Gets references to the fixture's own members, so a case can alter the shop or the flag, or
    // destroy the queue outright. A plain function pointer is enough, as the cases capture
    // nothing.
    void (*change)(QString& shop, bool& active, std::unique_ptr<DesktopGoodsBarcodeQueue>& queue);
    bool failing;
};

class BarcodeQueueLateTest : public BarcodeQueueTest, public ::testing::WithParamInterface<LateChange>
{};

TEST_P(BarcodeQueueLateTest, AnswersNoLongerWantedReportNothing)
{
    const LateChange c = GetParam();
    bool changed = false;
    // Runs when the request reaches the server, after the queue has sent it and before the delayed
    // answer.
    goods->onLookup([&](const LoopbackRequest&) {
        c.change(shop, active, queue);
        changed = true;
    });
    if (c.failing)
        goods->failNextLookup(u"服务器繁忙"_s);
    goods->setLookupDelay(100);
    queue->add(kCola);
    // Makes sure the change really happened; without this an empty log could just mean that no
    // request was sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed; }, kBound));
    // 250 ms covers the 100 ms delay with room to spare, so the unwanted answer has arrived when
    // the log is checked.
    drainFor(250);
    EXPECT_TRUE(log.isEmpty()) << log.join(u',').toStdString();
}

namespace {

void changeShop(QString& shop, bool&, std::unique_ptr<DesktopGoodsBarcodeQueue>&)
{
    shop = u"900102"_s;
}
void deactivate(QString&, bool& active, std::unique_ptr<DesktopGoodsBarcodeQueue>&)
{
    active = false;
}
void disposeQueue(QString&, bool&, std::unique_ptr<DesktopGoodsBarcodeQueue>& queue)
{
    queue->dispose();
}
// Unlike dispose, this leaves no queue object at all when the answer comes, so the pending lookup
// must not touch it.
void destroyQueue(QString&, bool&, std::unique_ptr<DesktopGoodsBarcodeQueue>& queue)
{
    queue.reset();
}

} // namespace

// Four changes, each with an answer and with a failure, make eight tests. The names become part of
// the test names, where gtest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, BarcodeQueueLateTest,
    ::testing::Values(LateChange{"shopChanged", changeShop, false}, LateChange{"shopChangedFailure", changeShop, true},
                      LateChange{"inactive", deactivate, false}, LateChange{"inactiveFailure", deactivate, true},
                      LateChange{"disposed", disposeQueue, false}, LateChange{"disposedFailure", disposeQueue, true},
                      LateChange{"destroyed", destroyQueue, false}, LateChange{"destroyedFailure", destroyQueue, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BarcodeQueueTest, AShopThatChangesBackBeforeTheAnswerStillMatchesForTheQueue)
{
    // The queue compares the shop only when the answer arrives; owners invalidate on every
    // change, which is what drops such answers for them.
    goods->setLookupDelay(100);
    // The shop is wrong from the request until 20 ms later and right again well before the answer
    // at 100 ms, so the comparison on arrival matches.
    goods->onLookup([&](const LoopbackRequest&) {
        shop = u"900102"_s;
        QTimer::singleShot(20, [&] { shop = u"900101"_s; });
    });
    queue->add(kCola);
    ASSERT_TRUE(waitForLog(1));
    EXPECT_EQ(log, QStringList{u"found:"_s + kCola});
}

TEST_F(BarcodeQueueTest, NothingIsQueuedAfterDisposeOrWhileInactive)
{
    active = false;
    awaitTask(queue->add(kCola));
    // Turned on again before dispose, so the second add is refused because of the disposal and not
    // because of the flag.
    active = true;
    queue->dispose();
    awaitTask(queue->add(kWater));
    EXPECT_TRUE(sentCodes().isEmpty());
    EXPECT_TRUE(log.isEmpty());
}

namespace {

// A Qt message handler is a plain function without captures, so the list it fills has to be
// reachable from namespace scope. Null means that nothing is collected.
QStringList* warnings = nullptr;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Only the queue's own lines: Qt may warn about other things meanwhile.
    if (type == QtWarningMsg && warnings && text.startsWith(u"barcode lookup"_s))
        warnings->append(text);
}

} // namespace

// A failure that is not the server's own goes to the debug console once, fails the awaited add,
// and leaves the chain running: nobody awaits add as a rule.
TEST_F(BarcodeQueueTest, AnOwnerFailureIsLoggedOnceAndTheNextCodeStillRuns)
{
    QStringList seen;
    QStringList logged;
    // The owner throws for kCola and accepts kWater; seen is filled before the throw, so it proves
    // that both reports were delivered.
    DesktopGoodsBarcodeQueue throwing({.shopId = [] { return u"900101"_s; },
                                       .isActive = [] { return true; },
                                       .onFound =
                                           [&](const GoodsModel& g) {
                                               seen << g.CODE();
                                               if (g.CODE() == kCola)
                                                   throw std::runtime_error("cart is gone");
                                           },
                                       .onNotFound = [] {},
                                       .onError = [](const QString&) {}});
    warnings = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    // Only the first task is kept, to check that the exception reaches whoever awaits it. The
    // second is discarded, so its end is seen through the seen list instead.
    auto first = throwing.add(kCola);
    throwing.add(kWater);
    EXPECT_THROW(awaitTask(std::move(first)), std::runtime_error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, kBound));
    qInstallMessageHandler(previous);
    warnings = nullptr;
    EXPECT_EQ(seen, (QStringList{kCola, kWater}));
    // One line must carry both the code and the exception's text, since for an add nobody awaits
    // the log is the only trace.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(kCola) && logged.first().contains(u"cart is gone"_s))
        << logged.first().toStdString();
}

// A scanner gun typing 100 codes at 5 ms a character into the field, the server taking 50 ms
// per answer: every code is looked up once, in order, none lost or merged.
TEST_F(BarcodeQueueTest, AHundredScannedCodesAreAllLookedUpInScanOrder)
{
    JsonList many;
    QStringList codes;
    for (int i = 0; i < 100; ++i) {
        // Six digits each, 880000 to 880099, so every code has the same length and none occurs
        // twice.
        codes << u"%1"_s.arg(880000 + i);
        many.append(GoodsFixture::row(u"B%1"_s.arg(i), u"货品%1"_s.arg(i), codes.last(), 1, u"T1"_s));
    }
    goods = std::make_unique<GoodsFixture>(server, many);
    goods->setLookupDelay(50);

    QLineEdit field;
    field.show();
    // Return hands over the text and empties the field at once; otherwise the next code would be
    // appended to this one.
    QObject::connect(&field, &QLineEdit::returnPressed, [&] {
        queue->add(field.text() + u"\n"_s);
        field.clear();
    });
    QString typed = codes.join(u'\n') + u'\n';
    qsizetype next = 0;
    QTimer scanner;
    // Six digits and a Return take about 35 ms, less than the 50 ms per answer, so codes pile up
    // in the queue while typing goes on.
    scanner.setInterval(5);
    QObject::connect(&scanner, &QTimer::timeout, [&] {
        if (next == typed.size()) {
            scanner.stop();
            return;
        }
        const QChar c = typed.at(next++);
        if (c == u'\n')
            QTest::keyClick(&field, Qt::Key_Return);
        else
            QTest::keyClicks(&field, QString(c));
    });
    scanner.start();

    // The lookups alone need 100 times 50 ms, or 5 seconds, which is as much as kBound allows,
    // hence the longer limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() == 100; }, 60000)) << log.size();
    QStringList expected;
    for (const QString& c : codes)
        expected << u"found:"_s + c;
    EXPECT_EQ(log, expected);
    EXPECT_EQ(sentCodes(), codes);
}
