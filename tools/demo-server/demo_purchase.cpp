// The demo's answers for purchase-in and purchase-return bills.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installPurchaseHandlers(LoopbackServer& server, const StatePtr& st)
{
    (void)server;
    (void)st;
}

} // namespace demo
