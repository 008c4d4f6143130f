#pragma once

// What the signature service answers, read leniently (a missing or mistyped value falls back to
// its default), and what the overview page derives from an application.

#include "core/model/json.h"
#include "features/sms_sign/sms_sign_contract.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// One signature application of the company.
struct SmsApplication
{
    QString applyId;
    qint64 version = 0;
    QString status;
    QString stage;
    std::optional<QString> reason;
    bool requiresNewApplication = false;
    std::optional<QString> requiresNewApplicationHint;
    QSet<QString> availableActions;

    // Only an object whose "applyId" is a non-empty text is an application.
    static std::optional<SmsApplication> tryParse(const Json& value);
    bool can(const QString& action) const { return availableActions.contains(action); }
};

// Slot code to status text; from a list of {"code", "status"} objects.
using SmsMaterialSlots = QHash<QString, QString>;
SmsMaterialSlots smsMaterialSlotsOf(const Json& value);

// "000005A"
struct SmsSignOverview
{
    QString activeSignName;
    std::optional<SmsApplication> application;
    SmsSignContract contract;
    static SmsSignOverview fromJson(const Json& data);
};

// "000005B"
struct SmsSignDetail
{
    std::optional<SmsApplication> application;
    QString signName;
    QString usageScene;
    SmsMaterialSlots materialSlots;
    static SmsSignDetail fromJson(const Json& data);
};

// "000005D"; an answer without capability or applyId raises SmsClientException invalidResponse.
struct SmsDraftResult
{
    QString applyId;
    qint64 version = 0;
    QString capability;
    qint64 capabilityExpiresAtMillis = 0;
    SmsMaterialSlots materialSlots;
    SmsSignContract contract;
    static SmsDraftResult fromJson(const Json& data);
};

// The credentials of one object-storage POST (all texts, empty when missing).
struct SmsUploadConfig
{
    QString status;
    QString host;
    QString policy;
    QString signature;
    QString accessKeyId;
    QString objectKey;
    QString fileName;
    static SmsUploadConfig fromJson(const Json& value);
};

enum class SmsSignNotice {
    noApplication,
    draft,
    queued,
    qualification,
    authorization,
    signReview,
    carrierReport,
    carrierExpired,
    needsCorrection,
    needsCorrectionNoReason,
    requiresNewApplication,
    available,
    cancelled,
    unknown,
};

// What the overview page shows for the current application.
struct SmsSignView
{
    SmsSignNotice notice = SmsSignNotice::noApplication;
    bool showSlowHint = false;
    bool canCreate = false;
    bool canEdit = false;
    bool canCancel = false;
    bool canRefresh = false;
    bool cancelProminent = false;

    static SmsSignView from(const std::optional<SmsApplication>& application);
    bool operator==(const SmsSignView&) const = default;
};
