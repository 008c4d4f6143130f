// A table cell of a server's megabytes: the cell holds what it can show, so building, measuring
// and painting the rows cost no long frame.

#include "core/model/json_model.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/text/shown_text.h"
#include "support/thread_cpu_clock.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <tuple>

using namespace Qt::StringLiterals;

TEST(PagedTableText, ATenMegabyteCellIsCutBeforeItIsMeasured)
{
    using Row = DynamicModel;
    using Result = PageResult<Row>;
    // Each repeat is 3 UTF-16 units and 7 UTF-8 bytes, so 1,572,864 repeats give about 4.7 million
    // units and 11 million bytes.
    const QString huge = QString(u"备注 "_s).repeated(1536 * 1024); // 10 MB as UTF-8
    PagedListController<Row> controller([](int) -> QCoro::Task<Result> { co_return Result(); });
    QWidget window;
    window.resize(640, 400);
    auto* column = new QVBoxLayout(&window);
    // The row callback captures the text by reference, so `huge` has to be declared before the
    // table and outlive it.
    PagedDataTable table(&controller, {{u"Remark"_s, 200}, {u"Name"_s}}, [&huge](int) {
        return QStringList{huge, u"会员"_s};
    });
    column->addWidget(&table);
    window.show();
    FrameScheduler::settle();
    // Started only after the empty window has settled, so the cost of first showing it stays out
    // of the budget.
    const ThreadCpuClock cpu;
    // Rows are put in directly and announced with `notify()`; the fetch coroutine only ever yields
    // an empty page.
    controller.items = {Row(JsonMap{}), Row(JsonMap{})};
    controller.notify();
    FrameScheduler::settle();
    // `repaint()` paints at once instead of queuing an update, so painting falls inside the
    // measured time.
    window.repaint();
    EXPECT_LE(cpu.elapsedMs(), 1000) << "ms";
    QTableWidget* grid = table.table();
    ASSERT_EQ(grid->rowCount(), 2);
    // The cell holds the kept characters plus one closing character; the next check chops that one
    // off and expects the rest to be an untouched prefix.
    EXPECT_EQ(grid->item(0, 0)->text().size(), ShownText::kMaxChars + 1);
    EXPECT_TRUE(huge.startsWith(grid->item(0, 0)->text().chopped(1)));
    EXPECT_EQ(grid->item(0, 1)->text(), u"会员"_s) << "a short text stays whole";
    controller.dispose();
}

// Inked pixel rows of a cell: how many lines of text it shows.
namespace {
// Returns the distance from the first to the last inked row, gaps between lines included: ink from
// y = 10 to y = 24 gives 15, and a blank cell gives 0.
int inkedHeight(const QImage& image, const QRect& cell)
{
    // The pixel near the corner stands for the background, so no text may reach it.
    const QRgb background = image.pixel(cell.left() + 2, cell.top() + 2);
    int top = -1, bottom = -1;
    // The scan stays inside the cell's edges so that a border or grid line does not count as ink.
    for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x)
            if (image.pixel(x, y) != background) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}
} // namespace

// A row made tall by a picture lets a long text wrap instead of cutting it; a row of one line
// still cuts it.
TEST(PagedTableText, ALongTextWrapsOnlyWhereTheRowHasRoom)
{
    using Row = DynamicModel;
    using Result = PageResult<Row>;
    const int line = QFontMetrics(QApplication::font()).height();
    // With a 16 pixel line, the 72 pixel row must show at least 24 inked rows, more than one line
    // can fill, while the 32 pixel row may show at most 19.
    for (const auto& [rowHeight, atLeast, atMost] :
         {std::tuple{72, int(1.5 * line), 72}, std::tuple{line + 16, 1, int(1.2 * line)}}) {
        PagedListController<Row> controller([](int) -> QCoro::Task<Result> { co_return Result(); });
        QWidget window;
        window.resize(640, 400);
        auto* column = new QVBoxLayout(&window);
        PagedDataTable table(&controller, {{u"Received at"_s, 140}, {u"Name"_s}}, [](int) {
            return QStringList{u"Received 2026-12-02 10:15:00"_s, u"x"_s};
        });
        QTableWidget* grid = table.table();
        grid->verticalHeader()->setMinimumSectionSize(rowHeight);
        grid->verticalHeader()->setDefaultSectionSize(rowHeight);
        column->addWidget(&table);
        window.show();
        controller.items = {Row(JsonMap{})};
        controller.notify();
        FrameScheduler::settle();
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        ASSERT_EQ(cell.height(), rowHeight);
        // `visualRect()` answers in viewport coordinates, so the viewport is grabbed, not the
        // whole table with its headers.
        const QImage image = grid->viewport()->grab().toImage();
        // Keeps the pixel scan from reading below the image.
        ASSERT_GE(image.height(), cell.bottom());
        const int inked = inkedHeight(image, cell);
        EXPECT_GE(inked, atLeast) << "row " << rowHeight;
        EXPECT_LE(inked, atMost) << "row " << rowHeight;
        controller.dispose();
    }
}
