#pragma once

// The body of the balance and points records: a summary card over the rows, shown as cards on
// compact and medium windows and as a table on expanded and large ones, both views of one
// controller, so switching keeps the loaded rows.

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/list/paged_table.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QTableWidget;
class QVBoxLayout;

class AccountHistoryBody : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::function<QWidget*()> summary;
        std::function<QWidget*(int index)> card;
        QList<PagedTableColumn> columns;
        std::function<QStringList(int index)> cells;
        // Colours a table row's items after the table has built them.
        std::function<void(QTableWidget* table, int row)> decorate;
        // The empty text only once an answer came.
        bool emptyAfterAnswer = false;
    };
    AccountHistoryBody(PagedListNotifier* controller, Options options, QWidget* parent = nullptr);

    bool showsTable() const { return wide_; }
    QWidget* view() const { return view_; }
    QLabel* pagingSummary() const { return paging_; }
    QLabel* emptyText() const { return empty_; }

    static QString emptyMessage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build(bool wide);
    void refreshTexts();
    void place();

    QPointer<PagedListNotifier> controller_;
    Options options_;
    bool wide_ = false;
    bool built_ = false;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* view_ = nullptr;
    QLabel* paging_ = nullptr;
    QLabel* empty_ = nullptr;
};
