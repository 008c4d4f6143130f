/*
 * Checks when a rebuilt part of a page gets its final geometry, when it is painted and when the
 * widgets it replaced are deleted. GridPage shows a window of four cards and lets it settle before
 * a test measures anything; its place() puts a successor into a slot and retires the old content.
 * The scope tests rebuild all slots inside a LayoutSettleScope and compare the geometry or heights
 * once the scope has ended. The retire tests follow the old widgets through QPointers, which turn
 * null on deletion, with the paint log giving the order of paints and deletions.
 */
#include "core/ui/adaptive/adaptive_grid.h"
#include "core/ui/adaptive/section_card.h"
#include "core/ui/layout_settle.h"
#include "core/ui/retire_widget.h"
#include "support/window_paint_log.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window like a report page: a scrolling column holding a grid of cards, each card a slot whose
// content a rebuild replaces alone.
struct GridPage
{
    QWidget window;
    QScrollArea* scroll = nullptr;
    AdaptiveGrid* grid = nullptr;
    // The same index names a slot and what it now shows; a slot stays for the page's life, its
    // content changes.
    QList<QWidget*> holders, contents;

    GridPage()
    {
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(QMargins());
        scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        outer->addWidget(scroll);
        auto* column = new QWidget;
        auto* c = new QVBoxLayout(column);
        c->addWidget(new QLabel(QStringLiteral("Heading")));
        grid = new AdaptiveGrid({.minTileWidth = 300, .spacing = 16, .runSpacing = 16});
        c->addWidget(grid);
        c->addStretch(1);
        scroll->setWidget(column);
        for (int i = 0; i < 4; ++i) {
            auto* card = new SectionCard({.title = QStringLiteral("Card %1").arg(i), .margin = QMargins()});
            auto* slot = new QWidget;
            auto* l = new QVBoxLayout(slot);
            l->setContentsMargins(QMargins());
            card->addChild(slot);
            grid->addTile(card);
            holders.append(slot);
            // A null entry first, so place() can read contents.at(i); retireInPlace gets that null
            // on the first fill.
            contents.append(nullptr);
            place(i, tallContent());
        }
        window.resize(800, 600);
        window.show();
        settleAll();
    }

    static QWidget* tallContent()
    {
        auto* w = new QLabel(QStringLiteral("a chart"));
        w->setMinimumHeight(240);
        return w;
    }
    // A short row with a push button, which asks for its layout again as it is polished.
    static QWidget* shortContent()
    {
        auto* row = new QWidget;
        auto* l = new QVBoxLayout(row);
        l->addWidget(new QLabel(QStringLiteral("Loading")));
        l->addWidget(new QPushButton(QStringLiteral("View details")));
        return row;
    }
    void place(int i, QWidget* next)
    {
        QWidget* old = contents.at(i);
        holders.at(i)->layout()->addWidget(next);
        // A child added to a visible parent's layout is otherwise shown only in a later turn of
        // the event loop; the successor has to count in the layout made at the scope's end.
        next->show();
        contents[i] = next;
        retireInPlace(old);
    }
    void replaceAll()
    {
        for (int i = 0; i < holders.size(); ++i)
            place(i, shortContent());
    }
    // processEvents leaves deferred deletes alone when no event loop is running, so they are sent
    // by hand. Several rounds, because handling one event can post the next.
    static void settleAll()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Slots are measured in window coordinates, so a move of any widget around them shows; the
    // grid's own rectangle comes fifth, after the four slots.
    QList<QRect> geometries() const
    {
        QList<QRect> out;
        for (QWidget* s : holders)
            out.append(QRect(s->mapTo(&window, QPoint()), s->size()));
        out.append(grid->geometry());
        return out;
    }
};

