// The demo's answers for adding and editing members and the self-registration code.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installMemberEditHandlers(LoopbackServer& server, const StatePtr& st)
{
    Q_UNUSED(server);
    Q_UNUSED(st);
}

} // namespace demo
