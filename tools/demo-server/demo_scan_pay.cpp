// Payment business orders and scan-to-pay charges.

#include "demo_state.h"

#include "server/loopback_server.h"

void demo::installScanPayHandlers(LoopbackServer&, const StatePtr&) {}
