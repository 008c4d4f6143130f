/*
 * Opens the shop picker as a dialog over the login page, with a test server answering its shop
 * requests, and drives it by clicks, keys and direct calls. A test builds a sign-in answer, opens
 * the picker, acts on it, then closes it and reads the dialog's result: true, false or none. The
 * picker writes the chosen shop into the login model it was given, so tests read the choice from
 * that model and the remembered one from the stored preferences. Each opened picker has to be
 * closed and awaited before the next opens, because the fixture holds one pending result. The
 * keyboard tests add an active window, since they follow the real focus widget.
 */
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/ui/nav/route_view.h"
#include "features/auth/auth_requests.h"
#include "features/auth/shop_picker_view.h"
#include "login_test_support.h"

#include "core/ui/theme/app_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Builds the sign-in answer a picker starts from. An absent shop or user leaves its key out of the
// map altogether instead of adding an empty value, which is what the cases without a user or a
// shop rely on.
LoginModel loginModel(std::optional<QString> shopId, bool withUser = true)
{
    JsonMap m;
    m.insert(QStringLiteral("CompanyID"), QStringLiteral("C-9"));
    if (withUser)
        m.insert(QStringLiteral("UserID"), QStringLiteral("U-7"));
    if (shopId)
        m.insert(QStringLiteral("ShopID"), *shopId);
    return LoginModel(m);
}

// Serves two pages of shops and tracks one open picker at a time. The order for a test is open,
// act, then closedWith, which uses up the pending result.
class ShopPickerTest : public LoginScreenTest
{
protected:
    void SetUp() override
    {
        LoginScreenTest::SetUp();
        // The first page and the later pages are asked for under different interface codes, so
        // each needs its own answer. Both are in place before a picker can send a request.
        server.onFixture(AuthRequests::kShopsFirstPageCode, fixture(QStringLiteral("login/shops_page1.json")));
        server.onFixture(AuthRequests::kShopsLaterPageCode, fixture(QStringLiteral("login/shops_page2.json")));
        openWindow();
        nav->setRoot(QStringLiteral("LoginPage"));
    }
    // Opens the picker and waits for both pages: its view, not full after page 1, asks for page 2 itself.
    ShopPickerView* open(const LoginModel& model, bool remember)
    {
        // The task ends only when the dialog closes, so it is stored rather than awaited here;
        // awaiting it at this point would block before the test could touch the picker.
        result =
            std::make_unique<QCoro::Task<std::optional<bool>>>(ShopPickerView::show(nav->navigator, model, remember));
        // The view is tested first because loadedToTheEnd dereferences it. A timeout is recorded
        // without ending the test, so callers check the returned pointer before they use it.
        EXPECT_TRUE(waitFor([this] { return view() && loadedToTheEnd(); }));
        return view();
    }
    // Needs an open picker. True once no further page is to be expected, which makes row counts
    // and request counts stable enough to compare.
    bool loadedToTheEnd() const
    {
        // Being loaded and idle is not enough: between page 1 and page 2 the list can be both. The
        // last page must have arrived, or the list must have come back empty.
        return view()->list()->loaded() && !view()->list()->loading()
            && (view()->list()->isLastPage() || view()->list()->items.isEmpty());
    }
    // Looks the view up afresh on each call, so it turns null once the dialog is gone; closedWith
    // waits for exactly that.
    ShopPickerView* view() const { return find<ShopPickerView>(QStringLiteral("ShopPickerView")); }
    std::optional<bool> closedWith()
    {
        // The view must be gone before the result is read. The task is moved out of the fixture,
        // so this works once for each open.
        EXPECT_TRUE(waitFor([this] { return view() == nullptr; }));
        return awaitTask(std::move(*result));
    }
    // The pending dialog result, set by open and emptied by closedWith.
    std::unique_ptr<QCoro::Task<std::optional<bool>>> result;
};

