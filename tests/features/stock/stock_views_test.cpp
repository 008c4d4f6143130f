// The stock report views: which parts of a pair text take which colour, the bottom bar's
// height and its announcement, and the goods row's texts and layout by width.

#include "core/report/report_row_shell.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/ui_style_probe.h"
#include "features/stock/stock_bottom_label.h"
#include "features/stock/stock_pair_text.h"
#include "features/stock/stock_report_goods_cell.h"
#include "features/stock/stock_report_search_strip.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StockOtherPairText, TheFirstOccurrenceOfTheLabelTakesTheHighlightColour)
{
    // Tones are turned into colours for a given widget, so the expected colours and the spans
    // below are both taken from this same host.
    QWidget host;
    const QColor strong = stockOtherThemeColor(&host, StockOtherTone::strong);
    const QColor money = stockOtherThemeColor(&host, StockOtherTone::money);
    const QColor muted = stockOtherThemeColor(&host, StockOtherTone::muted);
    // If both tones had one colour, the first case could not tell the label's colour from the
    // number's.
    ASSERT_NE(strong, money);
    const struct
    {
        const char* name;
        // Fields left out keep their defaults, and the second case pins them: of "AB AB" the first
        // AB is strong, and the rest, " AB" with its space, is muted.
        StockOtherPairText::Options options;
        QStringList texts;
        QList<QColor> colors;
    } cases[] = {
        {"label in money, number strong",
         {.text = u"数量:12"_s,
          .highlight = u"数量:"_s,
          .tone = StockOtherTone::strong,
          .highlightTone = StockOtherTone::money},
         {u"数量:"_s, u"12"_s},
         {money, strong}},
        {"only the first of two occurrences",
         {.text = u"AB AB"_s, .highlight = u"AB"_s},
         {u"AB"_s, u" AB"_s},
         {strong, muted}},
        {"no highlight: one run in the text tone", {.text = u"数量:3"_s}, {u"数量:3"_s}, {muted}},
        {"a highlight that does not occur", {.text = u"数量:3"_s, .highlight = u"金额:"_s}, {u"数量:3"_s}, {muted}},
        {"explicit colours win over tones",
         {.text = u"数量:3"_s, .highlight = u"数量:"_s, .color = QColor(1, 2, 3), .highlightColor = QColor(4, 5, 6)},
         {u"数量:"_s, u"3"_s},
         {QColor(4, 5, 6), QColor(1, 2, 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<HiSpan> spans = StockOtherPairText::build(&host, c.options);
        // Fatal on purpose, because the loop below uses the span index to read texts and colors.
        ASSERT_EQ(spans.size(), c.texts.size());
        for (int i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.texts[i]);
            EXPECT_EQ(spans[i].style.color, c.colors[i]);
            // The size is the same for label and number in every case; only the colour tells them
            // apart.
            EXPECT_EQ(spans[i].style.size, 14);
        }
    }
}

TEST(StockOtherPairText, TextAndHighlightAreShownInTheCurrentLanguage)
{
    LanguageScope english(S::Kind::En);
    // Both strings have to be translated the same way. Were only the text translated, the Chinese
    // highlight would no longer occur in it and a single span would come out instead of two.
    StockOtherPairText text({.text = u"原有数量:5"_s, .highlight = u"原有数量:"_s});
    const QList<HiSpan> spans = text.spans();
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans[0].text, u"Previous quantity:"_s);
    EXPECT_TRUE(spans[0].highlighted);
    // The whole text and the accessible name are the translated spans joined together, so a reader
    // hears what is shown.
    EXPECT_EQ(text.text(), u"Previous quantity:5"_s);
    EXPECT_EQ(text.accessibleName(), u"Previous quantity:5"_s);
}

TEST(StockOtherBottomLabel, AtLeast48HighAndAnnouncedWhenItChanges)
{
    for (double h : {20.0, 48.0, 60.0}) {
        StockOtherBottomLabel bar(u"合计数量:3"_s, h);
        // The asked height counts only above 48: 20 and 48 both give at least 48, and 60 gives at
        // least 60.
        EXPECT_GE(bar.height(), int(std::max(48.0, h))) << h;
        // The upper bound leaves room for a size hint taller than the asked height, as a larger
        // font may need, but allows nothing beyond that.
        EXPECT_LE(bar.height(), std::max(int(std::max(48.0, h)), bar.sizeHint().height())) << h;
    }
    StockOtherBottomLabel bar(u"合计数量:3"_s, 20, StockOtherBarTone::secondary);
    EXPECT_EQ(bar.height(), 48);
    LanguageScope english(S::Kind::En);
    // The announcer's history is shared by the whole process, so it is emptied to leave only what
    // setText() adds below.
    Announcer::clearHistory();
    bar.setText(u"合计数量:4"_s);
    EXPECT_EQ(bar.displayText(), u"Total quantity:4"_s);
    EXPECT_EQ(Announcer::history(), QStringList{u"Total quantity:4"_s});
    // The same text a second time must not add an entry, otherwise a refresh that changes nothing
    // would be spoken again.
    bar.setText(u"合计数量:4"_s);
    EXPECT_EQ(Announcer::history().size(), 1) << "an unchanged total is not read again";
}

TEST(StockOtherBottomLabel, ANewToneFadesInAndEndsOnItsColours)
{
    StockOtherBottomLabel bar(u"合计数量:3"_s);
    const QColor fromBackground = stockOtherBarBackground(&bar, StockOtherBarTone::primary);
    const QColor toBackground = stockOtherBarBackground(&bar, StockOtherBarTone::secondary);
    const QColor toText = stockOtherBarText(&bar, StockOtherBarTone::secondary);
    ASSERT_NE(fromBackground, toBackground) << "the two tones must differ for the fade to show";
    // Without a tone argument the bar starts as primary, which is the colour the fade sets out
    // from.
    EXPECT_EQ(bar.background(), fromBackground);

    bar.setTone(StockOtherBarTone::secondary);
    EXPECT_TRUE(bar.fading());
    // Read straight after setTone(), before the event loop has run, so the fade has had no chance
    // to move yet.
    EXPECT_EQ(bar.background(), fromBackground) << "the colour does not jump at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.fading(); }, 5000));
    EXPECT_EQ(bar.background(), toBackground);
    EXPECT_EQ(bar.textColor(), toText);
    // background() only reports a value; grabbing the widget shows that the colour is also
    // painted. The pixel sits near the corner, clear of the text.
    const QImage shown = bar.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 2).rgb(), toBackground.rgb()) << "what is painted is the new tone";

    // The bar is already secondary, so no fade may start; a restart here would make a repeated
    // update flicker.
    bar.setTone(StockOtherBarTone::secondary);
    EXPECT_FALSE(bar.fading()) << "the same tone again starts nothing";
}

