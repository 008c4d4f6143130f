#pragma once

// Codes typed by a scanner gun, looked up strictly one after another.

#include "shared/models/goods_models.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class Completion;

// A scanner gun types faster than the server answers; each code's lookup waits for the previous
// one, so results come in scan order, and results nobody wants any more are dropped silently.
// The owner decides what a found, missing or failed code means.
class DesktopGoodsBarcodeQueue
{
public:
    struct Callbacks
    {
        std::function<QString()> shopId;
        std::function<bool()> isActive;
        std::function<void(const GoodsModel&)> onFound;
        std::function<void()> onNotFound;
        std::function<void(const QString&)> onError; // the ApiException's message
    };

    explicit DesktopGoodsBarcodeQueue(Callbacks callbacks);
    ~DesktopGoodsBarcodeQueue();
    DesktopGoodsBarcodeQueue(const DesktopGoodsBarcodeQueue&) = delete;
    DesktopGoodsBarcodeQueue& operator=(const DesktopGoodsBarcodeQueue&) = delete;

    // Completes when the code's step has finished, at once when nothing was queued. A failure
    // other than a server error completes it with that failure; the next code runs regardless.
    QCoro::Task<void> add(QString text);
    static QCoro::Task<std::optional<GoodsModel>> lookup(QString shopId, QString code);

    // Steps queued or running before the call report nothing.
    void invalidate();
    void dispose();

    // The owners' message for a code without a goods record.
    static QString notFoundText();
    // The wiring both owners use: a missing code and a server failure are shown with Hud::error.
    static Callbacks withHudReports(std::function<QString()> shopId, std::function<bool()> isActive,
                                    std::function<void(const GoodsModel&)> onFound);

private:
    struct State;
    static QCoro::Task<void> runStep(std::shared_ptr<State> st, std::shared_ptr<Completion> previous,
                                     std::shared_ptr<Completion> mine, QString code, QString shopId, int generation);

    std::shared_ptr<State> state_;
};
