// Pictures of the gift pages in both looks and the three languages, for a look at them; written
// only when TESSARO_SHOTS names a folder.

#include "features/marketing/add_add_gift_page.h"
#include "features/marketing/add_gift_page.h"
#include "features/marketing/add_reg_gift_page.h"
#include "features/marketing/edit_add_gift_page.h"
#include "features/marketing/marketing_requests.h"
#include "features/marketing/reg_gift_page.h"
#include "features/marketing/see_add_gift_page.h"
#include "features/marketing/widgets/mb_gift_forms.h"
#include "features/vip_recharge/vip_recharge_requests.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "features/service/service_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;
using Field = MbGiftFormBase::Field;

namespace {

// Gives local noon as epoch milliseconds. Noon lies far enough from midnight that a clock change
// of an hour cannot move the printed date to the day before or after.
qint64 noon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0)).toMSecsSinceEpoch();
}

// Wraps the rows as a single page: PN and PageNumber stay 1 however many rows go in.
JsonMap pageOf(JsonList rows)
{
    return JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}};
}

// The two lines differ on purpose in their counts: 2 pieces for 180 days, and 1 piece for 1 day,
// so a count above one and a count of exactly one both get into the pictures.
JsonList giftLines()
{
    return JsonList{
        JsonMap{{u"GOODSID"_s, u"S1"_s}, {u"GOODSNAME"_s, u"洗剪吹"_s}, {u"QTY"_s, 2}, {u"DAYCOUNT"_s, 180}},
        JsonMap{{u"GOODSID"_s, u"S2"_s}, {u"GOODSNAME"_s, u"肩颈按摩"_s}, {u"QTY"_s, 1}, {u"DAYCOUNT"_s, 1}}};
}

// Only the id and the name vary; amounts, period and gift lines are shared by each rule built
// here. The same map serves as a list row, as the loaded rule and as the model of the view page.
JsonMap rechargeRule(const QString& id, const QString& name)
{
    return JsonMap{{u"BILLID"_s, id},
                   {u"NAME"_s, name},
                   {u"REMARK"_s, u"单次充值满500元"_s},
                   {u"ADDMONEY"_s, 500},
                   {u"MONEY"_s, 150},
                   {u"INTEGRAL"_s, 50},
                   {u"BEGINDATE"_s, noon(2026, 1, 1)},
                   {u"ENDDATE"_s, noon(2027, 1, 1)},
                   {u"CalcList"_s, giftLines()}};
}

// Carries no coupons. The reply for a single rule adds them in SetUp, so list rows come without a
// CouponList.
JsonMap regRule(const QString& id, const QString& name)
{
    return JsonMap{{u"BILLID"_s, id},
                   {u"NAME"_s, name},
                   {u"REMARK"_s, u"注册即送"_s},
                   {u"MONEY"_s, 20},
                   {u"INTEGRAL"_s, 100},
                   {u"BEGINDATE"_s, noon(2026, 1, 1)},
                   {u"ENDDATE"_s, noon(2027, 1, 1)}};
}

// Used in two ways: handed straight to the registration form, and as a detail of the loaded rule,
// which also needs the CONPONBILLID key.
JsonMap coupon(const QString& id, double money)
{
    return JsonMap{{u"BILLID"_s, id},
                   {u"MONEY"_s, money},
                   {u"LIMITMONEY"_s, 100},
                   {u"BEGINDATE"_s, noon(2026, 1, 1)},
                   {u"ENDDATE"_s, noon(2026, 6, 1)},
                   {u"REMARK"_s, u"全场通用"_s}};
}

class GiftShotsTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        // The skip returns from SetUp and keeps the test body from running, but TearDown still
        // runs. That is why the base SetUp comes first.
        if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
            GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
        // The editors close at once for a user without the gift rights.
        grantEveryPermission();
        server.on(R::kAddGiftListCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                pageOf({rechargeRule(u"G1"_s, u"充500送150"_s), rechargeRule(u"G2"_s, u"充100送20"_s)}));
        });
        // Echoes the requested BillID, so the loaded rule always belongs to the row that was
        // clicked.
        server.on(VipRechargeRequests::kGiftRuleCode, [](const LoopbackRequest& r) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, rechargeRule(r.param(u"BillID"_s), u"充500送150"_s)}});
        });
        server.on(R::kRegGiftListCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                pageOf({regRule(u"Z1"_s, u"新会员注册礼"_s), regRule(u"Z2"_s, u"开业注册送积分"_s)}));
        });
        server.on(R::kRegGiftCode, [](const LoopbackRequest& r) {
            JsonMap rule = regRule(r.param(u"BillID"_s), u"新会员注册礼"_s);
            JsonMap detail = coupon(u"Q1"_s, 10);
            // The key is spelled this way in the rule's coupon details; it repeats the id that
            // BILLID already holds.
            detail.insert(u"CONPONBILLID"_s, u"Q1"_s);
            rule.insert(u"CouponList"_s, JsonList{detail});
            return LoopbackReply::ok(JsonMap{{u"obj"_s, rule}});
        });
    }
    // Grabs the whole window, not just the page, and settles first so that pending work is done
    // before the picture is taken.
    void shoot(const QString& name)
    {
        NavHarness::settle();
        saveShot(nav->window->grab(), name);
    }
};

} // namespace

