// Pictures of the Me tab and its pages in both looks and three languages, written only when
// TESSARO_SHOTS names a folder; each page is checked to have come up before its picture is taken.

#include "core/app/app_navigator.h"
#include "core/app/deploy_settings.h"
#include "core/platform/platform_channels.h"
#include "core/session/session.h"
#include "core/storage/prefs.h"
#include "core/utils/detached_task.h"
#include "features/me/me_requests.h"
#include "features/me/me_settings.h"
#include "features/me/my_entries.h"
#include "features/me/my_page.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Both calls report success and open nothing outside the process, so a page that hands over an
// address while it is being pictured carries on as if the system had taken it.
struct QuietLauncher : UrlLauncher
{
    bool open(const QString&) override { return true; }
    bool openAppSettings() override { return true; }
};

// Any kind other than Zh and ZhHant gives "en", which fits because the test below uses just these
// three. The result ends the picture names, so two languages must not share one.
QString languageName(S::Kind kind)
{
    return kind == S::Kind::Zh ? u"zh"_s : kind == S::Kind::ZhHant ? u"zh-Hant"_s : u"en"_s;
}

} // namespace

class MeShotsTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because its server is given a handler and asked for its
        // address further down.
        LoopbackTest::SetUp();
        PlatformChannels::setUrlLauncher(std::make_shared<QuietLauncher>());
        // Fixed values keep the help address, account names and phone number in the pictures
        // independent of what a deployment sets.
        DeploySettings::override(MeSettings::kHelpPageUrl, u"https://help.example.test/app/help.html"_s);
        DeploySettings::override(MeSettings::kOfficialAccountName, u"Tessaro"_s);
        DeploySettings::override(MeSettings::kServiceWechatId, u"tessaro-service"_s);
        DeploySettings::override(MeSettings::kServicePhone, u"400-000-0000"_s);
        // The two goods differ on purpose in shape: the first has a fractional price, a second
        // price held as text and a remark, while the second has only a whole price, so one picture
        // shows a full and a sparse row.
        server.on(MeRequests::kOnlineMallCode, [](const LoopbackRequest&) {
            JsonList list;
            list.append(Json(JsonMap{{u"ID"_s, u"1"_s},
                                     {u"NAME"_s, u"小票打印机"_s},
                                     {u"PRICE"_s, 19.9},
                                     {u"REMARKPRICE"_s, u"29.9"_s},
                                     {u"REMARK"_s, u"含一卷试用纸"_s}}));
            list.append(Json(JsonMap{{u"ID"_s, u"2"_s}, {u"NAME"_s, u"扫码枪"_s}, {u"PRICE"_s, 89}}));
            return LoopbackReply::ok(JsonMap{{u"list"_s, list}});
        });
        // These names are data and not translated texts, so they stay Chinese in the English
        // pictures too.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"CompanyID"_s, u"9001"_s},
                                                          {u"CompanyName"_s, u"演示便利店"_s},
                                                          {u"ShopName"_s, u"中山路店"_s},
                                                          {u"CompanyCode"_s, u"18800000001"_s},
                                                          {u"isShowPhoneNo"_s, true}}),
                                       u"sid"_s);
        // One arg() call fills both %1 marks with the server's address, giving a JSON list of two
        // banners. The write is awaited so that the list is stored before a page reads it.
        awaitTask(
            Prefs::setString(u"ImageArr"_s,
                             u"[\"%1/resources/banner/banner1@2x.png\", \"%1/resources/banner/banner2@2x.png\"]"_s.arg(
                                 server.baseUrl())));
    }
    void TearDown() override
    {
        // The quiet launcher was installed through a static call and would outlast this fixture,
        // so it is taken out here.
        PlatformChannels::reset();
        LoopbackTest::TearDown();
    }
};

