#pragma once

#include <functional>
#include <map>
#include <memory>

namespace talvo {

// Shared by one check or one installation: the transport, the installer store and the updater all
// stop when it is cancelled.
class UpdateCancellationToken
{
public:
    bool cancelled() const { return cancelled_; }

    // Once; listeners run in registration order, after the set has been taken and cleared.
    void cancel();

    // On a token already cancelled the callback runs at once and the returned unregister does nothing.
    std::function<void()> onCancel(std::function<void()> callback);

    // Throws UpdateCancelledException when cancelled.
    void throwIfCancelled() const;

private:
    bool cancelled_ = false;
    // Shared so that an unregister callback outliving the token stays harmless.
    std::shared_ptr<std::map<unsigned long long, std::function<void()>>> listeners_ =
        std::make_shared<std::map<unsigned long long, std::function<void()>>>();
    unsigned long long nextId_ = 0;
};

} // namespace talvo
