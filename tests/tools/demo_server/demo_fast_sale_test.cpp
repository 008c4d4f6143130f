// The demo's quick sales and salesperson list through the client's own requests: the company's
// employees, a new bill per sale, the member's balance and points kept in the run, and the demo's
// failure after a paid scan (for quick and goods sales alike).

#include "demo_fixture.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/pay/pay_requests.h"
#include "core/pay/scan_bar_code_pay.h"
#include "features/commission/commission_requests.h"
#include "features/pos/pos_requests.h"
#include "shared/models/login_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Sends quick sales to the demo and compares what comes back, and what the server keeps, with the
// expected effect. SetUp signs in to the retail company before each test; form() and payment()
// build the two halves that PosRequests joins into a request, and sendSale answers the new bill's
// id or fails with the server's message. Effects are read back through separate requests, for the
// member's record or the state of a payment order, instead of being taken from the sale's answer.
class DemoFastSaleTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // The remark is what the failure tests vary: the demo fails a paid scan that carries the note
    // 演示失败. The commission goes to E01, the first employee the demo lists for this company.
    static PosRequests::FastSaleForm form(const QString& remark = {})
    {
        PosRequests::FastSaleForm f;
        f.shopId = u"900101"_s;
        f.remark = remark;
        f.commissionList = PosRequests::fastSaleCommissionList({{u"E01"_s, 5, u"王小明"_s, 100}}, 5);
        return f;
    }
    // A scan payment passes the serial of its payment in clientSn; cash and balance leave it
    // empty.
    static PosRequests::GoodsSalePayment payment(const QString& payTypeId, Decimal amount, QString clientSn = {})
    {
        return {PayTypeModel(JsonMap{{u"ID"_s, payTypeId}}), amount, 0, Decimal(), clientSn};
    }
};

} // namespace

TEST_F(DemoFastSaleTest, TheRetailCompanyHasAQuickSaleRateAndEmployeesToShareIt)
{
    EXPECT_EQ(J::dbl(Session::instance().loginModelOrEmpty().CompanyConfig().raw(u"FASTPAYRATE"_s)), 5);
    const QList<EmployeeModel> employees = awaitTask(CommissionRequests::salerEmployees());
    QStringList names;
    for (const EmployeeModel& e : employees)
        names << e.NAME();
    // Compares the order as well as the names.
    EXPECT_EQ(names, (QStringList{u"王小明"_s, u"李静"_s, u"张伟"_s, u"陈晨"_s}));
    EXPECT_EQ(employees.first().ID(), u"E01"_s);
    // Covers the requests made so far, sign-in included: the server must have turned none of them
    // down for its signature.
    EXPECT_EQ(server.rejectedSignatures(), 0);
}

