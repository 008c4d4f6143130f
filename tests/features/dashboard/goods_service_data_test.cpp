// The goods and services analytics: request, reader, paging arithmetic and the permission filter.
#include "dashboard_answers.h"
#include "features/dashboard/dashboard_clock.h"
#include "features/dashboard/goods_service_data.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace dashboard_answers;

namespace {

using Kind = GoodsServiceKind;

// Eight in the morning is an hour before the clock pinned in SetUp, so day(2024, 7, 1) lies in
// today's past and day(2024, 7, 2) is tomorrow.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(8, 0));
}

// Turns the outcome of a call into a string the tests can compare: the message of a
// DashboardFormatError, or an empty string when nothing was thrown. An exception of another type
// is not caught here and fails the test by itself.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DashboardFormatError& e) {
        return e.message();
    }
    return QString();
}

// The request checks compare dates with the current day, so every test here runs at a fixed
// moment, 2024-07-01 09:00. Without it the cases around "tomorrow" would change their result with
// the calendar.
class GoodsServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DashboardClock::setDebugNow([] { return QDateTime(QDate(2024, 7, 1), QTime(9, 0)); });
    }
    // The override is set through a static function and would outlive the fixture, so it is
    // replaced by an empty one after each test.
    void TearDown() override { DashboardClock::setDebugNow({}); }
};

// Only the id and the amount vary, because these two decide the order of a ranking. The id doubles
// as the name, and the empty Code is one the reader accepts.
JsonMap goodsRow(const QString& id, double amount)
{
    return JsonMap{{u"GoodsID"_s, id},    {u"Code"_s, u""_s},   {u"Name"_s, id},
                   {u"Amount"_s, amount}, {u"Quantity"_s, 1.5}, {u"Orders"_s, 1}};
}

// An answer of `total` items holding only the details of page `page`, with `rows` rows.
JsonMap detailsPage(qint64 total, qint64 page, int rows)
{
    // With details as the one allowed section, Metrics, Trend and Ranking have to go as well: the
    // reader refuses a member that is present without its permission, and that error would hide
    // the paging result under test.
    JsonMap a = with(fixture(u"goods.json"_s), u"Result.AllowedSections"_s, JsonList{u"details"_s});
    for (const char* key : {"Metrics", "Trend", "Ranking"})
        a = without(a, u"Result."_s + QString::fromLatin1(key));
    JsonList list;
    // Ids rise from G1000 while amounts fall from 100, so 20 rows run from G1000 with 100 to G1019
    // with 81. The rows are thus distinct and already in descending order of amount, which leaves
    // their number as the one thing that can be wrong.
    for (int i = 0; i < rows; ++i)
        list.append(goodsRow(u"G"_s + QString::number(1000 + i), 100 - i));
    a = with(a, u"Result.Rows"_s, list);
    a = with(a, u"Result.Total"_s, total);
    return with(a, u"Result.Page"_s, page);
}

} // namespace

// The sections go in as ranking, amount and must come out as "amount,ranking", so the caller's
// order has no effect. Comparing keys() with a list also fixes the order of the parameters.
TEST_F(GoodsServiceTest, TheRequestSendsSectionsInDirectoryOrderAfterThePage)
{
    const JsonMap sent = GoodsServiceRepository::params(day(2024, 6, 1), day(2024, 6, 30), Kind::goods, 2,
                                                        {u"ranking"_s, u"amount"_s}, u"12"_s);
    EXPECT_EQ(sent.keys(),
              (QStringList{u"ShopID"_s, u"BeginDate"_s, u"EndDate"_s, u"Page"_s, u"PageSize"_s, u"Sections"_s}));
    // No argument carries a page size; params supplies the 20 itself.
    EXPECT_EQ(sent.value(u"PageSize"_s), Json(20));
    EXPECT_EQ(sent.value(u"Page"_s), Json(2));
    EXPECT_EQ(sent.value(u"Sections"_s), Json(u"amount,ranking"_s));
    // Begin date, page and shop stay the same and valid, so a refusal can come only from the kind,
    // the end date or the sections.
    const auto refused = [](Kind kind, const QDateTime& end, const QStringList& sections) {
        return errorOf([&] { GoodsServiceRepository::params(day(2024, 6, 20), end, kind, 1, sections, u"12"_s); });
    };
    EXPECT_EQ(refused(Kind::goods, day(2024, 7, 2), {u"amount"_s}), u"Request EndDate must not be in the future."_s);
    // The end date is today here, which passes the date check and lets the section check speak.
    // The same key is accepted for services in the next call, so the set of known sections depends
    // on the kind.
    EXPECT_EQ(refused(Kind::goods, day(2024, 7, 1), {u"countValue"_s}), u"Sections contains unknown keys."_s);
    EXPECT_EQ(refused(Kind::services, day(2024, 7, 1), {u"countValue"_s}), QString());
    // The empty report takes the same dates as a request would, tomorrow included.
    EXPECT_EQ(GoodsServiceData::queryContext(day(2024, 6, 20), day(2024, 7, 2), Kind::goods, u"12"_s).endDate(),
              u"2024-07-02"_s);
}

