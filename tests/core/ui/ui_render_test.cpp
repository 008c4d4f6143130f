// Offscreen renders of each dialog in both looks, in English (the longest texts): every frame
// stays within the dialog bounds and shows its content; the pictures land in the temp folder.

#include "core/l10n/l10n.h"
#include "core/l10n/s_en.h"
#include "core/l10n/s_zh.h"
#include "core/ui/dialogs/dialogs.h"
#include "core/ui/nav/route_view.h"
#include "core/ui/theme/ui_style_probe.h"
#include "support/await_task.h"
#include "support/language_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Opens five dialogs at two widths in two looks, so one run saves twenty pictures.
TEST(DialogRenders, EveryDialogFitsItsFrameInBothLooks)
{
    LanguageScope language(S::Kind::En);
    for (bool classic : {false, true}) {
        // The probe replaces the style lookup for all widgets. It captures the flag by value, so
        // it does not depend on the loop variable.
        UiStyleProbe::setProbe([classic](const QWidget*) { return classic; });
        for (int width : {480, 900}) {
            // A new harness for each width starts from a fresh window with HomePage as the root
            // below the dialogs.
            NavHarness nav(QSize(width, 700));
            nav.setRoot(u"HomePage"_s);
            struct Shot
            {
                const char* name;
                std::function<void()> open;
            };
            // The entries just open their dialogs; no answer is awaited, and the pop below closes
            // each one.
            const Shot shots[] = {
                {"alert", [] { Dialogs::alert(u"The member card has expired and cannot be used for payment."_s); }},
                {"ask", [] { Dialogs::ask(u"Delete this goods record? This cannot be undone."_s, {}, false, true); }},
                {"select",
                 [] {
                     Dialogs::select({u"Cash"_s, u"Bank card"_s, u"Stored-value card"_s});
                 }},
                {"sheet",
                 [] {
                     Dialogs::sheet({u"Take photo"_s, u"Choose from album"_s}, u"Change picture"_s);
                 }},
                {"pay", [] { Dialogs::payPassword(u"128.50"_s, u"Payment password"_s); }},
            };
            for (const Shot& shot : shots) {
                SCOPED_TRACE(testing::Message() << shot.name << " classic=" << classic << " width=" << width);
                shot.open();
                // The new route has to be settled before its view is measured and drawn.
                NavHarness::settle();
                auto* view = qobject_cast<RouteView*>(nav.navigator->top()->view());
                ASSERT_NE(view, nullptr);
                const QRect frame = view->frameWidget()->geometry();
                EXPECT_GT(frame.height(), 80);
                // The limit is the window width up to 640: a 480 window allows 480, a 900 window
                // allows 640.
                EXPECT_LE(frame.width(), std::min(width, 640));
                const QImage image = nav.window->grab().toImage();
                // The name joins dialog, look and width, as in ui_alert_classic_480, so no picture
                // overwrites another from this run.
                saveShot(image,
                         u"ui_%1_%2_%3"_s.arg(QString::fromLatin1(shot.name), classic ? u"classic"_s : u"modern"_s)
                             .arg(width));
                // Popping brings HomePage back to the top, so the next dialog does not open above
                // this one.
                nav.navigator->pop();
                NavHarness::settle();
            }
        }
    }
    // The probe is global state, so an empty one is set at the end to keep the last look out of
    // later tests.
    UiStyleProbe::setProbe({});
}

} // namespace
