#pragma once

#include "core/ui/theme/theme_values.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

// A soft shadow under a rounded card, painted by a sibling stacked just below it. Unlike a
// graphics effect it never renders the card's subtree off screen, so typing in a field of the
// card repaints only that field; the blurred outline is made once and stretched along the sides.
class CardShadow : public QWidget
{
    Q_OBJECT
public:
    // Shadows `card` (corner radius in pixels); nothing happens for a transparent shadow.
    static CardShadow* attach(QWidget* card, const ShadowSpec& spec, double radius);
    static CardShadow* of(const QWidget* card);

    void setOpacity(double opacity);
    // How far the shadow may reach past the card on every side.
    int reach() const;
    // The shadow image for a card of this size, as drawn with the card's top left at (reach, reach).
    static QImage shadowImage(const QSize& cardSize, const ShadowSpec& spec, double radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    CardShadow(QWidget* card, const ShadowSpec& spec, double radius);
    void follow();

    QPointer<QWidget> card_;
    ShadowSpec spec_;
    double radius_;
    double opacity_ = 1.0;
    QPixmap tile_;
    QImage image_;
    QSize imageFor_;
};
