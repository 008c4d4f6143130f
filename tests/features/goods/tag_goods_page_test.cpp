/*
 * Checks label printing for goods in two ways: table tests of the plain text helpers, then a
 * fixture that drives the real page against a loopback server. Goods flow from the fixture's list
 * through the server handler into the row checkboxes, and from there, with the copies field or the
 * by-stock switch, into the print call. The fixture replaces the global tagGoodsPrinter with a
 * coroutine that records its arguments, so tests read what would have been printed. The handler
 * and the printer have to be in place before the page is pushed, and the saved printer is put back
 * afterwards.
 */
#include "features/goods/goods_requests.h"
#include "features/goods/tag_goods_page.h"

#include "features/goods/add_goods_page.h"

#include "core/session/session.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "server/goods_query.h"
#include "shared/widgets/goods_tags.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QCheckBox>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;
namespace R = GoodsCatalogRequests;

TEST(TagGoodsTexts, CopiesAreWholeNumbersFromOneTo999)
{
    // Spaces around the number and leading zeros are accepted, so " 7 " gives 7 and "012" gives
    // decimal 12. Blank, zero, signed, fractional and four-digit texts give no value at all
    // instead of being clamped into the range.
    const struct
    {
        QString text;
        std::optional<int> copies;
    } cases[] = {{u"0"_s, std::nullopt},  {u"000"_s, std::nullopt},
                 {u""_s, std::nullopt},   {u"1000"_s, std::nullopt},
                 {u"-1"_s, std::nullopt}, {u"1.5"_s, std::nullopt},
                 {u"012"_s, 12},          {u"999"_s, 999},
                 {u" 7 "_s, 7},           {u"1"_s, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(tagGoodsCopies(c.text), c.copies) << c.text.toStdString();
}

TEST(TagGoodsTexts, TheSentMessageCountsLabels)
{
    // Checked before the English scope below exists, so this line sees the Chinese text; moving it
    // under the scope would change the expected wording.
    EXPECT_EQ(tagGoodsSentText(5), u"已发送 5 张标签"_s);
    LanguageScope english(S::Kind::En);
    EXPECT_EQ(tagGoodsSentText(1), u"Sent 1 label"_s);
    EXPECT_EQ(tagGoodsSentText(5), u"Sent 5 labels"_s);
}

TEST(TagGoodsTexts, CodeAndTagsGoBelowForLargeTextOrEnglish)
{
    // 1.4 and 1.41 pin the limit from both sides: the tags stay beside the text at exactly 1.4 and
    // go below just above it. English sends them below even at the normal scale.
    const struct
    {
        double scale;
        bool english;
        bool below;
    } cases[] = {{1.0, false, false}, {1.4, false, false}, {1.41, false, true}, {1.0, true, true}, {2.0, true, true}};
    for (const auto& c : cases)
        EXPECT_EQ(tagGoodsCardTagsBelow(c.scale, c.english), c.below) << c.scale << " english " << c.english;
}

namespace {

// Longest wait in milliseconds. qWaitFor returns as soon as its condition holds, so only a failing
// test spends all of it.
constexpr int kBound = 5000;

// One recorded call of the replaced printer. The ids keep the order in which the page handed the
// goods over, and a test compares that order exactly.
struct PrintCall
{
    QStringList ids;
    int copies;
    bool byStock;
};

class TagGoodsPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        fixture = std::make_unique<GoodsFixture>(server);
        // Reads goods at the moment of each request, so a test can change the list after the page
        // has opened and the next load sees it. Only PN is looked at: a search gets the same goods
        // back whatever its text.
        server.on(R::kChooseGoodsListCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(goods, r.param(u"PN"_s).toLongLong(), 20));
        });
        saved = tagGoodsPrinter;
        // A coroutine lambda reads its captures from the closure even after a suspension, so this
        // function object must stay in tagGoodsPrinter while a print is pending.
        tagGoodsPrinter = [this](QList<GoodsModel> list, int copies, bool byStock) -> QCoro::Task<PrintDispatchResult> {
            PrintCall call{{}, copies, byStock};
            for (const GoodsModel& g : list)
                call.ids << g.ID();
            // Recorded before any suspension, so the number of calls can be checked while the
            // print is still open.
            calls.append(call);
            // With a promise set, the print stays open until the test finishes it; otherwise it
            // reports success straight away.
            if (held) {
                const QFuture<PrintDispatchResult> f = held->future();
                co_return co_await f;
            }
            co_return PrintDispatchResult::sent;
        };
        // The shop given here is the one the first list request is expected to carry as ShopId.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        // The editors opened here check their permission: this user holds them all.
        grantEveryPermission();
        nav = std::make_unique<NavHarness>(QSize(1000, 800));
        nav->setRoot(u"HomePage"_s);
        page = new TagGoodsPage;
        AppNavigator::push(page);
        NavHarness::settle();
        // Rows exist only once the first answer has arrived. Waiting for row A here lets each test
        // tick rows without a wait of its own.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box(u"A"_s) != nullptr; }, kBound));
    }
    void TearDown() override
    {
        // The window goes before the fixture and the server behind it, and the base class comes
        // last because the fixture was built on its server.
        nav.reset();
        fixture.reset();
        tagGoodsPrinter = saved;
        LoopbackTest::TearDown();
    }
    // Null until the row has been loaded, which is what SetUp polls for. tick() does not check for
    // null, so the row must already be there.
    QCheckBox* box(const QString& id) const { return page->findChild<QCheckBox*>(u"tag-goods-row-"_s + id); }
    // A click toggles, so ticking the same id twice clears it again.
    void tick(const QString& id)
    {
        box(id)->click();
        NavHarness::settle();
    }
    void setCopies(const QString& text) { page->findChild<AppTextField*>(u"tag-goods-copies"_s)->setText(text); }
    void print()
    {
        page->findChild<BottomButtonBar*>(u"tag-goods-confirm-print"_s)->button(0)->click();
        NavHarness::settle();
    }
    QString header() const { return page->findChild<QLabel*>(u"tag-goods-header"_s)->text(); }
    QList<LoopbackRequest> sent() const { return server.requestsFor(R::kChooseGoodsListCode); }

    // The stocks tell truncation from rounding: 3 + 0 + 2.7 counts as 5 labels when truncated and
    // would be 6 when rounded. C also carries the flags behind the extra tags in the card test.
    JsonList goods = {GoodsFixture::row(u"A"_s, u"可乐"_s, u"C1"_s, 3, u"T1"_s, {{u"STOCKQTY"_s, 3}}),
                      GoodsFixture::row(u"B"_s, u"雪碧"_s, u"C2"_s, 3, u"T1"_s, {{u"STOCKQTY"_s, 0}}),
                      GoodsFixture::row(u"C"_s, u"果汁"_s, u"C3"_s, 5, u"T1"_s,
                                        {{u"STOCKQTY"_s, 2.7},
                                         {u"STATUS"_s, 0},
                                         {u"ISGIFT"_s, true},
                                         {u"ISRETURNVISIT"_s, true},
                                         {u"ISSTOCKTIPS"_s, true}})};
    std::function<QCoro::Task<PrintDispatchResult>(QList<GoodsModel>, int, bool)> saved;
    QList<PrintCall> calls;
    // Empty by default. A test that wants a pending print fills it and starts it before pressing
    // the button.
    std::optional<QPromise<PrintDispatchResult>> held;
    std::unique_ptr<GoodsFixture> fixture;
    std::unique_ptr<NavHarness> nav;
    TagGoodsPage* page = nullptr;
};

} // namespace

