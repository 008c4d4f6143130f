// The supplier reconciliation and one supplier's statement.

#include "features/stock/suppliers/supplier_check_money_list_page.h"
#include "features/stock/suppliers/supplier_check_money_page.h"

#include "core/report/report_row_shell.h"
#include "core/ui/controls/filter_chip.h"
#include "core/ui/controls/search_bar.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/list/paged_list_view.h"
#include "core/ui/list/paged_table.h"
#include "features/stock/suppliers/supplier_test_support.h"
#include "features/vip/vip_form_typing.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace supplier_test;

namespace {

constexpr int kBound = 5000;
// The codes pick one page's requests out of everything the server receives.
const QString kCheck = StockRequests::kSupplierCheckCode;
const QString kStatement = StockRequests::kSupplierStatementCode;

// One supplier's account as the server sends it. The money mixes whole numbers, fractions, a zero
// and a third decimal, so the tests can see each of them brought to two decimals.
JsonMap accountRow(int rn, const QString& id, const QString& name, bool withLastTime = true)
{
    JsonMap row = supplierRow(rn, id, name);
    row.insert(u"PURCHASEMONEY"_s, 1000.5);
    row.insert(u"PAYMONEY"_s, 800);
    row.insert(u"RETURNGOODSMONEY"_s, 12.345);
    row.insert(u"RETURNPAYMONEY"_s, 0);
    // Without a last transaction the key is absent, not zero or null; the page then shows 无. The
    // time is built and shown in local time, so the expected text does not depend on the machine's
    // zone.
    if (withLastTime)
        row.insert(u"LASTTIME"_s, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch());
    return row;
}

// One line of a statement. Without a remark the REMARK key is left out altogether, which is what
// the cell's "no remark" wording is tested with.
JsonMap billRow(int rn, bool withRemark)
{
    JsonMap row{{u"RN"_s, rn},
                {u"BILLDATE"_s, QDateTime(QDate(2026, 3, 4), QTime(10, 0)).toMSecsSinceEpoch()},
                {u"BILLTYPENAME"_s, u"采购进货"_s},
                {u"BILLTYPE"_s, false},
                {u"CURRMONEY"_s, 88.5},
                {u"GOODSMONEY"_s, 100},
                {u"TOTALMONEY"_s, 98},
                {u"FAVORMONEY"_s, 2},
                {u"PAYMONEY"_s, 9.5},
                {u"OTHERMONEY"_s, 0},
                {u"SHOPNAME"_s, u"总店"_s}};
    if (withRemark)
        row.insert(u"REMARK"_s, u"月结"_s);
    return row;
}

// Fixture for both supplier pages. A test sets the static hooks it needs, calls start(), pushes a
// page and then looks widgets up by name. Answers come from the loopback server, or from a
// HeldSender when the test must decide when and in which order they arrive.
class SupplierCheckTest : public LoopbackTest
{
protected:
    void TearDown() override
    {
        // The window and its pages go before the hooks are emptied. The hooks are static, so a
        // clock or picker left in place would reach the next test.
        nav.reset();
        SupplierCheckMoneyPage::scanner = {};
        SupplierCheckMoneyListPage::setClock({});
        SupplierCheckMoneyListPage::rangePicker = {};
        LoopbackTest::TearDown();
    }
    // Builds only the window and its root; the page is pushed by the test, after its hooks and
    // senders are ready, since opening a page sends its first request.
    void start(QSize size = QSize(700, 760))
    {
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"StockPage"_s);
    }
    // Returns the first match that is shown within the window, or null. An empty name matches any
    // object of the type, so it suits types that appear once. A hidden widget, such as the table
    // while cards are shown, is passed over.
    template <typename P> P* find(const QString& name = {}) const
    {
        for (P* p : nav->window->findChildren<P*>())
            if ((name.isEmpty() || p->objectName() == name) && p->isVisibleTo(nav->window.get()))
                return p;
        return nullptr;
    }
    // Counts shown cells only, so cards hidden behind the table do not count.
    int cellCount() const
    {
        int n = 0;
        for (auto* c : nav->window->findChildren<SupplierCheckMoneyCell*>())
            n += c->isVisibleTo(nav->window.get());
        return n;
    }
    // Gives six entries whatever is found: a tile that is absent becomes "?", which keeps the
    // others at their index and makes the comparison show which one is gone.
    QStringList tileValues() const
    {
        QStringList out;
        for (int i = 0; i < 6; ++i) {
            QWidget* tile = find<QWidget>(u"supplier-check-total-"_s + QString::number(i));
            QLabel* value = tile ? tile->findChild<QLabel*>(u"StatTile.value"_s) : nullptr;
            out << (value ? value->text() : u"?"_s);
        }
        return out;
    }
    QStringList tileLabels() const
    {
        QStringList out;
        for (int i = 0; i < 6; ++i) {
            QWidget* tile = find<QWidget>(u"supplier-check-total-"_s + QString::number(i));
            QLabel* label = tile ? tile->findChild<QLabel*>(u"StatTile.label"_s) : nullptr;
            out << (label ? label->text() : u"?"_s);
        }
        return out;
    }

    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(SupplierCheckTest, SearchScanAndChipsEachReloadWithTheirFilterAndType)
{
    server.on(kCheck, [](const LoopbackRequest&) {
        return LoopbackReply::ok(envelope({Json(accountRow(1, u"S1"_s, u"甲"_s))}, 1, 1, 1));
    });
    SupplierCheckMoneyPage::scanner = [](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return u"6900001"_s; };
    start();
    AppNavigator::push(new SupplierCheckMoneyPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(kCheck).size() == 1; }, kBound));
    // Fetches the newest request at each call, so it must be used only after the wait for that
    // request.
    auto last = [&] { return server.requestsFor(kCheck).last(); };
    for (const QString& key : {u"PN"_s, u"filter"_s, u"type"_s})
        EXPECT_TRUE(last().hasParam(key)) << key.toStdString();
    // The page opens on type 0, the chip that must be unchecked again at the end.
    EXPECT_EQ(last().param(u"type"_s), u"0"_s);

    auto* search = find<LegacySearchBar>();
    search->field()->setFocus();
    typeInto(search->field(), u"甲"_s);
    QTest::keyClick(search->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(kCheck).size() == 2; }, kBound));
    EXPECT_EQ(last().param(u"filter"_s), u"甲"_s);

    QTest::mouseClick(search->scanButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(kCheck).size() == 3; }, kBound));
    // The scanned code replaces the typed text as the filter but is not written into the field, so
    // from here on the two differ.
    EXPECT_EQ(last().param(u"filter"_s), u"6900001"_s);
    EXPECT_EQ(search->text(), u"甲"_s) << "the field keeps what was typed";

    auto* settled = find<FilterChip>(u"supplier-check-type-1"_s);
    QTest::mouseClick(settled, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(kCheck).size() == 4; }, kBound));
    EXPECT_EQ(last().param(u"type"_s), u"1"_s);
    EXPECT_EQ(last().param(u"filter"_s), u"6900001"_s) << "the filter survives a type change";
    // A new type starts again at the first page.
    EXPECT_EQ(last().param(u"PN"_s), u"1"_s);
    QTest::mouseClick(settled, Qt::LeftButton);
    // There is no event to wait for when nothing should happen, so the queue is run through and
    // the count compared.
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(kCheck).size(), 4) << "choosing the current type sends nothing";
    EXPECT_TRUE(settled->isChecked());
    EXPECT_FALSE(find<FilterChip>(u"supplier-check-type-0"_s)->isChecked());
}

