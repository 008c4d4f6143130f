#pragma once

// The retail shop's cashier: a keypad for quick-sale amounts, the goods grid and the scan tab
// filling one cart, the amount to collect and the way into checkout.

#include "core/ui/nav/page_lifecycle.h"
#include "features/pos/pos_cart_page.h"
#include "shared/models/goods_models.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

class Calculator;
class CalculatorController;
class GoodsSaleController;
class GoodsSaleView;
class PosRetailScanSaleController;
class PosRetailScanSaleView;
class SegmentedControl;

class Pos2Page : public PosCartPage, public PageLifecycle
{
    Q_OBJECT
public:
    Pos2Page();
    ~Pos2Page() override;
    QString routeName() const override { return QStringLiteral("Pos2Page"); }

    // The pager's share of the body in percent beside the cart panel on wide windows.
    static int pagerPercent(double width);
    // Whether the held-sale label fits as a text button (two lines, 48 high, at 92 wide).
    static bool heldSaleLabelFits(const QString& label, const QFont& font);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Pager;

    void setupContent();
    void rebuildFrame() override;
    // The look decides the frame; within one look only the labels' colours change.
    void themeChanged() override;
    QWidget* buildBottomBar() override;
    QWidget* buildCartPanel() override;
    // Shows the amount, the count and the cart lines of the state.
    void refreshTotals();
    void viewWillAppear() override;
    void viewWillDisappear() override;

    void select(int index);
    void tapTitle(int index);
    void goodsChanged(const GoodsModel& line);
    void scanChanged(const GoodsModel& line);
    void changeDesktopCartQuantity(const GoodsModel& line, int delta);
    void totalShop();
    void checkout() override;
    QCoro::Task<void> openCheckoutPage(AppPage* page);
    void cartReturned();
    void openHeldSales();
    bool handleHostKey(const QKeyEvent* event) const;
    void setPaneOpen(bool open);
    bool isWide() const override;

    int tab_ = 0;
    qint64 itemCount_ = 0;
    // Shared with the checkout page, which edits and empties this very list.
    std::shared_ptr<QList<GoodsModel>> cart_ = std::make_shared<QList<GoodsModel>>();
    bool appearedBefore_ = false;
    bool checkoutPaneOpen_ = false;
    CalculatorController* keypad_ = nullptr;
    GoodsSaleController* goods_ = nullptr;
    PosRetailScanSaleController* scan_ = nullptr;

    // The tabs' views live as long as the page; the frame around them is rebuilt when the
    // window class or the look changes.
    Pager* pager_ = nullptr;
    Calculator* calculator_ = nullptr;
    GoodsSaleView* grid_ = nullptr;
    PosRetailScanSaleView* scanView_ = nullptr;
    QPointer<SegmentedControl> tabs_;
};
