/*
 * Normalises and checks presence values as they are built, and turns a snapshot into JSON. The
 * constructors convert times to UTC and throw on a negative count or revision, so later readers
 * need not repeat either step. Visit sequences and page names are taken as given.
 */
#include "packages/talvo_presence/presence_types.h"

#include "packages/talvo_presence/presence_errors.h"
#include "packages/talvo_presence/presence_protocol.h"

namespace talvo {

namespace {

void requireNotNegative(qint64 value, const char* name)
{
    if (value < 0)
        throw PresenceArgumentError(QString::fromLatin1(name), QString::number(value), QStringLiteral("不能小于零"));
}

} // namespace

PresenceRegistration PresenceRegistration::fittedToWire() const
{
    // The result can be one unit shorter than the limit: a 250-unit shop name keeps 200 units, or
    // 199 when the 200th is the first half of a surrogate pair.
    const auto fit = &PresenceProtocol::displayText;
    PresenceRegistration r = *this;
    r.shopName = fit(shopName, 200);
    r.userCode = fit(userCode, 128);
    r.userName = fit(userName, 128);
    r.organizationName = fit(organizationName, 200);
    // Filled by position, so the order must follow the fields of PresenceDeviceInfo; all are
    // QString, and a swap would still compile.
    r.deviceInfo = {
        fit(deviceInfo.manufacturer, 128), fit(deviceInfo.brand, 128),     fit(deviceInfo.model, 128),
        fit(deviceInfo.osName, 32),        fit(deviceInfo.osVersion, 128), fit(deviceInfo.appVersion, 64),
        fit(deviceInfo.buildNumber, 32),
    };
    return r;
}

PresencePageVisit::PresencePageVisit(qint64 sequence, QString page, QDateTime visitedAt, QString session)
    : sequence_(sequence), page_(std::move(page)), visitedAt_(visitedAt.toUTC()), session_(std::move(session))
{}

PresenceShopCounts::PresenceShopCounts(QString organizationId, QString shopId, QString shopName, qint64 mercavo,
                                       qint64 velisa)
    : organizationId_(std::move(organizationId)), shopId_(std::move(shopId)), shopName_(std::move(shopName)),
      mercavo_(mercavo), velisa_(velisa)
{
    // A throw here abandons the construction, so no object with a negative count exists. When both
    // are negative, mercavo is the one reported.
    requireNotNegative(mercavo, "mercavo");
    requireNotNegative(velisa, "velisa");
}

PresenceSnapshot::PresenceSnapshot(qint64 revision, QDateTime generatedAt, QList<PresenceShopCounts> shops)
    : revision_(revision), generatedAt_(generatedAt.toUTC()), shops_(std::move(shops))
{
    requireNotNegative(revision, "revision");
}

nlohmann::ordered_json PresenceSnapshot::toJson() const
{
    // Made an array explicitly so that a snapshot without shops gives [] and not null.
    nlohmann::ordered_json shops = nlohmann::ordered_json::array();
    for (const auto& s : shops_) {
        shops.push_back({
            {"organizationId", s.organizationId().toStdString()},
            {"shopId", s.shopId().toStdString()},
            {"shopName", s.shopName().toStdString()},
            {"mercavo", s.mercavo()},
            {"velisa", s.velisa()},
        });
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Keys come out in the order they are inserted here.
    out["type"] = "snapshot";
    out["version"] = 1;
    out["revision"] = revision_;
    // The time is already UTC, so the text ends in Z: 08:30 at UTC+8 is written as 00:30:00.000Z.
    out["generatedAt"] = generatedAt_.toString(Qt::ISODateWithMs).toStdString();
    out["shops"] = std::move(shops);
    return out;
}

} // namespace talvo
