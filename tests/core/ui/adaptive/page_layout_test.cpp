// Page bodies declared as columns and rows take their spacings and insets from the theme in force,
// keep their parts in order, and give stretch to the parts that ask for it.

#include "core/ui/adaptive/page_layout.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "support/look_scope.h"

#include <QBoxLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using PageLayout::Gap;
using PageLayout::Inset;

} // namespace

// Crosses eight gaps with seven insets in both looks, 56 layouts each, so a mix-up between spacing
// and margins shows whichever pair it affects.
TEST(PageLayout, GapsAndInsetsAreTheThemesSizes)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        LookScope look(style);
        // Taken once the look is in place, so the expected sizes come from the same theme that
        // column reads.
        const ComponentLooks& c = ThemeManager::instance().current().components;
        const struct
        {
            Gap gap;
            int spacing;
        } gaps[] = {{Gap::none, 0},
                    {Gap::hair, c.hairSpacing},
                    {Gap::tight, c.tightSpacing},
                    {Gap::snug, c.snugSpacing},
                    {Gap::item, c.itemSpacing},
                    {Gap::card, c.cardGap},
                    {Gap::section, c.sectionSpacing},
                    {Gap::loose, c.looseSpacing}};
        const struct
        {
            Inset inset;
            QMargins margins;
        } insets[] = {{Inset::none, {}},
                      {Inset::row, c.rowInset},
                      {Inset::card, c.cardPadding},
                      {Inset::bar, c.barPadding},
                      {Inset::page, c.pagePadding},
                      {Inset::dialog, c.dialogPadding},
                      {Inset::compact, c.compactInset}};
        for (const auto& g : gaps)
            for (const auto& i : insets) {
                // The returned widget has no parent, so the test owns it; the two labels are its
                // children and go with it.
                std::unique_ptr<QWidget> w(PageLayout::column({new QLabel, new QLabel}, g.gap, i.inset));
                ASSERT_NE(w->layout(), nullptr);
                EXPECT_EQ(w->layout()->spacing(), g.spacing) << int(g.gap);
                EXPECT_EQ(w->layout()->contentsMargins(), i.margins) << int(i.inset);
            }
    }
    // The named sizes are no zeros: a page built from them keeps its air.
    const ComponentLooks& c = ThemeManager::instance().current().components;
    // The loop compares the layout with the theme, so sizes that were all zero would pass it. The
    // strict order tight, item, section rules that out.
    EXPECT_GT(c.itemSpacing, c.tightSpacing);
    EXPECT_GT(c.sectionSpacing, c.itemSpacing);
    EXPECT_FALSE(c.rowInset.isNull());
}

// With two gaps the first sets left and right and the second top and bottom. With four the order
// is that of QMargins: left, top, right, bottom.
TEST(PageLayout, InsetsOfSpacingsTakeEachEdgeFromItsGap)
{
    const ComponentLooks& c = ThemeManager::instance().current().components;
    EXPECT_EQ(PageLayout::inset(Gap::none, Gap::card), QMargins(0, c.cardGap, 0, c.cardGap));
    EXPECT_EQ(PageLayout::inset(Gap::section, Gap::none), QMargins(c.sectionSpacing, 0, c.sectionSpacing, 0));
    EXPECT_EQ(PageLayout::inset(Gap::section, Gap::item, Gap::section, Gap::card),
              QMargins(c.sectionSpacing, c.itemSpacing, c.sectionSpacing, c.cardGap));
}

