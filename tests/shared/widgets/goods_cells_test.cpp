/*
 * Checks goods rows, tags and thumbnails: which layout a width, a language or a text scale
 * selects, where parts are placed, what is shown and spoken, and when a picture is requested.
 * Models start from one base product whose entries each test overrides. Cells go into a shown host
 * where geometry matters and are asked directly where only texts, look or fixed height do.
 * Language and look are restored by scope objects, but the text scale is plain shared state that a
 * test must set back to 1 itself.
 */
#include "shared/widgets/goods_cells.h"

#include "core/l10n/l10n.h"
#include "core/platform/photo_browser.h"
#include "core/platform/server_image_view.h"
#include "core/ui/list/lazy_row_block.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/text/elided_label.h"
#include "core/ui/text/ui_text.h"
#include "core/ui/theme/app_images.h"
#include "language_scope.h"
#include "look_scope.h"
#include "nav_harness.h"
#include "shared/widgets/goods_tags.h"
#include "shared/widgets/goods_thumbnail.h"
#include "shots.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The base is an enabled product with code 6901, price 3.5 and 12 in stock. GOODSMODE 0 makes it a
// product and 1 a service.
GoodsModel goodsOf(std::initializer_list<JsonMap::Entry> extra)
{
    JsonMap m{{u"ID"_s, u"G1"_s}, {u"NAME"_s, u"可口可乐"_s}, {u"CODE"_s, u"6901"_s}, {u"PRICE"_s, 3.5},
              {u"STATUS"_s, 1},   {u"GOODSMODE"_s, 0},        {u"STOCKQTY"_s, 12},    {u"SALEQTY"_s, 0}};
    // Entries in extra go in last and replace those of the same key, so {STATUS, 0} turns the
    // enabled product into a disabled one.
    for (const auto& [k, v] : extra)
        m.insert(k, v);
    return GoodsModel(m);
}

// Raises three flags: redeemable, low stock and disabled. With the kind tag that makes four tags,
// and ISMALL set to false must not add a fifth.
GoodsModel flaggedProduct()
{
    return goodsOf({{u"ISGIFT"_s, true}, {u"ISSTOCKTIPS"_s, 1}, {u"STATUS"_s, 0}, {u"ISMALL"_s, false}});
}

// Works on words parted by single spaces, so it yields whole labels only while no label contains a
// space. Of "可口可乐 6901 3.5 元 库存 12 件 商品" the last two are 件 and 商品.
QStringList lastParts(const QString& spoken, int n)
{
    return spoken.split(u' ').mid(spoken.split(u' ').size() - n);
}

