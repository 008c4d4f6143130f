// Long answers in a paged list: only the rows near the view are widgets, the scroll range still
// holds every row, and neither the answer nor scrolling through it holds the event loop.

#include "core/ui/list/lazy_row_block.h"
#include "core/ui/list/lazy_row_probe.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/nav/frame_scheduler.h"
#include "support/await_task.h"
#include "support/held_page_server.h"
#include "support/thread_cpu_clock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Row = DynamicModel;
using Result = PageResult<Row>;

constexpr int kRows = 100'000;
constexpr int kRowHeight = 40;
// Rows in view (600 / 40), the margin either side and a run of rounding at each end.
constexpr int kMostBuilt = 15 + 4 * LazyRowBlock::kMarginRows + 4 * LazyRowBlock::kRunRows;

Result rows(int count)
{
    Result r;
    r.items.reserve(count);
    for (int i = 0; i < count; ++i)
        r.items.append(Row(JsonMap{{u"NAME"_s, Json(u"Row %1"_s.arg(i))}}));
    r.pageData = PageData(JsonMap{{u"PN"_s, Json(1)}, {u"PageNumber"_s, Json(1)}});
    return r;
}

void settleTurns()
{
    for (int i = 0; i < 3; ++i) {
        FrameScheduler::settle();
        QCoreApplication::processEvents();
    }
}

// A row as the lists build them: a label of a fixed height, or one whose height follows its width.
struct RowKind
{
    const char* name;
    bool wraps;
};

class LazyRowsTest : public ::testing::TestWithParam<RowKind>
{
protected:
    HeldPageServer<Row> server;
    PagedListController<Row> controller{server.fetch(), [](std::exception_ptr) {}};
    QWidget window;
    PagedListView* view = nullptr;
    int built = 0;

    void SetUp() override
    {
        window.resize(420, 600);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new PagedListView(&controller, [this](int i) { return makeRow(i); });
        layout->addWidget(view);
        window.show();
    }

    QWidget* makeRow(int i)
    {
        ++built;
        auto* row = new QLabel(controller.items[i].str(u"NAME"_s));
        row->setObjectName(u"row"_s);
        if (GetParam().wraps) {
            row->setWordWrap(true);
            row->setMinimumHeight(kRowHeight);
        } else {
            row->setFixedHeight(kRowHeight);
        }
        row->setFocusPolicy(Qt::StrongFocus);
        return row;
    }

    // The row widgets alive in the list.
    int alive() const { return int(window.findChildren<QLabel*>(u"row"_s).size()); }

    // The text of the row under the middle of the view.
    QString rowAtMiddle() const
    {
        QWidget* viewport = view->viewport();
        for (QWidget* w = viewport->childAt(viewport->width() / 2, viewport->height() / 2); w; w = w->parentWidget())
            if (auto* label = qobject_cast<QLabel*>(w); label && label->objectName() == u"row"_s)
                return label->text();
        return {};
    }

    void answer(int count)
    {
        auto load = controller.loadData();
        server.answerNext(rows(count));
        awaitTask(std::move(load));
        settleTurns();
    }
};

TEST_P(LazyRowsTest, AHundredThousandRowsAreAFewWidgetsAndCostNoLongFrame)
{
    const Result answer = rows(kRows);
    // Processor time per step: wall time swings with the machine's load, a step that builds rows
    // it should not costs processor time wherever it runs.
    double slowestStepMs = 0;
    ThreadCpuClock loading;
    auto load = controller.loadData();
    server.answerNext(answer);
    awaitTask(std::move(load));
    settleTurns();
    slowestStepMs = std::max(slowestStepMs, loading.elapsedMs());

    EXPECT_GT(built, 0);
    EXPECT_LE(built, kMostBuilt);
    EXPECT_EQ(rowAtMiddle(), u"Row 7"_s);
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_GE(bar->maximum(), kRows * kRowHeight - view->viewport()->height()) << "the range holds every row";

    // Straight to the middle and to the end, as a dragged scroll bar goes.
    for (const double at : {0.5, 1.0}) {
        const ThreadCpuClock jumping;
        bar->setValue(int(bar->maximum() * at));
        settleTurns();
        slowestStepMs = std::max(slowestStepMs, jumping.elapsedMs());
        const QString shown = rowAtMiddle();
        ASSERT_TRUE(shown.startsWith(u"Row "_s)) << "nothing under the view's middle at " << at;
        const int index = shown.mid(4).toInt();
        const int expected = (bar->value() + view->viewport()->height() / 2) / kRowHeight;
        EXPECT_NEAR(index, expected, 2) << "at " << at;
        EXPECT_LE(alive(), kMostBuilt) << "rows far from the view were kept at " << at;
    }
    // Built whole, such a list took over a minute; taking the hundred thousand answers in costs about
    // 0.1 s of processor time here, on a slower runner a few times that.
    EXPECT_LE(slowestStepMs, 500) << "a step took too long";
}

