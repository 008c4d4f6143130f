// The member reports' request and their strict reader.
#include "dashboard_answers.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/member_report_data.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace dashboard_answers;

namespace {

using Kind = MemberReportKind;

// Half past three is later than the pinned 09:00, so day(2024, 7, 1) is a moment still to come on
// the current day. The case EndingToday passes with it, which shows that the end date is checked
// by calendar day and not by time.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(15, 30));
}

// Gives the message of a DashboardFormatError, or an empty string when the call went through, so
// one comparison serves accepted and refused cases alike. Other exceptions pass on and fail the
// test.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DashboardFormatError& e) {
        return e.message();
    }
    return QString();
}

// Today is 2024-07-01 for every request of these tests.
class MemberReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DashboardClock::setDebugNow([] { return QDateTime(QDate(2024, 7, 1), QTime(9, 0)); });
    }
    // Without this the pinned time would stay in force for later tests of the same process.
    void TearDown() override { DashboardClock::setDebugNow({}); }
};

// One call of params and its outcome: either the message it must throw or the Sections text it
// must send.
struct RequestCase
{
    // Used as the test's name, so it must be unique in the table and consist of letters, digits
    // and underscores.
    const char* name;
    Kind kind;
    QDateTime begin, end;
    qint64 page;
    QStringList sections;
    QString error;
    // Comes last and has a default so that the refused cases can leave it out. An accepted case
    // has to fill it, because it is compared with what was sent.
    QString sentSections = {};
};

class MemberReportRequest : public MemberReportTest, public ::testing::WithParamInterface<RequestCase>
{};

} // namespace

// Looks at both outcomes of params: the message for a bad request, the complete parameter map for
// a good one.
TEST_P(MemberReportRequest, ChecksTheRequestBeforeAnythingIsSent)
{
    const RequestCase& c = GetParam();
    JsonMap sent;
    // The result is assigned inside the lambda, so when params throws, sent stays empty and only
    // the message is left to compare.
    EXPECT_EQ(
        errorOf([&] { sent = MemberReportRepository::params(c.begin, c.end, c.kind, c.page, c.sections, u"12"_s); }),
        c.error);
    // A refused request has no parameters to look at; without this condition each refused case
    // would fail on the empty map.
    if (c.error.isEmpty()) {
        // keys() is compared as a list, so the order of the parameters is checked along with their
        // names.
        EXPECT_EQ(sent.keys(),
                  (QStringList{u"ShopID"_s, u"BeginDate"_s, u"EndDate"_s, u"Page"_s, u"PageSize"_s, u"Sections"_s}));
        EXPECT_EQ(sent.value(u"Page"_s), Json(c.page));
        EXPECT_EQ(sent.value(u"PageSize"_s), Json(20));
        EXPECT_EQ(sent.value(u"Sections"_s).stringValue(), c.sentSections);
    }
}

