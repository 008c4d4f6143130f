// The member-care presets, the return-visit day keys and remark rule, and the requests of the hub,
// the member-care lists and the return visits, as tables.

#include "features/service/member_care_pages.h"
#include "features/service/resturn_visit_page.h"
#include "features/service/service_requests.h"
#include "features/service/widgets/service_logic.h"
#include "features/service/widgets/service_vip_list.h"

#include "support/language_scope.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace R = ServiceRequests;

namespace {

// Collects the keys in the map's own iteration order. QStringList equality is order-sensitive, so
// comparing with this result pins the order of the keys as well as their presence.
QStringList keysOf(const JsonMap& m)
{
    QStringList out;
    for (const auto& [key, value] : m)
        out << key;
    return out;
}

} // namespace

TEST(MemberCareLogic, PresetsAreWholeSecondsAndTheMonthEndsAsEachListSays)
{
    // The 789 milliseconds are there on purpose: secMs has to drop them, so n is 14:30:05.000 and
    // every range below that ends at "now" ends on a whole second.
    const QDateTime now(QDate(2025, 12, 10), QTime(14, 30, 5, 789));
    const qint64 n = ServiceLogic::secMs(now);
    EXPECT_EQ(n % 1000, 0);
    EXPECT_EQ(ServiceLogic::monthAddRange(0, now), std::make_pair(n, n)) << "today is one instant";
    EXPECT_EQ(ServiceLogic::futureRange(0, now), std::make_pair(n, n));
    // The month starts at local midnight of its first day, the same local zone in which now was
    // built.
    const qint64 monthStart = QDateTime(QDate(2025, 12, 1), QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(ServiceLogic::monthAddRange(2, now), std::make_pair(monthStart, n)) << "new members: up to now";
    EXPECT_EQ(ServiceLogic::futureRange(2, now).second,
              QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)).toMSecsSinceEpoch())
        << "birthdays and expiry: the month's last second";
    // 604800000 ms is 7 × 24 × 3600 × 1000, so preset 1 of the new-member list reaches seven days
    // back from now. 2592000000 ms is 30 such days, and preset 3 of the other lists reaches that
    // far forward. The two functions share preset numbers but run in opposite directions.
    EXPECT_EQ(ServiceLogic::monthAddRange(1, now).first, n - 604800000);
    EXPECT_EQ(ServiceLogic::futureRange(3, now).second, n + 2592000000);
    // Index 4 has no computed range and throws instead of returning an empty one. In the lists it
    // is the chip that opens the custom period page, so a caller must branch before asking for a
    // range.
    EXPECT_THROW(ServiceLogic::futureRange(4, now), std::invalid_argument);
    EXPECT_EQ(ServiceLogic::quotedShopId(u"12"_s), u"'12'"_s);
}