TEST_F(ShopPickerTest, PreselectsTheStoredShopOverTheAnswersOne)
{
    // One start situation and the choice it must lead to: the shop in the sign-in answer, the shop
    // in the preferences and whether the picker is to remember.
    struct Case
    {
        const char* name;
        std::optional<QString> answerShop;
        std::optional<QString> storedShop;
        bool remember;
        QString expectedId;
        QString expectedName;
    };
    // With S-A answered and S-B stored, S-B wins, but only when remembering. A stored S-Z is on
    // neither page, so the choice stays S-A. With neither given, nothing is chosen.
    const Case cases[] = {
        {"answer's shop, nothing stored", QStringLiteral("S-A"), std::nullopt, true, QStringLiteral("S-A"),
         QStringLiteral("东门店")},
        {"stored shop that is listed wins", QStringLiteral("S-A"), QStringLiteral("S-B"), true, QStringLiteral("S-B"),
         QStringLiteral("西门店")},
        {"stored shop not listed", QStringLiteral("S-A"), QStringLiteral("S-Z"), true, QStringLiteral("S-A"),
         QStringLiteral("东门店")},
        {"stored shop only counts when remembering", QStringLiteral("S-A"), QStringLiteral("S-B"), false,
         QStringLiteral("S-A"), QStringLiteral("东门店")},
        {"neither", std::nullopt, std::nullopt, true, QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for every case, also when there is nothing to store: an empty optional removes
        // the value the previous case left behind.
        awaitTask(Prefs::setString(PrefKeys::shopId, c.storedShop));
        const LoginModel model = loginModel(c.answerShop);
        ShopPickerView* picker = open(model, c.remember);
        ASSERT_NE(picker, nullptr);
        // The choice is made during loading, without a click, and shows in the test's own model
        // because the picker writes to the data behind it.
        EXPECT_EQ(model.ShopID(), c.expectedId);
        EXPECT_EQ(model.ShopName(), c.expectedName);
        // This is the row widget, named by the shop's id. Without an expected shop the name ends
        // after the dot, and no row may carry it.
        auto* radio = picker->findChild<QWidget*>(QStringLiteral("ShopPickerView.row.") + c.expectedId);
        // Compares two truths: a row is found exactly when a shop is expected.
        EXPECT_EQ(radio != nullptr, !c.expectedId.isEmpty());
        // Popping with false gives the dialog that result, which differs from a dismissal that
        // gives none.
        AppNavigator::pop(picker, false);
        EXPECT_EQ(closedWith(), std::optional<bool>(false));
    }
}

TEST_F(ShopPickerTest, SendsThePageParametersInOrder)
{
    // The names are the keys page 1 must carry. The two cases differ only in the user's key.
    struct Case
    {
        const char* name;
        bool withUser;
        QStringList names;
    };
    const Case cases[] = {
        {"with a user", true, {"Companyid", "isinvalid", "PN", "Filterstr", "userid", "ClientType"}},
        {"without a user", false, {"Companyid", "isinvalid", "PN", "Filterstr", "ClientType"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case sent, so that the count of one below belongs to this
        // opening alone.
        server.clearRequests();
        ShopPickerView* picker = open(loginModel(std::nullopt, c.withUser), false);
        ASSERT_NE(picker, nullptr);
        const auto requests = server.requestsFor(AuthRequests::kShopsFirstPageCode);
        // Checked with an assertion that stops the test, since first() on an empty list is not
        // allowed.
        ASSERT_EQ(requests.size(), 1);
        // The order is the requests unit's; the signed post carries each key.
        for (const QString& name : c.names)
            EXPECT_TRUE(requests.first().hasParam(name)) << name.toStdString();
        // Without a user the key must be missing, not sent with an empty value.
        EXPECT_EQ(requests.first().hasParam(QStringLiteral("userid")), c.withUser);
        EXPECT_EQ(requests.first().param(QStringLiteral("Companyid")), QStringLiteral("C-9"));
        EXPECT_EQ(requests.first().param(QStringLiteral("isinvalid")), QStringLiteral("0"));
        EXPECT_EQ(requests.first().param(QStringLiteral("PN")), QStringLiteral("1"));
        EXPECT_EQ(requests.first().param(QStringLiteral("Filterstr")), QString());
        EXPECT_EQ(requests.first().param(QStringLiteral("ClientType")), QStringLiteral("1"));
        EXPECT_TRUE(requests.first().signatureValid);

        // The second page comes from the other interface with the next page number.
        const auto later = server.requestsFor(AuthRequests::kShopsLaterPageCode);
        // Opening alone brings this request: the test neither scrolls nor asks for the page.
        ASSERT_EQ(later.size(), 1);
        EXPECT_EQ(later.first().param(QStringLiteral("PN")), QStringLiteral("2"));
        // Page 2 has to be asked for on behalf of the same user as page 1.
        EXPECT_EQ(later.first().param(QStringLiteral("userid")), requests.first().param(QStringLiteral("userid")));
        // Both pages together hold four shops, so the second page was appended and did not replace
        // the first.
        EXPECT_EQ(picker->list()->items.size(), 4);
        EXPECT_TRUE(picker->list()->isLastPage());
        AppNavigator::pop(picker, false);
        // The result does not matter here, but the task must be finished before the next case
        // stores a new one.
        closedWith();
    }
}

TEST_F(ShopPickerTest, ConfirmStoresTheChoiceOnlyWhenRemembering)
{
    // Both runs make the same choice and confirm it; only the stored preference may differ
    // afterwards.
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember ? "remembering" : "switching shops");
        // Starts each run with nothing stored. Otherwise the shop saved by the remembering run
        // would still be there when the second run expects none.
        awaitTask(Prefs::setString(PrefKeys::shopId, std::nullopt));
        const LoginModel model = loginModel(QStringLiteral("S-A"));
        ShopPickerView* picker = open(model, remember);
        ASSERT_NE(picker, nullptr);
        // The row's radio picks it.
        auto* row = picker->findChild<QWidget*>(QStringLiteral("ShopPickerView.row.S-C"));
        ASSERT_NE(row, nullptr);
        // Clicks the radio button inside the row, since the row itself is a plain widget here.
        row->findChild<QAbstractButton*>(QStringLiteral("shopRadio"))->click();
        // Lets the work queued by the click run before the model is read.
        FrameScheduler::settle();
        // The click alone changes the model, from S-A to S-C. Confirming is what closes the dialog
        // and, when remembering, stores the id.
        EXPECT_EQ(model.ShopID(), QStringLiteral("S-C"));
        EXPECT_EQ(model.ShopName(), QStringLiteral("Riverside flagship store with a rather long name"));
        click(QStringLiteral("ShopPickerView.confirm"));
        EXPECT_EQ(closedWith(), std::optional<bool>(true));
        // S-C is stored in the remembering run. In the other run the preference stays as empty as
        // it was made at the start.
        EXPECT_EQ(Prefs::getString(PrefKeys::shopId),
                  remember ? std::optional<QString>(QStringLiteral("S-C")) : std::nullopt);
    }
}

TEST_F(ShopPickerTest, ReloadSelectsTheStoredShopAgain)
{
    // The stored S-B takes precedence over the S-A in the answer, so S-B is the choice both after
    // opening and after a reload.
    awaitTask(Prefs::setString(PrefKeys::shopId, QStringLiteral("S-B")));
    const LoginModel model = loginModel(QStringLiteral("S-A"));
    ShopPickerView* picker = open(model, true);
    ASSERT_NE(picker, nullptr);
    // Index 2 is S-C, the third shop. The choice is made through the view's own method and is
    // never confirmed, so the preference keeps S-B.
    picker->select(picker->list()->items.at(2));
    EXPECT_EQ(model.ShopID(), QStringLiteral("S-C"));
    click(QStringLiteral("ShopPickerView.refresh"));
    // The opening sent one request for page 1 and the refresh sends the second. The count comes
    // first, because until the reload starts the list still looks loaded from the opening.
    ASSERT_TRUE(
        waitFor([&] { return server.requestsFor(AuthRequests::kShopsFirstPageCode).size() == 2 && loadedToTheEnd(); }));
    // The reload drops the unconfirmed S-C and applies the stored shop again.
    EXPECT_EQ(model.ShopID(), QStringLiteral("S-B"));
    EXPECT_EQ(server.requestsFor(AuthRequests::kShopsFirstPageCode).size(), 2);
    AppNavigator::pop(picker, false);
    closedWith();
}

// F5, Ctrl+R and Meta+R reload from page 1 wherever the focus is inside the picker.
TEST_F(ShopPickerTest, ReloadKeysWorkFromAnywhereInTheView)
{
    ShopPickerView* picker = open(loginModel(QStringLiteral("S-A")), true);
    ASSERT_NE(picker, nullptr);
    // Focus set on a widget takes effect only in an active window, so the test cannot go on before
    // the window has become active.
    nav->window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get(), 5000));
    struct Key
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{"F5", Qt::Key_F5, Qt::NoModifier},
                        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier},
                        {"Meta+R", Qt::Key_R, Qt::MetaModifier}};
    // Two places in different parts of the picker: its confirm button and the first row's radio
    // button.
    const QStringList focusIn = {QStringLiteral("ShopPickerView.confirm"), QStringLiteral("shopRadio")};
    for (const Key& k : keys) {
        for (const QString& target : focusIn) {
            SCOPED_TRACE(std::string(k.name) + " from " + target.toStdString());
            // Looked up again on each pass, so a row that the previous reload replaced is not
            // touched.
            auto* focus = picker->findChild<QWidget*>(target);
            ASSERT_NE(focus, nullptr);
            focus->setFocus(Qt::OtherFocusReason);
            // Requests pile up over the six passes, so each pass compares with the count taken
            // just before its key: a key must add exactly one request for page 1.
            const qsizetype before = server.requestsFor(AuthRequests::kShopsFirstPageCode).size();
            QTest::keyClick(focus, k.key, k.modifiers);
            EXPECT_TRUE(waitFor([&] {
                return server.requestsFor(AuthRequests::kShopsFirstPageCode).size() == before + 1 && loadedToTheEnd();
            })) << "the reload did not ask for page 1";
        }
    }
    AppNavigator::pop(picker, false);
    closedWith();
}

