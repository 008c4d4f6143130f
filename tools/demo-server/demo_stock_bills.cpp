// The demo's answers for stock count and transfer bills, over in-memory bills and per-shop stock.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installStockBillHandlers(LoopbackServer& server, const StatePtr& st)
{
    Q_UNUSED(server);
    Q_UNUSED(st);
}

} // namespace demo
