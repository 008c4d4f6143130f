/*
 * These tests run the Api client against a loopback server and look at both ends: the data or
 * exception the caller gets, and the requests the server recorded. A test scripts its replies
 * first, where those given with once are used up in order before the standing one given with on,
 * and then waits for the call. Api, Session, Prefs and DeploySettings are reached as shared state,
 * so a test that loops over cases has to set them anew for each case. The later tests cover silent
 * sign-in, the SMS host, plain JSON calls, uploads and the server clock.
 */
#include "core/app/deploy_settings.h"
#include "core/net/api.h"
#include "core/net/api_answer_lost.h"
#include "core/net/api_sign.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "frame_probe.h"
#include "loopback_fixture.h"
#include "shared/models/shop_model.h"
#include "trickling_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

const QString kList = QStringLiteral("2100132");
const QString kLogin = Api::kLoginCode;

// Builds an answer body from exactly the entries given, so a case can leave success out or give it
// an unusual type.
JsonMap envelope(std::initializer_list<JsonMap::Entry> entries)
{
    return JsonMap(entries);
}

// Adds to the loopback fixture the two halves of a silent sign-in, an open session and a server
// that accepts logins, kept apart so that a test can supply one without the other.
class ApiTest : public LoopbackTest
{
protected:
    // Opens the session directly, without a login call: the server records no request and Api
    // remembers no credentials from it. The default Passwd has the form of a digest, which a
    // silent sign-in sends unchanged.
    void signInSession(JsonMap model = JsonMap{
                           {QStringLiteral("CompanyCode"), QStringLiteral("C1")},
                           {QStringLiteral("UserCode"), QStringLiteral("U1")},
                           {QStringLiteral("Passwd"), QStringLiteral("0123456789abcdef0123456789abcdef")},
                           {QStringLiteral("ShopID"), QStringLiteral("7")}})
    {
        Session::instance().beginLogin(LoginModel(model), QStringLiteral("session-1"));
    }

    // The cookie and the UserID serve as markers. A later request carrying BIZ shows that the
    // login's cookie was stored, and a UserID of "new" in the session would show that the login's
    // answer had been passed on to it.
    void acceptLogins()
    {
        server.on(kLogin, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{QStringLiteral("UserID"), QStringLiteral("new")}})
                .withCookie("JSESSIONID=BIZ; Path=/; HttpOnly");
        });
    }

    // Lists the codes in the order of arrival with repeats kept, so one comparison covers a whole
    // exchange of call, login and repeat.
    QStringList codesSent() const
    {
        QStringList codes;
        for (const auto& r : server.requests())
            codes << r.interfaceCode;
        return codes;
    }
};

TEST_F(ApiTest, SignedFormPostCarriesParametersAppIdTimestampAndShopHeader)
{
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(JsonList{1, 2}); });
    // The name holds characters with a meaning in a form body, plus one outside ASCII, and EndDate
    // is null, so a single call covers both the encoding and the dropping of nulls.
    const JsonMap params{{QStringLiteral("PN"), 1},
                         {QStringLiteral("Name"), QStringLiteral("a b+&=中")},
                         {QStringLiteral("EndDate"), Json()}};

    const Json data = awaitTask(Api::call(kList, params));

    EXPECT_EQ(data, Json(JsonList{1, 2}));
    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackRequest& r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, QStringLiteral("/system/systemService"));
    EXPECT_TRUE(r.signatureValid);
    // Names follow the signing order, where upper case sorts before lower case: InterfaceCode,
    // Name and PN come before appid and timestamp. The signature is added after the sorting and so
    // stands last.
    EXPECT_EQ(r.paramNames(), (QStringList{"InterfaceCode", "Name", "PN", "appid", "timestamp", "signature"}));
    EXPECT_EQ(r.param("appid"), kAppId);
    EXPECT_EQ(r.param("Name"), QStringLiteral("a b+&=中"));
    EXPECT_FALSE(r.hasParam("EndDate")) << "null parameters are neither signed nor sent";
    // Encoding belongs to the body only: a space becomes '+', a real '+' becomes %2B, and the
    // Chinese character becomes its three UTF-8 bytes. The signature is made over the raw text, so
    // the server has to decode before it checks.
    EXPECT_TRUE(r.body.contains("Name=a+b%2B%26%3D%E4%B8%AD")) << r.body.constData();
    EXPECT_TRUE(r.header("content-type").startsWith("application/x-www-form-urlencoded"));
    // With no session and no stored shop the header still goes out, with an empty value; this
    // check tells that apart from a header left out.
    EXPECT_TRUE(r.hasHeader("client-shopId"));
    EXPECT_EQ(r.header("client-shopId"), QByteArray());
    EXPECT_FALSE(r.hasHeader("cookie"));
    EXPECT_EQ(params.size(), 3) << "the caller's map is not changed";
}

TEST_F(ApiTest, CallMapGivesAnEmptyMapForDataThatIsNoObject)
{
    // The two replies are used in this order, one for each call below. The second call succeeds
    // with text as its data, and callMap turns that into an empty map instead of an error.
    server.once(kList, LoopbackReply::ok(JsonMap{{QStringLiteral("List"), JsonList{}}}));
    server.once(kList, LoopbackReply::ok(QStringLiteral("text")));
    EXPECT_TRUE(awaitTask(Api::callMap(kList)).contains(QStringLiteral("List")));
    EXPECT_TRUE(awaitTask(Api::callMap(kList)).isEmpty());
}