TEST(LayoutSettleScope, ARebuildIsLaidOutWhenItsScopeEndsAndPaintedOnce)
{
    GridPage page;
    const QList<QRect> before = page.geometries();
    // Set up after the page has settled, so the paints of its first show are not counted.
    WindowPaintLog log(&page.window);
    QList<QRect> atScopeEnd;
    {
        const LayoutSettleScope outer(page.scroll);
        {
            // A block's own rebuild inside the page's: only the outermost scope lays out.
            const LayoutSettleScope inner(page.grid);
            page.replaceAll();
        }
        EXPECT_EQ(page.geometries(), before) << "an inner scope leaves the layout to the outer one";
    }
    atScopeEnd = page.geometries();
    EXPECT_NE(atScopeEnd, before) << "the short rows make the cards shorter";
    GridPage::settleAll();
    // Nothing the event loop did afterwards moved anything: the geometry was final at the scope's end.
    EXPECT_EQ(page.geometries(), atScopeEnd);
    EXPECT_EQ(log.paintPasses(), 1) << log.entries.join(u' ').toStdString();
}

TEST(LayoutSettleScope, AHiddenPartIsLeftToItsShow)
{
    GridPage page;
    page.window.hide();
    {
        const LayoutSettleScope scope(page.scroll);
        page.replaceAll();
    }
    // Nothing was laid out or delivered for a hidden window; showing it lays it out as usual.
    page.window.show();
    GridPage::settleAll();
    // The tall content asked for at least 240, so a lower slot can only hold the short row.
    for (QWidget* slot : page.holders)
        EXPECT_LT(slot->height(), 240);
}

TEST(RetireInPlace, TheRetiredWidgetGoesAfterThePaintWithoutAnotherPaint)
{
    GridPage page;
    WindowPaintLog log(&page.window);
    QList<QPointer<QWidget>> retired;
    for (QWidget* w : page.contents) {
        retired.append(w);
        log.watchDeletion(w);
    }
    // The checks in the callback see the old widgets before the loop goes on to paint and delete.
    WindowPaintLog::runInEventLoop([&] {
        {
            const LayoutSettleScope scope(page.scroll);
            page.replaceAll();
        }
        for (const QPointer<QWidget>& w : retired) {
            ASSERT_TRUE(w) << "still there until the event loop runs";
            EXPECT_EQ(w->parentWidget()->layout()->indexOf(w), -1) << "out of its slot's layout";
            EXPECT_FALSE(QRect(QPoint(), w->parentWidget()->size()).intersects(w->geometry()))
                << "out of its slot's area, where nothing of it is painted";
        }
    });
    for (const QPointer<QWidget>& w : retired)
        EXPECT_FALSE(w);
    // The successors are painted first, then the four retired views go; where they stood is not
    // painted a second time.
    const QStringList expected{QStringLiteral("painted"), QStringLiteral("deleted"), QStringLiteral("deleted"),
                               QStringLiteral("deleted"), QStringLiteral("deleted")};
    EXPECT_EQ(log.entries, expected);
}

} // namespace

TEST(RetireInPlace, ARetiredSubtreeHoldingTheFocusHandsItOn)
{
    GridPage page;
    QWidget* next = GridPage::shortContent();
    auto* focused = new QPushButton(QStringLiteral("Retry"));
    auto* old = new QWidget;
    auto* l = new QVBoxLayout(old);
    l->addWidget(focused);
    page.place(0, old);
    // The button in the neighbouring slot gives the focus somewhere to go.
    page.place(1, next);
    GridPage::settleAll();
    // A widget has the focus only in the active window; without this the setFocus below would not
    // show in hasFocus().
    page.window.activateWindow();
    focused->setFocus();
    ASSERT_TRUE(focused->hasFocus());
    QPointer<QWidget> gone = old;
    page.place(0, GridPage::shortContent());
    EXPECT_TRUE(gone->isHidden()) << "a retired subtree with the focus is hidden";
    EXPECT_FALSE(focused->hasFocus());
    EXPECT_NE(QApplication::focusWidget(), nullptr) << "the focus moved on instead of staying behind";
    GridPage::settleAll();
    EXPECT_FALSE(gone);
}
