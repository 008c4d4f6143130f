// The stock-count and transfer bill lists against held answers: what each list and segment sends,
// which editor result reloads the tab, the width where the table takes over, and the row texts.

#include "features/stock/stock_bill_list.h"

#include "core/app/app_navigator.h"
#include "core/report/report_query.h"
#include "core/report/report_tab.h"
#include "core/session/session.h"
#include "core/ui/list/paged_table.h"
#include "core/utils/a11y_format.h"
#include "core/utils/completion.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/qstring_printer.h"
#include "support/shots.h"
#include "support/table_fit_probe.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Takes the place of the report sender: it records each request and holds its answer until the
// test calls answerAll(). This lets a test look at what was sent before any result arrives.
struct HeldLists
{
    // Shared between the list of calls and the suspended coroutine, so it stays valid for both
    // while the vector grows.
    struct Call
    {
        QString code;
        JsonMap params;
        std::shared_ptr<Completion> done = std::make_shared<Completion>();
        // Must be set before done is finished, because the coroutine returns it as soon as it
        // resumes.
        Json answer;
    };
    std::vector<std::shared_ptr<Call>> calls;

    HeldLists()
    {
        setReportSender([this](const QString& code, const JsonMap& params) -> QCoro::Task<Json> {
            auto call = std::make_shared<Call>();
            call->code = code;
            // A deep copy keeps the request as it was sent, even if the caller changes its
            // parameters afterwards.
            call->params = params.deepCopy();
            calls.push_back(call);
            co_await Completion::wait(call->done);
            co_return call->answer;
        });
    }
    // Requests still open are finished with an empty answer, so their coroutines run to the end
    // instead of staying suspended. The sender is then removed, since its lambda points to this
    // object.
    ~HeldLists()
    {
        for (auto& c : calls)
            if (!c->done->isDone())
                c->done->finish();
        setReportSender({});
    }
    // Gives the same single page to every request still open and skips those already answered.
    // TotalNumber equals the number of rows passed in, so with up to 20 rows nothing is left for a
    // second page. With no open request only the settling remains.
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
        // Lets the resumed coroutines finish and the page redraw, so callers can look for widgets
        // right away.
        NavHarness::settle();
    }
    // Needs at least one recorded call: back() on an empty vector is undefined.
    const Call& last() const { return *calls.back(); }
};

// One row serves both lists: it carries the shop, quantities and money of a count as well as the
// out and in shops of a transfer. Entries in extra replace the defaults, so a test names just what
// it changes, for example SHOPID with an empty Json for a missing shop.
JsonMap billRow(std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"RN"_s, 1},
              {u"BILLID"_s, u"B1"_s},
              {u"BILLNO"_s, u"PD20261216001"_s},
              {u"USERNAME"_s, u"王敏"_s},
              {u"LASTTIME"_s, qint64(1700000000000)},
              {u"BILLDATE"_s, qint64(1700000000000)},
              {u"SHOPID"_s, u"900101"_s},
              {u"SHOPNAME"_s, u"中山路店"_s},
              {u"OUTSHOPID"_s, u"900101"_s},
              {u"OUTSHOPNAME"_s, u"中山路店"_s},
              {u"INSHOPID"_s, u"900102"_s},
              {u"INSHOPNAME"_s, u"人民路店"_s},
              {u"OLDQTY"_s, 15},
              {u"NEWQTY"_s, 17},
              {u"DIFFQTY"_s, 2},
              {u"DIFFMONEY"_s, 12.5},
              {u"ISCANCEL"_s, false},
              {u"REMARK"_s, Json()}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return m;
}

class StockBillListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed clock keeps the date range in the requests independent of the day the test runs.
        ReportQuery::setClock([] { return 1'700'000'000'000'000LL; });
        Session::instance().clear();
        // The ShopID given here is the one the request test expects back, quoted, in shopids.
        JsonMap login{{u"UserID"_s, u"u-7"_s},        {u"CompanyID"_s, u"9001"_s}, {u"ShopID"_s, u"900101"_s},
                      {u"ShopName"_s, u"中山路店"_s}, {u"TradeType"_s, u"2"_s},    {u"IsAdmin"_s, true}};
        Session::instance().beginLogin(LoginModel(login), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        nav.setRoot(u"StockPage"_s);
    }
    void TearDown() override
    {
        // Clock and session are shared by the whole process, so both are reset for the tests that
        // follow.
        ReportQuery::setClock({});
        Session::instance().clear();
    }
    // The editors are plain pages here; the test closes them with a result of its choice.
    StockBillListKind kindOf(bool transfer)
    {
        return {.transfer = transfer,
                .addPage = [] { return static_cast<AppPage*>(new PlainPage(u"AddEditor"_s)); },
                .openPage =
                    [this](const JsonMap& row) {
                        // Records which row was opened, so a test can check that the tap passed on
                        // the right bill.
                        opened.append(row.value(u"BILLID"_s));
                        return static_cast<AppPage*>(new PlainPage(u"EditEditor"_s));
                    },
                .push = [](AppPage* page, QWidget* context) { return AppNavigator::push(page, context); }};
    }
    // Pushes the count or the transfer list and lets it send its first request, which then waits
    // for answerAll(). The casts give both branches of the conditional one common type.
    StockBillListPage* open(bool transfer)
    {
        StockBillListPage* page = transfer ? static_cast<StockBillListPage*>(new StockTransferPage(kindOf(true)))
                                           : static_cast<StockBillListPage*>(new StockCheckPage(kindOf(false)));
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    template <class W = QWidget> W* find(const QString& name) const { return nav.window->findChild<W*>(name); }

    // The order of these members matters. The language is set before the window is built. On the
    // way out, held goes before nav, so open requests are finished while the window still exists.
    LanguageScope zh{S::Kind::Zh};
    // 500 wide is below the table limit of 840, so tests that do not resize get cards.
    NavHarness nav{QSize(500, 900)};
    HeldLists held;
    QList<Json> opened;
};

TEST_F(StockBillListTest, EachListSendsItsCodeWithTheRangeShopsAndSegment)
{
    const struct
    {
        bool transfer;
        QString code;
    } lists[] = {{false, u"21002030220"_s}, {true, u"21002030250"_s}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.code.toStdString());
        StockBillListPage* page = open(l.transfer);
        // Guards last(), which cannot be called on an empty list.
        ASSERT_FALSE(held.calls.empty());
        EXPECT_EQ(held.last().code, l.code);
        // Compared as an ordered list, so the order of the parameters is checked too, not just
        // their presence.
        EXPECT_EQ(held.last().params.keys(),
                  QStringList({u"filter"_s, u"begindate"_s, u"enddate"_s, u"shopids"_s, u"Status"_s, u"PN"_s}));
        EXPECT_EQ(held.last().params.value(u"filter"_s), Json(QString()));
        EXPECT_EQ(held.last().params.value(u"shopids"_s), Json(u"'900101'"_s));
        EXPECT_EQ(held.last().params.value(u"Status"_s), Json(u"0"_s));
        held.answerAll();
        // Segment index -> Status: done, voided, held.
        for (const auto& [segment, status] : {std::pair{2, u"2"_s}, std::pair{1, u"1"_s}, std::pair{0, u"0"_s}}) {
            page->tab(0)->selectSegment(segment);
            NavHarness::settle();
            EXPECT_EQ(held.last().code, l.code);
            EXPECT_EQ(held.last().params.value(u"Status"_s), Json(status)) << segment;
            held.answerAll();
        }
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// The arguments come as done, held, voided, but the titles stand as done, voided, held. The row of
// segments gets two thirds as a width factor and no fixed width.
TEST_F(StockBillListTest, TheSegmentsStandDoneVoidedHeld)
{
    const ReportSegments s = stockBillSegments(u"已盘点"_s, u"挂单中"_s, u"已作废"_s);
    EXPECT_EQ(s.titles, QStringList({u"已盘点"_s, u"已作废"_s, u"挂单中"_s}));
    EXPECT_FALSE(s.width.has_value());
    ASSERT_TRUE(s.widthFactor.has_value());
    EXPECT_DOUBLE_EQ(*s.widthFactor, 2.0 / 3.0);
    EXPECT_EQ(StockBillTexts::segmentTitles(true), QStringList({u"已调拨"_s, u"已作废"_s, u"挂单中"_s}));
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(StockBillTexts::segmentTitles(false), QStringList({u"Counted"_s, u"Voided"_s, u"On hold"_s}));
}

TEST_F(StockBillListTest, OnlyAnEditorClosedWithTrueReloadsTheTab)
{
    // What the edit page returns, and whether the tab loads again.
    const struct
    {
        const char* name;
        QVariant result;
        bool reloads;
    } cases[] = {{"true", QVariant(true), true}, {"false", QVariant(false), false}, {"nothing", QVariant(), false}};
    for (bool transfer : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (transfer ? " transfer" : " check"));
            StockBillListPage* page = open(transfer);
            held.answerAll({billRow()});
            ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"stockBillCard"_s) != nullptr; }, 5000));
            // Counted after the first load, so a higher number later can only come from a reload.
            const size_t before = held.calls.size();
            QTest::mouseClick(find(u"stockBillCard"_s), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"EditEditor"_s) != nullptr; }, 5000));
            EXPECT_EQ(opened.last(), Json(u"B1"_s));
            AppNavigator::pop(find(u"EditEditor"_s), c.result);
            NavHarness::settle();
            EXPECT_EQ(held.calls.size() > before, c.reloads);
            // Answers the reload in the "true" case, so no request stays open when the page is
            // popped; in the other cases there is none to answer.
            held.answerAll({billRow()});
            AppNavigator::pop(page);
            NavHarness::settle();
        }
}

