// The sales, performance, member, adjustment, service-use, points and gift reports against the
// loopback server: what each request carries, what rows, tables and totals read, where a tap
// leads, and the kinds that change faster than their answers come.

#include "core/app/app_navigator.h"
#include "core/platform/photo_browser.h"
#include "core/report/report_row_shell.h"
#include "core/report/report_simple_page.h"
#include "core/report/report_tab.h"
#include "core/report/report_tab_strip.h"
#include "core/session/session.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/bill/bill_info_page.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/tap_area.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/nav/nav_scaffold.h"
#include "core/ui/text/ui_text.h"
#include "features/reports/amount_change_report_page.h"
#include "features/reports/dhlptj_report_page.h"
#include "features/reports/hyjfbd_report_page.h"
#include "features/reports/hyzhfx_report_page.h"
#include "features/reports/jcxh_report_page.h"
#include "features/reports/report_filter_pages.h"
#include "features/reports/reports_requests.h"
#include "features/reports/spxsfx_report_page.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/progress_strip.h"
#include "features/reports/widgets/report_charts.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/reports/ygyjtj_report_page.h"
#include "shared/models/login_model.h"
#include "shared/models/report_models.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/tab_round.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds the data a report request is answered with: the rows go into PageData.DataArr, and the
// entries of top stand beside PageData, where totals such as billcount belong. pn is the page
// being answered and pageNumber the last one, so a list of two pages passes 1 then 2 as pn and 2
// as pageNumber both times. TotalNumber counts just the rows handed in, not those of the other
// pages.
JsonMap paged(const QList<JsonMap>& rows, qint64 pn = 1, qint64 pageNumber = 1, JsonMap top = {})
{
    JsonList list;
    for (const JsonMap& r : rows)
        list.append(Json(r));
    JsonMap page{{u"PN"_s, pn},
                 {u"PageNumber"_s, pageNumber},
                 {u"PageSize"_s, qint64(20)},
                 {u"TotalNumber"_s, qint64(rows.size())},
                 {u"DataArr"_s, Json(list)}};
    JsonMap data = top.deepCopy();
    data.insert(u"PageData"_s, Json(page));
    return data;
}

// Cuts each photo address down to its bare file name so that a test need not know host, folder or
// query. The text after the last slash is cut at the first dot and then at the first question
// mark, so "A12D0.jpg?v=1" gives "A12D0". A name without an extension but with a query comes out
// right too, because the question mark is cut last.
QStringList namesOf(const QStringList& urls)
{
    QStringList names;
    for (const QString& url : urls)
        names << url.section(u'/', -1).section(u'.', 0, 0).section(u'?', 0, 0);
    return names;
}

// Signs in to shop 12, opens a 600 by 900 window on a root route and gives bills an empty answer;
// each test then adds the answers its report needs, opens the page, waits, and compares requests
// and widgets. The session, the text scale and the HUD hook outlive a single test, so whatever a
// test changes there has to be put back.
class AnalysisReportPagesTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(false);
        // The localizer hands every text back unchanged and serves as a tap on what the HUD shows.
        // It captures this, so TearDown has to replace it before the fixture is destroyed, or the
        // next HUD text would write into a dead list.
        Hud::setTextLocalizer([this](const QString& text) {
            hud << text;
            return text;
        });
        nav = std::make_unique<NavHarness>(QSize(600, 900));
        nav->setRoot(u"ReportPage"_s);
        // Several tests follow a row down to its bill. They look just at the request that asks for
        // the bill, so an empty obj is enough of an answer here.
        server.on(BillInfoPage::kLoadCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"obj"_s, JsonMap()}});
        });
    }
    void TearDown() override
    {
        // The window and the pages in it go first, while the server and the session they use are
        // still there. The text scale is shared by the whole process: a test that stopped halfway
        // at 1.3 would otherwise enlarge the next one.
        nav.reset();
        Hud::setTextLocalizer({});
        UiText::setScale(1.0);
        LoopbackTest::TearDown();
    }
    // Starts a fresh session for shop 12. The count price switch is set just when it is wanted, so
    // false leaves the configuration at its default. SetUp calls this before any page exists, and
    // the adjustment test calls it again with a page already open.
    static void signIn(bool countPrice)
    {
        LoginModel login;
        login.setShopID(u"12"_s);
        CompanyConfigModel config;
        if (countPrice)
            config.setISCALCCOUNTPRICE(true);
        login.setCompanyConfig(config);
        Session::instance().beginLogin(login, u"s"_s);
    }

    // Resizes the window before the page is built, so the first layout already has the width under
    // test. The page belongs to the navigator once pushed, so a test must not delete it, and the
    // pointer is good until the page is popped. Settling does not wait for the report's answer;
    // that is what waitLoads is for.
    template <typename P> P* open(QSize size = QSize(600, 900))
    {
        nav->window->resize(size);
        auto* page = new P;
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    // Waits up to five seconds for at least count requests of one code to reach the server. It
    // says nothing about the answers having been shown, so use waitLoads before reading rows or
    // totals.
    bool waitFor(const QString& code, int count)
    {
        const bool reached = QTest::qWaitFor([&] { return server.requestsFor(code).size() >= count; }, 5000);
        NavHarness::settle();
        return reached;
    }
    // The count runs from the building of the tab, so a reload is awaited by passing the earlier
    // count plus one. Both conditions are needed: the count alone may already be reached while a
    // further load is still running.
    static bool waitLoads(ReportTab* tab, int count)
    {
        const bool done = QTest::qWaitFor([&] { return tab->loadCount() >= count && !tab->loading(); }, 5000);
        NavHarness::settle();
        return done;
    }
    // Collects the texts of the matching widgets in the order findChildren gives. Hidden ones are
    // skipped, as a layout may keep parts that the current width does not show; visibility is
    // judged relative to root, so it does not matter whether the window itself is on screen.
    // Without a name, every widget of type T counts.
    template <typename T> static QStringList texts(QWidget* root, const QString& name = {})
    {
        QStringList out;
        for (T* t : root->findChildren<T*>(name))
            if (t->isVisibleTo(root))
                out << t->text();
        return out;
    }
    // Lists the parameters that belong to the report itself, leaving out the interface code and
    // the three signing fields. An exact comparison with sorted() therefore catches a key that is
    // sent needlessly as well as one that is missing.
    static QStringList keysOf(const LoopbackRequest& r)
    {
        QStringList keys;
        for (const QString& k : r.paramNames())
            if (!QStringList{u"InterfaceCode"_s, u"appid"_s, u"timestamp"_s, u"signature"_s}.contains(k))
                keys << k;
        keys.sort();
        return keys;
    }
    static QStringList sorted(QStringList keys)
    {
        keys.sort();
        return keys;
    }
    // Gives null when the page holds no table, so callers that have just changed the width check
    // the result before using it.
    static QTableWidget* grid(QWidget* page) { return page->findChild<QTableWidget*>(u"reportsBDataTableGrid"_s); }
    // Expects a table in which each column has a header item; horizontalHeaderItem returns null
    // for a column that was not given one.
    static QStringList headings(QTableWidget* g)
    {
        QStringList out;
        for (int c = 0; c < g->columnCount(); ++c)
            out << g->horizontalHeaderItem(c)->text();
        return out;
    }
    // Taps the first report row of the page.
    static void tapFirstRow(QWidget* page)
    {
        auto* shell = page->findChild<ReportRowShell*>(u"report-row"_s);
        // An ASSERT in a helper leaves the helper, not the test that called it. The failure is
        // recorded, but the test goes on, and its next wait then runs into the timeout.
        ASSERT_NE(shell, nullptr);
        shell->tap();
        NavHarness::settle();
    }
    // Waits for the drill-down page and its first rows.
    QPointer<ReportSimplePage> drill(int rows)
    {
        // The page is looked up again on each poll, since it appears some time after the tap and
        // its rows later still. QPointer turns null if the page is deleted meanwhile, where a
        // plain pointer would dangle.
        QPointer<ReportSimplePage> page;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                page = nav->window->findChild<ReportSimplePage*>();
                return page && page->rows().size() >= rows;
            },
            5000))
            << "no drill-down page with " << rows << " rows";
        NavHarness::settle();
        // Settling may run deferred deletions, so page and rows are checked once more. Null tells
        // the caller that there is nothing to tap; callers assert on it before they go on.
        return page && page->rows().size() >= rows ? page : nullptr;
    }
    // Opens a drill-down row from the keyboard: Return goes straight to the cell, so the row need
    // not be scrolled into view as it would for a click. The index counts the cells in
    // findChildren order, from 0.
    static void tapDrillRow(ReportSimplePage* page, int index)
    {
        const QList<ReportSimpleCell*> cells = page->findChildren<ReportSimpleCell*>();
        ASSERT_GT(cells.size(), index);
        QTest::keyClick(cells.at(index), Qt::Key_Return);
        NavHarness::settle();
    }

    // The HUD texts in the order they were shown. A test that cares about one phase clears the
    // list at the start of it.
    QStringList hud;
    std::unique_ptr<NavHarness> nav;
};

