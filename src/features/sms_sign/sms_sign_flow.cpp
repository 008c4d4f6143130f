/*
 * Carries a signature application from its first draft to its submission, including the upload of
 * material files to object storage. saveDraft has to come first, as it yields the apply id, the
 * version and the capability. The snapshot and the material calls are sent with that capability,
 * while the phone code and the submission go by id and version. When the service refuses the
 * capability, the draft is saved again to get a new one and the refused call is repeated. Drafts,
 * phone codes and submissions each carry an idempotency key that survives a lost answer.
 */
#include "features/sms_sign/sms_sign_flow.h"

#include "core/net/net_deadline.h"
#include "features/sms_sign/sms_sign_errors.h"
#include "features/sms_sign/sms_validators.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;

namespace {

NetFormPart textPart(const QString& name, const QString& value)
{
    return {(u"form-data; name=\""_s + name + u'"').toUtf8(), QByteArray(), value.toUtf8()};
}

// A quote or a line break in the name would end the quoted value or the header line early, so
// quotes become %22 and line breaks are dropped: a"b.png is sent as a%22b.png.
QString quotedFileName(QString name)
{
    return name.replace(u'"', u"%22"_s).remove(u'\r').remove(u'\n');
}

} // namespace

HttpSmsOssUploader::HttpSmsOssUploader() : HttpSmsOssUploader(Limits{}) {}

HttpSmsOssUploader::HttpSmsOssUploader(Limits limits) : limits_(limits) {}

HttpSmsOssUploader::~HttpSmsOssUploader() = default;

// Goes by the file name alone and does not look at the bytes; an extension outside the list gets
// the general binary type.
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

QList<NetFormPart> HttpSmsOssUploader::buildForm(const SmsUploadConfig& config, const QByteArray& bytes)
{
    QList<NetFormPart> form;
    form.append(textPart(u"key"_s, config.objectKey));
    form.append(textPart(u"OSSAccessKeyId"_s, config.accessKeyId));
    form.append(textPart(u"policy"_s, config.policy));
    form.append(textPart(u"Signature"_s, config.signature));
    // The file goes last because the storage service's form upload ignores fields that follow it.
    form.append({(u"form-data; name=\"file\"; filename=\""_s + quotedFileName(config.fileName) + u'"').toUtf8(),
                 contentTypeOf(config.fileName), bytes});
    return form;
}

