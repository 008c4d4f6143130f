/*
 * Runs the member editing page against a loopback server: a stored record is opened on top of
 * three other pages, changed through the widgets, and saved or deleted. The tests then compare the
 * request with the record, the page stack with the expected return point, and the messages with
 * the growth of the shared history. Signing in comes before opening, because the permissions
 * decide whether card number and phone can be edited or are shown masked. The default handlers
 * accept edits and deletions; a test that needs a refusal or a late answer registers its own
 * before saving.
 */
#include "features/vip/edit_vip_page.h"

#include "core/session/permission_codes.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/controls/segmented_control.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/text/ui_text.h"
#include "features/vip/vip_body_width.h"
#include "features/vip/vip_requests.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"
#include "vip_form_typing.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Longest wait in milliseconds for a condition; a wait that succeeds returns earlier.
constexpr int kBound = 5000;

// A null value in changes removes the field, any other value replaces or adds it. So SEX with
// nullptr gives a record without SEX, while SEX with 3 gives one holding 3.
JsonMap storedMember(std::initializer_list<JsonMap::Entry> changes = {})
{
    // The record's shop, 900102, differs from the 900101 of the login on purpose for the tests: a
    // request carrying the session's shop in place of the member's would show.
    JsonMap m{{u"ID"_s, u"9001V001"_s},
              {u"CODE"_s, u"V0001"_s},
              {u"CODEDISPLAY"_s, u"V0***"_s},
              {u"NAME"_s, u"张晓明"_s},
              {u"MOBILENO"_s, u"13800000001"_s},
              {u"MOBILENODISPLAY"_s, u"138****0001"_s},
              {u"SEX"_s, 1},
              {u"BIRTHDATE"_s, 642902400000},
              {u"VIPFLAG"_s, u"金卡会员"_s},
              {u"DISCOUNTTYPEID"_s, u"D02"_s},
              {u"DISCOUNTTYPENAME"_s, u"金卡九折"_s},
              {u"PASSWORD"_s, u"e14fcd72fc01736928c70c08a0328de5"_s},
              {u"STATUS"_s, 1},
              {u"IDCARDNO"_s, u"310101199001011234"_s},
              {u"SHAREVIPID"_s, u"S1"_s},
              {u"SALEEMPID"_s, 31},
              {u"ISFOREVER"_s, true},
              {u"DEPOSITMONEY"_s, 50},
              {u"INVALIDDATE"_s, 1767225600000},
              {u"SHOPID"_s, u"900102"_s},
              {u"QQ"_s, u"10001"_s},
              {u"WECHAT"_s, u"wx-zhang"_s},
              {u"EMAIL"_s, u"z@example.com"_s},
              {u"ADDRESS"_s, u"上海"_s},
              {u"REMARK"_s, u"老客户"_s}};
    for (const auto& e : changes) {
        if (e.second.isNull())
            m.remove(e.first);
        else
            m.insert(e.first, e.second);
    }
    return m;
}

