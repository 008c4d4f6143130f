// The demo's answers for commission settings and per-item rules.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installCommissionHandlers(LoopbackServer& server, const StatePtr& st)
{
    (void)server;
    (void)st;
}

} // namespace demo
