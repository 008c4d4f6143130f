/*
 * Drives the shop home page end to end: a session is written, the page is opened on a real
 * navigator, and the loopback server supplies figures, permissions and stores. The usual order is
 * to set the granted codes, sign in, open, and wait on a condition, because answers arrive through
 * the event loop. Tests then read the shown texts, the requests the server recorded, the notices
 * and the route names. Server, Purview and session outlive a single window, so tests that open the
 * page several times reset them or count from a starting value. The later tests look at pixels,
 * focus order and layout in both looks.
 */
#include "core/app/app_navigator.h"
#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/a11y/announcer.h"
#include "core/ui/a11y/input_mode.h"
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/stat_tile.h"
#include "core/ui/controls/menu_tile.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/ui/text/shown_text.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/brand_artwork.h"
#include "core/ui/theme/classic_theme.h"
#include "core/utils/no_figure.h"
#include "features/auth/shop_picker_view.h"
#include "features/shop/shop_nav_entries.h"
#include "features/shop/shop_page.h"
#include "features/shop/shop_requests.h"
#include "support/ink_contrast.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

// The shop home against the loopback server: what it asks, what it shows and what its taps open.

namespace {

// The odd 123 milliseconds matter: a value cut to whole seconds ends in 000, so the tests can tell
// a cut time from an uncut one.
constexpr qint64 kNowMs = 1700000000123;
// Milliseconds that waitFor allows before it gives up.
constexpr int kBound = 5000;

class ShopPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // With the clock fixed, the dates in the requests can be compared as exact strings.
        ShopRequests::setClock([] { return QDateTime::fromMSecsSinceEpoch(kNowMs); });
        Purview::instance().setNoticeHandler([this](Purview::NoticeKind, const QString& text) { notices << text; });
        // The answer is built when the request arrives, from the current granted and
        // permissionDelayMs. A test can therefore change both between sign-ins without registering
        // a new handler.
        server.on(Purview::kLoadCode, [this](const LoopbackRequest&) {
            JsonList list;
            for (const QString& code : granted) {
                JsonMap item;
                item.insert(u"MODULECODE"_s, code);
                item.insert(u"ISPURVIEW"_s, qint64(1));
                list.append(item);
            }
            JsonMap data;
            data.insert(u"List"_s, list);
            return LoopbackReply::ok(data).after(permissionDelayMs);
        });
        server.onFixture(ShopRequests::kTodayCode, fixture(u"shop/today.json"_s));
        server.on(u"2100130"_s, [](const LoopbackRequest&) { return LoopbackReply::ok(JsonMap()); });
        server.onFixture(u"2100132"_s, fixture(u"shop/shops.json"_s));
        // A valid but empty first page, enough for the bill list that a tap on the day's sales
        // opens.
        server.on(u"21002071201_01_v2"_s, [](const LoopbackRequest&) {
            JsonMap data;
            data.insert(u"PageData"_s,
                        JsonMap{{u"PageNumber"_s, qint64(1)},
                                {u"PN"_s, qint64(1)},
                                {u"PageSize"_s, qint64(20)},
                                {u"TotalNumber"_s, qint64(0)},
                                {u"DataArr"_s, JsonList()}});
            return LoopbackReply::ok(data);
        });
    }
    void TearDown() override
    {
        nav.reset();
        // The clock was set through a static call, so it would otherwise reach beyond this test.
        ShopRequests::setClock({});
        LoopbackTest::TearDown();
    }

    // The defaults give store 12 with trade type 2 and no broadcast. Only the administrator flag
    // has to be chosen, since it decides whether a permission list is needed at all.
    static void signIn(bool admin, const QString& shopId = u"12"_s, const QString& tradeType = u"2"_s,
                       const QString& broadcast = {})
    {
        JsonMap m;
        m.insert(u"UserID"_s, u"u-7"_s);
        m.insert(u"CompanyID"_s, u"c-77"_s);
        m.insert(u"ShopID"_s, shopId);
        m.insert(u"ShopName"_s, u"一号店"_s);
        m.insert(u"TradeType"_s, tradeType);
        m.insert(u"IsAdmin"_s, admin);
        m.insert(u"Broadcast"_s, broadcast);
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
    }

    // Assigning nav builds the new window before the old one is destroyed, so a test that opens
    // again resets nav first. The page belongs to the navigator and dies with the window.
    ShopPage* open(QSize size = QSize(1280, 800))
    {
        nav = std::make_unique<NavHarness>(size);
        auto* page = new ShopPage;
        AppNavigator::setRoot(page);
        NavHarness::settle();
        return page;
    }

    // Runs the event loop while it waits, which is what lets server answers arrive. It returns
    // false on a timeout, so callers assert the result.
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] { return done(); }, kBound);
    }
    int todayRequests() const { return int(server.requestsFor(ShopRequests::kTodayCode).size()); }
    // value() gives an empty string for an out-of-range index, so an empty stack does not crash
    // the test.
    QString top() const { return nav->names().value(nav->names().size() - 1); }

    template <typename T = QWidget> T* find(const QString& name) const { return nav->window->findChild<T*>(name); }
    // An absent tile gives an empty string, which then fails the caller's comparison instead of
    // dereferencing null.
    QString tileValue(const QString& key) const
    {
        auto* tile = find<StatTile>(key);
        return tile ? tile->options().value : QString();
    }
    // The assertion returns from this helper only. The calling test goes on, with the failure
    // already recorded.
    void tap(const QString& name)
    {
        QWidget* w = find(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        NavHarness::settle();
    }

    // Codes the server grants at the next permission load; a list Purview has already loaded is
    // not touched by a change here.
    QStringList granted;
    int permissionDelayMs = 0;
    QStringList notices;
    std::unique_ptr<NavHarness> nav;
};

} // namespace

