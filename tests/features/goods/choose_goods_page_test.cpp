/*
 * Drives the goods picker as a dialog against an in-process server and checks both what it asks
 * for and what it hands back. Each test opens the picker through the fixture, which keeps the
 * pushed route's task, then compares the recorded list requests and the rows in the widget tree
 * with a shared catalogue. The list handler filters that catalogue by the request's own
 * parameters, so a changed row count shows that a parameter went out and was applied. Answers come
 * through the event loop, so a test waits for a condition before it reads rows or the last
 * request.
 */
#include "features/goods/add_goods_page.h"
#include "features/goods/choose_goods_page.h"

#include "core/session/session.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/nav/route_view.h"
#include "features/shell/unavailable_page.h"
#include "server/goods_query.h"
#include "shared/widgets/goods_cells.h"
#include "shared/widgets/goods_type_sidebar.h"
#include "support/goods_fixture.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A tap on the barrier beside the dialog: the picker goes without a choice.
void tapOutside(const NavHarness& nav)
{
    auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
    // A failed ASSERT leaves only this helper, not the calling test; the caller then fails at its
    // own wait for the task.
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(3, 3));
}

// Milliseconds. This is an upper limit, not a pause: a wait ends as soon as its condition holds.
constexpr int kBound = 5000;
const QString kListCode = u"21002030111_v1"_s;

// The picker presented as a large dialog over the goods fixture's types, its own list answered
// from the same catalogue.
class ChooseGoodsPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The sign-in comes before any picker is built, because a picker without a given shop
        // lists the signed-in one, here 900101.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        // The editors opened here check their permission: this user holds them all.
        grantEveryPermission();
        fixture = std::make_unique<GoodsFixture>(server);
        // The handler reads the catalogue at each request, so a test can still change it before
        // opening the picker, as the empty-list test does.
        server.on(kListCode, [this](const LoopbackRequest& r) {
            JsonList rows;
            for (const Json& g : catalogue)
                if (GoodsQuery::matches(g.mapValue(), r))
                    rows.append(g);
            // Filtering comes before paging, so the page number counts through the matching rows
            // and not through the whole catalogue.
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
        // The stub reads the scan result when it is called, so one test can scan a code and later
        // cancel. An empty optional stands for a cancelled scan. It captures this fixture in a
        // static member, which is why TearDown must put the real scanner back.
        ChooseGoodsPage::scanner = [this](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return scanned; };
    }
    void TearDown() override
    {
        // The window goes first, while the server and the stubbed scanner its pages may use still
        // stand.
        nav.reset();
        ChooseGoodsPage::scanner = &Scanner::scanBarCode;
        fixture.reset();
        LoopbackTest::TearDown();
    }
    void open(ChooseGoodsPage* picker = nullptr, QSize size = QSize(1000, 760))
    {
        nav.reset(); // one root navigator at a time
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"GoodsSalePage"_s);
        // The task is stored because it carries the page's result. It becomes ready only when the
        // picker closes, long after open() has returned.
        task.emplace(AppNavigator::pushAdaptive(picker ? picker : new ChooseGoodsPage(-1), PresentKind::largeDialog));
        NavHarness::settle();
    }
    // Looked up afresh on each call and null without a picker in the window, so rows(), field()
    // and the waits below may only be used while one is open.
    ChooseGoodsPage* page() const { return nav->window->findChild<ChooseGoodsPage*>(); }
    QList<GoodsCell*> rows() const
    {
        QList<GoodsCell*> out;
        // The name prefix keeps other goods cells out of the count. isVisibleTo() asks whether a
        // cell is hidden inside the page, not whether it is scrolled into view, so rows below the
        // fold count too.
        for (GoodsCell* c : page()->findChildren<GoodsCell*>())
            if (c->objectName().startsWith(u"choose-goods-row-"_s) && c->isVisibleTo(page()))
                out << c;
        return out;
    }
    bool waitForRows(int n)
    {
        // Returns at the first moment the count fits. If the list already shows n rows before a
        // new request is answered, this passes at once; wait for the request first in such a case.
        return QTest::qWaitFor([&] { return rows().size() == n; }, kBound);
    }
    QList<LoopbackRequest> sent() const { return server.requestsFor(kListCode); }
    // The types have arrived and the sidebar's report has been answered.
    bool waitForTypesReport()
    {
        return QTest::qWaitFor(
            [&] {
                // The first request of an opening has no TypeID at all, so the presence of the
                // parameter marks the sidebar's report, even when its value is empty.
                return !sent().isEmpty() && sent().last().hasParam(u"TypeID"_s)
                    && !page()->findChildren<GoodsCell*>().isEmpty();
            },
            kBound);
    }
    QLineEdit* field() const { return page()->findChild<LegacySearchBar*>(u"choose-goods-search"_s)->field(); }

    JsonList catalogue = GoodsFixture::defaultGoods();
    std::optional<QString> scanned;
    std::unique_ptr<GoodsFixture> fixture;
    std::unique_ptr<NavHarness> nav;
    std::optional<QCoro::Task<PageResultValue>> task;
};

} // namespace