TEST(MemberCareLogic, VisitDaysKeyByCalendarDateWithTheChineseWeekday)
{
    // Only a string holding a bare date gives a key. Blanks around it are trimmed and single
    // digits padded, and month 13 of 2024 rolls over to January 2025. A date with a time, a number
    // or null gives an empty key, even though the number here is an instant of that same 5 March
    // in UTC.
    const struct
    {
        Json value;
        const char16_t* key;
    } cases[] = {
        {Json(u"2024-3-5"_s), u"2024-03-05 星期二"},  {Json(u" 2024-03-05 "_s), u"2024-03-05 星期二"},
        {Json(u"2024-13-1"_s), u"2025-01-01 星期三"}, {Json(u"2024-03-05 10:00"_s), u""},
        {Json(qint64(1709596800000)), u""},           {Json(), u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServiceLogic::visitGroupKey(c.value), QString::fromUtf16(c.key));
    {
        // The key stays in Chinese whatever the language, and groupHeader turns it into the
        // display text. The scope ends with the block, so the expectations after it read the
        // default Chinese again.
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(ResturnVisitPage::groupHeader(u"2024-03-05 星期二"_s, 1),
                  u"Follow-ups for Tuesday, March 5, 2024: 1"_s);
        EXPECT_EQ(ResturnVisitPage::countLabel(1), u"Followed up 1 time"_s);
    }
    // An empty key still makes a group with a header. The blank that parts key and count remains,
    // which is why the text starts with a space.
    EXPECT_EQ(ResturnVisitPage::groupHeader(QString(), 2), u" 2条"_s);
    EXPECT_EQ(ResturnVisitPage::countLabel(0), u"尚未回访"_s);
    EXPECT_EQ(ResturnVisitPage::countLabel(3), u"已回访3次"_s);
}

TEST(MemberCareLogic, DayGroupsGatherRowsOfADayWhereTheFirstStood)
{
    const auto row = [](const char* day) {
        return DynamicModel(JsonMap{{u"RETURNVISITDATE"_s, QString::fromLatin1(day)}});
    };
    // The rows of 5 March are spelled differently and stand apart, with the 6th between them. Both
    // normalise to one key, so group 0 takes rows 0 and 2 and keeps the place of row 0.
    const auto groups = ResturnVisitPage::group({row("2024-3-5"), row("2024-3-6"), row("2024-03-05")});
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).first, u"2024-03-05 星期二"_s);
    EXPECT_EQ(groups.at(0).second.size(), 2);
}

TEST(MemberCareLogic, TheRemarkHoldsAtMost200CharactersAndAPasteIsCutThere)
{
    const QString full(200, u'a');
    const QString almost(195, u'a');
    // When an edit overflows, it is the inserted text that is shortened, never the text that was
    // there. In the third case 10 + 195 makes 205, five too many, so five of the ten pasted
    // characters stay in front of the untouched 195. In the last case 195 + 3 is 198 and passes
    // whole.
    const struct
    {
        QString old;
        int s, e;
        QString now;
        QString kept;
    } cases[] = {
        {full, 200, 200, full + u'b', full}, // typing at the end
        {full, 200, 200, full.left(199), full.left(199)}, // deleting works
        {almost, 0, 0, QString(10, u'x') + almost, QString(5, u'x') + almost}, // a paste before 200 is cut
        {almost, 195, 195, almost + u"xyz"_s, almost + u"xyz"_s}, // within the limit
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServiceLogic::visitRemark(c.old, c.s, c.e, c.now), c.kept);
    // A chosen day goes as its local midnight: west of UTC too it is the day shown.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(ServiceLogic::localDayMs(QDate(2025, 3, 1))),
              QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
}

TEST(MemberCareLogic, RequestsCarryTheirKeysInTheServersOrder)
{
    const JsonMap hub = R::hubCountsParams(u"12"_s);
    EXPECT_EQ(J::str(hub.value(u"ShopID"_s)), u"12"_s) << "unquoted";
    // A count of the wrong type ("x") and a key the answer lacks (INVCOUNT) both read as 0, so
    // callers need no check of their own.
    const auto counts = R::hubCounts(Json(JsonMap{{u"ADDCOUNT"_s, 120}, {u"DAYCOUNT"_s, u"x"_s}}));
    EXPECT_EQ(counts.value(u"ADDCOUNT"_s), 120);
    EXPECT_EQ(counts.value(u"DAYCOUNT"_s), 0);
    EXPECT_EQ(counts.value(u"INVCOUNT"_s), 0);

    // The shops arrive here already quoted and joined, unlike the bare id the hub sends.
    R::MemberCareQuery q{u"'1','2'"_s, 2, 10, 20, u"张"_s, 1};
    EXPECT_EQ(keysOf(R::memberCareParams(q)),
              (QStringList{u"ShopID"_s, u"PN"_s, u"BeginDate"_s, u"EndDate"_s, u"filter"_s, u"type"_s}));
    // An unset type leaves the key out altogether; it is not sent as an empty value.
    q.type.reset();
    EXPECT_FALSE(keysOf(R::memberCareParams(q)).contains(u"type"_s));
    const JsonMap visits = R::returnVisitsParams({u"12"_s, 1, 10, 20, QString(), -1});
    EXPECT_EQ(keysOf(visits),
              (QStringList{u"ShopID"_s, u"PN"_s, u"BeginDate"_s, u"EndDate"_s, u"filter"_s, u"filterIndex"_s}));
    // -1 is sent as a real value, not dropped as "no filter".
    EXPECT_EQ(J::integer(visits.value(u"filterIndex"_s)), -1);
    const JsonMap save = R::saveReturnVisitParams(u"RV1"_s, u" "_s, false);
    EXPECT_EQ(keysOf(save), (QStringList{u"DetailID"_s, u"Remark"_s, u"IsReturnVisit"_s}));
    // The flag travels as the text "false", not as a JSON boolean.
    EXPECT_EQ(J::str(save.value(u"IsReturnVisit"_s)), u"false"_s);
}

