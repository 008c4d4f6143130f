/*
 * Runs the cashier's member page inside a test window against a loopback server and checks what it
 * requests and what it draws. The fixture logs in a session, answers the list and reload codes
 * from an in-memory member table, and swaps the page's static scanner for a coroutine that the
 * test releases by hand. Tests call open(), which returns once the first list request and row are
 * there, then drive the widgets and count the recorded requests. Because those counts are
 * absolute, a test that opens more than one window clears the record in between. Two plain tests
 * check the parameter and tag rules without a window.
 */
#include "features/pos/pos_page.h"

#include "core/app/app_navigator.h"
#include "core/model/j.h"
#include "core/platform/windows_update_adapter.h"
#include "core/session/session.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/controls/search_bar.h"
#include "features/pos/pos_requests.h"
#include "features/pos/pos_vip_page.h"
#include "features/pos/vip_goods_sale_page.h"
#include "features/vip/vip_info_view.h"
#include "server/goods_query.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

// Upper limit in milliseconds for each qWaitFor; a wait ends as soon as its condition holds, so
// only a failing test takes this long.
constexpr int kBound = 5000;
const QString kListCode = u"210020104_1_2"_s;

// The id is appended to each text, so member "2" has CODE "C2" beside CODEDISPLAY "C**2", which
// lets the row tests tell plain from masked text. The extra entries go in after the defaults, so a
// caller can give a key such as OPENID its own value.
JsonMap member(const QString& id, std::initializer_list<JsonMap::Entry> extra = {})
{
    JsonMap m{{u"ID"_s, id},
              {u"NAME"_s, u"会员"_s + id},
              {u"CODE"_s, u"C"_s + id},
              {u"CODEDISPLAY"_s, u"C**"_s + id},
              {u"MOBILENO"_s, u"1380000"_s + id},
              {u"MOBILENODISPLAY"_s, u"138****"_s + id},
              {u"OPENID"_s, u"o"_s + id}};
    for (const auto& e : extra)
        m.insert(e.first, e.second);
    return m;
}

TEST(PosPageRules, ListParamsSendEveryKey)
{
    // The shop id goes in as a number here and is expected back as text, while the fixture logs in
    // with a string.
    Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, 900101}}), u"sid"_s);
    const JsonMap withShop = PosPage::listParams(u"abc"_s, 3);
    // QStringList equality compares order as well as content, so moving a key fails this just as
    // dropping one does.
    EXPECT_EQ(withShop.keys(),
              (QStringList{u"Name"_s, u"ShopId"_s, u"VipFlag"_s, u"DiscountTypeName"_s, u"birthday"_s, u"PayCount"_s,
                           u"LossVip"_s, u"wxVip"_s, u"PN"_s, u"Status"_s}));
    EXPECT_EQ(J::str(withShop.value(u"Name"_s)), u"abc"_s);
    EXPECT_EQ(J::str(withShop.value(u"ShopId"_s)), u"900101"_s);
    EXPECT_EQ(J::integer(withShop.value(u"PN"_s)), 3);
    for (const char* key : {"birthday", "PayCount", "LossVip", "wxVip", "Status"})
        EXPECT_EQ(J::integer(withShop.value(QString::fromLatin1(key))), -1) << key;
    // The session is a process-wide singleton. Clearing it sets up the case without a login, where
    // ShopId is still sent but empty, and leaves nothing behind for later tests.
    Session::instance().clear();
    EXPECT_EQ(J::str(PosPage::listParams(u""_s, 1).value(u"ShopId"_s)), u""_s) << "no login model";
}

