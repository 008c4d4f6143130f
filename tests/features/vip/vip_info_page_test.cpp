// The member list page against the loopback server: the total and its footer word, the detail
// pane beside the list (one pane, replaced by another member), the add action behind its right,
// and the list reloading after a page opened from the detail returns.

#include "features/vip/vip_info_page.h"

#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/ui/adaptive/adaptive_page_pane.h"
#include "core/ui/nav/nav_scaffold.h"
#include "features/vip/vip_info_detail_page.h"
#include "features/vip/vip_list_cell.h"
#include "features/vip/vip_list_view.h"
#include "features/vip/vip_requests.h"
#include "server/goods_query.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Longest wait in milliseconds. qWaitFor returns as soon as its condition holds, so only a failing
// wait spends the full five seconds.
constexpr int kBound = 5000;

// Fixture with an administrator logged in, thirty members V1 to V30 and two scripted routes. A
// test calls open() or openDetail() first; the other helpers look widgets up in the window held by
// nav and would dereference null before that.
class VipInfoPageTest : public LoopbackTest
{
protected:
    // The base SetUp runs before the login and the routes are added on top of it. The list handler
    // captures this and reads members when a request arrives, so a change to that list shows in
    // the next reply.
    void SetUp() override
    {
        LoopbackTest::SetUp();
        login(true);
        // Thirty rows against a page size of 20 give two pages: V1 to V20 on the first, V21 to V30
        // on the second. With 20 or fewer, the scrolling test would have no second page to load.
        for (int i = 1; i <= 30; ++i)
            members.append(
                Json(JsonMap{{u"ID"_s, u"V"_s + QString::number(i)}, {u"NAME"_s, u"会员"_s + QString::number(i)}}));
        server.on(VipRequests::kVipListCode, [this](const LoopbackRequest& r) {
            JsonMap data = GoodsQuery::page(members, r.param(u"PN"_s).toLongLong(), 20);
            // The shop's total, not the matching rows.
            data.insert(u"VipCount"_s, 57);
            return LoopbackReply::ok(data);
        });
        // Echoes the asked ID and nothing else, so a detail that reloads its member still carries
        // the right ID, whichever row was tapped.
        server.on(VipRequests::kVipReloadCode, [](const LoopbackRequest& r) {
            return LoopbackReply::ok(Json(JsonMap{{u"obj"_s, JsonMap{{u"ID"_s, r.param(u"ID"_s)}}}}));
        });
    }
    // The window goes first, then the panes that AppNavigator keeps in static state beyond one
    // harness, and the base last. Panes left behind would be counted by the next test.
    void TearDown() override
    {
        nav.reset();
        AppNavigator::resetAdaptivePanes();
        LoopbackTest::TearDown();
    }
    // Both objects are singletons that outlive a test. Purview is reset before the new login, so
    // rights worked out for the previous user do not carry over when a test logs in twice.
    static void login(bool admin)
    {
        Purview::instance().reset();
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"S1"_s}, {u"IsAdmin"_s, admin}}), u"sid"_s);
    }
    VipInfoPage* open(QSize size = QSize(1280, 800))
    {
        // Drops the old harness before the new one is built. With the assignment below alone, the
        // new harness would be constructed while the previous one still existed, because the right
        // side is evaluated first.
        nav.reset();
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"ShopPage"_s);
        auto* page = new VipInfoPage;
        AppNavigator::push(page, nav->navigator);
        NavHarness::settle();
        return page;
    }
    // Running count since the server started, not the number of loads in flight. Compare it with a
    // value taken earlier to see a reload.
    int listRequests() const { return int(server.requestsFor(VipRequests::kVipListCode).size()); }
    // Gives an empty string while the label does not exist, so it can be polled from the start of
    // a page load.
    QString footer() const
    {
        auto* label = nav->window->findChild<QLabel*>(u"vip-info-total"_s);
        return label ? label->text() : QString();
    }
    VipListCell* row(const QString& id) const { return nav->window->findChild<VipListCell*>(u"vip-list-row-"_s + id); }
    // ASSERT_TRUE leaves only this function, not the calling test. A caller therefore checks the
    // outcome itself, mostly by waiting for details().
    void tap(const QString& id)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return row(id) != nullptr; }, kBound)) << id.toStdString();
        QTest::mouseClick(row(id), Qt::LeftButton);
        NavHarness::settle();
    }
    QList<VipInfoDetailPage*> details() const { return nav->window->findChildren<VipInfoDetailPage*>(); }
    // The member's detail open beside the list, settled.
    VipInfoDetailPage* openDetail(int width)
    {
        open(QSize(width, 860));
        tap(u"V1"_s);
        // A fatal assertion needs a void function, so the failure is handed back as null and the
        // callers assert on it.
        if (!QTest::qWaitFor([&] { return details().size() == 1; }, kBound))
            return nullptr;
        NavHarness::settle();
        return details().first();
    }
    // Where the pane's strip starts, in window coordinates.
    int paneLeft() const
    {
        // No pane yields -1. Callers ask for more than 0, which rejects both that case and a pane
        // starting at the window's left edge, where no list strip would remain.
        if (AppNavigator::adaptivePanes().isEmpty() || !AppNavigator::adaptivePanes().first()->paneView())
            return -1;
        AdaptivePagePane* pane = AppNavigator::adaptivePanes().first()->paneView();
        return pane->mapTo(nav->window.get(), pane->paneGeometry().topLeft()).x();
    }

    JsonList members;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

