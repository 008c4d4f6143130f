// The report table over a tab's rows: it writes only the rows near its view, a further page adds
// rows without writing those it has again, another answer starts it over, and 100,000 rows keep a
// scroll range that reaches the last one.

#include "core/report/report_rows_grid.h"

#include "core/report/report_tab.h"
#include "held_report_sender.h"
#include "loopback_fixture.h"

#include <QAccessible>
#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Supplies the tab with a fixed query and request, and turns the answers of the held sender into
// rows.
class GridOwner : public ReportTabOwner
{
public:
    ReportQuery queryFor(ReportTab& tab) override
    {
        return ReportQuery::fromMicros(tab.index(), 0, 0, u"''"_s, 0, JsonMap());
    }
    ReportRequest requestFor(ReportTab&, const ReportQuery&) override { return {u"21002071101_v2"_s, JsonMap()}; }
    // Rows are read from PageData.DataArr, each wrapped in its own shared model.
    QList<ReportRow> parseRows(ReportTab&, const JsonMap& data) override
    {
        QList<ReportRow> rows;
        for (const JsonMap& m : J::mapList(J::map(data.value(u"PageData"_s)).value(u"DataArr"_s)))
            rows << std::make_shared<JsonModel>(m);
        return rows;
    }
    // The tab must be paged for loadMore to ask for a second page.
    bool paged() const override { return true; }
};

class ReportRowsGridTest : public LoopbackTest
{
protected:
    // A grid of two columns whose cells count how often each row was written.
    std::unique_ptr<ReportRowsGrid> makeGrid()
    {
        auto grid = std::make_unique<ReportRowsGrid>(&tab, QList<Qt::Alignment>{Qt::AlignLeft, Qt::AlignRight},
                                                     [this](const JsonMap& row) {
                                                         const QString caption = J::str(row.value(u"CAPTION"_s));
                                                         // Captions such as "row 7" differ from row to row,
                                                         // so a count above one means that row was written
                                                         // again.
                                                         ++written[caption];
                                                         return QStringList{caption, J::str(row.value(u"RN"_s))};
                                                     });
        // At 30 pixels a row and a height of 300, fewer than a dozen rows fit in view, which the
        // limits in the tests rely on.
        grid->verticalHeader()->setDefaultSectionSize(30);
        grid->resize(400, 300);
        EXPECT_EQ(grid->rowCount(), 0) << "no rows before it is told to take them";
        // The grid takes the tab's rows only here, so load() has to come before makeGrid() when a
        // test expects rows at once.
        grid->syncRows();
        return grid;
    }

    // Answers the newest request, so it can be called whatever number of requests came before it.
    void load(int rows, qint64 pageNumber, qint64 total)
    {
        tab.loadData();
        held.answer(held.size() - 1, HeldReportSender::page(rows, 1, pageNumber, total));
    }

    int writtenMoreThanOnce() const
    {
        int n = 0;
        for (int count : written)
            n += count > 1 ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the tab goes before the owner it points to.
    HeldReportSender held;
    GridOwner owner;
    ReportTab tab{0, &owner};
    QHash<QString, int> written;
};

TEST_F(ReportRowsGridTest, AFurtherPageAddsRowsAndWritesNoneOfThoseItHasAgain)
{
    // The first 20 of 60 records, on page 1 of 3.
    load(20, 3, 60);
    auto grid = makeGrid();
    grid->show();
    FrameScheduler::settle();
    ASSERT_EQ(grid->rowCount(), 20);
    EXPECT_EQ(grid->item(0, 0)->text(), u"row 1"_s);
    EXPECT_EQ(grid->item(0, 1)->text(), u"1"_s);
    // The pointer is kept to show later that the cell is the same object, not an equal text in a
    // new item.
    QTableWidgetItem* firstItem = grid->item(0, 0);
    const int before = grid->writtenRows();
    // liveRows() gives the first and last row inclusive. The view is at the top, so the count is
    // the last index plus one.
    EXPECT_EQ(before, grid->liveRows().second + 1) << "the rows in view and a screen below, each once";

    auto more = tab.loadMore();
    // Request 1 is the further page; its rows are numbered from 21, so they end at "row 40".
    held.answer(1, HeldReportSender::page(20, 2, 3, 60, 21));
    FrameScheduler::settle();
    ASSERT_EQ(grid->rowCount(), 40);
    EXPECT_EQ(grid->item(0, 0), firstItem) << "the rows it had stay as they were";
    EXPECT_EQ(writtenMoreThanOnce(), 0);
    // Row 39 begins about 39 × 30 = 1,170 pixels down, far beyond a view 300 high and the screen
    // below it.
    EXPECT_EQ(grid->item(39, 0), nullptr) << "a row far below the view is not written";
    // Fewer than the 20 rows that arrived were written.
    EXPECT_LT(grid->writtenRows() - before, 20);

    // Scrolled to the end, the new page's last rows are written, once each.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    ASSERT_NE(grid->item(39, 0), nullptr);
    EXPECT_EQ(grid->item(39, 0)->text(), u"row 40"_s);
    EXPECT_EQ(writtenMoreThanOnce(), 0);
}

// This grid is never shown, so it has no view to go by and holds rows 0 to kHiddenRows - 1.
TEST_F(ReportRowsGridTest, AnotherAnswerStartsOverAndAGridNotShownHoldsItsFirstRows)
{
    load(300, 1, 300);
    auto grid = makeGrid();
    EXPECT_EQ(grid->rowCount(), 300);
    EXPECT_EQ(grid->liveRows(), std::pair(0, ReportRowsGrid::kHiddenRows - 1));
    EXPECT_EQ(grid->item(ReportRowsGrid::kHiddenRows, 0), nullptr);

    // A request on its way changes no row.
    tab.loadData();
    // The count is taken after the request is sent and compared once pending frames have run,
    // before any answer.
    const int before = grid->writtenRows();
    FrameScheduler::settle();
    EXPECT_EQ(grid->writtenRows(), before);
    // Five rows numbered from 101 share no caption with the first 300, so old texts left in place
    // would show.
    held.answer(held.size() - 1, HeldReportSender::page(5, 1, 1, 5, 101));
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->item(0, 0)->text(), u"row 101"_s);
    EXPECT_EQ(grid->item(4, 0)->text(), u"row 105"_s);
}