TEST_F(SupplierCheckTest, APageAskedForWhenEverythingIsLoadedEndsTheList)
{
    HeldSender held;
    // The window is kept low so that three cards overflow it; without a scroll range the second
    // page would never be asked for.
    start(QSize(700, 420));
    AppNavigator::push(new SupplierCheckMoneyPage);
    NavHarness::settle();
    ASSERT_EQ(held.calls.size(), 1u);
    // The server claims a second page although its total is already here.
    held.answer(0,
                envelope({Json(accountRow(1, u"S1"_s, u"甲"_s)), Json(accountRow(2, u"S2"_s, u"乙"_s)),
                          Json(accountRow(3, u"S3"_s, u"丙"_s))},
                         1, 2, 3));
    ASSERT_EQ(cellCount(), 3);
    auto* list = find<PagedListView>(u"supplier-check-cards"_s);
    // Reaching the bottom is what makes the list ask for its next page.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.calls.size() == 2; }, kBound));
    EXPECT_EQ(held.calls.at(1)->params.value(u"PN"_s).intValue(), 2);
    // This row arrives when 3 of 3 are already loaded, so it is dropped and the list counts as
    // finished.
    held.answer(1, envelope({Json(accountRow(4, u"S4"_s, u"丁"_s))}, 2, 2, 3));
    EXPECT_EQ(cellCount(), 3) << "nothing added";
    // Going up first matters: setting a scroll bar to the value it already has signals nothing,
    // and the second arrival at the bottom would go unseen.
    list->verticalScrollBar()->setValue(0);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    NavHarness::settle();
    EXPECT_EQ(held.calls.size(), 2u) << "and nothing more asked";
}

