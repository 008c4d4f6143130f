#pragma once

// The filled cards of the member account lists and the labels on them, both following the theme
// in force: a card paints itself at each paint, a label re-reads its style and colour on a
// theme change.

#include "core/ui/theme/theme_follower.h"
#include "core/ui/theme/theme_values.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <functional>

struct AppTheme;
class QVBoxLayout;

class AccountLabel : public ThemeFollower<QLabel>
{
    Q_OBJECT
public:
    using StyleFn = std::function<TextStyle(const AppTheme&)>;
    using ColorFn = std::function<QColor(const QWidget*)>;
    // No colour keeps the theme's text colour of the style.
    AccountLabel(const QString& text, StyleFn style, ColorFn color = {}, QWidget* parent = nullptr);
    QColor shownColor() const { return palette().color(QPalette::WindowText); }

    static StyleFn titleMedium();
    static StyleFn titleSmall();
    static StyleFn bodyMedium();
    static StyleFn bodySmall();
    static ColorFn onSurfaceVariant();

private:
    void applyTheme() override;
    StyleFn style_;
    ColorFn color_;
};

// A card filled in the surface-container-low colour, 16 inside, rows stacked in `column()`.
class AccountCard : public QFrame
{
    Q_OBJECT
public:
    explicit AccountCard(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_ = nullptr;
};
