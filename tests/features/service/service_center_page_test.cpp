// The service hub against the loopback server: its counts as badges, the order their answers
// apply in, and the targeted coupon's check and single send.

#include "features/marketing/add_direct_coupon_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/service/service_center_page.h"
#include "features/service/service_requests.h"

#include "core/app/page_routes.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/count_badge.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "service_fixture.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// A hub answer with its counts under "obj". The third count is fixed at 0, as the tests here vary
// only the first two.
JsonMap counts(qint64 added, qint64 birthdays)
{
    return JsonMap{{u"obj"_s, JsonMap{{u"ADDCOUNT"_s, added}, {u"DAYCOUNT"_s, birthdays}, {u"INVCOUNT"_s, 0}}}};
}

class ServiceCenterPageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        // The base set-up signs in and starts listening to the messages, so it comes before the
        // permissions and the window that the pages are pushed onto.
        ServicePageTest::SetUp();
        grantEveryPermission();
        openWindow(QSize(1100, 760));
    }
    // Gives null both when the tile is not shown and when it has no badge. A test that expects no
    // badge should therefore also prove, through another tile or icon, that the hub itself is on
    // screen.
    CountBadge* badgeOn(const QString& tile) const
    {
        QWidget* t = shown(u"service-action-"_s + tile);
        if (!t)
            return nullptr;
        for (CountBadge* b : t->findChildren<CountBadge*>())
            return b;
        return nullptr;
    }
};

} // namespace

TEST_F(ServiceCenterPageTest, CountsShowAsBadgesAndTheShopGoesUnquoted)
{
    server.on(ServiceRequests::kHubCountsCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(counts(120, 0)); });
    auto* page = push(new ServiceCenterPage);
    ASSERT_TRUE(waitFor([&] { return page->badge(u"本月新增"_s) == 120; }));
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(ServiceRequests::kHubCountsCode).first().param(u"ShopID"_s), u"900201"_s);
    ASSERT_NE(badgeOn(u"本月新增"_s), nullptr);
    EXPECT_EQ(badgeOn(u"本月新增"_s)->text(), u"120"_s);
    EXPECT_EQ(badgeOn(u"本月生日"_s), nullptr) << "a count of 0 shows no badge";
    EXPECT_NE(shown(u"service-icon-过期提醒"_s), nullptr) << "the keys stay Chinese";
    auto* line = shown<QLabel>(u"service-section-预约服务-description"_s);
    ASSERT_NE(line, nullptr) << "the modern sections carry their line";
    EXPECT_EQ(line->text(), u"高效预约管理，提升到店率"_s);
}

TEST_F(ServiceCenterPageTest, AnOlderAnswerNeverReplacesANewerOne)
{
    // The standing reply serves the page's own first load, and waiting for the badge to read 1
    // makes sure that load is over before the two competing ones start.
    server.on(ServiceRequests::kHubCountsCode, [](const LoopbackRequest&) { return LoopbackReply::ok(counts(1, 0)); });
    auto* page = push(new ServiceCenterPage);
    ASSERT_TRUE(waitFor([&] { return page->badge(u"本月新增"_s) == 1; }));
    // The replies are queued in the order of the requests: the older load gets the delayed 7, the
    // newer one the immediate 9. The answers thus arrive in the reverse order of the asking.
    server.once(ServiceRequests::kHubCountsCode, LoopbackReply::ok(counts(7, 0)).after(300));
    server.once(ServiceRequests::kHubCountsCode, LoopbackReply::ok(counts(9, 0)));
    auto older = page->loadCounts();
    // Two requests by now, the page's own load and the older one. Without this wait the newer load
    // could reach the server first and take the delayed reply, and the test would prove nothing.
    ASSERT_TRUE(waitSent(ServiceRequests::kHubCountsCode, 2));
    auto newer = page->loadCounts();
    // The newer answer sets 9 while the older is still held back. Only after awaiting the older
    // load as well does the second check show that its 7 was ignored.
    QCoro::waitFor(std::move(newer));
    EXPECT_EQ(page->badge(u"本月新增"_s), 9);
    QCoro::waitFor(std::move(older)); // the late answer has arrived now
    EXPECT_EQ(page->badge(u"本月新增"_s), 9) << "the late first answer is dropped";
}

