// A paged list loading through the business-server client from the loopback server.

#include "core/net/api.h"
#include "core/ui/list/paged_list_controller.h"
#include "support/loopback_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Runs a paged controller against scripted replies from a loopback server, so request parameters,
// reply parsing and paging state are tested together. Each test queues its replies under one
// method code before it starts a load. The fixture's fetch function then sends the page number
// through the client and turns the answer into a page result, which the controller exposes as
// items and flags.
const QString kCode = u"GoodsListPaged"_s;

class PagedListLoopbackTest : public LoopbackTest
{
protected:
    PagedListController<DynamicModel>::Fetch fetch()
    {
        // The lambda captures nothing, so the suspended coroutine depends on no closure object;
        // the page number is a by-value parameter kept in its frame.
        return [](int page) -> QCoro::Task<PageResult<DynamicModel>> {
            const JsonMap params{{u"PN"_s, Json(page)}, {u"Name"_s, Json(u"tea"_s)}};
            const Json data = co_await Api::call(kCode, params);
            co_return PageResult<DynamicModel>::fromData(data);
        };
    }
    // Builds one row per name inside the paging envelope. The tests steer the last-page check with
    // pn and pages: 1 of 2 leaves more to load, 2 of 2 ends the list.
    static JsonMap pageOf(int pn, int pages, QStringList names)
    {
        JsonList rows;
        for (const QString& n : names)
            rows.append(Json(JsonMap{{u"NAME"_s, Json(n)}}));
        return JsonMap{
            {u"PageData"_s,
             Json(JsonMap{{u"PN"_s, Json(pn)}, {u"PageNumber"_s, Json(pages)}, {u"DataArr"_s, Json(rows)}})}};
    }
};

TEST_F(PagedListLoopbackTest, ReloadsAnsweredInReverseOrderKeepTheNewerAnswer)
{
    server.once(kCode, LoopbackReply::ok(Json(pageOf(1, 2, {u"old"_s}))).after(400));
    server.once(kCode, LoopbackReply::ok(Json(pageOf(1, 2, {u"new"_s}))));
    PagedListController<DynamicModel> controller(fetch(), [](std::exception_ptr) {});
    auto first = controller.loadData();
    auto second = controller.loadData();
    // The first reply is delayed by 400, so the newer answer lands first. Awaiting the older load
    // as well gives its late answer the chance to overwrite the items before they are checked.
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    ASSERT_EQ(controller.items.size(), 1);
    EXPECT_EQ(controller.items[0].str(u"NAME"_s), u"new"_s);
    ASSERT_EQ(server.requests().size(), 2);
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.param(u"PN"_s), u"1"_s);
        EXPECT_TRUE(r.signatureValid);
    }
}

TEST_F(PagedListLoopbackTest, LoadMoreAsksForTheNextPageAndStopsAtTheLast)
{
    server.once(kCode, LoopbackReply::ok(Json(pageOf(1, 2, {u"a"_s}))));
    server.once(kCode, LoopbackReply::ok(Json(pageOf(2, 2, {u"b"_s}))));
    PagedListController<DynamicModel> controller(fetch());
    awaitTask(controller.loadData());
    EXPECT_FALSE(controller.isLastPage());
    awaitTask(controller.loadMore());
    EXPECT_TRUE(controller.isLastPage());
    EXPECT_EQ(controller.items.size(), 2);
    EXPECT_EQ(server.requests().last().param(u"PN"_s), u"2"_s);
}

TEST_F(PagedListLoopbackTest, AServerFailureReachesOnError)
{
    server.once(kCode, LoopbackReply::fail(u"门店不存在"_s));
    // Declared before the controller because the error callback writes to it by reference.
    QString reported;
    PagedListController<DynamicModel> controller(
        fetch(), [&reported](std::exception_ptr e) { reported = PagedListNotifier::errorText(e); });
    awaitTask(controller.loadData());
    EXPECT_EQ(reported, u"门店不存在"_s);
    // A failed first load still counts as loaded, with no items.
    EXPECT_TRUE(controller.loaded());
    EXPECT_TRUE(controller.items.isEmpty());
}

} // namespace