// The salon needs a salesperson on every top-up, so it has staff to choose from.
TEST_F(DemoFastSaleTest, TheSalonHasItsOwnStaffToShareACommission)
{
    // Replaces the retail session opened by SetUp. The employee request takes no company, so the
    // list has to follow the session.
    const LoginModel salon(J::map(
        awaitTask(Api::login(QStringLiteral("18800000002"), QStringLiteral("admin"), QStringLiteral("demo123")))));
    Session::instance().beginLogin(salon, QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962"));
    ASSERT_TRUE(salon.CompanyConfig().ISNEEDSALER());
    const QList<EmployeeModel> employees = awaitTask(CommissionRequests::salerEmployees());
    QStringList names;
    for (const EmployeeModel& e : employees)
        names << e.NAME();
    EXPECT_EQ(names, (QStringList{u"李娜"_s, u"王磊"_s, u"张婷"_s, u"陈晨"_s, u"林美发"_s, u"周造型"_s}));
}

TEST_F(DemoFastSaleTest, EachQuickSaleGetsANewBill)
{
    const QString a = awaitTask(sendSale(PosRequests::kGuestFastSaleCode,
                                         PosRequests::guestFastSaleParams(form(), payment(u"1"_s, Decimal(88)))));
    const QString b = awaitTask(sendSale(PosRequests::kGuestFastSaleCode,
                                         PosRequests::guestFastSaleParams(form(), payment(u"1"_s, Decimal(3)))));
    // The prefix alone is fixed; what follows it is compared just between the two bills.
    EXPECT_TRUE(a.startsWith(u"KS"_s)) << a.toStdString();
    EXPECT_NE(a, b);
}

TEST_F(DemoFastSaleTest, MemberBalanceIsDebitedOnlyWhenPaidFromIt)
{
    // The starting balance and points are read from the server, so the checks below work with
    // differences and not with fixed figures.
    const JsonMap before = listedMember(u"9001V001"_s, u"张晓明"_s);
    ASSERT_FALSE(before.isEmpty());
    const double money = J::dbl(before.value(u"MONEY"_s));
    const qint64 points = J::integer(before.value(u"INTEGRAL"_s));
    // Stays as it was before the first sale, while the checks read the member afresh after each
    // one.
    const VipInfoModel vip(before);
    const struct
    {
        QString payType;
        // What the sale takes from the balance: nothing for cash, the full 20 for the pay type
        // -199.
        double debit;
    } cases[] = {{u"1"_s, 0}, {u"-199"_s, 20}};
    double expected = money;
    qint64 expectedPoints = points;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payType.toStdString());
        // Decimal(2000, 2) is 20.00, the digits 2000 with two decimal places.
        awaitTask(
            sendSale(PosRequests::kMemberFastSaleCode,
                     PosRequests::memberFastSaleParams(form(), payment(c.payType, Decimal(2000, 2)), vip, Json(1))));
        expected -= c.debit;
        // Points do not depend on how the sale is paid. After both cases the member has 20 less in
        // the balance and 40 points more.
        expectedPoints += 20;
        const JsonMap now = listedMember(u"9001V001"_s, u"张晓明"_s);
        EXPECT_DOUBLE_EQ(J::dbl(now.value(u"MONEY"_s)), expected);
        EXPECT_EQ(J::integer(now.value(u"INTEGRAL"_s)), expectedPoints);
    }
    // More than the balance is refused and changes nothing.
    const QString refused = apiError(
        sendSale(PosRequests::kMemberFastSaleCode,
                 PosRequests::memberFastSaleParams(form(), payment(u"-199"_s, Decimal(100000)), vip, Json(1))));
    EXPECT_EQ(refused, u"会员余额不足"_s);
    // Compares with the balance after the two accepted sales, so a refusal that still took money
    // would show.
    EXPECT_DOUBLE_EQ(J::dbl(listedMember(u"9001V001"_s, u"张晓明"_s).value(u"MONEY"_s)), expected);
}

