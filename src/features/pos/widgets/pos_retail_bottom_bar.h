#pragma once

// The cashier's amount-and-action bar and its cart icon with the count badge.

#include "core/ui/theme/theme_follower.h"

#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QVariantAnimation;

// The cart image with a count badge; the shake moves the image, the bump lifts the badge.
class PosRetailCartIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 30;

    struct Options
    {
        int count = 0;
        QVariantAnimation* shake = nullptr;
        QVariantAnimation* bump = nullptr;
    };
    explicit PosRetailCartIcon(Options options, QWidget* parent = nullptr);

    // Downward shift of the image, 5 up to 5 down while the shake runs.
    static double shakeOffset(bool running, double value);
    // Top of the badge relative to the box, a hop of up to 4 above -10 while the bump runs.
    static double badgeTop(bool running, double value);

    // The 30 × 30 box inside this widget; the badge may stand outside it, so the widget is
    // larger by these margins and its owner places it by the box.
    QMargins overflow() const;
    QRect boxRect() const;
    QWidget* badge() const;
    QWidget* cartImage() const { return image_; }
    QSize sizeHint() const override;

private:
    void arrange();

    Options options_;
    QWidget* image_ = nullptr;
    class CartBadge* badge_ = nullptr;
};

// A bar with the cart icon, "Amount due", the amount and the action button: one line when it
// fits, else stacked over a full-width button. Draws nothing below 64 wide.
class PosRetailBottomBar : public ThemeFollower<QWidget>
{
    Q_OBJECT
public:
    static constexpr double kMinHeight = 56;
    static constexpr double kMinUsableWidth = 64;

    struct Options
    {
        QString amountDue;
        QString actionLabel;
        std::function<void()> onAction; // none: busy, the button is disabled
        PosRetailCartIcon* cartIcon = nullptr;
        double actionFontSize = 18;
        bool usePrimaryButton = false;
    };
    explicit PosRetailBottomBar(Options options, QWidget* parent = nullptr);

    enum class Arrangement { none, stacked, oneLine };
    static Arrangement arrangementFor(double width, double labelWidth, double amountWidth, double scale16);
    static double actionWidth(double width) { return 0.35 * width; }
    static QString amountLabelText();

    Arrangement arrangement() const { return arrangement_; }
    QAbstractButton* actionButton() const { return action_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupContent();
    void applyTheme() override;
    int arrange(int width, bool place);

    Options options_;
    QWidget* icon_ = nullptr;
    PosRetailCartIcon* cart_ = nullptr;
    QLabel* label_ = nullptr;
    QLabel* amount_ = nullptr;
    QAbstractButton* action_ = nullptr;
    Arrangement arrangement_ = Arrangement::oneLine;
};
