// The report pages' requests as tables: codes, keys in the server's order, the values each key
// carries, and the day or month a registration row drills into.

#include "features/reports/reports_requests.h"

#include "core/session/session.h"
#include "shared/models/login_model.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the codes and parameter maps that the report builders make out of a query, with no server
// or widget involved. A shared helper makes the query: fixed local dates from 1 to 5 March 2024,
// two quoted shops, and a segment and extra filters chosen by the caller. One table runs builders
// through the same check of code, key order, dates and shops. Separate tests then cover what
// differs between reports, such as how a segment or a filter becomes a value. A second table turns
// registration dates into ranges, and the last test follows such a range into the request.
ReportQuery customQuery(int segment, JsonMap extra = {})
{
    const QDateTime begin(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime end(QDate(2024, 3, 5), QTime(23, 59, 59, 999));
    return ReportQuery(4, begin, end, u"'12','14'"_s, segment, std::move(extra));
}

// One row of the request table. The key list is compared in order, so a builder that adds the
// right keys in another order fails. The shop key has its own field because the reports name it
// differently: ShopID, Shops or ShipIDList.
struct RequestCase
{
    const char* name;
    // Holds a plain builder or a lambda. Builders that need an id besides the query are wrapped in
    // a lambda that fixes the id, so the table can call each row with the query alone.
    std::function<ReportRequest(const ReportQuery&)> build;
    QString code;
    QStringList keys;
    QString shopKey;
};

class ReportsRequestTable : public ::testing::TestWithParam<RequestCase>
{};

TEST_P(ReportsRequestTable, CarriesTheDatesAndShopsUnderItsOwnKeysInOrder)
{
    const RequestCase& c = GetParam();
    // Segment 1 and no extra filters: the expected codes and keys depend on this. The adjustments
    // code, for one, changes with the segment, and its row expects the code of segment 1.
    const ReportQuery q = customQuery(1);
    const ReportRequest r = c.build(q);
    EXPECT_EQ(r.code, c.code);
    // The expected lists are not alphabetical (SaleTypes comes before BeginDate), so this holds
    // only while the map gives its keys back in the order they were put in.
    EXPECT_EQ(r.params.keys(), c.keys);
    // Compared with the query's own milliseconds rather than a written number, so the check holds
    // in whatever time zone the tests run.
    EXPECT_EQ(r.params.value(u"BeginDate"_s).intValue(), q.beginMs());
    EXPECT_EQ(r.params.value(u"EndDate"_s).intValue(), q.endMs());
    EXPECT_EQ(r.params.value(c.shopKey).stringValue(), u"'12','14'"_s) << "shop lists go as the framework quotes them";
}

// The ids fixed in the lambdas matter to the key lists: without one, itemSales leaves out Goodsid
// and commissionDetail leaves out SaleEmpID. The last argument names each test after its row, so a
// new row needs a name that is unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, ReportsRequestTable,
    ::testing::Values(RequestCase{"checkout",
                                  &ReportsRequests::checkout,
                                  u"21002070201_v4"_s,
                                  {u"SaleTypes"_s, u"BeginDate"_s, u"EndDate"_s, u"ShopID"_s, u"isBack"_s},
                                  u"ShopID"_s},
                      RequestCase{"voided",
                                  &ReportsRequests::voidedBills,
                                  u"210020714"_s,
                                  {u"BillType"_s, u"BeginDate"_s, u"EndDate"_s, u"Shops"_s},
                                  u"Shops"_s},
                      RequestCase{"balance",
                                  &ReportsRequests::shopBalance,
                                  u"21002071201"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"ShipIDList"_s},
                                  u"ShipIDList"_s},
                      RequestCase{"overview",
                                  &ReportsRequests::businessOverview,
                                  u"21002070901_v1"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"ShipIDList"_s},
                                  u"ShipIDList"_s},
                      RequestCase{"recharges",
                                  &ReportsRequests::recharges,
                                  u"21002070101_v2"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"VipCode"_s},
                                  u"Shops"_s},
                      RequestCase{"payType",
                                  [](const ReportQuery& q) { return ReportsRequests::payTypeDetail(q, u"3"_s); },
                                  u"21002071201_05_v2"_s,
                                  {u"PayTypeId"_s, u"BeginDate"_s, u"EndDate"_s, u"ShipIDList"_s},
                                  u"ShipIDList"_s},
                      RequestCase{"sales",
                                  &ReportsRequests::salesAnalysis,
                                  u"21002070701_v3"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"GoodCode"_s},
                                  u"Shops"_s},
                      RequestCase{"itemSales",
                                  [](const ReportQuery& q) { return ReportsRequests::itemSales(q, u"G1"_s); },
                                  u"21002070702_v2"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"Goodsid"_s},
                                  u"Shops"_s},
                      RequestCase{"performance",
                                  &ReportsRequests::performance,
                                  u"21002070801_v6"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"ShopID"_s},
                                  u"ShopID"_s},
                      RequestCase{"commissions",
                                  [](const ReportQuery& q) { return ReportsRequests::commissionDetail(q, u"E1"_s); },
                                  u"21002070802_v4"_s,
                                  {u"SaleEmpID"_s, u"BeginDate"_s, u"EndDate"_s, u"ShopID"_s},
                                  u"ShopID"_s},
                      RequestCase{"members",
                                  &ReportsRequests::memberAnalysis,
                                  u"21002070501_v1"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s},
                                  u"Shops"_s},
                      RequestCase{"customerBills",
                                  [](const ReportQuery& q) { return ReportsRequests::customerBills(q, u"-1"_s); },
                                  u"21002070502_v2"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"vipid"_s, u"AppType"_s},
                                  u"Shops"_s},
                      RequestCase{"adjustments",
                                  &ReportsRequests::adjustments,
                                  u"21002071102_v2"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"VipCode"_s},
                                  u"Shops"_s},
                      RequestCase{
                          "serviceUsage",
                          &ReportsRequests::serviceUsage,
                          u"210020713"_s,
                          {u"BillType"_s, u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"VipCode"_s, u"GoodsCode"_s},
                          u"Shops"_s},
                      RequestCase{"points",
                                  &ReportsRequests::pointsChanges,
                                  u"21002070301_v2"_s,
                                  {u"BillType"_s, u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"VipCode"_s},
                                  u"Shops"_s},
                      RequestCase{"gifts",
                                  &ReportsRequests::giftRedemptions,
                                  u"21002070401_v2"_s,
                                  {u"BeginDate"_s, u"EndDate"_s, u"Shops"_s, u"VipCode"_s},
                                  u"Shops"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportsRequests, SegmentsAndTheNegativeBillsSwitchTravelAsTheServerReadsThem)
{
    EXPECT_EQ(ReportsRequests::checkout(customQuery(3)).params.value(u"SaleTypes"_s).intValue(), 3);
    // With no isBack among the extras the key is still sent, as the text "false". The switch
    // travels as text and not as a JSON boolean, which is why it is read with stringValue here and
    // below.
    EXPECT_EQ(ReportsRequests::checkout(customQuery(0)).params.value(u"isBack"_s).stringValue(), u"false"_s);
    EXPECT_EQ(ReportsRequests::checkout(customQuery(0, {{u"isBack"_s, true}})).params.value(u"isBack"_s).stringValue(),
              u"true"_s);
    // The switch is read leniently: a text "1" from a stored query counts.
    EXPECT_EQ(
        ReportsRequests::checkout(customQuery(0, {{u"isBack"_s, u"1"_s}})).params.value(u"isBack"_s).stringValue(),
        u"true"_s);
    // Here the segment itself is sent as a number, whereas pointsChanges sends a text under the
    // same BillType key.
    EXPECT_EQ(ReportsRequests::voidedBills(customQuery(1)).params.value(u"BillType"_s).intValue(), 1);
    // An unset filter goes as an empty text. That the key is present at all is checked by the
    // table, whose query has no extras either.
    EXPECT_EQ(ReportsRequests::recharges(customQuery(0)).params.value(u"VipCode"_s).stringValue(), QString());
    EXPECT_EQ(ReportsRequests::payTypeDetail(customQuery(0), QString()).params.value(u"PayTypeId"_s).stringValue(),
              QString())
        << "an empty pay type id still opens its details";
}