// A shown cell of the given width, laid out as the grid would.
template <typename Cell> struct Shown
{
    // The layout makes the host the parent of the cell, so the cell dies with this struct and the
    // plain pointer must not be deleted.
    QWidget host;
    Cell* cell;
    explicit Shown(Cell* c, int width) : cell(c)
    {
        auto* layout = new QVBoxLayout(&host);
        // Without margins the cell is exactly as wide as the host, which the one-pixel width
        // limits below depend on.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(cell);
        // The stretch takes the spare part of the 300 pixels, so the cell keeps its own height
        // instead of being pulled to fill the host.
        layout->addStretch(1);
        host.resize(width, 300);
        host.show();
        // A change of layout asks the host for another pass.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

} // namespace

TEST(GoodsCells, SaleCellLayoutFollowsItsWidth)
{
    struct Case
    {
        int width;
        GoodsSaleCell::Look look;
    };
    // Widths sit on both sides of each limit: 405 is the last with the stepper below, 406 to 409
    // keep it beside the flowing text, and 410 is the first fixed row.
    const Case cases[] = {
        {405, GoodsSaleCell::Look::flowingBelow},  {406, GoodsSaleCell::Look::flowingBeside},
        {409, GoodsSaleCell::Look::flowingBeside}, {410, GoodsSaleCell::Look::fixed},
        {800, GoodsSaleCell::Look::fixed},
    };
    for (const Case& c : cases) {
        // The rule is checked twice, once as a bare function of the width and once through a real
        // layout pass, so a cell that ignores its resize would be caught.
        EXPECT_EQ(GoodsSaleCell::lookFor(c.width), c.look) << c.width;
        Shown<GoodsSaleCell> shown(new GoodsSaleCell(goodsOf({}), {}), c.width);
        EXPECT_EQ(shown.cell->look(), c.look) << c.width << " as laid out";
    }
    // An unbounded width counts as wide enough for the fixed row.
    EXPECT_FALSE(GoodsCells::usesFlowLayoutForSaleWidth(std::numeric_limits<double>::infinity()));
}

TEST(GoodsCells, SaleCellPlacesItsStepperByLayout)
{
    Shown<GoodsSaleCell> fixed(new GoodsSaleCell(goodsOf({}), {}), 600);
    EXPECT_EQ(fixed.cell->height(), 70);
    // The stepper is 144 wide and ends 20 before the right edge, so it starts at 436. Its 48
    // pixels are centred in the row of 70, which leaves 11 above.
    EXPECT_EQ(fixed.cell->stepperSlot()->geometry(), QRect(600 - 20 - 144, 11, 144, 48));
    const QRect name = fixed.cell->findChild<ElidedLabel*>(u"GoodsSaleCell.name"_s)->geometry();
    EXPECT_EQ(name.left(), 65);
    // QRect::right() is the last pixel inside the rectangle, hence the added 1. The name ends at
    // 431, five pixels short of the stepper at 436.
    EXPECT_EQ(name.right() + 1, 600 - 169);

    Shown<GoodsSaleCell> below(new GoodsSaleCell(goodsOf({}), {}), 405);
    const QRect slot = below.cell->stepperSlot()->geometry();
    const QRect thumb = below.cell->findChild<GoodsThumb*>()->geometry();
    EXPECT_GE(slot.top(), thumb.bottom()) << "on a line of its own";
    // Both sides count the last pixel inside: in a cell 405 wide the slot ends at 394, which
    // leaves 10 free pixels after it.
    EXPECT_EQ(slot.right(), below.cell->width() - 1 - 10) << "aligned to the end";
    EXPECT_GT(below.cell->height(), 70);

    // One pixel wider, the stepper moves back up beside the text. Its top is compared with the
    // thumbnail bottom measured in the cell of 405.
    Shown<GoodsSaleCell> beside(new GoodsSaleCell(goodsOf({}), {}), 406);
    EXPECT_LT(beside.cell->stepperSlot()->geometry().top(), thumb.bottom());
}

// Scaled-up text and English both choose the flowing layouts, whatever the width.
TEST(GoodsCells, ScaledTextAndEnglishFlow)
{
    {
        LanguageScope en(S::Kind::En);
        EXPECT_TRUE(GoodsCells::usesFlowLayout());
        EXPECT_EQ(GoodsSaleCell::lookFor(1000), GoodsSaleCell::Look::flowingBeside);
        EXPECT_EQ(GoodsCell(goodsOf({}), {}).look(), GoodsCell::Look::flowing);
        EXPECT_TRUE(GoodsStockCell(goodsOf({}), {}).isFlowing());
        // No minimum width in English: the tag is as wide as its text and padding.
        GoodsTag wide(u"ab"_s, LegacyButtonSkin::orange, 200);
        EXPECT_LT(wide.sizeHint().width(), 200);
    }
    // The English scope has ended, so the fixed layout applies again and the tag respects its
    // minimum width of 200.
    EXPECT_FALSE(GoodsCells::usesFlowLayout());
    EXPECT_EQ(GoodsTag(u"ab"_s, LegacyButtonSkin::orange, 200).sizeHint().width(), 200);
    // A scale slightly above 1 is enough to leave the fixed layout.
    UiText::setScale(1.1);
    EXPECT_TRUE(GoodsCells::usesFlowLayout());
    EXPECT_EQ(GoodsCell(goodsOf({}), {}).look(), GoodsCell::Look::flowing);
    // Nothing restores the scale by itself. Left at 1.1, it would make later cells in the same
    // process flow where fixed rows are expected.
    UiText::setScale(1);
}

TEST(GoodsCells, TagsAndSpokenLabelFollowTheLayout)
{
    const GoodsModel g = flaggedProduct();
    struct Case
    {
        GoodsCellLayout layout;
        QStringList tags;
        QStringList spokenEnd;
    };
    // Shown and spoken order differ on purpose. Managing shows 未启用 last but speaks it right after
    // the kind; choosing shows it second and speaks it last. Speech also uses the full words 可兑换
    // and 库存预警 where the tags say 兑换 and 库警.
    const Case cases[] = {
        {GoodsCellLayout::manage,
         {u"商品"_s, u"库警"_s, u"兑换"_s, u"未启用"_s},
         {u"商品"_s, u"未启用"_s, u"可兑换"_s, u"库存预警"_s}},
        {GoodsCellLayout::choose,
         {u"商品"_s, u"未启用"_s, u"库警"_s, u"兑换"_s},
         {u"商品"_s, u"可兑换"_s, u"库存预警"_s, u"未启用"_s}},
    };
    for (const Case& c : cases) {
        QStringList tags;
        for (const GoodsTagSpec& t : GoodsCells::flowTags(g, c.layout))
            tags << t.text;
        EXPECT_EQ(tags, c.tags);
        // Only the last four words are compared, since name, code, price and stock come before
        // them.
        EXPECT_EQ(lastParts(GoodsCells::spokenLabel(g, c.layout), 4), c.spokenEnd);
        // The larger scale forces the flowing cell. It goes back to 1 before the next check, which
        // needs the fixed one.
        UiText::setScale(1.5);
        EXPECT_EQ(GoodsCell(g, {.layout = c.layout}).tagTexts(), c.tags) << "the flowing cell shows them so";
        UiText::setScale(1);
        EXPECT_EQ(GoodsCell(g, {.layout = c.layout}).tagTexts(), c.tags) << "the fixed cell places them so";
    }
    // The mall tag belongs to the managing layout alone; the same product gives no status tag when
    // choosing.
    const GoodsModel mall = goodsOf({{u"ISMALL"_s, true}});
    EXPECT_EQ(GoodsCells::statusTags(mall, GoodsCellLayout::manage).size(), 1);
    EXPECT_EQ(GoodsCells::statusTags(mall, GoodsCellLayout::manage).first().text, u"商城"_s);
    EXPECT_TRUE(GoodsCells::statusTags(mall, GoodsCellLayout::choose).isEmpty());
    EXPECT_EQ(GoodsCells::spokenLabel(goodsOf({}), GoodsCellLayout::choose), u"可口可乐 6901 3.5 元 库存 12 件 商品"_s);
}

TEST(GoodsCells, FixedCellIsTallerWithStatusTags)
{
    // The heights are read from cells that were never shown, so the cell has to settle its fixed
    // height while it is being built. A status tag raises it from 70 to 82.
    EXPECT_EQ(GoodsCell(goodsOf({}), {}).height(), 70);
    EXPECT_EQ(GoodsCell(goodsOf({{u"ISRETURNVISIT"_s, true}}), {}).height(), 82);
    EXPECT_EQ(GoodsCell(goodsOf({{u"STATUS"_s, 0}}), {.layout = GoodsCellLayout::manage}).height(), 82);
    EXPECT_EQ(GoodsCell(goodsOf({{u"STATUS"_s, 0}}), {.layout = GoodsCellLayout::choose}).height(), 70)
        << "the pickers' disabled tag is no status tag";
}

TEST(GoodsCells, AServiceShowsItsDurationTheBlueKindTagAndItsPlaceholder)
{
    // The model still carries the base stock of 12, yet both the shown and the spoken detail give
    // the 45 minutes, because the kind decides which of the two is used.
    const GoodsModel service = goodsOf({{u"GOODSMODE"_s, 1}, {u"SERVICEMINUTE"_s, 45}});
    const GoodsTagSpec kind = GoodsCells::kindTag(service);
    EXPECT_EQ(kind.text, u"服务"_s);
    EXPECT_EQ(kind.skin, LegacyButtonSkin::blue);
    EXPECT_EQ(GoodsThumb::placeholderFor(service), u"g服务"_s);
    EXPECT_EQ(GoodsThumb::placeholderFor(goodsOf({})), u"g商品"_s);
    GoodsCell cell(service, {});
    EXPECT_EQ(cell.partText(u"GoodsCell.detail"_s), u"时长:45分钟"_s);
    EXPECT_EQ(GoodsCells::spokenDetail(service), u"服务时长 45 分钟"_s);
}

TEST(GoodsCells, SpokenDetailInEachLanguage)
{
    struct Case
    {
        S::Kind kind;
        qint64 stock;
        QString spoken;
    };
    // Chinese uses one sentence for any of these counts, while English needs three: none, exactly
    // one, and several.
    const Case cases[] = {
        {S::Kind::Zh, 3, u"库存 3 件"_s},        {S::Kind::ZhHant, 3, u"庫存 3 件"_s},
        {S::Kind::En, 0, u"Out of stock"_s},     {S::Kind::En, 1, u"1 item in stock"_s},
        {S::Kind::En, 7, u"7 items in stock"_s},
    };
    for (const Case& c : cases) {
        LanguageScope language(c.kind);
        EXPECT_EQ(GoodsCells::spokenDetail(goodsOf({{u"STOCKQTY"_s, c.stock}})), c.spoken);
    }
    // The minute is singular as well. The scopes of the loop have ended, so English is entered
    // again here.
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(GoodsCells::spokenDetail(goodsOf({{u"GOODSMODE"_s, 1}, {u"SERVICEMINUTE"_s, 1}})), u"1 minute service"_s);
}

TEST(GoodsCells, AnEmptyCodeLeavesNoTraceInTheFlowingTextsOrTheLabel)
{
    // The null string replaces the base code 6901, so what is tested is a code that is present but
    // empty.
    const GoodsModel g = goodsOf({{u"CODE"_s, QString()}});
    LanguageScope en(S::Kind::En);
    GoodsCell cell(g, {});
    EXPECT_EQ(cell.partText(u"GoodsCell.name"_s), u"可口可乐"_s);
    // Splitting at each space exposes a gap left by the code: a doubled space would put an empty
    // string between the name and the price.
    EXPECT_EQ(GoodsCells::spokenLabel(g, GoodsCellLayout::choose).split(u' ').mid(0, 2),
              (QStringList{u"可口可乐"_s, u"3.5"_s}));
    EXPECT_EQ(GoodsCells::stockSpokenLabel(g, true), u"可口可乐 3.5 yuan"_s) << "a custom stock line is not spoken";
    // A price text passed by the caller takes the place of the amount and its unit in speech.
    EXPECT_EQ(GoodsCells::saleSpokenLabel(g, u"200 points"_s), u"可口可乐 200 points 12 items in stock"_s);
}

TEST(GoodsCells, PhotoAddressesAreTheMainPhotoThenTheExtras)
{
    struct Case
    {
        Json count;
        QStringList names;
    };
    // The count covers the extra photos only, numbered from D0: a count of 2 gives three
    // addresses, G1, G1D0 and G1D1. A missing, zero or negative count leaves the main photo alone,
    // and a count sent as text works like a number.
    const Case cases[] = {
        {Json(), {u"G1"_s}},
        {0, {u"G1"_s}},
        {u"2"_s, {u"G1"_s, u"G1D0"_s, u"G1D1"_s}},
        {2, {u"G1"_s, u"G1D0"_s, u"G1D1"_s}},
        {-3, {u"G1"_s}},
        // The catalogue keeps five; a server count of 2^31 must not build two billion addresses.
        {qint64(1) << 31, {u"G1"_s, u"G1D0"_s, u"G1D1"_s, u"G1D2"_s, u"G1D3"_s, u"G1D4"_s}},
    };
    for (const Case& c : cases) {
        const QStringList urls = GoodsThumb::photoUrls(goodsOf({{u"IMAGECOUNT"_s, c.count}}));
        QStringList names;
        for (const QString& url : urls) {
            EXPECT_TRUE(url.contains(u"/goodsimage/"_s)) << url.toStdString();
            // Takes the last path segment and cuts it at the first dot, which leaves the bare
            // photo name to compare.
            names << url.section(u'/', -1).section(u'.', 0, 0);
        }
        EXPECT_EQ(names, c.names);
    }
    GoodsThumb thumb(goodsOf({}), 56);
    EXPECT_EQ(thumb.size(), QSize(56, 56));
    EXPECT_EQ(thumb.accessibleName(), u"商品图片：可口可乐"_s);
}

// The tag skins take different container pairs of the theme in force.
TEST(GoodsCells, TagSkinsUseTheThemesContainerPairs)
{
    const AppTheme& t = LookScope::theme();
    // A tag takes its fill and its text colour from the same pair, so the two must change
    // together.
    const auto orange = GoodsTag::colors(t, LegacyButtonSkin::orange);
    const auto blue = GoodsTag::colors(t, LegacyButtonSkin::blue);
    EXPECT_EQ(orange, std::pair(t.scheme.primaryContainer, t.scheme.onPrimaryContainer));
    EXPECT_EQ(blue, std::pair(t.scheme.secondaryContainer, t.scheme.onSecondaryContainer));
}

// Every look and language lays the cells out; English flows, the Chinese sets keep the fixed rows.
TEST(GoodsCells, RenderInEveryLanguageAndLook)
{
    const GoodsModel service = goodsOf({{u"ID"_s, u"S1"_s},
                                        {u"NAME"_s, u"洗车 精洗套餐"_s},
                                        {u"CODE"_s, u"S001"_s},
                                        {u"GOODSMODE"_s, 1},
                                        {u"SERVICEMINUTE"_s, 30},
                                        {u"SALEQTY"_s, 2}});
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            // Declared before the page, so the cells are destroyed before look and language are
            // put back.
            LookScope look(style);
            LanguageScope language(kind);
            QWidget page;
            page.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&page);
            column->setSpacing(8);
            // This product has status tags, so its fixed height is 82. The comparison below relies
            // on that: only a flowing cell can be taller.
            auto* managed = new GoodsCell(flaggedProduct(), {.layout = GoodsCellLayout::manage});
            column->addWidget(managed);
            column->addWidget(new GoodsCell(goodsOf({{u"STATUS"_s, 0}}), {.selected = true}));
            column->addWidget(new GoodsCell(service, {.useCard = true, .onTap = [] {}}));
            auto* sale = new GoodsSaleCell(goodsOf({{u"SALEQTY"_s, 3}}), {});
            column->addWidget(sale);
            column->addWidget(new GoodsSaleCell(service, {.priceText = u"200 积分"_s}));
            column->addWidget(new GoodsStockCell(goodsOf({{u"ISSTOCKTIPS"_s, true}}), {}));
            column->addStretch(1);
            // The page must leave the sale cell at least 410 wide after the column's margins.
            // Narrower, it would flow in Chinese too and the check on isFlowing would fail.
            page.resize(520, 760);
            page.show();
            QApplication::processEvents();
            const bool en = kind == S::Kind::En;
            EXPECT_EQ(managed->look(), en ? GoodsCell::Look::flowing : GoodsCell::Look::fixed);
            EXPECT_EQ(sale->isFlowing(), en);
            EXPECT_EQ(managed->height() > 82, en) << "flowing texts wrap and the cell grows";
            saveShot(page.grab(),
                     u"goods_cells_%1_%2"_s.arg(QString::fromLatin1(lookName(style)), L10n::current().localeName()));
        }
    }
}

