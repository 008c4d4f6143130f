#pragma once

// One goods line of a bill: its picture beside its label and value pairs when there is room, above
// them otherwise. The line is one widget (and its picture): the pairs are painted texts in its own
// layouts, placed and drawn as the labels of a section's lines are. A bill may have any number of
// lines, and a widget a text under the application's sheet was most of what one cost.

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class PaintedPicture;
class PaintedWrappedText;
class QBoxLayout;
class QSpacerItem;

class BillGoodsLine : public QWidget
{
    Q_OBJECT
public:
    struct Pair
    {
        QString label;
        QString value;
        bool struck = false; // the value struck through
    };

    // The goods' picture: fetched by its goods id, the placeholder meanwhile and when it has none.
    struct Picture
    {
        QString goodsId;
        QString placeholder; // an application image; none leaves the box empty
    };
    static constexpr int kPictureSize = 60;

    // `ruled`: a one-pixel rule above it, between it and the line before.
    BillGoodsLine(const Picture& picture, const QList<Pair>& pairs, bool classic, bool ruled,
                  QWidget* parent = nullptr);

    // Whether the picture stands beside the texts at a width, and whether a pair's value goes under
    // its label at the width the pair gets.
    static bool besideAt(int width, double textScale) { return width >= 280 && textScale < 1.5; }
    static bool stackedAt(int width, double textScale) { return width < 240 || (width < 480 && textScale >= 1.5); }

    // The pairs as shown, in order.
    QList<Pair> pairs() const;
    // Where the picture and the column of the pairs stand.
    QRect pictureRect() const;
    QRect textsRect() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row
    {
        QBoxLayout* box;
        QSpacerItem* gap;
        PaintedWrappedText* label;
        PaintedWrappedText* value;
    };
    void arrange(int width);
    void fontChanged();
    bool showTip(const QPoint& at, const QPoint& global);

    QBoxLayout* box_ = nullptr;
    // A picture with no goods id to fetch is only its placeholder, painted here.
    PaintedPicture* placeholder_ = nullptr;
    QBoxLayout* texts_ = nullptr;
    QList<Row> rows_;
    bool ruled_;
    int stacked_ = -1; // how the pairs stand now: not yet, side by side (0) or stacked (1)
    QColor rule_;
};
