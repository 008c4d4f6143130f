// The Me page: its menu outside and inside the drawer, where each entry opens by window width,
// and the log-out question.

#include "core/app/app_events.h"
#include "core/app/app_navigator.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/nav/nav_scaffold.h"
#include "features/me/my_entries.h"
#include "features/me/my_page.h"
#include "support/ink_contrast.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the entries, so a comparison with an expected list also checks how the menu
// is sorted.
QStringList titlesOf(const QList<MyPageMenuRecord>& entries)
{
    QStringList out;
    for (const MyPageMenuRecord& e : entries)
        out.append(e.title);
    return out;
}

// Signs in an administrator with Chinese texts for each test; the tests then open the page at a
// width of their choice and reach its controls by object name.
class MyPageTest : public ::testing::Test
{
protected:
    void SetUp() override { signIn(true); }
    // The administrator flag decides whether the entry for closing the account is offered. A test
    // may sign in again over the login made by SetUp(), but has to do so before it opens the page.
    static void signIn(bool admin)
    {
        Session::instance().beginLogin(LoginModel(JsonMap{{u"CompanyID"_s, u"9001"_s},
                                                          {u"CompanyName"_s, u"演示便利店"_s},
                                                          {u"ShopName"_s, u"二店"_s},
                                                          {u"IsAdmin"_s, admin}}),
                                       u"sid"_s);
    }
    void TearDown() override
    {
        // The window goes before the session is cleared, so no living page sees the login
        // disappear.
        nav.reset();
        Session::instance().clear();
    }
    // Opening again replaces the harness, so a page returned by an earlier call must not be used
    // afterwards. The stack then holds two names, the root and the Me page.
    MyPage* open(QSize size)
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"MainTabsPage"_s);
        auto* page = new MyPage;
        auto pushed = AppNavigator::push(page);
        Q_UNUSED(pushed);
        NavHarness::settle();
        return page;
    }
    template <typename W = QWidget> W* find(const QString& name) const { return nav->window->findChild<W*>(name); }
    // A missing button fails the test, but ASSERT returns only from this helper, so the caller
    // still runs on to its next line.
    void tap(const QString& name)
    {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        NavHarness::settle();
    }

    LanguageScope language{S::Kind::Zh};
    std::unique_ptr<NavHarness> nav;
};

} // namespace

// Nobody is signed in here, and the list still ends with closing the account. Leaving that entry
// out for other users is therefore seen on the page's entries() and not in this list.
TEST(MyEntriesTest, EntriesFollowTheLanguageAndNameTheirImages)
{
    const struct
    {
        S::Kind kind;
        QStringList titles;
        QString settings;
    } cases[] = {
        {S::Kind::Zh,
         {u"在线商城"_s, u"修改密码"_s, u"意见反馈"_s, u"帮助说明"_s, u"关于我们"_s, u"账号注销"_s},
         u"设置"_s},
        {S::Kind::ZhHant,
         {u"線上商城"_s, u"修改密碼"_s, u"意見回饋"_s, u"幫助說明"_s, u"關於我們"_s, u"帳號註銷"_s},
         u"設定"_s},
        {S::Kind::En,
         {u"Online mall"_s, u"Change password"_s, u"Feedback"_s, u"Help"_s, u"About us"_s, u"Close account"_s},
         u"Settings"_s},
    };
    for (const auto& c : cases) {
        LanguageScope language(c.kind);
        const QList<MyPageMenuRecord> entries = myPageMenuEntries();
        EXPECT_EQ(titlesOf(entries), c.titles);
        EXPECT_EQ(myPageSettingsEntry().title, c.settings);
        // The image names stay the simplified Chinese ones in every language.
        EXPECT_EQ(entries.first().image, u"n在线商城"_s);
        EXPECT_EQ(entries.last().image, u"n账号注销"_s);
        EXPECT_EQ(myPageSettingsEntry().image, u"n设置"_s);
    }
}

