// The demo's member care and marketing: the hub's counts, members of a period, an expiring member
// with two items, return visits whose saved follow-up shows in the record, coupons issued and the
// SMS account with its signature.

#include "demo_fixture.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Signs in as the admin of a service company and reads its shop 900201; the helpers fetch one page
// of rows, which is all these tests look at.
class DemoMemberCareTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        const LoginModel model(J::map(awaitTask(Api::login(u"18800000002"_s, u"admin"_s, u"demo123"_s))));
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }
    // Unwraps two levels, PageData and then its DataArr, so a test gets the bare rows of the page
    // named by PN.
    static QList<JsonMap> rows(const QString& code, JsonMap params)
    {
        const JsonMap data = J::map(awaitTask(Api::call(code, params)));
        return J::mapList(J::map(data.value(u"PageData"_s)).value(u"DataArr"_s));
    }
    // The period runs in milliseconds since the epoch, and the shop goes in as a quoted list item,
    // '900201' with its quotes, unlike the plain id sent by the hub call.
    static JsonMap range(qint64 from, qint64 to)
    {
        return JsonMap{{u"ShopID"_s, u"'900201'"_s}, {u"PN"_s, 1},         {u"BeginDate"_s, from},
                       {u"EndDate"_s, to},           {u"filter"_s, u""_s}, {u"type"_s, 0}};
    }
};

} // namespace

TEST_F(DemoMemberCareTest, ListsCountsAndAnExpiringMemberWithTwoItems)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const JsonMap hub =
        J::map(awaitTask(Api::callMap(u"210021101"_s, JsonMap{{u"ShopID"_s, u"900201"_s}})).value(u"obj"_s));
    EXPECT_GT(J::integer(hub.value(u"INVCOUNT"_s)), 0);
    EXPECT_FALSE(rows(u"210021110_v1"_s, range(now - 2592000000, now)).isEmpty());
    // 2592000000 ms is 30 days (30 × 86400000), here counted forward from now, while the call
    // above looks back.
    const QList<JsonMap> expiring = rows(u"210021112_v1"_s, range(now, now + 2592000000));
    // The list has a row per expiring item, so a member with two items comes back twice under the
    // same ID and is counted to 2.
    QHash<QString, int> perMember;
    for (const JsonMap& r : expiring)
        ++perMember[J::str(r.value(u"ID"_s))];
    EXPECT_TRUE(std::any_of(perMember.begin(), perMember.end(), [](int n) { return n == 2; }));
}

TEST_F(DemoMemberCareTest, ASavedFollowUpShowsInItsRecordAndCouponsAndSmsAreAnswered)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Built by hand because this call takes a plain ShopID and filterIndex where range() gives a
    // quoted one and type. The window reaches 15 days to either side of now.
    JsonMap q{{u"ShopID"_s, u"900201"_s},       {u"PN"_s, 1},         {u"BeginDate"_s, now - 1296000000},
              {u"EndDate"_s, now + 1296000000}, {u"filter"_s, u""_s}, {u"filterIndex"_s, 0}};
    const QList<JsonMap> pending = rows(u"210021120"_s, q);
    ASSERT_FALSE(pending.isEmpty());
    const QString id = J::str(pending.first().value(u"ID"_s));
    awaitTask(Api::call(u"210021122"_s,
                        JsonMap{{u"DetailID"_s, id}, {u"Remark"_s, u"已回访"_s}, {u"IsReturnVisit"_s, u"true"_s}}));
    const JsonMap record = awaitTask(Api::callMap(u"210021121"_s, JsonMap{{u"DetailID"_s, id}}));
    EXPECT_TRUE(J::boolean(J::map(record.value(u"VipData"_s)).value(u"ISRETURNVISIT"_s)));
    // The new remark has to be the last entry of the record's list.
    EXPECT_EQ(J::str(J::mapList(record.value(u"List"_s)).last().value(u"REMARK"_s)), u"已回访"_s);

    const JsonMap account = J::map(awaitTask(Api::call(u"2100110_v1"_s, JsonMap{{u"Companyid"_s, u"9002"_s}})));
    EXPECT_TRUE(J::boolean(account.value(u"IsUseSign"_s)));
    EXPECT_FALSE(J::str(account.value(u"SmsSign"_s)).isEmpty());
    // Nothing is compared here or for the coupon: a refusal would throw out of awaitTask and fail
    // the test. The recipients travel as JSON text inside a string.
    awaitTask(
        Api::call(u"2100126"_s, JsonMap{{u"MobileList"_s, u"[{\"MobileNo\":\"1\"}]"_s}, {u"SmsRemark"_s, u"hi"_s}}));
    awaitTask(Api::call(u"210021021_01"_s,
                        JsonMap{{u"Money"_s, 5},
                                {u"Qty"_s, 2},
                                {u"IsLitmitVip"_s, u"true"_s},
                                {u"LitmitVipList"_s, u"[{\"VipID\":\"1\"}]"_s}}));
}
