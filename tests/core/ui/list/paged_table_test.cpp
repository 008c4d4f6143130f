// The paged table: header row alone before the first answer, the empty view with the summary of an
// empty first page, rows in order, loading further unpaged pages until one comes back empty, the
// wrapper, renders of its states, the pictures it paints in its cells; and the lazy grids' cells
// drawn from kept text layouts.

#include "core/ui/list/lazy_rows_grid.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"
#include "server/loopback_server.h"
#include "support/held_page_server.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/shots.h"

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Row = DynamicModel;
using Result = PageResult<Row>;

Result rows(int from, int count, std::optional<PageData> envelope = std::nullopt)
{
    Result r;
    for (int i = from; i < from + count; ++i)
        r.items.append(Row(JsonMap{{u"NAME"_s, Json(u"Member %1"_s.arg(i))}, {u"POINTS"_s, Json(qint64(i * 10))}}));
    r.pageData = std::move(envelope);
    return r;
}

PageData envelope(qint64 pn, qint64 pages, qint64 total)
{
    return PageData(JsonMap{{u"PN"_s, Json(pn)},
                            {u"PageNumber"_s, Json(pages)},
                            {u"PageSize"_s, Json(qint64(20))},
                            {u"TotalNumber"_s, Json(total)}});
}

class PagedTableTest : public ::testing::Test
{
protected:
    PagedTableTest()
    {
        window.resize(700, 600);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        table = PagedDataTable::of<Row>(&controller,
                                        {{u"Member"_s, 0}, {u"Points"_s, 120, Qt::AlignRight | Qt::AlignVCenter}},
                                        [](const Row& r, int i) {
                                            return QStringList{u"%1. %2"_s.arg(i + 1).arg(r.str(u"NAME"_s)),
                                                               QString::number(r.integer(u"POINTS"_s))};
                                        });
        column->addWidget(table);
        window.show();
        FrameScheduler::settle();
    }
    ~PagedTableTest() override { controller.dispose(); }

    HeldPageServer<Row> server;
    int errors = 0;
    PagedListController<Row> controller{server.fetch(), [this](std::exception_ptr) { ++errors; }};
    QWidget window;
    PagedDataTable* table = nullptr;
};

TEST_F(PagedTableTest, BeforeTheFirstAnswerOnlyTheHeaderRow)
{
    controller.loadData();
    FrameScheduler::settle();
    EXPECT_TRUE(table->table()->isVisible());
    EXPECT_EQ(table->table()->rowCount(), 0);
    EXPECT_FALSE(table->showsEmpty());
    EXPECT_FALSE(table->summary()->isVisible());
}

TEST_F(PagedTableTest, EmptyFirstPageShowsTheEmptyViewAndItsSummary)
{
    LanguageScope en(S::Kind::En);
    controller.loadData();
    server.answerNext(rows(0, 0, envelope(1, 0, 0)));
    EXPECT_TRUE(table->showsEmpty());
    EXPECT_FALSE(table->table()->isVisible());
    auto* text = table->findChild<QLabel*>(u"pagedTableEmptyText"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), u"No data available"_s);
    EXPECT_TRUE(table->summary()->isVisible());
    EXPECT_EQ(table->summary()->text(), envelope(1, 0, 0).label());
}

TEST_F(PagedTableTest, RowsInOrderWithTheirIndexAndSummary)
{
    controller.loadData();
    server.answerNext(rows(0, 3, envelope(1, 2, 23)));
    ASSERT_EQ(table->table()->rowCount(), 3);
    EXPECT_EQ(table->table()->item(0, 0)->text(), u"1. Member 0"_s);
    EXPECT_EQ(table->table()->item(2, 0)->text(), u"3. Member 2"_s);
    EXPECT_EQ(table->table()->item(2, 1)->text(), u"20"_s);
    EXPECT_EQ(table->summary()->text(), envelope(1, 2, 23).label());
    EXPECT_EQ(table->table()->horizontalHeaderItem(1)->text(), u"Points"_s);
}

TEST_F(PagedTableTest, UnpagedRowsHaveNoSummaryAndLoadUntilAnEmptyPage)
{
    controller.loadData();
    server.answerNext(rows(0, 20));
    EXPECT_FALSE(table->summary()->isVisible());
    EXPECT_FALSE(controller.isLastPage());
    controller.loadMore();
    server.answerNext(rows(20, 20));
    EXPECT_FALSE(controller.isLastPage());
    controller.loadMore();
    server.answerNext(rows(40, 0));
    EXPECT_TRUE(controller.isLastPage());
    EXPECT_EQ(table->table()->rowCount(), 40);
    EXPECT_FALSE(table->showsEmpty());
    const int asked = int(server.requests.size());
    controller.loadMore(); // the controller asks again only when told; the table stops at the last page
    EXPECT_EQ(int(server.requests.size()), asked + 1);
}

TEST_F(PagedTableTest, AFailedReloadShowsTheFailureInTheHeader)
{
    LanguageScope en(S::Kind::En);
    controller.loadData();
    server.failNext();
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(table->header()->isVisible());
    EXPECT_EQ(table->header()->text(), RefreshTexts::header(RefreshIndicator::failed));
}

