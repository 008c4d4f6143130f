// A list whose rows add up to more than a widget can be high: the bar still reaches every row,
// a jump lands where the thumb points, and the wheel, the keys and Tab move the rows as they do in a
// shorter list.

#include "core/ui/list/lazy_row_block.h"
#include "core/ui/list/lazy_row_probe.h"
#include "core/ui/nav/frame_scheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

void settleTurns()
{
    for (int i = 0; i < 3; ++i) {
        FrameScheduler::settle();
        QCoreApplication::processEvents();
    }
}

// Rows of one tall height, so forty thousand of them pass the block's limit by a third.
constexpr int kRowHeight = 500;
constexpr int kTallCount = 40'000;

class TallListTest : public ::testing::Test
{
public:
    QWidget window;
    QScrollArea* area = nullptr;
    LazyRowBlock* block = nullptr;

    void make(int count)
    {
        window.resize(400, 600);
        block = new LazyRowBlock(
            0, count,
            [](int i) {
                auto* row = new QLabel(QString::number(i));
                row->setFixedHeight(kRowHeight);
                row->setFocusPolicy(Qt::StrongFocus);
                return row;
            },
            0);
        area = LazyRowProbe::areaAround(window, block);
        area->show();
        window.show();
        settleTurns();
    }

    QScrollBar* bar() const { return area->verticalScrollBar(); }
    int viewHeight() const { return area->viewport()->height(); }

    std::vector<std::pair<int, QRect>> shownRows() const { return LazyRowProbe::shownRows(*block, *area, window); }

    QLabel* builtRow(int index) const
    {
        for (QWidget* row : block->builtRows())
            if (static_cast<QLabel*>(row)->text().toInt() == index)
                return static_cast<QLabel*>(row);
        return nullptr;
    }

    // The view is covered by rows one after another, edge to edge.
    void expectCovered(const std::string& when) const
    {
        const auto shown = shownRows();
        ASSERT_FALSE(shown.empty()) << "no row in view " << when;
        EXPECT_LE(shown.front().second.top(), 0) << when;
        EXPECT_GE(shown.back().second.bottom(), viewHeight() - 1) << when;
        for (std::size_t i = 1; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].first, shown[i - 1].first + 1) << when;
            EXPECT_EQ(shown[i].second.top(), shown[i - 1].second.bottom() + 1) << when;
        }
    }

    void wheel(int notches)
    {
        QWidget* viewport = area->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches < 0 ? 120 : -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &event);
            settleTurns();
        }
    }

    // Repeats a step until the bar stands at its end that way, or gives up.
    void until(bool down, const std::function<void()>& step)
    {
        for (int i = 0; i < 500; ++i) {
            if (bar()->value() == (down ? bar()->maximum() : bar()->minimum()))
                return;
            step();
        }
    }
};

// The ways to the end and the start of the list, each from a place near it or far from it.
struct Way
{
    const char* name;
    double from; // where the bar stands first, of its range
    std::function<void(TallListTest&)> go;
    std::function<void(TallListTest&)> back;
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

class TallListEnds : public TallListTest, public ::testing::WithParamInterface<Way>
{};

TEST_P(TallListEnds, TheWayToTheEndShowsTheLastRowAndTheWayBackTheFirst)
{
    make(kTallCount);
    ASSERT_GT(block->listHeight(block->width()), LazyRowBlock::kTallest) << "the rows must pass the limit";
    EXPECT_LE(block->height(), LazyRowBlock::kTallest);
    const Way& way = GetParam();
    bar()->setValue(int(bar()->maximum() * way.from));
    settleTurns();
    way.go(*this);
    settleTurns();
    expectCovered("at the end");
    auto shown = shownRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, kTallCount - 1) << "the last row is out of reach";
    EXPECT_EQ(shown.back().second.bottom(), viewHeight() - 1);
    EXPECT_EQ(bar()->value(), bar()->maximum());