// Owns the window and signs in as an administrator by default. Tests that need other rights call
// signIn() again before open().
class EditVipPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(true);
        // Both handlers accept whatever is sent. Registering another one for the same code, as
        // some tests do, changes the answer for that test.
        server.on(VipRequests::kEditVipCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(VipRequests::kDeleteVipCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    void TearDown() override
    {
        nav.reset();
        // The permissions live in a singleton, so those loaded for one test would otherwise still
        // hold in the next.
        Purview::instance().reset();
        LoopbackTest::TearDown();
    }
    // Administrators hold every permission; others here may edit members but not see their card
    // and phone, which are masked.
    void signIn(bool mayEdit)
    {
        // Session and permissions are emptied first, so a second call within one test does not
        // inherit the rights of the first.
        Session::instance().clear();
        Purview::instance().reset();
        Session::instance().beginLogin(
            LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"IsAdmin"_s, mayEdit}, {u"TradeType"_s, u"2"_s}}),
            u"sid"_s);
        if (!mayEdit) {
            // The server grants member management alone. That lets the page save, while card
            // number and phone stay masked.
            server.on(Purview::kLoadCode, [](const LoopbackRequest&) {
                const JsonMap granted{{u"MODULECODE"_s, PermissionCodes::kMemberManagement},
                                      {u"ISPURVIEW"_s, qint64(1)}};
                return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{granted}}});
            });
            // Awaited so that the rights are in place before a page is opened.
            awaitTask(Purview::instance().load());
        }
    }
    EditVipPage* open(const JsonMap& record, QSize size = QSize(900, 800))
    {
        // The old window goes before the new one is built; make_unique followed by assignment
        // would have both alive for a moment.
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(nav->window.get())) << "focus checks need an active window";
        nav->setRoot(u"HomePage"_s);
        // The two pages in between make the way back visible: saving should end on VipDetailPage,
        // deleting on HomePage.
        nav->push(u"VipInfoPage"_s);
        nav->push(u"VipDetailPage"_s);
        // The page gets its own deep copy, so its edits cannot reach the record kept in a test's
        // case table.
        AppNavigator::push(new EditVipPage(VipInfoModel(record.deepCopy())));
        NavHarness::settle();
        return page();
    }
    // Null before the first open() and again after the page has closed. saveAndWait() uses the
    // change to null as its sign of success.
    EditVipPage* page() const { return nav ? nav->window->findChild<EditVipPage*>() : nullptr; }
    // Needs an open page, and gives null for a field the page does not have. The masking test uses
    // that to tell which variant was built.
    AppTextField* field(const QString& name) const { return page()->findChild<AppTextField*>(u"edit-vip-"_s + name); }
    QPushButton* button(const QString& name) const { return page()->findChild<QPushButton*>(u"edit-vip-"_s + name); }
    void type(const QString& name, const QString& text)
    {
        // The old text is selected first, so the typed text replaces it and is not added to it.
        QLineEdit* edit = field(name)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        typeInto(edit, text);
    }
    LoopbackRequest saveAndWait()
    {
        // For saves expected to succeed: it waits for the page to close and expects exactly one
        // edit request since the last clearRequests().
        button(u"save"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page() == nullptr; }, kBound)) << "the page closes";
        const QList<LoopbackRequest> sent = server.requestsFor(VipRequests::kEditVipCode);
        EXPECT_EQ(sent.size(), 1);
        // value(0) gives a default request if none was sent, so the test reports failed
        // comparisons and does not stop on an index out of range.
        return sent.value(0);
    }
    // Searches the window, since the question is shown outside the page.
    QPushButton* dialogButton(const QString& name) const { return nav->window->findChild<QPushButton*>(name); }

    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(EditVipPageTest, WhatThePageDoesNotShowGoesBackUnchanged)
{
    open(storedMember());
    // The message history runs on from test to test, so a check compares the count before and
    // after, not the absolute number.
    const qsizetype told = Hud::history().count(u"修改会员成功！"_s);
    EXPECT_EQ(field(u"code"_s)->text(), u"V0001"_s);
    EXPECT_EQ(field(u"name"_s)->text(), u"张晓明"_s);
    // Only the name is edited; the other expected values have to come from the stored record.
    type(u"name"_s, u"张晓"_s);
    const LoopbackRequest r = saveAndWait();
    // The request uses other names than the record: DISCOUNTTYPEID goes out as LevelID and SHOPID
    // as ShopID. Note the lower-case address key. PayType is not in the record and is expected to
    // be empty.
    const std::pair<QString, QString> expected[] = {
        {u"VipID"_s, u"9001V001"_s},
        {u"VipCode"_s, u"V0001"_s},
        {u"VipName"_s, u"张晓"_s},
        {u"MobileNo"_s, u"13800000001"_s},
        {u"Sex"_s, u"1"_s},
        {u"BirthDate"_s, u"642902400000"_s},
        {u"VipFlag"_s, u"金卡会员"_s},
        {u"LevelID"_s, u"D02"_s},
        {u"Password"_s, u"e14fcd72fc01736928c70c08a0328de5"_s},
        {u"Status"_s, u"1"_s},
        {u"IDCardNo"_s, u"310101199001011234"_s},
        {u"ShareVipID"_s, u"S1"_s},
        {u"SaleEmpID"_s, u"31"_s},
        {u"IsForever"_s, u"1"_s}, // the signing writes truth values as 1 and 0
        {u"DepositMoney"_s, u"50"_s},
        {u"InvalidDate"_s, u"1767225600000"_s},
        {u"ShopID"_s, u"900102"_s},
        {u"QQ"_s, u"10001"_s},
        {u"WeChat"_s, u"wx-zhang"_s},
        {u"EMail"_s, u"z@example.com"_s},
        {u"address"_s, u"上海"_s},
        {u"Remark"_s, u"老客户"_s},
        {u"PayType"_s, u""_s},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(r.param(key), value) << key.toStdString();
    EXPECT_EQ(Hud::history().count(u"修改会员成功！"_s), told + 1);
    // Saving closes the editor alone and leaves the detail page on top.
    EXPECT_EQ(nav->names(), (QStringList{u"HomePage"_s, u"VipInfoPage"_s, u"VipDetailPage"_s}));
}

TEST_F(EditVipPageTest, AbsentAndOddStoredValuesTravelAsTheyAre)
{
    // selected is the segment expected to be shown, with -1 for none. The two flags say whether
    // the key is in the request at all.
    struct Case
    {
        const char* name;
        JsonMap record;
        QString sex;
        int selected;
        bool birthDateSent;
        bool levelSent;
    };
    // A value outside the choices is kept, an absent one is not left blank: SEX 3 selects no
    // segment and is sent as 3, a missing SEX selects segment 0 and is sent as 0.
    const Case cases[] = {
        {"sex 3 selects nothing and goes back as 3", storedMember({{u"SEX"_s, 3}}), u"3"_s, -1, true, true},
        {"no sex reads as male", storedMember({{u"SEX"_s, nullptr}}), u"0"_s, 0, true, true},
        {"no birthday: no BirthDate", storedMember({{u"BIRTHDATE"_s, nullptr}}), u"1"_s, 1, false, true},
        {"no discount type: no LevelID", storedMember({{u"DISCOUNTTYPEID"_s, nullptr}}), u"1"_s, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        open(c.record);
        EXPECT_EQ(page()->findChild<SegmentedControl*>(u"edit-vip-sex"_s)->selected(), c.selected);
        const LoopbackRequest r = saveAndWait();
        EXPECT_EQ(r.param(u"Sex"_s), c.sex);
        // Looks at the names and not the values, because a parameter sent empty is not the same as
        // one left out.
        EXPECT_EQ(r.paramNames().contains(u"BirthDate"_s), c.birthDateSent);
        EXPECT_EQ(r.paramNames().contains(u"LevelID"_s), c.levelSent);
    }
}

TEST_F(EditVipPageTest, MaskedValuesGoBackAsStoredAndAreNotChecked)
{
    struct Case
    {
        const char* name;
        bool mayEdit;
        QString storedPhone;
        QString typedPhone; // empty: left alone
        bool saves;
    };
    // The length check also applies while the phone is masked, and to the stored number, not to
    // the displayed text: 1380000 with seven digits is refused, 13800000001 with eleven is sent.
    const Case cases[] = {
        {"masked, a stored phone too short cannot be saved", false, u"1380000"_s, {}, false},
        {"masked, a normal phone", false, u"13800000001"_s, {}, true},
        {"editable, a short phone is refused", true, u"1380000"_s, {}, false},
        {"editable, corrected", true, u"1380000"_s, u"13800000002"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The page has to be opened after this, since the rights decide which fields it builds.
        signIn(c.mayEdit);
        open(storedMember({{u"MOBILENO"_s, c.storedPhone}}));
        // Exactly one of the two card fields exists: the editable one with the right, the display
        // field without it.
        EXPECT_EQ(field(u"code"_s) != nullptr, c.mayEdit);
        EXPECT_EQ(field(u"code-display"_s) != nullptr, !c.mayEdit);
        if (!c.mayEdit) {
            EXPECT_EQ(field(u"code-display"_s)->text(), u"V0***"_s);
            EXPECT_EQ(field(u"phone-display"_s)->text(), u"138****0001"_s);
        }
        if (!c.typedPhone.isEmpty())
            type(u"phone"_s, c.typedPhone);
        if (c.saves) {
            const LoopbackRequest r = saveAndWait();
            EXPECT_EQ(r.param(u"VipCode"_s), u"V0001"_s);
            // When nothing was typed, the request must carry the full stored number and not the
            // masked text 138****0001.
            EXPECT_EQ(r.param(u"MobileNo"_s), c.typedPhone.isEmpty() ? c.storedPhone : c.typedPhone);
        } else {
            button(u"save"_s)->click();
            NavHarness::settle();
            // Masked, the message stands under the display, the only place the phone is shown.
            EXPECT_EQ(field(c.mayEdit ? u"phone"_s : u"phone-display"_s)->errorLabel()->text(),
                      u"请输入有效手机号码"_s);
            EXPECT_TRUE(server.requestsFor(VipRequests::kEditVipCode).isEmpty());
        }
    }
}

TEST_F(EditVipPageTest, ChecksRunInOrder)
{
    // Fields that are checked later are wrong as well in the first two cases, so the message
    // proves the order: card number, then name, then phone. The third case has only the phone
    // wrong, with twelve characters in place of eleven.
    const struct
    {
        const char* name;
        QString code, vipName, phone;
        QString field, message;
    } cases[] = {
        {"blank card number", u" "_s, u" "_s, u"1"_s, u"code"_s, u"请输入会员卡号"_s},
        {"blank name", u"V1"_s, u"  "_s, u"1"_s, u"name"_s, u"请输入会员姓名"_s},
        {"twelve characters", u"V1"_s, u"王"_s, u"138000000011"_s, u"phone"_s, u"请输入有效手机号码"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(storedMember());
        type(u"code"_s, c.code);
        type(u"name"_s, c.vipName);
        type(u"phone"_s, c.phone);
        button(u"save"_s)->click();
        NavHarness::settle();
        EXPECT_EQ(field(c.field)->errorLabel()->text(), c.message);
        // The last message is read with value(), which gives an empty string if there is none, so
        // the comparison fails without an index error.
        EXPECT_EQ(Hud::history().value(Hud::history().size() - 1), c.message);
        EXPECT_TRUE(server.requestsFor(VipRequests::kEditVipCode).isEmpty());
    }
}

TEST_F(EditVipPageTest, SaveTwiceSendsOnceAndARefusalKeepsTheEdits)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(style == UiStyle::modern ? "modern" : "classic");
        LookScope look(style);
        server.clearRequests();
        // The delay of 200 keeps the first save pending while the second click is made. Without it
        // the refusal could arrive first and the second click would count as a new attempt.
        server.on(VipRequests::kEditVipCode,
                  [](const LoopbackRequest&) { return LoopbackReply::fail(u"卡号重复"_s).after(200); });
        open(storedMember());
        type(u"name"_s, u"张三"_s);
        const qsizetype told = Hud::history().count(u"卡号重复"_s);
        button(u"save"_s)->click();
        NavHarness::settle();
        // Modern disables Save while saving; classic keeps it and ignores the tap.
        EXPECT_EQ(button(u"save"_s)->isEnabled(), style == UiStyle::classic);
        // On a disabled button click() has no effect; in the classic look the page itself has to
        // ignore it.
        button(u"save"_s)->click();
        NavHarness::settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(u"卡号重复"_s) > told; }, kBound));
        NavHarness::settle();
        EXPECT_EQ(server.requestsFor(VipRequests::kEditVipCode).size(), 1);
        ASSERT_NE(page(), nullptr);
        // After the refusal the page stays open with the typed name, and Save can be pressed
        // again.
        EXPECT_TRUE(button(u"save"_s)->isEnabled());
        EXPECT_EQ(field(u"name"_s)->text(), u"张三"_s);
        // The message is taken down before the next look is opened.
        Hud::dismiss();
    }
}