TEST_F(ApiTest, FixtureAnswerReadsIntoModels)
{
    server.onFixture(kList, fixture(QStringLiteral("net/shop_list.json")));
    const JsonMap data = awaitTask(Api::callMap(kList, JsonMap{{QStringLiteral("PN"), 1}}));
    const QList<ShopModel> shops = J::list<ShopModel>(data.value(QStringLiteral("DataArr")));
    ASSERT_EQ(shops.size(), 2);
    EXPECT_EQ(shops[0].ID(), QStringLiteral("1"));
    EXPECT_EQ(shops[1].NAME(), QStringLiteral("二号店"));
}

TEST_F(ApiTest, EnvelopeSuccessAndFailureForms)
{
    // Success is the number 1, the text "1" or true; the text "true" is a failure. The HTTP status
    // is judged before the body, so a 404 fails even with success 1 inside. An empty body or a
    // JSON value that is no object gets the general server message, while text that is not JSON
    // gets the format message.
    const struct
    {
        const char* name;
        LoopbackReply reply;
        QString error; // empty: success with data 5
    } cases[] = {
        {"success number 1", LoopbackReply::json(envelope({{"success", 1}, {"data", 5}})), {}},
        {"success text 1", LoopbackReply::json(envelope({{"success", "1"}, {"data", 5}})), {}},
        {"success true", LoopbackReply::json(envelope({{"success", true}, {"data", 5}})), {}},
        {"success real 1.0", LoopbackReply::json(envelope({{"success", 1.0}, {"data", 5}})), {}},
        {"success 0 with message", LoopbackReply::json(envelope({{"success", 0}, {"message", "库存不足"}})),
         "库存不足"},
        {"success false with message", LoopbackReply::json(envelope({{"success", false}, {"message", "no"}})), "no"},
        {"success text true is failure", LoopbackReply::json(envelope({{"success", "true"}, {"message", "m"}})), "m"},
        {"numeric message as text", LoopbackReply::json(envelope({{"success", 0}, {"message", 404}})), "404"},
        {"failure without message", LoopbackReply::json(envelope({{"success", 0}})), "服务器异常"},
        {"missing success", LoopbackReply::json(envelope({{"data", 5}})), "服务器异常"},
        {"JSON array", LoopbackReply::json(JsonList{1}), "服务器异常"},
        {"empty answer", LoopbackReply::raw(""), "服务器异常"},
        {"not JSON", LoopbackReply::raw("<html>oops</html>"), "未能读取数据，因为它的格式不正确。"},
        {"HTTP 500", LoopbackReply::raw("", 500), "Request failed: (500)"},
        {"HTTP 404 with envelope", LoopbackReply::json(envelope({{"success", 1}}), 404), "Request failed: (404)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.once(kList, c.reply);
        // An empty error marks a success case. Those cases all carry 5 as data, so the value shows
        // that data was unwrapped from its envelope.
        if (c.error.isEmpty())
            EXPECT_EQ(awaitTask(Api::call(kList)), Json(5));
        else
            EXPECT_EQ(apiError(Api::call(kList)), c.error);
    }
}

TEST_F(ApiTest, TransportFailures)
{
    // The reply comes after 1500 ms, ten times the limit, so a slow machine cannot let it arrive
    // in time.
    Api::instance().setTimeout(std::chrono::milliseconds(150));
    server.once(kList, LoopbackReply::ok().after(1500));
    EXPECT_EQ(apiError(Api::call(kList)), QStringLiteral("请求超时。"));

    // With the server stopped, the connection itself fails, and this gives a different message
    // from a limit that ran out.
    server.stop();
    EXPECT_EQ(apiError(Api::call(kList)), QStringLiteral("似乎已断开与互联网的连接。"));
}

// Each call ends at its limit even while the answer keeps coming, and the wait costs the event
// loop nothing.
TEST_F(ApiTest, ATricklingAnswerEndsAtTheLimitOfTheWholeCall)
{
    constexpr int kLimitMs = 400;
    TricklingServer trickle(40);
    DeploySettings::override(DeploySettings::kBusinessServerBase, trickle.baseUrl());
    Api::instance().setTimeout(std::chrono::milliseconds(kLimitMs));

    FrameProbe probe;
    QElapsedTimer clock;
    clock.start();
    // Three outcomes are kept apart: no value means the call is still open, an empty text means it
    // succeeded, and any other text is the message it failed with.
    std::optional<QString> error;
    QEventLoop loop;
    // The call runs in a coroutine beside a hand-made event loop, so a guard timer can end the
    // wait if the call never does. The lambda needs a name that lives on: its captures sit in the
    // lambda object, not in the coroutine's frame, and are used again after the co_await.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            co_await Api::call(kList);
            error = QString();
        } catch (const ApiException& e) {
            error = e.message();
        }
        loop.quit();
    };
    auto running = run();
    // Generous: a client that restarts its limit with every byte is still waiting then.
    QTimer::singleShot(10 * kLimitMs, &loop, &QEventLoop::quit);
    // Returns when the call ends or when the guard fires after 4000 ms, whichever comes first; the
    // assertion on error below tells which it was.
    loop.exec();
    ASSERT_TRUE(error.has_value()) << "the call was still open";
    const qint64 took = clock.elapsed();
    // Without this check, a call that never reached the server could time out just the same and
    // the test would prove nothing about trickling.
    EXPECT_EQ(trickle.answering(), 1) << "the server never saw the call";
    EXPECT_EQ(*error, QStringLiteral("请求超时。"));
    // With a limit of 400 ms the call may end from 360 ms on, and it has to end before 1600 ms,
    // well ahead of the guard.
    EXPECT_GE(took, kLimitMs * 9 / 10) << "a coarse timer may fire 5% early, no more";
    EXPECT_LT(took, 4 * kLimitMs);
    EXPECT_LE(probe.largestGapMs(), 50) << "the event loop stalled while the answer trickled in";
}