// ---- sales analysis ----------------------------------------------------------------------------

TEST_F(AnalysisReportPagesTest, SalesAnalysisSendsTheGoodsTextOnlyFromTheCustomTabAndReadsProfitsAsSent)
{
    server.on(u"21002070701_v3"_s, [](const LoopbackRequest&) {
        // The sums stand beside the rows and deliberately differ from them: the row has a quantity
        // of 2.7 and the sums say 3. A band that added up its rows instead of reading the sums
        // would show.
        JsonMap sums{
            {u"SALEQTY"_s, 3.0}, {u"SALEMONEY"_s, 88.5}, {u"GROSSPROFITMONEY"_s, 100.0}, {u"GROSSPROFITRATE"_s, 30.0}};
        return LoopbackReply::ok(paged({JsonMap{{u"GOODSID"_s, u"A12"_s},
                                                {u"GOODSNAME"_s, u"洗发水"_s},
                                                {u"GOODSCODE"_s, u"X1"_s},
                                                {u"GROSSPROFITMONEY"_s, 100.0},
                                                {u"PURPRICE"_s, u"***"_s},
                                                {u"DETAILQTY"_s, 2.7},
                                                {u"IMAGECOUNT"_s, 2}}},
                                       1, 1, {{u"GrossProfitData"_s, Json(sums)}}))
            .after(100);
    });
    auto* page = open<SPXSFXReportPage>();
    // The answer is held back for 100 ms so that the placeholders can be read at all. With an
    // immediate answer this line would race the load.
    EXPECT_EQ(texts<SpanText>(page, u"spxsfx-band-value"_s), (QStringList{u"0"_s, u"¥0.00"_s, u"¥0.00"_s, u"0.00%"_s}))
        << "the band before the first answer";
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const LoopbackRequest first = server.requestsFor(u"21002070701_v3"_s).at(0);
    EXPECT_EQ(keysOf(first), sorted({u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodCode"_s, u"PN"_s}));
    // A null QString equals an empty one, so this line alone would not prove that the key is sent.
    // The key list above does that.
    EXPECT_EQ(first.param(u"GoodCode"_s), QString());
    // The signed-in shop 12 goes out as a list in which each id stands in single quotes.
    EXPECT_EQ(first.param(u"Shops"_s), u"'12'"_s);
    // Two ways of writing numbers meet in the band. Sales money is padded to two decimals, so 88.5
    // reads ¥88.50, while the gross profit and its rate keep the shortest form, so 100.0 reads
    // ¥100 and 30.0 reads 30%.
    EXPECT_EQ(texts<SpanText>(page, u"spxsfx-band-value"_s), (QStringList{u"3"_s, u"¥88.50"_s, u"¥100"_s, u"30%"_s}));
    const QStringList cells = SPXSFXReportPage::tableCells(page->tab(0)->rows().first()->values());
    EXPECT_EQ(cells.at(5), u"¥100"_s) << "the profit as sent: a whole number without decimals";
    EXPECT_EQ(cells.at(4), u"¥***"_s) << "a masked purchase price keeps its sign";
    // The row's quantity of 2.7 is cut to 2, not rounded to 3.
    EXPECT_EQ(cells.at(6), u"2"_s);
    EXPECT_EQ(SPXSFXReportPage::profitText(u"***"_s), u"***"_s);

    // Tab 4 is the custom range: choosing it opens the filter page and sends nothing yet. That is
    // why the request at index 1 below must be the one confirmed there. The filter is a page of
    // its own, so it is searched for under the window, not under the report.
    page->selectTab(4);
    NavHarness::settle();
    auto* filter = nav->window->findChild<SPXSFXFilterDateShopPage*>();
    ASSERT_NE(filter, nullptr);
    filter->findChild<AppTextField*>(u"spxsfxFilterGoods"_s)->setText(u"洗发"_s);
    filter->confirm();
    ASSERT_TRUE(waitFor(u"21002070701_v3"_s, 2));
    EXPECT_EQ(server.requestsFor(u"21002070701_v3"_s).at(1).param(u"GoodCode"_s), u"洗发"_s);
}

// The page opens on its first control, not on the route's frame, and Tab never passes the frame.
TEST_F(AnalysisReportPagesTest, SalesAnalysisOpensOnAControlAndTabNeverPassesItsFrame)
{
    server.on(u"21002070701_v3"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({}, 1, 1)); });
    // Keyboard focus goes to widgets of the active window, so without this the focus checks would
    // depend on which window happened to be in front.
    nav->window->activateWindow();
    auto* page = open<SPXSFXReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    // The faults are compared as a list, so that a failure prints each of them instead of just a
    // count.
    EXPECT_EQ(tab_round::openingFaults(page), QStringList());
}

TEST_F(AnalysisReportPagesTest, SalesAnalysisPhotosStopAtWhatTheCatalogueKeeps)
{
    // The main photo has the bare goods id as its name, and the extra ones add D0, D1 and so on. A
    // count of 2 therefore makes three addresses, and a missing count leaves the main photo alone.
    const SPXSFXReportModel two(JsonMap{{u"GOODSID"_s, u"A12"_s}, {u"IMAGECOUNT"_s, 2}});
    EXPECT_EQ(namesOf(SPXSFXReportPage::imageUrls(two)), (QStringList{u"A12"_s, u"A12D0"_s, u"A12D1"_s}));
    EXPECT_EQ(namesOf(SPXSFXReportPage::imageUrls(SPXSFXReportModel(JsonMap{{u"GOODSID"_s, u"A12"_s}}))),
              QStringList{u"A12"_s});
    // 1 << 31 is 2147483648, one more than a signed 32-bit number can hold. It must end at the cap
    // of five extra photos and neither wrap to a negative count nor build billions of addresses.
    // The shift is done in qint64 so that the test itself does not overflow.
    const SPXSFXReportModel huge(JsonMap{{u"GOODSID"_s, u"A12"_s}, {u"IMAGECOUNT"_s, qint64(1) << 31}});
    EXPECT_EQ(SPXSFXReportPage::imageUrls(huge).size(), 6) << "the main photo and five extra ones at most";

    server.on(u"21002070701_v3"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"GOODSID"_s, u"A12"_s}, {u"IMAGECOUNT"_s, 2}}}));
    });
    auto* page = open<SPXSFXReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    auto* image = page->findChild<QWidget*>(u"spxsfx-image"_s);
    ASSERT_NE(image, nullptr);
    QTest::mouseClick(image, Qt::LeftButton);
    NavHarness::settle();
    PhotoBrowserPage* browser = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (browser = nav->window->findChild<PhotoBrowserPage*>()) != nullptr; }, 5000));
    EXPECT_TRUE(browser->pagerLabel().contains(u"3"_s))
        << "the main photo and its two extra ones: " << browser->pagerLabel().toStdString();
    EXPECT_TRUE(server.requestsFor(u"21002070702_v2"_s).isEmpty()) << "the photo does not open the details";
}