TEST_F(ShopPageTest, EachAppearanceAsksTodaysFiguresOfTheStoreInWholeSeconds)
{
    const struct
    {
        QString shopId;
        // A store ID is sent in single quotes. One that contains a quote itself is not passed on:
        // 1'2 goes out as an empty pair of quotes.
        QString sent;
    } cases[] = {{u"12"_s, u"'12'"_s}, {u"1'2"_s, u"''"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shopId.toStdString());
        // Requests add up across the cases, and the checks below expect exactly one and then two.
        server.clearRequests();
        signIn(true, c.shopId);
        ShopPage* page = open();
        // The figures hold kNoFigure until the first answer is in, so a change of the first one
        // marks the load as shown.
        ASSERT_TRUE(waitFor([&] { return page->figureTexts().first() != kNoFigure; }));
        const QList<LoopbackRequest> sent = server.requestsFor(ShopRequests::kTodayCode);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.first().param(u"ShipIDList"_s), c.sent);
        // 1700000000123 cut to whole seconds. Begin and end are the same moment.
        EXPECT_EQ(sent.first().param(u"BeginDate"_s), u"1700000000000"_s);
        EXPECT_EQ(sent.first().param(u"EndDate"_s), u"1700000000000"_s);
        // An administrator sees all five at the first load, without a permission list.
        EXPECT_EQ(page->figureTexts(), (QList<QString>{u"12.34"_s, u"12.050"_s, u"12.5"_s, u"-3.99"_s, u"88"_s}));
        EXPECT_EQ(tileValue(u"shop-stat-day-sale"_s), u"12.34"_s);
        EXPECT_EQ(tileValue(u"shop-stat-net-balance"_s), u"88"_s);
        EXPECT_TRUE(find<StatTile>(u"shop-stat-vip-sale"_s)->options().money);
        EXPECT_TRUE(server.requestsFor(Purview::kLoadCode).isEmpty());

        // Covered and uncovered again: another load.
        auto* probe = nav->page(u"Cover"_s);
        auto pushed = AppNavigator::push(probe);
        NavHarness::settle();
        AppNavigator::pop(probe);
        ASSERT_TRUE(waitFor([&] { return todayRequests() == 2; }));
        nav.reset();
    }
}

TEST_F(ShopPageTest, ACashierWithSalesButNotTheBalanceSeesItMaskedAndIsToldOnTap)
{
    // This one code uncovers the first and the fourth figure; the other three stay masked.
    granted = {u"21004010102"_s};
    signIn(false);
    ShopPage* page = open();
    ASSERT_TRUE(waitFor([&] { return page->figureTexts().first() == u"12.34"; }));
    EXPECT_EQ(page->figureTexts(), (QList<QString>{u"12.34"_s, u"***"_s, u"***"_s, u"-3.99"_s, u"***"_s}));
    EXPECT_EQ(tileValue(u"shop-stat-net-balance"_s), u"***"_s);
    EXPECT_FALSE(find<StatTile>(u"shop-stat-net-balance"_s)->options().money) << "a mask is not an amount";

    const QStringList before = nav->names();
    tap(u"shop-stat-net-balance"_s);
    // The two masked tiles answer differently: the balance says it may not be viewed, while the
    // expense tile gives the general refusal. Neither pushes a route.
    EXPECT_EQ(notices, QStringList{u"您没有权限查看"_s});
    tap(u"shop-stat-shop-expense"_s);
    EXPECT_EQ(notices.value(1), u"您无权进行此操作."_s);
    EXPECT_EQ(nav->names(), before) << "nothing opens";
}

TEST_F(ShopPageTest, AMissingFigureShowsZeroAndARefusedAnswerKeepsTheTexts)
{
    signIn(true);
    // Replaces the fixture's default answer. once() further down covers a single request, after
    // which this one would serve again.
    server.onFixture(ShopRequests::kTodayCode, fixture(u"shop/today_no_gain.json"_s));
    ShopPage* page = open();
    ASSERT_TRUE(waitFor([&] { return page->figureTexts().first() != kNoFigure; }));
    // Once an answer has arrived, a figure it lacks reads 0. The placeholder kNoFigure is kept for
    // the time before any answer.
    EXPECT_EQ(page->figureTexts(), (QList<QString>{u"1,200.5"_s, u"0"_s, u"300"_s, u"45.67"_s, u"0"_s}));

    const QStringList hudBefore = Hud::history();
    server.once(ShopRequests::kTodayCode, LoopbackReply::fail(u"服务繁忙"_s));
    // Called directly to ask for another load without covering the page.
    page->viewWillAppear();
    ASSERT_TRUE(waitFor([&] { return todayRequests() == 2; }));
    // The refusal reaches the page after the server has counted the request.
    ASSERT_TRUE(waitFor([&] { return find<QLabel>(u"shop-figures-failure-text"_s) != nullptr; }));
    NavHarness::settle();
    // The second answer was a refusal, so the figures of the first must still stand unchanged.
    EXPECT_EQ(page->figureTexts(), (QList<QString>{u"1,200.5"_s, u"0"_s, u"300"_s, u"45.67"_s, u"0"_s}));
    EXPECT_EQ(Hud::history(), hudBefore) << "the page says it, not a passing message";
    EXPECT_EQ(find<QLabel>(u"shop-figures-failure-text"_s)->text(), u"服务繁忙"_s);
}

// A store whose figures never load shows none, not a day of zero takings, and says why with a
// retry; the retry that succeeds shows the figures and takes the message away.
TEST_F(ShopPageTest, AFailedFirstLoadShowsNoFigureTheMessageAndARetry)
{
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        signIn(true);
        server.once(ShopRequests::kTodayCode, LoopbackReply::fail(u"网络异常"_s));
        // The server's count runs on through both looks, so the checks are relative: the first
        // look goes from 0 to 1 and 2, the second from 2 to 3 and 4.
        const int before = todayRequests();
        ShopPage* page = open();
        ASSERT_TRUE(waitFor([&] { return find(u"shop-figures-failure"_s) != nullptr; }));
        EXPECT_EQ(todayRequests(), before + 1);
        // All five at once, since a load that fails leaves no figure to show.
        EXPECT_EQ(page->figureTexts(), QList<QString>(5, kNoFigure));
        EXPECT_EQ(find<QLabel>(u"shop-figures-failure-text"_s)->text(), u"网络异常"_s);

        // once() served only the first request, so the retry gets the regular fixture.
        tap(u"shop-figures-retry"_s);
        ASSERT_TRUE(waitFor([&] { return page->figureTexts().first() != kNoFigure; }));
        NavHarness::settle();
        EXPECT_EQ(todayRequests(), before + 2);
        EXPECT_EQ(page->figureTexts(), (QList<QString>{u"12.34"_s, u"12.050"_s, u"12.5"_s, u"-3.99"_s, u"88"_s}));
        QWidget* bar = find(u"shop-figures-failure"_s);
        // Either outcome is accepted: the message may be removed from the page or merely hidden.
        EXPECT_TRUE(bar == nullptr || !bar->isVisible());
        nav.reset();
    }
}

