/*
 * Runs the page that lists a shop's uncounted goods and hands back the ones given a quantity,
 * against a local server that filters and pages made-up rows. The fixture logs a session in,
 * answers the page's requests and replaces its scanner. open() then shows the page in a window and
 * leaves a coroutine waiting for its result. A test waits for rows, clicks a row or the count-all
 * button, answers the quantity dialog and reads the outcome through done and chosen. The wait for
 * rows has to come before a click, because open() returns ahead of the first answer.
 */
#include "features/stock/stock_uncounted_goods_page.h"

#include "core/session/session.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/utils/detached_task.h"
#include "features/stock/stock_requests.h"
#include "shared/widgets/goods_cells.h"
#include "support/hostile_numbers.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for each wait; a wait ends as soon as its condition holds, so a
// passing test seldom spends it.
constexpr int kBound = 5000;
const QString kCode = StockRequests::kUncountedGoodsCode;

// The shop's uncounted goods: `total` rows served `pageSize` a page, the filter matching names.
class UncountedGoodsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The login comes before any page opens because the ShopID given here is the value the
        // requests are expected to carry as shopid.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}}), u"sid"_s);
        // The handler reads total and pageSize when a request arrives, so a test may change them
        // after SetUp as long as it does so before open().
        server.on(kCode, [this](const LoopbackRequest& r) {
            const QString filter = r.param(u"FilterStr"_s);
            JsonList rows;
            for (int i = 1; i <= total; ++i) {
                const QString name = u"商品%1"_s.arg(i);
                // Matching is by substring: 商品7 finds 7 and 70 to 79, which is 11 rows out of 95,
                // while 商品95 finds a single one.
                if (filter.isEmpty() || name.contains(filter))
                    rows.append(JsonMap{{u"ID"_s, QString::number(1000 + i)},
                                        {u"NAME"_s, name},
                                        {u"CODE"_s, u"69%1"_s.arg(i)},
                                        {u"STOCKQTY"_s, qint64(i)}});
            }
            const int pn = r.param(u"PN"_s).toInt();
            JsonList page;
            // PN counts from 1. With 95 rows, page 3 starts at index 80 and stops at min(95, 120),
            // so it holds the last 15.
            for (int i = (pn - 1) * pageSize; i < std::min<int>(rows.size(), pn * pageSize); ++i)
                page.append(rows[i]);
            // Rounds up without floating point: (95 + 39) / 40 is 3 pages, and no rows gives 39 /
            // 40, which is 0 pages.
            const qint64 pages = (rows.size() + pageSize - 1) / pageSize;
            return LoopbackReply::ok(JsonMap{{u"DataArr"_s, page},
                                             {u"TotalNumber"_s, qint64(rows.size())},
                                             {u"PageNumber"_s, pages},
                                             {u"PN"_s, qint64(pn)}});
        });
        // The scanner is a static hook. This one reads scanned each time it runs, so a test can
        // change the outcome between two clicks on the same button.
        ChooseNoCheckGoodsPage::scanner = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
            co_return scanned;
        };
    }
    void TearDown() override
    {
        // The window goes first, while the server and the replaced scanner its page may use are
        // still there. The scanner is then put back, since the lambda holds this fixture's address
        // and would outlive it.
        nav.reset();
        ChooseNoCheckGoodsPage::scanner = &Scanner::scanBarCode;
        LoopbackTest::TearDown();
    }
    void open(const QString& ids = u"'105','233'"_s, QSize size = QSize(1000, 760))
    {
        // Assigning a new harness directly would build the second window before destroying the
        // first, so the old one is dropped beforehand.
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"CountEditor"_s);
        // Cleared only after the old window is gone, so nothing an earlier run left in done or
        // chosen can pass for this run's result.
        done = false;
        chosen.reset();
        launchDetached([this, ids]() -> QCoro::Task<void> {
            // The coroutine stays here until the page returns. chosen is written before done, so
            // whoever sees done set can read chosen.
            chosen = co_await ChooseNoCheckGoodsPage::open(nullptr, ids);
            done = true;
        });
        // Settling lets the page appear but does not promise rows; one test relies on the count
        // label still being empty at this point.
        NavHarness::settle();
    }
    ChooseNoCheckGoodsPage* page() const { return nav->window->findChild<ChooseNoCheckGoodsPage*>(); }
    // Collects the row cells that are shown within the page, and gives an empty list when there is
    // no page. Tests index into the result and expect at(2) to be record 1003, so the cells must
    // be found in listed order.
    QList<GoodsCell*> rows() const
    {
        QList<GoodsCell*> out;
        if (page())
            for (GoodsCell* c : page()->findChildren<GoodsCell*>())
                if (c->objectName().startsWith(u"no-check-row-"_s) && c->isVisibleTo(page()))
                    out << c;
        return out;
    }
    // Waits for exactly n rows. It is no use with 0, which already holds before the first answer;
    // the test with nothing loaded waits for the count label instead.
    bool waitForRows(int n)
    {
        return QTest::qWaitFor([&] { return rows().size() == n; }, kBound);
    }
    QList<LoopbackRequest> sent() const { return server.requestsFor(kCode); }
    LegacySearchBar* searchBar() const { return page()->findChild<LegacySearchBar*>(u"no-check-search"_s); }
    // Setting the text alone is not a search; the Return key is what submits it, so the same text
    // can be submitted twice in a row.
    void submit(const QString& text)
    {
        QLineEdit* field = searchBar()->field();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        NavHarness::settle();
    }
    // Null when no such dialog exists under the window, which the cancel test uses to tell that it
    // has gone rather than merely been hidden.
    StyleAlertDialog* dialog() const { return nav->window->findChild<StyleAlertDialog*>(u"no-check-qty-dialog"_s); }
    bool waitForDialog()
    {
        return QTest::qWaitFor([&] { return dialog() && dialog()->isVisible(); }, kBound);
    }
    void answer(const QString& text)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
        // checks after answer() still run.
        ASSERT_TRUE(waitForDialog());
        auto* field = dialog()->findChild<QWidget*>(u"no_check_qty"_s)->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        // Entered as a paste is: through the field's rule, refused whole when it breaks it.
        field->clear();
        field->insert(text);
        QTest::mouseClick(dialog()->findChild<QAbstractButton*>(u"no-check-qty-confirm"_s), Qt::LeftButton);
        NavHarness::settle();
    }
    // Gives nullopt both when the page has not returned in time and when it returned without a
    // choice. An empty list is different: it is a real result with no records.
    std::optional<QList<GoodsModel>> waitForResult()
    {
        if (!QTest::qWaitFor([&] { return done; }, kBound))
            return std::nullopt;
        return chosen;
    }

    // 95 rows at 40 a page make pages of 40, 40 and 15, so the first page is full and still less
    // than the total.
    int total = 95;
    int pageSize = 40;
    // No value stands for a scan the user cancelled.
    std::optional<QString> scanned;
    std::unique_ptr<NavHarness> nav;
    bool done = false;
    std::optional<QList<GoodsModel>> chosen;
};

} // namespace

