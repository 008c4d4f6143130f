/*
 * Opens the phone number prompt, the alert with buttons and the yes or no question on a test
 * navigator and answers them as a user would. Each round starts the task, settles until the dialog
 * is the top route, presses a button or Escape, and then finishes the task to read its answer.
 */
#include "core/platform/device_services.h"
#include "core/platform/modal_dialog.h"
#include "core/ui/dialogs/hud.h"
#include "language_scope.h"
#include "platform_fakes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

// Device prompts without a replacement go through the program's own dialogs and messages.
namespace {

class DeviceDialogsTest : public PlatformTest
{
protected:
    // Null when no route is open. labels() uses the result unchecked, so call that one only while
    // a dialog is showing.
    QWidget* dialog() const
    {
        Route* route = nav.navigator->top();
        return route ? route->content() : nullptr;
    }
    QStringList labels() const
    {
        QStringList out;
        for (auto* l : dialog()->findChildren<QLabel*>())
            out << l->text();
        return out;
    }
};

TEST_F(DeviceDialogsTest, PhoneNumberPromptIsTheSharedAlertAndCopies)
{
    LanguageScope english(S::Kind::En);
    // Shortens the time messages stay up to a hundredth. The scale is global, so the end of the
    // test sets it back to 1.
    Hud::setDurationScale(0.01);
    auto task = Phone::call(QStringLiteral("0571-88888888"));
    settle();
    ASSERT_EQ(nav.navigator->top()->name(), QStringLiteral("AlertButtonsDialog"));
    EXPECT_TRUE(labels().contains(QStringLiteral("Phone number")));
    EXPECT_TRUE(labels().contains(QStringLiteral("0571-88888888")));
    ASSERT_NE(find(QStringLiteral("dialogButton1")), nullptr);
    EXPECT_EQ(find(QStringLiteral("dialogButton0"))->text(), QStringLiteral("Cancel"));
    saveShot(nav.window.get(), QStringLiteral("device_dialog_en"));
    find(QStringLiteral("dialogButton1"))->click();
    finish(task);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0571-88888888"));
    EXPECT_EQ(Hud::history().value(Hud::history().size() - 1), QStringLiteral("Copied"));
    Hud::setDurationScale(1);
}

TEST_F(DeviceDialogsTest, AnswersOfTheSharedDialogs)
{
    // The answer is the index of the pressed button. Escape gives no value at all, which keeps
    // closing the dialog apart from pressing button 0.
    const struct
    {
        const char* name;
        const char* press; // none: Escape
        std::optional<int> expected;
    } alerts[] = {{"cancel", "dialogButton0", 0}, {"second", "dialogButton1", 1}, {"escape", nullptr, std::nullopt}};
    for (const auto& c : alerts) {
        SCOPED_TRACE(c.name);
        auto task = DeviceDialogs::alertButtons(QStringLiteral("T"), QStringLiteral("M"),
                                                {QStringLiteral("No"), QStringLiteral("Yes")});
        settle();
        ASSERT_NE(dialog(), nullptr);
        if (c.press)
            find(QString::fromLatin1(c.press))->click();
        else
            QTest::keyClick(dialog(), Qt::Key_Escape);
        EXPECT_EQ(finish(task), c.expected);
        settle();
    }

    auto ask = DeviceDialogs::ask(QStringLiteral("Contact support?"));
    settle();
    ASSERT_EQ(nav.navigator->top()->name(), QStringLiteral("AskDialog"));
    find(QStringLiteral("dialogConfirm"))->click();
    EXPECT_TRUE(finish(ask));
    settle();
    // The question is asked again because a dialog gives one answer; cancelling yields a plain
    // false.
    auto declined = DeviceDialogs::ask(QStringLiteral("Contact support?"));
    settle();
    find(QStringLiteral("dialogCancel"))->click();
    EXPECT_FALSE(finish(declined));
}

} // namespace