// Both visits use the same list page. The first ends without a result and must send nothing, so
// the count taken at the start still holds for the second, which ends with true.
TEST_F(StockBillListTest, TheAddPageReloadsOnlyWhenABillWasSaved)
{
    StockBillListPage* page = open(false);
    held.answerAll({billRow()});
    const size_t before = held.calls.size();
    find<QToolButton>(u"stockBill.add"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"AddEditor"_s) != nullptr; }, 5000));
    AppNavigator::pop(find(u"AddEditor"_s));
    NavHarness::settle();
    EXPECT_EQ(held.calls.size(), before) << "left without saving";
    find<QToolButton>(u"stockBill.add"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(u"AddEditor"_s) != nullptr; }, 5000));
    AppNavigator::pop(find(u"AddEditor"_s), QVariant(true));
    NavHarness::settle();
    EXPECT_GT(held.calls.size(), before) << "a held or completed bill";
    AppNavigator::pop(page);
    NavHarness::settle();
}

TEST_F(StockBillListTest, TheTableTakesOverAt840)
{
    for (const auto& [width, table] : {std::pair{839, false}, std::pair{840, true}}) {
        SCOPED_TRACE(width);
        // Resized before the page opens, so the layout is chosen at the width under test.
        nav.resize(QSize(width, 900));
        StockBillListPage* page = open(true);
        held.answerAll({billRow()});
        EXPECT_EQ(find(u"stockBillWide"_s) != nullptr, table);
        // The cards may still exist behind the table, so a card counts only if it is visible
        // within the window.
        EXPECT_EQ(find(u"stockBillCard"_s) != nullptr && find(u"stockBillCard"_s)->isVisibleTo(nav.window.get()),
                  !table);
        AppNavigator::pop(page);
        NavHarness::settle();
    }
}

// Uses long names, a long bill number and large amounts to press on the column widths. Both sizes
// are wider than 840, so the table is present for each kind.
TEST_F(StockBillListTest, TheTableShowsEveryAmountBillNumberDateAndShopWhole)
{
    const QList<JsonMap> rows = {billRow({{u"BILLNO"_s, u"PD202612160001234"_s},
                                          {u"SHOPNAME"_s, u"中山路旗舰店（二号仓库）"_s},
                                          {u"OUTSHOPNAME"_s, u"中山路旗舰店（二号仓库）"_s},
                                          {u"INSHOPNAME"_s, u"人民路社区店（东门）"_s},
                                          {u"USERNAME"_s, u"欧阳晓明"_s},
                                          {u"OLDQTY"_s, 123456.5},
                                          {u"DIFFMONEY"_s, 31960.55},
                                          {u"REMARK"_s, u"月底全面盘点，含临期商品与赠品，另附说明"_s}}),
                                 billRow({{u"RN"_s, 2}})};
    for (const QSize size : {QSize(1366, 768), QSize(960, 640)})
        for (bool transfer : {false, true}) {
            SCOPED_TRACE(testing::Message() << size.width() << (transfer ? " transfer" : " check"));
            nav.resize(size);
            StockBillListPage* page = open(transfer);
            held.answerAll(rows);
            auto* table = find<PagedDataTable>(u"stockBillWide.table"_s);
            ASSERT_NE(table, nullptr);
            const int columns = table->table()->columnCount();
            // The last two columns hold the voiding text and the remark in both kinds: 10 and 11
            // for counts, 7 and 8 for transfers. Their length is open-ended, and the test name
            // does not promise them whole.
            EXPECT_EQ(cutTableTexts(table->table(), {columns - 2, columns - 1}), QStringList());
            saveShot(nav.window->grab(),
                     u"stock_bill_fit_%1_%2"_s.arg(transfer ? "transfer" : "check").arg(size.width()));
            AppNavigator::pop(page);
            NavHarness::settle();
        }
}

