/*
 * Checks what a painted button really draws and which font it keeps, in both the modern and
 * classic styles. Labels are tested by rendering the button onto a paint device that records text
 * instead of drawing pixels, so an elided label is read back as the string that reached the paint
 * engine. The label font is checked on a shown window before and after a theme change. The focus
 * ring is checked by sampling pixels of a grabbed image, which needs an active window. Each look
 * is put in force before its buttons are made.
 */
#include "core/ui/controls/painted_button.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/color_ops.h"
#include "core/ui/theme/theme_manager.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A paint device that keeps the texts drawn on it, as they reach the engine: after eliding.
class TextRecorder : public QPaintDevice
{
public:
    // The size has to be that of the widget to be rendered, as the painter learns the device's
    // extent from metric().
    explicit TextRecorder(QSize size) : size_(size) {}
    ~TextRecorder() override = default;
    // QPainter asks the device for its engine when painting begins; handing out the same member
    // each time lets texts() read the record after the painter is gone.
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    // Fixed answers for size, resolution and depth stand in for a real screen. At 96 dpi and a
    // pixel ratio of 1 the recorded text does not depend on the scaling of the machine's display.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is a fixed-point number, so a ratio of 1 is the scale factor itself
            // and agrees with the case above.
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    // A paint engine that drops all drawing but text. It claims all features so that QPainter
    // hands operations over directly instead of emulating them, for instance by turning them into
    // images, where the text would be lost.
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(AllFeatures) {}
        // Returning false would make QPainter::begin() fail, and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // Text arrives here after layout and eliding. One label can come as several items, for
        // example where the font changes between scripts, so they are kept in order and joined by
        // the reader.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    QSize size_;
    // Mutable because paintEngine() is const but must return a pointer the painter can write
    // through.
    mutable Engine engine_;
};

// The label as a button of that width paints it; 0 is the button's size hint.
QString paintedLabel(const QString& label, bool withIcon, int width)
{
    PaintedButton button(label, PaintedButton::filledLook([](const QWidget*) { return QColor(Qt::darkBlue); }));
    if (withIcon) {
        QPixmap icon(20, 20);
        icon.fill(Qt::white);
        button.setIcon(QIcon(icon));
        button.setIconSize(QSize(20, 20));
    }
    // The style sheet's font and padding count towards the size hint, so the button is polished
    // before the hint is read.
    button.ensurePolished();
    // Only the width is forced; the height is the hint's in each case, so a cut label is due to
    // the width alone.
    button.resize(width > 0 ? width : button.sizeHint().width(), button.sizeHint().height());
    TextRecorder device(button.size());
    button.render(&device);
    return device.texts().join(QString());
}

TEST(PaintedButtonLabel, WholeAtItsSizeHintAndCutOnlyWhenTooNarrow)
{
    const QString ellipsis(QChar(0x2026));
    // Width 0 asks for the size hint, where the label must be whole with or without an icon. The
    // 400 row has room to spare, and the 90 and 70 rows are too narrow for the long label.
    const struct
    {
        const char* name;
        QString label;
        bool icon;
        int width;
        bool whole;
    } cases[] = {
        {"icon, short word", QStringLiteral("Search"), true, 0, true},
        {"icon, two words", QStringLiteral("Sync order"), true, 0, true},
        {"icon, Chinese", QStringLiteral("查询"), true, 0, true},
        {"icon, wider than needed", QStringLiteral("Search"), true, 400, true},
        {"no icon, short word", QStringLiteral("Search"), false, 0, true},
        {"icon, far too narrow", QStringLiteral("Check payment result"), true, 90, false},
        {"no icon, far too narrow", QStringLiteral("Check payment result"), false, 70, false},
    };
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(style == UiStyle::modern ? "modern, " : "classic, ") + c.name);
            const QString shown = paintedLabel(c.label, c.icon, c.width);
            if (c.whole) {
                EXPECT_EQ(shown, c.label);
            } else {
                EXPECT_TRUE(shown.endsWith(ellipsis)) << shown.toStdString();
                // Without its final ellipsis, the shown text must be the start of the label: the
                // cut is at the end, and no letters are changed or skipped.
                EXPECT_TRUE(c.label.startsWith(shown.chopped(1))) << shown.toStdString();
            }
        }
    }
}

