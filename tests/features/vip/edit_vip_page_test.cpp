#include "features/vip/edit_vip_page.h"

#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/form/form_controls.h"
#include "core/ui/hud.h"
#include "core/ui/segmented_control.h"
#include "features/vip/vip_requests.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBound = 5000;

// Key presses as a user types them; QTest's own helper only knows ASCII.
void typeInto(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(target, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

JsonMap storedMember(std::initializer_list<JsonMap::Entry> changes = {})
{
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
              {u"PASSWORD"_s, u"e10adc3949ba59abbe56e057f20f883e"_s},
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

class EditVipPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(true);
        server.on(VipRequests::kEditVipCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
        server.on(VipRequests::kDeleteVipCode, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    void TearDown() override
    {
        nav.reset();
        Purview::instance().reset();
        LoopbackTest::TearDown();
    }
    // Administrators hold every permission; others here hold none, so the card and phone are masked.
    void signIn(bool mayEdit)
    {
        Session::instance().clear();
        Purview::instance().reset();
        Session::instance().beginLogin(
            LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"IsAdmin"_s, mayEdit}, {u"TradeType"_s, u"2"_s}}), u"sid"_s);
    }
    EditVipPage* open(const JsonMap& record, QSize size = QSize(900, 800))
    {
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"HomePage"_s);
        nav->push(u"VipInfoPage"_s);
        nav->push(u"VipDetailPage"_s);
        AppNavigator::push(new EditVipPage(VipInfoModel(record.deepCopy())));
        NavHarness::settle();
        return page();
    }
    EditVipPage* page() const { return nav ? nav->window->findChild<EditVipPage*>() : nullptr; }
    AppTextField* field(const QString& name) const { return page()->findChild<AppTextField*>(u"edit-vip-"_s + name); }
    QPushButton* button(const QString& name) const { return page()->findChild<QPushButton*>(u"edit-vip-"_s + name); }
    void type(const QString& name, const QString& text)
    {
        QLineEdit* edit = field(name)->lineEdit();
        edit->setFocus();
        edit->selectAll();
        typeInto(edit, text);
    }
    LoopbackRequest saveAndWait()
    {
        button(u"save"_s)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page() == nullptr; }, kBound)) << "the page closes";
        const QList<LoopbackRequest> sent = server.requestsFor(VipRequests::kEditVipCode);
        EXPECT_EQ(sent.size(), 1);
        return sent.value(0);
    }
    QPushButton* dialogButton(const QString& name) const
    {
        return nav->window->findChild<QPushButton*>(name);
    }

    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(EditVipPageTest, WhatThePageDoesNotShowGoesBackUnchanged)
{
    open(storedMember());
    const qsizetype told = Hud::history().count(u"修改会员成功！"_s);
    EXPECT_EQ(field(u"code"_s)->text(), u"V0001"_s);
    EXPECT_EQ(field(u"name"_s)->text(), u"张晓明"_s);
    type(u"name"_s, u"张晓"_s);
    const LoopbackRequest r = saveAndWait();
    const std::pair<QString, QString> expected[] = {
        {u"VipID"_s, u"9001V001"_s},
        {u"VipCode"_s, u"V0001"_s},
        {u"VipName"_s, u"张晓"_s},
        {u"MobileNo"_s, u"13800000001"_s},
        {u"Sex"_s, u"1"_s},
        {u"BirthDate"_s, u"642902400000"_s},
        {u"VipFlag"_s, u"金卡会员"_s},
        {u"LevelID"_s, u"D02"_s},
        {u"Password"_s, u"e10adc3949ba59abbe56e057f20f883e"_s},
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
    EXPECT_EQ(nav->names(), (QStringList{u"HomePage"_s, u"VipInfoPage"_s, u"VipDetailPage"_s}));
}

TEST_F(EditVipPageTest, AbsentAndOddStoredValuesTravelAsTheyAre)
{
    struct Case
    {
        const char* name;
        JsonMap record;
        QString sex;
        int selected;
        bool birthDateSent;
        bool levelSent;
    };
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
    const Case cases[] = {
        {"masked, a stored phone too short still saves", false, u"1380000"_s, {}, true},
        {"masked, a normal phone", false, u"13800000001"_s, {}, true},
        {"editable, a short phone is refused", true, u"1380000"_s, {}, false},
        {"editable, corrected", true, u"1380000"_s, u"13800000002"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        signIn(c.mayEdit);
        open(storedMember({{u"MOBILENO"_s, c.storedPhone}}));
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
            EXPECT_EQ(r.param(u"MobileNo"_s), c.typedPhone.isEmpty() ? c.storedPhone : c.typedPhone);
        } else {
            button(u"save"_s)->click();
            NavHarness::settle();
            EXPECT_EQ(field(u"phone"_s)->errorLabel()->text(), u"请输入有效手机号码"_s);
            EXPECT_TRUE(server.requestsFor(VipRequests::kEditVipCode).isEmpty());
        }
    }
}

TEST_F(EditVipPageTest, ChecksRunInOrder)
{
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
        server.on(VipRequests::kEditVipCode,
                  [](const LoopbackRequest&) { return LoopbackReply::fail(u"卡号重复"_s).after(200); });
        open(storedMember());
        type(u"name"_s, u"张三"_s);
        const qsizetype told = Hud::history().count(u"卡号重复"_s);
        button(u"save"_s)->click();
        NavHarness::settle();
        // Modern disables Save while saving; classic keeps it and ignores the tap.
        EXPECT_EQ(button(u"save"_s)->isEnabled(), style == UiStyle::classic);
        button(u"save"_s)->click();
        NavHarness::settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(u"卡号重复"_s) > told; }, kBound));
        NavHarness::settle();
        EXPECT_EQ(server.requestsFor(VipRequests::kEditVipCode).size(), 1);
        ASSERT_NE(page(), nullptr);
        EXPECT_TRUE(button(u"save"_s)->isEnabled());
        EXPECT_EQ(field(u"name"_s)->text(), u"张三"_s);
        Hud::dismiss();
    }
}

