// The demo's answers for the member list, filters and picker.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installMemberListHandlers(LoopbackServer& server, const StatePtr& st)
{
    Q_UNUSED(server);
    Q_UNUSED(st);
}

} // namespace demo