TEST_F(ChooseGoodsPageTest, TheTitleFollowsTheMode)
{
    const struct
    {
        int mode;
        const char16_t* titles[3];
    } cases[] = {{-1, {u"选择商品", u"選擇商品", u"Select product"}},
                 {0, {u"选择商品", u"選擇商品", u"Select product"}},
                 {1, {u"选择服务项目", u"選擇服務項目", u"Select service"}}};
    // Same order as the titles in each case: mode 1 with k = 2 must read "Select service".
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (const auto& c : cases) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::to_string(c.mode) + " #" + std::to_string(k));
            // The language is set before the page is built and stays until the end of the round,
            // so the title is made in it.
            LanguageScope language(kinds[k]);
            open(new ChooseGoodsPage(c.mode));
            const NavScaffold* scaffold = page()->findChild<NavScaffold*>();
            ASSERT_TRUE(scaffold && scaffold->bar());
            EXPECT_EQ(scaffold->bar()->titleLabel()->text(), QString::fromUtf16(c.titles[k]));
            // Cases run -1, 0, 1: an answer left over from the page before cannot pass for this one.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !sent().isEmpty() && sent().last().param(u"Mode"_s) == QString::number(c.mode); }, kBound))
                << "the mode goes out unchanged";
            // The page closes before the log is cleared; in the other order it could still add a
            // request to the emptied log.
            nav.reset();
            server.clearRequests();
        }
    }
}

TEST_F(ChooseGoodsPageTest, AnOpeningAsksWithoutTypeThenWithAllTypesOnceTheSidebarReports)
{
    fixture->setTypesDelay(300); // the types answer after the first appearance has asked
    open();
    ASSERT_TRUE(waitForRows(7));
    ASSERT_TRUE(waitForTypesReport());
    const QList<LoopbackRequest> requests = sent();
    // One request from the first appearance and one from the sidebar's report. The delay keeps
    // them apart, and the exact count also catches a third, needless load.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests.at(0).hasParam(u"TypeID"_s));
    EXPECT_FALSE(requests.at(0).hasParam(u"FilterStr"_s));
    EXPECT_EQ(requests.at(1).param(u"TypeID"_s), u""_s);
    EXPECT_FALSE(requests.at(1).hasParam(u"FilterStr"_s)) << "no filter until the user searches or scans";
    for (const LoopbackRequest& r : requests) {
        EXPECT_EQ(r.param(u"PN"_s), u"1"_s);
        EXPECT_EQ(r.param(u"status"_s), u"1"_s);
        EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s) << "the signed-in shop";
    }
}

TEST_F(ChooseGoodsPageTest, AGivenShopIsListedEvenWithoutAnId)
{
    const struct
    {
        const char* name;
        JsonMap shop;
        // The ShopId expected in each request: for the shop that has only a NAME this is empty,
        // not 900101.
        QString sent;
    } cases[] = {{"the transfer's source shop", JsonMap{{u"ID"_s, u"900102"_s}}, u"900102"_s},
                 {"a shop without ID does not fall back to the signed-in one", JsonMap{{u"NAME"_s, u"X"_s}}, u""_s}};
    fixture->setTypesDelay(200); // the types answer after the first appearance has asked
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait below looks at the last request, so one left from the previous case could
        // satisfy it too early.
        server.clearRequests();
        open(new ChooseGoodsPage(0, ShopModel(c.shop)));
        // Both loads of the opening, so none of this page's is left to arrive in the next case.
        ASSERT_TRUE(waitForTypesReport());
        for (const LoopbackRequest& r : sent()) {
            EXPECT_EQ(r.param(u"ShopId"_s), c.sent);
            EXPECT_EQ(r.param(u"Mode"_s), u"0"_s);
        }
        nav.reset();
    }
}