TEST(PosPageRules, TagsByWholeNumbers)
{
    // A tag depends on the whole part of the value being other than zero: 0.4 and "0.99" both come
    // to 0 and give none, while -1.5 comes to -1 and does. Text such as "12abc" still counts as a
    // balance. STATUS 2 gives the blocked tag and STATUS 1 does not.
    const struct
    {
        JsonMap record;
        QStringList tags;
    } cases[] = {
        {{{u"INTEGRAL"_s, 0.4}, {u"MONEY"_s, u"0.99"_s}}, {}},
        {{{u"INTEGRAL"_s, -1.5}, {u"MONEY"_s, u"12abc"_s}}, {u"积分"_s, u"余额"_s}},
        {{{u"STATUS"_s, 2}}, {u"挂失"_s}},
        {{{u"STATUS"_s, 1}, {u"MONEY"_s, 3}}, {u"余额"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosPage::vipTags(VipInfoModel(c.record)), c.tags) << Json(c.record).encodeText().toStdString();
}

// The cashier's member list over a server that pages by 20 and filters by "Name"; the scanner is a
// gate the test opens.
class PosPageTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        // The login must come before a page is opened, because the list parameters take ShopId
        // from the session.
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, u"900101"_s}, {u"TradeType"_s, u"1"_s}}),
                                       u"sid"_s);
        // The handler reads the table at request time. An empty Name matches everyone, otherwise
        // it is a substring match on NAME: "A1" finds one member, "1" would find two, and "abc"
        // finds none.
        server.on(kListCode, [this](const LoopbackRequest& r) {
            JsonList rows;
            for (const JsonMap& m : members)
                if (r.param(u"Name"_s).isEmpty() || J::str(m.value(u"NAME"_s)).contains(r.param(u"Name"_s)))
                    rows.append(Json(m));
            return LoopbackReply::ok(GoodsQuery::page(rows, r.param(u"PN"_s).toLongLong(), 20));
        });
        // The record is returned under "obj"; an unknown ID still gets an ok reply, with an empty
        // map.
        server.on(PosRequests::kVipReloadCode, [this](const LoopbackRequest& r) {
            for (const JsonMap& m : members)
                if (J::str(m.value(u"ID"_s)) == r.param(u"ID"_s))
                    return LoopbackReply::ok(JsonMap{{u"obj"_s, m}});
            return LoopbackReply::ok(JsonMap{});
        });
        PosPage::scanner = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
            ++scans;
            QTimer gate;
            gate.setSingleShot(true);
            // The timer lives in the suspended coroutine's frame, so this pointer is good only
            // until the scan resumes; releaseScan() takes it off the list before that happens.
            gates.append(&gate);
            // The timer awaiter, not the private timeout signal, which the signal awaiter binds to
            // null; it waits only on a running timer, so the gate runs until the test restarts it at 0.
            gate.start(std::chrono::hours(1));
            QCoro::Task<void> opened = qCoro(&gate).waitForTimeout();
            co_await std::move(opened);
            // The result is read after the gate opens, so the test can decide it while the scan is
            // pending.
            co_return scanned;
        };
    }
    void TearDown() override
    {
        // The window goes first, while the scanner and the server it uses are still in place.
        nav.reset();
        PosPage::scanner = Scanner::scanBarCode;
        LoopbackTest::TearDown();
    }
    // Waits for exactly one list request plus the row of member 1, so tests can count on from 1.
    // Calling it again without clearing the recorded requests would make the wait fail.
    void open(QSize size = QSize(1000, 760))
    {
        nav = std::make_unique<NavHarness>(size);
        nav->setRoot(u"RootPage"_s);
        page = new PosPage;
        AppNavigator::push(page);
        NavHarness::settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listRequests().size() == 1 && row(u"1"_s); }, kBound));
    }
    QList<LoopbackRequest> listRequests() const { return server.requestsFor(kListCode); }
    // Null until the list has drawn that member; rowLabels() and badges() use the result
    // unchecked, so call them after open().
    QWidget* row(const QString& id) const { return page->findChild<QWidget*>(u"pos-vip-row-"_s + id); }
    QStringList rowLabels(const QString& id, const QString& name) const
    {
        QStringList out;
        for (QLabel* l : row(id)->findChildren<QLabel*>(name))
            out << l->text();
        return out;
    }
    QStringList badges(const QString& id) const
    {
        QStringList out;
        for (QWidget* b : row(id)->findChildren<QWidget*>(u"PosPage.badge"_s))
            out << b->accessibleName();
        return out;
    }
    LegacySearchBar* searchBar() const { return page->findChild<LegacySearchBar*>(u"PosPage.search"_s); }
    // Ends the oldest pending scan. The result is stored before the timer is restarted at 0, since
    // the coroutine reads it on resuming, and settle() runs the event loop so that it does.
    // Passing nullopt plays a scan closed without a code.
    void releaseScan(std::optional<QString> code)
    {
        scanned = code;
        ASSERT_FALSE(gates.isEmpty());
        gates.takeFirst()->start(0);
        NavHarness::settle();
    }

    // Each member covers one case: 1 has amounts below one, 2 is blocked with points and a
    // balance, 3 lacks the OPENID key, 4 has it but empty, and A1 is the target of the scan test.
    QList<JsonMap> members = {member(u"1"_s, {{u"INTEGRAL"_s, 0.4}, {u"MONEY"_s, u"0.99"_s}}),
                              member(u"2"_s, {{u"STATUS"_s, 2}, {u"INTEGRAL"_s, 15.7}, {u"MONEY"_s, 20.5}}),
                              [] {
                                  JsonMap m = member(u"3"_s);
                                  m.remove(u"OPENID"_s);
                                  return m;
                              }(),
                              member(u"4"_s, {{u"OPENID"_s, u""_s}}), member(u"A1"_s)};
    std::unique_ptr<NavHarness> nav;
    PosPage* page = nullptr;
    int scans = 0;
    std::optional<QString> scanned;
    QList<QTimer*> gates;
};

