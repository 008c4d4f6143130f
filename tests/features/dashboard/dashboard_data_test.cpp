// The overview request, its strict reader and the permission filter.
#include "dashboard_answers.h"
#include "features/dashboard/dashboard_data.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace dashboard_answers;

namespace {

// Builds a local-time moment on the full hour. The hour exists so that cases can show that a
// request works on calendar days: begin at 09:00 and end at 18:00 still go out as plain dates.
QDateTime day(int y, int m, int d, int hour = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0));
}

// Runs f and hands back the message of a DashboardFormatError, or a null QString when nothing was
// thrown. QString compares null and empty as equal, so a table row with an empty error text means
// "must be accepted". Another exception type is not caught here and fails the test by itself.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DashboardFormatError& e) {
        return e.message();
    }
    return QString();
}

// Taken from the production key list, so the tests share its order. It is filled during static
// initialisation, which means sectionKeys() has to work before main runs.
const QStringList kAll = DashboardData::sectionKeys();

JsonMap requestOfJanuary()
{
    // 1 to 31 January counts both ends and so makes 31 days, the longest range a request may have.
    // The 23:00 on the last day does not push it over the limit.
    return DashboardDataRepository::params(u"12"_s, day(2024, 1, 1), day(2024, 1, 31, 23), kAll);
}

// The answer read and checked against a request for every section of shop 12 in January 2024.
DashboardData readAndCheck(const JsonMap& answer)
{
    // Two stages with different knowledge: fromResponse judges the answer by itself, checkEcho
    // then compares it with the request. A fault found by the first hides whatever the second
    // would say, which is why version 1 passes the reader and is refused only at the echo.
    const DashboardData data = DashboardData::fromResponse(answer);
    DashboardDataRepository::checkEcho(data, requestOfJanuary());
    return data;
}

// A row is either accepted, with an empty error and the parameters expected, or refused, with the
// error text and no parameters.
struct RequestCase
{
    const char* name;
    QString shop;
    QDateTime begin, end;
    QStringList sections;
    QString error;
    QStringList params; // "key=value" in the order sent
};

class OverviewRequest : public ::testing::TestWithParam<RequestCase>
{};

} // namespace

TEST_P(OverviewRequest, ChecksTheRequestAndSendsItsParametersInTheServersOrder)
{
    const RequestCase& c = GetParam();
    // Declared outside the lambda so it can be read after a refusal. When params() throws, the
    // assignment does not happen and the map stays empty, which matches the empty list of a
    // refused row.
    JsonMap sent;
    const QString error = errorOf([&] { sent = DashboardDataRepository::params(c.shop, c.begin, c.end, c.sections); });
    EXPECT_EQ(error, c.error);
    QStringList params;
    // Walks the map in its own order, so the comparison fixes the sequence ShopID, BeginDate,
    // EndDate, Sections as well as the values.
    for (const auto& [key, value] : sent)
        params << key + u'=' + value.stringValue();
    EXPECT_EQ(params, c.params);
}