// Takes five pictures for each pair of look and language, so two looks and three languages give 5
// x 2 x 3 = 30. The few expectations only make sure that a picture shows the state it is meant to
// show.
TEST_F(GiftShotsTest, TheGiftPagesInBothLooksAndThreeLanguages)
{
    const auto& looks = kShotLooks;
    const auto& langs = kShotLanguages;
    for (const auto& l : looks) {
        // Both scopes must be in place before openWindow, because the pages are built under them.
        // They end with their loop turn, the language before the look.
        LookScope look(l.style);
        for (const auto& g : langs) {
            LanguageScope language(g.kind);
            // Look and language go into each file name, so no turn overwrites the pictures of
            // another.
            const QString tag = QString::fromLatin1(l.look) + u'-' + QString::fromLatin1(g.lang);

            openWindow(QSize(1366, 768));
            push(new AddGiftPage);
            // The rows arrive with the reply, so the click has to wait for them; until then there
            // is no row widget to click.
            ASSERT_TRUE(waitFor([&] { return shown(u"addGift.row.G1"_s) != nullptr; }));
            QTest::mouseClick(shown(u"addGift.row.G1"_s), Qt::LeftButton);
            // Finding the edit page is not enough: it exists before its rule is in. Waiting for
            // isLoaded puts the loaded values into the picture.
            ASSERT_TRUE(waitFor([&] {
                auto* edit = nav->window->findChild<EditAddGiftPage*>();
                return edit && edit->isLoaded();
            }));
            shoot(u"gift-recharge-list-"_s + tag);

            openWindow(QSize(1366, 768));
            auto* add = push(new AddAddGiftPage);
            // Only the title and two lines are filled in. The content and the amount stay blank,
            // so the press on the first button below meets an incomplete form.
            add->form()->field(Field::title)->setText(u"充500送150"_s);
            add->form()->addGoods(JsonMap{{u"ID"_s, u"S1"_s}, {u"NAME"_s, u"洗剪吹"_s}});
            add->form()->addGoods(JsonMap{{u"ID"_s, u"S2"_s}, {u"NAME"_s, u"肩颈按摩"_s}});
            // A drag to the left opens the delete action of the second line. It comes before the
            // button press, so the expectation after the picture shows that the press leaves the
            // line open.
            add->form()->swipeOf(add->form()->lines().at(1))->dragBy(-200);
            QTest::mouseClick(add->bar()->button(0), Qt::LeftButton);
            shoot(u"gift-recharge-form-"_s + tag);
            EXPECT_TRUE(add->form()->swipeOf(add->form()->lines().at(1))->isOpen());

            openWindow(QSize(1366, 768));
            // The model already holds its gift lines, so the view has them to show without waiting
            // for a reply.
            push(new SeeAddGiftPage(AddGiftModel(rechargeRule(u"G1"_s, u"充500送150"_s))));
            shoot(u"gift-recharge-view-"_s + tag);

            openWindow(QSize(1366, 768));
            push(new RegGiftPage);
            ASSERT_TRUE(waitFor([&] { return shown(u"regGift.row.Z1"_s) != nullptr; }));
            QTest::mouseClick(shown(u"regGift.row.Z1"_s), Qt::LeftButton);
            NavHarness::settle();
            // There is no loaded state to ask for here, so the page opened by the click gets
            // another 100 ms of running events before the picture.
            QTest::qWait(100);
            shoot(u"gift-registration-list-"_s + tag);

            openWindow(QSize(1366, 768));
            auto* reg = push(new AddRegGiftPage);
            reg->form()->addCoupon(coupon(u"Q1"_s, 10));
            // One whole and one fractional amount, 10 and 25.5, show both ways of printing money.
            reg->form()->addCoupon(coupon(u"Q2"_s, 25.5));
            reg->form()->swipeOf(reg->form()->coupons().at(0))->dragBy(-200);
            reg->form()->field(Field::title)->setText(u"新会员注册礼"_s);
            QTest::mouseClick(reg->bar()->button(0), Qt::LeftButton);
            shoot(u"gift-registration-form-"_s + tag);
            // The title is set, so the check gets past it and stops at the blank content. Only a
            // non-empty label is asked for, which holds in all the languages of the loop.
            EXPECT_FALSE(reg->form()->field(Field::content)->errorLabel()->text().isEmpty());
        }
    }
}
