#pragma once

// The Me area: the side drawer of the Me menu, the merchant account overview and the company
// information form. This unit is the area's requests: the merchant record and its save.

#include "core/model/json.h"
#include "shared/models/login_model.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace MeRequests {

inline const QString kCompanyAccountCode = QStringLiteral("2100110_v1");
inline const QString kSaveCompanyInfoCode = QStringLiteral("2100112_v1");
inline const QString kChangePasswordCode = QStringLiteral("2100111");
inline const QString kFeedbackCode = QStringLiteral("20640501");
inline const QString kOnlineMallCode = QStringLiteral("2100119_v1");
inline const QString kUnregisterCodeCode = QStringLiteral("2100124");
inline const QString kUnregisterCode = QStringLiteral("000004");

// What the company information page sends.
struct CompanyInfo
{
    QString name;
    QString linker;
    QString phone;
    QString address;
};

JsonMap companyAccountParams(const QString& companyId);
// The merchant record: the answer's data as a map.
CompanyAccountModel companyAccountFrom(const Json& data);
QCoro::Task<CompanyAccountModel> companyAccount(QString companyId);

// The record's industry goes as "TradeID" only when it holds one; the fields the page does not
// edit always go empty, so the server keeps no stale value of them.
JsonMap saveCompanyInfoParams(const CompanyInfo& info, const CompanyAccountModel& record);
QCoro::Task<void> saveCompanyInfo(CompanyInfo info, CompanyAccountModel record);

// Both passwords travel only as lower-case MD5 digests of their UTF-8 bytes.
JsonMap changePasswordParams(const QString& current, const QString& fresh);
QCoro::Task<void> changePassword(QString current, QString fresh);

// The feedback: every value a text, the company and writer from the session, the build number
// (not the version name).
JsonMap feedbackParams(const QString& remark, const QString& contact);
QCoro::Task<void> sendFeedback(QString remark, QString contact);

// The online mall's first page of hardware items.
JsonMap onlineMallParams();
// The answer's "list"; anything else gives no items.
QList<JsonMap> onlineMallItemsFrom(const Json& data);
QCoro::Task<QList<JsonMap>> onlineMallItems();

// Account deletion: a code sent to the company's registered phone, then the deletion itself.
JsonMap unregisterCodeParams(const QString& companyCode);
QCoro::Task<void> sendUnregisterCode(QString companyCode);
JsonMap unregisterParams(const QString& companyCode, const QString& code);
QCoro::Task<void> unregister(QString companyCode, QString code);

} // namespace MeRequests
