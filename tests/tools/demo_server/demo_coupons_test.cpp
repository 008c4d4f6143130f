// The demo's coupon handlers and the two that serve the line editor, driven through the client's
// own requests.

#include "demo_service.h"

#include "core/app/deploy_settings.h"
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/session/session.h"
#include "demo_fixture.h"
#include "features/pos/pos_requests.h"
#include "shared/models/login_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Signs in before each test and sends the point of sale's own requests to the demo server,
// checking the typed results they return. The coupon tests run tables of cases, each traced by its
// codes so a failure names its case. The helper codes turns a page into its coupon codes in answer
// order, which makes the list comparisons sensitive to order as well as content. The base SetUp
// has to run before the sign-in.
class DemoCouponsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    static QStringList codes(const PageResult<ChooseCouponModel>& page)
    {
        QStringList out;
        for (const ChooseCouponModel& c : page.items)
            out << c.COUPONCODE();
        return out;
    }
};

} // namespace

TEST_F(DemoCouponsTest, OffersCouponsBySegmentAndMember)
{
    // The member adds one coupon to segment 0: two codes without a member, three with one. Segment
    // 1 gives a separate code that appears in neither of the other lists.
    const struct
    {
        std::optional<VipInfoModel> member;
        int segment;
        QStringList codes;
    } cases[] = {
        {std::nullopt, 0, {u"QJ20261201"_s, u"QJ20261203"_s}},
        {VipInfoModel(JsonMap{{u"ID"_s, u"V900101"_s}}), 0, {u"QJ20261201"_s, u"QJ20261202"_s, u"QJ20261203"_s}},
        {std::nullopt, 1, {u"QJ20261101"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.join(u',').toStdString());
        const auto page = awaitTask(PosRequests::checkoutCoupons(c.member, c.segment, 1));
        EXPECT_EQ(codes(page), c.codes);
        ASSERT_TRUE(page.pageData.has_value());
        EXPECT_EQ(page.pageData->PageNumber(), 1);
    }
    // Coupon money reaches the client exactly.
    const auto first = awaitTask(PosRequests::checkoutCoupons(std::nullopt, 0, 1));
    EXPECT_DOUBLE_EQ(first.items.at(0).MONEY(), 12.5);
    EXPECT_DOUBLE_EQ(first.items.at(1).MONEY(), 0.05);
    // Page one already holds every coupon of the segment, so page two must come back empty and not
    // repeat them.
    EXPECT_TRUE(awaitTask(PosRequests::checkoutCoupons(std::nullopt, 0, 2)).items.isEmpty());
    // Read last, so the count covers all the requests this test has made.
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

TEST_F(DemoCouponsTest, ChecksCouponCodesForTheSignedInCompany)
{
    const struct
    {
        // The codes are plain ASCII and are read as Latin-1 below, while the messages hold Chinese
        // text and must be read as UTF-8.
        const char* code;
        bool ok;
        double money;
        const char* message;
    } cases[] = {{"8800001", true, 8.8, ""},
                 {"8800002", false, 0, "优惠券已被使用"},
                 {"8800003", false, 0, "优惠券是别的商家的."},
                 {"0000000", false, 0, "优惠券不存在"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto r = awaitTask(PosRequests::checkCoupon(QString::fromLatin1(c.code)));
        // A refused code still yields a value, with ok false, money 0 and the reason in message.
        // The check comes before r is dereferenced.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->ok, c.ok);
        EXPECT_DOUBLE_EQ(r->money, c.money);
        EXPECT_EQ(r->message, QString::fromUtf8(c.message));
    }
}

TEST_F(DemoCouponsTest, ServesTheLineEditorItsEmployeesAndRules)
{
    const QList<EmployeeModel> employees = awaitTask(PosRequests::shopEmployees());
    QStringList names;
    for (const EmployeeModel& e : employees)
        names << e.NAME();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(names, (QStringList{u"王小明"_s, u"李静"_s, u"张伟"_s})) << "only the signed-in shop's";
    const GoodsModel line(JsonMap{{u"ID"_s, u"9001G001"_s}, {u"GOODSMODE"_s, 0}});
    const QList<JsonMap> rules = awaitTask(PosRequests::commissionRules(line));
    // Both at(0) and at(1) are read below, so a wrong count ends the test first.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(J::str(rules.at(0).value(u"GOODSID"_s)), u"9001G001"_s);
    EXPECT_EQ(J::integer(rules.at(1).value(u"CALCTYPE"_s)), 1);
}
