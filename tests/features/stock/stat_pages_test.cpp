// The purchase, transfer and count statistics pages against held answers: what each request
// carries, the summary before and after an answer, search, scan and the drill-down of a row.

#include "core/app/app_navigator.h"
#include "core/net/api_exception.h"
#include "core/report/report_query.h"
#include "core/report/report_row_shell.h"
#include "core/report/report_simple_page.h"
#include "core/report/report_tab.h"
#include "core/ui/controls/search_bar.h"
#include "core/utils/completion.h"
#include "features/reports/widgets/hi_text.h"
#include "features/reports/widgets/report_summary_bar.h"
#include "features/stock/count_report_page.h"
#include "features/stock/purchase/purchase_report_page.h"
#include "features/stock/stock_stat_state.h"
#include "features/stock/transfer_report_page.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records every report request and holds its answer until the test releases it.
struct HeldReports
{
    // Shared between the list and the waiting coroutine, so the coroutine can still read its
    // answer after the HeldReports object has gone.
    struct Call
    {
        QString code;
        JsonMap params;
        std::shared_ptr<Completion> done = std::make_shared<Completion>();
        Json answer;
    };
    // The position is the order of sending, and it is the index that answer() takes.
    std::vector<std::shared_ptr<Call>> calls;

    HeldReports()
    {
        // After the co_await only the local call is used, not this, so a request can still be
        // completed once the sender has been removed.
        setReportSender([this](const QString& code, const JsonMap& params) -> QCoro::Task<Json> {
            auto call = std::make_shared<Call>();
            call->code = code;
            call->params = params.deepCopy();
            calls.push_back(call);
            co_await Completion::wait(call->done);
            co_return call->answer;
        });
    }
    ~HeldReports()
    {
        // Removed before the loop, so a request sent in reaction to a failure cannot add to calls
        // while the loop walks through it.
        setReportSender({});
        // A request the test left unanswered would keep its coroutine waiting past the end of the
        // program; it fails, and whoever sent it has gone or takes it as a failure.
        for (const auto& call : calls)
            if (!call->done->isDone())
                call->done->finish(std::make_exception_ptr(ApiException(u"test over"_s)));
    }
    // The installed sender points to this one object; a copy would not be recorded into, and its
    // destructor would remove the sender of the original.
    HeldReports(const HeldReports&) = delete;
    HeldReports& operator=(const HeldReports&) = delete;

    // Releases one request and leaves the others waiting, so a test can choose which load is still
    // in flight. An index that was never sent makes at() throw.
    void answer(size_t i, const Json& data)
    {
        calls.at(i)->answer = data;
        calls.at(i)->done->finish();
        NavHarness::settle();
    }
    const Call& last() const { return *calls.back(); }
    // Compares the whole code, so a list code does not count its detail requests, which end in
    // _01.
    size_t count(const QString& code) const
    {
        return size_t(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c->code == code; }));
    }
};

// A statistics answer: rows of goods and the summary values at the top level.
Json answerOf(const QList<JsonMap>& rows, const JsonMap& summary)
{
    JsonList list;
    for (const JsonMap& r : rows)
        list.append(Json(r));
    JsonMap page{{u"PN"_s, qint64(1)},
                 {u"PageNumber"_s, qint64(1)},
                 {u"PageSize"_s, qint64(20)},
                 {u"TotalNumber"_s, qint64(rows.size())},
                 {u"DataArr"_s, Json(list)}};
    // A deep copy, so that adding PageData leaves the caller's summary as it was.
    JsonMap data = summary.deepCopy();
    data.insert(u"PageData"_s, Json(page));
    return Json(data);
}

