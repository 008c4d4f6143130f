/*
 * Drives the add-member page as a cashier would, by typing and clicking in a real window against a
 * loopback server, and checks the requests sent, the toasts, the focus and the page stack. A test
 * first sets the server's answers and signs in, then calls open(), which replaces the window and
 * pushes a new page; the other helpers look their widgets up in that page each time. Replies
 * arrive only while the event loop runs, so checks that depend on one wait for it or call
 * drainReplies(). The toast history and the server's request list run on across the cases of a
 * test, so the loops compare counts or clear first.
 */
#include "features/vip/add_vip_page.h"

#include "core/net/api.h"
#include "core/session/session.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/controls/switches.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/form/form_rows.h"
#include "features/vip/vip_form_sections.h"
#include "features/vip/vip_qr_code.h"
#include "features/vip/vip_requests.h"
#include "features/vip/vip_we_chat_qr_list.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"
#include "vip_form_typing.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Longest wait in milliseconds for a reply or an animation; a condition that holds earlier ends
// the wait at once.
constexpr int kBound = 5000;

// The company settings a test signs in with. The defaults describe a company with a discount type
// and no generated card numbers.
struct Config
{
    bool autoCode = false;
    // None leaves DISCOUNTTYPEID out of the settings altogether, which is not the same as sending
    // it empty.
    std::optional<QString> discountId = u"D01"_s;
    QString discountName = u"普通会员"_s;
};

class AddVipPageTest : public LoopbackTest
{
protected:
    // Gives every request of the page a good answer. A test that needs another one calls
    // server.on() again for the same code before the request goes out.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn({});
        server.on(VipRequests::kShopQrCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"BarCode"_s, u"join-900101"_s}});
        });
        server.on(VipRequests::kNewCardNumberCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"Code"_s, u"V10001"_s}});
        });
        server.on(VipRequests::kAddVipCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(u"ping"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    void TearDown() override
    {
        // The window goes before the base class tears down, so no page is left alive during that
        // cleanup.
        nav.reset();
        LoopbackTest::TearDown();
    }
    // Can be called again within a test: the session is cleared first, so nothing of the previous
    // case's login remains. The tests call it before open(), so that the new page starts with
    // these settings.
    void signIn(const Config& c)
    {
        JsonMap config{{u"AUTOGENVIPCODE"_s, c.autoCode}, {u"DISCOUNTTYPENAME"_s, c.discountName}};
        if (c.discountId)
            config.insert(u"DISCOUNTTYPEID"_s, *c.discountId);
        Session::instance().clear();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"CompanyConfig"_s, config}}),
                                       u"sid"_s);
        // The form checks its permission when it opens: this user holds them all.
        grantEveryPermission();
    }
    // Opens a new page in a new window of the given size. With manual set it goes on to segment 1,
    // the typed form; without it the page stays on segment 0, the code it opens with.
    AddVipPage* open(QSize size = QSize(900, 800), bool manual = true)
    {
        // The old window goes before the new one is built, so two are never open together and the
        // focus cannot stay behind in the old one.
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        // Qt reports a focus widget only for the active window, so without this the focus checks
        // would fail whatever the page did.
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get())) << "focus checks need an active window";
        nav->setRoot(u"VipInfoPage"_s);
        AppNavigator::push(new AddVipPage);
        NavHarness::settle();
        if (manual)
            segments()->segment(1)->click();
        NavHarness::settle();
        return page();
    }
    // Null before open() and again once the page has closed, which is what the save test waits
    // for. The helpers below use the result unchecked, so they need an open page.
    AddVipPage* page() const { return nav ? nav->window->findChild<AddVipPage*>() : nullptr; }
    SegmentedControl* segments() const { return page()->findChild<SegmentedControl*>(u"add-vip-segments"_s); }
    // Takes the short name: "phone" finds the widget named "add-vip-phone".
    AppTextField* field(const QString& name) const { return page()->findChild<AppTextField*>(u"add-vip-"_s + name); }
    QPushButton* saveButton() const { return page()->findChild<QPushButton*>(u"add-vip-save"_s); }
    void type(const QString& name, const QString& text)
    {
        QLineEdit* edit = field(name)->lineEdit();
        edit->setFocus();
        // With the old text selected, what is typed next replaces it instead of being added to it.
        edit->selectAll();
        typeInto(edit, text);
    }
    // The right segment switches the password on, the left one off.
    void setPasswordRequired(bool on)
    {
        auto* toggle = page()->findChild<SegmentSwitch*>(u"add-vip-password-switch"_s);
        // This ends only the helper when the switch is missing; the calling test carries on with a
        // failure recorded.
        ASSERT_NE(toggle, nullptr);
        (on ? toggle->rightSegment() : toggle->leftSegment())->click();
        NavHarness::settle();
    }
    // Values that pass every check while the password is switched off. Tests that need one failure
    // start from here and spoil a single field.
    void fillValid()
    {
        type(u"code"_s, u"V2001"_s);
        type(u"name"_s, u"王小明"_s);
        type(u"phone"_s, u"13800000009"_s);
    }
    // Enough for a check that fails on the spot. When a request goes out, its answer may still be
    // under way on return, so callers wait for it themselves.
    void save()
    {
        saveButton()->click();
        NavHarness::settle();
    }
    // Every reply sent before this one has been handled once it is back.
    void drainReplies(int ms)
    {
        // The delay has to exceed that of the replies being waited out: the tests pass 400 where
        // those take 100 or 150. The answer set here serves a single request, after which the one
        // from SetUp applies again.
        server.once(u"ping"_s, LoopbackReply::ok().after(ms));
        awaitTask(Api::call(u"ping"_s));
        NavHarness::settle();
    }

    std::unique_ptr<NavHarness> nav;
};

} // namespace

