/*
 * Takes a proof file from local check to registered material, and throws as soon as a step fails,
 * so no later step runs on a half-finished upload. Storage, delay and host check are replaceable
 * through the options, with defaults filled in on construction.
 */
#include "features/sms_group/sms_group_flow.h"

#include "features/sms_group/sms_group_texts.h"
#include "features/sms_sign/sms_validators.h"

#include <QCryptographicHash>
#include <QTimer>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

// The timer lives in the coroutine frame and so lasts until the wait is over.
QCoro::Task<void> timerDelay(std::chrono::milliseconds interval)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(interval);
    co_await timer;
}

} // namespace

SmsGroupMaterialUploader::SmsGroupMaterialUploader(Options options) : options_(std::move(options))
{
    if (!options_.storage)
        options_.storage = std::make_shared<HttpSmsOssUploader>();
    if (!options_.delay)
        options_.delay = timerDelay;
    if (!options_.hostPolicy)
        options_.hostPolicy = SmsOssHostPolicy::resolve;
}

// Turns the validator's finding into the client error that upload throws; no value means the file
// passes.
std::optional<SmsClientError> SmsGroupMaterialUploader::check(const QString& fileName, qint64 size)
{
    const std::optional<SmsMaterialIssue> issue =
        SmsValidators::material(SmsGroupTexts::materialContract(), fileName, size);
    if (!issue)
        return std::nullopt;
    switch (*issue) {
    case SmsMaterialIssue::badExtension:
        return SmsClientError::badExtension;
    case SmsMaterialIssue::emptyFile:
        return SmsClientError::emptyFile;
    case SmsMaterialIssue::tooLarge:
        return SmsClientError::tooLarge;
    }
    return std::nullopt;
}

QString SmsGroupMaterialUploader::displayName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A leading dot does not count as an extension: "a.b.pdf" becomes "a.b", while ".pdf" stays
    // whole.
    return dot > 0 ? fileName.first(dot) : fileName;
}

QCoro::Task<QString> SmsGroupMaterialUploader::upload(QByteArray bytes, QString fileName, QString displayName,
                                                      SmsOssUploader::Progress progress)
{
    if (const std::optional<SmsClientError> problem = check(fileName, bytes.size()))
        throw SmsClientException(*problem);
    QString ext = SmsValidators::extensionOf(fileName);
    // Both spellings are requested under the one name jpg.
    if (ext == u"jpeg")
        ext = u"jpg"_s;
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // Held for the whole upload: the caller may let go of the uploader meanwhile.
    const Options o = options_;

    const QString materialId = co_await o.gateway->requestUploadConfig(ext, fileName, bytes.size(), displayName);
    std::optional<SmsGroupUploadConfig> ready;
    // The first query goes out at once. With the defaults, 30 queries each followed by a 1 second
    // pause give up after about 30 seconds plus the time of the requests. A status other than the
    // two tested means keep waiting.
    for (int poll = 0; poll < o.pollLimit; ++poll) {
        const SmsGroupUploadConfig config = co_await o.gateway->getUploadConfig(materialId);
        if (config.status == u"CONFIG_READY") {
            ready = config;
            break;
        }
        if (config.status == u"CONFIG_FAILED")
            throw SmsClientException(SmsClientError::uploadConfigFailed);
        co_await o.delay(o.pollInterval);
    }
    if (!ready)
        throw SmsClientException(SmsClientError::uploadConfigTimeout);

    // Resolved before any file content is sent; a refused host ends the upload here.
    const std::optional<QUrl> address = o.hostPolicy(ready->host);
    if (!address)
        throw SmsClientException(SmsClientError::unsafeUploadHost);
    SmsUploadConfig config;
    config.status = u"READY"_s;
    config.host = ready->host;
    config.policy = ready->policy;
    config.signature = ready->signature;
    config.accessKeyId = ready->accessKeyId;
    config.objectKey = ready->objectKey;
    config.fileName = fileName;
    co_await o.storage->upload(bytes, config, *address, progress);
    // Reached only when the storage upload did not throw, so a failed transfer is never
    // registered.
    co_await o.gateway->registerMaterial(digest, ready->objectKey, materialId);
    co_return materialId;
}
