/*
 * Runs the client's goods requests against the demo service on the loopback server and checks that
 * the demo keeps what it is told. The tests sign in first, then change categories, units, items or
 * stock with awaited requests and confirm the result by asking a list or a detail again, so a
 * check reads the demo's state and not the answer to the change. Refusals go through failureOf,
 * whose text is empty when the request succeeded. The last two tests change nothing and compare
 * the order and the matches of the goods list.
 */
#include "core/model/j.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "demo_fixture.h"
#include "features/goods/goods_form.h"
#include "features/goods/goods_requests.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

namespace {

// The demo's catalogue asked through the client's own requests as the retail manager.
class DemoGoodsCatalogueTest : public DemoTest
{
protected:
    // The base comes first: it loads the demo, installs its handlers and sets the signing secret
    // and app id that the login request needs. It also builds a new DemoService for each test,
    // which is why exact counts hold whatever another test added or deleted.
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    QStringList typeNames(const QString& code)
    {
        QStringList names;
        for (const GoodsTypeModel& t : awaitTask(R::typeList(code, 1)).items)
            names << t.NAME();
        return names;
    }
};

} // namespace

// Follows one top-level category through add, rename and delete, and uses the demo's first
// category as the one that must refuse deletion.
TEST_F(DemoGoodsCatalogueTest, CategoriesAreAddedEditedAndDeletedInMemory)
{
    const PageResult<GoodsTypeModel> picker = awaitTask(R::typeList(R::kTypePickerCode, 1));
    ASSERT_FALSE(picker.items.isEmpty());
    EXPECT_TRUE(picker.items.at(0).raw(u"PID"_s).isNull()) << "a top-level category carries no parent";
    const GoodsTypeModel drinks = picker.items.at(0);
    const QList<GoodsTypeModel> subs = awaitTask(R::subTypes(drinks));
    ASSERT_EQ(subs.size(), 2);

    // No parent makes a top-level category, while passing drinks below makes a sub-category,
    // taking its children from 2 to 3.
    const QString id = awaitTask(R::saveType(R::addTypeParams(std::nullopt, {u"文具"_s, u"9"_s, QString()})));
    ASSERT_FALSE(id.isEmpty()) << "a new category's ID names its picture";
    EXPECT_TRUE(typeNames(R::kTypePickerCode).contains(u"文具"_s));
    const QString subId = awaitTask(R::saveType(R::addTypeParams(drinks, {u"茶饮"_s, QString(), QString()})));
    EXPECT_EQ(awaitTask(R::subTypes(drinks)).size(), 3);

    // The ID alone is enough to address the category; the edit takes its new name, number and
    // remark from the form values, and the delete needs nothing more.
    GoodsTypeModel created(JsonMap{{u"ID"_s, id}});
    awaitTask(R::saveType(R::editTypeParams(created, {u"办公文具"_s, u"9"_s, u"笔和本"_s})));
    EXPECT_TRUE(typeNames(R::kTypePickerCode).contains(u"办公文具"_s));
    awaitTask(R::deleteType(R::deleteParams(created)));
    EXPECT_FALSE(typeNames(R::kTypePickerCode).contains(u"办公文具"_s));

    // Categories still in use stay.
    EXPECT_FALSE(failureOf<ApiException>(R::deleteType(R::deleteParams(drinks))).isEmpty())
        << "it has goods and sub-categories";
    // The sub-category added above has neither goods nor children, so this delete goes through and
    // the failure text stays empty.
    EXPECT_TRUE(
        failureOf<ApiException>(R::deleteType(R::deleteParams(GoodsTypeModel(JsonMap{{u"ID"_s, subId}})))).isEmpty());
}

TEST_F(DemoGoodsCatalogueTest, UnitsAreAddedEditedAndDeleted)
{
    // Asks the demo again on each call, so the comparisons below see the state after the latest
    // change.
    const auto names = [] {
        QStringList out;
        for (const GoodsUnitModel& u : awaitTask(R::unitList(R::kUnitListCode, 1)).items)
            out << u.NAME();
        return out;
    };
    ASSERT_EQ(names().size(), 4);
    awaitTask(R::saveUnit(R::addUnitParams(u"盒"_s, QString())));
    ASSERT_TRUE(names().contains(u"盒"_s));
    // The unit is added through the list's request but looked up through the picker's, so both
    // must show it. Without a match box would stay empty, and the edit would have no unit to
    // address.
    GoodsUnitModel box;
    for (const GoodsUnitModel& u : awaitTask(R::unitList(R::kUnitPickerCode, 1)).items)
        if (u.NAME() == u"盒"_s)
            box = u;
    awaitTask(R::saveUnit(R::editUnitParams(box, u"礼盒"_s, u"6 件"_s)));
    EXPECT_TRUE(names().contains(u"礼盒"_s));
    // box still holds the name from before the rename, so the count returning to 4 shows that the
    // delete does not depend on the current name.
    awaitTask(R::deleteUnit(R::deleteParams(box)));
    EXPECT_EQ(names().size(), 4);
}

