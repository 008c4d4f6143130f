/*
 * Answers a row's height questions from a four-slot cache, filled on a miss and emptied by
 * invalidate().
 */
#include "core/ui/list/row_box_layout.h"

RowBoxLayout::RowBoxLayout(Direction direction, QWidget* parent) : QBoxLayout(direction, parent) {}

const RowBoxLayout::Height& RowBoxLayout::heightAt(int width) const
{
    for (const Height& h : heights_)
        if (h.width == width)
            return h;
    // Slots are reused in turn, so a fifth width overwrites the oldest.
    Height& slot = heights_[next_];
    next_ = (next_ + 1) % int(heights_.size());
    // Kept before the minimum is asked: QBoxLayout asks heightForWidth again on the way.
    slot = {width, QBoxLayout::heightForWidth(width), -1};
    slot.minimum = QBoxLayout::minimumHeightForWidth(width);
    return slot;
}

int RowBoxLayout::heightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return -1;
    return heightAt(width).height;
}

int RowBoxLayout::minimumHeightForWidth(int width) const
{
    if (!hasHeightForWidth())
        return -1;
    return heightAt(width).minimum;
}

void RowBoxLayout::invalidate()
{
    // Back to width -1, which no real width matches, so the next question lays the row out again.
    heights_.fill({});
    QBoxLayout::invalidate();
}
