// Scan-to-pay against the loopback server: the order calls and their parameters, the charge and
// its polling, every way a payment ends, and what the cashier is told. The scanner and the waits
// are fakes, so nothing here waits for real.

#include "core/pay/scan_bar_code_pay.h"

#include "core/l10n/l10n.h"
#include "core/pay/pay_json.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/latch.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QLabel>
#include <QPushButton>
#include <QQueue>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kWeChatCode = u"134567890123456789"_s; // 18 digits from 13
const QString kSerial = u"CSN-20261215-0001"_s;
// The order's shop and the login's shop differ, so a test can see that order creation sends the
// first and the charge the second.
const QString kOrderShop = u"shop-order"_s;
const QString kLoginShop = u"shop-login"_s;

QString keysOf(const JsonMap& params)
{
    // The keys keep the order in which they were put in, so the joined text, such as
    // Money,PayTypeID,client_sn, shows order as well as presence.
    return params.keys().join(u',');
}

JsonMap obj(std::initializer_list<JsonMap::Entry> entries)
{
    // The pay calls read their fields from the map under obj. With no entries this gives an empty
    // obj, not a missing one.
    return JsonMap{{u"obj"_s, JsonMap(entries)}};
}

LoopbackReply orderReply(std::initializer_list<JsonMap::Entry> entries)
{
    return LoopbackReply::ok(obj(entries));
}

// Answers the alerts and questions on the root navigator in a later turn and writes each into
// the timeline. Questions take the next queued answer; with none left they are declined.
class DialogResponder : public NavigatorObserver
{
public:
    // Registers itself for didPush(). The timeline is borrowed from the test and must outlive the
    // responder.
    DialogResponder(Navigator* navigator, QStringList* timeline) : navigator_(navigator), timeline_(timeline)
    {
        navigator_->addObserver(this);
    }
    ~DialogResponder() override
    {
        if (navigator_)
            navigator_->removeObserver(this);
    }

    void didPush(Route* route, Route*) override
    {
        // Questions and alerts are told apart by route name; any other route pushed is left alone
        // and not written down.
        const bool question = route->name() == u"AskDialog"_s;
        if (!question && route->name() != u"AlertDialog"_s)
            return;
        QPointer<QWidget> content = route->content();
        auto* label = content ? content->findChild<QLabel*>(u"dialogMessage"_s) : nullptr;
        const QString message = label ? label->text() : QString();
        // An alert only has to be closed, so it is confirmed whatever is queued, and it takes no
        // answer from the queue.
        bool confirm = true;
        if (question) {
            timeline_->append(u"ask "_s + message);
            // The empty check comes first because dequeue() on an empty QQueue is not allowed; it
            // also makes declining the default.
            confirm = !answers.isEmpty() && answers.dequeue();
        } else {
            timeline_->append(u"alert "_s + message);
        }
        // The click waits for a later turn of the event loop, when the push has returned. content
        // is also the timer's context object, so the click is dropped if the dialog goes away
        // before then.
        QTimer::singleShot(0, content, [content, confirm] {
            if (auto* b = content->findChild<QPushButton*>(confirm ? u"dialogConfirm"_s : u"dialogCancel"_s))
                b->click();
        });
    }

    QQueue<bool> answers;

private:
    QPointer<Navigator> navigator_;
    QStringList* timeline_;
};

class ScanBarCodePayTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        nav = std::make_unique<NavHarness>(QSize(1000, 760));
        page = nav->setRoot(u"PayHostPage"_s);
        responder = std::make_unique<DialogResponder>(nav->navigator, &timeline);
        JsonMap login{{u"UserID"_s, u"u-7"_s}, {u"UserName"_s, u"收银员小王"_s}, {u"ShopID"_s, kLoginShop}};
        Session::instance().beginLogin(LoginModel(login), u"session-1"_s);

        // Both hooks are static, so the real ones are kept and put back in TearDown(); otherwise
        // the fakes, which capture this fixture, would outlive it.
        savedScan = ScanBarCodePay::scanQRCode;
        savedSleep = ScanBarCodePay::sleep;
        ScanBarCodePay::scanQRCode = [this](QWidget* context) -> QCoro::Task<std::optional<QString>> {
            scanContexts.append(context);
            timeline.append(u"scan"_s);
            // An empty queue gives std::nullopt, the same as a cancelled scan, so a payment that
            // scans once too often ends as aborted and does not hang.
            co_return codes.isEmpty() ? std::nullopt : codes.dequeue();
        };
        ScanBarCodePay::sleep = [this](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            // The duration is written before onSleep runs, so a test holding the wait can already
            // find it in the timeline. Without onSleep the wait ends at once.
            timeline.append(u"sleep %1"_s.arg(duration.count()));
            if (onSleep)
                co_await onSleep(duration);
        };
        for (const QString& code :
             {ScanPayRequests::kCreateOrderCode, ScanPayRequests::kChargeCode, ScanPayRequests::kQueryCode}) {
            // code is captured by value because the loop variable is gone when a request arrives.
            // A request is written to the timeline first, then answered from its own queue; an
            // unexpected extra one gets a failure that names the code.
            server.on(code, [this, code](const LoopbackRequest&) {
                timeline.append(code);
                if (replies[code].isEmpty())
                    return LoopbackReply::fail(u"no reply queued for "_s + code);
                return replies[code].dequeue();
            });
        }
        Hud::dismiss();
    }

    void TearDown() override
    {
        ScanBarCodePay::scanQRCode = savedScan;
        ScanBarCodePay::sleep = savedSleep;
        Hud::dismiss();
        // The responder removes itself from the navigator it watches, so it goes before the
        // harness.
        responder.reset();
        nav.reset();
        LoopbackTest::TearDown();
    }

    void queue(const QString& code, LoopbackReply reply) { replies[code].enqueue(std::move(reply)); }
    void queueCreated(const QString& serial = kSerial)
    {
        queue(ScanPayRequests::kCreateOrderCode, orderReply({{u"client_sn"_s, serial}}));
    }

    // The order as a page would hand it over. The callbacks write into the same timeline as the
    // scanner, the waits, the server and the dialogs, so one list shows how they follow each
    // other. amount must parse as a Decimal, since the result is dereferenced.
    ScanBarCodePay::Order order(const QString& amount = u"12.5"_s)
    {
        return ScanBarCodePay::Order{
            .context = page,
            .bizInterface = u"210020502_v4"_s,
            .shopId = kOrderShop,
            .subject = u"商品销售"_s,
            .descStr = u"张三"_s,
            .amount = *Decimal::parse(amount),
            .buildParams = [this]() -> std::optional<JsonMap> {
                // built is read when the builder is called and not when the order is made, so a
                // test may change it up to then.
                ++builds;
                return built;
            },
            .onPaid = [this](const QString& serial,
                             const JsonMap& params) { timeline.append(u"paid "_s + serial + u" "_s + keysOf(params)); },
            .onUnknown =
                [this](const QString& serial, const JsonMap& params) {
                    timeline.append(u"pending "_s + serial + u" "_s + keysOf(params));
                },
        };
    }

    ScanBarCodePay::Result pay(ScanBarCodePay::Order o)
    {
        return awaitTask(ScanBarCodePay::payWithNewOrder(std::move(o)));
    }
    ScanBarCodePay::Result pay() { return pay(order()); }

    // The interface codes of the timeline, in order.
    QStringList calls() const
    {
        QStringList out;
        for (const QString& e : timeline)
            if (e.startsWith(u"000330_"_s))
                out.append(e);
        return out;
    }
    QStringList alerts() const { return timeline.filter(QRegularExpression(u"^alert "_s)); }
    QStringList questions() const { return timeline.filter(QRegularExpression(u"^ask "_s)); }

    std::unique_ptr<NavHarness> nav;
    ProbePage* page = nullptr;
    std::unique_ptr<DialogResponder> responder;
    QStringList timeline;
    // A std::nullopt in the queue is a scan the cashier cancelled.
    QQueue<std::optional<QString>> codes;
    QList<QPointer<QWidget>> scanContexts;
    // Held in the fixture and not passed as a temporary, so the captures of a coroutine lambda
    // stay alive while it is suspended.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> onSleep;
    // Replies a case does not use up stay for the next one, so loops that may leave some clear the
    // map.
    QHash<QString, QQueue<LoopbackReply>> replies;
    std::optional<JsonMap> built = JsonMap{{u"Money"_s, u"12.5"_s}, {u"PayTypeID"_s, u"9"_s}};
    int builds = 0;

    ScanBarCodePay::ScanFunction savedScan;
    ScanBarCodePay::SleepFunction savedSleep;
};

} // namespace

// ---- The order calls as tables, without a server ---------------------------------------------------

TEST(ScanPayRequests, ParametersInTheServersOrder)
{
    const JsonMap recorded{{u"Money"_s, u"8"_s}};
    const JsonMap created =
        ScanPayRequests::createOrderParams(u"REQ"_s, u"210020502_v4"_s, u"s1"_s, *Decimal::parse(u"8.50"_s), recorded);
    EXPECT_EQ(created.keys(), (QStringList{"request_id", "biz_interface", "shop_id", "amount", "params_json"}));
    EXPECT_EQ(created.value(u"params_json"_s).stringValue(), PayJson::encode(Json(recorded), true));

    // Only three fields are set; the others fall back to empty text and still take their place
    // among the seven keys.
    const JsonMap charge = ScanPayRequests::chargeParams({.clientSn = u"SN"_s, .authCode = u"C"_s, .amount = 1});
    EXPECT_EQ(charge.keys(),
              (QStringList{"client_sn", "auth_code", "shopId", "amount", "subject", "operator", "descStr"}));
    EXPECT_EQ(charge.value(u"descStr"_s), Json(QString())) << "empty texts are sent, not left out";

    EXPECT_EQ(ScanPayRequests::queryParams(u"SN"_s).keys(), QStringList{u"client_sn"_s});
}

