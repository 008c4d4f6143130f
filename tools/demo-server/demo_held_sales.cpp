// The demo's answers for held sales and the member reload.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installHeldSaleHandlers(LoopbackServer& server, const StatePtr& st)
{
    Q_UNUSED(server);
    Q_UNUSED(st);
}

} // namespace demo
