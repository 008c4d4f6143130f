#pragma once

#include "features/auth/auth_requests.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The verification code texted to a mobile number, shared by the account pages.
namespace SmsCode {

inline const QString& kInterfaceCode = AuthRequests::kSmsCodeCode;

QString invalidMobileText();

// Asks the server to text a code to the mobile number; a refusal is shown and gives false.
QCoro::Task<bool> request(QString mobile);

} // namespace SmsCode
