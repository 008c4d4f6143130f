#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

namespace talvo {

struct PresenceDeviceInfo
{
    QString manufacturer;
    QString brand;
    QString model;
    QString osName;
    QString osVersion;
    QString appVersion;
    QString buildNumber;
};

// What the client sends in Register for one installation and signed-in user.
struct PresenceRegistration
{
    QString product;
    QString installationId;
    QString organizationId;
    QString shopId;
    QString shopName;
    QString userKey;
    QString userId;
    QString userCode;
    QString userName;
    QString organizationName;
    QString loginSessionId;
    PresenceDeviceInfo deviceInfo;

    // A copy whose display texts (names, user code, device description) are trimmed and cut to
    // what the wire accepts, so a long shop or user name cannot fail every connection.
    // Identifiers are left as they are: a cut identifier would name something else.
    PresenceRegistration fittedToWire() const;
};

class PresencePageVisit
{
public:
    PresencePageVisit(qint64 sequence, QString page, QDateTime visitedAt, QString session);

    qint64 sequence() const { return sequence_; }
    QString page() const { return page_; }
    QDateTime visitedAt() const { return visitedAt_; }
    QString session() const { return session_; }

    bool operator==(const PresencePageVisit& other) const = default;

private:
    qint64 sequence_;
    QString page_;
    QDateTime visitedAt_;
    QString session_;
};

class PresenceShopCounts
{
public:
    // Throws PresenceArgumentError named after the count when a count is negative.
    PresenceShopCounts(QString organizationId, QString shopId, QString shopName, qint64 mercavo, qint64 velisa);

    QString organizationId() const { return organizationId_; }
    QString shopId() const { return shopId_; }
    QString shopName() const { return shopName_; }
    qint64 mercavo() const { return mercavo_; }
    qint64 velisa() const { return velisa_; }

private:
    QString organizationId_;
    QString shopId_;
    QString shopName_;
    qint64 mercavo_;
    qint64 velisa_;
};

class PresenceSnapshot
{
public:
    // Throws PresenceArgumentError named "revision" when the revision is negative.
    PresenceSnapshot(qint64 revision, QDateTime generatedAt, QList<PresenceShopCounts> shops);

    qint64 revision() const { return revision_; }
    QDateTime generatedAt() const { return generatedAt_; }
    const QList<PresenceShopCounts>& shops() const { return shops_; }

    nlohmann::ordered_json toJson() const;

private:
    qint64 revision_;
    QDateTime generatedAt_;
    QList<PresenceShopCounts> shops_;
};

struct PresencePageHistory
{
    qint64 requestId = 0;
    QList<PresencePageVisit> visits;
};

} // namespace talvo