TEST_F(PosPageTest, ScanFiltersByTheCodeAndKeepsTheField)
{
    open();
    // The text is typed but not submitted, so it sends no request and the scan's own request is
    // the second.
    QTest::keyClicks(searchBar()->field(), u"old"_s);
    QTest::mouseClick(searchBar()->scanButton(), Qt::LeftButton);
    NavHarness::settle();
    QTest::mouseClick(searchBar()->scanButton(), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(scans, 1) << "a second scan while the dialog is open";
    releaseScan(u"A1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listRequests().size() == 2; }, kBound));
    EXPECT_EQ(listRequests().last().param(u"Name"_s), u"A1"_s);
    EXPECT_EQ(listRequests().last().param(u"PN"_s), u"1"_s);
    EXPECT_EQ(searchBar()->text(), u"old"_s);
}

TEST_F(PosPageTest, ReappearingDuringAScanReloadsOnceAfterward)
{
    open();
    QTest::mouseClick(searchBar()->scanButton(), Qt::LeftButton);
    NavHarness::settle();
    // Two reappearances during one scan must collapse into a single reload after it closes.
    page->viewWillAppear();
    page->viewWillAppear();
    NavHarness::settle();
    EXPECT_EQ(listRequests().size(), 1) << "reloaded while the scan was open";
    releaseScan(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listRequests().size() == 2; }, kBound));
    // Gives a surplus reload time to show up before the count is checked again.
    NavHarness::settle();
    EXPECT_EQ(listRequests().size(), 2);
    // Closing a later scan without a code and without a reappearance reloads nothing.
    QTest::mouseClick(searchBar()->scanButton(), Qt::LeftButton);
    NavHarness::settle();
    releaseScan(std::nullopt);
    EXPECT_EQ(listRequests().size(), 2);
}

