// The wide tables of the balance inquiry and the sales analysis, each holding three pages: every row
// the window shows carries the member or item of its own row, at the top, in the middle, at the
// end, and after a page was added while the middle was shown; pictures of both looks when asked.

#include "core/app/app_navigator.h"
#include "core/platform/server_image.h"
#include "core/platform/server_image_view.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/a11y/a11y.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/theme/report_image.h"
#include "features/reports/hyyecx_report_page.h"
#include "features/reports/spxsfx_report_page.h"
#include "features/reports/widgets/report_panels.h"
#include "features/reports/widgets/report_texts.h"
#include "shared/models/login_model.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"
#include "support/tab_round.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Page and row arithmetic in the tests all rests on this: one load adds exactly this many rows, so
// the expected counts run 20, 40, 60.
constexpr int kPageSize = 20;
// The scrolling test waits for the first page and then loads two more, so its last row count check
// holds only while this is 3.
constexpr int kPages = 3;

// Builds one reply page by calling row with indexes that run on across pages. PN counts from 1:
// page 1 asks for rows 0 to 19, page 2 for 20 to 39, page 3 for 40 to 59. A row's index is thus
// its place in the whole table, which lets a check work out what any table row must show without
// keeping the replies.
JsonMap pageOf(const std::function<JsonMap(int)>& row, qint64 pn)
{
    JsonList list;
    for (int i = 0; i < kPageSize; ++i)
        list.append(Json(row(int(pn - 1) * kPageSize + i)));
    JsonMap page{{u"PN"_s, pn},
                 {u"PageNumber"_s, qint64(kPages)},
                 {u"PageSize"_s, qint64(kPageSize)},
                 {u"TotalNumber"_s, qint64(kPages * kPageSize)},
                 {u"DataArr"_s, Json(list)}};
    return JsonMap{{u"PageData"_s, Json(page)}};
}

