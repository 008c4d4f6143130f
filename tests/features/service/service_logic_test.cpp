/*
 * Checks the calculations behind the booking pages and the picture addresses of a goods item,
 * without a window or a server. Most tests run a table of cases through one function, with the
 * case named in the trace so that a failure tells which row broke. Models are built from JSON maps
 * that hold only the keys the function under test needs. Times are made from local dates and
 * passed as milliseconds since the epoch, the form in which the records carry them.
 */
#include "features/marketing/widgets/marketing_a_logic.h"
#include "features/service/widgets/service_logic.h"

#include "core/platform/server_image.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The value passes through a float before it is formatted. Near 100000 floats lie 1/128 apart, so
// 99999.99 becomes 99999.9921875 and still shows as 99999.99; 12.345 becomes slightly more than
// itself and rounds up to 12.35.
TEST(ServiceLogic, PricesShowThroughSinglePrecisionWithTwoDecimals)
{
    const struct
    {
        double value;
        const char* shown;
    } cases[] = {{19.9, "19.90"}, {0, "0.00"}, {0.5, "0.50"}, {12.345, "12.35"}, {99999.99, "99999.99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ServiceLogic::floatFixed(c.value), QString::fromLatin1(c.shown));
    }
}

TEST(ServiceLogic, TheTotalIsThePriceShownTimesTheQuantityToTheCent)
{
    const struct
    {
        const char* quantity;
        const char* price;
        const char* total;
    } cases[] = {
        {"3", "12.5", "37.50"},
        {"3", "19.9", "59.70"},
        {"999", "0", "0.00"}, // a free item totals nothing whatever the quantity
        {"", "0.00", "0.00"},
        {"", "12.5", "0.00"}, // a cleared quantity
        {"7", "abc", "0.00"},
        // A product through a single would read 99999992.00 here.
        {"1000", "99999.99", "99999990.00"},
        {"123456789", "0.01", "1234567.89"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " x " + c.price);
        EXPECT_EQ(ServiceLogic::addBookTotal(QString::fromLatin1(c.quantity), QString::fromLatin1(c.price)),
                  QString::fromLatin1(c.total));
    }
}

// A booking's minutes are rounded up to whole hours from the hour of its key: 61 minutes at 09
// take two hours, 150 take three. Hours past 23 are cut off, so 180 minutes at 22 mark 22 and 23
// only. Marks are only added, which is why a zero at 09 leaves the spill from 08 standing.
TEST(ServiceLogic, BookedMinutesMarkTheirHourAndTheHoursTheyFill)
{
    const struct
    {
        const char* name;
        JsonMap hours;
        QList<int> busy;
    } cases[] = {
        {"no hour keys: a free day", {}, {}},
        {"half a minute reads as none", {{u"HH10"_s, 0.5}}, {}},
        {"one minute marks its hour", {{u"HH10"_s, 1}}, {10}},
        {"a full hour stays in it", {{u"HH09"_s, 60}}, {9}},
        {"a minute more spills over", {{u"HH09"_s, 61}}, {9, 10}},
        {"150 minutes take three hours", {{u"HH09"_s, 150}}, {9, 10, 11}},
        {"never past the day's last hour", {{u"HH22"_s, 180}}, {22, 23}},
        {"the last hour alone", {{u"HH23"_s, 120}}, {23}},
        {"null, negative and text mark nothing", {{u"HH01"_s, Json()}, {u"HH02"_s, -30}, {u"HH03"_s, u"abc"_s}}, {}},
        {"a later zero never clears an earlier mark", {{u"HH08"_s, 120}, {u"HH09"_s, 0}}, {8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<bool, 24> busy = ServiceLogic::hourOccupancy(ServiceEmployeeModel(c.hours));
        // Collecting the marked hours into a list makes a failure print the hours themselves
        // instead of 24 flags.
        QList<int> marked;
        for (int h = 0; h < 24; ++h)
            if (busy[size_t(h)])
                marked << h;
        EXPECT_EQ(marked, c.busy);
    }
}

// A booking holds its start but not its end: 14:30 with 120 minutes runs to 16:30, so a start at
// 16:29 clashes and one at 16:30 does not. A length of 0 is treated as one minute, on either side,
// so that it still holds its place.
TEST(ServiceLogic, ANewBookingThatSharesAMinuteWithAnEmployeesBookingClashes)
{
    const QDate day(2025, 4, 5);
    // The ID is made from the start, 14:30 giving BO1430, so each row can name the booking it
    // expects to hit. dayOffset moves the booking to a neighbouring day for the cases around
    // midnight.
    auto booking = [&](QTime start, qint64 minutes, const QString& status = u"预约中"_s, int dayOffset = 0) {
        return BookManagerModel(
            JsonMap{{u"ID"_s, u"BO"_s + start.toString(u"HHmm"_s)},
                    {u"SERVICETIME"_s, QDateTime(day.addDays(dayOffset), start).toMSecsSinceEpoch()},
                    {u"SERVICEMINUTE"_s, minutes},
                    {u"STATUSNAME"_s, status}});
    };
    // The common opponent of most rows: it takes 14:30 up to, but not including, 16:30.
    const BookManagerModel perm = booking(QTime(14, 30), 120);
    const struct
    {
        const char* name;
        QList<BookManagerModel> booked;
        QTime start;
        qint64 minutes;
        QString clash; // the ID of the booking it runs into, "" for none
    } cases[] = {
        {"starts inside a two-hour booking", {perm}, QTime(14, 45), 60, u"BO1430"_s},
        {"starts in its last minute", {perm}, QTime(16, 29), 60, u"BO1430"_s},
        {"starts at its end", {perm}, QTime(16, 30), 60, u""_s},
        {"starts before and runs into it", {perm}, QTime(14, 0), 60, u"BO1430"_s},
        {"ends as it starts", {perm}, QTime(13, 30), 60, u""_s},
        {"ends a minute into it", {perm}, QTime(13, 31), 60, u"BO1430"_s},
        {"covers it whole", {perm}, QTime(13, 0), 240, u"BO1430"_s},
        {"a booking without a length holds its minute", {booking(QTime(10, 0), 0)}, QTime(9, 30), 60, u"BO1000"_s},
        {"a new booking without a length holds its minute", {perm}, QTime(14, 30), 0, u"BO1430"_s},
        {"a cancelled booking holds no time", {booking(QTime(14, 30), 120, u"已取消"_s)}, QTime(14, 45), 60, u""_s},
        {"an arrived one still does", {booking(QTime(14, 30), 120, u"已到店"_s)}, QTime(15, 0), 30, u"BO1430"_s},
        {"the day before's, past midnight",
         {booking(QTime(23, 30), 120, u"预约中"_s, -1)},
         QTime(0, 30),
         60,
         u"BO2330"_s},
        {"the day before's, ended by midnight", {booking(QTime(22, 0), 120, u"预约中"_s, -1)}, QTime(0, 0), 60, u""_s},
        {"the one it runs into among several",
         {booking(QTime(9, 0), 45), booking(QTime(10, 0), 60)},
         QTime(9, 50),
         30,
         u"BO1000"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BookManagerModel> hit =
            ServiceLogic::overlappingBooking(c.booked, QDateTime(day, c.start), c.minutes);
        // No hit is flattened to an empty text, which matches the empty clash of the rows that
        // expect none.
        EXPECT_EQ(hit ? hit->ID() : QString(), c.clash);
    }
    // A new booking late in the evening runs into the next morning's.
    const std::optional<BookManagerModel> next = ServiceLogic::overlappingBooking(
        {booking(QTime(0, 15), 30, u"预约中"_s, 1)}, QDateTime(day, QTime(23, 45)), 60);
    // 23:45 plus 60 minutes reaches 00:45 on the next day and so crosses the 00:15 booking.
    // Comparing times of day without their dates would miss it.
    EXPECT_EQ(next ? next->ID() : QString(), u"BO0015"_s);
}

// The length comes from a booking with the same GOODSID, passing over those with 0 minutes: for G2
// the 0 is skipped and 90 is taken. With nothing usable it is 60. An empty ID matches nothing,
// even a booking whose own ID is empty, so the 45 there is not used.
TEST(ServiceLogic, ANewBookingLastsAsTheServersBookingsOfTheSameServiceElseAnHour)
{
    auto booking = [](const QString& goods, qint64 minutes) {
        return BookManagerModel(JsonMap{{u"GOODSID"_s, goods}, {u"SERVICEMINUTE"_s, minutes}});
    };
    const struct
    {
        const char* name;
        QList<BookManagerModel> booked;
        QString goodsId;
        qint64 minutes;
    } cases[] = {
        {"the same service's length", {booking(u"G1"_s, 45), booking(u"G2"_s, 120)}, u"G2"_s, 120},
        {"no booking of that service", {booking(u"G1"_s, 45)}, u"G3"_s, 60},
        {"a booking of it without a length", {booking(u"G2"_s, 0), booking(u"G2"_s, 90)}, u"G2"_s, 90},
        {"an item without a service", {booking(u""_s, 45)}, u""_s, 60},
        {"nothing booked", {}, u"G1"_s, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ServiceLogic::newBookingMinutes(c.booked, c.goodsId), c.minutes);
    }
}

TEST(ServiceLogic, TheCustomerLineAndTheTimeLine)
{
    EXPECT_EQ(ServiceLogic::bookVipName(BookManagerModel(JsonMap{{u"NAME"_s, u"林女士"_s}})), u"林女士[]"_s)
        << "a walk-in booking has no card";
    EXPECT_EQ(ServiceLogic::bookVipName(BookManagerModel(JsonMap{{u"NAME"_s, u"吴敏"_s}, {u"VIPCODE"_s, u"S0001"_s}})),
              u"吴敏[S0001]"_s);
    EXPECT_EQ(ServiceLogic::bookServiceTime(Json()), u""_s);
    EXPECT_EQ(ServiceLogic::bookServiceTime(Json(u""_s)), u""_s);
    // The 59 seconds show that the text is cut to the minute and not rounded, which would give
    // 14:31.
    const QDateTime t(QDate(2025, 3, 9), QTime(14, 30, 59));
    EXPECT_EQ(ServiceLogic::bookServiceTime(Json(t.toMSecsSinceEpoch())), u"2025-03-09 14:30"_s);
}

// Where the next month lacks the day, its last day is taken: 31 January gives 28 February, or 29
// in the leap year 2024. The time of day must come through unchanged, down to the milliseconds.
TEST(ServiceLogic, APeriodRunsToTheSameTimeOneCalendarMonthLater)
{
    const QTime at(9, 41, 7, 250);
    const struct
    {
        QDate from;
        QDate to;
    } cases[] = {
        {{2025, 1, 31}, {2025, 2, 28}},  {{2024, 1, 31}, {2024, 2, 29}}, {{2025, 3, 15}, {2025, 4, 15}},
        {{2025, 12, 31}, {2026, 1, 31}}, {{2025, 5, 31}, {2025, 6, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(ServiceLogic::addMonth(QDateTime(c.from, at)), QDateTime(c.to, at));
    }
}

// The extras are numbered from 0, so a count of 2 gives the main picture, D0 and D1. A negative
// count acts like 0, and at most 5 extras are built, which keeps a huge count from filling memory
// with addresses.
TEST(MarketingA, GoodsPicturesAreTheMainOneAndTheNumberedExtrasWithinTheCatalogueLimit)
{
    auto named = [](const QStringList& names) {
        QStringList urls;
        for (const QString& n : names)
            urls << ServerImage::url(u"goodsimage"_s, n);
        return urls;
    };
    EXPECT_EQ(MarketingA::goodsImageUrls(u"57"_s, 2), named({u"57"_s, u"57D0"_s, u"57D1"_s}));
    EXPECT_EQ(MarketingA::goodsImageUrls(u"123"_s, 0), named({u"123"_s}));
    EXPECT_EQ(MarketingA::goodsImageUrls(u"123"_s, -3), named({u"123"_s}));
    EXPECT_EQ(MarketingA::goodsImageUrls(QString(), 0), named({QString()})) << "the main address stands even unnamed";
    EXPECT_EQ(MarketingA::goodsImageUrls(u"9"_s, 2'000'000'000).size(), 1 + 5) << "an untrusted count is cut";
    EXPECT_TRUE(MarketingA::goodsImageUrls(u"57"_s, 1).at(1).contains(u"/resources/goodsimage/57D0.png"_s));
}
