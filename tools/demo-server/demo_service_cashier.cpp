// The demo's answers for the service shop's cashier: member search, card uses.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installServiceCashierHandlers(LoopbackServer& server, const StatePtr& st)
{
    (void)server;
    (void)st;
}

} // namespace demo
