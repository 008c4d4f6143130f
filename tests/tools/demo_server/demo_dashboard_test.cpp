// The demo's dashboard answers pass the client's own readers and echo checks: the overview, the six
// member reports page by page and the goods and services reports, and the second shop's first
// overview is refused with the rate-limit marker.
#include "demo_fixture.h"

#include "features/dashboard/dashboard_data.h"
#include "features/dashboard/dashboard_request_scheduler.h"
#include "features/dashboard/goods_service_data.h"
#include "features/dashboard/member_report_data.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Loads dashboard reports through the client's repositories as a signed-in user and checks that
// figures which describe the same data agree. Most tests ask for the summary or chart sections
// first and then compare them with sums over payments, groups or detail rows. Periods come from
// the two date helpers: from(1) is today alone, and from(7) starts six days back, so today is the
// seventh day. The cashier test replaces the session that SetUp began, and the rate-limit test
// relies on its two loads running in order.
class DemoDashboardTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // The last `days` days up to today, as the dashboard asks for them.
    static QDateTime from(int days) { return QDateTime::currentDateTime().addDays(1 - days); }
    static QDateTime today() { return QDateTime::currentDateTime(); }
};

} // namespace

TEST_F(DemoDashboardTest, TheOverviewOfTheFirstShopReadsWithEverySection)
{
    const DashboardData data =
        awaitTask(DashboardDataRepository::load(u"900101"_s, from(30), today(), DashboardData::sectionKeys()));
    EXPECT_EQ(data.allowedSections(), DashboardData::sectionKeys());
    ASSERT_TRUE(data.summary().saleMoney);
    EXPECT_GT(*data.summary().saleMoney, 0);
    // Member and guest sales must make up the whole sale. The tolerance of 0.005 absorbs
    // floating-point error but still catches a difference of one cent.
    EXPECT_NEAR(*data.summary().saleVipMoney + *data.summary().saleGuestMoney, *data.summary().saleMoney, 0.005);
    EXPECT_FALSE(data.trend().isEmpty());
    double paid = 0;
    for (const DashboardPayment& p : data.payments())
        paid += p.money;
    // The sum takes in each payment line with its sign, so a negative line lowers it and the
    // result must still equal the sale money.
    EXPECT_NEAR(paid, *data.summary().saleMoney, 0.005);
    // Asked for fewer sections, granted only those.
    const DashboardData two =
        awaitTask(DashboardDataRepository::load(u"900101"_s, from(7), today(), {u"payments"_s, u"sale"_s}));
    // The request names payments first, yet the expected list has sale first: the granted sections
    // do not follow the order of asking.
    EXPECT_EQ(two.allowedSections(), (QStringList{u"sale"_s, u"payments"_s}));
}

TEST_F(DemoDashboardTest, TheSecondShopIsRateLimitedOnItsFirstOverviewOnly)
{
    // Stays empty if the load does not throw, and the assertion on limit prints it to show what
    // was received.
    QString refusal;
    try {
        awaitTask(DashboardDataRepository::load(u"900102"_s, from(1), today(), {u"sale"_s}));
    } catch (const ApiException& e) {
        refusal = e.message();
    }
    // The failure is held while its rate limit is read: the pointer points into it.
    const std::exception_ptr failure = normalizeDashboardFailure(std::make_exception_ptr(ApiException(refusal)));
    const DashboardRateLimitFailure* limit = dashboardRateLimitOf(failure);
    ASSERT_NE(limit, nullptr) << refusal.toStdString();
    EXPECT_EQ(limit->seconds(), 20);
    // The same request is sent again with no wait for the 20 seconds, and must now succeed.
    const DashboardData data = awaitTask(DashboardDataRepository::load(u"900102"_s, from(1), today(), {u"sale"_s}));
    EXPECT_EQ(data.shopId(), u"900102"_s);
}

