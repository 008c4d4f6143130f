// The style's plain card: painted in the theme's card colour in every look, its column inset by
// the padding it was given.

#include "core/ui/controls/style_card.h"

#include "core/ui/theme/app_theme.h"
#include "support/look_scope.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

TEST(StyleCard, PaintsTheThemesCardColourAndInsetsItsColumn)
{
    const struct
    {
        UiStyle style;
        Brightness brightness;
    } looks[] = {{UiStyle::modern, Brightness::light},
                 {UiStyle::modern, Brightness::dark},
                 {UiStyle::classic, Brightness::light}};
    for (const auto& look : looks) {
        LookScope scope(look.style, look.brightness);
        const QColor card = LookScope::theme().components.cardColor;
        // An outlined card (the classic one) keeps its column inside the outline.
        const BorderSide& outline = LookScope::theme().components.cardOutline;
        const int edge = outline.none ? 0 : int(std::max(1.0, outline.width));
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(20, 20, 20, 20);
        auto* c = new StyleCard(QMargins(16, 12, 10, 6), 8);
        auto* first = new QLabel(QStringLiteral("1"));
        auto* second = new QLabel(QStringLiteral("2"));
        c->column()->addWidget(first);
        c->column()->addWidget(second);
        column->addWidget(c);
        host.resize(240, 160);
        host.show();
        const QImage picture = c->grab().toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() - 3).rgb(), card.rgb())
            << lookName(look.style);
        EXPECT_EQ(first->geometry().topLeft(), QPoint(edge + 16, edge + 12)) << lookName(look.style);
        EXPECT_EQ(second->geometry().top(), first->geometry().bottom() + 1 + 8);
        EXPECT_EQ(first->geometry().right(), c->width() - 1 - edge - 10);
        EXPECT_EQ(second->geometry().bottom(), c->height() - 1 - edge - 6);
    }
}
