#pragma once

#include "core/ui/list/paged_list_controller.h"
#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"

#include <memory>
#include <stdexcept>
#include <vector>

// A page source whose answers the test holds and releases one by one, in any order, so the
// states between a request and its answer can be seen.
template <typename Row> class HeldPageServer
{
public:
    using Result = PageResult<Row>;
    struct Request
    {
        int page = 0;
        std::shared_ptr<Completion> done = std::make_shared<Completion>();
        Result result;
    };
    std::vector<std::shared_ptr<Request>> requests;

    HeldPageServer() = default;
    // A request the test left unanswered would keep its coroutine waiting past the end of the
    // program; it fails, and whoever asked has gone or takes it as a failure.
    ~HeldPageServer()
    {
        for (const auto& request : requests)
            if (!request->done->isDone())
                request->done->finish(std::make_exception_ptr(std::runtime_error("test over")));
    }
    HeldPageServer(const HeldPageServer&) = delete;
    HeldPageServer& operator=(const HeldPageServer&) = delete;

    typename PagedListController<Row>::Fetch fetch()
    {
        return [this](int p) -> QCoro::Task<Result> {
            auto request = std::make_shared<Request>();
            request->page = p;
            requests.push_back(request);
            co_await Completion::wait(request->done);
            co_return request->result;
        };
    }
    // Request i (in the order they came) gets its answer or its failure.
    void answer(size_t i, Result r)
    {
        requests.at(i)->result = std::move(r);
        requests.at(i)->done->finish();
        FrameScheduler::settle();
    }
    void fail(size_t i, const char* message = "network down")
    {
        requests.at(i)->done->finish(std::make_exception_ptr(std::runtime_error(message)));
        FrameScheduler::settle();
    }
    // The oldest request still waiting gets it.
    void answerNext(Result r) { answer(nextOpen(), std::move(r)); }
    void failNext(const char* message = "network down") { fail(nextOpen(), message); }

private:
    size_t nextOpen() const
    {
        for (size_t i = 0; i < requests.size(); ++i)
            if (!requests[i]->done->isDone())
                return i;
        throw std::logic_error("no request is waiting");
    }
};