// A tap on a browsable thumbnail opens the browser on every photo: the grid when there are extras.
TEST(GoodsCells, TappingTheThumbnailOpensThePhotoBrowser)
{
    struct Case
    {
        Json imageCount;
        bool browsable;
        bool grid;
    };
    // Two extra photos open the grid and none opens the single photo. The last case has extras but
    // is not browsable, so the click must open nothing.
    for (const Case& c : {Case{2, true, true}, Case{0, true, false}, Case{2, false, false}}) {
        // Each case gets a new navigator, so its page stack holds nothing from the case before.
        NavHarness nav(QSize(900, 700));
        ProbePage* root = nav.setRoot(u"HomePage"_s);
        auto* thumb = new GoodsThumb(goodsOf({{u"IMAGECOUNT"_s, c.imageCount}}), 50, 6, c.browsable, root);
        thumb->move(20, 20);
        thumb->show();
        // The point is relative to the thumbnail, the middle of its 50 pixels, and not to the page
        // where it sits at (20, 20).
        QTest::mouseClick(thumb, Qt::LeftButton, {}, QPoint(25, 25));
        NavHarness::settle();
        if (!c.browsable) {
            EXPECT_EQ(nav.names(), QStringList{u"HomePage"_s});
            continue;
        }
        // The stack is asserted before the browser is looked up, so a tap that opened nothing ends
        // the test here.
        ASSERT_EQ(nav.names(), (QStringList{u"HomePage"_s, u"PhotoBrowserPage"_s}));
        auto* browser = nav.window->findChild<PhotoBrowserPage*>();
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->isGridMode(), c.grid);
    }
}

