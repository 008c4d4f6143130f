/*
 * Drives the user list, the add and edit pages and the permission page against the loopback
 * server, and checks what they send and what they tell the user. The fixture answers with 26
 * users, three permission entries and a plain success for each write; a test overrides one answer
 * with once() or replaces a handler with on(). Page actions are coroutines: a test awaits one that
 * can finish by itself, and starts one detached, or keeps its task, when it stops at a page or
 * dialog the test must answer first. Permissions travel as a tree from the add page to the
 * permission page, and come back only on Confirm.
 */
#include "features/settings/user_info_page.h"
#include "features/settings/user_purview_page.h"

#include "core/net/unanswered_writes.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/adaptive_actions.h"
#include "core/ui/controls/bottom_button_bar.h"
#include "core/ui/controls/switches.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "features/pickers/choose_shop_info_page.h"
#include "settings_fixture.h"
#include "shots.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;
namespace R = SettingsRequests;

namespace {

// An empty id leaves USERID out, which makes a user the server cannot be asked about. The fixed
// counts, 2 shops and 5 permissions, are what the subtitle and shop row texts in the tests are
// built from.
JsonMap userRow(const QString& id, const QString& code, const QString& name, bool admin = false)
{
    JsonMap m{{u"USERCODE"_s, code}, {u"USERNAME"_s, name}, {u"ISADMIN"_s, admin},
              {u"ISSTOP"_s, false},  {u"SHOPCOUNT"_s, 2},   {u"PURVIEWCOUNT"_s, 5}};
    if (!id.isEmpty())
        m.insert(u"USERID"_s, id);
    return m;
}

// The module code doubles as FUNID, so the check box found by a code and the FunID sent for it are
// the same text.
JsonMap purviewEntry(const QString& code, bool granted, const QString& name)
{
    return JsonMap{{u"MODULECODE"_s, code}, {u"MODULENAME"_s, name}, {u"ISPURVIEW"_s, granted}, {u"FUNID"_s, code}};
}

// Fixture with a signed-in user who holds every permission, and a server that knows the user
// calls. The handlers live as long as the fixture's server, and the list handler reads the users
// member at each request.
class UserPagesTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        // The base fixture must have signed in already, since the model is dereferenced. The
        // changes made through this copy reach the session, as the CompanyID sent by the password
        // reset shows.
        LoginModel login = *Session::instance().loginModel();
        login.set(u"TradeType"_s, u"2"_s);
        login.set(u"CompanyID"_s, u"C9"_s);
        // The user editors check their permission: this user holds them all.
        grantEveryPermission();
        for (int i = 1; i <= 25; ++i)
            users.append(Json(userRow(QString::number(i), u"u%1"_s.arg(i), u"用户%1"_s.arg(i))));
        // The administrator goes first, before the 25 ordinary users, so index 0 is the
        // administrator and there are 26 in all.
        users.insert(0, Json(userRow(u"0"_s, u"admin"_s, u"admin店长"_s, true)));
        // Pages of 20: PN 1 gives 20 users and PN 2 the remaining 6.
        server.on(R::kUsersCode, [this](const LoopbackRequest& r) {
            return LoopbackReply::ok(GoodsQuery::page(users, r.param(u"PN"_s).toLongLong(), 20));
        });
        // The entries are given out of order on purpose or not, but the pages must send them
        // sorted by code. Only 21004010101 is granted, so a freshly loaded tree counts one.
        server.on(R::kUserPurviewCode, [](const LoopbackRequest&) {
            JsonList list;
            list.append(Json(purviewEntry(u"21004010102"_s, false, u"挂单"_s)));
            list.append(Json(purviewEntry(u"21004010101"_s, true, u"收银"_s)));
            list.append(Json(purviewEntry(u"21004070101"_s, false, u"服务器名"_s)));
            return LoopbackReply::ok(JsonMap{{u"List"_s, list}});
        });
        // Plain success by default. A once() answer set in a test is used for one request, after
        // which these apply again.
        for (const QString& code : {R::kSaveUserPurviewCode, R::kSaveUserCode, R::kUserShopsCode, R::kAddUserCode,
                                    R::kDeleteUserCode, R::kResetPasswordCode})
            server.on(code, [](const LoopbackRequest&) { return LoopbackReply::ok(); });
    }
    // Sends key events instead of setting the text, so the field reacts as it does to a user. The
    // text is added to what the field already holds.
    static void type(FormInputRow* row, const QString& text)
    {
        row->field()->lineEdit()->setFocus();
        QTest::keyClicks(row->field()->lineEdit(), text);
    }
    // The last page of this type in the window's object tree, taken as the one on top; null when
    // there is none.
    template <typename P> P* topPage() const
    {
        const QList<P*> pages = nav->window->findChildren<P*>();
        return pages.isEmpty() ? nullptr : pages.last();
    }
    // Opens the permission page from the add page, and waits for its template.
    UserPurviewPage* openPurview(AddUserInfoPage* add, int loads)
    {
        // choosePurview() ends only when the permission page closes, so awaiting it here would
        // never return. The loads argument is the total of load requests expected so far, and 0
        // means that none is waited for.
        launchDetached([add]() -> QCoro::Task<void> { co_await add->choosePurview(); });
        waitFor([&] { return topPage<UserPurviewPage>() != nullptr; });
        if (loads > 0)
            waitSent(R::kUserPurviewCode, loads);
        NavHarness::settle();
        return topPage<UserPurviewPage>();
    }
    // Null for a code whose category is not open, which some tests rely on.
    QCheckBox* check(const QString& code) const { return shown<QCheckBox>(u"user-purview-"_s + code); }

    // What the server pages through. A test may replace it before it opens a page.
    JsonList users;
};

} // namespace

