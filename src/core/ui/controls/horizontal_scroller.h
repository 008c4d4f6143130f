#pragma once

// A strip of controls (a segment bar, chips) that scrolls sideways when it is wider than its
// place and stands centred when it is not.

#include <QScrollArea>

class HorizontalScroller : public QScrollArea
{
public:
    // `below`: room kept under the strip, where the scroll bar shows while the strip overflows.
    // The height is fixed to the strip's own and that room, so the strip never scrolls upwards.
    explicit HorizontalScroller(QWidget* strip, int below = 0, QWidget* parent = nullptr);

    QWidget* strip() const { return strip_; }

private:
    QWidget* strip_;
};
