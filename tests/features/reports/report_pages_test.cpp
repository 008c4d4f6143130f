// The seven report pages against the loopback server: what each request carries and in which
// order, what the rows, tables and totals show, where a tap leads, and the stale answers that
// must change nothing.

#include "core/app/app_navigator.h"
#include "core/net/answer_parse.h"
#include "core/platform/photo_browser.h"
#include "core/report/held_report_sender.h"
#include "core/report/report_query.h"
#include "core/report/report_row_shell.h"
#include "core/report/report_segment_bar.h"
#include "core/report/report_simple_page.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/bill/bill_info_page.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_table.h"
#include "core/ui/theme/report_image.h"
#include "features/reports/djzftj_report_page.h"
#include "features/reports/dpjygk_report_page.h"
#include "features/reports/hycztj_report_page.h"
#include "features/reports/hyyecx_report_page.h"
#include "features/reports/hyzctj_report_page.h"
#include "features/reports/report_filter_pages.h"
#include "features/reports/report_page_kit.h"
#include "features/reports/syjztj_report_page.h"
#include "features/reports/szjytj_report_page.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/progress_strip.h"
#include "features/reports/widgets/report_charts.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "shared/models/login_model.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Opens report pages in a test window, answers them from handlers and compares the recorded
// requests with the rows, cells and totals on screen. Handlers are registered before a page opens;
// a test then waits on the server's request count or on the tab's load count and lets the events
// settle before it reads widgets. The helper below builds the paged answer that the list reports
// share. One test replaces the server with a held sender to decide itself when an answer lands.
// The message hook and the scanner are shared by the process, so the fixture puts them back after
// each test.
JsonMap paged(const QList<JsonMap>& rows, qint64 pn = 1, qint64 pageNumber = 1, JsonMap top = {})
{
    JsonList list;
    for (const JsonMap& r : rows)
        list.append(Json(r));
    // pn is the page served and pageNumber the number of pages, so (2, 2) is the last of two.
    // TotalNumber counts just the rows passed in, not those of other pages.
    JsonMap page{{u"PN"_s, pn},
                 {u"PageNumber"_s, pageNumber},
                 {u"PageSize"_s, qint64(20)},
                 {u"TotalNumber"_s, qint64(rows.size())},
                 {u"DataArr"_s, Json(list)}};
    // The totals stand beside PageData at the top level, not inside it. The deep copy keeps the
    // insert away from a map the caller may still hold: a top of {billcount: 1} becomes
    // {billcount: 1, PageData: ...}.
    JsonMap data = top.deepCopy();
    data.insert(u"PageData"_s, Json(page));
    return data;
}

// Fixture for the pages: a logged-in session for shop 12, a window made anew for each test, and a
// record of the texts that pass through the message hook. Login comes before the first page opens,
// because requests take their shop from it.
class ReportPagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        LoginModel login;
        login.setShopID(u"12"_s);
        login.setShopName(u"中山路店"_s);
        Session::instance().beginLogin(login, u"s"_s);
        // Records each text and hands it back unchanged, so messages show as usual. The hook holds
        // a pointer to the fixture and must not outlive it.
        Hud::setTextLocalizer([this](const QString& text) {
            hud << text;
            return text;
        });
        nav = std::make_unique<NavHarness>(QSize(600, 900));
        nav->setRoot(u"ReportPage"_s);
    }
    void TearDown() override
    {
        // The window goes first, while the hook and the server are still there for whatever its
        // pages do as they close.
        nav.reset();
        // A static member of the page; a scanner left in place would keep references to the locals
        // of a finished test.
        HYYECXReportPage::scanner = nullptr;
        // Drops the hook that points into this fixture before the fixture is destroyed.
        Hud::setTextLocalizer({});
        LoopbackTest::TearDown();
    }

    // Resizes the window before the page is made, so the page is laid out for that width from the
    // start: at 600 the reports show cards, at 1280 a table. The raw pointer is for looking at the
    // page; it is dead once the page has been popped.
    template <typename P> P* open(QSize size = QSize(600, 900))
    {
        nav->window->resize(size);
        auto* page = new P;
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    // Counts the requests that have reached the server, which says nothing about answers already
    // taken by the page. It is satisfied by more than count, so a test that needs an exact number
    // has to compare the size itself.
    bool waitFor(const QString& code, int count)
    {
        const bool reached = QTest::qWaitFor([&] { return server.requestsFor(code).size() >= count; }, 5000);
        NavHarness::settle();
        return reached;
    }
    // Waits until the shown tab has taken as many answers.
    static bool waitLoads(ReportTab* tab, int count)
    {
        // The tab must also be idle, since the count alone could be reached while a later load is
        // still running.
        const bool done = QTest::qWaitFor([&] { return tab->loadCount() >= count && !tab->loading(); }, 5000);
        NavHarness::settle();
        return done;
    }
    // Collects the texts of one widget type in findChildren order. isVisibleTo(root) leaves out
    // children hidden below the root, such as the parts of a layout that is not in use.
    template <typename T> static QStringList texts(QWidget* root)
    {
        QStringList out;
        for (T* t : root->findChildren<T*>())
            if (t->isVisibleTo(root))
                out << t->text();
        return out;
    }
    // The report's own keys of a request, without the signing ones; the client sends them sorted.
    static QStringList keysOf(const LoopbackRequest& r)
    {
        // The signing parameters are on every request and say nothing about the report, so they
        // are dropped; what remains is an exact list, and an extra key fails a test just as a
        // lacking one does.
        QStringList keys;
        for (const QString& k : r.paramNames())
            if (!QStringList{u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"signature"_s}.contains(k))
                keys << k;
        keys.sort();
        return keys;
    }
    // Lets a test list its keys in reading order and still compare them with keysOf, which returns
    // them sorted.
    static QStringList sorted(QStringList keys)
    {
        keys.sort();
        return keys;
    }
    // A cell without an item reads as an empty text, so the caller gets one entry per column and
    // may index by column number.
    static QStringList row(QTableWidget* grid, int r)
    {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return cells;
    }

    QStringList hud;
    // Held by pointer so that TearDown can destroy the window at a chosen moment, before the hook
    // and the server go.
    std::unique_ptr<NavHarness> nav;
};

// ---- checkout ----------------------------------------------------------------------------------

