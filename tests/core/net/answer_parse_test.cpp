// Reading answers: a long one on a thread of its own, with the same tree as a short one read in place.
#include "await_task.h"
#include "core/net/answer_parse.h"
#include "core/net/answer_parse_records.h"

#include <gtest/gtest.h>

#include <QThread>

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