// A further page adds its rows to those built; a reload, even one longer than what is shown, and a
// page's own edit in place build every row again.
TEST_F(PagedTableTest, AFurtherPageBuildsOnlyItsRowsAndAnythingElseBuildsThemAll)
{
    const auto firstCells = [this] {
        QStringList out;
        for (int r = 0; r < table->table()->rowCount(); ++r)
            out << table->table()->item(r, 0)->text();
        return out;
    };
    controller.loadData();
    server.answerNext(rows(0, 3, envelope(1, 2, 6)));
    EXPECT_EQ(table->builtRowCount(), 3);
    controller.loadMore();
    server.answerNext(rows(3, 3, envelope(2, 2, 6)));
    EXPECT_EQ(table->builtRowCount(), 6) << "the second page built only its three rows";
    EXPECT_EQ(firstCells(),
              (QStringList{u"1. Member 0"_s, u"2. Member 1"_s, u"3. Member 2"_s, u"4. Member 3"_s, u"5. Member 4"_s,
                           u"6. Member 5"_s}));
    EXPECT_EQ(table->summary()->text(), envelope(2, 2, 6).label());

    controller.loadData();
    server.answerNext(rows(100, 8, envelope(1, 1, 8)));
    ASSERT_EQ(table->table()->rowCount(), 8);
    EXPECT_EQ(table->table()->item(0, 0)->text(), u"1. Member 100"_s) << "a longer first page replaces every row";
    EXPECT_EQ(table->table()->item(7, 0)->text(), u"8. Member 107"_s);

    controller.items[0] = Row(JsonMap{{u"NAME"_s, Json(u"Renamed"_s)}, {u"POINTS"_s, Json(qint64(5))}});
    controller.notify();
    EXPECT_EQ(table->table()->item(0, 0)->text(), u"1. Renamed"_s) << "an edit in place shows";
    EXPECT_EQ(table->table()->item(0, 1)->text(), u"5"_s);
}

// Cell widgets stand over their cell's text; those of the rows already built stay when a page is
// added, and a reload makes them again for the new rows.
TEST_F(PagedTableTest, CellWidgetsStandForTheirTextAndFollowTheRows)
{
    int made = 0;
    table->setCellWidgets([this, &made](int index, int column) -> QWidget* {
        if (column != 1)
            return nullptr;
        ++made;
        auto* w = new QLabel(controller.items.at(index).str(u"NAME"_s));
        w->setObjectName(u"pointsCell"_s);
        return w;
    });
    controller.loadData();
    server.answerNext(rows(0, 2, envelope(1, 2, 4)));
    QTableWidget* grid = table->table();
    QPointer<QWidget> first = grid->cellWidget(0, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(first.data())->text(), u"Member 0"_s);
    EXPECT_EQ(grid->item(0, 1)->text(), u"0"_s) << "the text stays the cell's";
    EXPECT_EQ(grid->item(0, 1)->foreground().color().alpha(), 0) << "and is not drawn beneath the widget";
    EXPECT_EQ(grid->cellWidget(0, 0), nullptr);
    EXPECT_NE(grid->item(0, 0)->foreground().color().alpha(), 0);

    controller.loadMore();
    server.answerNext(rows(2, 2, envelope(2, 2, 4)));
    EXPECT_EQ(grid->cellWidget(0, 1), first.data()) << "the rows built keep their widgets";
    EXPECT_EQ(made, 4);
    EXPECT_EQ(qobject_cast<QLabel*>(grid->cellWidget(3, 1))->text(), u"Member 3"_s);

    controller.loadData();
    server.answerNext(rows(50, 1, envelope(1, 1, 1)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a reload's rows get widgets of their own";
    ASSERT_NE(grid->cellWidget(0, 1), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(grid->cellWidget(0, 1))->text(), u"Member 50"_s);
}

// Cell widgets only near the view: the rows the area shows and a screen above and below carry
// theirs, each showing its own row, wherever the table is scrolled, after a further page came while
// it stood there, and after a reload; rows far from the view carry none.
TEST_F(PagedTableTest, CellWidgetsNearTheViewFollowTheScrollAndShowTheirOwnRows)
{
    table->setCellWidgets(
        [this](int index, int column) -> QWidget* {
            if (column != 0)
                return nullptr;
            auto* w = new QLabel(controller.items.at(index).str(u"NAME"_s));
            w->setObjectName(u"memberCell"_s);
            return w;
        },
        PagedDataTable::CellWidgetRows::nearView);
    QTableWidget* grid = table->table();
    QScrollBar* bar = table->verticalScrollBar();
    const int screen = table->viewport()->height();
    // Where a row stands in the area's view, and whether its widget shows its own row.
    const auto placed = [&](int r) {
        const QRect cell = grid->visualRect(grid->model()->index(r, 0));
        return QRect(grid->viewport()->mapTo(table->viewport(), cell.topLeft()), cell.size());
    };
    const auto check = [&](int firstName) {
        int shown = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            SCOPED_TRACE(r);
            const QRect at = placed(r);
            const bool inView = at.intersects(table->viewport()->rect());
            const bool near = at.bottom() >= -screen && at.top() < 2 * screen;
            const bool far = at.bottom() < -2 * screen || at.top() > 3 * screen;
            auto* w = qobject_cast<QLabel*>(grid->cellWidget(r, 0));
            if (inView || near) {
                ASSERT_NE(w, nullptr) << "a row near the view has its widget";
                EXPECT_EQ(w->text(), u"Member %1"_s.arg(firstName + r));
                EXPECT_EQ(w->geometry(), grid->visualRect(grid->model()->index(r, 0)));
                EXPECT_EQ(grid->item(r, 0)->foreground().color().alpha(), 0);
                shown += inView;
            } else if (far) {
                EXPECT_EQ(w, nullptr) << "a row far from the view has none";
            }
            EXPECT_EQ(grid->cellWidget(r, 1), nullptr);
        }
        EXPECT_GT(shown, 3);
    };

    controller.loadData();
    server.answerNext(rows(0, 20, envelope(1, 4, 80)));
    FrameScheduler::settle();
    check(0);
    controller.loadMore();
    server.answerNext(rows(20, 20, envelope(2, 4, 80)));
    FrameScheduler::settle();
    check(0);
    EXPECT_EQ(grid->cellWidget(39, 0), nullptr) << "the page added beyond the view made no widget";

    const struct
    {
        const char* where;
        double at; // of the scrolling range
    } stops[] = {{"middle", 0.5}, {"end", 1.0}, {"a quarter", 0.25}, {"top", 0.0}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.where);
        bar->setValue(int(stop.at * bar->maximum()));
        FrameScheduler::settle();
        check(0);
    }

    // A page comes while the middle is shown; then the view moves to it.
    bar->setValue(bar->maximum() / 2);
    FrameScheduler::settle();
    const int middle = bar->value();
    controller.loadMore();
    server.answerNext(rows(40, 20, envelope(3, 4, 80)));
    FrameScheduler::settle();
    ASSERT_EQ(grid->rowCount(), 60);
    EXPECT_EQ(bar->value(), middle);
    check(0);
    bar->setValue(bar->maximum() - screen / 2);
    FrameScheduler::settle();
    check(0);

    // A reload of other rows while the end is shown.
    controller.loadData();
    server.answerNext(rows(500, 20, envelope(1, 1, 20)));
    FrameScheduler::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FrameScheduler::settle();
    ASSERT_EQ(grid->rowCount(), 20);
    check(500);
    EXPECT_EQ(grid->findChildren<QLabel*>(u"memberCell"_s).size(), grid->rowCount())
        << "the rows of the old list keep no widgets";
}

