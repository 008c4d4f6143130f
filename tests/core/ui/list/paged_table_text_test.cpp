// A table cell of a server's megabytes: the cell holds what it can show, so building, measuring
// and painting the rows cost no long frame.

#include "core/model/json_model.h"
#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/shown_text.h"
#include "support/thread_cpu_clock.h"

#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PagedTableText, ATenMegabyteCellIsCutBeforeItIsMeasured)
{
    using Row = DynamicModel;
    using Result = PageResult<Row>;
    const QString huge = QString(u"备注 "_s).repeated(1536 * 1024); // 10 MB as UTF-8
    PagedListController<Row> controller([](int) -> QCoro::Task<Result> { co_return Result(); });
    QWidget window;
    window.resize(640, 400);
    auto* column = new QVBoxLayout(&window);
    PagedDataTable table(&controller, {{u"Remark"_s, 200}, {u"Name"_s}}, [&huge](int) {
        return QStringList{huge, u"会员"_s};
    });
    column->addWidget(&table);
    window.show();
    FrameScheduler::settle();
    const ThreadCpuClock cpu;
    controller.items = {Row(JsonMap{}), Row(JsonMap{})};
    controller.notify();
    FrameScheduler::settle();
    window.repaint();
    EXPECT_LE(cpu.elapsedMs(), 1000) << "ms";
    QTableWidget* grid = table.table();
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text().size(), ShownText::kMaxChars + 1);
    EXPECT_TRUE(huge.startsWith(grid->item(0, 0)->text().chopped(1)));
    EXPECT_EQ(grid->item(0, 1)->text(), u"会员"_s) << "a short text stays whole";
    controller.dispose();
}
