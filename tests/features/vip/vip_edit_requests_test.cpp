/*
 * Checks the member requests first as parameter maps and then as real calls. The builders for
 * adding and editing are called directly, and their keys are compared as ordered lists, so a moved
 * key fails as surely as a missing one. Adding takes the shop from the session, which is why
 * signIn comes before the map is built, while editing takes it from the stored member. The answer
 * readers are fed small JSON samples without a server. The last test sends calls to the loopback
 * server and checks interface code, signature and parameters there, and then how a refusal is
 * reported.
 */
#include "features/vip/vip_requests.h"

#include "core/session/session.h"
#include "support/loopback_fixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class VipEditRequestsTest : public LoopbackTest
{
protected:
    // Clears first, because the session is one shared object and could still hold an earlier
    // case's login. Passing no shop therefore leaves nobody signed in, which the case without
    // ShopID relies on.
    void signIn(const std::optional<QString>& shopId = u"900101"_s)
    {
        Session::instance().clear();
        if (shopId)
            Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, *shopId}}), u"sid"_s);
    }
};

// Code and name carry outer spaces to show that texts are sent as typed. Discount, birthday and
// password are left unset because each case fills them in itself.
VipRequests::NewVip sampleNewVip()
{
    VipRequests::NewVip v;
    v.code = u" V100 "_s;
    v.name = u" 王 小 "_s;
    v.sex = 1;
    v.phone = u"13800000009"_s;
    v.address = u"上海"_s;
    v.wechat = u"wx9"_s;
    v.email = u"a@b.c"_s;
    v.tag = u"老顾客"_s;
    v.remark = u"备注"_s;
    v.qq = u"10001"_s;
    return v;
}

} // namespace

TEST_F(VipEditRequestsTest, AddSendsItsKeysInTheServersOrderWithTextsAsTyped)
{
    // The order is part of the expectation: these lists are compared with the map's keys position
    // by position.
    const QStringList all = {u"Code"_s,     u"Name"_s,      u"Sex"_s,          u"PhoneNo"_s,  u"Address"_s,
                             u"LevelID"_s,  u"BirthDate"_s, u"WeChat"_s,       u"EMail"_s,    u"Passwd"_s,
                             u"VipFlag"_s,  u"Remark"_s,    u"DepositMoney"_s, u"EXFIELD1"_s, u"EXFIELD2"_s,
                             u"EXFIELD3"_s, u"EXFIELD4"_s,  u"ShopID"_s,       u"QQ"_s};
    // Works on a copy and only removes, so the keys that remain keep the server's order.
    auto without = [&all](QStringList gone) {
        QStringList keys = all;
        for (const QString& k : gone)
            keys.removeAll(k);
        return keys;
    };
    // Local time with a fraction of 250 ms. The expected value is computed from the same object,
    // so the case holds in any time zone and would reveal a lost fraction.
    const QDateTime birthday(QDate(1990, 5, 17), QTime(8, 30, 15, 250));
    struct Case
    {
        const char* name;
        std::optional<QString> shop;
        std::optional<QString> discount;
        std::optional<QDateTime> birthday;
        std::optional<QString> password;
        QStringList keys;
        qint64 birthMs;
        QString passwd;
    };
    // The optional fields behave differently when missing. No discount drops LevelID and no login
    // drops ShopID, but no birthday keeps BirthDate with 0, and no password keeps the Passwd key.
    const Case cases[] = {
        {"everything chosen", u"900101"_s, u"D02"_s, birthday, u"012345"_s, all, birthday.toMSecsSinceEpoch(),
         u"012345"_s},
        {"no discount type: no LevelID", u"900101"_s, std::nullopt, birthday, std::nullopt, without({u"LevelID"_s}),
         birthday.toMSecsSinceEpoch(), QString()},
        {"no birthday: BirthDate 0", u"900101"_s, u"D01"_s, std::nullopt, std::nullopt, all, 0, QString()},
        {"nobody signed in: no ShopID", std::nullopt, u"D01"_s, std::nullopt, std::nullopt, without({u"ShopID"_s}), 0,
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.shop);
        VipRequests::NewVip v = sampleNewVip();
        v.discountId = c.discount;
        v.birthday = c.birthday;
        v.password = c.password;
        const JsonMap p = VipRequests::addVipParams(v);
        EXPECT_EQ(p.keys(), c.keys);
        EXPECT_EQ(p.value(u"Code"_s).stringValue(), u" V100 "_s) << "sent untrimmed";
        EXPECT_EQ(p.value(u"Name"_s).stringValue(), u" 王 小 "_s);
        // The type is checked apart from the value, so a number sent as a text or a real would be
        // noticed.
        EXPECT_TRUE(p.value(u"Sex"_s).isInt());
        EXPECT_EQ(p.value(u"Sex"_s).intValue(), 1);
        EXPECT_TRUE(p.value(u"BirthDate"_s).isInt());
        EXPECT_EQ(p.value(u"BirthDate"_s).intValue(), c.birthMs);
        EXPECT_EQ(p.value(u"Passwd"_s).stringValue(), c.passwd);
        EXPECT_TRUE(p.value(u"DepositMoney"_s).isInt());
        EXPECT_EQ(p.value(u"DepositMoney"_s).intValue(), 0);
        // Only for cases with a discount; for the others the key list above already shows that
        // LevelID is absent.
        if (c.discount) {
            EXPECT_EQ(p.value(u"LevelID"_s).stringValue(), *c.discount);
        }
        if (c.shop) {
            EXPECT_EQ(p.value(u"ShopID"_s).stringValue(), *c.shop);
        }
        // The sample has no values for these four, yet they must go out as texts and not as null.
        for (const QString& k : {u"EXFIELD1"_s, u"EXFIELD2"_s, u"EXFIELD3"_s, u"EXFIELD4"_s})
            EXPECT_EQ(p.value(k).type(), Json::Type::String) << k.toStdString();
        // Pairs each key with the field it comes from, because the names differ: tag goes out as
        // VipFlag and phone as PhoneNo.
        const std::pair<QString, QString> texts[] = {
            {u"PhoneNo"_s, v.phone}, {u"Address"_s, v.address}, {u"WeChat"_s, v.wechat}, {u"EMail"_s, v.email},
            {u"VipFlag"_s, v.tag},   {u"Remark"_s, v.remark},   {u"QQ"_s, v.qq}};
        for (const auto& [key, text] : texts)
            EXPECT_EQ(p.value(key).stringValue(), text) << key.toStdString();
    }
}

