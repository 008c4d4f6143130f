// The balance and points records: signs and colours of the change, nothing offered as empty
// before the first answer, and cards turning into a table with the same rows on a wider window.

#include "features/account/account_requests.h"
#include "features/vip/vip_info_detail_integral_page.h"
#include "features/vip/vip_info_detail_money_page.h"
#include "features/vip/vip_info_service_page.h"
#include "features/vip/vip_requests.h"

#include "core/session/session.h"
#include "core/ui/list/paged_table.h"
#include "features/account/account_card.h"
#include "features/account/account_history_body.h"
#include "features/account/account_tones.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for each wait. qWaitFor returns as soon as its condition holds, so a
// generous limit costs time only when a test is about to fail.
constexpr int kBound = 5000;

// Wraps records in the paged answer the history pages read. Only the page number and total vary;
// the page size stays 20, so the totals of 2 and 3 used here fit on one page. Keep the total equal
// to the number of records passed.
Json rows(int pn, int total, const QList<JsonMap>& data)
{
    JsonList list;
    for (const JsonMap& m : data)
        list.append(Json(m));
    return Json(JsonMap{
        {u"PN"_s, pn}, {u"PageNumber"_s, 1}, {u"PageSize"_s, 20}, {u"TotalNumber"_s, total}, {u"DataArr"_s, list}});
}

class VipAccountRecordsTest : public LoopbackTest
{
protected:
    // The window goes first, so no page is left alive while the base fixture is taken down.
    // Without the reset it would last until the fixture object itself is destroyed, after
    // TearDown.
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    // The ID V7 matters beyond this helper: the service card test expects the reload request to
    // carry it.
    static VipInfoModel member()
    {
        return VipInfoModel(JsonMap{{u"ID"_s, u"V7"_s}, {u"NAME"_s, u"王"_s}, {u"MONEY"_s, 88.5}, {u"INTEGRAL"_s, 30}});
    }
    // The harness has to exist before the push, because the push names no navigator. A root route
    // is set first, so the tested page stands on top of another one.
    void open(AppPage* page, QSize size)
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"VipDetail"_s);
        AppNavigator::push(page);
        NavHarness::settle();
    }
    // Counts only labels not hidden inside the window, so the size of the result can serve as the
    // signal that the rows have been built. The list follows the search order of findChildren,
    // which the tests read as row order.
    QList<AccountLabel*> labels(const QString& name) const
    {
        QList<AccountLabel*> out;
        for (AccountLabel* l : nav->window->findChildren<AccountLabel*>(name))
            if (l->isVisibleTo(nav->window.get()))
                out << l;
        return out;
    }
    std::unique_ptr<NavHarness> nav;
};

} // namespace

// Follows three records from the loopback answer to their cards, checking text, colour, remark
// line and the request that fetched them.
TEST_F(VipAccountRecordsTest, BalanceChangesCarryTheirSignInTheirRole)
{
    LanguageScope zh(S::Kind::Zh);
    // The three amounts each test a different edge. Zero takes the plus sign and the red tone,
    // -12.5 gains a second decimal, and 0.125 is an exact tie in binary that comes out as +0.12,
    // not +0.13.
    server.on(AccountRequests::kIntegralMoneyCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(rows(1, 3,
                                      {JsonMap{{u"RN"_s, 1}, {u"MONEY"_s, 0}},
                                       JsonMap{{u"RN"_s, 2}, {u"MONEY"_s, -12.5}, {u"BILLREMARK"_s, u"退"_s}},
                                       JsonMap{{u"RN"_s, 3}, {u"MONEY"_s, 0.125}}}));
    });
    open(new VipInfoDetailMoneyPage(member()), QSize(500, 800));
    // Must stay an assertion: the code below indexes rows 0 to 2 without checking the size again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels(u"vipMoneyChange"_s).size() == 3; }, kBound));
    const QList<AccountLabel*> changes = labels(u"vipMoneyChange"_s);
    // Tones are looked up through a widget, so a label from the tested window is used as the
    // reference.
    const QWidget* w = changes.at(0);
    const struct
    {
        QString text;
        QColor color;
    } expected[] = {
        {u"+0.00"_s, AccountTones::red(w)}, {u"-12.50"_s, AccountTones::amber(w)}, {u"+0.12"_s, AccountTones::red(w)}};
    // Guards the loop below: if both tones were the same colour, the colour comparisons would pass
    // whatever sign a row had.
    ASSERT_NE(AccountTones::red(w), AccountTones::amber(w)) << "the two roles must be told apart";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(changes.at(i)->text(), expected[i].text);
        EXPECT_EQ(changes.at(i)->shownColor(), expected[i].color) << expected[i].text.toStdString();
    }
    EXPECT_EQ(labels(u"vipMoneyRemark"_s).size(), 1) << "only the row with a remark has its line";
    // The balance page asks with Type 1, while the points test below expects Type 0 on the same
    // interface code. This parameter is what tells the two record kinds apart.
    const QList<LoopbackRequest> sent = server.requestsFor(AccountRequests::kIntegralMoneyCode);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.at(0).param(u"Type"_s), u"1"_s);
    EXPECT_EQ(sent.at(0).param(u"PN"_s), u"1"_s);
    saveShot(nav->window->grab(), u"vip-money-records-cards"_s);
}