// The bill lists' sums: a dash before the answer and for a sum no amount can be, never a zero or
// a raw value.
TEST(ReportBillSummary, SumsShowADashWithoutAFigure)
{
    // Takes the Chinese texts directly, without switching the language of the process. The shared
    // pointer has to stay alive as long as the reference s made from it.
    const std::shared_ptr<const S> zh = LanguageScope::setOf(S::Kind::Zh);
    const S& s = *zh;
    // No answer and an answer without sums are two cases: the first gives dashes, the second 0
    // bills and ¥0.00. Infinity, NaN as text and the largest 64-bit integer, as a number or as
    // text, count as no figure and give the dash.
    const struct
    {
        const char* name;
        std::optional<JsonMap> data;
        QString count, total;
    } cases[] = {
        {"before the answer", std::nullopt, u"合计单据数:\u2014"_s, u"合计金额:\u2014"_s},
        {"figures", JsonMap{{u"billcount"_s, 3}, {u"totalmoney"_s, 12.5}}, u"合计单据数:3笔"_s, u"合计金额:¥12.50"_s},
        {"missing sums", JsonMap{}, u"合计单据数:0笔"_s, u"合计金额:¥0.00"_s},
        {"no figures",
         JsonMap{{u"billcount"_s, std::numeric_limits<qint64>::max()},
                 {u"totalmoney"_s, std::numeric_limits<double>::infinity()}},
         u"合计单据数:\u2014"_s, u"合计金额:\u2014"_s},
        {"texts that are no figures", JsonMap{{u"billcount"_s, u"NaN"_s}, {u"totalmoney"_s, u"9223372036854775807"_s}},
         u"合计单据数:\u2014"_s, u"合计金额:\u2014"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportPageKit::billCountText(c.data, s), c.count);
        EXPECT_EQ(ReportPageKit::billTotalText(c.data, s), c.total);
    }
}

TEST_F(ReportPagesTest, CheckoutCustomNegativeBillsThenAPresetTabSendsOnlyTheLoginShop)
{
    server.on(u"21002070201_v4"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({})); });
    auto* page = open<SYJZTJReportPage>();
    ASSERT_TRUE(waitFor(u"21002070201_v4"_s, 1));

    // Tab 4 is the custom range. Selecting it opens the filter and the request follows only from
    // its confirm, which is why the second request is awaited after that.
    page->selectTab(4);
    NavHarness::settle();
    auto* filter = nav->window->findChild<SYJZTJFilterPage*>();
    ASSERT_NE(filter, nullptr) << "the custom tab opens the checkout filter";
    QTest::mouseClick(filter->findChild<SevenSwitch*>(u"syjztjFilterNegative"_s), Qt::LeftButton);
    filter->confirm();
    ASSERT_TRUE(waitFor(u"21002070201_v4"_s, 2));
    // Index 0 is the load made on opening, so the custom request is at 1 and the preset one at 2.
    const LoopbackRequest custom = server.requestsFor(u"21002070201_v4"_s).at(1);
    EXPECT_EQ(keysOf(custom),
              sorted({u"SaleTypes"_s, u"BeginDate"_s, u"EndDate"_s, u"ShopID"_s, u"isBack"_s, u"PN"_s}));
    EXPECT_EQ(custom.param(u"isBack"_s), u"true"_s);
    EXPECT_EQ(custom.param(u"PN"_s), u"1"_s);

    page->selectTab(1);
    ASSERT_TRUE(waitFor(u"21002070201_v4"_s, 3));
    const LoopbackRequest preset = server.requestsFor(u"21002070201_v4"_s).at(2);
    // The switch was on for the custom tab; the preset tab must not inherit it. The shop falls
    // back to the login shop, sent as a quoted id.
    EXPECT_EQ(preset.param(u"isBack"_s), u"false"_s);
    EXPECT_EQ(preset.param(u"ShopID"_s), u"'12'"_s);
}

TEST_F(ReportPagesTest, CheckoutWideTableLeavesAZeroTotalEmptyAndItsPhotoCellOpensTheBrowser)
{
    // Two pairs are set against each other: a total of 0 with a discount of 5, and 0 points with 3
    // of points money. In both pairs the second amount has to vanish with the first, although it
    // is not zero itself.
    const JsonMap bill{{u"RN"_s, 1},
                       {u"BILLID"_s, u"B9"_s},
                       {u"TOTALMONEY"_s, 0},
                       {u"FAVORMONEY"_s, 5},
                       {u"PAYMONEY"_s, 1234567890.12},
                       {u"PAYINTEGRAL"_s, 0},
                       {u"INTEGRALMONEY"_s, 3},
                       {u"IMAGECOUNT"_s, 3},
                       {u"VIPNAME"_s, u"张三"_s}};
    server.on(u"21002070201_v4"_s, [bill](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({bill}, 1, 1, {{u"billcount"_s, 1}, {u"totalmoney"_s, 1234567890.12}}));
    });
    server.on(BillInfoPage::kLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap()}});
    });
    // The width of 1280 brings up the table; at the default 600 there would be cards and no grid
    // to find.
    auto* page = open<SYJZTJReportPage>(QSize(1280, 900));
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    QTableWidget* grid = page->findChild<QTableWidget*>(u"reportsBDataTableGrid"_s);
    ASSERT_NE(grid, nullptr);
    // Asserted before the cells are indexed: 18 columns make 17 the last one, the photo column.
    ASSERT_EQ(grid->columnCount(), 18);
    const QStringList cells = row(grid, 0);
    EXPECT_EQ(cells.at(4), u"¥1234567890.12"_s) << "exact to the cent at any size";
    EXPECT_EQ(cells.at(6), QString()) << "total";
    EXPECT_EQ(cells.at(7), QString()) << "the discount follows the total";
    EXPECT_EQ(cells.at(10), QString()) << "no points used";
    EXPECT_EQ(cells.at(11), QString());
    QWidget* photo = grid->cellWidget(0, 17);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->accessibleName(), u"单据图数量: 3"_s);
    // Empty labels in the photo cell are left out, so the comparison sees just what can be read
    // there.
    QStringList photoTexts;
    for (const QLabel* label : photo->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            photoTexts << label->text();
    EXPECT_EQ(photoTexts, QStringList{u"3"_s}) << "the photo cell tells the count";
    EXPECT_EQ(cells.at(17), u"3"_s) << "the cell keeps its text for reading aloud";
    EXPECT_TRUE(photo->autoFillBackground()) << "the photo cell covers its text, which would show beside it";

    // The signal is emitted directly, so the column alone decides what opens: 17 leads to the
    // photos, 2 to the bill.
    emit grid->cellClicked(0, 17);
    NavHarness::settle();
    EXPECT_NE(nav->window->findChild<PhotoBrowserPage*>(), nullptr);
    EXPECT_TRUE(server.requestsFor(BillInfoPage::kLoadCode).isEmpty()) << "the photo cell does not open the bill";
    // The browser is closed first, so the bill page opened next comes from the table again.
    AppNavigator::pop(nav->window->findChild<PhotoBrowserPage*>());
    NavHarness::settle();

    emit grid->cellClicked(0, 2);
    ASSERT_TRUE(waitFor(BillInfoPage::kLoadCode, 1));
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).at(0).param(u"BillID"_s), u"B9"_s);

    // The keyboard opens the bill too: Enter or Space on the current row.
    int opened = 1;
    // One bill request has been made by the click above. Return makes it two and Space three, so
    // at(opened - 1) is the newest request in each pass.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        AppNavigator::pop(nav->window->findChild<BillInfoPage*>());
        NavHarness::settle();
        // The bill page had taken the focus, so the table gets it back, and the current cell tells
        // the key which row to open.
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentCell(0, 2);
        QTest::keyClick(grid, key);
        ++opened;
        ASSERT_TRUE(waitFor(BillInfoPage::kLoadCode, opened)) << "key " << key;
        EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).at(opened - 1).param(u"BillID"_s), u"B9"_s);
    }
    // Tab goes on past the table in one press, not cell by cell.
    AppNavigator::pop(nav->window->findChild<BillInfoPage*>());
    NavHarness::settle();
    grid->setFocus(Qt::TabFocusReason);
    grid->setCurrentCell(0, 2);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus()) << "Tab leaves the table";
    // The current column stays at 2, which separates leaving the table from a step to the next
    // cell.
    EXPECT_EQ(grid->currentColumn(), 2) << "and does not walk its cells";
    const auto* summary = page->findChild<ReportSummaryBar*>(u"report-bill-summary"_s);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->textOf(u"title"_s), u"合计单据数:1笔"_s);
    EXPECT_EQ(summary->textOf(u"value"_s), u"合计金额:¥1234567890.12"_s);
}

