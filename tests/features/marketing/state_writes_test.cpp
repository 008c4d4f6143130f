// Stopping a coupon's issue, a discount activity or a discounted product keeps the writes'
// promises: a stop whose answer is lost is told as possibly done, and the same stop goes out again
// only when the user says so.

#include "features/marketing/coupon_info_page.h"
#include "features/marketing/discount_activity_forms.h"
#include "features/marketing/discount_goods_forms.h"
#include "features/marketing/marketing_requests.h"

#include "core/net/unanswered_writes.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "features/service/service_fixture.h"

#include <QAbstractButton>
#include <QPointer>
#include <functional>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

// A running record; a coupon's ISVALID marks it expired, an activity's marks it in force.
JsonMap running(const QString& id, bool valid = true)
{
    return JsonMap{
        {u"BILLID"_s, id},  {u"CAPTION"_s, u"会员日"_s}, {u"GOODSID"_s, u"G1"_s}, {u"GOODSNAME"_s, u"可乐"_s},
        {u"PRICE"_s, 12.5}, {u"DISPRICE"_s, 9.9},        {u"MONEY"_s, 10},        {u"LIMITMONEY"_s, 100},
        {u"QTY"_s, 5},      {u"ISSTOP"_s, false},        {u"ISVALID"_s, valid},   {u"BEGINDATE"_s, 1765000000000LL}};
}

struct StateWrite
{
    const char* name;
    QString code;
    std::function<AppPage*()> open;
    QString stop; // the stop button, or the bottom bar whose first button it is
    bool asks; // a question stands before the write
};

const QList<StateWrite>& stateWrites()
{
    static const QList<StateWrite> all{
        {"coupon", R::kStopCouponCode, [] { return new CouponInfoPage(CouponModel(running(u"C1"_s, false))); },
         u"coupon-info-state-action"_s, false},
        {"discount activity", R::kStopActivityCode,
         [] { return new EditDiscountActivityPage(DiscountActivityModel(running(u"A1"_s))); },
         u"edit-discount-activity-stop"_s, true},
        {"discounted product", R::kStopDiscountGoodsCode,
         [] { return new EditDiscountGoodsPage(DiscountGoodsModel(running(u"D1"_s))); }, u"editDiscountGoods.actions"_s,
         true},
    };
    return all;
}

class StateWritesTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        grantEveryPermission();
        server.on(R::kCouponVipsCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{
                {u"PageData"_s,
                 JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, 0}, {u"DataArr"_s, JsonList{}}}}});
        });
        for (const StateWrite& w : stateWrites())
            server.on(w.code, [this](const LoopbackRequest&) {
                LoopbackReply reply = LoopbackReply::ok();
                return std::exchange(holdNext, false) ? reply.hold() : reply;
            });
    }
    void TearDown() override
    {
        UnansweredWrites::instance().clear();
        ServicePageTest::TearDown();
    }
    QAbstractButton* stopButton(const StateWrite& w) const
    {
        if (auto* bar = shown<BottomButtonBar>(w.stop))
            return bar->button(0);
        return shown<QAbstractButton>(w.stop);
    }
    // Presses stop, saying yes where a question stands first.
    void pressStop(const StateWrite& w)
    {
        QAbstractButton* button = stopButton(w);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        if (w.asks)
            answer(u"dialogConfirm"_s);
    }
    bool toldLost()
    {
        const QString lost = UnansweredWrites::lostText();
        if (!waitFor([&] { return told(lost) || (question() && question()->text() == lost); }))
            return false;
        if (question())
            answer(u"dialogButton1"_s);
        return true;
    }

    bool holdNext = false;
};

} // namespace

TEST_F(StateWritesTest, ALostStopIsToldAsPossiblyDoneAndIsSentAgainOnlyWhenTheUserSaysSo)
{
    for (const StateWrite& w : stateWrites()) {
        SCOPED_TRACE(w.name);
        UnansweredWrites::instance().clear();
        server.clearRequests();
        toldTexts.clear();
        openWindow(QSize(900, 800));
        QPointer<AppPage> page = push(w.open());
        NavHarness::settle();

        holdNext = true;
        pressStop(w);
        ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
        server.dropHeld();
        EXPECT_TRUE(toldLost());
        ASSERT_TRUE(page) << "the page stays: the stop may not have happened";
        NavHarness::settle();
        EXPECT_EQ(sent(w.code), 1);

        // The same stop again: asked first, and a no sends nothing.
        pressStop(w);
        EXPECT_EQ(answer(u"dialogCancel"_s), UnansweredWrites::resendQuestion());
        NavHarness::settle();
        EXPECT_EQ(sent(w.code), 1);
        ASSERT_TRUE(page);

        // Once the user says so it goes again, and the page closes.
        pressStop(w);
        EXPECT_EQ(answer(u"dialogConfirm"_s), UnansweredWrites::resendQuestion());
        EXPECT_TRUE(waitSent(w.code, 2));
        EXPECT_TRUE(waitFor([&] { return page.isNull() || !page->isVisible(); }));
        EXPECT_EQ(sent(w.code), 2);
        nav.reset();
    }
}
