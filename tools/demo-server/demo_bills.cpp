// The demo's answers for bill detail, voids and the bill lists of the reports.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installBillHandlers(LoopbackServer& server, const StatePtr& st)
{
    (void)server;
    (void)st;
}

} // namespace demo
