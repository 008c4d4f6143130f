/*
 * Filters goods records and cuts the result into pages. matches() lets each condition that is set
 * rule a record out, so a record must pass them all; page() then shapes the rows it is given.
 */
#include "server/goods_query.h"

#include "core/model/j.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace GoodsQuery {

bool matches(const JsonMap& goods, const LoopbackRequest& r)
{
    const QString filter = r.param(u"FilterStr"_s).trimmed();
    if (!filter.isEmpty() && !J::str(goods.value(u"NAME"_s)).contains(filter, Qt::CaseInsensitive)
        && !J::str(goods.value(u"CODE"_s)).contains(filter, Qt::CaseInsensitive))
        return false;
    const QString type = r.param(u"TypeID"_s);
    if (!type.isEmpty() && J::str(goods.value(u"TYPEID"_s)) != type)
        return false;
    // -1 (or nothing) means every kind and every state.
    const qint64 mode = r.hasParam(u"Mode"_s) ? r.param(u"Mode"_s).toLongLong() : -1;
    if (mode >= 0 && J::integer(goods.value(u"GOODSMODE"_s)) != mode)
        return false;
    const qint64 status = r.hasParam(u"status"_s) ? r.param(u"status"_s).toLongLong() : -1;
    return status < 0 || J::integer(goods.value(u"STATUS"_s)) == status;
}

// With 45 rows and a size of 20, page 3 holds rows 40 to 44 and PageNumber, the count of pages, is
// (45 + 19) / 20 = 3. No rows still count as one page; a page outside the range gives an empty
// DataArr.
JsonMap page(const JsonList& rows, qint64 page, qint64 pageSize)
{
    const qint64 total = rows.size();
    JsonList slice;
    for (qint64 i = (page - 1) * pageSize; i >= 0 && i < std::min(total, page * pageSize); ++i)
        slice.append(rows.at(i));
    JsonMap data;
    data.insert(u"PageNumber"_s, std::max<qint64>(1, (total + pageSize - 1) / pageSize));
    data.insert(u"PN"_s, page);
    data.insert(u"PageSize"_s, pageSize);
    data.insert(u"TotalNumber"_s, total);
    data.insert(u"DataArr"_s, slice);
    return data;
}

} // namespace GoodsQuery
