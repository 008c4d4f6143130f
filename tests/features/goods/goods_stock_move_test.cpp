/*
 * Covers moving stock in and out, from the lookup functions up to the page. The plain tests check
 * the direction tables, the quantity parser and the parameter builder. The page tests log in, push
 * a real page into a test window, type and press save, then compare what the loopback server
 * recorded with what the user sees. Together they fix the page's contract: refuse a zero quantity,
 * send one move per save, close with true on success, and stay open with its values on failure.
 */
#include "features/goods/goods_requests.h"
#include "features/goods/goods_stock_move_page.h"

#include "core/session/session.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

// The default types are checked through their bill types: 1 belongs to the first incoming type and
// 2 to the first outgoing one.
TEST(GoodsBStockMove, EachDirectionOffersItsTypesAndTheirBillTypes)
{
    EXPECT_EQ(GoodsBStockMove::in().moveMode, 1);
    EXPECT_EQ(GoodsBStockMove::in().types, (QStringList{u"采购入库"_s, u"调拨入库"_s}));
    EXPECT_EQ(GoodsBStockMove::out().moveMode, -1);
    EXPECT_EQ(GoodsBStockMove::out().types, (QStringList{u"采购退货"_s, u"调拨出库"_s, u"商品丢损"_s}));
    EXPECT_EQ(goodsBBillTypeOf(GoodsBStockMove::in().defaultType()), 1);
    EXPECT_EQ(goodsBBillTypeOf(GoodsBStockMove::out().defaultType()), 2);

    // Both transfer types share bill type 5, so the bill type alone does not tell the direction;
    // the move mode, 1 or -1, has to go with it. The last row is in neither direction's list and
    // so has no bill type.
    const struct
    {
        QString name;
        std::optional<int> billType;
        QString en;
    } cases[] = {
        {u"采购入库"_s, 1, u"Purchase receipt"_s},       {u"调拨入库"_s, 5, u"Transfer in"_s},
        {u"采购退货"_s, 2, u"Purchase return"_s},        {u"调拨出库"_s, 5, u"Transfer out"_s},
        {u"商品丢损"_s, 3, u"Product loss or damage"_s}, {u"盘点"_s, std::nullopt, u"盘点"_s},
    };
    LanguageScope english(S::Kind::En);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The lookup goes by the Chinese name even while the language is English. Only the display
        // label is translated, so the label must not be used as the key.
        EXPECT_EQ(goodsBBillTypeOf(c.name), c.billType);
        EXPECT_EQ(goodsBTypeDisplayLabel(c.name), c.en) << "an unknown name is shown unchanged";
    }
}