// Each part becomes exactly one layout item, so an index in the braces is also the index in the
// box. The gap between parts is the layout's spacing and adds no item, which is why the count is
// five.
TEST(PageLayout, PartsKeepTheirOrderStretchAndSpaces)
{
    auto* a = new QLabel(QStringLiteral("a"));
    auto* b = new QLabel(QStringLiteral("b"));
    QBoxLayout* nested = PageLayout::columnLayout({new QLabel, new QLabel});
    std::unique_ptr<QWidget> w(PageLayout::row({a, PageLayout::space(Gap::section), PageLayout::part(b, 2),
                                                PageLayout::stretch(3), PageLayout::part(nested, 1)},
                                               Gap::item, Inset::row));
    auto* box = qobject_cast<QBoxLayout*>(w->layout());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->direction(), QBoxLayout::LeftToRight);
    ASSERT_EQ(box->count(), 5);
    EXPECT_EQ(box->itemAt(0)->widget(), a);
    // In a row a space is a spacer with its size in the width; its height would say nothing here.
    EXPECT_EQ(box->itemAt(1)->spacerItem()->sizeHint().width(), PageLayout::spacingOf(Gap::section));
    EXPECT_EQ(box->itemAt(2)->widget(), b);
    EXPECT_EQ(box->stretch(2), 2);
    EXPECT_NE(box->itemAt(3)->spacerItem(), nullptr);
    EXPECT_EQ(box->stretch(3), 3);
    EXPECT_EQ(box->itemAt(4)->layout(), nested);
    EXPECT_EQ(box->stretch(4), 1);
    // Laying out the parts hands them to the new widget, so the unique_ptr frees them all, nested
    // layout included.
    EXPECT_EQ(a->parentWidget(), w.get());
    EXPECT_EQ(nested->direction(), QBoxLayout::TopToBottom);
}

TEST(PageLayout, AHostGivenIsTheOneLaidOut)
{
    QWidget host;
    // The host lives on the stack, so the returned pointer is only compared and never owned.
    QWidget* got = PageLayout::column({new QLabel}, Gap::card, Inset::card, &host);
    EXPECT_EQ(got, &host);
    ASSERT_NE(host.layout(), nullptr);
    EXPECT_EQ(host.layout()->count(), 1);
}

// Below the cap the room between the margins is split 1 : 100 : 1. With margins of 12, a 560-wide
// host has 536 of room and a share of about 5.25, so 5 stays free on each side and the child gets
// 526. At 600 the hundred shares would come to about 565, so the cap of 560 takes over.
TEST(PageLayout, ACentredChildIsCappedAndStandsOffTheEdgesWhereTheRoomIsLess)
{
    const QMargins m = ThemeManager::instance().current().components.compactInset;
    constexpr int kCap = 560;
    constexpr int kHeight = 48;
    // The host's width and the child's: capped on a wide host; on a narrower one a hundred shares
    // of the room between the margins and one each side (the coupon page's 560-wide dialog: 526).
    const struct
    {
        int hostWidth;
        int childWidth;
    } cases[] = {{1000, kCap}, {600, kCap}, {580, 546}, {560, 526}, {300, 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hostWidth);
        auto* child = new QWidget;
        std::unique_ptr<QWidget> host(PageLayout::centred(child, kCap, Inset::compact));
        EXPECT_EQ(child->parentWidget(), host.get());
        EXPECT_EQ(host->layout()->contentsMargins(), m);
        host->resize(c.hostWidth, kHeight);
        // The host is never shown, so no event would run its layout; placing it by hand makes the
        // child's geometry final at once.
        host->layout()->setGeometry(host->rect());
        const QRect r = child->geometry();
        EXPECT_EQ(r.width(), c.childWidth);
        const int left = r.left() - m.left();
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. In a 560-wide
        // host with margins of 12 the last free pixel is 547 and the child ends at 542, which
        // leaves 5.
        const int right = c.hostWidth - m.right() - 1 - r.right();
        // An odd remainder cannot be halved in whole pixels, so the sides may differ by one.
        EXPECT_NEAR(left, right, 1) << "centred";
        EXPECT_GT(left, 0) << "never on the margin itself";
        EXPECT_EQ(r.top(), m.top());
        EXPECT_EQ(r.height(), kHeight - m.top() - m.bottom());
    }
}
