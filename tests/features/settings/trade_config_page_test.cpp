// The business settings hub against the loopback server: which entries a session sees, the icons
// they draw, the permission gate in front of each, and the pane beside the list.

#include "core/l10n/l10n.h"
#include "core/session/purview.h"
#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/adaptive/window_class.h"
#include "features/settings/trade_config_page.h"
#include "features/settings/widgets/settings_a_widgets.h"
#include "settings_fixture.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fixture that drives the real hub in a window. Purview is a process-wide singleton, so it is
// reset before and after each test, and its notices are collected here instead of being shown. A
// test signs in first, loads permissions if its gate needs them, then opens the hub, clicks rows
// and reads the pane back through panePage().
class TradeConfigPageTest : public SettingsPageTest
{
protected:
    void SetUp() override
    {
        SettingsPageTest::SetUp();
        Purview::instance().reset();
        Purview::instance().setNoticeHandler([this](Purview::NoticeKind, const QString& text) { notices << text; });
    }
    void TearDown() override
    {
        // The handler captures this fixture while Purview outlives it, so it has to be taken out
        // before the fixture is destroyed.
        Purview::instance().setNoticeHandler({});
        Purview::instance().reset();
        SettingsPageTest::TearDown();
    }
    // A null tradeType leaves the TradeType key out of the login altogether, which is a different
    // case from an empty value. The login counts as an ordinary user unless admin is passed.
    static void signIn(const QString& tradeType, bool admin = false)
    {
        JsonMap m;
        m.insert(u"UserID"_s, u"u-7"_s);
        m.insert(u"CompanyName"_s, u"泰萨罗示范店"_s);
        m.insert(u"ShopID"_s, u"900101"_s);
        if (!tradeType.isNull())
            m.insert(u"TradeType"_s, tradeType);
        m.insert(u"IsAdmin"_s, admin);
        Session::instance().beginLogin(LoginModel(m), u"sid"_s);
    }
    // Registers the cashier fixture as the server's answer before starting the load, then waits
    // for the load to end, so a click right after this call meets loaded permissions.
    void loadPermissions()
    {
        server.onFixture(Purview::kLoadCode, fixture(u"shell/permissions_cashier.json"_s));
        awaitTask(Purview::instance().load());
    }
    TradeConfigPage* openHub() { return push(new TradeConfigPage); }
    // Ids in the order of sections(), not of the screen. An entry the hub left out has no row and
    // is skipped, so the size tells how many entries this session sees.
    static QStringList rowIds(TradeConfigPage* hub)
    {
        QStringList out;
        for (const QList<NavEntry>& section : TradeConfigPage::sections())
            for (const NavEntry& e : section)
                if (hub->row(e.id))
                    out << e.id;
        return out;
    }
    // One child count per card, in the order of the object tree. Tests compare it with an ordered
    // list, so swapped cards fail as well as missing rows.
    static QList<int> cardSizes(TradeConfigPage* hub)
    {
        QList<int> out;
        for (SectionCard* card : hub->findChildren<SectionCard*>())
            out << card->childCount();
        return out;
    }
    // The page open in the pane beside the hub, by its route name; empty when none.
    QString panePage() const
    {
        // The hub and the root page are in the same window and must be passed over. Visibility is
        // asked relative to the window, so a page hidden inside it does not count as open.
        for (AppPage* page : nav->window->findChildren<AppPage*>())
            if (page->routeName() != u"TradeConfigPage" && page->routeName() != u"RootPage"
                && page->isVisibleTo(nav->window.get()))
                return page->routeName();
        return {};
    }

    // Permission notices in the order they came. Tests compare the whole list, so a notice given
    // twice fails too.
    QStringList notices;
};