TEST_F(ChooseGoodsPageTest, ATapPopsThatRowsModelWithEveryKey)
{
    open();
    ASSERT_TRUE(waitForRows(7));
    // The sidebar's report loads the list a second time, which can replace the rows; the tap waits
    // until that is over.
    ASSERT_TRUE(waitForTypesReport());
    // A user taps the row in view: scroll it there, through any rebuild of the rows.
    auto* scroll = page()->findChild<QScrollArea*>(u"choose-goods-list"_s);
    // The pointer turns null if the row is deleted, and the wait finds the row again on each try,
    // so no click goes to a dead widget.
    QPointer<GoodsCell> cell;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            cell = page()->findChild<GoodsCell*>(u"choose-goods-row-G3"_s);
            if (!cell)
                return false;
            scroll->ensureWidgetVisible(cell);
            return cell->visibleRegion().contains(cell->rect().center());
        },
        kBound));
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    const PageResultValue picked = QCoro::waitFor(*task);
    ASSERT_TRUE(picked.canConvert<GoodsModel>()) << picked.typeName();
    const GoodsModel goods = picked.value<GoodsModel>();
    EXPECT_EQ(goods.ID(), u"G3"_s);
    EXPECT_EQ(goods.values().value(u"IMAGECOUNT"_s).intValue(), 2);
    // G3 is the third catalogue entry, hence index 2. Comparing the keys shows that the record
    // comes back whole, including fields the row does not display.
    EXPECT_EQ(goods.values().keys(), catalogue.at(2).mapValue().keys());
}

TEST_F(ChooseGoodsPageTest, ClosingWithoutATapPopsNothing)
{
    open();
    ASSERT_TRUE(waitForRows(7));
    tapOutside(*nav);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->isReady(); }, kBound));
    // The task still completes when the dialog is dismissed; an invalid value is how the caller
    // tells this from a choice.
    EXPECT_FALSE(QCoro::waitFor(*task).isValid());
}

TEST_F(ChooseGoodsPageTest, SearchScanAndTypeNarrowTheListFromPageOne)
{
    open();
    // Once the sidebar's report is in, the requests that follow come from the steps of this test.
    ASSERT_TRUE(waitForTypesReport());
    ASSERT_TRUE(waitForRows(7));

    field()->setFocus();
    field()->setText(u" 可乐"_s);
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(waitForRows(1));
    EXPECT_EQ(sent().last().param(u"FilterStr"_s), u" 可乐"_s) << "as typed, not trimmed";

    scanned = u"S001"_s;
    QTest::mouseClick(page()->findChild<LegacySearchBar*>()->scanButton(), Qt::LeftButton);
    // The request is awaited before the rows, because the previous search also left one row and
    // the count alone would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().last().param(u"FilterStr"_s) == u"S001"_s; }, kBound));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rows().size() == 1 && rows().at(0)->objectName() == u"choose-goods-row-S1"_s; }, kBound))
        << "the scanned code filters the list";
    EXPECT_EQ(field()->text(), u" 可乐"_s) << "the field keeps its text";

    // The count is taken before the cancelled scan, since the last request would look the same
    // whether or not a repeat was sent.
    const qsizetype before = sent().size();
    scanned.reset();
    QTest::mouseClick(page()->findChild<LegacySearchBar*>()->scanButton(), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(sent().size(), before) << "a cancelled scan asks nothing";

    auto* snacks = page()->findChild<QAbstractButton*>(u"GoodsTypeSidebar.row.T2"_s);
    ASSERT_TRUE(snacks);
    field()->clear(); // the empty field reloads once, unfiltered
    // The scanned filter must be gone before the type is chosen; otherwise S001 would still narrow
    // the T2 list and two rows could not be expected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().last().param(u"FilterStr"_s) == u""_s; }, kBound));
    QTest::mouseClick(snacks, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().last().param(u"TypeID"_s) == u"T2"_s; }, kBound));
    ASSERT_TRUE(waitForRows(2));
    EXPECT_EQ(sent().last().param(u"PN"_s), u"1"_s);
}