TEST_F(DemoGoodsCatalogueTest, ASavedItemGetsAnIdAndGeneratedCodesDiffer)
{
    // Nothing is saved between the two requests, so the generator has to move on by itself instead
    // of looking at the codes already in use.
    const QString first = awaitTask(R::generateGoodsCode());
    const QString second = awaitTask(R::generateGoodsCode());
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);

    GoodsFormController form;
    form.code = first;
    form.name = u"演示新品"_s;
    form.price = u"12.50"_s;
    form.stockNumber = u"7"_s;
    // An empty id with 0 saves a new item. The same form sent again unchanged repeats the code and
    // is refused, while the returned id with 1 edits the item and may keep its code.
    const QString id = awaitTask(R::saveGoods(form.saveParams(Json(qint64(0)), QString(), 0, u"900101"_s)));
    ASSERT_FALSE(id.isEmpty()) << "the answer's Outid names the photos";
    EXPECT_FALSE(
        failureOf<ApiException>(R::saveGoods(form.saveParams(Json(qint64(0)), QString(), 0, u"900101"_s))).isEmpty())
        << "a second item with the same code is refused";
    const QString again = awaitTask(R::saveGoods(form.saveParams(Json(qint64(0)), id, 1)));
    EXPECT_EQ(again, id) << "an edit keeps its ID";
    awaitTask(R::deleteGoods(id));
    EXPECT_FALSE(failureOf<ApiException>(R::deleteGoods(id)).isEmpty()) << "gone";
}

TEST_F(DemoGoodsCatalogueTest, ManualMovesChangeOneShopsStockOnly)
{
    R::GoodsListQuery q;
    q.shopId = u"900101"_s;
    q.sortText = u"e.qty desc"_s;
    const R::GoodsListPage first = awaitTask(R::goodsList(q));
    ASSERT_FALSE(first.rows.items.isEmpty());
    ASSERT_TRUE(first.totals.contains(u"STOCKQTY"_s)) << "the list carries its stock total";
    // Compares neighbours, so equal quantities are allowed; with a single row the loop has nothing
    // to check.
    for (qsizetype i = 1; i < first.rows.items.size(); ++i)
        EXPECT_GE(J::dbl(first.rows.items.at(i - 1).raw(u"STOCKQTY"_s)),
                  J::dbl(first.rows.items.at(i).raw(u"STOCKQTY"_s)));

    // The sort puts the largest stock first, which makes this the row best able to give up the 3
    // taken out below and still leave something for the last move.
    const GoodsModel item = first.rows.items.at(0);
    const auto stockIn = [&](const QString& shop) {
        return J::dbl(awaitTask(R::goodsDetail(R::goodsDetailParams(shop, item))).raw(u"STOCKQTY"_s));
    };
    const double here = stockIn(u"900101"_s);
    const double there = stockIn(u"900102"_s);
    // 3 out and then 10 in: from 50 the shop would go to 47 and then 57, which is the net 7
    // expected below.
    awaitTask(R::moveStock(R::stockMoveParams(2, item.ID(), -1, 3, u""_s, u"900101"_s)));
    awaitTask(R::moveStock(R::stockMoveParams(1, item.ID(), 1, 10, u""_s, u"900101"_s)));
    EXPECT_DOUBLE_EQ(stockIn(u"900101"_s), here + 7);
    EXPECT_DOUBLE_EQ(stockIn(u"900102"_s), there) << "the other shop keeps its stock";

    const JsonMap shops = J::map(
        awaitTask(Api::call(u"21002030291"_s, JsonMap{{u"GoodsID"_s, item.ID()}, {u"Shops"_s, u""_s}, {u"PN"_s, 1}})));
    const QList<JsonMap> cards = J::mapList(shops.value(u"DataArr"_s));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_DOUBLE_EQ(J::dbl(cards.at(0).value(u"STOCKQTY"_s)), here + 7);
    EXPECT_FALSE(
        failureOf<ApiException>(R::moveStock(R::stockMoveParams(1, u"nope"_s, 1, 1, u""_s, u"900101"_s))).isEmpty());

    // Out beyond what the shop holds is refused and leaves the stock; all of it may go.
    const double held = stockIn(u"900101"_s);
    // Moves take whole numbers, so a fraction would be cut off here; the last check subtracts this
    // same value instead of expecting zero.
    const qint64 all = qint64(held);
    ASSERT_GT(all, 0);
    const QString refused =
        failureOf<ApiException>(R::moveStock(R::stockMoveParams(2, item.ID(), -1, all + 99, u""_s, u"900101"_s)));
    EXPECT_TRUE(refused.contains(u"出库数量不能大于库存数量"_s)) << refused.toStdString();
    EXPECT_DOUBLE_EQ(stockIn(u"900101"_s), held);
    awaitTask(R::moveStock(R::stockMoveParams(2, item.ID(), -1, all, u""_s, u"900101"_s)));
    EXPECT_DOUBLE_EQ(stockIn(u"900101"_s), held - double(all));
}

