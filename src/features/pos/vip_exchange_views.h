#pragma once

// The member header and the totals bar that the points-exchange goods page and its checkout share.

#include "shared/models/vip_models.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QVariantAnimation;
class PosRetailCartIcon;

// Points, member and balance on the primary colour.
class VipbExchangeHeader : public QWidget
{
    Q_OBJECT
public:
    explicit VipbExchangeHeader(VipInfoModel member, QWidget* parent = nullptr);
    void setMember(VipInfoModel member);
    // Large text: the two figures share the first row and the member goes under them.
    static bool twoRows(double textScale, double baseSize);
    bool isTwoRows() const { return twoRows_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setupContent();
    void refresh();
    void applyTheme();
    void arrange();

    VipInfoModel member_;
    QGridLayout* grid_ = nullptr;
    bool twoRows_ = false;
    QLabel* points_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* balance_ = nullptr;
};

class VipbExchangeBottomBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        qint64 points = 0;
        QString label;
        double labelFontSize = 16;
        std::function<void()> onAction; // none: the button is disabled
        std::optional<QColor> background; // none: the surface colour
        std::optional<qint64> count; // none: no cart badge
        int changeCounter = 0;
    };
    explicit VipbExchangeBottomBar(Options options, QWidget* parent = nullptr);

    // New figures; a changed counter bounces the cart unless motion is reduced.
    void setOptions(Options options);
    QAbstractButton* actionButton() const { return button_; }
    bool bouncing() const;
    // Vertical shift of the cart and scale of its badge at animation value v.
    static double cartShift(double v) { return 10 * v - 5; }
    static double badgeScale(double v);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void rebuildCart();
    void refresh();
    void applyTheme();
    void placeCart();

    Options options_;
    QWidget* cartHost_ = nullptr;
    PosRetailCartIcon* cart_ = nullptr;
    QLabel* pointsLabel_ = nullptr;
    QLabel* points_ = nullptr;
    QAbstractButton* button_ = nullptr;
    QVariantAnimation* bounce_ = nullptr;
};
