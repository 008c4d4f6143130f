#pragma once

// The shop area holds the shop home (today's five figures of the current store, the quick
// actions, the store switch and the two entry grids) and its requests (this file).
//
// What the shop home asks the server, under which names, and how the answer becomes the five
// figure texts.

#include "core/model/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace ShopRequests {

// Today's takings of one store.
inline const QString kTodayCode = QStringLiteral("21002071201_v1");

// The five figures in the order of the answer's keys (not the order they are shown in).
enum class Figure { daySale = 0, shopExpense = 1, vipRecharge = 2, vipSale = 3, gain = 4 };
inline constexpr int kFigureCount = 5;
struct FigureSpec
{
    Figure figure;
    QString key; // the answer's key
    QString code; // the permission that shows it
};
const QList<FigureSpec>& figures();

// A figure the user may not see.
inline const QString kMasked = QStringLiteral("***");

// The clock the figures and bill lists read; tests put their own in, empty restores the system's.
void setClock(std::function<QDateTime()> now);
QDateTime now();

// "ShipIDList" the signed-in store quoted, "BeginDate" = "EndDate" = now in whole seconds, as
// milliseconds since the epoch.
JsonMap todayParams(const QDateTime& now);
// The five texts of an answer, masked where `granted` refuses the figure's code.
QList<QString> figureTexts(const Json& answer, const std::function<bool(const QString& code)>& granted);
QCoro::Task<Json> today();

// What the bill lists behind the figures send: now to the millisecond, and the quoted store.
JsonMap detailParams(const QDateTime& now);

} // namespace ShopRequests

// A figure as the page shows it: null "0", a text as sent, a number in its shortest form, and
// more than two decimals cut (not rounded) when the decimal part reads above 100.
QString shopMoneyText(const Json& value);
// The leading integer of a text (white space, a sign, digits), clamped to 32 bits; 0 without one.
int nsIntValue(const QString& text);