QCoro::Task<void> HttpSmsOssUploader::upload(QByteArray bytes, SmsUploadConfig config, QUrl address, Progress progress)
{
    NetRequest request(address);
    // Redirects are not followed: a 302 comes back as the status and fails the check for 200 or
    // 204 below, so the signed form goes to no other address.
    request.setAttribute(NetRequest::RedirectPolicyAttribute, NetRequest::ManualRedirectPolicy);
    NetBody form;
    form.kind = NetBody::Kind::form;
    form.form = buildForm(config, bytes);
    // The session is made on the first upload and reused by later ones from this uploader.
    if (!session_)
        session_ = std::make_unique<NetReply::Session>(0, true);
    NetReply* reply = NetReply::send(request, QByteArrayLiteral("POST"), std::move(form), session_.get());
    // The guard releases the reply on each way out, including the throws. It uses deleteLater
    // because the coroutine may be resumed from one of the reply's own signals.
    std::unique_ptr<NetReply, void (*)(NetReply*)> guard(reply, [](NetReply* r) { r->deleteLater(); });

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
    QObject::connect(reply, &NetReply::uploadProgress, reply, [watchdog, limits, progress](qint64 sent, qint64 total) {
        if (total > 0) {
            if (progress)
                progress(std::clamp(double(sent) / double(total), 0.0, 1.0));
            // Each progress signal restarts the timer, so the limit applies to a pause and not to
            // the whole upload. With 100 bytes in total, 40 sent starts the send limit again and
            // 100 sent starts the receive limit.
            watchdog->start(sent >= total ? limits.receive : limits.send);
        }
    });
    // A reply that has already finished would not signal again, so it is waited for only while it
    // is running.
    if (!reply->isFinished())
        co_await NetDeadline::finished(reply);
    watchdog->stop();

    const QVariant status = reply->attribute(NetRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    // An abort by the watchdog counts as a failure whatever status came before it. With an HTTP
    // status present, the status check below decides.
    if (timedOut || (!status.isValid() && reply->error() != NetReply::NoError))
        throw SmsClientException(SmsClientError::uploadFailed);
    if (code != 200 && code != 204)
        throw SmsClientException(SmsClientError::uploadFailed);
    co_return;
}

SmsIdempotencyKeys::SmsIdempotencyKeys()
    : SmsIdempotencyKeys([] { return QUuid::createUuid().toString(QUuid::WithoutBraces); })
{}

SmsIdempotencyKeys::SmsIdempotencyKeys(Generator generator) : generator_(std::move(generator)) {}

// Repeating the same operation id gives the same key until release() is called, which lets the
// service recognise a retry. A changed id gets a new key.
QString SmsIdempotencyKeys::keyFor(const QString& operationId)
{
    auto it = keys_.find(operationId);
    if (it == keys_.end())
        it = keys_.insert(operationId, generator_());
    return it.value();
}

void SmsIdempotencyKeys::release(const QString& operationId)
{
    keys_.remove(operationId);
}

// ---- SmsSignApplyFlow ---------------------------------------------------------------------------

namespace {

// Everything that makes a draft request different is part of the id, so an edited name gets its
// own key. Id A1 at version 3 with name Shop and scene Codes gives "D|A1|3|Shop|Codes"; without an
// apply id the version part is 0.
QString draftOperation(const std::optional<QString>& applyId, qint64 version, const QString& name, const QString& scene)
{
    return u"D|"_s + applyId.value_or(QString()) + u'|' + QString::number(applyId ? version : 0) + u'|' + name + u'|'
        + scene;
}

// An exception_ptr can be inspected only by throwing it again. A failure without a service code,
// such as a lost connection, leaves open whether the request was carried out.
bool isCoded(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SmsSignException& e) {
        return !e.code().isEmpty();
    } catch (...) {
        return false;
    }
}

// Nothing means that the failure did not come as a service refusal; callers then pass the original
// exception on.
std::optional<SmsSignException> signFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SmsSignException& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<void> plainDelay(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace

SmsSignApplyFlow::SmsSignApplyFlow(std::optional<QString> applyId, SmsSignContract contract,
                                   std::shared_ptr<SmsSignGateway> gateway, std::shared_ptr<SmsOssUploader> uploader,
                                   qint64 version, QObject* parent)
    : QObject(parent), gateway_(std::move(gateway)), uploader_(std::move(uploader)),
      hostResolver_([](const QString& host) { return SmsOssHostPolicy::resolve(host); }), delay_(plainDelay),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }), contract_(std::move(contract)),
      applyId_(std::move(applyId)), version_(version)
{
    // A slot is created for every known code up front, which lets uploadMaterial reject an unknown
    // code by looking it up.
    for (const QString& code : kSmsMaterialSlotCodes)
        slots_.insert(code, SmsSlotState());
}

// The capability counts as expired a margin early, so that it does not run out while a call is on
// its way. With an expiry at 100000 ms and a margin of, say, 30000 ms, it would be valid up to
// 69999.
bool SmsSignApplyFlow::capabilityValid() const
{
    return capability_ && clock_() < capabilityExpiresAtMillis_ - kCapabilityMarginMs;
}

bool SmsSignApplyFlow::allMaterialsRegistered() const
{
    for (const QString& code : kSmsMaterialSlotCodes)
        if (!slots_.value(code).isRegistered())
            return false;
    return true;
}

void SmsSignApplyFlow::releaseIfDecided(const QString& operationId, const std::exception_ptr& error)
{
    // Only the service's own decision spends the key; a lost answer keeps it for the repeat.
    if (isCoded(error))
        keys_.release(operationId);
}

