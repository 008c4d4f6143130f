/*
 * Turns a paging envelope's counts into one summary line, and finds that envelope in an answer
 * whether wrapped or bare.
 */
#include "core/ui/list/page_data.h"

#include "core/l10n/l10n.h"

QString PageData::label() const
{
    const QString t = QString::number(TotalNumber());
    const QString s = QString::number(PageSize());
    const QString p = QString::number(PN());
    const QString n = QString::number(PageNumber());
    // Only a total of exactly 1 is singular, so 0 gives "0 records".
    const QString en = (TotalNumber() == 1 ? u"1 record"_s : t + u" records"_s) + u" · page size "_s + s + u" · page "_s
        + p + u" of "_s + n;
    return L10n::text(u"记录数:"_s + t + u"条 页大小:"_s + s + u" "_s + p + u"/"_s + n + u"页 "_s,
                      u"記錄數："_s + t + u" 筆 每頁筆數："_s + s + u" "_s + p + u"/"_s + n + u" 頁"_s, en);
}

PageData PageData::from(const Json& data)
{
    const JsonMap map = J::map(data);
    // The key's presence alone decides: whatever it holds, the outer map's own fields are then
    // ignored.
    if (map.contains(u"PageData"_s))
        return PageData(J::map(map.value(u"PageData"_s)));
    return PageData(map);
}
