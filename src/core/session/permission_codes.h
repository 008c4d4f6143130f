#pragma once

// The action permission codes pages ask Purview about, one name each, so that a code is written
// once and a page reads what it guards.

#include <QString>

namespace PermissionCodes {

// Voiding a bill: the bill detail, stock count, transfer and purchase bills.
inline const QString kVoidBill = QStringLiteral("210040602");
// Choosing the discount type at checkout, and changing a sale line's price.
inline const QString kDiscountTypeAndPrice = QStringLiteral("210040603");
// Typing a discount amount at checkout.
inline const QString kDiscountMoney = QStringLiteral("210040604");
// Seeing and editing a member's card number and phone.
inline const QString kMemberInfo = QStringLiteral("210040605");
// The stock in, stock out and stock information actions of the goods detail.
inline const QString kGoodsStockActions = QStringLiteral("210040606");
// Choosing another points type at a top-up or checkout.
inline const QString kIntegralType = QStringLiteral("210040607");
// Printing a receipt again.
inline const QString kReprint = QStringLiteral("210040608");
// The count-card top-up settings of the trade settings.
inline const QString kCountRechargeSettings = QStringLiteral("210040209");
// Quick count-card top-up.
inline const QString kQuickCountRecharge = QStringLiteral("210040609");
// Adding a member.
inline const QString kAddMember = QStringLiteral("21004010201");
// The back office's settings and marketing pages, which save and delete their records.
inline const QString kPointsSettings = QStringLiteral("210040201");
inline const QString kPayTypeSettings = QStringLiteral("210040202");
inline const QString kDiscountTypeSettings = QStringLiteral("210040203");
inline const QString kBusinessParameters = QStringLiteral("210040207");
inline const QString kShopExpense = QStringLiteral("21004010204");
inline const QString kAccounts = QStringLiteral("21004010205");
inline const QString kCoupons = QStringLiteral("21004010302");
inline const QString kDiscountActivities = QStringLiteral("21004010305");
inline const QString kRegistrationGifts = QStringLiteral("21004010307");
inline const QString kRechargeGifts = QStringLiteral("21004010308");
// The purchase receipt and return bills, which their editors save, hold and void.
inline const QString kPurchaseIn = QStringLiteral("21004050101");
inline const QString kPurchaseReturn = QStringLiteral("21004050102");
inline const QString kStockTransfer = QStringLiteral("21004050103");
inline const QString kStockCheck = QStringLiteral("21004050104");
// The records of the back office's goods, member and user pages, which their editors write.
inline const QString kMemberManagement = QStringLiteral("21004010202");
inline const QString kGoodsManagement = QStringLiteral("21004010203");
inline const QString kUserManagement = QStringLiteral("210040206");
// Seeing and editing a goods item's cost price.
inline const QString kGoodsCost = QStringLiteral("310040601");

} // namespace PermissionCodes
