/*
 * Loads the session's permissions at most once for a login, however many callers ask. The first
 * caller stores a LoadOutcome in remembered() and starts drive; later callers with the same login
 * wait on that outcome. Each of them returns when the load ends or gets its exception.
 */
#include "features/shell/session_permissions.h"

#include "core/session/purview.h"
#include "core/session/session.h"

#include <QObject>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>

namespace {

// The outcome of one load, shared by everyone who waits for it.
class LoadOutcome : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;

    // The result is stored before the signal, because waiters resumed by it read error at once.
    void finish(std::exception_ptr e)
    {
        error = std::move(e);
        done = true;
        emit finished();
    }

signals:
    void finished();
};

struct SessionPermissionLoad
{
    QString companyId;
    QString userId;
    std::optional<JsonMap> loginModel; // compared by identity, not by content
    std::shared_ptr<LoadOutcome> outcome;
};

std::optional<SessionPermissionLoad>& remembered()
{
    static std::optional<SessionPermissionLoad> load;
    return load;
}

// Two missing logins count as the same, one missing as different. A new login with equal content
// is still a new object and loads again.
bool sameLoginObject(const std::optional<JsonMap>& a, const std::optional<LoginModel>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->isSameObject(b->values());
}

// Catches everything, so a failure reaches the callers through the outcome and finish always runs.
QCoro::Task<void> drive(std::shared_ptr<LoadOutcome> outcome)
{
    std::exception_ptr error;
    try {
        co_await Purview::instance().load();
    } catch (...) {
        error = std::current_exception();
    }
    outcome->finish(error);
}

QCoro::Task<void> waitFor(std::shared_ptr<LoadOutcome> outcome)
{
    // A signal already emitted would never resume a late waiter, so a finished outcome is not
    // awaited.
    if (!outcome->done)
        co_await qCoro(outcome.get(), &LoadOutcome::finished);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

} // namespace

QCoro::Task<void> ensureSessionPermissions()
{
    const std::optional<LoginModel>& held = Session::instance().loginModel();
    const LoginModel model = held.value_or(LoginModel());
    // Administrators and completed permissions need no load.
    if (model.IsAdmin() || Purview::instance().completed())
        co_return;

    std::optional<SessionPermissionLoad>& last = remembered();
    // A failed load stays remembered too: the same login gets the stored exception again.
    if (last && last->companyId == model.CompanyID() && last->userId == model.UserID()
        && sameLoginObject(last->loginModel, held)) {
        // Copied before waiting, since a call for another login may replace the remembered load
        // meanwhile.
        std::shared_ptr<LoadOutcome> outcome = last->outcome;
        co_await waitFor(outcome);
        co_return;
    }

    auto outcome = std::make_shared<LoadOutcome>();
    std::optional<JsonMap> identity;
    if (held)
        identity = held->values();
    // Stored before drive starts, so a call arriving during the load joins it. A QCoro task starts
    // running at once, and may even finish before waitFor.
    last = SessionPermissionLoad{model.CompanyID(), model.UserID(), identity, outcome};
    [[maybe_unused]] auto running = drive(outcome);
    co_await waitFor(outcome);
}

#include "session_permissions.moc"
