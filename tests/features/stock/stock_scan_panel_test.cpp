// The scan pieces both stock bill editors share: the barcode field's text and selection, the scan
// panel's hand-over and geometry, the header's two states, and the swipe-to-delete row.

#include "features/stock/stock_scan_panel.h"

#include "core/l10n/l10n.h"
#include "core/ui/dialogs/hud.h"
#include "core/ui/form/form_controls.h"
#include "core/utils/detached_task.h"
#include "features/stock/stock_bill_rows.h"
#include "features/stock/stock_bill_scan.h"
#include "support/language_scope.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives the scan widgets through real key, mouse and resize events and reads back their text,
// geometry and child widgets. Panel and header work on a StockScanController, whose scanning state
// decides what the header shows; this helper starts a scan by running the begin() coroutine and
// spinning the event loop until it finishes. The swipe tests share a fixture that counts taps and
// deletions, and move the row with dragBy() followed by endDrag(), which starts the move to open
// or closed.
void beginScan(StockScanController& c)
{
    std::optional<bool> done;
    launchDetached([&]() -> QCoro::Task<void> { done = co_await c.begin(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, 5000));
}

} // namespace

TEST(StockScanPanel, HandsOverTheTextExactlyAsTypedAndLeavesTheFieldAlone)
{
    StockScanController controller;
    StockBarcodeInput input;
    QStringList codes;
    // The callback is the panel's sole way out in this test: Return and the OK button both end
    // here, so three submissions give three entries, the first from the still empty field.
    StockScanPanel panel(&controller, &input, [&](const QString& code) { codes << code; });
    panel.resize(600, 260);
    panel.show();
    QLineEdit* edit = panel.barcodeField()->lineEdit();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, u" 6901 "_s);
    QTest::keyClick(edit, Qt::Key_Return);
    panel.findChild<QToolButton*>(u"stock_scan_ok"_s)->click();
    EXPECT_EQ(codes, (QStringList{QString(), u" 6901 "_s, u" 6901 "_s})) << "empty and untrimmed texts are passed on";
    EXPECT_EQ(edit->text(), u" 6901 "_s) << "clearing or reselecting is the editor's";
    EXPECT_EQ(input.text(), u" 6901 "_s);
}

TEST(StockScanPanel, StandsSideBySideFrom840AndMovesItsLineOverTheArea)
{
    EXPECT_FALSE(StockScanPanel::sideBySide(839));
    EXPECT_TRUE(StockScanPanel::sideBySide(840));
    struct Case
    {
        int width;
        double t;
        QRect expected;
    };
    // The line keeps a tenth of the width free on each side, and its top runs from 5 to 145 as t
    // goes from 0 to 1: at 0.5 it is 5 + 70 = 75.
    const Case cases[] = {
        {500, 0, QRect(50, 5, 400, 5)}, {500, 0.5, QRect(50, 75, 400, 5)}, {1000, 1, QRect(100, 145, 800, 5)}};
    for (const Case& c : cases)
        EXPECT_EQ(StockScanPanel::lineRect(c.width, c.t), c.expected) << c.width << " " << c.t;

    StockScanController controller;
    StockBarcodeInput input;
    StockScanPanel panel(&controller, &input, {});
    panel.resize(900, 200);
    panel.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.isSideBySide());
    panel.resize(700, 260);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.isSideBySide());
    EXPECT_TRUE(panel.scanLine()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the line takes no clicks";
}

TEST(StockBarcodeInput, SelectsTheWholeTextAndKeepsItAcrossFields)
{
    StockBarcodeInput input;
    QWidget host;
    auto* desktop = new AppTextField({}, &host);
    auto* panelField = new AppTextField({}, &host);
    host.show();
    input.bind(desktop);
    desktop->setText(u"6901234"_s);
    // Binding a second field carries the text over and makes it the current one, so
    // focusAndSelectAll() below must select there and leave the first field without a selection.
    input.bind(panelField);
    EXPECT_EQ(panelField->text(), u"6901234"_s) << "the scan panel's field shows what the desktop field held";
    host.activateWindow();
    input.focusAndSelectAll();
    EXPECT_EQ(panelField->lineEdit()->selectedText(), u"6901234"_s);
    EXPECT_FALSE(desktop->lineEdit()->hasSelectedText());
}

