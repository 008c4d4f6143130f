// The dashboard's requests against the loopback server: what goes out, what never goes out, and
// which sections a user may see before and after the permission list loads.
#include "dashboard_answers.h"
#include "loopback_fixture.h"

#include "core/session/purview.h"
#include "core/session/session.h"
#include "features/dashboard/dashboard_chart_permissions.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/dashboard_data.h"
#include "features/dashboard/goods_service_data.h"
#include "features/dashboard/member_report_data.h"
#include "shared/models/login_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace dashboard_answers;

namespace {

// Noon keeps the moment well inside its day; the requests carry only the date.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

// Returns an empty string when the task succeeds, so comparing with a message also proves that it
// failed. Exceptions of other types pass through and fail the test.
template <typename T> QString formatError(QCoro::Task<T>&& task)
{
    try {
        awaitTask(std::move(task));
    } catch (const DashboardFormatError& e) {
        return e.message();
    }
    return QString();
}

// The dashboard's parameters as received; the signer puts every form in key order, so the
// server's order is held by the requests' own tables.
QStringList paramsOf(const LoopbackRequest& r)
{
    // Picks out the six parameters checked here and ignores whatever else the form carries.
    QStringList out;
    for (const QString& name : r.paramNames()) {
        if (name == u"ShopID"_s || name == u"BeginDate"_s || name == u"EndDate"_s || name == u"Sections"_s
            || name == u"Page"_s || name == u"PageSize"_s)
            out << name + u'=' + r.param(name);
    }
    // Sorted as whole "name=value" strings, so expected lists must be alphabetical: BeginDate,
    // EndDate, Page, PageSize, Sections, ShopID.
    out.sort();
    return out;
}

class DashboardRequestsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // Pins today to 1 July 2024. The check for future dates depends on it, and on the real
        // clock its outcome would change with the day of the run.
        DashboardClock::setDebugNow([] { return QDateTime(QDate(2024, 7, 1), QTime(9, 0)); });
    }
    void TearDown() override
    {
        // An empty function takes the pinned clock away again, so it does not leak into later
        // tests.
        DashboardClock::setDebugNow({});
        LoopbackTest::TearDown();
    }
    // Starts a session for the same user and shop, differing only in the administrator flag. It
    // does not load the permission list; a test that needs the list does so itself.
    void signIn(bool admin)
    {
        const LoginModel model(JsonMap{{u"UserID"_s, u"u1"_s},
                                       {u"UserCode"_s, u"cashier"_s},
                                       {u"ShopID"_s, u"12"_s},
                                       {u"TradeType"_s, u"2"_s},
                                       {u"IsAdmin"_s, admin}});
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }
};

} // namespace

TEST_F(DashboardRequestsTest, TheOverviewSendsOneRequestWithItsParametersInOrder)
{
    server.on(u"210020730"_s, [](const LoopbackRequest&) {
        // Narrows the fixture's allowed sections to the two requested, so that the answer fits the
        // request.
        return LoopbackReply::ok(with(dashboard_answers::fixture(u"overview.json"_s), u"Result.AllowedSections"_s,
                                      JsonList{u"sale"_s, u"payments"_s}));
    });
    // The sections are passed as payments, sale but are expected on the wire as sale,payments: the
    // request puts them in its own order, not the caller's. The range of 1 to 31 January is 31
    // days, the longest allowed.
    const DashboardData data = awaitTask(
        DashboardDataRepository::load(u"12"_s, day(2024, 1, 1), day(2024, 1, 31), {u"payments"_s, u"sale"_s}));
    EXPECT_EQ(data.allowedSections(), (QStringList{u"sale"_s, u"payments"_s}));
    EXPECT_EQ(data.summary().saleMoney, 1234.5);
    EXPECT_FALSE(data.summary().addMoney);
    const QList<LoopbackRequest> sent = server.requestsFor(u"210020730"_s);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(
        paramsOf(sent.first()),
        (QStringList{u"BeginDate=2024-01-01"_s, u"EndDate=2024-01-31"_s, u"Sections=sale,payments"_s, u"ShopID=12"_s}));
}

