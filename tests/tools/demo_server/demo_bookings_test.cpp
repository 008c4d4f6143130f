// The demo's bookings: items, employees with their booked hours, and bookings in three states that
// a new booking and a status change move.

#include "core/ui/list/page_data.h"
#include "demo_fixture.h"
#include "features/service/widgets/service_logic.h"
#include "features/settings/settings_requests.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Signs in as the salon's admin and drives the booking calls: items are published, changed and
// deleted, bookings are made and cancelled, and the results are read back through the lists a
// manager sees. rows() is the common reader for those lists, and bookings() narrows it to one
// status. One booking has to show up in three places, the status list, the employee's hours and
// the employee's day list. The exact counts in the tests hold only while the demo starts from its
// own data, without bookings or items left by another test.
class DemoBookingsTest : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        const LoginModel model(J::map(awaitTask(Api::login(u"18800000002"_s, u"admin"_s, u"demo123"_s))));
        Session::instance().beginLogin(model, u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }
    static QList<JsonMap> rows(const QString& code, JsonMap params)
    {
        const JsonMap data = J::map(awaitTask(Api::call(code, params)));
        return J::mapList(J::map(data.value(u"PageData"_s)).value(u"DataArr"_s));
    }
    // Status 0 holds the pending bookings and 2 the cancelled ones. The tests use the filter with
    // a card number and with a customer's name.
    static QList<JsonMap> bookings(int status, const QString& filter = {})
    {
        return rows(u"210020401"_s,
                    JsonMap{{u"ShopID"_s, u"900201"_s}, {u"Filter"_s, filter}, {u"PN"_s, 1}, {u"Status"_s, status}});
    }
    static QStringList ids(const QList<JsonMap>& list, const QString& key = u"ID"_s)
    {
        QStringList out;
        for (const JsonMap& m : list)
            out << J::str(m.value(key));
        return out;
    }
};

} // namespace

TEST_F(DemoBookingsTest, TheSalonOffersGoodsAndServicesAndHasBookingsInEveryState)
{
    const QList<JsonMap> items = rows(u"210020405_v1"_s, JsonMap{{u"ShopId"_s, u"900201"_s}, {u"PN"_s, 1}});
    ASSERT_EQ(items.size(), 5);
    QSet<qint64> modes;
    for (const JsonMap& i : items) {
        // The mode is reduced to zero or non-zero before it goes into the set, so two entries mean
        // that both sorts occur, whatever the non-zero value is.
        modes << (J::integer(i.value(u"GOODSMODE"_s)) != 0);
        EXPECT_TRUE(J::str(i.value(u"DATESTR"_s)).contains(u"至"_s));
    }
    EXPECT_EQ(modes.size(), 2) << "goods and services";
    const int total = int(bookings(0).size() + bookings(1).size() + bookings(2).size());
    EXPECT_EQ(total, 12);
    // The total alone would still be 12 with one state empty, so the states are also checked one
    // by one.
    for (int status : {0, 1, 2})
        EXPECT_FALSE(bookings(status).isEmpty()) << status;
    EXPECT_EQ(ids(bookings(0, u"S0001"_s)), QStringList{u"BO0001"_s}) << "a card number finds its booking";
}

