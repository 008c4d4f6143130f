#pragma once

#include "core/ui/list/page_data.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// States of the pull-to-refresh header and of the load-more footer.
enum class RefreshIndicator { idle, processing, processed, noMore, failed };

// Drives the header and footer indicators of a paged list. Refreshes and loads end only through
// the finish calls, never by themselves.
class PullRefreshController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    RefreshIndicator header() const { return header_; }
    RefreshIndicator footer() const { return footer_; }
    void startRefresh() { setHeader(RefreshIndicator::processing); }
    void startLoad() { setFooter(RefreshIndicator::processing); }
    void finishRefresh(bool success)
    {
        setHeader(success ? RefreshIndicator::processed : RefreshIndicator::failed);
        emit refreshFinished();
    }
    void finishLoad(RefreshIndicator result) { setFooter(result); }
    // Lets a footer that said "no more" load again.
    void resetFooter() { setFooter(RefreshIndicator::idle); }
    void resetHeader() { setHeader(RefreshIndicator::idle); }

signals:
    void headerChanged(RefreshIndicator state);
    void footerChanged(RefreshIndicator state);
    void refreshFinished();

private:
    void setHeader(RefreshIndicator s)
    {
        header_ = s;
        emit headerChanged(s);
    }
    void setFooter(RefreshIndicator s)
    {
        footer_ = s;
        emit footerChanged(s);
    }
    RefreshIndicator header_ = RefreshIndicator::idle;
    RefreshIndicator footer_ = RefreshIndicator::idle;
};

// The observable state of one paged list, without its row type; views and tables read this.
class PagedListNotifier : public QObject
{
    Q_OBJECT
public:
    explicit PagedListNotifier(std::function<void(std::exception_ptr)> onError = {});

    virtual int itemCount() const = 0;
    virtual QCoro::Task<void> loadData() = 0;
    virtual QCoro::Task<void> loadMore() = 0;
    // Loads page 1 again without waiting: a page's appearance and a closed form call it. A list gone
    // before the turn comes loads nothing.
    void reload();

    const std::optional<PageData>& pageData() const { return pageData_; }
    int page() const { return page_; }
    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    bool isLastPage() const { return isLastPage_; }
    bool disposed() const { return disposed_; }
    int generation() const { return generation_; }
    int appliedGeneration() const { return appliedGeneration_; }
    int loadCount() const { return loadCount_; }
    // Why the last load of the first page failed; empty once one succeeded. A list without rows
    // shows it with a retry rather than as an empty list.
    const QString& loadFailure() const { return loadFailure_; }
    PullRefreshController* refreshController() const { return refresh_; }

    // Plays the header as if pulled: the list view's refresh handler reloads (or the controller
    // itself when no view is attached); completes when the indicator has finished.
    QCoro::Task<void> beginRefresh();
    void setRefreshHandler(std::function<void()> handler) { refreshHandler_ = std::move(handler); }

    // Tells the listeners, unless disposed (pages call it after editing items in place).
    void notify();
    // Later answers are dropped without notification or report. Pages call it when they go.
    void dispose();

    // The text shown for a load failure.
    static QString errorText(std::exception_ptr error);

signals:
    void changed();

protected:
    template <typename R> static bool isLast(const R& result)
    {
        if (result.items.isEmpty())
            return true;
        return result.pageData && result.pageData->PageNumber() > 0
            && result.pageData->PN() >= result.pageData->PageNumber();
    }
    // onError when given, else the error's text as a message.
    void report(std::exception_ptr error);

    std::function<void(std::exception_ptr)> onError_;
    std::optional<PageData> pageData_;
    int page_ = 1;
    bool loading_ = false;
    bool loaded_ = false;
    bool isLastPage_ = false;
    bool disposed_ = false;
    int generation_ = 0;
    int appliedGeneration_ = 0;
    int loadCount_ = 0;
    QString loadFailure_;
    QPointer<PullRefreshController> refresh_;
    std::function<void()> refreshHandler_;
};

// Paged loading of rows of model M: reload from page 1, load-more, the last-page rule and
// generation numbers that drop stale answers.
template <typename M> class PagedListController : public PagedListNotifier
{
public:
    using Fetch = std::function<QCoro::Task<PageResult<M>>(int page)>;

    explicit PagedListController(Fetch fetch, std::function<void(std::exception_ptr)> onError = {})
        : PagedListNotifier(std::move(onError)), fetch_(std::move(fetch))
    {}

    QList<M> items;

    int itemCount() const override { return int(items.size()); }

    QCoro::Task<void> loadData() override
    {
        QPointer<PagedListNotifier> self = this;
        page_ = 1;
        isLastPage_ = false;
        loading_ = true;
        const int g = ++generation_;
        notify();
        std::exception_ptr failure;
        try {
            PageResult<M> result = co_await fetch_(1);
            if (!self)
                co_return;
            if (!disposed_ && g >= appliedGeneration_) {
                appliedGeneration_ = g;
                items = result.items;
                pageData_ = result.pageData;
                isLastPage_ = isLast(result);
                loaded_ = true;
                ++loadCount_;
                if (g == generation_) {
                    refresh_->finishRefresh(true);
                    refresh_->resetFooter();
                } else {
                    notify();
                }
            }
        } catch (...) {
            if (!self)
                co_return;
            if (!disposed_ && g == generation_) {
                refresh_->finishRefresh(false);
                failure = std::current_exception();
            }
        }
        co_await finishLoad(self, g, failure, true);
    }

    QCoro::Task<void> loadMore() override
    {
        if (loading_)
            co_return;
        QPointer<PagedListNotifier> self = this;
        loading_ = true;
        const int p = page_;
        const int g = generation_;
        if (refresh_)
            refresh_->startLoad();
        std::exception_ptr failure;
        try {
            PageResult<M> result = co_await fetch_(p + 1);
            if (!self)
                co_return;
            if (!disposed_ && g == generation_) {
                page_ = p + 1;
                items.append(result.items);
                if (result.pageData)
                    pageData_ = result.pageData;
                isLastPage_ = isLast(result);
                ++loadCount_;
                refresh_->finishLoad(isLastPage_ ? RefreshIndicator::noMore : RefreshIndicator::processed);
            }
        } catch (...) {
            if (!self)
                co_return;
            if (!disposed_ && g == generation_) {
                refresh_->finishLoad(RefreshIndicator::failed);
                failure = std::current_exception();
            }
        }
        co_await finishLoad(self, g, failure, false);
    }

private:
    // Reports the failure, then settles the flags of the current generation; an error raised by
    // onError reaches the caller after that.
    QCoro::Task<void> finishLoad(const QPointer<PagedListNotifier>& self, int g, const std::exception_ptr& failure,
                                 bool reload)
    {
        std::exception_ptr raised;
        if (failure) {
            try {
                report(failure);
            } catch (...) {
                raised = std::current_exception();
            }
        }
        if (self && !disposed_ && g == generation_) {
            loading_ = false;
            if (reload) {
                loaded_ = true;
                loadFailure_ = failure ? errorText(failure) : QString();
            }
            notify();
        }
        if (raised)
            std::rethrow_exception(raised);
        co_return;
    }

    Fetch fetch_;
};
