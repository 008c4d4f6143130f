/*
 * Signs a user in, feeds permission lists from a loopback server to the Purview singleton and
 * checks what it grants, how it retries and what it tells the user. The fixture puts in a retry
 * timer that only stores its action and a handler that records notices, so a test fires the retry
 * itself and compares the messages. Replies are registered with the server before the load that
 * asks for them. The last test reads the fixed dashboard catalogue and needs no sign-in.
 */
#include "core/session/purview.h"
#include "core/session/session.h"
#include "loopback_fixture.h"
#include "support/language_scope.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Keeps the delay and the action and runs nothing, so a test calls the action by hand. An empty
// action means that no retry is waiting.
struct FakeRetryTimer : Purview::RetryTimer
{
    std::chrono::milliseconds delay{0};
    std::function<void()> action;
    int cancels = 0;
    void start(std::chrono::milliseconds d, std::function<void()> a) override
    {
        delay = d;
        action = std::move(a);
    }
    void cancel() override
    {
        ++cancels;
        action = {};
    }
};

class PurviewTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        auto timer = std::make_unique<FakeRetryTimer>();
        // The pointer is taken before ownership moves to the singleton; it is good until another
        // timer is set.
        retry = timer.get();
        Purview::instance().setRetryTimer(std::move(timer));
        Purview::instance().setNoticeHandler([this](Purview::NoticeKind k, const QString& t) {
            notices.append({k, t});
        });
    }

    void signIn(const QString& tradeType, bool admin = false)
    {
        Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("UserID"), QStringLiteral("u1")},
                                                          {QStringLiteral("TradeType"), tradeType},
                                                          {QStringLiteral("IsAdmin"), admin}}),
                                       QStringLiteral("s"));
    }

    void grant(const JsonList& entries)
    {
        server.once(Purview::kLoadCode, LoopbackReply::ok(JsonMap{{QStringLiteral("List"), entries}}));
        awaitTask(Purview::instance().load());
    }

    static JsonMap entry(const QString& code, const Json& granted)
    {
        return JsonMap{{QStringLiteral("MODULECODE"), code}, {QStringLiteral("ISPURVIEW"), granted}};
    }

    FakeRetryTimer* retry = nullptr;
    QList<std::pair<Purview::NoticeKind, QString>> notices;
};

TEST_F(PurviewTest, AdministratorPassesEveryCheckWithoutLoading)
{
    signIn(QStringLiteral("1"), true);
    awaitTask(Purview::instance().load());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(Purview::instance().completed());
    // An administrator passes even for an unknown code and an empty one, so the answer does not
    // depend on a granted list.
    for (const QString code : {"21004050101", "210040606", "999", ""})
        EXPECT_TRUE(Purview::instance().check(code)) << code.toStdString();
}

TEST_F(PurviewTest, LoadSendsTheUserAndGrantsOnlyWhitelistedCodes)
{
    const QString codes[] = {"21004010101", "210040209",   "21004050101", "21004050306", "210040606",
                             "210040609",   "21004070910", "210040701",   "21004010405"};
    // The server grants all nine codes in each case, so a false comes from the trade type's
    // whitelist. 21004050101 passes for trade type 2 alone, and the last two codes pass for none
    // of the three.
    const struct
    {
        QString tradeType;
        QList<bool> expected; // per code above
    } cases[] = {
        {"1", {true, true, false, false, true, true, true, false, false}},
        {"2", {true, false, true, true, false, false, true, false, false}},
        {"3", {true, true, false, false, false, false, true, false, false}},
    };
    JsonList all;
    for (const QString& c : codes)
        all.append(entry(c, true));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tradeType.toStdString());
        // Drops the grants of the case before, so loaded() below speaks for the new load.
        Purview::instance().reset();
        signIn(c.tradeType);
        grant(all);
        EXPECT_EQ(server.requests().last().param("UserID"), QStringLiteral("u1"));
        EXPECT_TRUE(Purview::instance().loaded());
        for (int i = 0; i < int(std::size(codes)); ++i)
            EXPECT_EQ(Purview::instance().check(codes[i]), c.expected[i]) << codes[i].toStdString();
    }
}

TEST_F(PurviewTest, GrantedFlagIsReadLenientlyAndTheFirstEntryWins)
{
    signIn(QStringLiteral("1"));
    const struct
    {
        Json flag;
        bool granted;
    } cases[] = {{1, true},  {"1", true},  {true, true},   {"true", true},
                 {0, false}, {"0", false}, {false, false}, {Json(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag.encode().toStdString());
        // The second entry carries the opposite flag, so a reader that let the last one win would
        // fail: flag 0 is followed by true and the code must stay denied.
        grant(JsonList{entry("210040603", c.flag), entry("210040603", !c.granted)});
        EXPECT_EQ(Purview::instance().check(QStringLiteral("210040603")), c.granted);
    }
    grant(JsonList{JsonMap{{QStringLiteral("MODULECODE"), 210040604}, {QStringLiteral("ISPURVIEW"), 1}}});
    EXPECT_TRUE(Purview::instance().check(QStringLiteral("210040604"))) << "numeric codes compare as text";
    EXPECT_FALSE(Purview::instance().check(QStringLiteral("210040605"))) << "unlisted codes are denied";
}

TEST_F(PurviewTest, FailedLoadShowsTheErrorAndRetriesAfterFiveSeconds)
{
    signIn(QStringLiteral("1"));
    server.once(Purview::kLoadCode, LoopbackReply::fail(QStringLiteral("网络繁忙")));
    awaitTask(Purview::instance().load());

    EXPECT_FALSE(Purview::instance().loaded());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].first, Purview::NoticeKind::Error);
    EXPECT_EQ(notices[0].second, QStringLiteral("网络繁忙"));
    EXPECT_EQ(retry->delay, std::chrono::milliseconds(5000));
    ASSERT_TRUE(retry->action);

    server.once(Purview::kLoadCode,
                LoopbackReply::ok(JsonMap{{QStringLiteral("List"), JsonList{entry("210040601", 1)}}}));
    // The spy has to exist before the action runs, or the signal could be missed.
    QSignalSpy loaded(&Purview::instance(), &Purview::changed);
    // Called by hand instead of waiting five seconds; the wait below is for the server's reply.
    retry->action();
    ASSERT_TRUE(loaded.wait(2000));
    EXPECT_TRUE(Purview::instance().loaded());
    EXPECT_TRUE(Purview::instance().check(QStringLiteral("210040601")));
}