// What a row's cell shows: its name line and what names its picture.
struct Shown
{
    QString name;
    QString picture;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as Shown;
// without it a failed comparison prints raw bytes instead of the two strings.
void PrintTo(const Shown& s, std::ostream* os)
{
    *os << "{" << s.name.toStdString() << ", " << s.picture.toStdString() << "}";
}

class ReportWideTablesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, and the login is in place before the harness builds its
        // root page.
        LoopbackTest::SetUp();
        LoginModel login;
        login.setShopID(u"12"_s);
        Session::instance().beginLogin(login, u"s"_s);
        nav = std::make_unique<NavHarness>(QSize(1366, 768));
        nav->setRoot(u"ReportPage"_s);
    }
    void TearDown() override
    {
        // The harness goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        nav.reset();
        LoopbackTest::TearDown();
    }

    // One report with a wide table: how it is served, opened, paged and read.
    struct Report
    {
        const char* name;
        // The key under which the loopback server's handler for this report is registered.
        QString code;
        std::function<JsonMap(int index, const QString& base)> row;
        std::function<AppPage*()> make;
        // Waits for the first page, or loads one more; false when the rows did not come.
        std::function<bool(AppPage*, bool first)> load;
        std::function<PagedDataTable*(AppPage*)> table;
        // What the row's first cell shows; none when it shows nothing of its own.
        std::function<std::optional<Shown>(PagedDataTable* table, int row)> shown;
        std::function<Shown(int index, const QString& base)> expected;
    };

    // Static, with lambdas that capture nothing: the server's address belongs to a running
    // fixture, so it is handed in as base on each call.
    static std::vector<Report> reports()
    {
        return {
            {"balance-inquiry", u"21002070601_v2"_s,
             [](int i, const QString& base) {
                 return JsonMap{{u"ID"_s, QString::number(i)},
                                {u"NAME"_s, u"会员%1"_s.arg(i)},
                                {u"CODE"_s, u"V%1"_s.arg(i, 4, 10, QChar(u'0'))},
                                {u"MONEY"_s, 100 + i},
                                {u"IMAGEURL"_s, u"%1/vip/%2.png"_s.arg(base).arg(i)}};
             },
             [] { return static_cast<AppPage*>(new HYYECXReportPage); },
             [](AppPage* p, bool first) {
                 auto* list = static_cast<HYYECXReportPage*>(p)->list();
                 // The goal is fixed before loadMore runs. With 20 rows present it is 40; counted
                 // afterwards, it would already include the new rows and the wait would run out.
                 const int rows = first ? kPageSize : list->itemCount() + kPageSize;
                 if (!first)
                     awaitTask(list->loadMore());
                 // Both conditions matter: enough rows, and no load still under way when the
                 // caller goes on. After 5000 ms without them the wait gives false.
                 return QTest::qWaitFor([list, rows] { return list->itemCount() >= rows && !list->loading(); }, 5000);
             },
             [](AppPage* p) { return p->findChild<PagedDataTable*>(u"hyyecx-table"_s); },
             // The table paints the member: its text beside its photo.
             [](PagedDataTable* table, int row) -> std::optional<Shown> {
                 const std::optional<PagedDataTable::ShownPicture> photo = table->shownPicture(row, 0);
                 const QTableWidgetItem* item = table->table()->item(row, 0);
                 if (!photo || !item)
                     return std::nullopt;
                 // An EXPECT is used because this lambda returns a value, and the ASSERT macros
                 // only work in functions returning void.
                 EXPECT_EQ(table->table()->cellWidget(row, 0), nullptr) << "no widget a row";
                 return Shown{item->text(), photo->requested};
             },
             [](int i, const QString& base) {
                 return Shown{reportsANameCode(u"会员%1"_s.arg(i), u"V%1"_s.arg(i, 4, 10, QChar(u'0'))),
                              u"%1/vip/%2.png"_s.arg(base).arg(i)};
             }},
            {"sales-analysis", u"21002070701_v3"_s,
             [](int i, const QString&) {
                 return JsonMap{{u"GOODSID"_s, u"G%1"_s.arg(i)},
                                {u"GOODSNAME"_s, u"商品%1"_s.arg(i)},
                                {u"GOODSCODE"_s, u"C%1"_s.arg(i)},
                                {u"GOODSMODE"_s, i % 4 == 3 ? 1 : 0},
                                {u"SALEMONEY"_s, 10.5 + i}};
             },
             [] { return static_cast<AppPage*>(new SPXSFXReportPage); },
             [](AppPage* p, bool first) {
                 ReportTab* tab = static_cast<SPXSFXReportPage*>(p)->tab(0);
                 // Same reckoning as for the other report: the target is taken from the row count
                 // before the next page is asked for.
                 const qsizetype rows = first ? kPageSize : tab->rows().size() + kPageSize;
                 if (!first)
                     awaitTask(tab->loadMore());
                 return QTest::qWaitFor([tab, rows] { return tab->rows().size() >= rows && !tab->loading(); }, 5000);
             },
             [](AppPage* p) { return p->findChild<PagedDataTable*>(u"spxsfx-table"_s); },
             [](PagedDataTable* table, int row) -> std::optional<Shown> {
                 QTableWidget* grid = table->table();
                 const QWidget* cell = grid->cellWidget(row, 0);
                 if (!cell)
                     return std::nullopt;
                 EXPECT_TRUE(cell->isVisible());
                 // Both rectangles are in the coordinates of the grid's viewport, the parent of
                 // cell widgets. A widget left behind when rows moved would hold the right text in
                 // the wrong place, which comparing texts alone cannot show.
                 EXPECT_EQ(cell->geometry(), grid->visualRect(grid->model()->index(row, 0)))
                     << "the cell stands over its own row";
                 const auto* name = cell->findChild<ReportsHiText*>();
                 // The cast gives null both when no child has that name and when it is another
                 // kind of widget. The picture string is then empty and the comparison with the
                 // expected one fails.
                 const auto* image = qobject_cast<const ServerImageView*>(cell->findChild<QWidget*>(u"spxsfx-image"_s));
                 return Shown{name ? name->text() : QString(),
                              image ? image->accessibleName() + u" "_s + image->requestedUrl() : QString()};
             },
             [](int i, const QString&) {
                 return Shown{reportsANameCode(u"商品%1"_s.arg(i), u"C%1"_s.arg(i)),
                              u"商品图片：商品%1 "_s.arg(i) + ServerImage::url(u"goodsimage"_s, u"G%1"_s.arg(i))};
             }},
        };
    }

    // Every row the table's area shows has its cell, showing its own row; returns how many were seen.
    static int checkRowsInView(const Report& report, PagedDataTable* table, const QString& base)
    {
        QTableWidget* grid = table->table();
        const QRect view = table->viewport()->rect();
        int seen = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QRect cell = grid->visualRect(grid->model()->index(r, 0));
            // The grid sits inside the table's own scrolling area, so a cell's rectangle has to be
            // moved from the grid's viewport into the outer one before the two can be compared.
            const QRect placed(grid->viewport()->mapTo(table->viewport(), cell.topLeft()), cell.size());
            // A row that is only partly visible still intersects and is checked too.
            if (!placed.intersects(view))
                continue;
            ++seen;
            SCOPED_TRACE(r);
            const Shown expected = report.expected(r, base);
            // The item may be missing, so this is tested before its text is read. The loop carries
            // on to report the other rows as well.
            if (!grid->item(r, 0)) {
                ADD_FAILURE() << "a row in view without its items";
                continue;
            }
            // The item's text is checked apart from what the cell displays, since a cell widget
            // can be right while the item beneath it is not.
            EXPECT_EQ(grid->item(r, 0)->text(), expected.name) << "the cell's own text";
            const std::optional<Shown> shown = report.shown(table, r);
            if (!shown) {
                ADD_FAILURE() << "a row in view without its cell";
                continue;
            }
            EXPECT_EQ(*shown, expected);
        }
        return seen;
    }

    std::unique_ptr<NavHarness> nav;
};

