#pragma once

// The demo company's books, which every area reads and writes: who is signed in, the bills that
// sales, top-ups and exchanges make, each shop's stock with the journal of its moves, and the
// member figures and account rows those bills change. They live for the run and start from the data.

#include "demo_state.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace demo {

// ---- Who is asking --------------------------------------------------------------------------------

// A sign-in opens a session; the answer carries its cookie (a "set-cookie" header value).
QByteArray openSession(DemoService::State& st, const QString& userId);
// The user of the request's session; without one, the first user of the company the request is for.
std::optional<JsonMap> requestUser(DemoService::State& st, const LoopbackRequest& r);
// Keeps of the shop rows those the user may work in: an administrator and a user whose record names
// no shops may work in every one.
JsonList shopsOfUser(const JsonList& shops, const std::optional<JsonMap>& user);
// That user's name, as bills and journal rows name their operator.
QString operatorName(DemoService::State& st, const LoopbackRequest& r);
// A member's account changed by hand, kept for the adjustment reports: the kinds are its balance,
// its points, a count card's uses and a time card's dates.
enum class Adjustment { money = 0, points = 1, count = 2, time = 3 };
// Writes the row (the kind's before, change and after keys) with the member and the request's
// shop, operator, moment ("AT", epoch ms) and remark.
void recordAdjustment(DemoService::State& st, const LoopbackRequest& r, const JsonMap& member, Adjustment kind,
                      JsonMap row);
// The adjustments of a kind, oldest first, the seeded ones among them; shared, so rows appended are
// seen at once.
JsonList adjustments(DemoService::State& st, Adjustment kind);

// ---- Shops and goods -----------------------------------------------------------------------------

// The shop a request is for: its "ShopId", "ShopID" or "shopid", else the client's shop header.
QString shopOfRequest(const LoopbackRequest& r);
// The shops a list names under the key ("'A','B'"), or the one shop it names plainly; without
// either, the request's shop.
QStringList shopsOfRequest(const LoopbackRequest& r, const QString& key);
std::optional<JsonMap> companyOfShopId(const JsonList& companies, const QString& shopId);
QString shopNameIn(const JsonMap& company, const QString& shopId);
std::optional<JsonMap> goodsIn(const JsonMap& company, const QString& goodsId);
// "yyyy-MM-dd HH:mm:ss" of a moment, as bill lists show it.
QString timeText(qint64 ms);

// ---- Stock and its journal ------------------------------------------------------------------------

// A shop's stock of a goods item: what its moves left, the catalogue's count before the first one.
double stockOf(const JsonMap& goods, const QString& shopId);
// The goods row as the server lists it for that shop: its stock there, the demo's own keys left out.
JsonMap goodsRowAt(const JsonMap& goods, const QString& shopId);

// One move of one goods item in one shop; a transfer is two, one per shop.
struct StockMove
{
    QString shopId;
    QString goodsId;
    double qty = 0; // added to the stock; negative takes away
    qint64 type = 0; // the journal's kind: 0 sale, 1 purchase, 5 purchase return, 2/3 transfer in/out, 4 count
    QString typeName;
    QString billNo;
    QString user;
    qint64 at = 0; // epoch ms; 0 is now
    double price = 0; // the cost price the row's amount is counted at
    QString outShopId; // transfers
    QString inShopId;
};
// Changes the shop's stock and writes the journal row.
void moveStock(DemoService::State& st, const JsonMap& company, const StockMove& move);
// Every journal row of the run, oldest first; shared, so rows appended are seen at once.
JsonList journal(DemoService::State& st);

// ---- Bills ----------------------------------------------------------------------------------------

