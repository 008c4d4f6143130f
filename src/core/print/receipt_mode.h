#pragma once

#include <QList>
#include <QString>
#include <optional>

class PrintConfig;

// The eight kinds of receipt. The codes are the completion kinds of the completion page.
class ReceiptMode
{
public:
    enum Value { exchange, fastSale, goodsSale, countSale, timeSale, rechargeMoney, rechargeCount, rechargeTime };
    enum class TitleGroup { exchange, sales, recharge };

    constexpr ReceiptMode(Value v) : v_(v) {}

    Value value() const { return v_; }
    int index() const { return int(v_); }
    int code() const { return int(v_); }
    // The bill query that fetches this receipt's bill.
    QString interfaceCode() const;
    TitleGroup titleGroup() const;

    static const QList<ReceiptMode>& values();
    static std::optional<ReceiptMode> fromCode(int code);

    friend bool operator==(ReceiptMode a, ReceiptMode b) { return a.v_ == b.v_; }

private:
    Value v_;
};

// What one receipt shows, taken once per print.
struct ReceiptOptions
{
    int tailFeedLines = 3;
    QString header;
    QString footer;
    bool isBillNo = true;
    bool isBillDate = true;
    bool isUserName = true;
    bool isRemark = true;
    bool isShopTel = true;
    bool isShopAddress = true;
    bool isQR = true;
    bool isVipCode = true;
    bool isVipName = true;
    bool isMoney = true;
    bool isIntegral = true;
    bool payIntegral = false;
    std::optional<QString> shopQr;
    QString language = QStringLiteral("zh");
    int paperMm = 58;

    // shopQr is kept only while isQR is on.
    static ReceiptOptions fromConfig(const PrintConfig& config, bool payIntegral, std::optional<QString> shopQr);
};
