#pragma once

#include "core/ui/theme/theme_values.h"

#include <QColor>
#include <QFrame>
#include <QIcon>

#include <functional>
#include <optional>

struct AppTheme;
class S;
class QLabel;

// A statistic: a label over a value, on a card. Money values get a currency sign and are spoken
// as amounts; a gradient turns the tile into a brand tile.
class StatTile : public QFrame
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        QString value;
        std::function<void()> onTap;
        bool money = false;
        bool transparent = false;
        QIcon icon;
        QIcon largeIcon;
        std::optional<LinearGradientSpec> gradient;
        std::optional<QColor> valueColor;
        bool leading = false;
        bool decoratedSurface = false;
    };
    enum class Layout { leading, standard, largeIcon };

    explicit StatTile(Options options, QWidget* parent = nullptr);

    // What a screen reader says: the label, a line break and the value (an amount in money mode).
    static QString spokenText(const Options& options, const S& set);
    static QColor valueColorFor(const Options& options, const AppTheme& theme);
    static Layout layoutFor(const Options& options);
    static int innerPadding(const Options& options);
    // Whether "¥" goes before the value.
    static bool showsCurrencyPrefix(const Options& options);
    static bool paintsDecoratedSurface(const Options& options, const AppTheme& theme);
    static QColor cardColorFor(const Options& options, const AppTheme& theme);

    const Options& options() const { return options_; }
    bool showsLargeIcon() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    Options options_;
    QWidget* largeIcon_ = nullptr;
    QWidget* surface_ = nullptr;
};