TEST(ReportsRequests, KindsAndFilterTextsOfTheAnalysisReportsTravelAsTheServerReadsThem)
{
    // Indexed by segment: 0 to 3 each have their own code, and 4, which is past the last kind,
    // falls back to the code of segment 0. The repeated first entry at the end stands for that
    // fallback.
    const QStringList codes{u"21002071101_v2"_s, u"21002071102_v2"_s, u"21002071103"_s, u"21002071104"_s,
                            u"21002071101_v2"_s};
    for (int segment = 0; segment < 5; ++segment)
        EXPECT_EQ(ReportsRequests::adjustments(customQuery(segment)).code, codes.at(segment)) << segment;
    // The fallback works below the range too: a negative segment gives the first code instead of
    // reading outside the list.
    EXPECT_EQ(ReportsRequests::adjustmentCode(-1), u"21002071101_v2"_s);
    EXPECT_EQ(ReportsRequests::adjustments(customQuery(2)).params.value(u"VipCode"_s).stringValue(), QString());

    // The type sent is one less than the segment, as text, and segment 0 sends an empty text.
    // Segment 3, for example, sends "2".
    const QStringList types{QString(), u"0"_s, u"1"_s, u"2"_s, u"3"_s};
    for (int i = 0; i < types.size(); ++i)
        EXPECT_EQ(ReportsRequests::pointsChanges(customQuery(i)).params.value(u"BillType"_s).stringValue(),
                  types.at(i));

    EXPECT_EQ(ReportsRequests::salesAnalysis(customQuery(0)).params.value(u"GoodCode"_s).stringValue(), QString());
    // The filter is stored in the query as "code" but leaves under the server's key GoodCode, so
    // renaming either side alone would lose the filter.
    EXPECT_EQ(ReportsRequests::salesAnalysis(customQuery(0, {{u"code"_s, u"A12"_s}}))
                  .params.value(u"GoodCode"_s)
                  .stringValue(),
              u"A12"_s);
    // Both filters are set at once, with different values, so swapping the two keys would show.
    // The query's names start in lower case, the server's in upper case.
    const JsonMap usage =
        ReportsRequests::serviceUsage(customQuery(0, {{u"goodsCode"_s, u"洗剪"_s}, {u"vipCode"_s, u"V9"_s}})).params;
    EXPECT_EQ(usage.value(u"BillType"_s).stringValue(), QString());
    EXPECT_EQ(usage.value(u"GoodsCode"_s).stringValue(), u"洗剪"_s);
    EXPECT_EQ(usage.value(u"VipCode"_s).stringValue(), u"V9"_s);

    // Without an id the drill-downs leave their key out, so the client sends none.
    EXPECT_EQ(ReportsRequests::itemSales(customQuery(0), std::nullopt).params.keys(),
              (QStringList{u"BeginDate"_s, u"EndDate"_s, u"Shops"_s}));
    // SaleEmpID normally comes first, so leaving it out must not disturb the order of the
    // remaining keys.
    EXPECT_EQ(ReportsRequests::commissionDetail(customQuery(0), std::nullopt).params.keys(),
              (QStringList{u"BeginDate"_s, u"EndDate"_s, u"ShopID"_s}));
    // The id -1 is an ordinary value here: it is sent on as text and not treated as a missing id.
    const JsonMap guests = ReportsRequests::customerBills(customQuery(0), u"-1"_s).params;
    EXPECT_EQ(guests.value(u"vipid"_s).stringValue(), u"-1"_s);
    EXPECT_EQ(guests.value(u"AppType"_s).intValue(), 0);
}

