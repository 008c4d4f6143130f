/*
 * Drives the scan tab of the retail checkout from typed codes to the cart, with goods lookups
 * answered by a loopback server. A typical test opens the view, starts scanning through the
 * controller and types a code with Return; the view looks it up and reports a line, and the
 * fixture's onChanged callback puts that line into the shared cart and reloads the tab. Lookups
 * finish later than the key press, so the tests wait for a number of reports before they read the
 * cart. The view gets cart and controller by address, so both have to outlive it.
 */
#include "features/pos/widgets/pos_retail_scan_sale_view.h"

#include "core/platform/scan_gun_field.h"
#include "core/session/session.h"
#include "core/ui/dialogs/hud.h"
#include "shared/sale/pos_retail_calc.h"
#include "shared/widgets/goods_cells.h"
#include "support/goods_fixture.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/loopback_fixture.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds a wait may last. qWaitFor returns as soon as its condition holds, so only a failing
// wait uses the whole time.
constexpr int kBound = 5000;
const QString kLookupCode = u"21002030110"_s;
const QString kCola = u"6901000000011"_s;
const QString kWater = u"6901000000028"_s;

// Counts the Enter key presses that reach the page around the tab.
class EnterCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            ++presses;
        // The base class ignores a key it does not handle, so the press travels on to the parent
        // widget as it would without the counter.
        QWidget::keyPressEvent(event);
    }
};

// The tab in a shown window over the goods fixture, with a cashier that keeps the cart: it appends
// a reported line that is not in the cart, and removes a line lowered to 0 and reloads the tab.
class ScanSaleTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        signIn(u"900101"_s);
        goods = std::make_unique<GoodsFixture>(server);
        nav = std::make_unique<NavHarness>(QSize(900, 720));
        root = nav->setRoot(u"PosRetailPage"_s);
        auto* layout = new QVBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new EnterCounter(root);
        new QVBoxLayout(page);
        layout->addWidget(page);
        nav->window->activateWindow();
        // hasFocus() is true only in the active window, so a window that does not become active
        // ends the test here rather than in a later focus check.
        ASSERT_TRUE(QTest::qWaitForWindowActive(nav->window.get()));
    }
    void TearDown() override
    {
        // The order runs from user to provider: the view, the window around it, the goods built
        // over the server, then the server's own fixture. view is null once a test has deleted it,
        // and deleting null does nothing.
        delete view;
        nav.reset();
        goods.reset();
        LoopbackTest::TearDown();
    }
    static void signIn(const QString& shop)
    {
        Session::instance().beginLogin(LoginModel(JsonMap{{u"ShopID"_s, shop}}), u"sid"_s);
    }
    PosRetailScanSaleView* open()
    {
        view =
            new PosRetailScanSaleView(PosRetailScanSaleView::Options{.cart = &cart,
                                                                     .onChanged =
                                                                         [this](const GoodsModel& line) {
                                                                             reported.append(line);
                                                                             reportedQuantities.append(line.SALEQTY());
                                                                             if (PosRetailCalc::cartChanged(cart, line))
                                                                                 controller.loadData();
                                                                         },
                                                                     .controller = &controller},
                                      page);
        page->layout()->addWidget(view);
        view->show();
        settle();
        return view;
    }
    static void settle()
    {
        NavHarness::settle();
        // Pending deletions are delivered explicitly, since processing events alone can leave
        // widgets handed to deleteLater() alive, and findChild() would still find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QLineEdit* field() const { return view->findChild<QLineEdit*>(u"scan-gun-input"_s); }
    bool placeholderShown() const
    {
        auto* p = view->findChild<ScanGunPlaceholder*>();
        return p && p->isVisibleTo(view);
    }
    void scan(const QString& typed)
    {
        ASSERT_NE(field(), nullptr);
        QTest::keyClicks(field(), typed);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    bool waitForReports(qsizetype n)
    {
        return QTest::qWaitFor([&] { return reported.size() >= n; }, kBound);
    }
    // The cart as "CODE×QTY" in cart order.
    QStringList cartText() const
    {
        QStringList out;
        for (const GoodsModel& line : cart)
            out << u"%1×%2"_s.arg(line.CODE()).arg(line.SALEQTY());
        return out;
    }
    QStringList listedIds() const
    {
        QStringList ids;
        // Cells are named like "scanSale.cell:G4", and the section after the colon is the goods
        // id, here "G4".
        for (GoodsSaleCell* c : view->findChildren<GoodsSaleCell*>())
            ids << c->objectName().section(u':', 1);
        return ids;
    }
    // Waits until a lookup queued behind the earlier ones has reported, so they have finished too.
    void scanProbeAndWait()
    {
        const qsizetype before = reported.size();
        // The probe leaves its own water line in the cart, which is why checks made after it
        // expect water ×1.
        scan(kWater);
        ASSERT_TRUE(waitForReports(before + 1));
    }

    std::unique_ptr<GoodsFixture> goods;
    std::unique_ptr<NavHarness> nav;
    QWidget* root = nullptr;
    EnterCounter* page = nullptr;
    QPointer<PosRetailScanSaleView> view;
    PosRetailScanSaleController controller;
    QList<GoodsModel> cart;
    QList<GoodsModel> reported;
    // Each report's quantity as it was then; the lines themselves go on changing.
    QList<qint64> reportedQuantities;
};

} // namespace

