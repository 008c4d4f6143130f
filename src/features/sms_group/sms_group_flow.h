#pragma once

// The upload of one consent-proof file: the local check, its SHA-256 digest, an upload
// configuration asked of the SMS service and polled until ready, the object-storage POST with the
// issued credentials (to a host the policy accepts), then the file's registration.

#include "features/sms_group/sms_group_requests.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_sign_flow.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class SmsGroupMaterialUploader
{
public:
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    using HostResolver = std::function<std::optional<QUrl>(const QString& host)>;

    struct Options
    {
        std::shared_ptr<SmsGroupGateway> gateway;
        std::shared_ptr<SmsOssUploader> storage; // a new HttpSmsOssUploader when none
        Delay delay; // a timer when none
        HostResolver hostPolicy; // SmsOssHostPolicy::resolve when none
        int pollLimit = 30;
        std::chrono::milliseconds pollInterval{1000};
    };

    explicit SmsGroupMaterialUploader(Options options);

    // The file's problem under the proofs' rules (jpg, jpeg, png, pdf; 1 byte to 5 MiB), if any.
    static std::optional<SmsClientError> check(const QString& fileName, qint64 size);
    // The name a proof is listed under: the file name without its last extension.
    static QString displayName(const QString& fileName);

    // Uploads and registers the file; its material identifier.
    QCoro::Task<QString> upload(QByteArray bytes, QString fileName, QString displayName,
                                SmsOssUploader::Progress progress);

private:
    Options options_;
};
