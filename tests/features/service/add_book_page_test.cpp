/*
 * Drives the new-booking page through its widgets against a loopback server and checks both what
 * it shows and what it sends. The base fixture replaces the page's three static pickers with
 * coroutines that answer from nextItem, nextTime and nextEmployee, so a test fills one of these,
 * clicks the row and waits for the row's value. A confirm click then either reports a missing
 * field or leads to a request that the server records. The second fixture adds booked times,
 * answered day by day, to check that an overlapping booking asks a question before it is sent.
 */
#include "features/service/add_book_page.h"

#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/painted_button.h"
#include "core/ui/form/form_rows.h"
#include "features/service/service_requests.h"
#include "service_fixture.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

// A nonzero mode gives the service BK1, and 0 gives the goods item BK5, whose quantity can be
// edited. GOODSID is left unset, so a test that depends on it must add it, as fillAt does.
BookServiceModel item(int mode, double price)
{
    return BookServiceModel(JsonMap{{u"BILLID"_s, mode ? u"BK1"_s : u"BK5"_s},
                                    {u"GOODSNAME"_s, mode ? u"洗剪吹"_s : u"护发精油"_s},
                                    {u"GOODSMODE"_s, mode},
                                    {u"PRICE"_s, price}});
}

class AddBookPageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        // Success is the standing answer; a test that needs a refusal or a delay queues it with
        // server.once.
        server.on(R::kAddBookCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        // The answer is read when the page calls the picker, so nextItem must be set before the
        // click. Left unset, it hands the page an empty optional.
        AddBookPage::chooseBook = [this](QWidget*) -> QCoro::Task<std::optional<BookServiceModel>> {
            std::optional<BookServiceModel> copy = nextItem;
            co_return copy;
        };
        AddBookPage::chooseTime = [this](QWidget*, QDateTime) -> QCoro::Task<std::optional<QDateTime>> {
            std::optional<QDateTime> copy = nextTime;
            co_return copy;
        };
        AddBookPage::chooseEmployee =
            [this](QWidget*, std::optional<QDateTime>) -> QCoro::Task<std::optional<ServiceEmployeeChoice>> {
            std::optional<ServiceEmployeeChoice> copy = nextEmployee;
            co_return copy;
        };
        openWindow();
    }
    // The pickers are static and their closures hold this fixture, so they must be emptied here;
    // otherwise a page in a later test could call into a destroyed object.
    void TearDown() override
    {
        AddBookPage::chooseBook = {};
        AddBookPage::chooseTime = {};
        AddBookPage::chooseEmployee = {};
        ServicePageTest::TearDown();
    }
    // Without a member the page books for a walk-in customer. Each call replaces page, so row,
    // field and confirm work on the page opened last.
    AddBookPage* open(std::optional<VipInfoModel> member = std::nullopt)
    {
        page = push(new AddBookPage(std::move(member)));
        return page;
    }
    FormSelectRow* row(const QString& name) const { return page->findChild<FormSelectRow*>(name); }
    // The name must belong to a FormInputRow on the page, since the row is used at once to reach
    // its text field.
    AppTextField* field(const QString& name) const { return page->findChild<FormInputRow*>(name)->field(); }
    void tap(const QString& name)
    {
        FormSelectRow* r = row(name);
        QTest::mouseClick(r, Qt::LeftButton);
        NavHarness::settle();
    }
    // The wait ends when the row shows the item's name. Picking a second item of the same mode,
    // which has the same name, therefore passes the wait at once and relies on the settling in
    // tap.
    void pick(const BookServiceModel& chosen)
    {
        nextItem = chosen;
        tap(u"addBook.item"_s);
        waitFor([&] { return row(u"addBook.item"_s)->value() == chosen.GOODSNAME(); });
    }
    // Only clicks and settles; the answer may still be on its way, so callers wait for the
    // request, the message or the navigation they expect.
    void confirm()
    {
        auto* b = page->findChild<PaintedButton*>(u"addBook.submit"_s);
        QTest::mouseClick(b, Qt::LeftButton);
        NavHarness::settle();
    }

    AddBookPage* page = nullptr;
    std::optional<BookServiceModel> nextItem;
    std::optional<QDateTime> nextTime;
    std::optional<ServiceEmployeeChoice> nextEmployee;
};

} // namespace

