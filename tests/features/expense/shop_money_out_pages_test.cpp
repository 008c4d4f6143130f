// The shop expenses against the loopback server: the list's request, rows and layouts by width,
// its custom filter, booking an expense with its checks, and the detail's delete.

#include "features/common/filter_page_kit.h"
#include "features/expense/add_shop_money_out_page.h"
#include "features/expense/edit_shop_money_out_page.h"
#include "features/expense/expense_requests.h"
#include "features/expense/shop_money_out_filter_page.h"
#include "features/expense/shop_money_out_page.h"
#include "features/pickers/pickers_requests.h"

#include "../settings/settings_fixture.h"
#include "core/model/j.h"
#include "core/report/report_tab.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "core/ui/list/paged_table.h"
#include "core/utils/detached_task.h"
#include "core/utils/fmt.h"
#include "features/common/filter_page_kit.h"
#include "features/reports/widgets/hi_text.h"
#include "shared/models/shop_model.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;
namespace R = ExpenseRequests;

namespace {

// One answer page of a list: page 1 carries the rows and any other number an empty list. A missing
// or unreadable page number turns into 0 and so gets no rows. Many tests name their widget page as
// well, which hides this function inside them.
JsonMap page(const JsonList& rows, qint64 pn)
{
    return JsonMap{{u"PN"_s, pn}, {u"PageNumber"_s, 1}, {u"DataArr"_s, pn == 1 ? rows : JsonList()}};
}

// Serves the expense list and the three pickers from the members below, and lets a test make
// booking and deleting fail. The handlers read these members when a request arrives, so a test can
// change them after SetUp.
class ShopMoneyOutTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        grantEveryPermission();
        server.on(R::kListCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(JsonMap{{u"SumText"_s, u"合计支出:¥272.34"_s},
                                             {u"PageData"_s, page(rows, r.param(u"PN"_s).toLongLong())}});
        });
        server.on(R::kItemListCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(JsonMap{{u"PageData"_s, page(items, r.param(u"PN"_s).toLongLong())}});
        });
        server.on(PickersRequests::kPayTypesCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(JsonMap{{u"PageData"_s, page(payTypes, r.param(u"PN"_s).toLongLong())}});
        });
        server.on(SettingsRequests::kEmployeesCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(JsonMap{{u"PageData"_s, page(employees, r.param(u"PN"_s).toLongLong())}});
        });
        // Booking and deleting share the refusal switch. The lists do not look at it, so a test
        // can refuse the save and still fill in the form through the pickers.
        for (const QString& code : {R::kBookCode, R::kDeleteCode})
            server.on(code, [this](const LoopbackRequest&) {
                return refuse ? LoopbackReply::fail(u"单据已结账"_s) : LoopbackReply::ok();
            });
    }
    // The ends of the names of all visible widgets that start with the prefix:
    // "choose-pay-type-row-1" gives "1". An empty result therefore means that no such row is on
    // screen, which the tests use to see that a picker has closed.
    QStringList rowNames(const QString& prefix) const
    {
        QStringList out;
        for (QWidget* w : nav->window->findChildren<QWidget*>())
            if (w->objectName().startsWith(prefix) && w->isVisibleTo(nav->window.get()))
                out << w->objectName().mid(prefix.size());
        return out;
    }
    // Opens the row's picker from the keyboard and taps the choice.
    void choose(QWidget* row, const QString& prefix, const QString& id)
    {
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Return);
        // A failed ASSERT leaves only this helper and not the test that called it, so the test
        // goes on and may report follow-up failures.
        ASSERT_TRUE(waitFor([&] { return rowNames(prefix).contains(id); })) << prefix.toStdString();
        click(shown(prefix + id));
        // Waits until the picker is gone, so that the next step does not act on a window that is
        // still covered.
        ASSERT_TRUE(waitFor([&] { return rowNames(prefix).isEmpty(); }));
    }
    // The texts of the visible labels with exactly this name, in the order Qt finds them. The
    // tests compare this with the order of the rows.
    QStringList spans(const QString& name) const
    {
        QStringList out;
        for (SpanText* t : nav->window->findChildren<SpanText*>(name))
            if (t->isVisibleTo(nav->window.get()))
                out << t->text();
        return out;
    }
    bool visible(const QString& name) const { return shown(name) != nullptr; }

    bool refuse = false;
    // The first row is complete. The second has no row number, bill, date or remark, an empty item
    // name and an amount with three decimals, so it drives the fallback checks: row number 0, a
    // bare remark prefix, ¥12.35, and no delete.
    JsonList rows = {Json(JsonMap{{u"RN"_s, 1},
                                  {u"BILLID"_s, u"B1"_s},
                                  {u"SHOPID"_s, u"900101"_s},
                                  {u"SHOPNAME"_s, u"中山路店"_s},
                                  {u"DATESTR"_s, u"2026-12-16 09:20:00"_s},
                                  {u"ITEMNAME"_s, u"水电费"_s},
                                  {u"EXPENDMONEY"_s, 260},
                                  {u"PAYTYPENAME"_s, u"现金"_s},
                                  {u"USERNAME"_s, u"管理员"_s},
                                  {u"EMPNAME"_s, u"张店长"_s},
                                  {u"REMARK"_s, u"电费"_s}}),
                     Json(JsonMap{{u"SHOPNAME"_s, u"中山路店"_s}, {u"ITEMNAME"_s, u""_s}, {u"EXPENDMONEY"_s, 12.345}})};
    JsonList items = {Json(JsonMap{{u"ID"_s, u"5"_s}, {u"NAME"_s, u"房租"_s}})};
    // Only the first method is not a system one. The three marked ISSYS are served so that the
    // tests can see the pages hide them.
    JsonList payTypes = {Json(JsonMap{{u"ID"_s, u"1"_s}, {u"NAME"_s, u"现金"_s}, {u"ISSYS"_s, false}}),
                         Json(JsonMap{{u"ID"_s, u"8"_s}, {u"NAME"_s, u"余额支付"_s}, {u"ISSYS"_s, true}}),
                         Json(JsonMap{{u"ID"_s, u"9"_s}, {u"NAME"_s, u"欠款"_s}, {u"ISSYS"_s, true}}),
                         Json(JsonMap{{u"ID"_s, u"10"_s}, {u"NAME"_s, u"扫码支付"_s}, {u"ISSYS"_s, true}})};
    JsonList employees = {Json(JsonMap{{u"ID"_s, u"E7"_s}, {u"NAME"_s, u"李静"_s}, {u"CODE"_s, u"007"_s}})};
};

} // namespace

