/*
 * Keeps what the user sees apart from what is sent: the row pointers carry labels and errors,
 * while the id strings and the date feed the request. The choose methods update both sides, and
 * save() reads the sent side plus the texts of the amount and remark fields.
 */
#pragma once

// Books one expense of the signed-in shop: item, non-zero amount, payment method, handler, date and
// notes, in one call. Closes itself once saved.

#include "core/ui/nav/app_page.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormSelectRow;

class AddShopMoneyOutPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddShopMoneyOutPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddShopMoneyOutPage"); }

    // These return tasks, so a caller can wait for the whole action, picker or request included.
    QCoro::Task<void> save();
    QCoro::Task<void> chooseItem();
    QCoro::Task<void> choosePayType();
    QCoro::Task<void> chooseEmployee();
    QCoro::Task<void> chooseDate();

    FormSelectRow* itemRow() const { return item_; }
    AppTextField* amountField() const { return amount_; }
    FormSelectRow* payTypeRow() const { return payType_; }
    FormSelectRow* handlerRow() const { return handler_; }
    FormSelectRow* dateRow() const { return date_; }
    AppTextField* remarkField() const { return remark_; }
    QDateTime expenseDate() const { return expenseDate_; }
    bool saving() const { return saving_; }

private:
    void setupContent();
    void showProblem(const QString& marker);

    // Must stay declared before expenseDate_, which is initialised from it; members are built in
    // declaration order.
    const QDateTime openedAt_;
    QDateTime expenseDate_;
    // Empty until a picker returns, and an empty id is what bookCheck reports as missing.
    QString itemId_;
    QString payTypeId_;
    QString empId_;
    FormSelectRow* item_ = nullptr;
    AppTextField* amount_ = nullptr;
    FormSelectRow* payType_ = nullptr;
    FormSelectRow* handler_ = nullptr;
    FormSelectRow* date_ = nullptr;
    AppTextField* remark_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};