// Rows and headers must have the same number of cells, 12 for counts and 9 for transfers, or texts
// would stand under the wrong title.
TEST(StockBillTexts, TableRowsOfBothKinds)
{
    LanguageScope zh(S::Kind::Zh);
    // The shop name is still in the row; without the shop id it must not be shown.
    const QStringList check = StockBillTexts::tableRow(billRow({{u"SHOPID"_s, Json()}}), false);
    ASSERT_EQ(check.size(), 12);
    ASSERT_EQ(StockBillTexts::tableHeaders(false).size(), 12);
    EXPECT_EQ(check[0], u"行号 1"_s);
    EXPECT_EQ(check[4], u"尚未录入"_s) << "no shop id, whatever the name";
    EXPECT_EQ(check[5], u"15"_s);
    EXPECT_EQ(check[8], u"12.5"_s) << "the raw value, not money";
    EXPECT_EQ(check[10], QString()) << "not voided";
    EXPECT_EQ(check[11], QString()) << "a null remark";

    // Transfers show the out shop in column 4 and the in shop in column 5. Only the in shop has
    // lost its id here, so the two have to be judged separately.
    const QStringList transfer = StockBillTexts::tableRow(billRow({{u"ISCANCEL"_s, true},
                                                                   {u"CANCELERNAME"_s, u"李静"_s},
                                                                   {u"CANCELTIME"_s, qint64(1700000000000)},
                                                                   {u"INSHOPID"_s, Json()},
                                                                   {u"REMARK"_s, u"补货"_s}}),
                                                          true);
    ASSERT_EQ(transfer.size(), 9);
    ASSERT_EQ(StockBillTexts::tableHeaders(true).size(), 9);
    EXPECT_EQ(transfer[4], u"中山路店"_s);
    EXPECT_EQ(transfer[5], u"尚未录入"_s);
    EXPECT_TRUE(transfer[7].startsWith(u"作废信息:[李静]于"_s)) << transfer[7].toStdString();
    EXPECT_TRUE(transfer[7].endsWith(u"作废了单据"_s));
    EXPECT_EQ(transfer[8], u"补货"_s);

    LanguageScope en(S::Kind::En);
    // Only the beginning is compared, because this row has no CANCELTIME.
    EXPECT_TRUE(StockBillTexts::voided(billRow({{u"ISCANCEL"_s, true}, {u"CANCELERNAME"_s, u"Li"_s}}))
                    .startsWith(u"Cancellation details: [Li] voided the document at "_s));
    EXPECT_EQ(StockBillTexts::shop(Json(), Json(u"x"_s)), u"Not entered"_s);
}

// The label decides how a value is spoken: the amount difference as money, the quantity difference
// as a plain number.
TEST(StockBillTexts, TheAmountDifferenceIsSpokenAsMoney)
{
    LanguageScope zh(S::Kind::Zh);
    // These widgets are created without a parent, so the test owns and deletes them.
    std::unique_ptr<QWidget> money(stockBillQtyText(u"差异金额:"_s, Json(12.5)));
    std::unique_ptr<QWidget> qty(stockBillQtyText(u"差异数量:"_s, Json(2)));
    std::unique_ptr<QWidget> none(stockBillQtyText(u"差异金额:"_s, Json()));
    const QString spoken = u"差异金额: "_s + A11yFormat::money(Json(12.5), L10n::current());
    EXPECT_EQ(money->accessibleName(), spoken);
    // If the money form equalled the raw text, the check above would pass without proving
    // anything.
    EXPECT_NE(spoken, u"差异金额: 12.5"_s) << "the money form differs from the raw text";
    EXPECT_NE(qty->accessibleName(), u"差异数量: "_s + A11yFormat::money(Json(2), L10n::current()));
    EXPECT_NE(none->accessibleName(), spoken) << "no value, nothing spoken as money";
}

TEST_F(StockBillListTest, Screenshots)
{
    // Skipped in ordinary runs. With the variable set, the loops save 24 pictures: 2 styles * 3
    // languages * 2 widths * 2 lists.
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const struct
    {
        S::Kind kind;
        const char* tag;
    } languages[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zh_hant"}, {S::Kind::En, "en"}};
    // A plain bill, one whose shops are missing, and a voided one, so a single picture shows the
    // row forms side by side.
    const QList<JsonMap> rows = {
        billRow(),
        billRow({{u"RN"_s, 2}, {u"SHOPID"_s, Json()}, {u"INSHOPID"_s, Json()}, {u"REMARK"_s, u"周末补货"_s}}),
        billRow({{u"RN"_s, 3},
                 {u"ISCANCEL"_s, true},
                 {u"CANCELERNAME"_s, u"李静"_s},
                 {u"CANCELTIME"_s, qint64(1700000000000)}})};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        const char* styleTag = style == UiStyle::classic ? "classic" : "modern";
        for (const auto& l : languages) {
            LanguageScope language(l.kind);
            // One width on each side of the 840 limit: cards at 700, the table at 1280.
            for (int width : {700, 1280}) {
                nav.resize(QSize(width, 900));
                for (bool transfer : {false, true}) {
                    StockBillListPage* page = open(transfer);
                    held.answerAll(rows);
                    // The file name carries style, language, list and width, so no picture
                    // overwrites another.
                    saveShot(nav.window->grab(),
                             u"stock_bill_list_%1_%2_%3_%4"_s.arg(styleTag, l.tag, transfer ? "transfer" : "check")
                                 .arg(width));
                    AppNavigator::pop(page);
                    NavHarness::settle();
                }
            }
        }
    }
}

} // namespace