TEST_F(ShopMoneyOutTest, TheFirstTabAsksForTheLoginShopTodayAndNoFilters)
{
    // Shops chosen in another page's filter do not move the list off the signed-in shop.
    Session::instance().setChosenShops({ShopModel(JsonMap{{u"ID"_s, u"1"_s}}), ShopModel(JsonMap{{u"ID"_s, u"2"_s}})});
    openWindow(QSize(600, 800));
    push(new ShopMoneyOutPage);
    ASSERT_TRUE(waitSent(R::kListCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kListCode).first();
    // The list sends plain dates, so today is formatted with the same helper before it is
    // compared.
    const QString today = Fmt::dateToDateStr(QDateTime::currentDateTime());
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    // Both halves are needed: the parameter must be sent and must be empty, which is not the same
    // as leaving it out.
    EXPECT_TRUE(r.hasParam(u"PayTypeId"_s) && r.param(u"PayTypeId"_s).isEmpty());
    EXPECT_TRUE(r.hasParam(u"ItemId"_s) && r.param(u"ItemId"_s).isEmpty());
    EXPECT_EQ(r.param(u"BeginDate"_s), today);
    EXPECT_EQ(r.param(u"EndDate"_s), today);
    EXPECT_EQ(r.param(u"PN"_s), u"1"_s);
}

TEST_F(ShopMoneyOutTest, CardsAndTheBottomBarAt800TheTableAndTopButtonAt900)
{
    // The change from cards to the table lies above 800 and not beyond 900, so these two widths
    // hold it from both sides.
    const struct
    {
        int width;
        bool table;
    } cases[] = {{800, false}, {900, true}};
    for (const auto& c : cases) {
        openWindow(QSize(c.width, 800));
        push(new ShopMoneyOutPage);
        // Gives the table only once it holds both rows, so an empty table that is still loading
        // does not count as ready.
        const auto grid = [&]() -> QTableWidget* {
            auto* table = shown<PagedDataTable>(u"shop-money-out-table"_s);
            return table && table->table()->rowCount() == 2 ? table->table() : nullptr;
        };
        ASSERT_TRUE(waitFor([&] { return c.table ? grid() != nullptr : visible(u"shop-money-out-row"_s); })) << c.width;
        // The add button at the top belongs to the table and the bar at the bottom to the cards.
        // Each check also makes sure that the other layout's control is gone.
        EXPECT_EQ(visible(u"shop-money-out-add"_s), c.table) << c.width;
        EXPECT_EQ(visible(u"shop-money-out-add-bar"_s), !c.table) << c.width;
        EXPECT_EQ(visible(u"shop-money-out-row"_s), !c.table) << c.width;
        if (!c.table) {
            // The remark line stands without a remark; a row without a number reads 0.
            EXPECT_EQ(spans(u"shop-money-out-remark"_s), (QStringList{u"备注:电费"_s, u"备注:"_s}));
            EXPECT_EQ(spans(u"shop-money-out-rn"_s), (QStringList{u"行号 1"_s, u"行号 0"_s}));
            // Amounts are shown with two decimals: 260 becomes ¥260.00 and 12.345 becomes ¥12.35.
            EXPECT_EQ(spans(u"shop-money-out-money"_s), (QStringList{u"¥260.00"_s, u"¥12.35"_s}));
            continue;
        }
        QTableWidget* table = grid();
        EXPECT_EQ(table->horizontalHeaderItem(0)->text(), u"行号"_s);
        EXPECT_EQ(table->horizontalHeaderItem(6)->text(), u"操作员"_s);
        // The cell keeps its prefix although the heading already says the same, and the missing
        // row number reads 0 as on the cards.
        EXPECT_EQ(table->item(1, 0)->text(), u"行号 0"_s);
        EXPECT_EQ(table->item(1, 8)->text(), u"备注:"_s);
        // Row 1 has an empty item name, so its cell shows nothing. A screen reader must still get
        // a text, and that is the column's title.
        EXPECT_EQ(table->item(1, 2)->data(Qt::AccessibleTextRole).toString(), u"支出项目"_s)
            << "an empty cell is read as its column";
        // Waited for on its own, since the summary may appear later than the rows.
        EXPECT_TRUE(waitFor([&] { return visible(u"shop-money-out-sum"_s); })) << "the server's summary over the table";
        // Every text has its room; the table scrolls sideways when they do not all fit.
        for (int r = 0; r < table->rowCount(); ++r)
            for (int col = 0; col < table->columnCount(); ++col)
                EXPECT_GE(table->columnWidth(col), table->sizeHintForIndex(table->model()->index(r, col)).width())
                    << "row " << r << ", column " << col;
    }
}

TEST_F(ShopMoneyOutTest, ColumnTitlesAreThePrefixesWithoutTheirTail)
{
    for (const auto& [lang, titles] :
         {std::pair{S::Kind::Zh, QStringList{u"行号"_s, u"操作时间"_s, u"操作员"_s, u"经手人"_s, u"备注"_s}},
          std::pair{S::Kind::En,
                    QStringList{u"Row"_s, u"Operation time"_s, u"Operator"_s, u"Handled by"_s, u"Note"_s}}}) {
        // Must be in place before the titles are asked for, because they are made in the language
        // of that moment.
        LanguageScope scope(lang);
        const QStringList all = ShopMoneyOutPage::columnTitles();
        // Stops the test if the number of columns changes, since reading a position beyond the end
        // of the list would abort the whole program.
        ASSERT_EQ(all.size(), 9);
        // Picks the five columns whose titles come from a prefix, at positions 0, 1, 6, 7 and 8. A
        // tail left on any of them, such as a colon, makes the lists differ.
        EXPECT_EQ((QStringList{all.at(0), all.at(1), all.at(6), all.at(7), all.at(8)}), titles) << int(lang);
    }
}

TEST_F(ShopMoneyOutTest, TheFilterStartsAfreshAndSendsTheChosenItemOnly)
{
    openWindow(QSize(600, 800));
    auto* list = push(new ShopMoneyOutPage);
    ASSERT_TRUE(waitSent(R::kListCode, 1));
    // Tabs count from 0, so this is the fifth one. It opens the filter page instead of asking for
    // a fixed range of days.
    list->selectTab(4);
    ASSERT_TRUE(waitFor([&] { return top<ShopMoneyOutFilterPage>() != nullptr; }));
    auto* filter = top<ShopMoneyOutFilterPage>();
    // An empty ID stands for all items, which the row shows as "所有".
    EXPECT_EQ(filter->result().itemID, QString());
    // The date sheet starts at the begin date; leaving it changes nothing.
    click(shown(u"shop-money-out-filter-begin"_s));
    ASSERT_TRUE(waitFor([&] { return shown<QCalendarWidget>(u"dateSheetCalendar"_s) != nullptr; }));
    EXPECT_EQ(shown<QCalendarWidget>(u"dateSheetCalendar"_s)->selectedDate(), QDate::currentDate());
    click(shown(u"dateSheetCancel"_s));
    ASSERT_TRUE(waitFor([&] { return shown<QCalendarWidget>(u"dateSheetCalendar"_s) == nullptr; }));
    // Cancelling the sheet must leave the begin date as it was, so it is still today.
    EXPECT_EQ(filter->result().beginDate.date(), QDate::currentDate());
    choose(shown<FilterValueRow>(u"shop-money-out-filter-item"_s), u"choose-money-item-row-"_s, u"5"_s);
    EXPECT_EQ(shown<FilterValueRow>(u"shop-money-out-filter-item"_s)->value(), u"房租"_s);
    filter->confirm();
    // Confirming the filter is what sends the second request; opening it and choosing an item do
    // not by themselves reach this count.
    ASSERT_TRUE(waitSent(R::kListCode, 2));
    const LoopbackRequest r = server.requestsFor(R::kListCode).last();
    EXPECT_EQ(r.param(u"ItemId"_s), u"5"_s);
    // The payment method was not touched, so it still goes out empty beside the chosen item, and
    // the shop stays the signed-in one.
    EXPECT_TRUE(r.hasParam(u"PayTypeId"_s) && r.param(u"PayTypeId"_s).isEmpty());
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);

    // A second opening starts from today and "所有" again.
    auto* again = present(new ShopMoneyOutFilterPage, PresentKind::side);
    EXPECT_EQ(again->result().itemID, QString());
    EXPECT_EQ(shown<FilterValueRow>(u"shop-money-out-filter-item"_s)->value(), u"所有"_s);
}