// Needs no server or window, as the text depends on the total, the flag for a later page and the
// language. In Chinese the flag swaps the counter word, 位 for the first page and 个 afterwards; in
// English only the number matters, 1 giving the singular.
TEST(VipInfoPageText, TheFooterWordFollowsTheLoadedPage)
{
    struct Case
    {
        S::Kind language;
        qint64 total;
        bool later;
        QString text;
    };
    const Case cases[] = {
        {S::Kind::Zh, 57, false, u"会员总数57位"_s},    {S::Kind::Zh, 57, true, u"会员总数57个"_s},
        {S::Kind::ZhHant, 57, true, u"會員總數57個"_s}, {S::Kind::ZhHant, 3, false, u"會員總數3位"_s},
        {S::Kind::En, 1, false, u"1 member"_s},         {S::Kind::En, 57, true, u"57 members"_s},
    };
    for (const Case& c : cases) {
        LanguageScope language(c.language);
        EXPECT_EQ(VipInfoPage::totalText(c.total, c.later), c.text);
    }
}

TEST_F(VipInfoPageTest, TheFooterCountsTheShopAndTellsWhichPageIsLoaded)
{
    LanguageScope zh(S::Kind::Zh);
    // The low window makes the first 20 rows taller than the viewport. Without a scroll range
    // there would be no way to reach the end and ask for page 2.
    auto* page = open(QSize(1280, 500));
    ASSERT_TRUE(QTest::qWaitFor([&] { return footer() == u"会员总数57位"_s; }, kBound)) << footer().toStdString();
    auto* number = page->findChild<QLabel*>(u"vip-member-summary-total"_s);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), u"57"_s) << "VipCount, not the 30 rows";

    auto* view = page->findChild<VipListView*>(u"vip-info-list"_s);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->cells().size() == 20; }, kBound));
    NavHarness::settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->verticalScrollBar()->maximum() > 0; }, kBound));
    // Jumping to the end requests the second page, which adds the last ten rows: 20 + 10 = 30. The
    // total stays 57 and only the counter word changes.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->cells().size() == 30; }, kBound));
    EXPECT_TRUE(QTest::qWaitFor([&] { return footer() == u"会员总数57个"_s; }, kBound)) << footer().toStdString();

    page->viewWillAppear(); // the same reload a pull starts: page 1 again
    EXPECT_TRUE(QTest::qWaitFor([&] { return footer() == u"会员总数57位"_s; }, kBound)) << footer().toStdString();
}

TEST_F(VipInfoPageTest, OnePaneShowsTheChosenMember)
{
    open();
    tap(u"V1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return details().size() == 1; }, kBound));
    EXPECT_EQ(details().first()->member().ID(), u"V1"_s);
    EXPECT_TRUE(row(u"V1"_s)->isVisible()) << "the list stays beside the detail on a wide window";

    tap(u"V1"_s);
    NavHarness::settle();
    EXPECT_EQ(details().size(), 1) << "the same member twice keeps one pane";
    EXPECT_EQ(AppNavigator::adaptivePanes().size(), 1u);

    tap(u"V2"_s);
    // The ID has to be part of the condition. There is one detail both before and after the swap,
    // so waiting for the count alone would succeed at once on V1.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return details().size() == 1 && details().first()->member().ID() == u"V2"_s; }, kBound));
    EXPECT_EQ(AppNavigator::adaptivePanes().size(), 1u) << "another member replaces the page in the same pane";
}

TEST_F(VipInfoPageTest, AddingNeedsTheRight)
{
    // The action is present for both users; what differs is whether a click pushes the page. Each
    // round logs in before open(), so the page is built under the rights being tested.
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "no rights");
        login(admin);
        open();
        auto* add = nav->window->findChild<NavAction*>(u"vip-info-add"_s);
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        NavHarness::settle();
        EXPECT_EQ(nav->names().contains(u"AddVipPage"_s), admin) << nav->names().join(u',').toStdString();
    }
}

TEST_F(VipInfoPageTest, APageOpenedFromTheDetailReloadsTheListOnReturn)
{
    open();
    // Waits for the first load to reach the server, so it cannot arrive late and pass for the
    // reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listRequests() == 1; }, kBound));
    tap(u"V3"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return details().size() == 1; }, kBound));
    VipInfoDetailPage* detail = details().first();
    auto* probe = nav->page(u"Adjustment"_s);
    AppNavigator::pushFrom(probe, detail);
    NavHarness::settle();
    // Taken while the probe page is on top, after the tap and the push have settled. Requests
    // caused by those steps are already included, and only one sent after the pop can raise the
    // count.
    const int before = listRequests();
    AppNavigator::pop(probe);
    NavHarness::settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return listRequests() > before; }, kBound));
}

