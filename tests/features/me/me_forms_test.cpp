// The Me tab's two forms against the loopback server: feedback (what it sends, the typed line
// break that ends editing, one request per double tap) and account deletion (the demo refusal,
// the code button's countdown, the deletion and its refusal).

#include "core/app/app_events.h"
#include "core/app/app_navigator.h"
#include "core/platform/device_info.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/controls/verify_code_button.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "features/me/face_back_page.h"
#include "features/me/me_requests.h"
#include "features/me/un_register_page.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The longest wait in milliseconds. A wait ends as soon as its condition holds, so the full time
// is spent only when a test is about to fail.
constexpr int kBound = 5000;

// A ticker that moves only when the test says so, which lets a countdown of a minute run through
// at once. Starting and stopping merely set the flag that fire obeys.
class HandTicker : public SecondTicker
{
public:
    void start() override { active_ = true; }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    // Sends up to n ticks. The flag is read again before each one because a tick may make the page
    // stop the ticker: fire(5), stopped during the second tick, sends two.
    void fire(int n = 1)
    {
        for (int i = 0; i < n && active_; ++i)
            emit tick();
    }

private:
    bool active_ = false;
};

class MeFormsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(false);
    }
    // The window and its pages go first, while everything the base fixture set up is still there
    // for them.
    void TearDown() override
    {
        nav.reset();
        LoopbackTest::TearDown();
    }
    // The company's own account (the owner) unless told otherwise.
    void signIn(bool demo, bool owner = true)
    {
        // May be called again within a test to change who is signed in. The company code doubles
        // as the phone number that the code and deletion requests carry.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"CompanyID"_s, u"9001"_s},
                                                          {u"UserID"_s, u"u-7"_s},
                                                          {u"CompanyCode"_s, u"13800138000"_s},
                                                          {u"isTest"_s, demo},
                                                          {u"IsAdmin"_s, owner}}),
                                       u"sid"_s);
    }
    // Answers the open question with the named button; the question asked, empty when none came.
    QString answer(const QString& button)
    {
        QLabel* asked = nullptr;
        waitFor([&] {
            asked = nav->window->findChild<QLabel*>(u"dialogMessage"_s);
            return asked && asked->isVisible();
        });
        // The wait may have run out, so the label is checked again; the caller then gets an empty
        // text and its comparison fails instead of the test crashing.
        if (!asked || !asked->isVisible())
            return QString();
        // Copied before the click, since the answer closes the dialog and its label may go with
        // it.
        const QString text = asked->text();
        QTest::mouseClick(nav->window->findChild<QAbstractButton*>(button), Qt::LeftButton);
        NavHarness::settle();
        return text;
    }
    static QString lastWord() { return u"账号注销后将无法恢复，确定要注销吗？"_s; }
    // Starts a fresh window on every call, with a root below the page, so names() counts two once
    // the page is open. Pointers into an earlier window must not be used after a second call.
    void open(AppPage* page, QSize size = QSize(500, 800))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"MainTabsPage"_s);
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
    }
    template <typename W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    QAbstractButton* barButton(const QString& bar) const { return find<QWidget>(bar)->findChild<QAbstractButton*>(); }
    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kBound); }

    // The expected texts are Chinese, so the language is fixed for the length of each test. As a
    // member it is set before SetUp runs and put back after TearDown.
    LanguageScope language{S::Kind::Zh};
    std::unique_ptr<NavHarness> nav;
};

// The error a user would see, or an empty text if there is none. isVisibleTo asks about the label
// within its field only, so the state of the window around it does not matter.
QString errorOf(AppTextField* field)
{
    return field->errorLabel() && field->errorLabel()->isVisibleTo(field) ? field->errorLabel()->text() : QString();
}

} // namespace

