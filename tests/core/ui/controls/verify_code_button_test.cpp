// The SMS code button: countdown on an injected clock, failures re-enable at once.

#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/ui/controls/verify_code_button.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"
#include "support/await_task.h"
#include "support/language_scope.h"

#include <QTest>
#include <optional>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class HandTicker : public SecondTicker
{
public:
    void start() override
    {
        active_ = true;
        ++starts;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    void fire(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            if (active_)
                emit tick();
    }
    int starts = 0;

private:
    bool active_ = false;
};

TEST(VerifyCodeButtonTest, CountsDownSixtySecondsAfterASentCode)
{
    // The language changes half way through the count-down.
    std::optional<LanguageScope> language;
    language.emplace(S::Kind::Zh);
    int requests = 0;
    auto answer = std::make_shared<Completion>();
    auto* ticker = new HandTicker;
    VerifyCodeButton button(
        [&]() -> QCoro::Task<bool> {
            ++requests;
            co_await Completion::wait(answer);
            co_return true;
        },
        ticker);
    EXPECT_EQ(button.text(), u"获取验证码"_s);
    auto first = button.tap();
    auto second = button.tap(); // a second tap while requesting sends nothing
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), u"获取验证码"_s);
    answer->finish();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_TRUE(ticker->isActive());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), u"获取验证码"_s) << "the first second still says Get code";
    ticker->fire();
    EXPECT_EQ(button.text(), u"59秒后重发"_s);
    language.reset();
    language.emplace(S::Kind::En);
    ticker->fire(58);
    EXPECT_EQ(button.text(), u"Resend in 1s"_s);
    EXPECT_FALSE(button.isEnabled());
    ticker->fire();
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(ticker->isActive());
    EXPECT_EQ(button.text(), u"Get code"_s);
}

TEST(VerifyCodeButtonTest, AFailedOrThrowingRequestReEnablesAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<QCoro::Task<bool>()> request;
    };
    const Case cases[] = {
        {"answers false", []() -> QCoro::Task<bool> { co_return false; }},
        {"throws",
         []() -> QCoro::Task<bool> {
             throw std::runtime_error("offline");
             co_return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* ticker = new HandTicker;
        VerifyCodeButton button(c.request, ticker);
        awaitTask(button.tap());
        EXPECT_TRUE(button.isEnabled());
        EXPECT_FALSE(button.isCounting());
        EXPECT_EQ(ticker->starts, 0);
    }
}

} // namespace