// Milliseconds must survive on both sides of the epoch. The value -86400001 lies one millisecond
// beyond a full day before it, so a detour through whole seconds that cut toward zero would return
// -86400000.
TEST_F(VipEditRequestsTest, BirthdaysGoAsWholeMillisecondsRoundedDown)
{
    const struct
    {
        QDateTime date;
        qint64 ms;
    } cases[] = {
        {QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), 0},
        {QDateTime::fromMSecsSinceEpoch(642902400123, Qt::UTC), 642902400123},
        {QDateTime::fromMSecsSinceEpoch(-86400001, Qt::UTC), -86400001},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VipRequests::epochMillis(c.date), c.ms) << c.date.toString(Qt::ISODateWithMs).toStdString();
}

TEST_F(VipEditRequestsTest, EditSendsWhatThePageDoesNotShowBackAsStored)
{
    // The stored types are mixed deliberately: numbers where texts are sent, a digit text where a
    // number is sent, and a whole real for SHAREVIPID. The checks below show which are converted
    // and which keep their type.
    const JsonMap stored{{u"ID"_s, 4711},
                         {u"CODE"_s, u"V9"_s},
                         {u"PASSWORD"_s, u"e10adc39"_s},
                         {u"STATUS"_s, 2},
                         {u"IDCARDNO"_s, u"310101199001011234"_s},
                         {u"SHAREVIPID"_s, 77.0},
                         {u"SALEEMPID"_s, u"E5"_s},
                         {u"ISFOREVER"_s, 0},
                         {u"DEPOSITMONEY"_s, 12.5},
                         {u"INVALIDDATE"_s, u"1767225600000"_s},
                         {u"SHOPID"_s, 900102}};
    VipRequests::VipEdit edit;
    // The trailing space differs from the stored V9, so the check on VipCode shows both that the
    // edited code wins and that it is not trimmed.
    edit.code = u"V9 "_s;
    edit.name = u"赵"_s;
    edit.phone = u"13900000000"_s;
    edit.sex = 3;
    signIn(u"900101"_s); // the signed-in shop is not the member's
    const JsonMap p = VipRequests::editVipParams(VipInfoModel(stored), edit);
    // Unlike adding, which sends BirthDate as 0, editing leaves the key out when there is no
    // birthday.
    EXPECT_EQ(p.keys(), (QStringList{u"VipFlag"_s,   u"VipID"_s,        u"VipCode"_s,    u"VipName"_s,   u"address"_s,
                                     u"Sex"_s,       u"InvalidDate"_s,  u"MobileNo"_s,   u"ShopID"_s,    u"IDCardNo"_s,
                                     u"Password"_s,  u"Status"_s,       u"ShareVipID"_s, u"SaleEmpID"_s, u"EMail"_s,
                                     u"Remark"_s,    u"PayType"_s,      u"ExField1"_s,   u"ExField3"_s,  u"ExField2"_s,
                                     u"IsForever"_s, u"DepositMoney"_s, u"QQ"_s,         u"WeChat"_s}))
        << "no BirthDate without a birthday, no LevelID without a discount type";
    EXPECT_EQ(p.value(u"VipID"_s).stringValue(), u"4711"_s);
    EXPECT_EQ(p.value(u"VipCode"_s).stringValue(), u"V9 "_s);
    EXPECT_EQ(p.value(u"Sex"_s).intValue(), 3) << "a value outside the choices goes back unchanged";
    // Stored as a text of digits but sent as an integer; the value needs more than 32 bits.
    EXPECT_EQ(p.value(u"InvalidDate"_s).intValue(), 1767225600000);
    EXPECT_TRUE(p.value(u"InvalidDate"_s).isInt());
    // Proves that the member's own shop 900102 is sent back and not the 900101 of the session, so
    // an edit made in another shop does not move the member.
    EXPECT_EQ(p.value(u"ShopID"_s).stringValue(), u"900102"_s);
    EXPECT_EQ(p.value(u"IDCardNo"_s).stringValue(), u"310101199001011234"_s);
    EXPECT_EQ(p.value(u"Password"_s).stringValue(), u"e10adc39"_s);
    EXPECT_TRUE(p.value(u"Status"_s).isInt()) << "as received";
    EXPECT_EQ(p.value(u"Status"_s).intValue(), 2);
    EXPECT_EQ(p.value(u"ShareVipID"_s).stringValue(), u"77"_s) << "a whole real as an integer text";
    EXPECT_EQ(p.value(u"SaleEmpID"_s).stringValue(), u"E5"_s);
    // The stored 0 becomes a real boolean, whereas Status above stays the integer it was.
    EXPECT_TRUE(p.value(u"IsForever"_s).isBool());
    EXPECT_FALSE(p.value(u"IsForever"_s).boolValue());
    EXPECT_TRUE(p.value(u"DepositMoney"_s).isReal());
    EXPECT_DOUBLE_EQ(p.value(u"DepositMoney"_s).realValue(), 12.5);
    EXPECT_EQ(p.value(u"PayType"_s).stringValue(), QString());

    // A birthday and a discount type join in their places; absent stored values stay out.
    edit.birthday = QDateTime::fromMSecsSinceEpoch(642902400000);
    edit.discountId = u"D03"_s;
    // With only an ID stored, eight keys drop out of the 24 above and two join, which leaves 18.
    // ShopID is among the missing although a shop is signed in, so the session is no fallback
    // here. IsForever is still sent without a stored value.
    const JsonMap q = VipRequests::editVipParams(VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}}), edit);
    EXPECT_EQ(q.keys(),
              (QStringList{u"VipFlag"_s, u"VipID"_s, u"VipCode"_s, u"VipName"_s, u"address"_s, u"Sex"_s, u"BirthDate"_s,
                           u"MobileNo"_s, u"LevelID"_s, u"EMail"_s, u"Remark"_s, u"PayType"_s, u"ExField1"_s,
                           u"ExField3"_s, u"ExField2"_s, u"IsForever"_s, u"QQ"_s, u"WeChat"_s}));
    EXPECT_EQ(q.value(u"BirthDate"_s).intValue(), 642902400000);
    EXPECT_EQ(q.value(u"LevelID"_s).stringValue(), u"D03"_s);
}

