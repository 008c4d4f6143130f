// The discounted goods pages against the loopback server: tabs and placeholders, the publish
// checks (prices, then the item), the chosen item's price, the update's keys, and the label that
// opens the goods picker.

#include "features/goods/choose_goods_page.h"
#include "features/marketing/discount_goods_forms.h"
#include "features/marketing/discount_goods_page.h"
#include "features/marketing/marketing_requests.h"

#include "core/platform/server_image_view.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_colors.h"
#include "features/service/service_fixture.h"
#include "shared/models/goods_models.h"
#include "support/language_scope.h"

#include <QApplication>
#include <QPointer>
#include <QTextDocument>

using namespace Qt::StringLiterals;
namespace R = MarketingRequests;

namespace {

// Wraps the rows in the paging envelope of a complete single page: page 1 of 1, with TotalNumber
// counted from the rows. An empty list gives a valid answer with TotalNumber 0.
JsonMap pageOf(JsonList rows)
{
    return JsonMap{
        {u"PageData"_s,
         JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"TotalNumber"_s, qint64(rows.size())}, {u"DataArr"_s, rows}}}};
}

// The id goes in twice, plain as BILLID and with a prefix as GOODSID, so a test can tell which of
// the two a request carries: entry("YH5", 0) has the bill YH5 and the goods G-YH5. The prices are
// fixed at 12.5 and 9.9, which the tests expect as 12.50 and 9.90 on the page.
JsonMap entry(const QString& id, int mode)
{
    return JsonMap{{u"BILLID"_s, id},      {u"GOODSID"_s, u"G-"_s + id}, {u"GOODSNAME"_s, u"可乐"_s},
                   {u"GOODSMODE"_s, mode}, {u"IMAGECOUNT"_s, 0},         {u"PRICE"_s, 12.5},
                   {u"DISPRICE"_s, 9.9},   {u"DATENAME"_s, u"本月"_s},   {u"ISSTOP"_s, false}};
}

// Lays the label's rich text out as a document and reads back what a user would see, so the spans
// are gone and escaped characters are decoded.
QString plainOf(const QLabel* label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// Each test registers its own replies by request code, pushes a page into the window and then
// reads back both the widgets and the requests the server recorded.
class DiscountGoodsPagesTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        openWindow(QSize(1000, 760));
        // This code gets an empty page as its reply in every test, so the tests only register the
        // replies they care about.
        server.on(u"21002030111_v1"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({})); });
    }
    // Needs at least one recorded request for the code, since an empty list has no last entry. The
    // tests therefore wait for a visible result of the request before they call this.
    LoopbackRequest last(const QString& code) const { return server.requestsFor(code).last(); }
    // Buttons count from 0, and a bar that isn't shown gives null. The add page publishes with
    // button 0, the editor sends its update with button 1.
    QAbstractButton* barButton(const QString& name, int i = 0) const
    {
        auto* bar = shown<BottomButtonBar>(name);
        return bar ? bar->button(i) : nullptr;
    }
    void type(const QString& name, const QString& text)
    {
        // The field must be on screen, as the lookup isn't checked. Focus is set before the keys
        // are sent, and nothing is cleared first, so the text joins whatever the field already
        // holds.
        QWidget* editor = shown<AppTextField>(name)->editor();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    // Null while no picker is in the window, which serves both as a wait condition and as proof
    // that a click opened nothing.
    ChooseGoodsPage* picker() const { return nav->window->findChild<ChooseGoodsPage*>(); }
};

} // namespace

TEST_F(DiscountGoodsPagesTest, TheListAsksByTabAndShowsEachModesPlaceholder)
{
    server.on(R::kDiscountGoodsListCode, [](const LoopbackRequest& r) {
        // The two tabs answer with different numbers of rows, so the size of the list alone tells
        // which answer has arrived: two rows for 0, one for 1.
        if (r.param(u"IsValid"_s) == u"1")
            return LoopbackReply::ok(pageOf({entry(u"E1"_s, 0)}));
        return LoopbackReply::ok(pageOf({entry(u"A1"_s, 0), entry(u"S1"_s, 1)}));
    });
    auto* page = push(new DiscountGoodsPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 2; }));
    // Compares the whole set of keys, so an extra parameter fails as much as a missing one.
    EXPECT_EQ(keysOf(last(R::kDiscountGoodsListCode)), sorted({u"PN"_s, u"IsValid"_s}));
    EXPECT_EQ(last(R::kDiscountGoodsListCode).param(u"IsValid"_s), u"0"_s);
    EXPECT_EQ(DiscountGoodsPage::placeholderOf(page->list()->items.at(0)), u"g商品"_s);
    EXPECT_EQ(DiscountGoodsPage::placeholderOf(page->list()->items.at(1)), u"g服务"_s);
    // Two items in the list don't yet mean that a row widget is on screen, so the row is awaited
    // before its labels are read.
    ASSERT_TRUE(waitFor([&] { return shown(u"discount-goods-row-A1"_s) != nullptr; }));
    EXPECT_EQ(shown<QLabel>(u"discountGoods.price"_s)->text(), u"原价￥12.50"_s);
    EXPECT_EQ(plainOf(shown<QLabel>(u"discountGoods.disPrice"_s)), u"优惠价:¥9.90"_s);
    page->changeSegment(1);
    ASSERT_TRUE(waitFor([&] { return page->list()->items.size() == 1; }));
    EXPECT_EQ(last(R::kDiscountGoodsListCode).param(u"IsValid"_s), u"1"_s);
}

