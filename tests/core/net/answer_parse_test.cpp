// Reading answers: a long one on a thread of its own, with the same tree as a short one read in place.
#include "await_task.h"
#include "core/net/answer_parse.h"

#include <gtest/gtest.h>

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
