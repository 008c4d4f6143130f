/*
 * Opens the account sheet over a running shell, changes the theme beneath it, and measures on a
 * grabbed image whether the sheet's labels are still readable. The fixture pushes the sheet as a
 * dialog and finds it by name; the test then maps label areas into the grab and compares their
 * pixels with the colour behind them. Rendering is checked rather than palettes, so a label left
 * in its old colour shows up as low contrast. FrameScheduler::settle() has to follow the push and
 * the theme change before anything is looked up or grabbed.
 */
#include "core/app/app_navigator.h"
#include "core/ui/nav/route.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/theme/color_ops.h"
#include "core/utils/detached_task.h"
#include "features/shell/account_sheet.h"
#include "shell_fixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The strongest contrast of any pixel of a label's area against the colour behind its text.
double inkContrast(const QImage& shot, const QRect& area)
{
    // An area wholly outside the image gives 0, below any contrast the caller accepts, so a label
    // placed off the frame fails instead of being skipped.
    const QRect r = area.intersected(shot.rect());
    if (r.isEmpty())
        return 0;
    // The top left pixel stands for the background, which holds as long as no glyph reaches that
    // corner.
    const QColor background = shot.pixelColor(r.topLeft());
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, ColorOps::contrast(shot.pixelColor(x, y), background));
    return best;
}

class AccountSheetTest : public ShellTest
{
protected:
    QWidget* openSheet()
    {
        // pushAdaptive is a coroutine, so it is started detached: awaiting it here would need the
        // test itself to be one.
        launchDetached(
            []() -> QCoro::Task<void> { co_await AppNavigator::pushAdaptive(new AccountSheet, PresentKind::dialog); });
        FrameScheduler::settle();
        return find<QWidget>(u"AccountSheet"_s);
    }
};

} // namespace

// The sheet stays open over the shell while the brightness changes under it (from its own theme
// popup, or the system's): every text must be drawn in the new theme's colours.
TEST_F(AccountSheetTest, TextsFollowABrightnessChangeWhileOpen)
{
    struct Case
    {
        const char* name;
        UiStyle style;
        QSize window;
        Brightness from, to;
        UiStyle toStyle;
    };
    const Case cases[] = {
        {"classic dark to light", UiStyle::classic, QSize(1366, 768), Brightness::dark, Brightness::light,
         UiStyle::classic},
        {"classic light to dark", UiStyle::classic, QSize(1366, 768), Brightness::light, Brightness::dark,
         UiStyle::classic},
        {"modern dark to light", UiStyle::modern, QSize(480, 800), Brightness::dark, Brightness::light,
         UiStyle::modern},
        // The sections make their panels anew for the other style, moving the rows.
        {"classic dark to modern light", UiStyle::classic, QSize(480, 800), Brightness::dark, Brightness::light,
         UiStyle::modern},
    };
    signIn(u"2"_s, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStyle(c.style, c.from);
        openShell(c.window);
        QWidget* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        // The sheet was built under c.from; only now does the theme change, so its existing labels
        // have to follow.
        setStyle(c.toStyle, c.to);
        FrameScheduler::settle();
        auto* view = qobject_cast<RouteView*>(navigator->top()->view());
        ASSERT_NE(view, nullptr);
        QWidget* frame = view->frameWidget();
        const QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Label positions are in logical pixels and the grab in device pixels. At a ratio of 2, a
        // label at x 10 starts at pixel 20.
        const double dpr = shot.devicePixelRatio();
        int checked = 0;
        for (QLabel* label : sheet->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().trimmed().isEmpty() || label->width() < 4)
                continue;
            const QRect area(label->mapTo(frame, QPoint(0, 0)) * dpr, label->size() * dpr);
            EXPECT_GE(inkContrast(shot, area), 3.0)
                << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\"";
            ++checked;
        }
        // Guards against an empty pass: if the filter above dropped the labels, the loop would
        // have checked nothing.
        EXPECT_GE(checked, 6) << "title, three facts with their labels, three actions";
        AppNavigator::popToRoot();
        FrameScheduler::settle();
    }
}