TEST_F(AnalysisReportPagesTest, SalesAnalysisItemWithoutIdOpensItsBillsAndAVoidReloadsTheTab)
{
    server.on(u"21002070701_v3"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"GOODSNAME"_s, u"无编号"_s}}}));
    });
    server.on(u"21002070702_v2"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"RN"_s, 1}, {u"BILLID"_s, u"S7"_s}, {u"CAPTION"_s, u"销售"_s}}}));
    });
    auto* page = open<SPXSFXReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    tapFirstRow(page);
    ASSERT_TRUE(waitFor(u"21002070702_v2"_s, 1));
    const LoopbackRequest details = server.requestsFor(u"21002070702_v2"_s).at(0);
    EXPECT_EQ(keysOf(details), sorted({u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"PN"_s})) << "no Goodsid";
    // The expected date is taken from the report's own request, so the check holds on any day and
    // shows that the drill-down reuses the query its row was loaded with.
    EXPECT_EQ(details.param(u"BeginDate"_s), server.requestsFor(u"21002070701_v3"_s).at(0).param(u"BeginDate"_s));
    QPointer<ReportSimplePage> bills = drill(1);
    ASSERT_NE(bills, nullptr);
    tapDrillRow(bills, 0);
    BillInfoPage* bill = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (bill = nav->window->findChild<BillInfoPage*>()) != nullptr; }, 5000));
    ASSERT_TRUE(waitFor(BillInfoPage::kLoadCode, 1));
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).at(0).param(u"BillID"_s), u"S7"_s);
    // The count is read before the pop, because the reload may begin, or even finish, while the
    // pop is being handled. Read afterwards, it could already include the load being waited for.
    const int loads = page->tab(0)->loadCount();
    // True is the result the bill page hands back when the bill was voided. The drill-down page
    // lies between the bill and the report, so the result has to travel through it to reach the
    // tab.
    AppNavigator::pop(bill, true);
    ASSERT_TRUE(waitLoads(page->tab(0), loads + 1)) << "the void reloads the report tab";
}

// ---- employee performance ----------------------------------------------------------------------

TEST(EmployeePerformance, StripsMeasureTheTotalCommissionAndDetailsOpenTheirBillKind)
{
    // The strip is 2 wide for each percent of the total. 250 of 1000 is 25 percent, so 50; 1500 of
    // 1000 would be 300 and stops at 200. No share, or no total to measure against, counts as 1
    // percent and so gives 2. A negative amount is measured by its size: -100 of 1000 is 10
    // percent, so 20.
    EXPECT_EQ(YGYJTJReportPage::stripLength(250, 1000), 50);
    EXPECT_EQ(YGYJTJReportPage::stripLength(1500, 1000), 200) << "kept to 200";
    EXPECT_EQ(YGYJTJReportPage::stripLength(250, 0), 2) << "a zero total gives every row a share of 1";
    EXPECT_EQ(YGYJTJReportPage::stripLength(0, 1000), 2) << "a zero share counts as 1";
    EXPECT_EQ(YGYJTJReportPage::stripLength(-100, 1000), 20);
    EXPECT_EQ(YGYJTJReportPage::headerValues(std::nullopt), (QStringList{u"¥0.00"_s, u"¥0.00"_s, u"0.00%"_s}));
    EXPECT_EQ(YGYJTJReportPage::headerValues(JsonMap{{u"Info"_s, Json(JsonMap{{u"TOTALCOMMISSRATE"_s, 12.5}})}}).at(2),
              u"12.50%"_s);
    // A count of 2.9 is cut to 2, not rounded.
    EXPECT_EQ(YGYJTJReportPage::tableCells(JsonMap{{u"CALCCOUNT"_s, 2.9}}).at(1), u"x2"_s);
    // Type 0 leads to entry 1, other whole numbers such as 1 and 3 to entry 0, and a number sent
    // as text counts like the number. Text that is no number, or a fraction, gives no entry at
    // all, and such a row must open nothing.
    EXPECT_EQ(YGYJTJReportPage::detailEntry(Json(0)), std::optional<int>(1)) << "a member recharge bill";
    EXPECT_EQ(YGYJTJReportPage::detailEntry(Json(u"1"_s)), std::optional<int>(0));
    EXPECT_EQ(YGYJTJReportPage::detailEntry(Json(3)), std::optional<int>(0));
    EXPECT_EQ(YGYJTJReportPage::detailEntry(Json(u"abc"_s)), std::nullopt);
    EXPECT_EQ(YGYJTJReportPage::detailEntry(Json(1.5)), std::nullopt);
}