// A failure after the request went out may hide a booking; a refusal or a failure to connect does not.
TEST_F(ApiTest, AnAnswerLostAfterSendingIsToldApartFromARefusal)
{
    Api::instance().setTimeout(std::chrono::milliseconds(150));
    // What counts is whether the server may have acted without the caller learning of it. A late,
    // empty or unreadable answer leaves that open and is marked lost. A clear refusal, an HTTP
    // error status and a failed connection are not.
    const struct
    {
        const char* name;
        // Kept as a function because the set-up must happen at the case's own turn. The case that
        // stops the server has to stay last, since the ones after it would find nobody listening.
        std::function<void()> arrange;
        QString message;
        bool lost;
    } cases[] = {
        {"answer after the limit", [this] { server.once(kList, LoopbackReply::ok(5).after(1500)); }, "请求超时。",
         true},
        {"HTML page with status 200", [this] { server.once(kList, LoopbackReply::raw("<html>")); },
         "未能读取数据，因为它的格式不正确。", true},
        {"empty answer", [this] { server.once(kList, LoopbackReply::raw("")); }, "服务器异常", true},
        {"JSON array", [this] { server.once(kList, LoopbackReply::json(JsonList{1})); }, "服务器异常", true},
        {"refusal", [this] { server.once(kList, LoopbackReply::fail("库存不足")); }, "库存不足", false},
        {"refusal without message",
         [this] {
             server.once(kList, LoopbackReply::json(envelope({{"success", 0}})));
         },
         "服务器异常", false},
        {"HTTP 500", [this] { server.once(kList, LoopbackReply::raw("", 500)); }, "Request failed: (500)", false},
        {"nobody listening", [this] { server.stop(); }, "似乎已断开与互联网的连接。", false},
    };
    // A good answer stands behind the one-time replies. If a call were sent a second time, it
    // would get this one, succeed, and be reported as a missing exception.
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(5); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        try {
            awaitTask(Api::call(kList));
            ADD_FAILURE() << "expected an ApiException";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(ApiAnswerLost::of(e), c.lost);
        }
    }
}