// A thumbnail whose picture has not come paints its placeholder itself, pixel for pixel the
// drawing a placeholder widget of its size showed, in each look.
TEST(GoodsCells, AThumbnailPaintsItsPlaceholderAsThePlaceholderWidgetDid)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const GoodsModel& goods : {goodsOf({}), goodsOf({{u"GOODSMODE"_s, 1}})}) {
            SCOPED_TRACE(testing::Message()
                         << lookName(style) << " " << GoodsThumb::placeholderFor(goods).toStdString());
            QWidget window;
            window.setAutoFillBackground(true);
            window.resize(200, 100);
            // Not browsable: no focus ring from the window's activation.
            auto* thumb = new GoodsThumb(goods, 56, 6, false, &window);
            thumb->move(10, 10);
            // The picture that would cover it is not there: no server answers here.
            if (thumb->image())
                thumb->image()->hide();
            // The reference drawing shares the window with the thumbnail, so both lie on the same
            // background and any see-through pixels blend alike.
            QWidget* drawing =
                AppImages::image(GoodsThumb::placeholderFor(goods), {.width = 56.0, .height = 56.0}, &window);
            drawing->move(100, 10);
            window.show();
            QApplication::processEvents();
            // A single grab holds both drawings: the thumbnail covers x 10 to 65 and the reference
            // 100 to 155, so the two copies below never overlap.
            const QImage shot = window.grab().toImage();
            EXPECT_EQ(shot.copy(10, 10, 56, 56), shot.copy(100, 10, 56, 56));
        }
    }
}