TEST_F(ShopPageTest, BeforeThePermissionsLoadEveryFigureIsMaskedAndReloadsOnceThey)
{
    granted = {u"21004010102"_s, u"21004040302"_s};
    // Holds the permission list back long enough for the figures to arrive first.
    permissionDelayMs = 300;
    signIn(false);
    ShopPage* page = open();
    // The appearance's answer comes before the permission list.
    ASSERT_TRUE(waitFor([&] { return todayRequests() >= 1 && page->figureTexts().first() == u"***"; }));
    EXPECT_EQ(page->figureTexts(), (QList<QString>{u"***"_s, u"***"_s, u"***"_s, u"***"_s, u"***"_s}));
    tap(u"shop-stat-day-sale"_s);
    // Tapping while the list is still on its way gives a message of its own, not the refusal for a
    // missing right.
    EXPECT_EQ(notices.value(0), u"权限尚未加载完成..."_s);
    ASSERT_TRUE(waitFor([&] { return page->figureTexts().first() == u"12.34"; }));
    // The two codes together uncover the first, fourth and fifth figures.
    EXPECT_EQ(page->figureTexts(), (QList<QString>{u"12.34"_s, u"***"_s, u"***"_s, u"-3.99"_s, u"88"_s}));
    // One request for the appearance and one for the arrival of the list.
    EXPECT_EQ(todayRequests(), 2) << "once more when the list arrived";
}

TEST_F(ShopPageTest, TheDaySalesTapOpensItsBillListWithUncutMillisecondsAndTheStore)
{
    signIn(true);
    open();
    tap(u"shop-stat-day-sale"_s);
    ASSERT_TRUE(waitFor([&] { return !server.requestsFor(u"21002071201_01_v2"_s).isEmpty(); }));
    const LoopbackRequest r = server.requestsFor(u"21002071201_01_v2"_s).first();
    // The bill list gets the clock's full value, 123 milliseconds included, unlike the figures
    // request, which is cut to whole seconds.
    EXPECT_EQ(r.param(u"BeginDate"_s), u"1700000000123"_s);
    EXPECT_EQ(r.param(u"EndDate"_s), u"1700000000123"_s);
    EXPECT_EQ(r.param(u"ShipIDList"_s), u"'12'"_s);
    // The root page and the bill list.
    EXPECT_EQ(nav->names().size(), 2);
}

TEST_F(ShopPageTest, CtrlOneAndTwoOpenTheQuickActionsThroughTheirPermission)
{
    // The rows cover a granted right, a missing one, extra modifiers and both trade types.
    // Ctrl+Shift+1 and Ctrl+Alt+1 do nothing at all, not even a refusal, because the shortcut
    // needs Ctrl alone. Trade type 1 leads to PosPage and 2 to Pos2Page.
    const struct
    {
        bool admin;
        QStringList codes;
        QString tradeType;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString opens; // empty: nothing
        QString told;
    } cases[] = {
        {false, {u"21004010101"_s}, u"2"_s, Qt::Key_1, Qt::ControlModifier, u"VipAddPage"_s, {}},
        {false, {u"21004010102"_s}, u"2"_s, Qt::Key_1, Qt::ControlModifier, {}, u"您无权进行此操作."_s},
        {false, {u"21004010101"_s}, u"2"_s, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier, {}, {}},
        {false, {u"21004010101"_s}, u"2"_s, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, {}, {}},
        {true, {}, u"1"_s, Qt::Key_2, Qt::ControlModifier, u"PosPage"_s, {}},
        {true, {}, u"2"_s, Qt::Key_2, Qt::ControlModifier, u"Pos2Page"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.opens.isEmpty() ? u"nothing"_s : c.opens).toStdString() + " " + c.tradeType.toStdString());
        notices.clear();
        // The previous case's list has to go before the new sign-in, or completed() would already
        // be true and the wait would end too early.
        Purview::instance().reset();
        granted = c.codes;
        signIn(c.admin, u"12"_s, c.tradeType);
        ShopPage* page = open();
        ASSERT_TRUE(waitFor([&] { return Purview::instance().completed(); }));
        QTest::keyClick(page, c.key, c.modifiers);
        NavHarness::settle();
        if (c.opens.isEmpty())
            EXPECT_EQ(nav->names().size(), 1) << nav->names().join(u' ').toStdString();
        else
            EXPECT_EQ(top(), c.opens);
        // value(0) on an empty list is an empty string, so an empty told also checks that no
        // notice came.
        EXPECT_EQ(notices.value(0), c.told);
        nav.reset();
    }
}

// The cards show their keys while the page is current, wherever the window's focus is: a click in
// the sidebar takes the focus out of the page. Covered by the page a key opened, the keys are off.
TEST_F(ShopPageTest, CtrlTwoOpensCheckoutFromAnywhereInTheWindowWhileThePageIsCurrent)
{
    signIn(true, u"12"_s, u"2"_s);
    open();
    ASSERT_TRUE(waitFor([&] { return Purview::instance().completed(); }));
    // A child of the window but not of the page, so the key starts outside the page's own widgets.
    auto* elsewhere = new QLineEdit(nav->window.get());
    elsewhere->show();
    elsewhere->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    QTest::keyClick(elsewhere, Qt::Key_2, Qt::ControlModifier);
    NavHarness::settle();
    ASSERT_EQ(top(), u"Pos2Page"_s);
    // Focus is put back in the same field, so the only difference from the first press is that the
    // page is now covered.
    elsewhere->setFocus();
    QTest::keyClick(elsewhere, Qt::Key_2, Qt::ControlModifier);
    NavHarness::settle();
    // A second press that still worked would put Pos2Page on the stack twice.
    EXPECT_EQ(nav->names().count(u"Pos2Page"_s), 1) << nav->names().join(u' ').toStdString();
}

TEST_F(ShopPageTest, SupportAsksFirst)
{
    signIn(true);
    open();
    tap(u"shop-support-button"_s);
    // The question is found by its text among all labels of the window, wherever the dialog places
    // them.
    bool asked = false;
    for (QLabel* l : nav->window->findChildren<QLabel*>())
        asked = asked || l->text() == u"您是否需要联系您的专属客服？"_s;
    EXPECT_TRUE(asked);
    EXPECT_EQ(nav->names().size(), 2) << "the question stands over the page";
}