// Picks a service and then a goods item on one page, to show what is carried over: the time that
// came with the employee stays, the employee does not. No time is picked separately.
TEST_F(AddBookPageTest, AServiceTakesAnEmployeeAndIsBookedOnceAGoodsItemAfterItSendsNoEmployee)
{
    open();
    // isVisibleTo asks whether the row itself is hidden within the page, whether or not the window
    // is on screen.
    EXPECT_FALSE(row(u"addBook.employee"_s)->isVisibleTo(page));
    pick(item(1, 48));
    EXPECT_TRUE(row(u"addBook.employee"_s)->isVisibleTo(page));
    EXPECT_EQ(field(u"addBook.quantity"_s)->text(), u"1"_s);
    EXPECT_FALSE(field(u"addBook.quantity"_s)->lineEdit()->isEnabled()) << "a service stays at 1";
    EXPECT_EQ(row(u"addBook.total"_s)->value(), u"合计:¥48.00"_s);
    // The 45 seconds are there to be dropped: the row shows 16:30 and the request carries
    // 16:30:00.
    nextEmployee = ServiceEmployeeChoice{ServiceEmployeeModel(JsonMap{{u"ID"_s, u"E01"_s}, {u"NAME"_s, u"李娜"_s}}),
                                         QDateTime(QDate(2025, 4, 5), QTime(16, 30, 45))};
    tap(u"addBook.employee"_s);
    ASSERT_TRUE(waitFor([&] { return row(u"addBook.employee"_s)->value() == u"李娜"_s; }));
    EXPECT_EQ(row(u"addBook.time"_s)->value(), u"2025-04-05 16:30"_s) << "the picker's date-time becomes the booking's";

    pick(item(0, 89.9));
    EXPECT_FALSE(row(u"addBook.employee"_s)->isVisibleTo(page));
    EXPECT_TRUE(field(u"addBook.quantity"_s)->lineEdit()->isEnabled());
    field(u"addBook.name"_s)->setText(u"林女士"_s);
    confirm();
    ASSERT_TRUE(waitSent(R::kAddBookCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kAddBookCode).first();
    // The exact set of keys matters: the empty Serviceempid and VipId below are sent as empty
    // text, not left out.
    EXPECT_EQ(keysOf(r),
              sorted(QStringList{u"BillId"_s, u"ShopId"_s, u"VipId"_s, u"Remark"_s, u"Name"_s, u"PhoneNo"_s, u"Qty"_s,
                                 u"Serviceempid"_s, u"Servicetime"_s}));
    EXPECT_EQ(r.param(u"BillId"_s), u"BK5"_s);
    EXPECT_EQ(r.param(u"Serviceempid"_s), u""_s) << "the earlier service's employee stays home";
    EXPECT_EQ(r.param(u"VipId"_s), u""_s) << "a walk-in customer";
    EXPECT_EQ(r.param(u"Servicetime"_s),
              QString::number(QDateTime(QDate(2025, 4, 5), QTime(16, 30)).toMSecsSinceEpoch()));
}

// Follows the total through two prices: 0 × 25 stays 0.00, and 12.50 × 3 gives 37.50, but only
// once the quantity field loses focus.
TEST_F(AddBookPageTest, AFreeItemTotalsNothingWhateverTheQuantity)
{
    open();
    EXPECT_EQ(row(u"addBook.total"_s)->value(), u"0.00"_s) << "before the first computation, without its prefix";
    pick(item(0, 0));
    AppTextField* qty = field(u"addBook.quantity"_s);
    // The field needs the focus first, or moving it to the name field would not count as leaving
    // the quantity.
    qty->lineEdit()->setFocus();
    qty->setText(u"25"_s);
    field(u"addBook.name"_s)->lineEdit()->setFocus(); // leaving the field computes
    NavHarness::settle();
    EXPECT_EQ(row(u"addBook.total"_s)->value(), u"合计:¥0.00"_s);
    // The new pick counts one piece again: the 25 typed before would have made the total 312.50,
    // not 12.50.
    pick(item(0, 12.5));
    qty->lineEdit()->setFocus();
    qty->setText(u"3"_s);
    EXPECT_EQ(row(u"addBook.total"_s)->value(), u"合计:¥12.50"_s) << "typing alone does not compute";
    field(u"addBook.name"_s)->lineEdit()->setFocus();
    NavHarness::settle();
    EXPECT_EQ(row(u"addBook.total"_s)->value(), u"合计:¥37.50"_s);
}

// Each step fills just the gap reported before it and confirms again, so the messages come out in
// the order the page checks: item, time, quantity, name.
TEST_F(AddBookPageTest, ConfirmReportsTheFirstMissingFieldInOrder)
{
    open();
    const QStringList expected{u"请选择预约项目"_s, u"请选择预约时间"_s, u"请输入预约数量"_s, u"客户姓名不能为空"_s};
    QStringList reported;
    // Comparing the number of messages before and after the click keeps an old message from
    // passing as a new one; "(nothing)" holds the place so that the two lists stay aligned.
    auto step = [&] {
        const qsizetype before = toldTexts.size();
        confirm();
        const QStringList now = toldTexts;
        reported << (now.size() > before ? now.last() : u"(nothing)"_s);
    };
    step();
    EXPECT_EQ(row(u"addBook.item"_s)->errorText(), u"请选择预约项目"_s);
    // A goods item is used because a service keeps its quantity locked at 1, and the quantity has
    // to be emptied below.
    pick(item(0, 5));
    EXPECT_TRUE(row(u"addBook.item"_s)->errorText().isEmpty()) << "choosing clears it";
    step();
    nextTime = QDateTime(QDate(2025, 4, 5), QTime(10, 0));
    tap(u"addBook.time"_s);
    ASSERT_TRUE(waitFor([&] { return !row(u"addBook.time"_s)->value().isEmpty(); }));
    field(u"addBook.quantity"_s)->setText(QString());
    step();
    EXPECT_EQ(field(u"addBook.quantity"_s)->errorLabel()->text(), u"请输入预约数量"_s);
    field(u"addBook.quantity"_s)->setText(u"2"_s);
    // A name made only of spaces must be reported as empty.
    field(u"addBook.name"_s)->setText(u"   "_s);
    step();
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(sent(R::kAddBookCode), 0);
}

// The member supplies name and phone, so only item and time are chosen. The service is booked
// without an employee.
TEST_F(AddBookPageTest, ASavedBookingReturnsToTheRootOnceForADoubleClick)
{
    const VipInfoModel member(JsonMap{{u"ID"_s, 42}, {u"NAME"_s, u"吴敏"_s}, {u"MOBILENO"_s, u"13990020001"_s}});
    open(member);
    EXPECT_EQ(field(u"addBook.name"_s)->text(), u"吴敏"_s);
    EXPECT_EQ(field(u"addBook.phone"_s)->text(), u"13990020001"_s);
    pick(item(1, 48));
    nextTime = QDateTime(QDate(2025, 4, 5), QTime(10, 0));
    tap(u"addBook.time"_s);
    // The 200 ms delay keeps the first request open while the second click arrives; an immediate
    // answer could close the page before it.
    server.once(R::kAddBookCode, LoopbackReply::ok().after(200));
    confirm();
    confirm();
    ASSERT_TRUE(waitFor([&] { return nav->names().size() == 1; }));
    EXPECT_EQ(sent(R::kAddBookCode), 1);
    EXPECT_EQ(server.requestsFor(R::kAddBookCode).first().param(u"VipId"_s), u"42"_s)
        << "the ID as the record holds it";
    EXPECT_TRUE(told(u"预约成功"_s));
}

TEST_F(AddBookPageTest, ARefusedBookingKeepsThePageAsTyped)
{
    open();
    pick(item(0, 5));
    nextTime = QDateTime(QDate(2025, 4, 5), QTime(10, 0));
    tap(u"addBook.time"_s);
    field(u"addBook.name"_s)->setText(u"林女士"_s);
    server.once(R::kAddBookCode, LoopbackReply::fail(u"预约时间已过"_s));
    confirm();
    ASSERT_TRUE(waitFor([&] { return told(u"预约时间已过"_s); }));
    // The message may show before the button is released, so the button is waited for separately.
    ASSERT_TRUE(waitFor([&] { return page->findChild<PaintedButton*>(u"addBook.submit"_s)->isEnabled(); }));
    EXPECT_EQ(field(u"addBook.name"_s)->text(), u"林女士"_s);
    EXPECT_EQ(nav->names().last(), u"AddBookPage"_s);
}

namespace {

// 李娜 has a 14:30 perm of 120 minutes on the day booked; the server answers each day's bookings.
class AddBookOverlapTest : public AddBookPageTest
{
protected:
    void SetUp() override
    {
        AddBookPageTest::SetUp();
        book(u"BO2"_s, QDateTime(day(), QTime(14, 30)), 120, u"G7"_s);
        // The list is read at each request, so bookings a test adds after SetUp are answered too.
        // A booking belongs to the day it starts: one from 23:30 to 01:30 is missing from the
        // second day's answer, which is why the page must also ask for the day before.
        server.on(R::kEmployeeBooksCode, [this](const LoopbackRequest& r) {
            const QDate asked = QDateTime::fromMSecsSinceEpoch(r.param(u"ServiceTime"_s).toLongLong()).date();
            JsonList rows;
            for (const JsonMap& b : booked)
                if (QDateTime::fromMSecsSinceEpoch(J::integer(b.value(u"SERVICETIME"_s))).date() == asked)
                    rows.append(Json(b));
            return LoopbackReply::ok(
                JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}});
        });
    }
    void book(const QString& id, const QDateTime& at, qint64 minutes, const QString& goodsId)
    {
        booked.append(JsonMap{{u"ID"_s, id},
                              {u"NAME"_s, u"刘秀英"_s},
                              {u"GOODSID"_s, goodsId},
                              {u"SERVICETIME"_s, at.toMSecsSinceEpoch()},
                              {u"SERVICEMINUTE"_s, minutes},
                              {u"STATUSNAME"_s, u"预约中"_s}});
    }
    // A service for 李娜 at that time of the day, ready to confirm.
    void fillAt(QTime time, const QString& goodsId = u"G1"_s, QDate on = day())
    {
        open();
        BookServiceModel chosen = item(1, 298);
        chosen.set(u"GOODSID"_s, goodsId);
        pick(chosen);
        nextEmployee = ServiceEmployeeChoice{ServiceEmployeeModel(JsonMap{{u"ID"_s, u"E01"_s}, {u"NAME"_s, u"李娜"_s}}),
                                             QDateTime(on, time)};
        tap(u"addBook.employee"_s);
        ASSERT_TRUE(waitFor([&] { return row(u"addBook.employee"_s)->value() == u"李娜"_s; }));
        field(u"addBook.name"_s)->setText(u"林女士"_s);
    }
    QStringList askedDays() const
    {
        QStringList out;
        for (const LoopbackRequest& r : server.requestsFor(R::kEmployeeBooksCode))
            out << QDateTime::fromMSecsSinceEpoch(r.param(u"ServiceTime"_s).toLongLong()).toString(u"MM-dd HH:mm"_s);
        return out;
    }
    static QDate day() { return QDate(2025, 4, 5); }
    QList<JsonMap> booked;
};

} // namespace

