/*
 * Runs each registered listener at most once when the token is cancelled, and hands out closures
 * that withdraw a listener before that.
 */
#include "packages/talvo_updater/src/update_cancellation.h"

#include "packages/talvo_updater/src/update_errors.h"

namespace talvo {

void UpdateCancellationToken::cancel()
{
    if (cancelled_)
        return;
    // Set before the listeners run, so a listener that calls cancel again returns at once and one
    // that registers another sees it run immediately.
    cancelled_ = true;
    auto taken = std::move(*listeners_);
    listeners_->clear();
    for (auto& [id, listener] : taken)
        listener();
}

std::function<void()> UpdateCancellationToken::onCancel(std::function<void()> callback)
{
    if (cancelled_) {
        callback();
        return [] {};
    }
    const auto id = nextId_++;
    listeners_->emplace(id, std::move(callback));
    std::weak_ptr<std::map<unsigned long long, std::function<void()>>> weak = listeners_;
    return [weak, id] {
        if (auto map = weak.lock())
            map->erase(id);
    };
}

void UpdateCancellationToken::throwIfCancelled() const
{
    if (cancelled_)
        throw UpdateCancelledException();
}

} // namespace talvo
