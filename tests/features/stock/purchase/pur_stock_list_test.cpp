// The purchase bill lists against held answers: what each tab and segment sends, the custom
// filter's supplier text, reloading after an editor or the filter closes, and the texts of the
// card and the wide table.

#include "features/stock/purchase/pur_stock_list.h"

#include "core/app/app_navigator.h"
#include "core/report/report_query.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/list/paged_table.h"
#include "core/utils/completion.h"
#include "features/reports/widgets/hi_text.h"
#include "features/stock/purchase/pur_bill_editor.h"
#include "features/stock/purchase/pur_stock_filter_page.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/qstring_printer.h"
#include "support/shots.h"
#include "support/table_fit_probe.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the server: its report sender records each request and suspends on that request's
// Completion until answerAll or the destructor finishes it. Tests can therefore check what a page
// sent before the page has seen an answer.
struct HeldLists
{
    // Held through a shared_ptr by both the calls list and the suspended coroutine, so a record
    // keeps its address while the list grows and lives until the coroutine has read its answer.
    struct Call
    {
        QString code;
        JsonMap params;
        std::shared_ptr<Completion> done = std::make_shared<Completion>();
        // Must be set before done is finished, because the coroutine returns it as soon as it
        // resumes. Left untouched, it is a default Json.
        Json answer;
    };
    // In order of sending and never shortened, so a larger size means a new request was made.
    std::vector<std::shared_ptr<Call>> calls;

    HeldLists()
    {
        // The lambda captures this, so the destructor has to take the sender out again. Code and
        // parameters are references and are copied before the co_await, since they may be gone
        // once the coroutine is suspended.
        setReportSender([this](const QString& code, const JsonMap& params) -> QCoro::Task<Json> {
            auto call = std::make_shared<Call>();
            call->code = code;
            call->params = params.deepCopy();
            calls.push_back(call);
            co_await Completion::wait(call->done);
            co_return call->answer;
        });
    }
    // Finishes whatever a test left unanswered, so that no coroutine stays suspended; those calls
    // return the default Json.
    ~HeldLists()
    {
        for (auto& c : calls)
            if (!c->done->isDone())
                c->done->finish();
        setReportSender({});
    }
    // Gives the same single page to each request still waiting and skips the finished ones, so a
    // test can call it again after every step. Without rows it answers with an empty list and a
    // total of 0.
    void answerAll(const QList<JsonMap>& rows = {})
    {
        JsonList list;
        for (const JsonMap& r : rows)
            list.append(Json(r));
        const JsonMap page{{u"PN"_s, 1},
                           {u"PageNumber"_s, 1},
                           {u"PageSize"_s, 20},
                           {u"TotalNumber"_s, qint64(rows.size())},
                           {u"DataArr"_s, list}};
        for (auto& c : calls)
            if (!c->done->isDone()) {
                c->answer = Json(JsonMap{{u"PageData"_s, page}});
                c->done->finish();
            }
        NavHarness::settle();
    }
    // Needs at least one recorded call, because back() on an empty vector is undefined. Tests open
    // a page before they use it.
    const Call& last() const { return *calls.back(); }
};