TEST(ScanPayRequests, StateOfAnAnswer)
{
    // The states are tried in the order paid, waiting, failed over both PAY_CODE and pay_status,
    // ignoring case. FAIL with PENDING is therefore waiting and not failed, and SUCCESS with
    // FAILED is paid. Words that fit none, null values and an empty map are unrecognised, which a
    // payment treats as an unknown result and not as a refusal.
    struct Case
    {
        const char* name;
        JsonMap obj;
        ScanPayState state;
    } cases[] = {
        {"success code", {{u"PAY_CODE"_s, u"SUCCESS"_s}}, ScanPayState::paid},
        {"paid state in lower case", {{u"pay_status"_s, u"paid"_s}}, ScanPayState::paid},
        {"success wins over a failed state",
         {{u"PAY_CODE"_s, u"SUCCESS"_s}, {u"pay_status"_s, u"FAILED"_s}},
         ScanPayState::paid},
        {"waiting in lower case", {{u"PAY_CODE"_s, u"waiting"_s}}, ScanPayState::waiting},
        {"the gateway's spelling", {{u"PAY_CODE"_s, u"WIATING"_s}}, ScanPayState::waiting},
        {"pending wins over a fail code",
         {{u"PAY_CODE"_s, u"FAIL"_s}, {u"pay_status"_s, u"PENDING"_s}},
         ScanPayState::waiting},
        {"fail code", {{u"PAY_CODE"_s, u"FAIL"_s}}, ScanPayState::failed},
        {"failed state", {{u"pay_status"_s, u"Failed"_s}}, ScanPayState::failed},
        {"unknown words", {{u"PAY_CODE"_s, u"CLOSED"_s}, {u"pay_status"_s, u"REFUNDED"_s}}, ScanPayState::unrecognised},
        {"nothing said", {}, ScanPayState::unrecognised},
        {"null values", {{u"PAY_CODE"_s, Json()}, {u"pay_status"_s, Json()}}, ScanPayState::unrecognised},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanPayRequests::stateOf(c.obj), c.state);
    }
}

