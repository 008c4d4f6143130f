/*
 * Tests the shop picker in its multiple and single modes against a server that hands out shops
 * twenty at a time. The fixture opens the picker as a dialog and keeps the task that the push
 * returns; confirming, tapping or leaving completes that task, and result() reads what the caller
 * would receive. Much of the checking is about identity: which rows are the caller's own objects,
 * which are new, and whether marks survive further loading.
 */
#include "features/pickers/choose_shop_info_page.h"

#include "core/app/app_navigator.h"
#include "features/pickers/pickers_requests.h"
#include "loopback_fixture.h"
#include "nav_harness.h"
#include "server/goods_query.h"
#include "shots.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBound = 5000;

JsonMap shop(const QString& id, const QString& name)
{
    JsonMap m;
    m.insert(u"ID"_s, id);
    m.insert(u"NAME"_s, name);
    m.insert(u"REMARK"_s, QString());
    return m;
}

class ChooseShopInfoPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // Shop n sits at index n - 1 and has the id n. With 20 to a page, shops 1 to 20 come first
        // and 21 to 25 on the second page.
        for (int i = 1; i <= 25; ++i)
            shops.append(Json(shop(QString::number(i), u"门店 %1"_s.arg(i))));
        // Pages are cut from shops as it stands when the request arrives, so a test may add or
        // change shops before open().
        server.on(PickersRequests::kShopsCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(shops, r.param(u"PN"_s).toLongLong(), 20));
        });
    }
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Returns once the first page is in, which it recognises by exactly 20 rows, so shops must
    // hold at least that many. The push task is stored rather than awaited, because it completes
    // when the picker closes.
    ChooseShopInfoPage* open(QList<ShopModel> preselected, bool multiple)
    {
        nav = std::make_unique<NavHarness>(QSize(900, 700));
        nav->setRoot(u"FilterDateShopPage"_s);
        auto* page = new ChooseShopInfoPage(std::move(preselected), multiple);
        task.emplace(AppNavigator::pushAdaptive(page, PresentKind::dialog));
        NavHarness::settle();
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->list()->itemCount() == 20; }, kBound));
        return page;
    }
    // Call this after the picker has been confirmed, tapped or popped. It keeps the event loop
    // running until the task is ready and then takes its value.
    PageResultValue result()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return task->isReady(); }, kBound));
        return QCoro::waitFor(*task);
    }
    // The name differs on purpose from what the server sends for the same id, so a row's name
    // tells whether it is the caller's object or a new one.
    static ShopModel preselected(const QString& id)
    {
        ShopModel m(shop(id, u"旧名"_s));
        return m;
    }
    // Keeps the order of the list, so comparisons check the order of the chosen shops as well as
    // which they are.
    static QStringList ids(const QList<ShopModel>& list)
    {
        QStringList out;
        for (const ShopModel& s : list)
            out << s.ID();
        return out;
    }

    JsonList shops;
    std::unique_ptr<NavHarness> nav;
    std::optional<QCoro::Task<PageResultValue>> task;
};

TEST_F(ChooseShopInfoPageTest, ConfirmReturnsThePreselectedAndTappedShops)
{
    ChooseShopInfoPage* page = open({preselected(u"2"_s), preselected(u"5"_s)}, true);
    EXPECT_EQ(server.requestsFor(PickersRequests::kShopsCode).at(0).param(u"PN"_s), u"1"_s);
    auto* box = nav->window->findChild<QCheckBox*>(u"choose-shop-check-5"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked()) << "the preselection is marked";
    NavHarness::settle();
    saveShot(nav->window->grab(), u"choose-shop-info-multiple"_s);
    // tapRow takes an index from zero. Shop 5 was preselected, so a tap clears it, and the
    // untouched shop 2 stays in the result.
    page->tapRow(4); // shop 5 off
    page->tapRow(8); // shop 9 on
    page->confirm();
    EXPECT_EQ(ids(result().value<QList<ShopModel>>()), QStringList({u"2"_s, u"9"_s}));
}

// Activating a row from the keyboard marks its shop once, and again unmarks it.
TEST_F(ChooseShopInfoPageTest, ActivatingARowTogglesItsShop)
{
    // Each count gets a fresh picker. A press that toggled twice would leave the box clear after
    // one press, which the first round would catch.
    for (int presses : {1, 2}) {
        ChooseShopInfoPage* page = open({}, true);
        auto* row = nav->window->findChild<QWidget*>(u"choose-shop-row-3"_s);
        auto* box = nav->window->findChild<QCheckBox*>(u"choose-shop-check-3"_s);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(row, Qt::Key_Space);
        // The key goes to the row, not to the box, so the box has to follow the row's state.
        EXPECT_EQ(box->isChecked(), presses == 1);
        page->confirm();
        EXPECT_EQ(ids(result().value<QList<ShopModel>>()), presses == 1 ? QStringList({u"3"_s}) : QStringList())
            << presses;
    }
}

TEST_F(ChooseShopInfoPageTest, SelectAllAndNoneTouchOnlyTheLoadedShops)
{
    const struct
    {
        bool state;
        int count;
    } cases[] = {{true, 20}, {false, 0}};
    for (const auto& c : cases) {
        // Shop 1 is among the 20 loaded rows, so choosing all gives 20 and not 21, and choosing
        // none clears the preselection too. The five shops of the second page do not count.
        ChooseShopInfoPage* page = open({preselected(u"1"_s)}, true);
        page->chooseAll(c.state);
        page->confirm();
        EXPECT_EQ(result().value<QList<ShopModel>>().size(), c.count) << c.state;
    }
}