TEST_F(ReportPagesTest, CheckoutSaleTypeSwitchesKeepOnlyTheLastAnswerAndSayNothing)
{
    QList<LoopbackRequest> seen;
    // The answer is marked with the type it was asked for: type 2 gives BILLID T2 and a billcount
    // of 3. The delay of 200 keeps earlier requests open while later switches are made.
    server.on(u"21002070201_v4"_s, [](const LoopbackRequest& r) {
        const QString type = r.param(u"SaleTypes"_s);
        return LoopbackReply::ok(
                   paged({JsonMap{{u"RN"_s, 1}, {u"BILLID"_s, u"T"_s + type}, {u"BILLTYPENAME"_s, u"类型"_s + type}}},
                         1, 1, {{u"billcount"_s, type.toInt() + 1}}))
            .after(200);
    });
    auto* page = open<SYJZTJReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    ReportTab* tab = page->tab(0);
    // Messages from opening the page are dropped, so the last check covers the switches alone.
    hud.clear();
    // Each switch in its own turn of the event loop, as taps come.
    for (int i = 1; i <= 10; ++i) {
        // i % 4 runs 1, 2, 3, 0, 1, 2, 3, 0, 1, 2. No step repeats the one before, and the first
        // differs from the opening segment 0, so all ten are real switches.
        tab->selectSegment(i % 4);
        QCoreApplication::processEvents();
    }
    const int last = tab->segment();
    // One request from opening plus ten switches make 11. They are awaited before the rows are
    // read, so that the last one has been sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(u"21002070201_v4"_s).size() == 11; }, 5000));
    // Two loads are enough, the opening one and the answer to the last switch; an answer overtaken
    // by a later switch need not count.
    ASSERT_TRUE(waitLoads(tab, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->loading(); }, 5000));
    EXPECT_EQ(server.requestsFor(u"21002070201_v4"_s).size(), 11) << "one request per switch";
    ASSERT_EQ(tab->rows().size(), 1);
    // The last switch was to segment 2, so the row must be T2 and the billcount 3. Any other value
    // would belong to an overtaken request.
    EXPECT_EQ(tab->rows().first()->str(u"BILLID"_s), u"T"_s + QString::number(last));
    EXPECT_EQ(J::integer(tab->response()->value(u"billcount"_s)), last + 1);
    EXPECT_TRUE(hud.isEmpty()) << hud.join(u'|').toStdString();
}

