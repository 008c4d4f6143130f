// The demo's answers for the goods catalogue: goods, categories, units, photos, stock moves.
#include "demo_state.h"

#include "server/loopback_server.h"

namespace demo {

void installGoodsCatalogueHandlers(LoopbackServer& server, const StatePtr& st)
{
    (void)server;
    (void)st;
}

} // namespace demo
