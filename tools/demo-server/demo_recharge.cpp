// The demo's answers for member top-ups: stored value, count cards and time cards.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installRechargeHandlers(LoopbackServer& server, const StatePtr& st)
{
    (void)server;
    (void)st;
}

} // namespace demo
