#pragma once

// What the dashboard's two details pages (every goods or service item, the members behind a
// member report) share: the refresh action over a scrolling body, the request state one report
// page at a time through the request gate (loading, failure, the rate limit and the shop it holds
// for), and a body rebuilt from the shop header, the progress bar and the page's own parts.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "core/utils/completion.h"
#include "features/dashboard/dashboard_blocks.h"

#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class DashboardRequestToken;
class NavAction;
class QVBoxLayout;

class DashboardDetailsPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    ~DashboardDetailsPage() override;

    bool isLoading() const { return loading_; }
    qint64 page() const { return page_; }
    virtual void refresh() = 0;
    virtual void retry() = 0;
    // Another page of the rows, unless it is out of range or a load runs.
    virtual void changePage(qint64 page) = 0;

protected:
    explicit DashboardDetailsPage(QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

    // The scaffold with the refresh action over the body the rebuilds fill.
    struct Frame
    {
        QString title;
        bool brandHeader = false; // the storefront artwork over the header
        bool tightColumn = false; // no spacing between the body's parts
    };
    void mountFrame(const Frame& frame);
    virtual void rebuild() = 0;
    // Whether the rows are a table at this width, else a card each.
    virtual bool tableFits() const = 0;

    // Starts a rebuild: the old body goes, the shop header and the progress bar while loading come first.
    QList<QWidget*> startParts();
    // Ends it: the parts become the new body; the refresh action is enabled when `refreshable`.
    void placeParts(const QList<QWidget*>& parts, bool refreshable);
    // The failure with a retry while nothing loads.
    QWidget* failureCard();
    // The paging bar under the rows of page `page` of `pages`.
    QWidget* pager(const QString& status, qint64 page, qint64 pages);
    // The rows' parts one under the other.
    QWidget* partsColumn(const QList<QWidget*>& parts);

    void cancelRequest();
    void clearFailure();
    // A failed request: its failure, and the rate limit it brought for `shop`.
    void noteFailure(const std::exception_ptr& failure, const QString& shop);
    bool rateLimitRuns(const QString& shop) const;

    std::exception_ptr failure_;
    std::exception_ptr rateLimit_;
    std::optional<QString> rateLimitedShop_;
    bool loading_ = false;
    qint64 page_ = 1;
    int generation_ = 0;
    std::shared_ptr<DashboardRequestToken> token_;
    std::shared_ptr<Completion> cancel_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The form the shown rows were built in (a table or cards), to rebuild them when the width crosses.
    std::optional<bool> builtAsTable_;

private:
    NavAction* refreshAction_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    DashboardBlocks::PagingFocus pagingFocus_;
};