TEST_F(VipEditRequestsTest, AnswersBecomeTagsCodesAndCardNumbers)
{
    // A tag given as the number 7 is read as the text "7". A List that is not an array and a
    // missing List both give no tags instead of an error.
    const struct
    {
        const char* json;
        QStringList tags;
    } flagCases[] = {
        {R"({"List":[{"VIPFLAG":"金卡"},{"VIPFLAG":7}]})", {u"金卡"_s, u"7"_s}},
        {R"({"List":"none"})", {}},
        {R"({})", {}},
    };
    for (const auto& c : flagCases) {
        SCOPED_TRACE(c.json);
        QStringList tags;
        for (const VipFlagModel& f : VipRequests::vipFlagsFrom(*Json::parse(QByteArrayView(c.json))).items)
            tags << f.VIPFLAG();
        EXPECT_EQ(tags, c.tags);
    }
    EXPECT_EQ(VipRequests::registrationCodeFrom(JsonMap{{u"BarCode"_s, u"https://x/join"_s}}), u"https://x/join"_s);
    EXPECT_EQ(VipRequests::registrationCodeFrom(JsonMap{{u"BarCode"_s, 1234}}), u"1234"_s);
    // The two readers treat a missing key differently: no registration code is reported as having
    // no value, while a missing card number comes back as an empty text.
    EXPECT_EQ(VipRequests::registrationCodeFrom(JsonMap{}), std::nullopt);
    EXPECT_EQ(VipRequests::newCardNumberFrom(JsonMap{{u"Code"_s, 880012}}), u"880012"_s);
    EXPECT_EQ(VipRequests::newCardNumberFrom(JsonMap{}), QString());
}

