#pragma once

// A feed read page by page with an explicit "load more": the records loaded so far, the total the
// server counts, whether a further page is there, and the failure of the last load. A reload
// starts again from the first page, emptied at once or, for a page that keeps its lines in view
// while it asks again, replaced by the first page's answer; an answer that arrives after a newer
// reload began is dropped. `Answer` is the server's page: `items`, `page`, `total` and `hasMore()`.

#include <QList>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

template <class Answer> class PagedFeed
{
public:
    using Item = typename decltype(Answer::items)::value_type;
    using Fetch = std::function<QCoro::Task<Answer>(int page)>;
    // What a reload does with the records shown until its answer.
    enum class Reload {
        clear, // empties the feed at once
        keepShown, // leaves records, total and further page as they are; `changed` hears only the answer
    };

    // `owner` is the page the feed is a part of: once it is gone, a late answer touches nothing.
    // `changed` runs whenever what the feed shows changed: a load began or an answer came.
    PagedFeed(QObject* owner, Fetch fetch, std::function<void()> changed, Reload reload = Reload::clear)
        : owner_(owner), fetch_(std::move(fetch)), changed_(std::move(changed)), reload_(reload)
    {}

    const QList<Item>& items() const { return items_; }
    qint64 total() const { return total_; }
    bool hasMore() const { return hasMore_; }
    bool loading() const { return loading_; }
    // Whether any answer or failure came since the last reload.
    bool loaded() const { return loaded_; }
    std::exception_ptr error() const { return error_; }
    // Counts the reloads: a caller that goes on after a reload compares it.
    int generation() const { return generation_; }
    // The last answer taken in, for what a page carries beside its records (a header).
    const std::optional<Answer>& lastAnswer() const { return last_; }

    QCoro::Task<void> reload()
    {
        const int generation = ++generation_;
        error_ = nullptr;
        loading_ = true;
        if (reload_ == Reload::keepShown) {
            co_await fetch(1, generation, true);
            co_return;
        }
        items_.clear();
        page_ = total_ = 0;
        hasMore_ = loaded_ = false;
        last_.reset();
        changed_();
        co_await fetch(1, generation, false);
    }

    QCoro::Task<void> loadMore()
    {
        if (loading_ || !hasMore_)
            co_return;
        loading_ = true;
        changed_();
        co_await fetch(int(page_) + 1, generation_, false);
    }

private:
    // `replace`: the answer takes the place of the records shown rather than following them.
    QCoro::Task<void> fetch(int page, int generation, bool replace)
    {
        QPointer<QObject> owner = owner_;
        loading_ = true;
        const Fetch fetch = fetch_;
        std::optional<Answer> answer;
        std::exception_ptr failure;
        try {
            answer = co_await fetch(page);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!owner || generation != generation_)
            co_return;
        if (answer) {
            if (replace)
                items_ = answer->items;
            else
                items_.append(answer->items);
            page_ = answer->page;
            total_ = answer->total;
            hasMore_ = answer->hasMore();
            error_ = nullptr;
            last_ = std::move(answer);
        } else {
            error_ = failure;
        }
        loaded_ = true;
        loading_ = false;
        changed_();
    }

    QPointer<QObject> owner_;
    Fetch fetch_;
    std::function<void()> changed_;
    Reload reload_;
    QList<Item> items_;
    std::optional<Answer> last_;
    qint64 page_ = 0;
    qint64 total_ = 0;
    bool hasMore_ = false;
    bool loading_ = false;
    bool loaded_ = false;
    std::exception_ptr error_;
    int generation_ = 0;
};
