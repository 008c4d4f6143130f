// Sales, the employees and commission rules of a line.

#include "demo_state.h"

#include "server/loopback_server.h"

void demo::installSaleHandlers(LoopbackServer&, const StatePtr&) {}
