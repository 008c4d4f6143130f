// The demo's current stock, stock alerts and zero-stock goods as the retail manager asks for them:
// sums over the listed goods, alerts only outside the limits, and deletions that stay.

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/session/purview.h"
#include "demo_fixture.h"
#include "features/goods/goods_requests.h"
#include "features/stock/stock_nav_entries.h"
#include "features/stock/stock_requests.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <map>

using namespace Qt::StringLiterals;
using namespace StockRequests;

namespace {

// Fixture of the stock page tests: every test starts signed in to the retail shop and sends its
// requests through the client's own parameter builders. The tests compare what the server sums or
// filters with what they work out from the rows themselves.
class DemoStockPagesTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
    }
    // Waits for a stock answer. The task is taken by rvalue and moved on, since awaitTask consumes
    // it.
    static GoodsStockAnswer list(QCoro::Task<GoodsStockAnswer>&& task) { return awaitTask(std::move(task)); }
    // Asks the server afresh on each call, so it can be used before and after a deletion.
    GoodsStockAnswer zeroStock()
    {
        return list(noStockGoodsList(goodsStockParams(1, std::nullopt, u"'900101'"_s, QString())));
    }
};

} // namespace

TEST_F(DemoStockPagesTest, CurrentStockSumsWhatItLists)
{
    const GoodsStockAnswer all = list(goodsStockList(goodsStockParams(1, std::nullopt, u"'900101'"_s, std::nullopt)));
    ASSERT_FALSE(all.page.items.isEmpty());
    double qty = 0;
    for (const GoodsModel& g : all.page.items)
        qty += g.STOCKQTY();
    ASSERT_TRUE(all.page.pageData.has_value());
    // The server's sum covers the whole list, while qty adds up this page only. The two are
    // comparable only when all goods fit on one page.
    if (all.page.pageData->TotalNumber() <= all.page.pageData->PageSize()) {
        EXPECT_DOUBLE_EQ(J::dbl(all.data.value(u"SumTotalInfo"_s).mapValue().value(u"STOCKQTY"_s)), qty);
    }
    EXPECT_GT(J::dbl(all.data.value(u"SumTotalInfo"_s).mapValue().value(u"STOCKCOSTAMOUNT"_s)), 0);
    // The stock detail opened from a row shows its purchase price as the server writes it.
    for (const GoodsModel& g : all.page.items)
        EXPECT_EQ(g.str(u"PURPRICETEXT"_s), QString::number(J::dbl(g.raw(u"PURPRICE"_s)), 'f', 2))
            << g.NAME().toStdString();

    // Searching for a name taken from the list guarantees at least one hit, so the loop below has
    // rows to check.
    const QString name = all.page.items.first().NAME();
    const GoodsStockAnswer found = list(goodsStockList(goodsStockParams(1, name, u"'900101'"_s, QString())));
    ASSERT_FALSE(found.page.items.isEmpty());
    for (const GoodsModel& g : found.page.items)
        EXPECT_TRUE(g.NAME().contains(name)) << g.NAME().toStdString();
}

TEST_F(DemoStockPagesTest, AlertsAreTheGoodsOutsideTheirLimits)
{
    // The shop id goes without quotes here, unlike in the stock list parameters, which take a
    // quoted list of ids.
    const GoodsStockAnswer tips = list(stockTipsList(stockTipsParams(1, std::nullopt, u"900101"_s)));
    ASSERT_FALSE(tips.page.items.isEmpty());
    for (const GoodsModel& g : tips.page.items) {
        // The client's own rule decides again whether the stock is under or over its limits,
        // independently of the server's choice.
        const StockWarn warn = stockWarn(g);
        EXPECT_TRUE(warn.under || warn.over) << g.NAME().toStdString();
    }
    // The total must count the alerts alone and not all goods; the check also needs them to fit on
    // one page.
    EXPECT_EQ(tips.page.pageData->TotalNumber(), tips.page.items.size());
}