TEST(StockOtherReportSearchStrip, KnownHintsAreLocalised)
{
    const struct
    {
        const char* hint;
        S::Kind kind;
        // The last case is a hint the strip has no translation for: it comes back unchanged, even
        // in English.
        const char* shown;
    } cases[] = {
        {"商品编码、名称", S::Kind::En, "Product code or name"},
        {"商品编码、名称", S::Kind::ZhHant, "商品編碼、名稱"},
        {"商品编码、名称", S::Kind::Zh, "商品编码、名称"},
        {"请输入商品编码或名称", S::Kind::En, "Enter product code or name"},
        {"会员卡号", S::Kind::En, "会员卡号"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        LanguageScope scope(c.kind);
        EXPECT_EQ(StockOtherReportSearchStrip::localHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.shown));
    }
}

// The bar takes the strip's width up to its limit, so the whole placeholder shows, and stays centred.
TEST(StockOtherReportSearchStrip, TheBarIsWideEnoughForItsPlaceholderAndCentred)
{
    for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        LanguageScope scope(kind);
        // The two widths cover a narrow strip and one wide enough for the bar's limit to matter.
        for (const int width : {700, 1400}) {
            SCOPED_TRACE(width);
            StockOtherReportSearchStrip strip({.hint = u"请输入商品编码或名称"_s});
            strip.resize(width, 56);
            strip.show();
            // The layout is worked out while events are handled, so the geometry read below is
            // only valid after this.
            QApplication::processEvents();
            const QLineEdit* field = strip.searchBar()->field();
            // Measured in the field's own font and on the placeholder as translated, so each
            // language sets its own minimum.
            const int needed = field->fontMetrics().horizontalAdvance(field->placeholderText());
            EXPECT_GT(field->width(), needed) << field->placeholderText().toStdString();
            const QRect bar = strip.searchBar()->geometry();
            // QRect::right() is left + width - 1, hence the extra 1. A bar at 100 that is 500 wide
            // ends at 599, and in a strip of 700 leaves 700 - 599 - 1 = 100 on the right. The
            // tolerance of 2 allows for rounding.
            EXPECT_NEAR(bar.left(), width - bar.right() - 1, 2) << "centred";
        }
    }
}