// The checks run in the order card number, name, phone, password. The first case leaves the first
// three empty and still expects a complaint about the card number alone.
TEST_F(AddVipPageTest, ChecksRunInOrderAndTheFirstFailurePointsAtItsField)
{
    struct Case
    {
        const char* name;
        QString code, vipName, phone;
        std::optional<QString> password; // none: switch off
        QString field;
        QString message;
    };
    // The phone is judged by its length as typed: "1380000000" has 10 characters, and "138 0000
    // 0000" has 13 because its blanks count. The password needs six ASCII digits, so six
    // full-width ones are refused although there are six of them.
    const Case cases[] = {
        {"no card number", u""_s, u""_s, u""_s, std::nullopt, u"code"_s, u"请输入会员卡号"_s},
        {"blanks are no card number", u"   "_s, u"王"_s, u"13800000000"_s, std::nullopt, u"code"_s,
         u"请输入会员卡号"_s},
        {"blanks are no name", u"V1"_s, u"   "_s, u"13800000000"_s, std::nullopt, u"name"_s, u"请输入会员姓名"_s},
        {"ten digits", u"V1"_s, u"王"_s, u"1380000000"_s, std::nullopt, u"phone"_s, u"请输入有效手机号码"_s},
        {"eleven digits with two blanks", u"V1"_s, u"王"_s, u"138 0000 0000"_s, std::nullopt, u"phone"_s,
         u"请输入有效手机号码"_s},
        {"five digits", u"V1"_s, u"王"_s, u"13800000000"_s, u"12345"_s, u"password"_s, u"消费密码只能是6位数字"_s},
        {"a letter among six", u"V1"_s, u"王"_s, u"13800000000"_s, u"12a456"_s, u"password"_s,
         u"消费密码只能是6位数字"_s},
        {"full-width digits", u"V1"_s, u"王"_s, u"13800000000"_s, u"１２３４５６"_s, u"password"_s,
         u"消费密码只能是6位数字"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page for each case, so no text or error of the previous one is left.
        open();
        type(u"code"_s, c.code);
        type(u"name"_s, c.vipName);
        type(u"phone"_s, c.phone);
        if (c.password) {
            setPasswordRequired(true);
            type(u"password"_s, *c.password);
        }
        save();
        EXPECT_EQ(field(c.field)->errorLabel()->text(), c.message);
        EXPECT_EQ(QApplication::focusWidget(), field(c.field)->editor()) << "the field takes the focus";
        // Only the newest toast is compared, because neighbouring cases expect the same text and
        // an older entry could match. With an empty history the index is -1 and value() yields an
        // empty text, so the check fails cleanly.
        EXPECT_EQ(Hud::history().value(Hud::history().size() - 1), c.message) << "and the same text as a toast";
        // One failure marks one field; the later checks must not have left errors of their own.
        for (const QString& other : {u"code"_s, u"name"_s, u"phone"_s, u"password"_s})
            if (other != c.field) {
                EXPECT_TRUE(field(other)->errorLabel()->text().isEmpty()) << other.toStdString();
            }
        // The list is not cleared between cases, so a request sent by an earlier case would show
        // here too.
        EXPECT_TRUE(server.requestsFor(VipRequests::kAddVipCode).isEmpty());
        // Typing in the field takes its error away.
        typeInto(field(c.field)->lineEdit(), u"1"_s);
        // The error goes on the edit alone, without another press of Save and whether or not the
        // new text is valid.
        EXPECT_TRUE(field(c.field)->errorLabel()->text().isEmpty());
    }
}

TEST_F(AddVipPageTest, SavingSendsTheFormAndClosesWithTheSuccessPrompt)
{
    struct Case
    {
        const char* name;
        Config config;
        QString phone;
        std::optional<QString> password;
        // Switches the password off again after it was typed, which must empty Passwd in the
        // request.
        bool switchBackOff;
        // None means that the parameter must be missing from the request.
        std::optional<QString> levelId;
        QString passwd;
    };
    // "abc-def-ghi" passes as a phone because it has 11 characters; nothing looks at what they
    // are. The password "012345" shows that a leading zero survives, as it would not if the text
    // became a number.
    const Case cases[] = {
        {"the company's discount type", {}, u"13800000009"_s, std::nullopt, false, u"D01"_s, QString()},
        {"no discount type anywhere: no LevelID",
         {.discountId = std::nullopt, .discountName = {}},
         u"13800000009"_s,
         std::nullopt,
         false,
         std::nullopt,
         QString()},
        {"eleven characters that are not digits pass", {}, u"abc-def-ghi"_s, std::nullopt, false, u"D01"_s, QString()},
        {"six digits", {}, u"13800000009"_s, u"012345"_s, false, u"D01"_s, u"012345"_s},
        {"switched off again: the typed password goes", {}, u"13800000009"_s, u"012345"_s, true, u"D01"_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one save request, so those of the case before must go.
        server.clearRequests();
        signIn(c.config);
        open();
        // Earlier cases left the same toast in the history, so the count before saving is the
        // base: in the third case it is 2 and has to become 3.
        const qsizetype told = Hud::history().count(u"添加会员成功！"_s);
        // Blanks around the text matter only to the check for an empty field. A field of nothing
        // but blanks is refused, while " V2001" is sent just as typed.
        type(u"code"_s, u" V2001"_s);
        type(u"name"_s, u" 王小明 "_s);
        type(u"phone"_s, c.phone);
        type(u"remark"_s, u"老客户"_s);
        if (c.password) {
            setPasswordRequired(true);
            type(u"password"_s, *c.password);
            if (c.switchBackOff)
                setPasswordRequired(false);
        }
        save();
        // The page closes only after the server's reply, so its disappearance also shows that the
        // reply has been handled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page() == nullptr; }, kBound)) << "the page closes";
        EXPECT_EQ(nav->names(), QStringList{u"VipInfoPage"_s});
        EXPECT_EQ(Hud::history().count(u"添加会员成功！"_s), told + 1);
        const QList<LoopbackRequest> sent = server.requestsFor(VipRequests::kAddVipCode);
        // Stops the test here on a wrong count, because at(0) on an empty list would be out of
        // range.
        ASSERT_EQ(sent.size(), 1);
        const LoopbackRequest& r = sent.at(0);
        EXPECT_EQ(r.param(u"Code"_s), u" V2001"_s);
        EXPECT_EQ(r.param(u"Name"_s), u" 王小明 "_s) << "surrounding blanks are kept";
        EXPECT_EQ(r.param(u"PhoneNo"_s), c.phone);
        // The test never touches the sex or the birth date, so these are the values an untouched
        // form sends.
        EXPECT_EQ(r.param(u"Sex"_s), u"2"_s);
        EXPECT_EQ(r.param(u"BirthDate"_s), u"0"_s);
        EXPECT_EQ(r.param(u"Remark"_s), u"老客户"_s);
        EXPECT_EQ(r.param(u"Passwd"_s), c.passwd);
        EXPECT_EQ(r.param(u"ShopID"_s), u"900101"_s);
        // The name is looked up apart from the value, so a LevelID sent empty would still fail the
        // case without a discount type.
        EXPECT_EQ(r.paramNames().contains(u"LevelID"_s), c.levelId.has_value());
        if (c.levelId) {
            EXPECT_EQ(r.param(u"LevelID"_s), *c.levelId);
        }
    }
}

TEST_F(AddVipPageTest, ARefusalKeepsTheFormAndSaveComesBack)
{
    // The delay keeps the request open long enough to see the disabled button and press it a
    // second time.
    server.on(VipRequests::kAddVipCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"会员卡号已存在"_s).after(200); });
    open();
    fillValid();
    saveButton()->click();
    NavHarness::settle();
    EXPECT_FALSE(saveButton()->isEnabled()) << "disabled while saving";
    // click() does nothing on a disabled button, so this press must not add a request; the count
    // below confirms it.
    saveButton()->click();
    NavHarness::settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(u"会员卡号已存在"_s); }, kBound));
    // The toast ends the wait, so whatever the page still does after showing it gets its turn
    // before the button is checked.
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(VipRequests::kAddVipCode).size(), 1) << "a second press sends nothing";
    ASSERT_NE(page(), nullptr);
    EXPECT_TRUE(saveButton()->isEnabled());
    EXPECT_EQ(field(u"code"_s)->text(), u"V2001"_s);
    EXPECT_EQ(field(u"name"_s)->text(), u"王小明"_s);
    EXPECT_EQ(field(u"phone"_s)->text(), u"13800000009"_s);
}