TEST_F(DemoStockPagesTest, ZeroStockListsTheGoodsWithoutStockAndDeletionsStay)
{
    // Reads the first page anew each time, so the lists before and after the deletion can be
    // compared.
    const auto current = [] {
        return awaitTask(goodsStockList(goodsStockParams(1, std::nullopt, u"'900101'"_s, QString())));
    };
    const GoodsStockAnswer all = current();
    // Every page of the current stock, not only the first, holds candidates.
    qsizetype without = 0;
    // Counts goods with a stock of zero or less over the pages of the current stock. An empty page
    // ends the loop, and page 10 is the last one read in any case.
    for (int page = 1;; ++page) {
        const GoodsStockAnswer rows =
            awaitTask(goodsStockList(goodsStockParams(page, std::nullopt, u"'900101'"_s, QString())));
        for (const GoodsModel& g : rows.page.items)
            without += g.STOCKQTY() <= 0 ? 1 : 0;
        if (rows.page.items.isEmpty() || page >= 10)
            break;
    }
    const GoodsStockAnswer zero = zeroStock();
    EXPECT_EQ(zero.page.items.size(), without);
    // Here totalQty is the number of goods without stock, not a sum of quantities.
    EXPECT_EQ(J::integer(zero.data.value(u"totalQty"_s)), without);

    ASSERT_FALSE(all.page.items.isEmpty());
    const GoodsModel gone = all.page.items.first();
    // The id is passed on raw, just as the server sent it, rather than converted to text.
    awaitTask(deleteGoods(gone.raw(u"ID"_s)));
    const GoodsStockAnswer after = current();
    // The total drops by exactly one, and the new first page no longer holds the deleted id.
    EXPECT_EQ(after.page.pageData->TotalNumber(), all.page.pageData->TotalNumber() - 1);
    for (const GoodsModel& g : after.page.items)
        EXPECT_NE(g.ID(), gone.ID());

    // Runs after the comparison of totals, because it removes further goods and would upset the
    // expected difference of one.
    awaitTask(deleteAllNoStockGoods());
    EXPECT_TRUE(zeroStock().page.items.isEmpty());
    EXPECT_EQ(J::integer(zeroStock().data.value(u"totalQty"_s)), 0);
}

// The journal is every move of the goods item in the listed shops inside the range, newest first;
// the seeded bills of the last weeks have moved the first goods item of the first shop.
TEST_F(DemoStockPagesTest, TheJournalListsTheMovementsInsideTheRange)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Carries the total of the previous, shorter range. It works only because the ranges below go
    // from short to long.
    qsizetype shorter = 0;
    for (const int days : {1, 7, 30}) {
        SCOPED_TRACE(days);
        // 64-bit, since 30 days are 2,592,000,000 ms and would overflow an int.
        const qint64 sent = now - qint64(days) * 86400000;
        // The range counts from the start of the local day of the moment sent. If 15:00 is sent,
        // moves from 00:00 of that day on still belong to it.
        const qint64 from = QDateTime::fromMSecsSinceEpoch(sent).date().startOfDay().toMSecsSinceEpoch();
        // The end lies one second after now, so that a move dated this very moment is inside.
        JsonMap params = goodsStockInputParams(sent, now + 1000, Json(u"9001G001"_s), u"'900101'"_s);
        params.insert(u"PN"_s, qint64(1));
        const JsonMap page = J::map(J::map(awaitTask(Api::call(kGoodsStockInputCode, params))).value(u"PageData"_s));
        const QList<JsonMap> rows = J::mapList(page.value(u"DataArr"_s));
        EXPECT_GE(J::integer(page.value(u"TotalNumber"_s)), shorter) << "a longer range holds the shorter one";
        shorter = J::integer(page.value(u"TotalNumber"_s));
        // Starts at the end of the range and then takes each row's date, so every row must be no
        // newer than the one above it. Equal dates are allowed.
        qint64 newer = now + 1000;
        for (const JsonMap& row : rows) {
            const qint64 at = J::integer(row.value(u"BILLDATE"_s));
            EXPECT_GE(at, from);
            EXPECT_LE(at, newer);
            newer = at;
            EXPECT_EQ(J::str(row.value(u"GOODSID"_s)), u"9001G001"_s);
            EXPECT_EQ(J::str(row.value(u"SHOPNAME"_s)), u"演示便利店 · 中山路店"_s);
            // QTY carries its sign: an old quantity of 10 with a move of -3 must give 7.
            EXPECT_DOUBLE_EQ(J::dbl(row.value(u"NEWQTY"_s)),
                             J::dbl(row.value(u"OLDQTY"_s)) + J::dbl(row.value(u"QTY"_s)));
        }
    }
    // After the loop this is the total of the 30-day range, which must hold some moves.
    EXPECT_GT(shorter, 0);

    // The "today" tab sends the same moment for both ends and means the whole day.
    JsonMap today = goodsStockInputParams(now, now, Json(u"9001G001"_s), u"'900101'"_s);
    today.insert(u"PN"_s, qint64(1));
    EXPECT_GT(J::integer(J::map(J::map(awaitTask(Api::call(kGoodsStockInputCode, today))).value(u"PageData"_s))
                             .value(u"TotalNumber"_s)),
              0);
}