// Each case gives the text before, the selection and the text after. It is a return when replacing
// the selection by a single line break gives exactly the new text: "abcd" with 1 to 3 selected
// becomes "a", a break and "d". A selection of -1 counts as the end of the text.
TEST(FaceBackInputTest, OnlyOneTypedLineBreakCountsAsAReturn)
{
    const struct
    {
        const char* label;
        QString before;
        int start, end;
        QString after;
        bool isReturn;
    } cases[] = {
        {"at the end", u"ab"_s, 2, 2, u"ab\n"_s, true},
        {"in the middle", u"ab"_s, 1, 1, u"a\nb"_s, true},
        {"over a selection", u"abcd"_s, 1, 3, u"a\nd"_s, true},
        {"selection not valid: the end", u"ab"_s, -1, -1, u"ab\n"_s, true},
        {"a pasted text with a break", u"ab"_s, 2, 2, u"ab\nc"_s, false},
        {"two breaks", u"ab"_s, 2, 2, u"ab\n\n"_s, false},
        {"a letter", u"ab"_s, 2, 2, u"abc"_s, false},
        {"a deletion", u"ab\n"_s, 3, 3, u"ab"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FaceBackPage::isReturnInput(c.before, c.start, c.end, c.after), c.isReturn) << c.label;
}

TEST_F(MeFormsTest, FeedbackSendsItsEightTextsOnceForADoubleTap)
{
    QList<LoopbackRequest> sent;
    server.on(MeRequests::kFeedbackCode, [&](const LoopbackRequest& r) {
        sent.append(r);
        // The answer takes 200 ms, so the second click comes while the first request is still
        // open.
        return LoopbackReply::ok().after(200);
    });
    open(new FaceBackPage);
    // The spaces around the number are there to show that the contact is sent untrimmed.
    find<AppTextField>(u"face-back-contact-field"_s)->setText(u" 12345 "_s);
    find<AppTextField>(u"face-back-feedback-field"_s)->setText(u"扫码枪\n偶尔断开"_s);
    QAbstractButton* submit = barButton(u"face-back-submit"_s);
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !sent.isEmpty(); }));
    // Twice the delay of the reply, so a second request sent after the first answer would be
    // noticed too.
    QTest::qWait(400);
    ASSERT_EQ(sent.size(), 1);
    const LoopbackRequest& r = sent.first();
    // The contact travels as the title and the feedback as the remark, while the company and the
    // writer come from the session.
    const std::pair<QString, QString> expected[] = {
        {u"InterfaceCode"_s, u"20640501"_s},
        {u"Companyid"_s, u"9001"_s},
        {u"versiontext"_s, DeviceInfo::buildNumber()},
        {u"remark"_s, u"扫码枪\n偶尔断开"_s},
        {u"title"_s, u" 12345 "_s},
        {u"writer"_s, u"u-7"_s},
        {u"issms"_s, u"0"_s},
        {u"apptype"_s, u"2"_s},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(r.param(key), value) << key.toStdString();
    // Were the two equal, the check of versiontext above could not tell which of them was sent.
    EXPECT_NE(DeviceInfo::buildNumber(), DeviceInfo::appVersion()) << "the build number, not the version";
    // A success leaves the page and its texts as they were.
    EXPECT_EQ(find<AppTextField>(u"face-back-contact-field"_s)->text(), u" 12345 "_s);
    // The root and the form: the form was not popped.
    EXPECT_EQ(nav->names().size(), 2);
}

TEST_F(MeFormsTest, FeedbackShowsTheServersRefusal)
{
    server.on(MeRequests::kFeedbackCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"内容过长"_s); });
    open(new FaceBackPage);
    // Nothing was typed, and the request still goes out; the message shown is the server's own
    // text.
    QTest::mouseClick(barButton(u"face-back-submit"_s), Qt::LeftButton);
    EXPECT_TRUE(waitFor([] { return Hud::history().contains(u"内容过长"_s); }));
}