// The answer itself builds only what the first frame shows; the margin beyond comes a run a turn
// after it, and a screen and a half of rows built before the first frame were most of its wait.
TEST_P(LazyRowsTest, TheAnswerBuildsOnlyTheRowsInViewBeforeTheFirstFrame)
{
    int builtByAnswer = -1;
    // Connected after the view: runs once the view has taken the rows in, before any later turn.
    QObject::connect(&controller, &PagedListNotifier::changed, &window, [&] {
        if (builtByAnswer < 0 && controller.itemCount() > 0)
            builtByAnswer = built;
    });
    const Result answer = rows(kRows);
    auto load = controller.loadData();
    server.answerNext(answer);
    awaitTask(std::move(load));
    const int rowsInView = view->viewport()->height() / kRowHeight;
    ASSERT_GE(builtByAnswer, 0);
    EXPECT_GE(builtByAnswer, std::min(rowsInView, 2 * LazyRowBlock::kRunRows));
    EXPECT_LE(builtByAnswer, rowsInView + 2 * LazyRowBlock::kRunRows) << "rows beyond the view built before its frame";

    settleTurns();
    EXPECT_EQ(rowAtMiddle(), u"Row 7"_s);
    EXPECT_GT(built, builtByAnswer) << "the margin below the view is built in later turns";
    EXPECT_LE(built, rowsInView + LazyRowBlock::kMarginRows + 2 * LazyRowBlock::kRunRows);
}

TEST_P(LazyRowsTest, TheFocusedRowStaysWhileItsListScrollsAway)
{
    answer(2'000);
    auto* first = window.findChild<QLabel*>(u"row"_s);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->text(), u"Row 0"_s);
    first->setFocus();
    QPointer<QLabel> focused(first);

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    settleTurns();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(focused.isNull()) << "the row with the keyboard focus was dropped";
    EXPECT_EQ(QApplication::focusWidget(), focused.data());
    EXPECT_EQ(rowAtMiddle().left(4), u"Row "_s);
}

// A shorter answer drops the rows beyond it at once; a longer one adds only its new rows.
TEST_P(LazyRowsTest, AReloadReplacesTheRowsOfTheLongerAnswer)
{
    answer(kRows);
    answer(3);
    QStringList shown;
    for (QLabel* row : window.findChildren<QLabel*>(u"row"_s))
        if (row->isVisibleTo(&window))
            shown << row->text();
    EXPECT_EQ(shown, (QStringList{u"Row 0"_s, u"Row 1"_s, u"Row 2"_s}));
    EXPECT_LT(view->verticalScrollBar()->maximum(), view->viewport()->height());
}