TEST_F(AnalysisReportPagesTest, EmployeePerformanceChartGrowsWithLoadMoreAndAnEmployeeWithoutIdOpensDetails)
{
    server.on(u"21002070801_v6"_s, [](const LoopbackRequest& r) {
        // The answer depends on the page asked for: two employees on page 1, one more on page 2,
        // both with a page count of 2. The totals are the same in both, so the shares of the first
        // rows do not move when the second page arrives.
        const bool second = r.param(u"PN"_s) == u"2"_s;
        const JsonMap info{{u"TOTALCOMMISSMONEY"_s, 1000}, {u"TOTALPAYMONEY"_s, 5000}};
        QList<JsonMap> rows;
        if (second)
            rows << JsonMap{{u"EMPID"_s, u"E3"_s}, {u"EMPNAME"_s, u"小王"_s}, {u"TOTALMONEY"_s, 1500}};
        else
            rows << JsonMap{{u"EMPNAME"_s, u"无工号"_s}, {u"TOTALMONEY"_s, 250}}
                 << JsonMap{{u"EMPID"_s, u"E2"_s}, {u"EMPNAME"_s, u"小李"_s}, {u"TOTALMONEY"_s, 0}};
        return LoopbackReply::ok(paged(rows, second ? 2 : 1, 2, {{u"Info"_s, Json(info)}})).after(100);
    });
    server.on(u"21002070802_v4"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"BILLID"_s, u"R1"_s}, {u"BILLTYPE"_s, 0}},
                                        JsonMap{{u"BILLID"_s, u"X1"_s}, {u"BILLTYPE"_s, u"abc"_s}}}));
    });
    auto* page = open<YGYJTJReportPage>();
    // The chart is searched for at each use, so the test does not depend on the same widget
    // surviving a load.
    auto chart = [page] { return page->findChild<ReportBarChart*>(u"ygyjtj-chart"_s); };
    ASSERT_NE(chart(), nullptr);
    EXPECT_EQ(chart()->options().labels, QStringList(5, u"NA"_s));
    // Until an answer arrives the chart stands on five sample bars labelled NA, not on an empty
    // plot.
    EXPECT_EQ(chart()->options().values, (QList<double>{2, 4, 1, 10, 9}));
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const LoopbackRequest main = server.requestsFor(u"21002070801_v6"_s).at(0);
    EXPECT_EQ(keysOf(main), sorted({u"BeginDate"_s, u"EndDate"_s, u"ShopID"_s, u"PN"_s}));
    EXPECT_EQ(chart()->options().labels, (QStringList{u"无工号"_s, u"小李"_s}));
    QList<int> lengths;
    // The size hint holds the computed strip length, whatever room the layout gives it. The first
    // row has 250 of the 1000 commission, 25 percent, hence 50; the second has 0 and gets the
    // least length, 2.
    for (ProgressStrip* s : page->findChildren<ProgressStrip*>(u"ygyjtj-share"_s))
        lengths << s->sizeHint().width();
    EXPECT_EQ(lengths, (QList<int>{50, 2}));
    // The short list may already have asked for the next page itself.
    if (page->tab(0)->rows().size() < 3)
        awaitTask(page->tab(0)->loadMore());
    // Either the list's own request or the loadMore above may bring the third row, so the wait is
    // for the rows and not for a particular call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->tab(0)->rows().size() == 3; }, 5000));
    NavHarness::settle();
    EXPECT_EQ(chart()->options().labels, (QStringList{u"无工号"_s, u"小李"_s, u"小王"_s})) << "the chart grows";

    tapFirstRow(page);
    ASSERT_TRUE(waitFor(u"21002070802_v4"_s, 1));
    const LoopbackRequest detail = server.requestsFor(u"21002070802_v4"_s).at(0);
    EXPECT_EQ(keysOf(detail), sorted({u"BeginDate"_s, u"EndDate"_s, u"ShopID"_s, u"PN"_s})) << "no SaleEmpID";
    QPointer<ReportSimplePage> details = drill(2);
    ASSERT_NE(details, nullptr);
    // The row that must open nothing is tapped first, since a tap on the other one leads away to
    // the bill.
    tapDrillRow(details, 1);
    // That no request was sent can be shown just by giving a mistaken one time to arrive; checking
    // at once would pass in any case.
    QTest::qWait(50);
    ASSERT_FALSE(details.isNull());
    EXPECT_TRUE(server.requestsFor(BillInfoPage::kLoadCode).isEmpty()) << "a bill type of \"abc\" opens nothing";
    tapDrillRow(details, 0);
    ASSERT_TRUE(waitFor(BillInfoPage::kLoadCode, 1));
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).at(0).param(u"BillID"_s), u"R1"_s);
}

TEST(EmployeePerformance, ModernFiguresPerRowFollowTheWidthAndTheTextScale)
{
    // The cases sit on both sides of each limit. From 840 wide there are three to a row, even at a
    // scale of 1.5; below that there are two up to a scale of 1.4 and one beyond it. 839 and 1.41
    // are the nearest values on the other side.
    const struct
    {
        int width;
        double scale;
        int perRow;
    } cases[] = {{840, 1.0, 3}, {1200, 1.5, 3}, {839, 1.0, 2}, {600, 1.4, 2}, {600, 1.41, 1}, {320, 2.0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(YGYJTJReportPage::figuresPerRow(c.width, c.scale), c.perRow) << c.width << " at " << c.scale;
}

// The modern key figures as tiles: two with a leading icon to a row on a narrow window, one at a
// large text scale, three with the icon at the end on a wide one; the classic look keeps the grid.
TEST_F(AnalysisReportPagesTest, EmployeePerformanceModernFiguresArrangeByWidthWithTheirIcons)
{
    server.on(u"21002070801_v6"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"EMPID"_s, u"E1"_s}, {u"EMPNAME"_s, u"小张"_s}}}));
    });
    // Hidden tiles are left out, so the counts and positions below speak of the arrangement on
    // view.
    auto tiles = [](QWidget* page) {
        QList<StatTile*> shown;
        for (StatTile* t : page->findChildren<StatTile*>(u"ygyjtj-figure"_s))
            if (t->isVisibleTo(page))
                shown << t;
        return shown;
    };
    auto* page = open<YGYJTJReportPage>(QSize(600, 900));
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    QList<StatTile*> narrow = tiles(page);
    ASSERT_EQ(narrow.size(), 3);
    for (StatTile* t : narrow) {
        EXPECT_TRUE(t->options().leading);
        EXPECT_FALSE(t->options().icon.isNull());
    }
    EXPECT_EQ(narrow.at(0)->y(), narrow.at(1)->y()) << "two to a row";
    EXPECT_GT(narrow.at(2)->y(), narrow.at(0)->y());
    // QRect::right() is the last column inside the tile, one less than its x plus its width, hence
    // the extra 1. A tile at 0 with a width of 100 has right() 99; if the next begins at 112, then
    // 112 - 99 - 1 gives 12.
    EXPECT_EQ(narrow.at(1)->x() - narrow.at(0)->geometry().right() - 1, 12) << "12 between tiles";
    EXPECT_TRUE(narrow.at(0)->options().money);
    EXPECT_FALSE(narrow.at(2)->options().money);

    AppNavigator::pop(page);
    NavHarness::settle();
    // The first page is popped and the scale set before the second one opens, so that the new page
    // is built with the large text from the start.
    UiText::setScale(1.5);
    page = open<YGYJTJReportPage>(QSize(600, 900));
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const QList<StatTile*> large = tiles(page);
    ASSERT_EQ(large.size(), 3);
    EXPECT_EQ(large.at(0)->x(), large.at(1)->x()) << "one to a row at a large text scale";
    EXPECT_GT(large.at(1)->y(), large.at(0)->y());

    UiText::setScale(1.0);
    // This time the page stays open and has to rearrange itself. The tiles are collected again
    // afterwards, since the new arrangement may use other widgets than the old one.
    nav->window->resize(1200, 900);
    NavHarness::settle();
    const QList<StatTile*> wide = tiles(page);
    ASSERT_EQ(wide.size(), 3);
    EXPECT_EQ(wide.at(0)->y(), wide.at(2)->y()) << "three to a row";
    for (StatTile* t : wide) {
        EXPECT_FALSE(t->options().leading);
        EXPECT_FALSE(t->options().largeIcon.isNull()) << "the icon at the end";
    }
}