TEST_F(DashboardRequestsTest, ARefusedRequestSendsNothing)
{
    // A working answer is in place, so a request that slipped out would succeed and show up in the
    // count at the end.
    server.on(u"210020730"_s,
              [](const LoopbackRequest&) { return LoopbackReply::ok(dashboard_answers::fixture(u"overview.json"_s)); });
    // Both ends count: 1 January to 1 February is 32 days, one more than allowed.
    EXPECT_EQ(formatError(DashboardDataRepository::load(u"12"_s, day(2024, 1, 1), day(2024, 2, 1), {u"sale"_s})),
              u"Request date range must contain no more than 31 days."_s);
    // The dates are one day apart in the wrong order, so the length limit cannot be what refuses
    // them.
    EXPECT_EQ(formatError(DashboardDataRepository::load(u"12"_s, day(2024, 1, 2), day(2024, 1, 1), {u"sale"_s})),
              u"Request EndDate must not be before BeginDate."_s);
    // With today pinned to 1 July, an end of 2 July is one day ahead. The range is only 8 days, so
    // the length limit plays no part.
    EXPECT_EQ(formatError(MemberReportRepository::load(day(2024, 6, 25), day(2024, 7, 2), MemberReportKind::visits, 1,
                                                       {u"summary"_s}, u"12"_s)),
              u"Request EndDate must not be in the future."_s);
    // Covers all three calls above: each was refused before anything reached the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The server's refusal reaches the caller as it is, for the rate-limit marker to be read there.
TEST_F(DashboardRequestsTest, AServerRefusalPassesThroughUnchanged)
{
    server.once(u"210020730_10"_s, LoopbackReply::fail(u"DASHBOARD_RATE_LIMIT:20"_s));
    // Read with apiError rather than formatError, since this is the server's own refusal and not
    // an answer that could not be read. The text must arrive whole, including the number after the
    // colon.
    EXPECT_EQ(apiError(GoodsServiceRepository::load(day(2024, 6, 1), day(2024, 6, 30), GoodsServiceKind::goods, 1,
                                                    {u"amount"_s}, u"12"_s)),
              u"DASHBOARD_RATE_LIMIT:20"_s);
}

TEST_F(DashboardRequestsTest, MemberAndGoodsAnswersAreCheckedAgainstTheirRequest)
{
    // Stays in place for both loads below and answers with the same fixture whatever page is asked
    // for, which is what makes the second load mismatch.
    server.on(u"210020730_5"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(dashboard_answers::fixture(u"member_value.json"_s));
    });
    const MemberReportData value =
        awaitTask(MemberReportRepository::load(day(2024, 6, 1), day(2024, 6, 30), MemberReportKind::value, 1,
                                               MemberReportKinds::sections(MemberReportKind::value), u"12"_s));
    EXPECT_EQ(value.observedFrom(), u"2024-01-03"_s);
    // Page and PageSize go out although the caller gives only the page; the size of 20 is filled
    // in by the request.
    EXPECT_EQ(paramsOf(server.requestsFor(u"210020730_5"_s).first()),
              (QStringList{u"BeginDate=2024-06-01"_s, u"EndDate=2024-06-30"_s, u"Page=1"_s, u"PageSize=20"_s,
                           u"Sections=summary,groups,details"_s, u"ShopID=12"_s}));
    // Asked for page 2, answered with page 1.
    EXPECT_EQ(formatError(MemberReportRepository::load(day(2024, 6, 1), day(2024, 6, 30), MemberReportKind::value, 2,
                                                       {u"details"_s, u"summary"_s, u"groups"_s}, u"12"_s)),
              u"Member report response does not match the requested shop, dates, or page."_s);

    // The goods report has its own request code, so it needs a handler of its own.
    server.on(u"210020730_10"_s,
              [](const LoopbackRequest&) { return LoopbackReply::ok(dashboard_answers::fixture(u"goods.json"_s)); });
    const GoodsServiceData goods =
        awaitTask(GoodsServiceRepository::load(day(2024, 6, 1), day(2024, 6, 30), GoodsServiceKind::goods, 1,
                                               GoodsServiceKinds::sections(GoodsServiceKind::goods), u"12"_s));
    EXPECT_EQ(goods.total(), 12);
    EXPECT_EQ(goods.rows().first().goodsId, u"G01"_s);
}

TEST_F(DashboardRequestsTest, NothingIsAllowedBeforeTheListLoadsAndAnAdministratorPassesAtOnce)
{
    // Grants a single module code. The checks after loading rely on that one entry opening one
    // section of one report and nothing else.
    server.on(Purview::kLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(
            JsonMap{{u"List"_s, JsonList{JsonMap{{u"MODULECODE"_s, u"21004070201"_s}, {u"ISPURVIEW"_s, u"1"_s}}}}});
    });
    signIn(false);
    // Before the list has loaded, a user who is not an administrator is refused everything, so a
    // missing list reads as no permission.
    EXPECT_TRUE(allowedDashboardSections(u"210020730_1"_s).isEmpty());
    EXPECT_FALSE(canReadDashboardSection(u"210020730_1"_s, u"summary"_s));
    EXPECT_FALSE(hasAnyDashboardPermission());

    awaitTask(Purview::instance().load());
    // The one granted code maps to summary alone, so trend in the same report stays closed.
    EXPECT_EQ(allowedDashboardSections(u"210020730_1"_s), QStringList{u"summary"_s});
    EXPECT_TRUE(canReadDashboardSection(u"210020730_1"_s, u"summary"_s));
    EXPECT_FALSE(canReadDashboardSection(u"210020730_1"_s, u"trend"_s));
    // The section name is not enough: summary is open under one report code and closed under
    // another.
    EXPECT_FALSE(canReadDashboardSection(u"210020730"_s, u"summary"_s));
    EXPECT_TRUE(hasAnyDashboardPermission());
    EXPECT_TRUE(allowedDashboardSections(DashboardCodes::kOverview).isEmpty());
    // A code without dashboard sections gives an empty list rather than an error.
    EXPECT_TRUE(allowedDashboardSections(u"2100104_v1"_s).isEmpty());

    // Signs in again as administrator without another load, so the access below comes from the
    // flag and not from the list.
    signIn(true);
    // Compared with the complete list of section keys, order included, so a section left out or
    // moved for administrators would fail here.
    EXPECT_EQ(allowedDashboardSections(DashboardCodes::kOverview), DashboardData::sectionKeys());
    EXPECT_TRUE(canReadDashboardSection(u"210020730_11"_s, u"periodQuantity"_s));
    EXPECT_TRUE(hasAnyDashboardPermission());
}