// Page after page joins the one block of the list: a block a page made every pass over the blocks
// and every scroll step cost more with each page, so the last pages of a thousand took three times
// the first. A page far below the view builds none of its rows.
TEST_P(LazyRowsTest, FurtherPagesJoinOneBlockAndBuildNothingFarFromTheView)
{
    constexpr int kPages = 60;
    constexpr int kPageRows = 20;
    const auto page = [](int pn) {
        Result r;
        for (int i = 0; i < kPageRows; ++i)
            r.items.append(Row(JsonMap{{u"NAME"_s, Json(u"Row %1"_s.arg((pn - 1) * kPageRows + i))}}));
        r.pageData = PageData(JsonMap{{u"PN"_s, Json(pn)}, {u"PageNumber"_s, Json(kPages)}});
        return r;
    };
    auto load = controller.loadData();
    server.answerNext(page(1));
    awaitTask(std::move(load));
    settleTurns();
    // Past the first screens and their margin, so later pages land far below the view.
    for (int pn = 2; pn <= 30; ++pn) {
        auto more = controller.loadMore();
        server.answerNext(page(pn));
        awaitTask(std::move(more));
    }
    settleTurns();
    const int before = built;
    for (int pn = 31; pn <= kPages; ++pn) {
        auto more = controller.loadMore();
        server.answerNext(page(pn));
        awaitTask(std::move(more));
        settleTurns();
    }
    ASSERT_EQ(controller.items.size(), kPages * kPageRows);
    EXPECT_EQ(view->findChildren<LazyRowBlock*>().size(), 1) << "one block holds every page";
    EXPECT_EQ(built, before) << "pages far below the view built rows";
    EXPECT_EQ(rowAtMiddle(), u"Row 7"_s);
    QScrollBar* bar = view->verticalScrollBar();
    EXPECT_GE(bar->maximum(), kPages * kPageRows * kRowHeight - view->viewport()->height());
    bar->setValue(bar->maximum());
    settleTurns();
    EXPECT_EQ(rowAtMiddle().left(4), u"Row "_s) << "the last page's rows are built once in view";
}

// Rows of uneven heights: each run built after a jump stands where the runs above it end, those
// let go keeping their measured heights and the rest at the estimate, so the built rows meet edge
// to edge and the block is as tall as those heights add up to.
TEST(LazyRowBlockPlacement, RunsBuiltAnywhereMeetEdgeToEdge)
{
    constexpr int kCount = 20'000;
    constexpr int kSpacing = 2;
    const auto heightOf = [](int i) { return 24 + (i % 7) * 9; };
    QWidget window;
    window.resize(400, 600);
    auto* area = new QScrollArea(&window);
    area->setGeometry(window.rect());
    area->setWidgetResizable(true);
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    auto* block = new LazyRowBlock(
        0, kCount,
        [&](int i) {
            auto* row = new QLabel(QString::number(i));
            row->setFixedHeight(heightOf(i));
            return row;
        },
        kSpacing);
    box->addWidget(block);
    box->addStretch(1);
    area->setWidget(column);
    window.show();
    settleTurns();

    QScrollBar* bar = area->verticalScrollBar();
    for (const double at : {0.5, 0.25, 0.75, 1.0, 0.5, 0.0}) {
        bar->setValue(int(bar->maximum() * at));
        settleTurns();
        const QList<QWidget*> rows = block->builtRows();
        ASSERT_FALSE(rows.isEmpty()) << "at " << at;
        // In block coordinates, ordered by index; a run is ten rows one after another.
        QList<std::pair<int, QRect>> placed;
        for (QWidget* row : rows)
            placed.append(
                {static_cast<QLabel*>(row)->text().toInt(), QRect(row->mapTo(block, QPoint(0, 0)), row->size())});
        std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 1; i < placed.size(); ++i) {
            const auto& [before, above] = placed.at(i - 1);
            const auto& [index, rect] = placed.at(i);
            if (index != before + 1)
                continue;
            EXPECT_EQ(rect.top(), above.bottom() + 1 + kSpacing) << "row " << index << " at " << at;
        }
    }
    // Back at the top every row above the view is measured: the first rows start at 0.
    int y = 0;
    for (QWidget* row : block->builtRows()) {
        const int index = static_cast<QLabel*>(row)->text().toInt();
        if (index > 5)
            break;
        EXPECT_EQ(row->mapTo(block, QPoint(0, 0)).y(), y) << "row " << index;
        y += heightOf(index) + kSpacing;
    }
    EXPECT_GE(block->height(), kCount * (24 + kSpacing)) << "the block holds every row";
}