// Entries in extra replace the defaults of the same key, for example another GOODSNAME or RN for a
// second row.
JsonMap goods(const QString& id, std::initializer_list<JsonMap::Entry> extra)
{
    JsonMap m{{u"GOODSID"_s, id}, {u"GOODSNAME"_s, u"可乐"_s}, {u"GOODSCODE"_s, u"6900"_s}, {u"RN"_s, qint64(1)}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return m;
}

// The tappable rows of a report page, in order.
QList<ReportRowShell*> rowsOf(QWidget* page)
{
    QList<ReportRowShell*> rows;
    for (ReportRowShell* r : page->findChildren<ReportRowShell*>())
        if (r->isTappable())
            rows << r;
    return rows;
}

class StatPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock = 1'700'000'000'000'000LL;
        // Reads the member at each call, so a test moves time forward by changing clock. The
        // lambda holds this, which is why TearDown has to remove it.
        ReportQuery::setClock([this] { return clock; });
        nav.setRoot(u"StockPage"_s);
    }
    void TearDown() override
    {
        ReportQuery::setClock({});
        // The scanner is static, and a test may have set a lambda that refers to its own local
        // variables.
        StockStatState::scanner = nullptr;
    }

    // Comes back with the page's first request recorded and unanswered, ready to be released as
    // number 0.
    template <typename P> P* open()
    {
        auto* page = new P;
        AppNavigator::push(page);
        NavHarness::settle();
        return page;
    }
    static QLineEdit* searchField(QWidget* page) { return page->findChild<LegacySearchBar*>()->field(); }
    // Types as a user would: setting the text sends nothing yet, the Return key starts the search,
    // and the request is recorded by the time this returns.
    static void submit(QWidget* page, const QString& text)
    {
        QLineEdit* field = searchField(page);
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        NavHarness::settle();
    }
    // Bars that are not on screen are passed over, and null means that none is visible. Tests
    // fetch the bar again after an answer and do not rely on the earlier pointer.
    static ReportSummaryBar* summary(QWidget* page)
    {
        ReportSummaryBar* found = nullptr;
        for (ReportSummaryBar* bar : page->findChildren<ReportSummaryBar*>())
            if (bar->isVisible())
                found = bar;
        return found;
    }

    // In microseconds; SetUp gives it the same start for each test.
    qint64 clock = 0;
    LanguageScope zh{S::Kind::Zh};
    // Before the harness, so the pages have gone when it fails what they left waiting.
    HeldReports held;
    NavHarness nav{QSize(500, 900)};
};

} // namespace

// The filter has three states: no key before the first search, the typed text after it, and an
// empty text once the field has been cleared.
TEST_F(StatPagesTest, PurchaseFilterIsLeftOutUntilASearchAndThenAlwaysSent)
{
    auto* page = open<CGTJReportPage>();
    ASSERT_EQ(held.calls.size(), 1u);
    EXPECT_EQ(held.last().code, u"21002030260"_s);
    EXPECT_EQ(held.last().params.keys(), (QStringList{u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"PN"_s}));
    EXPECT_EQ(held.last().params.value(u"PN"_s).intValue(), 1);
    held.answer(0, answerOf({}, {}));

    submit(page, u"可乐"_s);
    ASSERT_EQ(held.calls.size(), 2u);
    EXPECT_EQ(held.last().params.value(u"filter"_s).stringValue(), u"可乐"_s);
    held.answer(1, answerOf({}, {}));

    // Emptying the field searches once with the empty text.
    searchField(page)->clear();
    NavHarness::settle();
    // Exactly one more request: clearing needs no Return key and must not search twice.
    ASSERT_EQ(held.calls.size(), 3u);
    // Checked separately from the value, because reading a missing key as text could look the same
    // as an empty filter.
    ASSERT_TRUE(held.last().params.contains(u"filter"_s));
    EXPECT_EQ(held.last().params.value(u"filter"_s).stringValue(), QString());
    EXPECT_EQ(held.last().code, u"21002030260"_s);
}

// Before the answer the figures are dashes and not zeros, so an unfinished load cannot be taken
// for an empty result.
TEST_F(StatPagesTest, PurchaseSummaryReadsNoFigureBeforeAnAnswerThenTheTotals)
{
    auto* page = open<CGTJReportPage>();
    ReportSummaryBar* before = summary(page);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->textOf(u"title"_s), u"合计商品数:\u2014"_s);
    EXPECT_EQ(before->textOf(u"value"_s), u"数量:\u2014 ¥\u2014"_s);
    held.answer(0,
                answerOf({goods(u"G1"_s, {{u"QTY"_s, 12.5}, {u"MONEY"_s, 1234567.89}})},
                         {{u"billcount"_s, qint64(1)}, {u"totalQty"_s, 12.5}, {u"totalMoney"_s, 1234567.89}}));
    ReportSummaryBar* after = summary(page);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->textOf(u"title"_s), u"合计商品数:1"_s);
    // Numbers are shown with six significant digits, so 1234567.89 becomes 1.23457e+06 while 12.5
    // stays as it is.
    EXPECT_EQ(after->textOf(u"value"_s), u"数量:12.5 ¥1.23457e+06"_s);
    // Collects the row texts too, which must format quantity and money as the summary does.
    QStringList shown;
    for (SpanText* t : page->findChildren<SpanText*>())
        shown << t->text();
    EXPECT_TRUE(shown.contains(u"数量:12.5"_s)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"¥1.23457e+06"_s)) << shown.join(u'|').toStdString();
}