// The range counts both ends: 1 to 31 May is 31 days and passes, 30 April to 31 May is 32 and does
// not. Known sections depend on the kind, so trend is refused for value and payments for
// registration. Sections given as details, summary are sent as "summary,details". Each refused
// case breaks a single rule, which keeps its message independent of the order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Table, MemberReportRequest,
    ::testing::Values(
        RequestCase{"ThirtyOneCalendarDays",
                    Kind::visits,
                    day(2024, 5, 1),
                    day(2024, 5, 31),
                    1,
                    {u"summary"_s},
                    {},
                    u"summary"_s},
        RequestCase{"ThirtyTwoCalendarDays",
                    Kind::visits,
                    day(2024, 4, 30),
                    day(2024, 5, 31),
                    1,
                    {u"summary"_s},
                    u"Request date range must contain no more than 31 days."_s},
        RequestCase{"EndingToday", Kind::churn, day(2024, 6, 20), day(2024, 7, 1), 1, {u"summary"_s}, {}, u"summary"_s},
        RequestCase{"EndingTomorrow",
                    Kind::churn,
                    day(2024, 6, 20),
                    day(2024, 7, 2),
                    1,
                    {u"summary"_s},
                    u"Request EndDate must not be in the future."_s},
        RequestCase{"SectionsInCatalogOrder",
                    Kind::registration,
                    day(2024, 6, 1),
                    day(2024, 6, 30),
                    3,
                    {u"details"_s, u"summary"_s},
                    {},
                    u"summary,details"_s},
        RequestCase{"AnOverviewSection",
                    Kind::registration,
                    day(2024, 6, 1),
                    day(2024, 6, 30),
                    1,
                    {u"summary"_s, u"payments"_s},
                    u"Sections contains an unknown member section."_s},
        RequestCase{"TrendOfTheValueReport",
                    Kind::value,
                    day(2024, 6, 1),
                    day(2024, 6, 30),
                    1,
                    {u"trend"_s},
                    u"Sections contains an unknown member section."_s},
        RequestCase{"PageZero",
                    Kind::value,
                    day(2024, 6, 1),
                    day(2024, 6, 30),
                    0,
                    {u"details"_s},
                    u"Page must be at least 1."_s},
        RequestCase{
            "NoSections", Kind::value, day(2024, 6, 1), day(2024, 6, 30), 1, {}, u"Sections must not be empty."_s}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Starts from a named fixture, applies one change and names the message expected from the reader;
// an empty error means the answer must be read.
struct AnswerCase
{
    const char* name;
    const char* fixtureName;
    // Takes the fixture and returns the changed answer, so a case can be a plain set or drop, or a
    // lambda when several members must change together.
    std::function<JsonMap(const JsonMap&)> change;
    QString error;
};

class MemberReportAnswer : public MemberReportTest, public ::testing::WithParamInterface<AnswerCase>
{};

// The copies captured here keep path and value alive until the test runs, which is after the table
// was built.
std::function<JsonMap(const JsonMap&)> set(const QString& path, const Json& value)
{
    return [=](const JsonMap& a) { return with(a, path, value); };
}

// Removes the key altogether, unlike set with Json(), which leaves it there as null. The reader
// tells the two apart: a row without DaysSinceLastVisit is refused as incomplete, while a null
// there is read as no value.
std::function<JsonMap(const JsonMap&)> drop(const QString& path)
{
    return [=](const JsonMap& a) { return without(a, path); };
}

// A row with every required key and the least content: null for the dates and the days since the
// last visit, 0 for the counts. The index goes into MemberID, which keeps the rows distinct.
JsonMap rowOf(int i)
{
    return JsonMap{{u"MemberID"_s, u"m"_s + QString::number(i)},
                   {u"MemberName"_s, u"会员"_s},
                   {u"RegisteredDate"_s, Json()},
                   {u"LastVisitDate"_s, Json()},
                   {u"VisitDays"_s, 0},
                   {u"OrderCount"_s, 0},
                   {u"Amount"_s, 0},
                   {u"DaysSinceLastVisit"_s, Json()}};
}

} // namespace

// Compares the full message with its path, so an answer refused for another reason than the
// intended one fails the case.
TEST_P(MemberReportAnswer, ReadsOrRefusesWithThePathOfTheFirstDeviation)
{
    const AnswerCase& c = GetParam();
    const JsonMap answer = c.change(fixture(QString::fromLatin1(c.fixtureName)));
    EXPECT_EQ(errorOf([&] { MemberReportData::fromResponse(answer); }), c.error);
}