// The choice holds for this sign-in even when it cannot be remembered, and the user is told.
TEST_F(ShopPickerTest, AFailedSaveOfTheChoiceIsShown)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An ordinary file stands where the store's folder would have to be, so no file can be created
    // below that path.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A store whose folder is a file: every save fails.
    struct StoreBack
    {
        // Runs on early returns too, and before the temporary folder is removed, because it was
        // declared after it. Later tests then do not inherit the failing path.
        ~StoreBack()
        {
            Prefs::closeForTests();
            Prefs::setStorePathForTests(QString());
        }
    } storeBack;
    // The open store is closed before its path changes; init then opens it at the path that cannot
    // be written.
    Prefs::closeForTests();
    Prefs::setStorePathForTests(dir.filePath(QStringLiteral("blocker/prefs.json")));
    awaitTask(Prefs::init());

    const LoginModel model = loginModel(QStringLiteral("S-A"));
    ShopPickerView* picker = open(model, true);
    ASSERT_NE(picker, nullptr);
    click(QStringLiteral("ShopPickerView.confirm"));
    // A failed save does not hold up the sign-in: the dialog still closes as confirmed.
    EXPECT_EQ(closedWith(), std::optional<bool>(true));
    EXPECT_TRUE(hudSaid(QStringLiteral("门店未能保存，下次登录需重新选择")));
    EXPECT_EQ(model.ShopID(), QStringLiteral("S-A"));
}

