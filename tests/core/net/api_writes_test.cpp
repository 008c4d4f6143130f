// The write table against the codes the client sends, and what Api does with a write whose
// answer is lost: told as possibly done, and not sent again until someone asked the user.

#include "core/net/api.h"
#include "core/net/api_answer_lost.h"
#include "core/net/api_writes.h"
#include "core/net/unanswered_writes.h"
#include "core/session/purview.h"
#include "loopback_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every interface code written in the sources: all codes of the requests units, the first
// argument of a call written as a literal, and every named code constant.
QMap<QString, QStringList> codesInSources()
{
    // The capture is a literal of five or more digits with optional suffixes, so "000330_10" and
    // "2100108_v1" match while "1234" does not. The raw string needs its own delimiter because the
    // pattern itself holds a parenthesis followed by a quote. Patterns built on this one may add
    // only non-capturing groups, since the collector reads group 1.
    const QString lit = uR"re((?:u"|QStringLiteral\(")(\d{5,}(?:_[0-9A-Za-z]+)*)")re"_s;
    const QRegularExpression anyCode(lit);
    // The literal has to stand right after the opening parenthesis, though a line break between
    // them is fine. A code passed through a variable is not seen here; the pattern for named
    // constants covers those whose name starts with k and contains Code.
    const QRegularExpression called(uR"re(Api::(?:call\w*|requestWithInftCode)\(\s*)re"_s + lit);
    const QRegularExpression named(uR"re(\bk\w*Code\w*\s*=\s*)re"_s + lit);
    const QRegularExpression requestsUnit(uR"re(_requests\.(h|cpp)$)re"_s);
    QMap<QString, QStringList> found;
    QDirIterator it(QStringLiteral(TESSARO_SOURCE_DIR "/src"), {u"*.h"_s, u"*.cpp"_s}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        // A set per file, because one literal can match several patterns and its file should still
        // be listed once under that code.
        QSet<QString> codes;
        const auto collect = [&](const QRegularExpression& re) {
            for (const QRegularExpressionMatch& m : re.globalMatch(text))
                codes.insert(m.captured(1));
        };
        // Requests units are scanned for any literal of the right shape. Elsewhere a long number
        // may be something else, so it counts only as a call's first argument or a named constant.
        if (requestsUnit.match(path).hasMatch())
            collect(anyCode);
        collect(called);
        collect(named);
        for (const QString& code : std::as_const(codes))
            found[code].append(QDir(QStringLiteral(TESSARO_SOURCE_DIR)).relativeFilePath(path));
    }
    return found;
}

// Permission codes are digit strings too, so the scan cannot tell them from interface codes. Being
// in any one of the three whitelists is enough.
bool isPermissionCode(const QString& code)
{
    for (const QString& tradeType : {u"1"_s, u"2"_s, QString()})
        if (Purview::whitelist(tradeType).contains(code))
            return true;
    return false;
}

TEST(ApiWritesTable, EveryCodeTheClientSendsIsAWriteOrARead)
{
    const QMap<QString, QStringList> codes = codesInSources();
    // Without this floor, a wrong source directory would give an empty map, and the test would
    // pass having checked nothing.
    ASSERT_GT(codes.size(), 150) << "the scan found too few codes to be looking at the sources";
    // Both calls must yield the same container, as iterators from two separate temporaries do not
    // form a range.
    const QSet<QString> reads(ApiWrites::reads().begin(), ApiWrites::reads().end());
    QStringList unknown;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        if (ApiWrites::kindOf(it.key()) || reads.contains(it.key()) || isPermissionCode(it.key()))
            continue;
        // Unknown codes are gathered with the files that use them, so one run names them all
        // instead of stopping at the first.
        unknown << it.key() + u" ("_s + it.value().join(u", "_s) + u')';
    }
    EXPECT_TRUE(unknown.isEmpty()) << "neither a write nor a read: " << unknown.join(u"; "_s).toStdString();
}