TEST_F(UncountedGoodsTest, TheFirstRequestCarriesTheBillAndNoFilter)
{
    const struct
    {
        QString ids;
    } cases[] = {{u"'105','233'"_s}, {QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids.toStdString());
        // The log is emptied for each case because the check below expects exactly one request,
        // which also shows that a loaded first page does not fetch the second by itself.
        server.clearRequests();
        open(c.ids);
        ASSERT_TRUE(waitForRows(40));
        ASSERT_EQ(sent().size(), 1);
        // The signed post arrives sorted; the order is the request table's, tested there.
        EXPECT_FALSE(sent()[0].hasParam(u"FilterStr"_s)) << "no FilterStr before any search";
        EXPECT_EQ(sent()[0].param(u"PN"_s), u"1"_s);
        EXPECT_EQ(sent()[0].param(u"shopid"_s), u"900101"_s) << "the bare shop identifier";
        EXPECT_EQ(sent()[0].param(u"GoodsList"_s), c.ids);
        EXPECT_TRUE(sent()[0].hasParam(u"GoodsList"_s)) << "sent also when empty";
    }
}

TEST(UncountedGoodsRequest, KeysInTheServersOrder)
{
    const struct
    {
        // nullopt and an empty string differ: the first leaves FilterStr out, the second sends it
        // empty.
        std::optional<QString> filter;
        QStringList keys;
    } cases[] = {{std::nullopt, {u"PN"_s, u"shopid"_s, u"GoodsList"_s}},
                 {QString(), {u"PN"_s, u"FilterStr"_s, u"shopid"_s, u"GoodsList"_s}},
                 {u"可乐"_s, {u"PN"_s, u"FilterStr"_s, u"shopid"_s, u"GoodsList"_s}}};
    for (const auto& c : cases) {
        const JsonMap p = StockRequests::uncountedGoodsParams(3, c.filter, u"900101"_s, u"'105'"_s);
        // Compares the keys as a list, so their order counts as well as their presence.
        EXPECT_EQ(p.keys(), c.keys);
        EXPECT_EQ(p.value(u"PN"_s), Json(qint64(3)));
        if (c.filter) {
            EXPECT_EQ(p.value(u"FilterStr"_s), Json(*c.filter));
        }
    }
}