TEST_F(VipAccountRecordsTest, PointsChangesTruncateAndShowNothingBeforeTheFirstAnswer)
{
    LanguageScope zh(S::Kind::Zh);
    // The answer is held back 300 ms so that the page can be examined while it has no data. The
    // values show cutting toward zero: 12.9 becomes +12, and -2.5 becomes -2 where rounding down
    // would give -3.
    server.on(AccountRequests::kIntegralMoneyCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(rows(1, 2,
                                      {JsonMap{{u"RN"_s, 1}, {u"GETINTEGRAL"_s, 12.9}},
                                       JsonMap{{u"RN"_s, 2}, {u"GETINTEGRAL"_s, -2.5}}}))
            .after(300);
    });
    open(new VipInfoDetailIntergralPage(member()), QSize(500, 800));
    // The body is looked up once and used on both sides of the wait, so the same widget is seen
    // without and then with its summary.
    auto* body = nav->window->findChild<AccountHistoryBody*>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->emptyText()->text().isEmpty()) << "no empty text before the first answer";
    EXPECT_FALSE(body->pagingSummary()->isVisibleTo(nav->window.get())) << "no paging summary yet";
    // From here on the first answer has been shown; the checks for the empty state must stay above
    // this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels(u"vipIntegralChange"_s).size() == 2; }, kBound));
    const QList<AccountLabel*> changes = labels(u"vipIntegralChange"_s);
    EXPECT_EQ(changes.at(0)->text(), u"+12"_s);
    EXPECT_EQ(changes.at(1)->text(), u"-2"_s);
    EXPECT_EQ(changes.at(1)->shownColor(), AccountTones::amber(changes.at(1)));
    EXPECT_TRUE(body->pagingSummary()->isVisibleTo(nav->window.get()));
    EXPECT_EQ(server.requestsFor(AccountRequests::kIntegralMoneyCode).at(0).param(u"Type"_s), u"0"_s);
}

// Loads the records at a width of 700, where they are cards, then widens the same window to 1000
// and expects a table built from the rows already held.
TEST_F(VipAccountRecordsTest, AWiderWindowShowsTheSameRowsAsATable)
{
    server.on(AccountRequests::kIntegralMoneyCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(rows(1, 2,
                                      {JsonMap{{u"RN"_s, 1}, {u"MONEY"_s, 5}, {u"SM"_s, u"充值"_s}},
                                       JsonMap{{u"RN"_s, 2}, {u"MONEY"_s, -3}, {u"SM"_s, u"消费"_s}}}));
    });
    open(new VipInfoDetailMoneyPage(member()), QSize(700, 800));
    auto* body = nav->window->findChild<AccountHistoryBody*>();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return labels(u"vipMoneyChange"_s).size() == 2; }, kBound));
    EXPECT_FALSE(body->showsTable());
    // Taken before the resize, so the comparison at the end sees only requests caused by switching
    // views.
    const int requests = int(server.requestsFor(AccountRequests::kIntegralMoneyCode).size());
    nav->resize(QSize(1000, 800));
    ASSERT_TRUE(QTest::qWaitFor([&] { return body->showsTable(); }, kBound));
    // The cast gives null if the body still shows another kind of view, which the next assertion
    // catches before the table is read.
    auto* table = qobject_cast<PagedDataTable*>(body->view());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->table()->rowCount(), 2);
    // Row 1, column 3 is the second record's change cell. It joins the SM text and the signed
    // amount with a line break, so -3 appears as -3.00 under its caption.
    EXPECT_EQ(table->table()->item(1, 3)->text(), u"消费\n-3.00"_s);
    EXPECT_EQ(table->table()->item(1, 3)->foreground().color(), AccountTones::amber(table));
    EXPECT_EQ(server.requestsFor(AccountRequests::kIntegralMoneyCode).size(), requests) << "switching loads nothing";
    saveShot(nav->window->grab(), u"vip-money-records-table"_s);
}