// The filter's payment methods leave out the system ones, as booking does; the chosen one shows
// in its row and goes into the answer.
TEST_F(ShopMoneyOutTest, TheFilterHidesTheSystemPayTypesAndAnswersWithTheChosenOne)
{
    openWindow(QSize(600, 800));
    auto* filter = present(new ShopMoneyOutFilterPage, PresentKind::side);
    auto* row = shown<FilterValueRow>(u"shop-money-out-filter-pay-type"_s);
    ASSERT_NE(row, nullptr);
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Return);
    // Waits for any row at all and then compares the whole list. Waiting for row 1 alone would say
    // nothing about system methods shown next to it.
    ASSERT_TRUE(waitFor([&] { return !rowNames(u"choose-pay-type-row-"_s).isEmpty(); }));
    EXPECT_EQ(rowNames(u"choose-pay-type-row-"_s), QStringList{u"1"_s});
    click(shown(u"choose-pay-type-row-1"_s));
    // The choice comes back only after the picker has closed, so the answer is polled and not read
    // right after the click.
    ASSERT_TRUE(waitFor([&] { return filter->result().payTypeID == u"1"_s; }));
    EXPECT_EQ(row->value(), u"现金"_s);
    EXPECT_EQ(shown<FilterValueRow>(u"shop-money-out-filter-item"_s)->value(), u"所有"_s) << "the item row stays";
}