// The retail cashier opens some of the stock tiles and is refused the rest, so the gate shows.
TEST_F(DemoStockPagesTest, TheRetailCashierHoldsOnlySomeStockCodes)
{
    // Replaces the sign-in made by SetUp with the cashier of the same shop.
    const LoginModel model(J::map(
        awaitTask(Api::login(QStringLiteral("18800000001"), QStringLiteral("cashier"), QStringLiteral("demo123")))));
    // The table below expects refusals for an ordinary account, so the test stops if this one
    // turns out to be an admin.
    ASSERT_FALSE(model.IsAdmin());
    Session::instance().beginLogin(model, QStringLiteral("00000000-0000-4000-8000-000000000001"));
    // The permissions have to be loaded for the new session before check() is asked about any
    // code.
    awaitTask(Purview::instance().load());

    const struct
    {
        const char* code;
        bool granted;
    } codes[] = {{"21004050101", true},  {"21004050304", true},  {"21004050306", true},
                 {"21004050104", false}, {"21004050103", false}, {"21004050305", false}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Purview::instance().check(QString::fromLatin1(c.code)), c.granted);
    }
    int granted = 0, refused = 0;
    // Tallies the tiles the stock page would show. A tile without a code counts as refused, and
    // the test for the code comes first so that an empty optional is never dereferenced.
    for (const NavSection& section : stockNavSections())
        for (const NavEntry& entry : section.entries)
            (entry.code && Purview::instance().check(*entry.code) ? granted : refused)++;
    EXPECT_GT(granted, 0);
    EXPECT_GT(refused, 0);
}