TEST_F(ShopPickerTest, EmptyCompanyShowsNoDataAndConfirmAsksForAShop)
{
    // Replaces the answer registered in SetUp, so it has to come before the picker opens and
    // loads.
    server.onFixture(AuthRequests::kShopsFirstPageCode, fixture(QStringLiteral("login/shops_empty.json")));
    ShopPickerView* picker = open(loginModel(std::nullopt), true);
    ASSERT_NE(picker, nullptr);
    auto* empty = picker->findChild<QLabel*>(QStringLiteral("ShopPickerView.empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("暂无数据"));
    // With no shop chosen, confirming must only prompt: the dialog stays and nothing is stored.
    click(QStringLiteral("ShopPickerView.confirm"));
    EXPECT_TRUE(hudSaid(QStringLiteral("请选择门店")));
    EXPECT_NE(view(), nullptr) << "the dialog stays open";
    EXPECT_FALSE(Prefs::getString(PrefKeys::shopId).has_value());
    AppNavigator::pop(picker, false);
    closedWith();
}

TEST_F(ShopPickerTest, AFailedPageKeepsTheRowsAndShowsTheMessage)
{
    ShopPickerView* picker = open(loginModel(QStringLiteral("S-A")), true);
    ASSERT_NE(picker, nullptr);
    const qsizetype shown = picker->list()->items.size();
    // Fails only the next request for page 1. It is set after opening, so the first load has
    // already filled the list.
    server.once(AuthRequests::kShopsFirstPageCode, LoopbackReply::fail(QStringLiteral("门店查询失败")));
    // Called on the list directly and awaited, so the failure has been handled by the time the
    // checks run.
    awaitTask(picker->list()->loadData());
    EXPECT_TRUE(hudSaid(QStringLiteral("门店查询失败")));
    EXPECT_EQ(picker->list()->items.size(), shown);
    // Pins the count itself; comparing before with after would also hold for two empty lists.
    EXPECT_EQ(shown, 4);
    AppNavigator::pop(picker, false);
    closedWith();
}

// The picker from the keyboard alone: it holds the keys once open, the arrows walk the rows (the
// focused one ringed), Space picks, Enter confirms, from a row after picking that row.
class ShopPickerKeysTest : public ShopPickerTest
{
protected:
    // Key tests read the application's focus widget, which exists only while a window is active,
    // so SetUp stops if activation does not come through.
    void SetUp() override
    {
        ShopPickerTest::SetUp();
        nav->window->activateWindow();
        QApplication::setActiveWindow(nav->window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get(), 5000));
    }
    // Sends the key to whatever holds the focus at that moment, as a keyboard would. A missing
    // focus widget ends this helper but not the calling test. Settling lets the focus move before
    // the caller looks.
    static void press(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
        FrameScheduler::settle();
    }
    // The shop whose row holds the keyboard, or an empty text.
    QString focusedShop() const
    {
        QWidget* focus = QApplication::focusWidget();
        // The focus sits on a control inside the row, so the search climbs the parents to the
        // named row. From "ShopPickerView.row.S-B" it returns "S-B"; with no focus at all the loop
        // does not run.
        for (QWidget* w = focus; w; w = w->parentWidget())
            if (w->objectName().startsWith(u"ShopPickerView.row."))
                return w->objectName().mid(QStringLiteral("ShopPickerView.row.").size());
        return {};
    }
};

TEST_F(ShopPickerKeysTest, ArrowsSpaceAndEnterChooseAndConfirm)
{
    // A remembered shop would win over the S-A of the answer and shift the starting row.
    awaitTask(Prefs::remove(PrefKeys::shopId));
    ShopPickerView* picker = open(loginModel(QStringLiteral("S-A")), true);
    ASSERT_NE(picker, nullptr);
    // The focus may arrive only after the rows have loaded, so it is waited for; a key sent
    // earlier could go to the page beneath.
    ASSERT_TRUE(waitFor([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == picker || picker->isAncestorOf(focus));
    }));

    // The picker opens on the chosen shop.
    ASSERT_TRUE(waitFor([&] { return !focusedShop().isEmpty(); }));
    EXPECT_EQ(focusedShop(), QStringLiteral("S-A"));
    // From S-A two steps down pass S-B and reach S-C, and one step up returns to S-B.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(focusedShop(), QStringLiteral("S-C"));
    press(Qt::Key_Up);
    EXPECT_EQ(focusedShop(), QStringLiteral("S-B"));
    EXPECT_EQ(picker->loginModel().ShopID(), QStringLiteral("S-A")) << "moving chooses nothing";

    press(Qt::Key_Space);
    EXPECT_EQ(picker->loginModel().ShopID(), QStringLiteral("S-B"));
    EXPECT_EQ(focusedShop(), QStringLiteral("S-B")) << "the rows are built again; the keyboard stays on its row";

    press(Qt::Key_Down);
    // The choice is still S-B from the Space before, and the focus is on S-C. Enter picks the
    // focused row before it confirms, so S-C is what gets stored.
    press(Qt::Key_Return); // Enter on a row takes that row
    EXPECT_EQ(closedWith(), std::optional<bool>(true));
    EXPECT_EQ(Prefs::getString(PrefKeys::shopId), QStringLiteral("S-C"));
}