// A browsable thumbnail is a Tab stop; with the focus a ring shows over the picture, without it
// the picture alone.
TEST(GoodsCells, AFocusedThumbnailShowsItsFocus)
{
    QWidget window;
    window.resize(120, 120);
    auto* thumb = new GoodsThumb(goodsOf({}), 50, 6, true, &window);
    thumb->move(20, 20);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in an active window, so without this wait the focus
    // checks would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The ring is the thumbnail's topmost child, over the picture that covers it whole.
    auto ring = [thumb]() -> QWidget* {
        // Qt keeps child widgets in stacking order, so the last widget found is the topmost. A
        // ring left under the picture would therefore not be returned.
        QWidget* top = nullptr;
        for (QObject* child : thumb->children())
            if (auto* w = qobject_cast<QWidget*>(child))
                top = w;
        return top && top->isVisible() && top->objectName() == u"GoodsThumb.focusRing"_s
                && top->geometry() == thumb->rect()
            ? top
            : nullptr;
    };
    thumb->clearFocus(); // the window's activation gave it the focus
    QApplication::processEvents();
    EXPECT_EQ(ring(), nullptr) << "no ring without the focus";
    thumb->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(thumb->hasFocus());
    QApplication::processEvents();
    ASSERT_NE(ring(), nullptr) << "the ring is drawn over the picture";
    // The ring is grabbed by itself, without the picture under it. Pixel (1, 25) lies on the left
    // edge halfway down, and its high alpha shows that the edge is really drawn.
    const QImage drawn = ring()->grab().toImage();
    EXPECT_GT(qAlpha(drawn.pixel(1, 25)), 200) << "its edge is painted";
    thumb->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(ring(), nullptr) << "and goes with the focus";
}

