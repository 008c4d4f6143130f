#pragma once

// The shop tab: the current store (tap to switch), today's five figures, member recharge and
// checkout (also Ctrl+1 and Ctrl+2), contact support, the company's broadcast and the two entry
// grids, in the modern and the classic look.

#include "core/ui/nav/app_page.h"
#include "core/ui/nav/page_lifecycle.h"
#include "features/reports/report_bill_lists.h"
#include "shared/nav/nav_entry.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QShortcut;
class QVBoxLayout;

class ShopPage : public AppPage, public PageLifecycle
{
    Q_OBJECT
public:
    explicit ShopPage(QWidget* parent = nullptr);
    ~ShopPage() override;
    QString routeName() const override { return QStringLiteral("ShopPage"); }

    void viewWillAppear() override;
    void viewWillDisappear() override;

    // Loads today's figures of the current store; a failed load keeps the texts as they are and
    // shows its message with a retry above them.
    QCoro::Task<void> initReportData();
    // The five texts in the answer's order: day sales, shop expense, member recharge, member
    // sales, net balance.
    const QList<QString>& figureTexts() const { return figures_; }

    void openDaySale();
    void openShopExpense();
    void openVipRecharge();
    void openVipSale();
    void openGain();
    // 0 member recharge, 1 checkout; pushed from `from` (the page when none).
    void openCard(int index, QWidget* from = nullptr);
    void openEntry(QWidget* context, const NavEntry& entry);
    QCoro::Task<void> switchShop();
    QCoro::Task<void> contactCustomerService();

    // The quick-action cards show their key text: pointer input on a window at least 840 wide.
    bool showsKeyTexts() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupContent();
    void addCardShortcuts();
    void refitKeyTexts();
    void applyFigures();
    void showFiguresFailure();
    QCoro::Task<void> reloadOncePermitted();
    void openDetail(ReportBillKind kind, const QString& code, const QString& denial);
    void openMenu(QWidget* context, std::optional<QString> code, std::function<AppPage*()> builder);

    QWidget* modernContent();
    QWidget* classicContent();

    QList<QString> figures_;
    // The message of the last figure load when it failed.
    std::optional<QString> figuresFailure_;
    QPointer<QWidget> failureBar_;
    QList<QShortcut*> shortcuts_; // Ctrl+1 and Ctrl+2
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    // The widgets that show the figures, rebuilt when the texts change.
    std::function<void()> refillFigures_;
    bool classic_ = false;
    int windowClass_ = -1;
    bool keyTexts_ = false;
    // The latest figure load; an older answer that comes later is dropped.
    int figuresLoad_ = 0;
    QPointer<QWidget> watchedModeScope_;
};