TEST_F(ChooseGoodsPageTest, AnEmptyListOffersToAddAnItemOfThePickersMode)
{
    // Emptied before opening, so already the first answer has no rows.
    catalogue.clear();
    LanguageScope language(S::Kind::En);
    open(new ChooseGoodsPage(1));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* empty = page()->findChild<QWidget*>(u"choose-goods-empty"_s);
            return empty && empty->isVisibleTo(page());
        },
        kBound));
    QTest::mouseClick(page()->findChild<QAbstractButton*>(u"choose-goods-empty-add"_s), Qt::LeftButton);
    NavHarness::settle();
    ASSERT_FALSE(nav->window->findChildren<AddGoodsPage*>().isEmpty());
    EXPECT_EQ(nav->names().last(), u"AddGoodsPage"_s);
    const NavScaffold* scaffold = nav->window->findChildren<AddGoodsPage*>().last()->findChild<NavScaffold*>();
    EXPECT_EQ(scaffold->bar()->titleLabel()->text(), u"Add service"_s) << "the picker's mode goes along";
}

TEST_F(ChooseGoodsPageTest, Screenshots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        // Look and language are both in force before the page is built; two looks in three
        // languages give six pictures, told apart by look name and language number.
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            open();
            ASSERT_TRUE(waitForTypesReport());
            ASSERT_TRUE(waitForRows(7));
            NavHarness::settle();
            EXPECT_TRUE(saveShot(nav->window->grab(),
                                 u"choose_goods_"_s + QString::fromLatin1(lookName(style)) + u"_"_s
                                     + QString::number(int(kind))));
            nav.reset();
        }
    }
}

TEST_F(ChooseGoodsPageTest, TheTypesStandBesideTheListOnlyOnAWideBody)
{
    // Puts the layout into one word, which also serves as the failure message. Only a sidebar
    // visible in the page counts, so a hidden one cannot decide the result. Both rectangles are in
    // parent coordinates, so the comparison relies on sidebar and list having the same parent.
    const auto placement = [&] {
        GoodsTypeSidebar* sidebar = nullptr;
        for (GoodsTypeSidebar* s : page()->findChildren<GoodsTypeSidebar*>())
            if (s->isVisibleTo(page()))
                sidebar = s;
        auto* list = page()->findChild<QWidget*>(u"choose-goods-list"_s);
        if (!sidebar || !list)
            return QString(u"missing"_s);
        const QRect s = sidebar->geometry(), l = list->geometry();
        if (s.right() < l.left())
            return QString(u"beside"_s);
        return s.bottom() < l.top() ? QString(u"above"_s) : QString(u"overlapping"_s);
    };
    open(nullptr, QSize(700, 760)); // a dialog narrower than 720
    ASSERT_TRUE(waitForTypesReport());
    ASSERT_TRUE(QTest::qWaitFor([&] { return placement() == u"above"_s; }, kBound)) << placement().toStdString();

    // The same picker stays open and must rearrange itself; reopening it at the new size would not
    // test that.
    nav->resize(QSize(1100, 760));
    ASSERT_TRUE(QTest::qWaitFor([&] { return placement() == u"beside"_s; }, kBound)) << placement().toStdString();
    // The row is looked up only after the switch, so the click goes to the column now shown beside
    // the list.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page()->findChild<QAbstractButton*>(u"GoodsTypeSidebar.row.T2"_s); }, kBound));
    QTest::mouseClick(page()->findChild<QAbstractButton*>(u"GoodsTypeSidebar.row.T2"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().last().param(u"TypeID"_s) == u"T2"_s; }, kBound))
        << "the new column still chooses the type";
    ASSERT_TRUE(waitForRows(2));
}