// A long answer holds items only for the rows near the view: an item per cell of every row made a
// 100,000-row report take a gigabyte and seconds to show. They follow the scroll, and a further page
// far below the view builds nothing.
TEST_F(PagedTableTest, OnlyTheRowsNearTheViewHoldItems)
{
    constexpr int kRows = 2'000;
    QTableWidget* grid = table->table();
    const auto holding = [grid] {
        int n = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            n += grid->item(r, 0) != nullptr;
        return n;
    };
    // Rows of a screen above, in and below the view, with a row of rounding at each end.
    const int most = 3 * table->viewport()->height() / grid->verticalHeader()->defaultSectionSize() + 4;
    controller.loadData();
    server.answerNext(rows(0, kRows, envelope(1, 2, kRows + 20)));
    FrameScheduler::settle();
    ASSERT_EQ(grid->rowCount(), kRows);
    EXPECT_GT(holding(), 0);
    EXPECT_LE(holding(), most);
    EXPECT_EQ(grid->item(0, 0)->text(), u"1. Member 0"_s);
    EXPECT_LE(table->builtRowCount(), most);

    QScrollBar* bar = table->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    FrameScheduler::settle();
    const int middle = grid->rowAt(bar->value() + table->viewport()->height() / 2
                                   - grid->viewport()->mapTo(table->widget(), QPoint(0, 0)).y());
    ASSERT_GT(middle, 0);
    ASSERT_NE(grid->item(middle, 0), nullptr) << "the rows scrolled to have their texts";
    EXPECT_EQ(grid->item(middle, 0)->text(), u"%1. Member %2"_s.arg(middle + 1).arg(middle));
    EXPECT_EQ(grid->item(0, 0), nullptr) << "the rows far above let theirs go";
    EXPECT_LE(holding(), most);

    bar->setValue(0);
    FrameScheduler::settle();
    const int built = table->builtRowCount();
    controller.loadMore();
    server.answerNext(rows(kRows, 20, envelope(2, 2, kRows + 20)));
    FrameScheduler::settle();
    ASSERT_EQ(grid->rowCount(), kRows + 20);
    EXPECT_EQ(table->builtRowCount(), built) << "the page far below the view built no row";
    EXPECT_EQ(grid->item(kRows, 0), nullptr);
}

// Counts the paints a widget gets.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// A jump into rows not built yet is painted in one frame, whether the area scrolls the table or the
// table, too tall for a layout, scrolls its rows: the cell widgets it brings, and a column that
// widens for their texts as a fitted column does, are painted with the rows and not again in a
// later turn.
TEST(PagedTableLayout, AJumpIsPaintedInOneFrame)
{
    for (const int count : {400, 10'000}) {
        HeldPageServer<Row> server;
        PagedListController<Row> controller{server.fetch(), [](std::exception_ptr) {}};
        QWidget window;
        window.resize(700, 600);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* table =
            PagedDataTable::of<Row>(&controller, {{u"Member"_s, 0}, {u"Points"_s, 120}}, [](const Row& r, int) {
                return QStringList{r.str(u"NAME"_s), u"10"_s};
            });
        table->setCellWidgets(
            [&controller](int index, int c) -> QWidget* {
                if (c != 0)
                    return nullptr;
                auto* cell = new QWidget;
                auto* line = new QHBoxLayout(cell);
                line->addWidget(new QLabel(controller.items.at(index).str(u"NAME"_s)));
                return cell;
            },
            PagedDataTable::CellWidgetRows::nearView);
        column->addWidget(table);
        window.show();
        controller.loadData();
        server.answerNext(rows(0, count, envelope(1, 1, count)));
        FrameScheduler::settle();
        ASSERT_EQ(table->scrollsRows(), count > 1000);
        QTableWidget* grid = table->table();
        QScrollBar* bar = table->scrollsRows() ? grid->verticalScrollBar() : table->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        for (const auto& [widens, at] : {std::pair{false, 0.5}, std::pair{true, 0.25}}) {
            SCOPED_TRACE(testing::Message() << count << " rows, " << (widens ? "a column widens" : "the widths stay"));
            QMetaObject::Connection widen;
            if (widens)
                widen = QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, grid,
                                         [grid] { grid->setColumnWidth(1, grid->columnWidth(1) + 8); });
            const int widthBefore = grid->columnWidth(1);
            PaintCount paints(grid->viewport());
            bar->setValue(int(at * bar->maximum()));
            FrameScheduler::settle();
            QObject::disconnect(widen);
            EXPECT_EQ(paints.count, 1);
            EXPECT_EQ(grid->columnWidth(1) > widthBefore, widens);
            const auto [first, last] = table->liveRows();
            ASSERT_LE(first, last);
            const int middle = (first + last) / 2;
            QWidget* shown = grid->cellWidget(middle, 0);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->geometry(), grid->visualRect(grid->model()->index(middle, 0)));
        }
        controller.dispose();
    }
}

