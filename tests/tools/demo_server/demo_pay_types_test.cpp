// The demo server's pay types: what the cashier's pay-type sheet lists in a demo.

#include "demo_service.h"

#include "core/app/deploy_settings.h"
#include "core/net/api.h"
#include "core/pay/choose_pay_type_sheet.h"
#include "core/pay/pay_requests.h"
#include "demo_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class DemoPayTypesTest : public DemoTest
{};

// Flattens each pay type to one text, so order, number, name and system mark are compared at once
// and a mismatch prints readably. A system type numbered -199 becomes "-199 余额支付 sys"; an ordinary
// one has no suffix.
QStringList describe(const QList<PayTypeModel>& payTypes)
{
    QStringList out;
    for (const PayTypeModel& p : payTypes)
        out << p.ID() + u" "_s + p.NAME() + (p.ISSYS() ? u" sys"_s : QString());
    return out;
}

} // namespace

TEST_F(DemoPayTypesTest, ListsTheShopsPayTypesWithTheSystemOnesMarked)
{
    const QList<PayTypeModel> all = awaitTask(PayRequests::payTypes());
    ASSERT_EQ(all.size(), 25);
    // Fixes the order too: three ordinary types come first, then the three system ones.
    EXPECT_EQ(describe(all).mid(0, 6),
              (QStringList{u"1 现金"_s, u"2 微信"_s, u"3 银行卡"_s, u"-199 余额支付 sys"_s, u"-198 扫码支付 sys"_s,
                           u"-197 欠款 sys"_s}));
    EXPECT_EQ(server.rejectedSignatures(), 0);
    // A walk-in at the cashier sees neither the balance nor credit, but the ordinary "欠款" stays.
    const QStringList walkIn = describe(ChoosePayTypeView::filter(all, QStringList{u"余额支付"_s, u"欠款"_s}));
    // 25 less the two system types -199 and -197 is 23. The ordinary 22 shares the name "欠款" but
    // is kept, so the name alone does not decide.
    EXPECT_EQ(walkIn.size(), 23);
    EXPECT_EQ(walkIn.mid(0, 4), (QStringList{u"1 现金"_s, u"2 微信"_s, u"3 银行卡"_s, u"-198 扫码支付 sys"_s}));
    EXPECT_EQ(walkIn.last(), u"22 欠款"_s);
}

TEST_F(DemoPayTypesTest, ANameNarrowsTheList)
{
    JsonMap params;
    params.insert(u"Name"_s, u"支付"_s);
    const QList<PayTypeModel> found =
        PayRequests::payTypesFrom(awaitTask(Api::call(PayRequests::kPayTypesCode, params)));
    // The text matches anywhere in a name, and system types are searched as well as ordinary ones.
    EXPECT_EQ(describe(found),
              (QStringList{u"-199 余额支付 sys"_s, u"-198 扫码支付 sys"_s, u"4 支付宝"_s, u"15 京东支付"_s}));
}