TEST_F(EditVipPageTest, DeleteAsksThenReturnsToTheRoot)
{
    // requests serves twice: as the number of deletions expected and as the number of success
    // messages added, 1 or 0.
    struct Case
    {
        const char* name;
        QString answer; // the dialog button pressed
        int requests;
        QStringList stack;
    };
    const Case cases[] = {
        {"confirmed", u"dialogConfirm"_s, 1, {u"HomePage"_s}},
        {"cancelled", u"dialogCancel"_s, 0, {u"HomePage"_s, u"VipInfoPage"_s, u"VipDetailPage"_s, u"EditVipPage"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        open(storedMember());
        const qsizetype told = Hud::history().count(u"删除会员成功！"_s);
        button(u"delete"_s)->click();
        NavHarness::settle();
        button(u"delete"_s)->click(); // while asking: no second question
        NavHarness::settle();
        // One confirm button means one dialog, so the second click on Delete did not open another.
        EXPECT_EQ(nav->window->findChildren<QPushButton*>(u"dialogConfirm"_s).size(), 1);
        EXPECT_TRUE(nav->window->findChild<QWidget*>(u"dialogMessage"_s) != nullptr);
        ASSERT_NE(dialogButton(c.answer), nullptr);
        dialogButton(c.answer)->click();
        // Only a confirmed deletion closes the page. After Cancel there is nothing to wait for but
        // the dialog itself, which settle() covers.
        if (c.requests) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page() == nullptr; }, kBound));
        }
        NavHarness::settle();
        const QList<LoopbackRequest> sent = server.requestsFor(VipRequests::kDeleteVipCode);
        ASSERT_EQ(sent.size(), c.requests);
        if (c.requests) {
            // The member is identified by the stored ID, not by the card number shown on the page.
            EXPECT_EQ(sent.at(0).param(u"VipID"_s), u"9001V001"_s);
        }
        EXPECT_EQ(nav->names(), c.stack);
        EXPECT_EQ(Hud::history().count(u"删除会员成功！"_s) - told, c.requests);
    }
}