// Signing in with Enter and pressing Enter again takes the chosen shop: the picker opens on its row,
// not on the close button of its bar.
TEST_F(ShopPickerKeysTest, ItOpensOnTheChosenShopSoEnterTakesIt)
{
    ShopPickerView* picker = open(loginModel(QStringLiteral("S-B")), true);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitFor([&] { return !focusedShop().isEmpty(); })) << "the keyboard stays off the rows";
    EXPECT_EQ(focusedShop(), QStringLiteral("S-B"));
    press(Qt::Key_Return);
    EXPECT_EQ(closedWith(), std::optional<bool>(true));
    EXPECT_EQ(Prefs::getString(PrefKeys::shopId), QStringLiteral("S-B"));
}

TEST_F(ShopPickerKeysTest, EnterConfirmsTheChosenShopAndTheFocusedRowIsRinged)
{
    ShopPickerView* picker = open(loginModel(QStringLiteral("S-B")), true);
    ASSERT_NE(picker, nullptr);
    // Down from the view itself goes into the list at the chosen row.
    picker->setFocus();
    // The first Down only enters the list, on the chosen S-B. It neither starts at the first row
    // nor moves one past the chosen one.
    press(Qt::Key_Down);
    QWidget* radio = QApplication::focusWidget();
    ASSERT_EQ(focusedShop(), QStringLiteral("S-B"));
    // The margin box around the focused row is painted in the theme's focus colour.
    QWidget* box = radio->parentWidget()->parentWidget();
    const QColor ring = AppTheme::of(box).components.buttonFocusRing.color;
    // Reads the colour from a real rendering, so the ring must be painted and not merely set as a
    // state.
    const QImage shot = box->grab().toImage();
    const double dpr = shot.devicePixelRatio();
    // Pixels are addressed in device units while widths are logical. For a box 400 wide at a ratio
    // of 2, the sample is at x 400, y 6: the middle of the top edge, 3 logical pixels down.
    const QColor edge(shot.pixel(int(box->width() / 2 * dpr), int(3 * dpr)));
    // Up to 40 of difference per channel lets a blended edge pixel still count as the ring.
    EXPECT_NEAR(edge.red(), ring.red(), 40);
    EXPECT_NEAR(edge.green(), ring.green(), 40);
    EXPECT_NEAR(edge.blue(), ring.blue(), 40);

    // Enter on the view itself confirms what is chosen.
    picker->setFocus();
    // This is the keypad's Enter; the other tests press Return. Both have to confirm.
    press(Qt::Key_Enter);
    EXPECT_EQ(closedWith(), std::optional<bool>(true));
    EXPECT_EQ(Prefs::getString(PrefKeys::shopId), QStringLiteral("S-B"));
}

