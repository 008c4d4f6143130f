// The rate-limit marker, the failure it becomes, and the card that counts it down.
#include "fake_dashboard_time.h"
#include "features/dashboard/dashboard_load_failure.h"
#include "features/dashboard/dashboard_reader.h"
#include "features/dashboard/dashboard_request_scheduler.h"
#include "language_scope.h"

#include "core/net/api_exception.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct MarkerCase
{
    const char* name;
    QString message;
    qint64 seconds; // 0: the error stays as it is
};

class RateLimitMarker : public ::testing::TestWithParam<MarkerCase>
{
protected:
    // Built before the test body runs, so the limit starts on a clock that stands still. That lets
    // remaining() be compared for the exact number of seconds.
    FakeDashboardTime time;
};

} // namespace

TEST_P(RateLimitMarker, OnlyAMarkerStandingAloneBecomesALimit)
{
    const MarkerCase& c = GetParam();
    const std::exception_ptr error = std::make_exception_ptr(ApiException(c.message));
    const std::exception_ptr normalized = normalizeDashboardFailure(error);
    const DashboardRateLimitFailure* limit = dashboardRateLimitOf(normalized);
    if (c.seconds == 0) {
        // Exception pointers compare equal when they refer to the same exception object, so a
        // rewrapped copy with the same text would fail here.
        EXPECT_EQ(normalized, error) << "the same error object";
        EXPECT_EQ(limit, nullptr);
        return;
    }
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->seconds(), c.seconds);
    EXPECT_EQ(limit->remaining(), std::chrono::seconds(c.seconds));
}