TEST_F(EditVipPageTest, AnAnswerAfterThePageClosedChangesNothing)
{
    // The delay leaves time to pop the page between the click on Save and the answer.
    server.on(VipRequests::kEditVipCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(150); });
    open(storedMember());
    const qsizetype told = Hud::history().count(u"修改会员成功！"_s);
    button(u"save"_s)->click();
    NavHarness::settle();
    AppNavigator::pop(page());
    NavHarness::settle();
    EXPECT_EQ(nav->names(), (QStringList{u"HomePage"_s, u"VipInfoPage"_s, u"VipDetailPage"_s}));
    // The success message still appears although the page is gone, so it marks the moment the late
    // answer has been handled. Only after it does the stack check mean anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(u"修改会员成功！"_s) > told; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(nav->names(), (QStringList{u"HomePage"_s, u"VipInfoPage"_s, u"VipDetailPage"_s}))
        << "the late success pops nothing else";
}

// Every text field has its label standing above it (the required ones marked) and, while it
// has text and the focus, a clear button that empties it and takes its error away.
TEST_F(EditVipPageTest, EveryTextFieldFloatsItsLabelAndOffersAClearButton)
{
    const struct
    {
        const char* field;
        QString label;
        bool required;
    } cases[] = {
        {"code", u"会员卡号"_s, true},   {"name", u"会员姓名"_s, true},     {"phone", u"手机号码"_s, true},
        {"tag", u"会员标签"_s, false},   {"qq", u"QQ号码"_s, false},        {"wechat", u"微信号码"_s, false},
        {"email", u"电子信箱"_s, false}, {"address", u"联系地址"_s, false}, {"remark", u"备注说明"_s, false},
    };
    // One page serves the whole table. Each round empties its own field, which does not disturb
    // the fields still to come.
    open(storedMember());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        AppTextField* f = field(QString::fromLatin1(c.field));
        ASSERT_NE(f, nullptr);
        // The row's label: the one text label placed above the field in the same row.
        QLabel* label = nullptr;
        // Climbs from the field towards the page and stops at the first ancestor that holds the
        // wanted label, so the nearest one is found. The comparison uses startsWith() because a
        // required label has a mark after its text.
        for (QWidget* p = f->parentWidget(); p && !label; p = p->parentWidget())
            for (QLabel* l : p->findChildren<QLabel*>(u"edit-vip-label"_s))
                if (l->text().startsWith(c.label))
                    label = l;
        ASSERT_NE(label, nullptr);
        // Compares the label's lower edge with the field's upper edge in page coordinates. The + 1
        // lets the two touch: an edge at 40 passes for a field that starts at 40.
        EXPECT_LT(label->mapTo(page(), QPoint(0, label->height())).y(), f->mapTo(page(), QPoint(0, 0)).y() + 1)
            << "the label stands above the field";
        EXPECT_EQ(label->text().contains(u" *"_s), c.required);

        f->editor()->setFocus();
        NavHarness::settle();
        ASSERT_FALSE(f->text().isEmpty());
        EXPECT_TRUE(f->clearButton()->isVisible()) << "text and focus: the clear button shows";
        // An error is set by hand, so that clearing the field has one to remove.
        f->setErrorText(u"有误"_s);
        f->clearButton()->click();
        NavHarness::settle();
        EXPECT_TRUE(f->text().isEmpty());
        if (c.required) {
            EXPECT_TRUE(f->errorLabel()->text().isEmpty()) << "clearing takes the error away";
        }
        EXPECT_FALSE(f->clearButton()->isVisible()) << "nothing left to clear";
    }
}