// A jump far into rows of uneven heights: the runs built where it lands change the height the rows
// above them stand in with, which moved those runs out of the view, so the list showed nothing for
// several turns. From the first turn on the view is covered by built rows, and the row the jump
// landed on stays where it was put while the estimate settles.
class LazyRowBlockJump : public ::testing::TestWithParam<double>
{
protected:
    static constexpr int kCount = 100'000;
    static constexpr int kSpacing = 2;
    // Three heights in long stretches, as a list of goods with and without pictures: the rows built
    // first are all short, those a jump lands on are not.
    static int heightOf(int i)
    {
        constexpr int kHeights[] = {28, 64, 100};
        return kHeights[(i / 700) % 3];
    }

    QWidget window;
    QScrollArea* area = nullptr;
    LazyRowBlock* block = nullptr;

    void SetUp() override
    {
        window.resize(400, 600);
        block = new LazyRowBlock(
            0, kCount,
            [](int i) {
                auto* row = new QLabel(QString::number(i));
                row->setFixedHeight(heightOf(i));
                return row;
            },
            kSpacing);
        area = LazyRowProbe::areaAround(window, block);
        window.show();
        settleTurns();
    }

    std::vector<std::pair<int, QRect>> shownRows() const { return LazyRowProbe::shownRows(*block, *area, window); }

    // Built rows cover the viewport from top to bottom, one after another.
    void expectViewCovered(const char* when) const
    {
        const auto shown = shownRows();
        ASSERT_FALSE(shown.empty()) << "no row in view " << when;
        const int viewHeight = area->viewport()->height();
        EXPECT_LE(shown.front().second.top(), 0) << "a gap above row " << shown.front().first << " " << when;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].first, shown[i - 1].first + 1) << "a row missing in view " << when;
            EXPECT_EQ(shown[i].second.top(), shown[i - 1].second.bottom() + 1 + kSpacing)
                << "row " << shown[i].first << " " << when;
        }
        if (shown.back().first < kCount - 1) {
            EXPECT_GE(shown.back().second.bottom() + 1, viewHeight)
                << "a gap below row " << shown.back().first << " " << when;
        }
    }
};

TEST_P(LazyRowBlockJump, TheViewHoldsBuiltRowsInEveryTurnAfterTheJump)
{
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(int(bar->maximum() * GetParam()));
    QCoreApplication::processEvents();
    expectViewCovered("in the first turn");
    const auto landed = shownRows();
    ASSERT_FALSE(landed.empty());
    const int aimedRow = int(std::lround(GetParam() * (kCount - 1)));
    EXPECT_NEAR(landed.front().first, aimedRow, kCount / 50) << "the jump landed far from where it was aimed";

    // Turn by turn until nothing changes any more: the margin is built a run a turn and the runs far
    // away are let go, each changing the estimate of the rows not built.
    int turns = 0;
    int quiet = 0;
    QList<QWidget*> before = block->builtRows();
    while (quiet < 3 && turns < 200) {
        FrameScheduler::instance().runFrame();
        QCoreApplication::processEvents();
        ++turns;
        const std::string when = "after turn " + std::to_string(turns);
        expectViewCovered(when.c_str());
        const auto shown = shownRows();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front(), landed.front()) << "the row the jump landed on moved " << when;
        const QList<QWidget*> now = block->builtRows();
        quiet = now == before ? quiet + 1 : 0;
        before = now;
    }
    EXPECT_LT(turns, 200) << "the rows never settled";
}

INSTANTIATE_TEST_SUITE_P(At, LazyRowBlockJump, ::testing::Values(0.5, 0.73, 1.0),
                         [](const auto& info) { return "permille" + std::to_string(int(info.param * 1000)); });

const RowKind kRowKinds[] = {{"fixed", false}, {"heightForWidth", true}};
INSTANTIATE_TEST_SUITE_P(Rows, LazyRowsTest, ::testing::ValuesIn(kRowKinds),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