// The tab shows the six menu entries plus the settings, which makes seven. The drawer drops the
// settings and has tiles for theme and language in their place.
TEST_F(MyPageTest, TheTabListsSevenEntriesAndTheDrawerSixBelowThePreferenceTiles)
{
    MyPage* page = open(QSize(1280, 800));
    EXPECT_FALSE(page->inDrawer());
    QStringList titles = titlesOf(page->entries());
    EXPECT_EQ(titles.size(), 7);
    EXPECT_EQ(titles.last(), u"设置"_s);
    EXPECT_NE(find(u"my-menu-n设置"_s), nullptr);
    EXPECT_EQ(find(u"my-page-theme"_s), nullptr);
    EXPECT_EQ(find<QLabel>(u"my-page-company"_s)->text(), u"演示便利店"_s);
    EXPECT_EQ(find<QLabel>(u"my-page-shop"_s)->text(), u"二店"_s);

    auto* scope = new MyPageDrawerScope(nav->window.get());
    // The page is neither laid out nor shown, because having the scope as parent is enough to make
    // it build its drawer form.
    auto* drawerPage = new MyPage(scope);
    EXPECT_TRUE(drawerPage->inDrawer());
    titles = titlesOf(drawerPage->entries());
    EXPECT_EQ(titles.size(), 6);
    EXPECT_FALSE(titles.contains(u"设置"_s));
    EXPECT_NE(drawerPage->findChild<QWidget*>(u"my-page-theme"_s), nullptr);
    EXPECT_NE(drawerPage->findChild<QWidget*>(u"my-page-language"_s), nullptr);
    EXPECT_EQ(drawerPage->findChild<QWidget*>(u"my-menu-n设置"_s), nullptr);
    delete scope;
}

TEST_F(MyPageTest, AUserWhoIsNoAdministratorIsNotOfferedTheAccountClosing)
{
    // This replaces the administrator's login from SetUp() before the page is built. The seven
    // entries of the tab then shrink to six, with the settings still last.
    signIn(false);
    MyPage* page = open(QSize(1280, 800));
    const QStringList titles = titlesOf(page->entries());
    EXPECT_EQ(titles,
              (QStringList{u"在线商城"_s, u"修改密码"_s, u"意见反馈"_s, u"帮助说明"_s, u"关于我们"_s, u"设置"_s}));
    EXPECT_EQ(find(u"my-menu-n账号注销"_s), nullptr);
    EXPECT_NE(find(u"my-menu-n关于我们"_s), nullptr);
}

// Width and entry together choose the way of opening. At 500 the password form is pushed; at 700
// the four short forms become dialogs while the mall, the help and the settings are still pushed;
// at 1000 and 1280 entries go into the right pane.
TEST_F(MyPageTest, EntriesOpenAsDialogsPushedPagesOrInTheRightPaneByWidth)
{
    struct Case
    {
        int width;
        const char* tile;
        // The number behind MyPageDestination; it is compared only for the cases that open in the
        // pane.
        int destination;
        const char* opens; // "dialog", "push" or "pane"
    };
    const Case cases[] = {
        {700, "my-menu-n修改密码", 2, "dialog"}, {700, "my-menu-n意见反馈", 3, "dialog"},
        {700, "my-menu-n关于我们", 5, "dialog"}, {700, "my-menu-n账号注销", 6, "dialog"},
        {700, "my-menu-n在线商城", 1, "push"},   {700, "my-menu-n帮助说明", 4, "push"},
        {700, "my-menu-n设置", 7, "push"},       {500, "my-menu-n修改密码", 2, "push"},
        {1000, "my-menu-n修改密码", 2, "pane"},  {1280, "my-menu-n在线商城", 1, "pane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tile) + " at " + std::to_string(c.width));
        MyPage* page = open(QSize(c.width, 800));
        tap(QString::fromUtf8(c.tile));
        const QString opens = QString::fromLatin1(c.opens);
        // The root and the Me page make two names. A dialog counts as a route of its own just as a
        // pushed page does, so both give three, while the pane leaves the stack alone.
        EXPECT_EQ(nav->names().size(), opens == u"pane"_s ? 2 : 3);
        if (opens == u"dialog"_s) {
            EXPECT_FALSE(page->layout()->selectedItem().isValid()) << "a dialog leaves the selection";
        }
        if (opens == u"pane"_s) {
            EXPECT_EQ(page->layout()->detailItem().toInt(), c.destination);
            auto* tile = find<MyPageMenuTile>(QString::fromUtf8(c.tile));
            EXPECT_TRUE(tile->isSelected());
            // Emptying the pane also raises the generation, which reads 1 here because each case
            // starts with a newly built page.
            page->resetDetailPane();
            NavHarness::settle();
            EXPECT_FALSE(page->layout()->detailItem().isValid()) << "the reset empties the pane";
            EXPECT_EQ(page->detailGeneration(), 1);
        }
    }
}

// The page only asks and posts the event. Counting the posts shows that cancelling sends none and
// that confirming does not send two.
TEST_F(MyPageTest, ConfirmingTheLogOutQuestionPostsOneLogOut)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        open(QSize(1280, 800));
        int posted = 0;
        AppSubscription sub = AppEvents::on(AppEvents::kLogOut, [&](const std::optional<QString>&) { ++posted; });
        tap(u"my-page-logout"_s);
        auto* answer = nav->window->findChild<QPushButton*>(confirm ? u"dialogConfirm"_s : u"dialogCancel"_s);
        ASSERT_NE(answer, nullptr);
        QTest::mouseClick(answer, Qt::LeftButton);
        NavHarness::settle();
        EXPECT_EQ(posted, confirm ? 1 : 0);
    }
}