TEST_F(ServiceCenterPageTest, TheCouponRefusesWithoutRecipientsAndSendsOnceOnADoubleClick)
{
    auto* page = push(new AddDirectCouponPage({}));
    auto* confirm = shown<BottomButtonBar>(u"direct-coupon-confirm"_s)->button(0);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->checkMessage() == u"请先选择会员"_s; }));
    EXPECT_EQ(sent(MarketingRequests::kIssueCouponCode), 0);

    // The delay keeps the first send unanswered while the second click lands, so a missing guard
    // would show up as two requests. The refusal also leaves the page open for the checks on its
    // button and input.
    server.once(MarketingRequests::kIssueCouponCode, LoopbackReply::fail(u"余额不足"_s).after(300));
    auto* withMember = push(new AddDirectCouponPage({VipInfoModel(JsonMap{{u"ID"_s, u"V1"_s}, {u"OPENID"_s, u""_s}})}));
    for (const char* name : {"direct-coupon-money", "direct-coupon-limit-money", "direct-coupon-qty"})
        shown<FormInputRow>(QString::fromLatin1(name))->field()->setText(u"5"_s);
    // Both coupon pages carry a button bar of the same name, so the button is looked up beneath
    // withMember and not in the whole window.
    auto* issue = withMember->findChild<BottomButtonBar*>(u"direct-coupon-confirm"_s)->button(0);
    QTest::mouseClick(issue, Qt::LeftButton);
    QTest::mouseClick(issue, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return told(u"余额不足"_s); }));
    EXPECT_EQ(sent(MarketingRequests::kIssueCouponCode), 1);
    ASSERT_TRUE(waitFor([&] { return issue->isEnabled(); })) << "after a refusal the button works again";
    const LoopbackRequest r = server.requestsFor(MarketingRequests::kIssueCouponCode).first();
    EXPECT_EQ(r.param(u"IsLitmitVip"_s), u"true"_s);
    // A member without an OpenID still goes into the list, with an empty text for it; the list
    // travels as compact JSON text in one parameter.
    EXPECT_EQ(r.param(u"LitmitVipList"_s), u"[{\"VipID\":\"V1\",\"OpenID\":\"\"}]"_s);
    EXPECT_EQ(shown<FormInputRow>(u"direct-coupon-qty"_s)->field()->text(), u"5"_s) << "input kept";
}

TEST_F(ServiceCenterPageTest, FromASaleTheCouponsOneRecipientIsItsMember)
{
    // The completion page opens the coupon by name with its member.
    std::unique_ptr<AppPage> page(PageRoutes::make(
        u"AddDirectCouponPage"_s, JsonMap{{u"vip"_s, JsonMap{{u"ID"_s, u"V9"_s}, {u"NAME"_s, u"吴敏"_s}}}}));
    // The route maker returns the general page type; the cast gives null if the name led to
    // another page. The unique_ptr keeps ownership, since this page is not pushed onto a
    // navigator.
    auto* coupon = qobject_cast<AddDirectCouponPage*>(page.get());
    ASSERT_NE(coupon, nullptr);
    ASSERT_EQ(coupon->recipients().size(), 1);
    EXPECT_EQ(coupon->recipients().first().ID(), u"V9"_s);
    // The end is compared with the page's own begin and not with the clock, so time passing during
    // the test does not matter. By addYears, a begin on 29 February ends on 28 February.
    const QDateTime begin = coupon->beginDate();
    EXPECT_EQ(coupon->endDate(), QDateTime(begin.date().addYears(1), begin.time()))
        << "valid for one calendar year from the moment it opened";
}
