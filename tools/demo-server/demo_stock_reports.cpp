// The demo's answers for the purchase, transfer and stock-count statistics.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installStockReportHandlers(LoopbackServer& server, const StatePtr& st)
{
    Q_UNUSED(server);
    Q_UNUSED(st);
}

} // namespace demo
