#pragma once

// Holds every report request until the test answers or fails it, in any order, and records the
// code and parameters of each.

#include "core/model/json.h"
#include "core/net/api_exception.h"
#include "core/report/report_tab.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"

#include <memory>
#include <stdexcept>
#include <vector>

class HeldReportSender
{
public:
    struct Request
    {
        QString code;
        JsonMap params;
        Json answer;
        std::shared_ptr<Completion> done = std::make_shared<Completion>();
        bool open() const { return !done->isDone(); }
        qint64 pn() const { return J::integer(params.value(QStringLiteral("PN"))); }
    };

    HeldReportSender()
    {
        setReportSender([this](const QString& code, const JsonMap& params) -> QCoro::Task<Json> {
            auto request = std::make_shared<Request>();
            request->code = code;
            request->params = params;
            requests.push_back(request);
            co_await Completion::wait(request->done);
            co_return request->answer;
        });
    }
    ~HeldReportSender()
    {
        setReportSender({});
        // A request the test left unanswered would keep its coroutine waiting past the end of the
        // program; it fails, and whoever sent it has gone or takes it as a failure.
        for (const auto& request : requests)
            if (request->open())
                request->done->finish(std::make_exception_ptr(ApiException(QStringLiteral("test over"))));
    }
    HeldReportSender(const HeldReportSender&) = delete;
    HeldReportSender& operator=(const HeldReportSender&) = delete;

    void answer(size_t i, const Json& data)
    {
        requests.at(i)->answer = data;
        requests.at(i)->done->finish();
        FrameScheduler::settle();
    }
    void fail(size_t i, const QString& message)
    {
        requests.at(i)->done->finish(std::make_exception_ptr(ApiException(message)));
        FrameScheduler::settle();
    }
    size_t size() const { return requests.size(); }
    const Request& at(size_t i) const { return *requests.at(i); }
    const Request& last() const { return *requests.back(); }

    // A paged answer: rows numbered from `first`, and its envelope.
    static Json page(int count, qint64 pn, qint64 pageNumber, qint64 total = 0, int first = 1, qint64 pageSize = 20)
    {
        JsonList rows;
        for (int i = 0; i < count; ++i) {
            JsonMap row;
            row.insert(QStringLiteral("RN"), qint64(first + i));
            row.insert(QStringLiteral("CAPTION"), QStringLiteral("row %1").arg(first + i));
            rows.append(Json(row));
        }
        JsonMap envelope;
        envelope.insert(QStringLiteral("PN"), pn);
        envelope.insert(QStringLiteral("PageNumber"), pageNumber);
        envelope.insert(QStringLiteral("PageSize"), pageSize);
        envelope.insert(QStringLiteral("TotalNumber"), total);
        envelope.insert(QStringLiteral("DataArr"), Json(rows));
        JsonMap data;
        data.insert(QStringLiteral("PageData"), Json(envelope));
        return Json(data);
    }

    std::vector<std::shared_ptr<Request>> requests;
};
