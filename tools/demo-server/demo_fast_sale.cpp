// The demo's answers for quick sale and the salesperson list.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installFastSaleHandlers(LoopbackServer& server, const StatePtr& st)
{
    Q_UNUSED(server);
    Q_UNUSED(st);
}

} // namespace demo