// The first row asks for payments before sale and expects "sale,payments": the order of the caller
// is replaced by directory order. 1 January to 1 February counts as 31 + 1 = 32 days and is
// refused. The range ending in the year 10000 is far longer than 31 days too, yet the year is what
// gets reported, so that check comes before the one for length.
INSTANTIATE_TEST_SUITE_P(
    Table, OverviewRequest,
    ::testing::Values(
        RequestCase{"TwoSectionsInDirectoryOrder",
                    u"12"_s,
                    day(2024, 1, 1, 9),
                    day(2024, 1, 31, 18),
                    {u"payments"_s, u"sale"_s},
                    {},
                    {u"ShopID=12"_s, u"BeginDate=2024-01-01"_s, u"EndDate=2024-01-31"_s, u"Sections=sale,payments"_s}},
        RequestCase{"ThirtyTwoDays",
                    u"12"_s,
                    day(2024, 1, 1),
                    day(2024, 2, 1),
                    {u"sale"_s},
                    u"Request date range must contain no more than 31 days."_s,
                    {}},
        RequestCase{"EndBeforeBegin",
                    u"12"_s,
                    day(2024, 1, 2),
                    day(2024, 1, 1, 23),
                    {u"sale"_s},
                    u"Request EndDate must not be before BeginDate."_s,
                    {}},
        RequestCase{
            "BlankShop", u"  "_s, day(2024, 1, 1), day(2024, 1, 1), {u"sale"_s}, u"ShopID must not be empty."_s, {}},
        RequestCase{"NoSections", u"12"_s, day(2024, 1, 1), day(2024, 1, 1), {}, u"Sections must not be empty."_s, {}},
        RequestCase{"ASectionOfAnotherGroup",
                    u"12"_s,
                    day(2024, 1, 1),
                    day(2024, 1, 1),
                    {u"sale"_s, u"summary"_s},
                    u"Unknown dashboard section: summary."_s,
                    {}},
        RequestCase{"AFiveDigitYear",
                    u"12"_s,
                    day(2024, 1, 1),
                    day(10000, 1, 1),
                    {u"sale"_s},
                    u"Request dates must use a four-digit year."_s,
                    {}},
        // The shop goes out exactly as given; only a blank one is refused.
        RequestCase{"TheShopUntrimmed",
                    u" 12"_s,
                    day(2024, 1, 1),
                    day(2024, 1, 1),
                    {u"sale"_s},
                    {},
                    {u"ShopID= 12"_s, u"BeginDate=2024-01-01"_s, u"EndDate=2024-01-01"_s, u"Sections=sale"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The change function receives the whole fixture and returns the answer to be read, so a row
// states nothing but its deviation from a good answer.
struct AnswerCase
{
    const char* name;
    std::function<JsonMap(const JsonMap&)> change;
    QString error;
    // Empty by default, for rows where being accepted is the whole expectation. Calling an empty
    // std::function throws, hence the test for it before the call.
    std::function<void(const DashboardData&)> check = {};
};

class OverviewAnswer : public ::testing::TestWithParam<AnswerCase>
{};

std::function<JsonMap(const JsonMap&)> set(const QString& path, const Json& value)
{
    // Captures path and value by copy: the function is stored in the test table and runs long
    // after the arguments of set() are gone.
    return [=](const JsonMap& a) { return with(a, path, value); };
}

// Rows keep the order given and carry the same two amounts, so a refusal can come from nothing but
// the dates.
JsonList trendOf(std::initializer_list<const char*> dates)
{
    JsonList list;
    for (const char* d : dates)
        list.append(JsonMap{{u"Date"_s, QString::fromLatin1(d)}, {u"SaleMoney"_s, 1}, {u"AddMoney"_s, 2}});
    return list;
}

} // namespace

TEST_P(OverviewAnswer, ReadsOrRefusesWithThePathOfTheFirstDeviation)
{
    const AnswerCase& c = GetParam();
    const JsonMap answer = c.change(fixture(u"overview.json"_s));
    // Optional because a refused answer leaves no data. readAndCheck runs before emplace is
    // entered, so an exception from it leaves this empty and the row's check is skipped.
    std::optional<DashboardData> data;
    const QString error = errorOf([&] { data.emplace(readAndCheck(answer)); });
    EXPECT_EQ(error, c.error);
    if (data && c.check)
        c.check(*data);
}

// Indexes in the messages count from 0, so Trend[1] is the second row. Several rows break two
// rules at once to fix which is reported: 2023-12-31 after 2024-01-02 is both out of range and out
// of order, and the range wins; 2023-02-29 lies outside January 2024 as well, and the calendar
// wins. Whole numbers may arrive as 3.0 or as the text "2", while 2.5 and 3.5 are refused instead
// of being rounded.
INSTANTIATE_TEST_SUITE_P(
    Table, OverviewAnswer,
    ::testing::Values(
        AnswerCase{"TheFixtureReadsWhole",
                   [](const JsonMap& a) { return a; },
                   {},
                   [](const DashboardData& d) {
                       EXPECT_EQ(d.allowedSections(), kAll);
                       EXPECT_EQ(d.summary().saleMoney, 1234.5);
                       EXPECT_EQ(d.summary().regCount, 3);
                       // ASSERT leaves this lambda at once, so at(2) below is not reached on a
                       // shorter list.
                       ASSERT_EQ(d.trend().size(), 3);
                       EXPECT_EQ(d.trend().at(2).date, QDate(2024, 1, 5));
                       ASSERT_EQ(d.payments().size(), 3);
                       // A payment name of one blank is kept as it came, and the negative amount
                       // on the same row is legal: neither is cleaned up or refused.
                       EXPECT_EQ(d.payments().at(2).name, u" "_s);
                       EXPECT_EQ(d.payments().at(2).money, -12);
                       // The timestamp stays text with its own offset; it is checked but not
                       // converted to local time.
                       EXPECT_EQ(d.generatedAt(), u"2024-01-31T18:00:00+08:00"_s);
                   }},
        AnswerCase{"VersionOneIsReadButRefusedForASectionedRequest", set(u"Result.SchemaVersion"_s, 1),
                   u"Dashboard responses with Sections must use SchemaVersion 2."_s},
        AnswerCase{"VersionAsText", set(u"Result.SchemaVersion"_s, u"2"_s), {}},
        AnswerCase{"VersionAsFraction", set(u"Result.SchemaVersion"_s, 2.5),
                   u"Result.SchemaVersion must be an integer greater than or equal to 0."_s},
        AnswerCase{"VersionThree", set(u"Result.SchemaVersion"_s, 3), u"Unsupported dashboard schema version: 3."_s},
        AnswerCase{"RegCountWholeReal",
                   set(u"Result.Summary.RegCount"_s, 3.0),
                   {},
                   [](const DashboardData& d) { EXPECT_EQ(d.summary().regCount, 3); }},
        AnswerCase{"RegCountFraction", set(u"Result.Summary.RegCount"_s, 3.5),
                   u"Result.Summary.RegCount must be an integer greater than or equal to 0."_s},
        AnswerCase{"RegCountNegative", set(u"Result.Summary.RegCount"_s, -1),
                   u"Result.Summary.RegCount must be an integer greater than or equal to 0."_s},
        AnswerCase{"SaleMoneyAsText",
                   set(u"Result.Summary.SaleMoney"_s, u" 12.50 "_s),
                   {},
                   [](const DashboardData& d) { EXPECT_EQ(d.summary().saleMoney, 12.5); }},
        AnswerCase{"SaleMoneyNotANumber", set(u"Result.Summary.SaleMoney"_s, u"abc"_s),
                   u"Result.Summary.SaleMoney must be a finite number."_s},
        AnswerCase{"SaleMoneyBeyondADouble", set(u"Result.Summary.SaleMoney"_s, u"1e999"_s),
                   u"Result.Summary.SaleMoney must be a finite number."_s},
        AnswerCase{"SaleMoneyTrue", set(u"Result.Summary.SaleMoney"_s, true),
                   u"Result.Summary.SaleMoney must be a finite number."_s},
        AnswerCase{"SectionsOutOfOrder", set(u"Result.AllowedSections"_s, JsonList{u"recharge"_s, u"sale"_s}),
                   u"Result.AllowedSections must follow directory order."_s},
        AnswerCase{"SectionTwice", set(u"Result.AllowedSections"_s, JsonList{u"sale"_s, u"sale"_s}),
                   u"Result.AllowedSections contains duplicate section: sale."_s},
        AnswerCase{"SectionOfAnotherGroup", set(u"Result.AllowedSections"_s, JsonList{u"summary"_s}),
                   u"Result.AllowedSections[0] is not a known section."_s},
        AnswerCase{"NoSections", set(u"Result.AllowedSections"_s, JsonList{}),
                   u"Result.AllowedSections must not be empty."_s},
        AnswerCase{"TrendDescending", set(u"Result.Trend"_s, trendOf({"2024-01-02", "2024-01-01"})),
                   u"Result.Trend[1].Date must be unique and in ascending order."_s},
        AnswerCase{"TrendDateTwice", set(u"Result.Trend"_s, trendOf({"2024-01-02", "2024-01-02"})),
                   u"Duplicate dashboard trend date: 2024-01-02."_s},
        AnswerCase{"TrendOutsideTheRangeBeforeItsOrder", set(u"Result.Trend"_s, trendOf({"2024-01-02", "2023-12-31"})),
                   u"Result.Trend[1].Date must be within the requested date range."_s},
        AnswerCase{"TrendDateOfNoCalendar", set(u"Result.Trend[0].Date"_s, u"2023-02-29"_s),
                   u"Result.Trend[0].Date is not a valid calendar date."_s},
        AnswerCase{"TrendDateWithSlashes", set(u"Result.Trend[2].Date"_s, u"2024/01/05"_s),
                   u"Result.Trend[2].Date must use YYYY-MM-DD format."_s},
        AnswerCase{"TrendNotAListIsNoTrend",
                   set(u"Result.Trend"_s, u"none"_s),
                   {},
                   [](const DashboardData& d) { EXPECT_TRUE(d.trend().isEmpty()); }},
        AnswerCase{"ShopWithALeadingBlank", set(u"Result.ShopID"_s, u" 12"_s),
                   u"Dashboard response does not match the requested shop and dates."_s},
        AnswerCase{"ADayLess", set(u"Result.EndDate"_s, u"2024-01-30"_s),
                   u"Dashboard response does not match the requested shop and dates."_s},
        AnswerCase{"OnlyTrendAndPaymentsNeedNoSummary",
                   [](const JsonMap& a) {
                       // The sections are narrowed first and the summary taken out second. With
                       // just the two trends and the payments granted, an answer without a Summary
                       // object is complete.
                       return without(with(a, u"Result.AllowedSections"_s,
                                           JsonList{u"salesTrend"_s, u"rechargeTrend"_s, u"payments"_s}),
                                      u"Result.Summary"_s);
                   },
                   {},
                   [](const DashboardData& d) {
                       EXPECT_FALSE(d.summary().saleMoney);
                       EXPECT_EQ(d.trend().size(), 3);
                   }},
        AnswerCase{"NoZone", set(u"Result.GeneratedAt"_s, u"2024-01-01T10:00:00"_s),
                   u"Result.GeneratedAt must be an ISO timestamp with a time zone."_s},
        AnswerCase{"NoSuchDay", set(u"Result.GeneratedAt"_s, u"2024-02-30T10:00:00+08:00"_s),
                   u"Result.GeneratedAt is not a valid calendar date."_s},
        AnswerCase{"NoTime", set(u"Result.GeneratedAt"_s, u"2024-01-01Tnoon+08:00"_s),
                   u"Result.GeneratedAt is not a valid timestamp."_s},
        AnswerCase{"ResultNotAnObject", set(u"Result"_s, JsonList{}), u"Result must be an object."_s},
        AnswerCase{"PaymentNameMissing",
                   [](const JsonMap& a) { return without(a, u"Result.PaymentMethods[1].Name"_s); },
                   u"Result.PaymentMethods[1].Name must be a string."_s}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 1 holds every section and its trend is put in order, where version 2 refuses disorder.
TEST(OverviewAnswerVersionOne, HoldsEverySectionAndSortsItsTrend)
{
    JsonMap answer = with(fixture(u"overview.json"_s), u"Result.SchemaVersion"_s, 1);
    // Names a single section on purpose. The expectation below is the full list, so a version 1
    // answer is shown to ignore this field.
    answer = with(answer, u"Result.AllowedSections"_s, JsonList{u"sale"_s});
    answer = with(answer, u"Result.Trend"_s, trendOf({"2024-01-09", "2024-01-03"}));
    // Reads without checkEcho, which would refuse version 1 for a request that names sections. The
    // trend goes in as 9 then 3 January and must come out with the 3rd first.
    const DashboardData data = DashboardData::fromResponse(answer);
    EXPECT_EQ(data.schemaVersion(), 1);
    EXPECT_EQ(data.allowedSections(), kAll);
    ASSERT_EQ(data.trend().size(), 2);
    EXPECT_EQ(data.trend().at(0).date, QDate(2024, 1, 3));
}

// The server may grant fewer sections than asked, never more.
TEST(OverviewAnswerEcho, FewerSectionsPassMorePassNot)
{
    // The request covers sale and payments. The grant of sale alone is a subset and passes; sale
    // with recharge has the same number of sections but one that was not asked for, so membership
    // decides and not the count.
    const JsonMap request =
        DashboardDataRepository::params(u"12"_s, day(2024, 1, 1), day(2024, 1, 31), {u"payments"_s, u"sale"_s});
    const JsonMap base = fixture(u"overview.json"_s);
    const DashboardData fewer =
        DashboardData::fromResponse(with(base, u"Result.AllowedSections"_s, JsonList{u"sale"_s}));
    EXPECT_EQ(errorOf([&] { DashboardDataRepository::checkEcho(fewer, request); }), QString());
    const DashboardData more =
        DashboardData::fromResponse(with(base, u"Result.AllowedSections"_s, JsonList{u"sale"_s, u"recharge"_s}));
    EXPECT_EQ(errorOf([&] { DashboardDataRepository::checkEcho(more, request); }),
              u"Dashboard response includes sections that were not requested."_s);
}

// A figure of a withdrawn section never survives the filter; trend dates always do.
TEST(OverviewRestrict, KeepsOnlyTheAllowedFigures)
{
    const DashboardData data = DashboardData::fromResponse(fixture(u"overview.json"_s));
    // Asked in the wrong order and with a key that does not exist: the result follows directory
    // order and the unknown key drops out. The source object is used again below, so the filter
    // has to return a new value and leave the old one as it was.
    const DashboardData kept = data.restrictToAllowedSections({u"payments"_s, u"registration"_s, u"unknown"_s});
    EXPECT_EQ(kept.allowedSections(), (QStringList{u"registration"_s, u"payments"_s}));
    EXPECT_FALSE(kept.summary().saleMoney);
    EXPECT_FALSE(kept.summary().saleVipMoney);
    EXPECT_EQ(kept.summary().regCount, 3);
    // The three rows stay although both of their amounts are gone, so the number of days does not
    // change with the permissions.
    ASSERT_EQ(kept.trend().size(), 3);
    EXPECT_FALSE(kept.trend().at(0).saleMoney);
    EXPECT_FALSE(kept.trend().at(0).addMoney);
    EXPECT_EQ(kept.payments().size(), 3);
    // An empty list means nothing is allowed, not "no filter". Shop, timestamp and trend dates
    // remain because they belong to no section.
    const DashboardData none = data.restrictToAllowedSections({});
    EXPECT_TRUE(none.allowedSections().isEmpty());
    EXPECT_TRUE(none.payments().isEmpty());
    EXPECT_EQ(none.trend().size(), 3);
    EXPECT_EQ(none.shopId(), u"12"_s);
    EXPECT_EQ(none.generatedAt(), data.generatedAt());
}