// From text scale 1.5 the sex is a drop-down list with a hint for a value outside the choices.
TEST_F(EditVipPageTest, TheSexBecomesADropDownAtLargeText)
{
    // shown is checked against the list or the segments, whichever the scale produces. pick is an
    // index in the list, and sent is the Sex value expected in the request.
    const struct
    {
        const char* name;
        double scale;
        JsonMap record;
        int shown; // the list's index, or the segment selected
        int pick; // -1: nothing chosen
        QString sent;
    } cases[] = {
        {"scale 1: segments", 1.0, storedMember(), 1, -1, u"1"_s},
        {"scale 1.5: the stored value in the list", 1.5, storedMember(), 1, -1, u"1"_s},
        {"scale 1.5: a value outside the choices shows the hint", 1.5, storedMember({{u"SEX"_s, 3}}), -1, -1, u"3"_s},
        {"scale 2: choosing sets the value", 2.0, storedMember({{u"SEX"_s, 3}}), -1, 0, u"0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the page is opened, so the page is built for this scale.
        UiText::setScale(c.scale);
        server.clearRequests();
        open(c.record);
        auto* list = page()->findChild<QComboBox*>(u"edit-vip-sex-list"_s);
        auto* segments = page()->findChild<SegmentedControl*>(u"edit-vip-sex"_s);
        // The limit belongs to the list: at exactly 1.5 the drop-down is there and the segments
        // are not.
        EXPECT_EQ(list != nullptr, c.scale >= 1.5);
        EXPECT_EQ(segments != nullptr, c.scale < 1.5);
        if (list) {
            EXPECT_EQ(list->count(), 3);
            EXPECT_EQ(list->itemText(1), u"女"_s);
            EXPECT_EQ(list->currentIndex(), c.shown);
            EXPECT_EQ(list->placeholderText(), u"请选择会员性别"_s);
            EXPECT_EQ(list->accessibleName(), u"会员性别"_s);
            if (c.pick >= 0) {
                // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by
                // the user. The signal is therefore sent by hand, as a real selection would do.
                list->setCurrentIndex(c.pick);
                emit list->activated(c.pick);
            }
        } else if (segments) {
            EXPECT_EQ(segments->selected(), c.shown);
        }
        const LoopbackRequest r = saveAndWait();
        EXPECT_EQ(r.param(u"Sex"_s), c.sent);
    }
    // The scale is shared by the whole program, so it is put back for the tests that follow.
    UiText::setScale(1.0);
}

// The body width and the place of Save and Delete follow the window as it is resized.
TEST_F(EditVipPageTest, ResizingMovesTheActionsAndTheBodyWidth)
{
    // maxBody is an upper limit, not the exact width; at 700 the limit of 720 is wider than the
    // window itself. The wide size comes back after the narrow ones, so the move is tested in both
    // directions.
    const struct
    {
        int width;
        bool inBottomBar;
        int maxBody;
    } steps[] = {{1280, false, 1080}, {480, true, 480}, {700, false, 720}, {1280, false, 1080}, {500, true, 500}};
    open(storedMember(), QSize(1280, 900));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.width);
        nav->resize(QSize(step.width, 900));
        // Looked up again after each resize, so the test does not depend on the page keeping the
        // same widgets.
        auto* actions = page()->findChild<AdaptiveActions*>(u"edit-vip-actions"_s);
        auto* bottom = page()->findChild<QWidget*>(u"edit-vip-bottom"_s);
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->parentWidget() == bottom, step.inBottomBar);
        EXPECT_EQ(bottom->isVisible(), step.inBottomBar);
        EXPECT_TRUE(actions->isVisible());
        auto* body = page()->findChild<VipBodyWidth*>();
        ASSERT_NE(body, nullptr);
        EXPECT_LE(body->child()->width(), step.maxBody);
        // At 1280 the body must be wider than 720 and at most 1080, so a page stuck on the narrow
        // limit fails.
        if (step.maxBody > 720) {
            EXPECT_GT(body->child()->width(), 720) << "wide windows use the wide body";
        }
        // Save still works from either place.
        EXPECT_EQ(button(u"save"_s)->window(), nav->window.get());
    }
}