TEST_F(DiscountGoodsPagesTest, TheDiscountedPriceColoursItsAmountInEachLanguage)
{
    server.on(R::kDiscountGoodsListCode,
              [](const LoopbackRequest&) { return LoopbackReply::ok(pageOf({entry(u"A1"_s, 0)})); });
    // The expected colour comes from the theme and not from a literal, so a new palette doesn't
    // break the test.
    const QColor red = semanticColorsOf(AppTheme::of(nullptr)).negative;
    const QString coloured = u"<span style=\"color:%1\">¥9.90</span>"_s.arg(UiColors::css(red));
    struct Case
    {
        S::Kind kind;
        QString label;
    };
    for (const Case& c : {Case{S::Kind::Zh, u"优惠价:"_s}, Case{S::Kind::ZhHant, u"優惠價:"_s},
                          Case{S::Kind::En, u"Discounted price: "_s}}) {
        SCOPED_TRACE(c.label.toStdString());
        // The language must be set before the page is built, and each case gets a fresh window so
        // that no row of the previous language is found.
        LanguageScope language(c.kind);
        openWindow();
        push(new DiscountGoodsPage);
        ASSERT_TRUE(waitFor([&] { return shown(u"discount-goods-row-A1"_s) != nullptr; }));
        auto* price = shown<QLabel>(u"discountGoods.disPrice"_s);
        EXPECT_EQ(price->text(), c.label + coloured) << "only the amount with its sign is coloured";
        EXPECT_EQ(plainOf(price), c.label + u"¥9.90"_s);
    }
    // Text of the server is escaped, not read as markup.
    EXPECT_EQ(DiscountGoodsPage::spansHtml({{u"<b>"_s, std::nullopt}, {u"&"_s, QColor(Qt::red)}}),
              u"&lt;b&gt;<span style=\"color:%1\">&amp;</span>"_s.arg(UiColors::css(QColor(Qt::red))));
}

TEST_F(DiscountGoodsPagesTest, TheEditorIsOneColumnWhereTheAddPageSetsSectionsSideBySide)
{
    openWindow(QSize(1300, 800));
    auto* add = push(new AddDiscountGoodsPage);
    NavHarness::settle();
    const QList<QWidget*> addTiles = add->findChild<AdaptiveGrid*>(u"addDiscountGoods.grid"_s)->tiles();
    // An equal y puts both sections in the same row of the grid.
    EXPECT_EQ(addTiles.at(0)->y(), addTiles.at(1)->y()) << "side by side on a wide page";

    // The same window size as for the add page, so the different arrangement comes from the page
    // and not from its room.
    openWindow(QSize(1300, 800));
    auto* edit = push(new EditDiscountGoodsPage(DiscountGoodsModel(entry(u"A1"_s, 0))));
    NavHarness::settle();
    auto* grid = edit->findChild<AdaptiveGrid*>(u"editDiscountGoods.grid"_s);
    ASSERT_TRUE(grid);
    // One column means that each tile starts at the same x and the second lies below the first.
    // The width stays capped at 720 although the window is 1300 wide.
    for (QWidget* tile : grid->tiles()) {
        EXPECT_EQ(tile->x(), grid->tiles().first()->x());
        EXPECT_LE(tile->width(), 720);
    }
    EXPECT_LT(grid->tiles().at(0)->y(), grid->tiles().at(1)->y());
}

