/*
 * Drives the simple report page through a navigator while a held sender keeps each request until
 * the test answers or fails it. This lets a test look at the page before an answer, or answer
 * requests in an order that makes them overtake each other. The checks cover paging and refresh,
 * the empty state and header, the card and wide table layouts, taps on rows, dialog height and
 * column widths. Row lists are built lazily, so layout checks first let the navigator settle.
 * Small tests at the end check titles, spoken row texts and the sum header without a page.
 */
#include "core/report/report_simple_page.h"

#include "core/app/app_navigator.h"
#include "core/l10n/l10n.h"
#include "core/report/report_table_row.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/theme/ui_colors.h"
#include "core/utils/a11y_format.h"
#include "held_report_sender.h"
#include "loopback_fixture.h"
#include "nav_harness.h"
#include "shots.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The window starts 700 pixels wide, which gives the card layout; tests of the wide table resize
// it to 1,000 before they open a page.
class ReportSimplePageTest : public LoopbackTest
{
protected:
    // Settling after the push lets the page send its first request, so a caller finds that request
    // in the sender and can answer it. The navigator's root is set anew each time, so a test may
    // open several pages in turn.
    ReportSimplePage* open(bool showSum = false, ReportSimplePage::Tap onTap = {})
    {
        nav.setRoot(u"HomePage"_s);
        auto* page = new ReportSimplePage(
            u"__report_bill_day_sale_title__"_s,
            [this] {
                // Counts how often the page asks for a request, which shows whether parameters are
                // built again for each page.
                ++built;
                JsonMap params;
                params.insert(u"BillDate"_s, u"2026-05-06"_s);
                return ReportRequest{u"21002071201_01_v2"_s, params};
            },
            std::move(onTap), showSum);
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    // Null while the page shows no empty state.
    static QLabel* empty(QWidget* page) { return page->findChild<QLabel*>(u"report-simple-empty"_s); }

    HeldReportSender held;
    NavHarness nav{QSize(700, 800)};
    int built = 0;
};

// With 25 records in pages of 20, the second page brings 5 and fills the list.
TEST_F(ReportSimplePageTest, PagingEndsOnTheRecordCountNotOnPageNumber)
{
    ReportSimplePage* page = open();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.at(0).pn(), 1);
    held.answer(0, HeldReportSender::page(20, 1, 2, 25));
    EXPECT_EQ(page->rows().size(), 20);

    auto second = page->loadMore();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held.at(1).pn(), 2);
    // encodeText() gives JSON, so the expected text includes the quotes.
    EXPECT_EQ(held.at(1).params.value(u"BillDate"_s).encodeText(), u"\"2026-05-06\""_s);
    held.answer(1, HeldReportSender::page(5, 2, 2, 25, 21));
    EXPECT_EQ(awaitTask(std::move(second)), LoadMoreResult::success);
    EXPECT_EQ(page->rows().size(), 25);

    // PN 2 of 2 filled the list exactly; one more page is still asked for and ends paging.
    auto third = page->loadMore();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held.at(2).pn(), 3);
    // This answer carries rows 26 to 45 although the total is 25. The page drops them, because it
    // already holds as many records as the total names.
    held.answer(2, HeldReportSender::page(20, 3, 2, 25, 26));
    EXPECT_EQ(awaitTask(std::move(third)), LoadMoreResult::noMore);
    EXPECT_EQ(page->rows().size(), 25) << "appends nothing";
    EXPECT_TRUE(page->isLastPage());
    // Once the last page is reached, loadMore() returns without sending, so the sender still holds
    // three requests.
    EXPECT_EQ(awaitTask(page->loadMore()), LoadMoreResult::noMore);
    EXPECT_EQ(held.size(), 3u);
    EXPECT_EQ(built, 3) << "the builder is asked afresh for every page";
}

