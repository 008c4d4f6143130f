#include "core/ui/adaptive/two_pane.h"

#include "core/ui/theme/app_theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <optional>

namespace {

// A pane with a plain size hint and, when asked, a height that shrinks as it widens (as wrapped
// text does), so a split that measures it at the wrong width shows it.
class HintPane : public QWidget
{
public:
    explicit HintPane(int height, bool byWidth = false) : height_(height), byWidth_(byWidth) {}
    QSize sizeHint() const override { return QSize(100, height_); }
    bool hasHeightForWidth() const override { return byWidth_; }
    int heightForWidth(int width) const override { return byWidth_ ? 32000 / std::max(1, width) : -1; }

private:
    int height_;
    bool byWidth_;
};

TwoPane::Options fixedTrailing()
{
    return {.minWidth = 1000,
            .trailingWidth = 320,
            .gap = 20,
            .stackedGap = 12,
            .stackedFills = true,
            .trailingCard = true};
}

TEST(TwoPaneFixedTrailing, PanesByWidthAndWindowClass)
{
    struct Case
    {
        const char* label;
        int window;
        int width;
        TwoPane::Options options;
        bool beside;
        QRect leading;
        QRect trailing;
    };
    TwoPane::Options fullHeight = fixedTrailing();
    fullHeight.trailingCard = false;
    TwoPane::Options ownHeights = fixedTrailing();
    ownHeights.stackedFills = false;
    for (const Case& c : {
             // Beside: the trailing pane measured at its own 320, its height 32000 / 320.
             Case{"wide", 1280, 1200, fixedTrailing(), true, QRect(0, 0, 860, 600), QRect(880, 0, 320, 100)},
             Case{"atTheMinimum", 1280, 1000, fixedTrailing(), true, QRect(0, 0, 660, 600), QRect(680, 0, 320, 100)},
             Case{"fullHeightWithoutCard", 1280, 1200, fullHeight, true, QRect(0, 0, 860, 600),
                  QRect(880, 0, 320, 600)},
             // Stacked: the trailing pane at the bottom at its height for the whole width (32000 / 999).
             Case{"belowTheMinimum", 1280, 999, fixedTrailing(), false, QRect(0, 0, 999, 556), QRect(0, 568, 999, 32)},
             // A window of the medium class stacks however wide the split is.
             Case{"mediumWindow", 700, 1200, fixedTrailing(), false, QRect(0, 0, 1200, 562), QRect(0, 574, 1200, 26)},
             Case{"ownHeights", 1280, 800, ownHeights, false, QRect(0, 0, 800, 50), QRect(0, 62, 800, 40)},
         }) {
        SCOPED_TRACE(c.label);
        QWidget window;
        window.resize(c.window, 700);
        TwoPane split(new HintPane(50), new HintPane(40, true), c.options, &window);
        split.resize(c.width, 600);
        EXPECT_EQ(split.isSideBySide(), c.beside);
        const auto [leading, trailing] = split.paneRects(split.size());
        EXPECT_EQ(leading, c.leading);
        EXPECT_EQ(trailing, c.trailing);
    }
}

TEST(TwoPaneFixedTrailing, TheTrailingPaneNeverOutgrowsTheSplitBeside)
{
    QWidget window;
    window.resize(1280, 700);
    TwoPane split(new HintPane(50), new HintPane(900), fixedTrailing(), &window);
    split.resize(1200, 300);
    EXPECT_EQ(split.paneRects(split.size()).second, QRect(880, 0, 320, 300));
}

// A pane that grows after it was placed (a line added to its form) gets its new height.
TEST(TwoPaneFixedTrailing, APaneThatGrowsIsPlacedAgain)
{
    QWidget window;
    window.resize(1280, 700);
    auto* settings = new QWidget;
    auto* lines = new QVBoxLayout(settings);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    auto line = [] {
        auto* l = new QLabel(QStringLiteral("option"));
        l->setFixedHeight(30);
        return l;
    };
    lines->addWidget(line());
    auto* split = new TwoPane(new HintPane(50), settings, fixedTrailing(), &window);
    split->setGeometry(0, 0, 1200, 600);
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(settings->geometry(), QRect(880, 0, 320, 30));
    lines->addWidget(line());
    QApplication::processEvents(); // the layout's request, then the split's placing
    QApplication::processEvents();
    EXPECT_EQ(settings->geometry(), QRect(880, 0, 320, 60));
}

// Beside, the trailing pane stands on the theme's card with rounded corners; stacked, on nothing.
TEST(TwoPaneFixedTrailing, TheCardIsPaintedOnlyBeside)
{
    QWidget window;
    window.resize(1280, 700);
    auto* split = new TwoPane(new QWidget, new HintPane(200), fixedTrailing(), &window);
    window.show();
    const ComponentLooks& looks = AppTheme::of(split).components;
    const QColor card = looks.cardColor.isValid() ? looks.cardColor : AppTheme::of(split).scheme.surface;
    auto paint = [split](int width) {
        split->resize(width, 400);
        QImage image(split->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        split->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage beside = paint(1200);
    EXPECT_EQ(beside.pixelColor(1040, 100), card) << "inside the trailing pane";
    EXPECT_LT(beside.pixelColor(880, 0).alpha(), 255) << "the corner is rounded";
    EXPECT_EQ(beside.pixelColor(1040, 300).alpha(), 0) << "below the pane's own height";
    EXPECT_EQ(beside.pixelColor(870, 100).alpha(), 0) << "in the gap";
    EXPECT_EQ(beside.pixelColor(400, 100).alpha(), 0) << "behind the leading pane";
    const QImage stacked = paint(900);
    EXPECT_EQ(stacked.pixelColor(450, 300).alpha(), 0) << "stacked, the trailing pane has no card";
}

} // namespace