TEST_F(TradeConfigPageTest, CountCardRulesShowOnlyForServiceShops)
{
    // Trade type 1 adds one row to the middle card: 3 + 4 + 3 makes 10 rows, against 3 + 3 + 3, or
    // 9, in the other cases. In the signed-out case the trade type serves only the trace text,
    // since signIn() is not called.
    const struct
    {
        QString tradeType; // null: the key is absent
        bool signedIn;
        QList<int> cards;
    } cases[] = {
        {u"1"_s, true, {3, 4, 3}},
        {u"2"_s, true, {3, 3, 3}},
        {QString(), true, {3, 3, 3}},
        {u"1"_s, false, {3, 3, 3}}, // nobody signed in reads an empty login
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tradeType.toStdString() + (c.signedIn ? " signed in" : " signed out"));
        if (c.signedIn)
            signIn(c.tradeType);
        else
            Session::instance().clear();
        TradeConfigPage* hub = openHub();
        EXPECT_EQ(cardSizes(hub), c.cards);
        // The middle card's size stands for the extra row: 4 means recharge-count must exist, 3
        // means row() must give null for it.
        EXPECT_EQ(hub->row(u"recharge-count"_s) != nullptr, c.cards.at(1) == 4);
        EXPECT_EQ(rowIds(hub).size(), c.cards.at(1) == 4 ? 10 : 9);
        // Thin lines between the rows of a card, none under its last.
        for (SectionCard* card : hub->findChildren<SectionCard*>()) {
            // With three rows, indexes 0 and 1 must have a divider and index 2 none. This takes
            // the object tree to hold the rows in the order they are drawn.
            const QList<SaCell*> rows = card->findChildren<SaCell*>();
            for (qsizetype i = 0; i < rows.size(); ++i)
                EXPECT_EQ(rows[i]->hasDivider(), i + 1 < rows.size()) << rows[i]->objectName().toStdString();
        }
        // The hub is popped before the next case changes the login, so hubs do not pile up in the
        // window.
        AppNavigator::pop(hub);
        NavHarness::settle();
    }
}

TEST_F(TradeConfigPageTest, RowsCarryTheirIdAndTheSimplifiedChineseIcon)
{
    signIn(u"1"_s);
    for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        LanguageScope language(kind);
        TradeConfigPage* hub = openHub();
        // Trade type 1 shows all ten entries, so each lookup in the loop below can expect a row.
        ASSERT_EQ(rowIds(hub).size(), 10);
        for (const QList<NavEntry>& section : TradeConfigPage::sections()) {
            for (const NavEntry& e : section) {
                SaCell* row = hub->findChild<SaCell*>(u"trade-config-"_s + e.id);
                ASSERT_NE(row, nullptr) << e.id.toStdString();
                // The icon's object name is built from the entry's id alone, with no language
                // passed in. The same name is therefore looked for in all three rounds, while the
                // title must change with the language.
                EXPECT_NE(row->findChild<QWidget*>(u"trade-config-icon-yy"_s + TradeConfigPage::iconKey(e.id)),
                          nullptr);
                EXPECT_EQ(row->findChild<QLabel*>(u"trade-config-title"_s)->text(), e.title(L10n::current()));
            }
        }
        // The loop above takes its expected icon name from iconKey() itself, so it would not
        // notice if that name changed. The literal here pins it: an English title beside an icon
        // still named in simplified Chinese.
        if (kind == S::Kind::En) {
            SaCell* payment = hub->row(u"payment"_s);
            EXPECT_EQ(payment->findChild<QLabel*>(u"trade-config-title"_s)->text(), u"Payment method"_s);
            EXPECT_NE(payment->findChild<QWidget*>(u"trade-config-icon-yy支付方式"_s), nullptr);
        }
        AppNavigator::pop(hub);
        NavHarness::settle();
    }
}

TEST_F(TradeConfigPageTest, PrintWaitsForThePermissionsAndNeedsNoCode)
{
    signIn(u"2"_s);
    // SetUp() reset Purview and nothing has loaded it since, so this click comes before the
    // permissions are known.
    TradeConfigPage* hub = openHub();
    click(hub->row(u"print"_s));
    EXPECT_EQ(notices, QStringList{u"权限尚未加载完成..."_s});
    EXPECT_EQ(panePage(), QString());
    // A refused click must not mark the entry either, or the list would point to a page that is
    // not open.
    EXPECT_FALSE(hub->layout()->selectedItem().isValid());

    // Cleared so that the empty check below speaks of the second click only.
    notices.clear();
    loadPermissions(); // holds no settings code at all
    click(hub->row(u"print"_s));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(panePage(), u"PrintSetPage"_s);
    EXPECT_TRUE(hub->row(u"print"_s)->isSelected());
}

TEST_F(TradeConfigPageTest, AnEntryWithoutItsCodeIsRefused)
{
    signIn(u"2"_s);
    loadPermissions();
    TradeConfigPage* hub = openHub();
    // The same permissions let print through in the test above. Payment needs a code they lack,
    // and the notice is the one for a missing right, not the one for permissions still loading.
    click(hub->row(u"payment"_s));
    EXPECT_EQ(notices, QStringList{u"您无权进行此操作."_s});
    EXPECT_EQ(panePage(), QString());
    EXPECT_FALSE(hub->row(u"payment"_s)->isSelected());
}

