#pragma once

class QWidget;

// The width class of the window. Compact below 600, medium below 840, expanded below 1200, large from 1200.
class WindowClass
{
public:
    enum Value { compact, medium, expanded, large };

    constexpr WindowClass(Value value = compact) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // The class of the window that holds the widget (its top-level width), or of the width an
    // ancestor narrows its subtree to.
    static WindowClass of(const QWidget* context);
    // Everything inside `root` is classed by `width` instead of its window's, until the root goes.
    static void narrowSubtree(QWidget* root, double width);
    static WindowClass forWidth(double width);

    // Expanded or large: wide enough for two panes.
    constexpr bool isWide() const { return value_ == expanded || value_ == large; }
    // The side padding of page bodies, cards, action bars and panes.
    constexpr int sidePadding() const
    {
        switch (value_) {
        case compact:
            return 16;
        case medium:
        case expanded:
            return 24;
        case large:
            return 32;
        }
        return 16;
    }

private:
    Value value_;
};
