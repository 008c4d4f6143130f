#pragma once

// The amount row of a money form: required, typed on the number keyboard and shown at the right.

#include "core/ui/form/number_input.h"

#include <QString>

class FormInputRow;

// The field's own error goes as soon as the user types again; `rule` bounds what may be typed (to
// the cent for money, any decimals where the server takes the number as typed).
FormInputRow* amountInputRow(const QString& label, const QString& hint, NumberRule rule);
