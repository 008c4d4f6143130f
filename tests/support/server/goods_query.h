#pragma once

// How the fake servers answer a goods list: one filter and one page rule for the loopback fixture
// of the tests and for the demo server, so both answer the cashier the same way.
#include "core/model/json.h"
#include "server/loopback_server.h"

namespace GoodsQuery {

// Whether a goods record answers the request's "FilterStr" (name or code), "TypeID", "Mode" and
// "status" (-1 or missing: any).
bool matches(const JsonMap& goods, const LoopbackRequest& request);

// Page `page` (from 1) of rows, shaped as the server's paged data.
JsonMap page(const JsonList& rows, qint64 page, qint64 pageSize);

} // namespace GoodsQuery