TEST(ScanPayRequests, CreatedSerialOnlyAsNonEmptyText)
{
    // The serial is taken only as text: the number 7 is not turned into "7", and an empty text
    // counts as none. Data of a wrong shape gives std::nullopt and no error, so the payment can
    // ask whether to retry.
    struct Case
    {
        const char* name;
        Json data;
        std::optional<QString> serial;
    } cases[] = {
        {"text", obj({{u"client_sn"_s, u"SN-1"_s}}), u"SN-1"_s},
        {"empty text", obj({{u"client_sn"_s, u""_s}}), std::nullopt},
        {"number", obj({{u"client_sn"_s, qint64(7)}}), std::nullopt},
        {"no serial", obj({}), std::nullopt},
        {"obj not a map", JsonMap{{u"obj"_s, u"SN-1"_s}}, std::nullopt},
        {"no data", Json(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanPayRequests::createdClientSn(c.data), c.serial);
    }
}

TEST(ScanPayRequests, RecordedParametersAddSubjectOperatorAndDescription)
{
    // subject is already in the built map. With a new value it is replaced where it stands, second
    // in order; an empty value leaves old in place instead of blanking it.
    const JsonMap built{{u"Money"_s, u"3"_s}, {u"subject"_s, u"old"_s}};
    struct Case
    {
        const char* name;
        QString operatorName;
        QString subject;
        QString descStr;
        QStringList keys;
        QString subjectValue;
    } cases[] = {
        {"all three", u"小王"_s, u"商品销售"_s, u"张三"_s, {"Money", "subject", "operator", "descStr"}, u"商品销售"_s},
        {"empty ones left out", QString(), QString(), QString(), {"Money", "subject"}, u"old"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operator is not an argument: snapshotParams() takes it from the session's UserName,
        // so each case signs in again.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"UserName"_s, c.operatorName}}), u"s"_s);
        const JsonMap recorded = ScanBarCodePay::snapshotParams(built, c.subject, c.descStr);
        EXPECT_EQ(recorded.keys(), c.keys);
        EXPECT_EQ(recorded.value(u"subject"_s).stringValue(), c.subjectValue);
        EXPECT_EQ(built.size(), 2) << "the built parameters stay as they were";
    }
    Session::instance().clear();
}

// ---- A whole payment against the loopback server ------------------------------------------------------

TEST_F(ScanBarCodePayTest, PaidAtTheSecondPollWithEveryRequestAsTheServerReadsIt)
{
    // Queued in the order the calls come: the charge leaves the payment waiting, the first query
    // still finds it pending and the second finds it paid.
    queueCreated();
    queue(ScanPayRequests::kChargeCode,
          orderReply({{u"PAY_CODE"_s, u"WAITING"_s}, {u"PAY_MESSAGE"_s, u"等待用户输入密码"_s}}));
    queue(ScanPayRequests::kQueryCode, orderReply({{u"pay_status"_s, u"PENDING"_s}}));
    queue(ScanPayRequests::kQueryCode, orderReply({{u"pay_status"_s, u"PAID"_s}}));
    // The blanks must not reach the server; the charge below is compared with the bare code.
    codes.enqueue(u"  "_s + kWeChatCode + u" "_s);

    const auto result = pay(order(u"12.345"_s));

    EXPECT_EQ(result.outcome, ScanPayOutcome::paid);
    // The first query follows the charge at once, and the 3000 ms lie between the queries. The
    // order is made before the scanner opens, so its serial is known by the time of the charge.
    EXPECT_EQ(timeline,
              (QStringList{"000330_10", "scan", "000330_11", "000330_12", "sleep 3000", "000330_12",
                           "paid " + kSerial + " Money,PayTypeID,client_sn"}));
    EXPECT_EQ(result.clientSn, kSerial);
    // 12.345 is rounded to 12.35, and that amount goes into both the order and the charge. Money
    // stays 12.5, as it comes from the builder.
    EXPECT_EQ(result.amount.toString(), u"12.35"_s);
    ASSERT_TRUE(result.params);
    EXPECT_EQ(result.params->keys(), (QStringList{"Money", "PayTypeID", "client_sn"}));
    EXPECT_EQ(result.params->value(u"client_sn"_s).stringValue(), kSerial);
    EXPECT_EQ(builds, 1);

    const auto created = server.requestsFor(ScanPayRequests::kCreateOrderCode).value(0);
    EXPECT_TRUE(created.signatureValid);
    // A random UUID in upper case: the third group begins with 4 for the version, the fourth with
    // 8, 9, A or B for the variant.
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_s)
                    .match(created.param(u"request_id"_s))
                    .hasMatch())
        << created.param(u"request_id"_s).toStdString();
    EXPECT_EQ(created.param(u"biz_interface"_s), u"210020502_v4"_s);
    EXPECT_EQ(created.param(u"shop_id"_s), kOrderShop);
    EXPECT_EQ(created.param(u"amount"_s), u"12.35"_s) << "the order records what the charge takes";
    // What the order records is the built map plus the three texts, without client_sn, since the
    // server has yet to give the serial.
    const JsonMap recorded{{u"Money"_s, u"12.5"_s},
                           {u"PayTypeID"_s, u"9"_s},
                           {u"subject"_s, u"商品销售"_s},
                           {u"operator"_s, u"收银员小王"_s},
                           {u"descStr"_s, u"张三"_s}};
    EXPECT_EQ(created.param(u"params_json"_s), PayJson::encode(Json(recorded), true));

    const auto charge = server.requestsFor(ScanPayRequests::kChargeCode).value(0);
    const QList<std::pair<QString, QString>> expectedCharge = {
        {u"client_sn"_s, kSerial}, {u"auth_code"_s, kWeChatCode}, {u"shopId"_s, kLoginShop},
        {u"amount"_s, u"12.35"_s}, {u"subject"_s, u"商品销售"_s}, {u"operator"_s, u"收银员小王"_s},
        {u"descStr"_s, u"张三"_s},
    };
    for (const auto& [key, value] : expectedCharge)
        EXPECT_EQ(charge.param(key), value) << key.toStdString();
    for (const auto& query : server.requestsFor(ScanPayRequests::kQueryCode))
        EXPECT_EQ(query.param(u"client_sn"_s), kSerial);

    const QStringList shown = Hud::history();
    const QStringList expectedShown = {u"准备支付..."_s, u"等待用户输入密码"_s, u"支付中..."_s, u"支付成功"_s};
    EXPECT_EQ(shown.mid(shown.size() - expectedShown.size()), expectedShown);
    EXPECT_TRUE(alerts().isEmpty()) << alerts().join(u'\n').toStdString();
}

