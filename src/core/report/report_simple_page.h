#pragma once

// The drill-down list behind a report row: page 1 each time it shows, further pages with "PN",
// every record in the one layout of the generic report row; and two small views that tabbed
// reports use, the sum header of a tab and the card of one record.

#include "core/report/report_query.h"
#include "core/report/report_tab.h"
#include "core/ui/list/page_data.h"
#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/report_models.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class PullRefreshController;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class ReportSimplePage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    using Tap = std::function<void(ReportSimplePage* page, const ReportModel& row)>;

    // The title may be one of the "__report_bill_…_title__" keys; none gives an empty title.
    ReportSimplePage(std::optional<QString> title, std::function<ReportRequest()> request, Tap onTap = {},
                     bool showSum = false, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ReportSimplePage"); }

    static QString titleFor(const std::optional<QString>& title);

    const QList<ReportModel>& rows() const { return rows_; }
    const std::optional<PageData>& pageData() const { return pageData_; }
    const QString& sumText() const { return sumText_; }
    int page() const { return page_; }
    bool isLastPage() const { return isLastPage_; }
    bool loadingMore() const { return loadingMore_; }
    int generation() const { return generation_; }
    PullRefreshController* refreshController() const { return refresh_; }

    QCoro::Task<bool> refresh();
    QCoro::Task<LoadMoreResult> loadMore();
    static QString message(std::exception_ptr error);
    // The spoken label of one record.
    static QString rowSemantic(const ReportModel& row);

    void viewWillAppear() override;

private:
    void setupContent();
    // A further page only adds its rows.
    void rebuild(bool appended = false);
    void rebuildTop();
    void maybeLoadMore();
    // The wide table's column widths from the rows' texts from `from` on (all again from 0).
    void measureColumns(int from);
    // The heads and the rows built take the columns' widths again.
    void applyWidths();
    QWidget* tableRow(int index);
    QWidget* cardRow(int index);

    std::optional<QString> title_;
    std::function<ReportRequest()> request_;
    Tap onTap_;
    bool showSum_;
    QList<ReportModel> rows_;
    std::optional<PageData> pageData_;
    QString sumText_;
    int page_ = 1;
    bool isLastPage_ = false;
    bool loadingMore_ = false;
    bool taken_ = false;
    int generation_ = 0;
    PullRefreshController* refresh_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* top_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    int built_ = 0;
    bool wide_ = false;
    int inset_ = 0;
    QList<int> widths_;
    QList<QPointer<QLabel>> heads_;
    // Where the rows' blocks stand: the wide table or the column of cards.
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsBox_ = nullptr;
};

// "SumText" of the tab's last answer over its paging label; nothing when both are empty.
class ReportSumHeader : public QFrame
{
    Q_OBJECT
public:
    explicit ReportSumHeader(ReportTab* tab, QWidget* parent = nullptr);
    QString sumText() const;
    QString label() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QPointer<ReportTab> tab_;
    QLabel* sum_ = nullptr;
    QLabel* label_ = nullptr;
};

// One record of the generic report row as a card.
class ReportSimpleCell : public QFrame
{
    Q_OBJECT
public:
    explicit ReportSimpleCell(const ReportModel& row, QWidget* parent = nullptr);
};
