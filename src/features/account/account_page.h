#pragma once

// The funding accounts of the signed-in shop with their opening amounts and balances; leads to the
// opening balance, the transfer, the journal and adding an account.

#include "core/ui/list/managed_list_page.h"
#include "shared/models/bill_models.h"

#include <QList>
#include <qcoro/qcorotask.h>

class NavAction;
class QBoxLayout;
class QVBoxLayout;

class AccountPage : public ManagedListPage<AccountModel>
{
    Q_OBJECT
public:
    explicit AccountPage(QWidget* parent = nullptr);
    // Every appearance loads: after a form, the journal or an added account closed.
    void viewWillAppear() override;

    QCoro::Task<void> openFirst();
    QCoro::Task<void> openMove();
    QCoro::Task<void> openJournal();

    const QList<AccountModel>& rows() const { return list()->items; }
    QWidget* bottomBar() const { return bar_; }
    // Whether the bottom buttons stand one above the other (compact windows, text scale above 1.4).
    bool stacksButtons() const;
    // The texts an account's tile shows under a name ("account-opening", "account-balance"); none for
    // another widget.
    static QStringList shownTexts(const QWidget* tile, const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* side(ManagedListSide side);
    QWidget* rowsView(std::function<QWidget*(int)> cell);
    QWidget* frame(ListDetailLayout* layout, const std::function<void()>& add);
    // The tiles again after a load; a load that failed before any account came shows why, and a
    // retry, in place of the tiles.
    void rebuildRows();
    void placeActions();
    QWidget* tile(const AccountModel& row, std::function<void()> tap);
    // Whether the row's journal is the one beside the list (wide windows only).
    bool isSelected(const AccountModel& row) const;
    void markSelection();

    std::function<QWidget*(int)> cell_;
    int builtLoads_ = -1;
    QString builtFailure_;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsBox_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* bar_ = nullptr;
    QBoxLayout* barLayout_ = nullptr;
    QWidget* fab_ = nullptr;
    QList<QWidget*> wideActions_;
    NavAction* mediumAdd_ = nullptr;
};
