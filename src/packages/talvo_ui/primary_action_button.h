#pragma once

#include <QPushButton>
#include <QRectF>
#include <functional>

// The button of the one main action of a screen. Classic look: the theme's filled button.
// Modern look: the call-to-action gradient, the brand action shadow and, at rest, a soft
// sheen on its left part that stops short of the label.
class PrimaryActionButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PrimaryActionButton(const QString& text, QWidget* parent = nullptr);
    PrimaryActionButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    // None disables the button.
    void setOnPressed(std::function<void()> action);

    // Sheen geometry for a background W×H whose content starts at the given left edges.
    static double highlightWidth(double width, const QList<double>& contentLefts);
    static double highlightBlurSigma(double height);
    // Where the label and icon lie, in the button's coordinates.
    QList<QRectF> contentBounds() const;
    bool showsHighlight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The height of the bands the theme's filled button is painted in.
    static constexpr int kSheetBandRows = 24;
    void init();
    void paintSheetButton();
    bool hovered_ = false;
    std::function<void()> action_;
};