// 14:45 lies inside the perm's 14:30 to 16:30. The same page is confirmed twice, first declined
// and then accepted, so a decline must leave it ready for another try.
TEST_F(AddBookOverlapTest, ABookingOverTheEmployeesBookedTimeAsksFirstAndADeclineSendsNothing)
{
    fillAt(QTime(14, 45));
    confirm();
    const QString asked = answer(u"dialogCancel"_s);
    ASSERT_EQ(asked, u"李娜在 14:30-16:30 已有预约，是否仍要预约？"_s);
    ASSERT_TRUE(waitFor([&] { return page->findChild<PaintedButton*>(u"addBook.submit"_s)->isEnabled(); }));
    EXPECT_EQ(sent(R::kAddBookCode), 0) << "declined: nothing is booked";
    EXPECT_EQ(askedDays(), (QStringList{u"04-05 14:45"_s, u"04-04 14:45"_s})) << "the day and the day before";
    EXPECT_EQ(server.requestsFor(R::kEmployeeBooksCode).first().param(u"EmpID"_s), u"E01"_s);
    EXPECT_EQ(nav->names().last(), u"AddBookPage"_s);

    confirm();
    EXPECT_FALSE(answer(u"dialogConfirm"_s).isEmpty());
    ASSERT_TRUE(waitFor([&] { return nav->names().size() == 1; }));
    EXPECT_EQ(sent(R::kAddBookCode), 1) << "going on books it once";
    EXPECT_TRUE(told(u"预约成功"_s));
}