TEST_F(MeFormsTest, TheFeedbackFieldsLineBreakStaysAndTakesTheFocusAway)
{
    open(new FaceBackPage);
    QPlainTextEdit* area = find<AppTextField>(u"face-back-feedback-field"_s)->textEdit();
    ASSERT_NE(area, nullptr);
    auto* page = find<FaceBackPage>(u"FaceBackPage"_s);
    // The hint starts out visible, and both the page's own state and the placeholder are checked
    // so that they cannot drift apart.
    EXPECT_TRUE(page->hintVisible());
    EXPECT_FALSE(area->placeholderText().isEmpty());
    area->setFocus();
    NavHarness::settle();
    ASSERT_TRUE(area->hasFocus());
    EXPECT_FALSE(page->hintVisible());
    EXPECT_TRUE(area->placeholderText().isEmpty());

    QTest::keyClicks(area, u"ok"_s);
    NavHarness::settle();
    EXPECT_TRUE(area->hasFocus()) << "letters keep the focus";
    // The break is kept in the text and only then ends the editing: "ok" becomes "ok" plus a
    // break, and the focus is gone.
    QTest::keyClick(area, Qt::Key_Return);
    NavHarness::settle();
    EXPECT_EQ(area->toPlainText(), u"ok\n"_s);
    EXPECT_FALSE(area->hasFocus());

    // The hint stays away once the field has had the focus, even emptied.
    area->clear();
    NavHarness::settle();
    EXPECT_TRUE(area->placeholderText().isEmpty());
    // A paste holding a line break is not a typed return.
    area->setFocus();
    NavHarness::settle();
    // Puts three characters in at once, as a paste does, with no key event. The text holds a break
    // but is not the old text plus one break, so the focus stays.
    area->insertPlainText(u"a\nb"_s);
    NavHarness::settle();
    EXPECT_TRUE(area->hasFocus());
}

TEST_F(MeFormsTest, ADemoSignInIsRefusedBeforeAnyCode)
{
    // Replaces the ordinary sign-in from SetUp before the page is created.
    signIn(true);
    open(new UnRegisterPage(new HandTicker));
    QTest::mouseClick(find<QPushButton>(u"un-register-get-code"_s), Qt::LeftButton);
    NavHarness::settle();
    // The refusal may come as a widget inside the window or as a third page above the root and the
    // form; either one ends the wait.
    ASSERT_TRUE(waitFor([this] { return find<QWidget>(u"AlertDialog"_s) || nav->names().size() == 3; }));
    bool shown = false;
    // Looks through all labels for the text, so the check holds for both forms of the dialog.
    for (QLabel* label : nav->window->findChildren<QLabel*>())
        shown = shown || label->text() == u"体验账套不允许清除数据."_s;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(server.requestsFor(MeRequests::kUnregisterCodeCode).isEmpty());
    // The label is unchanged, so no countdown was started either.
    EXPECT_EQ(find<QPushButton>(u"un-register-get-code"_s)->text(), u"获取验证码"_s);
}