TEST(MemberCareLogic, RowsReadTheirFlagsCountsAndSelection)
{
    // STATUS is matched although it comes as a string, and any debt adds the second flag. The
    // flags come in a fixed order, since the lists are compared in order.
    const DynamicModel blocked(JsonMap{{u"STATUS"_s, u"2"_s}, {u"OWEMONEY"_s, 3.5}});
    EXPECT_EQ(MonthAddVipPage::flags(blocked), (QStringList{u"挂失"_s, u"欠款"_s}));
    const DynamicModel count(JsonMap{{u"GOODSNAME"_s, u"洗剪吹"_s}, {u"ISINVALID"_s, false}, {u"CALCCOUNT"_s, 1}});
    EXPECT_EQ(InvalidVipPage::goodsText(count), u"洗剪吹 x 1次"_s);
    {
        LanguageScope en(S::Kind::En);
        EXPECT_EQ(InvalidVipPage::goodsText(count), u"洗剪吹 x 1 time"_s);
        // Without ISINVALID the item counts as one with a number of uses, just as with false. Only
        // true, as for the card below, leaves the name without a count.
        const DynamicModel three(JsonMap{{u"GOODSNAME"_s, u"A"_s}, {u"CALCCOUNT"_s, 3}});
        EXPECT_EQ(InvalidVipPage::goodsText(three), u"A x 3 times"_s);
    }
    const DynamicModel timeCard(JsonMap{{u"GOODSNAME"_s, u"月卡"_s}, {u"ISINVALID"_s, true}});
    EXPECT_EQ(InvalidVipPage::goodsText(timeCard), u"月卡"_s);

    // Two ticked items of one member hand the member over once, with only its three keys.
    const QList<DynamicModel> rows = {
        DynamicModel(JsonMap{{u"ID"_s, u"V1"_s},
                             {u"NAME"_s, u"a"_s},
                             {u"MOBILENO"_s, u"1"_s},
                             {u"GOODSNAME"_s, u"x"_s},
                             {u"ISSELECT"_s, 1}}),
        DynamicModel(JsonMap{{u"ID"_s, u"V1"_s}, {u"NAME"_s, u"a"_s}, {u"GOODSNAME"_s, u"y"_s}, {u"ISSELECT"_s, 1}}),
        DynamicModel(JsonMap{{u"ID"_s, u"V2"_s}, {u"ISSELECT"_s, 0}}),
        DynamicModel(JsonMap{{u"NAME"_s, u"no id"_s}, {u"ISSELECT"_s, 1}}),
    };
    // V1 appears twice and is taken once, V2 is not ticked, and the row without an ID is kept
    // because there is nothing to match it by: two members from four rows. MOBILENO stands only in
    // V1's first row, so a later duplicate must not replace the first.
    const QList<VipInfoModel> vips = ServiceVipList::selectedVips(rows);
    ASSERT_EQ(vips.size(), 2);
    EXPECT_EQ(keysOf(vips.at(0).values()), (QStringList{u"ID"_s, u"NAME"_s, u"MOBILENO"_s}));
    EXPECT_EQ(vips.at(1).NAME(), u"no id"_s);
}