// A further page below the view is laid out in the turn it comes, in a card or bare: the area's
// scrolling range is final at once, and the rows in view are painted once for it, not again for
// each layout around the table that later turns ran.
TEST(PagedTableLayout, APageBelowTheViewIsLaidOutAtOnceAndPaintsTheViewOnce)
{
    for (bool wraps : {false, true}) {
        SCOPED_TRACE(wraps);
        HeldPageServer<Row> server;
        PagedListController<Row> controller{server.fetch(), [](std::exception_ptr) {}};
        QWidget window;
        window.resize(700, 600);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* table = new PagedDataTable(
            &controller, {{u"Member"_s}},
            [&controller](int i) { return QStringList{controller.items.at(i).str(u"NAME"_s)}; }, nullptr,
            [wraps](QTableWidget* t) -> QWidget* {
                if (!wraps)
                    return nullptr;
                auto* card = new QFrame;
                auto* inside = new QVBoxLayout(card);
                inside->setContentsMargins(0, 0, 0, 0);
                inside->addWidget(t);
                return card;
            });
        column->addWidget(table);
        window.show();
        FrameScheduler::settle();
        controller.loadData();
        server.answerNext(rows(0, 40, envelope(1, 3, 60)));
        FrameScheduler::settle();
        QScrollBar* bar = table->verticalScrollBar();
        const int rangeBefore = bar->maximum();
        ASSERT_GT(rangeBefore, 0);

        PaintCount paints(table->table()->viewport());
        controller.loadMore();
        server.answerNext(rows(40, 20, envelope(2, 3, 60)));
        const int rangeNow = bar->maximum();
        EXPECT_GT(rangeNow, rangeBefore) << "the new rows are in the range in the turn they came";
        FrameScheduler::settle();
        EXPECT_EQ(bar->maximum(), rangeNow);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_LE(paints.count, 1);
        EXPECT_EQ(table->table()->item(0, 0)->text(), u"Member 0"_s);
        controller.dispose();
    }
}

// The arrow keys reach every cell, so a blank one is still named for a screen reader; a cell with a
// text is named by it.
TEST(PagedTableCells, ABlankCellIsNamedInThePagesLanguage)
{
    for (const auto& [kind, blank] : {std::pair{S::Kind::Zh, u"空白"_s}, std::pair{S::Kind::En, u"Blank"_s}}) {
        LanguageScope language(kind);
        HeldPageServer<Row> server;
        PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
        QWidget window;
        window.resize(640, 480);
        auto* column = new QVBoxLayout(&window);
        auto* table = PagedDataTable::of<Row>(&controller, {{u"Member"_s, 0}, {u"Note"_s, 160}}, [](const Row& r, int) {
            return QStringList{r.str(u"NAME"_s), u" "_s};
        });
        column->addWidget(table);
        window.show();
        controller.loadData();
        server.answerNext(rows(1, 2, envelope(1, 1, 2)));
        FrameScheduler::settle();
        auto* grid = table->findChild<QTableWidget*>(u"pagedTable"_s);
        ASSERT_NE(grid, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(grid);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->tableInterface(), nullptr);
        QAccessibleInterface* named = a->tableInterface()->cellAt(0, 0);
        QAccessibleInterface* empty = a->tableInterface()->cellAt(0, 1);
        ASSERT_NE(named, nullptr);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(named->text(QAccessible::Name), u"Member 1"_s);
        EXPECT_EQ(empty->text(QAccessible::Name), blank);
        controller.dispose();
    }
}

TEST(PagedTableWrapper, ReplacesTheTableUnlessItGivesNone)
{
    for (bool wraps : {true, false}) {
        SCOPED_TRACE(wraps);
        PagedListController<Row> controller([](int) -> QCoro::Task<Result> { co_return rows(0, 1); });
        QWidget* card = nullptr;
        PagedDataTable table(
            &controller, {{u"Name"_s}}, [](int) { return QStringList{u"x"_s}; }, nullptr,
            [&](QTableWidget* t) -> QWidget* {
                if (!wraps)
                    return nullptr;
                card = new QFrame;
                (new QVBoxLayout(card))->addWidget(t);
                return card;
            });
        EXPECT_EQ(table.table()->parentWidget() == card, wraps);
        controller.dispose();
    }
}