TEST_F(TradeConfigPageTest, TheSameEntryKeepsItsPageAnotherReplacesIt)
{
    // As an administrator the test needs no loadPermissions(): the rows open although Purview was
    // only reset.
    signIn(u"2"_s, true);
    TradeConfigPage* hub = openHub();
    click(hub->row(u"print"_s));
    ASSERT_EQ(panePage(), u"PrintSetPage"_s);
    // A QPointer turns null when its page is destroyed. That is how the test tells a kept page
    // from a rebuilt one with the same route name.
    const QPointer<AppPage> first = nav->window->findChild<AppPage*>(u"PrintSetPage"_s);
    ASSERT_TRUE(first);

    click(hub->row(u"print"_s));
    EXPECT_TRUE(first) << "tapping the open entry rebuilt its page";
    EXPECT_EQ(panePage(), u"PrintSetPage"_s);

    click(hub->row(u"system-reset"_s));
    // The old page may be deleted only after the event loop has run, so its end is waited for.
    // Asking panePage() earlier could still find the old page.
    EXPECT_TRUE(waitFor([&] { return !first; })) << "the replaced page stayed";
    EXPECT_EQ(panePage(), u"ClearDataPage"_s);
    EXPECT_TRUE(hub->row(u"system-reset"_s)->isSelected());
    EXPECT_FALSE(hub->row(u"print"_s)->isSelected());
    EXPECT_TRUE(notices.isEmpty());

    // Closing the pane leaves no row marked.
    AppNavigator::pop(nav->window->findChild<AppPage*>(u"ClearDataPage"_s));
    EXPECT_TRUE(waitFor([&] { return panePage().isEmpty(); }));
    // Waited for on its own, as the row's mark may go a little later than the page.
    EXPECT_TRUE(waitFor([&] { return !hub->row(u"system-reset"_s)->isSelected(); }));
    // Tapping it again opens it again, marked.
    click(hub->row(u"system-reset"_s));
    EXPECT_TRUE(waitFor([&] { return panePage() == u"ClearDataPage"; }));
    EXPECT_TRUE(hub->row(u"system-reset"_s)->isSelected());
}

// Every title shows whole in the narrow list beside an open pane, in every language.
TEST_F(TradeConfigPageTest, LongTitlesShowWholeBesideThePane)
{
    // Trade type 1 brings in the extra row's title, and the administrator flag lets the print row
    // open without loading permissions.
    signIn(u"1"_s, true);
    // The wide window gives the narrow list beside a pane, the other gives the list alone. The 600
    // below only tells these two sizes apart.
    for (const QSize size : {QSize(1280, 760), QSize(420, 760)}) {
        for (S::Kind kind : {S::Kind::En, S::Kind::ZhHant}) {
            SCOPED_TRACE(size.width());
            // The language is set before the window and the hub are built, so the titles are
            // created in it.
            LanguageScope language(kind);
            openWindow(size);
            TradeConfigPage* hub = openHub();
            if (size.width() > 600) {
                click(hub->row(u"print"_s));
                ASSERT_TRUE(waitFor([&] { return panePage() == u"PrintSetPage"; }));
            }
            NavHarness::settle();
            for (QLabel* title : hub->findChildren<QLabel*>(u"trade-config-title"_s)) {
                SCOPED_TRACE(title->text().toStdString());
                const QFontMetrics metrics(title->font());
                // Measures the text wrapped at the label's real width, with 10000 as a height no
                // title reaches. A title that needs two lines in a label one line high fails the
                // check below.
                const QRect needed =
                    metrics.boundingRect(QRect(0, 0, title->width(), 10000), Qt::TextWordWrap, title->text());
                EXPECT_LE(needed.height(), title->contentsRect().height());
                // Word wrap does not break inside a word, so a word wider than the label would be
                // cut although the height fits. A Chinese title without spaces counts here as one
                // word and has to fit on a single line.
                for (const QString& word : title->text().split(u' '))
                    EXPECT_LE(metrics.horizontalAdvance(word), title->contentsRect().width());
            }
        }
    }
}