TEST_F(ShopPageTest, SwitchingStoreWritesTheSessionAndReloadsButTheSameStoreChangesNothing)
{
    signIn(true);
    ShopPage* page = open();
    ASSERT_TRUE(waitFor([&] { return todayRequests() == 1; }));
    const int before = todayRequests();
    // Runs one whole store change: opens the picker, waits for its two stores, selects the one
    // with this ID and confirms. The page's task is held while the picker is worked and awaited
    // after the picker's own.
    const auto pick = [&](const QString& id) {
        auto task = page->switchShop();
        NavHarness::settle();
        auto* picker = nav->window->findChild<ShopPickerView*>();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(waitFor([&] { return picker->list()->items.size() == 2; }));
        for (const ShopModel& shop : picker->list()->items)
            if (shop.ID() == id)
                picker->select(shop);
        awaitTask(picker->loginShop());
        awaitTask(std::move(task));
        NavHarness::settle();
    };

    // Store 12 is the one signed in, so this confirms the current choice.
    pick(u"12"_s);
    EXPECT_EQ(todayRequests(), before) << "the same store: nothing reloads";

    // Created after the first pick, so it counts only the signals of the real change.
    QSignalSpy notified(&Session::instance(), &Session::changed);
    pick(u"15"_s);
    EXPECT_EQ(Session::instance().loginModelOrEmpty().ShopID(), u"15"_s);
    EXPECT_EQ(Session::instance().loginModelOrEmpty().ShopName(), u"二号店"_s);
    EXPECT_GE(notified.count(), 1);
    // Exactly one more load than before, and its request must already carry the new store.
    ASSERT_TRUE(waitFor([&] { return todayRequests() == before + 1; }));
    EXPECT_EQ(server.requestsFor(ShopRequests::kTodayCode).last().param(u"ShipIDList"_s), u"'15'"_s);
    auto* title = find<QAbstractButton>(u"shop-home-switch-shop"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"二号店"_s);
    // Switching here changes the session only; the stored preference is left unwritten.
    EXPECT_FALSE(Prefs::getString(PrefKeys::shopId).has_value()) << "the remembered store stays";
}

TEST_F(ShopPageTest, GridEntriesOpenThroughTheirGate)
{
    // SMS marketing: a non-administrator holding its code is still refused, in the set's own words.
    {
        // Traditional Chinese shows that the refusal is taken from the active language and not
        // from a fixed text.
        LanguageScope language(S::Kind::ZhHant);
        granted = {u"21004010306"_s};
        signIn(false);
        open();
        ASSERT_TRUE(waitFor([] { return Purview::instance().completed(); }));
        tap(u"shop-menu-entry-shopHomeSmsMarketing"_s);
        // This refusal goes to the Hud and not through Purview's notice handler, which is why
        // notices can still be empty at the end of the test.
        EXPECT_EQ(Hud::history().value(Hud::history().size() - 1), u"您無權進行此操作."_s);
        EXPECT_EQ(nav->names().size(), 1);
        nav.reset();
    }
    // The entries without a code open for an empty list once it has loaded.
    Purview::instance().reset();
    granted = {};
    signIn(false);
    open();
    ASSERT_TRUE(waitFor([] { return Purview::instance().completed(); }));
    // Entry ID and the route it must open.
    const std::pair<const char*, const char*> opens[] = {
        {"shopHomeNotificationSettings", "WechatPage"},
        {"shopHomeTradeSettings", "TradeConfigPage"},
        {"payBizTitle", "PayBizOrderListPage"},
    };
    for (const auto& [id, route] : opens) {
        SCOPED_TRACE(id);
        tap(u"shop-menu-entry-"_s + QString::fromLatin1(id));
        ASSERT_EQ(nav->names().size(), 2);
        if (route) {
            EXPECT_EQ(top(), QString::fromLatin1(route));
        }
        // Each entry starts from the root again, so a stack of 2 means that this tap opened
        // exactly one page.
        AppNavigator::popToRoot();
        NavHarness::settle();
    }
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u' ').toStdString();
}

// Each entry is flattened to "id=image", so one list comparison covers membership, order and
// picture together.
TEST_F(ShopPageTest, TheTwoGridsHoldTheirEntriesInOrderWithTheirImages)
{
    QStringList daily, marketing;
    for (const NavEntry& e : shopDailyNavEntries())
        daily << e.id + u'=' + shopNavImage(e.id);
    for (const NavEntry& e : shopMarketingNavEntries())
        marketing << e.id + u'=' + shopNavImage(e.id);
    EXPECT_EQ(daily,
              (QStringList{u"shopHomeAddMember=n添加会员"_s, u"shopHomeMemberManagement=n会员管理"_s,
                           u"shopHomeGoodsManagement=n商品管理"_s, u"shopHomeTradeSettings=n营业设置"_s,
                           u"reportBillShopExpense=n店铺支出"_s, u"shopHomeAccountManagement=n账户管理"_s,
                           u"shopHomeCommissionSettings=n提成设置"_s, u"shopHomeNotificationSettings=n配置通知"_s,
                           u"payBizTitle=n移动收款"_s}));
    EXPECT_EQ(marketing,
              (QStringList{u"shopHomeWechatMembers=n微信会员"_s, u"shopHomeCoupons=n优惠卡券"_s,
                           u"shopHomeTargetedCoupons=n定向优惠券"_s, u"shopHomeDiscountedGoods=n优惠商品"_s,
                           u"shopHomeDiscountActivities=n优惠活动"_s, u"shopHomeSmsMarketing=n短信营销"_s,
                           u"shopHomeRegistrationGifts=n注册好礼"_s, u"shopHomeRechargeGifts=n充值好礼"_s}));
}

TEST_F(ShopPageTest, ModernMenuCardsStandSideBySideFrom864AndKeyTextsNeedAWidePointer)
{
    signIn(true);
    open(QSize(1280, 900));
    auto* sections = find<AdaptiveGrid>(u"shop-menu-sections"_s);
    ASSERT_NE(sections, nullptr);
    // tileRects() works out the layout for a width passed in, so both sides of the limit are
    // checked without resizing the window.
    const QList<QRect> wide = sections->tileRects(864);
    const QList<QRect> narrow = sections->tileRects(863);
    ASSERT_EQ(wide.size(), 2);
    EXPECT_EQ(wide.at(0).top(), wide.at(1).top()) << "side by side at 864";
    EXPECT_GT(narrow.at(1).top(), narrow.at(0).top()) << "one above the other at 863";

    const struct
    {
        // The limit lies at 840: there the tip names the action and its key, one pixel below it
        // only the title is left.
        int width;
        QString tip;
    } cases[] = {{840, u"快捷操作：会员充值；键盘快捷键 Ctrl+1"_s}, {839, u"会员充值"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // The same page is resized, so the tips have to follow a live change of width.
        nav->resize(QSize(c.width, 900));
        NavHarness::settle();
        QWidget* card = find(u"shop-shortcut-0"_s);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->toolTip(), c.tip);
    }
}

TEST_F(ShopPageTest, TheBroadcastShowsOnlyWhenThereIsOne)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        for (const QString& broadcast : {QString(), u"周六会员日全场九折"_s}) {
            SCOPED_TRACE(broadcast.toStdString());
            // The history is shared by the passes; an entry left from an earlier one would satisfy
            // the check below.
            Announcer::clearHistory();
            signIn(true, u"12"_s, u"2"_s, broadcast);
            open();
            auto* text = find<QLabel>(u"shop-broadcast-text"_s);
            // With an empty broadcast the label does not exist at all; being hidden would not be
            // enough.
            EXPECT_EQ(text != nullptr, !broadcast.isEmpty());
            if (text) {
                EXPECT_EQ(text->text(), broadcast);
                EXPECT_TRUE(Announcer::history().contains(broadcast)) << "read out to screen readers";
            }
            nav.reset();
        }
    }
}

