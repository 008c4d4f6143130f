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
// A goods row as the server sends it, without the demo's own keys; with a shop, its stock there.
JsonMap goodsRow(const JsonMap& goods, const QString& shopId = QString());
// Whether the goods item answers the request's filters; the text filter also finds a name by its
// pinyin or the pinyin's initials ("kele", "kkkl" find 可口可乐).
bool goodsMatches(const DemoService::State& st, const JsonMap& goods, const LoopbackRequest& r);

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
void installServiceCashierHandlers(LoopbackServer& server, const StatePtr& st);
void installRechargeHandlers(LoopbackServer& server, const StatePtr& st);
void installAccountHandlers(LoopbackServer& server, const StatePtr& st);
void installGoodsCatalogueHandlers(LoopbackServer& server, const StatePtr& st);
void installSupplierHandlers(LoopbackServer& server, const StatePtr& st);
void installPurchaseHandlers(LoopbackServer& server, const StatePtr& st);
void installBillHandlers(LoopbackServer& server, const StatePtr& st);
void installCommissionHandlers(LoopbackServer& server, const StatePtr& st);
void installPointsExchangeHandlers(LoopbackServer& server, const StatePtr& st);
void installStockPageHandlers(LoopbackServer& server, const StatePtr& st);
void installStockBillHandlers(LoopbackServer& server, const StatePtr& st);
// The report pages' codes; after the bills, since their month of history joins the books.
void installReportPageHandlers(LoopbackServer& server, const StatePtr& st);
void installDashboardHandlers(LoopbackServer& server, const StatePtr& st);
void installBookingHandlers(LoopbackServer& server, const StatePtr& st);
void installShopHomeHandlers(LoopbackServer& server, const StatePtr& st);
void installSettingsHandlers(LoopbackServer& server, const StatePtr& st);
// Group SMS (demo_sms.cpp): templates and consent proofs per company.
void installSmsHandlers(LoopbackServer& server, const StatePtr& st);
// Pay types, discount and points types, count-card rules (demo_settings.cpp).
void installMoneySettingsHandlers(LoopbackServer& server, const StatePtr& st);
// One page of the purchase bills' pay accounts: the system types on a page of their own.
JsonMap payAccountPage(DemoService::State& st, qint64 page);
// Member care (demo_member_care.cpp): the hub's counts, the member-care lists, return visits and the
// member notice SMS.
void installMemberCareHandlers(LoopbackServer& server, const StatePtr& st);
// Marketing (demo_marketing.cpp): coupons issued, in memory.
void installMarketingHandlers(LoopbackServer& server, const StatePtr& st);
// Own signatures and send records (demo_sms.cpp): an application per company, the session
// endpoint and 50 sent messages of both kinds.
void installSmsSignHandlers(LoopbackServer& server, const StatePtr& st);
// The object-storage host suffix the demo's upload configurations name hosts under.
QString smsStorageHostSuffix(const DemoService::State& st);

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

namespace demo {

// Money to the cent, as the server keeps it.
double cents(double value);
// The member of any company of the run, the very record demo::members lists: what a sale changes
// on it is what the member list and the reload answer next.
std::optional<JsonMap> memberOf(DemoService::State& st, const QString& vipId);

// The refusal a sale noted `remark` and paid by scan meets after the customer was charged.
struct SaleFailure
{
    QString remark;
    QString message;
};
// A sales area: its data under `key` ("billPrefix", "nextBill", "bills") and its walk-in and
// member interface codes.
struct SaleArea
{
    QString key;
    QString guestCode;
    QString memberCode;
    SaleFailure failure;
    qint64 billType = 1; // the BILLTYPE of its bills
    QString billTypeName;
};
// The walk-in and member sales of an area (demo_sale_area.cpp): a new bill each, the member's
// balance and points settled, the scan order and the held sale the sale names ended.
void installSaleArea(LoopbackServer& server, const StatePtr& st, const SaleArea& sales);

} // namespace demo

namespace demo {

// The shop records of one company (demo_settings.cpp): its own shops, the further shops of
// settings.json and those the run added. A shared handle: the shop list answers what it holds.
JsonList settingsShops(DemoService::State& st, const QString& companyId);

} // namespace demo

namespace demo {

// The sign-in accounts, their permissions, the business parameters and the data clear
// (demo_users.cpp). The permission entries of a user: every code the client knows, granted where
// the user holds it; "" gives the template with nothing granted.
JsonList userPurview(const DemoService::State& st, const QString& userId);
void installUserHandlers(LoopbackServer& server, const StatePtr& st);

} // namespace demo

namespace demo {

// The funding-account book (demo_account_book.cpp): balances, opening amounts, transfers and the
// journal per shop, in memory.
void installAccountBookHandlers(LoopbackServer& server, const StatePtr& st);
// The Me tab's requests (demo_me.cpp).
void installMeHandlers(LoopbackServer& server, const StatePtr& st);

} // namespace demo
