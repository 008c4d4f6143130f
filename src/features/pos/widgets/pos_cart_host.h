#pragma once

// What the cashier pages with a cart share: the cart icon's shake and bump, the width rule of the
// checkout pane beside the cart, Enter as the checkout key, and a rebuilt bar taking the old one's
// place.

#include "core/app/app_navigator.h"

#include <QObject>

#include <functional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class QWidget;

// The two animations the cart icon reads while it paints.
class PosCartPulse : public QObject
{
    Q_OBJECT
public:
    explicit PosCartPulse(QObject* parent);
    QVariantAnimation* shake() const { return shake_; }
    QVariantAnimation* bump() const { return bump_; }
    // The icon grows once and shakes forward, then back.
    void play();
    // Before the views that read the animations go.
    void stop();

private:
    QVariantAnimation* shake_ = nullptr;
    QVariantAnimation* bump_ = nullptr;
};

namespace PosCartHost {

inline constexpr double kPaneLeadingFraction = 0.62;
inline constexpr double kPaneMinTrailing = 360;
inline constexpr double kPaneMaxTrailing = 420;

// The checkout pane's width for a width: 38 % of it within the pane's bounds.
double trailingWidth(double width);
AdaptivePaneOptions checkoutPaneOptions();
// Enter from a keyboard inside the page while its route is on top and no editable text has the focus.
bool isCheckoutKey(const QWidget* page, const QKeyEvent* event);
// The rebuilt widget stands where the old one stood in its parent's layout; the old one goes.
void replaceInLayout(QWidget* old, QWidget* fresh);
// Leaving the page (back arrow, Escape, any pop its route is asked for) empties its cart: with
// goods in it the cashier is asked first. items is the cart's count; call once the page has its
// route (from its first show); later calls change nothing.
void guardLeave(QWidget* page, std::function<qint64()> items);

// The cart panel under its header: the lines scrolling on the card, the caption and the amount on
// one line (stacked at large text), then the checkout button.
struct CartFoot
{
    QScrollArea* lines = nullptr;
    QPushButton* checkout = nullptr;
};
CartFoot addCartFoot(QVBoxLayout* column, QWidget* lines, QLabel* caption, QLabel* amount, const QString& checkoutText,
                     std::function<void()> onCheckout);

} // namespace PosCartHost
