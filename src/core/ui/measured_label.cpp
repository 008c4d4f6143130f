/*
 * Keeps QLabel's size hints and wrapped heights between layout passes. Each query first calls
 * refresh(), which compares the text, font, margins and other inputs with the last key and drops
 * the kept values when one differs. A value not held is then measured by QLabel and counted in
 * measureCount_.
 */
#include "core/ui/measured_label.h"

#include "core/ui/shown_text.h"

MeasuredLabel::MeasuredLabel(const QString& text, QWidget* parent) : QLabel(ShownText::cut(text), parent) {}

void MeasuredLabel::setText(const QString& text)
{
    QLabel::setText(ShownText::cut(text));
}

void MeasuredLabel::refresh() const
{
    // The style sheet sets the font and the margins when the label is polished: measure after.
    ensurePolished();
    Key now{text(),         font().key(),     contentsMargins(), margin(),  indent(),
            maximumWidth(), int(alignment()), int(textFormat()), wordWrap()};
    if (now == key_)
        return;
    key_ = std::move(now);
    hint_.reset();
    minimumHint_.reset();
    // Lookups stop at heightCount_, so the old entries need no clearing.
    heightCount_ = 0;
    nextHeight_ = 0;
}

QSize MeasuredLabel::sizeHint() const
{
    refresh();
    if (!hint_) {
        ++measureCount_;
        hint_ = QLabel::sizeHint();
    }
    return *hint_;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    refresh();
    if (!minimumHint_) {
        ++measureCount_;
        minimumHint_ = QLabel::minimumSizeHint();
    }
    return *minimumHint_;
}

int MeasuredLabel::heightForWidth(int width) const
{
    refresh();
    for (int i = 0; i < heightCount_; ++i)
        if (heights_[i].first == width)
            return heights_[i].second;
    ++measureCount_;
    const int height = QLabel::heightForWidth(width);
    heights_[nextHeight_] = {width, height};
    // Once the array is full, a new width replaces the oldest one.
    nextHeight_ = (nextHeight_ + 1) % int(heights_.size());
    heightCount_ = std::min(heightCount_ + 1, int(heights_.size()));
    return height;
}
