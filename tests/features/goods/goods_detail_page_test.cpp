/*
 * Checks the goods detail page from its text and layout helpers up to the whole page against a
 * loopback server. The page tests go through open(), which logs a session in, scripts the detail
 * answer, pushes the page on a fresh navigator and waits for the request. From there they click
 * buttons by object name, pop the pages that open, and count requests, notices or saved signals.
 * An answer or a return can rebuild the page's content, so child widgets are looked up again after
 * each such step, while the page pointer itself stays good.
 */
#include "features/goods/goods_detail_page.h"
#include "features/goods/goods_requests.h"

#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/nav_scaffold.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

// A bound of zero or less counts as not set and drops out of the sentence. With both unset the
// text is empty in either language, with no leading space or closing words left over.
TEST(GoodsDetailTexts, StockTipsNameOnlyTheBoundsAboveZero)
{
    const struct
    {
        int lo, hi;
        QString zh, en;
    } cases[] = {
        {5, 20, u" 低于5 高于20 进行提示"_s, u"Alert below 5 or above 20"_s},
        {5, 0, u" 低于5 进行提示"_s, u"Alert below 5"_s},
        {0, 9, u" 高于9 进行提示"_s, u"Alert above 9"_s},
        {0, 0, u""_s, u""_s},
        {-2, -1, u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zh.toStdString());
        const GoodsModel g(JsonMap{{u"MINSTOCKNUMBER"_s, c.lo}, {u"MAXSTOCKNUMBER"_s, c.hi}});
        EXPECT_EQ(goodsStockTipsText(g), c.zh);
        // Declared after the Chinese check so that one call of each language runs per case; the
        // scope ends with the pass, and the next case starts in Chinese again.
        LanguageScope english(S::Kind::En);
        EXPECT_EQ(goodsStockTipsText(g), c.en);
    }
}

