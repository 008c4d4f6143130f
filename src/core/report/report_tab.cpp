/*
 * Loads the rows of one report tab page by page and mirrors the tab's state to the notifier that
 * list and table views read. refresh() asks the owner for a query and a request, sends page 1 and
 * replaces the rows; loadMore() repeats that request with the next "PN" and appends. Each request
 * remembers generation_, and after every wait its answer is dropped if the tab is gone, disposed
 * or on a newer generation. notify() emits changed() and then syncs the list bridge, whose own
 * loads call back into the tab.
 */
#include "core/report/report_tab.h"

#include "core/l10n/s.h"
#include "core/net/answer_parse.h"
#include "core/net/api.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/error_text.h"

namespace {

// One sender for the whole process, empty until setReportSender() fills it; while it is empty,
// requests go to Api::call.
ReportSend& senderSlot()
{
    static ReportSend send;
    return send;
}

} // namespace

void setReportSender(ReportSend send)
{
    senderSlot() = std::move(send);
}

// The coroutine keeps only references to its arguments, so the caller must hold code and params
// alive until the answer comes; refresh() and loadMore() keep them as locals of their own frames.
QCoro::Task<Json> sendReportRequest(const QString& code, const JsonMap& params)
{
    if (senderSlot()) {
        // A copy: the test may install another sender while this request waits.
        const ReportSend send = senderSlot();
        co_return co_await send(code, params);
    }
    co_return co_await Api::call(code, params);
}

// The tab as the paged list that PagedListView and PagedDataTable read: its state mirrors the
// tab's after every notification, and its loads run the tab's own.
class ReportTab::ListBridge : public PagedListNotifier
{
public:
    explicit ListBridge(ReportTab* tab) : tab_(tab) {}

    int itemCount() const override { return tab_ ? int(tab_->rows().size()) : 0; }

    // A pull by the user, hence refresh(false). The tab and this bridge may both go during the
    // wait, so each is held by a QPointer; an overtaken refresh ends the indicator with false.
    QCoro::Task<void> loadData() override
    {
        QPointer<ListBridge> self = this;
        QPointer<ReportTab> tab = tab_;
        if (!tab)
            co_return;
        const bool ok = co_await tab->refresh(false);
        if (self && self->refresh_)
            self->refresh_->finishRefresh(ok);
    }

    QCoro::Task<void> loadMore() override
    {
        QPointer<ListBridge> self = this;
        QPointer<ReportTab> tab = tab_;
        if (!tab)
            co_return;
        if (refresh_)
            refresh_->startLoad();
        const LoadMoreResult result = co_await tab->loadMore();
        if (!self || !self->refresh_)
            co_return;
        // none also ends as processed, so a call the tab turned down, for instance during a
        // refresh, still closes the footer's loading state without claiming the end of the list.
        switch (result) {
        case LoadMoreResult::noMore:
            self->refresh_->finishLoad(RefreshIndicator::noMore);
            break;
        case LoadMoreResult::fail:
            self->refresh_->finishLoad(RefreshIndicator::failed);
            break;
        case LoadMoreResult::success:
        case LoadMoreResult::none:
            self->refresh_->finishLoad(RefreshIndicator::processed);
            break;
        }
    }

    void sync()
    {
        if (!tab_)
            return;
        pageData_ = tab_->pageData();
        page_ = tab_->page();
        loading_ = tab_->loading() || tab_->loadingMore();
        loaded_ = tab_->loaded();
        loadFailure_ = tab_->loadFailure();
        isLastPage_ = tab_->isLastPage();
        generation_ = tab_->generation();
        appliedGeneration_ = tab_->generation();
        // A new page-1 answer offers loading more again unless it was the last page.
        if (tab_->loadCount() != refreshes_ && refresh_) {
            if (tab_->isLastPage() && tab_->loaded())
                refresh_->finishLoad(RefreshIndicator::noMore);
            else
                refresh_->resetFooter();
        }
        // refresh() raises loadCount() on failure too, so a failed page 1 counts here; a further
        // page shows through page() or the row count. The start value -1 makes the first sync
        // count as answered.
        const bool answered =
            tab_->loadCount() != refreshes_ || tab_->page() != notifiedPage_ || tab_->rows().size() != notifiedRows_;
        // Set only now, because the footer step and the comparison above both need the old count.
        refreshes_ = tab_->loadCount();
        // Only the loading flags moved (a request on its way, a load that failed or came too late): no
        // row changed, and a table told now would build every row again. The refresh controller
        // shows the indicators.
        if (!answered && notifiedRows_ >= 0)
            return;
        // Every answer taken counts, a further page too: a table then adds that page's rows alone.
        ++loadCount_;
        notifiedPage_ = tab_->page();
        notifiedRows_ = tab_->rows().size();
        notify();
    }

private:
    QPointer<ReportTab> tab_;
    int refreshes_ = 0;
    int notifiedPage_ = -1;
    qsizetype notifiedRows_ = -1;
};

