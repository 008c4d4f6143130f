#pragma once

// A table of a report tab's rows that writes only the rows near its view: their texts are made
// as they come near and dropped once far (a grid not shown yet holds its first rows), so an answer
// of 100,000 rows costs what a screen of them does. It follows its tab: a further page of the
// answer it shows adds rows that cost nothing until they come near; another answer starts over.

#include "core/model/json.h"

#include <QPointer>
#include <QTableWidget>
#include <functional>
#include <memory>

class JsonModel;
class ReportTab;

class ReportRowsGrid : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int kHiddenRows = 100;
    // The texts of one row's cells, in column order.
    using Cells = std::function<QStringList(const JsonMap& row)>;
    // Widgets drawn over cells, made with their rows' texts.
    using CellWidgets = std::function<QWidget*(int row, int column)>;

    // Without rows until syncRows: what sizes the rows and columns is set while there are none,
    // since a table told of a new row height or fit after 100,000 rows places or visits each.
    ReportRowsGrid(ReportTab* tab, QList<Qt::Alignment> alignments, Cells cells, QWidget* parent = nullptr);

    // Takes the tab's rows as they are now; from then on it follows each change of the tab.
    void syncRows();

    void setCellWidgets(CellWidgets make);
    // The rows that hold their texts now: first to last, none when last < first.
    std::pair<int, int> liveRows() const { return {first_, last_}; }
    // How many rows had their texts written since the grid was made.
    int writtenRows() const { return written_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeRows();
    void buildRow(int r);
    void dropRow(int r);

    QPointer<ReportTab> tab_;
    QList<Qt::Alignment> alignments_;
    Cells cells_;
    CellWidgets cellWidgets_;
    // The answer the rows are of: the tab's count of first pages taken, and its first row.
    int answer_ = -1;
    std::weak_ptr<JsonModel> firstRow_;
    int first_ = 0;
    int last_ = -1;
    int written_ = 0;
    bool following_ = false;
};
