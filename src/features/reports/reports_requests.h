#pragma once

// The interface codes and request parameters of the report pages, in the order the server reads
// them, with the few readings of their answers that are not a row model. No widgets here.

#include "core/model/json.h"
#include "core/report/report_query.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace ReportsRequests {

inline const QString kCheckoutCode = QStringLiteral("21002070201_v4");
inline const QString kVoidedBillsCode = QStringLiteral("210020714");
inline const QString kShopBalanceCode = QStringLiteral("21002071201");
inline const QString kPayTypeDetailCode = QStringLiteral("21002071201_05_v2");
inline const QString kBusinessOverviewCode = QStringLiteral("21002070901_v1");
inline const QString kBalanceInquiryCode = QStringLiteral("21002070601_v2");
inline const QString kRegistrationsCode = QStringLiteral("210020710_v1");
inline const QString kRegistrationDetailCode = QStringLiteral("210020710_01_v1");
inline const QString kRechargesCode = QStringLiteral("21002070101_v2");
inline const QString kSalesAnalysisCode = QStringLiteral("21002070701_v3");
inline const QString kItemSalesCode = QStringLiteral("21002070702_v2");
inline const QString kPerformanceCode = QStringLiteral("21002070801_v6");
inline const QString kCommissionDetailCode = QStringLiteral("21002070802_v4");
inline const QString kMemberAnalysisCode = QStringLiteral("21002070501_v1");
inline const QString kCustomerBillsCode = QStringLiteral("21002070502_v2");
inline const QString kServiceUsageCode = QStringLiteral("210020713");
inline const QString kPointsChangesCode = QStringLiteral("21002070301_v2");
inline const QString kGiftRedemptionsCode = QStringLiteral("21002070401_v2");
// The adjustments of balance, points, count cards and time cards, by segment.
inline const QStringList kAdjustmentCodes{QStringLiteral("21002071101_v2"), QStringLiteral("21002071102_v2"),
                                          QStringLiteral("21002071103"), QStringLiteral("21002071104")};

// Checkout bills of one sale type (the query's segment); "isBack" from the custom filter's switch.
ReportRequest checkout(const ReportQuery& query);
// Voided bills of one kind (the segment: 0 checkout, 1 member recharge).
ReportRequest voidedBills(const ReportQuery& query);
// The dates and shops every shop-balance request carries.
JsonMap shopBalanceParams(const ReportQuery& query);
ReportRequest shopBalance(const ReportQuery& query);
// One pay type's takings: "PayTypeId" first, then the dates and shops of the row's query.
ReportRequest payTypeDetail(const ReportQuery& query, const QString& payTypeId);
ReportRequest businessOverview(const ReportQuery& query);
ReportRequest recharges(const ReportQuery& query);

// The member balances: the shop is sent plainly, never quoted and never typed by the user.
struct BalanceInquiry
{
    int page = 1;
    QString shopId;
    QString vipCode;
    int sortType = 0;
};
JsonMap balanceInquiryParams(const BalanceInquiry& request);

JsonMap registrationsParams(int page, int type);

// The day or month of a registration row as a local range in epoch milliseconds: "2024-03" the
// whole month to its last second, "2024-3-5" or "2024-03-05" that day's midnight at both ends;
// anything else none.
struct DrillRange
{
    qint64 begin = 0;
    qint64 end = 0;
    bool operator==(const DrillRange&) const = default;
};
std::optional<DrillRange> registrationRange(const QString& billDate);
// The drill-down of a registration row; without a range it carries no dates.
ReportRequest registrationDetail(const QString& billDate);

// Sold items; "GoodCode" is the custom tab's goods text, empty on the presets.
ReportRequest salesAnalysis(const ReportQuery& query);
// One item's sale bills; without an item id the key is left out.
ReportRequest itemSales(const ReportQuery& query, const std::optional<QString>& goodsId);
ReportRequest performance(const ReportQuery& query);
// One employee's commissions: "SaleEmpID" first, left out without an employee id.
ReportRequest commissionDetail(const ReportQuery& query, const std::optional<QString>& empId);
ReportRequest memberAnalysis(const ReportQuery& query);
// One customer's bills; "-1" is the walk-in guests.
ReportRequest customerBills(const ReportQuery& query, const std::optional<QString>& vipId);
// The adjustments of the segment's kind; any other segment is the balance.
QString adjustmentCode(int segment);
ReportRequest adjustments(const ReportQuery& query);
ReportRequest serviceUsage(const ReportQuery& query);
// The change type sent for a selector index: "" for all types, else the index less one.
QString pointsBillType(int index);
ReportRequest pointsChanges(const ReportQuery& query);
ReportRequest giftRedemptions(const ReportQuery& query);

} // namespace ReportsRequests