// The heading's fill and the rule under each row come from the theme in force, light and dark,
// through the application sheet: the table holds no sheet of its own.
TEST(PagedTableRenders, HeadingAndRulesTakeTheThemeInForce)
{
    for (Brightness brightness : {Brightness::light, Brightness::dark}) {
        SCOPED_TRACE(brightness == Brightness::light ? "light" : "dark");
        LookScope look(UiStyle::modern, brightness);
        const ColorScheme& scheme = LookScope::theme().scheme;
        HeldPageServer<Row> server;
        PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
        QWidget window;
        window.resize(640, 560);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* table = PagedDataTable::of<Row>(
            &controller, {{u"Member"_s, 0}, {u"Points"_s, 160, Qt::AlignRight | Qt::AlignVCenter}},
            [](const Row& r, int) {
                return QStringList{r.str(u"NAME"_s), QString::number(r.integer(u"POINTS"_s))};
            });
        column->addWidget(table);
        window.show();
        controller.loadData();
        server.answerNext(rows(1, 3, envelope(1, 1, 3)));
        auto* grid = table->findChild<QTableWidget*>(u"pagedTable"_s);
        ASSERT_NE(grid, nullptr);
        EXPECT_TRUE(grid->styleSheet().isEmpty());
        const QImage image = grid->grab().toImage();
        const QRect heading = grid->horizontalHeader()->geometry();
        EXPECT_EQ(image.pixelColor(heading.left() + 4, heading.center().y()).rgb(), scheme.surfaceContainerLow.rgb());
        const QRect firstRow = grid->visualRect(grid->model()->index(0, 0)).translated(grid->viewport()->pos());
        EXPECT_EQ(image.pixelColor(firstRow.left() + 4, firstRow.bottom()).rgb(), scheme.outlineVariant.rgb());
        controller.dispose();
    }
}

// The rule under a row is one pixel high and runs under every cell from its first pixel to its
// last, so the rules of neighbouring cells meet without a gap.
TEST(PagedTableRenders, TheRuleUnderARowRunsUnderEveryCellToItsLastPixel)
{
    LookScope look(UiStyle::modern, Brightness::light);
    const QRgb rule = LookScope::theme().scheme.outlineVariant.rgb();
    PagedListController<Row> controller([](int) -> QCoro::Task<Result> { co_return Result(); });
    QWidget window;
    window.resize(640, 400);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    PagedDataTable table(&controller, {{u"Name"_s, 200}, {u"Points"_s, 120}, {u"Rest"_s}}, [](int i) {
        return QStringList{u"会员 %1"_s.arg(i), u"10"_s, QString()};
    });
    column->addWidget(&table);
    window.show();
    controller.items = {Row(JsonMap{}), Row(JsonMap{})};
    controller.notify();
    FrameScheduler::settle();
    QTableWidget* grid = table.table();
    const QImage image = grid->viewport()->grab().toImage();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
            const QRect cell = grid->visualRect(grid->model()->index(r, c));
            ASSERT_TRUE(image.rect().contains(cell));
            EXPECT_EQ(image.pixelColor(cell.left(), cell.bottom()).rgb(), rule);
            EXPECT_EQ(image.pixelColor(cell.right(), cell.bottom()).rgb(), rule);
            EXPECT_NE(image.pixelColor(cell.right(), cell.bottom() - 1).rgb(), rule) << "one pixel high";
            EXPECT_NE(image.pixelColor(cell.left(), cell.top()).rgb(), rule) << "none above the row";
        }
    controller.dispose();
}

