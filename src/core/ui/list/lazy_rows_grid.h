#pragma once

// A table of text cells whose rows hold their items and cell widgets only near its view: they are
// made as they come near and dropped once far (a grid not shown yet, or not laid out, holds its
// first rows), so a long list costs what a screen of it does. What the rows say comes from the
// grid that stands on this one.

#include <QList>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <utility>

class LazyRowsGrid : public QTableWidget
{
public:
    static constexpr int kHiddenRows = 100;
    // Widgets drawn over cells, made with their rows' texts.
    using CellWidgets = std::function<QWidget*(int row, int column)>;

    void setCellWidgets(CellWidgets make);
    // The rows that hold their texts now: first to last, none when last < first.
    std::pair<int, int> liveRows() const { return {first_, last_}; }
    // How many rows had their texts written since the grid was made.
    int writtenRows() const { return written_; }

protected:
    LazyRowsGrid(QList<Qt::Alignment> alignments, QWidget* parent);

    // How many rows have texts to write, and the texts of one of them in column order.
    virtual int rowsWithTexts() const = 0;
    virtual QStringList rowTexts(int row) const = 0;

    // Writes the rows near the view and drops the far ones.
    void placeRows();
    // Drops every row: the grid starts over with none.
    void clearRows();

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildRow(int r);
    void dropRow(int r);

    QList<Qt::Alignment> alignments_;
    CellWidgets cellWidgets_;
    int first_ = 0;
    int last_ = -1;
    int written_ = 0;
};