TEST_F(EditVipPageTest, DeleteAsksThenReturnsToTheRoot)
{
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
        EXPECT_EQ(nav->window->findChildren<QPushButton*>(u"dialogConfirm"_s).size(), 1);
        EXPECT_TRUE(nav->window->findChild<QWidget*>(u"dialogMessage"_s) != nullptr);
        ASSERT_NE(dialogButton(c.answer), nullptr);
        dialogButton(c.answer)->click();
        if (c.requests)
            ASSERT_TRUE(QTest::qWaitFor([&] { return page() == nullptr; }, kBound));
        NavHarness::settle();
        const QList<LoopbackRequest> sent = server.requestsFor(VipRequests::kDeleteVipCode);
        ASSERT_EQ(sent.size(), c.requests);
        if (c.requests) {
            EXPECT_EQ(sent.at(0).param(u"VipID"_s), u"9001V001"_s);
        }
        EXPECT_EQ(nav->names(), c.stack);
        EXPECT_EQ(Hud::history().count(u"删除会员成功！"_s) - told, c.requests);
    }
}

TEST_F(EditVipPageTest, AnAnswerAfterThePageClosedChangesNothing)
{
    server.on(VipRequests::kEditVipCode, [](const LoopbackRequest&) { return LoopbackReply::ok().after(150); });
    open(storedMember());
    const qsizetype told = Hud::history().count(u"修改会员成功！"_s);
    button(u"save"_s)->click();
    NavHarness::settle();
    AppNavigator::pop(page());
    NavHarness::settle();
    EXPECT_EQ(nav->names(), (QStringList{u"HomePage"_s, u"VipInfoPage"_s, u"VipDetailPage"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().count(u"修改会员成功！"_s) > told; }, kBound));
    NavHarness::settle();
    EXPECT_EQ(nav->names(), (QStringList{u"HomePage"_s, u"VipInfoPage"_s, u"VipDetailPage"_s}))
        << "the late success pops nothing else";
}

TEST_F(EditVipPageTest, Pictures)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern})
        for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En})
            for (const QSize size : {QSize(480, 1000), QSize(1280, 900)}) {
                LookScope look(style);
                LanguageScope language(kind);
                open(storedMember(), size);
                EXPECT_TRUE(saveShot(nav->window->grab(), u"edit-vip-%1-%2-%3"_s
                                                              .arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s)
                                                              .arg(int(kind))
                                                              .arg(size.width())));
            }
}
