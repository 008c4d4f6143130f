#pragma once

// The account area holds the member account views the member pages are built of: record cards
// and history bodies, the change figures and the Negative button, the service choice, sending a
// change, and the account requests (this file).
//
// The server requests of a member's account: changes of balance, points, service cards and card
// loss, the balance, points and debt histories, and repayments. Interface codes, parameters in the
// server's order and what the answers become; the account views send them and the member pages
// build them.

#include "core/model/json.h"
#include "core/ui/list/page_data.h"
#include "shared/models/bill_models.h"
#include "shared/models/vip_models.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class ReportQuery;

namespace AccountRequests {

inline const QString kMoneyChangeCode = QStringLiteral("210020120");
inline const QString kIntegralChangeCode = QStringLiteral("210020121");
inline const QString kCalcChangeCode = QStringLiteral("210020122_v1");
inline const QString kTimeChangeCode = QStringLiteral("210020123");
inline const QString kLossCode = QStringLiteral("210020125");
inline const QString kIntegralMoneyCode = QStringLiteral("210020152_v1");
inline const QString kOweMoneyListCode = QStringLiteral("210020154_v1");
inline const QString kRepayCode = QStringLiteral("210020153_v1");

// Which history "210020152_v1" lists.
enum class AccountHistory { points = 0, balance = 1 };

// What every account change sends around its own keys.
struct AccountChange
{
    QString remark; // as typed, not trimmed
    bool sms = false;
};

// Parameters in the server's order; ShopId from the signed-in shop and VipId from the member are
// left out when absent. Amounts go as given: no rounding on the way.
JsonMap moneyChangeParams(const VipInfoModel& member, double money, const AccountChange& change);
JsonMap integralChangeParams(const VipInfoModel& member, qint64 integral, const AccountChange& change);
JsonMap calcChangeParams(const VipInfoModel& member, const VipInfoServiceModel& card, qint64 qty,
                         const AccountChange& change, std::optional<QDateTime> endDate, double price);
JsonMap timeChangeParams(const VipInfoModel& member, const VipInfoServiceModel& card, const AccountChange& change,
                         const QDateTime& endDate);
// Type 1 lifts a loss report, 0 reports the card lost.
JsonMap lossParams(const VipInfoModel& member, bool lift, const AccountChange& change);
QCoro::Task<void> sendAccountChange(QString code, JsonMap params);

// One page of a member's balance or points history. A page past the first, when `loaded` already
// equals the answer's "TotalNumber", gives no rows and no envelope.
JsonMap integralMoneyParams(const VipInfoModel& member, int page, AccountHistory type);
PageResult<VipIntegralMoneyModel> integralMoneyFrom(const Json& data, int loaded, int page);
QCoro::Task<PageResult<VipIntegralMoneyModel>> vipbFetchIntegralMoney(int loaded, int page, AccountHistory type,
                                                                      VipInfoModel member);

// One page of a member's debt history, under the same completeness rule.
JsonMap oweMoneyParams(const VipInfoModel& member, int page);
PageResult<VipOweMoneyModel> oweMoneyFrom(const Json& data, int loaded, int page);
QCoro::Task<PageResult<VipOweMoneyModel>> oweMoneyPage(int loaded, int page, VipInfoModel member);

// The repayment: the amount as the field holds it; "client_sn" only when a serial number is given.
JsonMap repayParams(const std::optional<QString>& clientSn, const QString& amount,
                    const std::optional<QString>& payTypeId, const QString& note, const VipInfoModel& member);

// The shop's funding accounts: balances, opening amounts, transfers and the journal. An account is
// a pay type seen as a money account; its identifier is the pay type's.
inline const QString kBalancesCode = QStringLiteral("210020901");
inline const QString kFirstMoneyCode = QStringLiteral("210020903");
inline const QString kMoveMoneyCode = QStringLiteral("210020905");
inline const QString kJournalCode = QStringLiteral("210020907");

// The signed-in shop's identifier; "" when nobody is signed in.
QString loginShopId();

JsonMap balancesParams(const QString& shopId);
// The rows of the answer's "List"; a missing or malformed list gives none.
QList<AccountModel> balancesFrom(const Json& data);
QCoro::Task<QList<AccountModel>> fetchBalances();

// Null when an account is chosen, else "资金账户不能为空".
std::optional<QString> firstMoneyCheck(const QString& accountId);
// "FirstMoney" is the text read as a real: empty or not a number gives 0.
JsonMap firstMoneyParams(const QString& amount, const QString& accountId, const QString& shopId);

// The first failing rule: out account, in account, then an amount that is zero in single precision.
std::optional<QString> moveMoneyCheck(const QString& inId, const QString& amount, const QString& outId);
// "Money" is the real typed, not rounded to single precision.
JsonMap moveMoneyParams(const QString& inId, const QString& amount, const QString& outId, const QString& shopId);

// The custom tab's chosen shop and account win; else the page's own account (left out when the row
// had none) or all accounts of the signed-in shop.
JsonMap journalParams(const ReportQuery& query, bool accountMode, const QString& loginShopId,
                      const std::optional<QString>& payTypeId, const std::optional<QString>& shopId);

} // namespace AccountRequests