    // Back by the same kind of way: the bar's start is the list's.
    bar()->setValue(int(bar()->maximum() * (1 - way.from)));
    settleTurns();
    way.back(*this);
    settleTurns();
    expectCovered("at the start");
    shown = shownRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().first, 0);
    EXPECT_EQ(shown.front().second.top(), 0);
    EXPECT_EQ(bar()->value(), 0);
}

// The wheel and the keys from near the end: a notch is a few rows, the list thousands of screens.
const Way kWays[] = {{"barMaximum", 0.1, [](TallListTest& t) { t.bar()->setValue(t.bar()->maximum()); },
                      [](TallListTest& t) { t.bar()->setValue(t.bar()->minimum()); }},
                     {"endKey", 0.3, [](TallListTest& t) { QTest::keyClick(t.bar(), Qt::Key_End); },
                      [](TallListTest& t) { QTest::keyClick(t.bar(), Qt::Key_Home); }},
                     {"wheel", 0.9999, [](TallListTest& t) { t.until(true, [&] { t.wheel(1); }); },
                      [](TallListTest& t) { t.until(false, [&] { t.wheel(-1); }); }},
                     {"pageKeys", 0.9999,
                      [](TallListTest& t) { t.until(true, [&] { QTest::keyClick(t.area, Qt::Key_PageDown); }); },
                      [](TallListTest& t) { t.until(false, [&] { QTest::keyClick(t.area, Qt::Key_PageUp); }); }}};
INSTANTIATE_TEST_SUITE_P(Ways, TallListEnds, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

class TallListJump : public TallListTest, public ::testing::WithParamInterface<double>
{};

// The thumb at a share of its track shows the row at that share of the list, in the first turn.
TEST_P(TallListJump, AJumpShowsTheRowWhereTheThumbPoints)
{
    make(kTallCount);
    bar()->setValue(int(std::lround(bar()->maximum() * GetParam())));
    QCoreApplication::processEvents();
    expectCovered("in the first turn");
    settleTurns();
    expectCovered("settled");
    const auto shown = shownRows();
    ASSERT_FALSE(shown.empty());
    const double wanted = GetParam() * (double(kTallCount) * kRowHeight - viewHeight()) / kRowHeight;
    EXPECT_NEAR(shown.front().first, wanted, 1.0);
    EXPECT_LE(block->builtRows().size(), 4 * LazyRowBlock::kMarginRows) << "rows far from the view were built";
}

INSTANTIATE_TEST_SUITE_P(At, TallListJump, ::testing::Values(0.25, 0.5, 0.8),
                         [](const auto& info) { return "permille" + std::to_string(int(info.param * 1000)); });

// Far into the list a notch, a key or a page moves the rows by exactly as much as it does in a short
// list; the bar moves less, as a pixel of it stands for more than one of the list.
TEST_F(TallListTest, StepsMoveTheRowsByTheirOwnDistance)
{
    make(kTallCount);
    bar()->setValue(bar()->maximum() / 2);
    settleTurns();
    const struct
    {
        const char* name;
        std::function<void()> step;
        int distance; // how far the rows move up
    } steps[] = {
        {"wheel down", [&] { wheel(1); }, QApplication::wheelScrollLines() * bar()->singleStep()},
        {"wheel up", [&] { wheel(-1); }, -QApplication::wheelScrollLines() * bar()->singleStep()},
        {"arrow down", [&] { QTest::keyClick(area, Qt::Key_Down); }, bar()->singleStep()},
        {"page down", [&] { QTest::keyClick(area, Qt::Key_PageDown); }, bar()->pageStep()},
        {"page up", [&] { QTest::keyClick(area, Qt::Key_PageUp); }, -bar()->pageStep()},
        {"arrow up", [&] { QTest::keyClick(area, Qt::Key_Up); }, -bar()->singleStep()},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < 3; ++i) {
            const auto before = shownRows();
            ASSERT_FALSE(before.empty());
            const int barBefore = bar()->value();
            s.step();
            settleTurns();
            QLabel* row = builtRow(before.front().first);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->mapTo(area->viewport(), QPoint(0, 0)).y(), before.front().second.top() - s.distance);
            const int barMoved = bar()->value() - barBefore;
            EXPECT_EQ(barMoved > 0, s.distance > 0);
            EXPECT_LT(std::abs(barMoved), std::abs(s.distance));
            expectCovered(s.name);
        }
    }
}