TEST_F(ShopMoneyOutTest, BookingReportsOneFieldAtATimeThenSendsOnce)
{
    openWindow(QSize(700, 800));
    auto* page = present(new AddShopMoneyOutPage);
    // Saving the empty form must stop at the first failing field. The test then fills one field at
    // a time and saves again, which shows the order of the checks: item, amount, payment method,
    // handler.
    awaitTask(page->save());
    EXPECT_EQ(page->itemRow()->errorText(), u"支出项目不能为空"_s);
    EXPECT_TRUE(page->payTypeRow()->errorText().isEmpty()) << "only the first failing field";
    EXPECT_TRUE(page->handlerRow()->errorText().isEmpty());
    EXPECT_TRUE(told(u"支出项目不能为空"_s));
    EXPECT_EQ(QApplication::focusWidget(), page->itemRow());

    choose(page->itemRow(), u"choose-money-item-row-"_s, u"5"_s);
    EXPECT_TRUE(page->itemRow()->errorText().isEmpty()) << "a choice takes its error away";
    // Four ways to give no amount: two spellings of zero, a lone decimal point and an empty text.
    // All must end in the same message, so a text that is not a number counts as zero.
    for (const QString& zero : {u"0.00"_s, u"0"_s, u"."_s, u""_s}) {
        page->amountField()->setText(zero);
        awaitTask(page->save());
        EXPECT_EQ(page->amountField()->errorLabel()->text(), u"支出金额不能为零"_s) << zero.toStdString();
    }
    page->amountField()->setText(QString());
    // Entered as an edit, the way typing works, because typing is what has to clear the error.
    page->amountField()->lineEdit()->insert(u"12.5"_s);
    EXPECT_TRUE(page->amountField()->errorLabel()->text().isEmpty()) << "typing takes the error away";
    awaitTask(page->save());
    EXPECT_EQ(page->payTypeRow()->errorText(), u"支付方式不能为空"_s);

    page->payTypeRow()->setFocus();
    // Opens the picker with Space, while the helper uses Return, so both keys are covered. The
    // steps are written out because the rows on offer are checked before one is tapped.
    QTest::keyClick(page->payTypeRow(), Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !rowNames(u"choose-pay-type-row-"_s).isEmpty(); }));
    EXPECT_EQ(rowNames(u"choose-pay-type-row-"_s), QStringList{u"1"_s}) << "the three system pay types are hidden";
    click(shown(u"choose-pay-type-row-1"_s));
    ASSERT_TRUE(waitFor([&] { return page->payTypeRow()->value() == u"现金"_s; }));
    awaitTask(page->save());
    EXPECT_EQ(page->handlerRow()->errorText(), u"经手人不能为空"_s);
    choose(page->handlerRow(), u"choose-employee-row-"_s, u"E7"_s);
    page->remarkField()->setText(u"押金"_s);
    // None of the refused saves above may have sent anything.
    EXPECT_EQ(sent(R::kBookCode), 0);

    QPointer<AddShopMoneyOutPage> alive = page;
    // Read before saving, because the page may be gone when the request is checked. The booking
    // has to carry this very moment, down to the millisecond.
    const qint64 billDate = page->expenseDate().toMSecsSinceEpoch();
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    // Started while the first save still waits for the server. One expense must be booked, not
    // two.
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->save(); });
    ASSERT_TRUE(waitSent(R::kBookCode, 1));
    // A closed page may be hidden or already deleted, and the guarded pointer covers both.
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    ASSERT_EQ(sent(R::kBookCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kBookCode).first();
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(r.param(u"ItemId"_s), u"5"_s);
    EXPECT_EQ(r.param(u"PayTypeId"_s), u"1"_s);
    EXPECT_EQ(r.param(u"EmpId"_s), u"E7"_s);
    EXPECT_EQ(r.param(u"Remark"_s), u"押金"_s);
    EXPECT_EQ(r.param(u"BillDate"_s).toLongLong(), billDate);
    // The amount arrives as text, so it is read as a number first; "12.5" and "12.50" would both
    // pass.
    EXPECT_EQ(J::dbl(Json(r.param(u"Money"_s))), 12.5);
}

