// The demo's answers for the report framework's shared queries.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installReportHandlers(LoopbackServer& server, const StatePtr& st)
{
    Q_UNUSED(server);
    Q_UNUSED(st);
}

} // namespace demo
