#pragma once

// One record of a drill-down list's wide table as one widget: columns of fixed widths, each one
// or two texts, the second under the first, wrapped inside the column, painted by the row. It
// stands where a row of word-wrapped labels in box layouts stood and paints what they painted; a
// list of thousands of records builds a widget a record instead of about sixteen.

#include "core/ui/text/painted_text_row.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <utility>

class ReportTableRow : public QWidget
{
    Q_OBJECT
public:
    // A column's first text and, for a pair, the second.
    using Cell = std::pair<QString, QString>;

    ReportTableRow(const QList<Cell>& cells, QList<int> emphasizedColumns, QList<int> widths, int gap,
                   int minimumHeight, QWidget* parent = nullptr);

    // New column widths: the texts wrap again inside them.
    void setWidths(const QList<int>& widths);
    const QList<int>& widths() const { return widths_; }
    // Where a column's texts stand in the row, as one rectangle (empty for a column without text).
    QRect cellRect(int column) const;
    const PaintedTextRow& painted() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Column
    {
        PaintedText* first = nullptr;
        PaintedText* second = nullptr;
        bool emphasized = false;
    };

    // The texts take the row's font and colours and their places for the widths, once something
    // they depend on changed: a row gets its font and palette only when it is put into the list,
    // and measuring wrapped texts is most of what a row costs.
    void ensurePlaced() const;
    bool applyLook();
    void place();
    static int textHeight(const PaintedText* text, int width);

    PaintedTextRow painted_{this};
    QList<Column> columns_;
    QList<int> widths_;
    int gap_ = 0;
    int minimumHeight_ = 0;
    int height_ = 0;
    bool dirty_ = true;
    bool looked_ = false;
    QFont lookFont_;
    QColor lookPlain_, lookEmphasis_;
};
