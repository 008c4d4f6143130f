// The demo's answers for suppliers and their reconciliation.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installSupplierHandlers(LoopbackServer& server, const StatePtr& st)
{
    (void)server;
    (void)st;
}

} // namespace demo
