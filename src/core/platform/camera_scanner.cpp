/*
 * Decides which camera scanner the program gets: create() asks the factory stored by setFactory(),
 * and without one it builds an implementation that cannot scan. The factory sits in one slot for
 * the whole process, so a change affects only scanners created afterwards.
 */
#include "core/platform/camera_scanner.h"

#include "core/platform/platform_channels.h"

namespace {

// The desktop build has no camera scanner: starting fails, which the page shows as its error panel.
class UnavailableCameraScanner : public CameraScanner
{
public:
    void restrictToQrCodes(bool) override {}
    QCoro::Task<void> start() override
    {
        // The state changes before the signal goes out, so a slot that reads state() already sees
        // the failure.
        state_ = CameraRunState::failed;
        emit stateChanged();
        co_return;
    }
    QCoro::Task<void> stop() override { co_return; }
    QCoro::Task<void> toggleTorch() override
    {
        throw PlatformError(QStringLiteral("unsupported"), QStringLiteral("not supported on this platform"));
        // Never reached, but a co_return makes this a coroutine: the exception is kept in the task
        // and appears at co_await, not at the call.
        co_return;
    }
    QCoro::Task<void> setZoom(double) override
    {
        throw PlatformError(QStringLiteral("unsupported"), QStringLiteral("not supported on this platform"));
        co_return;
    }
    QCoro::Task<QList<DetectedBarcode>> analyzeImage(QString) override
    {
        throw PlatformError(QStringLiteral("unsupported"), QStringLiteral("not supported on this platform"));
        co_return {};
    }
    CameraRunState state() const override { return state_; }
    bool torchOn() const override { return false; }
    bool permissionDenied() const override { return false; }
    QWidget* createPreview(QWidget*) override { return nullptr; }

private:
    CameraRunState state_ = CameraRunState::stopped;
};

std::function<std::unique_ptr<CameraScanner>()>& factory()
{
    static std::function<std::unique_ptr<CameraScanner>()> f;
    return f;
}

} // namespace

std::unique_ptr<CameraScanner> CameraScanner::create()
{
    // Storing an empty function through setFactory() brings the fallback below back.
    if (factory())
        return factory()();
    return std::make_unique<UnavailableCameraScanner>();
}

void CameraScanner::setFactory(std::function<std::unique_ptr<CameraScanner>()> f)
{
    factory() = std::move(f);
}