TEST(GoodsDetailTexts, NarrowBarsHideTheLastActionsFirst)
{
    // Buttons of 56, 76, 76 and 86; the bar keeps 232 for itself and 48 for the menu.
    const QList<int> widths = {40, 60, 60, 70};
    // Each button takes its label plus 16. The four need 56 + 76 + 76 + 86 = 294, and 232 + 294 =
    // 526 shows them all with no menu. One pixel less and the menu has to fit too: 232 + 48 + 56 +
    // 76 + 76 = 488 for three, 412 for two and 336 for one.
    const struct
    {
        int bar;
        int shown;
    } cases[] = {{526, 4}, {525, 3}, {488, 3}, {487, 2}, {412, 2}, {411, 1}, {336, 1}, {335, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(goodsDetailFittingActions(widths, c.bar), c.shown) << c.bar;
    // 10 + 16 would be 26, so the minimum of 48 applies and 232 + 48 = 280 just fits. No menu is
    // counted, as the only action is shown.
    EXPECT_EQ(goodsDetailFittingActions({10}, 280), 1) << "a label is at least 48 wide";
    EXPECT_EQ(goodsDetailFittingActions({10}, 279), 0);
}

TEST(GoodsDetailTexts, LabelsGoAboveValuesOnNarrowRowsAndLargeText)
{
    // The pairs sit on either side of each limit: 480 for classic, 320 for modern, and a text
    // scale of 1.5, which stacks the labels however wide the row is. At 400 the two styles differ.
    const struct
    {
        int width;
        bool classic;
        double scale;
        bool stacked;
    } cases[] = {
        {479, true, 1.0, true},   {480, true, 1.0, false}, {319, false, 1.0, true}, {320, false, 1.0, false},
        {400, false, 1.0, false}, {400, true, 1.0, true},  {900, false, 1.5, true}, {900, true, 1.49, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(goodsDetailRowStacked(c.width, c.classic, c.scale), c.stacked)
            << c.width << (c.classic ? " classic" : " modern") << " at " << c.scale;
}

namespace {

// Upper limit in milliseconds for each wait on the server or the navigator; a wait ends as soon as
// its condition holds.
constexpr int kBound = 5000;

// A complete record with every flag off, so a test names only what it changes. The extra entries
// go in last and replace the default under the same key.
JsonMap goodsRecord(int mode, std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"ID"_s, u"G1"_s},         {u"NAME"_s, u"可乐"_s},      {u"GOODSMODE"_s, mode},
              {u"TYPENAME"_s, u"饮料"_s}, {u"UNITNAME"_s, u"瓶"_s},    {u"PURPRICETEXT"_s, u"2.50"_s},
              {u"ISGIFT"_s, false},       {u"ISRETURNVISIT"_s, false}, {u"ISSTOCKTIPS"_s, false}};
    for (const auto& [k, v] : extra)
        m.insert(k, v);
    return m;
}

class GoodsDetailPageTest : public LoopbackTest
{
protected:
    void TearDown() override
    {
        // The navigator and its pages go before the base fixture is torn down, so no page outlives
        // the server it talks to.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // The server answers the record it is given, or holds its answer when none.
    QWidget* open(const JsonMap& row, const QString& tradeType, bool admin, std::optional<JsonMap> answer,
                  QSize size = QSize(500, 800))
    {
        Session::instance().beginLogin(
            LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"TradeType"_s, tradeType}, {u"IsAdmin"_s, admin}}),
            u"sid"_s);
        // answer is captured by value because the handler outlives this call: a page that reloads
        // later asks again. With no answer the reply is a failure with the text that the load
        // failure test looks for in the notices.
        server.on(R::kGoodsDetailCode, [answer](const LoopbackRequest&) {
            return answer ? LoopbackReply::ok(*answer) : LoopbackReply::fail(u"网络繁忙"_s);
        });
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"HomePage"_s);
        auto* page = new GoodsDetailPage(GoodsModel(row));
        AppNavigator::push(page);
        NavHarness::settle();
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requestsFor(R::kGoodsDetailCode).isEmpty(); }, kBound))
            << "the page did not ask for the goods";
        NavHarness::settle();
        return page;
    }
    QWidget* topPage() const { return nav->navigator->top()->content(); }
    static bool hasLabel(QWidget* page, const QString& text)
    {
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == text)
                return true;
        return false;
    }

    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(GoodsDetailPageTest, LoadsTheRecordByShopAndIdAndShowsTheServersCopy)
{
    // The row passed to open() has its stock tips off, so the stockTips widget can only come from
    // the server's copy. Waiting for it proves that the answer has replaced the row. With a lower
    // bound of 5 and no upper one the text names just the 5.
    JsonMap fresh = goodsRecord(0, {{u"NAME"_s, u"可乐 新"_s}, {u"ISSTOCKTIPS"_s, true}, {u"MINSTOCKNUMBER"_s, 5}});
    QWidget* page = open(goodsRecord(0), u"1"_s, true, JsonMap{{u"obj"_s, fresh}});
    const QList<LoopbackRequest> sent = server.requestsFor(R::kGoodsDetailCode);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(sent.at(0).param(u"ID"_s), u"G1"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"goodsDetail.stockTips"_s) != nullptr; }, kBound));
    EXPECT_EQ(page->findChild<QLabel*>(u"goodsDetail.stockTips.value"_s)->text(), u" 低于5 进行提示"_s);
    EXPECT_EQ(page->findChild<QWidget*>(u"goodsDetail.gift"_s), nullptr);
}

