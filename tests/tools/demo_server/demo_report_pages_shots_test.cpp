// The fourteen report pages drawn over the demo's data, narrow and wide, in the two looks and three
// languages: each page loads its rows from the demo and shows no failure. With TESSARO_SHOTS set
// the pictures are written for a person to look at.

#include "demo_fixture.h"

#include "core/app/app_navigator.h"
#include "core/report/report_chart_page.h"
#include "core/report/report_tab.h"
#include "core/ui/dialogs/hud.h"
#include "features/reports/amount_change_report_page.h"
#include "features/reports/dhlptj_report_page.h"
#include "features/reports/djzftj_report_page.h"
#include "features/reports/dpjygk_report_page.h"
#include "features/reports/hycztj_report_page.h"
#include "features/reports/hyjfbd_report_page.h"
#include "features/reports/hyyecx_report_page.h"
#include "features/reports/hyzctj_report_page.h"
#include "features/reports/hyzhfx_report_page.h"
#include "features/reports/jcxh_report_page.h"
#include "features/reports/spxsfx_report_page.h"
#include "features/reports/syjztj_report_page.h"
#include "features/reports/szjytj_report_page.h"
#include "features/reports/ygyjtj_report_page.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One page to draw: a name for its picture, a way to build it and a test for being filled. The
// name goes into the picture's file name, so it has to differ across both lists.
struct Shown
{
    const char* name;
    // A factory and not a page, because each look, language and size needs a freshly built one.
    std::function<AppPage*()> make;
    // Whether the page has what it loaded on screen.
    std::function<bool(AppPage*)> loaded;
};

// True once the tab has loaded at least once and no load is under way, so a picture is not taken
// in the middle of a reload. A page that is no chart page gives false, which would make the wait
// below run out.
bool tabLoaded(AppPage* page, int tab = 0)
{
    auto* chart = qobject_cast<ReportChartPage*>(page);
    return chart && chart->tab(tab)->loadCount() > 0 && !chart->tab(tab)->loading();
}

// The pages on takings and members. Most are judged by their first tab, while "members" and
// "registrations" wait until their list has items. Their static_cast relies on the make in the
// same entry building exactly that class.
const QList<Shown>& pages()
{
    static const QList<Shown> all{
        {"checkout", [] { return new SYJZTJReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"voided", [] { return new DJZFTJReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"balance", [] { return new SZJYTJReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"overview", [] { return new DPJYGKReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"members", [] { return new HYYECXReportPage; },
         [](AppPage* p) { return static_cast<HYYECXReportPage*>(p)->list()->itemCount() > 0; }},
        {"registrations", [] { return new HYZCTJReportPage; },
         [](AppPage* p) { return static_cast<HYZCTJReportPage*>(p)->list()->itemCount() > 0; }},
        {"recharges", [] { return new HYCZTJReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
    };
    return all;
}

// The seven analysis pages, all judged by their first tab. A new entry whose content is not in tab
// 0 needs a test of its own.
const QList<Shown>& analysisPages()
{
    static const QList<Shown> all{
        {"sales", [] { return new SPXSFXReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"performance", [] { return new YGYJTJReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"customers", [] { return new HYZHFXReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"adjustments", [] { return new AmountChangeReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"usage", [] { return new JCXHReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"points", [] { return new HYJFBDReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
        {"gifts", [] { return new DHLPTJReportPage; }, [](AppPage* p) { return tabLoaded(p); }},
    };
    return all;
}

class DemoReportPagesShots : public DemoTest
{
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        signInRetail();
        // Uses the localizer as a tap: each text the Hud is about to show is recorded and passed
        // on unchanged. This is how a load failure, which a picture alone might not reveal,
        // reaches the test.
        Hud::setTextLocalizer([this](const QString& text) {
            hud << text;
            return text;
        });
    }
    void TearDown() override
    {
        // The localizer holds this fixture's address, so it must be taken out before the fixture
        // is gone; otherwise a later message would write into a dead object.
        Hud::setTextLocalizer({});
        DemoTest::TearDown();
    }
    // Returns void because the fatal assertion inside needs that.
    void showAll(const QList<Shown>& list);
    QStringList hud;
};

// Draws every page of the list in each combination: 2 looks, 3 languages and 2 sizes make 12
// rounds, so a list of seven pages gives 84 pictures.
void DemoReportPagesShots::showAll(const QList<Shown>& list)
{
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        // The scope objects live as long as their loop body, so look and language are set before a
        // page is built and hold until its picture is taken.
        LookScope look(style);
        for (S::Kind kind : {S::Kind::Zh, S::Kind::ZhHant, S::Kind::En}) {
            LanguageScope language(kind);
            for (QSize size : {QSize(600, 900), QSize(1366, 768)}) {
                for (const Shown& shown : list) {
                    // Joins page, look, language number and width, so no two rounds write the same
                    // file. The height is left out because the two widths already differ.
                    const QString name = u"report-%1-%2-%3-%4"_s.arg(
                        QString::fromLatin1(shown.name), QString::fromLatin1(lookName(style)),
                        QString::number(int(kind)), QString::number(size.width()));
                    SCOPED_TRACE(name.toStdString());
                    // Each page gets its own window and navigation, so nothing from the page
                    // before is in the picture.
                    NavHarness nav(size);
                    // Gives the stack a root first, so the report is pushed on top of another
                    // page, as when it is opened from a menu.
                    nav.setRoot(u"ReportPage"_s);
                    AppPage* page = shown.make();
                    AppNavigator::push(page);
                    NavHarness::settle();
                    // Drops the texts gathered so far, including those of earlier pages, so that
                    // what is judged below was shown while this page was loading.
                    hud.clear();
                    // Waits up to 10 seconds while events keep running, which the answers need to
                    // arrive. On a timeout the assertion leaves showAll, so the remaining pages
                    // and rounds of this list are not drawn.
                    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.loaded(page); }, 10000));
                    // The data is there, but its layout and drawing may still be pending; settling
                    // again lets them finish before the window is grabbed.
                    NavHarness::settle();
                    // Joined with bars, so a failure prints the messages the page showed.
                    EXPECT_TRUE(hud.isEmpty()) << hud.join(u'|').toStdString();
                    saveShot(nav.window->grab(), name);
                }
            }
        }
    }
}

TEST_F(DemoReportPagesShots, EveryPageLoadsTheDemoInBothLooksThreeLanguagesAndTwoWidths)
{
    showAll(pages());
}

// Kept apart from the first list, so a page that stops one test does not keep the other seven from
// being drawn.
TEST_F(DemoReportPagesShots, EveryAnalysisPageLoadsTheDemoInBothLooksThreeLanguagesAndTwoWidths)
{
    showAll(analysisPages());
}

} // namespace
