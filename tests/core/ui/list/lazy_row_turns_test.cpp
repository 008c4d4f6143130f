// What a long list builds and lets go in each turn of the event loop after a jump: the jump builds
// the rows the view shows and no others, the margin follows in small pieces next to them, and the
// rows left far away go in turns of their own, never the one holding the focus.

#include "core/ui/list/lazy_row_block.h"
#include "core/ui/list/lazy_row_probe.h"
#include "core/ui/nav/frame_scheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kTurnRows = 20'000;
constexpr int kTurnSpacing = 2;
// What one turn after a jump may build and let go: a row of goods or a member under the sheet costs
// about a fifth of a frame, and ten of them in a turn was a frame missed.
constexpr std::size_t kMostBuiltATurn = 5;
constexpr std::size_t kMostDroppedATurn = 20;

class LazyRowTurns
{
public:
    // Indices of the rows built and dropped since the log was last cleared (before the window: its
    // rows still report as it goes).
    std::vector<int> built;
    std::vector<int> dropped;
    QWidget window;
    QScrollArea* area = nullptr;
    LazyRowBlock* block = nullptr;

    explicit LazyRowTurns(std::function<int(int)> heightOf)
    {
        window.resize(400, 600);
        auto* before = new QLabel(&window);
        before->setFocusPolicy(Qt::StrongFocus);
        block = new LazyRowBlock(
            0, kTurnRows,
            [this, heightOf](int i) {
                built.push_back(i);
                auto* row = new QLabel(QString::number(i));
                row->setFixedHeight(heightOf(i));
                row->setFocusPolicy(Qt::StrongFocus);
                QObject::connect(row, &QObject::destroyed, [this, i] { dropped.push_back(i); });
                return row;
            },
            kTurnSpacing);
        area = LazyRowProbe::areaAround(window, block);
        window.show();
        for (int i = 0; i < 4; ++i)
            FrameScheduler::settle();
    }

    QScrollBar* bar() const { return area->verticalScrollBar(); }

    // One turn of the event loop, the deletions it asked for included.
    void turn()
    {
        FrameScheduler::instance().runFrame();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void clearLog()
    {
        built.clear();
        dropped.clear();
    }

    int alive() const { return int(block->builtRows().size()); }

    std::vector<std::pair<int, QRect>> shownRows() const { return LazyRowProbe::shownRows(*block, *area, window); }

    // The built rows' indices in the order the window's focus chain meets them.
    std::vector<int> chainOrder() const { return LazyRowProbe::chainOrder(window, block->builtRows()); }
};

// Rows of one height, or a first stretch unlike the rows the jump lands on, so the estimate the
// view is first laid out with is wrong by far in either direction.
struct JumpCase
{
    const char* name;
    int firstHeight; // rows before kTurnRows / 2
    int laterHeight;
    double at;
};

class LazyRowJumpTurn : public ::testing::TestWithParam<JumpCase>
{};

TEST_P(LazyRowJumpTurn, TheJumpBuildsTheRowsInViewAndNoOthers)
{
    const JumpCase c = GetParam();
    LazyRowTurns list([c](int i) { return i < kTurnRows / 2 ? c.firstHeight : c.laterHeight; });
    list.clearLog();
    list.bar()->setValue(int(list.bar()->maximum() * c.at));
    const std::vector<int> byJump = list.built;
    ASSERT_FALSE(byJump.empty());
    // The turn paints: the rows are laid out where the view shows them.
    list.turn();
    const auto shown = list.shownRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.front().second.top(), 0) << "a gap above the rows in view";
    if (shown.back().first < kTurnRows - 1) {
        EXPECT_GE(shown.back().second.bottom() + 1, list.area->viewport()->height()) << "a gap below the rows in view";
    }
    std::set<int> inView;
    for (const auto& [index, place] : shown)
        inView.insert(index);
    for (const int index : byJump)
        EXPECT_TRUE(inView.count(index)) << "row " << index << " built by the jump is not in view";
    EXPECT_EQ(byJump.size(), std::set<int>(byJump.begin(), byJump.end()).size()) << "a row built twice";
}

