// A write that keeps its page open (a change sent at once, a dialog's confirm): the waiting notice
// stands while it is out and goes with the answer; a lost answer is told as possibly done, and the
// same write goes again only after the user was asked.

#include "core/ui/form/record_write.h"

#include "core/app/app_navigator.h"
#include "core/net/unanswered_writes.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "shared/models/login_model.h"
#include "support/await_task.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A write the table guards: a user's shops.
const QString kCode = u"2100108_v1"_s;

// Submits writes to the loopback server from a page pushed in a test window and keeps what came of
// them: told for the texts the Hud localizes, busy and taken for the request's callbacks, sent()
// for what reached the server.
class RecordWriteTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        LoginModel login;
        login.setShopID(u"900101"_s);
        Session::instance().beginLogin(login, u"sid"_s);
        // The record of lost answers is shared by the whole process; an entry left by another test
        // would make a first submit ask before it sends.
        UnansweredWrites::instance().clear();
        // Each text passes through unchanged and is noted on the way, so told can be searched for
        // a notice that has since gone.
        Hud::setTextLocalizer([this](const QString& text) {
            told << text;
            return text;
        });
        // exchange clears holdNext as it reads it, so one reply is held and the requests after it
        // are answered at once.
        server.on(kCode, [this](const LoopbackRequest&) {
            LoopbackReply reply = LoopbackReply::ok(JsonMap{{u"ID"_s, u"U1"_s}});
            return std::exchange(holdNext, false) ? reply.hold() : reply;
        });
        nav = std::make_unique<NavHarness>(QSize(700, 600));
        nav->setRoot(u"RootPage"_s);
        page = new ProbePage(u"Editor"_s, nullptr);
        [[maybe_unused]] auto shown = AppNavigator::push(page.data());
        NavHarness::settle();
    }
    void TearDown() override
    {
        nav.reset();
        // The localizer captures this fixture, so it must not stay with the Hud past the fixture's
        // end.
        Hud::setTextLocalizer({});
        UnansweredWrites::instance().clear();
        LoopbackTest::TearDown();
    }

    // Every call builds the same code and params, which makes a second submit the same write as
    // the first. The callbacks capture the fixture, so a task must be finished before the test
    // ends.
    RecordWrite::Request write()
    {
        return {.code = kCode,
                .params = JsonMap{{u"UserID"_s, u"U1"_s}},
                .busy = [this](bool on) { busy = on; },
                .done = [this](const Json& data) { taken = data; },
                .pop = false,
                .waitingText = u"正在保存门店权限..."_s};
    }
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] { return done(); }, 5000);
    }
    QLabel* question() const
    {
        auto* l = nav->window->findChild<QLabel*>(u"dialogMessage"_s);
        return l && l->isVisible() ? l : nullptr;
    }
    // Gives the text of the question it answered, or a null string if none came within the wait,
    // which then fails the caller's comparison. The text is read before the click, since the label
    // may go with the dialog.
    QString answer(const QString& button)
    {
        if (!waitFor([&] { return question() != nullptr; }))
            return QString();
        const QString asked = question()->text();
        QTest::mouseClick(nav->window->findChild<QAbstractButton*>(button), Qt::LeftButton);
        waitFor([&] { return question() == nullptr; });
        FrameScheduler::settle();
        return asked;
    }
    int sent() const { return int(server.requestsFor(kCode).size()); }

    std::unique_ptr<NavHarness> nav;
    QPointer<ProbePage> page;
    QStringList told;
    std::optional<Json> taken;
    bool busy = false;
    bool holdNext = false;
};

} // namespace

TEST_F(RecordWriteTest, TheWaitingNoticeStandsWhileTheWriteIsOutAndThePageStays)
{
    holdNext = true;
    QCoro::Task<std::optional<Json>> submitting = RecordWrite::submit(page, write());
    // A held request has reached the server and has no answer yet; what is checked next belongs to
    // that time.
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(told.contains(u"正在保存门店权限..."_s));
    EXPECT_TRUE(Hud::waitingActive());
    EXPECT_TRUE(busy);
    server.releaseHeld();
    const std::optional<Json> data = awaitTask(std::move(submitting));
    ASSERT_TRUE(data.has_value());
    EXPECT_FALSE(Hud::waitingActive()) << "the notice goes with the answer";
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(J::str(J::map(*taken).value(u"ID"_s)), u"U1"_s);
    NavHarness::settle();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible()) << "a write that keeps its page does not close it";
}

TEST_F(RecordWriteTest, ALostAnswerIsToldAndTheSameWriteIsAskedForBeforeItGoesAgain)
{
    holdNext = true;
    QCoro::Task<std::optional<Json>> first = RecordWrite::submit(page, write());
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    server.dropHeld();
    EXPECT_FALSE(awaitTask(std::move(first)).has_value());
    EXPECT_TRUE(told.contains(UnansweredWrites::lostText()));
    EXPECT_FALSE(Hud::waitingActive());
    EXPECT_FALSE(busy);
    EXPECT_FALSE(taken.has_value());

    // The task is awaited only after the dialog is answered; awaiting it first would wait on a
    // question nobody clicks.
    QCoro::Task<std::optional<Json>> second = RecordWrite::submit(page, write());
    EXPECT_EQ(answer(u"dialogCancel"_s), UnansweredWrites::resendQuestion());
    EXPECT_FALSE(awaitTask(std::move(second)).has_value());
    EXPECT_EQ(sent(), 1) << "a no sends nothing";
    EXPECT_FALSE(busy);

    QCoro::Task<std::optional<Json>> third = RecordWrite::submit(page, write());
    EXPECT_EQ(answer(u"dialogConfirm"_s), UnansweredWrites::resendQuestion());
    EXPECT_TRUE(awaitTask(std::move(third)).has_value());
    // One from the first submit, whose answer was lost, and one from the third; the second was
    // refused and adds none.
    EXPECT_EQ(sent(), 2);
    EXPECT_TRUE(taken.has_value());
}
