#pragma once

#include <QBoxLayout>
#include <array>

// A box layout for the rows of a long list. It remembers its height for the last few widths it
// was asked: a scroll area asks every row at its hint's width and at the viewport's width on each
// pass, and QBoxLayout keeps one width only, so each pass would lay out every row again.
// Anything that changes a row reaches it as invalidate(), which forgets the heights.
class RowBoxLayout : public QBoxLayout
{
public:
    explicit RowBoxLayout(Direction direction, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    void invalidate() override;

private:
    struct Height
    {
        int width = -1;
        int height = -1;
        int minimum = -1;
    };
    const Height& heightAt(int width) const;

    mutable std::array<Height, 4> heights_;
    mutable int next_ = 0;
};