INSTANTIATE_TEST_SUITE_P(Heights, LazyRowJumpTurn,
                         ::testing::Values(JumpCase{"EvenToTheMiddle", 40, 40, 0.5},
                                           JumpCase{"EvenIntoARun", 40, 40, 0.7137},
                                           JumpCase{"TallerThanEstimated", 28, 100, 0.8},
                                           JumpCase{"ShorterThanEstimated", 100, 28, 0.8},
                                           JumpCase{"ShorterThanEstimatedToTheEnd", 100, 28, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// After the jump: a few rows a turn, each piece next to those built already, Tab in list order in
// every turn, and the rows left behind let go in turns that build nothing, a few runs at a time,
// until what is held is the view and its margin.
TEST(LazyRowMarginTurns, TheMarginComesInPiecesNextToTheViewAndTheRowsLeftBehindGoLater)
{
    LazyRowTurns list([](int i) { return 30 + (i % 5) * 6; });
    const std::vector<int> beforeJump = list.built;
    ASSERT_FALSE(beforeJump.empty());
    list.clearLog();
    list.bar()->setValue(list.bar()->maximum() / 2);
    std::set<int> near(list.built.begin(), list.built.end());
    int firstShown = -1;

    int turns = 0;
    int quiet = 0;
    bool released = false;
    while (quiet < 3 && turns < 300) {
        list.clearLog();
        list.turn();
        ++turns;
        if (turns == 1 && !list.shownRows().empty())
            firstShown = list.shownRows().front().first;
        const std::string when = "in turn " + std::to_string(turns);
        EXPECT_LE(list.built.size(), kMostBuiltATurn) << "too much built " << when;
        EXPECT_LE(list.dropped.size(), kMostDroppedATurn) << "too much let go " << when;
        if (!list.built.empty()) {
            EXPECT_TRUE(list.dropped.empty()) << "rows built and let go " << when;
        }
        released = released || !list.dropped.empty();
        near.insert(list.built.begin(), list.built.end());
        // Nearest first: the rows built since the jump are one stretch around the view.
        EXPECT_EQ(*near.rbegin() - *near.begin() + 1, int(near.size())) << "a hole in the rows built " << when;
        const std::vector<int> order = list.chainOrder();
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "Tab leaves list order " << when;
        quiet = list.built.empty() && list.dropped.empty() ? quiet + 1 : 0;
    }
    EXPECT_LT(turns, 300) << "the rows never settled";
    EXPECT_TRUE(released) << "the rows left far behind were kept";
    ASSERT_FALSE(list.shownRows().empty());
    EXPECT_EQ(list.shownRows().front().first, firstShown) << "the view moved while the margin came";

    const QList<QWidget*> rows = list.block->builtRows();
    for (QWidget* row : rows) {
        const int index = static_cast<QLabel*>(row)->text().toInt();
        EXPECT_TRUE(near.count(index)) << "row " << index << " from before the jump is still held";
    }
    // The view and a margin each side, with a piece of rounding at each end.
    const int rowsInView = int(list.shownRows().size());
    EXPECT_GE(rows.size(), rowsInView + LazyRowBlock::kMarginRows) << "the margin was not built";
    EXPECT_LE(rows.size(), rowsInView + 2 * LazyRowBlock::kMarginRows + 2 * LazyRowBlock::kRunRows);
}

// Scrolled a page a turn without rest, the block holds a bounded number of rows however far it
// goes, and the row with the keyboard focus is never among those let go.
TEST(LazyRowMarginTurns, AScrollThatNeverRestsHoldsABoundedNumberOfRows)
{
    LazyRowTurns list([](int) { return 40; });
    QList<QWidget*> rows = list.block->builtRows();
    ASSERT_FALSE(rows.isEmpty());
    QPointer<QWidget> focused(rows.at(2));
    focused->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), focused.data());
    const int rowsInView = list.area->viewport()->height() / 40 + 1;
    const int bound = rowsInView + 4 * LazyRowBlock::kMarginRows + 4 * LazyRowBlock::kRunRows;
    int most = 0;
    for (int step = 0; step < 300; ++step) {
        list.bar()->setValue(list.bar()->value() + list.bar()->pageStep());
        list.turn();
        most = std::max(most, list.alive());
    }
    EXPECT_LE(most, bound) << "rows passed were held";
    ASSERT_FALSE(focused.isNull()) << "the row with the keyboard focus was let go";
    EXPECT_EQ(QApplication::focusWidget(), focused.data());
    EXPECT_TRUE(list.block->builtRows().contains(focused.data()));
}

} // namespace
