// Random damage to valid answers: every reader either reads or refuses with a DashboardFormatError
// whose message names a path under "Result"; nothing crashes and nothing else is thrown.
#include "dashboard_answers.h"
#include "features/dashboard/dashboard_data.h"
#include "features/dashboard/goods_service_data.h"
#include "features/dashboard/member_report_data.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using namespace dashboard_answers;

namespace {

// Every value of the tree, by reference into the shared data.
void collect(Json& value, QList<Json*>& out)
{
    // A value goes in before its children, so index 0 is the root and mutate can skip it.
    out.append(&value);
    if (value.isMap()) {
        // m is only a handle: the pointers gathered through it are used after it is gone, which
        // works because copies of a JsonMap share their storage. A deep copy here would leave them
        // dangling.
        JsonMap m = value.mapValue();
        for (auto& entry : m)
            collect(entry.second, out);
    } else if (value.isList()) {
        JsonList l = value.listValue();
        for (Json& item : l)
            collect(item, out);
    }
}

Json randomValue(QRandomGenerator& r)
{
    // Cases 0 to 14 and the default for 15 are equally likely, one in sixteen each. They mix wrong
    // types with values of a plausible type that are out of range or malformed.
    switch (r.bounded(16)) {
    case 0:
        return Json();
    case 1:
        return Json(r.bounded(2) == 0);
    case 2:
        // The upper bound is exclusive, so this gives -3 to 39.
        return Json(qint64(r.bounded(-3, 40)));
    case 3:
        return Json(r.generateDouble() * 200 - 100);
    case 4:
        return Json(std::numeric_limits<double>::infinity());
    case 5:
        return Json(std::nan(""));
    case 6:
        // The product is beyond the largest double, about 1.8e308, so this also becomes infinity,
        // reached by overflow.
        return Json(1e300 * 1e10);
    case 7:
        return Json(u"12.5"_s);
    case 8:
        return Json(u""_s);
    case 9:
        // Shaped like a date but not in the calendar, so a check of the pattern alone would let it
        // pass.
        return Json(u"2024-02-30"_s);
    case 10:
        return Json(u"2024-06-15"_s);
    case 11:
        return Json(JsonList{});
    case 12:
        return Json(JsonMap{});
    case 13:
        return Json(u"DASHBOARD_RATE_LIMIT:5"_s);
    case 14:
        return Json(qint64(std::numeric_limits<qint64>::max()));
    default:
        return Json(u"summary"_s);
    }
}

// One mutation: a value replaced, a key dropped, or a list element repeated or removed.
void mutate(JsonMap& answer, QRandomGenerator& r)
{
    Json top(answer);
    QList<Json*> values;
    collect(top, values);
    // Picks from index 1 up, leaving out the root: with 5 values the draw is 0 to 3 and the index
    // 1 to 4. The answer must hold at least one value below its root.
    Json* target = values.at(1 + r.bounded(int(values.size()) - 1));
    // 0 and 3 replace the value outright. 1 and 2 need a non-empty map or list and otherwise fall
    // through to replacement, so a plain value is replaced whatever is drawn.
    const int how = r.bounded(4);
    if (how == 1 && target->isMap() && !target->mapValue().isEmpty()) {
        JsonMap m = target->mapValue();
        m.remove(m.keys().at(r.bounded(int(m.size()))));
    } else if (how == 2 && target->isList() && !target->listValue().isEmpty()) {
        JsonList l = target->listValue();
        const int i = r.bounded(int(l.size()));
        // The repeat is a deep copy, so a later mutation of one element does not change its twin.
        if (r.bounded(2) == 0)
            l.append(l.at(i).deepCopy());
        else
            l.removeAt(i);
    } else {
        *target = randomValue(r);
    }
}

// The Part's few refusals of a whole answer that name no single field.
bool namesAWholeAnswerRule(const QString& m)
{
    // Matched as beginnings, because some of these messages continue with the offending value.
    static const QStringList starts = {u"Unsupported dashboard schema version: "_s,
                                       u"Unsupported member report schema version: "_s,
                                       u"Duplicate dashboard trend date: "_s,
                                       u"Member report observation window does not match its report contract."_s,
                                       u"Value report sample status, metric, and groups do not match."_s};
    return std::any_of(starts.begin(), starts.end(), [&](const QString& s) { return m.startsWith(s); });
}

} // namespace

TEST(DashboardReaderFuzz, TenThousandDamagedAnswersReadOrFailWithAPathUnderResult)
{
    // The results are dropped, since only throwing or not throwing counts. The member reader
    // appears twice so that both of its report shapes are damaged.
    const QList<std::pair<QString, std::function<void(const JsonMap&)>>> readers = {
        {u"overview.json"_s, [](const JsonMap& a) { DashboardData::fromResponse(a); }},
        {u"member_registration.json"_s, [](const JsonMap& a) { MemberReportData::fromResponse(a); }},
        {u"member_value.json"_s, [](const JsonMap& a) { MemberReportData::fromResponse(a); }},
        {u"goods.json"_s, [](const JsonMap& a) { GoodsServiceData::fromResponse(a); }},
    };
    // Filled in the order of readers, so one index picks a reader and its own fixture.
    QList<JsonMap> bases;
    for (const auto& [name, read] : readers)
        bases.append(fixture(name));
    // The fixed seed repeats the same damage on each run, so a failing answer can be produced
    // again.
    QRandomGenerator random(20240630);
    int refused = 0, read = 0;
    for (int i = 0; i < 10000; ++i) {
        const int which = i % int(readers.size());
        // mutate writes through shared storage, so without the deep copy damage would build up in
        // the base from round to round.
        JsonMap answer = bases.at(which).deepCopy();
        const int mutations = 1 + random.bounded(3);
        for (int m = 0; m < mutations; ++m)
            mutate(answer, random);
        try {
            readers.at(which).second(answer);
            ++read;
        } catch (const DashboardFormatError& e) {
            ++refused;
            const QString& message = e.message();
            EXPECT_TRUE(message.startsWith(u"Result"_s) || namesAWholeAnswerRule(message))
                << message.toStdString() << "\n"
                << Json(answer).encode().toStdString();
        } catch (const std::exception& e) {
            // Anything thrown that is not a format error fails the test, but the loop goes on, so
            // one run can report several bad answers.
            ADD_FAILURE() << "threw " << e.what() << " for " << Json(answer).encode().toStdString();
        }
    }
    // The mutations reach both sides of the readers.
    EXPECT_GT(refused, 5000);
    // Guards against damage so heavy that nearly no answer is read, which would leave the
    // accepting side untested.
    EXPECT_GT(read, 100);
}
