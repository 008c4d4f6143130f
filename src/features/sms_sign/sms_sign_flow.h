#pragma once

// The object-storage upload of SMS material files: one POST policy form per file to the host the
// service named (vetted by SmsOssHostPolicy before the call), with the credentials it issued.

#include "features/sms_sign/sms_sign_models.h"

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QHttpMultiPart;
class QNetworkAccessManager;

class SmsOssUploader
{
public:
    using Progress = std::function<void(double fraction)>;
    virtual ~SmsOssUploader() = default;
    // Completes when the file is stored; raises SmsClientException uploadFailed otherwise.
    virtual QCoro::Task<void> upload(QByteArray bytes, SmsUploadConfig config, QUrl address, Progress progress) = 0;
};

// Its own HTTP client: 30 s to connect, 120 s to send, 60 s to receive; redirects are not
// followed and every status is judged here (200 and 204 store the file).
class HttpSmsOssUploader : public SmsOssUploader
{
public:
    struct Limits
    {
        std::chrono::milliseconds connect{30'000};
        std::chrono::milliseconds send{120'000};
        std::chrono::milliseconds receive{60'000};
    };

    HttpSmsOssUploader();
    explicit HttpSmsOssUploader(Limits limits);
    ~HttpSmsOssUploader() override;

    // "key", "OSSAccessKeyId", "policy", "Signature", then the file part "file"; the caller owns it.
    static QHttpMultiPart* buildForm(const SmsUploadConfig& config, const QByteArray& bytes);
    // The file part's content type by the file name's extension.
    static QByteArray contentTypeOf(const QString& fileName);

    QCoro::Task<void> upload(QByteArray bytes, SmsUploadConfig config, QUrl address, Progress progress) override;

private:
    Limits limits_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};