TEST_F(ChooseShopInfoPageTest, ShopsOfLaterPagesKeepThePreselectedObjects)
{
    ShopModel kept = preselected(u"22"_s);
    kept.setIsChoose(true);
    ChooseShopInfoPage* page = open({kept}, true);
    // The second page adds 5 rows to the 20, which puts shop 22 at index 21.
    awaitTask(page->list()->loadMore());
    ASSERT_EQ(page->list()->itemCount(), 25);
    const ShopModel& row = page->list()->items.at(21);
    // Tests identity, not equal content: the row must share the caller's values, and the old name
    // below shows that the server's record did not replace them.
    EXPECT_TRUE(row.values().isSameObject(kept.values()));
    EXPECT_EQ(row.NAME(), u"旧名"_s);
    page->confirm();
    EXPECT_EQ(ids(result().value<QList<ShopModel>>()), QStringList({u"22"_s}));
}

TEST_F(ChooseShopInfoPageTest, SingleChoiceClosesWithTheTappedShop)
{
    ChooseShopInfoPage* page = open({}, false);
    EXPECT_EQ(nav->window->findChild<QCheckBox*>(), nullptr);
    NavHarness::settle();
    saveShot(nav->window->grab(), u"choose-shop-info-single"_s);
    // In this mode the tap itself closes the picker, with no confirm, and the result is one
    // ShopModel instead of a list. Index 6 is shop 7.
    page->tapRow(6);
    EXPECT_EQ(result().value<ShopModel>().ID(), u"7"_s);
}

TEST_F(ChooseShopInfoPageTest, LeavingWithoutConfirmingGivesNothing)
{
    ChooseShopInfoPage* page = open({}, true);
    page->tapRow(0);
    AppNavigator::pop(page);
    // The tapped row is marked, yet popping the page gives an invalid value. That differs from
    // confirming with nothing marked, which gives a valid empty list.
    EXPECT_FALSE(result().isValid());
}

// Over three pages of shops: page-1 rows are new objects marked chosen, a preselected shop of
// page 3 is the caller's own object, marks stay across "load more", and nothing marked confirms
// an empty list rather than nothing.
TEST_F(ChooseShopInfoPageTest, APreselectionOverThreePagesKeepsItsMarksAndItsObjects)
{
    // Brings the total to 45, loaded as 20, 20 and 5, so shop 44 is at index 43 on the last page.
    for (int i = 26; i <= 45; ++i)
        shops.append(Json(shop(QString::number(i), u"门店 %1"_s.arg(i))));
    ShopModel onFirst = preselected(u"3"_s);
    ShopModel onThird = preselected(u"44"_s);
    onThird.setIsChoose(true);
    ChooseShopInfoPage* page = open({onFirst, onThird}, true);
    // This reference is used before loadMore() alone, since growing the list may move its items.
    // The later checks read from the list again.
    const ShopModel& third = page->list()->items.at(2);
    EXPECT_TRUE(third.isChoose());
    EXPECT_FALSE(third.values().isSameObject(onFirst.values())) << "page 1 makes new rows";
    EXPECT_EQ(third.NAME(), u"门店 3"_s);
    page->tapRow(9); // shop 10 marked before more pages load
    awaitTask(page->list()->loadMore());
    awaitTask(page->list()->loadMore());
    ASSERT_EQ(page->list()->itemCount(), 45);
    EXPECT_TRUE(page->list()->items.at(43).values().isSameObject(onThird.values()));
    EXPECT_TRUE(page->list()->items.at(9).isChoose()) << "a mark outlives load more";
    page->confirm();
    // The result follows the order of the rows, so shop 10 comes between the two preselected ones
    // although it was marked last.
    EXPECT_EQ(ids(result().value<QList<ShopModel>>()), QStringList({u"3"_s, u"10"_s, u"44"_s}));

    page = open({}, true);
    page->confirm();
    const PageResultValue none = result();
    ASSERT_TRUE(none.isValid()) << "an empty choice is still a choice";
    EXPECT_TRUE(none.value<QList<ShopModel>>().isEmpty());
}

} // namespace

// In a row taller than its name, the name stands in the middle beside the picture, in both modes.
TEST_F(ChooseShopInfoPageTest, TheNamesStandCentredInTheirRows)
{
    // Takes the key out altogether instead of leaving it empty, so the rows have just a name to
    // place; the check for the remark label below relies on this.
    for (Json& s : shops) {
        JsonMap m = s.mapValue();
        m.remove(u"REMARK"_s);
        s = Json(m);
    }
    for (const bool multiple : {true, false}) {
        SCOPED_TRACE(multiple ? "multiple" : "single");
        ChooseShopInfoPage* page = open({}, multiple);
        NavHarness::settle();
        auto* name = nav->window->findChild<QWidget*>(u"choose-shop-name"_s);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(nav->window->findChild<QWidget*>(u"choose-shop-remark"_s), nullptr);
        QWidget* content = name->parentWidget();
        // Without spare height the centring check would pass whatever the layout did.
        ASSERT_GT(content->height(), name->sizeHint().height() + 8) << "a row taller than its name";
        EXPECT_LE(name->height(), name->sizeHint().height() + 2) << "not stretched to the row";
        const int above = name->geometry().top();
        // QRect::bottom() is top + height - 1, hence the extra 1. With a content height of 60 and
        // a name 20 high at top 20, bottom is 39 and 60 - 1 - 39 leaves 20 below, equal to the 20
        // above.
        const int below = content->height() - 1 - name->geometry().bottom();
        EXPECT_NEAR(above, below, 4) << "as much room above as below";
        AppNavigator::pop(page);
        // Lets the push task finish before the next round replaces it.
        result();
    }
}