// Changes that go the moment they are chosen, with no save button before them, change what the
// server holds as much as a save does.
TEST(ApiWritesTable, AChangeSentAtOnceIsAGuardedWrite)
{
    const struct
    {
        const char* what;
        QString code;
    } cases[] = {
        {"a user's shops", u"2100108_v1"_s},        {"a user's permissions", u"2100105_v1"_s},
        {"a user's password reset", u"20660617"_s}, {"a booking's arrival or cancel", u"210020402"_s},
        {"a coupon's stop", u"210021025"_s},        {"a member's balance adjustment", u"210020120"_s},
    };
    const QSet<QString> reads(ApiWrites::reads().begin(), ApiWrites::reads().end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ApiWrites::guarded(c.code));
        EXPECT_FALSE(reads.contains(c.code)) << "listed as a read too";
    }
}

TEST(ApiWritesTable, NoCodeIsListedTwice)
{
    // One map serves both loops, so a code found in the writes and again in the reads is caught
    // just like a repeat within one list.
    QHash<QString, bool> seen;
    QStringList twice;
    // Indexing creates a missing entry as false, and exchange returns the old value while setting
    // true. The first sighting therefore yields false and each later one true.
    for (const ApiWrites::Write& w : ApiWrites::writes())
        if (std::exchange(seen[w.code], true))
            twice << w.code;
    for (const QString& code : ApiWrites::reads())
        if (std::exchange(seen[code], true))
            twice << code;
    EXPECT_TRUE(twice.isEmpty()) << twice.join(u", "_s).toStdString();
}

// Codes of the table, one per kind, and a read.
const QString kRecordWrite = u"21002060203_v1"_s; // a discount type's save
const QString kBooking = u"210020501_v3"_s; // a quick sale
const QString kKeyed = u"000330_10"_s; // a scan order, carrying its request id
const QString kRead = u"2100132"_s;

// How an answer goes missing: it comes after the time limit, the connection closes once the
// request has arrived, or the body cannot be parsed.
enum class Loss { late, closed, unreadable };

class ApiWritesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // Short enough to keep the tests quick, and far below the 3000 ms delay of a late reply,
        // so that reply reliably misses the limit.
        Api::instance().setTimeout(std::chrono::milliseconds(300));
        for (const QString& code : {kRecordWrite, kBooking, kKeyed, kRead})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    // Sends the call with its answer lost the given way; the exception it raised.
    std::optional<ApiAnswerLost> lose(const QString& code, const JsonMap& params, Loss loss)
    {
        if (loss == Loss::late)
            server.once(code, LoopbackReply::ok().after(3000));
        else if (loss == Loss::closed)
            server.once(code, LoopbackReply::ok().hold());
        else
            server.once(code, LoopbackReply::raw("<html>gateway</html>"));
        // A QCoro task starts running when it is called, so the request is already under way while
        // the code below waits for it to arrive.
        QCoro::Task<Json> call = Api::call(code, params);
        if (loss == Loss::closed) {
            // The connection may be dropped only after the server holds the request; closing it
            // sooner would test a request that never arrived. EXPECT is used because ASSERT cannot
            // return from a function with a result.
            const bool arrived = QTest::qWaitFor([&] { return server.heldCount() == 1; }, 5000);
            EXPECT_TRUE(arrived);
            server.dropHeld();
        }
        try {
            awaitTask(std::move(call));
        } catch (const ApiAnswerLost& e) {
            return e;
        } catch (const ApiException& e) {
            ADD_FAILURE() << "not taken for lost: " << e.message().toStdString();
        }
        ADD_FAILURE() << "answered; requests: " << sent(code);
        return std::nullopt;
    }
    int sent(const QString& code) const { return int(server.requestsFor(code).size()); }
};