// An empty first page does not end paging by itself: loadMore() still asks for page 2, and only
// that empty answer gives noMore.
TEST_F(ReportSimplePageTest, AnEmptyFirstPageShowsTheEmptyStateAndAnEmptySecondEndsPaging)
{
    for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        LanguageScope language(kind);
        // A sender of its own for each language, so the page's requests are numbered from 0 again.
        HeldReportSender local;
        ReportSimplePage* page = open();
        ASSERT_EQ(local.size(), 1u);
        EXPECT_EQ(empty(page), nullptr) << "nothing before an answer";
        local.answer(0, HeldReportSender::page(0, 1, 0, 0));
        ASSERT_NE(empty(page), nullptr);
        // Chosen by language: English, then Simplified Chinese, else Traditional Chinese.
        const QString expected = kind == S::Kind::En ? u"No report details"_s
            : kind == S::Kind::Zh                    ? u"暂无明细"_s
                                                     : u"暫無明細"_s;
        EXPECT_EQ(empty(page)->text(), expected);
        if (kind == S::Kind::Zh)
            saveShot(page->grab(), u"report-simple-empty"_s);
        auto more = page->loadMore();
        ASSERT_EQ(local.size(), 2u);
        EXPECT_EQ(local.at(1).pn(), 2);
        local.answer(1, HeldReportSender::page(0, 2, 0, 0));
        EXPECT_EQ(awaitTask(std::move(more)), LoadMoreResult::noMore);
    }
}

// Request 1 is the further page and request 2 the refresh sent after it. The answer to 1 arrives
// late and must not be added to a list that is about to be replaced.
TEST_F(ReportSimplePageTest, AFurtherPageOvertakenByARefreshAppendsNothing)
{
    ReportSimplePage* page = open();
    held.answer(0, HeldReportSender::page(20, 1, 2, 40));
    auto more = page->loadMore();
    auto again = page->refresh();
    held.answer(1, HeldReportSender::page(20, 2, 2, 40, 21));
    // The result is none rather than success or noMore, so the overtaken load neither adds rows
    // nor ends paging.
    EXPECT_EQ(awaitTask(std::move(more)), LoadMoreResult::none);
    EXPECT_EQ(page->rows().size(), 20);
    held.answer(2, HeldReportSender::page(3, 1, 1, 3));
    EXPECT_TRUE(awaitTask(std::move(again)));
    // The refresh replaces the 20 rows with its 3 instead of adding to them.
    EXPECT_EQ(page->rows().size(), 3);
}

// The failed refresh reports false and shows its message, and the 4 records of the earlier answer
// stay.
TEST_F(ReportSimplePageTest, AFailedFirstPageShowsTheMessageAndKeepsTheRecords)
{
    ReportSimplePage* page = open();
    held.answer(0, HeldReportSender::page(4, 1, 1, 4));
    auto again = page->refresh();
    held.fail(1, u"查询失败"_s);
    EXPECT_FALSE(awaitTask(std::move(again)));
    EXPECT_EQ(Hud::history().last(), u"查询失败"_s);
    EXPECT_EQ(page->rows().size(), 4);
}

TEST_F(ReportSimplePageTest, TheSumTextAndPagingLabelStandInTheHeader)
{
    ReportSimplePage* page = open(true);
    // SumText stands beside PageData in the answer, not inside it.
    JsonMap data = J::map(HeldReportSender::page(2, 1, 1, 2));
    data.insert(u"SumText"_s, u"合计: 12.00"_s);
    held.answer(0, Json(data));
    EXPECT_EQ(page->sumText(), u"合计: 12.00"_s);
    auto* sum = page->findChild<QLabel*>(u"report-simple-sum"_s);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->text(), u"合计: 12.00"_s);
    auto* label = page->findChild<QLabel*>(u"report-simple-label"_s);
    ASSERT_NE(label, nullptr);
    // The label reads 2 records, page size 20, page 1 of 1. The trailing space is part of the
    // text.
    EXPECT_EQ(label->text(), u"记录数:2条 页大小:20 1/1页 "_s);
}