TEST_F(ScanSaleTest, BeginAndStopSwapTheFieldAndThePlaceholder)
{
    open();
    EXPECT_FALSE(view->isActive());
    EXPECT_TRUE(placeholderShown());
    EXPECT_EQ(field(), nullptr);

    controller.beginScanning();
    settle();
    EXPECT_TRUE(view->isActive());
    ASSERT_NE(field(), nullptr);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_FALSE(placeholderShown());
    EXPECT_NEAR(view->findChild<QWidget*>(u"scan-sale-area"_s)->height(), view->height() / 3, 1);

    controller.stopScanning();
    settle();
    EXPECT_FALSE(view->isActive());
    EXPECT_TRUE(placeholderShown());
    EXPECT_EQ(field(), nullptr);
}

TEST_F(ScanSaleTest, ATabBuiltAfterBeginStartsActive)
{
    // No view exists yet. The controller keeps the wish to scan, and the view opened later takes
    // it up.
    controller.beginScanning();
    EXPECT_TRUE(controller.scanningWanted());
    open();
    EXPECT_TRUE(view->isActive());
    ASSERT_NE(field(), nullptr);
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(ScanSaleTest, FoundCodesJoinTheCartInScanOrderAndRaiseTheirLine)
{
    open();
    controller.beginScanning();
    settle();
    // With 50 ms per reply the later codes are typed while the first lookup is still open, so the
    // result shows that the order follows the scans.
    goods->setLookupDelay(50);
    scan(kCola);
    scan(kWater);
    scan(kCola);
    ASSERT_TRUE(waitForReports(3));
    EXPECT_EQ(cartText(), (QStringList{kCola + u"×2"_s, kWater + u"×1"_s}));
    // Cola and water each report 1 as new lines; the second cola scan then finds its line and
    // reports 2.
    EXPECT_EQ(reportedQuantities, (QList<qint64>{1, 1, 2}));
    EXPECT_TRUE(reported[2].values().isSameObject(cart[0].values())) << "the second scan raises the cart line";
    EXPECT_EQ(reported[0].DISCOUNTPRICE(), 3);
    EXPECT_EQ(reported[0].raw(u"DISCOUNTRATE"_s).intValue(), 1);
    for (const LoopbackRequest& r : server.requestsFor(kLookupCode))
        EXPECT_EQ(r.param(u"ShopId"_s), u"900101"_s);
    settle();
    EXPECT_EQ(listedIds(), (QStringList{u"G1"_s, u"G2"_s}));
}

TEST_F(ScanSaleTest, ThreeScansOfOneCodeGiveOneLineOfThree)
{
    open();
    controller.beginScanning();
    settle();
    // There is no wait between the scans: a code whose line may not be in the cart yet must still
    // end in one line raised to 3, not in three lines of 1.
    for (int i = 0; i < 3; ++i)
        scan(kCola);
    ASSERT_TRUE(waitForReports(3));
    EXPECT_EQ(cartText(), QStringList{kCola + u"×3"_s});
    EXPECT_EQ(reportedQuantities, (QList<qint64>{1, 2, 3}));
}

// Each case delays the first lookup by 150 ms and changes the state while it is pending. The late
// reply must add no line and show no message, and the water scan afterwards proves that the
// dropped lookup is over and that scanning still works.
TEST_F(ScanSaleTest, LookupsThatFinishAfterStopShopChangeOrDisposalAddNothing)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<void()> restore; // scanning again, for the probe
    };
    const Case cases[] = {
        {"stopped", [this] { controller.stopScanning(); },
         [this] {
             controller.beginScanning();
             settle();
         }},
        {"shop changed",
         [] {
             // The shop is changed inside the existing session and announced by notifyChanged(),
             // without a new login. Scanning stays on, so this case has nothing to restore.
             Session::instance().loginModel()->values().insert(u"ShopID"_s, u"900102"_s);
             Session::instance().notifyChanged();
         },
         [] {}},
        {"disposed", [this] { delete view; },
         [this] {
             open();
             settle();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(u"900101"_s);
        delete view;
        cart.clear();
        reported.clear();
        reportedQuantities.clear();
        server.clearRequests();
        controller.beginScanning();
        open();
        goods->setLookupDelay(150);
        bool changed = false;
        // std::exchange returns the old flag, so only the first lookup triggers the change and the
        // probe leaves the state alone. Queuing it on root lets this hook return before the view
        // is stopped or deleted.
        goods->onLookup([&](const LoopbackRequest&) {
            if (!std::exchange(changed, true))
                QMetaObject::invokeMethod(
                    root, [&] { c.change(); }, Qt::QueuedConnection);
        });
        const qsizetype hudBefore = Hud::history().size();
        scan(kCola);
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed; }, kBound));
        // The flag is set when the change is queued, not when it has run; settling gives it its
        // turn before restore().
        settle();
        c.restore();
        ASSERT_TRUE(view->isActive());
        scanProbeAndWait();
        EXPECT_EQ(cartText(), QStringList{kWater + u"×1"_s}) << "the first code's goods never joined";
        EXPECT_EQ(Hud::history().size(), hudBefore) << "dropped without a message";
        goods->setLookupDelay(0);
        // The hook refers to locals of this pass, so it is removed before they go out of scope.
        goods->onLookup({});
    }
    EXPECT_EQ(server.requestsFor(kLookupCode).last().param(u"ShopId"_s), u"900101"_s);
}

