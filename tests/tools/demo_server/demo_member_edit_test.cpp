/*
 * Adds, edits and deletes members through VipRequests and then reads the list back, so that what
 * is checked is the server's record and not the values just sent. A test first asks for a card
 * number, adds a member under it and uses that same number as the keyword that finds the record
 * again. The record found is then what the edit, delete and password requests are given. Refusals
 * are checked by their message through apiError.
 */
#include "demo_fixture.h"

#include "core/net/api_sign.h"
#include "features/vip/vip_requests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Adding, changing and deleting members in the demo, through the client's own requests; the
// member list sees every change.
class DemoMemberEditTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // Reads page 1, which is enough for a search by a fresh card number. Callers take value(0),
    // which gives a default model when nothing is found, hence their checks that ID is not empty.
    QList<VipInfoModel> members(const QString& keyword) { return awaitTask(VipRequests::vipList(keyword, 1)).items; }
    // All of the shop's members, counted by the list's envelope (it answers 20 a page).
    qint64 memberCount()
    {
        // The total comes from the envelope, since the page's own rows stop at 20. An answer
        // without an envelope gives -1, which the caller's check for more than 0 catches.
        const PageResult<VipInfoModel> first = awaitTask(VipRequests::vipList(QString(), 1));
        return first.pageData ? first.pageData->TotalNumber() : -1;
    }
    VipRequests::NewVip newVip(const QString& code, const QString& phone)
    {
        // The password is left unset, so a member made this way has none unless the test fills it
        // in. Discount D02 is the one listed as 金卡九折.
        VipRequests::NewVip v;
        v.code = code;
        v.name = u"演示新会员"_s;
        v.phone = phone;
        v.sex = 1;
        v.discountId = u"D02"_s;
        v.tag = u"老顾客"_s;
        return v;
    }
};

} // namespace

TEST_F(DemoMemberEditTest, TagsCardNumbersAndTheRegistrationCode)
{
    const QList<VipFlagModel> tags = awaitTask(VipRequests::vipFlags(1)).items;
    ASSERT_GE(tags.size(), 3);
    EXPECT_FALSE(tags.at(0).VIPFLAG().isEmpty());
    const QString first = awaitTask(VipRequests::newCardNumber());
    const QString second = awaitTask(VipRequests::newCardNumber());
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second) << "each request hands out a new number";
    const std::optional<QString> code = awaitTask(VipRequests::registrationCode());
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->contains(Session::instance().loginModelOrEmpty().ShopID()));
}

TEST_F(DemoMemberEditTest, AnAddedMemberIsListedAndDuplicatesAreRefused)
{
    const qint64 before = memberCount();
    ASSERT_GT(before, 0);
    const QString code = awaitTask(VipRequests::newCardNumber());
    awaitTask(VipRequests::addVip(newVip(code, u"13911112222"_s)));
    const QList<VipInfoModel> found = members(code);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).NAME(), u"演示新会员"_s);
    EXPECT_EQ(found.at(0).DISCOUNTTYPENAME(), u"金卡九折"_s);
    EXPECT_EQ(found.at(0).VIPFLAG(), u"老顾客"_s);
    EXPECT_EQ(memberCount(), before + 1);
    // The two duplicates are tried apart: first the used card with a new phone, then a new card
    // (the code plus x) with the used phone. Each message can thus come from one clash alone, and
    // the unchanged count shows that neither attempt left a row.
    EXPECT_EQ(apiError(VipRequests::addVip(newVip(code, u"13911113333"_s))), u"会员卡号已存在"_s);
    EXPECT_EQ(apiError(VipRequests::addVip(newVip(code + u"x"_s, u"13911112222"_s))), u"手机号码已存在"_s);
    EXPECT_EQ(memberCount(), before + 1);
    EXPECT_NE(awaitTask(VipRequests::newCardNumber()), code) << "a number in use is not handed out again";
}

TEST_F(DemoMemberEditTest, EditsAreKeptAndADeletedMemberLeavesTheList)
{
    const QString code = awaitTask(VipRequests::newCardNumber());
    awaitTask(VipRequests::addVip(newVip(code, u"13922223333"_s)));
    const VipInfoModel added = members(code).value(0);
    ASSERT_FALSE(added.ID().isEmpty());
    VipRequests::VipEdit edit;
    edit.code = code;
    edit.name = u"改名会员"_s;
    edit.phone = u"13922224444"_s;
    edit.tag = u"银卡会员"_s;
    edit.sex = 0;
    awaitTask(VipRequests::editVip(added, edit));
    const VipInfoModel changed = members(code).value(0);
    EXPECT_EQ(changed.NAME(), u"改名会员"_s);
    EXPECT_EQ(changed.MOBILENO(), u"13922224444"_s);
    EXPECT_EQ(changed.VIPFLAG(), u"银卡会员"_s);
    // The edit carries no password, so the stored one must come through it unchanged.
    EXPECT_EQ(changed.PASSWORD(), added.PASSWORD());

    awaitTask(VipRequests::deleteVip(changed));
    EXPECT_TRUE(members(code).isEmpty());
    // The record read before the deletion still holds its ID, which lets both requests name a
    // member that is gone.
    EXPECT_EQ(apiError(VipRequests::deleteVip(changed)), u"会员不存在"_s);
    EXPECT_EQ(apiError(VipRequests::editVip(changed, edit)), u"会员不存在"_s);
}

// The payment password a member is added with is the one the balance payment then accepts: the
// cashier's check compares the record's PASSWORD with the MD5 of the digits keyed in, just as it
// does after the password is set again on the member detail.
TEST_F(DemoMemberEditTest, ThePaymentPasswordOfAnAddedMemberPassesTheCashiersCheck)
{
    const QString code = awaitTask(VipRequests::newCardNumber());
    VipRequests::NewVip vip = newVip(code, u"13933334444"_s);
    vip.password = u"123456"_s;
    awaitTask(VipRequests::addVip(vip));
    const VipInfoModel added = members(code).value(0);
    ASSERT_FALSE(added.ID().isEmpty());
    EXPECT_TRUE(added.ISUSEPASSWD());
    EXPECT_EQ(added.PASSWORD(), ApiSign::md5Hex(u"123456"_s));
    EXPECT_NE(added.PASSWORD(), ApiSign::md5Hex(u"654321"_s));

    // addVip was given the plain digits, but this request takes the digest, so the MD5 is made
    // here. Hashing it twice would store a value the cashier's check does not match.
    JsonMap params = VipRequests::payPasswordParams(added, true, ApiSign::md5Hex(u"123456"_s));
    awaitTask(VipRequests::setPayPassword(params));
    EXPECT_EQ(members(code).value(0).PASSWORD(), added.PASSWORD()) << "added and set again store the same";

    // The counterpart: without a password the flag stays off and the stored value is empty, not
    // the MD5 of an empty text.
    const QString other = awaitTask(VipRequests::newCardNumber());
    awaitTask(VipRequests::addVip(newVip(other, u"13933335555"_s)));
    const VipInfoModel without = members(other).value(0);
    EXPECT_FALSE(without.ISUSEPASSWD());
    EXPECT_TRUE(without.PASSWORD().isEmpty());
}