TEST_F(DemoFastSaleTest, TheDemoFailureComesOnlyAfterAPaidScan)
{
    const VipInfoModel vip(listedMember(u"9001V002"_s, u"李丽"_s));
    const struct
    {
        const char* name;
        QString code;
        JsonMap params;
        // True where both conditions meet, a scan and the note 演示失败. The cash case has the note
        // without a scan, and the last one a scan with another note; both must go through.
        bool fails;
    } cases[] = {
        {"quick walk-in, scan", PosRequests::kGuestFastSaleCode,
         PosRequests::guestFastSaleParams(form(u"演示失败"_s), payment(u"-3"_s, Decimal(5), u"SN-DEMO-1"_s)), true},
        {"quick walk-in, cash", PosRequests::kGuestFastSaleCode,
         PosRequests::guestFastSaleParams(form(u"演示失败"_s), payment(u"1"_s, Decimal(5))), false},
        {"quick member, scan", PosRequests::kMemberFastSaleCode,
         PosRequests::memberFastSaleParams(form(u"演示失败"_s), payment(u"-3"_s, Decimal(5), u"SN-DEMO-2"_s), vip,
                                           Json(1)),
         true},
        {"quick walk-in, scan, other note", PosRequests::kGuestFastSaleCode,
         PosRequests::guestFastSaleParams(form(u"好"_s), payment(u"-3"_s, Decimal(5), u"SN-DEMO-3"_s)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is a sale of its own: a refused scan one would otherwise hold the same sale paid
        // otherwise for the cashier's word.
        SaleSubmission::Unanswered::instance().clearForTests();
        if (c.fails)
            EXPECT_TRUE(apiError(sendSale(c.code, c.params)).startsWith(u"演示失败"_s));
        else
            EXPECT_FALSE(awaitTask(sendSale(c.code, c.params)).isEmpty());
    }

    // The goods sales follow the same rule.
    PosRequests::GoodsSaleForm goods;
    goods.shopId = u"900101"_s;
    // An empty goods list is enough here, as the last request below succeeds with it.
    goods.goodsDetail = u"[]"_s;
    goods.remark = u"演示失败"_s;
    const PosRequests::GoodsSalePayment scan = payment(u"-3"_s, Decimal(5), u"SN-DEMO-4"_s);
    EXPECT_TRUE(apiError(sendSale(PosRequests::kGuestGoodsSaleCode, PosRequests::guestGoodsSaleParams(goods, scan)))
                    .startsWith(u"演示失败"_s));
    EXPECT_TRUE(apiError(sendSale(PosRequests::kMemberGoodsSaleCode,
                                  PosRequests::memberGoodsSaleParams(goods, scan, vip, Json(1))))
                    .startsWith(u"演示失败"_s));
    // The payment stays the same and just the note goes, which shows that the note caused the two
    // failures above.
    goods.remark.clear();
    EXPECT_FALSE(awaitTask(sendSale(PosRequests::kGuestGoodsSaleCode, PosRequests::guestGoodsSaleParams(goods, scan)))
                     .isEmpty());
}

TEST_F(DemoFastSaleTest, AQuickSaleWithAnOrdersSerialSyncsItUnlessItFails)
{
    const QString shop = u"900101"_s;
    // Counts the orders made, to give each a request number of its own: REQ-F-1, REQ-F-2 and so
    // on.
    int orders = 0;
    // Creates a payment order for 5, the amount the sale then pays, under the interface code of
    // that sale. It answers the serial that links the two.
    const auto order = [&](const QString& code) {
        const JsonMap created = PayRequests::payBizOrderObj(awaitTask(Api::call(
            ScanPayRequests::kCreateOrderCode,
            ScanPayRequests::createOrderParams(u"REQ-F-%1"_s.arg(++orders), code, shop, *Decimal::parse(u"5"_s),
                                               JsonMap{{u"ShopId"_s, shop}, {u"Money"_s, u"5"_s}}))));
        return J::str(created.value(u"client_sn"_s));
    };
    // Asks the server for the order again, as the sale's own answer does not tell whether the
    // order was synced.
    const auto syncStatus = [](const QString& serial) {
        return J::str(
            PayRequests::payBizOrderObj(awaitTask(PayRequests::payBizOrderDetail(serial))).value(u"sync_status"_s));
    };
    const VipInfoModel vip(listedMember(u"9001V002"_s, u"李丽"_s));
    const struct
    {
        const char* name;
        QString code;
        QString remark;
        QString status;
    } cases[] = {
        {"walk-in", PosRequests::kGuestFastSaleCode, u""_s, u"SYNCED"_s},
        {"member", PosRequests::kMemberFastSaleCode, u""_s, u"SYNCED"_s},
        {"walk-in noted to fail", PosRequests::kGuestFastSaleCode, u"演示失败"_s, u"UNSYNCED"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString serial = order(c.code);
        // With no serial the sale would not be tied to the order, and the status check would mean
        // nothing.
        ASSERT_FALSE(serial.isEmpty());
        const PosRequests::GoodsSalePayment pay = payment(u"-3"_s, Decimal(5), serial);
        // The parameters must match the interface code, so the member is passed only with the
        // member sale.
        const JsonMap params = c.code == PosRequests::kGuestFastSaleCode
            ? PosRequests::guestFastSaleParams(form(c.remark), pay)
            : PosRequests::memberFastSaleParams(form(c.remark), pay, vip, Json(1));
        // The noted sale is meant to fail, and its exception is dropped so that the order can
        // still be looked at. Should one of the other two fail, its order's status would give it
        // away below.
        try {
            awaitTask(sendSale(c.code, params));
        } catch (const ApiException&) {}
        EXPECT_EQ(syncStatus(serial), c.status);
    }
}
