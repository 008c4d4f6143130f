/*
 * Tests the employee picker for a booking: what it asks the server, how it draws and speaks each
 * employee's booked hours, and what it returns. The fixture serves one employee with booked hours
 * and one with hardly any data, and replaces the date picker with a coroutine returning a value
 * set by the test. A chosen date-time travels through the whole flow: it goes out with the
 * employee request, a new one reloads the list, and the result carries it back with the employee.
 * The last test follows a card's button to that employee's bookings of the day.
 */
#include "features/service/choose_service_employee_page.h"

#include "features/service/add_book_page.h"
#include "features/service/service_requests.h"
#include "service_fixture.h"

#include <QAccessible>

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

class ChooseServiceEmployeePageTest : public ServicePageTest
{
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        server.on(R::kServiceEmployeesCode, [](const LoopbackRequest&) {
            // E01 has 45 minutes booked at ten and 120 at fourteen. E04 lacks phone, position and
            // hours, which covers the fallbacks for missing values.
            JsonList rows{Json(JsonMap{{u"ID"_s, u"E01"_s},
                                       {u"NAME"_s, u"李娜"_s},
                                       {u"CODE"_s, u"E01"_s},
                                       {u"MOBILENO"_s, u"139"_s},
                                       {u"POSITION"_s, u"首席发型师"_s},
                                       {u"HH10"_s, 45},
                                       {u"HH14"_s, 120}}),
                          Json(JsonMap{{u"ID"_s, u"E04"_s}, {u"NAME"_s, u"陈晨"_s}, {u"CODE"_s, u"E04"_s}})};
            return LoopbackReply::ok(
                JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}});
        });
        server.on(R::kEmployeeBooksCode, [](const LoopbackRequest&) {
            JsonList rows{Json(JsonMap{{u"ID"_s, u"BO1"_s},
                                       {u"NAME"_s, u"吴敏"_s},
                                       {u"SERVICEMINUTE"_s, 45},
                                       {u"STATUSNAME"_s, u"预约中"_s}})};
            return LoopbackReply::ok(
                JsonMap{{u"PageData"_s, JsonMap{{u"PN"_s, 1}, {u"PageNumber"_s, 1}, {u"DataArr"_s, rows}}}});
        });
        // This static hook captures the fixture, so TearDown has to clear it. The date the page
        // offers is ignored, and nextDate is read when the page asks.
        ChooseServiceEmployeePage::pickDateTime = [this](QWidget*, QDateTime) -> QCoro::Task<std::optional<QDateTime>> {
            std::optional<QDateTime> copy = nextDate;
            co_return copy;
        };
        openWindow();
    }
    void TearDown() override
    {
        ChooseServiceEmployeePage::pickDateTime = {};
        ServicePageTest::TearDown();
    }
    // Set this before calling chooseDate(); until then the replaced picker returns an empty
    // optional.
    std::optional<QDateTime> nextDate;
};

} // namespace