QCoro::Task<void> SmsSignApplyFlow::saveDraft()
{
    // The flow may be destroyed while the coroutine waits, so self is checked before members are
    // touched after the call.
    QPointer<SmsSignApplyFlow> self = this;
    // The trimmed texts are copied before the wait, so edits made to the form meanwhile don't end
    // up in savedSignName_ and savedUsageScene_ as if they had been saved.
    const QString name = form_.signName.trimmed();
    const QString scene = form_.usageScene.trimmed();
    const std::optional<QString> id = applyId_;
    const qint64 expected = id ? version_ : 0;
    const QString operation = draftOperation(id, version_, name, scene);
    const QString key = keys_.keyFor(operation);
    SmsDraftResult result;
    try {
        result = co_await gateway_->saveDraft(id.value_or(QString()), expected, key, name, scene);
    } catch (...) {
        if (self)
            self->releaseIfDecided(operation, std::current_exception());
        throw;
    }
    if (!self)
        co_return;
    keys_.release(operation);
    applyId_ = result.applyId;
    version_ = result.version;
    capability_ = result.capability;
    capabilityExpiresAtMillis_ = result.capabilityExpiresAtMillis;
    contract_ = result.contract;
    savedSignName_ = name;
    savedUsageScene_ = scene;
    // The phone code was requested for the earlier version, so its status does not carry over to
    // the new draft.
    phoneCodeStatus_.reset();
    for (const QString& code : kSmsMaterialSlotCodes) {
        SmsSlotState& slot = slots_[code];
        // A slot that the answer leaves out counts as REQUIRED.
        slot.status = result.materialSlots.value(code, u"REQUIRED"_s);
        // A running upload can itself cause this save through ensureCapability, so a slot in
        // transfer keeps its phase and progress. Other slots drop their old error, and
        // unregistered ones also drop their file name.
        if (!slot.inTransfer()) {
            slot.phase = SmsSlotPhase::idle;
            slot.progress = 0;
            slot.error = nullptr;
            if (!slot.isRegistered())
                slot.fileName.reset();
        }
    }
    emit changed();
}

QCoro::Task<void> SmsSignApplyFlow::postSnapshot()
{
    const JsonMap snapshot = form_.toSnapshotJson();
    co_await gateway_->saveSnapshot(capability_.value_or(QString()), snapshot);
}

// The draft goes first because it brings the new capability, which the snapshot is then sent with.
QCoro::Task<void> SmsSignApplyFlow::renew()
{
    co_await saveDraft();
    co_await postSnapshot();
}

QCoro::Task<void> SmsSignApplyFlow::ensureCapability()
{
    if (!capabilityValid())
        co_await renew();
}

// Checks the form, saves the draft only if needed, then sends the snapshot. It throws formInvalid
// before any call when the sign name or the usage scene breaks the contract.
QCoro::Task<void> SmsSignApplyFlow::saveBasics()
{
    if (SmsValidators::signName(form_.signName, contract_)
        || !SmsValidators::usageSceneValid(form_.usageScene, contract_))
        throw SmsClientException(SmsClientError::formInvalid);
    form_.toSnapshotJson(); // its checks only
    // Compared after trimming, so changing "Shop" to " Shop " causes no new draft. An expired
    // capability needs one even when both texts are unchanged.
    const bool draftNeeded = !applyId_ || form_.signName.trimmed() != savedSignName_
        || form_.usageScene.trimmed() != savedUsageScene_ || !capabilityValid();
    if (draftNeeded)
        co_await saveDraft();
    // C++ does not allow co_await inside a catch block, so the failure is stored and handled after
    // it. The other methods here do the same.
    std::exception_ptr failure;
    try {
        co_await postSnapshot();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const std::optional<SmsSignException> e = signFailure(failure);
    if (!e || !e->isCapabilityProblem())
        std::rethrow_exception(failure);
    // One more try with a new capability; a second refusal goes to the caller.
    co_await saveDraft();
    co_await postSnapshot();
}

// Reads the upload configuration once. If the capability is refused it renews draft and snapshot
// and reads again, and the second failure is final.
QCoro::Task<SmsUploadConfig> SmsSignApplyFlow::readConfig(QString slotCode)
{
    co_await ensureCapability();
    std::exception_ptr failure;
    try {
        co_return co_await gateway_->readUploadConfig(capability_.value_or(QString()), slotCode);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<SmsSignException> e = signFailure(failure);
    if (!e || !e->isCapabilityProblem())
        std::rethrow_exception(failure);
    co_await renew();
    co_return co_await gateway_->readUploadConfig(capability_.value_or(QString()), slotCode);
}

// Asks the service to prepare an upload configuration and then polls until it is READY. A
// configuration that expires during the first round starts one more request; in the second round
// that error goes to the caller.
QCoro::Task<SmsUploadConfig> SmsSignApplyFlow::prepareConfig(QString slotCode, QString extension)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A failure of the request itself always propagates.
        co_await ensureCapability();
        std::exception_ptr requestFailure;
        try {
            co_await gateway_->requestUploadConfig(capability_.value_or(QString()), extension, slotCode);
        } catch (...) {
            requestFailure = std::current_exception();
        }
        if (requestFailure) {
            const std::optional<SmsSignException> e = signFailure(requestFailure);
            if (!e || !e->isCapabilityProblem())
                std::rethrow_exception(requestFailure);
            co_await renew();
            co_await gateway_->requestUploadConfig(capability_.value_or(QString()), extension, slotCode);
        }
        bool expired = false;
        for (int read = 0; read < kConfigReads; ++read) {
            std::exception_ptr readFailure;
            SmsUploadConfig config;
            try {
                config = co_await readConfig(slotCode);
            } catch (...) {
                readFailure = std::current_exception();
            }
            if (readFailure) {
                const std::optional<SmsSignException> e = signFailure(readFailure);
                // Only expiry in the first round earns a new request; other read failures end the
                // upload.
                if (attempt == 0 && e && e->code() == u"SMS_UPLOAD_CONFIG_EXPIRED") {
                    expired = true;
                    break;
                }
                std::rethrow_exception(readFailure);
            }
            if (config.status == u"READY")
                co_return config;
            if (config.status == u"FAILED" || config.status == u"USED")
                throw SmsClientException(SmsClientError::uploadConfigFailed);
            // Any other status means not ready yet. The wait follows each such read, the last one
            // included, before the timeout is thrown.
            co_await delay_(kConfigWait);
        }
        // Running out of reads is a timeout at once and does not lead to a second request.
        if (!expired)
            throw SmsClientException(SmsClientError::uploadConfigTimeout);
    }
    throw SmsClientException(SmsClientError::uploadConfigTimeout);
}