// At 30 pixels each the rows add up to 3,000,000 pixels of scroll range.
TEST_F(ReportRowsGridTest, AHundredThousandRowsScrollToTheLastAndWriteAFewScreens)
{
    constexpr int kRows = 100'000;
    load(kRows, 1, kRows);
    auto grid = makeGrid();
    grid->show();
    FrameScheduler::settle();
    ASSERT_EQ(grid->rowCount(), kRows);
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    bar->setValue(bar->maximum() / 2);
    // Half the range should put a row near 50,000 at the top; 100 rows either way leave room for
    // the height of the view.
    const int middle = grid->rowAt(0);
    EXPECT_GT(middle, kRows / 2 - 100);
    EXPECT_LT(middle, kRows / 2 + 100);
    ASSERT_NE(grid->item(middle, 0), nullptr);
    // Captions count from 1 and rows from 0.
    EXPECT_EQ(grid->item(middle, 0)->text(), u"row %1"_s.arg(middle + 1));

    bar->setValue(bar->maximum());
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), kRows - 1) << "the last row is in view";
    ASSERT_NE(grid->item(kRows - 1, 0), nullptr);
    EXPECT_EQ(grid->item(kRows - 1, 0)->text(), u"row 100000"_s);
    const auto [first, last] = grid->liveRows();
    // About ten rows fill the view, so 40 is roughly four screens.
    EXPECT_LE(last - first + 1, 40) << "the rows near the view alone hold texts";
    // Three stops, at the top, the middle and the end, each write a few screens at most.
    EXPECT_LT(grid->writtenRows(), 200);
}

} // namespace

// A blank cell of a report's rows is named for a screen reader; a written one by its text.
TEST_F(ReportRowsGridTest, ABlankCellIsNamedForAScreenReader)
{
    load(3, 1, 3);
    // In a window of its own, as on a page: a window is named after its page.
    QWidget window;
    window.resize(400, 300);
    ReportRowsGrid grid(
        &tab, QList<Qt::Alignment>{Qt::AlignLeft, Qt::AlignRight},
        [](const JsonMap& row) {
            // The second column is empty in every row, so cell (0, 1) is blank while (0, 0) has a
            // caption.
            return QStringList{J::str(row.value(u"CAPTION"_s)), QString()};
        },
        &window);
    grid.verticalHeader()->setDefaultSectionSize(30);
    grid.resize(400, 300);
    grid.syncRows();
    window.show();
    FrameScheduler::settle();
    ASSERT_GT(grid.rowCount(), 0);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->tableInterface(), nullptr);
    QAccessibleInterface* written = a->tableInterface()->cellAt(0, 0);
    QAccessibleInterface* blank = a->tableInterface()->cellAt(0, 1);
    ASSERT_NE(written, nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_FALSE(written->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(written->text(QAccessible::Name), grid.item(0, 0)->text());
    // The cell's text is empty, so its spoken name has to come from the grid itself.
    EXPECT_EQ(blank->text(QAccessible::Name), u"空白"_s);
}