TEST_F(UncountedGoodsTest, SearchesReloadExceptARepeatedEmptyText)
{
    open();
    ASSERT_TRUE(waitForRows(40));
    // Each step: the text submitted, the requests expected in all, the FilterStr of the last one.
    const struct
    {
        QString text;
        // The count includes the request made on opening. The first empty search still sends,
        // because until then no filter had been set; the second one changes nothing and stays at
        // 2.
        int requests;
        std::optional<QString> filter;
    } steps[] = {{QString(), 2, QString()},
                 {QString(), 2, QString()},
                 {u"商品7"_s, 3, u"商品7"_s},
                 {u"商品7"_s, 4, u"商品7"_s},
                 {QString(), 5, QString()}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text.toStdString() + " -> " + std::to_string(s.requests));
        submit(s.text);
        // A repeated empty text sends nothing: the next step's count tells.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() >= s.requests; }, kBound));
        // The expected rows are a full page of 40 without a filter, or the 11 names containing
        // 商品7.
        ASSERT_TRUE(waitForRows(s.filter->isEmpty() ? 40 : 11));
        ASSERT_EQ(sent().size(), s.requests);
        EXPECT_TRUE(sent().last().hasParam(u"FilterStr"_s));
        EXPECT_EQ(sent().last().param(u"FilterStr"_s), *s.filter);
        EXPECT_EQ(sent().last().param(u"PN"_s), u"1"_s);
    }
}

TEST_F(UncountedGoodsTest, AScanSetsTheFilterAndNothingComesBackWithoutOne)
{
    open();
    ASSERT_TRUE(waitForRows(40));
    auto* scanButton = searchBar()->findChild<QAbstractButton*>(u"searchBarScan"_s);
    ASSERT_NE(scanButton, nullptr);
    // With no value the scanner returns as if cancelled, so the request count has to stay at the
    // one from opening.
    scanned.reset();
    scanButton->click();
    NavHarness::settle();
    EXPECT_EQ(sent().size(), 1) << "a cancelled scan changes nothing";
    scanned = u"商品95"_s;
    scanButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent().size() == 2; }, kBound));
    EXPECT_EQ(sent().last().param(u"FilterStr"_s), u"商品95"_s);
    EXPECT_TRUE(waitForRows(1));
}

TEST_F(UncountedGoodsTest, OneTapReturnsThatRecordWithTheQuantityBoxed)
{
    // The text entered and the NEWQTY it gives, kept as an integer when integral.
    const struct
    {
        QString text;
        Json qty;
    } cases[] = {{u"12.5"_s, Json(12.5)},
                 {u"3"_s, Json(qint64(3))},
                 {u"-2"_s, Json(qint64(-2))},
                 {u"0.1"_s, Json(0.1)},
                 {u"99999.99"_s, Json(99999.99)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A choice ends the page, so every case opens a new one.
        open();
        ASSERT_TRUE(waitForRows(40));
        // The third row is record 1000 + 3, hence the ID 1003 expected below.
        QTest::mouseClick(rows().at(2), Qt::LeftButton);
        answer(c.text);
        const std::optional<QList<GoodsModel>> chosen = waitForResult();
        ASSERT_TRUE(chosen);
        ASSERT_EQ(chosen->size(), 1);
        EXPECT_EQ(chosen->first().ID(), u"1003"_s);
        const Json qty = chosen->first().raw(u"NEWQTY"_s);
        // The type is checked apart from the value, so that 3 handed back as a floating-point
        // number fails even if it compares equal.
        EXPECT_EQ(qty.type(), c.qty.type());
        EXPECT_EQ(qty, c.qty);
    }
}

TEST_F(UncountedGoodsTest, CountAllReturnsTheLoadedRowsOnlyWithOneQuantity)
{
    open();
    ASSERT_TRUE(waitForRows(40));
    auto* count = page()->findChild<QLabel*>(u"no-check-count"_s);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), u"共95个商品品种未盘点"_s);
    QTest::mouseClick(page()->findChild<QAbstractButton*>(u"no-check-count-all"_s), Qt::LeftButton);
    answer(u"4"_s);
    const std::optional<QList<GoodsModel>> chosen = waitForResult();
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->size(), 40) << "the rows loaded, not the server's total";
    for (const GoodsModel& g : *chosen)
        EXPECT_EQ(g.raw(u"NEWQTY"_s), Json(qint64(4)));
    EXPECT_EQ(chosen->last().ID(), u"1040"_s);
}

TEST_F(UncountedGoodsTest, CountAllWithNothingLoadedReturnsAnEmptyList)
{
    total = 0;
    open();
    // Zero rows would be true at once, so the filled count label is the sign that the answer has
    // been taken in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sent().size() == 1 && !page()->findChild<QLabel*>(u"no-check-count"_s)->text().isEmpty(); },
        kBound));
    EXPECT_EQ(page()->findChild<QLabel*>(u"no-check-count"_s)->text(), u"共0个商品品种未盘点"_s);
    QTest::mouseClick(page()->findChild<QAbstractButton*>(u"no-check-count-all"_s), Qt::LeftButton);
    answer(u"1"_s);
    const std::optional<QList<GoodsModel>> chosen = waitForResult();
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->isEmpty());
}