TEST(StockBillSectionHeader, TilesWhileIdleStopAndAnOffFlashlightWhileScanning)
{
    StockScanController controller;
    int manual = 0, scan = 0;
    StockBillSectionHeader header(
        &controller, u"手工盘点"_s, u"扫码盘点"_s, [&] { ++manual; }, [&] { ++scan; });
    header.resize(600, 62);
    header.show();
    auto* manualTile = header.findChild<QWidget*>(u"stock_header_manual"_s);
    ASSERT_NE(manualTile, nullptr);
    QTest::mouseClick(manualTile, Qt::LeftButton);
    QTest::mouseClick(header.findChild<QWidget*>(u"stock_header_scan"_s), Qt::LeftButton);
    EXPECT_EQ(std::make_pair(manual, scan), std::make_pair(1, 1));
    EXPECT_EQ(header.findChild<QWidget*>(u"stock_header_stop"_s), nullptr);

    beginScan(controller);
    // The header swaps its children when scanning starts or stops. Pointers found earlier, such as
    // manualTile, must not be used after this; look widgets up again by name.
    QCoreApplication::processEvents();
    EXPECT_EQ(header.findChild<QWidget*>(u"stock_header_manual"_s), nullptr);
    auto* flash = header.findChild<QToolButton*>(u"stock_scan_flash"_s);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->property("image").toString(), u"ocr_flash-off"_s);
    EXPECT_EQ(flash->toolTip(), u"打开手电筒"_s);
    // The scale is static and outlives this test, so it is set back to 1 below. The wait in
    // between uses EXPECT, not ASSERT, so that a failure still reaches the reset.
    Hud::setDurationScale(0.01);
    flash->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return Hud::history().contains(u"抱歉，该设备没有闪光灯而无法使用手电筒功能！"_s); }, 5000));
    Hud::setDurationScale(1);
    EXPECT_TRUE(controller.scanning()) << "the flashlight changes nothing else";
    flash = header.findChild<QToolButton*>(u"stock_scan_flash"_s);
    EXPECT_EQ(flash->property("image").toString(), u"ocr_flash-off"_s) << "still off after pressing";

    auto* stop = header.findChild<QWidget*>(u"stock_header_stop"_s);
    ASSERT_NE(stop, nullptr);
    auto* stopButton = stop->findChild<QAbstractButton*>();
    // The stop area may hold a real button or plain widgets. Without a button the click goes to
    // its first child, or to the area itself when it has no children.
    if (stopButton)
        stopButton->click();
    else
        QTest::mouseClick(stop->findChildren<QWidget*>().value(0, stop), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.scanning());
    EXPECT_NE(header.findChild<QWidget*>(u"stock_header_manual"_s), nullptr) << "idle again: the tiles are back";
}

// ---- swipe to delete ----

namespace {

// A 400 pixel wide row in a shown host. The callbacks capture this, so a fixture must stay where
// it was built.
struct SwipeFixture
{
    int taps = 0;
    int deletes = 0;
    // Starts outside the row's range of 0 to 1, so a deletion that never ran cannot pass for one
    // that ran on a closed row.
    double valueAtDelete = -1;
    StockSwipeDeleteRow* row = nullptr;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();

    explicit SwipeFixture(bool enabled, const QString& label = u"删除商品"_s)
    {
        auto* body = new QWidget;
        body->setMinimumSize(400, 80);
        auto* cell = new StockBillCell(body, [this] { ++taps; });
        row = new StockSwipeDeleteRow(
            cell,
            [this] {
                ++deletes;
                // Read inside the action, since only here can a test see whether the row had
                // closed before the action ran.
                valueAtDelete = row->value();
            },
            enabled, label, host.get());
        row->resize(400, 100);
        host->resize(400, 100);
        host->show();
    }
    // Waits for the 200 ms animation to settle at the target.
    bool settlesAt(double v) const
    {
        return QTest::qWaitFor([&] { return std::abs(row->value() - v) < 1e-9; }, 5000);
    }
};

} // namespace