// Two cases that must not be mixed up: nullopt means no answer has come and gives a dash, while an
// answer without the key counts as 0.
TEST_F(StatPagesTest, TotalsWithMissingKeysShowZero)
{
    // Hands over the texts of one language directly, so these checks do not depend on the Chinese
    // scope of the fixture.
    const auto set = LanguageScope::setOf(S::Kind::En);
    const JsonMap empty;
    EXPECT_EQ(StockStatState::billCountText(std::nullopt, *set), u"Total items: \u2014"_s) << "no answer yet";
    EXPECT_EQ(CGTJReportPage::totalText(empty, *set), u"Quantity: 0 ¥0"_s);
    EXPECT_EQ(PDTJReportPage::totalText(empty, *LanguageScope::setOf(S::Kind::Zh)), u"盈亏数量:0"_s);
    EXPECT_EQ(PDTJReportPage::totalText(std::nullopt, *set), u"Profit/loss quantity: \u2014"_s) << "no answer yet";
    EXPECT_EQ(
        StockStatState::billCountText(JsonMap{{u"billcount"_s, qint64(7)}}, *LanguageScope::setOf(S::Kind::ZhHant)),
        u"合計商品數:7"_s);
}

TEST_F(StatPagesTest, ARowOpensItsDetailWithTheDatesOfItsAnswerWhileANewerLoadRuns)
{
    auto* page = open<CGTJReportPage>();
    // Kept as the reference: the rows come from this request's answer, so the detail must repeat
    // its dates and shops.
    const JsonMap first = held.last().params;
    held.answer(0, answerOf({goods(u"G1"_s, {{u"QTY"_s, 2}, {u"MONEY"_s, 5}})}, {{u"billcount"_s, qint64(1)}}));

    // A later search reads the clock again, so its dates differ; it is still in flight.
    clock += 3'600'000'000LL;
    submit(page, u"6900"_s);
    ASSERT_EQ(held.calls.size(), 2u);
    // Makes the later comparison meaningful: with equal end dates the test would pass whichever
    // request the detail had copied.
    ASSERT_NE(held.last().params.value(u"EndDate"_s).intValue(), first.value(u"EndDate"_s).intValue());

    const auto rows = rowsOf(page);
    ASSERT_FALSE(rows.isEmpty());
    // Drilled down from the keyboard: the row takes the focus and Enter opens it.
    rows.first()->setFocus();
    QTest::keyClick(rows.first(), Qt::Key_Return);
    NavHarness::settle();
    // Request 1, the search, is still unanswered, so the rows on screen are those of request 0 and
    // the third request is the detail.
    ASSERT_EQ(held.calls.size(), 3u);
    const auto& detail = held.last();
    EXPECT_EQ(detail.code, u"21002030260_01"_s);
    EXPECT_EQ(detail.params.keys(), (QStringList{u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodsID"_s, u"PN"_s}));
    for (const QString& key : {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s})
        EXPECT_EQ(detail.params.value(key).encodeText(), first.value(key).encodeText()) << key.toStdString();
    EXPECT_EQ(detail.params.value(u"GoodsID"_s).stringValue(), u"G1"_s);
    EXPECT_EQ(AppNavigator::stackObserver()->names().last(), u"ReportSimplePage"_s);
}

TEST_F(StatPagesTest, AScannedCodeBecomesTheFilterAndACancelledScanSendsNothing)
{
    // What the next scan returns; nullopt stands for a cancelled scan. The scanner holds it by
    // reference, so changing it here changes the next click.
    std::optional<QString> code;
    StockStatState::scanner = [&](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return code; };
    auto* page = open<DBTJReportPage>();
    held.answer(0, answerOf({}, {}));
    QToolButton* scan = page->findChild<LegacySearchBar*>()->scanButton();
    // The button can be null, so it is checked before the click.
    ASSERT_NE(scan, nullptr);
    scan->click();
    NavHarness::settle();
    EXPECT_EQ(held.calls.size(), 1u) << "a cancelled scan changes nothing";
    code = u"6900001000372"_s;
    scan->click();
    NavHarness::settle();
    ASSERT_EQ(held.calls.size(), 2u);
    EXPECT_EQ(held.last().code, u"21002030270"_s);
    EXPECT_EQ(held.last().params.value(u"filter"_s).stringValue(), u"6900001000372"_s);
}

TEST_F(StatPagesTest, CountOpensNormalAndShortageReachesListAndDetails)
{
    auto* page = open<PDTJReportPage>();
    ASSERT_EQ(held.calls.size(), 1u);
    EXPECT_EQ(held.last().code, u"21002030280"_s);
    // Unlike the purchase page, the count page sends filter from the first request on, as an empty
    // text, together with type 0.
    EXPECT_EQ(held.last().params.keys(),
              (QStringList{u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"filter"_s, u"type"_s, u"PN"_s}));
    EXPECT_EQ(held.last().params.value(u"filter"_s).stringValue(), QString());
    EXPECT_EQ(held.last().params.value(u"type"_s).intValue(), 0);
    ReportSummaryBar* before = summary(page);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->textOf(u"value"_s), u"盈亏数量:\u2014"_s);
    held.answer(0, answerOf({}, {}));

    QPushButton* shortage = nullptr;
    // The page can hold several buttons with this text, so only one that is visible is clicked.
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == u"盘亏"_s && b->isVisible())
            shortage = b;
    ASSERT_NE(shortage, nullptr);
    shortage->click();
    NavHarness::settle();
    ASSERT_EQ(held.calls.size(), 2u);
    EXPECT_EQ(held.last().params.value(u"type"_s).intValue(), 2);
    // The total matches the rows: 3 - 1234567 is -1234564 and 4 - 5 is -1, together -1234565.
    held.answer(1,
                answerOf({goods(u"G1"_s, {{u"OLDQTY"_s, 1234567}, {u"NEWQTY"_s, 3}}),
                          goods(u"G2"_s, {{u"OLDQTY"_s, 5}, {u"NEWQTY"_s, 4}})},
                         {{u"billcount"_s, qint64(2)}, {u"totalDiffQty"_s, -1234565}}));
    QStringList shown;
    for (SpanText* t : page->findChildren<SpanText*>())
        if (t->isVisible())
            shown << t->text();
    EXPECT_TRUE(shown.contains(u"原有数量:1.23457e+06"_s)) << shown.join(u'|').toStdString();
    // Six digits of 1234565 fall exactly halfway and go to the even digit, giving 1.23456, while
    // 1234567 above rounds up to 1.23457.
    EXPECT_EQ(summary(page)->textOf(u"value"_s), u"盈亏数量:-1.23456e+06"_s);

    const auto rows = rowsOf(page);
    ASSERT_GE(rows.size(), 2);
    // Opens both rows in turn, since each must pass on the chosen type. The detail is popped after
    // each click so that the list is in front again for the next row.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(rows.at(i), Qt::LeftButton);
        NavHarness::settle();
        EXPECT_EQ(held.last().code, u"21002030280_01"_s);
        EXPECT_EQ(held.last().params.value(u"type"_s).intValue(), 2) << i;
        EXPECT_FALSE(held.last().params.contains(u"filter"_s));
        const auto details = nav.window->findChildren<ReportSimplePage*>();
        ASSERT_FALSE(details.isEmpty());
        AppNavigator::pop(details.last());
        NavHarness::settle();
    }
    // One request per click: neither opening nor closing a detail may send a second one.
    EXPECT_EQ(held.count(u"21002030280_01"_s), 2u);
}