// A column fitted to its cells measures what each cell shows: its text in the cell's own font (a
// decorator's bold total), a line break as the stock reading shows it, a number as the locale writes it.
TEST(PagedTableCells, ACellIsMeasuredAsItsTextInItsOwnFont)
{
    PagedListController<Row> controller([](int) -> QCoro::Task<Result> { co_return Result(); });
    QWidget window;
    window.resize(640, 400);
    auto* column = new QVBoxLayout(&window);
    PagedDataTable table(&controller, {{u"Name"_s, 200}}, [](int) { return QStringList{u"会员"_s}; });
    column->addWidget(&table);
    window.show();
    controller.items = {Row(JsonMap{})};
    controller.notify();
    FrameScheduler::settle();
    QTableWidget* grid = table.table();
    QFont bold = grid->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    struct Case
    {
        const char* name;
        QVariant value;
        std::optional<QFont> font;
        QString shown;
    };
    // How the stock delegate writes a number in the table's locale.
    const QString number = QStyledItemDelegate().displayText(1234567.25, grid->locale());
    ASSERT_FALSE(number.isEmpty());
    const std::vector<Case> cases{
        {"plain", u"合计 1,234.50"_s, std::nullopt, u"合计 1,234.50"_s},
        {"bold and larger", u"合计 1,234.50"_s, bold, u"合计 1,234.50"_s},
        {"a line break", u"第一行\n第二行很长很长"_s, std::nullopt, u"第一行\u2028第二行很长很长"_s},
        {"a number", 1234567.25, std::nullopt, number},
        {"empty", QString(), std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTableWidgetItem* item = grid->item(0, 0);
        ASSERT_NE(item, nullptr);
        item->setData(Qt::DisplayRole, c.value);
        item->setData(Qt::FontRole, c.font ? QVariant(*c.font) : QVariant());
        const QFontMetrics fm(c.font ? c.font->resolve(grid->font()) : grid->font());
        const int text = c.shown.isEmpty() ? 0 : fm.horizontalAdvance(c.shown) + 1;
        EXPECT_EQ(grid->sizeHintForIndex(grid->model()->index(0, 0)), QSize(text + 32, fm.height() + 16));
    }
    controller.dispose();
}

// Titles wider than a narrow column keep their start: they break onto the heading's second line and
// are elided only there, and the header still holds them whole.
TEST(PagedTableRenders, ALongTitleInANarrowColumnKeepsItsStartOnASecondLine)
{
    LookScope look(UiStyle::modern, Brightness::light);
    const ColorScheme& scheme = LookScope::theme().scheme;
    HeldPageServer<Row> server;
    PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
    QWidget window;
    window.resize(460, 480);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    const QStringList titles{u"Product / service"_s, u"Average price"_s, u"Purchase price"_s,
                             u"Quantity sold and returned over the period"_s};
    QList<PagedTableColumn> columns;
    for (int c = 0; c < titles.size(); ++c)
        columns << PagedTableColumn{.title = titles.at(c),
                                    .width = c == 0 ? 160 : 0,
                                    .alignment = (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter};
    auto* table = PagedDataTable::of<Row>(&controller, columns, [](const Row& r, int) {
        return QStringList{r.str(u"NAME"_s), u"1"_s, u"2"_s, u"3"_s};
    });
    column->addWidget(table);
    window.show();
    controller.loadData();
    server.answerNext(rows(1, 3, envelope(1, 1, 3)));
    FrameScheduler::settle();
    auto* grid = table->findChild<QTableWidget*>(u"pagedTable"_s);
    ASSERT_NE(grid, nullptr);
    QHeaderView* header = grid->horizontalHeader();
    const QImage image = header->grab().toImage();
    const QFontMetrics fm(header->font());
    // The rows of the section's text room that carry ink of its title.
    const auto inkRows = [&](int c) {
        const int left = header->sectionViewportPosition(c) + 16, right = left + header->sectionSize(c) - 32;
        int top = -1, bottom = -1;
        for (int y = 0; y < header->height() - 1; ++y)
            for (int x = left; x < right; ++x)
                if (image.pixelColor(x, y).rgb() != scheme.surfaceContainerLow.rgb()) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
        return std::pair{top, bottom};
    };
    for (int c = 1; c < titles.size(); ++c) {
        SCOPED_TRACE(titles.at(c).toStdString());
        ASSERT_LT(header->sectionSize(c) - 32, fm.horizontalAdvance(titles.at(c))) << "the column must be too narrow";
        // Two lines of text: the ink spans more than one line.
        const auto [top, bottom] = inkRows(c);
        ASSERT_GE(top, 0);
        EXPECT_GT(bottom - top, fm.lineSpacing());
        // Whoever reads the header hears the title whole.
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), titles.at(c));
    }
    // A title that fits stands on one line.
    const auto [top, bottom] = inkRows(0);
    ASSERT_GE(top, 0);
    EXPECT_LT(bottom - top, fm.lineSpacing());
    controller.dispose();
}

// The table paints its cells itself: the text keeps 16 free at both sides of its cell, a text too
// long for its column ends before that margin, and a cell whose text stands under a widget draws none.
TEST(PagedTableRenders, CellTextKeepsItsMarginsAndAHiddenTextDrawsNothing)
{
    LookScope look(UiStyle::modern, Brightness::light);
    PagedListController<Row> controller([](int) -> QCoro::Task<Result> { co_return Result(); });
    QWidget window;
    window.resize(640, 400);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    PagedDataTable table(&controller, {{u"Name"_s, 200}, {u"Hidden"_s, 200}, {u"Rest"_s}}, [](int) {
        return QStringList{QString(u"很长的会员名字"_s).repeated(8), u"藏在下面"_s, QString()};
    });
    column->addWidget(&table);
    window.show();
    controller.items = {Row(JsonMap{})};
    controller.notify();
    FrameScheduler::settle();
    QTableWidget* grid = table.table();
    ASSERT_EQ(grid->rowCount(), 1);
    grid->item(0, 1)->setForeground(Qt::transparent);
    FrameScheduler::settle();
    const QImage image = grid->viewport()->grab().toImage();
    auto ink = [&image](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                // The table is see-through: only opaque dark pixels are ink.
                n += qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 110;
        return n;
    };
    // The row's rule is the cell's last line: leave it out.
    const QRect name = grid->visualRect(grid->model()->index(0, 0)).adjusted(0, 0, 0, -2);
    const QRect hidden = grid->visualRect(grid->model()->index(0, 1)).adjusted(0, 0, 0, -2);
    EXPECT_GT(ink(name.adjusted(16, 0, -16, 0)), 20) << "the text is drawn";
    EXPECT_EQ(ink(QRect(name.left(), name.top(), 15, name.height())), 0) << "16 free before the text";
    EXPECT_EQ(ink(QRect(name.right() - 14, name.top(), 15, name.height())), 0) << "a cut text ends before the margin";
    EXPECT_EQ(ink(hidden), 0) << "a text under a widget is not drawn";
    controller.dispose();
}

TEST(PagedTableRenders, EmptyLoadingErrorAndFull)
{
    LanguageScope en(S::Kind::En);
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const char* state : {"loading", "empty", "error", "full"}) {
            SCOPED_TRACE(testing::Message() << lookName(style) << " " << state);
            HeldPageServer<Row> server;
            PagedListController<Row> controller(server.fetch(), [](std::exception_ptr) {});
            QWidget window;
            window.setObjectName(u"tessaroPage"_s);
            window.resize(640, 560);
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            auto* table = PagedDataTable::of<Row>(
                &controller, {{u"Member"_s, 0}, {u"Points balance"_s, 160, Qt::AlignRight | Qt::AlignVCenter}},
                [](const Row& r, int) {
                    return QStringList{r.str(u"NAME"_s), QString::number(r.integer(u"POINTS"_s))};
                });
            column->addWidget(table);
            window.show();
            controller.loadData();
            FrameScheduler::settle();
            const QString s = QString::fromLatin1(state);
            if (s == u"empty"_s)
                server.answerNext(rows(0, 0, envelope(1, 0, 0)));
            else if (s == u"error"_s)
                server.failNext();
            else if (s == u"full"_s)
                server.answerNext(rows(1, 12, envelope(1, 3, 52)));
            EXPECT_TRUE(table->header()->isVisible() || s == u"empty"_s || s == u"full"_s);
            saveShot(window.grab(), u"table_%1_%2"_s.arg(QLatin1String(lookName(style)), s));
            if (s == u"loading"_s)
                server.answerNext(rows(0, 0));
            controller.dispose();
        }
    }
}