// Tab reaches the title bar's buttons, the rows as one stop (on the chosen shop), then confirm;
// each stop is one that shows it holds the keyboard (not the list or the picker around them). A
// screen reader hears the rows as radio buttons, the chosen one checked.
TEST_F(ShopPickerKeysTest, TabWalksTheBarTheChosenRowAndConfirm)
{
    ShopPickerView* picker = open(loginModel(QStringLiteral("S-B")), true);
    ASSERT_NE(picker, nullptr);
    FrameScheduler::settle();
    QStringList stops;
    // The picker has at most four stops, so eight steps go round twice. Even if close comes
    // fourth, at index 3, the two stops after it are still inside the record.
    for (int i = 0; i < 8; ++i) {
        press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(picker->isAncestorOf(focus)) << focus->objectName().toStdString();
        const QString shop = focusedShop();
        // A stop inside a row is recorded by its shop, because the radio buttons share one object
        // name and could not be told apart.
        stops << (shop.isEmpty() ? focus->objectName() : shop);
    }
    // The refresh button, shown for pointer use only, comes before the close button.
    const QStringList cycle = {QStringLiteral("ShopPickerView.close"), QStringLiteral("S-B"),
                               QStringLiteral("ShopPickerView.confirm")};
    const qsizetype start = stops.indexOf(cycle.first());
    ASSERT_GE(start, 0) << stops.join(u',').toStdString();
    // mid() shortens its result silently at the end of a list, so the range is checked before the
    // slice is compared.
    ASSERT_LE(start + cycle.size(), stops.size()) << stops.join(u',').toStdString();
    EXPECT_EQ(stops.mid(start, cycle.size()), cycle) << stops.join(u',').toStdString();
    // The slice proves the order once; this loop proves that both rounds met no stop beyond the
    // three and the refresh button.
    for (const QString& stop : stops)
        EXPECT_TRUE(cycle.contains(stop) || stop == QStringLiteral("ShopPickerView.refresh")) << stop.toStdString();

    const QList<QRadioButton*> radios = picker->findChildren<QRadioButton*>(QStringLiteral("shopRadio"));
    EXPECT_EQ(radios.size(), 4);
    for (QRadioButton* radio : radios) {
        const QString row = radio->parentWidget()->objectName();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(radio);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::RadioButton) << row.toStdString();
        // Only the row of S-B may report itself checked, so a second checked radio button fails as
        // well.
        EXPECT_EQ(iface->state().checked, row == QStringLiteral("ShopPickerView.row.S-B")) << row.toStdString();
    }

    // The arrows reach the other rows; Space on a reached row chooses it, Enter confirms.
    while (focusedShop() != QStringLiteral("S-B"))
        press(Qt::Key_Tab);
    // The rows are a single Tab stop, so S-C can be reached only by an arrow from S-B.
    press(Qt::Key_Down);
    EXPECT_EQ(focusedShop(), QStringLiteral("S-C"));
    press(Qt::Key_Space);
    EXPECT_EQ(picker->loginModel().ShopID(), QStringLiteral("S-C"));
    press(Qt::Key_Return);
    EXPECT_EQ(closedWith(), std::optional<bool>(true));
}