// The application sheet sets one font size on every push button and sets it again on every theme
// change; a painted button given its own label font keeps it through both.
TEST(PaintedButtonLabelFont, KeptThroughTheSheetAndAThemeChange)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(style == UiStyle::modern ? "modern" : "classic");
        LookScope look(style);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* plain = new PaintedButton(QStringLiteral("Key"),
                                        PaintedButton::textLook([](const QWidget*) { return QColor(Qt::black); }));
        auto* sized = new PaintedButton(QStringLiteral("Key"),
                                        PaintedButton::textLook([](const QWidget*) { return QColor(Qt::black); }));
        // A copy of the button's own font with just the pixel size changed, so family and weight
        // stay as they were.
        QFont big = sized->font();
        big.setPixelSize(37);
        sized->setLabelFont(big);
        column->addWidget(plain);
        column->addWidget(sized);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(sized->font().pixelSize(), 37) << "after the first polish";
        // The plain button shows that 37 is not the size the sheet gives; otherwise the check
        // above would prove nothing.
        EXPECT_NE(plain->font().pixelSize(), 37);

        ThemeManager::instance().setTheme(AppTheme::build(ThemePalette::green, Brightness::dark));
        // Lets posted style and font changes arrive before the font is read again.
        QApplication::processEvents();
        EXPECT_EQ(sized->font().pixelSize(), 37) << "after a theme change re-applies the sheet";
        // The larger font must also count in the layout, not just in the painting.
        EXPECT_GT(sized->sizeHint().height(), plain->sizeHint().height());
    }
}

} // namespace

namespace {

// A focused filled button shows its ring: in the primary colour over a primary fill it would not.
TEST(PaintedButtonFocus, AFilledButtonsRingStandsOutFromItsFill)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        SCOPED_TRACE(style == UiStyle::modern ? "modern" : "classic");
        LookScope look(style);
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // The fill is a function of the widget, read from its theme, so the same primary colour
        // can be taken as the reference below.
        auto* button = new PaintedButton(QStringLiteral("保存"), PaintedButton::filledLook([](const QWidget* w) {
                                             return AppTheme::of(w).scheme.primary;
                                         }));
        // A second widget to take the focus, so that the button can be sampled without it.
        auto* other = new QPushButton(QStringLiteral("other"));
        layout->addWidget(button);
        layout->addWidget(other);
        button->setFixedSize(160, 48);
        host.show();
        host.activateWindow();
        // A widget has the keyboard focus only in the active window; without this wait the focused
        // sample could show no ring.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        const QColor fill = AppTheme::of(button).scheme.primary;
        // The ring lies inside the fill, which stays round it: at the edge a ring in the label's
        // colour melted into the light page around the button.
        const auto at = [&](int y) {
            // The grabbed image is in device pixels while x and y are in widget units. At a ratio
            // of 2, the point (40, 4) is pixel (80, 8).
            const QImage shot = button->grab().toImage();
            const qreal dpr = shot.devicePixelRatio();
            return shot.pixelColor(int(40 * dpr), int(y * dpr));
        };
        other->setFocus();
        QApplication::processEvents();
        const QColor unfocused = at(4);
        button->setFocus();
        QApplication::processEvents();
        const QColor focused = at(4);
        // Contrast runs from 1 for equal colours upwards: below 1.5 the sample counts as the fill,
        // from 3.0 as a clearly visible ring. The button still has the focus for the last sample,
        // so y = 1 tests the edge outside the ring and y = 4 the ring itself.
        EXPECT_LT(ColorOps::contrast(unfocused, fill), 1.5) << "no ring without focus";
        EXPECT_GE(ColorOps::contrast(focused, fill), 3.0) << focused.name().toStdString();
        EXPECT_LT(ColorOps::contrast(at(1), fill), 1.5) << "the fill stays at the edge";
    }
}

} // namespace