TEST_F(AnalysisReportPagesTest, EmployeePerformanceClassicFiguresStayAGrid)
{
    // The look is chosen before the page is opened, so the page is built in it.
    LookScope look(UiStyle::classic);
    // An answer without rows is enough: the three summary tiles are there whether or not the list
    // has anything in it.
    server.on(u"21002070801_v6"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({})); });
    auto* page = open<YGYJTJReportPage>(QSize(600, 900));
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    EXPECT_TRUE(page->findChildren<StatTile*>(u"ygyjtj-figure"_s).isEmpty());
    EXPECT_EQ(page->findChildren<StatTile*>(u"reportsBSummaryTile"_s).size(), 3);
}

// The paging label under the narrow list goes as the window widens past 840 and comes back as it
// narrows, without the tab building anything again.
TEST_F(AnalysisReportPagesTest, EmployeePerformanceFooterFollowsAWindowResize)
{
    server.on(u"21002070801_v6"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"EMPID"_s, u"E1"_s}, {u"EMPNAME"_s, u"小张"_s}}}));
    });
    auto* page = open<YGYJTJReportPage>(QSize(600, 900));
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    // The QPointer is what proves that the footer is the same one: had the resize rebuilt the tab,
    // the old widget would be deleted and the pointer null. The load count at the end shows in the
    // same way that no request was repeated.
    QPointer<QWidget> footer = page->findChild<QWidget*>(u"ygyjtj-footer"_s);
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisibleTo(page));
    nav->window->resize(1000, 900);
    NavHarness::settle();
    ASSERT_FALSE(footer.isNull()) << "the same footer, not a new one";
    EXPECT_FALSE(footer->isVisibleTo(page));
    nav->window->resize(700, 900);
    NavHarness::settle();
    ASSERT_FALSE(footer.isNull());
    EXPECT_TRUE(footer->isVisibleTo(page));
    EXPECT_EQ(page->tab(0)->loadCount(), 1) << "nothing loaded again";
}

// ---- member analysis ---------------------------------------------------------------------------

TEST(MemberAnalysis, TheMembersSliceComesFirstAndAMissingKindReadsDashes)
{
    // Before an answer the members' slice has the value 1, so the donut has something to draw, and
    // the four rows of figures hold a dash in both columns instead of zeros.
    const HYZHFXHeaderData before = HYZHFXHeaderData::from(std::nullopt);
    EXPECT_EQ(before.slices.at(0).value, 1);
    EXPECT_EQ(before.slices.at(0).description(), u"会员消费"_s);
    EXPECT_EQ(before.rows, QList<QStringList>(4, {u"-"_s, u"-"_s}));

    // The guests come first in the answer on purpose: the slices must put the members in front
    // whatever the order sent. 700 and 300 add up to 1000, which gives the 70% and 30% below.
    JsonList shares{Json(JsonMap{{u"PAYMONEY"_s, 300}, {u"AMOUNT"_s, u"散客"_s}}),
                    Json(JsonMap{{u"PAYMONEY"_s, 700}, {u"AMOUNT"_s, u"会员"_s}})};
    // Just one kind is sent, so the second column must keep an empty title and dashes. In the
    // first one the quantity 4.8 is cut to 4, and money is written with two decimals.
    JsonList profits{Json(JsonMap{{u"VIPTYPE"_s, u"会员"_s},
                                  {u"DETAILQTY"_s, 4.8},
                                  {u"SALEMONEY"_s, 700},
                                  {u"BILLCOUNT"_s, 3},
                                  {u"GROSSPROFIT"_s, 12.5}})};
    const HYZHFXHeaderData d =
        HYZHFXHeaderData::from(JsonMap{{u"AmountPercent"_s, Json(shares)}, {u"GrossProfit"_s, Json(profits)}});
    EXPECT_EQ(d.slices.at(0).value, 700);
    EXPECT_EQ(d.slices.at(0).label, u"会员"_s);
    EXPECT_EQ(d.slices.at(0).color.rgba(), ReportPieItem::kPrimary);
    ReportDonutChart donut(d.slices);
    EXPECT_EQ(donut.shares(), (QStringList{u"70%"_s, u"30%"_s}));
    EXPECT_EQ(d.columnTitles, (QStringList{u"会员"_s, QString()}));
    EXPECT_EQ(d.rows.at(0), (QStringList{u"4"_s, u"-"_s}));
    EXPECT_EQ(d.rows.at(1), (QStringList{u"¥700.00"_s, u"-"_s}));
    EXPECT_EQ(d.rows.at(3), (QStringList{u"¥12.50"_s, u"-"_s}));

    profits.append(Json(JsonMap{{u"VIPTYPE"_s, u"散客"_s}, {u"GROSSPROFIT"_s, u"***"_s}}));
    // The first entry now has no VIPTYPE at all, and its masked profit must still show in its
    // column instead of turning into a dash or a zero amount.
    profits[0] = Json(JsonMap{{u"GROSSPROFIT"_s, u"***"_s}});
    const HYZHFXHeaderData masked = HYZHFXHeaderData::from(JsonMap{{u"GrossProfit"_s, Json(profits)}});
    EXPECT_EQ(masked.rows.at(3), (QStringList{u"***"_s, u"***"_s})) << "a text profit reads as sent in both columns";

    // Here 4, as a number or as text, leads to entry 1 and 0 to entry 0, while in the employee
    // report 0 leads to entry 1. The two mappings are separate and must not be merged. Fractions
    // and negative numbers lead nowhere.
    EXPECT_EQ(HYZHFXReportPage::drillEntry(Json(4)), std::optional<int>(1));
    EXPECT_EQ(HYZHFXReportPage::drillEntry(Json(u"4"_s)), std::optional<int>(1));
    EXPECT_EQ(HYZHFXReportPage::drillEntry(Json(0)), std::optional<int>(0));
    EXPECT_EQ(HYZHFXReportPage::drillEntry(Json(2.5)), std::nullopt);
    EXPECT_EQ(HYZHFXReportPage::drillEntry(Json(-1)), std::nullopt);
    // An id of -1 marks the guests, who have no member code, so the cell holds the name alone.
    EXPECT_EQ(HYZHFXReportPage::tableCells(JsonMap{{u"VIPID"_s, u"-1"_s}, {u"VIPNAME"_s, u"散客"_s}}).at(0), u"散客"_s);
}

TEST_F(AnalysisReportPagesTest, MemberAnalysisGuestsDrillWithTheirIdAndTheRowsQuery)
{
    server.on(u"21002070501_v1"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(
            paged({JsonMap{{u"VIPID"_s, u"-1"_s}, {u"VIPNAME"_s, u"散客"_s}, {u"VIPCODE"_s, u"0"_s}}}));
    });
    server.on(u"21002070502_v2"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"BILLID"_s, u"C4"_s}, {u"BILLTYPE"_s, u"4"_s}}}));
    });
    auto* page = open<HYZHFXReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const LoopbackRequest main = server.requestsFor(u"21002070501_v1"_s).at(0);
    EXPECT_EQ(keysOf(main), sorted({u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"PN"_s}));
    EXPECT_TRUE(texts<SpanText>(page).contains(u"散客"_s)) << "the guests' name goes without a code";
    tapFirstRow(page);
    ASSERT_TRUE(waitFor(u"21002070502_v2"_s, 1));
    const LoopbackRequest d = server.requestsFor(u"21002070502_v2"_s).at(0);
    // The guests' id of -1 is a real value and must be sent. This differs from the sales report,
    // where a row without a goods id leaves the key out. The names are compared exactly, the
    // lower-case vipid included.
    EXPECT_EQ(keysOf(d), sorted({u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"vipid"_s, u"AppType"_s, u"PN"_s}));
    EXPECT_EQ(d.param(u"vipid"_s), u"-1"_s);
    EXPECT_EQ(d.param(u"AppType"_s), u"0"_s);
    EXPECT_EQ(d.param(u"EndDate"_s), main.param(u"EndDate"_s));
    EXPECT_EQ(d.param(u"Shops"_s), u"'12'"_s);
    QPointer<ReportSimplePage> bills = drill(1);
    ASSERT_NE(bills, nullptr);
    tapDrillRow(bills, 0);
    ASSERT_TRUE(waitFor(BillInfoPage::kLoadCode, 1));
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).at(0).param(u"BillID"_s), u"C4"_s);
}