// The bills of the run, oldest first: the seeded ones of bills.json and every one made since.
JsonList bills(DemoService::State& st);
std::optional<JsonMap> billById(DemoService::State& st, const QString& billId);
// The shop of a bill; the seeded bills that name none are the first company's first shop.
QString shopOfBill(const DemoService::State& st, const JsonMap& bill);
// The moment a bill was written (epoch ms), 0 when it has no readable time.
qint64 billTime(const JsonMap& bill);
// Bill kinds that sell: quick and goods sales, card uses, points exchanges and debt repayments.
bool isSaleType(qint64 billType);
// Sales and stored-value top-ups are takings; what a sale paid from the balance is not new money.
bool isTakingBill(const JsonMap& bill);
double takingOfBill(const JsonMap& bill);
// What some bills took, voided ones aside: every report and summary of takings adds them up so.
struct BookSums
{
    double sale = 0, saleVip = 0, add = 0, expense = 0;
};
BookSums bookSums(const QList<JsonMap>& bills);
// The bills of the shops written on the days from begin to end, both included, oldest first.
QList<JsonMap> billsOfDays(DemoService::State& st, const QStringList& shops, QDate begin, QDate end);
// The company's members with the day each joined: a member added in the run on the day it was
// added, a member of the data some days before by its place in the list, never after its first bill.
struct JoinedMember
{
    JsonMap member;
    QDate day;
};
QList<JoinedMember> joinedMembers(DemoService::State& st, const JsonMap& company);
// The members of the shops who joined on the days from begin to end, both included
// (demo_report_pages.cpp).
qint64 registrationsBetween(DemoService::State& st, const QStringList& shops, QDate begin, QDate end);
// Clears business data of the company (its shops' bills and stock journal), and with each flag its
// expenses, members and goods.
struct DataClear
{
    bool expenses = false;
    bool members = false;
    bool goods = false;
};
void clearCompanyData(DemoService::State& st, const JsonMap& company, const DataClear& clear);

// What a new bill of the cashier is: its kind, and who, where and when.
struct BillHead
{
    QString billId;
    qint64 type = 0; // BILLTYPE: 0 quick sale, 1 goods sale, 3/4 count/time card use, 5 points
        // exchange, 6/7/8 top-ups of money/count/time, 9 debt repayment
    QString typeName;
    QString receiptCode; // the bill query that prints it; "" when none does
};
// A new bill of the request's shop and operator, with the member when the bill has one, kept in
// the books. The caller fills in the amounts and lines, then calls bookBill.
JsonMap openBill(DemoService::State& st, const LoopbackRequest& r, const BillHead& head,
                 const std::optional<JsonMap>& member);
// Adds what the bill did to its member's totals (spent, topped up, redeemed, visits) and writes
// the balance and points rows of the member's records; a void calls it again with -1.
void bookBill(DemoService::State& st, JsonMap bill, double sign = 1);
// The bill as the bill reads answer it, without the books' own keys.
JsonMap billAnswer(const JsonMap& bill);
// The pay type a request names: "PaytypeId" of the sales, "PayTypeID" of the others.
QString payTypeIdOf(const LoopbackRequest& r);
// The pay type's name by its identifier ("" for none).
QString payTypeName(DemoService::State& st, const QString& payTypeId);

// ---- Employees (demo_settings.cpp) ---------------------------------------------------------------

// The company's employees as its employee archive lists them, shared: the quick sale's salespeople
// and the bookings' staff are these, so an employee added or removed there is added or removed here.
JsonList employeesOf(DemoService::State& st, const QString& companyId);

// ---- Suppliers (demo_suppliers.cpp) ---------------------------------------------------------------

// The company's supplier record, shared: a completed purchase bill, seeded or made in the run, is
// appended to its "PURCHASES", which the reconciliation and the statement read by completion time.
std::optional<JsonMap> supplierOf(DemoService::State& st, const QString& companyId, const QString& supplierId);
// What the shop owes the supplier now, or just before a moment (epoch ms): the opening balance and
// the bills completed and not voided; none for an unknown supplier.
std::optional<double> supplierBalance(DemoService::State& st, const QString& companyId, const QString& supplierId,
                                      std::optional<qint64> before = std::nullopt);

// ---- Member records -------------------------------------------------------------------------------

// The member's balance (balance true) or points history, newest first, shared with the run; a
// member of the data starts with the history made up for it (demo_account.cpp).
JsonList accountHistory(DemoService::State& st, const JsonMap& member, bool balance);
// A member added in the run has no history before it.
void startEmptyHistory(DemoService::State& st, const QString& memberId);
// Writes one row at the top of the member's balance or points history.
void noteAccount(DemoService::State& st, const JsonMap& member, bool balance, double change, const QString& caption,
                 const QString& billNo, const QString& user);

// A void of a cashier's bill: gives back the stock its goods took, the member's money, points and
// cards, and takes the figures off the member's totals. The bill itself is marked by the caller.
void undoBill(DemoService::State& st, JsonMap bill, const QString& user);

} // namespace demo