// Goes through the adjustment twice, once leaving it and once confirming it, and watches the
// reload requests. The member starts with one card and the reload answer holds two, so a second
// card can only come from a reload.
TEST_F(VipAccountRecordsTest, TheServiceCardsReloadAfterASuccessfulAdjustmentOnly)
{
    server.on(VipRequests::kVipReloadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(*Json::parse(QByteArrayView(
            R"({"obj":{"ID":"V7","calcServicList":[{"GOODSID":"G1","GOODSNAME":"洗车","CALCCOUNT":9},
                {"GOODSID":"G3","GOODSNAME":"打蜡","CALCCOUNT":1}]}})")));
    });
    // A bare success is enough for the adjustment; the new counts come from the separate reload
    // answer above.
    server.on(AccountRequests::kCalcChangeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    VipInfoModel m = member();
    // The list is set on a local copy of the member, so the cards shown at first are known without
    // asking the server.
    m.set(u"calcServicList"_s,
          Json(JsonList{Json(JsonMap{{u"GOODSID"_s, u"G1"_s}, {u"GOODSNAME"_s, u"洗车"_s}, {u"CALCCOUNT"_s, 5}})}));
    auto* page = new VipInfoServicePage(m, 0, true);
    open(page, QSize(900, 700));
    ASSERT_EQ(page->cards().size(), 1) << "the member's own cards, without a request";
    EXPECT_TRUE(server.requestsFor(VipRequests::kVipReloadCode).isEmpty());
    auto* adjust = nav->window->findChild<QWidget*>(u"vipServiceAdjust"_s);
    ASSERT_NE(adjust, nullptr);
    QTest::mouseClick(adjust, Qt::LeftButton);
    QWidget* item = nullptr;
    // The lambda assigns the widget it finds and tests it in one step, so the wait ends with item
    // already pointing at the opened page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (item = nav->window->findChild<QWidget*>(u"vipCalcItem"_s)); }, kBound));
    // Leaving the adjustment without saving reloads nothing.
    AppNavigator::pop(item);
    // Gives a wrongly triggered reload the chance to be sent before its absence is checked.
    NavHarness::settle();
    EXPECT_TRUE(server.requestsFor(VipRequests::kVipReloadCode).isEmpty());

    // The second round starts from the card itself and passes a dialog before it reaches the
    // adjustment page.
    QTest::mouseClick(nav->window->findChild<QWidget*>(u"vipServiceCard-0"_s), Qt::LeftButton);
    QWidget* go = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (go = nav->window->findChild<QWidget*>(u"dialogButton1"_s)); }, kBound));
    QTest::mouseClick(go, Qt::LeftButton);
    QWidget* confirm = nullptr;
    // Finding the button is not enough, because a child can exist before it is shown. The wait
    // also asks for visibility so that the click lands on a button in view.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (confirm = nav->window->findChild<QWidget*>(u"vipCalcConfirm"_s)) && confirm->isVisible(); },
        kBound));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->cards().size() == 2; }, kBound));
    const QList<LoopbackRequest> reloads = server.requestsFor(VipRequests::kVipReloadCode);
    // The count covers the whole test, so exactly one reload also shows that the abandoned
    // adjustment never caused one later.
    ASSERT_EQ(reloads.size(), 1);
    EXPECT_EQ(reloads.at(0).param(u"ID"_s), u"V7"_s);
}