TEST_F(DemoBookingsTest, ABookingMadeShowsInTheManagerAndInItsEmployeesHours)
{
    const QDateTime at(QDate::currentDate().addDays(3), QTime(11, 20));
    // Reads the HH11 field of employee 9002E02 at the booking's time. It gives -1 when the
    // employee is not listed, which keeps that apart from 0, an hour with nothing booked.
    auto hours = [&] {
        const QList<JsonMap> emps =
            rows(u"210020408"_s, JsonMap{{u"Servicetime"_s, at.toMSecsSinceEpoch()}, {u"PN"_s, 1}});
        EXPECT_EQ(emps.size(), 6);
        for (const JsonMap& e : emps)
            if (J::str(e.value(u"ID"_s)) == u"9002E02"_s)
                return J::integer(e.value(u"HH11"_s));
        return qint64(-1);
    };
    // The slot has to be empty beforehand, or the 140 below could not be put down to this booking.
    EXPECT_EQ(hours(), 0);
    awaitTask(Api::call(u"210020406"_s,
                        JsonMap{{u"BillId"_s, u"BK0003"_s},
                                {u"ShopId"_s, u"900201"_s},
                                {u"VipId"_s, u"9002V002"_s},
                                {u"Remark"_s, u""_s},
                                {u"Name"_s, u"刘秀英"_s},
                                {u"PhoneNo"_s, u"13990020002"_s},
                                {u"Qty"_s, 1},
                                {u"Serviceempid"_s, u"9002E02"_s},
                                {u"Servicetime"_s, at.toMSecsSinceEpoch()}}));
    // 11:20 plus 120 minutes ends at 13:20, which is 140 minutes after 11:00. The field of the
    // starting hour carries the whole span, not just the 40 minutes that fall inside that hour.
    EXPECT_EQ(hours(), 140) << "the perm's two hours from 11:20, counted from 11:00";
    const QList<JsonMap> pending = bookings(0, u"刘秀英"_s);
    QString id;
    // The name filter may find other bookings of the same customer, so the start time picks the
    // new one. The request sent ids only for the employee, the member and the item; the names and
    // the card number checked here were looked up by the server.
    for (const JsonMap& b : pending)
        if (J::integer(b.value(u"SERVICETIME"_s)) == at.toMSecsSinceEpoch()) {
            id = J::str(b.value(u"ID"_s));
            EXPECT_EQ(J::str(b.value(u"EMPNAME"_s)), u"王磊"_s);
            EXPECT_EQ(J::str(b.value(u"VIPCODE"_s)), u"S0002"_s);
            EXPECT_EQ(J::str(b.value(u"GOODSNAME"_s)), u"烫发"_s);
        }
    // Without a match the loop above checks nothing, so an empty id has to stop the test here.
    ASSERT_FALSE(id.isEmpty());
    const QList<JsonMap> day = rows(
        u"210020409"_s, JsonMap{{u"PN"_s, 1}, {u"ServiceTime"_s, at.toMSecsSinceEpoch()}, {u"EmpID"_s, u"9002E02"_s}});
    EXPECT_TRUE(ids(day).contains(id));

    // Status 2 cancels: the booking leaves the pending list and appears in the cancelled one under
    // the same id.
    awaitTask(Api::call(u"210020402"_s, JsonMap{{u"ID"_s, id}, {u"Status"_s, u"2"_s}}));
    EXPECT_FALSE(ids(bookings(0)).contains(id));
    EXPECT_TRUE(ids(bookings(2)).contains(id));
    EXPECT_EQ(hours(), 0) << "a cancelled booking frees its hours";
    // A cancelled booking is closed, so a later change to status 1 is refused with a message.
    EXPECT_EQ(apiError(Api::call(u"210020402"_s, JsonMap{{u"ID"_s, id}, {u"Status"_s, u"1"_s}})), u"该预约已处理"_s);
}

TEST_F(DemoBookingsTest, ItemsArePublishedChangedAndDeleted)
{
    // Asks the server again on each call, so it shows the effect of the call just before it.
    auto list = [] { return rows(u"210020405_v1"_s, JsonMap{{u"ShopId"_s, u"900201"_s}, {u"PN"_s, 1}}); };
    const qint64 begin = QDateTime::currentDateTime().toMSecsSinceEpoch();
    // The item runs for one day from now: 86'400'000 milliseconds are 24 hours.
    JsonMap publish{{u"GoodsID"_s, u"9002S008"_s},
                    {u"Remark"_s, u"放松"_s},
                    {u"ServiceQty"_s, 0},
                    {u"Price"_s, 66.6},
                    {u"LimitQty"_s, 0},
                    {u"BeginTime"_s, begin},
                    {u"EndTime"_s, begin + 86'400'000},
                    {u"ShopId"_s, u"900201"_s}};
    awaitTask(Api::call(u"210020400"_s, publish));
    const QList<JsonMap> after = list();
    // Five items come with the demo and the new one makes six. It is expected at the head of the
    // list, which is why first() is used from here on.
    ASSERT_EQ(after.size(), 6);
    EXPECT_EQ(J::str(after.first().value(u"GOODSNAME"_s)), u"头部按摩"_s);
    EXPECT_EQ(apiError(Api::call(u"210020400"_s, publish)), u"该商品已发布为预约项目"_s);
    const QString billId = J::str(after.first().value(u"BILLID"_s));
    // The change reuses the published values, drops the shop, and names the item by its BillID.
    // The price goes from 66.6 to 70 and the rest stays as it was.
    JsonMap change = publish.shallowCopy();
    change.remove(u"ShopId"_s);
    change.insert(u"Price"_s, 70);
    change.insert(u"BillID"_s, billId);
    awaitTask(Api::call(u"210020403"_s, change));
    EXPECT_EQ(J::dbl(list().first().value(u"PRICE"_s)), 70);
    awaitTask(Api::call(u"210020404"_s, JsonMap{{u"ID"_s, billId}}));
    // Six less the deleted one gives five, which also shows that the refused second publishing
    // added no item.
    EXPECT_EQ(list().size(), 5);
}

