#pragma once

#include "core/ui/nav/app_page.h"
#include "features/auth/auth_requests.h"

#include <QFrame>
#include <QHash>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class QBoxLayout;
class EyeButton;
class FormSelectRow;
class UiStyleAuthTextField;
class VerifyCodeButton;

// Opens a business account on the server: mobile number, password, SMS code, business name,
// contact, industry and an optional invite code, sent as one registration request. A completion
// view shows the new login details; "Sign in now" stores them and closes the page.
class RegistPage : public AppPage
{
    Q_OBJECT
public:
    explicit RegistPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("RegistPage"); }

    // Field names: "phone", "password", "code", "company", "contact", "invitation"; the industry is "trade".
    UiStyleAuthTextField* field(const QString& name) const { return fields_.value(name); }
    FormSelectRow* tradeField() const { return trade_; }
    std::optional<QString> errorOf(const QString& name) const;
    bool isBusy() const { return busy_; }
    QString tradeId() const { return tradeId_; }
    VerifyCodeButton* codeButton() const { return codeButton_; }

    // The request of the get-code button; true starts its countdown.
    QCoro::Task<bool> getVerifyCode();
    // Opens the industry picker and keeps what comes back.
    QCoro::Task<void> chooseTrade();
    void setTrade(const QString& id, const QString& name);
    // Checks the fields in order, then registers; an account registered by this page is not
    // registered again by a second submit, which only shows its details once more.
    QCoro::Task<void> saveAction();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupContent();
    void buildFields(bool classic);
    std::optional<std::pair<QString, QString>> firstFailure() const;
    AuthRequests::Registration form() const;
    void showError(const QString& name, const QString& message);
    void clearError(const QString& name);
    QWidget* fieldWidget(const QString& name) const;
    void refreshTrade();
    void setBusy(bool busy);
    QCoro::Task<void> regComplete();

    QHash<QString, UiStyleAuthTextField*> fields_;
    QHash<QString, QString> errors_;
    FormSelectRow* trade_ = nullptr;
    EyeButton* eye_ = nullptr;
    VerifyCodeButton* codeButton_ = nullptr;
    QWidget* codeRow_ = nullptr;
    BottomButtonBar* action_ = nullptr;
    QBoxLayout* groups_ = nullptr;
    QString tradeId_;
    std::optional<QString> tradeName_;
    bool obscured_ = true;
    bool busy_ = false;
    std::optional<QString> registeredMobile_;
};

// The new login details after a registration: "Sign in now" closes it with true, "Cancel" with false.
class RegCompleteView : public QFrame
{
    Q_OBJECT
public:
    RegCompleteView(const QString& mobile, const QString& password, QWidget* parent = nullptr);
    static QString masked(const QString& password) { return QString(password.size(), QChar(0x2022)); }
};
