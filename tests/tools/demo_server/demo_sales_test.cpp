// The demo's goods sales through the client's own requests: a new bill each time, the member's
// balance and points kept in the run, a balance too small refused, and the binding code.

#include "demo_service.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/session/session.h"
#include "demo_fixture.h"
#include "features/pos/pos_requests.h"
#include "features/vip/vip_requests.h"
#include "shared/models/login_model.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Signs in before each test and supplies the two halves of a sale request, the form and the
// payment, so that a test states just the pay type and the amount it is about.
class DemoSalesTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // The goods list is an empty JSON array, so the money of these sales comes from the payment
    // alone.
    static PosRequests::GoodsSaleForm form()
    {
        PosRequests::GoodsSaleForm f;
        f.shopId = u"900101"_s;
        f.goodsDetail = u"[]"_s;
        return f;
    }
    // The pay type model is given its ID and nothing else. In these tests 1 leaves a member's
    // balance alone, while -199 takes the amount from it.
    static PosRequests::GoodsSalePayment payment(const QString& payTypeId, Decimal amount, qint64 points = 0)
    {
        return {PayTypeModel(JsonMap{{u"ID"_s, payTypeId}}), amount, points, Decimal(), u""_s};
    }
};

} // namespace

TEST_F(DemoSalesTest, EachSaleGetsANewBill)
{
    const QString a = awaitTask(sendSale(PosRequests::kGuestGoodsSaleCode,
                                         PosRequests::guestGoodsSaleParams(form(), payment(u"1"_s, Decimal(17)))));
    const QString b = awaitTask(sendSale(PosRequests::kGuestGoodsSaleCode,
                                         PosRequests::guestGoodsSaleParams(form(), payment(u"1"_s, Decimal(3)))));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST_F(DemoSalesTest, MemberBalanceIsDebitedOnlyWhenPaidFromIt)
{
    // The starting balance and points are read from the server, not written here, so the checks
    // below are differences that hold whatever the member begins with.
    const JsonMap before = listedMember(u"9001V001"_s, u"张晓明"_s);
    ASSERT_FALSE(before.isEmpty());
    const double money = J::dbl(before.value(u"MONEY"_s));
    const qint64 points = J::integer(before.value(u"INTEGRAL"_s));
    const VipInfoModel vip(before);

    // Decimal(2000, 2) is 20.00, and the sale is expected to add 20 points.
    awaitTask(sendSale(PosRequests::kMemberGoodsSaleCode,
                       PosRequests::memberGoodsSaleParams(form(), payment(u"1"_s, Decimal(2000, 2)), vip, Json(1))));
    JsonMap now = listedMember(u"9001V001"_s, u"张晓明"_s);
    EXPECT_DOUBLE_EQ(J::dbl(now.value(u"MONEY"_s)), money) << "cash leaves the balance alone";
    EXPECT_EQ(J::integer(now.value(u"INTEGRAL"_s)), points + 20);

    // Decimal(1050, 2) is 10.50. vip still holds the record read before the first sale, so the new
    // balance has to come from the list read again below.
    awaitTask(sendSale(PosRequests::kMemberGoodsSaleCode,
                       PosRequests::memberGoodsSaleParams(form(), payment(u"-199"_s, Decimal(1050, 2)), vip, Json(0))));
    now = listedMember(u"9001V001"_s, u"张晓明"_s);
    EXPECT_DOUBLE_EQ(J::dbl(now.value(u"MONEY"_s)), money - 10.5);

    // 1,000,000 is more than the balance. The refusal must also change nothing, which the last
    // check shows by finding the balance still at money - 10.5.
    const QString refused = apiError(
        sendSale(PosRequests::kMemberGoodsSaleCode,
                 PosRequests::memberGoodsSaleParams(form(), payment(u"-199"_s, Decimal(1000000)), vip, Json(0))));
    EXPECT_EQ(refused, u"会员余额不足"_s);
    EXPECT_DOUBLE_EQ(J::dbl(listedMember(u"9001V001"_s, u"张晓明"_s).value(u"MONEY"_s)), money - 10.5);
}

TEST_F(DemoSalesTest, AMemberSeededOnlyByTheMemberListPaysBeforeAnyoneListedThem)
{
    // 9001V005 comes from the member list's own data, not the pickers'; nothing has listed members yet.
    const QString id = u"9001V005"_s;
    const double seeded = 140.64;
    // Just the id is known here, so the balance cannot come from the client's copy of the member.
    const VipInfoModel vip(JsonMap{{u"ID"_s, id}});
    PosRequests::FastSaleForm quick;
    quick.shopId = u"900101"_s;
    // The cases run in order against one balance: 140.64 - 10 = 130.64 after the first and 130.64
    // - 2.5 = 128.14 after the second. A new or moved case shifts what the later ones expect.
    const struct
    {
        const char* name;
        QString code;
        JsonMap params;
        double debit;
    } cases[] = {
        {"goods sale", PosRequests::kMemberGoodsSaleCode,
         PosRequests::memberGoodsSaleParams(form(), payment(u"-199"_s, Decimal(1000, 2)), vip, Json(0)), 10},
        {"quick sale", PosRequests::kMemberFastSaleCode,
         PosRequests::memberFastSaleParams(quick, payment(u"-199"_s, Decimal(250, 2)), vip, Json(0)), 2.5},
    };
    double expected = seeded;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(awaitTask(sendSale(c.code, c.params)).isEmpty());
        expected -= c.debit;
        // Reloading by id reads the balance on another path than the member list, which is asked
        // once after the loop.
        const std::optional<VipInfoModel> reloaded = awaitTask(VipRequests::reloadVip(Json(id)));
        ASSERT_TRUE(reloaded);
        EXPECT_DOUBLE_EQ(reloaded->dbl(u"MONEY"_s), expected);
    }
    EXPECT_DOUBLE_EQ(J::dbl(listedMember(id, u"周杰"_s).value(u"MONEY"_s)), expected) << "one record for both";
}

TEST_F(DemoSalesTest, BindingEndpointAnswersACode)
{
    QNetworkAccessManager manager;
    // A plain GET outside the client's API calls. The wait runs the event loop, without which the
    // reply would not finish.
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.baseUrl() + u"/WeChatQrcodeCallBackApi?VipID=1"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    const std::optional<Json> body = Json::parse(QByteArrayView(reply->readAll()));
    reply->deleteLater();
    ASSERT_TRUE(body.has_value());
    // The client's own reader has to find the code in the body, so the shape of the answer is
    // checked as well as its arrival.
    EXPECT_TRUE(VipRequests::wechatQrFrom(*body).has_value());
}