// With a page size of 20, a page must hold what is left of the total after the earlier pages, but
// no less than 0 and no more than 20. For a total of 45, page 3 leaves 45 - 40 = 5 rows, and page
// 4 starts past the end and leaves 0.
struct PageCase
{
    qint64 total, page;
    int rows;
    QString error;
};

class GoodsServicePaging : public GoodsServiceTest, public ::testing::WithParamInterface<PageCase>
{};

TEST_P(GoodsServicePaging, EachPageCarriesExactlyItsShareOfTheTotal)
{
    const PageCase& c = GetParam();
    // An empty c.error stands for an answer that must be read, since errorOf returns an empty
    // string when nothing is thrown.
    EXPECT_EQ(errorOf([&] { GoodsServiceData::fromResponse(detailsPage(c.total, c.page, c.rows)); }), c.error);
}

// A page past the end is valid as long as it is empty, also when the total is 0. The three
// refusals cover a full page where 5 rows are left, one row past the end, and a first page that is
// one row short.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodsServicePaging,
    ::testing::Values(PageCase{45, 1, 20, {}}, PageCase{45, 2, 20, {}}, PageCase{45, 3, 5, {}}, PageCase{45, 4, 0, {}},
                      PageCase{0, 1, 0, {}}, PageCase{0, 3, 0, {}},
                      PageCase{45, 3, 20, u"Result.Rows must contain 5 rows for the requested page."_s},
                      PageCase{45, 4, 1, u"Result.Rows must contain 0 rows for the requested page."_s},
                      PageCase{45, 1, 19, u"Result.Rows must contain 20 rows for the requested page."_s}));

namespace {

// One change to the goods fixture and the message it must lead to; an empty error means the
// changed answer is still read.
struct AnswerCase
{
    // Becomes part of the test's name through the lambda at the end of the table, so it has to be
    // unique there and may hold only letters, digits and underscores.
    const char* name;
    std::function<JsonMap(const JsonMap&)> change;
    QString error;
};

class GoodsServiceAnswer : public GoodsServiceTest, public ::testing::WithParamInterface<AnswerCase>
{};

// Path and value are captured by copy because the function is stored in the parameter table and
// runs long after the arguments of this call are gone.
std::function<JsonMap(const JsonMap&)> set(const QString& path, const Json& value)
{
    return [=](const JsonMap& a) { return with(a, path, value); };
}

// Only the amount section, with the metrics given.
std::function<JsonMap(const JsonMap&)> amountOnly(const JsonMap& metrics)
{
    // The members of the other sections are removed together with their permission, or the reader
    // would stop at one of them before it reached the metrics.
    return [=](const JsonMap& a) {
        JsonMap c = with(a, u"Result.AllowedSections"_s, JsonList{u"amount"_s});
        for (const char* key : {"Trend", "Ranking", "Rows", "Total"})
            c = without(c, u"Result."_s + QString::fromLatin1(key));
        return with(c, u"Result.Metrics"_s, metrics);
    };
}

// Keeps the rows in the order given, without sorting, so that a case can hand over a wrong order
// on purpose.
JsonList rankingOf(std::initializer_list<std::pair<const char*, double>> rows)
{
    JsonList list;
    for (const auto& [id, amount] : rows)
        list.append(goodsRow(QString::fromLatin1(id), amount));
    return list;
}

std::function<JsonMap(const JsonMap&)> rankingOnly(const JsonList& ranking)
{
    // Metrics is removed too, because ranking is not a metric section and the reader refuses
    // metrics without one.
    return [=](const JsonMap& a) {
        JsonMap c = with(a, u"Result.AllowedSections"_s, JsonList{u"ranking"_s});
        for (const char* key : {"Metrics", "Trend", "Rows", "Total"})
            c = without(c, u"Result."_s + QString::fromLatin1(key));
        return with(c, u"Result.Ranking"_s, ranking);
    };
}

} // namespace

// The whole message is compared, path included, so a case also fails when the reader stops at a
// different place than expected.
TEST_P(GoodsServiceAnswer, ReadsOrRefusesWithThePathOfTheFirstDeviation)
{
    const AnswerCase& c = GetParam();
    const JsonMap answer = c.change(fixture(u"goods.json"_s));
    EXPECT_EQ(errorOf([&] { GoodsServiceData::fromResponse(answer); }), c.error);
}