TEST_F(SupplierCheckTest, OlderAnswersNeverMixIntoTheRowsOfTheLastChip)
{
    HeldSender held;
    start();
    AppNavigator::push(new SupplierCheckMoneyPage);
    NavHarness::settle();
    // Ten chip changes in a row, each a reload of its own.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(find<FilterChip>(u"supplier-check-type-"_s + QString::number(1 + i % 3)), Qt::LeftButton);
    NavHarness::settle();
    // One request from opening and one for each click. The clicks run through types 1, 2, 3 and
    // round again, so no click repeats the current type and none is swallowed.
    ASSERT_EQ(held.calls.size(), 11u);
    const qint64 lastType = held.calls.back()->params.value(u"type"_s).intValue();
    // The last click has i = 9, and 1 + 9 % 3 is type 1.
    EXPECT_EQ(lastType, 1 + 9 % 3);
    const qsizetype messages = Hud::history().size();
    // The newest answers first, then the older ones, each naming its type.
    for (int i = 10; i >= 0; --i) {
        // Each answer carries the type and the index of its own request, so the row left over
        // tells which answer was kept.
        const QString name = u"type "_s + QString::number(held.calls.at(i)->params.value(u"type"_s).intValue());
        held.answer(i, envelope({Json(accountRow(1, u"S"_s + QString::number(i), name))}, 1, 1, 1));
    }
    auto* cell = find<SupplierCheckMoneyCell>(u"supplier-check-cell-0"_s);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cellCount(), 1);
    EXPECT_TRUE(cell->findChild<ReportRowShell*>()->accessibleName().contains(u"type "_s + QString::number(lastType)));
    // The type alone would not settle it, since requests 1, 4, 7 and 10 all asked for type 1; S10
    // belongs to the newest only.
    EXPECT_TRUE(cell->findChild<ReportRowShell*>()->accessibleName().contains(u"S10"_s));
    EXPECT_EQ(Hud::history().size(), messages) << "stale answers are dropped without a message";
}