// The number is asked for when the page opens, so a case that types still counts one request. What
// matters is whether the late answer may write into the field.
TEST_F(AddVipPageTest, AGeneratedCardNumberFillsOnlyAnUntouchedField)
{
    struct Case
    {
        const char* name;
        bool autoCode;
        // None leaves the field untouched. An empty text means it was typed in and emptied again,
        // which looks the same but has to count as touched.
        std::optional<QString> typed;
        QString expected;
        int requests;
    };
    const Case cases[] = {
        {"switched off: nothing asked", false, std::nullopt, QString(), 0},
        {"untouched: the generated number", true, std::nullopt, u"V10001"_s, 1},
        {"typed first: the typed number stays", true, u"880"_s, u"880"_s, 1},
        {"typed and emptied again: still the cashier's", true, u""_s, QString(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The answer is held back for 150 ms so that the typing below comes first.
        server.on(VipRequests::kNewCardNumberCode, [](const LoopbackRequest&) {
            return LoopbackReply::ok(JsonMap{{u"Code"_s, u"V10001"_s}}).after(150);
        });
        signIn({.autoCode = c.autoCode});
        open();
        if (c.typed) {
            // One character in and out again marks the field as touched in both typed cases. After
            // that "880" leaves 880 in it, and the empty text leaves it blank.
            type(u"code"_s, u"9"_s);
            QLineEdit* edit = field(u"code"_s)->lineEdit();
            QTest::keyClick(edit, Qt::Key_Backspace);
            typeInto(edit, *c.typed);
        }
        // Waits well past the 150 ms. Checking sooner would pass even if the generated number
        // overwrote the field a moment later.
        drainReplies(400);
        EXPECT_EQ(server.requestsFor(VipRequests::kNewCardNumberCode).size(), c.requests);
        EXPECT_EQ(field(u"code"_s)->text(), c.expected);
    }
}

TEST_F(AddVipPageTest, OpensOnTheCodeSegmentAndKeepsTheFormAcrossSegments)
{
    open(QSize(900, 800), false);
    auto* qr = page()->findChild<VipWeChatQrList*>();
    ASSERT_NE(qr, nullptr);
    EXPECT_TRUE(qr->isVisible());
    EXPECT_FALSE(page()->findChild<BottomButtonBar*>(u"add-vip-save-bar"_s)->isVisible()) << "no Save on the code";
    // The code comes from the server, so the square is empty at first. The request read two lines
    // below is also certain to exist once this wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qr->qrCode()->hasCode(); }, kBound));
    EXPECT_EQ(qr->code(), u"join-900101"_s);
    EXPECT_EQ(server.requestsFor(VipRequests::kShopQrCode).at(0).param(u"ShopID"_s), u"900101"_s);
    segments()->segment(1)->click();
    NavHarness::settle();
    EXPECT_TRUE(saveButton()->isVisible());
    type(u"name"_s, u"李"_s);
    segments()->segment(0)->click();
    NavHarness::settle();
    // Leaving the form must take the focus along, or keys would go on into a field that is no
    // longer shown.
    EXPECT_EQ(QApplication::focusWidget() == field(u"name"_s)->editor(), false) << "the focus leaves the field";
    segments()->segment(1)->click();
    NavHarness::settle();
    // The typed name is still there after a trip to the code and back, so changing segments does
    // not reset the form.
    EXPECT_EQ(field(u"name"_s)->text(), u"李"_s);
}

TEST_F(AddVipPageTest, AFailedCodeShowsTheServersTextAndLeavesTheSquareEmpty)
{
    // Replaces the good answer from SetUp, and has to do so before open(), since the page asks for
    // the code as it opens.
    server.on(VipRequests::kShopQrCode, [](const LoopbackRequest&) { return LoopbackReply::fail(u"门店不存在"_s); });
    open(QSize(900, 800), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().contains(u"门店不存在"_s); }, kBound));
    auto* qr = page()->findChild<VipWeChatQrList*>();
    EXPECT_FALSE(qr->qrCode()->hasCode());
    // No code is held at all, as opposed to an empty text.
    EXPECT_FALSE(qr->code());
}