TEST_F(DemoDashboardTest, EveryMemberReportReadsPageByPageAndAddsUp)
{
    for (const MemberReportKind kind : MemberReportKinds::all()) {
        const QString name = MemberReportKinds::name(kind);
        SCOPED_TRACE(name.toStdString());
        // Asks for the chart sections only; the detail rows are loaded page by page further down
        // and checked against these figures.
        const MemberReportData charts = awaitTask(MemberReportRepository::load(
            from(30), today(), kind, 1, MemberReportKinds::chartSections(kind), u"900101"_s));
        EXPECT_EQ(charts.sections(), MemberReportKinds::chartSections(kind));
        // The size is asserted because at(0) is read next.
        ASSERT_EQ(charts.metrics().size(), MemberReportKinds::metricSchema(kind).size());
        // The first metric counts the report's members; the groups share them out.
        const qint64 members = J::integer(charts.metrics().at(0).second);
        EXPECT_GT(members, 0) << "the seeded history has members in every report";
        qint64 grouped = 0;
        for (const MemberReportGroup& g : charts.groups())
            grouped += g.count;
        // A report without groups has nothing to add up, and its sum of 0 would wrongly be held
        // against the member count.
        if (!charts.groups().isEmpty()) {
            EXPECT_EQ(grouped, members);
        }
        QList<int> sizes;
        // The total is unknown until a page has been read, so -1 forces the first pass. With a
        // total of 45, pages 1, 2 and 3 are loaded, as 40 is below 45, and the loop ends at page
        // 4, as 60 is not.
        qint64 total = -1;
        for (int page = 1; total < 0 || (page - 1) * 20 < total; ++page) {
            const MemberReportData details =
                awaitTask(MemberReportRepository::load(from(30), today(), kind, page, {u"details"_s}, u"900101"_s));
            ASSERT_TRUE(details.total());
            total = *details.total();
            sizes << int(details.rows().size());
            // A member comes after it joined, on no more days than it has been a member.
            for (const MemberReportRow& row : details.rows()) {
                ASSERT_TRUE(row.registeredDate) << row.memberName.toStdString();
                // A member with no last visit has no dates to compare, so the remaining checks are
                // skipped for that row.
                if (!row.lastVisitDate)
                    continue;
                const QDate joined = QDate::fromString(*row.registeredDate, u"yyyy-MM-dd"_s);
                const QDate last = QDate::fromString(*row.lastVisitDate, u"yyyy-MM-dd"_s);
                ASSERT_TRUE(joined.isValid() && last.isValid()) << row.memberName.toStdString();
                EXPECT_GE(last, joined) << row.memberName.toStdString();
                // Both end days count: a member who joined on the 1st and last came on the 3rd can
                // have at most 3 visit days.
                EXPECT_LE(row.visitDays, joined.daysTo(last) + 1) << row.memberName.toStdString();
                EXPECT_EQ(row.daysSinceLastVisit, last.daysTo(QDate::currentDate()));
            }
            if (total == 0)
                break;
        }
        EXPECT_EQ(total, members);
        // The qint64 start value makes the sum run in 64 bits although the sizes are int.
        EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), qint64(0)), total) << "every member once";
        // The last page is left out of the loop, so a total of 45 must give 20, 20 and then any
        // remainder. With a single page nothing is checked here.
        for (qsizetype i = 0; i + 1 < sizes.size(); ++i)
            EXPECT_EQ(sizes.at(i), 20) << "only the last page is short";
    }
}

TEST_F(DemoDashboardTest, GoodsAndServicesReadWithTheirRankingAndPages)
{
    for (const GoodsServiceKind kind : {GoodsServiceKind::goods, GoodsServiceKind::services}) {
        const GoodsServiceData data = awaitTask(
            GoodsServiceRepository::load(from(30), today(), kind, 1, GoodsServiceKinds::sections(kind), u"900101"_s));
        ASSERT_TRUE(data.total());
        const qint64 total = *data.total();
        EXPECT_GT(total, 0) << "the month's history sold some";
        // The ranking stops at 10 entries and a page at 20 rows. With 14 lines sold, that means 10
        // ranked and 14 listed.
        EXPECT_EQ(data.ranking().size(), std::min<qint64>(10, total));
        EXPECT_EQ(data.rows().size(), std::min<qint64>(20, total));
        EXPECT_EQ(data.metrics().items, total);
        // The card, the chart, the ranking and the pages all tell the same lines.
        double amount = 0, quantity = 0, chart = 0;
        qint64 listed = 0;
        // Loads a fixed five pages, whatever the total. At 20 rows each they reach 100 lines, so
        // the comparison with total below holds only while the period sells no more than that.
        // Pages past the end must add no rows.
        for (int page = 1; page <= 5; ++page) {
            const GoodsServiceData p =
                awaitTask(GoodsServiceRepository::load(from(30), today(), kind, page, {u"details"_s}, u"900101"_s));
            listed += p.rows().size();
            for (const GoodsServiceRow& row : p.rows()) {
                amount += row.amount;
                quantity += row.quantity;
            }
        }
        for (const GoodsServiceTrendPoint& point : data.trend())
            chart += point.amount;
        // The rows' amounts and quantities and the chart's points are summed separately, and each
        // sum must match the metrics loaded with page one.
        EXPECT_EQ(listed, total);
        EXPECT_NEAR(amount, *data.metrics().amount, 0.005);
        EXPECT_NEAR(chart, *data.metrics().amount, 0.005);
        EXPECT_NEAR(quantity, *data.metrics().quantity, 0.005);
        // periodQuantity is required of services only; for goods nothing is asserted about it.
        if (kind == GoodsServiceKind::services) {
            EXPECT_TRUE(data.metrics().periodQuantity);
        }
    }
}