// Every page of the list asks with the same fixed filter; an administrator reads "拥有全部权限"; a
// name that holds the account code has its own first occurrence coloured, not the bracketed code.
TEST_F(UserPagesTest, TheListPagesThroughTheUsersWithTheirCounts)
{
    auto* page = push(new UserInfoPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 20; }));
    saveShot(nav->window->grab(), u"user-list"_s);
    // Awaiting loadMore() is enough for the second page: 20 + 6 = 26.
    awaitTask(page->list()->loadMore());
    ASSERT_EQ(page->list()->itemCount(), 26);
    const QList<LoopbackRequest> asked = server.requestsFor(R::kUsersCode);
    ASSERT_GE(asked.size(), 2);
    for (const LoopbackRequest& r : asked) {
        EXPECT_EQ(r.param(u"isstop"_s), u"fasle"_s);
        EXPECT_EQ(r.param(u"isall"_s), u"-1"_s);
        // A null QString compares equal to an empty one, so a missing filter would pass the next
        // check. Its presence is therefore tested separately.
        EXPECT_TRUE(r.hasParam(u"filter"_s));
        EXPECT_EQ(r.param(u"filter"_s), u""_s);
    }
    EXPECT_EQ(asked.last().param(u"PN"_s), u"2"_s);

    const UserInfoModel admin = page->list()->items.at(0);
    EXPECT_EQ(UserInfoTexts::subtitle(admin), u"拥有全部权限"_s);
    EXPECT_EQ(UserInfoTexts::subtitle(page->list()->items.at(1)), u"可访问2个门店,拥有5项权限"_s);
    // The name starts with the account code, so no plain span comes before the coloured one: the
    // whole title splits into "admin" and "店长[admin]", which makes two spans.
    const QList<TextSpan> spans = UserInfoTexts::titleSpans(admin, Qt::red);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans.at(0).text, u"admin"_s);
    EXPECT_TRUE(spans.at(0).color.has_value());
    EXPECT_EQ(spans.at(1).text, u"店长[admin]"_s);
    EXPECT_FALSE(spans.at(1).color.has_value());
    EXPECT_NE(shown(u"settings-b-user-row-0"_s), nullptr);

    // The texts are made at the moment of the call, so the same models now read in English. A
    // count of 1 must give the singular forms.
    LanguageScope en(S::Kind::En);
    EXPECT_EQ(UserInfoTexts::subtitle(UserInfoModel(JsonMap{{u"SHOPCOUNT"_s, 1}, {u"PURVIEWCOUNT"_s, 1}})),
              u"Can access 1 store; has 1 permission."_s);
    EXPECT_EQ(UserInfoTexts::subtitle(admin), u"All permissions"_s);
}

