/*
 * Works the scan dialog and the scan field with key presses and clicks, and checks which code
 * comes out. A dialog test starts a scan as a task, lets the dialog appear with settle(), acts on
 * widgets found by object name and collects the result with finish(); an empty result means the
 * scan was given up. ScanGunField is checked through its static normalize() and as a widget that
 * stays in place for one scan after another.
 */
#include "core/platform/scan_gun_field.h"
#include "core/platform/scan_input_dialog.h"
#include "core/platform/scanner.h"
#include "core/ui/theme/theme_manager.h"
#include "platform_fakes.h"

#include "language_scope.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

TEST(ScanGunFieldNormalize, TrailingLineBreaksGoBlanksStay)
{
    struct Case
    {
        const char* in;
        // Empty when the input holds nothing but blanks and line breaks. Otherwise only the breaks
        // at the end go: the one inside A\nB\r\n stays, and so does the leading one of \nX.
        std::optional<QString> out;
    } cases[] = {
        {"ABC\r\n", QStringLiteral("ABC")},
        {"ABC\n\r\n\n", QStringLiteral("ABC")},
        {" A B ", QStringLiteral(" A B ")},
        {"A\nB\r\n", QStringLiteral("A\nB")},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\r\n", std::nullopt},
        {" \t \r\n", std::nullopt},
        {"\nX", QStringLiteral("\nX")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ScanGunField::normalize(QString::fromLatin1(c.in)), c.out);
    }
}

namespace {

class ScanDialogTest : public PlatformTest
{
protected:
    // Looked up on each call and not kept, so it also serves a test that opens several dialogs in
    // turn.
    QLineEdit* field() const { return find<QLineEdit>(QStringLiteral("scan-input-field")); }
    QPushButton* confirm() const { return find(QStringLiteral("scan-input-confirm")); }
};

} // namespace

TEST_F(ScanDialogTest, ScannerGunCodeClosesTheDialogWithTheCodeAlone)
{
    // The task is kept unfinished while the test works the dialog; waiting for it here would block
    // before anything could be pressed.
    auto task = Scanner::scanBarCode(nav.window.get());
    settle();
    ASSERT_EQ(nav.navigator->top()->name(), QStringLiteral("ScanInputDialog"));
    // A scanner gun types into whatever has the focus, so the field must have it without a click.
    ASSERT_TRUE(field()->hasFocus());
    // Puts the line break into the text itself, so confirming has to strip it; sent as a key,
    // Return would submit the field instead.
    field()->setText(QStringLiteral("ABC\r\n"));
    confirm()->click();
    EXPECT_EQ(finish(task), QStringLiteral("ABC"));
    settle();
    EXPECT_EQ(nav.names(), QStringList{QStringLiteral("HomePage")});
}

TEST_F(ScanDialogTest, EnterSubmitsTypedCodeWithItsBlanks)
{
    auto task = Scanner::scanQRCode(nav.window.get());
    settle();
    QTest::keyClicks(field(), QStringLiteral(" 28 1234 "));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(finish(task), QStringLiteral(" 28 1234 "));
}

TEST_F(ScanDialogTest, BlankInputKeepsTheDialogOpen)
{
    auto task = Scanner::scanBarCode(nav.window.get());
    settle();
    EXPECT_FALSE(confirm()->isEnabled());
    // Enter does not pass through the disabled button, so blank input has to be refused on this
    // path as well.
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::keyClicks(field(), QStringLiteral("   "));
    EXPECT_FALSE(confirm()->isEnabled());
    QTest::keyClick(field(), Qt::Key_Return);
    // Gives a close that was started by mistake the time to happen; without it the next check
    // could pass too early.
    settle();
    EXPECT_EQ(nav.navigator->top()->name(), QStringLiteral("ScanInputDialog"));
    QTest::keyClicks(field(), QStringLiteral("9"));
    EXPECT_TRUE(confirm()->isEnabled());
    field()->clear();
    EXPECT_FALSE(confirm()->isEnabled());
    find(QStringLiteral("scan-input-cancel"))->click();
    EXPECT_EQ(finish(task), std::nullopt);
}