// The goods detail's total and its shop rows: the opening stock is the head shop's, so the rows
// add up to the total before and after a stock-out, and a shop the goods never moved in holds none.
TEST_F(DemoStockPagesTest, TheShopsStockAddsUpToTheTotalAroundAStockOut)
{
    const QString cola = u"9001G001"_s;
    // Searches by name or barcode over both shops, then picks the row by id, because a name can
    // match several goods.
    const auto total = [&](const QString& id, const QString& name) {
        const GoodsStockAnswer found =
            list(goodsStockList(goodsStockParams(1, name, u"'900101','900102'"_s, std::nullopt)));
        for (const GoodsModel& g : found.page.items)
            if (g.ID() == id)
                return g.STOCKQTY();
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return 0.0;
    };
    // Maps each shop's id to its stock of the goods item, as the goods detail lists it.
    const auto byShop = [&](const QString& id) {
        std::map<QString, double> out;
        const JsonMap params = goodsStockShopsParams(GoodsModel(JsonMap{{u"ID"_s, id}}), QString(), 1);
        for (const JsonMap& row :
             J::mapList(J::map(awaitTask(Api::call(kGoodsStockShopsCode, params))).value(u"DataArr"_s)))
            out[J::str(row.value(u"SHOPID"_s))] = J::dbl(row.value(u"STOCKQTY"_s));
        return out;
    };
    const auto sum = [](const std::map<QString, double>& rows) {
        double s = 0;
        for (const auto& [shop, qty] : rows)
            s += qty;
        return s;
    };
    // Tells whether the journal has any move of the item in the given shops during the last 400
    // days.
    const auto movedIn = [](const QString& id, const QString& shops) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const JsonMap params = goodsStockInputParams(now - 400LL * 86'400'000, now + 1000, Json(id), shops);
        return !J::mapList(J::map(J::map(awaitTask(Api::call(kGoodsStockInputCode, params))).value(u"PageData"_s))
                               .value(u"DataArr"_s))
                    .isEmpty();
    };

    // A goods item added with an opening stock never moved in the second shop: it holds none there.
    const JsonMap added = J::map(awaitTask(Api::call(u"21002030103_v5"_s,
                                                     JsonMap{{u"ShopId"_s, u"900101"_s},
                                                             {u"Id"_s, QString()},
                                                             {u"Code"_s, u"6900009990017"_s},
                                                             {u"Name"_s, u"演示新品 矿泉水"_s},
                                                             {u"GoodsMode"_s, 0},
                                                             {u"Status"_s, u"true"_s},
                                                             {u"stocknumber"_s, 12}})));
    const QString fresh = J::str(added.value(u"Outid"_s));
    ASSERT_FALSE(fresh.isEmpty());
    // Makes sure of the precondition: without a move in the second shop, stock shown there could
    // only come from a misplaced opening quantity.
    ASSERT_FALSE(movedIn(fresh, u"'900102'"_s));
    const std::map<QString, double> freshRows = byShop(fresh);
    // The 12 pieces given when the item was added belong to shop 900101. at() throws if a shop has
    // no row, so the second shop must be listed with 0 rather than be missing.
    EXPECT_DOUBLE_EQ(freshRows.at(u"900101"_s), 12);
    EXPECT_DOUBLE_EQ(freshRows.at(u"900102"_s), 0);
    EXPECT_DOUBLE_EQ(total(fresh, u"6900009990017"_s), 12);

    // Read before the stock-out and used as the base, so the seeded amount does not matter.
    const double opening = total(cola, u"可口可乐"_s);
    std::map<QString, double> rows = byShop(cola);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(sum(rows), opening);
    // Kept to show later that the other shop's stock did not change.
    const double there = rows.at(u"900102"_s);
    // Move mode -1 with a quantity of 3 takes 3 out of shop 900101, so the total and the sum of
    // the rows both fall by 3.
    awaitTask(Api::call(u"21002030203"_s,
                        JsonMap{{u"ShopId"_s, u"900101"_s}, {u"GoodsId"_s, cola}, {u"Qty"_s, 3}, {u"movemode"_s, -1}}));
    rows = byShop(cola);
    EXPECT_DOUBLE_EQ(total(cola, u"可口可乐"_s), opening - 3);
    EXPECT_DOUBLE_EQ(sum(rows), opening - 3);
    EXPECT_DOUBLE_EQ(rows.at(u"900102"_s), there) << "a stock-out moves its own shop only";
}

TEST_F(DemoStockPagesTest, AManualMoveIsJournalledByItsTypeWithABillNumber)
{
    const QString cola = u"9001G001"_s;
    // The name depends on type and direction together: type 5 appears twice, as a transfer in with
    // mode 1 and as a transfer out with mode -1.
    const struct
    {
        int billType;
        int mode;
        const char* name;
    } cases[] = {{1, 1, "采购入库"}, {5, 1, "调拨入库"}, {2, -1, "采购退货"}, {5, -1, "调拨出库"}, {3, -1, "商品丢损"}};
    // Collects the bill numbers over all cases, so a number that comes up again is noticed.
    QStringList numbers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(GoodsCatalogRequests::moveStock(
            GoodsCatalogRequests::stockMoveParams(c.billType, cola, c.mode, 2, u"test in"_s, u"900101"_s)));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The last day up to one second from now, so the move just made is inside the range.
        const JsonMap params = goodsStockInputParams(now - 86'400'000, now + 1000, Json(cola), u"'900101'"_s);
        const QList<JsonMap> rows =
            J::mapList(J::map(J::map(awaitTask(Api::call(kGoodsStockInputCode, params))).value(u"PageData"_s))
                           .value(u"DataArr"_s));
        ASSERT_FALSE(rows.isEmpty());
        // The journal puts the newest move first, so this is the one made in this round.
        const JsonMap newest = rows.first();
        EXPECT_EQ(J::str(newest.value(u"BILLTYPENAME"_s)), QString::fromUtf8(c.name));
        // The move is sent as a quantity of 2 plus a direction, and the journal shows the signed
        // result: 2 going in, -2 going out.
        EXPECT_DOUBLE_EQ(J::dbl(newest.value(u"QTY"_s)), 2 * c.mode);
        const QString no = J::str(newest.value(u"BILLNO"_s));
        EXPECT_FALSE(no.isEmpty());
        EXPECT_FALSE(numbers.contains(no)) << "each move its own number";
        numbers << no;
    }
}