TEST(StockSwipeDeleteRow, ADragEndsOpenOrClosedByDistanceAndFling)
{
    struct Case
    {
        double drag; // pixels, negative to the left
        double velocity;
        bool opens;
    };
    // A speed above 300 in either direction decides alone; otherwise the row opens when its value
    // exceeds a half. The value is the distance over 98: 50 pixels give 0.51 and open, 49 give
    // exactly 0.5 and close. At -301 even 10 pixels, about 0.10, open the row.
    const Case cases[] = {
        {-49, 0, false}, // value 0.5: not above a half
        {-50, 0, true},     {-10, -301, true}, // a fling opens even after a short drag
        {-10, -300, false}, // exactly 300: the position decides
        {-90, 301, false}, // flung right closes
        {-90, 300, true},   {30, 0, false}, // dragging right of closed stays closed
    };
    for (const Case& c : cases) {
        SwipeFixture f(true);
        f.row->dragBy(c.drag);
        // The clamp covers the drag to the right: 30 pixels would give a negative value, but a
        // closed row stays at 0.
        EXPECT_NEAR(f.row->value(), std::clamp(-c.drag / 98.0, 0.0, 1.0), 1e-9) << c.drag;
        f.row->endDrag(c.velocity);
        EXPECT_TRUE(f.settlesAt(c.opens ? 1.0 : 0.0)) << c.drag << " at " << c.velocity;
    }
}

TEST(StockSwipeDeleteRow, DeletingClosesAtOnceThenCallsTheAction)
{
    SwipeFixture f(true);
    f.row->dragBy(-98);
    f.row->endDrag(0);
    ASSERT_TRUE(f.settlesAt(1.0));
    auto* panel = f.row->findChild<QAbstractButton*>(u"stock_swipe_delete"_s);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The panel is as wide as the full drag distance, so a value of 1 uncovers exactly the panel.
    // Changing one means changing the 98 in the drag tests too.
    EXPECT_EQ(panel->width(), 98);
    panel->click();
    EXPECT_EQ(f.deletes, 1);
    EXPECT_EQ(f.valueAtDelete, 0.0) << "closed before the editor removes the line";
    EXPECT_EQ(f.taps, 0);
}

TEST(StockSwipeDeleteRow, ATapOnAnOpenRowClosesItWithoutOpeningTheLine)
{
    SwipeFixture f(true);
    auto* cell = f.row->findChild<StockBillCell*>();
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(200, 50));
    EXPECT_EQ(f.taps, 1) << "a closed row passes the tap to its cell";
    // 70 of 98 pixels is about 0.71, past the half, so the row opens without a fling.
    f.row->dragBy(-70);
    f.row->endDrag(0);
    ASSERT_TRUE(f.settlesAt(1.0));
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 50));
    // The count stays at 1 because the tap on the open row is used up by closing it.
    EXPECT_EQ(f.taps, 1);
    EXPECT_TRUE(f.settlesAt(0.0));
}

TEST(StockSwipeDeleteRow, DisabledRowsOfferNoGestureNorAction)
{
    SwipeFixture f(false);
    f.row->dragBy(-98);
    // A fling of -1000 would open an enabled row from any position, so a value of 0 shows that the
    // gesture is ignored altogether.
    f.row->endDrag(-1000);
    EXPECT_EQ(f.row->value(), 0.0);
    EXPECT_EQ(f.row->findChild<QAbstractButton*>(u"stock_swipe_delete"_s), nullptr);
    EXPECT_TRUE(f.row->actions().isEmpty()) << "no screen-reader deletion either";
}

TEST(StockSwipeDeleteRow, LabelsPassThroughTheLineLabelTable)
{
    LanguageScope en(S::Kind::En);
    // A label the table knows is translated; an unknown one comes back unchanged instead of empty.
    const std::pair<QString, QString> cases[] = {{u"删除商品"_s, u"Delete item"_s},
                                                 {u"Remove product"_s, u"Remove product"_s}};
    for (const auto& [given, shown] : cases) {
        SwipeFixture f(true, given);
        EXPECT_EQ(f.row->deleteLabel(), shown);
        // Must stop the test on failure, as first() on an empty list is not allowed.
        ASSERT_EQ(f.row->actions().size(), 1);
        EXPECT_EQ(f.row->actions().first()->text(), shown);
        f.row->actions().first()->trigger();
        EXPECT_EQ(f.deletes, 1) << "the screen-reader action deletes";
    }
}