// 10 MB in a user's name and account: the list stands at once and its row shows the start of it.
TEST_F(UserPagesTest, AHostileAnswerStandsAtOnce)
{
    // Three characters per repeat make about 4.7 million characters. In UTF-8 each repeat is 7
    // bytes, so 7 × 1,572,864 is about 11 million bytes.
    const QString huge = QString(u"用户 "_s).repeated(1536 * 1024); // 10 MB as UTF-8
    // The handler from SetUp() reads this list when the request comes, so replacing it before the
    // push is enough. The second, ordinary user shows that the list goes on after the huge one.
    users = {Json(userRow(u"1"_s, huge, huge)), Json(userRow(u"2"_s, u"u2"_s, u"用户2"_s))};
    QElapsedTimer clock;
    // Started after the long string is built, so the limit covers only the request, its answer and
    // the layout.
    clock.start();
    auto* page = push(new UserInfoPage);
    ASSERT_TRUE(waitFor([&] { return page->list()->itemCount() == 2; }));
    ASSERT_NE(shown(u"settings-b-user-row-1"_s), nullptr);
    NavHarness::settle();
    EXPECT_LE(clock.elapsed(), 2000) << "ms";
    // Looks at the text the label holds, not at what is painted, so a label given the full text
    // and merely clipped fails.
    for (QLabel* label : shown(u"settings-b-user-row-1"_s)->findChildren<QLabel*>())
        EXPECT_LE(label->text().size(), 10000) << label->objectName().toStdString();
}

