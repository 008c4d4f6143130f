/*
 * Maps each receipt kind to its bill query code and its title group, and turns completion codes
 * back into kinds. It also copies the print settings into a plain options value, so a receipt
 * being built no longer reads the configuration.
 */
#include "core/print/receipt_mode.h"

#include "core/print/print_config.h"

QString ReceiptMode::interfaceCode() const
{
    switch (v_) {
    case exchange:
        return QStringLiteral("210020533_v1");
    case fastSale:
        return QStringLiteral("210020530_v1");
    case goodsSale:
        return QStringLiteral("210020531_v1");
    case countSale:
    case timeSale:
        return QStringLiteral("210020532_v1");
    case rechargeMoney:
    case rechargeCount:
    case rechargeTime:
        return QStringLiteral("210020150_v1");
    }
    // Reached only by a value outside the enumerators; callers then get a null string.
    return QString();
}

ReceiptMode::TitleGroup ReceiptMode::titleGroup() const
{
    switch (v_) {
    case exchange:
        return TitleGroup::exchange;
    case rechargeMoney:
    case rechargeCount:
    case rechargeTime:
        return TitleGroup::recharge;
    // Covers the four sale kinds, so a new enumerator lands among the sales unless it gets its own
    // case.
    default:
        return TitleGroup::sales;
    }
}

const QList<ReceiptMode>& ReceiptMode::values()
{
    static const QList<ReceiptMode> all{exchange, fastSale,      goodsSale,     countSale,
                                        timeSale, rechargeMoney, rechargeCount, rechargeTime};
    return all;
}

// Codes are enumerator positions: 2 gives goodsSale, while 8 or -1 matches nothing and gives no
// value. Reordering the enum would change what existing codes mean.
std::optional<ReceiptMode> ReceiptMode::fromCode(int code)
{
    for (const ReceiptMode m : values()) {
        if (m.code() == code)
            return m;
    }
    return std::nullopt;
}

ReceiptOptions ReceiptOptions::fromConfig(const PrintConfig& c, bool payIntegral, std::optional<QString> shopQr)
{
    ReceiptOptions o;
    o.tailFeedLines = c.tailFeedLines();
    o.header = c.header();
    o.footer = c.footer();
    o.isBillNo = c.isBillNo();
    o.isBillDate = c.isBillDate();
    o.isUserName = c.isUserName();
    o.isRemark = c.isRemark();
    o.isShopTel = c.isShopTel();
    o.isShopAddress = c.isShopAddress();
    o.isQR = c.isQR();
    o.isVipCode = c.isVipCode();
    o.isVipName = c.isVipName();
    o.isMoney = c.isMoney();
    o.isIntegral = c.isIntegral();
    o.payIntegral = payIntegral;
    // Reads o.isQR, so it must come after that assignment. With the switch off, the caller's code
    // is dropped.
    o.shopQr = o.isQR ? std::move(shopQr) : std::nullopt;
    o.language = c.receiptLanguage();
    o.paperMm = c.receiptPaperMm();
    return o;
}