// The bridge becomes the tab's child, so Qt deletes it with the tab and nothing else may own it.
ReportTab::ReportTab(int index, ReportTabOwner* owner, QObject* parent)
    : QObject(parent), index_(index), owner_(owner), list_(new ListBridge(this))
{
    list_->setParent(this);
}

ReportTab::~ReportTab() = default;

bool ReportTab::paged() const
{
    return owner_ && owner_->paged();
}

PagedListNotifier* ReportTab::list() const
{
    return list_;
}

// The state must be complete before this call: changed() listeners read the tab directly, and
// sync() copies it for the list's listeners afterwards.
void ReportTab::notify()
{
    if (disposed_)
        return;
    emit changed();
    list_->sync();
}

void ReportTab::reportError(std::exception_ptr error) const
{
    Hud::error(::errorText(error, QString()));
}

bool ReportTab::isLastPageOf(qsizetype rows, const PageData& pageData)
{
    if (rows == 0)
        return true;
    // PN 2 of 2 is last, PN 1 of 2 is not. With a PageNumber of 0 the end is unknown, so loading
    // goes on until a page without rows comes.
    return pageData.PageNumber() > 0 && pageData.PN() >= pageData.PageNumber();
}

// A refresh does not wait for one already running; it overtakes it. The overtaken call returns
// false and leaves the flags alone, as they now belong to the newer request.
QCoro::Task<bool> ReportTab::refresh(bool programmatic)
{
    if (disposed_ || !owner_)
        co_return false;
    QPointer<ReportTab> self = this;
    const ReportQuery query = owner_->queryFor(*this);
    const ReportRequest request = owner_->requestFor(*this, query);
    // The builder's map stays as it was: it may hand out the same map again.
    JsonMap params = request.params.shallowCopy();
    const bool isPaged = paged();
    if (isPaged)
        params.insert(u"PN"_s, Json(qint64(1)));
    // Raising the generation also cuts off a running loadMore(), which then returns without
    // clearing its flag; that is why loadingMore_ is reset below.
    const int g = ++generation_;
    requestedQuery_ = query;
    lastRequest_ = ReportRequest{request.code, params};
    loading_ = true;
    programmatic_ = programmatic;
    loadingMore_ = false;
    notify();

    bool taken = false;
    std::exception_ptr failure;
    try {
        const Json answer = co_await sendReportRequest(request.code, params);
        // self must be tested first: after the wait the tab may be destroyed, and its members
        // can't be read then.
        if (!self || self->disposed_ || g != self->generation_)
            co_return false;
        const JsonMap data = J::map(answer);
        std::optional<ReportTabAnswer> read;
        if (ReportAnswerReader reader = owner_->longAnswerReader(*this, data)) {
            // A long answer is read off the window's thread; the reader copies what it needs.
            auto made = std::make_shared<ReportTabAnswer>();
            std::function<void()> work = [made, reader, data] { *made = reader(data); };
            QCoro::Task<void> reading = AnswerParse::runOffThread(std::move(work));
            co_await std::move(reading);
            // The reading off the thread is a second wait, so the same test is needed again before
            // any member is written.
            if (!self || self->disposed_ || g != self->generation_)
                co_return false;
            read = std::move(*made);
        }
        response_ = data;
        page_ = 1;
        rows_.clear();
        if (read) {
            rows_.append(std::move(read->rows));
            digest_ = std::move(read->digest);
        } else {
            rows_.append(owner_->parseRows(*this, data));
            digest_.reset();
        }
        loadedQuery_ = query;
        if (isPaged) {
            pageData_ = PageData::from(data.value(u"PageData"_s));
            isLastPage_ = isLastPageOf(rows_.size(), *pageData_);
        } else {
            isLastPage_ = true;
        }
        loaded_ = true;
        taken = true;
        loadFailure_.clear();
    } catch (...) {
        // An overtaken request's error is dropped like its answer, with no message and no change
        // to loadFailure_.
        if (!self || self->disposed_ || g != self->generation_)
            co_return false;
        failure = std::current_exception();
    }
    if (failure) {
        loadFailure_ = ::errorText(failure, QString());
        reportError(failure);
    }
    loading_ = false;
    programmatic_ = false;
    // Counted for failures as well; sync() recognises a finished page 1 by this number, so it must
    // rise before notify().
    ++loadCount_;
    notify();
    co_return taken;
}

