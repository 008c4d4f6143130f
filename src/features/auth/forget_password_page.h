#pragma once

#include "core/ui/nav/app_page.h"

#include <QHash>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class BottomButtonBar;
class EyeButton;
class UiStyleAuthTextField;
class VerifyCodeButton;

// Resets an account's password with an SMS code. On success the new password is remembered, but
// only when the reset mobile number is the company code the preferences hold: a reset of another
// account must not replace the remembered password of this one.
class ForgetPage : public AppPage
{
    Q_OBJECT
public:
    explicit ForgetPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("ForgetPage"); }

    // Field names: "mobile", "code", "password", "confirm".
    UiStyleAuthTextField* field(const QString& name) const { return fields_.value(name); }
    std::optional<QString> errorOf(const QString& name) const;
    bool isBusy() const { return busy_; }
    VerifyCodeButton* codeButton() const { return codeButton_; }
    EyeButton* eye(const QString& name) const { return eyes_.value(name); }

    QCoro::Task<bool> getVerifyCode();
    QCoro::Task<void> save();

private:
    void setupContent();
    void buildFields();
    std::optional<std::pair<QString, QString>> firstFailure() const;
    void showError(const QString& name, const QString& message);
    void clearError(const QString& name);
    void setBusy(bool busy);

    QHash<QString, UiStyleAuthTextField*> fields_;
    QHash<QString, EyeButton*> eyes_;
    QHash<QString, bool> obscured_;
    QHash<QString, QString> errors_;
    VerifyCodeButton* codeButton_ = nullptr;
    QWidget* codeRow_ = nullptr;
    BottomButtonBar* action_ = nullptr;
    bool busy_ = false;
};
