#pragma once

// The points-exchange checkout: the cart's lines with their salespeople, a remark, receipt and SMS
// switches, the member's payment password, and the one exchange request.

#include "core/model/json.h"
#include "core/ui/nav/app_page.h"
#include "shared/models/goods_models.h"
#include "shared/models/vip_models.h"

#include <QList>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class NavScaffold;
class QVBoxLayout;
class VipbExchangeBottomBar;
class AppTextField;
class QLabel;

class VipGoodsGiftPage : public AppPage
{
    Q_OBJECT
public:
    using Cart = QList<GoodsModel>;

    // The lines are the goods page's cart: edits here are seen there.
    VipGoodsGiftPage(VipInfoModel member, std::shared_ptr<Cart> lines, QWidget* parent = nullptr);
    ~VipGoodsGiftPage() override;
    QString routeName() const override { return QStringLiteral("VipGoodsGiftPage"); }

    // The "goodsdetail" rows and one line's "SaleArr" rows of the exchange request.
    static JsonList goodsDetail(const Cart& lines);
    static JsonList saleArrOf(const GoodsModel& line);
    // The Chinese summary the checks compare against; the not-entered text when nothing is split.
    static QString commissionText(const std::optional<QList<JsonMap>>& rows);
    static QString notEnteredText();

    static constexpr std::chrono::milliseconds passwordDelay{1000};
    // The wait after a correct password; tests replace it.
    static std::function<QCoro::Task<void>(std::chrono::milliseconds)> pause;

    qint64 payIntegral() const { return payIntegral_; }
    bool busy() const { return busy_; }

signals:
    // The server took the exchange: the cart's lines and the member's points are spent.
    void exchanged();

private:
    void setupContent();
    QWidget* buildProducts();
    QWidget* buildOptions();
    void rebuild();
    qint64 calcRealIntegral();
    JsonMap params() const;
    void setBusy(bool on);
    QCoro::Task<void> modify(GoodsModel line);
    QCoro::Task<void> confirm();
    QCoro::Task<void> submit(JsonMap params);

    VipInfoModel member_;
    std::shared_ptr<Cart> lines_;
    bool print_ = true;
    bool sms_ = false;
    qint64 payIntegral_ = 0;
    bool busy_ = false;
    QPointer<NavScaffold> scaffold_;
    AppTextField* remark_ = nullptr;
    QLabel* productsTitle_ = nullptr;
    QVBoxLayout* cells_ = nullptr;
    VipbExchangeBottomBar* bar_ = nullptr;
};