// However an answer's body comes over the wire, the call reads all of it, or fails as an answer
// lost: the request went out and the server may have acted on it.
TEST_F(ApiTest, AnAnswerIsReadWholeHoweverItsBodyComes)
{
    // The rows make a body far larger than a single read would bring, so the client has to gather
    // it from many pieces.
    JsonList rows;
    for (int i = 0; i < 40'000; ++i)
        rows.append(JsonMap{{QStringLiteral("ID"), i}, {QStringLiteral("NAME"), QStringLiteral("会员 %1").arg(i)}});
    const Json data(rows);
    // The exact length of the encoded body; the wrong lengths in the table are worked out from it.
    const qint64 size = LoopbackReply::ok(data).body.size();
    const QString cut = QStringLiteral("似乎已断开与互联网的连接。");
    // The announced length and the bytes really sent vary independently. If more was announced
    // than came, whether by 4096 bytes or by 2 to the power of 50, the call ends as a broken
    // connection. If only half was announced, reading stops there and the cut text fails as JSON,
    // so the message is the one for a wrong format.
    const struct
    {
        const char* name;
        LoopbackReply reply;
        QString error; // empty: the whole data
    } cases[] = {
        {"long, in many pieces", LoopbackReply::ok(data), {}},
        {"long, without a length", LoopbackReply::ok(data).sayingLength(-1), {}},
        {"a length beyond the body", LoopbackReply::ok(data).sayingLength(size + 4096).cutAfterBytes(size), cut},
        {"a length of a petabyte", LoopbackReply::ok(data).sayingLength(qint64(1) << 50).cutAfterBytes(size), cut},
        {"a length short of the body", LoopbackReply::ok(data).sayingLength(size / 2).cutAfterBytes(size),
         QStringLiteral("未能读取数据，因为它的格式不正确。")},
        {"cut off midway", LoopbackReply::ok(data).cutAfterBytes(size / 2), cut},
        {"empty without a length", LoopbackReply::raw("").sayingLength(-1), QStringLiteral("服务器异常")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every try meets the same answer: Qt sends a read again by itself when the connection
        // closes before it has read the answer's head, as a loaded machine may make it.
        const LoopbackReply reply = c.reply;
        server.on(kList, [reply](const LoopbackRequest&) { return reply; });
        if (c.error.isEmpty()) {
            EXPECT_EQ(awaitTask(Api::call(kList)), data);
            continue;
        }
        try {
            awaitTask(Api::call(kList));
            ADD_FAILURE() << "expected an ApiException";
        } catch (const ApiException& e) {
            EXPECT_EQ(e.message(), c.error);
            // Each failure in this table happens after the request went out, so all of them must
            // be marked lost, whatever the message says.
            EXPECT_TRUE(ApiAnswerLost::of(e));
        }
    }
}

TEST_F(ApiTest, StatusFailureStillStoresCookies)
{
    // Cookies are taken from the answer even though its status makes the call fail. The Path
    // attribute is not kept as part of the value.
    server.once(kList, LoopbackReply::raw("boom", 500).withCookie("JSESSIONID=S500; Path=/").withCookie("k=v"));
    EXPECT_EQ(apiError(Api::call(kList)), QStringLiteral("Request failed: (500)"));
    EXPECT_EQ(Api::instance().cookieStore().cookies(QStringLiteral("127.0.0.1")),
              (CookieStore::Cookies{{"JSESSIONID", "S500"}, {"k", "v"}}))
        << "stored under the host alone, without the port";
}

TEST_F(ApiTest, CookiesAreSentBackAndRemoved)
{
    // Each request shows what the answer before it left in the store. The first answer sets a and
    // b, the second removes a with an empty value and changes b to 3, and the third removes b with
    // a Max-Age of 0. The attribute name appears in both spellings, so its case must not matter.
    server.once(kList, LoopbackReply::ok().withCookie("a=1").withCookie("b=2; Path=/"));
    server.once(kList, LoopbackReply::ok().withCookie("a=; Path=/").withCookie("b=3; max-age=3600"));
    server.once(kList, LoopbackReply::ok().withCookie("b=4; Max-Age=0"));
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    for (int i = 0; i < 4; ++i)
        awaitTask(Api::call(kList));

    const auto& r = server.requests();
    ASSERT_EQ(r.size(), 4);
    EXPECT_FALSE(r[0].hasHeader("cookie"));
    EXPECT_EQ(r[1].header("cookie"), QByteArray("a=1; b=2"));
    EXPECT_EQ(r[2].header("cookie"), QByteArray("b=3"));
    EXPECT_FALSE(r[3].hasHeader("cookie")) << "an empty store sends no Cookie header";
}

TEST_F(ApiTest, ShopHeaderFallsBackFromSessionToPreference)
{
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    // An absent sessionShop means no session at all, while an empty QString means a session whose
    // shop is empty. Both fall back to the stored shop, but they get there by different ways.
    const struct
    {
        const char* name;
        std::optional<QString> sessionShop; // absent: no session
        std::optional<QString> storedShop;
        QByteArray expected;
    } cases[] = {
        {"session shop wins", QStringLiteral("7"), QStringLiteral("9"), "7"},
        {"empty session shop uses the stored one", QString(), QStringLiteral("9"), "9"},
        {"no session uses the stored one", std::nullopt, QStringLiteral("9"), "9"},
        {"nothing known sends an empty header", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Session and preference outlive a pass of the loop. Without this, the cases that expect
        // no session would still find the one opened before them.
        Session::instance().clear();
        if (c.sessionShop)
            Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("ShopID"), *c.sessionShop}}), "s");
        // An absent value has to leave nothing stored, or the last case would still send the 9 of
        // the case before it.
        awaitTask(Prefs::setString(QStringLiteral("ShopID"), c.storedShop));
        server.clearRequests();
        awaitTask(Api::call(kList));
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_TRUE(server.requests().first().hasHeader("client-shopId"));
        EXPECT_EQ(server.requests().first().header("client-shopId"), c.expected);
    }
}

TEST_F(ApiTest, NumericShopIdIsSentAsItsText)
{
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    // The shop is a JSON number here, not text, and must still reach the header as "12".
    Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("ShopID"), 12}}), "s");
    awaitTask(Api::call(kList));
    EXPECT_EQ(server.requests().first().header("client-shopId"), QByteArray("12"));
}

TEST_F(ApiTest, DroppedSessionSignsInOnceAndRepeatsWithFreshSignature)
{
    signInSession();
    acceptLogins();
    // The answer comes with a normal HTTP status; its message alone tells the client that the
    // session was dropped. The reply is used once, so the repeat meets the standing answer below.
    server.once(kList, LoopbackReply::fail(QStringLiteral("会话已过期，请先登录!")));
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(QStringLiteral("second")); });

    EXPECT_EQ(awaitTask(Api::call(kList, JsonMap{{QStringLiteral("PN"), 2}})), Json(QStringLiteral("second")));

    // Three requests and no more: the refused call, one login, and the call again with its
    // parameters.
    EXPECT_EQ(codesSent(), (QStringList{kList, kLogin, kList}));
    const auto& r = server.requests();
    EXPECT_EQ(r[2].param("PN"), QStringLiteral("2"));
    EXPECT_TRUE(r[2].signatureValid);
    EXPECT_EQ(r[2].cookie("JSESSIONID"), QStringLiteral("BIZ")) << "the repeat carries the new session";
    // The session was opened without a UserID and the login answer brings one, so a null here
    // proves that the session's model was left alone.
    EXPECT_EQ(Session::instance().loginModel()->values().value("UserID"), Json())
        << "the new sign-in answer is not handed to the session";
}