TEST_F(ChooseServiceEmployeePageTest, ThePickerAsksWithTheFullDateTimeAndDrawsTheBookedHours)
{
    // An odd time with seconds would expose any rounding to the hour or day before sending.
    const QDateTime at(QDate(2025, 4, 2), QTime(15, 47, 12));
    auto* page = push(new ChooseServiceEmployeePage(at));
    ASSERT_TRUE(waitSent(R::kServiceEmployeesCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kServiceEmployeesCode).first();
    EXPECT_EQ(keysOf(r), sorted(QStringList{u"Servicetime"_s, u"PN"_s}));
    EXPECT_EQ(r.param(u"Servicetime"_s), QString::number(at.toMSecsSinceEpoch())) << "not the day's start";
    ASSERT_TRUE(waitFor([&] { return shown(u"service-employee-E01"_s) != nullptr; }));
    QWidget* card = shown(u"service-employee-E01"_s);
    EXPECT_EQ(card->accessibleName(), u"员工 李娜，工号 E01，电话 139，职位 首席发型师"_s);
    auto* hours = card->findChild<ServiceHourGrid*>(u"service-hours"_s);
    ASSERT_NE(hours, nullptr);
    QStringList busy;
    // Booked minutes run on from the hour they are stored under: 45 at ten stay within hour 10,
    // while 120 at fourteen fill hours 14 and 15.
    for (int h = 0; h < 24; ++h)
        if (hours->isBusy(h))
            busy << QString::number(h);
    EXPECT_EQ(busy, (QStringList{u"10"_s, u"14"_s, u"15"_s}));
    // Read aloud as the 24 cells in order, each an element with its key, the booked ones as booked.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(hours);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->childCount(), 24);
    QStringList spoken, keys;
    for (int h = 0; h < 24; ++h) {
        spoken << grid->child(h)->text(QAccessible::Name);
        keys << grid->child(h)->text(QAccessible::DebugDescription);
    }
    EXPECT_EQ(spoken.at(10), u"10点：已预约"_s);
    EXPECT_EQ(spoken.at(11), u"11点：可预约"_s);
    // The spoken hour is padded to two digits, but the key below is not: 09点 goes with
    // service-hour-9.
    EXPECT_EQ(spoken.at(9), u"09点：可预约"_s);
    EXPECT_EQ(keys.at(9), u"service-hour-9"_s);
    EXPECT_EQ(grid->indexOfChild(grid->child(23)), 23);
    // Accessible rectangles are in screen coordinates, so the cell's own position has to be mapped
    // to global before comparing.
    EXPECT_EQ(grid->child(12)->rect().topLeft(), hours->mapToGlobal(hours->cellRect(12).topLeft()));
    EXPECT_NE(hours->accessibleName(), spoken.join(u"；"_s)) << "not one name of all 24 hours";
    // Two rows of twelve across the whole width, the second under the first.
    EXPECT_EQ(hours->cellRect(0).topLeft(), QPoint(0, 0));
    // QRect::right() is inclusive, so a cell that reaches the edge ends at width - 1. This fails
    // if rounding twelve cells leaves a strip uncovered.
    EXPECT_EQ(hours->cellRect(11).right(), hours->width() - 1);
    EXPECT_EQ(hours->cellRect(12).x(), 0);
    EXPECT_GT(hours->cellRect(12).y(), hours->cellRect(0).bottom());
    EXPECT_LE(hours->cellRect(23).bottom(), hours->height() - 1);
    // The missing position, unlike the phone, gets no dash and leaves the text ending after its
    // label.
    EXPECT_EQ(shown(u"service-employee-E04"_s)->accessibleName(), u"员工 陈晨，工号 E04，电话 -，职位 "_s)
        << "a missing phone reads as -";
    EXPECT_EQ(page->serviceDate(), at);
}

TEST_F(ChooseServiceEmployeePageTest, ANewDateTimeReloadsAndTheChoiceCarriesIt)
{
    // The page is pushed as a dialog and its pending result kept, so the test can change the date
    // before it makes the choice that completes it.
    auto chosen = AppNavigator::pushAdaptive(new ChooseServiceEmployeePage(QDateTime(QDate(2025, 4, 2), QTime(9, 0))),
                                             PresentKind::dialog);
    ASSERT_TRUE(waitSent(R::kServiceEmployeesCode, 1));
    auto* page = nav->window->findChild<ChooseServiceEmployeePage*>();
    nextDate = QDateTime(QDate(2025, 4, 5), QTime(16, 30));
    // Runs the date change to its end, after which the second request is expected to be there
    // already without another wait.
    QCoro::waitFor(page->chooseDate());
    ASSERT_EQ(sent(R::kServiceEmployeesCode), 2) << "a new date-time reloads";
    EXPECT_EQ(server.requestsFor(R::kServiceEmployeesCode).last().param(u"Servicetime"_s),
              QString::number(nextDate->toMSecsSinceEpoch()));
    EXPECT_EQ(shown<QLabel>(u"service-employee-date"_s)->text(), u"2025-04-05 16:30"_s);
    ASSERT_TRUE(waitFor([&] { return shown(u"service-employee-E01"_s) != nullptr; }));
    // Presses near the card's top left corner; without a position QTest would use the centre.
    QTest::mouseClick(shown(u"service-employee-E01"_s), Qt::LeftButton, {}, QPoint(4, 4));
    const PageResultValue result = QCoro::waitFor(std::move(chosen));
    ASSERT_TRUE(result.canConvert<ServiceEmployeeChoice>());
    EXPECT_EQ(result.value<ServiceEmployeeChoice>().employee.ID(), u"E01"_s);
    // The result has the new time, not the 9:00 the page was opened with.
    EXPECT_EQ(result.value<ServiceEmployeeChoice>().time, *nextDate);
}

TEST_F(ChooseServiceEmployeePageTest, AnEmployeesBookingsOfTheDayAskByEmployeeAndTime)
{
    const QDateTime at(QDate(2025, 4, 2), QTime(15, 47));
    push(new ChooseServiceEmployeePage(at));
    ASSERT_TRUE(waitFor([&] { return shown(u"service-employee-E01"_s) != nullptr; }));
    // Searches inside E01's card, since the button name alone does not say which employee it
    // belongs to.
    auto* button = shown(u"service-employee-E01"_s)->findChild<QAbstractButton*>(u"service-employee-bookings"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitSent(R::kEmployeeBooksCode, 1));
    const LoopbackRequest r = server.requestsFor(R::kEmployeeBooksCode).first();
    // This request spells the key ServiceTime, while the employee list uses Servicetime. The two
    // must not be unified on one side alone.
    EXPECT_EQ(keysOf(r), sorted(QStringList{u"PN"_s, u"ServiceTime"_s, u"EmpID"_s}));
    EXPECT_EQ(r.param(u"ServiceTime"_s), QString::number(at.toMSecsSinceEpoch()));
    EXPECT_EQ(r.param(u"EmpID"_s), u"E01"_s);
    EXPECT_EQ(nav->names().last(), u"EmployeeBookPage"_s);
    ASSERT_TRUE(waitFor([&] { return shown<QLabel>(u"bookCard.detail"_s) != nullptr; }));
    EXPECT_EQ(shown<QLabel>(u"bookCard.detail"_s)->text(), u"服务45分钟"_s);
    EXPECT_EQ(shown<QLabel>(u"bookCard.status"_s)->text(), u"预约中"_s);
    // The title keeps the day and drops the time, although the request was made with the full
    // date-time.
    EXPECT_EQ(EmployeeBookPage::title(u"李娜"_s, at), u"[李娜]2025-04-02预约情况"_s);
}
