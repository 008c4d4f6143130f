// The account change and record requests: keys in the server's order, absent member or shop
// keys left out, and amounts sent as given.

#include "features/account/account_requests.h"

#include "core/model/j.h"
#include "core/session/session.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Parameter builders are called directly and their maps compared by key order and value, page
// readers are fed hand-made replies, and one fetch goes through the loopback server. The shared
// login supplies shop 9001 and the helper member supplies ID 77, the values expected back in the
// requests. One test clears the session midway to see which keys vanish, so its shop checks have
// to come before that.
class AccountRequestsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, 9001}}), u"sid"_s);
    }
    // The ID is a double on purpose: 77.0 must still go out as the text "77".
    static VipInfoModel member() { return VipInfoModel(JsonMap{{u"ID"_s, 77.0}, {u"NAME"_s, u"王"_s}}); }
    // The total and the number of rows are set separately, so a reply can carry rows even though
    // everything is already loaded.
    static Json page(int pn, int total, int rows)
    {
        JsonList list;
        for (int i = 0; i < rows; ++i)
            list.append(Json(JsonMap{{u"RN"_s, i + 1}}));
        return Json(JsonMap{{u"PN"_s, pn}, {u"PageNumber"_s, 3}, {u"TotalNumber"_s, total}, {u"DataArr"_s, list}});
    }
};

} // namespace

TEST_F(AccountRequestsTest, EveryChangeSendsItsKeysInTheServersOrder)
{
    const VipInfoServiceModel card(JsonMap{{u"GOODSID"_s, 501}});
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(1767196799000);
    const AccountRequests::AccountChange change{u" 备注 "_s, true};
    // Keys are compared as ordered lists, so a swapped pair fails just as a missing key does.
    // Without an end date EndDate drops out, but a quantity or price of 0 stays in. The debts
    // request carries the member twice, as VipID and as VipId. An empty serial number in the
    // repayment still sends client_sn.
    const struct
    {
        const char* name;
        JsonMap params;
        QStringList keys;
    } cases[] = {
        {"balance",
         AccountRequests::moneyChangeParams(member(), -12.5, change),
         {u"ShopId"_s, u"VipId"_s, u"Money"_s, u"Remark"_s, u"IsSms"_s}},
        {"points",
         AccountRequests::integralChangeParams(member(), 2, change),
         {u"ShopId"_s, u"VipId"_s, u"Integral"_s, u"Remark"_s, u"IsSms"_s}},
        {"count card",
         AccountRequests::calcChangeParams(member(), card, -8, change, end, 12.5),
         {u"ShopId"_s, u"VipId"_s, u"GoodsId"_s, u"Qty"_s, u"Remark"_s, u"IsSms"_s, u"EndDate"_s, u"Price"_s}},
        {"count card without a date",
         AccountRequests::calcChangeParams(member(), card, 0, change, std::nullopt, 0),
         {u"ShopId"_s, u"VipId"_s, u"GoodsId"_s, u"Qty"_s, u"Remark"_s, u"IsSms"_s, u"Price"_s}},
        {"time card",
         AccountRequests::timeChangeParams(member(), card, change, end),
         {u"ShopId"_s, u"VipId"_s, u"GoodsId"_s, u"Remark"_s, u"IsSms"_s, u"EndDate"_s}},
        {"loss",
         AccountRequests::lossParams(member(), false, change),
         {u"ShopId"_s, u"VipId"_s, u"Type"_s, u"Remark"_s, u"IsSms"_s}},
        {"points history",
         AccountRequests::integralMoneyParams(member(), 2, AccountRequests::AccountHistory::points),
         {u"VipID"_s, u"PN"_s, u"Type"_s}},
        {"debts", AccountRequests::oweMoneyParams(member(), 3), {u"VipID"_s, u"PN"_s, u"VipId"_s}},
        {"repayment",
         AccountRequests::repayParams(u""_s, u"50.50"_s, u"1"_s, u""_s, member()),
         {u"VipId"_s, u"Remark"_s, u"Money"_s, u"PayTypeID"_s, u"ShopID"_s, u"client_sn"_s}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.params.keys(), c.keys) << c.name;
        // The points history names the member only as VipID, so the check applies just where VipId
        // exists.
        if (c.params.contains(u"VipId"_s)) {
            EXPECT_EQ(c.params.value(u"VipId"_s), Json(u"77"_s)) << c.name << ": the raw text of the member's ID";
        }
        // The repayment has a remark but no IsSms, so it is passed over here; its remark differs
        // from the shared one.
        if (c.params.contains(u"Remark"_s) && c.params.contains(u"IsSms"_s)) {
            EXPECT_EQ(c.params.value(u"Remark"_s), Json(u" 备注 "_s)) << c.name << ": the remark as typed";
            EXPECT_EQ(c.params.value(u"IsSms"_s), Json(qint64(1))) << c.name;
        }
    }
}