// The accepted values run from 1 to 86400, one day in seconds; both ends have a row on either side
// or at the edge. A letter or underscore touching the marker spoils it, while a blank, a bracket
// or a full-width comma may stand beside it. The twenty nines exceed a signed 64-bit number and
// must be refused, not wrapped into some valid count.
INSTANTIATE_TEST_SUITE_P(Table, RateLimitMarker,
                         ::testing::Values(MarkerCase{"TheWholeMessage", u"DASHBOARD_RATE_LIMIT:45"_s, 45},
                                           MarkerCase{"AfterTextBeforeAFullWidthComma",
                                                      u"请求过于频繁 DASHBOARD_RATE_LIMIT:30，请稍后"_s, 30},
                                           MarkerCase{"BeforeABlank", u"(DASHBOARD_RATE_LIMIT:7 retry)"_s, 7},
                                           MarkerCase{"GluedToAFollowingLetter", u"DASHBOARD_RATE_LIMIT:12s"_s, 0},
                                           MarkerCase{"GluedToAPrecedingLetter", u"xDASHBOARD_RATE_LIMIT:12"_s, 0},
                                           MarkerCase{"AfterAnUnderscore", u"_DASHBOARD_RATE_LIMIT:12"_s, 0},
                                           MarkerCase{"ZeroSeconds", u"DASHBOARD_RATE_LIMIT:0"_s, 0},
                                           MarkerCase{"MoreThanADay", u"DASHBOARD_RATE_LIMIT:86401"_s, 0},
                                           MarkerCase{"ExactlyADay", u"DASHBOARD_RATE_LIMIT:86400"_s, 86400},
                                           MarkerCase{"DigitsBeyondSixtyFourBits",
                                                      u"DASHBOARD_RATE_LIMIT:99999999999999999999"_s, 0},
                                           MarkerCase{"LowerCase", u"dashboard_rate_limit:12"_s, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RateLimitFailure, SecondsOutsideOneDayAreAnArgumentError)
{
    FakeDashboardTime time;
    for (const qint64 seconds : {qint64(0), qint64(86401), qint64(-5)}) {
        try {
            DashboardRateLimitFailure failure(seconds);
            // Reached when the constructor accepted the value, so a lack of an exception is
            // reported with the number that got through.
            ADD_FAILURE() << "accepted " << seconds;
        } catch (const DashboardArgumentError& e) {
            EXPECT_EQ(e.name(), u"seconds"_s);
            EXPECT_EQ(e.message(), u"Must be between 1 and 86400."_s);
        }
    }
    // Anything that is no server error is left alone, a limit too.
    const auto format = std::make_exception_ptr(DashboardFormatError(u"Result must be an object."_s));
    EXPECT_EQ(normalizeDashboardFailure(format), format);
    const auto limit = std::make_exception_ptr(DashboardRateLimitFailure(5));
    EXPECT_EQ(normalizeDashboardFailure(limit), limit);
}

// A change of the system clock neither stretches nor ends a countdown; retryAt stays the wall moment.
TEST(RateLimitFailure, TheCountdownRunsOnTheMonotonicClock)
{
    FakeDashboardTime time;
    const DashboardRateLimitFailure failure(20);
    EXPECT_EQ(failure.retryAt(), DashboardClock::debugNow().addSecs(20));
    // The wall clock goes back one hour, then forward two, and the remaining time ignores both.
    // Only advance() counts: 20 - 5 = 15 seconds, then 15 - 15 = 0, at which point the limit is no
    // longer active.
    time.shiftWallClock(-3600s);
    EXPECT_EQ(failure.remaining(), 20s);
    time.shiftWallClock(7200s);
    time.advance(5s);
    EXPECT_EQ(failure.remaining(), 15s);
    EXPECT_TRUE(failure.isActive());
    time.advance(15s);
    EXPECT_EQ(failure.remaining(), 0s);
    EXPECT_FALSE(failure.isActive());
}

namespace {

class FailureCardTest : public ::testing::Test
{
protected:
    FakeDashboardTime time;
    int retries = 0;
    std::function<void()> retry = [this] { ++retries; };
};

} // namespace

TEST_F(FailureCardTest, ARateLimitCountsDownEverySecondAndThenAllowsRetry)
{
    LanguageScope zh(S::Kind::Zh);
    // The limit starts here, 800 ms before the card is built, so the card joins a countdown
    // already running. Seconds are rounded up: 9.2 shows as 10, 9.001 still as 10, and exactly 9
    // as 9. The change of text therefore falls 200 ms after the card appears, on the limit's own
    // second and not one second after the card was made.
    const auto limit = normalizeDashboardFailure(std::make_exception_ptr(ApiException(u"DASHBOARD_RATE_LIMIT:10"_s)));
    time.advance(800ms); // 9.2 s left
    DashboardLoadFailure card({.failure = limit, .onRetry = retry});
    EXPECT_EQ(card.message(), u"请求受限，请在 10 秒后重试"_s);
    EXPECT_FALSE(card.retryEnabled());
    time.advance(199ms);
    EXPECT_EQ(card.message(), u"请求受限，请在 10 秒后重试"_s);
    time.advance(1ms);
    EXPECT_EQ(card.message(), u"请求受限，请在 9 秒后重试"_s);
    time.advance(8s);
    EXPECT_EQ(card.message(), u"请求受限，请在 1 秒后重试"_s);
    // A click on the disabled button must not reach the callback; the same click after the last
    // second counts once.
    card.retryButton()->click();
    EXPECT_EQ(retries, 0);
    time.advance(1s);
    EXPECT_EQ(card.message(), u"限制已解除，可以重试"_s);
    EXPECT_TRUE(card.retryEnabled());
    EXPECT_EQ(time.armedTimers(), 0) << "no tick after the limit is over";
    card.retryButton()->click();
    EXPECT_EQ(retries, 1);
}

TEST_F(FailureCardTest, AnyOtherFailureShowsTheGeneralTextAndRetriesUnlessLoading)
{
    LanguageScope en(S::Kind::En);
    // Three ways to be an ordinary failure: a format error, a server error with other text, and a
    // marker with 0 seconds, which is not a valid limit.
    const QList<std::exception_ptr> failures = {
        std::make_exception_ptr(DashboardFormatError(u"Result must be an object."_s)),
        std::make_exception_ptr(ApiException(u"服务器异常"_s)),
        std::make_exception_ptr(ApiException(u"DASHBOARD_RATE_LIMIT:0"_s)),
    };
    for (const std::exception_ptr& failure : failures) {
        DashboardLoadFailure card({.failure = failure, .onRetry = retry});
        EXPECT_EQ(card.message(), u"Dashboard unavailable. Please retry."_s);
        EXPECT_FALSE(card.isRateLimit());
        EXPECT_TRUE(card.retryEnabled());
        card.setLoading(true);
        EXPECT_FALSE(card.retryEnabled());
    }
    // Without a retry callback the button stays disabled even though nothing is loading.
    DashboardLoadFailure noAction({.failure = failures.first()});
    EXPECT_FALSE(noAction.retryEnabled());
}

TEST_F(FailureCardTest, ANewFailureObjectStartsItsOwnCountdown)
{
    LanguageScope hant(S::Kind::ZhHant);
    auto first = normalizeDashboardFailure(std::make_exception_ptr(ApiException(u"DASHBOARD_RATE_LIMIT:3"_s)));
    DashboardLoadFailure card({.failure = first, .onRetry = retry});
    EXPECT_EQ(card.message(), u"請求受限，請在 3 秒後重試"_s);
    time.advance(2s);
    card.setFailure(first); // the same object: nothing starts over
    EXPECT_EQ(card.message(), u"請求受限，請在 1 秒後重試"_s);
    // Passes the raw server error, so the card has to recognise the marker itself. One armed timer
    // at the end shows that the new countdown replaced the old one instead of running beside it.
    card.setFailure(std::make_exception_ptr(ApiException(u"DASHBOARD_RATE_LIMIT:45"_s)));
    EXPECT_EQ(card.message(), u"請求受限，請在 45 秒後重試"_s);
    EXPECT_EQ(time.armedTimers(), 1);
}
