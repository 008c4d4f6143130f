// Coupons offered at checkout and coupon-code checks.

#include "demo_state.h"

#include "server/loopback_server.h"

void demo::installCouponHandlers(LoopbackServer&, const StatePtr&) {}
