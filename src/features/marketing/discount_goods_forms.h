#pragma once

// Publishing a discounted goods entry, and one entry's details with update, stop and resume. Both
// choose the item through the goods picker and show its pictures; both close themselves once
// their request succeeded.

#include "core/ui/nav/app_page.h"
#include "features/marketing/widgets/marketing_a_logic.h"
#include "shared/models/marketing_models.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AppTextField;
class BottomButtonBar;
class FormSelectRow;
class MarketingAGoodsBanner;
class QVBoxLayout;

// The item, the two prices, the offer, the period and the contact of an entry.
class DiscountGoodsForm : public QWidget
{
    Q_OBJECT
public:
    DiscountGoodsForm(const QString& prefix, bool add, QWidget* parent = nullptr);
    MarketingA::DiscountGoods value() const;
    void setEntry(const DiscountGoodsModel& entry);
    void setDates(std::optional<QDateTime> begin, std::optional<QDateTime> end);
    AppTextField* price() const { return price_; }
    AppTextField* disPrice() const { return disPrice_; }
    FormSelectRow* goodsRow() const { return goodsRow_; }
    // Shows the check under its field and clears the other one's.
    void setCheck(const std::optional<QString>& key);
    std::optional<QString> check() const { return check_; }
    QCoro::Task<void> chooseGoods();

private:
    QCoro::Task<void> pickDate(bool begin);
    void showDates();
    void showBanner(const QString& id, int count);

    bool add_;
    std::optional<QString> check_;
    std::optional<QString> goodsId_;
    std::optional<QDateTime> begin_;
    std::optional<QDateTime> end_;
    QVBoxLayout* bannerBox_ = nullptr;
    MarketingAGoodsBanner* banner_ = nullptr;
    FormSelectRow* goodsRow_ = nullptr;
    AppTextField* price_ = nullptr;
    AppTextField* disPrice_ = nullptr;
    AppTextField* remark_ = nullptr;
    AppTextField* tel_ = nullptr;
    AppTextField* address_ = nullptr;
    FormSelectRow* beginRow_ = nullptr;
    FormSelectRow* endRow_ = nullptr;
};

class AddDiscountGoodsPage : public AppPage
{
    Q_OBJECT
public:
    explicit AddDiscountGoodsPage(QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("AddDiscountGoodsPage"); }
    DiscountGoodsForm* form() const { return form_; }
    QCoro::Task<void> save();

    static inline std::function<QDateTime()> clock;

private:
    DiscountGoodsForm* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
};

class EditDiscountGoodsPage : public AppPage
{
    Q_OBJECT
public:
    explicit EditDiscountGoodsPage(DiscountGoodsModel entry, QWidget* parent = nullptr);
    QString routeName() const override { return QStringLiteral("EditDiscountGoodsPage"); }
    DiscountGoodsForm* form() const { return form_; }
    QCoro::Task<void> save();
    QCoro::Task<void> stopOrResume();

private:
    DiscountGoodsModel model_;
    std::optional<QString> billId_;
    DiscountGoodsForm* form_ = nullptr;
    BottomButtonBar* bar_ = nullptr;
    bool saving_ = false;
    bool switching_ = false;
};