// The observation window is checked exactly: one day off at either end is refused. Contact fields
// are recognised by name whatever the letter case and whatever the value, so an empty text or a
// null is refused too. A count must be a whole number, not 2.5 and not "3", and a ratio lies
// between 0 and 1. A time may have fractions of a second, but needs the T and a zone, and hour 24
// is no valid hour.
INSTANTIATE_TEST_SUITE_P(
    Table, MemberReportAnswer,
    ::testing::Values(
        AnswerCase{"RegistrationAsItIs", "member_registration.json", [](const JsonMap& a) { return a; }, {}},
        AnswerCase{"ValueAsItIs", "member_value.json", [](const JsonMap& a) { return a; }, {}},
        AnswerCase{"ValueObservedFromOneDayLate", "member_value.json", set(u"Result.ObservedFrom"_s, u"2024-01-04"_s),
                   u"Member report observation window does not match its report contract."_s},
        AnswerCase{
            "ChurnObservedAcrossTheLeapDay",
            "member_value.json",
            [](const JsonMap& a) {
                // Makes a churn report of the value fixture. Window, metrics, groups and rule
                // codes depend on the kind, so changing Report alone would leave an answer that
                // contradicts itself.
                JsonMap c = with(a, u"Result.Report"_s, u"churn"_s);
                // From 2023-07-02 to 2024-06-30, both included, there are 183 days in 2023 and 182
                // in 2024, together 365 with 29 February counted. A window taken as "the same date
                // a year earlier" would begin on another day.
                c = with(c, u"Result.ObservedFrom"_s, u"2023-07-02"_s);
                // The numbers agree with each other: 1 member at risk out of 5 gives the rate 0.2,
                // and the group below counts the same single member.
                c = with(c, u"Result.Metrics"_s,
                         JsonMap{{u"members"_s, 5}, {u"atRiskMembers"_s, 1}, {u"atRiskRate"_s, 0.2}});
                c = with(c, u"Result.Groups"_s, JsonList{JsonMap{{u"Code"_s, u"days90Plus"_s}, {u"Count"_s, 1}}});
                return with(c, u"Result.RuleCodes"_s,
                            JsonList{u"currentShopOnly"_s, u"activeMemberProfiles"_s, u"consumptionDays"_s,
                                     u"churn365Days90"_s});
            },
            {}},
        AnswerCase{"ObservedUntilTheDayBefore", "member_registration.json",
                   set(u"Result.ObservedUntil"_s, u"2024-06-29"_s),
                   u"Member report observation window does not match its report contract."_s},
        AnswerCase{"AContactField", "member_registration.json", set(u"Result.Rows[1].Contact_Tel"_s, u""_s),
                   u"Result.Rows[1] must not contain personal contact or identity data."_s},
        AnswerCase{"AMobileFieldInAnyCase", "member_registration.json", set(u"Result.Rows[0].mobilePHONE"_s, Json()),
                   u"Result.Rows[0] must not contain personal contact or identity data."_s},
        AnswerCase{"OnlyOneRuleCode", "member_registration.json",
                   set(u"Result.RuleCodes"_s, JsonList{u"currentShopOnly"_s}),
                   u"Result.RuleCodes must include activeMemberProfiles, registrationAsOf."_s},
        AnswerCase{"AnUnsafeRuleCode", "member_registration.json", set(u"Result.RuleCodes[2]"_s, u"2x"_s),
                   u"Result.RuleCodes[2] must be a safe rule code identifier."_s},
        AnswerCase{"TwentyRowsOfFifteen", "member_registration.json",
                   [](const JsonMap& a) {
                       JsonList rows;
                       // Twenty well-formed rows against a Total of 15, so the number of rows is
                       // the only thing wrong with the answer.
                       for (int i = 0; i < 20; ++i)
                           rows.append(rowOf(i));
                       return with(with(a, u"Result.Rows"_s, rows), u"Result.Total"_s, 15);
                   },
                   u"Result.Rows must not exceed PageSize or Total."_s},
        AnswerCase{"NoDaysSinceLastVisit", "member_registration.json", drop(u"Result.Rows[1].DaysSinceLastVisit"_s),
                   u"Result.Rows[1].DaysSinceLastVisit is required."_s},
        AnswerCase{"ADateThatIsANumber", "member_registration.json", set(u"Result.Rows[0].LastVisitDate"_s, 20240601),
                   u"Result.Rows[0].LastVisitDate must be a YYYY-MM-DD string or null."_s},
        AnswerCase{"DetailsBeforeSummary", "member_registration.json",
                   set(u"Result.AllowedSections"_s, JsonList{u"details"_s, u"summary"_s}),
                   u"Result.AllowedSections must use catalog order."_s},
        AnswerCase{"SummaryTwice", "member_registration.json",
                   set(u"Result.AllowedSections"_s, JsonList{u"summary"_s, u"summary"_s}),
                   u"Result.AllowedSections[1] must be unique."_s},
        AnswerCase{"TotalWithoutDetails", "member_value.json",
                   [](const JsonMap& a) {
                       // Rows is removed together with the details section, but Total stays as
                       // null. A null still counts as present, so the reader asks for the key to
                       // be left out.
                       JsonMap c = with(a, u"Result.AllowedSections"_s, JsonList{u"summary"_s, u"groups"_s});
                       c = with(without(c, u"Result.Rows"_s), u"Result.Total"_s, Json());
                       return c;
                   },
                   u"Result.Total must be omitted when details is not authorized."_s},
        AnswerCase{"ATrendPointTwice", "member_registration.json", set(u"Result.Trend[1].Date"_s, u"2024-06-03"_s),
                   u"Result.Trend[1].Date must be unique and in ascending order."_s},
        // Schema 2 knows no trend section for the value kind; schema 1 reads the list and finds it not empty.
        AnswerCase{"AValueReportWithATrend", "member_value.json",
                   set(u"Result.Trend"_s, JsonList{JsonMap{{u"Date"_s, u"2024-06-03"_s}, {u"Value"_s, 1}}}),
                   u"Result.Trend must be omitted when trend is not authorized."_s},
        AnswerCase{"AValueReportOfSchemaOneWithATrend", "member_value.json",
                   [](const JsonMap& a) {
                       return with(with(a, u"Result.SchemaVersion"_s, 1), u"Result.Trend"_s,
                                   JsonList{JsonMap{{u"Date"_s, u"2024-06-03"_s}, {u"Value"_s, 1}}});
                   },
                   u"Result.Trend must be empty for the value report."_s},
        AnswerCase{"ACapitalGroupCode", "member_registration.json", set(u"Result.Groups[0].Code"_s, u"Converted"_s),
                   u"Result.Groups[0].Code is not valid for registration."_s},
        AnswerCase{"NoTierWithoutTheSampleCode", "member_value.json", set(u"Result.Metrics.highValueMembers"_s, Json()),
                   u"Value report sample status, metric, and groups do not match."_s},
        AnswerCase{"ARatioAboveOne", "member_registration.json", set(u"Result.Metrics.conversionRate"_s, 1.2),
                   u"Result.Metrics.conversionRate must be between 0 and 1."_s},
        AnswerCase{"ACountAsText", "member_registration.json", set(u"Result.Metrics.registered"_s, u"3"_s),
                   u"Result.Metrics.registered must be an integer greater than or equal to 0."_s},
        AnswerCase{"ACountWithAFraction", "member_registration.json", set(u"Result.Metrics.registered"_s, 2.5),
                   u"Result.Metrics.registered must be an integer greater than or equal to 0."_s},
        AnswerCase{"AMetricMissing", "member_registration.json", drop(u"Result.Metrics.converted"_s),
                   u"Result.Metrics.converted is required."_s},
        AnswerCase{"GeneratedWithAFraction",
                   "member_registration.json",
                   set(u"Result.GeneratedAt"_s, u"2024-06-30T10:00:00.5Z"_s),
                   {}},
        AnswerCase{"GeneratedWithoutAZone", "member_registration.json",
                   set(u"Result.GeneratedAt"_s, u"2024-06-30T10:00:00"_s),
                   u"Result.GeneratedAt must be an ISO timestamp with a time zone."_s},
        AnswerCase{"GeneratedWithABlank", "member_registration.json",
                   set(u"Result.GeneratedAt"_s, u"2024-06-30 10:00:00+08:00"_s),
                   u"Result.GeneratedAt must be an ISO timestamp with a time zone."_s},
        AnswerCase{"GeneratedAtHour24", "member_registration.json",
                   set(u"Result.GeneratedAt"_s, u"2024-06-30T24:00:00Z"_s),
                   u"Result.GeneratedAt is not a valid timestamp."_s},
        AnswerCase{"AnUnknownReport", "member_registration.json", set(u"Result.Report"_s, u"stock"_s),
                   u"Result.Report is not a supported report: stock."_s},
        AnswerCase{"PageSizeAboveAHundred", "member_registration.json", set(u"Result.PageSize"_s, 101),
                   u"Result.PageSize must not exceed 100."_s}),
    [](const auto& info) { return std::string(info.param.name); });