// A complete, valid bill; extra replaces fields of the same key or adds new ones, so a test names
// only what differs, such as a null SUPPLIERID.
JsonMap billRow(std::initializer_list<JsonMap::Entry> extra)
{
    // The amounts agree with each other: 30 for goods, less 5 favor, plus 2 other makes the total
    // of 27. REMARK is null rather than an empty text, which the remark column has to cope with.
    JsonMap m{{u"RN"_s, 1},
              {u"BILLID"_s, u"B1"_s},
              {u"BILLNO"_s, u"CGRK20261216001"_s},
              {u"SUPPLIERID"_s, u"S1"_s},
              {u"SUPPLIERNAME"_s, u"华润"_s},
              {u"SUPPLIERCODE"_s, u"GYS001"_s},
              {u"GOODSMONEY"_s, 30},
              {u"TOTALMONEY"_s, 27},
              {u"FAVORMONEY"_s, 5},
              {u"PAYMONEY"_s, 10},
              {u"OTHERMONEY"_s, 2},
              {u"PAYTYPENAME"_s, u"现金"_s},
              {u"SHOPNAME"_s, u"中山路店"_s},
              {u"USERNAME"_s, u"王敏"_s},
              {u"ISCANCEL"_s, false},
              {u"REMARK"_s, Json()}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return m;
}

class PurStockListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In microseconds, and the same instant as the 1700000000000 milliseconds used in the
        // rows. A fixed clock keeps the requested dates independent of the day the test runs.
        ReportQuery::setClock([] { return 1'700'000'000'000'000LL; });
        Session::instance().clear();
        // The ShopID given here is what the preset tabs must send back, in single quotes, as
        // shopids.
        JsonMap login{{u"UserID"_s, u"u-7"_s},        {u"CompanyID"_s, u"9001"_s}, {u"ShopID"_s, u"900101"_s},
                      {u"ShopName"_s, u"中山路店"_s}, {u"TradeType"_s, u"2"_s},    {u"IsAdmin"_s, true}};
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        nav.setRoot(u"StockPage"_s);
    }
    // Clock and session are global, so they are reset here to keep them from reaching the next
    // test.
    void TearDown() override
    {
        ReportQuery::setClock({});
        Session::instance().clear();
    }
    // Returns while the first list request of the page is still held: the parameters can be
    // checked at once, but rows appear only after answerAll.
    template <typename P> P* open()
    {
        auto* page = new P;
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    // Searches the whole window by object name and gives null when there is no such widget or it
    // has another type. A page left open is searched too, so loops pop their page before the next
    // round.
    template <class W = QWidget> W* find(const QString& name) const { return nav.window->findChild<W*>(name); }

    LanguageScope zh{S::Kind::Zh};
    NavHarness nav{QSize(500, 900)};
    // Declared last and so destroyed first: the waiting requests are finished while the harness
    // still exists.
    HeldLists held;
};

// Goes from a preset tab through the custom filter on tab 4 to another preset tab, to show that
// the typed supplier stays with the custom tab.
TEST_F(PurStockListTest, PresetTabsSendTheLoginShopAlsoAfterACustomFilter)
{
    auto* page = open<PurInStockPage>();
    ASSERT_FALSE(held.calls.empty());
    EXPECT_EQ(held.last().code, u"21002030230"_s);
    // The comparison includes the order. The first five keys are those of purStockListParams; PN
    // is added on top of them for the paged load.
    EXPECT_EQ(held.last().params.keys(),
              QStringList({u"filter"_s, u"begindate"_s, u"enddate"_s, u"shopids"_s, u"Status"_s, u"PN"_s}));
    EXPECT_EQ(held.last().params.value(u"shopids"_s), Json(u"'900101'"_s));
    held.answerAll();

    // Selecting tab 4 brings up the filter page, so the test waits for that page instead of for a
    // request.
    page->selectTab(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"PurStockFilterPage"_s) != nullptr; }, 5000));
    NavHarness::settle();
    QLineEdit* supplier = find<AppTextField>(u"purFilter.supplier"_s)->lineEdit();
    supplier->setFocus();
    supplier->setText(u"  华润 "_s);
    QTest::keyClick(supplier, Qt::Key_Return);
    // Waits for the value itself, since the new request may not be recorded yet when the key click
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.last().params.value(u"filter"_s) == Json(u"  华润 "_s); }, 5000))
        << "the supplier text reaches the request untrimmed";
    held.answerAll();

    page->selectTab(1);
    NavHarness::settle();
    EXPECT_EQ(held.last().params.value(u"filter"_s), Json(QString()));
    EXPECT_EQ(held.last().params.value(u"shopids"_s), Json(u"'900101'"_s));
}

// Segment 2 on the first tab sends Status "2"; the third tab, whose segment was not touched, must
// still send "0". A segment shared by the tabs would send "2" again.
TEST_F(PurStockListTest, EachTabKeepsItsOwnSegment)
{
    auto* page = open<PurOutStockPage>();
    held.answerAll();
    page->tab(0)->selectSegment(2);
    NavHarness::settle();
    EXPECT_EQ(held.last().code, u"21002030240"_s);
    EXPECT_EQ(held.last().params.value(u"Status"_s), Json(u"2"_s));
    held.answerAll();
    page->selectTab(2);
    NavHarness::settle();
    EXPECT_EQ(held.last().params.value(u"Status"_s), Json(u"0"_s));
}

