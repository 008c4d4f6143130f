#include "features/shell/account_actions.h"

#include "features/me/my_page.h"

// The Me page owns the account actions; the shell's sheet and footer use the same ones.
QString AccountActions::logoutQuestion()
{
    return MyPageActions::logoutQuestion();
}

QString AccountActions::logoutLabel()
{
    return MyPageActions::logoutLabel();
}

QCoro::Task<void> AccountActions::logout(QWidget* context)
{
    return MyPageActions::logout(context);
}

QString AccountActions::preferencesTitle(bool appearance)
{
    return myPagePreferencesTitle(appearance);
}

QCoro::Task<void> AccountActions::showPreferences(QWidget* context, bool appearance)
{
    return showMyPagePreferences(context, appearance);
}