// The four sale types share the bar equally: each segment reads its whole title, the English ones too.
TEST_F(ReportPagesTest, CheckoutSaleTypesReadWholeInEachLanguage)
{
    server.on(u"21002070201_v4"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({})); });
    for (const S::Kind language : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        SCOPED_TRACE(int(language));
        LanguageScope scope(language);
        auto* page = open<SYJZTJReportPage>(QSize(1280, 900));
        ASSERT_TRUE(waitLoads(page->tab(0), 1));
        auto* bar = page->findChild<ReportSegmentBar*>(u"syjztj-sale-types"_s);
        ASSERT_NE(bar, nullptr);
        SegmentedControl* control = bar->control();
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(control->count(), 4);
        // The lines the button would draw at its real width are joined again and must give the
        // full title. A title may wrap, but it may not lose characters.
        for (int i = 0; i < control->count(); ++i) {
            const SegmentButton* segment = control->segment(i);
            EXPECT_EQ(segment->labelLines(segment->width()).join(QString()), segment->text());
        }
        // Popped inside the language scope, so the next round opens a new page and does not find
        // the old segment bar.
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// ---- voided bills ------------------------------------------------------------------------------

TEST_F(ReportPagesTest, VoidedBillsSwitchToRechargesAndTheirThirteenColumns)
{
    // The bill type picks the shape of the row: type 1 gives a recharge with a member and an
    // amount, anything else a sale with points, a total and a discount.
    server.on(u"210020714"_s, [](const LoopbackRequest& r) {
        JsonMap row{
            {u"RN"_s, 1}, {u"BILLID"_s, u"V1"_s}, {u"PAYINTEGRAL"_s, 0.4}, {u"TOTALMONEY"_s, 0}, {u"FAVORMONEY"_s, 2}};
        if (r.param(u"BillType"_s) == u"1"_s)
            row = JsonMap{{u"BILLID"_s, u"R1"_s}, {u"VIPNAME"_s, u"李四"_s}, {u"ADDMONEY"_s, 100}};
        return LoopbackReply::ok(paged({row}));
    });
    auto* page = open<DJZFTJReportPage>();
    ASSERT_TRUE(waitFor(u"210020714"_s, 1));
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const LoopbackRequest first = server.requestsFor(u"210020714"_s).at(0);
    EXPECT_EQ(keysOf(first), sorted({u"BillType"_s, u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"PN"_s}));
    EXPECT_EQ(first.param(u"Shops"_s), u"'12'"_s);
    // The page was opened at 600 wide, so the row is a card; the table is checked further down on
    // the same page.
    ASSERT_NE(page->findChild<QWidget*>(u"djzftj-bill-card"_s), nullptr);
    EXPECT_NE(page->findChild<QWidget*>(u"djzftj-void"_s), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(u"djzftj-points"_s), nullptr) << "0.4 points are no points offset";
    EXPECT_EQ(page->findChild<QWidget*>(u"djzftj-total"_s), nullptr);

    // Widening the open page turns the cards into a table from the rows already loaded. The
    // recharge request is expected at index 1 below, so a reload caused by the resize would fail
    // there.
    nav->window->resize(1280, 900);
    NavHarness::settle();
    QTableWidget* grid = page->findChild<QTableWidget*>(u"reportsBDataTableGrid"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 19);
    // 0.4 points are cut to 0: the card leaves the points out, while the table still writes the
    // figure.
    EXPECT_EQ(row(grid, 0).at(11), u"0"_s) << "the table shows the whole points";
    // Unlike the checkout table, this one writes a zero total as ¥0.00 and keeps the discount
    // beside it.
    EXPECT_EQ(row(grid, 0).at(7), u"¥0.00"_s);
    EXPECT_EQ(row(grid, 0).at(8), u"¥2.00"_s);

    page->tab(0)->selectSegment(1);
    ASSERT_TRUE(waitFor(u"210020714"_s, 2));
    const LoopbackRequest recharge = server.requestsFor(u"210020714"_s).at(1);
    EXPECT_EQ(recharge.param(u"BillType"_s), u"1"_s);
    EXPECT_EQ(recharge.param(u"PN"_s), u"1"_s);
    ASSERT_TRUE(waitLoads(page->tab(0), 2));
    // Looked up again, because the switch to recharges changes the columns from 19 to 13 and the
    // earlier pointer may be stale.
    grid = page->findChild<QTableWidget*>(u"reportsBDataTableGrid"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columnCount(), 13);
    EXPECT_EQ(row(grid, 0).at(0), u"李四"_s);
    EXPECT_EQ(row(grid, 0).at(2), u"¥100.00"_s);
}

// ---- shop balance ------------------------------------------------------------------------------

TEST_F(ReportPagesTest, ShopBalanceSharesCountsAndTheDailySalesBills)
{
    // The amounts 300 and 100 make up the 400 of GainMoney. The count of 3.9 tests the cut to
    // whole numbers, and the second row has no PAYTYPEID, which marks it as a total.
    server.on(u"21002071201"_s, [](const LoopbackRequest&) {
        JsonList pays{
            Json(JsonMap{
                {u"PAYTYPEID"_s, u"1"_s}, {u"PAYTYPENAME"_s, u"现金"_s}, {u"FCOUNT"_s, 3.9}, {u"MONEY"_s, 300}}),
            Json(JsonMap{{u"PAYTYPENAME"_s, u"合计"_s}, {u"FCOUNT"_s, 1}, {u"MONEY"_s, 100}})};
        return LoopbackReply::ok(
            JsonMap{{u"GainMoney"_s, 400}, {u"SaleMoney"_s, 99999999999.99}, {u"PayList"_s, Json(pays)}});
    });
    server.on(u"21002071201_01_v2"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged(
            {JsonMap{{u"RN"_s, 1}, {u"BILLID"_s, u"W1"_s}, {u"BILLTYPE"_s, 1}, {u"CAPTION1"_s, u"微商城消费"_s}}}));
    });
    server.on(BillInfoPage::kLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap()}});
    });
    auto* page = open<SZJYTJReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const LoopbackRequest main = server.requestsFor(u"21002071201"_s).at(0);
    EXPECT_EQ(keysOf(main), sorted({u"BeginDate"_s, u"EndDate"_s, u"ShipIDList"_s})) << "no page number";

    // The width hint of a share strip is the share in percent: 300 of 400 gives 75 and 100 of 400
    // gives 25.
    QList<int> lengths;
    for (ProgressStrip* s : page->findChildren<ProgressStrip*>(u"szjytj-share"_s))
        lengths << s->sizeHint().width();
    EXPECT_EQ(lengths, (QList<int>{75, 25}));
    // 3.9 is cut to 3, not rounded to 4.
    EXPECT_TRUE(texts<SpanText>(page).contains(u"3笔"_s));
    EXPECT_TRUE(texts<SpanText>(page).contains(u"¥300.00"_s));
    QList<ReportRowShell*> rows = page->findChildren<ReportRowShell*>(u"report-row"_s);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0)->hasDisclosure());
    EXPECT_FALSE(rows.at(1)->hasDisclosure()) << "a total row without a pay type opens nothing";
    {
        // English holds for this block alone; the tile is looked up further down by its Chinese
        // label.
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(SZJYTJReportPage::countText(3), u"3 transactions"_s);
    }
    // No zeros before the answer, and no raw value for a figure no amount can be.
    EXPECT_EQ(SZJYTJReportPage::headerTexts(std::nullopt), QStringList(5, u"\u2014"_s));
    // Each figure is judged on its own: the one proper amount, 12.5, reads 12.50 while its four
    // neighbours turn into dashes. The texts follow the order of the header, not that of the map.
    EXPECT_EQ(SZJYTJReportPage::headerTexts(JsonMap{{u"GainMoney"_s, std::numeric_limits<double>::infinity()},
                                                    {u"SaleMoney"_s, std::numeric_limits<qint64>::max()},
                                                    {u"ExpMoney"_s, u"NaN"_s},
                                                    {u"SaleVipMoney"_s, 12.5},
                                                    {u"AddMoney"_s, u"9223372036854775807"_s}}),
              (QStringList{u"\u2014"_s, u"\u2014"_s, u"\u2014"_s, u"12.50"_s, u"\u2014"_s}));

    StatTile* daily = nullptr;
    // The tile is found by its label, since several tiles share the type.
    for (StatTile* t : page->findChildren<StatTile*>())
        if (t->options().label == u"日营业额"_s)
            daily = t;
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->options().value, u"99999999999.99"_s);
    // Calls the tile's own tap handler, which opens the daily sales list with the shops of this
    // page.
    daily->options().onTap();
    ASSERT_TRUE(waitFor(u"21002071201_01_v2"_s, 1));
    const LoopbackRequest list = server.requestsFor(u"21002071201_01_v2"_s).at(0);
    EXPECT_EQ(list.param(u"ShipIDList"_s), u"'12'"_s);
    auto* bills = nav->window->findChild<ReportSimplePage*>();
    ASSERT_NE(bills, nullptr);
    // The rows have to be there before anything is tapped; an empty list would satisfy the final
    // check without testing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bills->rows().size() == 1; }, 5000));
    // The row may refuse the tap or ignore it. Either way no bill may be requested, and that is
    // what the check below looks at.
    for (ReportRowShell* shell : bills->findChildren<ReportRowShell*>())
        if (shell->isTappable())
            shell->tap();
    NavHarness::settle();
    EXPECT_TRUE(server.requestsFor(BillInfoPage::kLoadCode).isEmpty()) << "an online-shop sale is no bill of the shop";
}

// ---- business overview -------------------------------------------------------------------------

