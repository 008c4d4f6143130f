#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>
#include <optional>

struct AppTheme;

// The classic look's button: a flat or sheened surface with a contrasting label.
class ClassicButtonSurface : public QPushButton
{
    Q_OBJECT
public:
    struct Options
    {
        QString label;
        std::function<void()> onPressed; // none disables
        QColor color;
        std::optional<QColor> textColor;
        double radius = 4;
        bool gradient = false;
        double fontSize = 16;
    };
    explicit ClassicButtonSurface(Options options, QWidget* parent = nullptr);

    struct Look
    {
        QColor base, text, sheen;
        bool gradient = false;
    };
    static Look lookFor(const Options& options, const AppTheme& theme);
    const Options& options() const { return options_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    Options options_;
};

// The single button of the stock count scan panel's header.
class LegacyButton : public QWidget
{
    Q_OBJECT
public:
    LegacyButton(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
    QPushButton* button() const { return button_; }

private:
    QPushButton* button_ = nullptr;
};

// The colour skin of the goods cells' small tags; the cells pick their colour pair by it.
enum class LegacyButtonSkin { blue, orange };