// All three requests are answered with a failure after a delay, meant to arrive when the page has
// gone. Each has its own text, so the history tells which of them was shown.
TEST_F(AddVipPageTest, AnswersAfterThePageClosedChangeNothing)
{
    server.on(VipRequests::kShopQrCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"门店已停用"_s).after(100); });
    server.on(VipRequests::kNewCardNumberCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"卡号已用完"_s).after(100); });
    signIn({.autoCode = true});
    open();
    fillValid();
    server.on(VipRequests::kAddVipCode,
              [](const LoopbackRequest&) { return LoopbackReply::fail(u"重复"_s).after(100); });
    save();
    AppNavigator::pop(page());
    NavHarness::settle();
    // 400 ms outlasts the three delays of 100, so a toast missing below is really absent and not
    // just late.
    drainReplies(400);
    EXPECT_EQ(page(), nullptr);
    // Closing the page neither withdraws the save nor sends it again.
    EXPECT_EQ(server.requestsFor(VipRequests::kAddVipCode).size(), 1);
    // The refused save is still told (its message is the server's); the start requests say nothing.
    EXPECT_TRUE(Hud::history().contains(u"重复"_s));
    EXPECT_FALSE(Hud::history().contains(u"门店已停用"_s));
    EXPECT_FALSE(Hud::history().contains(u"卡号已用完"_s));
}