TEST_F(ReportPagesTest, BusinessOverviewReadsZeroBeforeAnswersAndPayTypesFromJsonText)
{
    // The list of pay types comes in two forms: first as a text that holds a JSON array, then as a
    // bare object. The first must still give one row, the second none.
    QList<Json> answers{Json(u"[{\"PAYTYPENAME\":\"现金\",\"MONEY\":12.5}]"_s),
                        Json(JsonMap{{u"PAYTYPENAME"_s, u"现金"_s}})};
    int served = 0;
    // The counter hands out the answers in turn, so the first tab gets the text and the second tab
    // the object. It is captured by reference to keep counting between requests.
    server.on(u"21002070901_v1"_s, [&](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"RegCount"_s, 12.9}, {u"InMoneyPayTypeList"_s, answers.value(served++)}})
            .after(0);
    });
    const DPJYGKHeaderData before = DPJYGKHeaderData::from(std::nullopt);
    EXPECT_EQ(before.texts, QStringList(6, u"\u2014"_s)) << "no zeros before the answer";
    // Five of the six figures are unusable: infinity, NaN as a number and as text, and both ends
    // of the 64-bit range. SaleMoney between them still reads ¥8.00, so one bad figure does not
    // blank the others.
    const DPJYGKHeaderData hostile =
        DPJYGKHeaderData::from(JsonMap{{u"AddMoney"_s, std::numeric_limits<double>::infinity()},
                                       {u"SaleMoney"_s, 8},
                                       {u"RegCount"_s, std::numeric_limits<qint64>::max()},
                                       {u"CommisstionMoney"_s, u"NaN"_s},
                                       {u"StockQty"_s, std::numeric_limits<double>::quiet_NaN()},
                                       {u"OutMoney"_s, std::numeric_limits<qint64>::min()}});
    EXPECT_EQ(hostile.texts,
              (QStringList{u"\u2014"_s, u"¥8.00"_s, u"\u2014"_s, u"\u2014"_s, u"\u2014"_s, u"\u2014"_s}));
    // Before an answer the slices hold 1 and 0, so the pie has a whole to draw and not a sum of
    // zero.
    EXPECT_EQ(before.pie.at(0).value, 1);
    EXPECT_EQ(before.pie.at(1).value, 0);

    auto* page = open<DPJYGKReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const LoopbackRequest r = server.requestsFor(u"21002070901_v1"_s).at(0);
    // The overview is one answer without pages, so no page number is sent.
    EXPECT_FALSE(r.hasParam(u"PN"_s));
    EXPECT_EQ(r.param(u"ShipIDList"_s), u"'12'"_s);
    EXPECT_EQ(page->tab(0)->rows().size(), 1) << "a JSON text of a list still gives its rows";
    EXPECT_TRUE(texts<SpanText>(page).contains(u"收款:¥12.50"_s));
    // The header is worked out again from the answer the tab has kept: 12.9 registrations are cut
    // to 12.
    EXPECT_EQ(DPJYGKHeaderData::from(page->tab(0)->response()).texts.at(2), u"12人"_s);

    page->selectTab(1);
    ASSERT_TRUE(waitLoads(page->tab(1), 1));
    EXPECT_TRUE(page->tab(1)->rows().isEmpty()) << "an object is no list";
    // From here on the texts are English; a registration count then reads 12 without a unit.
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(DPJYGKReportPage::receivedText(12.5), u"Received:¥12.50"_s);
    EXPECT_EQ(DPJYGKHeaderData::from(JsonMap{{u"RegCount"_s, 12}}).texts.at(2), u"12"_s);
}

// Five pay types fit a wide page: the table takes the height under the figures, not its size hint.
TEST_F(ReportPagesTest, PayTypeTablesFillTheirPaneWhenWide)
{
    JsonList payTypes;
    for (int i = 0; i < 5; ++i)
        payTypes.append(Json(JsonMap{
            {u"PAYTYPEID"_s, QString::number(i)}, {u"PAYTYPENAME"_s, u"方式%1"_s.arg(i)}, {u"MONEY"_s, i + 0.5}}));
    server.on(u"21002070901_v1"_s, [&](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"InMoneyPayTypeList"_s, Json(payTypes)}});
    });
    server.on(u"21002071201"_s, [&](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"PayList"_s, Json(payTypes)}});
    });
    // Shared by two page types, hence the generic lambda and the template keyword in front of
    // findChild. An ASSERT in it leaves just the lambda, so the second page is still tried after a
    // failure in the first.
    const auto fills = [&](auto* page) {
        ASSERT_TRUE(waitLoads(page->tab(0), 1));
        NavHarness::settle();
        auto* grid = page->template findChild<QTableWidget*>(u"reportsBDataTableGrid"_s);
        ASSERT_NE(grid, nullptr);
        // The expected five rows are confirmed first, because the height below is measured in
        // rows.
        ASSERT_EQ(grid->rowCount(), 5);
        // A scroll range of 0 means that all five rows are in view.
        EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
        EXPECT_GT(grid->height(), 5 * grid->rowHeight(0));
        // Both pages name their grid alike, so the first is closed before the second is opened.
        AppNavigator::pop(page);
        NavHarness::settle();
    };
    {
        SCOPED_TRACE("business overview");
        fills(open<DPJYGKReportPage>(QSize(1280, 900)));
    }
    {
        SCOPED_TRACE("shop balance");
        fills(open<SZJYTJReportPage>(QSize(1280, 900)));
    }
}

// ---- balance inquiry ---------------------------------------------------------------------------

TEST_F(ReportPagesTest, BalanceInquiryRequestsSortsAndKeepsTheFirstPagesDebt)
{
    // Twenty rows fill the first page, which has a page size of 20.
    QList<JsonMap> rows;
    for (int i = 0; i < 20; ++i)
        rows << JsonMap{{u"ID"_s, QString::number(i)},
                        {u"NAME"_s, u"会员"_s + QString::number(i)},
                        {u"CODE"_s, u"V"_s + QString::number(i)}};
    // The second page brings one row and other totals: the balance goes from 60 to 80 and the debt
    // from 20 to 50. The balance has to follow the newest page while the debt stays with the
    // first.
    server.on(u"21002070601_v2"_s, [rows](const LoopbackRequest& r) {
        const bool second = r.param(u"PN"_s) == u"2"_s;
        return LoopbackReply::ok(paged(
            second ? QList<JsonMap>{rows.first()} : rows, second ? 2 : 1, 2,
            {{u"TotalMoney"_s, second ? 80 : 60}, {u"TotalIntegral"_s, 7.9}, {u"TotalOweMoney"_s, second ? 50 : 20}}));
    });
    // Made by hand and not through open(), so the totals can be read before the page is shown and
    // asks for anything.
    auto* page = new HYYECXReportPage;
    // Before an answer the amounts read 0.00 without a currency sign; once loaded they carry one,
    // as in ¥80.00.
    EXPECT_EQ(page->totals().balance, u"总余额:0.00"_s);
    EXPECT_EQ(page->totals().points, u"总积分:0"_s);
    EXPECT_EQ(page->totals().debt, u"总欠款:0.00"_s);
    AppNavigator::push(page);
    NavHarness::settle();
    ASSERT_TRUE(waitFor(u"21002070601_v2"_s, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->list()->loaded(); }, 5000));
    const LoopbackRequest first = server.requestsFor(u"21002070601_v2"_s).at(0);
    EXPECT_EQ(keysOf(first), sorted({u"PN"_s, u"Shops"_s, u"VipCode"_s, u"VipFlag"_s, u"SortType"_s}));
    // This request takes the bare id 12, whereas the other reports send it in quotes as '12'.
    EXPECT_EQ(first.param(u"Shops"_s), u"12"_s);
    EXPECT_EQ(first.param(u"VipFlag"_s), QString());

    awaitTask(page->list()->loadMore());
    NavHarness::settle();
    EXPECT_EQ(page->totals().balance, u"总余额:¥80.00"_s);
    EXPECT_EQ(page->totals().debt, u"总欠款:¥20.00"_s) << "the debt of the first page stays";
    EXPECT_EQ(page->findChild<QLabel*>(u"hyyecx-total-balance"_s)->text(), u"总余额:¥80.00"_s);

    // The count is taken here and compared relatively, so the checks on sorting do not depend on
    // how many pages were loaded before.
    const qsizetype before = server.requestsFor(u"21002070601_v2"_s).size();
    // Sort 0 is already selected, so the call must return without a request; 2 is a real change
    // and reloads.
    page->changeSort(0);
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(u"21002070601_v2"_s).size(), before) << "the selected sort sends nothing";
    page->changeSort(2);
    ASSERT_TRUE(waitFor(u"21002070601_v2"_s, int(before) + 1));
    EXPECT_EQ(server.requestsFor(u"21002070601_v2"_s).last().param(u"SortType"_s), u"2"_s);
}

