#include "features/sms_sign/sms_sign_flow.h"

#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_validators.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <qcoro/qcoronetwork.h>

using namespace Qt::StringLiterals;

namespace {

QHttpPart textPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, (u"form-data; name=\""_s + name + u'"').toUtf8());
    part.setBody(value.toUtf8());
    return part;
}

QString quotedFileName(QString name)
{
    return name.replace(u'"', u"%22"_s).remove(u'\r').remove(u'\n');
}

} // namespace

HttpSmsOssUploader::HttpSmsOssUploader() : HttpSmsOssUploader(Limits{}) {}

HttpSmsOssUploader::HttpSmsOssUploader(Limits limits)
    : limits_(limits), manager_(std::make_unique<QNetworkAccessManager>())
{
    manager_->setAutoDeleteReplies(false);
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpSmsOssUploader::~HttpSmsOssUploader() = default;

QByteArray HttpSmsOssUploader::contentTypeOf(const QString& fileName)
{
    const QString ext = SmsValidators::extensionOf(fileName);
    if (ext == u"jpg" || ext == u"jpeg")
        return "image/jpeg";
    if (ext == u"png")
        return "image/png";
    if (ext == u"gif")
        return "image/gif";
    if (ext == u"pdf")
        return "application/pdf";
    return "application/octet-stream";
}

QHttpMultiPart* HttpSmsOssUploader::buildForm(const SmsUploadConfig& config, const QByteArray& bytes)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart(u"key"_s, config.objectKey));
    form->append(textPart(u"OSSAccessKeyId"_s, config.accessKeyId));
    form->append(textPart(u"policy"_s, config.policy));
    form->append(textPart(u"Signature"_s, config.signature));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   (u"form-data; name=\"file\"; filename=\""_s + quotedFileName(config.fileName) + u'"').toUtf8());
    file.setHeader(QNetworkRequest::ContentTypeHeader, contentTypeOf(config.fileName));
    file.setBody(bytes);
    form->append(file);
    return form;
}

QCoro::Task<void> HttpSmsOssUploader::upload(QByteArray bytes, SmsUploadConfig config, QUrl address, Progress progress)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QHttpMultiPart* form = buildForm(config, bytes);
    QNetworkReply* reply = manager_->post(request, form);
    form->setParent(reply);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(reply, [](QNetworkReply* r) { r->deleteLater(); });

    // One watchdog over the three phases: until the first byte is sent, while sending (from the
    // last progress), and from the end of sending to the answer.
    auto* watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    bool timedOut = false;
    QObject::connect(watchdog, &QTimer::timeout, reply, [reply, &timedOut] {
        timedOut = true;
        reply->abort();
    });
    watchdog->start(limits_.connect);
    const Limits limits = limits_;
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                     [watchdog, limits, progress](qint64 sent, qint64 total) {
                         if (total > 0) {
                             if (progress)
                                 progress(std::clamp(double(sent) / double(total), 0.0, 1.0));
                             watchdog->start(sent >= total ? limits.receive : limits.send);
                         }
                     });
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    watchdog->stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    if (timedOut || (!status.isValid() && reply->error() != QNetworkReply::NoError))
        throw SmsClientException(SmsClientError::uploadFailed);
    if (code != 200 && code != 204)
        throw SmsClientException(SmsClientError::uploadFailed);
    co_return;
}