TEST(ReportsRequests, BalanceInquirySendsThePlainShopAndNeverAQuotedOrTypedList)
{
    // Designated initializers must follow the order in which the struct declares its fields.
    // VipFlag's source is not set here, and the key is still expected, with an empty text.
    const JsonMap p =
        ReportsRequests::balanceInquiryParams({.page = 2, .shopId = u"12"_s, .vipCode = u" 张 "_s, .sortType = 3});
    EXPECT_EQ(p.keys(), (QStringList{u"PN"_s, u"Shops"_s, u"VipCode"_s, u"VipFlag"_s, u"SortType"_s}));
    EXPECT_EQ(p.value(u"PN"_s).intValue(), 2);
    // The shop goes bare, unlike the quoted list the report requests carry.
    EXPECT_EQ(p.value(u"Shops"_s).stringValue(), u"12"_s);
    EXPECT_EQ(p.value(u"VipCode"_s).stringValue(), u" 张 "_s) << "the search goes as typed";
    EXPECT_EQ(p.value(u"VipFlag"_s).stringValue(), QString());
    EXPECT_EQ(p.value(u"SortType"_s).intValue(), 3);
    // A shop id with quotes, a comma or a space is replaced by an empty text, not repaired: "'12'"
    // does not become 12. The key stays in the map.
    for (const QString& bad : {u"12','13"_s, u"'12'"_s, u"1 2"_s})
        EXPECT_EQ(ReportsRequests::balanceInquiryParams({.shopId = bad}).value(u"Shops"_s).stringValue(), QString())
            << bad.toStdString();
}

