// Sideways scroll bars of the themed widgets run as the content does: the handle stands at the
// left while the first columns show, and the left arrow scrolls towards them.

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_manager.h"
#include "support/look_scope.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QRect partOf(QScrollBar* bar, QStyle::SubControl part)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

} // namespace

TEST(SideScroll, TheHandleAndTheArrowsRunWithTheContentInEveryLook)
{
    for (const UiStyle style : {UiStyle::modern, UiStyle::classic}) {
        for (const Brightness b : {Brightness::light, Brightness::dark}) {
            for (const bool switched : {false, true}) {
                SCOPED_TRACE(std::string(lookName(style)) + (b == Brightness::dark ? " dark" : " light")
                             + (switched ? ", switched to while shown" : ""));
                LookScope look(switched ? UiStyle::modern : style, switched ? Brightness::light : b);
                QTableWidget table(3, 20);
                table.setProperty("tessaroTable", true);
                for (int c = 0; c < 20; ++c)
                    table.setColumnWidth(c, 120);
                table.resize(400, 200);
                table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                table.show();
                QApplication::processEvents();
                if (switched) {
                    LookScope::apply(style, b);
                    QApplication::processEvents();
                }
                QScrollBar* bar = table.horizontalScrollBar();
                ASSERT_GT(bar->maximum(), 0);
                EXPECT_EQ(table.layoutDirection(), Qt::LeftToRight);
                EXPECT_EQ(bar->layoutDirection(), Qt::LeftToRight);
                EXPECT_FALSE(bar->invertedAppearance());
                bar->setValue(0);
                const QRect atStart = partOf(bar, QStyle::SC_ScrollBarSlider);
                bar->setValue(bar->maximum());
                const QRect atEnd = partOf(bar, QStyle::SC_ScrollBarSlider);
                EXPECT_LT(atStart.center().x(), atEnd.center().x());
                EXPECT_LT(atStart.center().x(), bar->width() / 2);

                // A click on the left arrow scrolls back towards the first columns.
                bar->setValue(bar->maximum() / 2);
                const int before = bar->value();
                const QRect sub = partOf(bar, QStyle::SC_ScrollBarSubLine);
                if (sub.width() > 0) {
                    EXPECT_LT(sub.center().x(), bar->width() / 2) << "the back arrow stands at the left";
                    QTest::mouseClick(bar, Qt::LeftButton, {}, sub.center());
                    EXPECT_LT(bar->value(), before);
                }
                const QRect before_handle = partOf(bar, QStyle::SC_ScrollBarSlider);
                QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2 + sub.width(), bar->height() / 2));
                EXPECT_LT(bar->value(), before) << "a click left of the handle pages back";
                EXPECT_GT(before_handle.left(), 2 + sub.width());
            }
        }
    }
}