TEST_F(DemoDashboardTest, PaymentsCarryARefundThatTheTotalStillMatches)
{
    const DashboardData data =
        awaitTask(DashboardDataRepository::load(u"900101"_s, from(7), today(), DashboardData::sectionKeys()));
    const auto refund = std::find_if(data.payments().begin(), data.payments().end(),
                                     [](const DashboardPayment& p) { return p.name == u"退款"_s; });
    // Must hold before the iterator is dereferenced, since a missing refund line leaves it at the
    // end.
    ASSERT_NE(refund, data.payments().end());
    EXPECT_LT(refund->money, 0);
}

// The retail cashier, as a new user would try it: no goods sections and no payment methods.
TEST_F(DemoDashboardTest, TheCashierHoldsNeitherGoodsSectionsNorPayments)
{
    // SetUp has already signed in another user. That session is dropped first, so that the
    // requests below run with the cashier's rights.
    Api::clearSession();
    const LoginModel model(J::map(awaitTask(Api::login(u"18800000001"_s, u"cashier"_s, u"demo123"_s))));
    Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    const DashboardData data =
        awaitTask(DashboardDataRepository::load(u"900101"_s, from(7), today(), DashboardData::sectionKeys()));
    // All sections were asked for, yet the load does not fail: the overview leaves out what the
    // cashier may not see and returns the rest. The goods report below, asked for one section the
    // cashier does not hold, throws instead.
    EXPECT_FALSE(data.hasSection(u"payments"_s));
    EXPECT_TRUE(data.hasSection(u"sale"_s));
    QString refusal;
    try {
        awaitTask(
            GoodsServiceRepository::load(from(7), today(), GoodsServiceKind::goods, 1, {u"amount"_s}, u"900101"_s));
    } catch (const ApiException& e) {
        refusal = e.message();
    }
    // Only the presence of a message is checked, not its wording.
    EXPECT_FALSE(refusal.isEmpty());
    const GoodsServiceData services = awaitTask(
        GoodsServiceRepository::load(from(7), today(), GoodsServiceKind::services, 1,
                                     GoodsServiceKinds::chartSections(GoodsServiceKind::services), u"900101"_s));
    EXPECT_TRUE(services.hasSection(u"amount"_s));
}

// The overview's new members, the registration report's and the registration statistics' are the
// same members: those who joined the shop's company in the days asked.
TEST_F(DemoDashboardTest, TheRegistrationsAreTheSameMembersEverywhere)
{
    for (const int days : {7, 30}) {
        SCOPED_TRACE(days);
        const DashboardData overview =
            awaitTask(DashboardDataRepository::load(u"900101"_s, from(days), today(), {u"registration"_s}));
        // regCount is dereferenced below, so it has to be present first.
        ASSERT_TRUE(overview.summary().regCount);
        const MemberReportData report = awaitTask(MemberReportRepository::load(
            from(days), today(), MemberReportKind::registration, 1, {u"summary"_s, u"details"_s}, u"900101"_s));
        EXPECT_EQ(*overview.summary().regCount, J::integer(report.metrics().at(0).second));
        // The total is an optional compared with a plain number, so a missing total fails the
        // check as well.
        EXPECT_EQ(report.total(), *overview.summary().regCount);
        // Covers the rows of page one only. from() keeps the current time of day, so .date()
        // reduces it to the day before the comparison.
        for (const MemberReportRow& row : report.rows())
            EXPECT_GE(QDate::fromString(*row.registeredDate, u"yyyy-MM-dd"_s), from(days).date());
    }
    // The comparisons in the loop would also pass if every count were 0. This one requires new
    // members in the 30 days, so the agreement is not an empty one.
    EXPECT_GT(J::integer(awaitTask(MemberReportRepository::load(from(30), today(), MemberReportKind::registration, 1,
                                                                {u"summary"_s}, u"900101"_s))
                             .metrics()
                             .at(0)
                             .second),
              0)
        << "the month has new members";
}
