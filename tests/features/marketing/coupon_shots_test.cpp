// Pictures of the coupon, activity and discounted-goods pages in both looks, the three languages
// and a wide and a compact window, for a look at them; written only when TESSARO_SHOTS names a folder.

#include "features/marketing/add_coupon_page.h"
#include "features/marketing/coupon_info_page.h"
#include "features/marketing/coupon_page.h"
#include "features/marketing/coupon_use_info_page.h"
#include "features/marketing/discount_activity_forms.h"
#include "features/marketing/discount_activity_page.h"
#include "features/marketing/discount_goods_forms.h"
#include "features/marketing/discount_goods_page.h"
#include "features/marketing/marketing_requests.h"

#include "features/service/service_fixture.h"
#include "shared/widgets/coupon_cards.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

// Gives midday local time in milliseconds since the epoch. Midday lies far from both ends of the
// day, so a shift of a few hours still leaves the same calendar date on the page.
qint64 noon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0)).toMSecsSinceEpoch();
}

// Wraps rows in the paged envelope the list handlers below reply with. PN and PageNumber stay 1
// however many rows are given.
JsonMap pageOf(JsonList rows)
{
    return JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}};
}

// Only the id, the amount and the three flags vary between coupons. The spending limit follows the
// amount, so 20 gives a limit of 200, while the counts and the 2026 dates are the same for each.
JsonMap coupon(const QString& id, int money, bool stop, bool valid, bool targeted)
{
    return JsonMap{{u"BILLID"_s, id},
                   {u"MONEY"_s, money},
                   {u"LIMITMONEY"_s, money * 10},
                   {u"QTY"_s, 100},
                   {u"RECEQTY"_s, 42},
                   {u"USEQTY"_s, 17},
                   {u"ISLITMITVIP"_s, targeted},
                   {u"ISSTOP"_s, stop},
                   {u"ISVALID"_s, valid},
                   {u"BEGINDATE"_s, noon(2026, 1, 1)},
                   {u"ENDDATE"_s, noon(2026, 12, 31)},
                   {u"REMARK"_s, u"全场通用，不与其他优惠同享"_s}};
}

// Registers canned replies on the loopback server before the test body runs, so the pages it
// pushes find their data waiting. The ids and row counts in these replies are what the test body
// waits for; change the two together.
class CouponShotsTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        // The base is set up even when the test is then skipped, because GoogleTest still calls
        // TearDown after a skip in SetUp.
        ServicePageTest::SetUp();
        // An unset variable and one set to nothing both read as empty, so both skip. The skip
        // returns from SetUp at once: no handler is registered and the test body does not run.
        if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
            GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
        // C1 must stay in this reply, since the test waits for its card and clicks it to reach the
        // details. C2 is the one limited to chosen members and C3 the one stopped.
        server.on(R::kCouponListCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(
                pageOf({coupon(u"C1"_s, 10, false, false, false), coupon(u"C2"_s, 20, false, false, true),
                        coupon(u"C3"_s, 5, true, true, false), coupon(u"C4"_s, 50, false, false, false)}));
        });
        // Three members, the second with ISUSE set, so used and unused rows appear in one picture.
        // For i = 2 the code is Q002 and the write time is midday on 2 March.
        server.on(R::kCouponVipsCode, [](const LoopbackRequest&) {
            JsonList rows;
            for (int i = 1; i <= 3; ++i)
                rows.append(JsonMap{{u"RN"_s, i},
                                    {u"COUPONCODE"_s, u"Q00%1"_s.arg(i)},
                                    {u"ISUSE"_s, i == 2},
                                    {u"WRITETIME"_s, noon(2026, 3, i)},
                                    {u"VIPNAME"_s, u"会员%1"_s.arg(i)},
                                    {u"VIPCODE"_s, u"V00%1"_s.arg(i)},
                                    {u"MOBILENO"_s, u"1380000000%1"_s.arg(i)}});
            return LoopbackReply::ok(pageOf(rows));
        });
        // The times here are ready text, not milliseconds. With i = 3 the row has amount 30, limit
        // 300, received 2026-03-03 10:00 and used 2026-03-13 18:30; the patterns yield proper
        // dates only while i is a single digit from 1 to 9.
        server.on(R::kCouponUseCode, [](const LoopbackRequest&) {
            JsonList rows;
            for (int i = 1; i <= 3; ++i)
                rows.append(JsonMap{{u"RN"_s, i},
                                    {u"USERNAME"_s, u"店长"_s},
                                    {u"COUPONCODE"_s, u"Q00%1"_s.arg(i)},
                                    {u"ISLITMITVIP"_s, i == 3},
                                    {u"MONEY"_s, 10 * i},
                                    {u"LIMITMONEY"_s, 100 * i},
                                    {u"RECEIVETIME"_s, u"2026-03-0%1 10:00"_s.arg(i)},
                                    {u"USETIME"_s, u"2026-03-1%1 18:30"_s.arg(i)},
                                    {u"VIPNAME"_s, u"会员%1"_s.arg(i)},
                                    {u"VIPCODE"_s, u"V00%1"_s.arg(i)},
                                    {u"SM"_s, u"消费抵扣"_s}});
            return LoopbackReply::ok(pageOf(rows));
        });
        // The id A1 ends the row name the test waits for. DATENAME spells out the same March range
        // as the two millisecond dates, so keep them in step.
        server.on(R::kActivityListCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(pageOf({JsonMap{{u"BILLID"_s, u"A1"_s},
                                                     {u"CAPTION"_s, u"会员日全场八折"_s},
                                                     {u"REMARK1"_s, u"每周三会员专享"_s},
                                                     {u"TEL"_s, u"0755-1234567"_s},
                                                     {u"DATENAME"_s, u"2026-03-01至2026-03-31"_s},
                                                     {u"BEGINDATE"_s, noon(2026, 3, 1)},
                                                     {u"ENDDATE"_s, noon(2026, 3, 31)},
                                                     {u"ISSTOP"_s, false},
                                                     {u"ISVALID"_s, true}}}));
        });
        // D1 likewise ends the awaited goods row's name. The discounted price, 9.9, is below the
        // 12.5 list price, and an image count of 0 means the row claims no picture.
        server.on(R::kDiscountGoodsListCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(pageOf({JsonMap{{u"BILLID"_s, u"D1"_s},
                                                     {u"GOODSID"_s, u"G1"_s},
                                                     {u"GOODSNAME"_s, u"冰可乐"_s},
                                                     {u"GOODSMODE"_s, 0},
                                                     {u"IMAGECOUNT"_s, 0},
                                                     {u"PRICE"_s, 12.5},
                                                     {u"DISPRICE"_s, 9.9},
                                                     {u"DATENAME"_s, u"本月有效"_s},
                                                     {u"BEGINDATE"_s, noon(2026, 3, 1)},
                                                     {u"ENDDATE"_s, noon(2026, 3, 31)},
                                                     {u"ISSTOP"_s, false}}}));
        });
    }
    // Takes the picture of the whole window, not just the page, once pending work has settled.
    void shoot(const QString& name)
    {
        NavHarness::settle();
        // Runs the event loop for 50 ms so that short timers can fire; the second settle then
        // deals with whatever they queued.
        QTest::qWait(50);
        NavHarness::settle();
        saveShot(nav->window->grab(), name);
    }
};

} // namespace