// ---- balance adjustments -----------------------------------------------------------------------

TEST_F(AnalysisReportPagesTest, AdjustmentKindsBelongToTheirTabAndCountPricesFollowTheCompanySwitch)
{
    // The bill count of 4 beside a single row shows that the summary takes the server's figure and
    // does not count the rows it has.
    server.on(u"21002071101_v2"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"OLDMONEY"_s, 100}, {u"MONEY"_s, -20}, {u"NOWMONEY"_s, 80}}}, 1, 1,
                                       {{u"billcount"_s, 4}}));
    });
    server.on(u"21002071102_v2"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({})); });
    // Two rows are needed for the count kind: one carries a remark and the other does not, so the
    // table must add the remark column and leave one of its cells empty.
    server.on(u"21002071103"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged(
            {JsonMap{{u"OLDCOUNT"_s, 5}, {u"OLDPRICE"_s, 10}}, JsonMap{{u"OLDCOUNT"_s, 3}, {u"REMARK"_s, u"补录"_s}}}));
    });
    auto* page = open<AmountChangeReportPage>();
    auto summary = [page] { return page->findChild<ReportSummaryBar*>(u"amount-change-summary"_s)->textOf(u"text"_s); };
    EXPECT_EQ(summary(), u"合计单据数:\u2014笔"_s) << "before any answer, no zero that reads as a total";
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    EXPECT_EQ(summary(), u"合计单据数:4笔"_s);
    const QStringList shown = texts<SpanText>(page);
    EXPECT_TRUE(shown.contains(u"原有余额:¥100.00"_s)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"调整余额:¥-20.00"_s));
    EXPECT_TRUE(shown.contains(u"调后余额:80.00"_s));
    const LoopbackRequest first = server.requestsFor(u"21002071101_v2"_s).at(0);
    EXPECT_EQ(keysOf(first), sorted({u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"VipCode"_s, u"PN"_s}));

    page->tab(0)->selectSegment(1);
    ASSERT_TRUE(waitFor(u"21002071102_v2"_s, 1));
    const LoopbackRequest points = server.requestsFor(u"21002071102_v2"_s).at(0);
    EXPECT_EQ(points.param(u"PN"_s), u"1"_s);
    EXPECT_EQ(points.param(u"Shops"_s), first.param(u"Shops"_s));
    page->tab(0)->selectSegment(1);
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(u"21002071102_v2"_s).size(), 1) << "the chosen kind sends nothing";
    page->selectTab(1);
    ASSERT_TRUE(waitLoads(page->tab(1), 1));
    EXPECT_EQ(page->tab(1)->segment(), 0) << "yesterday keeps its own kind";
    // One request came from the first load of tab 0 and one from that of tab 1. Had the second tab
    // taken over the kind chosen on the first, the points interface would have been asked instead.
    EXPECT_EQ(server.requestsFor(u"21002071101_v2"_s).size(), 2);

    // Each pass signs in with the switch off or on, looks at the count kind first as cards at 600
    // and then as a table at 1280, and goes back to kind 0. The way back matters: choosing the
    // kind already chosen sends nothing, so the next pass would have no load to wait for.
    for (const bool price : {false, true}) {
        SCOPED_TRACE(price);
        signIn(price);
        page->tab(1)->selectSegment(2);
        nav->window->resize(600, 900);
        ASSERT_TRUE(waitLoads(page->tab(1), price ? 3 : 2));
        // One price part belongs to each of the two rows when the company calculates count prices,
        // and there is none when it does not.
        EXPECT_EQ(page->findChildren<QWidget*>(u"amount-change-price"_s).size(), price ? 2 : 0);
        nav->window->resize(1280, 900);
        NavHarness::settle();
        QTableWidget* g = grid(page);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(headings(g), AmountChangeReportPage::columnTitles(2, price, true));
        EXPECT_EQ(headings(g).last(), u"备注说明"_s) << "one remark among the rows adds the column";
        EXPECT_EQ(g->item(0, g->columnCount() - 1)->text(), QString());
        EXPECT_EQ(g->item(1, g->columnCount() - 1)->text(), u"补录"_s);
        page->tab(1)->selectSegment(0);
        ASSERT_TRUE(waitLoads(page->tab(1), price ? 4 : 3));
    }
    nav->window->resize(1280, 900);
    NavHarness::settle();
    // The last sign-in left count prices switched on, yet the headings equal those for a switch
    // that is off: the switch does not touch the balance kind.
    EXPECT_EQ(headings(grid(page)), AmountChangeReportPage::columnTitles(0, false, false)) << "no remark, no column";
}

// The four kinds share the wide bar equally: each segment must hold its whole title, the long
// English "Time-based card adjustment" too, in both looks and at a larger text.
TEST_F(AnalysisReportPagesTest, AdjustmentKindBarReadsEveryTitleWhole)
{
    server.on(u"21002071101_v2"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({})); });
    // Three languages, two looks and two scales make twelve pages. Language, look and scale are
    // all set before the page opens, so that the bar is built and measured with them.
    for (const S::Kind kind : {S::Kind::En, S::Kind::Zh, S::Kind::ZhHant})
        for (const UiStyle style : {UiStyle::modern, UiStyle::classic})
            for (const double scale : {1.0, 1.3}) {
                SCOPED_TRACE(testing::Message() << int(kind) << " " << int(style) << " " << scale);
                LanguageScope language(kind);
                LookScope look(style);
                UiText::setScale(scale);
                auto* page = open<AmountChangeReportPage>(QSize(1280, 900));
                auto* bar = page->findChild<QWidget*>(u"amount-change-kinds"_s);
                ASSERT_NE(bar, nullptr);
                const QList<SegmentButton*> segments = bar->findChildren<SegmentButton*>();
                ASSERT_EQ(segments.size(), 4);
                // The hint is the label's advance with the segment's padding on both sides.
                for (SegmentButton* b : segments)
                    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
                // The page is closed while its language and look still hold. Left open, it would
                // be restyled when they go back, and it would still be in the window during the
                // next turn.
                AppNavigator::pop(page);
                NavHarness::settle();
                UiText::setScale(1.0);
            }
}