namespace {

// One booking of the demo's service items and the hours its employee's grid marks, on its day
// and on the day after.
struct CoveredCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    const char* billId; // 洗剪吹 45, 女士造型 60, 烫发 120, 头皮护理 50 minutes
    QTime start;
    QList<int> hours;
    QList<int> nextDayHours;
};
// GoogleTest finds this through the namespace of CoveredCase and prints the name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const CoveredCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the sign-in and rows() from the bookings fixture. That base is already a test class, so
// just the parameter interface is added.
class DemoBookedHoursTest : public DemoBookingsTest, public ::testing::WithParamInterface<CoveredCase>
{
protected:
    // Returns the hours marked for employee 9002E04 on one day, in rising order. An idle day gives
    // an empty list and a missing employee gives -1, which matches none of the expected lists.
    static QList<int> marked(const QDate& day)
    {
        const QList<JsonMap> emps =
            rows(u"210020408"_s,
                 JsonMap{{u"Servicetime"_s, QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch()}, {u"PN"_s, 1}});
        for (const JsonMap& e : emps) {
            if (J::str(e.value(u"ID"_s)) != u"9002E04"_s)
                continue;
            // The app's own hour logic turns the row into 24 flags, so the server's figures and
            // their reading on the page are tested together.
            const std::array<bool, 24> busy = ServiceLogic::hourOccupancy(ServiceEmployeeModel(e));
            QList<int> out;
            for (int h = 0; h < 24; ++h)
                if (busy[size_t(h)])
                    out << h;
            return out;
        }
        return {-1};
    }
};

} // namespace

TEST_P(DemoBookedHoursTest, TheGridMarksEveryHourTheBookingCovers)
{
    const CoveredCase& c = GetParam();
    // The expected lists are complete, so the employee must have no other booking on this day or
    // the next.
    const QDate day = QDate::currentDate().addDays(20);
    awaitTask(Api::call(u"210020406"_s,
                        JsonMap{{u"BillId"_s, QString::fromLatin1(c.billId)},
                                {u"ShopId"_s, u"900201"_s},
                                {u"VipId"_s, u""_s},
                                {u"Remark"_s, u""_s},
                                {u"Name"_s, u"林女士"_s},
                                {u"PhoneNo"_s, u""_s},
                                {u"Qty"_s, 1},
                                {u"Serviceempid"_s, u"9002E04"_s},
                                {u"Servicetime"_s, QDateTime(day, c.start).toMSecsSinceEpoch()}}));
    EXPECT_EQ(marked(day), c.hours);
    EXPECT_EQ(marked(day.addDays(1)), c.nextDayHours);
}

// An hour is marked when the booking covers part of it, and the end itself does not count. 14:30
// plus 120 minutes ends at 16:30 and marks 14, 15 and 16; 14:00 plus 60 ends at 15:00 and leaves
// 15 free; 9:15 plus 45 ends at 10:00 and marks just 9; 10:20 plus 50 ends at 11:10 and marks 10
// and 11. 23:30 plus 120 ends at 1:30, so 23 is marked on the first day and 0 and 1 on the next.
INSTANTIATE_TEST_SUITE_P(
    Bookings, DemoBookedHoursTest,
    ::testing::Values(CoveredCase{"HalfPastForTwoHours", "BK0003", QTime(14, 30), {14, 15, 16}, {}},
                      CoveredCase{"EndsOnTheHour", "BK0002", QTime(14, 0), {14}, {}},
                      CoveredCase{"QuarterPastEndsOnTheHour", "BK0001", QTime(9, 15), {9}, {}},
                      CoveredCase{"SpillsIntoTheNextHour", "BK0004", QTime(10, 20), {10, 11}, {}},
                      CoveredCase{"RunsPastMidnight", "BK0003", QTime(23, 30), {23}, {0, 1}}),
    [](const ::testing::TestParamInfo<CoveredCase>& info) { return std::string(info.param.name); });

// The booking picker's staff are the employee archive's: one added there can be booked, one removed
// is gone.
TEST_F(DemoBookingsTest, TheStaffToBookAreTheEmployeeArchives)
{
    const qint64 day = QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch();
    const auto staff = [&] {
        QStringList names;
        for (const JsonMap& e : rows(u"210020408"_s, JsonMap{{u"Servicetime"_s, day}, {u"PN"_s, 1}}))
            names << J::str(e.value(u"NAME"_s));
        return names;
    };
    const auto archive = [] {
        QStringList names;
        for (const JsonMap& e :
             PageData::from(awaitTask(Api::call(SettingsRequests::kEmployeesCode, JsonMap{{u"PN"_s, 1}}))).DataArr())
            names << J::str(e.value(u"NAME"_s));
        return names;
    };
    // Comparing the two string lists covers the order of the names as well as the names
    // themselves.
    EXPECT_EQ(staff(), archive());
    const QString added =
        J::str(J::map(awaitTask(Api::call(SettingsRequests::kSaveEmployeeCode,
                                          JsonMap{{u"Code"_s, u"E09"_s}, {u"Name"_s, u"新来的发型师"_s}})))
                   .value(u"OutId"_s));
    ASSERT_FALSE(added.isEmpty());
    EXPECT_TRUE(staff().contains(u"新来的发型师"_s));
    // The booked-hours tests book this same employee, so the removal must not carry over to them.
    awaitTask(Api::call(SettingsRequests::kDeleteEmployeeCode, JsonMap{{u"ID"_s, u"9002E04"_s}}));
    EXPECT_FALSE(staff().contains(u"陈晨"_s));
    // The lists still agree after one addition and one removal, so both changes reached the
    // booking picker in the archive's order.
    EXPECT_EQ(staff(), archive());
}
