// Reading answers: a long one on a thread of its own, with the same tree as a short one read in place.
#include "await_task.h"
#include "core/net/answer_parse.h"
#include "core/net/answer_parse_records.h"

#include <gtest/gtest.h>

#include <QThread>

#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QByteArray rowsAnswer(int rows)
{
    JsonList list;
    for (int i = 0; i < rows; ++i)
        list.append(JsonMap{{u"ID"_s, u"V%1"_s.arg(i)}, {u"NAME"_s, u"会员 %1"_s.arg(i)}, {u"MONEY"_s, i * 1.5}});
    return Json(JsonMap{{u"success"_s, true}, {u"data"_s, JsonMap{{u"DataArr"_s, list}}}}).encode();
}

} // namespace

TEST(AnswerParse, ALongAnswerIsReadOffTheThreadAndAShortOneInPlace)
{
    const struct
    {
        const char* what;
        int rows;
        bool offThread;
    } cases[] = {{"a page of twenty", 20, false}, {"a hundred thousand rows", 100'000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray body = rowsAnswer(c.rows);
        ASSERT_EQ(body.size() >= AnswerParse::kOffThreadBytes, c.offThread);
        const int before = AnswerParse::offThreadCount();
        const std::optional<Json> read = awaitTask(AnswerParse::parse(body));
        EXPECT_EQ(AnswerParse::offThreadCount() - before, c.offThread ? 1 : 0);
        ASSERT_TRUE(read.has_value());
        const JsonList rows = read->mapValue().value(u"data"_s).mapValue().value(u"DataArr"_s).listValue();
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.at(c.rows - 1).mapValue().value(u"NAME"_s).stringValue(), u"会员 %1"_s.arg(c.rows - 1));
        EXPECT_EQ(read->encode(), Json::parse(QByteArrayView(body))->encode()) << "the same tree, wherever it was read";
    }
}

TEST(AnswerParse, ALongAnswerThatIsNotJsonReadsAsNone)
{
    QByteArray body = rowsAnswer(100'000);
    body.chop(1);
    EXPECT_FALSE(awaitTask(AnswerParse::parse(body)).has_value());
}

// Records of a long answer are made on the readers' thread and handed back whole; those of a short
// one at once, on the calling thread.
TEST(AnswerParse, RecordsOfALongAnswerAreMadeOffTheThread)
{
    const struct
    {
        const char* what;
        qsizetype rows;
        bool offThread;
    } cases[] = {{"just below the bound", AnswerParse::kOffThreadRows - 1, false},
                 {"at the bound", AnswerParse::kOffThreadRows, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QThread* madeOn = nullptr;
        std::function<QList<qsizetype>()> make = [&madeOn, rows = c.rows] {
            madeOn = QThread::currentThread();
            QList<qsizetype> out;
            for (qsizetype i = 0; i < rows; ++i)
                out.append(i * 2);
            return out;
        };
        const int before = AnswerParse::offThreadCount();
        const QList<qsizetype> made = awaitTask(AnswerParse::records(c.rows, std::move(make)));
        EXPECT_EQ(AnswerParse::offThreadCount() - before, c.offThread ? 1 : 0);
        ASSERT_NE(madeOn, nullptr);
        EXPECT_EQ(madeOn != QThread::currentThread(), c.offThread);
        ASSERT_EQ(made.size(), c.rows);
        EXPECT_EQ(made.last(), (c.rows - 1) * 2);
    }
}

namespace {

// The steps told to the watcher, with whether each was on the test's own thread.
struct Told
{
    AnswerParse::Step step;
    bool onCaller;
};
std::mutex toldLock;
QList<Told> told;
QThread* caller = nullptr;

void remember(AnswerParse::Step step, qsizetype)
{
    const std::lock_guard lock(toldLock);
    told.append({step, QThread::currentThread() == caller});
}

QList<Told> takeTold()
{
    const std::lock_guard lock(toldLock);
    return std::exchange(told, {});
}

} // namespace

// A bench times a long answer's way through the watcher: every step once, in order, the reading on
// the readers' thread for a long answer and in place for a short one; nothing once it is unset.
TEST(AnswerParse, AWatcherIsToldEachStepInOrderAndWhereItRan)
{
    using S = AnswerParse::Step;
    caller = QThread::currentThread();
    AnswerParse::setStepWatcher(remember);
    const struct
    {
        const char* what;
        int rows;
        bool offThread;
    } cases[] = {{"a page of twenty", 20, false}, {"a hundred thousand rows", 100'000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        takeTold();
        ASSERT_TRUE(awaitTask(AnswerParse::parse(rowsAnswer(c.rows))).has_value());
        const QList<Told> steps = takeTold();
        ASSERT_EQ(steps.size(), 4);
        const S order[] = {S::Asked, S::ParseBegun, S::Parsed, S::ParseHanded};
        const bool onCaller[] = {true, !c.offThread, !c.offThread, true};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(steps[i].step, order[i]) << i;
            EXPECT_EQ(steps[i].onCaller, onCaller[i]) << i;
        }
    }

    takeTold();
    std::function<void()> work = [] {};
    awaitTask(AnswerParse::runOffThread(std::move(work)));
    const QList<Told> steps = takeTold();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0].step, S::WorkBegun);
    EXPECT_FALSE(steps[0].onCaller);
    EXPECT_EQ(steps[1].step, S::WorkDone);
    EXPECT_FALSE(steps[1].onCaller);
    EXPECT_EQ(steps[2].step, S::WorkHanded);
    EXPECT_TRUE(steps[2].onCaller);

    AnswerParse::setStepWatcher(nullptr);
    ASSERT_TRUE(awaitTask(AnswerParse::parse(rowsAnswer(20))).has_value());
    EXPECT_TRUE(takeTold().isEmpty());
}
