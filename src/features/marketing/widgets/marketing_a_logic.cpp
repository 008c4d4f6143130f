#include "features/marketing/widgets/marketing_a_logic.h"

#include "core/platform/server_image.h"
#include "core/session/session.h"
#include "core/utils/fmt.h"
#include "features/goods/goods_images.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QStringList MarketingA::goodsImageUrls(const QString& goodsId, int count)
{
    QStringList urls{ServerImage::url(kGoodsImageFolder, goodsId)};
    const int subs = std::clamp(count, 0, GoodsImagesController::kMaxSubs);
    for (int i = 0; i < subs; ++i)
        urls << ServerImage::url(kGoodsImageFolder, goodsId + u'D' + QString::number(i));
    return urls;
}

std::optional<QString> MarketingA::shopId()
{
    const std::optional<LoginModel> login = Session::instance().loginModel();
    if (!login || !login->has(u"ShopID"_s))
        return std::nullopt;
    return login->ShopID();
}

QDateTime MarketingA::addCalendar(const QDateTime& t, int months, int years)
{
    const QDate d = t.date();
    // Months counted from year 0, so a negative step borrows years as the calendar does.
    const qint64 n = 12LL * d.year() + (d.month() - 1) + 12LL * years + months;
    const qint64 year = n >= 0 ? n / 12 : -((-n + 11) / 12);
    const int month = int(n - year * 12) + 1;
    const int day = std::min(d.day(), QDate(int(year), month, 1).daysInMonth());
    return QDateTime(QDate(int(year), month, day), t.time());
}

std::optional<qint64> MarketingA::dateMs(const std::optional<QDateTime>& t)
{
    if (!t)
        return std::nullopt;
    return t->toMSecsSinceEpoch();
}

QString MarketingA::dateStr(const std::optional<QDateTime>& t)
{
    return t ? Fmt::dateToDateStr(*t) : QString();
}
