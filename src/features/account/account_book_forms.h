#pragma once

// The two small forms of the funding-account book: the opening amount of one account and a
// transfer between two accounts of the signed-in shop. Both close themselves once saved.

#include "core/ui/nav/app_page.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormSelectRow;
class QPushButton;

namespace AccountBook {
// The system pay types that are no funding account: stored value, owed money and scan payment.
QStringList hiddenPayTypes();
// Lets Enter, keypad Enter and Space on a focused row run its tap; Tab passes on.
void makeKeyboardRow(FormSelectRow* row, std::function<void()> onTap);
} // namespace AccountBook

class FirstAccountPage : public AppPage
{
    Q_OBJECT
public:
    explicit FirstAccountPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("FirstAccountPage"); }
    QCoro::Task<void> save();
    QCoro::Task<void> chooseAccount();
    FormSelectRow* accountRow() const { return account_; }
    AppTextField* amountField() const { return amount_; }

private:
    void setupContent();

    QString accountId_;
    FormSelectRow* account_ = nullptr;
    AppTextField* amount_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};

class MoveAccountPage : public AppPage
{
    Q_OBJECT
public:
    explicit MoveAccountPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("MoveAccountPage"); }
    QCoro::Task<void> save();
    QCoro::Task<void> chooseAccount(bool out);
    FormSelectRow* outRow() const { return out_; }
    FormSelectRow* inRow() const { return in_; }
    AppTextField* amountField() const { return amount_; }
    bool saving() const { return saving_; }

private:
    void setupContent();
    void setSaving(bool on);

    QString outId_;
    QString inId_;
    FormSelectRow* out_ = nullptr;
    FormSelectRow* in_ = nullptr;
    AppTextField* amount_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    bool saving_ = false;
};
