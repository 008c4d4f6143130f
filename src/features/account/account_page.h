#pragma once

// The funding accounts of the signed-in shop with their opening amounts and balances; leads to the
// opening balance, the transfer, the journal and adding an account.

#include "core/ui/adaptive/list_detail_layout.h"
#include "core/ui/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "shared/models/bill_models.h"

#include <QList>
#include <qcoro/qcorotask.h>

class NavAction;
class QBoxLayout;
class QPushButton;
class QVBoxLayout;

class AccountPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit AccountPage(QWidget* parent = nullptr);
    ~AccountPage() override;
    QString routeName() const override { return QStringLiteral("AccountPage"); }
    // Every appearance loads: after a form, the journal or an added account closed.
    void viewWillAppear() override;

    QCoro::Task<void> loadData();
    QCoro::Task<void> openFirst();
    QCoro::Task<void> openMove();
    QCoro::Task<void> openJournal();
    QCoro::Task<void> openAdd();

    const QList<AccountModel>& rows() const { return rows_; }
    ListDetailLayout* layout() const { return layout_; }
    QWidget* bottomBar() const { return bar_; }
    // Whether the bottom buttons stand one above the other (compact windows, text scale above 1.4).
    bool stacksButtons() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupContent();
    void rebuildRows();
    // A load that failed before any account came: why, and a retry, in place of the tiles.
    void showFailure(const QString& message);
    void placeActions();
    QWidget* tile(const AccountModel& row);
    // Whether the row's journal is the one beside the list (wide windows only).
    bool isSelected(const AccountModel& row) const;
    void markSelection();

    QList<AccountModel> rows_;
    ListDetailLayout* layout_ = nullptr;
    ListDetailLayoutController controller_;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsBox_ = nullptr;
    QWidget* strip_ = nullptr;
    QWidget* bar_ = nullptr;
    QBoxLayout* barLayout_ = nullptr;
    QWidget* fab_ = nullptr;
    QList<QWidget*> wideActions_;
    NavAction* mediumAdd_ = nullptr;
};