TEST_F(VipEditRequestsTest, CallsGoSignedToTheirInterfaces)
{
    signIn(u"900101"_s);
    server.on(VipRequests::kShopQrCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"BarCode"_s, u"join-900101"_s}});
    });
    server.on(VipRequests::kNewCardNumberCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"Code"_s, u"V10001"_s}});
    });
    server.on(VipRequests::kDeleteVipCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    server.on(VipRequests::kVipFlagsCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{Json(JsonMap{{u"VIPFLAG"_s, u"银卡"_s}})}}});
    });
    // Each call is awaited to its end before the next, so all four requests have reached the
    // server when they are examined below.
    EXPECT_EQ(awaitTask(VipRequests::registrationCode()), u"join-900101"_s);
    EXPECT_EQ(awaitTask(VipRequests::newCardNumber()), u"V10001"_s);
    // value(0) gives a default element when the list is empty, so a failed read shows up as a
    // wrong text and not as an access past the end.
    EXPECT_EQ(awaitTask(VipRequests::vipFlags(3)).items.value(0).VIPFLAG(), u"银卡"_s);
    awaitTask(VipRequests::deleteVip(VipInfoModel(JsonMap{{u"ID"_s, u"V42"_s}})));
    struct Sent
    {
        QString code;
        QStringList names;
    };
    // The codes are written out instead of using the constants registered above, so a changed
    // constant fails here even though handler and call would still agree with each other.
    const Sent sent[] = {
        {u"2100130"_s, {u"ShopID"_s}}, {u"2100127_12"_s, {}}, {u"210020140"_s, {}}, {u"210020110_01"_s, {u"VipID"_s}}};
    for (const Sent& s : sent) {
        SCOPED_TRACE(s.code.toStdString());
        const QList<LoopbackRequest> got = server.requestsFor(s.code);
        ASSERT_EQ(got.size(), 1);
        EXPECT_TRUE(got.at(0).signatureValid);
        // Keeps only the listed names out of everything that was sent. The comparison then tells
        // that each expected parameter arrived once and in the listed order, without depending on
        // what else a signed request carries.
        QStringList business;
        for (const QString& n : got.at(0).paramNames())
            if (s.names.contains(n))
                business << n;
        EXPECT_EQ(business, s.names);
    }
    // No shop was passed to the call, so the value must have come from the login at the top of the
    // test.
    EXPECT_EQ(server.requestsFor(u"2100130"_s).at(0).param(u"ShopID"_s), u"900101"_s);
    EXPECT_EQ(server.requestsFor(u"210020110_01"_s).at(0).param(u"VipID"_s), u"V42"_s);
    // A refusal from the server has to reach the caller with its own words, here that the card
    // number already exists.
    server.once(VipRequests::kAddVipCode, LoopbackReply::fail(u"会员卡号已存在"_s));
    EXPECT_EQ(apiError(VipRequests::addVip(sampleNewVip())), u"会员卡号已存在"_s);
}