// A long list builds rows a screen beyond its view: their thumbnails ask for no picture until they
// are painted. A thumbnail anywhere else asks at once.
TEST(GoodsThumbPicture, RowsBuiltBeyondTheViewAskForTheirPictureOnlyOnceSeen)
{
    const GoodsModel goods = goodsOf({});
    // This thumbnail stands outside any list and has its picture at once. Its address is the
    // reference for the rows below, which show the same goods.
    GoodsThumb alone(goods, 50);
    ASSERT_NE(alone.image(), nullptr);
    const QString url = alone.image()->requestedUrl();
    ASSERT_FALSE(url.isEmpty());

    QWidget window;
    window.resize(300, 400);
    auto* area = new QScrollArea(&window);
    area->setGeometry(window.rect());
    area->setWidgetResizable(true);
    // Guarded pointers turn null when a row is deleted, so thumbnails the list has dropped can be
    // skipped.
    std::vector<QPointer<GoodsThumb>> thumbs;
    area->setWidget(new LazyRowBlock(
        0, 2'000,
        [&](int) {
            auto* thumb = new GoodsThumb(goods, 50, 6, false);
            thumbs.emplace_back(thumb);
            return thumb;
        },
        0));
    window.show();
    // Several rounds are run because one turn of layout and painting can schedule work for the
    // next.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            FrameScheduler::settle();
            QCoreApplication::processEvents();
        }
    };
    // The top and the middle are both tried, so rows built after a jump must follow the same rule
    // as the first ones.
    for (const double at : {0.0, 0.5}) {
        area->verticalScrollBar()->setValue(int(area->verticalScrollBar()->maximum() * at));
        settle();
        int seen = 0;
        int beyond = 0;
        for (const QPointer<GoodsThumb>& thumb : thumbs) {
            // isVisibleTo ignores clipping by the viewport, so rows scrolled out of sight still
            // count here. isVisible would not tell them apart from rows in view either; the
            // rectangle test below does that.
            if (!thumb || !thumb->isVisibleTo(&window))
                continue;
            // In viewport coordinates a row above the view has a negative top. A row that shows
            // only in part still intersects and must have its picture.
            const QRect place(thumb->mapTo(area->viewport(), QPoint(0, 0)), thumb->size());
            if (place.intersects(area->viewport()->rect())) {
                ++seen;
                ASSERT_NE(thumb->image(), nullptr) << "a thumbnail in view without its picture at " << at;
                EXPECT_EQ(thumb->image()->requestedUrl(), url);
            } else {
                ++beyond;
                EXPECT_EQ(thumb->image(), nullptr) << "a thumbnail beyond the view asked for its picture at " << at;
            }
        }
        // A view about 400 high has room for eight thumbnails of 50. This and the next check keep
        // the loop from passing on an empty list or without a row beyond the view.
        EXPECT_GE(seen, 400 / 50) << "at " << at;
        EXPECT_GT(beyond, 0) << "no row was built beyond the view at " << at;
    }
}