TEST_F(PurStockListTest, ClosingAnEditorOrTheFilterWithoutResultReloadsTheTab)
{
    auto* page = open<PurInStockPage>();
    held.answerAll({billRow({})});
    // One screen that can cover the list: how to open it, the object name that proves it is there,
    // and how to leave it without a result.
    struct Step
    {
        const char* name;
        std::function<void()> open;
        QString route;
        std::function<void()> close;
    };
    // An ASSERT in a lambda leaves only the lambda, so a missing button is reported and not
    // dereferenced, while the test itself goes on to its next check.
    auto click = [&](const QString& name) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(name) != nullptr; }, 5000)) << name.toStdString();
        find<QAbstractButton>(name)->click();
        NavHarness::settle();
    };
    const Step steps[] = {
        {"add page", [&] { find<QToolButton>(u"purStock.add"_s)->click(); }, u"AddPurInStockPage"_s,
         [&] {
             // The editor leaves through its exit question.
             click(u"purBill.exit"_s);
             click(u"dialogConfirm"_s);
         }},
        {"filter", [&] { page->selectTab(4); }, u"PurStockFilterPage"_s,
         [&] { AppNavigator::pop(find(u"PurStockFilterPage"_s)); }},
    };
    for (const Step& s : steps) {
        // Counted before the screen opens; the wait after closing then needs at least one more
        // request than this.
        const size_t before = held.calls.size();
        s.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(s.route) != nullptr; }, 5000)) << s.name;
        NavHarness::settle();
        s.close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.calls.size() > before; }, 5000)) << s.name;
        EXPECT_EQ(held.last().code, u"21002030230"_s) << s.name;
        // Answers the reload, so the next step starts with no list request pending.
        held.answerAll({billRow({})});
    }
}

