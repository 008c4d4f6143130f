// Changing the password against the loopback server: the digests sent, the mismatch caught before
// any request, one request for a double tap, and the right pane emptied after a change there.

#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "features/me/me_requests.h"
#include "features/me/my_page.h"
#include "features/me/new_passwd_page.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include "core/ui/adaptive/section_card.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The passwords must leave as 32 lower-case hexadecimal digits and not as typed. A password in
// Chinese characters is included to show that it takes the same form.
TEST(NewPasswdRequestTest, BothPasswordsGoAsLowerCaseDigests)
{
    const JsonMap params = MeRequests::changePasswordParams(u"旧密码"_s, u"abc123"_s);
    EXPECT_EQ(params.keys(), (QStringList{u"OldPswd"_s, u"NewPswd"_s}));
    const QRegularExpression digest(u"^[0-9a-f]{32}$"_s);
    for (const QString& key : params.keys())
        EXPECT_TRUE(digest.match(params.value(key).stringValue()).hasMatch()) << key.toStdString();
    // A fixed expected digest for "abc123" pins the method itself, which the pattern above cannot
    // do; the double-tap test expects the same value on the server.
    EXPECT_EQ(params.value(u"NewPswd"_s).stringValue(), u"e99a18c428cb38d5f260853678922e03"_s);
    // Catches one password being sent under both names.
    EXPECT_NE(params.value(u"OldPswd"_s).stringValue(), params.value(u"NewPswd"_s).stringValue());
}

namespace {

// An upper limit in milliseconds for the waits below. They return as soon as their condition
// holds, so a passing test does not spend it.
constexpr int kBound = 5000;

// An empty text means that no error is shown, whether the label was never made or is merely
// hidden. Visibility is asked relative to the field, so it does not depend on the window being on
// screen.
QString errorOf(AppTextField* field)
{
    return field->errorLabel() && field->errorLabel()->isVisibleTo(field) ? field->errorLabel()->text() : QString();
}

class NewPasswdPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // Requests are kept as they arrive, so a test can count them as well as read their
        // parameters.
        server.on(MeRequests::kChangePasswordCode, [this](const LoopbackRequest& r) {
            sent.append(r);
            return LoopbackReply::ok();
        });
        Session::instance().beginLogin(LoginModel(JsonMap{{u"CompanyID"_s, u"9001"_s}}), u"sid"_s);
    }
    void TearDown() override
    {
        // The window goes before the base fixture is taken down, so no page is left that could
        // still use the server.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Takes the page from the caller, so the same helper serves the form pushed by itself and the
    // Me page with the form in its right pane.
    void open(QSize size, AppPage* page)
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"MainTabsPage"_s);
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
    }
    // The fields are looked up in the whole window, so the form must already be open, either as a
    // page or in the pane; otherwise the lookup gives null and the call on it fails.
    void fill(const QString& current, const QString& fresh, const QString& confirm)
    {
        for (const auto& [name, text] :
             {std::pair{u"new-passwd-old-field"_s, current}, std::pair{u"new-passwd-new-field"_s, fresh},
              std::pair{u"new-passwd-confirm-field"_s, confirm}})
            nav->window->findChild<AppTextField*>(name)->setText(text);
    }
    // The name belongs to the bar, and the button that takes the click sits inside it.
    QAbstractButton* saveButton() const
    {
        return nav->window->findChild<QWidget*>(u"new-passwd-save"_s)->findChild<QAbstractButton*>();
    }

    LanguageScope language{S::Kind::Zh};
    std::unique_ptr<NavHarness> nav;
    QList<LoopbackRequest> sent;
};

} // namespace

TEST_F(NewPasswdPageTest, AMismatchShowsUnderTheConfirmationAndSendsNothing)
{
    auto* page = new NewPasswdPage;
    open(QSize(500, 800), page);
    fill(u"old"_s, u"new1"_s, u"new2"_s);
    // The two new passwords differ, so saving stops at the form: the message appears under the
    // confirmation and as a passing notice, and the focus moves to the field to correct.
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    NavHarness::settle();
    auto* confirm = page->findChild<AppTextField*>(u"new-passwd-confirm-field"_s);
    EXPECT_EQ(errorOf(confirm), u"新的密码与确认密码不一致"_s);
    EXPECT_TRUE(Hud::history().contains(u"新的密码与确认密码不一致"_s));
    EXPECT_TRUE(confirm->editor()->hasFocus());
    EXPECT_TRUE(sent.isEmpty());
    // Typing in another field keeps the error; typing in the confirmation removes it.
    page->findChild<AppTextField*>(u"new-passwd-new-field"_s)->setText(u"new3"_s);
    EXPECT_FALSE(errorOf(confirm).isEmpty());
    confirm->setText(u"new3"_s);
    EXPECT_TRUE(errorOf(confirm).isEmpty());
}