TEST_F(AccountRequestsTest, ValuesGoAsGivenAndAbsentKeysStayOut)
{
    const JsonMap money = AccountRequests::moneyChangeParams(member(), 0.001, {});
    EXPECT_EQ(money.value(u"Money"_s), Json(0.001)) << "no rounding to cents";
    EXPECT_EQ(money.value(u"ShopId"_s), Json(u"9001"_s));
    EXPECT_EQ(money.value(u"IsSms"_s), Json(qint64(0)));
    EXPECT_EQ(AccountRequests::lossParams(member(), true, {}).value(u"Type"_s), Json(qint64(1)));

    // The last three digits are 999, so a date cut to whole seconds would fail the comparison.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(1767196799999);
    EXPECT_EQ(AccountRequests::timeChangeParams(member(), VipInfoServiceModel(), {}, end).value(u"EndDate"_s),
              Json(qint64(1767196799999)));

    // From here there is neither a login shop nor a member ID, so both keys must disappear instead
    // of going out empty. The remark and the message flag stay, even for a default change.
    Session::instance().clear();
    const VipInfoModel nobody;
    EXPECT_EQ(AccountRequests::moneyChangeParams(nobody, 5, {}).keys(),
              (QStringList{u"Money"_s, u"Remark"_s, u"IsSms"_s}));
    EXPECT_EQ(AccountRequests::oweMoneyParams(nobody, 1).keys(), (QStringList{u"PN"_s}));
    // The keys follow from which values are present: "50abc" still yields Money, while the missing
    // serial number and payment type yield no key.
    EXPECT_EQ(AccountRequests::repayParams(std::nullopt, u"50abc"_s, std::nullopt, u"n"_s, nobody).keys(),
              (QStringList{u"Remark"_s, u"Money"_s}))
        << "no serial number, no client_sn";
    EXPECT_EQ(AccountRequests::repayParams(std::nullopt, u"50.50"_s, std::nullopt, {}, nobody).value(u"Money"_s),
              Json(u"50.50"_s))
        << "the amount text as typed";
}

TEST_F(AccountRequestsTest, APagePastTheLastGivesNoRowsAndNoEnvelope)
{
    // The page is dropped only when it is past the first and the loaded count has reached the
    // total. With 40 of 40 loaded, page 1 keeps its 20 rows, as a reload needs, but page 3 gives
    // none and no page data. With 20 of 45 loaded, page 2 is kept.
    const struct
    {
        const char* name;
        int loaded, page, total, rows;
        int expectRows;
        bool envelope;
    } cases[] = {
        {"first page, all loaded", 40, 1, 40, 20, 20, true},
        {"third page, all loaded", 40, 3, 40, 20, 0, false},
        {"second page, more to come", 20, 2, 45, 20, 20, true},
    };
    // The same reply goes through both readers, which must agree on when to drop a page.
    for (const auto& c : cases) {
        const Json data = page(c.page, c.total, c.rows);
        const auto money = AccountRequests::integralMoneyFrom(data, c.loaded, c.page);
        EXPECT_EQ(money.items.size(), c.expectRows) << c.name;
        EXPECT_EQ(money.pageData.has_value(), c.envelope) << c.name;
        const auto owed = AccountRequests::oweMoneyFrom(data, c.loaded, c.page);
        EXPECT_EQ(owed.items.size(), c.expectRows) << c.name;
        EXPECT_EQ(owed.pageData.has_value(), c.envelope) << c.name;
    }
}

TEST_F(AccountRequestsTest, TheHistoryAsksEvenWhenEverythingIsLoaded)
{
    // The reply is an empty third page with a total of 40, matching the 40 rows the call below
    // claims to have loaded.
    server.on(AccountRequests::kIntegralMoneyCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(page(3, 40, 0)); });
    const auto result =
        awaitTask(AccountRequests::vipbFetchIntegralMoney(40, 3, AccountRequests::AccountHistory::balance, member()));
    EXPECT_TRUE(result.items.isEmpty());
    const QList<LoopbackRequest> sent = server.requestsFor(AccountRequests::kIntegralMoneyCode);
    // Exactly one request shows that the loaded count does not stop the call from being sent; the
    // assertion also guards the at(0) reads below.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).param(u"VipID"_s), u"77"_s);
    EXPECT_EQ(sent.at(0).param(u"PN"_s), u"3"_s);
    // The balance history is Type 1, read back from the request as text.
    EXPECT_EQ(sent.at(0).param(u"Type"_s), u"1"_s);
}
