#pragma once

// The member cart of a service shop: a keyed amount or goods for one member (or a walk-in), every
// line priced at the member's rate as it enters; checkout opens beside the cart on every width.

#include "features/pos/pos_cart_page.h"
#include "shared/models/goods_models.h"
#include "shared/models/vip_models.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

class AdaptivePagePaneHandle;
class Calculator;
class CalculatorController;
class GoodsSaleController;
class GoodsSaleView;
class QStackedWidget;
class SegmentedControl;

class VipGoodsSaleCart
{
public:
    using Cart = QList<GoodsModel>;
    struct Totals
    {
        qint64 count = 0;
        Decimal amount;
    };
    // Keeps the cart in step with a goods whose SALEQTY was just written; a new line takes the rate.
    static void onGoodsChanged(Cart& cart, GoodsModel goods, const std::optional<VipInfoModel>& member);
    static Totals total(const Cart& cart);
};

class VipGoodsSalePage : public PosCartPage
{
    Q_OBJECT
public:
    explicit VipGoodsSalePage(std::optional<VipInfoModel> member = std::nullopt, QWidget* parent = nullptr);
    ~VipGoodsSalePage() override;
    QString routeName() const override { return QStringLiteral("VipGoodsSalePage"); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupContent();
    void rebuildFrame() override;
    QWidget* buildBottomBar() override;
    QWidget* buildCartPanel() override;
    QWidget* buildMemberSummary();
    void refreshTotals();
    bool isWide() const override;

    void select(int index);
    void goodsChanged(const GoodsModel& goods);
    void changeDesktopCartQuantity(const GoodsModel& line, int delta);
    void totalShop();
    void checkout() override;
    void openCheckoutPane(AppPage* page);
    void closeCheckoutPane();
    void setCheckoutOpen(bool open);
    bool handleHostKey(const QKeyEvent* event) const;

    const std::optional<VipInfoModel> member_;
    int tab_ = 0;
    qint64 count_ = 0;
    // Shared with the checkout page, which edits and empties this very list.
    std::shared_ptr<QList<GoodsModel>> cart_ = std::make_shared<QList<GoodsModel>>();
    bool checkoutOpen_ = false;
    std::shared_ptr<AdaptivePagePaneHandle> checkoutPane_;

    CalculatorController* keypad_ = nullptr;
    GoodsSaleController* goods_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    Calculator* calculator_ = nullptr;
    GoodsSaleView* grid_ = nullptr;
    QPointer<QWidget> tabArea_;
    QPointer<QWidget> veil_;
    QPointer<SegmentedControl> tabs_;
};
