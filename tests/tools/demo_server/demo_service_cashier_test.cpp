// The demo's card uses: a count card loses uses, a time card counts them, and refusals change
// nothing on the member; the service company prices uses and asks for staff, and its shop has staff.

#include "demo_fixture.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "features/pos/pos_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test pairs the two helpers: one submits a card use and the other reads the member's card
// back from the server, so the counts checked are stored ones and not values from the use's
// answer.
class DemoServiceCashierTest : public DemoTest
{
protected:
    // Asks the server again on every call and searches only the named list of the answer. The
    // first row with the goods id wins; a member without such a card gives an empty map, not an
    // error.
    JsonMap card(const QString& vipId, const QString& list, const QString& goodsId)
    {
        const JsonMap answer = J::map(awaitTask(Api::call(u"210020104_2_v1"_s, JsonMap{{u"ID"_s, vipId}})));
        for (const JsonMap& item : J::mapList(J::map(answer.value(u"obj"_s)).value(list)))
            if (J::str(item.value(u"GOODSID"_s)) == goodsId)
                return item;
        return {};
    }
    // Turns the outcome into a value: nullopt means the server accepted the use, a string is the
    // refusal's message. Only ApiException is caught, so any other exception leaves the helper and
    // fails the test.
    std::optional<QString> use(const QString& code, const QString& vipId, const QString& goodsId, int qty)
    {
        try {
            awaitTask(Api::call(code,
                                JsonMap{{u"ShopId"_s, u"900201"_s},
                                        {u"VipId"_s, vipId},
                                        {u"Remark"_s, u""_s},
                                        {u"commissionList"_s, u"[]"_s},
                                        {u"IsSms"_s, false},
                                        {u"Qty"_s, qty},
                                        {u"GoodsId"_s, goodsId}}));
            return std::nullopt;
        } catch (const ApiException& e) {
            return e.message();
        }
    }
};

TEST_F(DemoServiceCashierTest, UsesMoveTheCardsCountsAndRefusalsLeaveThemAlone)
{
    const struct
    {
        const char* name;
        const char* code;
        const char* vip;
        const char* goods;
        int qty;
        bool ok;
        // Both counts are absolute values after the row, not differences, and the rows run in
        // order against the same server state. The first row takes 3 uses and leaves 7 with 5
        // used; the three refused rows on that card must then repeat 7 and 5. Asking for 8 is
        // refused because it is more than those 7, so moving or changing a row alters what later
        // ones must expect.
        qint64 left; // CALCCOUNT after
        qint64 used; // PAYCALCCOUNT after
    } cases[] = {
        {"count card use", "210020507_v1", "9002V001", "9002S01", 3, true, 7, 5},
        {"more than is left", "210020507_v1", "9002V001", "9002S01", 8, false, 7, 5},
        {"zero uses", "210020507_v1", "9002V001", "9002S01", 0, false, 7, 5},
        {"negative uses credit nothing", "210020507_v1", "9002V001", "9002S01", -2, false, 7, 5},
        {"lost card", "210020507_v1", "9002V004", "9002S01", 1, false, 10, 2},
        {"time card use", "210020511_v1", "9002V002", "9002S03", 1, true, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QString::fromUtf8(c.code);
        // The request code also decides where the result is read: count cards are in one list of
        // the answer, time cards in another.
        const bool countCard = code == u"210020507_v1"_s;
        const auto refused = use(code, QString::fromUtf8(c.vip), QString::fromUtf8(c.goods), c.qty);
        EXPECT_EQ(!refused.has_value(), c.ok) << refused.value_or(QString()).toStdString();
        const JsonMap after = card(QString::fromUtf8(c.vip), countCard ? u"calcServicList"_s : u"timeServicList"_s,
                                   QString::fromUtf8(c.goods));
        EXPECT_EQ(J::integer(after.value(u"CALCCOUNT"_s)), c.left);
        EXPECT_EQ(J::integer(after.value(u"PAYCALCCOUNT"_s)), c.used);
    }
}

TEST_F(DemoServiceCashierTest, TheServiceCompanyPricesUsesAsksForStaffAndHasStaffToAsk)
{
    const LoginModel model(J::map(awaitTask(Api::login(u"18800000002"_s, u"admin"_s, u"demo123"_s))));
    // The session has to hold this login before the staff request at the end, which is given no
    // shop of its own.
    Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    const CompanyConfigModel config = model.CompanyConfig();
    for (const QString& flag : {u"ISCALCCOUNTPRICE"_s, u"ISNEEDSALER"_s, u"ISPAYNOZERO"_s})
        EXPECT_TRUE(J::boolean(config.raw(flag))) << flag.toStdString();
    // The cashier's own defaults are still there under the company's flags.
    EXPECT_TRUE(J::boolean(config.raw(u"AUTOGENVIPCODE"_s)));
    // Staff are required, so the line editor must offer some for the signed-in shop.
    ASSERT_EQ(model.ShopID(), u"900201"_s);
    const QList<EmployeeModel> staff = awaitTask(PosRequests::shopEmployees());
    EXPECT_GE(staff.size(), 2);
}

} // namespace
