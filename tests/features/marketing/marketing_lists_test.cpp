// The ways a marketing list offers to add (the bar's add, the empty view's publish, the bottom
// bar's publish): each opens one add dialog however often it is pressed, and its close reloads the
// list once.

#include "features/marketing/coupon_page.h"
#include "features/marketing/discount_activity_page.h"
#include "features/marketing/discount_goods_page.h"
#include "features/marketing/marketing_requests.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "features/service/service_fixture.h"

#include <QAbstractButton>
#include <functional>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

struct AddWay
{
    const char* name;
    QString listCode;
    std::function<AppPage*()> open;
    QString control; // a button, or the bottom bar whose first button it is
    QString addPage; // the add page's object name
};

const QList<AddWay>& addWays()
{
    static const QList<AddWay> all{
        {"coupon add", R::kCouponListCode, [] { return new CouponPage; }, u"coupon.add"_s, u"AddCouponPage"_s},
        {"activity add", R::kActivityListCode, [] { return new DiscountActivityPage; }, u"discountActivity.add"_s,
         u"AddDiscountActivityPage"_s},
        {"activity empty view", R::kActivityListCode, [] { return new DiscountActivityPage; },
         u"discountActivity.emptyAdd"_s, u"AddDiscountActivityPage"_s},
        {"goods publish", R::kDiscountGoodsListCode, [] { return new DiscountGoodsPage; }, u"discountGoods.publish"_s,
         u"AddDiscountGoodsPage"_s},
    };
    return all;
}

class MarketingListsTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        grantEveryPermission();
        const JsonMap empty{
            {u"PageData"_s,
             JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, 0}, {u"DataArr"_s, JsonList{}}}}};
        for (const QString& code : {R::kCouponListCode, R::kActivityListCode, R::kDiscountGoodsListCode})
            server.on(code, [empty](const LoopbackRequest&) { return LoopbackReply::ok(empty); });
    }
    QAbstractButton* control(const AddWay& w) const
    {
        if (auto* bar = shown<BottomButtonBar>(w.control))
            return bar->button(0);
        return shown<QAbstractButton>(w.control);
    }
    QList<QWidget*> addPages(const AddWay& w) const { return nav->window->findChildren<QWidget*>(w.addPage); }
};

} // namespace

TEST_F(MarketingListsTest, EachWayToAddOpensOneDialogWhoseCloseReloadsOnce)
{
    for (const AddWay& w : addWays()) {
        SCOPED_TRACE(w.name);
        openWindow(QSize(1000, 760));
        server.clearRequests();
        push(w.open());
        ASSERT_TRUE(waitSent(w.listCode, 1));
        NavHarness::settle();
        // The empty view's button stands once the empty answer is in.
        ASSERT_TRUE(waitFor([&] { return control(w) != nullptr; }));
        QAbstractButton* add = control(w);
        QTest::mouseClick(add, Qt::LeftButton);
        if (add->isVisible())
            QTest::mouseClick(add, Qt::LeftButton);
        NavHarness::settle();
        ASSERT_EQ(addPages(w).size(), 1);
        EXPECT_EQ(sent(w.listCode), 1) << "no reload while the dialog is open";

        AppNavigator::pop(static_cast<AppPage*>(addPages(w).first()));
        ASSERT_TRUE(waitSent(w.listCode, 2));
        NavHarness::settle();
        EXPECT_EQ(sent(w.listCode), 2);
        EXPECT_TRUE(addPages(w).isEmpty());
        nav.reset();
    }
}
