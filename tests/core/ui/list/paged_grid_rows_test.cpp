// A paged list shown several items a row: rows counted from the items, a further page that
// starts in a half-filled row, a new column count, and the source's paging seen through it.

#include "core/ui/list/paged_grid_rows.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/frame_scheduler.h"
#include "support/await_task.h"
#include "support/held_page_server.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using Row = DynamicModel;
using Result = PageResult<Row>;

// Builds items numbered from first on, with the page's place in its envelope: rows(3, 3, 2, 2)
// holds items 3, 4 and 5 as page 2 of 2.
Result rows(int first, int count, qint64 pn, qint64 pages)
{
    Result r;
    for (int i = first; i < first + count; ++i)
        r.items.append(Row(JsonMap{{u"NAME"_s, Json(u"item %1"_s.arg(i))}}));
    r.pageData = PageData(JsonMap{{u"PN"_s, Json(pn)}, {u"PageNumber"_s, Json(pages)}});
    return r;
}

// Settling and event processing take turns, since either may leave work for the other.
void settleTurns()
{
    for (int i = 0; i < 3; ++i) {
        FrameScheduler::settle();
        QCoreApplication::processEvents();
    }
}

class PagedGridRowsTest : public ::testing::Test
{
protected:
    HeldPageServer<Row> server;
    PagedListController<Row> source{server.fetch(), [](std::exception_ptr) {}};
    PagedGridRows grid{&source};
    // Declared after the grid and the source so that it is destroyed before them, taking the view
    // and its rows along while what they refer to still exists.
    QWidget window;
    PagedListView* view = nullptr;

    void SetUp() override
    {
        window.resize(600, 800);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new PagedListView(&grid, [this](int row) {
            // The view asks by row, while the inner builder is called with an index into the
            // source's items.
            return grid.rowWidget(
                row,
                [this](int i) {
                    auto* label = new QLabel(source.items.at(i).str(u"NAME"_s));
                    label->setObjectName(u"cell"_s);
                    // One height for every cell, so that the cells of a row can share the top edge
                    // by which shownRows() groups them.
                    label->setFixedHeight(40);
                    return label;
                },
                0);
        });
        layout->addWidget(view);
        window.show();
    }
    // The items shown, row by row, each row's texts joined by "|".
    QStringList shownRows() const
    {
        // Keyed by the top edge in the window; the map is sorted, so the rows come out from top to
        // bottom.
        QMap<int, QStringList> byTop;
        for (QLabel* l : window.findChildren<QLabel*>(u"cell"_s))
            if (l->isVisibleTo(&window))
                byTop[l->mapTo(&window, QPoint()).y()].append(l->text());
        QStringList out;
        for (QStringList& texts : byTop) {
            // Skips the five characters of "item " and compares the numbers, so item 10 comes
            // after item 9 and the order in which the labels are found does not matter.
            std::sort(texts.begin(), texts.end(),
                      [](const QString& a, const QString& b) { return a.mid(5).toInt() < b.mid(5).toInt(); });
            out.append(texts.join(u'|'));
        }
        return out;
    }
};

} // namespace

TEST(PagedGridRowsCount, RowsAreTheItemsShareOfTheColumnsRoundedUp)
{
    HeldPageServer<Row> server;
    PagedListController<Row> source{server.fetch(), [](std::exception_ptr) {}};
    PagedGridRows grid(&source);
    struct Case
    {
        int items, columns, rows, lastRowCount;
    };
    // Seven items in two columns make four rows, the last with one item. No items make no rows,
    // and a column count of 0 counts as 1: five items, five rows.
    for (const Case c : {Case{0, 3, 0, 0}, Case{1, 3, 1, 1}, Case{3, 3, 1, 3}, Case{4, 3, 2, 1}, Case{7, 2, 4, 1},
                         Case{5, 1, 5, 1}, Case{5, 0, 5, 1}}) {
        source.items.clear();
        for (int i = 0; i < c.items; ++i)
            source.items.append(Row(JsonMap{}));
        grid.setColumns(c.columns);
        SCOPED_TRACE(testing::Message() << c.items << " items in " << c.columns << " columns");
        EXPECT_EQ(grid.itemCount(), c.rows);
        // With no rows there is no last one to ask about; the index would be -1.
        if (c.rows > 0) {
            EXPECT_EQ(grid.countIn(c.rows - 1), c.lastRowCount);
        }
    }
}

TEST_F(PagedGridRowsTest, AFurtherPageFillsTheHalfFilledRowFirst)
{
    grid.setColumns(2);
    auto load = grid.loadData();
    // Three items in two columns leave one place free in the second row, which item 3 of the next
    // page has to take.
    server.answerNext(rows(0, 3, 1, 2));
    awaitTask(std::move(load));
    settleTurns();
    EXPECT_EQ(shownRows(), (QStringList{u"item 0|item 1"_s, u"item 2"_s}));
    EXPECT_FALSE(grid.isLastPage());

    auto more = grid.loadMore();
    server.answerNext(rows(3, 3, 2, 2));
    awaitTask(std::move(more));
    settleTurns();
    EXPECT_EQ(server.requests.back()->page, 2);
    EXPECT_EQ(shownRows(), (QStringList{u"item 0|item 1"_s, u"item 2|item 3"_s, u"item 4|item 5"_s}));
    EXPECT_TRUE(grid.isLastPage());
}

TEST_F(PagedGridRowsTest, ANewColumnCountBuildsTheRowsAgain)
{
    grid.setColumns(3);
    auto load = grid.loadData();
    server.answerNext(rows(0, 5, 1, 1));
    awaitTask(std::move(load));
    settleTurns();
    EXPECT_EQ(shownRows(), (QStringList{u"item 0|item 1|item 2"_s, u"item 3|item 4"_s}));

    // No answer is released after this, so the five rows must come from the items already loaded.
    grid.setColumns(1);
    settleTurns();
    EXPECT_EQ(shownRows().size(), 5);
    EXPECT_EQ(shownRows().first(), u"item 0"_s);
}

TEST_F(PagedGridRowsTest, APullWaitsForTheSourcesAnswer)
{
    auto load = grid.loadData();
    server.answerNext(rows(0, 2, 1, 1));
    awaitTask(std::move(load));
    auto pull = grid.beginRefresh();
    settleTurns();
    EXPECT_EQ(server.requests.size(), 2u) << "the pull reloads the source";
    // The answer is still held, so the header must go on showing the refresh even though the event
    // loop has turned.
    EXPECT_EQ(source.refreshController()->header(), RefreshIndicator::processing);
    server.answerNext(rows(0, 1, 1, 1));
    awaitTask(std::move(pull));
    EXPECT_EQ(source.refreshController()->header(), RefreshIndicator::processed);
    // One item makes one row whatever the column count, so the test need not set one.
    EXPECT_EQ(grid.itemCount(), 1);
}
