#pragma once

// The deployment settings of the Me pages (tessaro.json, or TESSARO_<KEY> in the environment): the
// online help (https, path "/app/help.html"), the folder of the online mall's pictures ("appimage"),
// and the contacts About shows.

#include <QString>

namespace MeSettings {

inline const QString kHelpPageUrl = QStringLiteral("helpPageUrl");
inline const QString kMallImageBase = QStringLiteral("mallImageBase");
inline const QString kOfficialAccountName = QStringLiteral("officialAccountName");
inline const QString kServiceWechatId = QStringLiteral("serviceWechatId");
inline const QString kServicePhone = QStringLiteral("servicePhone");

} // namespace MeSettings