// The steps build on each other: every publish stops at the first thing still missing, and the
// next step supplies just that. Reordering them would change which message is expected.
TEST_F(DiscountGoodsPagesTest, PublishingChecksPricesThenTheItem)
{
    server.on(R::kAddDiscountGoodsCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    auto* page = push(new AddDiscountGoodsPage);
    QTest::mouseClick(barButton(u"addDiscountGoods.publish"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(page->form()->check(), u"商品原价不能为零"_s) << "the original price first";
    // A failed check also moves the focus to the field it complains about.
    EXPECT_EQ(QApplication::focusWidget(), page->form()->price()->editor());
    type(u"addDiscountGoods.price"_s, u"0.5"_s);
    // Typing clears the message of the last publish. The discounted price is still missing here,
    // but that is only reported once publish is pressed again.
    EXPECT_EQ(page->form()->check(), std::nullopt);
    QTest::mouseClick(barButton(u"addDiscountGoods.publish"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(page->form()->check(), u"优惠价不能为零"_s);
    type(u"addDiscountGoods.disPrice"_s, u"0.3"_s);
    QTest::mouseClick(barButton(u"addDiscountGoods.publish"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_TRUE(told(u"请先选择商品"_s)) << "no entry without its item";
    EXPECT_EQ(sent(R::kAddDiscountGoodsCode), 0);

    // The chosen item fills the original price to two decimals.
    QTest::mouseClick(shown<FormSelectRow>(u"addDiscountGoods.goods"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return picker() != nullptr; }));
    // Closing the picker with a goods model stands in for choosing a row. The price 3 then
    // replaces the typed 0.5 and shows as 3.00.
    AppNavigator::pop(picker(),
                      QVariant::fromValue(GoodsModel(JsonMap{
                          {u"ID"_s, u"9001G001"_s}, {u"NAME"_s, u"可乐"_s}, {u"PRICE"_s, 3}, {u"IMAGECOUNT"_s, 0}})));
    ASSERT_TRUE(waitFor([&] { return page->form()->price()->text() == u"3.00"; }));
    // The page is destroyed after a successful publish, and the QPointer turns null at that
    // moment, while the plain pointer must not be used any more.
    QPointer<AddDiscountGoodsPage> alive = page;
    // Two presses in a row, before the reply is awaited, must still lead to a single request;
    // otherwise the entry would be added twice.
    QTest::mouseClick(barButton(u"addDiscountGoods.publish"_s), Qt::LeftButton);
    QTest::mouseClick(barButton(u"addDiscountGoods.publish"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !alive; }));
    ASSERT_EQ(sent(R::kAddDiscountGoodsCode), 1);
    const LoopbackRequest r = last(R::kAddDiscountGoodsCode);
    EXPECT_EQ(r.param(u"GoodsId"_s), u"9001G001"_s);
    // The request carries the number without padding: the field shows 3.00, the server gets 3.
    EXPECT_EQ(r.param(u"Price"_s), u"3"_s);
    EXPECT_EQ(r.param(u"DisPrice"_s), u"0.3"_s);
    // Adding sends the shops and no bill. An update is the reverse, as the next test checks.
    EXPECT_TRUE(r.hasParam(u"ShopList"_s));
    EXPECT_FALSE(r.hasParam(u"BillId"_s));
}

TEST_F(DiscountGoodsPagesTest, AnUpdateSendsItsItemAndBillAndTheLabelOpensThePicker)
{
    server.on(R::kUpdateDiscountGoodsCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    QPointer<EditDiscountGoodsPage> page = push(new EditDiscountGoodsPage(DiscountGoodsModel(entry(u"YH5"_s, 0))));
    EXPECT_EQ(page->form()->price()->text(), u"12.50"_s);

    QTest::mouseClick(page->form()->price()->editor(), Qt::LeftButton);
    // Pending events run first, so a picker that opens a little late would still be caught by the
    // check below.
    NavHarness::settle();
    EXPECT_FALSE(picker()) << "a tap inside the field edits it";
    auto* row = shown<FormLabelRow>(u"editDiscountGoods.priceRow"_s);
    auto* label = row->findChild<QLabel*>(u"formRowLabel"_s);
    ASSERT_TRUE(label);
    ASSERT_EQ(label->text(), u"商品原价"_s);
    // The click goes to the row at the label's centre, mapped into the row's own coordinates,
    // because the position within the row decides between editing and opening the picker.
    QTest::mouseClick(row, Qt::LeftButton, {}, label->mapTo(row, label->rect().center()));
    ASSERT_TRUE(waitFor([&] { return picker() != nullptr; }));
    // Closed without a result, so nothing was chosen and the update below still carries G-YH5 and
    // 12.5 from the entry.
    AppNavigator::pop(picker());
    NavHarness::settle();

    QTest::mouseClick(barButton(u"editDiscountGoods.actions"_s, 1), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page; }));
    const LoopbackRequest r = last(R::kUpdateDiscountGoodsCode);
    EXPECT_EQ(r.param(u"GoodsId"_s), u"G-YH5"_s);
    EXPECT_EQ(r.param(u"BillId"_s), u"YH5"_s);
    EXPECT_EQ(r.param(u"ImgName"_s), QString());
    EXPECT_EQ(r.param(u"GoodsBrand"_s), QString());
    EXPECT_FALSE(r.hasParam(u"ShopList"_s));
    EXPECT_EQ(r.param(u"Price"_s), u"12.5"_s);
}