// A blank name and a blank account show only the name's error; typing removes it; nothing is sent.
// Then a user without shops or permissions goes with empty arrays and the digest of "".
TEST_F(UserPagesTest, AddingChecksTheNameFirstAndSendsEmptyArrays)
{
    openWindow(QSize(700, 800));
    auto* page = push(new AddUserInfoPage);
    EXPECT_EQ(QApplication::focusWidget(), page->nameRow()->field()->editor()) << "the name is typed first";
    // Spaces alone count as blank, so at the first save both fields are wrong and only the name
    // may be reported.
    type(page->accountRow(), u"   "_s);
    awaitTask(page->save());
    NavHarness::settle();
    EXPECT_EQ(page->nameRow()->field()->errorLabel()->text(), u"姓名不能为空"_s);
    EXPECT_TRUE(page->accountRow()->field()->errorLabel()->text().isEmpty());
    EXPECT_TRUE(told(u"姓名不能为空"_s));
    EXPECT_FALSE(told(u"账号不能为空"_s));
    EXPECT_EQ(sent(R::kAddUserCode), 0);
    // The outer spaces are part of the test: they must survive in the field and in the request.
    type(page->nameRow(), u" Li4 "_s);
    EXPECT_TRUE(page->nameRow()->field()->errorLabel()->text().isEmpty()) << "typing removes it";
    awaitTask(page->save());
    NavHarness::settle();
    EXPECT_EQ(page->accountRow()->field()->errorLabel()->text(), u"账号不能为空"_s);
    EXPECT_EQ(sent(R::kAddUserCode), 0);

    // setText() replaces the three spaces; type() would have added to them.
    page->accountRow()->field()->setText(u"li4"_s);
    // Only the first save is refused. The second gets the fixture's plain success, which is why
    // two requests are expected below.
    server.once(R::kAddUserCode, LoopbackReply::fail(u"账号已存在"_s));
    awaitTask(page->save());
    EXPECT_TRUE(told(u"账号已存在"_s));
    EXPECT_EQ(page->nameRow()->field()->text(), u" Li4 "_s) << "input kept";
    // The page closes itself after a successful save and may be deleted, so it is watched through
    // a QPointer and either outcome is accepted.
    QPointer<AddUserInfoPage> alive = page;
    awaitTask(page->save());
    ASSERT_EQ(sent(R::kAddUserCode), 2);
    const LoopbackRequest r = server.requestsFor(R::kAddUserCode).last();
    EXPECT_EQ(r.param(u"usercode"_s), u"li4"_s);
    EXPECT_EQ(r.param(u"username"_s), u" Li4 "_s);
    EXPECT_EQ(r.param(u"password"_s), u"d47674ac2c7e54972b55dccb0338e717"_s);
    EXPECT_EQ(r.param(u"shopList"_s), u"[]"_s);
    EXPECT_EQ(r.param(u"purviewList"_s), u"[]"_s);
    EXPECT_TRUE(waitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    EXPECT_TRUE(told(u"添加成功"_s));
}

// The add page's permission page loads the template of an empty user, sends nothing on Confirm and
// hands the tree back; backing out of a second visit leaves the stored tree and count as they were.
TEST_F(UserPagesTest, BackingOutOfThePermissionPageKeepsTheAddPagesTree)
{
    auto* add = push(new AddUserInfoPage);
    UserPurviewPage* first = openPurview(add, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(server.requestsFor(R::kUserPurviewCode).first().param(u"UserID"_s), u""_s);
    // The boxes exist only after the answer has been turned into rows.
    ASSERT_TRUE(waitFor([&] { return check(u"21004010102"_s) != nullptr; }));
    saveShot(nav->window->grab(), u"user-purview-rail"_s);
    // One entry is granted by the server and this click ticks a second, which gives the count of 2
    // below.
    check(u"21004010102"_s)->click();
    awaitTask(first->confirm());
    NavHarness::settle();
    EXPECT_EQ(sent(R::kSaveUserPurviewCode), 0) << "nothing is sent without a user";
    EXPECT_TRUE(told(u"权限已变更"_s));
    // The add page takes the tree over when its detached choosePurview() resumes, which may be
    // after confirm() has finished.
    ASSERT_TRUE(waitFor([&] { return add->purviewCount() == 2; }));
    EXPECT_EQ(add->purviewRow()->value(), u"拥有2项权限"_s);

    // No load is waited for: the add page now has a tree of its own to hand over.
    UserPurviewPage* second = openPurview(add, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sent(R::kUserPurviewCode), 1) << "the stored tree is shown, not loaded again";
    // This ticks all three entries. If the page worked on the add page's own tree, the count after
    // the pop would be 3 instead of 2.
    second->selectAll();
    AppNavigator::pop(second);
    NavHarness::settle();
    EXPECT_EQ(add->purviewCount(), 2);
    ASSERT_TRUE(add->purviewTree());
    EXPECT_EQ(purviewCheckedCount(*add->purviewTree()), 2) << "the backed-out ticks are not kept";

    // Save stops at a blank name or account, so both are filled before the permission list is
    // looked at.
    add->accountRow()->field()->setText(u"li4"_s);
    add->nameRow()->field()->setText(u"李四"_s);
    awaitTask(add->save());
    ASSERT_EQ(sent(R::kAddUserCode), 1);
    // Every entry is sent, the one not granted as 0, in the order of the codes and not in the
    // order the server gave them.
    EXPECT_EQ(
        server.requestsFor(R::kAddUserCode).first().param(u"purviewList"_s),
        uR"([{"IsPurview":1,"FunID":"21004010101"},{"IsPurview":1,"FunID":"21004010102"},{"IsPurview":0,"FunID":"21004070101"}])"_s);
}

// With a user the page loads by UserID and saves every entry on Confirm; after a failed load Confirm
// stays off, for an empty list would revoke all the user holds.
TEST_F(UserPagesTest, AUsersPermissionsAreSavedOnlyOnceLoaded)
{
    const UserInfoModel user(userRow(u"7"_s, u"u7"_s, u"用户7"_s));
    // Fails the first load only; the second page of this test gets the fixture's normal answer.
    server.once(R::kUserPurviewCode, LoopbackReply::fail(u"网络繁忙"_s));
    auto* failed = push(new UserPurviewPage(user, std::nullopt));
    ASSERT_TRUE(waitSent(R::kUserPurviewCode, 1));
    ASSERT_TRUE(waitFor([&] { return told(u"网络繁忙"_s); }));
    NavHarness::settle();
    EXPECT_FALSE(failed->canConfirm());
    EXPECT_FALSE(shown<QPushButton>(u"user-purview-confirm"_s)->isEnabled());
    // Called directly, past the disabled button, to show that confirm() itself refuses to save
    // without a loaded list.
    awaitTask(failed->confirm());
    EXPECT_EQ(sent(R::kSaveUserPurviewCode), 0);
    AppNavigator::pop(failed);
    NavHarness::settle();

    auto* page = new UserPurviewPage(user, std::nullopt);
    // Pushed by hand to keep the task, which gives the page's result once the page has closed.
    auto result = AppNavigator::push(page);
    ASSERT_TRUE(waitFor([&] { return page->canConfirm(); }));
    EXPECT_EQ(server.requestsFor(R::kUserPurviewCode).last().param(u"UserID"_s), u"7"_s);
    // Categories count from 0, so 6 is the seventh and last of this login's tree, whose size is
    // checked at the end.
    page->selectCategory(6);
    NavHarness::settle();
    ASSERT_NE(check(u"21004070101"_s), nullptr);
    // The server's answer names this entry 服务器名, so the text shows that the page's own label wins
    // over the server's.
    EXPECT_EQ(check(u"21004070101"_s)->text(), u"销售金额"_s) << "the dashboard's own label";
    awaitTask(page->confirm());
    ASSERT_EQ(sent(R::kSaveUserPurviewCode), 1);
    const LoopbackRequest r = server.requestsFor(R::kSaveUserPurviewCode).first();
    EXPECT_EQ(r.param(u"UserID"_s), u"7"_s);
    // Nothing was ticked here, so the saved list repeats what was loaded: one entry granted and
    // two not, which is the count of 1 below.
    EXPECT_EQ(
        r.param(u"List"_s),
        uR"([{"IsPurview":1,"FunID":"21004010101"},{"IsPurview":0,"FunID":"21004010102"},{"IsPurview":0,"FunID":"21004070101"}])"_s);
    // confirm() closes the page, and the result may become ready only after that.
    ASSERT_TRUE(waitFor([&] { return result.isReady(); }));
    const PurviewChoice choice = awaitTask(std::move(result)).value<PurviewChoice>();
    EXPECT_EQ(choice.count, 1);
    EXPECT_EQ(choice.tree.size(), 7);
}

// Without a user and with a tree no call is made; a category beyond the shown ones is clamped; the
// narrow body shows only the open category's rows.
TEST_F(UserPagesTest, ATreeHandedOverIsShownWithoutACall)
{
    openWindow(QSize(700, 800));
    // Set before the page is built, and equal to the trade type given to buildPurviewTree(). Trade
    // type 1 shows six categories, where the login with type 2 has a tree of seven.
    Session::instance().loginModel()->values().insert(u"TradeType"_s, u"1"_s);
    const PurviewTree tree = buildPurviewTree({UserPurviewModel(purviewEntry(u"21004010101"_s, true, u"收银"_s)),
                                               UserPurviewModel(purviewEntry(u"210040606"_s, false, u"数据"_s))},
                                              u"1"_s);
    // Without a user there is no id to load or save by, so the tree is the page's only source and
    // goes back as its result.
    auto* page = new UserPurviewPage(std::nullopt, tree);
    auto result = AppNavigator::push(page);
    NavHarness::settle();
    EXPECT_EQ(sent(R::kUserPurviewCode), 0);
    EXPECT_EQ(page->categoryCount(), 6);
    EXPECT_FALSE(page->isWideBody());
    EXPECT_NE(check(u"21004010101"_s), nullptr);
    EXPECT_EQ(check(u"210040606"_s), nullptr) << "only the open category's rows exist";
    saveShot(nav->window->grab(), u"user-purview-narrow"_s);
    // With six categories the last index is 5, so 99 ends there.
    page->selectCategory(99);
    NavHarness::settle();
    EXPECT_EQ(page->selectedCategory(), 5);
    page->selectCategory(4);
    NavHarness::settle();
    ASSERT_NE(check(u"210040606"_s), nullptr);
    // Only the first entry was granted and nothing was ticked, so the choice counts one, and it is
    // handed back without a request.
    awaitTask(page->confirm());
    ASSERT_TRUE(waitFor([&] { return result.isReady(); }));
    EXPECT_EQ(awaitTask(std::move(result)).value<PurviewChoice>().count, 1);
    EXPECT_EQ(sent(R::kSaveUserPurviewCode), 0);
}

// The editor: Save sends the texts as typed and the switches as words; the shop picker's choice goes
// at once under the waiting notice, zero shops as "[]"; the reset sends the digest of the entry and
// waits for one; delete asks first.
TEST_F(UserPagesTest, TheEditorSendsEachChangeWithTheUsersId)
{
    const UserInfoModel user(userRow(u"5"_s, u"u5"_s, u"用户5"_s));
    auto* edit = push(new EditUserInfoPage(user));
    saveShot(nav->window->grab(), u"user-edit"_s);
    EXPECT_EQ(edit->shopsRow()->value(), u"可访问2个门店"_s);
    // Switching enabled off sets ISSTOP to true. The test's own model shows it before anything is
    // saved, so the page's copy shares its values.
    edit->enabledRow()->switchView()->click();
    EXPECT_TRUE(user.ISSTOP()) << "the list's model follows at once";
    edit->nameRow()->field()->setText(u" 王五 "_s);
    // A refused save leaves the editor open, and the rest of this test goes on using it.
    server.once(R::kSaveUserCode, LoopbackReply::fail(u"保存失败了"_s));
    awaitTask(edit->save());
    EXPECT_TRUE(told(u"保存失败了"_s));
    const LoopbackRequest r = server.requestsFor(R::kSaveUserCode).first();
    EXPECT_EQ(r.param(u"UserCode"_s), u"u5"_s);
    EXPECT_EQ(r.param(u"UserName"_s), u" 王五 "_s);
    EXPECT_EQ(r.param(u"UserID"_s), u"5"_s);
    EXPECT_EQ(r.param(u"IsAdmin"_s), u"false"_s);
    EXPECT_EQ(r.param(u"IsStop"_s), u"true"_s);

    launchDetached([edit]() -> QCoro::Task<void> { co_await edit->chooseShops(); });
    ChooseShopInfoPage* picker = nullptr;
    // The picker is null until its page is up. Waiting for its three shops as well makes
    // chooseAll(false) act on a loaded list.
    ASSERT_TRUE(waitFor([&] { return (picker = topPage<ChooseShopInfoPage>()) && picker->list()->itemCount() == 3; }));
    picker->chooseAll(false);
    picker->confirm();
    ASSERT_TRUE(waitSent(R::kUserShopsCode, 1));
    EXPECT_TRUE(told(u"正在保存门店权限..."_s));
    const LoopbackRequest shops = server.requestsFor(R::kUserShopsCode).first();
    EXPECT_EQ(shops.param(u"userid"_s), u"5"_s);
    EXPECT_EQ(shops.param(u"list"_s), u"[]"_s);
    // The row goes from 2 shops to 0 only once the choice has been handled, so it is waited for.
    ASSERT_TRUE(waitFor([&] { return edit->shopsRow()->value() == u"可访问0个门店"_s; }));

    // Stops at its dialog until that is answered, so it runs detached while the test types.
    launchDetached([edit]() -> QCoro::Task<void> { co_await edit->resetPassword(); });
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(waitFor([&] { return (confirm = shown<QPushButton>(u"settings-b-user-reset-confirm"_s)); }));
    EXPECT_FALSE(confirm->isEnabled()) << "a blank entry would give an empty password";
    auto* dialog = nav->window->findChild<ResetPasswordDialog*>();
    // Called past the disabled button: a blank entry must be refused by confirm() too.
    awaitTask(dialog->confirm());
    EXPECT_EQ(sent(R::kResetPasswordCode), 0);
    NavHarness::settle();
    EXPECT_EQ(QApplication::focusWidget(), shown<QLineEdit>(u"settings-b-user-reset-field"_s));
    QTest::keyClicks(shown<QLineEdit>(u"settings-b-user-reset-field"_s), u"abc"_s);
    EXPECT_TRUE(confirm->isEnabled());
    click(confirm);
    ASSERT_TRUE(waitSent(R::kResetPasswordCode, 1));
    const LoopbackRequest reset = server.requestsFor(R::kResetPasswordCode).first();
    EXPECT_EQ(reset.param(u"Companyid"_s), u"C9"_s);
    EXPECT_EQ(reset.param(u"UserID"_s), u"5"_s);
    // The MD5 digest of the typed "abc" in lower-case hex; the text itself is not sent.
    EXPECT_EQ(reset.param(u"Password"_s), u"9098b617171e5464c43a69093fed6963"_s);
    ASSERT_TRUE(waitFor([&] { return told(u"密码已重置"_s); }));
    // Lets the reset finish before the delete puts up its own question.
    NavHarness::settle();

    launchDetached([edit]() -> QCoro::Task<void> { co_await edit->remove(); });
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您是否要删除用户?"_s);
    ASSERT_TRUE(waitSent(R::kDeleteUserCode, 1));
    EXPECT_EQ(server.requestsFor(R::kDeleteUserCode).first().param(u"ID"_s), u"5"_s);
}

// The delete keeps every editor's promises: while its question stands a second tap asks nothing; a
// lost answer is told as possibly done and the editor stays; the same delete goes again only after
// the user was asked twice, and then closes the editor.
TEST_F(UserPagesTest, ALostDeleteIsToldAsPossiblyDoneAndIsSentAgainOnlyWhenTheUserSaysSo)
{
    // The record of unanswered writes is shared by the whole process, so it is emptied at both
    // ends of the test.
    UnansweredWrites::instance().clear();
    bool holdNext = true;
    // The first delete is held without an answer: exchange() returns true once and leaves false,
    // so the later ones succeed at once.
    server.on(R::kDeleteUserCode, [&holdNext](const LoopbackRequest&) {
        return std::exchange(holdNext, false) ? LoopbackReply::ok().hold() : LoopbackReply::ok();
    });
    const QString question = u"您是否要删除用户?"_s;
    // The editor closes itself after the last delete, so it is watched through a QPointer.
    QPointer<EditUserInfoPage> edit = push(new EditUserInfoPage(UserInfoModel(userRow(u"5"_s, u"u5"_s, u"用户5"_s))));

    // A coroutine of this kind runs at once up to its first wait, so the question already stands
    // when the next line calls remove() again. That second call has to end by itself, or awaiting
    // it would not return.
    QCoro::Task<void> first = edit->remove();
    awaitTask(edit->remove());
    EXPECT_EQ(answer(u"dialogConfirm"_s), question);
    // The request has reached the server but has no answer yet, which is the moment to look at the
    // busy state.
    ASSERT_TRUE(waitFor([&] { return server.heldCount() == 1; }));
    // The local string hides the fixture's question(), hence the this.
    EXPECT_EQ(this->question(), nullptr) << "the second tap asked again";
    EXPECT_FALSE(edit->actions()->secondaryButtons().first()->isEnabled()) << "busy while the delete is out";
    // Cuts the connection without an answer. The editor cannot know whether the user was deleted,
    // so it must neither close nor report a plain failure.
    server.dropHeld();
    EXPECT_EQ(answer(u"dialogButton1"_s), UnansweredWrites::lostText());
    // Finishes only after the notice about the lost answer was closed, so the state read below is
    // final.
    awaitTask(std::move(first));
    ASSERT_TRUE(edit) << "the editor stays";
    EXPECT_TRUE(edit->actions()->secondaryButtons().first()->isEnabled());
    EXPECT_EQ(sent(R::kDeleteUserCode), 1);

    // Again: the delete's question, then whether to send it once more; a no sends nothing.
    QCoro::Task<void> second = edit->remove();
    EXPECT_EQ(answer(u"dialogConfirm"_s), question);
    EXPECT_EQ(answer(u"dialogCancel"_s), UnansweredWrites::resendQuestion());
    awaitTask(std::move(second));
    // Still the one request from the first attempt.
    EXPECT_EQ(sent(R::kDeleteUserCode), 1);
    ASSERT_TRUE(edit);

    QCoro::Task<void> third = edit->remove();
    EXPECT_EQ(answer(u"dialogConfirm"_s), question);
    // Both questions are answered with yes, so the same delete goes out as the second request and
    // gets the normal success.
    EXPECT_EQ(answer(u"dialogConfirm"_s), UnansweredWrites::resendQuestion());
    awaitTask(std::move(third));
    EXPECT_EQ(sent(R::kDeleteUserCode), 2);
    EXPECT_EQ(server.requestsFor(R::kDeleteUserCode).last().param(u"ID"_s), u"5"_s);
    EXPECT_TRUE(waitFor([&] { return edit.isNull() || !edit->isVisible(); })) << "deleted, the editor closes";
    EXPECT_TRUE(waitFor([&] { return told(u"删除成功"_s); }));
    UnansweredWrites::instance().clear();
}

// Rights taken away while the editor is open: the delete is checked again before it goes.
TEST_F(UserPagesTest, ADeleteWithoutThePermissionSendsNothing)
{
    auto* edit = push(new EditUserInfoPage(UserInfoModel(userRow(u"5"_s, u"u5"_s, u"用户5"_s))));
    QStringList notices;
    Purview::instance().setNoticeHandler([&](Purview::NoticeKind, const QString& text) { notices << text; });
    // Taken away after the editor was opened, so its delete is still on offer. With the
    // administrator flag off, the empty list loaded next leaves no permission at all.
    Session::instance().loginModelOrEmpty().set(u"IsAdmin"_s, false);
    server.on(Purview::kLoadCode, [](const LoopbackRequest&) {
        return LoopbackReply::ok(JsonMap{{u"List"_s, JsonList{}}});
    });
    awaitTask(Purview::instance().load());
    ASSERT_TRUE(Purview::instance().loaded());

    // The question still comes. The right is checked after the yes, and the refusal shows as a
    // notice instead of a request.
    QCoro::Task<void> removing = edit->remove();
    EXPECT_EQ(answer(u"dialogConfirm"_s), u"您是否要删除用户?"_s);
    awaitTask(std::move(removing));
    NavHarness::settle();
    EXPECT_EQ(sent(R::kDeleteUserCode), 0);
    EXPECT_EQ(notices, QStringList{u"您无权进行此操作."_s});
    // The handler refers to a local list, so it must be gone before the test returns.
    Purview::instance().setNoticeHandler({});
}

// An administrator's rows read "拥有全部权限" until something is chosen here; a user without USERID
// offers no delete and no shop change, and nothing goes without the identifier.
TEST_F(UserPagesTest, TheEditorOfAUserWithoutIdSendsNothingWithoutIt)
{
    // The row carries 2 shops and 5 permissions, yet both rows must show the text for an
    // administrator instead of the counts.
    auto* admin = push(new EditUserInfoPage(UserInfoModel(userRow(u"1"_s, u"a"_s, u"店长"_s, true))));
    EXPECT_EQ(admin->purviewRow()->value(), u"拥有全部权限"_s);
    EXPECT_EQ(admin->shopsRow()->value(), u"拥有全部权限"_s);
    AppNavigator::pop(admin);
    NavHarness::settle();

    // An empty id makes userRow() leave USERID out. Delete sits among the secondary buttons, so
    // that group has to be empty.
    auto* edit = push(new EditUserInfoPage(UserInfoModel(userRow(QString(), u"x"_s, u"无号"_s))));
    EXPECT_TRUE(edit->actions()->secondaryButtons().isEmpty());
    // Called directly, as no button offers it. Each of the three must return without opening a
    // page or a dialog, or the await would not end.
    awaitTask(edit->remove());
    awaitTask(edit->chooseShops());
    awaitTask(edit->resetPassword());
    NavHarness::settle();
    EXPECT_EQ(topPage<ChooseShopInfoPage>(), nullptr);
    // Counts cannot be negative, so a sum of 0 means that none of the three was sent.
    EXPECT_EQ(sent(R::kDeleteUserCode) + sent(R::kUserShopsCode) + sent(R::kResetPasswordCode), 0);
}

// The pages in both looks and three languages, for the eye (only with TESSARO_SHOTS).
TEST_F(UserPagesTest, PicturesOfThePages)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only";
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            // Look and language number keep the files of the six rounds apart.
            const QString tag = u"%1-%2"_s.arg(style == UiStyle::classic ? u"classic"_s : u"modern"_s).arg(int(kind));
            openWindow(QSize(1300, 800));
            auto* list = push(new UserInfoPage);
            waitFor([&] { return list->list()->itemCount() > 0; });
            // Index 0 is the administrator, so row 1 opens an ordinary user's editor.
            list->openRow(1);
            NavHarness::settle();
            saveShot(nav->window->grab(), u"users-list-edit-"_s + tag);
            openWindow(QSize(1300, 800));
            push(new AddUserInfoPage);
            saveShot(nav->window->grab(), u"users-add-"_s + tag);
            auto* wide = push(new UserPurviewPage(UserInfoModel(userRow(u"3"_s, u"u3"_s, u"用户3"_s)), std::nullopt));
            // Confirm becomes possible only after the load, so the picture shows the entries and
            // not an empty page.
            waitFor([&] { return wide->canConfirm(); });
            NavHarness::settle();
            saveShot(nav->window->grab(), u"users-purview-rail-"_s + tag);
            openWindow(QSize(700, 800));
            auto* narrow = push(new UserPurviewPage(UserInfoModel(userRow(u"3"_s, u"u3"_s, u"用户3"_s)), std::nullopt));
            waitFor([&] { return narrow->canConfirm(); });
            NavHarness::settle();
            saveShot(nav->window->grab(), u"users-purview-narrow-"_s + tag);
        }
    }
    // The pictures are for the eye: whether they were saved is not checked here.
    SUCCEED();
}