TEST_F(MyPageTest, TheDrawersPreferenceTilesOpenTheirFields)
{
    // The page behind the drawer has no preference tiles, so looking up a tile in the whole window
    // finds the one in the drawer.
    open(QSize(1000, 800));
    auto* scope = new MyPageDrawerScope(nav->window.get());
    auto* page = new MyPage(scope);
    scope->layout()->addWidget(page);
    scope->resize(320, 800);
    scope->show();
    NavHarness::settle();
    const struct
    {
        const char* tile;
        QStringList fields;
    } cases[] = {
        {"my-page-theme",
         {u"UiStylePreferenceField"_s, u"ThemeModePreferenceField"_s, u"ThemePalettePreferenceField"_s}},
        {"my-page-language", {u"LanguagePreferenceField"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        tap(QString::fromLatin1(c.tile));
        auto* panel = nav->navigator->findChild<QWidget*>(u"PreferencePanel"_s);
        ASSERT_NE(panel, nullptr);
        // All four fields are looked for in both panels, so a field that turns up in the wrong
        // panel fails as surely as a missing one.
        for (const QString& field : {u"UiStylePreferenceField"_s, u"ThemeModePreferenceField"_s,
                                     u"ThemePalettePreferenceField"_s, u"LanguagePreferenceField"_s})
            EXPECT_EQ(panel->findChild<QWidget*>(field) != nullptr, c.fields.contains(field)) << field.toStdString();
        // Both panels carry the same object name, so the first has to be closed before the second
        // is looked up.
        QTest::mouseClick(panel->findChild<QAbstractButton*>(u"PreferencePanel.close"_s), Qt::LeftButton);
        NavHarness::settle();
    }
    delete scope;
}

// The menu's texts follow each change of language, back to simplified Chinese too, in both looks.
TEST_F(MyPageTest, EveryLanguageChangeRebuildsTheTexts)
{
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        MyPage* page = open(QSize(1280, 800));
        // Only tiles that show on the page are counted, so a hidden one that is still a child does
        // not mix old texts with new.
        const auto shown = [&] {
            QStringList out;
            for (auto* tile : page->findChildren<MyPageMenuTile*>())
                if (tile->isVisibleTo(page))
                    out.append(tile->text());
            return out;
        };
        // The texts are switched before the event goes out, because widgets rebuild themselves
        // from the current set when it reaches them. Qt passes a language change on from the
        // window to its children, so sending it to the window is enough.
        const auto change = [&](S::Kind kind) {
            L10n::setCurrent(LanguageScope::setOf(kind));
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(nav->window.get(), &event);
            NavHarness::settle();
        };
        const QStringList chinese = shown();
        ASSERT_TRUE(chinese.contains(u"设置"_s));
        change(S::Kind::En);
        EXPECT_TRUE(shown().contains(u"Settings"_s)) << shown().join(u", "_s).toStdString();
        EXPECT_FALSE(shown().contains(u"设置"_s));
        // Going back also leaves the global texts at Zh, the language the fixture began with, so
        // the second look starts from the same state.
        change(S::Kind::Zh);
        EXPECT_EQ(shown(), chinese);
        // The page is destroyed while its look is still in force, before the LookScope ends with
        // this turn.
        nav.reset();
    }
}

// The company and shop names on the account tile read on the page in the dark classic look, also
// when the brightness changed under a built page.
TEST_F(MyPageTest, TheAccountNamesReadInTheDarkClassicLook)
{
    // The second round builds the page in light and then darkens it, which catches a colour that
    // was taken once at building and never renewed.
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "switched from light" : "built dark");
        LookScope look(UiStyle::classic, switched ? Brightness::light : Brightness::dark);
        open(QSize(1280, 800));
        if (switched) {
            LookScope::apply(UiStyle::classic, Brightness::dark);
            NavHarness::settle();
        }
        QWidget* tile = find(u"my-page-account"_s);
        ASSERT_NE(tile, nullptr);
        // Inside the focus ring: the page opens on the tile, its first control.
        const QColor fill = shownColorAt(tile, QPoint(tile->width() / 2, 4));
        EXPECT_LT(ColorOps::relativeLuminance(fill), 0.2) << "a dark page";
        // The limits are the usual contrast ratios for reading, 4.5 to 1 for ordinary text and 3
        // to 1 for large text. The shop name is held to the lower one.
        EXPECT_GE(inkContrast(find(u"my-page-company"_s), fill), 4.5);
        EXPECT_GE(inkContrast(find(u"my-page-shop"_s), fill), 3.0);
        nav.reset();
    }
}