TEST_F(ShopPageTest, ClassicGridsFillTheirLastRowAndTheHeaderRunsFromYellowToOrange)
{
    LookScope look(UiStyle::classic);
    signIn(true);
    open(QSize(1000, 900));
    QWidget* daily = find(u"shop-menu-section-daily"_s);
    ASSERT_NE(daily, nullptr);
    auto* grid = qobject_cast<QGridLayout*>(daily->layout());
    ASSERT_NE(grid, nullptr);
    // Nine entries in four columns need three rows, and 3 × 4 - 9 leaves three empty cells. The
    // ninth entry therefore stands at row 2, column 0.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->columnCount(), 4);
    EXPECT_EQ(daily->findChildren<QWidget*>(u"shop-menu-empty-cell"_s, Qt::FindDirectChildrenOnly).size(), 3);
    QWidget* last = grid->itemAtPosition(2, 0)->widget();
    EXPECT_EQ(last->objectName(), u"shop-menu-entry-payBizTitle"_s);

    QWidget* header = find(u"classic-shop-header"_s);
    ASSERT_NE(header, nullptr);
    const QImage shot = header->grab().toImage();
    // Six steps per channel are allowed, because the outermost pixel rows of a gradient need not
    // hit its end colours exactly.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
            && std::abs(a.blue() - b.blue()) <= 6;
    };
    // A grabbed image is measured in device pixels: at a ratio of 2, the logical x of 2 is pixel
    // 4.
    const qreal dpr = shot.devicePixelRatio();
    EXPECT_TRUE(near(shot.pixelColor(int(2 * dpr), 0), QColor(0xF2, 0xDA, 0x47)))
        << shot.pixelColor(2, 0).name().toStdString();
    EXPECT_TRUE(near(shot.pixelColor(int(2 * dpr), shot.height() - 1), QColor(0xE1, 0x9F, 0x27)))
        << shot.pixelColor(2, shot.height() - 1).name().toStdString();
    // Blue recharge, orange checkout and heading, darkened as far as white text needs.
    const struct
    {
        const char* key;
        QColor base;
    } blocks[] = {{"shop-shortcut-0", QColor(0x00, 0x8D, 0xD8)},
                  {"shop-shortcut-1", QColor(0xFF, 0x85, 0x48)},
                  {"shop-marketing-heading", QColor(0xFF, 0x85, 0x48)}};
    for (const auto& b : blocks) {
        QWidget* w = find(QString::fromLatin1(b.key));
        ASSERT_NE(w, nullptr) << b.key;
        const QImage pic = w->grab().toImage();
        const QColor got = pic.pixelColor(int(1 * pic.devicePixelRatio()), int(1 * pic.devicePixelRatio()));
        // Compared exactly, unlike the gradient, because these blocks are filled with one flat
        // colour.
        EXPECT_EQ(got.rgb(), ClassicColors::emphasisBackground(b.base).rgb())
            << b.key << " " << got.name().toStdString();
    }
}

// Loads overlap when the page is shown twice quickly: the answer of the later load stands, even
// when the earlier one comes after it; an answer for a page already closed changes nothing.
TEST_F(ShopPageTest, OverlappingFigureLoadsKeepTheLastAndAClosedPageIgnoresItsAnswer)
{
    signIn(true);
    int served = 0;
    // Each answer carries its own number as the sales figure. Load 2 is answered after 400 ms and
    // load 3 after 50, so the older answer lands last and must not overwrite the 3.
    server.on(ShopRequests::kTodayCode, [&](const LoopbackRequest&) {
        const int n = ++served;
        JsonMap data;
        data.insert(u"SaleMoney"_s, n == 1 ? 0 : double(n));
        // The second load's answer comes first, the third's last.
        return LoopbackReply::ok(data).after(n == 2 ? 400 : (n == 3 ? 50 : 0));
    });
    ShopPage* page = open();
    ASSERT_TRUE(waitFor([&] { return served == 1; }));
    // The first load is finished before the next two are started, so only those two overlap.
    NavHarness::settle();
    page->viewWillAppear();
    page->viewWillAppear();
    ASSERT_TRUE(waitFor([&] { return served == 3; }));
    QTest::qWait(1000); // past the second answer's 400 ms, with room for a loaded machine
    EXPECT_EQ(page->figureTexts().value(0), u"3"_s) << "the later load's answer stands";

    // From here on an answer takes 300 ms, which leaves time to close the page while it is under
    // way.
    server.on(ShopRequests::kTodayCode, [&](const LoopbackRequest&) {
        ++served;
        return LoopbackReply::ok(JsonMap{{u"SaleMoney"_s, 99}}).after(300);
    });
    // A QPointer turns null when its object is deleted, which proves that the page is really gone
    // before its answer arrives.
    QPointer<ShopPage> watched = page;
    page->viewWillAppear();
    // The request must have reached the server before the window closes, or there would be no late
    // answer to ignore.
    ASSERT_TRUE(waitFor([&] { return served == 4; }));
    nav.reset();
    EXPECT_TRUE(watched.isNull());
    QTest::qWait(700); // the answer arrives for nobody
    EXPECT_TRUE(notices.isEmpty());
}

// A held Ctrl+1 sends repeats: each goes through the permission check, so a user without the right is
// told every time and nothing opens, and one with it gets the search once.
TEST_F(ShopPageTest, AHeldCtrlOneRepeatsOnlyThroughThePermission)
{
    // Sends the events itself to set the auto-repeat flag: the first press is a normal one, the
    // later ones are marked as repeats. They go to the focused widget if there is one, otherwise
    // to the page.
    const auto hold = [](QWidget* page, int repeats) {
        for (int i = 0; i < repeats; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, u"1"_s, /*autorep=*/i > 0);
            QApplication::sendEvent(page->focusWidget() ? page->focusWidget() : page, &press);
            NavHarness::settle();
        }
    };
    {
        SCOPED_TRACE("without the right");
        granted = {u"21004010102"_s};
        signIn(false);
        ShopPage* page = open();
        ASSERT_TRUE(waitFor([&] { return Purview::instance().completed(); }));
        hold(page, 3);
        // Three presses, three notices: repeats are neither merged nor dropped when the right is
        // missing.
        EXPECT_EQ(notices, QStringList(3, u"您无权进行此操作."_s));
        EXPECT_EQ(nav->names().size(), 1);
        nav.reset();
    }
    {
        SCOPED_TRACE("with it");
        notices.clear();
        Purview::instance().reset();
        granted = {u"21004010101"_s};
        signIn(false);
        ShopPage* page = open();
        ASSERT_TRUE(waitFor([&] { return Purview::instance().completed(); }));
        hold(page, 3);
        // The first press opens the page, and the two repeats must not stack it again.
        EXPECT_EQ(nav->names().count(u"VipAddPage"_s), 1) << nav->names().join(u' ').toStdString();
        EXPECT_TRUE(notices.isEmpty());
    }
}

