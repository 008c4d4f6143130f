// The Me page's banner carousel: the addresses read from the preferences, the three known
// addresses drawn from local artwork, the height it takes, and the turning that stops while the
// tab is hidden.

#include "core/storage/prefs.h"
#include "core/ui/adaptive/window_class.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/ui/theme/report_image.h"
#include "features/me/my_drawer.h"
#include "features/me/my_page.h"
#include "features/me/my_page_banner.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tests steer the carousel from outside: they write the stored list, build addresses that the
// banner knows, and make its timer fire without waiting for it.
class MyPageBannerTest : public LoopbackTest
{
protected:
    // An address counts as known only together with the server's own base, so it has to be built
    // at run time; the same path on another host is treated as a foreign picture.
    QString known(int n) const { return server.baseUrl() + u"/resources/banner/banner%1@2x.png"_s.arg(n); }
    // Passing nullopt stands for a preference that is absent, as distinct from an empty text. The
    // wait makes the value readable on return.
    void store(const std::optional<QString>& text) { awaitTask(Prefs::setString(u"ImageArr"_s, text)); }
    // QTimer::timeout is a private signal that other classes cannot emit, so it is invoked by
    // name. This runs the connected slots at once, and does so even when the timer is stopped.
    static void fire(QTimer* timer) { QMetaObject::invokeMethod(timer, "timeout"); }
};

} // namespace