TEST(StockOtherReportGoodsCell, NameCodeAndRowNumber)
{
    const struct
    {
        const char* code;
        // The row number arrives as raw JSON: an integer, a floating-point 7.0 shown as 7, or
        // nothing at all, which reads as 0. An empty code still keeps its brackets.
        Json rn;
        S::Kind kind;
        const char* name;
        const char* row;
    } cases[] = {
        {"6900", Json(qint64(12)), S::Kind::Zh, "可乐[6900]", "行号 12"},
        {"", Json(qint64(3)), S::Kind::Zh, "可乐[]", "行号 3"},
        {"6900", Json(), S::Kind::Zh, "可乐[6900]", "行号 0"},
        {"6900", Json(7.0), S::Kind::En, "可乐[6900]", "Row 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        LanguageScope scope(c.kind);
        StockOtherReportGoodsCell cell({.goodsId = u"G1"_s,
                                        .goodsName = u"可乐"_s,
                                        .goodsCode = QString::fromUtf8(c.code),
                                        .rowNumber = c.rn,
                                        .pair = new QLabel(u"p"_s),
                                        .trailing = new QLabel(u"t"_s)});
        EXPECT_EQ(cell.nameText(), QString::fromUtf8(c.name));
        EXPECT_EQ(cell.rowText(), QString::fromUtf8(c.row));
    }
}

TEST(StockOtherReportGoodsCell, TheCodeIsHighlightedAndTheRowsStackWhenNarrow)
{
    for (bool classic : {true, false}) {
        SCOPED_TRACE(classic ? "classic" : "modern");
        // The probe is shared by all widgets and outlives this pass, so it captures classic by
        // value; it is cleared after the loop.
        UiStyleProbe::setProbe([classic](const QWidget*) { return classic; });
        auto* pair = new QLabel(u"数量:3"_s);
        auto* trailing = new QLabel(u"¥9"_s);
        StockOtherReportGoodsCell cell({.goodsId = u"G1"_s,
                                        .goodsName = u"可乐"_s,
                                        .goodsCode = u"69"_s,
                                        .rowNumber = Json(qint64(1)),
                                        .pair = pair,
                                        .trailing = trailing});
        const SpanText* name = cell.findChild<SpanText*>(u"goodsCellName"_s);
        ASSERT_NE(name, nullptr);
        const QList<HiSpan> spans = name->spans();
        // The name is split in two: the goods name, then the code with its brackets as the
        // highlighted part.
        ASSERT_EQ(spans.size(), 2);
        EXPECT_EQ(spans[1].text, u"[69]"_s);
        EXPECT_EQ(spans[1].style.color, stockOtherThemeColor(&cell, StockOtherTone::money));
        EXPECT_NE(spans[0].style.color, spans[1].style.color);

        cell.resize(500, 200);
        cell.show();
        // Resizing only asks for a new layout; the positions compared below are right once the
        // events have been handled.
        QApplication::processEvents();
        EXPECT_TRUE(cell.stacked());
        // y() and x() are relative to the parent, so these comparisons mean something only while
        // both labels sit in the same one.
        EXPECT_GT(trailing->y(), pair->y()) << "stacked: the trailing view under the pair view";
        cell.resize(900, 200);
        QApplication::processEvents();
        EXPECT_FALSE(cell.stacked());
        EXPECT_EQ(trailing->y(), pair->y()) << "wide: pair and trailing on one line";
        EXPECT_GT(trailing->x(), pair->x());
        cell.hide();
    }
    UiStyleProbe::setProbe({});
    // At 1.0 the limit is 600: 599 stacks and 600 does not. At 1.5 it lies above 900, which is
    // more than 600 × 1.5, because 900 itself still stacks.
    EXPECT_TRUE(StockOtherReportGoodsCell::stacksAt(900, 1.5));
    EXPECT_FALSE(StockOtherReportGoodsCell::stacksAt(600, 1.0));
    EXPECT_TRUE(StockOtherReportGoodsCell::stacksAt(599, 1.0));
}

// Pictures of two goods rows in the row shell of the report kit, narrow and wide, in both looks;
// written only when TESSARO_SHOTS names a folder, and checked for the layout they show.
TEST(StockOtherReportGoodsCellShots, RowsInBothLooksAndWidths)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (int width : {500, 1280}) {
            SCOPED_TRACE(width);
            // The page owns the column's widgets and dies at the end of each pass, so the pointers
            // in cells must not be kept beyond it.
            QWidget page;
            auto* column = new QVBoxLayout(&page);
            // With no margins or spacing each row gets the full page width, so the stacking
            // follows the width set below.
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            QList<StockOtherReportGoodsCell*> cells;
            for (int i = 0; i < 2; ++i) {
                auto* cell = new StockOtherReportGoodsCell(
                    {.goodsId = u"G%1"_s.arg(i),
                     .goodsName = i == 0 ? u"可口可乐 330ml"_s : u"农夫山泉 550ml 整箱"_s,
                     .goodsCode = u"690000100037%1"_s.arg(i),
                     .rowNumber = Json(qint64(i + 1)),
                     .pair = new StockOtherPairText({.text = u"数量:12.5"_s,
                                                     .highlight = u"数量:"_s,
                                                     .tone = StockOtherTone::strong,
                                                     .highlightTone = StockOtherTone::money}),
                     .trailing = new StockOtherPairText({.text = u"¥31.25"_s, .tone = StockOtherTone::money})});
                cells << cell;
                column->addWidget(new ReportRowShell({.child = cell, .onTap = [] {}}));
            }
            // Takes up the spare height, so that the two rows are not stretched to fill the 400
            // pixels.
            column->addStretch(1);
            page.resize(width, 400);
            page.show();
            QApplication::processEvents();
            for (StockOtherReportGoodsCell* cell : cells) {
                // Of the two widths, 500 stacks and 1280 does not.
                EXPECT_EQ(cell->stacked(), width < 700);
                // Stacked or wrapped rows grow taller; a cell lower than the height it needs for
                // its width would cut its content off.
                EXPECT_GE(cell->height(), cell->heightForWidth(cell->width()));
                // The card stops growing at 960, so on the 1280 page it must not fill the row.
                EXPECT_LE(cell->findChild<QWidget*>(u"goodsCellCard"_s)->width(), 960);
            }
            saveShot(page.grab(),
                     u"goods-rows-%1-%2"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s).arg(width));
        }
    }
}