// Touch input hides the quick actions' key texts on a wide window, without any resize.
TEST_F(ShopPageTest, ATouchHidesTheKeyTextsOfTheQuickActions)
{
    signIn(true);
    // Built by hand instead of through open(), because the input scope has to be put between
    // window and navigator.
    nav = std::make_unique<NavHarness>(QSize(1280, 900));
    auto* scope = new InputModeScope;
    auto* page = new ShopPage;
    AppNavigator::setRoot(page);
    // The scope wraps the navigator, as in the application.
    QWidget* navigator = nav->window->layout()->itemAt(0)->widget();
    // The navigator is taken out of the window's layout before the scope adopts it, and the scope
    // then fills its place.
    nav->window->layout()->removeWidget(navigator);
    scope->setChild(navigator);
    nav->window->layout()->addWidget(scope);
    NavHarness::settle();
    // Checked beforehand, so that the later false can only come from the touch.
    ASSERT_TRUE(page->showsKeyTexts());
    EXPECT_EQ(find(u"shop-shortcut-0"_s)->toolTip(), u"快捷操作：会员充值；键盘快捷键 Ctrl+1"_s);

    // Describes a touchscreen finger; a mouse event that names this device counts as touch.
    static QPointingDevice finger(u"screen"_s, 43, QInputDevice::DeviceType::TouchScreen,
                                  QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    QWidget* target = find(u"shop-shortcut-1"_s);
    ASSERT_NE(target, nullptr);
    // The event carries no button, so what it brings is the device it came from and not a click on
    // the card.
    QMouseEvent touch(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier, &finger);
    QApplication::sendEvent(target, &touch);
    ASSERT_EQ(scope->mode(), InputMode::touch);
    NavHarness::settle();
    EXPECT_FALSE(page->showsKeyTexts());
    QWidget* card = find(u"shop-shortcut-0"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->toolTip(), u"会员充值"_s);
}

// A classic palette or the classic dark look paints the header flat in the theme's own colours.
TEST_F(ShopPageTest, TheClassicHeaderTakesThePaletteOrTheDarkColours)
{
    // Each row changes one thing: dark without a palette, or a palette in the light theme.
    const struct
    {
        const char* name;
        Brightness brightness;
        std::optional<ThemePalette> palette;
    } cases[] = {{"dark", Brightness::dark, std::nullopt}, {"palette", Brightness::light, ThemePalette::green}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookScope look(UiStyle::classic, c.brightness, c.palette);
        signIn(true);
        open(QSize(1000, 900));
        QWidget* header = find(u"classic-shop-header"_s);
        ASSERT_NE(header, nullptr);
        const QImage shot = header->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        // The top and bottom pixels of one column; equal colours rule out a vertical gradient.
        const QColor top = shot.pixelColor(int(2 * dpr), 0);
        const QColor bottom = shot.pixelColor(int(2 * dpr), shot.height() - 1);
        EXPECT_EQ(top, bottom) << "flat, no gradient";
        EXPECT_NE(top, QColor(0xF2, 0xDA, 0x47)) << "not the default yellow";
        const AppTheme& t = AppTheme::of(header);
        // The dark header uses surfaceContainerLow and falls back to surface when the scheme does
        // not define it. A light palette gives primaryContainer.
        const QColor want = c.brightness == Brightness::dark
            ? (t.scheme.surfaceContainerLow.isValid() ? t.scheme.surfaceContainerLow : t.scheme.surface)
            : t.scheme.primaryContainer;
        EXPECT_EQ(top.rgb(), want.rgb()) << top.name().toStdString() << " " << want.name().toStdString();

        // The two blocks and the marketing heading, each darkened until white text reads on it.
        const ColorScheme& s = t.scheme;
        // Dark takes the container colours and light the plain ones. The marketing heading has a
        // fallback of its own to surface.
        const bool dark = c.brightness == Brightness::dark;
        const struct
        {
            const char* key;
            QColor base;
        } blocks[] = {
            {"shop-shortcut-0", dark ? s.secondaryContainer : s.secondary},
            {"shop-shortcut-1", dark ? s.primaryContainer : s.primary},
            {"shop-marketing-heading",
             dark ? (s.surfaceContainerHigh.isValid() ? s.surfaceContainerHigh : s.surface) : s.primary},
        };
        for (const auto& b : blocks) {
            QWidget* w = find(QString::fromLatin1(b.key));
            ASSERT_NE(w, nullptr) << b.key;
            const QImage pic = w->grab().toImage();
            const QColor got = pic.pixelColor(int(1 * pic.devicePixelRatio()), int(1 * pic.devicePixelRatio()));
            EXPECT_EQ(got.rgb(), ClassicColors::emphasisBackground(b.base).rgb())
                << b.key << " " << got.name().toStdString();
        }
        nav.reset();
    }
}

// The classic header's texts, the broadcast and the support icon read on their fill in the dark
// theme, whether the page was built in it or the brightness changed under a built page.
TEST_F(ShopPageTest, TheClassicHeaderTextsReadOnTheirFillInTheDarkTheme)
{
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "switched from light" : "built dark");
        // The switched pass starts light, so that colours fixed when the page was built would show
        // up after the change.
        LookScope look(UiStyle::classic, switched ? Brightness::light : Brightness::dark);
        signIn(true, u"12"_s, u"2"_s, u"今日会员日，充值满 100 送 20"_s);
        open(QSize(1000, 900));
        if (switched) {
            LookScope::apply(UiStyle::classic, Brightness::dark);
            NavHarness::settle();
        }
        QWidget* header = find(u"classic-shop-header"_s);
        ASSERT_NE(header, nullptr);
        // Sampled near the corner, away from the texts, to get the plain background.
        const QColor fill = shownColorAt(header, QPoint(2, 1));
        QList<QWidget*> parts = header->findChildren<QWidget*>(u"shop-stat-label"_s);
        parts += header->findChildren<QWidget*>(u"shop-stat-value"_s);
        for (const char* name : {"shop-home-switch-shop", "shop-reports-button", "classic-shop-customer-service"})
            parts += header->findChild<QWidget*>(QString::fromLatin1(name));
        // Five labels, five values and three buttons. A missing button is still counted as a null
        // entry, so each part is checked for null as well.
        ASSERT_EQ(parts.size(), 13);
        for (QWidget* part : parts) {
            ASSERT_NE(part, nullptr);
            // An empty value has no ink to measure.
            if (part->objectName() == u"shop-stat-value" && part->property("text").toString().isEmpty())
                continue;
            // 4.5 to 1 is the usual minimum contrast for text of normal size.
            EXPECT_GE(inkContrast(part, fill), 4.5) << part->objectName().toStdString();
        }
        QWidget* strip = find(u"shop-broadcast"_s);
        ASSERT_NE(strip, nullptr);
        EXPECT_GE(inkContrast(find(u"shop-broadcast-text"_s), shownColorAt(strip, QPoint(1, 1))), 4.5);
        nav.reset();
    }
}