// The wide table's member cell is the photo (the avatar placeholder without one) beside the name and
// card number, which stays the cell's text; a further page adds its members' cells to the others.
TEST_F(ReportPagesTest, BalanceInquiryMemberCellsShowThePhotoOrItsPlaceholder)
{
    QList<JsonMap> rows;
    for (int i = 0; i < 20; ++i)
        rows << JsonMap{{u"ID"_s, QString::number(i)},
                        {u"NAME"_s, u"会员"_s + QString::number(i)},
                        {u"CODE"_s, u"V"_s + QString::number(i)},
                        {u"IMAGEURL"_s, i == 0 ? server.baseUrl() + u"/img/v0.png"_s : QString()}};
    // The second page repeats member 1, who has no photo, so a rise in the fetch count afterwards
    // could come only from rows that were already shown.
    server.on(u"21002070601_v2"_s, [rows](const LoopbackRequest& r) {
        const bool second = r.param(u"PN"_s) == u"2"_s;
        return LoopbackReply::ok(paged(second ? QList<JsonMap>{rows.at(1)} : rows, second ? 2 : 1, 2));
    });
    auto* page = open<HYYECXReportPage>(QSize(1280, 900));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->list()->loaded(); }, 5000));
    NavHarness::settle();
    EXPECT_NE(page->findChild<QWidget*>(u"hyyecx-balance-table-card"_s), nullptr) << "the modern table is one card";
    auto* table = page->findChild<PagedDataTable*>();
    QTableWidget* grid = table->table();
    ASSERT_EQ(grid->rowCount(), 20);
    // The arguments are row and column. Column 0 is the member cell; for a column without pictures
    // the result is empty, as the check on column 1 shows.
    const std::optional<PagedDataTable::ShownPicture> first = table->shownPicture(0, 0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->requested, server.baseUrl() + u"/img/v0.png"_s);
    // Row 1 has a picture entry all the same: it asks for no address and counts as not loaded,
    // which stands for the placeholder.
    const std::optional<PagedDataTable::ShownPicture> second = table->shownPicture(1, 0);
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->loaded) << "no photo: the avatar placeholder";
    EXPECT_EQ(second->requested, QString());
    EXPECT_EQ(grid->item(1, 0)->text(), u"会员1[V1]"_s);
    EXPECT_EQ(grid->cellWidget(1, 0), nullptr) << "the table paints the member, no widget a row";
    EXPECT_FALSE(table->shownPicture(1, 1).has_value()) << "the other columns carry no picture";
    // Kept for the comparison after the next page: if the table rebuilt the cells it already
    // shows, the photo of row 0 would be fetched again.
    const int fetches = table->pictureFetches();
    EXPECT_EQ(fetches, 1) << "only the member with a photo asks the network";
    // The table asks for the second page itself when its end is near; else it is asked here.
    awaitTask(page->list()->loadMore());
    // 20 rows plus the one of the second page make 21, whichever side asked for that page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->rowCount() == 21; }, 5000));
    NavHarness::settle();
    EXPECT_EQ(table->pictureFetches(), fetches) << "the rows shown keep their photos";
    EXPECT_EQ(table->shownPicture(0, 0)->requested, server.baseUrl() + u"/img/v0.png"_s);
    // Row 20 is the first row of the second page, so its cell was added and not just its text.
    ASSERT_TRUE(table->shownPicture(20, 0).has_value());
}

// Members taller together than a widget can be scroll within the table, whose range reaches the
// last of them; only the rows near the view hold their texts and photos.
TEST_F(ReportPagesTest, BalanceInquiryOfTenThousandMembersScrollsToTheLast)
{
    constexpr int kMembers = 10'000;
    QList<JsonMap> rows;
    for (int i = 0; i < kMembers; ++i)
        rows << JsonMap{{u"ID"_s, QString::number(i)},
                        {u"NAME"_s, u"会员"_s + QString::number(i)},
                        {u"CODE"_s, u"V"_s + QString::number(i)}};
    // All the members come in one answer that calls itself page 1 of 1, so no further page is
    // involved.
    server.on(u"21002070601_v2"_s, [rows](const LoopbackRequest&) { return LoopbackReply::ok(paged(rows)); });
    auto* page = open<HYYECXReportPage>(QSize(1280, 900));
    // Ten thousand rows take longer to read than the usual answer, hence 20 seconds here and not
    // 5.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->list()->itemCount() == kMembers; }, 20000));
    NavHarness::settle();
    auto* table = page->findChild<PagedDataTable*>();
    QTableWidget* grid = table->table();
    ASSERT_EQ(grid->rowCount(), kMembers);
    // Confirms the premise: the rows together must exceed the height limit, or the table would
    // have no need to scroll them itself.
    ASSERT_GT(grid->verticalHeader()->length(), PagedDataTable::kMostRowsHeight);
    EXPECT_TRUE(table->scrollsRows());
    EXPECT_LE(grid->height(), table->viewport()->height() + grid->horizontalHeader()->height())
        << "the table is as tall as the view";
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    bar->setValue(bar->maximum());
    NavHarness::settle();
    // Asks for the row under the lowest visible pixel, which at the end of the range must be index
    // 9999.
    const int last = grid->rowAt(grid->viewport()->height() - 1);
    EXPECT_EQ(last, kMembers - 1) << "the last member is in view";
    ASSERT_NE(grid->item(kMembers - 1, 0), nullptr);
    EXPECT_EQ(grid->item(kMembers - 1, 0)->text(), u"会员9999[V9999]"_s);
    EXPECT_TRUE(table->shownPicture(kMembers - 1, 0).has_value()) << "the last member carries its photo";
    // Row 0 held a picture while it was near the view; after the scroll it has been let go.
    EXPECT_FALSE(table->shownPicture(0, 0).has_value()) << "the first, far above, none";
    // The first and the last row that currently hold cells. Their distance must stay small against
    // 10,000, or the table would be filling rows that nobody sees.
    const auto [first, lastLive] = table->liveRows();
    EXPECT_LT(lastLive - first, 200) << "the rows near the view alone";
    // A released row has no item at all, so code that reads cells by row has to expect null.
    EXPECT_EQ(grid->item(0, 0), nullptr);
}

