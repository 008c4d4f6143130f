// A page's rows made into records: a long page off the window's thread, a short one in place, the
// same records and envelope either way.
#include "await_task.h"
#include "core/ui/list/page_data.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class Row : public JsonModel
{
public:
    using JsonModel::JsonModel;
    QString ID() const { return str(u"ID"_s); }
};

// Appends one string after the row objects, so the list holds rows + 1 entries while TotalNumber
// says rows: page(20, false) makes 21 entries. With wrapped set, the same envelope sits under
// PageData beside SumText.
Json page(int rows, bool wrapped)
{
    JsonList list;
    for (int i = 0; i < rows; ++i)
        list.append(JsonMap{{u"ID"_s, u"R%1"_s.arg(i)}, {u"MONEY"_s, i * 0.5}});
    // A row that is not an object is dropped, wherever the page is read.
    list.append(Json(u"noise"_s));
    const JsonMap envelope{{u"PN"_s, 1}, {u"TotalNumber"_s, rows}, {u"DataArr"_s, list}};
    return wrapped ? Json(JsonMap{{u"PageData"_s, envelope}, {u"SumText"_s, u"合计"_s}}) : Json(envelope);
}

struct ReadCase
{
    const char* what;
    int rows;
    bool wrapped;
    // Whether read() is expected to raise offThreadCount() by one for this page.
    bool offThread;
};

class PageRecords : public testing::TestWithParam<ReadCase>
{};

} // namespace

TEST_P(PageRecords, ALongPageIsReadOffTheThreadIntoTheSameRecords)
{
    const ReadCase c = GetParam();
    const Json data = page(c.rows, c.wrapped);
    // The count carries over from case to case, so only its difference across the one read() says
    // anything.
    const int before = AnswerParse::offThreadCount();
    const PageResult<Row> read = awaitTask(PageResult<Row>::read(data));
    EXPECT_EQ(AnswerParse::offThreadCount() - before, c.offThread ? 1 : 0);

    const PageResult<Row> inPlace = PageResult<Row>::fromData(data);
    ASSERT_EQ(read.items.size(), c.rows);
    ASSERT_EQ(inPlace.items.size(), c.rows);
    // First, middle and last row: 0, 10 and 19 of twenty. An empty page gives 0, 0 and -1, which
    // the range check below skips.
    for (int i : {0, c.rows / 2, c.rows - 1}) {
        if (i < 0 || i >= c.rows)
            continue;
        EXPECT_EQ(read.items.at(i).ID(), u"R%1"_s.arg(i));
        EXPECT_TRUE(read.items.at(i).values().isSameObject(inPlace.items.at(i).values()))
            << "a record wraps the answer's own row";
    }
    ASSERT_TRUE(read.pageData.has_value());
    EXPECT_EQ(read.pageData->TotalNumber(), c.rows);
}

// With the extra entry, kOffThreadRows - 2 rows make a list one short of the bound and
// kOffThreadRows - 1 rows reach it exactly. Test names come from the row count alone, so each case
// needs a different one.
INSTANTIATE_TEST_SUITE_P(
    , PageRecords,
    testing::Values(ReadCase{"an empty page", 0, true, false}, ReadCase{"a page of twenty", 20, false, false},
                    // The bound counts the entry that is no row too.
                    ReadCase{"just short of the bound", AnswerParse::kOffThreadRows - 2, true, false},
                    ReadCase{"at the bound", AnswerParse::kOffThreadRows - 1, false, true},
                    ReadCase{"a long answer under PageData", 30'000, true, true}),
    [](const testing::TestParamInfo<ReadCase>& info) { return "rows" + std::to_string(info.param.rows); });

TEST(PageRecordsThread, TheWorkRunsOnAReaderAndTheCallerResumesOnItsOwnThread)
{
    QThread* const caller = QThread::currentThread();
    QThread* worked = nullptr;
    // The coroutine reaches worked through the closure's capture, so the closure is a named local
    // that outlives the awaited task.
    auto run = [&]() -> QCoro::Task<QThread*> {
        std::function<void()> work = [&worked] { worked = QThread::currentThread(); };
        QCoro::Task<void> running = AnswerParse::runOffThread(std::move(work));
        co_await std::move(running);
        co_return QThread::currentThread();
    };
    QThread* resumed = awaitTask(run());
    // Had the work not run, worked would still be null and the comparison with caller below would
    // pass.
    ASSERT_NE(worked, nullptr);
    EXPECT_NE(worked, caller) << "the work ran off the calling thread";
    EXPECT_EQ(resumed, caller);
}
