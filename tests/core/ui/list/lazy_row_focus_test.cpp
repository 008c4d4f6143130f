// Tab walks a long list's rows in list order, whichever of their runs was built first.

#include "core/ui/list/lazy_row_block.h"
#include "core/ui/list/lazy_row_probe.h"
#include "core/ui/nav/frame_scheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A frame's work can post events and an event can ask for another frame, so the two alternate a
// few times.
void settleTurns()
{
    for (int i = 0; i < 4; ++i) {
        FrameScheduler::settle();
        QCoreApplication::processEvents();
    }
}

struct FocusCase
{
    const char* name;
    // Where the bar goes, as shares of its range, one after the other.
    std::vector<double> stops;
};

class LazyRowFocusOrder : public ::testing::TestWithParam<FocusCase>
{};

using LazyRowProbe::chainOrder;

TEST_P(LazyRowFocusOrder, TheFocusChainFollowsTheListWhateverWasBuiltFirst)
{
    QWidget window;
    window.resize(400, 300);
    auto* before = new QLabel(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 20, 400, 260);
    area->setWidgetResizable(true);
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    // 400 rows of 40 px make 16000 over a view of 260, so with the list at that height a stop of
    // 0.5 lands near 7870, in row 196, far from the rows built at the top.
    auto* block = new LazyRowBlock(
        0, 400,
        [](int i) {
            auto* row = new QLabel(QString::number(i));
            row->setFixedHeight(40);
            row->setFocusPolicy(Qt::StrongFocus);
            return row;
        },
        0);
    box->addWidget(block);
    area->setWidget(column);
    auto* after = new QLabel(&window);
    after->setFocusPolicy(Qt::StrongFocus);
    window.show();
    settleTurns();
    for (const double stop : GetParam().stops) {
        // The maximum is read again at each stop, since building rows can change the height of the
        // list.
        area->verticalScrollBar()->setValue(int(area->verticalScrollBar()->maximum() * stop));
        settleTurns();
    }
    const QList<QWidget*> rows = block->builtRows();
    ASSERT_GT(rows.size(), LazyRowBlock::kRunRows) << "more than one run is built";
    const std::vector<int> order = chainOrder(window, rows);
    // A row missing from the chain would leave the rest sorted, so the count is checked first.
    ASSERT_EQ(order.size(), std::size_t(rows.size()));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()))
        << "first out of order at " << (std::is_sorted_until(order.begin(), order.end()) - order.begin());
    // The rows stand between what comes before the list and what comes after it.
    QWidget* w = before;
    // The focus chain is a ring; reaching the window again means no row follows the first label.
    while (w != &window && !rows.contains(w))
        w = w->nextInFocusChain();
    ASSERT_NE(w, &window);
    for (QWidget* next = after; next != &window; next = next->nextInFocusChain())
        EXPECT_FALSE(rows.contains(next)) << "a row stands after the widget that follows the list";
}

TEST(LazyRowFocusExtend, RowsJoiningAShortRunComeBeforeWhatFollowsTheList)
{
    QWidget window;
    window.resize(400, 600);
    auto* column = new QVBoxLayout(&window);
    // Five rows of 20 px in a window 600 high: all fit, and so do the eight after extend(3), so
    // every row is expected to be built.
    auto* block = new LazyRowBlock(
        0, 5,
        [](int i) {
            auto* row = new QLabel(QString::number(i));
            row->setFixedHeight(20);
            row->setFocusPolicy(Qt::StrongFocus);
            return row;
        },
        0);
    column->addWidget(block);
    window.show();
    settleTurns();
    // Made after the first rows, as a page's bar under its list is.
    auto* after = new QLabel(&window);
    after->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(after);
    // Qt puts a new widget at the end of the focus chain, so rows 5 to 7, made after the label,
    // would come behind it unless the block moves them.
    block->extend(3);
    settleTurns();
    const QList<QWidget*> rows = block->builtRows();
    ASSERT_EQ(rows.size(), 8);
    const std::vector<int> order = chainOrder(window, rows);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(rows.last()->nextInFocusChain(), after);
}

// The cases reach the rows in an order unlike the list's: the middle first and then a little
// higher each time, the middle and then straight to the top, or down and then back up past the
// first stop.
INSTANTIATE_TEST_SUITE_P(Scrolls, LazyRowFocusOrder,
                         ::testing::Values(FocusCase{"UpFromTheMiddle", {0.5, 0.45, 0.4}},
                                           FocusCase{"BackToTheTop", {0.5, 0.0}},
                                           FocusCase{"DownThenUp", {0.2, 0.3, 0.25, 0.15}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
