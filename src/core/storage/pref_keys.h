#pragma once

#include <QString>

// The names under which the program keeps its local settings. They are stored on users'
// machines, so a name never changes; every reader and writer takes it from here.
struct PrefKeys
{
    // Account and shop.
    static inline const QString authCode = QStringLiteral("AuthCode");
    static inline const QString userCode = QStringLiteral("UserCode");
    static inline const QString shopId = QStringLiteral("ShopID");
    // Kept only under per-user protection, never as plain text (see Prefs).
    static inline const QString password = QStringLiteral("Password");
    static inline const QString savePassword = QStringLiteral("isSavePW");
    static inline const QString privacyAgreed = QStringLiteral("isSP");
    static inline const QString loginBanners = QStringLiteral("ImageArr");

    // Appearance.
    static inline const QString locale = QStringLiteral("app_locale");
    static inline const QString themeMode = QStringLiteral("app_theme_mode");
    static inline const QString themePalette = QStringLiteral("app_theme_palette");
    static inline const QString classicThemePalette = QStringLiteral("app_classic_theme_palette");
    static inline const QString uiStyle = QStringLiteral("app_ui_style");

    // Printing; the printer roles add their own "printer.<role>." keys.
    static inline const QString printConfig = QStringLiteral("print_config");
    // The shop's receipt QR text and the local day it was fetched, each followed by the shop id.
    static inline const QString shopQrPrefix = QStringLiteral("shop_qr.");
    static inline const QString shopQrDatePrefix = QStringLiteral("shop_qr_date.");
    static QString shopQr(const QString& shopId) { return shopQrPrefix + shopId; }
    static QString shopQrDate(const QString& shopId) { return shopQrDatePrefix + shopId; }

    // Device and window.
    static inline const QString desktopWindowBounds = QStringLiteral("DesktopWindowBounds");
    static inline const QString desktopDeviceId = QStringLiteral("DesktopDeviceId");
};