// The columns depend on the width the form itself gets, not on the window's. The second check ties
// the result to the form's own threshold constant.
TEST_F(AddVipPageTest, TheFormTakesTwoColumnsWhenItHasRoom)
{
    const struct
    {
        QSize window;
        bool two;
    } cases[] = {{QSize(420, 800), false}, {QSize(760, 800), false}, {QSize(1280, 800), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        open(c.window);
        auto* sections = page()->findChild<VipFormSections*>();
        ASSERT_NE(sections, nullptr);
        EXPECT_EQ(sections->isTwoColumns(), c.two);
        EXPECT_EQ(sections->width() >= VipFormSections::kTwoColumnWidth, c.two);
    }
}

// A failed field out of sight glides into the middle of the form's view.
TEST_F(AddVipPageTest, AFailedFieldLandsInTheMiddleOfTheView)
{
    // A low window makes the form taller than its view; without that there would be nothing to
    // scroll.
    open(QSize(480, 560));
    fillValid();
    setPasswordRequired(true);
    type(u"password"_s, u"12345"_s);
    auto* scroll = page()->findChild<QScrollArea*>(u"add-vip-form-scroll"_s);
    ASSERT_NE(scroll, nullptr);
    // The phone field sits high and the password low: centring each needs a different scroll.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    NavHarness::settle();
    save();
    AppTextField* password = field(u"password"_s);
    // Distance in pixels between the field's top edge and where it would be if centred. In a view
    // 400 high, a field 60 high belongs at (400 - 60) / 2 = 170, so at 171 it is off by 1.
    const auto offCentre = [&] {
        const int y = password->mapTo(scroll->viewport(), QPoint(0, 0)).y();
        return std::abs(y - (scroll->viewport()->height() - password->height()) / 2);
    };
    // The scroll is animated, so the position is polled until it comes to rest. One pixel is
    // allowed because the halving rounds down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return offCentre() <= 1; }, kBound)) << "off by " << offCentre();
    // A position strictly between the ends shows that the field was centred by scrolling and not
    // just stopped by the edge of the range. The bar started at its maximum, so it must also have
    // moved.
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    EXPECT_LT(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
}

// The form follows the window: two columns when it grows wide enough, one again when it shrinks,
// and the body at most 720 wide below the wide classes.
TEST_F(AddVipPageTest, ResizingSwitchesTheColumns)
{
    const struct
    {
        int width;
        bool two;
    } steps[] = {{700, false}, {1280, true}, {760, false}, {1000, true}, {480, false}};
    // One page lives through all the steps, so this tests the change of layout on a resize and not
    // the first layout. The widths go up and down in turn, and every step changes the number of
    // columns.
    open(QSize(700, 800));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.width);
        nav->resize(QSize(step.width, 800));
        auto* sections = page()->findChild<VipFormSections*>();
        EXPECT_EQ(sections->isTwoColumns(), step.two);
        // The cap follows the window: at 760 the form may be 720 wide, at 1000 up to 1080.
        EXPECT_LE(sections->width(), step.width < 840 ? 720 : 1080);
    }
}