// The whole new booking is held against the booked time, not only its start.
TEST_F(AddBookOverlapTest, TheWholeNewBookingIsWeighedAgainstTheBookedTime)
{
    // G1 counts as 60 minutes: from 13:45 it ends at 14:45 and overlaps, from 13:30 it ends at
    // 14:30 and only touches. G7 takes 120 minutes from the perm's row: 12:45 runs to 14:45, where
    // an hour would have ended at 13:45. The last case runs from 23:30 to 00:30 and meets the
    // 00:15 booking; crossing midnight costs a third lookup. The question names the date when the
    // booked time starts on another day.
    const struct
    {
        const char* name;
        QDate on;
        QTime start;
        QString goodsId; // G7 is the service of the 14:30 perm, booked for 120 minutes
        QString question; // "" when nothing is asked
        int dayLookups;
    } cases[] = {
        {"an hour's booking that runs into the perm", day(), QTime(13, 45), u"G1"_s,
         u"李娜在 14:30-16:30 已有预约，是否仍要预约？"_s, 2},
        {"an hour's booking that ends as it starts", day(), QTime(13, 30), u"G1"_s, u""_s, 2},
        {"another perm takes the perm's length", day(), QTime(12, 45), u"G7"_s,
         u"李娜在 14:30-16:30 已有预约，是否仍要预约？"_s, 2},
        {"the day before's late booking past midnight", day(), QTime(0, 30), u"G1"_s,
         u"李娜在 2025-04-04 23:30-01:30 已有预约，是否仍要预约？"_s, 2},
        {"a late booking runs into the next morning's", day().addDays(-2), QTime(23, 30), u"G1"_s,
         u"李娜在 2025-04-04 00:15-00:45 已有预约，是否仍要预约？"_s, 3},
    };
    // These two serve the last two cases. Their service is G2, so they give no length to G1 or G7,
    // and both end long before the afternoon cases begin.
    book(u"BO9"_s, QDateTime(day().addDays(-1), QTime(23, 30)), 120, u"G2"_s);
    book(u"BO8"_s, QDateTime(day().addDays(-1), QTime(0, 15)), 30, u"G2"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared so that the counts below belong to this case alone.
        server.clearRequests();
        fillAt(c.start, c.goodsId, c.on);
        confirm();
        if (c.question.isEmpty()) {
            ASSERT_TRUE(waitSent(R::kAddBookCode, 1));
            EXPECT_EQ(question(), nullptr);
            ASSERT_TRUE(waitFor([&] { return nav->names().size() == 1; }));
        } else {
            EXPECT_EQ(answer(u"dialogCancel"_s), c.question);
            EXPECT_EQ(sent(R::kAddBookCode), 0);
        }
        EXPECT_EQ(sent(R::kEmployeeBooksCode), c.dayLookups);
        // A declined case leaves its page open; returning to the root gives the next case the same
        // start.
        AppNavigator::popToRoot();
        NavHarness::settle();
    }
}

// The new booking starts at the minute the perm ends, so back-to-back bookings are no overlap.
// Both days are still looked up before it is sent.
TEST_F(AddBookOverlapTest, ABookingWhenTheEmployeeIsFreeAsksNothing)
{
    fillAt(QTime(16, 30));
    confirm();
    ASSERT_TRUE(waitSent(R::kAddBookCode, 1));
    EXPECT_EQ(sent(R::kEmployeeBooksCode), 2);
    ASSERT_TRUE(waitFor([&] { return nav->names().size() == 1; }));
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(sent(R::kAddBookCode), 1);
}