TEST_F(PosPageTest, SubmittingAndClearingSearch)
{
    open();
    QTest::keyClicks(searchBar()->field(), u"abc"_s);
    // Nothing was submitted yet, so clearing the field has no filter to undo; after the submit
    // further down, the same action reloads with an empty Name.
    searchBar()->field()->clear();
    NavHarness::settle();
    EXPECT_EQ(listRequests().size(), 1) << "typing sent a request";
    QTest::keyClicks(searchBar()->field(), u"abc"_s);
    QTest::keyClick(searchBar()->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listRequests().size() == 2; }, kBound));
    EXPECT_EQ(listRequests().last().param(u"Name"_s), u"abc"_s);
    searchBar()->field()->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listRequests().size() == 3; }, kBound));
    EXPECT_EQ(listRequests().last().param(u"Name"_s), u""_s);
}

TEST_F(PosPageTest, BadgesOfSourceAndTags)
{
    LanguageScope english(S::Kind::En);
    LookScope modern(UiStyle::modern);
    open();
    EXPECT_EQ(badges(u"1"_s), QStringList{u"WeChat member"_s}) << "0.4 points and 0.99 balance give no badge";
    // Points drop their fraction, 15.7 to 15, and the balance gets two decimals, 20.5 to 20.50.
    // The order of the badges is checked too.
    EXPECT_EQ(badges(u"2"_s), (QStringList{u"WeChat member"_s, u"Points 15"_s, u"Balance 20.50"_s, u"Blocked"_s}));
    EXPECT_EQ(badges(u"3"_s), QStringList{u"Manually added"_s});
    EXPECT_EQ(badges(u"4"_s), QStringList{u"WeChat member"_s}) << "an empty OPENID still came from WeChat";
    EXPECT_TRUE(row(u"2"_s)->accessibleName().endsWith(u", Blocked"_s)) << row(u"2"_s)->accessibleName().toStdString();
}

TEST_F(PosPageTest, RowTextsByWidthAndStyle)
{
    // Only the wide modern layout shows the masked code, the phone and the amounts. Either a 500
    // pixel width or the classic style falls back to the plain code, no phone label and badges
    // without numbers.
    const struct
    {
        const char* name;
        UiStyle style;
        QSize size;
        QStringList card;
        QStringList phone;
        QStringList badges;
    } cases[] = {
        {"expanded modern",
         UiStyle::modern,
         {1000, 760},
         {u"C**2"_s},
         {u"138****2"_s},
         {u"WeChat member"_s, u"Points 15"_s, u"Balance 20.50"_s, u"Blocked"_s}},
        {"compact modern",
         UiStyle::modern,
         {500, 760},
         {u"C2"_s},
         {},
         {u"WeChat member"_s, u"Points"_s, u"Balance"_s, u"Blocked"_s}},
        {"expanded classic",
         UiStyle::classic,
         {1000, 760},
         {u"C2"_s},
         {},
         {u"WeChat member"_s, u"Points"_s, u"Balance"_s, u"Blocked"_s}},
    };
    LanguageScope english(S::Kind::En);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookScope look(c.style);
        server.clearRequests();
        open(c.size);
        EXPECT_EQ(rowLabels(u"2"_s, u"PosPage.card"_s), c.card);
        EXPECT_EQ(rowLabels(u"2"_s, u"PosPage.phone"_s), c.phone);
        EXPECT_EQ(badges(u"2"_s), c.badges);
        // Closes the window while this case's look is still in force, before the next case sets
        // its own.
        nav.reset();
    }
}

TEST_F(PosPageTest, TappingTheOpenMemberReloadsNothing)
{
    open();
    QTest::mouseClick(row(u"2"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(PosRequests::kVipReloadCode).size() == 1; }, kBound));
    auto* layout = page->findChild<ListDetailLayout*>(u"PosPage.layout"_s);
    // Kept from before the second tap, so that an equal handle afterwards shows the pane was not
    // replaced.
    auto pane = layout->paneHandle();
    ASSERT_TRUE(pane);
    QTest::mouseClick(row(u"2"_s), Qt::LeftButton);
    NavHarness::settle();
    EXPECT_EQ(server.requestsFor(PosRequests::kVipReloadCode).size(), 1);
    EXPECT_EQ(layout->paneHandle(), pane);
    EXPECT_FALSE(WindowsUpdateSafety::canInstall()) << "a member is being served";
    QTest::mouseClick(row(u"3"_s), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(PosRequests::kVipReloadCode).size() == 2; }, kBound));
    EXPECT_EQ(server.requestsFor(PosRequests::kVipReloadCode).last().param(u"ID"_s), u"3"_s);
}