TEST_F(AnalysisReportPagesTest, AdjustmentKindsSwitchedFasterThanAnswersShowOnlyTheLastKind)
{
    // Each answer takes 200 ms while the switches below are about 5 ms apart, so the ten requests
    // are meant to be under way together and nine of the answers belong to a kind already left.
    server.on(u"21002071101_v2"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"VIPNAME"_s, u"余额"_s}}})).after(200);
    });
    // The other three kinds name their row after their own interface code, so the row on show
    // tells which request brought it. The handler runs after the loop has moved on and therefore
    // captures code by value.
    for (const QString& code : {u"21002071102_v2"_s, u"21002071103"_s, u"21002071104"_s})
        server.on(code, [code](const LoopbackRequest&) {
            return LoopbackReply::ok(paged({JsonMap{{u"VIPNAME"_s, code}}})).after(200);
        });
    auto* page = open<AmountChangeReportPage>(QSize(1280, 900));
    ReportTab* tab = page->tab(0);
    ASSERT_TRUE(waitLoads(tab, 1));
    hud.clear();
    // Adds up the requests of all the adjustment kinds, since the switches are spread over them.
    auto total = [this] {
        qsizetype n = 0;
        for (const QString& code : ReportsRequests::kAdjustmentCodes)
            n += server.requestsFor(code).size();
        return n;
    };
    const qsizetype before = total();
    for (int i = 1; i <= 10; ++i) {
        // i % 4 runs 1, 2, 3, 0, 1, 2, 3, 0, 1, 2. The tab starts on 0, so each step changes the
        // kind and must send one request. The last kind is 2, whose code is 21002071103.
        tab->selectSegment(i % 4);
        QTest::qWait(5);
    }
    const int last = tab->segment();
    ASSERT_TRUE(QTest::qWaitFor([&] { return total() == before + 10; }, 5000));
    // That the tab is idle is not enough: the query behind the rows shown must also be that of the
    // last kind. The total is compared again after settling, which would catch an eleventh
    // request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->loading() && tab->loadedQuery()->segment() == last; }, 5000));
    NavHarness::settle();
    EXPECT_EQ(total(), before + 10) << "one request per switch";
    ASSERT_EQ(tab->rows().size(), 1);
    EXPECT_EQ(tab->rows().first()->str(u"VIPNAME"_s), ReportsRequests::adjustmentCode(last));
    EXPECT_EQ(headings(grid(page)), AmountChangeReportPage::columnTitles(last, false, false));
    // The answers that were overtaken must vanish quietly, without an error or a hint on the HUD.
    // The list was cleared after the first load, so it speaks of the switching alone.
    EXPECT_TRUE(hud.isEmpty()) << hud.join(u'|').toStdString();
}

// ---- service usage -----------------------------------------------------------------------------

TEST_F(AnalysisReportPagesTest, ServiceUsageRowsCountsPricesAndTheEmptyTextAfterASuccessfulLoad)
{
    // The member code decides the answer: "none" gets an empty list after 150 ms, long enough to
    // look at the page while it loads. Any other code gets one row with a price sent as text and a
    // bill id made of blanks.
    server.on(u"210020713"_s, [](const LoopbackRequest& r) {
        if (r.param(u"VipCode"_s) == u"none"_s)
            return LoopbackReply::ok(paged({})).after(150);
        return LoopbackReply::ok(paged({JsonMap{{u"RN"_s, 3}, {u"PRICE"_s, u"12.5"_s}, {u"BILLID"_s, u"  "_s}}}, 1, 1,
                                       {{u"billcount"_s, 2}, {u"totalCount"_s, 5}, {u"totalMoney"_s, 60}}));
    });
    EXPECT_EQ(JCXHReportPage::summaryTexts(std::nullopt),
              (QStringList{u"合计单据数:\u2014笔"_s, u"合计消耗:\u2014次"_s, u"合计消耗金额:\u2014"_s}));
    auto* page = open<JCXHReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    const LoopbackRequest first = server.requestsFor(u"210020713"_s).at(0);
    EXPECT_EQ(keysOf(first),
              sorted({u"BillType"_s, u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"VipCode"_s, u"GoodsCode"_s, u"PN"_s}));
    EXPECT_EQ(first.param(u"BillType"_s), QString());
    EXPECT_EQ(first.param(u"VipCode"_s), QString());
    const QStringList shown = texts<SpanText>(page);
    EXPECT_TRUE(shown.contains(u"行号:3次"_s)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"零售价:¥12.50"_s));
    EXPECT_EQ(page->findChild<TapArea*>(u"jcxh-row-tap"_s), nullptr) << "a blank bill id makes the row inert";
    EXPECT_EQ(page->findChild<ReportSummaryBar*>(u"jcxh-summary"_s)->textOf(u"lower"_s), u"合计金额:¥60.00"_s);
    {
        // The block ends the English scope before the checks on Chinese texts go on. In English
        // the count stands alone, without the unit the Chinese text puts behind it.
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(JCXHReportPage::countText(Json(3)), u"3"_s);
        EXPECT_EQ(JCXHReportPage::tableCells(JsonMap{{u"RN"_s, 3}}).at(0), u"3"_s);
    }

    page->selectTab(4);
    NavHarness::settle();
    auto* filter = nav->window->findChild<JCXHReportFilterPage*>();
    ASSERT_NE(filter, nullptr);
    filter->body()->fields().at(0)->setText(u"洗剪"_s);
    filter->body()->fields().at(1)->setText(u"none"_s);
    filter->body()->confirm();
    // The window is widened straight after the confirmation, while the answer is still held back,
    // so the wide layout is seen first loading and then empty.
    nav->window->resize(1280, 900);
    ASSERT_TRUE(waitFor(u"210020713"_s, 2));
    EXPECT_EQ(server.requestsFor(u"210020713"_s).at(1).param(u"GoodsCode"_s), u"洗剪"_s);
    auto* empty = page->findChild<QLabel*>(u"jcxh-empty"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QString()) << "nothing is said while the first load runs";
    ASSERT_TRUE(waitLoads(page->tab(4), 1));
    // The label is searched for again, because the finished load may have rebuilt the part of the
    // page that holds it.
    EXPECT_EQ(page->findChild<QLabel*>(u"jcxh-empty"_s)->text(), u"暂无明细"_s);
}

// ---- points changes and gift redemption --------------------------------------------------------

