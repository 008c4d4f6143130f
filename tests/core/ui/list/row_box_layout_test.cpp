// The row layout of long lists: a height asked again at a width comes from memory, and every change
// of the row's content or arrangement is measured afresh, answering as a plain box layout does.

#include "core/ui/list/row_box_layout.h"

#include <QApplication>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Text-like content: its height grows as its width shrinks; counts how often it is measured.
class Flowing : public QWidget
{
public:
    explicit Flowing(int length) : length_(length)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void setLength(int length)
    {
        length_ = length;
        // Tells the parent's layout that its sizes are out of date. Without this a height
        // remembered for the old length would go on being given out.
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        ++measured;
        // Rounds up to whole lines of 20: length 600 gives (600 + 399) / 400 = 2 lines, so 40, at
        // width 400, and 3 lines, so 60, at width 260. The floor of 1 keeps a width of zero from
        // being a divisor.
        return 20 * ((length_ + std::max(1, width) - 1) / std::max(1, width));
    }
    QSize sizeHint() const override { return {length_, 20}; }
    // Mutable because the layouts ask through the const heightForWidth().
    mutable int measured = 0;

private:
    int length_;
};

// The same row twice: one in the remembering layout, one in a plain box layout to hold it to.
struct Rows
{
    QWidget remembering;
    QWidget plain;
    Flowing* text;
    Flowing* plainText;
    RowBoxLayout* layout;
    QBoxLayout* plainLayout;

    Rows()
    {
        layout = new RowBoxLayout(QBoxLayout::LeftToRight, &remembering);
        plainLayout = new QHBoxLayout(&plain);
        text = fill(layout);
        plainText = fill(plainLayout);
    }
    // Takes the base class, so both layouts are filled with the same items by the same code. It
    // returns the text of length 600, whose count and changes the tests use; the one of length 90
    // only adds to the column's height.
    static Flowing* fill(QBoxLayout* row)
    {
        auto* thumb = new QWidget;
        thumb->setFixedSize(50, 50);
        row->addWidget(thumb, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        auto* text = new Flowing(600);
        column->addWidget(text);
        column->addWidget(new Flowing(90));
        // The stretch gives the column the width left beside the fixed thumb, so a change of the
        // row's width reaches the text.
        row->addLayout(column, 1);
        return text;
    }
    void both(const std::function<void(QBoxLayout*, Flowing*)>& change)
    {
        change(layout, text);
        change(plainLayout, plainText);
    }
};

TEST(RowBoxLayout, AnswersAsABoxLayoutAndMeasuresEachWidthOnce)
{
    Rows rows;
    const int widths[] = {400, 260, 400, 260, 400};
    for (const int w : widths) {
        EXPECT_EQ(rows.layout->totalHeightForWidth(w), rows.plainLayout->totalHeightForWidth(w)) << w;
        EXPECT_EQ(rows.layout->totalMinimumHeightForWidth(w), rows.plainLayout->totalMinimumHeightForWidth(w)) << w;
    }
    // Taken once both widths have been asked for, so the second loop must add nothing to it. The
    // plain row is not asked again, which means its count in the last check comes from the first
    // loop alone.
    const int measured = rows.text->measured;
    for (const int w : widths) {
        rows.layout->totalHeightForWidth(w);
        rows.layout->totalMinimumHeightForWidth(w);
    }
    EXPECT_EQ(rows.text->measured, measured) << "two widths taken in turn were measured again";
    EXPECT_LT(rows.text->measured, rows.plainText->measured);
}

TEST(RowBoxLayout, AChangeOfContentOrArrangementIsMeasuredAfresh)
{
    struct Case
    {
        const char* name;
        std::function<void(QBoxLayout*, Flowing*)> change;
    };
    const Case cases[] = {
        {"a longer text", [](QBoxLayout*, Flowing* text) { text->setLength(1400); }},
        {"a hidden text", [](QBoxLayout*, Flowing* text) { text->hide(); }},
        {"wider margins", [](QBoxLayout* row, Flowing*) { row->setContentsMargins(40, 30, 40, 30); }},
        {"a wider gap", [](QBoxLayout* row, Flowing*) { row->setSpacing(60); }},
        {"another item", [](QBoxLayout* row, Flowing*) { row->addWidget(new Flowing(300)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        rows.remembering.show();
        rows.plain.show();
        // Asks at 400 and 260 before the change, so that there are old answers to give out
        // wrongly. Width 330 is asked only afterwards and covers a width with no earlier answer.
        for (const int w : {400, 260}) {
            rows.layout->totalHeightForWidth(w);
            rows.layout->totalMinimumHeightForWidth(w);
        }
        rows.both(c.change);
        for (const int w : {400, 260, 330}) {
            EXPECT_EQ(rows.layout->totalHeightForWidth(w), rows.plainLayout->totalHeightForWidth(w)) << w;
            EXPECT_EQ(rows.layout->totalMinimumHeightForWidth(w), rows.plainLayout->totalMinimumHeightForWidth(w)) << w;
        }
    }
}

} // namespace