// Two looks times three languages make six rounds. A round takes three pictures of the tab, two of
// the dialogs, one of the drawer and seven of the pages, 13 in all, hence 78 for the test. A
// failed ASSERT ends the whole run, and the pictures after it are not taken.
TEST_F(MeShotsTest, TheMeTabAndEachPageInBothLooksAndThreeLanguages)
{
    for (UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        // The look and the language are set before any harness of the round is built, and both
        // scopes outlive those harnesses, so no page is built or torn down under another look.
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            const QString suffix = QString::fromLatin1(lookName(style)) + u'-' + languageName(kind);
            for (const auto& [size, name] :
                 {std::pair{QSize(420, 800), u"compact"_s}, std::pair{QSize(760, 800), u"medium"_s},
                  std::pair{QSize(1280, 800), u"large"_s}}) {
                // A harness for each size means the page is built at that width and not resized
                // into it. It goes at the end of the turn, together with the page pushed on it.
                NavHarness nav(size);
                nav.setRoot(u"MainTabsPage"_s);
                auto* page = new MyPage;
                auto pushed = AppNavigator::push(page);
                Q_UNUSED(pushed);
                NavHarness::settle();
                // Appearing makes the page read the stored banners, and the settle after it lets
                // the carousel take its place before the picture.
                page->viewWillAppear();
                NavHarness::settle();
                ASSERT_NE(page->banner(), nullptr);
                saveShot(nav.window->grab(), u"me-tab-"_s + name + u'-' + suffix);
            }
            // This one medium window serves the dialogs, the drawer and the pages below, so each
            // step has to clear away what it opened.
            NavHarness nav(QSize(760, 800));
            nav.setRoot(u"MainTabsPage"_s);
            for (const bool appearance : {true, false}) {
                // The task is started without being awaited, so the test can go on to picture the
                // panel and press its close button itself.
                launchDetached([&nav, appearance]() -> QCoro::Task<void> {
                    co_await showMyPagePreferences(nav.window.get(), appearance);
                });
                NavHarness::settle();
                auto* panel = nav.window->findChild<QWidget*>(u"PreferencePanel"_s);
                ASSERT_NE(panel, nullptr);
                saveShot(nav.window->grab(), (appearance ? u"me-theme-dialog-"_s : u"me-language-dialog-"_s) + suffix);
                // The theme panel must be gone before the next turn, because the language panel is
                // looked up under the same name.
                QTest::mouseClick(panel->findChild<QAbstractButton*>(u"PreferencePanel.close"_s), Qt::LeftButton);
                NavHarness::settle();
            }
            {
                // A page takes its drawer form from having this scope as its parent. Nothing else
                // lays the scope out here, so it gets the drawer's size by hand, and deleting it
                // takes the page along.
                auto* scope = new MyPageDrawerScope(nav.window.get());
                auto* drawer = new MyPage(scope);
                scope->layout()->addWidget(drawer);
                scope->setGeometry(0, 0, 320, 800);
                scope->show();
                NavHarness::settle();
                EXPECT_TRUE(drawer->inDrawer());
                saveShot(scope->grab(), u"me-drawer-"_s + suffix);
                delete scope;
            }
            for (MyPageDestination d : {MyPageDestination::onlineMall, MyPageDestination::changePassword,
                                        MyPageDestination::feedback, MyPageDestination::help, MyPageDestination::about,
                                        MyPageDestination::unregister, MyPageDestination::settings}) {
                AppPage* page = myPageDestinationPage(d);
                ASSERT_NE(page, nullptr);
                // The route is read before the push and compared with the top of the stack
                // afterwards, so a page that did not come up is reported and not just pictured
                // under a wrong name.
                const QString route = page->routeName();
                auto pushed = AppNavigator::push(page);
                Q_UNUSED(pushed);
                NavHarness::settle();
                // Settling alone may finish before an answer from the loopback server arrives, so
                // 50 ms of real time pass with events running, and a second settle takes in what
                // came.
                QTest::qWait(50);
                NavHarness::settle();
                EXPECT_EQ(nav.names().last(), route);
                saveShot(nav.window->grab(), u"me-"_s + myPageDestinationName(d) + u'-' + suffix);
                // Popping leaves the root page on top again, so the next destination does not pile
                // up on this one.
                AppNavigator::pop(page);
                NavHarness::settle();
            }
        }
    }
}