TEST_F(ApiWritesTest, ALostWriteIsToldAsPossiblyDoneAndTheSameWriteIsHeldUntilForgotten)
{
    const struct
    {
        const char* name;
        Loss loss;
        // Left empty where the exact text is not pinned down; the test then only requires that
        // some failure text is present.
        QString failure;
    } cases[] = {
        {"answer after the limit", Loss::late, u"请求超时。"_s},
        {"connection closed after the request", Loss::closed, QString()},
        {"unreadable answer", Loss::unreadable, u"未能读取数据，因为它的格式不正确。"_s},
    };
    const JsonMap params{{u"NAME"_s, u"会员价"_s}, {u"RATE"_s, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record of lost writes is a shared instance that outlives a case, so it is emptied
        // along with the request log to let the counts below start from zero.
        UnansweredWrites::instance().clear();
        server.clearRequests();
        const std::optional<ApiAnswerLost> lost = lose(kRecordWrite, params, c.loss);
        ASSERT_TRUE(lost);
        // The message says the write may have been done, while failure() keeps the underlying
        // cause, such as the timeout text.
        EXPECT_EQ(lost->message(), UnansweredWrites::lostText());
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(lost->failure(), c.failure);
        }
        EXPECT_FALSE(lost->failure().isEmpty());
        EXPECT_EQ(sent(kRecordWrite), 1);

        // Sent again as it is: refused before anything leaves.
        try {
            awaitTask(Api::call(kRecordWrite, params));
            ADD_FAILURE() << "a blind repeat was sent";
        } catch (const ApiWriteHeld& e) {
            EXPECT_EQ(e.message(), UnansweredWrites::heldText());
        }
        // The count staying at 1 shows that the repeat was stopped on the client and not turned
        // down by the server.
        EXPECT_EQ(sent(kRecordWrite), 1);

        // Another record is another write.
        JsonMap other = params.shallowCopy();
        // Only the copy changes, because the fingerprint taken below must come from the same
        // parameters as the lost call.
        other.insert(u"NAME"_s, u"员工价"_s);
        awaitTask(Api::call(kRecordWrite, other));
        EXPECT_EQ(sent(kRecordWrite), 2);

        // Once the user said so (whoever asked forgets it), the same write goes.
        UnansweredWrites::instance().forget(UnansweredWrites::fingerprint(kRecordWrite, params));
        awaitTask(Api::call(kRecordWrite, params));
        EXPECT_EQ(sent(kRecordWrite), 3);
    }
}

TEST_F(ApiWritesTest, OnlyGuardedWritesAreHeldAndABookingIsTheSameWhateverThePayment)
{
    // Both bookings have the same amount and differ in payment type and client_sn. The second is
    // expected to be held after the first is lost, so those two fields must not count towards a
    // booking's fingerprint.
    const JsonMap cash{{u"BillMoney"_s, u"30.00"_s}, {u"PayTypeID"_s, u"1"_s}};
    const JsonMap scan{{u"BillMoney"_s, u"30.00"_s}, {u"PayTypeID"_s, u"9"_s}, {u"client_sn"_s, u"SN-1"_s}};
    const struct
    {
        const char* name;
        QString code;
        JsonMap first, again;
        // Calls that are not guarded keep the plain timeout text; only the guarded booking is told
        // as possibly done.
        QString message; // of the lost call
        bool held;
    } cases[] = {
        {"a read", kRead, JsonMap{{u"PN"_s, 1}}, JsonMap{{u"PN"_s, 1}}, u"请求超时。"_s, false},
        {"a keyed write", kKeyed, JsonMap{{u"request_id"_s, u"R1"_s}}, JsonMap{{u"request_id"_s, u"R1"_s}},
         u"请求超时。"_s, false},
        {"a booking paid another way", kBooking, cash, scan, UnansweredWrites::lostText(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UnansweredWrites::instance().clear();
        server.clearRequests();
        const std::optional<ApiAnswerLost> lost = lose(c.code, c.first, Loss::late);
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->message(), c.message);
        bool held = false;
        try {
            awaitTask(Api::call(c.code, c.again));
        } catch (const ApiWriteHeld&) {
            held = true;
        }
        EXPECT_EQ(held, c.held);
        // A held repeat never leaves, so the server has seen only the lost request; otherwise it
        // has seen both.
        EXPECT_EQ(sent(c.code), c.held ? 1 : 2);
    }
}

// A refusal is the server's answer: nothing to hold.
TEST_F(ApiWritesTest, ARefusedWriteMaySimplyBeSentAgain)
{
    const JsonMap params{{u"NAME"_s, u"会员价"_s}};
    server.once(kRecordWrite, LoopbackReply::fail(u"名称重复"_s));
    EXPECT_EQ(apiError(Api::call(kRecordWrite, params)), u"名称重复"_s);
    // A held write would throw ApiWriteHeld here and fail the test, so returning normally shows
    // that the refusal left nothing recorded.
    awaitTask(Api::call(kRecordWrite, params));
    EXPECT_EQ(sent(kRecordWrite), 2);
}

} // namespace
