#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// Account actions offered wherever the signed-in user is shown.
class AccountActions
{
public:
    // Asks whether to log out; on yes posts "LogOut", whose handler at the application root ends
    // the session. Completes once the question is answered.
    static QCoro::Task<void> logout(QWidget* context);
    static QString logoutQuestion();
    static QString logoutLabel();

    // The preference popup of the signed-in user: the look (style, brightness, palette) or the
    // language. Completes when it closes.
    static QCoro::Task<void> showPreferences(QWidget* context, bool appearance);
    static QString preferencesTitle(bool appearance);
};