TEST_F(ReportWideTablesTest, EveryRowInViewShowsItsOwnMemberOrItemWhereverTheTableStands)
{
    const QString base = server.baseUrl();
    for (const Report& report : reports()) {
        for (const ShotLook& look : kShotLooks) {
            SCOPED_TRACE(testing::Message() << report.name << " " << look.look);
            // Look and language are set before the page is made and stay until the end of this
            // round, after the page was popped.
            LookScope scope(look.style);
            LanguageScope zh(S::Kind::Zh);
            // Registered before the page is pushed, because the page sends its first request by
            // itself; load with true merely waits for the answer.
            server.on(report.code, [&report, base](const LoopbackRequest& r) {
                return LoopbackReply::ok(
                    pageOf([&report, base](int i) { return report.row(i, base); }, r.param(u"PN"_s).toLongLong()));
            });
            AppPage* page = report.make();
            AppNavigator::push(page);
            NavHarness::settle();
            ASSERT_TRUE(report.load(page, true));
            NavHarness::settle();
            PagedDataTable* table = report.table(page);
            ASSERT_NE(table, nullptr) << "the wide table";
            QScrollBar* bar = table->verticalScrollBar();
            const auto shot = [&](const char* where) {
                saveShot(nav->window->grab(),
                         u"wide-table-%1-%2-%3"_s.arg(QLatin1String(report.name), QLatin1String(look.look),
                                                      QLatin1String(where)));
            };
            // Requiring more than three rows keeps the check from passing on an empty or collapsed
            // table, where the loop would compare nothing.
            EXPECT_GT(checkRowsInView(report, table, base), 3) << "the top";
            shot("top");

            ASSERT_TRUE(report.load(page, false));
            NavHarness::settle();
            ASSERT_EQ(table->table()->rowCount(), 2 * kPageSize);
            // The maximum is read after the second page has been laid out, so the middle is that
            // of 40 rows.
            bar->setValue(bar->maximum() / 2);
            NavHarness::settle();
            EXPECT_GT(checkRowsInView(report, table, base), 3) << "the middle of two pages";
            shot("middle");

            // The last page comes while the middle is shown.
            const int middle = bar->value();
            ASSERT_TRUE(report.load(page, false));
            NavHarness::settle();
            ASSERT_EQ(table->table()->rowCount(), kPages * kPageSize);
            // Adding rows raises the bar's maximum but must leave its value alone, or the reader
            // would be thrown to another place in the table.
            EXPECT_EQ(bar->value(), middle);
            EXPECT_GT(checkRowsInView(report, table, base), 3) << "the middle after a page was added";

            bar->setValue(bar->maximum());
            NavHarness::settle();
            EXPECT_GT(checkRowsInView(report, table, base), 3) << "the end";
            shot("end");
            bar->setValue(0);
            NavHarness::settle();
            // The first rows have been out of view since the start, so this shows that returning
            // to them still gives each its own content.
            EXPECT_GT(checkRowsInView(report, table, base), 3) << "back at the top";

            AppNavigator::pop(page);
            NavHarness::settle();
            // Deferred deletions are not handled by merely processing events at the same loop
            // level, so they are sent explicitly. The old page's widgets are then gone before the
            // next round builds a new page.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// A table is one Tab stop: the arrow keys walk its cells, the current cell being the child a screen
// reader is told has the focus, and one Tab leaves the table.
void expectArrowsWalkTheCells(QTableView* grid)
{
    grid->setFocus(Qt::TabFocusReason);
    NavHarness::settle();
    ASSERT_TRUE(grid->hasFocus());
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_FALSE(table->text(QAccessible::Name).isEmpty());
    // The walk is measured from whatever cell is current on entry, not from a fixed corner.
    const QModelIndex start = grid->currentIndex();
    ASSERT_TRUE(start.isValid()) << "entering the table makes a cell the current one";
    int row = start.row(), column = start.column();
    struct Step
    {
        Qt::Key key;
        int rows, columns;
    };
    // From row 0, column 0 the walk visits (0,1), (1,1), (2,1), (2,0) and (1,0), using each arrow
    // key at least once and staying inside the grid.
    for (const Step& step : {Step{Qt::Key_Right, 0, 1}, Step{Qt::Key_Down, 1, 0}, Step{Qt::Key_Down, 1, 0},
                             Step{Qt::Key_Left, 0, -1}, Step{Qt::Key_Up, -1, 0}}) {
        QTest::keyClick(grid, step.key);
        NavHarness::settle();
        row += step.rows;
        column += step.columns;
        SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
        // These are ASSERTs because each step counts on from the last one; after one wrong move
        // all later positions would fail as well.
        ASSERT_EQ(grid->currentIndex().row(), row);
        ASSERT_EQ(grid->currentIndex().column(), column);
        ASSERT_TRUE(grid->hasFocus());
        // Asked of the table's interface anew after each key, so it must follow the current cell
        // rather than stay on the first one.
        QAccessibleInterface* cell = table->focusChild();
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->tableCellInterface(), nullptr);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), column);
        EXPECT_EQ(cell->text(QAccessible::Name), grid->model()->index(row, column).data().toString());
    }
    QTest::keyClick(grid, Qt::Key_Tab);
    NavHarness::settle();
    QWidget* now = QApplication::focusWidget();
    // Focus on a child of the grid, such as a widget inside a cell, does not count as having left.
    EXPECT_TRUE(now && now != grid && !grid->isAncestorOf(now)) << "one Tab leaves the table";
    QTest::keyClick(now, Qt::Key_Backtab, Qt::ShiftModifier);
    NavHarness::settle();
    EXPECT_TRUE(grid->hasFocus()) << "and Shift+Tab comes back to it";
}