TEST_F(ApiTest, ReloginHappensAtMostOncePerRequest)
{
    signInSession();
    acceptLogins();
    // This refusal never ends, so a client without a bound on its sign-ins would go round for
    // ever. After one login and one repeat, the second refusal goes to the caller as it came.
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::fail(QStringLiteral("请先登录!")); });
    EXPECT_EQ(apiError(Api::call(kList)), QStringLiteral("请先登录!"));
    EXPECT_EQ(codesSent(), (QStringList{kList, kLogin, kList}));
}

TEST_F(ApiTest, FailedReloginFailsTheRequestWithItsOwnMessage)
{
    signInSession();
    server.on(kLogin, [](const LoopbackRequest&) { return LoopbackReply::fail(QStringLiteral("密码错误")); });
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::fail(QStringLiteral("请先登录!")); });
    // The caller sees why the sign-in failed, not the refusal that set it off, and the call is not
    // sent again.
    EXPECT_EQ(apiError(Api::call(kList)), QStringLiteral("密码错误"));
    EXPECT_EQ(codesSent(), (QStringList{kList, kLogin}));
}

TEST_F(ApiTest, NoSilentSignInWithoutAnOpenSession)
{
    acceptLogins();
    // Everything a sign-in needs is stored and the server would accept it, so the missing session
    // is the only thing that can hold the login back.
    awaitTask(Prefs::setString(QStringLiteral("AuthCode"), QStringLiteral("C9")));
    awaitTask(Prefs::setString(QStringLiteral("UserCode"), QStringLiteral("U9")));
    awaitTask(Prefs::setString(PrefKeys::password, QStringLiteral("typed")));
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::fail(QStringLiteral("请先登录!")); });

    EXPECT_EQ(apiError(Api::call(kList)), QStringLiteral("请先登录!")) << "before any session";

    signInSession();
    Session::instance().clear(); // logout
    // Drops the request of the first half, so that the list checked at the end covers just the
    // call made after logout.
    server.clearRequests();
    EXPECT_EQ(apiError(Api::call(kList)), QStringLiteral("请先登录!")) << "after logout";
    EXPECT_EQ(codesSent(), QStringList{kList});
}

TEST_F(ApiTest, ReloginChoosesEachCredentialAndHashesOnlyTypedPasswords)
{
    // Both values are 32 characters long, so length cannot decide whether to hash. The source
    // decides: Passwd from the session's model is sent as a digest, while a password from the
    // preferences counts as typed text and is hashed.
    const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString typed32 = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345"); // typed, 32 long
    // Each credential is chosen by itself, the model first and the preference second. In the
    // second case the company PC comes from the preferences while the user U1 still comes from the
    // model.
    const struct
    {
        const char* name;
        JsonMap model;
        std::optional<QString> prefPassword;
        QString expCompany, expUser, expPassword;
    } cases[] = {
        {"model credentials, its digest sent as is",
         JsonMap{{"CompanyCode", "C1"}, {"UserCode", "U1"}, {"Passwd", digest}}, QStringLiteral("typed"), "C1", "U1",
         digest},
        {"preferences fill what the model lacks, typed password hashed", JsonMap{{"UserCode", "U1"}},
         QStringLiteral("typed"), "PC", "U1", ApiSign::md5Hex("typed")},
        {"a typed 32-character preference password is still hashed", JsonMap{{"CompanyCode", "C1"}, {"UserCode", "U1"}},
         typed32, "C1", "U1", ApiSign::md5Hex(typed32)},
        {"nothing stored sends the digest of the empty text", JsonMap{{"CompanyCode", "C1"}}, std::nullopt, "C1", "PU",
         ApiSign::md5Hex(QString())},
    };
    acceptLogins();
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Remembered credentials would come before both the model and the preferences, so each
        // case needs an Api that holds none, or the choice it tests would never be reached.
        Api::instance().resetForTests();
        awaitTask(Prefs::setString(QStringLiteral("AuthCode"), QStringLiteral("PC")));
        awaitTask(Prefs::setString(QStringLiteral("UserCode"), QStringLiteral("PU")));
        awaitTask(Prefs::setString(PrefKeys::password, c.prefPassword));
        // Copies of a JsonMap share their entries, so a deep copy keeps the session from changing
        // the table's own map.
        Session::instance().beginLogin(LoginModel(c.model.deepCopy()), "s");
        server.clearRequests();
        server.once(kList, LoopbackReply::fail(QStringLiteral("请先登录!")));
        awaitTask(Api::call(kList));
        const auto logins = server.requestsFor(kLogin);
        ASSERT_EQ(logins.size(), 1);
        EXPECT_EQ(logins[0].param("AuthCode"), c.expCompany);
        EXPECT_EQ(logins[0].param("UserCode"), c.expUser);
        EXPECT_EQ(logins[0].param("Password"), c.expPassword);
    }
}