void ReportTab::loadData()
{
    // Nothing awaits it; the task runs to its end by itself.
    [](QPointer<ReportTab> tab) -> QCoro::Task<void> {
        // The tab comes in as a parameter, which is copied into the coroutine's frame; a capture
        // would die with the temporary lambda at the first wait.
        if (tab)
            co_await tab->refresh(true);
    }(this);
}

QCoro::Task<LoadMoreResult> ReportTab::loadMore()
{
    if (!paged() || disposed_)
        co_return LoadMoreResult::none;
    // Without a page 1 request there is nothing to continue, and only one load may run at a time.
    if (!lastRequest_ || loading_ || loadingMore_)
        co_return LoadMoreResult::none;
    if (isLastPage_)
        co_return LoadMoreResult::noMore;
    QPointer<ReportTab> self = this;
    const QString code = lastRequest_->code;
    JsonMap params = lastRequest_->params.shallowCopy();
    // page_ moves on only when rows arrive, so after page 2 fails the next call asks for page 2
    // again.
    const int next = page_ + 1;
    params.insert(u"PN"_s, Json(qint64(next)));
    // Read, not raised: a further page never overtakes a refresh, but a refresh overtakes it.
    const int g = generation_;
    loadingMore_ = true;
    notify();

    LoadMoreResult result = LoadMoreResult::none;
    std::exception_ptr failure;
    try {
        const Json answer = co_await sendReportRequest(code, params);
        if (!self || self->disposed_ || g != self->generation_)
            co_return LoadMoreResult::none;
        const JsonMap data = J::map(answer);
        PageData envelope = PageData::from(data.value(u"PageData"_s));
        // Parsed before any member is written, so an exception here leaves the pages loaded so far
        // untouched.
        const QList<ReportRow> more = owner_->parseRows(*this, data);
        response_ = data;
        // The digest describes a first page's answer only and no longer fits the longer list.
        digest_.reset();
        pageData_ = envelope;
        if (more.isEmpty()) {
            isLastPage_ = true;
            result = LoadMoreResult::noMore;
        } else {
            page_ = next;
            rows_.append(more);
            isLastPage_ = isLastPageOf(more.size(), envelope);
            // The last page's rows are appended and still give noMore, so the footer closes at
            // once instead of after one more empty request.
            result = isLastPage_ ? LoadMoreResult::noMore : LoadMoreResult::success;
        }
    } catch (...) {
        if (!self || self->disposed_ || g != self->generation_)
            co_return LoadMoreResult::none;
        failure = std::current_exception();
        result = LoadMoreResult::fail;
    }
    if (failure)
        reportError(failure);
    loadingMore_ = false;
    notify();
    co_return result;
}

void ReportTab::selectSegment(int segment)
{
    // Choosing the current segment again sends nothing. Otherwise listeners hear of the new
    // segment first, while the old rows are still there, and then the load starts.
    if (segment == segment_)
        return;
    segment_ = segment;
    notify();
    loadData();
}

QString ReportTab::pageLabelOf(const S& s, const std::optional<PageData>& pageData)
{
    // Without page data a default PageData supplies the numbers. With 25 records, size 20 and page
    // 1 of 2, English gives "Records: 25 · page size: 20 · 1/2 pages".
    const PageData p = pageData.value_or(PageData());
    const QString total = QString::number(p.TotalNumber());
    const QString size = QString::number(p.PageSize());
    const QString pn = QString::number(p.PN());
    const QString pages = QString::number(p.PageNumber());
    switch (s.kind()) {
    case S::Kind::Zh:
        return u"记录数:"_s + total + u"条 页大小:"_s + size + u' ' + pn + u'/' + pages + u"页 "_s;
    case S::Kind::ZhHant:
        return u"記錄數:"_s + total + u"條 頁大小:"_s + size + u' ' + pn + u'/' + pages + u"頁 "_s;
    case S::Kind::En:
        break;
    }
    return u"Records: "_s + total + u" · page size: "_s + size + u" · "_s + pn + u'/' + pages + u" pages"_s;
}

QString ReportTab::pageLabelFor(const S& s) const
{
    return pageLabelOf(s, pageData_);
}

void ReportTab::dispose()
{
    // The flag stops notify() and makes requests still waiting drop their answers when they
    // resume.
    disposed_ = true;
    list_->dispose();
    disconnect(this, &ReportTab::changed, nullptr, nullptr);
}