// The modern look's section headings, the support line and the broadcast read on the page in the dark
// theme, built in it or switched to it under a built page, in both Chinese scripts.
TEST_F(ShopPageTest, TheModernHeadingsReadOnThePageInTheDarkTheme)
{
    for (const bool switched : {false, true}) {
        // Both scripts are measured, since the headings are different texts in each.
        for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant}) {
            SCOPED_TRACE(std::string(switched ? "switched from light" : "built dark")
                         + (kind == S::Kind::Zh ? " zh" : " zh-Hant"));
            LanguageScope language(kind);
            LookScope look(UiStyle::modern, switched ? Brightness::light : Brightness::dark);
            signIn(true, u"12"_s, u"2"_s, u"今日会员日，充值满 100 送 20"_s);
            open(QSize(1366, 900));
            if (switched) {
                LookScope::apply(UiStyle::modern, Brightness::dark);
                NavHarness::settle();
            }
            for (const char* name : {"shop-figures-heading", "shop-quick-heading"}) {
                QWidget* heading = find(QString::fromLatin1(name));
                ASSERT_NE(heading, nullptr) << name;
                // The background is read from the heading's parent, because the heading itself may
                // have no fill of its own.
                const QColor fill = shownColorAt(heading->parentWidget(), QPoint(1, 1));
                EXPECT_GE(inkContrast(heading, fill), 4.5) << name;
            }
            QWidget* support = find(u"shop-support-card"_s);
            ASSERT_NE(support, nullptr);
            // Every label with text inside the card has to pass, so a line added later is covered
            // too.
            for (QLabel* line : support->findChildren<QLabel*>()) {
                if (!line->text().isEmpty()) {
                    EXPECT_GE(inkContrast(line, shownColorAt(support, QPoint(4, 4))), 4.5)
                        << line->text().toStdString();
                }
            }
            QWidget* strip = find(u"shop-broadcast"_s);
            ASSERT_NE(strip, nullptr);
            EXPECT_GE(inkContrast(find(u"shop-broadcast-text"_s), shownColorAt(strip, QPoint(4, 4))), 4.5);
            nav.reset();
        }
    }
}

// The store's broadcast is the server's text: 10 MB of it once held the shop home for seconds.
TEST_F(ShopPageTest, ATenMegabyteBroadcastAndStoreNameCostNoLongFrame)
{
    // Seven bytes of UTF-8 repeated 1,572,864 times make 11,010,048 bytes.
    const QString huge = QString(u"通知 "_s).repeated(1536 * 1024); // 10 MB as UTF-8
    for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        // The session is written here because signIn() always uses a fixed store name, and this
        // test needs the huge one.
        JsonMap m;
        m.insert(u"UserID"_s, u"u-7"_s);
        m.insert(u"CompanyID"_s, u"c-77"_s);
        m.insert(u"ShopID"_s, u"12"_s);
        m.insert(u"ShopName"_s, huge);
        m.insert(u"TradeType"_s, u"2"_s);
        m.insert(u"IsAdmin"_s, true);
        m.insert(u"Broadcast"_s, huge);
        Session::instance().beginLogin(LoginModel(m), u"3b241101-e2bb-4255-8caf-4136c566a962"_s);
        QElapsedTimer clock;
        // Started after the sign-in, so the limit covers building the window and the page and
        // settling them.
        clock.start();
        open(QSize(1000, 900));
        EXPECT_LE(clock.elapsed(), 2000) << "ms";
        auto* text = find<QLabel>(u"shop-broadcast-text"_s);
        ASSERT_NE(text, nullptr);
        // The text is cut at kMaxChars, and the one extra character is the ellipsis checked next.
        EXPECT_LE(text->text().size(), ShownText::kMaxChars + 1);
        EXPECT_TRUE(text->text().endsWith(QChar(0x2026)));
        nav.reset();
    }
}