TEST_F(ScanBarCodePayTest, HowAChargeEnds)
{
    const QString suffix = u"，请前往支付补单查询支付结果"_s;
    // failed is kept for a clear refusal by the server, and then no parameters are handed back. A
    // broken call or an unfamiliar state leaves open whether the money was taken, so it ends as
    // unknown and returns the parameters with the serial. paid returns them too, which makes
    // pending true there.
    struct Case
    {
        const char* name;
        LoopbackReply charge;
        QList<LoopbackReply> queries;
        ScanPayOutcome outcome;
        QStringList alerts;
        bool pending; // the serial and parameters come back to be held
    } cases[] = {
        {"paid at once", orderReply({{u"PAY_CODE"_s, u"SUCCESS"_s}}), {}, ScanPayOutcome::paid, {}, true},
        {"refused with the server's reason",
         orderReply({{u"PAY_CODE"_s, u"FAIL"_s}, {u"PAY_MESSAGE"_s, u"余额不足"_s}}),
         {},
         ScanPayOutcome::failed,
         {u"alert 支付失败:余额不足"_s},
         false},
        {"refused without a reason",
         orderReply({{u"pay_status"_s, u"FAILED"_s}}),
         {},
         ScanPayOutcome::failed,
         {u"alert 支付失败:订单支付失败"_s},
         false},
        {"an answer of no known state",
         orderReply({{u"PAY_CODE"_s, u"CLOSED"_s}}),
         {},
         ScanPayOutcome::unknown,
         {u"alert 支付结果未知，请在支付补单中查询"_s},
         true},
        {"the charge call fails",
         LoopbackReply::fail(u"网关繁忙"_s),
         {},
         ScanPayOutcome::unknown,
         {u"alert 网关繁忙"_s + suffix},
         true},
        {"refused while polling",
         orderReply({{u"PAY_CODE"_s, u"waiting"_s}}),
         {orderReply({{u"pay_status"_s, u"PENDING"_s}}),
          orderReply({{u"pay_status"_s, u"FAILED"_s}, {u"PAY_MESSAGE"_s, u"用户取消"_s}})},
         ScanPayOutcome::failed,
         {u"alert 支付失败:用户取消"_s},
         false},
        {"no known state while polling",
         orderReply({{u"pay_status"_s, u"PENDING"_s}}),
         {orderReply({{u"pay_status"_s, u"CLOSED"_s}})},
         ScanPayOutcome::unknown,
         {u"alert 支付结果未知，请在支付补单中查询"_s},
         true},
        {"a query fails",
         orderReply({{u"pay_status"_s, u"PENDING"_s}}),
         {LoopbackReply::fail(u"查询失败"_s)},
         ScanPayOutcome::unknown,
         {u"alert 查询失败"_s + suffix},
         true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        timeline.clear();
        server.clearRequests();
        queueCreated();
        queue(ScanPayRequests::kChargeCode, c.charge);
        for (const auto& q : c.queries)
            queue(ScanPayRequests::kQueryCode, q);
        codes.enqueue(kWeChatCode);

        const auto result = pay();

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(alerts(), c.alerts);
        // A payment that went on after its end would send one query too many, and one that gave up
        // early would send too few.
        EXPECT_EQ(server.requestsFor(ScanPayRequests::kQueryCode).size(), c.queries.size());
        EXPECT_EQ(result.params.has_value(), c.pending);
        const QString callback = timeline.filter(QRegularExpression(u"^(paid|pending) "_s)).value(0);
        // The alert waits for the cashier, so a callback made after it would leave the page
        // without the serial for as long as it stays open. Neighbouring places in the timeline
        // prove the order.
        if (c.outcome == ScanPayOutcome::unknown) {
            EXPECT_EQ(timeline.indexOf(callback) + 1, timeline.indexOf(c.alerts.value(0)))
                << "the serial is held before the alert";
        }
        EXPECT_EQ(callback.isEmpty(), !c.pending);
        if (result.params) {
            EXPECT_EQ(result.params->value(u"client_sn"_s).stringValue(), kSerial);
        }
        EXPECT_FALSE(Hud::waitingActive() && c.outcome != ScanPayOutcome::paid) << "alerts replace the overlay";
    }
}

TEST_F(ScanBarCodePayTest, FiftyNineWaitingAnswersTimeOutThreeSecondsAfterTheLast)
{
    queueCreated();
    queue(ScanPayRequests::kChargeCode, orderReply({{u"PAY_CODE"_s, u"WAITING"_s}}));
    // One reply more than the limit is queued, so that a query too many would be answered normally
    // and show up in the count.
    for (int i = 0; i < ScanBarCodePay::kMaxQueries + 1; ++i)
        queue(ScanPayRequests::kQueryCode, orderReply({{u"pay_status"_s, u"PENDING"_s}}));
    codes.enqueue(kWeChatCode);

    const auto result = pay();

    EXPECT_EQ(result.outcome, ScanPayOutcome::unknown);
    EXPECT_EQ(server.requestsFor(ScanPayRequests::kQueryCode).size(), 59);
    // The wait also follows the last query, so 59 queries make 59 waits and not 58. Together that
    // is 177 seconds of waiting before the time-out is told.
    EXPECT_EQ(timeline.count(u"sleep 3000"_s), 59);
    EXPECT_EQ(timeline.mid(timeline.size() - 4),
              (QStringList{"000330_12", "sleep 3000", "pending " + kSerial + " Money,PayTypeID,client_sn",
                           "alert 支付验证超时，请在支付补单中查询"}));
    ASSERT_TRUE(result.params);
    EXPECT_EQ(result.params->value(u"client_sn"_s).stringValue(), kSerial);
}

TEST_F(ScanBarCodePayTest, ConnectionLostWhilePollingLeavesThePaymentPending)
{
    queueCreated();
    queue(ScanPayRequests::kChargeCode, orderReply({{u"PAY_CODE"_s, u"WAITING"_s}}));
    queue(ScanPayRequests::kQueryCode, orderReply({{u"pay_status"_s, u"PENDING"_s}}));
    codes.enqueue(kWeChatCode);
    // The server goes away between two queries.
    onSleep = [this](std::chrono::milliseconds) -> QCoro::Task<void> {
        // Runs in the wait after the first query, so the charge and one PENDING answer have
        // arrived and the second query finds no server.
        server.stop();
        co_return;
    };

    const auto result = pay();

    EXPECT_EQ(result.outcome, ScanPayOutcome::unknown);
    ASSERT_TRUE(result.params);
    EXPECT_EQ(result.params->value(u"client_sn"_s).stringValue(), kSerial);
    ASSERT_EQ(alerts().size(), 1);
    const QString alert = alerts().first();
    EXPECT_TRUE(alert.endsWith(u"，请前往支付补单查询支付结果"_s)) << alert.toStdString();
    // The alert must be longer than its fixed parts. The text of a lost connection is not compared
    // word for word, only that there is one.
    EXPECT_GT(alert.size(), QString(u"alert ，请前往支付补单查询支付结果"_s).size()) << "the failure itself is said";
}

TEST_F(ScanBarCodePayTest, OrderCreationRetriesWithTheSameRequestAndParameters)
{
    // A refused creation asks with the server's reason; an answer without a serial asks with a
    // general text. In the first case the first reply fails, the second has an empty obj and the
    // third brings the serial, so two yes answers lead to three requests.
    struct Case
    {
        const char* name;
        QList<LoopbackReply> creations;
        QList<bool> answers;
        QStringList questions;
        ScanPayOutcome outcome;
    } cases[] = {
        {"retried twice, then made",
         {LoopbackReply::fail(u"服务器繁忙"_s), orderReply({}), orderReply({{u"client_sn"_s, kSerial}})},
         {true, true},
         {u"ask 服务器繁忙\n是否重试？"_s, u"ask 支付订单准备失败，是否重试？"_s},
         ScanPayOutcome::paid},
        {"a failure not retried",
         {LoopbackReply::fail(u"服务器繁忙"_s)},
         {false},
         {u"ask 服务器繁忙\n是否重试？"_s},
         ScanPayOutcome::aborted},
        {"no serial, not retried",
         {orderReply({{u"client_sn"_s, u""_s}})},
         {false},
         {u"ask 支付订单准备失败，是否重试？"_s},
         ScanPayOutcome::aborted},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        timeline.clear();
        server.clearRequests();
        builds = 0;
        for (const auto& r : c.creations)
            queue(ScanPayRequests::kCreateOrderCode, r);
        for (bool a : c.answers)
            responder->answers.enqueue(a);
        // Queued for aborted cases too, which never reach the charge; that is why replies and
        // codes are cleared at the end of each turn.
        queue(ScanPayRequests::kChargeCode, orderReply({{u"PAY_CODE"_s, u"SUCCESS"_s}}));
        codes.enqueue(kWeChatCode);

        const auto result = pay();

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(questions(), c.questions);
        EXPECT_EQ(builds, 1);
        const auto made = server.requestsFor(ScanPayRequests::kCreateOrderCode);
        ASSERT_EQ(made.size(), c.creations.size());
        for (const auto& r : made) {
            // The id belongs to the payment and not to the attempt, so repeated attempts can be
            // recognised as one order.
            EXPECT_EQ(r.param(u"request_id"_s), made.first().param(u"request_id"_s));
            EXPECT_EQ(r.param(u"params_json"_s), made.first().param(u"params_json"_s));
        }
        EXPECT_EQ(timeline.contains(u"scan"_s), c.outcome != ScanPayOutcome::aborted);
        replies.clear();
        codes.clear();
    }

    // A new payment is a new order.
    timeline.clear();
    // Read before the record is cleared. The new payment below ends at the scanner, as codes is
    // empty, but by then its order has been sent.
    const QString earlier = server.requestsFor(ScanPayRequests::kCreateOrderCode).value(0).param(u"request_id"_s);
    server.clearRequests();
    queueCreated();
    pay();
    EXPECT_NE(server.requestsFor(ScanPayRequests::kCreateOrderCode).value(0).param(u"request_id"_s), earlier);
}

TEST_F(ScanBarCodePayTest, ParametersThatCannotBeBuiltMakeNoOrder)
{
    // No map, an exception and a missing builder must all end in the same way, with one alert; the
    // exception does not leave payWithNewOrder().
    struct Case
    {
        const char* name;
        std::function<std::optional<JsonMap>()> build;
    } cases[] = {
        {"none", [] { return std::optional<JsonMap>(); }},
        {"throws", []() -> std::optional<JsonMap> { throw std::runtime_error("bad cart"); }},
        {"no builder", {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        timeline.clear();
        auto o = order();
        o.buildParams = c.build;
        const auto result = pay(std::move(o));
        EXPECT_EQ(result.outcome, ScanPayOutcome::aborted);
        EXPECT_EQ(timeline, QStringList{u"alert 支付参数生成失败"_s});
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ScanBarCodePayTest, AmountsThatRoundToNothingMakeNoOrder)
{
    // The amount is rounded before it is compared with zero: 0.004 becomes 0.00 and is refused
    // just like 0 and -3.
    struct Case
    {
        S::Kind language;
        const char* amount;
        QString alert;
    } cases[] = {
        {S::Kind::Zh, "0", u"扫码支付金额必须大于0"_s},
        {S::Kind::ZhHant, "0.004", u"掃碼付款金額必須大於0"_s},
        {S::Kind::En, "-3", u"The scan payment amount must be greater than 0."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        LanguageScope language(c.language);
        timeline.clear();
        const auto result = pay(order(QString::fromLatin1(c.amount)));
        EXPECT_EQ(result.outcome, ScanPayOutcome::aborted);
        EXPECT_EQ(timeline, QStringList{u"alert "_s + c.alert});
        EXPECT_TRUE(result.clientSn.isEmpty());
    }
    // The amount is checked before the builder is called, so a refused one builds nothing.
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ScanBarCodePayTest, CodesThatAreNoPaymentCodeAskToScanAgain)
{
    const QString question = u"ask 这不是有效的微信或支付宝付款码，是否重新扫码？"_s;
    const QString paidLine = u"paid "_s + kSerial + u" Money,PayTypeID,client_sn"_s;
    // ABC-123 is stopped by the local check and causes no charge. 280012345678901234 has 18 digits
    // from 28 and passes it, so the server is the one to refuse; both lead to the same question
    // after 350 ms. 1345678901234567 begins with 13 but has only 16 digits, so it fails locally.
    struct Case
    {
        const char* name;
        QList<std::optional<QString>> scans;
        QList<LoopbackReply> charges;
        QList<bool> answers;
        QStringList timeline;
        ScanPayOutcome outcome;
    } cases[] = {
        {"scanned text is no payment code, scanned again",
         {u"ABC-123"_s, kWeChatCode},
         {orderReply({{u"PAY_CODE"_s, u"SUCCESS"_s}})},
         {true},
         {"000330_10", "scan", "sleep 350", question, "scan", "000330_11", paidLine},
         ScanPayOutcome::paid},
        {"the server refuses the code, the same order is charged again",
         {u"280012345678901234"_s, kWeChatCode},
         {LoopbackReply::fail(u"付款码错误：不是有效的付款码"_s), orderReply({{u"PAY_CODE"_s, u"SUCCESS"_s}})},
         {true},
         {"000330_10", "scan", "000330_11", "sleep 350", question, "scan", "000330_11", paidLine},
         ScanPayOutcome::paid},
        {"no rescan",
         {u"1345678901234567"_s},
         {},
         {false},
         {"000330_10", "scan", "sleep 350", question},
         ScanPayOutcome::aborted},
        {"scanner cancelled", {std::nullopt}, {}, {}, {"000330_10", "scan"}, ScanPayOutcome::aborted},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        timeline.clear();
        server.clearRequests();
        queueCreated();
        for (const auto& s : c.scans)
            codes.enqueue(s);
        for (const auto& r : c.charges)
            queue(ScanPayRequests::kChargeCode, r);
        for (bool a : c.answers)
            responder->answers.enqueue(a);

        const auto result = pay();

        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(timeline, c.timeline);
        EXPECT_EQ(result.params.has_value(), c.outcome == ScanPayOutcome::paid);
        // A rescan does not make a new order: both charges carry the serial created at the start.
        for (const auto& charge : server.requestsFor(ScanPayRequests::kChargeCode))
            EXPECT_EQ(charge.param(u"client_sn"_s), kSerial);
        replies.clear();
    }
    // builds is not reset between the cases, so it counts one for each payment, those with a
    // second scan included.
    EXPECT_EQ(builds, int(std::size(cases)));
}

TEST_F(ScanBarCodePayTest, TheQuestionWaitsForTheInvalidCodeDelay)
{
    queueCreated();
    codes.enqueue(u"not a code"_s);
    Latch delay;
    std::chrono::milliseconds asked{};
    // The lambda refers to locals of this test, so the task has to be finished before the test
    // returns; awaitTask() below sees to that.
    onSleep = [&](std::chrono::milliseconds d) -> QCoro::Task<void> {
        asked = d;
        co_await delay.wait();
    };
    // The task is not awaited yet: it stops in the held delay, so the test can look at the state
    // in between.
    auto task = ScanBarCodePay::payWithNewOrder(order());
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline.contains(u"sleep 350"_s); }, 5000));
    EXPECT_EQ(asked, ScanBarCodePay::invalidCodeDelay);
    // Gives a question that did not wait the chance to appear.
    QCoreApplication::processEvents();
    EXPECT_TRUE(questions().isEmpty()) << "asked before the delay ended";
    delay.release();
    EXPECT_EQ(awaitTask(std::move(task)).outcome, ScanPayOutcome::aborted);
    EXPECT_EQ(questions().size(), 1);
}

TEST_F(ScanBarCodePayTest, ACancelledScanCallsNothingBack)
{
    codes.enqueue(std::nullopt);
    // Used directly, without payWithNewOrder(): start() is given an existing serial, so no order
    // is created and a cancelled scan leaves the server without any request.
    ScanBarCodePay pay(u"商品销售"_s, QString(), page);
    int callbacks = 0;
    pay.onPaid = [&](const QString&) { ++callbacks; };
    pay.onUnknown = [&](const QString&) { ++callbacks; };

    EXPECT_EQ(awaitTask(pay.start(kSerial, 5)), ScanPayOutcome::aborted);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(pay.clientSn(), kSerial);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(ScanBarCodePayTest, ARescanStartsTheQueryCountAgain)
{
    // A charge that polled once, then a code the server refuses, then a charge that polls again.
    queue(ScanPayRequests::kChargeCode, orderReply({{u"PAY_CODE"_s, u"WAITING"_s}}));
    // An unrecognised state ends the polling at its first query, which leaves the count at 1.
    queue(ScanPayRequests::kQueryCode, orderReply({{u"pay_status"_s, u"CLOSED"_s}}));
    codes.enqueue(kWeChatCode);
    ScanBarCodePay first(u"商品销售"_s, QString(), page);
    EXPECT_EQ(awaitTask(first.start(kSerial, 5)), ScanPayOutcome::unknown);
    EXPECT_EQ(first.pollCount(), 1);

    queue(ScanPayRequests::kChargeCode, LoopbackReply::fail(u"不是有效的付款码"_s));
    queue(ScanPayRequests::kChargeCode, orderReply({{u"PAY_CODE"_s, u"SUCCESS"_s}}));
    codes.enqueue(kWeChatCode);
    codes.enqueue(kWeChatCode);
    responder->answers.enqueue(true);
    ScanBarCodePay second(u"商品销售"_s, QString(), page);
    QString paidSerial;
    second.onPaid = [&](const QString& serial) { paidSerial = serial; };
    EXPECT_EQ(awaitTask(second.start(kSerial, 5)), ScanPayOutcome::paid);
    // Neither the refused charge nor the one that succeeds leads to a query, so the count is 0.
    EXPECT_EQ(second.pollCount(), 0);
    EXPECT_EQ(paidSerial, kSerial);
}

TEST_F(ScanBarCodePayTest, TheScannerOpensOverWhatIsShownWhenThePageHasGone)
{
    struct Case
    {
        const char* name;
        bool pageGoes;
    } cases[] = {{"page still shown", false}, {"page closed while the order is made", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scanContexts.clear();
        auto* payingPage = nav->push(u"PayingPage"_s);
        // Replaces the handler from SetUp(), so these calls are not in the timeline. Closing the
        // page from inside it puts the loss between asking for the order and opening the scanner.
        server.on(ScanPayRequests::kCreateOrderCode, [&, c](const LoopbackRequest&) {
            if (c.pageGoes)
                AppNavigator::pop(payingPage);
            return orderReply({{u"client_sn"_s, kSerial}});
        });
        codes.enqueue(std::nullopt);
        auto o = order();
        o.context = payingPage;
        EXPECT_EQ(pay(std::move(o)).outcome, ScanPayOutcome::aborted);
        ASSERT_EQ(scanContexts.size(), 1);
        // With the page gone the scanner is given AppNavigator::state() in its place, so it is not
        // handed a closed page.
        if (c.pageGoes)
            EXPECT_EQ(scanContexts.first().data(), AppNavigator::state());
        else
            EXPECT_EQ(scanContexts.first().data(), payingPage);
        if (!c.pageGoes)
            AppNavigator::pop(payingPage);
        NavHarness::settle();
    }
}

TEST_F(ScanBarCodePayTest, TheSerialGoesLastEvenWhenTheBuilderLeftAnEmptyOne)
{
    // An empty client_sn stands first in the built map. Overwriting it where it is would keep it
    // there; the expected order needs it taken out and added again at the end.
    built = JsonMap{{u"client_sn"_s, u""_s}, {u"Money"_s, u"12.5"_s}};
    queueCreated();
    queue(ScanPayRequests::kChargeCode, orderReply({{u"PAY_CODE"_s, u"SUCCESS"_s}}));
    codes.enqueue(kWeChatCode);

    const auto result = pay();

    ASSERT_TRUE(result.params);
    EXPECT_EQ(result.params->keys(), (QStringList{"Money", "client_sn"}));
    EXPECT_EQ(result.params->value(u"client_sn"_s).stringValue(), kSerial);
}

TEST_F(ScanBarCodePayTest, TheCashierIsToldInTheirLanguage)
{
    // A server's own reason is shown as it came, and only the words around it follow the language.
    // FAIL without PAY_MESSAGE falls back to a translated general reason.
    struct Case
    {
        S::Kind language;
        LoopbackReply charge;
        QString alert;
    } cases[] = {
        {S::Kind::ZhHant, orderReply({{u"PAY_CODE"_s, u"FAIL"_s}}), u"alert 付款失敗：訂單付款失敗"_s},
        {S::Kind::En, orderReply({{u"PAY_CODE"_s, u"FAIL"_s}}), u"alert Payment failed: Order payment failed"_s},
        {S::Kind::ZhHant, orderReply({{u"PAY_CODE"_s, u"CLOSED"_s}}), u"alert 付款結果未知，請在付款補單中查詢"_s},
        {S::Kind::En, orderReply({{u"PAY_CODE"_s, u"CLOSED"_s}}),
         u"alert Payment result is unknown. Check it in Payment recovery."_s},
        {S::Kind::ZhHant, LoopbackReply::fail(u"網路逾時"_s), u"alert 網路逾時，請前往付款補單查詢付款結果"_s},
        {S::Kind::En, LoopbackReply::fail(u"Gateway busy"_s),
         u"alert Gateway busy. Go to Payment recovery to check the result."_s},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.alert.toStdString());
        // Has to be in force during the whole payment, because the alert text is made while it
        // runs.
        LanguageScope language(c.language);
        timeline.clear();
        queueCreated();
        queue(ScanPayRequests::kChargeCode, c.charge);
        codes.enqueue(kWeChatCode);
        pay();
        EXPECT_EQ(alerts(), QStringList{c.alert});
    }
}
