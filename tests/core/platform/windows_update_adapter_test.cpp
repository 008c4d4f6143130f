/*
 * Checks when the Windows updater may start and when an installation may go ahead. Build numbers
 * go straight into parseBuildNumber(), while start() gets its build, folder check and updater
 * factory through injected callbacks. WindowsUpdateSafety is tested twice: inspect() receives its
 * facts as arguments from a table, and canInstall() takes none and has to find them in the running
 * navigator. PosPage carries Q_OBJECT, so the .moc include at the end is needed for it to link.
 */
#include "core/platform/windows_update_adapter.h"

#include "await_task.h"
#include "core/session/session.h"
#include "core/ui/nav/navigator.h"
#include "core/ui/nav/route.h"
#include "features/pos/pos2_page.h"
#include "support/goods_fixture.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(WindowsUpdateAdapterTest, OnlyAPlainPositiveBuildNumberEnablesUpdates)
{
    // The largest signed 32-bit number, 2147483647, is the last one accepted. The result is a
    // qint64, so 2147483648 would fit the type and has to be turned away by a range check.
    const struct
    {
        const char* text;
        std::optional<qint64> value;
    } cases[] = {
        {"62010", 62010},
        {"1", 1},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"0", std::nullopt},
        {"062010", std::nullopt},
        {"", std::nullopt},
        {" 62010", std::nullopt},
        {"62010x", std::nullopt},
        {"-5", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WindowsUpdateAdapter::parseBuildNumber(QString::fromLatin1(c.text)), c.value);
    }
}

// A sale page kept alive somewhere below the root navigator.
class PosPage : public QWidget
{
    Q_OBJECT
};

TEST(WindowsUpdateSafetyTest, InstallsOnlyWhenTheApplicationIsIdle)
{
    // Each row after the first departs from the idle one in a single respect, so each reason has
    // to hold the install back by itself.
    const struct
    {
        const char* name;
        bool blocking, popup;
        int routes;
        std::function<void(QWidget*)> add;
        bool safe;
    } cases[] = {
        {"idle home page", false, false, 1, [](QWidget*) {}, true},
        {"two routes", false, false, 2, [](QWidget*) {}, false},
        {"dialog on top", false, true, 1, [](QWidget*) {}, false},
        {"HUD blocks", true, false, 1, [](QWidget*) {}, false},
        {"hidden sale page", false, false, 1,
         [](QWidget* root) {
             // Q_OBJECT gives PosPage its own meta-object; without it className() would say
             // QWidget. Once parented, the page is deleted with root at the end of the loop pass.
             auto* pos = new PosPage;
             pos->setParent(root);
             pos->hide();
         },
         false},
        {"scan payment waiting", false, false, 1,
         [](QWidget* root) {
             auto* w = new QWidget(root);
             w->setProperty("hasPendingScanPay", true);
         },
         false},
        {"nested page open in a pane", false, false, 1,
         [](QWidget* root) {
             // The outer route count stays at 1 here, so the second page can only be noticed by
             // looking below root.
             auto* pane = new Navigator(root);
             pane->push(new Route(RouteKind::page, QStringLiteral("A"), new QWidget));
             pane->push(new Route(RouteKind::page, QStringLiteral("B"), new QWidget));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget root;
        c.add(&root);
        EXPECT_EQ(WindowsUpdateSafety::inspect(c.blocking, c.popup, &root, c.routes), c.safe);
    }
    // The other values are those of the idle row, so the missing root alone causes the refusal.
    EXPECT_FALSE(WindowsUpdateSafety::inspect(false, false, nullptr, 1));
}

// The real retail cashier as the only page: installing waits until it is gone.
class WindowsUpdateCashierTest : public LoopbackTest
{};

TEST_F(WindowsUpdateCashierTest, TheRetailCashierHoldsTheInstallBack)
{
    GoodsFixture goods(server);
    Session::instance().beginLogin(LoginModel(JsonMap{{QStringLiteral("ShopID"), QStringLiteral("12")},
                                                      {QStringLiteral("TradeType"), QStringLiteral("2")}}),
                                   QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962"));
    NavHarness nav(QSize(1000, 700));
    AppNavigator::setRoot(new Pos2Page);
    NavHarness::settle();
    EXPECT_FALSE(WindowsUpdateSafety::canInstall());
    AppNavigator::setRoot(new PlainPage(QStringLiteral("HomePage")));
    NavHarness::settle();
    EXPECT_TRUE(WindowsUpdateSafety::canInstall()) << "the same stack without the cashier may install";
}

TEST(WindowsUpdateAdapterTest, StartStaysOffWithoutAnUpdatableBuildOrFolder)
{
    const struct
    {
        const char* name;
        QString build;
        bool target;
    } cases[] = {
        {"build starting with zero", QStringLiteral("0620"), true},
        {"folder an installer cannot replace", QStringLiteral("62010"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int made = 0;
        WindowsUpdateAdapterServices s;
        s.buildNumber = [&c] { return c.build; };
        s.isUpdateTarget = [&c](const QString&) { return c.target; };
        s.updaterFactory = [&made](talvo::WindowsUpdateConfig,
                                   talvo::WindowsUpdater::InstallerLaunched) -> std::unique_ptr<talvo::WindowsUpdater> {
            ++made;
            return nullptr;
        };
        WindowsUpdateAdapter adapter(s);
        awaitTask(adapter.start());
        // The factory returns null anyway, so a null updater() proves little by itself; the zero
        // count shows that start() gave up before asking for one.
        EXPECT_EQ(made, 0);
        EXPECT_EQ(adapter.updater(), nullptr);
    }
}

} // namespace

#include "windows_update_adapter_test.moc"