// The modern list pads its cards once, by the body's side padding; the classic one runs them edge
// to edge.
TEST_F(TradeConfigPageTest, TheCardsStandOncePaddedFromTheListsEdge)
{
    signIn(u"1"_s);
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(int(style));
        // The look has to be in force before the window and the hub are built.
        LookScope look(style);
        openWindow(QSize(1280, 760));
        TradeConfigPage* hub = openHub();
        auto* list = hub->findChild<QScrollArea*>(u"trade-config-list"_s);
        ASSERT_NE(list, nullptr);
        // The modern padding depends on the window class, so it is read from the hub rather than
        // written as a number.
        const int expected = style == UiStyle::modern ? WindowClass::of(hub).sidePadding() : 0;
        for (SectionCard* card : hub->findChildren<SectionCard*>()) {
            // Takes the card's own margin off and maps what is left to the viewport, so padding
            // from the body and from the card are counted together. If the side padding were 16
            // and both added it, x would be 32 and the check would fail.
            const QRect painted = card->rect().marginsRemoved(card->effectiveMargin());
            EXPECT_EQ(card->mapTo(list->viewport(), painted.topLeft()).x(), expected);
        }
        AppNavigator::pop(hub);
        NavHarness::settle();
    }
}

// An administrator passes every gate: each row opens its own area beside the list.
TEST_F(TradeConfigPageTest, AnAdministratorOpensEveryAreaBesideTheList)
{
    // Each id with the route it must open. Neighbouring entries have different routes, so the wait
    // in the loop cannot be met by the page left from the entry before.
    const std::pair<const char*, const char*> areas[] = {
        {"points", "IntegralTypePage"},
        {"payment", "PayTypePage"},
        {"discount", "DiscountTypePage"},
        {"shop-profile", "ShopInfoPage"},
        {"employee", "EmployeePage"},
        {"user-management", "UserInfoPage"},
        {"recharge-count", "AddCalcCountSetPage"},
        {"config", "ConfigSetPage"},
        {"system-reset", "ClearDataPage"},
        {"print", "PrintSetPage"},
    };
    // Trade type 1 is needed here: without it there is no recharge-count row to click.
    signIn(u"1"_s, true);
    TradeConfigPage* hub = openHub();
    for (const auto& [id, route] : areas) {
        SCOPED_TRACE(id);
        click(hub->row(QString::fromLatin1(id)));
        EXPECT_TRUE(waitFor([&] { return panePage() == QLatin1StringView(route); })) << panePage().toStdString();
        EXPECT_TRUE(hub->row(QString::fromLatin1(id))->isSelected());
        // A hud that the opened page may have put up is taken down before the next row is clicked.
        Hud::dismiss();
    }
    // Checked once after the loop, so it covers all ten clicks.
    EXPECT_TRUE(notices.isEmpty());
}

// Tab goes round the rows without stopping on the list that holds them, and the row reached
// last scrolls into view on a short window.
TEST_F(TradeConfigPageTest, TabGoesFromRowToRow)
{
    openWindow(QSize(420, 300));
    signIn(u"1"_s);
    TradeConfigPage* hub = openHub();
    nav->window->activateWindow();
    // QApplication::focusWidget() gives null while no window of the application is active, and the
    // loop below depends on it.
    QApplication::setActiveWindow(nav->window.get());
    hub->row(u"points"_s)->setFocus(Qt::TabFocusReason);
    QStringList rows;
    // Thirty presses are enough for the ten rows and leave room for other stops and for going
    // round again. A row met twice is listed once, so the list keeps the order of first visits.
    for (int i = 0; i < 30; ++i) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(w), nullptr) << "a stop without a visible focus";
        if (auto* row = qobject_cast<SaCell*>(w))
            if (!rows.contains(row->objectName()))
                rows << row->objectName();
        // The key goes to the widget that has the focus, and the next round reads where the focus
        // went.
        QTest::keyClick(w, Qt::Key_Tab);
    }
    EXPECT_EQ(rows.size(), 10);
    EXPECT_EQ(rows.first(), u"trade-config-points"_s);
    EXPECT_EQ(rows.last(), u"trade-config-print"_s);
    // Walk to the last row and find it in view.
    hub->row(u"system-reset"_s)->setFocus(Qt::TabFocusReason);
    // The last row is reached by a real Tab from the row before it, because a QScrollArea brings a
    // child into view when Tab moves to it, not on a plain setFocus().
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), hub->row(u"print"_s));
    auto* list = hub->findChild<QScrollArea*>(u"trade-config-list"_s);
    // The row's rectangle in viewport coordinates. contains() wants all of it inside, so a row cut
    // at the lower edge fails.
    const QRect shown(hub->row(u"print"_s)->mapTo(list->viewport(), QPoint(0, 0)), hub->row(u"print"_s)->size());
    EXPECT_TRUE(list->viewport()->rect().contains(shown)) << shown.y();
}

} // namespace
