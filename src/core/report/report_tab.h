#pragma once

// The loader of one date tab of a report page: page 1 on refresh, further pages with "PN",
// answers of older requests and of a closed page dropped without a word.

#include "core/model/json_model.h"
#include "core/report/report_query.h"
#include "core/ui/list/page_data.h"
#include "core/ui/list/paged_list_controller.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <any>
#include <functional>
#include <memory>
#include <optional>

class ReportTab;
class S;

// One row of a report, kept as the page's model; builders read it as their own model type
// through ReportRowCtx::rowAs, which shares the row's map.
using ReportRow = std::shared_ptr<JsonModel>;

enum class LoadMoreResult { noMore, success, fail, none };

// How the report pages send a request: Api::call, unless a test holds the answers.
using ReportSend = std::function<QCoro::Task<Json>(const QString& code, const JsonMap& params)>;
void setReportSender(ReportSend send); // an empty function restores Api::call
QCoro::Task<Json> sendReportRequest(const QString& code, const JsonMap& params);

// A first page's rows, and what the page's views take from the whole answer (a chart's points),
// read together.
struct ReportTabAnswer
{
    QList<ReportRow> rows;
    std::any digest;
};
using ReportAnswerReader = std::function<ReportTabAnswer(const JsonMap& data)>;

// What a tab asks of its page.
class ReportTabOwner
{
public:
    virtual ~ReportTabOwner() = default;
    virtual ReportQuery queryFor(ReportTab& tab) = 0;
    virtual ReportRequest requestFor(ReportTab& tab, const ReportQuery& query) = 0;
    virtual QList<ReportRow> parseRows(ReportTab& tab, const JsonMap& data) = 0;
    virtual bool paged() const = 0;
    // For a long first page: a reader that needs nothing of the owner, so it runs on the answer
    // readers' thread while the window goes on. None: parseRows on the window's thread.
    virtual ReportAnswerReader longAnswerReader(ReportTab& tab, const JsonMap& data)
    {
        Q_UNUSED(tab);
        Q_UNUSED(data);
        return {};
    }
};

class ReportTab : public QObject
{
    Q_OBJECT
public:
    ReportTab(int index, ReportTabOwner* owner, QObject* parent = nullptr);
    ~ReportTab() override;

    int index() const { return index_; }
    int segment() const { return segment_; }
    const std::optional<ReportQuery>& customQuery() const { return customQuery_; }
    void setCustomQuery(std::optional<ReportQuery> query) { customQuery_ = std::move(query); }
    const std::optional<ReportQuery>& requestedQuery() const { return requestedQuery_; }
    const std::optional<ReportQuery>& loadedQuery() const { return loadedQuery_; }
    const std::optional<JsonMap>& response() const { return response_; }
    // What the owner's reader took from the last answer besides its rows; empty when the answer
    // was read on the window's thread or a further page came since.
    const std::any& digest() const { return digest_; }
    const std::optional<PageData>& pageData() const { return pageData_; }
    // One list for the tab's life, cleared and filled in place.
    const QList<ReportRow>& rows() const { return rows_; }
    int page() const { return page_; }
    bool loading() const { return loading_; }
    bool loadingMore() const { return loadingMore_; }
    bool isLastPage() const { return isLastPage_; }
    bool loaded() const { return loaded_; }
    int loadCount() const { return loadCount_; }
    // Why the last first-page load failed; empty once one was taken.
    const QString& loadFailure() const { return loadFailure_; }
    bool programmatic() const { return programmatic_; }
    int generation() const { return generation_; }
    const std::optional<ReportRequest>& lastRequest() const { return lastRequest_; }
    bool disposed() const { return disposed_; }
    bool paged() const;

    // Page 1; true when this request's answer was taken.
    QCoro::Task<bool> refresh(bool programmatic = false);
    // Starts a code-started refresh without waiting for it.
    void loadData();
    QCoro::Task<LoadMoreResult> loadMore();
    void selectSegment(int segment);
    // "记录数:25条 页大小:20 1/2页 " in the current language; all numbers 0 before a paged answer.
    QString pageLabelFor(const S& s) const;
    static QString pageLabelOf(const S& s, const std::optional<PageData>& pageData);
    // After it no answer changes the tab, shows a message or reaches a listener.
    void dispose();

    // The last-page rule: no rows, or PN at or past a positive PageNumber.
    static bool isLastPageOf(qsizetype rows, const PageData& pageData);

    // The tab as a paged list, for PagedListView and PagedDataTable: its refresh and load-more run
    // this tab's, and its footer follows the tab.
    PagedListNotifier* list() const;

signals:
    void changed();

private:
    void notify();
    void reportError(std::exception_ptr error) const;

    class ListBridge;

    int index_;
    ReportTabOwner* owner_;
    int segment_ = 0;
    std::optional<ReportQuery> customQuery_;
    std::optional<ReportQuery> requestedQuery_;
    std::optional<ReportQuery> loadedQuery_;
    std::optional<JsonMap> response_;
    std::any digest_;
    std::optional<PageData> pageData_;
    QList<ReportRow> rows_;
    int page_ = 1;
    bool loading_ = false;
    bool loadingMore_ = false;
    bool isLastPage_ = false;
    bool loaded_ = false;
    int loadCount_ = 0;
    QString loadFailure_;
    bool programmatic_ = false;
    int generation_ = 0;
    std::optional<ReportRequest> lastRequest_;
    bool disposed_ = false;
    ListBridge* list_ = nullptr;
};
