#pragma once

// The member cart of a service shop: a keyed amount or goods for one member (or a walk-in), every
// line priced at the member's rate as it enters; checkout opens beside the cart on every width.

#include "core/ui/app_page.h"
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
class PosCartPulse;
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

class VipGoodsSalePage : public AppPage
{
    Q_OBJECT
public:
    explicit VipGoodsSalePage(std::optional<VipInfoModel> member = std::nullopt, QWidget* parent = nullptr);
    ~VipGoodsSalePage() override;
    QString routeName() const override { return QStringLiteral("VipGoodsSalePage"); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupContent();
    void rebuildFrame();
    QWidget* buildBottomBar();
    QWidget* buildPanel();
    QWidget* buildMemberSummary();
    void refreshTotals();
    bool isWide() const;

    void select(int index);
    void goodsChanged(const GoodsModel& goods);
    void changeDesktopCartQuantity(const GoodsModel& line, int delta);
    void totalShop();
    void checkout();
    void openCheckoutPane(AppPage* page);
    void closeCheckoutPane();
    void setCheckoutOpen(bool open);
    bool handleHostKey(const QKeyEvent* event) const;

    const std::optional<VipInfoModel> member_;
    int tab_ = 0;
    QString amountText_ = QStringLiteral("0.00");
    qint64 count_ = 0;
    // Shared with the checkout page, which edits and empties this very list.
    std::shared_ptr<QList<GoodsModel>> cart_ = std::make_shared<QList<GoodsModel>>();
    bool checkoutOpen_ = false;
    std::shared_ptr<AdaptivePagePaneHandle> checkoutPane_;

    CalculatorController* keypad_ = nullptr;
    GoodsSaleController* goods_ = nullptr;
    PosCartPulse* pulse_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    Calculator* calculator_ = nullptr;
    GoodsSaleView* grid_ = nullptr;
    QPointer<QWidget> frame_;
    QPointer<QWidget> tabArea_;
    QPointer<QWidget> veil_;
    QPointer<SegmentedControl> tabs_;
    QPointer<QWidget> bottomBar_;
    QPointer<QWidget> panel_;
    bool frameWide_ = false;
    bool frameClassic_ = false;
};
