/*
 * Fetches pictures by address and keeps them for painting. A request records its entry at once, so
 * repeats are ignored; when the reply finishes, the handler fills the entry and emits settled, and
 * picture then returns the result. The table and the order list hold the same addresses, so want
 * and forget change both together.
 */
#include "core/ui/list/cell_pictures.h"

#include "core/net/net_deadline.h"
#include "core/net/net_reply.h"
#include "core/net/net_request.h"
#include "core/platform/server_image_view.h"

#include <QUrl>

#include <utility>

CellPictures::CellPictures(QObject* parent) : QObject(parent) {}

CellPictures::~CellPictures()
{
    // Taken first: an aborted reply finishes at once, and must find nothing to tell of.
    const QHash<QString, Entry> entries = std::exchange(entries_, {});
    for (const Entry& e : entries)
        if (e.reply)
            e.reply->abort();
}

void CellPictures::want(const QString& address)
{
    if (address.trimmed().isEmpty() || !ServerImageView::isFetchable(address) || entries_.contains(address))
        return;
    // The order is that of asking, not of last use: with 300 kept, the next new address drops the
    // earliest asked.
    if (order_.size() >= kKept)
        forget(order_.first());
    NetRequest request{QUrl(address)};
    request.setAttribute(NetRequest::RedirectPolicyAttribute, NetRequest::NoLessSafeRedirectPolicy);
    NetReply* reply = NetDeadline::get(request, NetDeadline::pictureLimit());
    entries_.insert(address, Entry{{}, reply});
    order_ << address;
    ++fetches_;
    connect(reply, &NetReply::finished, this, [this, reply, address] {
        reply->deleteLater();
        auto it = entries_.find(address);
        // Forgotten meanwhile, or asked again since.
        if (it == entries_.end() || it->reply != reply)
            return;
        QPixmap loaded;
        // A failed fetch keeps its entry with a null picture, so it is not asked again until
        // dropped.
        if (!NetDeadline::timedOut(reply) && reply->error() == NetReply::NoError
            && loaded.loadFromData(reply->readAll()))
            it->picture = loaded;
        it->reply = nullptr;
        emit settled(address);
    });
}

QPixmap CellPictures::picture(const QString& address) const
{
    const auto it = entries_.constFind(address);
    return it == entries_.cend() ? QPixmap() : it->picture;
}

void CellPictures::forget(const QString& address)
{
    const QPointer<NetReply> reply = entries_.take(address).reply;
    order_.removeOne(address);
    if (reply)
        reply->abort();
}