TEST_F(PurStockListTest, TheTableShowsEveryAmountBillNumberDateAndShopWhole)
{
    // The first row carries long values, such as a bill number of 19 characters instead of the
    // usual 15 and a six-digit total, while the second keeps the ordinary ones.
    const QList<JsonMap> rows = {billRow({{u"BILLNO"_s, u"CGRK202612160001234"_s},
                                          {u"SUPPLIERNAME"_s, u"华润万家（华南）供应链有限公司"_s},
                                          {u"GOODSMONEY"_s, 31960.55},
                                          {u"TOTALMONEY"_s, 319600.5},
                                          {u"PAYMONEY"_s, 1994.61},
                                          {u"SHOPNAME"_s, u"中山路旗舰店（二号仓库）"_s},
                                          {u"USERNAME"_s, u"欧阳晓明"_s},
                                          {u"LASTTIME"_s, qint64(1700000000000)},
                                          {u"BILLDATE"_s, qint64(1700000000000)}}),
                                 billRow({{u"RN"_s, 2}})};
    for (const QSize size : {QSize(1366, 768), QSize(960, 640)}) {
        SCOPED_TRACE(size.width());
        // Resized before the page opens, so the page is built for the size being tested.
        nav.resize(size);
        auto* page = open<PurInStockPage>();
        held.answerAll(rows);
        auto* table = find<PagedDataTable>(u"purStockWide.table"_s);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->table()->horizontalHeaderItem(0)->text(), u"行号"_s);
        const int columns = table->table()->columnCount();
        // With 15 columns these are 13 and 14, the void note and the remark, which are free texts
        // and not among those the test wants whole.
        EXPECT_EQ(cutTableTexts(table->table(), {columns - 2, columns - 1}), QStringList());
        saveShot(nav.window->grab(), u"pur_list_fit_%1"_s.arg(size.width()));
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

TEST(PurStockTexts, SupplierPayTypeAndVoidNote)
{
    LanguageScope zh(S::Kind::Zh);
    // The row still has a supplier name and code, so it is the null id alone that selects the
    // placeholder text.
    EXPECT_EQ(PurStockTexts::supplier(PurStockModel(billRow({{u"SUPPLIERID"_s, Json()}}))), u"未录入供应商"_s);
    EXPECT_EQ(PurStockTexts::supplier(PurStockModel(billRow({}))), u"华润[GYS001]"_s);
    EXPECT_EQ(PurStockTexts::payType(PurStockModel(billRow({{u"PAYTYPENAME"_s, Json()}}))), u"尚未录入"_s);
    const PurStockModel voided(
        billRow({{u"ISCANCEL"_s, true}, {u"CANCELERNAME"_s, u"李静"_s}, {u"CANCELTIME"_s, qint64(1700000000000)}}));
    const QStringList row = purStockTableRow(voided, PurStockListConfig::inStock({}, {}).localized());
    ASSERT_EQ(row.size(), 15);
    // Only the start and the end are compared; the formatted cancel time between them is left
    // open.
    EXPECT_TRUE(row[13].startsWith(u"作废信息:[李静]于"_s)) << row[13].toStdString();
    EXPECT_TRUE(row[13].endsWith(u"作废了单据"_s));
    // A bill that is not cancelled keeps the column but leaves the cell empty, so the cells stay
    // in line with the headers.
    EXPECT_EQ(purStockTableRow(PurStockModel(billRow({})), PurStockListConfig::inStock({}, {})).at(13), QString());
    EXPECT_EQ(row[5], u"¥30.00"_s);
    // The heading names the column: the cells carry only their values.
    EXPECT_FALSE(row[1].startsWith(u"最后操作时间"_s)) << row[1].toStdString();
    EXPECT_FALSE(row[12].startsWith(u"操作员"_s)) << row[12].toStdString();
    EXPECT_EQ(row[14], QString()) << "a null remark is empty";
    {
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(PurStockTexts::supplier(PurStockModel(billRow({}))), u"华润 [GYS001]"_s);
    }
}

TEST(PurStockTexts, HeadersDropTheirColonsAndFollowTheKind)
{
    LanguageScope zh(S::Kind::Zh);
    // The configured labels end in a colon for use in front of a value, as shopLabel below does;
    // the headers must come without it.
    const QStringList in = purStockTableHeaders(PurStockListConfig::inStock({}, {}).localized());
    const QStringList out = purStockTableHeaders(PurStockListConfig::outStock({}, {}).localized());
    ASSERT_EQ(in.size(), 15);
    EXPECT_EQ(in[0], u"行号"_s) << "a heading, not the number of a row";
    EXPECT_EQ(in[1], u"最后操作时间"_s);
    EXPECT_EQ(in[8], u"支付金额"_s);
    EXPECT_EQ(out[8], u"收款金额"_s);
    EXPECT_EQ(out[10], u"收款账户"_s);
    EXPECT_EQ(out[11], u"出库门店"_s);
    // Checks both the ASCII and the full-width colon, as labels may use either.
    for (const QString& h : in)
        EXPECT_FALSE(h.endsWith(u':') || h.endsWith(u'：')) << h.toStdString();
    // Takes effect from here on, so the configurations are localized anew; the header lists above
    // were already built in simplified Chinese.
    LanguageScope tw(S::Kind::ZhHant);
    EXPECT_EQ(PurStockListConfig::outStock({}, {}).localized().shopLabel, u"出庫門市："_s);
    EXPECT_EQ(PurStockListConfig::inStock({}, {}).localized().states,
              QStringList({u"已入庫"_s, u"已作廢"_s, u"掛單中"_s}));
}

TEST_F(PurStockListTest, Screenshots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const struct
    {
        S::Kind kind;
        const char* tag;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh_hant"}, {S::Kind::En, "en"}};
    // Three kinds of bill: an ordinary one, one without supplier and pay type but with a remark,
    // and a cancelled one.
    const QList<JsonMap> rows = {
        billRow({}),
        billRow({{u"RN"_s, 2}, {u"SUPPLIERID"_s, Json()}, {u"PAYTYPENAME"_s, Json()}, {u"REMARK"_s, u"周末补货"_s}}),
        billRow({{u"RN"_s, 3},
                 {u"ISCANCEL"_s, true},
                 {u"CANCELERNAME"_s, u"李静"_s},
                 {u"CANCELTIME"_s, qint64(1700000000000)}})};
    // Two looks, three languages, two widths and two pages give 24 list pictures; the filter is
    // taken once per look and language, which adds 6.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        const char* styleTag = style == UiStyle::classic ? "classic" : "modern";
        for (const auto& l : languages) {
            LanguageScope language(l.kind);
            for (int width : {500, 1280}) {
                nav.resize(QSize(width, 900));
                for (bool isIn : {true, false}) {
                    // The two page types are siblings, so both branches are cast to their common
                    // base to give the conditional a single type.
                    ReportChartPage* page = isIn ? static_cast<ReportChartPage*>(open<PurInStockPage>())
                                                 : static_cast<ReportChartPage*>(open<PurOutStockPage>());
                    held.answerAll(rows);
                    // The 1000 only separates the two widths used here and is not the page's own
                    // limit: the table test finds the wide table at 960 as well.
                    EXPECT_EQ(width > 1000, find(u"purStockWide"_s) != nullptr);
                    saveShot(nav.window->grab(),
                             u"pur_list_%1_%2_%3_%4"_s.arg(styleTag, l.tag, isIn ? "in" : "out").arg(width));
                    if (width == 500 && isIn) {
                        page->selectTab(4);
                        NavHarness::settle();
                        saveShot(nav.window->grab(), u"pur_filter_%1_%2"_s.arg(styleTag, l.tag));
                        AppNavigator::pop(find(u"PurStockFilterPage"_s));
                        NavHarness::settle();
                        // Closing the filter reloads the list, and that request is answered before
                        // the page is popped.
                        held.answerAll(rows);
                    }
                    // A wide page left open would still be found at width 500 and fail the check
                    // above.
                    AppNavigator::pop(page);
                    NavHarness::settle();
                }
            }
        }
    }
}

} // namespace