// Text that is no JSON list gives an empty list and no error. Within a list, empty texts and nulls
// are dropped while a number is turned into text, so ["", 12, null] leaves just "12".
TEST_F(MyPageBannerTest, TheStoredListKeepsItsNonEmptyTexts)
{
    const struct
    {
        const char* label;
        std::optional<QString> stored;
        QStringList urls;
    } cases[] = {
        {"absent", std::nullopt, {}},
        {"empty", u""_s, {}},
        {"not JSON", u"[\"http://a/1.png\""_s, {}},
        {"not a list", u"{\"a\":\"http://a/1.png\"}"_s, {}},
        {"empty text, number and null", u"[\"\", 12, null]"_s, {u"12"_s}},
        {"order kept", u"[\"http://a/2.png\", \"http://a/1.png\"]"_s, {u"http://a/2.png"_s, u"http://a/1.png"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        store(c.stored);
        EXPECT_EQ(MyPage::bannerUrls(), c.urls);
    }
}

// The artwork's words are checked through the accessible names, which join title and subtitle. The
// first and last of the three known addresses are compared, in each language.
TEST_F(MyPageBannerTest, KnownAddressesShowLocalArtworkWithLocalisedTexts)
{
    const struct
    {
        S::Kind language;
        QString intro;
        QString reports;
    } cases[] = {
        {S::Kind::Zh, u"Tessaro. 管理 + 营销 · 一站式开店服务，做您的店铺帮手"_s,
         u"多维度数据统计，盈亏在掌中. 数据报表"_s},
        {S::Kind::ZhHant, u"Tessaro. 管理＋行銷 · 一站式開店服務，做您的店鋪幫手"_s,
         u"多維度數據統計，盈虧在掌中. 數據報表"_s},
        {S::Kind::En, u"Talvu Mercavo. Management + marketing. One-stop support for your shop."_s,
         u"Multidimensional data, profit and loss at a glance. Data reports"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        LanguageScope language(c.language);
        MyPageBanner banner({known(1), known(2), known(3)});
        const QList<QWidget*> local = banner.findChildren<QWidget*>(u"my-page-banner-local"_s);
        // There is one widget for each address, not for each page: three addresses count as 300
        // pages in the turning test below.
        ASSERT_EQ(local.size(), 3);
        EXPECT_EQ(local.first()->accessibleName(), c.intro);
        EXPECT_EQ(local.last()->accessibleName(), c.reports);
        EXPECT_TRUE(banner.findChildren<ReportUrlImage*>().isEmpty()) << "nothing downloaded for them";
    }
    // The same path on another host is an ordinary picture.
    EXPECT_FALSE(MyPageBanner::localBannerOf(u"http://elsewhere.test/resources/banner/banner1@2x.png"_s));
}

// An address that is neither http nor https keeps its place in the carousel but requests nothing.
// The count therefore stays at three, and positions still match the given list.
TEST_F(MyPageBannerTest, OnlyWebAddressesAreFetched)
{
    const QString web = server.baseUrl() + u"/pictures/a.png"_s;
    MyPageBanner banner({web, u"file:///etc/passwd"_s, u"ftp://127.0.0.1/a.png"_s});
    const QList<ReportUrlImage*> pictures = banner.findChildren<ReportUrlImage*>();
    ASSERT_EQ(pictures.size(), 3);
    EXPECT_EQ(pictures.at(0)->requestedUrl(), web);
    EXPECT_TRUE(pictures.at(1)->requestedUrl().isEmpty());
    EXPECT_TRUE(pictures.at(2)->requestedUrl().isEmpty());
}

TEST_F(MyPageBannerTest, TheHeightIsAWidthOverThreePointSixUnlessTextsNeedMore)
{
    MyPageBanner empty({});
    // The quotient is rounded up: 360 gives 100, 500 gives 138.9 and so 139, and 720 gives 200.
    for (const int width : {360, 500, 720})
        EXPECT_EQ(empty.heightForWidth(width), int(std::ceil(width / 3.6))) << width;
    EXPECT_EQ(empty.pageCount(), 0);
    EXPECT_EQ(empty.timer(), nullptr);

    LanguageScope language(S::Kind::En);
    MyPageBanner local({known(3)});
    // By width alone the height would be 45, from 44.4 rounded up, which is too low for the
    // wrapped English title, so the text decides.
    EXPECT_GT(local.heightForWidth(160), int(std::ceil(160 / 3.6))) << "a long title on a narrow window";
    EXPECT_EQ(local.timer(), nullptr) << "one picture stands still";
}

// The page count is a hundred times the number of addresses and the start lies in the middle, so
// there is room to swipe both ways. Three addresses give 300 pages and start at 150, and 150
// modulo 3 is 0, the first picture.
TEST_F(MyPageBannerTest, ThreeAddressesStartMidwayTurnEveryTwoSecondsAndStopWhileHidden)
{
    auto* visibility = new LifecycleVisibility(true);
    auto* banner = new MyPageBanner({known(1), known(2), u"http://127.0.0.1:9/x.png"_s});
    // The banner belongs to the visibility wrapper from here on, and deleting the wrapper at the
    // end deletes the banner too.
    visibility->setChild(banner);
    visibility->resize(400, 120);
    visibility->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(visibility));
    EXPECT_EQ(banner->pageCount(), 300);
    EXPECT_EQ(banner->currentPage(), 150);
    EXPECT_EQ(banner->currentIndex(), 0);
    ASSERT_NE(banner->timer(), nullptr);
    EXPECT_EQ(banner->timer()->interval(), 2000);
    EXPECT_TRUE(banner->timer()->isActive());

    fire(banner->timer());
    EXPECT_EQ(banner->currentPage(), 151);
    EXPECT_EQ(banner->currentIndex(), 1);

    visibility->setLifecycleVisible(false);
    // The tick is forced although the tab is hidden, so this holds only if a tick arriving in that
    // state turns nothing.
    fire(banner->timer());
    EXPECT_EQ(banner->currentPage(), 151) << "a hidden tab does not turn";
    visibility->setLifecycleVisible(true);
    fire(banner->timer());
    EXPECT_EQ(banner->currentPage(), 152);

    // An equal list leaves it where it is; another one starts again at the first picture.
    banner->setUrls(banner->urls());
    EXPECT_EQ(banner->currentPage(), 152);
    banner->setUrls({known(1), known(2)});
    // Two addresses make 200 pages, so the start moves to 100, and 100 modulo 2 is again the first
    // picture.
    EXPECT_EQ(banner->currentPage(), 100);
    EXPECT_EQ(banner->currentIndex(), 0);

    // A QPointer turns null when its object is destroyed, which shows that no timer is left to
    // call into a deleted banner.
    QPointer<QTimer> timer = banner->timer();
    delete visibility;
    EXPECT_TRUE(timer.isNull()) << "the timer dies with the banner";
}

TEST_F(MyPageBannerTest, TheMePageReadsItsBannersOnEveryAppearanceButNotInTheDrawer)
{
    NavHarness nav(QSize(500, 800));
    nav.setRoot(u"MainTabsPage"_s);
    auto* page = new MyPage;
    auto pushed = AppNavigator::push(page);
    Q_UNUSED(pushed);
    NavHarness::settle();
    ASSERT_NE(page->banner(), nullptr);
    // Nothing has been stored yet, so the carousel exists with an empty list. Storing alone does
    // not change it; the next appearance does.
    EXPECT_TRUE(page->banner()->urls().isEmpty());
    store(u"[\"%1\", \"%2\"]"_s.arg(known(1), known(2)));
    page->viewWillAppear();
    EXPECT_EQ(page->banner()->urls(), (QStringList{known(1), known(2)}));

    auto* scope = new MyPageDrawerScope(nav.window.get());
    auto* drawer = new MyPage(scope);
    // The drawer's page goes through the same appearance, yet builds no carousel, neither as its
    // banner() nor anywhere among its children.
    drawer->viewWillAppear();
    EXPECT_EQ(drawer->banner(), nullptr);
    EXPECT_EQ(drawer->findChild<MyPageBanner*>(), nullptr);
    delete scope;
}

namespace {

// A page holding a drawer host over a plain body, as a root page of the shell does.
class DrawerHostPage : public AppPage
{
public:
    // The host fills the page without margins, and it is public so that the test can reach the
    // drawer's state and the Me page inside it.
    DrawerHostPage()
    {
        host = new MyDrawerHost(true, new QWidget, this);
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(host);
    }
    QString routeName() const override { return QStringLiteral("DrawerHostPage"); }
    MyDrawerHost* host;
};

} // namespace

// Each opening of the drawer makes its Me page appear, and so read the stored banners again;
// closing reads nothing.
TEST_F(MyPageBannerTest, TheDrawersMePageReadsTheBannersAgainAtEachOpening)
{
    NavHarness nav(QSize(1000, 800));
    nav.setRoot(u"MainTabsPage"_s);
    auto* page = new DrawerHostPage;
    auto pushed = AppNavigator::push(page);
    Q_UNUSED(pushed);
    NavHarness::settle();
    MyDrawerHostState* drawer = page->host->state();

    store(u"[\"%1\"]"_s.arg(known(1)));
    drawer->open();
    NavHarness::settle();
    MyPage* me = page->host->myPage();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->readBannerUrls(), QStringList{known(1)});
    EXPECT_EQ(me->banner(), nullptr) << "the drawer shows no banner";
    // The window is 1000 wide, so a compact class can only come from the drawer's own width.
    EXPECT_EQ(WindowClass::of(me), WindowClass::compact) << "built at the drawer's width";

    // The list changes while the drawer is open. Had closing read the preferences, the page would
    // now hold two addresses and not one.
    store(u"[\"%1\", \"%2\"]"_s.arg(known(2), known(3)));
    drawer->close();
    NavHarness::settle();
    EXPECT_EQ(me->readBannerUrls(), QStringList{known(1)}) << "read while closing";

    drawer->open();
    NavHarness::settle();
    // The page must be the same object, since a newly built one would show the new list without
    // proving that a kept page reads again.
    ASSERT_EQ(page->host->myPage(), me) << "the same page comes back";
    EXPECT_EQ(me->readBannerUrls(), (QStringList{known(2), known(3)}));
}