// Tab far into the list, where a pixel of the bar stands for more than one of the rows: the row that
// takes the focus is scrolled into view as in a short list, and the rows around it stand edge to
// edge.
TEST_F(TallListTest, TabBringsEachRowItFocusesIntoView)
{
    make(kTallCount);
    bar()->setValue(bar()->maximum() * 3 / 5);
    settleTurns();
    const auto shown = shownRows();
    ASSERT_FALSE(shown.empty());
    builtRow(shown.front().first)->setFocus();
    QSet<QWidget*> visited;
    for (int i = 0; i < 30; ++i) {
        const std::string when = "after tab " + std::to_string(i + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settleTurns();
        auto* focused = qobject_cast<QLabel*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr) << when;
        EXPECT_TRUE(block->isAncestorOf(focused)) << when;
        visited.insert(focused);
        const QRect place(focused->mapTo(area->viewport(), QPoint(0, 0)), focused->size());
        EXPECT_TRUE(area->viewport()->rect().contains(place))
            << "row " << focused->text().toStdString() << " out of view " << when;
        expectCovered(when);
    }
    EXPECT_EQ(visited.size(), 30) << "Tab came back to a row";
}

// Up to the limit the block is as high as its rows and each row stands at its own place; one row
// more and the block keeps the limit's height while its rows still all come into view.
TEST_F(TallListTest, TheLimitIsWhereTheWindowStarts)
{
    const struct
    {
        int count;
        bool windowed;
    } cases[] = {{LazyRowBlock::kTallest / kRowHeight - 1, false},
                 {LazyRowBlock::kTallest / kRowHeight, false},
                 {LazyRowBlock::kTallest / kRowHeight + 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        make(c.count);
        const int whole = c.count * kRowHeight;
        EXPECT_EQ(block->height(), c.windowed ? LazyRowBlock::kTallest : whole);
        EXPECT_EQ(bar()->maximum(), block->height() - viewHeight());
        for (const double at : {0.37, 1.0}) {
            bar()->setValue(int(bar()->maximum() * at));
            settleTurns();
            const auto shown = shownRows();
            ASSERT_FALSE(shown.empty());
            if (!c.windowed) {
                // Each row at its own place: the view is the bar's value into the list.
                for (const auto& [index, place] : shown)
                    EXPECT_EQ(place.top(), index * kRowHeight - bar()->value()) << "row " << index;
            }
            if (at == 1.0) {
                EXPECT_EQ(shown.back().first, c.count - 1);
            }
        }
        delete area;
    }
}

// Pages that take a list past the limit while its end is in view leave what the view shows where it
// was, and the end of the longer list is still the bar's end.
TEST_F(TallListTest, PagesTakeAListPastTheLimitWithoutMovingTheView)
{
    constexpr int kPage = 1'000;
    const int start = LazyRowBlock::kTallest / kRowHeight - kPage / 2;
    make(start);
    int count = start;
    for (int page = 0; page < 12; ++page) {
        SCOPED_TRACE(page);
        bar()->setValue(bar()->maximum());
        settleTurns();
        const auto before = shownRows();
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before.back().first, count - 1);
        block->extend(kPage);
        count += kPage;
        settleTurns();
        const auto after = shownRows();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.front(), before.front()) << "the view moved as the page came";
        EXPECT_LT(bar()->value(), bar()->maximum()) << "the new rows are beyond the bar's end";
    }
    EXPECT_GT(block->listHeight(block->width()), LazyRowBlock::kTallest);
    bar()->setValue(bar()->maximum());
    settleTurns();
    const auto shown = shownRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, count - 1);
}

} // namespace
