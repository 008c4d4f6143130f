#pragma once

#include "core/ui/list/paged_list_controller.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <functional>
#include <optional>

class CellPictures;
class QLabel;
class QTableWidget;
class QVBoxLayout;

struct PagedTableColumn
{
    QString title;
    int width = 0; // 0: shares the remaining width
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor ink = {}; // the cells' text colour; invalid: the table's
};

// A picture painted at the start of a cell, its text after it (a member's photo beside the name):
// the room before it, its side, the gap to the text and the room after the text. A blank address,
// or one the network is not asked for, shows the placeholder application image.
struct PagedTableCellPicture
{
    QString address;
    QString placeholder;
    int inset = 16;
    int size = 40;
    int gap = 8;
    bool round = true;
};

// The rows of a paged list as a table with column headers: reload on refresh, the next page when
// scrolled to the end, and the paging summary under the table. Wide pages use it where narrow
// ones show a `PagedListView` of the same controller.
class PagedDataTable : public QScrollArea
{
    Q_OBJECT
public:
    using RowBuilder = std::function<QStringList(int index)>;
    using TableWrapper = std::function<QWidget*(QTableWidget* table)>; // none keeps the table
    // A widget drawn in a cell instead of its text (the text stays the cell's, for reading); none: the text.
    using CellWidgetBuilder = std::function<QWidget*(int index, int column)>;

    PagedDataTable(PagedListNotifier* controller, QList<PagedTableColumn> columns, RowBuilder rowBuilder,
                   QWidget* emptyView = nullptr, TableWrapper wrapper = {}, QWidget* parent = nullptr);

    // The same for a typed controller: the builder gets the row model and its index.
    template <typename M>
    static PagedDataTable* of(PagedListController<M>* controller, QList<PagedTableColumn> columns,
                              std::function<QStringList(const M&, int)> builder, QWidget* emptyView = nullptr,
                              QWidget* parent = nullptr, TableWrapper wrapper = {})
    {
        QPointer<PagedListController<M>> c = controller;
        return new PagedDataTable(
            controller, std::move(columns),
            [c, builder = std::move(builder)](int i) { return c ? builder(c->items.at(i), i) : QStringList(); },
            emptyView, std::move(wrapper), parent);
    }

    // Only the rows in view and a screen above and below it hold their texts and cell widgets, made
    // as they come near and dropped once they are far; a table not shown yet holds its first rows.
    // Both kinds of rows are the same now; the kind stays for the pages that name it.
    enum class CellWidgetRows { all, nearView };
    static constexpr int kHiddenRows = 100;
    // Rows taller together than a layout can hold (about half a million pixels) scroll within the
    // table, which is then as tall as the view; shorter ones make the table as tall as its rows.
    static constexpr int kMostRowsHeight = 400'000;
    bool scrollsRows() const { return scrollsRows_; }

    // Builds the rows again with cell widgets from now on.
    void setCellWidgets(CellWidgetBuilder builder, CellWidgetRows rows = CellWidgetRows::all);

    // Pictures the table paints in cells, before their texts: a picture that is only looked at
    // costs no widget a row. Fetched as their rows come near the view, like the rows' texts.
    using CellPictureBuilder = std::function<std::optional<PagedTableCellPicture>(int index, int column)>;
    void setCellPictures(CellPictureBuilder builder);
    // What a cell's picture shows now: the address asked for (blank when none was) and whether the
    // picture has come; none for a cell without a picture or a row that holds no items.
    struct ShownPicture
    {
        QString requested;
        bool loaded = false;
    };
    std::optional<ShownPicture> shownPicture(int row, int column) const;
    // How many pictures were asked of the network since the table was made.
    int pictureFetches() const;

    // Runs on each row as its items are made (a colour, a font, a spoken text), as rows come near the
    // view; a loop over the rows once would miss the rows built later.
    using RowDecorator = std::function<void(QTableWidget* table, int row)>;
    void setRowDecorator(RowDecorator decorator);

    QTableWidget* table() const { return table_; }
    // The rows that hold items now: first to last, none when last < first.
    std::pair<int, int> liveRows() const { return {liveFirst_, liveLast_}; }
    QLabel* summary() const { return summary_; }
    QLabel* header() const { return header_; }
    QLabel* footer() const { return footer_; }
    bool showsEmpty() const;
    // How many rows were built since the table was made: a further page builds only its own, and
    // only those near the view.
    int builtRowCount() const { return builtTotal_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The parts the constructor builds, in the order they are made and laid out.
    void buildHeaderAndEmpty(QVBoxLayout* column);
    void buildTable();
    void keepCurrentCellInView();
    void sizeColumns();
    void followScrolling();
    void buildSummaryAndFooter(QVBoxLayout* column);
    void bindController(PagedListNotifier* controller);

    // Rows again after the list changed: only a further page's rows when that is all that changed.
    void rebuild(bool all = false);
    void buildRow(int r);
    void dropRow(int r);
    void addCellWidgets(int r);
    void dropCellWidgets(int r);
    std::pair<int, int> rowsNearView() const;
    // The rows that hold items and widgets follow what the scrolling area shows.
    void placeRows(bool scrolled = false);
    // The indicators, the summary and the height: what a change of the indicators alone touches.
    void updateChrome();
    void settleLayout();
    void applyTheme();

    QPointer<PagedListNotifier> controller_;
    QList<PagedTableColumn> columns_;
    RowBuilder rowBuilder_;
    QPointer<QWidget> empty_;
    QLabel* defaultEmpty_ = nullptr;
    TableWrapper wrapper_;
    QWidget* wrapped_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* emptyBox_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* summary_ = nullptr;
    CellWidgetBuilder cellWidgets_;
    CellWidgetRows widgetRows_ = CellWidgetRows::all;
    CellPictureBuilder pictureBuilder_;
    // The pictures of the rows that hold items, by row and column.
    QHash<qint64, PagedTableCellPicture> pictures_;
    CellPictures* pictureStore_ = nullptr;
    RowDecorator decorator_;
    int liveFirst_ = 0;
    int liveLast_ = -1;
    // What the rows were built from: a further page of the same load adds to them.
    int builtRows_ = 0;
    int builtGeneration_ = -1;
    int builtLoadCount_ = -1;
    int builtTotal_ = 0;
    bool scrollsRows_ = false;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