TEST_F(PurviewTest, ResetDropsAnAnswerThatArrivesLater)
{
    signIn(QStringLiteral("1"));
    // The reply is held back 100 ms so that reset() comes while the load is under way. The task
    // still ends, but its answer changes nothing.
    server.once(Purview::kLoadCode,
                LoopbackReply::ok(JsonMap{{QStringLiteral("List"), JsonList{entry("210040601", 1)}}}).after(100));
    auto pending = Purview::instance().load();
    Purview::instance().reset();
    Session::instance().clear();
    awaitTask(std::move(pending));
    EXPECT_FALSE(Purview::instance().loaded());
    EXPECT_TRUE(Purview::instance().permissions().isEmpty());

    signIn(QStringLiteral("1"));
    // The same order with a failure: no notice is shown and no retry is left waiting.
    server.once(Purview::kLoadCode, LoopbackReply::fail(QStringLiteral("x")).after(100));
    auto failing = Purview::instance().load();
    Purview::instance().reset();
    awaitTask(std::move(failing));
    EXPECT_TRUE(notices.isEmpty()) << "a stale failure is dropped";
    EXPECT_FALSE(retry->action);
}

TEST_F(PurviewTest, GuardTellsWhy)
{
    signIn(QStringLiteral("1"));
    EXPECT_FALSE(Purview::guard(QStringLiteral("210040601")));
    EXPECT_FALSE(Purview::guardCompleted());
    grant(JsonList{entry("210040601", 1)});
    EXPECT_TRUE(Purview::guard(QStringLiteral("210040601")));
    EXPECT_TRUE(Purview::guardCompleted());
    // The list is loaded now, so the refusal changes from not loaded yet to not permitted; a text
    // given by the caller replaces the standard one.
    EXPECT_FALSE(Purview::guard(QStringLiteral("210040602")));
    EXPECT_FALSE(Purview::guard(QStringLiteral("210040602"), QStringLiteral("不能作废")));

    {
        LanguageScope english(S::Kind::En);
        EXPECT_FALSE(Purview::guard(QStringLiteral("210040602")));
    }

    // Five of the seven guard calls fail and leave one notice each, in call order; the two that
    // pass leave none.
    const QList<std::pair<Purview::NoticeKind, QString>> expected = {
        {Purview::NoticeKind::Loading, "权限尚未加载完成..."},
        {Purview::NoticeKind::Loading, "权限尚未加载完成..."},
        {Purview::NoticeKind::Loading, "您无权进行此操作."},
        {Purview::NoticeKind::Loading, "不能作废"},
        {Purview::NoticeKind::Loading, "You do not have permission to perform this action."},
    };
    EXPECT_EQ(notices, expected);
}

TEST_F(PurviewTest, DashboardCatalog)
{
    const auto overview = dashboardSectionPermissions(QStringLiteral("210020730"));
    ASSERT_EQ(overview.size(), 8);
    EXPECT_EQ(overview.first(), (std::pair<QString, QString>{"sale", "21004070101"}));
    EXPECT_EQ(overview.last(), (std::pair<QString, QString>{"payments", "21004070108"}));
    const auto services = dashboardSectionPermissions(QStringLiteral("210020730_11"));
    ASSERT_EQ(services.size(), 10);
    EXPECT_EQ(services.last(), (std::pair<QString, QString>{"periodQuantity", "21004070910"}));
    for (const QString code : {"210020730_7", "", "210040701"})
        EXPECT_TRUE(dashboardSectionPermissions(code).isEmpty()) << code.toStdString();

    // Counts sections over all groups, so adding or removing one in the catalogue means changing
    // the 47.
    int sections = 0;
    for (const auto& g : dashboardPermissionCatalog())
        sections += g.sections.size();
    EXPECT_EQ(sections, 47);
    // Groups are found by position, so their order matters: index 7 is the eighth group and
    // sections[5] its sixth section.
    const auto& goods = dashboardPermissionCatalog()[7];
    EXPECT_EQ(goods.labelKey, QStringLiteral("dashboardPermissionGroupGoods"));
    EXPECT_EQ(goods.sections[5].labelKey, QStringLiteral("dashboardPermissionGoodsRanking"));
    EXPECT_EQ(dashboardPermissionCatalog()[8].sections[8].labelKey,
              QStringLiteral("dashboardPermissionServicesCountValue"));
}

} // namespace