TEST_F(NewPasswdPageTest, ADoubleTapSendsOneRequestAndThePushedPageCloses)
{
    open(QSize(500, 800), new NewPasswdPage);
    fill(u"old"_s, u"abc123"_s, u"abc123"_s);
    QAbstractButton* save = saveButton();
    QTest::mouseClick(save, Qt::LeftButton);
    // The second click follows without a settle in between, so the form has to be closed to
    // further taps by the time the first click returns.
    QTest::mouseClick(save, Qt::LeftButton);
    // The stack falls from two names to the root alone, which happens only after the server has
    // answered, so counting the requests afterwards is meaningful.
    ASSERT_TRUE(QTest::qWaitFor([this] { return nav->names().size() == 1; }, kBound));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().param(u"NewPswd"_s), u"e99a18c428cb38d5f260853678922e03"_s);
    // The expected digest of "old" comes from the same builder as the request; the empty new
    // password plays no part because only OldPswd is read.
    EXPECT_EQ(sent.first().param(u"OldPswd"_s),
              MeRequests::changePasswordParams(u"old"_s, u""_s).value(u"OldPswd"_s).stringValue());
    EXPECT_TRUE(Hud::history().contains(u"修改密码成功"_s));
}

// In the pane there is no page to pop. Success empties the pane through the Me page, seen as
// generation 1, and both the detail and the selected tile are gone while the stack keeps its two
// names.
TEST_F(NewPasswdPageTest, AChangeInTheRightPaneLeavesItEmpty)
{
    auto* me = new MyPage;
    open(QSize(1280, 800), me);
    QTest::mouseClick(nav->window->findChild<QAbstractButton*>(u"my-menu-n修改密码"_s), Qt::LeftButton);
    NavHarness::settle();
    ASSERT_EQ(me->layout()->detailItem().toInt(), int(MyPageDestination::changePassword));
    fill(u"old"_s, u"abc123"_s, u"abc123"_s);
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([me] { return me->detailGeneration() == 1; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(me->layout()->detailItem().isValid());
    for (auto* tile : me->findChildren<MyPageMenuTile*>())
        EXPECT_FALSE(tile->isSelected()) << tile->objectName().toStdString();
    EXPECT_EQ(nav->names().size(), 2) << "the Me page stays";
}

TEST_F(NewPasswdPageTest, WideWindowsSplitTheFormAndTheBarDimsWhileBusy)
{
    // The immediate answer from SetUp() is replaced by one that comes 300 ms late, which leaves
    // time to look at the form while it is busy.
    server.clearHandlers();
    server.on(MeRequests::kChangePasswordCode, [this](const LoopbackRequest& r) {
        sent.append(r);
        return LoopbackReply::ok().after(300);
    });
    for (const auto& [width, split] : {std::pair{500, false}, std::pair{1280, true}}) {
        SCOPED_TRACE(width);
        auto* page = new NewPasswdPage;
        open(QSize(width, 800), page);
        EXPECT_EQ(page->findChild<QWidget*>(u"new-passwd-wide"_s) != nullptr, split);
        EXPECT_EQ(page->findChildren<SectionCard*>().size(), split ? 2 : 1);
    }
    // The loop leaves the 1280 wide form open, and it is fetched again because the pointer inside
    // the loop is out of scope.
    auto* page = nav->window->findChild<NewPasswdPage*>(u"NewPasswdPage"_s);
    fill(u"old"_s, u"abc123"_s, u"abc123"_s);
    QTest::mouseClick(saveButton(), Qt::LeftButton);
    // Once the request has arrived the answer is still held back, so the checks below fall into
    // the busy time.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sent.isEmpty(); }, kBound));
    EXPECT_TRUE(page->isBusy());
    auto* bar = nav->window->findChild<QWidget*>(u"new-passwd-save"_s);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(bar->graphicsEffect());
    // Dimming is only for the eye, as an opacity effect does not stop clicks, so the disabled
    // button is checked separately.
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.6);
    EXPECT_FALSE(saveButton()->isEnabled());
}
