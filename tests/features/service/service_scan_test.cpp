// The booking pages' scan: one at a time, what a scan leads to (a code, a cancel with or without an
// appearance meanwhile, a page gone), and a failing scanner that leaves the next scan free.

#include "features/service/service_scan.h"

#include "core/ui/nav/frame_scheduler.h"
#include "core/utils/completion.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// A scanner whose answer the test gives.
struct HeldScanner
{
    // Counts how often a scan really reached the scanner; a refused scan leaves it as it was.
    int calls = 0;
    std::shared_ptr<Completion> done = std::make_shared<Completion>();
    std::optional<QString> code;

    ServiceScan::Scanner scanner()
    {
        return [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
            ++calls;
            // The coroutine holds its own share of the completion, so what it waits on stays alive
            // while it is suspended. It reads the code only after resuming, so this object has to
            // outlive the scan.
            const std::shared_ptr<Completion> waiting = done;
            co_await Completion::wait(waiting);
            co_return code;
        };
    }
    void answer(std::optional<QString> scanned)
    {
        // The code must be in place before finish(), because the waiting coroutine reads it as
        // soon as it resumes. Settling then lets the work that follows run before the test looks
        // on.
        code = std::move(scanned);
        done->finish();
        FrameScheduler::settle();
    }
};

} // namespace

// The order of precedence: a page that is gone overrides everything, then a code, then a held
// appearance. A reload after a cancel comes without a code, so the page reloads with nothing new
// to search for.
TEST(ServiceScan, WhatAScanLeadsTo)
{
    const struct
    {
        const char* name;
        std::optional<QString> code;
        bool appearsMeanwhile;
        bool pageGoes;
        bool reload;
    } cases[] = {
        {"a code searches", u"S0001"_s, false, false, true},
        {"a code wins over an appearance", u"S0001"_s, true, false, true},
        {"a cancel reloads what an appearance asked for", std::nullopt, true, false, true},
        {"a plain cancel does nothing", std::nullopt, false, false, false},
        {"a page gone takes nothing", u"S0001"_s, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_unique<QWidget>();
        ServiceScan scan;
        HeldScanner held;
        // A QCoro task starts running at the call and stops at its first wait, so the scan is
        // already under way here, before anything is awaited.
        QCoro::Task<ServiceScan::Outcome> running = scan.scan(page.get(), held.scanner());
        EXPECT_TRUE(scan.scanning());
        if (c.appearsMeanwhile) {
            EXPECT_TRUE(scan.holdAppearance()) << "the appearance waits for the scan";
        }
        // The page is destroyed while the scanner still waits; the answer then arrives for a page
        // that no longer exists and must be dropped.
        if (c.pageGoes)
            page.reset();
        held.answer(c.code);
        const ServiceScan::Outcome outcome = awaitTask(std::move(running));
        EXPECT_FALSE(scan.scanning());
        EXPECT_EQ(outcome.reload, c.reload);
        EXPECT_EQ(outcome.code, c.reload ? c.code : std::nullopt);
        EXPECT_FALSE(scan.holdAppearance()) << "after the scan an appearance reloads by itself";
    }
}

TEST(ServiceScan, OneScanAtATimeAndAFailureFreesTheNext)
{
    QWidget page;
    ServiceScan scan;
    HeldScanner held;
    QCoro::Task<ServiceScan::Outcome> first = scan.scan(&page, held.scanner());
    // The refused scan finishes at once although the first is still waiting; if it queued up
    // behind it, this wait could not end before the answer below.
    const ServiceScan::Outcome second = awaitTask(scan.scan(&page, held.scanner()));
    EXPECT_FALSE(second.reload);
    EXPECT_EQ(held.calls, 1) << "a second scan while one runs asks nothing";
    held.answer(u"V1"_s);
    EXPECT_EQ(awaitTask(std::move(first)).code, u"V1"_s);

    const ServiceScan::Scanner failing = [](QWidget*) -> QCoro::Task<std::optional<QString>> {
        throw std::runtime_error("camera unavailable");
        // Never reached, but it makes the lambda a coroutine, so the exception is carried by the
        // task and comes out where the task is awaited.
        co_return std::nullopt;
    };
    EXPECT_THROW(awaitTask(scan.scan(&page, failing)), std::runtime_error);
    EXPECT_FALSE(scan.scanning());
    HeldScanner next;
    QCoro::Task<ServiceScan::Outcome> again = scan.scan(&page, next.scanner());
    EXPECT_EQ(next.calls, 1) << "the failed scan left the next one free";
    next.answer(std::nullopt);
    EXPECT_FALSE(awaitTask(std::move(again)).reload);
}