TEST_F(TagGoodsPageTest, TheFirstLoadAsksForEnabledItemsOfTheShop)
{
    ASSERT_FALSE(sent().isEmpty());
    const LoopbackRequest r = sent().at(0);
    EXPECT_EQ(r.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(r.param(u"status"_s), u"1"_s);
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    // Unset filters are left out of the request altogether, not sent as empty values.
    for (const QString& absent : {u"FilterStr"_s, u"Mode"_s, u"TypeID"_s})
        EXPECT_FALSE(r.hasParam(absent)) << absent.toStdString();
    EXPECT_EQ(header(), u"商品总数3，已选0"_s);
    tick(u"A"_s);
    EXPECT_EQ(header(), u"商品总数3，已选1"_s);
    // A is already ticked here, so reaching 3 shows that choosing all adds the remaining rows and
    // does not flip A off.
    page->findChild<QCheckBox*>(u"tag-goods-choose-all"_s)->click();
    NavHarness::settle();
    EXPECT_EQ(header(), u"商品总数3，已选3"_s);
}

TEST_F(TagGoodsPageTest, InvalidCopiesAreRefusedAndLeadingZerosAreDropped)
{
    tick(u"A"_s);
    tick(u"C"_s);
    const QString refusal = u"请输入 1 到 999 之间的打印数量"_s;
    for (const QString& copies : {u"0"_s, u"000"_s, u""_s}) {
        // The three rounds give the same refusal text, so only a count taken before each press
        // shows that this press added its own.
        const qsizetype told = Hud::history().count(refusal);
        setCopies(copies);
        print();
        EXPECT_EQ(Hud::history().count(refusal), told + 1) << copies.toStdString();
    }
    EXPECT_TRUE(calls.isEmpty());
    setCopies(u"012"_s);
    print();
    // Two ticked goods at 12 copies each make 24 labels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(u"已发送 24 张标签"_s); }, kBound));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.at(0).ids, (QStringList{u"A"_s, u"C"_s}));
    EXPECT_EQ(calls.at(0).copies, 12);
    EXPECT_FALSE(calls.at(0).byStock);
    EXPECT_FALSE(box(u"A"_s)->isChecked()) << "a sent print clears the ticks";
}

TEST_F(TagGoodsPageTest, ByStockCountsTheTruncatedStockAndRefusesAllZero)
{
    page->findChild<SevenSwitch*>(u"tag-goods-by-stock"_s)->click();
    NavHarness::settle();
    // B alone has a stock of 0, so the total is zero and the print is refused before it reaches
    // the printer.
    tick(u"B"_s);
    const QString zero = u"所选商品库存数量均为 0，无法打印"_s;
    const qsizetype told = Hud::history().count(zero);
    print();
    EXPECT_EQ(Hud::history().count(zero), told + 1);
    EXPECT_TRUE(calls.isEmpty());
    tick(u"A"_s);
    tick(u"C"_s);
    setCopies(u"0"_s); // ignored while printing by stock
    print();
    // A gives 3 and C gives 2 from 2.7; B adds nothing, so the message says 5.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(u"已发送 5 张标签"_s); }, kBound));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.at(0).byStock);
    // By stock, the printer gets 1 as its copies argument, not the 0 typed in the field.
    EXPECT_EQ(calls.at(0).copies, 1);
}

TEST_F(TagGoodsPageTest, ASecondPressWhilePrintingDoesNothing)
{
    held.emplace();
    held->start();
    tick(u"A"_s);
    print();
    // The first print is still suspended on the promise, so this press must not add a second call.
    print();
    ASSERT_EQ(calls.size(), 1);
    // The result goes in before finish(), because a finished promise takes no more results.
    // Finishing is what lets the waiting coroutine go on.
    held->addResult(PrintDispatchResult::failed);
    held->finish();
    // The button becoming enabled again marks the end of the print; before that, the tick would
    // prove nothing about the failure.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->findChild<BottomButtonBar*>(u"tag-goods-confirm-print"_s)->button(0)->isEnabled(); },
        kBound));
    EXPECT_TRUE(box(u"A"_s)->isChecked()) << "a failed print keeps the selection";
}