TEST_F(SupplierCheckTest, ASupplierWithoutLastTransactionShowsNone)
{
    const SupplierModel none(accountRow(1, u"S1"_s, u"甲"_s, false));
    const SupplierModel some(accountRow(2, u"S2"_s, u"乙"_s));
    // The card and the table row word an absent time alike; in the table it stands in column 1.
    EXPECT_EQ(SupplierCheckMoneyCell::lastTimeText(none), u"无"_s);
    EXPECT_EQ(SupplierCheckMoneyPage::tableRow(none).at(1), u"无"_s);
    EXPECT_EQ(SupplierCheckMoneyCell::lastTimeText(some), u"2026-03-04 05:06:07"_s);
    // 12.345 is expected as 12.35, a whole 800 as 800.00, and an absent remark as an empty last
    // column.
    EXPECT_EQ(SupplierCheckMoneyPage::tableRow(some),
              (QStringList{u"2"_s, u"2026-03-04 05:06:07"_s, u"乙"_s, u"CS2"_s, u"1000.50"_s, u"800.00"_s, u"12.35"_s,
                           u"0.00"_s, u"10.50"_s, u"20.00"_s, u""_s}));
    const QString spoken = SupplierCheckMoneyCell::spokenText(none);
    EXPECT_TRUE(spoken.startsWith(u"行号 1, 最近交易日期:无, 甲, 供应商编码:CS1, 进货金额:1000.50"_s))
        << spoken.toStdString();
    EXPECT_FALSE(spoken.contains(u"备注"_s)) << "no remark, no remark part";
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(SupplierCheckMoneyCell::lastTimeText(none), u"None"_s);
}

TEST_F(SupplierCheckTest, CardsWithTheFooterBelow840AndTheTableFromThere)
{
    server.on(kCheck, [](const LoopbackRequest&) {
        return LoopbackReply::ok(envelope({Json(accountRow(1, u"S1"_s, u"甲"_s, false))}, 1, 1, 1));
    });
    const struct
    {
        int width;
        bool table;
    } cases[] = {{839, false}, {840, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        server.clearRequests();
        start(QSize(c.width, 700));
        AppNavigator::push(new SupplierCheckMoneyPage);
        // Waits for whichever layout applies, one card or one table row, so the same wait serves
        // both widths.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* t = nav->window->findChild<PagedDataTable*>(u"supplier-check-table"_s);
                return cellCount() == 1 || (t && t->table()->rowCount() == 1);
            },
            kBound));
        NavHarness::settle();
        auto* page = find<SupplierCheckMoneyPage>();
        EXPECT_EQ(page->showsTable(), c.table);
        // Looked up without the visibility test of find(), because the footer must exist in both
        // layouts and is merely hidden beside the table.
        QLabel* footer = nav->window->findChild<QLabel*>(u"supplier-check-footer"_s);
        EXPECT_EQ(footer->isVisibleTo(nav->window.get()), !c.table);
        if (!c.table) {
            EXPECT_EQ(footer->text(), u"记录数:1条 页大小:20 1/1页 "_s);
            EXPECT_EQ(cellCount(), 1);
        } else {
            QTableWidget* table = find<PagedDataTable>(u"supplier-check-table"_s)->table();
            ASSERT_EQ(table->rowCount(), 1);
            EXPECT_EQ(table->item(0, 1)->text(), u"无"_s);
            EXPECT_EQ(table->horizontalHeaderItem(1)->text(), u"最近交易日期"_s) << "the card label without its colon";
            EXPECT_EQ(table->horizontalHeaderItem(9)->text(), u"当前余额"_s);
        }
    }
}

