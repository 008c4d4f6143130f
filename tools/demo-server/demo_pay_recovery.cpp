// The demo's answers for the payment recovery list, query and sync.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installPayRecoveryHandlers(LoopbackServer& server, const StatePtr& st)
{
    Q_UNUSED(server);
    Q_UNUSED(st);
}

} // namespace demo
