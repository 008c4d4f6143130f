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
#include "shared/models/login_model.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DemoSalesTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    static PosRequests::GoodsSaleForm form()
    {
        PosRequests::GoodsSaleForm f;
        f.shopId = u"900101"_s;
        f.goodsDetail = u"[]"_s;
        return f;
    }
    static PosRequests::GoodsSalePayment payment(const QString& payTypeId, Decimal amount, qint64 points = 0)
    {
        return {PayTypeModel(JsonMap{{u"ID"_s, payTypeId}}), amount, points, Decimal(), u""_s};
    }
    // The member as the member picker lists it now.
    JsonMap listedMember(const QString& id)
    {
        const JsonMap page = J::map(awaitTask(Api::call(
            u"210020104_1_2"_s, JsonMap{{u"ShopId"_s, u"900101"_s}, {u"PN"_s, 1}, {u"Name"_s, u"张晓明"_s}})));
        for (const JsonMap& row : J::mapList(page.value(u"DataArr"_s)))
            if (J::str(row.value(u"ID"_s)) == id)
                return row;
        return {};
    }
};

} // namespace

TEST_F(DemoSalesTest, EachSaleGetsANewBill)
{
    const QString a = awaitTask(PosRequests::submitGoodsSale(
        PosRequests::kGuestGoodsSaleCode, PosRequests::guestGoodsSaleParams(form(), payment(u"1"_s, Decimal(17)))));
    const QString b = awaitTask(PosRequests::submitGoodsSale(
        PosRequests::kGuestGoodsSaleCode, PosRequests::guestGoodsSaleParams(form(), payment(u"1"_s, Decimal(3)))));
    EXPECT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST_F(DemoSalesTest, MemberBalanceIsDebitedOnlyWhenPaidFromIt)
{
    const JsonMap before = listedMember(u"9001V001"_s);
    ASSERT_FALSE(before.isEmpty());
    const double money = J::dbl(before.value(u"MONEY"_s));
    const qint64 points = J::integer(before.value(u"INTEGRAL"_s));
    const VipInfoModel vip(before);

    awaitTask(PosRequests::submitGoodsSale(
        PosRequests::kMemberGoodsSaleCode,
        PosRequests::memberGoodsSaleParams(form(), payment(u"1"_s, Decimal(2000, 2)), vip, Json(1))));
    JsonMap now = listedMember(u"9001V001"_s);
    EXPECT_DOUBLE_EQ(J::dbl(now.value(u"MONEY"_s)), money) << "cash leaves the balance alone";
    EXPECT_EQ(J::integer(now.value(u"INTEGRAL"_s)), points + 20);

    awaitTask(PosRequests::submitGoodsSale(
        PosRequests::kMemberGoodsSaleCode,
        PosRequests::memberGoodsSaleParams(form(), payment(u"-199"_s, Decimal(1050, 2)), vip, Json(0))));
    now = listedMember(u"9001V001"_s);
    EXPECT_DOUBLE_EQ(J::dbl(now.value(u"MONEY"_s)), money - 10.5);

    const QString refused = apiError(PosRequests::submitGoodsSale(
        PosRequests::kMemberGoodsSaleCode,
        PosRequests::memberGoodsSaleParams(form(), payment(u"-199"_s, Decimal(1000000)), vip, Json(0))));
    EXPECT_EQ(refused, u"会员余额不足"_s);
    EXPECT_DOUBLE_EQ(J::dbl(listedMember(u"9001V001"_s).value(u"MONEY"_s)), money - 10.5);
}

TEST_F(DemoSalesTest, BindingEndpointAnswersACode)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.baseUrl() + u"/WeChatQrcodeCallBackApi?VipID=1"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
    const std::optional<Json> body = Json::parse(QByteArrayView(reply->readAll()));
    reply->deleteLater();
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(PosRequests::wechatQrFrom(*body).has_value());
}