TEST_F(UncountedGoodsTest, AnEmptyQuantityIsRefusedAndCancelKeepsThePage)
{
    open();
    ASSERT_TRUE(waitForRows(40));
    QTest::mouseClick(rows().at(0), Qt::LeftButton);
    // "abc" and "7kg" never reach the field; a lone sign or point names no count.
    for (const QString& text : {QString(), u"abc"_s, u"7kg"_s, u"-"_s, u"."_s}) {
        SCOPED_TRACE(text.toStdString());
        answer(text);
        EXPECT_TRUE(dialog() && dialog()->isVisible()) << "an empty field keeps the dialog open";
        EXPECT_FALSE(done);
    }
    QTest::mouseClick(dialog()->findChild<QAbstractButton*>(u"no-check-qty-cancel"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog(); }, kBound));
    NavHarness::settle();
    EXPECT_FALSE(done) << "cancel leaves the page open";
    EXPECT_NE(page(), nullptr);
}

// The count field keeps its count when a text it cannot take is pasted, says why, and the
// records come back with the count still shown.
TEST_F(UncountedGoodsTest, HostileNumbersAreRefusedWholeAndTheShownCountIsHandedBack)
{
    // The refusal texts are compared word for word, so the language is fixed for the whole test.
    LanguageScope zh(S::Kind::Zh);
    for (const HostileNumber& c : hostileNumbers()) {
        SCOPED_TRACE(c.name);
        done = false;
        open();
        ASSERT_TRUE(waitForRows(40));
        QTest::mouseClick(rows().at(0), Qt::LeftButton);
        ASSERT_TRUE(waitForDialog());
        auto* field = dialog()->findChild<AppTextField*>(u"no_check_qty"_s);
        ASSERT_NE(field, nullptr);
        // A known count is put in first: after a refused paste the field must still hold 4, and 4
        // must come back as NEWQTY.
        field->setText(u"4"_s);
        pasteInto(field, c.text);
        const QString message = hostileMessage(NumberRule{5, 2, true}, c);
        EXPECT_EQ(field->text(), message.isEmpty() ? c.text : u"4"_s);
        EXPECT_EQ(shownRefusal(field), message);
        QTest::mouseClick(dialog()->findChild<QAbstractButton*>(u"no-check-qty-confirm"_s), Qt::LeftButton);
        NavHarness::settle();
        const std::optional<QList<GoodsModel>> chosen = waitForResult();
        ASSERT_TRUE(chosen);
        ASSERT_EQ(chosen->size(), 1);
        // An accepted text is expected to give -1, so any entry in hostileNumbers() that this rule
        // accepts must mean -1.
        EXPECT_EQ(chosen->first().raw(u"NEWQTY"_s), Json(qint64(message.isEmpty() ? -1 : 4)));
    }
}

TEST_F(UncountedGoodsTest, TheCountTextInEachLanguage)
{
    const struct
    {
        S::Kind kind;
        QString text;
    } cases[] = {{S::Kind::Zh, u"共95个商品品种未盘点"_s},
                 {S::Kind::ZhHant, u"共95個商品品種未盤點"_s},
                 {S::Kind::En, u"Uncounted product types: 95"_s}};
    for (const auto& c : cases) {
        // The language is set before the page is built, so the label is made and filled in the
        // language under test.
        LanguageScope language(c.kind);
        open();
        auto* count = page()->findChild<QLabel*>(u"no-check-count"_s);
        EXPECT_TRUE(count->text().isEmpty()) << "empty until the first answer";
        ASSERT_TRUE(waitForRows(40));
        EXPECT_EQ(count->text(), c.text);
    }
}

TEST_F(UncountedGoodsTest, Shots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS is set";
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    const char* names[] = {"zh", "hant", "en"};
    for (UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (int k = 0; k < 3; ++k)
            for (int width : {500, 700, 1280}) {
                // Look and language last for one picture only; 2 looks, 3 languages and 3 widths
                // give 18 pictures, named like uncounted-classic-zh-500.
                LookScope look(style);
                LanguageScope language(kinds[k]);
                open(u"'105'"_s, QSize(width, 800));
                ASSERT_TRUE(waitForRows(40));
                NavHarness::settle();
                saveShot(nav->window->grab(),
                         u"uncounted-%1-%2-%3"_s
                             .arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s, QString::fromLatin1(names[k]))
                             .arg(width));
            }
}