TEST_F(MeFormsTest, TheCodeButtonKeepsItsLabelASecondThenCountsDownAndOffersToResend)
{
    server.on(MeRequests::kUnregisterCodeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    auto* ticker = new HandTicker;
    auto* page = new UnRegisterPage(ticker);
    open(page);
    auto* button = find<QPushButton>(u"un-register-get-code"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    // The countdown has a value only once the request was answered with success, which makes it
    // the sign to wait for.
    ASSERT_TRUE(waitFor([page] { return page->countdown().has_value(); }));
    const QList<LoopbackRequest> sent = server.requestsFor(MeRequests::kUnregisterCodeCode);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().param(u"MobileNo"_s), u"13800138000"_s);
    EXPECT_EQ(button->text(), u"获取验证码"_s) << "the first second keeps the label";
    EXPECT_FALSE(button->isEnabled());
    // The first tick brings the first number, 59, and not 60.
    ticker->fire();
    EXPECT_EQ(button->text(), u"59后重发"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(MeRequests::kUnregisterCodeCode).size(), 1) << "a tap while counting";
    // With the one before, that makes 59 ticks and leaves 1. The sixtieth tick ends the count,
    // stops the ticker and offers to send again.
    ticker->fire(58);
    EXPECT_EQ(button->text(), u"1后重发"_s);
    ticker->fire();
    EXPECT_EQ(button->text(), u"重新发送"_s);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(ticker->isActive());

    // The label is worked out anew on each call, so the same page answers in whichever language is
    // in force. Each scope ends with its round, before the next language is set.
    for (const auto& [kind, text] :
         {std::pair{S::Kind::ZhHant, u"重新傳送"_s}, std::pair{S::Kind::En, u"Resend code"_s}}) {
        LanguageScope other(kind);
        EXPECT_EQ(page->codeButtonText(), text);
    }
}

TEST_F(MeFormsTest, AFailedCodeRequestIsSilentAndTheButtonWorksAgain)
{
    server.on(MeRequests::kUnregisterCodeCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"发送太频繁"_s); });
    auto* page = new UnRegisterPage(new HandTicker);
    open(page);
    auto* button = find<QPushButton>(u"un-register-get-code"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return server.requestsFor(MeRequests::kUnregisterCodeCode).size() == 1; }));
    // The request is counted when it reaches the server, before the page has the answer, so the
    // button's return needs a wait of its own.
    ASSERT_TRUE(waitFor([button] { return button->isEnabled(); }));
    EXPECT_FALSE(page->countdown().has_value());
    // The server's reason is left unshown here, unlike a refused deletion, whose text is shown.
    EXPECT_FALSE(Hud::history().contains(u"发送太频繁"_s));
}

TEST_F(MeFormsTest, DeletingSendsTheCodeAsTypedOnceAndSignsOut)
{
    server.on(MeRequests::kUnregisterCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(200); });
    // Counts the log-out events, as the test must see exactly one and not merely some.
    int posted = 0;
    AppSubscription sub = AppEvents::on(AppEvents::kLogOut, [&](const std::optional<QString>&) { ++posted; });
    open(new UnRegisterPage(new HandTicker));
    auto* confirm = find<AdaptiveActions>(u"un-register-confirm"_s)->primaryButton();
    // A code of spaces sends nothing.
    find<AppTextField>(u"un-register-code-field"_s)->setText(u"   "_s);
    QTest::mouseClick(confirm, Qt::LeftButton);
    NavHarness::settle();
    EXPECT_TRUE(server.requestsFor(MeRequests::kUnregisterCode).isEmpty());

    // The spaces must reach the server as typed. They are ignored only in deciding whether there
    // is a code at all, as the field of three spaces above shows.
    find<AppTextField>(u"un-register-code-field"_s)->setText(u" 4321 "_s);
    // Two quick clicks lead to one question, and the single yes below to one request.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(answer(u"dialogConfirm"_s), lastWord());
    ASSERT_TRUE(waitFor([&] { return posted == 1; }));
    // Longer than the 200 ms reply, so a second deletion or a second log-out event would show up
    // in the counts.
    QTest::qWait(300);
    const QList<LoopbackRequest> sent = server.requestsFor(MeRequests::kUnregisterCode);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().param(u"mobileno"_s), u"13800138000"_s);
    EXPECT_EQ(sent.first().param(u"VerifyCode"_s), u" 4321 "_s);
    EXPECT_TRUE(Hud::history().contains(u"账号已注销"_s));
    EXPECT_EQ(posted, 1);
}

TEST_F(MeFormsTest, ARefusalStandsUnderTheFieldUntilTheNextEdit)
{
    server.on(MeRequests::kUnregisterCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"验证码错误"_s); });
    auto* page = new UnRegisterPage(new HandTicker);
    open(page);
    auto* field = find<AppTextField>(u"un-register-code-field"_s);
    field->setText(u"0000"_s);
    QTest::mouseClick(find<AdaptiveActions>(u"un-register-confirm"_s)->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(answer(u"dialogConfirm"_s), lastWord());
    // The refusal appears in two places: under the field, where it stays, and as a passing notice.
    ASSERT_TRUE(waitFor([field] { return errorOf(field) == u"验证码错误"_s; }));
    EXPECT_TRUE(Hud::history().contains(u"验证码错误"_s));
    // The page is ready for another try, and the code is still there to be corrected.
    EXPECT_FALSE(page->isSubmitting());
    EXPECT_EQ(field->text(), u"0000"_s);
    // A change made by the program counts as an edit too and clears the old refusal.
    field->setText(u"00001"_s);
    EXPECT_TRUE(errorOf(field).isEmpty());
}