TEST_F(TagGoodsPageTest, SearchReloadsThePageAndClearsTheTicks)
{
    page->findChild<QCheckBox*>(u"tag-goods-choose-all"_s)->click();
    NavHarness::settle();
    ASSERT_TRUE(box(u"B"_s)->isChecked());
    const qsizetype before = sent().size();
    // The handler returns the same three goods for this search, so the total stays 3 and only the
    // cleared ticks tell the new rows from the old.
    QLineEdit* field = page->findChild<LegacySearchBar*>(u"tag-goods-search"_s)->field();
    field->setText(u"可"_s);
    QTest::keyClick(field, Qt::Key_Return);
    // The answer's rows replace the ticked ones.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sent().size() == before + 1 && header() == u"商品总数3，已选0"_s; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(sent().last().param(u"FilterStr"_s), u"可"_s);
    EXPECT_EQ(sent().last().param(u"PN"_s), u"1"_s);
    EXPECT_FALSE(page->findChild<QCheckBox*>(u"tag-goods-choose-all"_s)->isChecked());
    EXPECT_FALSE(box(u"B"_s)->isChecked());
}

TEST_F(TagGoodsPageTest, TheModernCardSpeaksAsOneRowAndTicksOnTap)
{
    QWidget* card = page->findChild<QWidget*>(u"tag-goods-card-C"_s);
    ASSERT_NE(card, nullptr);
    // The price gets two decimals and the stock is cut from 2.7 to 2. Of the five tags only the
    // first is spoken.
    EXPECT_EQ(card->accessibleName(), u"果汁 C3 ￥5.00 库存:2 商品"_s);
    QStringList tags;
    for (const GoodsTag* tag : card->findChildren<GoodsTag*>())
        tags << tag->text();
    EXPECT_EQ(tags, (QStringList{u"商品"_s, u"未启用"_s, u"兑换"_s, u"回访"_s, u"库警"_s}));
    for (const GoodsTag* tag : card->findChildren<GoodsTag*>())
        EXPECT_EQ(tag->skin(), LegacyButtonSkin::orange) << tag->text().toStdString();
    // Sent to the card itself and not to its checkbox, so it proves that a tap on the card ticks
    // the row, and ticks it once.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    NavHarness::settle();
    EXPECT_TRUE(box(u"C"_s)->isChecked());
    EXPECT_EQ(header(), u"商品总数3，已选1"_s);
}