TEST_F(SupplierCheckTest, TotalsShowCents)
{
    const struct
    {
        const char* name;
        // The totals come as a map, as the text of a JSON object, as nothing or as some other
        // type. Whatever cannot be read as a number under its key gives 0.00, so six texts are
        // expected in each case.
        Json totals;
        QStringList texts;
    } cases[] = {
        {"numbers",
         Json(JsonMap{{u"FIRSTMONEY"_s, 1994.61},
                      {u"INTOTALMONEY"_s, 5},
                      {u"INPAYMONEY"_s, 2.5},
                      {u"OUTTOTALMONEY"_s, 0.994},
                      {u"OUTPAYMONEY"_s, u"-7.2"_s},
                      {u"LASTMONEY"_s, 1234.565}}),
         {u"1994.61"_s, u"5.00"_s, u"2.50"_s, u"0.99"_s, u"-7.20"_s, u"1234.56"_s}},
        {"an object as text",
         Json(u"{\"LASTMONEY\": 42.1}"_s),
         {u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"42.10"_s}},
        {"missing", Json(), QStringList(6, u"0.00"_s)},
        {"not a map", Json(JsonList{Json(1)}), QStringList(6, u"0.00"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 1234.565 is expected as 1234.56 here, although the account table turns 12.345 into
        // 12.35; do not derive the texts of one from the other. The string "-7.2" is read as a
        // number.
        EXPECT_EQ(SupplierCheckMoneyListPage::totalTexts(c.totals), c.texts);
    }
}

TEST_F(SupplierCheckTest, TheStatementAsksForThirtyDaysAndFillsTheTiles)
{
    HeldSender held;
    const QDateTime opened(QDate(2026, 5, 20), QTime(15, 20));
    // The clock is set before the page is built, because the page works out its first range when
    // it opens.
    SupplierCheckMoneyListPage::setClock([opened] { return opened; });
    start();
    AppNavigator::push(new SupplierCheckMoneyListPage(SupplierModel(accountRow(1, u"S7"_s, u"甲"_s))));
    NavHarness::settle();
    ASSERT_EQ(held.calls.size(), 1u);
    const JsonMap p = held.calls.at(0)->params;
    EXPECT_EQ(p.keys(), (QStringList{u"PN"_s, u"beginDate"_s, u"endDate"_s, u"supplierId"_s}));
    EXPECT_EQ(p.value(u"PN"_s).intValue(), 1);
    // Thirty days before 20 May is 20 April, and the time of day, 15:20, is kept at both ends.
    EXPECT_EQ(p.value(u"beginDate"_s).intValue(), QDateTime(QDate(2026, 4, 20), QTime(15, 20)).toMSecsSinceEpoch());
    EXPECT_EQ(p.value(u"endDate"_s).intValue(), opened.toMSecsSinceEpoch());
    EXPECT_EQ(p.value(u"supplierId"_s).stringValue(), u"S7"_s);
    // The request is still held back, so these are the tiles' starting values.
    EXPECT_EQ(tileValues(), QStringList(6, u"0.00"_s));

    // The second row has a remark and the first has none, so one answer shows both forms of the
    // cell.
    JsonMap answer = envelope({Json(billRow(1, false)), Json(billRow(2, true))}, 1, 1, 2);
    answer.insert(u"TotalObj"_s, JsonMap{{u"FIRSTMONEY"_s, 1234.56}, {u"INTOTALMONEY"_s, 5}, {u"INPAYMONEY"_s, 2.5}});
    held.answer(0, answer);
    // The three sums not named in TotalObj stay at 0.00.
    EXPECT_EQ(tileValues(), (QStringList{u"1234.56"_s, u"5.00"_s, u"2.50"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s}));
    auto* plain = find<SupplierCheckBillCell>(u"supplier-check-bill-semantics-1"_s);
    auto* noted = find<SupplierCheckBillCell>(u"supplier-check-bill-semantics-2"_s);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(noted, nullptr);
    EXPECT_TRUE(plain->accessibleName().endsWith(u"，无备注"_s)) << plain->accessibleName().toStdString();
    EXPECT_TRUE(plain->accessibleName().startsWith(u"第1行，交易日期：2026-03-04，采购进货，当前余额:¥88.50"_s));
    EXPECT_EQ(plain->findChild<QWidget*>(u"supplierCheckRemark"_s), nullptr) << "no remark line";
    EXPECT_NE(noted->findChild<QWidget*>(u"supplierCheckRemark"_s), nullptr);
    EXPECT_TRUE(noted->accessibleName().endsWith(u"，月结"_s));
    // billRow() gives no payment account, so the text says that none has been entered.
    EXPECT_EQ(SupplierCheckMoneyListPage::paymentAccount(SupplierCheckModeal(billRow(1, false))),
              u"支付账户:尚未录入"_s);
    QLabel* bottom = nav->window->findChild<QLabel*>(u"supplier-check-bottom"_s);
    EXPECT_EQ(bottom->text(), u"记录数:2条 页大小:20 1/1页 "_s);
}

TEST_F(SupplierCheckTest, APickedRangeIsWholeDaysAndALanguageChangeKeepsTheTotals)
{
    HeldSender held;
    SupplierCheckMoneyListPage::setClock([] { return QDateTime(QDate(2026, 5, 20), QTime(15, 20)); });
    SupplierCheckMoneyListPage::rangePicker =
        [](QWidget*, const QDate& begin,
           const QDate& end) -> QCoro::Task<std::optional<std::pair<QDateTime, QDateTime>>> {
        // The picker is handed the range now in force. These checks are EXPECT because ASSERT
        // contains a plain return, which a coroutine does not allow.
        EXPECT_EQ(begin, QDate(2026, 4, 20));
        EXPECT_EQ(end, QDate(2026, 5, 20));
        // The times 9:30 and 18:00 are there to be dropped: the request must carry midnight of
        // each picked day.
        co_return std::pair{QDateTime(QDate(2026, 5, 1), QTime(9, 30)), QDateTime(QDate(2026, 5, 5), QTime(18, 0))};
    };
    start();
    AppNavigator::push(new SupplierCheckMoneyListPage(SupplierModel(accountRow(1, u"S7"_s, u"甲"_s))));
    NavHarness::settle();
    auto* page = find<SupplierCheckMoneyListPage>();
    // Before a range is picked the text has no 对账日期 in front; it gains it afterwards.
    EXPECT_EQ(page->rangeText(), u"从2026-04-20日 至 2026-05-20日"_s);
    JsonMap answer = envelope({Json(billRow(1, false))}, 1, 1, 1);
    answer.insert(u"TotalObj"_s, JsonMap{{u"LASTMONEY"_s, 99}});
    held.answer(0, answer);

    QTest::mouseClick(find<QWidget>(u"supplier-check-period"_s), Qt::LeftButton);
    // This second request is never answered, so the rows and totals checked below are still those
    // of the first answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.calls.size() == 2; }, kBound));
    const JsonMap p = held.calls.at(1)->params;
    EXPECT_EQ(p.value(u"PN"_s).intValue(), 1);
    EXPECT_EQ(p.value(u"beginDate"_s).intValue(), QDateTime(QDate(2026, 5, 1), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(p.value(u"endDate"_s).intValue(), QDateTime(QDate(2026, 5, 5), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(page->rangeText(), u"对账日期：从2026-05-01日 至 2026-05-05日"_s);

    LanguageScope en(S::Kind::En);
    QEvent change(QEvent::LanguageChange);
    // Delivered at once and not queued, so the event may live on the stack and the page has
    // handled it when the call returns.
    QApplication::sendEvent(page, &change);
    NavHarness::settle();
    EXPECT_EQ(page->rangeText(), u"Reconciliation period: From 2026-05-01 to 2026-05-05"_s);
    EXPECT_EQ(static_cast<QPushButton*>(find<QWidget>(u"supplier-check-period"_s))->text(), page->rangeText());
    EXPECT_EQ(tileLabels().at(1), u"Purchases this period"_s);
    // Only the labels are translated anew; the value 99 came with the first answer and must not
    // fall back to 0.00.
    EXPECT_EQ(tileValues().at(5), u"99.00"_s) << "the totals keep their values";
    auto* cell = find<SupplierCheckBillCell>(u"supplier-check-bill-semantics-1"_s);
    ASSERT_NE(cell, nullptr);
    // The row is worded again from its stored record, without asking the server.
    EXPECT_TRUE(cell->accessibleName().startsWith(u"Record 1, 2026-03-04"_s));
    EXPECT_TRUE(cell->accessibleName().endsWith(u"No remark"_s));
}