// Closing the company cannot be undone: a missing code is named, the owner is asked a last time
// and a no sends nothing; anyone but the owner is refused before any code or deletion is sent.
TEST_F(MeFormsTest, DeletingTheAccountNamesAMissingCodeAsksALastTimeAndIsTheOwnersAlone)
{
    server.on(MeRequests::kUnregisterCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    server.on(MeRequests::kUnregisterCodeCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    open(new UnRegisterPage(new HandTicker));
    auto* field = find<AppTextField>(u"un-register-code-field"_s);
    auto* confirm = find<AdaptiveActions>(u"un-register-confirm"_s)->primaryButton();
    QTest::mouseClick(confirm, Qt::LeftButton);
    NavHarness::settle();
    // The empty code is caught before the question, so no dialog has to be answered here.
    EXPECT_EQ(errorOf(field), u"请输入验证码"_s);
    EXPECT_TRUE(Hud::history().contains(u"请输入验证码"_s));

    field->setText(u"4321"_s);
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(answer(u"dialogCancel"_s), lastWord());
    NavHarness::settle();
    EXPECT_TRUE(server.requestsFor(MeRequests::kUnregisterCode).isEmpty());
    EXPECT_TRUE(waitFor([confirm] { return confirm->isEnabled(); })) << "a no leaves the page as it was";

    // A cashier of the company: neither a code nor the deletion goes.
    signIn(false, false);
    // A new window and page for the new sign-in; field and confirm above belong to the old window
    // and are not used again.
    open(new UnRegisterPage(new HandTicker));
    QTest::mouseClick(find<QPushButton>(u"un-register-get-code"_s), Qt::LeftButton);
    // A code is filled in so that the refusal cannot be the one for a missing code.
    find<AppTextField>(u"un-register-code-field"_s)->setText(u"4321"_s);
    QTest::mouseClick(find<AdaptiveActions>(u"un-register-confirm"_s)->primaryButton(), Qt::LeftButton);
    NavHarness::settle();
    // One refusal for the code button and one for the deletion, hence two.
    EXPECT_TRUE(waitFor([] { return Hud::history().count(u"您无权进行此操作."_s) == 2; }));
    EXPECT_TRUE(server.requestsFor(MeRequests::kUnregisterCodeCode).isEmpty());
    EXPECT_TRUE(server.requestsFor(MeRequests::kUnregisterCode).isEmpty());
}

TEST_F(MeFormsTest, APageClosedDuringTheCodeRequestStartsNoCountdown)
{
    server.on(MeRequests::kUnregisterCodeCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(300); });
    auto* ticker = new HandTicker;
    // Watches the ticker without owning it and turns null when the ticker is destroyed.
    QPointer<HandTicker> guard = ticker;
    auto* page = new UnRegisterPage(ticker);
    open(page);
    QTest::mouseClick(find<QPushButton>(u"un-register-get-code"_s), Qt::LeftButton);
    // Makes sure that the request has reached the server, so the page is closed while the answer
    // is still on its way.
    ASSERT_TRUE(waitFor([&] { return server.requestsFor(MeRequests::kUnregisterCodeCode).size() == 1; }));
    AppNavigator::pop(page);
    NavHarness::settle();
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); })) << "the ticker goes with the page";
    // Outlasts the 300 ms reply, so the answer arrives while the test is running and the page and
    // its ticker are already gone.
    QTest::qWait(500);
}