TEST_F(ScanDialogTest, CancelEscapeAndTapOutsideGiveNothing)
{
    // Three ways out: the button, Escape, and a click at (3, 3) of the route's view, which falls
    // beside the dialog frame.
    const std::function<void(PlatformTest*)> closers[] = {
        [](PlatformTest* t) { t->nav.window->findChild<QPushButton*>(QStringLiteral("scan-input-cancel"))->click(); },
        [](PlatformTest* t) {
            QTest::keyClick(t->nav.window->findChild<QLineEdit*>(QStringLiteral("scan-input-field")), Qt::Key_Escape);
        },
        [](PlatformTest* t) { QTest::mouseClick(t->nav.navigator->top()->view(), Qt::LeftButton, {}, QPoint(3, 3)); },
    };
    for (const auto& close : closers) {
        auto task = Scanner::scanBarCode(nav.window.get());
        settle();
        ASSERT_EQ(nav.navigator->top()->name(), QStringLiteral("ScanInputDialog"));
        // With a valid code in the field, an empty result shows that closing drops the text and
        // does not submit it.
        field()->setText(QStringLiteral("X1"));
        close(this);
        EXPECT_EQ(finish(task), std::nullopt);
        settle();
        EXPECT_EQ(nav.names(), QStringList{QStringLiteral("HomePage")});
    }
}

TEST_F(ScanDialogTest, DesktopDialogShowsCancelAndConfirmOnly)
{
    // The texts below are compared in English, so the language is set before the dialog is built.
    LanguageScope english(S::Kind::En);
    // The program's fonts, sized in pixels as the theme gives them.
    ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::blue, Brightness::light));
    auto task = Scanner::scanBarCode(nav.window.get());
    settle();
    QStringList buttons;
    for (auto* b : frameOfTop()->findChildren<QPushButton*>())
        buttons << b->text();
    // Compares the whole list, so an extra button, such as the camera one of the next test, or
    // another order fails.
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Confirm")}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("scan-input-title"))->text(), QStringLiteral("Scan input"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("scan-input-helper"))->text(),
              QStringLiteral("Scan with a barcode scanner, or type the code and press Enter"));
    // The title stands out from the helper text beneath it.
    const QFontInfo title(find<QLabel>(QStringLiteral("scan-input-title"))->font());
    EXPECT_GT(title.pixelSize(), QFontInfo(find<QLabel>(QStringLiteral("scan-input-helper"))->font()).pixelSize());
    EXPECT_GE(title.weight(), QFont::DemiBold);
    // Every control lies inside the dialog frame.
    const QRect frame = frameOfTop()->rect();
    for (auto* w : frameOfTop()->findChildren<QWidget*>()) {
        // A hidden widget may never have been laid out, so its geometry says nothing.
        if (!w->isVisible())
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        // Mapped to the frame, because a widget's own position counts from its direct parent.
        // Touching the frame's edge still counts as inside.
        EXPECT_TRUE(frame.contains(QRect(w->mapTo(frameOfTop(), QPoint(0, 0)), w->size())));
    }
    saveShot(frameOfTop(), QStringLiteral("scan_input_dialog"));
    saveShot(nav.window.get(), QStringLiteral("scan_input_window"));
    // Ends the scan, so that no task is left waiting on a dialog when TearDown runs.
    find(QStringLiteral("scan-input-cancel"))->click();
    finish(task);
}

TEST_F(ScanDialogTest, CameraButtonWhereOffered)
{
    auto task = ScanInputDialog::show(nav.window.get(), true);
    settle();
    auto* camera = find(QStringLiteral("scan-input-use-camera"));
    ASSERT_NE(camera, nullptr);
    camera->click();
    const auto result = finish(task);
    // Two layers: the optional is empty when the dialog was given up, and the variant inside tells
    // the wish for the camera from other outcomes.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(std::holds_alternative<ScanInputUseCamera>(*result));
}

TEST(ScanGunFieldTest, EachScanReachesTheFunctionAndTheFieldIsReadyAgain)
{
    // Declared before the window, so it outlives the field, whose function refers to it; the
    // window owns the field as its parent.
    QStringList codes;
    QWidget window;
    auto* field = new ScanGunField([&codes](const QString& c) { codes << c; }, &window);
    window.resize(600, 200);
    window.show();
    QCoreApplication::processEvents();
    QLineEdit* edit = field->editor();
    QTest::keyClicks(edit, QStringLiteral("6901234567892"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->text().isEmpty());
    // No click comes between the scans: had the field kept its text, the second code would be
    // joined to the first.
    QTest::keyClicks(edit, QStringLiteral("6909876543210"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Return); // an empty Enter only clears
    EXPECT_EQ(codes, (QStringList{QStringLiteral("6901234567892"), QStringLiteral("6909876543210")}));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(edit->hasFocus());
}