// Equal amounts are ordered by id: A before B at 50 passes, B before A does not. Ids are compared
// untrimmed, so "A" and "A " are two items, yet an id of blanks alone counts as empty. A timestamp
// can fail in two ways: without seconds its form is wrong, while +08:60 has the right form and an
// impossible value. 40.0 passes as a count, the text "40" does not. Even an empty Trend is refused
// without access.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodsServiceAnswer,
    ::testing::Values(
        AnswerCase{"AsItIs", [](const JsonMap& a) { return a; }, {}},
        AnswerCase{"AnUnauthorizedMetric", amountOnly(JsonMap{{u"amount"_s, 5}, {u"quantity"_s, 2}}),
                   u"Result.Metrics.quantity is not an authorized metric."_s},
        AnswerCase{"AmountOnly", amountOnly(JsonMap{{u"amount"_s, 5}}), {}},
        AnswerCase{"AmountAsText", amountOnly(JsonMap{{u"amount"_s, u"12.5"_s}}),
                   u"Result.Metrics.amount must be a finite number."_s},
        AnswerCase{"RankingOnlyNeedsNoMetrics", rankingOnly(rankingOf({{"A", 3}})), {}},
        AnswerCase{"RankingTiesByIdDescending", rankingOnly(rankingOf({{"B", 50}, {"A", 50}, {"C", 20}})),
                   u"Result.Ranking must be sorted by amount descending and GoodsID ascending."_s},
        AnswerCase{"RankingTiesByIdAscending", rankingOnly(rankingOf({{"A", 50}, {"B", 50}, {"C", 20}})), {}},
        AnswerCase{"IdsDifferingByATrailingBlank", rankingOnly(rankingOf({{"A", 50}, {"A ", 40}})), {}},
        AnswerCase{"ABlankId", rankingOnly(rankingOf({{"  ", 50}})), u"Result.Ranking[0].GoodsID must not be empty."_s},
        AnswerCase{"ElevenRanked",
                   rankingOnly(rankingOf({{"A", 11},
                                          {"B", 10},
                                          {"C", 9},
                                          {"D", 8},
                                          {"E", 7},
                                          {"F", 6},
                                          {"G", 5},
                                          {"H", 4},
                                          {"I", 3},
                                          {"J", 2},
                                          {"K", 1}})),
                   u"Result.Ranking must contain at most 10 rows."_s},
        AnswerCase{"RankingNotTheFirstRows", set(u"Result.Ranking[3].Name"_s, u"其他"_s),
                   u"Result.Ranking must match the first rows on page 1."_s},
        AnswerCase{"ItemsNotTheTotal", set(u"Result.Metrics.items"_s, 13),
                   u"Result.Metrics.items must match Result.Total when both are authorized."_s},
        AnswerCase{"OrdersWholeReal", set(u"Result.Metrics.orders"_s, 40.0), {}},
        AnswerCase{"OrdersAsText", set(u"Result.Metrics.orders"_s, u"40"_s),
                   u"Result.Metrics.orders must be an integer greater than or equal to 0."_s},
        AnswerCase{"PageZero", set(u"Result.Page"_s, 0),
                   u"Result.Page must be an integer greater than or equal to 1."_s},
        AnswerCase{"PageSizeAboveAHundred", set(u"Result.PageSize"_s, 101), u"Result.PageSize must not exceed 100."_s},
        AnswerCase{"GeneratedWithMilliseconds", set(u"Result.GeneratedAt"_s, u"2024-06-30T10:00:00.123+08:00"_s), {}},
        AnswerCase{"GeneratedWithoutSeconds", set(u"Result.GeneratedAt"_s, u"2024-06-30T10:00+08:00"_s),
                   u"Result.GeneratedAt must be an ISO timestamp with a time zone."_s},
        AnswerCase{"GeneratedWithAnOffsetOfSixtyMinutes", set(u"Result.GeneratedAt"_s, u"2024-06-30T10:00:00+08:60"_s),
                   u"Result.GeneratedAt is not a valid timestamp."_s},
        AnswerCase{"AStockReport", set(u"Result.Report"_s, u"stock"_s), u"Result.Report is not supported: stock."_s},
        AnswerCase{
            "TrendDescending",
            set(u"Result.Trend"_s,
                JsonList{
                    JsonMap{{u"Date"_s, u"2024-06-02"_s}, {u"Amount"_s, 1}, {u"Quantity"_s, 1}, {u"Orders"_s, 1}},
                    JsonMap{{u"Date"_s, u"2024-06-01"_s}, {u"Amount"_s, 1}, {u"Quantity"_s, 1}, {u"Orders"_s, 1}}}),
            u"Result.Trend[1].Date must be unique and in ascending order."_s},
        AnswerCase{
            "ATrendWithoutAccess",
            [](const JsonMap& a) { return with(rankingOnly(rankingOf({{"A", 1}}))(a), u"Result.Trend"_s, JsonList{}); },
            u"Result.Trend must be omitted without access."_s},
        AnswerCase{"ACountSectionForGoods", set(u"Result.AllowedSections[6]"_s, u"countValue"_s),
                   u"Result.AllowedSections[6] is not a directory section."_s}),
    [](const auto& info) { return std::string(info.param.name); });