// Sorting by name follows the names' reading: 高露洁 (gao), 蓝月亮 (lan), 送货上门 (song), 雪碧 (xue).
TEST_F(DemoGoodsCatalogueTest, TheNameSortFollowsThePinyinOfTheNames)
{
    for (const QString& order : {u"asc"_s, u"desc"_s}) {
        SCOPED_TRACE(order.toStdString());
        R::GoodsListQuery q;
        q.shopId = u"900101"_s;
        // The text becomes "a.name asc" or "a.name desc".
        q.sortText = u"a.name "_s + order;
        QStringList names;
        // Stops at the first empty page; the limit of 5 keeps the loop finite even if no page came
        // back empty.
        for (q.page = 1; q.page <= 5; ++q.page) {
            const R::GoodsListPage page = awaitTask(R::goodsList(q));
            if (page.rows.items.isEmpty())
                break;
            for (const GoodsModel& g : page.rows.items)
                names << g.NAME();
        }
        // Keeps the listed order but drops other goods, so the catalogue can grow without breaking
        // the test. The start of the name is compared because names go on with a size, as in 雪碧
        // 500ml.
        QStringList picked;
        for (const QString& n : names)
            for (const QString& head : {u"高露洁"_s, u"蓝月亮"_s, u"送货上门"_s, u"雪碧"_s})
                if (n.startsWith(head))
                    picked << head;
        // Sorting by code point would put 高露洁 last instead of first, so the expected order tells a
        // pinyin sort from a plain string sort.
        QStringList expected{u"高露洁"_s, u"蓝月亮"_s, u"送货上门"_s, u"雪碧"_s};
        if (order == u"desc"_s)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(picked, expected);
    }
}

// A name is found by its pinyin and by the pinyin's initials, as by its characters; other letters
// find nothing.
TEST_F(DemoGoodsCatalogueTest, TheSearchFindsANameByItsPinyin)
{
    // "KKKL" matches 可口可乐 although typed in capitals, and leaves out 百事可乐, whose initials are
    // BSKL. "xuebi" also finds 旺旺雪饼 because 雪饼 reads xuebing.
    const struct
    {
        const char* filter;
        QStringList names;
    } cases[] = {
        {"kele", {u"可口可乐 330ml"_s, u"百事可乐 330ml"_s}},
        {"KKKL", {u"可口可乐 330ml"_s}},
        {"xuebi", {u"雪碧 500ml"_s, u"旺旺雪饼 84g"_s}}, // a part of the reading, as of the name
        {"wwxb", {u"旺旺雪饼 84g"_s}},
        {"可乐", {u"可口可乐 330ml"_s, u"百事可乐 330ml"_s}},
        {"qqqq", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        R::GoodsListQuery q;
        q.shopId = u"900101"_s;
        q.filter = QString::fromUtf8(c.filter);
        QStringList names;
        for (const GoodsModel& g : awaitTask(R::goodsList(q)).rows.items)
            names << g.NAME();
        // Both sides are sorted because the order is not under test here; a missing, extra or
        // repeated name still fails.
        names.sort();
        QStringList expected = c.names;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}