// Pictures a paged table paints in its cells: no widget a row, each address asked of the network
// once while it is kept (a blank or non-http one never), the picture painted once it came and the
// placeholder while it loads or when it failed, and a column measured with the picture in it.
QByteArray solidPng(const QColor& colour)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PagedTablePictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(photos.start());
        photos.onPath("GET", u"/p/red.png"_s,
                      [](const LoopbackRequest&) { return LoopbackReply::raw(solidPng(Qt::red), 200, "image/png"); });
        photos.onPath("GET", u"/p/gone.png"_s,
                      [](const LoopbackRequest&) { return LoopbackReply::raw("not here", 404); });
        window.resize(700, 600);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        table = PagedDataTable::of<Row>(&controller, {{u"Member"_s, 260}, {u"Points"_s, 0}}, [](const Row& r, int) {
            return QStringList{r.str(u"NAME"_s), u"0"_s};
        });
        column->addWidget(table);
        // Rows 0 and 1 have photos, 2 a blank address, 3 one the network is never asked for; the
        // others share row 0's photo.
        table->setCellPictures([this](int index, int column) -> std::optional<PagedTableCellPicture> {
            if (column != 0)
                return std::nullopt;
            const QString address = index == 1 ? photos.baseUrl() + u"/p/gone.png"_s
                : index == 2                   ? QString()
                : index == 3                   ? u"file:///etc/passwd"_s
                                               : photos.baseUrl() + u"/p/red.png"_s;
            return PagedTableCellPicture{.address = address, .placeholder = u"g头像"_s};
        });
        window.show();
        FrameScheduler::settle();
        Result page;
        for (int i = 0; i < 200; ++i)
            page.items.append(Row(JsonMap{{u"NAME"_s, Json(u"Member %1"_s.arg(i))}}));
        controller.loadData();
        server.answerNext(std::move(page));
        FrameScheduler::settle();
    }
    void TearDown() override { controller.dispose(); }

    // The colour at the middle of a row's picture, as the window shows it.
    QColor pictureMiddle(int row)
    {
        QTableWidget* grid = table->table();
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        const QImage shown = grid->viewport()->grab(cell).toImage();
        return shown.pixelColor(16 + 20, cell.height() / 2);
    }

    int photoRequests() const
    {
        int n = 0;
        for (const LoopbackRequest& r : photos.requests())
            n += r.path.startsWith(u"/p/"_s) ? 1 : 0;
        return n;
    }

    LoopbackServer photos;
    HeldPageServer<Row> server;
    PagedListController<Row> controller{server.fetch(), [](std::exception_ptr) {}};
    QWidget window;
    PagedDataTable* table = nullptr;
};

TEST_F(PagedTablePictures, PhotosArePaintedWithoutAWidgetAndPlaceholdersStandForTheRest)
{
    QTableWidget* grid = table->table();
    ASSERT_EQ(grid->rowCount(), 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->shownPicture(0, 0) && table->shownPicture(0, 0)->loaded; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos.requests().size() >= 2; }, 5000));
    FrameScheduler::settle();

    EXPECT_EQ(table->shownPicture(0, 0)->requested, photos.baseUrl() + u"/p/red.png"_s);
    EXPECT_EQ(pictureMiddle(0), QColor(Qt::red)) << "the photo that came is painted";
    EXPECT_EQ(pictureMiddle(4), QColor(Qt::red)) << "and in every row of the same address";
    EXPECT_FALSE(table->shownPicture(1, 0)->loaded) << "a failed photo leaves the placeholder";
    EXPECT_EQ(table->shownPicture(1, 0)->requested, photos.baseUrl() + u"/p/gone.png"_s);
    EXPECT_NE(pictureMiddle(1), QColor(Qt::red));
    EXPECT_EQ(pictureMiddle(1), pictureMiddle(2)) << "the placeholder, as for a blank address";
    EXPECT_EQ(table->shownPicture(2, 0)->requested, QString());
    EXPECT_EQ(table->shownPicture(3, 0)->requested, QString()) << "only http and https reach the network";
    EXPECT_FALSE(table->shownPicture(0, 1).has_value()) << "only the column given pictures has them";
    EXPECT_EQ(photoRequests(), 2) << "each address asked once";
    for (int r = 0; r < grid->rowCount(); ++r)
        ASSERT_EQ(grid->cellWidget(r, 0), nullptr) << "no widget a row";
}

TEST_F(PagedTablePictures, RowsComingNearAgainAskNothingAgainAndFarRowsHoldNone)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->shownPicture(0, 0) && table->shownPicture(0, 0)->loaded; }, 5000));
    const int fetches = table->pictureFetches();
    QScrollBar* bar = table->verticalScrollBar();
    bar->setValue(bar->maximum());
    FrameScheduler::settle();
    EXPECT_FALSE(table->shownPicture(0, 0).has_value()) << "a row far from the view holds no picture";
    ASSERT_TRUE(table->shownPicture(199, 0).has_value());
    bar->setValue(0);
    FrameScheduler::settle();
    ASSERT_TRUE(table->shownPicture(0, 0).has_value());
    EXPECT_TRUE(table->shownPicture(0, 0)->loaded) << "the photo kept is painted at once";
    EXPECT_EQ(table->pictureFetches(), fetches);
    EXPECT_EQ(photoRequests(), 2);
}

