#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// The verification code texted to a mobile number, shared by the account pages.
namespace SmsCode {

inline const QString kInterfaceCode = QStringLiteral("2100124");

QString invalidMobileText();

// Asks the server to text a code to the mobile number; a refusal is shown and gives false.
QCoro::Task<bool> request(QString mobile);

} // namespace SmsCode