TEST_F(ApiTest, RememberedCredentialsComeFirstAndKeepTheirKind)
{
    acceptLogins();
    const QString typed32 = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    // This login is what makes Api remember RC and RU. The session opened next holds C1 and U1, so
    // the later sign-in shows which of the two sources wins.
    awaitTask(Api::login(QStringLiteral("RC"), QStringLiteral("RU"), typed32));
    ASSERT_TRUE(Api::instance().hasRememberedCredentials());

    signInSession();
    // The explicit login was recorded as well; with it cleared, the one login counted below can
    // only be the silent one.
    server.clearRequests();
    server.once(kList, LoopbackReply::fail(QStringLiteral("请先登录!")));
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    awaitTask(Api::call(kList));

    const auto logins = server.requestsFor(kLogin);
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].param("AuthCode"), QStringLiteral("RC"));
    EXPECT_EQ(logins[0].param("UserCode"), QStringLiteral("RU"));
    // Api has to remember that this password was typed. Taken for a digest because of its 32
    // characters, it would be sent unhashed and the sign-in would fail.
    EXPECT_EQ(logins[0].param("Password"), ApiSign::md5Hex(typed32)) << "typed text stays typed text";

    Api::clearSession();
    EXPECT_FALSE(Api::instance().hasRememberedCredentials());
    EXPECT_TRUE(Api::instance().cookieStore().isEmpty());
}

TEST_F(ApiTest, LoginSendsDeviceFactsAndRemembersOnlyOnSuccess)
{
    // The failure comes first on purpose: once a login had succeeded, the check that nothing is
    // remembered could no longer tell what a refused login does.
    server.once(kLogin, LoopbackReply::fail(QStringLiteral("用户不存在")));
    EXPECT_EQ(apiError(Api::login("C", "U", "pw")), QStringLiteral("用户不存在"));
    EXPECT_FALSE(Api::instance().hasRememberedCredentials());

    const QString typed32 = QStringLiteral("0123456789abcdef0123456789abcdef"); // looks like a digest
    server.once(kLogin, LoopbackReply::ok(JsonMap{{QStringLiteral("UserID"), QStringLiteral("u-1")}}));
    const Json data = awaitTask(Api::login("C", "U", typed32));
    EXPECT_EQ(J::str(data.mapValue().value("UserID")), QStringLiteral("u-1"));
    EXPECT_TRUE(Api::instance().hasRememberedCredentials());

    // The refused login was recorded too, so the successful one is the last.
    const LoopbackRequest r = server.requestsFor(kLogin).last();
    EXPECT_EQ(r.paramNames(),
              (QStringList{"AppType", "AuthCode", "IMEI", "InterfaceCode", "Password", "PhoneName", "UserCode",
                           "VersionText", "appid", "platform", "timestamp", "signature"}));
    EXPECT_EQ(r.param("Password"), ApiSign::md5Hex(typed32)) << "what the user typed is always hashed";
    EXPECT_EQ(r.param("AppType"), QStringLiteral("0"));
    EXPECT_EQ(r.param("platform"), QStringLiteral("0"));
    EXPECT_EQ(r.param("VersionText"), QStringLiteral("7.3.0"));
    EXPECT_EQ(r.param("PhoneName"), QStringLiteral("TEST-PC"));
    EXPECT_EQ(r.param("IMEI"), QStringLiteral("DEVICE-1"));
}

TEST_F(ApiTest, SmsCallsGoToTheSmsServerWithTheBusinessSession)
{
    signInSession();
    acceptLogins();
    // Puts the business cookie into the store under 127.0.0.1. The SMS calls go to localhost,
    // whose cookies are kept apart, so finding BIZ there shows that the client carries it across.
    awaitTask(Api::login("C1", "U1", "pw")); // business host now holds JSESSIONID=BIZ
    server.on(QStringLiteral("sms1"), [](const LoopbackRequest&) {
        return LoopbackReply::ok(7).withCookie("JSESSIONID=SMS").withCookie("lang=zh");
    });

    EXPECT_EQ(awaitTask(Api::callSign(QStringLiteral("sms1"), JsonMap())), Json(7));
    awaitTask(Api::callSign(QStringLiteral("sms1"), JsonMap()));

    const auto sms = server.requestsFor(QStringLiteral("sms1"));
    ASSERT_EQ(sms.size(), 2);
    EXPECT_EQ(sms[0].path, QStringLiteral("/prod-api/system/systemService"));
    EXPECT_EQ(sms[0].host, QStringLiteral("localhost"));
    EXPECT_TRUE(sms[0].signatureValid);
    EXPECT_EQ(sms[0].header("client-shopId"), QByteArray("7"));
    // The first SMS call already carries the business session, before the SMS host has set any
    // cookie. Its answer then brings a JSESSIONID of its own and lang; in the second request only
    // lang has been added.
    EXPECT_EQ(sms[0].header("cookie"), QByteArray("JSESSIONID=BIZ"));
    EXPECT_EQ(sms[1].header("cookie"), QByteArray("JSESSIONID=BIZ; lang=zh"))
        << "the business JSESSIONID replaces the SMS host's own";
}