// The compact header's motto is painted above the artwork, and the shop title too, since Qt stacks a
// later sibling over an earlier one; a header no wider than 350 shows no motto.
TEST_F(ShopPageTest, TheCompactHeaderShowsItsMottoAndTitleAboveTheArtwork)
{
    // 340 lies below the limit of 350 and 420 above it.
    const struct
    {
        int width;
        bool motto;
    } cases[] = {{420, true}, {720, true}, {340, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        LookScope look(UiStyle::modern, Brightness::light);
        signIn(true);
        open(QSize(c.width, 900));
        QWidget* header = find(u"shop-brand-header"_s);
        ASSERT_NE(header, nullptr);
        QWidget* artwork = header->findChild<BrandArtwork*>();
        QWidget* motto = find(u"shop-brand-motto"_s);
        QWidget* title = find(u"shop-home-switch-shop"_s);
        ASSERT_NE(artwork, nullptr);
        // The motto has to exist in every case; at 340 it is only hidden.
        ASSERT_NE(motto, nullptr);
        ASSERT_NE(title, nullptr);
        ASSERT_TRUE(artwork->isVisible());
        EXPECT_EQ(motto->isVisible(), c.motto);
        // children() lists siblings from bottom to top, so a higher index is painted later.
        const QObjectList& layers = header->children();
        EXPECT_GT(layers.indexOf(motto), layers.indexOf(artwork)) << "the motto over the artwork";
        EXPECT_GT(layers.indexOf(title), layers.indexOf(artwork)) << "the title over the artwork";
        nav.reset();
    }
}

// The keyboard alone: Tab runs from the store title through the reports button and the five figures
// in the order shown to the quick actions, also after a reload has replaced the figure tiles; the
// focused figure shows a ring and keeps the focus through the reload, and Enter opens its list.
TEST_F(ShopPageTest, TabWalksTheFiguresInTheirShownOrderAndEnterOpensOne)
{
    signIn(true);
    ShopPage* page = open();
    ASSERT_TRUE(waitFor([&] { return page->figureTexts().first() != kNoFigure; }));
    NavHarness::settle();
    // Order on screen, which differs from figureTexts(): the net balance is the second tile here
    // but the last text there.
    const QStringList order = {u"shop-home-switch-shop"_s,  u"shop-reports-button"_s, u"shop-stat-day-sale"_s,
                               u"shop-stat-net-balance"_s,  u"shop-stat-vip-sale"_s,  u"shop-stat-vip-recharge"_s,
                               u"shop-stat-shop-expense"_s, u"shop-shortcut-0"_s,     u"shop-shortcut-1"_s};
    // Puts the focus on the first widget and then presses Tab eight times, noting each name. A
    // lost focus is noted as an empty name, so the comparison shows where the walk broke.
    const auto walk = [&] {
        QStringList seen;
        find(order.first())->setFocus(Qt::TabFocusReason);
        seen << QApplication::focusWidget()->objectName();
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        return seen;
    };
    EXPECT_EQ(walk(), order);

    // A reload while a figure holds the focus.
    QWidget* tile = find(u"shop-stat-vip-sale"_s);
    tile->setFocus(Qt::TabFocusReason);
    page->viewWillAppear();
    // A different pointer under the same name shows that the tile was replaced and not just
    // updated.
    ASSERT_TRUE(waitFor([&] { return todayRequests() == 2 && find(u"shop-stat-vip-sale"_s) != tile; }));
    NavHarness::settle();
    QWidget* fresh = find(u"shop-stat-vip-sale"_s);
    ASSERT_NE(fresh, nullptr);
    // The focus has to move to the replacement, or a keyboard user would lose their place at every
    // reload.
    EXPECT_EQ(QApplication::focusWidget(), fresh);
    EXPECT_EQ(walk(), order) << "after the reload";

    fresh->setFocus(Qt::TabFocusReason);
    // Taken with the focus on the tile and compared with a picture after the focus has left; the
    // ring is the difference looked for.
    const QImage focusedLook = fresh->grab().toImage();
    find(u"shop-stat-day-sale"_s)->setFocus(Qt::TabFocusReason);
    EXPECT_NE(fresh->grab().toImage(), focusedLook) << "a ring shows only with the focus";

    find(u"shop-stat-day-sale"_s)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    NavHarness::settle();
    EXPECT_TRUE(waitFor([&] { return nav->names().size() == 2; })) << nav->names().join(u' ').toStdString();
}

// The classic look on a compact window in English: a shortcut's title wraps inside its block, and
// the pictures of a grid row stand level though some titles take two lines.
TEST_F(ShopPageTest, ClassicCompactTitlesStayInsideTheirBlocksAndRowsStayLevel)
{
    LookScope look(UiStyle::classic, Brightness::light);
    LanguageScope language(S::Kind::En);
    signIn(true);
    open(QSize(420, 900));
    for (const QString& key : {u"shop-shortcut-0"_s, u"shop-shortcut-1"_s}) {
        SCOPED_TRACE(key.toStdString());
        QWidget* block = find(key);
        ASSERT_NE(block, nullptr);
        auto* title = block->findChild<QLabel*>(u"shop-shortcut-title"_s);
        ASSERT_NE(title, nullptr);
        EXPECT_LE(title->geometry().right(), block->contentsRect().right()) << "the title stays in its block";
        // Compares the width of the unwrapped text with the room the label has.
        const bool oneLine =
            QFontMetrics(title->font()).horizontalAdvance(title->text()) <= title->contentsRect().width();
        // A title that does not fit on one line must wrap and be tall enough for all its lines.
        EXPECT_TRUE(oneLine || (title->wordWrap() && title->heightForWidth(title->width()) <= title->height()))
            << "every line of it shows";
    }
    // Collects the top edge of every picture by grid row and returns the number of rows. A set
    // drops equal values, so a level row leaves exactly one entry.
    const auto level = [&](const QString& grid) {
        QWidget* holder = find(grid);
        std::map<int, std::set<int>> picturesByRow;
        for (MenuTile* tile : holder->findChildren<MenuTile*>()) {
            auto* layout = static_cast<QGridLayout*>(holder->layout());
            int row = 0, col = 0, rs = 0, cs = 0;
            layout->getItemPosition(layout->indexOf(tile), &row, &col, &rs, &cs);
            // Icon positions are relative to their own tile, so they are mapped to the shared
            // holder before they are compared.
            picturesByRow[row].insert(tile->mapTo(holder, tile->iconBox()->geometry().topLeft()).y());
        }
        for (const auto& [row, tops] : picturesByRow)
            EXPECT_EQ(tops.size(), 1u) << grid.toStdString() << " row " << row;
        return picturesByRow.size();
    };
    // Nine daily entries and eight marketing ones at four to a row make three rows and two.
    EXPECT_EQ(level(u"shop-menu-section-daily"_s), 3u);
    EXPECT_EQ(level(u"shop-menu-section-marketing"_s), 2u);
}

// Five looks in two brightnesses and three languages make thirty pictures. Apart from the figures
// arriving and the store title being there, nothing is judged here.
TEST_F(ShopPageTest, Pictures)
{
    const struct
    {
        UiStyle style;
        QSize size;
        const char* name;
    } looks[] = {
        {UiStyle::modern, QSize(420, 900), "modern-compact"},  {UiStyle::modern, QSize(720, 900), "modern-medium"},
        {UiStyle::modern, QSize(1280, 900), "modern-large"},   {UiStyle::classic, QSize(420, 900), "classic-compact"},
        {UiStyle::classic, QSize(1280, 900), "classic-large"},
    };
    const S::Kind kinds[] = {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En};
    for (const auto& l : looks)
        for (const Brightness b : {Brightness::light, Brightness::dark})
            for (int k = 0; k < 3; ++k) {
                LookScope look(l.style, b);
                LanguageScope language(kinds[k]);
                // Only the first language gets a broadcast, so the set shows the page with and
                // without the strip.
                signIn(true, u"12"_s, u"2"_s, k == 0 ? u"本周六起会员日全场九折"_s : QString());
                ShopPage* page = open(l.size);
                // Waits for the figures, so no picture is taken with the placeholders still
                // showing.
                ASSERT_TRUE(waitFor([&] { return page->figureTexts().first() != kNoFigure; }));
                NavHarness::settle();
                ASSERT_NE(find(u"shop-home-switch-shop"_s), nullptr);
                // Names come out as in "shop-modern-compact-dark-0", where the last number is the
                // index into kinds.
                saveShot(
                    nav->window->grab(),
                    u"shop-%1-%2-%3"_s.arg(QString::fromLatin1(l.name), b == Brightness::dark ? u"dark"_s : u"light"_s)
                        .arg(k));
                nav.reset();
            }
}