// A failed check on a field out of sight brings it four tenths of the way down, then focuses it.
TEST_F(EditVipPageTest, AFailedFieldIsRevealedAndThenFocused)
{
    // The window is low on purpose, so that scrolling to the end puts the name field out of sight.
    open(storedMember(), QSize(480, 500));
    auto* scroll = page()->findChild<QScrollArea*>(u"PageBody.scroll"_s);
    ASSERT_NE(scroll, nullptr);
    type(u"name"_s, u" "_s);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    NavHarness::settle();
    AppTextField* name = field(u"name"_s);
    // Typing left the focus in this field. It is removed so that the wait below can succeed only
    // through the page setting it.
    name->editor()->clearFocus();
    button(u"save"_s)->click();
    // Focus is given after the scrolling, so once it arrives the position can be measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name->editor(); }, kBound));
    const int y = name->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    // The space left for the field's top edge. With a viewport 400 high and a field 60 high it is
    // 340, and four tenths of that is 136.
    const int room = scroll->viewport()->height() - name->height();
    // The top of the content limits how far down a field near it can stand.
    const int expected = std::min(int(room * 0.4), name->mapTo(scroll->widget(), QPoint(0, 0)).y());
    // Two pixels of tolerance absorb the rounding of the factor 0.4.
    EXPECT_NEAR(y, expected, 2);
}

TEST_F(EditVipPageTest, Pictures)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En})
            for (const QSize size : {QSize(480, 1000), QSize(1280, 900)}) {
                // Look and language are set before open(), so the page is built with them. Two
                // looks, three languages and two sizes give twelve pictures.
                LookScope look(style);
                LanguageScope language(kind);
                open(storedMember(), size);
                // The window width in the name tells the two sizes apart, next to look and
                // language.
                EXPECT_TRUE(saveShot(nav->window->grab(),
                                     u"edit-vip-%1-%2-%3"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s)
                                         .arg(int(kind))
                                         .arg(size.width())));
            }
}