TEST_F(GoodsDetailPageTest, AServiceHasItsOwnLabelsAndNoStockActions)
{
    const struct
    {
        const char* name;
        int mode;
        QString tradeType;
        bool stockActions;
    } cases[] = {
        {"goods in a retail shop", 0, u"1"_s, true},
        {"goods elsewhere", 0, u"2"_s, false},
        {"a service in a retail shop", 1, u"1"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap row = goodsRecord(c.mode);
        QWidget* page = open(row, c.tradeType, true, JsonMap{{u"obj"_s, row}});
        const bool goods = c.mode == 0;
        EXPECT_TRUE(hasLabel(page, goods ? u"商品信息"_s : u"服务信息"_s));
        EXPECT_TRUE(hasLabel(page, goods ? u"商品单位"_s : u"计次单位"_s));
        EXPECT_EQ(page->findChild<QWidget*>(u"goodsDetail.cost"_s) != nullptr, goods);
        EXPECT_EQ(page->findChild<QWidget*>(u"goodsDetail.flags"_s), nullptr) << "no flag is set";
        // The dot after stock keeps goodsDetail.stockTips out of the match.
        EXPECT_EQ(page->findChildren<QPushButton*>(QRegularExpression(u"^goodsDetail\\.stock\\."_s)).size(),
                  c.stockActions ? 3 : 0);
        EXPECT_NE(page->findChild<QWidget*>(u"goodsDetail.action.0"_s), nullptr) << "edit is always there";
        // Dropped before the next open(), which would otherwise build the new harness while the
        // old one still exists.
        nav.reset();
    }
}

TEST_F(GoodsDetailPageTest, StockActionsNeedTheirPermissionButEditDoesNot)
{
    const JsonMap row = goodsRecord(0);
    QWidget* page = open(row, u"1"_s, false, JsonMap{{u"obj"_s, row}});
    const QString refusal = u"您无权进行此操作."_s;
    for (int i = 0; i < 3; ++i) {
        // The history keeps earlier notices, including the refusals of the previous passes, so the
        // check is for one more than before the click.
        const qsizetype told = Hud::history().count(refusal);
        auto* b = page->findChild<QPushButton*>(u"goodsDetail.stock."_s + QString::number(i));
        ASSERT_NE(b, nullptr);
        b->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(refusal) == told + 1; }, kBound)) << i;
        NavHarness::settle();
        EXPECT_EQ(topPage(), page) << "nothing opens";
    }
    qobject_cast<QAbstractButton*>(page->findChild<QWidget*>(u"goodsDetail.action.0"_s))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return topPage()->objectName() == u"EditGoodsPage"_s; }, kBound));
}

TEST_F(GoodsDetailPageTest, StockActionsOpenTheirPagesAndTheReturnReloads)
{
    const JsonMap row = goodsRecord(0);
    QWidget* page = open(row, u"1"_s, true, JsonMap{{u"obj"_s, row}});
    const QStringList pages = {u"GoodsInStockPage"_s, u"GoodsOutStockPage"_s, u"GoodsStockInfoPage"_s};
    for (int i = 0; i < 3; ++i) {
        // Counted before the click, so that only a request made after it can meet the wait below.
        // The pop carries no result: the reload does not depend on anything having been saved.
        const qsizetype loads = server.requestsFor(R::kGoodsDetailCode).size();
        page->findChild<QPushButton*>(u"goodsDetail.stock."_s + QString::number(i))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return topPage()->objectName() == pages.at(i); }, kBound)) << i;
        AppNavigator::pop(topPage());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return server.requestsFor(R::kGoodsDetailCode).size() == loads + 1; }, kBound))
            << "coming back reloads the item";
        NavHarness::settle();
        // The page rebuilt itself: look up its buttons again.
        ASSERT_EQ(topPage(), page);
    }
}

// A stock move changes the stock the list row and its total show: only a booked move tells them.
TEST_F(GoodsDetailPageTest, ABookedStockMoveTellsTheListsToLoadAgain)
{
    const JsonMap row = goodsRecord(0);
    auto* page = static_cast<GoodsDetailPage*>(open(row, u"1"_s, true, JsonMap{{u"obj"_s, row}}));
    QSignalSpy saved(page, &GoodsDetailPage::saved);
    // heard is a running total, because one spy listens through all the cases: leaving adds
    // nothing and a result of true adds one, giving 0, 1, 1, 2. An empty QVariant stands for
    // leaving without booking.
    const struct
    {
        const char* name;
        int button;
        QVariant result;
        int heard;
    } cases[] = {{"stock in left", 0, QVariant(), 0},
                 {"stock in booked", 0, QVariant(true), 1},
                 {"stock out left", 1, QVariant(), 1},
                 {"stock out booked", 1, QVariant(true), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = page->findChild<QPushButton*>(u"goodsDetail.stock."_s + QString::number(c.button));
        ASSERT_NE(b, nullptr);
        b->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return topPage() != page; }, kBound));
        AppNavigator::pop(topPage(), c.result);
        ASSERT_TRUE(QTest::qWaitFor([&] { return topPage() == page; }, kBound));
        NavHarness::settle();
        EXPECT_EQ(saved.count(), c.heard);
    }
}