TEST_F(ReportSimplePageTest, TheWideTableScrollsSidewaysInItsCardAndKeepsItsColumns)
{
    // One record whose texts fill their columns, or stay short.
    auto answer = [](bool longTexts) {
        // Added to four of the texts, so that several columns reach for their greatest width at
        // once.
        const QString more = longTexts ? u" that needs more room than its column gives it"_s : QString();
        JsonMap row;
        row.insert(u"RN"_s, qint64(1));
        row.insert(u"DATESTR"_s, u"2026-05-06 10:15"_s);
        row.insert(u"CAPTION"_s, u"零售单"_s + more);
        row.insert(u"CAPTION1"_s, u"¥12.50"_s);
        row.insert(u"SM"_s, u"说明"_s + more);
        // Empty in both cases, to check that the row leaves out the missing half of an amount
        // pair.
        row.insert(u"CAPTION2"_s, u""_s);
        row.insert(u"USERNAME"_s, u"张三"_s + more);
        row.insert(u"CAPTION3"_s, u"XS0001"_s);
        row.insert(u"REMARK"_s, u"备注"_s + more);
        JsonMap envelope;
        envelope.insert(u"PN"_s, qint64(1));
        envelope.insert(u"PageNumber"_s, qint64(1));
        envelope.insert(u"PageSize"_s, qint64(20));
        envelope.insert(u"TotalNumber"_s, qint64(1));
        // A single record, wrapped in the same envelope of page numbers and totals that a real
        // page has.
        envelope.insert(u"DataArr"_s, Json(JsonList{Json(row)}));
        JsonMap data;
        data.insert(u"PageData"_s, Json(envelope));
        return Json(data);
    };

    const struct
    {
        bool longTexts;
        bool scrolls;
    } cases[] = {{true, true}, {false, false}};
    // Wide enough for the table card instead of the cards.
    nav.resize(QSize(1000, 800));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longTexts ? "long texts" : "short texts");
        ReportSimplePage* page = open();
        held.answer(held.size() - 1, answer(c.longTexts));
        NavHarness::settle();
        auto* card = page->findChild<QFrame*>(u"report-simple-card"_s);
        ASSERT_NE(card, nullptr) << "a modern wide window shows the table card";
        auto* area = card->findChild<QScrollArea*>(u"report-simple-card-scroll"_s);
        ASSERT_NE(area, nullptr);
        QWidget* table = area->widget();
        ASSERT_NE(table, nullptr);
        const QList<QLabel*> heads = table->findChildren<QLabel*>(u"report-simple-head"_s);
        ASSERT_EQ(heads.size(), 6);
        int columns = 0;
        for (QLabel* head : heads) {
            // 220 pixels is the widest a column may be, however long its text.
            EXPECT_LE(head->width(), 220);
            columns += head->width();
        }
        // Six columns have five gaps of 24 pixels, so 120 is added to the sum of the head widths.
        EXPECT_GE(table->width(), columns + 5 * 24) << "no column is squeezed below its width";
        // Long texts make the table wider than the card, so it scrolls; short ones fit and the bar
        // has no range.
        EXPECT_EQ(area->horizontalScrollBar()->maximum() > 0, c.scrolls);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "the card scrolls only sideways";
        // The area is at least as tall as its table, so no row is cut off and the page does the
        // vertical scrolling.
        EXPECT_GE(area->height(), table->height());

        // The emphasised half of a pair is in the error colour; an empty half is left out.
        const QList<ReportTableRow*> rows = table->findChildren<ReportTableRow*>(u"report-simple-row"_s);
        ASSERT_EQ(rows.size(), 1);
        // Row texts are painted items rather than labels, so the amount is looked up among the
        // items of the row.
        const PaintedText* amount = nullptr;
        for (PaintedItem* item : rows.at(0)->painted().items())
            if (auto* text = dynamic_cast<PaintedText*>(item); text && text->text() == u"¥12.50"_s)
                amount = text;
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->color(), UiColors::error(rows.at(0)));
        EXPECT_EQ(amount->font().weight(), QFont::DemiBold);
        const QStringList texts = rows.at(0)->painted().shownTexts(u"report-simple-text"_s);
        // The record has nine fields; without the empty CAPTION2 eight texts remain.
        EXPECT_EQ(texts.size(), 8) << "every text but the empty amount: " << texts.join(u" | "_s).toStdString();
        for (const QString& text : texts)
            EXPECT_FALSE(text.isEmpty());
        for (QLabel* l : table->findChildren<QLabel*>())
            EXPECT_FALSE(l->text().isEmpty());
        if (c.scrolls)
            saveShot(page->grab(), u"report-simple-wide-card"_s);
        // Closed before the next case opens its own page.
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// A record of the wide table opens at the first click wherever in its row it lands: on a text, in
// the gap between two columns, or above a text that is shorter than the row.
TEST_F(ReportSimplePageTest, OneClickAnywhereInATableRowOpensItsRecord)
{
    nav.resize(QSize(1000, 800));
    QList<qint64> tapped;
    // Records the number of each opened row, so a click that fires twice would show as two
    // entries.
    ReportSimplePage* page = open(false, [&tapped](ReportSimplePage*, const ReportModel& row) { tapped << row.RN(); });
    held.answer(0, HeldReportSender::page(3, 1, 1, 3));
    NavHarness::settle();
    auto* card = page->findChild<QFrame*>(u"report-simple-card"_s);
    ASSERT_NE(card, nullptr);
    QWidget* table = card->findChild<QScrollArea*>(u"report-simple-card-scroll"_s)->widget();
    // The second record's type cell, and the first two column heads.
    QRect cell;
    // cellRect() is in the row's own coordinates; it is moved into those of the table, where the
    // click points are given.
    for (ReportTableRow* row : table->findChildren<ReportTableRow*>(u"report-simple-row"_s))
        if (row->painted().shownTexts(u"report-simple-text"_s).contains(u"row 2"_s))
            cell = row->cellRect(2).translated(row->mapTo(table, QPoint(0, 0)));
    ASSERT_FALSE(cell.isEmpty());
    const QList<QLabel*> heads = table->findChildren<QLabel*>(u"report-simple-head"_s);
    ASSERT_EQ(heads.size(), 6);
    // The click 6 pixels above the text must still land in the same row, so the text has to leave
    // room there.
    ASSERT_LT(cell.height(), 50) << "the text is shorter than its row";

    // The gap point lies halfway between the right edge of the first head and the left edge of the
    // second, at the height of record 2.
    const struct
    {
        const char* where;
        QPoint at; // in the table
    } clicks[] = {
        {"on a text", cell.center()},
        {"between two columns", QPoint((heads.at(0)->geometry().right() + heads.at(1)->x()) / 2, cell.center().y())},
        {"above a short text", QPoint(cell.center().x(), cell.top() - 6)}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.where);
        // Emptied for each click, so the list shows what that click alone opened.
        tapped.clear();
        // The widget a real click there reaches: the deepest one under it, else the table.
        QWidget* target = table->childAt(c.at) ? table->childAt(c.at) : table;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(table, c.at));
        // Exactly one entry: the click opened record 2, and opened it once.
        EXPECT_EQ(tapped, QList<qint64>{2});
    }
}

