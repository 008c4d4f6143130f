// Offscreen renders of the page chrome, the form rows, the search bar and switches in both looks,
// in English: the bar keeps its height rules, nothing spills out of its row, and the pictures land
// in the temp folder for review.

#include "../ui_sample_pages.h"
#include "core/ui/nav/route_view.h"
#include "support/language_scope.h"
#include "support/look_scope.h"
#include "support/nav_harness.h"
#include "support/shots.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Every label of the widget lies inside its parent: no clipped or spilled row content.
void expectLabelsInside(QWidget* root)
{
    // The search goes through the whole tree, but a label is compared with its direct parent only,
    // not with the root.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Visibility is taken relative to the root, so labels hidden on purpose are passed over
        // whether or not the root itself is on screen.
        if (!label->isVisibleTo(root) || !label->parentWidget())
            continue;
        // geometry() is in the parent's coordinates, so it can be compared with the parent's
        // rect(), which starts at 0, 0. An empty rectangle passes, as it takes up no room.
        const QRect inParent = label->geometry();
        const QRect parent = label->parentWidget()->rect();
        EXPECT_TRUE(parent.contains(inParent) || inParent.isEmpty())
            << label->objectName().toStdString() << " " << label->text().left(30).toStdString();
    }
}

TEST(ChromeRenders, SampleFormPageInBothLooks)
{
    LanguageScope en(S::Kind::En);
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        for (int width : {420, 900}) {
            SCOPED_TRACE(testing::Message() << lookName(style) << " " << width);
            // The look is set before the harness and the page are built, and outlives the harness,
            // because locals are destroyed in reverse order.
            LookScope look(style);
            NavHarness nav(QSize(width, 1000));
            // A root must be there first: the back button checked below belongs to a page pushed
            // on top of another.
            nav.setRoot(u"HomePage"_s);
            auto* page = new SampleFormPage;
            AppNavigator::push(page);
            nav.settle();
            ASSERT_NE(page->scaffold->leadingButton(), nullptr) << "pushed pages get a back button";
            EXPECT_GE(page->scaffold->bar()->height(), 56);
            expectLabelsInside(page);
            saveShot(nav.window->grab(), u"form_%1_%2"_s.arg(QLatin1String(lookName(style))).arg(width));
        }
    }
}

} // namespace

namespace {

TEST(ChromeRenders, SearchBarsAndSwitchesInBothLooks)
{
    LanguageScope en(S::Kind::En);
    for (UiStyle style : {UiStyle::classic, UiStyle::modern}) {
        SCOPED_TRACE(lookName(style));
        LookScope look(style);
        QWidget page;
        page.setObjectName(u"tessaroPage"_s);
        auto* column = new QVBoxLayout(&page);
        auto* empty =
            new LegacySearchBar({u"Member name, phone or card number"_s, [](const QString&) {}, [] {}, false, {}});
        // Starts with text in it, unlike the bar above, which is why its clear button is expected
        // to be visible further down.
        auto* filled = new LegacySearchBar({u"Search"_s, [](const QString&) {}, [] {}, true, u"Milk tea"_s});
        auto* modern = new AppSearchField({u"Search goods by name or barcode"_s, {}, {}, {}, 56, {}});
        column->addWidget(empty);
        column->addWidget(filled);
        column->addWidget(modern);
        auto* row = new QHBoxLayout;
        row->addWidget(new SevenSwitch({true, [](bool) {}, 60, 30, u"On"_s}));
        row->addWidget(new SevenSwitch({false, [](bool) {}, 60, 30, u"Off"_s}));
        row->addWidget(new SevenSwitch({true, [](bool) {}, 40, 20, u"Small"_s}));
        // The one switch without a callback, so the picture holds the disabled form next to the
        // working ones.
        row->addWidget(new SevenSwitch({true, {}, 60, 30, u"Disabled"_s}));
        row->addWidget(new SegmentSwitch(u"Default"_s, u"Custom"_s, true, [](bool) {}));
        // The stretches here and in the column take the spare room, so the controls are not pulled
        // apart to fill 480 by 340.
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
        page.resize(480, 340);
        page.show();
        filled->field()->setFocus();
        // Lets the pending layout and focus events run before heights are read and the picture is
        // taken.
        QApplication::processEvents();
        EXPECT_GE(empty->height(), 50);
        EXPECT_TRUE(filled->clearButton()->isVisible());
        expectLabelsInside(&page);
        saveShot(page.grab(), u"search_switches_%1"_s.arg(QLatin1String(lookName(style))));
    }
}

TEST(ChromeRenders, BrandPageAndLongTitle)
{
    LanguageScope en(S::Kind::En);
    LookScope look(UiStyle::modern);
    // Both rounds share the options, header height included; only the brand flag, the title and
    // the page name differ.
    for (bool brand : {true, false}) {
        NavHarness nav(QSize(420, 700));
        nav.setRoot(u"HomePage"_s);
        auto* page = new PlainPage(brand ? u"BrandPage"_s : u"LongTitlePage"_s);
        NavScaffoldOptions o;
        o.title = brand ? u"Storefront"_s : u"Supplier reconciliation statement for this accounting period"_s;
        o.subtitle = u"Everything your customers see of the shop"_s;
        o.brandHeader = brand;
        o.headerHeight = 120;
        o.motto = u"Serve every guest well"_s;
        auto* body = new QLabel(u"Page body"_s);
        body->setAlignment(Qt::AlignCenter);
        o.body = body;
        NavAction::Options done;
        done.label = u"Done"_s;
        done.onPressed = [] {};
        o.actions = {new NavAction(done)};
        auto* scaffold = new NavScaffold(o, page);
        (new QVBoxLayout(page))->addWidget(scaffold);
        // Possible only now that the page has its layout. Without margins the bar gets the full
        // width of the page, and the title wraps against that.
        page->layout()->setContentsMargins(0, 0, 0, 0);
        AppNavigator::push(page);
        nav.settle();
        // Only the long title is held to a height here; the brand round just has to build and
        // leave its picture.
        if (!brand) {
            EXPECT_GT(scaffold->bar()->height(), 56) << "the long title wraps and the bar grows";
        }
        saveShot(nav.window->grab(), brand ? u"brand_page"_s : u"long_title"_s);
    }
}

} // namespace
