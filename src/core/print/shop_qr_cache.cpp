/*
 * Keeps the QR text of each shop in the preferences, next to the day it was fetched, and asks the
 * server again when that day is not today. refreshIfNeeded either joins a request already running
 * for the shop or starts one through tracked, which removes it from the running map at its end.
 * qrFor only reads the preferences, so it may give an earlier day's text while a refresh runs or
 * after one failed.
 */
#include "core/print/shop_qr_cache.h"

#include "core/model/j.h"
#include "core/net/api.h"
#include "core/session/session.h"
#include "core/storage/pref_keys.h"
#include "core/storage/prefs.h"
#include "core/utils/shared_task.h"

#include <QDebug>
#include <QHash>

using namespace Qt::StringLiterals;

namespace {

std::function<QDate()>& todaySource()
{
    static std::function<QDate()> source;
    return source;
}

QDate today()
{
    return todaySource() ? todaySource()() : QDate::currentDate();
}

struct Running
{
    quint64 id = 0;
    SharedTask<void> task;
};

QHash<QString, Running>& running()
{
    static QHash<QString, Running> map;
    return map;
}

QCoro::Task<void> refresh(QString shopId, QString day)
{
    JsonMap params;
    params.insert(u"ShopID"_s, shopId);
    JsonMap data;
    try {
        data = J::map(co_await Api::call(ShopQrCache::kInterfaceCode, params));
    } catch (const ApiException& e) {
        // Nothing is stored, so the next appearance of a page asks again.
        qWarning().noquote() << "shop QR refresh for shop" << shopId << "failed:" << e.message().simplified();
        co_return;
    }
    // The day is stored for every answered request, even one without a BarCode, so a shop that has
    // none is not asked again the same day.
    co_await Prefs::setString(PrefKeys::shopQrDate(shopId), day);
    const Json* code = data.find(u"BarCode"_s);
    // A missing or null BarCode drops the earlier text, so qrFor gives none instead of a code the
    // server no longer returns.
    if (!code || code->isNull())
        co_await Prefs::remove(PrefKeys::shopQr(shopId));
    else
        co_await Prefs::setString(PrefKeys::shopQr(shopId), J::str(*code));
}

void forget(const QString& shopId, quint64 id)
{
    // Erases the entry only if it belongs to this run: a run that ended before it was remembered
    // finds nothing here, and another run's entry stays.
    if (const auto it = running().constFind(shopId); it != running().constEnd() && it->id == id)
        running().erase(it);
}

// Runs one refresh and forgets it as running once it ends, however it ends.
QCoro::Task<void> tracked(QString shopId, QString day, quint64 id)
{
    try {
        co_await refresh(shopId, day);
    } catch (...) {
        forget(shopId, id);
        throw;
    }
    forget(shopId, id);
}

} // namespace

QCoro::Task<void> ShopQrCache::refreshIfNeeded()
{
    const QString shopId = Session::instance().loginModelOrEmpty().ShopID();
    // Shop and day are fixed before the request, so an answer that arrives after midnight counts
    // for the day it was asked, and the next call fetches again.
    const QString day = today().toString(u"yyyy-MM-dd"_s);
    if (Prefs::getString(PrefKeys::shopQrDate(shopId)) == day)
        co_return;
    if (const auto it = running().constFind(shopId); it != running().constEnd()) {
        // Copied out of the map because forget erases the entry while this caller still waits,
        // which would leave the iterator dangling.
        const SharedTask<void> task = it->task;
        co_await task.result();
        co_return;
    }
    static quint64 nextId = 0;
    const quint64 id = ++nextId;
    const SharedTask<void> task(tracked(shopId, day, id));
    // A refresh that ended before it could be remembered has nothing left to share.
    if (!task.isDone())
        running().insert(shopId, Running{id, task});
    co_await task.result();
}

std::optional<QString> ShopQrCache::qrFor(const QString& shopId)
{
    const std::optional<QString> text = Prefs::getString(PrefKeys::shopQr(shopId));
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

void ShopQrCache::setTodayForTests(std::function<QDate()> today)
{
    todaySource() = std::move(today);
}