TEST_F(ReportPagesTest, BalanceInquiryScanFailureClearsTheScanAndReloadsNothing)
{
    server.on(u"21002070601_v2"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({})); });
    int scans = 0;
    // The first call throws and the second returns a card number. A coroutine reaches its captures
    // through the lambda object, so that object must live until the scan has ended; here the
    // static member holds it until TearDown.
    HYYECXReportPage::scanner = [&scans](QWidget*) -> QCoro::Task<std::optional<QString>> {
        if (++scans == 1)
            throw std::runtime_error("camera unavailable");
        co_return u"V0007"_s;
    };
    auto* page = open<HYYECXReportPage>();
    ASSERT_TRUE(waitFor(u"21002070601_v2"_s, 1));
    // Cleared so that the message found below comes from the scan.
    hud.clear();
    // The exception must end inside scan(): it shows up as a message and is not passed on to this
    // caller.
    awaitTask(page->scan());
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(u"21002070601_v2"_s).size(), 1) << "a failed scan reloads nothing";
    EXPECT_TRUE(hud.contains(u"camera unavailable"_s)) << hud.join(u'|').toStdString();
    // This second scan would do nothing if the failed one had left its mark set, and the wait for
    // a second request would run out.
    awaitTask(page->scan());
    ASSERT_TRUE(waitFor(u"21002070601_v2"_s, 2)) << "the scan mark was cleared, so the next scan runs";
    EXPECT_EQ(server.requestsFor(u"21002070601_v2"_s).last().param(u"VipCode"_s), u"V0007"_s);
    // The scanned code goes into the request alone and is not written into the search field.
    EXPECT_EQ(page->searchBar()->field()->text(), QString()) << "the field keeps its text";
}

// ---- registrations -----------------------------------------------------------------------------

TEST_F(ReportPagesTest, RegistrationRowsReadInEachLanguageAndDrillIntoTheirDay)
{
    // The date comes without leading zeros and the count as 3.7; the row has to read them as 5
    // March and 3.
    server.on(u"210020710_v1"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"BILLDATE"_s, u"2024-3-5"_s}, {u"VIPCOUNT"_s, 3.7}}}));
    });
    server.on(u"210020710_01_v1"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({})); });
    const HYZCTJReportModel row(JsonMap{{u"BILLDATE"_s, u"2024-03-05"_s}, {u"VIPCOUNT"_s, 3}});
    EXPECT_EQ(HYZCTJReportPage::countText(row), u"注册:3人"_s);
    {
        // The traditional text also has a full-width colon, so the whole string is compared and
        // not just the number.
        LanguageScope hant(S::Kind::ZhHant);
        EXPECT_EQ(HYZCTJReportPage::countText(row), u"註冊：3人"_s);
    }
    auto* page = open<HYZCTJReportPage>();
    ASSERT_TRUE(waitFor(u"210020710_v1"_s, 1));
    EXPECT_EQ(server.requestsFor(u"210020710_v1"_s).at(0).param(u"Type"_s), u"0"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->list()->loaded(); }, 5000));
    NavHarness::settle();
    auto* shell = page->findChild<ReportRowShell*>(u"hyzctj-row"_s);
    ASSERT_NE(shell, nullptr);
    // The spoken name writes the date out in words, so a screen reader does not spell out digits
    // and dashes.
    EXPECT_EQ(shell->accessibleName(), u"日期 2024 年 3 月 5 日，注册人数 3。"_s);
    shell->tap();
    ASSERT_TRUE(waitFor(u"210020710_01_v1"_s, 1));
    const LoopbackRequest drill = server.requestsFor(u"210020710_01_v1"_s).at(0);
    // The day is sent as milliseconds since the epoch at local midnight. Begin and end carry the
    // same value, so one day is a range whose two ends are equal.
    const qint64 midnight = QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(drill.param(u"BeginDate"_s).toLongLong(), midnight);
    EXPECT_EQ(drill.param(u"EndDate"_s).toLongLong(), midnight);
    EXPECT_EQ(drill.param(u"PN"_s), u"1"_s);

    AppNavigator::pop(nav->window->findChild<ReportSimplePage*>());
    // Seen again, the page reloads its first page; its request may still be on the way.
    ASSERT_TRUE(waitFor(u"210020710_v1"_s, 2)) << "the page reloads when it is seen again";
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->list()->loaded(); }, 5000));
    NavHarness::settle();
    // Exactly two requests are expected, the one on opening and the one on return; the first
    // serves as the base for the check on the kind below.
    const qsizetype lists = server.requestsFor(u"210020710_v1"_s).size();
    EXPECT_EQ(lists, 2);
    // Kind 0 is the one already shown, as the Type of the first request tells, so choosing it
    // again must not reload.
    page->changeType(0);
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(u"210020710_v1"_s).size(), lists) << "the selected kind sends nothing";
}

// ---- recharges ---------------------------------------------------------------------------------