TEST_F(StatPagesTest, DetailsSendTheGoodsIdentifierAsText)
{
    // The times are microseconds and go out as milliseconds, 1000 and 2000; the segment 1 comes
    // back as type 1.
    const ReportQuery q = ReportQuery::fromMicros(4, 1'000'000, 2'000'000, u"'1'"_s, 1, {});
    // A missing id becomes an empty text and the number 12 becomes "12", so the key always carries
    // a text.
    const struct
    {
        JsonMap row;
        const char* id;
    } cases[] = {{JsonMap{}, ""}, {JsonMap{{u"GOODSID"_s, qint64(12)}}, "12"}, {JsonMap{{u"GOODSID"_s, u"A"_s}}, "A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ReportRequest d = DBTJReportPage::detailRequest(q, DBTJReportModel(c.row));
        EXPECT_EQ(d.code, u"21002030270_01"_s);
        EXPECT_EQ(d.params.value(u"GoodsID"_s).stringValue(), QString::fromLatin1(c.id));
        EXPECT_EQ(d.params.value(u"type"_s).intValue(), 1);
        EXPECT_EQ(d.params.value(u"BeginDate"_s).intValue(), 1000);
        EXPECT_EQ(d.params.value(u"EndDate"_s).intValue(), 2000);
        // The same query with segment 1 gives no type here, because the purchase detail does not
        // send one.
        const ReportRequest p = CGTJReportPage::detailRequest(q, CGTJReportModel(c.row));
        EXPECT_EQ(p.code, u"21002030260_01"_s);
        EXPECT_FALSE(p.params.contains(u"type"_s));
    }
}

// Pictures of the purchase statistics and its drill-down in both looks and three languages;
// written only when TESSARO_SHOTS names a folder, and checked for the texts they must show.
TEST(StatPagesShots, PurchaseAndDetailInBothLooksAndThreeLanguages)
{
    const struct
    {
        S::Kind kind;
        const char* tag;
        const char* count;
    } languages[] = {{S::Kind::Zh, "zh", "合计商品数:2"},
                     {S::Kind::ZhHant, "hant", "合計商品數:2"},
                     {S::Kind::En, "en", "Total items: 2"}};
    // Two looks, three languages and two widths make 12 rounds, each with a picture of the list
    // and one of its detail.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const auto& l : languages) {
            for (int width : {500, 1280}) {
                SCOPED_TRACE(std::string(l.tag) + " " + std::to_string(width));
                LanguageScope language(l.kind);
                // Created anew in each round, so the list request is number 0 again. It stands
                // before the harness so that the pages are destroyed first.
                HeldReports held;
                NavHarness nav(QSize(width, 860));
                nav.setRoot(u"StockPage"_s);
                auto* page = new CGTJReportPage;
                AppNavigator::push(page);
                NavHarness::settle();
                // The totals are the sums of the rows: 12.5 + 1234567 = 1234579.5 and 31.25 +
                // 0.045 = 31.295.
                held.answer(
                    0,
                    answerOf({goods(u"G1"_s, {{u"QTY"_s, 12.5}, {u"MONEY"_s, 31.25}}),
                              goods(u"G2"_s,
                                    {{u"GOODSNAME"_s, u"矿泉水 550ml"_s},
                                     {u"RN"_s, qint64(2)},
                                     {u"QTY"_s, 1234567},
                                     {u"MONEY"_s, 0.045}})},
                             {{u"billcount"_s, qint64(2)}, {u"totalQty"_s, 1234579.5}, {u"totalMoney"_s, 31.295}}));
                QStringList labels;
                for (ReportSummaryBar* bar : page->findChildren<ReportSummaryBar*>())
                    if (bar->isVisible())
                        labels << bar->textOf(u"title"_s);
                EXPECT_TRUE(labels.contains(QString::fromUtf8(l.count))) << labels.join(u'|').toStdString();
                const QString name =
                    u"purchase-stat-%1-%2-%3"_s
                        .arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s, QString::fromLatin1(l.tag))
                        .arg(width);
                saveShot(nav.window->grab(), name);

                const auto rows = rowsOf(page);
                ASSERT_FALSE(rows.isEmpty());
                QTest::mouseClick(rows.first(), Qt::LeftButton);
                NavHarness::settle();
                ASSERT_FALSE(held.calls.empty());
                JsonMap detail{{u"RN"_s, qint64(1)},
                               {u"DATESTR"_s, u"2026-12-15 10:01:00"_s},
                               {u"CAPTION"_s, u"采购入库"_s},
                               {u"CAPTION1"_s, u"可乐"_s},
                               {u"SM"_s, u"数量 2"_s},
                               {u"CAPTION2"_s, u"¥3.6"_s},
                               {u"CAPTION3"_s, u"DJ20261215001"_s},
                               {u"USERNAME"_s, u"admin"_s},
                               {u"REMARK"_s, u""_s}};
                // The click on the row sent the newest request, so the last index is the detail;
                // it gets its row before the picture is taken.
                held.answer(held.calls.size() - 1, answerOf({detail}, {}));
                EXPECT_EQ(held.last().code, u"21002030260_01"_s);
                saveShot(nav.window->grab(), name + u"-detail"_s);
            }
        }
    }
}
