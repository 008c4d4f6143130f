/*
 * Checks the soft shadow that a card gets as a separate sibling widget beneath it. Attaching
 * creates the shadow in the card's parent, and from then on it has to follow the card's geometry,
 * stacking, visibility, parent and destruction. The remaining tests look at the picture itself:
 * its margin and falloff, and whether the stretched tile drawn by the widget matches the image
 * computed for the full size. Each scene needs a shown window, except where attaching before the
 * show is the point.
 */
#include "core/ui/theme/card_shadow.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

namespace {

const ShadowSpec kSpec{QColor(20, 40, 120, 90), QPointF(0, 6), 20};

// A window with a card in it, and a widget behind the card that counts its clicks.
struct CardScene
{
    // Owns the card as its parent. A test may still delete the card itself, since a deleted child
    // removes itself from its parent.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* card = nullptr;
    CardScene()
    {
        window->resize(400, 400);
        card = new QWidget(window.get());
        card->setGeometry(100, 100, 160, 120);
        window->show();
        QCoreApplication::processEvents();
    }
};

int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

TEST(CardShadow, ATransparentShadowAttachesNothing)
{
    CardScene scene;
    // Full transparency is enough to skip the shadow, even with a blur set; a default spec is
    // treated the same way.
    EXPECT_EQ(CardShadow::attach(scene.card, ShadowSpec{QColor(0, 0, 0, 0), QPointF(), 20}, 12), nullptr);
    EXPECT_EQ(CardShadow::attach(scene.card, ShadowSpec{}, 12), nullptr);
    EXPECT_EQ(CardShadow::of(scene.card), nullptr);
}

TEST(CardShadow, FollowsTheCardsPlaceStackingVisibilityAndLife)
{
    CardScene scene;
    // A QPointer turns null when the shadow is destroyed, which is what the last check of this
    // test reads.
    QPointer<CardShadow> shadow = CardShadow::attach(scene.card, kSpec, 12);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(CardShadow::of(scene.card), shadow);
    const int r = shadow->reach();
    // Half the blur of 20 is a sigma of 10. Three of those plus the downward offset of 6 make 36,
    // the least margin at which the blur is not cut off.
    EXPECT_GE(r, 3 * 10 + 6) << "the blur and the offset fit inside the reach";
    EXPECT_EQ(shadow->parentWidget(), scene.window.get());
    EXPECT_EQ(shadow->geometry(), scene.card->geometry().adjusted(-r, -r, r, r));
    EXPECT_TRUE(shadow->isVisible());
    // Directly under the card, whatever is raised later.
    const QObjectList& order = scene.window->children();
    // A parent's child list is also its stacking order from bottom to top, so being directly
    // beneath the card means coming right before it in the list.
    EXPECT_EQ(order.indexOf(shadow.data()) + 1, order.indexOf(scene.card));

    scene.card->setGeometry(40, 60, 200, 90);
    EXPECT_EQ(shadow->geometry(), scene.card->geometry().adjusted(-r, -r, r, r));

    auto* other = new QWidget(scene.window.get());
    other->setGeometry(0, 0, 10, 10);
    other->show();
    // Raising moves the card to the end of the list, past the new widget. The shadow has to move
    // too, or that widget would lie between them.
    scene.card->raise();
    EXPECT_EQ(scene.window->children().indexOf(shadow.data()) + 1, scene.window->children().indexOf(scene.card));

    scene.card->hide();
    EXPECT_FALSE(shadow->isVisible());
    scene.card->show();
    EXPECT_TRUE(shadow->isVisible());

    // Moved to another parent with its card, and gone with it.
    auto* holder = new QWidget(scene.window.get());
    holder->setGeometry(0, 0, 400, 400);
    holder->show();
    scene.card->setParent(holder);
    // QWidget::setParent hides the widget, so the card has to be shown again before the shadow can
    // be expected to be visible.
    scene.card->show();
    EXPECT_EQ(shadow->parentWidget(), holder);
    EXPECT_TRUE(shadow->isVisible());
    delete scene.card;
    // Runs pending deleteLater calls, so the check holds whether the shadow is deleted at once or
    // deferred.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shadow.isNull());
}

TEST(CardShadow, ACardBuiltBeforeItsWindowIsShownGetsItsShadowOnShow)
{
    auto window = std::make_unique<QWidget>();
    window->resize(300, 300);
    auto* card = new QWidget(window.get());
    card->setGeometry(50, 50, 100, 100);
    CardShadow* shadow = CardShadow::attach(card, kSpec, 8);
    ASSERT_NE(shadow, nullptr);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(shadow->isVisible());
}

TEST(CardShadow, ClicksPassThroughTheShadow)
{
    CardScene scene;
    CardShadow* shadow = CardShadow::attach(scene.card, kSpec, 12);
    ASSERT_NE(shadow, nullptr);
    // A point in the shadow's margin, outside the card.
    const QPoint inShadow = scene.card->geometry().bottomLeft() + QPoint(-5, 5);
    ASSERT_TRUE(shadow->geometry().contains(inShadow));
    // childAt passes over widgets that are transparent for mouse events and returns null when no
    // other child is there.
    EXPECT_EQ(scene.window->childAt(inShadow), nullptr) << "the point belongs to the window behind";
}

TEST(CardShadow, TheImageFallsOffOutsideTheCardAndLeavesItsMiddleClear)
{
    const QSize card(160, 120);
    const QImage image = CardShadow::shadowImage(card, kSpec, 12);
    const int r = (image.width() - card.width()) / 2;
    ASSERT_GT(r, 0);
    EXPECT_EQ(image.size(), card + QSize(2 * r, 2 * r));
    // Clear under the card, nothing at the far edge, something just outside the card.
    EXPECT_EQ(alphaAt(image, r + card.width() / 2, r + card.height() / 2), 0);
    EXPECT_EQ(alphaAt(image, 0, image.height() / 2), 0);
    EXPECT_EQ(alphaAt(image, image.width() / 2, image.height() - 1), 0);
    // Both samples lie in the third row outside the card, one past its bottom and one before its
    // top, so the offset alone can make them differ.
    const int below = alphaAt(image, image.width() / 2, r + card.height() + 2);
    const int above = alphaAt(image, image.width() / 2, r - 3);
    EXPECT_GT(below, 0);
    EXPECT_GT(below, above) << "the offset throws the shadow downwards";
    // Never darker than its colour.
    int darkest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::max(darkest, alphaAt(image, x, y));
    EXPECT_LE(darkest, kSpec.color.alpha());
}

TEST(CardShadow, TheStretchedTileDrawsWhatTheWholeImageWould)
{
    CardScene scene;
    scene.card->setGeometry(100, 100, 220, 180);
    CardShadow* shadow = CardShadow::attach(scene.card, kSpec, 12);
    ASSERT_NE(shadow, nullptr);
    QImage drawn(shadow->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // DrawChildren without the window background flag leaves unpainted pixels transparent, so the
    // alpha read below belongs to the shadow alone.
    shadow->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    const QImage whole = CardShadow::shadowImage(scene.card->size(), kSpec, 12);
    ASSERT_EQ(drawn.size(), whole.size());
    int worst = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            worst = std::max(worst, std::abs(alphaAt(drawn, x, y) - alphaAt(whole, x, y)));
    // Two steps of 255 leave room for rounding when the tile is stretched, but not for a visible
    // seam.
    EXPECT_LE(worst, 2);
}
