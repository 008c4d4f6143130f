// The demo's answers for member account changes: balance, points, cards, loss, debts and records.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installAccountHandlers(LoopbackServer& server, const StatePtr& st)
{
    (void)server;
    (void)st;
}

} // namespace demo