// A cell with a picture asks for the room of the picture, its gap and its text, so a column
// fitted to its cells shows the whole name beside the picture.
TEST_F(PagedTablePictures, ACellMeasuresItsPictureBesideItsText)
{
    QTableWidget* grid = table->table();
    const QModelIndex pictured = grid->model()->index(0, 0);
    const QFontMetrics fm(grid->font());
    const PagedTableCellPicture room;
    const int needed = room.inset + room.size + room.gap + fm.horizontalAdvance(u"Member 0"_s) + room.inset;
    EXPECT_GE(grid->sizeHintForIndex(pictured).width(), needed);
}

// The lazy grids draw a cell's text from a kept layout: every pixel as the style draws the cell,
// whatever the text's alignment, the row's height, a selected row, the focused cell or a text that
// must be elided; and a text that changes is drawn as it is now.
class TextGrid : public LazyRowsGrid
{
public:
    TextGrid(QList<Qt::Alignment> alignments, QList<QStringList> rows)
        : LazyRowsGrid(alignments, nullptr), rows_(std::move(rows))
    {
        setColumnCount(int(alignments.size()));
        setRowCount(int(rows_.size()));
        placeRows();
    }
    void setTexts(QList<QStringList> rows)
    {
        rows_ = std::move(rows);
        clearRows();
        setRowCount(int(rows_.size()));
        placeRows();
    }

protected:
    int rowsWithTexts() const override { return int(rows_.size()); }
    QStringList rowTexts(int row) const override { return rows_.value(row); }

private:
    QList<QStringList> rows_;
};

// The grid as its own delegate draws it, and as the stock delegate does.
std::pair<QImage, QImage> bothWays(TextGrid& grid)
{
    grid.show();
    FrameScheduler::settle();
    const QImage own = grid.grab().toImage();
    QAbstractItemDelegate* kept = grid.itemDelegate();
    QStyledItemDelegate stock;
    grid.setItemDelegate(&stock);
    const QImage plain = grid.grab().toImage();
    grid.setItemDelegate(kept);
    return {own, plain};
}

struct Case
{
    const char* name;
    int rowHeight;
    int pixelSize; // of the grid's font; 0 keeps the style's
    bool selectRow;
    bool focusCell;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class LazyRowsGridPaint : public ::testing::TestWithParam<Case>
{};

TEST_P(LazyRowsGridPaint, EveryPixelAsTheStyleDrawsTheCell)
{
    const Case& c = GetParam();
    for (const ShotLook& look : kShotLooks) {
        SCOPED_TRACE(look.look);
        LookScope scope(look.style);
        TextGrid grid({Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter,
                       Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignBottom},
                      {{u"会员 1"_s, u"¥1,200.50"_s, u"中"_s, u"top"_s, u"bottom"_s},
                       {u"V000123"_s, u"0.00"_s, u"centred text"_s, u"上"_s, u"下"_s},
                       {u"a text far too long for the narrow column it stands in"_s, u"-20"_s, u"x"_s, u"y"_s, u"z"_s},
                       {u""_s, u"  spaced  "_s, u"ٱلعربية"_s, u"ä"_s, u"ß"_s}});
        if (c.pixelSize > 0) {
            QFont font = grid.font();
            font.setPixelSize(c.pixelSize);
            grid.setFont(font);
        }
        grid.verticalHeader()->setDefaultSectionSize(c.rowHeight);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setSelectionMode(QAbstractItemView::SingleSelection);
        for (int col = 0; col < grid.columnCount(); ++col)
            grid.setColumnWidth(col, col == 0 ? 140 : 97);
        grid.resize(620, 6 * c.rowHeight);
        if (c.selectRow)
            grid.selectRow(1);
        if (c.focusCell) {
            grid.setFocus();
            grid.setCurrentCell(2, 1, QItemSelectionModel::NoUpdate);
        }
        const auto [own, plain] = bothWays(grid);
        ASSERT_FALSE(own.isNull());
        EXPECT_EQ(own, plain) << "the kept layouts draw what the style draws";
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, LazyRowsGridPaint,
                         ::testing::Values(Case{"plain", 44, 0, false, false}, Case{"odd height", 45, 0, false, false},
                                           Case{"large font", 57, 19, false, false},
                                           Case{"small font", 31, 11, false, false},
                                           Case{"selected row", 44, 13, true, false},
                                           Case{"focused cell", 44, 0, false, true}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             return name.replace(u' ', u'_').toStdString();
                         });

// A row's texts written again (another answer) are drawn as they are now, not as they were kept.
TEST(LazyRowsGridText, ANewTextIsDrawnAsItIsNow)
{
    TextGrid grid({Qt::AlignLeft | Qt::AlignVCenter}, {{u"11111"_s}});
    grid.setColumnWidth(0, 200);
    grid.resize(260, 120);
    grid.show();
    FrameScheduler::settle();
    const QImage before = grid.grab().toImage();
    grid.setTexts({{u"22222"_s}});
    FrameScheduler::settle();
    const auto [own, plain] = bothWays(grid);
    EXPECT_NE(own, before);
    EXPECT_EQ(own, plain);
}

} // namespace