// The three sex choices fit a narrow form without scrolling sideways, in every language and look.
TEST_F(AddVipPageTest, TheSexChoicesFitANarrowForm)
{
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            SCOPED_TRACE(int(kind));
            LanguageScope language(kind);
            // Opened anew for each language, so the labels are created and measured in the
            // language just set.
            open(QSize(480, 800));
            auto* scroll = page()->findChild<QScrollArea*>(u"add-vip-sex-scroll"_s);
            ASSERT_NE(scroll, nullptr);
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            auto* sex = page()->findChild<SegmentedControl*>(u"add-vip-sex"_s);
            EXPECT_LE(sex->width(), scroll->viewport()->width());
            for (int i = 0; i < sex->count(); ++i) {
                SegmentButton* s = sex->segment(i);
                // The control could fit the view by squeezing its segments and cutting off their
                // labels, so each segment is also held against the width it asks for.
                EXPECT_LE(s->sizeHint().width(), s->width()) << "the label and its padding fit";
            }
        }
        // The page goes while its look is still in force.
        nav.reset();
    }
}

TEST_F(AddVipPageTest, Pictures)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    const auto& looks = kShotLooks;
    const auto& langs = kShotLanguages;
    for (const auto& l : looks)
        for (const auto& g : langs)
            for (const QSize size : {QSize(480, 900), QSize(1280, 900)}) {
                LookScope look(l.style);
                LanguageScope language(g.kind);
                // The code and the form are pictured separately, each in a page of its own.
                for (const bool manual : {false, true}) {
                    open(size, manual);
                    if (!manual) {
                        // Only the code picture depends on the server; without the wait it could
                        // show an empty square.
                        EXPECT_TRUE(
                            QTest::qWaitFor([&] { return page()->findChild<VipQrCode*>()->hasCode(); }, kBound));
                    }
                    NavHarness::settle();
                    // The first arg() fills three places in one go, so the width falls into the
                    // fourth. The width alone tells the sizes apart, as both are 900 high.
                    EXPECT_TRUE(saveShot(nav->window->grab(),
                                         u"add-vip-%1-%2-%3-%4"_s
                                             .arg(QString::fromLatin1(manual ? "form" : "qr"),
                                                  QString::fromLatin1(l.look), QString::fromLatin1(g.lang))
                                             .arg(size.width())));
                }
            }
}