// What the reader keeps: nullable row fields, metrics in schema order, the window re-formatted.
TEST_F(MemberReportTest, TheReadReportKeepsItsFieldsAsReceived)
{
    const MemberReportData d = MemberReportData::fromResponse(fixture(u"member_registration.json"_s));
    EXPECT_EQ(d.kind(), Kind::registration);
    EXPECT_EQ(d.total(), 2);
    // Stops the test here if the size is wrong, because at(0) below must not be called on an empty
    // list; the check on the rows does the same for at(1).
    ASSERT_EQ(d.metrics().size(), 3);
    EXPECT_EQ(d.metrics().at(0).first, u"registered"_s);
    // metric() finds a value by its name, whereas at(0) above fixes the position of that name in
    // the list.
    EXPECT_EQ(d.metric(u"registered"_s), Json(2));
    EXPECT_EQ(d.metric(u"conversionRate"_s), Json(0.5));
    ASSERT_EQ(d.rows().size(), 2);
    EXPECT_EQ(d.rows().at(0).lastVisitDate, u"2024-06-21"_s);
    // The second row has neither a last visit nor a number of days since, and both stay unset
    // after reading instead of turning into an empty date or a 0.
    EXPECT_FALSE(d.rows().at(1).lastVisitDate);
    EXPECT_FALSE(d.rows().at(1).daysSinceLastVisit);
    EXPECT_EQ(d.observedFrom(), u"2024-06-01"_s);
}

