#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>
#include <optional>

// How a painted button looks; an invalid fill or outline draws none.
struct ButtonLook
{
    QColor fill;
    QColor text;
    QColor outline;
    double radius = 10;
    Qt::Alignment alignment = Qt::AlignCenter;
    int padding = 12; // left and right of the text
};

// A push button that paints itself from a look worked out at each paint, from the theme in force
// then: it follows every theme change without a style sheet or a slot. Hover and press lay a light
// overlay of the text colour; focus draws the theme's focus ring; disabled greys out.
class PaintedButton : public QPushButton
{
    Q_OBJECT
public:
    using LookFn = std::function<ButtonLook(const QWidget* button)>;
    PaintedButton(const QString& text, LookFn look, QWidget* parent = nullptr);
    void setLook(LookFn look);
    // The look as the next paint draws it.
    ButtonLook look() const;
    // The label's font, kept through every re-polish: the application sheet gives push buttons one
    // font size, and a painted button that sizes its own label must not lose it on a theme change.
    void setLabelFont(const QFont& font);

    // Ready-made looks from the theme's roles, with the theme's button radius.
    static LookFn filledLook(std::function<QColor(const QWidget*)> background);
    static LookFn outlinedLook(std::function<QColor(const QWidget*)> foreground,
                               std::function<QColor(const QWidget*)> outline);
    static LookFn textLook(std::function<QColor(const QWidget*)> foreground);
    // A full-width row of a list: text at the start, no outline.
    static LookFn rowLook(std::function<QColor(const QWidget*)> foreground);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    LookFn look_;
    std::optional<QFont> labelFont_;
};
