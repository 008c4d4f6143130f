#pragma once

// Points exchange, first step: the goods offered for points in the selling grid, and the cart
// beside it on wide windows (a totals bar under the grid otherwise).

#include "core/ui/nav/app_page.h"
#include "features/pos/vip_exchange_cart.h"
#include "shared/models/goods_models.h"
#include "shared/models/vip_models.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

class GoodsSaleView;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class VipbExchangeBottomBar;
class VipbExchangeHeader;

class VipExchangeGoodsPage : public AppPage
{
    Q_OBJECT
public:
    using Cart = QList<GoodsModel>;

    explicit VipExchangeGoodsPage(VipInfoModel member, QWidget* parent = nullptr);
    ~VipExchangeGoodsPage() override;
    QString routeName() const override { return QStringLiteral("VipExchangeGoodsPage"); }

    const Cart& cart() const { return *cart_; }
    qint64 cartCount() const { return total_.count; }
    qint64 cartPoints() const { return total_.points; }
    VipbExchangeLayout currentLayout() const { return layout_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupContent();
    QWidget* buildCartPane();
    void relayout();
    void block(const GoodsModel& line);
    void cartQuantityChanged(const GoodsModel& line, qint64 quantity);
    void totalShop();
    void refreshCart();
    void checkout();
    QCoro::Task<void> reloadMember();

    VipInfoModel member_;
    std::shared_ptr<Cart> cart_ = std::make_shared<Cart>();
    VipbCartTotal total_;
    int changeCounter_ = 0;
    bool spent_ = false; // an exchange went through since the page last showed
    VipbExchangeLayout layout_;
    VipbExchangeHeader* header_ = nullptr;
    GoodsSaleView* grid_ = nullptr;
    QBoxLayout* panes_ = nullptr;
    QWidget* pane_ = nullptr;
    QLabel* paneCount_ = nullptr;
    QVBoxLayout* paneLines_ = nullptr;
    VipbExchangeBottomBar* paneBar_ = nullptr;
    VipbExchangeBottomBar* bottomBar_ = nullptr;
};
