#pragma once

#include "core/ui/list/paged_list_controller.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <functional>

class LazyRowBlock;
class QBoxLayout;
class QLabel;
class QVBoxLayout;

// The empty state of lists and panes.
class EmptyView : public QFrame
{
    Q_OBJECT
public:
    explicit EmptyView(const QString& title = {}, const QString& message = {}, QWidget* parent = nullptr);
    // The heading: the title, else the message, else "No data available".
    static QString heading(const QString& title, const QString& message);
};

// A first load that failed, in place of the rows that never came: why, and "重新加载", which
// runs the retry. Every list and report body shows its failure with this one.
class LoadFailureView : public QFrame
{
    Q_OBJECT
public:
    explicit LoadFailureView(std::function<void()> retry, QWidget* parent = nullptr);
    void setFailure(const QString& text);
    // Whether a list shows its failure: its first load failed and brought no rows.
    static bool failedFirstLoad(const PagedListNotifier& list, int count);

private:
    QLabel* text_ = nullptr;
};

// The texts of the pull-to-refresh header and the load-more footer.
class RefreshTexts
{
public:
    static QString header(RefreshIndicator state);
    static QString footer(RefreshIndicator state, bool isLastPage);
};

// Shows a paged list: rows from a builder, the empty view once loaded without rows, the footer
// state, refresh on F5 or Ctrl+R and on overscroll at the top, and load-more near the end.
// F5 and Ctrl+R inside the host start a refresh of the controller, and a refresh reloads
// from the first page.
void bindPagedListRefresh(QWidget* host, PagedListNotifier* controller);

// Adds the rows first .. first + count - 1 to a list's column as one block of their own and returns
// the block. The block makes widgets only for the rows near the view (LazyRowBlock), a layout pass
// walks the blocks rather than every row, and a new page leaves the blocks above it as they were.
// The scroll range holds the new rows at once, so the list measures how far its end is with them.
// Rows hidden on purpose stay hidden.
LazyRowBlock* addRowBlock(QWidget* body, QBoxLayout* rows, int first, int count, std::function<QWidget*(int)> builder);
// The same for rows that follow the last block's: that block takes them on with the builder it
// was made with, so a list of a thousand pages is one block and a page costs the same at the end.
LazyRowBlock* appendRows(QWidget* body, QBoxLayout* rows, int first, int count, std::function<QWidget*(int)> builder);
// The rows held in the blocks of a list's column, built or not.
int rowsInBlocks(const QBoxLayout* rows);
// The row widgets built in the blocks of a list's column, in list order.
QList<QWidget*> builtRowsInBlocks(const QBoxLayout* rows);

// The column a long list scrolls. Its size hint is measured at its own width: the default
// measures every row again at the widest row's width, and that width moves as wider rows arrive.
// Nor does it shrink below that height: rows too many for the view scroll instead of being
// squeezed to fit.
class ListColumn : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

class PagedListView : public QScrollArea
{
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget*(int index)>;
    PagedListView(PagedListNotifier* controller, RowBuilder rowBuilder, QWidget* emptyView = nullptr,
                  QWidget* parent = nullptr);
    QLabel* footer() const { return footer_; }
    // Follows the rows as they arrive, so a dialog sized to its content grows with them.
    QSize sizeHint() const override;
    // What a screen reader announces after a load.
    static QString loadedAnnouncement(int count);

private:
    void rebuild();
    void updateChrome();
    // The failure of the first page's load, with a retry: shown instead of rows that never came.
    QWidget* failureView();
    QPointer<PagedListNotifier> controller_;
    QPointer<LoadFailureView> failure_;
    RowBuilder rowBuilder_;
    QPointer<QWidget> empty_;
    QWidget* body_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* footer_ = nullptr;
    // What the built rows show, to add only a new page's rows.
    int builtCount_ = 0;
    bool builtEmpty_ = false;
    int builtGeneration_ = -1;
    int builtLoadCount_ = -1;
};
