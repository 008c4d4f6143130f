// The lists of the pickers: members, goods, discount and points types.

#include "demo_state.h"

#include "server/loopback_server.h"

void demo::installPickerHandlers(LoopbackServer&, const StatePtr&) {}