TEST_F(ReportWideTablesTest, TabGoesRoundTheReportAndArrowKeysWalkTheTable)
{
    nav->window->activateWindow();
    // Qt reports keyboard focus only for widgets in the active window, so without this wait the
    // focus checks could fail for no fault of the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
    const QString base = server.baseUrl();
    for (const Report& report : reports()) {
        SCOPED_TRACE(report.name);
        server.on(report.code, [&report, base](const LoopbackRequest& r) {
            return LoopbackReply::ok(
                pageOf([&report, base](int i) { return report.row(i, base); }, r.param(u"PN"_s).toLongLong()));
        });
        AppPage* page = report.make();
        AppNavigator::push(page);
        NavHarness::settle();
        ASSERT_TRUE(report.load(page, true));
        NavHarness::settle();
        PagedDataTable* table = report.table(page);
        ASSERT_NE(table, nullptr);
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the entries found.
        EXPECT_EQ(tab_round::faults(nav->navigator->top()->view()), QStringList()) << "Tab round the report";
        // The inner grid is passed, not the surrounding table, because that is the widget that
        // takes the focus and holds the current cell.
        expectArrowsWalkTheCells(table->table());
        AppNavigator::pop(page);
        NavHarness::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The reports' own data table (the checkout and void statistics) walks the same way.
TEST(ReportDataTableKeys, ArrowKeysWalkTheCellsAndTabLeavesTheTable)
{
    A11y::install(); // as the application does when it starts
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(u"之前"_s));
    // Three rows and three columns leave room for the two steps down and one to the right that the
    // walk makes from the first cell.
    auto* data = new ReportsBDataTable(
        {{u"单号"_s}, {u"金额"_s, true}, {u"操作员"_s}},
        {{u"B1"_s, u"10.00"_s, u"李丽"_s}, {u"B2"_s, u"20.00"_s, u"王敏"_s}, {u"B3"_s, u"30.00"_s, u"张伟"_s}}, {},
        false);
    column->addWidget(data);
    // Gives Tab a place to land once it leaves the table.
    column->addWidget(new QPushButton(u"之后"_s));
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* grid = data->findChild<QTableWidget*>();
    ASSERT_NE(grid, nullptr);
    expectArrowsWalkTheCells(grid);
}

} // namespace
