/*
 * Lets many callers wait for one load of the user's permissions. The first caller of a sign-in
 * stores its identity and a Completion in remembered() and starts drive(); later callers with the
 * same login object wait on that Completion.
 */
#include "core/session/session_permissions.h"

#include "core/session/purview.h"
#include "core/session/session.h"
#include "core/utils/completion.h"

#include <exception>
#include <memory>
#include <optional>

namespace {

struct SessionPermissionLoad
{
    QString companyId;
    QString userId;
    std::optional<JsonMap> loginModel; // compared by identity, not by content
    std::shared_ptr<Completion> outcome; // of the one load, shared by everyone who waits for it
};

std::optional<SessionPermissionLoad>& remembered()
{
    static std::optional<SessionPermissionLoad> load;
    return load;
}

bool sameLoginObject(const std::optional<JsonMap>& a, const std::optional<LoginModel>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->isSameObject(b->values());
}

// Catches a failure and passes it to finish(), so those waiting are released either way.
QCoro::Task<void> drive(std::shared_ptr<Completion> outcome)
{
    std::exception_ptr error;
    try {
        co_await Purview::instance().load();
    } catch (...) {
        error = std::current_exception();
    }
    outcome->finish(error);
}

} // namespace

QCoro::Task<void> ensureSessionPermissions()
{
    const std::optional<LoginModel>& held = Session::instance().loginModel();
    const LoginModel model = held.value_or(LoginModel());
    if (model.IsAdmin() || Purview::instance().completed())
        co_return;

    std::optional<SessionPermissionLoad>& last = remembered();
    if (last && last->companyId == model.CompanyID() && last->userId == model.UserID()
        && sameLoginObject(last->loginModel, held)) {
        // Held as a copy, because a new sign-in can replace the remembered load during the wait.
        std::shared_ptr<Completion> outcome = last->outcome;
        co_await Completion::wait(outcome);
        co_return;
    }

    auto outcome = std::make_shared<Completion>();
    std::optional<JsonMap> identity;
    if (held)
        identity = held->values();
    // Remembered before the load starts, so a caller arriving meanwhile finds this outcome instead
    // of sending a second request.
    last = SessionPermissionLoad{model.CompanyID(), model.UserID(), identity, outcome};
    [[maybe_unused]] auto running = drive(outcome);
    co_await Completion::wait(outcome);
}