TEST_F(GoodsDetailPageTest, OnlyASavedEditTellsTheListsToLoadAgain)
{
    const JsonMap row = goodsRecord(0);
    auto* page = static_cast<GoodsDetailPage*>(open(row, u"1"_s, true, JsonMap{{u"obj"_s, row}}));
    QSignalSpy saved(page, &GoodsDetailPage::saved);
    const struct
    {
        const char* name;
        QVariant result;
        int heard;
    } cases[] = {{"left without saving", QVariant(), 0}, {"saved", QVariant(true), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qobject_cast<QAbstractButton*>(page->findChild<QWidget*>(u"goodsDetail.action.0"_s))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return topPage()->objectName() == u"EditGoodsPage"_s; }, kBound));
        AppNavigator::pop(topPage(), c.result);
        ASSERT_TRUE(QTest::qWaitFor([&] { return topPage() == page; }, kBound));
        NavHarness::settle();
        EXPECT_EQ(saved.count(), c.heard);
    }
}

TEST_F(GoodsDetailPageTest, AnAnswerWithoutRecordIsAnEmptyGoodsItem)
{
    // The row is a service, so the goods heading can appear only after the answer. An empty map is
    // a successful answer without obj, unlike the nullopt of the next test, which makes the
    // request fail.
    QWidget* page = open(goodsRecord(1), u"1"_s, true, JsonMap());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasLabel(page, u"商品信息"_s); }, kBound));
    EXPECT_EQ(page->findChild<QLabel*>(u"goodsDetail.type.value"_s)->text(), u""_s);
}

TEST_F(GoodsDetailPageTest, ALoadFailureKeepsTheRowShown)
{
    const qsizetype told = Hud::history().count(u"网络繁忙"_s);
    QWidget* page = open(goodsRecord(1), u"1"_s, true, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(u"网络繁忙"_s) == told + 1; }, kBound));
    EXPECT_TRUE(hasLabel(page, u"服务信息"_s));
    EXPECT_EQ(page->findChild<QLabel*>(u"goodsDetail.type.value"_s)->text(), u"饮料"_s);
}

TEST_F(GoodsDetailPageTest, TheWideBarCarriesEditAndTheStockActions)
{
    const JsonMap row = goodsRecord(0);
    QWidget* page = open(row, u"1"_s, true, JsonMap{{u"obj"_s, row}}, QSize(1280, 800));
    // Action 0 is edit and 1 to 3 are the stock actions, which in this width move from the page
    // into the bar.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(page->findChild<QWidget*>(u"goodsDetail.action."_s + QString::number(i)), nullptr) << i;
    EXPECT_TRUE(page->findChildren<QPushButton*>(QRegularExpression(u"^goodsDetail\\.stock\\."_s)).isEmpty())
        << "no buttons under the grid";
}

TEST_F(GoodsDetailPageTest, NarrowRowsPutTheLabelAboveItsValue)
{
    const struct
    {
        const char* name;
        // 300 is below both stacking limits, 320 and 480, and 1000 is well above them, so the
        // outcome does not hang on the style in force.
        QSize size;
        bool stacked;
    } cases[] = {{"narrow page", {300, 800}, true}, {"wide page", {1000, 800}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonMap row = goodsRecord(0);
        QWidget* page = open(row, u"1"_s, true, JsonMap{{u"obj"_s, row}}, c.size);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return page->findChild<QWidget*>(u"goodsDetail.type"_s) != nullptr; }, kBound));
        NavHarness::settle();
        // The answer rebuilds the page: the rows are found after it.
        QWidget* type = page->findChild<QWidget*>(u"goodsDetail.type"_s);
        ASSERT_NE(type, nullptr);
        auto* value = type->findChild<QLabel*>(u"goodsDetail.type.value"_s);
        QLabel* label = nullptr;
        for (QLabel* l : type->findChildren<QLabel*>())
            if (l->text() == u"所属分类"_s)
                label = l;
        ASSERT_TRUE(value && label);
        // Stacked means the value starts lower and no further right than its label; side by side
        // means further right and no lower. The value stays right-aligned either way.
        EXPECT_EQ(value->geometry().top() > label->geometry().top(), c.stacked);
        EXPECT_EQ(value->geometry().left() > label->geometry().left(), !c.stacked);
        EXPECT_TRUE(value->alignment() & Qt::AlignRight);
        nav.reset();
    }
}