// Confirming with no shop chosen only asks for one: once the prompt has gone, the keyboard is
// still held by the picker, so Tab and Enter cannot reach the sign-in page beneath it.
TEST_F(ShopPickerKeysTest, ConfirmWithoutAShopKeepsTheKeyboardInThePicker)
{
    awaitTask(Prefs::remove(PrefKeys::shopId));
    ShopPickerView* picker = open(loginModel(std::nullopt), true);
    ASSERT_NE(picker, nullptr);
    // The test needs a picker with no choice at all; a preselected shop would let Return confirm
    // and close it.
    ASSERT_TRUE(picker->loginModel().ShopID().isEmpty());
    FrameScheduler::settle();
    // Tabs on until the confirm button holds the focus. The loop also ends when the focus is lost,
    // and the next check tells the two apart.
    while (QApplication::focusWidget() && QApplication::focusWidget()->objectName() != u"ShopPickerView.confirm"_s)
        press(Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    press(Qt::Key_Return);
    EXPECT_TRUE(hudSaid(QStringLiteral("请选择门店")));
    // While the prompt is up it may take the keys itself. The walk starts only when the prompt is
    // gone and interaction is no longer blocked.
    ASSERT_TRUE(waitFor([] { return Hud::blockingPrompt() == nullptr && !Hud::blocksInteractionNotifier()->value(); }));
    FrameScheduler::settle();
    // The focus is checked before each Tab, so step 0 shows where the prompt left the keyboard.
    for (int i = 0; i < 8; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "step " << i;
        // The picker's own controls, or the dialog's frame around it.
        const bool held = focus == picker || picker->isAncestorOf(focus)
            || (focus->isAncestorOf(picker) && qobject_cast<RouteView*>(focus->parentWidget()));
        ASSERT_TRUE(held) << "step " << i << ": " << focus->objectName().toStdString();
        press(Qt::Key_Tab);
    }
    EXPECT_NE(view(), nullptr) << "the dialog stays open";
    AppNavigator::pop(picker, false);
    closedWith();
}

TEST_F(ShopPickerTest, DismissingGivesNoResult)
{
    ShopPickerView* picker = open(loginModel(QStringLiteral("S-A")), true);
    ASSERT_NE(picker, nullptr);
    // Popped without a value, so the result is empty; false would mean that the dialog had
    // answered.
    AppNavigator::pop(picker);
    EXPECT_EQ(closedWith(), std::nullopt);
}

} // namespace