TEST_F(AnalysisReportPagesTest, PointsChangeTypesBelongToTheirTabAndTheSummaryFoldsForLargeText)
{
    server.on(u"21002070301_v2"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(paged({})); });
    HYJFBDReportPage* page = open<HYJFBDReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    // The first segment stands for all types and sends an empty value, whereas segment 1 sends
    // "0". The position in the bar is therefore not the type sent, and "0" must not be mistaken
    // for no choice.
    EXPECT_EQ(server.requestsFor(u"21002070301_v2"_s).at(0).param(u"BillType"_s), QString()) << "all types";
    page->tab(0)->selectSegment(1);
    ASSERT_TRUE(waitFor(u"21002070301_v2"_s, 2));
    EXPECT_EQ(server.requestsFor(u"21002070301_v2"_s).at(1).param(u"BillType"_s), u"0"_s) << "purchase";
    page->selectTab(1);
    ASSERT_TRUE(waitLoads(page->tab(1), 1));
    // Index 2 is the first load of the second tab. It asks for all types although the first tab
    // stands on purchases, so the choice is not shared.
    EXPECT_EQ(server.requestsFor(u"21002070301_v2"_s).at(2).param(u"BillType"_s), QString());
    page->selectTab(0);
    NavHarness::settle();
    EXPECT_EQ(page->tab(0)->segment(), 1) << "today keeps its purchase type";

    // The summary shown now; the one a tab change replaced may still wait for its deletion.
    auto visible = [&page](const char* name) {
        for (QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisibleTo(page))
                return true;
        return false;
    };
    EXPECT_TRUE(visible("hyjfbd-summary-bar"));
    EXPECT_FALSE(visible("hyjfbd-summary-card"));
    // Enlarged text folds the summary into the card; a new page reads the scale when it builds.
    UiText::setScale(1.3);
    auto* large = open<HYJFBDReportPage>();
    ASSERT_TRUE(waitLoads(large->tab(0), 1));
    page = large;
    EXPECT_TRUE(visible("hyjfbd-summary-card")) << "text enlarged past 1.25";
    EXPECT_FALSE(visible("hyjfbd-summary-bar"));
    EXPECT_EQ(HYJFBDReportPage::summaryTexts(std::nullopt),
              (QStringList{u"合计单据数:\u2014笔"_s, u"合计积分:\u2014"_s}));
    EXPECT_TRUE(HYJFBDReportPage::summaryAsCard(600, 1.3));
    // The limit itself does not count as enlarged: at a width of 600 the bar stays at exactly 1.25
    // and the card begins above it.
    EXPECT_FALSE(HYJFBDReportPage::summaryAsCard(600, 1.25));
}

TEST_F(AnalysisReportPagesTest, GiftRowsOpenTheirTrimmedBillAndBlankOnesNothing)
{
    // One bill id is made of blanks and the other has blanks around it. Trimmed, the first is
    // empty and must lead nowhere, and the second must be asked for as 77.
    server.on(u"21002070401_v2"_s, [](const LoopbackRequest&) {
        return LoopbackReply::ok(paged({JsonMap{{u"BILLID"_s, u"   "_s}, {u"VIPNAME"_s, u"空"_s}},
                                        JsonMap{{u"BILLID"_s, u" 77 "_s}, {u"VIPNAME"_s, u"有"_s}, {u"QTY"_s, 2.6}}},
                                       1, 1, {{u"billcount"_s, 2}, {u"totalintegral"_s, 300}}));
    });
    auto* page = open<DHLPTJReportPage>();
    ASSERT_TRUE(waitLoads(page->tab(0), 1));
    EXPECT_EQ(keysOf(server.requestsFor(u"21002070401_v2"_s).at(0)),
              sorted({u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"VipCode"_s, u"PN"_s}));
    const QList<TapArea*> taps = page->findChildren<TapArea*>(u"dhlptj-row-tap"_s);
    ASSERT_EQ(taps.size(), 1) << "the blank bill id makes no tap area";
    QTest::mouseClick(taps.first(), Qt::LeftButton);
    ASSERT_TRUE(waitFor(BillInfoPage::kLoadCode, 1));
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).at(0).param(u"BillID"_s), u"77"_s);
    AppNavigator::pop(nav->window->findChild<BillInfoPage*>());
    NavHarness::settle();
    EXPECT_EQ(page->findChild<ReportSummaryBar*>(u"dhlptj-summary"_s)->textOf(u"value"_s), u"合计积分:300"_s);

    nav->window->resize(1280, 900);
    NavHarness::settle();
    QTableWidget* g = grid(page);
    ASSERT_NE(g, nullptr);
    // The table's own signal is sent directly, so no cell position has to be worked out. Row 0 is
    // the one with the blank id, and the short wait gives a mistaken request time to arrive; the
    // single request counted is still the one from the card.
    emit g->cellClicked(0, 2);
    NavHarness::settle();
    QTest::qWait(50);
    EXPECT_EQ(server.requestsFor(BillInfoPage::kLoadCode).size(), 1) << "the blank row of the table opens nothing";
    // The quantity of 2.6 is cut to 2 in the table.
    EXPECT_EQ(g->item(1, 5)->text(), u"2"_s);
    {
        // The titles are made for the language in force at the moment of the call, so no page has
        // to be reopened to check another language.
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(DHLPTJReportPage::columnTitles().at(4), u"Previous points: "_s);
    }
    {
        LanguageScope hant(S::Kind::ZhHant);
        EXPECT_EQ(DHLPTJReportPage::columnTitles().at(3), u"積分："_s);
    }

    // Enlarged text turns each card into its one-column form.
    EXPECT_EQ(page->findChild<QWidget*>(u"dhlptj-large-card"_s), nullptr);
    UiText::setScale(1.3);
    auto* large = open<DHLPTJReportPage>();
    ASSERT_TRUE(waitLoads(large->tab(0), 1));
    // Both rows become large cards, the one with the blank bill id included: it cannot be opened,
    // but it is still shown.
    EXPECT_EQ(large->findChildren<QWidget*>(u"dhlptj-large-card"_s).size(), 2);
    EXPECT_TRUE(large->findChildren<QWidget*>(u"dhlptj-card"_s).isEmpty());
}

} // namespace

// Tab reads down the report as it stands, in both looks: the bar's back button, then the date tabs
// (one stop), then the rows; the back button comes last into the page and must not go last.
TEST_F(AnalysisReportPagesTest, TabReadsDownTheReportBackTabsThenRows)
{
    // Both looks run in one test and one window, so each turn ends by popping its page; otherwise
    // the next search and the Tab order would meet the earlier report.
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(style == UiStyle::classic ? "classic" : "modern");
        LookScope look(style);
        server.on(u"21002070701_v3"_s, [](const LoopbackRequest&) {
            return LoopbackReply::ok(paged({JsonMap{{u"GOODSID"_s, u"A12"_s}, {u"GOODSNAME"_s, u"洗发水"_s}}}, 1, 1));
        });
        nav->window->activateWindow();
        auto* page = open<SPXSFXReportPage>();
        ASSERT_TRUE(waitLoads(page->tab(0), 1));
        FrameScheduler::settle();
        auto* back = page->findChild<NavBackButton*>();
        ASSERT_NE(back, nullptr);
        auto* tabs = page->findChild<ReportTabStrip*>();
        ASSERT_NE(tabs, nullptr);
        // The focus is placed on the back button as if Tab had brought it there, so the walk
        // starts from a known stop.
        back->setFocus(Qt::TabFocusReason);
        QList<QWidget*> order;
        QStringList told;
        for (int i = 0; i < 3; ++i) {
            // The stop is recorded before Tab is pressed, so the three turns give the back button,
            // the stop after it and the one after that. The descriptions are gathered as well, so
            // a failure shows the whole path.
            order << tab_round::focusedStop(page);
            told << tab_round::describe(order.last());
            tab_round::press(Qt::Key_Tab);
        }
        const std::string said = told.join(u" → "_s).toStdString();
        EXPECT_EQ(order.at(0), back) << said;
        EXPECT_TRUE(order.at(1) && tabs->isAncestorOf(order.at(1))) << said;
        // The null check is needed here: isAncestorOf is false for null, so without it a lost
        // focus would pass as a stop outside the tabs.
        EXPECT_TRUE(order.at(2) && order.at(2) != back && !tabs->isAncestorOf(order.at(2))) << said;
        AppNavigator::pop(page);
        FrameScheduler::settle();
    }
}