TEST_F(TagGoodsPageTest, PrintSettingsStandBesideTheListOnlyOnWideBodies)
{
    const struct
    {
        int width;
        bool beside;
    } cases[] = {{1200, true}, {1000, true}, {900, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        nav->resize(QSize(c.width, 800));
        NavHarness::settle();
        QWidget* settings = page->findChild<QWidget*>(u"tag-goods-print-settings"_s);
        QWidget* column = page->findChild<QWidget*>(u"tag-goods-selection-list"_s);
        ASSERT_TRUE(settings && column);
        // Both rectangles are mapped to the page, since positions relative to different parents
        // could not be compared.
        const QRect s(settings->mapTo(page, QPoint()), settings->size());
        const QRect l(column->mapTo(page, QPoint()), column->size());
        if (c.beside) {
            EXPECT_EQ(s.width(), 320);
            EXPECT_GE(s.left(), l.right() + 20);
        } else {
            EXPECT_GE(s.top(), l.bottom() + 12);
            EXPECT_EQ(s.width(), l.width());
        }
    }
}

TEST_F(TagGoodsPageTest, AnEmptyListOffersTheAddPage)
{
    // Emptied before the search, so the reload is answered with no rows and the empty view
    // appears.
    goods.clear();
    QLineEdit* field = page->findChild<LegacySearchBar*>(u"tag-goods-search"_s)->field();
    field->setText(u"无此商品"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QAbstractButton* add = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Visibility is checked as well as existence, since a hidden button would be found
            // too.
            add = page->findChild<QAbstractButton*>(u"tag-goods-empty-add"_s);
            return add && add->isVisible();
        },
        kBound));
    add->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->window->findChild<AddGoodsPage*>() != nullptr; }, kBound));
}