TEST_F(ScanSaleTest, LaterScansLookUpInTheNewShop)
{
    controller.beginScanning();
    open();
    signIn(u"900102"_s);
    scan(kCola);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(server.requestsFor(kLookupCode).last().param(u"ShopId"_s), u"900102"_s);
}

TEST_F(ScanSaleTest, BlankCodesLookNothingUp)
{
    controller.beginScanning();
    open();
    for (const QString& blank : {u"   "_s, u"\r"_s, u" \t \r\n"_s, u"\n"_s}) {
        // Set as text, because a line end sent as a key press could end the code instead of
        // becoming part of it.
        field()->setText(blank);
        QTest::keyClick(field(), Qt::Key_Return);
    }
    settle();
    EXPECT_TRUE(server.requestsFor(kLookupCode).isEmpty());
    EXPECT_EQ(field()->text(), u""_s);
    // A blank code queued by mistake would be looked up before this probe and raise the count
    // above 1.
    scanProbeAndWait();
    EXPECT_EQ(server.requestsFor(kLookupCode).size(), 1) << "only the real code was looked up";
}

TEST_F(ScanSaleTest, MissingAndFailedCodesAreShownAndLeaveTheCart)
{
    struct Case
    {
        S::Kind language;
        QString missing;
    };
    const Case cases[] = {{S::Kind::Zh, u"商品档案不存在！"_s},
                          {S::Kind::ZhHant, u"商品檔案不存在！"_s},
                          {S::Kind::En, u"Item record not found."_s}};
    controller.beginScanning();
    open();
    for (const Case& c : cases) {
        LanguageScope language(c.language);
        const qsizetype before = Hud::history().size();
        scan(u"0000000"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Hud::history().size() > before; }, kBound));
        EXPECT_EQ(Hud::history().last(), c.missing);
    }
    // The failure applies to one lookup: cola fails with the server's own text, and the water
    // probe behind it succeeds.
    goods->failNextLookup(u"服务器繁忙"_s);
    const qsizetype before = Hud::history().size();
    scan(kCola);
    scanProbeAndWait();
    EXPECT_EQ(Hud::history().mid(before), QStringList{u"服务器繁忙"_s});
    EXPECT_EQ(cartText(), QStringList{kWater + u"×1"_s}) << "the next code after a failure still joins";
}

