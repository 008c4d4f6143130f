#pragma once

// What the supplier page tests share: server rows and envelopes, and a sender whose answers the
// test holds and releases.

#include "core/model/json.h"
#include "core/net/api_exception.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"
#include "features/stock/stock_requests.h"

#include <memory>
#include <vector>

namespace supplier_test {

inline JsonMap envelope(const JsonList& rows, qint64 pn, qint64 pages, qint64 total, qint64 size = 20)
{
    return JsonMap{{QStringLiteral("PageNumber"), pages},
                   {QStringLiteral("PN"), pn},
                   {QStringLiteral("PageSize"), size},
                   {QStringLiteral("TotalNumber"), total},
                   {QStringLiteral("DataArr"), rows}};
}

inline JsonMap supplierRow(int rn, const QString& id, const QString& name, bool stopped = false)
{
    return JsonMap{{QStringLiteral("RN"), rn},
                   {QStringLiteral("ID"), id},
                   {QStringLiteral("CODE"), QStringLiteral("C") + id},
                   {QStringLiteral("NAME"), name},
                   {QStringLiteral("LINKER"), QStringLiteral("王")},
                   {QStringLiteral("LINKERPHONENO"), QStringLiteral("13900000000")},
                   {QStringLiteral("ISSTOP"), stopped},
                   {QStringLiteral("FIRSTMONEY"), 10.5},
                   {QStringLiteral("CURRMONEY"), 20}};
}

// Every supplier request waits until the test answers it.
class HeldSender
{
public:
    struct Call
    {
        QString code;
        JsonMap params;
        std::shared_ptr<Completion> done = std::make_shared<Completion>();
        Json answer;
    };

    HeldSender()
    {
        StockRequests::setSupplierSender([this](const QString& code, const JsonMap& params) -> QCoro::Task<Json> {
            auto call = std::make_shared<Call>();
            call->code = code;
            call->params = params;
            calls.push_back(call);
            co_await Completion::wait(call->done);
            co_return call->answer;
        });
    }
    ~HeldSender()
    {
        StockRequests::setSupplierSender({});
        // A request the test left unanswered would keep its coroutine waiting past the end of the
        // program; it fails, and whoever sent it has gone or takes it as a failure.
        for (const auto& call : calls)
            if (!call->done->isDone())
                call->done->finish(std::make_exception_ptr(ApiException(QStringLiteral("test over"))));
    }
    HeldSender(const HeldSender&) = delete;
    HeldSender& operator=(const HeldSender&) = delete;

    void answer(size_t i, Json data)
    {
        calls.at(i)->answer = std::move(data);
        calls.at(i)->done->finish();
        FrameScheduler::settle();
    }
    void fail(size_t i, const QString& message)
    {
        calls.at(i)->done->finish(std::make_exception_ptr(ApiException(message)));
        FrameScheduler::settle();
    }
    int count(const QString& code) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c->code == code;
        return n;
    }

    std::vector<std::shared_ptr<Call>> calls;
};

} // namespace supplier_test
