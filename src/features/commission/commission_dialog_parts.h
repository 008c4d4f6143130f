#pragma once

// What the commission dialogs and the process table share: the touch size, the money colour, the
// texts of the two calculation types and the value field.

#include "core/ui/form/number_input.h"

#include <QColor>
#include <QString>

class AppTextField;
class QWidget;

namespace CommissionDialogParts {

constexpr int kTouch = 48;

QColor moneyRed(const QWidget* w);
QString employeeCommissionText();
QString customerPayLabel();
QString fixedPayLabel();
QString yuanUnit();

// Commission values, rates and money alike: no sign, two decimals as they are shown, and no more
// digits than the 32-bit value they are sent as keeps.
extern const NumberRule kValueRule;

AppTextField* valueField(const QString& hint, const QString& label, const QString& name);

} // namespace CommissionDialogParts