TEST_F(PosPageTest, UpdaterWaitsWhileTheMemberListIsOpen)
{
    nav = std::make_unique<NavHarness>(QSize(1000, 760));
    auto* cashier = new PosPage;
    // The page is the root here and no member is tapped, so the open list alone has to hold back
    // the update.
    AppNavigator::setRoot(cashier);
    NavHarness::settle();
    EXPECT_FALSE(WindowsUpdateSafety::canInstall());
}

TEST_F(PosPageTest, TheWalkInRowOpensTheMemberCartWithoutAMember)
{
    open();
    // The walk-in entry may appear as a row or as a card, so both names are tried.
    QWidget* guest = page->findChild<QWidget*>(u"pos-guest-row"_s);
    if (!guest)
        guest = page->findChild<QWidget*>(u"pos-guest-card"_s);
    ASSERT_NE(guest, nullptr);
    QTest::mouseClick(guest, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav->navigator->findChild<VipGoodsSalePage*>() != nullptr; }, kBound));
    auto* cart = nav->navigator->findChild<VipGoodsSalePage*>();
    NavHarness::settle();
    auto* name = cart->findChild<QLabel*>(u"vipGoodsSaleDesktopMemberName"_s);
    ASSERT_NE(name, nullptr) << "the cart covers the window and shows its panel";
    EXPECT_EQ(name->text(), u"散客"_s);
    EXPECT_EQ(cart->findChild<QLabel*>(u"vipGoodsSaleDesktopMemberBalance"_s), nullptr) << "a walk-in has no balance";
}

TEST_F(PosPageTest, Shots)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS is set";
    const struct
    {
        S::Kind kind;
        const char* tag;
    } langs[] = {{S::Kind::Zh, "zh"}, {S::Kind::ZhHant, "zht"}, {S::Kind::En, "en"}};
    // Two styles by three languages, each with one list picture and two member page pictures, make
    // 18 in all.
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        LookScope look(style);
        for (const auto& l : langs) {
            LanguageScope lang(l.kind);
            server.clearRequests();
            open(QSize(1280, 800));
            QTest::mouseClick(row(u"2"_s), Qt::LeftButton);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return server.requestsFor(PosRequests::kVipReloadCode).size() == 1; }, kBound));
            // The wait above ends when the request is counted; this lets the reply be drawn before
            // the grab.
            NavHarness::settle();
            // Hides the LookScope of the same name, which still holds the style until this pass of
            // the outer loop ends.
            const QString look = style == UiStyle::classic ? u"classic"_s : u"modern"_s;
            EXPECT_TRUE(saveShot(nav->window->grab(), u"pos_page_%1_%2"_s.arg(QString::fromLatin1(l.tag), look)));
            nav.reset();
            for (int width : {700, 1000}) {
                // Without this the reload counted for the previous window would satisfy the wait
                // below at once.
                server.clearRequests();
                nav = std::make_unique<NavHarness>(QSize(width, 760));
                nav->setRoot(u"RootPage"_s);
                // members[1] is member 2, the one with points, a balance and the blocked status.
                AppNavigator::push(new PosVipPage(VipInfoModel(members[1])));
                NavHarness::settle();
                ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsFor(PosRequests::kVipReloadCode).size() == 1; },
                                            kBound));
                NavHarness::settle();
                EXPECT_TRUE(saveShot(nav->window->grab(),
                                     u"pos_vip_page_%1_%2_%3"_s.arg(QString::fromLatin1(l.tag), look).arg(width)));
                nav.reset();
            }
        }
    }
}

} // namespace
