/*
 * Checks how a report query works out its time range, shop list and extra values, and how the
 * report tab titles are worded. The fixture replaces the query's clock with one that reads now_,
 * so presets can be compared to the microsecond. Signing in through the session sets the login
 * shop that a query without a shop argument falls back on. The clock is shared by all queries, so
 * it has to be cleared after each test.
 */
#include "core/report/report_query.h"

#include "core/session/session.h"
#include "loopback_fixture.h"
#include "shared/models/login_model.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// 3,600 seconds times 1,000,000 microseconds.
constexpr qint64 kHourUs = 3'600'000'000;

class ReportQueryTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // 00:30 local time, on a day well away from any clock change.
        now_ = QDateTime(QDate(2026, 3, 4), QTime(0, 30)).toMSecsSinceEpoch() * 1000 + 123;
        // The lambda reads now_ through this at each call, so it must not outlive the fixture. The
        // 123 microseconds in now_ make the exact comparisons fail if a range is ever cut to whole
        // milliseconds.
        ReportQuery::setClock([this] { return now_; });
    }
    void TearDown() override
    {
        // Taken out while the fixture still exists, because the clock holds a pointer to it.
        ReportQuery::setClock({});
        LoopbackTest::TearDown();
    }
    static void signIn(const QString& shopId)
    {
        LoginModel login;
        login.setShopID(shopId);
        Session::instance().beginLogin(login, u"s"_s);
    }
    // Microseconds since the epoch, set in SetUp.
    qint64 now_ = 0;
};

struct PresetCase
{
    int tab;
    qint64 beginHours; // before now
    qint64 endHours;
};

class ReportQueryPresetTest : public ReportQueryTest, public ::testing::WithParamInterface<PresetCase>
{};

// With now at 00:30, tab 2 begins 168 hours earlier, again at 00:30, and ends at now.
TEST_P(ReportQueryPresetTest, RangesAreElapsedHoursBackFromNow)
{
    const PresetCase c = GetParam();
    const ReportQuery q = ReportQuery::preset(c.tab, 3);
    EXPECT_EQ(q.tab(), c.tab);
    EXPECT_EQ(q.beginUs(), now_ - c.beginHours * kHourUs);
    EXPECT_EQ(q.endUs(), now_ - c.endHours * kHourUs);
    EXPECT_EQ(q.segment(), 3);
    EXPECT_TRUE(q.extra().isEmpty());
    // Neither end is cut to a day boundary.
    EXPECT_EQ(q.begin().time(), QTime(0, 30));
    EXPECT_EQ(q.end().time(), QTime(0, 30));
}

// The hours are 7 × 24 = 168 and 30 × 24 = 720. Tab 1 has both ends at 24, so its range has no
// length. Tab 4 and the out-of-range 7 both begin and end at now.
INSTANTIATE_TEST_SUITE_P(Tabs, ReportQueryPresetTest,
                         ::testing::Values(PresetCase{0, 0, 0}, PresetCase{1, 24, 24}, PresetCase{2, 168, 0},
                                           PresetCase{3, 720, 0}, PresetCase{4, 0, 0}, PresetCase{7, 0, 0}));

TEST_F(ReportQueryTest, YesterdayAtHalfPastMidnightIsTheSameMinuteOfThePreviousDay)
{
    const ReportQuery q = ReportQuery::preset(1);
    EXPECT_EQ(q.begin(), QDateTime(QDate(2026, 3, 3), QTime(0, 30)));
    EXPECT_EQ(q.begin(), q.end());
    EXPECT_EQ(q.beginStr(), u"2026-03-03"_s);
}

