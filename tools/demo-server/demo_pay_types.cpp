// The shop's pay types.

#include "demo_state.h"

#include "server/loopback_server.h"

void demo::installPayTypeHandlers(LoopbackServer&, const StatePtr&) {}