// An expense is money to the cent: a third decimal typed is refused at Save and named, never
// rounded away by the server unseen; two decimals are sent as typed.
TEST_F(ShopMoneyOutTest, AnAmountWithAThirdDecimalIsRefusedNotRounded)
{
    openWindow(QSize(700, 800));
    auto* page = present(new AddShopMoneyOutPage);
    choose(page->itemRow(), u"choose-money-item-row-"_s, u"5"_s);
    choose(page->payTypeRow(), u"choose-pay-type-row-"_s, u"1"_s);
    choose(page->handlerRow(), u"choose-employee-row-"_s, u"E7"_s);
    // Finds the real button inside the bar, so the save goes through a mouse click as it does for
    // a user and not through a direct call.
    auto* save = page->findChild<QWidget*>(u"add-money-out-save"_s)->findChild<QPushButton*>(u"barButton0"_s);
    ASSERT_NE(save, nullptr);
    // The refused amount has to come first. It leaves the page open and the count at 0, while the
    // accepted one sends the booking and ends the use of this form.
    const struct
    {
        QString typed;
        bool sent;
    } cases[] = {{u"12.345"_s, false}, {u"12.34"_s, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The refused text is still in the field in the second round, and typed keys would be
        // added to it.
        page->amountField()->setText(QString());
        page->amountField()->lineEdit()->setFocus();
        QTest::keyClicks(page->amountField()->lineEdit(), c.typed);
        EXPECT_EQ(page->amountField()->text(), c.typed) << "nothing typed is cut away";
        QTest::mouseClick(save, Qt::LeftButton);
        if (!c.sent) {
            EXPECT_EQ(page->amountField()->errorLabel()->text(), u"最多2位小数"_s);
            EXPECT_TRUE(told(u"最多2位小数"_s));
            // Gives a request that was wrongly sent the time to arrive, so that the count of 0
            // means something.
            NavHarness::settle();
            EXPECT_EQ(sent(R::kBookCode), 0);
            continue;
        }
        ASSERT_TRUE(waitSent(R::kBookCode, 1));
        // Compared with a small tolerance, since 12.34 has no exact binary form.
        EXPECT_DOUBLE_EQ(J::dbl(Json(server.requestsFor(R::kBookCode).first().param(u"Money"_s))), 12.34);
    }
}

TEST_F(ShopMoneyOutTest, ARefusedBookingKeepsTheInputAndTheSaveAction)
{
    // Set before anything is sent. Only booking and deleting look at it, so the pickers below
    // still get their lists.
    refuse = true;
    openWindow(QSize(700, 800));
    auto* page = present(new AddShopMoneyOutPage);
    choose(page->itemRow(), u"choose-money-item-row-"_s, u"5"_s);
    page->amountField()->setText(u"3"_s);
    choose(page->payTypeRow(), u"choose-pay-type-row-"_s, u"1"_s);
    choose(page->handlerRow(), u"choose-employee-row-"_s, u"E7"_s);
    // Returns after the refusal has been handled, so the page can be examined without a further
    // wait.
    awaitTask(page->save());
    ASSERT_EQ(sent(R::kBookCode), 1);
    EXPECT_TRUE(told(u"单据已结账"_s));
    EXPECT_TRUE(page->isVisible());
    // The saving state must end with the refusal; otherwise the user could not correct the entry
    // and save again.
    EXPECT_FALSE(page->saving());
    EXPECT_EQ(page->amountField()->text(), u"3"_s);
    EXPECT_EQ(page->itemRow()->value(), u"房租"_s);
}

TEST_F(ShopMoneyOutTest, TheDetailDeletesAtOnceAndOnlyARowThatNamesItsBill)
{
    openWindow(QSize(700, 800));
    auto* withBill = present(new EditShopMoneyOutPage(ShopMoneyOutModel(rows.at(0).mapValue())));
    EXPECT_EQ(spans(u"money-out-detail-amount"_s), QStringList{u"¥260.00"_s});
    ASSERT_TRUE(withBill->canDelete());
    ASSERT_TRUE(visible(u"money-out-detail-delete"_s));
    QPointer<EditShopMoneyOutPage> alive = withBill;
    // Two deletes at once, as from a double tap. The request count below must still be one.
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->remove(); });
    launchDetached([alive]() -> QCoro::Task<void> { co_await alive->remove(); });
    ASSERT_TRUE(waitSent(R::kDeleteCode, 1));
    // Looked for only after the request has arrived, so the delete has clearly not waited for an
    // answer. Expense items do ask first.
    EXPECT_EQ(question(), nullptr) << "no question first";
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    ASSERT_EQ(sent(R::kDeleteCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kDeleteCode).first();
    EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    EXPECT_EQ(r.param(u"BillId"_s), u"B1"_s);

    // Without "BILLID" the delete would name no bill: it is not offered.
    auto* noBill = present(new EditShopMoneyOutPage(ShopMoneyOutModel(rows.at(1).mapValue())));
    EXPECT_FALSE(noBill->canDelete());
    EXPECT_FALSE(visible(u"money-out-detail-delete"_s));
    // Calls the delete directly, past the missing button. The count stays at the one request from
    // the first page, so the page itself refuses as well.
    awaitTask(noBill->remove());
    EXPECT_EQ(sent(R::kDeleteCode), 1);
}

// The classic look's add picture is not among the assets: the button must still show something.
TEST_F(ShopMoneyOutTest, TheTopAddButtonShowsAnIconInBothLooks)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        // 900 is wide enough for the table layout, the one that has the add button at the top.
        openWindow(QSize(900, 800));
        push(new ShopMoneyOutPage);
        auto* add = shown<QToolButton>(u"shop-money-out-add"_s);
        ASSERT_NE(add, nullptr) << lookName(style);
        // Asks for a real picture, because an icon made from a missing file does not count as null
        // in Qt but gives a null pixmap.
        EXPECT_FALSE(add->icon().pixmap(24, 24).isNull()) << lookName(style);
        EXPECT_EQ(add->toolTip(), u"添加一笔店铺支出"_s);
    }
}