TEST_F(ReportPagesTest, RechargeTrendPointsWholePointsAndAVoidReloadsTheTab)
{
    // Three entries with three forms of data: a date with a time, an amount given as text, and a
    // dash for a date. The last one has no day to stand on and is left out, so two points remain.
    JsonList sums{Json(JsonMap{{u"DATESTR"_s, u"2024-03-01 00:00:00"_s}, {u"ADDMONEY"_s, 120}}),
                  Json(JsonMap{{u"DATESTR"_s, u"2024-03-02"_s}, {u"ADDMONEY"_s, u"80.5"_s}}),
                  Json(JsonMap{{u"DATESTR"_s, u"-"_s}, {u"ADDMONEY"_s, 9}})};
    server.on(u"21002070101_v2"_s, [sums](const LoopbackRequest&) {
        JsonMap top{{u"SumList"_s, Json(sums)}};
        return LoopbackReply::ok(paged({JsonMap{{u"BILLID"_s, u"C1"_s},
                                                {u"VIPNAME"_s, u"王五"_s},
                                                {u"VIPCODE"_s, u"V5"_s},
                                                {u"GETINTEGRAL"_s, 12.7},
                                                {u"ADDMONEY"_s, 200}}},
                                       1, 1, top));
    });
    server.on(BillInfoPage::kLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap()}});
    });
    const QList<ReportLinePoint> points = ReportLinePoint::fromSumList(Json(sums));
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points.at(0).day.date(), QDate(2024, 3, 1));
    EXPECT_EQ(points.at(0).value, 120);
    EXPECT_EQ(points.at(1).day.date(), QDate(2024, 3, 2));
    EXPECT_EQ(points.at(1).value, 80.5);

    auto* page = open<HYCZTJReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const LoopbackRequest r = server.requestsFor(u"21002070101_v2"_s).at(0);
    EXPECT_EQ(r.param(u"VipCode"_s), QString());
    EXPECT_EQ(r.param(u"Shops"_s), u"'12'"_s);
    // 12.7 points are cut to 12 on the card, and the table cell checked next must agree with it.
    EXPECT_TRUE(texts<SpanText>(page).contains(u"获得积分:12"_s)) << texts<SpanText>(page).join(u'|').toStdString();
    EXPECT_EQ(HYCZTJReportPage::tableCells(page->tab(0)->rows().first()->values()).at(5), u"12"_s);

    auto* shell = page->findChild<ReportRowShell*>(u"report-row"_s);
    ASSERT_NE(shell, nullptr);
    shell->tap();
    NavHarness::settle();
    BillInfoPage* bill = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (bill = nav->window->findChild<BillInfoPage*>()) != nullptr; }, 5000));
    // Read while the bill page is open, so the reload caused by its closing shows as exactly one
    // more.
    const int loads = page->tab(0)->loadCount();
    // The bill page closes with true once the bill was voided there.
    AppNavigator::pop(bill, true);
    ASSERT_TRUE(waitLoads(page->tab(0), loads + 1));
    // One request on opening and one after the void; a second reload would make it three.
    EXPECT_EQ(server.requestsFor(u"21002070101_v2"_s).size(), 2);
}

// A long answer's trend is read with its rows off the window's thread and shows what the same days
// read on the window's thread show.
TEST_F(ReportPagesTest, ALongRechargeAnswerShowsTheTrendOfItsDaysAsAShortOneDoes)
{
    // Dates with and without a time and an amount as text are mixed on purpose of comparison: both
    // ways of reading must treat them alike.
    JsonList sums{Json(JsonMap{{u"DATESTR"_s, u"2024-03-01"_s}, {u"ADDMONEY"_s, 120}}),
                  Json(JsonMap{{u"DATESTR"_s, u"2024-03-02 00:00:00"_s}, {u"ADDMONEY"_s, u"80.5"_s}}),
                  Json(JsonMap{{u"DATESTR"_s, u"2024-03-04"_s}, {u"ADDMONEY"_s, 7}})};
    int rows = 0;
    // rows is captured by reference, so the number set before a page opens decides how long its
    // answer is.
    server.on(u"21002070101_v2"_s, [sums, &rows](const LoopbackRequest&) {
        QList<JsonMap> list;
        for (int i = 0; i < rows; ++i)
            list << JsonMap{{u"BILLID"_s, u"C%1"_s.arg(i)}, {u"VIPNAME"_s, u"王五"_s}, {u"ADDMONEY"_s, 200}};
        return LoopbackReply::ok(paged(list, 1, 1, {{u"SumList"_s, Json(sums)}}));
    });
    // Opens the report with an answer of the given length, checks how the trend was read and
    // returns the summary of the chart. Each call opens and closes a page of its own.
    const auto trendOf = [&](int count) {
        rows = count;
        auto* page = open<HYCZTJReportPage>();
        EXPECT_TRUE(waitLoads(page->tab(0), 1));
        NavHarness::settle();
        EXPECT_EQ(page->tab(0)->rows().size(), count);
        // The pointer form of any_cast gives null when the digest holds something else or nothing,
        // so the short answer fails no cast.
        const auto* read = std::any_cast<QList<ReportLinePoint>>(&page->tab(0)->digest());
        EXPECT_EQ(read != nullptr, count >= AnswerParse::kOffThreadRows) << "read with the rows only when long";
        if (read) {
            EXPECT_EQ(read->size(), 3);
        }
        auto* chart = page->findChild<ReportLineChart*>(u"hycztj-trend"_s);
        // Copied before the pop, since the chart goes away with its page.
        const QString summary = chart ? chart->summary() : QString();
        AppNavigator::pop(page);
        NavHarness::settle();
        return summary;
    };
    const QString shortTrend = trendOf(1);
    // Two empty summaries would compare equal, so the short one must have something in it first.
    ASSERT_FALSE(shortTrend.isEmpty());
    // The threshold itself is used as the length: it is the smallest answer that takes the other
    // path.
    EXPECT_EQ(trendOf(int(AnswerParse::kOffThreadRows)), shortTrend);
}

// ---- reliability -------------------------------------------------------------------------------

TEST_F(ReportPagesTest, AFailedLoadKeepsRowsAndTotalsAndALateAnswerAfterClosingChangesNothing)
{
    // Must exist before the page opens, so that the first request is already caught. Requests are
    // numbered in the order they were made and stay open until the test answers or fails them.
    HeldReportSender held;
    auto* page = open<DJZFTJReportPage>();
    ReportTab* tab = page->tab(0);
    ASSERT_EQ(held.size(), 1u);
    held.answer(0,
                Json(paged({JsonMap{{u"BILLID"_s, u"V1"_s}}}, 1, 1, {{u"billcount"_s, 1}, {u"totalmoney"_s, 9.99}})));
    // A reload over a page that already has a row and a total; its failure must leave both in
    // place and show the message.
    tab->loadData();
    NavHarness::settle();
    ASSERT_EQ(held.size(), 2u);
    held.fail(1, u"服务器忙"_s);
    EXPECT_EQ(tab->rows().size(), 1);
    EXPECT_EQ(page->findChild<ReportSummaryBar*>(u"report-bill-summary"_s)->textOf(u"value"_s), u"合计金额:¥9.99"_s);
    EXPECT_TRUE(hud.contains(u"服务器忙"_s));

    // A third request is left open while the page closes, so its failure arrives when there is no
    // page to take it.
    tab->loadData();
    NavHarness::settle();
    ASSERT_EQ(held.size(), 3u);
    AppNavigator::pop(page);
    NavHarness::settle();
    // Without this the message of the earlier failure would still be in the list and the last
    // check could not pass.
    hud.clear();
    held.fail(2, u"迟到的失败"_s);
    EXPECT_TRUE(hud.isEmpty()) << "an answer after the page closed says nothing";
}

} // namespace
