/*
 * Keeps the one process-wide record of who is signed in; each change is stored first and announced
 * through changed() afterwards, so listeners read the new state.
 */
#include "core/session/session.h"

Session& Session::instance()
{
    static Session* s = new Session; // lives to the end of the process
    return *s;
}

void Session::beginLogin(const LoginModel& model, const QString& loginSessionId)
{
    loginModel_ = model;
    loginSessionId_ = loginSessionId;
    emit changed();
}

void Session::setChosenShops(const QList<ShopModel>& shops)
{
    chosenShops_ = shops;
    emit changed();
}

void Session::clear()
{
    loginModel_.reset();
    loginSessionId_.reset();
    chosenShops_ = QList<ShopModel>();
    emit changed();
}
