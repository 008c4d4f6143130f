#pragma once

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/classic_buttons.h"

#include <QString>
#include <QWidget>
#include <utility>

// The small borderless chip of the goods cells ("商品", "库警", ...), painted in the skin's
// container colours of the theme in force.
class GoodsTag : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinHeight = 24;
    static constexpr double kTextSize = 12;

    GoodsTag(const QString& text, LegacyButtonSkin skin, double minWidth, QWidget* parent = nullptr);

    QString text() const { return text_; }
    LegacyButtonSkin skin() const { return skin_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The background and text colours of a skin.
    static std::pair<QColor, QColor> colors(const AppTheme& theme, LegacyButtonSkin skin);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont font() const;

    QString text_;
    LegacyButtonSkin skin_;
    double minWidth_;
};
