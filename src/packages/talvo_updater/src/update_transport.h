#pragma once

#include "packages/talvo_updater/src/update_cancellation.h"
#include "packages/talvo_updater/src/update_contract.h"

#include <QByteArray>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace talvo {

using UpdateToken = std::shared_ptr<UpdateCancellationToken>;

// The body of an installer response, read chunk by chunk.
class UpdateBodyReader
{
public:
    virtual ~UpdateBodyReader() = default;
    // The next chunk in order, or none at the end. Throws UpdateCancelledException, a time-out or a
    // network error.
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
    // Stops reading; later calls of next() report the end or cancellation. Never throws.
    virtual void cancel() = 0;
};

struct UpdateDownloadResponse
{
    std::shared_ptr<UpdateBodyReader> body;
    std::optional<qint64> contentLength;
    std::function<void()> close; // ends the HTTP session; safe to call more than once
};

class WindowsUpdateTransport
{
public:
    virtual ~WindowsUpdateTransport() = default;
    // The verified payload bytes of the signed manifest at one of the fixed manifest addresses.
    virtual QCoro::Task<QByteArray> fetchManifest(QUrl address, UpdateToken token) = 0;
    virtual QCoro::Task<UpdateDownloadResponse> openInstaller(QUrl address, UpdateToken token,
                                                              WindowsUpdateConfig config) = 0;
};

// Plain HTTP with redirects followed by hand and only to the fixed addresses, one session per
// request, every network wait bounded by the step time-out and a manifest fetch as a whole by two
// of them.
class HttpWindowsUpdateTransport : public WindowsUpdateTransport
{
public:
    HttpWindowsUpdateTransport(WindowsUpdateEndpoints endpoints, UpdateTrust trust = UpdateTrust::builtIn(),
                               std::chrono::milliseconds stepTimeout = std::chrono::seconds(30));
    // Closes the sessions still open: each wait of them ends with a failure at once.
    ~HttpWindowsUpdateTransport() override;
    HttpWindowsUpdateTransport(const HttpWindowsUpdateTransport&) = delete;
    HttpWindowsUpdateTransport& operator=(const HttpWindowsUpdateTransport&) = delete;

    QCoro::Task<QByteArray> fetchManifest(QUrl address, UpdateToken token) override;
    QCoro::Task<UpdateDownloadResponse> openInstaller(QUrl address, UpdateToken token,
                                                      WindowsUpdateConfig config) override;

private:
    WindowsUpdateEndpoints endpoints_;
    UpdateTrust trust_;
    std::chrono::milliseconds stepTimeout_;
    struct OpenSessions;
    std::unique_ptr<OpenSessions> sessions_;
};

} // namespace talvo
