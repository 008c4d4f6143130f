#pragma once

// What the demo's area handlers share: the data of the run and the lookups every area needs.

#include "demo_service.h"

#include "core/model/json.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class LoopbackServer;
struct LoopbackRequest;

struct DemoService::State
{
    JsonMap data;
    JsonList companies;
    QHash<QString, QString> pendingCodes; // mobile → code sent

    JsonMap settings() const { return data.value(QStringLiteral("settings")).mapValue(); }
};

namespace demo {

using StatePtr = std::shared_ptr<DemoService::State>;

// The company whose shop the request is for: the "ShopId" parameter, else the client's shop
// header; a request naming no known shop sees the first company with a catalogue.
std::optional<JsonMap> companyOfShop(const JsonList& companies, const LoopbackRequest& r);
// A goods row as the server sends it, without the demo's drawing hint.
JsonMap goodsRow(const JsonMap& goods);

// Each area's interface codes, one file per area.
void installPayTypeHandlers(LoopbackServer& server, const StatePtr& st);
void installScanPayHandlers(LoopbackServer& server, const StatePtr& st);
void installCouponHandlers(LoopbackServer& server, const StatePtr& st);
void installPickerHandlers(LoopbackServer& server, const StatePtr& st);
void installSaleHandlers(LoopbackServer& server, const StatePtr& st);
void installFastSaleHandlers(LoopbackServer& server, const StatePtr& st);
void installHeldSaleHandlers(LoopbackServer& server, const StatePtr& st);
void installPayRecoveryHandlers(LoopbackServer& server, const StatePtr& st);
void installMemberListHandlers(LoopbackServer& server, const StatePtr& st);
void installMemberEditHandlers(LoopbackServer& server, const StatePtr& st);
void installReportHandlers(LoopbackServer& server, const StatePtr& st);
void installStockReportHandlers(LoopbackServer& server, const StatePtr& st);

} // namespace demo

namespace demo {

// Payment business orders (demo_scan_pay.cpp): the run's orders, oldest first, shared and changed
// in place. A sale that carries an order's "client_sn" marks the order synced with its bill.
JsonList scanPayOrders(const DemoService::State& st);
void markScanPaySynced(DemoService::State& st, const QString& clientSn, const QString& billId);

// The members of one company in this run's state, seeded from members.json. The list is a shared
// handle: rows appended or changed through it are what the member list answers next.
JsonList members(DemoService::State& st, const QString& companyId);

} // namespace demo