// A drill-down opened as a dialog grows with its rows once they come, up to the window: it was a
// strip of about 146 pixels over the heading, sized to the page before its answer.
TEST_F(ReportSimplePageTest, ADrillDownDialogTakesTheHeightOfItsRowsUpToTheWindow)
{
    // Three rows fit in the window; twenty would be taller than it and have to scroll.
    const struct
    {
        const char* name;
        int rows;
        bool fillsWindow;
    } cases[] = {{"three rows", 3, false}, {"a full page", 20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nav.setRoot(u"HomePage"_s);
        auto* page = new ReportSimplePage(
            u"__report_bill_day_sale_title__"_s,
            [] {
                return ReportRequest{u"21002071201_01_v2"_s, JsonMap()};
            },
            {}, false);
        // The sender keeps the requests of earlier cases, so this page's request is found by the
        // count before it was opened.
        const size_t request = held.size();
        auto shown = AppNavigator::pushAdaptive(page, PresentKind::largeDialog);
        Q_UNUSED(shown);
        NavHarness::settle();
        ASSERT_EQ(held.size(), request + 1);
        auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
        ASSERT_NE(view, nullptr);
        QWidget* frame = view->frameWidget();
        ASSERT_TRUE(frame->isAncestorOf(page));
        // Measured before the answer, while the dialog holds no rows yet.
        const int before = frame->height();
        held.answer(request, HeldReportSender::page(c.rows, 1, 1, c.rows));
        NavHarness::settle();
        ASSERT_EQ(page->rows().size(), c.rows);
        const int window = nav.window->height();
        // Growth of at least 20 pixels a row is asked for: 60 for three rows, 400 for twenty.
        EXPECT_GT(frame->height(), before + 40 * c.rows / 2) << before << " -> " << frame->height();
        EXPECT_LE(frame->height(), window);
        auto* rows = page->findChild<QScrollArea*>(u"report-simple-rows"_s);
        ASSERT_NE(rows, nullptr);
        if (c.fillsWindow) {
            // In a window 800 high, 0.8 × 800 = 640, less a margin of 24, gives 616 as the least
            // height.
            EXPECT_GE(frame->height(), int(0.8 * window) - 24) << "as tall as the window lets it";
        } else {
            // A short list must stay below that 0.8 share, so the dialog is not simply opened at
            // full height.
            EXPECT_LT(frame->height(), int(0.8 * window)) << "no taller than its rows";
            EXPECT_EQ(rows->verticalScrollBar()->maximum(), 0) << "every row shows without scrolling";
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// A long answer is widgets only near the view, in the cards and in the wide table alike, and a
// further page leaves the rows already built as they are instead of building all of them again.
TEST_F(ReportSimplePageTest, RowsAreBuiltNearTheViewAndAFurtherPageKeepsThoseBuilt)
{
    // The two layouts use different row widgets, so each case names the one to count.
    const struct
    {
        const char* layout;
        QSize window;
        const char* rowName;
    } cases[] = {{"cards", QSize(700, 800), "report-simple-cell"},
                 {"wide table", QSize(1000, 800), "report-simple-row"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        nav.resize(c.window);
        ReportSimplePage* page = open();
        // One page of 2,000 rows out of 2,020, so that just 20 are left for the second page.
        held.answer(held.size() - 1, HeldReportSender::page(2000, 1, 2, 2020));
        NavHarness::settle();
        const auto built = [&] {
            // A QPointer turns null when its widget is deleted, so rows torn down and built again
            // are noticed even if the new ones look the same.
            QList<QPointer<QWidget>> out;
            for (QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(c.rowName)))
                out << QPointer<QWidget>(w);
            return out;
        };
        const QList<QPointer<QWidget>> first = built();
        ASSERT_FALSE(first.isEmpty());
        // A loose upper limit: it fails if the whole answer is built, but does not depend on exact
        // row heights.
        EXPECT_LE(first.size(), 400) << "2,000 rows, a few screens of them built";

        auto more = page->loadMore();
        // Rows 2,001 to 2,020, far below a view that is still at the top.
        held.answer(held.size() - 1, HeldReportSender::page(20, 2, 2, 2020, 2001));
        EXPECT_EQ(awaitTask(std::move(more)), LoadMoreResult::success);
        NavHarness::settle();
        ASSERT_EQ(page->rows().size(), 2020);
        for (const QPointer<QWidget>& w : first)
            EXPECT_FALSE(w.isNull()) << "a row built before the page stays";
        // Counted again after the page has settled, so rows built during later frames are
        // included.
        EXPECT_LE(built().size(), first.size() + 20) << "the page far below the view builds at most its own rows";
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// The columns take their widths from the rows shown first: a long text there widens its column,
// the same text far down a long answer wraps inside the width those rows gave.
TEST_F(ReportSimplePageTest, TheColumnsAreMeasuredOnTheFirstRowsNotTheWholeAnswer)
{
    // Opens a page, answers it with 3,000 rows and returns the widths of its column heads; -1
    // leaves the rows plain. The page is popped before returning, so calls can follow one another.
    const auto widths = [this](int longAt) {
        ReportSimplePage* page = open();
        Json data = HeldReportSender::page(3000, 1, 1, 3000);
        if (longAt >= 0) {
            const JsonList rows = data.mapValue().value(u"PageData"_s).mapValue().value(u"DataArr"_s).listValue();
            JsonMap row = rows.at(longAt).mapValue();
            row.insert(u"CAPTION"_s, u"一段很长的类型说明"_s);
        }
        held.answer(held.size() - 1, data);
        NavHarness::settle();
        QList<int> out;
        for (QLabel* head : page->findChildren<QLabel*>(u"report-simple-head"_s))
            out << head->width();
        AppNavigator::pop(page);
        NavHarness::settle();
        return out;
    };
    // Column heads exist only in the wide table.
    nav.resize(QSize(1000, 800));
    // The widths to compare with, from rows without a long text.
    const QList<int> plain = widths(-1);
    ASSERT_EQ(plain.size(), 6);
    const QList<int> longFirst = widths(3);
    ASSERT_EQ(longFirst.size(), 6);
    // Index 2 is the type column, which shows CAPTION.
    EXPECT_GT(longFirst.at(2), plain.at(2)) << "a long type among the first rows widens its column";
    // All six widths are compared, so a change in another column would fail too.
    EXPECT_EQ(widths(2500), plain) << "the same text far below leaves the columns as they were";
}

// No title at all gives an empty text, but a title that is empty gives the general one. Known keys
// are translated, and any other text, such as 日报, is shown as it stands.
TEST(ReportSimplePageTitle, KeysGiveTheirTitles)
{
    LanguageScope language(S::Kind::En);
    const struct
    {
        std::optional<QString> title;
        QString shown;
    } cases[] = {{std::nullopt, QString()},
                 {QString(), u"General report"_s},
                 {u"__report_bill_day_sale_title__"_s, u"Daily sales"_s},
                 {u"__report_bill_shop_expense_title__"_s, u"Shop expense"_s},
                 {u"__report_bill_vip_recharge_title__"_s, u"Member recharge"_s},
                 {u"__report_bill_vip_sale_title__"_s, u"Member sales"_s},
                 {u"日报"_s, u"日报"_s}};
    // value_or() only names the case in a failure message, since a missing title has no text to
    // print.
    for (const auto& c : cases)
        EXPECT_EQ(ReportSimplePage::titleFor(c.title), c.shown) << c.title.value_or(u"(null)"_s).toStdString();
}

// The currency sign, half or full width, the thousands comma and outer spaces are dropped before
// reading the number, so ¥1,234.50 is spoken as 1234.5. A text that is no number, such as 二十元, is
// spoken unchanged.
TEST(ReportSimplePageSpeech, AmountsAreSpokenAsMoneyWhenTheyAreNumbers)
{
    LanguageScope language(S::Kind::En);
    const struct
    {
        QString caption2;
        QString spoken;
    } cases[] = {{u"¥1,234.50"_s, A11yFormat::money(Json(1234.5), L10n::current())},
                 {u" ￥12 "_s, A11yFormat::money(Json(12.0), L10n::current())},
                 {u"二十元"_s, u"二十元"_s}};
    for (const auto& c : cases) {
        // Only three fields are set. The operator is missing, yet its label still follows the
        // amount, which the second check uses to mark where the amount ends.
        ReportModel row(JsonMap{{u"RN"_s, qint64(3)}, {u"CAPTION2"_s, c.caption2}, {u"DATESTR"_s, u"x"_s}});
        const QString text = ReportSimplePage::rowSemantic(row);
        EXPECT_TRUE(text.startsWith(u"Record Row 3, x"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u", amount "_s + c.spoken + u", operator "_s)) << text.toStdString();
    }
}

TEST(ReportSumHeaderView, ShowsNothingWithoutAnAnswer)
{
    // An owner that yields no rows, so whatever the header shows must come from the answer's own
    // data.
    struct NoOwner : ReportTabOwner
    {
        ReportQuery queryFor(ReportTab&) override { return ReportQuery::preset(0); }
        ReportRequest requestFor(ReportTab&, const ReportQuery&) override { return {}; }
        QList<ReportRow> parseRows(ReportTab&, const JsonMap&) override { return {}; }
        bool paged() const override { return true; }
    } owner;
    ReportTab tab(0, &owner);
    ReportSumHeader header(&tab);
    // Before any load the header is built without data and both texts are empty.
    EXPECT_EQ(header.sumText(), QString());
    EXPECT_EQ(header.label(), QString());

    // The sender has to exist before refresh() so that it receives the request; creating the tab
    // and its header sends nothing it would miss.
    HeldReportSender held;
    auto load = tab.refresh();
    JsonMap data = J::map(HeldReportSender::page(1, 1, 1, 1));
    data.insert(u"SumText"_s, u"合计 3"_s);
    held.answer(0, Json(data));
    EXPECT_TRUE(awaitTask(std::move(load)));
    // The header follows the tab by itself: the test never tells it that the answer came.
    EXPECT_EQ(header.sumText(), u"合计 3"_s);
    // One record is named although parseRows() returned none, as the count comes from the page
    // envelope.
    EXPECT_EQ(header.label(), u"记录数:1条 页大小:20 1/1页 "_s);
    EXPECT_EQ(header.findChild<QLabel*>(u"report-sum-text"_s)->text(), u"合计 3"_s);
}

} // namespace