QCoro::Task<void> SmsSignApplyFlow::registerMaterial(QString slotCode, QString fileKey, QString hash)
{
    co_await ensureCapability();
    std::exception_ptr failure;
    try {
        co_await gateway_->registerMaterial(capability_.value_or(QString()), hash, fileKey, slotCode);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // After a renewal and a second try, e describes the newer failure, so the conflict check below
    // judges the latest answer.
    std::optional<SmsSignException> e = signFailure(failure);
    if (e && e->isCapabilityProblem()) {
        co_await renew();
        failure = nullptr;
        try {
            co_await gateway_->registerMaterial(capability_.value_or(QString()), hash, fileKey, slotCode);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        e = signFailure(failure);
    }
    // Only a 409 with one of the conflict codes is looked into further. A missing status code
    // compares as unequal to 409, so that failure is thrown on.
    if (!e || e->statusCode() != 409 || !e->isRegisterConflict())
        std::rethrow_exception(failure);
    // The file may have been registered by an attempt whose answer was lost: the detail says.
    const SmsSignDetail detail = co_await gateway_->detail();
    if (detail.materialSlots.value(slotCode) != u"REGISTERED")
        std::rethrow_exception(failure);
}

// Takes one file through preparing, uploading and registering, with changed() emitted at each
// phase. An unknown slot or one already in transfer is left alone without an error, so a second
// pick can't start a parallel upload.
QCoro::Task<void> SmsSignApplyFlow::uploadMaterial(QString slotCode, QByteArray bytes, QString fileName)
{
    if (!slots_.contains(slotCode) || slots_.value(slotCode).inTransfer())
        co_return;
    // The file is checked before the slot is touched, so a rejected file leaves the slot's earlier
    // state as it was.
    if (const std::optional<SmsMaterialIssue> issue = SmsValidators::material(contract_, fileName, bytes.size())) {
        switch (*issue) {
        case SmsMaterialIssue::badExtension:
            throw SmsClientException(SmsClientError::badExtension);
        case SmsMaterialIssue::emptyFile:
            throw SmsClientException(SmsClientError::emptyFile);
        case SmsMaterialIssue::tooLarge:
            throw SmsClientException(SmsClientError::tooLarge);
        }
    }
    QPointer<SmsSignApplyFlow> self = this;
    const QString extension = SmsValidators::extensionOf(fileName);
    // Hashed from the same bytes that are uploaded; the registration sends this SHA-256 in hex
    // along with the object key.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    {
        SmsSlotState& slot = slots_[slotCode];
        slot.fileName = fileName;
        slot.error = nullptr;
        slot.progress = 0;
        slot.phase = SmsSlotPhase::preparing;
    }
    emit changed();
    try {
        const SmsUploadConfig config = co_await prepareConfig(slotCode, extension);
        if (!self)
            co_return;
        // The resolver decides whether the host from the configuration may be used. Without an
        // address from it, no bytes are sent.
        const std::optional<QUrl> address = hostResolver_(config.host);
        if (!address)
            throw SmsClientException(SmsClientError::unsafeUploadHost);
        slots_[slotCode].phase = SmsSlotPhase::uploading;
        emit changed();
        SmsOssUploader::Progress progress = [self, slotCode](double fraction) {
            if (!self)
                return;
            self->slots_[slotCode].progress = fraction;
            emit self->changed();
        };
        co_await uploader_->upload(bytes, config, *address, progress);
        if (!self)
            co_return;
        slots_[slotCode].phase = SmsSlotPhase::registering;
        slots_[slotCode].progress = 1;
        emit changed();
        co_await registerMaterial(slotCode, config.objectKey, hash);
        if (!self)
            co_return;
    } catch (...) {
        // The slot keeps the error for display and the caller receives it too.
        if (self) {
            SmsSlotState& slot = self->slots_[slotCode];
            slot.phase = SmsSlotPhase::failed;
            slot.error = std::current_exception();
            emit self->changed();
        }
        throw;
    }
    SmsSlotState& slot = slots_[slotCode];
    slot.status = u"REGISTERED"_s;
    slot.phase = SmsSlotPhase::idle;
    emit changed();
}

// Needs a saved draft with all materials registered. The key belongs to this id and version, such
// as "C|A1|4", so a repeat after a lost answer uses the same key.
QCoro::Task<QString> SmsSignApplyFlow::requestPhoneCode()
{
    if (!applyId_ || !allMaterialsRegistered())
        throw SmsClientException(SmsClientError::formInvalid);
    QPointer<SmsSignApplyFlow> self = this;
    const QString operation = u"C|"_s + *applyId_ + u'|' + QString::number(version_);
    const QString key = keys_.keyFor(operation);
    QString status;
    try {
        status = co_await gateway_->requestPhoneCode(*applyId_, version_, key);
    } catch (...) {
        if (self)
            self->releaseIfDecided(operation, std::current_exception());
        throw;
    }
    if (!self)
        co_return status;
    keys_.release(operation);
    phoneCodeStatus_ = status;
    emit changed();
    co_return status;
}

QCoro::Task<QString> SmsSignApplyFlow::submit(bool accepted, QString code)
{
    // All four conditions are tested before a key is made: a saved draft, the caller's consent,
    // registered materials and a current terms version that the service lists as accepted.
    if (!applyId_ || !accepted || !allMaterialsRegistered() || !contract_.termsVersionAccepted())
        throw SmsClientException(SmsClientError::formInvalid);
    QPointer<SmsSignApplyFlow> self = this;
    // When no phone code is required an empty one is sent, even if something was typed.
    const QString sent = phoneCodeNotRequired() ? QString() : code.trimmed();
    // The code and the terms version are part of the id, so a corrected code is a new operation
    // with its own key. Code " 123456 " at version 4 with terms v2 gives "E|A1|4|123456|v2".
    const QString operation =
        u"E|"_s + *applyId_ + u'|' + QString::number(version_) + u'|' + sent + u'|' + contract_.termsVersion;
    const QString key = keys_.keyFor(operation);
    QString stage;
    try {
        stage = co_await gateway_->submit(*applyId_, version_, key, contract_.termsVersion, sent);
    } catch (...) {
        if (self)
            self->releaseIfDecided(operation, std::current_exception());
        throw;
    }
    if (!self)
        co_return stage;
    keys_.release(operation);
    // The capability ends with the submission. capabilityValid() is false from here on, so a later
    // material call would have to save the draft first.
    capability_.reset();
    capabilityExpiresAtMillis_ = 0;
    emit changed();
    co_return stage;
}
