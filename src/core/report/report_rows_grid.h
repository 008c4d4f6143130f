#pragma once

// A table of a report tab's rows that writes only the rows near its view: their texts are made
// as they come near and dropped once far (a grid not shown yet holds its first rows), so an answer
// of 100,000 rows costs what a screen of them does. It follows its tab: a further page of the
// answer it shows adds rows that cost nothing until they come near; another answer starts over.

#include "core/model/json.h"
#include "core/ui/list/lazy_rows_grid.h"

#include <QPointer>
#include <functional>
#include <memory>

class JsonModel;
class ReportTab;

class ReportRowsGrid : public LazyRowsGrid
{
    Q_OBJECT
public:
    // The texts of one row's cells, in column order.
    using Cells = std::function<QStringList(const JsonMap& row)>;

    // Without rows until syncRows: what sizes the rows and columns is set while there are none,
    // since a table told of a new row height or fit after 100,000 rows places or visits each.
    ReportRowsGrid(ReportTab* tab, QList<Qt::Alignment> alignments, Cells cells, QWidget* parent = nullptr);

    // Takes the tab's rows as they are now; from then on it follows each change of the tab.
    void syncRows();

protected:
    int rowsWithTexts() const override;
    QStringList rowTexts(int row) const override;

private:
    QPointer<ReportTab> tab_;
    Cells cells_;
    // The answer the rows are of: the tab's count of first pages taken, and its first row.
    int answer_ = -1;
    std::weak_ptr<JsonModel> firstRow_;
    bool following_ = false;
};