TEST_F(ScanSaleTest, TheListShowsEveryCartLineAndALineLoweredToZeroLeaves)
{
    GoodsModel fromProductTab(GoodsFixture::defaultGoods()[3].mapValue().shallowCopy());
    fromProductTab.setSALEQTY(1);
    cart.append(fromProductTab);
    // This line comes without a quantity or a discount price. bare shares its values with the copy
    // in the cart, so what the view fills in can be read through bare.
    GoodsModel bare(GoodsFixture::defaultGoods()[2].mapValue().shallowCopy());
    cart.append(bare);
    open();
    EXPECT_EQ(listedIds(), (QStringList{u"G4"_s, u"G3"_s}));
    EXPECT_EQ(bare.SALEQTY(), 0) << "a missing quantity is set to 0";
    EXPECT_EQ(bare.DISCOUNTPRICE(), 7.5) << "a missing discount price is the retail price";

    auto* minus =
        view->findChild<GoodsSaleCell*>(u"scanSale.cell:G4"_s)->findChild<QWidget*>(u"GoodsQtyStepper.minus"_s);
    ASSERT_NE(minus, nullptr);
    // One step down from 1 gives 0. The report comes during the click, so no wait is needed; the
    // callback removes the line and reloads, and the cells are up to date after settle().
    QTest::mouseClick(minus, Qt::LeftButton);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reportedQuantities, QList<qint64>{0});
    settle();
    EXPECT_EQ(cart.size(), 1);
    EXPECT_EQ(listedIds(), QStringList{u"G3"_s});
}

TEST_F(ScanSaleTest, EnterEndsTheCodeAndNeverReachesThePage)
{
    int shortcuts = 0;
    // Return could leak in two ways, as a shortcut of the page or as a key press passed up from
    // the field; this shortcut and the counter catch one each. The context keeps the shortcut
    // active while a child of the page has the focus.
    auto* checkout = new QShortcut(QKeySequence(Qt::Key_Return), page);
    checkout->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(checkout, &QShortcut::activated, [&] { ++shortcuts; });
    controller.beginScanning();
    open();
    scan(kCola);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(shortcuts, 0);
    EXPECT_EQ(page->presses, 0);
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(ScanSaleTest, TheViewMovesBetweenControllers)
{
    open();
    EXPECT_EQ(controller.view(), view.data());
    PosRetailScanSaleController other;
    view->setController(&other);
    EXPECT_EQ(controller.view(), nullptr);
    EXPECT_EQ(other.view(), view.data());
    controller.beginScanning();
    EXPECT_FALSE(view->isActive()) << "the old controller no longer reaches the view";
    other.beginScanning();
    EXPECT_TRUE(view->isActive());
    // other is a local, so the view is deleted before it goes out of scope. The two calls at the
    // end must cope with having no view.
    delete view;
    EXPECT_EQ(other.view(), nullptr);
    other.stopScanning();
    other.loadData();
}

TEST_F(ScanSaleTest, ShotsActiveAndInactiveInTheThreeLanguages)
{
    if (qEnvironmentVariable("TESSARO_SHOTS").isEmpty())
        GTEST_SKIP() << "pictures only when TESSARO_SHOTS names a folder";
    GoodsModel line(GoodsFixture::defaultGoods()[0].mapValue().shallowCopy());
    line.setSALEQTY(2);
    cart.append(line);
    cart.append(GoodsModel(GoodsFixture::defaultGoods()[5].mapValue().shallowCopy()));
    for (const S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
        for (const UiStyle style : {UiStyle::classic, UiStyle::modern}) {
            LanguageScope language(kind);
            LookScope look(style);
            // Each pass builds a new view under its own language and look. stopScanning() is
            // needed because the pass before left the controller scanning, which would open the
            // view active.
            delete view;
            controller.stopScanning();
            open();
            EXPECT_TRUE(
                saveShot(nav->window->grab(), u"scan_sale_%1_%2_inactive"_s.arg(lookName(style)).arg(int(kind))));
            controller.beginScanning();
            settle();
            EXPECT_TRUE(saveShot(nav->window->grab(), u"scan_sale_%1_%2_active"_s.arg(lookName(style)).arg(int(kind))));
        }
    }
}
