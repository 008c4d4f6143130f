// The fitted report columns: as wide as their widest cell, each text measured once per font, a
// cell that carries more than its text measured as it is, and another font measuring anew.

#include "features/reports/widgets/report_table_fit.h"

#include "core/ui/list/grid_cell.h"

#include <QHash>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The stock measure, counting how often each text is asked; a cell marked as measuring itself is
// 300 wide whatever its text.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++asked[index.data().toString()];
        const QSize hint = QStyledItemDelegate::sizeHint(option, index);
        return index.data(kGridCellOwnMeasureRole).toBool() ? QSize(300, hint.height()) : hint;
    }
    mutable QHash<QString, int> asked;
};

// Rows appended as a further page brings them: the new rows told in one change.
void appendRows(QTableWidget& table, const QStringList& texts)
{
    const int from = table.rowCount();
    table.setRowCount(from + int(texts.size()));
    {
        const QSignalBlocker quiet(table.model());
        for (int i = 0; i < texts.size(); ++i)
            table.setItem(from + i, 0, new QTableWidgetItem(texts.at(i)));
    }
    emit table.model()->dataChanged(table.model()->index(from, 0), table.model()->index(table.rowCount() - 1, 0));
}

int widestHint(QTableWidget& table, int column)
{
    int widest = table.horizontalHeader()->sectionSizeHint(column);
    for (int r = 0; r < table.rowCount(); ++r)
        widest = std::max(widest, table.sizeHintForIndex(table.model()->index(r, column)).width());
    return widest;
}

class ReportTableFit : public ::testing::Test
{
protected:
    ReportTableFit()
    {
        // As the report tables stand: no grid lines between the columns.
        table.setShowGrid(false);
        table.setColumnCount(2);
        table.setHorizontalHeaderLabels({u"金额"_s, u"备注"_s});
        table.setItemDelegate(counter);
        fitReportTableColumns(&table);
    }
    QTableWidget table;
    CountingDelegate* counter = new CountingDelegate(&table);
};

TEST_F(ReportTableFit, AColumnIsAsWideAsItsWidestCellAndMeasuresEachTextOnce)
{
    QStringList page;
    for (int i = 0; i < 200; ++i)
        page << (i % 50 == 7 ? u"¥123,456,789.00"_s : i % 3 ? u"0.00"_s : u"¥1.50"_s);
    appendRows(table, page);
    appendRows(table, page);
    for (const QString& text : {u"0.00"_s, u"¥1.50"_s, u"¥123,456,789.00"_s})
        EXPECT_EQ(counter->asked.value(text), 1) << qPrintable(text) << " is measured once";
    EXPECT_EQ(table.columnWidth(0), widestHint(table, 0)) << "the widest amount fits";
    counter->asked.clear();
    appendRows(table, page);
    EXPECT_EQ(counter->asked.value(u"0.00"_s), 0) << "a text measured before is not asked again";
    EXPECT_EQ(counter->asked.value(u"¥123,456,789.00"_s), 0);
}

TEST_F(ReportTableFit, ACellThatMeasuresItselfIsAskedAsItIs)
{
    appendRows(table, {u"会员1[V1]"_s, u"会员2[V2]"_s});
    const int plain = table.columnWidth(0);
    ASSERT_LT(plain, 300);
    // The same text again, this time with a picture beside it.
    appendRows(table, {u"会员1[V1]"_s});
    table.item(2, 0)->setData(kGridCellOwnMeasureRole, true);
    EXPECT_EQ(table.columnWidth(0), 300) << "its own measure, not the text's kept one";
}

TEST_F(ReportTableFit, AnotherFontMeasuresTheTextsAnew)
{
    appendRows(table, {u"¥88,888.88"_s});
    const int before = table.columnWidth(0);
    QFont larger = table.font();
    larger.setPixelSize(std::max(8, QFontInfo(larger).pixelSize()) * 2);
    table.setFont(larger);
    appendRows(table, {u"¥88,888.88"_s});
    EXPECT_GT(table.columnWidth(0), before);
    EXPECT_EQ(table.columnWidth(0), widestHint(table, 0)) << "the larger text fits";
}

} // namespace
