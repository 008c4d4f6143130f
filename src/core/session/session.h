#pragma once

#include "shared/models/login_model.h"
#include "shared/models/shop_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// Who is signed in, for as long as they are. Listeners hear changed() after every change.
class Session : public QObject
{
    Q_OBJECT
public:
    static Session& instance();

    // Absent while nobody is signed in. Pages change values inside it without replacing it.
    const std::optional<LoginModel>& loginModel() const { return loginModel_; }
    // The login model, or an empty one while nobody is signed in.
    LoginModel loginModelOrEmpty() const { return loginModel_.value_or(LoginModel()); }
    // The signed-in shop; empty while nobody is signed in.
    QString shopId() const { return loginModelOrEmpty().ShopID(); }
    // The company's settings; empty ones while nobody is signed in.
    CompanyConfigModel companyConfig() const { return loginModelOrEmpty().CompanyConfig(); }
    const std::optional<QString>& loginSessionId() const { return loginSessionId_; }
    const QList<ShopModel>& chosenShops() const { return chosenShops_; }

    // Starts (or replaces) a session; the chosen shops stay.
    void beginLogin(const LoginModel& model, const QString& loginSessionId);
    void setChosenShops(const QList<ShopModel>& shops);
    void clear();
    // For pages that changed values inside the login model or its company configuration.
    void notifyChanged() { emit changed(); }
    void notifyListeners() { notifyChanged(); }

signals:
    void changed();

private:
    Session() = default;

    std::optional<LoginModel> loginModel_;
    std::optional<QString> loginSessionId_;
    QList<ShopModel> chosenShops_;
};
