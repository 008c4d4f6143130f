/*
 * Looks up scanned codes strictly in order by chaining coroutine steps: add puts its own
 * Completion in as the tail, and its step waits for the one it replaced. The callbacks, the tail,
 * the generation counter and the disposed flag sit in a shared State that the steps hold too, so a
 * step can outlive the queue object. Each step captures the shop and generation at queueing time
 * and checks them before the request and again before reporting, which is how outdated results get
 * dropped.
 */
#include "shared/widgets/barcode_queue.h"

#include "core/l10n/l10n.h"
#include "core/net/api_exception.h"
#include "core/platform/scan_gun_field.h"
#include "core/ui/dialogs/hud.h"
#include "core/utils/completion.h"
#include "shared/widgets/barcode_requests.h"

#include <QDebug>

struct DesktopGoodsBarcodeQueue::State
{
    Callbacks callbacks;
    std::shared_ptr<Completion> tail;
    int generation = 0;
    bool disposed = false;

    // The disposed test comes first, so after dispose the owner's callbacks are not even asked for
    // the shop.
    bool current(const QString& shopId, int capturedGeneration) const
    {
        return !disposed && capturedGeneration == generation && callbacks.isActive() && shopId == callbacks.shopId();
    }
};

QCoro::Task<void> DesktopGoodsBarcodeQueue::runStep(std::shared_ptr<State> st, std::shared_ptr<Completion> previous,
                                                    std::shared_ptr<Completion> mine, QString code, QString shopId,
                                                    int generation)
{
    // Whatever the previous step ended with, this one runs after it.
    co_await Completion::wait(previous, false);
    // Kept rather than thrown on, because mine must be finished on every path; otherwise the next
    // step would wait forever.
    std::exception_ptr failure;
    try {
        // A step that went stale while waiting sends no request, but still finishes its place in
        // the chain.
        if (st->current(shopId, generation)) {
            std::optional<GoodsModel> found;
            bool answered = false;
            try {
                found = co_await DesktopGoodsBarcodeQueue::lookup(shopId, code);
                answered = true;
            } catch (const ApiException& e) {
                // Checked again because the shop or generation may have changed during the
                // request.
                if (st->current(shopId, generation))
                    st->callbacks.onError(e.message());
            }
            if (answered && st->current(shopId, generation)) {
                if (found)
                    st->callbacks.onFound(*found);
                else
                    st->callbacks.onNotFound();
            }
        }
    } catch (const std::exception& e) {
        failure = std::current_exception();
        qWarning().noquote() << "barcode lookup of" << code << "failed:" << e.what();
    } catch (...) {
        failure = std::current_exception();
        qWarning().noquote() << "barcode lookup of" << code << "failed";
    }
    // Nobody awaits add as a rule, so the warning above is where such a failure shows.
    mine->finish(failure);
}

DesktopGoodsBarcodeQueue::DesktopGoodsBarcodeQueue(Callbacks callbacks) : state_(std::make_shared<State>())
{
    state_->callbacks = std::move(callbacks);
    state_->tail = std::make_shared<Completion>();
    // The first step waits on this one, so it has to be finished already.
    state_->tail->finish();
}

DesktopGoodsBarcodeQueue::~DesktopGoodsBarcodeQueue()
{
    // Steps still waiting hold the state; they must not reach a gone owner.
    dispose();
}

QCoro::Task<void> DesktopGoodsBarcodeQueue::add(QString text)
{
    const std::optional<QString> code = ScanGunField::normalize(text);
    if (!code || state_->disposed || !state_->callbacks.isActive())
        co_return;
    auto mine = std::make_shared<Completion>();
    // The swap comes before the step starts, so codes A and B added in a row give B's step A's
    // completion to wait for.
    std::shared_ptr<Completion> previous = std::exchange(state_->tail, mine);
    // Started here, not when awaited: the chain runs whether or not anyone awaits add.
    runStep(state_, previous, mine, *code, state_->callbacks.shopId(), state_->generation);
    co_await Completion::wait(mine, true);
}

QCoro::Task<std::optional<GoodsModel>> DesktopGoodsBarcodeQueue::lookup(QString shopId, QString code)
{
    co_return co_await BarcodeRequests::lookup(shopId, code);
}

void DesktopGoodsBarcodeQueue::invalidate()
{
    // A step queued at generation 3 no longer matches once the counter is 4. Codes added
    // afterwards carry 4 and report normally, though they still wait for the stale steps ahead of
    // them.
    ++state_->generation;
}

void DesktopGoodsBarcodeQueue::dispose()
{
    state_->disposed = true;
    invalidate();
}

QString DesktopGoodsBarcodeQueue::notFoundText()
{
    return L10n::text(QStringLiteral("商品档案不存在！"), QStringLiteral("商品檔案不存在！"),
                      QStringLiteral("Item record not found."));
}

DesktopGoodsBarcodeQueue::Callbacks
DesktopGoodsBarcodeQueue::withHudReports(std::function<QString()> shopId, std::function<bool()> isActive,
                                         std::function<void(const GoodsModel&)> onFound)
{
    return {.shopId = std::move(shopId),
            .isActive = std::move(isActive),
            .onFound = std::move(onFound),
            .onNotFound = [] { Hud::error(notFoundText()); },
            .onError = [](const QString& message) { Hud::error(message); }};
}