// Milliseconds since the epoch for a local wall-clock time, so the expected ranges move with the
// machine's time zone just as local dates do. The milliseconds part is zero, so a month's end is
// 23:59:59.000.
qint64 localMs(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s)).toMSecsSinceEpoch();
}

// An empty range means that the text must be refused.
struct RangeCase
{
    QString text;
    std::optional<ReportsRequests::DrillRange> range;
};

class RegistrationRangeTable : public ::testing::TestWithParam<RangeCase>
{};

TEST_P(RegistrationRangeTable, ADayOrAMonthInLocalTimeAndNothingElse)
{
    // Comparing the optionals checks acceptance and both ends in one step, and relies on
    // DrillRange having an equality operator.
    EXPECT_EQ(ReportsRequests::registrationRange(GetParam().text), GetParam().range) << GetParam().text.toStdString();
}

// A month runs from its first midnight to the last second of its last day, so 2024-02 ends on the
// 29th. A day gives the same midnight for both ends. A day may be written without leading zeros,
// but a month alone needs two digits: 2024-3-5 passes and 2024-3 does not. Dates that do not
// exist, a trailing time and full-width digits give no range.
INSTANTIATE_TEST_SUITE_P(
    Dates, RegistrationRangeTable,
    ::testing::Values(
        RangeCase{u"2024-02"_s, ReportsRequests::DrillRange{localMs(2024, 2, 1), localMs(2024, 2, 29, 23, 59, 59)}},
        RangeCase{u"2023-12"_s, ReportsRequests::DrillRange{localMs(2023, 12, 1), localMs(2023, 12, 31, 23, 59, 59)}},
        RangeCase{u"2024-3-5"_s, ReportsRequests::DrillRange{localMs(2024, 3, 5), localMs(2024, 3, 5)}},
        RangeCase{u"2024-03-05"_s, ReportsRequests::DrillRange{localMs(2024, 3, 5), localMs(2024, 3, 5)}},
        RangeCase{u"2024-13"_s, std::nullopt}, RangeCase{u"2024-00"_s, std::nullopt},
        RangeCase{u"2023-02-29"_s, std::nullopt}, RangeCase{u"2024-03-05 00:00:00"_s, std::nullopt},
        RangeCase{u"2024-3"_s, std::nullopt}, RangeCase{u""_s, std::nullopt},
        RangeCase{u"２０２４-03"_s, std::nullopt}));

TEST(ReportsRequests, ARegistrationRowWithoutARangeDrillsWithoutDates)
{
    const ReportRequest day = ReportsRequests::registrationDetail(u"2024-03-05"_s);
    EXPECT_EQ(day.code, u"210020710_01_v1"_s);
    EXPECT_EQ(day.params.keys(), (QStringList{u"BeginDate"_s, u"EndDate"_s}));
    // Month 13 yields no range, so both date keys are left out together instead of being sent
    // empty or as zero.
    EXPECT_TRUE(ReportsRequests::registrationDetail(u"2024-13"_s).params.isEmpty());
    const JsonMap list = ReportsRequests::registrationsParams(1, 1);
    // The list request carries a page and a type but no dates; those come in only when a row is
    // drilled into.
    EXPECT_EQ(list.keys(), (QStringList{u"PN"_s, u"Type"_s}));
    EXPECT_EQ(list.value(u"Type"_s).intValue(), 1);
}

} // namespace