// A schema 1 answer is read by its own rules and refused by the request's echo check.
TEST_F(MemberReportTest, TheEchoRefusesSchemaOneAndAnyMismatch)
{
    // Asks for all sections of the kind, so the fixture cannot be refused for granting a section
    // that was not requested.
    const JsonMap request = MemberReportRepository::params(day(2024, 6, 1), day(2024, 6, 30), Kind::registration, 1,
                                                           MemberReportKinds::sections(Kind::registration), u"12"_s);
    const JsonMap base = fixture(u"member_registration.json"_s);
    // The kind has a default so that one call can compare the same unchanged answer with a request
    // for another report. Reading comes first, so each answer here must satisfy the reader before
    // checkEcho sees it.
    const auto echo = [&](const JsonMap& answer, Kind kind = Kind::registration) {
        return errorOf(
            [&] { MemberReportRepository::checkEcho(MemberReportData::fromResponse(answer), kind, request); });
    };
    EXPECT_EQ(echo(base), QString());
    EXPECT_EQ(echo(with(base, u"Result.SchemaVersion"_s, 1)),
              u"Section-scoped member reports require SchemaVersion 2."_s);
    const QString mismatch = u"Member report response does not match the requested shop, dates, or page."_s;
    // No trimming takes place: "12 " is not the shop "12" that was asked for.
    EXPECT_EQ(echo(with(base, u"Result.ShopID"_s, u"12 "_s)), mismatch);
    // The reader accepts these rows under page 2; only the comparison with the requested page 1
    // turns the answer down.
    EXPECT_EQ(echo(with(base, u"Result.Page"_s, 2)), mismatch);
    // A different kind gives the same message, although the text speaks only of shop, dates and
    // page.
    EXPECT_EQ(echo(base, Kind::visits), mismatch);
}

TEST_F(MemberReportTest, TheQueryContextHoldsNoSectionYet)
{
    // Builds a report from the request's values alone, without an answer. The window starts at the
    // begin date even for churn, whose answers are observed over a much longer time.
    const MemberReportData d = MemberReportData::queryContext(day(2024, 6, 1), day(2024, 6, 30), Kind::churn, u"12"_s);
    EXPECT_TRUE(d.sections().isEmpty());
    EXPECT_EQ(d.observedFrom(), u"2024-06-01"_s);
    EXPECT_EQ(d.pageSize(), 20);
    EXPECT_FALSE(d.total());
    // A shop id made of one blank counts as empty here, so the caller cannot get a context without
    // a shop.
    EXPECT_EQ(errorOf([] { MemberReportData::queryContext(day(2024, 6, 1), day(2024, 6, 30), Kind::churn, u" "_s); }),
              u"ShopID must not be empty."_s);
}