TEST_F(ApiTest, SmsUnauthorizedSignsInAtTheBusinessServer)
{
    signInSession();
    acceptLogins();
    // The marker inside the message asks for a sign-in here, in place of the login text that the
    // business server uses.
    server.once(QStringLiteral("sms2"), LoopbackReply::fail(QStringLiteral("[SMS_UNAUTHORIZED] token")));
    server.on(QStringLiteral("sms2"), [](const LoopbackRequest&) { return LoopbackReply::ok(1); });

    EXPECT_EQ(awaitTask(Api::callSign(QStringLiteral("sms2"), JsonMap())), Json(1));
    const auto& r = server.requests();
    // The SMS call, the login and the repeat. The host names show that the login goes to the
    // business server and the repeat returns to the SMS one.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1].interfaceCode, kLogin);
    EXPECT_EQ(r[1].host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(r[2].host, QStringLiteral("localhost"));
}

TEST_F(ApiTest, SendJsonReturnsEveryStatusAndSendsOnlyTheGivenHeaders)
{
    const QString path = QStringLiteral("/qualification/check");
    const QString url = server.smsBaseUrl() + path;
    // The handler sends the parsed request body back inside its answer, so one assertion on echo
    // covers both directions. The status is 500 to show that sendJson hands over status and body
    // where call would throw.
    server.onPath("POST", QStringLiteral("/prod-api") + path, [](const LoopbackRequest& r) {
        return LoopbackReply::json(JsonMap{{QStringLiteral("echo"), *Json::parse(QByteArrayView(r.body))}}, 500);
    });
    const Api::Headers headers{{"Authorization", "Bearer t"}};

    const ApiJsonResponse a =
        awaitTask(Api::sendJson("POST", url, JsonMap{{QStringLiteral("phone"), QStringLiteral("138")}}, headers));

    EXPECT_EQ(a.statusCode, 500);
    ASSERT_TRUE(a.body.has_value());
    EXPECT_EQ(a.body->mapValue().value("echo"), Json(JsonMap{{QStringLiteral("phone"), QStringLiteral("138")}}));
    const LoopbackRequest& r = server.requests().first();
    EXPECT_EQ(r.header("authorization"), QByteArray("Bearer t"));
    EXPECT_TRUE(r.header("content-type").startsWith("application/json"));
    EXPECT_FALSE(r.hasHeader("client-shopId"));
    // No form parameters means nothing was signed: neither appid, timestamp nor signature is added
    // to a plain JSON call.
    EXPECT_TRUE(r.params.isEmpty());

    server.once(path + QStringLiteral("/x"), LoopbackReply::raw("not json", 200));
    const ApiJsonResponse b = awaitTask(Api::sendJson("GET", server.baseUrl() + path + "/x", std::nullopt, {}));
    EXPECT_EQ(b.statusCode, 200);
    // A body that is not JSON leaves the optional empty and raises no error, so callers must test
    // it before they read it.
    EXPECT_FALSE(b.body.has_value());
    EXPECT_EQ(server.requests().last().method, "GET");
    EXPECT_TRUE(server.requests().last().body.isEmpty());
}

TEST_F(ApiTest, SendJsonUnauthorizedSignsInAndRepeatsOnlyWithASession)
{
    acceptLogins();
    const QString path = QStringLiteral("/prod-api/sms/info");
    const LoopbackReply unauthorized =
        LoopbackReply::json(JsonMap{{QStringLiteral("code"), QStringLiteral("SMS_UNAUTHORIZED")}}, 401);
    // This is the answer a repeated call would get. Without a session the one-time 401 must come
    // back instead, which proves that no repeat was made.
    server.onPath("GET", path, [](const LoopbackRequest&) { return LoopbackReply::json(JsonMap{{"ok", 1}}); });

    server.once(path, unauthorized);
    const ApiJsonResponse without =
        awaitTask(Api::sendJson("GET", server.smsBaseUrl() + "/sms/info", std::nullopt, {}));
    EXPECT_EQ(without.statusCode, 401) << "no session: no sign-in";
    EXPECT_TRUE(server.requestsFor(kLogin).isEmpty());

    signInSession();
    // The first 401 was used up by the call without a session, so it is queued again. The status
    // 200 below can then only come from the repeat after the login.
    server.once(path, unauthorized);
    const ApiJsonResponse with = awaitTask(Api::sendJson("GET", server.smsBaseUrl() + "/sms/info", std::nullopt, {}));
    EXPECT_EQ(with.statusCode, 200);
    EXPECT_EQ(server.requestsFor(kLogin).size(), 1);
}

TEST_F(ApiTest, UploadPostsMultipartWithoutSigning)
{
    const QString path = QStringLiteral("/toFileUpload/oneFileUpload");
    server.onPath("POST", path, [](const LoopbackRequest&) {
        return LoopbackReply::json(JsonMap{{QStringLiteral("url"), QStringLiteral("/img/1.jpg")}});
    });
    // The length is given by hand and has to match the literal: 4 + 8 + 2 + 7 = 21 bytes. The data
    // holds bytes that are not valid UTF-8, and a line break followed by two dashes, which is how
    // a multipart boundary begins, so it must pass through unchanged.
    const QByteArray jpeg("\xff\xd8\xff\xe0 binary \r\n-- data", 21);

    const Json answer = awaitTask(
        Api::upload(jpeg, JsonMap{{QStringLiteral("type"), QStringLiteral("goods")}, {QStringLiteral("n"), 3}},
                    QStringLiteral("photo.jpg")));

    EXPECT_EQ(J::str(answer.mapValue().value("url")), QStringLiteral("/img/1.jpg"));
    const LoopbackRequest& r = server.requests().first();
    EXPECT_TRUE(r.header("content-type").startsWith("multipart/form-data"));
    EXPECT_FALSE(r.hasHeader("client-shopId"));
    // The fields come first, in the order of the map and with the number 3 as text, and the file
    // is the last part.
    ASSERT_EQ(r.parts.size(), 3);
    EXPECT_EQ(r.parts[0].name, QStringLiteral("type"));
    EXPECT_EQ(r.parts[0].data, QByteArray("goods"));
    EXPECT_EQ(r.parts[1].name, QStringLiteral("n"));
    EXPECT_EQ(r.parts[1].data, QByteArray("3"));
    EXPECT_EQ(r.parts[2].name, QStringLiteral("file"));
    EXPECT_EQ(r.parts[2].fileName, QStringLiteral("photo.jpg"));
    EXPECT_EQ(r.parts[2].contentType, QByteArray("image/jpeg"));
    EXPECT_EQ(r.parts[2].data, jpeg);

    // An upload answer that is not JSON is handed over as plain text, where call would report a
    // format error. An error status still fails.
    server.once(path, LoopbackReply::raw("saved ok"));
    EXPECT_EQ(awaitTask(Api::upload(jpeg, JsonMap(), "a.jpg")), Json(QStringLiteral("saved ok")));
    server.once(path, LoopbackReply::raw("", 500));
    EXPECT_EQ(apiError(Api::upload(jpeg, JsonMap(), "a.jpg")), QStringLiteral("Request failed: (500)"));
}

TEST_F(ApiTest, ServerTimeOffsetShapesTheTimestamp)
{
    // The extra 999 ms reveal the order of the steps. The local time is cut to the whole second,
    // 1700000000000, and the offset of 250 is added after that, giving 1700000000250. Adding first
    // and cutting afterwards would give 1700000001000.
    const qint64 local = 1'700'000'000'999; // 999 ms past a whole second
    Api::instance().setClock([local] { return local; });
    server.once(Api::kServerTimeCode, LoopbackReply::ok(JsonMap{{QStringLiteral("ServerTime"), local + 250}}));
    awaitTask(Api::syncServerTime());
    EXPECT_EQ(Api::instance().serverTimeOffset(), 250);

    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    awaitTask(Api::call(kList));
    EXPECT_EQ(server.requestsFor(kList).first().param("timestamp"), QStringLiteral("1700000000250"));

    // Failures and non-positive clocks keep the offset.
    const LoopbackReply keep[] = {LoopbackReply::fail("x"), LoopbackReply::ok(JsonMap{{"ServerTime", 0}}),
                                  LoopbackReply::raw("", 500), LoopbackReply::ok(QStringLiteral("?"))};
    // None of these answers may raise an error out of syncServerTime or change the offset of 250
    // set above: a refusal, a time of 0, an HTTP error, and data that holds no time.
    for (const auto& reply : keep) {
        server.once(Api::kServerTimeCode, reply);
        awaitTask(Api::syncServerTime());
        EXPECT_EQ(Api::instance().serverTimeOffset(), 250);
    }
}

TEST_F(ApiTest, WithoutSynchronisationTheLocalClockIsUsed)
{
    // With no offset, only the cut to the whole second remains: the last 456 ms become 000.
    Api::instance().setClock([] { return qint64(1'700'000'123'456); });
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    awaitTask(Api::call(kList));
    EXPECT_EQ(server.requests().first().param("timestamp"), QStringLiteral("1700000123000"));
}

TEST_F(ApiTest, WrongSecretIsRefusedByTheServer)
{
    DeploySettings::override(DeploySettings::kSignSecret, QStringLiteral("00000000000000000000000000000000"));
    server.on(kList, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    // The refusal reaches the caller as an ordinary failure message. The single rejection counted
    // below shows that the call was not tried again.
    EXPECT_EQ(apiError(Api::call(kList)), LoopbackServer::kBadSignature);
    EXPECT_EQ(server.rejectedSignatures(), 1);
}

TEST_F(ApiTest, NestedParameterFailsBeforeAnythingIsSent)
{
    // Signing comes before sending, so a list among the parameters stops the call while the server
    // has still seen nothing.
    EXPECT_THROW(awaitTask(Api::call(kList, JsonMap{{QStringLiteral("rows"), JsonList{1}}})), ApiSignArgumentError);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ApiTest, MissingDeploymentSettingIsAClearErrorAtUse)
{
    const QString keys[] = {DeploySettings::kBusinessServerBase, DeploySettings::kApiAppId,
                            DeploySettings::kSignSecret};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        // Each pass takes away one setting and puts it back at the end, so the error can name only
        // the key under test and the next pass starts complete.
        const QString before = DeploySettings::value(key);
        DeploySettings::override(key, QString());
        try {
            awaitTask(Api::call(kList));
            ADD_FAILURE() << "no error";
        } catch (const SettingsException& e) {
            // The message must contain the key, so that whoever deploys the program can see which
            // setting is missing.
            EXPECT_TRUE(e.message().contains(key));
        }
        DeploySettings::override(key, before);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