// With no metric section, even a null "Metrics" is refused.
TEST_F(GoodsServiceTest, MetricsMustBeAbsentNotNullWithoutMetricSections)
{
    // The fixture's Metrics is still in this map, so the first check below removes it and the
    // second replaces it with null.
    JsonMap a = with(fixture(u"goods.json"_s), u"Result.AllowedSections"_s, JsonList{u"trend"_s});
    for (const char* key : {"Ranking", "Rows", "Total"})
        a = without(a, u"Result."_s + QString::fromLatin1(key));
    EXPECT_EQ(errorOf([&] { GoodsServiceData::fromResponse(without(a, u"Result.Metrics"_s)); }), QString());
    EXPECT_EQ(errorOf([&] { GoodsServiceData::fromResponse(with(a, u"Result.Metrics"_s, Json())); }),
              u"Result.Metrics must be omitted without metric permissions."_s);
}

// The request asks for amount and ranking while the base answer grants amount alone, and that
// passes: an answer may cover fewer sections than were asked for, but not one more.
TEST_F(GoodsServiceTest, TheEchoRefusesAnotherShopOrMoreSections)
{
    const JsonMap request = GoodsServiceRepository::params(day(2024, 6, 1), day(2024, 6, 30), Kind::goods, 1,
                                                           {u"amount"_s, u"ranking"_s}, u"12"_s);
    const JsonMap base = amountOnly(JsonMap{{u"amount"_s, 5}})(fixture(u"goods.json"_s));
    // Follows the path of a real answer: the version is checked on the raw map, then the map is
    // read, and the result is compared with the parameters that were sent.
    const auto echo = [&](const JsonMap& answer) {
        return errorOf([&] {
            GoodsServiceRepository::checkVersion(answer);
            GoodsServiceRepository::checkEcho(GoodsServiceData::fromResponse(answer), Kind::goods, request);
        });
    };
    const QString mismatch = u"Goods/service response does not match the requested report, shop, dates, or page."_s;
    EXPECT_EQ(echo(base), QString());
    // The shop id is compared as it stands; a trailing blank already makes it another shop.
    EXPECT_EQ(echo(with(base, u"Result.ShopID"_s, u"12 "_s)), mismatch);
    // The added section comes with its Trend, so the reader accepts the answer and the refusal
    // comes from the comparison with the request.
    EXPECT_EQ(echo(with(with(base, u"Result.AllowedSections"_s, JsonList{u"amount"_s, u"trend"_s}), u"Result.Trend"_s,
                        JsonList{})),
              mismatch);
    EXPECT_EQ(echo(with(base, u"Result.SchemaVersion"_s, 1)),
              u"Section-scoped requests require a SchemaVersion 2 response."_s);
}

TEST_F(GoodsServiceTest, ProjectionKeepsOnlyWhatTheSectionsCover)
{
    const GoodsServiceData d = GoodsServiceData::fromResponse(fixture(u"goods.json"_s));
    // These two sizes are what gives the checks below their meaning: had the fixture no rows, an
    // empty p.rows() would prove nothing. Ten is also the most a ranking may hold, so it is
    // shorter than the rows.
    ASSERT_EQ(d.rows().size(), 12);
    ASSERT_EQ(d.ranking().size(), 10);
    // Without details the rows and the total go, without trend the points go, and the items metric
    // is not covered by amount or ranking. The page number belongs to no section and stays.
    const GoodsServiceData p = d.projectForSections({u"amount"_s, u"ranking"_s});
    EXPECT_EQ(p.allowedSections(), (QStringList{u"amount"_s, u"ranking"_s}));
    EXPECT_TRUE(p.metrics().amount);
    EXPECT_FALSE(p.metrics().items);
    EXPECT_EQ(p.ranking().size(), 10);
    EXPECT_TRUE(p.rows().isEmpty());
    EXPECT_FALSE(p.total());
    EXPECT_TRUE(p.trend().isEmpty());
    EXPECT_EQ(p.page(), 1);
}