// Parsing stops at the first character that is not a digit, so "12x3" gives 12 and "x5", which
// starts with none, gives 0. Leading zeros drop out: "007" is 7. Empty text also gives 0, which
// the page refuses.
TEST(GoodsBStockMove, QuantityIsTheLeadingDigits)
{
    const struct
    {
        QString text;
        int qty;
    } cases[] = {{u"007"_s, 7}, {u""_s, 0}, {u"0"_s, 0}, {u"000"_s, 0}, {u"12x3"_s, 12}, {u"x5"_s, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(goodsBStockMoveQty(c.text), c.qty) << c.text.toStdString();
}

TEST(GoodsBStockMove, ParamsGoInTheServersOrderAndLeaveOutMissingIds)
{
    // The arguments do not follow the order of the keys: the bill type 5 comes first in the call
    // and last in the map, and the shop is the last argument but the second key.
    const JsonMap full = R::stockMoveParams(5, u"G1"_s, -1, 7, u" note "_s, u"900101"_s);
    EXPECT_EQ(
        full.keys(),
        (QStringList{u"GoodsId"_s, u"ShopId"_s, u"EmpId"_s, u"Remark"_s, u"movemode"_s, u"Qty"_s, u"BillType"_s}));
    EXPECT_EQ(J::str(full.value(u"EmpId"_s)), u""_s);
    EXPECT_EQ(J::str(full.value(u"Remark"_s)), u" note "_s) << "the note goes as typed";
    EXPECT_EQ(J::integer(full.value(u"movemode"_s)), -1);
    EXPECT_EQ(J::integer(full.value(u"BillType"_s)), 5);
    // Only the two IDs can be missing. With std::nullopt their keys vanish, while EmpId and an
    // empty Remark are still sent.
    const JsonMap bare = R::stockMoveParams(1, std::nullopt, 1, 3, u""_s, std::nullopt);
    EXPECT_EQ(bare.keys(), (QStringList{u"EmpId"_s, u"Remark"_s, u"movemode"_s, u"Qty"_s, u"BillType"_s}));
}

namespace {

// An upper limit in milliseconds for qWaitFor, which returns as soon as its condition holds, so a
// passing test does not wait this long.
constexpr int kBound = 5000;

class GoodsStockMovePageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The login comes before any page is opened, because the shop in it is the one a move must
        // carry: "900101" is expected later as ShopId.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        // The editors opened here check their permission: this user holds them all.
        grantEveryPermission();
        nav = std::make_unique<NavHarness>(QSize(900, 700));
        nav->setRoot(u"HomePage"_s);
    }
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    QWidget* open(AppPage* page)
    {
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    static void type(QWidget* page, const QString& name, const QString& text)
    {
        // The field is selected first so that the typed text replaces the "0" it starts with.
        // ASSERT needs a void function and leaves only this helper, so the calling test carries on
        // after a missing field.
        auto* field = page->findChild<AppTextField*>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
    }
    static QPushButton* saveButton(QWidget* page)
    {
        return page->findChild<BottomButtonBar*>(u"stockMove.bar"_s)->button(0);
    }
    // Counts from the start of the test, as nothing here clears the record between presses.
    QList<LoopbackRequest> sent() const { return server.requestsFor(R::kStockMoveCode); }
    bool isTop(const QString& name) const
    {
        // Goes by the object name of the content of the topmost route, and any missing link simply
        // gives false, so it can be polled while pages open and close.
        Route* top = nav->navigator->top();
        return top && top->content() && top->content()->objectName() == name;
    }

    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(GoodsStockMovePageTest, ZeroOrEmptyQuantitySendsNothing)
{
    for (const QString& qty : {u""_s, u"0"_s, u"000"_s}) {
        SCOPED_TRACE(qty.toStdString());
        QWidget* page = open(new GoodsOutStockPage(GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}})));
        type(page, u"stockMove.qty"_s, qty);
        // The history is static and may already hold this message from an earlier press, so the
        // test compares with the count taken just before and expects exactly one more.
        const qsizetype told = Hud::history().count(u"数量不能为零"_s);
        saveButton(page)->click();
        NavHarness::settle();
        EXPECT_EQ(Hud::history().count(u"数量不能为零"_s), told + 1);
        EXPECT_EQ(page->findChild<AppTextField*>(u"stockMove.qty"_s)->errorLabel()->text(), u"数量不能为零"_s);
        AppNavigator::pop(page);
        NavHarness::settle();
    }
    // The untouched page holds "0".
    QWidget* page = open(new GoodsInStockPage(GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}})));
    EXPECT_EQ(page->findChild<AppTextField*>(u"stockMove.qty"_s)->text(), u"0"_s);
    saveButton(page)->click();
    NavHarness::settle();
    EXPECT_EQ(page->findChild<AppTextField*>(u"stockMove.qty"_s)->errorLabel()->text(), u"数量不能为零"_s);
    // Checked once at the end for all four presses, the three in the loop and the one on the
    // untouched page.
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(GoodsStockMovePageTest, DefaultStockOutSendsOneMoveAndCloses)
{
    server.on(R::kStockMoveCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    auto* page = new GoodsOutStockPage(GoodsModel(JsonMap{{u"ID"_s, u"G1"_s}}));
    std::optional<PageResultValue> closedWith;
    QWidget* home = nav->navigator->top()->content();
    // The push finishes only when the page closes, so it is awaited in a detached coroutine while
    // the test goes on to operate the page. closedWith stays empty until then, which lets the test
    // tell "not closed yet" from a result.
    launchDetached([page, home, &closedWith]() -> QCoro::Task<void> {
        QCoro::Task<PageResultValue> shown = AppNavigator::pushFrom(page, home);
        closedWith = co_await std::move(shown);
    });
    NavHarness::settle();
    type(page, u"stockMove.qty"_s, u"007"_s);
    page->findChild<AppTextField*>(u"stockMove.note"_s)->setText(u"破损"_s);
    ASSERT_TRUE(isTop(u"GoodsOutStockPage"_s));
    // Both clicks happen without the event loop running in between, so the first save is still
    // under way when the second arrives.
    saveButton(page)->click();
    saveButton(page)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return isTop(u"HomePage"_s); }, kBound));
    // Home being on top does not yet mean that the coroutine has resumed. Settling gives it the
    // chance to store the result before closedWith is read.
    NavHarness::settle();
    ASSERT_EQ(sent().size(), 1) << "a second press while saving sends nothing";
    ASSERT_TRUE(closedWith.has_value());
    EXPECT_TRUE(closedWith->toBool()) << "the opener hears that the stock moved";
    const LoopbackRequest r = sent().at(0);
    EXPECT_EQ(r.param(u"GoodsId"_s), u"G1"_s);
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    // hasParam is needed as well as the empty value, since the key must be present even though it
    // carries nothing.
    EXPECT_TRUE(r.hasParam(u"EmpId"_s) && r.param(u"EmpId"_s).isEmpty());
    EXPECT_EQ(r.param(u"Remark"_s), u"破损"_s);
    EXPECT_EQ(r.param(u"movemode"_s), u"-1"_s);
    // The typed "007" went through the quantity parser and leaves as "7".
    EXPECT_EQ(r.param(u"Qty"_s), u"7"_s);
    EXPECT_EQ(r.param(u"BillType"_s), u"2"_s);
}

TEST_F(GoodsStockMovePageTest, FailureKeepsThePageAndItsValuesAndAllowsAnotherTry)
{
    server.on(R::kStockMoveCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"库存不足"_s); });
    // No ID on the record: the key is left out rather than sent empty.
    QWidget* page = open(new GoodsInStockPage(GoodsModel(JsonMap{{u"NAME"_s, u"可乐"_s}})));
    type(page, u"stockMove.qty"_s, u"3"_s);
    const qsizetype told = Hud::history().count(u"库存不足"_s);
    saveButton(page)->click();
    // The server's own message must reach the user. Its appearance also marks the end of the
    // failed save, so the page is examined only afterwards.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(u"库存不足"_s) == told + 1; }, kBound));
    NavHarness::settle();
    EXPECT_TRUE(isTop(u"GoodsInStockPage"_s));
    // The button must work again and the typed quantity still be there, or the user could not
    // repeat the move without starting over.
    EXPECT_TRUE(saveButton(page)->isEnabled());
    EXPECT_EQ(page->findChild<AppTextField*>(u"stockMove.qty"_s)->text(), u"3"_s);
    ASSERT_EQ(sent().size(), 1);
    EXPECT_FALSE(sent().at(0).hasParam(u"GoodsId"_s));
    EXPECT_EQ(sent().at(0).param(u"movemode"_s), u"1"_s);
    EXPECT_EQ(sent().at(0).param(u"BillType"_s), u"1"_s);
}