// Plain C++ division truncates towards zero and would turn -1001 into -1; the expected value is
// -2. Positive values drop the remainder, so 1999 gives 1.
TEST_F(ReportQueryTest, MillisecondsRoundTowardsNegativeInfinity)
{
    const struct
    {
        qint64 micros;
        qint64 ms;
    } cases[] = {{-1, -1}, {0, 0}, {-1000, -1}, {-1001, -2}, {999, 0}, {1999, 1}, {-999'999, -1000}};
    for (const auto& c : cases) {
        const ReportQuery q = ReportQuery::fromMicros(4, c.micros, c.micros, u"''"_s, 0, JsonMap());
        EXPECT_EQ(q.beginMs(), c.ms) << c.micros;
        EXPECT_EQ(q.endMs(), c.ms) << c.micros;
    }
}

// Leaving the argument out falls back on the login shop, while passing an empty text does not.
TEST_F(ReportQueryTest, ShopsComeFromTheArgumentOrTheLoginShop)
{
    EXPECT_EQ(ReportQuery::preset(0).shops(), u"''"_s) << "nobody signed in";
    signIn(u"12"_s);
    EXPECT_EQ(ReportQuery::preset(0).shops(), u"'12'"_s);
    EXPECT_EQ(ReportQuery::preset(2, 0, u"'3','7'"_s).shops(), u"'3','7'"_s);
    EXPECT_EQ(ReportQuery::preset(2, 0, QString()).shops(), QString()) << "an empty text is kept as it is";
}

// A quote, a comma, a space or no id at all gives the list '' instead of a quoted id. Letters,
// digits, an underscore and a hyphen pass.
TEST_F(ReportQueryTest, ALoginShopIdThatIsNotPlainGivesTheEmptyList)
{
    for (const QString& id : {u"1'2"_s, u"3,4"_s, u"a b"_s, QString()}) {
        signIn(id);
        EXPECT_EQ(ReportQuery::loginShopIds(), u"''"_s) << id.toStdString();
    }
    signIn(u"shop_9-A"_s);
    EXPECT_EQ(ReportQuery::loginShopIds(), u"'shop_9-A'"_s);
}

// The base has tab 1 and segment 0; the copy gets tab 4 and the given segment, and keeps the rest.
TEST_F(ReportQueryTest, CopyWithMakesACustomQueryOfTheSameRange)
{
    JsonMap extra;
    extra.insert(u"code"_s, u"A1"_s);
    const ReportQuery base = ReportQuery::fromMicros(1, 5'000, 9'000, u"'3'"_s, 0, extra);
    const ReportQuery copy = base.copyWith(2);
    EXPECT_EQ(copy.tab(), 4);
    EXPECT_EQ(copy.segment(), 2);
    EXPECT_EQ(copy.beginUs(), 5'000);
    EXPECT_EQ(copy.endUs(), 9'000);
    EXPECT_EQ(copy.shops(), u"'3'"_s);
    EXPECT_EQ(copy.str(u"code"_s), u"A1"_s);
}

// A JSON null and an absent key both read as an empty text.
TEST_F(ReportQueryTest, ExtraValuesReadAsTextAndFlag)
{
    JsonMap extra;
    extra.insert(u"n"_s, qint64(12));
    extra.insert(u"null"_s, Json());
    const ReportQuery q(4, QDateTime(), QDateTime(), QString(), 0, extra);
    EXPECT_EQ(q.str(u"n"_s), u"12"_s);
    EXPECT_EQ(q.str(u"null"_s), QString());
    EXPECT_EQ(q.str(u"absent"_s), QString());
    EXPECT_FALSE(q.flag());

    // The flag is read from the isBack key and takes a boolean or the texts 1 and 0.
    const struct
    {
        Json value;
        bool flag;
    } flags[] = {{Json(true), true}, {Json(u"1"_s), true}, {Json(false), false}, {Json(u"0"_s), false}};
    for (const auto& f : flags) {
        JsonMap e;
        e.insert(u"isBack"_s, f.value);
        EXPECT_EQ(ReportQuery(4, QDateTime(), QDateTime(), QString(), 0, e).flag(), f.flag)
            << f.value.encodeText().toStdString();
    }
}

TEST_F(ReportQueryTest, TabTitlesFollowTheMessageSet)
{
    EXPECT_EQ(localizedReportTabTitles(*TestMessageSet::of(S::Kind::Zh)), defaultReportTabTitles);
    EXPECT_EQ(localizedReportTabTitles(*TestMessageSet::of(S::Kind::ZhHant)).last(), u"其他"_s);
    EXPECT_EQ(localizedReportTabTitles(*TestMessageSet::of(S::Kind::En)),
              QStringList({u"Today"_s, u"Yesterday"_s, u"7 days"_s, u"30 days"_s, u"Custom"_s}));
}

// Only the start and the tail of the text are compared; the two times between them are left open.
TEST_F(ReportQueryTest, DebugTextNamesEveryField)
{
    const ReportQuery q = ReportQuery::fromMicros(2, 0, 0, u"'3'"_s, 1, JsonMap());
    const QString text = q.toString();
    EXPECT_TRUE(text.startsWith(u"ReportQuery(tab: 2, begin: "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u", shops: '3', segment: 1, extra: {})"_s)) << text.toStdString();
}

} // namespace