TEST_F(VipInfoPageTest, ListAndDetailAtThreeWidthsInEveryLanguageAndStyle)
{
    // Pictures only with TESSARO_SHOTS; the detail is beside the list from 840, over it below.
    const std::pair<S::Kind, const char*> languages[] = {
        {S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zht"}, {S::Kind::En, "en"}};
    const std::pair<UiStyle, const char*> styles[] = {{UiStyle::classic, "classic"}, {UiStyle::modern, "modern"}};
    for (const auto& [style, styleName] : styles) {
        LookScope look(style);
        for (const auto& [kind, language] : languages) {
            LanguageScope scope(kind);
            // 700 lies below the limit of 840 and the other two above it, so both arrangements are
            // seen. Two styles, three languages and three widths make 18 rounds.
            for (int width : {700, 1000, 1440}) {
                SCOPED_TRACE(std::string(styleName) + " " + language + " " + std::to_string(width));
                open(QSize(width, 860));
                tap(u"V1"_s);
                ASSERT_TRUE(QTest::qWaitFor([&] { return details().size() == 1; }, kBound));
                NavHarness::settle();
                EXPECT_EQ(row(u"V1"_s)->isVisible(), width >= 840) << "covered on narrow windows";
                EXPECT_NE(nav->window->findChild<QWidget*>(u"vipDetail.row.spend"_s), nullptr);
                saveShot(nav->window->grab(),
                         u"vip-info-%1-%2-%3"_s.arg(QString::number(width), QLatin1String(language),
                                                    QLatin1String(styleName)));
                // Panes are static state, so each round clears them before the next open(). If an
                // assertion ends the test early, TearDown does it.
                AppNavigator::resetAdaptivePanes();
            }
        }
    }
}

TEST_F(VipInfoPageTest, EveryPartOfTheDetailBesideTheListLiesInsideTheWindow)
{
    const std::pair<UiStyle, const char*> styles[] = {{UiStyle::classic, "classic"}, {UiStyle::modern, "modern"}};
    for (const auto& [style, styleName] : styles) {
        LookScope look(style);
        for (int width : {1280, 1440}) {
            SCOPED_TRACE(std::string(styleName) + " " + std::to_string(width));
            VipInfoDetailPage* detail = openDetail(width);
            ASSERT_NE(detail, nullptr);
            // The detail may use the columns from here to the right edge of the window. Anything
            // further left would lie over the list.
            const int left = paneLeft();
            ASSERT_GT(left, 0) << "the detail stands beside the list";
            QStringList outside;
            for (QWidget* w : detail->findChildren<QWidget*>()) {
                // Hidden widgets can hold stale geometry, and top-level windows such as popups are
                // not placed inside the pane.
                if (!w->isVisible() || w->isWindow())
                    continue;
                const QRect r(w->mapTo(nav->window.get(), QPoint(0, 0)), w->size());
                // QRect::right() is the last column inside the rectangle, so in a window 1280 wide
                // the highest allowed value is 1279. Only the horizontal extent is compared; a
                // detail longer than the window is no failure. Offenders are collected first, so
                // one run reports them together.
                if (r.left() < left || r.right() > nav->window->width() - 1)
                    outside << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                          : w->objectName())
                            + u" "_s + QString::number(r.left()) + u".."_s + QString::number(r.right());
            }
            EXPECT_TRUE(outside.isEmpty()) << outside.join(u", "_s).toStdString();
            AppNavigator::resetAdaptivePanes();
        }
    }
}

TEST_F(VipInfoPageTest, TheAddActionStaysUncoveredInTheListStripBesideTheDetail)
{
    const std::pair<UiStyle, const char*> styles[] = {{UiStyle::classic, "classic"}, {UiStyle::modern, "modern"}};
    for (const auto& [style, styleName] : styles) {
        SCOPED_TRACE(styleName);
        LookScope look(style);
        ASSERT_NE(openDetail(1440), nullptr);
        auto* add = nav->window->findChild<NavAction*>(u"vip-info-add"_s);
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(add->isVisible());
        const QRect r(add->mapTo(nav->window.get(), QPoint(0, 0)), add->size());
        const int left = paneLeft();
        ASSERT_GT(left, 0);
        // Strictly less, since right() is the action's own last column and left the first one of
        // the pane.
        EXPECT_LT(r.right(), left) << "the action lies left of the pane";
        // What a click at its centre reaches: the action, not the pane over it.
        QWidget* hit = nav->window->childAt(r.center());
        EXPECT_TRUE(hit == add || add->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "nothing");
        AppNavigator::resetAdaptivePanes();
    }
}