// Nine pictures are taken for each look, language and window size. Two looks, three languages and
// two sizes make 12 combinations, so 108 pictures in a full run.
TEST_F(CouponShotsTest, TheCouponAndDiscountPagesInBothLooksAndThreeLanguages)
{
    const auto& looks = kShotLooks;
    const auto& langs = kShotLanguages;
    const struct
    {
        QSize size;
        const char* name;
    } windows[] = {{QSize(1366, 768), "wide"}, {QSize(420, 800), "compact"}};
    for (const auto& l : looks) {
        // Look and language are set before a window opens, so each page is built under them. Both
        // scopes live inside their loop bodies and end before the next value begins.
        LookScope look(l.style);
        for (const auto& g : langs) {
            LanguageScope language(g.kind);
            for (const auto& w : windows) {
                // The tag carries all three loop values; leaving one out would give pictures of
                // different combinations the same name.
                const QString tag = QString::fromLatin1(l.look) + u'-' + QString::fromLatin1(g.lang) + u'-'
                    + QString::fromLatin1(w.name);

                // Each page gets its own openWindow call, except the coupon details, which are
                // reached by clicking a card as a user would.
                openWindow(w.size);
                push(new CouponPage);
                // The wait also guards the click below, which looks the card up again and needs it
                // to exist. A timeout ends the whole test, so later combinations are not drawn.
                ASSERT_TRUE(waitFor([&] { return shown<CouponCard>(u"coupon-row-C1"_s) != nullptr; }));
                shoot(u"coupon-list-"_s + tag);
                QTest::mouseClick(shown<CouponCard>(u"coupon-row-C1"_s), Qt::LeftButton);
                // The page is created by the click, so there is no pointer to it beforehand. The
                // search gives null until it exists, and the && keeps the list from being read
                // before then.
                ASSERT_TRUE(waitFor([&] {
                    auto* info = nav->window->findChild<CouponInfoPage*>();
                    return info && info->list()->items.size() == 3;
                }));
                shoot(u"coupon-detail-"_s + tag);

                openWindow(w.size);
                // Forms have no rows to wait for, so the settling inside shoot is the only wait
                // they get.
                push(new AddCouponPage);
                shoot(u"coupon-issue-"_s + tag);

                openWindow(w.size);
                auto* use = push(new CouponUseInfoPage);
                ASSERT_TRUE(waitFor([&] { return use->list()->items.size() == 3; }));
                shoot(u"coupon-use-"_s + tag);

                openWindow(w.size);
                push(new DiscountActivityPage);
                ASSERT_TRUE(waitFor([&] { return shown(u"discountActivity.row.A1"_s) != nullptr; }));
                shoot(u"activity-list-"_s + tag);
                openWindow(w.size);
                // The edit page takes its activity directly instead of through the list. BILLID
                // has to be present, because the page shows no stop and update actions for an
                // activity without one.
                push(new EditDiscountActivityPage(DiscountActivityModel(JsonMap{{u"BILLID"_s, u"A1"_s},
                                                                                {u"CAPTION"_s, u"会员日全场八折"_s},
                                                                                {u"REMARK1"_s, u"每周三会员专享"_s},
                                                                                {u"ISSTOP"_s, false}})));
                shoot(u"activity-edit-"_s + tag);
                openWindow(w.size);
                push(new AddDiscountActivityPage);
                shoot(u"activity-add-"_s + tag);

                openWindow(w.size);
                push(new DiscountGoodsPage);
                ASSERT_TRUE(waitFor([&] { return shown(u"discount-goods-row-D1"_s) != nullptr; }));
                shoot(u"goods-list-"_s + tag);
                openWindow(w.size);
                push(new AddDiscountGoodsPage);
                shoot(u"goods-add-"_s + tag);
            }
        }
    }
}
