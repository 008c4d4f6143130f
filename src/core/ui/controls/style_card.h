#pragma once

// A plain card the application's style paints: the theme's card colour, corner radius and outline,
// with no title or rows of its own. For a panel that lays out its own content (a cart beside a
// sale); a card of form rows is a SectionCard.

#include <QFrame>
#include <QMargins>

class QVBoxLayout;

class StyleCard : public QFrame
{
public:
    // `padding` between the card's edges and its column, `spacing` between the column's parts.
    explicit StyleCard(QMargins padding = {}, int spacing = 0, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};
